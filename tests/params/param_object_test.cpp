/* The parameter record and its values as users set them (the owner's
   "valueof", its attributes, the dummies and the value functions): defaults,
   ranges, enums, visibility, modulation per type, steps, exponent, distance,
   modulation outputs, and the mended divisions by a range of no width. */
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "tests/support/param_fixture.h"

namespace {

// Drives parameter records through their owner boxes and compares what comes back. One table test
// gives each row a fresh box of the wanted type, plays the row's steps on it and then checks
// record attributes as text and the owner's value as a number. The single tests after it call the
// conversion, copy and attribute functions directly, where a result can't be put as a step and a
// text. Values enter through the owner's "valueof" and, in the table, each one comes after the
// clock has moved on by 10, since the record limits how often it outputs.
t_symbol *S(const char *s) { return gensym(s); }

// The null pointer and zero size make atom_gettext allocate the string, so it is copied and freed
// here. The atoms stay the caller's to free. No text gives an empty string.
std::string text_of(long ac, t_atom *av) {
  char *text = nullptr;
  long size = 0;
  atom_gettext(ac, av, &size, &text, 0);
  std::string out = text ? text : "";
  if (text) sysmem_freeptr(text);
  return out;
}

/* A record attribute as text. */
std::string rtext(void *box, const char *attr) {
  // Zero count and null pointer ask the getter to allocate the atoms, which are freed below once
  // their text is taken.
  long ac = 0;
  t_atom *av = nullptr;
  // A failed read gets a text of its own, so an expected empty value can't pass by accident.
  if (object_attr_getvalueof(rec(box), S(attr), &ac, &av)) return "<none>";
  std::string s = text_of(ac, av);
  if (av) sysmem_freeptr(av);
  return s;
}

/* Sets one attribute of the box's "valueof" (what the inspector does). */
void vset(void *box, const char *attr, const char *text) {
  long ac = 0;
  t_atom *av = nullptr;
  // The parser splits the text into typed atoms and allocates them: "10 1000" gives two longs, "a
  // b c" three symbols.
  atom_setparse(&ac, &av, text);
  // The record's setting is an attribute of the owner's "valueof" attribute, hence the call with
  // two attribute names. It is reached through the box and not through rec(box).
  object_attr_attr_setvalueof(box, S("valueof"), S(attr), ac, av);
  if (av) sysmem_freeptr(av);
}

/* Sets a dummy attribute of the box ("_parameter_range" ...). */
void dset(void *box, const char *attr, const char *text) {
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text);
  object_attr_setvalueof(box, S(attr), ac, av);
  if (av) sysmem_freeptr(av);
}

// The value passes through a float, so results that come from it are compared with a tolerance.
void setvalue(void *box, double v) { object_attr_setfloat(box, S("valueof"), (float)v); }

double getvalue(void *box) { return object_attr_getfloat(box, S("valueof")); }

// The kind decides which fields count: VSET and DSET use both, VALUE only the text, and INFO reads
// attr as a number and text as a float.
struct Step {
  enum Kind { VSET, DSET, VALUE, INFO, TICK } kind;
  const char *attr; /* attribute, or the info code as text */
  const char *text; /* value text */
};

// A plain attribute is compared as exact text, so the expectation shows the atom's type too: "2."
// is a float and "2" a long. The two names with "=" are compared as numbers within 1e-4.
struct Check {
  const char *attr; /* record attribute, or "=owner" / "=valueof" */
  const char *expect;
};

// The type has to be known before the box exists, so it stands apart from the steps. The steps run
// in order, and the checks see only the final state.
struct Row {
  const char *what;
  long type;
  std::vector<Step> steps;
  std::vector<Check> checks;
};

// Worked numbers behind the rows: an Int range spans at most 255, so 10 to 1000 becomes 10 to 265.
// Five steps over 0 to 127 lie 31.75 apart, so 40 goes to 31.75 (32 on an Int) and 50, being past
// 47.625, goes to 63.5. With exponent 2 over 0 to 100, real 25 is linear 100 * sqrt(0.25) = 50.
// Bipolar at 0.5 moves 100 half of the way to 127, which is 113.5.
const std::vector<Row> &rows() {
  // Order matters inside a row. The amount is set before the mode where the reset by the mode is
  // tested, and after it where the amount itself must count. The value comes last, so that it
  // meets the finished range, steps and mode.
  static const std::vector<Row> r = {
      {"defaults", 0, {},
       {{"parameter_type", "0"}, {"parameter_mmin", "0."}, {"parameter_mmax", "127."}, {"parameter_lmin", "0."},
        {"parameter_lmax", "127."}, {"parameter_index", "-1"}, {"parameter_unitstyle", "10"},
        {"parameter_exponent", "1."}, {"parameter_tempogate", "1."}, {"parameter_invisible", "0"}}},
      {"Int range 10 1000", 1, {{Step::DSET, "_parameter_range", "10 1000"}},
       {{"parameter_mmin", "10."}, {"parameter_mmax", "265."}, {"parameter_range", "10 265"}}},
      {"Int maximum 400 stays 265", 1,
       {{Step::DSET, "_parameter_range", "10 1000"}, {Step::VSET, "parameter_mmax", "400"}},
       {{"parameter_mmax", "265."}}},
      {"Int minimum 0 stays 10", 1,
       {{Step::DSET, "_parameter_range", "10 1000"}, {Step::VSET, "parameter_mmin", "0"}},
       {{"parameter_mmin", "10."}, {"parameter_lmin", "10."}}},
      {"Float range 5 2", 0, {{Step::DSET, "_parameter_range", "5 2"}},
       {{"parameter_mmin", "2."}, {"parameter_mmax", "5."}}},
      {"Enum a b c", 2, {{Step::DSET, "_parameter_range", "a b c"}},
       {{"parameter_mmin", "0"}, {"parameter_mmax", "2"}, {"parameter_lmax", "2."}, {"parameter_enum", "a b c"}}},
      {"Enum grows to four", 2, {{Step::DSET, "_parameter_range", "a b c"}, {Step::DSET, "_parameter_range", "a b c 4"}},
       {{"parameter_lmax", "3."}, {"parameter_mmax", "3"}}},
      {"Enum value clipped to the items", 2, {{Step::DSET, "_parameter_range", "a b c"}, {Step::VALUE, nullptr, "7"}},
       {{"parameter_lval", "2."}, {"=owner", "2"}}},
      {"Blob visibility 0 stores 1", 3, {{Step::VSET, "parameter_invisible", "0"}},
       {{"parameter_invisible", "1"}}},
      {"Blob visibility 2 reads 2", 3, {{Step::VSET, "parameter_invisible", "2"}}, {{"parameter_invisible", "2"}}},
      {"Float keeps modulation mode 2", 0, {{Step::DSET, "_parameter_modmode", "2"}}, {{"parameter_modmode", "2"}}},
      {"Int modulation mode 2 stores 0", 1, {{Step::DSET, "_parameter_modmode", "2"}}, {{"parameter_modmode", "0"}}},
      {"Int modulation mode 4 stays", 1, {{Step::DSET, "_parameter_modmode", "4"}}, {{"parameter_modmode", "4"}}},
      {"Enum modulation mode always 0", 2,
       {{Step::DSET, "_parameter_range", "a b"}, {Step::VSET, "parameter_modmode", "4"}},
       {{"parameter_modmode", "0"}}},
      {"mode 1 resets the amount to 1", 0, {{Step::INFO, "26", "0.3"}, {Step::DSET, "_parameter_modmode", "1"}},
       {{"parameter_modulation_value", "1."}}},
      {"mode 3 resets the amount to 0", 0, {{Step::INFO, "26", "0.3"}, {Step::DSET, "_parameter_modmode", "3"}},
       {{"parameter_modulation_value", "0."}}},
      {"steps 5: 40 to 31.75", 0, {{Step::DSET, "_parameter_steps", "5"}, {Step::VALUE, nullptr, "40"}},
       {{"parameter_lval", "31.75"}, {"=owner", "31.75"}}},
      {"steps 5: 50 to 63.5", 0, {{Step::DSET, "_parameter_steps", "5"}, {Step::VALUE, nullptr, "50"}},
       {{"parameter_lval", "63.5"}}},
      {"steps 5 on Int: 40 to 32", 1, {{Step::DSET, "_parameter_steps", "5"}, {Step::VALUE, nullptr, "40"}},
       {{"parameter_lval", "32."}, {"=owner", "32"}, {"=valueof", "32"}}},
      {"Int rounds half away from zero", 1, {{Step::VALUE, nullptr, "2.5"}}, {{"parameter_lval", "3."}}},
      {"exponent 2: real 25 is linear 50", 0,
       {{Step::DSET, "_parameter_range", "0 100"}, {Step::DSET, "_parameter_exponent", "2"},
        {Step::VALUE, nullptr, "25"}},
       {{"parameter_lval", "50."}, {"=owner", "25"}}},
      {"value outside the range is clipped", 0, {{Step::VALUE, nullptr, "500"}}, {{"=owner", "127"}}},
      {"unipolar amount 0 halves", 0,
       {{Step::DSET, "_parameter_modmode", "1"}, {Step::INFO, "26", "0"}, {Step::VALUE, nullptr, "100"}},
       {{"=owner", "50"}}},
      {"unipolar amount 1 passes", 0, {{Step::DSET, "_parameter_modmode", "1"}, {Step::VALUE, nullptr, "100"}},
       {{"=owner", "100"}}},
      {"bipolar above the middle", 0,
       {{Step::DSET, "_parameter_modmode", "2"}, {Step::INFO, "26", "0.5"}, {Step::VALUE, nullptr, "100"}},
       {{"=owner", "113.5"}}},
      {"bipolar is clipped", 0,
       {{Step::DSET, "_parameter_modmode", "2"}, {Step::INFO, "26", "2"}, {Step::VALUE, nullptr, "100"}},
       {{"=owner", "127"}}},
      {"additive is clipped", 0,
       {{Step::DSET, "_parameter_modmode", "3"}, {Step::INFO, "26", "1"}, {Step::VALUE, nullptr, "100"}},
       {{"=owner", "127"}}},
      {"absolute adds", 0,
       {{Step::DSET, "_parameter_modmode", "4"}, {Step::INFO, "26", "-10"}, {Step::VALUE, nullptr, "100"}},
       {{"=owner", "90"}}},
  };
  return r;
}

class ParamRecord : public ParamTest {};

TEST_F(ParamRecord, CasesSetAsUsersDo) {
  // Declared outside the loop so that the clock never runs backwards from one row to the next.
  double t = 0;
  int n = 0;
  for (const Row &row : rows()) {
    // Must come before live(), since the type is picked up when the box is made.
    parambox_next_type(row.type);
    char id[32];
    // A fresh id per row gives each row its own box, so no setting leaks from the row before.
    snprintf(id, sizeof id, "obj-%d", ++n);
    ParamBox *b = live(id);
    ASSERT_NE(rec(b), nullptr) << row.what;
    for (const Step &s : row.steps) {
      switch (s.kind) {
        case Step::VSET:
          vset(b, s.attr, s.text);
          break;
        case Step::DSET:
          dset(b, s.attr, s.text);
          break;
        case Step::VALUE:
          // The default "parameter_tempogate" is 1, so moving on by 10 lets the value out at once
          // instead of holding it.
          tick_at(t += 10);
          setvalue(b, atof(s.text));
          break;
        case Step::INFO: {
          t_atom a;
          atom_setfloat(&a, (float)atof(s.text));
          // The rows use code 26 for the modulation amount, which is how 0.5 or -10 reaches the
          // record before a value is set.
          object_parameter_setinfo((t_object *)b, atol(s.attr), 1, &a);
          break;
        }
        case Step::TICK:
          tick_at(t += 10);
          break;
      }
    }
    for (const Check &c : row.checks) {
      // Reads the owner's own field, which shows that the value was delivered and not merely
      // stored in the record.
      if (!strcmp(c.attr, "=owner")) {
        EXPECT_NEAR(b->value, atof(c.expect), 1e-4) << row.what;
      } else if (!strcmp(c.attr, "=valueof")) {
        // Goes through the "valueof" getter instead of the field.
        EXPECT_NEAR(getvalue(b), atof(c.expect), 1e-4) << row.what;
      } else {
        EXPECT_EQ(rtext(b, c.attr), c.expect) << row.what << ": " << c.attr;
      }
    }
  }
}

TEST_F(ParamRecord, DistanceMapsRoundIntAndEnumHalfAwayFromZero) {
  // Half of 0 to 9 is 4.5 and must give 5 on an Int; rounding to even would give 4. A distance of
  // 2 is clipped to 1 and so gives the maximum 10, and NaN gives the minimum.
  struct Case {
    long type;
    const char *range;
    double distance, real;
  } cases[] = {
      {0, "0 10", 0.5, 5}, {1, "0 9", 0.5, 5}, {1, "0 9", 0.0, 0}, {0, "0 10", 2.0, 10}, {0, "0 10", NAN, 0},
  };
  int n = 0;
  for (const Case &c : cases) {
    parambox_next_type(c.type);
    char id[32];
    snprintf(id, sizeof id, "dist-%d", ++n);
    ParamBox *b = live(id);
    dset(b, "_parameter_range", c.range);
    // Each case has its own time, 10 after the one before.
    tick_at(10.0 * n);
    double d = c.distance, real = 0;
    // The distance and the real value go in by address because both are written back; the real one
    // is what is compared here.
    ASSERT_EQ(object_parameter_value_set((t_object *)b, 0, &d, &real, 0), 0);
    EXPECT_DOUBLE_EQ(real, c.real) << c.range << " at " << c.distance;
    EXPECT_DOUBLE_EQ(b->value, c.real);
  }
}

TEST_F(ParamRecord, ExponentMapsBothWays) {
  ParamBox *b = live("exp");
  dset(b, "_parameter_range", "0 100");
  dset(b, "_parameter_exponent", "2");
  t_param_object *r = rec(b);
  // 100 * (50 / 100)^2 is 25, and the next line takes the root to come back to 50.
  EXPECT_DOUBLE_EQ(param_object_linear2real(r, 50), 25);
  EXPECT_DOUBLE_EQ(param_object_real2linear(r, 25), 50);
  double out = 0;
  setvalue(b, 25);
  // The third argument picks the form of the answer: 2 gives the real value, 0 the distance. The
  // distance belongs to the linear scale, so real 25 is linear 50 and reads 0.5, not 0.25.
  object_parameter_value_get((t_object *)b, 0, 2, &out);
  EXPECT_NEAR(out, 25, 1e-4) << "the linear value read back as real";
  object_parameter_value_get((t_object *)b, 0, 0, &out);
  EXPECT_NEAR(out, 0.5, 1e-6) << "as a distance";
}

/* Mended: a range of no width divided by zero in both maps. */
TEST_F(ParamRecord, RangeOfNoWidthGivesItsMinimum) {
  ParamBox *b = live("flat");
  // Minimum and maximum are equal, so (value - minimum) / (maximum - minimum) would divide by 0.
  dset(b, "_parameter_range", "5 5");
  // An exponent other than 1 puts the curve into the maps as well.
  dset(b, "_parameter_exponent", "3");
  t_param_object *r = rec(b);
  EXPECT_DOUBLE_EQ(param_object_linear2real(r, 7), 5);
  EXPECT_DOUBLE_EQ(param_object_real2linear(r, 7), 5);
  // Every value of such a range sits at distance 0, and every distance leads back to 5.
  EXPECT_DOUBLE_EQ(param_object_real2distance(r, 5), 0);
  EXPECT_DOUBLE_EQ(param_object_distance2real(r, 0.7), 5);
  double d = 0.3, real = 0;
  // Starts from 0.3 so that the 0 read back must have been written by the call.
  object_parameter_value_set((t_object *)b, 0, &d, &real, 0);
  EXPECT_DOUBLE_EQ(d, 0) << "the distance read back is 0, not NaN";
  EXPECT_DOUBLE_EQ(real, 5);
}

/* Mended: rounding and reading huge or undefined numbers saturates. */
TEST_F(ParamRecord, ConversionsSaturate) {
  // A plain cast of a double outside the int range is undefined in C++, so the ends are tested,
  // and NaN has a fixed result, the minimum.
  EXPECT_EQ(zek_params::sat_int32(1e30), INT32_MAX);
  EXPECT_EQ(zek_params::sat_int32(-1e30), INT32_MIN);
  EXPECT_EQ(zek_params::sat_int32(NAN), INT32_MIN);
  parambox_next_type(1);
  ParamBox *b = live("huge");
  dset(b, "_parameter_range", "-100 100");
  // Comparisons with NaN are false, so a clip built only on "less than" and "greater than" could
  // let it through.
  setvalue(b, NAN);
  EXPECT_EQ(rtext(b, "parameter_lval"), "-100.") << "NaN clips to the minimum";
  // Moves the clock on so that the second value isn't held back by the first.
  tick_at(50);
  // Still finite as a float, whose largest value is about 3.4e38, so this tests a huge number and
  // not infinity.
  setvalue(b, 3e38);
  EXPECT_EQ(rtext(b, "parameter_lval"), "100.");
}

TEST_F(ParamRecord, NamesJoinTheirAtomsAndEmptyNamesKeepTheOld) {
  ParamBox *b = live("names");
  // Parses to two atoms, which must end up as one symbol with a space between them.
  dset(b, "_parameter_longname", "big knob");
  EXPECT_EQ(rec(b)->parameter_longname, S("big knob"));
  // Set by hand so that the 0 expected below can only come from the next assignment.
  rec(b)->initialized = 1;
  // The quotes parse to one empty symbol, not to an empty list.
  vset(b, "parameter_longname", "\"\"");
  EXPECT_EQ(rec(b)->parameter_longname, S("big knob"));
  EXPECT_EQ(rec(b)->initialized, 0) << "registration runs again all the same";
  dset(b, "_parameter_shortname", "bk");
  EXPECT_EQ(rtext(b, "parameter_shortname"), "bk");
}

TEST_F(ParamRecord, CopyFromReadOnlySourceKeepsTypeAndRange) {
  t_param_object *from = (t_param_object *)object_new(S("nobox"), S("param_object"), nullptr);
  t_param_object *to = (t_param_object *)object_new(S("nobox"), S("param_object"), nullptr);
  ASSERT_TRUE(from && to);
  from->parameter_longname = S("src");
  from->parameter_order = 4;
  from->parameter_index = 2;
  from->parameter_type = 1;
  from->parameter_mmax = 50;
  // The flag is on the source, yet it limits what the target takes: name, order and index pass,
  // while type and maximum keep their defaults 0 and 127.
  from->read_only = 1;
  param_object_copy(from, to);
  EXPECT_EQ(to->parameter_longname, S("src"));
  EXPECT_EQ(to->parameter_order, 4);
  EXPECT_EQ(to->parameter_index, 2);
  EXPECT_EQ(to->parameter_type, 0);
  EXPECT_EQ(to->parameter_mmax, 127);
  EXPECT_EQ(to->initialized, 1);
  // The same pair is copied again with only the flag changed, so the flag alone explains the
  // difference.
  from->read_only = 0;
  param_object_copy(from, to);
  EXPECT_EQ(to->parameter_type, 1);
  EXPECT_EQ(to->parameter_mmax, 50);
  object_free(from);
  object_free(to);
}

TEST_F(ParamRecord, TypeRuleDisablesAndEnablesOwnerAttributes) {
  parambox_next_type(3);
  ParamBox *blob = live("blob");
  // The attribute object itself; the type rule shows in attributes of its attributes, such as
  // "disabled" and "enumenabled".
  t_object *v = object_attr_get(blob, S("valueof"));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(object_attr_attr_getlong(v, S("parameter_steps"), S("disabled")), 1);
  long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(object_attr_attr_getvalueof(v, S("parameter_invisible"), S("enumenabled"), &ac, &av), 0);
  // One flag per menu entry: visibility 0 is off for a Blob, matching the table row where 0 is
  // stored as 1.
  EXPECT_EQ(text_of(ac, av), "0 1 1");
  sysmem_freeptr(av);
  // The old atoms were just freed; without the reset the getter would be handed a dead pointer.
  av = nullptr;
  ASSERT_EQ(object_attr_attr_getvalueof(v, S("parameter_modmode"), S("enumenabled"), &ac, &av), 0);
  EXPECT_EQ(text_of(ac, av), "0 0 0 0 0");
  sysmem_freeptr(av);
  EXPECT_EQ(object_attr_get(blob, S("_parameter_steps")), nullptr) << "a Blob shows no steps";
  EXPECT_NE(object_attr_get(blob, S("_parameter_longname")), nullptr);

  parambox_next_type(1);
  ParamBox *i = live("int");
  v = object_attr_get(i, S("valueof"));
  EXPECT_EQ(object_attr_attr_getlong(v, S("parameter_steps"), S("disabled")), 0);
  av = nullptr;
  ASSERT_EQ(object_attr_attr_getvalueof(v, S("parameter_modmode"), S("enumenabled"), &ac, &av), 0);
  // Only modes 0 and 4 are open to an Int, which agrees with the rows where mode 2 stores 0 and
  // mode 4 stays.
  EXPECT_EQ(text_of(ac, av), "1 0 0 0 1");
  sysmem_freeptr(av);
  EXPECT_EQ(object_attr_attr_getlong(i, S("_parameter_units"), S("disabled")), 1);
  // Unit style 9 is what opens the units field, so the flag is read before and after.
  dset(i, "_parameter_unitstyle", "9");
  EXPECT_EQ(object_attr_attr_getlong(i, S("_parameter_units"), S("disabled")), 0) << "Custom units on an Int";
}

TEST_F(ParamRecord, StoredOnlyAndBlobValuesAreKept) {
  ParamBox *b = live("stored");
  dset(b, "_parameter_invisible", "1");
  tick_at(10);
  setvalue(b, 12);
  ASSERT_NE(rec(b)->stored_value, nullptr);
  long ac = 0;
  t_atom *av = nullptr;
  // The array lends out its own atoms, so av must not be freed here, unlike the getters' atoms
  // above.
  atomarray_getatoms(rec(b)->stored_value, &ac, &av);
  EXPECT_EQ(text_of(ac, av), "12.");

  parambox_next_type(3);
  ParamBox *blob = live("blobv");
  t_atom two[2];
  // A symbol and a long, so the test also sees that a Blob keeps mixed types: the 3 reads back
  // without a decimal point.
  atom_setsym(two, S("hello"));
  atom_setlong(two + 1, 3);
  object_attr_setvalueof(blob, S("valueof"), 2, two);
  EXPECT_EQ(blob->blobcount, 2) << "a Blob passes all its atoms to the owner";
  ASSERT_NE(rec(blob)->stored_value, nullptr);
  atomarray_getatoms(rec(blob)->stored_value, &ac, &av);
  EXPECT_EQ(text_of(ac, av), "hello 3");
}

}  // namespace
