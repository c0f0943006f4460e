/* Box ordering in a patcher's box list (back to front, background boxes
   at the head), drags over a box in a patcher view, and the box's context
   menu.  Each ordering call answers 0, or -1 when the box is not in its
   patcher's list.  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_JBOXORDER_H
#define ZEK_JBOXORDER_H

#include "zek_types.h"
#include "zek_geometry.h"
#include "zek_jbox.h"

ZEK_EXTERN_C_BEGIN

ZEK_API long jbox_sendtoback(t_jbox *b);
ZEK_API long jbox_bringtofront(t_jbox *b);
ZEK_API long jbox_orderafter(t_jbox *b, t_jbox *other);
ZEK_API long jbox_orderbefore(t_jbox *b, t_jbox *other);
ZEK_API long jbox_orderincrement(t_jbox *b);
ZEK_API long jbox_orderdecrement(t_jbox *b);
ZEK_API long jbox_bringforward(t_jbox *b);
ZEK_API long jbox_sendbackward(t_jbox *b);
ZEK_API long jbox_canmoveforward(t_jbox *b);
ZEK_API long jbox_canmovebackward(t_jbox *b);
ZEK_API t_zek_err jbox_setbackground(t_jbox *b, long flag);

ZEK_API long jbox_acceptsdrag(t_jbox *b, t_object *drag, t_object *view);
ZEK_API void jbox_dragenter(t_jbox *b);
ZEK_API void jbox_dragmove(t_jbox *b);
ZEK_API void jbox_dragexit(t_jbox *b);
ZEK_API void jbox_dragdrop(t_jbox *b, t_object *drag, t_object *view, void *unused, double x, double y);
ZEK_API void jbox_drag_attr_connectmessage(t_jbox *b, t_object *drag, long item, t_object *view);
ZEK_API void jbox_drag_generic_connectmessage(t_jbox *b, t_object *drag, long item, t_object *view, t_symbol *sel,
                                              long ac, t_atom *av);
ZEK_API void jbox_drag_applyprototype(t_jbox *b, t_object *drag, long item);
ZEK_API void jbox_drag_jbox_message(t_jbox *b, t_object *drag, long item, t_object *view, t_symbol *sel);
ZEK_API void jbox_drag_jbox_connect(t_jbox *b, t_object *drag, long item, t_object *view, t_symbol *sel);
ZEK_API t_zek_err jbox_attrgetdroprole(t_jbox *b, void *attr, long *ac, t_atom **av);
/* the number of menu items; the box's own items are asked from its
   "locked_contextmenu" method with a count of 0 and told a choice by its
   number among them */
ZEK_API long jbox_boxcontextmenu(t_jbox *b, t_object *view, t_pt *pt, long unused);

ZEK_EXTERN_C_END

#endif
