/* "mgraphics": drawing messages onto the drawing calls.  The context is
   not the object's: a paint destroys it when it ends, so before each use
   it is looked up among the live contexts by pointer and serial, and a
   context that is gone counts as none. */
#include "zek/zek_mgraphics.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <unordered_map>

#include "graphics/drawing/jgraphics_calls.h"
#include "kernel/objects/live_objects.h"
#include "kernel/objects/upcalls.h"

namespace {

/* Per-argument relative conversions: H horizontal, V vertical, S length,
   '-' unchanged. */
struct Entry {
  // The message name; its symbol is also the key under which wrapped() finds this entry.
  const char *name;
  // The drawing function with its type erased; call() casts it back according to count.
  void *fn;
  const char *convert; /* null: none */
  // Arguments required after the context, all doubles. It must match the function's real
  // signature, because the cast in call() leaves the compiler nothing to check.
  int count;
  // True for the closed shapes that are filled at once when the object's autofill is on.
  bool autofill;
};

#define FN(f) (void *)(f)
// A convert string needs one letter for each argument, since wrapped() indexes it up to count. In
// "HVS--" for arc, the centre and the radius are converted while the two angles pass through.
// Scale factors, rotation and colours have no conversion at all.
const Entry kEntries[] = {
    {"new_path", FN(jgraphics_new_path), nullptr, 0, false},
    {"close_path", FN(jgraphics_close_path), nullptr, 0, false},
    {"path_roundcorners", FN(jgraphics_path_roundcorners), "S", 1, false},
    {"arc", FN(jgraphics_arc), "HVS--", 5, false},
    {"ovalarc", FN(jgraphics_ovalarc), "HVSS--", 6, false},
    {"arc_negative", FN(jgraphics_arc_negative), "HVS--", 5, false},
    {"curve_to", FN(jgraphics_curve_to), "HVHVHV", 6, false},
    {"rel_curve_to", FN(jgraphics_rel_curve_to), "SSSSSS", 6, false},
    {"line_to", FN(jgraphics_line_to), "HV", 2, false},
    {"move_to", FN(jgraphics_move_to), "HV", 2, false},
    {"rel_line_to", FN(jgraphics_rel_line_to), "SS", 2, false},
    {"rel_move_to", FN(jgraphics_rel_move_to), "SS", 2, false},
    {"rectangle", FN(jgraphics_rectangle), "HVSS", 4, true},
    {"rectangle_rounded", FN(jgraphics_rectangle_rounded), "HVSSSS", 6, true},
    {"ellipse", FN(jgraphics_ellipse), "HVSS", 4, true},
    {"translate", FN(jgraphics_translate), "SS", 2, false},
    {"scale", FN(jgraphics_scale), nullptr, 2, false},
    {"rotate", FN(jgraphics_rotate), nullptr, 1, false},
    {"save", FN(jgraphics_save), nullptr, 0, false},
    {"restore", FN(jgraphics_restore), nullptr, 0, false},
    {"push_group", FN(jgraphics_push_group), nullptr, 0, false},
    {"pop_group_to_source", FN(jgraphics_pop_group_to_source), nullptr, 0, false},
    {"set_source_rgba", FN(jgraphics_set_source_rgba), nullptr, 4, false},
    {"set_source_rgb", FN(jgraphics_set_source_rgb), nullptr, 3, false},
    {"scale_source_rgba", FN(jgraphics_scale_source_rgba), nullptr, 4, false},
    {"translate_source_rgba", FN(jgraphics_translate_source_rgba), nullptr, 4, false},
    {"set_line_width", FN(jgraphics_set_line_width), "S", 1, false},
    {"fill", FN(jgraphics_fill), nullptr, 0, false},
    {"fill_preserve", FN(jgraphics_fill_preserve), nullptr, 0, false},
    {"paint", FN(jgraphics_paint), nullptr, 0, false},
    {"paint_with_alpha", FN(jgraphics_paint_with_alpha), nullptr, 1, false},
    {"stroke", FN(jgraphics_stroke), nullptr, 0, false},
    {"stroke_preserve", FN(jgraphics_stroke_preserve), nullptr, 0, false},
};
#undef FN

t_class *s_class;
// Symbols are unique for each string, so the pointer serves as the key. The values point into
// kEntries, which is static and outlives every lookup.
std::unordered_map<t_symbol *, const Entry *> *s_table; /* lives as long as the process */

// Each user of the context has to come through here rather than read x->jgraphics. An address can
// be reused by a later context, so the pointer alone proves nothing and the serial stored by
// set_jgraphics must match too. On a mismatch both fields are cleared together.
t_jgraphics *context(t_mgraphics *x) {
  if (x->jgraphics && jgraphics_live_serial(x->jgraphics) == x->m_jgraphics_serial) return x->jgraphics;
  x->jgraphics = nullptr;
  x->m_jgraphics_serial = 0;
  return nullptr;
}

// Converts between pixels and relative coordinates, where the origin is the centre, y points up
// and runs from -1 to 1, and x runs from -aspect to aspect. For a size of 200 by 100 the aspect is
// 2: H(-2) is 0, H(0) is 100, H(2) is 200, V(1) is 0, V(-1) is 100 and S(1) is 50.
struct Mapping {
  double w, h, aspect;
  // False when either side is 0. Check it before using a conversion, because the inverses divide
  // by w and h.
  bool ok;
  explicit Mapping(const t_mgraphics *x)
      : w((double)x->size[0]), h((double)x->size[1]), aspect(h != 0 ? w / h : 0), ok(w != 0 && h != 0) {}
  double H(double v) const { return h * (aspect + v) / 2; }
  double V(double v) const { return (1 - v) * h / 2; }
  double S(double v) const { return h * v / 2; }
  // Undoes H: with 200 by 100, pixel 150 gives 2 * 2 * 150 / 200 - 2 = 1, and H(1) is 150 again.
  double invH(double px) const { return 2 * aspect * px / w - aspect; }
  double invV(double py) const { return 1 - 2 * py / h; }
};

bool relative(const t_mgraphics *x) { return x->relative_coords != 0; }

// Calls the function with exactly count doubles. A count above 6 matches no case and draws
// nothing, so a longer function needs a new case here and a larger buffer in wrapped().
void call(const Entry &e, t_jgraphics *g, const double *v) {
  using D = double;
  switch (e.count) {
    case 0: ((void (*)(t_jgraphics *))e.fn)(g); break;
    case 1: ((void (*)(t_jgraphics *, D))e.fn)(g, v[0]); break;
    case 2: ((void (*)(t_jgraphics *, D, D))e.fn)(g, v[0], v[1]); break;
    case 3: ((void (*)(t_jgraphics *, D, D, D))e.fn)(g, v[0], v[1], v[2]); break;
    case 4: ((void (*)(t_jgraphics *, D, D, D, D))e.fn)(g, v[0], v[1], v[2], v[3]); break;
    case 5: ((void (*)(t_jgraphics *, D, D, D, D, D))e.fn)(g, v[0], v[1], v[2], v[3], v[4]); break;
    case 6: ((void (*)(t_jgraphics *, D, D, D, D, D, D))e.fn)(g, v[0], v[1], v[2], v[3], v[4], v[5]); break;
  }
}

// The one handler behind every message in kEntries: the symbol it was called with selects the
// entry. Arguments, context and size are checked in that order before anything is drawn, and the
// result is null whether or not the call succeeded. Surplus arguments are ignored.
void *wrapped(t_mgraphics *x, t_symbol *s, long ac, t_atom *av) {
  auto it = s_table->find(s);
  if (it == s_table->end()) return nullptr;
  const Entry &e = *it->second;
  if (ac < e.count) {
    error("mgraphics: not enough arguments for %s", s->s_name);
    return nullptr;
  }
  t_jgraphics *g = context(x);
  if (!g) {
    error("mgraphics: no jgraphics context");
    return nullptr;
  }
  // Room for the largest count in the table.
  double v[6];
  for (int i = 0; i < e.count; i++) v[i] = (double)atom_getfloat(av + i);
  if (relative(x) && e.convert) {
    Mapping m(x);
    if (!m.ok) {
      error("mgraphics: size is 0: relative coordinates need a width and a height");
      return nullptr;
    }
    for (int i = 0; i < e.count; i++) {
      char c = e.convert[i];
      v[i] = c == 'H' ? m.H(v[i]) : c == 'V' ? m.V(v[i]) : c == 'S' ? m.S(v[i]) : v[i];
    }
  }
  call(e, g, v);
  if (e.autofill && x->autofill) jgraphics_fill(g);
  return nullptr;
}

/* Queries.  Missing coordinates are 0; without a context (or a size, in
   relative form) every number of the reply is 0. */
double arg(long ac, t_atom *av, long i) { return i < ac ? (double)atom_getfloat(av + i) : 0; }

// Packs the numbers into a new atomarray and hands it over through rv, so a query can answer with
// several values. The local buffer limits n to 4.
void reply_floats(t_atom *rv, long n, const double *v) {
  t_atom a[4];
  for (long i = 0; i < n; i++) atom_setfloat(a + i, v[i]);
  atom_setobj(rv, (t_object *)atomarray_new(n, a));
}

t_zek_err get_current_point(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv) {
  double p[2] = {0, 0};
  if (t_jgraphics *g = context(x)) {
    Mapping m(x);
    if (!relative(x) || m.ok) {
      jgraphics_get_current_point(g, &p[0], &p[1]);
      // The context answers in pixels, so a caller using relative coordinates gets the point
      // converted back.
      if (relative(x)) p[0] = m.invH(p[0]), p[1] = m.invV(p[1]);
    }
  }
  reply_floats(rv, 2, p);
  return 0;
}

// In relative mode the point makes a round trip: to pixels, through the context's transform, then
// back to relative units. The transform works on pixels, so neither conversion can be skipped.
t_zek_err map_point(t_mgraphics *x, long ac, t_atom *av, t_atom *rv, bool to_device) {
  double p[2] = {0, 0};
  if (t_jgraphics *g = context(x)) {
    Mapping m(x);
    if (!relative(x) || m.ok) {
      p[0] = arg(ac, av, 0), p[1] = arg(ac, av, 1);
      if (relative(x)) p[0] = m.H(p[0]), p[1] = m.V(p[1]);
      if (to_device) jgraphics_user_to_device(g, &p[0], &p[1]);
      else jgraphics_device_to_user(g, &p[0], &p[1]);
      if (relative(x)) p[0] = m.invH(p[0]), p[1] = m.invV(p[1]);
    }
  }
  reply_floats(rv, 2, p);
  return 0;
}
t_zek_err user_to_device(t_mgraphics *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  return map_point(x, ac, av, rv, true);
}
t_zek_err device_to_user(t_mgraphics *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  return map_point(x, ac, av, rv, false);
}

// Stricter than the other queries: fewer than two arguments or a missing context returns -1 and
// leaves rv unset. Relative mode with a zero size answers 0, since no point can be placed.
t_zek_err in_fill(t_mgraphics *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  if (ac < 2) {
    error("mgraphics: in_fill needs x and y args");
    return -1;
  }
  t_jgraphics *g = context(x);
  if (!g) return -1;
  double px = arg(ac, av, 0), py = arg(ac, av, 1);
  if (relative(x)) {
    Mapping m(x);
    if (!m.ok) {
      atom_setlong(rv, 0);
      return 0;
    }
    px = m.H(px), py = m.V(py);
  }
  atom_setlong(rv, (t_atom_long)jgraphics_in_fill(g, px, py));
  return 0;
}

t_zek_err fill_extents(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv) {
  double e[4] = {0, 0, 0, 0};
  if (t_jgraphics *g = context(x)) {
    Mapping m(x);
    if (!relative(x) || m.ok) {
      jgraphics_fill_extents(g, &e[0], &e[1], &e[2], &e[3]);
      if (relative(x)) e[0] = m.invH(e[0]), e[1] = m.invV(e[1]), e[2] = m.invH(e[2]), e[3] = m.invV(e[3]);
    }
  }
  reply_floats(rv, 4, e);
  return 0;
}

// Swaps the two defaults set by mgraphics_new: autosketch goes from 1 to 0 and autopaint from 0 to
// 1.
void *init(t_mgraphics *x) {
  x->autosketch = 0;
  x->autopaint = 1;
  return nullptr;
}

void *redraw(t_mgraphics *x) {
  /* the owner may be gone, or not a box at all */
  zek::LiveRef owner;
  owner.obj = x->owner;
  owner.serial = x->m_owner_serial;
  void *b = owner.get();
  if (b && zek::up::is_box(b)) zek::up::jbox_redraw((t_jbox *)b);
  return nullptr;
}

// Takes a context only as an object atom; any other value, or no value, detaches the current one.
// A pointer that is not a live context yields serial 0 and is stored as null, so pointer and
// serial are either both set or both zero.
t_zek_err set_jgraphics(t_mgraphics *x, void *, long ac, t_atom *av) {
  t_jgraphics *g = ac > 0 && av && av->a_type == ATOM_OBJECT ? (t_jgraphics *)av->a_w.w_obj : nullptr;
  x->m_jgraphics_serial = g ? jgraphics_live_serial(g) : 0;
  x->jgraphics = x->m_jgraphics_serial ? g : nullptr;
  return 0;
}

/* a context that is gone reads as none */
t_zek_err get_jgraphics(t_mgraphics *x, void *attr, long *ac, t_atom **av) {
  // Called for its side effect: it nulls a stale pointer before the generic getter reads the
  // field.
  context(x);
  return attr_offset_get(x, attr, ac, av);
}

// Nothing to release, as the context and the owner are only borrowed.
void mgraphics_free(t_mgraphics *) {}

void add_wrapped(t_class *c, const Entry &e) {
  // All entries share one method, so the table filled below is what tells them apart. The entry's
  // address is kept, so e must refer to the static table and not to a copy.
  class_addmethod(c, (method)wrapped, e.name, ATOM_VARIABLE, 0);
  (*s_table)[gensym(e.name)] = &e;
}

void add_query(t_class *c, t_zek_err (*fn)(t_mgraphics *, t_symbol *, long, t_atom *, t_atom *), const char *name) {
  class_addmethod(c, (method)fn, name, ATOM_VARIABLE_RESULT, 0);
}

}  // namespace

extern "C" void mgraphics_initclass(void) {
  if (s_class) return;
  t_class *c = class_new("mgraphics", (method)mgraphics_new, (method)mgraphics_free, sizeof(t_mgraphics), nullptr,
                         ATOM_VARIABLE, 0);
  if (!c) return;
  s_table = new std::unordered_map<t_symbol *, const Entry *>;
  t_symbol *along = gensym("long");
  for (const char *n : {"autosketch", "autopaint", "autofill", "relative_coords"}) {
    // The fifth letter tells the four names apart: s, p, f, and t for relative_coords. A new name
    // in the list needs a letter of its own, or it would silently share another field.
    long offset = n[4] == 's' ? offsetof(t_mgraphics, autosketch)
                  : n[4] == 'p' ? offsetof(t_mgraphics, autopaint)
                  : n[4] == 'f' ? offsetof(t_mgraphics, autofill)
                                : offsetof(t_mgraphics, relative_coords);
    class_addattr(c, attr_offset_new(n, along, 0, nullptr, nullptr, offset));
  }
  class_addattr(c, attr_offset_array_new("size", along, 2, 0, nullptr, nullptr, 0, offsetof(t_mgraphics, size)));
  class_addattr(c, attr_offset_new("jgraphics", gensym("object"), 0, (method)get_jgraphics, (method)set_jgraphics,
                                   offsetof(t_mgraphics, jgraphics)));
  class_addmethod(c, (method)init, "init", 0);
  for (const Entry &e : kEntries) {
    add_wrapped(c, e);
    // Queries are registered right after certain drawing messages, so get_current_point lands
    // between path_roundcorners and arc. Renaming one of these entries would drop its queries
    // without an error.
    if (!strcmp(e.name, "path_roundcorners")) add_query(c, get_current_point, "get_current_point");
    if (!strcmp(e.name, "rotate")) {
      add_query(c, user_to_device, "user_to_device");
      add_query(c, device_to_user, "device_to_user");
    }
    if (!strcmp(e.name, "fill_preserve")) {
      add_query(c, in_fill, "in_fill");
      add_query(c, fill_extents, "fill_extents");
    }
  }
  class_addmethod(c, (method)redraw, "redraw", 0);
  class_register(gensym("nobox"), c);
  gensym("atomarray");
  // Set last, so a failed class_new leaves it null and the next call tries again.
  s_class = c;
}

extern "C" t_mgraphics *mgraphics_new(t_symbol *, long argc, t_atom *argv) {
  mgraphics_initclass();
  if (!s_class) return nullptr;
  auto *x = (t_mgraphics *)object_alloc(s_class);
  if (!x) return nullptr;
  x->autosketch = 1;
  x->autopaint = 0;
  x->autofill = 0;
  x->relative_coords = 0;
  x->jgraphics = nullptr;
  x->m_jgraphics_serial = 0;
  x->size[0] = x->size[1] = 0;
  x->owner = argc > 0 && argv && argv->a_type == ATOM_OBJECT ? argv->a_w.w_obj : nullptr;
  // Recorded now so that redraw() can tell later whether the owner still exists.
  x->m_owner_serial = x->owner ? zek::live_serial(x->owner) : 0;
  return x;
}
