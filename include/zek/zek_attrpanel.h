/* The inspector: the "inspector" box that lists the attributes of the
   selected boxes by category and edits them in place, the one inspector
   window that follows the active view's selection, and single inspector
   windows over one fixed object (a patcher, the preferences).  Inspected
   objects are passed as object atoms.  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_ATTRPANEL_H
#define ZEK_ATTRPANEL_H

#include "zek_types.h"
#include "zek_geometry.h"

ZEK_EXTERN_C_BEGIN

/* makes the inspector classes once; later calls do nothing */
ZEK_API void jinspector_initclass(void);

/* ---- the inspector box (x is the box, a row an attribute editor) ---- */
ZEK_API long jinspector_lookupattr(t_object *x, t_symbol *name, long isbox, t_object **row);
ZEK_API long jinspector_isclient(t_object *x, t_object *o, long *isbox);
ZEK_API void jinspector_attr_added(t_object *x, t_symbol *name);
ZEK_API void jinspector_attr_deleted(t_object *x, t_symbol *name);
ZEK_API void jinspector_redrawattribute(t_object *x, t_symbol *name, long isbox);
ZEK_API void *jinspector_editattr(t_object *x, t_symbol *name, long isbox);
ZEK_API long jinspector_getselected(t_object *x, t_object **row);
ZEK_API long jinspector_attrnamesvisible(t_object *x);
ZEK_API void jinspector_showattrnames(t_object *x, long on);
ZEK_API void jinspector_sorttoolcolumn(t_object *x);
ZEK_API void jinspector_hashcatsyms(t_object *x, t_symbol **cats, long count);
ZEK_API void jinspector_settabcolors(t_object *x, t_symbol **cats, long count, t_object *tab);
ZEK_API long jinspector_catcolorindex(t_object *x, t_symbol *category);
ZEK_API long jinspector_stdcatcolorindex(t_symbol *category);
ZEK_API void jinspector_selectcategory(t_object *x, t_symbol *category);
ZEK_API void jinspector_getfonttarget(t_object *x, long *count, t_atom **atoms, t_object **view);
ZEK_API void jinspector_updatefonttarget(t_object *x);
ZEK_API t_object *jinspector_newattribute(t_object *x, t_symbol *name, t_symbol *type, long flags, long argc,
                                          t_atom *argv);
ZEK_API void jinspector_tool_addinstance(t_object *x);
ZEK_API void jinspector_tool_removeinstance(t_object *x, t_symbol *col, t_object *row);
ZEK_API void jinspector_tool_revert(t_object *x, t_symbol *col, t_object *row);
ZEK_API void jinspector_tool_default(t_object *x, t_symbol *col, t_object *row);
ZEK_API void jinspector_tool_settofrozenvalue(t_object *x, t_symbol *col, t_object *row);
ZEK_API void jinspector_tool_settonamedvalue(t_object *x, t_symbol *col, t_object *row);
ZEK_API void jinspector_tool_freeze(t_object *x, t_symbol *col, t_object *row, long on);
ZEK_API void jinspector_value_endchange(t_object *x);
/* the box's edit flag: set between a value edit's begin and end */
ZEK_API long jinspector_editing(t_object *x);
ZEK_API t_object *jinspector_dataview(t_object *x);

/* ---- the attribute editor (a row) ---- */
ZEK_API t_symbol *attreditor_getname(t_object *row);
ZEK_API t_object *attreditor_getobjects(t_object *row);
ZEK_API long attreditor_hassaved(t_object *row);

/* ---- symbols stored where an object is required ---- */
ZEK_API void object_obex_store_symbol(void *x, t_symbol *key, t_symbol *value);
ZEK_API void object_obex_lookup_symbol(void *x, t_symbol *key, t_symbol **value);
ZEK_API void class_extra_store_symbol(t_class *c, t_symbol *key, t_symbol *value);
ZEK_API void class_extra_lookup_symbol(t_class *c, t_symbol *key, t_symbol **value);

/* ---- the windows ---- */
ZEK_API void inspectorcontroller_setup(t_object *view, long count, t_atom *atoms, long show, long editname);
ZEK_API t_object *inspectorcontroller_instance(void);
ZEK_API void inspectorcontroller_forcecheckselection(t_object *x);
ZEK_API t_object *inspector_makepatcher(t_object *owner, t_rect *rect, t_symbol *toolbarid);
ZEK_API t_object *inspector_makeinspector(t_object *owner, t_object *patcher, long count, t_atom *atoms,
                                          t_jrgba *stripe, double tabheight, long boxtarget, long withtab);
ZEK_API t_object *inspector_maketab(t_object *owner, t_object *patcher, t_object *inspector, double tabheight,
                                    const char *extras);
/* the single inspector of an object, made when there is none */
ZEK_API t_object *singleinspector_new(t_object *inspectee);
/* the single inspector of an object, or null */
ZEK_API t_object *singleinspector_find(t_object *inspectee);
/* the rectangle remembered for an object, 0 when one is */
ZEK_API long singleinspector_getclientrect(t_object *inspectee, t_rect *r);
/* opens the Preferences window (a single inspector on the zek object) */
ZEK_API void preferences_openwindow(void);
/* the patcher view's "inspector" and "nameinspector" messages */
ZEK_API void jinspector_addviewmethods(t_class *c);

ZEK_EXTERN_C_END

#endif
