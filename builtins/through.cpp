/* Named message hubs: the object bound to a name's symbol fans cordless
   messages out to the receives of that name, newest first, and keeps the
   value storage shared by the value boxes of the name.  Receives under
   another scheduler sit on peer hubs; a send off the main thread reaches
   a peer of a different scheduler through a zero-delay scheduled call.
   Hubs are made and freed where boxes are (main thread); sending takes
   no lock. */
#include "builtins/builtins.h"
#include "zek/zek_through.h"

namespace {

// Null until the first hub is made; through_is relies on that to answer false before the class
// exists.
t_messlist *s_through_class;
t_symbol *s_handlesend, *s_S;

// One send, packed so that linklist_funall can hand it to deliver_peer through a single pointer.
// It lives on the sender's stack and borrows argv, so it must not be kept after the send returns.
struct SendRecord {
  t_scheduler *sched;
  long flags;
  t_symbol *sel;
  long argc;
  t_atom *argv;
};

// Outlet calls take a short count: -5 becomes 0 and 40000 becomes 32767, instead of wrapping in
// the cast.
short clamp_count(long argc) { return (short)(argc < 0 ? 0 : argc > SHRT_MAX ? SHRT_MAX : argc); }

// Called directly by deliver and also as the scheduled method, so its arguments must stay in step
// with the schedule_delay call. An int or float without an atom goes out as 0.
void through_sendit(t_through *x, t_symbol *sel, short argc, t_atom *argv) {
  if (sel == ps_bang) outlet_bang(x->t_out);
  else if (sel == ps_int) outlet_int(x->t_out, argc > 0 ? atom_getlong(argv) : 0);
  else if (sel == ps_float) outlet_float(x->t_out, argc > 0 ? atom_getfloat(argv) : 0);
  else if (sel == ps_list) outlet_list(x->t_out, ps_list, argc, argv);
  else outlet_anything(x->t_out, sel, argc, argv);
}

void deliver(t_through *h, const SendRecord &r) {
  // Direct delivery happens when the sender's scheduler is null, the hub has none, or both are the
  // same. Otherwise the message is scheduled, except that THROUGH_FLAG_PRESET drops it for that
  // hub.
  if (!r.sched || !h->t_sched || r.sched == h->t_sched) {
    through_sendit(h, r.sel, clamp_count(r.argc), r.argv);
  } else if (!(r.flags & THROUGH_FLAG_PRESET)) {
    schedule_delay(h, (method)through_sendit, 0, r.sel, clamp_count(r.argc), r.argv);
  }
}

long deliver_peer(void *peer, void *data) {
  deliver((t_through *)peer, *(const SendRecord *)data);
  return 0;
}

/* Sent to the symbol itself (a message line with a receiver name). */
void through_bang(t_through *x) { through_scheduler_bang(x, scheduler_get(), nullptr, 0); }
// Like its neighbours, passes the current scheduler, no listener and no flags, so no handlesend
// call follows.
void through_int(t_through *x, long n) { through_scheduler_int(x, scheduler_get(), nullptr, 0, n); }
void through_float(t_through *x, double f) { through_scheduler_float(x, scheduler_get(), nullptr, 0, f); }
void through_list(t_through *x, t_symbol *s, long ac, t_atom *av) {
  through_scheduler_list(x, scheduler_get(), nullptr, 0, s, ac, av);
}
void through_anything(t_through *x, t_symbol *s, long ac, t_atom *av) {
  through_scheduler_anything(x, scheduler_get(), nullptr, 0, s, ac, av);
}

void through_free(t_through *x) {
  if (x->t_storage) sysmem_freeptr(x->t_storage);
  x->t_storage = nullptr;
  x->t_storecount = 0;
  // A peer carries the same t_name, but the symbol points at the main hub. The comparison keeps
  // the freeing of a peer from unbinding the name.
  if (x->t_name && x->t_name->s_thing == &x->t_ob) x->t_name->s_thing = nullptr;
  if (x->t_peers) object_free(x->t_peers);
  x->t_peers = nullptr;
}

void through_define(void *) {
  c_new(gensym("through"), (method)through_free, (short)sizeof(t_through), 0, 1);
  addbang((method)through_bang);
  addint((method)through_int);
  addfloat((method)through_float);
  addmess((method)through_list, "list", ATOM_VARIABLE, 0);
  addanything((method)through_anything);
  s_handlesend = gensym("handlesend");
  s_S = gensym("#S");
}

t_through *make_hub(t_symbol *name, t_scheduler *sched) {
  t_through *x = (t_through *)obj_new(&s_through_class, through_define);
  if (!x) return nullptr;
  x->t_out = outlet_new(x, nullptr);
  x->t_name = name;
  // The count starts at 0 and the caller raises it: through_new sets 1 for a main hub, through_add
  // adds one per receiver on a peer.
  x->t_refcount = 0;
  x->t_storage = nullptr;
  x->t_storecount = 0;
  x->t_sched = sched;
  x->t_peers = nullptr;
  /* a peer's scheduled calls run on the scheduler it serves, never on
     whichever scheduler the sending thread happens to drive */
  if (sched) object_obex_storeflags(x, s_S, (t_object *)sched, 1);
  return x;
}

}  // namespace

extern "C" long through_is(t_object *x) {
  return x && s_through_class && object_valid(x) &&
         object_class(x) == (t_class *)s_through_class[0].m_sym;
}

// Finds or makes the main hub of a name and takes one reference, to be given back with
// through_detach. A name bound to some other kind of object yields an error and null, and that
// object is left alone.
extern "C" t_through *through_new(t_symbol *name) {
  if (!name) return nullptr;
  t_object *thing = name->s_thing;
  if (!thing) {
    t_through *x = make_hub(name, nullptr);
    if (!x) return nullptr;
    name->s_thing = &x->t_ob;
    x->t_refcount = 1;
    return x;
  }
  if (through_is(thing)) {
    t_through *x = (t_through *)thing;
    x->t_refcount++;
    return x;
  }
  error("%s: already exists", name->s_name);
  return nullptr;
}

extern "C" void through_detach(t_through *x) {
  if (!x) return;
  if (--x->t_refcount <= 0) freeobject(x);
}

// Searches the peers only, never x itself, and returns null when there is no list yet.
extern "C" t_through *through_findpeer(t_through *x, t_scheduler *s) {
  if (!x || !x->t_peers) return nullptr;
  for (long i = 0, n = linklist_getsize(x->t_peers); i < n; i++) {
    t_through *p = (t_through *)linklist_getindex(x->t_peers, i);
    if (p && p->t_sched == s) return p;
  }
  return nullptr;
}

// Without a scheduler the receiver joins the main hub, whose count is not touched here because
// through_new already took the reference. With one, it joins that scheduler's peer, made on first
// use. A null x ends in the bug report below.
extern "C" void through_add(t_through *x, t_scheduler *s, t_object *receiver) {
  if (x && !s) {
    outlet_add(x->t_out, receiver);
    return;
  }
  t_through *peer = through_findpeer(x, s);
  if (x && !peer) {
    if (!x->t_peers) {
      x->t_peers = linklist_new();
      if (x->t_peers) linklist_flags(x->t_peers, 1);
    }
    peer = x->t_peers ? make_hub(x->t_name, s) : nullptr;
    if (peer) linklist_append(x->t_peers, peer);
  }
  if (!peer) {
    bug("through_add: peer is NULL!");
    return;
  }
  // A peer's count is its number of receivers: a new peer goes from 0 to 1 here, and through_rm
  // takes the same step back.
  peer->t_refcount++;
  outlet_add(peer->t_out, receiver);
}

extern "C" void through_rm(t_through *x, t_scheduler *s, t_object *receiver) {
  if (!x) return;
  if (!s) {
    outlet_rm(x->t_out, receiver);
    return;
  }
  t_through *peer = through_findpeer(x, s);
  if (!peer) return;
  outlet_rm(peer->t_out, receiver);
  if (--peer->t_refcount <= 0) {
    // chuckobject takes the peer out of the list without freeing it, so the next line frees it
    // exactly once and the list keeps no stale pointer.
    linklist_chuckobject(x->t_peers, peer);
    freeobject(peer);
  }
}

// Replaces the shared storage without keeping the old atoms, and pointers to the old block become
// invalid. The new atoms are uninitialised, so the caller must fill them. A count of 0 or less, or
// a failed allocation, leaves null storage and a count of 0.
extern "C" t_atom *through_newdata(t_through *x, long count) {
  if (!x) return nullptr;
  if (x->t_storage) sysmem_freeptr(x->t_storage);
  x->t_storecount = 0;
  x->t_storage = count > 0 ? (t_atom *)sysmem_newptr(count * (long)sizeof(t_atom)) : nullptr;
  if (x->t_storage) x->t_storecount = count;
  return x->t_storage;
}

extern "C" void through_scheduler_sendit(t_through *x, t_scheduler *s, t_object *listener, long flags,
                                         t_symbol *sel, long argc, t_atom *argv) {
  if (!x || !sel) return;
  // On the main thread the scheduler is recorded as null, which makes deliver call each hub
  // directly, whatever scheduler it serves.
  SendRecord r{systhread_ismainthread() ? nullptr : s, flags, sel, argc, argv};
  deliver(x, r);
  if (x->t_peers) linklist_funall(x->t_peers, deliver_peer, &r);
  // The listener hears of the send after the hubs were served or scheduled, and gets the count
  // unclamped.
  if (listener) object_method(listener, s_handlesend, x->t_name, sel, argc, argv);
}

extern "C" void through_scheduler_bang(t_through *x, t_scheduler *s, t_object *listener, long flags) {
  through_scheduler_sendit(x, s, listener, flags, ps_bang, 0, nullptr);
}

extern "C" void through_scheduler_int(t_through *x, t_scheduler *s, t_object *listener, long flags,
                                      t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  through_scheduler_sendit(x, s, listener, flags, ps_int, 1, &a);
}

extern "C" void through_scheduler_float(t_through *x, t_scheduler *s, t_object *listener, long flags,
                                        double f) {
  t_atom a;
  atom_setfloat(&a, f);
  through_scheduler_sendit(x, s, listener, flags, ps_float, 1, &a);
}

// The selector passed in is ignored: the message goes out as ps_list, which through_sendit sends
// with outlet_list.
extern "C" void through_scheduler_list(t_through *x, t_scheduler *s, t_object *listener, long flags,
                                       t_symbol *, long argc, t_atom *argv) {
  through_scheduler_sendit(x, s, listener, flags, ps_list, argc, argv);
}

extern "C" void through_scheduler_anything(t_through *x, t_scheduler *s, t_object *listener, long flags,
                                           t_symbol *sel, long argc, t_atom *argv) {
  through_scheduler_sendit(x, s, listener, flags, sel, argc, argv);
}
