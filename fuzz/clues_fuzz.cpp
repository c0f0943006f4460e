/* The clue file and the swatch file readers on any bytes: whatever they
   are fed, a lookup afterwards answers a clue made of two strings or
   nothing, and the palette keeps 56 colours. */
#include <cstdint>
#include <cstring>

#include "dialogs/dialogs_private.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_support.h"

extern "C" void jpatcher_api_init(void);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static ZekFuzzFolder folder;
  static bool ready = [] {
    zek_fuzz_ready();
    jpatcher_api_init();
    return true;
  }();
  (void)ready;
  folder.write("zekclues.json", data, size);
  jclue_forgetclasses();
  jclue_readfile("zekclues.json", folder.id());
  const char *head = nullptr, *text = nullptr;
  jclue_getmessage("jpatcher", "growbox", &head, &text);
  if ((head == nullptr) != (text == nullptr)) __builtin_trap();
  if (head) (void)strlen(head), (void)strlen(text);
  swatches_read("zekclues.json", folder.id());
  t_jrgba c = {};
  swatches_get(55, &c);
  return 0;
}

ZEK_FUZZ_START_EARLY
