/* zekruntime: the application's life cycle (start-up, main loop,
   shutdown) with the bundled loopback MIDI driver enabled until the
   preferences choose drivers. */
#include "app/application.h"
#include "builtins/midi/drivers/loopback.h"
#include "zek/zek.h"

namespace {

void started() {
  if (t_object *sm = gensym("#SM")->s_thing) typedmess(sm, gensym("autosetup"), 0, nullptr);
  post("zekruntime: kernel started");
  t_common_symbols_slot *table = common_symbols_gettable();
  post("zekruntime: common-symbol table version %ld, %d symbols", (long)table[0].version, COMMON_SYMBOLS_COUNT);
}

}  // namespace

int main(int argc, char **argv) {
  /* two ports each way, output echoed back as input */
  loopback_configure(2, 1);
  return zek_app_main(argc, argv, started);
}
