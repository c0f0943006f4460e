/* The demonstration boxes in a patcher, without a display: "jdatatest"
   (four rows, its hooks, sorting by "two", rows added) and "fcb" (the
   grid's texts, its single selection and its lists). */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"
#include "toolwindows/demos/demos_private.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jdataview.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// Tries the jdatatest lookup first and falls back to the fcb one, so both tests share this helper.
// A null box gives null.
t_jdataview *dv_of(t_object *box) { return box ? (jdatatest_dataview(box) ? jdatatest_dataview(box) : fcb_dataview(box)) : nullptr; }

std::string text(t_jdataview *dv, const char *col, void *row) {
  char buf[256];
  jdataview_getcelltext(dv, S(col), row, buf, sizeof buf);
  return buf;
}

/* what reaches a receiver of the box's outlet */
struct Catcher {
  t_object ob;
};
// Global because catch_list is a plain function that cannot reach the fixture. It outlives a test,
// so it is cleared before each step that counts on it.
std::vector<std::string> g_caught;
void catch_list(Catcher *, t_symbol *, long ac, t_atom *av) {
  std::string s;
  for (long i = 0; i < ac; i++) {
    char b[32];
    // Floats get one decimal and other atoms print as integers, so the text also shows the type:
    // 2, 3 and 26.0 become "2 3 26.0".
    if (atom_gettype(av + i) == ATOM_FLOAT) snprintf(b, sizeof b, "%.1f", atom_getfloat(av + i));
    else snprintf(b, sizeof b, "%ld", (long)atom_getlong(av + i));
    s += (s.empty() ? "" : " ") + std::string(b);
  }
  g_caught.push_back(s);
}

class Demos : public ::testing::Test {
 protected:
  void SetUp() override { patcher = test_patcher(); }
  void TearDown() override { object_free(patcher); }
  t_object *patcher = nullptr;
};

TEST_F(Demos, JdatatestShowsFourRowsSortsAndAddsRows) {
  t_object *box = newobject_sprintf(patcher, "@zekclass jdatatest @patching_rect 0 0 320 240");
  ASSERT_NE(box, nullptr);
  t_jdataview *dv = dv_of(box);
  ASSERT_NE(dv, nullptr);
  ASSERT_EQ(jdataview_getnumrows(dv), 4);
  EXPECT_EQ(jdataview_getnumcolumns(dv), 5);
  EXPECT_EQ(jdataview_getcolumnheaderheight(dv), 40);
  // Row references here are the integers 1 to 4 cast to pointers, not addresses, so they must not
  // be dereferenced.
  EXPECT_EQ(text(dv, "one", (void *)3), "1--3");
  EXPECT_EQ(text(dv, "two", (void *)3), "6");
  EXPECT_STREQ(jcolumn_getlabel(jdataview_getnamedcolumn(dv, S("four")))->s_name, "checked?");
  /* row 2 answers editable and not in turn; others always */
  EXPECT_EQ(jdataview_getcelleditable(dv, S("one"), (void *)2), 1);
  // The answer flips with each query, so the number of calls matters: one more query of row 2
  // before this point would reverse the expected values.
  EXPECT_EQ(jdataview_getcelleditable(dv, S("one"), (void *)2), 0);
  EXPECT_EQ(jdataview_getcelleditable(dv, S("one"), (void *)2), 1);
  EXPECT_EQ(jdataview_getcelleditable(dv, S("one"), (void *)1), 1);
  /* column five's components by row: the row reference is the kind */
  int colfive = (int)jdataview_colname2id(dv, S("five"));
  // Starts at a value other than 0, so the 0 checked after the loop proves that a call wrote it.
  long options = 9;
  for (long r = 0; r < 4; r++)
    EXPECT_EQ(jdataview_getcellcomponent(dv, colfive, jdataview_row2id(dv, (void *)(r + 1)), &options), r + 1);
  EXPECT_EQ(options, 0);
  /* checks start 0, 1, 0, 1 by row reference: rows 1 and 3 checked */
  t_atom a;
  // The count goes in as the room in the array and can be overwritten by the call, so it is set to
  // 1 again before the next read.
  long n = 1;
  jdataview_getcellvalue(dv, S("four"), (void *)3, &n, &a);
  EXPECT_EQ(atom_getlong(&a), 1);
  atom_setlong(&a, 0);
  jdataview_setcellvalue(dv, S("four"), (void *)3, 1, &a);
  n = 1;
  jdataview_getcellvalue(dv, S("four"), (void *)3, &n, &a);
  EXPECT_EQ(atom_getlong(&a), 0);
  // Direction 0 sorts descending: column "two" holds 2, 4, 6 and 8, so reference 4 comes first.
  jdataview_sort(dv, S("two"), 0);
  EXPECT_EQ(jdataview_id2row(dv, 0), (void *)4) << "descending by twice the row";
  // Direction 1 sorts ascending, which also puts the references back in the order 1 to 4 before a
  // row is added.
  jdataview_sort(dv, S("two"), 1);
  EXPECT_EQ(jdataview_id2row(dv, 0), (void *)1);
  // The new row gets the next reference, 5, and lands at the end, index 4.
  object_method(box, S("addrow"));
  ASSERT_EQ(jdataview_getnumrows(dv), 5);
  EXPECT_EQ(jdataview_id2row(dv, 4), (void *)5);
  EXPECT_EQ(text(dv, "one", (void *)5), "1--0") << "rows past 4 use the number 0";
  // Capturing starts only here, so lines posted by the earlier steps stay out of the exact
  // comparison below.
  ConsoleCapture cap;
  atom_setlong(&a, 7);
  jdataview_setcellvalue(dv, S("five"), (void *)1, 1, &a);
  jdataview_setcellvalue(dv, S("five"), (void *)2, 1, &a);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"row one value5", "some other value row 2"}));
  // The message changes the label only; the column is still found under its name "three".
  object_method(box, S("colname"));
  EXPECT_STREQ(jcolumn_getlabel(jdataview_getnamedcolumn(dv, S("three")))->s_name, "oof!");
}

TEST_F(Demos, FcbGridTextsSelectionAndLists) {
  // A static, so the class is created and registered once even if the test is repeated in one
  // process.
  static t_class *cc = [] {
    t_class *c = class_new("fcbcatcher", nullptr, nullptr, sizeof(Catcher), nullptr, 0);
    // With ATOM_VARIABLE the method receives the message symbol, a count and an atom array, which
    // is the signature of catch_list.
    class_addmethod(c, (method)catch_list, "list", ATOM_VARIABLE, 0);
    class_register(S("nobox"), c);
    return c;
  }();
  t_object *box = newobject_sprintf(patcher, "@zekclass fcb @patching_rect 0 0 200 200");
  ASSERT_NE(box, nullptr);
  t_jdataview *dv = dv_of(box);
  ASSERT_NE(dv, nullptr);
  EXPECT_EQ(jdataview_getnumcolumns(dv), 10);
  EXPECT_EQ(jdataview_getnumrows(dv), 10);
  EXPECT_NE(jdataview_getnamedcolumn(dv, S("c 9")), nullptr);
  EXPECT_EQ(text(dv, "c 3", (void *)3), "26.00") << "grid row 2 is row reference 3";
  auto *catcher = (t_object *)object_alloc(cc);
  t_outlet *out = outlet_nth(box, 0);
  ASSERT_NE(out, nullptr);
  outlet_add(out, catcher);
  g_caught.clear();
  t_atom av[3];
  // The list is grid row, then grid column. Two atoms select the cell, and the box sends out row,
  // column and value.
  atom_setlong(av, 2);
  atom_setlong(av + 1, 3);
  object_method_typed(box, S("list"), 2, av, nullptr);
  EXPECT_EQ(g_caught, (std::vector<std::string>{"2 3 26.0"}));
  t_jrgba c;
  jdataview_getcellcolor(dv, S("c 3"), (void *)3, 1, &c);
  EXPECT_NEAR(c.red, 0.67, 1e-9) << "the cell is selected";
  // Reference 4 is the next row of the same column. Its ordinary colour shows that the selection
  // covers one cell and not the column.
  jdataview_getcellcolor(dv, S("c 3"), (void *)4, 0, &c);
  EXPECT_NEAR(c.green, 0.8, 1e-9);
  EXPECT_NEAR(c.red, 0.7, 1e-9) << "odd grid columns are 0.1 less red";
  // A third atom sets the cell's value. The first two still hold 2 and 3, so the same cell
  // changes, and 1.5 is shown with two decimals.
  atom_setfloat(av + 2, 1.5);
  object_method_typed(box, S("list"), 3, av, nullptr);
  EXPECT_EQ(text(dv, "c 3", (void *)3), "1.50");
  // Only the row changes; column 3 is still valid, so the row alone must cause the silence. The
  // catch list is cleared first because earlier lists may have sent output.
  atom_setlong(av, 99);
  g_caught.clear();
  object_method_typed(box, S("list"), 2, av, nullptr);
  EXPECT_TRUE(g_caught.empty()) << "a row outside the grid is ignored";
  object_method(box, S("addcolumn"));
  EXPECT_EQ(jdataview_getnumcolumns(dv), 11);
  EXPECT_EQ(text(dv, "c 3", (void *)3), "1.50") << "values stay where they were";
  // The catcher is taken off the outlet before it is freed, otherwise the outlet would keep a
  // pointer to a dead object.
  outlet_rm(out, catcher);
  object_free(catcher);
}

}  // namespace
