/* Legacy text patchers from outside, pasted from the clipboard into an
   open patcher (legacy_patcher_fuzz loads the same texts from a file).
   Nothing may crash or leak; what an input opens is closed before the
   next. */
#include <cstdint>
#include <string>

#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_support.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchercontroller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = (zek_fuzz_ready(), zek_fuzz_plugins(), zek_fuzz_warm_patchers(), true);
  if (!ready || size > 1 << 16) return 0;
  ZekFuzzDocuments opened;
  std::string text((const char *)data, size);
  jpatchercontroller_memoryclipboard_settext(text.c_str());
  t_object *into = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  if (into) {
    if (t_object *c = jpatcher_get_controller(into)) jpatchercontroller_paste((t_jpatchercontroller *)c);
    object_free(into);
  }
  jpatchercontroller_memoryclipboard_settext(nullptr);
  return 0;
}

ZEK_FUZZ_START_EARLY
