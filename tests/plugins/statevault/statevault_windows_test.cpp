/* statevault's client and storage windows: rows flat and as a tree, the
   cells of both tables (text, value, component, menu, colour, style),
   edits reaching the store, slot columns following stores, and the
   window's rectangle kept across a close. */
#include <cmath>
#include <string>
#include <vector>

#include "plugins/statevault/statevault.h"
#include "tests/plugins/statevault_fixture.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_jpatcher_api.h"

using svtest::Store;
using svtest::settle;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

class StatevaultWindows : public svtest::StatevaultTest {
 protected:
  /* the data view of the store's window, opened by its message */
  t_jdataview *open(Store &s, const char *msg) {
    // Opening takes a queue pass, so the window is asked for after settle() through the message's
    // name with "_get", such as "clientwindow_get". No window gives null, which the callers assert
    // on. The member box is left pointing at the viewer of the window opened last.
    s.run(msg);
    settle();
    t_object *w = (t_object *)object_method(s.x, S((std::string(msg) + "_get").c_str()));
    if (!w) return nullptr;
    box = (t_object *)object_method(w, S("getviewer"));
    return box ? (t_jdataview *)object_attr_getobj(box, S("dv")) : nullptr;
  }
  std::vector<std::string> texts(t_jdataview *dv, const char *col) {
    std::vector<std::string> out;
    // Goes by position and turns each into a row id, so the result is in the order the table
    // shows.
    for (long i = 0, n = jdataview_getnumrows(dv); i < n; i++) out.push_back(text(dv, col, jdataview_id2row(dv, i)));
    return out;
  }
  static std::string text(t_jdataview *dv, const char *col, void *row) {
    // Starts as an empty string, so a cell that writes nothing reads as "".
    char buf[512] = {0};
    jdataview_getcelltext(dv, S(col), row, buf, sizeof buf);
    return buf;
  }
  // Row ids are the store's t_pattritem pointers, which lets tests read the item behind a row. The
  // match is on the item's name, not its path, and the first one wins.
  void *row_named(t_jdataview *dv, const char *name) {
    for (long i = 0, n = jdataview_getnumrows(dv); i < n; i++) {
      auto *it = (t_pattritem *)jdataview_id2row(dv, i);
      if (it && it->name == S(name)) return it;
    }
    return nullptr;
  }
  std::vector<std::string> columns(t_jdataview *dv) {
    std::vector<std::string> out;
    for (long i = 0, n = jdataview_getnumcolumns(dv); i < n; i++)
      out.push_back(jcolumn_getname(jdataview_getnthcolumn(dv, i))->s_name);
    return out;
  }
  t_object *box = nullptr;
};

TEST_F(StatevaultWindows, ClientRowsFlatAndAsATree) {
  svtest::client(patcher, "top", 1);
  t_object *sub = svtest::subpatcher(patcher, "sub");
  svtest::client(sub, "level", 2);
  Store s(patcher, "statevault vault");
  settle();
  // The alias appears in brackets after the name, both in the tree and in the flat list.
  s.run("alias sub::level lead");
  t_jdataview *dv = open(s, "clientwindow");
  ASSERT_TRUE(dv);
  EXPECT_EQ(texts(dv, "name"), (std::vector<std::string>{"top", "sub", "level (lead)"}));
  void *level = row_named(dv, "level");
  ASSERT_TRUE(level);
  // One level below the top is indented by 15, and the same row in the flat list by 0.
  EXPECT_EQ(jdataview_getcellindent(dv, S("name"), level), 15.0);
  EXPECT_EQ(text(dv, "data", level), "2");
  EXPECT_EQ(text(dv, "data", row_named(dv, "sub")), "") << "a parent row shows only a non-zero priority";
  // Flat drops the parent row "sub" and shows the path as text. The item's own name stays "level",
  // so row_named() still finds it.
  object_attr_setlong(s.x, S("flat"), 1);
  settle();
  EXPECT_EQ(texts(dv, "name"), (std::vector<std::string>{"top", "sub::level (lead)"}));
  EXPECT_EQ(jdataview_getcellindent(dv, S("name"), row_named(dv, "level")), 0.0);
  EXPECT_TRUE(jcolumn_getsortable(jdataview_getnamedcolumn(dv, S("name"))));
  EXPECT_FALSE(jcolumn_getsortable(jdataview_getnamedcolumn(dv, S("interp_arg"))));
  t_object *wp = jbox_get_patcher(box);
  ASSERT_TRUE(wp);
  EXPECT_EQ(std::string(object_attr_getsym(wp, S("title"))->s_name), "Client Objects [vault]");
}

TEST_F(StatevaultWindows, ClientCellsAndEdits) {
  svtest::Client *c = svtest::client(patcher, "knob", 5);
  Store s(patcher, "statevault");
  settle();
  t_jdataview *dv = open(s, "clientwindow");
  ASSERT_TRUE(dv);
  auto *it = (t_pattritem *)row_named(dv, "knob");
  ASSERT_TRUE(it);
  /* the interp menu and its kinds: item 5 is kind 6, kind 5 reads as item 0 */
  t_atom menu[8];
  // Goes in as the room in menu and comes back as the number of items.
  long n = 8;
  char *enabled = nullptr;
  jdataview_getcellmenu(dv, S("interp"), it, &n, menu, &enabled);
  ASSERT_EQ(n, 6);
  EXPECT_EQ(atom_getsym(menu + 4), S("exponential curve"));
  EXPECT_EQ(atom_getsym(menu + 5), S("table"));
  // The array of enabled flags may be left null; when it is set, the caller frees it.
  if (enabled) sysmem_freeptr(enabled);
  /* an indexed menu: it shows the word of its item, not the item's number */
  long options = -1;
  EXPECT_EQ(jdataview_getcellcomponent(dv, jdataview_colname2id(dv, S("interp")), jdataview_row2id(dv, it), &options),
            5);
  EXPECT_EQ(options, 1);
  // Item numbers and kinds part ways at the end: item 5 is stored as kind 6 and read back as value
  // 5. Item 9 is outside the menu and falls back to kind 0, "none".
  struct Case {
    long item, kind;
    const char *word;
    long value;
  } cases[] = {{0, 0, "none", 0}, {1, 1, "linear", 1}, {4, 4, "exponential curve", 4}, {5, 6, "table", 5}, {9, 0, "none", 0}};
  for (const Case &k : cases) {
    t_atom a;
    atom_setlong(&a, k.item);
    jdataview_setcellvalue(dv, S("interp"), it, 1, &a);
    EXPECT_EQ(it->interp, k.kind) << k.item;
    EXPECT_EQ(text(dv, "interp", it), k.word) << k.item;
    t_atom v[4];
    // Set again on each pass, because the call replaces the room in v with the number of atoms it
    // wrote.
    long vn = 4;
    jdataview_getcellvalue(dv, S("interp"), it, &vn, v);
    ASSERT_EQ(vn, 1);
    EXPECT_EQ(atom_getlong(v), k.value) << k.item;
  }
  // No menu item in the cases above yields kind 5, so it is written straight into the item. Its
  // cell shows the same word as kind 4.
  it->interp = 5;
  EXPECT_EQ(text(dv, "interp", it), "exponential curve");
  t_atom arg;
  atom_setfloat(&arg, 1.5);
  jdataview_setcellvalue(dv, S("interp_arg"), it, 1, &arg);
  EXPECT_EQ(text(dv, "interp_arg", it), "1.50");
  // Item 5, the table kind, is chosen before the argument becomes a symbol; up to here the
  // argument was a number, shown with two decimals.
  atom_setlong(&arg, 5);
  jdataview_setcellvalue(dv, S("interp"), it, 1, &arg);
  atom_setsym(&arg, S("curve"));
  jdataview_setcellvalue(dv, S("interp_arg"), it, 1, &arg);
  EXPECT_EQ(text(dv, "interp_arg", it), "curve");
  /* edits that go through the store */
  atom_setlong(&arg, 7);
  jdataview_setcellvalue(dv, S("priority"), it, 1, &arg);
  EXPECT_EQ(it->priority, 7);
  EXPECT_EQ(text(dv, "priority", it), "7");
  atom_setlong(&arg, 0);
  jdataview_setcellvalue(dv, S("active"), it, 1, &arg);
  EXPECT_EQ(it->active, 0);
  atom_setlong(&arg, 42);
  jdataview_setcellvalue(dv, S("data"), it, 1, &arg);
  // The priority and active edits can be read from the item at once. The data edit has to reach
  // the client's own value, so the queue runs first.
  settle();
  EXPECT_EQ(atom_getlong(c->value), 42);
  /* components: check box, label, menu */
  long opts = 0;
  // No row is passed here, so these columns must give their component without one.
  EXPECT_EQ(jdataview_getcellcomponent(dv, jdataview_colname2id(dv, S("active")), 0, &opts), 1);
  EXPECT_EQ(jdataview_getcellcomponent(dv, jdataview_colname2id(dv, S("priority")), 0, &opts), 2);
  EXPECT_EQ(jdataview_getcellcomponent(dv, jdataview_colname2id(dv, S("interp")), 0, &opts), 5);
}

TEST_F(StatevaultWindows, StorageColumnsLabelsAndFadeColours) {
  svtest::client(patcher, "knob", 5);
  Store s(patcher, "statevault");
  settle();
  t_jdataview *dv = open(s, "storagewindow");
  ASSERT_TRUE(dv);
  // No slot is stored yet, so there are no slot columns. The stores below come in the order 3, 1,
  // 2, while the columns must end up sorted by number.
  EXPECT_EQ(columns(dv), (std::vector<std::string>{"active", "name"}));
  s.run("store 3");
  s.run("store 1");
  s.run("store 2");
  settle();
  EXPECT_EQ(columns(dv), (std::vector<std::string>{"active", "name", "1", "2", "3"}));
  t_atom nm[2];
  atom_setlong(nm, 2);
  atom_setsym(nm + 1, S("verse"));
  object_method_typed(s.x, S("slotname"), 2, nm, nullptr);
  s.run("lock 2 1");
  settle();
  // Brackets around the number mark the locked slot, and its name follows the colon. Slot 1 is
  // neither locked nor named and shows its bare number.
  EXPECT_EQ(jcolumn_getlabel(jdataview_getnamedcolumn(dv, S("2")))->s_name, std::string("[2]: verse"));
  EXPECT_EQ(jcolumn_getlabel(jdataview_getnamedcolumn(dv, S("1")))->s_name, std::string("1"));
  void *row = row_named(dv, "knob");
  ASSERT_TRUE(row);
  EXPECT_EQ(text(dv, "3", row), "5");
  /* editing a slot cell replaces what the slot holds */
  t_atom v;
  atom_setlong(&v, 9);
  jdataview_setcellvalue(dv, S("3"), row, 1, &v);
  EXPECT_EQ(text(dv, "3", row), "9");
  /* a fade from 1 to 3 at a quarter: a quarter and three quarters of the way to white */
  s.run("recall 1 3 0.25");
  settle();
  t_jrgba a{}, b{}, other{};
  jdataview_getcellcolor(dv, S("1"), row, 0, &a);
  jdataview_getcellcolor(dv, S("3"), row, 0, &b);
  jdataview_getcellcolor(dv, S("name"), row, 0, &other);
  // The tint fades to white with the distance from each end: 0.84 + 0.16 * 0.25 = 0.88 for red in
  // slot 1, and 0.91 + 0.09 * 0.75 = 0.9775 for green in slot 3. The name column takes no part and
  // stays white.
  EXPECT_NEAR(a.red, 0.84 + (1 - 0.84) * 0.25, 1e-6);
  EXPECT_NEAR(a.blue, 0.54 + (1 - 0.54) * 0.25, 1e-6);
  EXPECT_NEAR(b.green, 0.91 + (1 - 0.91) * 0.75, 1e-6);
  EXPECT_EQ(other.red, 1.0);
  long style = 0, align = 0;
  jdataview_getcelltextstyle(dv, S("1"), row, &style, &align);
  // Slot 1 is an end of the fade and gets a style of its own. Slot 2 lies between the two numbers
  // but is not part of the fade, so it keeps 0.
  EXPECT_EQ(style, 2);
  // Cleared so that slot 1's style cannot carry over if the call leaves the value untouched.
  style = 0;
  jdataview_getcelltextstyle(dv, S("2"), row, &style, &align);
  EXPECT_EQ(style, 0);
  s.run("delete 3");
  settle();
  EXPECT_EQ(columns(dv), (std::vector<std::string>{"active", "name", "1", "2"}));
}

// Both windows are open while the client goes. The purge matters for the storage rows, because the
// item of a deleted client can outlive it for the sake of its stored slot.
TEST_F(StatevaultWindows, DeletedClientLeavesBothTables) {
  svtest::client(patcher, "keep", 1);
  svtest::Client *gone = svtest::client(patcher, "gone", 2);
  Store s(patcher, "statevault");
  settle();
  s.run("store 1");
  t_jdataview *client = open(s, "clientwindow");
  // This replaces the member box, so the two views are kept in variables of their own.
  t_jdataview *storage = open(s, "storagewindow");
  ASSERT_TRUE(client && storage);
  EXPECT_EQ(jdataview_getnumrows(client), 2);
  object_free(gone);
  settle();
  s.run("purge");
  settle();
  EXPECT_EQ(texts(client, "name"), (std::vector<std::string>{"keep"}));
  EXPECT_EQ(texts(storage, "name"), (std::vector<std::string>{"keep"}));
  EXPECT_EQ(texts(storage, "1"), (std::vector<std::string>{"1"}));
}

TEST_F(StatevaultWindows, TitleIsTextAndCutOnACharacterBoundary) {
  Store s(patcher, "statevault");
  settle();
  /* a quote or "@" in the name stays text in the title */
  object_attr_setsym(s.x, S("name"), S("a\" @bgcolor 0 0 0 1"));
  settle();
  ASSERT_TRUE(open(s, "storagewindow"));
  // The name is read back and not repeated as a literal, so the title is compared with whatever
  // the store made of the text.
  t_symbol *name = object_attr_getsym(s.x, S("name"));
  EXPECT_EQ(std::string(object_attr_getsym(jbox_get_patcher(box), S("title"))->s_name),
            "Storage Slots [" + std::string(name->s_name) + "]");
  s.run("storage_close");
  std::string longname = "x";
  while (longname.size() < 1100) longname += "\xC3\xA9";
  // The name is 1 + 550 * 2 = 1101 bytes, so the title cannot fit in 1023. The lower bound of 1000
  // shows that the title was shortened and not thrown away. A title ending in 0xC3 would hold the
  // first half of a two-byte character.
  object_attr_setsym(s.x, S("name"), S(longname.c_str()));
  settle();
  ASSERT_TRUE(open(s, "clientwindow"));
  std::string title = object_attr_getsym(jbox_get_patcher(box), S("title"))->s_name;
  EXPECT_LE(title.size(), 1023u);
  EXPECT_GT(title.size(), 1000u);
  EXPECT_NE((unsigned char)title.back(), 0xC3) << "a character is never split";
}

TEST_F(StatevaultWindows, ClosedWindowReopensAtItsRectangleAndGoesWithTheStore) {
  svtest::client(patcher, "knob", 5);
  // Made with new, so that the test can delete the store before the body ends.
  auto *s = new Store(patcher, "statevault");
  settle();
  ASSERT_TRUE(open(*s, "clientwindow"));
  t_object *w = (t_object *)object_method(s->x, S("clientwindow_get"));
  ASSERT_TRUE(w);
  t_object *p = jbox_get_patcher(box);
  t_rect moved = {10, 20, 300, 200}, got = {};
  // The position belongs to the patcher's view when there is one, otherwise to the patcher.
  // Reading it back below makes the same choice.
  if (t_object *view = jpatcher_get_firstview(p)) patcherview_set_rect(view, &moved);
  else jpatcher_set_rect(p, &moved);
  s->run("client_close");
  settle();
  EXPECT_FALSE(object_method(s->x, S("clientwindow_get")));
  ASSERT_TRUE(open(*s, "clientwindow"));
  // Fetched again, because the reopened window has its own patcher and the earlier pointer belongs
  // to the closed one.
  p = jbox_get_patcher(box);
  if (t_object *view = jpatcher_get_firstview(p)) patcherview_get_rect(view, &got);
  else jpatcher_get_rect(p, &got);
  EXPECT_EQ(got.x, 10);
  EXPECT_EQ(got.width, 300);
  s->run("client_close");
  ASSERT_TRUE(open(*s, "storagewindow"));
  delete s; /* the store takes its open window with it (ASan) */
  // Runs the queue once more after the store is gone, so leftover work that still refers to it
  // would show up here.
  settle();
}

}  // namespace
