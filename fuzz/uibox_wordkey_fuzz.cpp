/* The text button's outside input: a label from a document, parsed into
   a message when it is not sent as one symbol, shortened and measured.
   The bundle's own sources are compiled in, its entry point renamed.  The
   first byte picks the mode and truncation; the rest is the label. */
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "zek/zek.h"

#undef ZEK_EXT_MAIN
#define ZEK_EXT_MAIN(arg) int wordkey_bundle_main(void *arg)
#include "plugins/common/commonsyms.cpp"
#include "plugins/common/jpatcher_syms.cpp"
#include "plugins/common/uibox.cpp"
#include "plugins/wordkey/wordkey.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static t_object *patcher = [] {
    zek_fuzz_ready();
    wordkey_bundle_main(nullptr);
    return (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  }();
  if (!patcher || size < 1 || size > 4096) return 0;
  std::string text((const char *)data + 1, size - 1);
  auto *b = (t_jbox *)newobject_sprintf(patcher, "@zekclass wordkey @tosymbol 0");
  if (!b) return 0;
  object_attr_setlong(b, gensym("mode"), data[0] % 3);
  object_attr_setlong(b, gensym("truncate"), (data[0] >> 2) % 3);
  object_attr_setlong(b, gensym("fontlink"), (data[0] >> 4) & 1);
  object_attr_setsym(b, gensym("text"), gensym(text.c_str()));
  object_attr_setsym(b, gensym("texton"), gensym(text.c_str()));
  object_method(b, gensym("bang"));
  object_method(b, gensym("bang"));
  /* the display form at every length the shortening could reach */
  auto *x = (wordkey::t_jwordkey *)b;
  long n = charset_utf8_count(text.c_str(), nullptr);
  for (long a = 0; a <= n + 1 && a < 600; a++) {
    x->textlen[0] = a;
    real_text(x, 0);
  }
  jpatcher_deleteobj((t_jpatcher *)patcher, b);
  return 0;
}

ZEK_FUZZ_START_EARLY
