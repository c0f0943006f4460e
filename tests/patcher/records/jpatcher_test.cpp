/* The patcher record: new-patcher defaults, the legacy argument form,
   "#P" on the way in and out, obex prototype inheritance, clipped
   attributes, and the order in which a patcher frees what it owns. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"

namespace {

// gensym hands back one shared symbol for equal text, so the tests can compare symbols by address
// and read s_thing through a fresh S("#P").
t_symbol *S(const char *s) { return gensym(s); }

// Room for eight values; the count the attribute reports sizes the result, so comparing vectors
// checks the number of values along with the values themselves.
std::vector<double> doubles(t_object *x, const char *attr) {
  double v[8] = {0};
  long n = object_attr_getdouble_array(x, S(attr), 8, v);
  return std::vector<double>(v, v + n);
}

// Skips the four characters of "pat-", so "pat-12" gives 12. An id with no digits there would give
// 0, since atol reports no error.
long patcher_number(t_jpatcher *x) { return atol(x->patcherid->s_name + 4); }

}  // namespace

TEST(Patcher, NewPatcherDefaults) {
  t_object *p = test_patcher();
  ASSERT_NE(p, nullptr);
  t_jpatcher *x = (t_jpatcher *)p;
  EXPECT_EQ(object_attr_getchar(p, S("locked")), 1);
  EXPECT_EQ(doubles(p, "defrect"), (std::vector<double>{0, 0, 640, 480}));
  EXPECT_EQ(object_attr_getlong(p, S("fileversion")), 1);
  EXPECT_EQ(doubles(p, "gridsize"), (std::vector<double>{15, 15}));
  EXPECT_DOUBLE_EQ(object_attr_getfloat(p, S("zoomfactor")), 1);
  EXPECT_EQ(object_attr_getlong(p, S("boxanimatetime")), 200);
  EXPECT_EQ(object_attr_getlong(p, S("toolbarheight")), 26);
  EXPECT_EQ(object_attr_getchar(p, S("cansave")), 1);
  EXPECT_EQ(object_attr_getchar(p, S("save_frozen_text")), 1);
  EXPECT_DOUBLE_EQ(x->inletscaleratio, 0.85);
  // The .0 keeps the division in floating point; in integers 146 / 255 would be 0.
  EXPECT_DOUBLE_EQ(x->bordercolor.red, 146 / 255.0);
  EXPECT_EQ(x->nextobjid, 1);
  EXPECT_EQ(std::string(x->patcherid->s_name).rfind("pat-", 0), 0u);
  EXPECT_EQ(S("#P")->s_thing, nullptr) << "a dictionary-less patcher is popped at once";

  // Made while the first patcher is still alive, so consecutive numbers show that one patcher uses
  // up exactly one id number.
  t_object *q = test_patcher();
  EXPECT_EQ(patcher_number((t_jpatcher *)q), patcher_number(x) + 1);
  object_free(q);
  object_free(p);
}

TEST(Patcher, LegacyArgumentsAddTheToolbarAndStayBound) {
  // The patcher here comes from object_new_typed and not from test_patcher(), so the kernel is
  // started before the first symbol is looked up.
  zek_kernel_init();
  // Popping has to put back whatever was bound earlier, which need not be null.
  t_object *before = S("#P")->s_thing;
  t_atom av[6];
  // The expected height of 226 is the 200 given here plus the default toolbar height of 26; the
  // width of 300 is taken as it stands.
  const long args[] = {0, 0, 300, 200, 1, 1};
  for (int i = 0; i < 6; i++) atom_setlong(av + i, args[i]);
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 6, av);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(doubles(p, "defrect"), (std::vector<double>{0, 0, 300, 226}));
  EXPECT_EQ(object_attr_getchar(p, S("importing")), 1);
  EXPECT_EQ(S("#P")->s_thing, p) << "legacy messages that follow need the patcher";
  // The pop does two things the next lines rely on: it restores the earlier binding and ends the
  // importing state.
  jpatcher_pop((t_jpatcher *)p, 0);
  EXPECT_EQ(S("#P")->s_thing, before);
  EXPECT_EQ(object_attr_getchar(p, S("importing")), 0);

  /* freeing a bound patcher unbinds it; an unbound one leaves "#P" alone */
  S("#P")->s_thing = p;
  object_free(p);
  EXPECT_EQ(S("#P")->s_thing, nullptr);
  t_object *other = test_patcher();
  t_object *third = test_patcher();
  // The binding now points at a different patcher from the one being freed, so a free that cleared
  // "#P" without comparing would be caught.
  S("#P")->s_thing = other;
  object_free(third);
  EXPECT_EQ(S("#P")->s_thing, other);
  S("#P")->s_thing = nullptr;
  object_free(other);
}

TEST(Patcher, ClippedAttributes) {
  t_object *p = test_patcher();
  // Values beyond a limit are stored as the nearest limit and not refused: 20000 becomes 10000
  // here, and -5 becomes 0 below.
  object_attr_setlong(p, S("boxanimatetime"), 20000);
  EXPECT_EQ(object_attr_getlong(p, S("boxanimatetime")), 10000);
  object_attr_setlong(p, S("toolbarheight"), -5);
  EXPECT_EQ(object_attr_getlong(p, S("toolbarheight")), 0);
  /* the font aliases read the same fields */
  object_attr_setfloat(p, S("default_fontsize"), 18);
  // Written under one name and read under the other, so two separate fields would fail.
  EXPECT_FLOAT_EQ(object_attr_getfloat(p, S("fontsize")), 18);
  object_free(p);
}

TEST(Patcher, ChildrenShareTheParentsPrototypeByReference) {
  t_object *parent = test_patcher();
  t_hashtab *proto = hashtab_new(0);
  t_object *shared = (t_object *)dictionary_new();
  hashtab_store(proto, S("thing"), shared);
  // The table is stored on the parent alone; the children made below must find it through the "#P"
  // binding.
  object_obex_store(parent, S("##obexprototype##"), (t_object *)proto);

  S("#P")->s_thing = parent;
  t_object *a = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
  // Bound again so that b's parent does not depend on what making a left in the binding.
  S("#P")->s_thing = parent;
  t_object *b = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
  S("#P")->s_thing = nullptr;
  t_object *pa = nullptr, *pb = nullptr, *thing = nullptr;
  object_obex_lookup(a, S("##obexprototype##"), &pa);
  object_obex_lookup(b, S("##obexprototype##"), &pb);
  // Nothing stored "thing" on the child itself, so finding it shows that entries of the prototype
  // become visible through the child's own lookup.
  object_obex_lookup(a, S("thing"), &thing);
  EXPECT_EQ(pa, (t_object *)proto);
  EXPECT_EQ(pb, (t_object *)proto);
  EXPECT_EQ(thing, shared);
  object_free(a);
  t_object *still = nullptr;
  // The lookup goes straight to the table, which b and the parent still use; a child that freed it
  // would leave both with a dangling pointer.
  EXPECT_EQ(hashtab_lookup(proto, S("thing"), &still), 0);
  EXPECT_EQ(still, shared) << "freeing a child frees neither the table nor its entries";
  object_free(b);
  object_free(parent);
}

TEST(Patcher, OneShotPrototypeKeepsMarkedEntriesAndRootsThem) {
  zek_kernel_init();
  t_hashtab *proto = hashtab_new(0);
  t_object *kept = (t_object *)dictionary_new(), *plain = (t_object *)dictionary_new();
  // The flag is what separates the two entries: the one stored with 0x200 goes into the patcher's
  // own table, the one stored with 0 does not.
  hashtab_storeflags(proto, S("kept"), kept, 0x200);
  hashtab_storeflags(proto, S("plain"), plain, 0);
  // Set before the patcher is made, because the next new patcher is the one that takes the
  // prototype.
  jpatcher_setobexprototype(proto);
  t_object *p = test_patcher();
  t_object *own = nullptr, *root = nullptr, *found = nullptr;
  object_obex_lookup(p, S("##obexprototype##"), &own);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, (t_object *)proto);
  // The new table also names its patcher under "#RP", an entry the test never put into the
  // prototype.
  EXPECT_EQ(hashtab_lookup((t_hashtab *)own, S("#RP"), &root), 0);
  EXPECT_EQ(root, p);
  EXPECT_EQ(hashtab_lookup((t_hashtab *)own, S("kept"), &found), 0);
  EXPECT_NE(hashtab_lookup((t_hashtab *)own, S("plain"), &found), 0);
  // The unmarked entry is missing from the patcher's table yet can still be looked up on the
  // patcher itself.
  EXPECT_EQ(object_obex_lookup(p, S("plain"), &found), 0);
  t_object *q = test_patcher();
  EXPECT_NE(object_obex_lookup(q, S("##obexprototype##"), &found), 0) << "the prototype is used once";
  object_free(q);
  object_free(p);
  // The patcher worked from a table of its own, so the one-shot prototype is still the test's to
  // free.
  object_free(proto);
}

namespace {
// One log shared by the free functions below. They only append, so a test clears it just before
// the free it wants to watch.
std::vector<std::string> g_freed;
void logged_free(t_object *x) { g_freed.push_back(object_classname(x)->s_name); }
// Looks for the class first, so repeating the test in one process reuses it and does not register
// the name twice.
t_class *logged_class(const char *name) {
  if (t_class *c = class_findbyname(S("nobox"), S(name))) return c;
  t_class *c = class_new(name, nullptr, (method)logged_free, sizeof(t_object), nullptr, 0);
  class_register(S("nobox"), c);
  return c;
}
// The id is read before jbox_free, while the box is still whole. Calling jbox_free from here
// matters because this function takes the place of the class's own free function.
void logbox_free(t_testbox *x) {
  g_freed.push_back(std::string("box ") + x->box.b_id->s_name);
  jbox_free(&x->box);
}
}  // namespace

TEST(Patcher, FreesCordsThenBoxesFrontFirstAndLeavesViews) {
  t_class *boxes = testbox_class("logbox", 0);
  boxes->c_freefun = (method)logbox_free;
  t_object *p = test_patcher();
  t_jpatcher *x = (t_jpatcher *)p;
  for (int i = 0; i < 3; i++) newobject_sprintf(p, "@zekclass logbox");
  t_object *cord = (t_object *)object_alloc(logged_class("testcord"));
  t_object *view = (t_object *)object_alloc(logged_class("testview"));
  linklist_append(x->lines, cord);
  linklist_append(x->views, view);
  // Cleared after the setup, so the log holds just what freeing the patcher causes.
  g_freed.clear();
  object_free(p);
  /* the newest box stands at index 0, the back */
  EXPECT_EQ(g_freed, (std::vector<std::string>{"testcord", "box obj-3", "box obj-2", "box obj-1"}));
  // "testview" is absent from the expected log: the patcher lists its views without owning them,
  // so this one is still alive and is freed here.
  object_free(view);
}
