/* JSON text from outside (documents, clipboard, preferences) into the
   reader: any bytes are read or refused without reading past them; what
   is read writes, reads and writes again to the same bytes; the error
   line always fits its buffer; a trailing control byte (skipped, but it
   sends the text past the reader's one-pass path) changes nothing, nor
   does reading named keys' strings as symbols, on either path, nor
   leaving a patcher document's boxes and cords waiting as text and
   reading them afterwards. */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/containers/json_symbols.h"
#include "zek/zek.h"
#include "fuzz/fuzz_support.h"

namespace {
std::string write(t_atom *a) {
  t_object *w = jsonwriter_new();
  jsonwriter_writeatom(w, a);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string out = *h;
  object_free(w);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (zek_fuzz_ready(), true);
  (void)started;
  if (size > 1 << 16) return 0;
  std::vector<char> text(data, data + size);
  t_object *r = jsonreader_new();
  t_atom result;
  t_zek_err err = jsonreader_parse_len(r, size ? text.data() : "", (long)size, &result);
  std::string nul(text.begin(), text.end());
  char line[JSONREADER_ERRORSTRING_SIZE];
  jsonreader_errorstring(r, nul.c_str(), line);
  if (strlen(line) >= sizeof line) __builtin_trap();
  {
    std::vector<char> marked(text);
    marked.push_back('\x01');
    t_atom other;
    t_object *r3 = jsonreader_new();
    t_zek_err err3 = jsonreader_parse_len(r3, marked.data(), (long)marked.size(), &other);
    if (err3 != err || other.a_type != result.a_type) __builtin_trap();
    if (err == 0 && result.a_type == ATOM_OBJECT && write(&other) != write(&result)) __builtin_trap();
    if (other.a_type == ATOM_OBJECT) object_free(other.a_w.w_obj);
    object_free(r3);
  }
  {
    zek_patcher::JsonSymbolKeys names({gensym("id"), gensym("source"), gensym("a")});
    for (int marked = 0; marked < 2; marked++) {
      std::vector<char> t(text);
      if (marked) t.push_back('\x01');
      t_atom named;
      t_object *r4 = jsonreader_new();
      t_zek_err err4 = jsonreader_parse_len(r4, t.empty() ? "" : t.data(), (long)t.size(), &named);
      if (err4 != err || named.a_type != result.a_type) __builtin_trap();
      if (err == 0 && result.a_type == ATOM_OBJECT && write(&named) != write(&result)) __builtin_trap();
      if (named.a_type == ATOM_OBJECT) object_free(named.a_w.w_obj);
      object_free(r4);
    }
  }
  {
    zek_patcher::DeferredDocument waiting;
    t_atom deferred;
    t_object *r5 = jsonreader_new();
    t_zek_err err5 = waiting.parse(r5, size ? text.data() : "", (long)size, &deferred);
    char line5[JSONREADER_ERRORSTRING_SIZE];
    jsonreader_errorstring(r5, nul.c_str(), line5);
    if (err5 != err || deferred.a_type != result.a_type || strcmp(line5, line) != 0) __builtin_trap();
    for (const auto &s : waiting.boxes)
      if (s.object)
        if (t_dictionary *el = waiting.element(s)) object_free(el);
    waiting.settle();
    if (err == 0 && result.a_type == ATOM_OBJECT && write(&deferred) != write(&result)) __builtin_trap();
    if (deferred.a_type == ATOM_OBJECT) object_free(deferred.a_w.w_obj);
    object_free(r5);
  }
  if (err == 0 && result.a_type == ATOM_OBJECT) {
    std::string once = write(&result);
    t_atom again;
    t_object *r2 = jsonreader_new();
    if (jsonreader_parse(r2, once.c_str(), &again) != 0 || again.a_type != ATOM_OBJECT) __builtin_trap();
    if (write(&again) != once) __builtin_trap();
    object_free(again.a_w.w_obj);
    object_free(r2);
    object_free(result.a_w.w_obj);
  } else if (err != 0 && result.a_type != ATOM_NONE) {
    __builtin_trap();
  }
  object_free(r);

  return 0;
}

ZEK_FUZZ_START_EARLY
