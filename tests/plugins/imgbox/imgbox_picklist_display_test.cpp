/* The picklist's pop-up menu and the imgbox's picture drag against a real
   X server (Xvfb): the modal menu of [A, separator, B] chosen with the
   pointer, and a Ctrl+Shift drag typed with xdotool over a window that
   hands its mouse events to the box the way a patcher view does. */
#include <gtest/gtest.h>


#include <cstdlib>
#include <functional>

#include "graphics/desktop/jdesktop_internal.h"
#include "tests/plugins/uibox_fixture.h"
#include "tests/support/display_environment.h"
#include "tests/support/display.h"

/* The cursor of a box in a stand-in view: logged, since no patcher view
   holds the box. */
std::vector<long> &cursors() {
  static std::vector<long> c;
  return c;
}
extern "C" void jmouse_setcursor(t_object *, t_object *, long type) { cursors().push_back(type); }

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::DisplayEnvironment);

using zektest::xdo;

bool pump_until(const std::function<bool()> &done, int polls = 1000) { return zektest::wait_for(done, polls * 10); }

using zektest::popup_menu_window;

/* Hands the pointer to a box as a view does: box coordinates and the
   host's modifier bits. */
struct BoxWindow : juce::Component {
  t_object *box = nullptr;
  t_object *view = nullptr;
  explicit BoxWindow(juce::Rectangle<int> r) {
    setBounds(r);
    setWantsKeyboardFocus(true);
    addToDesktop(0);
    setVisible(true);
  }
  ~BoxWindow() override { removeFromDesktop(); }
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::grey); }
  long mods(const juce::MouseEvent &e) { return zek_modifiers_from_juce_modifier_keys(e.mods, 0); }
  /* what the window was last handed, for a test to wait on */
  juce::Point<int> last;
  int downs = 0, ups = 0;
  juce::ModifierKeys downMods;
  void mouseMove(const juce::MouseEvent &e) override { last = e.getPosition(); }
  void mouseDown(const juce::MouseEvent &e) override {
    last = e.getPosition();
    downMods = e.mods;
    downs++;
    if (box) jbox_call_mouse(box, "mousedown", view, {(double)e.x, (double)e.y}, mods(e));
  }
  void mouseDrag(const juce::MouseEvent &e) override {
    last = e.getPosition();
    if (box) jbox_call_mouse(box, "mousedrag", view, {(double)e.x, (double)e.y}, mods(e));
  }
  void mouseUp(const juce::MouseEvent &e) override {
    last = e.getPosition();
    ups++;
    if (box) jbox_call_mouse(box, "mouseup", view, {(double)e.x, (double)e.y}, mods(e));
  }
  bool at(int x, int y) const { return last == juce::Point<int>(x, y); }
  bool focused() { return getPeer() && getPeer()->isFocused(); }
  juce::String spot(int dx, int dy) const { return zektest::at(getScreenPosition() + juce::Point<int>(dx, dy)); }
};

struct Hover {
  long id;
};
void record_hover(void *data, const char *, long id, long, long, long) {
  ((std::vector<Hover> *)data)->push_back({id});
}

/* Steps run as the menu's state allows while it is up: the pointer to B
   (again while no hover came, since a loaded machine may still be placing
   the menu), the press once B is hovered and the toolkit's first 250 ms of
   a menu, in which it ignores releases, are over, and the release once the
   toolkit has seen the press. */
struct MenuScript : juce::Timer {
  std::function<bool()> ready;
  int stage = 0;
  bool stalled = false;
  juce::uint32 shown = 0, pointed = 0;
  MenuScript() { startTimer(20); }
  ~MenuScript() override {
    stopTimer();
    if (stage == 2) xdo("mouseup 1");
  }
  void timerCallback() override {
    auto *w = popup_menu_window();
    if (!w || !w->isShowing()) return;
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    if (!shown) shown = now;
    if (now - shown > 20000) {
      stalled = true;
      jpopupmenu_closeall();
      return;
    }
    /* the last entry is B */
    auto point_at_b = [&] {
      auto *c = w->getChildComponent(w->getNumChildComponents() - 1);
      auto p = c->getScreenBounds().getCentre();
      xdo("mousemove " + juce::String(p.x) + " " + juce::String(p.y));
      pointed = now;
    };
    if (stage == 0) {
      point_at_b();
      stage = 1;
    } else if (stage == 1 && !ready() && now - pointed > 1000) {
      point_at_b();
    } else if (stage == 1 && ready() && now - shown > 300) {
      xdo("mousedown 1");
      stage = 2;
    } else if (stage == 2 && juce::ModifierKeys::currentModifiers.isLeftButtonDown()) {
      xdo("mouseup 1");
      stage = 3;
    }
  }
};

class Display : public uitest::UiBoxTest {};

TEST_F(Display, AClickOpensTheMenuAndChoosingBSendsIt) {
  t_jbox *b = make("picklist @patching_rect 0 0 100 20");
  ASSERT_TRUE(b);
  run(b, "append A; append -; append B");
  sent();
  BoxWindow w({40, 40, 200, 80});
  ASSERT_TRUE(pump_until([&] { return w.isShowing() && w.getPeer(); }));
  zek::windowGrabFocus(&w);
  ASSERT_TRUE(pump_until([&] { return w.focused(); }));
  w.box = (t_object *)b;
  w.view = view;
  std::vector<Hover> hovered;
  jpopupmenu_setitemcallback(record_hover, &hovered);
  {
    MenuScript s;
    s.ready = [&] { return !hovered.empty() && hovered.back().id == 3; };
    /* the click itself runs the modal menu inside mouseDown */
    xdo("mousemove " + w.spot(10, 10) + " click 1");
    ASSERT_TRUE(pump_until([&] { return s.stage == 3 && !popup_menu_window(); }));
    EXPECT_FALSE(s.stalled);
  }
  jpopupmenu_setitemcallback(nullptr, nullptr);
  EXPECT_EQ(sent(), "1:B; 0:int 2");
  w.box = nullptr;
}

TEST_F(Display, ACtrlShiftDragMovesThePicture) {
  t_jbox *b = make("imgbox @patching_rect 0 0 100 50");
  ASSERT_TRUE(b);
  BoxWindow w({40, 160, 100, 50});
  ASSERT_TRUE(pump_until([&] { return w.isShowing() && w.getPeer(); }));
  zek::windowGrabFocus(&w);
  ASSERT_TRUE(pump_until([&] { return w.focused(); }));
  w.box = (t_object *)b;
  w.view = view;
  /* keys and the button are let go whatever happens, for the tests after */
  struct Release {
    ~Release() { (void)zektest::xdotool("mouseup 1 keyup shift keyup ctrl"); }
  } release;
  /* each step once the window has been handed the one before */
  xdo("mousemove " + w.spot(10, 10));
  ASSERT_TRUE(pump_until([&] { return w.at(10, 10); }));
  xdo("keydown ctrl keydown shift mousedown 1");
  ASSERT_TRUE(pump_until([&] { return w.downs == 1; }));
  EXPECT_TRUE(w.downMods.isCtrlDown() && w.downMods.isShiftDown());
  xdo("mousemove " + w.spot(15, 12));
  ASSERT_TRUE(pump_until([&] { return w.at(15, 12); }));
  xdo("mousemove " + w.spot(20, 15));
  ASSERT_TRUE(pump_until([&] { return object_attr_getfloat(b, gensym("xoffset")) != 0; }, 500));
  xdo("mousemove " + w.spot(30, 25) + " mouseup 1 keyup shift keyup ctrl");
  ASSERT_TRUE(pump_until([&] { return object_attr_getfloat(b, gensym("yoffset")) == 15; }, 500));
  EXPECT_EQ(object_attr_getfloat(b, gensym("xoffset")), 20);
  EXPECT_EQ(cursors(), (std::vector<long>{7, 1}));
  /* without the keys the drag does nothing */
  const int ups = w.ups;
  xdo("mousemove " + w.spot(10, 10) + " mousedown 1");
  xdo("mousemove " + w.spot(40, 40) + " mouseup 1");
  ASSERT_TRUE(pump_until([&] { return w.ups == ups + 1 && w.at(40, 40); }));
  EXPECT_EQ(object_attr_getfloat(b, gensym("xoffset")), 20);
  w.box = nullptr;
}

}  // namespace
