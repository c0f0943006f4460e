/*
 * Wires recording objects together by inlets and outlets, sends messages through them and compares
 * what arrived with what was expected. Receivers append lines such as "C:int 1" to one shared log,
 * and ConsoleCapture collects what the kernel prints, so a send is judged by both. A test makes
 * its objects with rec_new, joins them with outlet_add and frees them itself. The stack guard
 * tests add Loop, an object feeding itself, and FakePatchers, which gathers the warnings shown and
 * their listeners.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include "tests/kernel/cords_fixture.h"

namespace {
// The log outlives a test, so SetUp empties it; lines left by an earlier test would break the
// exact comparisons.
struct Cords : ::testing::Test {
  ConsoleCapture cap;
  void SetUp() override { rec_log().clear(); }
};

int count_of(const std::string &what) {
  int n = 0;
  for (auto &l : rec_log()) n += l == what;
  return n;
}
}  // namespace

TEST_F(Cords, NewestConnectionIsServedFirst) {
  Rec *s = rec_new("S"), *b = rec_new("B"), *c = rec_new("C");
  t_outlet *o = intout(s);
  ASSERT_EQ(outlet_add(o, &b->ob), 0);
  ASSERT_EQ(outlet_add(o, &c->ob), 0);
  for (int i = 0; i < 1000; i++) ASSERT_EQ(outlet_int(o, i), (void *)1);
  ASSERT_EQ(rec_log().size(), 2000u);
  // A send logs two lines, newest cord first, so send i owns entries 2i and 2i+1: for i = 3, entry
  // 6 is "C:int 3" and entry 7 is "B:int 3".
  for (int i = 0; i < 1000; i++) {
    EXPECT_EQ(rec_log()[2 * i], "C:int " + std::to_string(i));
    EXPECT_EQ(rec_log()[2 * i + 1], "B:int " + std::to_string(i));
  }
  EXPECT_EQ(outlet_get(o), &c->ob);
  EXPECT_EQ(outlet_connected(o, &b->ob), 1);
  freeobject(s);
  freeobject(b);
  freeobject(c);
  EXPECT_TRUE(cap.lines().empty());
}

TEST_F(Cords, ListOrderOfInletsAndOutlets) {
  Rec *x = rec_new("X");
  t_outlet *right = intout(x), *left = intout(x);    /* classic: right to left */
  t_outlet *appended = outlet_append(&x->ob, nullptr, gensym("int"));
  EXPECT_EQ(outlet_nth(&x->ob, 0), left);
  EXPECT_EQ(outlet_nth(&x->ob, 1), right);
  EXPECT_EQ(outlet_nth(&x->ob, 2), appended);
  EXPECT_EQ(outlet_ordinal(appended), 2);
  EXPECT_EQ(outlet_count(&x->ob), 3);

  t_inlet *in2 = intin(x, 2), *in1 = intin(x, 1);
  t_inlet *last = inlet_append(&x->ob, &x->ob, nullptr, nullptr);
  EXPECT_EQ(inlet_count(&x->ob), 4);
  EXPECT_EQ(inlet_nth(&x->ob, 0), (void *)x);
  EXPECT_EQ(inlet_nth(&x->ob, 1), (void *)in1);
  EXPECT_EQ(inlet_nth(&x->ob, 2), (void *)in2);
  EXPECT_EQ(inlet_nth(&x->ob, 3), (void *)last);
  EXPECT_EQ(inlet_nth(&x->ob, 4), nullptr);
  // inlet_ordinal numbers differently from inlet_nth: in2 sits at index 2 but has ordinal 1, so an
  // inlet's ordinal can't be handed back to inlet_nth.
  EXPECT_EQ(inlet_ordinal(in2), 1);
  EXPECT_EQ(inlet_ordinal(x), 0);
  freeobject(x);
}

TEST_F(Cords, StdlistSpreadsOverInletsAndFiresTheHotInletLast) {
  Rec *s = rec_new("S"), *x = rec_new("X");
  intin(x, 2);
  floatin(x, 1); /* list order: ft1, in2 */
  t_outlet *o = listout(s);
  ASSERT_EQ(outlet_add(o, &x->ob), 0);
  // 1 is kept for the object, 2.5 goes to ft1, foo means nothing to the int inlet in2, and 4 has
  // no inlet left. Both misfits are dropped without a console line, and int 1 goes last so that
  // the other inlets are already served when the object acts.
  t_atom av[4];
  atom_setlong(av, 1);
  atom_setfloat(av + 1, 2.5);
  atom_setsym(av + 2, gensym("foo"));
  atom_setlong(av + 3, 4);
  outlet_list(o, gensym("list"), 4, av);
  EXPECT_EQ(rec_log(), (std::vector<std::string>{"X:ft1 2.5", "X:int 1"}));

  rec_log().clear();
  atom_setsym(av, gensym("bar")); /* a symbol first: nothing for the object itself */
  stdlist(&x->ob, gensym("list"), 4, av);
  EXPECT_EQ(rec_log(), (std::vector<std::string>{"X:ft1 2.5"}));
  freeobject(s);
  freeobject(x);
  EXPECT_TRUE(cap.lines().empty());
}

TEST_F(Cords, TypedInletsConvertAndCheckWhatArrives) {
  Rec *x = rec_new("X");
  t_inlet *in9 = intin(x, 9);
  t_inlet *ft = floatin(x, 1);
  inlet_float(in9, 2.7);
  inlet_float(in9, -2.7);
  inlet_int(ft, 3);
  /* an "int" into a float inlet is widened; the class has no in9 method,
     which was reported once when the inlet was made */
  EXPECT_EQ(rec_log(), (std::vector<std::string>{"X:ft1 3"}));
  rec_log().clear();
  ASSERT_FALSE(cap.texts().empty());
  EXPECT_EQ(cap.texts().back(), "doesn't understand \"in9\"");
  cap.clear();

  t_inlet *in1 = intin(x, 1);
  // Truncated toward zero, not floored: -2.7 arrives as -2.
  inlet_float(in1, 2.7);
  inlet_float(in1, -2.7);
  EXPECT_EQ(rec_log(), (std::vector<std::string>{"X:in1 2", "X:in1 -2"}));
  inlet_bang(in1);
  EXPECT_EQ(cap.texts().back(), "inlet: bang: wrong message int");

  // 0 and 10 lie just outside the numbers taken (in9 above was made). cap is emptied on each pass
  // because the check counts exactly two lines.
  for (short n : {0, 10}) {
    cap.clear();
    EXPECT_EQ(intin(x, n), nullptr);
    auto t = cap.texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1], "inlet " + std::to_string(n) + " out of range");
  }
  // answer is 0 when the inlet accepts the message and 1 when it refuses. The int inlet accepts
  // "list" here although an actual list is refused on arrival, as ConnectCheckCases shows.
  struct Case { t_inlet *in; const char *offered; long answer; };
  t_inlet *set = inlet_new(x, "set"), *any = inlet_new(x, nullptr);
  const Case cases[] = {{in1, "int", 0},  {in1, "float", 0}, {in1, "list", 0}, {in1, "bang", 1},
                        {ft, "int", 0},   {ft, "list", 0},   {set, "set", 0},  {set, "list", 1},
                        {set, "int", 1},  {any, "bang", 0}};
  for (const Case &c : cases) EXPECT_EQ(inlet_checkin(c.in, gensym(c.offered)), c.answer) << c.offered;
  freeobject(x);
}

TEST_F(Cords, ConnectCheckCases) {
  Rec *s = rec_new("S"), *f = rec_new("F", true), *x = rec_new("X");
  /* an int outlet into a float-only receiver: accepted, the int is lost */
  t_outlet *io = intout(s);
  EXPECT_EQ(outlet_add(io, &f->ob), 0);
  outlet_int(io, 5);
  EXPECT_TRUE(rec_log().empty());
  EXPECT_TRUE(cap.lines().empty());
  /* an untyped outlet reports the missing method */
  t_outlet *uo = outlet_new(s, nullptr);
  EXPECT_EQ(outlet_add(uo, &f->ob), 0);
  outlet_int(uo, 5);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"doesn't understand \"int\""}));
  cap.clear();

  /* a list outlet into an int inlet is accepted; a list through it is refused there */
  t_inlet *in1 = intin(x, 1);
  t_outlet *lo = listout(s);
  EXPECT_EQ(outlet_add(lo, (t_object *)in1), 0);
  t_atom av[2];
  atom_setlong(av, 7);
  atom_setlong(av + 1, 8);
  outlet_list(lo, gensym("list"), 2, av);
  EXPECT_TRUE(rec_log().empty());
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"inlet: list: wrong message or type"}));
  cap.clear();

  /* a float outlet into a "set" inlet is refused with a report */
  t_inlet *set = inlet_new(x, "set");
  t_outlet *fo = floatout(s);
  // The two results read opposite ways: 0 from outlet_canadd is a silent no, while 0 from
  // outlet_add is success and 1 a reported refusal.
  EXPECT_EQ(outlet_canadd(fo, (t_object *)set), 0);
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_EQ(outlet_add(fo, (t_object *)set), 1);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"can't connect (cordrec) to (cordrec)",
                                                   "(doesn't match \"float\")"}));
  cap.clear();

  /* the same cord twice: a warning and two cords */
  t_outlet *bo = bangout(s);
  EXPECT_EQ(outlet_add(bo, &x->ob), 0);
  EXPECT_EQ(outlet_canadd(bo, &x->ob), 0);
  EXPECT_EQ(outlet_add(bo, &x->ob), 0);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"outlet_add: already in table"}));
  outlet_bang(bo);
  EXPECT_EQ(count_of("X:bang"), 2);
  // One call takes out one cord, so two are needed to undo the double connection; the third finds
  // none and reports it.
  outlet_rm(bo, &x->ob);
  outlet_rm(bo, &x->ob);
  cap.clear();
  outlet_rm(bo, &x->ob);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"outlet_rm: wasn't in table"}));
  freeobject(s);
  freeobject(f);
  freeobject(x);
}

TEST_F(Cords, UntypedPathSearchesOnlyTheMethodArray) {
  Rec *s = rec_new("S"), *x = rec_new("X");
  t_outlet *uo = outlet_new(s, nullptr);
  ASSERT_EQ(outlet_add(uo, &x->ob), 0);
  outlet_int(uo, 3);
  outlet_float(uo, 1.5);
  outlet_bang(uo);
  t_atom a;
  atom_setlong(&a, 1);
  outlet_anything(uo, gensym("set"), 1, &a);
  EXPECT_EQ(rec_log(), (std::vector<std::string>{"X:int 3", "X:float 1.5", "X:bang", "X:set 1"}));
  /* "classname" is in the array but only callable directly; an absent name
     is reported and skipped */
  outlet_anything(uo, gensym("nosuch"), 0, nullptr);
  EXPECT_EQ(cap.texts().back(), "doesn't understand \"nosuch\"");
  freeobject(s);
  freeobject(x);
}

TEST_F(Cords, ReceiversMayRemoveAnyCordOrFreeTheSenderMidWalk) {
  Rec *s = rec_new("S"), *a = rec_new("A"), *b = rec_new("B"), *c = rec_new("C");
  t_outlet *o = intout(s);
  outlet_add(o, &a->ob);
  outlet_add(o, &b->ob);
  outlet_add(o, &c->ob); /* walked C, B, A */
  // C is served first and cuts both its own cord and B's, so the walk must go on from a removed
  // cord and skip another removed one to reach A.
  std::function<void(Rec *, long)> cut = [&](Rec *, long) {
    outlet_rm(o, &b->ob); /* the next cord */
    outlet_rm(o, &c->ob); /* the current one */
  };
  c->on_int = &cut;
  outlet_int(o, 1);
  EXPECT_EQ(rec_log(), (std::vector<std::string>{"C:int 1", "A:int 1"}));

  rec_log().clear();
  outlet_add(o, &b->ob);
  std::function<void(Rec *, long)> kill = [&](Rec *, long) { freeobject(s); };
  b->on_int = &kill; /* B is served first and frees the sender */
  // A is still connected behind B but hears nothing, since the outlet went with its sender. The
  // interrupted send still answers 1, and s must not be freed again below.
  EXPECT_EQ(outlet_int(o, 2), (void *)1);
  EXPECT_EQ(rec_log(), (std::vector<std::string>{"B:int 2"}));
  freeobject(a);
  freeobject(b);
  freeobject(c);
}

namespace {
// An object whose outlet leads back to itself: each int n received sends n + 1, a recursion that
// the kernel's stack guard has to stop. x->on_int points at the member feed, and feed captures
// this, so a Loop must not be copied or moved.
struct Loop {
  Rec *x;
  long calls = 0;
  std::function<void(Rec *, long)> feed;
  Loop() {
    x = rec_new("L");
    x->out = intout(x);
    outlet_add(x->out, &x->ob);
    feed = [this](Rec *r, long n) {
      calls++;
      outlet_int(r->out, n + 1);
    };
    x->on_int = &feed;
  }
  ~Loop() { freeobject(x); }
};

/* Runs a self-feeding loop in a patcher and checks the guard's answers. */
void overflow_round(FakePatchers &fp, t_object *patcher) {
  Loop loop;
  // "#P" tells the guard which patcher to warn in and disable; without it the overflow merely
  // unwinds. The entry doesn't own the patcher, which the caller frees after the loop is gone.
  object_obex_store(loop.x, gensym("#P"), patcher);
  size_t shown = fp.shown.size();
  EXPECT_EQ(outlet_int(loop.x->out, 0), (void *)1);
  EXPECT_GT(loop.calls, 50);
  ASSERT_EQ(fp.shown.size(), shown + 1);
  EXPECT_EQ(fp.shown.back(), "stack overflow -- outlets are disabled until this message is cleared");
  EXPECT_EQ(object_patcher_outletsdisabled(&loop.x->ob), 1);
  long before = loop.calls;
  EXPECT_EQ(outlet_int(loop.x->out, 0), nullptr); /* disabled */
  EXPECT_EQ(loop.calls, before);
  object_method(fp.listeners.back(), gensym("errordismissed"));
  EXPECT_EQ(object_patcher_outletsdisabled(&loop.x->ob), 0);
  // With the callback gone the int 7 is delivered once instead of starting the loop again, so
  // calls stays put while the answer 1 shows that the outlets work again.
  loop.x->on_int = nullptr;
  EXPECT_EQ(outlet_int(loop.x->out, 7), (void *)1);
  EXPECT_EQ(loop.calls, before);
}

// Runs the round on the calling thread with a patcher of its own. A failed ASSERT inside
// overflow_round returns from that function only, so the patcher is freed either way.
void *thread_round(void *arg) {
  auto *fp = (FakePatchers *)arg;
  t_object *patcher = (t_object *)rec_new("P");
  overflow_round(*fp, patcher);
  freeobject(patcher);
  return nullptr;
}
}  // namespace

TEST_F(Cords, StackGuardStopsALoopOnTheMainThreadAndOnASmallStack) {
  FakePatchers fp;
  t_object *patcher = (t_object *)rec_new("P");
  overflow_round(fp, patcher);

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // A guard that measured against the main thread's stack could let the loop run off this small
  // one.
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t t;
  ASSERT_EQ(pthread_create(&t, &attr, thread_round, &fp), 0);
  // The thread uses fp from this stack frame, so it must end before the count is read and the
  // frame left.
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(fp.shown.size(), 2u);
  freeobject(patcher);
}

TEST_F(Cords, OverflowOutsideAPatcherJustUnwinds) {
  Loop loop;
  EXPECT_EQ(outlet_int(loop.x->out, 0), (void *)1);
  EXPECT_GT(loop.calls, 50);
  loop.x->on_int = nullptr;
  long before = loop.calls;
  EXPECT_EQ(outlet_int(loop.x->out, 0), (void *)1); /* nothing disabled */
  EXPECT_EQ(loop.calls, before);
  EXPECT_TRUE(cap.lines().empty());
}

TEST_F(Cords, OutletAtomsChoosesTheSender) {
  Rec *s = rec_new("S"), *x = rec_new("X");
  t_outlet *o = outlet_new(s, nullptr);
  outlet_add(o, &x->ob);
  t_atom f, two[2], msg[3];
  atom_setfloat(&f, 2.5);
  outlet_atoms(o, 1, &f);
  atom_setlong(two, 2);
  atom_setlong(two + 1, 3);
  outlet_atoms(o, 2, two); /* a list: spread over no inlets, then int 2 */
  atom_setsym(msg, gensym("set"));
  atom_setlong(msg + 1, 1);
  atom_setlong(msg + 2, 2);
  // A leading symbol becomes the message name and the two atoms after it its arguments.
  outlet_atoms(o, 3, msg);
  // A count of 0 sends nothing, although msg still holds atoms.
  outlet_atoms(o, 0, msg);
  EXPECT_EQ(rec_log(), (std::vector<std::string>{"X:float 2.5", "X:int 2", "X:set 2"}));
  freeobject(s);
  freeobject(x);
}

TEST_F(Cords, ExtensionTableFollowsTheHeadOfTheInletList) {
  Rec *x = rec_new("X"), *p = rec_new("P");
  auto patcher_of = [&] {
    t_object *v = nullptr;
    object_obex_lookup(x, gensym("#P"), &v);
    return v;
  };
  object_obex_store(x, gensym("#P"), &p->ob);
  ASSERT_EQ(object_classname(x->ob.o_inlet), gensym("obex_container"));
  EXPECT_EQ(inlet_count(&x->ob), 0);
  t_inlet *in1 = intin(x, 1); /* replaces the placeholder */
  EXPECT_EQ(object_classname(x->ob.o_inlet), gensym("inlet"));
  EXPECT_EQ(patcher_of(), &p->ob);
  t_inlet *in2 = intin(x, 2);
  // in2, made later, is the new head of the list and took the table with it, so in1 holds none.
  EXPECT_EQ(in1->i_obex, nullptr);
  freeobject(in2); /* the head goes: the living owner keeps its table */
  EXPECT_EQ(patcher_of(), &p->ob);
  freeobject(in1); /* the last one goes: a placeholder carries it again */
  EXPECT_EQ(patcher_of(), &p->ob);
  freeobject(x);
  freeobject(p);
  EXPECT_TRUE(cap.lines().empty());
}
