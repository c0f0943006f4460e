/* Documents from outside opened as a user opens them: the first byte picks
   the file name (and so the type the suffix gives, or detection from the
   contents), the rest is written to that file and opened with fileload.
   Class words reach plug-in and abstraction lookup; an abstraction beside
   the document and the document itself (a patcher loading itself) can be
   named.  Nothing may crash or leak; what an input opens is closed
   before the next. */
#include <cstdint>
#include <string>

#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_folder.h"
#include "app/loader.h"
#include "fuzz/fuzz_support.h"

namespace {
const char *const NAMES[] = {"fuzzdoc.zekpat", "fuzzdoc.txt", "fuzzdoc.pat", "fuzzdoc.qzb", "fuzzdoc"};
const char ABSTRACTION[] =
    "{\"patcher\":{\"boxes\":[{\"box\":{\"id\":\"obj-1\",\"zekclass\":\"inlet\",\"patching_rect\":[0,0,20,20]}},"
    "{\"box\":{\"id\":\"obj-2\",\"zekclass\":\"outlet\",\"patching_rect\":[0,40,20,20]}}],"
    "\"lines\":[{\"patchline\":{\"source\":[\"obj-1\",0],\"destination\":[\"obj-2\",0]}}]}}";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static ZekFuzzFolder *folder = [] {
    zek_fuzz_ready();
    zek_fuzz_plugins();
    zek_fuzz_warm_patchers();
    static ZekFuzzFolder f;
    f.write("fuzzabs.zekpat", ABSTRACTION, sizeof ABSTRACTION - 1);
    return &f;
  }();
  if (!folder->id() || size < 1 || size > 1 << 16) return 0;
  ZekFuzzDocuments opened;
  const char *name = NAMES[data[0] % (sizeof NAMES / sizeof NAMES[0])];
  /* one document at a time: a file an earlier input left under another
     name would make what an input does depend on the inputs before it */
  static const char *last = nullptr;
  if (last && last != name) folder->remove(last);
  last = name;
  folder->write(name, data + 1, size - 1);
  if (t_object *p = (t_object *)fileload(name, folder->id())) object_free(p);
  return 0;
}

ZEK_FUZZ_START_EARLY
