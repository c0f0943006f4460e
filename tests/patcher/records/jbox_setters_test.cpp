/* Box setters: unique scripting names, palette colours, the presentation
   switch, font faces and the attribute refusals. */
#include <gtest/gtest.h>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"

namespace {
t_symbol *S(const char *s) { return gensym(s); }
// The dictionary parser does the splitting into atoms, so "3" reaches the attribute as one number
// and "1. 0. 0." as three. The dictionary is freed only after the attribute call, because av was
// got from it and is still being read there.
t_zek_err set(t_jbox *b, const char *attr, const char *text) {
  t_dictionary *d = dictionary_sprintf("@v %s", text);
  long ac = 0;
  t_atom *av = nullptr;
  dictionary_getatoms(d, S("v"), &ac, &av);
  t_zek_err err = object_attr_setvalueof(b, S(attr), ac, av);
  object_free(d);
  return err;
}

/* A box of a test class with the given box flags, made in the patcher. */
t_jbox *new_testbox(t_object *p, const char *name, long flags) {
  // The class has to exist before "newobject" looks it up by its name in the dictionary.
  testbox_class(name, flags);
  t_dictionary *d = dictionary_sprintf("@zekclass %s", name);
  // rv starts zeroed, so it holds no stack garbage if no box comes back; the callers check the
  // result for null.
  t_atom a, rv = {};
  atom_setobj(&a, d);
  jpatcher_newobject((t_jpatcher *)p, S("newobject"), 1, &a, &rv);
  object_free(d);
  return (t_jbox *)atom_getobj(&rv);
}
}  // namespace

TEST(BoxSetters, ScriptingNamesStayUnique) {
  t_object *p = test_patcher();
  RecordingView view(p);
  t_jbox *a = iobox(p, 0, 0, 40, 20), *b = iobox(p, 0, 0, 40, 20), *c = iobox(p, 0, 0, 40, 20);
  set(a, "varname", "foo");
  set(b, "varname", "foo");
  EXPECT_STREQ(b->b_varname->s_name, "foo[1]");
  set(c, "varname", "foo[1]");
  EXPECT_STREQ(c->b_varname->s_name, "foo[2]") << "never foo[1][1]";
  EXPECT_EQ(jpatcher_getnamedbox((t_jpatcher *)p, S("foo[2]")), (t_object *)c);
  // Drops what the earlier namings sent, so the checks below see only what box a causes.
  view.heard.clear();
  set(a, "varname", "foo");
  EXPECT_TRUE(view.heard.empty()) << "its own name: no change";
  set(a, "varname", "bar");
  // Stops the test here if fewer messages came, since the next lines index both entries.
  ASSERT_EQ(view.heard.size(), 2u);
  EXPECT_EQ(view.heard[0], "boxnotify varname_unset");
  EXPECT_EQ(view.heard[1], "boxnotify varname_set");
  EXPECT_EQ(jpatcher_getnamedbox((t_jpatcher *)p, S("foo")), nullptr);
  EXPECT_EQ(jpatcher_getnamedbox((t_jpatcher *)p, S("bar")), (t_object *)a);
  object_free(p);
}

TEST(BoxSetters, PaletteColours) {
  t_object *p = test_patcher();
  t_jbox *b = new_testbox(p, "colourbox", JBOX_COLOR);
  ASSERT_NE(b, nullptr);
  // One number picks a palette entry, three numbers are the components themselves. Entry 3 is 204,
  // 140, 140 out of 255, and -1 gives the same white as 16.
  struct {
    const char *value;
    double r, g, bl;
  } cases[] = {{"3", 204 / 255.0, 140 / 255.0, 140 / 255.0}, {"16", 1, 1, 1}, {"-1", 1, 1, 1}, {"1. 0. 0.", 1, 0, 0}};
  for (auto &k : cases) {
    // Transparent black matches no row, so a setter that did nothing would show, and the alpha of
    // 1 must come from the setter.
    b->b_color = {0, 0, 0, 0};
    EXPECT_EQ(set(b, "color", k.value), 0);
    EXPECT_NEAR(b->b_color.red, k.r, 1e-6) << k.value;
    EXPECT_NEAR(b->b_color.green, k.g, 1e-6) << k.value;
    EXPECT_NEAR(b->b_color.blue, k.bl, 1e-6) << k.value;
    EXPECT_EQ(b->b_color.alpha, 1) << k.value;
  }
  // Two numbers are neither an index nor a colour.
  EXPECT_EQ(set(b, "color", "1. 0."), -1);
  object_free(p);
}

TEST(BoxSetters, PresentationCopiesAndClearsItsRect) {
  t_object *p = test_patcher();
  RecordingView view(p);
  t_jbox *b = iobox(p, 10, 20, 40, 30);
  view.heard.clear();
  set(b, "presentation", "1");
  // Switching on copied the patching rect 10, 20, 40, 30.
  EXPECT_DOUBLE_EQ(b->b_presentation_rect.x, 10);
  EXPECT_DOUBLE_EQ(b->b_presentation_rect.height, 30);
  set(b, "presentation", "1");
  // Still one, though the switch was set to 1 twice: the repeat is no change.
  EXPECT_EQ(view.count("boxnotify presentation"), 1);
  set(b, "presentation", "0");
  EXPECT_DOUBLE_EQ(b->b_presentation_rect.width, 0);
  EXPECT_EQ(object_attr_setvalueof(b, S("presentation"), 0, nullptr), -1);
  object_free(p);
}

TEST(BoxSetters, FontFaceNames) {
  t_object *p = test_patcher();
  t_jbox *b = new_testbox(p, "fontfacebox", JBOX_FONTATTR);
  ASSERT_NE(b, nullptr);
  // The faces add up as bits: 1 for bold, 2 for italic, 3 for both. The quoted row is a single
  // symbol with a blank in it, which is no face name; it follows a 3, so its 0 shows that an
  // unknown name clears the old face.
  struct {
    const char *value;
    long face;
  } cases[] = {{"bold", 1}, {"italic", 2}, {"bold_italic", 3}, {"\"bold italic\"", 0}, {"2", 2}};
  for (auto &k : cases) {
    set(b, "fontface", k.value);
    EXPECT_EQ(b->b_fontface, k.face) << k.value;
  }
  set(b, "fontsize", "12");
  EXPECT_DOUBLE_EQ(b->b_fontsize, 12) << "a current document's size is kept";
  object_free(p);
}
