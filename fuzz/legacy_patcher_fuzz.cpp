/* Legacy text patchers from outside, loaded from a file.  Nothing may
   crash or leak; what an input opens is closed before the next.  The same
   texts pasted from the clipboard are legacy_paste_fuzz's: each road its
   own target, so that an input pays for one. */
#include <cstdint>

#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_folder.h"
#include "app/loader.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static ZekFuzzFolder *folder = [] {
    zek_fuzz_ready();
    zek_fuzz_plugins();
    zek_fuzz_warm_patchers();
    static ZekFuzzFolder f;
    return &f;
  }();
  if (!folder->id() || size > 1 << 16) return 0;
  ZekFuzzDocuments opened;
  folder->write("fuzzold.txt", data, size);
  /* a text that is no patcher opens no editor here (the loader target
     covers that road) */
  if (t_object *p = (t_object *)primload("fuzzold.txt", folder->id())) object_free(p);
  return 0;
}

ZEK_FUZZ_START_EARLY
