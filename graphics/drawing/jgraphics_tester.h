/* The drawing test samples: thirty paintings through the drawing API (the
   box that shows one is the patcher's, patcher/jgraphics_tester.h). */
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

#endif
