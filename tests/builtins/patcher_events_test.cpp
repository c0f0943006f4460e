/* The loadbang queue and the patcher event boxes, pvar, pcontrol and
   thispatcher.  Patchers are real patcher records; the queue test uses a
   small stand-in class that logs what the queue sends it. */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/builtins/box_fixture.h"
#include "tests/support/box_fixture.h"

using boxtest::Box;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* ---- a stand-in patcher for the queue ---- */

std::vector<std::string> g_qlog;

// The queue keeps its links inside the patchers: it reads and writes next through the two link
// methods below. ob has to stay the first member, because the same address is used as a t_object
// and as a FakePatcher.
struct FakePatcher {
  t_object ob;
  t_object *next;
  const char *name;
  FakePatcher **victim; /* freed by this one's loadbang, when set */
};

t_class *s_fake;

void fake_getnext(FakePatcher *x, t_object **out) { *out = x->next; }
void fake_setnext(FakePatcher *x, t_object *next) { x->next = next; }
void fake_loadbang(FakePatcher *x) {
  g_qlog.push_back(std::string("loadbang ") + x->name);
  if (x->victim && *x->victim) {
    FakePatcher *v = *x->victim;
    *x->victim = nullptr;
    // The victim is unlinked before it is freed; otherwise the queue would go on to follow a
    // pointer into freed memory.
    loadbang_deleteobject(&v->ob);
    object_free(v);
  }
  if (std::string(x->name) == "B") loadbang_clearqueue(); /* ignored during a pass */
}
void fake_clean(FakePatcher *x) { g_qlog.push_back(std::string("clean ") + x->name); }

// Registers the class on first use and shares it between the tests. The fields are set by hand
// because object_alloc runs no C++ constructor.
FakePatcher *fake(const char *name) {
  zek_kernel_init();
  if (!s_fake) {
    s_fake = class_new("lbfakepatcher", nullptr, nullptr, sizeof(FakePatcher), nullptr, 0);
    // The link methods are untyped since they pass raw pointers, not atoms.
    class_addmethod(s_fake, (method)fake_getnext, "getnextloadbang", ATOM_UNTYPED, 0);
    class_addmethod(s_fake, (method)fake_setnext, "setnextloadbang", ATOM_UNTYPED, 0);
    class_addmethod(s_fake, (method)fake_loadbang, "loadbang", 0);
    class_addmethod(s_fake, (method)fake_clean, "clean", 0);
    class_register(S("nobox"), s_fake);
  }
  FakePatcher *x = (FakePatcher *)object_alloc(s_fake);
  x->next = nullptr;
  x->name = name;
  x->victim = nullptr;
  return x;
}

}  // namespace

TEST(LoadbangQueue, PassRunsInQueueOrderSkipsUnlinkedAndIgnoresClearing) {
  g_qlog.clear();
  loadbang_clearqueue();
  FakePatcher *a = fake("A"), *b = fake("B"), *c = fake("C"), *d = fake("D");
  for (FakePatcher *p : {a, b, c, d}) loadbang_queueobject(&p->ob);
  /* a freed patcher unlinks itself and the others keep their order */
  loadbang_deleteobject(&b->ob);
  object_free(b);
  // B left the middle of the queue, and the new B joins at the end, so the order is A, C, D, B.
  // B's handler tries to clear the queue, and "clean B" still arrives after it.
  loadbang_queueobject(&(b = fake("B"))->ob);
  loadbang_dequeue();
  EXPECT_EQ(g_qlog, (std::vector<std::string>{"loadbang A", "clean A", "loadbang C", "clean C", "loadbang D",
                                               "clean D", "loadbang B", "clean B"}));
  EXPECT_EQ(loadbang_queuehead(), nullptr);

  /* a second pass finds an empty queue */
  g_qlog.clear();
  loadbang_dequeue();
  EXPECT_TRUE(g_qlog.empty());
  for (FakePatcher *p : {a, b, c, d}) object_free(p);
}

/* A patcher popped twice (a damaged legacy text) is queued once: a second
   link to itself would turn the queue into a loop that no pass or
   unlinking leaves. */
TEST(LoadbangQueue, APatcherQueuedAgainKeepsItsPlace) {
  g_qlog.clear();
  loadbang_clearqueue();
  FakePatcher *a = fake("A"), *b = fake("B");
  // Five calls leave just A, B in the queue, as repeats are ignored.
  for (FakePatcher *p : {a, b, a, b, b}) loadbang_queueobject(&p->ob);
  // Unlinking gives up the place: queued anew, A comes behind B.
  loadbang_deleteobject(&a->ob);
  loadbang_queueobject(&a->ob);
  loadbang_dequeue();
  EXPECT_EQ(g_qlog, (std::vector<std::string>{"loadbang B", "clean B", "loadbang A", "clean A"}));
  for (FakePatcher *p : {a, b}) object_free(p);
}

TEST(LoadbangQueue, ClearEmptiesOutsideAPass) {
  g_qlog.clear();
  FakePatcher *a = fake("A");
  loadbang_queueobject(&a->ob);
  // Clearing only drops the links; the patcher itself lives on and is freed by the test.
  loadbang_clearqueue();
  loadbang_dequeue();
  EXPECT_TRUE(g_qlog.empty());
  object_free(a);
}

TEST(EventBoxes, OutputsAndAssistance) {
  struct Row {
    const char *box, *inputs, *expected, *assist;
  };
  // In the "active" row 5 and -1 both give 1: any nonzero number counts as active.
  const Row rows[] = {
      {"loadbang", "loadbang; bang; dblclick", "0:bang; 0:bang; 0:bang", " Outputs bang When Patcher Window is Loaded"},
      {"closebang", "bang", "0:bang", " Sends bang When Patcher Window Is Closed"},
      {"freebang", "freebang", "0:bang", " Sends bang When Patcher Is Freed"},
      {"active", "5; 0; -1", "0:int 1; 0:int 0; 0:int 1", " 1 When Window Active, O When Window Inactive"},
  };
  for (const Row &r : rows) {
    Box b(r.box);
    ASSERT_NE(b.x, nullptr) << r.box;
    EXPECT_EQ(boxtest::run(b, r.inputs), r.expected) << r.box;
    // Kind 1 asks for the text of an inlet and 2 for that of an outlet. These boxes give the same
    // text for both, and an empty one for an inlet index past the first.
    EXPECT_EQ(b.assist(1, 0), r.assist) << r.box;
    EXPECT_EQ(b.assist(2, 0), r.assist) << r.box;
    EXPECT_EQ(b.assist(1, 1), "") << r.box;
  }
  Box lb("loadbang"), cb("closebang");
  EXPECT_EQ(inlet_count(lb.x), 1);
  // closebang has no inlet, though it answers the bang sent to it directly in the loop above.
  EXPECT_EQ(inlet_count(cb.x), 0);
}

// An "opened" without an argument reports each file, one with a type only files of that type. A
// report goes out from outlet 2 down to 0, so the leftmost outlet fires last.
TEST(EventBoxes, OpenedFiltersByTypeAndReportsRightToLeft) {
  Box any("opened"), wave("opened WAVE");
  boxtest::log().clear();
  EXPECT_TRUE(opened_load("a.txt", 0, ZEK_FOURCC('T', 'E', 'X', 'T')));
  sched_dequeue();
  // The size is asserted, not just expected, because the next lines index into the log.
  ASSERT_EQ(boxtest::log().size(), 3u) << "only the any-type object reports";
  EXPECT_EQ(boxtest::log()[0], "2:symbol TEXT");
  EXPECT_EQ(boxtest::log()[1], "1:symbol a.txt");
  // Only the start is compared, since the rest of this symbol is not fixed by the test.
  EXPECT_EQ(boxtest::log()[2].rfind("0:symbol ", 0), 0u);
  boxtest::log().clear();
  EXPECT_TRUE(opened_load("b.wav", 0, ZEK_FOURCC('W', 'A', 'V', 'E')));
  sched_dequeue();
  // Both objects accept this type: two reports of three outlets each make six lines.
  EXPECT_EQ(boxtest::log().size(), 6u);
  /* bang repeats the last report */
  EXPECT_EQ(boxtest::run(wave, "bang").rfind("2:symbol WAVE; 1:symbol b.wav; 0:symbol ", 0), 0u);
}

/* ---- pvar ---- */

namespace {

/* a patcher with a named box whose object has n outlets; the name table
   is filled as the box notifications fill it */
struct NamedBox {
  t_object *patcher = nullptr;
  t_object *box = nullptr;
  // The box class has to exist before the patcher is asked to make a box of it.
  explicit NamedBox(const char *name) {
    testbox_class("pvartestbox", 0, true);
    patcher = test_patcher();
    box = add(name);
  }
  // Makes the box through the patcher's own "newobject", then enters it in the name table by hand,
  // which is where a pvar's name is looked up.
  t_object *add(const char *name) {
    t_dictionary *d = box_dict("@zekclass pvartestbox @patching_rect 0 0 20 20");
    t_atom a, rv;
    atom_setobj(&a, d);
    object_method_typed(patcher, S("newobject"), 1, &a, &rv);
    object_free(d);
    t_object *b = (t_object *)atom_getobj(&rv);
    hashtab_storeflags(((t_jpatcher *)patcher)->boxnames, S(name), b, 1);
    return b;
  }
  // hashtab_chuckkey removes the entry without freeing the box, so the caller still has to free
  // it.
  void unname(const char *name) { hashtab_chuckkey(((t_jpatcher *)patcher)->boxnames, S(name)); }
  ~NamedBox() { object_free(patcher); }
};

// A new box takes its patcher from the "#P" symbol. The symbol is pointed at the given patcher
// just for the creation, and the earlier binding is put back afterwards.
t_object *make_in(t_object *patcher, const char *text) {
  t_object *old = S("#P")->s_thing;
  S("#P")->s_thing = patcher;
  t_object *x = boxtest::make_box(text);
  S("#P")->s_thing = old;
  return x;
}

}  // namespace

TEST(Pvar, WiresOutletsPassesMessagesAndTracksTheName) {
  NamedBox nb("dial");
  t_object *obj = jbox_get_object(nb.box);
  /* the test box has one outlet: a 3-outlet pvar leaves two unwired */
  t_object *pv = make_in(nb.patcher, "pvar dial 3");
  ASSERT_NE(pv, nullptr);
  EXPECT_EQ(outlet_count(pv), 3);
  // A pvar enters itself in its patcher's list; the end of the test checks that freeing takes it
  // out again.
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)nb.patcher)->pvars), 1);
  auto assist = [&](long kind, long i) {
    char t[ZEK_ASSIST_MAX] = {0};
    object_method(pv, ps_assist, nullptr, kind, i, t);
    return std::string(t);
  };
  EXPECT_EQ(assist(1, 0), "Messages for Object dial (Connected)");
  // Outlets are indexed from 0 but numbered from 1 in the text. "In Use" means wired to an outlet
  // of the named object, not that something is connected to the pvar: nothing is yet.
  EXPECT_EQ(assist(2, 0), "Object dial (Connected) output 1 (In Use)");
  EXPECT_EQ(assist(2, 2), "Object dial (Connected) output 3 (Not In Use)");

  boxtest::Recorder *r = boxtest::recorder_new(7);
  outlet_add(outlet_nth(pv, 0), &r->ob);
  boxtest::log().clear();
  // The bang leaves the named object's outlet, not the pvar's; it reaches the recorder only
  // through the wiring between the two.
  outlet_bang(outlet_nth(obj, 0));
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{"7:bang"}));

  /* messages in go to the named object: its "value" attribute */
  t_atom v;
  atom_setlong(&v, 42);
  typedmess(pv, S("value"), 1, &v);
  EXPECT_EQ(object_attr_getlong(obj, S("value")), 42);

  /* renaming to the same name changes nothing; another name unwires */
  typedmess(pv, S("setname"), 1, (atom_setsym(&v, S("dial")), &v));
  boxtest::log().clear();
  outlet_bang(outlet_nth(obj, 0));
  // Exactly one line matters here: a second wiring to the same outlet would give two bangs.
  EXPECT_EQ(boxtest::log().size(), 1u);
  atom_setsym(&v, S("other"));
  typedmess(pv, S("setname"), 1, &v);
  boxtest::log().clear();
  outlet_bang(outlet_nth(obj, 0));
  EXPECT_TRUE(boxtest::log().empty());
  EXPECT_EQ(assist(1, 0), "Messages for Object other (Disconnected)");

  /* the box goes: messages go nowhere, and freeing the pvar is safe */
  atom_setsym(&v, S("dial"));
  // Going back to the old name connects again, so the pvar holds a live object when the box is
  // taken away below.
  typedmess(pv, S("setname"), 1, &v);
  // The name goes first, or the table would keep a pointer to the freed box.
  nb.unname("dial");
  object_free(nb.box);
  atom_setlong(&v, 1);
  typedmess(pv, S("value"), 1, &v);
  freeobject(pv);
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)nb.patcher)->pvars), 0);
  freeobject(&r->ob);
}

TEST(Pvar, PendingConnectsAtLoadbangOrWhenTheNameComes) {
  NamedBox nb("first");
  // Both pvars are made before any box has their name, so they start unconnected.
  t_object *early = make_in(nb.patcher, "pvar later");
  t_object *late2 = make_in(nb.patcher, "pvar later2 1");
  t_object *b = nb.add("later");
  t_object *b2 = nb.add("later2");
  // The first pvar looks for its name at its own loadbang; the second is connected by the patcher
  // call for the name "later2".
  typedmess(early, S("loadbang"), 0, nullptr);
  jpatcher_connectpvars((t_jpatcher *)nb.patcher, S("later2"));
  for (auto [pv, box] : {std::pair{early, b}, std::pair{late2, b2}}) {
    boxtest::Recorder *r = boxtest::recorder_new(1);
    outlet_add(outlet_nth(pv, 0), &r->ob);
    boxtest::log().clear();
    outlet_bang(outlet_nth(jbox_get_object(box), 0));
    EXPECT_EQ(boxtest::log(), (std::vector<std::string>{"1:bang"}));
    freeobject(&r->ob);
  }
  jpatcher_disconnectpvars((t_jpatcher *)nb.patcher, S("later2"));
  char t[ZEK_ASSIST_MAX] = {0};
  object_method(late2, ps_assist, nullptr, 2L, 0L, t);
  // Unwiring shows only in the "Not In Use" part; the object still reads as connected.
  EXPECT_STREQ(t, "Object later2 (Connected) output 1 (Not In Use)");
  freeobject(early);
  freeobject(late2);
}

TEST(Pvar, BadOutletCountIsReported) {
  ConsoleCapture cap;
  t_object *p = test_patcher();
  // A negative count is reported but does not stop the creation: the pvar exists with no outlets
  // and still has to leave the patcher's list when freed.
  t_object *pv = make_in(p, "pvar x -2");
  ASSERT_NE(pv, nullptr);
  EXPECT_EQ(outlet_count(pv), 0);
  bool seen = false;
  for (const std::string &l : cap.texts()) seen = seen || l.find("pvar: bad outlet count argument") != std::string::npos;
  EXPECT_TRUE(seen);
  freeobject(pv);
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)p)->pvars), 0);
  object_free(p);
}

/* ---- pcontrol and thispatcher ---- */

namespace {

std::vector<std::string> g_plog;
t_class *s_probe;

/* records what reaches it as a patcher would */
struct Probe {
  t_object ob;
};
// Receives messages that have no method of their own and notes on which thread they ran.
void probe_any(Probe *, t_symbol *s, long ac, t_atom *av) {
  std::string line = boxtest::atoms_text(s, ac, av);
  line += systhread_ismainthread() ? " (main)" : " (other)";
  g_plog.push_back(line);
}
void probe_answer(Probe *, t_symbol *, long, t_atom *) {
  /* a handler that answers through the lent outlets */
  t_outlet **slot = (t_outlet **)S("g_thispatcher_out")->s_thing;
  if (slot && *slot) outlet_anything(*slot, S("answer"), 0, nullptr);
}
Probe *probe() {
  if (!s_probe) {
    s_probe = class_new("jpatcher_probe", nullptr, nullptr, sizeof(Probe), nullptr, 0);
    // "ask" has its own method and so goes to probe_answer, never to the catch-all below.
    class_addmethod(s_probe, (method)probe_answer, "ask", ATOM_VARIABLE, 0);
    class_addmethod(s_probe, (method)probe_any, "anything", ATOM_VARIABLE, 0);
    class_register(S("nobox"), s_probe);
  }
  return (Probe *)object_alloc(s_probe);
}

}  // namespace

TEST(ThisPatcher, MessagesReachThePatcherOnTheMainThreadAndAnswerThroughItsOutlets) {
  zek_kernel_init();
  Probe *p = probe();
  t_object *tp = make_in(&p->ob, "thispatcher");
  ASSERT_NE(tp, nullptr);
  EXPECT_EQ(S("#Q")->s_thing, tp);
  g_plog.clear();
  // Sent from another thread, the message must wait for the main one. Joining first means no
  // second thread is running when the log is read.
  std::thread t([tp] {
    t_atom a;
    atom_setlong(&a, 3);
    typedmess(tp, S("script"), 1, &a);
  });
  t.join();
  EXPECT_TRUE(g_plog.empty()) << "deferred, not run on the sending thread";
  // The queue is run by the test's own thread, which is the main one, so the entry ends in
  // "(main)".
  sched_dequeue();
  EXPECT_EQ(g_plog, (std::vector<std::string>{"script 3 (main)"}));

  boxtest::Recorder *r = boxtest::recorder_new(0);
  outlet_add(outlet_nth(tp, 0), &r->ob);
  boxtest::log().clear();
  typedmess(tp, S("ask"), 0, nullptr); /* on the main thread: at once */
  sched_dequeue();
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{"0:answer"}));
  t_outlet **slot = (t_outlet **)S("g_thispatcher_out")->s_thing;
  EXPECT_EQ(*slot, nullptr) << "the slots are lent only during a call";

  /* "end" unbinds "#Q"; a later thispatcher binds it again */
  typedmess(tp, S("end"), 0, nullptr);
  // "end" only removes the binding; tp itself stays alive and is freed at the end of the test.
  EXPECT_EQ(S("#Q")->s_thing, nullptr);
  t_object *tp2 = make_in(&p->ob, "thispatcher");
  EXPECT_EQ(S("#Q")->s_thing, tp2);

  /* "save" writes the legacy lines */
  t_binbuf *b = binbuf_new();
  object_method(tp2, S("save"), b);
  t_handle h = sysmem_newhandle(0);
  long size = 0;
  ASSERT_EQ(binbuf_totext(b, h, &size), 0);
  std::string text(*h, (size_t)size);
  // A position of 0 means the text begins with this line, while "#Q end;" may stand anywhere after
  // it.
  EXPECT_EQ(text.find("#N thispatcher;"), 0u) << text;
  EXPECT_NE(text.find("#Q end;"), std::string::npos) << text;
  sysmem_freehandle(h);
  freeobject((t_object *)b);
  freeobject(tp2);
  freeobject(tp);
  freeobject(&r->ob);
  object_free(p);
}

TEST(PControl, ControlsOnlyConnectedPatchersAndIgnoresBadLoads) {
  t_object *outer = test_patcher();
  t_object *pc = make_in(outer, "pcontrol");
  ASSERT_NE(pc, nullptr);
  Probe *notpatcher = probe();
  // The probe is properly connected, so what keeps the messages from it is that it is not a
  // patcher.
  outlet_add(outlet_nth(pc, 0), &notpatcher->ob);
  g_plog.clear();
  t_atom a[2];
  atom_setlong(a, 1);
  typedmess(pc, S("enable"), 1, a);
  typedmess(pc, S("open"), 0, nullptr);
  typedmess(pc, S("close"), 0, nullptr);
  // "load" gets a number where a file name belongs.
  atom_setlong(a, 5);
  typedmess(pc, S("load"), 1, a);
  // Deferred work is run before the check; otherwise an empty log could just mean that nothing had
  // been delivered yet.
  sched_dequeue();
  EXPECT_TRUE(g_plog.empty()) << "an object that is not a patcher hears nothing";
  char t[ZEK_ASSIST_MAX] = {0};
  object_method(pc, ps_assist, nullptr, 2L, 0L, t);
  EXPECT_STREQ(t, " Connect to Inlet of Patcher to be Controlled");
  // pcontrol is freed before the probe its outlet points to.
  freeobject(pc);
  object_free(notpatcher);
  object_free(outer);
}
