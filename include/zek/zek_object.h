/* Objects: creation and freeing, typed dispatch, the untyped call, the
   registry with attachment and notification, and the extension table.
   Defined in libzekhost. */
#ifndef ZEK_OBJECT_H
#define ZEK_OBJECT_H

#include "zek_types.h"
#include "zek_class.h"

ZEK_EXTERN_C_BEGIN

struct hashtab;

/* Side record of an extension table: registration and notification state,
   quick copies of four keys and the retain count. */
enum { OBEX_SELFATTACHED = 1, OBEX_REGISTERED = 2, OBEX_HASCLIENTS = 4 };
#define OBEX_NOTIFY_UNKNOWN ((method)(t_ptr_int)74)
typedef struct mobex {
  int32_t mb_flags;
  t_symbol *mb_regnamespace;
  t_symbol *mb_regname;
  method mb_notify;            /* OBEX_NOTIFY_UNKNOWN until first looked up */
  t_object *mb_attributes;
  t_object *mb_patcher;        /* "#P", held only here */
  t_object *mb_box;            /* "#B", held only here */
  t_object *mb_time;
  int32_t mb_refcount;         /* atomic */
} t_mobex;

/* The creator bound to "#N": typed dispatch to it is a constructor call. */
ZEK_API extern t_object g_zek_qnewobj;
ZEK_API extern t_object *g_zek_newest;
ZEK_API extern char g_jnewobj_fresh_poundb;
ZEK_API void m_obj_init(void);

/* Creation. */
ZEK_API void *object_alloc(t_class *c);
ZEK_API void *object_new(t_symbol *name_space, t_symbol *classname, ...);
ZEK_API void *object_new_typed(t_symbol *name_space, t_symbol *classname, long ac, t_atom *av);
ZEK_API void *object_new_typed_flags(t_symbol *name_space, t_symbol *classname, long ac,
                                     t_atom *av, long flags);
ZEK_API t_object *object_dictionaryarg(long ac, t_atom *av);
ZEK_API void *object_new_menufun(t_symbol *name_space, t_symbol *classname, void *p1, void *p2,
                                 void *p3, void *p4);
ZEK_API void *c_newobject(t_messlist *ml);
ZEK_API void obj_header(t_object *x, t_messlist *ml);
ZEK_API void obj_free(t_object *x);

/* Identity. */
ZEK_API t_class *object_class(void *x);
ZEK_API t_symbol *object_classname(void *x);
ZEK_API long object_classname_compare(void *x, t_symbol *name);
ZEK_API void object_zero(void *x);
/* 1 when x is non-null and carries the magic word. */
ZEK_API long object_valid(const void *x);

/* Reference counting. */
ZEK_API t_zek_err object_retain(t_object *x);
ZEK_API t_zek_err object_release(t_object *x);
ZEK_API long object_release_canfree(t_object *x);
ZEK_API long object_canfree(t_object *x);

/* Cloning. */
ZEK_API void *object_clone(t_object *x);
ZEK_API void *object_clone_generic(t_object *x);

/* Freeing. */
ZEK_API t_zek_err object_free(void *x);
ZEK_API void freeobject(void *x);
ZEK_API long within_freeobject(void);
ZEK_API void freeraw(void *x, t_class *c);
ZEK_API void error_sym(void *x, t_symbol *s);
ZEK_API void post_sym(void *x, t_symbol *s);

/* Typed dispatch.  Method arguments arrive as the entry's types say:
   long as a sign-extended pointer-sized word, float as a double, symbol
   and object as pointers. */
ZEK_API void *nullfn(void *x);
ZEK_API void *typedmess(t_object *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_messlist *typedmess_lookup(t_object *x, t_symbol *s, long exact);
ZEK_API void *typedmess_fun(t_object *x, t_messlist *m, t_symbol *s, long ac, t_atom *av);
ZEK_API method getfn(t_object *x, t_symbol *s);
ZEK_API method egetfn(t_object *x, t_symbol *s);
ZEK_API method zgetfn(t_object *x, t_symbol *s);
ZEK_API t_messlist *getml(t_object *x, t_symbol *s);
ZEK_API method object_getmethod(void *x, t_symbol *s);
ZEK_API long obex_vdr_init(void);

/* Untyped call: up to 16 further arguments are passed to the method as
   given (integers and pointers in their words, doubles as doubles). */
ZEK_API void *object_method(void *x, t_symbol *s, ...);
ZEK_API t_zek_err object_method_typed(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZEK_API t_zek_err object_method_typedfun(void *x, t_messlist *m, t_symbol *s, long ac,
                                         t_atom *av, t_atom *rv);
ZEK_API t_zek_err attr_typedfun_set(void *x, t_object *attr, long ac, t_atom *av);

/* Float-call shim: one to three converted arguments, at least one float. */
ZEK_API void *ob_funcall(method m, void *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void *funcall(method m, t_symbol *s, long ac, t_atom *av);

/* Registry, attachment, notification.  A notify method is called as
   notify(receiver, sender name, message, sender, data). */
ZEK_API void *object_register(t_symbol *name_space, t_symbol *s, void *x);
ZEK_API t_zek_err object_unregister(void *x);
ZEK_API t_symbol *object_register_unique(t_symbol *name_space, t_symbol *s, void *x);
ZEK_API void *object_findregistered(t_symbol *name_space, t_symbol *s);
ZEK_API t_zek_err object_findregisteredbyptr(t_symbol **name_space, t_symbol **s, void *x);
ZEK_API void *object_attach(t_symbol *name_space, t_symbol *s, void *client);
ZEK_API t_zek_err object_detach(t_symbol *name_space, t_symbol *s, void *client);
ZEK_API t_zek_err object_attach_byptr(void *client, void *registered);
ZEK_API t_zek_err object_attach_byptr_register(void *client, void *registered,
                                               t_symbol *name_space);
ZEK_API t_zek_err object_detach_byptr(void *client, void *registered);
ZEK_API t_zek_err object_notify(void *x, t_symbol *s, void *data);
/* With flag 1 the object's own "notify" method hears what it notifies
   (its attributes' "attr_modified"); -1 when it can have no table. */
ZEK_API t_zek_err object_obex_autostimulate_set(void *x, long flag);

/* Extension table. */
ZEK_API struct hashtab *object_obex_get(void *x);
/* The object's extension table, made when missing; null when it can have none. */
ZEK_API struct hashtab *object_obex_enforce(void *x);
/* The registry's name table of a namespace, or null; none is made. */
ZEK_API struct hashtab *reg_object_namespace_lookup(t_symbol *ns);
ZEK_API t_zek_err object_obex_set(void *x, struct hashtab *obex);
ZEK_API t_zek_err object_obex_lookup(void *x, t_symbol *key, t_object **val);
ZEK_API t_zek_err object_obex_store(void *x, t_symbol *key, t_object *val);
ZEK_API t_zek_err object_obex_storeflags(void *x, t_symbol *key, t_object *val, long flags);
ZEK_API t_zek_err object_obex_chuck(void *x, t_symbol *key);
ZEK_API void object_obex_free(void *x);
ZEK_API t_zek_err object_obex_dumpout(void *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err object_sendbox(void *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err object_addmethod(void *x, method m, const char *name, ...);
ZEK_API t_zek_err object_addmethod_object(void *x, t_object *mo);
ZEK_API t_zek_err object_chuckmethod(void *x, t_symbol *name);
ZEK_API t_zek_err object_deletemethod(void *x, t_symbol *name);
ZEK_API t_zek_err object_addattr(void *x, t_object *attr);
ZEK_API t_zek_err object_chuckattr(void *x, t_symbol *name);
ZEK_API t_zek_err object_deleteattr(void *x, t_symbol *name);
ZEK_API t_method_object *object_getmethod_object(void *x, t_symbol *s);
ZEK_API t_zek_err object_sticky(void *x, t_symbol *key, t_symbol *name, t_object *val);
ZEK_API t_zek_err object_sticky_clear(void *x, t_symbol *key, t_symbol *name);

ZEK_EXTERN_C_END

#endif
