/*
 * Checks the atom setters, the converting getters, reads by position, the dynamic atom buffer and
 * the building of atoms from a format string. The make_ helpers build their inputs through the
 * setters under test, so a setter that breaks shows up in other tests too. Where posted text
 * matters, a ConsoleCapture made before the calls collects it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/console_capture.h"

namespace {
t_atom make_long(t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  return a;
}
t_atom make_float(double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return a;
}
t_atom make_sym(const char *s) {
  t_atom a;
  atom_setsym(&a, gensym(s));
  return a;
}
t_atom make_obj(void *o) {
  t_atom a;
  atom_setobj(&a, o);
  return a;
}
}  // namespace

TEST(Atom, SettersRefuseNull) {
  EXPECT_EQ(atom_setlong(nullptr, 1), -2);
  EXPECT_EQ(atom_setfloat(nullptr, 1), -2);
  EXPECT_EQ(atom_setsym(nullptr, nullptr), -2);
  EXPECT_EQ(atom_setobj(nullptr, nullptr), -2);
  t_atom a = make_float(0.1);
  EXPECT_EQ(a.a_type, ATOM_FLOAT);
  EXPECT_EQ(a.a_w.w_float, 0.1f); /* narrowed to 32 bits */
}

TEST(Atom, GetLongAndFloatConvert) {
  ConsoleCapture cap;
  struct Case {
    t_atom a;
    t_atom_long l;
    float f;
  };
  int obj;
  // Text is read up to the first character that cannot belong to a number, so "12abc" gives 12.
  // Floats are cut toward zero (-2.7 gives -2), and values past the 32-bit range stop at INT32_MAX
  // instead of wrapping. An object reads as 0 without a message.
  const Case cases[] = {
      {make_long(3), 3, 3.0f},
      {make_float(-2.7), -2, -2.7f},
      {make_sym("7.9"), 7, 7.9f},
      {make_sym("12abc"), 12, 12.0f},
      {make_sym("99999999999"), INT32_MAX, 99999999999.0f},
      {make_float(1e20), INT32_MAX, 1e20f},
      {make_obj(&obj), 0, 0.0f},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(atom_getlong(&c.a), c.l);
    EXPECT_FLOAT_EQ(atom_getfloat(&c.a), c.f);
  }
  EXPECT_TRUE(cap.lines().empty()) << "numbers that read post nothing";
  t_atom bad = make_sym("abc");
  EXPECT_EQ(atom_getlong(&bad), 0);
  EXPECT_EQ(atom_getfloat(&bad), 0.0f);
  auto lines = cap.lines();
  // One line from each getter: text with no leading number still returns 0, but is reported.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].kind, 2);
  EXPECT_EQ(lines[0].text, "abc: bad number");
}

TEST(Atom, GetSymObjCharfixType) {
  zek_kernel_init();
  int obj;
  t_atom l = make_long(5), o = make_obj(&obj), s = make_sym("x");
  EXPECT_EQ(atom_getsym(&l), ps_nothing);
  EXPECT_EQ(atom_getsym(nullptr), ps_nothing);
  EXPECT_EQ(atom_getsym(&s), gensym("x"));
  EXPECT_EQ(atom_getobj(&o), &obj);
  EXPECT_EQ(atom_getobj(&s), nullptr);
  EXPECT_EQ(atom_getobj(nullptr), nullptr);
  struct Case {
    t_atom a;
    long fix;
  };
  // Longs are clamped to 0..255, while floats are scaled by 255 first: 0.5 * 255 = 127.5, cut to
  // 127. A symbol gives 0 even when its text is a number.
  const Case cases[] = {{make_long(300), 255}, {make_long(-4), 0}, {make_float(0.5), 127},
                        {make_float(1.0), 255}, {make_float(-1.0), 0}, {make_sym("9"), 0}};
  for (const Case &c : cases) EXPECT_EQ(atom_getcharfix(&c.a), c.fix);
  EXPECT_EQ(atom_getcharfix(nullptr), 0);
  EXPECT_EQ(atom_gettype(&s), ATOM_SYMBOL);
  EXPECT_EQ(atom_gettype(nullptr), 0);
}

TEST(Atom, PositionalArguments) {
  zek_kernel_init();
  t_atom av[2] = {make_long(4), make_sym("two")};
  t_symbol *s = gensym("unchanged");
  // An index equal to the count, a negative index, an empty list, a null list and a null
  // destination each fail with -1, and a failed call must leave s as it was.
  EXPECT_EQ(atom_arg_getsym(&s, 2, 2, av), -1);
  EXPECT_EQ(atom_arg_getsym(&s, -1, 2, av), -1);
  EXPECT_EQ(atom_arg_getsym(&s, 0, 0, av), -1);
  EXPECT_EQ(atom_arg_getsym(&s, 0, 2, nullptr), -1);
  EXPECT_EQ(atom_arg_getsym(nullptr, 0, 2, av), -1);
  EXPECT_EQ(s, gensym("unchanged"));
  EXPECT_EQ(atom_arg_getsym(&s, 1, 2, av), 0);
  EXPECT_EQ(s, gensym("two"));
  t_atom_long l = 0;
  double d = 0;
  float f = 0;
  EXPECT_EQ(atom_arg_getlong(&l, 0, 2, av), 0);
  EXPECT_EQ(l, 4);
  t_atom tenth = make_float(0.1);
  EXPECT_EQ(atom_arg_getdouble(&d, 0, 1, &tenth), 0);
  EXPECT_EQ(d, (double)0.1f); /* float precision, widened */
  EXPECT_EQ(atom_arg_getfloat(&f, 0, 1, &tenth), 0);
  EXPECT_EQ(f, 0.1f);
}

TEST(Atom, DynamicBuffers) {
  t_atom local[16] = {};
  // The caller's array comes back while the request fits in it, zero and negative counts included;
  // the 17th atom is what forces a separate block.
  EXPECT_EQ(atom_dynamic_start(local, 16, 16), local);
  EXPECT_EQ(atom_dynamic_start(local, 16, 0), local);
  EXPECT_EQ(atom_dynamic_start(local, 16, -3), local);
  t_atom *big = atom_dynamic_start(local, 16, 17);
  ASSERT_NE(big, local);
  EXPECT_EQ(sysmem_ptrsize(big), 17 * (long)sizeof(t_atom));
  atom_setlong(&big[16], 1); /* the whole block is usable */
  // The end call accepts the local array, a separate block or null, so callers need no branch of
  // their own.
  atom_dynamic_end(local, big);
  atom_dynamic_end(local, local);
  atom_dynamic_end(local, nullptr);
}

TEST(Atom, ContainerTestsNeedAnObject) {
  t_atom l = make_long(1);
  EXPECT_EQ(atomisstring(&l), 0);
  EXPECT_EQ(atomisatomarray(nullptr), 0);
  // The ATOM_OBJECT type alone is not enough: the object pointed to is looked at as well.
  t_object fake = {};
  t_atom o = make_obj(&fake);
  EXPECT_EQ(atomisstring(&o), 0); /* no magic word */
}

namespace {
struct VfunRecord {
  // The -1 values show a callback that never ran. Forty slots match the longest format used below,
  // so a missing cut fails the count check instead of overrunning the array.
  long flags = -1, count = -1;
  t_atom atoms[40];
};
void *record_vfun(void *x, long flags, long count, t_atom *atoms) {
  auto *r = (VfunRecord *)x;
  r->flags = flags;
  r->count = count;
  for (long i = 0; i < count; i++) r->atoms[i] = atoms[i];
  return nullptr;
}
}  // namespace

TEST(Atom, FormatLettersBuildAtoms) {
  zek_kernel_init();
  VfunRecord r;
  t_symbol *s = gensym("sym");
  // The x letter takes no value and adds no atom, hence three atoms from four letters. The values
  // must match the other letters in type and order, as variadic arguments are not converted to
  // fit.
  vfun(&r, (method)(void (*)(void))record_vfun, 9, "lsxf", 5L, s, 2.5);
  ASSERT_EQ(r.count, 3);
  EXPECT_EQ(r.flags, 9);
  EXPECT_EQ(r.atoms[0].a_type, ATOM_LONG);
  EXPECT_EQ(r.atoms[0].a_w.w_long, 5);
  EXPECT_EQ(r.atoms[1].a_w.w_sym, s);
  EXPECT_EQ(r.atoms[2].a_type, ATOM_FLOAT);
  EXPECT_EQ(r.atoms[2].a_w.w_float, 2.5f);
  /* a format past the limit is cut to 32 values */
  std::string many(40, 'l');
  vfun(&r, (method)(void (*)(void))record_vfun, 0, many.c_str(), 1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 9L, 10L, 11L, 12L,
       13L, 14L, 15L, 16L, 17L, 18L, 19L, 20L, 21L, 22L, 23L, 24L, 25L, 26L, 27L, 28L, 29L, 30L, 31L, 32L, 33L, 34L,
       35L, 36L, 37L, 38L, 39L, 40L);
  EXPECT_EQ(r.count, 32);
  // Each value equals its position counted from one, so 32 in slot 31 shows that the tail was
  // dropped.
  EXPECT_EQ(r.atoms[31].a_w.w_long, 32);
}
