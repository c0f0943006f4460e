/* The drawing test box: every routine paints, the two image routines
   without an image paint nothing, bad selections are ignored, and "read"
   shows pictures and SVG drawings. */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/drawing/jgraphics_internal.h"
#include "patcher/jgraphics_tester.h"
#include "tests/support/solid_png.h"
#include "tests/support/box_fixture.h"

namespace {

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
  EXPECT_NEAR(paint(), 78, 2);

  /* a background pattern under the routine */
  auto send = [&](const char *msg, std::vector<double> nums, const char *sym = nullptr) {
    std::vector<t_atom> av;
    if (sym) av.push_back({}), atom_setsym(&av.back(), gensym(sym));
    for (double v : nums) av.push_back({}), atom_setfloat(&av.back(), v);
    object_method_typed(box, gensym(msg), (long)av.size(), av.data(), nullptr);
  };
  atom_setlong(&n, 8);
  object_method_typed(box, gensym("int"), 1, &n, nullptr);
  send("setpattern", {}, "linear");
  send("addcolorstop", {0, 1, 0, 0, 1});
  send("addcolorstop", {1, 0, 0, 1, 1});
  EXPECT_EQ(paint(), 128);
  send("clearcolorstops", {});
  send("setpattern", {0, 0.5, 0});
  EXPECT_EQ(paint(), 128);
  send("setpattern", {}, "nonsense");  // refused: the solid colour stays
  EXPECT_EQ(paint(), 128);
  send("size", {64, 32});
  object_attr_get_rect(box, gensym("patching_rect"), &r);
  EXPECT_EQ(r.width, 64);
  EXPECT_EQ(r.height, 32);
  object_free(patcher);
}

/* "read" shows a picture at its own size (or as the "image" background)
   and an SVG drawing; a missing file posts one line and keeps the old one. */
TEST(JGraphicsTester, ReadShowsAPictureOrAnSvgAndKeepsItOnFailure) {
  zek_kernel_init();
  jgraphics_tester_initclass();
  t_object *patcher = test_patcher();
  t_object *box = (t_object *)newobject_sprintf(patcher, "@zekclass jgraphics_tester");
  ASSERT_NE(box, nullptr);
  TempDir dir;
  std::string png = dir.file("red.png"), svg = dir.file("blue.svg");
  {
    ASSERT_EQ(zektest::write_solid_png(dir, "red.png", 16, 8, 1, 0, 0), 0);
    FILE *f = fopen(svg.c_str(), "w");
    ASSERT_TRUE(f);
    fputs("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\">"
          "<rect x=\"0\" y=\"0\" width=\"32\" height=\"32\" fill=\"#0000ff\"/></svg>", f);
    fclose(f);
  }
  auto read = [&](const std::string &file) {
    t_atom a;
    atom_setsym(&a, gensym(file.c_str()));
    object_method_typed(box, gensym("read"), 1, &a, nullptr);
  };
  auto pixel = [&](int x, int y) {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 128, 128);
    t_jgraphics *g = jgraphics_create(s);
    t_atom n;
    atom_setlong(&n, 8); /* a routine that paints nothing */
    object_method_typed(box, gensym("int"), 1, &n, nullptr);
    jgraphics_tester_paint_box(box, g, 128, 128);
    juce::Colour c = s->image->getPixelAt(x, y);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
    return c;
  };
  read(png);
  EXPECT_EQ(pixel(4, 4), juce::Colours::red);
  EXPECT_EQ(pixel(20, 4).getAlpha(), 0) << "at its own size";
  t_atom k;
  atom_setsym(&k, gensym("image"));
  object_method_typed(box, gensym("setpattern"), 1, &k, nullptr);
  EXPECT_EQ(pixel(100, 100), juce::Colours::red) << "the picture repeats as the background";
  read(dir.file("no_such_file.png"));
  EXPECT_EQ(pixel(4, 4), juce::Colours::red) << "a failed read keeps the picture";
  t_atom clear[4];
  for (t_atom &a : clear) atom_setfloat(&a, 0);
  object_method_typed(box, gensym("setpattern"), 4, clear, nullptr); /* a clear solid background */
  read(svg);
  EXPECT_EQ(pixel(30, 30).getBlue(), 255);
  EXPECT_EQ(pixel(4, 4).getRed(), 0) << "the SVG drawing replaced the picture";
  object_free(patcher);
}
