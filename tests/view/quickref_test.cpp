/* The box quick-reference and object-list menus, answered by the test:
   what a user-interface box and an object box list, a chosen "bang"
   making a connected button above, an attribute making a message box in
   text editing with its placeholders highlighted, and the object list
   putting the chosen class into the box, past 199 classes too. */
#include <set>

#include "patcher/editing/quickref.h"
#include "tests/support/figure_box.h"
#include "tests/view/box_queries.h"
#include "tests/view/view_fixture.h"
#include "zek/zek_finder.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchline.h"

using namespace viewtest;
using zek::quickref::Item;

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

// A static inside the function is built on first use, so it does not depend on the order in which
// globals are initialised.
std::vector<std::string> &heard() {
  static std::vector<std::string> l;
  return l;
}
void v_begin(t_object *, t_object *) { heard().push_back("begineditbox"); }
void v_caret(t_object *, long pos) { heard().push_back("caret " + std::to_string(pos)); }
void v_region(t_object *, long a, long b) {
  heard().push_back("highlight " + std::to_string(a) + " " + std::to_string(b));
}

/* a stand-in for the view's "insertboxtext" */
struct Inserted {
  t_object ob;
};
void ins_insert(Inserted *, t_object *, t_symbol *cls) { heard().push_back(std::string("insert ") + cls->s_name); }

// gtest builds a new fixture for each test, and members are initialised in order of declaration:
// patcher has to stay above view, which is made from it.
struct Menus : ::testing::Test {
  t_object *patcher = test_patcher();
  t_object *view = make_view(patcher);
  // Runs once, before the first fixture is built. The methods go on the patcherview class itself,
  // so that the editing calls made to any view here are written to heard() instead of opening an
  // editor.
  static void SetUpTestSuite() {
    t_class *c = class_findbyname(S("nobox"), S("patcherview"));
    class_addmethod(c, (method)v_begin, "begineditbox", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)v_caret, "seteditboxcaretposition", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)v_region, "seteditboxhighlightedregion", ATOM_UNTYPED, 0);
    figurebox_class("qrfig", 0);
  }
  void SetUp() override {
    heard().clear();
    component(view)->setSize(400, 300);
  }
  void TearDown() override {
    // The answer is global and may hold references to a test's local variables, so it must not
    // stay set after the test. The view is then freed before its patcher.
    zek::quickref::setTestMenuAnswer(nullptr);
    object_free(view);
    object_free(patcher);
  }
  std::vector<t_object *> boxes() { return boxes_of(patcher); }
  static t_rect rect(t_object *b) { return patching_rect(b); }
  /* a cord from outlet 0 of from to that inlet of to */
  bool connected(t_object *from, t_object *to, long inlet) {
    // Walks all patch cords of the patcher and needs both ends and both numbers to match, so a
    // cord into another inlet does not count.
    for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l))
      if (jpatchline_get_box1(l) == from && jpatchline_get_box2(l) == to && jpatchline_get_outletnum(l) == 0 &&
          jpatchline_get_inletnum(l) == inlet)
        return true;
    return false;
  }
};

/* the items of the last menu that dismiss_and_keep answered */
std::vector<Item> &kept() {
  static std::vector<Item> k;
  return k;
}
// Copies the items, since the list belongs to the menu, and answers 0, which chooses nothing.
void dismiss_and_keep() {
  zek::quickref::setTestMenuAnswer([](const std::vector<Item> &items) {
    kept() = items;
    return 0L;
  });
}
// An item with id 0 cannot be chosen, as 0 means dismissed, so those items are the headings.
std::vector<std::string> headers(const std::vector<Item> &items) {
  std::vector<std::string> out;
  for (const Item &i : items)
    if (!i.id) out.push_back(i.text);
  return out;
}

}  // namespace

TEST_F(Menus, AUserInterfaceBoxListsOnlyItsOwnParts) {
  t_object *ui = (t_object *)figurebox(patcher, "qrfig", 100, 100, 40, 40);
  dismiss_and_keep();
  jbox_quickref_show(ui, view, 0, 0);
  std::vector<std::string> h = headers(kept());
  // Fatal, because front() and back() on an empty vector are undefined.
  ASSERT_FALSE(h.empty());
  EXPECT_EQ(h.front(), "Attributes:");
  EXPECT_EQ(h.back(), "Actions:");
  for (const std::string &s : h) EXPECT_EQ(s.find("Box "), std::string::npos) << s;
  EXPECT_EQ(boxes().size(), 1u) << "dismissed: nothing made";
}

TEST_F(Menus, AnObjectBoxListsTheBoxPartFirstOnlyWithFlags) {
  t_object *pack = text_box(patcher, "pack 0 0", 100, 100);
  dismiss_and_keep();
  jbox_quickref_show(pack, view, 0, 0);
  std::vector<std::string> h = headers(kept());
  for (const std::string &s : h) EXPECT_EQ(s.find("Box "), std::string::npos) << s;
  // The same box with flags 3 now gets two "Box" headings in front. With flags 0 above it had
  // none.
  jbox_quickref_show(pack, view, 3, 0);
  h = headers(kept());
  ASSERT_GE(h.size(), 3u);
  EXPECT_EQ(h[0], "Box Attributes:");
  EXPECT_EQ(h[1], "Box Messages:");
}

TEST_F(Menus, BangMakesAConnectedButtonAbove) {
  t_object *pack = text_box(patcher, "pack 0 0", 100, 100);
  t_object *b = jbox_quickref_makeobject(pack, view, 0, S("bang"));
  ASSERT_TRUE(b);
  EXPECT_EQ(rect(b).x, 100);
  // The button keeps the x of the box and sits 30 above it: 100 - 30 = 70.
  EXPECT_EQ(rect(b).y, 70);
  EXPECT_TRUE(connected(b, pack, 0));
  EXPECT_TRUE(heard().empty()) << "no text editing";
  /* a later inlet: the box goes right, over that inlet */
  t_object *second = jbox_quickref_makeobject(pack, view, 1, S("int"));
  ASSERT_TRUE(second);
  EXPECT_GT(rect(second).x, 100);
  EXPECT_TRUE(connected(second, pack, 1));
}

TEST_F(Menus, AnAttributeMakesAMessageBoxReadyToEdit) {
  t_object *ui = (t_object *)figurebox(patcher, "qrfig", 100, 100, 40, 40);
  t_object *m = jbox_quickref_makeobject(ui, view, 0, S("patching_rect"));
  ASSERT_TRUE(m);
  EXPECT_EQ(object_classname(m), S("message"));
  std::string text = saved_text(m);
  // patching_rect holds four numbers, so the message gets one placeholder for each.
  EXPECT_EQ(text, "patching_rect $1 $2 $3 $4");
  EXPECT_TRUE(connected(m, ui, 0));
  // "patching_rect " is 14 characters long and the whole text 25, so the caret goes to 25 and the
  // highlight runs from 14 to 25. Typing then replaces all the placeholders at once.
  size_t at = text.find("$1");
  EXPECT_EQ(heard(), (std::vector<std::string>{"begineditbox", "caret " + std::to_string(text.size()),
                                               "highlight " + std::to_string(at) + " " + std::to_string(text.size())}));
  /* a box attribute of an object box goes through "sendbox"; an unknown message takes one argument */
  t_object *pack = text_box(patcher, "pack 0 0", 200, 100);
  t_object *sb = jbox_quickref_makeobject(pack, view, 0, S("patching_rect"));
  ASSERT_TRUE(sb);
  EXPECT_EQ(saved_text(sb), "sendbox patching_rect $1 $2 $3 $4");
  t_object *foo = jbox_quickref_makeobject(pack, view, 0, S("frobnicate"));
  ASSERT_TRUE(foo);
  EXPECT_EQ(saved_text(foo), "frobnicate $1");
}

TEST_F(Menus, ChoosingAnItemMakesItsBox) {
  t_object *ui = (t_object *)figurebox(patcher, "qrfig", 100, 100, 40, 40);
  // Picks the first item that is not a heading and names the attribute. If there is none, the 0
  // dismisses the menu, no box is made and the count below fails.
  zek::quickref::setTestMenuAnswer([](const std::vector<Item> &items) {
    for (const Item &i : items)
      if (i.id && i.text.find("patching_rect") != std::string::npos) return i.id;
    return 0L;
  });
  jbox_quickref_show(ui, view, 1, 0);  // flag 1 lists the box's own box attributes too
  ASSERT_EQ(boxes().size(), 2u);
  // Does not rely on the order in which the patcher lists its boxes: the new one is whichever is
  // not ui.
  t_object *made = boxes()[0] == ui ? boxes()[1] : boxes()[0];
  EXPECT_EQ(saved_text(made), "patching_rect $1 $2 $3 $4");
}

TEST_F(Menus, TheObjectListPutsTheChosenClassIntoTheBoxPastTwoHundred) {
  // 250 classes in one category take the numbering well past 199, which the choice of "qrclass230"
  // depends on. "qrsmall0" checks that a second category does not collide with it.
  for (int i = 0; i < 250; i++)
    finder_symaddclass(nullptr, S("QRBig"), gensym(("qrclass" + std::to_string(i)).c_str()), nullptr);
  finder_symaddclass(nullptr, S("QRSmall"), S("qrsmall0"), nullptr);
  // Made once and kept in a static. The class is not registered, so the object is allocated from
  // the class pointer instead of by name.
  static t_class *c = [] {
    t_class *k = class_new("qrinserted", nullptr, nullptr, sizeof(Inserted), nullptr, 0);
    class_addmethod(k, (method)ins_insert, "insertboxtext", ATOM_UNTYPED, 0);
    return k;
  }();
  t_object *target = (t_object *)object_alloc(c);
  t_object *box = text_box(patcher, "", 10, 10);
  for (const char *want : {"qrclass230", "qrsmall0", "qrclass0"}) {
    std::string cat;
    zek::quickref::setTestMenuAnswer([&](const std::vector<Item> &items) {
      long id = 0;
      std::set<long> ids;
      for (const Item &i : items) {
        // The menu reports only an id, so two items sharing one could put the wrong class into the
        // box. insert() answers false in second for a repeated id.
        EXPECT_TRUE(ids.insert(i.id).second) << "ids are unique: " << i.id;
        if (i.text == want) id = i.id, cat = i.submenu;
      }
      return id;
    });
    // Cleared in each round, so that the comparison sees exactly one insertion, that of the class
    // just chosen.
    heard().clear();
    jbox_objectlist_show(box, target);
    EXPECT_EQ(heard(), std::vector<std::string>{std::string("insert ") + want});
  }
  object_free(target);
}
