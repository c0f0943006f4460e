/* Shared by the attribute sources: the type symbols, element conversion
   and the class records of the three attribute kinds and two filters. */
#ifndef ZEK_KERNEL_ATTR_INTERNAL_H
#define ZEK_KERNEL_ATTR_INTERNAL_H

#include <atomic>

#include "kernel/objects/method_cast.h"
#include "zek/zek.h"

/* Host-only helpers of the quick reference. */
extern "C" {
/* "[int, float [0.0]]" for a type list; one buffer per thread. */
const char *obex_messlist_argstring(const char *types);
t_symbol *attr2zektype(t_symbol *type);
}

namespace zek {

struct AttrSyms {
  t_symbol *ty_char, *ty_long, *ty_float32, *ty_float64, *ty_symbol, *ty_object, *ty_pointer, *ty_atom;
  t_symbol *nobox, *get, *set, *filter, *getsize, *gettype, *getname, *getmethod, *usercanget, *usercanset,
      *canget, *canset, *gettext, *attr_modified, *attributes;
};
/* Interned once, before any attribute class exists.  Every attribute
   read asks for them: once made, one load answers. */
const AttrSyms &attr_syms_make();
extern std::atomic<const AttrSyms *> g_attr_syms;
inline const AttrSyms &attr_syms() {
  const AttrSyms *s = g_attr_syms.load(std::memory_order_acquire);
  return s ? *s : attr_syms_make();
}

/* Byte size of one element on this machine; 0 and a post for others. */
long attr_elemsize(t_symbol *type);
/* Element <-> atom, by the attribute type (unknown types read as 0 and
   write nothing). */
void attr_readelem(t_symbol *type, const void *p, t_atom *out);
void attr_writeelem(t_symbol *type, void *p, const t_atom *a);

extern t_class *g_attribute_class;
extern t_class *g_attr_offset_class;
extern t_class *g_attr_offset_array_class;
extern t_class *g_attr_filter_clip_class;
extern t_class *g_attr_filter_proc_class;

/* The accessor an attribute hands out for "get" or "set". */
method attr_accessor(t_attr *a, bool getter);

/* Whether the class answers "getmethod" with the kernel's own method, so
   that the accessor can be read from the record without the message. */
bool attr_class_keeps_getmethod(t_class *c);

/* An attribute's flags, as its "getflags" answers them. */
long attr_flags_of(t_object *attr);

/* An attribute's name as its "getname" answers it, and its value set as
   "set" sets it (owner may be null): registration asks every attribute
   both, so the kernel's own kinds are answered without the message. */
t_symbol *attr_name_get(t_object *attr);
void attr_value_set(t_object *attr, void *owner, long ac, t_atom *av);
/* attribute_new followed by "set" with the atoms, in one step. */
t_object *attribute_new_valued(const char *name, t_symbol *type, long flags, long ac, t_atom *av);

}  // namespace zek

#endif
