/* File layer: sysfile_readtextfile on 20 MB of CRLF text, binbuf_read of
   a 1 MB binary message file, and path ids for 10,000 new folders.
   Baselines in the same run: a raw whole-file read of the same bytes into
   a new handle, a whole-file read of the same message file, and making
   the folder references (realpath and stat) alone. */
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/text/binbuf.h"
#include "zek/zek.h"

namespace {
struct Folder {
  std::string path;
  short id = 0;
  Folder() {
    zek_kernel_init();
    std::string templ = (std::filesystem::temp_directory_path() / "zekbench-XXXXXX").string();
    if (mkdtemp(templ.data())) path = templ;
    t_pathobject *p = pathobject_newfromstring(path.c_str());
    id = p ? pathobject_genpath(p) : 0;
    pathobject_free(p);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  void write(const char *name, const std::string &bytes) {
    std::ofstream(path + "/" + name, std::ios::binary) << bytes;
  }
};

Folder &folder() {
  static Folder f;
  return f;
}

/* The baseline read: the whole file into a new handle. */
void read_whole(const char *name) {
  t_filehandle f = nullptr;
  path_opensysfile(name, folder().id, &f, PATH_READ_PERM);
  t_handle h = nullptr;
  sysfile_readtohandle(f, &h);
  benchmark::DoNotOptimize(*h);
  sysmem_freehandle(h);
  sysfile_close(f);
}

const std::string &crlf_text() {
  static std::string s = [] {
    std::string t;
    t.reserve(20 << 20);
    while (t.size() < (20u << 20)) t += "zek setpath somewhere/over/the/rainbow 1 2 3;\r\n";
    folder().write("text.txt", t);
    return t;
  }();
  return s;
}

void BM_sysfile_read_20MB_raw(benchmark::State &state) {
  const std::string &t = crlf_text();
  for (auto _ : state) read_whole("text.txt");
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)t.size());
}
BENCHMARK(BM_sysfile_read_20MB_raw)->Unit(benchmark::kMillisecond);

void BM_sysfile_readtextfile_20MB_crlf(benchmark::State &state) {
  const std::string &t = crlf_text();
  for (auto _ : state) {
    t_filehandle f = nullptr;
    path_opensysfile("text.txt", folder().id, &f, PATH_READ_PERM);
    t_handle h = sysmem_newhandle(0);
    sysfile_readtextfile(f, h, 0, TEXT_LB_NATIVE);
    benchmark::DoNotOptimize(*h);
    sysmem_freehandle(h);
    sysfile_close(f);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)t.size());
}
BENCHMARK(BM_sysfile_readtextfile_20MB_crlf)->Unit(benchmark::kMillisecond);

long binary_file() {
  static long size = [] {
    t_binbuf *b = binbuf_new();
    std::vector<t_atom> atoms;
    for (int i = 0; i < 300000; i++) {
      t_atom a;
      switch (i % 5) {
        case 0: atom_setsym(&a, gensym(("sym" + std::to_string(i % 3000)).c_str())); break;
        case 1: atom_setlong(&a, i); break;
        case 2: atom_setfloat(&a, (float)i / 7); break;
        case 3: atom_setlong(&a, i % 16); break;
        default: a.a_type = ATOM_SEMICOLON; a.a_w.w_long = 0; break;
      }
      atoms.push_back(a);
    }
    binbuf_insq(b, (long)atoms.size(), atoms.data(), true, false);
    binbuf_write(b, "big.pat", folder().id, 1);
    freeobject((t_object *)b);
    long sz = 0;
    path_getfilesize("big.pat", folder().id, &sz);
    return sz;
  }();
  return size;
}

void BM_readtohandle_binary_1MB(benchmark::State &state) {
  long size = binary_file();
  for (auto _ : state) read_whole("big.pat");
  state.SetBytesProcessed((int64_t)state.iterations() * size);
}
BENCHMARK(BM_readtohandle_binary_1MB)->Unit(benchmark::kMillisecond);

void BM_binbuf_read_binary_1MB(benchmark::State &state) {
  long size = binary_file();
  t_binbuf *b = binbuf_new();
  for (auto _ : state) {
    binbuf_read(b, "big.pat", folder().id, 1);
    benchmark::DoNotOptimize(b->b_count);
  }
  freeobject((t_object *)b);
  state.SetBytesProcessed((int64_t)state.iterations() * size);
}
BENCHMARK(BM_binbuf_read_binary_1MB)->Unit(benchmark::kMillisecond);

/* Ids are never freed and stop at 32767: each run makes fresh folders,
   so these run a fixed, small number of times. */
std::vector<std::string> fresh_folders(int n) {
  static int batch = 0;
  std::string base = folder().path + "/batch" + std::to_string(batch++);
  mkdir(base.c_str(), 0700);
  std::vector<std::string> out;
  for (int i = 0; i < n; i++) {
    out.push_back(base + "/f" + std::to_string(i));
    mkdir(out.back().c_str(), 0700);
  }
  return out;
}

/* References for 10,000 fresh folders, with path ids made or not. */
void make_folders(benchmark::State &state, bool ids) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> dirs = fresh_folders(10000);
    state.ResumeTiming();
    for (const std::string &d : dirs) {
      t_pathobject p{};
      fsref_frompath(d.c_str(), &p.p_ref);
      benchmark::DoNotOptimize(ids ? pathobject_genpath(&p) : (short)p.p_ref.fr_ino);
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_fsref_10000_folders(benchmark::State &state) { make_folders(state, false); }
BENCHMARK(BM_fsref_10000_folders)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_path_genpath_10000_new_folders(benchmark::State &state) { make_folders(state, true); }
BENCHMARK(BM_path_genpath_10000_new_folders)->Iterations(2)->Unit(benchmark::kMillisecond);
}  // namespace
