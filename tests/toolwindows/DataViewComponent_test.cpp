/* The data view component painted into an image without a display: a
   client of 5 rows and 3 columns, its bands, grid, insets and header, a
   sort from the header, the reactions to notifications, and the drag
   objects of rows dragged out. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "tests/support/test_output_png.h"
#include "tests/support/toolkit_environment.h"
#include "toolwindows/ConsoleWindow.h"
#include "toolwindows/DataViewComponent.h"
#include "zek/zek.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_jdrag.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::ToolkitEnvironment);

struct Client {
  t_object ob;
};
// The texts the client answers with, by row index and then column index. They are global because
// Client has no fields of its own for them.
std::vector<std::string> g_cells[5];
std::vector<std::string> g_heard;
// Row ids run from 1 to 5, so the id less one is the index; a column that is neither "a" nor "b"
// counts as the third. Id 5 in column "a" reads g_cells[4][0], which SetUp makes "z0". A text
// longer than the buffer is cut by snprintf and still ends in a null.
void client_text(Client *, t_symbol *col, void *row, char *buf, long size) {
  long r = (long)(intptr_t)row - 1, c = col == S("a") ? 0 : col == S("b") ? 1 : 2;
  snprintf(buf, (size_t)size, "%s", g_cells[r][(size_t)c].c_str());
}
// Keeps the name of each message in order of arrival, so one delivered twice shows up as two
// entries.
void listener_notify(Client *, t_symbol *, t_symbol *msg, void *, void *) { g_heard.push_back(msg->s_name); }

class DataViewPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    // SetUp runs before each test, but the static makes the class and registers it just once.
    static t_class *cc = [] {
      t_class *c = class_new("dvpainttestclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
      class_addmethod(c, (method)client_text, "getcelltext", ATOM_UNTYPED, 0);
      class_addmethod(c, (method)listener_notify, "notify", ATOM_UNTYPED, 0);
      class_register(S("nobox"), c);
      return c;
    }();
    // Column "a" runs against the row order, z4 down to z0, so sorting it upwards has to bring the
    // last row to the top.
    for (long r = 0; r < 5; r++) g_cells[r] = {"z" + std::to_string(4 - r), "r" + std::to_string(r), "c"};
    client = (t_object *)object_alloc(cc);
    listener = (t_object *)object_alloc(cc);
    dv = jdataview_new();
    jdataview_setclient(dv, client);
    for (const char *n : {"a", "b", "c"}) {
      t_jcolumn *c = jdataview_addcolumn(dv, S(n), nullptr, 1);
      jcolumn_setmaxwidth(c, 200);
      jcolumn_setwidth(c, 60);
    }
    for (long r = 1; r <= 5; r++) jdataview_addrow(dv, (void *)(intptr_t)r);
    zek::dataview_setcomponentfactory(zek::console_makecomponent);
    jdataview_patchervis(dv, nullptr);
    comp = dynamic_cast<zek::DataViewComponent *>(dv->d_components->front());
    // The height is 22 for the header, 90 for the five rows and 40 to spare, 152 in all; the spare
    // part gives the bands below the last row somewhere to show. The three columns take 180 of the
    // 200 in width.
    comp->setSize(200, 22 + 5 * 18 + 40);
    object_attach_byptr_register(listener, dv, S("nobox"));
    // The list outlives each test, so it is emptied last, dropping what earlier tests and this
    // set-up put in it.
    g_heard.clear();
  }
  // The listener is detached while it and the view both exist. The component is taken out of the
  // view before it is deleted, and the view goes before the client it asks for its cells.
  void TearDown() override {
    object_detach_byptr(listener, dv);
    jdataview_patcherinvis(dv, nullptr);
    delete comp;
    object_free(dv);
    object_free(client);
    object_free(listener);
  }
  juce::Image paint(const char *name) {
    juce::Image img(juce::Image::ARGB, comp->getWidth(), comp->getHeight(), true);
    juce::Graphics g(img);
    // Brings the table up to date with its rows before it is drawn, as no message loop has run to
    // do so.
    comp->updateContent();
    g.fillAll(juce::Colours::magenta);
    comp->paintEntireComponent(g, false);
    zektest::save_test_png(img, name);
    return img;
  }
  /* a row's y in the component: inset 1, header 22, rows of 18 */
  static int rowy(int row, int dy) { return 1 + 22 + row * 18 + dy; }

  t_object *client = nullptr, *listener = nullptr;
  t_jdataview *dv = nullptr;
  zek::DataViewComponent *comp = nullptr;
};

TEST_F(DataViewPaint, BandsGridInsetsAndHeader) {
  jdataview_setrowinset(dv, 1);
  juce::Image img = paint("dataview_5x3.png");
  // The colours expected here are greys, with equal channels, so red alone gives the level.
  auto grey = [&](int x, int y) { return (int)img.getPixelAt(x, y).getRed(); };
  EXPECT_EQ(grey(50, rowy(0, 9)), 255) << "row 0 white";
  // 0.95 of 255 is 242.25, stored as 242.
  EXPECT_EQ(grey(50, rowy(1, 9)), 242) << "row 1 at 0.95";
  EXPECT_EQ(grey(50, rowy(1, 0)), 255) << "inset line at the top";
  EXPECT_EQ(grey(50, rowy(1, 17)), 255) << "inset line at the bottom";
  // Column "a" is 60 wide and starts at x 1, so its last pixel is x 60. The line lets the band
  // show through, leaving about four fifths of it: 255 gives 204, and 242 gives 193.6, hence the
  // tolerance of 1.
  EXPECT_NEAR(grey(1 + 59, rowy(0, 9)), 204, 1) << "grid over white";
  EXPECT_NEAR(grey(1 + 59, rowy(1, 9)), 194, 1) << "grid over 0.95";
  // The rows end at index 4. Index 5 is odd and takes the darker band, at y 122 of 152.
  EXPECT_EQ(grey(100, rowy(5, 9)), 242) << "the bands go on below the rows";
  bool headerDrawn = false;
  for (int x = 1; x < 180; x++) headerDrawn |= img.getPixelAt(x, 10) != juce::Colours::white;
  EXPECT_TRUE(headerDrawn);
  /* text of row 0, column a, lies left in its cell */
  bool text = false;
  // Only the dark strokes of the text fall below 128; the bands and the grid are all well above
  // it.
  for (int x = 4; x < 30; x++) text |= grey(x, rowy(0, 9)) < 128;
  EXPECT_TRUE(text);
}

TEST_F(DataViewPaint, TheHeaderSortsAndHeaderFlags) {
  juce::TableHeaderComponent &h = comp->table()->getHeader();
  int a = (int)jcolumn_getid(jdataview_getnamedcolumn(dv, S("a")));
  h.setSortColumnId(a, true);
  // The header reports a new sort order asynchronously, so the loop has to run before the rows
  // move. It stops as soon as row 0 is the expected one, or after 20 turns of 5 ms.
  for (int i = 0; i < 20 && jdataview_id2row(dv, 0) != (void *)5; i++)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
  EXPECT_EQ(jdataview_id2row(dv, 0), (void *)5) << "z0 sorts first";
  EXPECT_EQ(comp->getSortColumn(), a);

  t_jcolumn *c = jcolumn_new();
  jcolumn_setminwidth(c, 50);
  jcolumn_setmaxwidth(c, 50);
  // Bit 2 depends on the width having room to change: 50 to 50 leaves it clear, 50 to 51 sets it.
  EXPECT_EQ(zek::DataViewComponent::determineColumnFlags(c) & 2, 0);
  jcolumn_setmaxwidth(c, 51);
  EXPECT_EQ(zek::DataViewComponent::determineColumnFlags(c) & 2, 2);
  jcolumn_setinitiallysorted(c, 1);
  jcolumn_setsortable(c, 0);
  // Being initially sorted is not enough for bit 32: it stays clear until the column is sortable
  // too.
  EXPECT_EQ(zek::DataViewComponent::determineColumnFlags(c) & 32, 0);
  jcolumn_setsortable(c, 1);
  EXPECT_EQ(zek::DataViewComponent::determineColumnFlags(c) & 32, 32);
  // This column was never added to a view, so the test frees it.
  object_free(c);
}

TEST_F(DataViewPaint, NotificationsReactAndGoOnOnce) {
  jdataview_notifycomponents(dv, S("nosuchthing"), nullptr);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"nosuchthing"}));
  t_jcolumn *d = jdataview_addcolumn_hidden(dv, S("d"), nullptr, 1);
  // Passing false counts hidden columns as well; with true a hidden column would give -1.
  EXPECT_GE(comp->table()->getHeader().getIndexOfColumnId((int)jcolumn_getid(d), false), 0);
  EXPECT_FALSE(comp->table()->getHeader().isColumnVisible((int)jcolumn_getid(d)));
  jdataview_setheight(dv, 24);
  // No message loop runs in this test, so each change must have reached the table by the time the
  // call returns.
  EXPECT_EQ(comp->table()->getRowHeight(), 24);
  // 90 stays below the maximum of 200 given in SetUp.
  jcolumn_setwidth(jdataview_getnamedcolumn(dv, S("b")), 90);
  EXPECT_EQ(comp->table()->getHeader().getColumnWidth((int)jcolumn_getid(jdataview_getnamedcolumn(dv, S("b")))), 90);
  jdataview_setcanselectmultiple(dv, 1);
  jdataview_notifycomponents(dv, S("canselectchanged"), nullptr);
  comp->selectAll();
  EXPECT_EQ(comp->selectedRowCount(), 5);
  comp->deselectAll();
  EXPECT_EQ(comp->selectedRowCount(), 0);
}

TEST_F(DataViewPaint, AutoSizeWidths) {
  t_jcolumn *a = jdataview_getnamedcolumn(dv, S("a"));
  int id = (int)jcolumn_getid(a);
  // With no text in the column, the cells add nothing to the measured width, and 40 is what
  // remains.
  for (auto &r : g_cells) r[0] = "";
  a->c_autosize = 1;
  EXPECT_EQ(comp->getColumnAutoSizeWidth(id), 40);
  a->c_autosize = 0;
  // With autosize off and no width set, the answer is 100.
  jcolumn_setwidth(a, 0);
  EXPECT_EQ(comp->getColumnAutoSizeWidth(id), 100);
}

/* rows dragged out: the drag object lives while its drag may still be
   dropped, and goes, once, when the next drag starts or the view goes */
t_object *row_object(t_object *x, void *) { return x; }

// A plain TEST, outside the fixture: it needs a client that answers "getrowobject", which the
// fixture's class does not, and it deletes the component halfway to see what goes with it.
TEST(DataViewDrag, EachDragObjectIsFreedOnceWhenTheNextStartsOrTheViewGoes) {
  zek_kernel_init();
  static t_class *cc = [] {
    t_class *c = class_new("dvdragtestclient", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, (method)row_object, "getrowobject", ATOM_UNTYPED, 0);
    class_register(S("nobox"), c);
    return c;
  }();
  t_object *client = (t_object *)object_alloc(cc);
  t_jdataview *dv = jdataview_new();
  jdataview_setclient(dv, client);
  jdataview_addcolumn(dv, S("a"), nullptr, 1);
  for (long r = 1; r <= 2; r++) jdataview_addrow(dv, (void *)(intptr_t)r);
  jdataview_setdragenabled(dv, 1);
  zek::dataview_setcomponentfactory(zek::console_makecomponent);
  jdataview_patchervis(dv, nullptr);
  auto *comp = dynamic_cast<zek::DataViewComponent *>(dv->d_components->front());
  ASSERT_TRUE(comp);

  juce::SparseSet<int> rows;
  // Row 0 only, as the end of the range is not part of it.
  rows.addRange({0, 1});
  juce::String first = comp->getDragSourceDescription(rows).toString();
  ASSERT_TRUE(first.isNotEmpty());
  EXPECT_TRUE(jdrag_fromstring(first.toRawUTF8())) << "alive while it may be dropped";
  // Asking again stands for the start of the next drag; no mouse is involved.
  juce::String second = comp->getDragSourceDescription(rows).toString();
  ASSERT_TRUE(second.isNotEmpty());
  EXPECT_NE(first, second);
  // The lookup goes by the string, never through a kept pointer, so asking for a freed object just
  // gives null.
  EXPECT_EQ(jdrag_fromstring(first.toRawUTF8()), nullptr) << "the ended drag's object is gone";
  EXPECT_TRUE(jdrag_fromstring(second.toRawUTF8()));

  jdataview_patcherinvis(dv, nullptr);
  // The second drag object must go here, with the component: the view itself is freed only after
  // the check.
  delete comp;
  EXPECT_EQ(jdrag_fromstring(second.toRawUTF8()), nullptr) << "the view took its last drag with it";
  object_free(dv);
  object_free(client);
}

}  // namespace
