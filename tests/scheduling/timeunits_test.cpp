/* Musical time: conversions, bars.beats.units both ways, and the parse
   and format tables. */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/scheduling/itm_fixture.h"
#include "tests/support/atom_values.h"

namespace {
// A number without a fraction becomes a long atom, any other a float, so num(250) is a long even
// though the argument is a double.
t_atom num(double x) {
  t_atom a;
  if (x == std::floor(x)) atom_setlong(&a, (t_atom_long)x);
  else atom_setfloat(&a, x);
  return a;
}

std::string text_of(long ac, const t_atom *av) {
  std::string out;
  for (long i = 0; i < ac; i++) {
    if (i) out += " ";
    if (av[i].a_type == ATOM_LONG) out += std::to_string(av[i].a_w.w_long);
    else if (av[i].a_type == ATOM_FLOAT) {
      char b[32];
      snprintf(b, sizeof b, "%g", av[i].a_w.w_float);
      out += b;
    } else if (av[i].a_type == ATOM_SYMBOL) out += av[i].a_w.w_sym->s_name;
  }
  return out;
}

class TimeUnits : public ItmTest {
 protected:
  void TearDown() override {
    // The resolution is not tied to one transport, so a value left at 960 would reach the tests
    // that follow.
    itm_setresolution(480);
    ItmTest::TearDown();
  }
};
}  // namespace

TEST_F(TimeUnits, ConversionsUse480WhateverTheResolution) {
  // At tempo 120 a beat lasts 500 ms and has 480 ticks, which is 0.96 ticks per millisecond. The
  // sample cases use 44100 samples per second.
  EXPECT_DOUBLE_EQ(itm_tickstoms(t, 480), 500);
  EXPECT_DOUBLE_EQ(itm_mstoticks(t, 500), 480);
  EXPECT_DOUBLE_EQ(itm_mstosamps(t, 1000), 44100);
  EXPECT_DOUBLE_EQ(itm_sampstoms(t, 22050), 500);
  itm_setresolution(960);
  // The resolution is now 960, yet this conversion still counts 480 ticks to the beat, while the
  // bars and beats conversion below follows the resolution.
  EXPECT_DOUBLE_EQ(itm_mstoticks(t, 500), 480);
  double ticks = 0;
  itm_barbeatunitstoticks(t, 0, 1, 0, &ticks, 0);
  EXPECT_DOUBLE_EQ(ticks, 960); /* one beat at the resolution */
}

TEST_F(TimeUnits, NewResolutionReachesARunningTransport) {
  /* a beat is always 500 ms at tempo 120, whatever the ticks in it */
  ASSERT_EQ(itm_resume(t), 0);
  run_to(100);
  // 100 ms at 0.96 ticks per millisecond gives 96. After the change a millisecond is 1.92 ticks,
  // so the next 100 ms add 192, and the 96 already counted are kept, not rescaled.
  EXPECT_DOUBLE_EQ(itm_getticks(t), 96);
  itm_setresolution(960);
  run_to(200);
  EXPECT_DOUBLE_EQ(itm_getticks(t), 96 + 192);
  // 960 ticks are now one beat of 500 ms, so a delay set at 200 ms ends at 700.
  itmclock_delay(new_clock(1), t, nullptr, 960, 0);
  run_to(699);
  EXPECT_TRUE(log.empty());
  run_to(700);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_DOUBLE_EQ(log[0].ms, 700);
}

TEST_F(TimeUnits, BarsBeatsUnitsAsPositionsAndLengths) {
  struct Case {
    long bars, beats;
    double units;
    char position;
    double ticks;
  };
  // Positions count bars and beats from 1, lengths from 0. In 4/4 a bar has 1920 ticks, so
  // position 3.2.120 is 2 * 1920 + 480 + 120 = 4440, while length 1.1.0 is 1920 + 480 = 2400.
  const Case cases[] = {
      {1, 1, 0, 1, 0},     {2, 1, 0, 1, 1920}, {1, 1, 0, 0, 2400}, {3, 2, 120, 1, 4440},
      {0, 0, 100, 0, 100}, {1, 0, 0, 0, 1920},
  };
  for (const Case &c : cases) {
    double ticks = -1;
    itm_barbeatunitstoticks(t, c.bars, c.beats, c.units, &ticks, c.position);
    EXPECT_DOUBLE_EQ(ticks, c.ticks) << c.bars << "." << c.beats << "." << c.units
                                     << (c.position ? " position" : " length");
  }
  long bars, beats;
  double units;
  itm_tickstobarbeatunits(t, 1920, &bars, &beats, &units, 1);
  EXPECT_EQ(std::vector<double>({(double)bars, (double)beats, units}),
            std::vector<double>({2, 1, 0}));
  itm_tickstobarbeatunits(t, 1920, &bars, &beats, &units, 0);
  EXPECT_EQ(std::vector<double>({(double)bars, (double)beats, units}),
            std::vector<double>({1, 0, 0}));
  // 4440.5 less two bars leaves 600.5, one beat and 120.5 units: the fraction stays in the units.
  itm_tickstobarbeatunits(t, 4440.5, &bars, &beats, &units, 1);
  EXPECT_EQ(std::vector<double>({(double)bars, (double)beats, units}),
            std::vector<double>({3, 2, 120.5}));
  /* in 3/4 from an origin at bar 5 on tick 960 */
  itm_settimesignature(t, 3, 4, 0);
  // In 3/4 a bar has 1440 ticks. With bar 5 starting on tick 960, bar 6 starts on 2400, and 480
  // ticks more are its second beat.
  t->originticks = 960;
  t->originbar = 5;
  itm_tickstobarbeatunits(t, 960 + 1440 + 480, &bars, &beats, &units, 1);
  EXPECT_EQ(bars, 6);
  EXPECT_EQ(beats, 2);
  double back = 0;
  // The way back has to apply the same origin, or the result would miss the 960 ticks and the bars
  // before 5.
  itm_barbeatunitstoticks(t, 6, 2, 0, &back, 1);
  EXPECT_DOUBLE_EQ(back, 960 + 1440 + 480);
}

TEST_F(TimeUnits, ParseTable) {
  if (itm_notevalue_ticks(gensym("4n")) < 0) GTEST_SKIP() << "quick map not in this build";
  // ticks and ms are the values expected after the call. Both variables start at -1 in the loop,
  // so a -1 here means that side must still read -1.
  struct Case {
    const char *what;
    std::vector<t_atom> atoms;
    long flags;
    double ticks, ms;
    const char *unit;
  };
  // Without flags, tempo units fill ticks and fixed units fill ms, but clock text fills both:
  // 1:02:03.500 is 3723500 ms, times 0.96 in ticks. The ticks and ms flags pick one side and also
  // change the reported unit. A triplet is two thirds of its note, so 8nt is 240 * 2 / 3 = 160.
  // Two numbers are beats and units: 2 * 480 + 10 = 970.
  const Case cases[] = {
      {"note value", {sym("4n")}, 0, 480, -1, "notevalues"},
      {"triplet", {sym("8nt")}, 0, 160, -1, "notevalues"},
      {"unknown note value", {sym("5n")}, 0, 0, -1, "notevalues"},
      {"note value as ms", {sym("4n")}, ITM_PARSE_MS, -1, 500, "ms"},
      {"clock text", {sym("1:02:03.500")}, 0, 3723500.0 * 0.96, 3723500, "hh:mm:ss"},
      {"clock text as ticks", {sym("0:00:01.0")}, ITM_PARSE_TICKS, 960, -1, "ticks"},
      {"position text", {sym("2.1.0")}, ITM_PARSE_POSITION, 1920, -1, "bbu"},
      {"length text", {sym("1.1.0")}, 0, 2400, -1, "bbu"},
      {"text with a fixed unit", {sym("4n"), sym("ms")}, 0, -1, 500, "ms"},
      {"text with a tempo unit", {sym("4n"), sym("ticks")}, 0, 480, -1, "ticks"},
      {"one number", {num(250)}, 0, -1, 250, "ms"},
      {"one number as ticks", {num(250)}, ITM_PARSE_TICKS, 250, -1, "ticks"},
      {"ms as ticks", {num(500), sym("ms")}, ITM_PARSE_TICKS, 480, -1, "ticks"},
      {"hertz", {num(2), sym("hz")}, 0, -1, 500, "hz"},
      {"zero hertz", {num(0), sym("hz")}, 0, -1, 0, "hz"},
      {"ticks as ms", {num(480), sym("ticks")}, ITM_PARSE_MS, -1, 500, "ms"},
      {"samples", {num(44100), sym("samples")}, 0, -1, 1000, "samples"},
      {"samples as ticks", {num(22050), sym("samples")}, ITM_PARSE_TICKS, 480, -1, "ticks"},
      {"number with bbu as ms", {num(3), sym("bbu")}, ITM_PARSE_MS, -1, 0, "ms"},
      {"three numbers: bbu position", {num(2), num(1), num(0)}, ITM_PARSE_POSITION, 1920, -1,
       "bars.beats.units"},
      {"two numbers: beats and units", {num(2), num(10)}, 0, 970, -1, "bars.beats.units"},
      {"numbers as clock time", {num(1), num(2), num(3), sym("hh:mm:ss")}, 0, -1, 3723000,
       "hh:mm:ss"},
      {"four numbers as ms", {num(0), num(1), num(0), num(5)}, ITM_PARSE_MS, -1, 60005,
       "hh:mm:ss"},
      {"negative clamped", {num(-5)}, ITM_PARSE_POSITIVE, -1, 0, "ms"},
  };
  for (const Case &c : cases) {
    double ticks = -1, ms = -1;
    t_symbol *unit = nullptr;
    long bbu[3] = {0, 0, 0};
    char given = 0;
    ASSERT_EQ(itm_parse(t, (long)c.atoms.size(), c.atoms.data(), c.flags, &ticks, &ms, &unit,
                        bbu, &given),
              0)
        << c.what;
    // The conversions go through floating-point factors such as 0.96, so the results are compared
    // with a small tolerance.
    EXPECT_NEAR(ticks, c.ticks, 1e-6) << c.what;
    EXPECT_NEAR(ms, c.ms, 1e-6) << c.what;
    ASSERT_NE(unit, nullptr) << c.what;
    EXPECT_STREQ(unit->s_name, c.unit) << c.what;
  }
}

TEST_F(TimeUnits, ParseRecordsBarsBeatsUnitsAndRefusesNothing) {
  t_atom av[3] = {num(3), num(2), num(15)};
  long bbu[3] = {0, 0, 0};
  char given = 0;
  double ticks = 7, ms = 7;
  t_symbol *unit = nullptr;
  ASSERT_EQ(itm_parse(t, 3, av, ITM_PARSE_POSITION, &ticks, &ms, &unit, bbu, &given), 0);
  EXPECT_EQ(given, 1);
  // The numbers are recorded as they were given, still counted from 1 for a position, not turned
  // into offsets.
  EXPECT_EQ(std::vector<long>(bbu, bbu + 3), (std::vector<long>{3, 2, 15}));
  t_atom text = sym("3.1.0");
  ASSERT_EQ(itm_parse(t, 1, &text, ITM_PARSE_POSITION, &ticks, &ms, &unit, bbu, &given), 0);
  EXPECT_EQ(given, 1);
  // Bar 3 starts after two full bars of 1920 ticks.
  EXPECT_DOUBLE_EQ(ticks, 3840);
  // An empty list is refused, and the outputs are cleared as well. They still hold results of the
  // parse before, so the zeros and the null unit must come from this call.
  EXPECT_EQ(itm_parse(t, 0, av, 0, &ticks, &ms, &unit, bbu, &given), -1);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(ms, 0);
  EXPECT_EQ(unit, nullptr);
  EXPECT_EQ(std::vector<long>(bbu, bbu + 3), (std::vector<long>{0, 0, 0}));
  EXPECT_EQ(given, 0);
}

TEST_F(TimeUnits, FormatTable) {
  struct Case {
    double ms, ticks;
    long flags;
    const char *unit;
    const char *text;
  };
  // The unit decides which of ms and ticks is read; the other is left at 0. For 1920 ticks the
  // position flag gives 2 1 0 and a length gives 1 0 0. No note value matches 777 ticks, so that
  // case gives 0.
  const Case cases[] = {
      {3723500, 0, 0, "hh:mm:ss", "1 2 3 500 hh:mm:ss"},
      {0, 1920, ITM_PARSE_POSITION, "bbu", "2 1 0 bbu"},
      {0, 1920, 0, "bars.beats.units", "1 0 0 bars.beats.units"},
      {250, 0, 0, "ms", "250 ms"},
      {0, 480, 0, "ticks", "480 ticks"},
      {500, 0, 0, "hz", "2 hz"},
      {0, 0, 0, "hz", "0 hz"},
      {1000, 0, 0, "samples", "44100 samples"},
      {0, 777, 0, "notevalues", "0 notevalues"},
      {250, 0, ITM_FORMAT_NOUNIT, "ms", "250"},
      {3723500, 0, ITM_FORMAT_NOUNIT, "hh:mm:ss", "1 2 3 500"},
  };
  for (const Case &c : cases) {
    long ac = 0;
    // A null pointer with a count of 0 has itm_format supply the array, which the caller then
    // frees with sysmem_freeptr.
    t_atom *av = nullptr;
    itm_format(t, c.ms, c.ticks, c.flags, gensym(c.unit), &ac, &av);
    EXPECT_EQ(text_of(ac, av), c.text) << c.unit;
    sysmem_freeptr(av);
  }
  if (itm_notevalue_ticks(gensym("4n")) >= 0) {
    long ac = 0;
    t_atom *av = nullptr;
    itm_format(t, 0, 160, 0, gensym("notevalues"), &ac, &av);
    EXPECT_EQ(text_of(ac, av), "8nt notevalues");
    sysmem_freeptr(av);
  }
  // A unit is fixed when its length in milliseconds does not depend on the tempo: samples are,
  // note values are not.
  EXPECT_TRUE(itm_isunitfixed(gensym("samples")));
  EXPECT_FALSE(itm_isunitfixed(gensym("notevalues")));
}
