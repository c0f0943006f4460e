/* The patcher class "jpatcher": its attribute and message tables, which
   name the handlers of every patcher module; the attribute getters here
   answer from the record alone.  Main thread. */
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "patcher/records/jpatcher_record.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "patcher/patcher_upcalls.h"
#include "patcher/editing/jpatcher_drop.h"
#include "zek/zek_jpatcher_query.h"

/* Message handlers of the other patcher modules and of the drag and
   conflict modules: (name, handler, type). */
#define JP_MESSAGES(M)                                                                                  \
  M("dirty", jpatcher_dirty, 0) M("clean", jpatcher_clean, 0) M("write", jpatcher_write, 0)                 \
  M("writeas", jpatcher_writeas, 0) M("dumpboxes", jpatcher_dumpboxes, 0)                                  \
  M("getnthview", jpatcher_getnthview, 0) M("dispose", jpatcher_dispose, 0) M("wclose", jpatcher_wclose, 0) \
  M("path", jpatcher_path, 0) M("loadbang", jpatcher_loadbang, 0) M("closebang", jpatcher_closebang, 0)     \
  M("front", jpatcher_front, 0) M("frontnocheck", jpatcher_frontnocheck, 0) M("select", jpatcher_select, 0) \
  M("getlinecount", jpatcher_getlinecount, 0) M("background", jpatcher_background, 0)                      \
  M("noclick", jpatcher_noclick, 0) M("listfiles", jpatcher_listfiles, 0)                                   \
  M("helpname", jpatcher_helpname, ATOM_UNTYPED) M("updatedependencies", jpatcher_updatedependencies, 0)               \
  M("resolveconflicts", zek::patcher_up::resolveconflicts_show, 0) M("fullscreen", jpatcher_fullscreen, ATOM_LONG)              \
  M("topmost", jpatcher_topmost, ATOM_LONG) M("setbglock", jpatcher_setbglock, ATOM_LONG)                         \
  M("lcolor", jpatcher_lcolor, ATOM_LONG) M("border", jpatcher_border, ATOM_LONG)
// Each entry is expanded by whatever macro is passed as M. ATOM_VARIABLE handlers take (patcher,
// symbol, count, atoms), so one message may carry any number of arguments. "patcher" and "p" are
// two names for one handler.
#define JP_MESSAGES2(M)                                                                                     \
                        \
                            \
                            \
                \
            \
                        \
  M("script", jpatcher_script, ATOM_VARIABLE) M("patcher", jpatcher_patcher, ATOM_VARIABLE) \
  M("p", jpatcher_patcher, ATOM_VARIABLE) M("brgb", jpatcher_brgb, ATOM_VARIABLE) M("brgba", jpatcher_brgba, ATOM_VARIABLE)       \
  M("connect", jpatcher_connect, ATOM_VARIABLE) M("objectname", jpatcher_objectname, ATOM_VARIABLE)                         \
  M("window", jpatcher_window, ATOM_VARIABLE) M("hidden", jpatcher_hidden, ATOM_VARIABLE) M("fasten", jpatcher_fasten, ATOM_VARIABLE) \
  M("error", jpatcher_error, ATOM_VARIABLE) M("selectbox", jpatcher_selectbox, ATOM_VARIABLE)                               \
  M("dependency", jpatcher_dependency, ATOM_VARIABLE)
// Apart from "scale", which takes one float, these are ATOM_UNTYPED: the caller passes plain C
// arguments, unchecked, through object_method. They can't be sent from a message box, so a caller
// must match the handler's signature exactly.
#define JP_MESSAGES3(M)                                                                                       \
  M("scale", jpatcher_scale, ATOM_FLOAT) \
  M("iterate", jpatcher_iterate, ATOM_UNTYPED) M("traverse", jpatcher_traverse, ATOM_UNTYPED)                                 \
  M("traverseunique", jpatcher_traverseunique, ATOM_UNTYPED) M("traverseclear", jpatcher_traverseclear, ATOM_UNTYPED)         \
  M("inspector_rect", jpatcher_inspector_rect, ATOM_UNTYPED) M("inspector_color", jpatcher_inspector_color, ATOM_UNTYPED)     \
  M("inspector_title", jpatcher_inspector_title, ATOM_UNTYPED)                                                          \
  M("inspector_customize", jpatcher_inspector_customize, ATOM_UNTYPED)                                                  \
  M("inspector_fontattr", jpatcher_inspector_fontattr, ATOM_UNTYPED) M("boxspan", jpatcher_boxspan, ATOM_UNTYPED)             \
  M("hittest", jpatcher_hittest, ATOM_UNTYPED) \
        \
                        \
                                                 \
  M("snaptogrid_notify", jpatcher_snaptogrid_notify, ATOM_UNTYPED)
// All untyped, for calls from C code with pointers. The last entry has no backslash, which ends
// the macro; an entry added after it needs one on the line before.
#define JP_MESSAGES4(M)                                                                                      \
  M("subpatcher", jpatcher_subpatcher, ATOM_UNTYPED) M("extension", jpatcher_extension, ATOM_UNTYPED)                        \
  M("savetohandle", jpatcher_savetohandle, ATOM_UNTYPED) M("buildtohandle", jpatcher_buildtohandle, ATOM_UNTYPED)            \
  M("savewindow", jpatcher_savewindow, ATOM_UNTYPED) M("mousedoubleclick", jpatcher_mousedoubleclick, ATOM_UNTYPED)          \
  M("dblclick", jpatcher_dblclick, ATOM_UNTYPED) M("vis", jpatcher_vis, ATOM_UNTYPED) M("ownervis", jpatcher_ownervis, ATOM_UNTYPED) \
  M("notify", jpatcher_notify, ATOM_UNTYPED) M("makeview", jpatcher_makeview, ATOM_UNTYPED)                                  \
  M("openoriginal", jpatcher_openoriginal, ATOM_UNTYPED) M("acceptsdrag", jpatcher_acceptsdrag, ATOM_UNTYPED)                \
  M("dragenter", jpatcher_dragenter, ATOM_UNTYPED) M("dragmove", jpatcher_dragmove, ATOM_UNTYPED)                            \
  M("dragexit", jpatcher_dragexit, ATOM_UNTYPED) M("dragdrop", jpatcher_dragdrop, ATOM_UNTYPED)                              \
  M("getboxnames", jpatcher_getboxnames, ATOM_UNTYPED)
// One message per kind of dropped item and action, named drag_, then the kind, then what becomes
// of it. The message name is what a caller looks up, so renaming a handler is harmless but
// renaming its string is not.
#define JP_DRAGS(M)                                                                                          \
  M("drag_attr_dollarargs", jpatcher_drag_attr_dollarargs, ATOM_UNTYPED)                                               \
  M("drag_attr_values", jpatcher_drag_attr_values, ATOM_UNTYPED)                                                       \
  M("drag_patcher_abstraction", jpatcher_drag_patcher_abstraction, ATOM_UNTYPED)                                       \
  M("drag_patcher_subpatcher", jpatcher_drag_patcher_subpatcher, ATOM_UNTYPED)                                         \
  M("drag_patcher_insert", jpatcher_drag_patcher_insert, ATOM_UNTYPED)                                                 \
  M("drag_patcher_bpatcher", jpatcher_drag_patcher_bpatcher, ATOM_UNTYPED)                                             \
  M("drag_patcher_open", jpatcher_drag_patcher_open, ATOM_UNTYPED) M("drag_object_new", jpatcher_drag_object_new, ATOM_UNTYPED) \
  M("drag_prototype", jpatcher_drag_prototype, ATOM_UNTYPED)                                                           \
  M("drag_clipping_patcher", jpatcher_drag_clipping_patcher, ATOM_UNTYPED)                                             \
  M("drag_clipping_bpatcher", jpatcher_drag_clipping_bpatcher, ATOM_UNTYPED)                                           \
  M("drag_clipping_open", jpatcher_drag_clipping_open, ATOM_UNTYPED)                                                   \
  M("drag_file_message", jpatcher_drag_file_message, ATOM_UNTYPED)                                                     \
  M("drag_image_imgbox", jpatcher_drag_image_imgbox, ATOM_UNTYPED)                                                     \
  M("drag_image_embedded", jpatcher_drag_image_embedded, ATOM_UNTYPED)                                                 \
  M("drag_audiofile_sfplay", jpatcher_drag_audiofile_sfplay, ATOM_UNTYPED)                                             \
  M("drag_audiofile_buffer", jpatcher_drag_audiofile_buffer, ATOM_UNTYPED)                                             \
  M("drag_audioplugin_vst", jpatcher_drag_audioplugin_vst, ATOM_UNTYPED)                                               \
  M("drag_movie_imovie", jpatcher_drag_movie_imovie, ATOM_UNTYPED)                                                     \
  M("drag_movie_qtmovie", jpatcher_drag_movie_qtmovie, ATOM_UNTYPED)                                                   \
  M("drag_javascript_jsui", jpatcher_drag_javascript_jsui, ATOM_UNTYPED)                                               \
  M("drag_javascript_js", jpatcher_drag_javascript_js, ATOM_UNTYPED)                                                   \
  M("drag_text_text", jpatcher_drag_text_text, ATOM_UNTYPED) M("drag_shader_shader", jpatcher_drag_shader_shader, ATOM_UNTYPED) \
  M("drag_shader_slab", jpatcher_drag_shader_slab, ATOM_UNTYPED)                                                       \
  M("drag_webpage_jweb", jpatcher_drag_webpage_jweb, ATOM_UNTYPED)                                                     \
  M("drag_folder_picklist", jpatcher_drag_folder_picklist, ATOM_UNTYPED)                                               \
  M("drag_folder_folder", jpatcher_drag_folder_folder, ATOM_UNTYPED)
// "setrock" alone takes an atom list here; the rest take C arguments.
#define JP_MESSAGES5(M)                                                                                      \
  M("allowmod", jpatcher_allowmod, ATOM_UNTYPED) M("frontcoll", jpatcher_frontcoll, ATOM_UNTYPED)                            \
  M("setcoll", jpatcher_setcoll, ATOM_UNTYPED) M("setclass", jpatcher_setclass, ATOM_UNTYPED)                                \
  M("clearclass", jpatcher_clearclass, ATOM_UNTYPED) M("addpvar", jpatcher_addpvar, ATOM_UNTYPED)                            \
  M("deletepvar", jpatcher_deletepvar, ATOM_UNTYPED) M("contextmenu", jpatcher_contextmenu, ATOM_UNTYPED)                    \
  M("setrock", jpatcher_setrock, ATOM_VARIABLE) M("find", jpatcher_find, ATOM_UNTYPED)                                        \
  M("notifypreview", jpatcher_notifypreview, ATOM_UNTYPED) M("gethub", jpatcher_gethub, ATOM_UNTYPED)                        \
  M("filename", jpatcher_filename, ATOM_UNTYPED)          \
  M("pupdate", jpatcher_pupdate, ATOM_UNTYPED) M("filechanged", jpatcher_filechanged, ATOM_UNTYPED)                          \
  M("classupdate", jpatcher_classupdate, ATOM_UNTYPED) M("updatepathids", jpatcher_updatepathids, ATOM_UNTYPED)              \
  M("getdependencylist", jpatcher_getdependencylist, ATOM_UNTYPED)


/* handlers built here, from the record alone */
extern "C" {
// The getters answer through the out pointer and not through the return value. Registration casts
// each one to method, so the compiler won't notice if a signature here and its callers drift
// apart.
void *jpatcher_getnextloadbang(t_jpatcher *x, t_jpatcher **out);
void *jpatcher_setnextloadbang(t_jpatcher *x, t_jpatcher *next);
void *jpatcher_getparent(t_jpatcher *x, t_object **out);
void *jpatcher_getvnewobj(t_jpatcher *x, t_object **out);
void *jpatcher_getvnewobjparent(t_jpatcher *x, t_object **out);
void *jpatcher_getname(t_jpatcher *x, t_symbol **out);
void *jpatcher_setname(t_jpatcher *x, t_symbol *s);
void *jpatcher_settitle(t_jpatcher *x, t_symbol *s);
void *jpatcher_getcompiledflag(t_jpatcher *x, long *out);
void *jpatcher_setcompiledflag(t_jpatcher *x, long v);
void *jpatcher_getdspchain(t_jpatcher *x, t_object **out);
void *jpatcher_setdspchain(t_jpatcher *x, t_object *chain);
void *jpatcher_getfreed(t_jpatcher *x, long *out);
void *jpatcher_getlocked(t_jpatcher *x, long *out);
void *jpatcher_getassoc(t_jpatcher *x, t_object **out);
void *jpatcher_setassoc(t_jpatcher *x, t_object *assoc);
void jpatcher_assist(t_jpatcher *x, void *b, long m, long a, char *s);
}

namespace {

// Null until jpatcher_initclass has finished. It serves both as the guard against a second run and
// as the identity that is_patcher compares with.
t_class *s_class;

// Byte offset of a field in the record, which lets an attribute without its own getter or setter
// read and write the field directly.
#define F(field) ((long)offsetof(struct _jpatcher, field))
t_symbol *T(const char *type) { return gensym(type); }

// A null get or set means plain access to the record at offset. The type name must then match the
// C type of the field, since nothing else checks how many bytes are read or written. Attributes
// whose handlers do all the work pass 0 as offset.
void add(t_class *c, const char *name, const char *type, long flags, method get, method set, long offset) {
  class_addattr(c, attr_offset_new(name, T(type), flags, get, set, offset));
}
// For fixed-length arrays of doubles. The 0 before the offset says that no field of the record
// holds a count, so the length is always size.
void add_array(t_class *c, const char *name, long size, long flags, method get, method set, long offset) {
  class_addattr(c, attr_offset_array_new(name, T("float64"), size, flags, get, set, 0, offset));
}
// The text is parsed into atoms of the given type: "1. 1. 1. 1." becomes four floats, and "default
// off on" three symbols. A value containing a space needs quotes inside the text.
void meta(t_class *c, const char *name, const char *key, const char *type, const char *text) {
  class_attr_addattr_parse(c, name, key, T(type), 0, text);
}
// Stores the text as one symbol without parsing, so a label such as "Grid Size" stays a single
// value instead of turning into two.
void meta_sym(t_class *c, const char *name, const char *key, const char *text) {
  t_atom a;
  atom_setsym(&a, gensym(text));
  class_attr_addattr_atoms(c, name, key, T("symbol"), 0, 1, &a);
}
/* a handler whose module has not landed yet stays out of the class */
void add_message(t_class *c, method fn, const char *name, long type) {
  // The type list ends at the 0, so an entry whose own type is 0 registers a message without
  // arguments.
  if (fn) class_addmethod(c, fn, name, type, 0);
}

// The attribute must already have been added to the class, as this looks it up by name. A null
// category or style is left unset.
void label(t_class *c, const char *name, const char *category, const char *style, const char *text) {
  if (category) meta_sym(c, name, "category", category);
  if (style) meta_sym(c, name, "style", style);
  meta_sym(c, name, "label", text);
}

using zek_patcher::attr_out;
// These three give the getters below one short form for answering: the value goes out through ac
// and av, and the return value is the error code.
t_zek_err get_long(long v, long *ac, t_atom **av) { return zek_patcher::attr_out_long(v, ac, av); }
t_zek_err get_obj(void *o, long *ac, t_atom **av) { return zek_patcher::attr_out_obj(o, ac, av); }
t_zek_err get_sym(t_symbol *s, long *ac, t_atom **av) { return zek_patcher::attr_out_sym(s, ac, av); }

// With which at 0 all boxes count, at 1 those in the foreground, at 2 those in the background.
// With five boxes of which two are in the background, 1 gives 3 and 2 gives 2. It walks the whole
// list at each call, so nothing has to be kept up to date when a box changes layer.
long count_boxes(t_jpatcher *x, int which) {
  long n = 0;
  for (long i = 0, size = linklist_getsize(x->boxes); i < size; i++) {
    t_jbox *b = (t_jbox *)linklist_getindex(x->boxes, i);
    if (which == 0 || (which == 1 && !b->b_background) || (which == 2 && b->b_background)) n++;
  }
  return n;
}

// The g_ functions have the attribute getter signature: patcher, attribute, then the count and
// atoms to fill in.
t_zek_err g_count(t_jpatcher *x, void *, long *ac, t_atom **av) { return get_long(linklist_getsize(x->boxes), ac, av); }
t_zek_err g_fgcount(t_jpatcher *x, void *, long *ac, t_atom **av) { return get_long(count_boxes(x, 1), ac, av); }
t_zek_err g_bgcount(t_jpatcher *x, void *, long *ac, t_atom **av) { return get_long(count_boxes(x, 2), ac, av); }
// Answers both numviews and numwindowviews, which therefore always agree.
t_zek_err g_numviews(t_jpatcher *x, void *, long *ac, t_atom **av) { return get_long(linklist_getsize(x->views), ac, av); }
// Index 0 is where jpatcher_linkbox inserts, so this is the newest box until something restacks
// the list.
t_zek_err g_firstobject(t_jpatcher *x, void *, long *ac, t_atom **av) { return get_obj(linklist_getindex(x->boxes, 0), ac, av); }
// The end of the box list, not the lastobject field of the record. The local starts as null, so an
// empty list has a defined answer.
t_zek_err g_lastobject(t_jpatcher *x, void *, long *ac, t_atom **av) {
  void *last = nullptr;
  linklist_last(x->boxes, &last);
  return get_obj(last, ac, av);
}
t_zek_err g_firstline(t_jpatcher *x, void *, long *ac, t_atom **av) { return get_obj(linklist_getindex(x->lines, 0), ac, av); }
t_zek_err g_firstview(t_jpatcher *x, void *, long *ac, t_atom **av) { return get_obj(linklist_getindex(x->views, 0), ac, av); }
t_zek_err g_parentpatcher(t_jpatcher *x, void *, long *ac, t_atom **av) {
  return get_obj(jpatcher_get_parentpatcher((t_object *)x), ac, av);
}
t_zek_err g_toppatcher(t_jpatcher *x, void *, long *ac, t_atom **av) {
  return get_obj(jpatcher_get_toppatcher((t_object *)x), ac, av);
}
t_zek_err g_zekclass(t_jpatcher *x, void *, long *ac, t_atom **av) { return get_sym(object_classname(x), ac, av); }
// A patcher without a parent has no class to ask for, so that case is caught before
// object_classname.
t_zek_err g_parentclass(t_jpatcher *x, void *, long *ac, t_atom **av) {
  t_object *parent = jpatcher_get_parentpatcher((t_object *)x);
  return get_sym(parent ? object_classname(parent) : gensym(""), ac, av);
}
// Three sources in rising order: the name, a title that isn't empty, and the text from the
// associated object. With name "synth" and no title the answer is "synth"; a title "Lead" replaces
// it, and text from titleassoc replaces either.
t_zek_err g_fulltitle(t_jpatcher *x, void *, long *ac, t_atom **av) {
  t_symbol *t = x->title && x->title->s_name[0] ? x->title : x->name;
  // The object is asked only if it has the method; otherwise the title or name stands.
  if (x->assoc && zgetfn(x->assoc, gensym("titleassoc"))) {
    char *text = nullptr;
    object_method(x->assoc, gensym("titleassoc"), x, &text);
    if (text) {
      t = gensym(text);
      // The associated object hands over the text, so it is released here. gensym has made its own
      // copy by then.
      sysmem_freeptr(text);
    }
  }
  return get_sym(t, ac, av);
}
t_zek_err g_filename(t_jpatcher *x, void *, long *ac, t_atom **av) { return get_sym(x->filename, ac, av); }
t_zek_err g_noedit(t_jpatcher *x, void *, long *ac, t_atom **av) { return get_long(x->noedit, ac, av); }
// Any nonzero number is stored as 1, so a value of 5 reads back as 1. Without arguments the old
// setting stays.
t_zek_err s_noedit(t_jpatcher *x, void *, long ac, t_atom *av) {
  if (ac && av) x->noedit = atom_getlong(av) != 0;
  return 0;
}
// Accepts a value and drops it without an error. It serves boguscolor, which has no field of its
// own to store one in.
t_zek_err s_ignore(t_jpatcher *, void *, long, t_atom *) { return 0; }
// The colour is looked up at each read instead of being kept in the record. The starting values
// match the defaultname text given to the attribute in add_attributes.
t_zek_err g_boguscolor(t_jpatcher *x, void *, long *ac, t_atom **av) {
  t_jrgba c = {0.73, 0.62, 0.52, 0.35};
  jpatcher_getdefaultcolor(x, gensym("boguscolor"), &c);
  // Room for four atoms has to be secured first; if that fails nothing is written and the error is
  // -4.
  if (!attr_out(ac, av, 4)) return -4;
  atom_setfloat(*av, c.red);
  atom_setfloat(*av + 1, c.green);
  atom_setfloat(*av + 2, c.blue);
  atom_setfloat(*av + 3, c.alpha);
  return 0;
}
// Several atoms are joined into one title, so the words Main and Mixer give "Main Mixer". The
// change goes through jpatcher_settitle instead of a plain write to the field.
t_zek_err s_title(t_jpatcher *x, void *, long ac, t_atom *av) {
  char *text = nullptr;
  long size = 0;
  /* the title is shown as it is: a name with spaces is not quoted */
  if (ac && av && atom_gettext(ac, av, &size, &text, ATOM_GETTEXT_NOQUOTE) == 0 && text) {
    // Titles are limited to 511 bytes: one of 600 loses its last 89. The cut is made in the text's
    // own buffer, before it becomes a symbol.
    if (strlen(text) > 511) text[511] = 0;
    jpatcher_settitle(x, gensym(text));
    sysmem_freeptr(text);
  } else {
    // No arguments, or text that can't be made, clears the title instead of keeping the old one.
    jpatcher_settitle(x, gensym(""));
  }
  return 0;
}

// The cast drops the signature, so a handler of the wrong shape still compiles.
#define M_(f) ((method)(f))

// The order matters. Attributes come first, each followed by its metadata, then the pass that
// hides what the inspector shouldn't show, and at the end the font aliases, which are cloned from
// finished originals.
void add_attributes(t_class *c) {
  // Shared flags for attributes that aren't meant for outside change. They don't rule out a
  // setter: locked and dirty carry them and have one.
  const long RO = 0x202;
  add(c, "box", "object", RO, nullptr, nullptr, F(box));
  // Reading takes the byte straight from the record, but a write goes through the handler, so a
  // change of lock state isn't a bare store.
  add(c, "locked", "char", RO, nullptr, M_(jpatcher_attrsetlocked), F(locked));
  add(c, "presentation", "char", 0, M_(jpatcher_attrgetpresentation),
      M_(jpatcher_attrsetpresentation), F(presentation));
  add(c, "openinpresentation", "char", 0, nullptr, nullptr, F(openinpresentation));
  label(c, "openinpresentation", "View", "onoff", "Open in Presentation");
  // From here to firstview the values are worked out by the getter on each read, and the offset of
  // 0 goes unused. Without its getter such an attribute would read the first bytes of the record.
  add(c, "count", "long", RO, M_(g_count), nullptr, 0);
  add(c, "fgcount", "long", RO, M_(g_fgcount), nullptr, 0);
  add(c, "bgcount", "long", RO, M_(g_bgcount), nullptr, 0);
  add(c, "numviews", "long", RO, M_(g_numviews), nullptr, 0);
  add(c, "numwindowviews", "long", RO, M_(g_numviews), nullptr, 0);
  add(c, "firstobject", "object", RO, M_(g_firstobject), nullptr, 0);
  add(c, "lastobject", "object", RO, M_(g_lastobject), nullptr, 0);
  add(c, "firstline", "object", RO, M_(g_firstline), nullptr, 0);
  add(c, "firstview", "object", RO, M_(g_firstview), nullptr, 0);
  // Reads come from the field, writes go through s_title and so get its length limit.
  add(c, "title", "symbol", 0, nullptr, M_(s_title), F(title));
  label(c, "title", nullptr, nullptr, "Title");
  add(c, "fulltitle", "symbol", RO, M_(g_fulltitle), nullptr, 0);
  add(c, "name", "symbol", RO, nullptr, nullptr, F(name));
  add(c, "filename", "symbol", 0, M_(g_filename), nullptr, F(filename));
  add(c, "filepath", "symbol", RO, M_(jpatcher_attrgetfilepath), nullptr, 0);
  add(c, "savefilepath", "symbol", RO, M_(jpatcher_attrgetsavefilepath), nullptr, 0);
  // Same flags as RO with one more bit, 0x100.
  add(c, "pathname", "symbol", 0x302, M_(jpatcher_attrgetpathname), nullptr, 0);
  add(c, "fileversion", "long", 0, nullptr, nullptr, F(fileversion));
  // Both directions have a handler, so the offset isn't used; the setter is what keeps the field
  // at 0 or 1.
  add(c, "noedit", "char", 0, M_(g_noedit), M_(s_noedit), 0);
  add(c, "collective", "object", 0, nullptr, nullptr, F(collective));
  add(c, "cansave", "char", RO, nullptr, nullptr, F(cansave));
  add(c, "dirty", "char", RO, M_(jpatcher_attrgetdirty), M_(jpatcher_attrsetdirty),
      0);
  add(c, "bglocked", "char", 0, nullptr, nullptr, F(bglocked));
  add(c, "savingdefault", "char", 0, nullptr, nullptr, F(savingdefault));
  // Worked out by handlers, while defrect and openrect below are four doubles stored in the
  // record.
  add_array(c, "rect", 4, 0, M_(jpatcher_attrgetrect), M_(jpatcher_attrsetrect), 0);
  add_array(c, "defrect", 4, 0, nullptr, nullptr, F(defrect));
  add_array(c, "openrect", 4, 0, nullptr, nullptr, F(openrect));
  label(c, "openrect", "View", "rect", "Fixed Initial Window Location");
  add(c, "devicewidth", "float64", 0, nullptr, nullptr, F(devicewidth));
  label(c, "devicewidth", "View", nullptr, "Device Width");
  add(c, "deviceheight", "float64", 0, nullptr, nullptr, F(deviceheight));
  add(c, "parentpatcher", "object", RO, M_(g_parentpatcher), nullptr, 0);
  add(c, "toppatcher", "object", RO, M_(g_toppatcher), nullptr, 0);
  add(c, "zekclass", "object", RO, M_(g_zekclass), nullptr, 0);
  add(c, "parentclass", "object", RO, M_(g_parentclass), nullptr, 0);
  add(c, "controller", "object", RO, nullptr, nullptr, F(controller));

  // One row per colour kept in the record. The offset must lead to four doubles, red, green, blue
  // and alpha, because the attribute is added as an array of four.
  struct Colour {
    const char *name;
    long offset;
    const char *label, *def, *scheme;
  };
  // A new colour needs a row here and a field in the record. To appear in the inspector it must be
  // in the visible list further down as well: default_plcolor has a label and a category but isn't
  // listed, so it stays hidden.
  const Colour colours[] = {
      {"bgcolor", F(bgcolor), "Background Color", "1. 1. 1. 1.", "surface_bg"},
      {"editing_bgcolor", F(editing_bgcolor), "Unlocked Background Color", "1. 1. 1. 1.", "surface_bg"},
      {"edit_framecolor", F(edit_framecolor), "Text Editing Frame Color", "0.294 0. 0.509 0.15", nullptr},
      {"default_plcolor", F(default_plcolor), "Default Patchline Color", "0. 0. 0. 1.", "control_fg"},
      {"default_sigplcolor", F(default_sigplcolor), "Default Signal Patchline Color", "0.854 1. 0.514 1.", nullptr},
      {"default_matrixplcolor", F(default_matrixplcolor), "Default Matrix Patchline Color", "0.5 0.9 .5 1.", nullptr},
      {"locked_iocolor", F(locked_iocolor), "Locked Inlet Outlet Color", ".45 .45 .45 1.", "contrast_frame"},
      {"unlocked_iocolor", F(unlocked_iocolor), "Unlocked Inlet Outlet Color", ".33 .33 .33 1.", "contrast_frame"},
  };
  for (const Colour &k : colours) {
    // No handlers, so reads and writes go straight to the record. The default in the table is
    // metadata only; this call doesn't fill the field.
    add_array(c, k.name, 4, 0, nullptr, nullptr, k.offset);
    label(c, k.name, "Color", "rgba", k.label);
    meta(c, k.name, "defaultname", "float64", k.def);
    // Only rows with a scheme name are tied to a named colour. bgcolor goes with surface_bg, while
    // default_sigplcolor has null and keeps just its own default.
    if (k.scheme) zek::patcher_up::class_parameter_register_default_color(c, gensym(k.name), gensym(k.scheme));
  }
  // Kept out of the table because the record has no field for it: the getter looks the colour up
  // and the setter ignores what it gets.
  add_array(c, "boguscolor", 4, 0, M_(g_boguscolor), M_(s_ignore), 0);
  label(c, "boguscolor", "Color", "rgba", "Bogus Object Color");
  meta(c, "boguscolor", "defaultname", "float64", "0.73 0.62 0.52 0.35");

  // Two doubles, so the grid can differ in each direction.
  add_array(c, "gridsize", 2, 0, nullptr, nullptr, F(gridsize));
  label(c, "gridsize", "Editing", nullptr, "Grid Size");
  add(c, "gridonopen", "char", 0, nullptr, nullptr, F(gridonopen));
  label(c, "gridonopen", "View", "enumindex", "Show Grid on Open");
  // With the enumindex style the field holds a position in this list: 0 is default, 1 off and 2
  // on. Reordering the words would change the meaning of values already stored. gridsnaponopen
  // uses the same three.
  meta(c, "gridonopen", "enumvals", "symbol", "default off on");
  add(c, "gridsnaponopen", "char", 0, nullptr, nullptr, F(gridsnaponopen));
  label(c, "gridsnaponopen", "View", "enumindex", "Snap to Grid on Open");
  meta(c, "gridsnaponopen", "enumvals", "symbol", "default off on");
  add(c, "imprint", "char", 0, nullptr, nullptr, F(imprint));
  label(c, "imprint", "Editing", "onoff", "Save Default-Valued Object Attributes");
  add(c, "defaultfocusbox", "symbol", 0, nullptr, nullptr, F(defaultfocusbox));
  label(c, "defaultfocusbox", "View", "text_onesymbol", "Default Focus Box");
  add(c, "enablehscroll", "char", 0, nullptr, nullptr, F(enablehscroll));
  label(c, "enablehscroll", "View", "onoff", "Show Horizontal Scrollbar");
  add(c, "enablevscroll", "char", 0, nullptr, nullptr, F(enablevscroll));
  label(c, "enablevscroll", "View", "onoff", "Show Vertical Scrollbar");
  add(c, "boxanimatetime", "long", 0, nullptr, nullptr, F(boxanimatetime));
  label(c, "boxanimatetime", "Editing", nullptr, "Box Animate Time");
  // Both limits are switched on, so 12000 is stored as 10000 and -5 as 0.
  attr_addfilter_clip(class_attr_get(c, gensym("boxanimatetime")), 0, 10000, 1, 1);
  add(c, "default_fontname", "symbol", 0, nullptr, nullptr, F(default_fontname));
  label(c, "default_fontname", "Font", "font", "Default Font Name");
  add(c, "default_fontface", "long", 0, nullptr, nullptr, F(default_fontface));
  label(c, "default_fontface", "Font", "enumindex", "Default Font Style");
  // Positions again: 0 regular, 1 bold, 2 italic, 3 bold italic. The inner quotes keep the last
  // pair together; without them the list would have five entries.
  meta(c, "default_fontface", "enumvals", "symbol", "regular bold italic \"bold italic\"");
  add(c, "default_fontsize", "float64", 0, nullptr, nullptr, F(default_fontsize));
  label(c, "default_fontsize", "Font", "enum", "Default Font Size");
  // The style here is enum and not enumindex, so the field holds the size itself: choosing 12
  // stores 12, not its position.
  meta(c, "default_fontsize", "enumvals", "float64", "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72");
  // "save" has the value written with the patcher, and "paint" has a change redraw it.
  for (const char *n : {"default_fontname", "default_fontface", "default_fontsize"}) {
    meta(c, n, "save", "long", "1");
    meta(c, n, "paint", "long", "1");
  }
  add(c, "toolbarvisible", "char", 0, nullptr, nullptr, F(toolbarvisible));
  label(c, "toolbarvisible", "View", "onoff", "Show Toolbar on Open");
  add(c, "toolbarheight", "long", 0, nullptr, nullptr, F(toolbarheight));
  label(c, "toolbarheight", "View", nullptr, "Toolbar height");
  // Only the lower limit is switched on: -5 becomes 0, while 200 passes, as the upper 0 is
  // ignored.
  attr_addfilter_clip(class_attr_get(c, gensym("toolbarheight")), 0, 0, 1, 0);
  add(c, "toolbarid", "symbol", 0, nullptr, nullptr, F(toolbarid));
  label(c, "toolbarid", "View", nullptr, "Toolbar ID");
  add(c, "importing", "char", 0, nullptr, nullptr, F(importing));
  add(c, "save_frozen_text", "char", 0, nullptr, nullptr, F(save_frozen_text));
  add(c, "zoomfactor", "float64", 0, nullptr, nullptr, F(zoomfactor));
  add(c, "inlettargetwidth", "float64", 0, nullptr, nullptr, F(inlettargetwidth));
  add(c, "inletscaleratio", "float64", 0, nullptr, nullptr, F(inletscaleratio));
  add(c, "inletinset", "float64", 0, nullptr, nullptr, F(inletinset));
  // These three have labels but aren't in the visible list, so the pass below hides them all the
  // same.
  label(c, "inlettargetwidth", nullptr, nullptr, "Inlet/Outlet Width");
  label(c, "inletscaleratio", nullptr, nullptr, "Inlet/Outlet Scale Ratio");
  label(c, "inletinset", nullptr, nullptr, "Inlet/Outlet Inset");
  for (const char *n : {"inlettargetwidth", "inletscaleratio", "inletinset"}) meta(c, n, "paint", "long", "1");
  add(c, "globalpatchername", "symbol", 0, nullptr, nullptr, F(globalpatchername));
  label(c, "globalpatchername", nullptr, nullptr, "Global Patcher Name");
  meta(c, "globalpatchername", "save", "long", "1");

  /* everything but the inspector's attributes is invisible */
  static const char *const visible[] = {"openinpresentation", "title", "openrect", "bgcolor", "editing_bgcolor",
                                        "edit_framecolor", "gridsize", "gridonopen", "gridsnaponopen", "imprint",
                                        "defaultfocusbox", "enablehscroll", "enablevscroll", "boxanimatetime",
                                        "default_fontname", "default_fontface", "default_fontsize",
                                        "toolbarvisible", "globalpatchername"};
  long n = 0;
  t_symbol **names = nullptr;
  // Works on the names in the class's own table, so an attribute added above without an entry in
  // the visible list is hidden by default. Attributes added after this pass aren't touched by it.
  t_hashtab *attrs = c->c_attributes;
  if (attrs && hashtab_getkeys(attrs, &n, &names) == 0) {
    for (long i = 0; i < n; i++) {
      bool shown = false;
      for (const char *v : visible) shown = shown || !strcmp(v, names[i]->s_name);
      // "count", for example, matches no entry and is marked; "title" matches and is left as it
      // is.
      if (!shown) meta(c, names[i]->s_name, "invisible", "long", "1");
    }
    // The array of names was allocated by hashtab_getkeys and belongs to the caller; the symbols
    // in it do not.
    sysmem_freeptr(names);
  }

  /* the font aliases: copies under the short names */
  for (const char *orig : {"default_fontname", "default_fontface", "default_fontsize"}) {
    t_object *a = class_attr_get(c, gensym(orig));
    t_object *copy = a ? (t_object *)object_clone(a) : nullptr;
    // Without an original or a copy the short name is simply not offered.
    if (!copy) continue;
    // "default_" is eight characters long, so orig + 8 turns "default_fontname" into "fontname".
    // The new name must be set before the copy is added, because the class files attributes by
    // name. An original without that prefix would break the arithmetic.
    object_method(copy, gensym("setname"), gensym(orig + 8));
    class_addattr(c, copy);
    // Points the short name back to the long one, so the pair can be recognised as one setting.
    meta_sym(c, orig + 8, "alias", orig);
  }

}

// Run at quit, as jpatcher_initclass installs it. The table is looked up by its registered name
// because no pointer to it was kept; if it is gone there is nothing to do.
void quittask(void *) {
  t_object *tab = (t_object *)object_findregistered(gensym("nobox"), gensym("__pattr_marker_tab"));
  if (tab) {
    // Taken out of the registry first, so that no lookup can find a freed table. hashtab_chuck
    // then frees the table but not the items in it.
    object_unregister(tab);
    hashtab_chuck((t_hashtab *)tab);
  }
}

}  // namespace

namespace zek_patcher {
// Null before jpatcher_initclass has run.
t_class *patcher_class() { return s_class; }
/* object_class answers null for what is not a live object */
bool is_patcher(const void *x) { return s_class && x && object_class((void *)x) == s_class; }
}  // namespace zek_patcher

// All these names lead to one handler, which as an ATOM_VARIABLE method receives the message name
// as its symbol and can tell by it which one was sent. The class is a parameter, so the same set
// can be given to another class.
extern "C" void jpatcher_registerinternals(t_class *c) {
  for (const char *n : {"button", "toggle", "slider", "message", "newobj", "newex", "comment", "number", "flonum",
                        "inlet", "outlet", "user", "bpatcher", "vpicture", "preset"})
    class_addmethod(c, (method)jpatcher_newinstance, n, ATOM_VARIABLE, 0);
}

extern "C" void jpatcher_initclass(void) {
  // A second call returns before anything is registered, so the quit task and the marker table are
  // set up only once.
  if (s_class) return;
  // Instances are created at the size of the whole record, which is what makes the offsets from F
  // valid. ATOM_VARIABLE gives jpatcher_new its arguments as an atom list.
  t_class *c = class_new("jpatcher", (method)jpatcher_new, (method)jpatcher_free, sizeof(struct _jpatcher), nullptr,
                         ATOM_VARIABLE, 0);
  // Tells the class where in the record the obex pointer lives.
  class_obexoffset_set(c, offsetof(struct _jpatcher, obex));
  add_attributes(c);
  // Runs after add_attributes, so whatever it adds escapes the pass that hides unlisted
  // attributes; it has to set its own visibility.
  jpatcher_accessors_addattrs(c);

  // The table starts out empty. It is registered under a fixed name so that others, quittask among
  // them, can find it without a shared pointer.
  t_hashtab *names = hashtab_new(0);
  t_object *registered = (t_object *)object_register(gensym("nobox"), gensym("__pattr_marker_tab"), names);
  (void)registered;
  quittask_install((method)quittask, nullptr);

  // From here until class_sticky_clear each method added is marked undocumented. Where a line
  // stands therefore decides its marking: a message meant for users belongs after the clear.
  class_sticky(c, gensym("sticky_method"), gensym("undocumented"), attribute_new_parse("undocumented", gensym("long"), 0, "1"));
  class_addmethod(c, (method)jpatcher_assist, "assist", ATOM_UNTYPED, 0);
// The semicolon is part of the macro because the entries in the lists follow each other with no
// separator. Handlers go through add_message and its null test.
#define JP_ADD(name, fn, type) add_message(c, (method)fn, name, type);
  JP_MESSAGES(JP_ADD)
  class_addmethod(c, (method)jpatcher_origin, "origin", ATOM_LONG, ATOM_LONG, 0);
  // Like origin, it takes two integers. add_message passes on just one type, which is why these
  // are registered directly.
  class_addmethod(c, (method)jpatcher_offset, "offset", ATOM_LONG, ATOM_LONG, 0);
  class_addmethod(c, (method)jpatcher_scalefonts, "scalefonts", ATOM_FLOAT, 0);
  // Adds the old box names to this class within the undocumented span.
  jpatcher_registerinternals(c);
  // The number is optional; the handler gets the default when none is sent.
  class_addmethod(c, (method)jpatcher_pop, "pop", ATOM_LONG_DEFAULT, 0);
  JP_MESSAGES2(JP_ADD)
  class_addmethod(c, (method)jpatcher_newobject, "newobject", ATOM_VARIABLE_RESULT, 0);
  // Like newobject, this type lets the handler hand a result back to the sender as well as take an
  // atom list.
  class_addmethod(c, (method)jpatcher_newpatchline, "newpatchline", ATOM_VARIABLE_RESULT, 0);
  JP_MESSAGES3(JP_ADD)
  class_addmethod(c, (method)jpatcher_getnextloadbang, "getnextloadbang", ATOM_UNTYPED, 0);
  // The handlers in this run take plain pointers or longs, in line with the declarations near the
  // top. They are added without the null test, so each must exist at link time.
  class_addmethod(c, (method)jpatcher_setnextloadbang, "setnextloadbang", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_getparent, "getparent", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_getvnewobj, "getvnewobj", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_getname, "getname", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_setname, "setname", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_settitle, "settitle", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_getcompiledflag, "getcompiledflag", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_setcompiledflag, "setcompiledflag", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_getdspchain, "getdspchain", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_setdspchain, "setdspchain", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_getfreed, "getfreed", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_getlocked, "getlocked", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_getvnewobjparent, "getvnewobjparent", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_getassoc, "getassoc", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_setassoc, "setassoc", ATOM_UNTYPED, 0);
  JP_MESSAGES4(JP_ADD)
  /* the box and cord lists and the document */
  class_addmethod(c, (method)jpatcher_moveboxes, "moveboxes", ATOM_VARIABLE, 0);
  // Expects the rectangle name, dx, dy and then the boxes, as moveboxes does; fewer than four
  // atoms are refused by the handler.
  class_addmethod(c, (method)jpatcher_sizeboxes, "sizeboxes", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jpatcher_disconnect, "disconnect", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jpatcher_remove, "remove", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jpatcher_replace, "replace", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jpatcher_grabfocus, "grabfocus", ATOM_VARIABLE, 0);
  // The restacking messages and the two background ones share one routine, so they all take a
  // plain list of boxes.
  class_addmethod(c, (method)jpatcher_bringtofront, "bringtofront", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jpatcher_sendtoback, "sendtoback", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jpatcher_bringforward, "bringforward", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jpatcher_sendbackward, "sendbackward", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jpatcher_includebg, "includebg", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jpatcher_excludebg, "excludebg", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jpatcher_view, "view", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jpatcher_imbed, "imbed", ATOM_UNTYPED, 0);
  // Takes a box pointer, so it is untyped and for C callers; "remove" is the form that takes
  // atoms.
  class_addmethod(c, (method)jpatcher_deleteobj, "deleteobj", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_patchernotify, "patchernotify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_linefromobjects, "linefromobjects", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_baglines, "baglines", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_restorelines, "restorelines", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_freelinesconnectedto, "freelinesconnectedto", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_getnamedbox, "getnamedbox", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jpatcher_appendtodictionary, "appendtodictionary", ATOM_UNTYPED, 0);
  JP_DRAGS(JP_ADD)
  JP_MESSAGES5(JP_ADD)
#undef JP_ADD
  class_sticky_clear(c, gensym("sticky_method"), gensym("undocumented"));
  /* editing refusal is the one pair users may send */
  class_addmethod(c, (method)jpatcher_noedit, "noedit", ATOM_UNTYPED, 0);
  // Takes one symbol and, being after class_sticky_clear, isn't marked undocumented.
  class_addmethod(c, (method)jpatcher_allowedit, "allowedit", ATOM_SYMBOL, 0);
  // Filed under "nobox", since a patcher is an object in its own right and not a box. Lookups by
  // class name must use the same namespace.
  class_register(gensym("nobox"), c);
  // Set only once the class is complete and registered, so is_patcher answers false for everything
  // until then.
  s_class = c;
  // The results are dropped; the calls only make sure that both names are in the symbol table.
  gensym("topserialnumber");
  gensym("filechanged");
  // The file watcher classes are set up from here, so the guard at the top also keeps these calls
  // from being repeated.
  filewatchermanager_initclass();
  filewatcherclient_initclass();
}
