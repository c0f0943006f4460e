/* The menubar box on the menu model, without a display: menu counts and
   outlets, script errors, item texts with "(" and "/" saved back, the
   script saved, edited and evaluated back to the same menus, installing
   once and restoring the previous bar, and what chosen items send. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/console_capture.h"
#include "tests/support/menu_fixture.h"
#include "zek/zek_menubar.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// SetUp runs before each test, but the interface is read once per process: the static keeps the
// first result, so a failed load fails every later test too. The JSON path is relative, so the
// tests must be started from the directory that holds interfaces/.
struct MenubarTest : ::testing::Test {
  void SetUp() override {
    zek_kernel_init();
    jmenu_init();
    static bool loaded = [] {
      std::ifstream in("interfaces/zekinterface.json");
      std::stringstream text;
      text << in.rdbuf();
      t_dictionary *d = dictionary_from_json(text.str());
      if (!d) return false;
      t_object *inner = nullptr;
      dictionary_getdictionary(d, S("interface"), &inner);
      // Detaches the inner dictionary from d without freeing it. Otherwise freeing d on the next
      // line would take along the dictionary that the menu tables go on using.
      dictionary_chuckentry(d, S("interface"));
      object_free(d);
      auto &t = zek::jmenu_tables();
      t.interface = (t_dictionary *)inner;
      jmenu_interface_fromdictionary(t.interface);
      return inner != nullptr;
    }();
    ASSERT_TRUE(loaded);
    menubar_initclass();
  }
};

t_object *make(std::vector<long> args) {
  std::vector<t_atom> av(args.size());
  for (size_t i = 0; i < args.size(); i++) atom_setlong(&av[i], args[i]);
  return (t_object *)object_new_typed(S("box"), S("menubar"), (long)av.size(), av.data());
}

/* the script evaluated with "#X" bound to the box, as a stored patcher's lines reach it */
void script(t_object *x, const char *text) {
  // A failed ASSERT here returns from this helper only; the calling test carries on.
  ASSERT_EQ(menubar_evalscript(x, text), 0);
}

// The titles are copied out before the bar is destroyed, so the result stays valid afterwards.
std::vector<std::string> bar_titles() {
  t_sysmenubar *b = sysmenu_getbar();
  std::vector<std::string> titles;
  for (t_sysmenu *m : b->menus) titles.push_back(m->title);
  sysmenu_destroybar(b);
  return titles;
}

/* what an outlet sends: its ints */
struct Ints {
  // The object header has to come first, because an Ints pointer is cast to t_object * and back.
  t_object ob;
  std::vector<long> *got;
};
void ints_int(Ints *x, long n) { x->got->push_back(n); }
Ints *ints_new() {
  // The static makes the class register once, however many receivers are made.
  static t_class *c = [] {
    t_class *k = class_new("mbtest_ints", nullptr, nullptr, sizeof(Ints), nullptr, 0);
    class_addmethod(k, (method)ints_int, "int", ATOM_LONG, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  auto *x = (Ints *)object_alloc(c);
  // The memory comes from object_alloc, not from new, so no C++ constructor runs; the vector is
  // therefore held by pointer and made by hand.
  x->got = new std::vector<long>;
  return x;
}
// The class has no free method, so the vector is deleted here, and before object_free, which gives
// up the memory holding its pointer.
void ints_free(Ints *x) {
  delete x->got;
  object_free(x);
}

long outlets(t_object *x) {
  long n = 0;
  while (outlet_nth(x, n)) n++;
  return n;
}

// The two Print items share a label and a key and differ in number and in the leading "(", which
// greys the second. The number is what the box sends when the item is chosen.
const char *kScript =
    "#X about My App;\n#X closeitem;\n#X file 1 Print/P;\n#X file 2 (Print/P;\n#X edit 1 Undo/Z;\n"
    "#X menutitle 5 Tools;\n#X item 5 1 Tune;\n#X item 5 2 (Off;\n#X end;";

TEST_F(MenubarTest, MenuCountsAndOutlets) {
  struct Case { std::vector<long> args; long count; };
  // The count is held between 4 and 64: no argument and 2 both give 4, 7 stays 7, and 100 becomes
  // 64.
  for (const Case &c : {Case{{}, 4}, Case{{2}, 4}, Case{{7}, 7}, Case{{100}, 64}}) {
    t_object *x = make(c.args);
    ASSERT_TRUE(x);
    EXPECT_EQ(outlets(x), c.count);
    object_free(x);
  }
}

TEST_F(MenubarTest, ScriptErrorsAreOneLineEach) {
  // Size 6 makes 5 and 6 the only valid menutitle indices, so 4 and 7 below fall just outside on
  // either side.
  t_object *x = make({6});
  ConsoleCapture cap;
  // Seven messages are sent but five lines are expected: "end" and "about" outside a script post
  // nothing.
  object_method_typed(x, S("end"), 0, nullptr, nullptr);
  t_atom av[3];
  atom_setlong(av, 1);
  atom_setsym(av + 1, S("New"));
  object_method_typed(x, S("file"), 2, av, nullptr);  // no script being read
  atom_setsym(av, S("A"));
  object_method_typed(x, S("about"), 1, av, nullptr);
  atom_setlong(av, 4);
  atom_setsym(av + 1, S("Four"));
  object_method_typed(x, S("menutitle"), 2, av, nullptr);
  atom_setlong(av, 7);
  object_method_typed(x, S("menutitle"), 2, av, nullptr);
  // Index 6 is in range, but no menutitle has succeeded for it, so the item is refused for a
  // different reason than the index.
  atom_setlong(av, 6);
  atom_setlong(av + 1, 1);
  atom_setsym(av + 2, S("x"));
  object_method_typed(x, S("item"), 3, av, nullptr);
  atom_setsym(av, S("x"));
  object_method_typed(x, S("edit"), 1, av, nullptr);
  std::vector<std::string> want = {"file: not reading a script", "menutitle: index must be >= 5 (was 4)",
                                   "menutitle: index must be <= 6 (was 7)",
                                   "item: menu 6 not initialized with menutitle message",
                                   "edit: bad or missing arguments"};
  auto texts = cap.texts();
  ASSERT_EQ(texts.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_NE(texts[i].find(want[i]), std::string::npos) << texts[i];
  object_free(x);
}

TEST_F(MenubarTest, ScriptSavedEditedAndEvaluatedBack) {
  t_object *x = make({5});
  script(x, kScript);
  char *saved = menubar_scripttext(x);
  ASSERT_TRUE(saved);
  std::string text = saved;
  sysmem_freeptr(saved);
  EXPECT_NE(text.find("#X file 2 (Print/P;"), std::string::npos) << text;
  EXPECT_NE(text.find("#X about My App;"), std::string::npos) << text;
  EXPECT_NE(text.find("#X menutitle 5 Tools;"), std::string::npos) << text;
  // The script text leaves out the "#N" box line; only the "save" message below writes it.
  EXPECT_EQ(text.find("#N"), std::string::npos);
  // evaluated back, the same script
  t_object *y = make({5});
  script(y, text.c_str());
  char *again = menubar_scripttext(y);
  EXPECT_EQ(text, again);
  sysmem_freeptr(again);
  // the stored form starts with the box line
  t_binbuf *b = binbuf_new();
  object_method(x, S("save"), b);
  // The handle starts empty and is resized by binbuf_totext, so *h is read only after the call,
  // and with len as its length.
  t_handle h = sysmem_newhandle(0);
  long len = 0;
  binbuf_totext(b, h, &len);
  EXPECT_EQ(std::string(*h, (size_t)len).rfind("#N menubar 5 0;", 0), 0u);
  sysmem_freehandle(h);
  freeobject((t_object *)b);
  object_free(y);
  object_free(x);
}

t_jmenuitem *item_labelled(t_jmenu *m, const char *label, long nth = 0) {
  // nth counts from 0 and drops only on a label match, as && stops earlier otherwise. With nth 1,
  // the first Print compares 1 with 0 and leaves nth at 0, so the second Print is returned. Items
  // without a command are skipped.
  for (t_jmenuitem *i : *m->items)
    if (i->command && !std::strcmp(i->command->label->s_name, label) && nth-- == 0) return i;
  return nullptr;
}

TEST_F(MenubarTest, InstallingOnceChoosingAndRestoring) {
  std::vector<std::string> before = bar_titles();
  t_object *x = make({5});
  script(x, kScript);
  object_method_long(x, S("int"), 0, nullptr);  // not installed: nothing
  EXPECT_EQ(bar_titles(), before);
  object_method_long(x, S("int"), 1, nullptr);
  object_method_long(x, S("int"), 1, nullptr);
  EXPECT_EQ(bar_titles(), (std::vector<std::string>{"Application", "File", "Edit", "Tools", "Window"}));
  t_jmenu *file = jmenu_lookup(S("customfilemenu"));
  ASSERT_TRUE(file);
  // one Print of each kind: installing twice added nothing
  t_jmenuitem *print = item_labelled(file, "Print"), *grey = item_labelled(file, "Print", 1);
  ASSERT_TRUE(print && grey);
  // A third Print would mean that the second "int 1" had added the items again.
  EXPECT_FALSE(item_labelled(file, "Print", 2));
  // index counts from 1, while the native items vector counts from 0.
  EXPECT_EQ(grey->native->items[grey->index - 1].enabled, false);
  EXPECT_EQ(grey->native->items[grey->index - 1].key, 'P');
  EXPECT_EQ(print->native->items[print->index - 1].enabled, true);

  Ints *fileout = ints_new(), *toolout = ints_new(), *appout = ints_new();
  outlet_add(outlet_nth(x, 1), (t_object *)fileout);
  // Menu 5 sends from outlet 4, since outlets count from 0.
  outlet_add(outlet_nth(x, 4), (t_object *)toolout);
  outlet_add(outlet_nth(x, 0), (t_object *)appout);
  // Processing by id reaches the command directly, so even the greyed item sends its number, 2.
  EXPECT_EQ(jmenu_process(grey->id, nullptr), 0);
  EXPECT_EQ(*fileout->got, std::vector<long>{2});
  // a box menu's item: its number out of that menu's outlet
  t_jmenu *tools = nullptr;
  t_sysmenubar *bar = sysmenu_getbar();
  for (t_sysmenu *m : bar->menus)
    if (m->title == "Tools") tools = zek::jmenu_fromnative(m);
  // The bar is released only after the loop has turned the native menu into its t_jmenu, which is
  // what the lines below use.
  sysmenu_destroybar(bar);
  ASSERT_TRUE(tools);
  jmenu_process(item_labelled(tools, "Tune")->id, nullptr);
  EXPECT_EQ(*toolout->got, std::vector<long>{1});

  // the custom Open: "jopen" to the zek object, then the open number
  t_object *zekobj = S("zek")->s_thing;
  Receiver *zk = receiver_new();
  // The receiver stands in for the object bound to "zek", so that "jopen" can be observed; the old
  // binding is put back further down, before the receiver is freed.
  S("zek")->s_thing = (t_object *)zk;
  t_jmenuitem *open = item_labelled(file, "Open...");
  ASSERT_TRUE(open);
  jmenu_process(open->id, nullptr);
  ASSERT_EQ(zk->sent->size(), 1u);
  EXPECT_EQ(zk->sent->back().selector, "jopen");
  t_atom a;
  atom_setlong(&a, 7);
  // Once an open number is set, choosing Open sends that number from the file outlet.
  object_method_typed(x, S("open"), 1, &a, nullptr);
  jmenu_process(open->id, nullptr);
  EXPECT_EQ(fileout->got->back(), 7);
  // "saveas" 4: Save sends 3, Save As 4
  atom_setlong(&a, 4);
  // One argument sets both numbers: Save takes the one below it, so 4 gives 3 for Save and 4 for
  // Save As.
  object_method_typed(x, S("saveas"), 1, &a, nullptr);
  jmenu_process(item_labelled(file, "Save")->id, nullptr);
  EXPECT_EQ(fileout->got->back(), 3);
  jmenu_process(item_labelled(file, "Save As...")->id, nullptr);
  EXPECT_EQ(fileout->got->back(), 4);
  S("zek")->s_thing = zekobj;
  // About: 1 from the first outlet
  jmenu_process(item_labelled(jmenu_lookup(S("customappmenu")), "My App")->id, nullptr);
  EXPECT_EQ(*appout->got, std::vector<long>{1});

  // removing gives back the bar from before
  object_method(x, S("stop"));
  EXPECT_EQ(bar_titles(), before);
  // and the box no longer hears its old commands
  size_t heard = fileout->got->size();
  jmenu_process(grey->id, nullptr);
  EXPECT_EQ(fileout->got->size(), heard);
  // The box goes before the receivers, so its outlets are not left pointing at freed objects.
  object_free(x);
  ints_free(fileout);
  ints_free(toolout);
  ints_free(appout);
  receiver_free(zk);
}

}  // namespace
