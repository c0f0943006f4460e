/* Drag test helpers: dragged items that answer "getname" and carry a
   "dragrole" attribute, and a drag object holding them. */
#ifndef ZEK_TESTS_SUPPORT_DRAG_FIXTURE_H
#define ZEK_TESTS_SUPPORT_DRAG_FIXTURE_H

#include <string>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_jdrag.h"

struct DragItem {
  std::string role; /* empty: no role */
  std::string name; /* empty: no name */
};

/* a dragged item; freed by drag_fixture_free */
t_object *drag_item_new(const DragItem &item);
/* a drag of these items, each a new dragged item */
t_object *drag_of(const std::vector<DragItem> &items);
/* frees the drag and the items drag_of made for it */
void drag_fixture_free(t_object *drag);
/* what the dragged items were sent "selectdropped" (count) */
long &drag_selectdropped_count();

#endif
