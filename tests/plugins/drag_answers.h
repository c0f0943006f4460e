/* The view's drag calls, answered by a test program until the drag
   machinery is published: a drag record here is the text of its role,
   and each offered drop action's message is logged. */
#ifndef ZEK_TESTS_PLUGINS_DRAG_ANSWERS_H
#define ZEK_TESTS_PLUGINS_DRAG_ANSWERS_H

#include <cstring>
#include <string>
#include <vector>

#include "zek/zek.h"

inline std::vector<std::string> &droplog() {
  static std::vector<std::string> l;
  return l;
}
extern "C" long jdrag_matchdragrole(t_object *drag, t_symbol *role, long) {
  return drag && role && std::strcmp((const char *)drag, role->s_name) == 0;
}
extern "C" void jdrag_box_add(t_object *, t_object *, t_symbol *msg) { droplog().push_back(msg->s_name); }

#endif
