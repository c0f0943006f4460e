/* The sketch's pen, its flat primitives and its tessellated shapes, drawn
   in immediate mode.  Shapes sit at the pen with the shape orientation;
   every shape vertex has its normal (and, but for circles, its texture
   coordinate) sent before it.  Angles step by accumulation, as the
   shapes have always been cut, so their vertices stay where they were. */
#include <cmath>
#include <cstring>

#include "graphics/sketch/sketch_gl.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace {

using namespace zek::sketchargs;

// Turns the sketch's drawing messages into immediate-mode GL calls made through the function table
// that G() returns. Handlers read their numbers from the atoms, with defaults for missing ones.
// The flat primitives call begin(), send their points and leave the pen at the last one. The
// shapes go through placed(), which moves and turns the model-view matrix around a drawing lambda
// and leaves the pen alone. Slices, primitive and orientation are kept in the sketch by their own
// messages and apply to shapes drawn later. sketch_shapes_addmethods ties message names to
// handlers.
inline const t_sketch_gl &G() { return sketch_gl(); }

constexpr double DEG = 2 * M_PI / 360;

double arg_d(long ac, t_atom *av, long i, double fallback) {
  double v = fallback;
  atom_arg_getdouble(&v, i, ac, av);
  return v;
}

/* l / n, where a count of 0 leaves only the first vertex of each loop */
inline double frac(long l, long n) { return n ? (double)l / (double)n : 0.0; }

// Walks from start towards end in count equal steps: 0 to 360 degrees in 4 steps gives 0, 90, 180,
// 270, 360. A count of 0 gives a step of 0 instead of a division by zero.
struct Angle {
  double a, step;
  Angle(double start, double end, long count) : a(start), step(count ? (end - start) / (double)count : 0) {}
  void next() { a += step; }
};

struct V3 {
  float x, y, z;
};

V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The unit cross product u x v; the order of the arguments sets its direction, so x then y gives
// +z. Degenerate input with zero length stays a zero vector rather than being divided by zero.
V3 normal(V3 u, V3 v) {
  V3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (len > 0) n = {n.x / len, n.y / len, n.z / len};
  return n;
}

// Takes three atoms in a row starting at i; a missing coordinate is 0. Callers with several points
// step i by 3.
V3 point(long ac, t_atom *av, long i) { return {arg_float(ac, av, i), arg_float(ac, av, i + 1), arg_float(ac, av, i + 2)}; }

void set_pen(t_sketch *x, V3 p) {
  x->pen[0] = p.x, x->pen[1] = p.y, x->pen[2] = p.z;
}
V3 pen(const t_sketch *x) { return {x->pen[0], x->pen[1], x->pen[2]}; }

// Drawing code calls this first: the sketch_glend call comes before a new Begin, and a false
// result means there is no context and no GL call may follow.
bool begin(t_sketch *x) {
  sketch_glend(x);
  return x->context != nullptr;
}

void vertex(V3 p) { G().Vertex3f(p.x, p.y, p.z); }
void nvertex(V3 n, V3 p) {
  G().Normal3f(n.x, n.y, n.z);
  vertex(p);
}
// Immediate mode attaches the current normal and texture coordinate at the moment of the vertex
// call, so Vertex3f must come last. The shapes compute in double and narrow to float here.
void ntv(double nx, double ny, double nz, double s, double t, double vx, double vy, double vz) {
  G().Normal3f((float)nx, (float)ny, (float)nz);
  G().TexCoord2f((float)s, (float)t);
  G().Vertex3f((float)vx, (float)vy, (float)vz);
}

/* ---- state ---- */

void m_move(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  V3 d = point(ac, av, 0);
  x->pen[0] += d.x, x->pen[1] += d.y, x->pen[2] += d.z;
}
void m_moveto(t_sketch *x, t_symbol *, long ac, t_atom *av) { set_pen(x, point(ac, av, 0)); }
void m_shapeorient(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  // The angles are in degrees about x, y and z. Missing ones become 0, so the bare message resets
  // the orientation.
  for (int i = 0; i < 3; i++) x->orient[i] = arg_float(ac, av, i);
}

void m_shapeslice(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  const long a = arg_long(ac, av, 0);
  bool capped = false;
  for (int i = 0; i < 4; i++) {
    // A missing count repeats the first argument: 20 alone sets all four to 20, while 30 10 gives
    // 30, 10, 30, 30. There is no lower limit; a count of 0 is handled in Angle and frac.
    long v = i < ac ? arg_long(ac, av, i) : a;
    if (v > SKETCH_MAX_SLICES) v = SKETCH_MAX_SLICES, capped = true;
    x->slices[i] = (int32_t)v;
  }
  if (capped) object_error((t_object *)x, "shapeslice: slices capped at %d", SKETCH_MAX_SLICES);
}

void m_shapeprim(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  t_symbol *s = sketch_syms().empty;
  atom_arg_getsym(&s, 0, ac, av);
  // Stored already translated to a GL primitive, which the solids and planes pass straight to
  // Begin.
  x->shapeprim = (int32_t)sketch_gltable_shapeprim(s);
}

/* ---- primitives ---- */

void lines(t_sketch *x, V3 a, V3 b) {
  // Without a context nothing is drawn and the pen stays where it was.
  if (!begin(x)) return;
  G().Begin(GL_LINES);
  vertex(a);
  vertex(b);
  G().End();
  // Leaving the pen on the end point lets successive line and lineto messages join into a path.
  set_pen(x, b);
}

void m_point(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  if (!begin(x)) return;
  V3 p = point(ac, av, 0);
  G().Begin(GL_POINTS);
  vertex(p);
  G().End();
  set_pen(x, p);
}
void m_line(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  V3 a = pen(x), d = point(ac, av, 0);
  // The argument is an offset from the pen: from (1, 0, 0), an offset of 0 2 0 draws to (1, 2, 0).
  lines(x, a, {a.x + d.x, a.y + d.y, a.z + d.z});
}
void m_lineto(t_sketch *x, t_symbol *, long ac, t_atom *av) { lines(x, pen(x), point(ac, av, 0)); }
// The start is given rather than taken from the pen, but the pen still moves to the end point.
void m_linesegment(t_sketch *x, t_symbol *, long ac, t_atom *av) { lines(x, point(ac, av, 0), point(ac, av, 3)); }

void tri(t_sketch *x, long ac, t_atom *av, GLenum prim) {
  if (!begin(x)) return;
  V3 p[3] = {point(ac, av, 0), point(ac, av, 3), point(ac, av, 6)};
  // One normal serves the whole face, and counterclockwise corners face the viewer: (0,0,0),
  // (1,0,0), (0,1,0) give (0,-1,0) x (1,0,0) = (0,0,1).
  V3 n = normal(sub(p[0], p[2]), sub(p[1], p[0]));
  G().Begin(prim);
  for (V3 v : p) nvertex(n, v);
  G().End();
  set_pen(x, p[2]);
}
void m_tri(t_sketch *x, t_symbol *, long ac, t_atom *av) { tri(x, ac, av, GL_TRIANGLES); }
// A line loop closes itself, so the same three points outline the triangle.
void m_frametri(t_sketch *x, t_symbol *, long ac, t_atom *av) { tri(x, ac, av, GL_LINE_LOOP); }

void quad(t_sketch *x, long ac, t_atom *av, GLenum prim) {
  if (!begin(x)) return;
  V3 p[4] = {point(ac, av, 0), point(ac, av, 3), point(ac, av, 6), point(ac, av, 9)};
  G().Begin(prim);
  // Four points need not lie in one plane, so each corner gets a normal from its own two edges.
  // Adding 3 modulo 4 means the previous corner: corner 0 uses corners 3 and 1.
  for (int i = 0; i < 4; i++) nvertex(normal(sub(p[i], p[(i + 3) % 4]), sub(p[(i + 1) % 4], p[i])), p[i]);
  G().End();
  set_pen(x, p[3]);
}
void m_quad(t_sketch *x, t_symbol *, long ac, t_atom *av) { quad(x, ac, av, GL_QUADS); }
void m_framequad(t_sketch *x, t_symbol *, long ac, t_atom *av) { quad(x, ac, av, GL_LINE_LOOP); }

/* ---- shapes ---- */

/* Runs the drawing at the pen in the shape orientation, the model-view
   matrix kept as it was. */
template <typename F>
void placed(t_sketch *x, F draw) {
  if (!begin(x)) return;
  G().MatrixMode(GL_MODELVIEW);
  // The push and pop keep one shape's placement from adding to the next. A draw lambda that
  // returns early still comes back here, so the pop is reached.
  G().PushMatrix();
  G().Translatef(x->pen[0], x->pen[1], x->pen[2]);
  // GL applies the latest transform to the vertices first, so a shape turns about z, then y, then
  // x, and is moved to the pen last. Changing the order of these calls changes the pose.
  G().Rotatef(x->orient[0], 1, 0, 0);
  G().Rotatef(x->orient[1], 0, 1, 0);
  G().Rotatef(x->orient[2], 0, 0, 1);
  draw();
  G().PopMatrix();
}

void ellipse(t_sketch *x, double rx, double ry, double start, double end, bool frame) {
  placed(x, [&] {
    // The loop sends count + 1 rim vertices so that a full turn ends on its starting angle: 4
    // slices give five. The filled form needs the centre first as the hub of the fan; the frame is
    // an open strip, so a partial arc is not closed by a chord.
    const long count = x->slices[0];
    G().Begin(frame ? GL_LINE_STRIP : GL_TRIANGLE_FAN);
    if (!frame) nvertex({0, 0, 1}, {0, 0, 0});
    Angle a(start * DEG, end * DEG, count);
    for (long j = 0; j <= count; j++, a.next())
      nvertex({0, 0, 1}, {(float)(rx * std::cos(a.a)), (float)(ry * std::sin(a.a)), 0});
    G().End();
  });
}

// The sixth letter picks the symbol, c for framecircle and anything else for frameellipse, so name
// must have at least six characters. The statics save a symbol lookup on each call.
t_symbol *framesym(const char *name) {
  static t_symbol *const circle = gensym("framecircle"), *const ellipse = gensym("frameellipse");
  return name[5] == 'c' ? circle : ellipse;
}

// The filled and framed messages share this handler, and the message name in s tells them apart.
// The arguments are radius, start angle and end angle, in degrees.
void m_circle(t_sketch *x, t_symbol *s, long ac, t_atom *av) {
  const double r = arg_d(ac, av, 0, 1);
  ellipse(x, r, r, arg_d(ac, av, 1, 0), arg_d(ac, av, 2, 360), s == framesym("framecircle"));
}
void m_ellipse(t_sketch *x, t_symbol *s, long ac, t_atom *av) {
  const double rx = arg_d(ac, av, 0, 1);
  // The second radius defaults to the first, so one argument draws a circle.
  ellipse(x, rx, arg_d(ac, av, 1, rx), arg_d(ac, av, 2, 0), arg_d(ac, av, 3, 360), s == framesym("frameellipse"));
}

void m_sphere(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  const double r = arg_d(ac, av, 0, 1);
  // The first pair of angles runs around the z axis, the second down from the +z pole, where 0 to
  // 180 covers the whole sphere.
  const double t0 = arg_d(ac, av, 1, 0) * DEG, t1 = arg_d(ac, av, 2, 360) * DEG;
  const double p0 = arg_d(ac, av, 3, 0) * M_PI / 180, p1 = arg_d(ac, av, 4, 180) * M_PI / 180;
  placed(x, [&] {
    const long S0 = x->slices[0], S1 = x->slices[1];
    Angle phi(p0, p1, S1);
    for (long j = 0; j < S1; j++) {
      // The lower edge of one band is the very same value as the upper edge of the next, so
      // neighbouring bands meet without a gap.
      const double f0 = phi.a;
      phi.next();
      const double f1 = phi.a;
      G().Begin((GLenum)x->shapeprim);
      Angle th(t0, t1, S0);
      for (long l = 0; l <= S0; l++, th.next()) {
        const double c = std::cos(th.a), s = std::sin(th.a);
        // Upper and lower vertices alternate, the order that triangle and quad strips expect.
        for (int k = 0; k < 2; k++) {
          const double f = k ? f1 : f0;
          // On a sphere about the origin the unit normal is also the direction of the vertex, so
          // the position is r times it: r = 2 at f = 90 degrees and angle 0 gives normal (1, 0, 0)
          // and vertex (2, 0, 0).
          const double nx = std::sin(f) * c, ny = std::sin(f) * s, nz = std::cos(f);
          ntv(nx, ny, nz, frac(l, S0), frac(j + k, S1), r * nx, r * ny, r * nz);
        }
      }
      G().End();
    }
  });
}

void m_cylinder(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  // The height argument is half the full height, as the wall runs from +h down to -h; its sign is
  // dropped. No end discs are drawn.
  const double r1 = arg_d(ac, av, 0, 1), r2 = arg_d(ac, av, 1, r1), h = std::fabs(arg_d(ac, av, 2, 1));
  const double t0 = arg_d(ac, av, 3, 0) * DEG, t1 = arg_d(ac, av, 4, 360) * DEG;
  // The normal's z part, from the taper: radii 1 and 0.5 give 0.5, tilted up, and 0.5 and 1 give
  // -0.5. Dividing by the larger radius avoids a division by zero for radii of zero or more.
  const double m = r1 > r2 ? 1 - r2 / r1 : r1 < r2 ? r1 / r2 - 1 : 0;
  placed(x, [&] {
    const long S0 = x->slices[0], S1 = x->slices[1];
    double zt = h;
    for (long j = 0; j < S1; j++) {
      const double ft = frac(j, S1), fb = frac(j + 1, S1);
      const double rt = ft * r2 + (1 - ft) * r1, rb = fb * r2 + (1 - fb) * r1;
      const double zb = zt - 2 * h / (double)S1;
      G().Begin((GLenum)x->shapeprim);
      Angle th(t0, t1, S0);
      for (long l = 0; l <= S0; l++, th.next()) {
        const double c = std::cos(th.a), s = std::sin(th.a);
        ntv(c, s, m, frac(l, S0), ft, rt * c, rt * s, zt);
        ntv(c, s, m, frac(l, S0), fb, rb * c, rb * s, zb);
      }
      G().End();
      zt = zb;
    }
  });
}

void m_torus(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  const double R = arg_d(ac, av, 0, 1), r = arg_d(ac, av, 1, 0.25);
  const double t0 = arg_d(ac, av, 2, 0) * DEG, t1 = arg_d(ac, av, 3, 360) * DEG;
  const double p0 = arg_d(ac, av, 4, 0) * DEG, p1 = arg_d(ac, av, 5, 360) * DEG;
  placed(x, [&] {
    const long S0 = x->slices[0], S1 = x->slices[1];
    Angle phi(p0, p1, S1);
    for (long j = 0; j < S1; j++) {
      const double f0 = phi.a;
      phi.next();
      const double f1 = phi.a;
      G().Begin((GLenum)x->shapeprim);
      Angle th(t0, t1, S0);
      for (long l = 0; l <= S0; l++, th.next()) {
        // The inner angle runs around the tube, the outer one around the ring. q is the distance
        // from the z axis: with R = 1 and r = 0.25 it goes from 1.25 on the outside to 0.75 on the
        // inside.
        const double ct = std::cos(th.a), st = std::sin(th.a), q = R + r * ct;
        for (int k = 0; k < 2; k++) {
          const double f = k ? f1 : f0, cf = std::cos(f), sf = std::sin(f);
          ntv(cf * ct, sf * ct, st, frac(l, S0), frac(j + k, S1), q * cf, q * sf, r * st);
        }
      }
      G().End();
    }
  });
}

void m_cube(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  // Half sizes: a side runs from -sx to sx. Missing ones copy the first, giving a true cube.
  const double sx = arg_d(ac, av, 0, 1), sy = arg_d(ac, av, 1, sx), sz = arg_d(ac, av, 2, sx);
  placed(x, [&] {
    // A face has half the slice count each way: 20 slices give 10 bands of 10 cells, and fewer
    // than 2 draw nothing. The return leaves the lambda alone and comes before the division by n.
    const long n = x->slices[0] / 2;
    if (n <= 0) return;
    const double c = 1.0 / (double)n;
    struct Face {
      float nx, ny, nz;
      int face;
    };
    static const Face faces[] = {{0, 0, 1, 0}, {0, 0, -1, 1}, {0, -1, 0, 2}, {0, 1, 0, 3}, {-1, 0, 0, 4}, {1, 0, 0, 5}};
    // Maps (u, v) in 0 to 1 on one face to a point. Opposite faces run u in opposite directions,
    // which keeps the strips' winding counterclockwise seen from outside and so in agreement with
    // the normals in the table.
    auto P = [&](int face, double u, double v, double *p) {
      switch (face) {
        case 0: p[0] = (1 - 2 * u) * sx, p[1] = (2 * v - 1) * sy, p[2] = sz; break;
        case 1: p[0] = (2 * u - 1) * sx, p[1] = (2 * v - 1) * sy, p[2] = -sz; break;
        case 2: p[0] = (1 - 2 * u) * sx, p[1] = -sy, p[2] = (2 * v - 1) * sz; break;
        case 3: p[0] = (2 * u - 1) * sx, p[1] = sy, p[2] = (2 * v - 1) * sz; break;
        case 4: p[0] = -sx, p[1] = (2 * u - 1) * sy, p[2] = (2 * v - 1) * sz; break;
        default: p[0] = sx, p[1] = (1 - 2 * u) * sy, p[2] = (2 * v - 1) * sz; break;
      }
    };
    for (const Face &f : faces) {
      for (long j = 0; j < n; j++) {
        const double p = j * c, q = (j + 1) * c;
        G().Begin((GLenum)x->shapeprim);
        for (long l = 0; l <= n; l++) {
          const double u = l * c;
          double a[3], b[3];
          P(f.face, u, p, a);
          P(f.face, u, q, b);
          ntv(f.nx, f.ny, f.nz, u, p, a[0], a[1], a[2]);
          ntv(f.nx, f.ny, f.nz, u, q, b[0], b[1], b[2]);
        }
        G().End();
      }
    }
  });
}

void m_plane(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  const double a = arg_d(ac, av, 0, 1), b = arg_d(ac, av, 1, a), c = arg_d(ac, av, 2, a), d = arg_d(ac, av, 3, b);
  // Blends four corners: (-a, b) and (a, d) at v = 0, (-c, -b) and (c, -d) at v = 1. So a and c
  // are half widths of the top and bottom edges, b and d half heights of the left and right ones.
  auto px = [&](double u, double v) { return -a * (1 - u) * (1 - v) - c * v * (1 - u) + a * u * (1 - v) + c * u * v; };
  auto py = [&](double u, double v) { return b * (1 - u) * (1 - v) - b * v * (1 - u) + d * u * (1 - v) - d * u * v; };
  placed(x, [&] {
    const long S0 = x->slices[0], S1 = x->slices[1];
    for (long j = 0; j < S1; j++) {
      const double v0 = frac(j, S1), v1 = frac(j + 1, S1);
      G().Begin((GLenum)x->shapeprim);
      for (long l = 0; l <= S0; l++) {
        const double u = frac(l, S0);
        ntv(0, 0, 1, u, v0, px(u, v0), py(u, v0), 0);
        ntv(0, 0, 1, u, v1, px(u, v1), py(u, v1), 0);
      }
      G().End();
    }
  });
}

void m_roundedplane(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  double r = arg_d(ac, av, 0, 0.2);
  const double w = arg_d(ac, av, 1, 1), h = arg_d(ac, av, 2, w);
  if (r < 0) r = 0;
  // The radius may not exceed a half side, or the inner rectangle would turn inside out: r = 0.2
  // with w = 0.1 becomes 0.1, leaving a = 0.
  if (w >= 0 && w < r) r = w;
  if (h >= 0 && h < r) r = h;
  // a and b are the inner rectangle's half sizes. Texture places run from -r to 1 + r, and m
  // brings them into 0 to 1: with r = 0.2, m is 1 / 1.4, so -0.2 maps to 0 and 1.2 to 1.
  const double a = w - r, b = h - r, m = 1 / (2 * r + 1);
  /* a vertex at (px, py) whose rim-inclusive texture place is (s, t) */
  auto V = [&](double px, double py, double s, double t) {
    G().Normal3f(0, 0, 1);
    G().TexCoord2f((float)((r + s) * m), (float)((r + t) * m));
    G().Vertex3f((float)px, (float)py, 0);
  };
  placed(x, [&] {
    const long k = x->slices[0], n = x->slices[1];
    const GLenum prim = (GLenum)x->shapeprim;
    auto corner = [&](double cx, double cy, double ts, double tt, auto theta, double sx, double sy) {
      /* sx, sy: the texture place of the rim point relative to the centre's */
      G().Begin(GL_TRIANGLE_FAN);
      V(cx, cy, ts, tt);
      for (long j = 0; j <= 2 * n; j++) {
        // j / (4n) goes from 0 to 0.5, which times pi is a quarter turn in 2n steps. The texture
        // place subtracts s because t grows downwards while y grows upwards.
        const double th = theta(frac(j, 4 * n)) * M_PI, c = r * std::cos(th), s = r * std::sin(th);
        V(cx + c, cy + s, sx + c, sy - s);
      }
      G().End();
    };
    // The rim is drawn clockwise from the top left, corners and edge strips in turn. Here the
    // angle falls from pi to pi / 2, ending where the top strip begins.
    corner(-a, b, 0, 0, [](double f) { return 1 - f; }, 0, 0);
    G().Begin(prim);
    for (long j = 0; j <= k; j++) {
      const double v = frac(j, k);
      // Pairs an inner edge vertex with the one r further out, with the same v for both, so the
      // strip lines up with the corner fans at its ends.
      V(-a + 2 * a * v, b, v, 0);
      V(-a + 2 * a * v, b + r, v, -r);
    }
    G().End();
    corner(a, b, 1, 0, [](double f) { return 0.5 - f; }, 1, 0);
    G().Begin(prim);
    for (long j = 0; j <= n; j++) {
      const double v = frac(j, n);
      V(a, b - 2 * b * v, 1, v);
      V(a + r, b - 2 * b * v, 1 + r, v);
    }
    G().End();
    corner(a, -b, 1, 1, [](double f) { return -f; }, 1, 1);
    G().Begin(prim);
    for (long j = 0; j <= k; j++) {
      const double v = frac(j, k);
      // The bottom edge runs right to left to continue the clockwise walk, hence 1 - v for the
      // texture.
      V(a - 2 * a * v, -b, 1 - v, 1);
      V(a - 2 * a * v, -b - r, 1 - v, 1 + r);
    }
    G().End();
    corner(-a, -b, 0, 1, [](double f) { return -f - 0.5; }, 0, 1);
    G().Begin(prim);
    for (long j = 0; j <= n; j++) {
      const double v = frac(j, n);
      V(-a, -b + 2 * b * v, 0, 1 - v);
      V(-a - r, -b + 2 * b * v, -r, 1 - v);
    }
    G().End();
    // Fills the inner rectangle from top to bottom, with k and n divisions like the strips around
    // it, so the vertices along the shared edges correspond.
    for (long j = 0; j < n; j++) {
      const double V0 = frac(j, n), V1 = frac(j + 1, n);
      G().Begin(prim);
      for (long l = 0; l <= k; l++) {
        const double U = frac(l, k);
        V(-a + 2 * a * U, b - 2 * b * V0, U, V0);
        V(-a + 2 * a * U, b - 2 * b * V1, U, V1);
      }
      G().End();
    }
  });
}

}  // namespace

extern "C" void sketch_shapes_addmethods(t_class *c) {
  struct Entry {
    const char *name;
    void (*fn)(t_sketch *, t_symbol *, long, t_atom *);
  };
  static const Entry entries[] = {
      {"move", m_move},
      {"moveto", m_moveto},
      {"shapeorient", m_shapeorient},
      {"shapeslice", m_shapeslice},
      {"shapeprim", m_shapeprim},
      {"point", m_point},
      {"line", m_line},
      {"lineto", m_lineto},
      {"linesegment", m_linesegment},
      {"tri", m_tri},
      {"frametri", m_frametri},
      {"quad", m_quad},
      {"framequad", m_framequad},
      {"circle", m_circle},
      {"framecircle", m_circle},
      {"ellipse", m_ellipse},
      {"frameellipse", m_ellipse},
      {"sphere", m_sphere},
      {"cylinder", m_cylinder},
      {"torus", m_torus},
      {"cube", m_cube},
      {"plane", m_plane},
      {"roundedplane", m_roundedplane},
  };
  // The cast in as_method hides the handler's type from the compiler, so a new handler must keep
  // the Entry signature that the variable argument form is called with. Names that share a handler
  // rely on the message symbol to differ.
  for (const Entry &e : entries) class_addmethod(c, as_method(e.fn), e.name, ATOM_VARIABLE, 0);
}
