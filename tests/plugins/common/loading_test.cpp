/* The control bundles install and make their boxes in a patcher by name,
   the extra names included; the common-symbol positions the plug-ins read
   are the host's; the entry macro gives a C entry named "main". */
#include <dlfcn.h>

#include <string>

#include "plugins/common/commonsyms.cpp"
#include "plugins/common/ext_test.cpp"
#include "tests/plugins/plugin_fixture.h"

namespace {

// Checks the plug-ins against the running host in three ways: by symbol position, by exported
// entry and by the boxes a patcher makes from text. The bundle tests call load_all first, because
// they look up objects already in the process and classes already registered. The patcher helpers
// report through a "log" message to a test object, and Logger stands in for that object by
// collecting each line in a vector owned by the test.
TEST(PluginLoading, CommonSymbolPositionsAreTheHostTable) {
  zek_kernel_init();
  ASSERT_EQ(ext::common_symbols_init(), common_symbols_gettable());
  EXPECT_EQ(ext::common_symbols[0].version, 500);
  struct Slot {
    int position;
    const char *name;
  };
  const Slot kSlots[] = {
      {ext::COMMSYM_BANG, "bang"},         {ext::COMMSYM_BOX, "box"},
      {ext::COMMSYM_FLOAT, "float"},       {ext::COMMSYM_FOUR, "four"},
      {ext::COMMSYM_GET, "get"},           {ext::COMMSYM_ID, "id"},
      {ext::COMMSYM_INT, "int"},           {ext::COMMSYM_JPATCHER, "jpatcher"},
      {ext::COMMSYM_LIST, "list"},         {ext::COMMSYM_LOG, "log"},
      {ext::COMMSYM_NEWPATCHLINE, "newpatchline"}, {ext::COMMSYM_NOBOX, "nobox"},
      {ext::COMMSYM_PATCHLINE, "patchline"}, {ext::COMMSYM_POUND_B, "#B"},
  };
  for (const Slot &s : kSlots) EXPECT_EQ(ext::commsym(s.position), gensym(s.name)) << s.position;
}

TEST(PluginLoading, EveryBundleHasItsEntry) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  for (const char *name : plugtest::kBundles) {
    std::string path = plugtest::bundle_object(name);
    // RTLD_NOLOAD loads nothing: it gives a handle only when the object is already in the process,
    // so a null here means load_all did not load this path. The handle still counts as a
    // reference, which dlclose gives back.
    void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_TRUE(h) << path;
    EXPECT_TRUE(dlsym(h, "main")) << name;
    // The name the entry has in the source must not be exported beside "main".
    EXPECT_FALSE(dlsym(h, "zek_ext_main")) << name;
    dlclose(h);
  }
}

/* A test object that keeps the failure lines of the patcher helpers. */
struct Logger {
  // The object header comes first because the same address is used both as a Logger and as a
  // t_object.
  t_object ob;
  // Borrowed from the test, which sets it after object_alloc and before anything can log; the
  // vector must outlive the logger.
  std::vector<std::string> *lines;
};
void logger_log(Logger *l, const char *text) { l->lines->push_back(text); }
t_class *logger_class() {
  // The static's initialiser runs once, so both tests that make a logger share one registered
  // class.
  static t_class *c = [] {
    t_class *k = class_new("plugintestlogger", nullptr, nullptr, (long)sizeof(Logger), nullptr, 0);
    class_addmethod(k, (method)logger_log, "log", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST(PluginLoading, BoxesInAPatcherBehaveByTheirName) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  std::vector<std::string> lines;
  Logger *log = (Logger *)object_alloc(logger_class());
  log->lines = &lines;
  t_object *test = &log->ob;
  t_object *p = ext::test_patcher_create(test);
  ASSERT_TRUE(p);
  struct Made {
    const char *text;
    const char *classname;
    const char *helpname;
  };
  // An extra name shares its class but keeps its own help: "qlim 50" has the class name tempogate
  // and the help name qlim. A null help name skips that check.
  const Made kMade[] = {
      {"metro 100", "metro", "metro"},       {"qmetro 100", "metro", "qmetro"},
      {"clocker 100", "metro", "clocker"},   {"qlim 50", "tempogate", "qlim"},
      {"tempogate 50", "tempogate", "tempogate"}, {"lsx rev", "lsx", nullptr},
      {"scale 0 10 0 1", "scale", nullptr},  {"round 2", "round", nullptr},
      {"bootmsg hi", "bootmsg", nullptr},    {"prepend set", "prepend", nullptr},
  };
  for (const Made &m : kMade) {
    t_object *o = ext::test_patcher_object_add(test, p, m.text);
    ASSERT_TRUE(o) << m.text;
    EXPECT_STREQ(object_classname(o)->s_name, m.classname) << m.text;
    if (m.helpname) {
      // Starts empty, so a box that writes no help name fails the comparison instead of leaving
      // stray bytes to be read.
      char help[256] = "";
      object_method(o, gensym("helpname"), help);
      EXPECT_STREQ(help, m.helpname) << m.text;
    }
  }
  /* the clocker's outlet is a float outlet, the metro's a bang outlet */
  t_object *rev = ext::test_patcher_object_add(test, p, "lsx rev");
  t_object *pre = ext::test_patcher_object_add(test, p, "prepend set");
  EXPECT_TRUE(ext::test_patcher_object_connect(test, p, rev, 0, pre, 0));
  // Drops the lines logged so far, so that the comparison below sees only those of the refused
  // connection.
  lines.clear();
  EXPECT_FALSE(ext::test_patcher_object_connect(test, p, rev, 5, pre, 0));
  EXPECT_EQ(lines, (std::vector<std::string>{"Connecting objects in patcher",
                                             "!!! Failed to connect objects in patcher"}));
  ext::test_patcher_destroy(test, p);
  object_free(log);
}

TEST(PluginLoading, LongLogTextIsTruncated) {
  zek_kernel_init();
  std::vector<std::string> lines;
  Logger *log = (Logger *)object_alloc(logger_class());
  log->lines = &lines;
  std::string big(5000, 'x');
  ext::test_log(&log->ob, "%s", big.c_str());
  ASSERT_EQ(lines.size(), 1u);
  // The 5000 characters arrive as one line cut to 2047, not as several lines.
  EXPECT_EQ(lines[0], std::string(2047, 'x'));
  object_free(log);
}

}  // namespace
