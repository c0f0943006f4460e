/* Without a display there is no console: each posted line reaches
   standard output once, mirrored or not, and nothing accumulates. */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "toolwindows/jzekwindow_private.h"
#include "zek/zek.h"

namespace {

long resident_kb() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

/* posts n lines with standard output in a file; answers the file's lines */
long post_to_file(long n, long *growth_kb) {
  char name[] = "/tmp/zekheadlessXXXXXX";
  int fd = mkstemp(name);
  fflush(stdout);
  int saved = dup(1);
  dup2(fd, 1);
  long before = 0;
  for (long i = 0; i < n; i++) {
    if (i == n / 10) before = resident_kb();
    post("line %ld", i);
  }
  if (growth_kb) *growth_kb = resident_kb() - before;
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(fd);
  std::ifstream in(name);
  std::string line;
  long count = 0;
  bool ordered = true;
  while (std::getline(in, line)) {
    if (line != "line " + std::to_string(count)) ordered = false;
    count++;
  }
  std::remove(name);
  return ordered ? count : -count;
}

TEST(ConsoleHeadless, AMillionLinesPrintOnceEachAndMemoryStaysFlat) {
  zek_kernel_init();
  jzekwindow_setsink(false);
  jzekwindow_show(); /* no display: nothing is made */
  EXPECT_EQ(jzekwindow_instance(), nullptr);
  for (char mirror : {0, 1}) {
    g_zek_mirrortoconsole = mirror;
    long growth = 0;
    EXPECT_EQ(post_to_file(mirror ? 1000 : 1000000, mirror ? nullptr : &growth), mirror ? 1000 : 1000000)
        << "mirroring " << (int)mirror;
    if (!mirror) EXPECT_LT(growth, 4096) << "resident memory grew by " << growth << " KB";
  }
  g_zek_mirrortoconsole = 0;
  EXPECT_EQ(jzekwindow_prepostcount(), 0);
}

}  // namespace
