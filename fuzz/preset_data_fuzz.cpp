/* Preset slots from outside: the first byte picks the form, the rest is
   either a JSON preset file's text (its "preset_data" applied to a box)
   or legacy "append" lines for the collector a text patcher makes.  Every
   slot is then recalled and saved, so the walks over entries of any
   length run.  Nothing may crash, leak, hang or read past a slot. */
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "params/preset/jpreset_private.h"
#include "zek/zek.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchline.h"

namespace {

struct Knob {
  t_jbox box;
};
void knob_any(Knob *, t_symbol *, long, t_atom *) {}
void *knob_new(t_symbol *s, long ac, t_atom *av) {
  auto *x = (Knob *)object_alloc(class_findbyname(gensym("box"), s));
  jbox_new(&x->box, 0, ac, av);
  x->box.b_firstin = (t_object *)x;
  jbox_ready(&x->box);
  return x;
}
void knob_free(Knob *x) { jbox_free(&x->box); }

t_object *add(t_object *p, const char *text) { return newobject_sprintf(p, "%s", text); }

t_object *patcher() {
  static t_object *p = [] {
    zek_fuzz_ready();
    jpreset_initclass();
    t_class *k = class_new("fuzzknob", (method)knob_new, (method)knob_free, sizeof(Knob), nullptr, ATOM_VARIABLE, 0);
    k->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(k, 0);
    class_addmethod(k, (method)knob_any, "anything", ATOM_VARIABLE, 0);
    class_register(gensym("box"), k);
    auto *q = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    add(q, "@zekclass fuzzknob @id k1 @patching_rect 0 0 20 20");
    add(q, "@zekclass fuzzknob @id k2 @patching_rect 0 30 20 20");
    return q;
  }();
  return p;
}

/* the box under test has an id no input is likely to name, so recalls
   never reach its own "read" and "write" */
const char *kPreset = "@zekclass preset @id preset-under-fuzz-7f3a91c2 @patching_rect 0 0 100 40";

void exercise(t_jpreset *x) {
  typedmess((t_object *)x, gensym("loadbang"), 0, nullptr);
  long n = x->slots ? linklist_getsize(x->slots) : 0;
  for (long i = 1; i <= n && i <= 64; i++) {
    t_atom a;
    atom_setlong(&a, i);
    typedmess((t_object *)x, gensym("int"), 1, &a);
  }
  t_dictionary *out = dictionary_new();
  jpreset_jsave(x, x, out);
  object_free(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  t_object *p = patcher();
  if (!p || size < 1 || size > 65536) return 0;
  std::string text((const char *)data + 1, size - 1);
  if (data[0] & 1) {
    t_binbuf *b = binbuf_new();
    char *cursor = text.empty() ? nullptr : &text[0];
    if (!cursor || binbuf_text(b, &cursor, (long)text.size()) == 0) {
      auto *collector = (t_object *)vpreset_new(0);
      long ti = 0, doff = 0;
      t_atom a;
      std::vector<t_atom> line;
      auto flush = [&] {
        if (!line.empty()) typedmess(collector, gensym("append"), (long)line.size(), line.data());
        line.clear();
      };
      while (!binbuf_getatom(b, &ti, &doff, &a)) {
        if (a.a_type == ATOM_SEMICOLON) flush();
        else if (a.a_type == ATOM_LONG || a.a_type == ATOM_FLOAT || a.a_type == ATOM_SYMBOL) line.push_back(a);
      }
      flush();
      auto *x = (t_jpreset *)add(p, kPreset);
      if (gensym("#X")->s_thing == collector) object_free(collector);
      if (x) {
        exercise(x);
        jpatcher_deleteobj((t_jpatcher *)p, (t_jbox *)x);
      }
    }
    freeobject((t_object *)b);
    return 0;
  }
  t_object *r = jsonreader_new();
  t_atom result;
  atom_setobj(&result, nullptr);
  if (!jsonreader_parse_len(r, text.empty() ? "" : text.data(), (long)text.size(), &result) &&
      atomisdictionary(&result)) {
    auto *d = (t_dictionary *)atom_getobj(&result);
    auto *x = (t_jpreset *)add(p, kPreset);
    long ac = 0;
    t_atom *av = nullptr;
    if (x && !dictionary_getatoms(d, gensym("preset_data"), &ac, &av) && ac > 0) {
      std::vector<t_atom> copy(av, av + ac);
      object_attr_setvalueof(x, gensym("preset_data"), (long)copy.size(), copy.data());
    }
    if (x) {
      exercise(x);
      jpatcher_deleteobj((t_jpatcher *)p, (t_jbox *)x);
    }
  }
  if (result.a_type == ATOM_OBJECT && atom_getobj(&result)) object_free(atom_getobj(&result));
  object_free(r);
  return 0;
}

ZEK_FUZZ_START_EARLY
