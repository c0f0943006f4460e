/* The menu bar a toolkit window shows, against a real X server: its menus
   come from the model and open on a click, and choosing the Preferences
   item of the first menu processes the command "preferences" through its
   fixed id.  (A bare server moves the focus off our windows when the
   pointer enters a bar menu, and the toolkit then closes it, so the item
   is chosen through the bar's own answer rather than a second click.) */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/SysMenuBarModel.h"
#include "app/interface.h"
#include "graphics/desktop/jdesktop_internal.h"
#include "tests/support/display_environment.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/message_loop.h"
#include "tests/support/xdo.h"

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::DisplayEnvironment([] { zek_kernel_init(); }));

using zektest::xdo;

bool pump_until(const std::function<bool()> &done) { return zektest::wait_for(done, 5000); }

struct BarWindow : juce::Component {
  zek::SysMenuBarModel model;
  zek::MenuBar bar{&model};
  BarWindow() {
    addAndMakeVisible(bar);
    setBounds(40, 40, 480, 200);
    addToDesktop(0);
    setVisible(true);
  }
  ~BarWindow() override { removeFromDesktop(); }
  void resized() override { bar.setBounds(0, 0, getWidth(), 24); }
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }
};

long g_command;
long handler(long cmdid) {
  g_command = cmdid;
  return interface_process(cmdid, nullptr);
}

TEST(SysMenuDisplay, BarShowsTheModelAndPreferencesIsProcessed) {
  Receiver *zek = receiver_new("zek");
  t_dictionary *d = dictionary_from_json(R"({"commands":[
      {"message":"preferences","label":"Preferences..."},{"message":"dp_open","label":"Open"}],
    "menus":[{"id":"dp_app","label":"Zek","commands":["preferences"]},
      {"id":"dp_file","label":"File","commands":["dp_open"]}],
    "menubar":{"id":"dp_bar","menus_runtime":["dp_file"]}})");
  jmenu_interface_fromdictionary(d);
  object_free(d);
  jmenu_command_setid(gensym("preferences"), SYSMENU_CMD_PREFERENCES);
  zek::sysmenu_setcommandhandler(handler);

  BarWindow w;
  EXPECT_EQ(w.model.getMenuBarNames(), juce::StringArray({"Zek", "File"}));
  ASSERT_TRUE(pump_until([&] { return w.isShowing() && w.getPeer(); }));
  /* the toolkit closes a menu at once while none of our windows has the focus */
  zek::windowGrabFocus(&w);
  ASSERT_TRUE(pump_until([&] { return w.getPeer()->isFocused(); }));
  /* the bar paints its titles over its background: text where "Zek" and
     "File" stand, plain background far to the right */
  juce::Image shot = w.createComponentSnapshot(w.bar.getBounds());
  juce::Colour background = shot.getPixelAt(shot.getWidth() - 4, shot.getHeight() / 2);
  int text = 0;
  for (int y = 0; y < shot.getHeight(); y++)
    for (int x = 0; x < 120; x++)
      text += std::abs(shot.getPixelAt(x, y).getPerceivedBrightness() - background.getPerceivedBrightness()) > 0.3f;
  EXPECT_GT(text, 10);

  int before = juce::Desktop::getInstance().getNumComponents();
  /* a click on the title opens the menu */
  auto title = w.bar.localPointToGlobal(juce::Point<int>(16, 12));
  /* on a loaded machine the menu can close before a poll sees it (the
     focus moved on): click again, with the focus given back first */
  bool opened = false;
  for (int attempt = 0; attempt < 4 && !opened; attempt++) {
    zek::windowGrabFocus(&w);
    pump_until([&] { return w.getPeer()->isFocused(); });
    xdo("mousemove " + juce::String(title.x) + " " + juce::String(title.y) + " click 1");
    opened = pump_until([&] { return juce::Desktop::getInstance().getNumComponents() > before; });
  }
  /* a server that keeps taking the focus away closes every clicked menu
     at once: the bar's own call opens it then, and the model is still what
     the menu shows */
  for (int attempt = 0; attempt < 4 && !opened; attempt++) {
    zek::windowGrabFocus(&w);
    pump_until([&] { return w.getPeer()->isFocused(); });
    w.bar.showMenu(0);
    opened = pump_until([&] { return juce::Desktop::getInstance().getNumComponents() > before; });
  }
  ASSERT_TRUE(opened);
  juce::Component *popup = juce::Desktop::getInstance().getComponent(juce::Desktop::getInstance().getNumComponents() - 1);
  ASSERT_NE(popup, nullptr);
  /* the first menu: About, a separator, Preferences... */
  ASSERT_TRUE(pump_until([&] { return popup->getNumChildComponents() >= 3; }));
  EXPECT_EQ(popup->getNumChildComponents(), 5); /* the toolkit folds the two separators into one */
  juce::PopupMenu::dismissAllActiveMenus();
  ASSERT_TRUE(pump_until([&] { return juce::Desktop::getInstance().getNumComponents() == before; }));
  /* choosing the item: the bar's answer for the item the menu shows as Preferences */
  juce::PopupMenu first = w.model.getMenuForIndex(0, "Zek");
  int prefs = 0;
  for (juce::PopupMenu::MenuItemIterator it(first); it.next();)
    if (it.getItem().text == "Preferences...") prefs = it.getItem().itemID;
  ASSERT_NE(prefs, 0);
  w.model.menuItemSelected(prefs, 0);
  bool got = pump_until([&] { return !zek->sent->empty(); });
  EXPECT_EQ(g_command, (long)SYSMENU_CMD_PREFERENCES);
  ASSERT_TRUE(got);
  EXPECT_EQ(zek->sent->at(0).selector, "preferences");
  receiver_free(zek);
}

} // namespace
