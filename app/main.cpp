/* zekruntime: starts the kernel and reports what is running.  Until the
   application shell exists this is the whole host. */
#include "zek/zek.h"

int main(int argc, char **argv) {
  (void)argc;
  (void)argv;
  zek_kernel_init();
  post("zekruntime: kernel started");
  post("zekruntime: %ld symbols", symtab_total());
  t_common_symbols_slot *table = common_symbols_gettable();
  post("zekruntime: common-symbol table version %ld, %d symbols", (long)table[0].version,
       COMMON_SYMBOLS_COUNT);
  return 0;
}
