/* Libraries loaded on their first call: nothing is mapped before it, the
   first call (through the binding) and every later one pass their
   arguments unchanged, and a missing library, or one lacking a name,
   answers every call of its list as the list says (or, when the list
   cannot do without it, ends the process with the loader's message). */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/lazy_libs.h"

extern "C" {
long lazyfix_many(long a, long b, long c, long d, long e, long f, long g, double x0, double x1, double x2,
                  double x3, double x4, double x5, double x6, double x7, double x8);
const char *lazyfix_name(void);
const char *lazyfix_other(void);
double lazyfix_vsum(int n, ...);
int lazyfix_vcount(int n, ...);
int lazymiss_open(const char *what);
const char *lazymiss_text(int code);
void *lazymiss_zero(void);
long lazyfix_absent(void);
int lazyreq_call(int);
extern zek_lazylib zek_lazy_lazyfix, zek_lazy_lazyfix_vararg, zek_lazy_lazyfix_missing, zek_lazy_lazyfix_partial;
}

namespace {

bool mapped(const char *file) {
  void *h = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

long many_expected() {
  return 1 + 2 * 2 + 3 * 3 + 4 * 4 + 5 * 5 + 6 * 6 + 7 * 7 +
         (long)(1000 * (0.5 + 2 * 1.5 + 3 * 2.5 + 4 * 3.5 + 5 * 4.5 + 6 * 5.5 + 7 * 6.5 + 8 * 7.5 + 9 * 8.5));
}

/* one test, in this order: what the first call finds depends on what ran */
TEST(LazyLibs, LoadedByTheFirstCallWithItsArgumentsKept) {
  EXPECT_FALSE(mapped(ZEK_LAZYFIX_PATH));
  EXPECT_FALSE(zek_lazylib_loaded(&zek_lazy_lazyfix));
  /* seven integers (one on the stack), nine doubles (one on the stack) */
  EXPECT_EQ(lazyfix_many(1, 2, 3, 4, 5, 6, 7, 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5), many_expected());
  EXPECT_TRUE(mapped(ZEK_LAZYFIX_PATH));
  EXPECT_TRUE(zek_lazylib_loaded(&zek_lazy_lazyfix));
  EXPECT_STREQ(lazyfix_name(), "fixture") << "the whole list is bound by the first call";
  EXPECT_EQ(lazyfix_many(1, 2, 3, 4, 5, 6, 7, 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5), many_expected());
  EXPECT_FALSE(zek_lazylib_loaded(&zek_lazy_lazyfix_vararg)) << "each list binds on its own first call";
}

TEST(LazyLibs, AVariadicFirstCallFromManyThreadsAtOnce) {
  EXPECT_EQ(lazyfix_vcount(3, 1.0, 2.0, 3.0), 3) << "the first call keeps the variadic vector count";
  EXPECT_EQ(lazyfix_vcount(2, 1.0, 2.0), 2);
  std::vector<std::thread> threads;
  std::vector<double> got(8, 0);
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&got, t] { got[t] = lazyfix_vsum(9, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, t + 0.25); });
  for (auto &th : threads) th.join();
  for (int t = 0; t < 8; t++) EXPECT_DOUBLE_EQ(got[t], 1 + 4 + 9 + 16 + 25 + 36 + 49 + 64 + 9 * (t + 0.25)) << t;
  EXPECT_TRUE(zek_lazylib_loaded(&zek_lazy_lazyfix_vararg));
  EXPECT_DOUBLE_EQ(lazyfix_vsum(2, 0.5, 0.25), 1.0);
  EXPECT_DOUBLE_EQ(lazyfix_vsum(0), 0.0);
}

TEST(LazyLibs, AMissingLibraryAnswersAsItsListSays) {
  EXPECT_EQ(lazymiss_open("default"), -19);
  EXPECT_STREQ(lazymiss_text(-19), "no such library");
  EXPECT_EQ(lazymiss_zero(), nullptr);
  EXPECT_FALSE(zek_lazylib_loaded(&zek_lazy_lazyfix_missing));
  EXPECT_EQ(lazymiss_open("again"), -19) << "asked again, the same answer";
}

TEST(LazyLibs, ALibraryLackingANameIsNotUsedHalf) {
  EXPECT_STREQ(lazyfix_other(), "answered");
  EXPECT_EQ(lazyfix_absent(), 7);
  EXPECT_FALSE(zek_lazylib_loaded(&zek_lazy_lazyfix_partial));
}

TEST(LazyLibsDeathTest, ARequiredLibraryMissingEndsTheProcessAsTheLoaderWould) {
  EXPECT_EXIT(lazyreq_call(1), testing::ExitedWithCode(127),
              "error while loading shared libraries: libzek-no-such-library.so.0");
}

/* the host library links none of the libraries it loads on first use:
   a start that never calls them never maps them */
TEST(LazyLibs, TheHostMapsNoneOfItsFirstCallLibraries) {
  for (const char *lib : {"libasound.so.2", "libEGL.so.1", "libOpenGL.so.0", "libGLU.so.1",
                          "libfontconfig.so.1"})
    EXPECT_FALSE(mapped(lib)) << lib;
}

}  // namespace
