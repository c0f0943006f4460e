/* Patcher windows, views and load events: the first view and showing,
   closing and finding views, window settings passed to the first view,
   the folder path, deferred freeing and reopening, the loadbang walks,
   closebang and freebang, and notifications from attached objects.
   Views are "patcherview" objects; until that class exists no view is
   made and everything forwarded to a view does nothing.  Main thread. */
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "kernel/objects/live_objects.h"
#include "kernel/symbols/literal_symbol.h"
#include "patcher/records/jpatcher_record.h"
#include "kernel/objects/upcalls.h"
#include "zek/zek_jpatcher_query.h"

#define SYM(lit) ZEK_LITERAL_SYMBOL(lit)

extern "C" {
/* the application shell, the box lists and the view: reached once built */
void jpatcher_vis(t_jpatcher *x);
void jpatcher_freebang(t_jpatcher *x);
t_object *jpatcher_makeview(t_jpatcher *x, t_object *owner);
void jpatcher_execvismessages(t_jpatcher *x);
}

namespace {

// Interned symbols are unique per name, so the code below compares the results of this call by
// pointer instead of comparing strings.
t_symbol *S(const char *s) { return gensym(s); }

/* the serial number without a shell: one pass per patcher until the
   shell's tick raises it */
long current_serial() { return zek::up::serialno(); }

void notify_views(t_jpatcher *x, t_symbol *name) {
  {
    jpatcher_patchernotify(x, name);
    return;
  }
  if (!x->views) return;
  std::vector<t_object *> views;
  for (long i = 0, n = linklist_getsize(x->views); i < n; i++) views.push_back((t_object *)linklist_getindex(x->views, i));
  for (t_object *v : views) {
    t_atom a[2];
    atom_setsym(a, name);
    atom_setobj(a + 1, x);
    object_method_typed(v, S("patchernotify"), 2, a, nullptr);
  }
}

// Null both when there is no view list and when the list is empty; callers take either to mean
// that a view must be made or that there is nothing to forward to.
t_object *first_view(t_jpatcher *x) { return x->views ? (t_object *)linklist_getindex(x->views, 0) : nullptr; }

/* The boxes in list order, held so that a handler may free any of them. */
std::vector<zek::LiveRef> boxes_of(t_jpatcher *x) {
  // The list is copied before any handler runs, so boxes added or removed meanwhile don't disturb
  // the walk: a new box isn't visited, and a freed one reads back as null from get(), which
  // callers must test.
  std::vector<zek::LiveRef> out;
  long n = x->boxes ? linklist_getsize(x->boxes) : 0;
  if (n <= 0) return out;
  /* one pass over the list: asking for each index walks it again */
  std::vector<void *> things((size_t)n);
  // The returned count replaces n, so the loop below reads just the entries that were really
  // filled in.
  n = linklist_makearray(x->boxes, things.data(), n);
  out.reserve(n > 0 ? (size_t)n : 0);
  for (long i = 0; i < n; i++) {
    zek::LiveRef r;
    r.set(things[(size_t)i]);
    out.push_back(r);
  }
  return out;
}

/* method look-ups answer a do-nothing stand-in for a missing method */
bool has_method(void *x, t_symbol *s) {
  method m = object_getmethod(x, s);
  return m && m != (method)method_false && m != (method)nullfn;
}

bool class_is(t_object *o, std::initializer_list<t_symbol *> names) {
  t_symbol *c = object_classname(o);
  for (t_symbol *n : names)
    if (c == n) return true;
  return false;
}

/* which: 0 preset boxes, 1 all but the four load-event classes, 2 those */
void loadbang_walk(t_jpatcher *x, int which) {
  for (const zek::LiveRef &r : boxes_of(x)) {
    t_object *box = (t_object *)r.get();
    if (!box) continue;
    t_object *obj = jbox_get_object(box);
    if (!obj) continue;
    t_symbol *c = object_classname(obj);
    bool preset = c == SYM("preset");
    bool events = c == SYM("loadbang") || c == SYM("bootmsg") || c == SYM("patcherargs");
    bool chosen = which == 0 ? preset : which == 1 ? !preset && !events : events;
    if (!chosen) continue;
    // The box is asked first and the object only if the box has no handler of its own, so one
    // event never reaches both. Where the box is itself the object, the second branch serves it.
    if (obj != box && has_method(box, SYM("loadbang"))) {
      object_method(box, SYM("loadbang"), (void *)(t_ptr_int)which);
    } else if (has_method(obj, SYM("loadbang"))) {
      object_getmethod(obj, SYM("loadbang"))(obj, (t_ptr_int)which);
    }
  }
}

/* the subpatchers an object holds */
std::vector<t_object *> subpatchers_of(t_jpatcher *x, t_object *obj) {
  std::vector<t_object *> out;
  // An object that is a patcher is its own single entry. The patcher being walked is left out,
  // here and in the loop below, because jpatcher_freebang recurses into what is returned.
  if (zek_patcher::is_patcher(obj)) {
    if (obj != (t_object *)x) out.push_back(obj);
    return out;
  }
  // object_subpatcher keeps its place in index between calls and ends with null. The guard bounds
  // an object that would go on answering forever.
  long index = 0;
  for (int guard = 0; guard < 4096; guard++) {
    t_object *sub = (t_object *)object_subpatcher(obj, &index, nullptr);
    if (!sub || sub == (t_object *)x) break;
    out.push_back(sub);
  }
  return out;
}

void front_later(t_jpatcher *x, t_symbol *, short, t_atom *) { jpatcher_vis(x); }
// Shows the patcher as jpatcher_vis does, but without asking the views to move back from outside
// the display.
void frontnocheck_later(t_jpatcher *x, t_symbol *, short, t_atom *) {
  if (!first_view(x)) jpatcher_makeview(x, nullptr);
  jpatcher_execvismessages(x);
  notify_views(x, S("vis"));
}
// Acts only if the frontmost window is active, belongs to a patcherview and shows this very
// patcher; otherwise the request is dropped, so a view of another patcher is never selected by
// mistake.
void select_later(t_jpatcher *x, t_symbol *, short, t_atom *) {
  t_object *w = zek::up::interface_gettopwindow();
  if (!w || !object_attr_getchar(w, S("active"))) return;
  t_object *view = object_attr_getobj(w, S("assoc"));
  if (!view || object_classname(view) != S("patcherview")) return;
  if (object_attr_getobj(view, S("patcher")) == (t_object *)x) object_method(view, S("select"));
}
// Runs from the low-priority queue, after the message that asked for it has returned. A patcher
// that sits in a box goes by way of that box; one without a box is freed directly.
void dispose_later(t_jpatcher *x, t_symbol *, short, t_atom *) {
  if (x->box) object_free(x->box);
  else object_free(x);
}

std::vector<t_object *> views_of(t_jpatcher *x) {
  std::vector<t_object *> out;
  for (long i = 0, n = x->views ? linklist_getsize(x->views) : 0; i < n; i++)
    out.push_back((t_object *)linklist_getindex(x->views, i));
  return out;
}

/* Echoes one view's selection as tinges in the other unlocked views of
   the other mode; with keep, the (view, handle) pairs come back. */
t_linklist *checktinge(t_jpatcher *x, t_object *sender, long sender_index, bool keep) {
  std::vector<t_object *> others;
  std::vector<t_object *> views = views_of(x);
  char sender_mode = object_attr_getchar(sender, S("presentation"));
  for (long i = 0; i < (long)views.size(); i++) {
    if (i == sender_index) continue;
    if (object_attr_getchar(views[i], S("locked"))) continue;
    if (object_attr_getchar(views[i], S("presentation")) == sender_mode) continue;
    others.push_back(views[i]);
  }
  if (others.empty()) return nullptr;
  long ac = 0;
  t_atom *av = nullptr;
  // With a zero count and null pointer the attribute call allocates the atoms, so they are freed
  // here on every way out, including a failure or an empty selection.
  if (object_attr_getvalueof(sender, S("selectedboxes"), &ac, &av) || ac <= 0) {
    if (av) sysmem_freeptr(av);
    return nullptr;
  }
  t_linklist *kept = keep ? linklist_new() : nullptr;
  for (t_object *v : others) {
    void *handle = object_method(v, S("tinge"), (void *)(t_ptr_int)ac, av, nullptr, nullptr, (void *)(t_ptr_int)keep);
    if (kept) {
      t_atomarray *pair = atomarray_new(0, nullptr);
      t_atom p[2];
      atom_setobj(p, v);
      atom_setobj(p + 1, handle);
      atomarray_setatoms(pair, 2, p);
      linklist_append(kept, pair);
    }
  }
  sysmem_freeptr(av);
  return kept;
}

// The tinges of the box move in progress, one set shared by all patchers. Null when no move is
// running or when the move tinged nothing.
t_linklist *s_dragtinges;

void fade_tinges() {
  if (!s_dragtinges) return;
  for (long i = 0, n = linklist_getsize(s_dragtinges); i < n; i++) {
    t_atomarray *pair = (t_atomarray *)linklist_getindex(s_dragtinges, i);
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(pair, &ac, &av);
    // A view may have been closed since the move began, so it is checked before its stored handle
    // is handed back to it.
    if (ac == 2 && object_valid(atom_getobj(av))) object_method(atom_getobj(av), S("fadetinge"), atom_getobj(av + 1));
  }
  // Freeing the list also frees the atomarray pairs in it; the views they point to are not owned
  // and stay. The pointer is cleared so that a second call does nothing.
  object_free(s_dragtinges);
  s_dragtinges = nullptr;
}

}  // namespace

extern "C" t_object *jpatcher_makeview(t_jpatcher *x, t_object *owner) {
  if (!x) return nullptr;
  t_atom av[2];
  atom_setobj(av, x);
  atom_setobj(av + 1, owner);
  // The owner is passed as a second argument only when there is one, so the view class sees one
  // atom or two, never a null owner.
  t_object *view = (t_object *)object_new_typed(S("nobox"), S("patcherview"), owner ? 2 : 1, av);
  /* a view that did not enter itself into the list is entered here */
  if (view && x->views && linklist_objptr2index(x->views, view) < 0) linklist_append(x->views, view);
  return view;
}

/* Stored window messages (a list of "window" atom lists) go to the
   patcher again once it has a view, then are dropped. */
extern "C" void jpatcher_execvismessages(t_jpatcher *x) {
  if (!x || !x->vismessages) return;
  t_linklist *stored = (t_linklist *)x->vismessages;
  // Detached before the replay, so a nested call finds nothing to send, and a message stored
  // meanwhile goes to a fresh list instead of the one being walked and freed.
  x->vismessages = nullptr;
  for (long i = 0, n = linklist_getsize(stored); i < n; i++) {
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)linklist_getindex(stored, i), &ac, &av);
    object_method_typed(x, S("window"), ac, av, nullptr);
  }
  object_free(stored);
}

// The order matters: a view must exist before the stored window messages are replayed, and those
// may place the window, so the display check comes after them and the "vis" notice last.
extern "C" void jpatcher_vis(t_jpatcher *x) {
  if (!x) return;
  if (!first_view(x)) jpatcher_makeview(x, nullptr);
  jpatcher_execvismessages(x);
  for (t_object *v : views_of(x)) object_method(v, S("moveifoffdisplay"));
  notify_views(x, S("vis"));
}
extern "C" void jpatcher_dofront(t_jpatcher *x) { jpatcher_vis(x); }
extern "C" void jpatcher_dofrontnocheck(t_jpatcher *x) { frontnocheck_later(x, nullptr, 0, nullptr); }
extern "C" void jpatcher_dblclick(t_jpatcher *x) { jpatcher_vis(x); }
extern "C" void jpatcher_mousedoubleclick(t_jpatcher *x) { jpatcher_vis(x); }

// The three deferred forms queue their work at low priority and return at once; the "do" forms
// above run it immediately in the caller.
extern "C" void jpatcher_front(t_jpatcher *x) { defer_low(x, (method)front_later, nullptr, 0, nullptr); }
extern "C" void jpatcher_frontnocheck(t_jpatcher *x) { defer_low(x, (method)frontnocheck_later, nullptr, 0, nullptr); }
extern "C" void jpatcher_select(t_jpatcher *x) { defer_low(x, (method)select_later, nullptr, 0, nullptr); }

// The owner is set before jpatcher_vis runs, because that call makes a view without an owner if it
// finds none.
extern "C" void jpatcher_ownervis(t_jpatcher *x, t_object *owner) {
  if (!x) return;
  if (t_object *v = first_view(x)) object_attr_setobj(v, S("owner"), owner);
  else jpatcher_makeview(x, owner);
  jpatcher_vis(x);
}

extern "C" void jpatcher_wclose(t_jpatcher *x) {
  if (!x || !x->views) return;
  for (int guard = 0; guard < 65536; guard++) {
    t_object *first = (t_object *)linklist_getindex(x->views, 0);
    // Read before closing, since closing may change the list. With views A and B, the first round
    // closes A and sees B, the second closes B and sees nothing, so the loop ends without looking
    // at the list again.
    t_object *second = (t_object *)linklist_getindex(x->views, 1);
    if (!first) break;
    object_method(first, S("wclose"));
    /* a view that stays in the list after closing is taken out, so the
       loop always ends */
    if (x->views && linklist_getindex(x->views, 0) == first) linklist_chuckindex(x->views, 0);
    if (!second) break;
  }
}

// The flags add up: 1 asks for a visible view, 2 for one with a frame component, 4 goes on to the
// parent patchers when none fits. So 5 gives the first visible view of x or of its nearest
// ancestor that has one, and 0 simply gives the first view of x. The depth limit ends a looped
// parent chain.
extern "C" t_object *jpatcher_getview(t_jpatcher *x, long flags) {
  for (int depth = 0; x && depth < 4096; depth++) {
    for (t_object *v : views_of(x)) {
      bool visible = !(flags & 1) || (patcherview_get_visible(v));
      /* the view answers through an out pointer */
      void *component = nullptr;
      if (flags & 2) object_method(v, S("getframecomponent"), &component);
      bool frame = !(flags & 2) || component != nullptr;
      if (visible && frame) return v;
    }
    if (!(flags & 4)) return nullptr;
    x = (t_jpatcher *)jpatcher_get_parentpatcher((t_object *)x);
  }
  return nullptr;
}

extern "C" void jpatcher_fullscreen(t_jpatcher *x, long v) {
  if (t_object *view = first_view(x)) object_method(view, S("fullscreen"), x, (void *)(t_ptr_int)v);
}
extern "C" void jpatcher_topmost(t_jpatcher *x, long v) {
  if (t_object *view = first_view(x)) object_method(view, S("topmost"), x, (void *)(t_ptr_int)v);
}
extern "C" void jpatcher_savewindow(t_jpatcher *x, void *a, void *b) {
  if (t_object *view = first_view(x)) object_method(view, S("savewindow"), a, b);
}

extern "C" void jpatcher_path(t_jpatcher *x) {
  // The symbol's s_thing holds the address of an outlet variable, not the outlet, hence the second
  // step. If either is unset, nothing is sent.
  t_outlet **slot = (t_outlet **)S("g_thispatcher_out2")->s_thing;
  t_outlet *out = slot ? *slot : nullptr;
  if (!x || !out || !x->filename || !x->filename->s_name[0]) return;
  char path[4096] = {0};
  t_symbol *folder = jpatcher_getpathname(x);
  if (folder && folder->s_name[0]) snprintf(path, sizeof path, "%s", folder->s_name);
  if (!path[0]) {
    if (path_topathname((short)x->path, x->filename->s_name, path) != 0) return;
    // Cuts the file name but keeps the slash: "Disk:/work/a.pat" becomes "Disk:/work/".
    if (char *slash = strrchr(path, '/')) slash[1] = 0;
  }
  path_finalseparator(path, 0);
  // The folder is sent as the message name itself, with no arguments.
  outlet_anything(out, S(path), 0, nullptr);
}

extern "C" void jpatcher_dispose(t_jpatcher *x) { defer_low(x, (method)dispose_later, nullptr, 0, nullptr); }

// The current file name wins and the legacy one is used only if it is missing or empty. The result
// is -1 when there is no name to try; 0 says a load was attempted, not that it succeeded.
extern "C" t_zek_err jpatcher_openoriginal(t_jpatcher *x) {
  if (!x) return -1;
  t_symbol *name = x->filename && x->filename->s_name[0] ? x->filename : x->legacyfilename;
  if (!name || !name->s_name[0]) return -1;
  t_object *loaded = (t_object *)zek::up::fileload(name->s_name, (short)x->path);
  if (loaded) object_method(loaded, S("vis"));
  return 0;
}

extern "C" void jpatcher_loadbang(t_jpatcher *x) {
  if (!x) return;
  long serial = current_serial();
  // A patcher runs its load events once per serial number. The number is stored before any handler
  // runs, so a handler that calls this again for the same patcher returns here.
  if (serial == x->loadbangserial) return;
  x->loadbangserial = (int32_t)serial;
  zek::LiveRef self;
  self.set(x);
  for (const char *n : {"loadbang_start", "loadbang_parameter", "loadbang_pattr"}) object_notify(x, S(n), nullptr);
  // Listeners and load handlers may free the patcher, so x must not be touched after them until
  // the live reference confirms it still exists.
  if (!self.get()) return;
  loadbang_walk(x, 0);
  if (!self.get()) return;
  object_notify(x, S("loadbang_internal"), nullptr);
  loadbang_walk(x, 1);
  if (!self.get()) return;
  object_notify(x, S("loadbang_loadbang"), nullptr);
  loadbang_walk(x, 2);
  if (!self.get()) return;
  object_notify(x, S("loadbang_end"), nullptr);
}

// Covers only the boxes directly in this patcher; subpatchers are not entered.
extern "C" void jpatcher_closebang(t_jpatcher *x) {
  if (!x) return;
  for (const zek::LiveRef &r : boxes_of(x)) {
    t_object *box = (t_object *)r.get();
    t_object *obj = box ? jbox_get_object(box) : nullptr;
    if (obj && class_is(obj, {SYM("closebang")})) object_method(obj, S("bang"));
  }
}

extern "C" void jpatcher_freebang(t_jpatcher *x) {
  if (!x || x->freebangdone) return;
  x->freebangdone = 1; /* set first: a handler that frees the patcher again finds it done */
  // One set of references serves both passes: subpatchers first, then this patcher's own objects.
  // The inner patchers have therefore finished before an outer object gets its "freebang", and
  // whatever the first pass frees is skipped in the second.
  std::vector<zek::LiveRef> boxes = boxes_of(x);
  for (const zek::LiveRef &r : boxes) {
    t_object *box = (t_object *)r.get();
    t_object *obj = box ? jbox_get_object(box) : nullptr;
    if (!obj) continue;
    for (t_object *sub : subpatchers_of(x, obj))
      if (zek_patcher::is_patcher(sub)) jpatcher_freebang((t_jpatcher *)sub);
      else object_method(sub, S("freebang"));
  }
  for (const zek::LiveRef &r : boxes) {
    t_object *box = (t_object *)r.get();
    t_object *obj = box ? jbox_get_object(box) : nullptr;
    // Patcher objects are left out because the first pass already recursed into them.
    if (obj && !zek_patcher::is_patcher(obj) && has_method(obj, S("freebang"))) object_method(obj, S("freebang"));
  }
}

extern "C" t_zek_err jpatcher_notify(t_jpatcher *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  (void)s;
  if (!x || !msg) return 0;
  if (msg == S("defaultvaluechanged")) {
    t_defaults_change *c = (t_defaults_change *)data;
    if (!c) return 0;
    t_object *own = nullptr;
    // A patcher with a defaults object of its own that has this attribute keeps its local value,
    // so a change from elsewhere stops here. When that same object is the sender, the change goes
    // on.
    if (object_obex_lookup(x, S("defaults"), &own) == 0 && own && own != (t_object *)sender && c->name &&
        object_attr_get(own, c->name))
      return 0;
    if (c->classname == object_classname(x) && c->attrname) {
      t_object *attr = (t_object *)object_attr_get(x, c->attrname);
      long ac = 0;
      t_atom *av = nullptr;
      // The patcher takes the new default only if its attribute names a default to follow.
      bool tied = attr && object_attr_getvalueof(attr, S("defaultname"), &ac, &av) == 0 && ac > 0;
      if (av) sysmem_freeptr(av);
      if (tied) defaults_setdefaultvalue((t_object *)x, c);
    }
    for (const zek::LiveRef &r : boxes_of(x)) {
      t_object *box = (t_object *)r.get();
      if (box && object_classname(box) == c->classname) defaults_setdefaultvalue(box, c);
    }
    return 0;
  }
  if (msg == S("inspectorchange")) return 0;
  long count = x->views ? linklist_getsize(x->views) : 0;
  long index = x->views ? linklist_objptr2index(x->views, sender) : -1;
  // What follows passes selections between views, so the sender must be one of this patcher's
  // views and there must be a second one to receive them.
  if (index < 0 || count < 2) return 0;
  t_object *view = (t_object *)sender;
  if (msg == S("attr_modified")) {
    t_symbol *name = data ? (t_symbol *)object_method(data, S("getname")) : nullptr;
    // While a drag is on, notifyflag holds back the echo for each selection change; "enddrag"
    // clears it and echoes the final selection once.
    if (name == S("selectedboxes") && !x->notifyflag) {
      if (t_linklist *l = checktinge(x, view, index, false)) object_free(l);
    }
  } else if (msg == S("startdrag")) {
    x->notifyflag = 1;
  } else if (msg == S("enddrag")) {
    x->notifyflag = 0;
    if (t_linklist *l = checktinge(x, view, index, false)) object_free(l);
  } else if (msg == S("startmoveboxes")) {
    // Any set left from a move that never reported its end is faded and freed first, because the
    // next line overwrites the only pointer to it.
    fade_tinges();
    s_dragtinges = checktinge(x, view, index, true);
  } else if (msg == S("endmoveboxes")) {
    fade_tinges();
  }
  return 0;
}

/* A patcher freed by an earlier update (its box was replaced) is skipped. */
extern "C" void jpatcher_dopupdate(t_symbol *filename) {
  if (!filename) return;
  // All references are taken before the first update, as an update can free patchers. Patchers
  // created during the pass are not visited.
  std::vector<zek::LiveRef> patchers;
  for (t_jpatcher *p : zek_patcher::all_patchers()) {
    patchers.emplace_back();
    patchers.back().set(p);
  }
  for (const zek::LiveRef &ref : patchers)
    if (void *p = ref.get())
      if (zek_patcher::is_patcher(p)) jpatcher_classupdate((t_jpatcher *)p, filename);
}
