/* The "data" entry of a saved picture box: the byte count, the format and
   the 6-bit text as a patcher carries them.  The first four bytes are the
   count (big-endian), the fifth picks the format, the rest is the text.
   The box is made from the entry, so the check, the decoding and the
   picture decoder all run.  Nothing may crash, leak or hang. */
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "zek/zek.h"

#undef ZEK_EXT_MAIN
#define ZEK_EXT_MAIN(arg) int imgbox_bundle_main(void *arg)
#include "plugins/common/commonsyms.cpp"
#include "plugins/common/jpatcher_syms.cpp"
#include "plugins/common/uibox.cpp"
#include "plugins/imgbox/imgbox_data.cpp"
#include "plugins/imgbox/jimgbox.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static t_object *patcher = [] {
    zek_fuzz_ready();
    imgbox_bundle_main(nullptr);
    return (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  }();
  if (!patcher || size < 5 || size > 65536) return 0;
  int32_t count = (int32_t)(((uint32_t)data[0] << 24) | ((uint32_t)data[1] << 16) | ((uint32_t)data[2] << 8) | data[3]);
  static const char *const kFormats[] = {"png", "jpeg", "", "gif"};
  std::string text((const char *)data + 5, size - 5);
  t_object *s = (t_object *)object_new(gensym("nobox"), gensym("string"), text.c_str());
  if (!s) return 0;
  t_atom atoms[3];
  atom_setlong(atoms, count);
  atom_setsym(atoms + 1, gensym(kFormats[data[4] % 4]));
  atom_setobj(atoms + 2, s);
  t_object *a = (t_object *)object_new(gensym("nobox"), gensym("atomarray"), (long)3, atoms);
  if (!a) {
    object_free(s);
    return 0;
  }
  atomarray_flags((t_atomarray *)a, ATOMARRAY_OWNS_OBJECTS);
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("zekclass"), gensym("imgbox"));
  dictionary_appendatomarray(d, gensym("data"), a);
  dictionary_appendlong(d, gensym("embed"), 1);
  t_object *b = newobject_fromdictionary(patcher, d);
  if (b) {
    /* a second save reuses what the first kept */
    t_dictionary *out = dictionary_new();
    object_method(b, gensym("jsave"), out);
    object_free(out);
    jpatcher_deleteobj((t_jpatcher *)patcher, (t_jbox *)b);
  }
  object_free(d);
  return 0;
}

ZEK_FUZZ_START_EARLY
