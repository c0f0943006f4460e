/* The inspector box over fixture objects, without a display: row order
   and categories, the cells' texts and colours, the editor kinds as one
   table, value edits (direct and undoable), the tool menu and its
   actions, instance attributes, refused number inspectees, the category
   colour tables and the single inspector windows. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/objects/live_objects.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"
#include "toolwindows/attrpanel/attrpanel_private.h"
#include "zek/zek.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_jundo.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// Backing store for the fixture class: fx_class ties attributes to these fields by byte offset, so
// a field can move but must stay plain data. The t_object header has to come first, because the
// tests cast between Fx * and t_object *. The heard pointer is borrowed from a test, and null
// means nothing is recorded.
struct Fx {
  t_object ob;
  t_atom_long a, b, c, d, e, f, g, lower, secret, onoff, size, off, frozen;
  t_atom_long fileattr, timeattr;
  t_symbol *word;
  double color[4];
  t_atom_long colorc;
  std::vector<std::string> *heard;
};

// The data argument is read as a symbol only once the message has matched, since other
// notifications may carry something else there. A test reads back attribute names in the order
// they were announced. new_fx never sets heard, so the null check counts on object_alloc returning
// cleared memory.
void fx_notify(Fx *x, t_symbol *, t_symbol *msg, void *, void *data) {
  if (msg == S("inspectorchange") && x->heard) x->heard->push_back(((t_symbol *)data)->s_name);
}

// The value is passed as text and parsed according to the type, so an order of minus two is
// written "-2" with type "long".
void meta(t_class *c, const char *attr, const char *key, const char *type, const char *v) {
  class_attr_addattr_parse(c, attr, key, S(type), 0, v);
}

// Built once, on the first call; later calls return the same pointer, so the class is registered a
// single time however many tests run. The attributes are chosen to differ in category, order,
// style or label, and the tests below depend on those exact differences.
t_class *fx_class() {
  static t_class *c = [] {
    t_class *k = class_new("inspfx", nullptr, nullptr, sizeof(Fx), nullptr, 0);
    class_addmethod(k, (method)fx_notify, "notify", ATOM_UNTYPED, 0);
    struct L {
      const char *n;
      long off;
    };
    // Only the first entry spells out L, which lets the compiler deduce the element type for the
    // rest. The attribute name may differ from its field: "_secret" is stored in secret and
    // "fontsize" in size.
    for (L l : {L{"a", offsetof(Fx, a)}, {"b", offsetof(Fx, b)}, {"c", offsetof(Fx, c)}, {"d", offsetof(Fx, d)},
                {"e", offsetof(Fx, e)}, {"f", offsetof(Fx, f)}, {"g", offsetof(Fx, g)}, {"lower", offsetof(Fx, lower)},
                {"_secret", offsetof(Fx, secret)}, {"onoff", offsetof(Fx, onoff)}, {"fontsize", offsetof(Fx, size)},
                {"off", offsetof(Fx, off)}, {"frozen", offsetof(Fx, frozen)}, {"fileattr", offsetof(Fx, fileattr)},
                {"timeattr", offsetof(Fx, timeattr)}})
      class_addattr(k, attr_offset_new(l.n, S("long"), 0, nullptr, nullptr, l.off));
    class_addattr(k, attr_offset_new("word", S("symbol"), 0, nullptr, nullptr, offsetof(Fx, word)));
    // The length of the array lives in colorc, apart from the four doubles, so new_fx has to set
    // it to 4 before the colour has all its components.
    class_addattr(k, attr_offset_array_new("color", S("float64"), 4, 0, nullptr, nullptr, offsetof(Fx, colorc),
                                           offsetof(Fx, color)));
    // In Behavior the orders run against the alphabet, b with 1 and a with 2, so a sort by name
    // alone would fail the order test.
    meta(k, "a", "category", "symbol", "Behavior");
    meta(k, "a", "order", "long", "2");
    meta(k, "b", "category", "symbol", "Behavior");
    meta(k, "b", "order", "long", "1");
    meta(k, "d", "category", "symbol", "Appearance");
    meta(k, "d", "order", "long", "-1");
    meta(k, "e", "category", "symbol", "Appearance");
    // f gets -2 and d gets -1, while e keeps no order at all; together with g at 3 this covers
    // positive, absent and negative orders within one category.
    meta(k, "f", "category", "symbol", "Appearance");
    meta(k, "f", "order", "long", "-2");
    meta(k, "g", "category", "symbol", "Appearance");
    meta(k, "g", "order", "long", "3");
    // A lower case category name, there to show that categories are compared by byte: "apple"
    // lands after "Behavior" and "Color".
    meta(k, "lower", "category", "symbol", "apple");
    meta(k, "color", "category", "symbol", "Color");
    meta(k, "color", "style", "symbol", "rgba");
    meta(k, "onoff", "style", "symbol", "onoff");
    meta(k, "fontsize", "style", "symbol", "enum");
    meta(k, "fontsize", "label", "symbol", "Size");
    meta(k, "off", "disabled", "long", "1");
    meta(k, "fileattr", "style", "symbol", "file");
    meta(k, "timeattr", "style", "symbol", "time");
    // The same namespace must be given when a test attaches to one of these objects, as the direct
    // edit test does.
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

// The caller owns the result. Use this one directly when the test or another object will free it,
// and the fixture's fx() otherwise.
Fx *new_fx() {
  auto *x = (Fx *)object_alloc(fx_class());
  x->colorc = 4;
  x->word = S("w");
  return x;
}

class Inspector : public ::testing::Test {
 protected:
  void SetUp() override {
    patcher = test_patcher();
    jinspector_initclass();
  }
  // The patcher goes first, so its inspector boxes are torn down while the objects they inspect
  // are still alive. In the other order each freed object would first run the path for a vanished
  // inspectee.
  void TearDown() override {
    object_free(patcher);
    for (Fx *f : fxs) object_free(f);
  }
  // Puts one inspector box into the patcher over the given objects, in the given order. It takes
  // no ownership of them.
  t_object *make(std::vector<t_object *> objs, long boxtarget = 0) {
    std::vector<t_atom> a(objs.size());
    for (size_t i = 0; i < objs.size(); i++) atom_setobj(&a[i], objs[i]);
    t_jrgba stripe = {0.9, 0.9, 0.9, 1};
    return inspector_makeinspector(nullptr, patcher, (long)a.size(), a.data(), &stripe, 22, boxtarget, 1);
  }
  // TearDown frees whatever is listed in fxs, so an object from here must not be freed by the test
  // as well.
  Fx *fx() {
    fxs.push_back(new_fx());
    return fxs.back();
  }
  // Reads the names from the view's row store by index, so the result reflects both the sort and
  // the category filter. With "Behavior" chosen it is b, a.
  static std::vector<std::string> order(t_object *box) {
    std::vector<std::string> out;
    t_jdataview *dv = (t_jdataview *)jinspector_dataview(box);
    t_indexmap *m = jdataview_getrowstore(dv);
    for (long i = 0; i < indexmap_getsize(m); i++)
      out.push_back(((t_attreditor *)indexmap_datafromindex(m, i))->name->s_name);
    return out;
  }
  // Gives null when the lookup finds no such row, which the removal test relies on to see that a
  // row is gone.
  static t_attreditor *row(t_object *box, const char *name) {
    t_object *r = nullptr;
    jinspector_lookupattr(box, S(name), 1, &r);
    return (t_attreditor *)r;
  }
  static std::string cell(t_object *box, const char *col, const char *name) {
    char buf[256];
    jdataview_getcelltext((t_jdataview *)jinspector_dataview(box), S(col), row(box, name), buf, sizeof buf);
    return buf;
  }
  t_object *patcher = nullptr;
  std::vector<Fx *> fxs;
};

TEST_F(Inspector, RowsOrderByCategoryBytesThenOrderThenLabel) {
  t_object *box = make({(t_object *)fx()});
  ASSERT_NE(box, nullptr);
  std::vector<std::string> o = order(box);
  // A name that is not found yields o.size(), a position past every real row.
  auto pos = [&](const char *n) { return std::find(o.begin(), o.end(), n) - o.begin(); };
  /* Appearance: positive orders rising, then 0, then negatives falling */
  EXPECT_LT(pos("g"), pos("e"));
  // With the numbers from fx_class the whole category reads g (3), e (none, taken as 0), d (-1), f
  // (-2).
  EXPECT_LT(pos("e"), pos("d"));
  EXPECT_LT(pos("d"), pos("f"));
  /* upper case sorts before lower case; no category sorts as "zzz" */
  EXPECT_LT(pos("f"), pos("b"));
  EXPECT_LT(pos("b"), pos("a"));
  EXPECT_LT(pos("a"), pos("lower"));
  EXPECT_LT(pos("lower"), pos("c"));
  /* equal rows answer 1 both ways when ascending */
  attreditor_setsortrec(nullptr);
  // Comparing a row with itself isolates the tie: the answer comes from the direction alone, 1
  // when ascending and 0 when descending.
  EXPECT_EQ(attreditor_sort(row(box, "c"), row(box, "c")), 1);
  t_privatesortrec down = {};
  down.p_fwd = 0;
  attreditor_setsortrec(&down);
  EXPECT_EQ(attreditor_sort(row(box, "c"), row(box, "c")), 0);
  // c has no category and so sorts as "zzz", after g in Appearance; descending turns that round
  // and c comes first.
  EXPECT_EQ(attreditor_sort(row(box, "c"), row(box, "g")), 1);
  // The sort record stays in force for later comparisons, so the default is put back before the
  // local record goes out of scope.
  attreditor_setsortrec(nullptr);
}

TEST_F(Inspector, CellTextsColoursAndCategories) {
  Fx *f = fx();
  t_object *box = make({(t_object *)f});
  EXPECT_EQ(cell(box, "attrname", "_secret"), "<hidden>");
  EXPECT_EQ(cell(box, "attrname", "word"), "word");
  EXPECT_EQ(cell(box, "name", "fontsize"), "Size");
  // The value is set before the freeze, so the 7 is what the name cell shows in braces.
  f->frozen = 7;
  object_attr_freeze(f, S("frozen"), 1);
  EXPECT_EQ(cell(box, "name", "frozen"), "frozen {7}");
  t_jrgba c = {};
  // The method answers 1 when it has filled in a colour. The frozen row gets a bluish one here,
  // the disabled row below a grey.
  EXPECT_EQ((long)(intptr_t)object_method(box, S("name_textcolor"), S("name"), row(box, "frozen"), &c), 1);
  EXPECT_NEAR(c.red, 57 / 255.0, 1e-9);
  EXPECT_NEAR(c.blue, 157 / 255.0, 1e-9);
  object_method(box, S("name_textcolor"), S("name"), row(box, "off"), &c);
  EXPECT_DOUBLE_EQ(c.red, 0.6);

  /* the category tab "Behavior" shows only its rows, "All" all */
  jinspector_selectcategory(box, S("Behavior"));
  EXPECT_EQ(order(box), (std::vector<std::string>{"b", "a"}));
  jinspector_selectcategory(box, S("All"));
  // The class has 17 attributes of its own, so a loose bound of 10 is enough to tell the full list
  // from the two Behavior rows.
  EXPECT_GT(order(box).size(), 10u);
  jinspector_selectcategory(box, S("inspfx"));  // the shared class name shows every row
  EXPECT_GT(order(box).size(), 10u);

  /* category colours: standard rows 0-4 whatever the tab order, others from 6 */
  t_symbol *cats[] = {S("All"), S("Zebra"), S("Color"), S("Behavior"), S("Other")};
  // Zebra and Other stand second and last in this list yet get 6 and 7, because numbering of other
  // categories skips the standard ones. Color and Behavior keep 3 and 2, and a name not in the
  // list answers 0.
  jinspector_hashcatsyms(box, cats, 5);
  EXPECT_EQ(jinspector_catcolorindex(box, S("Zebra")), 6);
  EXPECT_EQ(jinspector_catcolorindex(box, S("Color")), 3);
  EXPECT_EQ(jinspector_catcolorindex(box, S("Behavior")), 2);
  EXPECT_EQ(jinspector_catcolorindex(box, S("Other")), 7);
  EXPECT_EQ(jinspector_catcolorindex(box, S("Missing")), 0);
  // Category colours have to be switched on before the cells are asked. The row in Color is then
  // tinted, while c, without a category, gets a plain light grey.
  object_attr_setchar(box, S("catcolors"), 1);
  jdataview_getcellcolor((t_jdataview *)jinspector_dataview(box), S("value"), row(box, "color"), 1, &c);
  EXPECT_NEAR(c.green, 245 / 255.0, 1e-9);
  jdataview_getcellcolor((t_jdataview *)jinspector_dataview(box), S("value"), row(box, "c"), 1, &c);
  EXPECT_DOUBLE_EQ(c.red, 0.94);
}

/* The data view asks for clues with text pointers and one-byte flags
   (a wider answer wrote past them on every hover of a cell). */
TEST_F(Inspector, CluesAnswerInTheDataViewsOwnForm) {
  t_object *box = make({(t_object *)fx()});
  auto *dv = (t_jdataview *)jinspector_dataview(box);
  // The flags start at 5 so that a 0 afterwards proves the method wrote them.
  char *name = nullptr, *text = nullptr, ismsg = 5, isuser = 5;
  object_method(box, S("cell_clue"), S("value"), row(box, "fontsize"), &name, &text, &ismsg, &isuser);
  ASSERT_TRUE(name && text);
  EXPECT_STREQ(name, "Size");
  EXPECT_STREQ(text, "No reference description available");
  EXPECT_EQ(ismsg, 0);
  EXPECT_EQ(isuser, 0);
  object_method(box, S("cell_clue"), S("tool"), row(box, "fontsize"), &name, &text, &ismsg, &isuser);
  EXPECT_STREQ(name, "inspector");
  EXPECT_STREQ(text, "toolcell");
  EXPECT_EQ(ismsg, 1);
  // Cleared first, so that the check below cannot pass on the text left by the previous call.
  text = nullptr;
  object_method(box, S("columnheaderclue"), jdataview_getnamedcolumn(dv, S("value")), 0L, &name, &text, &ismsg);
  ASSERT_TRUE(text);
  EXPECT_STREQ(text, "valueheader");
  /* as the table does when the mouse enters and leaves a cell */
  jdataview_cellenter(dv, S("value"), row(box, "fontsize"));
  jdataview_cellenter(dv, S("tool"), row(box, "fontsize"));
  jdataview_cellexit(dv);
}

TEST_F(Inspector, ColourTablesClampPastTheirLastRow) {
  t_jrgba c;
  jinspector_catcolor(16, 0, &c);
  EXPECT_DOUBLE_EQ(c.red, 0.84);
  // Other categories start at index 6, so 32 is the 27th of them (32 - 6 + 1), the row at which
  // larger indexes stop.
  jinspector_catcolor(32, 0, &c);
  EXPECT_DOUBLE_EQ(c.red, 1.0);
  jinspector_catcolor(5000, 1, &c);  // the 27th non-standard category and later
  EXPECT_DOUBLE_EQ(c.blue, 0.95);
  jinspector_catcolor(0, 1, &c);
  EXPECT_NEAR(c.red, 217 / 255.0, 1e-9);
}

TEST_F(Inspector, EditorKindsByFirstMatch) {
  t_object *box = make({(t_object *)fx()});
  struct Case {
    const char *attr;
    long kind, flags;
  } cases[] = {{"color", 4, 0}, {"onoff", 1, 0}, {"fontsize", 2, 0x800}, {"fileattr", 2, 0x19},
               {"timeattr", 2, 0x80}, {"off", 2, 0x1000}, {"word", 2, 0}};
  for (const Case &k : cases) {
    // Starting at -1 makes a call that writes nothing fail, since no case expects that kind.
    long kind = -1, flags = 0;
    object_method(box, S("value_rowcomponent"), S("value"), row(box, k.attr), &kind, &flags);
    EXPECT_EQ(kind, k.kind) << k.attr;
    // The two bits in 0x300 are left out of the comparison. Five of the seven cases share kind 2,
    // so the remaining flags are what tells fontsize, fileattr, timeattr and off from a plain
    // field like word.
    EXPECT_EQ(flags & ~0x300, k.flags) << k.attr;
  }
  EXPECT_EQ(row(box, "fileattr")->editortype, S("file"));
}

TEST_F(Inspector, DirectEditTellsTheListenerAndRevertsWithItsSavedValue) {
  Fx *f = fx();
  std::vector<std::string> heard;
  f->heard = &heard;
  // Set before the box is made, because the box takes its saved value then; Revert Value later
  // brings back this 3.
  f->a = 3;
  t_object *box = make({(t_object *)f});
  /* the listener's clients hear the change, as an inspectee hears its window */
  Fx *listener = fx();
  // f is the client and listener the sender: what the inspector announces through its listener
  // arrives in fx_notify of f and lands in heard.
  object_attach_byptr_register(f, listener, S("nobox"));
  ((t_jinspector *)box)->listener = (t_object *)listener;
  t_attreditor *r = row(box, "a");
  EXPECT_EQ(attreditor_changed(r), 0);
  t_atom v;
  atom_setlong(&v, 9);
  // An edit is a bracket of begin, set and end. The box counts as editing from the first call to
  // the last, and the whole bracket gives a single entry in heard.
  object_method(box, S("value_beginchange"), S("value"), r);
  EXPECT_EQ(jinspector_editing(box), 1);
  object_method(box, S("value_setvalue"), S("value"), r, 1L, &v);
  object_method(box, S("value_endchange"), S("value"), r);
  EXPECT_EQ(jinspector_editing(box), 0);
  EXPECT_EQ(f->a, 9);
  EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
  EXPECT_EQ(attreditor_changed(r), 1);

  /* the tool menu: seven items, revert enabled now, the separator never */
  long n = 16;
  t_atom items[16];
  char *en = nullptr;
  // n goes in as the room in items and comes back as the number of menu items. The enabled flags
  // are allocated for the caller, who frees them with sysmem_freeptr.
  jdataview_getcellmenu((t_jdataview *)jinspector_dataview(box), S("tool"), r, &n, items, &en);
  ASSERT_EQ(n, 7);
  ASSERT_NE(en, nullptr);
  EXPECT_STREQ(atom_getsym(items)->s_name, "Revert Value");
  EXPECT_EQ(en[0], 1);
  EXPECT_EQ(en[4], 0);
  EXPECT_EQ(en[5], 0);  // freezing needs objtype
  sysmem_freeptr(en);
  atom_setlong(&v, 0);
  // A menu choice is passed as the item's index: 0 reverts, 4 is the separator, 5 freezes and 6
  // unfreezes.
  object_method(box, S("tool_setvalue"), S("tool"), r, 1L, &v);
  EXPECT_EQ(f->a, 3);
  atom_setlong(&v, 4);
  object_method(box, S("tool_setvalue"), S("tool"), r, 1L, &v);  // the separator does nothing
  EXPECT_EQ(f->a, 3);

  /* freeze and unfreeze from the menu */
  object_attr_setchar(box, S("objtype"), 1);
  atom_setlong(&v, 5);
  object_method(box, S("tool_setvalue"), S("tool"), r, 1L, &v);
  EXPECT_EQ(object_attr_frozen((t_object *)f, S("a")), 1);
  atom_setlong(&v, 6);
  object_method(box, S("tool_setvalue"), S("tool"), r, 1L, &v);
  EXPECT_EQ(object_attr_frozen((t_object *)f, S("a")), 0);
}

// Two inspectees may hold different values, so there is no single one to go back to; without a
// saved value the row never counts as changed here.
TEST_F(Inspector, TwoObjectsTakeNoSavedValue) {
  t_object *box = make({(t_object *)fx(), (t_object *)fx()});
  t_attreditor *r = row(box, "a");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->savedcount, 0);
  EXPECT_EQ(attreditor_changed(r), 0);
}

TEST_F(Inspector, InstanceAttributesAreAddedRenamedWithTheirValueAndRemoved) {
  Fx *f = fx();
  t_object *box = make({(t_object *)f});
  jinspector_tool_addinstance(box);
  jinspector_tool_addinstance(box);
  ASSERT_NE(row(box, "untitled_attr_1"), nullptr);
  ASSERT_NE(row(box, "untitled_attr_2"), nullptr);
  t_atom v;
  // A value unlike the default, so that finding 42 under the new name shows the rename carried it
  // over.
  atom_setlong(&v, 42);
  object_attr_setvalueof(f, S("untitled_attr_1"), 1, &v);
  t_atom name;
  atom_setsym(&name, S("mine"));
  // The row is looked up once and kept: renaming changes the name within the same row object, so r
  // stays usable under "mine".
  t_attreditor *r = row(box, "untitled_attr_1");
  object_method(box, S("name_setvalue"), S("name"), r, 1L, &name);
  EXPECT_EQ(r->name, S("mine"));
  EXPECT_EQ(object_attr_getlong(f, S("mine")), 42);
  EXPECT_EQ(object_attr_get(f, S("untitled_attr_1")), nullptr);
  /* a name in use is refused with one line */
  {
    ConsoleCapture cap;
    atom_setsym(&name, S("untitled_attr_2"));
    object_method(box, S("name_setvalue"), S("name"), r, 1L, &name);
    EXPECT_EQ(r->name, S("mine"));
    EXPECT_EQ(cap.lines().size(), 1u);
  }
  // Removal takes away both the row and the attribute on the inspected object, and the two checks
  // below look at each.
  jinspector_tool_removeinstance(box, S("tool"), (t_object *)row(box, "mine"));
  EXPECT_EQ(row(box, "mine"), nullptr);
  EXPECT_EQ(object_attr_get(f, S("mine")), nullptr);
  /* a class attribute is not removed */
  jinspector_tool_removeinstance(box, S("tool"), (t_object *)row(box, "a"));
  EXPECT_NE(row(box, "a"), nullptr);
}

TEST_F(Inspector, NumbersAreNeverFollowedAsInspectees) {
  ConsoleCapture cap;
  t_dictionary *d = dictionary_sprintf("@zekclass inspector @patching_rect 0 0 200 200");
  t_atom n;
  atom_setlong(&n, 12345678);
  dictionary_appendatoms(d, S("inspectees"), 1, &n);
  t_dictionary *wrap = dictionary_new();
  // wrap takes over d here, so freeing wrap further down releases both and d must not be freed
  // separately.
  dictionary_appenddictionary(wrap, S("box"), (t_object *)d);
  t_object *box = newobject_fromdictionary(patcher, wrap);
  object_free(wrap);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(objectlist_count(((t_jinspector *)box)->inspectees), 0);
  EXPECT_FALSE(cap.lines().empty());
}

TEST_F(Inspector, FreedInspecteeEmptiesTheViewAndClosesAnOpenEdit) {
  // Taken from new_fx and kept out of fxs, because this test frees the object itself.
  Fx *f = new_fx();
  t_object *box = make({(t_object *)f});
  // The edit is left open on purpose: no endchange follows, so the freeing of the object has to
  // close it.
  object_method(box, S("value_beginchange"), S("value"), row(box, "a"));
  object_free(f);
  EXPECT_EQ(jinspector_editing(box), 0);
  EXPECT_EQ(jdataview_getnumrows((t_jdataview *)jinspector_dataview(box)), 0);
  EXPECT_EQ(objectlist_count(((t_jinspector *)box)->inspectees), 0);
}

TEST_F(Inspector, SymbolsStoredOnObjects) {
  Fx *f = fx();
  t_symbol *s = nullptr;
  object_obex_lookup_symbol(f, S("inspector_tab"), &s);
  EXPECT_EQ(s, nullptr);
  object_obex_store_symbol(f, S("inspector_tab"), S("Color"));
  object_obex_lookup_symbol(f, S("inspector_tab"), &s);
  EXPECT_EQ(s, S("Color"));
  // The stored entry is an object and not a symbol, so the lookup answers null. s still holds
  // "Color" at this point, which shows that the lookup overwrites it.
  object_obex_store(f, S("other"), (t_object *)new_fx());  // the table frees it
  object_obex_lookup_symbol(f, S("other"), &s);
  EXPECT_EQ(s, nullptr);
}

}  // namespace
