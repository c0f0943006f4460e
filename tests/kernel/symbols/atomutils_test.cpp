/*
 * Checks the helpers that turn atoms into text and back, compare and convert them, allocate or
 * copy arrays, and replace # and $ references. Most checks run from tables of cases, with describe
 * writing an atom as a type letter and its value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/text_helpers.h"

namespace {

TEST(AtomText, OneAtom) {
  ConsoleCapture cap;
  struct Case {
    t_atom a;
    const char *string, *attostr;
  };
  // The two printers part ways on floats ("0.50" against "?") and on null objects ("NULL" against
  // empty text).
  const Case cases[] = {
      {lng(-4), "-4", "-4"},
      {flt(0.5), "0.50", "?"},
      {sym("abc"), "abc", "abc"},
      {typed(ATOM_OBJECT), "NULL", ""},
      {typed(ATOM_SEMICOLON), ";", ";"},
      {typed(ATOM_COMMA), ",", ","},
      {typed(ATOM_DOLLAR, 3), "$3", "$3"},
      {dollsym("1-x"), "$1-x", "$1-x"},
      {typed(0), "(end)", "(end)"},
      {typed(77), "?", "?"},
  };
  for (const Case &c : cases) {
    EXPECT_STREQ(atom_string(&c.a), c.string) << describe(c.a);
    EXPECT_STREQ(attostr((char)c.a.a_type, (void *)&c.a.a_w), c.attostr) << describe(c.a);
  }
}

TEST(AtomText, AtomsToTextAndBack) {
  ConsoleCapture cap;
  t_atom av[] = {lng(1), sym("a"), typed(ATOM_COMMA), typed(ATOM_DOLLAR, 2), dollsym("1-x"), flt(1.5)};
  char text[128];
  atoms_totext(text, 6, av);
  // The comma atom adds nothing here, and the float gets six decimals where atom_string gives two.
  EXPECT_STREQ(text, "1 a $2 $1-x 1.500000");
  /* the bounded form cuts and still terminates */
  char small[6];
  atoms_totext_n(small, sizeof small, 6, av);
  // Five characters and the terminator fill the six bytes, so the cut falls inside "$2".
  EXPECT_STREQ(small, "1 a $");
  char line[64] = "x ";
  appendatom(&av[3], line);
  appendatom(&av[2], line);
  EXPECT_STREQ(line, "x $2 ");

  char out[32] = "keep";
  t_atom none = typed(0), obj = typed(ATOM_OBJECT);
  atomprint(&obj, out);
  // An object atom leaves the buffer untouched, while type 0 writes a word. With a size of 1 only
  // the terminator fits.
  EXPECT_STREQ(out, "keep");
  atomprint(&none, out);
  EXPECT_STREQ(out, "None");
  atomprint_n(&av[1], out, 1);
  EXPECT_STREQ(out, "");

  t_atom got[8];
  short n = 0;
  char src[] = "set 1 2.5, $1 x";
  text_toatoms(src, &n, got);
  ASSERT_EQ(n, 6);
  EXPECT_EQ(describe(std::vector<t_atom>(got, got + n)), "Sset L1 F2.5 , D1 Sx");
  long m = 0;
  text_toatoms_n(src, &m, got, 3);
  EXPECT_EQ(m, 3);
}

TEST(AtomText, EqualityAndConversions) {
  ConsoleCapture cap;
  struct Case {
    t_atom a, b;
    long equal;
  };
  t_atom nan = flt(std::nan(""));
  t_atom o = typed(ATOM_OBJECT);
  // A long and a float compare by value, but a long never equals a symbol in these cases. NaN
  // differs from itself, as usual for floats, and an object atom does not even match itself.
  const Case cases[] = {
      {lng(3), flt(3.0), 1}, {flt(3.0), lng(3), 1},  {lng(3), lng(3), 1}, {lng(3), lng(4), 0},
      {sym("a"), sym("a"), 1}, {sym("a"), sym("b"), 0}, {o, o, 0},         {nan, nan, 0},
      {flt(0.5), flt(0.5), 1}, {lng(1), sym("1"), 0},
  };
  for (const Case &c : cases) EXPECT_EQ(atom_equal(&c.a, &c.b), c.equal) << describe(c.a) << " " << describe(c.b);
  t_atom f = flt(-2.7), s = sym("x");
  EXPECT_EQ(atom_toint(&f), -2);
  EXPECT_EQ(atom_toint(&s), 0);
  EXPECT_FLOAT_EQ(atom_tofloat(&f), -2.7f);
}

TEST(AtomText, CallerArraysAndAllocation) {
  ConsoleCapture cap;
  t_atom mine[2];
  long ac = 2;
  t_atom *av = mine;
  char alloc = 9;
  // Three atoms do not fit the caller's two, so the call fails, keeps ac and clears alloc: there
  // is nothing to free.
  EXPECT_EQ(atom_alloc_array(3, &ac, &av, &alloc), -1);
  EXPECT_EQ(ac, 2);
  EXPECT_EQ(alloc, 0);
  EXPECT_EQ(atom_alloc(&ac, &av, &alloc), 0);
  EXPECT_EQ(av, mine);

  // A zero count with a null pointer asks for a new array; alloc then becomes 1 and the caller
  // must free it.
  ac = 0;
  av = nullptr;
  ASSERT_EQ(atom_alloc_array(4, &ac, &av, &alloc), 0);
  EXPECT_EQ(ac, 4);
  EXPECT_EQ(alloc, 1);
  sysmem_freeptr(av);

  t_atom src[] = {lng(1), lng(2), lng(3)};
  // With an array given, ac is its capacity, so two of the three atoms are copied. With a null
  // one, copyatoms allocates room for all three and the caller frees it.
  ac = 2;
  av = mine;
  EXPECT_EQ(copyatoms(3, src, &ac, &av), 0);
  EXPECT_EQ(ac, 2);
  EXPECT_EQ(mine[1].a_w.w_long, 2);
  ac = 0;
  av = nullptr;
  EXPECT_EQ(copyatoms(3, src, &ac, &av), 0);
  EXPECT_EQ(ac, 3);
  EXPECT_EQ(av[2].a_w.w_long, 3);
  sysmem_freeptr(av);
  EXPECT_EQ(copyatoms(3, src, nullptr, &av), -1);
}

TEST(AtomText, ReplaceArg) {
  ConsoleCapture cap;
  t_atom args[] = {lng(0), lng(7), flt(0.5)};
  struct Case {
    t_atom a;
    char marker, keep;
    long replaced;
    const char *result;
  };
  // References count from args[0], so #1 gives 7 and #5 is out of range: keep 0 puts 0 in its
  // place ("#5x" gives "0x"), keep 1 leaves the reference, and both return 1. The marker must come
  // first, so "x#1" is not touched. A float inside a symbol is written with two decimals, but
  // replacing a whole atom keeps it a float.
  const Case cases[] = {
      {sym("#1"), '#', 0, 1, "L7"},   {sym("#1x"), '#', 0, 1, "S7x"},   {sym("#5"), '#', 0, 1, "L0"},
      {sym("#5x"), '#', 0, 1, "S0x"}, {sym("#5"), '#', 1, 1, "S#5"},    {sym("#5x"), '#', 1, 1, "S#5x"},
      {sym("#2y"), '#', 0, 1, "S0.50y"}, {sym("$1"), '#', 0, 0, "S$1"}, {sym("x#1"), '#', 0, 0, "Sx#1"},
      {sym("$2"), '$', 0, 1, "F0.5"}, {typed(ATOM_DOLLAR, 1), '$', 0, 1, "L7"},
      {typed(ATOM_DOLLAR, 10), '$', 0, 1, "L0"}, {typed(ATOM_DOLLAR, 9), '$', 1, 1, "S#9"},
      {dollsym("1-mix"), '$', 0, 1, "S7-mix"}, {dollsym("1-mix"), '#', 0, 0, "Y1-mix"},
      {lng(1), '#', 0, 0, "L1"},
  };
  for (const Case &c : cases) {
    t_atom a = c.a;
    EXPECT_EQ(atom_replacearg(&a, 3, args, c.marker, c.keep, 0), c.replaced) << describe(c.a);
    EXPECT_EQ(describe(a), c.result) << describe(c.a);
  }
}

}  // namespace
