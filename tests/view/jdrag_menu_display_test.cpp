/* A drop with Alt held (pressed through the X server) on a receiver with
   three actions asks with a pop-up menu: the menu shows light yellow on
   the screen, and so does a plain menu shown after it. */
#include "dialogs/dialogs_private.h"
#include "tests/support/drag_fixture.h"
#include "tests/view/view_fixture.h"
#include "patcher/editing/jdrag_record.h"
#include "zek/zek_jdesktop.h"
#include "tests/view/display_fixture.h"

using namespace viewtest;

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

struct Taker {
  t_object ob;
};
int g_taken;
void taker_act(Taker *, t_object *, long, t_object *, void *) { g_taken++; }
t_object *taker() {
  static t_class *c = [] {
    t_class *k = class_new("jdragmenutaker", nullptr, nullptr, sizeof(Taker), nullptr, 0);
    class_addmethod(k, (method)taker_act, "act", ATOM_UNTYPED, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return (t_object *)object_alloc(c);
}

/* While a menu runs modally: once it has painted, the share of its pixels
   that are light yellow, then the menu is closed (nothing chosen). */
struct MenuReader : juce::Timer {
  double yellow = -1;
  juce::uint32 shown = 0;
  MenuReader() { startTimer(50); }
  ~MenuReader() override { stopTimer(); }
  void timerCallback() override {
    auto *w = zektest::popup_menu_window();
    if (!w || !w->isShowing()) return;
    juce::uint32 now = juce::Time::getMillisecondCounter();
    if (!shown) shown = now;
    if (now - shown < 400) return;
    juce::Image shot = zektest::screen_image(w->getScreenBounds());
    if (shot.isValid()) {
      int n = zektest::count_pixels(shot, shot.getBounds(), [](juce::Colour c) {
        return zektest::colour_near(c, juce::Colours::lightyellow, 6);
      });
      yellow = (double)n / (shot.getWidth() * shot.getHeight());
    }
    stopTimer();
    jpopupmenu_closeall();
  }
};

TEST(DropMenu, IsLightYellowOnTheScreenAndLaterMenusToo) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  t_object *patcher = test_patcher();
  t_object *view = make_view(patcher);
  t_object *t = taker();
  t_object *drag = drag_of({{"file", "a.wav"}});
  for (const char *name : {"first", "second", "third"}) jdrag_add(drag, t, S("act"), "Take %s", (void *)name);
  jdrag_setglobalcoords(drag, 200, 200);
  zek::drag::setTestModifiers(-1);
  /* the toolkit hears the key in a focused window of its own */
  juce::DocumentWindow window("drop", juce::Colours::white, 0);
  window.setUsingNativeTitleBar(true);
  window.setBounds(100, 100, 300, 200);
  window.addToDesktop();
  window.setVisible(true);
  ASSERT_TRUE(zektest::show_and_focus(&window));
  struct Release {
    ~Release() { (void)zektest::xdotool("keyup alt"); }
  } release;
  ASSERT_TRUE(zektest::xdotool("keydown alt"));
  ASSERT_TRUE(wait_for([] { return juce::ModifierKeys::getCurrentModifiersRealtime().isAltDown(); }));
  {
    MenuReader reader;
    jdrag_process_drop(drag, t, view, S("dropaction"), 0, 0);
    EXPECT_GT(reader.yellow, 0.5) << "the drop's menu is not light yellow";
  }
  ASSERT_TRUE(zektest::xdotool("keyup alt"));
  EXPECT_EQ(g_taken, 0) << "a dismissed menu performs nothing";
  {
    t_jpopupmenu *m = jpopupmenu_create();
    jpopupmenu_additem(m, 1, "Later", nullptr, 0, 0, nullptr);
    jpopupmenu_additem(m, 2, "Menu", nullptr, 0, 0, nullptr);
    MenuReader reader;
    jpopupmenu_popup(m, {300, 300}, 0);
    jpopupmenu_destroy(m);
    EXPECT_GT(reader.yellow, 0.5) << "a later menu is not light yellow";
  }
  drag_fixture_free(drag);
  object_free(t);
  object_free(view);
  object_free(patcher);
}

}  // namespace
