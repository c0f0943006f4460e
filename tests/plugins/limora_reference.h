/* The limiter written again from its description, step for step in float,
   for the limiter and limora tests to compare against bit for bit, and
   the table of test signals they share.  Compiled with -ffp-contract=off. */
#ifndef ZEK_TESTS_PLUGINS_LIMORA_REFERENCE_H
#define ZEK_TESTS_PLUGINS_LIMORA_REFERENCE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/limora/natl.h"

namespace limref {

struct Ref {
  float g = 1, u = 1, f = 1, s = 1, R = 1, c = 0.25f, T = 1;
  int32_t h = 0, H = 11, D = 9;
  std::vector<float> line = std::vector<float>(500, 0.0f);

  void init(int type, float release, float threshold) {
    T = threshold;
    if (type == 1) H = 11, c = 0.25f, D = 9;
    if (type == 2) H = 41, c = 0.125f, D = 39;
    g = f = u = s = 1;
    R = release;
    std::fill(line.begin(), line.begin() + 80, 0.0f);
  }

  /* one call over n >= D samples */
  void run(const float *in, float *out, long n) {
    if (g < 0) g = 0;
    if (g == 0) g = 1;
    if (u == 0) u = 1;
    for (long i = 0; i < n; i++) {
      if (h > 0) h = h - 1;
      else if (g < 1) g = std::min(g * R, 1.0f);
      f = f + (g - f) * c;
      s = s + (f - s) * 0.0009765625f;
      float a = std::min(s, f);
      float xd = i < D ? line[(size_t)i] : in[i - D];
      float p = a * xd;
      out[i] = p < -T ? -T : (p > T ? T : p);
      u = std::min(u, a);
      float x = in[i];
      bool set = false;
      if (g * x > T) g = T / x, set = true;
      else if (g * x < -T) g = T / (-x), set = true;
      if (set) g = std::min(g, 1.0f), h = H;
    }
    for (long k = 0; k < D; k++) line[(size_t)k] = in[n - D + k];
  }
};

/* g, f, s, u and h of a limiter state agree with the reference, bitwise. */
inline bool same_state(const NatlState &st, const Ref &r) {
  auto bits = [](float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  return bits(st.gain) == bits(r.g) && bits(st.fastgain) == bits(r.f) && bits(st.slowgain) == bits(r.s) &&
         bits(st.mingain) == bits(r.u) && st.hold == r.h;
}

inline bool same_bits(const std::vector<float> &a, const std::vector<float> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0;
}

/* gain(v) = 0.0625 * B^v; T with the input gain divided out, as float. */
constexpr double kB = 1.05701804056138;
inline double gain(int v) { return 0.0625 * std::pow(kB, (double)v); }
inline float threshold_of(int threshold, int ingain, int outgain) {
  double k = ingain == 50 && outgain == 50 ? 1.0 : 1.0 / (double)(float)gain(ingain);
  return (float)(0.0625 * k * std::pow(kB, (double)threshold));
}

/* A named signal of len samples for threshold T; a change of threshold
   at the middle, where the case asks for one, is the caller's. */
struct Signal {
  std::string name;
  std::vector<float> x;
};

inline std::vector<Signal> signals(float T, size_t len) {
  std::vector<Signal> out;
  auto make = [&](const char *name, auto fn) {
    Signal s{name, std::vector<float>(len)};
    for (size_t i = 0; i < len; i++) s.x[i] = fn(i);
    out.push_back(std::move(s));
  };
  make("silence", [](size_t) { return 0.0f; });
  make("dc below", [&](size_t) { return 0.5f * T; });
  make("dc above", [&](size_t) { return 3.0f * T; });
  make("impulse 2T", [&](size_t i) { return i == 100 ? 2 * T : 0.0f; });
  make("impulse T", [&](size_t i) { return i == 100 ? T : 0.0f; });
  make("impulse -T", [&](size_t i) { return i == 100 ? -T : 0.0f; });
  make("bursts", [&](size_t i) {
    static const float kLevels[] = {0.5f, 1, 2, 4, 8};
    size_t burst = i / 300;
    float level = kLevels[burst % 5] * T;
    return i % 300 < 120 ? (i % 2 ? level : -level) : 0.0f;
  });
  make("noise", [&](size_t i) {
    uint32_t v = (uint32_t)i * 2654435761u ^ 0x9e3779b9u;
    v ^= v >> 15;
    v *= 2246822519u;
    v ^= v >> 13;
    return ((float)(v & 0xffffff) / 8388608.0f - 1.0f) * 3 * T;
  });
  make("sine 12 dB over", [&](size_t i) { return 4 * T * (float)std::sin(0.05 * (double)i); });
  return out;
}

}  // namespace limref

#endif
