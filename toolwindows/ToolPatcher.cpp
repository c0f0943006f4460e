/* The tool patchers' shared making and unmaking of patcher, viewer box,
   data view and rows.  Main thread. */
#include "toolwindows/ToolPatcher.h"
#include "kernel/threads/main_thread.h"

#include <cstdio>

#include "zek/zek_dictionary.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_linklist.h"
#include "zek/zek_preferences.h"
#include "zek/zek_strings.h"

namespace zek {

// Builds a patcher from attribute text: the text is parsed to atoms, the atoms fill a dictionary,
// and the dictionary is the one argument of the new patcher. The atoms and the dictionary are
// temporary and are freed here, even when no patcher results. The patcher is returned locked and
// without scroll bars.
t_object *toolpatcher_fromtext(t_object *owner, const char *text) {
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text);
  t_dictionary *d = dictionary_new();
  attr_args_dictionary(d, (short)ac, av);
  if (av) sysmem_freeptr(av);
  t_atom a;
  atom_setobj(&a, d);
  t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a);
  object_free(d);
  if (!p) return nullptr;
  object_attr_setlong(p, gensym("locked"), 1);
  object_attr_setchar(p, gensym("enablehscroll"), 0);
  object_attr_setchar(p, gensym("enablevscroll"), 0);
  // Attaching by pointer works only for a registered object, so when it fails the patcher is
  // registered and attached in one step. The owner then gets its notifications, which
  // toolpatcher_freed() depends on.
  if (owner && object_attach_byptr(owner, p) != 0) object_attach_byptr_register(owner, p, gensym("nobox"));
  return p;
}

// rect must point to four doubles. The title is quoted so that one with spaces stays a single
// value in the parsed text.
t_object *toolpatcher_new(t_object *owner, const char *title, const double *rect) {
  ZEK_ASSERT_MAIN_THREAD();
  char text[512];
  std::snprintf(text, sizeof text,
                "@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 "
                "@toolbarid \"\"",
                rect[0], rect[1], rect[2], rect[3], quotestring(title), 1.0, 1.0, 1.0, 1.0);
  return toolpatcher_fromtext(owner, text);
}

t_object *toolpatcher_newviewer(t_object *owner, t_object *patcher, const char *cls, double width, double height,
                                const char *frgba) {
  if (!patcher) return nullptr;
  t_symbol *font = preferences_getsym("system_fontname");
  // The font name is quoted because it may hold spaces, while frgba goes in bare so that its
  // numbers parse as separate values. A missing or empty font preference falls back to Arial.
  t_object *box = newobject_sprintf(
      patcher,
      "@zekclass %s @patching_rect %.6f %.6f %.6f %.6f @fontname %s \t\t@fontsize 14. @rowheight 21. "
      "@frgba %s @brgba 1.0 1.0 1.0 1.0",
      cls, 0.0, 0.0, width, height, quotestring(font && *font->s_name ? font->s_name : "Arial"), frgba);
  t_object *obj = box ? jbox_get_object(box) : nullptr;
  if (!obj) {
    object_error(owner, "could not make %s", cls);
    return nullptr;
  }
  // The owner watches the object inside the box, not the box, so it is this pointer that later
  // arrives as sender in toolpatcher_freed().
  if (object_attach_byptr(owner, obj) != 0) object_attach_byptr_register(owner, obj, gensym("box"));
  return obj;
}

// For an owner that closes its own patcher; a null patcher makes it a no-op, so a second call is
// harmless. The viewer is not freed separately, since it goes with the patcher that holds it.
void toolpatcher_free(t_object *owner, t_object *&patcher, t_object *&viewer) {
  ZEK_ASSERT_MAIN_THREAD();
  if (!patcher) return;
  // Detaching comes before the free so that the owner isn't told of a closing it started itself.
  object_detach_byptr(owner, patcher);
  if (viewer) object_detach_byptr(owner, viewer);
  t_object *p = patcher;
  // The owner's pointers are cleared before the free, so code that runs during it finds no
  // half-freed patcher or viewer.
  patcher = nullptr;
  viewer = nullptr;
  object_free(p);
}

// Answers the news that the viewer or the patcher is being freed from elsewhere. True means the
// owner itself has been freed, and the caller must return without touching it again; false means
// the owner lives on.
bool toolpatcher_freed(t_object *owner, void *sender, t_object *&patcher, t_object *&viewer, ToolWindowHost &h,
                       t_jdataview *dv, double *rect) {
  if (sender == viewer) {
    /* the patcher is freeing its box: forget it, never free it again */
    toolwindow_release(h, dv);
    viewer = nullptr;
    return false;
  }
  if (sender != patcher) return false;
  double r[4];
  // The window's place is read before the host is released, while there is still a window to ask.
  // rect keeps its old values if there is none.
  if (toolwindow_rect(h, r))
    for (int i = 0; i < 4; i++) rect[i] = r[i];
  toolwindow_release(h, dv);
  object_detach_byptr(owner, patcher);
  if (viewer) object_detach_byptr(owner, viewer);
  // Cleared before the owner is freed, so that a toolpatcher_free() call during its freeing
  // returns at once and leaves alone the patcher already going away.
  patcher = nullptr;
  viewer = nullptr;
  object_free(owner);
  return true;
}

// The viewer becomes the data view's client, so the messages named in cols are sent to it and it
// must have methods for them. Columns are added in the order of cols.
t_jdataview *toolpatcher_newdataview(t_object *viewer, double rowheight, t_jrgba *stripe1, t_jrgba *stripe2,
                                     t_jrgba *select, const ToolColumn *cols, size_t ncols) {
  t_jdataview *dv = jdataview_new();
  if (!dv) return nullptr;
  jdataview_setclient(dv, viewer);
  jdataview_setautosizeright(dv, 1);
  jdataview_setautosizebottom(dv, 1);
  // The height is stored as a whole number, so 21.7 gives rows of 21.
  jdataview_setheight(dv, (long)rowheight);
  t_symbol *fontname = jbox_get_fontname(viewer);
  double fontsize = jbox_get_fontsize(viewer);
  // An unset font name or size is not passed on, which leaves the data view's own default in
  // place.
  if (fontname && fontname != gensym("")) jdataview_setfontname(dv, fontname);
  if (fontsize > 0) jdataview_setfontsize(dv, fontsize);
  jdataview_setrowcolor1(dv, stripe1);
  jdataview_setrowcolor2(dv, stripe2);
  jdataview_setselectcolor(dv, select);
  jdataview_setdragenabled(dv, 0);
  for (size_t i = 0; i < ncols; i++) {
    const ToolColumn &k = cols[i];
    t_jcolumn *c = jdataview_addcolumn(dv, gensym(k.name), nullptr, 1);
    // A column that can't be made is skipped and the rest still follow, so the view may have fewer
    // than ncols columns.
    if (!c) continue;
    jcolumn_setlabel(c, gensym(k.label));
    jcolumn_setmaxwidth(c, k.max);
    jcolumn_setminwidth(c, k.min);
    jcolumn_setwidth(c, k.width);
    if (k.hideable) jcolumn_sethideable(c, 1);
    // The messages are optional: a null name in the table leaves the column without that message.
    if (k.valuemsg) jcolumn_setvaluemsg(c, gensym(k.valuemsg), nullptr, nullptr);
    if (k.componentmsg) jcolumn_setrowcomponentmsg(c, gensym(k.componentmsg));
    if (k.styled) jcolumn_setcelltextstylemsg(c, gensym("textstyle"));
  }
  return dv;
}

// The offsets are byte offsets into the viewer's struct, so each must come from the struct that c
// describes. A colour's offset must lead to four doubles in a row, since its attribute is an array
// of four float64.
void toolpatcher_addviewerattrs(t_class *c, size_t rowheight_off, const char *rowheight, const ToolColour *colours,
                                size_t ncolours, size_t dv_off) {
  t_symbol *f64 = gensym("float64");
  class_addattr(c, attr_offset_new("rowheight", f64, 0, nullptr, nullptr, (long)rowheight_off));
  class_attr_addattr_parse(c, "rowheight", "default", f64, 0, rowheight);
  for (size_t i = 0; i < ncolours; i++) {
    const ToolColour &k = colours[i];
    class_addattr(c, attr_offset_array_new(k.name, f64, 4, 0, nullptr, (method)jgraphics_attr_setrgba, 0,
                                           (long)k.off));
    class_attr_addattr_parse(c, k.name, "default", f64, 0, k.def);
    class_attr_addattr_parse(c, k.name, "paint", gensym("long"), 0, "1");
  }
  class_addattr(c, attr_offset_new("dv", gensym("object"), 0x202, nullptr, nullptr, (long)dv_off));
}

// *d is written before the first return, so the caller can test it even when the result is null.
// Without a dictionary no object is allocated, and there is nothing to clean up.
t_jbox *toolpatcher_allocviewer(t_class *c, long boxflags, long argc, t_atom *argv, t_dictionary **d) {
  *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  if (!*d) return nullptr;
  auto *b = (t_jbox *)object_alloc(c);
  if (!b) return nullptr;
  jbox_new(b, boxflags, argc, argv);
  b->b_firstin = (t_object *)b;
  return b;
}

// The data view is cleared and freed first, while the row objects still exist. Both pointers are
// null afterwards, so it can be called for a viewer that was only partly built, or called twice.
void toolpatcher_freeviewer(t_jdataview *&dv, t_linklist *&rows) {
  if (dv) {
    jdataview_clear(dv);
    object_free(dv);
    dv = nullptr;
  }
  if (rows) {
    while (linklist_getsize(rows) > 0) {
      auto *r = (t_object *)linklist_getindex(rows, 0);
      // Chucking takes the row off the list without freeing it, so the list never holds a freed
      // object. Index 0 is right each time because the rest move up: three rows take three passes.
      linklist_chuckindex(rows, 0);
      object_free(r);
    }
    object_free(rows);
    rows = nullptr;
  }
}

}  // namespace zek
