/* SVG drawings: size, rendering against rsvg-convert, files, resources and
   documents that must not reach outside themselves or recurse without
   bound. */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <atomic>
#include <thread>
#include <fstream>
#include <iterator>
#include <string>

#include "graphics/drawing/jgraphics_internal.h"
#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"

namespace {

const char *SHAPES =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\">"
    "<rect x=\"10\" y=\"10\" width=\"60\" height=\"40\" fill=\"#ff0000\"/>"
    "<circle cx=\"80\" cy=\"80\" r=\"30\" fill=\"#0000ff\" fill-opacity=\"0.5\"/>"
    "<ellipse cx=\"30\" cy=\"100\" rx=\"20\" ry=\"10\" fill=\"#00a000\"/>"
    "<polygon points=\"100,10 120,50 80,50\" fill=\"#804000\"/>"
    "<line x1=\"5\" y1=\"120\" x2=\"120\" y2=\"60\" stroke=\"#000000\" stroke-width=\"4\"/>"
    "<path d=\"M 70 10 L 90 10 Q 95 30 70 30 Z\" fill=\"#00c0c0\"/>"
    "</svg>";

std::vector<uint32_t> pixels(t_jsurface *s) {
  juce::Image::BitmapData d(*s->image, juce::Image::BitmapData::readOnly);
  std::vector<uint32_t> out;
  for (int y = 0; y < s->image->getHeight(); y++)
    for (int x = 0; x < s->image->getWidth(); x++) out.push_back(*(const uint32_t *)d.getPixelPointer(x, y));
  return out;
}

/* 4 x 4 box averages within 8/255 per channel, total alpha within 0.5 % */
bool close_enough(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int size) {
  double worst = 0, alpha_a = 0, alpha_b = 0;
  for (int by = 0; by < size; by += 4)
    for (int bx = 0; bx < size; bx += 4)
      for (int shift = 0; shift < 32; shift += 8) {
        double sa = 0, sb = 0;
        for (int y = by; y < by + 4; y++)
          for (int x = bx; x < bx + 4; x++) {
            sa += (a[(size_t)(y * size + x)] >> shift) & 0xff;
            sb += (b[(size_t)(y * size + x)] >> shift) & 0xff;
          }
        worst = std::max(worst, std::fabs(sa - sb) / 16);
        if (shift == 24) alpha_a += sa, alpha_b += sb;
      }
  return worst <= 8 && std::fabs(alpha_a - alpha_b) <= 0.005 * std::max(alpha_b, 1.0);
}

std::vector<uint32_t> render_ours(const char *text) {
  t_jsvgimage *svg = jsvg_create_from_xmlstring(text);
  EXPECT_TRUE(svg);
  t_jsurface *s = jgraphics_image_surface_create(0, 128, 128);
  t_jgraphics *g = jgraphics_create(s);
  jsvg_render(svg, g);
  jgraphics_destroy(g);
  auto out = pixels(s);
  jgraphics_surface_destroy(s);
  jsvg_destroy(svg);
  return out;
}

/* where an SVG draws, in a 128 x 128 image */
juce::Rectangle<int> render_ours_svg(t_jsvgimage *svg) {
  t_jsurface *s = jgraphics_image_surface_create(0, 128, 128);
  t_jgraphics *g = jgraphics_create(s);
  jsvg_render(svg, g);
  jgraphics_destroy(g);
  auto px = pixels(s);
  jgraphics_surface_destroy(s);
  juce::Rectangle<int> r;
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++)
      if ((px[(size_t)(y * 128 + x)] >> 24) > 25) r = r.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : r.getUnion({x, y, 1, 1});
  return r;
}

/* parses text on this thread: false when that took more than five
   seconds (a watchdog then releases whatever blocks on the FIFO) */
bool parses_promptly(const std::string &text, const std::string &fifo) {
  std::atomic<bool> done{false}, released{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 500 && !done; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done) return;
    released = true;
    int fd = open(fifo.c_str(), O_WRONLY);
    if (fd >= 0) close(fd);
  });
  jsvg_destroy(jsvg_create_from_xmlstring(text.c_str()));
  done = true;
  watchdog.join();
  return !released;
}

}  // namespace

TEST(Svg, SizeIsTheContentsFarCorner) {
  t_jsvgimage *svg = jsvg_create_from_xmlstring(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"10\" y=\"10\" width=\"100\" height=\"50\"/></svg>");
  ASSERT_TRUE(svg);
  double w = -1, h = -1;
  jsvg_get_size(svg, &w, &h);
  EXPECT_DOUBLE_EQ(w, 110);
  EXPECT_DOUBLE_EQ(h, 60);
  jsvg_get_size(svg, nullptr, &h);
  jsvg_destroy(svg);
  w = h = 5;
  jsvg_get_size(nullptr, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(jsvg_create_from_xmlstring("<html/>"), nullptr);
  EXPECT_EQ(jsvg_create_from_xmlstring("not xml"), nullptr);
  EXPECT_EQ(jsvg_create_from_xmlstring(nullptr), nullptr);
  jsvg_destroy(nullptr);
}

TEST(Svg, BasicShapesMatchTheReferenceRenderer) {
  if (system("command -v rsvg-convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert missing";
  zek_kernel_init();
  TempDir dir;
  dir.write("shapes.svg", SHAPES);
  std::string cmd = "rsvg-convert -w 128 -h 128 -o " + dir.file("ref.png") + " " + dir.file("shapes.svg");
  ASSERT_EQ(system(cmd.c_str()), 0);
  std::string png = dir.read("ref.png");
  t_jsurface *ref = jgraphics_image_surface_create_from_filedata(png.data(), (long)png.size());
  ASSERT_TRUE(ref);
  auto want = pixels(ref);
  jgraphics_surface_destroy(ref);
  EXPECT_TRUE(close_enough(render_ours(SHAPES), want, 128));
  /* the comparison sees a shape that is missing */
  std::string less = SHAPES;
  less.erase(less.find("<polygon"), less.find("<line") - less.find("<polygon"));
  EXPECT_FALSE(close_enough(render_ours(less.c_str()), want, 128));
}

TEST(Svg, RenderFollowsTheUserTransform) {
  t_jsvgimage *svg = jsvg_create_from_xmlstring(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"red\"/></svg>");
  t_jsurface *s = jgraphics_image_surface_create(0, 20, 20);
  t_jgraphics *g = jgraphics_create(s);
  jgraphics_translate(g, 10, 10);
  jgraphics_scale(g, 2, 2);
  jsvg_render(svg, g);
  jsvg_render(nullptr, g);
  jgraphics_destroy(g);
  EXPECT_EQ(s->image->getPixelAt(2, 2).getAlpha(), 0);
  EXPECT_EQ(s->image->getPixelAt(17, 17).getAlpha(), 255);
  EXPECT_EQ(s->image->getPixelAt(19, 19).getAlpha(), 0);
  jgraphics_surface_destroy(s);
  jsvg_destroy(svg);
}

TEST(Svg, FilesAndResources) {
  zek_kernel_init();
  TempDir dir;
  dir.write("a.svg", SHAPES);
  t_jsvgimage *svg = jsvg_create_from_file("a.svg", dir.id());
  ASSERT_TRUE(svg);
  jsvg_destroy(svg);
  EXPECT_EQ(jsvg_create_from_file("missing.svg", dir.id()), nullptr);
  /* a bundle without a resources folder: its own folder */
  t_zekbundle *b = zekbundle_create(dir.path().c_str());
  svg = jsvg_create_from_resource(b, "a");
  ASSERT_TRUE(svg);
  jsvg_destroy(svg);
  dir.write("empty.svg", "");
  EXPECT_EQ(jsvg_create_from_resource(b, "empty"), nullptr);
  EXPECT_EQ(jsvg_create_from_resource(b, "none"), nullptr);
  zekbundle_release(b);
}

TEST(Svg, DocumentsDoNotReachOutsideOrRecurse) {
  TempDir dir;
  std::string fifo = dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string svgopen = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">";
  EXPECT_TRUE(parses_promptly("<?xml version=\"1.0\"?><!DOCTYPE svg SYSTEM \"" + fifo + "\" [<!ENTITY e SYSTEM \"" +
                                  fifo + "\">]>" + svgopen + "<text>&e;</text><rect width=\"3\" height=\"3\"/></svg>",
                              fifo));
  EXPECT_TRUE(parses_promptly(svgopen + "<image xlink:href=\"" + fifo + "\" width=\"5\" height=\"5\"/></svg>", fifo));

  /* a DOCTYPE does not stop the drawing */
  t_jsvgimage *svg = jsvg_create_from_xmlstring(
      "<!DOCTYPE svg [<!ELEMENT svg ANY>]><svg xmlns=\"http://www.w3.org/2000/svg\">"
      "<rect x=\"1\" y=\"1\" width=\"9\" height=\"9\"/></svg>");
  ASSERT_TRUE(svg);
  double w = 0;
  jsvg_get_size(svg, &w, nullptr);
  EXPECT_EQ(w, 10);
  jsvg_destroy(svg);

  auto nested = [&](int depth) {
    std::string t = svgopen;
    for (int i = 0; i < depth; i++) t += "<g>";
    t += "<rect width=\"1\" height=\"1\"/>";
    for (int i = 0; i < depth; i++) t += "</g>";
    return t + "</svg>";
  };
  svg = jsvg_create_from_xmlstring(nested(60).c_str());
  EXPECT_TRUE(svg);
  jsvg_destroy(svg);
  EXPECT_EQ(jsvg_create_from_xmlstring(nested(100000).c_str()), nullptr);

  /* uses that reach themselves, and a chain that doubles at every step */
  std::string loops = svgopen + "<g id=\"a\"><use xlink:href=\"#a\"/><rect width=\"2\" height=\"2\"/></g>"
                                "<use id=\"b\" xlink:href=\"#c\"/><use id=\"c\" xlink:href=\"#b\"/>"
                                "<use id=\"d\" xlink:href=\"#d\"/>";
  std::string doubling = svgopen + "<rect id=\"r0\" width=\"1\" height=\"1\"/>";
  for (int i = 1; i <= 40; i++)
    doubling += "<g id=\"r" + std::to_string(i) + "\"><use xlink:href=\"#r" + std::to_string(i - 1) +
                "\"/><use xlink:href=\"#r" + std::to_string(i - 1) + "\"/></g>";
  /* (unchecked, either would not return) */
  for (const std::string &t : {loops + "</svg>", doubling + "</svg>"}) {
    t_jsvgimage *svg = jsvg_create_from_xmlstring(t.c_str());
    EXPECT_TRUE(svg);
    jsvg_destroy(svg);
  }
}

/* Coordinates far past any screen, also under a rotation (whose bounds
   the toolkit keeps in integers): the drawing is made, sized and drawn
   without overflow. */
TEST(Svg, HugeCoordinatesAreClampedBeforeTheToolkitSeesThem) {
  const char *shapes[] = {
      "<rect x=\"5.5e12\" y=\"1\" width=\"4\" height=\"4\"/>",
      "<rect x=\"1\" y=\"-5.5e12\" width=\"5.5e12\" height=\"4\"/>",
      "<circle cx=\"5.5e12\" cy=\"5.5e12\" r=\"3\"/>",
      "<ellipse cx=\"2\" cy=\"2\" rx=\"5.5e12\" ry=\"1e30\"/>",
      "<line x1=\"0\" y1=\"0\" x2=\"5.5e12\" y2=\"-5.5e12\" stroke=\"#000\"/>",
      "<polygon points=\"0,0 5.5e12,1 3,-5.5e12\"/>",
      "<path d=\"M 0 0 L 5.5e12 3 L 3 5.5e12 Z\"/>",
      "<text x=\"5.5e12\" y=\"5.5e12\">far</text>",
      "<g transform=\"translate(5.5e12 5.5e12)\"><rect width=\"1\" height=\"1\"/></g>",
      "<g transform=\"scale(5.5e12)\"><rect width=\"1\" height=\"1\"/></g>",
      "<g transform=\"matrix(5.5e12 0 0 5.5e12 5.5e12 5.5e12)\"><rect width=\"1\" height=\"1\"/></g>",
      /* numbers whose digits would overflow the toolkit's reading of them */
      "<rect x=\"0e030855893687140\" width=\"4\" height=\"4\" fill-opacity=\"1e0000000000001\"/>",
      "<rect width=\"4\" height=\"4\" fill=\"rgb(99999999999,0,0)\"/>",
      "<style>.a { opacity: 5e99999999999 }</style><rect class=\"a\" width=\"4\" height=\"4\"/>",
      /* a number written again short, followed by what could extend it */
      "<g transform=\"scale(0e030855893687140555555555555E555555555555)\"><rect width=\"1\" height=\"1\"/></g>",
      "<g transform=\"scale(0e030855893687140555555555555.5)\"><rect width=\"1\" height=\"1\"/></g>",
  };
  t_jsurface *s = jgraphics_image_surface_create(0, 16, 16);
  for (const char *shape : shapes)
    for (const char *turn : {"", "rotate(30)", "rotate(45 5.5e12 5.5e12)"}) {
      std::string text = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">") +
                         "<g transform=\"" + turn + "\">" + shape + "</g>" +
                         "<rect x=\"0\" y=\"0\" width=\"16\" height=\"16\" fill=\"#ff0000\"/></svg>";
      t_jsvgimage *svg = jsvg_create_from_xmlstring(text.c_str());
      ASSERT_TRUE(svg) << text;
      double w = 0, h = 0;
      jsvg_get_size(svg, &w, &h);
      EXPECT_TRUE(std::isfinite(w) && std::isfinite(h)) << text;
      t_jgraphics *g = jgraphics_create(s);
      jsvg_render(svg, g);
      jgraphics_destroy(g);
      jsvg_destroy(svg);
    }
  jgraphics_surface_destroy(s);

  /* a far coordinate becomes the bound; numbers within it, colours and
     large scales of small shapes are left as written */
  t_jsvgimage *far = jsvg_create_from_xmlstring(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"5.5e12\" y=\"1\" width=\"4\" height=\"4\"/></svg>");
  ASSERT_TRUE(far);
  double w = 0, h = 0;
  jsvg_get_size(far, &w, &h);
  EXPECT_EQ(w, (1 << 20) + 4);
  EXPECT_EQ(h, 5);
  jsvg_destroy(far);
  t_jsvgimage *near = jsvg_create_from_xmlstring(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><g transform=\"scale(100)\">"
      "<rect x=\"0\" y=\"0\" width=\"0.16\" height=\"0.16\" fill=\"#5e1200\"/></g></svg>");
  ASSERT_TRUE(near);
  t_jsurface *img = jgraphics_image_surface_create(0, 16, 16);
  t_jgraphics *g = jgraphics_create(img);
  jsvg_render(near, g);
  jgraphics_destroy(g);
  EXPECT_EQ(pixels(img)[8 * 16 + 8], 0xff5e1200u);
  jgraphics_surface_destroy(img);
  jsvg_destroy(near);
}

/* A transform list with anything but step names, numbers and separators
   is ignored, as a viewer ignores one in error: the clamp could misread
   it, and a far transform reached the toolkit unclamped. */
TEST(Svg, TransformsThatAreNotPlainAreIgnored) {
  std::ifstream in("fuzz/corpus/jsvg_fuzz/svg-transform-not-plain.svg", std::ios::binary);
  ASSERT_TRUE(in);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  t_jsurface *s = jgraphics_image_surface_create(0, 16, 16);
  for (const std::string &doc :
       {text, std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><g transform=\"scale(3)\xc2\xa0\">"
                          "<rect width=\"4\" height=\"2\"/></g></svg>"),
        std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><g transform=\"scale(3) ; \">"
                    "<rect width=\"4\" height=\"2\"/></g></svg>")}) {
    t_jsvgimage *svg = jsvg_create_from_xmlstring(doc.c_str());
    if (!svg) continue;
    t_jgraphics *g = jgraphics_create(s);
    jsvg_render(svg, g);
    jgraphics_destroy(g);
    if (doc != text) {
      double w = 0, h = 0;
      jsvg_get_size(svg, &w, &h);
      EXPECT_EQ(w, 4) << doc;
      EXPECT_EQ(h, 2) << doc;
    }
    jsvg_destroy(svg);
  }
  jgraphics_surface_destroy(s);
  /* a plain list still applies */
  t_jsvgimage *plain = jsvg_create_from_xmlstring(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><g transform=\"scale(3)\"><rect width=\"4\" height=\"2\"/></g></svg>");
  ASSERT_TRUE(plain);
  double w = 0, h = 0;
  jsvg_get_size(plain, &w, &h);
  EXPECT_EQ(w, 12);
  EXPECT_EQ(h, 6);
  jsvg_destroy(plain);
}

/* Draws the picture on a surface of size x size and destroys it. */
static void draw_and_destroy(t_jsvgimage *svg, int size) {
  t_jsurface *s = jgraphics_image_surface_create(0, size, size);
  t_jgraphics *g = jgraphics_create(s);
  jsvg_render(svg, g);
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
  jsvg_destroy(svg);
}

/* A text whose box the toolkit's composites grow past the integer range:
   the drawable is dropped when the picture is made, the path beside it
   stays, and drawing and destroying stay in range. */
TEST(Svg, DrawablesGrownPastTheBoundAreDropped) {
  std::ifstream in("fuzz/corpus/jsvg_fuzz/svg-huge-extent.svg", std::ios::binary);
  ASSERT_TRUE(in);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  t_jsvgimage *svg = jsvg_create_from_xmlstring(text.c_str());
  ASSERT_TRUE(svg);
  double w = 0, h = 0;
  jsvg_get_size(svg, &w, &h);
  /* the triangle (scaled 60 times) stays; the far text went, so the
     picture is small enough to draw */
  EXPECT_GE(w, 300);
  EXPECT_GE(h, 240);
  EXPECT_LT(w, 1 << 20);
  EXPECT_LT(h, 1 << 20);
  draw_and_destroy(svg, 64);
}

/* Path data whose every number is within the coordinate bound, but which
   the toolkit's reader carries past the integer range: the path is
   dropped when the picture is made, the shape beside it stays, and
   making, drawing and destroying stay in range. */
TEST(Svg, PathsReadPastTheBoundAreDropped) {
  std::string far;
  for (int i = 0; i < 2100; i++) far += " 1000000 1000000";
  /* a quadratic curve from a damaged file, and relative steps */
  const std::string cases[] = {"Q(a5,.,6,5555555,5,55555,6,4,5555555,555555", "M0 0 l" + far, "m" + far};
  for (const std::string &d : cases) {
    std::string doc = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" height=\"3\"/><path d=\"" + d +
                      "\" stroke=\"blue\" stroke-width=\"2\"/></svg>";
    t_jsvgimage *svg = jsvg_create_from_xmlstring(doc.c_str());
    ASSERT_TRUE(svg) << d.substr(0, 8);
    double w = 0, h = 0;
    jsvg_get_size(svg, &w, &h);
    EXPECT_EQ(w, 4) << d.substr(0, 8);
    EXPECT_EQ(h, 3) << d.substr(0, 8);
    draw_and_destroy(svg, 16);
  }
}

/* A picture made from the text, drawn over a white surface and destroyed;
   false when the text makes no picture. */
static bool draw_on_white(const std::string &doc, t_jsurface *s) {
  t_jsvgimage *svg = jsvg_create_from_xmlstring(doc.c_str());
  if (!svg) return false;
  t_jgraphics *g = jgraphics_create(s);
  jgraphics_set_source_rgba(g, 1, 1, 1, 1);
  jgraphics_paint(g);
  jsvg_render(svg, g);
  jgraphics_destroy(g);
  jsvg_destroy(svg);
  return true;
}

/* A fuzz fixture made into a picture (when it makes one), drawn and
   destroyed: the sanitizers watch each step. */
static void draw_fixture(const char *name) {
  std::ifstream in(std::string("fuzz/corpus/jsvg_fuzz/") + name, std::ios::binary);
  ASSERT_TRUE(in) << name;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  t_jsvgimage *svg = jsvg_create_from_xmlstring(text.c_str());
  if (!svg) return;
  t_jsurface *s = jgraphics_image_surface_create(0, 16, 16);
  t_jgraphics *g = jgraphics_create(s);
  jsvg_render(svg, g);
  jgraphics_destroy(g);
  jsvg_destroy(svg);
  jgraphics_surface_destroy(s);
}

/* Geometry numbers within the bound whose digits would overflow the
   toolkit's reader (a long exponent after letters, a bound that would run
   into the exponent after it) are written again by value: the value
   stays, the reader does not overflow. */
TEST(Svg, GeometryNumbersThatWouldOverflowTheReaderAreWrittenAgain) {
  for (const char *name : {"svg-long-exponent-after-letters.svg", "svg-clamped-number-before-exponent.svg"})
    ASSERT_NO_FATAL_FAILURE(draw_fixture(name));
  for (const char *points : {"0,0 5e0000000000000,0 0,3", "0,0 5.0000000000000,0 0,3"}) {
    std::string doc = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><polygon points=\"") + points +
                      "\"/></svg>";
    t_jsvgimage *svg = jsvg_create_from_xmlstring(doc.c_str());
    ASSERT_TRUE(svg) << points;
    double w = 0, h = 0;
    jsvg_get_size(svg, &w, &h);
    EXPECT_EQ(w, 5) << points;
    EXPECT_EQ(h, 3) << points;
    jsvg_destroy(svg);
  }
}

/* Path data that ends in a command with no number (after a close, or
   after separators) is read by the toolkit without running past its end,
   and what comes before it is still drawn. */
TEST(Svg, PathsEndingInACommandWithoutNumbersDrawWhatPrecedesIt) {
  t_jsurface *s = jgraphics_image_surface_create(0, 24, 24);
  for (const char *d : {"M0 0 L20 20 Q 10 0 0 20 Zh", "M0 0 L20 20 h", "M0 0 L20 20 v ", "M0 0 L20 20 H,",
                        "M0 0 L20 20 h -", "M0 0 L20 20 Z"}) {
    std::string doc = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
                                  "<path fill=\"none\" stroke=\"black\" d=\"") + d + "\"/></svg>";
    ASSERT_TRUE(draw_on_white(doc, s)) << d;
    t_jrgba px;
    jgraphics_image_surface_get_pixel(s, 10, 10, &px);
    EXPECT_LT(px.red, 0.5) << d << ": the line before the command is drawn";
  }
  jgraphics_surface_destroy(s);
}

/* Maps that stretch or shrink past what integer pixels can hold, or that
   pass the toolkit's float range on the way: what lies under them is
   dropped when the picture is made (it could not be seen), what lies
   beside them stays, and drawing and destroying stay in range. */
TEST(Svg, MapsThatCannotBeDrawnDropWhatTheyHold) {
  for (const char *name :
       {"svg-transform-past-float-range.svg", "svg-transform-tiny-scale.svg", "svg-transform-huge-scale.svg"})
    ASSERT_NO_FATAL_FAILURE(draw_fixture(name));
  struct Case {
    const char *map;
    double width; /* 0: the polygon is dropped, the rect beside it stays */
  } cases[] = {{"scale(1000)", 5000},
               {"scale(0.001)", 0.005},
               {"scale(1048576)", 0},
               {"scale(1e-26,1048576)", 0},
               {"scale(0)", 0},
               {"scale(1048576) scale(1048576) scale(1048576) scale(1048576) scale(1048576) scale(1048576) "
                "scale(1048576) scale(1e-30) scale(1e-30) scale(1e-30) scale(1e-30)", 0}};
  for (const Case &c : cases) {
    std::string doc = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"0.001\" height=\"0.001\"/>"
                                  "<g transform=\"") + c.map + "\"><polygon points=\"1,1 5,1 3,4\"/></g></svg>";
    t_jsvgimage *svg = jsvg_create_from_xmlstring(doc.c_str());
    ASSERT_TRUE(svg) << c.map;
    double w = 0, h = 0;
    jsvg_get_size(svg, &w, &h);
    EXPECT_NEAR(w, std::max(c.width, 0.001), c.width * 1e-4 + 1e-6) << c.map;
    jsvg_destroy(svg);
  }
}

/* A text under a map that turns or mirrors it: the toolkit moves its box
   further at every piece it is laid out in and every group around it,
   until the union of the boxes overflows while the picture is made.  The
   picture is made in range (the later pieces dropped), drawn and
   destroyed; an upright text keeps all its pieces. */
TEST(Svg, TurnedTextsWithManyPiecesStayInRange) {
  std::ifstream in("fuzz/corpus/jsvg_fuzz/svg-turned-text-pieces.svg", std::ios::binary);
  ASSERT_TRUE(in);
  std::string found((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto text = [](const char *map, int pieces, const char *between, int groups) {
    std::string t = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><g transform=\"") + map + "\">";
    for (int i = 0; i < groups; i++) t += "<g>";
    t += "<text x=\"2\" font-size=\"18\">";
    for (int i = 0; i < pieces; i++) t += std::string("LPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP") + between;
    t += "</text>";
    for (int i = 0; i < groups; i++) t += "</g>";
    return t + "</g></svg>";
  };
  t_jsurface *s = jgraphics_image_surface_create(0, 16, 16);
  for (const std::string &doc :
       {found, text("rotate(256)", 24, "<g/>", 0), text("rotate(100)", 24, "<tspan>x<tspan>y</tspan></tspan>", 0),
        text("scale(-1,1)", 60, "<g/>", 0), text("rotate(180)", 60, "", 0), text("rotate(100)", 4, "<g/>", 20),
        text("skewX(30) rotate(100)", 30, "<g/>", 61)}) {
    t_jsvgimage *svg = jsvg_create_from_xmlstring(doc.c_str());
    if (!svg) continue;
    double w = 0, h = 0;
    jsvg_get_size(svg, &w, &h);
    EXPECT_TRUE(std::isfinite(w) && std::fabs(w) < (1 << 29)) << doc.substr(0, 120);
    EXPECT_TRUE(std::isfinite(h) && std::fabs(h) < (1 << 29)) << doc.substr(0, 120);
    t_jgraphics *g = jgraphics_create(s);
    jsvg_render(svg, g);
    jgraphics_destroy(g);
    jsvg_destroy(svg);
  }
  jgraphics_surface_destroy(s);
  /* upright, the wide second piece is laid out as ever */
  double narrow = 0, wide = 0, h = 0;
  for (auto [doc, w] : {std::pair<std::string, double *>{"<svg xmlns=\"http://www.w3.org/2000/svg\"><text y=\"20\">"
                                                        "A</text></svg>", &narrow},
                        {"<svg xmlns=\"http://www.w3.org/2000/svg\"><text y=\"20\">A<g/>WWWWWWWWWW</text></svg>",
                         &wide}}) {
    t_jsvgimage *svg = jsvg_create_from_xmlstring(doc.c_str());
    ASSERT_TRUE(svg);
    jsvg_get_size(svg, w, &h);
    jsvg_destroy(svg);
  }
  EXPECT_GT(wide, narrow * 3);
}

/* Turned texts whose glyphs reach past the clip (a picture drawn at the
   edge of a box): the toolkit cut each glyph's rows against what lies
   outside and read past a row that was full.  They draw their ink inside
   the clip with no sanitizer report, and what they are drawn beside is
   clipped as ever. */
TEST(Svg, TurnedTextsCutByTheClipDraw) {
  std::ifstream in("fuzz/corpus/jsvg_fuzz/svg-turned-text-at-clip-edge.svg", std::ios::binary);
  ASSERT_TRUE(in);
  std::string found((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto turned = [](const char *at) {
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><g transform=\"rotate(92)\"><text ") + at +
           ">\"1],EEEEEEEEEEEEEEEEEE5[555555Hi</text></g></svg>";
  };
  t_jsurface *s = jgraphics_image_surface_create(0, 64, 64);
  for (const std::string &doc : {found, turned(""), turned("x=\"25.93\" y=\"0.98\""),
                                 turned("x=\"17.98\" y=\"1.87\"")}) {
    ASSERT_TRUE(draw_on_white(doc, s)) << doc;
    int dark = 0;
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 64; x++) {
        t_jrgba px;
        jgraphics_image_surface_get_pixel(s, x, y, &px);
        dark += px.red < 0.5;
      }
    EXPECT_GT(dark, 10) << doc;
  }
  jgraphics_surface_destroy(s);

  /* a picture with a text is clipped as one without: the same shapes
     crossing the clip's edges draw the same pixels */
  std::string shapes = SHAPES, with_text = shapes;
  with_text.insert(with_text.rfind("</svg>"), "<text x=\"500\" y=\"20\">far</text>");
  std::vector<uint32_t> drawn[2];
  for (int i = 0; i < 2; i++) {
    t_jsvgimage *svg = jsvg_create_from_xmlstring((i ? with_text : shapes).c_str());
    ASSERT_TRUE(svg);
    t_jsurface *part = jgraphics_image_surface_create(0, 90, 70);
    t_jgraphics *g = jgraphics_create(part);
    jgraphics_translate(g, -7.5, -9.25);
    jsvg_render(svg, g);
    jgraphics_destroy(g);
    jsvg_destroy(svg);
    drawn[i] = pixels(part);
    jgraphics_surface_destroy(part);
  }
  EXPECT_TRUE(drawn[0] == drawn[1]);
}

/* Texts under maps that enlarge: the toolkit would grow their bounds by
   the scale at every pass over the groups around them until they
   overflowed; they are made, drawn and destroyed in range, and a text
   still draws where it did. */
TEST(Svg, TextsUnderEnlargingMapsStayInRange) {
  const char *spans = "<text x=\"2\" y=\"8\" font-size=\"4\">Hi <tspan>th<tspan>er</tspan>e</tspan></text>"
                      "<text x=\"3\" y=\"18\" style=\"font-size:4px\">Hi <tspan font-size=\"3\">x</tspan></text>";
  const struct {
    const char *transform, *body;
  } cases[] = {
      {"scale(100)", spans},
      {"rotate(30) scale(80)", spans},
      {"scale(1048576)", "<text>far</text>"},
      {"scale(50)", "<defs><text id=\"t\" font-size=\"3\">used</text></defs><use href=\"#t\" x=\"4\"/>"},
      {"scale(50)", "<text><tspan transform=\"scale(9)\">span</tspan>text</text>"},
      {"scale(50)", "<style>.big { font-size: 9px }</style><text class=\"big\">classed</text>"},
  };
  t_jsurface *s = jgraphics_image_surface_create(0, 64, 64);
  for (const auto &c : cases) {
    std::string text = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><g transform=\"") + c.transform +
                       "\">" + c.body + "</g></svg>";
    t_jsvgimage *svg = jsvg_create_from_xmlstring(text.c_str());
    ASSERT_TRUE(svg) << text;
    t_jgraphics *g = jgraphics_create(s);
    jsvg_render(svg, g);
    jgraphics_destroy(g);
    jsvg_destroy(svg);
  }
  jgraphics_surface_destroy(s);

  /* a text four times larger draws where the same text written four
     times larger does */
  auto ink = [](const char *g, const char *text) {
    std::string doc = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\"><g ") +
                      g + ">" + text + "</g></svg>";
    t_jsvgimage *svg = jsvg_create_from_xmlstring(doc.c_str());
    EXPECT_TRUE(svg);
    juce::Rectangle<int> r = render_ours_svg(svg);
    jsvg_destroy(svg);
    return r;
  };
  juce::Rectangle<int> scaled = ink("transform=\"scale(4)\"", "<text x=\"5\" y=\"10\" font-size=\"6\">Hi</text>");
  juce::Rectangle<int> written = ink("", "<text x=\"20\" y=\"40\" font-size=\"24\">Hi</text>");
  ASSERT_FALSE(written.isEmpty());
  EXPECT_LE(std::abs(scaled.getX() - written.getX()) + std::abs(scaled.getY() - written.getY()), 2);
  EXPECT_LE(std::abs(scaled.getRight() - written.getRight()) + std::abs(scaled.getBottom() - written.getBottom()), 2);
}

TEST(Svg, TextsEnlargedWithinTheBoundDrawAsWritten) {
  const char *svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                    "width=\"128\" height=\"128\">";
  const std::string written = std::string(svg) + "<text x=\"20\" y=\"40\" font-size=\"24\">Hi</text></svg>";
  const char *sheet = "<style>.t{font-size:12px}</style>";
  const std::string cases[] = {
      std::string(svg) + sheet + "<g transform=\"scale(2)\"><text class=\"t\" x=\"10\" y=\"20\">Hi</text></g></svg>",
      std::string(svg) + "<g transform=\"scale(2)\"><text x=\"10\" y=\"20\" font-size=\"12\">Hi</text></g></svg>",
      std::string(svg) + "<defs><text id=\"t\" x=\"10\" y=\"20\" font-size=\"12\">Hi</text></defs>"
                         "<use xlink:href=\"#t\" transform=\"scale(2)\"/></svg>",
      std::string(svg) + sheet + "<defs><text id=\"t\" class=\"t\" x=\"10\" y=\"20\">Hi</text></defs>"
                         "<g transform=\"scale(2)\"><use xlink:href=\"#t\"/></g></svg>",
      std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"128\" viewBox=\"0 0 128 64\" "
                  "preserveAspectRatio=\"xMidYMid meet\">") +
          sheet + "<g><text class=\"t\" x=\"10\" y=\"20\">Hi</text></g></svg>",
  };
  auto inked = [](const std::vector<uint32_t> &px) {
    long n = 0;
    for (uint32_t p : px) n += (p >> 24) > 25;
    return n;
  };
  long want = inked(render_ours(written.c_str()));
  ASSERT_GT(want, 100);
  t_jsvgimage *w = jsvg_create_from_xmlstring(written.c_str());
  juce::Rectangle<int> where = render_ours_svg(w);
  jsvg_destroy(w);
  for (const std::string &c : cases) {
    EXPECT_NEAR((double)inked(render_ours(c.c_str())), (double)want, 0.1 * (double)want) << c;
    t_jsvgimage *doc = jsvg_create_from_xmlstring(c.c_str());
    ASSERT_TRUE(doc) << c;
    juce::Rectangle<int> r = render_ours_svg(doc);
    jsvg_destroy(doc);
    EXPECT_LE(std::abs(r.getX() - where.getX()) + std::abs(r.getBottom() - where.getBottom()), 3) << c;
  }
}

/* Gradients in the shape's own units: a radius given as a fraction of the
   bounds, as a percentage, or in user space all shade from the centre. */
TEST(Svg, RadialGradientsInBoundingBoxFractionsShade) {
  auto render = [](const std::string &gradient) {
    std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><defs>" + gradient +
                       "<stop offset=\"0\" stop-color=\"#ffffff\"/><stop offset=\"1\" stop-color=\"#000000\"/>"
                       "</radialGradient></defs>"
                       "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"url(#g)\"/></svg>";
    t_jsvgimage *svg = jsvg_create_from_xmlstring(text.c_str());
    EXPECT_TRUE(svg);
    t_jsurface *s = jgraphics_image_surface_create(0, 100, 100);
    t_jgraphics *g = jgraphics_create(s);
    jsvg_render(svg, g);
    jgraphics_destroy(g);
    std::vector<int> red;
    for (int x : {50, 75, 98}) red.push_back(s->image->getPixelAt(x, 50).getRed());
    jgraphics_surface_destroy(s);
    jsvg_destroy(svg);
    return red;
  };
  const char *gradients[] = {
      "<radialGradient id=\"g\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\">",
      "<radialGradient id=\"g\" gradientUnits=\"objectBoundingBox\" cx=\"0.5\" cy=\"0.5\" r=\" 5e-1 \">",
      "<radialGradient id=\"g\" cx=\"50%\" cy=\"50%\" r=\"50%\">",
      "<radialGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" cx=\"50\" cy=\"50\" r=\"50\">",
  };
  for (const char *gradient : gradients) {
    std::vector<int> red = render(gradient);
    EXPECT_GT(red[0], 240) << gradient;  // the centre takes the first stop
    EXPECT_NEAR(red[1], 128, 20) << gradient;
    EXPECT_LT(red[2], 20) << gradient;  // the rim the last
  }
}
