/* The spectroscope's display arithmetic: pixel to bin, magnitude and phase
   per pixel, amplitude scales, the sonogram gradient and column table.
   Pure functions, no host calls. */
#ifndef ZEK_PLUGINS_REREZAVORODE_SSCOPE_MATH_H
#define ZEK_PLUGINS_REREZAVORODE_SSCOPE_MATH_H

#include <cstdint>

namespace sscope {

constexpr double LN10000 = 9.21034;
constexpr double LOGSTRETCH = 1.000011;

/* The fractional bin of pixel i of p along the frequency axis. */
float pixel_position(long i, long p, bool logfreq, float lowbin, float highbin);

/* One drawing's walk along the frequency axis of a frame (re, im of
   lastbin + 1 bins each). */
struct Walk {
  const float *re = nullptr;
  const float *im = nullptr;
  long lastbin = 0;
  double scale = 1; /* s = π / T */
  float lowbin = 0, highbin = 0;
  long pixels = 1;
  bool logfreq = false;
  long prev = 0; /* the previous pixel's bin, 0 at the start */

  /* magnitude: the peak over the bins since the previous pixel when it
     spans two or more, else interpolated to the next bin (clamped to the
     frame) */
  double magnitude(long i);
  double phase(long i);
};

/* a in 0 .. 1 for magnitude m in the range lo .. hi */
double amplitude(double m, double lo, double hi, bool logamp);
/* the marker position p of frequency v over the drawn domain */
double marker_position(double v, double low, double high, bool logfreq);

struct Rgb {
  double r, g, b;
};
/* the five-stop colour of v: hi, medhi, med, medlo, lo */
Rgb gradient(double v, const Rgb stops[5]);

/* Where the next sonogram line goes.  dx, dy: the scroll of the image
   (0 for the draw modes); the line is column x (horizontal) or row y. */
struct SonoStep {
  int x = 0, y = 0;
  int dx = 0, dy = 0;
};
SonoStep sono_step(bool vertical, int scroll, int16_t *position, int w, int h);

/* Conversions of drawing values to integers that are defined for every
   input (NaN gives 0). */
int32_t to_int(double v);

}  // namespace sscope

#endif
