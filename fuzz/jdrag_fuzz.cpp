/* Drag descriptions from any drag source: a text that names no live drag
   answers null, and a live drag's own text form answers that drag. */
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zek/zek.h"
#include "zek/zek_jdrag.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static t_object *live = [] {
    zek_fuzz_ready();
    return jdrag_new();
  }();
  std::string text((const char *)data, size);
  t_object *found = jdrag_fromstring(text.c_str());
  t_symbol *mine = jdrag_tostring(live);
  /* one live drag: nothing else may be found */
  if (found && found != live) std::abort();
  if (jdrag_fromstring(mine->s_name) != live) std::abort();
  return 0;
}

ZEK_FUZZ_START_EARLY
