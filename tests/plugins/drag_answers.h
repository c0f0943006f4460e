/* Drags for the box plug-in tests: the messages of the drop actions a
   box offered, and a log for the tests' stand-ins. */
#ifndef ZEK_TESTS_PLUGINS_DRAG_ANSWERS_H
#define ZEK_TESTS_PLUGINS_DRAG_ANSWERS_H

#include <string>
#include <vector>

#include "tests/support/drag_fixture.h"
#include "patcher/editing/jdrag_record.h"

/* what the test's stand-ins heard */
inline std::vector<std::string> &droplog() {
  static std::vector<std::string> l;
  return l;
}

inline std::vector<std::string> offered_messages(t_object *drag) {
  std::vector<std::string> out;
  auto *d = (t_jdrag *)drag;
  for (long i = 0, n = linklist_getsize(d->actions); i < n; i++) {
    auto *a = (t_dropaction *)linklist_getindex(d->actions, i);
    out.push_back(a->data ? ((t_symbol *)a->data)->s_name : "");
  }
  return out;
}

#endif
