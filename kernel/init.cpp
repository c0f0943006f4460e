/* Kernel start-up without the application shell: the shell's start-up
   order, as far as the services built so far reach. */
#include "zek/zek.h"

#include <mutex>

extern "C" void zek_kernel_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    systhread_init();
    critical_new(&g_critical_timer);
    critical_new(&g_critical_clock);
    mess_init();
    obex_init();
    m_obj_init();
  });
}
