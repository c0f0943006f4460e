/* The slider box's outside input: the legacy creation arguments of an old
   text patcher, and messages from a document or the wire.  The bundle's
   own sources are compiled in, its entry point renamed.  The first byte
   picks style, orientation and number type; the rest is read as
   ";"-separated messages, the first also as the legacy arguments. */
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "zek/zek.h"

#undef ZEK_EXT_MAIN
#define ZEK_EXT_MAIN(arg) int barfield_bundle_main(void *arg)
#include "plugins/common/commonsyms.cpp"
#include "plugins/common/jpatcher_syms.cpp"
#include "plugins/common/uibox.cpp"
#include "plugins/barfield/barfield.cpp"
#include "plugins/barfield/barfield_paint.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static t_object *patcher = [] {
    zek_fuzz_ready();
    barfield_bundle_main(nullptr);
    return (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  }();
  if (!patcher || size < 1 || size > 4096) return 0;
  std::string text((const char *)data + 1, size - 1);
  long ac = 0;
  t_atom *av = nullptr;
  if (atom_setparse(&ac, &av, text.c_str()) == 0 && av) {
    t_dictionary *d = dictionary_new();
    dictionary_appendobject_flags(d, gensym("#P"), patcher, DICTIONARY_ENTRY_REFERENCE);
    barfield::barfield_stdargs(d, gensym("barfield"), ac, av);
    object_free(d);
    sysmem_freeptr(av);
  }
  auto *b = (t_jbox *)newobject_sprintf(patcher, "@zekclass barfield @size 4");
  if (!b) return 0;
  object_attr_setlong(b, gensym("setstyle"), data[0] % 6);
  object_attr_setlong(b, gensym("orientation"), (data[0] >> 3) & 1);
  object_attr_setlong(b, gensym("settype"), (data[0] >> 4) & 1);
  for (size_t pos = 0; pos <= text.size();) {
    size_t end = text.find(';', pos);
    if (end == std::string::npos) end = text.size();
    std::string one = text.substr(pos, end - pos);
    pos = end + 1;
    ac = 0;
    av = nullptr;
    if (atom_setparse(&ac, &av, one.c_str()) || !av) continue;
    if (ac > 0 && av[0].a_type == ATOM_SYMBOL) typedmess((t_object *)b, av[0].a_w.w_sym, ac - 1, av + 1);
    else if (ac > 0) typedmess((t_object *)b, gensym("list"), ac, av);
    sysmem_freeptr(av);
  }
  jpatcher_deleteobj((t_jpatcher *)patcher, b);
  return 0;
}

ZEK_FUZZ_START_EARLY
