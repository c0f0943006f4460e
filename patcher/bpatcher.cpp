/* The bpatcher box: a whole patcher shown inside a rectangle of its
   parent, loaded from a patcher file named by "name" (with "args") or
   embedded in the box dictionary.  The box takes the inner patcher's
   inlets and outlets; an empty box holds itself and is drawn as a
   placeholder.  Legacy documents push embedding boxes on the "#BP" stack
   until "pop"; a box freed first leaves the stack, so a pop never reaches
   a freed box.  Views show the box through components of their own.
   Main thread. */
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "zek/zek_jdesktop.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_jdrag.h"
#include "patcher/patcher_upcalls.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "kernel/objects/upcalls.h"
#include "zek/zek_jpatcher_query.h"

extern "C" {
/* the loader, the clue window and the holder class: reached once their
   modules are built */
}

namespace {

// Keeps one inner patcher in step with its box, its saved form and the views that show it. A name
// goes through jbpatcher_doreplace and jbpatcher_load, an embedded dictionary through
// jbpatcher_fromdictionary, and both end in jbpatcher_setpatcher, which swaps the patcher and
// tells the components. held() gives the patcher only while haspatcher is set; otherwise b_firstin
// points back to the box itself. Attribute changes are acted on in m_notify and s_embed only once
// ready is set, so the constructor can read the whole dictionary before its single load. Embedding
// boxes are also linked through nextonstack from the "#BP" symbol until "pop" or their own free.
t_symbol *S(const char *s) { return gensym(s); }

enum { MAX_ARGS = 256, NAME_MAX_BYTES = 2048, LOAD_NAME_BYTES = 512 };
const long BOX_FLAGS = JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_GROWBOTH | JBOX_FLAG17;

// The attributes registered in jbpatcher_initclass read and write these fields directly by offset,
// so a field's type must agree with the type given there: t_atom_long for "long", char for "char",
// double for "float64".
struct t_jbpatcher {
  t_jbox box;
  // One component per parent view that shows the box. The list is flagged OBJ_FLAG_REF, so freeing
  // it leaves the components alone.
  t_linklist *components;
  // Set when the patcher came from a file and is not embedded; it decides whether the context menu
  // reopens the file or copies the contents.
  short fromfile;
  short path;
  t_symbol *name;
  t_atom args[MAX_ARGS];
  // The count attribute "args" writes, at most MAX_ARGS. Only the first nine are handed to a
  // loaded patcher.
  int32_t argc;
  t_atom_long border;
  t_atom_long embed;
  t_atom_long lockeddragscroll;
  double offset[2];
  // 0 while the constructor reads its attributes. The embed setter then only stores its value and
  // m_notify returns at once.
  t_atom_long ready;
  double dragstart[2];
  t_atom_long dragging;
  t_atom_long clickthrough;
  t_jrgba bgcolor;
  char enablehscroll, enablevscroll;
  // Must change together with b_firstin: 1 means b_firstin is the inner patcher, 0 means it is the
  // box itself.
  char haspatcher;
  t_jbpatcher *nextonstack;
  // 0 transparent, 1 the inner patcher's own colour, 2 the box's bgcolor.
  char bgmode;
  // The inner patcher's colour as it was when taken in, read before update_bgcolor writes over it,
  // so that mode 1 can bring it back.
  t_jrgba patchercolor;
  t_fourcc filetype;
};

t_class *s_jbpatcher_class;

// Null for an empty box. Use this instead of b_firstin, which is never a patcher while haspatcher
// is 0.
t_object *held(t_jbpatcher *x) { return x->haspatcher ? x->box.b_firstin : nullptr; }
t_object *parent(t_jbpatcher *x) { return (t_object *)x->box.b_patcher; }
t_symbol *none() { return S("<none>"); }
bool no_name(t_symbol *s) { return !s || s == gensym("") || s == none(); }

// A component without a method for the message is skipped, so a message may go out that only some
// components know.
void each_component(t_jbpatcher *x, const char *msg, void *arg = nullptr) {
  for (t_object *c : zek_patcher::items<t_object>(x->components))
    if (zgetfn(c, S(msg))) object_method(c, S(msg), arg);
}

/* ---- the "#BP" stack ---- */

void stack_push(t_jbpatcher *x) {
  x->nextonstack = (t_jbpatcher *)S("#BP")->s_thing;
  S("#BP")->s_thing = (t_object *)x;
}

// Does no harm for a box that is not on the stack, which lets both "pop" and the free routine call
// it. A box in the middle is unlinked as well: with C, B, A from the top, removing B leaves C
// pointing to A.
void stack_remove(t_jbpatcher *x) {
  t_symbol *bp = S("#BP");
  if ((t_jbpatcher *)bp->s_thing == x) {
    bp->s_thing = (t_object *)x->nextonstack;
  } else {
    for (t_jbpatcher *p = (t_jbpatcher *)bp->s_thing; p; p = p->nextonstack)
      if (p->nextonstack == x) {
        p->nextonstack = x->nextonstack;
        break;
      }
  }
  x->nextonstack = nullptr;
}

/* ---- colour ---- */

void update_bgcolor(t_jbpatcher *x) {
  if (t_object *p = held(x)) {
    t_jrgba c = x->bgcolor;
    if (x->bgmode == 1) c = x->patchercolor;
    else if (x->bgmode != 2) c.alpha = 0;
    t_atom av[4];
    jrgbatoatoms(&c, av);
    object_attr_setvalueof(p, S("bgcolor"), 4, av);
  }
  // Runs for an empty box too: bgcolor can be edited only in mode 2, the one mode that uses it.
  object_attr_setdisabled(x, S("bgcolor"), x->bgmode != 2);
}

/* ---- holding a patcher ---- */

void drop_patcher(t_jbpatcher *x) {
  if (!x->haspatcher) return;
  each_component(x, "detach");
  t_object *p = x->box.b_firstin;
  x->box.b_firstin = (t_object *)x;
  x->haspatcher = 0;
  x->box.b_bogus = 1;
  object_free(p);
}

}  // namespace

// Takes over o, which the box later frees. Handing in the patcher already held does nothing, since
// going on would free it and then use it. Null, or an object that is not a patcher, leaves the box
// empty.
extern "C" void jbpatcher_setpatcher(t_jbpatcher *x, t_object *o) {
  if (!x || (o && o == held(x))) return;
  if (o && object_classname(o) == S("jpatcher")) {
    long nl = 0;
    t_atom *lines = nullptr;
    if (x->haspatcher) {
      each_component(x, "detach");
      // The cords on the box go to the old patcher's inlets and outlets, so they are collected
      // before it is freed and put back once the new patcher is in place.
      if (x->box.b_patcher) jpatcher_baglines(x->box.b_patcher, &x->box, &nl, &lines);
      t_object *old = x->box.b_firstin;
      x->box.b_firstin = (t_object *)x;
      x->haspatcher = 0;
      object_free(old);
    }
    x->box.b_firstin = o;
    t_atom *c = nullptr;
    long n = 0;
    // Must come before update_bgcolor below, which overwrites this attribute. If the patcher gives
    // fewer than four values, the earlier patchercolor stays.
    if (object_attr_getvalueof(o, S("bgcolor"), &n, &c) == 0 && n >= 4) atomstojrgba(n, c, &x->patchercolor);
    if (c) sysmem_freeptr(c);
    x->box.b_bogus = 0;
    x->haspatcher = 1;
    if (zgetfn(o, S("imbed"))) object_method(o, S("imbed"), x);
    if (!x->embed) {
      x->fromfile = 1;
      if (zgetfn(o, S("setclass"))) object_method(o, S("setclass"));
    } else {
      x->fromfile = 0;
    }
    // An embedded patcher gets its name with path 0, as it does not belong to a file on disk.
    if (!no_name(x->name) && zgetfn(o, S("filename")))
      object_method(o, S("filename"), x->name->s_name, (void *)(t_ptr_int)(x->embed ? 0 : x->path));
    if (nl > 0 && x->box.b_patcher) jpatcher_restorelines(x->box.b_patcher, nl, lines);
    // The collected cord descriptions belong to this function: the objects in the array are freed
    // one by one, then the array.
    for (long i = 0; i < nl; i++)
      if (atom_gettype(lines + i) == ATOM_OBJECT && atom_getobj(lines + i)) object_free(atom_getobj(lines + i));
    if (lines) sysmem_freeptr(lines);
    each_component(x, "attach", o);
    update_bgcolor(x);
    jbox_redraw(&x->box);
    return;
  }
  drop_patcher(x);
  if (o) object_error((t_object *)x, "what was loaded is not a patcher!");
  jbox_redraw(&x->box);
}

// Loads a file without showing it and returns what came back, or null; the caller passes it to
// jbpatcher_setpatcher. Two globals are changed for the span of the load and restored afterwards,
// so a bpatcher inside the loaded file can run this again in between.
extern "C" t_object *jbpatcher_load(t_jbpatcher *x, const char *filename, short path, t_fourcc type, long argc,
                                    t_atom *argv) {
  if (!x || !filename) return nullptr;
  t_atom padded[10];
  short np = 0;
  // At most nine arguments go in, so a box with twelve passes on the first nine.
  argpad((short)(argc > 9 ? 9 : argc), argv, &np, padded);
  char name[LOAD_NAME_BYTES];
  snprintf(name, sizeof name, "%s", filename);
  char hide = g_dont_show_subpatchers;
  g_dont_show_subpatchers = 1;
  t_object *oldp = S("#P")->s_thing;
  // "#P" names the patcher that new objects are made in; here it is the box's parent, and the
  // former value goes back after the load.
  S("#P")->s_thing = parent(x);
  t_object *loaded = (t_object *)zek::up::lowload_type(name, path, type, np, padded, 0);
  S("#P")->s_thing = oldp;
  g_dont_show_subpatchers = hide;
  return loaded;
}

// Warns when the file was found now but will not be found by a plain search later. A file in the
// parent's own folder passes without a search; a parent with path 0 gets no such exemption.
extern "C" void jbpatcher_checkpath(t_jbpatcher *x) {
  t_jpatcher *p = x->box.b_patcher;
  if (p && p->path && p->path == x->path) return;
  char name[NAME_MAX_BYTES];
  snprintf(name, sizeof name, "%s", x->name ? x->name->s_name : "");
  short id = 0;
  t_fourcc type = 0;
  t_fourcc types[16];
  short n = 0;
  typelist_make(types, TYPELIST_PATCHERS, &n);
  if (locatefile_extended(name, &id, &type, types, n) == 0) return;
  object_warn((t_object *)x, "%s: patcher is not in the search path", x->name ? x->name->s_name : "");
}

namespace {
/* the parent patcher's folder as the default one for the span of a load */
class FolderOfParent {
 public:
  // The default folder is changed only when the parent has a path, and set_ records that, so the
  // destructor restores just what was changed.
  explicit FolderOfParent(t_jbpatcher *x) : old_(path_getdefault()) {
    t_jpatcher *p = x->box.b_patcher;
    if (p && p->path) {
      path_setdefault((short)p->path, 0);
      set_ = true;
    }
  }
  // Runs on each way out of jbpatcher_doreplace, including the early returns after a failed
  // search. Copying is barred because a second destructor would set the old folder again.
  ~FolderOfParent() {
    if (set_) path_setdefault(old_, 0);
  }
  FolderOfParent(const FolderOfParent &) = delete;
  FolderOfParent &operator=(const FolderOfParent &) = delete;

 private:
  short old_;
  bool set_ = false;
};
}  // namespace

// Finds and loads the file for name and puts it in the box. If the search or the load fails, the
// box ends up empty instead of keeping its former patcher.
extern "C" void jbpatcher_doreplace(t_jbpatcher *x, t_symbol *name, long saveundo) {
  if (!x) return;
  t_object *c = x->box.b_patcher ? x->box.b_patcher->controller : nullptr;
  // The old contents must be saved while the old patcher is still held, because
  // "patcherdictionary" is read from it.
  if (x->haspatcher && c) {
    t_jundo_commandgroup *top = jpatchercontroller_toptransaction((t_jpatchercontroller *)c);
    if (top && saveundo) {
      t_object *last = nullptr;
      // The newest entry is taken off, the contents are saved, and the entry is put back on top,
      // so the saved contents lie beneath the change that caused this call.
      jundo_commandgroup_pop(top, &last);
      t_atom a;
      atom_setobj(&a, x);
      jpatchercontroller_saveattr((t_jpatchercontroller *)c, top, 1, &a, S("patcherdictionary"));
      if (last) jundo_commandgroup_push(top, last);
    }
  }
  if (!name || name == gensym("")) {
    if (x->name != none()) x->name = none();
    drop_patcher(x);
    return;
  }
  if (name == none()) {
    drop_patcher(x);
    return;
  }
  /* while its parent is being made a box finds files beside the parent's
     document; a name set later must look there too */
  FolderOfParent beside(x);
  t_fourcc types[16];
  short ntypes = 0;
  typelist_make(types, TYPELIST_PATCHERS, &ntypes);
  char file[NAME_MAX_BYTES];
  snprintf(file, sizeof file, "%s", name->s_name);
  short path = 0;
  t_fourcc type = 0;
  // The search returns 0 when it succeeds. If the name as given is not found, it is tried once
  // more without its suffix; the buffer is filled again first because the search may have
  // rewritten it.
  if (locatefile_extended(file, &path, &type, types, ntypes)) {
    snprintf(file, sizeof file, "%s", name->s_name);
    fileformat_stripsuffix(file, types, ntypes);
    if (locatefile_extended(file, &path, &type, types, ntypes)) {
      object_error((t_object *)x, "bpatcher: error loading patcher %s", name->s_name);
      drop_patcher(x);
      return;
    }
  }
  const t_fourcc JSON = ZEK_FOURCC('J', 'S', 'O', 'N');
  if (type != JSON) {
    std::string sibling = file;
    size_t dot = sibling.rfind('.');
    // Cuts a suffix only in the last part of the name: "a/foo.pat" becomes "a/foo.zekpat", while
    // in "a.b/foo" the dot belongs to a folder, giving "a.b/foo.zekpat".
    if (dot != std::string::npos && sibling.find('/', dot) == std::string::npos) sibling.resize(dot);
    sibling += ".zekpat";
    t_fileinfo info;
    // A file in another format gives way to a JSON one of the same base name in the same folder,
    // if there is one.
    if (path_fileinfo(sibling.c_str(), path, &info) == 0) {
      snprintf(file, sizeof file, "%s", sibling.c_str());
      type = JSON;
    }
  }
  long argc = x->argc;
  // A single empty atom stands for no arguments.
  if (argc == 1 && atom_gettype(x->args) == ATOM_NONE) argc = 0;
  t_object *loaded = jbpatcher_load(x, file, path, type, argc, x->args);
  if (!loaded) object_error((t_object *)x, "bpatcher: error loading patcher %s", name->s_name);
  // The name becomes that of the file really used, so "foo.pat" may turn into "foo.zekpat".
  // Writing the field directly sends no change notice, which would otherwise start another load
  // from m_notify. Name and path must be set before jbpatcher_setpatcher, which passes them to the
  // patcher.
  x->name = gensym(file);
  x->path = path;
  x->filetype = type;
  jbpatcher_setpatcher(x, loaded);
  if (loaded) jbpatcher_checkpath(x);
}

extern "C" void jbpatcher_replace(t_jbpatcher *x, t_symbol *name) { jbpatcher_doreplace(x, name, 0); }

// Accepts either a dictionary with a "patcher" entry or the patcher's dictionary itself. This
// box's arguments are put in for the making of the patcher and removed afterwards, so the caller's
// dictionary comes back without any "arguments" entry.
extern "C" void jbpatcher_fromdictionary(t_jbpatcher *x, t_dictionary *d) {
  if (!x || !d) return;
  t_object *inner = nullptr;
  t_dictionary *pd = d;
  if (dictionary_getdictionary(d, S("patcher"), &inner) == 0 && inner) pd = (t_dictionary *)inner;
  t_atom padded[10];
  short np = 0;
  argpad((short)(x->argc > 9 ? 9 : x->argc), x->args, &np, padded);
  dictionary_deleteentry(pd, S("arguments"));
  dictionary_appendatoms(pd, S("arguments"), np, padded);
  t_atom a;
  atom_setobj(&a, pd);
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  /* the arguments are this box's, not the document's */
  dictionary_deleteentry(pd, S("arguments"));
  jbpatcher_setpatcher(x, p);
}

// True when the contents may hold edits of their own. m_notify uses it to decide whether a new
// name saves the old contents for undo and whether new args may reload the file.
extern "C" long jbpatcher_hasmodifiablepatcher(t_jbpatcher *x) {
  if (!x) return 0;
  if (x->embed) return 1;
  t_object *p = held(x);
  return p && zek_patcher::is_patcher(p) && ((t_jpatcher *)p)->allowmod;
}

// An unchanged offset returns early, so components are not moved and no notice is sent for a drag
// that goes nowhere.
extern "C" void jbpatcher_setoffset(t_jbpatcher *x, double ox, double oy) {
  if (!x || (x->offset[0] == ox && x->offset[1] == oy)) return;
  x->offset[0] = ox;
  x->offset[1] = oy;
  each_component(x, "updateoffset");
  object_notify(x, S("attr_modified"), object_attr_get(x, S("offset")));
}

extern "C" const char *jbpatcher_name(t_jbpatcher *x) {
  return x && x->name ? x->name->s_name : "bpatcher";
}

extern "C" void jbpatcher_updatepath(t_jbpatcher *x) {
  if (!x || !x->fromfile || x->path <= 0 || !x->name) return;
  char file[NAME_MAX_BYTES];
  snprintf(file, sizeof file, "%s", x->name->s_name);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(file, &path, &type, nullptr, 0) == 0 && path <= 0) x->path = path;
}

// Turns the old positional form into dictionary entries: x, y, width, height, two offsets, then
// optionally a name, a flags number and the arguments. Fewer than six atoms is an error.
extern "C" t_zek_err jbpatcher_stdargs(t_dictionary *d, t_symbol *, long argc, t_atom *argv) {
  if (!d || argc < 6 || !argv) return -1;
  t_atom r[4];
  // The rectangle is cut to whole numbers toward zero: 10.7 becomes 10.
  for (int i = 0; i < 4; i++) atom_setfloat(r + i, (double)(long)atom_getfloat(argv + i));
  dictionary_appendatoms(d, S("patching_rect"), 4, r);
  t_atom off[2] = {argv[4], argv[5]};
  for (t_atom &a : off) atom_setfloat(&a, atom_getfloat(&a));
  dictionary_appendatoms(d, S("offset"), 2, off);
  long i = 6;
  if (i >= argc) return 0;
  // The optional parts are told apart by type alone, so a symbol here is taken as the name and not
  // as the first argument.
  if (atom_gettype(argv + i) == ATOM_SYMBOL) {
    dictionary_appendsym(d, S("name"), atom_getsym(argv + i));
    if (++i >= argc) return 0;
  }
  // A whole number here is taken as flags, one bit each: 5 gives border 1, embed 0, noscroll 1. A
  // float or a symbol is not flags and starts the arguments.
  if (atom_gettype(argv + i) == ATOM_LONG) {
    long flags = (long)atom_getlong(argv + i);
    dictionary_appendlong(d, S("border"), flags & 1);
    dictionary_appendlong(d, S("embed"), (flags >> 1) & 1);
    dictionary_appendlong(d, S("noscroll"), (flags >> 2) & 1);
    if (++i >= argc) return 0;
  }
  dictionary_appendatoms(d, S("args"), argc - i, argv + i);
  return 0;
}

namespace {

/* ---- attributes ---- */

t_zek_err s_embed(t_jbpatcher *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  t_atom_long v = atom_getlong(av) != 0;
  if (v == x->embed) return 0;
  // Stored before any patcher is made or loaded, because jbpatcher_setpatcher reads it to set
  // fromfile and the path.
  x->embed = v;
  object_attr_setdisabled(x, S("name"), v);
  if (!x->ready) return 0;
  if (v) {
    // An embedding box needs something to embed, so an empty one gets a new patcher made from an
    // empty dictionary.
    if (!x->haspatcher) {
      t_dictionary *empty = dictionary_new();
      jbpatcher_fromdictionary(x, empty);
      object_free(empty);
    }
    x->fromfile = 0;
    if (t_object *p = held(x)) {
      if (zgetfn(p, S("clearclass"))) object_method(p, S("clearclass"));
      if (zek_patcher::is_patcher(p)) ((t_jpatcher *)p)->path = 0;
    }
  } else {
    jbpatcher_doreplace(x, x->name, 1);
  }
  return 0;
}

// "noscroll" has no storage of its own: it is lockeddragscroll turned round, so setting noscroll 1
// stores lockeddragscroll 0.
t_zek_err g_noscroll(t_jbpatcher *x, void *, long *ac, t_atom **av) {
  return zek_patcher::attr_out_long(x->lockeddragscroll ? 0 : 1, ac, av);
}
t_zek_err s_noscroll(t_jbpatcher *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  x->lockeddragscroll = atom_getlong(av) ? 0 : 1;
  return 0;
}

void fill_dictionary(t_jbpatcher *x, t_dictionary *d) {
  if (t_object *p = held(x)) object_method(p, S("appendtodictionary"), d);
}

// For an empty box this gives an empty dictionary, not an error. jbpatcher_doreplace saves this
// attribute to make a change of file undoable.
t_zek_err g_patcherdictionary(t_jbpatcher *x, void *, long *ac, t_atom **av) {
  t_dictionary *d = dictionary_new();
  fill_dictionary(x, d);
  return zek_patcher::attr_out_obj(d, ac, av);
}
t_zek_err s_patcherdictionary(t_jbpatcher *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av || !atomisdictionary(av)) return -1;
  jbpatcher_fromdictionary(x, (t_dictionary *)atom_getobj(av));
  return 0;
}

/* ---- messages ---- */

/* The box layer calls it with (box, dictionary), a caller of the message
   with the dictionary alone; the box is itself. */
void m_jsave(t_jbpatcher *x, void *a, void *b) {
  t_dictionary *d = (t_dictionary *)(a == (void *)x ? b : a);
  if (x->embed && x->haspatcher && d) fill_dictionary(x, d);
}

/* Once a patcher is held it is the box's first-inlet object, so the box
   layer asks it, not this box, for "jsave": the embedded contents would
   be left out of the document. */
void m_appendtodictionary(t_jbpatcher *x, t_dictionary *d) {
  jbox_appendtodictionary(&x->box, d);
  if (x->box.b_firstin != (t_object *)x) m_jsave(x, d, nullptr);
}

// Acts on the box's own attribute changes and on zoom changes from the views it was attached to in
// m_newpatcherview. Both kinds are then passed on to the box layer.
t_zek_err m_notify(t_jbpatcher *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (!x->ready) return 0;
  if (msg == S("attr_modified") && sender == x && data) {
    t_symbol *attr = (t_symbol *)object_method(data, S("getname"));
    if (attr == S("name")) {
      // Undo is asked for only if the old contents can differ from their file; otherwise loading
      // the old name again is enough.
      jbpatcher_doreplace(x, x->name, jbpatcher_hasmodifiablepatcher(x));
    } else if (attr == S("offset")) {
      each_component(x, "updateoffset");
    } else if (attr == S("args")) {
      // A reload would throw away edits in a patcher that can be changed, so there the new
      // arguments wait; otherwise the file is loaded again at once.
      if (jbpatcher_hasmodifiablepatcher(x)) object_error_obtrusive((t_object *)x, "args will be updated when patcher is reloaded");
      else jbpatcher_replace(x, x->name);
    } else if (attr == S("border")) {
      each_component(x, "resize");
      jbox_redraw(&x->box);
    } else if (attr == S("enablehscroll") || attr == S("enablevscroll")) {
      each_component(x, "updatescroll");
    } else if (attr == S("bgcolor") || attr == S("bgmode")) {
      update_bgcolor(x);
    }
  } else if (msg == S("attr_modified") && sender != x && data) {
    t_symbol *attr = (t_symbol *)object_method(data, S("getname"));
    if (attr == S("zoomfactor")) each_component(x, "zoom", sender);
  }
  return jbox_notify(&x->box, s, msg, sender, data);
}

void m_mousedown(t_jbpatcher *x, t_object *view, t_pt pt, long modifiers) {
  bool locked = view && object_attr_getlong(view, S("locked"));
  // Both low modifier bits are needed. In a locked view, lockeddragscroll must be on as well.
  if ((modifiers & 3) == 3 && (!locked || x->lockeddragscroll)) {
    x->dragstart[0] = pt.x;
    x->dragstart[1] = pt.y;
    x->dragging = 1;
    jmouse_setcursor(view, (t_object *)x, 7);
  }
}

void m_mousedrag(t_jbpatcher *x, t_object *, t_pt pt, long) {
  if (!x->dragging) return;
  // The offset grows by the step since the last event, as dragstart moves along below. From offset
  // 0 with the press at 100, drags to 110 and 115 give 10 and 15; without that move the second
  // would give 25.
  double ox = x->offset[0] + (pt.x - x->dragstart[0]), oy = x->offset[1] + (pt.y - x->dragstart[1]);
  jbpatcher_setoffset(x, ox, oy);
  char text[128];
  snprintf(text, sizeof text, "X Offset %ld, Y Offset %ld", (long)ox, (long)oy);
  jclue_writetext(0, "Move bpatcher Contents", text);
  x->dragstart[0] = pt.x;
  x->dragstart[1] = pt.y;
}

void m_mouseup(t_jbpatcher *x, t_object *view, t_pt, long) {
  if (!x->dragging) return;
  jmouse_setcursor(view, (t_object *)x, 1);
  x->dragging = 0;
}

/* called as the box layer calls it: view, box-relative point, modifiers */
long m_hittest(t_jbpatcher *x, t_object *view, double px, double py, long modifiers) {
  t_pt pt = {px, py};
  if (!x->haspatcher) return 1;
  // Either low modifier bit is enough here, so that the press which starts a drag reaches
  // m_mousedown even on a click-through box.
  if (x->lockeddragscroll && (modifiers & 3)) return 1;
  if (!x->clickthrough) return 1;
  t_object *inner = nullptr;
  for (t_object *c : zek_patcher::items<t_object>(x->components)) {
    t_object *owner = nullptr;
    if (zgetfn(c, S("getparentview"))) owner = (t_object *)object_method(c, S("getparentview"));
    if (owner == view && zgetfn(c, S("getinnerview"))) inner = (t_object *)object_method(c, S("getinnerview"));
  }
  if (!inner) return 1;
  t_object *hit = nullptr;
  long part = 0, index = 0;
  // The point is turned into the inner patcher's coordinates by taking off the offset: x 50 with
  // offset -20 is 70 inside.
  jpatcher_hittest((t_jpatcher *)held(x), inner, pt.x - x->offset[0], pt.y - x->offset[1], &part, &hit, &index);
  /* the nearest box comes back even when the point misses it: only the part says a hit */
  (void)hit;
  return part == 0 ? 0 : 1;
}

void m_paint(t_jbpatcher *, t_object *) {}

/* 0 or the box the newest-object slot names: legacy documents end an
   embedded patcher with "pop" to the box on top of the stack */
void m_pop(t_jbpatcher *x, long) {
  t_object *o = g_zek_newest;
  /* a patcher some box already holds is not this one's to take */
  if (zek_patcher::is_patcher(o) && ((t_jpatcher *)o)->box && ((t_jpatcher *)o)->box != (t_object *)x) o = nullptr;
  jbpatcher_setpatcher(x, o);
  // Done whatever the outcome above, so a box that got no patcher does not stay on top and catch
  // the next "pop".
  stack_remove(x);
}

// Loads the file again with the name, path and type kept from the last load, without searching. An
// embedded patcher has no file to follow and is left alone.
void m_pupdate(t_jbpatcher *x) {
  if (x->embed || !x->name) return;
  t_object *loaded = jbpatcher_load(x, x->name->s_name, x->path, x->filetype, x->argc, x->args);
  if (!loaded) object_error((t_object *)x, "bpatcher: error loading patcher %s", x->name->s_name);
  jbpatcher_setpatcher(x, loaded);
}

void m_setpatcher(t_jbpatcher *x, t_object *o) { jbpatcher_setpatcher(x, o); }
void m_replace(t_jbpatcher *x, t_symbol *s) { jbpatcher_replace(x, s); }
const char *m_pname(t_jbpatcher *x) { return jbpatcher_name(x); }

// Serves two kinds of call through *count. With 0 it writes two item names, so names needs room
// for two, and sets the count to 2; with 1 or 2 it carries out that item.
void m_contextmenu(t_jbpatcher *x, long *count, t_symbol **names) {
  if (!count) return;
  t_object *p = held(x);
  const char *n = x->name ? x->name->s_name : "";
  char text[2100];
  if (*count == 0) {
    if (!p || !names) return;
    snprintf(text, sizeof text, x->fromfile && !x->embed ? "Open Original \"%s\"" : "New Patcher With Contents of \"%s\"", n);
    names[0] = gensym(text);
    snprintf(text, sizeof text, "New View of \"%s\"", n);
    names[1] = gensym(text);
    *count = 2;
  } else if (*count == 1 && p) {
    // Contents without a file are copied into a new patcher through a dictionary, so editing the
    // new one leaves the box as it was.
    if (!x->fromfile) {
      t_jpatcher *np = jpatcher_newdefault();
      if (np && np->controller) {
        t_dictionary *d = dictionary_new();
        fill_dictionary(x, d);
        jpatchercontroller_pastefromdictionary((t_jpatchercontroller *)np->controller, d, JPC_FLAGS_PASTE);
        object_free(d);
      }
    } else {
      t_object *loaded = (t_object *)zek::up::fileload(n, x->path);
      if (loaded) object_method(loaded, S("vis"));
    }
  } else if (*count == 2 && p) {
    t_atom a;
    atom_setobj(&a, p);
    // This is a second view on the same patcher, not a copy.
    t_object *v = (t_object *)object_new_typed(S("nobox"), S("patcherview"), 1, &a);
    if (v) object_method(v, S("vis"));
  }
}

long m_acceptsdrag_unlocked(t_jbpatcher *x, t_object *drag, t_object *) {
  if (!drag) return 0;
  if (!jdrag_matchdragrole(drag, S("patcher"), 0) && !jdrag_matchdragrole(drag, S("helpfile"), 0)) return 0;
  jdrag_add(drag, (t_object *)x, S("drag_replace"), "Set Patcher", nullptr);
  return 1;
}

// Sets "name" through the controller inside a transaction, so the drop can be undone. The load
// follows from the change of name in m_notify, and jbpatcher_doreplace can add the old contents to
// the open transaction.
void m_drag_replace(t_jbpatcher *x, t_object *drag, long item) {
  const char *text = jdrag_getitemstring(drag, item, 0, 0);
  t_object *c = x->box.b_patcher ? x->box.b_patcher->controller : nullptr;
  if (!text || !c) return;
  t_jpatchercontroller *jc = (t_jpatchercontroller *)c;
  jpatchercontroller_begintransaction(jc, "dragpatcher");
  t_atom v, o;
  atom_setsym(&v, gensym(text));
  atom_setobj(&o, x);
  jpatchercontroller_setattr(jc, S("name"), 1, &v, 1, &o);
  jpatchercontroller_endtransaction(jc);
}

// With the flag set the drop goes to the inner patcher if there is one; otherwise the box itself
// takes it.
t_object *m_dragtarget(t_jbpatcher *x, long flag) { return flag && x->haspatcher ? held(x) : (t_object *)x; }

/* one component per parent view, placed in the box's component there */
void m_newpatcherview(t_jbpatcher *x, t_object *view) {
  t_object *h = zek::patcher_up::bpatcherview_new((t_object *)x, view);
  if (!h) return;
  linklist_append(x->components, h);
  if (t_object *p = held(x)) object_method(h, S("attach"), p);
  /* the view's "zoomfactor" changes reach the box */
  object_attach_byptr(x, view);
}
/* the parent view deletes the component itself */
void m_freepatcherview(t_jbpatcher *x, t_object *view) {
  object_detach_byptr(x, view);
  for (t_object *c : zek_patcher::items<t_object>(x->components)) {
    t_object *owner = zgetfn(c, S("getparentview")) ? (t_object *)object_method(c, S("getparentview")) : nullptr;
    // Chucking unlinks the component without freeing it.
    if (owner == view) linklist_chuckobject(x->components, c);
  }
}
t_object *component_for(t_jbpatcher *x, t_object *view) {
  for (t_object *c : zek_patcher::items<t_object>(x->components))
    if (zgetfn(c, S("getparentview")) && (t_object *)object_method(c, S("getparentview")) == view) return c;
  return nullptr;
}
// Passes the message to the boxes of the inner patcher with the inner view in place of the outer
// one. A nested bpatcher finds its own component by that view and goes one level deeper. Nothing
// happens while the box is empty or has no inner view there.
void recreate(t_jbpatcher *x, t_object *view, const char *msg) {
  t_object *p = held(x), *c = component_for(x, view);
  t_object *inner = c ? (t_object *)object_method(c, S("getinnerview")) : nullptr;
  if (!p || !inner) return;
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
    if (zgetfn(b, S(msg))) object_method(b, S(msg), inner);
}
void m_recreate_vis(t_jbpatcher *x, t_object *view) { recreate(x, view, "recreate_vis"); }
void m_recreate_invis(t_jbpatcher *x, t_object *view) { recreate(x, view, "recreate_invis"); }

// Needs a dictionary that names the parent under "#P" and gives null without one.
void *jbpatcher_new(t_symbol *, long argc, t_atom *argv) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  t_object *p = nullptr;
  if (!d || dictionary_getobject(d, S("#P"), &p) || !p) return nullptr;
  t_jbpatcher *x = (t_jbpatcher *)object_alloc(s_jbpatcher_class);
  if (!x) return nullptr;
  x->components = linklist_new();
  linklist_flags(x->components, OBJ_FLAG_REF);
  x->argc = 0;
  x->fromfile = 0;
  x->path = zek_patcher::is_patcher(p) ? (short)((t_jpatcher *)p)->path : 0;
  x->dragging = 0;
  x->nextonstack = nullptr;
  x->haspatcher = 0;
  if (jbox_new(&x->box, BOX_FLAGS, argc, argv)) return x;
  // The empty state, set before the attributes are read so that held() and the first load start
  // from a known state.
  x->box.b_firstin = (t_object *)x;
  x->box.b_bogus = 1;
  object_attr_setchar(x, S("useimagebuffer"), 0);
  x->ready = 0;
  // With ready at 0 the attributes are only stored, in whatever order the dictionary lists them.
  // Reacting to each would load the file before args or embed were known.
  attr_dictionary_process(x, d);
  x->ready = 1;
  // A fallback for mode 1 when the patcher loaded next gives no colour of its own.
  x->patchercolor = x->bgcolor;
  t_object *sub = nullptr;
  // An embedded patcher wins over a name; the file is looked for only if the dictionary has no
  // "patcher" entry.
  if (dictionary_getdictionary(d, S("patcher"), &sub) == 0 && sub) jbpatcher_fromdictionary(x, (t_dictionary *)sub);
  else if (x->name && x->name != gensym("")) jbpatcher_doreplace(x, x->name, 0);
  jbox_ready(&x->box);
  if (x->embed) {
    stack_push(x);
    x->fromfile = 0;
  }
  return x;
}

// The order matters: the box leaves the stack, the patcher goes while the components can still be
// told to detach, and the list is freed last because "ownerfreed" is sent through it.
void jbpatcher_free(t_jbpatcher *x) {
  stack_remove(x);
  jbpatcher_setpatcher(x, nullptr);
  jbox_free(&x->box);
  /* its inlet and outlet lists are its own (what cords made on it while it
     held no patcher): freeing the object frees them */
  /* a component outliving its box must not reach it */
  each_component(x, "ownerfreed");
  if (x->components) object_free(x->components);
  x->components = nullptr;
}

}  // namespace

// A second call does nothing, since the class pointer is set at the end of the first.
extern "C" void jbpatcher_initclass(void) {
  if (s_jbpatcher_class) return;
  zek::patcher_up::run(zek::g_patcher_upcalls.setup_bpatcher_holder);
  t_class *c = class_new("bpatcher", (method)jbpatcher_new, (method)jbpatcher_free, (long)sizeof(t_jbpatcher), nullptr,
                         ATOM_VARIABLE, 0);
  // The constructor then receives the dictionary it looks for with object_dictionaryarg.
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  c->c_noinlet = 1;
  jbox_initclass(c, 0);
#define F(f) ((long)offsetof(t_jbpatcher, f))
  auto meta = [c](const char *a, const char *k, const char *type, const char *text) {
    class_attr_addattr_parse(c, a, k, gensym(type), 0, text);
  };
  // Stores the text as one symbol. The parsing form above splits at spaces, so "Patcher File"
  // would become two values.
  auto symmeta = [c](const char *a, const char *k, const char *text) {
    t_atom v;
    atom_setsym(&v, gensym(text));
    class_attr_addattr_atoms(c, a, k, gensym("symbol"), 0, 1, &v);
  };
  class_addattr(c, attr_offset_array_new("offset", S("float64"), 2, 0, nullptr, nullptr, 0, F(offset)));
  symmeta("offset", "category", "Appearance");
  class_addattr(c, attr_offset_new("border", S("long"), 0, nullptr, nullptr, F(border)));
  symmeta("border", "category", "Appearance");
  class_addattr(c, attr_offset_new("name", S("symbol"), 0, nullptr, nullptr, F(name)));
  class_addattr(c, attr_offset_array_new("args", S("atom"), MAX_ARGS, 0, nullptr, nullptr, F(argc), F(args)));
  class_addattr(c, attr_offset_new("embed", S("long"), 0, nullptr, (method)s_embed, F(embed)));
  for (const char *a : {"name", "args", "embed"}) symmeta(a, "category", "Patcher");
  symmeta("name", "default", "<none>");
  meta("name", "save", "long", "1");
  meta("name", "order", "long", "1");
  symmeta("name", "style", "patcher");
  symmeta("name", "label", "Patcher File");
  meta("args", "order", "long", "2");
  meta("embed", "order", "long", "3");
  class_addattr(c, attr_offset_array_new("bgcolor", S("float64"), 4, 0, nullptr, (method)jgraphics_attr_setrgba, 0,
                                         F(bgcolor)));
  meta("bgcolor", "paint", "long", "1");
  meta("bgcolor", "default", "float64", "1. 1. 1. 1.");
  meta("bgcolor", "save", "long", "1");
  symmeta("bgcolor", "style", "rgba");
  symmeta("bgcolor", "label", "Background Color");
  symmeta("bgcolor", "category", "Color");
  class_addattr(c, attr_offset_new("bgmode", S("char"), 0, nullptr, nullptr, F(bgmode)));
  symmeta("bgmode", "style", "enumindex");
  // The position in this list is the stored number, so the order must match the tests in
  // update_bgcolor. The quotes keep names with spaces in one piece.
  meta("bgmode", "enumvals", "symbol", "Transparent \"Patcher Background Color\" \"Override Background Color\"");
  meta("bgmode", "default", "long", "0");
  meta("bgmode", "save", "long", "1");
  symmeta("bgmode", "label", "Background Mode");
  symmeta("bgmode", "category", "Appearance");
  class_addattr(c, attr_offset_new("lockeddragscroll", S("long"), 0, nullptr, nullptr, F(lockeddragscroll)));
  class_addattr(c, attr_offset_new("clickthrough", S("long"), 0, nullptr, nullptr, F(clickthrough)));
  class_addattr(c, attr_offset_new("enablehscroll", S("char"), 0, nullptr, nullptr, F(enablehscroll)));
  class_addattr(c, attr_offset_new("enablevscroll", S("char"), 0, nullptr, nullptr, F(enablevscroll)));
  for (const char *a : {"lockeddragscroll", "clickthrough", "enablehscroll", "enablevscroll"})
    symmeta(a, "category", "Behavior");
  for (const char *a : {"enablehscroll", "enablevscroll"}) {
    meta(a, "default", "long", "0");
    meta(a, "save", "long", "1");
    symmeta(a, "style", "onoff");
  }
  symmeta("enablehscroll", "label", "Enable Horizontal Scrollbar");
  symmeta("enablevscroll", "label", "Enable Vertical Scrollbar");
  // Shares the field of lockeddragscroll through the two functions that turn it round; it is
  // hidden and not marked for saving, so just one of the pair is written.
  class_addattr(c, attr_offset_new("noscroll", S("long"), 0, (method)g_noscroll, (method)s_noscroll, F(lockeddragscroll)));
  meta("noscroll", "invisible", "long", "1");
  meta("patching_rect", "default", "float64", "0. 0. 128. 128.");
  struct Shown {
    const char *name, *def, *style, *label;
  };
  for (const Shown &s : {Shown{"border", "0", "onoff", "Border"}, Shown{"embed", "0", "onoff", "Embed Patcher in Parent"},
                         Shown{"lockeddragscroll", "0", "onoff", "Enable Drag-Scrolling when Locked"},
                         Shown{"clickthrough", "0", "onoff", "Click-through"}}) {
    meta(s.name, "default", "long", s.def);
    meta(s.name, "save", "long", "1");
    symmeta(s.name, s.style ? "style" : "style", s.style);
    symmeta(s.name, "label", s.label);
  }
  meta("border", "paint", "long", "1");
  meta("offset", "default", "float64", "0. 0.");
  meta("offset", "save", "long", "1");
  symmeta("offset", "label", "Offset");
  meta("args", "save", "long", "1");
  symmeta("args", "style", "text_large");
  symmeta("args", "label", "Argument(s)");
  class_addattr(c, attr_offset_new("patcherdictionary", S("object"), 0, (method)g_patcherdictionary,
                                   (method)s_patcherdictionary, 0));
  meta("patcherdictionary", "invisible", "long", "1");
#undef F

  class_addmethod(c, (method)jbpatcher_stdargs, "stdargs", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_notify, "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_mousedown, "mousedown", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_mousedrag, "mousedrag", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_mouseup, "mouseup", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_hittest, "hittest", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_paint, "paint", ATOM_UNTYPED, 0);
  // Marks the methods added until the matching clear, here "pop" alone, as undocumented.
  class_sticky(c, S("sticky_method"), S("undocumented"), attribute_new_parse("undocumented", S("long"), 0, "1"));
  class_addmethod(c, (method)m_pop, "pop", ATOM_LONG, 0);
  class_sticky_clear(c, S("sticky_method"), S("undocumented"));
  class_addmethod(c, (method)m_jsave, "jsave", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_appendtodictionary, "appendtodictionary", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_replace, "replace", ATOM_SYMBOL, 0);
  class_addmethod(c, (method)m_pupdate, "pupdate", 0);
  class_addmethod(c, (method)m_setpatcher, "setpatcher", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_pname, "pname", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_contextmenu, "contextmenu", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_newpatcherview, "newpatcherview", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_freepatcherview, "freepatcherview", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_recreate_vis, "recreate_vis", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_recreate_invis, "recreate_invis", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_acceptsdrag_unlocked, "acceptsdrag_unlocked", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_dragtarget, "dragtarget", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_drag_replace, "drag_replace", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jbpatcher_updatepath, "updatepath", ATOM_UNTYPED, 0);
  class_register(S("box"), c);
  s_jbpatcher_class = c;
}

// Null for a null box or one of another class. The class is checked before the cast, as
// component_for reads fields that only a bpatcher has.
extern "C" juce::Component *jbpatcher_getcomponentforparentpatcherview(t_object *box, t_object *view) {
  if (!box || object_classname(box) != S("bpatcher")) return nullptr;
  return zek::patcher_up::bpatcherview_component(component_for((t_jbpatcher *)box, view));
}
