/* Cords and views in a patcher: the lists, the notifications to the
   views (deferred to the main thread), the marking passes, disconnecting
   and replacing, cord sets of box sets, monikers and the "boxes" and
   "lines" arrays of the document.  Main thread, except that
   notifications may be posted from any thread. */
#include <vector>

#include "kernel/objects/live_objects.h"
#include "kernel/threads/main_thread.h"
#include "patcher/records/jpatcher_record.h"
#include "kernel/symbols/literal_symbol.h"

#define SYM(lit) ZEK_LITERAL_SYMBOL(lit)

extern "C" {
/* later modules: pvars, box layers, the message-stack debugger */
}

namespace {

t_symbol *S(const char *s) { return gensym(s); }

using zek_patcher::is_box;
using zek_patcher::is_line;
using zek_patcher::each_line;
using zek_patcher::boxes_of;

template <typename F>
void each_view(t_jpatcher *x, F f) {
  if (!x || !x->views) return;
  for (t_object *v : zek_patcher::items<t_object>(x->views)) f(v);
}

void tell_views(t_jpatcher *x, const char *msg, t_symbol *name, void *o) {
  each_view(x, [&](t_object *v) {
    t_atom av[2];
    atom_setsym(av, name);
    atom_setobj(av + 1, o);
    object_method_typed(v, S(msg), 2, av, nullptr);
  });
}

// Looks the pointer up in the list without reading through it, so it can be asked about a cord
// that has already been freed.
bool line_alive(t_jpatcher *x, t_jpatchline *l) {
  return l && x->lines && linklist_objptr2index(x->lines, l) >= 0;
}

// Brings a cord up to date after its box b has moved or changed its inlets or outlets. When b is
// the receiver, the sender's outlet is sorted again, because the order in which an outlet serves
// its receivers depends on their positions.
void update_attached(t_jpatcher *x, t_jbox *b, t_jpatchline *l) {
  if (l->box1 != b && l->box2 != b) return;
  jpatchline_updateinletnum(l, 0);
  jpatchline_updateoutletnum(l, 0);
  if (l->box2 == b && l->outlet && l->box1) {
    jbox_sort_outlet(l->box1, l->outlet);
    jpatchline_patchlineupdate(l, 2);
  }
  jpatchline_straighten(l, SYM("straighten"), 0, nullptr, nullptr);
  jpatchline_notifychanged(l);
  (void)x;
}

void update_lines_of(t_jpatcher *x, t_jbox *b) {
  each_line(x, [&](t_jpatchline *l) { update_attached(x, b, l); });
}

// Works in a fixed order: name table, listeners, views, cords. On "free" the cords go last, after
// listeners and views have been told about the box they were tied to.
void run_boxnotify(t_jpatcher *x, t_jbox *b, t_symbol *name) {
  if (name == SYM("free") && x->newobjects) linklist_chuckobject(x->newobjects, b);
  t_symbol *var = b ? b->b_varname : nullptr;
  bool named = var && var->s_name[0];
  if ((name == SYM("varname_unset") || name == SYM("free")) && named) {
    object_notify(x, SYM("varname_unset"), var);
    t_object *held = nullptr;
    // The entry goes only if it still points to this box. If boxes A and B were both named foo and
    // B came last, the table holds B, and freeing A must leave that entry.
    if (x->boxnames && hashtab_lookup(x->boxnames, var, &held) == 0 && held == (t_object *)b)
      hashtab_chuckkey(x->boxnames, var);
    {
      t_atom a;
      atom_setsym(&a, var);
      defer_low(x, (method)+[](t_jpatcher *p, t_symbol *, short, t_atom *av) {
        jpatcher_disconnectpvars(p, atom_getsym(av));
      }, nullptr, 1, &a);
    }
  } else if (name == SYM("varname_set") && named) {
    if (x->boxnames) {
      // The old entry is taken out first, so the box named last owns the name. The table is set
      // before listeners are told, so jpatcher_getnamedbox already finds the box from inside their
      // handlers.
      hashtab_chuckkey(x->boxnames, var);
      hashtab_storeflags(x->boxnames, var, (t_object *)b, 1);
    }
    {
      t_atom a;
      atom_setsym(&a, var);
      defer_low(x, (method)+[](t_jpatcher *p, t_symbol *, short, t_atom *av) {
        jpatcher_connectpvars(p, atom_getsym(av));
      }, nullptr, 1, &a);
    }
    object_notify(x, SYM("varname_set"), var);
  }
  /* listeners hear every box change; the name changes came above */
  if (name != SYM("varname_set") && name != SYM("varname_unset")) object_notify(x, name, b);
  tell_views(x, "boxnotify", name, b);
  if (!x->lines || !b) return;
  if (name == SYM("free")) {
    each_line(x, [&](t_jpatchline *l) {
      // Freeing a cord may change the list during the walk, so a cord is freed only while it is
      // still in x->lines.
      if ((l->box1 == b || l->box2 == b) && line_alive(x, l)) object_free(l);
    });
  } else if (name == SYM("patching_rect")) {
    // Between jpatcher_beginbulkupdate and jpatcher_finishbulkupdate a move just marks the box;
    // outside them the box's cords are updated at once.
    if (x->bulkupdate) jpatcher_box_settemp(x, b, 1);
    else update_lines_of(x, b);
  }
}

/* A notification posted from another thread names its object by pointer
   and serial: by the time it runs the box or cord may be gone. */
enum Kind { BOX = 0, LINE = 1, PATCHER = 2 };

// Runs what post_notify packed: kind, name, object, and the serial's high and low halves. The
// serial is compared before o is used, so a box or cord that has gone is not touched. A patcher
// notification carries no object and skips that test.
void deferred(t_jpatcher *x, t_symbol *, short argc, t_atom *argv) {
  if (argc < 5) return;
  long kind = (long)atom_getlong(argv);
  t_symbol *name = atom_getsym(argv + 1);
  void *o = atom_getobj(argv + 2);
  // The 32-bit casts keep a half with its top bit set from spreading its sign: a serial of
  // 0x100000002 travels as 1 and 2 and is joined as (1 << 32) | 2.
  uint64_t serial = ((uint64_t)(uint32_t)atom_getlong(argv + 3) << 32) | (uint32_t)atom_getlong(argv + 4);
  if (o && zek::live_serial(o) != serial) return;
  if (x->freed) return;
  if (kind == BOX) run_boxnotify(x, (t_jbox *)o, name);
  else if (kind == LINE) tell_views(x, "linenotify", name, o);
  else tell_views(x, "patchernotify", name, x);
}

void post_notify(t_jpatcher *x, Kind kind, t_symbol *name, void *o) {
  if (!x || x->freed || !name) return;
  if (systhread_ismainthread()) {
    if (kind == BOX) run_boxnotify(x, (t_jbox *)o, name);
    else if (kind == LINE) tell_views(x, "linenotify", name, o);
    else tell_views(x, "patchernotify", name, x);
    return;
  }
  uint64_t serial = o ? zek::live_serial(o) : 0;
  if (o && !serial) return;
  t_atom av[5];
  atom_setlong(av, kind);
  atom_setsym(av + 1, name);
  atom_setobj(av + 2, o);
  atom_setlong(av + 3, (t_atom_long)(uint32_t)(serial >> 32));
  atom_setlong(av + 4, (t_atom_long)(uint32_t)serial);
  defer(x, (method)deferred, nullptr, 5, av);
}

/* ---- marking ---- */

long current_bit(t_jpatcher *x) { return x->tempmarks; }

// Returns a new dictionary that holds the cord's own under "patchline", the form the "lines" array
// uses. The caller must hand it to an owner or free it.
t_dictionary *wrapped_line(t_jpatchline *l) {
  t_dictionary *inner = dictionary_new(), *outer = dictionary_new();
  dictionary_readonly(inner, 1);
  dictionary_readonly(outer, 1);
  dictionary_appenddictionary(outer, SYM("patchline"), (t_object *)inner);
  object_method(l, SYM("appendtodictionary"), inner);
  return outer;
}

// Marks the given boxes, then tests the ends of the cords. For boxes A and B with cords A to B and
// B to C, fully gives the first and otherwise both are given. Finding none is success with a count
// of 0 and a null array; else the caller frees the array, but not the cords in it.
t_zek_err line_set(t_jpatcher *x, long ac, t_atom *av, long *outc, t_atom **outv, bool fully) {
  if (!outc || !outv) return -1;
  *outc = 0;
  *outv = nullptr;
  jpatcher_box_pushtemp(x);
  jpatcher_box_cleartemp(x);
  jpatcher_box_marktemp(x, ac, av);
  std::vector<t_jpatchline *> found;
  each_line(x, [&](t_jpatchline *l) {
    bool a = jpatcher_box_checktemp(x, l->box1) != 0, b = jpatcher_box_checktemp(x, l->box2) != 0;
    if (fully ? (a && b) : (a || b)) found.push_back(l);
  });
  jpatcher_box_poptemp(x);
  if (found.empty()) return 0;
  *outv = (t_atom *)sysmem_newptr((long)(sizeof(t_atom) * found.size()));
  if (!*outv) return -1;
  for (size_t i = 0; i < found.size(); i++) atom_setobj(*outv + i, found[i]);
  *outc = (long)found.size();
  return 0;
}

}  // namespace

/* ---- lists ---- */

extern "C" t_zek_err jpatcher_linkline(t_jpatcher *x, t_jpatchline *l) {
  ZEK_ASSERT_MAIN_THREAD();
  if (!x || !l || !x->lines || x->freeing) return -1;
  // New cords go to the front, so a search from the head meets the newest first, and the document
  // writer walks backwards to put the oldest first.
  return linklist_insertindex(x->lines, l, 0) >= 0 ? 0 : -1;
}

extern "C" void jpatcher_unlinkline(t_jpatcher *x, t_jpatchline *l) {
  if (!x || !l || x->freeing || !x->lines) return;
  if (x->lastline == (t_object *)l) x->lastline = nullptr;
  linklist_chuckobject(x->lines, l);
}

extern "C" t_zek_err jpatcher_linkview(t_jpatcher *x, t_object *view) {
  ZEK_ASSERT_MAIN_THREAD();
  if (!x || !view || !x->views) return -1;
  linklist_append(x->views, view);
  return 0;
}

extern "C" void jpatcher_unlinkview(t_jpatcher *x, t_object *view) {
  if (!x || !view || x->freeing || !x->views) return;
  linklist_chuckobject(x->views, view);
}

/* ---- notifications ---- */

extern "C" void jpatcher_boxnotify(t_jpatcher *x, t_jbox *b, t_symbol *msg) { post_notify(x, BOX, msg, b); }
extern "C" void jpatcher_linenotify(t_jpatcher *x, t_jpatchline *l, t_symbol *msg) { post_notify(x, LINE, msg, l); }
extern "C" void *jpatcher_patchernotify(t_jpatcher *x, t_symbol *msg) {
  post_notify(x, PATCHER, msg, nullptr);
  return nullptr;
}
extern "C" void jpatcher_viewnotify(t_jpatcher *) {}

extern "C" void jpatcher_redraw(t_jpatcher *x) { jpatcher_patchernotify(x, SYM("redraw")); }

extern "C" void jpatcher_updatelines(t_jpatcher *x) {
  each_line(x, [&](t_jpatchline *l) { jpatcher_linenotify(x, l, SYM("linechanged")); });
}

// Tells this patcher and the ones around it, up to and including the first with a nonzero path.
// For a subpatcher with path 0 in a patcher with a path, both are told and the climb ends there.
extern "C" void jpatcher_updatedirty(t_jpatcher *x) {
  for (t_jpatcher *p = x; p;) {
    jpatcher_patchernotify(p, SYM("dirty"));
    if (p->path) break;
    t_object *parent = jpatcher_get_parentpatcher((t_object *)p);
    p = zek_patcher::is_patcher(parent) ? (t_jpatcher *)parent : nullptr;
  }
}

/* ---- cords of boxes ---- */

extern "C" t_zek_err jpatcher_disconnect(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  if (!x || !x->lines || msg_debug_intraceloop() || ac < 4 || !av) return -1;
  t_jbox *src = jpatcher_boxfromatom(x, av), *dst = jpatcher_boxfromatom(x, av + 2);
  t_jpatchline *l = jpatcher_getpatchline(x, src, (long)atom_getlong(av + 1), dst, (long)atom_getlong(av + 3));
  if (!l) return -1;
  object_free(l);
  return 0;
}

// Frees the cords at one inlet or outlet and, with freeio, io itself. The cords go first because
// they point to io. Then jbox_io runs before the remaining cords work out their inlet and outlet
// numbers again.
extern "C" t_zek_err jpatcher_freelinesconnectedto(t_jpatcher *x, t_jbox *b, long freeio, t_object *io) {
  if (!x || !io) return 0;
  each_line(x, [&](t_jpatchline *l) {
    if (((t_object *)l->inlet == io || (t_object *)l->outlet == io) && line_alive(x, l)) object_free(l);
  });
  if (freeio) {
    object_free(io);
    if (b) {
      jbox_io(b);
      update_lines_of(x, b);
      jpatcher_boxnotify(x, b, SYM("inletoutlet"));
      jbox_redraw(b);
    }
  }
  return 0;
}

/* ---- marks ---- */

extern "C" void jpatcher_box_pushtemp(t_jpatcher *x) {
  // A nested pass gets a bit of its own: 1, then 2, then 4, and popping from 1 gives 0, no pass.
  // b_temp has 32 bits, which bounds the depth. The new bit may still be set from an earlier pass,
  // so call jpatcher_box_cleartemp before marking.
  if (x) x->tempmarks = x->tempmarks ? x->tempmarks * 2 : 1;
}
extern "C" void jpatcher_box_poptemp(t_jpatcher *x) {
  if (x) x->tempmarks /= 2;
}
extern "C" void jpatcher_box_cleartemp(t_jpatcher *x) {
  if (!x) return;
  for (t_jbox *b : zek_patcher::items<t_jbox>(x->boxes)) b->b_temp &= ~(int32_t)current_bit(x);
}
extern "C" void jpatcher_box_marktemp(t_jpatcher *x, long ac, t_atom *av) {
  if (!x) return;
  if (!x->tempmarks) {
    bug("jpatcher_box_marktemp: not inside jpatcher_box_pushtemp!");
    return;
  }
  for (t_jbox *b : boxes_of(x, ac, av)) b->b_temp |= (int32_t)current_bit(x);
}
extern "C" long jpatcher_box_checktemp(t_jpatcher *x, t_jbox *b) {
  // A null box counts as unmarked, so a cord with an open end can be tested without a check first.
  // Outside a pass the bit is 0 and so is the answer.
  if (!x || !b) return 0;
  return (b->b_temp & current_bit(x)) != 0;
}
extern "C" void jpatcher_box_settemp(t_jpatcher *x, t_jbox *b, long flag) {
  if (!x || !b) return;
  if (flag) b->b_temp |= (int32_t)current_bit(x);
  else b->b_temp &= ~(int32_t)current_bit(x);
}
// Cords are marked with one flag in routedata, not a bit per level, so these passes do not nest,
// and a user clears before marking and again when done. Entries may be cords or monikers; others
// are skipped.
extern "C" void jpatcher_patchline_marktemp(t_jpatcher *x, long ac, t_atom *av) {
  for (long i = 0; x && av && i < ac; i++) {
    if (atom_gettype(av + i) != ATOM_OBJECT) continue;
    t_object *o = jpatcher_objectformoniker(x, (t_object *)atom_getobj(av + i));
    if (is_line(o)) ((t_jpatchline *)o)->routedata = 1;
  }
}
extern "C" void jpatcher_patchline_cleartemp(t_jpatcher *x) {
  each_line(x, [](t_jpatchline *l) { l->routedata = 0; });
}

// Opens a level of marks that stays open until jpatcher_finishbulkupdate. A pass started in
// between must pop its own level before another box moves, or the move would be marked on the
// wrong bit.
extern "C" void jpatcher_beginbulkupdate(t_jpatcher *x) {
  if (!x) return;
  jpatcher_box_pushtemp(x);
  jpatcher_box_cleartemp(x);
  x->bulkupdate = 1;
}

// Updates a cord once however often its boxes moved since the start, where each move would
// otherwise walk the whole list. A call without a start does nothing, which keeps the levels in
// balance.
extern "C" void jpatcher_finishbulkupdate(t_jpatcher *x) {
  if (!x || !x->bulkupdate) return;
  each_line(x, [&](t_jpatchline *l) {
    bool a = jpatcher_box_checktemp(x, l->box1) != 0, b = jpatcher_box_checktemp(x, l->box2) != 0;
    if (a || b) update_attached(x, a ? l->box1 : l->box2, l);
  });
  jpatcher_box_poptemp(x);
  x->bulkupdate = 0;
}

/* ---- finding ---- */

extern "C" t_jpatchline *jpatcher_getpatchline(t_jpatcher *x, t_jbox *src, long outlet, t_jbox *dst, long inlet) {
  if (!x || !x->lines) return nullptr;
  for (t_llelem *e = x->lines->head; e; e = e->next) {
    t_jpatchline *l = (t_jpatchline *)e->thing;
    if (l->box1 == src && l->outletnum == outlet && l->box2 == dst && l->inletnum == inlet) return l;
  }
  return nullptr;
}

// Takes the objects inside the boxes and ignores the inlet, so with two cords from one outlet to
// different inlets of dst the newest is returned.
extern "C" t_jpatchline *jpatcher_linefromobjects(t_jpatcher *x, t_object *src, long outlet, t_object *dst) {
  t_jbox *a = jpatcher_getjboxfromobj(x, src), *b = jpatcher_getjboxfromobj(x, dst);
  if (!x || !x->lines || !a || !b) return nullptr;
  for (t_llelem *e = x->lines->head; e; e = e->next) {
    t_jpatchline *l = (t_jpatchline *)e->thing;
    if (l->box1 == a && l->outletnum == outlet && l->box2 == b) return l;
  }
  return nullptr;
}

extern "C" t_jbox *jpatcher_getjboxfromobj(t_jpatcher *, t_object *o) {
  if (!o || !object_valid(o)) return nullptr;
  t_object *b = nullptr;
  if (object_obex_lookup(o, SYM("#B"), &b) || !is_box(b)) return nullptr;
  return (t_jbox *)b;
}

extern "C" t_object *jpatcher_getnamedbox(t_jpatcher *x, t_symbol *name) {
  // Reads the table that run_boxnotify keeps up on varname_set, varname_unset and free. An empty
  // name finds nothing.
  if (!x || !name || !name->s_name[0] || !x->boxnames) return nullptr;
  t_object *b = nullptr;
  if (hashtab_lookup(x->boxnames, name, &b)) return nullptr;
  return b;
}

extern "C" t_zek_err jpatcher_getfullyconnectedlines(t_jpatcher *x, long ac, t_atom *av, long *outc, t_atom **outv) {
  return line_set(x, ac, av, outc, outv, true);
}
extern "C" t_zek_err jpatcher_getsemiconnectedlines(t_jpatcher *x, long ac, t_atom *av, long *outc, t_atom **outv) {
  return line_set(x, ac, av, outc, outv, false);
}

/* ---- document arrays ---- */

namespace {

// Takes over the dictionaries in items: the first counted go into the array, which owns them from
// then on, and the rest are freed here. The key is written even when the array is empty.
void append_array(t_dictionary *d, const char *key, std::vector<t_dictionary *> &items, long counted) {
  std::vector<t_atom> atoms;
  for (t_dictionary *item : items) {
    if ((long)atoms.size() >= counted) {
      error("jpatcher_appendobjtoatomarray: overflow");
      object_free(item);
      continue;
    }
    t_atom a;
    atom_setobj(&a, item);
    atoms.push_back(a);
  }
  t_atomarray *arr = atomarray_new((long)atoms.size(), atoms.data());
  atomarray_flags(arr, ATOMARRAY_OWNS_OBJECTS);
  dictionary_appendatomarray(d, S(key), (t_object *)arr);
}

}  // namespace

// An ac of 0 or a null av means the whole patcher; otherwise the given boxes are marked and the
// marks tested. Boxes are written from the tail of x->boxes to its head, each filling its own
// dictionary.
extern "C" t_zek_err jpatcher_appendboxestodictionary(t_jpatcher *x, t_dictionary *d, long ac, t_atom *av) {
  if (!x || !d) return -1;
  bool all = ac == 0 || !av;
  jpatcher_box_pushtemp(x);
  jpatcher_box_cleartemp(x);
  if (!all) jpatcher_box_marktemp(x, ac, av);
  std::vector<t_jbox *> boxes = zek_patcher::items<t_jbox>(x->boxes);
  long counted = 0;
  for (t_jbox *b : boxes)
    if (all || jpatcher_box_checktemp(x, b)) counted++;
  std::vector<t_dictionary *> items;
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
    t_jbox *b = *it;
    if (!all && !jpatcher_box_checktemp(x, b)) continue;
    t_dictionary *inner = dictionary_new(), *outer = dictionary_new();
    dictionary_readonly(inner, 1);
    dictionary_readonly(outer, 1);
    dictionary_appenddictionary(outer, SYM("box"), (t_object *)inner);
    object_method(b, SYM("appendtodictionary"), inner);
    items.push_back(outer);
  }
  jpatcher_box_poptemp(x);
  append_array(d, "boxes", items, counted);
  return 0;
}

/* Cords are written oldest first: each cord read is linked at the front,
   so a load restores the list, and with it which receiver an outlet
   serves first where positions tie. */
extern "C" t_zek_err jpatcher_appendlinestodictionary(t_jpatcher *x, t_dictionary *d, long ac, t_atom *av) {
  if (!x || !d) return -1;
  bool all = ac == 0 || !av;
  if (!all) {
    jpatcher_patchline_cleartemp(x);
    jpatcher_patchline_marktemp(x, ac, av);
  }
  std::vector<t_jpatchline *> chosen;
  /* A cord with an open end (one still being drawn, or read with an end
     that named no box) has nothing to name there: written, it would come
     back as a cord from or to the empty id. */
  each_line(x, [&](t_jpatchline *l) {
    if ((all || l->routedata) && l->box1 && l->box2) chosen.push_back(l);
  });
  if (!all) jpatcher_patchline_cleartemp(x);
  std::vector<t_dictionary *> items;
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) items.push_back(wrapped_line(*it));
  append_array(d, "lines", items, (long)chosen.size());
  return 0;
}

// The result lines up with the input: atom i belongs to av[i], and an entry that is not a cord
// stays cleared. The caller owns the array and the dictionaries in it.
extern "C" t_zek_err jpatcher_linestodictionaries(t_jpatcher *x, long ac, t_atom *av, t_atom **out) {
  if (!x || !av || !out) return -1;
  *out = (t_atom *)sysmem_newptrclear((long)(sizeof(t_atom) * (size_t)(ac > 0 ? ac : 1)));
  if (!*out) return -1;
  for (long i = 0; i < ac; i++) {
    if (atom_gettype(av + i) != ATOM_OBJECT) continue;
    t_object *o = jpatcher_objectformoniker(x, (t_object *)atom_getobj(av + i));
    if (is_line(o)) atom_setobj(*out + i, wrapped_line((t_jpatchline *)o));
  }
  return 0;
}

// Puts the cords on both sides of a box into dictionaries that outlive the cords. The array is
// reused: the atom with the cord is read, then overwritten with its dictionary. The caller frees
// the array and owns its contents.
extern "C" t_zek_err jpatcher_baglines(t_jpatcher *x, t_jbox *b, long *outc, t_atom **outv) {
  if (!outc || !outv) return -1;
  t_atom a;
  atom_setobj(&a, b);
  long n = 0;
  t_atom *lines = nullptr;
  t_zek_err err = jpatcher_getsemiconnectedlines(x, 1, &a, &n, &lines);
  *outc = 0;
  *outv = nullptr;
  if (err || n == 0) return err;
  for (long i = 0; i < n; i++) atom_setobj(lines + i, wrapped_line((t_jpatchline *)atom_getobj(lines + i)));
  *outc = n;
  *outv = lines;
  return 0;
}

extern "C" t_zek_err jpatcher_restorelines(t_jpatcher *x, long ac, t_atom *av) {
  if (!x || ac < 1 || !av) return -1;
  for (long i = 0; i < ac; i++) {
    t_atom rv;
    jpatcher_newpatchline(x, SYM("newpatchline"), 1, av + i, &rv);
  }
  return 0;
}

namespace {
void rect_pair(t_dictionary *d, const char *key, double *w, double *h) {
  long n = 0;
  t_atom *v = nullptr;
  *w = *h = 0;
  if (dictionary_getatoms(d, S(key), &n, &v) == 0 && n >= 4) {
    *w = atom_getfloat(v + 2);
    *h = atom_getfloat(v + 3);
  }
}
void put_rect(t_dictionary *d, const char *key, double x, double y, double w, double h, bool size) {
  dictionary_deleteentry(d, S(key));
  t_atom a[4];
  atom_setfloat(a, x);
  atom_setfloat(a + 1, y);
  atom_setfloat(a + 2, w);
  atom_setfloat(a + 3, h);
  dictionary_appendatoms(d, S(key), size ? 4 : 2, a);
}
}  // namespace

// Replaces boxes with copies of the first box in a document, one at a time: bag the cords, write
// the old place into the template, remove the box, paste. One template dictionary serves them all,
// so keys set for one box are deleted before the next is written, and the caller's document is
// changed.
extern "C" t_zek_err jpatcher_replace(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  if (!x || ac < 2 || !av || !atomisdictionary(av)) return -1;
  t_dictionary *doc = (t_dictionary *)atom_getobj(av);
  long first = 1;
  long keep = 0;
  if (atom_gettype(av + 1) == ATOM_LONG) {
    keep = (long)atom_getlong(av + 1);
    first = 2;
  }
  t_object *pd = nullptr;
  t_dictionary *patcher = doc;
  if (dictionary_getdictionary(doc, SYM("patcher"), &pd) == 0 && pd) patcher = (t_dictionary *)pd;
  long nb = 0;
  t_atom *boxes = nullptr;
  t_zek_err err = dictionary_getatoms(patcher, SYM("boxes"), &nb, &boxes);
  if (err) return err;
  if (nb < 1 || !atomisdictionary(boxes)) return -1;
  t_object *tmpl = nullptr;
  err = dictionary_getdictionary((t_dictionary *)atom_getobj(boxes), SYM("box"), &tmpl);
  if (err || !tmpl) return err ? err : -1;
  t_dictionary *t = (t_dictionary *)tmpl;
  double tw, th, pw, ph;
  rect_pair(t, "patching_rect", &tw, &th);
  rect_pair(t, "presentation_rect", &pw, &ph);
  t_zek_err result = 0;
  for (t_jbox *b : boxes_of(x, ac - first, av + first)) {
    long nl = 0;
    t_atom *lines = nullptr;
    // What is needed from the old box is read before jpatcher_remove: cords, rects, its neighbour
    // in the list. b is not used after the removal.
    result = jpatcher_baglines(x, b, &nl, &lines);
    t_rect pr = b->b_patching_rect, sr = b->b_presentation_rect;
    bool inpres = b->b_presentation;
    void *next = nullptr;
    linklist_next(x->boxes, b, &next);
    t_symbol *above = next ? ((t_jbox *)next)->b_id : nullptr;
    dictionary_deleteentry(t, SYM("id"));
    // The new box takes the old id, so the bagged cords, which name their ends by id, join it.
    dictionary_appendsym(t, SYM("id"), b->b_id);
    if (keep) {
      // These keys are to come from the old box. They are deleted even where it has no value, so
      // that the template's varname, annotation or hint does not show through.
      for (const char *k : {"varname", "annotation", "hint", "background", "hidden", "ignoreclick"})
        dictionary_deleteentry(t, S(k));
      if (b->b_varname && b->b_varname->s_name[0]) dictionary_appendsym(t, SYM("varname"), b->b_varname);
      if (b->b_annotation && b->b_annotation[0]) dictionary_appendsym(t, SYM("annotation"), gensym(b->b_annotation));
      if (b->b_hint && b->b_hint[0]) dictionary_appendsym(t, SYM("hint"), gensym(b->b_hint));
      dictionary_appendlong(t, SYM("background"), b->b_background);
      dictionary_appendlong(t, SYM("hidden"), b->b_hidden);
      dictionary_appendlong(t, SYM("ignoreclick"), b->b_ignoreclick);
    }
    dictionary_deleteentry(t, SYM("patching_position"));
    // The place comes from the old box and the size from the template: a template of 0 0 80 22 for
    // a box at 30 40 gives 30 40 80 22. Without a size, just a patching_position of 30 40 is
    // written.
    if (tw != 0 && th != 0) put_rect(t, "patching_rect", pr.x, pr.y, tw, th, true);
    else {
      dictionary_deleteentry(t, SYM("patching_rect"));
      put_rect(t, "patching_position", pr.x, pr.y, 0, 0, false);
    }
    dictionary_deleteentry(t, SYM("presentation_position"));
    if (inpres) {
      double w = (pw != 0 && ph != 0) ? pw : tw, h = (pw != 0 && ph != 0) ? ph : th;
      if (w != 0 && h != 0) put_rect(t, "presentation_rect", sr.x, sr.y, w, h, true);
      else {
        dictionary_deleteentry(t, SYM("presentation_rect"));
        put_rect(t, "presentation_position", sr.x, sr.y, 0, 0, false);
      }
      dictionary_deleteentry(t, SYM("presentation"));
      dictionary_appendlong(t, SYM("presentation"), 1);
    } else {
      dictionary_deleteentry(t, SYM("presentation"));
      dictionary_deleteentry(t, SYM("presentation_rect"));
    }
    dictionary_deleteentry(t, SYM("orderbefore"));
    dictionary_deleteentry(t, SYM("orderfront"));
    // Keeps the box at its depth by naming the next one in the list, or by asking for the front
    // when there was none.
    if (above) dictionary_appendsym(t, SYM("orderbefore"), above);
    else dictionary_appendlong(t, SYM("orderfront"), 1);
    t_atom ba;
    atom_setobj(&ba, b);
    jpatcher_remove(x, SYM("removeobjects"), 1, &ba);
    dictionary_deleteentry(patcher, SYM("lines"));
    t_atomarray *arr = atomarray_new(nl, lines);
    atomarray_flags(arr, ATOMARRAY_OWNS_OBJECTS);
    dictionary_appendatomarray(patcher, SYM("lines"), (t_object *)arr);
    sysmem_freeptr(lines);
    jpatcher_pastefromdictionary(x, patcher);
    dictionary_deleteentry(patcher, SYM("lines"));
  }
  return result;
}

/* ---- monikers ---- */

extern "C" t_dictionary *jpatcher_monikerforobject(t_jpatcher *x, t_object *o) {
  // Describes an object by ids and numbers instead of its address; jpatcher_objectformoniker turns
  // it back. An object inside a box gets the box's id plus isfirstin, which tells the two apart.
  // An object with no id gives null. The caller owns the dictionary.
  if (!x || !o) return nullptr;
  if (is_line(o)) {
    t_jpatchline *l = (t_jpatchline *)o;
    t_dictionary *d = dictionary_new();
    dictionary_readonly(d, 1);
    dictionary_appendsym(d, SYM("type"), SYM("jpatchline"));
    dictionary_appendsym(d, SYM("box1"), l->box1 ? l->box1->b_id : gensym(""));
    dictionary_appendlong(d, SYM("outletnum"), l->outletnum);
    dictionary_appendsym(d, SYM("box2"), l->box2 ? l->box2->b_id : gensym(""));
    dictionary_appendlong(d, SYM("inletnum"), l->inletnum);
    return d;
  }
  t_symbol *id = nullptr;
  bool firstin = false;
  if (is_box(o)) {
    id = ((t_jbox *)o)->b_id;
  } else if (t_jbox *b = jpatcher_getjboxfromobj(x, o)) {
    id = b->b_id;
    firstin = true;
  }
  if (!id || !id->s_name[0]) return nullptr;
  t_dictionary *d = dictionary_new();
  dictionary_readonly(d, 1);
  dictionary_appendsym(d, SYM("type"), SYM("jbox"));
  dictionary_appendsym(d, SYM("id"), id);
  if (firstin) dictionary_appendlong(d, SYM("isfirstin"), 1);
  return d;
}

extern "C" t_object *jpatcher_objectformoniker(t_jpatcher *x, t_object *o) {
  if (!x || !o) return nullptr;
  // An object that is not a dictionary is returned as it is, so callers may pass pointers and
  // monikers alike.
  if (object_classname(o) != SYM("dictionary")) return o;
  t_dictionary *d = (t_dictionary *)o;
  t_symbol *type = nullptr;
  dictionary_getsym(d, SYM("type"), &type);
  if (type == SYM("jbox")) {
    t_symbol *id = nullptr;
    t_atom_long first = 0;
    dictionary_getsym(d, SYM("id"), &id);
    dictionary_getlong(d, SYM("isfirstin"), &first);
    t_object *b = jpatcher_getboxfromid(x, id);
    if (!b) return nullptr;
    return first ? jbox_getobject((t_jbox *)b) : b;
  }
  if (type == SYM("jpatchline")) {
    t_symbol *a = nullptr, *b = nullptr;
    t_atom_long out = 0, in = 0;
    dictionary_getsym(d, SYM("box1"), &a);
    dictionary_getsym(d, SYM("box2"), &b);
    dictionary_getlong(d, SYM("outletnum"), &out);
    dictionary_getlong(d, SYM("inletnum"), &in);
    t_object *ba = jpatcher_getboxfromid(x, a), *bb = jpatcher_getboxfromid(x, b);
    if (!ba || !bb) return nullptr;
    return (t_object *)jpatcher_getpatchline(x, (t_jbox *)ba, (long)out, (t_jbox *)bb, (long)in);
  }
  return nullptr;
}

// A symbol is read as a box id, an object as a pointer or moniker. What comes out must be a box,
// so a cord's moniker gives null.
extern "C" t_jbox *jpatcher_boxfromatom(t_jpatcher *x, t_atom *a) {
  if (!x || !a) return nullptr;
  t_object *o = nullptr;
  if (atom_gettype(a) == ATOM_SYMBOL) o = jpatcher_getboxfromid(x, atom_getsym(a));
  else if (atom_gettype(a) == ATOM_OBJECT) o = jpatcher_objectformoniker(x, (t_object *)atom_getobj(a));
  return is_box(o) ? (t_jbox *)o : nullptr;
}

// fn is called through a cast, so it must take exactly a cord and three pointers.
extern "C" void jpatcher_applytolines(t_jpatcher *x, method fn, void *a, void *b, void *c) {
  if (!fn) return;
  each_line(x, [&](t_jpatchline *l) { ((void (*)(t_jpatchline *, void *, void *, void *))fn)(l, a, b, c); });
}

/* ---- listeners, views, imbedding ---- */

extern "C" t_zek_err jpatcher_addboxlistener(t_jpatcher *x, t_object *o) {
  if (!x || !o) return -1;
  if (!x->boxlisteners) x->boxlisteners = linklist_new();
  return linklist_append(x->boxlisteners, o) >= 0 ? 0 : -1;
}

// Returns how many listeners are left, not an error code, except for -1 on bad arguments or when
// there is no list. The list is dropped with its last listener and made again by the next
// jpatcher_addboxlistener.
extern "C" t_zek_err jpatcher_removeboxlistener(t_jpatcher *x, t_object *o) {
  if (!x || !o || !x->boxlisteners) return -1;
  linklist_chuckobject(x->boxlisteners, o);
  long left = linklist_getsize(x->boxlisteners);
  if (left == 0) {
    linklist_chuck(x->boxlisteners);
    x->boxlisteners = nullptr;
  }
  return (t_zek_err)left;
}

// The atoms are an optional view index, counted from 0, then a message and its arguments: 1 foo 3
// sends foo 3 to the second view. Without an index the message goes to each view, and the last
// one's result is returned.
extern "C" t_zek_err jpatcher_view(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  if (!x || ac < 1 || !av) return 0;
  long only = -1, i = 0;
  if (atom_gettype(av) == ATOM_LONG) {
    only = (long)atom_getlong(av);
    i = 1;
  }
  if (i >= ac || atom_gettype(av + i) != ATOM_SYMBOL) return 0;
  t_symbol *msg = atom_getsym(av + i);
  t_zek_err result = 0;
  long n = 0;
  each_view(x, [&](t_object *v) {
    if (only < 0 || n == only) result = object_method_typed(v, msg, ac - i - 1, av + i + 1, nullptr);
    n++;
  });
  return result;
}

// Tells a patcher which box holds it, then passes that on to its boxes, its views and its
// listeners. A patcher already in a box is refused unless allowmod is set.
extern "C" void jpatcher_imbed(t_jpatcher *x, t_object *box) {
  if (!x) return;
  if (x->box && !x->allowmod) {
    object_error((t_object *)x, "patcher: already in a box");
    return;
  }
  x->box = box;
  for (t_jbox *b : zek_patcher::items<t_jbox>(x->boxes)) {
    t_object *o = jbox_getobject(b);
    /* a patcher inside is held by its own box, not by ours */
    if (o && object_classname(o) == SYM("jpatcher")) continue;
    if (o && o != (t_object *)b && zgetfn(o, SYM("imbed"))) object_method(o, SYM("imbed"), box);
    else if (zgetfn((t_object *)b, SYM("imbed"))) object_method(b, SYM("imbed"), box);
  }
  jpatcher_patchernotify(x, SYM("imbed"));
  object_notify(x, SYM("imbed"), box);
  t_object *outer = jbox_get_patcher(box);
  if (zek_patcher::is_patcher(outer)) {
    t_jpatcher *p = (t_jpatcher *)outer;
    // Flags are taken from the outer patcher where this one has 0; one already set is kept and
    // nothing is cleared.
    if (!x->noedit) x->noedit = p->noedit;
    if (!x->abstraction) x->abstraction = p->abstraction;
    if (!x->allowmod) x->allowmod = p->allowmod;
  }
}
