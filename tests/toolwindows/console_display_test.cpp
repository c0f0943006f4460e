/* The console on screen under an X server: its window at the saved
   place with its rows in their colours, and a row clicked and copied
   onto the system clipboard, read by another program.  (A double-click on its rows is played on the program's own
   console, in console_rows_display_test.) */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/view/view_fixture.h"
#include "toolwindows/ConsoleWindow.h"
#include "tests/support/test_output_png.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/jzekwindow_private.h"
#include "view/patcher/TingeComponent.h"

/* after the test headers: the X headers define None */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/support/wm_atoms.h"

using namespace viewtest;

#include "tests/support/message_loop.h"
#include "tests/support/xdo.h"

namespace {

using zektest::WindowManagerAtoms;
WindowManagerAtoms *g_atoms = (WindowManagerAtoms *)::testing::AddGlobalTestEnvironment(new WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

using zektest::run_loop;
using zektest::wait_for;

/* the screen's pixel, as the X server has it */
juce::Colour screen_pixel(int x, int y) {
  Display *d = g_atoms->dpy;
  XSync(d, False);
  XImage *img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return {};
  unsigned long p = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  return juce::Colour((juce::uint8)((p >> 16) & 0xff), (juce::uint8)((p >> 8) & 0xff), (juce::uint8)(p & 0xff));
}

/* the clipboard's text as another client reads it; runs the toolkit's
   loop meanwhile, which answers the request */
std::string clipboard_of_others() {
  FILE *f = popen("timeout 5 xclip -selection clipboard -o 2>/dev/null", "r");
  if (!f) return {};
  std::string out;
  char buf[256];
  int fd = fileno(f);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  for (int i = 0; i < 250; i++) {
    run_loop(20);
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
    if (n == 0) break;
  }
  pclose(f);
  return out;
}

TEST(ConsoleWindow, OpensWithItsRowsInTheirColoursAndCopies) {
  ASSERT_TRUE(g_atoms->dpy && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
      << "no X display: run this test under xvfb-run -a";
  jzekwindow_setdisplay(true);
  jzekwindow_setsink(true);
  jzekwindow_show();
  jzekwindow *x = jzekwindow_instance();
  ASSERT_TRUE(x);
  juce::Component *win = zek::console_window(x);
  ASSERT_TRUE(win);
  auto *v = (zekviewer *)x->viewer;
  ASSERT_TRUE(wait_for([&] { return win->isShowing(); }));
  EXPECT_EQ(win->getBounds(), juce::Rectangle<int>(730, 100, 475, 480));
  jzekwindow_qfn(x);
  zekviewer_clearall(v);

  t_object *p = test_patcher();
  t_object *box = text_box(p, "+ 1", 40, 40);
  ASSERT_TRUE(box);
  t_object *obj = jbox_get_object(box);
  post("plain");
  object_error(obj, "a fault");
  jzekwindow_qfn(x);
  ASSERT_EQ(v->rows->size(), 2u);
  auto *comp = dynamic_cast<zek::DataViewComponent *>(x->component);
  ASSERT_TRUE(comp);
  ASSERT_TRUE(wait_for([&] { return comp->table()->getNumRows() == 2; }));
  run_loop(200);
  zektest::save_test_png(win->createComponentSnapshot(win->getLocalBounds(), true, 1.0f), "console.png");
  /* the error row in its colour: frgba3, darker on an odd row */
  juce::Point<int> r1 = comp->table()->getCellPosition(
      (int)jdataview_colname2id(v->dv, S("message")), 1, true).getCentre();
  juce::Point<int> at = comp->table()->localPointToGlobal(r1);
  juce::Colour err = screen_pixel(at.x + 100, at.y);
  EXPECT_NEAR(err.getRed(), 255 / 1.07, 2);
  EXPECT_NEAR(err.getGreen(), 0.75 * 255 / 1.07, 2);
  EXPECT_NEAR(err.getBlue(), 0.74 * 255 / 1.07, 2);

  /* copy: the row clicked, then the Copy command as the Edit menu sends
     it, is the clipboard's text for another program (xclip) */
  ASSERT_TRUE(zektest::click_at(at));
  ASSERT_TRUE(wait_for([&] { return comp->table()->isRowSelected(1); })) << "the click did not select the row";
  t_atom rv;
  object_handlecommand((t_object *)x, S("copy"), 0, nullptr, &rv);
  std::string copied;
  EXPECT_TRUE(wait_for([&] { return (copied = clipboard_of_others()) == "+: a fault\r"; }, 5000)) << copied;

  object_free(p);
  jzekwindow_shutdown();
  jzekwindow_setsink(false);
}

TEST(Tinge, FadesAfterASecondAndGoes) {
  zek::view::simulateClock(1000);
  t_object *p = test_patcher();
  t_object *box = text_box(p, "+ 1", 40, 40);
  t_object *view = make_view(p);
  auto *pc = component(view);
  t_atom a;
  atom_setobj(&a, box);
  auto *t = (zek::view::TingeComponent *)object_method(view, S("tinge"), (void *)1, &a, (void *)0, (void *)0,
                                                     (void *)0);
  ASSERT_TRUE(t);
  int x0, y0;
  pc->canvasToWorld(36, 36, x0, y0);
  /* the box's height is fitted to its text */
  t_rect r;
  jbox_get_patching_rect(box, &r);
  EXPECT_EQ(t->getBounds(), juce::Rectangle<int>(x0, y0, (int)r.width + 8, (int)r.height + 8));
  zek::view::advanceClock(900);
  t->timerCallback();
  EXPECT_DOUBLE_EQ(t->getOpacity(), 0.5);
  zek::view::advanceClock(100);
  t->timerCallback();
  EXPECT_DOUBLE_EQ(t->getOpacity(), 0.45);
  /* one step per 100 ms until a tick finds it at 0 or below */
  juce::Component::SafePointer<juce::Component> alive(t);
  int ticks = 0;
  while (alive && ticks < 20) {
    double before = t->getOpacity();
    zek::view::advanceClock(100);
    t->timerCallback();
    ticks++;
    if (alive) EXPECT_DOUBLE_EQ(t->getOpacity(), before - 0.05);
    else EXPECT_LE(before, 0.0);
  }
  EXPECT_FALSE(alive);
  EXPECT_EQ(pc->getToolsLayer()->getNumChildComponents(), 0);
  zek::view::useRealClock();
  object_free(view);
  object_free(p);
}

}  // namespace
