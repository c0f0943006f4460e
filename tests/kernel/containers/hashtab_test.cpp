/* Hash table: sizes, replacement and entry freeing rules, notifications. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "tests/support/counting_object.h"
#include "zek/zek.h"

namespace {

// Zero or a negative request gives the default of 59 slots. An even request goes up to the next
// odd number, 10 to 11, and an odd one such as 13 is kept.
TEST(Hashtab, SlotCountsAreOdd) {
  zek_kernel_init();
  for (auto [asked, got] : std::vector<std::pair<long, long>>{{0, 59}, {-3, 59}, {10, 11}, {13, 13}}) {
    t_hashtab *t = hashtab_new(asked);
    EXPECT_EQ(t->slotcount, got) << asked;
    object_free(t);
  }
}

/* A registered listener that records the table's notifications. */
struct Listener {
  // heard points to a vector owned by the test, which must outlive the listener's attachment to
  // the table.
  t_object ob;
  std::vector<std::string> *heard;
};
// Records the message name, followed by a colon and the key when the notification carries one, as
// in "hashtab_entry_new:k".
void *listener_notify(Listener *x, t_symbol *, t_symbol *msg, void *, void *data) {
  x->heard->push_back(std::string(msg->s_name) + (data ? ":" + std::string(((t_symbol *)data)->s_name) : ""));
  return nullptr;
}
// Registers the table under a name and attaches the listener by that same name, so each table
// needs a name of its own. The class is made once and shared by the tests. The caller frees the
// returned listener.
Listener *listen_to(t_hashtab *t, const char *name, std::vector<std::string> *heard) {
  static t_class *c = [] {
    t_class *k = class_new("ht_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, (method)listener_notify, "notify", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  Listener *l = (Listener *)object_alloc(c);
  l->heard = heard;
  object_register(gensym("nobox"), gensym(name), t);
  object_attach(gensym("nobox"), gensym(name), l);
  return l;
}

TEST(Hashtab, ReplacementFreesTheOldValueAndNotifiesEachStore) {
  t_hashtab *t = hashtab_new(0);
  std::vector<std::string> heard;
  Listener *l = listen_to(t, "ht_replace", &heard);
  t_symbol *k = gensym("k");
  counted_reset();
  hashtab_store(t, k, (t_object *)counted_new(1));
  Counted *second = counted_new(2);
  hashtab_store(t, k, (t_object *)second);
  EXPECT_EQ(counted_frees(), 1);
  EXPECT_EQ(hashtab_getsize(t), 1);
  Counted *kept = counted_new(3);
  // A safe store replaces the value without freeing the old one, so second goes back to the test,
  // which frees it below. The reset after that keeps this free out of the later counts.
  hashtab_store_safe(t, k, (t_object *)kept);
  EXPECT_EQ(counted_frees(), 1); /* 2 survives a safe store */
  object_free(second);
  counted_reset();
  t_object *v = nullptr;
  hashtab_lookup(t, k, &v);
  EXPECT_EQ(v, (t_object *)kept);
  /* storing the value the key already holds keeps it alive */
  hashtab_store(t, k, (t_object *)kept);
  EXPECT_EQ(counted_frees(), 0);
  // Four stores, four notifications: storing the value already held is announced too.
  EXPECT_EQ(heard, (std::vector<std::string>{"hashtab_entry_new:k", "hashtab_entry_new:k", "hashtab_entry_new:k",
                                             "hashtab_entry_new:k"}));
  hashtab_delete(t, k);
  EXPECT_EQ(counted_frees(), 1);
  EXPECT_EQ(heard.back(), "hashtab_entry_free:k");
  object_free(t);
  object_free(l);
}

// One row holds the flags for the table and for the entry, the frees expected from a delete and
// from a clear, and the number of notifications for the whole sequence.
struct FlagCase {
  long tableflags;
  long entryflags;
  int freed_delete, freed_clear;
  size_t notes;
};

TEST(Hashtab, FlagsDecideFreeingAndNotification) {
  const FlagCase cases[] = {
      {0, 0, 1, 1, 3},
      {OBJ_FLAG_REF, 0, 0, 0, 3},
      {OBJ_FLAG_DATA, 0, 0, 0, 3},
      {0, OBJ_FLAG_REF, 0, 0, 3},
      {OBJ_FLAG_SILENT, 0, 1, 1, 0},
  };
  int n = 0;
  for (const FlagCase &c : cases) {
    t_hashtab *t = hashtab_new(0);
    // Set before the first store, so that the entries are made under these flags.
    hashtab_flags(t, c.tableflags);
    std::vector<std::string> heard;
    Listener *l = listen_to(t, ("ht_flags" + std::to_string(n++)).c_str(), &heard);
    Counted *a = counted_new(1), *b = counted_new(2);
    hashtab_storeflags(t, gensym("a"), (t_object *)a, c.entryflags);
    // Drops the note about storing "a". What remains to count is the delete of "a", the store of
    // "b" and the clear, hence 3, or 0 for a silent table.
    heard.clear();
    counted_reset();
    hashtab_delete(t, gensym("a"));
    EXPECT_EQ(counted_frees(), c.freed_delete) << c.tableflags << "/" << c.entryflags;
    hashtab_storeflags(t, gensym("b"), (t_object *)b, c.entryflags);
    counted_reset();
    hashtab_clear(t);
    EXPECT_EQ(counted_frees(), c.freed_clear) << c.tableflags << "/" << c.entryflags;
    EXPECT_EQ(heard.size(), c.notes) << c.tableflags;
    // A value the table did not free still belongs to the test.
    if (!c.freed_delete) object_free(a);
    if (!c.freed_clear) object_free(b);
    object_free(t);
    object_free(l);
  }
  t_hashtab *m = hashtab_new(0);
  // With this flag the values are plain memory blocks and not objects. The first is released by
  // the delete, the second by freeing the table while it is still stored.
  hashtab_flags(m, OBJ_FLAG_MEMORY);
  hashtab_store(m, gensym("blk"), (t_object *)sysmem_newptr(24));
  hashtab_delete(m, gensym("blk"));
  hashtab_store(m, gensym("blk"), (t_object *)sysmem_newptr(24));
  object_free(m); /* the sanitizer reports the blocks if they stay */
}

/* Looks the key up while being told of its removal. */
struct Peeker {
  t_object ob;
  std::vector<t_object *> *seen;
};
// Looks the key up from inside the notification, so seen records whether the table still held the
// value at that moment. Other messages, such as the one for a new entry, are ignored.
void *peeker_notify(Peeker *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg != gensym("hashtab_entry_free")) return nullptr;
  t_object *v = nullptr;
  hashtab_lookup((t_hashtab *)sender, (t_symbol *)data, &v);
  x->seen->push_back(v);
  return nullptr;
}

TEST(Hashtab, ChuckTellsBeforeTheValueIsGoneAndDeleteOfAReferenceAfter) {
  zek_kernel_init();
  t_class *c = class_new("ht_peeker", nullptr, nullptr, sizeof(Peeker), nullptr, 0);
  class_addmethod(c, (method)peeker_notify, "notify", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), c);
  std::vector<t_object *> seen;
  Peeker *p = (Peeker *)object_alloc(c);
  p->seen = &seen;
  t_hashtab *t = hashtab_new(0);
  object_register(gensym("nobox"), gensym("ht_peeked"), t);
  object_attach(gensym("nobox"), gensym("ht_peeked"), p);
  Counted *a = counted_new(1);
  hashtab_store(t, gensym("a"), (t_object *)a);
  // Takes the entry out but leaves a alive, so it can be stored again as a reference on the next
  // line.
  hashtab_chuckkey(t, gensym("a"));
  hashtab_storeflags(t, gensym("a"), (t_object *)a, OBJ_FLAG_REF);
  hashtab_delete(t, gensym("a"));
  // The chuck was announced while a could still be found, the delete of the reference once the
  // lookup gave null.
  EXPECT_EQ(seen, (std::vector<t_object *>{(t_object *)a, nullptr}));
  object_free(a);
  object_free(t);
  object_free(p);
}

TEST(Hashtab, LookupsKeysAndMethodall) {
  t_hashtab *t = hashtab_new(0);
  // A non-null start value, to show that a failed lookup clears it.
  t_object *v = (t_object *)1;
  EXPECT_EQ(hashtab_lookup(t, gensym("none"), &v), -1);
  EXPECT_EQ(v, nullptr);
  long n = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(t, &n, &keys);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(keys, nullptr);
  static int bangs;
  t_class *c = class_new("ht_banger", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  // The plus sign turns the lambda into a plain function pointer, which the cast to method needs.
  // bangs is static so that the lambda can use it without a capture.
  class_addmethod(c, (method)+[](t_object *) -> void * { bangs++; return nullptr; }, "bang", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), c);
  hashtab_store(t, gensym("o1"), (t_object *)object_alloc(c));
  hashtab_storeflags(t, gensym("o2"), (t_object *)object_alloc(c), OBJ_FLAG_DATA);
  static char plain[64];
  // Not an object at all, only zeroed bytes. hashtab_methodall has to pass over it, as it does o2,
  // so only o1 answers the bang.
  hashtab_storeflags(t, gensym("raw"), (t_object *)plain, OBJ_FLAG_REF);
  bangs = 0;
  hashtab_methodall(t, gensym("bang"));
  EXPECT_EQ(bangs, 1);
  hashtab_getkeys(t, &n, &keys);
  EXPECT_EQ(n, 3);
  sysmem_freeptr(keys);
  t_object *o2 = nullptr;
  // The table does not free o2 because of its flag, so the pointer is fetched while the table
  // still exists.
  hashtab_lookup(t, gensym("o2"), &o2);
  object_free(t);
  object_free(o2);
}

/* An entry keeps the element of its slot list in its own block: the list
   calls that give an element another thing, move it or drop it without its
   thing must leave every block freed once (the sanitizer tree sees any
   other end). */
TEST(Hashtab, SlotListsStaySoundWhateverTheListCallsDo) {
  counted_reset();
  t_hashtab *t = hashtab_new(1); /* one slot: every entry in one list */
  t_symbol *keys[] = {gensym("e1"), gensym("e2"), gensym("e3"), gensym("e4")};
  for (long i = 0; i < 4; i++) hashtab_store(t, keys[i], (t_object *)counted_new(i));
  t_linklist *l = t->slots[0];
  ASSERT_EQ(linklist_getsize(l), 4);
  // Keeps the entry pointers, since the list calls below work on entries and not on keys.
  t_hashtab_entry *e[4];
  for (long i = 0; i < 4; i++) ASSERT_EQ(hashtab_lookupentry(t, keys[i], &e[i]), 0);

  // Swapping the ends gives e4 e2 e3 e1, and the reverse below makes that e1 e3 e2 e4.
  linklist_swap(l, 0, 3);
  EXPECT_EQ(linklist_getindex(l, 0), e[3]);
  EXPECT_EQ(linklist_getindex(l, 3), e[0]);
  linklist_reverse(l);
  /* e2's place gets e4's entry, then e4 is chucked out: e2 is held only here */
  linklist_substitute(l, e[1], e[3]);
  // After the substitution the list is e1 e3 e4 e4. e4 stands there twice, so it takes two calls
  // to remove it, leaving e1 e3.
  linklist_chuckobject(l, e[3]);
  linklist_chuckobject(l, e[3]);
  EXPECT_EQ(linklist_objptr2index(l, e[1]), -1);
  // e2 goes back between the two, giving e1 e2 e3.
  linklist_insertindex(l, e[1], 1);
  linklist_chuckobject(l, e[2]);
  linklist_append(l, e[2]);
  // A nonzero result means that a may stand before b, which sorts the names upwards.
  linklist_sort(l, [](void *a, void *b) -> long {
    return strcmp(((t_hashtab_entry *)a)->key->s_name, ((t_hashtab_entry *)b)->key->s_name) <= 0;
  });
  // The table's size follows its slot list: of four entries, only e4 is out.
  EXPECT_EQ(hashtab_getsize(t), 3);
  long n = 0;
  t_symbol **got = nullptr;
  hashtab_getkeys(t, &n, &got);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::vector<t_symbol *>(got, got + n), (std::vector<t_symbol *>{keys[0], keys[1], keys[2]}));
  sysmem_freeptr(got);

  EXPECT_EQ(hashtab_delete(t, keys[1]), 0);
  EXPECT_EQ(counted_frees(), 1);
  /* the chucked entry lives on by itself, its value with it */
  EXPECT_EQ(e[3]->key, keys[3]);
  // Freeing a detached entry frees its value as well, which brings the count to 2.
  object_free(e[3]);
  EXPECT_EQ(counted_frees(), 2);
  /* a new entry may take the freed one's block: nothing of it is in t */
  t_hashtab *u = hashtab_new(1);
  hashtab_store(u, gensym("e5"), (t_object *)counted_new(5));
  n = 0; /* a new array is asked for with both zeroed */
  got = nullptr;
  hashtab_getkeys(t, &n, &got);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(std::vector<t_symbol *>(got, got + n), (std::vector<t_symbol *>{keys[0], keys[2]}));
  sysmem_freeptr(got);
  object_free(t);
  // The two entries left in t, e1 and e3, add two frees. The value in u is counted only when u
  // goes.
  EXPECT_EQ(counted_frees(), 4);
  object_free(u);
  EXPECT_EQ(counted_frees(), 5);
}

}  // namespace
