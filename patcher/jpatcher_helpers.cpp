/* Colours, rects, points and sizes between attributes, atoms and
   dictionaries.  Atoms hold 32-bit floats, so every value passing
   through them is rounded to that precision.  Main thread. */
#include <cmath>
#include <cstring>

#include "patcher/patcher_upcalls.h"
#include "zek/zek.h"
#include "zek/zek_preferences.h"

extern "C" {
/* the application's palette and box-colour table */
}

namespace {

// One row per box-colour number, with 8-bit red, green and blue. Numbers count from 1, so number n
// is row n - 1.
const unsigned char kBoxColors[16][3] = {
    {255, 255, 255}, {204, 156, 97},  {255, 189, 156}, {204, 140, 140}, {255, 156, 156}, {255, 227, 23},
    {40, 204, 140},  {74, 156, 97},   {97, 156, 156},  {156, 179, 255}, {194, 181, 207}, {153, 153, 255},
    {102, 102, 204}, {153, 102, 153}, {255, 92, 174},  {255, 138, 215},
};

/* Exactly n values of the attribute as floats. */
t_zek_err get_values(void *x, t_symbol *name, long n, double *out) {
  long ac = 0;
  t_atom *av = nullptr;
  t_zek_err err = object_attr_getvalueof(x, name, &ac, &av);
  if (err) {
    // The attribute call hands over an array that is released here on every way out, even when it
    // reports an error.
    if (av) sysmem_freeptr(av);
    return err;
  }
  // The count must match exactly: an attribute with three values read as a colour gives -1, and
  // out is not written.
  if (ac == n && av)
    for (long i = 0; i < n; i++) out[i] = (double)(float)atom_getfloat(av + i);
  if (av) sysmem_freeptr(av);
  return ac == n ? 0 : -1;
}

// The atom array has four places, so n must not exceed 4; the largest records, colours and rects,
// have exactly four doubles.
t_zek_err set_values(void *x, t_symbol *name, long n, const double *in) {
  t_atom av[4];
  for (long i = 0; i < n; i++) atom_setfloat(av + i, in[i]);
  return object_attr_setvalueof(x, name, n, av);
}

/* The stored list under the key: 0, the dictionary's error when missing. */
t_zek_err get_list(t_dictionary *d, t_symbol *key, long *ac, t_atom **av) {
  *ac = 0;
  *av = nullptr;
  // Unlike the attribute values above, this array remains the dictionary's, so none of the callers
  // frees it.
  return dictionary_getatoms(d, key, ac, av);
}

// Shares the four-value limit of set_values.
t_zek_err append_floats(t_dictionary *d, t_symbol *key, long n, const double *in) {
  t_atom av[4];
  for (long i = 0; i < n; i++) atom_setfloat(av + i, in[i]);
  return dictionary_appendatoms(d, key, n, av);
}

/* The first n values of a key's list; fewer than n is an error. */
t_zek_err get_floats(t_dictionary *d, t_symbol *key, long n, double *out) {
  long ac;
  t_atom *av;
  if (t_zek_err err = get_list(d, key, &ac, &av)) return err;
  // Extra values are ignored here, whereas get_values insists on the exact count. A list of five
  // read as a rect uses the first four.
  if (ac < n) return -1;
  for (long i = 0; i < n; i++) out[i] = atom_getfloat(av + i);
  return 0;
}

}  // namespace

/* The value records are plain runs of doubles, so one pair of helpers
   serves colours, rects, points and sizes. */
template <typename T>
t_zek_err get_record(void *x, t_symbol *name, T *out) {
  // The number of values follows from the record's size, so a record holding anything but doubles
  // would be copied wrongly; this check catches sizes that do not divide evenly.
  static_assert(sizeof(T) % sizeof(double) == 0, "a record of doubles");
  constexpr long n = sizeof(T) / sizeof(double);
  double v[n];
  t_zek_err err = get_values(x, name, n, v);
  // The caller's record is written only after success, so on an error it keeps what it held.
  if (!err) memcpy((void *)out, v, sizeof v);
  return err;
}

// The writing counterpart: copies the record into doubles and sets them as one list, in the order
// of the record's fields.
template <typename T>
t_zek_err set_record(void *x, t_symbol *name, const T *in) {
  double v[sizeof(T) / sizeof(double)];
  memcpy(v, (const void *)in, sizeof v);
  return set_values(x, name, (long)(sizeof v / sizeof *v), v);
}

extern "C" t_zek_err object_attr_getcolor(void *x, t_symbol *name, t_jrgba *out) {
  return out ? get_record(x, name, out) : -1;
}
extern "C" t_zek_err object_attr_setcolor(void *x, t_symbol *name, t_jrgba *in) {
  return x && in ? set_record(x, name, in) : -1;
}
// A rect needs four values in the attribute. The point and size versions below need two, so
// reading a four-value attribute as a point fails with -1.
extern "C" t_zek_err object_attr_get_rect(void *x, t_symbol *name, t_rect *out) {
  return x && name && out ? get_record(x, name, out) : -1;
}
extern "C" t_zek_err object_attr_set_rect(void *x, t_symbol *name, t_rect *in) {
  return x && name && in ? set_record(x, name, in) : -1;
}
extern "C" t_zek_err object_attr_getpt(void *x, t_symbol *name, t_pt *out) {
  return x && name && out ? get_record(x, name, out) : -1;
}
extern "C" t_zek_err object_attr_setpt(void *x, t_symbol *name, t_pt *in) {
  return x && name && in ? set_record(x, name, in) : -1;
}
extern "C" t_zek_err object_attr_getsize(void *x, t_symbol *name, t_size *out) {
  return x && name && out ? get_record(x, name, out) : -1;
}
extern "C" t_zek_err object_attr_setsize(void *x, t_symbol *name, t_size *in) {
  return x && name && in ? set_record(x, name, in) : -1;
}

// Indices 0 to 47 are looked up in the palette. Any other index gives opaque black, as rgb starts
// at zero.
extern "C" void set_jrgba_from_palette_index(short index, t_jrgba *out) {
  if (!out) return;
  t_rgbcolor rgb = {0, 0, 0};
  // Palette components are 16-bit, so dividing by 65535 maps them onto 0 to 1.
  if (index >= 0 && index < 48) zek::patcher_up::palette_getcolor(nullptr, index, &rgb);
  *out = {rgb.red / 65535.0, rgb.green / 65535.0, rgb.blue / 65535.0, 1.0};
}

extern "C" void set_jrgba_from_boxcolor_index(long number, t_jrgba *out) {
  if (!out) return;
  // Numbers outside 1 to 16 fall back to the first colour.
  if (number < 1 || number > 16) number = 1;
  const unsigned char *c = kBoxColors[number - 1];
  *out = {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, 1.0};
}

// Scales each component to 16 bits, adding 0.5 so that the cut to an integer rounds to the
// nearest: 0.8 becomes 52428. Alpha plays no part in the search for the index. A null colour gives
// -1.
extern "C" long get_boxcolor_index_from_jrgba(t_jrgba *in) {
  if (!in) return -1;
  auto component = [](double v) { return (unsigned short)(long)(v * 65535.0 + 0.5); };
  t_rgbcolor rgb = {component(in->red), component(in->green), component(in->blue)};
  return zek::patcher_up::boxcolor_rgb2index(&rgb);
}

// Bit 0 of flags picks the form. Set, it writes four floats from 0 to 1 with alpha 1, so out needs
// room for four atoms; clear, it writes three integers from 0 to 255.
extern "C" void rgbtoatoms(t_rgbcolor *in, t_atom *out, long flags) {
  if (!in || !out) return;
  if (flags & 1) {
    atom_setfloat(out, in->red / 65535.0);
    atom_setfloat(out + 1, in->green / 65535.0);
    atom_setfloat(out + 2, in->blue / 65535.0);
    atom_setfloat(out + 3, 1.0);
  } else {
    atom_setlong(out, in->red >> 8);
    atom_setlong(out + 1, in->green >> 8);
    atom_setlong(out + 2, in->blue >> 8);
  }
}

// Reads the forms rgbtoatoms writes, with the same flag bit. Missing components become 0, and a
// fourth atom is ignored because this colour type has no alpha.
extern "C" void atomstorgb(long ac, t_atom *av, t_rgbcolor *out, long flags) {
  if (!out) return;
  unsigned short *c[3] = {&out->red, &out->green, &out->blue};
  for (long i = 0; i < 3; i++) {
    if (i >= ac || !av) {
      *c[i] = 0;
    } else if (flags & 1) {
      // Values are limited to 0 to 65535 before the cast, which would otherwise wrap; the fraction
      // is cut off, so 0.5 gives 32767.
      double v = atom_getfloat(av + i) * 65535.0;
      *c[i] = (unsigned short)(v < 0 ? 0 : v > 65535 ? 65535 : (long)v);
    } else {
      // Multiplying by 257 spreads 8 bits over 16, so 255 becomes 65535 and 204 becomes 52428.
      // Shifting right by 8 in rgbtoatoms gives 255 and 204 back.
      long v = (long)atom_getlong(av + i) * 257;
      *c[i] = (unsigned short)(v < 0 ? 0 : v > 65535 ? 65535 : v);
    }
  }
}

// Writes red, green, blue and alpha in that order; out must have room for four atoms.
extern "C" void jrgbatoatoms(t_jrgba *in, t_atom *out) {
  if (!in || !out) return;
  atom_setfloat(out, in->red);
  atom_setfloat(out + 1, in->green);
  atom_setfloat(out + 2, in->blue);
  atom_setfloat(out + 3, in->alpha);
}

// Missing colour components become 0 and a missing alpha becomes 1, so an empty list reads as
// opaque black and a three-value list as an opaque colour. Values are not limited to 0 to 1.
extern "C" void atomstojrgba(long ac, t_atom *av, t_jrgba *out) {
  if (!out) return;
  auto value = [&](long i, double missing) { return i < ac && av ? (double)atom_getfloat(av + i) : missing; };
  *out = {value(0, 0), value(1, 0), value(2, 0), value(3, 1)};
}

extern "C" t_zek_err dictionary_appendrgbcolor(t_dictionary *d, t_symbol *key, t_rgbcolor *in, long flags) {
  if (!d || !key || !in) return -1;
  t_atom av[4];
  rgbtoatoms(in, av, flags);
  // The count must follow the form rgbtoatoms just wrote: four floats or three integers.
  return dictionary_appendatoms(d, key, (flags & 1) ? 4 : 3, av);
}

// When the key cannot be read, out gets the default if one is given and the error is still
// returned, so callers can tell a default from a stored colour. The flags must match those used
// when the colour was stored.
extern "C" t_zek_err dictionary_getdefrgbcolor(t_dictionary *d, t_symbol *key, t_rgbcolor *out, t_rgbcolor *def,
                                               long flags) {
  if (!out) return -1;
  long ac;
  t_atom *av;
  t_zek_err err = get_list(d, key, &ac, &av);
  if (err) {
    if (def) *out = *def;
    return err;
  }
  atomstorgb(ac, av, out, flags);
  return 0;
}

// Stores all four components, alpha included, as a list of floats.
extern "C" t_zek_err dictionary_appendjrgba(t_dictionary *d, t_symbol *key, t_jrgba *in) {
  if (!d || !key || !in) return -1;
  const double v[4] = {in->red, in->green, in->blue, in->alpha};
  return append_floats(d, key, 4, v);
}

// Falls back to the default like dictionary_getdefrgbcolor. A stored list that is too short is no
// error here: atomstojrgba fills the gaps.
extern "C" t_zek_err dictionary_getdefjrgba(t_dictionary *d, t_symbol *key, t_jrgba *out, t_jrgba *def) {
  if (!out) return -1;
  long ac;
  t_atom *av;
  t_zek_err err = get_list(d, key, &ac, &av);
  if (err) {
    if (def) *out = *def;
    return err;
  }
  atomstojrgba(ac, av, out);
  return 0;
}

// The list holds x, y, width and height, not the right and bottom edges that
// dictionary_appendqdrect stores.
extern "C" t_zek_err dictionary_appendtrect(t_dictionary *d, t_symbol *key, t_rect *in) {
  if (!d || !key || !in) return -1;
  const double v[4] = {in->x, in->y, in->width, in->height};
  return append_floats(d, key, 4, v);
}

// Goes through a local array, so out stays untouched if the key is missing or has fewer than four
// values.
extern "C" t_zek_err dictionary_gettrect(t_dictionary *d, t_symbol *key, t_rect *out) {
  if (!out) return -1;
  double v[4];
  if (t_zek_err err = get_floats(d, key, 4, v)) return err;
  *out = {v[0], v[1], v[2], v[3]};
  return 0;
}

// Stored as x, then y; dictionary_gettpt reads them back in that order.
extern "C" t_zek_err dictionary_appendtpt(t_dictionary *d, t_symbol *key, t_pt *in) {
  if (!d || !key || !in) return -1;
  const double v[2] = {in->x, in->y};
  return append_floats(d, key, 2, v);
}

extern "C" t_zek_err dictionary_gettpt(t_dictionary *d, t_symbol *key, t_pt *out) {
  if (!out) return -1;
  double v[2];
  if (t_zek_err err = get_floats(d, key, 2, v)) return err;
  *out = {v[0], v[1]};
  return 0;
}

// Stores integers in the order left, top, right, bottom, which dictionary_getqdrect relies on.
extern "C" t_zek_err dictionary_appendqdrect(t_dictionary *d, t_symbol *key, t_qdrect *in) {
  if (!d || !key || !in) return -1;
  t_atom av[4];
  atom_setlong(av, in->left);
  atom_setlong(av + 1, in->top);
  atom_setlong(av + 2, in->right);
  atom_setlong(av + 3, in->bottom);
  return dictionary_appendatoms(d, key, 4, av);
}

extern "C" t_zek_err dictionary_getqdrect(t_dictionary *d, t_symbol *key, t_qdrect *out) {
  if (!out) return -1;
  long ac;
  t_atom *av;
  if (t_zek_err err = get_list(d, key, &ac, &av)) return err;
  // A short list is refused before any field is written, so out is either filled completely or
  // left alone.
  if (ac < 4) return -1;
  // The fields are shorts, so only the low 16 bits of a stored integer survive.
  out->left = (short)atom_getlong(av);
  out->top = (short)atom_getlong(av + 1);
  out->right = (short)atom_getlong(av + 2);
  out->bottom = (short)atom_getlong(av + 3);
  return 0;
}
