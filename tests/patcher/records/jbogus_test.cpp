/* Placeholders and assistance: outlets and inlets made on demand, messages
   dropped, the fitted text of the placeholder picture on a fixed text
   measure, and the default and class-given assistance lines. */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

t_jbox *placeholder(t_object *p) {
  t_dictionary *d = dictionary_sprintf("@zekclass missingthing @patching_rect 0 0 50 20");
  t_jbox *b = (t_jbox *)newobject_fromdictionary(p, d);
  object_free(d);
  return b;
}

/* every character 0.5 of the size wide, the size high */
void measure(const char *text, t_symbol *, long, long, double size, double *w, double *h) {
  *w = 0.5 * size * (double)strlen(text);
  *h = size;
}

std::string json_text(t_dictionary *d) {
  t_object *w = jsonwriter_new();
  jsonwriter_writedictionary(w, d);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string out = h ? *h : "";
  object_free(w);
  return out;
}

/* a patcher made from a document's text, saved back (empty when none loads) */
std::string load_and_save(const std::string &text) {
  t_dictionary *doc = json_dict(text.c_str());
  t_object *inner = nullptr;
  if (!doc || dictionary_getdictionary(doc, S("patcher"), &inner) || !inner) {
    if (doc) object_free(doc);
    return "";
  }
  t_atom a;
  atom_setobj(&a, inner);
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  object_free(doc);
  if (!p) return "";
  t_dictionary *d = dictionary_new();
  jpatcher_appendtodictionary((t_jpatcher *)p, d);
  std::string out = json_text(d);
  object_free(d);
  object_free(p);
  return out;
}

std::string assist(t_jbox *b, long kind, long index) {
  char text[512] = "unchanged";
  long kindout = -1;
  assist_getstring(b, kind, index, text, &kindout);
  return text;
}

}  // namespace

TEST(Placeholder, GrowsOutletsAndInletsAsCordsAsk) {
  t_object *p = test_patcher();
  t_jbox *b = placeholder(p);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(jbox_numoutlets(b), 0);
  EXPECT_NE(jbogus_makeoutlet(b, 3), nullptr);
  EXPECT_EQ(jbox_numoutlets(b), 4);
  EXPECT_EQ(object_attr_getlong(b, S("numoutlets")), 4);
  EXPECT_NE(jbogus_makeinlet(b, 2), nullptr);
  EXPECT_EQ(jbox_numinlets(b), 3);
  /* a cord from a damaged document naming a far outlet or inlet is
     refused, not met by making billions of them */
  EXPECT_NE(jbogus_makeoutlet(b, 4095), nullptr);
  EXPECT_EQ(jbogus_makeoutlet(b, 2000000000), nullptr);
  EXPECT_EQ(jbogus_makeinlet(b, 2000000000), nullptr);
  EXPECT_EQ(jbox_numoutlets(b), 4096);
  EXPECT_EQ(jbox_numinlets(b), 3);
  /* anything sent is dropped */
  t_atom a;
  atom_setlong(&a, 5);
  EXPECT_EQ(object_method_typed(b, S("whatever"), 1, &a, nullptr), 0);
  char help[256];
  object_method(b, S("helpname"), help);
  EXPECT_STREQ(help, "missingthing");
  object_free(p);
}

/* Damaged documents: a key of a missing class whose array holds a
   dictionary, and a box of the empty class name.  The placeholder writes
   back what it read (the dictionary, the empty name and its other keys),
   so a second save is the first one. */
TEST(Placeholder, KeepsDictionariesInsideArraysItWritesBack) {
  object_free(test_patcher());
  const struct {
    const char *file, *kept;
  } docs[] = {
      {"patcher-document-roundtrip.zekpat", "\"zeksource\" : [ \"obj-1\", 1 ]"},
      {"empty_class_name.zekpat", "\"zekclass\" : \"\""},
  };
  for (const auto &doc : docs) {
    std::ifstream in(std::string("fuzz/corpus/patcher_document_fuzz/") + doc.file, std::ios::binary);
    ASSERT_TRUE(in) << doc.file;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string once = load_and_save(text);
    ASSERT_FALSE(once.empty()) << doc.file;
    EXPECT_NE(once.find(doc.kept), std::string::npos) << once;
    EXPECT_EQ(load_and_save(once), once) << doc.file;
  }

  t_dictionary *d = json_dict(
      "{\"box\":{\"zekclass\":\"missingthing\",\"patching_rect\":[0,0,50,20],\"kept\":[{\"a\":1},2]}}");
  ASSERT_NE(d, nullptr);
  t_dictionary *box = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, S("box"), (t_object **)&box), 0);
  t_object *p = test_patcher();
  t_jbox *b = (t_jbox *)newobject_fromdictionary(p, box);
  object_free(d);
  ASSERT_NE(b, nullptr);
  t_dictionary *saved = dictionary_new();
  object_method(b, S("appendtodictionary"), saved);
  std::string written = json_text(saved);
  EXPECT_NE(written.find("\"a\" : 1"), std::string::npos) << written;
  object_free(saved);
  object_free(p);
}

/* A damaged document whose cord into a placeholder bends next to its
   inlet, and whose other cord comes from a box that is not there: the
   first save is already what every later save writes, and names no box
   by the empty id. */
TEST(Placeholder, DocumentWithBentAndOpenCordsSavesTheSameTwice) {
  object_free(test_patcher());
  std::ifstream in("fuzz/corpus/patcher_document_fuzz/cord-straightened-then-snapped.zekpat", std::ios::binary);
  ASSERT_TRUE(in);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string once = load_and_save(text);
  ASSERT_NE(once.find("\"midpoints\""), std::string::npos) << once;
  EXPECT_EQ(once.find("[ \"\","), std::string::npos) << once;
  EXPECT_EQ(load_and_save(once), once);
}

TEST(Placeholder, ObjectPlaceholderAnswersItsHelpName) {
  zek_kernel_init();
  t_object *o = (t_object *)object_new_typed(S("box"), S("jbogus"), 0, nullptr);
  ASSERT_NE(o, nullptr);
  char help[256];
  object_method(o, S("helpname"), help);
  EXPECT_STREQ(help, "jbogus");
  EXPECT_EQ(inlet_count(o), 0) << "not its own inlet 0";
  object_free(o);
}

TEST(Placeholder, FittedTextTakesTheLargestSizeThatFits) {
  zek_kernel_init();
  jgraphics_textbox_setmeasure(measure);
  struct Case {
    double width, height;
    double size;
  };
  /* "(foo)" is 5 characters: 2.5 × size wide */
  const Case cases[] = {{200, 100, 24}, {50, 100, 17}, {40, 100, 14}, {20, 100, 0}, {200, 11, 0}};
  for (const Case &c : cases) {
    t_rect r = {10, 10, c.width, c.height}, at = {};
    double size = jgraphics_textbox_fit("(foo)", &r, S("Arial"), 0, 1, 0.1, 10, 24, &at);
    EXPECT_DOUBLE_EQ(size, c.size) << c.width << "x" << c.height;
    if (size > 0) {
      EXPECT_DOUBLE_EQ(at.x, 10 + 0.1 * c.width);
      EXPECT_DOUBLE_EQ(at.width, 0.9 * c.width);
    }
  }
  jgraphics_textbox_setmeasure(nullptr);
  t_rect r = {0, 0, 200, 100};
  EXPECT_EQ(jgraphics_textbox_fit("(foo)", &r, S("Arial"), 0, 1, 0.1, 10, 24, nullptr), 0) << "nothing measures";
}

namespace {
void five_messages(t_testbox *) {}
void assist_method(t_testbox *, void *, long kind, long index, char *s) {
  sprintf(s, "%s %ld", kind == 1 ? "in" : "out", index);
}
void inletinfo_method(t_testbox *, void *, long index, char *cold) { *cold = index > 0; }
}  // namespace

/* the held object of an object box: a plain class with five messages */
TEST(Assistance, DefaultLines) {
  testbox_class("assisted", 0);
  static t_class *held = [] {
    t_class *k = class_new("heldthing", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, (method)five_messages, "bang", 0);
    class_addmethod(k, (method)five_messages, "int", ATOM_LONG, 0);
    for (const char *m : {"float", "in1", "list", "preset", "set"})
      class_addmethod(k, (method)five_messages, m, m[0] == 'f' ? ATOM_FLOAT : ATOM_VARIABLE, 0);
    class_addmethod(k, (method)five_messages, "raw", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  t_object *p = test_patcher();
  t_dictionary *d = dictionary_sprintf("@zekclass assisted");
  t_jbox *b = (t_jbox *)newobject_fromdictionary(p, d);
  ASSERT_NE(b, nullptr);
  t_object *o = (t_object *)object_alloc(held);
  outlet_new(o, nullptr);
  inlet_new(o, nullptr);
  b->b_firstin = o;
  EXPECT_EQ(assist(b, 1, 0), "heldthing inlet 1 (bang,int,float,list...)");
  EXPECT_EQ(assist(b, 2, 0), "heldthing outlet 1 ");
  EXPECT_EQ(assist(b, 1, 1), "heldthing inlet 2 ");
  object_attr_setsym(b, S("varname"), S("sig"));
  EXPECT_EQ(assist(b, 2, 0), "heldthing (sig) outlet 1 ");
  b->b_firstin = (t_object *)b;
  object_free(o);
  object_free(d);
  object_free(p);
}

TEST(Assistance, ClassLinesGetTheBoxPrefix) {
  t_class *c = testbox_class("selfassisted", 0);
  class_addmethod(c, (method)assist_method, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)inletinfo_method, "inletinfo", ATOM_UNTYPED, 0);
  t_object *p = test_patcher();
  t_dictionary *d = dictionary_sprintf("@zekclass selfassisted @varname knob");
  t_jbox *b = (t_jbox *)newobject_fromdictionary(p, d);
  ASSERT_NE(b, nullptr);
  char text[512];
  long cold = -1;
  assist_getstring(b, 1, 1, text, &cold);
  EXPECT_STREQ(text, "selfassisted (knob): in 1");
  EXPECT_EQ(cold, 1);
  object_free(d);
  object_free(p);
}
