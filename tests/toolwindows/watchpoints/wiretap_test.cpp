/* Watchpoints without a display: ids, what a watched message leaves in
   the Value, Count and History cells, the actions on the cord's
   connection (second inlets too), the history's limits, the number menu
   and the Watchpoints window's rows. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/scheduling/sched_fixture.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "tests/support/toolkit_environment.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/watchpoints/wiretap_private.h"
#include "zek/zek_connection.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_inlet.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_outlet.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::ToolkitEnvironment);

/* a box that takes every message at both inlets, so that each is handed on */
struct Sink {
  t_jbox box;
};
// One empty variadic body stands in for the handlers of five messages, whatever arguments each
// brings; the messages only need somewhere to arrive.
void sink_any(Sink *, ...) {}
void *sink_new(t_symbol *, long argc, t_atom *argv) {
  // The class is looked up by name, so sink_class must have registered it before a tapsink is
  // made. SetUp calls it first for that reason.
  auto *x = (Sink *)object_alloc(class_findbyname(gensym("box"), gensym("tapsink")));
  jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv);
  x->box.b_firstin = (t_object *)x;
  // This is the inlet that the cord "second" ends at in SetUp.
  inlet_append((t_object *)x, nullptr, nullptr, nullptr);
  jbox_ready(&x->box);
  return x;
}
void sink_free(Sink *x) { jbox_free(&x->box); }
void sink_class() {
  // The static initialiser registers the class once per process, although SetUp calls this before
  // each test.
  static bool done = [] {
    t_class *c = class_new("tapsink", (method)sink_new, (method)sink_free, sizeof(Sink), nullptr, ATOM_VARIABLE, 0);
    jbox_initclass(c, JBOX_DRAWFIRSTIN);
    class_addmethod(c, (method)sink_any, "bang", 0);
    class_addmethod(c, (method)sink_any, "int", ATOM_LONG, 0);
    class_addmethod(c, (method)sink_any, "float", ATOM_FLOAT, 0);
    class_addmethod(c, (method)sink_any, "list", ATOM_VARIABLE, 0);
    class_addmethod(c, (method)sink_any, "anything", ATOM_VARIABLE, 0);
    class_register(gensym("box"), c);
    return true;
  }();
  (void)done;
}

// Finds the connection a cord stands for among those of its outlet. Both cords of the fixture
// leave the same outlet of a, so the inlet pointer is what tells them apart. Returns null when the
// outlet has no connection to that inlet.
t_dll *node_of(t_jpatchline *l) {
  for (t_dll *n = l->outlet->o_connections; n; n = n->d_next)
    if (n->d_x1 == (void *)l->inlet) return n;
  return nullptr;
}

class Watchpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    patcher = test_patcher();
    // The scheduler and the simulated time source both start at 0, as the member now does, so tick
    // can move them on in step.
    sched_reset();
    timesource_simulate(0.0);
    wiretap_initclass();
    a = iobox(patcher, 10, 10, 40, 20, 1, 1, "a");
    sink_class();
    b = (t_jbox *)newobject_sprintf(patcher, "@zekclass tapsink @patching_rect 10 80 40 20 @numinlets 2 @numoutlets 0");
    ASSERT_NE(b, nullptr);
    line = cord(patcher, a, 0, b, 0);
    second = cord(patcher, a, 0, b, 1);
    ASSERT_TRUE(line && second);
  }
  // The simulated clock is global, so the real one is put back for whatever test runs next.
  void TearDown() override {
    object_free(patcher);
    timesource_use_real();
  }
  // Adds a watchpoint through the cord's own message and reads it back from the cord. An id of 0
  // asks for the lowest free one. The arguments are widened to pointer size because object_method
  // takes them untyped.
  t_wiretap *tap(t_jpatchline *l, long id, long flags) {
    object_method(l, S("addwiretap"), (void *)(t_ptr_int)id, (void *)(t_ptr_int)flags);
    return (t_wiretap *)l->wiretap;
  }
  /* what the queue holds for the main thread */
  void tick() {
    // The time source and the scheduler's tick must name the same moment: the first call brings
    // both to 50, the second to 100.
    now += 50;
    timesource_advance(50);
    tick_at(now);
  }
  double now = 0;
  t_object *patcher = nullptr;
  t_jbox *a = nullptr, *b = nullptr;
  t_jpatchline *line = nullptr, *second = nullptr;
};

TEST_F(Watchpoints, IdsAreAskedForTakenLowestOrNone) {
  auto make = [](long id) { return wiretap_new(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, id, 0); };
  t_object *w1 = make(0), *w2 = make(0), *w4 = make(4);
  EXPECT_EQ(wiretap_get_id(w1), 1);
  EXPECT_EQ(wiretap_get_id(w2), 2);
  EXPECT_EQ(wiretap_get_id(w4), 4);
  struct Case {
    long asked, given;
  };
  // With 1, 2 and 4 held, the lowest free id is 3. 9 is free and is given as asked; 2 is taken,
  // and 1001 and -1 lie outside the range, so those fall back to 3. Each object is freed before
  // the next case, which makes 3 free again.
  for (Case c : {Case{0, 3}, Case{9, 9}, Case{2, 3}, Case{1001, 3}, Case{-1, 3}}) {
    t_object *w = make(c.asked);
    EXPECT_EQ(wiretap_get_id(w), c.given) << "asked for " << c.asked;
    object_free(w);
  }
  /* the list is in ascending id order */
  t_object *w3 = make(0);
  // w3 was made last but holds id 3, so a list in order of creation would read 1, 2, 4, 3 and fail
  // here.
  t_linklist *l = wiretap_list();
  ASSERT_EQ(linklist_getsize(l), 4);
  for (long i = 0; i < 4; i++) EXPECT_EQ(((t_wiretap *)linklist_getindex(l, i))->id, i < 3 ? i + 1 : 4);
  std::vector<t_object *> all = {w1, w2, w3, w4};
  while ((long)all.size() < WIRETAP_MAXID) all.push_back(make(0));
  // An id of 0 means that none was left; the object itself is still made and has to be freed.
  t_object *none = make(0);
  EXPECT_EQ(wiretap_get_id(none), 0) << "all 1000 taken";
  // The vector runs in id order, w1 to w4 and then 5 upwards, so index 500 holds id 501, the only
  // one free after this.
  object_free(all[500]);
  t_object *again = make(0);
  EXPECT_EQ(wiretap_get_id(again), 501) << "a freed id is used again";
  object_free(again);
  object_free(none);
  // Index 500 was freed above and its pointer is stale, so the loop steps over it.
  for (size_t i = 0; i < all.size(); i++)
    if (i != 500) object_free(all[i]);
  EXPECT_EQ(wiretap_count(), 0);
}

TEST_F(Watchpoints, ValueCountAndHistoryOfWatchedMessages) {
  t_wiretap *w = tap(line, 0, 1);
  ASSERT_NE(w, nullptr);
  struct Case {
    std::function<void()> send;
    const char *value;
  };
  t_atom list[3], set[2], bar;
  for (int i = 0; i < 3; i++) atom_setlong(list + i, i + 1);
  atom_setlong(set, 1);
  atom_setlong(set + 1, 2);
  atom_setsym(&bar, S("bar"));
  // The selector is part of the text for "foo bar" but is left out for "set", whose arguments
  // alone are shown as "1 2".
  const Case cases[] = {
      {[&] { outlet_bang(line->outlet); }, "bang"},
      {[&] { outlet_int(line->outlet, 5); }, "5"},
      {[&] { outlet_float(line->outlet, 2.5); }, "2.5"},
      {[&] { outlet_list(line->outlet, nullptr, 3, list); }, "1 2 3"},
      {[&] { outlet_anything(line->outlet, S("set"), 2, set); }, "1 2"},
      {[&] { outlet_anything(line->outlet, S("foo"), 1, &bar); }, "foo bar"},
  };
  long count = 0;
  for (const Case &c : cases) {
    c.send();
    char text[256];
    wiretap_valuetext(w, text, sizeof text);
    EXPECT_STREQ(text, c.value);
    EXPECT_EQ(wiretap_messagecount(w), ++count);
  }
  wiretap_resetcount(w);
  EXPECT_EQ(wiretap_messagecount(w), 0);
  wiretap_clearhistory(w);
  char recent[256];
  outlet_int(line->outlet, 1);
  wiretap_recenttext(w, recent, sizeof recent);
  EXPECT_STREQ(recent, "") << "one message leaves the History cell empty";
  for (long n : {2, 3, 4}) outlet_int(line->outlet, n);
  // The newest message belongs to the Value cell, so this text starts with the one before it and
  // goes back in time: after 1, 2, 3, 4 it reads "3 2 1".
  wiretap_recenttext(w, recent, sizeof recent);
  EXPECT_STREQ(recent, "3 2 1");
  /* with the history off, Value and Count go on and the history stays */
  w->historyon = 0;
  outlet_int(line->outlet, 9);
  // The four messages 1 to 4 are still held; the 9 was counted as a value but not appended.
  EXPECT_EQ(wiretap_historycount(w), 4);
  char value[64];
  wiretap_valuetext(w, value, sizeof value);
  EXPECT_STREQ(value, "9");
}

TEST_F(Watchpoints, ActionsSetTheConnectionsMonitorFlags) {
  t_wiretap *w = tap(second, 0, 0);
  ASSERT_NE(w, nullptr);
  // The node is fetched once and read throughout, so the actions must change this very connection
  // in place and not replace it.
  t_dll *n = node_of(second);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->d_flags & 3, 0);
  // Ending on 0 checks that bits are cleared as well as set. The mask of 3 leaves the connection's
  // other flags out of the comparison.
  for (long flags : {1, 2, 3, 0}) {
    wiretap_setflags(w, flags);
    EXPECT_EQ(n->d_flags & 3, flags) << "second inlet, action " << flags;
    EXPECT_EQ(wiretap_get_flags((t_object *)w), flags);
  }
  wiretap_set_flags((t_object *)w, 1);
  EXPECT_EQ(n->d_flags & 1, 1) << "the patcher's accessor sets the action too";
  outlet_int(second->outlet, 7);
  EXPECT_EQ(wiretap_messagecount(w), 1);
  // Only the watchpoint goes; the cord and its connection stay, so n may still be read afterwards.
  object_method(second, S("removewiretap"));
  EXPECT_EQ(second->wiretap, nullptr);
  EXPECT_EQ(n->d_flags & 3, 0) << "removal clears the bits";
}

TEST_F(Watchpoints, HistoryRingAndLimits) {
  t_history *h = history_new(0);
  EXPECT_EQ(h->capacity, HISTORY_CAPACITY);
  object_free(h);
  h = history_new(-5);
  EXPECT_EQ(h->capacity, HISTORY_CAPACITY);
  object_free(h);
  h = history_new(4);
  t_atom a[6];
  for (int i = 0; i < 6; i++) atom_setlong(a + i, i + 1);
  // Six atoms go into four places: 5 and 6 take the places of 1 and 2, and index 0 then means the
  // oldest survivor, 3.
  history_append(h, 6, a);
  EXPECT_EQ(history_getcount(h), 4);
  t_atom got;
  EXPECT_EQ(history_getatom(h, 0, &got), 0);
  EXPECT_EQ(atom_getlong(&got), 3) << "the oldest two were overwritten";
  // Indices run from 0 to the count less one, so with four atoms held both 4 and -1 are refused.
  EXPECT_EQ(history_getatom(h, 4, &got), -1);
  EXPECT_EQ(history_getatom(h, -1, &got), -1);
  char *text = nullptr;
  long size = 0;
  // The text is allocated by the call and belongs to the caller, who frees it with sysmem_freeptr.
  history_totext(h, 1, &size, &text);
  EXPECT_STREQ(text, "3 4 5 6") << "oldest first across the wrap";
  sysmem_freeptr(text);
  object_free(h);
  h = history_new(32);
  t_atom many[20];
  for (int i = 0; i < 20; i++) atom_setlong(many + i, i);
  history_append(h, 20, many);
  struct Case {
    long howmany;
    const char *text;
  };
  // The ring holds 0 to 19 and the newest, 19, is left out. Zero or a negative number gives three
  // entries, and a request for 40 is cut to sixteen, 18 down to 3.
  for (Case c : {Case{0, "18 17 16"}, Case{-4, "18 17 16"}, Case{2, "18 17"},
                 Case{40, "18 17 16 15 14 13 12 11 10 9 8 7 6 5 4 3"}}) {
    char t[256];
    history_textrecent(h, c.howmany, sizeof t, t);
    EXPECT_STREQ(t, c.text) << c.howmany;
  }
  object_free(h);
}

TEST_F(Watchpoints, TheWindowListsRowsAndItsMenusAct) {
  // Id 2 is made before id 1, so the row order checked below can only come from sorting by id.
  t_wiretap *w2 = tap(second, 2, 1);
  t_wiretap *w1 = tap(line, 1, 1);
  ASSERT_TRUE(w1 && w2);
  tapcontroller_show();
  t_tapviewer *v = tapviewer_instance();
  ASSERT_NE(v, nullptr);
  t_jdataview *dv = v->dv;
  ASSERT_EQ(jdataview_getnumrows(dv), 2);
  // The row is looked up afresh at each call, so the lambda stays right after rows have come and
  // gone.
  auto row = [&](long i) { return (t_tapdisplay *)jdataview_id2row(dv, i); };
  EXPECT_EQ(row(0)->wiretap, w1) << "ascending ids when the window opens";
  EXPECT_EQ(row(1)->wiretap, w2);
  /* the menus: enabled flags follow the history */
  t_atom items[16];
  // n goes in as the room in items and comes back as the number of entries, 16 in and 7 out. The
  // array of enabled flags is allocated for the caller to free.
  long n = 16;
  char *enabled = nullptr;
  jdataview_getcellmenu(dv, S("number"), row(1), &n, items, &enabled);
  ASSERT_EQ(n, 7);
  EXPECT_STREQ(atom_getsym(items + 4)->s_name, "Disable History");
  ASSERT_NE(enabled, nullptr);
  EXPECT_EQ(enabled[5], 0) << "Clear History off while empty";
  EXPECT_EQ(enabled[3], 0);
  sysmem_freeptr(enabled);
  char text[256];
  outlet_int(line->outlet, 5);
  jdataview_getcelltext(dv, S("value"), row(0), text, sizeof text);
  EXPECT_STREQ(text, "5");
  jdataview_getcelltext(dv, S("count"), row(0), text, sizeof text);
  EXPECT_STREQ(text, "1");
  jdataview_getcelltext(dv, S("classname"), row(0), text, sizeof text);
  EXPECT_STREQ(text, "iobox");
  t_atom item;
  atom_setlong(&item, 2);
  // The item's index serves as the action's flags here: item 2 gives flags 2, which must also
  // reach the connection.
  jdataview_setcellvalue(dv, S("action"), row(0), 1, &item);
  EXPECT_EQ(w1->flags, 2);
  EXPECT_EQ(node_of(line)->d_flags & 3, 2);
  /* Remove Watchpoint is deferred low and finds its row gone */
  atom_setlong(&item, 0);
  // Removal is asked for through the menu and then done directly, before the deferred call has
  // run. When the ticks let that call run, it must find nothing to do and leave w1 alone.
  jdataview_setcellvalue(dv, S("number"), row(1), 1, &item);
  object_method(second, S("removewiretap"));
  EXPECT_EQ(jdataview_getnumrows(dv), 1) << "a freed watchpoint takes its row";
  tick();
  tick();
  EXPECT_EQ(line->wiretap, (t_object *)w1);
  // This time nothing else removes the watchpoint, so the deferred call must do it, and only once
  // the ticks come.
  jdataview_setcellvalue(dv, S("number"), row(0), 1, &item);
  EXPECT_EQ(line->wiretap, (t_object *)w1) << "not at once";
  tick();
  tick();
  EXPECT_EQ(line->wiretap, nullptr);
  EXPECT_EQ(jdataview_getnumrows(dv), 0);
  /* one added while the window is open is appended */
  t_wiretap *w3 = tap(line, 0, 1);
  EXPECT_EQ(jdataview_getnumrows(dv), 1);
  EXPECT_EQ(row(0)->wiretap, w3);
  object_free(tapcontroller_instance());
  EXPECT_EQ(tapcontroller_instance(), nullptr);
}

TEST_F(Watchpoints, RowsHearWatchedMessagesOnTheMainThreadOnce) {
  t_wiretap *w = tap(line, 0, 1);
  tapcontroller_show();
  t_tapviewer *v = tapviewer_instance();
  ASSERT_NE(v, nullptr);
  // The thread is joined before anything is read, so the count must already be 100 without a tick,
  // while the rows still wait for one.
  std::thread([&] {
    for (int i = 0; i < 100; i++) outlet_int(line->outlet, i);
  }).join();
  EXPECT_EQ(wiretap_messagecount(w), 100);
  /* nothing reached the rows yet: the notification waits for the main thread */
  tick();
  char text[64];
  jdataview_getcelltext(v->dv, S("value"), jdataview_id2row(v->dv, 0), text, sizeof text);
  EXPECT_STREQ(text, "99");
  object_free(tapcontroller_instance());
}

}  // namespace
