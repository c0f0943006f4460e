/* A loaded document's object boxes read their class defaults from one
   dictionary per paste instead of a copy in every box dictionary: the
   boxes must come out as the same paste of a dictionary that is kept
   makes them (every attribute, the text field's, what they save). */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/loader.h"
#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "zek/zek_json.h"

namespace {

// Pastes one document twice, once kept and once marked as given away through
// g_jpatcher_disposable, and compares the resulting boxes as text. Text is used because each paste
// frees its patcher before the comparison, and because object addresses would differ anyway. The
// later tests change a class rule or a default colour between pastes, which would expose a default
// remembered from an earlier paste. Whoever sets the global must clear it right after the paste.
t_symbol *S(const char *s) { return gensym(s); }

// Each box covers a different case, among them a missing class, a nested patcher, no rectangle and
// keys that are seldom used. The test below counts on ten boxes, on just one with hidden set and
// on two outer + boxes, and obj-10 must stay last and without a bgcolor; a change here has to keep
// those checks in step.
const char *kDocument = R"({"patcher":{"boxes":[
 {"box":{"id":"obj-1","zekclass":"newobj","text":"+ 1","patching_rect":[20.0,20.0,60.0,20.0]}},
 {"box":{"id":"obj-2","zekclass":"newobj","text":"print here","patching_rect":[20.0,60.0,90.0,22.0],
   "hidden":1,"fontsize":14.0,"fontface":1,"color":[1.0,0.0,0.0,1.0],"bgcolor":[0.5,0.5,0.5,1.0],
   "textcolor":[0.0,1.0,0.0,1.0]}},
 {"box":{"id":"obj-3","zekclass":"newobj","text":"+ #1","presentation":1,
   "presentation_rect":[5.0,5.0,80.0,22.0],"patching_rect":[20.0,100.0,60.0,20.0],"background":1,
   "ignoreclick":1,"varname":"adder"}},
 {"box":{"id":"obj-4","zekclass":"newobj","text":"t b b","rect":[1.0,2.0,50.0,20.0]}},
 {"box":{"id":"obj-5","zekclass":"newobj","text":"p inner","patching_rect":[20.0,140.0,60.0,20.0],
   "patcher":{"boxes":[{"box":{"id":"obj-1","zekclass":"newobj","text":"+ 2",
   "patching_rect":[1.0,1.0,50.0,20.0],"fontsize":9.0}}],"lines":[]}}},
 {"box":{"id":"obj-6","zekclass":"newobj","text":"nosuchclassanywhere 3","patching_rect":[20.0,180.0,60.0,20.0]}},
 {"box":{"id":"obj-7","zekclass":"newobj","text":"print there","linecount":2,
   "patching_rect":[20.0,220.0,40.0,35.0]}},
 {"box":{"id":"obj-8","zekclass":"newobj","text":"print without a rectangle"}},
 {"box":{"id":"obj-9","zekclass":"newobj","text":"print keyed","patching_rect":[20.0,260.0,60.0,20.0],
   "varname":"#2-name","hint":"#1","fixwidth":1,"orderfront":1,"prototypename":"keyed",
   "presentation_linecount":2,"nextfocus":"obj-1"}},
 {"box":{"id":"obj-10","zekclass":"newobj","text":"print unmade","patching_rect":[20.0,300.0,60.0,20.0],
   "noeval":1,"instance_attributes":{"mine":5},"frozen_box_attributes":["fontsize"]}}
],"lines":[]}})";

std::string json_of(t_dictionary *d) {
  t_object *w = jsonwriter_new();
  jsonwriter_writedictionary(w, d);
  t_handle h = nullptr;
  std::string out;
  // The text is copied out before the writer is freed; if there is no output the string stays
  // empty.
  if (jsonwriter_getoutput(w, &h) == 0 && h && *h) out = *h;
  jsonwriter_free(w);
  return out;
}

/* every attribute's value as text; objects only by whether there is one */
std::string attributes_of(t_object *o) {
  std::string out;
  long n = 0;
  t_symbol **names = nullptr;
  // A missing object, such as a box without a text field, gives an empty string, so it matches
  // only another one with nothing to list.
  if (!o || object_attr_getnames(o, &n, &names)) return out;
  for (long i = 0; i < n; i++) {
    long ac = 0;
    t_atom *av = nullptr;
    // The name is written before the value is read, so an attribute whose value cannot be read
    // still leaves a line, and a missing attribute shows up as a difference.
    out += names[i]->s_name;
    out += "=";
    if (object_attr_getvalueof(o, names[i], &ac, &av) == 0) {
      for (long k = 0; k < ac; k++) {
        if (atom_gettype(av + k) == ATOM_OBJECT) {
          out += atom_getobj(av + k) ? "<object> " : "<null> ";
          continue;
        }
        // Starting from null with size 0 lets atom_gettext allocate the text, which is then freed
        // for each atom.
        char *text = nullptr;
        long size = 0;
        atom_gettext(1, av + k, &size, &text, 0);
        out += (text ? text : "");
        out += " ";
        sysmem_freeptr(text);
      }
    }
    if (av) sysmem_freeptr(av);
    out += "\n";
  }
  if (names) sysmem_freeptr(names);
  return out;
}

// Four parallel lists: the same index means the same box in each of them, so every box must add
// one entry to all four.
struct Made {
  std::vector<std::string> saved, attrs, fields, held;
};

Made paste(bool given_away) {
  t_object *p = test_patcher();
  t_atom args[2];
  // With 7 and 8, #1 stands for the second atom, 8, so text and attributes with placeholders have
  // something to turn into.
  atom_setlong(args, 7);
  atom_setlong(args + 1, 8);
  object_addattr_atoms(p, "arguments", S("atom"), 0, 2, args);
  /* the patcher's own named defaults: a fill the box does not start with */
  t_object *own = (t_object *)object_new_typed(S("nobox"), S("defaults"), 0, nullptr);
  EXPECT_NE(own, nullptr);
  // The named default has to be set up before it can be given a value. A box without a bgcolor of
  // its own should then show 0.25 in all four parts.
  if (own && object_method(own, S("initnameddefault"), S("newobj_bgcolor"))) {
    t_atom fill[4];
    for (int i = 0; i < 4; i++) atom_setfloat(fill + i, 0.25f);
    object_attr_setvalueof(own, S("newobj_bgcolor"), 4, fill);
  }
  // Nothing here frees own afterwards; the patcher holds it from now on.
  if (own) object_obex_store(p, S("defaults"), own);
  t_dictionary *doc = json_dict(kDocument);
  EXPECT_NE(doc, nullptr);
  t_object *inner = nullptr;
  dictionary_getdictionary(doc, S("patcher"), &inner);
  // The mark goes on the inner dictionary, the one that holds the boxes, although the paste itself
  // is handed the outer document.
  if (given_away) g_jpatcher_disposable = (t_dictionary *)inner;
  jpatcher_pastefromdictionary((t_jpatcher *)p, doc);
  g_jpatcher_disposable = nullptr;
  Made m;
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
    t_dictionary *d = dictionary_new();
    object_method(b, S("appendtodictionary"), d);
    m.saved.push_back(json_of(d));
    object_free(d);
    m.attrs.push_back(attributes_of(b));
    m.fields.push_back(attributes_of(((t_jbox *)b)->b_textfield));
    t_object *o = jbox_get_object(b);
    // A box that holds no object still adds an empty name, which keeps the indices in line.
    m.held.push_back(o ? object_classname(o)->s_name : "");
  }
  // The document is freed in both modes: giving it away lets the paste use up the box
  // dictionaries, not the document itself.
  object_free(doc);
  object_free(p);
  return m;
}

}  // namespace

TEST(PasteDefaults, BoxesOfAGivenAwayDocumentAreThoseOfAKeptOne) {
  Made kept = paste(false);
  Made given = paste(true);
  ASSERT_EQ(kept.saved.size(), 10u);
  // The sizes must agree before the loop, which indexes both results by the same i.
  ASSERT_EQ(given.saved.size(), kept.saved.size());
  for (size_t i = 0; i < kept.saved.size(); i++) {
    EXPECT_EQ(given.held[i], kept.held[i]) << "box " << i;
    EXPECT_EQ(given.saved[i], kept.saved[i]) << "box " << i;
    EXPECT_EQ(given.attrs[i], kept.attrs[i]) << "box " << i;
    EXPECT_EQ(given.fields[i], kept.fields[i]) << "box " << i;
  }
  /* the document's own values show through (boxes come newest first) */
  size_t hidden = 0, pluses = 0;
  // One hidden box is expected, obj-2, and two that hold +, obj-1 and obj-3. The + inside obj-5 is
  // not counted because paste walks only the outer patcher's boxes.
  for (size_t i = 0; i < kept.saved.size(); i++) {
    hidden += kept.saved[i].find("\"hidden\" : 1") != std::string::npos;
    pluses += kept.held[i] == "+";
  }
  EXPECT_EQ(hidden, 1u);
  // Index 0 is the newest box, obj-10, which names no bgcolor, so the patcher's own default must
  // show. Checking the kept paste is enough, as the loop above compared the two.
  EXPECT_NE(kept.attrs[0].find("bgcolor=0.25 0.25 0.25 0.25"), std::string::npos) << kept.attrs[0];
  EXPECT_EQ(pluses, 2u);
}

namespace {
/* the patching rects of a given-away paste of two small object boxes */
std::vector<t_rect> given_away_rects() {
  t_object *p = test_patcher();
  t_dictionary *doc = json_dict(R"({"patcher":{"boxes":[
 {"box":{"id":"obj-1","zekclass":"newobj","text":"+ 1","patching_rect":[20.0,20.0,60.0,20.0]}},
 {"box":{"id":"obj-2","zekclass":"newobj","text":"+ 2","patching_rect":[20.0,60.0,60.0,20.0]}}],"lines":[]}})");
  t_object *inner = nullptr;
  dictionary_getdictionary(doc, S("patcher"), &inner);
  g_jpatcher_disposable = (t_dictionary *)inner;
  jpatcher_pastefromdictionary((t_jpatcher *)p, doc);
  g_jpatcher_disposable = nullptr;
  std::vector<t_rect> out;
  // The rects are copied by value, so they stay valid after the patcher is freed.
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) out.push_back(((t_jbox *)b)->b_patching_rect);
  object_free(doc);
  object_free(p);
  return out;
}
}  // namespace

TEST(PasteDefaults, EachPasteChecksItsBoxesAgainstTheSizeRulesOfTheMoment) {
  t_class *c = class_findbyname(S("box"), S("newobj"));
  ASSERT_NE(c, nullptr);
  long ac = 0;
  t_atom *was = nullptr;
  // The rule belongs to the class, which the whole process shares, so the old value is kept to be
  // put back at the end.
  bool had = class_attr_attr_getvalueof(c, S("patching_size"), S("min"), &ac, &was) == 0;
  // Both boxes ask for a width of 60. A minimum of 90 raises it to 90, while a minimum of 30
  // leaves it at 60. The larger rule comes first, so one wrongly remembered would give 90 again in
  // the second round.
  const char *rules[] = {"90. 45.", "30. 10."};
  /* the height is the text's: only the width shows the rule */
  const double expect[] = {90, 60};
  for (int i = 0; i < 2; i++) {
    class_attr_addattr_parse(c, "patching_size", "min", S("float64"), 0, rules[i]);
    std::vector<t_rect> rects = given_away_rects();
    ASSERT_EQ(rects.size(), 2u);
    for (const t_rect &r : rects) EXPECT_DOUBLE_EQ(r.width, expect[i]) << "min " << rules[i];
  }
  // If there was no minimum before, one of zero is left behind, which limits nothing.
  if (had) class_attr_attr_setvalueof(c, S("patching_size"), S("min"), ac, was);
  else class_attr_addattr_parse(c, "patching_size", "min", S("float64"), 0, "0. 0.");
  if (was) sysmem_freeptr(was);
}

namespace {
/* the colours of the cords a paste of three chained boxes makes in p */
std::vector<float> cord_reds(t_object *p, bool given_away) {
  t_dictionary *doc = json_dict(R"({"patcher":{"boxes":[
 {"box":{"id":"obj-1","zekclass":"newobj","text":"+ 1","patching_rect":[20.0,20.0,60.0,20.0]}},
 {"box":{"id":"obj-2","zekclass":"newobj","text":"+ 2","patching_rect":[20.0,60.0,60.0,20.0]}},
 {"box":{"id":"obj-3","zekclass":"newobj","text":"+ 3","patching_rect":[20.0,100.0,60.0,20.0]}}],
 "lines":[{"patchline":{"source":["obj-1",0],"destination":["obj-2",0]}},
          {"patchline":{"source":["obj-2",0],"destination":["obj-3",0]}}]}})");
  t_object *inner = nullptr;
  dictionary_getdictionary(doc, S("patcher"), &inner);
  if (given_away) g_jpatcher_disposable = (t_dictionary *)inner;
  /* ids are made unique per paste, so each paste's cords join its own boxes */
  jpatcher_pastefromdictionary((t_jpatcher *)p, doc);
  g_jpatcher_disposable = nullptr;
  object_free(doc);
  std::vector<float> reds;
  // Walks all the cords in p, not just those of this paste, so a second call on the same patcher
  // returns four values.
  for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l))
    reds.push_back(((t_jpatchline *)l)->color.red);
  return reds;
}

// Only the red part varies, as that is all cord_reds reads; the other three parts are fixed at 1.
void set_red(t_object *defaults, float red) {
  t_atom c[4];
  atom_setfloat(c, red);
  for (int i = 1; i < 4; i++) atom_setfloat(c + i, 1);
  object_attr_setvalueof(defaults, S("jpatcher_default_plcolor"), 4, c);
}
}  // namespace

TEST(PasteDefaults, EachPastesCordsTakeTheDefaultCordColourOfTheMoment) {
  // Both kinds of paste are tried, each with a fresh patcher, so cords from one cannot count in
  // the other.
  for (bool given_away : {false, true}) {
    SCOPED_TRACE(given_away ? "given away" : "kept");
    t_object *p = test_patcher();
    t_object *own = (t_object *)object_new_typed(S("nobox"), S("defaults"), 0, nullptr);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(object_method(own, S("initnameddefault"), S("jpatcher_default_plcolor")));
    object_obex_store(p, S("defaults"), own);
    set_red(own, 0.25f);
    EXPECT_EQ(cord_reds(p, given_away), (std::vector<float>{0.25f, 0.25f}));
    /* a later paste reads the colour again; the first cords keep theirs */
    set_red(own, 0.75f);
    std::vector<float> reds = cord_reds(p, given_away);
    // Sorting keeps the check free of the order in which older and newer cords are listed.
    std::sort(reds.begin(), reds.end());
    // The first two cords still have 0.25, so changing the default must not recolour cords already
    // made.
    EXPECT_EQ(reds, (std::vector<float>{0.25f, 0.25f, 0.75f, 0.75f}));
    object_free(p);
  }
}
