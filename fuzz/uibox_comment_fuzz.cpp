/* The comment box's outside input from old text patchers: the creation
   arguments (geometry, packed font, escaped text, the two-byte marker and
   length) and the two-byte runs that follow.  The bundle's own sources are
   compiled in, its entry point renamed.  The first byte picks the marker
   and the announced length; the rest is read as atoms.  Nothing may crash,
   leak or write outside the two-byte buffer. */
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "zek/zek.h"

#undef ZEK_EXT_MAIN
#define ZEK_EXT_MAIN(arg) int comment_bundle_main(void *arg)
#include "plugins/common/commonsyms.cpp"
#include "plugins/common/jpatcher_syms.cpp"
#include "plugins/common/uibox.cpp"
#include "plugins/comment/jcomment.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static t_object *patcher = [] {
    zek_fuzz_ready();
    comment_bundle_main(nullptr);
    return (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  }();
  if (!patcher || size < 1 || size > 4096) return 0;
  std::string text((const char *)data + 1, size - 1);
  long ac = 0;
  t_atom *av = nullptr;
  if (atom_setparse(&ac, &av, text.c_str()) || !av) return 0;
  t_class *c = class_findbyname(gensym("box"), gensym("comment"));
  method stdargs = c ? class_method(c, gensym("stdargs")) : nullptr;
  if (stdargs) {
    for (bool marker : {false, true}) {
      std::vector<t_atom> args;
      if (marker) {
        t_atom m;
        atom_setsym(&m, gensym("twobytecomment"));
        args.push_back(m);
      }
      args.insert(args.end(), av, av + ac);
      t_dictionary *d = dictionary_new();
      dictionary_appendobject_flags(d, gensym("#P"), patcher, DICTIONARY_ENTRY_REFERENCE);
      ((void (*)(t_dictionary *, t_symbol *, long, t_atom *))stdargs)(d, gensym("comment"), (long)args.size(),
                                                                      args.data());
      object_free(d);
    }
  }
  auto *b = (t_jbox *)newobject_sprintf(patcher, "@zekclass comment @stdargs 1 @twobytelen %d", data[0] % 64);
  if (b) {
    typedmess((t_object *)b, gensym("set"), ac, av);
    typedmess((t_object *)b, gensym("append"), ac, av);
    typedmess((t_object *)b, gensym("end"), 0, nullptr);
    typedmess((t_object *)b, gensym("prepend"), ac, av);
    jpatcher_deleteobj((t_jpatcher *)patcher, b);
  }
  sysmem_freeptr(av);
  return 0;
}

ZEK_FUZZ_START_EARLY
