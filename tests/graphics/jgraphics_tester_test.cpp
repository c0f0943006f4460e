/* The drawing test box: every routine paints, the two image routines
   without an image paint nothing, and bad selections are ignored. */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/drawing/jgraphics_internal.h"
#include "graphics/drawing/jgraphics_tester.h"
#include "tests/support/box_fixture.h"

namespace {

// The count takes in each of the 16384 pixels whose alpha is not 0, whatever its colour. The new
// surface starts transparent, so an idle routine gives 0. The parameters come by value, so a call
// without them uses the defaults.
long painted(long routine, t_jgraphics_tester_params p = {}) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 128, 128);
  t_jgraphics *g = jgraphics_create(s);
  jgraphics_tester_paint_routine(routine, g, &p);
  long n = 0;
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++) n += s->image->getPixelAt(x, y).getAlpha() != 0;
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
  return n;
}

}  // namespace

TEST(JGraphicsTester, EveryRoutinePaintsButTheImageOnes) {
  for (long i = 0; i < JGRAPHICS_TESTER_ROUTINES; i++) {
    if (i == 8 || i == 9) EXPECT_EQ(painted(i), 0) << i;
    else EXPECT_GT(painted(i), 100) << i;
  }
  // 1L << 40 has 32 zero low bits: an index cut to 32 bits would become 0 and paint routine 0.
  for (long bad : {-1L, 30L, 1L << 40}) EXPECT_EQ(painted(bad), 0);
  t_jgraphics_tester_params p;
  p.param[0] = 40;  // a wider pen shows more
  EXPECT_GT(painted(0, p), painted(0));
}

TEST(JGraphicsTester, TheBoxSelectsItsRoutineAndIgnoresOthers) {
  zek_kernel_init();
  jgraphics_tester_initclass();
  ASSERT_NE(class_findbyname(gensym("box"), gensym("jgraphics_tester")), nullptr);
  t_object *patcher = test_patcher();
  t_object *box = (t_object *)newobject_sprintf(patcher, "@zekclass jgraphics_tester");
  ASSERT_NE(box, nullptr);
  t_rect r = {};
  object_attr_get_rect(box, gensym("patching_rect"), &r);
  EXPECT_EQ(r.width, 128);
  EXPECT_EQ(r.height, 128);
  auto paint = [&] {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 128, 128);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_tester_paint_box(box, g, 128, 128);
    long n = 0;
    // One column, x = 64, is sampled, so 128 means covered from top to bottom.
    for (int y = 0; y < 128; y++) n += s->image->getPixelAt(64, y).getAlpha() != 0;
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
    return n;
  };
  t_atom n;
  atom_setlong(&n, 8);
  object_method_typed(box, gensym("int"), 1, &n, nullptr);
  EXPECT_EQ(paint(), 0);
  atom_setlong(&n, 99);  // past the table: still 8
  object_method_typed(box, gensym("int"), 1, &n, nullptr);
  EXPECT_EQ(paint(), 0);
  atom_setsym(&n, gensym("rectangle"));
  object_method_typed(box, gensym("paintmeth"), 1, &n, nullptr);
  // The symbol picks a routine by name, and its rectangle crosses about 78 of the 128 rows at x =
  // 64.
  EXPECT_NEAR(paint(), 78, 2);

  /* a background pattern under the routine */
  auto send = [&](const char *msg, std::vector<double> nums, const char *sym = nullptr) {
    // A symbol, when given, goes in front of the numbers; with neither, the message is sent
    // without arguments.
    std::vector<t_atom> av;
    if (sym) av.push_back({}), atom_setsym(&av.back(), gensym(sym));
    for (double v : nums) av.push_back({}), atom_setfloat(&av.back(), v);
    object_method_typed(box, gensym(msg), (long)av.size(), av.data(), nullptr);
  };
  // Routine 8 paints nothing here, so the pixels counted below come from the background pattern
  // alone.
  atom_setlong(&n, 8);
  object_method_typed(box, gensym("int"), 1, &n, nullptr);
  send("setpattern", {}, "linear");
  send("addcolorstop", {0, 1, 0, 0, 1});
  send("addcolorstop", {1, 0, 0, 1, 1});
  EXPECT_EQ(paint(), 128);
  // With the stops gone, the three numbers of the next message must fill the box as a plain
  // colour.
  send("clearcolorstops", {});
  send("setpattern", {0, 0.5, 0});
  EXPECT_EQ(paint(), 128);
  send("setpattern", {}, "nonsense");  // refused: the solid colour stays
  EXPECT_EQ(paint(), 128);
  send("size", {64, 32});
  object_attr_get_rect(box, gensym("patching_rect"), &r);
  EXPECT_EQ(r.width, 64);
  EXPECT_EQ(r.height, 32);
  // The box is not freed separately: it was made inside this patcher.
  object_free(patcher);
}
