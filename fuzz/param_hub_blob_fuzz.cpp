/* A host's blob and restore text into a parameter hub: any bytes of any
   size are read only within their size, and what parses reaches the
   stored-only parameters without harm. */
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "params/param_private.h"

namespace {

t_object *hub() {
  static t_object *h = [] {
    zek_fuzz_ready();
    parameter_init();
    t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    const char *names[] = {"f", "i", "b", "a"};
    const long types[] = {0, 1, 3, 0}, vis[] = {1, 1, 0, 0};
    for (int k = 0; k < 4; k++) {
      t_object *b = newobject_sprintf(p, "@zekclass param_tester @id %s @patching_rect 0 0 20 20", names[k]);
      if (!b) continue;
      object_attr_setlong(b, gensym("parameter_enable"), 1);
      if (t_param_object *r = zek_params::record_of(b)) {
        object_attr_setlong(r, gensym("parameter_type"), types[k]);
        object_attr_setsym(r, gensym("parameter_longname"), gensym(names[k]));
        object_attr_setlong(r, gensym("parameter_invisible"), vis[k]);
        param_object_loadfn(r);
      }
    }
    t_object *x = parameter_get_hub_for_patcher(p, 1);
    object_method(x, gensym("gather"), 0L);
    object_method(x, gensym("swap"));
    /* a fixture that lost its boxes would fuzz nothing */
    long n = 0;
    object_method(x, gensym("getparamcount"), &n);
    if (n != 1) __builtin_trap();
    return x;
  }();
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  t_object *h = hub();
  if (size > 1 << 16) return 0;
  /* an exact-size copy, so that reading one byte too far is caught */
  std::vector<char> blob(data, data + size);
  object_method(h, gensym("setblob"), size ? blob.data() : nullptr, (long)size);
  object_method(h, gensym("beginrestore"));
  object_method(h, gensym("setblob"), size ? blob.data() : nullptr, (long)size);
  char *out = nullptr;
  long outsize = 0;
  object_method(h, gensym("getblob"), &out, &outsize);
  object_method(h, gensym("endrestore"));
  std::vector<char> text(data, data + size);
  text.push_back(0);
  object_method(h, gensym("restoreparamsfromjson"), text.data());
  return 0;
}

ZEK_FUZZ_START_EARLY
