/* The Conflicts window on screen under an X server: it opens with a row per
   conflict, an undecided action drawn in red, a choice made through the
   data view reaches the entry, and a window opened again for the same
   patcher takes the rectangle the last one had.  The window is read from
   the screen and saved as a picture in build/test-output for a person to
   look at; the choice is made with the pointer and keys. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

#include "tests/files/file_fixture.h"
#include "tests/view/view_fixture.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/conflicts/resolveconflicts.h"
#include "toolwindows/jzekwindow_private.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_xpcoll.h"

/* after the toolkit: the X headers define None */
#include "tests/support/wm_atoms.h"

#include "tests/support/display.h"
#include "tests/support/message_loop.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }
constexpr t_fourcc COLL = ZEK_FOURCC('q', 'z', '@', 'c');
constexpr t_fourcc TEXT = ZEK_FOURCC('T', 'E', 'X', 'T');
constexpr uint32_t T0 = 3900000000u;

zektest::WindowManagerAtoms *g_atoms =
    (zektest::WindowManagerAtoms *)::testing::AddGlobalTestEnvironment(new zektest::WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

using zektest::run_loop;
using zektest::wait_for;

bool display() { return g_atoms->dpy && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(); }

TEST(ConflictsWindow, OpensEditsAndKeepsItsRectangle) {
  if (!display()) GTEST_SKIP() << "no display";
  jzekwindow_setdisplay(true);
  zek_kernel_init();
  TempDir store, disk;
  path_setdefault(disk.id(), 0);
  t_xpcoll *w = nullptr;
  ASSERT_EQ(xpcoll_beginwrite("dev.qzf", store.id(), &w), 0);
  for (const char *name : {"older.txt", "newer.txt"}) {
    t_handle h = sysmem_newhandle(6);
    std::memcpy(*h, "stored", 6);
    xpcoll_addhandle(w, h, name, TEXT, 0, 0, 0, T0);
    sysmem_freehandle(h);
  }
  xpcoll_endwrite(w);
  object_free(w);
  t_xpcoll *x = xpcoll_open("dev.qzf", store.id(), COLL, 0, 0, nullptr);
  ASSERT_NE(x, nullptr);
  disk.write("older.txt", "on disk");
  path_setfilemoddate("older.txt", disk.id(), T0 - 50);
  disk.write("newer.txt", "on disk");
  path_setfilemoddate("newer.txt", disk.id(), T0 + 50);
  object_method(x, S("initmerge"), (void *)0);
  t_object *owner = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
  jpatcher_set_name(owner, S("song"));
  object_attr_setobj(owner, S("collective"), (t_object *)x);

  object_method(owner, S("resolveconflicts"));
  t_object *c = resolveconflicts_controller(owner);
  ASSERT_NE(c, nullptr);
  t_jdataview *dv = resolveconflicts_dataview(c);
  ASSERT_TRUE(dv && dv->d_components && !dv->d_components->empty());
  auto *dvc = dynamic_cast<zek::DataViewComponent *>((zek::DataViewComponentIface *)dv->d_components->front());
  ASSERT_TRUE(dvc);
  ASSERT_TRUE(wait_for([&] { return dvc->isShowing() && dvc->table()->getNumRows() == 2; }));
  run_loop(300);

  /* what the server shows of the window */
  juce::Image img = zektest::screen_image_of(dvc);
  ASSERT_TRUE(img.isValid());
  zektest::save_test_png(img, "resolveconflicts.png");
  /* "Choose..." is drawn in red: some strongly red pixel in the action cell */
  int action = (int)jdataview_colname2id(dv, S("action"));
  juce::Rectangle<int> cell = dvc->table()->getCellPosition(action, 0, true);
  cell = dvc->getLocalArea(dvc->table(), cell);
  bool red = false;
  for (int px = cell.getX(); px < cell.getRight() && !red; px++)
    for (int py = cell.getY(); py < cell.getBottom() && !red; py++) {
      juce::Colour k = img.getPixelAt(px, py);
      if (k.getRed() > 180 && k.getGreen() < 110 && k.getBlue() < 110) red = true;
    }
  EXPECT_TRUE(red);

  /* a choice from the action cell's menu, clicked and chosen with keys
     through the X server, reaches the entry: the third item, the disk's */
  {
    juce::Point<int> spot = dvc->table()->localPointToGlobal(dvc->table()->getCellPosition(action, 0, true).getCentre());
    zektest::MenuKeys keys("Down Down Down Return");
    ASSERT_TRUE(zektest::click_at(spot));
    EXPECT_TRUE(wait_for([&] {
      return xpcentry_mergeaction(xpcoll_getnamedentry(x, "older.txt")) == XPCENTRY_MERGE_USEDISK;
    }, 15000)) << (keys.typed() ? "the keys were typed" : "no menu came");
  }

  /* moved, closed, opened again: the same rectangle */
  juce::Component *top = dvc->getTopLevelComponent();
  ASSERT_TRUE(top);
  top->setBounds(150, 120, 500, 300);
  run_loop(200);
  double before[4];
  ASSERT_TRUE(resolveconflicts_windowrect(c, before));
  object_free(resolveconflicts_patcher(c));
  EXPECT_EQ(resolveconflicts_controller(owner), nullptr);
  object_method(owner, S("resolveconflicts"));
  t_object *again = resolveconflicts_controller(owner);
  ASSERT_NE(again, nullptr);
  double after[4];
  ASSERT_TRUE(wait_for([&] { return resolveconflicts_windowrect(again, after); }));
  for (int i = 0; i < 4; i++) EXPECT_NEAR(after[i], before[i], 2) << i;

  object_free(owner);
  xpcoll_dereference(x);
  path_setdefault(path_getapppath(), 0);
}

}  // namespace
