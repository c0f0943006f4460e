/* A box, cord or view is asked for a handful of its flags many times while
   a document is made and shown; by name each read runs the getter through
   the kernel's dispatch and its atoms.  Where the attribute is one field
   read by the kernel's own offset getter, the field is read here, exactly
   as that getter would read it. */
#include "patcher/plain_attr.h"

#include <atomic>

#include "kernel/objects/obex_private.h"
#include "kernel/symbols/literal_symbol.h"
#include "zek/zek_attr.h"
#include "zek/zek_class.h"
#include "zek/zek_object.h"

namespace zek_patcher {

namespace {

/* any thread may ask first; every asker finds the same class */
t_class *offset_class() {
  static std::atomic<t_class *> kind{nullptr};
  t_class *c = kind.load(std::memory_order_acquire);
  if (!c) {
    c = class_findbyname(ZEK_LITERAL_SYMBOL("nobox"), ZEK_LITERAL_SYMBOL("attr_offset"));
    if (c) kind.store(c, std::memory_order_release);
  }
  return c;
}

template <typename T>
T load(const char *p) {
  T v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

/* attr_offset_get's element reading; false for a type it does not read
   as a single value */
bool read_elem(t_symbol *type, const char *p, t_atom *out) {
  if (type == ZEK_LITERAL_SYMBOL("char")) atom_setlong(out, *(const unsigned char *)p);
  else if (type == ZEK_LITERAL_SYMBOL("long")) atom_setlong(out, load<t_atom_long>(p));
  else if (type == ZEK_LITERAL_SYMBOL("float32")) atom_setfloat(out, load<float>(p));
  else if (type == ZEK_LITERAL_SYMBOL("float64")) atom_setfloat(out, load<double>(p));
  else if (type == ZEK_LITERAL_SYMBOL("symbol")) atom_setsym(out, load<t_symbol *>(p));
  else if (type == ZEK_LITERAL_SYMBOL("object") || type == ZEK_LITERAL_SYMBOL("pointer"))
    atom_setobj(out, load<void *>(p));
  else return false;
  return true;
}

}  // namespace

t_attr_offset *plain_attr(void *x, t_symbol *name, method getter) {
  /* found only for a valid x, so both are live objects */
  t_object *found = object_attr_get(x, name);
  t_class *kind = offset_class();
  if (!found || !kind || zek::class_of_live(found) != kind) return nullptr;
  t_attr_offset *a = (t_attr_offset *)found;
  if (a->attr.filterget || a->attr.get != getter) return nullptr;
  /* the class's "attr_gettarget" as the kernel keeps it: -1 none, 0 not
     yet looked up */
  t_class *c = zek::class_of_live(x);
  if (!c || (c->c_attr_gettarget != (method)(t_ptr_int)-1 && object_attr_gettarget(x, name) != x)) return nullptr;
  return a;
}

bool plain_attr_read(void *x, t_symbol *name, t_atom *out) {
  t_attr_offset *a = plain_attr(x, name, (method)(void (*)(void))attr_offset_get);
  return a && read_elem(a->attr.type, (const char *)x + a->offset, out);
}

char attr_char(void *x, t_symbol *name) {
  t_atom a;
  return plain_attr_read(x, name, &a) ? (char)atom_getlong(&a) : object_attr_getchar(x, name);
}
t_atom_long attr_long(void *x, t_symbol *name) {
  t_atom a;
  return plain_attr_read(x, name, &a) ? (long)atom_getlong(&a) : object_attr_getlong(x, name);
}
t_atom_float attr_float(void *x, t_symbol *name) {
  t_atom a;
  return plain_attr_read(x, name, &a) ? atom_getfloat(&a) : object_attr_getfloat(x, name);
}
t_symbol *attr_sym(void *x, t_symbol *name) {
  t_atom a;
  return plain_attr_read(x, name, &a) ? atom_getsym(&a) : object_attr_getsym(x, name);
}
t_object *attr_obj(void *x, t_symbol *name) {
  t_atom a;
  return plain_attr_read(x, name, &a) ? (t_object *)atom_getobj(&a) : object_attr_getobj(x, name);
}

}  // namespace zek_patcher
