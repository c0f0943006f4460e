/* rerezavorode~'s frame hand-off under two threads: the audio side writes
   whole spectral frames as fast as it can while the display side takes
   them; every frame taken must be one frame, never a mix of two. */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "plugins/rerezavorode/sscope.h"

namespace {

TEST(SscopeHandOff, TakenFramesAreNeverTorn) {
  zek_kernel_init();
  t_sscope *x = (t_sscope *)calloc(1, sizeof(t_sscope));
  t_object host;
  x->framehost = &host; /* spectral frames: the routine copies the frame whole */
  x->fftsize = SSCOPE_FFTSIZE;
  x->hop = SSCOPE_HOP;
  x->sr = 44100;
  const long n = 256;
  ASSERT_TRUE(sscope_setup(x, n, 44100));
  std::atomic<bool> stop{false};
  std::atomic<long> written{0};
  std::thread audio([&] {
    std::vector<float> re((size_t)n), im((size_t)n);
    intptr_t w[5] = {0, (intptr_t)x, (intptr_t)re.data(), (intptr_t)im.data(), n};
    for (long k = 1; !stop.load(std::memory_order_relaxed); k++) {
      for (long i = 0; i < n; i++) re[(size_t)i] = im[(size_t)i] = (float)k;
      sscope_performpfft(w);
      written.store(k, std::memory_order_relaxed);
    }
  });
  long taken = 0, last = 0;
  while (taken < 200 && written.load() < 200000) {
    const float *f = sscope_takeframe(x);
    const float first = f[0];
    for (long i = 1; i < 2 * n; i++) ASSERT_EQ(f[i], first) << "torn at " << i;
    ASSERT_GE((long)first, last) << "an older frame after a newer one";
    if ((long)first != last) taken++;
    last = (long)first;
  }
  stop.store(true);
  audio.join();
  EXPECT_GT(taken, 0);
  sscope_freebuffers(x);
  free(x);
}

}  // namespace
