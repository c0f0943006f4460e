/* Binding support shared by the state plug-ins: how a bound box is named,
   how each patcher level is named, the announcement walk up to every
   store above an object, the autobinders' exclusion tables, the
   interpolation names and the binding record class "pattr_obex".  Each
   plug-in links its own copy; nothing here is published.  Main thread. */
#ifndef ZEK_PLUGINS_BINDING_PATTR_COMMON_H
#define ZEK_PLUGINS_BINDING_PATTR_COMMON_H

#include "zek/zek.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Entries of an announcement's two path arrays. */
enum { PATTR_PATH_ENTRIES = 256 };

/* The symbols the state system exchanges, interned by pattr_common_init. */
typedef struct _pattr_syms {
  t_symbol *pattr_obex, *pound_x, *top, *pattr, *ispattr, *statevault, *isstatevault, *autobinder,
      *isautobinder, *pattr_new, *autobinder_new, *autobinder_notify_free, *autobinder_notify_new, *patcher,
      *bpatcher, *poly, *pname, *subpatcher, *parentpatcher, *getp, *getn, *resolvename, *invisible, *empty,
      *getassoc, *getindex, *title, *name, *getb, *bubble_now, *pound_b, *pound_p, *box, *nobox, *free_,
      *varname;
  t_symbol *interp[7];
} t_pattr_syms;
extern t_pattr_syms pattr_sym;

/* The binding record: one per object bound to its box under a name. */
typedef struct _pattr_obex {
  t_object ob;
  t_object *owner;
  t_symbol *name;    /* the empty symbol until one is applied */
  t_object *patcher; /* "#P" when the record was made */
  t_object *box;     /* null until resolved */
  t_qelem *qelem;    /* the apply step */
  t_clock *clock;    /* the re-check step */
  t_symbol *pending; /* the empty symbol when none */
  unsigned char retries;
} t_pattr_obex;

void pattr_common_init(void);

/* Naming. */
t_symbol *pattr_common_jbox_get_varname(t_object *box);
void pattr_common_adorn_name(t_symbol **name, long index);
long pattr_common_derivative_name(t_symbol *a, t_symbol *b);
void pattr_suffix(const char *text, char *out);
void pattr_stripsuffix(char *text);
t_symbol *pattr_common_patchername(t_object *object, t_object *patcher, long rename);
/* The patcher above p: its parent, or the one its voice host lies in. */
t_object *pattr_common_parentpatcher(t_object *p);

/* The announcement walk. */
void pattr_common_bubble(t_object *object, t_symbol *message);
void pattr_common_bubbleup(t_object *object, t_object *patcher, void **patchers, t_symbol **names, long index,
                           t_symbol *message);

/* Exclusion tables. */
t_symbol *pattr_common_exclude_name(t_object *patcher);
/* The table of patcher, made and registered when make is set; it goes
   with its patcher (its address names it, and a later patcher may reuse
   the address). */
t_hashtab *pattr_common_exclude_table(t_object *patcher, long make);
long pattr_common_exclude(t_symbol *table, t_symbol *key, t_object *owner);
long pattr_common_include(t_symbol *table, t_symbol *key, t_object *owner);
t_object *pattr_common_isexcluded(t_symbol *table, t_symbol *key);
void pattr_common_quittask_exclude(t_object *patcher);
void pattr_common_quittask(t_symbol *name);

/* Interpolation names. */
long pattr_common_sym2interp(t_symbol *s);
t_symbol *pattr_common_interp2sym(long code);

/* Utilities. */
t_zek_err pattr_common_disconnect_box(t_object *patcher, t_object *frombox, long outlet, t_object *tobox, long inlet);
method pattr_common_validate_method(t_object *object, t_symbol *selector);
t_zek_err pattr_common_attach_byptr(t_object *client, t_object *object);

/* The binding record and its client-class helpers. */
/* Made once per process, by whichever plug-in comes first. */
void pattr_obex_register_class(void);
void pattr_obex_init(t_class *c);
t_pattr_obex *pattr_obex_setup(t_object *object, t_symbol *name);
void pattr_obex_setn(t_object *object, t_symbol *name);
void pattr_obex_notify(t_object *object, void *sender, t_symbol *message);
t_zek_err pattr_obex_name(t_object *object, void *attr, long ac, t_atom *av);
t_zek_err pattr_obex_name_get(t_object *object, void *attr, long *ac, t_atom **av);
t_pattr_obex *pattr_obex_lookup(t_object *object);

#ifdef __cplusplus
}
#endif

#endif
