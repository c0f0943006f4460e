/*
 * Sends messages to the flow boxes and checks what leaves their outlets or reaches the console.
 * Most behaviour sits in a table of scripts run by the shared fixture, while box shapes, inlet
 * kinds and help texts have checks of their own. The random box is compared with numbers drawn
 * directly from ran1s and scaled here by the same formula. Outlet traffic lands in one shared log,
 * which has to be cleared before a new series of draws.
 */
#include <gtest/gtest.h>

#include "tests/builtins/box_fixture.h"

using boxtest::Box;
using boxtest::Case;

// Each row holds the box text, the messages sent and the expected output in firing order. "@1"
// sends to inlet 1, a message without it goes to inlet 0, and "1:int 5" means 5 from outlet 1.
// Outlets fire from right to left, so b 3 gives 2, 1, 0. Out-of-range selections are clamped: gate
// 2 given 5 opens its last outlet, and given -3 its first. In change, "set" replaces the stored
// number silently, so "set 5; 5" gives nothing.
static const Case kFlowCases[] = {
    /* gate: the right inlet passes to the open outlet */
    {"gate 2", "1; @1 5; @1 1 2; @1 foo 3", "0:int 5; 0:list 1 2; 0:foo 3"},
    {"gate 2", "-3; @1 x; 5; @1 y; 0; @1 z; bang", "0:x; 1:y; 0:int 0"},
    {"gate 2", "@1 closed; 2; bang", "0:int 2"},
    {"gate", "@1 7; 1; @1 8; 1.9; bang", "0:int 8; 0:int 1"},
    {"gate 3 2", "@1 4; bang", "1:int 4; 0:int 2"},
    {"gate 2 9", "@1 4", "1:int 4"},
    /* switch: the open data inlet passes to the outlet */
    {"switch 3 1", "@1 7; @2 8; -2; @2 9; @1 3; bang", "0:int 7; 0:int 9; 0:int 2"},
    {"switch", "@1 1; @2 2; 9; @2 3; 0; @2 4; bang", "0:int 3; 0:int 0"},
    {"switch 2 1", "1; @1 x y; 2.5; @2 z; @1 w", "0:x y; 0:z"},
    /* change */
    {"change", "1; 1; 2; 0", "1:int 1; 0:int 1; 0:int 2; 2:int 1; 0:int 0"},
    {"change 0 +", "3; 2; 5", "1:int 1; 0:int 1; 0:int 1"},
    {"change 0 -", "3; 2", "1:int 1; 0:int -1"},
    {"change", "2.7; 2", "1:int 1; 0:int 2"},
    {"change 0.", "2.7; 2.7; 2", "1:int 1; 0:float 2.7; 0:int 2"},
    {"change 3", "3; 4", "0:int 4"},
    {"change", "set 5; 5; 0", "2:int 1; 0:int 0"},
    {"change", "set foo; 0; set; 0", ""},
    {"change", "mode +; 3; 1; mode; 1", "1:int 1; 0:int 1"},
    {"change -", "4; 1", "1:int 1; 0:int -1"},
    /* bangbang */
    {"b 3", "foo 1", "2:bang; 1:bang; 0:bang"},
    {"bangbang", "1; 2.5; 1 2; bang", "1:bang; 0:bang; 1:bang; 0:bang; 1:bang; 0:bang; 1:bang; 0:bang"},
    /* abs */
    {"abs", "-2.7; -5; 3; -2147483648", "0:int 2; 0:int 5; 0:int 3; 0:int -2147483648"},
    {"abs 0.", "-2.7; -3; -0.", "0:float 2.7; 0:float 3; 0:float 0"},
    {"abs 1", "-1.5", "0:int 1"},
};

TEST(FlowBoxes, TableOfInputsAndOutlets) { boxtest::run_cases(kFlowCases, std::size(kFlowCases)); }

TEST(FlowBoxes, CountsAreClamped) {
  zek_kernel_init();
  // Each row gives the box text, then its inlets and outlets. A switch has one control inlet
  // besides its data inlets, so switch 400 is held to 100 data inlets and has 101 in total.
  static const boxtest::Shape kShapes[] = {
      {"gate", 2, 1},       {"gate 0", 2, 1},     {"gate 250", 2, 100}, {"switch", 3, 1},
      {"switch 1", 3, 1},   {"switch 3", 4, 1},   {"switch 400", 101, 1}, {"b 0", 1, 2},
      {"b 50", 1, 40},      {"b 1", 1, 1},        {"change", 1, 3},     {"random", 2, 1},
      {"abs", 1, 1},        {"print", 1, 0},
  };
  ASSERT_NO_FATAL_FAILURE(boxtest::check_shapes(kShapes, std::size(kShapes)));
}

TEST(FlowBoxes, GateAndSwitchInletsAreHotOnlyForData) {
  zek_kernel_init();
  for (const char *text : {"gate 2", "switch 2"}) {
    Box b(text);
    for (long i = 0; i < inlet_count(b.x); i++) {
      // Starts at 0, the value expected of data inlets, so the check on inlet 0 is the one that
      // proves the method answers.
      char cold = 0;
      object_method(b.x, gensym("inletinfo"), nullptr, i, &cold);
      EXPECT_EQ(cold, i == 0 ? 1 : 0) << text << " inlet " << i;
    }
  }
}

/* The generator of a random box with seed s, drawn here by hand. */
static std::vector<long> raw_draws(long seed, int n) {
  // The state starts as the negated seed. State, table and last value must carry over from draw to
  // draw, so they live outside the loop.
  long st = -seed, table[32] = {}, last = 0;
  std::vector<long> out;
  for (int i = 0; i < n; i++) {
    ran1s(&st, table, &last);
    out.push_back(last);
  }
  return out;
}

/* The formula differs above and below a range of 32766. */
static std::vector<long> scaled(const std::vector<long> &raw, size_t from, long range) {
  // For small ranges the draw is reduced to 0..32766, multiplied and divided by 32768. With range
  // 10 the largest draw gives 327660 >> 15 = 9, so the range itself is never reached, and range 0
  // gives 0.
  std::vector<long> out;
  for (size_t i = from; i < raw.size(); i++)
    out.push_back(range > 32766 ? raw[i] % range : (range * (raw[i] % 32767)) >> 15);
  return out;
}

static std::vector<long> draws(const Box &b, int n) {
  boxtest::log().clear();
  for (int i = 0; i < n; i++) b.send("bang");
  std::vector<long> out;
  // Drops the six characters of "0:int " in front of the number.
  for (const std::string &l : boxtest::log()) out.push_back(std::stol(l.substr(6)));
  return out;
}

TEST(FlowBoxes, RandomFollowsItsSeed) {
  zek_kernel_init();
  // Two boxes with the same seed must give the same series, which shows that they do not share
  // generator state.
  Box a("random 10 1"), b("random 10 1");
  std::vector<long> first = draws(a, 20);
  EXPECT_EQ(first, draws(b, 20));
  EXPECT_EQ(first, scaled(raw_draws(1, 20), 0, 10));
  for (long v : first) EXPECT_TRUE(v >= 0 && v < 10) << v;
  // Seeding again restarts the series from its first number.
  a.send("seed 1");
  EXPECT_EQ(draws(a, 20), first);

  Box big("random 100000 7");
  std::vector<long> raw = raw_draws(7, 20);
  EXPECT_EQ(draws(big, 10), scaled(std::vector<long>(raw.begin(), raw.begin() + 10), 0, 100000));
  // A new range does not restart the generator: the next ten draws continue at raw[10]. 32766 is
  // the largest range that still uses the multiplying formula.
  big.send("32766", 1);
  EXPECT_EQ(draws(big, 10), scaled(raw, 10, 32766));

  Box one("random 0 3");
  EXPECT_EQ(draws(one, 5), std::vector<long>(5, 0));
  Box r("random 5 3");
  r.send("0", 1);
  EXPECT_EQ(draws(r, 5), std::vector<long>(5, 0));
  /* seed 0 takes one from the clock: the draws still stay in range */
  Box t("random 6");
  t.send("seed 0");
  for (long v : draws(t, 50)) EXPECT_TRUE(v >= 0 && v < 6) << v;
}

TEST(FlowBoxes, PrintPostsUnderItsName) {
  ConsoleCapture cap;
  Box p("print foo");
  p.send("set 1 2");
  p.send("3.5");
  p.send("7");
  p.send("bang");
  p.send("1 2.5 bar");
  p.send("solo");
  // The expected texts show that print has no "set" command, that a lone float gets six decimals
  // while one in a list stays short, and that a bare word keeps a space after it.
  std::vector<PostedLine> lines = cap.lines();
  const char *want[] = {"set 1 2", "3.500000", "7", "bang", "1 2.5 bar", "solo "};
  ASSERT_EQ(lines.size(), std::size(want));
  for (size_t i = 0; i < lines.size(); i++) {
    EXPECT_EQ(lines[i].text, want[i]);
    EXPECT_EQ(lines[i].obj, p.x);
    EXPECT_EQ(lines[i].kind, 0);
  }
  t_symbol *name = nullptr;
  print_postname(p.x, &name);
  EXPECT_EQ(name, gensym("foo"));
  Box plain("print");
  print_postname(plain.x, &name);
  // name still holds "foo" from the call above, so this also shows that a box without an argument
  // overwrites it.
  EXPECT_EQ(name, ps_nothing);
  Box numbered("print 12");
  object_method(numbered.x, gensym("postname"), &name);
  // A numeric argument becomes a symbol made from its digits.
  EXPECT_EQ(name, gensym("12"));
}

/* Percent signs in a message are text, never a format. */
TEST(FlowBoxes, PrintTreatsPercentSignsAsText) {
  ConsoleCapture cap;
  Box p("print");
  t_atom av[2];
  // As a format, %n would make printf write through an argument and %s would read one as a
  // pointer, so both the selector and the arguments carry such signs.
  atom_setsym(&av[0], gensym("%s%n%x"));
  atom_setlong(&av[1], 4);
  typedmess(p.x, gensym("%d%s"), 2, av);
  // For a list the selector is left out of the posted text, so only the arguments appear.
  typedmess(p.x, ps_list, 2, av);
  ASSERT_EQ(cap.texts().size(), 2u);
  EXPECT_EQ(cap.texts()[0], "%d%s %s%n%x 4");
  EXPECT_EQ(cap.texts()[1], "%s%n%x 4");
}

TEST(FlowBoxes, PrintKeepsLongMessagesWithinItsLine) {
  ConsoleCapture cap;
  Box p("print");
  // 600 words of four letters, each with a space, come to about 3000 characters, well over the
  // 2048 allowed.
  std::vector<t_atom> av(600);
  for (t_atom &a : av) atom_setsym(&a, gensym("word"));
  typedmess(p.x, gensym("long"), (long)av.size(), av.data());
  ASSERT_EQ(cap.texts().size(), 1u);
  std::string t = cap.texts()[0];
  EXPECT_LT(t.size(), 2048u);
  // The lower limit shows that the text is cut near the end of the line rather than dropped or
  // shortened early.
  EXPECT_GT(t.size(), 2000u);
  EXPECT_EQ(t.compare(0, 10, "long word "), 0);
}

TEST(FlowBoxes, Assistance) {
  zek_kernel_init();
  // The first argument of assist is 1 for inlets and 2 for outlets, the second is the index from
  // zero. Texts are compared exactly, with their leading spaces. The gate starts with outlet 2
  // open, so its help text must follow the current state.
  Box g("gate 2 2");
  EXPECT_EQ(g.assist(1, 0), " 0 Closes gate, Non-zero Opens Gate Outlet");
  EXPECT_EQ(g.assist(1, 1), " Incoming Gated Messages");
  EXPECT_EQ(g.assist(2, 0), "Gate Output 1 (Currently Closed)");
  EXPECT_EQ(g.assist(2, 1), "Gate Output 2 (Currently Open)");
  Box s("switch 2 1");
  EXPECT_EQ(s.assist(1, 0), "0 Turns switch Off, Non-zero Selects Input");
  EXPECT_EQ(s.assist(1, 1), "Switch Input 1 (Currently Open)");
  EXPECT_EQ(s.assist(1, 2), "Switch Input 2 (Currently Closed)");
  EXPECT_EQ(s.assist(2, 0), "Output if Open Input Receives Anything");
  Box c("change");
  EXPECT_EQ(c.assist(1, 0), " Repeated to Output if Number Changes");
  EXPECT_EQ(c.assist(2, 2), " 1 for Logical Transition from Non-Zero to 0");
  Box b("b 3");
  // The rightmost outlet fires first, so the highest index carries the "First" text and index 0
  // the "Last".
  EXPECT_EQ(b.assist(2, 2), "First bang Output");
  EXPECT_EQ(b.assist(2, 1), "bang Output After Right Outlet");
  EXPECT_EQ(b.assist(2, 0), "Last bang Output");
  Box r("random");
  EXPECT_EQ(r.assist(1, 1), " Set the Random Number Range");
  Box p("print");
  EXPECT_EQ(p.assist(1, 0), " Anything to be Printed in Zek Window");
  Box a("abs");
  EXPECT_EQ(a.assist(2, 0), " Absolute Value of Input");
}
