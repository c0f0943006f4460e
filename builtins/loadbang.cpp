/* The loadbang queue and the patcher event boxes (loadbang, closebang,
   freebang, active, opened).  The queue is threaded through the patchers
   ("getnextloadbang", "setnextloadbang"); a pass takes the whole chain,
   so patchers queued while it runs wait for the next pass.  Main thread. */
#include <cstring>
#include <unordered_set>
#include <vector>

#include "builtins/builtins.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_loadbang.h"
#include "kernel/objects/upcalls.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_preferences.h"

extern "C" {
/* the application shell, the drawing layer and the patcher walks:
   reached once they are built */
}

namespace {

/* room for any path name the file layer writes */
const size_t ZEK_PATH_BUFFER = 4096;

t_object *s_head;
/* what the chain from s_head holds: queued twice, a patcher would link
   to itself and the chain would never end (never destroyed: patchers are
   freed until the very end) */
std::unordered_set<t_object *> &s_queued = *new std::unordered_set<t_object *>;
bool s_inpass;
long s_suspended;

t_symbol *S(const char *s) { return gensym(s); }

t_object *next_of(t_object *p) {
  t_object *next = nullptr;
  object_method(p, S("getnextloadbang"), &next);
  return next;
}
void set_next(t_object *p, t_object *next) { object_method(p, S("setnextloadbang"), next); }

/* Post-order walk below a patcher (subpatchers before their parent),
   through the boxes' "subpatcher" answers. */
void walk_postorder(t_object *p, void (*fn)(t_object *), int depth) {
  if (depth > 512) return;
  for (t_object *box = zek::up::jpatcher_get_firstobject(p); box; box = object_attr_getobj(box, S("nextobject"))) {
    t_object *obj = zek::up::jbox_get_object(box);
    if (!obj) continue;
    if (obj != p && object_classname(obj) == S("jpatcher")) {
      walk_postorder(obj, fn, depth + 1);
      fn(obj);
      continue;
    }
    long index = 0;
    while (t_object *sub = (t_object *)object_subpatcher(box, &index, nullptr)) {
      if (sub == p) break;
      walk_postorder(sub, fn, depth + 1);
      fn(sub);
    }
  }
}

void doloadbang(t_object *p) {
  object_method(p, S("loadbang"));
  object_method(p, S("clean"));
}
short doloadbang_fn(t_jpatcher *p, void *) {
  doloadbang((t_object *)p);
  return 0;
}

}  // namespace

extern "C" void loadbang_queueobject(t_object *patcher) {
  if (!patcher) return;
  if (!s_queued.insert(patcher).second) return;
  set_next(patcher, s_head);
  s_head = patcher;
}

extern "C" void loadbang_clearqueue(void) {
  if (g_zek_debug) post("loadbang_clearqueue");
  if (s_inpass) return;
  s_head = nullptr;
  s_queued.clear();
}

extern "C" void loadbang_dequeue(void) {
  t_object *p = s_head, *prev = nullptr;
  s_head = nullptr;
  s_queued.clear();
  while (p) {
    t_object *next = next_of(p);
    set_next(p, prev);
    prev = p;
    p = next;
  }
  s_inpass = true;
  if (g_zek_debug) post("loadbang_dequeue...");
  /* a patcher freed by an earlier patcher's loadbang unlinks itself from
     the head chain only; the reversed chain is checked before each step */
  for (p = prev; p;) {
    if (!object_valid(p)) break;
    doloadbang(p);
    if (!object_valid(p)) break;
    p = next_of(p);
  }
  s_inpass = false;
}

extern "C" void loadbang_deleteobject(t_object *patcher) {
  if (!s_queued.erase(patcher)) return;
  t_object *prev = nullptr;
  for (t_object *p = s_head; p; prev = p, p = next_of(p)) {
    if (p != patcher) continue;
    if (!prev) s_head = next_of(p);
    else set_next(prev, next_of(p));
    set_next(p, nullptr);
    break;
  }
}

extern "C" void loadbang_patcher(t_object *patcher) {
  if (!patcher) return;
  if (object_classname(patcher) == S("jpatcher")) {
    short result = 0;
    zek::up::jpatcher_traverse_flags((t_jpatcher *)patcher, doloadbang_fn, nullptr, &result, JPATCHER_TRAVERSE_POSTORDER);
    return;
  }
  walk_postorder(patcher, doloadbang, 0);
  doloadbang(patcher);
}

extern "C" void loadbang_suspend(void) {
  if (s_suspended == 0) loadbang_clearqueue();
  s_suspended++;
}
/* a resume without a suspend (reachable by message) is ignored, so the
   count never goes below 0 */
extern "C" void loadbang_resume(void) {
  if (s_suspended <= 0) return;
  if (--s_suspended == 0 && !(zek::up::loader_loadunderway())) loadbang_dequeue();
}
extern "C" long loadbang_suspended(void) { return s_suspended; }
extern "C" t_object *loadbang_queuehead(void) { return s_head; }

/* ---- the event boxes ---- */

namespace {

struct t_evbox {
  t_object ob;
  t_outlet *out;
};

t_messlist *s_loadbang_class, *s_closebang_class, *s_freebang_class, *s_active_class;

void ev_bang(t_evbox *x) { outlet_bang(x->out); }

void ev_assist_text(char *dst, long index, const char *text) {
  if (index == 0) builtins::assist_write(dst, "%s", text);
}

/* Command and Shift held keep a loading patcher's loadbang boxes quiet */
bool load_disabled() {
  const long command = 1, shift = 2;
  long mods = jkeyboard_getcurrentmodifiers();
  bool keep = zek::up::noloadbangdisable_get();
  return (mods & command) && (mods & shift) && !keep;
}

void loadbang_loadbang(t_evbox *x) {
  if (!load_disabled()) outlet_bang(x->out);
}
void loadbang_assist(t_evbox *, void *, long, long index, char *dst) {
  ev_assist_text(dst, index, " Outputs bang When Patcher Window is Loaded");
}
void loadbang_define(void *) {
  c_new(gensym("loadbang"), nullptr, (short)sizeof(t_evbox), 0, 0);
  addmess((method)loadbang_loadbang, "loadbang", 0);
  addbang((method)ev_bang);
  addmess((method)ev_bang, "dblclick", 0);
  addmess((method)loadbang_assist, "assist", ATOM_UNTYPED, 0);
}

void closebang_assist(t_evbox *, void *, long, long index, char *dst) {
  ev_assist_text(dst, index, " Sends bang When Patcher Window Is Closed");
}
void closebang_define(void *) {
  c_new(gensym("closebang"), nullptr, (short)sizeof(t_evbox), 0, 1);
  addbang((method)ev_bang);
  addmess((method)closebang_assist, "assist", ATOM_UNTYPED, 0);
}

void freebang_assist(t_evbox *, void *, long, long index, char *dst) {
  ev_assist_text(dst, index, " Sends bang When Patcher Is Freed");
}
void freebang_define(void *) {
  c_new(gensym("freebang"), nullptr, (short)sizeof(t_evbox), 0, 1);
  addmess((method)ev_bang, "freebang", 0);
  addmess((method)freebang_assist, "assist", ATOM_UNTYPED, 0);
}

void active_int(t_evbox *x, long n) { outlet_int(x->out, n != 0); }
void active_assist(t_evbox *, void *, long, long index, char *dst) {
  ev_assist_text(dst, index, " 1 When Window Active, O When Window Inactive");
}
void active_define(void *) {
  c_new(gensym("active"), nullptr, (short)sizeof(t_evbox), 0, 1);
  addint((method)active_int);
  addmess((method)active_assist, "assist", ATOM_UNTYPED, 0);
}

t_evbox *ev_new(t_messlist **cls, void (*define)(void *), bool int_outlet) {
  t_evbox *x = (t_evbox *)box_obj_new(cls, define);
  if (!x) return nullptr;
  x->out = int_outlet ? intout(x) : bangout(x);
  return x;
}

/* ---- opened ---- */

struct t_opened {
  t_object ob;
  t_outlet *path_out, *name_out, *type_out;
  t_qelem *q;
  uint32_t type;
  t_symbol *patchername;
  t_symbol *lastpath, *lastname, *lasttype;
  t_opened *next;
};

t_messlist *s_opened_class;
t_opened *s_opened_list;
const uint32_t ANY_TYPE = ZEK_FOURCC('-', '-', '-', '-');

void opened_send(t_opened *x) {
  t_atom a;
  atom_setsym(&a, x->lasttype);
  outlet_anything(x->type_out, S("symbol"), 1, &a);
  atom_setsym(&a, x->lastname);
  outlet_anything(x->name_out, S("symbol"), 1, &a);
  atom_setsym(&a, x->lastpath);
  outlet_anything(x->path_out, S("symbol"), 1, &a);
}

void opened_qfn(t_opened *x) {
  short old = lockout_set(1);
  opened_send(x);
  lockout_set(old);
}

void opened_assist(t_opened *, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_INLET) {
    if (index == 0) builtins::assist_write(dst, " bang Reports Opened Filename and Type");
    return;
  }
  static const char *const outs[] = {" Pathname", " Filename", " Four-character Type Code"};
  if (index >= 0 && index < 3) builtins::assist_write(dst, "%s", outs[index]);
}

void opened_free(t_opened *x) {
  for (t_opened **p = &s_opened_list; *p; p = &(*p)->next)
    if (*p == x) {
      *p = x->next;
      break;
    }
  if (x->q) qelem_free(x->q);
}

void opened_define(void *) {
  c_new(gensym("opened"), (method)opened_free, (short)sizeof(t_opened), 0, 0);
  addbang((method)opened_send);
  addmess((method)opened_assist, "assist", ATOM_UNTYPED, 0);
}

void opened_exec(t_opened *x, const char *name, short path, uint32_t type) {
  std::vector<char> full(ZEK_PATH_BUFFER, 0);
  x->lastname = S(name);
  if (path_topathname(path, name, full.data()) == 0) x->lastpath = S(full.data());
  else x->lastpath = S(name);
  char code[5] = {(char)(type >> 24), (char)(type >> 16), (char)(type >> 8), (char)type, 0};
  x->lasttype = S(code);
  if (x->patchername && x->patchername->s_name[0]) {
    std::vector<char> buf(ZEK_PATH_BUFFER, 0);
    char *file = buf.data();
    snprintf(file, buf.size(), "%s", x->patchername->s_name);
    short vol = 0;
    uint32_t outtype = 0;
    const uint32_t types[2] = {ZEK_FOURCC('z', 'e', 'k', 'b'), ZEK_FOURCC('T', 'E', 'X', 'T')};
    bool found = locatefile_extended(file, &vol, &outtype, types, 2) == 0;
    if (!found) {
      object_error(&x->ob, "can't open %s", x->patchername->s_name);
    } else {
      if (t_object *p = (t_object *)zek::up::fileload(file, vol)) object_method(p, S("front"));
    }
  }
  qelem_set(x->q);
}

}  // namespace

extern "C" void *loadbang_new(void) { return ev_new(&s_loadbang_class, loadbang_define, false); }
extern "C" void *closebang_new(void) { return ev_new(&s_closebang_class, closebang_define, false); }
extern "C" void *freebang_new(void) { return ev_new(&s_freebang_class, freebang_define, false); }
extern "C" void *active_new(void) { return ev_new(&s_active_class, active_define, true); }

extern "C" void *opened_new(t_symbol *type, t_symbol *patcher) {
  t_opened *x = (t_opened *)box_obj_new(&s_opened_class, opened_define);
  if (!x) return nullptr;
  x->type_out = outlet_new(x, nullptr);
  x->name_out = outlet_new(x, nullptr);
  x->path_out = outlet_new(x, nullptr);
  x->q = qelem_new(x, (method)opened_qfn);
  x->type = ANY_TYPE;
  if (type && type->s_name[0]) {
    /* a name shorter than four characters is padded with blanks */
    char c[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && type->s_name[i]; i++) c[i] = type->s_name[i];
    x->type = ZEK_FOURCC(c[0], c[1], c[2], c[3]);
  }
  x->patchername = patcher ? patcher : S("");
  x->lastpath = x->lastname = x->lasttype = S("");
  x->next = s_opened_list;
  s_opened_list = x;
  return x;
}

extern "C" long opened_load(const char *name, short path, uint32_t type) {
  if (!name) return 0;
  long any = 0;
  /* reporting may load a patcher that makes or frees opened objects:
     walk a copy of the list and skip objects gone meanwhile */
  std::vector<t_opened *> all;
  for (t_opened *x = s_opened_list; x; x = x->next) all.push_back(x);
  for (t_opened *x : all) {
    bool live = false;
    for (t_opened *y = s_opened_list; y && !live; y = y->next) live = y == x;
    if (!live || (x->type != type && x->type != ANY_TYPE)) continue;
    opened_exec(x, name, path, type);
    any = 1;
  }
  return any;
}
