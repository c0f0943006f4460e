/* Private to the sketch engine: multi-dimensional B-spline curves.  Every
   point carries D values; each dimension is its own B-spline of its own
   degree (de Boor), or a constant (degree 0 or below). */
#ifndef ZEK_GRAPHICS_SKETCH_SPLINE_H
#define ZEK_GRAPHICS_SKETCH_SPLINE_H

#include "zek/zek.h"
#include "zek/zek_linklist.h"

enum { SPLINE_CLOSED = 1 };

typedef struct _spline_point {
  long tag;
  long count;
  double *values;
} t_spline_point;

typedef struct _spline_curve {
  long flags;
  long dims;
  int32_t *orders;     /* the degree of each dimension; <= 0 constant */
  t_linklist *points;  /* t_spline_point, in the order added */
  long reserved;
} t_spline_curve;

typedef struct _spline_samples {
  long count;
  long constant;
  double *samples;
} t_spline_samples;

typedef struct _spline_eval {
  long dims;
  t_spline_samples *dim;
} t_spline_eval;

/* A stroke of either class: a curve and the point each "strokepoint"
   copies. */
enum { STROKE_CLOSED = 1, STROKE_OUTLINE = 2, STROKE_OUTCOLOR = 4 };

typedef struct _sketch_stroke {
  t_object ob;
  long flags;
  long pointcount;
  long segments; /* samples per knot interval */
  t_spline_curve *curve;
  t_spline_point *current;
} t_sketch_stroke;

extern "C" {
ZEK_API t_spline_curve *spline_curve_new(long dims, long order);
ZEK_API void spline_curve_free(t_spline_curve *curve);
ZEK_API t_spline_point *spline_curve_point_new(long dims, const t_spline_point *tmpl);
ZEK_API void spline_curve_point_free(t_spline_point *point);
ZEK_API void spline_curve_evaluate(t_spline_curve *curve, long segments, t_spline_eval **result);
ZEK_API void spline_curve_eval_free(t_spline_eval *result);
}

#endif
