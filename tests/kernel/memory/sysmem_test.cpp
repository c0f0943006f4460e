/*
 * Checks the sysmem pointer and handle calls, and the random generators. The pointer tests look at
 * the header in front of a block as well as at its contents, the handle tests follow size and
 * terminator through a chain of edits, and the generator tests replay the sequence by hand. Most
 * tests stand alone, but steps within one test build on each other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/memory/rand.h"
#include "tests/support/console_capture.h"

/* The failed-resize test needs the allocator to answer null, as the C
   library does, instead of stopping the sanitized run. */
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }

namespace {
// The header lies directly before the caller's pointer, so one step back in header units reaches
// it.
const t_sysmem_header *header(void *p) { return (const t_sysmem_header *)p - 1; }
// Built from the handle's size, not up to the first zero, so terminators count in the comparisons.
std::string contents(t_handle h) { return std::string(*h, (size_t)sysmem_handlesize(h)); }
}  // namespace

TEST(Sysmem, PointerBlocksCarryTheHeader) {
  EXPECT_EQ(sysmem_newptr(0), nullptr);
  EXPECT_EQ(sysmem_newptr(-1), nullptr);
  EXPECT_EQ(sysmem_ptrsize(nullptr), 0);
  sysmem_freeptr(nullptr);
  void *p = sysmem_newptr(40000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ((uintptr_t)p % 16, 0u);
  EXPECT_EQ(sysmem_ptrsize(p), 40000);
  EXPECT_EQ(header(p)->kind, 0x4C415247u);
  EXPECT_EQ(header(p)->valid, 0x474F4F44u);
  sysmem_freeptr(p);
  char *z = (char *)sysmem_newptrclear(100);
  for (int i = 0; i < 100; i++) ASSERT_EQ(z[i], 0);
  sysmem_freeptr(z);
}

TEST(Sysmem, FreeingABadPointerIsRefused) {
  zek_kernel_init();
  // The pointer passed below has readable bytes of this array in front of it, so the check reads a
  // header without the valid mark and stays inside the array.
  alignas(16) unsigned char fake[32] = {};
  testing::internal::CaptureStdout();
  sysmem_freeptr(fake + 16);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("sysmem_freeptr: trying to free bad ptr"), std::string::npos) << out;
}

TEST(Sysmem, ResizeKeepsTheFrontAndClearsTheGrowth) {
  char *p = (char *)sysmem_newptr(10);
  std::memcpy(p, "0123456789", 10);
  p = (char *)sysmem_resizeptr(p, 4);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(sysmem_ptrsize(p), 4);
  EXPECT_EQ(std::memcmp(p, "0123", 4), 0);
  // Bytes 4 to 9 held "456789" before the shrink, so old contents showing through would be
  // noticed.
  p = (char *)sysmem_resizeptrclear(p, 10);
  EXPECT_EQ(std::memcmp(p, "0123", 4), 0);
  for (int i = 4; i < 10; i++) EXPECT_EQ(p[i], 0);
  sysmem_freeptr(p);
}

TEST(Sysmem, FailedResizeKeepsTheOldBlock) {
  zek_kernel_init();
  char *p = (char *)sysmem_newptr(8);
  std::memcpy(p, "precious", 8);
  testing::internal::CaptureStdout();
  /* a size the allocator must refuse */
  void *n = sysmem_resizeptr(p, 0x7FFFFFFFFFFF0000L);
  testing::internal::GetCapturedStdout();
  // A null result leaves the caller owning the old block, which is why p is still freed below.
  EXPECT_EQ(n, nullptr);
  EXPECT_EQ(header(p)->valid, 0x474F4F44u);
  EXPECT_EQ(std::memcmp(p, "precious", 8), 0);
  sysmem_freeptr(p);
}

TEST(Sysmem, CopyAllowsOverlap) {
  char s[] = "abcdef";
  // The source comes first. A plain forward byte copy would reread bytes it had just written and
  // give "ababaf".
  sysmem_copyptr(s, s + 2, 3);
  EXPECT_STREQ(s, "ababcf");
  sysmem_copyptr(s, s + 1, 0);
  EXPECT_STREQ(s, "ababcf");
}

TEST(Handles, AppendInsertAndTerminate) {
  t_handle h = sysmem_newhandle(0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(sysmem_handlesize(h), 0);
  EXPECT_EQ(sysmem_appendtextptrtohand("abc", h), 0);
  EXPECT_EQ(contents(h), std::string("abc\0", 4));
  sysmem_freehandle(h);

  h = sysmem_newhandle(2);
  std::memcpy(*h, "x\0", 2);
  // The text overwrites the old terminator and brings its own: 2 - 1 + 3 + 1 = 5 bytes.
  EXPECT_EQ(sysmem_appendtextptrtohand("abc", h), 0);
  EXPECT_EQ(contents(h), std::string("xabc\0", 5));
  EXPECT_EQ(sysmem_ptrbeforehand("<<", h, 2), 0);
  EXPECT_EQ(contents(h), std::string("<<xabc\0", 7));
  EXPECT_EQ(sysmem_nullterminatehandle(h), 0);
  EXPECT_EQ(sysmem_handlesize(h), 7) << "already terminated";
  // A raw append goes after the terminator, to 8 bytes. The last byte is then not zero, so the
  // next call adds one and makes 9.
  EXPECT_EQ(sysmem_ptrandhand("!", h, 1), 0);
  EXPECT_EQ(sysmem_nullterminatehandle(h), 0);
  EXPECT_EQ(contents(h), std::string("<<xabc\0!\0", 9));
  EXPECT_EQ(sysmem_ptrandhand(nullptr, h, 1), -1);
  EXPECT_EQ(sysmem_ptrandhand("a", h, 0), -1);
  EXPECT_EQ(sysmem_ptrbeforehand("a", nullptr, 1), -1);
  EXPECT_EQ(sysmem_nullterminatehandle(nullptr), -1);
  sysmem_freehandle(h);

  h = sysmem_newhandleclear(0);
  // An empty handle has no last byte to look at and grows to a single zero.
  EXPECT_EQ(sysmem_nullterminatehandle(h), 0);
  EXPECT_EQ(contents(h), std::string("\0", 1));
  disposhandle(h);
}

TEST(Handles, LockedBlocksDoNotMove) {
  t_handle h = newhandle(10);
  std::memcpy(*h, "0123456789", 10);
  EXPECT_EQ(sysmem_lockhandle(h, 1), 0);
  // The call returns the state before it: 0 the first time, 0x80 once locked.
  EXPECT_EQ(sysmem_lockhandle(h, 1), 0x80);
  char *where = *h;
  EXPECT_EQ(sysmem_resizehandle(h, 12), 0) << "growth within the block's room";
  EXPECT_EQ(*h, where);
  EXPECT_NE(sysmem_resizehandle(h, 1 << 20), 0) << "a locked block cannot move";
  EXPECT_EQ(sysmem_memerror(), -108);
  // growhandle reports the same refusal as 1. After both failures size and address are as the
  // growth to 12 left them.
  EXPECT_EQ(growhandle(h, 1 << 20), 1);
  EXPECT_EQ(sysmem_handlesize(h), 12);
  EXPECT_EQ(*h, where);
  sysmem_hunlock(h);
  EXPECT_EQ(growhandle(h, 1 << 20), 0);
  // A success resets the error code.
  EXPECT_EQ(sysmem_memerror(), 0);
  EXPECT_EQ(std::string(*h, 10), "0123456789");
  EXPECT_EQ(sysmem_lockhandle(h, 0), 0);
  sysmem_freehandle(h);
  EXPECT_EQ(sysmem_newhandle(-1), nullptr);
}

TEST(Random, MinimalStandardCheck) {
  long s = 1;
  for (int i = 0; i < 10000; i++) s = rand_minstd_step(s);
  // The known check value for multiplier 16807 and modulus 2147483647, started at 1.
  EXPECT_EQ(s, 1043618065);
}

TEST(Random, CallerHeldStateFollowsTheShuffleRules) {
  long seed = 0, table[32] = {}, last = 0;
  ran1s(&seed, table, &last);
  /* seed 0 reads as 1; the fill takes 40 steps, then the draw one more */
  long s = 1;
  long expect_table[32];
  // Steps 39 to 32 are thrown away; the last 32 fill the table from slot 31 down to 0.
  for (int j = 39; j >= 0; j--) {
    s = rand_minstd_step(s);
    if (j < 32) expect_table[j] = s;
  }
  long t0 = expect_table[0];
  s = rand_minstd_step(s);
  EXPECT_EQ(seed, s);
  // The previous table[0] picks the slot. It is below 2^31, so dividing by 2^26 gives 0 to 31. The
  // draw returns what that slot held and puts the new step there.
  int j = (int)(t0 / 67108864);
  EXPECT_EQ(last, expect_table[j]);
  EXPECT_EQ(table[j], s);

  /* two states seeded alike give the same sequence; a negative seed is
     its absolute value and refills */
  long a_seed = 42, a_table[32] = {}, a_last = 0;
  long b_seed = -42, b_table[32] = {}, b_last = 0;
  for (int i = 0; i < 100; i++) {
    ran1s(&a_seed, a_table, &a_last);
    ran1s(&b_seed, b_table, &b_last);
    ASSERT_EQ(a_last, b_last);
    ASSERT_GE(a_last, 1);
    ASSERT_LE(a_last, 2147483646);
  }
}

TEST(Random, TheModulusAsSeedDoesNotStickAtZero) {
  // Both seeds are 0 modulo 2147483647, and a purely multiplicative generator started at 0 yields
  // nothing but 0.
  for (long start : {2147483647L, -2147483647L}) {
    long seed = start, table[32] = {}, last = 0;
    for (int i = 0; i < 10; i++) {
      ran1s(&seed, table, &last);
      ASSERT_GE(last, 1) << start;
    }
  }
}

TEST(Random, SharedGeneratorStaysInRange) {
  rand_setseed(7);
  for (int i = 0; i < 1000; i++) {
    long r = rerand();
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 2147483646);
  }
  unsigned long t1 = zek_tickcount(), t2 = zek_tickcount();
  // Two calls can fall in the same tick, so equal values pass.
  EXPECT_LE(t1, t2);
}
