/* The Parameters window without a display: one row per record of the
   hub's list, what each column answers (text, value, editability, colour,
   menus), the setters reaching the records, the tool menu's initial-value
   items, which cells the type flags enable, and a patcher name that
   cannot inject attributes into the title. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/window/param_window.h"
#include "tests/support/atom_values.h"
#include "tests/support/hub_fixture.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_jpatcher_api.h"

namespace {

// Asks the Parameters window's data view directly what each cell holds and allows, with no screen
// involved. Tests make parameter boxes with param(), call open() to gather the hub's records and
// show the window, then read cells through text(), value() and menu() or write them through set().
// A cell is addressed by a column name and the record behind a box, rec(b), so a test can change
// the record in place and ask again. open() has to come before the helpers, because dv() takes the
// view from h()->window.
t_symbol *S(const char *s) { return gensym(s); }

class ParamWindow : public HubTest {
 protected:
  void open() {
    // The boxes are gathered and swapped in before the window is asked for, so its first table
    // already has their rows: three boxes made before open() give three rows with no further call.
    gather();
    swap();
    object_method(hub(), S("show_window"));
    ASSERT_NE(h()->window, nullptr);
  }
  t_jdataview *dv() { return param_hub_window_dataview(h()->window); }
  std::string text(const char *col, ParamBox *b) {
    // The buffer starts as "x" so that a cell expected to be empty must really be written as
    // empty; a call that left the buffer alone would return "x" and fail the comparison with "".
    char buf[512] = "x";
    jdataview_getcelltext(dv(), S(col), rec(b), buf, sizeof buf);
    return buf;
  }
  std::string value(const char *col, ParamBox *b) {
    t_atom a[8];
    // n goes in as the room in a and comes back as the number of atoms filled, which bounds the
    // loop below.
    long n = 8;
    jdataview_getcellvalue(dv(), S(col), rec(b), &n, a);
    std::string out;
    for (long i = 0; i < n; i++) {
      if (i) out += " ";
      // Symbols are taken as they are, while numbers go through atom_getfloat() and
      // std::to_string(), so a long 3 would read "3.000000".
      out += atom_gettype(a + i) == ATOM_SYMBOL ? atom_getsym(a + i)->s_name : std::to_string(atom_getfloat(a + i));
    }
    return out;
  }
  /* "item item ..." with a "*" after each disabled item; "" for no menu */
  std::string menu(const char *col, ParamBox *b) {
    t_atom items[16];
    long n = 16;
    // Stays null when the view hands back no enable flags; every item then counts as enabled. When
    // flags do come back, the array belongs to the caller and is freed below.
    char *on = nullptr;
    jdataview_getcellmenu(dv(), S(col), rec(b), &n, items, &on);
    std::string out;
    for (long i = 0; i < n; i++) {
      if (i) out += "|";
      out += atom_getsym(items + i)->s_name;
      // The star follows the item and the bar separates items, so an Int's modulation menu reads
      // "None|Unipolar*|Bipolar*|Additive*|Absolute".
      if (on && !on[i]) out += "*";
    }
    if (on) sysmem_freeptr(on);
    return out;
  }
  void set(const char *col, ParamBox *b, std::vector<t_atom> av) {
    // An empty av is passed on as a count of 0, which is how the setter cases try a cell that is
    // given no value at all.
    jdataview_setcellvalue(dv(), S(col), rec(b), (long)av.size(), av.data());
  }
};

TEST_F(ParamWindow, ColumnsAndOneRowPerRecord) {
  param("a");
  // The last argument picks the type: 1 shows as "Int (0-255)", 2 as "Enum" and 3 as "Blob" in the
  // type column, and leaving it out gives a Float.
  param("b", 1, 0, 1);
  param("c", 2, 0, 2);
  open();
  EXPECT_EQ(jdataview_getnumrows(dv()), 3);
  const char *names[] = {"tool", "parameter_order", "parameter_linknames", "parameter_longname",
                         "parameter_scriptname", "parameter_shortname", "parameter_type", "parameter_range",
                         "parameter_modmode", "parameter_modrange", "parameter_invisible", "parameter_unitstyle",
                         "parameter_units", "parameter_exponent", "parameter_steps", "parameter_tempogate",
                         "parameter_defer", "parameter_initial_enable", "parameter_initial", "parameter_lval",
                         "parameter_mval"};
  // Asserted, not just expected, because the loop below fetches columns 0 to 20 and dereferences
  // each one. The names are compared by index, so the order of the columns is fixed as well.
  ASSERT_EQ(jdataview_getnumcolumns(dv()), 21);
  for (long i = 0; i < 21; i++) EXPECT_EQ(std::string(jcolumn_getname(jdataview_getnthcolumn(dv(), i))->s_name), names[i]);
  t_jcolumn *tool = jdataview_getnamedcolumn(dv(), S("tool"));
  EXPECT_EQ(jcolumn_getwidth(tool), 21);
  EXPECT_EQ(std::string(jcolumn_getcustompaint(tool)->s_name), "tool_paint");
  EXPECT_EQ(std::string(jcolumn_getlabel(jdataview_getnamedcolumn(dv(), S("parameter_order")))->s_name), "#");
  EXPECT_FALSE(jcolumn_getvisible(jdataview_getnamedcolumn(dv(), S("parameter_scriptname"))));
  EXPECT_TRUE(jcolumn_getvisible(jdataview_getnamedcolumn(dv(), S("parameter_mval"))));
  /* a second show brings the same window up */
  t_object *w = h()->window;
  object_method(hub(), S("show_window"));
  EXPECT_EQ(h()->window, w);
  /* a record added later gets a row; one that goes loses it */
  ParamBox *d = param("d");
  EXPECT_EQ(jdataview_getnumrows(dv()), 4);
  // Only the hub is told that the record goes; the row must vanish on this notice alone, without
  // the window being opened again.
  object_notify(hub(), S("param_remove"), rec(d));
  EXPECT_EQ(jdataview_getnumrows(dv()), 3);
}

TEST_F(ParamWindow, CellTextValuesEditabilityColoursAndMenus) {
  ParamBox *f = param("freq"), *i = param("steps", 1, 0, 1), *e = param("mode", 2, 0, 2);
  open();
  EXPECT_EQ(text("parameter_type", f), "Float");
  EXPECT_EQ(text("parameter_type", i), "Int (0-255)");
  EXPECT_EQ(text("parameter_type", e), "Enum");
  EXPECT_EQ(text("parameter_longname", f), "freq");
  EXPECT_EQ(text("parameter_invisible", f), "Automated and Stored");
  // The field is written directly, past the attribute setter, so the new text can only come from
  // reading the record at the moment of the call.
  rec(f)->parameter_unitstyle = 10;
  EXPECT_EQ(text("parameter_unitstyle", f), "Native (Type-based)");
  EXPECT_EQ(value("parameter_unitstyle", f), "Native (Type-based)");
  rec(f)->parameter_unitstyle = 11;
  EXPECT_EQ(text("parameter_unitstyle", f), "") << "outside the list: nothing";
  EXPECT_EQ(value("parameter_unitstyle", f), "");
  // Put back inside the list of styles, so the cells below are not read from a record with an
  // invalid style.
  rec(f)->parameter_unitstyle = 1;
  EXPECT_EQ(text("parameter_modmode", f), "None");
  EXPECT_EQ(text("tool", f), "");

  EXPECT_TRUE(jdataview_getcelleditable(dv(), S("parameter_range"), rec(f)));
  rec(f)->read_only = 1;
  EXPECT_FALSE(jdataview_getcelleditable(dv(), S("parameter_range"), rec(f))) << "read-only";
  EXPECT_TRUE(jdataview_getcelleditable(dv(), S("parameter_longname"), rec(f))) << "names always";
  t_jrgba c = {};
  jdataview_getcelltextcolor(dv(), S("parameter_range"), rec(f), &c);
  EXPECT_DOUBLE_EQ(c.red, 0.5) << "read-only text is grey";
  // c still holds the grey from the call above, so a red of 0.0 shows that this call wrote the
  // colour itself.
  jdataview_getcelltextcolor(dv(), S("parameter_shortname"), rec(f), &c);
  EXPECT_DOUBLE_EQ(c.red, 0.0) << "short name keeps the default colour";
  // Read-only is cleared first so that its grey, which is also 0.5, cannot account for the blue
  // expected of a linked name.
  rec(f)->read_only = 0;
  rec(f)->parameter_linknames = 1;
  jdataview_getcelltextcolor(dv(), S("parameter_longname"), rec(f), &c);
  EXPECT_DOUBLE_EQ(c.blue, 0.5) << "linked name colour";

  EXPECT_EQ(menu("parameter_modmode", f), "None|Unipolar|Bipolar|Additive|Absolute");
  EXPECT_EQ(menu("parameter_modmode", i), "None|Unipolar*|Bipolar*|Additive*|Absolute");
  EXPECT_EQ(menu("parameter_invisible", e), "Automated and Stored|Stored Only|Hidden");
  // "Set to Initial Value" is disabled because this parameter has no initial value enabled yet;
  // the separator "-" is never selectable here either.
  EXPECT_EQ(menu("tool", f), "Reveal in Patcher|-*|Set to Initial Value*|Update Initial Value");
  // Three levels are tried: 0 removes the menu and makes the cell uneditable, 1 offers the menu
  // with Blob and File disabled, and 2 enables Blob but still not File.
  object_attr_setlong(rec(f), S("parameter_type_enable"), 0);
  EXPECT_EQ(menu("parameter_type", f), "") << "no type menu when the type is fixed";
  EXPECT_FALSE(jdataview_getcelleditable(dv(), S("parameter_type"), rec(f)));
  object_attr_setlong(rec(f), S("parameter_type_enable"), 1);
  EXPECT_EQ(menu("parameter_type", f), "Float|Int (0-255)|Enum|Blob*|File*");
  object_attr_setlong(rec(f), S("parameter_type_enable"), 2);
  EXPECT_EQ(menu("parameter_type", f), "Float|Int (0-255)|Enum|Blob|File*");
}

TEST_F(ParamWindow, SettersReachTheRecord) {
  ParamBox *f = param("freq");
  open();
  // The cases run in order on one record, so each starts from what the last one left. Percent puts
  // the unit style at 5, which lets the 10 after "nonsense" show a real fallback to Native.
  // Likewise "what" must bring the modulation mode from 4 back to 0, an empty value must bring
  // visibility from 2 to 0, and "?" the type from 1 to 0.
  struct {
    const char *col;
    std::vector<t_atom> av;
    const char *attr;
    long want;
  } cases[] = {
      {"parameter_unitstyle", {sym("Native (Type-based)")}, "parameter_unitstyle", 10},
      {"parameter_unitstyle", {sym("Percent")}, "parameter_unitstyle", 5},
      {"parameter_unitstyle", {sym("nonsense")}, "parameter_unitstyle", 10},
      {"parameter_unitstyle", {}, "parameter_unitstyle", 10},
      {"parameter_modmode", {sym("Absolute")}, "parameter_modmode", 4},
      {"parameter_modmode", {sym("what")}, "parameter_modmode", 0},
      {"parameter_invisible", {sym("Hidden")}, "parameter_invisible", 2},
      {"parameter_invisible", {}, "parameter_invisible", 0},
      {"parameter_order", {lng(7)}, "parameter_order", 7},
      {"parameter_steps", {lng(12)}, "parameter_steps", 12},
      {"parameter_type", {sym("Int (0-255)")}, "parameter_type", 1},
      {"parameter_type", {sym("?")}, "parameter_type", 0},
  };
  for (auto &k : cases) {
    set(k.col, f, k.av);
    // Read back through the attribute, so the check covers the record and not the text of the
    // cell.
    EXPECT_EQ(object_attr_getlong(rec(f), S(k.attr)), k.want) << k.col;
  }
  set("parameter_longname", f, {sym("cutoff")});
  EXPECT_EQ(std::string(rec(f)->parameter_longname->s_name), "cutoff");
}

TEST_F(ParamWindow, UpdateInitialValueTwice) {
  ParamBox *f = param("freq");
  open();
  ASSERT_FALSE(rec(f)->parameter_initial_enable);
  t_atom three;
  // The tool cell takes the index of the chosen menu item, counted from 0 with the separator
  // included: Reveal is 0, "-" is 1, Set is 2 and Update is 3.
  atom_setlong(&three, 3);
  jdataview_setcellvalue(dv(), S("tool"), rec(f), 1, &three);
  EXPECT_TRUE(rec(f)->parameter_initial_enable) << "the first use enables";
  object_attr_setfloat(f, S("valueof"), 0.5f);
  // Read back from the box rather than assumed to be 0.5, so the comparison follows whatever value
  // the box really holds.
  double current = object_attr_getfloat(f, S("valueof"));
  jdataview_setcellvalue(dv(), S("tool"), rec(f), 1, &three);
  // Checked before the atoms are fetched, since av is dereferenced below. The atoms stay inside
  // the array, so av is not freed here.
  ASSERT_TRUE(rec(f)->initial_value && atomarray_getsize(rec(f)->initial_value) > 0);
  long ac = 0;
  t_atom *av = nullptr;
  atomarray_getatoms(rec(f)->initial_value, &ac, &av);
  EXPECT_FLOAT_EQ(atom_getfloat(av), current) << "the second stores the current value";
  EXPECT_EQ(menu("tool", f), "Reveal in Patcher|-*|Set to Initial Value|Update Initial Value");
}

TEST_F(ParamWindow, BlobCellsShowTheirPermittedColumns) {
  ParamBox *b = param("blob1", 0, 0, 3);
  open();
  EXPECT_EQ(text("parameter_type", b), "Blob");
  EXPECT_EQ(text("parameter_range", b), "") << "not a Blob column";
  EXPECT_EQ(text("parameter_longname", b), "blob1");
  // A Blob may show a column without allowing edits, or allow both; the range column is closed in
  // both ways, while parameter_mval can be edited.
  EXPECT_FALSE(jdataview_getcelleditable(dv(), S("parameter_range"), rec(b)));
  EXPECT_TRUE(jdataview_getcelleditable(dv(), S("parameter_mval"), rec(b)));
  t_jrgba c = {};
  jdataview_getcelltextcolor(dv(), S("parameter_exponent"), rec(b), &c);
  EXPECT_DOUBLE_EQ(c.red, 0.5) << "outside the editable ones: grey";
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, S("one"), 1);
  dictionary_appendlong(d, S("two"), 2);
  dictionary_appendlong(d, S("three"), 3);
  t_atom a;
  // The dictionary travels as one object atom. The cell sums it up by its number of keys, here "3
  // entries", in place of its contents.
  atom_setobj(&a, d);
  object_attr_setvalueof(rec(b), S("parameter_initial"), 1, &a);
  EXPECT_EQ(text("parameter_initial", b), "3 entries");
  EXPECT_EQ(value("parameter_initial", b), "3 entries");
  object_free(d);
}

/* added rows enable with "Float, Int or Enum", notified changes with
   "Float or Int": an Enum changed to Float and back loses its cells */
TEST_F(ParamWindow, CellsEnabledByTheTypeFlag) {
  ParamBox *e = param("mode", 0, 0, 2), *file = param("file", 0, 0, 4);
  open();
  t_object *r = (t_object *)rec(e);
  for (const char *col : {"parameter_range", "parameter_unitstyle", "parameter_exponent", "parameter_steps",
                          "parameter_mval", "parameter_lval"}) {
    // The last argument tells the two situations apart: 1 for a row being added, 0 for a change
    // notified later. An Enum passes only the first, so the same record gives opposite answers.
    EXPECT_TRUE(param_window_cell_enabled(r, S(col), 1)) << col << ": added row";
    EXPECT_FALSE(param_window_cell_enabled(r, S(col), 0)) << col << ": after Enum -> Float -> Enum";
  }
  EXPECT_FALSE(param_window_cell_enabled(r, S("parameter_modmode"), 1)) << "Enum has no modulation";
  EXPECT_FALSE(param_window_cell_enabled(r, S("parameter_units"), 1)) << "only for unit style Custom";
  // Style 9 is the Custom one, the only style here under which an Enum's units cell opens.
  rec(e)->parameter_unitstyle = 9;
  EXPECT_TRUE(param_window_cell_enabled(r, S("parameter_units"), 1));
  EXPECT_FALSE(param_window_cell_enabled((t_object *)rec(file), S("parameter_initial_enable"), 1));
  EXPECT_FALSE(param_window_cell_enabled((t_object *)rec(file), S("parameter_mval"), 1));
  // Read-only overrides the type: the range cell that passed above with the same flag of 1 is now
  // closed.
  rec(e)->read_only = 1;
  EXPECT_FALSE(param_window_cell_enabled(r, S("parameter_range"), 1));
  EXPECT_FALSE(param_window_cell_enabled(r, S("parameter_initial_enable"), 1));
}

TEST_F(ParamWindow, TitleTakesTheNameAsTextAndTheRectangleIsKept) {
  // The name holds both quotes and an "@title" word, which would be taken as an attribute if the
  // title were built by parsing text; the window must show it letter for letter.
  jpatcher_set_name(patcher, S("my \"song\" @title x"));
  param("a");
  open();
  t_object *wp = param_hub_window_patcher(h()->window);
  ASSERT_NE(wp, nullptr);
  EXPECT_EQ(std::string(jpatcher_get_title(wp)->s_name), "Parameter Objects in 'my \"song\" @title x'");
  double r[4];
  param_hub_window_keptrect(r);
  EXPECT_EQ(r[2], 1000);
  EXPECT_EQ(r[3], 300);
  /* closing the window's patcher frees the window; the hub forgets it */
  object_free(wp);
  EXPECT_EQ(h()->window, nullptr);
  object_method(hub(), S("show_window"));
  EXPECT_NE(h()->window, nullptr);
}

}  // namespace
