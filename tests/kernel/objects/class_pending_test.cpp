/* Classes named at start-up and built on first use: a look-up by name, a
   case-free look-up and a listing of the namespace each build them, once,
   and nothing else does. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/objects/class_pending.h"
#include "zek/zek.h"

namespace {

// Count how often each set-up ran. The tests share the "nobox" namespace, so each uses class names
// of its own.
int s_pair_runs, s_other_runs, s_self_runs;

void make(const char *ns, const char *name) {
  t_class *c = class_new(name, nullptr, nullptr, sizeof(t_object), nullptr, 0);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(class_register(gensym(ns), c), 0);
}

/* one set-up making two classes, as the box set-ups with helpers do */
void setup_pair() {
  s_pair_runs++;
  make("nobox", "pend_pair_a");
  make("nobox", "pend_pair_b");
}
void setup_other() {
  s_other_runs++;
  make("nobox", "pend_other");
}
/* looks itself up while building: must not run again */
void setup_self() {
  s_self_runs++;
  // The class is not registered yet at this point, so the nested look-up has to come back empty
  // rather than start the set-up again.
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("pend_self")), nullptr);
  make("nobox", "pend_self");
}
void setup_listed() { make("nobox", "pend_listed"); }
void setup_casefree() { make("nobox", "Pend_Mixed"); }

std::vector<std::string> names_of(const char *ns) {
  long n = 0;
  t_symbol **kv = nullptr;
  std::vector<std::string> out;
  if (class_namespace_getclassnames(gensym(ns), &n, &kv) == 0 && kv)
    for (long i = 0; i < n; i++) out.push_back(kv[i]->s_name);
  // The array is the caller's to free. kv is still null if the listing set nothing, which
  // sysmem_freeptr accepts.
  sysmem_freeptr(kv);
  return out;
}

TEST(ClassPending, ALookUpBuildsTheClassOnceWithEveryClassOfItsSetUp) {
  zek_kernel_init();
  // Two names share one set-up function; asking for either must build both, and the other name's
  // entry must not run it again.
  zek::class_pending_add(gensym("nobox"), gensym("pend_pair_a"), setup_pair);
  zek::class_pending_add(gensym("nobox"), gensym("pend_pair_b"), setup_pair);
  zek::class_pending_add(gensym("nobox"), gensym("pend_other"), setup_other);
  EXPECT_EQ(s_pair_runs, 0);
  /* the other namespace's name is not this one's */
  EXPECT_EQ(class_getifloaded(gensym("box"), gensym("pend_pair_b")), nullptr);
  EXPECT_EQ(s_pair_runs, 0);

  t_class *b = class_findbyname(gensym("nobox"), gensym("pend_pair_b"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->c_sym, gensym("pend_pair_b"));
  EXPECT_EQ(s_pair_runs, 1);
  // "pend_pair_a" was never asked for before. It is here because the look-up of "pend_pair_b" ran
  // the shared set-up.
  t_class *a = class_getifloaded(gensym("nobox"), gensym("pend_pair_a"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->c_sym, gensym("pend_pair_a"));
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("pend_pair_b")), b);
  EXPECT_EQ(s_pair_runs, 1);
  // Building one entry leaves unrelated pending entries alone.
  EXPECT_EQ(s_other_runs, 0);

  // Creating an object also triggers the build. The class has a null constructor, so the test
  // accepts a null object and looks at the run count.
  t_object *o = (t_object *)object_new(gensym("nobox"), gensym("pend_other"));
  EXPECT_EQ(s_other_runs, 1);
  if (o) object_free(o);
}

TEST(ClassPending, ASetUpThatLooksItselfUpRunsOnce) {
  zek_kernel_init();
  // A null namespace stands for "nobox", where the look-up below finds the class.
  zek::class_pending_add(nullptr, gensym("pend_self"), setup_self);
  t_class *c = class_findbyname(gensym("nobox"), gensym("pend_self"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(s_self_runs, 1);
}

TEST(ClassPending, ListingsAndCaseFreeLookUpsSeeClassesNotBuiltYet) {
  zek_kernel_init();
  zek::class_pending_add(gensym("nobox"), gensym("pend_listed"), setup_listed);
  // The listing has to build what is pending first, or the name would be absent.
  std::vector<std::string> names = names_of("nobox");
  EXPECT_NE(std::find(names.begin(), names.end(), "pend_listed"), names.end());
  EXPECT_NE(class_getifloaded(gensym("nobox"), gensym("pend_listed")), nullptr);

  zek::class_pending_add(gensym("nobox"), gensym("Pend_Mixed"), setup_casefree);
  t_class *c = class_getifloaded_casefree(gensym("nobox"), gensym("pend_mixed"));
  ASSERT_NE(c, nullptr);
  // The class keeps the spelling it was registered with, not the one asked for.
  EXPECT_EQ(c->c_sym, gensym("Pend_Mixed"));
}

}  // namespace
