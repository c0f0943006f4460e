/* Patterns, sources, the colour transform, colours and the colour
   attribute setters. */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/drawing/jgraphics_internal.h"
#include "tests/support/console_capture.h"

namespace {

// Runs the drawing calls on small ARGB images and checks the result in two ways: by reading pixels
// back, and by looking into the context's current state. Most pattern tests build a pattern, make
// it the source, paint, and drop their own hold on it. The context goes before the surface it
// draws on, so a surface outlives its context within the helper. The colour record tests need no
// surface; the attribute test registers a small class once and then works through the attribute
// calls by name.
struct Ctx {
  t_jsurface *surface;
  t_jgraphics *g;
  explicit Ctx(int w = 20, int h = 20) {
    surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
    g = jgraphics_create(surface);
  }
  ~Ctx() {
    jgraphics_destroy(g);
    jgraphics_surface_destroy(surface);
  }
  juce::Colour at(int x, int y) const { return surface->image->getPixelAt(x, y); }
};

}  // namespace

TEST(JPattern, ColoursConvertChannelByChannel) {
  struct Case {
    double r, g, b, a;
    juce::uint8 R, G, B, A;
  };
  // Values are clamped to 0..1 before scaling, with NaN counted as 0. Halves round up: 0.5 * 255 =
  // 127.5 becomes 128.
  const Case cases[] = {
      {-0.5, 2, -1, 0.5, 0, 255, 0, 128},
      {NAN, INFINITY, -INFINITY, 1, 0, 255, 0, 255},
      {0.2, 0.4, 0.6, 1, 51, 102, 153, 255},
  };
  for (const Case &c : cases) {
    juce::Colour col = juce_color_from_doubles(c.r, c.g, c.b, c.a);
    EXPECT_EQ(col.getRed(), c.R);
    EXPECT_EQ(col.getGreen(), c.G);
    EXPECT_EQ(col.getBlue(), c.B);
    EXPECT_EQ(col.getAlpha(), c.A);
  }
  // 51 / 255 is exactly one fifth, so a division in doubles lands on the literal 0.2 and an exact
  // comparison holds; going through single floats would miss it.
  t_jrgba back = jrgba_from_juce_color(juce::Colour((juce::uint8)255, (juce::uint8)0, (juce::uint8)51, (juce::uint8)255));
  EXPECT_EQ(back.red, 1);
  EXPECT_EQ(back.blue, 0.2);
}

TEST(JPattern, ColourTransformAppliesToLaterSolidSources) {
  Ctx c;
  jgraphics_save(c.g);
  // The scale comes first and the offset is added to its result: 1 * 0.5 + 0.25 = 0.75, which
  // rounds to 191 of 255. The transform has to be in place before the source is set.
  jgraphics_scale_source_rgba(c.g, 0.5, 1, 1, 1);
  jgraphics_translate_source_rgba(c.g, 0.25, 0, 0, 0);
  jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
  auto *solid = c.g->state->source;
  EXPECT_EQ(jgraphics_pattern_get_type(solid), JGRAPHICS_PATTERN_TYPE_SOLID);
  EXPECT_EQ(c.g->state->color.getRed(), juce::roundToIntAccurate(0.75 * 255));
  // A second scale multiplies the one in force, 0.5 * 0.5 = 0.25, instead of replacing it. The
  // restore below then brings back the identity that was current at the save.
  jgraphics_scale_source_rgba(c.g, 0.5, 1, 1, 1);
  EXPECT_EQ(c.g->state->color_transform.red_scale, 0.25);
  jgraphics_restore(c.g);
  EXPECT_EQ(c.g->state->color_transform.red_scale, 1);
  EXPECT_EQ(c.g->state->color_transform.red_offset, 0);
}

TEST(JPattern, SolidOpacityIsPerRequest) {
  Ctx c;
  jgraphics_set_source_rgb(c.g, 1, 0, 0);
  // The 0.5 belongs to this one paint. If it stuck to the solid source, the fill that follows
  // would come out translucent instead of opaque red.
  jgraphics_paint_with_alpha(c.g, 0.5);
  EXPECT_NEAR(c.at(0, 0).getAlpha(), 128, 1);
  jgraphics_rectangle(c.g, 10, 10, 5, 5);
  jgraphics_fill(c.g);
  EXPECT_EQ(c.at(12, 12), juce::Colour(0xffff0000));
}

TEST(JPattern, SurfacePatternFollowsTheUserTransformAtTheTimeItIsSet) {
  t_jsurface *src = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 20, 20);
  t_jgraphics *sg = jgraphics_create(src);
  // Only columns 0 and 1 of the source image become blue, so the place where they land shows which
  // transform the pattern took.
  jgraphics_set_source_rgb(sg, 0, 0, 1);
  jgraphics_rectangle(sg, 0, 0, 2, 20);
  jgraphics_fill(sg);
  jgraphics_destroy(sg);

  Ctx c;
  jgraphics_translate(c.g, 3, 0);
  t_jpattern *p = jgraphics_pattern_create_for_surface(src);
  jgraphics_set_source(c.g, p);
  jgraphics_identity_matrix(c.g);
  jgraphics_set_source(c.g, p);  // already the source: the stored transform stays
  jgraphics_paint(c.g);
  // The two blue columns sit at 3 and 4, moved by the translation of 3. Had the second set_source
  // taken up the identity matrix, they would be at 0 and 1.
  EXPECT_EQ(c.at(2, 5).getAlpha(), 0);
  EXPECT_EQ(c.at(3, 5), juce::Colour(0xff0000ff));
  EXPECT_EQ(c.at(4, 5), juce::Colour(0xff0000ff));
  EXPECT_EQ(c.at(5, 5).getAlpha(), 0);
  jgraphics_pattern_destroy(p);
  jgraphics_surface_destroy(src);
}

TEST(JPattern, GradientsAndTheirStops) {
  t_jpattern *solid = jgraphics_pattern_create_rgba(1, 0, 0, 1);
  // Only gradients take stops; on a solid pattern the call must change neither its type nor its
  // colour kind.
  jgraphics_pattern_add_color_stop_rgba(solid, 0.5, 0, 1, 0, 1);  // ignored
  EXPECT_EQ(jgraphics_pattern_get_type(solid), JGRAPHICS_PATTERN_TYPE_SOLID);
  EXPECT_EQ(jgraphics_pattern_get_extend(solid), JGRAPHICS_EXTEND_NONE);
  jgraphics_pattern_destroy(solid);

  Ctx c(40, 40);
  /* one circle at the first centre, radius the distance of the centres */
  t_jpattern *radial = jgraphics_pattern_create_radial(20, 20, 3, 20, 40, 7);
  EXPECT_EQ(jgraphics_pattern_get_type(radial), JGRAPHICS_PATTERN_TYPE_RADIAL);
  EXPECT_EQ(jgraphics_pattern_get_extend(radial), JGRAPHICS_EXTEND_PAD);
  jgraphics_pattern_set_extend(radial, JGRAPHICS_EXTEND_REPEAT);
  EXPECT_EQ(jgraphics_pattern_get_extend(radial), JGRAPHICS_EXTEND_REPEAT);
  jgraphics_pattern_add_color_stop_rgba(radial, 0, 1, 0, 0, 1);
  jgraphics_pattern_add_color_stop_rgba(radial, 1, 0, 0, 1, 1);
  jgraphics_set_source(c.g, radial);
  jgraphics_paint(c.g);
  // The centres are 20 apart, so the gradient ends 20 pixels from (20, 20); the radii 3 and 7 play
  // no part. Pixel (30, 20) is 10 away, half of the range, which gives red near 128.
  EXPECT_GT(c.at(20, 20).getRed(), 240);
  EXPECT_EQ(c.at(1, 1), juce::Colour(0xff0000ff));  // beyond the end: the end colour, not repeated
  EXPECT_NEAR(c.at(30, 20).getRed(), 128, 8);
  jgraphics_pattern_destroy(radial);

  t_jpattern *linear = jgraphics_pattern_create_linear(0, 0, 10, 0);
  EXPECT_EQ(jgraphics_pattern_get_type(linear), JGRAPHICS_PATTERN_TYPE_LINEAR);
  jgraphics_pattern_add_color_stop_rgba(linear, 0, 0, 0, 0, 1);
  jgraphics_pattern_add_color_stop_rgba(linear, 1, 1, 1, 1, 1);
  t_jmatrix m;
  // User x 20 becomes pattern x 5, the middle of the 0..10 gradient, hence about 128. Pixel 39
  // maps to nearly 9.9 of 10, so it is almost white but not quite. Applied the other way round,
  // the matrix would put both pixels past the end, at full white.
  jgraphics_matrix_init_scale(&m, 0.25, 1);  // pattern space is user space scaled down
  jgraphics_pattern_set_matrix(linear, &m);
  jgraphics_set_source(c.g, linear);
  jgraphics_paint(c.g);
  EXPECT_NEAR(c.at(20, 5).getRed(), 128, 8);
  EXPECT_GT(c.at(39, 5).getRed(), 245);
  EXPECT_LT(c.at(39, 5).getRed(), 252);
  jgraphics_pattern_destroy(linear);
}

TEST(JPattern, FastCallsUseTheLastSolidColourNotThePattern) {
  Ctx c;
  jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
  t_jpattern *grad = jgraphics_pattern_create_linear(0, 0, 20, 0);
  jgraphics_pattern_add_color_stop_rgba(grad, 0, 0, 1, 0, 1);
  jgraphics_pattern_add_color_stop_rgba(grad, 1, 0, 0, 1, 1);
  // Setting a gradient leaves the remembered solid colour alone. The fast fill reads that colour,
  // so the pixel is the red set before, not a mix of green and blue.
  jgraphics_set_source(c.g, grad);
  jgraphics_pattern_destroy(grad);
  jgraphics_rectangle_fill_fast(c.g, 2, 2, 5, 5);
  EXPECT_EQ(c.at(3, 3), juce::Colour(0xffff0000));
}

TEST(JPattern, SharedCheckerboardAndBadIndex) {
  ConsoleCapture console;
  Ctx c(8, 8);
  // An index without a pattern is reported once and the current source stays, here still a solid
  // one.
  jgraphics_set_source_shared(c.g, 5);
  EXPECT_EQ(console.texts(), std::vector<std::string>{"jgraphics_set_source_shared: no shared pattern 5"});
  EXPECT_EQ(jgraphics_pattern_get_type(c.g->state->source), JGRAPHICS_PATTERN_TYPE_SOLID);
  jgraphics_init();
  jgraphics_set_source_shared(c.g, 0);
  EXPECT_EQ(jgraphics_pattern_get_type(c.g->state->source), JGRAPHICS_PATTERN_TYPE_SURFACE);
  jgraphics_paint(c.g);
  // The squares are one pixel each: black where x + y is even, white where it is odd.
  EXPECT_EQ(c.at(0, 0), juce::Colour(0xff000000));
  EXPECT_EQ(c.at(1, 0), juce::Colour(0xffffffff));
  EXPECT_EQ(c.at(0, 1), juce::Colour(0xffffffff));
  EXPECT_EQ(c.at(1, 1), juce::Colour(0xff000000));
}

TEST(JPattern, ImageTileBleedsNeighboursAndIsCapped) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
  s->image->clear(s->image->getBounds(), juce::Colours::white);
  t_jpattern *p = jgraphics_pattern_create_for_surface(s);
  t_jmatrix m;
  // The matrix maps user space to pattern space, so halving makes each 4-pixel tile cover 8
  // pixels. Tiles therefore meet between columns 7 and 8, and 0 and 15 are the outer edges.
  jgraphics_matrix_init_scale(&m, 0.5, 0.5);  // drawn twice as large
  jgraphics_pattern_set_matrix(p, &m);
  Ctx c(16, 16);
  jgraphics_set_source(c.g, p);
  jgraphics_paint(c.g);
  // Smoothing at a tile edge must take in the neighbouring tile's pixels. If it blended with
  // emptiness instead, alpha would fall below 250 there.
  for (int x : {0, 7, 8, 15}) EXPECT_GE(c.at(x, 8).getAlpha(), 250) << x;  // no seams at the tile edges

  // Uncapped, the tile would be 4 / 1e-6 = 4,000,000 pixels each way. The brush stops at 16384 *
  // 64 = 1,048,576 pixels, which is 2^20.
  jgraphics_matrix_init_scale(&m, 1e-6, 1e-6);
  jgraphics_pattern_set_matrix(p, &m);
  // The brush is reached through the pattern and not freed here, so it is examined before the
  // pattern is destroyed.
  juce::FillType *brush = p->getBrush({}, 1);
  ASSERT_TRUE(brush->isTiledImage());
  EXPECT_EQ(brush->image.getWidth(), 16384);
  EXPECT_EQ(brush->image.getHeight(), 64);  // 2^20 pixels at most
  jgraphics_pattern_destroy(p);
  jgraphics_surface_destroy(s);
}

TEST(JRgba, RecordFunctionsAndAtoms) {
  t_jrgba a, b;
  jrgba_set(&a, 0.1, 0.2, 0.3, 0.4);
  jrgba_copy(&b, &a);
  EXPECT_EQ(jrgba_compare(&a, &b), 1);
  b.alpha = 1;
  EXPECT_EQ(jrgba_compare(&a, &b), 0);
  // A null record compares as different, and so does a record holding NaN, even with itself: the
  // comparison goes by value and takes no shortcut for equal pointers.
  EXPECT_EQ(jrgba_compare(&a, nullptr), 0);
  t_jrgba n = {NAN, 0, 0, 0};
  EXPECT_EQ(jrgba_compare(&n, &n), 0);
  // A null destination must be tolerated; reaching the next line is the whole check.
  jrgba_copy(nullptr, &a);

  t_jrgba wide = {-1, 0.5, 2, 7};
  jgraphics_clip_rgba(&wide);
  EXPECT_EQ(wide.red, 0);
  EXPECT_EQ(wide.green, 0.5);
  EXPECT_EQ(wide.blue, 1);
  EXPECT_EQ(wide.alpha, 1);

  t_atom av[4];
  jrgba_to_atoms(&a, av);
  // Atoms hold single floats, so a double loses precision on the way: 0.4 comes back as 0.4f, and
  // comparing with plain 0.4 would fail.
  EXPECT_EQ(atom_getfloat(av + 3), 0.4f);
  t_jrgba c = {9, 9, 9, 9};
  // Fewer than three atoms is an error that leaves the record as it was, so the 9s survive. Three
  // are enough, and alpha then becomes 1.
  EXPECT_EQ(atoms_to_jrgba(2, av, &c), -1);
  EXPECT_EQ(c.red, 9);
  EXPECT_EQ(atoms_to_jrgba(3, av, &c), 0);
  EXPECT_EQ(c.red, (double)0.1f);
  EXPECT_EQ(c.alpha, 1);
}

namespace {

// The attributes below reach these fields by byte offset. A colour takes four doubles in a row,
// while single has room for just one.
struct ColourBox {
  t_object ob;
  double color[4];
  double bgcolor[4];
  double single;
};

// Registers the class on the first call and returns the same pointer afterwards. The constructor
// looks the class up by name, so registration has to come before the first object is made.
t_class *colour_class() {
  static t_class *c = nullptr;
  if (c) return c;
  zek_kernel_init();
  c = class_new("jgraphics_colourbox", (method)(void *(*)(void))[]() -> void * {
        return object_alloc(class_findbyname(gensym("nobox"), gensym("jgraphics_colourbox")));
      },
                nullptr, sizeof(ColourBox), nullptr, 0);
  class_addattr(c, attr_offset_array_new("color", gensym("float64"), 4, 0, nullptr, (method)jgraphics_attr_setrgba, 0,
                                         offsetof(ColourBox, color)));
  class_addattr(c, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(ColourBox, bgcolor)));
  // The offset names color, but the alias parsed below points to bgcolor, and that is where values
  // written to oldcolor must arrive.
  class_addattr(c, attr_offset_array_new("oldcolor", gensym("float64"), 4, 0, nullptr,
                                         (method)jgraphics_attr_setrgb_alias, 0, offsetof(ColourBox, color)));
  class_attr_addattr_parse(c, "oldcolor", "alias", gensym("symbol"), 0, "bgcolor");
  // Pairs a one-double field with the four-channel setter on purpose, so the test can show that
  // the setter refuses it.
  class_addattr(c, attr_offset_new("single", gensym("float64"), 0, nullptr, (method)jgraphics_attr_setrgba,
                                   offsetof(ColourBox, single)));
  class_register(gensym("nobox"), c);
  return c;
}

}  // namespace

TEST(JRgba, ColourAttributeSetters) {
  colour_class();
  ConsoleCapture console;
  auto *x = (ColourBox *)object_new(gensym("nobox"), gensym("jgraphics_colourbox"));
  ASSERT_NE(x, nullptr);
  t_atom av[4];
  atom_setfloat(av, 0.5);
  atom_setfloat(av + 1, 0.25);
  object_attr_setvalueof(x, gensym("color"), 2, av);
  EXPECT_EQ(x->color[0], 0.5);
  EXPECT_EQ(x->color[1], 0.25);
  EXPECT_EQ(x->color[2], 0);  // missing channels 0, missing alpha 1
  EXPECT_EQ(x->color[3], 1);

  t_jrgba got = {0, 0, 0, 0};
  EXPECT_EQ(object_attr_getjrgba(x, gensym("color"), &got), 0);
  EXPECT_EQ(got.red, 0.5);
  // The record travels as atoms, so the stored alpha is 0.4 narrowed to a single float and widened
  // again.
  t_jrgba set = {0.1, 0.2, 0.3, 0.4};
  object_attr_setjrgba(x, gensym("bgcolor"), &set);
  EXPECT_EQ(x->bgcolor[3], (double)0.4f);

  // The old form counts channels from 0 to 255: 255 gives 1, 128 gives about 0.502, and -5 is
  // clamped to 0. With three values alpha is 1.
  atom_setlong(av, 255);
  atom_setlong(av + 1, 128);
  atom_setlong(av + 2, -5);
  object_attr_setvalueof(x, gensym("oldcolor"), 3, av);
  EXPECT_EQ(x->bgcolor[0], 1);
  EXPECT_NEAR(x->bgcolor[1], 128 / 255.0, 1e-6);
  EXPECT_EQ(x->bgcolor[2], 0);
  EXPECT_EQ(x->bgcolor[3], 1);

  /* an attribute of one double would be overrun by four */
  x->single = 3;
  object_attr_setvalueof(x, gensym("single"), 4, av);
  EXPECT_EQ(x->single, 3);
  // One message in all means that the earlier setters, short lists and the negative channel
  // included, reported nothing.
  ASSERT_EQ(console.texts().size(), 1u);
  EXPECT_EQ(console.texts()[0], "jgraphics_attr_setrgba: attribute single does not hold four float64 values");
  object_free(x);
}
