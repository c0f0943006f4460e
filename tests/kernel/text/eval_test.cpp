/*
 * Evaluates lists of atoms and compares the messages that recorder objects received, written as "a
 * L1 | b L2". A receiver is either named in the text and found through its symbol's s_thing, which
 * Bound sets for the length of a test, or passed to the evaluator, and then the text starts with
 * the message itself. Errors are read from the captured console. Some handlers change the list
 * while it is being evaluated, and the last tests cover loading and the stack limit.
 */
#include <gtest/gtest.h>

#include "tests/kernel/text_helpers.h"

namespace {

/* An object bound to a name that records every message it receives as
   "selector args". */
struct Recorder {
  // Has to stay the first field: the same address is used as an object by the kernel and as a
  // Recorder by the method.
  t_object ob;
  // Borrowed from Bound. The record comes from object_alloc, which runs no C++ constructor, so it
  // cannot hold a vector itself.
  std::vector<std::string> *got;
  void (*hook)(Recorder *, t_symbol *);
  // Read by the hooks alone, so a test that sets hook must set this as well.
  void *hook_data;
};

void *recorder_anything(Recorder *x, t_symbol *s, long ac, t_atom *av) {
  std::string line = s->s_name;
  for (long i = 0; i < ac; i++) line += " " + describe(av[i]);
  x->got->push_back(line);
  // Runs after the line is stored, so a hook may clear or grow the list without harming the record
  // of its own message.
  if (x->hook) x->hook(x, s);
  return x;
}

t_class *recorder_class() {
  // The static makes the class once, on first use, and all recorders share it.
  static t_class *c = [] {
    t_class *k = class_new("evalrecorder", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
    class_addmethod(k, (method)(void (*)(void))recorder_anything, "anything", ATOM_VARIABLE, 0);
    return k;
  }();
  return c;
}

/* A recorder bound to a name for the length of a test. */
struct Bound {
  std::vector<std::string> got;
  Recorder *x;
  t_symbol *name;
  explicit Bound(const char *n) : name(gensym(n)) {
    x = (Recorder *)object_alloc(recorder_class());
    x->got = &got;
    x->hook = nullptr;
    name->s_thing = &x->ob;
  }
  // The name is unbound before the object is freed, so it never points at a dead receiver.
  ~Bound() {
    name->s_thing = nullptr;
    freeobject(x);
  }
  std::string all() const {
    std::string s;
    for (const std::string &l : got) s += (s.empty() ? "" : " | ") + l;
    return s;
  }
};

std::vector<std::string> errors(ConsoleCapture &cap) {
  std::vector<std::string> v;
  for (const PostedLine &l : cap.lines())
    if (l.kind == 1) v.push_back(l.text);
  return v;
}

TEST(Eval, MessagesToAReceiver) {
  ConsoleCapture cap;
  Bound r("evr");
  struct Case {
    const char *text, *got;
  };
  // A message that starts with a number gets its selector from its shape: one long is "int", one
  // float "float", several atoms "list". A comma starts a new message to the same receiver, and an
  // empty one between two commas sends nothing.
  const Case cases[] = {
      {"3", "int L3"},
      {"3 4", "list L3 L4"},
      {"2.5", "float F2.5"},
      {"2.5 1", "list F2.5 L1"},
      {"set 1", "set L1"},
      {"a 1, b 2", "a L1 | b L2"},
      {"a, , b", "a | b"},
  };
  for (const Case &c : cases) {
    r.got.clear();
    List b;
    read_text(b, c.text);
    binbuf_eval(b, 0, nullptr, &r.x->ob);
    EXPECT_EQ(r.all(), c.got) << c.text;
  }
  EXPECT_TRUE(errors(cap).empty());
}

TEST(Eval, ReceiversCommasAndArguments) {
  ConsoleCapture cap;
  Bound foo("evfoo"), baz("evbaz"), dest("evdest");
  List b;
  read_text(b, "evfoo bar 1, set $1 $2 $3; evbaz 2, $1-x $2, vol $1-mix; evdest $2 $9");
  // binbuf_eval counts args[0] as $1, so $1 is "left" and $2 is 7. $3 and $9 have no argument;
  // they arrive as 0 and no error is posted.
  t_atom args[] = {sym("left"), lng(7)};
  binbuf_eval(b, 2, args, nullptr);
  EXPECT_EQ(foo.all(), "bar L1 | set Sleft L7 L0");
  EXPECT_EQ(baz.all(), "int L2 | left-x L7 | vol Sleft-mix");
  EXPECT_EQ(dest.all(), "list L7 L0");
  EXPECT_TRUE(errors(cap).empty());
}

TEST(Eval, DollarZeroIsNewForEveryEvaluation) {
  ConsoleCapture cap;
  Bound r("evzero");
  List b;
  read_text(b, "evzero $0-a");
  binbuf_eval(b, 0, nullptr, nullptr);
  binbuf_eval(b, 0, nullptr, nullptr);
  ASSERT_EQ(r.got.size(), 2u);
  // stol stops at the "-", so a selector such as "1003-a" gives 1003.
  long first = std::stol(r.got[0]);
  long second = std::stol(r.got[1]);
  EXPECT_GE(first, 1000);
  EXPECT_GT(second, first);
  EXPECT_EQ(r.got[0], std::to_string(first) + "-a");
}

TEST(Eval, ErrorsCostOnlyTheirMessage) {
  ConsoleCapture cap;
  Bound r("everr");
  struct Case {
    const char *text;
    const char *got;
    const char *error;
    short argc = 2; /* $0 and $1 */
  };
  const Case cases[] = {
      {"nosuch 1 2; everr ok", "ok", "nosuch: no such object"},
      {"$5 x; everr ok", "ok", "$5: argument out of range"},
      {"$1 x; everr ok", "ok", "3: not a symbol"},
      {"5 x; everr ok", "ok", "5: not a symbol"},
      /* error texts come from the stored type and value: a float has none */
      {"2.5 x; everr ok", "ok", "?: not a symbol"},
      {"$2 x; everr ok", "ok", "?: not a symbol", 3},
      {"everr $2", "$2", "\"$\" variable out of range"},
      {"everr a $1-mix", "a S3-mix", ""},
  };
  for (const Case &c : cases) {
    cap.clear();
    r.got.clear();
    List b;
    read_text(b, c.text);
    t_atom arg = lng(3);
    /* one argument: $1 is 3, and $2 and beyond are out of range (unless
       argc lets $2 see the float) */
    t_atom args[] = {lng(0), arg, flt(1.5)};
    // Called on the stored data directly, eval takes args[0] as $0, so $1 is the 3 in args[1].
    // With argc 2 the float in args[2] is out of range; the row with argc 3 lets $2 reach it.
    eval(b.b->b_storage, b.b->b_dataoffset, c.argc, args, nullptr);
    EXPECT_EQ(r.all(), c.got) << c.text;
    auto e = errors(cap);
    if (*c.error) {
      ASSERT_EQ(e.size(), 1u) << c.text;
      EXPECT_EQ(e[0], c.error) << c.text;
    } else {
      EXPECT_TRUE(e.empty()) << c.text;
    }
  }
}

TEST(Eval, DollarSymbolsAndOutOfRangeNumbers) {
  ConsoleCapture cap;
  Bound r("evds");
  // With args {0, 7} the symbol becomes "7-mix", while 10 and -1 are outside the arguments and are
  // sent as the symbols "$10" and "$-1".
  t_atom list[] = {sym("evds"), dollsym("1-mix"), typed(ATOM_DOLLAR, 10), typed(ATOM_DOLLAR, -1)};
  t_atom args[] = {lng(0), lng(7)};
  aeval(4, list, 2, args, nullptr);
  EXPECT_EQ(r.all(), "7-mix S$10 S$-1");
  r.got.clear();
  // With no arguments the dollar symbol keeps its text, so "1-mix" arrives and a third error is
  // posted.
  aeval(2, list, 0, nullptr, nullptr);
  EXPECT_EQ(r.all(), "1-mix");
  auto e = errors(cap);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0], "\"$\" variable out of range (10)");
  EXPECT_EQ(e[2], "\"$\" symbol variable out of range");
}

TEST(Eval, AevalPlaceholdersBecomeZeros) {
  ConsoleCapture cap;
  Bound r("evph");
  t_atom list[] = {sym("#i1"), sym("#f1"), sym("#x")};
  aeval(3, list, 0, nullptr, &r.x->ob);
  // "#i1" turns into a long 0 and "#f1" into a float 0, while "#x" stays a symbol. Since a number
  // now comes first, the selector is "list".
  EXPECT_EQ(r.all(), "list L0 F0 S#x");
}

void clear_list(Recorder *x, t_symbol *) { binbuf_clear((t_binbuf *)x->hook_data); }

TEST(Eval, HandlerThatClearsTheListStopsEvaluationCleanly) {
  ConsoleCapture cap;
  Bound r("evclr");
  List b;
  read_text(b, "evclr first 1 2 3, second; evclr third 4.5 x y z");
  r.x->hook = clear_list;
  r.x->hook_data = b.b;
  binbuf_eval(b, 0, nullptr, nullptr);
  // The list is empty once the first handler returns, so neither the message after the comma nor
  // the one after the semicolon is sent.
  EXPECT_EQ(r.all(), "first L1 L2 L3");
  EXPECT_EQ(b.b->b_count, 0);
}

void refill_list(Recorder *x, t_symbol *s) {
  // Later messages must not append again, or the list would grow with each one.
  if (s != gensym("first")) return;
  t_binbuf *b = (t_binbuf *)x->hook_data;
  /* grows the type area, which moves the data area under the evaluator */
  std::vector<t_atom> more(40, lng(9));
  binbuf_append(b, nullptr, (short)more.size(), more.data());
}

TEST(Eval, HandlerThatGrowsTheListIsSeenByLaterMessages) {
  ConsoleCapture cap;
  Bound r("evgrow");
  List b;
  read_text(b, "evgrow first, second 2.5 word;");
  r.x->hook = refill_list;
  r.x->hook_data = b.b;
  binbuf_eval(b, 0, nullptr, nullptr);
  // The 40 nines are added behind the semicolon and do not reach this receiver, so two messages
  // remain.
  ASSERT_EQ(r.got.size(), 2u);
  EXPECT_EQ(r.got[1], "second F2.5 Sword");
}

TEST(Eval, GetdollsymAndIspound) {
  ConsoleCapture cap;
  t_atom args[] = {lng(1001), flt(0.5), sym("x")};
  // The text comes without its "$", and the digit indexes args from 0: "1-a" takes the 0.5,
  // written as "0.50". An index at or beyond the count gives null, as "3y" does with 3 arguments.
  EXPECT_EQ(getdollsym(gensym("1-a"), 3, args), gensym("0.50-a"));
  EXPECT_EQ(getdollsym(gensym("0"), 3, args), gensym("1001"));
  EXPECT_EQ(getdollsym(gensym("2y"), 3, args), gensym("xy"));
  EXPECT_EQ(getdollsym(gensym("3y"), 3, args), nullptr);
  EXPECT_EQ(getdollsym(gensym("1"), 0, args), nullptr);
  t_atom p1 = sym("#1"), p2 = sym("#12"), p3 = sym("#a"), p4 = lng(1);
  // True only for "#" followed by a single digit: "#12" and "#a" fail, and so does an atom that is
  // no symbol.
  EXPECT_EQ(ispound(&p1), 1);
  EXPECT_EQ(ispound(&p2), 0);
  EXPECT_EQ(ispound(&p3), 0);
  EXPECT_EQ(ispound(&p4), 0);
}

TEST(Eval, SetAndAppendReachAListAsMessages) {
  ConsoleCapture cap;
  List b;
  t_atom av[] = {sym("a"), sym("$1")};
  // A binbuf is itself an object and can be sent messages. The symbol "$1" is stored as a dollar
  // atom, not as a symbol.
  typedmess((t_object *)b.b, gensym("set"), 2, av);
  t_atom more[] = {lng(3)};
  typedmess((t_object *)b.b, gensym("append"), 1, more);
  EXPECT_EQ(describe(b), "Sa D1 L3");
}

}  // namespace

namespace {

/* A receiver whose "make" answers a new object, as a constructor would,
   optionally reporting that memory ran short while it did. */
void *maker_make(t_object *, t_symbol *, long ac, t_atom *) {
  static t_class *made = class_new("evalmade", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  // Any argument raises the low memory flag, so "make" succeeds and "make 1" looks like a load
  // that ran short.
  if (ac) g_zek_lowmem = 1;
  return object_alloc(made);
}

TEST(Eval, BinloadFreesTheListAndAnswersTheLastObject) {
  ConsoleCapture cap;
  static t_class *c = [] {
    t_class *k = class_new("evalmaker", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, (method)(void (*)(void))maker_make, "make", ATOM_VARIABLE, 0);
    return k;
  }();
  t_object *maker = (t_object *)object_alloc(c);
  gensym("evmaker")->s_thing = maker;

  // A bare binbuf_new, because binbuf_binload frees the list; each load below needs a new one, and
  // b must not be used after the call.
  t_binbuf *b = binbuf_new();
  read_text(b, "evmaker make");
  void *made = binbuf_binload(b, "patch.txt", 0, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(object_classname(made), gensym("evalmade"));
  freeobject(made);

  /* memory ran short: the object is freed and the load reports it */
  b = binbuf_new();
  read_text(b, "evmaker make 1");
  // The load frees the new object itself in this case, so there is none to free here as there was
  // above.
  EXPECT_EQ(binbuf_binload(b, "patch.txt", 0, nullptr), nullptr);
  EXPECT_EQ(cap.texts().back(), "patch.txt: can't load, out of memory");

  /* a table makes no object here */
  b = binbuf_new();
  read_text(b, "table 1 2 3");
  EXPECT_EQ(binbuf_binload(b, "t", 0, nullptr), nullptr);

  gensym("evmaker")->s_thing = nullptr;
  freeobject(maker);
}

TEST(Eval, StackOverflowCostsOnlyItsMessage) {
  ConsoleCapture cap;
  Bound r("evstack");
  List b;
  read_text(b, "evstack a b c d; evstack ok");
  // The first message does not fit in a stack of 3 and is dropped with one error; "ok" is short
  // enough and still arrives.
  binbuf_eval_dynamic(b, 0, nullptr, nullptr, 3);
  EXPECT_EQ(r.all(), "ok");
  auto e = errors(cap);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0], "Message stack overflow");
  r.got.clear();
  // A size of 0 does not mean no room: the same list, which evaluation leaves intact, now goes
  // through whole.
  binbuf_eval_dynamic(b, 0, nullptr, nullptr, 0);
  EXPECT_EQ(r.all(), "a Sb Sc Sd | ok");
  r.got.clear();
  binbuf_make(b, 0, nullptr, nullptr);
  EXPECT_EQ(r.all(), "a Sb Sc Sd | ok");
}

}  // namespace
