/* Typed dispatch: argument conversion for every kind and default, the
   call path by word count, and the error texts and kinds. */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/atom_words.h"
#include "tests/support/console_capture.h"
#include "tests/support/dispatch_fixture.h"
#include "zek/zek.h"

extern "C" zfx_record *zfx_setup_anything(const char *classname);

namespace {

// One record serves both classes: messages to obj and to any are read back through rec, so each
// call overwrites what the last one left.
struct Fixture {
  zfx_record *rec;
  t_object *obj;
  t_object *any;
  t_object *target; /* an object bound to the symbol "target" */
};

// Built on first use and kept for the whole run; the tests share these objects and must not free
// them.
Fixture &fixture() {
  static Fixture f = [] {
    ConsoleCapture cap;
    Fixture k;
    k.rec = zfx_setup("dispfix");
    zfx_setup_anything("dispfix_any");
    k.obj = (t_object *)object_new(gensym("nobox"), gensym("dispfix"));
    k.any = (t_object *)object_new(gensym("nobox"), gensym("dispfix_any"));
    k.target = (t_object *)object_new(gensym("nobox"), gensym("dispfix"));
    // Lets the plain word "target" reach the same object as "@target", one through the symbol's
    // binding and the other through an object atom.
    gensym("target")->s_thing = k.target;
    return k;
  }();
  return f;
}

/* "3" long, "2.5" float, "@target" object, anything else a symbol. */
std::vector<t_atom> atoms(const std::vector<std::string> &words) {
  std::vector<t_atom> out;
  for (const std::string &w : words) {
    t_atom a = word_atom(w);
    if (w == "@target") atom_setobj(&a, fixture().target);
    out.push_back(a);
  }
  return out;
}

// Renders the recorded call as one comparable string in which each kind looks different: a long is
// bare, a float ends in f, a symbol is quoted and a count has #. A long 3 and a float 2.5 sent to
// "lf" give "lf 3 2.5f".
std::string arrived(const zfx_record *r) {
  std::string s = r->method ? r->method : "-";
  for (int i = 0; i < r->n; i++) {
    char buf[96];
    const zfx_arg &a = r->args[i];
    switch (a.kind) {
      case 'l': snprintf(buf, sizeof buf, " %ld", a.l); break;
      // Nine significant digits tell any two floats apart, so 0.1 shows up as 0.100000001 once it
      // has been narrowed to float.
      case 'f': snprintf(buf, sizeof buf, " %.9gf", a.f); break;
      case 's': snprintf(buf, sizeof buf, " '%s'", ((t_symbol *)a.p)->s_name); break;
      // Compares the pointer without reading through it, so a wrong object prints as <?> instead
      // of crashing the test.
      case 'o': snprintf(buf, sizeof buf, " %s", a.p == fixture().target ? "<target>" : "<?>"); break;
      case 'n': snprintf(buf, sizeof buf, " #%ld", a.l); break;
      default: snprintf(buf, sizeof buf, " atoms"); break;
    }
    s += buf;
  }
  return s;
}

// A posted line does not rule out a call: with extra arguments, "l" still receives its 1 and a
// line of kind 2 is posted as well.
struct Case {
  const char *selector;
  std::vector<std::string> args;
  const char *call;   /* what arrived, or "-" for no call */
  long kind;          /* kind of the one posted line, or -1 for none */
  const char *posted;
};

// For most rows the selector spells the argument kinds its method takes. Floats sent to a long are
// cut toward zero, so 2.9 gives 2 and -2.9 gives -2. A long sent to a float is not squeezed
// through single precision: 16777217 arrives whole, though a float would round it to 16777216.
// Missing trailing arguments are filled in only where the method has defaults, as "lls" with just
// 5 shows; "l" with none is refused.
const Case kCases[] = {
    {"l", {"-5"}, "l -5", -1, ""},
    {"l", {"2.9"}, "l 2", -1, ""},
    {"l", {"-2.9"}, "l -2", -1, ""},
    {"l", {"#1"}, "l 0", -1, ""},
    {"l", {"a"}, "-", 1, "bad arguments for message \"l\""},
    {"l", {"1", "2"}, "l 1", 2, "dispfix: extra arguments for message \"l\""},
    {"l", {}, "-", 1, "missing arguments for message \"l\""},
    {"f", {"2.5"}, "f 2.5f", -1, ""},
    {"f", {"0.1"}, "f 0.100000001f", -1, ""},
    {"f", {"16777217"}, "f 16777217f", -1, ""},
    {"f", {"#2"}, "f 0f", -1, ""},
    {"f", {"a"}, "-", 0, "dispfix: bad arguments for message \"f\""},
    {"s", {"abc"}, "s 'abc'", -1, ""},
    {"s", {"3"}, "-", 0, "dispfix: bad arguments for message \"s\""},
    {"o", {"@target"}, "o <target>", -1, ""},
    {"o", {"target"}, "o <target>", -1, ""},
    {"o", {"nobody_bound"}, "-", 1, "nobody_bound: no such object"},
    {"o", {"3"}, "-", 1, "bad arguments for message \"o\""},
    {"lf", {"3", "2.5"}, "lf 3 2.5f", -1, ""},
    /* a float past the integer range (here past a float's, so infinite) is held to it */
    {"lf", {"-500000000000000000000000000000000000000000000000.5", "2.5"}, "lf -2147483648 2.5f", -1, ""},
    {"lf", {"3000000000.5", "2.5"}, "lf 2147483647 2.5f", -1, ""},
    {"fl", {"2.5", "-7"}, "fl 2.5f -7", -1, ""},
    {"ff", {"1.5", "-0.25"}, "ff 1.5f -0.25f", -1, ""},
    {"flf", {"1.5", "9", "2.5"}, "flf 1.5f 9 2.5f", -1, ""},
    {"sf", {"x", "4"}, "sf 'x' 4f", -1, ""},
    {"lfs", {"1", "2.5", "q"}, "lfs 1 2.5f 'q'", -1, ""},
    {"of", {"@target", "1.5"}, "-", 1, "of: 36: unknown argument combination"},
    {"lls", {"5"}, "lls 5 0 ''", -1, ""},
    {"lls", {"5", "6", "z"}, "lls 5 6 'z'", -1, ""},
    {"lls", {"a"}, "-", 1, "bad arguments for message \"lls\""},
    {"fdef", {}, "fdef 0f", -1, ""},
    {"f3", {"1.5", "2.5", "3.5"}, "f3 1.5f 2.5f 3.5f", -1, ""},
    {"l7", {"1", "2", "3", "4", "5", "6", "-7"}, "l7 1 2 3 4 5 6 -7", -1, ""},
    {"mix7", {"1", "2.5", "a", "4", "5.5", "6", "b"}, "mix7 1 2.5f 'a' 4 5.5f 6 'b'", -1, ""},
    {"ffffl", {"1.5", "2.5", "3.5", "4.5", "9"}, "ffffl 1.5f 2.5f 3.5f 4.5f 9", -1, ""},
    {"f7", {"1", "2", "3", "4", "5", "6", "7"}, "-", 1, "message too long (\"f7\")"},
    {"var", {"1", "a"}, "var 'var' #2 atoms", -1, ""},
    {"var", {}, "var 'var' #0 atoms", -1, ""},
    {"hidden", {"1"}, "-", 3, "unknown message argument type"},
    {"nosuch", {"1"}, "-", 1, "doesn't understand \"nosuch\""},
};

TEST(Dispatch, EveryArgumentKindArrivesAsTyped) {
  Fixture &f = fixture();
  for (const Case &c : kCases) {
    // A fresh capture for each row, so the lines counted below belong to this row alone.
    ConsoleCapture cap;
    std::vector<t_atom> av = atoms(c.args);
    // Both fields need clearing: a stale method would pass for a call in rows that expect "-", and
    // a stale count would append old arguments to it.
    f.rec->method = nullptr;
    f.rec->n = 0;
    typedmess(f.obj, gensym(c.selector), (long)av.size(), av.data());
    EXPECT_EQ(arrived(f.rec), c.call) << c.selector;
    auto lines = cap.lines();
    if (c.kind < 0) {
      EXPECT_TRUE(lines.empty()) << c.selector << ": " << (lines.empty() ? "" : lines[0].text);
    } else {
      // Stops the whole test on a mismatch, since lines[0] may not exist.
      ASSERT_EQ(lines.size(), 1u) << c.selector;
      EXPECT_EQ(lines[0].kind, c.kind) << c.selector;
      EXPECT_EQ(lines[0].text, c.posted) << c.selector;
    }
  }
}

// Puts an integer between two floating-point arguments, where a mix-up in how the two kinds are
// passed would shift or corrupt a neighbour.
TEST(Dispatch, DoublesArriveBitExactBesideIntegers) {
  Fixture &f = fixture();
  t_atom av[3];
  atom_setfloat(&av[0], 0.1);
  // The lowest 32-bit integer, written as a subtraction because 2147483648 does not fit an int.
  atom_setlong(&av[1], -2147483647 - 1);
  // Close to the largest finite float, about 3.4028e38, so narrowing keeps it finite.
  atom_setfloat(&av[2], -3.4e38);
  typedmess(f.obj, gensym("flf"), 3, av);
  // The expected values go through float first, because typed dispatch narrows to single precision
  // and then hands over a double.
  double a = (double)0.1f, c = (double)-3.4e38f;
  // Compares bytes, which is stricter than ==; that would take 0.0 and -0.0 as equal.
  EXPECT_EQ(0, memcmp(&f.rec->args[0].f, &a, sizeof a));
  EXPECT_EQ(f.rec->args[1].l, -2147483647L - 1);
  EXPECT_EQ(0, memcmp(&f.rec->args[2].f, &c, sizeof c));
}

TEST(Dispatch, AnythingCatchesUnknownSelectors) {
  Fixture &f = fixture();
  ConsoleCapture cap;
  t_atom av[2];
  atom_setlong(&av[0], 1);
  atom_setlong(&av[1], 2);
  typedmess(f.any, gensym("foo"), 2, av);
  // The catch-all gets the original selector as its first argument and then the atom count, so one
  // method can tell the messages apart.
  EXPECT_EQ(arrived(f.rec), "anything 'foo' #2");
  EXPECT_TRUE(cap.lines().empty());
}

TEST(Dispatch, LookupsRefuseCorruptObjectsAndMissingMethods) {
  Fixture &f = fixture();
  ConsoleCapture cap;
  // zgetfn answers null for an unknown selector and posts nothing; getfn below returns something
  // callable instead.
  EXPECT_EQ(zgetfn(f.obj, gensym("nosuch")), nullptr);
  EXPECT_TRUE(cap.lines().empty());
  method m = getfn(f.obj, gensym("nosuch"));
  ASSERT_NE(m, nullptr);
  // The function getfn hands back can be called like a real method: it returns null, and by then
  // exactly one line has been posted.
  EXPECT_EQ(m(f.obj), nullptr);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].text, "doesn't understand \"nosuch\"");
  cap.clear();
  t_object fake = {nullptr, 0, nullptr, nullptr};
  // A corrupt object gets nullfn, not the null that means a missing method, so code testing only
  // for null would take it as found.
  EXPECT_EQ(zgetfn(&fake, gensym("l")), (method)nullfn);
  EXPECT_EQ(typedmess(&fake, gensym("l"), 0, nullptr), nullptr);
  auto lines = cap.lines();
  // One line from zgetfn and one from typedmess, each naming the call that met the bad object.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].kind, 3);
  EXPECT_EQ(lines[0].text, "zgetfn (l): corrupt object");
  EXPECT_EQ(lines[1].text, "typedmess: l: corrupt object");
}

TEST(Dispatch, ANullSelectorIsReportedNotRead) {
  Fixture &f = fixture();
  ConsoleCapture cap;
  EXPECT_EQ(typedmess(f.obj, nullptr, 0, nullptr), nullptr);
  // Asks the object that has a catch-all, to show that a null selector is turned down and not
  // handed to "anything".
  EXPECT_EQ(typedmess_lookup(f.any, nullptr, 0), nullptr);
  // Calls the result at once, so getfn must return a callable function even for a null selector.
  EXPECT_EQ(getfn(f.obj, nullptr)(f.obj), nullptr);
  /* a method that wants a long, handed a symbol, under no selector */
  t_messlist *m = getml(f.obj, gensym("l"));
  ASSERT_NE(m, nullptr);
  t_atom a;
  atom_setsym(&a, gensym("x"));
  // The entry was found under its real name but is run under none, so the error text has to supply
  // a placeholder for the selector.
  EXPECT_EQ(typedmess_fun(f.obj, m, nullptr, 1, &a), nullptr);
  auto texts = cap.texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "bad message");
  EXPECT_EQ(texts[1], "bad message");
  EXPECT_EQ(texts[2], "bad message");
  EXPECT_EQ(texts[3], "bad arguments for message \"(no selector)\"");
}

TEST(Dispatch, TypedfunSetterAnswersZeroUnlessTheAttributeIsMissing) {
  Fixture &f = fixture();
  ConsoleCapture cap;
  EXPECT_EQ(attr_typedfun_set(f.obj, nullptr, 0, nullptr), -2);
  t_object *attr = attribute_new("tf", gensym("long"), 0, nullptr, nullptr);
  ASSERT_NE(attr, nullptr);
  // Zero does not mean that a setter ran: the two calls together leave one line, saying there was
  // no method object.
  EXPECT_EQ(attr_typedfun_set(f.obj, attr, 0, nullptr), 0);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"attr_typedfun_set: no method object"}));
  object_free(attr);
}

/* Records what object_method passed through its raw words. */
long g_om_long;
double g_om_double;
void *om_long_double(t_object *x, long n, double d) {
  g_om_long = n;
  g_om_double = d;
  return x;
}
void *om_double(t_object *x, double d) {
  g_om_double = d;
  return x;
}
void *om_many(t_object *, long a, long b, long c, long d, long e, long f, long g, long h) {
  // Weights each word by its position: eight ones give 1+2+...+8 = 36, and a word that arrived as
  // zero would lower the sum by its weight.
  return (void *)(a + b * 2 + c * 3 + d * 4 + e * 5 + f * 6 + g * 7 + h * 8);
}

TEST(Dispatch, ObjectMethodPassesWordsAndDoublesThrough) {
  zek_kernel_init();
  t_class *c = class_new("om_fixture", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  // Untyped methods get the caller's words unconverted, so each call below must pass exactly the
  // types in the function's signature.
  class_addmethod(c, (method)om_long_double, "ld", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)om_double, "d", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)om_many, "many", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), c);
  t_object *x = (t_object *)object_alloc(c);
  // The cast makes -9 a full long, matching the parameter that om_long_double reads.
  EXPECT_EQ(object_method(x, gensym("ld"), (long)-9, 0.1), x);
  EXPECT_EQ(g_om_long, -9);
  // Exact equality holds because the double passes through whole; typed dispatch would have
  // narrowed it to float.
  EXPECT_EQ(g_om_double, 0.1);
  object_method(x, gensym("d"), -2.75);
  EXPECT_EQ(g_om_double, -2.75);
  EXPECT_EQ((long)object_method(x, gensym("many"), 1L, 1L, 1L, 1L, 1L, 1L, 1L, 1L), 36);
  // Answered although the class never added a "classname" method.
  EXPECT_EQ(object_method(x, gensym("classname")), gensym("om_fixture"));
  object_method(x, gensym("free"));
}

TEST(Dispatch, ObjectMethodRefusesWhatIsNotAnObject) {
  ConsoleCapture cap;
  /* a symbol may carry a plain record instead of an object */
  struct { void *fn; long magic; } record = {nullptr, 42};
  EXPECT_EQ(object_method(&record, gensym("bang")), nullptr);
  EXPECT_EQ(object_method(nullptr, gensym("bang")), nullptr);
  EXPECT_EQ(object_method(&record, nullptr), nullptr);
  auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "method bang called on invalid object");
  // With a bad object and a null selector together, the selector is what gets reported.
  EXPECT_EQ(lines[2].text, "trying to call NULL method");
}

TEST(Dispatch, TypedCallReturnsResultAtomAndCodes) {
  Fixture &f = fixture();
  ConsoleCapture cap;
  t_atom rv;
  t_atom av[1];
  atom_setsym(&av[0], gensym("s"));
  t_atom arg;
  atom_setsym(&arg, gensym("hey"));
  t_atom list[2] = {av[0], arg};
  // With a null selector the first atom names the method and the rest are its arguments, so "s
  // hey" calls s with 'hey'.
  EXPECT_EQ(object_method_typed(f.obj, nullptr, 2, list, &rv), 0);
  EXPECT_EQ(arrived(f.rec), "s 'hey'");
  EXPECT_EQ(rv.a_type, ATOM_NONE);
  // No selector and no atoms leave nothing to name a method, so the call fails with -1.
  EXPECT_EQ(object_method_typed(f.obj, nullptr, 0, nullptr, &rv), -1);
  EXPECT_EQ(object_method_typed(f.obj, gensym("hidden"), 0, nullptr, &rv), -1);
  EXPECT_EQ(object_method_typed(nullptr, gensym("s"), 0, nullptr, &rv), -1);
}

TEST(FloatShim, CombinationsAndRefusals) {
  Fixture &f = fixture();
  ConsoleCapture cap;
  t_atom av[3];
  atom_setfloat(&av[0], 1.5);
  atom_setlong(&av[1], 4);
  atom_setfloat(&av[2], 2.5);
  t_messlist *flf = typedmess_lookup(f.obj, gensym("flf"), 1);
  // Calls the bare function pointer, with the float, long, float atoms matching the signature of
  // the method.
  ob_funcall(flf->m_fun, f.obj, gensym("flf"), 3, av);
  EXPECT_EQ(arrived(f.rec), "flf 1.5f 4 2.5f");
  // Turns the outer atoms into longs while the function stays the same, so the refusal that
  // follows comes from the atom types alone.
  atom_setlong(&av[0], 1);
  atom_setlong(&av[2], 3);
  EXPECT_EQ(ob_funcall(flf->m_fun, f.obj, gensym("lll"), 3, av), nullptr);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].text, "lll: 273: unknown argument combination");
}

}  // namespace

namespace {
// Returns a different value from m_second so the two bodies differ; identical ones could be folded
// to one address by the linker, and the pointer comparisons below would prove nothing.
void *m_first(t_object *) { return (void *)1; }
void *m_second(t_object *) { return (void *)2; }
}  // namespace

/* Answers about a small class's methods are kept between look-ups: a
   method added, replaced or found in another class must still be seen. */
TEST(Dispatch, FunctionLookupsFollowMethodsAddedAfterAFirstAsk) {
  zek_kernel_init();
  t_class *a = class_new("dispkept_a", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  t_class *b = class_new("dispkept_b", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  ASSERT_TRUE(a && b);
  class_addmethod(b, (method)m_second, "later", 0);
  t_object *x = (t_object *)object_alloc(a), *y = (t_object *)object_alloc(b);
  t_symbol *later = gensym("later");
  // The first round fills the kept answers and the second reads them back. Asking both classes for
  // the same selector in turn would expose an answer kept by selector alone.
  for (int round = 0; round < 2; round++) {
    EXPECT_EQ(zgetfn(x, later), nullptr) << round;
    EXPECT_EQ(zgetfn(y, later), (method)m_second) << round;
  }
  // The kept answer for this class is "not found", so adding the method has to discard it.
  class_addmethod(a, (method)m_first, "later", 0);
  EXPECT_EQ(zgetfn(x, later), (method)m_first);
  EXPECT_EQ(egetfn(x, later), (method)m_first);
  EXPECT_EQ(zgetfn(y, later), (method)m_second);
  /* enough methods to grow the list to a new block */
  for (int i = 0; i < 12; i++) {
    char name[24];
    snprintf(name, sizeof name, "dispkept_m%d", i);
    class_addmethod(a, (method)m_second, name, 0);
    EXPECT_EQ(zgetfn(x, gensym(name)), (method)m_second) << name;
  }
  // The replies for earlier methods must survive the list moving to a larger block.
  EXPECT_EQ(zgetfn(x, later), (method)m_first);
  object_free(x);
  object_free(y);
  EXPECT_EQ(class_free(a), 0);
  EXPECT_EQ(class_free(b), 0);
}

/* An instance made before its class outgrew its method list still finds
   its class, and its methods, once the memory around that list is used
   again: the list it points into is not given back while the class
   lives. */
TEST(Dispatch, AnInstanceMadeBeforeItsClassGrewKeepsItsClass) {
  zek_kernel_init();
  t_class *c = class_new("dispgrown", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  ASSERT_TRUE(c);
  t_object *x = (t_object *)object_alloc(c);
  // Taken before any method is added: the size of the block that x's header points into.
  long first = sysmem_ptrsize(c->c_messlist);
  for (int i = 0; i < 40; i++) {
    char name[24];
    snprintf(name, sizeof name, "dispgrown_m%d", i);
    class_addmethod(c, (method)m_second, name, 0);
  }
  ASSERT_GT(sysmem_ptrsize(c->c_messlist), first) << "the list has moved";
  /* blocks of the first list's size, filled: one of them would be it */
  std::vector<void *> reused;
  for (int i = 0; i < 256; i++) {
    // If that first block had been given back, one of these 256 allocations of the same size would
    // be likely to get it and overwrite it with 0xA5.
    void *p = getbytes((short)first);
    memset(p, 0xA5, (size_t)first);
    reused.push_back(p);
  }
  EXPECT_EQ(object_class(x), c);
  EXPECT_EQ(object_classname(x), gensym("dispgrown"));
  EXPECT_EQ(zgetfn(x, gensym("dispgrown_m0")), (method)m_second);
  // Added long after x was made, so finding it shows that the look-up reaches the class's current
  // list, not just the one x started with.
  EXPECT_EQ(zgetfn(x, gensym("dispgrown_m39")), (method)m_second);
  for (void *p : reused) freebytes(p, (short)first);
  // The instance goes before its class, as its header still points into memory the class keeps.
  object_free(x);
  EXPECT_EQ(class_free(c), 0);
}
