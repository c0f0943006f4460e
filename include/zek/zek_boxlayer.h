/* Box layers: a box's cached drawings in one view, drawn once and copied
   on every paint until the box declares them invalid.  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_BOXLAYER_H
#define ZEK_BOXLAYER_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

struct _jgraphics;
/* a context to draw the layer into, or null when its image is still good */
ZEK_API struct _jgraphics *jbox_start_layer(t_object *box, t_object *view, t_symbol *name, double width,
                                            double height);
ZEK_API t_zek_err jbox_end_layer(t_object *box, t_object *view, t_symbol *name);
ZEK_API t_zek_err jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double x, double y);
/* view null: every view of the box's patcher; name null: every layer */
ZEK_API t_zek_err jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *name);
ZEK_API t_zek_err jbox_remove_layer(t_object *box, t_object *view, t_symbol *name);
ZEK_API void boxlayer_initclass(void);

ZEK_EXTERN_C_END

#endif
