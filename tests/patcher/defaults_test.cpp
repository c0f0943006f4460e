/* Object defaults: definitions read at start-up, boxes that follow a
   changed default while it still was theirs, per-object overrides,
   comparisons, the definitions dump, quitting, and per-patcher defaults.
   The preferences folder lies in a private configuration folder of this
   test. */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {

/* The definitions folder is found the way the host finds it: a
   "default-definitions" folder in the support folder beside the program's
   own folder. */
std::string &scratch() {
  // The lambda runs on the first call and later calls return the same path. start() makes that
  // first call before the kernel starts, because the definitions are read during start-up and a
  // file written afterwards would be missed.
  static std::string dir = [] {
    // The first parent_path drops the program's file name and the second its folder, so a program
    // at /b/tests/run gives /b/support/default-definitions.
    std::filesystem::path d =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "support" / "default-definitions";
    std::filesystem::create_directories(d);
    // One entry is complete, one lacks a class and one belongs to the patcher;
    // DefinitionsAreReadAtStartUp checks one outcome for each. The stream is a temporary, so the
    // file is flushed and closed at the end of this statement, before the path is returned.
    std::ofstream(d / "panel.zekdefines")
        << "{\"definitions\":[{\"class\":\"dtest_panel\",\"attr\":\"bgcolor\",\"default\":[0.5,0.5,0.5,1.0],"
           "\"label\":\"Background Color\",\"style\":\"rgba\"},"
           "{\"attr\":\"lonely\",\"default\":1},"
           "{\"class\":\"jpatcher\",\"attr\":\"gridsize\",\"default\":[15.0,15.0]}]}";
    return d.string();
  }();
  return dir;
}

short definitions_id() {
  // The folder id is looked up once and kept. Callers run start() first, so the folder exists and
  // the kernel is up by the time of the lookup.
  static short id = [] {
    short found = 0;
    path_sysnameinpath("default-definitions", &found);
    return found;
  }();
  return id;
}

/* The object defaults saved at shutdown, counted by the files written
   into the preferences folder (each taken away once counted). */
std::string &config_home() {
  static std::string dir = [] {
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable array
    // and not a string literal. The variable set below must be in place before the kernel starts,
    // which start() ensures.
    char tmpl[] = "/tmp/zekdefaults_test.XXXXXX";
    std::string d = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", d.c_str(), 1);
    return d;
  }();
  return dir;
}

// Returns a running total, not the number since the last call. One call finds at most one file, so
// two writes without a call between them count as one; the tests therefore call it after each
// shutdown they check.
int saves() {
  static int n = 0;
  std::filesystem::path f = std::filesystem::path(config_home()) / "Zekruntime Folder" / "defaults.zekdefaults";
  if (std::filesystem::exists(f)) {
    std::ifstream in(f);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file without the "defaults" key is not counted, yet it is still removed below, so it
    // cannot affect a later call.
    if (text.find("\"defaults\"") != std::string::npos) n++;
    std::filesystem::remove(f);
  }
  return n;
}

}  // namespace

namespace {

void start() {
  // The comma operator fixes the order: definitions written, preferences folder redirected, kernel
  // started. Being a static initialiser it runs once per process, so each test can call start()
  // and any test can run alone.
  static bool done = (scratch(), config_home(), zek_kernel_init(), true);
  (void)done;
}

// The test object whose bgcolor has a default in panel.zekdefines. The class registers the offset
// of obex, where an object can carry a defaults object of its own.
struct Panel {
  t_object ob;
  void *obex;
  float bgcolor[4];
  // Holds how many entries of bgcolor are in use. Setting two atoms leaves a count of 2, which is
  // how a value can differ from the default by its length alone.
  long bgcount;
};

t_class *panel_class() {
  static t_class *c = [] {
    start();
    // The unary plus turns the captureless lambda into a plain function pointer, which the casts
    // then make into a method. Its call of panel_class() happens when an object is made, after the
    // static has been set, so the initialisation does not enter itself.
    t_class *k = class_new("dtest_panel", (method)(void (*)(void))+[]() -> void * {
      return object_alloc(panel_class());
    }, nullptr, sizeof(Panel), nullptr, 0);
    class_obexoffset_set(k, offsetof(Panel, obex));
    class_addattr(k, attr_offset_array_new("bgcolor", gensym("float32"), 4, 0, nullptr, nullptr,
                                           offsetof(Panel, bgcount), offsetof(Panel, bgcolor)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Makes a grey of r, r, r with alpha 1. The alpha matches the definitions file, so panel(0.5f)
// equals the default exactly and panel(0.25f) does not.
t_object *panel(float r) {
  t_object *p = (t_object *)object_alloc(panel_class());
  t_atom av[4];
  for (int i = 0; i < 3; i++) atom_setfloat(av + i, r);
  atom_setfloat(av + 3, 1);
  object_attr_setvalueof(p, gensym("bgcolor"), 4, av);
  return p;
}

float red_of(t_object *p) { return ((Panel *)p)->bgcolor[0]; }

/* A stand-in patcher: it hears the defaults and updates its boxes. */
struct Listener {
  t_object ob;
  // Borrowed from the test, which has to keep the vector alive while the listener is attached.
  std::vector<t_object *> *boxes;
};
void *listener_notify(Listener *x, t_symbol *, t_symbol *msg, void *, void *data) {
  // Other notices may arrive through the same method, so the message is checked before data is
  // read as a change record. Whether a box takes the new value is decided in
  // defaults_setdefaultvalue, not here.
  if (msg == gensym("defaultvaluechanged"))
    for (t_object *b : *x->boxes) defaults_setdefaultvalue(b, (t_defaults_change *)data);
  return nullptr;
}
t_class *listener_class() {
  static t_class *c = [] {
    t_class *k = class_new("dtest_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, (method)listener_notify, "notify", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Returns the default that applies to x, not the value x holds. A failed lookup gives an empty
// vector, so callers that index the result rely on the default being there.
std::vector<float> default_of(t_object *x) {
  long ac = 0;
  t_atom *av = nullptr;
  char alloc = 0;
  std::vector<float> out;
  if (defaults_attr_getvalueof(x, gensym("bgcolor"), &ac, &av, &alloc) == 0)
    for (long i = 0; i < ac; i++) out.push_back(atom_getfloat(av + i));
  // The callee sets the flag when it allocated the array; otherwise the array is not ours to free.
  if (alloc) sysmem_freeptr(av);
  return out;
}

TEST(Defaults, DefinitionsAreReadAtStartUp) {
  start();
  t_object *defs = defaults_getinstance();
  ASSERT_NE(defs, nullptr);
  // The shared instance is also bound to the symbol "defs", so it can be reached by name.
  EXPECT_EQ(gensym("defs")->s_thing, defs);
  t_atom a;
  // One atom is asked for from a four-part colour, and it receives the first part, red. The value
  // 0.5 is exact in binary, so a plain equality test is enough.
  ASSERT_EQ(defaults_getatom(defs, gensym("dtest_panel"), gensym("bgcolor"), &a), 0);
  EXPECT_EQ(atom_getfloat(&a), 0.5f);
  long ac = 0;
  t_atom *av = nullptr;
  // The defaults object names its attributes class_attribute. The label read from the file gains
  // the class name in brackets here, so that equal labels of different classes can be told apart.
  ASSERT_EQ(object_attr_attr_getvalueof(defs, gensym("dtest_panel_bgcolor"), gensym("label"), &ac, &av), 0);
  EXPECT_STREQ(atom_getsym(av)->s_name, "Background Color (dtest_panel)");
  sysmem_freeptr(av);
  // Both are reset because av still holds the pointer just freed.
  ac = 0;
  av = nullptr;
  ASSERT_EQ(object_attr_attr_getvalueof(defs, gensym("jpatcher_gridsize"), gensym("category"), &ac, &av), 0);
  EXPECT_STREQ(atom_getsym(av)->s_name, "Patcher");
  sysmem_freeptr(av);
  EXPECT_EQ(object_attr_attr_getlong(defs, gensym("jpatcher_gridsize"), gensym("category_first")), 1);
  // The name is what joining an empty class to "lonely" would give, so a loader that did not skip
  // the entry would be caught here.
  EXPECT_EQ(object_attr_get(defs, gensym("_lonely")), nullptr) << "an entry without a class is skipped";
  /* the factory value is in the class prototype */
  t_dictionary *proto = dictionary_prototypefromclass(object_class(defs));
  EXPECT_EQ(dictionary_hasentry(proto, gensym("dtest_panel_bgcolor")), 1);
  /* newex looks up as newobj, whose definitions now have their class */
  EXPECT_EQ(defaults_getatom(defs, gensym("newex"), gensym("bgcolor"), &a), 0);
  t_symbol *t;
  // The method hands its result back through the pointer argument and not as its return value.
  object_method(defs, gensym("inspector_title"), &t);
  EXPECT_EQ(t, gensym("Object Defaults"));
}

/* A colour known only by its "defaultname" reaches the class prototype,
   its default and a new patcher whole; the shipped definitions lie in
   the support folder beside the program. */
TEST(Defaults, FactoryColoursReachPrototypesAndPatchers) {
  // This test reads the shipped zek.zekdefines, not the panel file, so it needs that file to be in
  // the support folder already.
  start();
  std::filesystem::path shipped = std::filesystem::path(scratch()) / "zek.zekdefines";
  ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
  t_dictionary *file = nullptr;
  ASSERT_EQ(dictionary_read("zek.zekdefines", definitions_id(), &file), 0);
  EXPECT_EQ(dictionary_entryisatomarray(file, gensym("definitions")), 1);
  object_free(file);

  t_class *newobj = class_findbyname(gensym("box"), gensym("newobj"));
  ASSERT_NE(newobj, nullptr);
  long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(dictionary_prototypefromclass(newobj), gensym("color"), &ac, &av), 0);
  ASSERT_EQ(ac, 4);
  // Index 1 is the green part. 0.84 has no exact binary form, hence the tolerant comparison.
  EXPECT_FLOAT_EQ(atom_getfloat(av + 1), 0.84f);
  t_atom *dv = nullptr;
  ac = 0;
  ASSERT_EQ(object_attr_getvalueof(defaults_getinstance(), gensym("newobj_color"), &ac, &dv), 0);
  EXPECT_EQ(ac, 4);
  // dv came from an attribute getter that allocated it, so it is freed here; av came from the
  // prototype dictionary and is left alone.
  sysmem_freeptr(dv);

  t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  ASSERT_NE(p, nullptr);
  // Starting from zeros makes an alpha that was not delivered show up as 0, which the checks for 1
  // below would catch.
  double pl[4] = {0, 0, 0, 0}, io[4] = {0, 0, 0, 0};
  ASSERT_EQ(object_attr_getdouble_array(p, gensym("default_plcolor"), 4, pl), 4);
  ASSERT_EQ(object_attr_getdouble_array(p, gensym("locked_iocolor"), 4, io), 4);
  EXPECT_EQ(pl[3], 1) << "cords are not transparent";
  EXPECT_FLOAT_EQ((float)io[0], 0.45f);
  EXPECT_EQ(io[3], 1);
  object_free(p);
}

// This has to come before the tests that change a global default, since a pending change would
// make the shutdown write a file.
TEST(Defaults, QuittingWithoutChangesWritesNothing) {
  start();
  defaults_shutdown();
  EXPECT_EQ(saves(), 0);
}

TEST(Defaults, BoxesStillAtTheOldDefaultFollowIt) {
  start();
  t_object *defs = defaults_getinstance();
  // The first box sits at the default of 0.5 and should follow a change; the second, at 0.25, has
  // a value of its own and should keep it.
  std::vector<t_object *> boxes = {panel(0.5f), panel(0.25f)};
  Listener *l = (Listener *)object_alloc(listener_class());
  // Set before attaching, because listener_notify goes through this pointer as soon as a default
  // changes.
  l->boxes = &boxes;
  object_attach_byptr(l, defs);
  EXPECT_TRUE(defaults_comparevalue(boxes[0], gensym("bgcolor")));
  EXPECT_FALSE(defaults_comparevalue(boxes[1], gensym("bgcolor")));
  // The second colour differs in the blue part alone, so the comparison has to look past red and
  // green.
  t_jrgba grey = {0.5, 0.5, 0.5, 1}, other = {0.5, 0.5, 0.4, 1};
  EXPECT_TRUE(defaults_comparecolor(boxes[0], gensym("bgcolor"), &grey));
  EXPECT_FALSE(defaults_comparecolor(boxes[0], gensym("bgcolor"), &other));

  t_atom nv[4];
  for (int i = 0; i < 4; i++) atom_setfloat(nv + i, 0.75f);
  // Setting the attribute makes the defaults object notify the listener, which offers the change
  // to both boxes. Box 0 still held 0.5 and goes to 0.75, while box 1 stays at 0.25.
  ASSERT_EQ(object_attr_setvalueof(defs, gensym("dtest_panel_bgcolor"), 4, nv), 0);
  EXPECT_EQ(red_of(boxes[0]), 0.75f);
  EXPECT_EQ(red_of(boxes[1]), 0.25f);
  // The second box kept its value, but the default that applies to it is the new one, alpha
  // included.
  EXPECT_EQ(default_of(boxes[1]), (std::vector<float>{0.75f, 0.75f, 0.75f, 0.75f}));

  /* a value with another atom count is not the default */
  t_atom two[2];
  atom_setfloat(two, 0.75f);
  atom_setfloat(two + 1, 0.75f);
  // Both atoms equal the first two parts of the current default, so the length is the one
  // difference left.
  object_attr_setvalueof(boxes[0], gensym("bgcolor"), 2, two);
  EXPECT_FALSE(defaults_comparevalue(boxes[0], gensym("bgcolor")));

  defaults_shutdown();
  // saves() takes the file away, so a second shutdown that wrote again would raise the total to 2.
  EXPECT_EQ(saves(), 1);
  defaults_shutdown();
  EXPECT_EQ(saves(), 1) << "written once per change";

  // Besides checking the reset, this puts 0.5 back for the next test, which expects that value for
  // its plain panel.
  object_method(defs, gensym("defaultdefaults"));
  EXPECT_EQ(default_of(boxes[1])[0], 0.5f) << "factory value again";
  // The listener is detached before it is freed, so the defaults object does not keep notifying
  // freed memory.
  object_detach_byptr(l, defs);
  object_free(l);
  for (t_object *b : boxes) object_free(b);
}

TEST(Defaults, AnObjectsOwnDefaultsOverrideTheGlobalOnes) {
  start();
  t_object *mine = panel(0.1f), *plain = panel(0.1f);
  t_object *own = (t_object *)object_new_typed(gensym("nobox"), gensym("defaults"), 0, nullptr);
  ASSERT_NE(own, nullptr);
  // The new defaults object first has to be given an entry for this name; the value is then set on
  // that entry.
  ASSERT_NE(object_method(own, gensym("initnameddefault"), gensym("dtest_panel_bgcolor")), nullptr);
  t_atom nv[4];
  for (int i = 0; i < 4; i++) atom_setfloat(nv + i, 0.125f);
  object_attr_setvalueof(own, gensym("dtest_panel_bgcolor"), 4, nv);
  // Storing the object under "defaults" in the obex is what ties it to this one panel. The plain
  // panel has no such entry and falls through to the global 0.5.
  object_obex_store(mine, gensym("defaults"), own);
  EXPECT_EQ(default_of(mine)[0], 0.125f);
  EXPECT_EQ(default_of(plain)[0], 0.5f);

  // The result is a prototype dictionary for the class with the overrides put in, so bgcolor reads
  // 0.125. The caller frees it.
  t_dictionary *proto = (t_dictionary *)object_method(own, gensym("createoverridenprototype"), panel_class());
  ASSERT_NE(proto, nullptr);
  long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(proto, gensym("bgcolor"), &ac, &av), 0);
  ASSERT_EQ(ac, 4);
  EXPECT_EQ(atom_getfloat(av), 0.125f);
  object_free(proto);
  object_free(mine);
  object_free(plain);
}

TEST(Defaults, DumpclassWritesTheClassDefinitions) {
  ConsoleCapture cap;
  start();
  t_object *defs = defaults_getinstance();
  object_method(defs, gensym("dumpclass"), gensym("no_such_class_at_all"), gensym(""));
  auto lines = cap.texts();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("defaults dump: unknown class no_such_class_at_all"), std::string::npos);

  // This class is registered after start-up and has no entry in a definitions file, so its default
  // can come only from the attributes parsed here.
  static t_class *c = [] {
    t_class *k = class_new("dtest_dumped", nullptr, nullptr, sizeof(Panel), nullptr, 0);
    class_obexoffset_set(k, offsetof(Panel, obex));
    class_addattr(k, attr_offset_array_new("bgcolor", gensym("float32"), 4, 0, nullptr, nullptr,
                                           offsetof(Panel, bgcount), offsetof(Panel, bgcolor)));
    class_attr_addattr_parse(k, "bgcolor", "label", gensym("symbol"), 0, "Fill");
    class_attr_addattr_parse(k, "bgcolor", "default", gensym("float32"), 0, "0.2 0.3 0.4 1.");
    class_attr_addattr_parse(k, "bgcolor", "defaultname", gensym("symbol"), 0, "dumpedbg");
    // Registration comes last because it makes the default from the prototype, which needs the
    // label and default text already attached.
    class_register(gensym("box"), k);
    return k;
  }();
  (void)c;
  /* the registered class made its default from the prototype */
  t_atom a;
  ASSERT_EQ(defaults_getatom(defs, gensym("dtest_dumped"), gensym("bgcolor"), &a), 0);
  EXPECT_FLOAT_EQ(atom_getfloat(&a), 0.2f);

  object_method(defs, gensym("dumpclass"), gensym("dtest_dumped"), gensym(""));
  t_dictionary *d = nullptr;
  // The dump goes to a file named after the class in the definitions folder, and reading it back
  // shows that it is well formed.
  ASSERT_EQ(dictionary_read("dtest_dumped.zekdefines", definitions_id(), &d), 0);
  ASSERT_NE(d, nullptr);
  t_atom *av = nullptr;
  long ac = 0;
  ASSERT_EQ(dictionary_getatoms(d, gensym("definitions"), &ac, &av), 0);
  ASSERT_EQ(ac, 1);
  // This dictionary lies inside d and goes away with it, so it is not freed on its own.
  t_dictionary *one = (t_dictionary *)av[0].a_w.w_obj;
  t_symbol *s = nullptr;
  dictionary_getsym(one, gensym("class"), &s);
  EXPECT_EQ(s, gensym("dtest_dumped"));
  dictionary_getsym(one, gensym("label"), &s);
  // The file holds the plain label; the class name in brackets is not written into it.
  EXPECT_EQ(s, gensym("Fill"));
  long dc = 0;
  t_atom *dv = nullptr;
  ASSERT_EQ(dictionary_getatoms(one, gensym("default"), &dc, &dv), 0);
  EXPECT_EQ(dc, 4);
  object_free(d);
}

struct Patcher {
  t_object ob;
  void *obex;
  // Not owned: the test frees both patchers itself, the inner one first.
  t_object *parent;
};

t_class *patcher_class() {
  static t_class *c = [] {
    start();
    t_class *k = class_new("dtest_patcher", nullptr, nullptr, sizeof(Patcher), nullptr, 0);
    class_obexoffset_set(k, offsetof(Patcher, obex));
    // This attribute is the one way the class offers to get from a patcher to its parent, so
    // inherited lookups depend on its exact name.
    class_addattr(k, attr_offset_new("parentpatcher", gensym("object"), 0, nullptr, nullptr, offsetof(Patcher, parent)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST(PatcherDefaults, InheritedDownThePatcherHierarchy) {
  t_object *top = (t_object *)object_alloc(patcher_class());
  t_object *sub = (t_object *)object_alloc(patcher_class());
  ((Patcher *)sub)->parent = top;
  t_symbol *name = gensym("dtest_value");
  t_atom out[4];
  long n = 0;
  // Nothing is stored for the patcher or its parent yet, which gives -1.
  EXPECT_EQ(patcher_getdefault(sub, name, &n, out), -1);
  t_atom v[3];
  for (int i = 0; i < 3; i++) atom_setlong(v + i, i + 1);
  ASSERT_EQ(patcher_setdefault(top, name, 3, v), 0);
  // sub has no entry of its own, so the search climbs to top and finds 1, 2, 3 there.
  ASSERT_EQ(patcher_getdefault(sub, name, &n, out), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(atom_getlong(out + 2), 3);
  /* the bounded form copies no more than it is given room for */
  t_atom small[2];
  // Three atoms are stored but there is room for two, so n comes back as 2, the number copied and
  // not the number stored.
  ASSERT_EQ(patcher_getdefault_sized(sub, name, &n, small, 2), 0);
  EXPECT_EQ(n, 2);
  /* the entry for any patcher is used past the top */
  ASSERT_EQ(patcher_removedefault(top, name), 0);
  EXPECT_EQ(patcher_removedefault(top, name), -1);
  EXPECT_EQ(patcher_getdefault(sub, name, &n, out), -1);
  // The pointer value -1 is a key meaning any patcher and not an address, so it must not be
  // dereferenced.
  ASSERT_EQ(patcher_setdefault((t_object *)(intptr_t)-1, name, 1, v), 0);
  ASSERT_EQ(patcher_getdefault(sub, name, &n, out), 0);
  EXPECT_EQ(n, 1);
  object_free(sub);
  object_free(top);
  /* the folder is the shipped one: take away only what this test wrote */
  std::filesystem::remove(std::filesystem::path(scratch()) / "panel.zekdefines");
  // This test has to stay last in the file, since earlier ones read these files. If the dump test
  // was not run, the file is absent and remove simply returns false.
  std::filesystem::remove(std::filesystem::path(scratch()) / "dtest_dumped.zekdefines");
}

}  // namespace
