/* Drags inside the program: a drag object names the dragged items and
   collects the drop actions that the receiver under the pointer offers;
   a drop carries one of them out.  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_JDRAG_H
#define ZEK_JDRAG_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

struct _dictionary;

/* offers one drop action: message is sent to receiver with (drag, item,
   view, data); answers 0, or -1 when it could not be kept */
ZEK_API long jdrag_add(t_object *drag, t_object *receiver, t_symbol *msg, const char *description, void *data);
/* the standard "read into this object" action of a box or an object */
ZEK_API long jdrag_box_add(t_object *drag, t_object *box, t_symbol *msg);
ZEK_API long jdrag_object_add(t_object *drag, t_object *obj, t_symbol *msg);
ZEK_API t_object *jdrag_getobject(t_object *drag, long index);
/* the item's name in one static buffer (empty when none or too long) */
ZEK_API const char *jdrag_getitemstring(t_object *drag, long index, long quote, long quoteflag);
ZEK_API void jdrag_getlocation(t_object *drag, t_object *view, double *x, double *y);
ZEK_API void jdrag_setboxlocation(t_object *drag, t_object *box);
ZEK_API t_object *jdrag_createobject(t_object *drag, t_object *view, struct _dictionary *d);
ZEK_API t_object *jdrag_createnewobj(t_object *drag, t_object *view, const char *classname, const char *args);
ZEK_API t_object *jdrag_createmessage(t_object *drag, t_object *view, t_symbol *sel, long ac, t_atom *av);
/* flags bit 0: any item (else every item) has the role */
ZEK_API long jdrag_matchdragrole(t_object *drag, t_symbol *role, long flags);

/* used inside the program: the dragging side and the receivers */
ZEK_API t_object *jdrag_new(void);
ZEK_API void jdrag_free(t_object *drag);
ZEK_API void jdrag_addsource(t_object *drag, t_object *source, t_object *callback);
ZEK_API void jdrag_clearactions(t_object *drag);
ZEK_API void jdrag_setglobalcoords(t_object *drag, long x, long y);
ZEK_API long jdrag_itemcount(t_object *drag);
/* the drag's text form: a 64-bit id of the live drag, in hexadecimal */
ZEK_API t_symbol *jdrag_tostring(t_object *drag);
/* the live drag a text form names, else null */
ZEK_API t_object *jdrag_fromstring(const char *text);
ZEK_API void jdrag_process_drop(t_object *drag, t_object *receiver, t_object *view, t_symbol *msg, double x,
                                double y);
ZEK_API t_symbol *jdrag_getitemsymbol(t_object *drag, long index);
/* the names of all items as a new array of symbols (sysmem_freeptr) */
ZEK_API t_zek_err jdrag_attribute_getnames(t_object *drag, long *count, t_atom **names);

ZEK_EXTERN_C_END

#endif
