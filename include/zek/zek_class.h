/* Classes: the class record, method entries, method lookup, the extra
   table, method objects and class registration by namespace.
   Defined in libzekhost. */
#ifndef ZEK_CLASS_H
#define ZEK_CLASS_H

#include "zek_types.h"

/* Methods of every signature are stored as `method` and called with their
   own; casting them is the API's normal use, not a mistake. */
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wcast-function-type"
#endif

ZEK_EXTERN_C_BEGIN

struct hashtab;
struct linklist;

/* Accessor call kinds of attributes; typed calls treat them like ATOM_VARIABLE. */
enum { ATOM_ACCESSOR_A = 65, ATOM_ACCESSOR_B = 66, ATOM_ACCESSOR_C = 67, ATOM_ACCESSOR_D = 68 };

enum { MESSLIST_MAXARGS = 7 };

/* One method entry: selector, function, up to 7 type codes ended by 0. */
typedef struct messlist {
  t_symbol *m_sym;
  method m_fun;
  char m_type[MESSLIST_MAXARGS + 1];
} t_messlist;

/* Class flags. */
enum {
  CLASS_FLAG_BOX = 0x1,
  CLASS_FLAG_NEWDICTIONARY = 0x4,   /* constructor takes a dictionary */
  CLASS_FLAG_METHODTABLE = 0x8,     /* methods live only in the method table */
  CLASS_FLAG_UIOBJECT = 0x10,
  CLASS_FLAG_ALIAS = 0x20,
  CLASS_FLAG_WHOLESTDARGS = 0x80,   /* "stdargs" gets every constructor argument */
  CLASS_FLAG_NOZERO = 0x100,        /* instances are not cleared */
  CLASS_FLAG_NOATTRIBUTES = 0x10000 /* no attribute messages */
};

/* Header-entry codes: the class style an instance's method array belongs to. */
#define CLASS_CODE_OBEX ZEK_FOURCC('o', 'b', 'e', 'x')
#define CLASS_CODE_VDR ZEK_FOURCC('V', 'D', 'R', '!')

/* The class record.  Entry 0 of c_messlist is the header entry (its m_sym
   holds the class pointer); instances point at entry 1. */
typedef struct mclass {
  t_symbol *c_sym;
  t_ptr_int c_reserved;          /* always 0 */
  method c_freefun;
  short c_size;                  /* instance size, header included */
  char c_tiny;                   /* nonzero: small header */
  char c_noinlet;
  t_symbol *c_filename;
  t_messlist *c_newmess;         /* constructor entry */
  method c_menufun;
  int32_t c_flags;
  int32_t c_messcount;           /* entries, header and terminator included */
  t_messlist *c_messlist;
  struct hashtab *c_attributes;
  struct hashtab *c_extra;
  int32_t c_obexoffset;          /* byte offset of the extension-table pointer, 0 for none */
  struct hashtab *c_methods;     /* installed by registration */
  method c_attr_get;             /* 0 not looked up, -1 none */
  method c_attr_gettarget;
  method c_attr_getnames;
} t_class;

/* A method entry wrapped as an object. */
typedef struct method_object {
  t_object mo_ob;
  t_messlist mo_messlist;
} t_method_object;

/* Forwards what it does not understand to the object it holds. */
typedef struct object_reference {
  t_object or_ob;
  t_object *or_obj;
} t_object_reference;

ZEK_API void *method_true(void *x);
ZEK_API void *method_false(void *x);

ZEK_API long obex_init(void);
ZEK_API void obex_shutdown(void);

/* Making classes.  Type codes follow the last named argument, ended by 0. */
ZEK_API t_class *class_new(const char *name, method mnew, method mfree, long size,
                           method mmenu, int type, ...);
ZEK_API t_zek_err class_addmethod(t_class *c, method m, const char *name, ...);
ZEK_API t_zek_err class_addattr(t_class *c, t_object *attr);
ZEK_API t_zek_err class_addtypedwrapper(t_class *c, method m, const char *name, ...);
ZEK_API t_messlist *class_typedwrapper_get(t_class *c, t_symbol *s);
ZEK_API t_zek_err class_obexoffset_set(t_class *c, long offset);
ZEK_API long class_obexoffset_get(t_class *c);
ZEK_API t_zek_err class_free(t_class *c);

/* Looking methods up. */
ZEK_API t_messlist *class_fastmess(t_class *c, t_symbol *s);
ZEK_API method class_method(t_class *c, t_symbol *s);
ZEK_API t_messlist *class_mess(t_class *c, t_symbol *s);
ZEK_API t_method_object *class_getmethod_object(t_class *c, t_symbol *s);
ZEK_API t_object *class_attr_get(t_class *c, t_symbol *attrname);
ZEK_API long class_clonable(t_class *c);
ZEK_API long object_clonable(t_object *x);

/* Extra table and sticky data. */
ZEK_API void *class_extra_lookup(t_class *c, t_symbol *key);
ZEK_API t_zek_err class_extra_store(t_class *c, t_symbol *key, t_object *value);
ZEK_API t_zek_err class_extra_storeflags(t_class *c, t_symbol *key, t_object *value, long flags);
ZEK_API t_zek_err class_sticky(t_class *c, t_symbol *key, t_symbol *name, t_object *value);
ZEK_API t_zek_err class_sticky_clear(t_class *c, t_symbol *key, t_symbol *name);
ZEK_API t_zek_err class_addadornment(t_class *c, t_object *adornment);
ZEK_API void *class_adornment_get(t_class *c, t_symbol *classname);
ZEK_API void object_attrhash_apply(t_object *x, struct hashtab *attrs);

/* Prototypes. */
ZEK_API void class_buildprototype(t_class *c);
ZEK_API t_object *class_cloneprototype(t_class *c);

/* Accessors. */
ZEK_API t_symbol *class_nameget(t_class *c);
ZEK_API method class_menufun_get(t_class *c);
ZEK_API long class_is_box(t_class *c);
ZEK_API long class_is_ui(t_class *c);
ZEK_API void class_set_ui(t_class *c);
ZEK_API long class_symcompare(t_class *c, t_symbol *name);
ZEK_API long class_symcompare_casefree(t_class *c, t_symbol *name);

/* Method objects and object references. */
ZEK_API t_method_object *method_object_new(method m, const char *name, ...);
ZEK_API t_method_object *method_object_new_messlist(t_messlist *m);
ZEK_API void method_object_free(t_method_object *x);
ZEK_API t_symbol *method_object_getname(t_method_object *x);
ZEK_API void method_object_setname(t_method_object *x, t_symbol *s);
ZEK_API method method_object_getmethod(t_method_object *x);
ZEK_API void method_object_setmethod(t_method_object *x, method m);
ZEK_API t_messlist *method_object_getmesslist(t_method_object *x);
ZEK_API void method_object_setmesslist(t_method_object *x, t_messlist *m);
ZEK_API t_object_reference *object_reference_new(t_object *x);

/* Registration and lookup by namespace ("box", "nobox"). */
ZEK_API t_zek_err class_register(t_symbol *name_space, t_class *c);
ZEK_API t_zek_err class_doregister(t_symbol *name_space, t_class *c);
ZEK_API t_zek_err class_alias(t_class *c, t_symbol *aliasname);
ZEK_API t_class *class_getifloaded(t_symbol *name_space, t_symbol *classname);
ZEK_API t_class *class_getifloaded_casefree(t_symbol *name_space, t_symbol *classname);
ZEK_API t_class *class_findbyname(t_symbol *name_space, t_symbol *classname);
ZEK_API t_class *class_findbyname_casefree(t_symbol *name_space, t_symbol *classname);
ZEK_API t_zek_err class_namespace_getclassnames(t_symbol *name_space, long *kc, t_symbol ***kv);
ZEK_API t_symbol *class_namespace(t_class *c);
ZEK_API t_symbol *object_namespace(t_object *x);
ZEK_API t_zek_err class_setpath(t_class *c, short path);
ZEK_API short class_getpath(t_class *c);
ZEK_API long class_isexternal(t_class *c);
ZEK_API long classname_isexternal(t_symbol *classname);
ZEK_API short classname_getpath(t_symbol *classname);

/* Class commands: named operations looked up and run without dispatch.
   command: (object, name, count, atoms, result) -> long;
   enabler: (object, name) -> long, nonzero when enabled. */
ZEK_API t_zek_err class_addcommand(t_class *c, method cmd, method enabler, method handler,
                                   t_symbol *name);
ZEK_API t_zek_err object_getcommand(t_object *x, t_symbol *name, method *out);
ZEK_API t_zek_err object_getenabler(t_object *x, t_symbol *name, method *out);
ZEK_API long object_commandenabled(t_object *x, t_symbol *name);
ZEK_API long object_handlecommand(t_object *x, t_symbol *name, long ac, t_atom *av, t_atom *rv);

ZEK_EXTERN_C_END

#endif
