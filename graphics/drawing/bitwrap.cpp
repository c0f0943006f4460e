/* Filtered rescaling of 4-plane images.  The first and last pixels of the
   two images are aligned, so the scale is (d - 1) / (s - 1).  A side of
   one pixel has no such scale: every output takes its first source pixel
   whole.  Mirrored indices fold until they fall inside, however narrow the
   source or strong the reduction.  Weights come from the filter function
   itself and are not normalised; the kernel tables only have to exist. */
#include "zek/zek_bitwrap.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace {

constexpr double kSteps = 16384;
constexpr double kMaxCustomSupport = 64;

struct Kernel {
  t_bitwrap_filter f;
  double support;
};

/* in the order the tables are built */
const Kernel kKernels[7] = {
    {bitwrap_lanczos3_filter, 3}, {bitwrap_mitchell_filter, 2}, {bitwrap_bspline_filter, 2},
    {bitwrap_bell_filter, 1.5},   {bitwrap_triangle_filter, 1}, {bitwrap_box_filter, 0.5},
    {bitwrap_filter_filter, 1},
};

/* A kernel's table is sampled on its first use after start-up: sampling
   all seven costs more than the rest of start-up.  Main thread. */
std::vector<double> *s_tables[7];
bool s_ready;

bool sample(t_bitwrap_filter f, double support, std::vector<double> &out) {
  try {
    size_t n = (size_t)(support * kSteps);
    out.resize(n + 1);
    for (size_t j = 0; j <= n; j++) out[j] = f((double)j * support / (double)n);
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

struct Contrib {
  int32_t index;
  double weight;
};

/* One list per output index: lists[start[i] .. start[i + 1]). */
struct Lists {
  std::vector<Contrib> pairs;
  std::vector<size_t> start;
};

int64_t fold(int64_t j, int64_t n) {
  while (j < 0 || j >= n) j = j < 0 ? -j : 2 * n - j - 1;
  return j;
}

void build(Lists &l, int32_t dst, int32_t src, t_bitwrap_filter f, double support) {
  l.pairs.clear();
  l.start.assign(1, 0);
  if (src == 1 || dst == 1) {
    for (int32_t i = 0; i < dst; i++) {
      l.pairs.push_back({0, 1.0});
      l.start.push_back(l.pairs.size());
    }
    return;
  }
  double scale = (double)(dst - 1) / (double)(src - 1);
  bool shrink = scale < 1;
  double w = shrink ? support / scale : support;
  l.pairs.reserve((size_t)dst * (size_t)(2 * w + 1));
  for (int32_t i = 0; i < dst; i++) {
    double c = i / scale;
    int64_t left = (int64_t)std::ceil(c - w), right = (int64_t)std::floor(c + w);
    for (int64_t j = left; j <= right; j++) {
      double weight = shrink ? f((c - (double)j) * scale) * scale : f(c - (double)j);
      l.pairs.push_back({(int32_t)fold(j, src), weight});
    }
    l.start.push_back(l.pairs.size());
  }
}

unsigned char to_byte(double sum) {
  double v = sum + 0.5;
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return (unsigned char)v;
}

bool usable(const t_bitwrap *b) { return b && b->data && b->width > 0 && b->height > 0; }

}  // namespace

extern "C" double bitwrap_filter_filter(double x) {
  double a = std::fabs(x);
  return a < 1 ? (2 * a - 3) * a * a + 1 : 0;
}

extern "C" double bitwrap_box_filter(double x) { return (x > -0.5 && x <= 0.5) ? 1 : 0; }

extern "C" double bitwrap_triangle_filter(double x) {
  double a = std::fabs(x);
  return a < 1 ? 1 - a : 0;
}

extern "C" double bitwrap_bell_filter(double x) {
  double a = std::fabs(x);
  if (a < 0.5) return 0.75 - a * a;
  if (a < 1.5) return 0.5 * (a - 1.5) * (a - 1.5);
  return 0;
}

extern "C" double bitwrap_bspline_filter(double x) {
  double a = std::fabs(x);
  if (a < 1) return a * a * a / 2 - a * a + 2.0 / 3.0;
  if (a < 2) return (2 - a) * (2 - a) * (2 - a) / 6;
  return 0;
}

extern "C" double bitwrap_mitchell_filter(double x) {
  double a = std::fabs(x);
  if (a < 1) return (7 * a * a * a - 12 * a * a + 16.0 / 3.0) / 6;
  if (a < 2) return (-(7.0 / 3.0) * a * a * a + 12 * a * a - 20 * a + 32.0 / 3.0) / 6;
  return 0;
}

static double sinc(double t) {
  if (t == 0) return 1;
  t *= M_PI;
  return std::sin(t) / t;
}

extern "C" double bitwrap_lanczos3_filter(double x) {
  double a = std::fabs(x);
  return a < 3 ? sinc(a) * sinc(a / 3) : 0;
}

extern "C" t_bitwrap_filter bitwrap_filter_default(void) { return bitwrap_mitchell_filter; }

extern "C" void bitwrap_init(void) { s_ready = true; }

extern "C" void bitwrap_quit(void) {
  s_ready = false;
  for (auto &t : s_tables) {
    delete t;
    t = nullptr;
  }
}

extern "C" long bitwrap_interp(t_bitwrap *src, t_bitwrap *dst, t_bitwrap_filter f, double support) {
  if (!usable(src) || !usable(dst) || !f) return -1;
  if (src->planecount != dst->planecount || src->bitdepth != dst->bitdepth || src->planecount != 4) return -1;

  std::vector<double> own_table;
  const std::vector<double> *table = nullptr;
  for (int k = 0; k < 7; k++) {
    if (kKernels[k].f == f) {
      support = kKernels[k].support;
      if (!s_tables[k] && s_ready) {
        auto *t = new (std::nothrow) std::vector<double>;
        if (t && sample(kKernels[k].f, kKernels[k].support, *t)) s_tables[k] = t;
        else delete t;
      }
      table = s_tables[k];
    }
  }
  if (!table) {
    bool builtin = false;
    for (const Kernel &k : kKernels) builtin |= k.f == f;
    if (builtin) return -1; /* before start-up or after shutdown */
    if (!(support > 0 && support <= kMaxCustomSupport)) return -1;
    if (!sample(f, support, own_table)) return -1;
    table = &own_table;
  }
  (void)table;

  const int32_t sw = src->width, sh = src->height, dw = dst->width, dh = dst->height;
  try {
    std::vector<float> work((size_t)sh * (size_t)dw * 4);
    Lists l;
    build(l, dw, sw, f, support);
    for (int32_t k = 0; k < sh; k++) {
      const unsigned char *row = src->data + (ptrdiff_t)k * src->rowbytes;
      float *out = work.data() + (size_t)k * (size_t)dw * 4;
      for (int32_t i = 0; i < dw; i++) {
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (size_t n = l.start[i]; n < l.start[i + 1]; n++) {
          const unsigned char *px = row + (size_t)l.pairs[n].index * 4;
          double w = l.pairs[n].weight;
          s0 += px[0] * w;
          s1 += px[1] * w;
          s2 += px[2] * w;
          s3 += px[3] * w;
        }
        out[i * 4 + 0] = (float)s0;
        out[i * 4 + 1] = (float)s1;
        out[i * 4 + 2] = (float)s2;
        out[i * 4 + 3] = (float)s3;
      }
    }
    build(l, dh, sh, f, support);
    /* every output byte is independent: rows outer keeps the work rows in cache */
    for (int32_t r = 0; r < dh; r++) {
      unsigned char *row = dst->data + (ptrdiff_t)r * dst->rowbytes;
      for (int32_t i = 0; i < dw; i++) {
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (size_t n = l.start[r]; n < l.start[r + 1]; n++) {
          const float *px = work.data() + ((size_t)l.pairs[n].index * (size_t)dw + (size_t)i) * 4;
          double w = l.pairs[n].weight;
          s0 += px[0] * w;
          s1 += px[1] * w;
          s2 += px[2] * w;
          s3 += px[3] * w;
        }
        row[i * 4 + 0] = to_byte(s0);
        row[i * 4 + 1] = to_byte(s1);
        row[i * 4 + 2] = to_byte(s2);
        row[i * 4 + 3] = to_byte(s3);
      }
    }
  } catch (const std::bad_alloc &) {
    return -1;
  }
  return 0;
}

extern "C" long bitwrap_wrap_gworld(t_bitwrap *b, t_bitwrap_gworld *world, const t_qdrect *r) {
  if (!b || !world || !r || !world->pixmap || !world->pixmap->baseaddr) return 1;
  const t_bitwrap_pixmap *pm = world->pixmap;
  /* a rectangle outside the world, or a component size of 0, would address
     memory the world does not have */
  if (pm->cmpsize <= 0 || pm->pixelsize < pm->cmpsize) return 1;
  if (r->left < 0 || r->top < 0 || r->left > r->right || r->top > r->bottom || r->right > pm->width ||
      r->bottom > pm->height)
    return 1;
  /* no pixel locking on this platform: the world's memory does not move */
  int32_t planes = pm->pixelsize / pm->cmpsize;
  b->rowbytes = pm->rowbytes; /* the full stride: no flag bits live in it here */
  b->planecount = planes;
  b->bitdepth = pm->cmpsize;
  b->width = r->right - r->left;
  b->height = r->bottom - r->top;
  b->data = pm->baseaddr + (ptrdiff_t)r->top * pm->rowbytes + (ptrdiff_t)r->left * planes;
  return 0;
}

extern "C" long bitwrap_set(t_bitwrap *b, unsigned char *data, long width, long height, long rowbytes,
                            long planecount, long bitdepth) {
  if (!b) return 1;
  b->data = data;
  b->width = (int32_t)width;
  b->height = (int32_t)height;
  b->rowbytes = (int32_t)rowbytes;
  b->planecount = (int32_t)planecount;
  b->bitdepth = (int32_t)bitdepth;
  b->reserved1 = 0;
  return 0;
}

extern "C" long bitwrap_data_set(t_bitwrap *b, unsigned char *data) {
  if (!b) return 1;
  b->data = data;
  return 0;
}
extern "C" unsigned char *bitwrap_data_get(t_bitwrap *b) { return b ? b->data : nullptr; }

#define BITWRAP_ACCESSORS(field)                                   \
  extern "C" long bitwrap_##field##_set(t_bitwrap *b, long v) {    \
    if (!b) return 1;                                              \
    b->field = (int32_t)v;                                         \
    return 0;                                                      \
  }                                                                \
  extern "C" long bitwrap_##field##_get(t_bitwrap *b) { return b ? b->field : 0; }

BITWRAP_ACCESSORS(width)
BITWRAP_ACCESSORS(height)
BITWRAP_ACCESSORS(rowbytes)
BITWRAP_ACCESSORS(planecount)
BITWRAP_ACCESSORS(bitdepth)
