#include <gtest/gtest.h>

#include <algorithm>
#include <pthread.h>

#include "tests/kernel/cords_fixture.h"

namespace {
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
  inlet_float(in1, 2.7);
  inlet_float(in1, -2.7);
  EXPECT_EQ(rec_log(), (std::vector<std::string>{"X:in1 2", "X:in1 -2"}));
  inlet_bang(in1);
  EXPECT_EQ(cap.texts().back(), "inlet: bang: wrong message int");

  for (short n : {0, 10}) {
    cap.clear();
    EXPECT_EQ(intin(x, n), nullptr);
    auto t = cap.texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1], "inlet " + std::to_string(n) + " out of range");
  }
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
  EXPECT_EQ(outlet_int(o, 2), (void *)1);
  EXPECT_EQ(rec_log(), (std::vector<std::string>{"B:int 2"}));
  freeobject(a);
  freeobject(b);
  freeobject(c);
}

namespace {
/* A receiver that feeds itself; work, when given, runs in place of the
   plain send back (and must send back itself). */
struct Loop {
  Rec *x;
  long calls = 0;
  std::function<void(Rec *, long)> feed;
  explicit Loop(std::function<void(Rec *, long)> work = nullptr) {
    x = rec_new("L");
    x->out = intout(x);
    outlet_add(x->out, &x->ob);
    feed = [this, work](Rec *r, long n) {
      calls++;
      if (work) work(r, n);
      else outlet_int(r->out, n + 1);
    };
    x->on_int = &feed;
  }
  ~Loop() { freeobject(x); }
};

/* A self-feeding loop in a patcher: the outermost send returns 1 after
   serving its receiver, the deeper ones stop at the stack limit. */
void run_loop(Loop *loop, t_object *patcher) {
  object_obex_store(loop->x, gensym("#P"), patcher);
  EXPECT_EQ(outlet_int(loop->x->out, 0), (void *)1);
  EXPECT_GT(loop->calls, 10);
}

void *thread_loop(void *arg) {
  auto *job = (std::pair<Loop *, t_object *> *)arg;
  run_loop(job->first, job->second);
  return nullptr;
}

/* the same on a thread of its own with a small stack, as a worker has */
void run_loop_on_thread(Loop *loop, t_object *patcher) {
  std::pair<Loop *, t_object *> job{loop, patcher};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t t;
  int made = pthread_create(&t, &attr, thread_loop, &job);
  pthread_attr_destroy(&attr);
  ASSERT_EQ(made, 0);
  pthread_join(t, nullptr);
}

/* On the main thread: the message shows once, sends stay dropped until it
   is dismissed, and then work again. */
void check_overflow(FakePatchers &fp, Loop *loop) {
  size_t shown = fp.shown.size();
  sched_dequeue(); /* the view is told from the main-thread queue */
  ASSERT_EQ(fp.shown.size(), shown + 1);
  EXPECT_EQ(fp.shown.back(), "stack overflow -- outlets are disabled until this message is cleared");
  sched_dequeue();
  EXPECT_EQ(fp.shown.size(), shown + 1);
  EXPECT_EQ(object_patcher_outletsdisabled(&loop->x->ob), 1);
  long before = loop->calls;
  EXPECT_EQ(outlet_int(loop->x->out, 0), nullptr);
  EXPECT_EQ(loop->calls, before);
  object_method(fp.listeners.back(), gensym("errordismissed"));
  EXPECT_EQ(object_patcher_outletsdisabled(&loop->x->ob), 0);
  loop->x->on_int = nullptr;
  EXPECT_EQ(outlet_int(loop->x->out, 7), (void *)1);
  EXPECT_EQ(loop->calls, before);
}
}  // namespace

TEST_F(Cords, StackGuardStopsALoopOnTheMainThreadAndOnASmallStack) {
  FakePatchers fp;
  t_object *patcher = (t_object *)rec_new("P");
  {
    Loop loop;
    run_loop(&loop, patcher);
    check_overflow(fp, &loop);
  }
  {
    Loop loop;
    ASSERT_NO_FATAL_FAILURE(run_loop_on_thread(&loop, patcher));
    check_overflow(fp, &loop);
  }
  EXPECT_EQ(fp.shown.size(), 2u);
  freeobject(patcher);
  EXPECT_TRUE(cap.lines().empty());
}

/* Receivers that parse text or evaluate message lists on the way round:
   their buffers must not carry a send past the stack guard's margin. */
TEST_F(Cords, StackGuardStopsLoopsThroughTextAndEvaluatingReceivers) {
  FakePatchers fp;
  t_object *patcher = (t_object *)rec_new("P");
  t_binbuf *said = binbuf_new();
  t_binbuf *msg = binbuf_new();
  char mtext[] = "int 5";
  char *mt = mtext;
  binbuf_text(msg, &mt, (long)strlen(mtext));
  /* the relay answers an evaluated "int" by sending on the loop's outlet */
  Rec *relay = rec_new("R");
  t_outlet *back = nullptr;
  std::function<void(Rec *, long)> relay_on = [&back](Rec *, long n) { outlet_int(back, n + 1); };
  relay->on_int = &relay_on;
  std::function<void(Rec *, long)> works[2] = {
      [said](Rec *r, long n) {
        char text[] = "int 5 ; foo bar 1.5";
        char *t = text;
        binbuf_text(said, &t, (long)strlen(text));
        outlet_int(r->out, n + 1);
      },
      [msg, relay](Rec *, long) { binbuf_eval(msg, 0, nullptr, relay); },
  };
  size_t shown = 0;
  for (auto &work : works) {
    for (int on_thread = 0; on_thread < 2; on_thread++) {
      Loop loop(work);
      back = loop.x->out;
      if (!on_thread) {
        run_loop(&loop, patcher);
      } else {
        ASSERT_NO_FATAL_FAILURE(run_loop_on_thread(&loop, patcher));
      }
      check_overflow(fp, &loop);
      EXPECT_EQ(fp.shown.size(), ++shown);
    }
  }
  freeobject(msg);
  freeobject(said);
  freeobject(relay);
  freeobject(patcher);
  EXPECT_TRUE(cap.lines().empty());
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
  outlet_atoms(o, 3, msg);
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
  /* a table of its own: the patcher alone would need none */
  ASSERT_NE(object_obex_enforce(x), nullptr);
  object_obex_store(x, gensym("#P"), &p->ob);
  ASSERT_EQ(object_classname(x->ob.o_inlet), gensym("obex_container"));
  EXPECT_EQ(inlet_count(&x->ob), 0);
  t_inlet *in1 = intin(x, 1); /* replaces the placeholder */
  EXPECT_EQ(object_classname(x->ob.o_inlet), gensym("inlet"));
  EXPECT_EQ(patcher_of(), &p->ob);
  t_inlet *in2 = intin(x, 2);
  EXPECT_EQ(in1->i_obex, nullptr);
  freeobject(in2); /* the head goes: the living owner keeps its table */
  EXPECT_EQ(patcher_of(), &p->ob);
  freeobject(in1); /* the last one goes: a placeholder carries it again */
  EXPECT_EQ(patcher_of(), &p->ob);
  freeobject(x);
  freeobject(p);
  EXPECT_TRUE(cap.lines().empty());
}

#include "kernel/objects/msgstack.h"

TEST_F(Cords, SendsAreDroppedWhileTheTraceLoopRuns) {
  Rec *s = rec_new("S"), *x = rec_new("X"), *y = rec_new("Y");
  t_outlet *o = intout(s), *other = intout(s);
  outlet_add(o, &x->ob);
  outlet_add(other, &y->ob);
  static t_outlet *s_other;
  static std::vector<void *> s_results;
  s_other = other;
  s_results.clear();
  msg_debug_loop loop = {[](void *) { s_results.push_back(outlet_int(s_other, 5)); },
                         [](void *) {}, nullptr};
  msg_debug_setloop(&loop);
  trace_enable(1);
  msg_debug_pause(); /* stop before every receiver */
  EXPECT_EQ(outlet_int(o, 1), (void *)1);
  trace_enable(0);
  msg_debug_setloop(nullptr);
  msg_debug_reset();
  EXPECT_EQ(s_results, (std::vector<void *>{nullptr}));
  EXPECT_EQ(rec_log(), (std::vector<std::string>{"X:int 1"}));
  EXPECT_EQ(msg_stack_objectcount(), 0);
  freeobject(s);
  freeobject(x);
  freeobject(y);
}

namespace {
struct Watch {
  t_object ob;
  std::vector<std::string> *seen;
};
void watch_monitor(Watch *w, t_symbol *msg, long ac, t_atom *av) {
  std::string s = msg->s_name;
  for (long i = 0; i < ac; i++)
    s += av[i].a_type == ATOM_LONG ? " " + std::to_string(av[i].a_w.w_long) : " sym";
  w->seen->push_back(s);
}
void watch_userconnect(Watch *w, t_outlet *) { w->seen->push_back("userconnect"); }
Watch *watch_new(std::vector<std::string> *seen) {
  static t_class *c;
  if (!c) {
    c = class_new("cordwatch", nullptr, nullptr, sizeof(Watch), nullptr, 0);
    class_addmethod(c, (method)watch_monitor, "monitor", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)watch_userconnect, "userconnect", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), c);
  }
  Watch *w = (Watch *)object_alloc(c);
  w->seen = seen;
  return w;
}
}  // namespace

TEST_F(Cords, MonitorsSeeWhatTheirCordCarries) {
  std::vector<std::string> seen;
  Watch *w = watch_new(&seen);
  Rec *s = rec_new("S"), *x = rec_new("X"), *y = rec_new("Y");
  t_outlet *o = intout(s);
  outlet_add(o, &x->ob);
  outlet_add(o, &y->ob);
  outlet_addmonitor(o, &w->ob, &x->ob, gensym("monitor"), OUTLET_MONITOR_NOTIFY);
  outlet_int(o, 4);
  outlet_removemonitor(o, &x->ob, gensym("monitor"), OUTLET_MONITOR_NOTIFY);
  outlet_int(o, 5);
  EXPECT_EQ(seen, (std::vector<std::string>{"int 4"}));
  freeobject(s);
  freeobject(x);
  freeobject(y);
  object_free(w);
}

/* A monitor on the one cord of a typed outlet is told every send; removing
   the monitored cord (with its monitor still set) leaves later sends and
   monitors working. */
TEST_F(Cords, MonitorsOnTheOneCordOfTypedOutletsAndOnRemovedCords) {
  std::vector<std::string> seen;
  Watch *w = watch_new(&seen);
  Rec *s = rec_new("S"), *x = rec_new("X");
  t_outlet *b = bangout(s), *i = intout(s), *f = floatout(s);
  for (t_outlet *o : {b, i, f}) {
    outlet_add(o, &x->ob);
    outlet_addmonitor(o, &w->ob, &x->ob, gensym("monitor"), OUTLET_MONITOR_NOTIFY);
  }
  outlet_bang(b);
  outlet_int(i, 3);
  outlet_float(f, 2.0);
  EXPECT_EQ(seen, (std::vector<std::string>{"bang sym", "int 3", "float sym"}));
  outlet_rm(b, &x->ob);
  outlet_removemonitor(i, &x->ob, gensym("monitor"), OUTLET_MONITOR_NOTIFY);
  outlet_int(i, 4);
  outlet_float(f, 1.0);
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen.back(), "float sym");
  outlet_rm(f, &x->ob);
  outlet_int(i, 5);
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(rec_log().back(), "X:int 5");
  freeobject(s);
  freeobject(x);
  object_free(w);
}

TEST_F(Cords, DebuggerStopsAfterTheMonitorAndOnlyAtReceiversThatAnswer) {
  std::vector<std::string> seen;
  static std::vector<std::string> *s_seen;
  s_seen = &seen;
  Watch *w = watch_new(&seen), *deaf = watch_new(&seen);
  Rec *s = rec_new("S"), *x = rec_new("X");
  t_outlet *o = intout(s), *any = outlet_new(s, nullptr);
  outlet_add(o, &x->ob);
  outlet_addmonitor(o, &w->ob, &x->ob, gensym("monitor"), OUTLET_MONITOR_NOTIFY);
  outlet_add(any, &x->ob);
  outlet_add(any, &deaf->ob); /* served first; it has no "set" */
  msg_debug_loop loop = {[](void *) { s_seen->push_back("stop"); }, [](void *) {}, nullptr};
  msg_debug_setloop(&loop);
  trace_enable(1);
  msg_debug_pause();
  outlet_int(o, 4);
  t_atom one;
  atom_setlong(&one, 1);
  msg_debug_pause();
  outlet_anything(any, gensym("set"), 1, &one);
  EXPECT_EQ(seen, (std::vector<std::string>{"int 4", "stop", "stop"}));
  EXPECT_EQ(rec_log(), (std::vector<std::string>{"X:int 4", "X:set 1"}));

  /* a receiver that frees the sender while traced leaves no node behind */
  std::function<void(Rec *, long)> kill = [&](Rec *, long) { freeobject(s); };
  x->on_int = &kill;
  msg_debug_pause();
  EXPECT_EQ(outlet_int(o, 5), (void *)1);
  EXPECT_EQ(msg_stack_objectcount(), 0);
  trace_enable(0);
  msg_debug_setloop(nullptr);
  msg_debug_reset();
  freeobject(x);
  object_free(w);
  object_free(deaf);
}

TEST_F(Cords, NotifyFollowsChainsToTheOwnersFeedingThem) {
  std::vector<std::string> seen;
  Watch *w = watch_new(&seen), *feeder = watch_new(&seen);
  /* a subpatcher's inlet box: an inlet on the patcher forwarding to the box's outlet */
  Rec *patcher = rec_new("P");
  t_outlet *boxout = c_outlet_new(&w->ob, nullptr);
  t_inlet *in = inlet4(patcher, boxout, nullptr, nullptr);
  inlet_chain(in);
  t_outlet *feed = c_outlet_new(&feeder->ob, nullptr);
  ASSERT_EQ(outlet_add(feed, (t_object *)in), 0);
  outlet_notify(boxout); /* reaches the feeder through the chain */
  outlet_notify(feed);
  EXPECT_EQ(seen, (std::vector<std::string>{"userconnect", "userconnect"}));
  inlet_print(in);
  EXPECT_EQ(cap.texts().back(), "inlet: outlet");
  outlet_rm(feed, (t_object *)in);
  object_free(feeder);
  freeobject(patcher);
  object_free(w);
}

TEST_F(Cords, GrabLendsItsOutletsForOneMessage) {
  Rec *grab = rec_new("G"), *target = rec_new("T"), *catcher = rec_new("C");
  t_outlet *gout = intout(grab), *gsend = outlet_new(grab, nullptr); /* gsend first */
  outlet_add(gout, &catcher->ob);
  target->out = intout(target);
  std::function<void(Rec *, long)> echo = [](Rec *r, long n) { outlet_int(r->out, n * 10); };
  target->on_int = &echo;
  outlet_add(gsend, &target->ob);
  t_atom a;
  atom_setlong(&a, 3);
  outlet_substmess(gsend, gout, gensym("int"), 1, &a);
  EXPECT_EQ(rec_log(), (std::vector<std::string>{"T:int 3", "C:int 30"}));
  EXPECT_EQ(target->out->o_connections, nullptr); /* its own cords are back */
  freeobject(grab);
  freeobject(target);
  freeobject(catcher);
}

TEST_F(Cords, GrabSendersTellTheCordsMonitors) {
  std::vector<std::string> seen;
  Watch *w = watch_new(&seen), *fw = watch_new(&seen);
  Rec *grab = rec_new("G"), *target = rec_new("T"), *catcher = rec_new("C");
  t_outlet *gout = intout(grab), *gsend = outlet_new(grab, nullptr);
  outlet_add(gout, &catcher->ob);
  outlet_add(gsend, &target->ob);
  outlet_addmonitor(gsend, &w->ob, &target->ob, gensym("monitor"), OUTLET_MONITOR_NOTIFY);
  t_atom a;
  atom_setlong(&a, 3);
  outlet_substmess(gsend, gout, gensym("int"), 1, &a);
  /* the fan-out sender walks outlets that are themselves receivers */
  t_outlet *fan = outlet_new(grab, nullptr);
  ASSERT_EQ(outlet_add(fan, (t_object *)gsend), 0);
  outlet_addmonitor(fan, &fw->ob, (t_object *)gsend, gensym("monitor"), OUTLET_MONITOR_NOTIFY);
  atom_setlong(&a, 4);
  outlet_fanmess(fan, gout, gensym("int"), 1, &a);
  EXPECT_EQ(seen, (std::vector<std::string>{"int 3", "int 4", "int 4"}));
  EXPECT_EQ(rec_log(), (std::vector<std::string>{"T:int 3", "T:int 4"}));
  outlet_rm(fan, (t_object *)gsend);
  freeobject(grab);
  freeobject(target);
  freeobject(catcher);
  object_free(w);
  object_free(fw);
}

/* A subpatcher's inlet box: an inlet on the patcher forwarding to the
   box's outlet, chained, with a feeder outlet connected into it. */
TEST_F(Cords, ChainedCordsApplyThroughTheChain) {
  Rec *patcher = rec_new("P"), *box = rec_new("B"), *feeder = rec_new("F"), *x = rec_new("X");
  t_outlet *boxout = c_outlet_new(&box->ob, nullptr);
  t_inlet *in = inlet4(patcher, boxout, nullptr, nullptr);
  inlet_chain(in);
  t_outlet *feed = c_outlet_new(&feeder->ob, nullptr);
  ASSERT_EQ(outlet_add(feed, (t_object *)in), 0);

  /* a chained outlet: the cord is made from every outlet feeding its chain */
  boxout->o_flags |= OUTLET_CHAINED;
  EXPECT_EQ(outlet_canadd(boxout, &x->ob), 1);
  ASSERT_EQ(outlet_add(boxout, &x->ob), 0);
  EXPECT_EQ(outlet_connected(feed, &x->ob), 1);
  EXPECT_EQ(outlet_get(boxout), &x->ob) << "the logical cord is recorded too";
  outlet_rm(boxout, &x->ob);
  EXPECT_EQ(outlet_connected(feed, &x->ob), 0);
  EXPECT_EQ(outlet_get(boxout), nullptr);
  /* a chain that leads back to the receiver itself */
  cap.clear();
  EXPECT_EQ(outlet_add(boxout, (t_object *)feed), 1);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"outlet loop"}));
  boxout->o_flags = 0;

  /* a chained inlet: the cord goes to every receiver of the outlet it forwards to */
  outlet_rm(feed, (t_object *)in);
  outlet_add(boxout, &x->ob);
  in->i_flags |= INLET_CHAINED;
  t_outlet *other = c_outlet_new(&feeder->ob, nullptr);
  ASSERT_EQ(outlet_add(other, (t_object *)in), 0);
  EXPECT_EQ(outlet_connected(other, &x->ob), 1);
  ASSERT_NE(in->i_backlinks, nullptr);
  EXPECT_EQ(in->i_backlinks->d_x2, other);
  outlet_rm(other, (t_object *)in);
  EXPECT_EQ(outlet_connected(other, &x->ob), 0);
  EXPECT_EQ(in->i_backlinks, nullptr);
  in->i_flags = 0;
  freeobject(feeder);
  freeobject(patcher);
  freeobject(box);
  freeobject(x);
}

TEST_F(Cords, AWantedAbortEndsWithTheOutermostSend) {
  Rec *s = rec_new("S"), *x = rec_new("X");
  t_outlet *o = intout(s);
  outlet_add(o, &x->ob);
  trace_enable(1);
  msg_debug_abort(); /* wanted while no send runs */
  EXPECT_EQ(outlet_int(o, 1), nullptr);
  EXPECT_EQ(msg_debug_wantabort(), 0);
  EXPECT_EQ(outlet_int(o, 2), (void *)1);
  EXPECT_EQ(rec_log(), (std::vector<std::string>{"X:int 2"}));
  trace_enable(0);
  msg_debug_reset();
  freeobject(s);
  freeobject(x);
}

TEST_F(Cords, StatisticsCloseEachReceiversEntry) {
  Rec *s = rec_new("S"), *x = rec_new("X"), *y = rec_new("Y");
  t_outlet *o = intout(s);
  outlet_add(o, &x->ob);
  outlet_add(o, &y->ob);
  trace_enable(1);
  msg_debug_setstatslevel(2);
  outlet_int(o, 1);
  outlet_int(o, 2);
  trace_enable(0);
  msg_debug_reset();
  int tops = 0, first = 0, deeper = 0;
  for (const std::string &t : cap.texts()) {
    if (t.rfind("think we're back at top for ", 0) == 0) tops++;
    else if (t.rfind("+$cordrec::int(", 0) == 0) first++;
    else if (t.rfind("++", 0) == 0) deeper++;
  }
  EXPECT_EQ(tops, 2) << "each outermost send closes its root";
  EXPECT_EQ(first, 4) << "the two receivers are siblings under each root";
  EXPECT_EQ(deeper, 0);
  freeobject(s);
  freeobject(x);
  freeobject(y);
}

namespace {
/* One sender of the five; its outlet typed as itself, untyped, or typed
   as another sender. */
struct Sender {
  const char *name;
  const char *own_type;
  const char *other_type;
  void (*send)(t_outlet *);
  const char *monitor_sees;
};
t_atom *two_ints() {
  static t_atom av[2];
  atom_setlong(av, 1);
  atom_setlong(av + 1, 2);
  return av;
}
const Sender kSenders[] = {
    {"bang", "bang", "int", [](t_outlet *o) { outlet_bang(o); }, "bang sym"},
    {"int", "int", "float", [](t_outlet *o) { outlet_int(o, 3); }, "int 3"},
    {"float", "float", "bang", [](t_outlet *o) { outlet_float(o, 2.5); }, "float sym"},
    {"list", "list", "int", [](t_outlet *o) { outlet_list(o, gensym("list"), 2, two_ints()); }, "list 1 2"},
    {"anything", "set", "int", [](t_outlet *o) { outlet_anything(o, gensym("set"), 2, two_ints()); },
     "set 1 2"},
};

/* What may be watched while a send runs: a monitor on the outlet's first
   or last cord, one on a cord elsewhere, tracing. */
enum Watcher { FIRST_CORD, LAST_CORD, ELSEWHERE, TRACING, WATCHERS };
}  // namespace

/* Every road of every sender, with watchers added and removed in every
   order, delivers what the plain walk delivers, and each monitor is told
   exactly what its cord carries. */
TEST_F(Cords, WatchedSendsDeliverWhatThePlainWalkDelivers) {
  std::vector<std::string> seen;
  Watch *w = watch_new(&seen);
  Rec *other = rec_new("O"), *far = rec_new("W");
  t_outlet *elsewhere = intout(other);
  outlet_add(elsewhere, &far->ob);
  for (const Sender &sd : kSenders)
    for (int typing = 0; typing < 3; typing++)
      for (int cords : {1, 3}) {
        const char *type = typing == 0 ? sd.own_type : typing == 1 ? nullptr : sd.other_type;
        std::string where = std::string(sd.name) + " on " + (type ? type : "untyped") + ", " +
                            std::to_string(cords) + " cords";
        Rec *s = rec_new("S");
        t_outlet *o = outlet_new(s, type);
        std::vector<Rec *> rs;
        for (int i = 0; i < cords; i++) {
          rs.push_back(rec_new(i == 0 ? "X" : i == 1 ? "Y" : "Z"));
          ASSERT_EQ(outlet_add(o, &rs.back()->ob), 0) << where;
        }
        rec_log().clear();
        sd.send(o);
        const std::vector<std::string> plain = rec_log();
        ASSERT_FALSE(plain.empty()) << where;

        /* a connection holds one monitor: with one cord, first and last
           are the same, and the later of their changes stands */
        bool told_on[3] = {};
        auto toggle = [&](int k, bool set) {
          if (k == FIRST_CORD) told_on[0] = set;
          if (k == LAST_CORD) told_on[cords - 1] = set;
          t_outlet *mo = k == ELSEWHERE ? elsewhere : o;
          t_object *mr = k == ELSEWHERE ? &far->ob : k == FIRST_CORD ? &rs.front()->ob : &rs.back()->ob;
          if (k == TRACING) trace_enable(set);
          else if (set) outlet_addmonitor(mo, &w->ob, mr, gensym("monitor"), OUTLET_MONITOR_NOTIFY);
          else outlet_removemonitor(mo, mr, gensym("monitor"), OUTLET_MONITOR_NOTIFY);
        };
        auto check = [&](const std::string &step) {
          rec_log().clear();
          seen.clear();
          sd.send(o);
          EXPECT_EQ(rec_log(), plain) << where << ", " << step;
          size_t told = std::count(told_on, told_on + 3, true);
          EXPECT_EQ(seen, std::vector<std::string>(told, sd.monitor_sees)) << where << ", " << step;
        };
        int add[WATCHERS] = {0, 1, 2, 3};
        do {
          int rm[WATCHERS] = {0, 1, 2, 3};
          do {
            std::string step;
            for (int k : add) {
              toggle(k, true);
              check(step += "+" + std::to_string(k));
            }
            for (int k : rm) {
              toggle(k, false);
              check(step += "-" + std::to_string(k));
            }
          } while (std::next_permutation(rm, rm + WATCHERS));
        } while (std::next_permutation(add, add + WATCHERS));
        freeobject(s);
        for (Rec *r : rs) freeobject(r);
      }
  msg_debug_reset();
  freeobject(other);
  freeobject(far);
  object_free(w);
}

/* While an overflow's message stands, sends from other patchers take the
   long road and deliver what the plain walk delivered; untyped outlets too. */
TEST_F(Cords, SendsWhileAnOverflowIsShownDeliverOnEveryRoad) {
  struct Case {
    const Sender *sd;
    Rec *s;
    t_outlet *o;
    std::vector<Rec *> rs;
    std::vector<std::string> plain;
  };
  std::vector<Case> cases;
  for (const Sender &sd : kSenders)
    for (const char *type : {sd.own_type, (const char *)nullptr})
      for (int cords : {1, 2}) {
        Case c{&sd, rec_new("S"), nullptr, {}, {}};
        c.o = outlet_new(c.s, type);
        for (int i = 0; i < cords; i++) {
          c.rs.push_back(rec_new(i ? "Y" : "X"));
          outlet_add(c.o, &c.rs.back()->ob);
        }
        rec_log().clear();
        sd.send(c.o);
        c.plain = rec_log();
        cases.push_back(c);
      }
  FakePatchers fp;
  t_object *patcher = (t_object *)rec_new("P");
  {
    Loop loop;
    run_loop(&loop, patcher);
    ASSERT_EQ(object_patcher_outletsdisabled(&loop.x->ob), 1);
    for (Case &c : cases) {
      rec_log().clear();
      c.sd->send(c.o);
      EXPECT_EQ(rec_log(), c.plain) << c.sd->name << (c.o->o_type ? " typed, " : " untyped, ")
                                    << c.rs.size() << " cords";
    }
    sched_dequeue();
    ASSERT_EQ(fp.listeners.size(), 1u);
    object_method(fp.listeners.back(), gensym("errordismissed"));
  }
  for (Case &c : cases) {
    freeobject(c.s);
    for (Rec *r : c.rs) freeobject(r);
  }
  freeobject(patcher);
}
