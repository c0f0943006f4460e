/* Attributes: named, typed properties of classes and objects, with
   getters, setters, flags and filters; lookup and value-of; "@" box
   arguments; typed access; the convenience API and attribute metadata.

   Accessor convention: a getter given a count of 0 or a null atom pointer
   allocates the atoms (sysmem_newptr; the caller frees them) and sets the
   count; otherwise it fills at most the caller's count.  A setter takes
   the count and atoms and does not keep them.  Codes: 0 success, -1
   refused, -2 bad argument, -4 out of memory.

   Element sizes on this machine: "char" 1, "long" and "float32" 4,
   "float64" 8, "symbol", "object" and "pointer" 8, "atom" 16.  Record
   fields reached by "long" attributes must be t_atom_long, not C long.
   Defined in libzekhost. */
#ifndef ZEK_ATTR_H
#define ZEK_ATTR_H

#include <stdarg.h>

#include "zek_types.h"
#include "zek_binbuf.h"
#include "zek_class.h"

/* Gives classes and objects named, typed values: a t_attr record pairs a name and element type
   with a getter, a setter and optional filters, and three record kinds say where the value lives:
   in the attribute, in one owner field, or in an owner array. The accessors move values as atom
   lists, and the typed and text calls further down reach the same attributes by name. The
   constructors build the records and the addattr functions attach them to a class, an object or
   another attribute. attr_init creates the classes behind these records, so it must run before the
   first attribute is made. */
ZEK_EXTERN_C_BEGIN

struct _dictionary;

/* Attribute flags. */
enum {
  /* These values are distinct single bits, to be combined with |. For example, ATTR_NOSET |
     ATTR_NOGET_USER is 0x102. The plain and _USER bits are separate, so one can be set without the
     other. */
  ATTR_NOGET = 0x1,
  ATTR_NOSET = 0x2,
  ATTR_NOGET_USER = 0x100,
  ATTR_NOSET_USER = 0x200,
  ATTR_GETKIND_A = 0x10000,
  ATTR_GETKIND_B = 0x20000,
  ATTR_GETKIND_C = 0x40000,
  ATTR_GETKIND_D = 0x80000,
  /* The set-side kinds are the get-side kinds shifted left by 8 bits: 0x10000 << 8 is 0x1000000,
     and 0x80000 << 8 is 0x8000000. A new kind has to keep both halves clear of ATTR_NODICTIONARY
     at bit 28. */
  ATTR_SETKIND_A = 0x1000000,
  ATTR_SETKIND_B = 0x2000000,
  ATTR_SETKIND_C = 0x4000000,
  ATTR_SETKIND_D = 0x8000000,
  ATTR_NODICTIONARY = 0x10000000
};

/* Quick-reference flags. */
enum {
  QUICKREF_UNSETTABLE = 1,
  QUICKREF_BLANKLINES = 2,
  QUICKREF_VALUEFLAG = 4,
  QUICKREF_BOXATTRS = 8,
  /* An array capacity, not a flag, although it shares the enum. It must not be or-ed into the
     flags argument of object_obex_quickref_extended. */
  QUICKREF_MAXLINES = 256
};

/* The count is both input and output. After a call that allocated, count and pointer are both
   non-zero, so passing them again unchanged makes the old block the capacity of the next call.
   Free the block and reset both before reusing them for a value that may be longer. */
typedef t_zek_err (*t_attr_getter)(void *owner, void *attr, long *ac, t_atom **av);
/* The count comes by value and the atoms are not kept, so a single atom on the caller's stack is
   enough: fill it with atom_setlong and pass a count of 1 with its address. */
typedef t_zek_err (*t_attr_setter)(void *owner, void *attr, long ac, t_atom *av);

/* Fields shared by the three attribute kinds. */
typedef struct _attr {
  /* The object header stays first, so that an attribute can itself be handled as an object. That
     is what lets an attribute carry attributes of its own, as the attr_attr functions below
     expect. */
  t_object ob;
  t_symbol *name;
  t_symbol *type;
  int32_t flags;
  /* Both accessors are stored as the generic method type, so the compiler does not check them
     against t_attr_getter and t_attr_setter. A function with another parameter list is accepted
     here and fails only when called. */
  method get;
  method set;
  /* One pointer per direction, so reading and writing can be filtered independently of each other. */
  void *filterget;
  void *filterset;
  void *reserved;
} t_attr;

/* "attribute": the value is held inside the attribute. */
typedef struct _attr_simple {
  /* The shared part comes first in the three kinds, so a pointer to one of them is also a valid
     t_attr pointer. Fields particular to a kind go after it. */
  t_attr attr;
  void *value;
  t_atom_long count;
} t_attr_simple;

/* "attr_offset": one field of the owner. */
typedef struct _attr_offset {
  t_attr attr;
  long offset;
} t_attr_offset;

/* "attr_offset_array": an array field of the owner, with an optional
   32-bit count field (offset 0: none, the array always holds size). */
typedef struct _attr_offset_array {
  t_attr attr;
  long offset;
  /* Counted in elements, not bytes. With a size of 3 and type "float64" the field spans 3 * 8 = 24
     bytes from offset. */
  t_atom_long size;
  /* Since 0 means that there is no count field, a count stored at the very start of the owner
     cannot be described. */
  long countoffset;
} t_attr_offset_array;

typedef struct _attr_filter_clip {
  t_object ob;
  t_symbol *type;
  double scale;
  double min;
  double rir; /* the upper bound */
  /* Separate switches for the scale and the bounds let 0 serve as a real bound. With min 0 and
     usemin set, a value of -5 becomes 0. */
  char usescale;
  char usemin;
  char usemax;
} t_attr_filter_clip;

typedef struct _attr_filter_proc {
  t_object ob;
  /* The count arrives by value, so a filter can change atoms in place but has no way to report a
     different number of them. */
  method proc; /* (owner, attribute, count, atoms) -> long */
} t_attr_filter_proc;

/* Attribute objects and filters.  attr_init makes the five classes
   (each *_init makes one); attr_setup_class gives a class the messages
   every attribute answers. */
ZEK_API void attr_init(void);
ZEK_API void attribute_init(void);
ZEK_API void attr_offset_init(void);
ZEK_API void attr_offset_array_init(void);
ZEK_API void attr_filter_clip_init(void);
ZEK_API void attr_filter_proc_init(void);
ZEK_API void attr_setup_class(t_class *c);
ZEK_API t_object *attribute_new(const char *name, t_symbol *type, long flags, method get, method set);
ZEK_API t_object *attr_offset_new(const char *name, t_symbol *type, long flags, method get, method set, long offset);
/* The last two arguments are the count field's offset and then the array's offset, the reverse of
   their order in t_attr_offset_array. Both are long, so swapping them compiles without a warning. */
ZEK_API t_object *attr_offset_array_new(const char *name, t_symbol *type, long size, long flags, method get,
                                    method set, long countoffset, long offset);
ZEK_API t_object *attr_filter_clip_new(void);
ZEK_API t_object *attr_filter_proc_new(method proc);
ZEK_API long attribute_sizeof(t_symbol *type);
ZEK_API t_zek_err attribute_method_get(void *owner, void *attr, long *ac, t_atom **av);
ZEK_API t_zek_err attribute_method_set(void *owner, void *attr, long ac, t_atom *av);
ZEK_API t_zek_err attr_offset_get(void *owner, void *attr, long *ac, t_atom **av);
ZEK_API t_zek_err attr_offset_set(void *owner, void *attr, long ac, t_atom *av);
ZEK_API t_zek_err attr_offset_array_get(void *owner, void *attr, long *ac, t_atom **av);
ZEK_API t_zek_err attr_offset_array_set(void *owner, void *attr, long ac, t_atom *av);
/* This and the set form below have the same parameters as an ordinary getter and setter, so they
   can be called wherever one of those is expected. */
ZEK_API t_zek_err attr_filterget_wrap(void *owner, void *attr, long *ac, t_atom **av);
ZEK_API t_zek_err attr_filterset_wrap(void *owner, void *attr, long ac, t_atom *av);
/* The attribute comes first and the owner second here and in attr_getformat, while the accessors
   above take the owner first. Both are void pointers, so the compiler does not notice a swap. */
ZEK_API t_zek_err attr_gettext(void *attr, void *owner, long *textsize, char **text, long maxatoms,
                               long maxchars, long flags);
ZEK_API t_zek_err attr_getformat(void *attr, void *owner, long *ac, t_atom **av);
ZEK_API t_zek_err attr_addfilterset_clip(void *attr, double min, double max, long usemin, long usemax);
ZEK_API t_zek_err attr_addfilter_clip(void *attr, double min, double max, long usemin, long usemax);
/* The scale goes before the bounds. When changing a call from the unscaled form, insert it in
   front of min: (attr, 0, 127, 1, 1) becomes (attr, 0.5, 0, 127, 1, 1). */
ZEK_API t_zek_err attr_addfilterset_clip_scale(void *attr, double scale, double min, double max, long usemin,
                                               long usemax);
ZEK_API t_zek_err attr_addfilterget_clip(void *attr, double min, double max, long usemin, long usemax);
ZEK_API t_zek_err attr_addfilterget_clip_scale(void *attr, double scale, double min, double max, long usemin,
                                               long usemax);
ZEK_API t_zek_err attr_addfilter_clip_scale(void *attr, double scale, double min, double max, long usemin,
                                            long usemax);
ZEK_API t_zek_err attr_addfilterset_proc(void *attr, method proc);
ZEK_API t_zek_err attr_addfilterget_proc(void *attr, method proc);

/* Lookup, value-of and quick reference. */
ZEK_API method class_attr_method(t_class *c, t_symbol *sel, t_object **attr, long *get);
/* Besides the returned method there are two results, the attribute and the get flag. The flag
   matters before calling: a getter takes a pointer to the count, a setter the count itself. */
ZEK_API method object_attr_method(void *x, t_symbol *sel, t_object **attr, long *get);
ZEK_API t_object *object_attr_get(void *x, t_symbol *name);
ZEK_API void *object_attr_gettarget(void *x, t_symbol *name);
/* names: a new array (sysmem_newptr) that the caller frees. */
ZEK_API t_zek_err object_attr_getnames(void *x, long *count, t_symbol ***names);
ZEK_API long object_attr_usercanget(void *x, t_symbol *name);
ZEK_API long object_attr_usercanset(void *x, t_symbol *name);
ZEK_API long attr_symcompare(void *attr, t_symbol *name);
ZEK_API t_zek_err object_attr_setvalueof(void *x, t_symbol *name, long ac, t_atom *av);
ZEK_API t_zek_err object_attr_getvalueof(void *x, t_symbol *name, long *ac, t_atom **av);
ZEK_API t_zek_err object_attr_getdump(void *x, t_symbol *sel, long ac, t_atom *av);
ZEK_API t_zek_err object_attr_dumpout(void *x, t_symbol *sel, long ac, t_atom *av);
ZEK_API t_zek_err class_dumpout_wrap(t_class *c);
ZEK_API t_zek_err object_getvalueof(void *x, long *ac, t_atom **av);
ZEK_API t_zek_err object_setvalueof(void *x, long ac, t_atom *av);
ZEK_API t_zek_err object_getvalueof_ext(void *x, long *ac, t_atom **av, long flags);
ZEK_API t_zek_err object_setvalueof_ext(void *x, long ac, t_atom *av, long flags);
ZEK_API t_zek_err object_getvalueof_default(void *x, long *ac, t_atom **av);
/* lines: room for QUICKREF_MAXLINES symbols. */
ZEK_API void object_obex_quickref(void *x, long *count, t_symbol **lines);
/* No capacity is passed in, so the array needs room for QUICKREF_MAXLINES symbols, as for the
   plain form. */
ZEK_API void object_obex_quickref_extended(void *x, long flags, long *count, t_symbol **lines);
ZEK_API void object_print_attrs(void *x);
ZEK_API void class_print_attrs(t_class *c);
ZEK_API void object_print_attr(void *attr);

/* "@" arguments and typed access. */
ZEK_API short attr_args_offset(short ac, t_atom *av);
/* The count is a short: a list of more than 32767 atoms does not fit and would arrive as a wrong,
   possibly negative, count. */
ZEK_API void attr_args_process(void *x, short ac, t_atom *av);
ZEK_API void attr_args_dictionary(struct _dictionary *d, short ac, t_atom *av);
ZEK_API void attr_dictionary_process(void *x, struct _dictionary *d);
/* The typed getters return the bare value with no error code, so a result of 0 alone does not tell
   a failed read from a stored 0. Use object_attr_getvalueof where the difference matters. */
ZEK_API long object_attr_getlong(void *x, t_symbol *name);
ZEK_API t_atom_float object_attr_getfloat(void *x, t_symbol *name);
ZEK_API t_symbol *object_attr_getsym(void *x, t_symbol *name);
ZEK_API char object_attr_getchar(void *x, t_symbol *name);
ZEK_API t_object *object_attr_getobj(void *x, t_symbol *name);
ZEK_API t_zek_err object_attr_setlong(void *x, t_symbol *name, t_atom_long n);
/* The value passes through a 32-bit float: 16777217 arrives as 16777216. For a "float64"
   attribute, object_attr_setdouble_array with a count of 1 keeps the full precision. */
ZEK_API t_zek_err object_attr_setfloat(void *x, t_symbol *name, float f);
ZEK_API t_zek_err object_attr_setsym(void *x, t_symbol *name, t_symbol *s);
/* Takes plain char, whose sign depends on the platform: where it is signed, 200 arrives as -56.
   The array form takes unsigned char instead. */
ZEK_API t_zek_err object_attr_setchar(void *x, t_symbol *name, char c);
ZEK_API t_zek_err object_attr_setobj(void *x, t_symbol *name, void *o);
/* Readers return the number of values the attribute holds. */
ZEK_API long object_attr_getlong_array(void *x, t_symbol *name, long max, t_atom_long *vals);
/* The result can exceed max. If the attribute holds 5 values and max is 3, the return is 5 but
   vals has room for just 3, so loop to the smaller of the two. */
ZEK_API long object_attr_getchar_array(void *x, t_symbol *name, long max, unsigned char *vals);
ZEK_API long object_attr_getfloat_array(void *x, t_symbol *name, long max, float *vals);
ZEK_API long object_attr_getdouble_array(void *x, t_symbol *name, long max, double *vals);
ZEK_API long object_attr_getsym_array(void *x, t_symbol *name, long max, t_symbol **vals);
ZEK_API t_zek_err object_attr_setlong_array(void *x, t_symbol *name, long count, t_atom_long *vals);
ZEK_API t_zek_err object_attr_setchar_array(void *x, t_symbol *name, long count, unsigned char *vals);
ZEK_API t_zek_err object_attr_setfloat_array(void *x, t_symbol *name, long count, float *vals);
ZEK_API t_zek_err object_attr_setdouble_array(void *x, t_symbol *name, long count, double *vals);
ZEK_API t_zek_err object_attr_setsym_array(void *x, t_symbol *name, long count, t_symbol **vals);

/* Convenience API. */
ZEK_API t_zek_err object_attr_setparse(void *x, t_symbol *name, const char *text);
ZEK_API t_zek_err object_attr_setbinbuf(void *x, t_symbol *name, t_binbuf *binbuf);
ZEK_API t_zek_err object_attr_setattrval(void *x, t_symbol *name, t_symbol *attrname, void *obj);
ZEK_API t_zek_err object_attr_setobjval(void *x, t_symbol *name, void *obj);
/* The arguments follow the format letters of zek_atomformat.h and are not checked by the compiler.
   An 'l' is read as long, so write 1L rather than 1. */
ZEK_API t_zek_err object_attr_setformat(void *x, t_symbol *name, const char *fmt, ...);
ZEK_API t_object *attribute_new_atoms(const char *name, t_symbol *type, long flags, long ac, t_atom *av);
ZEK_API t_object *attribute_new_parse(const char *name, t_symbol *type, long flags, const char *text);
ZEK_API t_object *attribute_new_binbuf(const char *name, t_symbol *type, long flags, t_binbuf *binbuf);
ZEK_API t_object *attribute_new_attrval(const char *name, t_symbol *type, long flags, t_symbol *attrname, void *obj);
ZEK_API t_object *attribute_new_objval(const char *name, t_symbol *type, long flags, void *obj);
ZEK_API t_object *attribute_new_format(const char *name, t_symbol *type, long flags, const char *fmt, ...);
ZEK_API void *object_new_parse(t_symbol *ns, t_symbol *classname, const char *text);
ZEK_API void *object_new_binbuf(t_symbol *ns, t_symbol *classname, t_binbuf *binbuf);
ZEK_API void *object_new_attrval(t_symbol *ns, t_symbol *classname, t_symbol *attrname, void *obj);
ZEK_API void *object_new_objval(t_symbol *ns, t_symbol *classname, void *obj);
ZEK_API void *object_new_format(t_symbol *ns, t_symbol *classname, const char *fmt, ...);
ZEK_API t_object *object_attr_attr_get(void *x, t_symbol *attrname, t_symbol *metaname);
/* Two lookups in a row: attrname selects the attribute of x, metaname the attribute held by that
   attribute. Both are symbols, so exchanging them still compiles. */
ZEK_API t_zek_err object_attr_attr_setvalueof(void *x, t_symbol *attrname, t_symbol *metaname, long ac,
                                              t_atom *av);
ZEK_API t_zek_err object_attr_attr_getvalueof(void *x, t_symbol *attrname, t_symbol *metaname, long *ac,
                                              t_atom **av);
ZEK_API long object_attr_attr_getlong(void *x, t_symbol *attrname, t_symbol *metaname);
ZEK_API t_object *class_attr_attr_get(t_class *c, t_symbol *attrname, t_symbol *metaname);
ZEK_API t_zek_err class_attr_attr_setvalueof(t_class *c, t_symbol *attrname, t_symbol *metaname, long ac,
                                             t_atom *av);
ZEK_API t_zek_err class_attr_attr_getvalueof(t_class *c, t_symbol *attrname, t_symbol *metaname, long *ac,
                                             t_atom **av);
ZEK_API t_zek_err class_attr_addattr(t_class *c, t_symbol *attrname, void *attr);
ZEK_API t_zek_err object_attr_enforcelocal(void *x, t_symbol *attrname);
ZEK_API t_zek_err object_attr_addattr(void *x, t_symbol *attrname, void *attr);
ZEK_API t_zek_err class_addattr_atoms(t_class *c, const char *name, t_symbol *type, long flags, long ac,
                                      t_atom *av);
ZEK_API t_zek_err class_addattr_parse(t_class *c, const char *name, t_symbol *type, long flags,
                                      const char *text);
ZEK_API t_zek_err class_addattr_format(t_class *c, const char *name, t_symbol *type, long flags,
                                       const char *fmt, ...);
/* In the atoms, parse and format variants the names are C strings but the type remains a symbol,
   unlike class_attr_addattr, which takes the attribute's name as a symbol. */
ZEK_API t_zek_err class_attr_addattr_atoms(t_class *c, const char *attrname, const char *metaname,
                                           t_symbol *type, long flags, long ac, t_atom *av);
ZEK_API t_zek_err class_attr_addattr_parse(t_class *c, const char *attrname, const char *metaname,
                                           t_symbol *type, long flags, const char *text);
ZEK_API t_zek_err class_attr_addattr_format(t_class *c, const char *attrname, const char *metaname,
                                            t_symbol *type, long flags, const char *fmt, ...);
ZEK_API t_zek_err object_addattr_atoms(void *x, const char *name, t_symbol *type, long flags, long ac,
                                       t_atom *av);
ZEK_API t_zek_err object_addattr_parse(void *x, const char *name, t_symbol *type, long flags, const char *text);
ZEK_API t_zek_err object_addattr_format(void *x, const char *name, t_symbol *type, long flags, const char *fmt,
                                        ...);
ZEK_API t_zek_err object_attr_addattr_atoms(void *x, const char *attrname, const char *metaname, t_symbol *type,
                                            long flags, long ac, t_atom *av);
ZEK_API t_zek_err object_attr_addattr_parse(void *x, const char *attrname, const char *metaname, t_symbol *type,
                                            long flags, const char *text);
ZEK_API t_zek_err object_attr_addattr_format(void *x, const char *attrname, const char *metaname,
                                             t_symbol *type, long flags, const char *fmt, ...);
ZEK_API t_zek_err object_attr_setdisabled(void *x, t_symbol *attrname, long state);
ZEK_API t_zek_err object_attr_setinvisible(void *x, t_symbol *attrname, long state);
ZEK_API t_zek_err object_attr_freeze(void *x, t_symbol *attrname, long state);
/* The atoms follow the getter convention, so with a zero count the caller owns and frees the
   returned array. */
ZEK_API t_zek_err object_attr_getvalueof_frozen(void *x, t_symbol *attrname, long frozenonly, long *ac,
                                                t_atom **av);
ZEK_API t_zek_err object_attr_copyfrozenvalue(void *x, t_symbol *attrname);

ZEK_EXTERN_C_END

#endif
