/* The colour record: setting, copying, comparing, clipping, atoms, and the
   colour attribute setters that user-interface classes install. */
#include "graphics/drawing/jgraphics_calls.h"

#include <cmath>
#include <cstring>

// Moves a colour of four doubles between records, atom lists and object attributes. Reading from
// atoms narrows each channel to float, and three values without an alpha give an opaque colour.
// The two attribute setters at the end form a chain: the 0 to 255 form scales and clips its
// arguments, then passes them to the attribute its alias names or, without a usable alias, to the
// float setter, which writes straight into the object's memory.
static double clip_unit(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

extern "C" void jrgba_set(t_jrgba *c, double r, double g, double b, double a) { *c = {r, g, b, a}; }

extern "C" void jrgba_copy(t_jrgba *dst, const t_jrgba *src) {
  if (dst && src) *dst = *src;
}

// Returns 1 for equal, unlike strcmp, and 0 if either pointer is null. The test is exact, so a
// channel read from atoms as the float 0.1 differs from a double 0.1.
extern "C" long jrgba_compare(const t_jrgba *a, const t_jrgba *b) {
  if (!a || !b) return 0;
  return (a->red == b->red && a->green == b->green && a->blue == b->blue && a->alpha == b->alpha) ? 1 : 0;
}

extern "C" void jgraphics_clip_rgba(t_jrgba *c) {
  c->red = clip_unit(c->red);
  c->green = clip_unit(c->green);
  c->blue = clip_unit(c->blue);
  c->alpha = clip_unit(c->alpha);
}

extern "C" void jrgba_to_atoms(const t_jrgba *c, t_atom *av) {
  atom_setfloat(av + 0, c->red);
  atom_setfloat(av + 1, c->green);
  atom_setfloat(av + 2, c->blue);
  atom_setfloat(av + 3, c->alpha);
}

extern "C" long atoms_to_jrgba(long ac, const t_atom *av, t_jrgba *c) {
  if (ac < 3) return -1;
  c->red = (float)atom_getfloat(av + 0);
  c->green = (float)atom_getfloat(av + 1);
  c->blue = (float)atom_getfloat(av + 2);
  c->alpha = ac > 3 ? (float)atom_getfloat(av + 3) : 1.0;
  return 0;
}

extern "C" long object_attr_getjrgba(void *o, t_symbol *attr, t_jrgba *c) {
  double v[4] = {c->red, c->green, c->blue, c->alpha};
  long n = object_attr_getdouble_array(o, attr, 4, v);
  if (n <= 0) return 1;
  n = std::min(n, 4L);
  if (n >= 1) c->red = v[0];
  if (n >= 2) c->green = v[1];
  if (n >= 3) c->blue = v[2];
  // Three values mean a colour without alpha, which is opaque; one or two values replace only
  // those channels and keep the alpha c came in with.
  c->alpha = n == 3 ? 1.0 : (n >= 4 ? v[3] : c->alpha);
  return 0;
}

extern "C" long object_attr_setjrgba(void *o, t_symbol *attr, const t_jrgba *c) {
  double v[4] = {c->red, c->green, c->blue, c->alpha};
  return object_attr_setdouble_array(o, attr, 4, v);
}

/* The setter writes four doubles at the attribute's offset, so it takes
   only attributes declared to hold at least four float64 values. */
extern "C" t_zek_err jgraphics_attr_setrgba(void *o, void *attr, long ac, t_atom *av) {
  if (!o || !attr) return 0;
  auto offset = (t_ptr_int)object_method(attr, gensym("getoffset"));
  if (offset == 0) return 0;
  auto *type = (t_symbol *)object_method(attr, gensym("gettype"));
  auto size = (t_ptr_int)object_method(attr, gensym("getsize"));
  if (type != gensym("float64") || size < 4) {
    auto *name = (t_symbol *)object_method(attr, gensym("getname"));
    error("jgraphics_attr_setrgba: attribute %s does not hold four float64 values", name ? name->s_name : "?");
    return -1;
  }
  double v[4] = {0, 0, 0, 1};
  // Channels not given keep their defaults, so a single 0.5 stores 0.5, 0, 0, 1. Values are not
  // clipped here.
  for (long i = 0; i < ac && i < 4; i++) v[i] = (float)atom_getfloat(av + i);
  memcpy((char *)o + offset, v, sizeof v);
  return 0;
}

extern "C" t_zek_err jgraphics_attr_setrgb_alias(void *o, void *attr, long ac, t_atom *av) {
  t_atom out[4];
  for (long i = 0; i < 3; i++) {
    // 51 becomes 0.2; 300 becomes about 1.18 and is clipped to 1 below. A missing channel is 0.
    double v = i < ac ? atom_getlong(av + i) / 255.0 : 0;
    atom_setfloat(out + i, clip_unit(v));
  }
  atom_setfloat(out + 3, 1);
  t_symbol *alias = object_attr_getsym(attr, gensym("alias"));
  if (alias && alias != gensym("attrname") && alias != gensym(""))
    return object_attr_setvalueof(o, alias, 4, out);
  return jgraphics_attr_setrgba(o, attr, 4, out);
}
