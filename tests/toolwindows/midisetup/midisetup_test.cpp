/* The MIDI Setup window on the loopback driver, without a display: its
   rows (inputs, then outputs), what each column answers, the writes into
   the port records, a port deleted while the window is open and the
   window's patcher freed. */
#include <gtest/gtest.h>

#include <string>

#include "tests/builtins/midi/midi_fixture.h"
#include "toolwindows/midisetup/jmidisetup_private.h"
#include "zek/zek_jdataview.h"

namespace {

using miditest::sm_send;

t_symbol *S(const char *s) { return gensym(s); }

class MidiSetup : public ::testing::Test {
 protected:
  // The tests address rows by number and rely on this layout: two inputs in rows 0 and 1, the
  // second being "extra", then one output in row 2.
  void SetUp() override {
    miditest::start(1);
    sm_send("createinport extra LOOPBACK");
    ASSERT_EQ(sysmidi_numinports(), 2);
    ASSERT_EQ(sysmidi_numoutports(), 1);
  }
  // Freeing the patcher must take the controller with it, and it happens before the MIDI fixture
  // stops. A test that never opened the window has no patcher to free.
  void TearDown() override {
    if (t_object *p = midisetup_patcher()) object_free(p);
    EXPECT_EQ(midisetup_instance(), nullptr);
    miditest::stop();
  }
  std::string text(const char *col, long row) {
    char buf[256];
    jdataview_getcelltext(midisetup_dataview(), S(col), jdataview_id2row(midisetup_dataview(), row), buf, sizeof buf);
    return buf;
  }
  long value(const char *col, long row) {
    t_atom a[4];
    // Holds the room in the array going in and the number of atoms coming out; a cell without a
    // value leaves 0 and is reported as -1.
    long n = 4;
    jdataview_getcellvalue(midisetup_dataview(), S(col), jdataview_id2row(midisetup_dataview(), row), &n, a);
    return n ? atom_getlong(a) : -1;
  }
  // The item is an index into the column's menu, not the value stored in the port: item 6 of the
  // offsets stands for 96.
  void choose(const char *col, long row, long item) {
    t_atom a;
    atom_setlong(&a, item);
    jdataview_setcellvalue(midisetup_dataview(), S(col), jdataview_id2row(midisetup_dataview(), row), 1, &a);
  }
};

TEST_F(MidiSetup, InputsThenOutputsAndWhatTheColumnsAnswer) {
  // Set before the window opens. This bit comes back as text style 2 for the output's name, while
  // row 0 without it answers 0.
  sysmidi_indextoport(0, 0)->p_data2 |= 4; /* the output is drawn in italics */
  midisetup_show();
  t_jdataview *dv = midisetup_dataview();
  ASSERT_NE(dv, nullptr);
  ASSERT_EQ(jdataview_getnumrows(dv), 3);
  EXPECT_EQ(text("kind", 0), "input");
  EXPECT_EQ(text("kind", 1), "input");
  EXPECT_EQ(text("kind", 2), "output");
  EXPECT_EQ(text("name", 1), "extra");
  EXPECT_EQ(text("abbrev", 1), "-") << "the port made after the automatic setup has none";
  EXPECT_EQ(text("abbrev", 0), "a");
  long style = 0, align = 0;
  jdataview_getcelltextstyle(dv, S("name"), jdataview_id2row(dv, 2), &style, &align);
  EXPECT_EQ(style, 2);
  jdataview_getcelltextstyle(dv, S("name"), jdataview_id2row(dv, 0), &style, &align);
  EXPECT_EQ(style, 0);
  /* rows striped in the input and the output colours */
  t_jrgba in1, out1, out2;
  jdataview_getrowcolor(dv, jdataview_id2row(dv, 0), 1, &in1);
  jdataview_getrowcolor(dv, jdataview_id2row(dv, 2), 1, &out1);
  jdataview_getrowcolor(dv, jdataview_id2row(dv, 2), 0, &out2);
  EXPECT_NEAR(in1.blue, 0.835, 1e-6);
  EXPECT_NEAR(out1.red, 0.90, 1e-6);
  EXPECT_NEAR(out2.red, 0.933, 1e-6);
  /* the menus: "_" then a..z; offsets 0..304 by 16 */
  t_atom items[64];
  // In: the room in the array; out: the number of items, here "_" and 26 letters. It must be set
  // again before the next call, which would otherwise be told there is room for only 27.
  long n = 64;
  char *enabled = nullptr;
  jdataview_getcellmenu(dv, S("abbrev"), jdataview_id2row(dv, 0), &n, items, &enabled);
  ASSERT_EQ(n, 27);
  EXPECT_STREQ(atom_getsym(items)->s_name, "_");
  EXPECT_STREQ(atom_getsym(items + 26)->s_name, "z");
  // The call allocates this array and leaves it to the caller to free.
  sysmem_freeptr(enabled);
  n = 64;
  jdataview_getcellmenu(dv, S("offset"), jdataview_id2row(dv, 0), &n, items, &enabled);
  ASSERT_EQ(n, 20);
  // The last of 20 items has index 19, and 19 * 16 = 304.
  EXPECT_EQ(atom_getlong(items + 19), 304);
  sysmem_freeptr(enabled);
}

TEST_F(MidiSetup, ChoicesWriteThePortRecordOnly) {
  midisetup_show();
  t_midiportinfo *extra = sysmidi_nametoport(nullptr, S("extra"), 1);
  ASSERT_NE(extra, nullptr);
  // Item 0 is "_", so item 3 is the letter c, and the port stores the item number itself.
  choose("abbrev", 1, 3);
  EXPECT_EQ(extra->p_abbrev, 3);
  EXPECT_EQ(text("abbrev", 1), "c");
  EXPECT_EQ(value("abbrev", 1), 3);
  choose("abbrev", 1, 0);
  EXPECT_EQ(extra->p_abbrev, 0);
  choose("offset", 1, 6);
  EXPECT_EQ(extra->p_offset, 96);
  EXPECT_EQ(text("offset", 1), "96");
  EXPECT_EQ(value("offset", 1), 6) << "the menu shows the current offset as item 6";
  choose("enable", 1, 0);
  EXPECT_EQ(extra->p_enabled, 0);
  EXPECT_EQ(value("enable", 1), 0);
  // The menu's items run from 0 to 26, so 27 is the first one past its end, and -1 lies before its
  // start. Both fields keep what they had.
  choose("abbrev", 1, 27);
  choose("offset", 1, -1);
  EXPECT_EQ(extra->p_abbrev, 0) << "an item outside the menu changes nothing";
  EXPECT_EQ(extra->p_offset, 96);
  /* the automatic setup numbers each list from a and 0; the window redraws */
  sm_send("autosetup");
  // "extra" is the second input, so it gets b and 16; the outputs are numbered afresh, so their
  // first port gets a.
  EXPECT_EQ(text("abbrev", 1), "b");
  EXPECT_EQ(text("offset", 1), "16");
  EXPECT_EQ(text("abbrev", 2), "a");
}

TEST_F(MidiSetup, APortDeletedWhileOpenLosesItsRowFirst) {
  midisetup_show();
  ASSERT_EQ(jdataview_getnumrows(midisetup_dataview()), 3);
  sm_send("deleteinport extra");
  // Checked straight after the message, with no tick between: the row must already be gone, since
  // its port record no longer exists. The output moves up from row 2 to row 1.
  ASSERT_EQ(jdataview_getnumrows(midisetup_dataview()), 2);
  EXPECT_EQ(text("name", 0), sysmidi_indextoport(0, 1)->p_name->s_name);
  EXPECT_EQ(text("kind", 1), "output");
}

TEST_F(MidiSetup, AFreedWindowIsBuiltAgainOnTheNextShow) {
  midisetup_show();
  t_object *first = midisetup_instance();
  ASSERT_NE(first, nullptr);
  /* the patcher frees its box first: the controller must not free it again */
  object_free(midisetup_patcher());
  EXPECT_EQ(midisetup_instance(), nullptr);
  midisetup_show();
  ASSERT_NE(midisetup_instance(), nullptr);
  EXPECT_EQ(jdataview_getnumrows(midisetup_dataview()), 3);
  midisetup_invalidate();
}

}  // namespace
