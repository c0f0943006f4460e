/* The drawing test box "jgraphics_tester", which shows one of the drawing
   samples. */
#ifndef ZEK_PATCHER_JGRAPHICS_TESTER_H
#define ZEK_PATCHER_JGRAPHICS_TESTER_H

#include "graphics/drawing/jgraphics_tester.h"

extern "C" {
ZEK_API void jgraphics_tester_initclass(void);
/* paints a "jgraphics_tester" box's routine, with its matrix and
   autoscale, into a width x height area of g */
ZEK_API void jgraphics_tester_paint_box(t_object *box, t_jgraphics *g, double width, double height);
}

#endif
