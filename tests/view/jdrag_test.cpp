/* Drags inside the program without a display: the text form and the
   registry, roles, item names, choosing the action (Alt, the menu), one
   pass per item, boxes made at the drop point or above a remembered box,
   a drop through the view at zoom 2 after a scroll, and dragged names
   that must reach a box literally. */
#include <cstring>

#include "patcher/editing/jpatcher_drop.h"
#include "tests/support/drag_fixture.h"
#include "tests/view/box_queries.h"
#include "tests/view/view_fixture.h"
#include "patcher/editing/jdrag_record.h"
#include "dialogs/dialogs_private.h"
#include "zek/zek_jpatcher_api.h"

using namespace viewtest;

namespace {

// These tests need no screen: drags are driven by direct calls, and the modifier keys and menu
// answers come from the setTest hooks.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

/* what the clue window was last told, as "head | text" */
std::string last_clue() {
  // Both parts start as empty strings, so a clue with neither head nor text reads as " | ", which
  // is what the clue test expects after the drag leaves.
  const char *head = "", *text = "";
  long user = 0;
  jclue_lasttext(&head, &text, &user);
  return std::string(head) + " | " + text;
}

/* a receiver that logs each action message with its item and data */
struct Taker {
  t_object ob;
};
// The action method is a plain function with no way to reach the fixture, so the log is shared by
// the whole program. SetUp empties it before each test, and a test that drops several times must
// empty it between drops.
std::vector<std::string> &taken() {
  static std::vector<std::string> l;
  return l;
}
// An entry is the item's name, a space and the data, such as "a.wav first"; null data logs "-".
// The data is read as a C string, so whatever a test hands to jdrag_add for this receiver must be
// a string or null.
void taker_act(Taker *, t_object *drag, long item, t_object *, void *data) {
  taken().push_back(std::string(jdrag_getitemstring(drag, item, 0, 0)) + " " + (data ? (const char *)data : "-"));
}
// The class is made and registered once, by the static's initialiser at the first call. Later
// calls only allocate another object, which the caller frees.
t_object *taker() {
  static t_class *c = [] {
    t_class *k = class_new("jdragtesttaker", nullptr, nullptr, sizeof(Taker), nullptr, 0);
    class_addmethod(k, (method)taker_act, "act", ATOM_UNTYPED, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return (t_object *)object_alloc(c);
}

// The patcher is declared before the view because members are initialised in that order and the
// view is made from the patcher.
struct Drop : ::testing::Test {
  t_object *patcher = test_patcher();
  t_object *view = make_view(patcher);
  void SetUp() override {
    taken().clear();
    // Zero means no key is held, whatever the real keyboard says. TearDown sets -1 instead, the
    // value under which a real Alt key counts again.
    zek::drag::setTestModifiers(0);
    zek::drag::setTestMenuAnswer(nullptr);
    // No window lays the component out here, so it gets its size by hand; points the tests use,
    // such as 100, 80, then lie inside it.
    component(view)->setSize(400, 300);
    ((t_jpatcher *)patcher)->locked = 0;  // the views are locked; the patcher itself is not
  }
  void TearDown() override {
    zek::drag::setTestModifiers(-1);
    zek::drag::setTestMenuAnswer(nullptr);
    // The view goes first, while the patcher it shows still exists.
    object_free(view);
    object_free(patcher);
  }
  std::vector<t_object *> boxes() { return boxes_of(patcher); }
  static t_rect rect(t_object *b) { return patching_rect(b); }
  static std::string text(t_object *b) { return saved_text(b); }
};

}  // namespace

TEST_F(Drop, TextFormNamesOnlyLiveDrags) {
  t_object *drag = jdrag_new();
  t_symbol *s = jdrag_tostring(drag);
  ASSERT_TRUE(s);
  EXPECT_EQ(jdrag_fromstring(s->s_name), drag);
  EXPECT_GT(std::strlen(s->s_name), 8u) << "a 64-bit id, not a counter";
  // The refused forms include the empty string, short numbers, sixteen hex digits that name no
  // drag, seventeen digits, letters that are not hex and a sign. Each must give null and not some
  // other live drag.
  for (const char *bad : {"", "0", "1", "deadbeef", "ffffffffffffffff", "12345678901234567", "xyz", "-1"})
    EXPECT_EQ(jdrag_fromstring(bad), nullptr) << bad;
  // The text is copied so that the lookup after the free asks for exactly the same id.
  std::string text = s->s_name;
  jdrag_free(drag);
  EXPECT_EQ(jdrag_fromstring(text.c_str()), nullptr) << "a freed drag is not found";
  EXPECT_EQ(jdrag_fromstring(nullptr), nullptr);
}

// A last argument of 0 asks whether every item has the role, and 1 whether at least one has. The
// odd item comes second in one row and first in the next, so looking at one end of the list is not
// enough. A drag with no items matches neither way, though "every" might be expected to hold for
// an empty list.
TEST_F(Drop, RolesMatchEveryOrAnyItem) {
  struct Case {
    std::vector<DragItem> items;
    long all, any;
  };
  const Case cases[] = {
      {{{"file", "a"}, {"file", "b"}}, 1, 1},
      {{{"file", "a"}, {"folder", "b"}}, 0, 1},
      {{{"folder", "a"}, {"file", "b"}}, 0, 1},
      {{{"", "a"}, {"file", "b"}}, 0, 1},
      {{{"folder", "a"}}, 0, 0},
      {{}, 0, 0},
  };
  for (const Case &c : cases) {
    t_object *drag = drag_of(c.items);
    EXPECT_EQ(jdrag_matchdragrole(drag, S("file"), 0), c.all) << c.items.size();
    EXPECT_EQ(jdrag_matchdragrole(drag, S("file"), 1), c.any) << c.items.size();
    // The same question sent as a message must agree with the direct call. Arguments and result
    // travel as pointer-sized values, hence the casts on the flag and on the answer.
    EXPECT_EQ((long)(t_ptr_int)object_method(drag, S("matchdragrole"), S("file"), (void *)1), c.any);
    drag_fixture_free(drag);
  }
}

// With the third argument 1 a name holding a space comes back in quotes; with 0 it comes back
// bare. An empty name, an index past the last item and a name too long to return whole all give an
// empty string, never null, and only the overlong one is checked for a console line.
TEST_F(Drop, ItemNamesQuoteAndRefuseWhatWouldBeCut) {
  std::string longname(3000, 'a');
  t_object *drag = drag_of({{"file", "/tmp/my file.txt"}, {"file", ""}, {"file", longname}, {"file", "/tmp/a.qqq"}});
  EXPECT_STREQ(jdrag_getitemstring(drag, 0, 1, 0), "\"/tmp/my file.txt\"");
  EXPECT_STREQ(jdrag_getitemstring(drag, 0, 0, 0), "/tmp/my file.txt");
  EXPECT_STREQ(jdrag_getitemstring(drag, 1, 0, 0), "") << "no name";
  EXPECT_STREQ(jdrag_getitemstring(drag, 9, 0, 0), "") << "no item";
  {
    // The capture lives only in this block, so the one line counted belongs to the overlong name
    // and not to the calls around it.
    ConsoleCapture console;
    EXPECT_STREQ(jdrag_getitemstring(drag, 2, 0, 0), "") << "a cut name would name another file";
    EXPECT_EQ(console.lines().size(), 1u);
  }
  // The symbol form drops the folder, so /tmp/a.qqq becomes a.qqq, while the names attribute below
  // keeps the full path.
  EXPECT_EQ(jdrag_getitemsymbol(drag, 3), S("a.qqq"));
  long n = 0;
  // A null pointer and a zero count ask the getter to allocate the atoms, and the caller then has
  // to release them.
  t_atom *names = nullptr;
  ASSERT_EQ(jdrag_attribute_getnames(drag, &n, &names), 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(atom_getsym(names + 3), S("/tmp/a.qqq"));
  sysmem_freeptr(names);
  drag_fixture_free(drag);
}

// Alt matters only when there is a choice: with one action it changes nothing, with two it takes
// the second at once, and with three it opens a menu. Without Alt the first action runs.
TEST_F(Drop, AltChoosesTheSecondOfTwoOrAsksWithAMenu) {
  t_object *t = taker();
  struct Case {
    int actions;
    // The answer is the menu item picked, counted from 1: 3 runs the third action and 0 closes the
    // menu with nothing run. Rows that open no menu ignore it, as does the last row, where there
    // are no actions at all.
    long mods, answer;
    const char *ran;
  };
  const Case cases[] = {
      {1, 0, 0, "a.wav first"}, {2, 0, 0, "a.wav first"},  {2, eAltKey, 0, "a.wav second"},
      {1, eAltKey, 0, "a.wav first"}, {3, eAltKey, 3, "a.wav third"}, {3, eAltKey, 0, ""},
      {0, eAltKey, 1, ""},
  };
  const char *names[] = {"first", "second", "third"};
  for (const Case &c : cases) {
    t_object *drag = drag_of({{"file", "a.wav"}});
    // The description is filled with the item's name and not with the data, so all three entries
    // read "Take a.wav". The data string is what tells the log which action ran.
    for (int i = 0; i < c.actions; i++) jdrag_add(drag, t, S("act"), "Take %s", (void *)names[i]);
    std::vector<std::string> shown;
    // The callback refers to locals of this pass, so it must not be called once the pass is over;
    // each pass installs its own before dropping, and TearDown removes the last.
    zek::drag::setTestMenuAnswer([&](const std::vector<std::string> &items) {
      shown = items;
      return c.answer;
    });
    zek::drag::setTestModifiers(c.mods);
    // The yellow is set on the shared default look and stays there, so it is put back to white for
    // each row. Otherwise a row could pass on the colour left by the one before.
    juce::LookAndFeel::getDefaultLookAndFeel().setColour(juce::PopupMenu::backgroundColourId, juce::Colours::white);
    taken().clear();
    jdrag_process_drop(drag, t, view, S("dropaction"), 0, 0);
    EXPECT_EQ(taken().empty() ? "" : taken()[0], c.ran) << c.actions << " " << c.mods;
    juce::Colour menus = juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::PopupMenu::backgroundColourId);
    if (c.actions > 2 && c.mods) {
      EXPECT_EQ(shown, (std::vector<std::string>{"Take a.wav", "Take a.wav", "Take a.wav"}));
      EXPECT_EQ(menus, juce::Colours::lightyellow) << "the menu's yellow stays for later menus";
    } else {
      EXPECT_TRUE(shown.empty()) << "no menu";
    }
    drag_fixture_free(drag);
  }
  object_free(t);
}

TEST_F(Drop, EachItemGetsItsOwnPass) {
  t_object *t = taker();
  t_object *drag = drag_of({{"file", "a"}, {"file", "b"}, {"file", "c"}});
  jdrag_add(drag, t, S("act"), "Take", (void *)"x");
  // The counter is returned by reference and outlives a single test, so it starts from zero here;
  // one drop of three items must then raise it to 3.
  drag_selectdropped_count() = 0;
  jdrag_process_drop(drag, t, view, S("dropaction"), 0, 0);
  EXPECT_EQ(taken(), (std::vector<std::string>{"a x", "b x", "c x"}));
  EXPECT_EQ(drag_selectdropped_count(), 3);
  drag_fixture_free(drag);
  object_free(t);
}

TEST_F(Drop, BoxesLandAtTheDropPointOrAboveTheRememberedBox) {
  t_object *drag = drag_of({{"file", "a"}});
  // The drop has no receiver and no actions; it serves only to record the point. The fraction is
  // cut and not rounded: 50.7 becomes 50, where rounding would give 51.
  jdrag_process_drop(drag, nullptr, view, S("dropaction"), 50.7, 60.2);
  double x = 0, y = 0;
  jdrag_getlocation(drag, view, &x, &y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  t_atom a;
  atom_setlong(&a, 5);
  t_object *m = jdrag_createmessage(drag, view, S("set"), 1, &a);
  ASSERT_TRUE(m);
  EXPECT_EQ(object_classname(m), S("message"));
  EXPECT_EQ(rect(m).x, 50);
  EXPECT_EQ(rect(m).y, 60);
  EXPECT_EQ(text(m), "set 5");
  // A remembered box takes precedence over the drop point: the new box shares its left edge and
  // sits 40 units higher, at 200 - 40 = 160. This holds for one creation, and the next box is back
  // at y 60.
  t_object *anchor = text_box(patcher, "anchor", 100, 200);
  jdrag_setboxlocation(drag, anchor);
  t_object *above = jdrag_createnewobj(drag, view, "pack", "0 0");
  ASSERT_TRUE(above);
  EXPECT_EQ(rect(above).x, 100);
  EXPECT_EQ(rect(above).y, 160);
  EXPECT_EQ(text(above), "pack 0 0");
  t_object *again = jdrag_createnewobj(drag, view, "pack", "1");
  ASSERT_TRUE(again);
  EXPECT_EQ(rect(again).y, 60) << "the remembered box is forgotten after one use";
  {
    ConsoleCapture console;
    // Text of 2100 characters is refused whole, with null and one console line, so no box with cut
    // text is made.
    EXPECT_EQ(jdrag_createnewobj(drag, view, "pack", std::string(2100, '1').c_str()), nullptr);
    EXPECT_EQ(console.lines().size(), 1u);
  }
  drag_fixture_free(drag);
}

// The file name holds a percent sign and quotes, which must pass through the description's
// formatting unchanged. The message is named in the description for open but not for read.
TEST_F(Drop, StandardBoxActionNamesTheFileAndTheMessage) {
  t_object *drag = drag_of({{"file", "/tmp/100% \"x\".aif"}});
  t_object *b = text_box(patcher, "pack");
  EXPECT_EQ(jdrag_box_add(drag, b, S("open")), jpatcher_get_locked(patcher));
  EXPECT_EQ(jdrag_object_add(drag, (t_object *)view, S("read")), 0) << "no box";
  EXPECT_EQ(zek::drag::descriptions(drag),
            (std::vector<std::string>{"Read /tmp/100% \"x\".aif into this object (using message open)",
                                      "Read /tmp/100% \"x\".aif into this object"}));
  drag_fixture_free(drag);
}

TEST_F(Drop, PatcherOffersRolesInTableOrderAndRefusesLockedViews) {
  t_object *drag = drag_of({{"patcher", "/tmp/a.zekpat"}});
  // A locked view refuses the drag and leaves its action list empty. With a null view the
  // patcher's own lock decides, and SetUp has cleared that one.
  patcherview_set_locked(view, 1);
  EXPECT_EQ(jpatcher_acceptsdrag((t_jpatcher *)patcher, drag, view), 0);
  EXPECT_TRUE(zek::drag::descriptions(drag).empty());
  EXPECT_EQ(jpatcher_acceptsdrag((t_jpatcher *)patcher, drag, nullptr), 1) << "an unlocked patcher without a view";
  EXPECT_EQ(zek::drag::descriptions(drag),
            (std::vector<std::string>{"Create an instance of /tmp/a.zekpat as an abstraction",
                                      "Create a subpatcher with the contents of /tmp/a.zekpat",
                                      "Insert the contents of /tmp/a.zekpat into the patcher",
                                      "Create a bpatcher with the contents of /tmp/a.zekpat",
                                      "Open /tmp/a.zekpat in a new window"}));
  drag_fixture_free(drag);
  /* a file that is also a patcher does not read */
  t_object *both = jdrag_new();
  t_object *item = drag_item_new({"patcher", "b.zekpat"}), *item2 = drag_item_new({"file", "b.zekpat"});
  jdrag_addsource(both, item, nullptr);
  EXPECT_EQ(jpatcher_acceptsdrag((t_jpatcher *)patcher, both, nullptr), 1);
  EXPECT_EQ(zek::drag::descriptions(both).size(), 5u);
  // This drag was built by hand and not by drag_of, so its parts are freed one by one, the drag
  // before the item it was given.
  jdrag_free(both);
  object_free(item);
  object_free(item2);
  t_object *none = drag_of({{"nosuchrole", "x"}});
  EXPECT_EQ(jpatcher_acceptsdrag((t_jpatcher *)patcher, none, nullptr), 0);
  drag_fixture_free(none);
}

TEST_F(Drop, ADropOnTheViewCompletesAtTheCanvasPoint) {
  auto *pc = component(view);
  pc->ZoomTo(2.0);
  t_pt to = {30, 40};
  pc->scrollViewportTo(&to, false);
  double vx, vy, vr, vb;
  pc->getVisibleCanvasRect(vx, vy, vr, vb);
  t_object *drag = drag_of({{"audiofile", "/tmp/a.wav"}});
  // The actions have to be on the drag before the drop, because itemDropped receives only the text
  // form, looks up the live drag by it and runs what it finds there.
  ASSERT_EQ(jpatcher_acceptsdrag((t_jpatcher *)patcher, drag, nullptr), 1);
  pc->itemDropped(juce::String(jdrag_tostring(drag)->s_name), nullptr, 100, 80);
  std::vector<t_object *> made = boxes();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(text(made[0]), "open /tmp/a.wav");
  double cx, cy;
  pc->componentPositionToCanvas(pc, 100, 80, cx, cy);
  // The box stands on whole units, so the expected point is cut to a long in the same way.
  EXPECT_EQ(rect(made[0]).x, (long)cx);
  EXPECT_EQ(rect(made[0]).y, (long)cy);
  // At zoom 2, 100 pixels cover 50 canvas units, counted from the left edge that is visible after
  // the scroll. The tolerance leaves room for rounding.
  EXPECT_NEAR(cx, vx + 50, 1.0) << "100 pixels at zoom 2, after the scroll";
  juce::Point<int> screen = pc->localPointToGlobal(juce::Point<int>(100, 80));
  EXPECT_EQ(((t_jdrag *)drag)->screenX, screen.x);
  EXPECT_EQ(((t_jdrag *)drag)->screenY, screen.y);
  /* a description that names no drag does nothing */
  pc->itemDropped("1234", nullptr, 10, 10);
  EXPECT_EQ(boxes().size(), 1u);
  drag_fixture_free(drag);
}

// Each name holds something that a parser or a format call would act on: a quote, a backslash, an
// attribute sign, a percent code or a space.
TEST_F(Drop, DraggedNamesReachTheBoxLiterally) {
  const char *names[] = {"/tmp/a\"b.js", "/tmp/a\\b.js", "x @embed 1", "/tmp/%s.js", "/tmp/%n.js", "/tmp/my file.js"};
  for (const char *name : names) {
    t_object *drag = drag_of({{"javascript", name}});
    ASSERT_EQ(jpatcher_acceptsdrag((t_jpatcher *)patcher, drag, nullptr), 1) << name;
    EXPECT_EQ(zek::drag::descriptions(drag)[1], std::string("Create a js object that loads ") + name);
    size_t before = boxes().size();
    t_object *b = jpatcher_drag_javascript_js((t_jpatcher *)patcher, drag, 0, view, nullptr);
    ASSERT_TRUE(b) << name;
    EXPECT_EQ(boxes().size(), before + 1) << name;
    long ac = 0;
    t_atom *av = nullptr;
    // Parsing the saved text back must give exactly two atoms, the class and the whole name.
    // Without quoting, /tmp/my file.js would split and give three.
    atom_setparse(&ac, &av, text(b).c_str());
    ASSERT_EQ(ac, 2) << text(b);
    EXPECT_STREQ(atom_getsym(av + 1)->s_name, name);
    sysmem_freeptr(av);
    t_object *pic = jpatcher_drag_javascript_jsui((t_jpatcher *)patcher, drag, 0, view, nullptr);
    // The jsui name is compared only when that box could be made; the js box above is required.
    if (pic) {
      EXPECT_EQ(object_attr_getsym(pic, S("filename")), gensym(name));
    }
    drag_fixture_free(drag);
  }
}

TEST_F(Drop, TheClueNamesTheActionADropWouldTake) {
  auto *pc = component(view);
  t_object *drag = drag_of({{"audiofile", "/tmp/a.wav"}});
  juce::String text(jdrag_tostring(drag)->s_name);
  struct Case {
    long mods;
    int keep;  // actions kept
    const char *clue;
  };
  const Case cases[] = {
      {0, 3, "Drag audiofile to patcher | Create a message box with 'open /tmp/a.wav'"},
      {eAltKey, 2, "Drag audiofile to patcher | Create an sfplay~ object with /tmp/a.wav"},
      {eAltKey, 3, "Drag audiofile to patcher | Multiple actions possible, menu will appear when item dropped"},
  };
  auto *d = (t_jdrag *)drag;
  for (const Case &c : cases) {
    // Offering the patcher's actions again would add to those of the last row, so the list is
    // emptied first. It is then cut back to the first "keep" actions, which lets one role show
    // both the two-action and the menu wording.
    jdrag_clearactions(drag);
    ASSERT_EQ(jpatcher_acceptsdrag((t_jpatcher *)patcher, drag, nullptr), 1);
    while (linklist_getsize(d->actions) > c.keep) linklist_deleteindex(d->actions, c.keep);
    zek::drag::setTestModifiers(c.mods);
    // The count is compared before and after, so a single move must write the clue exactly once,
    // even if the text would be the same.
    long writes = jclue_writecount();
    pc->dragMove(text, nullptr, 10, 10);
    EXPECT_EQ(jclue_writecount(), writes + 1);
    EXPECT_EQ(last_clue(), c.clue) << c.mods << " " << c.keep;
  }
  pc->dragExit(text, nullptr);
  EXPECT_EQ(last_clue(), " | ") << "the clue is emptied";
  drag_fixture_free(drag);
}
