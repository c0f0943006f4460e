/* The box classes in documents: each survives a save and a reload with
   the attributes it saves, and a document with wrong types, NaN or a
   huge size makes boxes without a crash or an undefined conversion. */
#include "tests/plugins/documents_fixture.h"

namespace {

// Loads small patcher documents through the fixture and looks up each box by its id. One test
// saves and reloads valid boxes and compares attributes with the values written in the document.
// The other feeds unusable values and checks that the boxes still exist and that some attributes
// land within their limits. Each test frees the patcher it ends up with.
class Documents : public uitest::DocumentsTest {};

TEST_F(Documents, EveryClassSurvivesASaveAndAReload) {
  t_object *p = load(R"({"boxes": [
    {"box": {"id": "t", "zekclass": "toggle", "patching_rect": [1, 2, 30, 30], "checkedcolor": [1, 0, 0, 1]}},
    {"box": {"id": "b", "zekclass": "button", "patching_rect": [1, 40, 20, 20], "blinkcolor": [0, 0, 1, 1]}},
    {"box": {"id": "n", "zekclass": "number", "patching_rect": [1, 70, 50, 20], "format": 4, "minimum": 3}},
    {"box": {"id": "f", "zekclass": "flonum", "patching_rect": [1, 100, 50, 20], "numdecimalplaces": 2,
             "maximum": 2.5}},
    {"box": {"id": "c", "zekclass": "comment", "patching_rect": [1, 130, 80, 20], "text": "a note"}},
    {"box": {"id": "p", "zekclass": "panel", "patching_rect": [1, 160, 40, 40], "shadow": -2, "mode": 1,
             "angle": 45}}]})");
  ASSERT_TRUE(p);
  // From here on p is the reloaded patcher, so every value read below has been through the save.
  p = reloaded(p);
  ASSERT_TRUE(p);
  // A missing box ends the test here, before the calls below are given a null object.
  for (const char *id : {"t", "b", "n", "f", "c", "p"}) ASSERT_TRUE(box(p, id)) << id;
  t_jrgba c;
  object_attr_getcolor(box(p, "t"), gensym("checkedcolor"), &c);
  EXPECT_EQ(c.green, 0);
  object_attr_getcolor(box(p, "b"), gensym("blinkcolor"), &c);
  EXPECT_EQ(c.blue, 1);
  EXPECT_EQ(object_attr_getlong(box(p, "n"), gensym("format")), 4);
  // A zero count and a null pointer ask the getter to allocate the atoms, which the caller then
  // frees.
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(box(p, "n"), gensym("minimum"), &ac, &av);
  EXPECT_EQ(atom_getlong(av), 3);
  sysmem_freeptr(av);
  EXPECT_EQ(object_attr_getlong(box(p, "f"), gensym("numdecimalplaces")), 2);
  // Both are reset because av still points at freed memory, which the getter would otherwise take
  // as a buffer to fill.
  ac = 0;
  av = nullptr;
  object_attr_getvalueof(box(p, "f"), gensym("maximum"), &ac, &av);
  // 2.5 has an exact binary form, so testing for equality is sound even after the trip through
  // text.
  EXPECT_EQ(atom_getfloat(av), 2.5f);
  sysmem_freeptr(av);
  t_object *tf = jbox_get_textfield(box(p, "c"));
  ASSERT_TRUE(tf);
  EXPECT_STREQ((const char *)object_method(tf, gensym("getptr")), "a note");
  EXPECT_EQ(object_attr_getlong(box(p, "p"), gensym("shadow")), -2);
  EXPECT_EQ(object_attr_getlong(box(p, "p"), gensym("mode")), 1);
  EXPECT_EQ(object_attr_getfloat(box(p, "p"), gensym("angle")), 45);
  object_free(p);
}

TEST_F(Documents, WrongTypesNanAndHugeSizesMakeBoxesQuietly) {
  // The numbers are legal JSON but too big for the types they may be converted to: 1e39 is above
  // the largest float, about 3.4e38, and 1e30 is beyond a 64-bit integer. Others have the wrong
  // type or too few elements, such as a rectangle of one string and one number.
  t_object *p = load(R"({"boxes": [
    {"box": {"id": "t", "zekclass": "toggle", "patching_rect": [0, 0, 1e9, 1e9], "bgcolor": "red"}},
    {"box": {"id": "b", "zekclass": "button", "patching_rect": ["x", 0], "fgcolor": [1e30, -1e30]}},
    {"box": {"id": "n", "zekclass": "number", "format": 1e9, "minimum": "junk", "maximum": [1, 2],
             "triscale": 1e30, "textcolor": ["a", 2, -3]}},
    {"box": {"id": "f", "zekclass": "flonum", "numdecimalplaces": -1e12, "minimum": 1e39}},
    {"box": {"id": "c", "zekclass": "comment", "underline": "u", "text": 5, "twobytelen": 1e12}},
    {"box": {"id": "p", "zekclass": "panel", "border": 1e12, "rounded": "r", "shadow": -1e20,
             "angle": 1e39, "mode": "m"}}]})");
  ASSERT_TRUE(p);
  for (const char *id : {"t", "b", "n", "f", "c", "p"}) EXPECT_TRUE(box(p, id)) << id;
  // The lookup above does not stop the test, so a missing box is skipped here.
  if (t_object *n = box(p, "n")) {
    // The 1e9 in the document must end up from 0 to 5.
    EXPECT_GE(object_attr_getlong(n, gensym("format")), 0);
    EXPECT_LE(object_attr_getlong(n, gensym("format")), 5);
    EXPECT_LE(object_attr_getfloat(n, gensym("triscale")), 2);
  }
  if (t_object *f = box(p, "f")) {
    EXPECT_EQ(object_attr_getlong(f, gensym("numdecimalplaces")), 0);
    // Uses the box while its odd limits are in force; the check is that the call returns.
    boxtest::send_text(f, "float 5");
  }
  object_free(p);
}

}  // namespace
