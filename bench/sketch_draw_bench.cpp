/* The sketch's drawing messages on the software renderer, in ms, with
   cairo in the same run where it can draw the same thing: a 40 x 40 lit
   sphere a frame; 10,000 "line" messages (each finishing GL first)
   against 10,000 cairo strokes; a 100-point ribbon at 20 segments against
   cairo stroking the same curve at that width; 1,000 "text" messages
   against cairo_show_text on a same-size image (the target: at most 3x
   its time).  The pairs report their ratio as a counter. */
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "graphics/sketch/sketch_gl.h"
#include "graphics/sketch/sketch_spline.h"

namespace {

// Both images are SIDE pixels square. The cairo halves take world coordinates as running from -1
// to 1 across it, so one unit is 128 pixels.
constexpr long SIDE = 256;

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

/* milliseconds per iteration of each, and sketch / cairo */
void report(benchmark::State &state, double sketch_ms, double cairo_ms) {
  // The sums cover all iterations, so they are divided here, while the ratio can use them as they
  // are: 30 ms and 10 ms over 5 iterations report 6, 2 and 3. A zero cairo time reports a ratio of
  // 0 instead of dividing by it.
  state.counters["sketch_ms"] = sketch_ms / (double)state.iterations();
  state.counters["cairo_ms"] = cairo_ms / (double)state.iterations();
  state.counters["ratio"] = cairo_ms > 0 ? sketch_ms / cairo_ms : 0;
}

// Sends a message with numbers only, each narrowed to float; with no args the count is 0. Words go
// through send_sym.
void send(t_sketch *x, const char *msg, std::vector<double> args = {}) {
  std::vector<t_atom> av(args.size());
  for (size_t i = 0; i < args.size(); i++) atom_setfloat(&av[i], (float)args[i]);
  object_method_typed(x, gensym(msg), (long)av.size(), av.data(), nullptr);
}
void send_sym(t_sketch *x, const char *msg, const char *word) {
  t_atom a;
  atom_setsym(&a, gensym(word));
  object_method_typed(x, gensym(msg), 1, &a, nullptr);
}

t_sketch *make_sketch() {
  zek_kernel_init();
  t_atom av[2];
  atom_setlong(av, SIDE);
  atom_setlong(av + 1, SIDE);
  auto *x = (t_sketch *)object_new_typed(gensym("nobox"), gensym("sketch"), 2, av);
  object_method(x, gensym("nofsaa"), (void *)1);
  return x;
}

// Asks for the native image so that drawing still pending is done before the caller reads the
// clock. Without this call at the end of a sketch half, its work could be missing from the
// sketch's time.
void finish(t_sketch *x) { benchmark::DoNotOptimize(object_method(x, gensym("getnative"))); }

void BM_SphereFrame(benchmark::State &state) {
  t_sketch *x = make_sketch();
  send(x, "default3d");
  send(x, "glcolor", {1, 1, 1});
  send(x, "shapeslice", {40, 40});
  for (auto _ : state) {
    send(x, "glclear");
    send(x, "sphere", {0.8});
    finish(x);
  }
  object_free(x);
}
BENCHMARK(BM_SphereFrame)->Unit(benchmark::kMillisecond);

void BM_TenThousandLines(benchmark::State &state) {
  t_sketch *x = make_sketch();
  send(x, "default2d");
  send(x, "glcolor", {0, 0, 0});
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIDE, SIDE);
  cairo_t *cr = cairo_create(surface);
  cairo_set_line_width(cr, 1);
  double sketch_ms = 0, cairo_ms = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    send(x, "moveto", {-0.9, -0.9, 0});
    for (int i = 0; i < 10000; i++) {
      // A new row starts every 100 segments: 100 * 0.018 = 1.8 units takes it from -0.9 to 0.9,
      // and the last row starts at -0.9 + 0.018 * 99 = 0.882. The steps of 0.01 down and up make a
      // zigzag.
      if (i % 100 == 0) send(x, "moveto", {-0.9, -0.9 + 0.018 * (i / 100), 0});
      send(x, "line", {0.018, (i & 1) ? 0.01 : -0.01, 0});
    }
    finish(x);
    auto t1 = Clock::now();
    double px = 0, py = 0;
    for (int i = 0; i < 10000; i++) {
      // The same figures in pixels at 128 a unit: 0.1 is 12.8 from the edge, 0.018 is about 2.3
      // and 0.01 is 1.28. Cairo's y grows downwards, so the signs of the zigzag are swapped, and
      // the rows fill from the top instead of the bottom.
      if (i % 100 == 0) px = 12.8, py = 12.8 + 2.3 * (i / 100);
      cairo_move_to(cr, px, py);
      px += 2.3, py += (i & 1) ? -1.28 : 1.28;
      cairo_line_to(cr, px, py);
      // Each segment is stroked alone, to match one message a line. The stroke clears the path,
      // which is why every segment begins with its own move.
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    auto t2 = Clock::now();
    sketch_ms += ms(t0, t1), cairo_ms += ms(t1, t2);
  }
  report(state, sketch_ms, cairo_ms);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  object_free(x);
}
BENCHMARK(BM_TenThousandLines)->Unit(benchmark::kMillisecond);

/* 100 points along a wave, in world units and in pixels */
std::vector<std::pair<double, double>> wave() {
  std::vector<std::pair<double, double>> p;
  // x runs evenly from -0.9 at i = 0 to 0.9 at i = 99, while the sine's angle reaches 29.7
  // radians, a little under five periods.
  for (int i = 0; i < 100; i++) p.push_back({-0.9 + 1.8 * i / 99.0, 0.5 * std::sin(i * 0.3)});
  return p;
}

void BM_RibbonAgainstCairoStroke(benchmark::State &state) {
  t_sketch *x = make_sketch();
  send(x, "default2d");
  const double width = 0.05; /* world units; SIDE / 2 pixels a unit */
  /* the curve cairo strokes: the ribbon's own samples */
  t_spline_curve *curve = spline_curve_new(2, 3);
  for (auto [px, py] : wave()) {
    t_spline_point *p = spline_curve_point_new(2, nullptr);
    p->values[0] = px, p->values[1] = py;
    linklist_append(curve->points, p);
  }
  t_spline_eval *r = nullptr;
  // Evaluated once, before any timing, so cairo's share is only the stroking of ready samples,
  // while the sketch's share includes taking in its points. The result is freed apart from the
  // curve.
  spline_curve_evaluate(curve, 20, &r);
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIDE, SIDE);
  cairo_t *cr = cairo_create(surface);
  const double k = SIDE / 2.0;
  double sketch_ms = 0, cairo_ms = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    send_sym(x, "beginstroke", "basic2d");
    t_atom a[2];
    atom_setsym(a, gensym("scale"));
    atom_setfloat(a + 1, (float)width);
    object_method_typed(x, gensym("strokeparam"), 2, a, nullptr);
    atom_setsym(a, gensym("outline"));
    atom_setlong(a + 1, 0);
    object_method_typed(x, gensym("strokeparam"), 2, a, nullptr);
    // wave() is computed anew in each pass, so its 100 sines count towards the sketch's time.
    for (auto [px, py] : wave()) send(x, "strokepoint", {px, py});
    send(x, "endstroke");
    finish(x);
    auto t1 = Clock::now();
    // The ribbon's width in pixels: 0.05 * 128 = 6.4.
    cairo_set_line_width(cr, width * k);
    for (long j = 0; j < r->dim[0].count; j++) {
      // World to pixels with y turned over: x = -0.9 becomes 12.8, and y = 0.5 becomes 64, above
      // the middle.
      const double cx = (r->dim[0].samples[j] + 1) * k, cy = (1 - r->dim[1].samples[j]) * k;
      if (j == 0)
        cairo_move_to(cr, cx, cy);
      else
        cairo_line_to(cr, cx, cy);
    }
    // All samples form one path, stroked once; the stroke also empties the path for the next pass.
    cairo_stroke(cr);
    cairo_surface_flush(surface);
    auto t2 = Clock::now();
    sketch_ms += ms(t0, t1), cairo_ms += ms(t1, t2);
  }
  report(state, sketch_ms, cairo_ms);
  spline_curve_eval_free(r);
  spline_curve_free(curve);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  object_free(x);
}
BENCHMARK(BM_RibbonAgainstCairoStroke)->Unit(benchmark::kMillisecond);

void BM_ThousandTextsAgainstCairoShowText(benchmark::State &state) {
  t_sketch *x = make_sketch();
  send(x, "default2d");
  send(x, "glcolor", {0, 0, 0});
  send(x, "fontsize", {12});
  t_atom word;
  atom_setsym(&word, gensym("Hello"));
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIDE, SIDE);
  cairo_t *cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  cairo_set_source_rgb(cr, 0, 0, 0);
  /* both engines load their faces before the clock runs */
  object_method_typed(x, gensym("text"), 1, &word, nullptr);
  cairo_move_to(cr, 0, 12);
  cairo_show_text(cr, "Hello");
  double sketch_ms = 0, cairo_ms = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < 1000; i++) {
      // Every fifth word starts a new row, 200 rows in all. A step of 0.0075 is 0.96 pixels, close
      // to cairo's 1, so the rows overlap heavily but stay inside the image: cairo's last baseline
      // is 12 + 199 = 211.
      if (i % 5 == 0) send(x, "moveto", {-0.95, 0.9 - 0.0075 * (i / 5), 0});
      object_method_typed(x, gensym("text"), 1, &word, nullptr);
    }
    finish(x);
    auto t1 = Clock::now();
    for (int i = 0; i < 1000; i++) {
      if (i % 5 == 0) cairo_move_to(cr, 6, 12 + 1.0 * (i / 5));
      // Showing text moves cairo's current point to the end of the word, so the five words of a
      // row follow one another without another move.
      cairo_show_text(cr, "Hello");
    }
    cairo_surface_flush(surface);
    auto t2 = Clock::now();
    sketch_ms += ms(t0, t1), cairo_ms += ms(t1, t2);
  }
  report(state, sketch_ms, cairo_ms);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  object_free(x);
}
BENCHMARK(BM_ThousandTextsAgainstCairoShowText)->Unit(benchmark::kMillisecond);

}  // namespace
