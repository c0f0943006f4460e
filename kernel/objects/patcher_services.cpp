/* The patcher-model services table: "none" until the patcher subsystem
   installs its own. */
#include "kernel/objects/patcher_services.h"

#include <atomic>

namespace {
const t_zek_patcher_services s_none = {};
std::atomic<const t_zek_patcher_services *> s_services{&s_none};
}  // namespace

extern "C" void zek_patcher_services_set(const t_zek_patcher_services *services) {
  s_services.store(services ? services : &s_none);
}

extern "C" const t_zek_patcher_services *zek_patcher_services(void) {
  return s_services.load(std::memory_order_acquire);
}
