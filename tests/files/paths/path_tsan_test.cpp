/*
 * Lets eight threads number the same 200 folders at once and look each id up again while the table
 * is still being filled. After the join, all threads must agree on each folder's id.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/files/file_fixture.h"
#include "zek/zek.h"

TEST(PathTableThreads, EightThreadsGiveOneIdPerFolder) {
  zek_kernel_init();
  TempDir dir;
  constexpr int FOLDERS = 200, THREADS = 8;
  for (int i = 0; i < FOLDERS; i++) ASSERT_EQ(mkdir(dir.file("d" + std::to_string(i)).c_str(), 0700), 0);
  // Every thread writes only its own row, so the results need no lock. Entries start at 0, and a
  // failed call shows up in the last check.
  std::vector<std::vector<short>> got(THREADS, std::vector<short>(FOLDERS));
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; t++)
    threads.emplace_back([&, t] {
      for (int k = 0; k < FOLDERS; k++) {
        // Thread 3 at step 150 takes folder (150 + 75) % 200 = 25.
        int i = (k + t * 25) % FOLDERS; /* each thread starts elsewhere */
        t_pathobject p{};
        if (fsref_frompath(dir.file("d" + std::to_string(i)).c_str(), &p.p_ref) == 0)
          got[t][i] = pathobject_genpath(&p);
        t_pathobject back;
        if (got[t][i]) pathobject_frompath(&back, got[t][i]);
      }
    });
  for (auto &th : threads) th.join();
  std::set<short> distinct;
  for (int i = 0; i < FOLDERS; i++) {
    for (int t = 1; t < THREADS; t++) EXPECT_EQ(got[t][i], got[0][i]) << i;
    distinct.insert(got[0][i]);
  }
  EXPECT_EQ(distinct.size(), (size_t)FOLDERS);
  EXPECT_EQ(distinct.count(0), 0u);
}
