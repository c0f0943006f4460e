/*
 * Exercises objects that meet through a symbol's s_thing: sends and receives on a hub, values that
 * share one store, and grab, which catches the output of what it reaches; error boxes are tested
 * beside them. Messages go in through run or directly to a hub, and recorders on the outlets log
 * what comes out as "label:message". The log is shared, so a test that bypasses run clears it
 * first. Symbols outlive the tests, so bindings made by hand are undone before their object goes.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/builtins/box_fixture.h"
#include "tests/scheduling/sched_fixture.h"
#include "zek/zek_through.h"

using boxtest::Box;
using boxtest::run;

namespace {

// Joins the captured console lines, so one find can look for a text wherever it was posted.
std::string all_text(ConsoleCapture &cap) {
  std::string t;
  for (const std::string &l : cap.texts()) t += l + "\n";
  return t;
}

// Gives the log in the form the expected strings use, entries joined by "; ". An empty log gives
// an empty string.
std::string log_text() {
  std::string out;
  for (const std::string &l : boxtest::log()) out += (out.empty() ? "" : "; ") + l;
  return out;
}

/* Each receive's recorder gets its own label, so the order shows. */
struct Listener {
  Box box;
  explicit Listener(const char *text, long label) : box(text) {
    // Replaces the label of the first recorder, which would otherwise read 0 for both receives. A
    // box that could not be created has no recorders, hence the check.
    if (!box.recs.empty()) box.recs[0]->label = label;
  }
};

}  // namespace

TEST(Hubs, ReceivesHearNewestFirstAndTheLastUserUnbinds) {
  zek_kernel_init();
  t_symbol *foo = gensym("hubfoo1");
  {
    // b is made after a, so its label 2 comes first in each expected pair.
    Listener a("r hubfoo1", 1), b("receive hubfoo1", 2);
    Box s("s hubfoo1");
    ASSERT_TRUE(a.box.x && b.box.x && s.x);
    EXPECT_TRUE(through_is(foo->s_thing));
    EXPECT_EQ(run(s, "5"), "2:int 5; 1:int 5");
    EXPECT_EQ(run(s, "foo 1 2; 1 2; 2.5; bang"), "2:foo 1 2; 1:foo 1 2; 2:list 1 2; 1:list 1 2; "
                                                   "2:float 2.5; 1:float 2.5; 2:bang; 1:bang");
    /* a message line addressed to the name reaches the hub directly */
    boxtest::log().clear();
    t_atom zero;
    atom_setlong(&zero, 0);
    typedmess(foo->s_thing, ps_int, 1, &zero);
    EXPECT_EQ(log_text(), "2:int 0; 1:int 0");
  }
  // The inner scope has destroyed the send and both receives, so the last one to leave must have
  // cleared the symbol.
  EXPECT_EQ(foo->s_thing, nullptr);
}

TEST(Hubs, SetMovesOrSilencesAReceive) {
  zek_kernel_init();
  Box r("r hubset1"), s1("s hubset1"), s2("s hubset2");
  EXPECT_EQ(run(s1, "1"), "0:int 1");
  // Setting the name it already has must not bind it twice: the next send is still heard once.
  run(r, "set hubset1");
  EXPECT_EQ(run(s1, "2"), "0:int 2");
  run(r, "set hubset2");
  // The bar separates the two results. Nothing arrives through the old name and int 4 arrives
  // through the new one.
  EXPECT_EQ(run(s1, "3") + "|" + run(s2, "4"), "|0:int 4");
  // Without a name, set detaches the receive, so the next send reaches nobody.
  run(r, "set");
  EXPECT_EQ(run(s2, "5"), "");
  /* an unnamed receive has an inlet; a named one has none */
  Box unnamed("r");
  EXPECT_EQ(((t_class *)object_class(unnamed.x))->c_noinlet, 0);
  run(unnamed, "set hubset2");
  EXPECT_EQ(run(s2, "6"), "0:int 6");
}

TEST(Hubs, ANameBoundElsewhereRefusesAHub) {
  zek_kernel_init();
  ConsoleCapture cap;
  Box other("accum");
  // Puts an ordinary box where a hub would be, so the send finds the name in use and is not
  // created.
  gensym("hubtaken")->s_thing = other.x;
  Box s("s hubtaken");
  EXPECT_EQ(s.x, nullptr);
  EXPECT_NE(all_text(cap).find("hubtaken: already exists"), std::string::npos) << all_text(cap);
  // The symbol stays in the symbol table after the box is gone, so the binding is removed while
  // the box still exists.
  gensym("hubtaken")->s_thing = nullptr;
}

struct ValueCase {
  const char *store;
  const char *out;
};

TEST(Values, StoredMessagesComeBackAsTheyWent) {
  zek_kernel_init();
  // The rows differ in selector as well as in content: a lone number comes back as int or float,
  // "symbol x" keeps its selector, and numbers in a row come back as a list.
  static const ValueCase kCases[] = {
      {"3", "0:int 3"},           {"2.5", "0:float 2.5"},  {"foo 1 2", "0:foo 1 2"},
      {"list 1 2", "0:list 1 2"}, {"symbol x", "0:symbol x"}, {"1 2 3", "0:list 1 2 3"},
      {"bar", "0:bar"},
  };
  for (const ValueCase &c : kCases) {
    Box v("v valround");
    run(v, c.store);
    EXPECT_EQ(run(v, "bang"), c.out) << c.store;
  }
}

TEST(Values, ShareOneStoreAndNeverSend) {
  zek_kernel_init();
  Box a("v valshare"), r("r valshare"), s("s valshare");
  // Nothing has been stored yet, so a bang gives no output rather than a default value.
  EXPECT_EQ(run(a, "bang"), "");
  run(a, "7");
  {
    Box b("value valshare");
    EXPECT_EQ(run(b, "bang"), "0:int 7");
    // Arguments on a new box overwrite the shared store, and the older box a sees the change.
    Box c("value valshare 1 2");
    EXPECT_EQ(run(a, "bang"), "0:list 1 2");
    EXPECT_EQ(run(s, "9") , "0:int 9");
  }
  // The store outlives b and c because a still uses it, and the 9 sent under the same name has not
  // replaced it.
  EXPECT_EQ(run(a, "bang"), "0:list 1 2");
  EXPECT_EQ(run(r, ""), "");
}

TEST(Values, HoldMoreThanTheOldLimitOfAtoms) {
  zek_kernel_init();
  Box v("v valbig");
  std::vector<t_atom> av(5000);
  for (size_t i = 0; i < av.size(); i++) atom_setlong(&av[i], (t_atom_long)i);
  typedmess(v.x, ps_list, (short)av.size(), av.data());
  // Looks into the hub itself rather than at the output. The count and the last element together
  // show that the list wasn't cut short.
  t_through *h = (t_through *)gensym("valbig")->s_thing;
  ASSERT_EQ(h->t_storecount, 5000);
  EXPECT_EQ(h->t_storage[4999].a_w.w_long, 4999);
}

TEST(Values, NeedANameSymbol) {
  zek_kernel_init();
  ConsoleCapture cap;
  // A number can't serve as the shared name, so no box is made. The error calls the object value
  // although it was typed as v.
  Box v("v 3");
  EXPECT_EQ(v.x, nullptr);
  EXPECT_NE(all_text(cap).find("value: new: missing or bad arguments"), std::string::npos);
}

/* A preset box's list, with receives appending what they would recall. */
namespace {
struct PresetReceiver {
  t_object ob;
};
void presetrecv_preset(PresetReceiver *x) {
  // During a capture the symbol _preset is bound to the buffer being filled, which is how a
  // receiver finds it without an argument.
  t_binbuf *b = (t_binbuf *)gensym("_preset")->s_thing;
  t_atom av[4];
  // A line consists of the object, its class name, the message and the value. The first two are
  // the ones the send is expected to replace with itself.
  atom_setobj(&av[0], x);
  atom_setsym(&av[1], gensym("presetrecv"));
  atom_setsym(&av[2], gensym("int"));
  atom_setlong(&av[3], 42);
  binbuf_insert(b, nullptr, 4, av);
}
void presetrecv_define(void *) {
  c_new(gensym("presetrecv"), nullptr, (short)sizeof(PresetReceiver), 0, 0);
  // addmess takes no class argument: it applies to the class that c_new has just set up, so the
  // order of these two calls matters.
  addmess((method)presetrecv_preset, "preset", 0);
}
}  // namespace

TEST(Hubs, PresetCaptureStoresLinesUnderTheSend) {
  zek_kernel_init();
  static t_messlist *cls;
  PresetReceiver *pr = (PresetReceiver *)obj_new(&cls, presetrecv_define);
  Box r("r hubpreset"), s("s hubpreset");
  // Wires the receiver to the receive's outlet, so that a capture asked of the send can travel
  // through the hub to it.
  outlet_add(outlet_nth(r.x, 0), &pr->ob);
  t_binbuf *store = binbuf_new();
  gensym("_preset")->s_thing = (t_object *)store;
  run(s, "preset");
  // The symbol must be bound to the same buffer after the capture as before it.
  EXPECT_EQ(gensym("_preset")->s_thing, (t_object *)store);
  long ti = 0, doff = 0;
  t_atom a[5];
  // ti and doff hold the reading position and are carried from call to call, so five reads return
  // five successive atoms.
  for (t_atom &x : a) binbuf_getatom(store, &ti, &doff, &x);
  // The receiver wrote itself and "presetrecv", but the stored line names the send box and "send",
  // so recalling it would go through the send. The message and its value 42 are unchanged.
  EXPECT_EQ(a[0].a_type, ATOM_OBJECT);
  EXPECT_EQ(a[0].a_w.w_obj, s.x);
  EXPECT_EQ(a[1].a_w.w_sym, gensym("send"));
  EXPECT_EQ(a[2].a_w.w_sym, gensym("int"));
  EXPECT_EQ(a[3].a_w.w_long, 42);
  EXPECT_EQ(a[4].a_type, ATOM_SEMICOLON);
  gensym("_preset")->s_thing = nullptr;
  freeobject(store);
  outlet_rm(outlet_nth(r.x, 0), &pr->ob);
  freeobject(pr);
}

class HubSchedulers : public SchedTest {};

/* A receive under scheduler S hears a worker's send on scheduler T only
   when S runs, with the atoms as they were at the send. */
TEST_F(HubSchedulers, ACrossSchedulerSendIsScheduledWithCopiedAtoms) {
  t_scheduler *S = scheduler_new(), *T = scheduler_new();
  /* the boxes go before the schedulers they run under */
  [&] {
  // A receive belongs to the scheduler that is current when it is made, so S is current only for
  // this one. An ASSERT in here leaves just the lambda, and the schedulers are still freed after
  // it.
  t_scheduler *old = scheduler_set(S);
  Box r("r hubcross");
  scheduler_set(old);
  Box other("r hubcross");
  boxtest::log().clear();
  t_through *hub = (t_through *)gensym("hubcross")->s_thing;
  ASSERT_TRUE(hub);
  ASSERT_TRUE(through_findpeer(hub, S));
  std::thread worker([&] {
    scheduler_set(T);
    t_atom av[2];
    atom_setlong(&av[0], 1);
    atom_setlong(&av[1], 2);
    through_scheduler_list(hub, T, nullptr, 0, ps_list, 2, av);
    // Changes the array after the send. The later delivery must still read 1 2, which shows that
    // the queued message has its own atoms.
    atom_setlong(&av[0], 99);
    /* preset capture skips the other scheduler altogether */
    through_scheduler_int(hub, T, nullptr, THROUGH_FLAG_PRESET, 7);
  });
  // The log is read only after the worker has finished, so the threads don't touch it at the same
  // time.
  worker.join();
  EXPECT_EQ(log_text(), "0:list 1 2; 0:int 7"); /* only the main hub's receive, at once */
  boxtest::log().clear();
  // Running the sender's scheduler delivers nothing, because the message waits on the receiver's
  // scheduler.
  scheduler_run(T, 10);
  EXPECT_EQ(log_text(), "");
  scheduler_run(S, 10);
  EXPECT_EQ(log_text(), "0:list 1 2");
  // A second run adds nothing, so the queued message was delivered once and then dropped.
  scheduler_run(S, 20);
  EXPECT_EQ(log_text(), "0:list 1 2");
  /* from the main thread every hub hears at once */
  boxtest::log().clear();
  through_scheduler_int(hub, T, nullptr, 0, 3);
  EXPECT_EQ(log_text(), "0:int 3; 0:int 3");
  }();
  object_free(T);
  object_free(S);
}

TEST(Grab, CatchesTheOutputOfWhatItsGrabOutletReaches) {
  zek_kernel_init();
  Box g("grab 2");
  // Two outlets for caught output plus the grab outlet at the right, index 2, which leads to the
  // objects to be used.
  ASSERT_EQ(outlet_count(g.x), 3);
  t_object *t = boxtest::make_box("t 1 2 3");
  boxtest::Recorder *own = boxtest::recorder_new(9);
  // Outlet 2 of the trigger lies beyond the two that grab catches, so its output should still
  // follow its ordinary cord.
  outlet_add(outlet_nth(t, 2), &own->ob);
  outlet_add(outlet_nth(g.x, 2), t);
  /* trigger fires right to left: its third outlet keeps its own cord;
     the grab outlet's own recorder hears the message too */
  EXPECT_EQ(run(g, "bang"), "9:int 3; 1:int 2; 0:int 1; 2:bang");
  outlet_rm(outlet_nth(g.x, 2), t);
  /* a cord into a right inlet delivers as through the left one */
  Box plus("+ 5");
  outlet_add(outlet_nth(g.x, 2), (t_object *)inlet_nth(plus.x, 1));
  // 3 + 5 = 8 appears at once. Had the message been taken as a right operand, the box would only
  // have stored it.
  EXPECT_EQ(run(g, "3"), "0:int 8; 2:int 3");
  outlet_rm(outlet_nth(g.x, 2), (t_object *)inlet_nth(plus.x, 1));
  freeobject(t);
  freeobject(own);
}

TEST(Grab, ByNameReachesWhatEachReceiveFeeds) {
  zek_kernel_init();
  Box g("grab 1 grabhub");
  // With a name given, objects are reached through the symbol, so there is no grab outlet and one
  // caught outlet remains.
  ASSERT_EQ(outlet_count(g.x), 1);
  Box r1("r grabhub"), r2("r grabhub");
  r1.recs[0]->label = 7;
  r2.recs[0]->label = 8;
  t_object *p1 = boxtest::make_box("+ 1");
  t_object *p2 = boxtest::make_box("+ 100");
  outlet_add(outlet_nth(r1.x, 0), p1);
  outlet_add(outlet_nth(r2.x, 0), p2);
  /* newest receive first, and everything each one feeds */
  EXPECT_EQ(run(g, "5"), "0:int 105; 8:int 5; 0:int 6; 7:int 5");
  outlet_rm(outlet_nth(r1.x, 0), p1);
  outlet_rm(outlet_nth(r2.x, 0), p2);
  freeobject(p1);
  freeobject(p2);
  /* a name bound to a plain object: that object, with its outlets caught */
  Box acc("accum 4");
  gensym("grabplain")->s_thing = acc.x;
  run(g, "set grabplain");
  EXPECT_EQ(run(g, "bang"), "0:int 4");
  gensym("grabplain")->s_thing = nullptr;
  // A name that nothing is bound to is accepted, and the bang then simply has no effect.
  run(g, "set grabnothing");
  EXPECT_EQ(run(g, "bang"), "");
}

namespace {
void *patchbox_probe(void *, long x, long y, long third, long a4, long a5, long a6, long a7, long a8) {
  // The buffer is static so that the returned pointer stays valid after the call. The next call
  // overwrites it.
  static char out[128];
  snprintf(out, sizeof out, "%ld %ld %ld %ld %ld %ld %ld %ld", x, y, third, a4, a5, a6, a7, a8);
  return out;
}
}  // namespace

TEST(Grab, PatchboxFillsLegacyArguments) {
  zek_kernel_init();
  t_atom av[4];
  atom_setlong(&av[0], 10);
  atom_setlong(&av[1], 20);
  // The two atoms fill the first two places, the separate 7 goes into the third, and the rest are
  // zero.
  EXPECT_STREQ((char *)patchbox(nullptr, patchbox_probe, 2, av, 7), "10 20 7 0 0 0 0 0");
  atom_setsym(&av[1], gensym("x"));
  atom_setlong(&av[2], 3);
  atom_setlong(&av[3], 4);
  // A symbol among the first two atoms makes both fall back to 50. The remaining atoms follow, so
  // 3 takes the place that the 7 had before.
  EXPECT_STREQ((char *)patchbox(nullptr, patchbox_probe, 4, av, 7), "50 50 3 4 0 0 0 0");
}

TEST(ErrorBoxes, HearPostedErrorsWithThePostersName) {
  zek_kernel_init();
  ConsoleCapture cap;
  Box e("error 1");
  // A class made on the spot, so that the error comes from an object with a known name.
  t_object *counter = (t_object *)object_alloc(
      class_new("counter", nullptr, nullptr, (long)sizeof(t_object), nullptr, 0));
  boxtest::log().clear();
  object_error(counter, "no such message");
  EXPECT_EQ(log_text(), "0:error counter: no such message");
  boxtest::log().clear();
  error("plain %d", 3);
  EXPECT_EQ(log_text(), "0:error plain 3");
  /* 1 again subscribes once; 0 stops */
  run(e, "1");
  boxtest::log().clear();
  error("once");
  EXPECT_EQ(log_text(), "0:error once");
  EXPECT_EQ(run(e, "0") , "");
  boxtest::log().clear();
  error("none");
  EXPECT_EQ(log_text(), "");
  /* a text of more words than the old buffer arrives whole */
  run(e, "1");
  boxtest::log().clear();
  std::string many;
  for (int i = 0; i < 600; i++) many += "w ";
  error("%s", many.c_str());
  ASSERT_EQ(boxtest::log().size(), 1u);
  // Each word arrives as a space and a w, two characters, after the seven of "0:error": 7 + 1200 =
  // 1207.
  EXPECT_EQ(boxtest::log()[0].size(), std::string("0:error").size() + 600 * 2);
  object_free(counter);
}

TEST(ErrorBoxes, FreeingAListeningBoxUnsubscribes) {
  zek_kernel_init();
  ConsoleCapture cap;
  Box keep("error 1");
  { Box gone("error 1"); }
  boxtest::log().clear();
  // The second box has been destroyed, so a single entry, from keep, is expected.
  error("after");
  EXPECT_EQ(log_text(), "0:error after");
}

TEST(Values, StoringDuringItsOwnOutputIsSafe) {
  zek_kernel_init();
  Box a("v valloop");
  run(a, "1 2 3");
  /* the pack hears the list first and stores a shorter one into the
     same name while the list is still on its way to the recorder */
  t_object *pk = boxtest::make_box("pack 0 0");
  t_object *b = boxtest::make_box("v valloop");
  outlet_add(outlet_nth(pk, 0), b);
  outlet_add(outlet_nth(a.x, 0), pk);
  // The pack reduces the list to its first two elements and b stores those, yet the recorder still
  // has to get all three of the original.
  EXPECT_EQ(run(a, "bang"), "0:list 1 2 3");
  EXPECT_EQ(run(a, "bang").substr(0, 8), "0:list 1");
  // What remains is the pack's shorter list, 1 2, so the store made during the output did take
  // effect.
  EXPECT_EQ(((t_through *)gensym("valloop")->s_thing)->t_storecount, 2);
  outlet_rm(outlet_nth(a.x, 0), pk);
  freeobject(pk);
  freeobject(b);
}
