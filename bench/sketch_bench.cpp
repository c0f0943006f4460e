/* The sketch engine against cairo in the same run: a blending rectangle
   copy over 2048 x 2048 against cairo's OVER paint with a constant alpha
   (the copy should stay within twice cairo's time), the readback of GL
   drawing into memory at 2048 and 4096, and making a context and
   rebuilding a sketch, in milliseconds. */
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>

#include "graphics/sketch/sketch_internal.h"

namespace {

constexpr int N = 2048;

// Gives each row one byte value, from v to v + 6 in turn, so neighbouring rows differ. Rows are
// reached through rowstride, which may be wider than the four bytes a pixel that are written.
void fill(t_sketch_native_image *x, unsigned char v) {
  for (int j = 0; j < x->height; j++) std::memset(x->data + (size_t)j * x->rowstride, v + j % 7, (size_t)x->width * 4);
}

void BM_CopyPixelsBlend(benchmark::State &state) {
  zek_kernel_init();
  // Both images are made and filled before the loop, so only the copy is timed. dst is not
  // refilled between passes; each blend works on the result of the one before.
  t_sketch_native_image *src = sketch_native_image_new(N, N), *dst = sketch_native_image_new(N, N);
  fill(src, 90);
  fill(dst, 30);
  for (auto _ : state) {
    sketch_native_image_copypixels(dst, src, SKETCH_COPY_BLEND | SKETCH_COPY_CONSTALPHA, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0.5f);
    benchmark::DoNotOptimize(dst->data[0]);
  }
  sketch_native_image_free(src);
  sketch_native_image_free(dst);
}
BENCHMARK(BM_CopyPixelsBlend)->Unit(benchmark::kMillisecond);

void BM_CairoOverPaintWithAlpha(benchmark::State &state) {
  cairo_surface_t *src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, N, N);
  cairo_surface_t *dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, N, N);
  // Every byte is 90, alpha included, which is valid premultiplied ARGB because no colour exceeds
  // its alpha. The stride times N covers any row padding too.
  std::memset(cairo_image_surface_get_data(src), 90, (size_t)cairo_image_surface_get_stride(src) * N);
  // Cairo has to be told that the pixels were written directly, or it may go on using what it had
  // cached for the surface.
  cairo_surface_mark_dirty(src);
  cairo_t *cr = cairo_create(dst);
  for (auto _ : state) {
    // Source and operator are set again in each pass, so their small cost is timed with the paint.
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr, 0.5);
    // Pending drawing must reach the image memory before its bytes are read.
    cairo_surface_flush(dst);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(dst)[0]);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(src);
  cairo_surface_destroy(dst);
}
BENCHMARK(BM_CairoOverPaintWithAlpha)->Unit(benchmark::kMillisecond);

void BM_Readback(benchmark::State &state) {
  zek_kernel_init();
  const long side = state.range(0);
  t_sketch_native_image *image = sketch_native_image_new(side, side);
  t_sketch_context_options options{0, 0, 0};
  t_sketch_context *c = sketch_create_context(image, &options);
  if (!c) {
    state.SkipWithError("no context");
    return;
  }
  /* the first transfer pages the buffers in */
  sketch_gl_enforce(c, true);
  sketch_sync_tomemory(image);
  for (auto _ : state) {
    // The enforce call comes before each sync, as in the warm-up, so the time covers the pair.
    sketch_gl_enforce(c, true);
    sketch_sync_tomemory(image);
    benchmark::DoNotOptimize(image->data[0]);
  }
  // The context goes first, since it was created on this image.
  sketch_destroy_context(c);
  sketch_native_image_free(image);
}
BENCHMARK(BM_Readback)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_ContextCreate(benchmark::State &state) {
  zek_kernel_init();
  t_sketch_native_image *image = sketch_native_image_new(256, 256);
  for (auto _ : state) {
    // Destroying the context is inside the loop, so the figure is for a create and destroy pair;
    // the image is made once and shared by all passes.
    t_sketch_context_options options{SKETCH_CONTEXT_DEPTH, 0, 0};
    t_sketch_context *c = sketch_create_context(image, &options);
    benchmark::DoNotOptimize(c);
    sketch_destroy_context(c);
  }
  sketch_native_image_free(image);
}
BENCHMARK(BM_ContextCreate)->Unit(benchmark::kMillisecond);

void BM_SketchRebuild(benchmark::State &state) {
  zek_kernel_init();
  t_atom av[2];
  atom_setlong(av, 256);
  atom_setlong(av + 1, 256);
  auto *x = (t_sketch *)object_new_typed(gensym("nobox"), gensym("sketch"), 2, av);
  // One sketch is rebuilt over and over; making and freeing the object stay outside the time.
  for (auto _ : state) sketch_rebuild(x);
  object_free(x);
}
BENCHMARK(BM_SketchRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
