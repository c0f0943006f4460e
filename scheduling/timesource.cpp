/* The injectable time source: a monotonic clock, or a simulated time
   that a test drives.  Readable from any thread. */
#include "scheduling/timesource.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<bool> g_simulated{false};
std::atomic<double> g_simtime{0.0};

double monotonic_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1000.0 + (double)ts.tv_nsec * 1e-6;
}
}  // namespace

extern "C" double timesource_now(void) {
  if (g_simulated.load(std::memory_order_acquire)) return g_simtime.load(std::memory_order_acquire);
  return monotonic_ms();
}

extern "C" void timesource_simulate(double ms) {
  // The time is stored before the flag, so a thread that sees the flag set in timesource_now also
  // sees this time and not an older one.
  g_simtime.store(ms, std::memory_order_release);
  g_simulated.store(true, std::memory_order_release);
}

extern "C" void timesource_advance(double ms) {
  // A failed exchange reloads t, so advances from several threads all add up. The source isn't
  // switched: in real time the sum stays unseen.
  double t = g_simtime.load(std::memory_order_acquire);
  while (!g_simtime.compare_exchange_weak(t, t + ms, std::memory_order_acq_rel)) {
  }
}

extern "C" void timesource_use_real(void) { g_simulated.store(false, std::memory_order_release); }

extern "C" long timesource_simulated(void) { return g_simulated.load() ? 1 : 0; }
