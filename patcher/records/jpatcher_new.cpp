/* Making and freeing patchers: defaults, obex prototype inheritance, the
   three argument forms, the patcher-id table, the record-only messages
   and accessors.  A patcher is bound to "#P" while it is built; freeing
   takes boxes off the front of the list one at a time, so a box's own
   unlink finds the patcher freeing and does no list work.  Main thread. */
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "patcher/patcher_upcalls.h"
#include "patcher/records/jpatcher_record.h"
#include "kernel/threads/main_thread.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "kernel/objects/patcher_services.h"
#include "kernel/objects/upcalls.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_preferences.h"

extern "C" {
/* later modules: loadbang queue, freebang, windows, collectives, watching */
char g_dont_show_subpatchers; /* main thread */
}

namespace {

// Rises by one for each id handed out and is not wound back, so an id is not reused while the
// program runs, even after its patcher is freed.
t_atom_long s_nextpatcherid = 1;
t_hashtab *s_patcherids;
t_hashtab *s_obexprototype;
long s_instances, s_bytes;

// Made on first use. jpatcher_initdefaults adds a patcher's entry and jpatcher_free takes it out;
// the entries are references, so the table does not own the patchers.
t_hashtab *patcherids() {
  if (!s_patcherids) s_patcherids = hashtab_new(197);
  return s_patcherids;
}

void publish_count(long delta) {
  s_instances += delta;
  bool debug = zek::up::debug_isenabled();
  if (debug) s_bytes += delta * (long)sizeof(struct _jpatcher);
  {
    zek::up::debug_setformat(gensym("jpatcher_instances"), "l", s_instances);
    if (debug) zek::up::debug_setformat(gensym("jpatcher_bytecount"), "l", s_bytes);
  }
}

// Runs from the queue element made in jpatcher_new, so several redraw requests made before the
// queue is serviced end in one pass over the boxes.
void redraw_cb(t_jpatcher *x, void *) { zek_patcher::patcher_redraw_boxes(x); }

void set_rgba(t_jrgba *c, double r, double g, double b, double a) { *c = {r, g, b, a}; }

/* Copies the prototype's entries into the new patcher's obex as
   references; a one-shot prototype also gives the patcher its own table
   of the 0x200 entries, rooted at the patcher by "#RP". */
void inherit_obex(t_jpatcher *x) {
  t_hashtab *proto = nullptr;
  bool oneshot = false;
  if (s_obexprototype) {
    proto = s_obexprototype;
    // Cleared before anything else happens, so the prototype serves one patcher. Subpatchers built
    // while this one loads take the other branch and inherit through their parent.
    s_obexprototype = nullptr;
    oneshot = true;
  } else if (zek_patcher::is_patcher(x->parentpatcher)) {
    t_object *found = nullptr;
    // The parent's entry is either its own table or the one it inherited, so a whole tree of
    // subpatchers below a one-shot patcher shares that patcher's single table.
    if (object_obex_lookup(x->parentpatcher, gensym("##obexprototype##"), &found) == 0) proto = (t_hashtab *)found;
  }
  if (!proto) return;
  long n = 0;
  t_symbol **keys = nullptr;
  // A failed or empty listing leaves the new patcher without a prototype entry, and its own
  // subpatchers then find nothing to inherit from it.
  if (hashtab_getkeys(proto, &n, &keys) || n == 0) {
    if (keys) sysmem_freeptr(keys);
    return;
  }
  t_hashtab *own = oneshot ? hashtab_new(0) : nullptr;
  for (long i = 0; i < n; i++) {
    t_object *val = nullptr;
    long flags = 0;
    hashtab_lookupflags(proto, keys[i], &val, &flags);
    // Bit 1 marks the value as a reference, so freeing this patcher's obex leaves it alone. An
    // entry with flags 0x200 is stored as 0x201, and the 0x200 bit survives for later tests.
    object_obex_storeflags(x, keys[i], val, flags | 1);
    if (own && (flags & 0x200)) hashtab_storeflags(own, keys[i], val, flags | 1);
  }
  sysmem_freeptr(keys);
  if (own) {
    // The root entry goes into the table and not into x's own obex, so patchers below find x under
    // "#RP". The reference flag keeps the table from freeing the patcher that holds it.
    hashtab_storeflags(own, gensym("#RP"), (t_object *)x, 1);
    // Stored without the reference flag, so the table belongs to x and goes with its obex. The
    // branch below stores a borrowed table and must keep the flag, or the same table would be
    // freed more than once.
    object_obex_store(x, gensym("##obexprototype##"), (t_object *)own);
  } else {
    object_obex_storeflags(x, gensym("##obexprototype##"), (t_object *)proto, 1);
  }
}

}  // namespace

// Keeps the bare pointer until the next jpatcher_new takes it, so the table must live that long. A
// second call before then replaces the first. The table is read but not freed here, so it stays
// with the caller.
extern "C" void jpatcher_setobexprototype(t_hashtab *prototype) { s_obexprototype = prototype; }

extern "C" t_symbol *jpatcher_newpatcherid(void) {
  char text[32];
  // The first id is "pat-1". The longest 64-bit number with its prefix and terminator needs 25
  // bytes, so 32 cannot truncate. all_patchers parses this format, so the two must change
  // together.
  snprintf(text, sizeof text, "pat-%ld", (long)s_nextpatcherid++);
  return gensym(text);
}

// Writes out when the defaults object gives at least four atoms, read as red, green, blue, alpha.
// With fewer, or on an error, out keeps its old value, so the caller must have put something
// sensible there.
extern "C" void jpatcher_getdefaultcolor(t_jpatcher *x, t_symbol *name, t_jrgba *out) {
  if (!x || !name || !out) return;
  long ac = 0;
  t_atom *av = nullptr;
  char alloc = 0;
  if (defaults_attr_getvalueof((t_object *)x, name, &ac, &av, &alloc) == 0 && ac >= 4) {
    out->red = (float)atom_getfloat(av);
    out->green = (float)atom_getfloat(av + 1);
    out->blue = (float)atom_getfloat(av + 2);
    out->alpha = (float)atom_getfloat(av + 3);
  }
  // The null pointer and zero count passed in ask the call to allocate the atoms, and alloc says
  // whether it did. This sits outside the test above so that a short answer is freed too.
  if (alloc && av) sysmem_freeptr(av);
}

// Resets the plain fields and gives the patcher a new id. It leaves the lists, the controller and
// the saved parent bindings alone, which is why jpatcher_new can set those up first.
extern "C" void jpatcher_initdefaults(t_jpatcher *x) {
  if (!x) return;
  x->box = nullptr;
  x->loadbangserial = 0;
  x->nextloadbang = nullptr;
  x->defrect[0] = x->defrect[1] = 0;
  x->defrect[2] = 640;
  x->defrect[3] = 480;
  t_symbol *empty = gensym("");
  x->title = x->name = x->filename = empty;
  x->path = 0;
  x->nextobjid = 1;
  x->lastobject = nullptr;
  x->lastline = nullptr;
  x->hiddenmode = 0;
  x->linecount = 0;
  x->offset[0] = x->offset[1] = 0;
  x->freeing = 0;
  x->locked = 1;
  x->noedit = x->abstraction = 0;
  x->cansave = 1;
  x->bglocked = x->compiled = x->freed = 0;
  x->assoc = nullptr;
  x->gridsize[0] = x->gridsize[1] = 15;
  x->boxscale = x->fontscale = 1;
  x->inlettargetwidth = 9;
  x->inletscaleratio = 0.85;
  x->ioplacementvalue = 3;
  x->inletheight = 3;
  x->inletoffset = 0;
  x->outletheight = 3;
  x->outletoffset = 0;
  x->cornersize = 0;
  x->borderthickness = 1;
  x->boxmeasure = 0;
  set_rgba(&x->bordercolor, 0.5725490196078431, 0.5725490196078431, 0.5725490196078431, 1);
  set_rgba(&x->boxfillcolor, 1, 1, 1, 0);
  x->boxanimatetime = 200;
  x->presentation = x->freebangdone = 0;
  x->windowflags[0] = x->windowflags[1] = 0;
  x->enablehscroll = x->enablevscroll = 1;
  x->openinpresentation = 0;
  x->toolbarvisible = 1;
  x->toolbarheight = 26;
  x->toolbarid = empty;
  x->default_fontname = zek::patcher_up::preferences_getsym("default_fontname");
  // A missing font name or a size of zero or less falls back to Arial 12, the same values the font
  // accessors answer for an object that is not a patcher.
  if (!x->default_fontname) x->default_fontname = gensym("Arial");
  x->default_fontsize = (float)zek::patcher_up::preferences_getfloat("default_fontsize");
  if (x->default_fontsize <= 0) x->default_fontsize = 12;
  x->default_fontface = 0;
  x->notifyflag = 0;
  x->globalpatchername = empty;
  x->collective = nullptr;
  x->defaultfocusbox = empty;
  x->allowmod = 0;
  x->gridonopen = x->gridsnaponopen = x->imprint = x->importing = 0;
  x->legacyloaded = x->savingdefault = x->visited = 0;
  x->inletinset = 5;
  x->legacyfilename = empty;
  x->saveview = nullptr;
  x->openrect[0] = x->openrect[1] = x->openrect[2] = x->openrect[3] = 0;
  x->fileversion = 1;
  x->tempmarks = 0;
  x->save_frozen_text = 1;
  x->bulkupdate = 0;
  x->zoomfactor = 1;
  x->devicewidth = x->deviceheight = 0;
  x->dirtystate = 0;
  /* the colours the defaults object holds; one it lacks stays as it was */
  static const char *const colours[] = {"bgcolor", "locked_iocolor", "unlocked_iocolor", "editing_bgcolor",
                                        "default_plcolor", "default_sigplcolor", "default_matrixplcolor",
                                        "edit_framecolor"};
  t_jrgba *fields[] = {&x->bgcolor, &x->locked_iocolor, &x->unlocked_iocolor, &x->editing_bgcolor,
                       &x->default_plcolor, &x->default_sigplcolor, &x->default_matrixplcolor, &x->edit_framecolor};
  for (size_t i = 0; i < sizeof fields / sizeof *fields; i++) jpatcher_getdefaultcolor(x, gensym(colours[i]), fields[i]);
  // The old id must leave the table before the field is overwritten. Otherwise a second call on
  // the same patcher would leave two keys for it, and jpatcher_free would remove just the newer
  // one.
  if (x->patcherid && x->patcherid->s_name[0]) hashtab_chuckkey(patcherids(), x->patcherid);
  x->patcherid = jpatcher_newpatcherid();
  hashtab_storeflags(patcherids(), x->patcherid, (t_object *)x, 1);
}

extern "C" t_jpatcher *jpatcher_new(t_symbol *, long argc, t_atom *argv) {
  ZEK_ASSERT_MAIN_THREAD();
  t_class *c = zek_patcher::patcher_class();
  if (!c) return nullptr;
  t_jpatcher *x = (t_jpatcher *)object_alloc(c);
  if (!x) return nullptr;
  if (!object_register(gensym("nobox"), symbol_unique(), x)) {
    object_free(x);
    return nullptr;
  }
  t_symbol *ps_P = gensym("#P"), *ps_B = gensym("#B");
  // Both bindings are saved before "#P" is taken over, since jpatcher_pop puts these values back.
  // With B built inside A, B saves A, and popping B makes A current again. inherit_obex also reads
  // parentpatcher, so it has to run later.
  x->parentpatcher = ps_P->s_thing;
  x->parentbox = ps_B->s_thing;
  x->setfont = (t_jpatcher_setfont *)sysmem_newptrclear(sizeof(t_jpatcher_setfont));
  if (x->setfont) {
    x->setfont->fontname = gensym("");
    x->setfont->fontnumber = -1;
  }
  ps_P->s_thing = (t_object *)x;

  x->boxes = linklist_new();
  x->lines = linklist_new();
  x->views = linklist_new();
  x->pvars = linklist_new();
  x->boxnames = hashtab_new(0);
  x->redrawqelem = (t_object *)sysqelem_new(x, (method)redraw_cb, 0, 0);
  t_atom pa;
  atom_setobj(&pa, x);
  x->controller = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatchercontroller"), 1, &pa);
  // Must come before the arguments are read, because the list form adds to toolbarheight and
  // overwrites defrect, both set here.
  jpatcher_initdefaults(x);
  inherit_obex(x);

  long visible = 0, locked = 1, presentation = 0;
  // A dictionary wins over the list form. With no arguments neither branch runs, and the patcher
  // stays at its defaults, hidden and locked.
  t_dictionary *d = argc > 0 ? (t_dictionary *)object_dictionaryarg(argc, argv) : nullptr;
  if (d) {
    jpatcher_fromdictionary(x, d);
    t_atom_long v = 0;
    dictionary_getdeflong(d, gensym("visible"), &v, 0);
    visible = v;
    dictionary_getdeflong(d, gensym("locked"), &v, 1);
    locked = v;
    presentation = x->openinpresentation;
    // Set again after the dictionary is read, so that the test further down pops this patcher here
    // whatever the reading did to the field.
    x->legacyloaded = 0;
  } else if (argc > 0) {
    // Missing values keep their defaults. The list 100 100 400 300 gives a last value of 300 + 26
    // = 326 once the toolbar is added, while a list of two leaves 480 + 26 = 506.
    for (long i = 0; i < 4 && i < argc; i++) x->defrect[i] = atom_getfloat(argv + i);
    if (argc > 4) locked = atom_getlong(argv + 4);
    if (argc > 5) visible = atom_getlong(argv + 5);
    x->defrect[3] += x->toolbarheight;
    x->importing = 1;
    x->legacyloaded = 1;
    presentation = 0;
  }

  t_object *definer = nullptr;
  // The definer can arrive through inherit_obex, so this lookup has to follow it. The dictionary
  // passed along is null for the list form and for no arguments.
  if (object_obex_lookup(x, gensym("##attributedefiner##"), &definer) == 0 && definer)
    object_method(definer, gensym("defineattributes"), x, d);
  jpatcher_set_locked((t_object *)x, (char)(locked != 0));
  jpatcher_set_presentation((t_object *)x, (char)(presentation != 0));
  bool suppressed = g_dont_show_subpatchers != 0;
  if (visible && !suppressed) jpatcher_vis(x);
  // A dictionary carries its whole content, so building is over and "#P" can go back to the
  // parent. A list-form patcher stays bound, because its boxes arrive in later messages that end
  // with "pop". Visibility was dealt with above, hence the 0.
  if (!x->legacyloaded) jpatcher_pop(x, 0);

  // Attaches to the shared defaults and then to the patcher's own, if its obex has one.
  // jpatcher_free detaches from the same two, so a change here needs its match there.
  if (t_object *defs = defaults_getinstance()) object_attach_byptr(x, defs);
  t_object *own = nullptr;
  if (object_obex_lookup(x, gensym("defaults"), &own) == 0 && own) object_attach_byptr(x, own);
  publish_count(1);
  return x;
}

/* Answers the patcher: "pop" ends a legacy list, and the list's result is
   what the loader sends loadbang through. */
extern "C" void *jpatcher_pop(t_jpatcher *x, long visible) {
  if (!x) return nullptr;
  gensym("#P")->s_thing = x->parentpatcher;
  gensym("#B")->s_thing = x->parentbox;
  bool suppressed = g_dont_show_subpatchers != 0;
  if (visible && !suppressed) jpatcher_vis(x);
  x->importing = 0;
  if (x->setfont) {
    x->setfont->fontname = gensym("");
    x->setfont->fontnumber = -1;
    x->setfont->fontsize = 0;
    x->setfont->flag = 0;
  }
  loadbang_queueobject((t_object *)x);
  /* a following "#X" line or the enclosing patcher's "p" box finds it */
  g_zek_newest = (t_object *)x;
  return x;
}

extern "C" void jpatcher_free(t_jpatcher *x) {
  ZEK_ASSERT_MAIN_THREAD();
  // Freebang goes first, while the boxes and lines still exist and freed is still 0.
  jpatcher_freebang(x);
  loadbang_deleteobject((t_object *)x);
  x->freed = 1;
  if (x->outletsdisabled) zek_patcher_services_patcherfreed((t_object *)x);
  // The associate is asked whether it knows "pclose" before it gets the message. It is told here
  // but not freed, since the patcher merely borrows it.
  if (x->assoc && zgetfn(x->assoc, gensym("pclose"))) object_method(x->assoc, gensym("pclose"), x);
  // Listeners hear of the free while the boxes, lines and names are still in place, so they can
  // still look into the patcher.
  object_notify(x, gensym("free"), nullptr);

  if (x->watcher) object_free(x->watcher);
  x->watcher = nullptr;
  if (t_object *defs = defaults_getinstance()) object_detach_byptr(x, defs);
  t_object *own = nullptr;
  if (object_obex_lookup(x, gensym("defaults"), &own) == 0 && own) object_detach_byptr(x, own);

  // Chucking frees the list but not the views in it, which belong to others.
  linklist_chuck(x->views);
  x->views = nullptr;
  // Must be set before the lines and boxes go, since their own free code may call back into this
  // patcher. It drops to 0 again once the lists are gone.
  x->freeing = 1;
  if (x->lines) object_free(x->lines);
  x->lines = nullptr;
  while (linklist_getsize(x->boxes) > 0) {
    t_object *b = (t_object *)linklist_getindex(x->boxes, 0);
    // The box leaves the list before it is freed. The loop ends when the size reaches 0, so index
    // 0 is read afresh each time and boxes that vanish along with another one do no harm.
    linklist_chuckindex(x->boxes, 0);
    object_free(b);
  }
  object_free(x->boxes);
  x->boxes = nullptr;
  // The table goes after the boxes, so a box being freed can still reach it. Chucking drops the
  // table without freeing its values.
  hashtab_chuck(x->boxnames);
  x->boxnames = nullptr;
  linklist_chuck(x->pvars);
  x->pvars = nullptr;
  x->freeing = 0;

  if (x->controller) object_free(x->controller);
  x->controller = nullptr;
  jpatcher_freecoll(x);
  if (x->boxlisteners) linklist_chuck(x->boxlisteners);
  x->boxlisteners = nullptr;
  // Passing null makes the current chain, if there is one, drop its reference to this patcher.
  jpatcher_setdspchain(x, nullptr);
  if (x->redrawqelem) object_free(x->redrawqelem);
  x->redrawqelem = nullptr;

  // A patcher freed before its "pop" is still bound here, and the symbol would otherwise keep
  // pointing at freed memory. The test spares a binding that now belongs to another patcher.
  if (gensym("#P")->s_thing == (t_object *)x) gensym("#P")->s_thing = nullptr;
  if (gensym("patcher")->s_thing == (t_object *)x) gensym("patcher")->s_thing = nullptr;
  sysmem_freeptr(x->setfont);
  x->setfont = nullptr;

  if (x->globalpatchername && x->globalpatchername->s_name[0]) {
    t_object *tab = (t_object *)object_findregistered(gensym("nobox"), gensym("__pattr_marker_tab"));
    if (tab) hashtab_chuckkey((t_hashtab *)tab, x->globalpatchername);
  }
  // From here on jpatcher_frompatcherid and all_patchers no longer find the patcher. While its
  // boxes were being freed above, its id still worked.
  if (x->patcherid) hashtab_chuckkey(patcherids(), x->patcherid);
  if (x->vismessages) object_free(x->vismessages);
  if (x->obtrusiveerrors) object_free(x->obtrusiveerrors);
  if (x->namechanges) object_free(x->namechanges);
  x->namechanges = nullptr;
  if (x->newobjects) linklist_chuck(x->newobjects);
  x->newobjects = nullptr;
  if (x->dependencyentries) object_free(x->dependencyentries);
  if (x->dependencylistobject) object_free(x->dependencylistobject);
  zek_patcher::index_free(x);
  publish_count(-1);
}

/* ---- record-only messages ---- */

extern "C" void *jpatcher_getnextloadbang(t_jpatcher *x, t_jpatcher **out) {
  if (out) *out = x->nextloadbang;
  return nullptr;
}
extern "C" void *jpatcher_setnextloadbang(t_jpatcher *x, t_jpatcher *next) {
  x->nextloadbang = next;
  return nullptr;
}
// Answers null for every patcher; jpatcher_get_parentpatcher is what works out the parent.
extern "C" void *jpatcher_getparent(t_jpatcher *, t_object **out) {
  if (out) *out = nullptr;
  return nullptr;
}
extern "C" void *jpatcher_getvnewobj(t_jpatcher *x, t_object **out) {
  if (out) *out = x->box;
  return nullptr;
}
extern "C" void *jpatcher_getvnewobjparent(t_jpatcher *x, t_object **out) {
  if (out) *out = x->box ? jbox_get_patcher(x->box) : nullptr;
  return nullptr;
}
extern "C" void *jpatcher_getname(t_jpatcher *x, t_symbol **out) {
  if (out) *out = x->name;
  return nullptr;
}
// A null symbol is ignored, so the name stays what it was and callers of jpatcher_getname need not
// expect a null from here.
extern "C" void *jpatcher_setname(t_jpatcher *x, t_symbol *s) {
  if (s) x->name = s;
  return nullptr;
}
extern "C" void *jpatcher_settitle(t_jpatcher *x, t_symbol *s) {
  if (s) x->title = s;
  return nullptr;
}
extern "C" void *jpatcher_getcompiledflag(t_jpatcher *x, long *out) {
  if (out) *out = x->compiled;
  return nullptr;
}
extern "C" void *jpatcher_setcompiledflag(t_jpatcher *x, long v) {
  x->compiled = (char)v;
  return nullptr;
}
extern "C" void *jpatcher_getdspchain(t_jpatcher *x, t_object **out) {
  if (!out) return nullptr;
  *out = x->dspchain;
  t_object *root = nullptr;
  // A patcher without a chain asks the root that inherit_obex recorded under "#RP". The comparison
  // with x stops a patcher that is its own root from sending itself the message without end.
  if (!*out && object_obex_lookup(x, gensym("#RP"), &root) == 0 && root && root != (t_object *)x)
    object_method(root, gensym("getdspchain"), out);
  return nullptr;
}
extern "C" void *jpatcher_setdspchain(t_jpatcher *x, t_object *chain) {
  // The old chain is told while x still points at it, and the new one after the field is set, so a
  // chain that looks back at the patcher sees itself there both times.
  if (x->dspchain) object_method(x->dspchain, gensym("derefpatcher"), x);
  x->dspchain = chain;
  if (chain) object_method(chain, gensym("refpatcher"), x);
  return nullptr;
}
extern "C" void *jpatcher_getfreed(t_jpatcher *x, long *out) {
  if (out) *out = x->freed;
  return nullptr;
}
extern "C" void *jpatcher_getlocked(t_jpatcher *, long *out) {
  if (out) *out = 0;
  return nullptr;
}
extern "C" void *jpatcher_getassoc(t_jpatcher *x, t_object **out) {
  if (out) *out = x->assoc;
  return nullptr;
}
extern "C" void *jpatcher_setassoc(t_jpatcher *x, t_object *assoc) {
  x->assoc = assoc;
  return nullptr;
}

/* ---- accessors ---- */

extern "C" t_object *jpatcher_get_firstobject(t_object *p) {
  return zek_patcher::is_patcher(p) ? (t_object *)linklist_getindex(((t_jpatcher *)p)->boxes, 0) : nullptr;
}
extern "C" long jpatcher_get_count(t_object *p) {
  return zek_patcher::is_patcher(p) ? linklist_getsize(((t_jpatcher *)p)->boxes) : 0;
}
extern "C" t_object *jpatcher_get_box(t_object *p) {
  return zek_patcher::is_patcher(p) ? ((t_jpatcher *)p)->box : nullptr;
}
// Goes by where the patcher sits now: the box that holds it, or else its associate. The
// parentpatcher field is not used, as that is just what "#P" held when the patcher was made.
extern "C" t_object *jpatcher_get_parentpatcher(t_object *p) {
  if (!zek_patcher::is_patcher(p)) return nullptr;
  t_jpatcher *x = (t_jpatcher *)p;
  if (x->box) return jbox_get_patcher(x->box);
  t_object *parent = nullptr;
  if (x->assoc && zgetfn(x->assoc, gensym("parentpatcher"))) object_method(x->assoc, gensym("parentpatcher"), &parent);
  return parent;
}
extern "C" t_object *jpatcher_get_toppatcher(t_object *p) {
  if (!zek_patcher::is_patcher(p)) return nullptr;
  // For C inside B inside A the walk goes C, B, A and stops at A, which has no parent. The bound
  // ends the loop if parents ever form a ring; the answer is then the patcher reached after 4096
  // steps.
  for (int guard = 0; guard < 4096; guard++) {
    t_object *parent = jpatcher_get_parentpatcher(p);
    if (!parent) break;
    p = parent;
  }
  return p;
}
extern "C" t_symbol *jpatcher_get_default_fontname(t_object *p) {
  return zek_patcher::is_patcher(p) ? ((t_jpatcher *)p)->default_fontname : gensym("Arial");
}
extern "C" double jpatcher_get_default_fontsize(t_object *p) {
  return zek_patcher::is_patcher(p) ? ((t_jpatcher *)p)->default_fontsize : 12;
}
extern "C" long jpatcher_get_default_fontface(t_object *p) {
  return zek_patcher::is_patcher(p) ? ((t_jpatcher *)p)->default_fontface : 0;
}
/* The one way to lock a patcher: the attribute's setter stores nothing. */
extern "C" t_zek_err jpatcher_set_locked(t_object *p, char locked) {
  if (!zek_patcher::is_patcher(p)) return -1;
  ((t_jpatcher *)p)->locked = locked != 0;
  return 0;
}
extern "C" t_zek_err jpatcher_set_presentation(t_object *p, char presentation) {
  // Goes through the attribute, so its setter runs, unlike jpatcher_set_locked, which writes the
  // field directly.
  return object_attr_setchar(p, gensym("presentation"), presentation);
}

/* The patcher class's assistance does nothing: its boxes answer for
   their own inlets. */
extern "C" void jpatcher_assist(t_jpatcher *, void *, long, long, char *) {}

/* Every patcher alive, oldest first (ids are "pat-" and a rising count). */
std::vector<t_jpatcher *> zek_patcher::all_patchers() {
  // The number is kept beside the pointer because sorting the ids as text would put "pat-10"
  // before "pat-9". A key without the prefix counts as 0 and comes first. The result is a
  // snapshot, so a pointer in it goes stale when that patcher is freed.
  std::vector<std::pair<long, t_jpatcher *>> found;
  long count = 0;
  t_symbol **keys = nullptr;
  if (hashtab_getkeys(patcherids(), &count, &keys) != 0) return {};
  for (long i = 0; i < count; i++) {
    t_object *p = nullptr;
    if (hashtab_lookup(patcherids(), keys[i], &p) == 0 && p)
      found.push_back({strncmp(keys[i]->s_name, "pat-", 4) == 0 ? strtol(keys[i]->s_name + 4, nullptr, 10) : 0,
                       (t_jpatcher *)p});
  }
  if (keys) sysmem_freeptr(keys);
  std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<t_jpatcher *> out;
  for (auto &f : found) out.push_back(f.second);
  return out;
}

// Answers null for a null or unknown id, including that of a patcher already freed, so keeping an
// id is a way to refer to a patcher that may go away.
extern "C" t_jpatcher *jpatcher_frompatcherid(t_symbol *id) {
  t_object *p = nullptr;
  if (!id || hashtab_lookup(patcherids(), id, &p) != 0) return nullptr;
  return (t_jpatcher *)p;
}
