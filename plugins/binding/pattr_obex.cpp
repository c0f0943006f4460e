/* The binding record "pattr_obex": binds its owner to the owner's box
   under a name, applies a requested name once the box is known (retrying
   up to ten times), and re-checks the box's name 250 ms after the box
   reports "free".  The class is shared by both state plug-ins and made by
   whichever loads first.  Main thread. */
#include "plugins/binding/pattr_common.h"

namespace {

// Counts re-arms, not attempts: with retries++ < 10 the first ten failures schedule another try
// and the eleventh reports the error. Both steps below share the counter, and apply_step clears it
// once the box is known.
enum { PATTR_OBEX_RETRIES = 10 };
constexpr double RECHECK_MS = 250.0;

t_class *s_class;

bool no_name(t_symbol *s) { return !s || !*s->s_name; }

// A nonzero result from object_obex_lookup means failure, so that and a null box both come back as
// null, which the callers treat as "not yet".
t_object *find_box(t_pattr_obex *r) {
  t_object *box = nullptr;
  if (object_obex_lookup(r->owner, pattr_sym.pound_b, &box) || !box) return nullptr;
  return box;
}

void give_up(t_pattr_obex *r) {
  object_error(r->owner, "error resolving object to box. unable to link object to pattr system");
}

// Runs from the qelem, or directly from recheck_step. The box has to be resolved first because the
// name setter it ends in refuses to work while r->box is null.
void apply_step(t_pattr_obex *r) {
  if (!r->box) r->box = find_box(r);
  if (!r->box) {
    if (r->retries++ < PATTR_OBEX_RETRIES) qelem_set(r->qelem);
    else give_up(r);
    return;
  }
  r->retries = 0;
  t_symbol *want = r->pending ? r->pending : pattr_sym.empty;
  // Cleared before the setter runs, so a request made while the name is being applied is kept for
  // the next step and not wiped afterwards.
  r->pending = pattr_sym.empty;
  object_attr_setsym(r->owner, pattr_sym.name, want);
}

void recheck_step(t_pattr_obex *r) {
  if (!r->box) r->box = find_box(r);
  if (!r->box) {
    if (r->retries++ < PATTR_OBEX_RETRIES) clock_fdelay(r->clock, RECHECK_MS);
    else give_up(r);
    return;
  }
  t_symbol *cur = pattr_common_jbox_get_varname(r->box);
  // Symbols are interned, so comparing pointers compares names. A null name and the empty symbol
  // count as equal; without that, an unnamed box would be renamed on each re-check.
  if (cur != r->name && !(no_name(cur) && no_name(r->name))) {
    r->pending = cur ? cur : pattr_sym.empty;
    apply_step(r);
  }
}

// Reached through object_new in pattr_obex_setup, which passes a null box; the steps above fill it
// in later.
void *obex_new(t_object *owner, t_object *patcher, t_object *box, t_symbol *name) {
  t_pattr_obex *r = (t_pattr_obex *)object_alloc(s_class);
  if (!r) return nullptr;
  r->owner = owner;
  r->patcher = patcher;
  r->box = box;
  r->name = name ? name : pattr_sym.empty;
  r->pending = pattr_sym.empty;
  r->retries = 0;
  r->qelem = qelem_new(r, (method)apply_step);
  r->clock = clock_new(r, (method)recheck_step);
  return r;
}

// Both timers are unset before they are freed, so a step still waiting cannot run on a freed
// record. The detach undoes the attachment made by pattr_obex_name.
void obex_free(t_pattr_obex *r) {
  if (r->box) object_detach_byptr(r->owner, r->box);
  if (r->qelem) {
    qelem_unset(r->qelem);
    qelem_free(r->qelem);
  }
  if (r->clock) {
    clock_unset(r->clock);
    object_free(r->clock);
  }
}

void *m_ispattr(t_object *) { return (void *)1; }
void *m_getb(t_object *x) {
  t_pattr_obex *r = pattr_obex_lookup(x);
  return r ? r->box : nullptr;
}
void *m_getp(t_object *x) {
  t_pattr_obex *r = pattr_obex_lookup(x);
  return r ? r->patcher : nullptr;
}
void *m_getn(t_object *x) {
  t_pattr_obex *r = pattr_obex_lookup(x);
  return r ? r->name : nullptr;
}
void m_bubble(t_object *x) { pattr_common_bubble(x, nullptr); }

}  // namespace

extern "C" void pattr_obex_register_class(void) {
  // The assignment is intended: a class already registered under this name is adopted, and a new
  // one is built when the lookup gives null.
  if ((s_class = class_findbyname(pattr_sym.nobox, pattr_sym.pattr_obex))) return;
  t_class *c = class_new("pattr_obex", (method)obex_new, (method)obex_free, (long)sizeof(t_pattr_obex), nullptr,
                         ATOM_UNTYPED, 0);
  class_register(pattr_sym.nobox, c);
  s_class = c;
}

// Gives null for a null object and for one without a record, so callers can pass their object
// straight in and test the result.
extern "C" t_pattr_obex *pattr_obex_lookup(t_object *object) {
  t_object *r = nullptr;
  if (!object || object_obex_lookup(object, pattr_sym.pattr_obex, &r)) return nullptr;
  return (t_pattr_obex *)r;
}

extern "C" void pattr_obex_init(t_class *c) {
  t_object *a = attribute_new("name", gensym("symbol"), 0, (method)pattr_obex_name_get, (method)pattr_obex_name);
  if (a) class_addattr(c, a);
  class_addmethod(c, (method)m_ispattr, "ispattr", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_getb, "getb", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_getp, "getp", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_getn, "getn", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_bubble, "bubble_now", ATOM_UNTYPED, 0);
}

// Call this while "#P" is still bound to the owner's patcher, since that is where the record takes
// it from. A repeated call without a name keeps the pending request and just queues the apply step
// again.
extern "C" t_pattr_obex *pattr_obex_setup(t_object *object, t_symbol *name) {
  t_pattr_obex *r = pattr_obex_lookup(object);
  if (!r) {
    r = (t_pattr_obex *)object_new(pattr_sym.nobox, pattr_sym.pattr_obex, object, pattr_sym.pound_p->s_thing,
                                   nullptr, name);
    if (!r) return nullptr;
    object_obex_store(object, pattr_sym.pattr_obex, (t_object *)r);
    r->pending = name ? name : pattr_sym.empty;
    // The constructor has stored the name as if it were applied. It is moved to pending, because
    // the setter skips the announcement when the box's name equals r->name.
    r->name = pattr_sym.empty;
  } else if (name) {
    r->pending = name;
  }
  qelem_set(r->qelem);
  return r;
}

// Changes the record alone: the box keeps its name and nothing is announced.
extern "C" void pattr_obex_setn(t_object *object, t_symbol *name) {
  if (t_pattr_obex *r = pattr_obex_lookup(object)) r->name = name ? name : pattr_sym.empty;
}

extern "C" void pattr_obex_notify(t_object *object, void *sender, t_symbol *message) {
  t_pattr_obex *r = pattr_obex_lookup(object);
  if (r && sender && sender == r->box && message == pattr_sym.free_) clock_fdelay(r->clock, RECHECK_MS);
}

extern "C" t_zek_err pattr_obex_name(t_object *object, void *, long ac, t_atom *av) {
  t_pattr_obex *r = pattr_obex_lookup(object);
  if (!r || ac < 1 || !av || !r->box) return -1;
  t_symbol *want = atom_getsym(av);
  t_symbol *cur = pattr_common_jbox_get_varname(r->box);
  // A box name that already counts as a derivative of the requested one is kept. Otherwise the box
  // is renamed, with a unique symbol standing in for an empty request.
  if (!cur || !pattr_common_derivative_name(want, cur)) {
    if (no_name(want)) want = symbol_unique();
    if (object_attr_setsym(r->box, pattr_sym.varname, want)) {
      object_error(object, "pattr: could not change name");
      return -1;
    }
    // Read back from the box, so the record holds the name the box really has and not the one
    // asked for.
    cur = pattr_common_jbox_get_varname(r->box);
  }
  if (!cur || cur == r->name) return 0;
  object_attach_byptr(object, r->box);
  // Stored before the walk starts, so a getn sent during the announcement answers with the new
  // name.
  r->name = cur;
  pattr_common_bubble(object, pattr_sym.pattr_new);
  return 0;
}

// An owner without a record yields the empty symbol, not an error; -1 is kept for missing pointers
// and a failed allocation.
extern "C" t_zek_err pattr_obex_name_get(t_object *object, void *, long *ac, t_atom **av) {
  t_pattr_obex *r = pattr_obex_lookup(object);
  if (!ac || !av) return -1;
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc)) return -1;
  atom_setsym(*av, r ? r->name : pattr_sym.empty);
  *ac = 1;
  return 0;
}
