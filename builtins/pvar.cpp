/* pvar: stands for the box of its patcher that carries a scripting name.
   Messages go to that box's object (looked up afresh each time); the
   object's outlets are wired to the pvar's outlets without visible cords.
   Main thread. */
#include <cstring>

#include "kernel/objects/upcalls.h"
#include "builtins/builtins.h"
#include "kernel/objects/live_objects.h"
#include "zek/zek_loadbang.h"

extern "C" {
/* the patcher's box of a scripting name */
}

namespace {

// Forwards messages to a named box's object and relays that object's output. Input handlers pack
// their value into atoms and go through pvar_anything, which resolves the name with lookup; output
// needs no handler, because connect attaches the pvar's own outlets to the target's outlets. After
// creation, connected, connected_ref and sources change together in connect and disconnect, and
// sources[i] pairs with outs[i] for i below count. Wiring is tried at creation, again at loadbang
// while pending is set, and whenever the name changes or pvar_connectsym reports it.
struct t_pvar {
  t_object ob;
  t_symbol *name;
  t_outlet **sources;
  t_object *connected;
  int32_t count;
  t_outlet **outs;
  char pending;
  t_object *patcher;
  zek::LiveRef connected_ref; /* whether the wired object still lives */
};

t_messlist *s_pvar_class;
t_symbol *S(const char *s) { return gensym(s); }

t_object *lookup(t_pvar *x) {
  // An empty name means unnamed, and a pvar made outside a patcher has a null patcher; both
  // resolve to nothing, so callers need just the one null test.
  if (!x->name || !x->name->s_name[0] || !x->patcher) return nullptr;
  t_object *box = zek::up::jpatcher_pvar_lookup(x->patcher, x->name);
  return box ? zek::up::jbox_get_object(box) : nullptr;
}

bool connected_live(t_pvar *x) { return x->connected && x->connected_ref.get(); }

void disconnect(t_pvar *x) {
  if (g_zek_debug) post("disconnect %s", x->name->s_name);
  /* the sources are outlets of the wired object: leave them alone once it
     is gone (its outlets went with it, taking the cords) */
  bool live = connected_live(x);
  // Cleared after live was taken, because connected_live reads both of these fields.
  x->connected = nullptr;
  x->connected_ref.set(nullptr);
  for (int32_t i = 0; i < x->count; i++) {
    // The pair must match the one given to outlet_add in connect: the target's outlet and the pvar
    // outlet of the same index.
    if (x->sources[i] && live) outlet_rm(x->sources[i], (t_object *)x->outs[i]);
    x->sources[i] = nullptr;
  }
}

void connect(t_pvar *x, t_object *o) {
  // Old wiring goes first, since the loop below overwrites sources and the old outlets could then
  // no longer be detached.
  if (x->connected) disconnect(x);
  if (g_zek_debug) post("pvar_connect %s", x->name->s_name);
  x->connected = o;
  x->connected_ref.set(o);
  int32_t j = 0;
  // Stops at the shorter side: with count 4 and a target of 2 outlets, sources[0] and sources[1]
  // are filled while 2 and 3 stay null, which pvar_assist shows as not in use.
  for (t_outlet *src = outlet_nth(o, 0); src && j < x->count; src = outlet_nth(o, j)) {
    x->sources[j] = src;
    outlet_add(src, (t_object *)x->outs[j]);
    j++;
  }
  x->pending = 0;
}

void pvar_anything(t_pvar *x, t_symbol *s, long ac, t_atom *av) {
  if (t_object *o = lookup(x)) typedmess(o, s, (short)ac, av);
}
void pvar_bang(t_pvar *x) { pvar_anything(x, S("bang"), 0, nullptr); }
void pvar_int(t_pvar *x, long n) {
  t_atom a;
  atom_setlong(&a, (t_atom_long)n);
  pvar_anything(x, S("int"), 1, &a);
}
void pvar_float(t_pvar *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  pvar_anything(x, S("float"), 1, &a);
}
void pvar_list(t_pvar *x, t_symbol *, long ac, t_atom *av) { pvar_anything(x, S("list"), ac, av); }
void pvar_preset(t_pvar *x) { pvar_anything(x, S("preset"), 0, nullptr); }

void pvar_loadbang(t_pvar *x) {
  // Set by pvar_new when the named box was not found yet. If it is still not found here, pending
  // stays set and a later loadbang tries again.
  if (!x->pending) return;
  if (g_zek_debug) post("pvar_loadbang %s", x->name->s_name);
  if (t_object *o = lookup(x)) connect(x, o);
}

void pvar_setname(t_pvar *x, t_symbol *s) {
  if (!s) s = S("");
  if (s == x->name) return;
  // The old name must still be in place here, as both lookup and the debug post in disconnect read
  // it.
  if (lookup(x)) disconnect(x);
  x->name = s;
  if (t_object *o = lookup(x)) connect(x, o);
}

void pvar_assist(t_pvar *x, void *, long kind, long index, char *dst) {
  const char *state = lookup(x) ? "Connected" : "Disconnected";
  if (kind == builtins::ASSIST_INLET) {
    builtins::assist_write(dst, "Messages for Object %s (%s)", x->name->s_name, state);
    return;
  }
  // With a count of 0 sources is null, but the range test fails first and the array is not read.
  bool used = index >= 0 && index < x->count && x->sources[index];
  builtins::assist_write(dst, "Object %s (%s) output %ld (%s)", x->name->s_name, state, index + 1,
                         used ? "In Use" : "Not In Use");
}

void pvar_free(t_pvar *x) {
  /* the wired object's validity comes from the live set, never from a
     magic word read through a pointer that may be freed */
  if (lookup(x) || connected_live(x)) disconnect(x);
  if (x->sources) sysmem_freeptr(x->sources);
  if (x->outs) sysmem_freeptr(x->outs);
  if (x->patcher && object_valid(x->patcher)) object_method(x->patcher, S("deletepvar"), x);
}

void pvar_define(void *) {
  c_new(gensym("pvar"), (method)pvar_free, (short)sizeof(t_pvar), 0, 0);
  addbang((method)pvar_bang);
  addint((method)pvar_int);
  addfloat((method)pvar_float);
  addmess((method)pvar_list, "list", ATOM_VARIABLE, 0);
  addmess((method)pvar_preset, "preset", 0);
  addmess((method)pvar_loadbang, "loadbang", 0);
  addmess((method)pvar_setname, "setname", ATOM_SYMBOL_DEFAULT, 0);
  addmess((method)pvar_assist, "assist", ATOM_UNTYPED, 0);
  addanything((method)pvar_anything);
}

}  // namespace

extern "C" void *pvar_new(t_symbol *, long ac, t_atom *av) {
  t_pvar *x = (t_pvar *)box_obj_new(&s_pvar_class, pvar_define);
  if (!x) return nullptr;
  x->count = 1;
  x->name = S("");
  x->sources = nullptr;
  x->outs = nullptr;
  x->connected = nullptr;
  x->connected_ref.set(nullptr);
  x->pending = 0;
  // Whatever #P is bound to at creation time is taken as the owning patcher, so it has to be read
  // here and kept.
  x->patcher = S("#P")->s_thing;
  if (x->patcher) object_method(x->patcher, S("addpvar"), x);
  // Accepted forms are a name, a name and a count, or a count alone: "foo 3" gives three outlets
  // for foo, "foo" gives one, and "3" gives three outlets with no name.
  if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL) {
    x->name = atom_getsym(av);
    if (ac > 1 && atom_gettype(av + 1) == ATOM_LONG) x->count = (int32_t)atom_getlong(av + 1);
  } else if (ac > 0 && atom_gettype(av) == ATOM_LONG) {
    x->count = (int32_t)atom_getlong(av);
  }
  if (x->count < 0) {
    error("pvar: bad outlet count argument");
    x->count = 0;
  }
  if (x->count > 0) {
    x->sources = (t_outlet **)sysmem_newptrclear(x->count * (long)sizeof(t_outlet *));
    x->outs = (t_outlet **)sysmem_newptrclear(x->count * (long)sizeof(t_outlet *));
    if (!x->sources || !x->outs) {
      // A zero count keeps disconnect from indexing an array that was not allocated, should
      // freeing the object lead there.
      x->count = 0;
      freeobject((t_object *)x);
      return nullptr;
    }
    for (int32_t i = x->count - 1; i >= 0; i--) x->outs[i] = outlet_new(x, nullptr);
  }
  // Runs after the outlets exist, because connect hands outs[j] to the target's outlets.
  if (x->name->s_name[0]) {
    if (t_object *o = lookup(x)) connect(x, o);
    else x->pending = 1;
  }
  return x;
}

extern "C" void pvar_connectsym(t_object *pvar, t_symbol *name) {
  t_pvar *x = (t_pvar *)pvar;
  // Names are compared as symbol pointers, which works because gensym gives one symbol per
  // spelling.
  if (!x || name != x->name) return;
  if (t_object *o = lookup(x)) connect(x, o);
}

extern "C" void pvar_disconnectsym(t_object *pvar, t_symbol *name) {
  t_pvar *x = (t_pvar *)pvar;
  if (!x || name != x->name) return;
  disconnect(x);
}
