#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "kernel/memory/heap.h"
#include "tests/support/console_capture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
/* the allocator's queries, which this compiler ships no header for */
extern "C" int __sanitizer_get_ownership(const volatile void *p);
extern "C" size_t __sanitizer_get_allocated_size(const volatile void *p);
#endif

using namespace zek_heap;

TEST(Heap, SmallBlockIsCarvedWithHeaderAndReused) {
  ConsoleCapture cap;
  void *a = getbytes(1);
  ASSERT_NE(a, nullptr);
  BlockHeader *h = header_of(a);
  EXPECT_EQ(h->size, 1u);
  EXPECT_EQ(h->kind, MARK_SMAL);
  EXPECT_EQ(h->valid, MARK_GOOD);
  freebytes(a, 0);
  if (zek_heap_visible()) GTEST_SKIP() << "a freed block is the system allocator's: not reused, not readable";
  EXPECT_EQ(h->valid, 0u);
  /* 1 to 8 bytes share the 24-byte class: the block comes back */
  for (short n : {1, 5, 8}) {
    void *b = getbytes(n);
    EXPECT_EQ(b, a) << n;
    EXPECT_EQ(header_of(b)->size, (uint64_t)n);
    freebytes(b, n);
  }
  void *c = getbytes(9); /* next class up */
  EXPECT_NE(c, a);
  freebytes(c, 9);
}

#if defined(__SANITIZE_ADDRESS__)
/* In the sanitizer tree every small block is the system allocator's own,
   of the class's size, and a released one is poisoned: a leak or a use
   after free of a kernel block is reported like any other. */
TEST(Heap, SanitizerSeesEverySmallBlock) {
  if (!zek_heap_visible()) GTEST_SKIP() << "built with the pooled heap";
  ConsoleCapture cap;
  void *a = getbytes(24);
  void *b = sysmem_newptr(100);
  void *s = getbytes16(20);
  ASSERT_TRUE(a && b && s);
  EXPECT_EQ(header_of(a)->kind, MARK_SMAL);
  EXPECT_EQ((uintptr_t)a % 16, 0u);
  EXPECT_EQ((uintptr_t)s % 16, 0u);
  struct Case {
    void *block;
    size_t size;
  } cases[] = {{header_of(a), 40}, {header_of(b), 120}, {s, 32}};
  for (const Case &c : cases) {
    EXPECT_TRUE(__sanitizer_get_ownership(c.block));
    EXPECT_EQ(__sanitizer_get_allocated_size(c.block), c.size);
  }
  freebytes(a, 0);
  sysmem_freeptr(b);
  freebytes16(s, 20);
  EXPECT_TRUE(__asan_address_is_poisoned(a));
  EXPECT_TRUE(__asan_address_is_poisoned(b));
  EXPECT_TRUE(__asan_address_is_poisoned(s));
}
#endif

TEST(Heap, SizesAtTheEdges) {
  ConsoleCapture cap;
  EXPECT_EQ(getbytes(0), nullptr);
  EXPECT_EQ(getbytes(-5), nullptr);
  ASSERT_EQ(cap.texts().size(), 1u);
  EXPECT_EQ(cap.texts()[0], "getbytes: trying to alloc negative number of bytes");

  /* past the general heap's classes: a system block */
  void *big = getbytes(20000);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(header_of(big)->kind, MARK_LARG);
  EXPECT_EQ(header_of(big)->size, 20000u);
  memset(big, 0xAB, 20000);
  freebytes(big, 0);

  void *top = getbytes(32760); /* handed to sysmem_newptr */
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(header_of(top)->kind, MARK_LARG);
  EXPECT_EQ(sysmem_ptrsize(top), 32760);
  freebytes(top, 0);
}

TEST(Heap, DoubleFreeIsRefused) {
  if (zek_heap_visible()) GTEST_SKIP() << "a freed block is the system allocator's: the sanitizer reports a second release";
  ConsoleCapture cap;
  void *a = getbytes(40);
  freebytes(a, 0);
  testing::internal::CaptureStdout();
  freebytes(a, 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("freebytes: trying to free bad ptr"), std::string::npos) << out;
  /* the block was not pushed twice: two requests get two blocks */
  void *b = getbytes(40), *c = getbytes(40);
  EXPECT_NE(b, c);
  freebytes(b, 0);
  freebytes(c, 0);
}

TEST(Heap, SysmemHandsSmallRequestsToTheHeap) {
  ConsoleCapture cap;
  ASSERT_TRUE(g_util_heap_init);
  void *p = sysmem_newptr(100);
  EXPECT_EQ(header_of(p)->kind, MARK_SMAL);
  EXPECT_EQ(sysmem_ptrsize(p), 100);
  sysmem_freeptr(p);
  if (!zek_heap_visible()) {
    EXPECT_EQ(header_of(p)->valid, 0u);
  }
  void *q = sysmem_newptr(32752);
  EXPECT_EQ(header_of(q)->kind, MARK_LARG);
  sysmem_freeptr(q);
}

TEST(Heap, SixteenByteHeapHasNoHeader) {
  ConsoleCapture cap;
  void *a = getbytes16(16);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ((uintptr_t)a % 16, 0u);
  freebytes16(a, 16);
  if (zek_heap_visible()) GTEST_SKIP() << "a freed block is the system allocator's: not reused";
  EXPECT_EQ(getbytes16(12), a); /* same 16-byte class */
  freebytes16(a, 12);
}

TEST(Heap, ExhaustedBlockSwitchesToTheSpare) {
  t_memoryheap *h = memoryheap_new(4096, 8, 64, 3);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->spare, nullptr);
  char *first = h->current;
  std::vector<char *> got;
  for (int i = 0; i < 20; i++) got.push_back((char *)memoryheap_getbytes(h, 256));
  EXPECT_NE(h->spare, nullptr); /* asked for at the first carve */
  /* 16 blocks fill the first 4096 bytes, the 17th starts the spare */
  for (int i = 0; i < 16; i++) EXPECT_EQ(got[i], first + 256 * i);
  EXPECT_TRUE(got[16] < first || got[16] >= first + 4096);
  EXPECT_EQ(got[17], got[16] + 256);
  EXPECT_NE(h->spare, nullptr); /* a new spare is requested at once */
  EXPECT_EQ(h->handed.load(), 20 * 256);
  /* large requests bypass the heap */
  void *big = memoryheap_getbytes(h, 600);
  EXPECT_EQ(header_of(big)->kind, MARK_LARG);
  memoryheap_freebytes(h, big, 600);
  memoryheap_freebytes(h, got[3], 256);
  EXPECT_EQ(memoryheap_total(h), 32 * 8);
  EXPECT_EQ(memoryheap_getbytes(h, 250), got[3]);
  memoryheap_dispose(h);
}

/* Blocks freed in one size serve a slightly smaller size once many wait,
   split exactly: the rest serves its own size, nothing is handed twice. */
TEST(Heap, ManyFreedBlocksServeASmallerSizeSplitExactly) {
  t_memoryheap *h = memoryheap_new(1 << 20, 8, 64, 3);
  ASSERT_NE(h, nullptr);
  /* few blocks waiting: a smaller size is carved fresh */
  std::vector<char *> few;
  for (int i = 0; i < 10; i++) few.push_back((char *)memoryheap_getbytes(h, 112));
  for (char *p : few) memoryheap_freebytes(h, p, 112);
  char *fresh = (char *)memoryheap_getbytes(h, 96);
  EXPECT_EQ(std::find(few.begin(), few.end(), fresh), few.end());
  memoryheap_freebytes(h, fresh, 96);
  /* many waiting: the smaller size takes one, its rest is a 16-byte block */
  std::vector<char *> many;
  for (int i = 0; i < 5000; i++) many.push_back((char *)memoryheap_getbytes(h, 112));
  std::set<char *> freed(many.begin(), many.end());
  freed.insert(few.begin(), few.end());
  for (char *p : many) memoryheap_freebytes(h, p, 112);
  EXPECT_EQ(memoryheap_getbytes(h, 96), fresh); /* its own class first */
  long before = memoryheap_total(h);
  char *split = (char *)memoryheap_getbytes(h, 92); /* rounds to 96 */
  EXPECT_TRUE(freed.count(split)) << "a waiting 112-byte block";
  EXPECT_EQ(memoryheap_total(h), before - 112 + 16);
  EXPECT_EQ(memoryheap_getbytes(h, 16), split + 96);
  EXPECT_EQ(memoryheap_total(h), before - 112);
  /* the pieces go back as their own sizes */
  memoryheap_freebytes(h, split, 96);
  memoryheap_freebytes(h, split + 96, 16);
  EXPECT_EQ(memoryheap_total(h), before);
  memoryheap_dispose(h);
}

/* Once many small blocks wait, freed neighbours merge: a larger size is
   served from them instead of fresh bytes, every byte handed once, and
   the totals count exactly what still waits. */
TEST(Heap, FreedNeighboursMergeToServeALargerSize) {
  t_memoryheap *h = memoryheap_new(32768, 8, 512, 3);
  ASSERT_NE(h, nullptr);
  std::vector<char *> small;
  for (int i = 0; i < 9000; i++) small.push_back((char *)memoryheap_getbytes(h, 24));
  /* one block stays taken: a merged run must stop at it */
  char *kept = small[4500];
  for (char *p : small)
    if (p != kept) memoryheap_freebytes(h, p, 24);
  std::vector<char *> freed;
  for (char *p : small)
    if (p != kept) freed.push_back(p);
  std::sort(freed.begin(), freed.end());
  auto in_freed = [&](char *p) {
    auto at = std::upper_bound(freed.begin(), freed.end(), p);
    return at != freed.begin() && p < *(at - 1) + 24;
  };
  long waiting = memoryheap_total(h);
  EXPECT_EQ(waiting, 8999L * 24);
  std::vector<char *> large;
  long reused = 0;
  for (int i = 0; i < 300; i++) {
    char *p = (char *)memoryheap_getbytes(h, 600);
    ASSERT_NE(p, nullptr);
    memset(p, 0x5A, 600);
    if (in_freed(p)) {
      EXPECT_TRUE(in_freed(p + 599)) << "a run lies in freed blocks only";
      EXPECT_FALSE(p <= kept && kept < p + 600) << "the taken block is not handed again";
      reused++;
    }
    large.push_back(p);
  }
  /* the current chunk's rest and the spare chunk give at most 110 */
  EXPECT_GE(reused, 190);
  EXPECT_EQ(memoryheap_total(h), waiting - reused * 600);
  std::vector<char *> sorted = large;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 1; i < sorted.size(); i++) EXPECT_GE(sorted[i], sorted[i - 1] + 600);
  /* the merged pieces and the rest of the runs still serve small sizes */
  for (int i = 0; i < 200; i++) {
    char *p = (char *)memoryheap_getbytes(h, 24);
    EXPECT_TRUE(in_freed(p));
    for (char *q : large) EXPECT_FALSE(q <= p && p < q + 600);
  }
  for (char *p : large) memoryheap_freebytes(h, p, 600);
  memoryheap_dispose(h);
}

/* A document is freed a box at a time: what a first gathering found alone
   merges once its neighbours are freed after it, at a later gathering
   that comes before the lists have grown fourfold. */
TEST(Heap, BlocksFreedAfterAGatheringMergeAtTheNext) {
  t_memoryheap *h = memoryheap_new(32768, 8, 512, 3);
  ASSERT_NE(h, nullptr);
  std::vector<char *> small;
  for (int i = 0; i < 18000; i++) small.push_back((char *)memoryheap_getbytes(h, 24));
  std::vector<char *> sorted = small;
  std::sort(sorted.begin(), sorted.end());
  auto among = [](const std::vector<char *> &v, char *p) {
    auto at = std::upper_bound(v.begin(), v.end(), p);
    return at != v.begin() && p < *(at - 1) + 24;
  };
  /* every other block: nothing borders another free one */
  std::vector<char *> first, second;
  for (size_t i = 0; i < sorted.size(); i++) (i % 2 ? second : first).push_back(sorted[i]);
  for (char *p : first) memoryheap_freebytes(h, p, 24);
  std::vector<char *> large;
  for (int i = 0; i < 150; i++) {
    char *p = (char *)memoryheap_getbytes(h, 600);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(among(sorted, p)) << "lone 24-byte blocks cannot hold 600";
    large.push_back(p);
  }
  for (char *p : second) memoryheap_freebytes(h, p, 24);
  long reused = 0;
  for (int i = 0; i < 300; i++) {
    char *p = (char *)memoryheap_getbytes(h, 600);
    ASSERT_NE(p, nullptr);
    memset(p, 0x5A, 600);
    if (among(sorted, p)) {
      EXPECT_TRUE(among(sorted, p + 599));
      reused++;
    }
    large.push_back(p);
  }
  /* the current chunk's rest and the spare chunk give at most 110 */
  EXPECT_GE(reused, 190);
  std::sort(large.begin(), large.end());
  for (size_t i = 1; i < large.size(); i++) EXPECT_GE(large[i], large[i - 1] + 600);
  for (char *p : large) memoryheap_freebytes(h, p, 600);
  memoryheap_dispose(h);
}

TEST(Heap, ReportPostsBothCounters) {
  ConsoleCapture cap;
  utils_resetcount();
  freebytes(getbytes(8), 0);
  utils_report();
  auto t = cap.texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], "s_util_heap_zek_mem: gb 24, fb 24");
  EXPECT_EQ(t[1], "s_util_heap_zek_16mem: gb 0, fb 0");
}

static std::vector<std::string> s_ran;
static void *record_task(void *arg) {
  s_ran.push_back((const char *)arg);
  return nullptr;
}
static void *other_task(void *arg) {
  s_ran.push_back(std::string("other:") + (const char *)arg);
  return nullptr;
}

TEST(QuitTasks, RunNewestFirstAndCanBeRemoved) {
  s_ran.clear();
  quittask_install((method)record_task, (void *)"A");
  quittask_install((method)other_task, (void *)"B");
  quittask_install((method)record_task, (void *)"C");
  quittask_remove((method)other_task);
  quittask_exec();
  EXPECT_EQ(s_ran, (std::vector<std::string>{"C", "A"}));
  s_ran.clear();
  quittask_install((method)record_task, (void *)"A");
  quittask_install((method)record_task, (void *)"B");
  quittask_remove2((method)record_task, (void *)"A");
  quittask_exec();
  quittask_exec(); /* the list is empty now */
  EXPECT_EQ(s_ran, (std::vector<std::string>{"B"}));
}
