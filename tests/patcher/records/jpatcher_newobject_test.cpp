/* Making boxes in a patcher: class names found without regard to case,
   placeholders for missing classes, pasting with clashing ids, the paste
   offset, the caller's dictionary left as it came, legacy box messages,
   the logs, and "#P" put back on every path. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/loader.h"
#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"

namespace {

// Makes boxes from dictionaries, pasted documents and old-style messages, and checks the box, the
// patcher's logs and what is left in the caller's dictionary. Single boxes go through make, which
// calls jpatcher_newobject; groups go through document and jpatcher_pastefromdictionary. Box
// classes and symbols are shared by the whole process, so tests register the classes they need and
// put back what they change on a symbol. Dictionaries passed in stay with the test, which frees
// them itself.
t_symbol *S(const char *s) { return gensym(s); }

// Hands d over as a single atom and returns the object found in the result atom. The result starts
// zeroed, so a call that fails without writing it gives null and not a stray pointer. The error
// code is passed on only when the caller asks for it.
t_object *make(t_object *p, t_dictionary *d, t_zek_err *err = nullptr) {
  t_atom a, rv = {};
  atom_setobj(&a, d);
  t_zek_err e = jpatcher_newobject((t_jpatcher *)p, S("newobject"), 1, &a, &rv);
  if (err) *err = e;
  return (t_object *)atom_getobj(&rv);
}

/* a document of boxes with the given ids */
t_dictionary *document(std::initializer_list<const char *> ids) {
  t_dictionary *doc = dictionary_new();
  std::vector<t_atom> boxes;
  for (const char *id : ids) {
    t_dictionary *wrap = dictionary_new();
    dictionary_appenddictionary(wrap, S("box"), (t_object *)dictionary_sprintf("@zekclass toggle @id %s", id));
    t_atom a;
    atom_setobj(&a, wrap);
    boxes.push_back(a);
  }
  t_object *arr = (t_object *)atomarray_new((long)boxes.size(), boxes.data());
  // The array has to own the wrappers put into it, since callers free nothing but the document.
  atomarray_flags((t_atomarray *)arr, 1);
  dictionary_appendatomarray(doc, S("boxes"), arr);
  return doc;
}

}  // namespace

TEST(NewObject, ClassNameIsFoundWithoutCaseAndTheClassesOwnNameUsed) {
  testbox_class("toggle", 0);
  t_object *p = test_patcher();
  t_dictionary *d = dictionary_sprintf("@zekclass Toggle");
  t_object *b = make(p, d);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(object_classname(b), S("toggle"));
  // Callers that send a message without asking for a result find the new box here, as the vpicture
  // case below does.
  EXPECT_EQ(((t_jpatcher *)p)->lastobject, b);
  object_free(d);
  object_free(p);
}

TEST(NewObject, MissingClassMakesAPlaceholderThatWritesItsDocumentBack) {
  zek_kernel_init();
  t_object *p = test_patcher();
  ConsoleCapture console;
  t_dictionary *d = dictionary_sprintf("@zekclass foo @patching_rect 10 20 30 40 @id obj-7 @colour2 1 2 3");
  // Starts at a value the call must overwrite, so the 0 below really comes from it: a missing
  // class is not an error.
  t_zek_err err = -5;
  t_object *b = make(p, d, &err);
  EXPECT_EQ(err, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(object_classname(b), S("juibogus"));
  EXPECT_EQ(jbox_get_bogus(b), 1);
  bool posted = false;
  for (const std::string &t : console.texts()) posted |= t.find("foo: no such object") != std::string::npos;
  EXPECT_TRUE(posted);
  EXPECT_FALSE(dictionary_hasentry(d, S("realclass"))) << "only the copy carries it";

  t_dictionary *out = dictionary_new();
  // Saving must give back the class name asked for, not the placeholder's, and keep keys it does
  // not know, such as colour2. Otherwise opening and saving a document without the class would
  // lose data. The rect comes back as floats, while colour2 keeps its integers.
  jbox_appendtodictionary((t_jbox *)b, out);
  EXPECT_EQ(dict_text(out, "zekclass"), "foo");
  EXPECT_EQ(dict_text(out, "patching_rect"), "10. 20. 30. 40.");
  EXPECT_EQ(dict_text(out, "id"), "obj-7");
  EXPECT_EQ(dict_text(out, "colour2"), "1 2 3");
  object_free(out);
  object_free(d);
  object_free(p);
}

TEST(NewObject, PlaceholderKeepsSubDictionariesAndStringsOfItsOwn) {
  zek_kernel_init();
  t_object *p = test_patcher();
  t_dictionary *d = dictionary_sprintf("@zekclass gone @patching_rect 1 2 3 4");
  dictionary_appendstring(d, S("label"), "two words");
  dictionary_appenddictionary(d, S("settings"), (t_object *)dictionary_sprintf("@depth 3"));
  t_object *b = make(p, d);
  ASSERT_NE(b, nullptr);
  object_free(d); /* the placeholder must not point into it */
  // Saving twice matters: the first round frees out together with its settings, so the second
  // would fail if the placeholder had given away its own copy.
  for (int round = 0; round < 2; round++) {
    t_dictionary *out = dictionary_new();
    jbox_appendtodictionary((t_jbox *)b, out);
    t_atom label;
    ASSERT_EQ(dictionary_getatom(out, S("label"), &label), 0);
    EXPECT_EQ(atom_getsym(&label), S("two words")) << "read as atoms, a string comes back as its symbol";
    t_object *settings = nullptr;
    ASSERT_EQ(dictionary_getdictionary(out, S("settings"), &settings), 0);
    EXPECT_EQ(dict_text((t_dictionary *)settings, "depth"), "3");
    object_free(out);
  }
  object_free(p);
}

TEST(NewObject, PlaceholderFromAPositionGetsADefaultSize) {
  zek_kernel_init();
  t_object *p = test_patcher();
  t_dictionary *d = dictionary_sprintf("@zekclass nosuchthing @patching_position 10 20");
  t_object *b = make(p, d);
  ASSERT_NE(b, nullptr);
  // Here the caller's dictionary does change: the two position atoms are carried over as integers
  // and the default size is added as floats.
  EXPECT_EQ(dict_text(d, "patching_rect"), "10 20 100. 20.");
  t_rect r;
  jbox_get_patching_rect(b, &r);
  EXPECT_DOUBLE_EQ(r.width, 100);
  object_free(d);
  object_free(p);
}

TEST(NewObject, WithoutAClassNothingIsMadeAndPoundPComesBack) {
  zek_kernel_init();
  t_object *p = test_patcher();
  // A marker that is only compared, never followed. Making a box uses this symbol, and the earlier
  // value has to return whether the box is made or not.
  t_object *before = (t_object *)0x1;
  S("#P")->s_thing = before;
  t_dictionary *d = dictionary_sprintf("@patching_rect 1 2 3 4");
  t_zek_err err = 0;
  EXPECT_EQ(make(p, d, &err), nullptr);
  EXPECT_NE(err, 0);
  EXPECT_EQ(((t_jpatcher *)p)->lastobject, nullptr);
  EXPECT_EQ(S("#P")->s_thing, before);
  testbox_class("toggle", 0);
  object_free(d);
  d = dictionary_sprintf("@zekclass toggle");
  EXPECT_NE(make(p, d), nullptr);
  EXPECT_EQ(S("#P")->s_thing, before);
  // The symbol outlives the test, so the marker must go before anything else reads it as an
  // object.
  S("#P")->s_thing = nullptr;
  object_free(d);
  object_free(p);
}

TEST(NewObject, PastingClashingIdsRenamesAndLogsForOnePaste) {
  testbox_class("toggle", 0);
  t_object *p = test_patcher();
  t_jpatcher *x = (t_jpatcher *)p;
  // The same document is pasted three times. The first paste keeps obj-1 and obj-2, the second has
  // to rename to obj-3 and obj-4, and the third ends at obj-6.
  t_dictionary *doc = document({"obj-1", "obj-2"});
  jpatcher_pastefromdictionary(x, doc);
  EXPECT_EQ(jpatcher_get_count(p), 2);
  EXPECT_EQ(x->namechanges, nullptr) << "the paste's own log is gone";
  // A log the caller opens stays open through the paste, unlike the one a paste opens for itself,
  // so the renames can be looked up afterwards by their old ids.
  jpatcher_beginlognamechanges(x);
  jpatcher_pastefromdictionary(x, doc);
  EXPECT_EQ(jpatcher_getnamechange(x, S("obj-1")), S("obj-3"));
  EXPECT_EQ(jpatcher_getnamechange(x, S("obj-2")), S("obj-4"));
  jpatcher_endlognamechanges(x);
  jpatcher_pastefromdictionary(x, doc);
  EXPECT_NE(jpatcher_getboxfromid(x, S("obj-6")), nullptr);
  EXPECT_EQ(jpatcher_get_count(p), 6);
  object_free(doc);
  object_free(p);
}

/* A document the loader gives away loses each box's dictionary once the
   box is made; any other dictionary (the paste above) stays whole. */
TEST(NewObject, ADocumentGivenAwayFreesEachBoxDictionaryOnceMade) {
  testbox_class("toggle", 0);
  t_object *p = test_patcher();
  t_jpatcher *x = (t_jpatcher *)p;
  t_dictionary *doc = document({"obj-1", "obj-2", "obj-3"});
  // Marks this one dictionary as given away. It is reset straight after the paste because the
  // global would otherwise still point at doc once that is freed.
  g_jpatcher_disposable = doc;
  jpatcher_pastefromdictionary(x, doc);
  g_jpatcher_disposable = nullptr;
  EXPECT_EQ(jpatcher_get_count(p), 3);
  EXPECT_NE(jpatcher_getboxfromid(x, S("obj-3")), nullptr);
  long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(doc, S("boxes"), &ac, &av), 0);
  ASSERT_EQ(ac, 3);
  // The array keeps its three slots but none holds an object any more, so freeing doc cannot free
  // a box's dictionary a second time. Here av is not freed, unlike the arrays the log calls
  // return.
  for (long i = 0; i < ac; i++) EXPECT_NE(atom_gettype(av + i), ATOM_OBJECT) << i;
  object_free(doc);
  object_free(p);
}

TEST(NewObject, PasteOffsetMovesBoxesAndFullPresentationRects) {
  testbox_class("toggle", 0);
  t_object *p = test_patcher();
  // The offset is added to the position alone: 10 and 10 become 15 and 17, and the presentation x
  // of 1 becomes 6.
  jpatcher_setoffset((t_jpatcher *)p, 5, 7);
  t_dictionary *d = dictionary_sprintf("@zekclass toggle @patching_rect 10 10 20 20 @presentation_rect 1 1 5 5");
  t_object *b = make(p, d);
  t_rect r;
  jbox_get_patching_rect(b, &r);
  EXPECT_DOUBLE_EQ(r.x, 15);
  EXPECT_DOUBLE_EQ(r.y, 17);
  jbox_get_presentation_rect(b, &r);
  EXPECT_DOUBLE_EQ(r.x, 6);
  object_free(d);
  // No presentation rect this time: adding the offset to an empty one would give x 5 instead of 0.
  d = dictionary_sprintf("@zekclass toggle @patching_rect 10 10 20 20");
  b = make(p, d);
  jbox_get_presentation_rect(b, &r);
  EXPECT_DOUBLE_EQ(r.x, 0) << "an empty presentation rect stays";
  t_pt off;
  jpatcher_getoffset((t_jpatcher *)p, &off);
  // The offset is not used up by making boxes; it holds until it is set again.
  EXPECT_DOUBLE_EQ(off.y, 7);
  object_free(d);
  object_free(p);
}

TEST(NewObject, DictionaryConstructorLeavesTheCallersPlaceholders) {
  testbox_class("dictbox", 0, true);
  t_object *p = test_patcher();
  t_atom args[2];
  // #1 stands for the second atom of the arguments, so the box below gets 4 and not 1001.
  atom_setlong(args, 1001);
  atom_setlong(args + 1, 4);
  object_addattr_atoms(p, "arguments", S("atom"), 0, 2, args);
  t_dictionary *d = dictionary_sprintf("@zekclass dictbox @value #1");
  t_object *b = make(p, d);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(((t_testbox *)b)->value, 4);
  // The value is filled in for the box alone. The dictionary must still say #1 afterwards, and the
  // keys used while making the box must not be left in it.
  EXPECT_EQ(dict_text(d, "value"), "#1");
  EXPECT_FALSE(dictionary_hasentry(d, S("replaced_args")));
  EXPECT_FALSE(dictionary_hasentry(d, S("#P")));
  object_free(d);
  object_free(p);
}

TEST(NewObject, LogsAndHiddenMode) {
  testbox_class("toggle", 0);
  t_object *p = test_patcher();
  t_jpatcher *x = (t_jpatcher *)p;
  // Both start with junk to show that a call with no log open clears them as well as returning -1.
  long ac = 5;
  t_atom *av = (t_atom *)0x1;
  EXPECT_EQ(jpatcher_getnewobjects(x, &ac, &av), -1);
  EXPECT_EQ(ac, 0);
  EXPECT_EQ(av, nullptr);
  jpatcher_beginlognewobjects(x);
  // Boxes made while this is set start out hidden, so it is cleared again right after the two.
  x->hiddenmode = 1;
  t_dictionary *d = dictionary_sprintf("@zekclass toggle");
  t_object *a = make(p, d);
  t_object *b = make(p, d);
  x->hiddenmode = 0;
  EXPECT_EQ(jbox_get_hidden(a), 1);
  ASSERT_EQ(jpatcher_getnewobjects(x, &ac, &av), 0);
  ASSERT_EQ(ac, 2);
  EXPECT_EQ(atom_getobj(av), a);
  EXPECT_EQ(atom_getobj(av + 1), b);
  // The caller owns the returned array. The log keeps its own entries, which is why the size can
  // still be asked for below.
  sysmem_freeptr(av);
  object_free(a);
  EXPECT_EQ(jpatcher_getnewobjectssize(x), 1) << "a freed box leaves the log";
  jpatcher_endlognewobjects(x);
  EXPECT_EQ(jpatcher_getnewobjectssize(x), 0);
  object_free(d);
  object_free(p);
}

TEST(NewObject, PatchlineWithoutADictionaryGivesNull) {
  t_object *p = test_patcher();
  t_dictionary *d = dictionary_sprintf("@foo 1");
  t_atom a, rv;
  atom_setobj(&a, d);
  // The result atom starts with a real object, so the null below must have been written by the
  // call, which still returns 0.
  atom_setobj(&rv, p);
  EXPECT_EQ(jpatcher_newpatchline((t_jpatcher *)p, S("newpatchline"), 1, &a, &rv), 0);
  EXPECT_EQ(atom_getobj(&rv), nullptr);
  object_free(d);
  object_free(p);
}

namespace {
// Holds the arguments of the latest legacy_new call only, so it has to be read before another such
// box is made.
std::vector<std::string> g_args;
// Serves every class legacy_class registers, using the name it was called with to find the class
// to allocate. Arguments are noted as text, with objects as a fixed word because their addresses
// vary. jbox_ready comes last, once the box's fields are set.
void *legacy_new(t_symbol *s, long ac, t_atom *av) {
  g_args.clear();
  for (long i = 0; i < ac; i++)
    g_args.push_back(atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i)->s_name
                     : atom_gettype(av + i) == ATOM_OBJECT ? "<obj>"
                                                           : std::to_string(atom_getlong(av + i)));
  t_class *c = class_findbyname(gensym("box"), s);
  t_testbox *x = (t_testbox *)object_alloc(c);
  jbox_new(&x->box, 0, ac, av);
  x->box.b_firstin = (t_object *)x;
  jbox_ready(&x->box);
  return x;
}
void legacy_class(const char *name) {
  // Classes stay registered for the whole process, so a name another test has already registered
  // is left alone.
  if (class_findbyname(gensym("box"), gensym(name))) return;
  // ATOM_VARIABLE makes the constructor receive a symbol, a count and an atom array, the signature
  // legacy_new has.
  t_class *c = class_new(name, (method)legacy_new, (method)jbox_free, sizeof(t_testbox), nullptr, ATOM_VARIABLE, 0);
  jbox_initclass(c, 0);
  class_register(gensym("box"), c);
}
}  // namespace

TEST(NewObject, LegacyBoxMessages) {
  zek_kernel_init();
  legacy_class("imgbox");
  legacy_class("comment");
  t_object *p = test_patcher();
  std::vector<t_atom> av(3);
  atom_setlong(&av[0], 30);
  atom_setlong(&av[1], 40);
  atom_setsym(&av[2], S("pic.png"));
  // No result atom is passed, so the new box is read from lastobject, and only if the message
  // itself succeeded.
  t_object *b = (t_object *)object_method_typed(p, S("vpicture"), 3, av.data(), nullptr) == 0
                    ? ((t_jpatcher *)p)->lastobject
                    : nullptr;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(object_classname(b), S("imgbox"));

  atom_setsym(&av[0], S("com"));
  atom_setlong(&av[1], 5);
  atom_setlong(&av[2], 6);
  b = jpatcher_newinstance((t_jpatcher *)p, S("user"), 3, av.data());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(object_classname(b), S("comment"));
  // The short name com has become the class comment, and the constructor sees an object and an
  // extra word ahead of the message's own 5 and 6.
  EXPECT_EQ(g_args, (std::vector<std::string>{"<obj>", "twobytecomment", "5", "6"}));

  /* an unknown legacy class stands in at the message's place */
  atom_setsym(&av[0], S("gadget"));
  atom_setlong(&av[1], 70);
  atom_setlong(&av[2], 80);
  b = jpatcher_newinstance((t_jpatcher *)p, S("user"), 3, av.data());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(object_classname(b), S("juibogus"));
  t_rect r;
  jbox_get_patching_rect(b, &r);
  // The numbers after the name are taken as left and top; with no size given, the width falls back
  // to 100.
  EXPECT_DOUBLE_EQ(r.x, 70);
  EXPECT_DOUBLE_EQ(r.width, 100);
  // Without a name there is nothing for a placeholder to stand for, so none is made.
  EXPECT_EQ(jpatcher_newinstance((t_jpatcher *)p, S("user"), 0, nullptr), nullptr);
  object_free(p);
}
