/* The text button and the slider box in documents: each survives a save
   and a reload with the attributes it saves, bad values make boxes
   quietly, and an old text patcher's slider line becomes attributes. */
#include "plugins/barfield/barfield.h"
#include "plugins/wordkey/wordkey.h"
#include "tests/plugins/documents_fixture.h"

namespace {

// Builds wordkey and barfield boxes from document text or from an old argument line, then reads
// their struct fields directly to see what was stored. The JSON tests load a patcher and find its
// boxes by id; the first also passes it through a save and a reload before looking. The last test
// skips JSON and hands the parsed line to the patcher's "user" class. The box pointers are used
// only while their patcher exists, and freeing the patcher ends each test.
class Documents2 : public uitest::DocumentsTest {};

TEST_F(Documents2, BothClassesSurviveASaveAndAReload) {
  t_object *p = load(R"({"boxes": [
    {"box": {"id": "w", "zekclass": "wordkey", "patching_rect": [1, 2, 120, 24], "mode": 1, "text": "play 1 2",
             "texton": "stop", "outputmode": 0, "truncate": 2, "tosymbol": 0, "bgoncolor": [1, 0, 0, 1],
             "blinktime": 300, "rounded": 4.5}},
    {"box": {"id": "f", "zekclass": "barfield", "patching_rect": [1, 40, 200, 100], "size": 12,
             "setminmax": [0, 127], "setstyle": 1, "settype": 0, "orientation": 0, "candycane": 3,
             "border_top": 0, "spacing": 2, "slidercolor": [0, 0, 1, 1], "candicane3": [0, 1, 0, 1]}}]})");
  ASSERT_TRUE(p);
  // The boxes are looked up only after this, so the fields checked belong to the reloaded patcher.
  p = reloaded(p);
  ASSERT_TRUE(p);
  auto *w = (wordkey::t_jwordkey *)box(p, "w");
  auto *f = (barfield::t_barfield *)box(p, "f");
  ASSERT_TRUE(w);
  ASSERT_TRUE(f);
  EXPECT_EQ(w->mode, 1);
  EXPECT_STREQ(w->text->s_name, "play 1 2");
  EXPECT_STREQ(w->texton->s_name, "stop");
  EXPECT_EQ(w->outputmode, 0);
  EXPECT_EQ(w->truncate, 2);
  EXPECT_EQ(w->tosymbol, 0);
  EXPECT_EQ(w->blinktime, 300);
  EXPECT_EQ(w->rounded, 4.5);
  EXPECT_EQ(w->bgoncolor.red, 1);
  EXPECT_EQ(w->bgoncolor.green, 0);
  EXPECT_EQ(w->state, 0) << "the state is not saved";
  EXPECT_EQ(f->size, 12);
  EXPECT_EQ(f->rangemax, 127);
  // The document's setstyle 1 is stored as 11, inside the 10 to 15 range that the bad-value test
  // also expects.
  EXPECT_EQ(f->setstyle, 11);
  EXPECT_TRUE(f->drawbars);
  EXPECT_EQ(f->settype, 0);
  EXPECT_EQ(f->orientation, 0);
  EXPECT_EQ(f->candycane, 3);
  EXPECT_EQ(f->border_top, 0);
  // border_left is not in the document and keeps 1, which shows that border_top's 0 was applied to
  // that side alone.
  EXPECT_EQ(f->border_left, 1);
  EXPECT_EQ(f->spacing, 2);
  EXPECT_EQ(f->slidercolor.blue, 1);
  // The attribute candicane3 lands in element 1 of the array, so the index is the attribute's
  // number less two.
  EXPECT_EQ(f->candicane[1].green, 1);
  object_free(p);
}

TEST_F(Documents2, BadValuesMakeBoxesQuietly) {
  t_object *p = load(R"({"boxes": [
    {"box": {"id": "w", "zekclass": "wordkey", "mode": 1e12, "text": [1, 2], "texton": 1e30, "blinktime": -5,
             "border": -1e20, "align": "x", "fontlink": 1, "spacing_x": 1e300}},
    {"box": {"id": "f", "zekclass": "barfield", "size": 1e12, "setminmax": ["a", "b"], "setstyle": 1e30,
             "candycane": -1e12, "thickness": -5, "border": 1e9, "orientation": "v"}}]})");
  ASSERT_TRUE(p);
  auto *w = (wordkey::t_jwordkey *)box(p, "w");
  auto *f = (barfield::t_barfield *)box(p, "f");
  ASSERT_TRUE(w);
  ASSERT_TRUE(f);
  // Where only a range is checked, any value inside it passes; blinktime, candycane and thickness
  // must land exactly on 20, 1 and 1.
  EXPECT_GE(w->mode, 0);
  EXPECT_LE(w->mode, 2);
  EXPECT_EQ(w->blinktime, 20);
  EXPECT_GE(w->border, 0);
  EXPECT_GE(f->size, 1);
  EXPECT_LE(f->size, 32767);
  EXPECT_GE(f->setstyle, 10);
  EXPECT_LE(f->setstyle, 15);
  EXPECT_EQ(f->candycane, 1);
  EXPECT_EQ(f->thickness, 1);
  // Nothing is compared after these messages: the boxes only have to handle them with the values
  // they ended up with.
  boxtest::send_text((t_object *)w, "bang");
  boxtest::send_text((t_object *)f, "list 1 2 3");
  object_free(p);
}

TEST_F(Documents2, AnOldSliderLineBecomesAttributes) {
  t_object *p = test_patcher();
  ASSERT_TRUE(p);
  /* vertical Bar, integer output, continuous data, peaks, all four borders */
  std::vector<t_atom> av = boxtest::parse("barfield 10 20 60 120 0 127 8 2913 63 1 2 3 4 5 1");
  auto *f = (barfield::t_barfield *)jpatcher_newinstance((t_jpatcher *)p, gensym("user"), (long)av.size(), av.data());
  ASSERT_TRUE(f);
  t_rect r;
  jbox_get_patching_rect((t_object *)f, &r);
  EXPECT_EQ(r.x, 10);
  // The third and fourth numbers are a width and a height, not a far corner, which would have
  // given 50 by 100.
  EXPECT_EQ(r.width, 60);
  EXPECT_EQ(r.height, 120);
  EXPECT_EQ(f->rangemin, 0);
  EXPECT_EQ(f->rangemax, 127);
  EXPECT_EQ(f->size, 8);
  // 2913 is 11 * 256 + 6 * 16 + 1. The style and orientation digits are stored as they are, but
  // the type digit 6 becomes settype 0.
  EXPECT_EQ(f->setstyle, 11) << "0xB61: style 11, type 6, orientation 1";
  EXPECT_EQ(f->settype, 0);
  EXPECT_EQ(f->orientation, 1);
  EXPECT_EQ(f->contdata, 1);
  EXPECT_EQ(f->drawpeaks, 1);
  EXPECT_EQ(f->border_left + f->border_right + f->border_top + f->border_bottom, 4);
  EXPECT_EQ(f->is_signed, 1);
  // The differing numbers 2, 3, 4 and 5 in the line show which argument reaches which field, so a
  // swapped pair would fail.
  EXPECT_EQ(f->spacing, 2);
  EXPECT_EQ(f->thickness, 3);
  EXPECT_EQ(f->candycane, 4);
  EXPECT_EQ(f->ghostbar, 5);
  EXPECT_EQ(f->compatibility, 1);
  object_free(p);
}

}  // namespace
