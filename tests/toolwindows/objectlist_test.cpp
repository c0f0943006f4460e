/* Object lists over small fixture objects: set operations, remove, the
   common attributes of one, two and three objects, the single-object
   queries as one table, the list combinations, refused number atoms and
   random atom arrays. */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kernel/objects/live_objects.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"
#include "zek/zek_objectlist.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// The tests cast between Fx and t_object pointers, so the object header has to stay the first
// member. The attributes reach the other fields by their offsets.
struct Fx {
  t_object ob;
  t_atom_long color;
  t_atom_long pair[2];
  // How many elements of pair are in use; make() sets it to 2.
  t_atom_long pairc;
  t_atom_long fontsize;
  t_atom_long hidden;
  t_atom_long solo;
  t_atom_long named;
  double gain;
  t_symbol *word;
  t_atom_long parameter_enable;
};

// Gives each attribute its own mix of properties, so that a query can be tried on an attribute
// that has a property and on one that lacks it. Changing a property here changes what the tests
// below expect.
void add_common(t_class *c) {
  class_addattr(c, attr_offset_new("color", S("long"), 0, nullptr, nullptr, offsetof(Fx, color)));
  // The label is just a pair of quotes, and the label query is expected to answer with the
  // attribute's own name instead.
  class_attr_addattr_parse(c, "color", "label", S("symbol"), 0, "\"\"");
  class_attr_addattr_parse(c, "color", "save", S("long"), 0, "1");
  class_addattr(c, attr_offset_new("fontsize", S("long"), 0, nullptr, nullptr, offsetof(Fx, fontsize)));
  class_attr_addattr_parse(c, "fontsize", "style", S("symbol"), 0, "enum");
  class_attr_addattr_parse(c, "fontsize", "label", S("symbol"), 0, "Size");
  class_addattr(c, attr_offset_new("hidden", S("long"), 0, nullptr, nullptr, offsetof(Fx, hidden)));
  class_attr_addattr_parse(c, "hidden", "invisible", S("long"), 0, "1");
  class_addattr(c, attr_offset_new("solo", S("long"), 0, nullptr, nullptr, offsetof(Fx, solo)));
  class_attr_addattr_parse(c, "solo", "unique", S("long"), 0, "1");
  class_addattr(c, attr_offset_new("named", S("long"), 0, nullptr, nullptr, offsetof(Fx, named)));
  class_attr_addattr_parse(c, "named", "defaultname", S("symbol"), 0, "thename");
  class_addattr(c, attr_offset_new("gain", S("float64"), 0, nullptr, nullptr, offsetof(Fx, gain)));
  class_attr_addattr_parse(c, "gain", "style", S("symbol"), 0, "\"\"");
  // The category makes gain count as a parameter; color has none and does not.
  class_attr_addattr_parse(c, "gain", "category", S("symbol"), 0, "Parameter");
  class_addattr(c, attr_offset_new("word", S("symbol"), 0, nullptr, nullptr, offsetof(Fx, word)));
  class_attr_addattr_parse(c, "word", "style", S("symbol"), 0, "\"\"");
  class_addattr(c, attr_offset_new("parameter_enable", S("long"), 0, nullptr, nullptr,
                                   offsetof(Fx, parameter_enable)));
}

// Built once and then shared, so objects made in different tests have the same class pointer.
t_class *class_full() {
  static t_class *c = [] {
    t_class *k = class_new("olfull", nullptr, nullptr, sizeof(Fx), nullptr, 0);
    add_common(k);
    // An array attribute of up to two longs, with its current length read from pairc.
    class_addattr(k, attr_offset_array_new("pair", S("long"), 2, 0, nullptr, nullptr, offsetof(Fx, pairc),
                                           offsetof(Fx, pair)));
    class_attr_addattr_parse(k, "pair", "style", S("symbol"), 0, "\"\"");
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

/* the same without "pair" */
t_class *class_short() {
  static t_class *c = [] {
    t_class *k = class_new("olshort", nullptr, nullptr, sizeof(Fx), nullptr, 0);
    add_common(k);
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

class ObjectList : public ::testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    objectlist_initclass();
  }
  // Frees what make() handed out, so a test must not free those objects itself. Freeing an object
  // list leaves its members alive, or they would be freed twice here.
  void TearDown() override {
    for (t_object *o : made) object_free(o);
  }
  t_object *make(t_class *c) {
    Fx *x = (Fx *)object_alloc(c);
    // pairc and word get values a query can read.
    x->pairc = 2;
    x->word = S("hello");
    x->gain = 0.5;
    made.push_back(&x->ob);
    return &x->ob;
  }
  // Builds a list for the one question and frees it again. The array of names belongs to the
  // caller and may stay null when nothing is common; the symbols in it are not freed.
  std::vector<std::string> common_box(std::vector<t_object *> objs) {
    t_objectlist *l = objectlist_new((long)objs.size(), objs.data());
    long n = 0;
    t_symbol **names = nullptr;
    objectlist_getcommonboxattributes(l, &n, &names);
    std::vector<std::string> out;
    for (long i = 0; i < n; i++) out.push_back(names[i]->s_name);
    if (names) sysmem_freeptr(names);
    object_free(l);
    return out;
  }
  static bool has(const std::vector<std::string> &v, const char *s) {
    for (const std::string &x : v)
      if (x == s) return true;
    return false;
  }
  std::vector<t_object *> made;
};

TEST_F(ObjectList, SetOperationsAndRemovingTheLastOccurrence) {
  t_object *a = make(class_full()), *b = make(class_full()), *c = make(class_short());
  // The first object stands in the list twice, which lets the remove below show which occurrence
  // it takes.
  t_object *abca[] = {a, b, c, a};
  t_objectlist *l = objectlist_new(4, abca);
  EXPECT_EQ(objectlist_count(l), 4);
  EXPECT_EQ(objectlist_getfirst(l), a);
  t_object *shuffled[] = {c, a, b, a};
  // The same objects in another order match as a set but are not the same list. A null list equals
  // nothing and contains nothing.
  EXPECT_TRUE(objectlist_matchlist(l, 4, shuffled));
  EXPECT_FALSE(objectlist_sameobjects(l, 4, shuffled));
  EXPECT_TRUE(objectlist_sameobjects(l, 4, abca));
  EXPECT_FALSE(objectlist_sameobjects(nullptr, 4, abca));
  EXPECT_FALSE(objectlist_contains(nullptr, a));
  t_atom av[4];
  for (int i = 0; i < 4; i++) atom_setobj(av + i, abca[i]);
  EXPECT_TRUE(objectlist_atom_sameobjects(l, 4, av));
  EXPECT_FALSE(objectlist_atom_sameobjects(nullptr, 4, av));
  EXPECT_FALSE(objectlist_sameclass(l));
  EXPECT_EQ(objectlist_classname(l), nullptr);

  // Takes away one occurrence, the last: a, b, c, a becomes a, b, c and not b, c, a.
  objectlist_remove(l, a);
  t_object *abc[] = {a, b, c};
  EXPECT_TRUE(objectlist_sameobjects(l, 3, abc));
  objectlist_remove(l, c);
  // With c gone both members left are of class olfull, so the list has a class name again.
  EXPECT_TRUE(objectlist_sameclass(l));
  EXPECT_EQ(objectlist_classname(l), S("olfull"));
  // Takes only the first two entries of the array, a and b.
  t_objectlist *same = objectlist_new(2, abc);
  EXPECT_TRUE(objectlist_same(l, same));
  // c is no longer in the list, so this changes nothing.
  objectlist_remove(l, c);
  EXPECT_EQ(objectlist_count(l), 2);
  long n = 0;
  t_atom *out = nullptr;
  objectlist_toatoms(l, &n, &out);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(atom_getobj(out + 1), b);
  sysmem_freeptr(out);
  objectlist_remove(l, a);
  objectlist_remove(l, b);
  EXPECT_EQ(objectlist_count(l), 0);
  EXPECT_EQ(objectlist_getfirst(l), nullptr);
  object_free(l);
  object_free(same);
}

TEST_F(ObjectList, CommonBoxAttributesOfOneTwoAndThreeObjects) {
  t_object *a = make(class_full()), *b = make(class_short()), *c = make(class_full());
  std::vector<std::string> one = common_box({a});
  // A unique attribute is offered for a single object and dropped as soon as there are two.
  EXPECT_TRUE(has(one, "solo"));
  EXPECT_TRUE(has(one, "pair"));
  EXPECT_FALSE(has(one, "hidden"));
  std::vector<std::string> two = common_box({a, c});
  EXPECT_FALSE(has(two, "solo"));
  EXPECT_TRUE(has(two, "color"));
  std::vector<std::string> three = common_box({a, b, c});
  // The class of b has no pair, and one object without the attribute is enough to drop it.
  EXPECT_FALSE(has(three, "pair"));
  EXPECT_TRUE(has(three, "color"));
  /* not inspectable on the first alone: the first is not checked */
  object_attr_setinvisible(a, S("color"), 1);
  EXPECT_FALSE(object_attr_inspectable(a, S("color")));
  EXPECT_TRUE(has(common_box({a, c}), "color"));
  EXPECT_FALSE(has(common_box({a}), "color"));

  t_object *ac[] = {a, c}, *ab[] = {a, b};
  t_objectlist *same = objectlist_new(2, ac), *mixed = objectlist_new(2, ab);
  long n = 0;
  t_symbol **names = nullptr;
  objectlist_getcommonobjattributes(mixed, &n, &names);
  // Objects of different classes have no such attributes in common. The array is not freed here,
  // only after the second call, which finds some.
  EXPECT_EQ(n, 0);
  objectlist_getcommonobjattributes(same, &n, &names);
  EXPECT_GT(n, 0);
  sysmem_freeptr(names);
  object_free(same);
  object_free(mixed);
}

TEST_F(ObjectList, SingleObjectQueries) {
  t_object *x = make(class_full());
  EXPECT_EQ(object_attr_getlabel(x, S("color")), S("color"));
  EXPECT_EQ(object_attr_getlabel(x, S("fontsize")), S("Size"));
  // An attribute the object does not have is labelled with the name that was asked for.
  EXPECT_EQ(object_attr_getlabel(x, S("nosuch")), S("nosuch"));
  // The last column is 0 for an attribute that is not a number, 1 for an integer and 2 for a
  // float. pair holds longs but still counts as 0, being an array edited as text.
  struct Case {
    const char *attr;
    const char *editor;  // null: none
    long numeric;
  } cases[] = {
      {"color", nullptr, 1},   {"fontsize", "fontsize", 1}, {"gain", "flonum", 2}, {"word", "text", 0},
      {"pair", "text", 0},     {"nosuch", nullptr, 0},
  };
  for (const Case &c : cases) {
    t_symbol *e = object_attr_geteditortype(x, S(c.attr));
    EXPECT_EQ(e, c.editor ? S(c.editor) : nullptr) << c.attr;
    EXPECT_EQ(object_attr_numeric(x, S(c.attr)), c.numeric) << c.attr;
  }
  EXPECT_TRUE(object_attr_unique(x, S("solo")));
  EXPECT_FALSE(object_attr_unique(x, S("nosuch")));
  EXPECT_FALSE(object_attr_inspectable(x, S("hidden")));
  EXPECT_TRUE(object_attr_inspectable(x, S("solo")));
  EXPECT_TRUE(object_attr_hasdefault(x, S("named")));
  EXPECT_FALSE(object_attr_hasdefault(x, S("color")));
  EXPECT_EQ(object_attr_saveable(x, S("color")), 1);
  EXPECT_EQ(object_attr_saveable(x, S("solo")), 0);
  EXPECT_TRUE(object_attr_isparam(x, S("gain")));
  EXPECT_FALSE(object_attr_isparam(x, S("color")));
  EXPECT_TRUE(object_attr_params_purgeable(x, S("gain")));
  ((Fx *)x)->parameter_enable = 1;
  // Once parameter_enable is set, the parameter attributes are in use and can no longer be purged.
  EXPECT_FALSE(object_attr_params_purgeable(x, S("gain")));

  long size = 0;
  char *text = nullptr;
  object_attr_gettext(x, S("word"), &size, &text);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "hello");
  sysmem_freeptr(text);
  // Cleared so that the check below sees what the second call wrote and not the pointer just
  // freed.
  text = nullptr;
  object_attr_gettext(x, S("nosuch"), &size, &text);
  // The answer for an unknown attribute is one shared text, recognised by its address. It must not
  // be freed, unlike the text of a real attribute.
  EXPECT_EQ(text, object_attr_emptytext());
  EXPECT_EQ(size, 0);
}

TEST_F(ObjectList, ListCombinationsAndEmptyLists) {
  t_objectlist *empty = objectlist_new(0, nullptr);
  // With no object to object, the default query answers true, yet the queries for all saveable and
  // all frozen answer false on the same empty list. A common rule for empty lists would break one
  // or the other.
  EXPECT_TRUE(objectlist_attr_hasdefault(empty, S("named")));
  EXPECT_FALSE(objectlist_attr_allsaveable(empty, S("color")));
  EXPECT_FALSE(objectlist_attr_allfrozen(empty, S("color")));
  EXPECT_FALSE(objectlist_attr_anyfrozen(empty, S("color")));
  EXPECT_EQ(objectlist_attr_geteditortype(empty, S("color")), nullptr);
  EXPECT_EQ(objectlist_attr_setvalueof(empty, S("color"), 0, nullptr), 0);
  object_free(empty);

  t_object *a = make(class_full()), *b = make(class_full());
  t_object *ab[] = {a, b};
  t_objectlist *l = objectlist_new(2, ab);
  EXPECT_TRUE(objectlist_attr_allsaveable(l, S("color")));
  EXPECT_TRUE(objectlist_attr_hasdefault(l, S("named")));
  EXPECT_FALSE(objectlist_attr_hasdefault(l, S("color")));
  t_atom v;
  atom_setlong(&v, 5);
  EXPECT_EQ(objectlist_attr_setvalueof(l, S("color"), 1, &v), 0);
  // Looks at the second object, since a set that stopped after the first would leave it at 0.
  EXPECT_EQ(((Fx *)b)->color, 5);
  EXPECT_EQ(objectlist_attr_numeric(l, S("gain")), 2);
  EXPECT_EQ(objectlist_attr_getlabel(l, S("fontsize")), S("Size"));

  /* freezing: the frozen value is kept, deviating once the value moves */
  objectlist_freeze(l, S("color"), 1);
  EXPECT_TRUE(objectlist_attr_anyfrozen(l, S("color")));
  EXPECT_TRUE(objectlist_attr_allfrozen(l, S("color")));
  EXPECT_FALSE(objectlist_attr_anyfrozen_deviating(l, S("color")));
  ((Fx *)b)->color = 6;
  EXPECT_TRUE(objectlist_attr_anyfrozen_deviating(l, S("color")));
  // gain was never frozen, so there is no frozen value to differ from.
  EXPECT_FALSE(frozen_comparevalue(b, S("gain")));

  // Gives each object in the list an attribute of its own, holding the 5 from v. Deleting it
  // through the list takes it away from the objects again.
  t_object *added = objectlist_addattr(l, S("extra"), S("long"), 0, 1, &v);
  EXPECT_NE(added, nullptr);
  EXPECT_EQ(object_attr_getlong(b, S("extra")), 5);
  EXPECT_TRUE(objectlist_attr_instanceattr(l, S("extra")));
  objectlist_deleteattr(l, S("extra"));
  EXPECT_EQ(object_attr_get(a, S("extra")), nullptr);
  object_free(l);
}

TEST_F(ObjectList, NumbersAreNeverTakenForObjects) {
  t_object *a = make(class_full());
  ConsoleCapture cap;
  t_atom av[3];
  // The number is the address of a real object, but an atom of type long is refused whatever it
  // holds.
  atom_setlong(av, (t_atom_long)(intptr_t)a);
  t_objectlist *l = objectlist_new_fromatoms(1, av, 1);
  EXPECT_EQ(objectlist_count(l), 0);
  object_free(l);
  atom_setobj(av, a);
  atom_setlong(av + 1, 7);
  // A valid address that is not an object. With the 7 before it, two of the three atoms are
  // refused and counted in a single message.
  static int not_an_object;
  atom_setobj(av + 2, &not_an_object);
  l = objectlist_new_fromatoms(3, av, 0);
  ASSERT_EQ(objectlist_count(l), 1);
  EXPECT_EQ(objectlist_getfirst(l), a);
  object_free(l);
  // One line for each of the two lists. Their texts differ because the last argument of
  // objectlist_new_fromatoms was 1 for the first and 0 for the second.
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"objectlist: objects cannot be given as numbers",
                                                   "objectlist: 2 of the atoms are not objects"}));
}

TEST_F(ObjectList, RandomAtomArraysIntoTheQueries) {
  t_object *a = make(class_full()), *b = make(class_short());
  // The seed is fixed, so each run sees the same arrays and a failing round can be repeated.
  std::minstd_rand rng(7);
  const char *names[] = {"color", "pair", "solo", "gain", "word", "nosuch", "hidden", "named"};
  ConsoleCapture cap;
  for (int round = 0; round < 300; round++) {
    t_atom av[6];
    // From 0 to 6 atoms, so an empty list and a full array both occur.
    long n = (long)(rng() % 7);
    for (long i = 0; i < n; i++) {
      switch (rng() % 4) {
        case 0: atom_setobj(av + i, rng() & 1 ? a : b); break;
        case 1: atom_setlong(av + i, (t_atom_long)rng()); break;
        case 2: atom_setsym(av + i, S("x")); break;
        // An odd number is never the address of an aligned object, so this atom cannot name a or b
        // by chance.
        default: atom_setobj(av + i, (void *)(uintptr_t)(rng() | 1)); break;
      }
    }
    t_objectlist *l = objectlist_new_fromatoms(n, av, (long)(rng() % 4 == 0));
    t_symbol *name = S(names[rng() % 8]);
    // The answers are not looked at from here on; the queries only have to cope with whatever list
    // came out.
    objectlist_attr_hasdefault(l, name);
    objectlist_attr_allsaveable(l, name);
    objectlist_attr_anyfrozen_deviating(l, name);
    objectlist_attr_geteditortype(l, name);
    long size = 0;
    char *text = nullptr;
    objectlist_attr_gettext(l, name, &size, &text);
    // The shared empty text is not the caller's to free; other texts are.
    if (text && text != object_attr_emptytext()) sysmem_freeptr(text);
    long cn = 0;
    t_symbol **cs = nullptr;
    objectlist_getcommonboxattributes(l, &cn, &cs);
    if (cs) sysmem_freeptr(cs);
    objectlist_remove(l, a);
    // a may occur several times and the remove above takes away one, so finding it still there is
    // no failure by itself.
    EXPECT_FALSE(objectlist_contains(l, a) && objectlist_count(l) > n);
    object_free(l);
  }
}

TEST_F(ObjectList, DecommaJoinsSeveralAtomsIntoOneSymbol) {
  t_atom av[2], out;
  atom_setlong(av, 3);
  atom_setsym(av + 1, S("b"));
  jinspector_decomma(1, av, &out);
  // A single atom is passed through with its type, so 3 stays a number.
  EXPECT_EQ(atom_getlong(&out), 3);
  jinspector_decomma(2, av, &out);
  // Several atoms become one symbol of their texts with a space between, here "3 b".
  EXPECT_EQ(atom_getsym(&out), S("3 b"));
  jinspector_decomma(0, av, &out);
  // No atoms still set the output, replacing the symbol left there by the call before.
  EXPECT_EQ(atom_getsym(&out), S(""));
}

}  // namespace
