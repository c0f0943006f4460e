/* statevault's slots: one table of slot messages run in order on one
   store (used and locked slots, names, current value, notifications,
   outlet and failure words after each row), the renumbering edge cases,
   the slot-name limit, the slot bound and copying from another store. */
#include <string>
#include <vector>

#include "tests/plugins/statevault_fixture.h"

using svtest::Client;
using svtest::Store;
using svtest::settle;

namespace {

// Symbols from gensym are interned, so equal text gives the same pointer. That is why the tests
// compare t_symbol pointers with == and do not compare strings.
t_symbol *S(const char *s) { return gensym(s); }

/* Hears the store's notifications ("modified", "slot_modified"). */
struct Listener {
  // The object header has to stay the first member, because the pointer from object_alloc is used
  // both as a t_object and as a Listener.
  t_object ob;
};
// One list is shared by the whole program and outlives each test, so SetUp and each table row
// clear it before they count.
std::vector<std::string> &notes() {
  static std::vector<std::string> n;
  return n;
}
// Keeps the two wanted messages in order of arrival and drops the rest, so a row can expect an
// exact sequence such as "modified slot_modified slot_modified".
void listener_notify(Listener *, t_symbol *, t_symbol *msg, void *, void *) {
  if (msg == S("modified") || msg == S("slot_modified")) notes().push_back(msg->s_name);
}
t_object *listener_new() {
  // The lambda runs once, on the first call, so the class is registered a single time although
  // each test makes its own listener.
  static t_class *c = [] {
    t_class *k = class_new("svlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, (method)listener_notify, "notify", ATOM_UNTYPED, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return (t_object *)object_alloc(c);
}

// Puts a space between entries and none at the ends. An empty list gives "", which is what a row
// without notifications expects.
std::string joined(const std::vector<std::string> &v) {
  std::string out;
  for (const std::string &s : v) out += (out.empty() ? "" : " ") + s;
  return out;
}

class Slots : public svtest::StatevaultTest {
 protected:
  // The clients exist before the store, and settle() lets the store's start step run and claim
  // them. The listener is attached after that, so start-up notifications are not recorded, and
  // both logs start empty.
  void SetUp() override {
    svtest::StatevaultTest::SetUp();
    a = svtest::client(patcher, "a", 10);
    sub = svtest::subpatcher(patcher, "sub");
    c = svtest::client(sub, "c", 30);
    store = new Store(patcher, "statevault slots");
    settle();
    listener = listener_new();
    object_attach_byptr(listener, store->x);
    notes().clear();
    boxtest::log().clear();
  }
  // The listener is detached while the store object still exists. The store then goes before the
  // base class tears down.
  void TearDown() override {
    object_detach_byptr(listener, store->x);
    object_free(listener);
    delete store;
    svtest::StatevaultTest::TearDown();
  }
  // Writes the client's value directly and then sends the client's own "modified", which tells the
  // store that the value has changed. Without the notification a following "store" could not be
  // expected to see the new number.
  void set(Client *cl, long v) { atom_setlong(cl->value, v); object_notify(cl, S("modified"), nullptr); }
  // Runs three queries and joins their replies, so one string comparison covers the used slots,
  // the locked slots and the current slot.
  std::string state() {
    return store->run("getslotlist") + " / " + store->run("getlockedslots") + " / " + store->run("getcurrent");
  }
  Client *a = nullptr, *c = nullptr;
  t_object *sub = nullptr;
  Store *store = nullptr;
  t_object *listener = nullptr;
};

// Rows build on each other: the expected state of a row is the result of all the rows above it. A
// row added in the middle can change the slots, names and current value expected further down.
struct Row {
  long a;          /* the client a's value before the row, or -1 */
  const char *msg;
  const char *out;    /* what left the outlet */
  const char *state;  /* used / locked / current after the row */
  const char *notes;  /* notifications */
  const char *error;  /* the failure words posted, or "" */
};

}  // namespace

// Current is -1 when no slot is current. "remove 1" closes the gap and the current slot 2 becomes
// 1, while "delete 1" leaves a hole and sets current to -1. Locked slots withstand bulk messages
// too: "setall sub::c 1" changes slot 7 but slot 3 still holds 30, and "clear" leaves slot 3.
TEST_F(Slots, MessageTable) {
  // The insert rows, traced: with slots 1 2 4 and a at 13, "insert 2" moves 2 to 3 and 4 to 5,
  // then stores 13 in slot 2, giving 1 2 3 5. Names move along, even that of the unused slot 3,
  // which is found at 4 afterwards. "remove 1" then gives 1 2 4, and "renumber" gives 1 2 3.
  static const Row kRows[] = {
      {11, "store 1", "", "slotlist 1 / lockedslots / current 1", "modified slot_modified", ""},
      {14, "store 4 my preset", "", "slotlist 1 4 / lockedslots / current 4", "modified slot_modified", ""},
      {12, "storenext", "", "slotlist 1 2 4 / lockedslots / current 2", "modified slot_modified", ""},
      {-1, "lock 2 1", "", "slotlist 1 2 4 / lockedslots 2 / current 2", "", ""},
      {-1, "store 2", "", "slotlist 1 2 4 / lockedslots 2 / current 2", "", "cannot overwrite locked slot"},
      {-1, "storeagain", "", "slotlist 1 2 4 / lockedslots 2 / current 2", "", "cannot overwrite locked slot"},
      {-1, "store c 2", "", "slotlist 1 2 4 / lockedslots 2 / current 2", "", "cannot overwrite locked slot"},
      {-1, "slotname 2 two", "", "slotlist 1 2 4 / lockedslots 2 / current 2", "", "cannot set name of locked slot"},
      {-1, "remove 2", "", "slotlist 1 2 4 / lockedslots 2 / current 2", "", "cannot remove locked slot"},
      {-1, "delete 2", "", "slotlist 1 2 4 / lockedslots 2 / current 2", "", "cannot delete locked slot"},
      {-1, "copy 1 2", "", "slotlist 1 2 4 / lockedslots 2 / current 2", "", "cannot overwrite locked slot"},
      {-1, "lockall 0", "", "slotlist 1 2 4 / lockedslots / current 2", "", ""},
      {-1, "store -1", "", "slotlist 1 2 4 / lockedslots / current 2", "", "invalid slot number"},
      {-1, "store 2147483647", "", "slotlist 1 2 4 / lockedslots / current 2", "", "invalid slot number"},
      {-1, "store 65536", "", "slotlist 1 2 4 / lockedslots / current 2", "", "invalid slot number"},
      {-1, "getslotname 4", "slotname 4 my", "slotlist 1 2 4 / lockedslots / current 2", "", ""},
      {-1, "getslotname 3", "slotname 3 (undefined)", "slotlist 1 2 4 / lockedslots / current 2", "", ""},
      {-1, "getslotname 1", "slotname 1 <(unnamed)>", "slotlist 1 2 4 / lockedslots / current 2", "", ""},
      {-1, "getslotname 9", "slotname 9 <(unnamed)>", "slotlist 1 2 4 / lockedslots / current 2", "", ""},
      {-1, "slotname 3 gap 1 2.5", "", "slotlist 1 2 4 / lockedslots / current 2", "", ""},
      {-1, "getslotname 3", "slotname 3 (gap 1 2.5000)", "slotlist 1 2 4 / lockedslots / current 2", "", ""},
      {13, "insert 2", "", "slotlist 1 2 3 5 / lockedslots / current 2", "modified slot_modified slot_modified", ""},
      {-1, "getstoredvalue a 3", "a 12", "slotlist 1 2 3 5 / lockedslots / current 2", "", ""},
      {-1, "getstoredvalue a 2", "a 13", "slotlist 1 2 3 5 / lockedslots / current 2", "", ""},
      {-1, "getslotname 5", "slotname 5 my", "slotlist 1 2 3 5 / lockedslots / current 2", "", ""},
      {-1, "getslotname 4", "slotname 4 (gap 1 2.5000)", "slotlist 1 2 3 5 / lockedslots / current 2", "", ""},
      {-1, "remove 1", "", "slotlist 1 2 4 / lockedslots / current 1", "modified slot_modified", ""},
      {-1, "renumber", "", "slotlist 1 2 3 / lockedslots / current 1", "slot_modified", ""},
      {-1, "getslotname 3", "slotname 3 my", "slotlist 1 2 3 / lockedslots / current 1", "", ""},
      {-1, "copy 3 7", "", "slotlist 1 2 3 7 / lockedslots / current 1", "", ""},
      {-1, "getslotname 7", "slotname 7 my", "slotlist 1 2 3 7 / lockedslots / current 1", "", ""},
      {-1, "copy 6", "", "slotlist 1 2 3 7 / lockedslots / current 1", "", "invalid source slot specified"},
      {-1, "copy 1", "", "slotlist 1 2 3 4 7 / lockedslots / current 1", "", ""},
      {-1, "setstoredvalue a 4 99 98", "", "slotlist 1 2 3 4 7 / lockedslots / current 1", "", ""},
      {-1, "getstoredvalue a 4", "a 99 98", "slotlist 1 2 3 4 7 / lockedslots / current 1", "", ""},
      {-1, "setstoredvalue a 1 5", "", "slotlist 1 2 3 4 7 / lockedslots / current 1", "", ""},
      {-1, "getedited", "edited 1", "slotlist 1 2 3 4 7 / lockedslots / current 1", "", ""},
      {-1, "delete 1", "delete 1", "slotlist 2 3 4 7 / lockedslots / current -1", "modified slot_modified", ""},
      {-1, "delete 5", "", "slotlist 2 3 4 7 / lockedslots / current -1", "", ""},
      {-1, "lock 3 1", "", "slotlist 2 3 4 7 / lockedslots 3 / current -1", "", ""},
      {-1, "setall sub::c 1", "", "slotlist 2 3 4 7 / lockedslots 3 / current -1", "", ""},
      {-1, "getstoredvalue sub::c 7", "sub::c 1", "slotlist 2 3 4 7 / lockedslots 3 / current -1", "", ""},
      {-1, "getstoredvalue sub::c 3", "sub::c 30", "slotlist 2 3 4 7 / lockedslots 3 / current -1", "", ""},
      {-1, "getedited", "edited 1", "slotlist 2 3 4 7 / lockedslots 3 / current -1", "", ""},
      {-1, "clear", "delete 2; delete 4; delete 7", "slotlist 3 / lockedslots 3 / current -1",
       "modified slot_modified", ""},
      {-1, "getslotnamelist 1", "slotname 3 my; slotname done", "slotlist 3 / lockedslots 3 / current -1", "", ""},
  };
  for (const Row &r : kRows) {
    // The client changes before the logs are cleared, so output or notifications caused by the
    // change itself are not counted for the row.
    if (r.a >= 0) set(a, r.a);
    boxtest::log().clear();
    notes().clear();
    ConsoleCapture console;
    EXPECT_EQ(store->run(r.msg), r.out) << r.msg;
    // Notifications and console texts are copied before state() sends its queries, so nothing
    // those queries cause can end up in the row's result.
    std::vector<std::string> seen = notes();
    std::string errors;
    for (const std::string &t : console.texts()) errors += (errors.empty() ? "" : "; ") + t;
    EXPECT_EQ(state(), r.state) << r.msg;
    EXPECT_EQ(joined(seen), r.notes) << r.msg;
    // A failure is matched by part of its text, since the console line may hold more than these
    // words. A row with "" requires that nothing at all was posted.
    if (*r.error) EXPECT_NE(errors.find(r.error), std::string::npos) << r.msg << ": " << errors;
    else EXPECT_EQ(errors, "") << r.msg;
  }
}

// Slots 1 to 3 hold 101, 102 and 103, and the last store makes 3 current. Removing 2 moves slot 3
// down, so 103 answers at 2 and the current slot follows to 2.
TEST_F(Slots, RemoveShiftsValuesAndTheCurrentSlot) {
  for (long n = 1; n <= 3; n++) {
    set(a, 100 + n);
    svtest::say(store->x, ("store " + std::to_string(n)).c_str());
  }
  svtest::say(store->x, "remove 2");
  EXPECT_EQ(state(), "slotlist 1 2 / lockedslots / current 2");
  EXPECT_EQ(store->run("getstoredvalue a 2"), "a 103");
  EXPECT_EQ(store->run("getstoredvalue a 1"), "a 101");
}

// Slots 2, 5 and 9 become 1, 2 and 3 in the same order. Values and names travel with them, and
// current goes from 9 to 3.
TEST_F(Slots, RenumberClosesGapsAndKeepsNames) {
  for (long n : {2, 5, 9}) {
    set(a, n);
    svtest::say(store->x, ("store " + std::to_string(n) + " name" + std::to_string(n)).c_str());
  }
  svtest::say(store->x, "renumber");
  EXPECT_EQ(state(), "slotlist 1 2 3 / lockedslots / current 3");
  // Without an argument the list starts at slot 0, which was not stored and so reads
  // "(undefined)". With the argument 1 in the table above, the unused slots below 3 are left out.
  EXPECT_EQ(store->run("getslotnamelist"),
            "slotname 0 (undefined); slotname 1 name2; slotname 2 name5; slotname 3 name9; slotname done");
  EXPECT_EQ(store->run("getstoredvalue a 3"), "a 9");
  EXPECT_EQ(store->run("getstoredvalue sub::c 2"), "sub::c 30");
}

// Slot 2 holds 2 when a changes to 7 without being stored. The insert moves the old slot to 3 and
// fills the new slot 2 with the present 7, which also becomes current.
TEST_F(Slots, InsertMovesUpAndStoresThePresentValues) {
  set(a, 1);
  svtest::say(store->x, "store 1");
  set(a, 2);
  svtest::say(store->x, "store 2");
  set(a, 7);
  svtest::say(store->x, "insert 2");
  EXPECT_EQ(state(), "slotlist 1 2 3 / lockedslots / current 2");
  EXPECT_EQ(store->run("getstoredvalue a 3"), "a 2");
  EXPECT_EQ(store->run("getstoredvalue a 2"), "a 7");
}

// Three words of 1000 characters would join to 3002 with their spaces. The expected name is the
// first two, 2001 characters, so the word that does not fit is dropped whole and not cut in the
// middle.
TEST_F(Slots, SlotNamesStopAtTheLimit) {
  std::string msg = "slotname 1";
  std::string word(1000, 'w');
  for (int i = 0; i < 3; i++) msg += " " + word;
  ConsoleCapture console;
  svtest::say(store->x, "store 1");
  svtest::say(store->x, msg.c_str());
  // The untyped call takes the slot number in a pointer argument and returns the symbol itself,
  // without the brackets that the outlet reply puts around a name with spaces.
  t_symbol *name = (t_symbol *)object_method(store->x, S("slotname_get"), (void *)1);
  ASSERT_TRUE(name);
  EXPECT_EQ(std::string(name->s_name), word + " " + word);
  bool said = false;
  for (const std::string &t : console.texts()) said |= t.find("symbol too large, truncating.") != std::string::npos;
  EXPECT_TRUE(said);
}

// Storing "sub" takes in the clients below that subpatcher: slot 3 gets c's 30 and has no value
// for a, so that query answers nothing. Such a partial store leaves the current slot at -1.
TEST_F(Slots, StoringAClientAloneAndTheUntypedQueries) {
  svtest::say(store->x, "store sub 3");
  EXPECT_EQ(state(), "slotlist 3 / lockedslots / current -1");
  EXPECT_EQ(store->run("getstoredvalue sub::c 3"), "sub::c 30");
  EXPECT_EQ(store->run("getstoredvalue a 3"), "");
  svtest::say(store->x, "store 5");
  long ac = 0;
  t_atom *av = nullptr;
  // The store allocates the atom array and hands it over, so the test frees it once the two slot
  // numbers are read.
  ASSERT_EQ((long)(intptr_t)object_method(store->x, S("usedslotlist"), &ac, &av), 0);
  ASSERT_EQ(ac, 2);
  EXPECT_EQ(atom_getlong(av), 3);
  EXPECT_EQ(atom_getlong(av + 1), 5);
  sysmem_freeptr(av);
  EXPECT_TRUE(object_method(store->x, S("isusedslot"), (void *)5));
  EXPECT_FALSE(object_method(store->x, S("isusedslot"), (void *)4));
  // A number beyond the slot bound has to answer false like an unused slot; the table shows that
  // 65536 is already refused for storing.
  EXPECT_FALSE(object_method(store->x, S("isusedslot"), (void *)70000));
  EXPECT_EQ(object_method(store->x, S("slotname_get"), (void *)5), (void *)S(""));
}

TEST_F(Slots, CopyFromAnotherStoreByComponentPath) {
  t_object *p2 = svtest::subpatcher(patcher, "other");
  svtest::client(p2, "a", 77);
  Store other(p2, "statevault remote");
  // Both stores must be past loading here, because messages sent earlier are put off until the
  // start step has run.
  settle();
  /* the other store's client a lands in this store's item of the same path */
  svtest::say(other.x, "store 2 from");
  ConsoleCapture console;
  // Slot 2 of the store reached by "other::remote" goes into slot 6 here, name included. Clients
  // match by path, so a gets 77 and sub::c, unknown to the other store, has no value there.
  svtest::say(store->x, "copy other::remote 2 6");
  EXPECT_EQ(state(), "slotlist 6 / lockedslots / current -1");
  EXPECT_EQ(store->run("getslotname 6"), "slotname 6 from");
  EXPECT_EQ(store->run("getstoredvalue a 6"), "a 77");
  EXPECT_EQ(store->run("getstoredvalue sub::c 6"), "");
  // The two failures differ: the first path finds a store without slot 9, the second finds a
  // client that is no store at all.
  svtest::say(store->x, "copy other::remote 9");
  svtest::say(store->x, "copy sub::c 2");
  std::string errors;
  for (const std::string &t : console.texts()) errors += t + "; ";
  EXPECT_NE(errors.find("invalid source slot in remote object specified"), std::string::npos) << errors;
  EXPECT_NE(errors.find("path does not refer to a statevault"), std::string::npos) << errors;
}
