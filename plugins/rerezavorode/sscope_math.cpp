/* Display arithmetic of the spectroscope (see sscope_math.h). */
#include "plugins/rerezavorode/sscope_math.h"

#include <algorithm>
#include <cmath>

namespace sscope {

// A cast from a double outside the int32 range is undefined in C++, so both ends saturate first.
// The cast truncates towards zero, which is why bin_of floors beforehand.
int32_t to_int(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return (int32_t)v;
}

float pixel_position(long i, long p, bool logfreq, float lowbin, float highbin) {
  float t = (float)i / (float)(p > 0 ? p : 1);
  // The curve runs from about 0 at the first pixel to about 1 at the end. Halfway along, t is
  // about 0.0099, so half the axis shows the lowest hundredth of the bins.
  if (logfreq) t = (float)(std::exp((t * LOGSTRETCH - 1) * LN10000) - 0.0001);
  return t * (highbin - lowbin) + lowbin;
}

namespace {

long bin_of(float position, long lastbin) {
  const long k = to_int(std::floor(position));
  return std::clamp(k, 0L, lastbin);
}

}  // namespace

double Walk::magnitude(long i) {
  const float pos = pixel_position(i, pixels, logfreq, lowbin, highbin);
  const long k = bin_of(pos, lastbin);
  const double f = pos - (float)k;
  auto mag = [&](long b) { return scale * std::sqrt((double)re[b] * re[b] + (double)im[b] * im[b]); };
  double m;
  // Going from bin 10 to bin 14 takes the peak of bins 10 to 14, so a narrow spike cannot fall
  // between two pixels. This relies on calls in rising order of i.
  if (k - prev >= 2) {
    m = 0;
    for (long b = prev; b <= k; b++) m = std::max(m, mag(b));
  } else {
    const long k1 = std::min(k + 1, lastbin);
    m = mag(k) * (1 - f) + f * mag(k1);
  }
  prev = k;
  return m;
}

double Walk::phase(long i) {
  const float pos = pixel_position(i, pixels, logfreq, lowbin, highbin);
  const long k = bin_of(pos, lastbin);
  const double f = pos - (float)k;
  const long k1 = std::min(k + 1, lastbin);
  prev = k;
  return std::atan2(im[k], re[k]) * (1 - f) + f * std::atan2(im[k1], re[k1]);
}

double amplitude(double m, double lo, double hi, bool logamp) {
  /* a range of no width would divide by zero: the setter's own floor */
  const double span = hi - lo > 0.00001 ? hi - lo : 0.00001;
  const double t = (m - lo) / span;
  if (!logamp) return t;
  return (std::log(t + 0.0001) / LN10000 + 1) / LOGSTRETCH;
}

double marker_position(double v, double low, double high, bool logfreq) {
  const double span = high - low != 0 ? high - low : 1;
  const double t = (v - low) / span;
  // Inverse of pixel_position's curve, so a marker meets the spectrum at its own frequency: 220.5
  // over 0 .. 22050 lands near 0.5 here, but at 0.01 on the linear axis.
  return logfreq ? (std::log(t + 0.0001) / LN10000 + 1) / LOGSTRETCH : t;
}

Rgb gradient(double v, const Rgb stops[5]) {
  auto mix = [](const Rgb &a, const Rgb &b, double w) {
    return Rgb{a.r * w + b.r * (1 - w), a.g * w + b.g * (1 - w), a.b * w + b.b * (1 - w)};
  };
  // The weight belongs to the higher stop: 0.8 mixes 20% of stops[0] with 80% of stops[1]. At
  // exactly 0.5 the result is stops[2] alone, so neighbouring bands join without a jump.
  if (v > 0.75) return mix(stops[0], stops[1], (v - 0.75) * 4);
  if (v > 0.5) return mix(stops[1], stops[2], (v - 0.5) * 4);
  if (v > 0.25) return mix(stops[2], stops[3], (v - 0.25) * 4);
  return mix(stops[3], stops[4], v * 4);
}

SonoStep sono_step(bool vertical, int scroll, int16_t *position, int w, int h) {
  SonoStep s;
  const int p = *position;
  if (!vertical) {
    switch (scroll) {
      case 0: *position = (int16_t)((p + 1) % w); s.x = *position - 2; break;
      // The width is added because a negative remainder keeps its sign in C++: position 0 at width
      // 200 becomes 199.
      case 1: *position = (int16_t)((p - 1 + w) % w); s.x = *position - 2; break;
      case 2: s.dx = 1; s.x = 2; break;
      default: s.dx = -1; s.x = w - 2; break;
    }
    s.y = h - 1;
  } else {
    switch (scroll) {
      case 0: *position = (int16_t)((p - 1 + h) % h); s.y = h - *position - 2; break;
      case 1: *position = (int16_t)((p + 1) % h); s.y = h - *position - 2; break;
      case 2: s.dy = 1; s.y = 2; break;
      default: s.dy = -1; s.y = h - 2; break;
    }
    s.x = 0;
  }
  return s;
}

}  // namespace sscope
