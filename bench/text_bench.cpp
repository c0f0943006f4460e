/* Message text and box-text evaluation: parsing 1 MB of message text,
   printing 100,000 atoms, and evaluating "set $1 $2" from box text.
   Baselines in the same run: memcpy of the same bytes, and a direct call
   of the receiving method.  Allocations are counted by wrapping malloc. */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/text/binbuf.h"
#include "zek/zek.h"

namespace {

// Cycles through ten words until the text reaches the wanted size, so it can end a few bytes over
// it. The same size gives the same text each time, which lets the memcpy baseline and the parser
// work on identical bytes.
std::string message_text(size_t bytes) {
  static const char *words[] = {"pack", "1", "2.5", "foo", "-17", "$1", "metro", "0.125", "bar-baz", "\"a b\""};
  std::string s;
  unsigned i = 0;
  while (s.size() < bytes) {
    s += words[i % 10];
    // The semicolon test comes first: word 8 ends in ";\n" and word 12 in ", ", but word 116 meets
    // both tests and gets the semicolon.
    s += (i % 9 == 8) ? ";\n" : (i % 13 == 12) ? ", " : " ";
    i++;
  }
  return s;
}

void BM_memcpy_1MB(benchmark::State &state) {
  std::string text = message_text(1 << 20);
  std::vector<char> dst(text.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), text.data(), text.size());
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_memcpy_1MB);

void BM_binbuf_text_1MB(benchmark::State &state) {
  zek_kernel_init();
  std::string text = message_text(1 << 20);
  t_binbuf *b = binbuf_new();
  for (auto _ : state) {
    // binbuf_text takes the pointer's address, so each pass hands it a fresh p at the head of the
    // text.
    char *p = text.data();
    binbuf_text(b, &p, (long)text.size());
    benchmark::DoNotOptimize(b->b_count);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
  state.counters["atoms"] = b->b_count;
  binbuf_dispose(b);
}
BENCHMARK(BM_binbuf_text_1MB)->Unit(benchmark::kMillisecond);

t_binbuf *list_of(long atoms) {
  t_binbuf *b = binbuf_new();
  // A word with its separator averages just under 5 bytes, so 100,000 atoms ask for 500,000 bytes,
  // or about 100,400 words. The surplus is trimmed below; a list that came out short would stay
  // short.
  std::string text = message_text((size_t)atoms * 5);
  char *p = text.data();
  binbuf_text(b, &p, (long)text.size());
  /* trim to the exact count */
  while (b->b_count > atoms) {
    long ti = 0, doff = 0;
    t_atom a;
    // Reading the atoms to keep moves ti and doff to the first one to drop. binbuf_delete needs
    // both, as types and data are indexed separately.
    for (long i = 0; i < atoms; i++) binbuf_getatom(b, &ti, &doff, &a);
    binbuf_delete(b, ti, b->b_count, doff, b->b_size - b->b_dataoffset);
  }
  return b;
}

void BM_memcpy_totext_size(benchmark::State &state) {
  zek_kernel_init();
  t_binbuf *b = list_of(100000);
  t_handle h = sysmem_newhandle(0);
  long len = 0;
  // Run once outside the timing, to learn how many bytes the printed list takes; the copy below
  // moves just that many.
  binbuf_totext(b, h, &len);
  std::vector<char> dst((size_t)len);
  for (auto _ : state) {
    std::memcpy(dst.data(), *h, (size_t)len);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * len);
  sysmem_freehandle(h);
  binbuf_dispose(b);
}
BENCHMARK(BM_memcpy_totext_size);

void BM_binbuf_totext_100k(benchmark::State &state) {
  zek_kernel_init();
  t_binbuf *b = list_of(100000);
  t_handle h = sysmem_newhandle(0);
  long len = 0;
  for (auto _ : state) {
    binbuf_totext(b, h, &len);
    benchmark::DoNotOptimize(len);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * len);
  state.counters["atoms"] = b->b_count;
  sysmem_freehandle(h);
  binbuf_dispose(b);
}
BENCHMARK(BM_binbuf_totext_100k)->Unit(benchmark::kMillisecond);

/* A receiver with a "set" method, like a message box's. */
struct Receiver {
  // Must stay the first member, because receiver_set casts the t_object pointer to a Receiver.
  t_object ob;
  // Grows by the argument count, not by one per call: "set hello 4" adds 2.
  long calls;
};

void *receiver_set(t_object *x, t_symbol *, long ac, t_atom *av) {
  ((Receiver *)x)->calls += ac;
  benchmark::DoNotOptimize(av);
  return x;
}

Receiver *make_receiver() {
  static t_class *c = [] {
    t_class *k = class_new("benchreceiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    class_addmethod(k, (method)(void (*)(void))receiver_set, "set", ATOM_VARIABLE, 0);
    return k;
  }();
  return (Receiver *)object_alloc(c);
}

void BM_direct_set_call(benchmark::State &state) {
  zek_kernel_init();
  Receiver *r = make_receiver();
  t_atom av[2];
  atom_setsym(&av[0], gensym("hello"));
  atom_setlong(&av[1], 4);
  auto fn = receiver_set;
  // Hides the pointer's value from the compiler; otherwise the call could be inlined and the
  // baseline would time a bare addition.
  benchmark::DoNotOptimize(fn);
  t_symbol *set = gensym("set");
  for (auto _ : state) fn(&r->ob, set, 2, av);
  freeobject(r);
}
BENCHMARK(BM_direct_set_call);

void BM_atombuf_eval_set(benchmark::State &state) {
  zek_kernel_init();
  Receiver *r = make_receiver();
  t_atombuf *x = atombuf_new(0, nullptr);
  std::string text = "set $1 $2";
  char *p = text.data();
  // Takes the address of x and may replace the buffer, so x must be read again after this call.
  atombuf_text(&x, &p, (long)text.size());
  t_atom av[2];
  atom_setsym(&av[0], gensym("hello"));
  atom_setlong(&av[1], 4);
  atombuf_eval(x, 2, av, &r->ob); /* warm */
  // Read after the warm-up evaluation, so that what the first one allocates stays out of
  // allocs_per_eval.
  long before = bench::allocs();
  for (auto _ : state) atombuf_eval(x, 2, av, &r->ob);
  state.counters["allocs_per_eval"] =
      benchmark::Counter((double)(bench::allocs() - before) / (double)state.iterations());
  atombuf_free(x);
  freeobject(r);
}
BENCHMARK(BM_atombuf_eval_set);

}  // namespace
