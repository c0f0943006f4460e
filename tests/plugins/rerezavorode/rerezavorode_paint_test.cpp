/* rerezavorode~'s pictures: spectra and sonograms painted into image
   surfaces against golden PNGs, the per-view sonogram images and their
   keys, and the columns a spectrum leaves out. */
#include <cmath>
#include <string>
#include <vector>

#include "tests/plugins/rerezavorode_fixture.h"

namespace {

using scopetest::expect_golden;
using scopetest::paint;
using scopetest::pixel;

class SscopePaint : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(scopetest::prepare());
    x = scopetest::make_scope();
    ASSERT_TRUE(x);
    view = scopetest::view_new();
    ASSERT_TRUE(sscope_setup(x, 1024, 44100));
  }
  void TearDown() override {
    if (x) freeobject((t_object *)x);
    freeobject(&view->ob);
  }
  /* one analysis frame of two tones: a full-scale one at bin `bin` and a
     quieter one at bin 3·bin */
  void feed(double bin) {
    std::vector<float> in(1024);
    for (long i = 0; i < 1024; i++)
      in[(size_t)i] = (float)(std::sin(2 * M_PI * bin * i / 1024) + 0.1 * std::sin(2 * M_PI * 3 * bin * i / 1024));
    intptr_t w[5] = {0, (intptr_t)x, (intptr_t)in.data(), (intptr_t)in.data(), 1024};
    sscope_perform(w);
  }
  void send(const char *text) { boxtest::send_text((t_object *)x, text); }
  t_sscope *x = nullptr;
  scopetest::View *view = nullptr;
};

TEST_F(SscopePaint, SpectrumGoldens) {
  struct Case {
    const char *name, *msgs;
  };
  const Case kCases[] = {
      {"frame_linear", "logamp 0"},
      {"frame_log", "logamp 1; logfreq 1"},
      {"frame_phase", "phasespect 1"},
      {"frame_vertical", "orientation 1"},
  };
  for (const Case &c : kCases) {
    send("logamp 1");
    send("logfreq 0");
    send("phasespect 0");
    send("orientation 0");
    std::string all = c.msgs;
    for (size_t p = 0; p < all.size();) {
      size_t e = all.find(';', p);
      if (e == std::string::npos) e = all.size();
      send(all.substr(p, e - p).c_str());
      p = e + 1;
    }
    feed(32);
    t_jsurface *s = paint(x, &view->ob);
    expect_golden(s, c.name);
    jgraphics_surface_destroy(s);
  }
}

/* Ten columns of a rising tone in every orientation and scroll mode. */
TEST_F(SscopePaint, SonogramGoldensAfterTenColumns) {
  for (int orientation = 0; orientation < 2; orientation++)
    for (int scroll = 0; scroll < 4; scroll++)
      for (int mono = 0; mono < 2; mono++) {
        if (mono && scroll) continue; /* the colour scheme is the same in every mode */
        x->sono = 0;
        x->sonopos = 0;
        send("sono 1");
        object_attr_setlong(x, gensym("orientation"), orientation);
        object_attr_setlong(x, gensym("scroll"), scroll);
        object_attr_setlong(x, gensym("monochrome"), mono);
        object_method(x, gensym("freepatcherview"), &view->ob);
        const long w = orientation ? 100 : 120, h = orientation ? 120 : 100;
        object_attr_setdouble_array(x, gensym("patching_rect"), 4, std::vector<double>{0, 0, (double)w, (double)h}.data());
        t_jsurface *s = nullptr;
        for (int col = 0; col < 10; col++) {
          feed(20 + 8 * col);
          if (s) jgraphics_surface_destroy(s);
          s = paint(x, &view->ob, w, h);
        }
        const std::string name = std::string("sono_") + (orientation ? "vertical_" : "horizontal_") +
                                 std::to_string(scroll) + (mono ? "_mono" : "");
        expect_golden(s, name);
        jgraphics_surface_destroy(s);
      }
}

/* Each view, and each mode of a view, keeps its own image; a resized box
   gets a new one; freeing the view drops both. */
TEST_F(SscopePaint, SonogramImagesPerViewAndMode) {
  send("sono 1");
  feed(32);
  object_attr_setdouble_array(x, gensym("presentation_rect"), 4, std::vector<double>{0, 0, 300, 100}.data());
  scopetest::View *other = scopetest::view_new(1);
  jgraphics_surface_destroy(paint(x, &view->ob));
  EXPECT_EQ(x->sonoreset, 0);
  EXPECT_EQ(x->surfaces->size(), 1u);
  /* the first image's width, not its address: a freed image's address
     may come back for the next one */
  long firstwidth = jgraphics_image_surface_get_width(x->surfaces->begin()->second);
  jgraphics_surface_destroy(paint(x, &other->ob));
  EXPECT_EQ(x->surfaces->size(), 2u);
  EXPECT_EQ(x->surfaces->count((uintptr_t)&other->ob | 1), 1u);
  view->presentation = 1;
  jgraphics_surface_destroy(paint(x, &view->ob));
  EXPECT_EQ(x->surfaces->size(), 3u);
  view->presentation = 0;
  object_attr_setdouble_array(x, gensym("patching_rect"), 4, std::vector<double>{0, 0, 200, 80}.data());
  jgraphics_surface_destroy(paint(x, &view->ob, 200, 80));
  EXPECT_EQ(x->surfaces->size(), 3u);
  t_jsurface *now = (*x->surfaces)[(uintptr_t)&view->ob];
  EXPECT_EQ(jgraphics_image_surface_get_width(now), 200);
  EXPECT_NE(firstwidth, 200);
  object_method(x, gensym("freepatcherview"), &view->ob);
  EXPECT_EQ(x->surfaces->size(), 1u);
  freeobject(&other->ob);
}

/* A reset clears only the first image painted after it; the other view
   keeps its columns. */
TEST_F(SscopePaint, SonogramResetClearsOneImage) {
  send("sono 1");
  object_attr_setlong(x, gensym("scroll"), 2);
  scopetest::View *other = scopetest::view_new();
  for (int i = 0; i < 4; i++) {
    feed(32);
    jgraphics_surface_destroy(paint(x, &view->ob));
    jgraphics_surface_destroy(paint(x, &other->ob));
  }
  send("sono 0");
  send("sono 1");
  jgraphics_surface_destroy(paint(x, &view->ob));
  t_jsurface *a = (*x->surfaces)[(uintptr_t)&view->ob], *b = (*x->surfaces)[(uintptr_t)&other->ob];
  /* row of the tone at bin 32 of 512 over 100 pixels: about 6 up */
  const long y = 100 - 1 - 6;
  EXPECT_GT(pixel(a, 4, y).red, 0.9) << "cleared";
  EXPECT_LT(pixel(b, 4, y).red, 0.5) << "kept";
  freeobject(&other->ob);
}

/* Magnitudes under the linear range give negative heights: those columns
   leave the outline.  With none above it nothing is filled; with one peak
   the outline runs straight from the peak to the far corner. */
TEST_F(SscopePaint, ColumnsBelowTheLinearRangeAreLeftOut) {
  send("logamp 0");
  send("range 0.5 1.2");
  const t_jrgba fg = x->colors[SC_FG], bg = x->colors[SC_BG];
  ASSERT_GT(std::fabs(fg.red - bg.red), 0.03);
  t_jsurface *s = paint(x, &view->ob);
  EXPECT_NEAR(pixel(s, 140, 90).red, bg.red, 0.01);
  EXPECT_NEAR(pixel(s, 10, 95).red, bg.red, 0.01);
  jgraphics_surface_destroy(s);
  feed(32); /* peak 0.785 at x 18, y 59 */
  s = paint(x, &view->ob);
  EXPECT_NEAR(pixel(s, 140, 90).red, fg.red, 0.01); /* under the line to (300, 100) */
  EXPECT_NEAR(pixel(s, 140, 70).red, bg.red, 0.01); /* above it */
  jgraphics_surface_destroy(s);
}

}  // namespace
