/* A remote-control request read from the fuzz input's bytes in memory,
   for the targets that parse and serve requests. */
#ifndef ZEK_FUZZ_REMOTE_MEMORY_H
#define ZEK_FUZZ_REMOTE_MEMORY_H

#include <cstdint>
#include <cstring>
#include <string>

#include "app/remote/remote_internal.h"

namespace zekfuzz {

struct Memory : zek::RemoteSource {
  const uint8_t *data;
  size_t size, pos = 0;
  Memory(const uint8_t *d, size_t n) : data(d), size(n) {}
  long readline(std::string &line) override {
    line.clear();
    while (pos < size) {
      char c = (char)data[pos++];
      if (c == '\r') continue;
      if (c == '\n') return 0;
      if (line.size() >= ZEKREMOTE_MAXHEADER) return -1;
      line += c;
    }
    return -1;
  }
  long readexact(char *buf, long n) override {
    if (size - pos < (size_t)n) return -1;
    memcpy(buf, data + pos, (size_t)n);
    pos += (size_t)n;
    return 0;
  }
};

}  // namespace zekfuzz

#endif
