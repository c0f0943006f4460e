/* The patcher document: a fixture of three boxes and two cords read into
   a patcher, its box order, the keys written back and their order, paste
   twice, and a save-load-save cycle that keeps bytes and delivery order;
   the font-size rescaling of old documents and dependency type codes. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"

namespace {
t_symbol *S(const char *s) { return gensym(s); }

/* A frontmost, C rearmost; B and C stand at one place, so only the cord
   order decides which of them A serves first */
const char *kFixture = R"({
  "patcher" : {
    "fileversion" : 1,
    "rect" : [ 10.0, 20.0, 400.0, 300.0 ],
    "boxes" : [
      { "box" : { "zekclass" : "iobox", "id" : "obj-A", "patching_rect" : [ 10.0, 10.0, 40.0, 20.0 ], "numinlets" : 1, "numoutlets" : 1 } },
      { "box" : { "zekclass" : "iobox", "id" : "obj-B", "patching_rect" : [ 100.0, 100.0, 40.0, 20.0 ], "numinlets" : 1, "numoutlets" : 0 } },
      { "box" : { "zekclass" : "iobox", "id" : "obj-C", "patching_rect" : [ 100.0, 100.0, 40.0, 20.0 ], "numinlets" : 1, "numoutlets" : 0 } }
    ],
    "lines" : [
      { "patchline" : { "source" : [ "obj-A", 0 ], "destination" : [ "obj-B", 0 ], "hidden" : 0, "midpoints" : [ ] } },
      { "patchline" : { "source" : [ "obj-A", 0 ], "destination" : [ "obj-C", 0 ], "hidden" : 0, "midpoints" : [ ] } }
    ]
  }
})";

// The caller owns the dictionary and must free it. The result atom starts zeroed, so text that
// gives no object ends as null instead of a stray pointer.
t_dictionary *parse(const std::string &text) {
  t_object *r = jsonreader_new();
  t_atom result = {};
  jsonreader_parse(r, text.c_str(), &result);
  object_free(r);
  return atom_gettype(&result) == ATOM_OBJECT ? (t_dictionary *)atom_getobj(&result) : nullptr;
}

// The text is copied into the string before the writer is freed.
std::string written(t_dictionary *d) {
  t_object *w = jsonwriter_new();
  jsonwriter_writedictionary(w, d);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string out = h ? *h : "";
  object_free(w);
  return out;
}

// The constructor gets only the inner "patcher" dictionary. That one lives inside the document, so
// the document is freed after the patcher has been built.
t_object *load(const std::string &text) {
  t_dictionary *doc = parse(text);
  if (!doc) return nullptr;
  t_object *inner = nullptr;
  dictionary_getdictionary(doc, S("patcher"), &inner);
  t_atom a;
  atom_setobj(&a, inner);
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  object_free(doc);
  return p;
}

std::string save(t_object *p) {
  t_dictionary *d = dictionary_new();
  jpatcher_appendtodictionary((t_jpatcher *)p, d);
  std::string s = written(d);
  object_free(d);
  return s;
}

// Lists the ids as the patcher's own list holds them, from the rearmost box to the frontmost,
// which is the reverse of the order in a document.
std::vector<std::string> box_ids(t_object *p) {
  std::vector<std::string> ids;
  t_linklist *boxes = ((t_jpatcher *)p)->boxes;
  for (long i = 0; i < linklist_getsize(boxes); i++) ids.push_back(((t_jbox *)linklist_getindex(boxes, i))->b_id->s_name);
  return ids;
}

// Clears the log shared by all ioboxes, sends 1 from the box's first outlet and returns who
// received it, in order of arrival. The id must exist, as the box is used unchecked.
std::vector<std::string> fire(t_object *p, const char *id) {
  iobox_log().clear();
  t_jbox *b = (t_jbox *)jpatcher_getboxfromid((t_jpatcher *)p, S(id));
  outlet_int((t_outlet *)jbox_getoutlet(b, 0), 1);
  return iobox_log();
}

std::vector<std::string> keys(t_dictionary *d) {
  std::vector<std::string> out;
  for (t_symbol *k : zek_patcher::keys_in_order(d)) out.push_back(k->s_name);
  return out;
}

// Has to run before a fixture is loaded, since the document names iobox as a class and a class
// must be registered to be found.
void start() {
  testbox_class("toggle", 0);
  iobox(test_patcher(), 0, 0, 20, 20);  // registers the class; the patcher is left to the process
}
}  // namespace

TEST(PatcherDocument, ReadingStacksTheBoxesAndWritingGivesTheKeysInOrder) {
  start();
  t_object *p = load(kFixture);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(box_ids(p), (std::vector<std::string>{"obj-C", "obj-B", "obj-A"}));
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)p)->lines), 2);
  EXPECT_EQ(((t_jpatcher *)p)->fileversion, 1);

  /* a colour at its default is not written */
  t_jrgba bg = ((t_jpatcher *)p)->bgcolor;
  // The patcher's present colour is made the default, so the two are equal whatever the colour
  // happens to be.
  t_atom c[4];
  atom_setfloat(c, bg.red);
  atom_setfloat(c + 1, bg.green);
  atom_setfloat(c + 2, bg.blue);
  atom_setfloat(c + 3, bg.alpha);
  t_object *defs = defaults_getinstance();
  ASSERT_NE(defs, nullptr);
  // The defaults object may not have this attribute yet; without it the next call would have
  // nothing to set.
  if (!object_attr_get(defs, S("jpatcher_bgcolor"))) object_addattr_parse(defs, "jpatcher_bgcolor", S("atom"), 0, "0");
  ASSERT_EQ(object_attr_setvalueof(defs, S("jpatcher_bgcolor"), 4, c), 0);
  t_dictionary *d = dictionary_new();
  jpatcher_appendtodictionary((t_jpatcher *)p, d);
  t_object *inner = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, S("patcher"), &inner), 0);
  // "bgcolor" is missing from the expected keys because it now equals its default.
  EXPECT_EQ(keys((t_dictionary *)inner),
            (std::vector<std::string>{"fileversion", "rect", "bglocked", "defrect", "openrect", "openinpresentation",
                                      "default_fontsize", "default_fontface", "default_fontname", "gridonopen",
                                      "gridsize", "gridsnaponopen", "toolbarvisible", "boxanimatetime", "imprint",
                                      "enablehscroll", "enablevscroll", "devicewidth", "boxes", "lines"}));
  long n = 0;
  t_atom *av = nullptr;
  dictionary_getatoms((t_dictionary *)inner, S("boxes"), &n, &av);
  ASSERT_EQ(n, 3);
  std::vector<std::string> order;
  // Every entry is a dictionary that wraps the real one under "box", so two steps are needed to
  // reach an id.
  for (long i = 0; i < n; i++) {
    t_object *box = nullptr;
    dictionary_getdictionary((t_dictionary *)atom_getobj(av + i), S("box"), &box);
    t_symbol *id = nullptr;
    dictionary_getsym((t_dictionary *)box, S("id"), &id);
    // A box without an id shows up as "?" in the comparison instead of crashing on null.
    order.push_back(id ? id->s_name : "?");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"obj-A", "obj-B", "obj-C"})) << "frontmost first";
  object_free(d);

  ((t_jpatcher *)p)->savingdefault = 1;
  d = dictionary_new();
  jpatcher_appendtodictionary((t_jpatcher *)p, d);
  dictionary_getdictionary(d, S("patcher"), &inner);
  // With savingdefault set only the settings are written, though the patcher still holds three
  // boxes and two cords.
  EXPECT_FALSE(dictionary_hasentry((t_dictionary *)inner, S("boxes")));
  EXPECT_FALSE(dictionary_hasentry((t_dictionary *)inner, S("lines")));
  object_free(d);
  ((t_jpatcher *)p)->imprint = 1;
  d = dictionary_new();
  jpatcher_appendtodictionary((t_jpatcher *)p, d);
  dictionary_getdictionary(d, S("patcher"), &inner);
  // Index 2 is the place right after "fileversion" and "rect", where "bglocked" stood while the
  // colour was left out.
  EXPECT_EQ(keys((t_dictionary *)inner)[2], "bgcolor") << "imprint writes the colour even at its default";
  object_free(d);
  object_free(p);
}

TEST(PatcherDocument, SaveLoadSaveKeepsBytesAndDeliveryOrder) {
  start();
  t_object *p = load(kFixture);
  ASSERT_NE(p, nullptr);
  // The order in the patcher first loaded is the measure for both later copies.
  std::vector<std::string> first = fire(p, "obj-A");
  // B and C must both have received the number, or equal orders would prove little.
  ASSERT_EQ(first.size(), 2u);
  std::string once = save(p);
  t_object *q = load(once);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(fire(q, "obj-A"), first);
  // The first save may differ from the hand-written fixture; from then on, loading and saving must
  // not change a byte.
  EXPECT_EQ(save(q), once);
  t_object *r = load(save(q));
  EXPECT_EQ(fire(r, "obj-A"), first);
  object_free(r);
  object_free(q);
  object_free(p);
}

TEST(PatcherDocument, PastingTwiceGivesFreshIdsAndCordsFollowThem) {
  start();
  t_object *p = test_patcher();
  t_dictionary *doc = parse(kFixture);
  ASSERT_NE(doc, nullptr);
  jpatcher_pastefromdictionary((t_jpatcher *)p, doc);
  // The same dictionary serves twice, so a paste must not use it up; the test frees it at the end.
  jpatcher_pastefromdictionary((t_jpatcher *)p, doc);
  // Two pastes of three boxes and two cords make six and four.
  EXPECT_EQ(jpatcher_get_count(p), 6);
  t_jpatcher *x = (t_jpatcher *)p;
  ASSERT_EQ(linklist_getsize(x->lines), 4);
  std::vector<std::string> ids = box_ids(p);
  // The first paste found its ids free and kept them. Its boxes are at indexes 3 to 5, behind the
  // second paste's, because newer boxes go in at the front of the list.
  EXPECT_EQ(std::vector<std::string>(ids.begin() + 3, ids.end()),
            (std::vector<std::string>{"obj-C", "obj-B", "obj-A"}));
  for (long i = 0; i < 2; i++) {  // the newest cords: the second paste's
    t_jpatchline *l = (t_jpatchline *)linklist_getindex(x->lines, i);
    // The second paste's boxes had to take other ids, so a cord that still ended at an original id
    // would join the two pastes.
    EXPECT_NE(std::string(l->box1->b_id->s_name), "obj-A");
    EXPECT_NE(std::string(l->box2->b_id->s_name), "obj-B");
    EXPECT_NE(std::string(l->box2->b_id->s_name), "obj-C");
    EXPECT_EQ(l->connected, 1);
  }
  object_free(doc);
  object_free(p);
}

TEST(PatcherDocument, FileversionAndFontSizes) {
  start();
  // There is no "fileversion" here, which makes this a document of the old form.
  t_object *p = load(R"({ "patcher" : { "default_fontsize" : 9.0, "gridsize" : [ 5.0, 6.0, 7.0 ] } })");
  ASSERT_NE(p, nullptr);
  t_jpatcher *x = (t_jpatcher *)p;
  {  /* the old form's sizes are character heights, rescaled by the font's ratio */
    // The expected size is worked out from the same font at the same size 9, so the test does not
    // depend on which font is installed.
    t_jfont *f = jfont_create(x->default_fontname->s_name, 0, 0, 9);
    ASSERT_NE(f, nullptr);
    double ratio = jfont_get_heighttocharheightratio(f);
    jfont_destroy(f);
    // The ratio is divided by below, so it must not be zero.
    ASSERT_GT(ratio, 0);
    // With a ratio of 1.2, for example, the stored 9 would become 12 / 1.2 = 10.
    EXPECT_NEAR(x->default_fontsize, 1.333333333333 * 9 / ratio, 1e-9);
  }
  EXPECT_EQ(x->fileversion, 1) << "reading ends at version 1";
  EXPECT_DOUBLE_EQ(x->gridsize[0], 15) << "gridsize is read only with two values";
  object_free(p);
  // "openrect" has x 100 but y 0, so its position is passed over and "defrect" keeps its own 1,
  // while the size 300 by 200 is still taken from "openrect".
  p = load(R"({ "patcher" : { "fileversion" : 1, "openrect" : [ 100.0, 0.0, 300.0, 200.0 ], "defrect" : [ 1.0, 2.0, 3.0, 4.0 ] } })");
  x = (t_jpatcher *)p;
  EXPECT_DOUBLE_EQ(x->defrect[0], 1) << "x and y need both nonzero";
  EXPECT_DOUBLE_EQ(x->defrect[2], 300);
  EXPECT_DOUBLE_EQ(x->defrect[3], 200);
  object_free(p);
}

/* the patcher's own dependency list */
extern "C" {
long jpatcher_getnumdependencies(t_jpatcher *x);
t_zek_err jpatcher_getdependencyat(t_jpatcher *x, long index, t_symbol **name, t_fourcc *type);
t_zek_err jpatcher_adddependency(t_jpatcher *x, t_symbol *name, t_fourcc type);
void jpatcher_cleardependencies(t_jpatcher *x);
}

TEST(PatcherDocument, DependencyTypesAreFourCharacterSymbols) {
  start();
  t_object *p = test_patcher();
  t_jpatcher *x = (t_jpatcher *)p;
  jpatcher_adddependency(x, S("a.txt"), ZEK_FOURCC('T', 'E', 'X', 'T'));
  // Type codes always have four characters, so a three-letter one carries a blank at its end.
  jpatcher_adddependency(x, S("b"), ZEK_FOURCC('f', 'o', 'l', ' '));
  t_dictionary *d = dictionary_new();
  jpatcher_savedependencies((t_jpatcher *)p, d);
  std::string text = written(d);
  EXPECT_NE(text.find("\"type\" : \"TEXT\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"type\" : \"fol\""), std::string::npos) << "trailing blanks removed";
  // Emptied first, so that the count of 2 can only come from the dictionary.
  jpatcher_cleardependencies(x);
  jpatcher_restoredependencies(x, d);
  ASSERT_EQ(jpatcher_getnumdependencies(x), 2);
  t_symbol *name = nullptr;
  t_fourcc type = 0;
  // Indexes start at 0, so 1 is the second entry, "b", whose type was written without its blank.
  jpatcher_getdependencyat(x, 1, &name, &type);
  EXPECT_EQ(type, ZEK_FOURCC('f', 'o', 'l', ' ')) << "padded back";
  object_free(d);
  object_free(p);
}
