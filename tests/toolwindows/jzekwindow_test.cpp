/* The console without a display: posts become rows of the viewer through
   the queue and its drain (on a simulated clock), the viewer's answers
   and the console's commands. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/loader.h"
#include "tests/files/file_fixture.h"
#include "tests/scheduling/sched_fixture.h"
#include "tests/support/replace_seam.h"
#include "tests/support/toolkit_environment.h"
#include "toolwindows/ConsoleWindow.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/jzekwindow_private.h"
#include "zek/zek_path.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* what the data view passed on to its own listeners */
std::vector<std::string> g_heard;
// The object header must come first, because the allocated object is handled through a t_object
// pointer.
struct Listener {
  t_object ob;
};
// Other notifications are dropped, so a test can compare g_heard with an exact sequence.
void listener_notify(Listener *, t_symbol *, t_symbol *msg, void *, void *) {
  if (msg == S("numrowschanged") || msg == S("showrow")) g_heard.push_back(msg->s_name);
}

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::ToolkitEnvironment);

class Console : public ::testing::Test {
 protected:
  // The simulated clock, the missing display and the sink are set before the console is shown, so
  // it is built under them. Lines posted during startup are drained and then cleared, which lets
  // each test count its rows from 0.
  void SetUp() override {
    zek_kernel_init();
    sched_reset();
    timesource_simulate(0.0);
    jzekwindow_setdisplay(false);
    jzekwindow_setsink(true);
    jzekwindow_show();
    x = jzekwindow_instance();
    ASSERT_TRUE(x);
    v = (zekviewer *)x->viewer;
    ASSERT_TRUE(v);
    drain();
    zekviewer_clearall(v);
    // The class is built and registered on the first setup only; later tests reuse the same
    // pointer.
    static t_class *lc = [] {
      t_class *c = class_new("consoletestlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
      class_addmethod(c, (method)listener_notify, "notify", ATOM_UNTYPED, 0);
      class_register(S("nobox"), c);
      return c;
    }();
    listener = (t_object *)object_alloc(lc);
    object_attach_byptr_register(listener, v->dv, S("nobox"));
    // The drain and the clearing above may already have notified, and those entries would spoil
    // the sequences the tests compare.
    g_heard.clear();
    // The drain in this setup has already taken the clock from 0 to 1000 in four steps of 250.
    now = 1000;
  }
  // The listener is detached while the data view still exists, so it has to go before the
  // shutdown. The hook is cleared too, or a later test would run it.
  void TearDown() override {
    object_detach_byptr(listener, v->dv);
    object_free(listener);
    jzekwindow_emptyhook = nullptr;
    jzekwindow_shutdown();
    jzekwindow_setsink(false);
    sched_reset();
    timesource_use_real();
  }
  /* ticks until the queue is drained, the clock moving on by 250 ms */
  void drain() {
    // A step of 250 ms is longer than the 200 ms kept between two drains, so a queue held back by
    // the rate clock comes due within these ticks.
    for (int i = 0; i < 4; i++) {
      now += 250;
      tick_at(now);
    }
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (postrow *r : *v->rows) out.push_back(r->text);
    return out;
  }
  zek::DataViewComponent *component() { return dynamic_cast<zek::DataViewComponent *>(x->component); }
  void select(std::initializer_list<int> rows) {
    component()->table()->deselectAllRows();
    // The last argument keeps the rows selected so far, so the selection grows with each pass
    // instead of moving.
    for (int r : rows) component()->table()->selectRow(r, false, false);
  }

  jzekwindow *x = nullptr;
  zekviewer *v = nullptr;
  t_object *listener = nullptr;
  // Simulated time in ms that drain() last ticked at; a test that ticks by itself starts from here
  // so that the clock never runs backwards.
  double now = 0;
};

using zek::DataViewComponent;

TEST_F(Console, EachPostIsARowAndFlagsBuildLines) {
  post("first");
  // Flags 6 add the text to the line begun by the post before, with a space between, so two calls
  // give one row.
  object_poststring(nullptr, 0, 6, "appended");
  drain();
  EXPECT_EQ(texts(), (std::vector<std::string>{"first appended"}));

  /* text alone waits for a line start or end, and keeps its poster */
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
  // With flags 2 the text makes no row yet; the following post pushes it out as a row of its own,
  // still with kind 2 and its poster.
  object_poststring(p, 2, 2, "waiting");
  drain();
  EXPECT_EQ(v->rows->size(), 1u);
  post("next");
  drain();
  ASSERT_EQ(texts(), (std::vector<std::string>{"first appended", "waiting", "next"}));
  postrow *w = (*v->rows)[1];
  EXPECT_EQ(w->kind, 2);
  EXPECT_STREQ(w->name->s_name, "patcher");
  EXPECT_EQ(w->object.get(), p);
  object_free(p);
  // The row refers to its poster without keeping it alive: the reference turns null when the
  // object is freed, while the name stays readable.
  EXPECT_EQ(w->object.get(), nullptr);
  EXPECT_STREQ(w->name->s_name, "patcher");

  std::string longtext(3000, 'x');
  object_poststring(nullptr, 0, 7, longtext.c_str());
  drain();
  // The row holds at most 2049 characters of the 3000 posted; the rest is cut off.
  EXPECT_EQ(v->rows->back()->text, std::string(2049, 'x'));
}

TEST_F(Console, RowsReachTheDataViewInBatches) {
  for (int i = 0; i < 300; i++) post("line %d", i);
  drain();
  // 300 rows are announced in three rounds, not row by row, and each new row count comes before
  // the request to show a row.
  EXPECT_EQ(g_heard, (std::vector<std::string>{"numrowschanged", "showrow", "numrowschanged", "showrow",
                                               "numrowschanged", "showrow"}));
  EXPECT_EQ(jdataview_getnumrows(v->dv), 300);
  // Order numbers start at 0, so the last of 300 rows has 299.
  EXPECT_EQ(v->rows->back()->order, 299);
}

TEST_F(Console, ABurstWithinTheIntervalDrainsTwice) {
  auto drains = [] {
    size_t n = 0;
    // For queues as short as the ones here, one drain announces the row count once, so counting
    // this message counts drains.
    for (auto &h : g_heard) n += h == "numrowschanged";
    return n;
  };
  double t0 = now + 1000;
  // Forgets the drain made in the setup, so that the first post is not held back by the rate
  // limit.
  x->nextdrain.store(0);
  tick_at(t0);
  post("a"); /* a drain at once */
  tick_at(t0 + 10);
  EXPECT_EQ(drains(), 1u);
  tick_at(t0 + 50);
  post("b"); /* the rate clock, for 200 ms after the first */
  tick_at(t0 + 100);
  post("c");
  tick_at(t0 + 150);
  EXPECT_EQ(drains(), 1u);
  // 201 ms after the first drain the 200 ms are over; "b" and "c" then arrive together in the
  // second drain.
  tick_at(t0 + 201);
  tick_at(t0 + 202);
  EXPECT_EQ(drains(), 2u);
  EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Console, APostFallingBetweenTheEmptyQueueAndTheEndIsDrained) {
  post("a");
  // The next drain is due far in the future and no tick follows, so "b" can only become a row if
  // the drain already running looks at the queue again before it ends.
  x->nextdrain.store(1e12);
  x->clockpending.store(1); /* as though the rate clock were already running */
  // Static, so that the lambda can reach it without a capture; set back by hand because it
  // outlives a repeated run of the test. Without it the hook would post at every empty queue and
  // the drain would find new work each time.
  static bool once;
  once = false;
  jzekwindow_emptyhook = [] {
    if (once) return;
    once = true;
    post("b");
  };
  jzekwindow_qfn(x);
  EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(x->clockpending.load(), 0);
}

TEST_F(Console, TenThousandAndOnePostsKeepTheFirstAndReportOnce) {
  for (int i = 0; i < 10001; i++) post("%d", i);
  drain();
  ASSERT_EQ(v->rows->size(), 10001u);
  // Index 9999 is the last line that was kept; the row after it, at index 10000, is the error that
  // stands in for the one line too many.
  EXPECT_EQ((*v->rows)[9999]->text, std::string("9999"));
  postrow *last = v->rows->back();
  EXPECT_EQ(last->kind, 1);
  EXPECT_STREQ(last->text, "Too many lines (> 10000) were posted to the Zek Window at once; output truncated.");
}

TEST_F(Console, RowColoursByKind) {
  // Row numbers follow the kinds in this list, so row 4 has kind 7, which is expected to be
  // coloured like kind 0.
  for (long kind : {0, 1, 2, 3, 7}) object_poststring(nullptr, kind, 7, "k");
  drain();
  struct Case {
    long row, odd;
    t_jrgba want;
  };
  // Two of the striped colours are expected divided by 1.07: a green of 0.75 becomes about 0.701.
  const double d = 1 / 1.07;
  const Case cases[] = {{0, 0, v->brgba}, {0, 1, v->frgba}, {1, 0, v->frgba3},
                        {1, 1, {1 * d, 0.75 * d, 0.74 * d, 1}}, {2, 0, v->frgba4}, {3, 1, {0.76 * d, 0.87 * d, d, 1}},
                        {4, 0, v->brgba}, {4, 1, v->frgba}};
  for (const Case &c : cases) {
    // Starts with alpha 0, so a call that fills in nothing fails the alpha check below.
    t_jrgba got = {0, 0, 0, 0};
    jdataview_getrowcolor(v->dv, (*v->rows)[(size_t)c.row], c.odd, &got);
    EXPECT_NEAR(got.red, c.want.red, 1e-6) << c.row << " " << c.odd;
    EXPECT_NEAR(got.green, c.want.green, 1e-6) << c.row << " " << c.odd;
    EXPECT_NEAR(got.blue, c.want.blue, 1e-6) << c.row << " " << c.odd;
    EXPECT_DOUBLE_EQ(got.alpha, 1);
  }
}

TEST_F(Console, AWideMessageHasItsTextAsTooltip) {
  post("short");
  post("%s", std::string(200, 'w').c_str());
  drain();
  // At a width of 120 "short" fits and gets no tooltip, while 200 letters do not fit and come back
  // whole.
  t_rect cell = {0, 0, 120, 16};
  char text[2048];
  jdataview_getcelltooltip(v->dv, S("message"), (*v->rows)[0], &cell, text, sizeof text);
  EXPECT_STREQ(text, "");
  jdataview_getcelltooltip(v->dv, S("message"), (*v->rows)[1], &cell, text, sizeof text);
  EXPECT_EQ(std::string(text), std::string(200, 'w'));
}

TEST_F(Console, ClrClearAllAndSortByTime) {
  for (int i = 0; i < 6; i++) post("r%d", i);
  drain();
  jdataview_sort(v->dv, S("message"), 0);
  // Sorting by message puts r5 on top, the reverse of the posting order, so sortbytime below has
  // something to undo.
  EXPECT_EQ(jdataview_id2row(v->dv, 0), (void *)(*v->rows)[5]);
  t_atom rv;
  object_handlecommand((t_object *)x, S("sortbytime"), 0, nullptr, &rv);
  for (long i = 0; i < 6; i++) EXPECT_EQ(jdataview_id2row(v->dv, i), (void *)(*v->rows)[(size_t)i]);

  // Rows 1, 3 and 5 go. The next post then gets order 3, continuing after the three rows left and
  // not after the six once posted.
  select({1, 3, 5});
  object_handlecommand((t_object *)x, S("clr"), 0, nullptr, &rv);
  EXPECT_EQ(texts(), (std::vector<std::string>{"r0", "r2", "r4"}));
  EXPECT_EQ(jdataview_getnumrows(v->dv), 3);
  post("after");
  drain();
  EXPECT_EQ(v->rows->back()->order, 3);

  object_handlecommand((t_object *)x, S("zekclearall"), 0, nullptr, &rv);
  EXPECT_EQ(v->rows->size(), 0u);
  EXPECT_EQ(jdataview_getnumrows(v->dv), 0);
  post("fresh");
  drain();
  EXPECT_EQ(v->rows->back()->order, 0);
}

TEST_F(Console, CopyAndSaveJoinCellsAndEndRowsWithReturn) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array.
  char folder[] = "/tmp/zekconsoleXXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  std::string file = std::string(folder) + "/console.txt";
  short path = 0;
  char name[2048];
  t_zek_err err;
  {
    // The file exists only while its name is turned into a path id and a file name. Removing it
    // again lets the next check show that saving an empty console creates nothing.
    std::ofstream(file) << "";
    ASSERT_EQ(path_frompathname(file.c_str(), &path, name), 0);
    std::remove(file.c_str());
  }
  // object_method passes its arguments untyped at pointer size, so the short path is widened
  // first; the error code below comes back through the same kind of cast.
  object_method(x, S("saveto"), name, (void *)(t_ptr_int)path);
  EXPECT_FALSE(std::ifstream(file).good()) << "an empty console writes no file";

  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
  for (const char *t : {"one", "two", "three"}) object_post(p, "%s", t);
  drain();
  err = (t_zek_err)(t_ptr_int)object_method(x, S("saveto"), name, (void *)(t_ptr_int)path);
  EXPECT_EQ(err, 0);
  std::stringstream got;
  got << std::ifstream(file).rdbuf();
  // Each row is its poster's name, a colon and a space, then the text, closed by a carriage
  // return, the last row included.
  EXPECT_EQ(got.str(), "patcher: one\rpatcher: two\rpatcher: three\r");

  select({0, 2});
  t_atom rv;
  object_handlecommand((t_object *)x, S("copy"), 0, nullptr, &rv);
  EXPECT_EQ(zek::console_lastcopied(), "patcher: one\rpatcher: three\r");
  object_free(p);
  std::remove(file.c_str());
  // rmdir removes only an empty folder, so the file has to go first.
  rmdir(folder);
}

// Rows 0 and 1 have a living poster and row 2 has none, so the four selections cover no row, one
// good row, two good rows and one row without an object.
TEST_F(Console, RevealAndDialogNeedOneRowWithALivePoster) {
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
  object_post(p, "one");
  object_post(p, "two");
  post("nobody");
  drain();
  for (const char *cmd : {"reveal", "dialog"}) {
    select({});
    EXPECT_EQ(object_commandenabled((t_object *)x, S(cmd)), 0) << cmd;
    select({0});
    EXPECT_EQ(object_commandenabled((t_object *)x, S(cmd)), 1) << cmd;
    select({0, 1});
    EXPECT_EQ(object_commandenabled((t_object *)x, S(cmd)), 0) << cmd;
    select({2});
    EXPECT_EQ(object_commandenabled((t_object *)x, S(cmd)), 0) << cmd;
  }
  select({0});
  // The row stays selected, but its poster is gone: reveal turns off, while clr, which acts on the
  // row itself, stays on.
  object_free(p);
  EXPECT_EQ(object_commandenabled((t_object *)x, S("reveal")), 0);
  EXPECT_EQ(object_commandenabled((t_object *)x, S("clr")), 1);
}

TEST_F(Console, LinesBeforeTheConsoleWaitInALimitedList) {
  // Without a console the posts go to the waiting list, which stops at 10000 of the 10005. Showing
  // the console replays them, and the loss appears as one error row at the end.
  jzekwindow_shutdown();
  for (int i = 0; i < 10005; i++) post("early %d", i);
  EXPECT_EQ(jzekwindow_prepostcount(), 10000);
  jzekwindow_show();
  x = jzekwindow_instance();
  v = (zekviewer *)x->viewer;
  // The old data view went with the first console. x, v and the listener must all move to the new
  // one, because TearDown detaches the listener from v->dv.
  object_attach_byptr_register(listener, v->dv, S("nobox"));
  drain();
  ASSERT_EQ(v->rows->size(), 10001u);
  EXPECT_STREQ((*v->rows)[0]->text, "early 0");
  EXPECT_EQ(v->rows->back()->kind, 1);
}

TEST(ConsoleFont, RowHeightIsTheTruncatedFontHeightTimes133) {
  zek_kernel_init();
  double h = jzekwindow_fontheight(S("Arial"), 12);
  EXPECT_EQ(jzekwindow_rowheight(S("Arial"), 12), (long)((double)(long)h * 1.33));
  // 12.7 is cut to 12 first, and 12 * 1.33 = 15.96 is cut to 15; without the first cut 16.89 would
  // give 16.
  EXPECT_EQ((long)((double)(long)12.7 * 1.33), 15);
}

/* files dropped on the console's view come as the patcher view passes
   them on: (view, point, count, files); each patcher file opens */
TEST_F(Console, DroppedFilesAreReadAsTheViewSendsThem) {
  TempDir dir;
  dir.write("dropped.zekpat", "{\"patcher\":{\"rect\":[0,0,200,200],\"boxes\":[],\"lines\":[]}}");
  t_atom files[2];
  // The missing file comes first, so stopping at the first failure would leave the good one
  // unopened.
  atom_setsym(files, gensym(dir.file("missing.zekpat").c_str()));
  atom_setsym(files + 1, gensym(dir.file("dropped.zekpat").c_str()));
  t_pt pt = {5, 5};
  // The parse count runs on through the whole process, so only the difference tells what this drop
  // did.
  long parses = loader_parsecount();
  object_method((t_object *)x, S("dropfiles"), nullptr, &pt, (void *)(t_ptr_int)2, files);
  EXPECT_EQ(loader_parsecount() - parses, 1) << "the missing file is skipped, the other opens";
}

}  // namespace

/* The save replaces its file whole: a full, read-only or failing disk keeps
   the old file, says so and leaves no temporary file. */
TEST_F(Console, ASaveThatFailsKeepsTheOldFile) {
  TempDir dir;
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
  std::string text(180, 'm');
  // With the poster's name in front, 1200 rows make about 233,000 bytes to write.
  for (int i = 0; i < 1200; i++) object_post(p, "%d %s", i, text.c_str());
  drain();
  char name[] = "console.txt";
  seam_check(dir.file("console.txt"), [&] {
    // An error code of 0 means the file was written, so the callback answers true for success.
    return (t_zek_err)(t_ptr_int)object_method(x, S("saveto"), name, (void *)(t_ptr_int)dir.id()) == 0;
  }, "console: could not write " + dir.file("console.txt"));
  object_free(p);
}
