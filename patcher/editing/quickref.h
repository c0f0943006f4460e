/* Private: the box quick-reference and object-list menus (quickref.cpp),
   and a stand-in for the tests that answers a menu instead of showing
   it.  Main thread. */
#ifndef ZEK_PATCHER_EDITING_QUICKREF_H
#define ZEK_PATCHER_EDITING_QUICKREF_H

#include <functional>
#include <string>
#include <vector>

#include "zek/zek.h"

extern "C" {
/* flags 1: list the box part also for a box holding another object; flags 2: add 1 to the list modes */
void jbox_quickref_show(t_object *box, t_object *view, long flags, long inlet);
void jbox_objectlist_show(t_object *box, t_object *view);
t_object *jbox_quickref_makeobject(t_object *box, t_object *view, long inlet, t_symbol *message);
long jbox_quickref_inletcheck(t_hashtab *methods, t_symbol *message, long inlet);
}

namespace zek::quickref {
struct Item {
  long id; /* 0 for a header */
  std::string text;
  bool disabled, frozen;
  std::string submenu; /* the category of an object-list item */
};
/* answers the next menus with an id (0: dismissed) instead of showing them */
void setTestMenuAnswer(std::function<long(const std::vector<Item> &)> answer);
}  // namespace zek::quickref

#endif
