/* Filtered rescaling against cairo's best filter in the same run, a frame
   of single pixels against the toolkit's own pixel call, and the cost of
   a drawing message against the direct call. */
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <vector>

#include "graphics/drawing/jgraphics_internal.h"
#include "zek/zek_bitwrap.h"
#include "zek/zek_mgraphics.h"
#include "zek/zek_qd.h"

namespace {

// Times three pairs of equivalent drawing work, each pair on the same sizes and values. The
// rescaling pair shrinks and enlarges square images filled from a fixed formula, so both sides
// read identical bytes. The pixel pair writes one colour gradient over a whole frame, and the
// message pair adds and clears the same rectangle. Everything is drawn into memory images, which
// are made before the timed loops.
struct Pixels {
  std::vector<unsigned char> px;
  // Points into px, so px must not be resized once the constructor has run.
  t_bitwrap b{};
  Pixels(int w, int h) : px((size_t)w * h * 4) {
    // Keeps bits 24 to 31 of the product, a scattered but repeatable pattern: bytes 0, 1 and 2
    // become 0, 158 and 60.
    for (size_t i = 0; i < px.size(); i++) px[i] = (unsigned char)(i * 2654435761u >> 24);
    bitwrap_set(&b, px.data(), w, h, w * 4, 4, 8);
  }
};

void rescale(benchmark::State &state, int sw, int dw, t_bitwrap_filter f) {
  bitwrap_init();
  Pixels s(sw, sw), d(dw, dw);
  for (auto _ : state) {
    bitwrap_interp(&s.b, &d.b, f, 0);
    benchmark::DoNotOptimize(d.px.data());
  }
}

void cairo_rescale(benchmark::State &state, int sw, int dw) {
  Pixels s(sw, sw);
  // The surface borrows the pixels instead of copying them, so s has to outlive it.
  cairo_surface_t *src =
      cairo_image_surface_create_for_data(s.px.data(), CAIRO_FORMAT_ARGB32, sw, sw, sw * 4);
  cairo_surface_t *dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, dw, dw);
  for (auto _ : state) {
    cairo_t *cr = cairo_create(dst);
    // The cast avoids an integer division, which would give 0 for 333 / 1024. The scale comes
    // before the source is set, because cairo fixes the source's placement by the transformation
    // in force at that moment.
    cairo_scale(cr, (double)dw / sw, (double)dw / sw);
    cairo_set_source_surface(cr, src, 0, 0);
    // The filter belongs to the source pattern, so it can be set only after the source, and again
    // for each new context.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    // Replaces the target's pixels instead of blending with those of the previous pass.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Makes cairo finish pending drawing inside the timed pass.
    cairo_surface_flush(dst);
  }
  cairo_surface_destroy(dst);
  cairo_surface_destroy(src);
}

void BM_Bitwrap_Down_DefaultKernel(benchmark::State &s) { rescale(s, 1024, 333, bitwrap_mitchell_filter); }
void BM_Bitwrap_Down_SincKernel(benchmark::State &s) { rescale(s, 1024, 333, bitwrap_lanczos3_filter); }
void BM_Cairo_Down_Best(benchmark::State &s) { cairo_rescale(s, 1024, 333); }
void BM_Bitwrap_Up_DefaultKernel(benchmark::State &s) { rescale(s, 256, 1024, bitwrap_mitchell_filter); }
void BM_Bitwrap_Up_SincKernel(benchmark::State &s) { rescale(s, 256, 1024, bitwrap_lanczos3_filter); }
void BM_Cairo_Up_Best(benchmark::State &s) { cairo_rescale(s, 256, 1024); }
BENCHMARK(BM_Bitwrap_Down_DefaultKernel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bitwrap_Down_SincKernel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairo_Down_Best)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bitwrap_Up_DefaultKernel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bitwrap_Up_SincKernel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairo_Up_Best)->Unit(benchmark::kMillisecond);

// These sizes keep the gradient in range: 511 * 128 is 65408 and 255 * 256 is 65280, both within
// 16 bits.
constexpr int FW = 512, FH = 256;

void BM_Qd_SetCPixel_Frame(benchmark::State &state) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, FW, FH);
  for (auto _ : state)
    for (short y = 0; y < FH; y++)
      for (short x = 0; x < FW; x++) {
        RGBColor c = {(unsigned short)(x * 128), (unsigned short)(y * 256), 4096};
        qd_SetCPixel(s, x, y, &c);
      }
  jgraphics_surface_destroy(s);
}
// Writes the 8-bit form of the gradient above: x / 2 is the high byte of x * 128, y that of y *
// 256, and 16 that of 4096.
void BM_Toolkit_SetPixelAt_Frame(benchmark::State &state) {
  juce::Image im(juce::Image::ARGB, FW, FH, true);
  for (auto _ : state)
    for (int y = 0; y < FH; y++)
      for (int x = 0; x < FW; x++)
        im.setPixelAt(x, y, juce::Colour((juce::uint8)(x / 2), (juce::uint8)y, (juce::uint8)16, (juce::uint8)255));
}
BENCHMARK(BM_Qd_SetCPixel_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Toolkit_SetPixelAt_Frame)->Unit(benchmark::kMillisecond);

/* one rectangle added and the path cleared, by message and by call */
void BM_Mgraphics_Message(benchmark::State &state) {
  zek_kernel_init();
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 64, 64);
  t_jgraphics *g = jgraphics_create(s);
  auto *x = (t_mgraphics *)object_new_typed(gensym("nobox"), gensym("mgraphics"), 0, nullptr);
  object_attr_setobj(x, gensym("jgraphics"), g);
  t_atom av[4];
  // Gives 4, 5, 6, 7, the rectangle of the direct call.
  for (int i = 0; i < 4; i++) atom_setfloat(av + i, 4 + i);
  // Looked up once, so the loop times sending the message and not finding its name.
  t_symbol *rect = gensym("rectangle"), *clear = gensym("new_path");
  for (auto _ : state) {
    object_method_typed(x, rect, 4, av, nullptr);
    object_method_typed(x, clear, 0, nullptr, nullptr);
  }
  // The object was given the context, so it goes first, then the context, then the surface it
  // draws on.
  object_free(x);
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
}
void BM_Mgraphics_DirectCall(benchmark::State &state) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 64, 64);
  t_jgraphics *g = jgraphics_create(s);
  for (auto _ : state) {
    jgraphics_rectangle(g, 4, 5, 6, 7);
    // Without this the path would grow by a rectangle on each pass.
    jgraphics_new_path(g);
  }
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
}
BENCHMARK(BM_Mgraphics_Message);
BENCHMARK(BM_Mgraphics_DirectCall);

}  // namespace
