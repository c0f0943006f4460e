/* Test helper: a seq event store as "delta:b0 b1 b2 b3, ..." */
#ifndef ZEK_TESTS_SEQ_HELPERS_H
#define ZEK_TESTS_SEQ_HELPERS_H

#include <cstdio>
#include <string>

#include "builtins/midi/seq.h"

inline std::string describe(const seq_store *s) {
  std::string out;
  seq_cursor c = seqstore_begin(s);
  for (seq_event *e = c.get(); e; e = c.next() ? c.get() : nullptr) {
    char t[64];
    snprintf(t, sizeof t, "%s%u:%d %d %d %d", out.empty() ? "" : ", ", e->delta, e->bytes[0], e->bytes[1],
             e->bytes[2], e->bytes[3]);
    out += t;
  }
  return out;
}

#endif
