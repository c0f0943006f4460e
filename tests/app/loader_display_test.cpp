/* The loader's answers that need a real document window. */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "app/loader.h"
#include "files/paths/pathcache_private.h"
#include "tests/files/file_fixture.h"
#include "tests/support/display_environment.h"
#include "zek/zek.h"
#include "zek/zek_jwind.h"

namespace {
/* A real document window for an owner that answers "filepath" and
   "patcher", as a patcher view does. */
struct TestOwner {
  // Must stay first, because the record is handled through a pointer to this member.
  t_object ob;
  t_symbol *filepath;
  t_object *patcher;
};
// The class is made on the first call and kept. The owner borrows the patcher without owning it,
// so the caller frees both.
t_object *test_owner(t_symbol *filepath, t_object *patcher) {
  static t_class *c;
  if (!c) {
    c = class_new("loadertestowner", (method) nullptr, (method) nullptr, (long)sizeof(TestOwner), (method) nullptr, 0);
    class_addattr(c, attr_offset_new("filepath", gensym("symbol"), 0, nullptr, nullptr, offsetof(TestOwner, filepath)));
    class_addattr(c, attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr, offsetof(TestOwner, patcher)));
    class_register(gensym("nobox"), c);
  }
  TestOwner *o = (TestOwner *)object_alloc(c);
  o->filepath = filepath;
  o->patcher = patcher;
  object_register(gensym("nobox"), symbol_unique(), o);
  return &o->ob;
}
// The window class must exist before the window is made; the owner is its only argument.
t_object *window_of(t_object *owner) {
  jwind_initclass();
  t_atom a;
  atom_setobj(&a, owner);
  return (t_object *)object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a);
}

const char *kOneBox =
    "{\"patcher\":{\"fileversion\":1,\"rect\":[0.0,0.0,400.0,300.0],\"boxes\":[{\"box\":{\"id\":\"obj-1\","
    "\"zekclass\":\"newobj\",\"text\":\"t 1\",\"patching_rect\":[20.0,20.0,60.0,20.0]}}],\"lines\":[]}}";

class Loader : public testing::Test {
 protected:
  void SetUp() override {
    fileformat_add(gensym(".zekpat"), gensym("JSON"), 0, nullptr, nullptr);
    path_addpath(dir.id(), 1, 0);
  }
  void TearDown() override { path_removepath(dir.id()); }
  // Files are found through the path cache, so it is rebuilt after each write or the new file
  // would be missed.
  void add(const std::string &name, const std::string &text) {
    dir.write(name, text);
    path_freecache();
    path_buildcache();
  }
  TempDir dir;
};
}  // namespace

TEST_F(Loader, OnecopyLoadsOnceAndThenAnswersTheOpenWindow) {
  add("support.zekpat", kOneBox);
  long parses = loader_parsecount();
  t_object *p = (t_object *)onecopy_fileload("support.zekpat", dir.id());
  ASSERT_NE(p, nullptr);
  char full[ZEK_PATH_CHARS];
  ASSERT_EQ(path_topathname(dir.id(), "support.zekpat", full), 0);
  // The open document is recognised by its full path, so the owner must answer exactly the path
  // built here.
  t_object *owner = test_owner(gensym(full), p);
  t_object *w = window_of(owner);
  ASSERT_NE(w, nullptr);
  // The second call must return the same patcher without reading the file again, hence one parse
  // for two calls.
  EXPECT_EQ(onecopy_fileload("support.zekpat", dir.id()), p);
  EXPECT_EQ(loader_parsecount() - parses, 1);
  // Freed from the outside in, since the window refers to the owner and the owner to the patcher.
  object_free(w);
  object_free(owner);
  object_free(p);
}

// Registered before the tests start; the kernel is initialised here and not in SetUp.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::DisplayEnvironment([] { zek_kernel_init(); }));
