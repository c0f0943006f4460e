/* Smoothed strokes: B-spline curves of several dimensions (position,
   colour, width ...), the two stroke classes that collect points into
   one and draw it, and the sketch's stroke messages.

   Closed curves are periodic uniform B-splines (the first k values
   appended, uniform knots): wrapping the open form's knots round the
   point count gives knots that run backwards, and with a degree at or
   above the point count no knot interval at all.  Open curves are
   clamped: they start at the first point and end at the last. */
#include "graphics/sketch/sketch_spline.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "graphics/sketch/sketch_gl.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace {

using namespace zek::sketchargs;

// Collects stroke points, turns them into smooth curves and draws those with GL as a line strip or
// a flat ribbon. beginstroke makes a stroke object, strokepoint and strokeparam are forwarded to
// it, and endstroke has it evaluate its curve, draw, and then be freed. A stroke keeps one current
// point; parameters change that point, and strokepoint appends a copy of it to the curve. A
// dimension stays constant until it is changed after the first point, and from then on it is
// interpolated like the position. sketch_stroke_init has to run before beginstroke, which finds
// the stroke classes by name.
inline const t_sketch_gl &G() { return sketch_gl(); }

// A null point, or an index past the point's own count, reads as 0, so a point shorter than the
// curve's dims does no harm.
double value(const t_spline_point *p, long i) { return p && i < p->count && p->values ? p->values[i] : 0; }

// The curve at t, which must lie in the knot interval U[i] to U[i + 1]. It blends the k + 1
// control values C[i - k + 1] to C[i + 1] and reads knots up to U[i + k], so the caller has to
// supply that many. d is scratch space of at least k + 1 values, passed in so that it isn't
// allocated for every sample.
double deboor(long k, const std::vector<double> &C, const std::vector<double> &U, double t, long i,
              std::vector<double> &d) {
  const long o = i - k + 1;
  for (long m = 0; m <= k; m++) d[(size_t)m] = C[(size_t)(o + m)];
  for (long r = 1; r <= k; r++) {
    // g runs downwards because d is updated in place: each step still needs d[g - o - 1] from the
    // previous round, which an upward loop would already have overwritten.
    for (long g = i + 1; g >= o + r; g--) {
      const double hi = U[(size_t)(g + k - r)], lo = U[(size_t)(g - 1)];
      // Equal knots would divide by zero; a weight of 0 keeps the value from the previous round.
      const double alpha = hi == lo ? 0 : (hi - t) / (hi - lo);
      d[(size_t)(g - o)] = alpha * d[(size_t)(g - o - 1)] + (1 - alpha) * d[(size_t)(g - o)];
    }
  }
  return d[(size_t)k];
}

/* Samples of one dimension of degree k over the points' values. */
void sample(const std::vector<double> &vals, long k, bool closed, long s, std::vector<double> &out) {
  // A closed curve has P knot intervals and an open one P - 1, whatever the degree, and each
  // interval gives s + 1 samples. Dimensions of different degree therefore yield equally many
  // samples, and one index j means the same place on the curve in each of them. Four points with s
  // = 20 give 84 samples closed and 63 open.
  const long P = (long)vals.size();
  std::vector<double> C, U, d((size_t)k + 1);
  long first, last;
  if (closed) {
    // For P = 4 and k = 3 the values 0 1 2 3 are followed by 0 1 2, and the knots run from 0 to 8.
    // j then goes from 3 to 6, covering the intervals 2-3, 3-4, 4-5 and 5-6, after which the curve
    // is back where it began. The modulo also serves a degree above the point count, where the
    // values wrap more than once.
    for (long m = 0; m < P + k; m++) C.push_back(vals[(size_t)(m % P)]);
    for (long m = 0; m < P + 2 * k - 1; m++) U.push_back((double)m);
    first = k, last = P + k - 1;
  } else {
    C = vals;
    // The last value is repeated k - 1 times to match the repeated end knots. For P = 4 and k = 3
    // the knots are 0 0 0 1 2 3 3 3 and j goes from 3 to 5. A single point leaves last below
    // first, so an open curve of one point has no samples.
    for (long m = 0; m < k - 1; m++) C.push_back(vals.back());
    for (long m = 0; m < P + 2 * k - 2; m++) U.push_back((double)std::clamp(m - k + 1, 0L, P - 1));
    first = k, last = k + P - 2;
  }
  for (long j = first; j <= last; j++) {
    const double u0 = U[(size_t)(j - 1)], u1 = U[(size_t)j];
    if (u1 <= u0) continue;
    // Both ends of the interval are sampled, so the point where two intervals meet appears twice
    // in the output. ribbon_end has to cope with the zero-length step this gives.
    for (long l = 0; l <= s; l++) out.push_back(deboor(k, C, U, u0 + (u1 - u0) * (double)l / (double)s, j - 1, d));
  }
}

}  // namespace

// Every dimension starts with the same degree, 3 when order is 0 or less; callers then write
// orders directly to make a dimension constant. The structure is cleared first so that
// spline_curve_free can take it half built.
extern "C" t_spline_curve *spline_curve_new(long dims, long order) {
  if (dims < 1) dims = 1;
  auto *c = (t_spline_curve *)sysmem_newptrclear((long)sizeof(t_spline_curve));
  if (!c) return nullptr;
  c->dims = dims;
  c->orders = (int32_t *)sysmem_newptr((long)sizeof(int32_t) * dims);
  c->points = linklist_new();
  if (!c->orders || !c->points) {
    spline_curve_free(c);
    return nullptr;
  }
  // The points are plain memory, not objects, which is why spline_curve_free releases them one by
  // one before it frees the list.
  linklist_flags(c->points, OBJ_FLAG_DATA);
  for (long i = 0; i < dims; i++) c->orders[i] = (int32_t)(order <= 0 ? 3 : order);
  return c;
}

extern "C" void spline_curve_free(t_spline_curve *c) {
  if (!c) return;
  if (c->points) {
    for (t_llelem *e = c->points->head; e; e = e->next) spline_curve_point_free((t_spline_point *)e->thing);
    object_free(c->points);
  }
  if (c->orders) sysmem_freeptr(c->orders);
  sysmem_freeptr(c);
}

// Copies the template's values and tag when it holds at least dims values; with a shorter template
// or none the point is all zeros. The new point owns its own values, so later changes to the
// template don't reach it.
extern "C" t_spline_point *spline_curve_point_new(long dims, const t_spline_point *tmpl) {
  if (dims < 1) dims = 1;
  auto *p = (t_spline_point *)sysmem_newptrclear((long)sizeof(t_spline_point));
  if (!p) return nullptr;
  p->values = (double *)sysmem_newptrclear((long)sizeof(double) * dims);
  if (!p->values) {
    sysmem_freeptr(p);
    return nullptr;
  }
  p->count = dims;
  if (tmpl && tmpl->values && tmpl->count >= dims) {
    for (long i = 0; i < dims; i++) p->values[i] = tmpl->values[i];
    p->tag = tmpl->tag;
  }
  return p;
}

extern "C" void spline_curve_point_free(t_spline_point *p) {
  if (!p) return;
  if (p->values) sysmem_freeptr(p->values);
  sysmem_freeptr(p);
}

// Evaluation results come from new, unlike curves and points, so they have to be released here and
// not with sysmem_freeptr. A result abandoned halfway is fine too, since its unfilled samples are
// null.
extern "C" void spline_curve_eval_free(t_spline_eval *r) {
  if (!r) return;
  if (r->dim)
    for (long i = 0; i < r->dims; i++) delete[] r->dim[i].samples;
  delete[] r->dim;
  delete r;
}

// On success *result belongs to the caller, who frees it with spline_curve_eval_free. It stays
// null when there is no curve, when memory runs out, or when a dimension that varies has no points
// to vary over.
extern "C" void spline_curve_evaluate(t_spline_curve *c, long segments, t_spline_eval **result) {
  if (!result) return;
  *result = nullptr;
  if (!c || !c->points) return;
  const long s = segments < 1 ? 1 : segments;
  std::vector<const t_spline_point *> points;
  for (t_llelem *e = c->points->head; e; e = e->next) points.push_back((const t_spline_point *)e->thing);
  const long P = (long)points.size();
  t_spline_eval *r = nullptr;
  try {
    r = new t_spline_eval{c->dims, nullptr};
    // The trailing parentheses zero the entries, which the cleanup relies on if a later allocation
    // throws.
    r->dim = new t_spline_samples[(size_t)c->dims]();
    std::vector<double> vals, out;
    for (long i = 0; i < c->dims; i++) {
      const long k = c->orders[i];
      t_spline_samples &d = r->dim[i];
      if (k <= 0) {
        d.constant = 1;
        d.count = 1;
        // A constant dimension takes its value from the first point; what later points carry there
        // is not read.
        d.samples = new double[1]{P ? value(points[0], i) : 0};
        continue;
      }
      if (P == 0) {
        spline_curve_eval_free(r);
        return;
      }
      vals.clear();
      out.clear();
      for (const t_spline_point *p : points) vals.push_back(value(p, i));
      sample(vals, k, (c->flags & SPLINE_CLOSED) != 0, s, out);
      d.count = (long)out.size();
      // One element more than count, so the array has room even when there are no samples; readers
      // go by count.
      d.samples = new double[out.size() + 1];
      std::copy(out.begin(), out.end(), d.samples);
    }
  } catch (const std::bad_alloc &) {
    spline_curve_eval_free(r);
    return;
  }
  *result = r;
}

namespace {

/* ---- the stroke classes ---- */

enum { LINE_X, LINE_Y, LINE_Z, LINE_R, LINE_G, LINE_B, LINE_A, LINE_DIMS };
// The order matters: each colour takes four consecutive slots, red to alpha, because colour4 and
// set_values work on runs, and the lists in ribbon_new follow the same sequence.
enum {
  RIB_X,
  RIB_Y,
  RIB_R,
  RIB_G,
  RIB_B,
  RIB_A,
  RIB_OR,
  RIB_OG,
  RIB_OB,
  RIB_OA,
  RIB_SCALE,
  RIB_TEX,
  RIB_SPARE,
  RIB_DIMS
};

// Both are null until sketch_stroke_init; the first also tells it that the classes already exist.
t_class *s_line_class, *s_ribbon_class;

// The two classes share one struct and are told apart by the curve's dimension count, 7 for a line
// and 13 for a ribbon, so those counts must stay different.
bool is_ribbon(const t_sketch_stroke *x) { return x->curve && x->curve->dims == RIB_DIMS; }

// orders and current must each hold dims entries. If the curve or the point can't be made,
// object_free runs stroke_free, which accepts either one as null.
void *stroke_new(t_class *c, long dims, const std::vector<int32_t> &orders, const std::vector<double> &current,
                 long flags) {
  auto *x = (t_sketch_stroke *)object_alloc(c);
  if (!x) return nullptr;
  x->flags = flags;
  x->pointcount = 0;
  x->segments = 20;
  x->curve = spline_curve_new(dims, 3);
  x->current = spline_curve_point_new(dims, nullptr);
  if (!x->curve || !x->current) {
    object_free(x);
    return nullptr;
  }
  for (long i = 0; i < dims; i++) {
    x->curve->orders[i] = orders[(size_t)i];
    x->current->values[i] = current[(size_t)i];
  }
  return x;
}

void *line_new(t_symbol *, long, t_atom *) {
  // A negative degree makes the colour constant, opaque black here, until strokeparam changes it
  // after a first point.
  return stroke_new(s_line_class, LINE_DIMS, {3, 3, 3, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 1}, 0);
}
void *ribbon_new(t_symbol *, long, t_atom *) {
  // Only x and y vary at first. The ribbon starts black, outlined and 0.001 wide.
  return stroke_new(s_ribbon_class, RIB_DIMS, {3, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                    {0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0.001, 0, 0}, STROKE_OUTLINE);
}

void stroke_free(t_sketch_stroke *x) {
  spline_curve_free(x->curve);
  spline_curve_point_free(x->current);
}

// Coordinates that are not given keep their value from the previous point. The current point is
// then copied into the curve with the colour, width and texture position it has at this moment.
void stroke_point(t_sketch_stroke *x, t_symbol *, long ac, t_atom *av) {
  const long n = is_ribbon(x) ? 2 : 3;
  for (long i = 0; i < n && i < ac; i++) x->current->values[i] = (double)atom_getfloat(av + i);
  t_spline_point *p = spline_curve_point_new(x->curve->dims, x->current);
  if (!p) return;
  linklist_append(x->curve->points, p);
  x->pointcount++;
}

/* From now on these dimensions vary along the stroke. */
void interpolate(t_sketch_stroke *x, long from, long n) {
  // Before the first point a new value is simply the constant, since evaluation reads that from
  // the first point. After it, the dimensions take the degree of the position. Colour, point,
  // point thus draws one colour, while colour, point, colour, point blends between two.
  if (x->pointcount <= 0) return;
  for (long i = from; i < from + n; i++) x->curve->orders[i] = x->curve->orders[0];
}

/* Sets up to n values from the arguments after the name; true when the
   first was given. */
bool set_values(t_sketch_stroke *x, long from, long n, long ac, t_atom *av) {
  // Components that are not given keep their current value, so a colour may be changed by its red
  // alone.
  for (long i = 0; i < n && i + 1 < ac; i++) x->current->values[from + i] = (double)atom_getfloat(av + 1 + i);
  return ac > 1;
}

void stroke_param(t_sketch_stroke *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av) return;
  const t_sketch_syms &y = sketch_syms();
  t_symbol *name = atom_getsym(av);
  const bool ribbon = is_ribbon(x);
  const long colour = ribbon ? (long)RIB_R : (long)LINE_R;
  if (name == y.segments || name == y.slices) {
    if (ac > 1) x->segments = atom_getlong(av + 1);
    if (x->segments < 1) x->segments = 1;
    if (x->segments > SKETCH_MAX_SEGMENTS) {
      error("sketch: strokeparam %s: segments capped at %d", name->s_name, SKETCH_MAX_SEGMENTS);
      x->segments = SKETCH_MAX_SEGMENTS;
    }
  } else if (name == y.order) {
    // Only dimensions that already vary get the new degree; constant ones stay constant and pick
    // it up from dimension 0 in interpolate if they start to vary later. The clamp to at least 1
    // keeps the position from becoming constant.
    long k = ac > 1 ? (long)atom_getlong(av + 1) : x->curve->orders[0];
    k = std::clamp(k, 1L, 64L);
    for (long i = 0; i < x->curve->dims; i++)
      if (x->curve->orders[i] > 0) x->curve->orders[i] = (int32_t)k;
  } else if (name == y.color) {
    if (set_values(x, colour, 4, ac, av)) interpolate(x, colour, 4);
    // Until an outline colour is set, it follows the fill colour. A later outcolor with fewer than
    // four numbers so inherits the remaining components from the fill.
    if (ribbon && !(x->flags & STROKE_OUTCOLOR))
      for (long i = 0; i < 4; i++) x->current->values[RIB_OR + i] = x->current->values[RIB_R + i];
  } else if (name == y.alpha) {
    if (ac > 1) {
      x->current->values[colour + 3] = (double)atom_getfloat(av + 1);
      interpolate(x, colour, 4);
    }
  } else if (!ribbon) {
    // The names below apply to ribbons alone; a line ignores them.
    return;
  } else if (name == y.outcolor) {
    x->flags |= STROKE_OUTCOLOR;
    if (set_values(x, RIB_OR, 4, ac, av)) interpolate(x, RIB_OR, 4);
  } else if (name == y.scale) {
    if (set_values(x, RIB_SCALE, 1, ac, av)) interpolate(x, RIB_SCALE, 1);
  } else if (name == y.texture) {
    if (set_values(x, RIB_TEX, 1, ac, av)) interpolate(x, RIB_TEX, 1);
  } else if (name == y.closed) {
    // Two flags are needed: the curve's makes the spline wrap round, the stroke's makes ribbon_end
    // leave out the edges across the two ends. No argument is read, and a stroke once closed stays
    // closed.
    x->flags |= STROKE_CLOSED;
    x->curve->flags |= SPLINE_CLOSED;
  } else if (name == y.outline) {
    if (ac > 1) {
      if (atom_getfloat(av + 1) != 0)
        x->flags |= STROKE_OUTLINE;
      else
        x->flags &= ~STROKE_OUTLINE;
    }
  }
}

/* A dimension's sample j; a constant one always gives its first. */
struct Samples {
  // Borrowed: whoever evaluated the curve still frees the result, after the last use of this
  // struct.
  const t_spline_eval *r;
  double operator()(long dim, long j) const {
    const t_spline_samples &d = r->dim[dim];
    if (d.count <= 0) return 0;
    if (d.constant) return d.samples[0];
    return d.samples[std::clamp(j, 0L, d.count - 1)];
  }
  long count(long dim) const { return r->dim[dim].count; }
  bool varies(long dim) const { return !r->dim[dim].constant; }
};

void colour4(const Samples &S, long dim, long j) {
  G().Color4f((float)S(dim, j), (float)S(dim + 1, j), (float)S(dim + 2, j), (float)S(dim + 3, j));
}

// A line without points gives no result and draws nothing.
void line_end(t_sketch_stroke *x, t_symbol *, long, t_atom *) {
  t_spline_eval *r = nullptr;
  spline_curve_evaluate(x->curve, x->segments, &r);
  if (!r) return;
  Samples S{r};
  const long n = S.count(LINE_X);
  colour4(S, LINE_R, 0);
  // Red stands for the whole colour, as interpolate changes the four components together.
  const bool varies = x->curve->orders[LINE_R] > 0;
  G().Begin(GL_LINE_STRIP);
  for (long j = 0; j < n; j++) {
    if (varies) colour4(S, LINE_R, j);
    G().Vertex3f((float)S(LINE_X, j), (float)S(LINE_Y, j), (float)S(LINE_Z, j));
  }
  G().End();
  spline_curve_eval_free(r);
}

void ribbon_end(t_sketch_stroke *x, t_symbol *, long, t_atom *) {
  t_spline_eval *r = nullptr;
  spline_curve_evaluate(x->curve, x->segments, &r);
  if (!r) return;
  Samples S{r};
  const long n = S.count(RIB_X);
  // Fewer than two samples, as from a single open point, give no direction to lay the width
  // across.
  if (n < 2) {
    spline_curve_eval_free(r);
    return;
  }
  const int32_t *orders = x->curve->orders;
  const bool colour_varies = orders[RIB_R] > 0, scale_varies = orders[RIB_SCALE] > 0;
  const bool outcolour_set = (x->flags & STROKE_OUTCOLOR) != 0;
  const long outdim = outcolour_set ? RIB_OR : RIB_R;
  const bool outcolour_varies = outcolour_set ? orders[RIB_OR] > 0 : colour_varies;
  const bool outline = (x->flags & STROKE_OUTLINE) != 0, closed = (x->flags & STROKE_CLOSED) != 0;

  std::vector<double> ox, oy;
  try {
    ox.resize((size_t)n);
    oy.resize((size_t)n);
  } catch (const std::bad_alloc &) {
    spline_curve_eval_free(r);
    return;
  }
  // D and E are the unit direction of the current step. The ribbon's edges lie half a width to
  // either side, at right angles to it: a step along x gives the offset ox = 0, oy = half.
  double half = S(RIB_SCALE, 0) * 0.5, D = 1, E = 0;
  for (long j = 0; j + 1 < n; j++) {
    if (scale_varies) half = S(RIB_SCALE, j) * 0.5;
    const double dx = S(RIB_X, j + 1) - S(RIB_X, j), dy = S(RIB_Y, j + 1) - S(RIB_Y, j);
    const double L = std::sqrt(dx * dx + dy * dy);
    // A step of no length, as where two knot intervals meet, keeps the previous direction instead
    // of dividing by zero.
    if (L != 0) D = dx / L, E = dy / L;
    ox[(size_t)j] = E * half;
    oy[(size_t)j] = D * half;
  }
  // The last sample has no step after it, so it borrows the offset before it, rescaled to its own
  // width. With widths 0.2 and then 0.3 the offset 0.1 is multiplied by 1.5 to give 0.15.
  ox[(size_t)(n - 1)] = ox[(size_t)(n - 2)];
  oy[(size_t)(n - 1)] = oy[(size_t)(n - 2)];
  if (scale_varies) {
    const double before = S(RIB_SCALE, n - 2);
    const double f = before == 0 ? 0 : S(RIB_SCALE, n - 1) / before;
    ox[(size_t)(n - 1)] *= f;
    oy[(size_t)(n - 1)] *= f;
  }
  const bool textured = G().IsEnabled(GL_TEXTURE_2D) != GL_FALSE;
  auto mean = [&](const std::vector<double> &o, long j) {
    // Averaging the offsets of the two steps that meet at j softens the corner there; the first
    // sample has just one step.
    return j > 0 ? (o[(size_t)j] + o[(size_t)(j - 1)]) / 2 : o[(size_t)j];
  };
  /* side -1 left, +1 right; the offset own or mean */
  auto vertex = [&](long j, int side, bool own, bool texcoord) {
    const double dx = own ? ox[(size_t)j] : mean(ox, j), dy = own ? oy[(size_t)j] : mean(oy, j);
    if (texcoord && textured) G().TexCoord2f((float)S(RIB_TEX, j), side < 0 ? 0.f : 1.f);
    G().Vertex3f((float)(S(RIB_X, j) + side * dx), (float)(S(RIB_Y, j) - side * dy), 0);
  };
  // One strip is enough when the fill has one colour and no separate outline pass is needed. An
  // untextured outline in the fill colour still qualifies, as it can follow as a line loop with
  // the GL colour unchanged.
  const bool single = !colour_varies && ((textured && !outline) || (!textured && !(outline && outcolour_set)));
  if (single) {
    colour4(S, RIB_R, 0);
    G().Begin(GL_TRIANGLE_STRIP);
    for (long j = 0; j + 1 < n; j++) {
      vertex(j, -1, false, true);
      vertex(j, +1, false, true);
    }
    vertex(n - 1, -1, true, true);
    vertex(n - 1, +1, true, true);
    G().End();
    if (outline) {
      G().Begin(GL_LINE_LOOP);
      // Along the right edge and back along the left, so the loop also draws the edges across both
      // ends.
      for (long j = 0; j < n; j++) vertex(j, +1, false, false);
      for (long j = n - 1; j >= 0; j--) vertex(j, -1, false, false);
      G().End();
    }
  } else {
    for (long i = 0; i + 1 < n; i++) {
      // The colour is set again for each piece, because the outline of the piece before may have
      // changed it.
      if (!colour_varies) colour4(S, RIB_R, 0);
      G().Begin(GL_TRIANGLE_STRIP);
      if (colour_varies) colour4(S, RIB_R, i);
      vertex(i, -1, true, true);
      vertex(i, +1, true, true);
      if (colour_varies) colour4(S, RIB_R, i + 1);
      vertex(i + 1, -1, true, true);
      vertex(i + 1, +1, true, true);
      G().End();
      if (!outline) continue;
      if (!outcolour_varies) colour4(S, outdim, 0);
      // The edge across the start belongs to an open ribbon only; its counterpart across the end
      // follows the loop.
      if (i == 0 && !closed) {
        colour4(S, outdim, 0);
        G().Begin(GL_LINES);
        vertex(0, -1, true, true);
        vertex(0, +1, true, true);
        G().End();
      }
      G().Begin(GL_LINES);
      // The two long sides of this piece, each with the outline colour of its own two ends if that
      // varies.
      for (int side : {-1, +1}) {
        if (outcolour_varies) colour4(S, outdim, i);
        vertex(i, side, true, true);
        if (outcolour_varies) colour4(S, outdim, i + 1);
        vertex(i + 1, side, true, true);
      }
      G().End();
    }
    if (outline && !closed) {
      colour4(S, outdim, outcolour_varies ? n - 1 : 0);
      G().Begin(GL_LINES);
      vertex(n - 1, -1, true, true);
      vertex(n - 1, +1, true, true);
      G().End();
      sketch_gl_report_error(nullptr, "YOWSER2");
    }
  }
  spline_curve_eval_free(r);
}

/* ---- the sketch's stroke messages ---- */

void end_stroke(t_sketch *x) {
  if (!x->stroke) return;
  t_object *stroke = x->stroke;
  x->stroke = nullptr;
  if (x->context) {
    sketch_glend(x);
    t_symbol *s = sketch_syms().endstroke;
    object_method(stroke, s, s, (void *)0, (void *)nullptr);
  }
  object_free(stroke);
}

void m_beginstroke(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  // A stroke still open is finished and drawn first, not discarded.
  end_stroke(x);
  t_symbol *style = sketch_syms().line;
  atom_arg_getsym(&style, 0, ac, av);
  // Any style other than basic2d gives a line. The remaining arguments go to the new object, whose
  // constructor ignores them.
  const char *cls = style == sketch_syms().basic2d ? "sketch_stroke_basic2d" : "sketch_stroke_line";
  x->stroke = (t_object *)object_new_typed(gensym("nobox"), gensym(cls), ac, av);
}

void m_strokeforward(t_sketch *x, t_symbol *s, long ac, t_atom *av) {
  // Serves both strokepoint and strokeparam: the message name s selects the stroke's method.
  // Outside a stroke the message is ignored.
  if (x->stroke) object_method(x->stroke, s, s, (void *)ac, (void *)av);
}

void m_endstroke(t_sketch *x, t_symbol *, long, t_atom *) { end_stroke(x); }

// Both classes share their free, point and parameter methods, which check is_ribbon where they
// differ; the constructor and the drawing at the end are passed in.
t_class *stroke_class(const char *name, method make, method end) {
  t_class *c = class_new(name, make, as_method(stroke_free), sizeof(t_sketch_stroke), nullptr, ATOM_VARIABLE, 0);
  if (!c) return nullptr;
  class_addmethod(c, as_method(stroke_point), "strokepoint", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(stroke_param), "strokeparam", ATOM_UNTYPED, 0);
  class_addmethod(c, end, "endstroke", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), c);
  return c;
}

}  // namespace

extern "C" void sketch_stroke_init(void) {
  // A second call does nothing, so the classes are registered once.
  if (s_line_class) return;
  s_line_class = stroke_class("sketch_stroke_line", as_method(line_new), as_method(line_end));
  s_ribbon_class = stroke_class("sketch_stroke_basic2d", as_method(ribbon_new), as_method(ribbon_end));
}

extern "C" void sketch_stroke_addmethods(t_class *c) {
  class_addmethod(c, as_method(m_beginstroke), "beginstroke", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(m_strokeforward), "strokepoint", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(m_strokeforward), "strokeparam", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(m_endstroke), "endstroke", ATOM_VARIABLE, 0);
}
