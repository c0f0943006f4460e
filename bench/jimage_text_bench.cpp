/* Pictures and text against cairo in the same run: 300 twenty-character
   labels laid out and drawn natively (against cairo_show_text), PNG
   encoding and decoding of 1024 x 1024, and a 512 x 512 surface drawn
   scaled to 1024 x 1024.  At the end each pair's time ratio is printed
   with its target (ours at most that many times cairo's).  The labels'
   instructions are counted by bench/text_instr.sh. */
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/drawing/jgraphics_internal.h"

namespace {

// Compares text drawing, PNG round trips and scaled image drawing with cairo, then prints how many
// times cairo's time each job took. The label work sits in two objects with the same pass()
// interface, so it can run under the benchmark loop or be repeated a fixed number of times from
// the command line. For the image jobs both sides start from the same picture, drawn natively and
// copied byte for byte into a cairo surface. A reporter collects the times as the results come in
// and works out the ratios at the end, matching pairs by benchmark name.
constexpr int LABELS = 300;
const char *LABEL = "Oscillator freq 440 ";  // twenty characters

/* The two label passes as objects, so that the benchmark and the counted
   runs under callgrind (bench/text_instr.sh) draw exactly the same. */
struct OurLabels {
  t_jsurface *s;
  t_jgraphics *g;
  t_jfont *f;
  t_jtextlayout *l;
  OurLabels() {
    // This switch takes no surface or context, so it reaches beyond this object. It is turned on
    // before anything is created and off again in the destructor, so two of these objects should
    // not overlap in time.
    jgraphics_setnativetextrendering(1);
    s = jgraphics_image_surface_create(0, 1024, 768);
    g = jgraphics_create(s);
    f = jfont_create("DejaVu Sans", 0, 0, 12);
    l = jtextlayout_create();
    t_jrgba black = {0, 0, 0, 1};
    jtextlayout_settextcolor(l, &black);
  }
  void pass() {
    for (int i = 0; i < LABELS; i++) {
      // Six labels to a row, 170 apart and 15 down: label 20 is in column 2, row 3, at (340, 45).
      // The last row ends at 750 and the last column at 1018, inside 1024 x 768.
      double x = (i % 6) * 170, y = (i / 6) * 15;
      // Setting the text anew for every label keeps layout, and not just drawing, in the
      // measurement.
      jtextlayout_set(l, LABEL, f, x, y, 168, 15, 1, 1);
      jtextlayout_draw(l, g);
    }
  }
  ~OurLabels() {
    jtextlayout_destroy(l);
    jfont_destroy(f);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
    jgraphics_setnativetextrendering(0);
  }
};

struct CairoLabels {
  cairo_surface_t *s;
  cairo_t *cr;
  CairoLabels() {
    s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 768);
    cr = cairo_create(s);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_set_source_rgb(cr, 0, 0, 0);
  }
  void pass() {
    for (int i = 0; i < LABELS; i++) {
      // cairo places text by its baseline, not the top of a box, so 11 is added to reach down into
      // the 15-high row.
      cairo_move_to(cr, (i % 6) * 170, (i / 6) * 15 + 11);
      cairo_show_text(cr, LABEL);
    }
    // Makes cairo finish any pending drawing within the pass, so that its cost is counted.
    cairo_surface_flush(s);
  }
  ~CairoLabels() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
};

void BM_Labels_Ours(benchmark::State &state) {
  OurLabels labels;
  for (auto _ : state) labels.pass();
}

void BM_Labels_Cairo(benchmark::State &state) {
  CairoLabels labels;
  for (auto _ : state) labels.pass();
}

// The result serves as the process's exit status. Setup and teardown run once whatever the number
// of passes, so they weigh less in the total as passes grows.
template <class Labels>
int count_passes(long passes) {
  Labels labels;
  for (long i = 0; i < passes; i++) labels.pass();
  return 0;
}

// Paints a diagonal fade from opaque red to half-transparent blue with an opaque black ellipse in
// the middle, so the picture has varying alpha, smooth areas and a sharp edge. For a side of 1024
// the ellipse fills the 512 x 512 square starting at (256, 256). The caller must destroy the
// surface.
t_jsurface *gradient_surface(int side) {
  t_jsurface *s = jgraphics_image_surface_create(0, side, side);
  t_jgraphics *g = jgraphics_create(s);
  t_jpattern *p = jgraphics_pattern_create_linear(0, 0, side, side);
  jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
  jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 0.5);
  jgraphics_set_source(g, p);
  jgraphics_paint(g);
  jgraphics_set_source_rgba(g, 0, 0, 0, 1);
  jgraphics_ellipse(g, side / 4.0, side / 4.0, side / 2.0, side / 2.0);
  jgraphics_fill(g);
  jgraphics_pattern_destroy(p);
  jgraphics_destroy(g);
  return s;
}

// Returns a new surface that the caller destroys; the source can be destroyed straight afterwards.
// The byte copy relies on both surfaces keeping a pixel in the same 4-byte layout.
cairo_surface_t *cairo_copy(t_jsurface *s) {
  int w = (int)jgraphics_image_surface_get_width(s), h = (int)jgraphics_image_surface_get_height(s);
  cairo_surface_t *c = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards,
  // so that it does not go on using stale data.
  cairo_surface_flush(c);
  unsigned char *dst = cairo_image_surface_get_data(c);
  int stride = cairo_image_surface_get_stride(c);
  long line = 0, pixel = 0;
  unsigned char *src = jgraphics_image_surface_lockpixels_readonly(s, 0, 0, w, h, &line, &pixel);
  // Goes row by row because the two strides may differ. At a width of 1024, 4096 bytes are copied
  // per row and any padding is left alone.
  for (int y = 0; y < h; y++) memcpy(dst + y * stride, src + y * line, (size_t)w * 4);
  jgraphics_image_surface_unlockpixels_readonly(s, src);
  cairo_surface_mark_dirty(c);
  return c;
}

void BM_Png_Ours(benchmark::State &state) {
  t_jsurface *s = gradient_surface(1024);
  for (auto _ : state) {
    void *data = nullptr;
    long size = 0;
    // One iteration is a full round trip, encode then decode. The encoded block and the decoded
    // surface are both released before the next one.
    jgraphics_write_image_surface_to_filedata(s, 0, &data, &size);
    t_jsurface *back = jgraphics_image_surface_create_from_filedata(data, size);
    benchmark::DoNotOptimize(back);
    jgraphics_surface_destroy(back);
    sysmem_freeptr(data);
  }
  jgraphics_surface_destroy(s);
}

// An in-memory file: writes append to data, and at marks how far reading has got. A new one per
// iteration starts empty with the mark at 0.
struct Bytes {
  std::string data;
  size_t at = 0;
};

cairo_status_t write_bytes(void *closure, const unsigned char *d, unsigned int n) {
  ((Bytes *)closure)->data.append((const char *)d, n);
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t read_bytes(void *closure, unsigned char *d, unsigned int n) {
  Bytes *b = (Bytes *)closure;
  // A request past the end fails as a whole instead of giving part of the data: with 100 bytes
  // held and 90 read, asking for 20 is an error.
  if (b->at + n > b->data.size()) return CAIRO_STATUS_READ_ERROR;
  memcpy(d, b->data.data() + b->at, n);
  b->at += n;
  return CAIRO_STATUS_SUCCESS;
}

void BM_Png_Cairo(benchmark::State &state) {
  t_jsurface *ours = gradient_surface(1024);
  cairo_surface_t *s = cairo_copy(ours);
  jgraphics_surface_destroy(ours);
  for (auto _ : state) {
    Bytes b;
    cairo_surface_write_to_png_stream(s, write_bytes, &b);
    cairo_surface_t *back = cairo_image_surface_create_from_png_stream(read_bytes, &b);
    benchmark::DoNotOptimize(back);
    cairo_surface_destroy(back);
  }
  cairo_surface_destroy(s);
}

void BM_ScaledDraw_Ours(benchmark::State &state) {
  t_jsurface *src = gradient_surface(512);
  t_jsurface *dst = jgraphics_image_surface_create(0, 1024, 1024);
  t_jgraphics *g = jgraphics_create(dst);
  jgraphics_set_source_rgba(g, 0, 0, 0, 1);
  for (auto _ : state) jgraphics_image_surface_draw(g, src, {0, 0, 512, 512}, {0, 0, 1024, 1024});
  jgraphics_destroy(g);
  jgraphics_surface_destroy(dst);
  jgraphics_surface_destroy(src);
}

void BM_ScaledDraw_Cairo(benchmark::State &state) {
  t_jsurface *ours = gradient_surface(512);
  cairo_surface_t *src = cairo_copy(ours);
  jgraphics_surface_destroy(ours);
  cairo_surface_t *dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 1024);
  cairo_t *cr = cairo_create(dst);
  for (auto _ : state) {
    // Without the save and restore the scale would compound, 2 then 4 then 8. The source is set
    // after scaling so that the 512-wide picture is enlarged to 1024.
    cairo_save(cr);
    cairo_scale(cr, 2, 2);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_flush(dst);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(dst);
  cairo_surface_destroy(src);
}

/* Prints ours / cairo for each pair after the usual console output. */
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    // A later run with the same name replaces the earlier time. The stored time is in the
    // benchmark's own display unit.
    for (const Run &r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // The names must match the BM_..._Ours and BM_..._Cairo functions. The number is the highest
    // acceptable ratio: ScaledDraw at 450 against 200 gives 2.25, above 2, and is marked OVER.
    const std::pair<const char *, double> pairs[] = {{"Labels", 3}, {"Png", 1.5}, {"ScaledDraw", 2}};
    for (auto &p : pairs) {
      std::string n = p.first;
      auto a = times.find("BM_" + n + "_Ours"), b = times.find("BM_" + n + "_Cairo");
      // A pair is skipped if either half did not run, for instance because of a filter, or if
      // cairo's time is no use as a divisor.
      if (a == times.end() || b == times.end() || b->second <= 0) continue;
      double ratio = a->second / b->second;
      printf("ratio %-10s %.2f x cairo (target at most %.1f)%s\n", p.first, ratio, p.second,
             ratio <= p.second ? "" : "  OVER");
    }
  }

 private:
  std::map<std::string, double> times;
};

}  // namespace

// Both halves of a pair need the same unit, because the ratio divides the times as displayed.
BENCHMARK(BM_Labels_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Labels_Cairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Png_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledDraw_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaledDraw_Cairo)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
  /* "--count=labels_ours N" or "--count=labels_cairo N": that many passes
     of the 300 labels and nothing else, for counting under callgrind */
  if (argc == 3 && std::strncmp(argv[1], "--count=", 8) == 0) {
    std::string what = argv[1] + 8;
    long passes = std::atol(argv[2]);
    if (what == "labels_ours") return count_passes<OurLabels>(passes);
    if (what == "labels_cairo") return count_passes<CairoLabels>(passes);
    std::fprintf(stderr, "unknown count %s\n", what.c_str());
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
