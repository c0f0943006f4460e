/* The parameter hub: gathering sorts by order and long name and indexes
   only active "Automated and Stored" numbers; the index survives a
   placeholder's take-over and a patcher update; pruning drops
   placeholders before each gathering; an order change re-sorts at once
   while indexes wait; the counts of a set never gathered. */
#include <algorithm>

#include "tests/support/console_capture.h"
#include "tests/support/hub_fixture.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

class ParamHub : public HubTest {};

// Lists the long names in the order of the current set's sorted list, whether or not the records
// have an index; table() shows the indexed slots instead. Without a current set the text is empty.
std::string list_text(t_param_hub *x) {
  std::string out;
  // The pointer is loaded once, so the size and the items come from the same set.
  t_param_hub_objectdata *cur = x->current.load();
  for (long i = 0, n = cur ? linklist_getsize(cur->params) : 0; i < n; i++) {
    t_param_object *r = (t_param_object *)linklist_getindex(cur->params, i);
    if (!out.empty()) out += " ";
    out += r->parameter_longname->s_name;
  }
  return out;
}

TEST_F(ParamHub, GatherSortsByOrderThenBytesAndIndexesOnlyAutomatedNumbers) {
  // The boxes are made out of order on purpose. Order -1 puts z first and order 5 puts e last;
  // among those of order 0, B comes before a and b by its byte value.
  ParamBox *b = param("b"), *upper = param("B"), *a = param("a"), *first = param("z", -1);
  ParamBox *stored = param("stored", 0, 1), *hidden = param("hidden", 0, 2);
  ParamBox *blob = param("blob1", 0, 0, 3), *file = param("file1", 0, 0, 4), *ienum = param("e", 5, 0, 2);
  gather();
  swap();
  EXPECT_EQ(table(), "z B a b e") << "order first, then strcmp: capitals before small letters";
  EXPECT_EQ(count(), 5);
  EXPECT_EQ(rec(first)->parameter_index, 0);
  EXPECT_EQ(rec(upper)->parameter_index, 1);
  EXPECT_EQ(rec(a)->parameter_index, 2);
  EXPECT_EQ(rec(b)->parameter_index, 3);
  EXPECT_EQ(rec(ienum)->parameter_index, 4);
  for (ParamBox *x : {stored, hidden, blob, file}) EXPECT_EQ(rec(x)->parameter_index, -1) << rec(x)->parameter_longname->s_name;
  t_param_object *found = nullptr;
  object_method(hub(), S("getnamedparameter"), S("a"), &found);
  EXPECT_EQ(found, rec(a));
  // found still holds the record of a from the call before, so a null here shows that a failed
  // lookup clears the result.
  object_method(hub(), S("getnamedparameter"), S("stored"), &found);
  EXPECT_EQ(found, nullptr) << "only indexed records are named";
}

TEST_F(ParamHub, CountsOfASetNeverGatheredAndOfAnEmptyPatcher) {
  t_object *empty = test_patcher();
  t_object *hub0 = parameter_get_hub_for_patcher(empty, 1);
  EXPECT_FALSE(object_method(hub0, S("has_gathered")));
  // Starts at -2, which is neither a count nor the -1 of a set not yet gathered, so a call that
  // wrote nothing would be noticed.
  long n = -2;
  object_method(hub0, S("getparamcount"), &n);
  EXPECT_EQ(n, 0) << "no current set: gathered at once";
  EXPECT_TRUE(object_method(hub0, S("has_gathered")));
  object_free(empty);

  param("a");
  EXPECT_EQ(count(), -1) << "adding a record made a current set that was never gathered";
  EXPECT_FALSE(object_method(hub(), S("has_gathered")));
  gather();
  swap();
  EXPECT_EQ(count(), 1);
}

TEST_F(ParamHub, PatcherUpdateIndexesNewBoxesOnlyBelowTheTopLevel) {
  t_object *sub = subpatcher(patcher, "sub");
  ASSERT_NE(sub, nullptr);
  param("m");
  param("t");
  gather();
  swap();
  ASSERT_EQ(table(), "m t");
  ParamBox *top_new = param("a");
  ParamBox *sub_new = param("n", 0, 0, 0, sub);
  // Both new boxes exist by now, and a single update tells them apart: n in the subpatcher is
  // indexed between m and t, moving t from 1 to 2, while a in the top level keeps -1.
  object_notify(patcher, S("pupdate"), sub);
  EXPECT_EQ(table(), "m n t") << "no plug device: swapped at once";
  EXPECT_EQ(rec(top_new)->parameter_index, -1) << "a new box in the top level waits for a full gathering";
  EXPECT_EQ(rec(sub_new)->parameter_index, 1);
  gather();
  swap();
  EXPECT_EQ(table(), "a m n t");
}

TEST_F(ParamHub, PatcherUpdateInADeviceLeavesTheSwapToTheBridge) {
  HostBridge bridge = hostbridge_install(patcher, 8);
  param("a");
  gather();
  swap();
  param("b");
  // With a bridge installed the update does not change the current set by itself, so the table is
  // read both before and after the swap.
  object_notify(patcher, S("pupdate"), nullptr);
  EXPECT_EQ(table(), "a");
  swap();
  EXPECT_EQ(table(), "a") << "b sits in the top level";
  // The bridge is local to this test, so the test takes things down itself: pending work first,
  // then the patcher, then the bridge. The cleared pointer keeps the fixture from using the freed
  // patcher.
  run_queue();
  object_free(patcher);
  patcher = nullptr;
  hostbridge_free(bridge);
}

TEST_F(ParamHub, RecordTakingAPlaceholdersPlaceKeepsItsIndex) {
  param("a");
  ParamBox *gain = param("gain");
  param("z");
  gather();
  swap();
  ASSERT_EQ(table(), "a gain z");
  t_object *controller = jpatcher_get_controller(patcher);
  t_atom cut;
  // The controller takes the boxes to cut as an array of object atoms, here just one.
  atom_setobj(&cut, gain);
  ASSERT_EQ(jpatchercontroller_cutboxes((t_jpatchercontroller *)controller, 1, &cut), 0);
  EXPECT_EQ(count(), 3) << "the placeholder keeps its slot until the next gathering";
  ASSERT_EQ(jpatchercontroller_undo((t_jpatchercontroller *)controller), 0);
  run_queue();
  // The box is looked up again by its id, because the gain pointer belongs to the box that was
  // cut.
  t_object *box = jpatcher_getboxfromid((t_jpatcher *)patcher, S("gain"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(table(), "a gain z");
  t_param_hub_objectdata *cur = h()->current.load();
  // gain sorts between a and z, so its slot is 1. Slot and record must agree, since the host
  // reaches the parameter by this number.
  EXPECT_EQ(cur->indexed[1], rec(box)) << "the new record stands in the old one's slot";
  EXPECT_EQ(rec(box)->parameter_index, 1);
  EXPECT_EQ(list_text(h()).find("gain") != std::string::npos, true);
}

TEST_F(ParamHub, PruningDropsPlaceholdersBeforeEveryGathering) {
  param("a");
  ParamBox *b = param("b");
  param("c");
  gather();
  swap();
  object_free(b);
  // Freeing the box alone changes nothing the host can see; its placeholder still fills slot 1.
  EXPECT_EQ(table(), "a b c");
  gather();
  t_hashtab *names = zek_params::hub_table(h());
  EXPECT_EQ(hashtab_getsize(names), 2) << "the placeholder left the table";
  // The slot is emptied and not closed up: c stays at 2 until the swap, so an index the host
  // already holds does not slip to another parameter.
  EXPECT_EQ(table(), "a - c") << "and its slot in the current set";
  swap();
  EXPECT_EQ(table(), "a c");
  gather();
  swap(); /* the pruned record is freed here, one swap after it was retired */
  EXPECT_EQ(table(), "a c");
}

TEST_F(ParamHub, OrderChangeResortsAtOnceIndexesWait) {
  ParamBox *a = param("a"), *b = param("b");
  gather();
  swap();
  // An order of -5 puts b ahead of a, which has 0. The sorted list follows at once, but the slots
  // keep their numbers until a gathering and a swap.
  object_attr_setlong(b, S("_parameter_order"), -5);
  EXPECT_EQ(list_text(h()), "b a");
  EXPECT_EQ(table(), "a b");
  EXPECT_EQ(rec(a)->parameter_index, 0);
  gather();
  swap();
  EXPECT_EQ(table(), "b a");
}

TEST_F(ParamHub, NamesOfTheValueDictionaryAreTaken) {
  // The saved dictionary uses blob and fileref as keys for its nested dictionaries, so a parameter
  // of that name would collide with them. Only the exact words are taken: blobby keeps its name.
  ParamBox *blob = param("blob"), *fileref = param("fileref"), *plain = param("blobby");
  EXPECT_STREQ(rec(blob)->parameter_longname->s_name, "blob[1]");
  EXPECT_STREQ(rec(fileref)->parameter_longname->s_name, "fileref[1]");
  EXPECT_STREQ(rec(plain)->parameter_longname->s_name, "blobby");
}

TEST_F(ParamHub, SubpatcherHubGoesWhenATopLevelHubExists) {
  t_object *sub = subpatcher(patcher, "inner");
  ASSERT_NE(sub, nullptr);
  param("a");
  // The hub is made by hand and stored on the subpatcher to bring about a state with two hubs; the
  // check comes after the queue has run.
  t_object *own = (t_object *)object_new(S("nobox"), S("param_hub"), sub);
  ASSERT_NE(own, nullptr);
  object_obex_storeflags(sub, S("_parameter_hub"), own, 2);
  run_queue();
  EXPECT_EQ(parameter_get_hub_for_patcher(sub, 0), nullptr) << "only the top-level hub survives";
  EXPECT_NE(parameter_get_hub_for_patcher(patcher, 0), nullptr);
}

TEST_F(ParamHub, FocusGoesToOneParameterAndTellsTheDevice) {
  HostBridge bridge = hostbridge_install(patcher, 8);
  ParamBox *a = param("a"), *s = param("s", 0, 1);
  gather();
  swap();
  EXPECT_EQ(object_parameter_wants_focus((t_object *)a), 0);
  EXPECT_EQ(rec(a)->parameter_focus, 1);
  // Focus is exclusive, so giving it to s takes it from a. A stored-only parameter can have it
  // even though it has no index.
  object_parameter_wants_focus((t_object *)s);
  EXPECT_EQ(rec(a)->parameter_focus, 0);
  EXPECT_EQ(rec(s)->parameter_focus, 1);
  object_method(hub(), S("unselectdevice"));
  EXPECT_EQ(rec(s)->parameter_focus, 0);
  std::vector<std::string> &log = *bridge.device->log;
  EXPECT_NE(std::find(log.begin(), log.end(), "focus 0"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "deviceselected"), log.end());
  run_queue();
  object_free(patcher);
  patcher = nullptr;
  hostbridge_free(bridge);
}

}  // namespace

namespace {

/* Mended: a swap freed the set the host might still be reading. */
TEST_F(ParamHub, SetReadBeforeASwapStaysReadableUntilTheNextSwap) {
  param("a");
  param("b");
  gather();
  swap();
  // Plays the part of a host that loaded the pointer just before a swap and goes on reading
  // through it.
  t_param_hub_objectdata *seen = h()->current.load();
  t_param_object *first = seen->indexed[0];
  gather();
  swap();
  EXPECT_NE(h()->current.load(), seen);
  EXPECT_EQ(seen->indexed_count, 2) << "retired, not freed";
  EXPECT_EQ(seen->indexed[0], first);
  EXPECT_EQ(linklist_getsize(seen->params), 2);
  EXPECT_EQ(h()->retired, seen);
  gather();
  swap();
  // Only the pointer is compared here; the set behind it is gone after this second swap and must
  // not be read.
  EXPECT_NE(h()->retired, seen) << "freed at the following swap";
}

TEST_F(ParamHub, TesterBoxListsTheParameters) {
  param("a");
  param("off", 2);
  t_object *t = newobject_sprintf(patcher, "@zekclass param_tester @id tester @patching_rect 0 0 20 20");
  ASSERT_NE(t, nullptr);
  // The tester counts as a parameter only once it is enabled, and its long name is set so that the
  // expected lines are known.
  object_attr_setlong(t, S("parameter_enable"), 1);
  object_attr_setsym(t, S("_parameter_longname"), S("tester"));
  run_queue();
  gather();
  swap();
  // The capture starts after the set-up, so console lines from making the boxes cannot get into
  // the exact comparison.
  ConsoleCapture console;
  object_method(t, S("print"));
  // Each line gives the position, the long name and the order in brackets, with a space at the
  // end. Both lists agree because all three parameters are automated: a and tester share order 0
  // and sort by name, and off follows with order 2.
  std::vector<std::string> want = {"==================Zek List", "0: a (0) ", "1: tester (0) ", "2: off (2) ",
                                   "==================Zyq Table", "0: a (0) ", "1: tester (0) ", "2: off (2) "};
  EXPECT_EQ(console.texts(), want);
}

}  // namespace
