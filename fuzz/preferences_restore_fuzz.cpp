/* Attribute files on any bytes: restored into an object with typed
   attributes (values of any kind and count, unknown keys becoming atom
   attributes), then written back.  No crash, no leak, no read outside
   the input. */
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "zek/zek_preferences.h"

namespace {
struct Holder {
  t_object ob;
  void *obex;
  t_symbol *name;
  t_atom_long count;
  double pair[2];
  long paircount;
  char flag;
};

t_class *holder_class() {
  static t_class *c = [] {
    t_class *k = class_new("fuzz_prefholder", nullptr, nullptr, sizeof(Holder), nullptr, 0);
    class_obexoffset_set(k, offsetof(Holder, obex));
    class_addattr(k, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, offsetof(Holder, name)));
    class_addattr(k, attr_offset_new("count", gensym("long"), 0, nullptr, nullptr, offsetof(Holder, count)));
    class_addattr(k, attr_offset_array_new("pair", gensym("float64"), 2, 0, nullptr, nullptr,
                                           offsetof(Holder, paircount), offsetof(Holder, pair)));
    class_addattr(k, attr_offset_new("flag", gensym("char"), 0, nullptr, nullptr, offsetof(Holder, flag)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static short folder = [] {
    zek_fuzz_ready();
    std::atexit([] { path_deletefolder(path_tempfolder(), nullptr); });
    return path_tempfolder();
  }();
  if (!folder) return 0;
  t_filehandle f = nullptr;
  if (path_createsysfile("fuzz.zekpref", folder, FILETYPE_JSON, &f)) return 0;
  long n = (long)size;
  sysfile_seteof(f, 0);
  if (size) sysfile_write(f, &n, data);
  sysfile_close(f);

  t_object *x = (t_object *)object_alloc(holder_class());
  t_dictionary *file = nullptr, *sub = nullptr;
  if (preferences_restore(x, "fuzz.zekpref", gensym("preferences"), folder, &file, &sub) == 0) {
    preferences_savefile(x, gensym("preferences"), "fuzz_out.zekpref", folder, 1);
    object_free(file);
  }
  object_free(x);
  return 0;
}
