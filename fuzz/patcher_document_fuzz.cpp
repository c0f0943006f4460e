/* Patcher documents from outside (files, clipboard, embedded
   subpatchers): any JSON text is read into a patcher, its boxes of the
   built-in and plug-in classes and cords, then written back and read again; nothing crashes or leaks, and the second writing
   equals the first. */
#include <cstdint>
#include <string>
#include <vector>

#include "zek/zek.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string write(t_dictionary *d) {
  t_object *w = jsonwriter_new();
  jsonwriter_writedictionary(w, d);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string out = h ? *h : "";
  object_free(w);
  return out;
}

/* the patcher made from the text, or null */
t_object *load(const char *text, long size) {
  t_object *r = jsonreader_new();
  t_atom result = {};
  t_zek_err err = jsonreader_parse_len(r, text, size, &result);
  object_free(r);
  if (err || !atomisdictionary(&result)) {
    if (atom_gettype(&result) == ATOM_OBJECT) object_free((t_object *)atom_getobj(&result));
    return nullptr;
  }
  t_dictionary *doc = (t_dictionary *)atom_getobj(&result);
  t_object *inner = nullptr;
  t_object *p = nullptr;
  if (dictionary_getdictionary(doc, gensym("patcher"), &inner) == 0 && inner && atomisdictionary(&result)) {
    t_atom a;
    atom_setobj(&a, inner);
    p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a);
  }
  object_free(doc);
  return p;
}

std::string save(t_object *p) {
  t_dictionary *d = dictionary_new();
  jpatcher_appendtodictionary((t_jpatcher *)p, d);
  std::string s = write(d);
  object_free(d);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (zek_fuzz_ready(), zek_fuzz_plugins(), zek_fuzz_warm_patchers(), true);
  (void)started;
  if (size > 1 << 15) return 0;
  std::vector<char> text(data, data + size);
  text.push_back(0);
  t_object *p = load(text.data(), (long)size);
  if (!p) return 0;
  std::string once = save(p);
  object_free(p);
  t_object *q = load(once.c_str(), (long)once.size());
  if (!q) __builtin_trap();
  std::string twice = save(q);
  object_free(q);
  if (twice != once) __builtin_trap();
  return 0;
}

ZEK_FUZZ_START_EARLY
