/* The box classes the library names at start-up and builds on first use:
   each is listed with the box classes and found by name, as a box class
   with the box attributes, whichever is asked first. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zek/zek.h"

namespace {

const char *const kDeferred[] = {"inlet",       "outlet", "bpatcher",   "jbogus",    "juibogus",
                                 "jgraphics_tester",      "jdatatest",  "fcb",       "jweb",
                                 "searchentry", "preset", "param_tester", "zekviewer", "tapviewer",
                                 "inspector"};

TEST(BoxClasses, ClassesBuiltOnFirstUseAreListedAndFoundAsBoxClasses) {
  zek_kernel_init();
  /* one asked by name before the listing, the rest by the listing */
  t_class *web = class_findbyname(gensym("box"), gensym("jweb"));
  ASSERT_NE(web, nullptr);
  long n = 0;
  t_symbol **kv = nullptr;
  ASSERT_EQ(class_namespace_getclassnames(gensym("box"), &n, &kv), 0);
  std::vector<std::string> listed;
  for (long i = 0; i < n; i++) listed.push_back(kv[i]->s_name);
  sysmem_freeptr(kv);
  for (const char *name : kDeferred) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    t_class *c = class_findbyname(gensym("box"), gensym(name));
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->c_sym, gensym(name));
    EXPECT_TRUE(c->c_flags & CLASS_FLAG_BOX) << name;
    /* the stand-in of a missing plain object is no user-interface box */
    if (std::string(name) != "jbogus") EXPECT_NE(class_attr_get(c, gensym("patching_rect")), nullptr) << name;
    EXPECT_EQ(class_getpath(c), 0) << name;
  }
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("jweb")), web);
  /* the helpers made with them */
  EXPECT_NE(class_findbyname(gensym("nobox"), gensym("jweb_history")), nullptr);
  EXPECT_NE(class_findbyname(gensym("nobox"), gensym("tapdisplay")), nullptr);
  EXPECT_NE(class_findbyname(gensym("nobox"), gensym("inspectorcontroller")), nullptr);
}

}  // namespace
