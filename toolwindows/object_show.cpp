/* Bringing an object to the user's eye: the patcher view that shows it
   (a window of its own is preferred to the view inside a bpatcher box),
   a brief tint of its box there, or the inspector for it.  Keeps no
   state.  Main thread. */
#include <vector>

#include "kernel/objects/live_objects.h"
#include "toolwindows/jzekwindow_private.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"

namespace {

// Finds the patcher view that displays an object, then tints objects there or opens the inspector
// on them. object_reveal does the finding for the other entry points: with open set it may bring
// up a window, with 0 it only reports a view that already exists. Those entry points choose the
// view by the first object alone and then apply the request to the whole array.
t_symbol *S(const char *s) { return gensym(s); }

// Looks for the object's own "#P" entry, then, for a box only, for that of the object it holds.
// Others stop at the box test, since jbox_get_object needs a box.
t_object *patcher_of(t_object *obj) {
  t_object *p = nullptr;
  if (object_obex_lookup(obj, S("#P"), &p) == 0 && p) return p;
  t_class *c = object_class(obj);
  bool isbox = object_classname(obj) == S("newobj") || (c && (c->c_flags & 0x10));
  if (!isbox) return nullptr;
  t_object *held = jbox_get_object(obj);
  if (!held) return nullptr;
  p = nullptr;
  if (object_obex_lookup(held, S("#P"), &p) == 0 && p) return p;
  return nullptr;
}

/* a patcher answers "getassoc" through its out argument, not its result */
t_object *patcher_assoc(t_object *p) {
  t_object *assoc = nullptr;
  object_method(p, S("getassoc"), &assoc);
  return assoc;
}

// Null when the assoc is missing, no longer live or has no "openassoc" method; object_reveal then
// makes a view itself.
t_object *open_assoc(t_object *p) {
  t_object *assoc = patcher_assoc(p);
  if (!assoc || !zek::live(assoc) || !zgetfn(assoc, S("openassoc"))) return nullptr;
  return (t_object *)object_method(assoc, S("openassoc"), p);
}

}  // namespace

extern "C" t_object *object_reveal(t_object *obj, long open) {
  if (!obj || !zek::live(obj)) return nullptr;
  t_object *p = patcher_of(obj);
  if (!p) return nullptr;
  t_object *view = nullptr;
  // Only a patcher inside a bpatcher needs the search, because its views can be embedded ones or
  // windows of its own.
  if (open && jpatcher_containedwithin((t_jpatcher *)p, S("bpatcher"), 1)) {
    long numviews = object_attr_getlong(p, S("numviews"));
    t_object *embedded = nullptr;
    bool own = false;
    for (long i = 0; i < numviews; i++) {
      t_object *v = (t_object *)object_method(p, S("getnthview"), (void *)(t_ptr_int)i);
      if (!v) break;
      t_object *holder = (t_object *)object_method(v, S("getholder"));
      if (holder && object_classname(holder) == S("bpatcher_holder")) {
        // The first embedded view is kept as a fallback while the search goes on: with two
        // embedded views followed by a window, the window is chosen.
        if (!embedded) embedded = v;
        continue;
      }
      view = v;
      own = true;
      break;
    }
    if (!own) {
      view = open_assoc(p);
      if (!view) {
        t_atom a;
        atom_setobj(&a, p);
        view = (t_object *)object_new_typed(S("nobox"), S("patcherview"), 1, &a);
      }
    }
    // Last resort, when neither the assoc nor a new patcherview gave a view.
    if (!view && embedded) view = embedded;
  } else {
    view = jpatcher_get_firstview(p);
    // Without open nothing is brought up: the caller gets the existing view or null, which
    // object_show_ifvisible depends on.
    if (!open) return view;
  }
  t_object *assoc = patcher_assoc(p);
  if (assoc && zek::live(assoc) && zgetfn(assoc, S("openassoc"))) {
    // An assoc that can open the patcher comes before the view found above. If it returns null,
    // the patcher itself is made visible below.
    if (t_object *v = (t_object *)object_method(assoc, S("openassoc"), p)) return v;
  } else if (view) {
    object_method(view, S("vis"));
    return view;
  }
  object_method(p, S("vis"));
  return jpatcher_get_firstview(p);
}

extern "C" void object_tinge(t_object *view, long n, t_object **objs) {
  if (!view || !objs || n <= 0) return;
  /* the request's atom buffer holds 256: the rest are left out, once said */
  if (n > OBJECT_TINGE_MAX) {
    object_warn(view, "tinge: %ld objects, only the first %d are highlighted", n, (int)OBJECT_TINGE_MAX);
    n = OBJECT_TINGE_MAX;
  }
  // A fixed array on the stack, which is why n is cut down first.
  t_atom av[OBJECT_TINGE_MAX];
  for (long i = 0; i < n; i++) atom_setobj(av + i, objs[i]);
  object_method(view, S("tinge"), (void *)(t_ptr_int)n, av, (void *)1, (void *)1, (void *)0);
}

extern "C" void object_show(long n, t_object **objs) {
  if (!objs || n <= 0 || !objs[0]) return;
  if (t_object *view = object_reveal(objs[0], 1)) object_tinge(view, n, objs);
}

extern "C" void object_show_ifvisible(long n, t_object **objs) {
  if (!objs || n <= 0 || !objs[0]) return;
  if (t_object *view = object_reveal(objs[0], 0)) object_tinge(view, n, objs);
}

extern "C" long object_inspect(long n, t_object **objs) {
  if (!objs || n <= 0 || !objs[0]) return 0;
  t_object *view = object_reveal(objs[0], 1);
  if (!view) return 0;
  std::vector<t_atom> boxes;
  for (long i = 0; i < n; i++) {
    t_object *box = nullptr;
    if (!objs[i] || !zek::live(objs[i])) continue;
    // Objects without a "#B" entry are left out, so the list may be empty; the inspector is still
    // called and the result is still 1.
    if (object_obex_lookup(objs[i], S("#B"), &box) == 0 && box) {
      t_atom a;
      atom_setobj(&a, box);
      boxes.push_back(a);
    }
  }
  t_atom rv;
  object_method_typed(view, S("inspector"), (long)boxes.size(), boxes.data(), &rv);
  return 1;
}
