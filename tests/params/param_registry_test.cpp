/* Registration and naming: unique long names within a top-level patcher
   (including the mended search over a broken run of numbers), bogus records
   handing over their data after a delete and undo or only their name after a
   replace, and box paths through hosted patchers.  Run under ASan with leak
   checking: records turn bogus, are taken over and are freed with the tables. */
#include <cinttypes>
#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "tests/support/param_fixture.h"

namespace {

// Gives records long names and follows those names through a table kept for the top-level patcher,
// which maps a name to its record. named() makes a box, asks for a name and runs the queue, and
// only then is the name settled and unique. When a box is deleted its record can stay in the table
// without an owner, and the next record of that name takes its place. The path tests build chains
// of patchers and boxes with hosted() and read the path of a box at the far end.
t_symbol *S(const char *s) { return gensym(s); }

/* A box hosting a patcher, answering "getindex" with its index. */
struct HostBox {
  // Must be the first member, since the box functions take a pointer to the whole struct as a
  // t_jbox.
  t_jbox box;
  // Set by hosted() after the box is made. 0 leaves the box's id bare in a path, and 3 adds ".3".
  t_atom_long index;
};
void *hostbox_new(t_symbol *, long argc, t_atom *argv) {
  // Looks the class up by name, so hostbox_class() must have run before the first box is made.
  HostBox *x = (HostBox *)object_alloc(class_findbyname(S("box"), S("paramhostbox")));
  jbox_new(&x->box, 0, argc, argv);
  // Messages to the box's first inlet go to the box itself. This is set before jbox_ready, which
  // ends the construction.
  x->box.b_firstin = (t_object *)x;
  jbox_ready(&x->box);
  return x;
}
// Frees only the box. The patcher tied to it belongs to the fixture.
void hostbox_free(HostBox *x) { jbox_free(&x->box); }
// The number travels in the pointer-sized return value of a method, so the caller casts it back
// and must not follow it.
void *hostbox_getindex(HostBox *x, t_object *) { return (void *)(t_ptr_int)x->index; }
// The static local registers the class once per process, on the first call; later calls return the
// same class.
t_class *hostbox_class() {
  static t_class *c = [] {
    t_class *k = class_new("paramhostbox", (method)hostbox_new, (method)hostbox_free, (long)sizeof(HostBox), nullptr,
                           ATOM_VARIABLE, 0);
    jbox_initclass(k, 0);
    class_addmethod(k, (method)hostbox_getindex, "getindex", ATOM_UNTYPED, 0);
    class_register(S("box"), k);
    return k;
  }();
  return c;
}

// Owns the hosted patchers that the path tests make, beside the patcher of the base fixture.
class ParamRegistry : public ParamTest {
 protected:
  void TearDown() override {
    // The host boxes don't free their patchers, so this is the one place where they go, before the
    // base fixture is taken down.
    for (t_object *p : hosted_) object_free(p);
    hosted_.clear();
    ParamTest::TearDown();
  }
  /* a box whose long name is set as a user does, then registered from the queue */
  ParamBox *named(const char *id, const char *name) {
    ParamBox *b = parambox(patcher, id);
    // Parameter mode and the name both come before the queue runs. Otherwise registration would
    // find no name and make one from the class, as with a box that has none.
    object_attr_setlong(b, S("parameter_enable"), 1);
    object_attr_setsym(b, S("_parameter_longname"), S(name));
    run_queue();
    return b;
  }
  /* a patcher hosted by a box of p, with that box's index */
  t_object *hosted(t_object *p, const char *id, long index) {
    // The class must be registered before the box below is made by its name.
    hostbox_class();
    HostBox *h = (HostBox *)newobject_sprintf(p, "@zekclass paramhostbox @id %s @patching_rect 0 0 20 20", id);
    h->index = index;
    t_object *inner = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
    // Ties the new patcher to its box, which lets a path climb from the inner patcher to the one
    // outside.
    object_method(inner, S("setassoc"), h);
    // From here on the fixture frees it; callers must not.
    hosted_.push_back(inner);
    return inner;
  }
  std::vector<t_object *> hosted_;
};

std::string longname(void *b) { return rec(b)->parameter_longname->s_name; }

TEST_F(ParamRegistry, SameNamesGetNumbers) {
  // The three are made and registered from left to right, so the first keeps the bare name and the
  // others are numbered in order.
  ParamBox *a = named("obj-1", "freq"), *b = named("obj-2", "freq"), *c = named("obj-3", "freq");
  EXPECT_EQ(longname(a), "freq");
  EXPECT_EQ(longname(b), "freq[1]");
  EXPECT_EQ(longname(c), "freq[2]");
  for (ParamBox *x : {a, b, c}) EXPECT_EQ(rec(x)->initialized, 1);
  EXPECT_EQ(rec(b)->parameter_shortname, S("freq[1]")) << "an empty short name follows the long one";
  // The quotes are part of the namespace's name. The table's own name is derived from the patcher.
  t_hashtab *names = (t_hashtab *)object_findregistered(S("\"parameter\""), param_object_patcher_to_hashtab_name(patcher));
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(hashtab_getsize(names), 3);
  t_object *found = nullptr;
  ASSERT_EQ(hashtab_lookup(names, S("freq[2]"), &found), 0);
  // The table holds records, not boxes.
  EXPECT_EQ(found, (t_object *)rec(c));
}

TEST_F(ParamRegistry, NumberedNameTakesItsBase) {
  ParamBox *a = named("obj-1", "freq[4]");
  ParamBox *b = named("obj-2", "freq[4]");
  EXPECT_EQ(longname(a), "freq[4]");
  // The number is taken off before a new one is sought, so the result is neither "freq[4][1]" nor
  // "freq[5]". The bare "freq" isn't used either, though it is free here.
  EXPECT_EQ(longname(b), "freq[1]");
}

/* Mended: the bisection assumed the taken numbers ran unbroken from 1. */
TEST_F(ParamRegistry, BrokenRunOfNumbersGivesTheSmallestFree) {
  // Takes the bare name and 8, 12 and 14. That 8 is taken says nothing about 1 to 7, so a search
  // by halves would be misled.
  named("g0", "freq");
  named("g8", "freq[8]");
  named("g12", "freq[12]");
  named("g14", "freq[14]");
  ParamBox *x = named("new", "freq");
  EXPECT_EQ(longname(x), "freq[1]");
  // A second box shows that the number just given counts as taken.
  ParamBox *y = named("newer", "freq");
  EXPECT_EQ(longname(y), "freq[2]");
}

/* Mended: a candidate held by the record itself left it uninitialized. */
TEST_F(ParamRegistry, RecordHoldingTheCandidateKeepsItAndIsInitialized) {
  named("obj-1", "freq");
  ParamBox *b = named("obj-2", "freq");
  ASSERT_EQ(longname(b), "freq[1]");
  // "freq" belongs to the first box and the first number to try is 1, which this very record
  // holds. It must not count itself as a rival.
  object_attr_setsym(b, S("_parameter_longname"), S("freq"));
  run_queue();
  EXPECT_EQ(longname(b), "freq[1]");
  EXPECT_EQ(rec(b)->initialized, 1);
}

TEST_F(ParamRegistry, UnnamedBoxTakesAUniqueNameForItsClass) {
  ParamBox *a = live("obj-1");
  ParamBox *b = live("obj-2");
  EXPECT_EQ(longname(a), "parambox");
  // The form of the number is left open here; only a different name with the same start is asked
  // for.
  EXPECT_NE(longname(b), "parambox");
  EXPECT_EQ(std::string(longname(b)).rfind("parambox", 0), 0u);
}

TEST_F(ParamRegistry, DeleteAndUndoKeepOrderNamesRangeAndInitialValue) {
  tick_at(0);
  named("obj-0", "other");
  ParamBox *b = named("obj-1", "gain");
  object_attr_setlong(b, S("_parameter_order"), 3);
  t_atom range[2];
  atom_setfloat(range, 0);
  atom_setfloat(range + 1, 10);
  // Range, order, short name and initial value are all set away from their defaults, so each one
  // can show whether it came through the undo.
  object_attr_setvalueof(b, S("_parameter_range"), 2, range);
  /* switching the initial value on takes the current value, so the value comes after */
  object_attr_setlong(b, S("_parameter_initial_enable"), 1);
  object_attr_setfloat(b, S("_parameter_initial"), 5);
  object_attr_setsym(b, S("_parameter_shortname"), S("g"));
  run_queue();
  t_object *controller = jpatcher_get_controller(patcher);
  ASSERT_NE(controller, nullptr);
  t_atom cut;
  atom_setobj(&cut, b);
  // Goes through the controller, so that the deletion can be undone below.
  ASSERT_EQ(jpatchercontroller_cutboxes((t_jpatchercontroller *)controller, 1, &cut), 0);
  t_hashtab *names = (t_hashtab *)object_findregistered(S("\"parameter\""), param_object_patcher_to_hashtab_name(patcher));
  t_object *held = nullptr;
  ASSERT_EQ(hashtab_lookup(names, S("gain"), &held), 0) << "the bogus record keeps the name";
  // The record outlives its box: it is marked 2 and has no owner, but still holds the name and the
  // data.
  EXPECT_EQ(((t_param_object *)held)->parameter_bogus, 2);
  EXPECT_EQ(((t_param_object *)held)->owner, nullptr);

  ASSERT_EQ(jpatchercontroller_undo((t_jpatchercontroller *)controller), 0);
  // The undo makes a new box with a new record, which meets the old one only when registration
  // runs.
  run_queue();
  // The pointer b is dead after the cut, so the box is found again by its id.
  t_object *box = jpatcher_getboxfromid((t_jpatcher *)patcher, S("obj-1"));
  ASSERT_NE(box, nullptr);
  t_param_object *r = rec(box);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(longname(box), "gain");
  EXPECT_EQ(r->parameter_shortname, S("g"));
  EXPECT_EQ(r->parameter_order, 3);
  EXPECT_EQ(r->parameter_mmax, 10);
  EXPECT_EQ(r->parameter_bogus, 0);
  ASSERT_NE(r->initial_value, nullptr);
  long ac = 0;
  t_atom *av = nullptr;
  atomarray_getatoms(r->initial_value, &ac, &av);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getfloat(av), 5.f);
  EXPECT_EQ(((ParamBox *)box)->value, 5) << "the initial value reached the owner";
  ASSERT_EQ(hashtab_lookup(names, S("gain"), &held), 0);
  EXPECT_EQ(held, (t_object *)r) << "the new record took the old one's place";
  // "other" and "gain": the takeover replaced an entry and added none.
  EXPECT_EQ(hashtab_getsize(names), 2);
}

TEST_F(ParamRegistry, ReplaceKeepsOnlyTheName) {
  ParamBox *b = named("obj-1", "gain");
  object_attr_setlong(b, S("_parameter_steps"), 7);
  object_attr_setlong(b, S("_parameter_order"), 4);
  t_object *controller = jpatcher_get_controller(patcher);
  // The deletion happens within a transaction called "replace", and the record is then marked 3,
  // where the cut above left 2.
  jpatchercontroller_begintransaction((t_jpatchercontroller *)controller, "replace");
  jpatcher_deleteobj((t_jpatcher *)patcher, (t_jbox *)b);
  jpatchercontroller_endtransaction((t_jpatchercontroller *)controller);
  t_hashtab *names = (t_hashtab *)object_findregistered(S("\"parameter\""), param_object_patcher_to_hashtab_name(patcher));
  t_object *held = nullptr;
  ASSERT_EQ(hashtab_lookup(names, S("gain"), &held), 0);
  EXPECT_EQ(((t_param_object *)held)->parameter_bogus, 3);

  // Another id but the same name, so the name alone links the new box to the old record.
  ParamBox *c = named("obj-2", "gain");
  EXPECT_EQ(longname(c), "gain") << "the name passes on";
  EXPECT_EQ(rec(c)->parameter_steps, 0) << "the data does not";
  EXPECT_EQ(rec(c)->parameter_order, 0);
  EXPECT_EQ(hashtab_getsize(names), 1);
}

TEST_F(ParamRegistry, BoxPathsThroughHostedPatchers) {
  t_object *outer = hosted(patcher, "outer", 0);
  t_object *sub = hosted(outer, "sub", 0);
  ParamBox *b = parambox(sub, "knob");
  object_attr_setlong(b, S("parameter_enable"), 1);
  // Ids are joined from the outside in, and the top-level patcher adds nothing. No queue run is
  // needed for a path.
  EXPECT_EQ(std::string(param_object_get_boxpath(rec(b))->s_name), "outer::sub::knob");
  EXPECT_EQ(std::string(param_object_get_parameter_path(rec(b))->s_name), "outer::sub::knob");

  t_object *voice = hosted(patcher, "poly", 3);
  ParamBox *v = parambox(voice, "knob");
  object_attr_setlong(v, S("parameter_enable"), 1);
  EXPECT_EQ(std::string(param_object_get_boxpath(rec(v))->s_name), "poly.3::knob");
  // A null record gives the empty symbol, not a null pointer.
  EXPECT_EQ(std::string(param_object_get_boxpath(nullptr)->s_name), "");
}

/* Mended: the path had no bound; it stops at 2047 characters with one line. */
TEST_F(ParamRegistry, LongBoxPathStopsAtItsBoundWithOneLine) {
  std::string id(120, 'x');
  t_object *p = patcher;
  // Thirty ids of 121 or 122 characters make 3650, well past the bound even before the separators
  // are added.
  for (int i = 0; i < 30; i++) p = hosted(p, (id + std::to_string(i)).c_str(), 0);
  ParamBox *b = parambox(p, "deep");
  object_attr_setlong(b, S("parameter_enable"), 1);
  // Capture starts after the patchers are built, so only lines from the path call are counted.
  ConsoleCapture console;
  t_symbol *path = param_object_get_boxpath(rec(b));
  EXPECT_LE(strlen(path->s_name), 2047u);
  long cut_lines = 0;
  for (const std::string &t : console.texts()) cut_lines += t.find("box path cut") != std::string::npos;
  EXPECT_EQ(cut_lines, 1);
}

TEST_F(ParamRegistry, HubIsMadeOnDemandAndGoesWithThePatcher) {
  // A patcher of its own, because the test frees it.
  t_object *p = test_patcher();
  // With 0 the call only looks; with 1 it also makes the hub.
  EXPECT_EQ(parameter_get_hub_for_patcher(p, 0), nullptr);
  t_object *hub = parameter_get_hub_for_patcher(p, 1);
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(parameter_get_hub_for_patcher(p, 0), hub);
  EXPECT_EQ(param_hub_owner_get(hub), p);
  EXPECT_FALSE(param_hub_is_restoring(hub));
  EXPECT_EQ(object_method(hub, S("getnamesforboxpath"), S("a::b")), nullptr);
  t_symbol *name = param_object_patcher_to_hashtab_name(p);
  char expect[64];
  // The patcher's address in capital hex digits, without a prefix.
  snprintf(expect, sizeof expect, "__parameter_%" PRIXPTR, (uintptr_t)p);
  EXPECT_STREQ(name->s_name, expect);
  EXPECT_NE(object_findregistered(S("\"parameter\""), name), nullptr);
  object_free(p);
  // Symbols outlive the patcher, so the name can still be used to show that nothing is registered
  // under it or bound to it.
  EXPECT_EQ(object_findregistered(S("\"parameter\""), name), nullptr);
  EXPECT_EQ(name->s_thing, nullptr);
}

}  // namespace
