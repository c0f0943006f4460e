/* Cell components on screen under an X server, played with xdotool: a
   float label dragged up, an integer label dragged down and on past the
   screen's edge (the pointer ends where it began), and an indexed menu
   chosen from its pop-up with the keyboard; a cell whose value changes
   after the first paint, painted by the table or by its cell component,
   shows the new value on screen. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/JColourSelector.h"
#include "tests/support/toolkit_environment.h"
#include "toolwindows/ConsoleWindow.h"
#include "toolwindows/DataTableComponent.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/cells/CellComponents.h"
#include "zek/zek.h"

/* after the toolkit: the X headers define None */
#include "tests/support/wm_atoms.h"

#include "tests/support/display.h"

namespace {

using namespace zek;

t_symbol *S(const char *s) { return gensym(s); }

zektest::WindowManagerAtoms *g_atoms =
    (zektest::WindowManagerAtoms *)::testing::AddGlobalTestEnvironment(new zektest::WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::ToolkitEnvironment(zek_kernel_init));

struct Client {
  t_object ob;
};
/* one value per column: f (float drag), i (integer drag), m (indexed
   menu), c and d (colours) */
std::atomic<double> g_f{0}, g_i{0};
std::atomic<long> g_t{0}; /* "t": a text cell the table paints */
std::atomic<long> g_m{0};
std::atomic<int> g_begins{0}, g_ends{0};

void c_value(Client *, t_symbol *col, void *, long *argc, t_atom *argv) {
  if (*argc < 1) return;
  if ((col == S("c") || col == S("d")) && *argc >= 4) {
    for (int k = 0; k < 4; k++) atom_setfloat(argv + k, k == 3 ? 1.0 : 0.5);
    *argc = 4;
    return;
  }
  if (col == S("f")) atom_setfloat(argv, g_f);
  else if (col == S("i")) atom_setlong(argv, (t_atom_long)g_i);
  else atom_setlong(argv, g_m);
  *argc = 1;
}
void c_text(Client *, t_symbol *col, void *, char *buf, long size) {
  if (col == S("t")) snprintf(buf, (size_t)size, "%ld", g_t.load());
  else if (col == S("f")) snprintf(buf, (size_t)size, "%.2f", (double)g_f);
  else snprintf(buf, (size_t)size, "%ld", (long)g_i);
}
void c_set(Client *, t_symbol *col, void *, long argc, t_atom *argv) {
  if (argc < 1) return;
  if (col == S("f")) g_f = atom_getfloat(argv);
  else if (col == S("t")) g_t = atom_getlong(argv);
  else if (col == S("i")) g_i = (double)atom_getlong(argv);
  else g_m = atom_getlong(argv);
}
void c_begin(Client *, t_symbol *, void *) { g_begins++; }
void c_end(Client *, t_symbol *, void *) { g_ends++; }
void c_comp(Client *, t_symbol *col, void *, long *kind, long *options) {
  *kind = col == S("m") ? 5 : (col == S("c") || col == S("d")) ? 4 : 2;
  *options = col == S("f") ? 0x100 : col == S("i") ? 0x200 : 0x1;
}
void c_menu(Client *, t_symbol *, void *, long *argc, t_atom *argv, char **) {
  const char *items[] = {"zero", "one", "two", "three"};
  for (int i = 0; i < 4 && i < *argc; i++) atom_setsym(argv + i, S(items[i]));
  *argc = 4;
}

using zektest::run_loop;
using zektest::wait_for;

/* xdotool from a thread: the main thread keeps running the toolkit's loop
   (and the menu's modal loop) meanwhile */
using zektest::XdoScript;

std::string at(juce::Point<int> p) { return zektest::at(p).toStdString(); }

class CellsOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_atoms->dpy || !juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
    static t_class *cc = [] {
      t_class *c = class_new("cellsdisplayclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
      class_addmethod(c, (method)c_value, "getcellvalue", ATOM_UNTYPED, 0);
      class_addmethod(c, (method)c_text, "getcelltext", ATOM_UNTYPED, 0);
      class_addmethod(c, (method)c_set, "setvalue", ATOM_UNTYPED, 0);
      class_addmethod(c, (method)c_begin, "begin", ATOM_UNTYPED, 0);
      class_addmethod(c, (method)c_end, "end", ATOM_UNTYPED, 0);
      class_addmethod(c, (method)c_comp, "comp", ATOM_UNTYPED, 0);
      class_addmethod(c, (method)c_menu, "getcellmenu", ATOM_UNTYPED, 0);
      class_register(S("nobox"), c);
      return c;
    }();
    client = (t_object *)object_alloc(cc);
    dv = jdataview_new();
    jdataview_setclient(dv, client);
    for (const char *n : {"f", "i", "m", "c", "d"}) {
      t_jcolumn *c = jdataview_addcolumn(dv, S(n), nullptr, 1);
      jcolumn_setmaxwidth(c, 200);
      jcolumn_setwidth(c, *n == 'c' || *n == 'd' ? 60 : 120);
      jcolumn_setrowcomponentmsg(c, S("comp"));
      jcolumn_setvaluemsg(c, S("setvalue"), S("begin"), S("end"));
    }
    jdataview_addrow(dv, (void *)1);
    dataview_setcomponentfactory(console_makecomponent);
    jdataview_patchervis(dv, nullptr);
    comp = dynamic_cast<DataViewComponent *>(dv->d_components->front());
    window = std::make_unique<juce::DocumentWindow>("cells", juce::Colours::white, juce::DocumentWindow::allButtons,
                                                    false);
    window->setUsingNativeTitleBar(false);
    window->setContentNonOwned(comp, false);
    window->setBounds(300, 300, 520, 120);
    window->addToDesktop();
    window->setVisible(true);
    ASSERT_TRUE(wait_for([&] { return window->getPeer() && comp->isShowing(); }));
    comp->updateContent();
    run_loop(200);
  }
  void TearDown() override {
    if (!window) return;
    window->clearContentComponent();
    window.reset();
    jdataview_patcherinvis(dv, nullptr);
    delete comp;
    object_free(dv);
    object_free(client);
  }
  /* the centre of a column's cell on screen */
  juce::Point<int> centre(const char *col) {
    int id = (int)jdataview_colname2id(dv, S(col));
    juce::Component *c = comp->getCellComponent(0, id);
    return c ? c->getScreenBounds().getCentre() : juce::Point<int>();
  }
  std::unique_ptr<juce::DocumentWindow> window;
  DataViewComponent *comp = nullptr;
  t_object *client = nullptr;
  t_jdataview *dv = nullptr;
};

TEST_F(CellsOnScreen, FloatLabelDraggedUpRisesByAHundredthAPixel) {
  g_f = 1.0;
  g_begins = g_ends = 0;
  juce::Point<int> p = centre("f");
  ASSERT_NE(p, juce::Point<int>());
  std::vector<std::string> steps = {"mousemove " + at(p), "sleep 150", "mousedown 1", "sleep 150"};
  for (int dy = 5; dy <= 25; dy += 5) steps.insert(steps.end(), {"mousemove " + at(p - juce::Point<int>(0, dy)), "sleep 60"});
  steps.insert(steps.end(), {"sleep 150", "mouseup 1"});
  XdoScript t(steps);
  ASSERT_TRUE(wait_for([&] { return g_ends.load() == 1; }));
  t.join();
  EXPECT_NEAR(g_f.load(), 1.25, 1e-4);
  EXPECT_EQ(g_begins.load(), 1);
  run_loop(100);
  EXPECT_EQ(juce::Desktop::getMousePosition(), p) << "the pointer is back where the drag began";
}

TEST_F(CellsOnScreen, IntegerLabelDraggedDownAndOnPastTheScreenEdge) {
  g_i = 0;
  g_begins = g_ends = 0;
  juce::Point<int> p = centre("i");
  ASSERT_NE(p, juce::Point<int>());
  XdoScript t({"mousemove " + at(p), "sleep 150", "mousedown 1", "sleep 150", "mousemove " + at(p + juce::Point<int>(0, 3)),
               "sleep 300", "mouseup 1"});
  ASSERT_TRUE(wait_for([&] { return g_ends.load() == 1; }));
  t.join();
  EXPECT_EQ((long)g_i.load(), -3);

  /* past the bottom edge: the pointer jumps to the monitor's centre and the
     drag goes on from there */
  juce::Rectangle<int> screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
  g_i = 0;
  g_ends = 0;
  XdoScript past({"mousemove " + at(p), "sleep 150", "mousedown 1", "sleep 150",
                  "mousemove " + at({p.x, screen.getBottom() - 2}), "sleep 400", "mousemove_relative -- 0 100",
                  "sleep 400", "mouseup 1"});
  ASSERT_TRUE(wait_for([&] { return g_ends.load() == 1; }));
  past.join();
  long moved = screen.getBottom() - 2 - p.y;
  EXPECT_LT((long)g_i.load(), -moved - 50) << "the drag went on past the edge";
  run_loop(100);
  EXPECT_EQ(juce::Desktop::getMousePosition(), p);
}

TEST_F(CellsOnScreen, IndexedMenuChosenFromItsPopUp) {
  g_m = 0;
  g_begins = g_ends = 0;
  juce::Point<int> p = centre("m");
  ASSERT_NE(p, juce::Point<int>());
  XdoScript t({"mousemove " + at(p), "sleep 150", "click 1", "sleep 800", "key Down", "sleep 150", "key Down",
               "sleep 150", "key Down", "sleep 150", "key Return"});
  ASSERT_TRUE(wait_for([&] { return g_ends.load() == 1; }, 12000));
  t.join();
  EXPECT_EQ(g_m.load(), 2) << "the third item from the top";
  EXPECT_EQ(g_begins.load(), 1);
}

/* the dark pixels the server shows in one cell of the row */
int ink_in_cell(DataViewComponent *comp, juce::Component *window, int col) {
  DataTableComponent *table = comp->table();
  juce::Rectangle<int> cell = window->getLocalArea(table, table->getCellPosition(col, 0, true)).reduced(2);
  juce::Rectangle<int> top = zektest::x_window_bounds(zektest::x_window_of(window));
  if (top.isEmpty()) return -1;
  juce::Image im = zektest::screen_image(cell + top.getPosition());
  return zektest::count_pixels(im, im.getBounds(), [](juce::Colour c) { return c.getPerceivedBrightness() < 0.4f; });
}

/* A change of the model after the first paint reaches the screen: a cell
   told to redraw after its client's value changed, and a value set
   through the data view, whose client then asks for the redraw. */
TEST_F(CellsOnScreen, AChangedCellRepaintsOnScreen) {
  window->setSize(660, 120);
  t_jcolumn *t = jdataview_addcolumn(dv, S("t"), nullptr, 1);
  jcolumn_setwidth(t, 120);
  jcolumn_setvaluemsg(t, S("setvalue"), S("begin"), S("end"));
  const int tid = (int)jdataview_colname2id(dv, S("t")), iid = (int)jdataview_colname2id(dv, S("i"));
  g_t = 1;
  g_i = 1;
  comp->updateContent();
  int t1 = 0, i1 = 0;
  ASSERT_TRUE(wait_for([&] { return (t1 = ink_in_cell(comp, window.get(), tid)) > 0; })) << "the text cell never painted";
  ASSERT_TRUE(wait_for([&] { return (i1 = ink_in_cell(comp, window.get(), iid)) > 0; })) << "the label never painted";
  run_loop(200);
  t1 = ink_in_cell(comp, window.get(), tid);
  i1 = ink_in_cell(comp, window.get(), iid);

  g_t = 888888;
  jdataview_redrawcell(dv, S("t"), (void *)1);
  int t2 = 0;
  EXPECT_TRUE(wait_for([&] { return (t2 = ink_in_cell(comp, window.get(), tid)) > 3 * t1; }))
      << "the text cell still shows " << t2 << " dark pixels, as before (" << t1 << ")";

  t_atom v;
  atom_setlong(&v, 888888);
  jdataview_setcellvalue(dv, S("i"), (void *)1, 1, &v);
  EXPECT_EQ((long)g_i.load(), 888888);
  jdataview_redrawcell(dv, S("i"), (void *)1);
  int i2 = 0;
  EXPECT_TRUE(wait_for([&] { return (i2 = ink_in_cell(comp, window.get(), iid)) > 3 * i1; }))
      << "the label still shows " << i2 << " dark pixels, as before (" << i1 << ")";
}

/* While one colour picker is open on screen, another colour cell opens
   none; the picker closes on a click elsewhere, and the next click opens
   one again. */
TEST_F(CellsOnScreen, OneColourPickerAtATime) {
  juce::Point<int> p = centre("c");
  ASSERT_NE(p, juce::Point<int>());
  auto *d = dynamic_cast<ColorCustomComponent *>(comp->getCellComponent(0, (int)jdataview_colname2id(dv, S("d"))));
  ASSERT_NE(d, nullptr);
  struct Sampler : juce::Timer {
    std::function<void()> f;
    void timerCallback() override { f(); }
  } sampler;
  std::set<juce::Component *> seen;
  int most = 0, secondtries = 0;
  sampler.f = [&] {
    int n = 0;
    juce::Desktop &desk = juce::Desktop::getInstance();
    for (int k = 0; k < desk.getNumComponents(); k++)
      if (auto *b = dynamic_cast<zek::dialogs::JColourSelector *>(desk.getComponent(k))) n++, seen.insert(b);
    most = std::max(most, n);
    /* inside the first picker's modal loop: the other cell opens none */
    if (n == 1 && secondtries == 0) {
      secondtries++;
      d->popUpColourSelector();
    }
  };
  sampler.startTimer(40);
  juce::Point<int> title(window->getScreenX() + 60, window->getScreenY() + 8);
  std::atomic<bool> done{false};
  std::thread t([&] {
    XdoScript({"mousemove " + at(p), "sleep 150", "click 1", "sleep 1200", "mousemove " + at(title), "sleep 150",
               "click 1", "sleep 600"})
        .join();
    done = true;
  });
  ASSERT_TRUE(wait_for([&] { return done.load() && !ColorCustomComponent::pickerOpen(); }, 12000));
  t.join();
  EXPECT_EQ(secondtries, 1) << "a picker was seen open";
  EXPECT_EQ(most, 1) << "never two pickers at once";
  EXPECT_EQ(seen.size(), 1u);
  run_loop(200);
  /* closed: a click opens one again */
  seen.clear();
  std::atomic<bool> again{false};
  std::thread t2([&] {
    XdoScript({"mousemove " + at(p), "sleep 150", "click 1", "sleep 1000", "mousemove " + at(title), "sleep 150",
               "click 1", "sleep 600"})
        .join();
    again = true;
  });
  ASSERT_TRUE(wait_for([&] { return again.load() && !ColorCustomComponent::pickerOpen(); }, 12000));
  t2.join();
  sampler.stopTimer();
  EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
