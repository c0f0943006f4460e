/* Walks over patchers and boxes, tree-wide flags, the dirty test,
   scaling, the dictionary query, and the box-list queries: attribute
   comparison, nearest box, inlet and outlet, hit test and span. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/patcher_fixture.h"
#include "zek/zek_jpatcher_query.h"

namespace {

// Each test builds a patcher, fills it with small fixture boxes and calls the query functions
// directly, checking what they write through their out parameters. A box list travels as an atom
// array with a count. Boxes fetches and frees one, and the filtering queries shrink it in place,
// so a filter that must start from the full list gets a new Boxes. The view passed to the geometry
// queries carries two flags that decide which boxes count as hidden. The traversal callbacks
// report through s_shared and s_visits, so that test sets the first before walking and clears the
// second between walks.
t_symbol *S(const char *s) { return gensym(s); }
t_jpatcher *P(t_object *p) { return (t_jpatcher *)p; }

// The class is set up before the text that names it is parsed, so a test can call this first.
// Reading value back means casting the box to t_testbox.
t_jbox *valuebox(t_object *p, double x, double y, t_atom_long value) {
  testbox_class("qbox", 0, true);
  t_jbox *b = (t_jbox *)newobject_sprintf(p, "@zekclass qbox @patching_rect %g %g 20 20 @value %ld", x, y, (long)value);
  return b;
}

// The text "p name" makes the box hold a patcher of its own, which inner() then fetches. The
// default y of 40 keeps the box clear of the 20 high ones the tests put at the origin.
t_jbox *subpatcher_box(t_object *p, const char *name, double y = 40) {
  return (t_jbox *)newobject_sprintf(p, "@zekclass newobj @text \"p %s\" @patching_rect 0 %g 40 20", name, y);
}
t_jpatcher *inner(t_jbox *b) { return (t_jpatcher *)jbox_getobject(b); }

/* a view: locked and presentation flags only */
struct TestView {
  // The header must stay the first member, because a TestView pointer is passed around as a
  // t_object pointer.
  t_object ob;
  char locked, presentation;
};
t_object *test_view(char locked, char presentation) {
  // The lambda runs on the first call alone, so the class is registered once and later views share
  // it.
  static t_class *c = [] {
    t_class *k = class_new("qview", nullptr, nullptr, sizeof(TestView), nullptr, 0);
    class_addattr(k, attr_offset_new("locked", S("char"), 0, nullptr, nullptr, offsetof(TestView, locked)));
    class_addattr(k, attr_offset_new("presentation", S("char"), 0, nullptr, nullptr, offsetof(TestView, presentation)));
    class_register(S("nobox"), k);
    return k;
  }();
  // The caller owns the view and releases it with object_free.
  TestView *v = (TestView *)object_alloc(c);
  v->locked = locked;
  v->presentation = presentation;
  return (t_object *)v;
}

/* an object that hands out one patcher twice */
struct Sharer {
  t_testbox box;
};
t_object *s_shared;
// Index 0 and 1 give the same patcher and any higher index gives null, so a walk that asks by
// index meets it twice.
void *sharer_subpatcher(Sharer *, long index, void *) { return index < 2 ? s_shared : nullptr; }

std::vector<t_jpatcher *> s_visits;
short record_visit(t_jpatcher *p, void *) {
  // Returning 0 lets the walk go on to the next patcher.
  s_visits.push_back(p);
  return 0;
}

struct Boxes {
  long n = 0;
  t_atom *av = nullptr;
  explicit Boxes(t_object *p) { jpatcher_getboxes(P(p), &n, &av); }
  // This frees the array and not the boxes, so it may run after the patcher has been freed. A
  // query may have lowered n by then, which doesn't matter because the block is released whole.
  ~Boxes() { sysmem_freeptr(av); }
  std::vector<t_atom_long> values() const {
    std::vector<t_atom_long> v;
    // The cast holds only when every box in the list is a t_testbox.
    for (long i = 0; i < n; i++) v.push_back(((t_testbox *)atom_getobj(av + i))->value);
    return v;
  }
};

}  // namespace

TEST(PatcherTraverse, ScaleClampsAndScalesFromTheUnscaledSize) {
  t_object *p = test_patcher();
  t_jbox *b = valuebox(p, 10, 10, 0);
  // The box starts at x 10. A factor of 0.5 acts as 1 and leaves 10, and 20 acts as 10 and gives
  // 100. The second 2 gives 20 again, not 40, because factors don't compound.
  struct Step {
    double factor, expected;
  } steps[] = {{0.5, 10}, {20, 100}, {2, 20}, {2, 20}, {1, 10}};
  for (const Step &s : steps) {
    jpatcher_scale(P(p), s.factor);
    EXPECT_DOUBLE_EQ(b->b_patching_rect.x, s.expected) << s.factor;
    // The unscaled width of 20 is twice the unscaled x of 10, and both scale alike.
    EXPECT_DOUBLE_EQ(b->b_patching_rect.width, s.expected * 2) << s.factor;
  }
  t_atom f;
  // The same scaling is reached as a message with a float argument: 10 times 3 is 30.
  atom_setfloat(&f, 3);
  object_method_typed(p, S("scale"), 1, &f, nullptr);
  EXPECT_DOUBLE_EQ(b->b_patching_rect.x, 30);
  object_free(p);
}

TEST(PatcherTraverse, IterateStopsAtTheOuterBoxAndTraverseUniqueVisitsOnce) {
  t_object *p = test_patcher();
  valuebox(p, 0, 0, 1);
  t_jbox *holder = subpatcher_box(p, "sub");
  // The value 42 exists only inside the subpatcher, so a stop on it proves that the walk went
  // down.
  t_jbox *deep = valuebox((t_object *)inner(holder), 0, 0, 42);
  ASSERT_TRUE(deep);
  t_object *stopped = nullptr;
  // The class name is compared before the cast, since this walk also meets the newobj box. The
  // stop happens at the inner box, but the object handed back is the box of the outer patcher that
  // contains it.
  jpatcher_iterate(
      P(p), [](void *, t_object *o) -> short { return object_classname(o) == gensym("qbox") && ((t_testbox *)o)->value == 42; },
      nullptr, JPATCHER_ITERATE_SUBPATCHERS, &stopped);
  EXPECT_EQ(stopped, (t_object *)holder);
  // stopped still holds the box from the first walk, so null here also shows that a walk nobody
  // stops clears it.
  jpatcher_iterate(
      P(p), [](void *, t_object *o) -> short { return ((t_testbox *)o)->value == 42; }, nullptr, JPATCHER_ITERATE_BOXES | 0,
      &stopped);
  EXPECT_EQ(stopped, nullptr) << "without flag 1 the walk stays in the patcher";

  /* an object that hands out the same patcher twice */
  t_class *c = testbox_class("sharer", 0, true);
  class_addmethod(c, (method)sharer_subpatcher, "subpatcher", ATOM_UNTYPED, 0);
  // The shared patcher has to exist before the sharer box is made and walked.
  s_shared = test_patcher();
  newobject_sprintf(p, "@zekclass sharer @patching_rect 0 80 20 20");
  s_visits.clear();
  jpatcher_traverse(P(p), record_visit, nullptr, nullptr);
  long seen = 0;
  for (t_jpatcher *v : s_visits) seen += v == P(s_shared);
  EXPECT_EQ(seen, 2);
  s_visits.clear();
  t_hashtab *visited = hashtab_new(0);
  // The table keeps references only: the patchers it has recorded are still used after
  // hashtab_chuck and are freed at the end of the test.
  hashtab_flags(visited, OBJ_FLAG_REF);
  jpatcher_traverseunique(P(p), record_visit, nullptr, visited, nullptr);
  seen = 0;
  for (t_jpatcher *v : s_visits) seen += v == P(s_shared);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(s_visits.size(), 3u) << "top, sub, shared";
  hashtab_chuck(visited);

  /* post-order calls the top last */
  s_visits.clear();
  jpatcher_traverse_flags(P(p), record_visit, nullptr, nullptr, JPATCHER_TRAVERSE_POSTORDER);
  ASSERT_FALSE(s_visits.empty());
  EXPECT_EQ(s_visits.back(), P(p));
  object_free(p);
  // The sharer box hands this patcher out without owning it, so it is freed separately, after the
  // patcher that holds the box.
  object_free(s_shared);
}

TEST(PatcherTraverse, TreeFlagsAndDirtyTest) {
  t_object *p = test_patcher();
  t_jpatcher *sub = inner(subpatcher_box(p, "a"));
  // The flag is set on the top patcher and must reach the one inside its box.
  jpatcher_noedit(P(p));
  EXPECT_TRUE(P(p)->noedit && sub->noedit);
  jpatcher_allowedit(P(p), S("thanks"));
  EXPECT_TRUE(sub->noedit) << "only \"please\" lifts it";
  jpatcher_allowedit(P(p), S("please"));
  EXPECT_FALSE(P(p)->noedit || sub->noedit);
  jpatcher_setabstraction(P(p), 1);
  EXPECT_EQ(sub->abstraction, 1);

  P(p)->cansave = 1;
  P(p)->dirtystate = 7;  // no controller answers 0
  // A state of 7 is answered as 1, so callers get a yes or no and not the stored number.
  EXPECT_EQ(jpatcher_getdirty(P(p)), 1);
  // Only cansave changes here. The state is still 7, so the 0 comes from this flag alone.
  P(p)->cansave = 0;
  EXPECT_EQ(jpatcher_getdirty(P(p)), 0) << "a patcher that cannot save is never dirty";
  object_free(p);
}

TEST(PatcherTraverse, QueryAttrComparesAndNegates) {
  t_object *p = test_patcher();
  for (t_atom_long v : {3, 5, 7}) valuebox(p, 0, 0, v);
  struct Case {
    // op 1 keeps values at or above the reference, -1 those below it and 0 those equal to it, and
    // negate swaps kept and dropped. Against 5, op 1 keeps 5 and 7, and negated it keeps 3.
    long op, negate;
    std::vector<t_atom_long> kept;
  } cases[] = {{1, 0, {5, 7}}, {-1, 0, {3}}, {0, 0, {5}}, {0, 1, {3, 7}}, {1, 1, {3}}};
  for (const Case &c : cases) {
    // The query removes entries from the list it is given, so each case starts from a full one.
    Boxes all(p);
    t_atom ref;
    atom_setlong(&ref, 5);
    EXPECT_EQ(jpatcher_queryattr(P(p), S("value"), c.op, c.negate, 1, &ref, &all.n, all.av), 0);
    std::vector<t_atom_long> v = all.values();
    // Sorting makes the comparison independent of the order in which the patcher lists its boxes.
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, c.kept) << c.op << " " << c.negate;
  }
  {
    /* a float attribute compares by its bits */
    testbox_class("qfontbox", JBOX_FONTATTR, true);
    t_object *fp = test_patcher();
    newobject_sprintf(fp, "@zekclass qfontbox @patching_rect 0 0 20 20 @fontsize 12");
    // Around 12, neighbouring 32-bit floats lie about 0.00000095 apart, so 12.000001 still has
    // other bits than 12. No tolerance is applied, and the box is dropped.
    for (double ref : {12.0, 12.000001}) {
      Boxes all(fp);
      t_atom r;
      atom_setfloat(&r, ref);
      jpatcher_queryattr(P(fp), S("fontsize"), 0, 0, 1, &r, &all.n, all.av);
      EXPECT_EQ(all.n, ref == 12.0 ? 1 : 0) << ref;
    }
    object_free(fp);
  }
  // Capture starts here so that only the lines from the array queries below are counted.
  ConsoleCapture console;
  t_atom pair[2];
  atom_setfloat(pair, 1);
  atom_setfloat(pair + 1, 1);
  for (long negate : {0, 1}) {
    Boxes all(p);
    jpatcher_queryattr(P(p), S("patching_position"), -1, negate, 2, pair, &all.n, all.av);
    // All three boxes sit at 0 0, below the reference 1 1, yet none is kept. An array attribute
    // fails the comparison, and negate turns that failure into a match for all three.
    EXPECT_EQ(all.n, negate ? 3 : 0);
  }
  long errors = 0;
  for (const std::string &t : console.texts()) errors += t.find("can't test array attr in this way") != std::string::npos;
  // One line for each box in each query: 3 boxes times 2 negate values.
  EXPECT_EQ(errors, 6);
  {
    Boxes all(p);
    t_atom ref;
    atom_setlong(&ref, 0);
    jpatcher_queryattr(P(p), S("nosuchattr"), 0, 1, 1, &ref, &all.n, all.av);
    EXPECT_EQ(all.n, 0) << "a box without the attribute is dropped whatever the negate flag";
  }
  long n = 0;
  // Both counts are 0, so pair only fills the two pointer arguments, and the call answers -1.
  EXPECT_EQ(jpatcher_queryattr(P(p), S("value"), 0, 0, 0, pair, &n, pair), -1);
  object_free(p);
}

TEST(PatcherTraverse, NearestBoxHitTestAndSpan) {
  t_object *p = test_patcher();
  // The first box covers x 0 to 50 and y 0 to 20, the second x 10 to 60 and y 5 to 25, so they
  // overlap and stacking order decides between them.
  t_jbox *one = iobox(p, 0, 0, 50, 20, 2, 2), *two = iobox(p, 10, 5, 50, 20, 2, 2);
  /* the list runs back to front */
  t_jbox *front = (t_jbox *)jpatcher_getlastobject(P(p)) == one ? one : two, *back = front == one ? two : one;
  t_jbox *far = iobox(p, 200, 200, 40, 20, 1, 1);
  t_object *view = test_view(0, 0);
  Boxes all(p);
  t_object *found = nullptr;
  jpatcher_nearestbox(P(p), view, 20, 12, all.n, all.av, &found);
  EXPECT_EQ(found, (t_object *)front) << "the frontmost of two under the point";
  // The point lies 10 to the right of this box, whose right edge is at 240.
  jpatcher_nearestbox(P(p), view, 250, 210, all.n, all.av, &found);
  EXPECT_EQ(found, (t_object *)far) << "the nearest edge when nothing is under the point";

  long result = -1, index = -1;
  jpatcher_hittest(P(p), view, 250, 210, &result, &found, &index);
  // A result of 0 means that nothing was hit. found is filled in all the same, so callers must
  // look at result first.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(found, (t_object *)far) << "beside every box the nearest still names one";
  jpatcher_hittest(P(p), view, 30, 12, &result, &found, &index);
  EXPECT_EQ(found, (t_object *)front);
  EXPECT_EQ(result, JBOX_HITBOX);
  EXPECT_EQ(jpatcher_hittest(P(p), nullptr, 0, 0, &result, &found, &index), -1);

  /* nearest inlet: empty list, then the left inlet of the front box */
  long num = 7;
  // found and num start out with other values, so null and -1 show that an empty list writes both.
  found = (t_object *)back;
  jpatcher_nearestinlet(P(p), view, 0, 0, 0, all.av, &found, &num);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(num, -1);
  // The point is 1 below the top edge of the second box and 6 below that of the first, and nearer
  // the second box's left end, hence inlet 0.
  jpatcher_nearestinlet(P(p), view, 20, 6, all.n, all.av, &found, &num);
  EXPECT_EQ(found, (t_object *)two) << (found == (t_object *)one ? "one" : found == (t_object *)far ? "far" : "?");
  EXPECT_EQ(num, 0);
  // This is the bottom right corner of the second box, where its last outlet sits.
  jpatcher_nearestoutlet(P(p), view, 60, 25, all.n, all.av, &found, &num);
  EXPECT_EQ(found, (t_object *)two);
  EXPECT_EQ(num, 1);

  t_rect span;
  // A count of 0 with no list means the whole patcher, and a null view hides nothing. The span
  // runs from the first box at 0 0 to the far corner at 240 220.
  jpatcher_boxspan(P(p), nullptr, 0, nullptr, &span);
  EXPECT_DOUBLE_EQ(span.x, 0);
  EXPECT_DOUBLE_EQ(span.width, 240);
  EXPECT_DOUBLE_EQ(span.height, 220);
  for (t_jbox *b : {one, two, far}) jbox_set_hidden((t_object *)b, 1);
  t_object *locked = test_view(1, 0);
  // With every box hidden from a locked view the span is written as zeros, replacing the 240 by
  // 220 left from the call before.
  jpatcher_boxspan(P(p), locked, 0, nullptr, &span);
  EXPECT_DOUBLE_EQ(span.x, 0);
  EXPECT_DOUBLE_EQ(span.y, 0);
  EXPECT_DOUBLE_EQ(span.width, 0);
  EXPECT_DOUBLE_EQ(span.height, 0);
  /* the whole patcher and a list of its boxes leave out what the view
     hides, box by box as jbox_hiddenforview says */
  jbox_set_hidden((t_object *)two, 0);
  jbox_set_presentation((t_object *)far, 1);
  for (auto [l, pr] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
    SCOPED_TRACE(testing::Message() << "locked " << l << " presentation " << pr);
    t_object *v = test_view((char)l, (char)pr);
    std::vector<t_atom> shown;
    for (long i = 0; i < all.n; i++)
      if (!jbox_hiddenforview((t_jbox *)atom_getobj(all.av + i), v)) shown.push_back(all.av[i]);
    t_rect whole, listed, expected = {0, 0, 0, 0};
    jpatcher_boxspan(P(p), v, 0, nullptr, &whole);
    jpatcher_boxspan(P(p), v, all.n, all.av, &listed);
    // The call is skipped when nothing is shown, because a count of 0 would measure the whole
    // patcher. expected then keeps its zeros.
    if (!shown.empty()) jpatcher_boxspan(P(p), nullptr, (long)shown.size(), shown.data(), &expected);
    for (const t_rect &r : {whole, listed}) {
      EXPECT_DOUBLE_EQ(r.x, expected.x);
      EXPECT_DOUBLE_EQ(r.y, expected.y);
      EXPECT_DOUBLE_EQ(r.width, expected.width);
      EXPECT_DOUBLE_EQ(r.height, expected.height);
    }
    object_free(v);
  }
  object_free(view);
  object_free(locked);
  object_free(p);
}

TEST(PatcherTraverse, ExcludeSortAndConnectFilters) {
  t_object *p = test_patcher();
  // The three differ in their connections: a has an inlet and an outlet, b only an inlet, c only
  // an outlet.
  t_jbox *a = iobox(p, 0, 0, 20, 20, 1, 1), *b = iobox(p, 0, 40, 20, 20, 1, 0), *c = iobox(p, 0, 80, 20, 20, 0, 1);
  Boxes all(p);
  std::vector<t_object *> order;
  std::vector<t_object *> listed;
  // The reversed copy is taken first, since the sort reorders the same array in place.
  for (long i = all.n - 1; i >= 0; i--) listed.push_back((t_object *)atom_getobj(all.av + i));
  jpatcher_sortboxes_byzorder(P(p), 1, all.n, all.av);
  for (long i = 0; i < all.n; i++) order.push_back((t_object *)atom_getobj(all.av + i));
  EXPECT_EQ(order, listed) << "front first is the list read from its end";
  t_atom drop;
  atom_setobj(&drop, b);
  jpatcher_excludeboxes(P(p), 1, &drop, &all.n, all.av);
  EXPECT_EQ(all.n, 2);
  // Excluding b only shortened the other list. The box is still in the patcher, so this new list
  // has all three again.
  Boxes targets(p);
  jpatcher_inletcanconnect(P(p), (t_object *)a, 0, &targets.n, targets.av);
  EXPECT_EQ(targets.n, 1) << "b has no outlet, a cannot reach itself";
  EXPECT_EQ(atom_getobj(targets.av), (void *)c);
  Boxes sources(p);
  jpatcher_outletcanconnect(P(p), (t_object *)c, 0, &sources.n, sources.av);
  EXPECT_EQ(sources.n, 2) << "outlet 0 of c reaches a and b";
  object_free(p);
}

TEST(PatcherTraverse, DictionaryQueryPicksBoxesWithTheRequiredKeys) {
  zek_kernel_init();
  t_dictionary *doc = nullptr;
  // The first box has its keys directly, the second has id inside instance_attributes, the third
  // lacks both required keys, and the 5 is no dictionary. That leaves two results.
  const char *json =
      "{\"patcher\": {\"boxes\": ["
      "{\"box\": {\"zekclass\": \"toggle\", \"id\": \"obj-1\"}},"
      "{\"box\": {\"zekclass\": \"number\", \"instance_attributes\": {\"id\": \"obj-2\", \"min\": 3}}},"
      "{\"box\": {\"text\": \"no class\"}}, 5]}}";
  t_object *reader = jsonreader_new();
  t_atom result;
  atom_setobj(&result, nullptr);
  ASSERT_EQ(jsonreader_parse(reader, json, &result), 0);
  object_free(reader);
  doc = (t_dictionary *)atom_getobj(&result);
  ASSERT_TRUE(doc);
  // Key lists end with a null symbol, as no count is passed.
  t_symbol *required[] = {S("zekclass"), S("id"), nullptr};
  t_symbol *optional[] = {S("min"), nullptr};
  long n = 0;
  t_atom *out = nullptr;
  ASSERT_EQ(jpatcher_dictionary_query(doc, nullptr, required, optional, &n, &out), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(dict_text((t_dictionary *)atom_getobj(out + 1), "id"), "obj-2");
  // Keys found in instance_attributes appear at the top level of the result.
  EXPECT_EQ(dict_text((t_dictionary *)atom_getobj(out + 1), "min"), "3");
  // A missing optional key leaves the box in the results, just without that key.
  EXPECT_EQ(dict_text((t_dictionary *)atom_getobj(out), "min"), "<missing>");
  // The caller owns each returned dictionary as well as the array that holds them.
  for (long i = 0; i < n; i++) object_free(atom_getobj(out + i));
  sysmem_freeptr(out);
  t_dictionary *empty = dictionary_new();
  EXPECT_EQ(jpatcher_dictionary_query(empty, nullptr, required, nullptr, &n, &out), -1);
  object_free(empty);
  object_free(doc);
}

/* Putting a patcher into a box leaves the patchers inside it in their own
   boxes, with no line about them. */
TEST(Imbed, PatchersInsideKeepTheirOwnBoxes) {
  t_object *holder = test_patcher();
  t_jbox *outer = valuebox(holder, 0, 0, 1);
  t_object *p = test_patcher();
  t_jbox *b = subpatcher_box(p, "b");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ((t_object *)inner(b)->box, (t_object *)b);
  ConsoleCapture console;
  jpatcher_imbed(P(p), (t_object *)outer);
  EXPECT_EQ(P(p)->box, (t_object *)outer);
  EXPECT_EQ((t_object *)inner(b)->box, (t_object *)b);
  for (auto &l : console.texts()) EXPECT_EQ(l.find("already in a box"), std::string::npos) << l;
  // The link is cleared by hand before p is freed, because outer belongs to holder, which is freed
  // after it.
  P(p)->box = nullptr;
  object_free(p);
  object_free(holder);
}
