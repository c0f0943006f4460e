/* Named semaphores and shared memory, within one process and across
   fork(). */
#include <gtest/gtest.h>

#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "zek/zek.h"

namespace {
// The process id keeps test programs that run at the same time from sharing names, and the leading
// slash is the form POSIX asks for in semaphore and shared memory names. In process 4321, "sem"
// gives "/zektest_sem_4321". The same word gives the same name again within one process, so the
// tests use different words.
std::string unique_name(const char *what) {
  return "/zektest_" + std::string(what) + "_" + std::to_string(getpid());
}

// A failed stat gives 07777, which the 0777 mask can never produce. A missing file therefore fails
// a comparison with 0600 instead of passing as some real mode.
mode_t mode_of(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 07777;
}

/* The permissions of the mapping that holds addr, as /proc shows them. */
std::string mapping_perms(void *addr) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  uintptr_t a = (uintptr_t)addr;
  while (std::getline(maps, line)) {
    unsigned long lo, hi;
    char perms[8];
    // The field width 7 leaves room for the terminator in perms. The upper address of a range in
    // /proc/self/maps lies just past the mapping, hence the strict comparison with hi.
    if (sscanf(line.c_str(), "%lx-%lx %7s", &lo, &hi, perms) == 3 && a >= lo && a < hi)
      return perms;
  }
  // Callers take substr(0, 2) of the result. On an empty string that is legal and gives an empty
  // string, so an address that is not mapped fails the comparison without throwing.
  return "";
}

int wait_child(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, which cannot be confused with the exit codes 0, 2, 3 and 4
  // that the children below use.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(SysSem, NullAndFailureResults) {
  // The handle starts as a non-null dummy, so the later null check shows that the failing call
  // itself cleared it.
  t_syssem s = (t_syssem)1;
  EXPECT_EQ(syssem_close(nullptr), 0);
  EXPECT_EQ(syssem_wait(nullptr), -1);
  EXPECT_EQ(syssem_trywait(nullptr), -1);
  EXPECT_EQ(syssem_post(nullptr), -1);
  EXPECT_EQ(syssem_create(nullptr, "/x", 0, 0), -1);
  EXPECT_EQ(syssem_create(&s, nullptr, 0, 0), -1);
  EXPECT_EQ(s, nullptr);
  s = (t_syssem)1;
  EXPECT_EQ(syssem_open(&s, unique_name("absent").c_str(), 0), -1);
  EXPECT_EQ(s, nullptr);
}

TEST(SysSem, CountsOwnerOnlyAndWorksAcrossFork) {
  std::string name = unique_name("sem");
  t_syssem s = nullptr;
  ASSERT_EQ(syssem_create(&s, name.c_str(), 0, 1), 0);
  // On Linux a named semaphore is a file in /dev/shm with "sem." before its name; substr(1) drops
  // the leading slash.
  EXPECT_EQ(mode_of("/dev/shm/sem." + name.substr(1)), 0600u);
  EXPECT_EQ(syssem_trywait(s), 0);
  EXPECT_EQ(syssem_trywait(s), -1); /* count now 0 */

  /* creating again replaces the old semaphore with a fresh count */
  t_syssem again = nullptr;
  // The first handle is still open here. If the name still led to the old semaphore, the child's
  // post would go there and the wait on the new one would never return.
  ASSERT_EQ(syssem_create(&again, name.c_str(), 0, 0), 0);
  pid_t pid = fork();
  // The child leaves through _exit, so it runs no exit handlers and flushes no stdio buffers
  // copied from the parent. The exit code tells which step failed.
  if (pid == 0) {
    t_syssem c = nullptr;
    if (syssem_open(&c, name.c_str(), 0) != 0) _exit(2);
    if (syssem_post(c) != 0) _exit(3);
    _exit(syssem_close(c) == 0 ? 0 : 4);
  }
  ASSERT_GT(pid, 0);
  EXPECT_EQ(syssem_wait(again), 0); /* returns only once the child posted */
  EXPECT_EQ(wait_child(pid), 0);
  EXPECT_EQ(syssem_close(again), 0);
  EXPECT_EQ(syssem_close(s), 0);
  sem_unlink(name.c_str());
}

TEST(SysShmem, SharesBytesAcrossForkOwnerOnly) {
  std::string name = unique_name("shm");
  t_sysshmem h = nullptr;
  ASSERT_EQ(sysshmem_alloc(&h, name.c_str(), 4096, 0), 0);
  EXPECT_EQ(sysshmem_getsize(h), 4096);
  EXPECT_EQ(mode_of("/dev/shm/" + name.substr(1)), 0600u);
  EXPECT_EQ(mapping_perms(sysshmem_getptr(h)).substr(0, 2), "rw");

  pid_t pid = fork();
  if (pid == 0) {
    t_sysshmem c = nullptr;
    // The child opens the block by name instead of using the inherited handle, so the bytes travel
    // through a second mapping.
    if (sysshmem_open(&c, name.c_str(), 0) != 0) _exit(2);
    if (sysshmem_getsize(c) != 4096) _exit(3);
    strcpy((char *)sysshmem_getptr(c), "from the child");
    _exit(sysshmem_close(c) == 0 ? 0 : 4);
  }
  ASSERT_GT(pid, 0);
  EXPECT_EQ(wait_child(pid), 0);
  // The child has been waited for, so its write is complete before this read.
  EXPECT_STREQ((const char *)sysshmem_getptr(h), "from the child");

  t_sysshmem ro = nullptr;
  ASSERT_EQ(sysshmem_open(&ro, name.c_str(), SYSSHMEM_READONLY), 0);
  // The protection belongs to the mapping, not to the block: h stays writable while ro, on the
  // same block, is not.
  EXPECT_EQ(mapping_perms(sysshmem_getptr(ro)).substr(0, 2), "r-");
  EXPECT_STREQ((const char *)sysshmem_getptr(ro), "from the child");
  EXPECT_EQ(sysshmem_close(ro), 0);
  EXPECT_EQ(sysshmem_close(h), 0);
  shm_unlink(name.c_str());
}

TEST(SysShmem, NewReadOnlyBlockIsMappedReadOnly) {
  std::string name = unique_name("shmro");
  t_sysshmem h = nullptr;
  ASSERT_EQ(sysshmem_alloc(&h, name.c_str(), 4096, SYSSHMEM_READONLY), 0);
  EXPECT_EQ(mapping_perms(sysshmem_getptr(h)).substr(0, 2), "r-");
  // Reading the last of the 4096 bytes shows that the whole size is mapped and that a new block
  // starts out as zeros.
  EXPECT_EQ(((const char *)sysshmem_getptr(h))[4095], 0);
  EXPECT_EQ(sysshmem_close(h), 0);
  shm_unlink(name.c_str());
}

TEST(SysShmem, FailuresLeaveNoHandle) {
  t_sysshmem h = (t_sysshmem)1;
  EXPECT_EQ(sysshmem_open(&h, unique_name("absent").c_str(), 0), -1);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(sysshmem_alloc(&h, nullptr, 16, 0), -1);
  EXPECT_EQ(sysshmem_alloc(nullptr, "/x", 16, 0), -1);
  EXPECT_EQ(sysshmem_close(nullptr), -1);
  EXPECT_EQ(sysshmem_getsize(nullptr), 0);
  EXPECT_EQ(sysshmem_getptr(nullptr), nullptr);
}
