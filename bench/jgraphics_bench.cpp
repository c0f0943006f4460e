/* Drawing throughput against cairo in the same run: solid and anti-aliased
   fills over 1600 x 1000, a 1,000-segment polyline stroked plain and
   dashed, gradient fills, and a frame of 300 boxes.  The "allocs" counter
   is the number of heap allocations one iteration makes. */
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "graphics/drawing/jgraphics_internal.h"

// Times matching drawing jobs through jgraphics and through cairo, and reports how many heap
// allocations a frame makes. The C allocation functions are replaced by versions that bump a
// per-thread counter and pass the request on to the C library. A benchmark builds a surface and
// context holder, sets any lasting state, and gives run() a lambda that draws one frame. run()
// reads the counter before and after that lambda, so setup and the harness's own allocations stay
// out of the count.
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);

// Counts allocations made on the current thread only, so work handed to another thread would not
// show. It starts from a constant and so is ready for allocations made before main.
static thread_local long g_allocs = 0;
// Memory still comes from the C library's heap, so its free() fits these pointers and needs no
// replacement. The standard operator new normally ends up here too.
extern "C" void *malloc(size_t n) {
  g_allocs++;
  return __libc_malloc(n);
}
extern "C" void *calloc(size_t a, size_t b) {
  g_allocs++;
  return __libc_calloc(a, b);
}
// Adds one per call, even if the block grows in place.
extern "C" void *realloc(void *p, size_t n) {
  g_allocs++;
  return __libc_realloc(p, n);
}

namespace {

constexpr int W = 1600, H = 1000;
constexpr double PI = 3.14159265358979323846;

// Members are initialised in the order declared, so s must stay above g, whose creation uses it.
// The destructor goes the other way, context before surface.
struct Ours {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, W, H);
  t_jgraphics *g = jgraphics_create(s);
  ~Ours() {
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
  }
};

struct Cairo {
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t *cr = cairo_create(s);
  ~Cairo() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
};

// Reports the mean per frame: 30 allocations over 10 frames show as 3. If the loop ran no
// iterations the counter is 0, which avoids a division by zero.
template <typename F>
void run(benchmark::State &state, F &&frame) {
  long allocs = 0, iterations = 0;
  for (auto _ : state) {
    long before = g_allocs;
    frame();
    allocs += g_allocs - before;
    iterations++;
  }
  state.counters["allocs"] = iterations ? (double)allocs / (double)iterations : 0;
}

// Emits 1001 points for 1000 segments, with x from 20 to 1570 and y between 200 and 800, so the
// line stays on the surface. Both libraries get their points from here, which keeps the shapes
// identical.
void polyline_points(std::function<void(double, double)> to) {
  for (int i = 0; i <= 1000; i++) to(20 + i * 1.55, 500 + 300 * std::sin(i * 0.05));
}

/* solid fill of the whole surface */
void BM_SolidFill_Ours(benchmark::State &st) {
  Ours o;
  run(st, [&] {
    jgraphics_set_source_rgba(o.g, 0.2, 0.4, 0.6, 1);
    // Filling uses up the path, so the rectangle is added again for each frame.
    jgraphics_rectangle(o.g, 0, 0, W, H);
    jgraphics_fill(o.g);
  });
}
void BM_SolidFill_Cairo(benchmark::State &st) {
  Cairo c;
  run(st, [&] {
    cairo_set_source_rgba(c.cr, 0.2, 0.4, 0.6, 1);
    cairo_rectangle(c.cr, 0, 0, W, H);
    cairo_fill(c.cr);
  });
}

/* an anti-aliased, translucent ellipse over most of the surface */
void BM_AAFill_Ours(benchmark::State &st) {
  Ours o;
  run(st, [&] {
    jgraphics_set_source_rgba(o.g, 0.9, 0.3, 0.1, 0.7);
    // The circle spans 309.5 to 1290.5 across and 9.5 to 990.5 down, so its edge is curved, off
    // the pixel grid and wholly on the surface.
    jgraphics_arc(o.g, W / 2.0, H / 2.0, 490.5, 0, 2 * PI);
    jgraphics_fill(o.g);
  });
}
void BM_AAFill_Cairo(benchmark::State &st) {
  Cairo c;
  run(st, [&] {
    cairo_set_source_rgba(c.cr, 0.9, 0.3, 0.1, 0.7);
    cairo_arc(c.cr, W / 2.0, H / 2.0, 490.5, 0, 2 * PI);
    cairo_fill(c.cr);
  });
}

void BM_Polyline_Ours(benchmark::State &st) {
  Ours o;
  bool dashed = st.range(0);
  double d[2] = {12, 6};
  // A count of 0 asks for a solid line; otherwise the pattern is 12 on, 6 off. Dash and width are
  // set once, outside the timing, and have to survive the stroke at the end of each frame.
  jgraphics_set_dash(o.g, d, dashed ? 2 : 0, 0);
  jgraphics_set_line_width(o.g, 3);
  run(st, [&] {
    jgraphics_set_source_rgba(o.g, 1, 1, 1, 1);
    // Starts afresh in each frame, so that the first point moves the pen instead of drawing a line
    // to it.
    bool first = true;
    polyline_points([&](double x, double y) {
      if (first) jgraphics_move_to(o.g, x, y);
      else jgraphics_line_to(o.g, x, y);
      first = false;
    });
    jgraphics_stroke(o.g);
  });
}
void BM_Polyline_Cairo(benchmark::State &st) {
  Cairo c;
  double d[2] = {12, 6};
  cairo_set_dash(c.cr, d, st.range(0) ? 2 : 0, 0);
  cairo_set_line_width(c.cr, 3);
  run(st, [&] {
    cairo_set_source_rgba(c.cr, 1, 1, 1, 1);
    bool first = true;
    polyline_points([&](double x, double y) {
      if (first) cairo_move_to(c.cr, x, y);
      else cairo_line_to(c.cr, x, y);
      first = false;
    });
    cairo_stroke(c.cr);
  });
}

void BM_Gradient_Ours(benchmark::State &st) {
  Ours o;
  bool radial = st.range(0);
  run(st, [&] {
    // The pattern is built inside the frame, so its creation and colour stops are part of the time
    // and the allocation count.
    t_jpattern *p = radial ? jgraphics_pattern_create_radial(800, 500, 0, 1400, 500, 600)
                           : jgraphics_pattern_create_linear(0, 0, W, H);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
    jgraphics_set_source(o.g, p);
    jgraphics_pattern_destroy(p);
    jgraphics_rectangle(o.g, 0, 0, W, H);
    jgraphics_fill(o.g);
  });
}
void BM_Gradient_Cairo(benchmark::State &st) {
  Cairo c;
  bool radial = st.range(0);
  run(st, [&] {
    cairo_pattern_t *p = radial ? cairo_pattern_create_radial(800, 500, 0, 800, 500, 600)
                                : cairo_pattern_create_linear(0, 0, W, H);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
    cairo_set_source(c.cr, p);
    // cairo's context holds its own reference to the source, so dropping this one leaves the
    // pattern alive for the fill below.
    cairo_pattern_destroy(p);
    cairo_rectangle(c.cr, 0, 0, W, H);
    cairo_fill(c.cr);
  });
}

/* 300 boxes of 80 x 24: rounded fill, frame, gradient band, two strokes */
template <typename Box>
void boxes(Box &&box) {
  // Places 15 boxes to a row: box 31 is in column 1, row 2, at (115, 106). The last one ends at
  // (1560, 946), inside the surface.
  for (int i = 0; i < 300; i++) box(10 + (i % 15) * 105.0, 10 + (i / 15) * 48.0);
}

void BM_Frame_Ours(benchmark::State &st) {
  Ours o;
  // Made once and shared by all the boxes, so its creation is not timed. It runs from 0 to 24 in
  // box coordinates, which is why it is set as the source after the translation.
  t_jpattern *band = jgraphics_pattern_create_linear(0, 0, 0, 24);
  jgraphics_pattern_add_color_stop_rgba(band, 0, 0.9, 0.9, 0.9, 1);
  jgraphics_pattern_add_color_stop_rgba(band, 1, 0.6, 0.6, 0.6, 1);
  run(st, [&] {
    t_jgraphics *g = o.g;
    boxes([&](double x, double y) {
      jgraphics_save(g);
      jgraphics_translate(g, x, y);
      jgraphics_set_source_rgba(g, 0.3, 0.3, 0.3, 1);
      jgraphics_rectangle_rounded(g, 0, 0, 80, 24, 8, 8);
      jgraphics_fill(g);
      jgraphics_set_source(g, band);
      jgraphics_rectangle(g, 2, 2, 76, 10);
      jgraphics_fill(g);
      jgraphics_set_source_rgba(g, 0, 0, 0, 1);
      jgraphics_set_line_width(g, 1);
      // The half-pixel inset centres the 1-wide outline on pixel middles, so it covers whole
      // pixels along the box edge.
      jgraphics_rectangle(g, 0.5, 0.5, 79, 23);
      jgraphics_stroke(g);
      jgraphics_move_to(g, 4, 18);
      jgraphics_line_to(g, 76, 18);
      jgraphics_stroke(g);
      jgraphics_move_to(g, 4, 21);
      jgraphics_line_to(g, 40, 21);
      jgraphics_stroke(g);
      // Undoes the translation; without it, each box would be offset from the one before.
      jgraphics_restore(g);
    });
  });
  jgraphics_pattern_destroy(band);
}
void BM_Frame_Cairo(benchmark::State &st) {
  Cairo c;
  cairo_pattern_t *band = cairo_pattern_create_linear(0, 0, 0, 24);
  cairo_pattern_add_color_stop_rgba(band, 0, 0.9, 0.9, 0.9, 1);
  cairo_pattern_add_color_stop_rgba(band, 1, 0.6, 0.6, 0.6, 1);
  run(st, [&] {
    cairo_t *cr = c.cr;
    boxes([&](double x, double y) {
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, 1);
      cairo_new_sub_path(cr);
      // The corner centres lie 4 in from the edges of the 80 x 24 box, hence 76 and 20. The arcs
      // run clockwise on screen from the top right, and cairo joins them with straight sides.
      cairo_arc(cr, 76, 4, 4, -PI / 2, 0);
      cairo_arc(cr, 76, 20, 4, 0, PI / 2);
      cairo_arc(cr, 4, 20, 4, PI / 2, PI);
      cairo_arc(cr, 4, 4, 4, PI, 1.5 * PI);
      cairo_close_path(cr);
      cairo_fill(cr);
      cairo_set_source(cr, band);
      cairo_rectangle(cr, 2, 2, 76, 10);
      cairo_fill(cr);
      cairo_set_source_rgba(cr, 0, 0, 0, 1);
      cairo_set_line_width(cr, 1);
      cairo_rectangle(cr, 0.5, 0.5, 79, 23);
      cairo_stroke(cr);
      cairo_move_to(cr, 4, 18);
      cairo_line_to(cr, 76, 18);
      cairo_stroke(cr);
      cairo_move_to(cr, 4, 21);
      cairo_line_to(cr, 40, 21);
      cairo_stroke(cr);
      cairo_restore(cr);
    });
  });
  cairo_pattern_destroy(band);
}

}  // namespace

BENCHMARK(BM_SolidFill_Ours);
BENCHMARK(BM_SolidFill_Cairo);
BENCHMARK(BM_AAFill_Ours);
BENCHMARK(BM_AAFill_Cairo);
// The argument arrives as st.range(0): 0 draws the plain line, 1 the dashed one.
BENCHMARK(BM_Polyline_Ours)->Arg(0)->Arg(1);
BENCHMARK(BM_Polyline_Cairo)->Arg(0)->Arg(1);
// Here 0 picks the linear gradient and 1 the radial one.
BENCHMARK(BM_Gradient_Ours)->Arg(0)->Arg(1);
BENCHMARK(BM_Gradient_Cairo)->Arg(0)->Arg(1);
BENCHMARK(BM_Frame_Ours);
BENCHMARK(BM_Frame_Cairo);
