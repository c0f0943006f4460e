/* Legacy text patchers from outside: the same text loaded from a file and
   pasted into an open patcher from the clipboard.  Nothing may crash or
   leak; what an input opens is closed before the next. */
#include <cstdint>
#include <string>

#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_folder.h"
#include "app/loader.h"
#include "fuzz/fuzz_support.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchercontroller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static ZekFuzzFolder *folder = [] {
    zek_fuzz_ready();
    static ZekFuzzFolder f;
    return &f;
  }();
  if (!folder->id() || size > 1 << 16) return 0;
  ZekFuzzDocuments opened;
  folder->write("fuzzold.txt", data, size);
  /* a text that is no patcher opens no editor here (the loader target
     covers that road) */
  if (t_object *p = (t_object *)primload("fuzzold.txt", folder->id())) object_free(p);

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
