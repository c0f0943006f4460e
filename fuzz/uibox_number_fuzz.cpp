/* The number box's outside input: typed text in every display format and
   both classes, and the legacy creation arguments of an old text patcher.
   The bundle's own sources are compiled in, its entry point renamed.  The
   first byte picks the class and format; the rest is the text, also read
   as the argument atoms.  Nothing may crash, leak or convert undefinedly. */
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "zek/zek.h"

#undef ZEK_EXT_MAIN
#define ZEK_EXT_MAIN(arg) int number_bundle_main(void *arg)
#include "plugins/common/commonsyms.cpp"
#include "plugins/common/jpatcher_syms.cpp"
#include "plugins/common/uibox.cpp"
#include "plugins/number/jnumber.cpp"
#include "plugins/number/jnumber_display.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static t_object *patcher = [] {
    zek_fuzz_ready();
    number_bundle_main(nullptr);
    return (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  }();
  if (!patcher || size < 1 || size > 4096) return 0;
  bool isfloat = data[0] & 0x80;
  long format = data[0] % 6;
  std::string text((const char *)data + 1, size - 1);
  const char *cls = isfloat ? "flonum" : "number";
  auto *b = (t_jbox *)newobject_sprintf(patcher, "@zekclass %s", cls);
  if (b) {
    if (!isfloat) object_attr_setlong(b, gensym("format"), format);
    object_method(b->b_textfield, gensym("settext"), text.c_str());
    object_method(b, gensym("enter"));
    char shown[256];
    object_method(b, gensym("tostring"), shown);
    jpatcher_deleteobj((t_jpatcher *)patcher, b);
  }
  long ac = 0;
  t_atom *av = nullptr;
  if (atom_setparse(&ac, &av, text.c_str()) == 0 && av) {
    t_dictionary *d = dictionary_new();
    dictionary_appendobject_flags(d, gensym("#P"), patcher, DICTIONARY_ENTRY_REFERENCE);
    t_class *c = class_findbyname(gensym("box"), gensym(cls));
    method stdargs = c ? class_method(c, gensym("stdargs")) : nullptr;
    if (stdargs) ((void (*)(t_dictionary *, t_symbol *, long, t_atom *))stdargs)(d, gensym(cls), ac, av);
    object_free(d);
    sysmem_freeptr(av);
  }
  return 0;
}

ZEK_FUZZ_START_EARLY
