/* The documentation window's two costs that grow with the documentation:
   the results page for 1,000 rows, against one write of its bytes to a
   file, and the related lists of a folder of 2,000 pages, against
   reading those pages' heads. */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "dialogs/web/docwindow.h"

namespace fs = std::filesystem;
using namespace zek::docs;

namespace {

// Deals the rows round the roles by remainder: rows 0 and ROLE_COUNT both land in role 0, so the
// roles' sizes differ by at most one. Rows are appended, so the array passed in should be empty.
void fill(SearchRows (&roles)[ROLE_COUNT]) {
  for (int i = 0; i < 1000; i++) {
    std::string n = std::to_string(i);
    roles[i % ROLE_COUNT].rows.push_back({"object " + n, "page" + n + ".zekref.xml",
                                          "The Metro object outputs a bang at regular intervals; metro " + n +
                                              " starts with a bang and stops with a zero, as every metro does."});
  }
}

// Joins two strings and reports success for any name, without touching the disk, so the results
// page benchmark times the building of the page and no file lookup.
bool tourl(const std::string &file, std::string &url) {
  url = "file:///docs/refpages/zek-ref/" + file;
  return true;
}

void BM_ResultsPage1000Rows(benchmark::State &state) {
  zek_kernel_init();
  SearchRows roles[ROLE_COUNT];
  fill(roles);
  for (auto _ : state) {
    // The lines are built and destroyed inside the loop, so freeing them is part of the time;
    // filling the rows is not.
    auto lines = results_page("metro", roles, tourl);
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_ResultsPage1000Rows)->Unit(benchmark::kMillisecond);

/* baseline: writing the same page's bytes once */
void BM_WriteResultsBytes(benchmark::State &state) {
  zek_kernel_init();
  SearchRows roles[ROLE_COUNT];
  fill(roles);
  std::string page;
  // The page is put together before the loop, one newline after each line, so the timed part is
  // opening, writing and closing.
  for (const auto &l : results_page("metro", roles, tourl)) page += l + "\n";
  std::string path = fs::temp_directory_path() / ("docwindow_bench_" + std::to_string(getpid()) + ".html");
  for (auto _ : state) {
    // Opening with "wb" truncates the file, so each pass writes the same number of bytes instead
    // of appending to the last one.
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(page.data(), 1, page.size(), f);
    fclose(f);
  }
  fs::remove(path);
}
BENCHMARK(BM_WriteResultsBytes)->Unit(benchmark::kMillisecond);

// Owns a temporary folder tree for as long as it lives. The process id in the name keeps two runs
// at the same time from sharing, or deleting, each other's pages.
struct Pages {
  fs::path root;
  Pages() {
    root = fs::temp_directory_path() / ("docwindow_bench_docs_" + std::to_string(getpid()));
    fs::path dir = root / "tutorials" / "zek-tut";
    fs::create_directories(dir);
    // 7919 shares no factor with 2000, so the remainders give each tutorial number from 0 to 1999
    // once, out of file order: t1 is Tutorial 1919 and t2 is Tutorial 1838. Each stream is a
    // temporary, closed before the next page is made.
    for (int i = 0; i < 2000; i++)
      std::ofstream(dir / ("t" + std::to_string(i) + ".zektut.xml"))
          << "<?xml version=\"1.0\"?><chapter name=\"Tutorial " << (i * 7919) % 2000
          << ": Page\"><openfile name=\"t" << i << ".zekpat\"/></chapter>";
  }
  ~Pages() { fs::remove_all(root); }
};

void BM_RelatedLists2000Pages(benchmark::State &state) {
  zek_kernel_init();
  Pages pages;
  for (auto _ : state) related_build(pages.root.string());
  // Runs after the timed loop and before the Pages destructor removes the folder.
  related_clear();
}
BENCHMARK(BM_RelatedLists2000Pages)->Unit(benchmark::kMillisecond);

/* baseline: only reading the 2,000 heads */
void BM_Read2000PageHeads(benchmark::State &state) {
  Pages pages;
  // The generated pages are about 100 bytes long, so a single read takes in a whole file. Walking
  // the directory is timed along with the reads.
  char buf[2048];
  for (auto _ : state)
    for (const auto &f : fs::directory_iterator(pages.root / "tutorials" / "zek-tut")) {
      FILE *h = fopen(f.path().c_str(), "rb");
      benchmark::DoNotOptimize(fread(buf, 1, sizeof buf, h));
      fclose(h);
    }
}
BENCHMARK(BM_Read2000PageHeads)->Unit(benchmark::kMillisecond);

}  // namespace
