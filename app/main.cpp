/* zekruntime: the application's life cycle (start-up, main loop,
   shutdown) with the bundled loopback MIDI driver enabled until the
   preferences choose drivers. */
#include "app/application.h"
#include "builtins/midi/drivers/loopback.h"
#include "zek/zek.h"

#include <cstdio>
#include <cstring>

namespace {

void started() {
  if (t_object *sm = gensym("#SM")->s_thing) typedmess(sm, gensym("autosetup"), 0, nullptr);
  post("zekruntime: kernel started");
  t_common_symbols_slot *table = common_symbols_gettable();
  post("zekruntime: common-symbol table version %ld, %d symbols", (long)table[0].version, COMMON_SYMBOLS_COUNT);
}

/* the version word the host reports when no bundle gives one (1120) */
const char kVersion[] = "4.6.0";

const char kUsage[] =
    "Usage: zekruntime [DOCUMENT...]\n"
    "Opens each patcher document named and runs it.\n"
    "With a display, each opens in a window and the program runs until it is\n"
    "quit or its last window closes; without one it runs headless, printing\n"
    "the console to standard output, until a document sends \"quit\".\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

/* 0 when an informational option was answered, -1 otherwise */
int answer_option(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--help")) {
      fputs(kUsage, stdout);
      return 0;
    }
    if (!strcmp(argv[i], "--version")) {
      printf("zekruntime %s\n", kVersion);
      return 0;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char **argv) {
  /* answered before any subsystem starts: asking for help opens nothing */
  if (answer_option(argc, argv) == 0) return 0;
  /* two ports each way, output echoed back as input */
  loopback_configure(2, 1);
  return zek_app_main(argc, argv, started);
}
