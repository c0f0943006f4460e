/* Classic class definition: setup/addmess build the class being defined
   (the top of a stack of definitions opened by c_setup), c_install turns
   it into a class.  Definitions are made on the main thread only.
   Defined in libzekhost. */
#ifndef ZEK_CLASSIC_H
#define ZEK_CLASSIC_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

struct mclass;

ZEK_API void c_setup(struct messlist *area, t_symbol *classname, short path, t_symbol *filename);
ZEK_API long c_install(struct messlist **classvar);
ZEK_API short install_loadingpath(void);
ZEK_API void c_new(t_symbol *name, method freefn, short size, char smallheader, char noinlet);

/* Type lists end with 0. */
ZEK_API void setup(struct messlist **classvar, method newfn, method freefn, short size,
                   method menufn, int type, ...);
ZEK_API void addmess(method fn, const char *name, int type, ...);
ZEK_API void c_addmess(method fn, t_symbol *name, int type, ...);
ZEK_API void addbang(method fn);
ZEK_API void addint(method fn);
ZEK_API void addfloat(method fn);
ZEK_API void addlist(method fn);
ZEK_API void addanything(method fn);
ZEK_API void addinx(method fn, short n);
ZEK_API void addftx(method fn, short n);
ZEK_API void alias(const char *name);
ZEK_API void class_setname(const char *classname, const char *filename);
ZEK_API void class_noinlet(struct messlist *header);
ZEK_API void check_alias(t_symbol *filename, t_symbol *classname);
ZEK_API void box_class_register(struct mclass *c);

/* Built-in classic classes are defined on their first instance. */
typedef void (*classic_definer)(void *);
ZEK_API void *obj_new(struct messlist **classvar, classic_definer definer);
ZEK_API void *box_obj_new(struct messlist **classvar, classic_definer definer);

ZEK_EXTERN_C_END

#endif
