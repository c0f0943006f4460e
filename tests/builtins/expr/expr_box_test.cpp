/*
 * Builds expression and conditional boxes from text, feeds their inlets and compares what leaves
 * their outlets with expected lines. A Receiver wired to an outlet turns each message into text,
 * and take() hands over and empties that record, so one box can be checked in stages. Console
 * output is captured separately, since refused input and bad expressions show up there and not at
 * an outlet. Boxes are freed before the Receivers they are wired to go out of scope.
 */
#include <gtest/gtest.h>

#include <vector>

#include "builtins/expr/expr_box.h"
#include "tests/support/atom_words.h"
#include "tests/support/console_capture.h"

namespace {

/* Receiver fixture: writes every message it gets as one line of text. */
struct Recorder {
  // Has to stay the first member: the kernel handles the object as a t_object pointer, and the
  // same address is used as a Recorder.
  t_object ob;
  // Points into the owning Receiver; the Recorder does not own the vector.
  std::vector<std::string> *got;
};

template <class F>
method as_fn(F f) {
  // The detour through void (*)(void) is the generic function pointer type that GCC and Clang
  // accept in such casts without a warning about mismatched signatures.
  return (method)(void (*)(void))f;
}

// Floats go through %g, so 2.5 reads "2.5" and 7.0 reads "7". An atom of another type shows as '?'
// and its type number instead of being dropped.
std::string atom_text(const t_atom &a) {
  char buf[64];
  if (a.a_type == ATOM_LONG) snprintf(buf, sizeof buf, "%d", (int)a.a_w.w_long);
  else if (a.a_type == ATOM_FLOAT) snprintf(buf, sizeof buf, "%g", (double)a.a_w.w_float);
  else if (a.a_type == ATOM_SYMBOL) snprintf(buf, sizeof buf, "%s", a.a_w.w_sym->s_name);
  else snprintf(buf, sizeof buf, "?%d", a.a_type);
  return buf;
}
void rec_int(Recorder *x, long n) { x->got->push_back("int " + std::to_string(n)); }
void rec_float(Recorder *x, double f) {
  char buf[64];
  snprintf(buf, sizeof buf, "float %g", f);
  x->got->push_back(buf);
}
void rec_bang(Recorder *x) { x->got->push_back("bang"); }
// Serves both "list" and "anything"; the selector opens the line, which is how "list 2.5 7" and
// "big 12" come about.
void rec_anything(Recorder *x, t_symbol *s, long argc, t_atom *argv) {
  std::string line = s->s_name;
  for (long i = 0; i < argc; i++) line += " " + atom_text(argv[i]);
  x->got->push_back(line);
}

// Owns one Recorder and the lines it writes. The Recorder keeps the address of got, so a copied or
// moved Receiver would share the object and free it twice.
struct Receiver {
  Recorder *r;
  std::vector<std::string> got;
  Receiver() {
    // The class is registered once, on the first Receiver, and reused by the later ones. The
    // kernel has to be initialised before class_new, so that happens in the same step.
    static t_class *c = [] {
      zek_kernel_init();
      t_class *k = class_new("expr_test_recorder", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
      class_addmethod(k, as_fn(rec_int), "int", ATOM_LONG, 0);
      class_addmethod(k, as_fn(rec_float), "float", ATOM_FLOAT, 0);
      class_addmethod(k, as_fn(rec_bang), "bang", 0);
      class_addmethod(k, as_fn(rec_anything), "list", ATOM_VARIABLE, 0);
      class_addmethod(k, as_fn(rec_anything), "anything", ATOM_VARIABLE, 0);
      return k;
    }();
    r = (Recorder *)object_alloc(c);
    r->got = &got;
  }
  // The destructor body runs before got is destroyed, so the Recorder's pointer stays valid for as
  // long as the Recorder exists.
  ~Receiver() { object_free(r); }
  t_object *obj() { return &r->ob; }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    // Swapping hands the lines out and leaves got empty, so the next take() returns just what
    // arrived since.
    out.swap(got);
    return out;
  }
};

using Lines = std::vector<std::string>;

// Returns null when the text does not compile. The atoms live in a local vector and are gone on
// return, so the box cannot rely on them later.
t_object *make_expr(const char *text) {
  std::vector<t_atom> a = text_atoms(text);
  return (t_object *)c_expr_new(gensym("expr"), (long)a.size(), a.data());
}
t_object *make_if(const char *text) {
  std::vector<t_atom> a = text_atoms(text);
  return (t_object *)ifthen_new(gensym("if"), (long)a.size(), a.data());
}

t_inlet *inlet(t_object *x, long n) { return (t_inlet *)inlet_nth(x, n); }

TEST(ExprBox, TwoInletsOneOutletAndTheHotLeftInlet) {
  ConsoleCapture cap;
  Receiver out;
  t_object *x = make_expr("$i1 + $i2");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 2);
  EXPECT_EQ(outlet_count(x), 1);
  outlet_add(outlet_nth(x, 0), out.obj());
  // A value to the right inlet is stored without sending anything. The 4 on the left then gives 4
  // + 3 = 7, and bang repeats it from the stored values.
  inlet_int(inlet(x, 1), 3);
  EXPECT_TRUE(out.take().empty()) << "the right inlet is cold";
  typedmess(x, gensym("int"), 1, text_atoms("4").data());
  typedmess(x, gensym("bang"), 0, nullptr);
  EXPECT_EQ(out.take(), (Lines{"int 7", "int 7"}));
  char cold = 0;
  // The box answers through the pointer: 1 in the byte means inlet 1 does not trigger.
  object_method(x, gensym("inletinfo"), nullptr, 1L, &cold);
  EXPECT_EQ(cold, 1);
  object_free(x);
}

TEST(ExprBox, ListFillsTheRightInletsFirst) {
  ConsoleCapture cap;
  Receiver out;
  // The subtraction shows which element goes where: 5 - 6 gives -1, while swapped slots would give
  // 1. The sum alone could not tell.
  for (const char *text : {"$i1 + $i2", "$i1 - $i2"}) {
    t_object *x = make_expr(text);
    ASSERT_NE(x, nullptr);
    outlet_add(outlet_nth(x, 0), out.obj());
    std::vector<t_atom> list = text_atoms("5 6");
    stdlist(x, gensym("list"), 2, list.data());
    object_free(x);
  }
  EXPECT_EQ(out.take(), (Lines{"int 11", "int -1"}));
}

TEST(ExprBox, UnnamedSlotLeftOfANamedOneGetsAnIntegerInlet) {
  ConsoleCapture cap;
  Receiver out;
  t_object *x = make_expr("$i3 * 2 + $i1");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 3);
  outlet_add(outlet_nth(x, 0), out.obj());
  // Slot numbers start at 1 and inlet numbers at 0, so inlet 2 is $i3: 5 * 2 + 1 = 11. The 100 on
  // inlet 1 must not appear in that.
  inlet_int(inlet(x, 2), 5);
  inlet_int(inlet(x, 1), 100); /* a slot no '$' names: kept out of the result */
  typedmess(x, gensym("int"), 1, text_atoms("1").data());
  EXPECT_EQ(out.take(), (Lines{"int 11"}));
  EXPECT_EQ(cap.texts(), Lines{});
  object_free(x);
}

TEST(ExprBox, InletsConvertToTheirDeclaredKind) {
  ConsoleCapture cap;
  Receiver out;
  t_object *f = make_expr("$f1 / 2");
  t_object *i = make_expr("$i1 / 2");
  t_object *s = make_expr("$f1 + $s2[0] + $i3");
  ASSERT_TRUE(f && i && s);
  EXPECT_EQ(inlet_count(s), 3);
  outlet_add(outlet_nth(f, 0), out.obj());
  outlet_add(outlet_nth(i, 0), out.obj());
  // The slot's kind decides the arithmetic: 3 becomes 3.0 and gives 1.5, while 3.7 is cut to 3
  // before an integer division gives 1.
  typedmess(f, gensym("int"), 1, text_atoms("3").data());
  typedmess(i, gensym("float"), 1, text_atoms("3.7").data());
  EXPECT_EQ(out.take(), (Lines{"float 1.5", "int 1"}));
  /* a symbol inlet takes symbols only; numbers into it are refused */
  typedmess(s, gensym("sm1"), 1, text_atoms("5").data());
  typedmess(s, gensym("in1"), 1, text_atoms("5").data());
  typedmess(s, gensym("in12"), 1, text_atoms("5").data());
  EXPECT_EQ(cap.texts(), (Lines{"list: inlet 2 expects a symbol", "expr_integer: bad type for inlet 2",
                                "doesn't understand \"in12\""}));
  object_free(f);
  object_free(i);
  object_free(s);
}

TEST(ExprBox, ResultsOtherThanNumbersAndFailuresSendNothing) {
  ConsoleCapture cap;
  Receiver out;
  // The zero division posts its error without ending the evaluation, so the missing table is
  // reported as well; the failed result then never reaches the outlet.
  t_object *x = make_expr("$i1 / 0 + nosuch[0]");
  ASSERT_NE(x, nullptr);
  outlet_add(outlet_nth(x, 0), out.obj());
  typedmess(x, gensym("int"), 1, text_atoms("3").data());
  EXPECT_TRUE(out.take().empty());
  EXPECT_EQ(cap.texts(), (Lines{"divide by zero detected", "no such table \"nosuch\""}));
  object_free(x);
}

TEST(ExprBox, CreationErrors) {
  ConsoleCapture cap;
  EXPECT_EQ(make_expr(""), nullptr);
  EXPECT_EQ(make_expr("$s1"), nullptr);
  EXPECT_EQ(make_expr("1 +"), nullptr);
  Lines errors;
  // A parse error also prints its tokens as ordinary lines, so the comparison keeps just the error
  // kind.
  for (auto &l : cap.lines())
    if (l.kind == 1) errors.push_back(l.text);
  EXPECT_EQ(errors, (Lines{"missing an expression", "tables need left bracket", "missing operand"}));
}

TEST(ExprBox, AssistTexts) {
  ConsoleCapture cap;
  t_object *x = make_expr("$i1 + $f2");
  char text[256];
  // The 1L asks about inlets and the 2L below about outlets, followed by the index. The text
  // offers every kind for the slot, whatever the expression declared: inlet 1 is $f2 here, yet $i2
  // and $s2 are listed.
  object_method(x, gensym("assist"), nullptr, 1L, 0L, text);
  EXPECT_STREQ(text, " Evaluate Expression, int $i1, float $f1, table $s1");
  object_method(x, gensym("assist"), nullptr, 1L, 1L, text);
  EXPECT_STREQ(text, "int $i2, float $f2, table $s2");
  object_method(x, gensym("assist"), nullptr, 2L, 0L, text);
  EXPECT_STREQ(text, " Expression Result");
  object_free(x);
}

TEST(ExprBox, TextOfTheArguments) {
  ConsoleCapture cap;
  t_atom a[6];
  atom_setlong(&a[0], -3);
  atom_setfloat(&a[1], 2.5);
  atom_setsym(&a[2], gensym("+"));
  a[3].a_type = ATOM_SEMICOLON;
  a[4].a_type = ATOM_SYMBOL_DEFAULT;
  a[5].a_type = ATOM_OBJECT;
  char text[256];
  // Each atom is followed by a blank and floats are written with six decimals. The last two atoms
  // add no text.
  argstostr(6, a, text, sizeof text);
  EXPECT_STREQ(text, "-3 2.500000 + ; ");
  EXPECT_EQ(cap.texts(), (Lines{"argstostr: wrong type 4"}));
  cap.clear();
  // The room of 10 includes the terminating zero, which leaves nine characters: "-3 2.5000".
  argstostr(3, a, text, 10);
  EXPECT_STREQ(text, "-3 2.5000") << "cut where the room ends";
  EXPECT_EQ(cap.texts(), (Lines{"expr: args truncated"}));
  cap.clear();
  std::vector<t_atom> many(200);
  for (t_atom &m : many) atom_setsym(&m, gensym("1+"));
  // The final -3 would complete the sum if the whole text fitted, so the null result comes from
  // the cut. At three characters an atom, 199 atoms need nearly 600 bytes.
  many.back() = a[0];
  t_object *x = (t_object *)c_expr_new(gensym("expr"), (long)many.size(), many.data());
  EXPECT_EQ(x, nullptr) << "256 bytes hold the text; the rest is cut";
  EXPECT_EQ(cap.texts()[0], "expr: args truncated");
}

TEST(ExprPublished, NewReportsKindsAndEvalMatchesTypes) {
  ConsoleCapture cap;
  std::vector<t_atom> text = text_atoms("$i1 + $f2 * 2 + $s3[0] + $~4");
  t_atom types[9];
  // Filled with a pattern so that an entry expr_new leaves unwritten cannot pass for the 0
  // expected in an unused slot.
  memset(types, 0x55, sizeof types);
  t_object *x = expr_new((long)text.size(), text.data(), types);
  ASSERT_NE(x, nullptr);
  const short want[9] = {ATOM_LONG, ATOM_FLOAT, ATOM_SYMBOL, 4, 0, 0, 0, 0, 0};
  for (int i = 0; i < 9; i++) EXPECT_EQ(types[i].a_type, want[i]) << i;
  // Unlike the box, an object from expr_new does not grow inlets for its four slots and has no
  // outlet; values come in through expr_eval.
  EXPECT_EQ(inlet_count(x), 1);
  EXPECT_EQ(outlet_count(x), 0);
  object_free(x);

  std::vector<t_atom> t2 = text_atoms("$f1 * 2");
  x = expr_new((long)t2.size(), t2.data(), nullptr);
  t_atom r;
  // The argument must match the slot's declared type: 3.5 * 2 gives 7. The integer 3 in the next
  // call is not converted, or the result would be 6.
  EXPECT_EQ(expr_eval(x, 1, text_atoms("3.5").data(), &r), 1);
  EXPECT_EQ(r.a_type, ATOM_FLOAT);
  EXPECT_EQ(r.a_w.w_float, 7.f);
  EXPECT_EQ(expr_eval(x, 1, text_atoms("3").data(), &r), 1) << "an integer does not fit a float slot";
  EXPECT_EQ(r.a_w.w_float, 7.f);
  // With no arguments the result is 0, so the 3.5 from the first call is not carried over.
  EXPECT_EQ(expr_eval(x, 0, nullptr, &r), 1);
  EXPECT_EQ(r.a_w.w_float, 0.f);
  EXPECT_EQ(expr_eval(x, 1, text_atoms("1.5").data(), &r), 1) << "the slot is still a float slot";
  EXPECT_EQ(r.a_w.w_float, 3.f);
  object_free(x);

  std::vector<t_atom> bad = text_atoms("1 +");
  EXPECT_EQ(expr_new((long)bad.size(), bad.data(), nullptr), nullptr);
  // A valid object of another class is refused with 0 and an error, not evaluated.
  Receiver notexpr;
  EXPECT_EQ(expr_eval(notexpr.obj(), 0, nullptr, &r), 0);
  Lines errors;
  for (auto &l : cap.lines())
    if (l.kind == 1) errors.push_back(l.text);
  EXPECT_EQ(errors, (Lines{"missing operand", "bad expression 1 + ", "invalid object for expr_eval"}));
}

TEST(IfBox, ThenAndElseOutOfTheLeftOutlet) {
  ConsoleCapture cap;
  Receiver out;
  // Values are filled in when the message is sent: 12 passes the test and gives "big 12", 3 fails
  // it and gives "small".
  t_object *x = make_if("$i1 > 10 then big $i1 else small");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 1);
  EXPECT_EQ(outlet_count(x), 1);
  outlet_add(outlet_nth(x, 0), out.obj());
  typedmess(x, gensym("int"), 1, text_atoms("12").data());
  typedmess(x, gensym("int"), 1, text_atoms("3").data());
  EXPECT_EQ(out.take(), (Lines{"big 12", "small"}));
  object_free(x);
}

TEST(IfBox, Out2GoesOutOfTheRightOutletOnly) {
  ConsoleCapture cap;
  Receiver left, right;
  // "out2" adds the second outlet. With no "else", a false condition sends nothing, so the 5
  // leaves both outlets silent.
  t_object *x = make_if("$i1 == $i2 then out2 bang");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 2);
  EXPECT_EQ(outlet_count(x), 2);
  outlet_add(outlet_nth(x, 0), left.obj());
  outlet_add(outlet_nth(x, 1), right.obj());
  inlet_int(inlet(x, 1), 4);
  typedmess(x, gensym("int"), 1, text_atoms("4").data());
  typedmess(x, gensym("int"), 1, text_atoms("5").data());
  EXPECT_EQ(right.take(), (Lines{"bang"}));
  EXPECT_TRUE(left.take().empty());
  object_free(x);
}

TEST(IfBox, SendGoesToTheNamedReceiverWithoutOutlets) {
  ConsoleCapture cap;
  Receiver foo;
  gensym("foo")->s_thing = foo.obj();
  t_object *x = make_if("$i1 then send foo $i1");
  ASSERT_NE(x, nullptr);
  // The message goes to whatever object the name is bound to, so the box needs no outlet of its
  // own.
  EXPECT_EQ(outlet_count(x), 0);
  typedmess(x, gensym("int"), 1, text_atoms("5").data());
  typedmess(x, gensym("int"), 1, text_atoms("0").data());
  EXPECT_EQ(foo.take(), (Lines{"int 5"}));
  // The Receiver is a local and the symbol is not, so the binding must not outlive this test.
  gensym("foo")->s_thing = nullptr;
  object_free(x);
}

TEST(IfBox, FloatTruthReadsTheBits) {
  ConsoleCapture cap;
  Receiver out;
  t_object *a = make_if("$f1 then 1 else 0");
  // 0. * -1. is negative zero. It compares equal to 0, but its sign bit is set, and since the
  // truth test looks at the bits the answer is "yes". Plain 0. has no bit set and counts as false.
  t_object *b = make_if("$f1 * -1. then yes else no");
  ASSERT_TRUE(a && b);
  outlet_add(outlet_nth(a, 0), out.obj());
  outlet_add(outlet_nth(b, 0), out.obj());
  typedmess(a, gensym("float"), 1, text_atoms("0.").data());
  typedmess(b, gensym("float"), 1, text_atoms("0.").data());
  EXPECT_EQ(out.take(), (Lines{"int 0", "yes"}));
  object_free(a);
  object_free(b);
}

TEST(IfBox, MessageDollarsDeclareInlets) {
  ConsoleCapture cap;
  Receiver out;
  // Slots named in the message count as much as those in the condition, and the unnamed slot 1
  // still gets its inlet, which makes three. The 7.9 is cut to 7 for $i3, and a message that
  // starts with a number goes out as a list.
  t_object *x = make_if("1 then $f2 $i3");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 3);
  outlet_add(outlet_nth(x, 0), out.obj());
  inlet_float(inlet(x, 1), 2.5);
  inlet_float(inlet(x, 2), 7.9);
  typedmess(x, gensym("bang"), 0, nullptr);
  EXPECT_EQ(out.take(), (Lines{"list 2.5 7"}));
  // The second element lands on $f2, a float slot that refuses a symbol. The index 1 in the error
  // counts from 0.
  typedmess(x, gensym("set"), 2, text_atoms("1 abc").data());
  EXPECT_EQ(cap.texts(), (Lines{"type conflict, 1, if 2, in 3"}));
  object_free(x);
}

TEST(IfBox, CreationErrorsAndAssist) {
  ConsoleCapture cap;
  EXPECT_EQ(make_if("$i1 > 0"), nullptr);
  EXPECT_EQ(make_if("then 1"), nullptr);
  Lines errors;
  for (auto &l : cap.lines())
    if (l.kind == 1) errors.push_back(l.text);
  // The first box fails with one error and the second with two: its empty condition is first
  // "missing operation" and then reported as a bad expression with no text.
  EXPECT_EQ(errors, (Lines{"if: missing then", "missing operation", "bad expression "}));
  t_object *x = make_if("$i1 then a else out2 b");
  ASSERT_NE(x, nullptr);
  char text[256];
  object_method(x, gensym("assist"), nullptr, 1L, 0L, text);
  EXPECT_STREQ(text, "int = $i1, float = $f1");
  object_method(x, gensym("assist"), nullptr, 2L, 1L, text);
  EXPECT_STREQ(text, " Message if \"out2\" Follows then or else");
  EXPECT_EQ(outlet_count(x), 2);
  object_free(x);
}

}  // namespace

namespace {
TEST(IfBox, ASymbolInletThatGotNothingIsReportedEmpty) {
  ConsoleCapture cap;
  Receiver out;
  // The bang arrives before any symbol, so $s1 has no name to look up or print. The box reports
  // that once and sends neither branch.
  t_object *x = make_if("$s1[0] then yes $s1");
  ASSERT_NE(x, nullptr);
  outlet_add(outlet_nth(x, 0), out.obj());
  typedmess(x, gensym("bang"), 0, nullptr);
  EXPECT_TRUE(out.take().empty());
  Lines errors;
  for (auto &l : cap.lines())
    if (l.kind == 1) errors.push_back(l.text);
  EXPECT_EQ(errors, (Lines{"no string for inlet 0"}));
  object_free(x);
}

TEST(IfBox, SymbolInletsAndTheLeftSymbolMessage) {
  ConsoleCapture cap;
  Receiver out;
  t_object *x = make_if("1 then set $s2 $f3");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 3);
  outlet_add(outlet_nth(x, 0), out.obj());
  inlet_anything(inlet(x, 1), gensym("symbol"), 1, text_atoms("abc").data());
  inlet_float(inlet(x, 2), 1.5);
  typedmess(x, gensym("bang"), 0, nullptr);
  // A symbol on the left inlet triggers the box even though the expression names no slot 1, so the
  // message comes out again unchanged.
  typedmess(x, gensym("symbol"), 1, text_atoms("left").data());
  EXPECT_EQ(out.take(), (Lines{"set abc 1.5", "set abc 1.5"}));
  // The streamed part is evaluated just when the check fails, so indexing the first text cannot
  // touch an empty list.
  EXPECT_TRUE(cap.texts().empty()) << cap.texts()[0];
  object_free(x);
}
}  // namespace
