/* statevault: start-up and naming, the client tree built from
   announcements (paths, nested stores, greedy and subscription variants,
   priority order), messages re-posted while loading, client changes,
   renamed and deleted clients, and "purge". */
#include <cmath>
#include <string>
#include <vector>

#include "plugins/statevault/statevault.h"
#include "tests/plugins/statevault_fixture.h"
#include "tests/support/param_fixture.h"

using svtest::Client;
using svtest::Store;
using svtest::settle;

namespace {

class Statevault : public svtest::StatevaultTest {};

t_symbol *S(const char *s) { return gensym(s); }

}  // namespace

// Subpatchers show up as parts of a path and not as entries of their own. Each store gives paths
// relative to its own patcher, so the same region reads "knob" from inside and "sub::deep::inner"
// from the top.
TEST_F(Statevault, ClientListHoldsPathsOfEveryLevelAndNestedStores) {
  svtest::client(patcher, "top", 1);
  t_object *sub = svtest::subpatcher(patcher, "sub");
  svtest::client(sub, "level", 2);
  t_object *deep = svtest::subpatcher(sub, "deep");
  svtest::client(deep, "knob", 3);
  Store inner(deep, "statevault inner");
  Store outer(patcher, "statevault outer");
  settle();
  /* the nested store claims its own patcher's client; the outer store
     claims the nested store itself, by its path */
  EXPECT_EQ(outer.run("getclientlist"), "clientlist top; clientlist sub::level; clientlist sub::deep::inner; clientlist done");
  EXPECT_EQ(inner.run("getclientlist"), "clientlist knob; clientlist done");
}

TEST_F(Statevault, StartUpNamesTheStoreAndItsBox) {
  Store unnamed(patcher, "statevault");
  Store bar(patcher, "statevault @name bar");
  long ac = 0;
  t_atom *av = nullptr;
  // Asked before settle(), so this is the value of a store that has not run its start step: one
  // atom with -1, no current slot. The array belongs to the caller, who frees it.
  ASSERT_EQ(object_getvalueof(unnamed.x, &ac, &av), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(av), -1);
  sysmem_freeptr(av);
  settle();
  // A store created without a name gets one in the start step, and its box carries the same symbol
  // as its scripting name. A name given with @name reaches the box in the same way.
  t_symbol *name = object_attr_getsym(unnamed.x, S("name"));
  ASSERT_TRUE(name && *name->s_name);
  EXPECT_EQ(jbox_get_varname(unnamed.box), name);
  EXPECT_EQ(object_attr_getsym(bar.x, S("name")), S("bar"));
  EXPECT_EQ(jbox_get_varname(bar.box), S("bar"));
}

// Two stores ask for "foo". The first keeps it, and the second takes over the altered name its box
// ended up with, so that name attribute and scripting name agree.
TEST_F(Statevault, NumberedDuplicateNameIsKept) {
  Store first(patcher, "statevault foo");
  Store second(patcher, "statevault foo");
  settle();
  EXPECT_EQ(jbox_get_varname(first.box), S("foo"));
  t_symbol *two = jbox_get_varname(second.box);
  ASSERT_TRUE(two);
  EXPECT_NE(two, S("foo"));
  EXPECT_EQ(object_attr_getsym(second.x, S("name")), two);
  // rfind with position 0 is a prefix test. It accepts any number after "foo[", so the test does
  // not depend on how the duplicates are counted.
  EXPECT_EQ(std::string(two->s_name).rfind("foo[", 0), 0u) << two->s_name;
}

// Out-of-range values are moved to the nearest limit and not refused: greedy 5 becomes 2 and -3
// becomes 0, outputmode 9 becomes 4.
TEST_F(Statevault, AttributeSettersClipAndRebuild) {
  Store s(patcher, "statevault clip");
  settle();
  object_attr_setlong(s.x, S("greedy"), 5);
  EXPECT_EQ(object_attr_getlong(s.x, S("greedy")), 2);
  object_attr_setlong(s.x, S("greedy"), -3);
  EXPECT_EQ(object_attr_getlong(s.x, S("greedy")), 0);
  object_attr_setlong(s.x, S("outputmode"), 9);
  EXPECT_EQ(object_attr_getlong(s.x, S("outputmode")), 4);
}

// While the store is loading, run() returns nothing because the messages are put off. They run
// later in the order sent, so "store 3" comes after a was claimed and slot 3 holds 7 instead of
// being empty.
TEST_F(Statevault, MessagesBeforeTheStartStepRunAfterItAgainstTheClients) {
  svtest::client(patcher, "a", 7);
  Store s(patcher, "statevault early");
  /* still loading: the store knows no client yet */
  EXPECT_EQ(s.run("store 3"), "");
  EXPECT_EQ(s.run("getclientlist"), "");
  settle();
  /* the autorestore read of the default file comes last: it is re-posted */
  EXPECT_EQ(s.said(), "clientlist a; clientlist done; read early.json 0");
  EXPECT_EQ(s.run("getslotlist"), "slotlist 3");
  EXPECT_EQ(s.run("getstoredvalue a 3"), "a 7");
}

// A null subscribe means that no further message is sent. The expected list is compared as a
// whole, so the order of the clients counts too.
struct Variant {
  const char *store;
  const char *subscribe;
  const char *clients;
};

// Three clients share the name x, and "sub" is also the beginning of "subway". Subscribing to
// "sub" must claim sub::x and leave subway::x alone, so paths have to be matched by whole
// components and not by leading text.
TEST_F(Statevault, GreedyAndSubscriptionVariantsClaimTheirClients) {
  static const Variant kVariants[] = {
      {"statevault v", nullptr, "clientlist x; clientlist subway::x; clientlist sub::x; clientlist done"},
      {"statevault v @greedy 2", nullptr, "clientlist x; clientlist done"},
      {"statevault v @subscribemode 1", "subscribe sub", "clientlist sub::x; clientlist done"},
      {"statevault v @subscribemode 1", "subscribe subway::x x", "clientlist x; clientlist subway::x; clientlist done"},
  };
  for (const Variant &v : kVariants) {
    // Each variant gets a patcher of its own, so no client of an earlier variant can appear in its
    // list.
    t_object *p = test_patcher();
    svtest::client(p, "x", 1);
    svtest::client(svtest::subpatcher(p, "sub"), "x", 2);
    svtest::client(svtest::subpatcher(p, "subway"), "x", 3);
    {
      // The inner block ends the store's life before its patcher is freed below.
      Store s(p, v.store);
      settle();
      if (v.subscribe) svtest::say(s.x, v.subscribe);
      EXPECT_EQ(s.run("getclientlist"), v.clients) << v.store << " / " << (v.subscribe ? v.subscribe : "");
    }
    object_free(p);
    // Runs whatever the freed patcher left in the queue before the next variant starts.
    settle();
  }
}

// With greedy 1 the outer store lists both the nested store and that store's client. The client is
// shared and not taken away, as the inner store still lists it.
TEST_F(Statevault, GreedyOuterStoreAlsoClaimsTheNestedStoresClients) {
  t_object *sub = svtest::subpatcher(patcher, "sub");
  svtest::client(sub, "level", 2);
  Store inner(sub, "statevault inner");
  Store outer(patcher, "statevault outer @greedy 1");
  settle();
  // Repeats by message the value the attribute already has. The list must still hold each client
  // once.
  svtest::say(outer.x, "greedy 1");
  EXPECT_EQ(outer.run("getclientlist"), "clientlist sub::inner; clientlist sub::level; clientlist done");
  EXPECT_EQ(inner.run("getclientlist"), "clientlist level; clientlist done");
}

// Lower numbers come first: c at -1, then d and b at their default, then a at 2. The sort has to
// be stable, since d and b compare equal and must keep the order they had before.
TEST_F(Statevault, ItemListsSortStablyByPriority) {
  for (const char *n : {"a", "b", "c", "d"}) svtest::client(patcher, n);
  Store s(patcher, "statevault pri");
  settle();
  /* the patcher lists its newest box first */
  EXPECT_EQ(s.run("getclientlist"), "clientlist d; clientlist c; clientlist b; clientlist a; clientlist done");
  svtest::say(s.x, "priority c -1");
  svtest::say(s.x, "priority a 2");
  EXPECT_EQ(s.run("getclientlist"), "clientlist c; clientlist d; clientlist b; clientlist a; clientlist done");
}

TEST_F(Statevault, ClientChangesUpdateTheMirrorAndFollowOutputmode) {
  Client *c = svtest::client(patcher, "lvl", 1);
  Store s(patcher, "statevault out @outputmode 2");
  settle();
  // Drops what start-up sent, so that the next said() shows the client's change alone.
  boxtest::log().clear();
  svtest::say((t_object *)c, "set 5");
  // said() has to hand out the output once. If the text stayed in the log, the next check would
  // see this "lvl 5" again.
  EXPECT_EQ(s.said(), "lvl 5");
  svtest::say((t_object *)c, "set 5");
  EXPECT_EQ(s.said(), "") << "outputmode 2 reports only a changed value";
  // The change from 1 to 5 counts as an edit even though the second "set 5" was not reported.
  // Storing the slot sets the mark back to 0.
  EXPECT_EQ(s.run("getedited"), "edited 1");
  svtest::say(s.x, "store 1");
  EXPECT_EQ(s.run("getedited"), "edited 0");
  EXPECT_EQ(s.run("getstoredvalue lvl 1"), "lvl 5");
}

// A rename does not move the old item. The rebuild adds one for "fresh" and keeps "old" out of the
// client list, but its item stays because slot 1 still holds a value for it. "purge" then drops
// it.
TEST_F(Statevault, RenamedClientRebuildsLaterAndOldItemKeepsSlotsUntilPurge) {
  Client *c = svtest::client(patcher, "old", 4);
  Store s(patcher, "statevault ren");
  settle();
  svtest::say(s.x, "store 1");
  jbox_set_varname((t_object *)c, S("fresh"));
  /* one queue pass later */
  EXPECT_EQ(s.run("getclientlist"), "clientlist old; clientlist done");
  settle();
  EXPECT_EQ(s.run("getclientlist"), "clientlist fresh; clientlist done");
  // The store hands out its own list and not a copy, so the same pointer shows the size before and
  // after the purge.
  t_linklist *items = (t_linklist *)object_method(s.x, S("getitemlist"));
  ASSERT_TRUE(items);
  EXPECT_EQ(linklist_getsize(items), 2);
  svtest::say(s.x, "purge");
  EXPECT_EQ(linklist_getsize(items), 1);
}

// Each round stores into two new slots, once with a and once just after a was deleted, so three
// rounds fill slots 1 to 6. The "store 1" that ends each round overwrites slot 1, and the last one
// sees a at 10 + 2 = 12.
TEST_F(Statevault, DeletingRenamingAndReaddingClientsWhileStoring) {
  Client *a = svtest::client(patcher, "a", 1);
  Client *b = svtest::client(patcher, "b", 2);
  t_object *sub = svtest::subpatcher(patcher, "sub");
  svtest::client(sub, "c", 3);
  Store s(patcher, "statevault churn @notifymode 1");
  settle();
  for (int round = 0; round < 3; round++) {
    svtest::say(s.x, "storenext");
    // The pointer a dangles from here until the new client is assigned to it below; nothing may
    // use it in between.
    object_free(a);
    boxtest::log().clear();
    settle();
    svtest::say(s.x, "storenext");
    a = svtest::client(patcher, "a", 10 + round);
    // The rename comes before the settle(), so the new a and the renamed b are both pending when
    // the queue runs.
    jbox_set_varname((t_object *)b, S(round % 2 ? "b" : "bee"));
    settle();
    svtest::say(s.x, "store 1");
  }
  svtest::say(s.x, "purge");
  std::string list = s.run("getclientlist");
  EXPECT_NE(list.find("clientlist a"), std::string::npos) << list;
  EXPECT_NE(list.find("clientlist sub::c"), std::string::npos) << list;
  EXPECT_EQ(s.run("getstoredvalue a 1"), "a 12");
  EXPECT_EQ(s.run("getslotlist"), "slotlist 1 2 3 4 5 6");
}

TEST_F(Statevault, DeletedClientSendsClientRemoveWithNotifymode) {
  Client *a = svtest::client(patcher, "gone", 1);
  Store s(patcher, "statevault nm @notifymode 1");
  settle();
  boxtest::log().clear();
  object_free(a);
  // Checked without a settle(): the removal must be reported, and the client gone from the list,
  // as soon as the box is freed.
  EXPECT_EQ(s.said(), "client_remove gone");
  EXPECT_EQ(s.run("getclientlist"), "clientlist done");
}

// Both accessors fail with -1, so the box can neither take a scripting name nor report one.
t_zek_err refuse_varname(void *, void *, long, t_atom *) { return -1; }
t_zek_err keep_varname(void *, void *, long *, t_atom **) { return -1; }

TEST_F(Statevault, RefusedNameInTheStartStepStillEndsLoading) {
  Store s(patcher, "statevault wanted");
  /* the box refuses every scripting name */
  object_addattr(s.box, attribute_new("varname", S("symbol"), 0, (method)keep_varname, (method)refuse_varname));
  svtest::client(patcher, "k", 1);
  ConsoleCapture console;
  svtest::say(s.x, "store 2");
  settle();
  bool refused = false;
  for (const std::string &t : console.texts()) refused |= t.find("could not change object name") != std::string::npos;
  EXPECT_TRUE(refused);
  // The store keeps the name it was given although its box refused it.
  EXPECT_EQ(object_attr_getsym(s.x, S("name")), S("wanted"));
  /* loading ended: the re-posted store ran against the harvested client */
  EXPECT_EQ(s.run("getslotlist"), "slotlist 2");
  EXPECT_EQ(s.run("getclientlist"), "clientlist k; clientlist done");
}

namespace {

/* An autobinder stand-in: it binds the boxes it is given by name and
   announces itself with "autobinder_new". */
struct Binder {
  // The box has to be the first member, since a Binder pointer is passed around as a box and as an
  // object.
  t_jbox box;
  // Maps scripting names to boxes. The Binder owns the table but not the boxes in it.
  t_hashtab *bound;
};
t_class *s_binder;
void *binder_new(t_symbol *, long ac, t_atom *av) {
  // The box is set up before the dictionary's attributes are applied, as @varname belongs to the
  // box. jbox_ready comes last, when the table exists and the object can answer calls.
  Binder *x = (Binder *)object_alloc(s_binder);
  jbox_new(&x->box, 0, ac, av);
  x->box.b_firstin = (t_object *)x;
  if (t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av)) attr_dictionary_process(x, d);
  x->bound = hashtab_new(0);
  // With the reference flag, freeing the table leaves the boxes alone; they belong to their
  // patcher and would otherwise be freed twice.
  hashtab_flags(x->bound, OBJ_FLAG_REF);
  jbox_ready(&x->box);
  return x;
}
void binder_free(Binder *x) {
  object_free(x->bound);
  jbox_free(&x->box);
}
void *binder_getp(Binder *x) { return jbox_get_patcher((t_object *)x); }
void *binder_getn(Binder *x) { return jbox_get_varname((t_object *)x); }
void binder_bubble(Binder *x) { pattr_common_bubble((t_object *)x, gensym("autobinder_new")); }
// Lends out the table itself, so the caller sees later changes and must not free it. The third
// argument is left as it was.
void *binder_getattachtab(Binder *x, t_hashtab **tab, void **) {
  *tab = x->bound;
  return nullptr;
}
// Gives null for an unbound name, because box keeps its starting value when the lookup fails.
void *binder_resolvename(Binder *x, t_symbol *name) {
  t_object *box = nullptr;
  hashtab_lookup(x->bound, name, &box);
  return box;
}
/* binds or releases a box and tells its listeners, as an autobinder does */
void binder_bind(Binder *x, const char *name, t_object *box) {
  // The order differs by case. A new box goes into the table before the notification, so a
  // listener can resolve the name at once. On release the entry is taken out after the
  // notification, so the name still resolves while listeners clean up.
  if (box) hashtab_store(x->bound, gensym(name), box);
  object_notify(x, gensym(box ? "autobinder_notify_new" : "autobinder_notify_free"), gensym(name));
  if (!box) hashtab_chuckkey(x->bound, gensym(name));
}
Binder *binder(t_object *p, const char *name) {
  // The class is registered on first use and kept, since later calls create their boxes by its
  // name.
  if (!s_binder) {
    s_binder = class_new("autobinder", (method)binder_new, (method)binder_free, sizeof(Binder), nullptr, ATOM_VARIABLE, 0);
    jbox_initclass(s_binder, 0);
    class_addmethod(s_binder, (method)binder_getp, "getp", ATOM_UNTYPED, 0);
    class_addmethod(s_binder, (method)binder_getn, "getn", ATOM_UNTYPED, 0);
    class_addmethod(s_binder, (method)binder_bubble, "bubble_now", ATOM_UNTYPED, 0);
    class_addmethod(s_binder, (method)binder_getattachtab, "getattachtab", ATOM_UNTYPED, 0);
    class_addmethod(s_binder, (method)binder_resolvename, "resolvename", ATOM_UNTYPED, 0);
    class_register(gensym("box"), s_binder);
  }
  return (Binder *)newobject_sprintf(p, "@zekclass autobinder @varname %s @patching_rect 0 0 20 20", name);
}

/* a box with a value that is no client of its own */
t_object *plain_box(t_object *p, const char *name) {
  return (t_object *)newobject_sprintf(p, "@zekclass parambox @id %s @varname %s @patching_rect 0 0 20 20", name, name);
}

}  // namespace

TEST_F(Statevault, AutobinderGroupIsTransparentInPaths) {
  // Has to run before plain_box(), which creates its boxes by the name of this class.
  parambox_class();
  t_object *sub = svtest::subpatcher(patcher, "sub");
  t_object *k2 = plain_box(sub, "k2");
  t_object *k1 = plain_box(sub, "k1");
  Binder *ab = binder(sub, "ab");
  // These two are bound before the store exists, so they are found when it builds its tree. k3 is
  // bound later and can be learned from the notification alone.
  hashtab_store(ab->bound, S("k2"), k2);
  hashtab_store(ab->bound, S("k1"), k1);
  Store s(patcher, "statevault grp");
  settle();
  /* the bound boxes by name, the autobinder's own name left out */
  EXPECT_EQ(s.run("getclientlist"), "clientlist sub::k1; clientlist sub::k2; clientlist done");
  t_linklist *top = (t_linklist *)object_method(s.x, S("getitemlist"));
  ASSERT_TRUE(top);
  std::string paths;
  // Returning false lets the walk go on; the four paths expected below need it to reach the last
  // item.
  sv_each_item(top, [&](t_pattritem *it) {
    paths += std::string(it->path->s_name) + (it->group ? "(group) " : " ");
    return false;
  });
  // The autobinder has an item of its own, marked as a group, but its members hang under "sub::"
  // and not "sub::ab::". That keeps their paths the same as without an autobinder.
  EXPECT_EQ(paths, "sub sub::ab(group) sub::k1 sub::k2 ");
  svtest::say(s.x, "store 1");
  EXPECT_EQ(s.run("getslotlist"), "slotlist 1");

  /* boxes bound and released later */
  t_object *k3 = plain_box(sub, "k3");
  binder_bind(ab, "k3", k3);
  EXPECT_EQ(s.run("getclientlist"), "clientlist sub::k1; clientlist sub::k2; clientlist sub::k3; clientlist done");
  binder_bind(ab, "k1", nullptr);
  EXPECT_EQ(s.run("getclientlist"), "clientlist sub::k2; clientlist sub::k3; clientlist done");
  // Binding k3 and releasing k1 must not disturb k2, whose value in slot 1 is still there.
  EXPECT_EQ(s.run("getstoredvalue sub::k2 1"), "sub::k2 0");
}

TEST_F(Statevault, ValueComparisonDecidesWhatOutputmodeTwoReports) {
  Client *c = svtest::client(patcher, "v", 0);
  Store s(patcher, "statevault cmp @outputmode 2");
  settle();
  struct Step {
    const char *set;
    bool reported;
  };
  /* each value against the one before it */
  static const Step kSteps[] = {
      {"set 3", true},       {"set 3.", false},     {"set 3", false},       {"set 16777217", true},
      {"set 16777216.", false}, {"set nan", true},  {"set nan", true},      {"set a", true},
      {"set a", false},      {"set 0", true},       {"set a b", true},      {"set a b", false},
      {"set a c", true},
  };
  for (const Step &st : kSteps) {
    // Skips the four characters of "set " and parses the values after it.
    std::vector<t_atom> av = boxtest::parse(st.set + 4);
    if (std::string(st.set) == "set nan") {
      // Replaces whatever the parser made of the word with one float atom holding a real NaN.
      av.assign(1, t_atom{});
      atom_setfloat(av.data(), std::nanf(""));
    }
    boxtest::log().clear();
    svtest::client_set(c, S("set"), (long)av.size(), av.data());
    EXPECT_EQ(!s.said().empty(), st.reported) << st.set;
  }
}
