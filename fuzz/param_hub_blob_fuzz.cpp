/* A host's blob and restore text into a parameter hub: any bytes of any
   size are read only within their size, and what parses reaches the
   stored-only parameters without harm. */
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "params/param_private.h"

namespace {

struct FuzzBox {
  t_jbox box;
  t_atom value[4];
  long count;
};

t_class *s_class;

void *fuzzbox_new(t_symbol *, long argc, t_atom *argv) {
  FuzzBox *x = (FuzzBox *)object_alloc(s_class);
  jbox_new(&x->box, 0, argc, argv);
  x->box.b_firstin = (t_object *)x;
  t_atom_long type = 0;
  for (long i = 0; i + 1 < argc; i++)
    if (atom_gettype(argv + i) == ATOM_SYMBOL && atom_getsym(argv + i) == gensym("@fuzztype")) type = atom_getlong(argv + i + 1);
  object_parameter_init((t_object *)x, type);
  jbox_ready(&x->box);
  return x;
}
void fuzzbox_free(FuzzBox *x) {
  object_parameter_free((t_object *)x);
  jbox_free(&x->box);
}
t_zek_err fuzzbox_setvalueof(FuzzBox *x, long ac, t_atom *av) {
  x->count = ac < 4 ? ac : 4;
  for (long i = 0; i < x->count; i++) x->value[i] = av[i];
  return 0;
}
t_zek_err fuzzbox_getvalueof(FuzzBox *x, long *ac, t_atom **av) {
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc)) return -1;
  atom_setlong(*av, 0);
  *ac = 1;
  return 0;
}

t_object *hub() {
  static t_object *h = [] {
    zek_fuzz_ready();
    s_class = class_new("fuzzparambox", (method)fuzzbox_new, (method)fuzzbox_free, (long)sizeof(FuzzBox), nullptr,
                        ATOM_VARIABLE, 0);
    jbox_initclass(s_class, 0);
    class_addmethod(s_class, (method)fuzzbox_setvalueof, "setvalueof", ATOM_UNTYPED, 0);
    class_addmethod(s_class, (method)fuzzbox_getvalueof, "getvalueof", ATOM_UNTYPED, 0);
    class_parameter_init(s_class);
    class_register(gensym("box"), s_class);
    t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    const char *names[] = {"f", "i", "b", "a"};
    const long types[] = {0, 1, 3, 0}, vis[] = {1, 1, 0, 0};
    for (int k = 0; k < 4; k++) {
      t_object *b = newobject_sprintf(p, "@zekclass fuzzparambox @id %s @patching_rect 0 0 20 20", names[k]);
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
