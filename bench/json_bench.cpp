/* JSON reading and writing of a 5 MB patcher-like document, beside a
   memcpy of the same bytes, so that the MB/s figures read as a ratio. */
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "zek/zek.h"

namespace {

// Builds a tree of 20,000 box dictionaries and measures turning it into text and back. The same
// builder feeds a text made once and shared by the three benchmarks, and the tree that the writing
// benchmark walks. Its content depends only on the loop index, so that tree matches the text whose
// length gives the byte count. Building happens before the timed loops.
t_dictionary *make_document() {
  zek_kernel_init();
  t_dictionary *doc = dictionary_new();
  t_dictionary *patcher = dictionary_new();
  t_atomarray *boxes = atomarray_new(0, nullptr);
  // Callers free only the outer dictionary, so the array has to own the boxes appended below.
  atomarray_flags(boxes, ATOMARRAY_OWNS_OBJECTS);
  for (int i = 0; i < 20000; i++) {
    t_dictionary *box = dictionary_new();
    std::string id = "obj-" + std::to_string(i);
    dictionary_appendstring(box, gensym("id"), id.c_str());
    dictionary_appendstring(box, gensym("zekclass"), "newobj");
    dictionary_appendstring(box, gensym("text"), "metro 100 @active 1 \"quoted text\"");
    t_atom rect[4];
    // Box 51 gets 12.5, 25, 37.5 and 50, since 51 % 50 is 1.
    for (int k = 0; k < 4; k++) atom_setfloat(rect + k, 12.5f * (float)(k + i % 50));
    dictionary_appendatoms(box, gensym("patching_rect"), 4, rect);
    dictionary_appendlong(box, gensym("numinlets"), 2);
    dictionary_appendlong(box, gensym("numoutlets"), 1);
    t_atom b;
    atom_setobj(&b, box);
    atomarray_appendatom(boxes, &b);
  }
  dictionary_appendatomarray(patcher, gensym("boxes"), (t_object *)boxes);
  dictionary_appenddictionary(doc, gensym("patcher"), (t_object *)patcher);
  return doc;
}

const std::string &document_text() {
  static std::string text = [] {
    t_dictionary *d = make_document();
    t_object *w = jsonwriter_new();
    jsonwriter_writedictionary(w, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    // The text is copied out before the writer is freed; the copy ends at the first zero byte.
    std::string s = *h;
    object_free(w);
    object_free(d);
    return s;
  }();
  return text;
}

void BM_MemcpyBaseline(benchmark::State &state) {
  const std::string &text = document_text();
  std::vector<char> dst(text.size());
  for (auto _ : state) {
    memcpy(dst.data(), text.data(), text.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_MemcpyBaseline);

void BM_JsonParse(benchmark::State &state) {
  const std::string &text = document_text();
  for (auto _ : state) {
    t_object *r = jsonreader_new();
    t_atom result;
    jsonreader_parse_len(r, text.data(), (long)text.size(), &result);
    // Freeing the parsed tree is part of the measured time, and keeps one tree alive per pass.
    object_free(result.a_w.w_obj);
    object_free(r);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State &state) {
  // Needed only for its length, the bytes counted per pass.
  const std::string &text = document_text();
  t_dictionary *d = make_document();
  for (auto _ : state) {
    t_object *w = jsonwriter_new();
    jsonwriter_writedictionary(w, d);
    object_free(w);
  }
  object_free(d);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

}  // namespace
