/* The interface start-up, localisation and the zek object's menu
   commands: the fixed ids of the application menu, the named-command
   table, enumerated file and window menus, option check marks. */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/interface.h"
#include "app/zek_handlers.h"
#include "kernel/objects/method_cast.h"
#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/menu_fixture.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* windows as the window list sees them: a title, listed and visible, and
   the window ("getwind") to bring up */
struct TestWindow {
  // Must stay the first member, because jwind_iterate passes a TestWindow to the callback cast to
  // t_object *.
  t_object ob;
  t_symbol *title;
  // A window with listwindow 0 has to stay out of the window menu. visible is 1 for each test
  // window, so listwindow alone decides here.
  t_atom_long listwindow, visible;
  // Made in testwindow_new. The class is given no free method, so the test releases this receiver
  // itself before it frees the window.
  Receiver *wind;
};
// What jwind_iterate walks. The window test fills it and clears it again after freeing the
// windows, so that a later walk meets no dangling pointers.
std::vector<TestWindow *> g_windows;
void *testwindow_getwind(TestWindow *x) { return x->wind; }
// Calls fn once for each window with the window and arg. The callback must really have the
// signature void (t_object *, void *), since the cast goes through a plain function pointer and
// nothing checks it. Windows are passed on unsorted and unfiltered, "hidden" included, so the code
// under test has to do both.
void jwind_iterate(void *, method fn, void *arg) {
  for (TestWindow *w : g_windows) ((void (*)(t_object *, void *))(void (*)(void))fn)((t_object *)w, arg);
}
// The first call registers both classes through the static initialiser, so "jwind" is set up here
// only once a test window has been made. The three attributes give the window list its view of the
// fields by name.
TestWindow *testwindow_new(const char *title, long listed) {
  static t_class *c = [] {
    t_class *k = class_new("menutestwindow", nullptr, nullptr, sizeof(TestWindow), nullptr, 0);
    class_addattr(k, attr_offset_new("title", S("symbol"), 0, nullptr, nullptr, offsetof(TestWindow, title)));
    class_addattr(k, attr_offset_new("listwindow", S("long"), 0, nullptr, nullptr, offsetof(TestWindow, listwindow)));
    class_addattr(k, attr_offset_new("visible", S("long"), 0, nullptr, nullptr, offsetof(TestWindow, visible)));
    class_addmethod(k, as_method(testwindow_getwind), "getwind", ATOM_UNTYPED, 0);
    class_register(S("nobox"), k);
    /* the window layer's class, with its class method "iterate" */
    t_class *j = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(j, as_method(jwind_iterate), "iterate", ATOM_UNTYPED, 0);
    class_register(S("nobox"), j);
    return k;
  }();
  auto *w = (TestWindow *)object_alloc(c);
  w->title = S(title);
  w->listwindow = listed;
  w->visible = 1;
  w->wind = receiver_new();
  return w;
}

/* a stand-in zek object with the handlers registered as the shell does */
struct FakeZek {
  t_object ob;
  // A pointer rather than a vector member: object_alloc knows just the struct's size from
  // class_new and runs no C++ constructor. InterfaceEnv::SetUp creates the vector before anything
  // can be sent.
  std::vector<std::string> *sent;
};
// Keeps the selector and drops the arguments. The parameter list is the one ATOM_VARIABLE methods
// are called with.
void record_v(FakeZek *x, t_symbol *s, long, t_atom *) { x->sent->push_back(s->s_name); }
// Only "preferences" and "about" are recorded; the other selectors run the real handlers, so those
// tests check effects instead of the log. Note that "opendoc" is bound to zek_msg_showdoc.
t_class *fake_zek_class() {
  static t_class *c = [] {
    t_class *k = class_new("menutestzek", nullptr, nullptr, sizeof(FakeZek), nullptr, 0);
    class_addmethod(k, as_method(record_v), "preferences", ATOM_VARIABLE, 0);
    class_addmethod(k, as_method(record_v), "about", ATOM_VARIABLE, 0);
    class_addmethod(k, as_method(zek_msg_optionsdirty), "optionsdirty", 0);
    class_addmethod(k, as_method(zek_msg_snaptogrid), "snaptogrid", ATOM_LONG, 0);
    class_addmethod(k, as_method(zek_msg_updatecommand), "updatecommand", ATOM_UNTYPED, 0);
    class_addmethod(k, as_method(zek_msg_updatemenu), "updatemenu", ATOM_UNTYPED, 0);
    class_addmethod(k, as_method(zek_msg_listeditors), "listeditors", ATOM_UNTYPED, 0);
    class_addmethod(k, as_method(zek_msg_listtemplates), "listtemplates", ATOM_UNTYPED, 0);
    class_addmethod(k, as_method(zek_msg_listwindows), "listwindows", ATOM_UNTYPED, 0);
    class_addmethod(k, as_method(zek_msg_window), "window", ATOM_VARIABLE_RESULT, 0);
    class_addmethod(k, as_method(zek_msg_definecommand), "definecommand", ATOM_VARIABLE, 0);
    class_addmethod(k, as_method(zek_msg_lookupcommand), "lookupcommand", ATOM_VARIABLE_RESULT, 0);
    class_addmethod(k, as_method(zek_msg_showdoc), "opendoc", ATOM_VARIABLE, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

// Commands are defined once and the menus refer to them by message. An enummsg names the method
// asked of the enumtarget to fill in the items, hence the list methods in fake_zek_class. filemenu
// is left out of menus_runtime, so it can be looked up but is not among the first three menus of
// the bar.
const char *kInterface = R"({"interface":{
  "commands":[
    {"message":"about","label":"About Zek"},
    {"message":"preferences","label":"Preferences..."},
    {"message":"quit","label":"Quit Zek"},
    {"message":"snaptogrid","label":"Snap","flags":3},
    {"message":"editor","label":"Editors","enummsg":"listeditors","enumtarget":"zek"},
    {"message":"template","label":"New From Template","enummsg":"listtemplates","enumtarget":"zek","flags":8},
    {"message":"window","label":"Windows","enummsg":"listwindows","enumtarget":"zek"}],
  "menus":[
    {"id":"appmenu","label":"Zek","commands":["preferences"]},
    {"id":"optionsmenu","label":"Options","commands":["snaptogrid","editor"]},
    {"id":"filemenu","label":"File","commands":["template"]},
    {"id":"windowmenu","label":"Window","commands":["window"]}],
  "menubar":{"id":"bar","menus_runtime":["optionsmenu","windowmenu"]}}})";

// Both entries are for findbar and the second has no "Next", which lets the test tell replacing a
// class dictionary from merging into it.
const char *kElements = R"({"zekelements":[
  {"class":"findbar","elements":[{"id":"Find","label":"Chercher"},{"id":"Next","label":"Suivant"}]},
  {"class":"findbar","elements":[{"id":"Find","label":"Suchen"}]}]})";

// Set up once for the whole run, so the tests share one zek object, one set of menus and the
// global option values. A test that changes any of these has to clear or restore it.
struct InterfaceEnv : ::testing::Environment {
  TempDir root;
  FakeZek *zek = nullptr;
  void SetUp() override {
    zek_kernel_init();
    for (const char *f : {"interfaces", "preference-editors", "templates"})
      std::filesystem::create_directory(root.file(f));
    for (const char *f : {"Synth Voice.zekpat", "Sequencer.zekpat"})
      std::ofstream(root.file(std::string("templates/") + f)) << "{\"patcher\":{}}";
    std::ofstream(root.file("interfaces/zekinterface.json")) << kInterface;
    std::ofstream(root.file("interfaces/zekelements.json")) << kElements;
    for (const char *f : {"Audio.zekpat", "Big DSP Status.zekpat", "Midi.zekpat"})
      std::ofstream(root.file(std::string("preference-editors/") + f)) << "{\"patcher\":{}}";
    // The files are written and the folder is on the search path before localize_init and
    // interface_init, so that lookups from then on can find them.
    path_addpath(root.id(), 1, 0);
    zek = (FakeZek *)object_alloc(fake_zek_class());
    zek->sent = new std::vector<std::string>;
    // Commands without a target, and those with enumtarget "zek", find their receiver through this
    // binding. It has to exist before an enumerated menu is filled.
    S("zek")->s_thing = (t_object *)zek;
    localize_init();
    interface_init();
  }
};
// googletest owns the environment and deletes it, so g_env is only for access. SetUp runs when the
// tests start, not during this static initialisation.
InterfaceEnv *g_env = (InterfaceEnv *)::testing::AddGlobalTestEnvironment(new InterfaceEnv);

/* First of the file: nothing has asked for a menu or command yet, so the
   interface file is read by the bar's own request. */
TEST(Interface, TheBarAskedFirstShowsTheInterfaceMenus) {
  auto bar = zek::sysmenu_barmenus();
  // At least three, since the Help menu follows the interface's own. ASSERT ends the test before
  // the indexing below could run past the end.
  ASSERT_GE(bar.size(), 3u);
  EXPECT_EQ(bar[0]->title, "Zek");
  EXPECT_EQ(bar[1]->title, "Options");
  EXPECT_EQ(bar[2]->title, "Window");
  /* the fixed ids are given with the read */
  ASSERT_NE(jcommand_lookup(S("quit")), nullptr);
  // "quit" is listed in no menu, so the command and its fixed id come from the commands list
  // alone.
  EXPECT_EQ(jcommand_fromid(SYSMENU_CMD_QUIT), jcommand_lookup(S("quit")));
}

TEST(Interface, LocalizedStringsAndMisses) {
  const char *out = nullptr;
  EXPECT_EQ(localize_lookupstring(S("findbar"), "Find", &out), 0);
  EXPECT_STREQ(out, "Suchen"); /* the later class dictionary replaced the earlier */
  // "Next" was only in the first findbar dictionary. Had the two been merged, this would find
  // "Suivant".
  EXPECT_EQ(localize_lookupstring(S("findbar"), "Next", &out), -1);
  // On a miss the caller gets back its own pointer, not a copy, so the check below compares
  // addresses rather than text.
  const char *given = "Next";
  EXPECT_EQ(localize_lookupstring(S("nosuchclass"), given, &out), -1);
  EXPECT_EQ(out, given);
}

// These ids are constants, not ids handed out while the menus are built. "about" is in no menu of
// the interface file and still reaches zek, both entry points ending in the same handler.
TEST(Interface, SystemItemsProcessTheirCommandsThroughFixedIds) {
  g_env->zek->sent->clear();
  EXPECT_EQ(interface_process(SYSMENU_CMD_PREFERENCES, nullptr), 0);
  EXPECT_EQ(zek::sysmenu_sendcommand(SYSMENU_CMD_ABOUT), 0);
  EXPECT_EQ(*g_env->zek->sent, (std::vector<std::string>{"preferences", "about"}));
  EXPECT_EQ(interface_process(123456, nullptr), -1);
  /* the bar holds the interface's menus between the application menu and Help */
  auto bar = zek::sysmenu_barmenus();
  ASSERT_GE(bar.size(), 3u);
  EXPECT_EQ(bar[1]->title, "Options");
  EXPECT_EQ(bar[2]->title, "Window");
}

// Defining takes the name first and then the group, while the lookup takes the group first. With
// foo, grp, 1, 2, 3 defined, a lookup of grp, foo answers 2, 0 and then the stored 1, 2, 3.
TEST(Interface, NamedCommandsStoreCopiesAndLookupsHandOutNewArrays) {
  t_atom def[5];
  atom_setsym(def, S("foo")), atom_setsym(def + 1, S("grp"));
  for (int i = 0; i < 3; i++) atom_setlong(def + 2 + i, i + 1);
  t_atom rv;
  object_method_typed(g_env->zek, S("definecommand"), 5, def, &rv);
  // The first round frees its result. If the lookup gave out the stored array itself, the second
  // round would read freed memory.
  for (int round = 0; round < 2; round++) {
    t_atom q[2];
    atom_setsym(q, S("grp")), atom_setsym(q + 1, S("foo"));
    ASSERT_EQ(object_method_typed(g_env->zek, S("lookupcommand"), 2, q, &rv), 0);
    ASSERT_EQ(rv.a_type, ATOM_OBJECT);
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)rv.a_w.w_obj, &ac, &av);
    std::vector<long> got;
    for (long i = 0; i < ac; i++) got.push_back(atom_getlong(av + i));
    EXPECT_EQ(got, (std::vector<long>{2, 0, 1, 2, 3}));
    object_free(rv.a_w.w_obj); /* the caller owns the result */
  }
  // The same two names in definition order find nothing. The answer is then a symbol, so a caller
  // has to check a_type before using the result as an array.
  t_atom swapped[2];
  atom_setsym(swapped, S("foo")), atom_setsym(swapped + 1, S("grp"));
  object_method_typed(g_env->zek, S("lookupcommand"), 2, swapped, &rv);
  EXPECT_EQ(rv.a_type, ATOM_SYMBOL);
  EXPECT_EQ(rv.a_w.w_sym, S(""));
}

TEST(Interface, SnapToGridWithTheCurrentValueDoesNothing) {
  // 7 is a mark that the handler would not write. If it is still there after the call with the
  // current value, the command state was not touched.
  jmenu_command_setstate(S("snaptogrid"), 7);
  zek_msg_snaptogrid((t_zek *)g_env->zek, g_zek_snaptogrid);
  long state = 0;
  jmenu_command_getstate(S("snaptogrid"), &state);
  EXPECT_EQ(state, 7);
  zek_msg_snaptogrid((t_zek *)g_env->zek, 1);
  jmenu_command_getstate(S("snaptogrid"), &state);
  EXPECT_EQ(state, 1);
  // The symbol's s_thing points at the long itself, so code holding the symbol sees the new value
  // at once.
  EXPECT_EQ(*(long *)S("g_zek_snaptogrid")->s_thing, 1);
  // Back to 0, because the next test expects its single toggle to arrive at 1.
  zek_msg_snaptogrid((t_zek *)g_env->zek, 0);
}

TEST(Interface, ToggleOfAnOptionMarksOptionsDirtyUnlessBitOne) {
  g_zek_optionsdirty = 0;
  t_jmenu *m = jmenu_lookup(S("optionsmenu"));
  // Item 0 is snaptogrid, the first command of optionsmenu. The option is 0, so the toggle sends 1
  // and the real handler stores it in g_zek_snaptogrid.
  jmenu_process(m->items->at(0)->id, nullptr); /* flags 3: no "optionsdirty" */
  EXPECT_EQ(g_zek_optionsdirty, 0);
  EXPECT_EQ(g_zek_snaptogrid, 1);
  zek_msg_snaptogrid((t_zek *)g_env->zek, 0);
}

TEST(Interface, PreferenceEditorsLeaveOutDspStatus) {
  t_jmenu *sub = jmenu_lookup(S("optionsmenu"));
  ASSERT_NE(sub, nullptr);
  std::vector<std::string> texts;
  // The editors sit in the options menu beside the Snap item, so they are picked out by command.
  // index counts native items from 1, hence the -1. "Audio.zekpat" shows as "Audio...", and "Big
  // DSP Status.zekpat" must not appear.
  for (t_jmenuitem *i : *sub->items)
    if (i->command == jcommand_lookup(S("editor"))) texts.push_back(native_texts(i->native)[i->index - 1]);
  // Sorted here since the order in which a folder is listed is not fixed.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"Audio...", "Midi..."}));
}

TEST(Interface, TemplatesMenuListsTheTemplatesFolder) {
  t_jmenu *file = jmenu_lookup(S("filemenu"));
  // Unlike the editors, the templates get a menu of their own, named after the command's message
  // with "_submenu" added. The File menu keeps the single labelled item.
  t_jmenu *sub = jmenu_lookup(S("template_submenu"));
  ASSERT_NE(file, nullptr);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(native_texts(file->native), (std::vector<std::string>{"New From Template"}));
  auto texts = native_texts(sub->native);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"Sequencer", "Synth Voice"}));
}

TEST(Interface, WindowMenuSortedByTitleAndChoosingBringsToFront) {
  g_windows = {testwindow_new("zeta", 1), testwindow_new("Alpha", 1), testwindow_new("hidden", 0),
               testwindow_new("beta", 1)};
  t_jmenu *m = jmenu_lookup(S("windowmenu"));
  interface_setmenus_forwindow(nullptr, m->native); /* the enable pass rebuilds the window list */
  EXPECT_EQ(native_texts(m->native), (std::vector<std::string>{"Alpha", "beta", "zeta"}));
  // Taken after the rebuild, because the items now stand for the new list. Item 0 is "Alpha",
  // which is g_windows[1]: the menu order is not the order of the window list.
  t_jmenuitem *first = m->items->at(0);
  EXPECT_EQ(jmenu_process(first->id, nullptr), 0);
  Receiver *alpha = g_windows[1]->wind;
  ASSERT_EQ(alpha->sent->size(), 1u);
  EXPECT_EQ(alpha->sent->at(0).selector, "bringtofront");
  EXPECT_TRUE(g_windows[0]->wind->sent->empty());
  for (TestWindow *w : g_windows) {
    receiver_free(w->wind);
    object_free(w);
  }
  g_windows.clear();
}

TEST(Interface, DocumentationWithoutANamePostsItsError) {
  // Must exist before the call, or the posted error would not be captured.
  ConsoleCapture console;
  t_atom rv;
  object_method_typed(g_env->zek, S("opendoc"), 0, nullptr, &rv);
  auto texts = console.texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "zek showdoc needs URL/filename and optional style arg"), 1);
}

} // namespace
