/* The drawing test box: thirty sample paintings through the drawing API,
   and the box class that shows one of them. */
#ifndef ZEK_GRAPHICS_JGRAPHICS_TESTER_H
#define ZEK_GRAPHICS_JGRAPHICS_TESTER_H

#include "zek/zek.h"
#include "zek/zek_jgraphics.h"

constexpr long JGRAPHICS_TESTER_ROUTINES = 30;
constexpr long JGRAPHICS_TESTER_RECTANGLE = 17;

/* What the routines read besides the context. */
struct t_jgraphics_tester_params {
  double param[4] = {0, 0, 0, 0};
  double width = 128, height = 128;
};

/* Paints routine index (0 .. 29) into g; other indices paint nothing. */
void jgraphics_tester_paint_routine(long index, t_jgraphics *g, const t_jgraphics_tester_params *p);

extern "C" {
ZEK_API void jgraphics_tester_initclass(void);
/* paints a "jgraphics_tester" box's routine, with its matrix and
   autoscale, into a width x height area of g */
ZEK_API void jgraphics_tester_paint_box(t_object *box, t_jgraphics *g, double width, double height);
}

#endif
