/* A box's font: its fontface attribute as weight and slant, and the font
   made from its name, face and size. */
#include <gtest/gtest.h>

#include "graphics/text/jfont_internal.h"
#include "tests/support/box_fixture.h"

TEST(BoxFont, FontFaceGivesWeightAndSlant) {
  testbox_class("fontbox", JBOX_FONTATTR);
  t_object *p = test_patcher();
  // The face is a pair of bits: bit 0 gives weight 1 and bit 1 gives slant 1, so 3 is both bold
  // and italic.
  struct Case {
    long face, weight, slant;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
  for (const Case &c : cases) {
    char text[128];
    snprintf(text, sizeof text, "@zekclass fontbox @fontname Courier @fontsize 15 @fontface %ld", c.face);
    t_object *b = (t_object *)newobject_sprintf(p, "%s", text);
    ASSERT_TRUE(b);
    // Both start at -1 so that a value the call leaves unwritten cannot pass for a 0. The slant
    // comes back twice, as the return value and through the pointer.
    long w = -1, s = -1;
    EXPECT_EQ(jbox_fontface_to_weight_slant(b, &w, &s), c.slant);
    EXPECT_EQ(w, c.weight);
    EXPECT_EQ(s, c.slant);
    EXPECT_EQ(jbox_get_font_weight(b), c.weight);
    EXPECT_EQ(jbox_get_font_slant(b), c.slant);
    t_jfont *f = jbox_createfont(b);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->font.getTypefaceName(), "Liberation Mono");
    EXPECT_FLOAT_EQ(f->font.getHeightInPoints(), 15);
    EXPECT_EQ(f->font.isBold(), c.weight == 1);
    EXPECT_EQ(f->font.isItalic(), c.slant == 1);
    jfont_destroy(f);
  }
  EXPECT_EQ(jbox_createfont(nullptr), nullptr);
  object_free(p);
}
