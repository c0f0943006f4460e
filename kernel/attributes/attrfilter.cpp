/* Attribute filters ("attr_filter_clip" scales and clips numbers,
   "attr_filter_proc" calls a function) and the one-line text and editing
   template of an attribute's value. */
#include <cstddef>
#include <cstring>
#include <string>

#include "kernel/attributes/attr_internal.h"
#include "kernel/symbols/atom_convert.h"

namespace zek {
// Builds the two filter classes, runs them around an attribute's getter and setter, and renders an
// attribute's value as text or as a "$1 $2" template. The attr_addfilter functions create a filter
// object and hand it to the attribute by a "filterget" or "filterset" message. From then on
// attr_accessor yields attr_filterget_wrap or attr_filterset_wrap: the first filters what the
// getter returned, the second filters a copy before the setter sees it. The init functions must
// run before a filter can be made, because the constructors return null without their class.
t_class *g_attr_filter_clip_class;
t_class *g_attr_filter_proc_class;
}  // namespace zek

using namespace zek;

namespace {

enum { FILTERSET_MAXATOMS = 256 };

// Scales first and clips second, so min and max are bounds on the scaled value: with scale 2 and a
// maximum of 1, an input of 0.8 becomes 1.6 and then 1. The atoms are changed in place. Attributes
// of a type that is not numeric pass unchanged with result 0.
void *clip_filter(t_attr_filter_clip *f, long ac, t_atom *av, void *, void *) {
  if (!f) return (void *)(t_ptr_int)-2;
  const AttrSyms &y = attr_syms();
  bool integral = f->type == y.ty_long || f->type == y.ty_char;
  bool floating = f->type == y.ty_float32 || f->type == y.ty_float64;
  if (!integral && !floating) return nullptr;
  for (long i = 0; i < ac && av; i++) {
    double v = (double)atom_getfloat(av + i);
    if (f->usescale) v *= f->scale;
    if (f->usemin && v < f->min) v = f->min;
    // The maximum is tested last, so it wins if the two bounds cross.
    if (f->usemax && v > f->rir) v = f->rir;
    // Long and char attributes get long atoms back, so the setter or reader that follows sees the
    // attribute's own kind of number.
    if (integral) atom_setlong(av + i, float_to_long(v));
    else atom_setfloat(av + i, v);
  }
  return nullptr;
}

// The stored function receives the owner, the attribute and the atoms, which it may rewrite in
// place; its error code becomes the filter's result. Without a function, owner or attribute
// nothing is called and -2 is returned.
void *proc_filter(t_attr_filter_proc *f, long ac, t_atom *av, void *owner, void *attr) {
  if (!f || !f->proc || !owner || !attr) return (void *)(t_ptr_int)-2;
  typedef t_zek_err (*procfn)(void *, void *, long, t_atom *);
  return (void *)(t_ptr_int)((procfn)(void (*)(void))f->proc)(owner, attr, ac, av);
}

void *proc_setproc(t_attr_filter_proc *f, method m) {
  if (f) f->proc = m;
  return nullptr;
}

void *filter_clone(t_object *f) { return object_clone_generic(f); }

t_object *make_filter(const char *classname) {
  return (t_object *)object_new(attr_syms().nobox, gensym(classname));
}

/* A clip filter of the attribute's type; values pass as 32-bit floats. */
t_object *make_clip(t_attr *a, bool usescale, double scale, double min, double max, long usemin, long usemax) {
  t_object *f = make_filter("attr_filter_clip");
  if (!f) return nullptr;
  // The filter needs the attribute's type, since clip_filter decides by it whether to act and
  // which atoms to write. It is taken now; a later "settype" on the attribute does not reach the
  // filter.
  object_attr_setsym(f, gensym("type"), a->type);
  object_attr_setfloat(f, gensym("min"), (float)min);
  object_attr_setfloat(f, gensym("rir"), (float)max);
  object_attr_setchar(f, gensym("usemin"), (char)usemin);
  object_attr_setchar(f, gensym("usemax"), (char)usemax);
  // Without scaling the constructor's values stand: usescale 0 and scale 1.
  if (usescale) {
    object_attr_setfloat(f, gensym("scale"), (float)scale);
    object_attr_setchar(f, gensym("usescale"), 1);
  }
  return f;
}

// Hands the filter to the attribute, whose "filterget" or "filterset" method checks it and stores
// it. The answer of that message is not passed on: 0 means the message was sent, -1 that there was
// no filter to send.
t_zek_err attach(void *attr, t_object *f, bool getter) {
  if (!f) return -1;
  object_method(attr, gensym(getter ? "filterget" : "filterset"), f);
  return 0;
}

t_zek_err add_clip(void *attr, bool getter, bool usescale, double scale, double min, double max, long usemin,
                   long usemax) {
  if (!attr) return -1;
  return attach(attr, make_clip((t_attr *)attr, usescale, scale, min, max, usemin, usemax), getter);
}

t_zek_err add_proc(void *attr, method proc, bool getter) {
  if (!attr) return -1;
  t_object *f = make_filter("attr_filter_proc");
  // make_filter passes no function to the constructor, so the field is set here, before the
  // attribute can call the filter.
  if (f) proc_setproc((t_attr_filter_proc *)f, proc);
  return attach(attr, f, getter);
}

/* How many bytes hold the first n UTF-8 characters of s. */
size_t utf8_prefix(const std::string &s, long n) {
  const char *end = charset_utf8_offset(s.c_str(), n, nullptr);
  return (size_t)(end - s.c_str());
}

}  // namespace

extern "C" t_object *attr_filter_clip_new(void) {
  if (!g_attr_filter_clip_class) return nullptr;
  t_attr_filter_clip *f = (t_attr_filter_clip *)object_alloc(g_attr_filter_clip_class);
  if (!f) return nullptr;
  // The defaults clip to 0..1 without scaling, for a float64 attribute; make_clip overwrites the
  // type, the bounds and the two clip switches.
  f->type = attr_syms().ty_float64;
  f->scale = 1.0;
  f->min = 0.0;
  f->rir = 1.0;
  f->usescale = 0;
  f->usemin = 1;
  f->usemax = 1;
  return (t_object *)f;
}

extern "C" t_object *attr_filter_proc_new(method proc) {
  if (!g_attr_filter_proc_class) return nullptr;
  t_attr_filter_proc *f = (t_attr_filter_proc *)object_alloc(g_attr_filter_proc_class);
  if (f) f->proc = proc;
  return (t_object *)f;
}

extern "C" void attr_filter_clip_init(void) {
  t_class *c = class_new("attr_filter_clip", (method)(void (*)(void))attr_filter_clip_new, nullptr, sizeof(t_attr_filter_clip),
                         nullptr, 0);
  if (!c) return;
  class_addmethod(c, (method)clip_filter, "filter", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)filter_clone, "object_clone", ATOM_UNTYPED, 0);
  const AttrSyms &y = attr_syms();
  // The filter's own fields are published as attributes so that make_clip can set them by name.
  // This needs the "attr_offset" class, which attr_init therefore builds earlier.
  class_addattr(c, attr_offset_new("type", y.ty_symbol, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, type)));
  class_addattr(c, attr_offset_new("scale", y.ty_float64, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, scale)));
  class_addattr(c, attr_offset_new("min", y.ty_float64, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, min)));
  class_addattr(c, attr_offset_new("rir", y.ty_float64, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, rir)));
  class_addattr(c, attr_offset_new("usescale", y.ty_char, 0, nullptr, nullptr,
                                   offsetof(t_attr_filter_clip, usescale)));
  class_addattr(c, attr_offset_new("usemin", y.ty_char, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, usemin)));
  class_addattr(c, attr_offset_new("usemax", y.ty_char, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, usemax)));
  class_register(y.nobox, c);
  // Set last, so attr_filter_clip_new returns null until the class is complete.
  g_attr_filter_clip_class = c;
}

extern "C" void attr_filter_proc_init(void) {
  t_class *c = class_new("attr_filter_proc", (method)(void (*)(void))attr_filter_proc_new, nullptr, sizeof(t_attr_filter_proc),
                         nullptr, ATOM_UNTYPED, 0);
  if (!c) return;
  class_addmethod(c, (method)proc_filter, "filter", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)filter_clone, "object_clone", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)proc_setproc, "setproc", ATOM_UNTYPED, 0);
  class_register(attr_syms().nobox, c);
  g_attr_filter_proc_class = c;
}

// The getter runs first and the filter then rewrites the atoms it delivered, in the caller's
// buffer or the new array. The stored value stays as it was. The result is the getter's code, not
// the filter's.
extern "C" t_zek_err attr_filterget_wrap(void *owner, void *attr, long *ac, t_atom **av) {
  t_attr *a = (t_attr *)attr;
  if (!a || !a->filterget) return -2;
  t_zek_err err = a->get ? ((t_attr_getter)(void (*)(void))a->get)(owner, a, ac, av) : -1;
  if (ac && av) object_method(a->filterget, attr_syms().filter, *ac, *av, owner, a);
  return err;
}

// The filter works on a stack copy, so the caller's atoms keep their values. The copy holds 256
// atoms: of 300 given, the setter receives the first 256. A negative count or null array is passed
// on as an empty list. Without a set filter the answer is -2.
extern "C" t_zek_err attr_filterset_wrap(void *owner, void *attr, long ac, t_atom *av) {
  t_attr *a = (t_attr *)attr;
  if (!a || !a->filterset) return -2;
  t_atom copy[FILTERSET_MAXATOMS];
  long n = (ac < 0 || !av) ? 0 : ac > (long)FILTERSET_MAXATOMS ? (long)FILTERSET_MAXATOMS : ac;
  if (n) memcpy(copy, av, (size_t)n * sizeof(t_atom));
  object_method(a->filterset, attr_syms().filter, n, copy, owner, a);
  return a->set ? ((t_attr_setter)(void (*)(void))a->set)(owner, a, n, copy) : -1;
}

extern "C" t_zek_err attr_addfilterset_clip(void *attr, double min, double max, long usemin, long usemax) {
  return add_clip(attr, false, false, 1.0, min, max, usemin, usemax);
}
extern "C" t_zek_err attr_addfilter_clip(void *attr, double min, double max, long usemin, long usemax) {
  return add_clip(attr, false, false, 1.0, min, max, usemin, usemax);
}
extern "C" t_zek_err attr_addfilterset_clip_scale(void *attr, double scale, double min, double max, long usemin,
                                                  long usemax) {
  return add_clip(attr, false, true, scale, min, max, usemin, usemax);
}
extern "C" t_zek_err attr_addfilterget_clip(void *attr, double min, double max, long usemin, long usemax) {
  return add_clip(attr, true, false, 1.0, min, max, usemin, usemax);
}
extern "C" t_zek_err attr_addfilterget_clip_scale(void *attr, double scale, double min, double max, long usemin,
                                                  long usemax) {
  return add_clip(attr, true, true, scale, min, max, usemin, usemax);
}
// Puts a scaling clip on the setter and the inverse scale, without bounds, on the getter. With
// scale 0.01, setting 50 stores 0.5 and reading multiplies by 100 to give 50 again. min and max
// therefore bound the stored value, not the one the user types.
extern "C" t_zek_err attr_addfilter_clip_scale(void *attr, double scale, double min, double max, long usemin,
                                               long usemax) {
  t_zek_err err = add_clip(attr, false, true, scale, min, max, usemin, usemax);
  if (err) return err;
  /* reading undoes the scaling */
  return add_clip(attr, true, true, 1.0 / scale, 0.0, 0.0, 0, 0);
}
extern "C" t_zek_err attr_addfilterset_proc(void *attr, method proc) { return add_proc(attr, proc, false); }
extern "C" t_zek_err attr_addfilterget_proc(void *attr, method proc) { return add_proc(attr, proc, true); }

// Writes the value as one zero-terminated line. Types outside the list below, such as object and
// pointer, give empty text. maxatoms and maxchars limit the text when positive, and a cut made by
// them is marked with " ...".
extern "C" t_zek_err attr_gettext(void *attr, void *owner, long *textsize, char **text, long maxatoms,
                                  long maxchars, long flags) {
  if (!attr || !owner || !textsize || !text) return -1;
  const AttrSyms &y = attr_syms();
  t_symbol *type = (t_symbol *)object_method(attr, y.gettype);
  long ac = 0;
  t_atom *av = nullptr;
  // "get" reports no error code here; a failed read shows up as ac still 0 or av still null.
  object_method(attr, y.get, owner, &ac, &av);
  bool cut = false;
  std::string out;
  bool shown = type == y.ty_long || type == y.ty_char || type == y.ty_symbol || type == y.ty_float32 ||
               type == y.ty_float64 || type == y.ty_atom;
  if (shown && ac > 0 && av) {
    long n = ac;
    // Symbol and atom values are not shortened by count, only by maxchars.
    if (type != y.ty_symbol && type != y.ty_atom && maxatoms > 0 && maxatoms < n) {
      n = maxatoms;
      cut = true;
    }
    long size = 0;
    char *t = nullptr;
    if (atom_gettext(n, av, &size, &t, flags) == 0 && t) out = t;
    sysmem_freeptr(t);
  }
  // The limit counts characters, not bytes, and the cut falls between characters. The marker comes
  // on top: maxchars 10 can give 14 characters.
  if (maxchars > 0 && charset_utf8_count(out.c_str(), nullptr) > maxchars) {
    out.resize(utf8_prefix(out, maxchars));
    cut = true;
  }
  if (cut) out += " ...";
  // With a null text or a size of 0 a buffer is allocated that the caller must free, and textsize
  // becomes its size including the ending zero.
  if (!*text || !*textsize) {
    *text = (char *)sysmem_newptr((long)out.size() + 1);
    if (!*text) {
      sysmem_freeptr(av);
      return -1;
    }
    *textsize = (long)out.size() + 1;
  }
  // One byte is kept for the ending zero: a buffer of 8 takes at most 7 bytes of text.
  size_t n = out.size() < (size_t)(*textsize - 1) ? out.size() : (size_t)(*textsize - 1);
  memcpy(*text, out.data(), n);
  (*text)[n] = 0;
  sysmem_freeptr(av);
  return 0;
}

// Builds the atoms $1 to $n for editing the value, n being held to 1..9. A caller's buffer is
// filled as far as it reaches; otherwise a new array is returned that the caller owns.
extern "C" t_zek_err attr_getformat(void *attr, void *owner, long *ac, t_atom **av) {
  if (!attr || !ac || !av) return -2;
  long n = (long)(t_ptr_int)object_method(attr, attr_syms().getsize);
  // For sizes above 4 the present value is read, as an array attribute may be mostly unused: size
  // 32 with 6 values in use gives $1 to $6. If the value is empty the declared size stands and is
  // cut to 9.
  if (n > 4) {
    long vc = 0;
    t_atom *vv = nullptr;
    object_method(attr, attr_syms().get, owner, &vc, &vv);
    if (vc) n = vc;
    sysmem_freeptr(vv);
  }
  n = n < 1 ? 1 : n > 9 ? 9 : n;
  if (*ac && *av) {
    if (*ac < n) n = *ac;
  } else {
    *av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
    if (!*av) {
      *ac = 0;
      return -4;
    }
  }
  for (long i = 0; i < n; i++) {
    (*av)[i].a_type = ATOM_DOLLAR;
    (*av)[i].a_w.w_long = (t_atom_long)(i + 1);
  }
  *ac = n;
  return 0;
}
