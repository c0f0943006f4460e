/* Dictionaries, atom arrays, strings and binary data: order, ownership
   (with a class that counts its frees), string-to-symbol reads, blobs
   that round-trip, and blobs that must be refused. */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {

// The t_object header comes first, so a Counted pointer can be cast to t_object and back.
struct Counted {
  t_object ob;
};
// Raised by counted_free. Tests set it to zero just before the step they measure, or compare it
// with an earlier reading, because frees from other steps and tests add up here too.
int g_frees = 0;

// Turns a function pointer of whatever signature into a method. The cast goes by way of void
// (*)(void), since a function pointer may be converted to another function pointer type and back
// without loss.
template <typename F>
method M(F *f) {
  return (method)(void (*)(void))f;
}
void counted_free(Counted *) { g_frees++; }
void *counted_new(void);
// Registered as the class's object_clone method. A clone is a Counted as well, so freeing it
// raises g_frees just as freeing the original does.
void *counted_clone(Counted *x) { return object_clone_generic((t_object *)x); }

// The static local runs its lambda once, on the first call, and starts the kernel before
// class_new. Tests that begin with counted_class() therefore need no zek_kernel_init of their own.
t_class *counted_class() {
  static t_class *c = [] {
    zek_kernel_init();
    t_class *k = class_new("dicttest_counted", M(counted_new), M(counted_free), sizeof(Counted), nullptr, 0);
    class_addmethod(k, M(counted_clone), "object_clone", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}
void *counted_new(void) { return object_alloc(counted_class()); }
t_object *counted() { return (t_object *)counted_new(); }

t_symbol *S(const char *s) { return gensym(s); }

// Joins the key names with single spaces, in the order dictionary_getkeys_ordered gives, so one
// string comparison checks both the key set and its order. The key array must go back through
// dictionary_freekeys once the names are copied.
std::string keys_ordered(t_dictionary *d) {
  long n = 0;
  t_symbol **k = nullptr;
  dictionary_getkeys_ordered(d, &n, &k);
  std::string s;
  for (long i = 0; i < n; i++) s += std::string(i ? " " : "") + k[i]->s_name;
  dictionary_freekeys(d, n, k);
  return s;
}

/* Two dictionaries hold equal values, nested ones compared the same way. */
bool same_atoms(long ac, t_atom *av, long bc, t_atom *bv);
// Calls same_atoms for each entry, which calls back here for dictionaries nested in the atoms.
// Reading with dictionary_getatoms turns string entries into symbols in place, so comparing two
// dictionaries can change how both store their strings.
bool same_dict(t_dictionary *a, t_dictionary *b) {
  // With equal key strings, every key of a is also in b, so the loop below walks only a's keys.
  if (keys_ordered(a) != keys_ordered(b)) return false;
  long n = 0;
  t_symbol **k = nullptr;
  dictionary_getkeys_ordered(a, &n, &k);
  bool same = true;
  for (long i = 0; i < n && same; i++) {
    long ac = 0, bc = 0;
    t_atom *av = nullptr, *bv = nullptr;
    dictionary_getatoms(a, k[i], &ac, &av);
    dictionary_getatoms(b, k[i], &bc, &bv);
    // A plain value and an array of one atom both read back as a single atom. Only the kind of
    // entry tells them apart, so it is compared separately.
    bool arrays = dictionary_entryisatomarray(a, k[i]) == dictionary_entryisatomarray(b, k[i]);
    same = arrays && same_atoms(ac, av, bc, bv);
  }
  dictionary_freekeys(a, n, k);
  return same;
}
// Type and value must both match: a long 1 and a float 1.0 count as different. An atom type
// without a case below, such as ATOM_DOLLAR, makes the arrays unequal even when both sides are
// alike.
bool same_atoms(long ac, t_atom *av, long bc, t_atom *bv) {
  if (ac != bc) return false;
  for (long i = 0; i < ac; i++) {
    if (av[i].a_type != bv[i].a_type) return false;
    switch (av[i].a_type) {
      case ATOM_LONG: if (av[i].a_w.w_long != bv[i].a_w.w_long) return false; break;
      // Compares the bits, not the numbers: 0.0 and -0.0 differ, while two NaNs with the same bits
      // match. A round trip has to give back the exact float.
      case ATOM_FLOAT: if (memcmp(&av[i].a_w.w_float, &bv[i].a_w.w_float, 4)) return false; break;
      // gensym hands out one symbol per name, so comparing the pointers compares the text.
      case ATOM_SYMBOL: if (av[i].a_w.w_sym != bv[i].a_w.w_sym) return false; break;
      case ATOM_OBJECT:
        if (atomisdictionary(av + i) && atomisdictionary(bv + i)) {
          // Nested containers are compared by content, since a clone or a parsed copy holds other
          // objects than its source.
          if (!same_dict((t_dictionary *)av[i].a_w.w_obj, (t_dictionary *)bv[i].a_w.w_obj)) return false;
        } else if (atomisatomarray(av + i) && atomisatomarray(bv + i)) {
          long x = 0, y = 0;
          t_atom *xv = nullptr, *yv = nullptr;
          atomarray_getatoms((t_atomarray *)av[i].a_w.w_obj, &x, &xv);
          atomarray_getatoms((t_atomarray *)bv[i].a_w.w_obj, &y, &yv);
          if (!same_atoms(x, xv, y, yv)) return false;
        } else if (av[i].a_w.w_obj != bv[i].a_w.w_obj) {
          // Reached for other objects, and for a dictionary set against an atom array: these are
          // equal only when both atoms hold the same pointer.
          return false;
        }
        break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

// The first object under "a" is freed by the second store to that key, and "a" moves behind "b".
// The count stays at 2 because a replacement adds no entry.
TEST(Dictionary, ReplacingAKeyMovesItLastAndFreesTheOldValue) {
  counted_class();
  t_dictionary *d = dictionary_new();
  g_frees = 0;
  dictionary_appendobject(d, S("a"), counted());
  dictionary_appendlong(d, S("b"), 2);
  dictionary_appendobject(d, S("a"), counted());
  EXPECT_EQ(keys_ordered(d), "b a");
  EXPECT_EQ(g_frees, 1);
  EXPECT_EQ(dictionary_getentrycount(d), 2);
  /* the very object the key holds, stored again, survives */
  t_object *held = nullptr;
  dictionary_getobject(d, S("a"), &held);
  // A store that freed the old value without comparing it to the new one would leave the key with
  // a dangling pointer here.
  dictionary_appendobject(d, S("a"), held);
  EXPECT_EQ(g_frees, 1);
  object_free(d);
  // One free from the replacement plus one for the object still held when the dictionary goes.
  EXPECT_EQ(g_frees, 2);
}

// Each case stores one object with the given flags, applies one operation and counts the frees.
// With flags 0 the dictionary owns the object, so delete, clear and free release it, while chuck
// takes the entry out and leaves the object to the caller. With flags 1 or 2 none of the
// operations tried here frees it.
TEST(Dictionary, OwnershipByFlagAndOperation) {
  counted_class();
  enum Op { DELETE, CLEAR, FREE, CHUCK };
  struct Case {
    long flags;
    Op op;
    // The expected number of frees. It also decides who cleans up: at 0 the object is still alive
    // and the test frees it at the end of the loop.
    int freed;
  };
  const Case cases[] = {
      {0, DELETE, 1}, {0, CLEAR, 1}, {0, FREE, 1}, {0, CHUCK, 0},
      {1, DELETE, 0}, {1, CLEAR, 0}, {1, FREE, 0}, {2, DELETE, 0}, {2, FREE, 0}, {2, CHUCK, 0},
  };
  for (const Case &c : cases) {
    t_dictionary *d = dictionary_new();
    t_object *o = counted();
    dictionary_appendobject_flags(d, S("k"), o, c.flags);
    // Reset after the store, so that only the operation under test is counted.
    g_frees = 0;
    switch (c.op) {
      case DELETE: EXPECT_EQ(dictionary_deleteentry(d, S("k")), 0); break;
      case CLEAR: EXPECT_EQ(dictionary_clear(d), 0); break;
      // Clearing d marks the dictionary as gone, so the checks below neither read it nor free it a
      // second time.
      case FREE: object_free(d); d = nullptr; break;
      case CHUCK: EXPECT_EQ(dictionary_chuckentry(d, S("k")), 0); break;
    }
    EXPECT_EQ(g_frees, c.freed) << "flags " << c.flags << " op " << c.op;
    if (d) {
      EXPECT_EQ(dictionary_hasentry(d, S("k")), 0);
      // The entry is already out by now, so this cannot free o, and the count was checked before
      // it.
      object_free(d);
    }
    if (!c.freed) object_free(o);
  }
}

// The same rule for objects inside an atom array: the array made by dictionary_appendatoms frees
// its objects along with the dictionary, and with flags 1 they stay with the caller.
TEST(Dictionary, AtomsOwnTheirObjectsUnlessFlagged) {
  counted_class();
  for (long flags : {0L, 1L}) {
    t_dictionary *d = dictionary_new();
    t_object *o = counted();
    t_atom av[2];
    atom_setlong(av, 1);
    atom_setobj(av + 1, o);
    if (flags) dictionary_appendatoms_flags(d, S("k"), 2, av, flags);
    else dictionary_appendatoms(d, S("k"), 2, av);
    g_frees = 0;
    object_free(d);
    EXPECT_EQ(g_frees, flags ? 0 : 1);
    // With the flag set, the object outlived the dictionary and would leak without this.
    if (flags) object_free(o);
  }
}

/* A store that fails leaves the caller's objects alone and leaks nothing
   (the leak checker sees the array otherwise). */
TEST(Dictionary, AFailedAtomsStoreFreesItsArrayButNotTheObjects) {
  counted_class();
  t_object *o = counted();
  t_atom av[2];
  atom_setlong(av, 1);
  atom_setobj(av + 1, o);
  g_frees = 0;
  // Fails for want of a dictionary. The second attempt below has a dictionary but no key. Both use
  // the same atoms, so the first failure must not have freed o.
  EXPECT_NE(dictionary_appendatoms(nullptr, S("k"), 2, av), 0);
  t_dictionary *d = dictionary_new();
  EXPECT_NE(dictionary_appendatoms(d, nullptr, 2, av), 0);
  EXPECT_EQ(g_frees, 0);
  object_free(d);
  // The failed stores took no ownership, so o is still the test's to free.
  object_free(o);
}

TEST(Dictionary, StringsReadAsSymbolsInPlace) {
  t_dictionary *d = dictionary_new();
  dictionary_appendstring(d, S("s"), "two words");
  const char *text = nullptr;
  // Reading the entry as a string leaves it a string, as the two kind checks below confirm. Only a
  // read as an atom converts it.
  ASSERT_EQ(dictionary_getstring(d, S("s"), &text), 0);
  EXPECT_STREQ(text, "two words");
  EXPECT_EQ(dictionary_entryisstring(d, S("s")), 1);
  EXPECT_EQ(dictionary_entryisatomarray(d, S("s")), 0);
  t_atom a;
  // This read replaces the stored string with the symbol of the same text. The pointer in text
  // came from the earlier form of the entry and is not used after this point.
  ASSERT_EQ(dictionary_getatom(d, S("s"), &a), 0);
  EXPECT_EQ(a.a_type, ATOM_SYMBOL);
  EXPECT_EQ(a.a_w.w_sym, S("two words"));
  EXPECT_EQ(dictionary_entryisstring(d, S("s")), 0); /* the store itself changed */

  t_atom inner[2];
  atom_setsym(inner, S("x"));
  // The string object goes to the dictionary with the array, so the test does not free it.
  atom_setobj(inner + 1, string_new("in array"));
  dictionary_appendatoms(d, S("arr"), 2, inner);
  long ac = 0;
  t_atom *av = nullptr;
  // Conversion reaches inside arrays: the string at index 1 comes back as a symbol, while the
  // symbol at index 0 needs no change.
  ASSERT_EQ(dictionary_getatoms(d, S("arr"), &ac, &av), 0);
  ASSERT_EQ(ac, 2);
  EXPECT_EQ(av[1].a_type, ATOM_SYMBOL);
  EXPECT_EQ(av[1].a_w.w_sym, S("in array"));
  object_free(d);
}

// What the typed readers do when the entry has another type or is missing: they return -1, yet
// still write a defined value where one is expected.
TEST(Dictionary, TypedReadersAndDefaults) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, S("n"), 7);
  dictionary_appendfloat(d, S("f"), 0.1);
  t_atom dollar;
  // Filled in by hand, field by field, to put an atom of this type into the dictionary.
  dollar.a_type = ATOM_DOLLAR;
  dollar.a_w.w_long = 12;
  dictionary_appendatom(d, S("dollar"), &dollar);

  t_symbol *s = nullptr;
  EXPECT_EQ(dictionary_getsym(d, S("n"), &s), -1);
  // A failed read overwrites the caller's null with ps_nothing, so the result can be used as a
  // symbol without a null check.
  EXPECT_EQ(s, ps_nothing);
  EXPECT_EQ(dictionary_getdefsym(d, S("n"), &s, S("dflt")), -1);
  EXPECT_EQ(s, S("dflt"));
  double f = 0;
  dictionary_getfloat(d, S("f"), &f);
  // Values are kept in single precision. 0.1 comes back as about 0.100000001, so comparing with
  // the double 0.1 would fail.
  EXPECT_EQ(f, (double)0.1f);
  t_atom_long n = 0;
  // The default is delivered together with -1. The return value says whether the key was found,
  // not whether n can be used.
  EXPECT_EQ(dictionary_getdeflong(d, S("absent"), &n, 42), -1);
  EXPECT_EQ(n, 42);
  const char *text = nullptr;
  dictionary_getstring(d, S("dollar"), &text);
  EXPECT_STREQ(text, "$0");

  t_atom def[1];
  long ac = 5;
  t_atom *av = nullptr;
  EXPECT_EQ(dictionary_getdefatoms(d, S("absent"), &ac, &av, def), -1);
  // On a miss the count stays as the caller set it, so a caller with defaults must put their
  // number in ac beforehand.
  EXPECT_EQ(ac, 5);
  // The result is the caller's own array and not a copy, so it must not be freed.
  EXPECT_EQ(av, def);
  t_object *o = nullptr;
  EXPECT_EQ(dictionary_getobject(d, S("n"), &o), -1);
  EXPECT_EQ(dictionary_getatomarray(d, S("n"), &o), -1);
  // The refused store does not take the object over. Here that object is d itself, which is freed
  // once below.
  EXPECT_EQ(dictionary_appendatomarray(d, S("bad"), (t_object *)d), -1); /* not an atom array */
  object_free(d);
}

// A clone gets its own copy of an owned dictionary but shares an object stored with flag 1. The
// second half fills u from d by dictionary_copyunique, where the destination comes first.
TEST(Dictionary, CloneCopiesDeeplyAndSharesReferences) {
  counted_class();
  t_dictionary *d = dictionary_new();
  t_dictionary *sub = dictionary_new();
  dictionary_appendlong(sub, S("deep"), 1);
  dictionary_appenddictionary(d, S("sub"), (t_object *)sub);
  t_object *ref = counted();
  dictionary_appendobject_flags(d, S("ref"), ref, 1);
  t_dictionary *c = dictionary_clone(d);
  t_object *csub = nullptr, *cref = nullptr;
  dictionary_getdictionary(c, S("sub"), &csub);
  dictionary_getobject(c, S("ref"), &cref);
  EXPECT_NE(csub, (t_object *)sub);
  EXPECT_EQ(cref, ref);
  EXPECT_TRUE(same_dict(d, c));

  t_dictionary *u = dictionary_new();
  // The same key as in d but with another type, so an overwrite would show up in the
  // dictionary_getlong below.
  dictionary_appendlong(u, S("sub"), 5);
  dictionary_copyunique(u, d);
  t_atom_long five = 0;
  dictionary_getlong(u, S("sub"), &five);
  EXPECT_EQ(five, 5); /* existing keys stay */
  EXPECT_EQ(dictionary_hasentry(u, S("ref")), 1);
  object_free(u);
  object_free(c);
  object_free(d);
  // d and c both hold this object by reference and do not free it. The test does so last, once no
  // container points to it.
  object_free(ref);
}

// Values that are hard to carry through text: quotes and a backslash, a line break, a float too
// large for 32 bits, and a dictionary that sits inside an array. What comes back must match in
// type and key order as well.
TEST(Dictionary, BlobsOfNestedValuesRoundTrip) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, S("n"), -12);
  dictionary_appendfloat(d, S("f"), 0.1);
  dictionary_appendsym(d, S("s"), S("with \"quotes\" and \\"));
  dictionary_appendstring(d, S("text"), "line\nbreak");
  t_dictionary *sub = dictionary_new();
  dictionary_appendfloat(sub, S("big"), 1.5e10);
  dictionary_appenddictionary(d, S("sub"), (t_object *)sub);
  t_dictionary *inner = dictionary_new();
  dictionary_appendlong(inner, S("i"), 3);
  t_atom arr[4];
  atom_setlong(arr, 1);
  atom_setfloat(arr + 1, 2.5);
  atom_setsym(arr + 2, S("three"));
  // inner passes to d through the array, so freeing d frees it too.
  atom_setobj(arr + 3, inner);
  dictionary_appendatoms(d, S("arr"), 4, arr);

  t_handle h = nullptr;
  ASSERT_EQ(dictionary_serializeblob(d, &h), 0);
  ASSERT_NE(h, nullptr);
  long size = sysmem_handlesize(h);
  // The blob's size includes its closing NUL, and deserializing needs that byte counted.
  EXPECT_EQ((*h)[size - 1], 0);
  t_dictionary *back = dictionary_new();
  // An entry that must disappear, which shows that parsing replaces the content and does not merge
  // into it.
  dictionary_appendlong(back, S("old"), 1);
  ASSERT_EQ(dictionary_deserializeblob(back, size, *h), 0);
  EXPECT_EQ(dictionary_hasentry(back, S("old")), 0);
  EXPECT_TRUE(same_dict(d, back)) << *h;

  /* truncated or unterminated: refused, and the dictionary keeps its entries */
  EXPECT_NE(dictionary_deserializeblob(back, size - 1, *h), 0);
  std::string cut(*h, (size_t)size / 2);
  // Here the NUL is counted in, through the + 1, so only the missing second half of the text can
  // cause the refusal.
  EXPECT_NE(dictionary_deserializeblob(back, (long)cut.size() + 1, cut.c_str()), 0);
  EXPECT_TRUE(same_dict(d, back));
  sysmem_freehandle(h);
  object_free(back);
  object_free(d);
}

TEST(Dictionary, TextFormsAndDump) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, S("a"), 1);
  dictionary_appendsym(d, S("b"), S("x"));
  // Must exist before the dump, since it collects the console lines printed while it is alive.
  ConsoleCapture cap;
  dictionary_dump(d, 0, 0);
  auto texts = cap.texts();
  // An assert and not an expect, because the two lines below index into texts.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "key: a, type 1, value 1");
  EXPECT_EQ(texts[1], "key: b, type 3, value x");
  object_free(d);
}

TEST(AtomArray, StorageCountsAndOwnership) {
  counted_class();
  t_atomarray *a = atomarray_new(0, nullptr);
  EXPECT_EQ(atomarray_getsize(a), 0);
  long ac = -1;
  // A non-null start value, so the check for nullptr proves that the call wrote it.
  t_atom *av = (t_atom *)1;
  atomarray_getatoms(a, &ac, &av);
  EXPECT_EQ(ac, 0);
  EXPECT_EQ(av, nullptr);
  t_atom one;
  atom_setlong(&one, 1);
  atomarray_appendatom(a, &one);
  EXPECT_EQ(atomarray_getsize(a), 1);
  t_atom got;
  // With one atom in the array only index 0 exists. -1 and 1 are the nearest misses on either
  // side.
  EXPECT_EQ(atomarray_getindex(a, -1, &got), -1);
  EXPECT_EQ(atomarray_getindex(a, 1, &got), -1);

  t_object *o = counted();
  t_atom obj;
  atom_setobj(&obj, o);
  atomarray_appendatom(a, &obj);
  // duplicate copies the atoms with their object pointers, so dup refers to o itself. clone also
  // clones the objects, so it holds another Counted.
  t_atomarray *dup = atomarray_duplicate(a);
  t_atomarray *clone = atomarray_clone(a);
  t_atom c1, c2;
  atomarray_getindex(dup, 1, &c1);
  atomarray_getindex(clone, 1, &c2);
  EXPECT_EQ(c1.a_w.w_obj, o);
  EXPECT_NE(c2.a_w.w_obj, o);
  // An atom array does not own its objects unless this flag is set. Without it the copy made by
  // the clone would leak.
  atomarray_flags(clone, ATOMARRAY_OWNS_OBJECTS);
  g_frees = 0;
  object_free(clone);
  EXPECT_EQ(g_frees, 1);
  // dup has no owning flag, so o survives and can go on being used through a.
  object_free(dup);

  atomarray_flags(a, ATOMARRAY_OWNS_OBJECTS);
  g_frees = 0;
  // Even with the owning flag set, taking o out by index, storing one new atom and clearing free
  // nothing. That is why obj can be stored again each time.
  atomarray_chuckindex(a, 1);
  atomarray_setatoms(a, 1, &obj);
  atomarray_clear(a);
  EXPECT_EQ(g_frees, 0); /* only freeing the array frees what it holds */
  atomarray_setatoms(a, 1, &obj);
  object_free(a);
  EXPECT_EQ(g_frees, 1);
}

// 0 1 2 3 4 without index 1 leaves 0 2 3 4. The indexes 9 and -1 are ignored, so four atoms remain
// and index 1 now holds 2.
TEST(AtomArray, ChuckIndexShiftsAndOutOfRangeDoesNothing) {
  std::vector<t_atom> v(5);
  for (int i = 0; i < 5; i++) atom_setlong(&v[i], i);
  t_atomarray *a = atomarray_new(5, v.data());
  atomarray_chuckindex(a, 1);
  atomarray_chuckindex(a, 9);
  atomarray_chuckindex(a, -1);
  long ac = 0;
  t_atom *av = nullptr;
  // Unlike atomarray_getatoms, this allocates a copy, which the caller frees with sysmem_freeptr.
  atomarray_copyatoms(a, &ac, &av);
  ASSERT_EQ(ac, 4);
  EXPECT_EQ(av[1].a_w.w_long, 2);
  sysmem_freeptr(av);
  object_free(a);
}

TEST(AtomArray, BlobsRoundTripAndStringsBecomeSymbols) {
  t_atom v[3];
  atom_setlong(v, 5);
  atom_setsym(v + 1, S("five"));
  // A quarter has an exact binary form, so the text can give back the very bits that same_atoms
  // compares.
  atom_setfloat(v + 2, -0.25);
  t_atomarray *a = atomarray_new(3, v);
  t_handle h = nullptr;
  ASSERT_EQ(atomarray_serializeblob(a, &h), 0);
  t_atomarray *b = atomarray_new(0, nullptr);
  ASSERT_EQ(atomarray_deserializeblob(b, sysmem_handlesize(h), *h), 0);
  long ac = 0, bc = 0;
  t_atom *av = nullptr, *bv = nullptr;
  atomarray_getatoms(a, &ac, &av);
  atomarray_getatoms(b, &bc, &bv);
  EXPECT_TRUE(same_atoms(ac, av, bc, bv));
  sysmem_freehandle(h);
  object_free(a);
  object_free(b);
}

TEST(String, TextAccessAndBlobs) {
  // A string made from null keeps a null text, not an empty one, so callers of string_getptr have
  // to expect null.
  t_object *n = string_new(nullptr);
  EXPECT_EQ(string_getptr(n), nullptr);
  object_free(n);

  t_object *s = string_new("hello");
  char buf[4];
  long size = sizeof buf;
  char *text = buf;
  // With a buffer of 4 bytes, three characters fit before the NUL: "hello" becomes "hel". Passing
  // a non-null text makes the call write into buf.
  string_getvaluetext(s, &size, &text);
  EXPECT_STREQ(buf, "hel");
  t_handle h = nullptr;
  ASSERT_EQ(string_serializeblob(s, &h), 0);
  // Five characters and the closing NUL.
  EXPECT_EQ(sysmem_handlesize(h), 6);
  t_object *t = string_new("old");
  EXPECT_EQ(string_deserializeblob(t, 6, *h), 0);
  EXPECT_STREQ(string_getptr(t), "hello");
  EXPECT_EQ(string_deserializeblob(t, 3, "abc"), 0); /* no NUL within the blob: cut */
  // The last of the three bytes gives way to the NUL, so "abc" shrinks to "ab".
  EXPECT_STREQ(string_getptr(t), "ab");
  t_object *c = string_clone(t);
  EXPECT_STREQ(string_getptr(c), "ab");
  // The clone has its own text and stays valid when t is freed.
  EXPECT_NE(string_getptr(c), string_getptr(t));
  sysmem_freehandle(h);
  object_free(c);
  object_free(t);
  object_free(s);
}

TEST(BinaryData, RandomBlocksRoundTripThroughADictionary) {
  zek_kernel_init();
  // The seed is fixed, so each run draws the same bytes and a failure can be repeated.
  std::mt19937 rng(11);
  t_dictionary *d = dictionary_new();
  // Takes every size from 1 to 70, then grows by half plus one: 70, 106, 160, 241 and so on up to
  // 4096. Short blocks meet every remainder and boundary, while long ones stay few.
  for (long size = 1; size <= 4096; size = size < 70 ? size + 1 : size * 3 / 2 + 1) {
    std::vector<uint8_t> data((size_t)size);
    for (auto &b : data) b = (uint8_t)rng();
    ASSERT_EQ(binarydata_appendtodictionary(data.data(), size, S("blob"), S("state"), d), 0);
    t_object *arr = nullptr;
    ASSERT_EQ(dictionary_getatomarray(d, S("blob"), &arr), 0);
    void *back = nullptr;
    long n = 0;
    t_symbol *type = nullptr;
    ASSERT_EQ(atomarray_decodebinarydata((t_atomarray *)arr, &back, &n, &type), 0);
    ASSERT_EQ(n, size);
    EXPECT_EQ(type, S("state"));
    EXPECT_EQ(memcmp(back, data.data(), (size_t)size), 0) << size;
    // The decoded block belongs to the caller, unlike arr, which stays with the dictionary.
    sysmem_freeptr(back);
  }
  EXPECT_EQ(dictionary_getentrycount(d), 1); /* each store replaced the last */
  object_free(d);
}

TEST(BinaryData, KnownTextAndRefusedArrays) {
  zek_kernel_init();
  t_dictionary *d = dictionary_new();
  binarydata_appendtodictionary("abc", 3, S("k"), S("t"), d);
  t_object *arr = nullptr;
  dictionary_getatomarray(d, S("k"), &arr);
  t_atom third;
  atomarray_getindex((t_atomarray *)arr, 2, &third);
  // The third atom holds the encoded text, after the size and the type symbol. A fixed expectation
  // is needed beside the round trip, which would still pass if encoder and decoder changed
  // together.
  EXPECT_STREQ(string_getptr(third.a_w.w_obj), "gI1X");

  struct Case {
    t_atom_long size;
    const char *text;
  };
  // Two sizes that are not positive, then texts with a space, an equals sign or a slash. Each must
  // be refused.
  const Case bad[] = {{0, "AA"}, {-3, "AA"}, {2, "A A"}, {2, "A="}, {2, "A/"}};
  for (const Case &c : bad) {
    t_atom v[3];
    atom_setlong(v, c.size);
    atom_setsym(v + 1, S("t"));
    atom_setobj(v + 2, string_new(c.text));
    t_atomarray *a = atomarray_new(3, v);
    // Makes the array free the string created for the third atom.
    atomarray_flags(a, ATOMARRAY_OWNS_OBJECTS);
    // All three outputs start with leftover values, so the checks prove that a refusal clears
    // them.
    void *out = (void *)1;
    long n = 7;
    t_symbol *type = S("stale");
    EXPECT_EQ(atomarray_decodebinarydata(a, &out, &n, &type), -1) << c.text;
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(type, nullptr);
    object_free(a);
  }
  // Two atoms are too few, as the layout needs size, type and text. The type pointer may be null
  // here.
  t_atomarray *two = atomarray_new(2, nullptr);
  void *out = nullptr;
  long n = 0;
  EXPECT_EQ(atomarray_decodebinarydata(two, &out, &n, nullptr), -1);
  object_free(two);
  object_free(d);
}

TEST(Dictionary, FromTextAndBoxText) {
  zek_kernel_init();
  // Each @ word opens a key and the words up to the next one are its values. size gets the two
  // atoms 3 and 4, while @flag has no value and adds no key.
  t_dictionary *d = dictionary_sprintf("@name %s @size %d %d @flag", "knob", 3, 4);
  EXPECT_EQ(keys_ordered(d), "name size");
  long ac = 0;
  t_atom *av = nullptr;
  dictionary_getatoms(d, S("size"), &ac, &av);
  EXPECT_EQ(ac, 2);
  object_free(d);

  struct Case {
    const char *box, *zekclass, *text;
  };
  // Plain box text is kept whole under "text", quotes and backslashes included, with newobj as the
  // class.
  const Case cases[] = {
      {"metro 100", "newobj", "metro 100"},
      {"print \"quoted\" here", "newobj", "print \"quoted\" here"},
      /* backslashes are escaped too: unescaped, "a\b" would read back as "ab" and a
         trailing one would swallow the closing quote */
      {"a\\b", "newobj", "a\\b"},
      {"end\\", "newobj", "end\\"},
  };
  for (const Case &c : cases) {
    t_dictionary *b = dictionary_fromboxtext(c.box);
    t_symbol *cls = nullptr;
    const char *text = nullptr;
    dictionary_getsym(b, S("zekclass"), &cls);
    EXPECT_EQ(cls, S(c.zekclass)) << c.box;
    EXPECT_EQ(dictionary_getstring(b, S("text"), &text), 0) << c.box;
    EXPECT_STREQ(text, c.text);
    object_free(b);
  }
  // Here the box text carries its own attribute, so "text" takes that value, with the quotes
  // removed by the parser.
  t_dictionary *n = dictionary_fromboxtext("newobj @text \"x\"");
  const char *text = nullptr;
  dictionary_getstring(n, S("text"), &text);
  EXPECT_STREQ(text, "x");
  object_free(n);
}

TEST(Dictionary, ArgumentReplacementKeepsTheCallersForm) {
  zek_kernel_init();
  // The number after the sign is the index into args: "#1" takes args[1], which is 7. The 0 in
  // args[0] would expose a shift by one.
  t_atom args[2];
  atom_setlong(args, 0);
  atom_setlong(args + 1, 7);
  t_dictionary *d = dictionary_new();
  t_atom stored[2];
  atom_setsym(stored, S("#1"));
  atom_setobj(stored + 1, string_new("#1x"));
  dictionary_appendatoms(d, S("args"), 2, stored);
  long n = 0;
  t_atom *before = nullptr;
  // Returns 1 when something was replaced, and then hands back a copy of the old atoms that the
  // caller frees.
  ASSERT_EQ(dictionary_replaceargs(d, S("args"), 2, args, '#', 0, &n, &before), 1);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(before[0].a_w.w_sym, S("#1")); /* the caller keeps the unsubstituted atoms */
  // This was stored as a string object and is a symbol in the copy, because reading the atoms
  // converts it.
  EXPECT_EQ(before[1].a_w.w_sym, S("#1x"));
  sysmem_freeptr(before);
  long ac = 0;
  t_atom *av = nullptr;
  dictionary_getatoms(d, S("args"), &ac, &av);
  EXPECT_EQ(av[0].a_type, ATOM_LONG);
  // A placeholder that fills the whole atom takes the argument's type, here a long. One inside
  // longer text is pasted in as text, so "#1x" becomes the symbol "7x".
  EXPECT_EQ(av[0].a_w.w_long, 7);
  EXPECT_EQ(av[1].a_w.w_sym, S("7x"));
  /* nothing left to replace: nothing handed back */
  EXPECT_EQ(dictionary_replaceargs(d, S("args"), 2, args, '#', 0, &n, &before), 0);
  EXPECT_EQ(before, nullptr);
  object_free(d);

  t_atom v[2];
  atom_setsym(v, S("#1"));
  atom_setsym(v + 1, S("plain"));
  t_atomarray *a = atomarray_new(2, v);
  // The same index rule applied directly to an array. "plain" holds no placeholder and is left as
  // it is.
  EXPECT_EQ(atomarray_replacepoundargs(a, 2, args), 1);
  t_atom first;
  atomarray_getindex(a, 0, &first);
  EXPECT_EQ(first.a_w.w_long, 7);
  object_free(a);
}

TEST(String, ValueAsAtomsBothWays) {
  zek_kernel_init();
  t_object *s = string_new("a 1 \"b c\"");
  long ac = 0;
  t_atom *av = nullptr;
  // The quotes group "b c" into one symbol and are not part of it. Setting the value from the
  // atoms puts them back, since the space would otherwise split it in two.
  string_getvalueof(s, &ac, &av);
  ASSERT_EQ(ac, 3);
  EXPECT_EQ(av[2].a_w.w_sym, S("b c"));
  string_setvalueof(s, ac, av);
  EXPECT_STREQ(string_getptr(s), "a 1 \"b c\"");
  sysmem_freeptr(av);
  object_free(s);
}

/* Small dictionaries and large ones find, replace and delete alike, and
   hand out their keys in the order of a table that started at seven
   slots (by slot, then by insertion), whatever their size. */
TEST(Dictionary, KeysKeepTheTableOrderAtEverySize) {
  zek_kernel_init();
  std::vector<t_symbol *> names;
  for (int i = 0; i < 130; i++) names.push_back(gensym(("sizekey" + std::to_string(i)).c_str()));
  // Includes sizes on both sides of each growth step: 7 slots hold up to 28 entries, then 29 slots
  // hold up to 116.
  for (size_t n : {0u, 1u, 2u, 5u, 8u, 9u, 12u, 28u, 29u, 30u, 116u, 117u, 130u}) {
    t_dictionary *d = dictionary_new();
    /* a table of 7 slots grows fourfold past four entries a slot */
    t_hashtab *model = hashtab_new(n > 116 ? 117 : n > 28 ? 29 : 7);
    // The model stores symbols as its values. This flag keeps the table from freeing them as
    // objects.
    hashtab_flags(model, OBJ_FLAG_DATA);
    for (size_t i = 0; i < n; i++) {
      dictionary_appendlong(d, names[i], (t_atom_long)i);
      hashtab_store(model, names[i], (t_object *)names[i]);
    }
    /* replace one and delete one: the replaced key moves last in its slot */
    if (n >= 2) {
      dictionary_appendlong(d, names[0], 100);
      hashtab_chuckkey(model, names[0]);
      hashtab_store(model, names[0], (t_object *)names[0]);
      // Deleting does not shrink the table: at n = 29 one deletion leaves 28 entries, but the
      // order is still that of 29 slots, which the model had from the start.
      dictionary_deleteentry(d, names[1]);
      hashtab_chuckkey(model, names[1]);
    }
    long kc = 0, mc = 0;
    t_symbol **kv = nullptr, **mv = nullptr;
    ASSERT_EQ(dictionary_getkeys(d, &kc, &kv), 0);
    hashtab_getkeys(model, &mc, &mv);
    ASSERT_EQ(kc, mc) << n;
    for (long i = 0; i < kc; i++) EXPECT_EQ(kv[i], mv[i]) << n << " at " << i;
    if (!kc) EXPECT_EQ(kv, nullptr);
    dictionary_freekeys(d, kc, kv);
    if (mv) sysmem_freeptr(mv);
    for (size_t i = 0; i < n; i++) {
      t_atom_long v = -1;
      // From two keys up, names[1] was deleted and names[0] holds 100. With fewer keys neither
      // step ran, so the values are as stored.
      bool gone = n >= 2 && i == 1;
      EXPECT_EQ(dictionary_getlong(d, names[i], &v), gone ? -1 : 0) << n << " key " << i;
      if (!gone) EXPECT_EQ(v, (n >= 2 && i == 0) ? 100 : (t_atom_long)i);
    }
    EXPECT_EQ(dictionary_getentrycount(d), (long)(n >= 2 ? n - 1 : n));
    object_free(model);
    object_free(d);
  }
}

/* A dictionary that grew past the few keys kept without an index and
   shrank again still finds every key, also when read-only. */
TEST(Dictionary, GrowingAndShrinkingKeepsEveryKeyFound) {
  zek_kernel_init();
  t_dictionary *d = dictionary_new();
  std::vector<t_symbol *> names;
  for (int i = 0; i < 200; i++) names.push_back(gensym(("growkey" + std::to_string(i)).c_str()));
  for (int i = 0; i < 200; i++) dictionary_appendlong(d, names[i], i);
  // Leaves the keys 197 to 199, few enough to be kept without an index again.
  for (int i = 0; i < 197; i++) ASSERT_EQ(dictionary_deleteentry(d, names[i]), 0);
  dictionary_readonly(d, 1);
  for (int i = 0; i < 200; i++) EXPECT_EQ(dictionary_hasentry(d, names[i]), i >= 197 ? 1 : 0) << i;
  dictionary_readonly(d, 0);
  dictionary_clear(d);
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  // A cleared dictionary must take new entries, even under a key it held before.
  dictionary_appendsym(d, names[5], names[6]);
  t_symbol *s = nullptr;
  EXPECT_EQ(dictionary_getsym(d, names[5], &s), 0);
  EXPECT_EQ(s, names[6]);
  object_free(d);
}

/* An attribute is set from the dictionary's key, else from the class's
   prototype; filling from the prototype adds only the keys the
   dictionary lacks, in the prototype's order, cloning held objects. */
struct WithAttr {
  t_object ob;
  t_atom_long level;
};
void *withattr_new(void);
t_class *withattr_class() {
  static t_class *c = [] {
    zek_kernel_init();
    t_class *k = class_new("dicttest_withattr", M(withattr_new), nullptr, sizeof(WithAttr), nullptr, 0);
    // The attribute is bound by its offset in the struct, so setting it writes x->level directly.
    class_addattr(k, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, offsetof(WithAttr, level)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}
void *withattr_new(void) {
  WithAttr *x = (WithAttr *)object_alloc(withattr_class());
  x->level = 0;
  return x;
}

TEST(Dictionary, AttributesComeFromTheKeyOrTheClassPrototype) {
  t_class *c = withattr_class();
  // This is the class's own dictionary, not a copy: the edits below affect later calls for the
  // class, and the test does not free it.
  t_dictionary *proto = dictionary_prototypefromclass(c);
  // The prototype is normally read-only, so it is opened for these three stores and closed again
  // afterwards.
  dictionary_readonly(proto, 0);
  dictionary_appendlong(proto, S("level"), 7);
  dictionary_appendlong(proto, S("size"), 3);
  dictionary_appendobject(proto, S("held"), counted());
  dictionary_readonly(proto, 1);
  WithAttr *x = (WithAttr *)withattr_new();
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, S("level"), 42);
  EXPECT_EQ(dictionary_getattribute(d, S("level"), S("level"), x), 0);
  EXPECT_EQ(x->level, 42);
  t_dictionary *empty = dictionary_new();
  EXPECT_EQ(dictionary_getattribute(empty, S("level"), S("level"), x), 0);
  EXPECT_EQ(x->level, 7);
  // Back to 0, so that the next check cannot pass on the 7 left by the one before.
  x->level = 0;
  EXPECT_EQ(dictionary_getattribute(nullptr, S("level"), S("level"), x), 0);
  EXPECT_EQ(x->level, 7);
  // Neither d nor the prototype has a key "absent", so nothing is set.
  EXPECT_EQ(dictionary_getattribute(d, S("absent"), S("level"), x), -1);
  EXPECT_EQ(dictionary_getattribute(d, S("level"), S("level"), nullptr), -1);

  dictionary_appendlong(d, S("first"), 1);
  ASSERT_EQ(dictionary_copyunique_defaults(d, c), 0);
  // d's own keys come first in their own order, then the ones it lacked, in the prototype's order.
  // level was present and keeps its 42.
  EXPECT_EQ(keys_ordered(d), "level first size held");
  t_atom_long v = 0;
  EXPECT_EQ(dictionary_getlong(d, S("level"), &v), 0);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(dictionary_getlong(d, S("size"), &v), 0);
  EXPECT_EQ(v, 3);
  t_object *mine = nullptr, *theirs = nullptr;
  dictionary_getobject(d, S("held"), &mine);
  dictionary_getobject(proto, S("held"), &theirs);
  EXPECT_NE(mine, nullptr);
  EXPECT_NE(mine, theirs);
  /* filling again adds nothing */
  ASSERT_EQ(dictionary_copyunique_defaults(d, c), 0);
  EXPECT_EQ(dictionary_getentrycount(d), 4);
  // Compared with a reading taken now, because this test does not reset the counter. Freeing d
  // releases its clone of "held" and leaves the prototype's object alone.
  int before = g_frees;
  object_free(d);
  EXPECT_EQ(g_frees, before + 1);
  object_free(empty);
  object_free(x);
}

/* Short arrays keep their atoms in the object and long ones on the heap;
   growing, shrinking, replacing and exchanging storage with a parsed blob
   keep every value, whichever side the atoms were on. */
TEST(AtomArray, ValuesSurviveEveryStorageChange) {
  zek_kernel_init();
  auto values = [](t_atomarray *a) {
    std::string s;
    long n = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(a, &n, &av);
    for (long i = 0; i < n; i++) s += (i ? " " : "") + std::to_string(atom_getlong(av + i));
    return s;
  };
  t_atomarray *a = atomarray_new(0, nullptr);
  long n = -1;
  t_atom *av = (t_atom *)&n;
  atomarray_getatoms(a, &n, &av);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(av, nullptr);
  std::string want;
  for (int i = 1; i <= 9; i++) {
    t_atom x;
    atom_setlong(&x, i);
    atomarray_appendatom(a, &x);
    want += (i > 1 ? " " : "") + std::to_string(i);
    EXPECT_EQ(values(a), want) << i;
  }
  // Removing index 0 nine times empties the array from the front, shifting the rest down each
  // time. An emptied array then reports a null pointer, like a new one.
  for (int i = 0; i < 9; i++) atomarray_chuckindex(a, 0);
  atomarray_getatoms(a, &n, &av);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(av, nullptr);
  t_atom six[6];
  for (int i = 0; i < 6; i++) atom_setlong(six + i, 10 + i);
  atomarray_setatoms(a, 3, six);
  EXPECT_EQ(values(a), "10 11 12");
  atomarray_setatoms(a, 6, six);
  EXPECT_EQ(values(a), "10 11 12 13 14 15");
  // Reads from the fifth element on, giving 14 and 15, and shrinks the array from six atoms to
  // two.
  atomarray_setatoms(a, 2, six + 4);
  EXPECT_EQ(values(a), "14 15");
  // Taken before the blobs replace a's content. dup is read again at the end to show that it
  // shares no storage with a.
  t_atomarray *dup = atomarray_duplicate(a);
  t_atomarray *clone = atomarray_clone(a);
  EXPECT_EQ(values(dup), "14 15");
  EXPECT_EQ(values(clone), "14 15");
  /* a blob of two atoms into an array holding two, then one of six */
  ASSERT_EQ(atomarray_deserializeblob(a, 6, "[7,8]"), 0);
  EXPECT_EQ(values(a), "7 8");
  ASSERT_EQ(atomarray_deserializeblob(a, 14, "[1,2,3,4,5,6]"), 0);
  EXPECT_EQ(values(a), "1 2 3 4 5 6");
  ASSERT_EQ(atomarray_deserializeblob(a, 4, "[9]"), 0);
  EXPECT_EQ(values(a), "9");
  EXPECT_EQ(values(dup), "14 15");
  object_free(dup);
  object_free(clone);
  object_free(a);
}
