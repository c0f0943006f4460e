/* The box record's life: jbox_new reads the box dictionary, takes an id
   and links the box; jbox_ready finishes it once the class has made its
   object; jbox_free tears it down.  Also redraw requests, the default
   "notify", and the host's box helpers.  Main thread. */
#include <cstring>
#include <initializer_list>

#include "patcher/records/jbox_private.h"
#include "kernel/threads/main_thread.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "kernel/objects/upcalls.h"
#include "zek/zek_jboxorder.h"
#include "kernel/symbols/literal_symbol.h"
#include "patcher/patcher_upcalls.h"

extern "C" {
/* later box modules: geometry, ordering and text fitting */
}

namespace {

// Builds, finishes and frees the box part of an object, and gives checked access to its fields. A
// class calls jbox_new first, sets b_firstin and its own data, then calls jbox_ready, which
// announces the box to its patcher; jbox_free announces the end, unlinks the box and releases what
// it holds. jbox_new and jbox_free keep the shared counters in step. Changes of look go through
// jbox_redraw, which only marks the box and wakes the patcher's queue, and rectangle setters go
// through jbox_setrect.
long s_instances, s_bytes;

// delta is 1 from jbox_new and -1 from jbox_free. The instance count is kept and published whether
// or not debugging is on; the byte count changes only while it is on.
void publish_count(t_jbox *b, long delta) {
  s_instances += delta;
  bool debug = zek::up::debug_isenabled();
  if (debug) {
    t_class *c = object_class(b);
    s_bytes += delta * (c ? c->c_size : (long)sizeof(t_jbox));
  }
  {
    zek::up::debug_setformat(ZEK_LITERAL_SYMBOL("jbox_instances"), "l", s_instances);
    if (debug) zek::up::debug_setformat(ZEK_LITERAL_SYMBOL("jbox_bytecount"), "l", s_bytes);
  }
}

void set_flags(t_jbox *b, long flags) {
  b->b_drawfirstin = (flags & JBOX_DRAWFIRSTIN) != 0;
  // The one inverted flag: the outline is on unless JBOX_NODRAWBOX is given.
  b->b_outline = !(flags & JBOX_NODRAWBOX);
  b->b_drawinlast = (flags & JBOX_DRAWINLAST) != 0;
  b->b_nogrow = (flags & JBOX_NOGROW) != 0;
  b->b_growy = (flags & JBOX_GROWY) != 0;
  b->b_growboth = (flags & JBOX_GROWBOTH) != 0;
  b->b_ignoreclick = (flags & JBOX_IGNORELOCKCLICK) != 0;
  b->b_canhilite = (flags & JBOX_HILITE) != 0;
  b->b_background = (flags & JBOX_BACKGROUND) != 0;
  b->b_mousedragdelta = (flags & JBOX_MOUSEDRAGDELTA) != 0;
  b->b_drawiolocked = (flags & JBOX_DRAWIOLOCKED) != 0;
  b->b_drawbackground = (flags & JBOX_DRAWBACKGROUND) != 0;
  b->b_flag17 = (flags & JBOX_FLAG17) != 0;
  // A box with a "nextfocus" attribute can be highlighted even if its class did not pass
  // JBOX_HILITE.
  if (object_attr_get(b, ZEK_LITERAL_SYMBOL("nextfocus"))) b->b_canhilite = 1;
}

// gensym gives one symbol per spelling, so comparing pointers is enough.
bool class_named(t_jbox *b, std::initializer_list<const char *> names) {
  t_symbol *n = object_classname(b);
  for (const char *s : names)
    if (n == gensym(s)) return true;
  return false;
}

}  // namespace

extern "C" t_zek_err jbox_new(t_jbox *b, long flags, long argc, t_atom *argv) {
  ZEK_ASSERT_MAIN_THREAD();
  if (!b) return -1;
  // Put back near the end, so the global leaves jbox_new as it came in, whatever is created in
  // between, such as the text field.
  t_object *newest = g_zek_newest;
  // Clears only from b_patcher to the end of t_jbox. The object header in front, with the class
  // set at allocation, and the fields a class adds behind are kept.
  memset((char *)b + offsetof(t_jbox, b_patcher), 0, sizeof(t_jbox) - offsetof(t_jbox, b_patcher));

  t_class *c = object_class(b);
  t_dictionary *d = nullptr;
  t_jpatcher *p = nullptr;
  // There are two ways to be constructed. A dictionary class finds its patcher through the
  // dictionary; other classes get the patcher as the first argument and a dictionary after it, or
  // else the class prototype.
  if (c && (c->c_flags & CLASS_FLAG_NEWDICTIONARY)) {
    d = (t_dictionary *)object_dictionaryarg(argc, argv);
    t_object *found = zek_patcher::box_defaults_patcher(d);
    // With no patcher found the error is reported but construction goes on, and the box is simply
    // not linked.
    if (found || (d && dictionary_getobject(d, ZEK_LITERAL_SYMBOL("#P"), &found) == 0 && found)) p = (t_jpatcher *)found;
    else object_error((t_object *)b, "no patcher in box dictionary constructor");
  } else {
    if (argc > 0 && atom_gettype(argv) == ATOM_OBJECT) p = (t_jpatcher *)atom_getobj(argv);
    if (argc > 1) d = (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1);
    if (!d && c) d = dictionary_prototypefromclass(c);
  }
  // Anything that is not a patcher counts as none, so the code below needs to test p only for
  // null.
  if (p && !zek_patcher::is_patcher(p)) p = nullptr;

  object_obex_storeflags(b, ZEK_LITERAL_SYMBOL("#B"), (t_object *)b, 1);
  b->b_patcher = p;
  b->b_hidden = p ? p->hiddenmode != 0 : 0;
  // The names start as the empty symbol and not null, so their s_name can be read at once.
  t_symbol *empty = ZEK_LITERAL_SYMBOL("");
  b->b_varname = b->b_id = b->b_prototypename = empty;
  set_flags(b, flags);
  b->b_useimagebuffer = 1;
  b->b_color = {1, 1, 1, 1};
  // The defaults are set before box_read_dictionary, so they cannot overwrite what it reads.
  b->b_fontname = jpatcher_get_default_fontname((t_object *)p);
  b->b_fontsize = (float)jpatcher_get_default_fontsize((t_object *)p);
  b->b_fontface = (char)jpatcher_get_default_fontface((t_object *)p);
  if (flags & JBOX_BINBUF) b->b_binbuf = atombuf_new(0, nullptr);
  b->b_temp = 0;

  // keys carries what cannot be acted on yet: the id, the width fix, the line counts and the place
  // in the drawing order.
  zek_patcher::BoxKeys keys;
  if (d) zek_patcher::box_read_dictionary(b, d, keys);

  if (p) {
    // The saved id is kept only if it is not empty and no box in the patcher has it. If "obj-3" is
    // taken, the box gets a new id and the pair of old and new is recorded with the patcher.
    if (keys.id && keys.id->s_name[0] && !jpatcher_getboxfromid(p, keys.id)) {
      b->b_id = keys.id;
    } else {
      b->b_id = jpatcher_newobjid(p);
      if (keys.id && keys.id->s_name[0]) jpatcher_appendnamechange(p, keys.id, b->b_id);
    }
  } else if (keys.id) {
    // Without a patcher there is nothing to clash with, so the id is taken unchecked.
    b->b_id = keys.id;
  }

  if (d) {
    jbox_getinstanceattributes(b, d);
    jbox_markfrozenattributes(b, d);
    jbox_cacheattrattributes(b, d);
  }

  if (flags & JBOX_TEXTFIELD) {
    t_atom self;
    atom_setobj(&self, b);
    b->b_textfield = (t_object *)object_new_typed(ZEK_LITERAL_SYMBOL("nobox"), ZEK_LITERAL_SYMBOL("textfield"), 1, &self);
    if (b->b_textfield) {
      const char *text = nullptr;
      // A box with a b_binbuf shows the text of those atoms; the dictionary's "text" is used only
      // without one. The buffer was made above, before the dictionary was read.
      if (b->b_binbuf) jbox_updatetextfield(b);
      else if (d && dictionary_getstring(d, ZEK_LITERAL_SYMBOL("text"), &text) == 0 && text && text[0])
        object_method(b->b_textfield, ZEK_LITERAL_SYMBOL("settext"), text);
    }
    if (d) zek_patcher::box_read_textcolor(b, d);
  }
  if (keys.fixwidth) jbox_bfixwidth(b, ZEK_LITERAL_SYMBOL("fixwidth"), 0, nullptr);
  if (!b->b_growboth) {
    /* a comment saved without its line count keeps its width and takes
       the lines its text needs there: fitted to one line, a long one ran
       across the boxes beside it */
    if (d && !keys.linecount_saved && class_named(b, {"comment"}))
      zek_patcher::box_fit_lines(b, ZEK_LITERAL_SYMBOL("patching_rect"));
    else if (keys.linecount >= 1) jbox_reline(b, ZEK_LITERAL_SYMBOL("patching_rect"), keys.linecount);
    // The presentation rectangle has its own line count, used only when the box is in the
    // presentation.
    if (b->b_presentation && keys.presentation_linecount >= 1)
      jbox_reline(b, ZEK_LITERAL_SYMBOL("presentation_rect"), keys.presentation_linecount);
  }
  // Ordering is tried only after linking succeeds, since it places the box among the patcher's
  // others. A box to stand before wins over a request for the front.
  if (p && jpatcher_linkbox(p, b) == 0) {
    if (keys.orderbefore) jbox_orderbefore(b, (t_jbox *)keys.orderbefore);
    else if (keys.orderfront) jbox_bringtofront(b);
  }
  g_zek_newest = newest;

  // Other classes are registered under a unique name. A dictionary class is also attached to
  // itself, which is how jbox_notify comes to see messages whose sender is the box.
  if (!class_named(b, {"newobj", "message", "comment"})) {
    object_register(ZEK_LITERAL_SYMBOL("box"), symbol_unique(), b);
    if (c && (c->c_flags & CLASS_FLAG_NEWDICTIONARY)) object_attach_byptr(b, b);
  }
  publish_count(b, 1);
  return 0;
}

namespace zek_patcher {

// Gives the text field only if its fields may be written directly: it is the standard kind, not
// yet ready, owned by this box and not registered. With ready set, the box must also have a
// patcher. Null sends the caller the ordinary way.
t_object *quiet_textfield(t_jbox *b, bool ready) {
  t_object *tf = b ? b->b_textfield : nullptr;
  if (!tf || !zek::patcher_up::is_textfield_method(zgetfn(tf, ZEK_LITERAL_SYMBOL("getlayoutinfo")))) return nullptr;
  t_textfield *x = (t_textfield *)tf;
  if (x->ready || x->owner != (t_object *)b || (ready && !b->b_patcher)) return nullptr;
  // Zero means the field was found registered, so others may be attached to it and a direct write
  // would pass them by.
  if (object_findregisteredbyptr(nullptr, nullptr, tf) == 0) return nullptr;
  return tf;
}

}  // namespace zek_patcher

// Call it once the class has made its object and inlets, as jbox_io and the "newobject" notice
// rely on them.
extern "C" void jbox_ready(t_jbox *b) {
  ZEK_ASSERT_MAIN_THREAD();
  if (!b) return;
  jbox_process_frozen_pendingattrs(b);
  jbox_getattrattributes(b);
  jbox_io(b);
  // A quiet text field gets its flag written directly; any other is told through its "ready"
  // attribute.
  if (t_object *tf = zek_patcher::quiet_textfield(b, true)) ((t_textfield *)tf)->ready = 1;
  else if (b->b_textfield) object_attr_setchar(b->b_textfield, ZEK_LITERAL_SYMBOL("ready"), 1);
  object_obex_autostimulate_set(b, 1);
  jbox_validaterects(b);
  jpatcher_boxnotify(b->b_patcher, b, ZEK_LITERAL_SYMBOL("newobject"));
  // The symbol remembers the last box made ready; jbox_free clears it if that box goes.
  ZEK_LITERAL_SYMBOL("g_zek_newest_box")->s_thing = (t_object *)b;
}

extern "C" void jbox_free(t_jbox *b) {
  ZEK_ASSERT_MAIN_THREAD();
  if (!b) return;
  // The notice goes out before unlinking, so the patcher still has the box in its list when it
  // hears of it.
  if (b->b_patcher) {
    jpatcher_boxnotify(b->b_patcher, b, ZEK_LITERAL_SYMBOL("free"));
    jpatcher_unlinkbox(b->b_patcher, b);
  }
  // Cleared only when it points to this box; a newer one stays recorded.
  if (ZEK_LITERAL_SYMBOL("g_zek_newest_box")->s_thing == (t_object *)b) ZEK_LITERAL_SYMBOL("g_zek_newest_box")->s_thing = nullptr;
  t_object *frozen = object_attr_getobj(b, ZEK_LITERAL_SYMBOL("frozen_text"));
  if (frozen) {
    // The attribute is emptied before the object is freed, so it does not point to freed memory in
    // between.
    object_attr_setobj(b, ZEK_LITERAL_SYMBOL("frozen_text"), nullptr);
    object_free(frozen);
  }
  if (b->b_textfield) object_free(b->b_textfield);
  b->b_textfield = nullptr;
  if (b->b_binbuf) atombuf_free(b->b_binbuf);
  b->b_binbuf = nullptr;
  sysmem_freeptr(b->b_annotation);
  b->b_annotation = nullptr;
  sysmem_freeptr(b->b_hint);
  b->b_hint = nullptr;
  publish_count(b, -1);
}

// Draws nothing itself: it marks the box and sets the patcher's queue element. A box without a
// patcher, or a patcher without that element, only gets the mark.
extern "C" void jbox_redraw(t_jbox *b) {
  if (!b) return;
  b->b_redrawlevel = 2;
  if (b->b_patcher && b->b_patcher->redrawqelem) sysqelem_set((t_sysqelem *)b->b_patcher->redrawqelem);
}

// Marks the other boxes of exactly the same class in this patcher, leaving out the box itself. A
// patcher being freed is left alone.
extern "C" void jbox_redrawpeers(t_jbox *b) {
  if (!b || !b->b_patcher || b->b_patcher->freeing) return;
  t_class *c = object_class(b);
  for (long i = 0, n = linklist_getsize(b->b_patcher->boxes); i < n; i++) {
    t_jbox *o = (t_jbox *)linklist_getindex(b->b_patcher->boxes, i);
    if (o != b && object_class(o) == c) jbox_redraw(o);
  }
}

extern "C" t_zek_err jbox_notify(t_jbox *b, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (!b || sender != (void *)b) return 0;
  if (msg == ZEK_LITERAL_SYMBOL("attr_modified")) {
    t_object *attr = (t_object *)data;
    t_symbol *name = attr ? (t_symbol *)object_method(attr, ZEK_LITERAL_SYMBOL("getname")) : nullptr;
    // Only an attribute whose own "paint" attribute is non-zero causes a redraw.
    if (name && object_attr_attr_getlong(b, name, ZEK_LITERAL_SYMBOL("paint"))) jbox_redraw(b);
  } else if (msg == ZEK_LITERAL_SYMBOL("free")) {
    jpatcher_boxnotify(b->b_patcher, b, ZEK_LITERAL_SYMBOL("free"));
  }
  return 0;
}

// Turns the atoms into text and hands it to the text field. The lock, if asked for, covers only
// the conversion, so "settext" runs outside it.
extern "C" void jbox_updatetextfield_safe(t_jbox *b, long lock) {
  if (!b || !b->b_binbuf || !b->b_textfield) return;
  t_handle h = sysmem_newhandle(0);
  if (!h) return;
  long len = 0;
  if (lock) critical_enter(0);
  atombuf_totext(b->b_binbuf, h, &len);
  if (lock) critical_exit(0);
  // Makes room for the closing zero: three characters need four bytes. *h is read again
  // afterwards, since resizing may move the block.
  sysmem_resizehandle(h, len + 1);
  (*h)[len] = 0;
  object_method(b->b_textfield, ZEK_LITERAL_SYMBOL("settext"), *h);
  sysmem_freehandle(h);
}

extern "C" void jbox_updatetextfield(t_jbox *b) { jbox_updatetextfield_safe(b, 0); }

extern "C" void *jbox_grabfocus(t_jbox *b) {
  if (!b || !b->b_patcher) return nullptr;
  t_atom a;
  atom_setobj(&a, b);
  return typedmess((t_object *)b->b_patcher, ZEK_LITERAL_SYMBOL("grabfocus"), 1, &a);
}

extern "C" void jbox_show_caption(t_jbox *b) {
  if (b) jpatcher_boxnotify(b->b_patcher, b, ZEK_LITERAL_SYMBOL("showcaption"));
}
extern "C" void jbox_hide_caption(t_jbox *b) {
  if (b) jpatcher_boxnotify(b->b_patcher, b, ZEK_LITERAL_SYMBOL("hidecaption"));
}

// A box with no separate object in b_firstin is its own object, so only a null box gives null.
extern "C" t_object *jbox_getobject(t_jbox *b) {
  if (!b) return nullptr;
  return b->b_firstin ? b->b_firstin : (t_object *)b;
}
extern "C" t_symbol *jbox_getclassname(t_jbox *b) {
  t_object *o = jbox_getobject(b);
  return o ? object_classname(o) : ZEK_LITERAL_SYMBOL("");
}
extern "C" t_symbol *jbox_getclassfilename(t_jbox *b) {
  t_object *o = jbox_getobject(b);
  t_class *c = o ? object_class(o) : nullptr;
  return c && c->c_filename ? c->c_filename : ZEK_LITERAL_SYMBOL("");
}

// Changes the text field only; b_binbuf keeps its atoms, and a later jbox_updatetextfield would
// bring their text back.
extern "C" void jbox_settext(t_jbox *b, const char *text) {
  if (!b) return;
  if (b->b_textfield) object_method(b->b_textfield, ZEK_LITERAL_SYMBOL("settext"), text);
  if (b->b_useimagebuffer) jbox_redraw(b);
}

extern "C" void jbox_swapme(t_jbox *b, t_jbox *other) {
  if (!b || !other || !b->b_patcher) return;
  t_atom av[2];
  // "replace" takes the other box first and this one second, the reverse of this function's own
  // arguments.
  atom_setobj(av, other);
  atom_setobj(av + 1, b);
  typedmess((t_object *)b->b_patcher, ZEK_LITERAL_SYMBOL("replace"), 2, av);
}

/* Setting a rectangle again passes it through the size checks. */
extern "C" void jbox_validaterects(t_jbox *b) {
  if (!b) return;
  // Works on a copy, so the rectangle passed to the setter is not the field being set.
  t_rect r = b->b_patching_rect;
  jbox_set_patching_rect((t_object *)b, &r);
  if (b->b_presentation) {
    r = b->b_presentation_rect;
    jbox_set_presentation_rect((t_object *)b, &r);
  }
}

/* ---- accessors: each checks that it was given a box ---- */

#define BOX(x) (zek_patcher::is_box(x) ? (t_jbox *)(x) : nullptr)

extern "C" t_object *jbox_get_patcher(t_object *box) {
  t_jbox *b = BOX(box);
  return b ? (t_object *)b->b_patcher : nullptr;
}
extern "C" t_object *jbox_get_object(t_object *box) {
  t_jbox *b = BOX(box);
  return b ? jbox_getobject(b) : nullptr;
}
// Null means the argument is not a box; a box without an id answers the empty symbol set by
// jbox_new.
extern "C" t_symbol *jbox_get_id(t_object *box) {
  t_jbox *b = BOX(box);
  return b ? b->b_id : nullptr;
}
extern "C" t_symbol *jbox_get_varname(t_object *box) {
  t_jbox *b = BOX(box);
  return b ? b->b_varname : nullptr;
}
extern "C" char jbox_get_hidden(t_object *box) {
  t_jbox *b = BOX(box);
  return b ? b->b_hidden : 0;
}
extern "C" void jbox_set_hidden(t_object *box, char hidden) {
  // Goes through the attribute instead of writing b_hidden, so the change takes the path of any
  // attribute change.
  if (BOX(box)) object_attr_setchar(box, ZEK_LITERAL_SYMBOL("hidden"), hidden);
}
extern "C" char jbox_get_bogus(t_object *box) {
  t_jbox *b = BOX(box);
  return b ? b->b_bogus : 0;
}
// On -1 the caller's rectangle is left as it was.
extern "C" t_zek_err jbox_get_patching_rect(t_object *box, t_rect *out) {
  t_jbox *b = BOX(box);
  if (!b || !out) return -1;
  *out = b->b_patching_rect;
  return 0;
}
extern "C" t_zek_err jbox_set_patching_rect(t_object *box, t_rect *in) {
  t_jbox *b = BOX(box);
  if (!b || !in) return -1;
  return jbox_setrect(b, ZEK_LITERAL_SYMBOL("patching_rect"), in->x, in->y, in->width, in->height);
}
extern "C" t_zek_err jbox_get_presentation_rect(t_object *box, t_rect *out) {
  t_jbox *b = BOX(box);
  if (!b || !out) return -1;
  *out = b->b_presentation_rect;
  return 0;
}
extern "C" t_zek_err jbox_set_presentation_rect(t_object *box, t_rect *in) {
  t_jbox *b = BOX(box);
  if (!b || !in) return -1;
  return jbox_setrect(b, ZEK_LITERAL_SYMBOL("presentation_rect"), in->x, in->y, in->width, in->height);
}
extern "C" t_zek_err jbox_get_patching_position(t_object *box, t_pt *out) {
  t_jbox *b = BOX(box);
  if (!b || !out) return -1;
  *out = {b->b_patching_rect.x, b->b_patching_rect.y};
  return 0;
}
extern "C" t_zek_err jbox_set_patching_position(t_object *box, t_pt *in) {
  t_jbox *b = BOX(box);
  if (!b || !in) return -1;
  // Moves the box only: the current width and height are passed back in with the new corner.
  return jbox_setrect(b, ZEK_LITERAL_SYMBOL("patching_rect"), in->x, in->y, b->b_patching_rect.width, b->b_patching_rect.height);
}
