/* Playing boxes in a real window under an X server, driven by xdotool:
   only "canhilite" boxes take the focus, by click or by Tab through
   "nextfocus"; Escape hands it back to the view; "focusgained" and
   "focuslost" pair up; copy goes to the focused box; a "mousedragdelta"
   box hides the pointer, hears only real movement, re-centres the
   pointer near the edge and puts it back at the release; the number
   bundle's box climbs as the pointer drags it up; a held key gives one
   key-down. */
#include <cstdlib>
#include <functional>

#include "tests/plugins/plugin_fixture.h"
#include "tests/view/view_fixture.h"
#include "view/box/BoxComponent.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchline.h"

#include "tests/view/display_fixture.h"
#include "tests/support/wm_atoms.h"

using namespace viewtest;
using zek::view::BoxComponent;

namespace {

const auto *g_atoms = ::testing::AddGlobalTestEnvironment(new zektest::WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

// Entries have the form "message varname", for instance "focusgained aa", so a box whose messages
// are to be matched needs a varname.
std::vector<std::string> g_heard;
void note(t_object *x, const char *what) { g_heard.push_back(std::string(what) + " " + object_attr_getsym(x, S("varname"))->s_name); }
void fb_focusgained(t_object *x, t_object *) { note(x, "focusgained"); }
void fb_focuslost(t_object *x, t_object *) { note(x, "focuslost"); }
// Recorded only when a view comes with it, so finding "bcopy bb" in the list also shows that the
// view argument arrived.
void fb_bcopy(t_object *x, t_object *view) {
  if (view) note(x, "bcopy");
}
double g_dx, g_dy;
long g_deltas;
// Sums the movement, since the number of messages a pointer move is split into is not fixed; the
// tests compare the total and use the count only to see that another message came.
void fb_delta(t_object *, t_object *, double dx, double dy, long) {
  g_dx += dx;
  g_dy += dy;
  g_deltas++;
}
double g_upx, g_upy;
void fb_mouseup(t_object *, t_object *, double x, double y, long, double, double) {
  g_upx = x;
  g_upy = y;
}
double g_downx, g_downy;
void fb_mousedown(t_object *, t_object *, double x, double y, long, double, double) {
  g_downx = x;
  g_downy = y;
}

/* "aa" hands the focus on to "bb" */
t_zek_err fb_nextfocus(t_object *x, void *, long *ac, t_atom **av) {
  // atom_alloc either uses the caller's array or allocates one, and its failure is passed on as an
  // error.
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc)) return -1;
  // Only the box named "aa" has a successor, so a single Tab is enough to show the getter being
  // followed.
  bool first = object_attr_getsym(x, S("varname")) == S("aa");
  atom_setsym(*av, first ? S("bb") : S(""));
  return 0;
}

void classes() {
  static bool done = false;
  // Window's constructor calls this for each test, but the classes may be registered just once per
  // process.
  if (done) return;
  done = true;
  for (auto [name, flags] : {std::pair<const char *, long>{"focusbox", 0x100}, {"plainbox", 0}, {"deltabox", 0x1000}}) {
    t_class *c = testbox_class(name, flags);
    class_addmethod(c, (method)fb_focusgained, "focusgained", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)fb_focuslost, "focuslost", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)fb_bcopy, "bcopy", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)fb_delta, "mousedragdelta", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)fb_mousedown, "mousedown", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)fb_mouseup, "mouseup", ATOM_UNTYPED, 0);
    // Only focusbox, the class with the flag 0x100, offers "nextfocus"; the other two never take
    // the focus, so they have nothing to hand on.
    if (flags == 0x100) class_addattr(c, attribute_new("nextfocus", S("symbol"), 0, (method)fb_nextfocus, nullptr));
  }
}

t_object *box(t_object *p, const char *cls, double x, double y, const char *more) {
  char text[256];
  snprintf(text, sizeof text, "@zekclass %s @patching_rect %g %g 60 40 %s", cls, x, y, more);
  return dict_box(p, text);
}

bool heard(const std::string &s) { return std::find(g_heard.begin(), g_heard.end(), s) != g_heard.end(); }

// Gives screen coordinates as text for xdotool. They are worked out at the moment of the call, so
// the window must already be open and in its place.
juce::String centre_of(juce::Component *c) { return zektest::at(zektest::centre_on_screen(c)); }

std::vector<long> g_keydowns, g_keyups;
void key_down(long key, long, long, long) { g_keydowns.push_back(key); }
void key_up(long key, long, long, long) { g_keyups.push_back(key); }

// A patcher, its view and a real window around the view's component. The boxes are made first and
// then open() is called; pc is null until then, so of() may only be used afterwards.
struct Window {
  t_object *patcher = test_patcher();
  t_object *view = nullptr;
  zek::view::PatcherComponent *pc = nullptr;
  juce::DocumentWindow window{"input window", juce::Colours::white, juce::DocumentWindow::allButtons, false};
  Window() {
    classes();
    t_atom a;
    atom_setlong(&a, 0);
    // The fade time is set to 0 before open() makes the view, so that no box is still fading while
    // the pointer is at work.
    patchercomponent_setboxfadetime(nullptr, nullptr, 1, &a);
  }
  bool open() {
    view = make_view(patcher);
    pc = component(view);
    return show_in_window(window, view, pc);
  }
  ~Window() {
    // The window lets go of the component before the view behind it is freed, and the patcher goes
    // last. The view is null when a test ends before open().
    window.clearContentComponent();
    window.removeFromDesktop();
    if (view) object_free(view);
    object_free(patcher);
  }
  // Gives null when the box has no component in this view.
  BoxComponent *of(t_object *b) { return dynamic_cast<BoxComponent *>(pc->boxComponentFromBox(b)); }
};

TEST(InputWindow, FocusByClickAndTabOnlyForCanhiliteBoxesAndEscapeGivesItBack) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  Window w;
  t_object *a = box(w.patcher, "focusbox", 20, 20, "@varname aa");
  t_object *b = box(w.patcher, "focusbox", 120, 20, "@varname bb");
  t_object *c = box(w.patcher, "plainbox", 220, 20, "@varname cc");
  ASSERT_TRUE(w.open());
  // Opening the window may move the focus about, so the list starts afresh with the first click.
  g_heard.clear();
  xdo("mousemove " + centre_of(w.of(c)) + " click 1");
  // That nothing happens cannot be waited for, so the test allows a fixed time for a wrong message
  // to arrive.
  settle(300);
  EXPECT_TRUE(g_heard.empty());
  xdo("mousemove " + centre_of(w.of(a)) + " click 1");
  ASSERT_TRUE(wait_for([] { return heard("focusgained aa"); }));
  // Tab asks "aa" for its "nextfocus" and goes to the box of that name.
  xdo("key Tab");
  ASSERT_TRUE(wait_for([] { return heard("focusgained bb"); }));
  EXPECT_TRUE(heard("focuslost aa"));
  // The copy must reach "bb", which holds the focus by now, and not "aa", which was clicked.
  w.pc->menu_copy(false);
  EXPECT_TRUE(heard("bcopy bb"));
  xdo("key Escape");
  ASSERT_TRUE(wait_for([] { return heard("focuslost bb"); }));
  EXPECT_TRUE(w.pc->getPatcherContentComponent()->hasKeyboardFocus(false));
  // The whole list is compared, so a doubled or unpaired message fails too; "aa" loses the focus
  // before "bb" gains it.
  EXPECT_EQ(g_heard, (std::vector<std::string>{"focusgained aa", "focuslost aa", "focusgained bb", "bcopy bb",
                                               "focuslost bb"}));
  (void)b;
}

TEST(InputWindow, ADeltaDragHidesThePointerAndPutsItBackAtTheRelease) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  Window w;
  t_object *d = box(w.patcher, "deltabox", 100, 100, "@varname dd");
  ASSERT_TRUE(w.open());
  BoxComponent *c = w.of(d);
  // The press point is noted while the pointer is still free to be compared; the drag hides the
  // pointer and moves it away from here.
  auto press = c->getScreenBounds().getCentre();
  g_dx = g_dy = 0;
  g_deltas = 0;
  // A press inside the box has an x of 0 or more, so -1 stands for a press not yet heard.
  g_downx = -1;
  xdo("mousemove " + centre_of(c) + " mousedown 1");
  wait_for([] { return g_downx >= 0; });
  ASSERT_TRUE(wait_for([&] { return c->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NoCursor); }));
  // The two dashes end xdotool's options, so that a negative distance is not taken for one.
  xdo("mousemove_relative -- 30 0");
  ASSERT_TRUE(wait_for([] { return g_dx == 30; }));
  EXPECT_EQ(g_dy, 0);
  long seen = g_deltas;
  /* near the edge the pointer goes back to the middle of the screen */
  auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.reduced(10);
  // The area is the screen's usable area less 10 pixels on each side. With a left edge at 0 it
  // begins at 10, and the pointer is sent to 5, inside the margin that calls for re-centring.
  xdo("mousemove " + zektest::at({area.getX() - 5, press.y}));
  // One more delta must come first, which shows that the box heard the move to the edge before the
  // pointer was put back.
  ASSERT_TRUE(wait_for([&] { return g_deltas > seen; }));
  EXPECT_TRUE(wait_for([&] { return juce::Desktop::getMousePosition().getDistanceFrom(area.getCentre()) < 3; }))
      << juce::Desktop::getMousePosition().toString() << " " << area.toString() << " " << g_dx;
  xdo("mouseup 1");
  ASSERT_TRUE(wait_for([&] { return c->getMouseCursor() != juce::MouseCursor(juce::MouseCursor::NoCursor); }));
  EXPECT_TRUE(wait_for([&] { return juce::Desktop::getMousePosition().getDistanceFrom(press) < 3; }));
  // The release carries the point of the press, although the pointer has been at the edge and the
  // middle of the screen in between.
  EXPECT_DOUBLE_EQ(g_upx, g_downx);
  EXPECT_DOUBLE_EQ(g_upy, g_downy);
}

/* The number bundle's box under the real pointer: a press and a drag up
   reach its typed methods, and the value climbs a unit a pixel. */
TEST(InputWindow, ANumberBoxDraggedUpByThePointerClimbsAUnitAPixel) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  // The number class comes from a plug-in bundle, which must be ready before the box is made.
  plugtest::prepare();
  Window w;
  t_object *n = box(w.patcher, "number", 100, 100, "");
  ASSERT_TRUE(n && object_classname(n) == S("number")) << "the number bundle";
  t_object *rec = record_outlet(n);
  ASSERT_TRUE(w.open());
  patcherview_set_locked(w.view, 1);
  // Output from opening the window is dropped, so the log holds only what the press and the drag
  // cause.
  log().clear();
  xdo("mousemove " + centre_of(w.of(n)) + " mousedown 1");
  settle(200);
  // Screen y grows downwards, so -7 is seven pixels up and the value goes from 0 to 7. Only the
  // last entry is compared, as values on the way may be sent too.
  xdo("mousemove_relative -- 0 -7");
  EXPECT_TRUE(wait_for([] { return !log().empty() && log().back() == "int 7"; }))
      << (log().empty() ? "nothing" : log().back());
  xdo("mouseup 1");
  settle(200);
  // The recorder is still connected to the box's outlet, so it is taken off before it is freed.
  outlet_rm(outlet_nth(jbox_get_object(n), 0), rec);
  object_free(rec);
}

/* a patcher's box listener hears the pointer come onto a box, move over
   it (the text field included) and leave it */
void bl_enter(t_object *, t_object *b) { note(b, "boxmouseenter"); }
void bl_move(t_object *, t_object *b) { note(b, "boxmousemove"); }
void bl_leave(t_object *, t_object *b) { note(b, "boxmouseleave"); }

TEST(InputWindow, BoxListenersHearThePointerEnterMoveOverAndLeaveABox) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  // The class is static because a second registration under the same name must not happen; its
  // instances are bare objects without fields of their own.
  static t_class *c = [] {
    t_class *k = class_new("viewtestboxlistener", nullptr, nullptr, (long)sizeof(t_object), nullptr, 0, 0);
    class_addmethod(k, (method)bl_enter, "boxmouseenter", ATOM_OBJECT, 0);
    class_addmethod(k, (method)bl_move, "boxmousemove", ATOM_OBJECT, 0);
    class_addmethod(k, (method)bl_leave, "boxmouseleave", ATOM_OBJECT, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  Window w;
  t_object *a = class_box(w.patcher, "newobj", "print hello", 40, 40, 90, 22);
  object_attr_setsym(a, S("varname"), S("aa"));
  t_object *listener = (t_object *)object_alloc(c);
  ASSERT_EQ(jpatcher_addboxlistener((t_jpatcher *)w.patcher, listener), 0);
  ASSERT_TRUE(w.open());
  juce::Point<int> centre = w.of(a)->getScreenBounds().getCentre();
  // The pointer first goes well outside the box, so that coming onto it is a real crossing. What
  // this first move causes is cleared away.
  xdo("mousemove " + zektest::at(centre + juce::Point<int>(200, 150)));
  settle(300);
  g_heard.clear();
  xdo("mousemove " + zektest::at(centre));
  ASSERT_TRUE(wait_for([] { return heard("boxmouseenter aa"); }));
  // The box is 90 wide, so five pixels from its centre are still inside and must give a move, not
  // a leave.
  xdo("mousemove_relative -- 5 0");
  ASSERT_TRUE(wait_for([] { return heard("boxmousemove aa"); }));
  xdo("mousemove " + zektest::at(centre + juce::Point<int>(200, 150)));
  ASSERT_TRUE(wait_for([] { return heard("boxmouseleave aa"); }));
  EXPECT_EQ(g_heard.front(), "boxmouseenter aa");
  // The patcher lives until w goes at the end of the test, so the listener is taken off its list
  // before being freed.
  jpatcher_removeboxlistener((t_jpatcher *)w.patcher, listener);
  object_free(listener);
}

TEST(InputWindow, AHeldKeyGivesOneKeyDown) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  Window w;
  ASSERT_TRUE(w.open());
  /* a press on the empty canvas gives the view the focus */
  xdo("mousemove " + centre_of(w.pc) + " click 1");
  ASSERT_TRUE(wait_for([&] { return w.pc->getPatcherContentComponent()->hasKeyboardFocus(false); }));
  // The symbol carries a plain function address in the place of an object. It is global, so it is
  // emptied again at the end.
  gensym("##keylistener##")->s_thing = (t_object *)(void *)&key_down;
  gensym("##keyuplistener##")->s_thing = (t_object *)(void *)&key_up;
  g_keydowns.clear();
  g_keyups.clear();
  xdo("keydown a");
  ASSERT_TRUE(wait_for([] { return !g_keydowns.empty(); }));
  settle(1200);  // long enough for the server's auto-repeat to start
  xdo("keyup a");
  EXPECT_TRUE(wait_for([] { return !g_keyups.empty(); }));
  settle(200);
  // The server repeats the held key during the wait, yet exactly one down and one up may be
  // reported.
  EXPECT_EQ(g_keydowns, (std::vector<long>{'a'}));
  EXPECT_EQ(g_keyups, (std::vector<long>{'a'}));
  gensym("##keylistener##")->s_thing = nullptr;
  gensym("##keyuplistener##")->s_thing = nullptr;
}

}  // namespace
