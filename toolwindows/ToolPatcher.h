/* What the tool patchers (Watchpoints, MIDI Setup) share: the locked
   patcher a controller owns, the one viewer box in it, the viewer's data
   view, attributes and rows.  Main thread. */
#ifndef ZEK_TOOLWINDOWS_TOOLPATCHER_H
#define ZEK_TOOLWINDOWS_TOOLPATCHER_H

#include <cstddef>

#include "kernel/objects/method_cast.h"
#include "toolwindows/ToolWindow.h"
#include "zek/zek.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_jgraphics.h"

namespace zek {

/* A locked patcher without scroll bars titled title at rect (x, y, width,
   height), attached to owner; null when it could not be made. */
t_object *toolpatcher_new(t_object *owner, const char *title, const double *rect);
/* The same from a patcher description ("@defrect ... @title ..."). */
t_object *toolpatcher_fromtext(t_object *owner, const char *text);
/* The object of a new viewer box of class cls filling width × height of
   patcher, in the system font, with foreground frgba (four numbers);
   attached to owner.  Null, with an error, when it could not be made. */
t_object *toolpatcher_newviewer(t_object *owner, t_object *patcher, const char *cls, double width, double height,
                                const char *frgba);
/* Detaches and frees the owner's patcher, and so its box.  The box
   belongs to the patcher: the owner never frees it itself. */
void toolpatcher_free(t_object *owner, t_object *&patcher, t_object *&viewer);
/* The owner's "free" notification.  From the viewer box: the window lets
   go of the box's data view dv and the box is forgotten.  From the
   patcher: its window's rectangle goes into rect when on screen, both
   are forgotten and the owner is freed; true then. */
bool toolpatcher_freed(t_object *owner, void *sender, t_object *&patcher, t_object *&viewer, ToolWindowHost &h,
                       t_jdataview *dv, double *rect);

struct ToolColumn {
  const char *name, *label;
  long width, min, max;
  bool hideable;
  const char *valuemsg = nullptr, *componentmsg = nullptr;
  bool styled = false;
};

/* The viewer's data view, client viewer, in the box's font, rows of
   rowheight striped stripe1/stripe2 and selected in select, no dragging,
   with the columns given. */
t_jdataview *toolpatcher_newdataview(t_object *viewer, double rowheight, t_jrgba *stripe1, t_jrgba *stripe2,
                                     t_jrgba *select, const ToolColumn *cols, size_t ncols);

struct ToolColour {
  const char *name, *def;
  size_t off;
};

/* The viewer class's "rowheight" (default rowheight), its colours and its
   read-only "dv" attribute. */
void toolpatcher_addviewerattrs(t_class *c, size_t rowheight_off, const char *rowheight, const ToolColour *colours,
                                size_t ncolours, size_t dv_off);
/* A viewer box's first steps: null without a box dictionary, else the
   object of class c made a box with boxflags, the dictionary in *d.  The
   caller sets its defaults, then has the dictionary's attributes. */
t_jbox *toolpatcher_allocviewer(t_class *c, long boxflags, long argc, t_atom *argv, t_dictionary **d);
/* A viewer class V (a box with its data view in dv) ends alike: its data
   view follows the patcher's views and resizes with its box, the box hears
   the notifications, and the class is registered as a box. */
template <class V>
void toolpatcher_endviewerclass(t_class *c) {
  auto add = [c](auto f, const char *name) { class_addmethod(c, as_method(f), name, ATOM_UNTYPED, 0); };
  add(jdataview_containersizechange, "containersizechange");
  add(+[](V *x, t_object *pv) { jdataview_patchervis(x->dv, pv); }, "newpatcherview");
  add(+[](V *x, t_object *pv) { jdataview_patcherinvis(x->dv, pv); }, "freepatcherview");
  add(+[](V *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    return jbox_notify(&x->box, s, msg, sender, data);
  }, "notify");
  class_register(gensym("box"), c);
}
/* Frees the viewer's data view and then its rows. */
void toolpatcher_freeviewer(t_jdataview *&dv, t_linklist *&rows);

}  // namespace zek

#endif
