/*
 * Checks how route, messfilt and select pass a message to an outlet, mostly by sending text to a
 * box and comparing what its outlets recorded. One table drives the message cases and another the
 * inlet and outlet counts. The remaining tests reach what text can't express: outlet types, a
 * symbol's address given as a number, and the help strings. Kernel setup comes before boxes are
 * made directly in a test. The expected strings depend on order, because a message may fire
 * several outlets.
 */
#include <gtest/gtest.h>

#include "tests/builtins/box_fixture.h"

using boxtest::Box;
using boxtest::Case;

// A row holds the box text, the messages to send separated by semicolons, and the expected log,
// where "1:int 4" means that outlet 1 sent the integer 4. With no arguments route and select
// behave as if given 0: "route" fed "0; 1" bangs outlet 0, then passes int 1 out of outlet 1.
static const Case kRouteCases[] = {
    /* route: every match fires, left to right */
    {"route 1 1", "1", "0:bang; 1:bang"},
    {"route", "0; 1", "0:bang; 1:int 1"},
    {"route 2.5", "2.5 7; 2.5; 2", "0:int 7; 0:bang; 1:int 2"},
    {"route 2", "2. 7; 2.; 2", "0:int 7; 1:float 2; 0:bang"},
    {"route 2.5", "list 2.5; 2.5 x y; 2.5 1.5", "0:bang; 0:x y; 0:float 1.5"},
    {"route list", "1 2 3; foo 1; 2.5", "0:list 1 2 3; 1:foo 1; 1:float 2.5"},
    {"route list", "list foo 1", "1:list foo 1"},
    {"route foo", "foo bar 3; foo 3 4; foo; foo 2.5; bar 1", "0:bar 3; 0:list 3 4; 0:bang; 0:float 2.5; 1:bar 1"},
    {"route int float", "3; 1.5", "0:int 3; 1:float 1.5"},
    {"route bang 1", "bang", "0:bang"},
    {"route 1", "bang; list", "1:bang"},
    {"route symbol", "symbol x", "0:x"},
    {"route 1 foo", "1 foo 2; foo 1 2", "0:foo 2; 1:list 1 2"},
    {"route foo", "list foo", "0:bang"},
    /* messfilt: selectors only, right to left */
    {"messfilt int bang", "3; bang; 2.5", "0:int 3; 1:bang; 2:float 2.5"},
    {"messfilt foo foo", "foo 1", "1:int 1; 0:int 1"},
    {"messfilt list foo", "1 2; foo a 1; foo", "0:list 1 2; 1:a 1; 1:bang"},
    {"messfilt 5", "5; int 5; 5 5", "1:int 5; 1:int 5; 1:list 5 5"},
    {"messfilt a b c d e f g h i j k", "k 1; j 1", "10:k 1; 9:int 1"},
    /* select: the first match only */
    {"select 3", "3.9; 4; @1 4; 4; 3", "0:bang; 1:int 4; 0:bang; 1:int 3"},
    {"select 3", "bang; 3 4; foo 1", "1:bang; 1:list 3 4; 1:foo 1"},
    {"select a b", "bang; symbol b; b; c 1", "2:symbol bang; 1:bang; 1:bang; 2:c 1"},
    {"select a bang", "bang", "1:bang"},
    {"select 1 1", "1", "0:bang"},
    {"select 1.5 2", "1.5; 2.7; 2; 1; 1.4", "0:bang; 1:bang; 1:bang; 2:int 1; 2:float 1.4"},
    {"select", "0; foo", "0:bang; 1:foo"},
    {"select #1", "0; 1", "0:bang; 1:int 1"},
    {"sel 2.5", "2.5; 2", "0:bang; 1:int 2"},
    {"sel foo", "foo; symbol foo; list", "0:bang; 0:bang; 1:list"},
};

TEST(RouteBoxes, TableOfInputsAndOutlets) { boxtest::run_cases(kRouteCases, std::size(kRouteCases)); }

TEST(RouteBoxes, ShapesAndClassNames) {
  zek_kernel_init();
  // The columns are box text, inlets, outlets and class name. There is one outlet per argument
  // plus one for what doesn't match, but messfilt stops at ten arguments, so twelve still give 11
  // outlets. A right inlet exists only for select with no argument or a single number.
  static const boxtest::Shape kShapes[] = {
      {"route", 1, 2, "route"},       {"route a b c", 1, 4, "route"},
      {"messfilt a b", 1, 3, "route"}, {"messfilt 1 2 3 4 5 6 7 8 9 10 11 12", 1, 11, "route"},
      {"messfilt", 1, 1, "route"},    {"select", 2, 2, "select"},
      {"select 4", 2, 2, "select"},   {"select a", 1, 2, "select"},
      {"select 1 2 3", 1, 4, "select"},
  };
  // A fatal failure inside a helper ends only the helper. The wrapper ends this test as well.
  ASSERT_NO_FATAL_FAILURE(boxtest::check_shapes(kShapes, std::size(kShapes)));
  Box sel("select 1 2");
  // The match outlets are declared as bang outlets, while the last has no fixed type because it
  // passes on whatever arrived.
  EXPECT_EQ(outlet_nth(sel.x, 0)->o_type, ps_bang);
  EXPECT_EQ(outlet_nth(sel.x, 2)->o_type, nullptr);
}

/* A number argument of messfilt is never read as a symbol pointer: an
   integer that happens to equal a symbol's address still never matches. */
TEST(RouteBoxes, MessfiltComparesByType) {
  zek_kernel_init();
  t_symbol *foo = gensym("messfilt_probe");
  t_atom arg;
  // The box is built through symroute_new because the number has to be the symbol's address, known
  // only at run time.
  atom_setlong(&arg, (t_atom_long)(uintptr_t)foo);
  t_object *x = (t_object *)symroute_new(gensym("messfilt"), 1, &arg);
  boxtest::Recorder *r0 = boxtest::recorder_new(0), *r1 = boxtest::recorder_new(1);
  outlet_add(outlet_nth(x, 0), &r0->ob);
  outlet_add(outlet_nth(x, 1), &r1->ob);
  boxtest::log().clear();
  // The selector is the very symbol whose address was the argument. A comparison of raw values
  // would match and use outlet 0; the message is expected on outlet 1.
  typedmess(x, foo, 0, nullptr);
  ASSERT_EQ(boxtest::log().size(), 1u);
  EXPECT_EQ(boxtest::log()[0], "1:messfilt_probe");
  // The box goes first, while the recorders wired to its outlets still exist.
  freeobject(x);
  freeobject(r0);
  freeobject(r1);
}

TEST(RouteBoxes, Assistance) {
  zek_kernel_init();
  Box r("route foo 2 1.5");
  // The first argument of assist is 1 for inlets and 2 for outlets, the second is the index
  // counted from the left.
  EXPECT_EQ(r.assist(1, 0), "Number or list to be Routed");
  EXPECT_EQ(r.assist(2, 0), "Outputs if Input Matches foo");
  EXPECT_EQ(r.assist(2, 1), "Outputs if Input Matches 2");
  EXPECT_EQ(r.assist(2, 3), "Input if Input Doesn't Match");
  Box m("messfilt bar");
  EXPECT_EQ(m.assist(1, 0), "Message to be Routed");
  EXPECT_EQ(m.assist(2, 0), "Message Arguments if Message is bar");
  EXPECT_EQ(m.assist(2, 1), "Input Message if Message Doesn\u2019t Match");
  Box s("select a 3");
  EXPECT_EQ(s.assist(1, 0), "Number to be Tested");
  EXPECT_EQ(s.assist(2, 0), "bang if Input Matches a");
  EXPECT_EQ(s.assist(2, 1), "bang if Input Matches 3");
  EXPECT_EQ(s.assist(2, 2), "Input if Input Doesn\u2019t Match");
  Box one("select 7");
  EXPECT_EQ(one.assist(1, 0), "Number to be Tested");
  EXPECT_EQ(one.assist(1, 1), "Set Number to Match");
  EXPECT_EQ(one.assist(2, 0), "bang if Input Matches 7");
  EXPECT_EQ(one.assist(2, 1), "Input if Input Doesn't Match");
  for (long i = 0; i < 2; i++) {
    char cold = 0;
    // The left inlet leaves cold at 0 and the right one sets it to 1, so the call must write for i
    // = 1.
    object_method(one.x, gensym("inletinfo"), nullptr, i, &cold);
    EXPECT_EQ(cold, i == 0 ? 0 : 1);
  }
}
