/* The kernel start-up of a program that links only the lowest layers: the
   shell is not there to run it, so these programs bring their own, under
   the name the layers' tests call. */
#include <mutex>

#include "kernel/objects/upcalls.h"
#include "tests/layers/alone/steps.h"
#include "zek/zek.h"

extern "C" void zek_kernel_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    for (size_t i = 0; i < kAloneStepCount; i++)
      if (kAloneSteps[i].run) kAloneSteps[i].run();
  });
}

/* a container's first use starts the kernel, as the shell's entry does */
namespace {
const bool s_filled = [] {
  zek::g_upcalls.kernel_init = zek_kernel_init;
  return true;
}();
}  // namespace
