/* The real-time devices: the null device (its own thread at the real rate,
   no sound card) and the sound card through the host library. */
#include <chrono>
#include <cstring>

#include "audio/engine_internal.h"
#include "platform/audio_device.h"

namespace zekaudio {
void note_cpu(double fraction);
}

using namespace zekaudio;
using Clock = std::chrono::steady_clock;

namespace {

enum { PERIOD_RING = 4096 };

std::thread s_null_thread;
std::atomic<bool> s_null_stop{false};
// period starts of the null device, in ns from its start, for the benchmarks
std::atomic<int64_t> s_periods[PERIOD_RING];
std::atomic<long> s_period_count{0};

void timed_vector(double period_s) {
  auto t0 = Clock::now();
  process_vector();
  double took = std::chrono::duration<double>(Clock::now() - t0).count();
  note_cpu(period_s > 0 ? took / period_s : 0.0);
}

void null_loop() {
  set_audio_thread(true);
  Engine &e = engine();
  const double period_s = e.vs / e.sr;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period_s));
  const auto start = Clock::now();
  auto next = start;
  while (!s_null_stop.load()) {
    long k = s_period_count.load(std::memory_order_relaxed);
    s_periods[k % PERIOD_RING].store(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count(), std::memory_order_relaxed);
    s_period_count.store(k + 1, std::memory_order_release);
    timed_vector(period_s);
    next += period;
    auto now = Clock::now();
    // after a stall, go on from now rather than race to catch up
    if (next < now - 8 * period) next = now;
    std::this_thread::sleep_until(next);
  }
  set_audio_thread(false);
}

/* The card's blocks need not be engine vectors: a vector is run whenever
   the last one has been handed out. */
struct CardState {
  void *device = nullptr;
  int pos = 0;
} s_card;

void card_callback(void *, float *const *out, int nch, int n) {
  static thread_local bool marked = false;
  if (!marked) set_audio_thread(marked = true);
  Engine &e = engine();
  const double period_s = e.vs / e.sr;
  for (int i = 0; i < n; ++i) {
    if (s_card.pos == 0) timed_vector(period_s);
    for (int ch = 0; ch < nch; ++ch) {
      if (!out[ch]) continue;
      out[ch][i] = ch < e.nout && e.outbuf[ch] ? e.outbuf[ch][s_card.pos] : 0.f;
    }
    if (++s_card.pos >= e.vs) s_card.pos = 0;
  }
}

}  // namespace

namespace zekaudio {

int device_open(long device) {
  Engine &e = engine();
  if (device == DSP_DEVICE_NULL) {
    s_null_stop.store(false);
    s_period_count.store(0);
    s_null_thread = std::thread(null_loop);
    return 0;
  }
  if (device == DSP_DEVICE_AUDIO) {
    char why[256];
    s_card.pos = 0;
    int block = e.vs < 64 ? 64 : e.vs;
    s_card.device = zek_audiodevice_open(e.sr, block, e.nout, card_callback, nullptr, why, sizeof why);
    if (!s_card.device) {
      error("dsp: cannot open the audio device: %s", why[0] ? why : "unknown reason");
      return -1;
    }
    return 0;
  }
  return 0;
}

void device_close() {
  if (s_null_thread.joinable()) {
    s_null_stop.store(true);
    s_null_thread.join();
  }
  if (s_card.device) {
    zek_audiodevice_close(s_card.device);
    s_card.device = nullptr;
  }
}

long card_xruns() { return s_card.device ? zek_audiodevice_xruns(s_card.device) : -1; }

}  // namespace zekaudio

extern "C" {

long dsp_null_periods(int64_t *ns, long max) {
  long n = s_period_count.load(std::memory_order_acquire);
  long first = n > PERIOD_RING ? n - PERIOD_RING : 0;
  long k = 0;
  for (long i = first; i < n && k < max; ++i) ns[k++] = s_periods[i % PERIOD_RING].load(std::memory_order_relaxed);
  return k;
}

long dsp_device_xruns(void) { return card_xruns(); }

}
