/* The client protocol against a client with every method and one with
   none: prepared outputs, the messages named by a column, redraws (at
   once, coalesced, deferred from another thread, looked up late), the
   delayed edit, sorting and type-to-find. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/scheduling/sched_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/toolwindows/dataview_fixture.h"

using dvtest::Row;
using dvtest::take;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// Fixture for the client tests: a data view with text columns a and b and one open view, but no
// client yet. A test attaches its client itself through full() or bare(), so what it expects
// depends on which of the two it calls.
class Client : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    jdataview_initclass();
    zek::dataview_setcomponentfactory(dvtest::make_component);
    dv = jdataview_new();
    a = jdataview_addcolumn(dv, S("a"), nullptr, 0);
    b = jdataview_addcolumn(dv, S("b"), nullptr, 0);
    jdataview_patchervis(dv, nullptr);
    // The tick lets the work that opening the view deferred run now, and take() then empties the
    // log, so a test's first take() returns only lines it caused itself.
    test_tick();
    take();
  }
  // The data view goes before the client it still points to, and the components go last. The final
  // take() drops what the frees logged, since the log is shared and would otherwise leak into the
  // next test.
  void TearDown() override {
    object_free(dv);
    if (client) object_free(client);
    dvtest::free_components();
    take();
    SchedTest::TearDown();
  }
  void full() { client = &dvtest::new_full(dv)->ob; }
  void bare() { client = dvtest::new_bare(dv); }
  // Adds the rows by address, so the vector must outlive their use in the data view and must not
  // grow meanwhile. The numrowschanged lines are dropped here, so tests that call this don't
  // expect them.
  void rows(std::vector<Row> &rs) {
    for (Row &r : rs) jdataview_addrow(dv, &r);
    take();
  }
  // Reads the rows in their present display order and joins their texts with commas, as in
  // "a,b,c". The text comes straight from the row through text_of, not through the client
  // protocol.
  std::string order(t_symbol *col) {
    std::string s;
    for (long i = 0; i < jdataview_getnumrows(dv); i++) {
      if (i) s += ",";
      s += dvtest::text_of(col, jdataview_id2row(dv, i));
    }
    return s;
  }
  // Column ids keep rising from one data view to the next, so an expected line has to be built
  // from the real id instead of a fixed number.
  std::string id(t_jcolumn *c) { return std::to_string(jcolumn_getid(c)); }

  t_jdataview *dv = nullptr;
  t_jcolumn *a = nullptr, *b = nullptr;
  t_object *client = nullptr;
};

TEST_F(Client, AClientWithoutMethodsLeavesThePreparedOutputs) {
  bare();
  Row r{"x", "y", 1};
  char text[16] = "junk";
  // The call counts as answered even though no method filled the buffer. The old "junk" shows that
  // the text is emptied beforehand and not merely left alone.
  EXPECT_EQ(jdataview_getcelltext(dv, S("a"), &r, text, 16), 0);
  EXPECT_STREQ(text, "");
  long len = 9;
  // The length differs from the text: it reports -1 when the client has no method, yet still
  // resets the output from 9 to 0.
  EXPECT_EQ(jdataview_getcelltextlength(dv, S("a"), &r, &len), -1);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(jdataview_getcelleditable(dv, S("a"), &r), 1);
  t_jrgba c;
  // The third argument picks between the two row colours: 1 gives the 0.95 shade and 0 gives full
  // white.
  jdataview_getrowcolor(dv, &r, 1, &c);
  EXPECT_EQ(c.red, 0.95);
  jdataview_getrowcolor(dv, &r, 0, &c);
  EXPECT_EQ(c.red, 1);
  jdataview_getcelltextcolor(dv, S("a"), &r, &c);
  EXPECT_EQ(c.red + c.green + c.blue, 0);
  EXPECT_EQ(c.alpha, 1);
  long style = 5, align = 5;
  jdataview_getcelltextstyle(dv, S("a"), &r, &style, &align);
  EXPECT_EQ(style + align, 0);
  // Spacing alone indents nothing. Without a client method to give a depth the result stays 0,
  // while the full client in the next test gets 24 from the same 12.
  jcolumn_setindentspacing(a, 12);
  EXPECT_EQ(jdataview_getcellindent(dv, S("a"), &r), 0);
  EXPECT_EQ(jdataview_colorbycell(dv), 0);
  EXPECT_EQ(jdataview_getcellfilterval(dv, S("a"), &r), nullptr);

  /* without a client nothing is sent */
  jdataview_setclient(dv, nullptr);
  // With no client the same call fails with -1 instead of returning 0 with empty text. The
  // fixture's client pointer is still set, so TearDown frees the detached object.
  EXPECT_EQ(jdataview_getcelltext(dv, S("a"), &r, text, 16), -1);
  EXPECT_EQ(jdataview_getcellvalue(dv, S("a"), &r, &len, nullptr), -1);
  EXPECT_EQ(jdataview_getcelltext(dv, nullptr, &r, text, 16), -1);
}

TEST_F(Client, EveryFixedMessageReachesTheFullClient) {
  full();
  Row r{"x", "y", 2.5f};
  char text[64];
  EXPECT_EQ(jdataview_getcelltext(dv, S("b"), &r, text, 64), 0);
  EXPECT_STREQ(text, "y");
  long n = 0;
  t_atom v[4];
  EXPECT_EQ(jdataview_getcellvalue(dv, S("a"), &r, &n, v), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(atom_getfloat(v), 2.5f);
  long len = 0;
  EXPECT_EQ(jdataview_getcelltextlength(dv, S("a"), &r, &len), 0);
  EXPECT_EQ(len, 1);
  EXPECT_EQ(jdataview_getcellunits(dv, S("a"), &r, text, 64), 0);
  EXPECT_STREQ(text, "ms");
  EXPECT_EQ(jdataview_setcellunits(dv, S("a"), &r, S("hz")), 0);
  // Starts as a non-null pointer so that the nullptr expected below proves the call cleared it.
  char *enabled = (char *)"x";
  EXPECT_EQ(jdataview_getcellmenu(dv, S("a"), &r, &n, v, &enabled), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(enabled, nullptr);
  // The width of 40 comes back in the text "tip 40", which shows that the rectangle reached the
  // client.
  t_rect cell = {0, 0, 40, 18};
  EXPECT_EQ(jdataview_getcelltooltip(dv, S("a"), &r, &cell, text, 64), 0);
  EXPECT_STREQ(text, "tip 40");
  EXPECT_EQ(jdataview_getcelleditable(dv, S("a"), &r), 0);
  t_jrgba c;
  jdataview_getrowcolor(dv, &r, 1, &c);
  EXPECT_EQ(c.red, 0.5);
  EXPECT_EQ(c.green, 1);
  EXPECT_EQ(jdataview_colorbycell(dv), 1);
  jdataview_getcellcolor(dv, S("a"), &r, 0, &c);
  EXPECT_EQ(c.blue, 1);
  // Indent is the client's depth times the column's spacing: with the initial spacing it is 0, and
  // after setting 12 it is 24, two levels.
  EXPECT_EQ(jdataview_getcellindent(dv, S("a"), &r), 0);
  jcolumn_setindentspacing(a, 12);
  EXPECT_EQ(jdataview_getcellindent(dv, S("a"), &r), 24);
  EXPECT_EQ(jdataview_getrowobject(dv, &r), client);
  jdataview_selectedrow(dv, &r);
  jdataview_doubleclick(dv, S("a"), &r);
  jdataview_contextualclick(dv, S("b"), &r);
  jdataview_selected(dv, S("a"), nullptr);
  // The getters leave no trace in the log, and neither does selected with a null row, so five
  // logging candidates give four lines.
  EXPECT_EQ(take(), (std::vector<std::string>{"units hz", "selectedrow x", "doubleclick a", "contextualclick b"}));
}

TEST_F(Client, TheDescriptionIsBoundedByTheSizeTheClientIsTold) {
  full();
  Row r{"x", "y", 0};
  // Eight spare bytes filled with 'g' sit behind the size the client is told. A full description
  // ends with its terminator at SIZE - 1, and the byte at SIZE must still be 'g'.
  std::vector<char> buf(JDATAVIEW_DESCRIPTION_SIZE + 8, 'g');
  EXPECT_EQ(jdataview_getcelldescription(dv, S("a"), &r, buf.data()), 0);
  EXPECT_EQ(std::strlen(buf.data()), (size_t)JDATAVIEW_DESCRIPTION_SIZE - 1);
  EXPECT_EQ(buf[JDATAVIEW_DESCRIPTION_SIZE], 'g');
}

TEST_F(Client, MessagesNamedByTheColumn) {
  full();
  Row r{"x", "y", 0};
  std::vector<Row> none;
  jdataview_addrow(dv, &r);
  t_atom v;
  atom_setlong(&v, 4);
  // No value messages have been named for the column yet, so neither call reaches the client. The
  // log holds just the line from adding the row.
  jdataview_setcellvalue(dv, S("a"), &r, 1, &v);
  jdataview_begincellchange(dv, S("a"), &r);
  EXPECT_TRUE(take() == std::vector<std::string>{"numrowschanged"});
  jcolumn_setvaluemsg(a, S("setvalue"), S("beginchange"), S("endchange"));
  jdataview_setcellvalue(dv, S("a"), &r, 1, &v);
  // An unknown column has no message to look up, so this call adds nothing to the expected list.
  jdataview_setcellvalue(dv, S("nosuch"), &r, 1, &v);
  jdataview_begincellchange(dv, S("a"), &r);
  jdataview_endcellchange(dv, S("a"), &r);
  long options = 1;
  jcolumn_setrowcomponentmsg(a, S("rowcomponent"));
  // Here the cell is given by column id and row index, not by name and row pointer. The client's
  // answer 3 is passed back, and options goes in as 1 and comes out as 17.
  EXPECT_EQ(jdataview_getcellcomponent(dv, jcolumn_getid(a), 0, &options), 3);
  EXPECT_EQ(options, 17);
  // There is one row, so index 1 is past the end and the answer is 0.
  EXPECT_EQ(jdataview_getcellcomponent(dv, jcolumn_getid(a), 1, &options), 0);
  jdataview_clientpaintcell(dv, S("paint"), nullptr, jcolumn_getid(a), 0, 40.5, 18.25, 1);
  jcolumn_setcelltextcolormsg(a, S("textcolor"));
  jcolumn_setcelltextstylemsg(a, S("textstyle"));
  t_jrgba c;
  jdataview_getcelltextcolor(dv, S("a"), &r, &c);
  EXPECT_EQ(c.red, 1);
  EXPECT_EQ(c.alpha, 1);
  long style = 0, align = 0;
  jdataview_getcelltextstyle(dv, S("a"), &r, &style, &align);
  // Folds two outputs into one check: 1 * 10 + 2 is 12, that is style 1 and align 2.
  EXPECT_EQ(style * 10 + align, 12);
  jcolumn_setcustommenu(a, S("menuset"), S("menuresult"));
  long n = 0;
  t_atom items[2];
  char *enabled = nullptr;
  jdataview_getcolumnmenuforcell(dv, S("a"), &r, &n, items, &enabled);
  EXPECT_EQ(atom_getlong(items), 9);
  jdataview_cellcolumnmenuresult(dv, S("a"), &r, 3);
  // The paint line prints its sizes with one decimal, so 18.25 is logged as 18.2. The component,
  // colour, style and menu-building calls appear nowhere in the list, as they leave no log line.
  EXPECT_EQ(take(), (std::vector<std::string>{"setvalue x 1 4", "begin x", "end x", "paint a x 40.5 18.2 1",
                                              "menuresult x 3"}));
}

TEST_F(Client, ContainerSizeAsksTheClientWithDoubles) {
  double w = -1, h = -1;
  // With neither a client nor an autosize flag the answer is 0 and both outputs are left as they
  // were.
  EXPECT_EQ(jdataview_containersize(dv, 300, 200, &w, &h), 0);
  jdataview_setautosizebottom(dv, 1);
  // Autosizing the bottom edge sets the height alone: h takes the container's 200 while w keeps
  // its -1.
  EXPECT_EQ(jdataview_containersize(dv, 300, 200, &w, &h), 1);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, 200);
  full();
  // Once a client has the method, its own return value and sizes win over the autosize result: 7
  // with 150 by 50 instead of 1 with a height of 200.
  EXPECT_EQ(jdataview_containersize(dv, 300, 200, &w, &h), 7);
  EXPECT_EQ(w, 150);
  EXPECT_EQ(h, 50);
  EXPECT_EQ(take(), std::vector<std::string>{"containersizechange 01"});
}

TEST_F(Client, RedrawsOnTheMainThreadAreAtOnceAndCoalesced) {
  full();
  std::vector<Row> rs = {{"x", "", 0}, {"y", "", 0}};
  rows(rs);
  Row absent{"z", "", 0};
  jdataview_redrawcell(dv, S("b"), &rs[1]);
  jdataview_redrawrow(dv, &rs[0]);
  // A row that isn't in the table, or a column name that doesn't exist, can't be narrowed to a
  // cell. Each turns into a cellschanged for the whole view, sent at once and not merged with its
  // neighbour.
  jdataview_redrawcell(dv, S("a"), &absent);
  jdataview_redrawcell(dv, S("nosuch"), &rs[0]);
  // A notice carries the row index, the column id and a flag. A whole row has -1 in the column
  // place.
  EXPECT_EQ(take(), (std::vector<std::string>{"1cellchanged 1 " + id(b) + " 0", "rowchanged 0 -1 0", "cellschanged",
                                              "cellschanged"}));
  jdataview_redrawcell(dv, gensym(""), &rs[0]);
  // A null column or row asks for everything to be redrawn. Such requests wait for the next tick,
  // and the run of them made here ends in a single cellschanged.
  jdataview_redrawcell(dv, nullptr, &rs[0]);
  jdataview_redrawcell(dv, S("a"), nullptr);
  jdataview_redrawrow(dv, nullptr);
  EXPECT_TRUE(take().empty());
  test_tick();
  EXPECT_EQ(take(), std::vector<std::string>{"cellschanged"});
  // Enabling sends two notices, the new state and then the redraw, with the enable flag as the
  // last number. An unknown column becomes id -1 here instead of widening to a full redraw.
  jdataview_enablerow(dv, &rs[1], 0);
  jdataview_enablecell(dv, S("nosuch"), &rs[0], 1);
  EXPECT_EQ(take(), (std::vector<std::string>{"rowenabled 1 -1 0", "rowchanged 1 -1 0", "cellenabled 0 -1 1",
                                              "1cellchanged 0 -1 1"}));
}

TEST_F(Client, ARedrawFromAnotherThreadFindsTheRowWhereItIsWhenItRuns) {
  full();
  std::vector<Row> rs = {{"x", "", 0}, {"y", "", 0}};
  rows(rs);
  // Joining at once means both requests were made before the main thread goes on. The log must
  // still be empty, because they wait for a tick on the main thread.
  std::thread([&] {
    jdataview_redrawrow(dv, &rs[1]);
    jdataview_redrawcell(dv, S("a"), &rs[0]);
  }).join();
  EXPECT_TRUE(take().empty());
  // Deleting the first row moves rs[1] from index 1 to index 0. The pending request holds the row
  // and not its index, so it must report row 0 when it runs.
  jdataview_deleterow(dv, &rs[0]);
  test_tick();
  /* the row moved up before the redraw ran; the deleted one is everything */
  std::vector<std::string> got = take();
  // The two deferred notices come out in the reverse of the order they were asked for, so code
  // that relies on request order would be surprised here.
  EXPECT_EQ(got, (std::vector<std::string>{"numrowschanged", "cellschanged", "rowchanged 0 -1 0"}));
}

TEST_F(Client, EditCellReachesTheComponents300MillisecondsLater) {
  full();
  std::vector<Row> rs = {{"x", "", 0}, {"y", "", 0}};
  rows(rs);
  jdataview_editcell(dv, S("b"), &rs[1]);
  // Ticks at 299 and 301 bracket the delay: nothing may arrive at the first, and one edit for row
  // index 1 must have arrived after the second.
  tick_at(299);
  EXPECT_TRUE(take().empty());
  tick_at(301);
  test_tick();
  EXPECT_EQ(take(), std::vector<std::string>{"editcell 1 " + id(b)});
}

// One sort to try. The texts give one row per character, and sorted is in the comma-joined form
// that order() returns.
struct SortCase {
  const char *texts;  // comma-free letters, one a row
  bool numeric;
  // Nonzero sorts ascending, 0 descending.
  long fwd;
  bool casesensitive;
  const char *sorted;
};
// "baB" is the case that tells the two text modes apart: by character code B comes before a and b,
// giving B,a,b, whereas ignoring case would put a first. "bAc" ascending gives A,b,c in both
// modes.
const SortCase kSorts[] = {
    {"312", true, 1, false, "1,2,3"},
    {"312", true, 0, false, "3,2,1"},
    {"bAc", false, 0, false, "c,b,A"},
    {"bAc", false, 1, false, "A,b,c"},
    {"bAc", false, 1, true, "A,b,c"},
    {"baB", false, 1, true, "B,a,b"},
};

TEST_F(Client, SortsByValueOrTextInEitherDirection) {
  full();
  for (const SortCase &c : kSorts) {
    std::vector<Row> rs;
    // The character is the row's text and its distance from '0' is its value, so '3' becomes 3.
    // For letters the value is of no use, but those cases sort by text.
    for (const char *p = c.texts; *p; p++) rs.push_back({std::string(1, *p), "", (float)(*p - '0')});
    // The data view still lists the previous round's rows, whose vector is gone. They have to be
    // cleared before new rows, possibly at the same addresses, are added.
    jdataview_clear(dv);
    rows(rs);
    jcolumn_setnumeric(a, c.numeric);
    jcolumn_setcasesensitive(a, c.casesensitive);
    jdataview_sort(dv, S("a"), c.fwd);
    EXPECT_EQ(order(S("a")), c.sorted) << c.texts << " " << c.fwd;
    EXPECT_EQ(jcolumn_getsortdirection(a), c.fwd);
  }
}

TEST_F(Client, TiesAreUnstableAscendingAndStableDescendingForNumbers) {
  full();
  jcolumn_setnumeric(a, 1);
  std::vector<Row> rs = {{"p", "", 1}, {"q", "", 1}};
  rows(rs);
  // Both values are 1, so this shows how ties behave: ascending turns p,q into q,p, and the
  // descending sort after it leaves q,p alone.
  jdataview_sort(dv, S("a"), 1);
  EXPECT_EQ(order(S("a")), "q,p");
  jdataview_sort(dv, S("a"), 0);
  EXPECT_EQ(order(S("a")), "q,p");
  /* text ties keep their order both ways */
  jcolumn_setnumeric(a, 0);
  // Sorts by b, where both rows have the same text, and reads the result from a, whose texts tell
  // the rows apart.
  jdataview_sort(dv, S("b"), 1);
  EXPECT_EQ(order(S("a")), "q,p");
}

TEST_F(Client, UnsortableAndCustomSorts) {
  full();
  std::vector<Row> rs = {{"c", "", 3}, {"a", "", 1}, {"b", "", 2}};
  rows(rs);
  jcolumn_setsortable(a, 0);
  // The request is dropped as a whole: the rows stay c,a,b and the direction keeps its default 1
  // although 0 was asked for.
  jdataview_sort(dv, S("a"), 0);
  EXPECT_EQ(order(S("a")), "c,a,b");
  EXPECT_EQ(jcolumn_getsortdirection(a), 1);
  jcolumn_setsortable(a, 1);
  take();
  jcolumn_setcustomsort(a, S("mysort"));
  // With the override on, the column's own message replaces the built-in sort. The client is told,
  // and since it moves nothing the rows stay c,a,b.
  jcolumn_setoverridesort(a, 1);
  jdataview_sort(dv, S("a"), 0);
  EXPECT_EQ(order(S("a")), "c,a,b");
  EXPECT_EQ(take(), std::vector<std::string>{"sortdata a 0"});
  jcolumn_setoverridesort(a, 0);
  jdataview_sort(dv, S("a"), 1);
  EXPECT_EQ(order(S("a")), "a,b,c");
  jcolumn_setcustomsort(a, S("nosuchmethod"));
  // When the named method can't be found the rows stay as they are, but the direction is still
  // recorded as 0. That differs from the unsortable column above, which keeps its old direction.
  jdataview_sort(dv, S("a"), 0);
  EXPECT_EQ(order(S("a")), "a,b,c");
  EXPECT_EQ(jcolumn_getsortdirection(a), 0);
  // The direction is not stored as given: after 5 it reads back as 1.
  jdataview_sortcolumn(dv, S("a"), 5);
  jdataview_resort(dv);
  EXPECT_EQ(take(), (std::vector<std::string>{"sortdata a 1", "sortcolumn a count 2", "resort"}));
  EXPECT_EQ(jcolumn_getsortdirection(a), 1);
}

TEST_F(Client, ACellMethodThatChangesRowsDuringASortIsRefused) {
  auto *fc = dvtest::new_full(dv);
  client = &fc->ob;
  std::vector<Row> rs = {{"c", "", 0}, {"a", "", 0}};
  rows(rs);
  // Makes the client's cell method try to change the rows while the sort is calling it. The flag
  // is cleared right after the sort so that later calls behave normally.
  fc->change_rows_in_sort = true;
  ConsoleCapture cap;
  jdataview_sort(dv, S("a"), 1);
  fc->change_rows_in_sort = false;
  // Both rows are still there and in order, so the attempted change had no effect on the sort. The
  // refusal shows up as a console message instead.
  EXPECT_EQ(order(S("a")), "a,c");
  ASSERT_FALSE(cap.texts().empty());
  EXPECT_NE(cap.texts()[0].find("indexmap:"), std::string::npos);
}

TEST_F(Client, TypeToFindOverTheSortedCache) {
  full();
  std::vector<Row> rs = {{"cherry", "", 0}, {"apple", "", 0}, {"banana", "", 0}};
  rows(rs);
  char typed[8];
  std::strcpy(typed, "b");
  // No search column is set yet, so typing selects nothing.
  jdataview_keynavigate(dv, typed);
  EXPECT_TRUE(take().empty());
  jdataview_setsearchcolumn(dv, a);
  // The sorted texts are apple, banana, cherry. Text with no match goes to a neighbour: "0" sorts
  // before them all and gives apple, "z" sorts after and gives cherry, and "bz" falls between
  // banana and cherry and gives banana. "APP" shows that case is ignored.
  struct Case {
    const char *typed;
    const char *row;
  } cases[] = {{"b", "banana"}, {"ba", "banana"}, {"c", "cherry"}, {"z", "cherry"}, {"0", "apple"},
               {"APP", "apple"}, {"bz", "banana"}};
  for (const Case &c : cases) {
    std::strcpy(typed, c.typed);
    jdataview_keynavigate(dv, typed);
    std::vector<std::string> got = take();
    // A selection logs three lines, and the last one names the column and row the client was
    // given. The size is asserted first because got[2] is read next.
    ASSERT_EQ(got.size(), 3u) << c.typed;
    EXPECT_EQ(got[2], std::string("selected a ") + c.row) << c.typed;
  }
  // Empty typed text stands for the pause in typing and makes the next key start from a fresh
  // cache.
  typed[0] = 0;
  jdataview_keynavigate(dv, typed);
  /* the cache is rebuilt after a pause: the deleted row is gone */
  jdataview_deleterow(dv, &rs[1]);
  take();
  std::strcpy(typed, "a");
  jdataview_keynavigate(dv, typed);
  std::vector<std::string> got = take();
  ASSERT_EQ(got.size(), 3u);
  // With apple deleted, "a" sorts before both remaining rows, so it lands on the first of them,
  // banana.
  EXPECT_EQ(got[2], "selected a banana");
  jdataview_keynavigate(dv, (char *)"");
  jdataview_clear(dv);
  // Typing over an empty table must select nothing. The one line expected below comes from the
  // clear.
  jdataview_keynavigate(dv, typed);
  EXPECT_EQ(take(), std::vector<std::string>{"numrowschanged"});
}

TEST_F(Client, TypedTextLongerThanTheCacheStillFindsItsRow) {
  full();
  std::string longtext(100, 'q');
  std::vector<Row> rs = {{"p", "", 0}, {longtext, "", 0}, {"r", "", 0}};
  rows(rs);
  jdataview_setsearchcolumn(dv, a);
  // The typed text is 104 characters and the row's is 100. It therefore sorts just after its row
  // and before "r", and the search has to settle on the long row and not on a neighbour.
  std::string typed = longtext + "more";
  jdataview_keynavigate(dv, &typed[0]);
  std::vector<std::string> got = take();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2], "selected a " + longtext);
}

}  // namespace
