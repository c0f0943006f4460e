/* statevault recall and client settings: the reading of the recall
   messages, blends by interpolation kind (tables, nested stores),
   "recallmulti", changemode, and the per-client messages as case tables. */
#include <string>
#include <vector>

#include "tests/plugins/statevault_fixture.h"

using svtest::Client;
using svtest::Store;
using svtest::settle;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* A named integer table ("tabledata") for the life of a test. */
struct Table {
  // Has to stay the first member: the object is allocated and bound by name as a plain t_object.
  t_object ob;
  t_atom_long *data;
  long size;
};
void table_handle(Table *x, t_atom_long ***out) { *out = &x->data; }
void table_size(Table *x, long *out) { *out = x->size; }
// Binds the table to its symbol, which is how a store finds it by name, and unbinds it when it
// goes out of scope. The numbers stay in `values`; the table object points into that vector, so it
// must not be resized after construction.
struct BoundTable {
  t_symbol *name;
  Table *t;
  std::vector<t_atom_long> values;
  BoundTable(const char *n, std::vector<t_atom_long> v) : name(gensym(n)), values(std::move(v)) {
    static t_class *c = [] {
      t_class *k = class_new("tabledata", nullptr, nullptr, sizeof(Table), nullptr, 0);
      class_addmethod(k, (method)table_handle, "gettabhandle", ATOM_UNTYPED, 0);
      class_addmethod(k, (method)table_size, "getsize", ATOM_UNTYPED, 0);
      return k;
    }();
    t = (Table *)object_alloc(c);
    t->data = values.data();
    t->size = (long)values.size();
    name->s_thing = &t->ob;
  }
  ~BoundTable() {
    // Unbound before it is freed, so that the name never leads to a dead object.
    name->s_thing = nullptr;
    object_free(t);
  }
};

// Floats get five decimals and an f while integers stay bare, so a comparison also checks the
// type: "20" is the integer stored in slot 2, "20.00000f" a blend that came out at 20.
std::string text(Client *c) {
  std::string out;
  for (long i = 0; i < c->count; i++) {
    char buf[64];
    const t_atom *a = c->value + i;
    if (atom_gettype(a) == ATOM_LONG) snprintf(buf, sizeof buf, "%lld", (long long)atom_getlong(a));
    else if (atom_gettype(a) == ATOM_FLOAT) snprintf(buf, sizeof buf, "%.5ff", (double)atom_getfloat(a));
    else snprintf(buf, sizeof buf, "%s", atom_getsym(a)->s_name);
    out += (out.empty() ? "" : " ") + std::string(buf);
  }
  return out;
}

// atom_setparse chooses the types from the text, so "1 foo 10" gives an integer, a symbol and an
// integer. It also allocates the array, which is freed here at the end.
void set(Client *c, const char *value) {
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, value);
  client_setvalueof(c, ac, av);
  object_notify(c, S("modified"), nullptr);
  sysmem_freeptr(av);
}

class Recall : public svtest::StatevaultTest {
 protected:
  void SetUp() override {
    svtest::StatevaultTest::SetUp();
    a = svtest::client(patcher, "a", 0);
    store = new Store(patcher, "statevault rec");
    settle();
    // Slots 1, 2 and 3 hold 10, 20 and 30, which the blends below are worked out from. Slot 3 is
    // stored last and so is the current one when a test starts.
    for (int n = 1; n <= 3; n++) {
      set(a, std::to_string(n * 10).c_str());
      store->run(("store " + std::to_string(n)).c_str());
    }
    set(a, "0");
    store->said();
  }
  void TearDown() override {
    delete store;
    svtest::StatevaultTest::TearDown();
  }
  Client *a = nullptr;
  Store *store = nullptr;
};

struct RecallCase {
  const char *msg;
  const char *answer;  /* what left the outlet */
  const char *value;   /* the client's value afterwards ("0" when nothing was sent) */
  const char *current; /* getcurrent */
};

}  // namespace

TEST_F(Recall, MessagesReadAsSlotsAndFractions) {
  // A fraction names a place between two slots: 2.5 is slots 2 and 3 at 0.5, so 20 + 0.5 * 10 =
  // 25. At fraction 0 or 1, or with none given, one slot is sent as it is and the integer stays an
  // integer. A fourth number is dropped, and a negative slot sends nothing and answers nothing.
  static const RecallCase kCases[] = {
      {"recall 2.5", "recall 2.5", "25.00000f", "current 2 3 0.5"},
      {"recall 2 3 0.25", "recall 2 3 0.25", "22.50000f", "current 2 3 0.25"},
      {"recall 2 3 0.25 9", "recall 2 3 0.25", "22.50000f", "current 2 3 0.25"},
      {"recall 2 3 1", "recall 2 3 1", "30", "current 3"},
      {"recall 2 3 0", "recall 2 3 0", "20", "current 2"},
      {"recall 2 3", "recall 2 3", "20", "current 2"},
      {"recall 2 -1 0.5", "", "0", "current -1"},
      {"recall -1", "", "0", "current -1"},
      {"recall 3.0", "recall 3", "30", "current 3"},
      {"int 1", "recall 1", "10", "current 1"},
      {"float 1.5", "recall 1.5", "15.00000f", "current 1 2 0.5"},
      {"fade 1 3 0.5", "recall 1 3 0.5", "20.00000f", "current 1 3 0.5"},
      {"recall a 2", "recall a 2", "20", "current -1"},
      {"recall a 1.5", "recall a 1.5", "15.00000f", "current -1"},
      {"recall", "", "0", "current -1"},
  };
  for (const RecallCase &c : kCases) {
    set(a, "0");
    store->run("recall 9"); /* an unused slot: resets the current value only */
    store->run("delete 9");
    t_atom none;
    atom_setlong(&none, -1);
    object_method(store->x, S("setvalueof"), 1, &none);
    store->said();
    set(a, "0");
    EXPECT_EQ(store->run(c.msg), c.answer) << c.msg;
    EXPECT_EQ(text(a), c.value) << c.msg;
  }
}

TEST_F(Recall, CurrentValueFollowsWholeStoreRecalls) {
  EXPECT_EQ(store->run("recall 2.5"), "recall 2.5");
  EXPECT_EQ(store->run("getcurrent"), "current 2 3 0.5");
  EXPECT_EQ(store->run("getedited"), "edited 1");
  store->run("recall 3");
  EXPECT_EQ(store->run("getcurrent"), "current 3");
  EXPECT_EQ(store->run("getedited"), "edited 0");
  store->run("recall a 1");
  EXPECT_EQ(store->run("getcurrent"), "current 3") << "one client leaves the current value";
}

TEST_F(Recall, LinearBlendKeepsTheFirstSlotsSymbolsAndTheShorterLength) {
  set(a, "1 foo 10");
  store->run("store 4");
  set(a, "3 bar 20 7");
  store->run("store 5");
  // Atom by atom at 0.5: 1 and 3 give 2, the symbol comes from slot 4, and 10 and 20 give 15. The
  // 7 has no partner in slot 4 and is dropped.
  store->run("recall 4 5 0.5");
  EXPECT_EQ(text(a), "2.00000f foo 15.00000f");
}

TEST_F(Recall, KindsAndTheirArguments) {
  struct Case {
    const char *interp;
    const char *msg;
    const char *value;
  };
  BoundTable up("svup", {0, 100}), down("svdown", {100, 0}), empty("svempty", {});
  // Each kind reshapes the fraction before 10 and 20 are mixed. thresh takes the second slot from
  // 0.5 up, ithresh below its threshold; pow 2 turns 0.5 into 0.25, hence 12.5. A table is read
  // between its entries: svdown at 0.25 reads 75, which counts as 0.75, so 10 + 0.75 * 10 = 17.5.
  // A missing or empty table gives the first slot.
  static const Case kCases[] = {
      {"interp a thresh", "recall 1 2 0.4", "10"},      {"interp a thresh", "recall 1 2 0.5", "20"},
      {"interp a ithresh", "recall 1 2 0.4", "20"},     {"interp a ithresh 0.3", "recall 1 2 0.4", "10"},
      {"interp a pow 2", "recall 1 2 0.5", "12.50000f"}, {"interp a exp", "recall 1 2 0.25", "12.50000f"},
      {"interp a off", "recall 1 2 0.9", "10"},         {"interp a table svup", "recall 1 2 0.25", "12.50000f"},
      {"interp a table svdown", "recall 1 2 0.25", "17.50000f"},
      {"interp a table svnothere", "recall 1 2 0.25", "10"},
      {"interp a table svempty", "recall 1 2 0.25", "10"},
      {"interp a table svup", "recall 1 2 0.999", "19.99000f"},
  };
  for (const Case &c : kCases) {
    store->run(c.interp);
    set(a, "0");
    store->run(c.msg);
    EXPECT_EQ(text(a), c.value) << c.interp << " / " << c.msg;
  }
}

class Nested : public svtest::StatevaultTest {};

// The inner store is itself a client of the outer one, and its value is the slot it last recalled:
// 4 in outer slot 1, 6 in outer slot 2. Mixing those numbers would give 5, a slot that was never
// stored. The blend is handed down instead, and inner mixes 100 and 200 to 150.
TEST_F(Nested, StoreReceivesTheBlendNotItsResult) {
  t_object *sub = svtest::subpatcher(patcher, "sub");
  Client *k = svtest::client(sub, "k", 0);
  Store inner(sub, "statevault inner");
  Store outer(patcher, "statevault outer");
  settle();
  set(k, "100");
  inner.run("store 4");
  set(k, "200");
  inner.run("store 6");
  inner.run("recall 4");
  outer.run("store 1");
  inner.run("recall 6");
  outer.run("store 2");
  inner.said();
  /* both outlets record into one log: the inner answer comes first */
  EXPECT_EQ(outer.run("recall 1 2 0.5"), "recall 4 6 0.5; recall 1 2 0.5");
  EXPECT_EQ(text(k), "150.00000f");
}

TEST_F(Recall, RecallMultiNormalisesAndNudgesAwayFromZero) {
  EXPECT_EQ(store->run("getcurrent"), "current 3");
  // Whole numbers weigh 1 each, so after normalising, slots 1 and 2 count 0.5 apiece.
  store->run("recallmulti 1 2");
  /* 10 * 0.5 + 0.00005, then + 20 * 0.5 + 0.00005 */
  EXPECT_EQ(text(a), "15.00010f");
  set(a, "foo -4");
  store->run("store 4");
  set(a, "bar 4");
  store->run("store 5");
  // In a float the part after the point is the weight, so 4.0 and 5.0 weigh nothing.
  store->run("recallmulti 4.0 5.0");
  EXPECT_EQ(text(a), "foo 0.00000f") << "weight sum 0 sends zeros and the first slot's symbols";
  // Weights 0.25 and 0.75: 10 * 0.25 + 30 * 0.75 = 25, plus the nudge of 0.00005 for each of the
  // two slots.
  store->run("recallmulti 1.25 3.75");
  EXPECT_EQ(text(a), "25.00010f");
  EXPECT_EQ(store->said(), "") << "recallmulti answers nothing";
  EXPECT_EQ(store->run("getcurrent"), "current 5") << "the last store's, untouched";
}

// The 7 is written straight into the client with no notice, so it serves as a probe: 30 afterwards
// means the recall sent its value, 7 that it held it back.
TEST_F(Recall, ChangemodeSendsOnlyChangedValues) {
  store->run("recall 3");
  store->run("changemode 1");
  atom_setlong(a->value, 7); /* changed at the client alone: the mirror still holds slot 3 */
  store->run("recall 3");
  EXPECT_EQ(text(a), "30") << "the first recall after switching sends everything";
  atom_setlong(a->value, 7);
  store->run("recall 3");
  EXPECT_EQ(text(a), "7") << "the mirror equals slot 3: nothing sent";
  store->run("recall 2");
  EXPECT_EQ(text(a), "20");
}

/* ---- client settings ---- */

class Clients : public svtest::StatevaultTest {
 protected:
  void SetUp() override {
    svtest::StatevaultTest::SetUp();
    vol = svtest::client(patcher, "volume", 5);
    sub = svtest::subpatcher(patcher, "sub");
    level = svtest::client(sub, "level", 7);
    store = new Store(patcher, "statevault cs");
    settle();
    store->said();
  }
  void TearDown() override {
    delete store;
    svtest::StatevaultTest::TearDown();
  }
  Client *vol = nullptr, *level = nullptr;
  t_object *sub = nullptr;
  Store *store = nullptr;
};

TEST_F(Clients, MessageTable) {
  struct Row {
    const char *msg;
    const char *out;
    const char *error;
  };
  // The rows are one script on one store, and many depend on those before: lv works as a name
  // until "alias sub::level" with no second word removes it. A lower priority comes first in the
  // list, so volume at 4 follows sub::level at 3, and at -1 it goes ahead. The interp kind 9
  // changes nothing, and a client subscribed twice is listed once.
  static const Row kRows[] = {
      {"getclientlist", "clientlist volume; clientlist sub::level; clientlist done", ""},
      {"dump", "volume 5; sub::level 7; dump done", ""},
      {"getvolume", "volume 5", ""},
      {"getsub::level", "sub::level 7", ""},
      {"getnothing", "", ""},
      {"alias sub::level lv", "", ""},
      {"getpriority lv", "priority lv 0", ""},
      {"getalias sub::level", "alias sub::level lv", ""},
      {"resolvealias lv", "resolvealias lv sub::level", ""},
      {"resolvealias zz", "resolvealias zz ", ""},
      {"alias volume a::b", "", "alias cannot contain separator ('::')"},
      {"alias volume lv", "", "alias must be unique"},
      {"getalias volume", "alias volume ", ""},
      {"getlv", "lv 7", ""},
      {"lv 9", "", ""},
      {"getsub::level", "sub::level 9", ""},
      {"priority lv 3", "", ""},
      {"getpriority sub::level", "priority sub::level 3", ""},
      {"priority volume 4", "", ""},
      {"getclientlist", "clientlist sub::level; clientlist volume; clientlist done", ""},
      {"priority volume -1", "", ""},
      {"getclientlist", "clientlist volume; clientlist sub::level; clientlist done", ""},
      {"interp volume thresh", "", ""},
      {"getinterp volume", "interp volume thresh 0.5", ""},
      {"interp volume pow", "", ""},
      {"getinterp volume", "interp volume pow 1", ""},
      {"interp volume pow 2", "", ""},
      {"getinterp volume", "interp volume pow 2", ""},
      {"interp volume table curve", "", ""},
      {"getinterp volume", "interp volume table curve", ""},
      {"interp volume 9", "", ""},
      {"getinterp volume", "interp volume table curve", ""},
      {"interp volume linear", "", ""},
      {"getinterp volume", "interp volume linear", ""},
      {"active lv 0", "", ""},
      {"getactive sub::level", "active sub::level 0", ""},
      {"getactive volume", "active volume 1", ""},
      {"alias sub::level", "", ""},
      {"getalias sub::level", "alias sub::level ", ""},
      {"subscribe volume sub::level volume", "", ""},
      {"getsubscriptionlist", "subscriptionlist volume; subscriptionlist sub::level; subscriptionlist done", ""},
      {"unsubscribe volume", "", ""},
      {"getsubscriptionlist", "subscriptionlist sub::level; subscriptionlist done", ""},
      {"locate nowhere", "", "no parent patcher found"},
  };
  for (const Row &r : kRows) {
    ConsoleCapture console;
    EXPECT_EQ(store->run(r.msg), r.out) << r.msg;
    std::string errors;
    for (const std::string &t : console.texts()) errors += t;
    // An empty error column is a check too: such a row must leave the console silent.
    if (*r.error) EXPECT_NE(errors.find(r.error), std::string::npos) << r.msg << ": " << errors;
    else EXPECT_EQ(errors, "") << r.msg;
  }
}

TEST_F(Clients, InactiveClientsAreNotRecalled) {
  store->run("store 1");
  store->run("active sub::level 0");
  set(level, "1");
  set(vol, "1");
  // Both clients stand at 1 now, while slot 1 holds 5 and 7; volume alone goes back.
  store->run("recall 1");
  EXPECT_EQ(text(level), "1");
  EXPECT_EQ(text(vol), "5");
}

TEST_F(Clients, OutputmodeThreeIsSilentForASetByPath) {
  store->run("outputmode 3");
  EXPECT_EQ(store->run("volume 8"), "");
  EXPECT_EQ(text(vol), "8");
  set(vol, "4");
  EXPECT_EQ(store->said(), "volume 4") << "a change made at the client is reported";
}

TEST_F(Clients, GetReadsTheClientNotTheMirror) {
  atom_setlong(vol->value, 42); /* no notification: the mirror still holds 5 */
  EXPECT_EQ(store->run("getvolume"), "volume 42");
  // "store" saves from the mirror, so slot 1 gets the old 5 though the client holds 42. "grab"
  // reads the clients again, and the second store then saves 42.
  store->run("store 1");
  EXPECT_EQ(store->run("getstoredvalue volume 1"), "volume 5");
  store->run("grab");
  store->run("store 1");
  EXPECT_EQ(store->run("getstoredvalue volume 1"), "volume 42");
}
