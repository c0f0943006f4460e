/*
 * Checks the class finder's listings, then the patcher utilities with no patcher model installed.
 * What finder_symaddclass adds stays registered between calls, and the exact lists expected here
 * hold only if nothing else has added categories. Queries return a count and an array that the
 * caller must free, which take does.
 */
#include <gtest/gtest.h>

#include "tests/support/console_capture.h"
#include "kernel/objects/patcher_services.h"

namespace {
// Copies the names out before freeing the array, so use it once per query; v dangles afterwards.
// The symbols themselves are not freed.
std::vector<std::string> take(long n, t_symbol **v) {
  std::vector<std::string> out;
  for (long i = 0; i < n; i++) out.push_back(v[i]->s_name);
  sysmem_freeptr(v);
  return out;
}
}  // namespace

TEST(Finder, CategoriesAndClassesStaySortedWithoutCase) {
  ConsoleCapture cap;
  finder_symaddclass(nullptr, gensym("b"), gensym("zeta"), nullptr);
  finder_symaddclass(nullptr, gensym("A"), gensym("Mu"), nullptr);
  finder_symaddclass(nullptr, gensym("c"), gensym("eta"), nullptr);
  finder_symaddclass(nullptr, gensym("b"), gensym("Alpha"), nullptr);
  // Differs from the previous name only in case, yet both are kept as separate entries.
  finder_symaddclass(nullptr, gensym("b"), gensym("alpha"), nullptr);
  finder_symaddclass(nullptr, gensym("c"), gensym("Mu"), nullptr);
  long n = 0;
  t_symbol **v = nullptr;
  finder_getcategories(&n, &v);
  EXPECT_EQ(take(n, v), (std::vector<std::string>{"A", "b", "c"}));
  finder_getclasses(gensym("b"), &n, &v);
  EXPECT_EQ(take(n, v), (std::vector<std::string>{"Alpha", "alpha", "zeta"}));
  // Still holds the address take freed, so it is cleared before the null check below can mean
  // anything.
  v = nullptr;
  finder_getclasses(gensym("never"), &n, &v);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(finder_getcategories_forclassname(gensym("Mu"), &n, &v), 0);
  EXPECT_EQ(take(n, v), (std::vector<std::string>{"A", "c"}));
  // An unknown class is no error: it returns 0 and itself resets the count and the stale pointer.
  // A null count pointer gives -1.
  EXPECT_EQ(finder_getcategories_forclassname(gensym("none"), &n, &v), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(finder_getcategories_forclassname(gensym("Mu"), nullptr, &v), -1);
  finder_test();
  EXPECT_EQ(cap.texts().front(), "cat: A");
  EXPECT_EQ(cap.texts()[1], " Mu");
}

TEST(PatcherUtilities, WithoutWindowsOrSubpatchersNothingIsVisited) {
  ConsoleCapture cap;
  /* the patcher model installs its answers as the host library loads */
  const t_zek_patcher_services *model = zek_patcher_services();
  zek_patcher_services_set(nullptr);
  static int visits;
  patcher_eachdo([](t_object *, void *) -> long { return ++visits, 0; }, nullptr);
  EXPECT_EQ(visits, 0);
  // A valid object that is neither a patcher nor a box, so the queries must turn it down by kind.
  t_object *x = (t_object *)linklist_new();
  ASSERT_NE(x, nullptr);
  long index = 3;
  EXPECT_EQ(object_subpatcher(x, &index, nullptr), nullptr);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(ispatcher(x), 0);
  EXPECT_EQ(newex_knows(x, gensym("bang")), 0);
  t_symbol *name = nullptr;
  EXPECT_EQ(patcher_boxname(nullptr, x, &name), -1); /* no patcher model */
  object_free(x);
  // The services are global to the process, so the saved model goes back for later tests.
  zek_patcher_services_set(model);
}
