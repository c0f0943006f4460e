/* The data view model with a recording component: defaults, what each
   setter tells the components, the order of a view's set-up, columns
   (ids, insert-before, the count during the notification, deletes),
   rows, the text of rows, column widths and the free inside a change. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/objects/live_objects.h"
#include "tests/scheduling/sched_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/toolwindows/dataview_fixture.h"
#include "zek/zek_preferences.h"

using dvtest::take;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// Fixture for the model tests: a fresh data view with no columns, client or view. Tests that need
// the components' notices open a view with show().
class DataView : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    jdataview_initclass();
    zek::dataview_setcomponentfactory(dvtest::make_component);
    dv = jdataview_new();
    take();
  }
  void TearDown() override {
    // A test that frees the data view itself sets dv to null, so it isn't freed twice.
    if (dv) object_free(dv);
    dvtest::free_components();
    take();
    SchedTest::TearDown();
  }
  /* one view: the set-up's lines are dropped */
  dvtest::RecordingComponent *show() {
    // Opens one more view and returns its component, the newest in the list. Calling it twice
    // gives two components that both hear later changes.
    jdataview_patchervis(dv, nullptr);
    test_tick();
    take();
    return dvtest::components().back();
  }
  t_jdataview *dv = nullptr;
};

TEST_F(DataView, ANewDataViewHasTheDocumentedDefaults) {
  EXPECT_EQ(jdataview_getheight(dv), 18);
  EXPECT_EQ(jdataview_getcolumnheaderheight(dv), 22);
  EXPECT_EQ(jdataview_getfontname(dv), preferences_getsym("system_fontname"));
  EXPECT_EQ(jdataview_getfontsize(dv), 14);
  // The 9s are markers: no border colour is set yet, so the getter returns 0 and must leave the
  // struct as it was.
  t_jrgba c1, c2, border = {9, 9, 9, 9};
  jdataview_getrowcolor1(dv, &c1);
  jdataview_getrowcolor2(dv, &c2);
  EXPECT_EQ(c1.red, 1);
  EXPECT_EQ(c2.red, 0.95);
  EXPECT_EQ(c2.alpha, 1);
  EXPECT_EQ(jdataview_getbordercolor(dv, &border), 0);
  EXPECT_EQ(border.red, 9);
  EXPECT_EQ(jdataview_getdrawgrid(dv), 1);
  EXPECT_EQ(jdataview_getinset(dv), 1);
  EXPECT_EQ(jdataview_getclient(dv), nullptr);
  EXPECT_EQ(jdataview_getnumcolumns(dv), 0);
  EXPECT_EQ(jdataview_getnumrows(dv), 0);
  EXPECT_EQ(jdataview_selectedrowcount(dv), 0);
  EXPECT_EQ(jdataview_getselectedrows(dv), nullptr);

  t_jcolumn *c = jdataview_addcolumn(dv, S("a"), nullptr, 0);
  EXPECT_EQ(jcolumn_getwidth(c), 50);
  EXPECT_EQ(jcolumn_getminwidth(c), 50);
  EXPECT_EQ(jcolumn_getmaxwidth(c), 100);
  EXPECT_EQ(jcolumn_getvisible(c), 1);
  EXPECT_EQ(jcolumn_getsortable(c), 1);
  EXPECT_EQ(jcolumn_getdraggable(c), 1);
  EXPECT_EQ(jcolumn_gethideable(c), 0);
  // Ascending is the default direction even before any sort has taken place.
  EXPECT_EQ(jcolumn_getsortdirection(c), 1);
  jdataview_setheight(dv, 20);
  EXPECT_EQ(jdataview_getheight(dv), 20);
}

// One setter and the notice it should cause. The setter is a plain function pointer, which the
// capture-free lambdas in the table convert to.
struct Setting {
  const char *what;
  void (*set)(t_jdataview *);
  const char *note;  // null: only stored
};
// Global because the lambdas can't capture, and not const because its address is handed to the
// colour setters.
t_jrgba k_grey = {0.5, 0.5, 0.5, 1};
// The order matters for the checks after the loop in the test, which read back the font size 11.5,
// the row inset 3 and the border colour from these entries.
const Setting kSettings[] = {
    {"height", [](t_jdataview *d) { jdataview_setheight(d, 20); }, "rowheightchanged"},
    {"rowcolor1", [](t_jdataview *d) { jdataview_setrowcolor1(d, &k_grey); }, "rowcolorchanged"},
    {"rowcolor2", [](t_jdataview *d) { jdataview_setrowcolor2(d, &k_grey); }, "rowcolorchanged"},
    {"selectcolor", [](t_jdataview *d) { jdataview_setselectcolor(d, &k_grey); }, "rowcolorchanged"},
    {"bordercolor", [](t_jdataview *d) { jdataview_setbordercolor(d, &k_grey); }, "borderchanged"},
    {"borderthickness", [](t_jdataview *d) { jdataview_setborderthickness(d, 2); }, "borderchanged"},
    {"canselectmultiple", [](t_jdataview *d) { jdataview_setcanselectmultiple(d, 1); }, "canselectchanged"},
    {"keyfocusable", [](t_jdataview *d) { jdataview_setkeyfocusable(d, 0); }, "keyfocuschanged"},
    {"fontname", [](t_jdataview *d) { jdataview_setfontname(d, gensym("Mono")); }, "fontnamechanged"},
    {"fontsize", [](t_jdataview *d) { jdataview_setfontsize(d, 11.5); }, "fontsizechanged"},
    {"autoheight", [](t_jdataview *d) { jdataview_setautoheight(d, 0); }, "autoheightchanged"},
    {"cancopy", [](t_jdataview *d) { jdataview_setcancopy(d, 1); }, "cancopychanged"},
    {"canpaste", [](t_jdataview *d) { jdataview_setcanpaste(d, 1); }, "canpastechanged"},
    {"headerheight", [](t_jdataview *d) { jdataview_setcolumnheaderheight(d, 30); }, nullptr},
    {"usegradient", [](t_jdataview *d) { jdataview_setusegradient(d, 1); }, nullptr},
    {"autosizeright", [](t_jdataview *d) { jdataview_setautosizeright(d, 1); }, nullptr},
    {"dragenabled", [](t_jdataview *d) { jdataview_setdragenabled(d, 1); }, nullptr},
    {"drawgrid", [](t_jdataview *d) { jdataview_setdrawgrid(d, 0); }, nullptr},
    {"inset", [](t_jdataview *d) { jdataview_setinset(d, 4); }, nullptr},
    {"usecharheight", [](t_jdataview *d) { jdataview_setusecharheightfont(d, 1); }, nullptr},
    {"rowinset", [](t_jdataview *d) { jdataview_setrowinset(d, 3); }, nullptr},
};

TEST_F(DataView, EachSetterTellsTheComponentsOrOnlyStores) {
  // Two views, so that a setter which tells only one component is caught: the note is expected
  // twice.
  show();
  show();
  for (const Setting &s : kSettings) {
    s.set(dv);
    std::vector<std::string> want;
    // With a null note the expected list stays empty, so a setter meant just to store must send
    // nothing.
    if (s.note) want = {s.note, s.note};
    EXPECT_EQ(take(), want) << s.what;
  }
  long top = 0, bottom = 0;
  jdataview_getrowinset(dv, &top, &bottom);
  // A single inset of 3 serves both the top and the bottom, hence 6.
  EXPECT_EQ(top + bottom, 6);
  EXPECT_EQ(jdataview_getfontsize(dv), 11.5);
  // The border colour is set now, so the answer is 1 where a new data view gave 0. The output
  // pointer may be null when just the answer is wanted.
  EXPECT_EQ(jdataview_getbordercolor(dv, nullptr), 1);
  // The value is kept as a flag: 7 reads back as 1.
  jdataview_setautosizerightcolumn(dv, 7);
  EXPECT_EQ(jdataview_getautosizerightcolumn(dv), 1);
}

TEST_F(DataView, ColumnSettersNotifyOnlyWhenTheValueChanges) {
  t_jcolumn *c = jdataview_addcolumn(dv, S("a"), nullptr, 0);
  show();
  // These set what the column already has, including its default width of 50. A visibility of 2
  // counts as 1 and so is no change either.
  jcolumn_setwidth(c, 50);
  jcolumn_setlabel(c, S(""));
  jcolumn_setsortable(c, 1);
  jcolumn_setvisible(c, 1);
  jcolumn_setvisible(c, 2);
  EXPECT_TRUE(take().empty());
  jcolumn_setwidth(c, 80);
  jcolumn_setmaxwidth(c, 200);
  jcolumn_setminwidth(c, 20);
  jcolumn_setlabel(c, S("Name"));
  jcolumn_sethideable(c, 1);
  jcolumn_setsortable(c, 0);
  jcolumn_setdraggable(c, 0);
  jcolumn_setvisible(c, 0);
  jcolumn_setnumeric(c, 1);
  jcolumn_setinitiallysorted(c, 1);
  // Ten setters give eight lines: numeric and initially sorted are stored without a notice.
  // Minimum and maximum width share one notice.
  EXPECT_EQ(take(), (std::vector<std::string>{
                        "columnwidthchanged a count 1", "columnminmaxchanged a count 1",
                        "columnminmaxchanged a count 1", "columnnamechanged a count 1", "hideablechanged a count 1",
                        "sortablechanged a count 1", "draggablechanged a count 1", "visibilitychanged a count 1"}));
  EXPECT_EQ(jcolumn_getvisible(c), 0);
  // A checkbox is a shorthand that sets the component kind to 1 and the value message together.
  // Passing null takes the kind back to 0, and the numeric flag set earlier reads 0 afterwards.
  jcolumn_setcheckbox(c, S("toggle"));
  EXPECT_EQ(jcolumn_getcomponent(c), 1);
  EXPECT_EQ(jcolumn_getvaluemsg(c), S("toggle"));
  jcolumn_setcheckbox(c, nullptr);
  EXPECT_EQ(jcolumn_getcomponent(c), 0);
  EXPECT_EQ(jcolumn_getnumeric(c), 0);
}

TEST_F(DataView, AViewIsSetUpInItsOrderWithOneDeferredInit) {
  // Set before any view exists, so the new component must be told of both settings during its
  // set-up: the first notice and the "scrollbars 10" at the end.
  jdataview_setusecharheightfont(dv, 1);
  jdataview_setscrollvisible(dv, 1, 0);
  jdataview_patchervis(dv, nullptr);
  // The whole sequence arrives inside patchervis, without a tick. Adding a step to a view's set-up
  // or moving one means changing this list.
  EXPECT_EQ(take(), (std::vector<std::string>{"usecharheight", "patchervis", "rowheightchanged", "fontnamechanged",
                                              "fontsizechanged", "canselectchanged", "update", "keyfocuschanged",
                                              "borderchanged", "scrollbars 10"}));
  // The second tick is there to show that the deferred init runs once and isn't queued again.
  test_tick();
  test_tick();
  EXPECT_EQ(take(), std::vector<std::string>{"deferredinit"});
  jdataview_patcherinvis(dv, nullptr);
  EXPECT_EQ(take(), std::vector<std::string>{"patcherinvis"});
  // After the view is closed its component no longer hears setters, although the height is one
  // that normally sends rowheightchanged.
  jdataview_setheight(dv, 30);
  EXPECT_TRUE(take().empty());
}

TEST_F(DataView, ColumnsCountIdsInsertBeforeAndDeleteBeforeTheyGo) {
  show();
  t_jcolumn *a = jdataview_addcolumn(dv, S("a"), nullptr, 0);
  // Inserts b in front of a. The next column names a neighbour that doesn't exist and goes to the
  // end, so the order is b, a, c.
  t_jcolumn *b = jdataview_addcolumn_hidden(dv, S("b"), S("a"), 0);
  t_jcolumn *c = jdataview_addcolumn(dv, S("c"), S("nosuch"), 0);
  /* the count rises after the components heard of the column */
  EXPECT_EQ(take(), (std::vector<std::string>{"columnadded a count 0", "columnadded_hidden b count 1",
                                              "columnadded c count 2"}));
  EXPECT_EQ(jcolumn_getid(b), jcolumn_getid(a) + 1);
  EXPECT_EQ(jcolumn_getvisible(b), 0);
  EXPECT_EQ(jdataview_getnthcolumn(dv, 0), b);
  EXPECT_EQ(jdataview_getnthcolumn(dv, 1), a);
  EXPECT_EQ(jdataview_getnthcolumn(dv, 2), c);
  EXPECT_EQ(jdataview_colname2id(dv, S("c")), jcolumn_getid(c));
  EXPECT_EQ(jdataview_id2colname(dv, jcolumn_getid(a)), S("a"));
  EXPECT_EQ(jdataview_colname2id(dv, S("nosuch")), -1);

  /* the component's display order wins when it knows one */
  dvtest::components().back()->order = {jcolumn_getid(c), jcolumn_getid(a)};
  // The component lists just c and a, so position 0 is c. Position 2 is past its list and falls
  // back to the data view's own order b, a, c, which gives c again.
  EXPECT_EQ(jdataview_getnthcolumn(dv, 0), c);
  EXPECT_EQ(jdataview_getnthcolumn(dv, 2), c);

  ConsoleCapture cap;
  // A duplicate name is refused with a null result and a console message.
  EXPECT_EQ(jdataview_addcolumn(dv, S("a"), nullptr, 0), nullptr);
  jdataview_deletecolumn(dv, a);
  // The components hear of the deletion while the column still counts, so they see 3, and the
  // count drops to 2 afterwards.
  EXPECT_EQ(take(), std::vector<std::string>{"columndeleted a count 3"});
  EXPECT_EQ(jdataview_getnumcolumns(dv), 2);
  EXPECT_EQ(jdataview_getnamedcolumn(dv, S("a")), nullptr);
  // Deleting a name that is gone just prints a message.
  jdataview_colname_delete(dv, S("a"));
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"jdataview: column a already exists",
                                                   "jdataview: no column a to delete"}));

  /* ids keep rising across data views */
  t_jdataview *other = jdataview_new();
  t_jcolumn *d = jdataview_addcolumn(other, S("a"), nullptr, 0);
  // The id follows directly on c's, so the refused duplicate above used none up.
  EXPECT_EQ(jcolumn_getid(d), jcolumn_getid(c) + 1);
  object_free(other);
}

TEST_F(DataView, RowsTellTheComponentsOnceABatch) {
  show();
  // Rows are opaque addresses to the data view, and without a client nothing reads what they point
  // to, so the ints need no values.
  int r[4];
  void *refs[] = {&r[0], &r[1], &r[2]};
  jdataview_addrows(dv, 3, refs);
  jdataview_addrow(dv, &r[3]);
  jdataview_deleterow(dv, &r[0]);
  jdataview_deleterow(dv, &r[0]);
  jdataview_deleterows(dv, 2, refs + 1);
  // Five calls give five notices: a batch counts once however many rows it has, and deleting r[0]
  // a second time still sends one.
  EXPECT_EQ(take(), std::vector<std::string>(5, "numrowschanged"));
  EXPECT_EQ(jdataview_getnumrows(dv), 1);
  // The indexes close up after deletions: r[3] was added last and is now row 0. Unknown rows give
  // -1, and an index past the end gives null.
  EXPECT_EQ(jdataview_row2id(dv, &r[3]), 0);
  EXPECT_EQ(jdataview_row2id(dv, &r[0]), -1);
  EXPECT_EQ(jdataview_id2row(dv, 1), nullptr);

  ConsoleCapture cap;
  // A row can be in the table once. The second add is refused with a console message and the count
  // stays 1.
  jdataview_addrow(dv, &r[3]);
  EXPECT_EQ(jdataview_getnumrows(dv), 1);
  EXPECT_EQ(cap.texts().size(), 1u);
  jdataview_clear(dv);
  EXPECT_EQ(jdataview_getnumrows(dv), 0);
}

TEST_F(DataView, SelectionAndVisibilityGoThroughTheComponents) {
  t_object *client = &dvtest::new_full(dv)->ob;
  jdataview_addcolumn(dv, S("a"), nullptr, 0);
  dvtest::Row x{"x", "", 0}, y{"y", "", 0};
  jdataview_addrow(dv, &x);
  jdataview_addrow(dv, &y);
  dvtest::RecordingComponent *c = show();
  // The component holds the selection, and the count and the deletion below ask it instead of
  // keeping a copy in the data view.
  c->selection = {&y};
  EXPECT_EQ(jdataview_selectedrowcount(dv), 1);
  jdataview_selectcellinview(dv, nullptr, S("a"), &y);
  jdataview_forcecellvisible(dv, S("a"), &x);
  jdataview_showrow(dv, &x);
  jdataview_deleteselectedrows(dv);
  // Selecting a cell goes to the components first and then to the client as "selected a y".
  // Deleting the selected row y ends with deselectall, so that no selection points to a removed
  // row.
  EXPECT_EQ(take(), (std::vector<std::string>{"selectrowinview 1", "selectcell 1 " +
                                                  std::to_string(jdataview_colname2id(dv, S("a"))),
                                              "selected a y", "scrollto 0 " +
                                                  std::to_string(jdataview_colname2id(dv, S("a"))),
                                              "showrow", "numrowschanged", "deselectall"}));
  EXPECT_EQ(jdataview_getnumrows(dv), 1);
  EXPECT_EQ(jdataview_getsortcolumn(dv), 5);
  double mn = 0, mx = 0, st = 0, sz = 0;
  EXPECT_EQ(jdataview_getvertscrollvalues(dv, &mn, &mx, &st, &sz), 0);
  EXPECT_EQ(mx, 100);
  // Takes the table away from the component, after which the scroll calls can't be served and
  // return -1.
  c->table = false;
  EXPECT_EQ(jdataview_gethorizscrollvalues(dv, &mn, &mx, &st, &sz), -1);
  EXPECT_EQ(jdataview_setscrollvisible(dv, 0, 1), -1);
  take();
  object_free(client);
}

TEST_F(DataView, TextOfRowsSkipsEmptyAndHiddenCells) {
  t_object *client = &dvtest::new_full(dv)->ob;
  jdataview_addcolumn(dv, S("a"), nullptr, 0);
  jdataview_addcolumn(dv, S("b"), nullptr, 0);
  jdataview_addcolumn_hidden(dv, S("hidden"), nullptr, 0);
  dvtest::Row r1{"a", "b", 0}, r2{"c", "d", 0}, empty{"", "", 0}, half{"", "e", 0};
  // The list of rows ends with a null pointer, as no count is passed.
  void *rows[] = {&r1, &empty, &r2, &half, nullptr};
  char *text = nullptr;
  jdataview_gettextinrows(dv, rows, (char *)"|", &text);
  ASSERT_NE(text, nullptr);
  /* the hidden column would repeat "a" (the client's default text) */
  EXPECT_STREQ(text, "a|b\rc|d\re\r");
  // The text is allocated for the caller, who has to free it.
  sysmem_freeptr(text);
  char *untouched = (char *)"keep";
  void *blank[] = {&empty, nullptr};
  // When no row yields text the output pointer is not written, so a caller should set it to null
  // beforehand and test it.
  jdataview_gettextinrows(dv, blank, (char *)"|", &untouched);
  EXPECT_STREQ(untouched, "keep");
  object_free(client);
}

TEST_F(DataView, ColumnWidthsSaveThroughTheComponentAndRestoreByName) {
  t_dictionary *d = nullptr;
  // Without a view there is no component to fill in widths, but the caller still gets a
  // dictionary, an empty one, and owns it.
  jdataview_savecolumnwidths(dv, &d);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  object_free(d);
  t_jcolumn *a = jdataview_addcolumn(dv, S("a"), nullptr, 0);
  t_jcolumn *b = jdataview_addcolumn(dv, S("b"), nullptr, 0);
  jcolumn_setvisible(b, 0);
  show();
  jdataview_savecolumnwidths(dv, &d);
  t_atom_long shown = 0;
  EXPECT_EQ(dictionary_getlong(d, S("shown"), &shown), 0);
  // The 77 under "shown" is put there by the recording component, which shows that saving is left
  // to it.
  EXPECT_EQ(shown, 77);
  object_free(d);
  d = dictionary_new();
  // A width of 0 stands for a hidden column. Restoring it hides a but keeps its width of 50, so
  // the column has a usable width when shown again.
  dictionary_appendlong(d, S("a"), 0);
  dictionary_appendlong(d, S("nosuch"), 10);
  // b starts hidden, so a nonzero width shows it first and then sets the width to 90. The unknown
  // name before it is skipped without a notice.
  dictionary_appendlong(d, S("b"), 90);
  jdataview_restorecolumnwidths(dv, d);
  object_free(d);
  EXPECT_EQ(take(), (std::vector<std::string>{"visibilitychanged a count 2", "visibilitychanged b count 2",
                                              "columnwidthchanged b count 2"}));
  EXPECT_EQ(jcolumn_getwidth(a), 50);
  EXPECT_EQ(jcolumn_getvisible(a), 0);
  EXPECT_EQ(jcolumn_getwidth(b), 90);
}

TEST_F(DataView, FreedInsideAChangeTheComponentsHearWantfreeFirst) {
  dvtest::FullClient *fc = dvtest::new_full(dv);
  jcolumn_setvaluemsg(jdataview_addcolumn(dv, S("a"), nullptr, 0), S("setvalue"), S("beginchange"), S("endchange"));
  dvtest::Row r{"r", "", 0};
  jdataview_addrow(dv, &r);
  show();
  show();
  // Opens a cell change and doesn't close it, so the data view is freed in the middle of one.
  jdataview_begincellchange(dv, S("a"), &r);
  object_free(dv);
  dv = nullptr;
  // Each of the two components hears wantfree, which lets it let go of the data view. No "end r"
  // appears: the free doesn't finish the change for the client.
  EXPECT_EQ(take(), (std::vector<std::string>{"begin r", "wantfree", "wantfree"}));
  object_free(fc);
}

TEST_F(DataView, DeletedColumnsAreFreedWithTheDataView) {
  t_jcolumn *a = jdataview_addcolumn(dv, S("a"), nullptr, 0);
  jdataview_deletecolumn(dv, a);
  // Deleting takes the column out of the data view but keeps the object alive, so pointers to it
  // held elsewhere stay valid until the data view itself is freed.
  EXPECT_TRUE(zek::live(a));
  object_free(dv);
  dv = nullptr;
  // Only asks whether the address is a live object; the column must not be used any more at this
  // point.
  EXPECT_FALSE(zek::live(a));
}

TEST_F(DataView, ShowHiddenAndNotifyComponentsAreMessages) {
  show();
  object_method(dv, S("showhidden"));
  // The first argument is the name of the notice, which is passed on to the components as it is.
  object_method(dv, S("notifycomponents"), S("insetchanged"), nullptr);
  EXPECT_EQ(take(), (std::vector<std::string>{"showallcolumns", "insetchanged"}));
}

}  // namespace
