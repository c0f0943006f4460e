/* Parameter value text: each unit style's cases, enumeration items
   clipped into the list, custom units without a "sprintf" class, the
   owner's own "valuetostring", and the published call. */
#include "tests/support/console_capture.h"
#include "tests/support/param_fixture.h"

namespace {

// Formats numbers as parameter text and compares the result letter by letter. The table test makes
// one box per case, sets type, range and unit style through the owner's attributes, and passes the
// value straight to the formatter, so no value is stored on the way. The formatter writes into the
// record's own buffer when it is given none, whereas the published call returns a string that the
// caller must free.
t_symbol *S(const char *s) { return gensym(s); }

// The range is set on the record before formatting; the value is only an argument to the
// formatter.
struct Case {
  long type, style;
  double lo, hi, value;
  const char *text;
};
// The cases sit on both sides of each change of form: 9.5, 50 and 150 lose decimals as they grow,
// and 1500 ms turns into seconds. Notes count octaves from -2, so 61 is 5 * 12 + 1, which is C# in
// octave 5 - 2 = 3. Notes outside 0 to 127 give only "+" or "-". On an Int 2.5 reads "3".
const Case kCases[] = {
    {0, 2, 0, 20000, 9.5, "9.50 ms"},   {0, 2, 0, 20000, 50, "50.0 ms"},   {0, 2, 0, 20000, 150, "150 ms"},
    {0, 2, 0, 20000, 1500, "1.50 s"},   {0, 2, 0, 20000, 12000, "12.0 s"}, {0, 3, 0, 20000, 3, "3.00 Hz"},
    {0, 3, 0, 20000, 440, "440 Hz"},    {0, 3, 0, 20000, 2500, "2.50 kHz"}, {0, 3, 0, 20000, 15000, "15.0 kHz"},
    {0, 4, -100, 100, -6, "-6.0 dB"},   {0, 4, -100, 100, -20, "-20 dB"},  {0, 4, -100, 100, -70, "-inf dB"},
    {0, 4, -100, 100, 80, "-inf dB"},   {0, 5, 0, 200, 5, "5.00 %"},       {0, 5, 0, 200, 50, "50.0 %"},
    {0, 5, 0, 200, 150, "150 %"},       {1, 5, 0, 200, 42, "42 %"},        {0, 6, -50, 50, 0.3, "C"},
    {0, 6, -50, 50, -12, "12L"},        {0, 6, -50, 50, 12, "12R"},        {0, 7, -24, 24, -3, "-3 st"},
    {0, 7, -24, 24, 0, "0 st"},         {0, 7, -24, 24, 3, "+3 st"},       {1, 8, -10, 200, 61, "C#3"},
    {1, 8, -10, 200, 11, "B-2"},        {1, 8, -10, 200, 0, "C-2"},        {1, 8, -10, 200, 127, "G8"},
    {1, 8, -10, 200, 128, "+"},         {1, 8, -10, 200, -1, "-"},         {1, 8, -10, 200, 24, "C0"},
    {0, 1, 0, 10, 3, "3.00"},           {1, 0, 0, 10, 3.6, "4"},           {0, 10, 0, 10, 2.5, "2.50"},
    {1, 10, 0, 10, 2.5, "3"},           {0, 9, 0, 10, 3, "3.00 Hz"},
};

class ParamValueText : public ParamTest {
 protected:
  ParamBox *styled(const Case &c) {
    /* a name of its own: a freed box's record would hand its data on */
    std::string id = "text" + std::to_string(++made_);
    parambox_next_type(c.type);
    ParamBox *b = live(id.c_str());
    // Puts the type back to 0, so a box made later doesn't inherit this case's type.
    parambox_next_type(0);
    object_attr_setsym(b, S("_parameter_longname"), S(id.c_str()));
    // Registers the box under its own name before range and style are set.
    run_queue();
    t_atom range[2];
    atom_setfloat(range, (float)c.lo);
    atom_setfloat(range + 1, (float)c.hi);
    object_attr_setvalueof(b, S("_parameter_range"), 2, range);
    object_attr_setlong(b, S("_parameter_unitstyle"), c.style);
    // Only style 9 takes its unit from this text, as in "3.00 Hz".
    if (c.style == 9) object_attr_setsym(b, S("_parameter_units"), S("Hz"));
    return b;
  }
  // Counts boxes across the cases of one test, which keeps the ids apart.
  int made_ = 0;
};

TEST_F(ParamValueText, UnitStyles) {
  for (const Case &c : kCases) {
    ParamBox *b = styled(c);
    const char *text = param_object_parameter_string_get(rec(b), c.value, nullptr);
    EXPECT_STREQ(text, c.text) << "style " << c.style << " value " << c.value;
    // The text lives inside the record, so it has to be compared before the box is freed below.
    EXPECT_EQ(text, rec(b)->text_buffer) << "no buffer given: the record's own";
    object_free(b);
  }
}

TEST_F(ParamValueText, EnumItemsClipIntoTheList) {
  parambox_next_type(2);
  ParamBox *b = live("mode");
  t_atom items[3];
  atom_setsym(items, S("low"));
  atom_setsym(items + 1, S("mid"));
  // A number among the items becomes the text "7".
  atom_setlong(items + 2, 7);
  object_attr_setvalueof(rec(b), S("parameter_enum"), 3, items);
  struct {
    double value;
    const char *text;
  } const cases[] = {{1, "mid"}, {5, "7"}, {-3, "low"}};
  // The cases below rest on exactly three items: 5 clips to the last index 2, and -3 to index 0.
  ASSERT_EQ(rec(b)->parameter_type, 2);
  ASSERT_EQ(rec(b)->enum_count, 3);
  for (auto &c : cases) EXPECT_STREQ(param_object_parameter_string_get(rec(b), c.value, nullptr), c.text) << c.value;
}

TEST_F(ParamValueText, BlobHasNoNativeTextAndSaysSo) {
  parambox_next_type(3);
  ParamBox *b = live("data");
  // Made after the box, so only messages from the formatting are caught.
  ConsoleCapture console;
  EXPECT_STREQ(param_object_parameter_string_get(rec(b), 1, nullptr), "");
  bool said = false;
  for (const std::string &t : console.texts()) said |= t.find("error in native unit style resolution") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST_F(ParamValueText, PublishedCallAllocatesAndAnswersMinusOneOutsideParameterMode) {
  ParamBox *b = live("t");
  object_attr_setlong(b, S("_parameter_unitstyle"), 2);
  // The default maximum is 127, so the range is widened to hold 1500.
  object_attr_setfloat(rec(b), S("parameter_mmax"), 5000);
  char *text = nullptr;
  ASSERT_EQ(object_parameter_string_get((t_object *)b, 1500, &text), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "1.50 s");
  // The published call allocated the string, and the caller frees it.
  sysmem_freeptr(text);
  object_attr_setlong(b, S("parameter_enable"), 0);
  // A value that is neither null nor real, never followed; the null below proves that the failing
  // call cleared the pointer.
  text = (char *)1;
  EXPECT_EQ(object_parameter_string_get((t_object *)b, 1, &text), -1);
  EXPECT_EQ(text, nullptr);
}

}  // namespace
