/* The box dictionary form: keys written back (compared as sets), "#"
   argument replacement in the text and in attributes, frozen attributes,
   the old "rect" key, the presentation rect and imprinting. */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"

namespace {

// Takes boxes through both directions of the dictionary form: a test makes a box from an attribute
// string or a dictionary, writes it out again, and compares keys, values or whole JSON texts.
// Arguments for "#" placeholders sit on the patcher as its "arguments" attribute, so they must be
// attached before the box is made. The tests free the dictionaries they hold and then the patcher,
// and leave the boxes to the patcher.
t_symbol *S(const char *s) { return gensym(s); }

// A set makes the comparison independent of the order in which the dictionary lists its keys. The
// names are copied into strings before the key array is freed, and a dictionary that yields no
// keys gives an empty set.
std::set<std::string> keys(t_dictionary *d) {
  long n = 0;
  t_symbol **k = nullptr;
  dictionary_getkeys(d, &n, &k);
  std::set<std::string> out;
  for (long i = 0; i < n; i++) out.insert(k[i]->s_name);
  if (k) dictionary_freekeys(d, n, k);
  return out;
}

// Writes into a fresh dictionary on each call, so keys from an earlier write cannot hide a missing
// one. The caller must free the result.
t_dictionary *written(t_jbox *b) {
  t_dictionary *d = dictionary_new();
  jbox_appendtodictionary(b, d);
  return d;
}

/* a patcher opened with arguments, padded as a loader pads them: atom 0
   is the patcher's own number, "#1" the first argument */
t_object *patcher_with(std::initializer_list<long> args) {
  t_object *p = test_patcher();
  // The vector starts with one element for atom 0, so each argument lands at the index its
  // placeholder names: {7, 9} becomes 1001, 7, 9 and "#2" reads 9.
  std::vector<t_atom> av(1);
  atom_setlong(&av[0], 1001);
  for (long a : args) {
    t_atom x;
    atom_setlong(&x, a);
    av.push_back(x);
  }
  object_addattr_atoms(p, "arguments", S("atom"), 0, (long)av.size(), av.data());
  return p;
}

// Reads the box's own atoms, not its dictionary, so it shows the text after placeholder
// replacement.
std::string saved_text(t_jbox *b) {
  t_handle h = sysmem_newhandle(0);
  long len = 0;
  atombuf_totext(b->b_binbuf, h, &len);
  // The handle is dereferenced only after the call, because filling it from size 0 can move its
  // block. The explicit length spares the string from relying on a terminator.
  std::string out(*h, (size_t)len);
  sysmem_freehandle(h);
  return out;
}

}  // namespace

TEST(BoxDictionary, WrittenKeysOfAPlainBox) {
  testbox_class("toggle", 0);
  t_object *p = test_patcher();
  t_jbox *b = (t_jbox *)newobject_sprintf(p, "@zekclass toggle @patching_rect 10 20 30 40 @varname knob");
  ASSERT_NE(b, nullptr);
  t_dictionary *d = written(b);
  // Equality of sets fails on an extra key as well as on a missing one, so an attribute left at
  // its default must stay out of the dictionary.
  EXPECT_EQ(keys(d), (std::set<std::string>{"zekclass", "varname", "patching_rect", "id", "numinlets",
                                            "numoutlets", "outlettype"}));
  EXPECT_EQ(dict_text(d, "zekclass"), "toggle");
  // The rect is given as integers and comes back as floats, hence the trailing points.
  EXPECT_EQ(dict_text(d, "patching_rect"), "10. 20. 30. 40.");
  object_free(d);

  /* imprinting writes the values equal to their defaults too */
  object_attr_setchar(p, S("imprint"), 1);
  d = written(b);
  // Here only membership is asked, so further keys written under imprinting do not break the test.
  for (const char *k : {"hidden", "presentation_rect", "background", "presentation", "ignoreclick", "value"})
    EXPECT_TRUE(keys(d).count(k)) << k;
  object_free(d);
  object_free(p);
}

// With {5} the argument list is 1001, 5, so "#1" becomes 5 in the live text, while the unreplaced
// text stays readable through frozen_text.
TEST(BoxDictionary, PoundArgumentInTextIsFrozenAndWrittenBack) {
  testbox_class("textkeeper", JBOX_BINBUF);
  t_object *p = patcher_with({5});
  t_jbox *b = (t_jbox *)newobject_sprintf(p, "@zekclass textkeeper @text \"foo #1\"");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(saved_text(b), "foo 5");
  t_object *frozen = object_attr_getobj(b, S("frozen_text"));
  ASSERT_NE(frozen, nullptr);
  EXPECT_STREQ(string_getptr(frozen), "foo #1");

  t_dictionary *d = written(b);
  const char *text = nullptr;
  ASSERT_EQ(dictionary_getstring(d, S("text"), &text), 0);
  // The string is compared before d is freed, since the pointer may belong to the dictionary.
  EXPECT_STREQ(text, "foo #1") << "saved frozen text is the default";
  object_free(d);
  // The same box is written twice with just this patcher attribute changed, so the difference
  // between "foo #1" and "foo 5" comes from the flag alone.
  object_attr_setchar(p, S("save_frozen_text"), 0);
  d = written(b);
  ASSERT_EQ(dictionary_getstring(d, S("text"), &text), 0);
  EXPECT_STREQ(text, "foo 5");
  object_free(d);
  object_free(p);
}

TEST(BoxDictionary, PoundArgumentInAnAttributeIsAutoFrozen) {
  testbox_class("toggle", 0);
  t_object *p = patcher_with({7, 9});
  // inner is handed to wrapper under "box" and is released with it, so its entries must be checked
  // before wrapper is freed.
  t_dictionary *inner = box_dict("@zekclass toggle @value #2");
  t_dictionary *wrapper = dictionary_new();
  dictionary_appenddictionary(wrapper, S("box"), (t_object *)inner);
  t_jbox *b = (t_jbox *)newobject_fromdictionary(p, wrapper);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(((t_testbox *)b)->value, 9);
  EXPECT_EQ(dict_text(inner, "value"), "#2") << "the caller's dictionary keeps its placeholders";
  EXPECT_FALSE(dictionary_hasentry(inner, S("replaced_args")));
  t_dictionary *d = written(b);
  EXPECT_EQ(dict_text(d, "value"), "#2");
  // Automatic freezing shows only in the placeholder written for the value. The key
  // frozen_box_attributes is for attributes frozen by hand, as in
  // UserFreezeSurvivesWritingAndReading.
  EXPECT_FALSE(dictionary_hasentry(d, S("frozen_box_attributes")));
  object_free(d);
  object_free(wrapper);
  object_free(p);
}

/* a loaded top-level patcher's arguments give every placeholder back:
   nothing is replaced or frozen; any other set replaces */
TEST(BoxDictionary, ArgumentsThatGivePlaceholdersBackReplaceNothing) {
  // args is the whole list including atom 0, varname is what "#2-name" must turn into, and frozen
  // is the expected "frozen" state of that attribute.
  struct Case {
    std::vector<const char *> args;
    const char *varname;
    long frozen;
  };
  // In the third row argument 2 is "#1", so "#2-name" becomes "#1-name" and is frozen. The result
  // is not replaced a second time, or argument 1 would turn it back into "#2-name". In the second
  // row there is no argument 2, and the placeholder stays.
  const Case cases[] = {
      {{"#0", "#1", "#2", "#3", "#4", "#5", "#6", "#7", "#8", "#9"}, "#2-name", 0},
      {{"#0", "#1"}, "#2-name", 0},
      {{"#0", "#2", "#1"}, "#1-name", 1},
      {{"#0", "#1", "nine"}, "nine-name", 1},
  };
  for (const Case &c : cases) {
    t_object *p = test_patcher();
    std::vector<t_atom> av(c.args.size());
    // The arguments are symbols and each row brings its own atom 0, so patcher_with, which stores
    // integers after a fixed number, does not fit here.
    for (size_t i = 0; i < av.size(); i++) atom_setsym(&av[i], S(c.args[i]));
    object_addattr_atoms(p, "arguments", S("atom"), 0, (long)av.size(), av.data());
    t_dictionary *inner = box_dict("@zekclass newobj @text \"+ 1\" @varname #2-name");
    t_dictionary *wrapper = dictionary_new();
    dictionary_appenddictionary(wrapper, S("box"), (t_object *)inner);
    t_jbox *b = (t_jbox *)newobject_fromdictionary(p, wrapper);
    ASSERT_NE(b, nullptr) << c.varname;
    EXPECT_STREQ(b->b_varname->s_name, c.varname);
    EXPECT_EQ(object_attr_attr_getlong(b, S("varname"), S("frozen")), c.frozen) << c.varname;
    EXPECT_EQ(dict_text(inner, "varname"), "#2-name");
    object_free(wrapper);
    object_free(p);
  }
}

TEST(BoxDictionary, UserFreezeSurvivesWritingAndReading) {
  testbox_class("toggle", 0);
  t_object *p = test_patcher();
  t_jbox *b = (t_jbox *)newobject_sprintf(p, "@zekclass toggle @value 0");
  ASSERT_NE(b, nullptr);
  // The freeze comes before the change so that the frozen value 0 and the live value 3 differ.
  // Written the other way round, both would be 3 and the test could not tell which was saved.
  object_attr_freeze(b, S("value"), 1);
  object_attr_setlong(b, S("value"), 3);
  t_dictionary *d = written(b);
  EXPECT_EQ(dict_text(d, "value"), "0") << "the freeze value, though it equals the default";
  EXPECT_EQ(dict_text(d, "frozen_box_attributes"), "value");
  // The first box still lives in the same patcher, so the copy must not arrive with its id.
  dictionary_deleteentry(d, S("id"));
  t_jbox *again = (t_jbox *)newobject_fromdictionary(p, d);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(object_attr_attr_getlong(again, S("value"), S("frozen")), 1);
  object_free(d);
  object_free(p);
}

TEST(BoxDictionary, RectsAndLineCounts) {
  testbox_class("toggle", 0);
  t_object *p = test_patcher();
  t_dictionary *inner = box_dict("@zekclass toggle @rect 1 2 30 4 @presentation_rect 5 6 0 8");
  t_jbox *b = (t_jbox *)newobject_fromdictionary(p, inner);
  ASSERT_NE(b, nullptr);
  // The copied key keeps the numbers as they were given. Height 4 is raised to 10 in the box's
  // rect but not in the dictionary.
  EXPECT_EQ(dict_text(inner, "patching_rect"), "1 2 30 4") << "the old key is copied under the new";
  EXPECT_DOUBLE_EQ(b->b_patching_rect.width, 30);
  EXPECT_DOUBLE_EQ(b->b_patching_rect.height, 10) << "held to the class minimum";
  EXPECT_DOUBLE_EQ(b->b_presentation_rect.width, 0) << "a rect without width is ignored";
  object_free(inner);

  inner = box_dict("@zekclass toggle @patching_rect 1 2 3 4 @presentation 1");
  b = (t_jbox *)newobject_fromdictionary(p, inner);
  EXPECT_EQ(b->b_presentation, 1);
  // No presentation rect is given here, so the box takes its patching position, x 1, for the
  // presentation.
  EXPECT_DOUBLE_EQ(b->b_presentation_rect.x, 1) << "shown at its patching place";
  object_free(inner);
  object_free(p);
}

TEST(BoxDictionary, InstanceAttributesAndSavedAttributeAttributes) {
  testbox_class("toggle", 0);
  t_object *p = test_patcher();
  t_dictionary *inner = box_dict("@zekclass toggle");
  t_dictionary *inst = box_dict("@mine 42");
  // Each nested dictionary is handed to its parent, so freeing inner at the end releases inst, saa
  // and forvalue too. They must not be freed separately.
  dictionary_appenddictionary(inner, S("instance_attributes"), (t_object *)inst);
  t_dictionary *saa = dictionary_new();
  t_dictionary *forvalue = box_dict("@label Loudness");
  // The outer dictionary is keyed by attribute name, and the inner one holds attributes of that
  // attribute: here "value" gets the label Loudness.
  dictionary_appenddictionary(saa, S("value"), (t_object *)forvalue);
  dictionary_appenddictionary(inner, S("saved_attribute_attributes"), (t_object *)saa);
  t_jbox *b = (t_jbox *)newobject_fromdictionary(p, inner);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(object_attr_getlong(b, S("mine")), 42);
  EXPECT_EQ(object_attr_attr_getlong(b, S("mine"), S("instanceattr")), 1);
  t_object *found = nullptr;
  // A nonzero result means that the lookup found nothing.
  EXPECT_NE(object_obex_lookup(b, S("saved_attribute_attributes"), &found), 0) << "consumed by jbox_ready";
  long ac = 0;
  t_atom *av = nullptr;
  // With a count of 0 and a null pointer the getter allocates the atoms itself, so the test has to
  // free av.
  ASSERT_EQ(object_attr_attr_getvalueof(b, S("value"), S("label"), &ac, &av), 0);
  EXPECT_EQ(atom_getsym(av), S("Loudness"));
  sysmem_freeptr(av);
  t_dictionary *d = written(b);
  t_object *written_inst = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, S("instance_attributes"), &written_inst), 0);
  EXPECT_EQ(dict_text((t_dictionary *)written_inst, "mine"), "42");
  object_free(d);
  object_free(inner);
  object_free(p);
}

namespace {
/* A box of a built-in class made as a box dictionary is made anywhere
   (object_new_typed with the dictionary and its patcher). */
t_jbox *typed_box(t_object *p, t_dictionary *d) {
  // The patcher travels inside the dictionary under "#P", so it must be entered before the box is
  // made.
  dictionary_appendobject_flags(d, S("#P"), p, 1);
  t_symbol *cls = nullptr;
  dictionary_getsym(d, S("zekclass"), &cls);
  t_atom a;
  atom_setobj(&a, d);
  t_jbox *b = (t_jbox *)object_new_typed(S("box"), cls, 1, &a);
  // Chucking takes the entry out without freeing its value. Deleting it would free the patcher,
  // which the caller still uses, and leaving it in would expose the patcher when the caller frees
  // d.
  dictionary_chuckentry(d, S("#P"));
  return b;
}

/* the box's dictionary as JSON text, without its id (a reload takes a new one) */
std::string saved_json(t_jbox *b) {
  t_dictionary *d = written(b);
  dictionary_deleteentry(d, S("id"));
  t_object *w = jsonwriter_new();
  jsonwriter_writedictionary(w, d);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  // The text is copied before the writer is freed, and a null handle gives an empty string.
  std::string out = h ? *h : "";
  object_free(w);
  object_free(d);
  return out;
}
}  // namespace

/* Boxes of the built-in classes keep the presentation rectangle and the
   place the old key "rect" gave them across a save, a reload and a save:
   the class defaults copied in first do not stand in for either. */
TEST(BoxDictionary, OldRectAndPresentationRectSurviveSaveReloadSave) {
  t_object *p = test_patcher();
  struct Case {
    const char *text;
    t_rect patching, presentation; /* a presentation rect of width 0: none */
  };
  // Heights show the class rules: a newobj box turns 20 or 22 into 21, while an inlet keeps its
  // presentation height of 22. Rows without a patching rect expect position 0, 0 and the class's
  // default size, 25 by 25 for an inlet and 100 by 21 for a newobj.
  const Case cases[] = {
      {"@zekclass newobj @text \"t 2\" @rect 30 40 50 20", {30, 40, 50, 21}, {}},
      {"@zekclass inlet @rect 60 70 30 30", {60, 70, 30, 30}, {}},
      {"@zekclass outlet @rect 160 70 25 25", {160, 70, 25, 25}, {}},
      {"@zekclass inlet @presentation 1 @presentation_rect 5 6 70 22", {0, 0, 25, 25}, {5, 6, 70, 22}},
      {"@zekclass newobj @text \"t 3\" @presentation 1 @presentation_rect 5 6 70 22", {0, 0, 100, 21}, {5, 6, 70, 21}},
      {"@zekclass inlet @patching_rect 10 10 25 25 @presentation 1 @presentation_rect 5 6 70 22",
       {10, 10, 25, 25},
       {5, 6, 70, 22}},
      {"@zekclass newobj @text \"t 1\" @patching_rect 10 10 40 20 @presentation 1 @presentation_rect 5 6 70 22",
       {10, 10, 40, 21},
       {5, 6, 70, 21}},
  };
  for (const Case &c : cases) {
    t_dictionary *d = box_dict(c.text);
    t_jbox *b = typed_box(p, d);
    // The source dictionary goes before the box is saved, so the saved text has to come from the
    // box's own state.
    object_free(d);
    ASSERT_NE(b, nullptr) << c.text;
    std::string once = saved_json(b);
    t_dictionary *again = json_dict(once.c_str());
    ASSERT_NE(again, nullptr) << once;
    t_jbox *reloaded = typed_box(p, again);
    object_free(again);
    ASSERT_NE(reloaded, nullptr) << once;
    // Whole JSON texts are compared, so a changed key order fails as well as a changed value.
    EXPECT_EQ(saved_json(reloaded), once) << c.text;
    // Checking both boxes catches a rect that is already wrong on the first load, which two equal
    // saves would not reveal.
    for (t_jbox *x : {b, reloaded}) {
      const t_rect &r = x->b_patching_rect;
      EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}),
                (std::vector<double>{c.patching.x, c.patching.y, c.patching.width, c.patching.height}))
          << c.text;
      if (c.presentation.width > 0) {
        const t_rect &q = x->b_presentation_rect;
        EXPECT_EQ((std::vector<double>{q.x, q.y, q.width, q.height}),
                  (std::vector<double>{c.presentation.x, c.presentation.y, c.presentation.width,
                                       c.presentation.height}))
            << c.text;
      }
    }
  }
  object_free(p);
}
