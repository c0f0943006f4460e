/* Dragged items for the drag tests: a name and a role. */
#include "tests/support/drag_fixture.h"

#include <cstddef>
#include <map>

namespace {

struct Item {
  t_object ob;
  t_symbol *name;
  t_symbol *dragrole;
};

// An item without a name answers with null, not with an empty symbol.
void item_getname(Item *x, t_symbol **out) {
  if (out) *out = x->name;
}
// All items share one count, which rises only when the message points to a nonzero value; a null
// pointer or a zero leaves it alone.
void item_selectdropped(Item *, long *dropping) {
  if (dropping && *dropping) drag_selectdropped_count()++;
}

t_class *item_class() {
  static t_class *c = [] {
    t_class *k = class_new("dragfixtureitem", nullptr, nullptr, sizeof(Item), nullptr, 0);
    class_addmethod(k, (method)item_getname, "getname", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)item_selectdropped, "selectdropped", ATOM_UNTYPED, 0);
    class_addattr(k, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr, offsetof(Item, dragrole)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Remembers which items drag_of made for which drag, so that they can be freed with it.
std::map<t_object *, std::vector<t_object *>> &made() {
  static std::map<t_object *, std::vector<t_object *>> m;
  return m;
}

}  // namespace

long &drag_selectdropped_count() {
  static long n = 0;
  return n;
}

t_object *drag_item_new(const DragItem &item) {
  Item *x = (Item *)object_alloc(item_class());
  x->name = item.name.empty() ? nullptr : gensym(item.name.c_str());
  x->dragrole = item.role.empty() ? nullptr : gensym(item.role.c_str());
  return (t_object *)x;
}

t_object *drag_of(const std::vector<DragItem> &items) {
  t_object *drag = jdrag_new();
  for (const DragItem &i : items) {
    t_object *o = drag_item_new(i);
    made()[drag].push_back(o);
    jdrag_addsource(drag, o, nullptr);
  }
  return drag;
}

void drag_fixture_free(t_object *drag) {
  // The drag goes first, while the items it has as sources still exist. Afterwards its pointer
  // serves only as a map key, and erasing the entry lets a later drag at the same address start
  // with an empty list.
  jdrag_free(drag);
  for (t_object *o : made()[drag]) object_free(o);
  made().erase(drag);
}
