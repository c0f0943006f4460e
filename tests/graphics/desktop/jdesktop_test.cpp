/* Key, modifier and cursor encodings, cursor placement, the display list,
   the window-hook lookups and pop-up menu records, without a display. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "graphics/desktop/jdesktop_internal.h"
#include "graphics/drawing/jgraphics_internal.h"
#include "tests/support/toolkit_environment.h"

namespace {

/* this file checks the answers without a display */
const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::HeadlessToolkitEnvironment);

using juce::KeyPress;
using juce::ModifierKeys;

// Each row sends one KeyPress through three converters. Key codes for letters come back in lower
// case. Control raises two host bits, eCommandKey and eControlKey, and folds a letter into its
// control code: 'C' is 67, so the character is 67 - 64 = 3. The folding is for letters without
// Alt: ctrl-alt-C keeps its text 0xE7 and ctrl-1 keeps '1'.
TEST(DesktopKeys, ConversionTable) {
  struct Case {
    const char *name;
    KeyPress key;
    // Expected answers, in the order in which the loop asks for them.
    long code, character, modifiers;
  };
  const Case cases[] = {
      {"shift-A", KeyPress('A', ModifierKeys::shiftModifier, 'A'), 'a', 'A', eShiftKey},
      {"escape", KeyPress(KeyPress::escapeKey), JKEY_ESC, 0, 0},
      {"F5", KeyPress(KeyPress::F5Key), -21, 16, 0},
      {"F14 keeps its text", KeyPress(KeyPress::F14Key, 0, 0xF711), -30, 0xF711, 0},
      {"ctrl-C", KeyPress('C', ModifierKeys::ctrlModifier, 'c'), 'c', 3, eCommandKey | eControlKey},
      {"ctrl-alt-C", KeyPress('C', ModifierKeys::ctrlModifier | ModifierKeys::altModifier, 0xE7), 'c', 0xE7,
       eCommandKey | eControlKey | eAltKey},
      {"ctrl-lower-a", KeyPress('a', ModifierKeys::ctrlModifier, 'a'), 'a', 1, eCommandKey | eControlKey},
      {"ctrl-digit stays", KeyPress('1', ModifierKeys::ctrlModifier, '1'), '1', '1', eCommandKey | eControlKey},
      {"left arrow", KeyPress(KeyPress::leftKey), JKEY_LEFTARROW, 28, 0},
      {"page down", KeyPress(KeyPress::pageDownKey), JKEY_PAGEDOWN, 12, 0},
      {"end", KeyPress(KeyPress::endKey), JKEY_END, 4, 0},
      {"delete", KeyPress(KeyPress::deleteKey), JKEY_DELETE, 127, 0},
      {"space", KeyPress(KeyPress::spaceKey, 0, ' '), JKEY_SPACEBAR, ' ', 0},
      {"pad 7", KeyPress(KeyPress::numberPad7, 0, '7'), -40, '7', 0},
      {"rewind", KeyPress(KeyPress::rewindKey), JKEY_REWIND, 0, 0},
  };
  for (auto &c : cases) {
    // EXPECT_EQ carries on after a failure and every row fails on the same lines, so the trace is
    // what names the row.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zek_keycode_from_juce_keycode(c.key.getKeyCode()), c.code);
    EXPECT_EQ(zek_character_from_juce_keypress(c.key), c.character);
    EXPECT_EQ(zek_modifiers_from_juce_modifier_keys(c.key.getModifiers(), 0), c.modifiers);
  }
}

// The loop treats the host codes as one unbroken run, so JKEY_REWIND has to stay the lowest and
// JKEY_SPACEBAR the highest; a new key outside that run would not be visited.
TEST(DesktopKeys, EveryHostCodeGoesBackToItsKey) {
  for (long host = JKEY_REWIND; host <= JKEY_SPACEBAR; ++host) {
    long juce_code = juce_keycode_from_zek_keycode(host);
    // Guards the round trip below: two converters that returned their argument unchanged would
    // pass it without translating anything.
    EXPECT_NE(juce_code, host) << host;
    EXPECT_EQ(zek_keycode_from_juce_keycode(juce_code), host) << host;
  }
  // letters of either case and unknown codes pass unchanged
  EXPECT_EQ(juce_keycode_from_zek_keycode('a'), 'a');
  // Case is kept in this direction only. The opposite converter lowers letters, so an upper-case
  // letter does not survive a round trip: 'C' would come back as 'c'.
  EXPECT_EQ(juce_keycode_from_zek_keycode('Q'), 'Q');
  // This also shows that -1 lies outside the run of host codes, where an unchanged answer would
  // fail.
  EXPECT_EQ(juce_keycode_from_zek_keycode(-1), -1);
  EXPECT_EQ(zek_keycode_from_juce_keycode(0x7654321), 0x7654321);
}

// Host characters that stand for keys rather than text give 0, such as 28 for the left arrow, 12
// for page down and 127 for delete in the conversion table.
TEST(DesktopKeys, TextCharacterOfHostCharacter) {
  for (long c : {28L, 29L, 30L, 31L, 11L, 12L, 1L, 4L, 127L, 16L}) EXPECT_EQ(juce_textcharacter_from_zek_character(c), 0) << c;
  // The 3 of ctrl-C passes through, so the rule is a list of particular codes and not "everything
  // below a space".
  for (long c : {(long)'a', (long)' ', 3L, 0xE9L}) EXPECT_EQ(juce_textcharacter_from_zek_character(c), c) << c;
}

// The two directions are not inverses. A right button also raises ePopupMenu, while ePopupMenu
// alone comes back as right button plus control.
TEST(DesktopKeys, ModifierBitsBothWays) {
  auto right = ModifierKeys(ModifierKeys::rightButtonModifier);
  EXPECT_EQ(zek_modifiers_from_juce_modifier_keys(right, 0), eRightButton | ePopupMenu);
  // ctrl-click is the command-click, not a pop-up click
  auto ctrl_click = ModifierKeys(ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier);
  // The second argument is the auto-repeat state: 1 adds eAutoRepeat, and the calls that pass 0 do
  // not get it.
  EXPECT_EQ(zek_modifiers_from_juce_modifier_keys(ctrl_click, 1), eLeftButton | eCommandKey | eControlKey | eAutoRepeat);

  ModifierKeys back = juce_modifiers_from_zek_modifiers(ePopupMenu);
  EXPECT_TRUE(back.isRightButtonDown());
  EXPECT_TRUE(back.isCtrlDown());
  // Neither bit has a counterpart among the juce flags, so the raw value must be exactly 0 and not
  // merely free of buttons.
  EXPECT_EQ(juce_modifiers_from_zek_modifiers(eCapsLock | eAutoRepeat).getRawFlags(), 0);
  ModifierKeys all = juce_modifiers_from_zek_modifiers(eShiftKey | eAltKey | eMiddleButton | eLeftButton);
  EXPECT_TRUE(all.isShiftDown() && all.isAltDown() && all.isMiddleButtonDown() && all.isLeftButtonDown());
  EXPECT_FALSE(all.isCtrlDown());
}

// juce's list begins with ParentCursor, one place before NoCursor, hence the shift. Unchecked, -1
// would land on ParentCursor and 19 just past the last standard cursor; both must give the normal
// cursor instead.
TEST(DesktopCursor, TypesAreTheStandardCursorsShiftedByOne) {
  EXPECT_EQ(zek_standard_cursor_for_type(JMOUSE_CURSOR_NONE), juce::MouseCursor::NoCursor);
  EXPECT_EQ(zek_standard_cursor_for_type(JMOUSE_CURSOR_ARROW), juce::MouseCursor::NormalCursor);
  EXPECT_EQ(zek_standard_cursor_for_type(JMOUSE_CURSOR_DRAGGINGHAND), juce::MouseCursor::DraggingHandCursor);
  EXPECT_EQ(zek_standard_cursor_for_type(JMOUSE_CURSOR_RESIZE_BOTTOMRIGHTCORNER),
            juce::MouseCursor::BottomRightCornerResizeCursor);
  for (long bad : {-1L, 19L, 42L}) EXPECT_EQ(zek_standard_cursor_for_type(bad), juce::MouseCursor::NormalCursor);
}

/* A patcher of one box shown in two views, and a view of its own. */
struct ViewFixture {
  // Both arrays are indexed like views: entry 0 belongs to views[0] and entry 1 to the other view.
  juce::Component box_in_view[2], content[2];
  // Only the addresses of these ints are used. The services compare view pointers and never look
  // at what they point to.
  int marker[2] = {};
  t_object *views[2] = {(t_object *)&marker[0], (t_object *)&marker[1]};
  t_object *box = (t_object *)&marker; /* any distinct address */
  double view_x = 300, view_y = 200;   /* a view's origin on the screen */
  // The service lambdas capture nothing and reach the fixture through this pointer, so only one
  // fixture may be alive at a time; a second would answer for both.
  static ViewFixture *current;

  ViewFixture() {
    current = this;
    t_zek_desktop_services s = {};
    // A fixed box in canvas coordinates, whichever view or box is asked about.
    s.box_rect_for_view = [](t_object *, t_object *, t_rect *r) {
      *r = {100, 50, 40, 20};
      return true;
    };
    // A plain shift without zoom. With the default origin the box corner (100, 50) lands on the
    // screen at (400, 250). The origin is read at call time, so a test may change view_x after
    // construction.
    s.canvas_to_screen = [](t_object *, double x, double y, double *sx, double *sy) {
      *sx = x + current->view_x;
      *sy = y + current->view_y;
      return true;
    };
    s.box_component = [](t_object *view, t_object *) -> juce::Component * {
      return view == current->views[0] ? &current->box_in_view[0] : &current->box_in_view[1];
    };
    s.content_component = [](t_object *view) -> juce::Component * {
      return view == current->views[0] ? &current->content[0] : &current->content[1];
    };
    // Writes no more than max entries and returns how many it wrote, at most two.
    s.box_views = [](t_object *, t_object **out, long max) {
      long n = 0;
      for (; n < 2 && n < max; ++n) out[n] = current->views[n];
      return n;
    };
    zek_desktop_services_set(&s);
  }
  // Takes the services away before the components go, so that no later call reaches a dead
  // fixture. The last step of WhereTheCursorIsSet depends on this.
  ~ViewFixture() { zek_desktop_services_set(nullptr); }
  bool cursor_is(juce::Component &c, juce::MouseCursor::StandardCursorType t) { return c.getMouseCursor() == t; }
};
ViewFixture *ViewFixture::current = nullptr;

// The pair (view, box) selects the target: both given means the box in that view, a box alone
// means that box in its views, a view alone means the view's content, and neither means nothing.
// Each block builds a new fixture so that its components start with the normal cursor.
TEST(DesktopCursor, WhereTheCursorIsSet) {
  using C = juce::MouseCursor;
  {
    ViewFixture f;
    jmouse_setcursor(f.views[1], f.box, JMOUSE_CURSOR_IBEAM);
    EXPECT_TRUE(f.cursor_is(f.box_in_view[1], C::IBeamCursor));
    EXPECT_TRUE(f.cursor_is(f.box_in_view[0], C::NormalCursor));
    EXPECT_TRUE(f.cursor_is(f.content[1], C::NormalCursor));
  }
  {
    ViewFixture f;
    // With no view given, the targets come from box_views, so both components must change.
    jmouse_setcursor(nullptr, f.box, JMOUSE_CURSOR_CROSSHAIR);
    EXPECT_TRUE(f.cursor_is(f.box_in_view[0], C::CrosshairCursor));
    EXPECT_TRUE(f.cursor_is(f.box_in_view[1], C::CrosshairCursor));
  }
  {
    ViewFixture f;
    jmouse_setcursor(f.views[0], nullptr, JMOUSE_CURSOR_WAIT);
    EXPECT_TRUE(f.cursor_is(f.content[0], C::WaitCursor));
    EXPECT_TRUE(f.cursor_is(f.box_in_view[0], C::NormalCursor));
    // An unknown type is not ignored: it replaces the wait cursor set just before with the normal
    // one.
    jmouse_setcursor(f.views[0], nullptr, 42);
    EXPECT_TRUE(f.cursor_is(f.content[0], C::NormalCursor));
  }
  {
    ViewFixture f;
    jmouse_setcursor(nullptr, nullptr, JMOUSE_CURSOR_WAIT);
    for (auto *c : {&f.box_in_view[0], &f.box_in_view[1], &f.content[0], &f.content[1]})
      EXPECT_TRUE(f.cursor_is(*c, C::NormalCursor));
  }
  // without views installed nothing is reached and nothing crashes
  jmouse_setcursor(nullptr, (t_object *)&g_env, JMOUSE_CURSOR_WAIT);
}

// The hot spot (500, -7) is far outside the 16 by 16 image. The test asks only that a custom
// cursor arrives, not where its hot spot ends up.
TEST(DesktopCursor, SurfaceCursorWithHotSpotOutsideTheImage) {
  ViewFixture f;
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 16, 16);
  jmouse_setcursor_surface(f.views[0], f.box, s, 500, -7);
  EXPECT_FALSE(f.box_in_view[0].getMouseCursor() == juce::MouseCursor::NormalCursor);
  jmouse_setcursor_surface(f.views[0], f.box, nullptr, 0, 0); // ignored
  jgraphics_surface_destroy(s);
}

TEST(DesktopMouse, WithoutADisplay) {
  // Starting from 7 makes the zeros below prove that both values were written.
  long x = 7, y = 7;
  jmouse_getposition_global(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  jmouse_getposition_global(nullptr, nullptr);
  jmouse_setposition_global(10, 10);
  jmouse_setposition_view(nullptr, 10, 10);
  // The address of x is merely a non-null view here; no services are installed to resolve it.
  jmouse_setposition_view((t_object *)&x, NAN, 1e30); // no views: nothing
  EXPECT_EQ(jmouse_getobject(), nullptr);
  EXPECT_EQ(jkeyboard_getcurrentmodifiers_realtime(), 0);
}

// Exact comparison works because the expected sizes and positions are whole numbers, which a
// double holds without rounding.
void expect_rect(const t_rect &r, double x, double y, double w, double h) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.width, w);
  EXPECT_EQ(r.height, h);
}

TEST(DesktopDisplays, NoDisplayAnswersNothing) {
  EXPECT_EQ(jmonitor_getnumdisplays(), 0);
  t_rect r = {1, 2, 3, 4};
  jmonitor_getdisplayrect(0, 0, &r);
  expect_rect(r, 0, 0, 0, 0);
  // Refilled before each call, since zeros left by the previous call would hide one that writes
  // nothing.
  r = {1, 2, 3, 4};
  jmonitor_getdisplayrect_forpoint(1, {5, 5}, &r);
  expect_rect(r, 0, 0, 0, 0);
  r = {1, 2, 3, 4};
  jmonitor_getdisplayrect_foralldisplays(0, &r);
  expect_rect(r, 0, 0, 0, 0);
}

// Each entry pairs the full rectangle of a display with its work area. The destructor empties the
// fake list again, so NoDisplayAnswersNothing holds whatever order the tests run in.
struct FakeDisplays {
  FakeDisplays() {
    // a main display with a 24-pixel bar at the top, a second to its right
    const zek::DisplayArea areas[] = {{{0, 0, 1024, 768}, {0, 24, 1024, 744}},
                                      {{1024, 0, 800, 600}, {1024, 0, 800, 600}}};
    zek::desktop_set_fake_displays(areas, 2);
  }
  ~FakeDisplays() { zek::desktop_set_fake_displays(nullptr, 0); }
};

TEST(DesktopDisplays, FakeList) {
  FakeDisplays fake;
  EXPECT_EQ(jmonitor_getnumdisplays(), 2);
  t_rect r;
  // The first argument chooses the rectangle: 0 for the full display, 1 for the work area. x =
  // 1500.7 falls within 1024 to 1824, the second display.
  jmonitor_getdisplayrect_forpoint(0, {1500.7, 30}, &r);
  expect_rect(r, 1024, 0, 800, 600);
  // (10, 10) lies in the bar, outside the work area, and still picks the main display.
  jmonitor_getdisplayrect_forpoint(1, {10, 10}, &r);
  expect_rect(r, 0, 24, 1024, 744);
  jmonitor_getdisplayrect(1, 0, &r);
  expect_rect(r, 0, 24, 1024, 744);
  // The bounding box of both displays: 1024 + 800 = 1824 wide and 768, the taller of the two,
  // high. It also covers the empty strip below the second display.
  jmonitor_getdisplayrect_foralldisplays(0, &r);
  expect_rect(r, 0, 0, 1824, 768);
  // past either end of the list: an empty rectangle, never a read past it
  for (long bad : {-1L, 2L, 1000000L}) {
    r = {1, 1, 1, 1};
    jmonitor_getdisplayrect(0, bad, &r);
    expect_rect(r, 0, 0, 0, 0);
  }
  // coordinates that are not numbers or out of range still pick a display
  jmonitor_getdisplayrect_forpoint(0, {NAN, NAN}, &r);
  // A point that is not a number falls back to the main display.
  expect_rect(r, 0, 0, 1024, 768);
  jmonitor_getdisplayrect_forpoint(0, {1e30, 10}, &r);
  // 1e30 is to the right of everything, so the rightmost display answers.
  expect_rect(r, 1024, 0, 800, 600);
}

// The area starts at the box's top edge on the screen, 50 + 200 = 250, keeps the box's width of 40
// and runs down to the bottom of the main display at 768. The fake displays supply that bottom
// edge.
TEST(DesktopPopup, AboveBoxAppliesTheOffsetTwice) {
  FakeDisplays fake;
  ViewFixture f;
  f.view_x = 50; // zoom 1: canvas and screen units agree
  auto area = zek_popupmenu_abovebox_area(f.box, f.views[0], -60);
  // box at x 100 in the canvas, 150 on the screen, moved 2 x 60 left
  EXPECT_EQ(area, juce::Rectangle<int>(30, 250, 40, 768 - 250));
  // Without an offset x stays at 150, so the distance to the first area is 150 - 30 = 120, twice
  // the 60 asked for.
  auto none = zek_popupmenu_abovebox_area(f.box, f.views[0], 0);
  EXPECT_EQ(none.getX() - area.getX(), 120);
}

// Writes calls as numbers into a log shared by several recorders, which makes their order visible.
// Hovering gives tag * 100 + id, so item 3 on tag 2 is 203; a click outside gives the negated tag.
// Ids must stay below 100 to be readable. The log belongs to the test.
struct Recorder : zek::PopupMenuListener {
  std::vector<int> *log;
  int tag;
  bool outside;
  Recorder(std::vector<int> *l, int t, bool o = false) : log(l), tag(t), outside(o) {}
  void mouseOverMenuItem(juce::PopupMenu *, const juce::String &, int id, bool, bool, bool) override {
    log->push_back(tag * 100 + id);
  }
  bool mouseOutsideMenu(juce::PopupMenu *) override {
    log->push_back(-tag);
    return outside;
  }
};

TEST(DesktopPopup, ListenersAreAskedLastAddedFirst) {
  std::vector<int> log;
  // Declared before the menu and so destroyed after it, because the menu is handed their
  // addresses.
  Recorder a(&log, 1, true), b(&log, 2, false);
  zek::ListenedPopupMenu m;
  // With no listener to ask, the answer is false.
  EXPECT_FALSE(m.clickOutsideMenu());
  m.addPopupMenuListener(&a);
  m.addPopupMenuListener(&b);
  m.addPopupMenuListener(&a); // once only
  m.addPopupMenuListener(nullptr);
  EXPECT_EQ(m.numListeners(), 2u);
  m.highlightedItemChanged(3, "three", true, false, false);
  // The repeated add of a also leaves its place alone: had it moved to the end, 103 would come
  // first.
  EXPECT_EQ(log, (std::vector<int>{203, 103}));
  log.clear();
  // b is asked first and says false, then a says true, and true is returned.
  EXPECT_TRUE(m.clickOutsideMenu()); // the answer of the one asked last
  EXPECT_EQ(log, (std::vector<int>{-2, -1}));
  m.removePopupMenuListener(&a);
  EXPECT_FALSE(m.clickOutsideMenu());
}

// Item ids start at 1, which leaves 0 free to mean that nothing was chosen. Null is accepted for a
// menu to destroy, an item's text and its colour.
TEST(DesktopPopup, RecordsWithoutADisplay) {
  jpopupmenu_destroy(nullptr);
  t_jpopupmenu *a = jpopupmenu_create(), *b = jpopupmenu_create(), *sub = jpopupmenu_create();
  t_jrgba red = {1, 0, 0, 1}, white = {1, 1, 1, 1};
  jpopupmenu_setcolors(a, red, white, white, red);
  jpopupmenu_additem(a, 1, "one", &red, 1, 0, nullptr);
  jpopupmenu_additem(sub, 2, "two", nullptr, 0, 1, nullptr);
  jpopupmenu_addsubmenu(a, "more", sub, 0);
  jpopupmenu_addseperator(a);
  jpopupmenu_addheader(a, "header:");
  jpopupmenu_destroy(sub); // the menu keeps its own copy
  jpopupmenu_additem(b, 1, nullptr, nullptr, 0, 0, nullptr);
  // no display: a menu is never shown and answers "nothing chosen"
  EXPECT_EQ(jpopupmenu_popup(a, {10, 10}, 0), 0);
  // Box and view may both be null as well.
  EXPECT_EQ(jpopupmenu_popup_nearbox(b, nullptr, nullptr, 1), 0);
  jpopupmenu_clear(a);
  // Nothing is open at this point; the call must simply return.
  jpopupmenu_closeall();
  jpopupmenu_destroy(a);
  jpopupmenu_destroy(b);
}

TEST(DesktopWindows, AcceptableComponentLookup) {
  juce::Component outer, refusing, accepting;
  outer.setBounds(0, 0, 100, 100);
  accepting.setBounds(10, 10, 50, 50);
  // Covers the accepting child completely, and being added later puts it in front, so the lookup
  // meets it first at (20, 20).
  refusing.setBounds(0, 0, 80, 80); // in front of the accepting one
  outer.addAndMakeVisible(accepting);
  outer.addAndMakeVisible(refusing);
  outer.setVisible(true);
  accepting.setName("yes");
  // Only one component bears this name; outer itself is refused, so a point that misses the
  // accepting child finds nothing.
  auto accept = [](juce::Component *c) { return c->getName() == "yes"; };
  // the front child refuses and has no children: the search goes on to the one behind
  EXPECT_EQ(zek::getAcceptableComponentAt(&outer, 20, 20, accept), &accepting);
  // Inside the refusing child, which reaches 80, but past the accepting one, which ends at 10 + 50
  // = 60.
  EXPECT_EQ(zek::getAcceptableComponentAt(&outer, 70, 70, accept), nullptr);
  EXPECT_EQ(zek::getAcceptableComponentAt(&outer, 100, 5, accept), nullptr); // right edge is outside
  EXPECT_EQ(zek::getAcceptableComponentAt(&outer, -1, 5, accept), nullptr);
  outer.setVisible(false);
  // A hidden parent hides its children from the search, though the accepting child still covers
  // the point.
  EXPECT_EQ(zek::getAcceptableComponentAt(&outer, 20, 20, accept), nullptr);
  EXPECT_EQ(zek::findAcceptableComponentAt(20, 20, accept), nullptr); // nothing on the desktop
}

// With no modal component a click on the menu bar is allowed. An ordinary modal one is told of the
// attempt and the click still goes through; a system modal one is told and the click is refused.
TEST(DesktopWindows, ModalFlagsAndTheMenuBarGate) {
  struct Dialog : juce::Component {
    int attempts = 0;
    void inputAttemptWhenModal() override { ++attempts; }
  };
  Dialog plain, system;
  EXPECT_FALSE(zek::isSystemModal(&plain));
  EXPECT_FALSE(zek::getIgnoreModalExitEvent(&plain));
  zek::setIgnoreModalExitEvent(&plain, true);
  EXPECT_TRUE(zek::getIgnoreModalExitEvent(&plain));
  zek::setSystemModal(&system, true);
  EXPECT_TRUE(zek::isSystemModal(&system));

  EXPECT_TRUE(zek::menuBarClickAllowed());
  plain.enterModalState(false);
  EXPECT_TRUE(zek::menuBarClickAllowed());
  EXPECT_EQ(plain.attempts, 1);
  // Ends the first modal state before the second begins, so that each answer depends on one dialog
  // alone.
  plain.exitModalState(0);
  system.enterModalState(false);
  EXPECT_FALSE(zek::menuBarClickAllowed());
  EXPECT_EQ(system.attempts, 1);
  system.exitModalState(0);
}

// The lock is global state and outlives the test, so it must be released at the end; the first
// check here relies on finding it off.
TEST(DesktopWindows, FocusLockIsAFlag) {
  EXPECT_FALSE(zek::getActiveWindowLocked());
  zek::setActiveWindowLocked(true);
  EXPECT_TRUE(zek::getActiveWindowLocked());
  juce::Component c;
  zek::windowToFront(&c, true); // not on the desktop: nothing
  zek::windowGrabFocus(nullptr);
  zek::setActiveWindowLocked(false);
  zek::removeTemporaryWindows();
}

} // namespace
