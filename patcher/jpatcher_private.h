/* Private to the patcher: the jpatcher class's message handlers and the
   calls between patcher modules (and from the shell and the file layer)
   that no public header carries.  Main thread. */
#ifndef ZEK_PATCHER_JPATCHER_PRIVATE_H
#define ZEK_PATCHER_JPATCHER_PRIVATE_H

#include "zek/zek.h"
#include "zek/zek_jbox.h"

extern "C" {
/* inlets and outlets of a patcher (jinlet.cpp) */
void *comlet_new(t_symbol *, long ac, t_atom *av);
/* object boxes (jnewobj.cpp) */
void jnewobj_stdargs(t_dictionary *d, t_symbol *s, long ac, t_atom *av);
/* attribute accessors and the messages that answer from the record (jpatcher_accessors.cpp) */
void jpatcher_accessors_addattrs(t_class *c);
t_zek_err jpatcher_attrgetdirty(t_jpatcher *x, void *, long *ac, t_atom **av);
t_zek_err jpatcher_attrgetfilepath(t_jpatcher *x, void *, long *ac, t_atom **av);
t_zek_err jpatcher_attrgetpathname(t_jpatcher *x, void *, long *ac, t_atom **av);
t_zek_err jpatcher_attrgetpresentation(t_jpatcher *x, void *, long *ac, t_atom **av);
t_zek_err jpatcher_attrgetrect(t_jpatcher *x, void *, long *ac, t_atom **av);
t_zek_err jpatcher_attrgetsavefilepath(t_jpatcher *x, void *, long *ac, t_atom **av);
t_zek_err jpatcher_attrsetdirty(t_jpatcher *, void *, long, t_atom *);
t_zek_err jpatcher_attrsetpresentation(t_jpatcher *x, void *, long ac, t_atom *av);
t_zek_err jpatcher_attrsetrect(t_jpatcher *x, void *, long ac, t_atom *av);
void jpatcher_brgb(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
void jpatcher_brgba(t_jpatcher *x, t_symbol *, long ac, t_atom *av);
long jpatcher_buildtohandle(t_jpatcher *, void *);
void jpatcher_clean(t_jpatcher *x);
void jpatcher_dirty(t_jpatcher *x);
void jpatcher_dumpboxes(t_jpatcher *x);
void jpatcher_extension(t_jpatcher *, char *text, long size);
void jpatcher_patcher(t_jpatcher *x, t_symbol *, long ac, t_atom *av);
long jpatcher_savetohandle(t_jpatcher *, void *);
void jpatcher_setbglock(t_jpatcher *x, long value);
void *jpatcher_subpatcher(t_jpatcher *x, long index, void *);
void jpatcher_write(t_jpatcher *);
void jpatcher_writeas(t_jpatcher *);
/* the dependency list (jpatcher_depend.cpp) */
t_zek_err jpatcher_adddependency(t_jpatcher *x, t_symbol *name, t_fourcc type);
void jpatcher_cleardependencies(t_jpatcher *x);
void jpatcher_dependency(t_jpatcher *x, t_symbol *, long ac, t_atom *av);
t_zek_err jpatcher_getdependencyat(t_jpatcher *x, long index, t_symbol **name, t_fourcc *type);
long jpatcher_getdependencyindex(t_jpatcher *x, t_symbol *name, t_fourcc type);
t_object *jpatcher_getdependencylist(t_jpatcher *x);
long jpatcher_getnumdependencies(t_jpatcher *x);
t_zek_err jpatcher_removedependencyat(t_jpatcher *x, long index);
t_zek_err jpatcher_setdependencyat(t_jpatcher *x, long index, t_symbol *name, t_fourcc type);
void jpatcher_updatedependencies(t_jpatcher *x);
/* the older messages and named variables (jpatcher_legacy.cpp) */
void jpatcher_addpvar(t_jpatcher *x, t_object *pvar);
void jpatcher_background(t_jpatcher *x);
t_zek_err jpatcher_connect(t_jpatcher *x, t_symbol *, long ac, t_atom *av);
void jpatcher_deletepvar(t_jpatcher *x, t_object *pvar);
t_zek_err jpatcher_fasten(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
long jpatcher_getlinecount(t_jpatcher *x);
void *jpatcher_hidden(t_jpatcher *x, t_symbol *, long ac, t_atom *av);
void jpatcher_lcolor(t_jpatcher *x, long n);
void jpatcher_noclick(t_jpatcher *x);
void jpatcher_objectname(t_jpatcher *x, t_symbol *, long ac, t_atom *av);
void jpatcher_origin(t_jpatcher *, long, long);
void jpatcher_window(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
/* class, borders and selection (jpatcher_services.cpp) */
void jpatcher_border(t_jpatcher *x, long n);
void jpatcher_clearclass(t_jpatcher *x);
void jpatcher_contextmenu(t_jpatcher *x, long *state, t_symbol **label);
void jpatcher_offset(t_jpatcher *x, long px, long py);
void jpatcher_selectbox(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
void jpatcher_setclass(t_jpatcher *x);
void jpatcher_setrock(t_jpatcher *x, t_symbol *, long ac, t_atom *av);
/* windows, views and the loadbang chain (jpatcher_windows.cpp) */
void jpatcher_closebang(t_jpatcher *x);
void jpatcher_dblclick(t_jpatcher *x);
void jpatcher_dispose(t_jpatcher *x);
void jpatcher_freebang(t_jpatcher *x);
void jpatcher_front(t_jpatcher *x);
void jpatcher_frontnocheck(t_jpatcher *x);
void jpatcher_fullscreen(t_jpatcher *x, long v);
void jpatcher_loadbang(t_jpatcher *x);
t_object *jpatcher_makeview(t_jpatcher *x, t_object *owner);
void jpatcher_mousedoubleclick(t_jpatcher *x);
t_zek_err jpatcher_notify(t_jpatcher *x, t_symbol *s, t_symbol *msg, void *sender, void *data);
t_zek_err jpatcher_openoriginal(t_jpatcher *x);
void jpatcher_ownervis(t_jpatcher *x, t_object *owner);
void jpatcher_path(t_jpatcher *x);
void jpatcher_savewindow(t_jpatcher *x, void *a, void *b);
void jpatcher_select(t_jpatcher *x);
void jpatcher_topmost(t_jpatcher *x, long v);
void jpatcher_vis(t_jpatcher *x);
void jpatcher_wclose(t_jpatcher *x);
/* the inspector (jpatcher_traverse.cpp) */
void jpatcher_inspector_color(t_jpatcher *, t_jrgba *c);
void jpatcher_inspector_customize(t_jpatcher *, t_object *inspector);
void jpatcher_inspector_fontattr(t_jpatcher *, t_symbol **name, t_symbol **size, t_symbol **face);
void jpatcher_inspector_rect(t_jpatcher *, t_rect *r);
void jpatcher_inspector_title(t_jpatcher *x, t_symbol **title);
/* cord routing (autoroute.cpp) */
long jpatchline_autoroute(t_jpatchline *x);
/* prototypes and templates (prototypes.cpp) */
long prototype_contains(t_symbol *cls, t_symbol *name);
t_zek_err prototype_getbinbuf(t_symbol *cls, t_symbol *name, t_binbuf **out);
t_zek_err prototype_getdictionary(t_symbol *cls, t_symbol *name, t_dictionary **out);
void prototype_init5(void);
void templates_enumerate(t_object *menu, t_object *command);
}

#endif
