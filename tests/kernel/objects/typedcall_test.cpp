/* Typed method calls and atom formats: every C value arrives bit-exact
   (the variable-argument trap on 64-bit machines), arrays on and off the
   stack, and the format letters and text rules. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {

// Sends C values through the typed call helpers to one recording method and inspects the atoms
// that arrive. record overwrites g_sel and g_got on each call, so the checks must follow the call
// they belong to. The AtomFormat tests work on atoms directly: formats fill and read them,
// atom_gettext renders them and atom_setparse reads text back. In those tests, starting from a
// zero count and a null pointer makes the library allocate, and the test then frees the array with
// sysmem_freeptr; a caller's own array is filled in place and not freed.
struct Recorder {
  t_object ob;
};
std::vector<t_atom> g_got;
t_symbol *g_sel;

// Goes through void (*)(void), the type compilers accept as a neutral step between unlike function
// types, so the cast raises no warning.
template <typename F>
method M(F *f) {
  return (method)(void (*)(void))f;
}

// Copies the atoms, since the caller's array need not outlive the call, and returns their count
// through rv when there is one. The object argument is ignored, which lets the direct calls pass
// null.
t_zek_err record(void *, t_symbol *s, long ac, t_atom *av, t_atom *rv) {
  g_sel = s;
  g_got.assign(av, av + ac);
  if (rv) atom_setlong(rv, (t_atom_long)ac);
  return 0;
}
// Declared early because the class needs its constructor and the constructor needs the class. The
// first call also initialises the kernel, so tests that begin with it need no call of their own.
void *recorder_new(void);
t_class *recorder_class() {
  static t_class *c = [] {
    zek_kernel_init();
    t_class *k = class_new("typedcall_rec", M(recorder_new), nullptr, sizeof(Recorder), nullptr, 0);
    class_addmethod(k, M(record), "rec", ATOM_VARIABLE_RESULT, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}
void *recorder_new(void) { return object_alloc(recorder_class()); }

// Compares floats by bit pattern, so even a difference in the last bit shows; memcpy reads the
// bits without breaking the aliasing rules.
uint32_t bits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

// The zero size and null pointer ask atom_gettext to allocate the text, which is freed here once
// copied.
std::string text(long ac, t_atom *av, long flags = 0) {
  long size = 0;
  char *t = nullptr;
  atom_gettext(ac, av, &size, &t, flags);
  std::string s = t ? t : "";
  sysmem_freeptr(t);
  return s;
}

}  // namespace

TEST(TypedCall, FormatDeliversEveryValueBitExact) {
  void *x = recorder_new();
  t_symbol *rec = gensym("rec");
  // A float passed through variable arguments is promoted to double, so f and d both receive one.
  // Atoms store a float, so 0.1 is expected back as (float)0.1.
  const double d = 0.1;
  t_atom rv;
  /* more arguments than fit in registers, doubles among them */
  ASSERT_EQ(object_method_format(x, rec, &rv, "lfsdlfdlfd", (long)-7, 2.5, gensym("q"), d, (long)INT32_MAX,
                                 -1e-3, 1e30, (long)INT32_MIN, 3.25, 6.0),
            0);
  ASSERT_EQ(g_got.size(), 10u);
  EXPECT_EQ(atom_getlong(&g_got[0]), -7);
  EXPECT_EQ(bits(g_got[1].a_w.w_float), bits(2.5f));
  EXPECT_EQ(g_got[2].a_w.w_sym, gensym("q"));
  EXPECT_EQ(bits(g_got[3].a_w.w_float), bits((float)d));
  EXPECT_EQ(g_got[4].a_w.w_long, INT32_MAX);
  EXPECT_EQ(bits(g_got[5].a_w.w_float), bits(-1e-3f));
  EXPECT_EQ(bits(g_got[6].a_w.w_float), bits(1e30f));
  EXPECT_EQ(g_got[7].a_w.w_long, INT32_MIN);
  EXPECT_EQ(bits(g_got[9].a_w.w_float), bits(6.0f));
  EXPECT_EQ(rv.a_w.w_long, 10);
  object_free(x);
}

TEST(TypedCall, ArrayFormsOnAndOffTheStack) {
  void *x = recorder_new();
  t_symbol *rec = gensym("rec");
  t_atom rv;
  // The lengths lie on both sides of 2048, so short and long arrays are each sent.
  for (long n : {3L, 2048L, 2049L, 5000L}) {
    std::vector<double> dv(n);
    std::vector<t_atom_long> lv(n);
    for (long i = 0; i < n; i++) {
      // Values such as 1/3 have no exact float, so the rounding is tested too; the longs below
      // start at -100000 and turn positive at i = 13.
      dv[i] = 1.0 / (double)(i + 3);
      lv[i] = (t_atom_long)(i * 7919 - 100000);
    }
    ASSERT_EQ(object_method_double_array(x, rec, n, dv.data(), &rv), 0);
    EXPECT_EQ(rv.a_w.w_long, n);
    ASSERT_EQ((long)g_got.size(), n);
    bool exact = true;
    for (long i = 0; i < n; i++) exact &= g_got[i].a_type == ATOM_FLOAT && bits(g_got[i].a_w.w_float) == bits((float)dv[i]);
    EXPECT_TRUE(exact) << n;
    object_method_long_array(x, rec, n, lv.data(), &rv);
    ASSERT_EQ((long)g_got.size(), n);
    EXPECT_EQ(g_got[n - 1].a_w.w_long, lv[n - 1]);
  }
  // Values above 127 tell unsigned from signed: 200 read as a signed char would be 200 - 256 =
  // -56.
  unsigned char c[] = {200, 0, 255};
  object_method_char_array(x, rec, 3, c, &rv);
  EXPECT_EQ(g_got[0].a_w.w_long, 200);
  object_method_char(x, rec, 200, &rv);
  EXPECT_EQ(g_got[0].a_w.w_long, 200); /* not -56 */
  object_method_double(x, rec, 0.3, &rv);
  EXPECT_EQ(bits(g_got[0].a_w.w_float), bits(0.3f));
  object_free(x);
}

TEST(TypedCall, DirectCalls) {
  EXPECT_EQ(call_method_long(nullptr, nullptr, gensym("x"), 5, nullptr), -2);
  t_atom rv;
  EXPECT_EQ(call_method_float(M(record), nullptr, gensym("direct"), 1.5f, &rv), 0);
  EXPECT_EQ(g_sel, gensym("direct"));
  EXPECT_EQ(bits(g_got[0].a_w.w_float), bits(1.5f));
  t_symbol *syms[] = {gensym("a"), gensym("b")};
  // S takes a count and an array, the space takes nothing and l takes one long: 2 + 1 = 3 atoms.
  call_method_format(M(record), nullptr, gensym("f"), nullptr, "S l", 2L, syms, 9L);
  ASSERT_EQ(g_got.size(), 3u);
  EXPECT_EQ(g_got[1].a_w.w_sym, gensym("b"));
  EXPECT_EQ(g_got[2].a_w.w_long, 9);
}

TEST(AtomFormat, SetformatLettersAndCapacity) {
  zek_kernel_init();
  long ac = 0;
  t_atom *av = nullptr;
  // z takes a C string, and a null one becomes the symbol <NULL> instead of being read.
  atom_setformat(&ac, &av, "ls z", 5L, gensym("x"), (const char *)nullptr);
  ASSERT_EQ(ac, 3);
  EXPECT_EQ(text(ac, av), "5 x <NULL>");
  sysmem_freeptr(av);

  t_atom one[1];
  // With a caller's array, ac is the room on entry and the count on return: two values into one
  // place leaves 1.
  ac = 1;
  av = one;
  atom_setformat(&ac, &av, "ll", 1L, 2L);
  EXPECT_EQ(ac, 1);
  EXPECT_EQ(one[0].a_w.w_long, 1);

  std::vector<t_atom_long> many(3000, 4);
  ac = 0;
  av = nullptr;
  // Asks for 3000 + 1 values; the result is cut at the capacity, and the block is exactly that
  // long.
  atom_setformat(&ac, &av, "Ll", 3000L, many.data(), 9L);
  EXPECT_EQ(ac, ATOM_SETFORMAT_CAPACITY);
  EXPECT_EQ(sysmem_ptrsize(av), ATOM_SETFORMAT_CAPACITY * (long)sizeof(t_atom));
  sysmem_freeptr(av);

  ac = 0;
  av = nullptr;
  atom_setformat(&ac, &av, "xyz?", (const char *)"only");
  EXPECT_EQ(text(ac, av), "only"); /* other letters take no argument */
  sysmem_freeptr(av);
  ac = 0;
  av = nullptr;
  // No letter here makes an atom, so nothing is allocated and there is nothing to free.
  atom_setformat(&ac, &av, "q-");
  EXPECT_EQ(ac, 0);
  EXPECT_EQ(av, nullptr);
}

TEST(AtomFormat, GetformatStopsWhenAtomsRunOut) {
  zek_kernel_init();
  t_atom av[2];
  atom_setlong(av, 7);
  atom_setfloat(av + 1, 2.5);
  t_atom_long l = 0;
  double d = 0;
  atom_getformat(2, av, "ld", &l, &d);
  EXPECT_EQ(l, 7);
  EXPECT_EQ(d, 2.5);
  t_atom_long a = 0, b = 0, c = -1;
  // The float 2.5 read as a long is cut to 2; the third letter has no atom left, so c keeps its
  // -1.
  atom_getformat(2, av, "lll", &a, &b, &c);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, -1);
  float f[4] = {0, 0, 0, -1};
  // Four floats are asked for but two atoms exist, so f[3] keeps its marker.
  atom_getformat(2, av, "F", 4L, f);
  EXPECT_EQ(f[1], 2.5f);
  EXPECT_EQ(f[3], -1);
}

TEST(AtomFormat, FillAndReadFunctionsReportShortArrays) {
  t_atom av[5];
  t_atom_long five[5] = {1, 2, 3, 4, 5};
  // Five values do not fit three atoms, which gives -1; three values into five atoms below is no
  // error.
  EXPECT_EQ(atom_setlong_array(3, av, 5, five), -1);
  EXPECT_EQ(atom_setlong_array(5, av, 3, five), 0);
  double out[2];
  atom_setfloat(av, 0.1);
  // Reports -1 because only two of three atoms fit, yet those are still copied. out[0] is the
  // float 0.1 widened, which differs from the double 0.1.
  EXPECT_EQ(atom_getdouble_array(3, av, 2, out), -1);
  EXPECT_EQ(out[0], (double)0.1f);
}

TEST(AtomFormat, GettextQuotingSeparatorsAndFloats) {
  zek_kernel_init();
  auto sym = [](const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
  };
  auto lng = [](long n) {
    t_atom a;
    atom_setlong(&a, (t_atom_long)n);
    return a;
  };
  auto flt = [](double f) {
    t_atom a;
    atom_setfloat(&a, f);
    return a;
  };
  t_atom comma;
  comma.a_type = ATOM_COMMA;
  t_atom dsym;
  dsym.a_type = ATOM_DOLLAR_SYMBOL;
  // The symbol is stored without its dollar sign: "1 x" is rendered as $1 x, in quotes because of
  // the space.
  dsym.a_w.w_sym = gensym("1 x");
  struct Case {
    std::vector<t_atom> atoms;
    long flags;
    const char *text;
  };
  // A comma joins the word before it. By default a float drops its trailing zeros but keeps the
  // point, so 1.0 gives "1."; KEEPZEROS leaves six decimals, and PRECISE writes 100 with no point.
  const Case cases[] = {
      {{sym("foo"), lng(1), flt(2.5)}, 0, "foo 1 2.5"},
      {{sym("a"), comma, sym("b")}, 0, "a, b"},
      {{sym("x y")}, 0, "\"x y\""},
      {{sym(";")}, 0, "\\;"},
      {{sym("a\\b\"c")}, ATOM_GETTEXT_QUOTE, "\"a\\\\b\\\"c\""},
      {{sym("a;b")}, ATOM_GETTEXT_NOQUOTE, "a;b"},
      {{lng(1), lng(2)}, ATOM_GETTEXT_COMMASEP, "1, 2"},
      {{dsym}, 0, "\"$1 x\""},
      {{flt(1.0)}, 0, "1."},
      {{flt(0.5)}, 0, "0.5"},
      {{flt(0.5)}, ATOM_GETTEXT_KEEPZEROS, "0.500000"},
      {{flt(2.0)}, ATOM_GETTEXT_TWODECIMALS, "2."},
      {{flt(100.0)}, ATOM_GETTEXT_PRECISE, "100"},
      {{flt(1.5e10)}, ATOM_GETTEXT_PRECISE, "1.5e+10"},
      {{flt(0.1)}, ATOM_GETTEXT_PRECISE, "0.1"},
  };
  for (const Case &c : cases) EXPECT_EQ(text((long)c.atoms.size(), (t_atom *)c.atoms.data(), c.flags), c.text);

  t_atom n = lng(12345);
  char small[4];
  // Four bytes hold three characters and the terminator, so 12345 is cut to 123 in the caller's
  // buffer.
  long size = sizeof small;
  char *t = small;
  atom_gettext(1, &n, &size, &t, 0);
  EXPECT_STREQ(small, "123");

  std::string longname(20000, 'q');
  t_atom big = sym(longname.c_str());
  EXPECT_EQ(text(1, &big), longname);

  t_atom objs[2];
  atom_setobj(objs, nullptr);
  atom_setobj(objs + 1, string_new("held text"));
  EXPECT_EQ(text(2, objs), "<nogood_object> held text");
  // Rendering the string did not take it over, so it is freed here.
  object_free(objs[1].a_w.w_obj);

  size = 0;
  t = nullptr;
  EXPECT_EQ(atom_gettext(-1, objs, &size, &t, 0), -1);
  EXPECT_EQ(atom_gettext(1, nullptr, &size, &t, 0), -1);
}

TEST(AtomFormat, SetparseCountsThenFills) {
  zek_kernel_init();
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, "1 2.5 foo");
  ASSERT_EQ(ac, 3);
  EXPECT_EQ(av[0].a_type, ATOM_LONG);
  EXPECT_EQ(av[1].a_type, ATOM_FLOAT);
  EXPECT_EQ(av[2].a_w.w_sym, gensym("foo"));
  EXPECT_EQ(sysmem_ptrsize(av), 3 * (long)sizeof(t_atom));
  sysmem_freeptr(av);
  t_atom two[2];
  // Room for two atoms: the third word is dropped and the count stays 2.
  ac = 2;
  av = two;
  atom_setparse(&ac, &av, "1 2.5 foo");
  EXPECT_EQ(ac, 2);
  ac = 5;
  atom_setparse(&ac, &av, "");
  EXPECT_EQ(ac, 0);

  void *x = recorder_new();
  t_atom rv;
  // Filled beforehand, so an empty g_got proves that record ran with no atoms rather than not at
  // all.
  g_got.assign(3, t_atom{});
  EXPECT_EQ(object_method_parse(x, gensym("rec"), "", &rv), 0);
  EXPECT_TRUE(g_got.empty()); /* sent, with no atoms */
  object_method_parse(x, gensym("rec"), "a \"b c\" 3", &rv);
  ASSERT_EQ(g_got.size(), 3u);
  EXPECT_EQ(g_got[1].a_w.w_sym, gensym("b c"));
  object_free(x);
}

TEST(AtomFormat, SetparseGivesEveryAtomOfShortAndLongTexts) {
  zek_kernel_init();
  /* around the number of atoms read into a local array first */
  for (long n : {1L, 2L, 31L, 32L, 33L, 64L, 500L}) {
    std::string text;
    // Cycles through long, float and symbol: 0 gives "0", 1 gives "1.5", 2 gives "w2", so a lost
    // or shifted atom shows up as a wrong type or value.
    for (long i = 0; i < n; i++) text += (i % 3 == 0 ? std::to_string(i) : i % 3 == 1 ? std::to_string(i) + ".5" : "w" + std::to_string(i)) + " ";
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text.c_str());
    ASSERT_EQ(ac, n) << text;
    // The block must fit exactly, however many atoms the text held.
    EXPECT_EQ(sysmem_ptrsize(av), n * (long)sizeof(t_atom));
    for (long i = 0; i < n; i++) {
      if (i % 3 == 0) EXPECT_EQ(atom_getlong(av + i), i);
      else if (i % 3 == 1) EXPECT_DOUBLE_EQ(atom_getfloat(av + i), i + 0.5);
      else EXPECT_EQ(atom_getsym(av + i), gensym(("w" + std::to_string(i)).c_str()));
    }
    sysmem_freeptr(av);
  }
}

TEST(AtomFormat, TextReadsBackAsTheSameAtoms) {
  zek_kernel_init();
  t_atom av[6];
  // Each symbol holds something the parser treats specially when bare: a space, a semicolon, a
  // backslash with quotes, a leading dollar sign.
  atom_setsym(av, gensym("with space"));
  atom_setsym(av + 1, gensym("semi;colon"));
  atom_setsym(av + 2, gensym("back\\slash \"q\""));
  atom_setlong(av + 3, -3);
  // 0.125 is exact in binary and short in decimal, so its text loses nothing.
  atom_setfloat(av + 4, 0.125);
  atom_setsym(av + 5, gensym("$dollar"));
  std::string t = text(6, av);
  long ac = 0;
  t_atom *back = nullptr;
  atom_setparse(&ac, &back, t.c_str());
  ASSERT_EQ(ac, 6) << t;
  for (int i = 0; i < 6; i++) {
    // The type is checked as well, so "$dollar" has to come back as a plain symbol.
    EXPECT_EQ(back[i].a_type, av[i].a_type) << t;
    EXPECT_EQ(atom_equal(back + i, av + i), 1) << i << ": " << t;
  }
  sysmem_freeptr(back);
}
