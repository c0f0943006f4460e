/* Commands, menus and toolbars built from interface dictionaries: entry
   kinds, platform and edition keys, shortcuts, ids, enumerations, folder
   menus, clearing. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/menu_fixture.h"

namespace {

// Commands and menus are found by name, and the newer of two with one name wins, so the tests give
// their names prefixes such as fx_ or pl_ to keep one test's objects from answering another's
// lookups.
struct JmenuTest : ::testing::Test {
  void SetUp() override {
    zek_kernel_init();
    jmenu_init();
  }
};

t_symbol *S(const char *s) { return gensym(s); }

// Takes an interface either bare or wrapped in an "interface" entry. inner stays null when there
// is no such entry, and the whole dictionary is then read. A text that gives no dictionary answers
// -2; otherwise the builder's own result is passed on. Only d is freed, since inner belongs to it.
// Most tests ignore the result and look up what was built.
long build(const std::string &json) {
  t_dictionary *d = dictionary_from_json(json);
  if (!d) return -2;
  t_object *inner = nullptr;
  dictionary_getdictionary(d, S("interface"), &inner);
  long r = jmenu_interface_fromdictionary(inner ? (t_dictionary *)inner : d);
  object_free(d);
  return r;
}

// Of the three names listed, "-" becomes a separator, fx_nothing posts one line and adds nothing,
// and fx_go becomes the second item.
TEST_F(JmenuTest, FixtureMenuGivesErrorSeparatorAndOneItem) {
  ConsoleCapture console;
  ASSERT_EQ(build(R"({"interface":{
      "commands":[{"message":"fx_go","label":"Go","flags":17}],
      "menus":[{"id":"fx_menu","label":"Fixture","commands":["-","fx_nothing","fx_go"]}]}})"),
            0);
  t_jmenu *m = jmenu_lookup(S("fx_menu"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(native_texts(m->native), (std::vector<std::string>{"-", "Go"}));
  EXPECT_TRUE(m->native->items[0].separator);
  auto texts = console.texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "jmenu: fx_nothing: reference to undefined command or submenu"), 1);
  ASSERT_EQ(m->items->size(), 2u);
  t_jmenuitem *go = m->items->at(1);
  // Positions in the items vectors count from 0, but an item's index and the native item number
  // count from 1: the item at(1) has index 2, and the same 2 is what sysmenu_getcheck takes.
  EXPECT_EQ(go->index, 2);
  /* flags 17 starts checked */
  short mark = 0;
  sysmenu_getcheck(m->native, 2, &mark);
  EXPECT_EQ(mark, SYSMENU_CHECKMARK);
  // One id leads both to the command and to the very item of this menu, so a chosen native item
  // can be traced either way.
  EXPECT_EQ(jcommand_fromid(go->id), jcommand_lookup(S("fx_go")));
  EXPECT_EQ(jmenuitem_fromid(go->id), go);
  // The default is the first command that could be added: the separator and the undefined name
  // ahead of it are passed over.
  EXPECT_EQ(m->defaultcommand, S("fx_go"));
  EXPECT_GE(sysmenu_getid(m->native), 256);
  EXPECT_EQ(zek::jmenu_fromnative(m->native), m);
}

// A plain key wins over its _mac form, which serves only when the plain one is absent: pl_b keeps
// "Plain B" while pl_a falls back to "Mac A". For command lists the edition counts for more than
// the platform: in pl_menu3 even commands_runtime_mac wins over plain commands.
TEST_F(JmenuTest, PlatformLabelsAndEditionLists) {
  build(R"({"commands":[
      {"message":"pl_a","label_mac":"Mac A"},
      {"message":"pl_b","label":"Plain B","label_mac":"Mac B"},
      {"message":"pl_c","label":"C","flags_mac":17}],
    "menus":[
      {"id":"pl_menu","label":"<apple>","commands":["pl_a"],"commands_runtime":["pl_b","pl_c"]},
      {"id":"pl_menu2","label":"M2","commands_mac":["pl_a"]},
      {"id":"pl_menu3","label":"M3","commands_runtime_mac":["pl_c"],"commands":["pl_a"]}]})");
  EXPECT_EQ(jcommand_lookup(S("pl_a"))->label, S("Mac A"));
  EXPECT_EQ(jcommand_lookup(S("pl_b"))->label, S("Plain B"));
  EXPECT_EQ(jcommand_lookup(S("pl_c"))->state, 1);
  t_jmenu *m = jmenu_lookup(S("pl_menu"));
  EXPECT_EQ(native_texts(m->native), (std::vector<std::string>{"Plain B", "C"}));
  // The label "<apple>" is not shown as text; the native title is a single byte.
  EXPECT_EQ(m->native->title, std::string(1, '\x14'));
  EXPECT_EQ(native_texts(jmenu_lookup(S("pl_menu2"))->native), (std::vector<std::string>{"Mac A"}));
  EXPECT_EQ(native_texts(jmenu_lookup(S("pl_menu3"))->native), (std::vector<std::string>{"C"}));
}

// The list is filled by hand with a string object in place of a symbol. Commands are looked up by
// symbol, so without the conversion the name would match nothing and the menu would stay empty.
TEST_F(JmenuTest, StringObjectsInListsBecomeSymbols) {
  jcommand_new(S("so_cmd"), S("Str"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, S("id"), S("so_menu"));
  t_atom names[1];
  atom_setobj(names, string_new("so_cmd"));
  dictionary_appendatoms(d, S("commands"), 1, names);
  t_jmenu *m = jmenu_fromdictionary(d);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(native_texts(m->native), (std::vector<std::string>{"Str"}));
  object_free(d);
}

TEST_F(JmenuTest, DuplicateCommandPrintsAndTheNewerWins) {
  // The duplicate warning goes to standard output and not to the console, so ConsoleCapture is of
  // no use here.
  testing::internal::CaptureStdout();
  t_jcommand *a = jcommand_new(S("dup_cmd"), S("Old"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  t_jcommand *b = jcommand_new(S("dup_cmd"), S("New"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("jcommand_new: duplicate command for dup_cmd"), std::string::npos);
  // The older command is neither reused nor returned again: two objects exist, and only the table
  // entry moves to the newer one.
  EXPECT_NE(a, b);
  EXPECT_EQ(jcommand_lookup(S("dup_cmd")), b);
}

// Modifiers add up as shift 1, opt or alt 2 and ctrl 4, in whatever order they are written: "shift
// ctrl N" gives 1 + 4 = 5 and "ctrl alt shift ," gives 7. A named key such as "del" sets a glyph
// beside its key code.
TEST_F(JmenuTest, ShortcutTexts) {
  struct Case {
    const char *text;
    long key;
    short has, modifiers, glyph;
  };
  static const Case kCases[] = {
      {"shift ctrl N", 'N', 1, 5, 0}, {"opt del", 9, 1, 2, 23}, {"", 0, 0, 0, 0},
      {"alt shift K", 'K', 1, 3, 0},  {"W", 'W', 1, 0, 0},      {"ctrl alt shift ,", ',', 1, 7, 0},
  };
  t_jcommand *c = jcommand_new(S("sc_cmd"), S("S"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  // One command serves all cases, so each text must overwrite what the one before left. The empty
  // text comes right after "opt del" and has to bring key 9, modifiers 2 and glyph 23 back to 0.
  for (const Case &k : kCases) {
    jcommand_setshortcut(c, k.text);
    EXPECT_EQ(c->shortcut.key, k.key) << k.text;
    EXPECT_EQ(c->shortcut.has, k.has) << k.text;
    EXPECT_EQ(c->shortcut.modifiers, k.modifiers) << k.text;
    EXPECT_EQ(c->shortcut.glyph, k.glyph) << k.text;
  }
  /* on the native item: the glyph instead of the key, modifiers kept */
  jcommand_setshortcut(c, "opt del");
  t_jmenu *m = jmenu_new(S("sc_menu"), S("SC"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  jmenu_add(m, c);
  EXPECT_EQ(m->native->items[0].glyph, 23);
  EXPECT_EQ(m->native->items[0].key, 0);
  EXPECT_EQ(m->native->items[0].modifiers, 2);
}

// The menu's own name already resolves while its list is being read, which is why the line speaks
// of a cycle and not of an undefined name. Only the entry that names the menu is dropped; cy_cmd
// stays, in the record and in the native menu alike.
TEST_F(JmenuTest, SelfNamingMenuIsRefusedAsACycle) {
  ConsoleCapture console;
  build(R"({"commands":[{"message":"cy_cmd","label":"C"}],
    "menus":[{"id":"cy_menu","label":"Cy","commands":["cy_cmd","cy_menu"]}]})");
  t_jmenu *m = jmenu_lookup(S("cy_menu"));
  ASSERT_NE(m, nullptr);
  auto texts = console.texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "jmenu: cy_menu: submenu cycle"), 1);
  EXPECT_EQ(m->items->size(), 1u);
  EXPECT_EQ(sysmenu_itemsubcount(m->native), 1);
  // Clearing by command removes the items made from that command, here the only one, and leaves
  // the menu itself in place.
  jmenu_clearcommands(m, jcommand_lookup(S("cy_cmd")));
  EXPECT_EQ(m->items->size(), 0u);
}

// Nothing is bound to en_nobody, so each enumeration gives the single item "standin". Without flag
// 8 it takes the place of the command's own item, and "Plain" is not shown. With flag 8 the
// command keeps an item labelled "Sub", and the enumeration goes into a menu named after the
// command with "_submenu" added.
TEST_F(JmenuTest, EnumerationsStandInAndSubmenu) {
  build(R"({"commands":[
      {"message":"en_plain","label":"Plain","enummsg":"listsomething","enumtarget":"en_nobody"},
      {"message":"en_sub","label":"Sub","enummsg":"listsomething","enumtarget":"en_nobody","flags":8}],
    "menus":[{"id":"en_menu","label":"En","commands":["en_plain","en_sub"]}]})");
  t_jmenu *m = jmenu_lookup(S("en_menu"));
  EXPECT_EQ(native_texts(m->native), (std::vector<std::string>{"standin", "Sub"}));
  t_jmenu *sub = jmenu_lookup(S("en_sub_submenu"));
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->flags & JMENU_ENUMERATED);
  EXPECT_EQ(native_texts(sub->native), (std::vector<std::string>{"standin"}));
  EXPECT_EQ(m->native->items[1].submenu, sub->native);
  t_jmenuitem *parent = m->items->at(1);
  // The item that opens the submenu remains a command item, although its native item carries a
  // submenu.
  EXPECT_EQ(parent->kind, JMENUITEM_COMMAND);
  EXPECT_TRUE(parent->flags & 1);
  /* rebuilding keeps one parent item and one submenu */
  jmenu_command_invalidate(S("en_sub"), nullptr, nullptr);
  EXPECT_EQ(native_texts(m->native), (std::vector<std::string>{"standin", "Sub"}));
  EXPECT_EQ(native_texts(jmenu_lookup(S("en_sub_submenu"))->native), (std::vector<std::string>{"standin"}));
}

/* an enumeration source that lists one folder */
short g_folder;
// Receives the files behind the enumerated item ids, for jmenu_enumerate_getfile. Like g_folder it
// is a global because list_folder gets only the menu and the command, and both must be set before
// the menu is built, as building it already calls list_folder.
t_hashtab *g_table;
// Sent as the command's enummsg to the object bound to its enumtarget, on the first build and
// again after each invalidation. It adds the items to the menu itself, so its return value carries
// nothing.
void *list_folder(t_object *, t_jmenu *menu, t_jcommand *command) {
  jmenu_enumerate_path(menu, command, g_folder, 1 | 2 | 4, nullptr, 0, g_table);
  return nullptr;
}

// Collects the ids of command items only. The entry for a subfolder is not among them: a menu
// showing a.txt, b.txt and sub gives two ids.
std::vector<long> item_ids(t_jmenu *m) {
  std::vector<long> ids;
  for (t_jmenuitem *i : *m->items)
    if (i->kind == JMENUITEM_COMMAND && i->id) ids.push_back(i->id);
  return ids;
}

TEST_F(JmenuTest, FolderEnumerationRebuildsWithFreshIds) {
  TempDir dir;
  dir.write("b.txt", "x");
  dir.write("a.txt", "x");
  dir.write(".hidden", "x");
  std::filesystem::create_directory(dir.file("sub"));
  std::ofstream(dir.file("sub/inner.txt")) << "x";
  /* a link back up the tree is not followed */
  symlink(dir.path().c_str(), dir.file("sub/loop").c_str());
  g_folder = dir.id();
  g_table = hashtab_new(0);
  t_class *c = class_new("menutestfolder", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(c, (method)(void (*)(void))list_folder, "listfolder", ATOM_UNTYPED, 0);
  auto *source = (t_object *)object_alloc(c);
  // The enumeration target is found through its symbol, so the object has to be bound before the
  // interface is built.
  S("fe_source")->s_thing = source;
  build(R"({"commands":[{"message":"fe_cmd","label":"Files","enummsg":"listfolder","enumtarget":"fe_source"}],
    "menus":[{"id":"fe_menu","label":"Fe","commands":["fe_cmd"]}]})");
  t_jmenu *m = jmenu_lookup(S("fe_menu"));
  auto texts = native_texts(m->native);
  // Sorted because the test makes no claim about the order in which the folder is listed. The
  // hidden file is absent, files gain "...", and the subfolder appears under its bare name as a
  // submenu.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"a.txt...", "b.txt...", "sub"}));
  t_jmenu *sub = jmenu_lookup(S("enumeratepath_sub"));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(native_texts(sub->native), (std::vector<std::string>{"inner.txt..."}));
  EXPECT_EQ(sub->flags & 3, 3);
  std::vector<long> before = item_ids(m);
  ASSERT_EQ(before.size(), 2u);
  char name[ZEK_FILENAME_CHARS];
  short path = 0;
  t_fourcc type = 0;
  // Zero means found, anything else that the id is unknown.
  ASSERT_EQ(jmenu_enumerate_getfile(g_table, before[0], &type, name, &path, nullptr), 0);
  EXPECT_EQ(path, g_folder);
  EXPECT_NE(jmenu_enumerate_getfile(g_table, 999999, &type, name, &path, nullptr), 0);

  dir.write("c.txt", "x");
  jmenu_command_invalidate(S("fe_cmd"), nullptr, nullptr);
  std::vector<long> after = item_ids(m);
  // The rebuild replaces the old items instead of adding to them: with c.txt there are three ids,
  // not five.
  EXPECT_EQ(after.size(), before.size() + 1);
  for (long id : after) EXPECT_EQ(std::count(before.begin(), before.end(), id), 0) << id;
  // Old ids must lead nowhere after a rebuild. Were they reused, an id kept from before could open
  // a different file.
  for (long id : before) EXPECT_EQ(jmenuitem_fromid(id), nullptr);
  /* renumbered from 1 */
  long n = 0;
  for (t_jmenuitem *i : *m->items) EXPECT_EQ(i->index, ++n);
  // Unbound before the object is freed, so that the symbol never points to freed memory.
  S("fe_source")->s_thing = nullptr;
  object_free(source);
}

// Item ids come from one counter shared by all menus, so the item added to the second menu gets
// the id after that of the first.
TEST_F(JmenuTest, ItemIdsGrowAndMenusWithBitOneLeaveTheCommand) {
  t_jcommand *c = jcommand_new(S("id_cmd"), S("I"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  t_jmenu *keep = jmenu_new(S("id_keep"), S("K"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  t_jmenu *leave = jmenu_new(S("id_leave"), S("L"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(sysmenu_getid(leave->native), sysmenu_getid(keep->native) + 1);
  leave->flags |= JMENU_LEAVES;
  long a = jmenu_addenum(keep, c, "one");
  long b = jmenu_addenum(leave, c, "two");
  EXPECT_GT(a, 0);
  EXPECT_EQ(b, a + 1);
  jmenu_add(keep, c);
  jmenu_add(leave, c);
  // Each menu has received two items from the command but stands in its list once.
  EXPECT_EQ(c->menus->size(), 2u);
  // A null menu means every menu of the command. Both lose their items, but keep remains in the
  // command's list and can be filled again, while JMENU_LEAVES takes the other menu out of it.
  jmenu_clearenums(nullptr, c);
  EXPECT_EQ(*c->menus, std::vector<t_jmenu *>{keep});
  EXPECT_EQ(sysmenu_itemcount(keep->native), 0);
  // Clearing does not hand ids back: the next one is still higher than the last given.
  EXPECT_GT(jmenu_addenum(keep, c, "three"), b);
}

TEST_F(JmenuTest, ToolbarsFindCommandsAndMenuDefaults) {
  build(R"({"commands":[{"message":"tb_a","label":"A"},{"message":"tb_b","label":"B"}],
    "menus":[{"id":"tb_menu","label":"TM","commands":["tb_b","tb_a"]}],
    "toolbars":[{"id":"tb_bar","commands":["tb_a","tb_menu","tb_unknown"]}]})");
  t_jtoolbar *t = jtoolbar_lookup(S("tb_bar"));
  ASSERT_NE(t, nullptr);
  // The unknown name takes no place, so three names give two items. A menu on a toolbar also
  // brings its default command, here tb_b because it is first in the menu.
  ASSERT_EQ(t->items->size(), 2u);
  EXPECT_EQ(t->items->at(0)->command, jcommand_lookup(S("tb_a")));
  EXPECT_EQ(t->items->at(1)->menu, jmenu_lookup(S("tb_menu")));
  EXPECT_EQ(t->items->at(1)->command, jcommand_lookup(S("tb_b")));
  EXPECT_EQ(jtoolbar_appendcommand(t, S("tb_none")), -1);
}

// Needs the application menu in its starting state, so a test that ties a menu to it earlier in
// the same process must undo that.
TEST_F(JmenuTest, PreferencesItemTiesTheMenuToTheApplicationMenu) {
  t_sysmenu *app = zek::sysmenu_appmenu();
  std::vector<std::string> before = native_texts(app);
  ASSERT_EQ(before, (std::vector<std::string>{"About Zek", "Preferences...", "-", "Quit Zek"}));
  EXPECT_FALSE(app->items[1].enabled);
  build(R"({"commands":[{"message":"preferences","label":"Preferences..."},{"message":"ti_more","label":"More"}],
    "menus":[{"id":"ti_menu","label":"Tied","commands":["preferences","ti_more","-"]}]})");
  EXPECT_EQ(native_texts(app),
            (std::vector<std::string>{"About Zek", "-", "Preferences...", "-", "More", "-", "-", "Quit Zek"}));
  // The built-in item has moved from position 1 to 2, because a separator now stands between it
  // and the About item. It is enabled now that a command stands behind it.
  EXPECT_TRUE(app->items[2].enabled);
  EXPECT_EQ(app->items[2].cmdid, SYSMENU_CMD_PREFERENCES);
  // The items live in the application menu, so the menu's own native menu stays empty.
  EXPECT_EQ(sysmenu_itemcount(jmenu_lookup(S("ti_menu"))->native), 0);
}

TEST_F(JmenuTest, HelpMenuNamedAgainIsMergedOnce) {
  t_sysmenu *help = nullptr;
  sysmenu_gethelp(&help);
  // The Help menu belongs to the system and may already hold items, so the counts below are
  // relative to this one.
  long before = sysmenu_itemcount(help);
  // each merge copied the whole Help menu into itself, doubling it: a
  // bar naming it forty times ran out of memory
  build(R"({"commands":[{"message":"hm_a","label":"A"},{"message":"hm_b","label":"B"}],
    "menus":[{"id":"helpmenu","label":"Help","commands":["hm_a","hm_b"]}],
    "menubar":{"id":"hm_bar","menus":["helpmenu","helpmenu","helpmenu","helpmenu"]}})");
  EXPECT_EQ(sysmenu_itemcount(help), before + 2);
  // A different bar naming the same menu must not merge it a second time either.
  t_jmenubar *again = jmenubar_new(S("hm_again"), 0, nullptr);
  jmenubar_addmenu(again, jmenu_lookup(S("helpmenu")));
  EXPECT_EQ(sysmenu_itemcount(help), before + 2);
  object_free(again);
}

TEST_F(JmenuTest, FreedObjectsLeaveTheTablesThatFindThem) {
  build(R"({"commands":[{"message":"fr_a","label":"A","attributes":[{"name":"fr_k","type":"index"}]}],
    "menus":[{"id":"fr_menu","label":"F","commands":["fr_a"]}],
    "toolbars":[{"id":"fr_bar","commands":["fr_a"]}]})");
  t_jcommand *a = jcommand_lookup(S("fr_a"));
  ASSERT_NE(a, nullptr);
  // Read now, because the command can't be asked for it once it is freed.
  long id = a->cmdid;
  ASSERT_EQ(jcommand_fromid(id), a);
  object_free(a);
  EXPECT_EQ(jcommand_lookup(S("fr_a")), nullptr);
  EXPECT_EQ(jcommand_fromid(id), nullptr);
  auto &order = zek::jmenu_tables().command_order;
  // Compares the address only; the freed command is not read.
  EXPECT_EQ(std::count(order.begin(), order.end(), a), 0);
  /* a pass over all commands must not meet the freed one */
  jmenu_command_enableall_fortarget(S("zek"), 1);
  t_jtoolbar *t = jtoolbar_lookup(S("fr_bar"));
  ASSERT_NE(t, nullptr);
  object_free(t);
  EXPECT_EQ(jtoolbar_lookup(S("fr_bar")), nullptr);
}

TEST_F(JmenuTest, AnOlderMergedHelpMenuFreedLeavesTheNewerReference) {
  t_sysmenu *help = nullptr;
  sysmenu_gethelp(&help);
  // Both interfaces below change the system's Help menu, so the mark lets the end of the test put
  // it back.
  zek::JmenuMark mark = zek::jmenu_mark();
  build(R"({"commands":[{"message":"hr_a","label":"A"}],
    "menus":[{"id":"helpmenu","label":"Help","commands":["hr_a"]}],
    "menubar":{"id":"hr_bar","menus":["helpmenu"]}})");
  t_jmenu *older = jmenu_lookup(S("helpmenu"));
  // Names no commands of its own: hr_a is found from the first interface. Its helpmenu takes over
  // the name and the native Help menu, leaving the older record reachable only by pointer.
  build(R"({"menus":[{"id":"helpmenu","label":"Help","commands":["hr_a"]}],
    "menubar":{"id":"hr_bar2","menus":["helpmenu"]}})");
  t_jmenu *newer = jmenu_lookup(S("helpmenu"));
  ASSERT_NE(older, newer);
  ASSERT_EQ(zek::jmenu_fromnative(help), newer);
  /* as an owner frees a menu: its items first, which the record leaves */
  for (t_jmenuitem *i : *older->items) delete i;
  delete older->items;
  // Cleared so that freeing the record does not meet the deleted list.
  older->items = nullptr;
  object_free(older);
  // A freed menu may clear the native menu's link only while that link is its own; otherwise the
  // newer menu would be lost from Help.
  EXPECT_EQ(zek::jmenu_fromnative(help), newer);
  zek::jmenu_rollback(mark);
}

TEST_F(JmenuTest, RollbackTakesEverythingBackToTheMark) {
  t_sysmenu *app = zek::sysmenu_appmenu(), *help = nullptr;
  sysmenu_gethelp(&help);
  zek::JmenuMark mark = zek::jmenu_mark();
  std::vector<std::string> app_before = native_texts(app), help_before = native_texts(help);
  t_sysmenubar *b = sysmenu_getbar();
  // The list is copied because the bar obtained here is destroyed on the next line. The menus it
  // points to are not touched.
  std::vector<t_sysmenu *> bar_before = b->menus;
  sysmenu_destroybar(b);
  // Held by reference, so the sizes read after the rollback are the current ones, while those
  // saved below are copies.
  auto &t = zek::jmenu_tables();
  size_t commands = t.commands.size(), menus = t.menus.size(), ids = t.item_ids.size();
  long next_item = t.next_item_id;
  short next_menu = t.next_menu_id;
  /* names given twice leave the older objects out of the tables: they
     must go as well */
  build(R"({"commands":[{"message":"preferences","label":"Prefs"},{"message":"rb_a","label":"A"},
      {"message":"rb_a","label":"A2"},{"message":"rb_e","enummsg":"x","flags":8}],
    "menus":[{"id":"rb_tied","commands":["preferences","rb_a"]},{"id":"rb_sub","commands":["rb_a"]},
      {"id":"rb_sub","commands":["rb_a","rb_e"]},{"id":"rb_top","label":"Top","commands":["rb_sub","-","rb_a"]},
      {"id":"helpmenu","commands":["rb_a"]}],
    "menubar":{"menus":["rb_top","helpmenu"]},
    "toolbars":[{"id":"rb_tb","commands":["rb_a"]},{"id":"rb_tb","commands":["rb_top"]}]})");
  ASSERT_NE(jmenu_lookup(S("rb_top")), nullptr);
  // Makes sure the interface really changed something; otherwise the comparisons after the
  // rollback would prove nothing.
  ASSERT_NE(native_texts(app), app_before);
  zek::jmenu_rollback(mark);
  for (const char *n : {"rb_a", "rb_e"}) EXPECT_EQ(jcommand_lookup(S(n)), nullptr) << n;
  // rb_e_submenu appears in no list above: it is made for rb_e, which has flag 8.
  for (const char *n : {"rb_tied", "rb_sub", "rb_top", "rb_e_submenu"}) EXPECT_EQ(jmenu_lookup(S(n)), nullptr) << n;
  EXPECT_EQ(jtoolbar_lookup(S("rb_tb")), nullptr);
  EXPECT_EQ(t.commands.size(), commands);
  EXPECT_EQ(t.menus.size(), menus);
  EXPECT_EQ(t.item_ids.size(), ids);
  // Unlike clearing a menu, a rollback also returns the counters, so the same ids are given out
  // again.
  EXPECT_EQ(t.next_item_id, next_item);
  EXPECT_EQ(t.next_menu_id, next_menu);
  EXPECT_EQ(native_texts(app), app_before);
  EXPECT_EQ(native_texts(help), help_before);
  b = sysmenu_getbar();
  EXPECT_EQ(b->menus, bar_before);
  sysmenu_destroybar(b);
  /* the native menus went too: their ids are free for the next interface */
  EXPECT_EQ(sysmenu_menufromid(next_menu), nullptr);
}

} // namespace
