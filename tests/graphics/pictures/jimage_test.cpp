/* Image surfaces: creation and its limits, caller pixels, pixel access,
   scrolling, drawing, encoding, PNG files with and without a resolution,
   shared file images and bundle resources. */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <stdio.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "graphics/drawing/jgraphics_internal.h"
#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/replace_seam.h"

namespace {

juce::Image::PixelFormat format_of(t_jsurface *s) { return s->image->getFormat(); }

// The bytes are copied into the string before the encoder's buffer is freed. The encoder has to
// set the size even for a type it does not know: a size left at -1 would become a huge length and
// the string constructor would throw.
std::string encoded(t_jsurface *s, long type) {
  void *data = nullptr;
  long size = -1;
  jgraphics_write_image_surface_to_filedata(s, type, &data, &size);
  std::string bytes((const char *)data, (size_t)size);
  sysmem_freeptr(data);
  return bytes;
}

// The fixed seed gives the same picture for the same size on each call. Noise hardly compresses,
// so its PNG stays large, which the file size limit test depends on. The caller destroys the
// surface.
t_jsurface *noisy(int w, int h) {
  t_jsurface *s = jgraphics_image_surface_create(0, w, h);
  juce::Random r(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      jgraphics_image_surface_set_pixel(s, x, y, r.nextFloat(), r.nextFloat(), r.nextFloat(), 1);
  return s;
}

/* the chunks of a PNG file by type, with their data */
std::vector<std::pair<std::string, std::string>> png_chunks(const std::string &png) {
  std::vector<std::pair<std::string, std::string>> out;
  // The 8 bytes of the PNG signature are skipped. A chunk is a 4-byte length, a 4-byte type, the
  // data and a 4-byte CRC, so the step is 12 + len: IHDR with 13 data bytes starts at 8 and the
  // next chunk at 33.
  size_t i = 8;
  while (i + 12 <= png.size()) {
    uint32_t len = (uint8_t)png[i] << 24 | (uint8_t)png[i + 1] << 16 | (uint8_t)png[i + 2] << 8 | (uint8_t)png[i + 3];
    out.push_back({png.substr(i + 4, 4), png.substr(i + 8, len)});
    i += 12 + len;
  }
  return out;
}

// Reads a big-endian number. The casts to uint8_t matter where char is signed: a byte of 0x80 or
// more would otherwise extend its sign over the higher bytes.
uint32_t be32(const std::string &s, size_t at) {
  return (uint8_t)s[at] << 24 | (uint8_t)s[at + 1] << 16 | (uint8_t)s[at + 2] << 8 | (uint8_t)s[at + 3];
}

}  // namespace

TEST(ImageSurface, SizesFormatsAndRefusedSizes) {
  zek_kernel_init();
  // A side of 0 is raised to 1, while a negative one is refused. Formats other than 0 and 1 give a
  // single channel. 32769 is refused as a side; 32768 passes as a side, but 32768 x 32768 x 4
  // bytes is 2^32 and is refused for its total.
  struct Case {
    long format, w, h;
    bool made;
    long ew, eh;
    juce::Image::PixelFormat pf;
  } cases[] = {
      {0, 0, 0, true, 1, 1, juce::Image::ARGB},
      {1, 5, 3, true, 5, 3, juce::Image::RGB},
      {2, 4, 0, true, 4, 1, juce::Image::SingleChannel},
      {7, 2, 2, true, 2, 2, juce::Image::SingleChannel},
      {-1, 2, 2, true, 2, 2, juce::Image::SingleChannel},
      {0, -1, 5, false, 0, 0, juce::Image::ARGB},
      {0, 32769, 1, false, 0, 0, juce::Image::ARGB},
      {0, 32768, 32768, false, 0, 0, juce::Image::ARGB}, /* 4 GiB */
  };
  for (const Case &c : cases) {
    ConsoleCapture cap;
    t_jsurface *s = jgraphics_image_surface_create(c.format, c.w, c.h);
    ASSERT_EQ(s != nullptr, c.made) << c.w << "x" << c.h;
    if (!s) {
      // A refusal posts exactly one line, of kind 1. The capture is made anew for each case, so
      // lines do not add up across cases.
      ASSERT_EQ(cap.lines().size(), 1u);
      EXPECT_EQ(cap.lines()[0].kind, 1);
      continue;
    }
    EXPECT_EQ(jgraphics_image_surface_get_width(s), c.ew);
    EXPECT_EQ(jgraphics_image_surface_get_height(s), c.eh);
    EXPECT_EQ(format_of(s), c.pf);
    jgraphics_surface_destroy(s);
  }
  EXPECT_EQ(jgraphics_image_surface_get_width(nullptr), 0);
}

TEST(ImageSurface, CallerPixelsPremultiplyStrideAndRelease) {
  zek_kernel_init();
  // Three pixels a row, four bytes each, alpha last. The first is half transparent, the second
  // fully transparent with colour left in it, the third opaque.
  unsigned char px[2][12] = {{200, 100, 50, 128, 9, 9, 9, 0, 10, 20, 30, 255}, {0}};
  int released = 0;
  auto release = [](void *arg) { ++*(int *)arg; };
  t_jsurface *s = jgraphics_image_surface_create_for_data_premult(&px[0][0], 0, 3, 2, 12, release, &released);
  ASSERT_TRUE(s);
  // Colour is scaled by alpha / 255 in place: 200 x 128 / 255 is about 100, 100 gives 50 and 50
  // gives 25. Alpha 0 turns the 9s into 0, and alpha 255 changes nothing.
  const unsigned char want[12] = {100, 50, 25, 128, 0, 0, 0, 0, 10, 20, 30, 255};
  EXPECT_EQ(memcmp(px[0], want, 12), 0);
  /* writes land in the caller's memory */
  jgraphics_image_surface_set_pixel(s, 0, 1, 0, 0, 1, 1);
  EXPECT_EQ(px[1][0], 255);  // blue first in little-endian ARGB
  EXPECT_EQ(px[1][3], 255);
  // The release callback must wait for the last reference: the first destroy leaves the count at
  // 0, the second brings it to 1. Until then the surface still uses the caller's memory.
  t_jsurface *extra = jgraphics_surface_reference(s);
  jgraphics_surface_destroy(s);
  EXPECT_EQ(released, 0);
  jgraphics_surface_destroy(extra);
  EXPECT_EQ(released, 1);

  ConsoleCapture cap;
  // Three ARGB pixels need 12 bytes a row, so a stride of 11 is refused, as is a negative width.
  // Each refusal posts one line.
  EXPECT_EQ(jgraphics_image_surface_create_for_data(&px[0][0], 0, 3, 2, 11, nullptr, nullptr), nullptr);
  EXPECT_EQ(jgraphics_image_surface_create_for_data(&px[0][0], 0, -3, 2, 12, nullptr, nullptr), nullptr);
  EXPECT_EQ(cap.lines().size(), 2u);
  /* a row stride wide enough for an A8 image of 12 pixels */
  t_jsurface *a8 = jgraphics_image_surface_create_for_data(&px[0][0], 2, 12, 2, 12, nullptr, nullptr);
  ASSERT_TRUE(a8);
  EXPECT_EQ(format_of(a8), juce::Image::SingleChannel);
  jgraphics_surface_destroy(a8);
}

TEST(ImageSurface, PixelsClearAndLocksClippedToTheImage) {
  t_jsurface *s = jgraphics_image_surface_create(0, 10, 10);
  jgraphics_image_surface_set_pixel(s, 3, 4, 1, 0.5, 0, 1);
  t_jrgba c;
  jgraphics_image_surface_get_pixel(s, 3, 4, &c);
  EXPECT_DOUBLE_EQ(c.red, 1);
  // Half of 255 is no whole number: 127 or 128 reads back as about 0.498 or 0.502, within the
  // tolerance.
  EXPECT_NEAR(c.green, 0.5, 0.003);
  EXPECT_DOUBLE_EQ(c.alpha, 1);
  long line = 0, pixel = 0;
  // The 10 x 10 request at (8, 8) reaches past the image, leaving 2 x 2 pixels. The pointer is to
  // the first pixel of that part, so p[3] is the alpha of (8, 8).
  unsigned char *p = jgraphics_image_surface_lockpixels(s, 8, 8, 10, 10, &line, &pixel);
  ASSERT_TRUE(p);
  EXPECT_EQ(pixel, 4);
  // The stride is that of the whole image, at least 10 x 4 bytes, and not of the locked part.
  EXPECT_GE(line, 40);
  p[3] = 255;  // (8, 8) opaque black
  jgraphics_image_surface_unlockpixels(s, p);
  jgraphics_image_surface_get_pixel(s, 8, 8, &c);
  EXPECT_DOUBLE_EQ(c.alpha, 1);
  // These rectangles only touch the image: one starts at x = 10, just past the last column, and
  // the other ends at -5 + 5 = 0. With no pixel in common the lock answers null, and the line and
  // pixel pointers may then be null too.
  EXPECT_EQ(jgraphics_image_surface_lockpixels_readonly(s, 10, 0, 5, 5, &line, &pixel), nullptr);
  EXPECT_EQ(jgraphics_image_surface_lockpixels(s, -5, -5, 5, 5, nullptr, nullptr), nullptr);
  EXPECT_EQ(jgraphics_image_surface_lockpixels(nullptr, 0, 0, 5, 5, nullptr, nullptr), nullptr);
  // The rectangle is larger than the image and is cut to it.
  jgraphics_image_surface_clear(s, 0, 0, 100, 100);
  jgraphics_image_surface_get_pixel(s, 3, 4, &c);
  EXPECT_DOUBLE_EQ(c.alpha, 0);
  jgraphics_image_surface_clear(nullptr, 0, 0, 1, 1);
  jgraphics_surface_destroy(s);
}

TEST(ImageSurface, ScrollReportsTheUncoveredBandAndMovesPixels) {
  t_jsurface *s = jgraphics_image_surface_create(0, 100, 50);
  jgraphics_image_surface_set_pixel(s, 5, 5, 1, 0, 0, 1);
  t_jpath *band = nullptr;
  // Moving the content down by 10 leaves rows 0 to 9 without a source, and the path returned
  // covers just those: 100 wide, 10 high. The caller destroys the path. The pixel at (5, 5) lands
  // on (5, 15).
  jgraphics_image_surface_scroll(s, 0, 0, 100, 50, 0, 10, &band);
  ASSERT_TRUE(band);
  EXPECT_EQ(band->path.getBounds(), juce::Rectangle<float>(0, 0, 100, 10));
  jgraphics_path_destroy(band);
  t_jrgba c;
  jgraphics_image_surface_get_pixel(s, 5, 15, &c);
  EXPECT_DOUBLE_EQ(c.red, 1);
  jgraphics_image_surface_scroll(nullptr, 0, 0, 1, 1, 0, 1, &band);
  jgraphics_surface_destroy(s);
}

TEST(ImageSurface, DrawTakesOpacityFromTheColourAndIgnoresRotation) {
  t_jsurface *red = jgraphics_image_surface_create(0, 10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) jgraphics_image_surface_set_pixel(red, x, y, 1, 0, 0, 1);
  // The last case has a fractional place: 4.6 rounds to 5, so it must fill the same pixels, 5 to
  // 24, as the whole-numbered ones and can share their checks.
  struct Case {
    double rotate, alpha;
    t_rect dst;
  } cases[] = {{0, 1, {5, 5, 20, 20}}, {0, 0.5, {5, 5, 20, 20}}, {0.4, 1, {5, 5, 20, 20}},
               {0, 1, {4.6, 4.6, 20, 20}}};
  for (const Case &k : cases) {
    t_jsurface *target = jgraphics_image_surface_create(0, 40, 40);
    t_jgraphics *g = jgraphics_create(target);
    jgraphics_rotate(g, k.rotate);
    // The colour is black so that any use of it beyond its alpha would darken the red picture.
    jgraphics_set_source_rgba(g, 0, 0, 0, k.alpha);
    jgraphics_image_surface_draw(g, red, {0, 0, 10, 10}, k.dst);
    jgraphics_destroy(g);
    juce::Image &im = *target->image;
    if (k.rotate == 0) {
      EXPECT_NEAR(im.getPixelAt(15, 15).getFloatAlpha(), k.alpha, 0.01);
      // getPixelAt undoes the premultiplication, so red is 255 at half opacity as well.
      EXPECT_EQ(im.getPixelAt(15, 15).getRed(), 255);
      EXPECT_EQ(im.getPixelAt(4, 15).getAlpha(), 0);   // rounded to 5
      EXPECT_GT(im.getPixelAt(24, 24).getAlpha(), 0);  // last row and column
      EXPECT_EQ(im.getPixelAt(25, 25).getAlpha(), 0);
    } else {
      /* the corners move, the picture stays upright between them */
      float x0 = 5, y0 = 5, x1 = 25, y1 = 25;
      // (5, 5) turns to about (2.7, 6.6) and (25, 25) to about (13.3, 32.8). Rounded, the picture
      // is an upright box 11 wide and 26 high at (3, 7).
      juce::AffineTransform::rotation(0.4f).transformPoints(x0, y0, x1, y1);
      int l = juce::roundToInt(x0), t = juce::roundToInt(y0);
      int w = juce::roundToInt(x1 - x0), h = juce::roundToInt(y1 - y0);
      EXPECT_EQ(im.getPixelAt(l + w / 2, t + h / 2).getAlpha(), 255);
      EXPECT_EQ(im.getPixelAt(l + 1, t + 1).getAlpha(), 255);  // a corner stays filled: no rotation
      EXPECT_EQ(im.getPixelAt(l - 1, t + h / 2).getAlpha(), 0);
    }
    jgraphics_surface_destroy(target);
  }
  jgraphics_surface_destroy(red);
}

TEST(ImageSurface, EncodedBytesDecodeBackAndUnknownTypesAreEmpty) {
  zek_kernel_init();
  // Unequal sides make a swap of width and height show up in the checks below.
  t_jsurface *s = noisy(16, 8);
  EXPECT_EQ(encoded(s, 2).size(), 0u);
  EXPECT_EQ(encoded(s, -1).size(), 0u);
  for (long type : {0L, 1L}) {
    std::string bytes = encoded(s, type);
    ASSERT_GT(bytes.size(), 20u);
    t_jsurface *back = jgraphics_image_surface_create_from_filedata(bytes.data(), (long)bytes.size());
    ASSERT_TRUE(back) << type;
    EXPECT_EQ(jgraphics_image_surface_get_width(back), 16);
    EXPECT_EQ(jgraphics_image_surface_get_height(back), 8);
    // JPEG is lossy, so pixels are compared for type 0, the PNG, alone.
    if (type == 0) {
      t_jrgba a, b;
      jgraphics_image_surface_get_pixel(s, 3, 3, &a);
      jgraphics_image_surface_get_pixel(back, 3, 3, &b);
      EXPECT_EQ(jrgba_compare(&a, &b), 1);
    }
    jgraphics_surface_destroy(back);
  }
  // Null data, a length of 0 and bytes in no known format each give null.
  EXPECT_EQ(jgraphics_image_surface_create_from_filedata(nullptr, 10), nullptr);
  EXPECT_EQ(jgraphics_image_surface_create_from_filedata("x", 0), nullptr);
  EXPECT_EQ(jgraphics_image_surface_create_from_filedata("not an image", 12), nullptr);
  jgraphics_surface_destroy(s);
}

TEST(ImageSurface, HeadersClaimingHugeImagesAreRefusedBeforeDecoding) {
  zek_kernel_init();
  t_jsurface *s = noisy(4, 4);
  std::string png = encoded(s, 0);
  jgraphics_surface_destroy(s);
  /* IHDR width and height at 16 and 20 (the CRC no longer matches, which
     the size check must not need) */
  for (uint32_t side : {40000u, 0x7fffffffu, 0xffffffffu}) {
    std::string big = png;
    // The same side goes into width and height, highest byte first: 40000 is 0x9c40 and is written
    // as 00 00 9c 40. Offset 16 follows the 8-byte signature, the chunk length and the chunk type.
    for (int k = 0; k < 4; ++k) big[16 + k] = big[20 + k] = (char)(side >> (24 - 8 * k));
    ConsoleCapture cap;
    EXPECT_EQ(jgraphics_image_surface_create_from_filedata(big.data(), (long)big.size()), nullptr);
  }
  /* a JPEG frame header of 65535 x 65535 */
  const unsigned char jpeg[] = {0xff, 0xd8, 0xff, 0xc0, 0, 11, 8, 0xff, 0xff, 0xff, 0xff, 1, 1, 0x11, 0, 0xff, 0xd9};
  // This capture starts after the PNG cases, so the single line expected belongs to the JPEG
  // refusal.
  ConsoleCapture cap;
  EXPECT_EQ(jgraphics_image_surface_create_from_filedata(jpeg, sizeof jpeg), nullptr);
  EXPECT_EQ(cap.lines().size(), 1u);
}

TEST(ImageSurfaceFiles, WritePngResolutionAndReplacement) {
  zek_kernel_init();
  TempDir dir;
  short id = dir.id();
  t_jsurface *s = noisy(32, 32);
  ASSERT_EQ(jgraphics_image_surface_writepng(s, "a.png", id, 72), 0);
  ASSERT_EQ(jgraphics_image_surface_writepng(s, "b.png", id, 0), 0);
  auto a = png_chunks(dir.read("a.png"));
  auto b = png_chunks(dir.read("b.png"));
  ASSERT_GE(a.size(), 3u);
  EXPECT_EQ(a[0].first, "IHDR");
  // The resolution chunk comes straight after IHDR; PNG requires it before the image data.
  EXPECT_EQ(a[1].first, "pHYs");
  // PNG stores pixels per metre: 72 / 0.0254 is 2834.6, rounded to 2835, for both axes. The unit
  // byte 1 after the two numbers means metre.
  EXPECT_EQ(be32(a[1].second, 0), 2835u);
  EXPECT_EQ(be32(a[1].second, 4), 2835u);
  EXPECT_EQ(a[1].second[8], 1);
  // A resolution of 0 means none is stored.
  for (auto &c : b) EXPECT_NE(c.first, "pHYs");
  // The outside checker is optional: without it on the machine this step is skipped and the test
  // still passes.
  if (system("command -v pngcheck >/dev/null 2>&1") == 0) {
    EXPECT_EQ(system(("pngcheck -q " + dir.file("a.png") + " >/dev/null").c_str()), 0);
    EXPECT_EQ(system(("pngcheck -q " + dir.file("b.png") + " >/dev/null").c_str()), 0);
  }
  EXPECT_EQ(jgraphics_image_surface_writepng(nullptr, "c.png", id, 72), -1);

  /* a write that cannot complete leaves the old file as it was and no
     temporary file behind */
  std::string before = dir.read("a.png");
  // 200 x 200 pixels of noise hold about 120000 bytes of colour, so the PNG is far above the 4096
  // byte limit set below and the write has to break off midway.
  t_jsurface *big = noisy(200, 200);
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with an error that the writer can report.
  auto oldsig = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  long r = jgraphics_image_surface_writepng(big, "a.png", id, 72);
  // The limit holds for the whole process, so it and the signal handler are put back before
  // anything else is written.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldsig);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(dir.read("a.png"), before);
  int files = 0;
  for (auto &e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  // a.png and b.png; a third would be a temporary file left over from the failed write.
  EXPECT_EQ(files, 2);
  jgraphics_surface_destroy(big);
  jgraphics_surface_destroy(s);
}

TEST(ImageSurfaceFiles, FileImagesAreArgbAndSharedByName) {
  zek_kernel_init();
  TempDir dir;
  short id = dir.id();
  t_jsurface *s = noisy(12, 6);
  dir.write("p.jpg", encoded(s, 1));
  t_jsurface *j = jgraphics_image_surface_create_from_file("p.jpg", id);
  ASSERT_TRUE(j);
  // A JPEG carries no alpha, yet the surface made from its file is ARGB.
  EXPECT_EQ(format_of(j), juce::Image::ARGB);
  jgraphics_surface_destroy(j);
  {
    ConsoleCapture cap;
    EXPECT_EQ(jgraphics_image_surface_create_from_file("missing.png", id), nullptr);
  }

  dir.write("r.png", encoded(s, 0));
  t_jsurface *r1 = jgraphics_image_surface_create_referenced("r.png", id);
  t_jsurface *r2 = jgraphics_image_surface_create_referenced("r.png", id);
  ASSERT_TRUE(r1);
  // A second request for the same name and folder gives the same surface with one more reference,
  // so each caller owes its own destroy.
  EXPECT_EQ(r1, r2);
  EXPECT_EQ(r1->refcount, 2);
  /* while shared, a changed file is not read again */
  t_jsurface *other = noisy(5, 5);
  dir.write("r.png", encoded(other, 0));
  t_jsurface *r3 = jgraphics_image_surface_create_referenced("r.png", id);
  EXPECT_EQ(r3, r1);
  jgraphics_surface_destroy(r3);
  jgraphics_surface_destroy(r2);
  jgraphics_surface_destroy(r1);
  // After the third destroy nothing holds the shared surface, so the name is read from disk again:
  // the width is now 5, from the replaced file, and no longer 12.
  t_jsurface *fresh = jgraphics_image_surface_create_referenced("r.png", id);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->refcount, 1);
  EXPECT_EQ(jgraphics_image_surface_get_width(fresh), 5);
  jgraphics_surface_destroy(fresh);
  jgraphics_surface_destroy(other);
  jgraphics_surface_destroy(s);
}

TEST(ImageSurfaceFiles, ResourcesFollowTheExtensionOrder) {
  zek_kernel_init();
  TempDir root;
  std::filesystem::create_directories(root.file("Fix.bundle/Contents/Resources"));
  TempDir bundle(nullptr);
  std::filesystem::remove_all(bundle.path());
  // The second folder is replaced by a link into the bundle, so that bundle.write and bundle.read
  // work directly on the bundle's resources.
  std::filesystem::create_symlink(root.file("Fix.bundle/Contents/Resources"), bundle.path());
  t_zekbundle *zb = zekbundle_create(root.file("Fix.bundle").c_str());
  ASSERT_TRUE(zb);
  t_jsurface *s = noisy(3, 3);
  bundle.write("icon.png", encoded(s, 0));
  bundle.write("icon.jpg", encoded(s, 1));
  bundle.write("icon", "plain");
  t_atom exts[2];
  atom_setsym(exts, gensym("png"));
  atom_setsym(exts + 1, gensym("jpg"));
  const void *b = zb;
  auto found = [&]() {
    void *data = nullptr;
    unsigned long size = 0;
    // Not finding the resource is no error: the answer is 0 in that case too, and null data tells
    // the miss. Data that is found belongs to the caller.
    EXPECT_EQ(jgraphics_get_resource_data(b, "icon", 2, exts, &data, &size), 0);
    std::string got = data ? std::string((const char *)data, size) : "";
    if (data) sysmem_freeptr(data);
    return got;
  };
  EXPECT_EQ(found(), bundle.read("icon.png"));
  t_jsurface *img = jgraphics_image_surface_create_from_resource(b, "icon");
  ASSERT_TRUE(img);
  jgraphics_surface_destroy(img);
  // Removing the preferred file uncovers the next choice: png, then jpg as listed in exts, then
  // the bare name, then nothing.
  std::filesystem::remove(bundle.file("icon.png"));
  EXPECT_EQ(found(), bundle.read("icon.jpg"));
  std::filesystem::remove(bundle.file("icon.jpg"));
  EXPECT_EQ(found(), "plain");
  std::filesystem::remove(bundle.file("icon"));
  EXPECT_EQ(found(), "");
  EXPECT_EQ(jgraphics_image_surface_create_from_resource(b, "icon"), nullptr);
  EXPECT_EQ(jgraphics_image_surface_create_from_resource(nullptr, "icon"), nullptr);
  jgraphics_surface_destroy(s);
  zekbundle_release(zb);
  // This removes the link itself, not the folder it points to, which lies under root.
  std::filesystem::remove(bundle.path());
}

TEST(ImageSurface, FileTypeTableAndDeviceOffset) {
  long count = 0, *types = nullptr;
  // Starting at 1 proves that the call writes the 0 checked below.
  char alloc = 1;
  jgraphics_getfiletypes(nullptr, &count, &types, &alloc);
  EXPECT_EQ(count, 34);
  EXPECT_EQ(alloc, 0);
  EXPECT_EQ(types[0], (long)ZEK_FOURCC('M', 'o', 'o', 'V'));
  // The table may repeat a type: entries 7 and 30 are equal. Index 33 is the last of the 34.
  EXPECT_EQ(types[7], types[30]);
  EXPECT_EQ(types[33], (long)ZEK_FOURCC('s', 'v', 'g', ' '));
  t_jsurface *s = jgraphics_image_surface_create(0, 4, 4);
  jgraphics_surface_set_device_offset(s, 2.5, -1);
  double x = 0, y = 0;
  // Either output may be null, so the two halves can be asked for one at a time.
  jgraphics_surface_get_device_offset(s, &x, nullptr);
  jgraphics_surface_get_device_offset(s, nullptr, &y);
  EXPECT_EQ(x, 2.5);
  EXPECT_EQ(y, -1);
  jgraphics_surface_set_device_offset(nullptr, 1, 1);
  jgraphics_surface_destroy(s);
}

namespace {

/* A GIF whose LZW stream restarts the table every two codes, so every
   code is three bits: clear, a, b, clear, c, d, ..., end. */
std::string tiny_gif(int w, int h, const std::vector<int> &indices, int transparent, bool interlaced) {
  std::string g = "GIF89a";
  // GIF numbers are little-endian, low byte first.
  auto u16 = [&](int v) { g += (char)(v & 0xff), g += (char)(v >> 8); };
  u16(w), u16(h);
  g += (char)0x81, g += '\0', g += '\0'; /* global table of 4 */
  const unsigned char table[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
  g.append((const char *)table, 12);
  // Written only when a colour is to be transparent; a negative index leaves the block out. The
  // length 6 is given because the text contains zero bytes, at which a plain C string would end.
  if (transparent >= 0) g += std::string("\x21\xf9\x04\x01\0\0", 6) + (char)transparent + '\0';
  g += ',', u16(0), u16(0), u16(w), u16(h), g += (char)(interlaced ? 0x40 : 0);
  // Minimum code size 2: codes 0 to 3 are colours, 4 is clear and 5 is end, and codes start 3 bits
  // wide.
  g += (char)2;
  std::vector<int> codes;
  for (size_t i = 0; i < indices.size(); i++) {
    // After a clear the first colour adds no table entry and the second adds entry 6. One more
    // would add entry 7, fill the 3-bit range and widen the codes to 4 bits, so the table is
    // cleared before that.
    if (i % 2 == 0) codes.push_back(4);
    codes.push_back(indices[i]);
  }
  codes.push_back(5);
  std::string bytes;
  uint32_t acc = 0;
  int n = 0;
  for (int c : codes) {
    // Codes are packed from the low bit up. For 4, 0, 1 the sum is 4 + 0 + 64 = 68 in 9 bits: byte
    // 68 goes out and one bit waits for the next code.
    acc |= (uint32_t)c << n, n += 3;
    while (n >= 8) bytes += (char)(acc & 0xff), acc >>= 8, n -= 8;
  }
  if (n) bytes += (char)acc;
  // The data goes into one sub-block whose length is a single byte, so it must stay below 256
  // bytes. A zero length ends the data and the semicolon ends the file.
  g += (char)bytes.size() + bytes + '\0' + ';';
  return g;
}

}  // namespace

TEST(ImageSurface, GifFramesDecodeWithTransparencyAndInterlace) {
  zek_kernel_init();
  /* rows stored 0, 2, 1 for an interlaced picture of three rows */
  struct Case {
    bool interlaced;
    std::vector<int> rows;
  } cases[] = {{false, {0, 1, 2}}, {true, {0, 2, 1}}};
  for (const Case &c : cases) {
    std::vector<int> idx;
    // Each row is one coloured pixel and one of index 3, the transparent one. Column 0 therefore
    // tells whether the rows are in order, and column 1 whether transparency works.
    for (int r : c.rows) idx.insert(idx.end(), {r, 3});
    std::string gif = tiny_gif(2, 3, idx, 3, c.interlaced);
    t_jsurface *s = jgraphics_image_surface_create_from_filedata(gif.data(), (long)gif.size());
    ASSERT_TRUE(s);
    EXPECT_EQ(format_of(s), juce::Image::ARGB);
    const juce::Colour want[3] = {juce::Colour(255, 0, 0), juce::Colour(0, 255, 0), juce::Colour(0, 0, 255)};
    for (int y = 0; y < 3; y++) {
      EXPECT_EQ(s->image->getPixelAt(0, y), want[y]) << c.interlaced << " " << y;
      EXPECT_EQ(s->image->getPixelAt(1, y).getAlpha(), 0);
    }
    jgraphics_surface_destroy(s);
  }
  /* damaged streams: codes beyond the table, a stream cut short */
  std::string bad = tiny_gif(2, 2, {0, 1, 2, 3}, -1, false);
  // Cutting starts after the 13 bytes of header and screen description. The result is not checked,
  // since a cut picture may or may not decode: the decoder just has to return.
  for (size_t cut = 13; cut < bad.size(); cut += 3) {
    t_jsurface *s = jgraphics_image_surface_create_from_filedata(bad.data(), (long)cut);
    jgraphics_surface_destroy(s);
  }
  std::string wild = bad;
  // The file ends with the last data byte, the zero and the semicolon, so this hits the middle one
  // of the three data bytes.
  wild[wild.size() - 4] = (char)0xff;
  jgraphics_surface_destroy(jgraphics_image_surface_create_from_filedata(wild.data(), (long)wild.size()));
}

TEST(ImageSurface, ScaledDrawAgreesWithTheToolkitsResampling) {
  t_jsurface *src = jgraphics_image_surface_create(0, 32, 32);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) jgraphics_image_surface_set_pixel(src, x, y, x / 31.0, y / 31.0, 0.5, 0.5 + x / 64.0);
  for (double alpha : {1.0, 0.6}) {
    t_jsurface *ours = jgraphics_image_surface_create(0, 80, 80), *theirs = jgraphics_image_surface_create(0, 80, 80);
    t_jgraphics *g = jgraphics_create(ours);
    jgraphics_set_source_rgba(g, 0, 0, 0, alpha);
    // The 24 x 24 part from (4, 4) is enlarged 2.5 times. This call takes the source rectangle
    // first, while drawImage below takes the destination first.
    jgraphics_image_surface_draw(g, src, {4, 4, 24, 24}, {10, 10, 60, 60});
    jgraphics_destroy(g);
    {
      juce::Graphics gr(*theirs->image);
      gr.setColour(juce::Colours::black.withAlpha((float)alpha));
      gr.drawImage(*src->image, 10, 10, 60, 60, 4, 4, 24, 24, false);
    }
    int worst = 0;
    // The picture fills 10 to 69. Two pixels along each edge are left out, where resamplers may
    // differ in how they treat the border. Blue is constant in the source and is not compared.
    for (int y = 12; y < 68; y++)
      for (int x = 12; x < 68; x++) {
        juce::Colour a = ours->image->getPixelAt(x, y), b = theirs->image->getPixelAt(x, y);
        worst = std::max({worst, std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                          std::abs(a.getAlpha() - b.getAlpha())});
      }
    EXPECT_LE(worst, 6) << alpha;
    // The edges themselves are checked for coverage: nothing at 9 or 70, something at 69.
    EXPECT_EQ(ours->image->getPixelAt(9, 40).getAlpha(), 0);
    EXPECT_EQ(ours->image->getPixelAt(70, 40).getAlpha(), 0);
    EXPECT_GT(ours->image->getPixelAt(69, 69).getAlpha(), 0);
    jgraphics_surface_destroy(ours);
    jgraphics_surface_destroy(theirs);
  }
  jgraphics_surface_destroy(src);
}

/* Under a full, read-only or failing disk a picture that cannot be written
   keeps the old file, answers -1 and says why. */
TEST(ImageSurfaceFiles, WritePngUnderTheSeam) {
  zek_kernel_init();
  TempDir dir;
  short id = dir.id();
  t_jsurface *big = noisy(300, 300);
  // The writer answers 0 on success, which the lambda turns into true.
  seam_check(dir.file("seam.png"), [&] { return jgraphics_image_surface_writepng(big, "seam.png", id, 72) == 0; },
             "jgraphics_image_surface_writepng: could not write " + dir.file("seam.png"));
  jgraphics_surface_destroy(big);
}

namespace {

// A relative path: the tests have to run from the folder that holds tests/.
const std::string FIXTURES = "tests/graphics/pictures/fixtures/";

// A file that cannot be opened gives an empty string and no error, so callers have to notice that
// themselves.
std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/* The largest difference, over every channel of every pixel, between a
   surface and a reference decoder's straight 8-bit RGBA premultiplied the
   way the surface premultiplies; -1 when the sizes disagree. */
int worst_difference(t_jsurface *s, const std::string &rgba, long w, long h) {
  // A null surface or a reference of the wrong length also gives -1. As -1 passes any upper limit,
  // callers check for at least 0 as well.
  if (!s || jgraphics_image_surface_get_width(s) != w || jgraphics_image_surface_get_height(s) != h ||
      rgba.size() != (size_t)(w * h * 4))
    return -1;
  long line = 0, pixel = 0;
  unsigned char *px = jgraphics_image_surface_lockpixels_readonly(s, 0, 0, w, h, &line, &pixel);
  int worst = 0;
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) {
      // The reference has no padding, so its rows are w x 4 bytes apart; the surface's rows follow
      // its own stride.
      const auto *ref = (const unsigned char *)rgba.data() + (y * w + x) * 4;
      unsigned char want[4] = {ref[2], ref[1], ref[0], ref[3]}; /* B G R A in memory */
      jgraphics_premultiply_argb(want, 1, 1, 4);
      const unsigned char *got = px + y * line + x * pixel;
      for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(got[c] - want[c]));
    }
  jgraphics_image_surface_unlockpixels_readonly(s, px);
  return worst;
}

}  // namespace

/* Every colour type at every bit depth the format allows, plain and Adam7,
   against ImageMagick's pixels (fixtures/make.sh): 16-bit samples round to
   8 bits one way or the other, so 1 apart is the same pixel. */
TEST(ImageSurfaceFiles, PngOfEveryDepthAndInterlaceMatchesTheReference) {
  zek_kernel_init();
  static const char *kinds[] = {"gray1",  "gray2",     "gray4",       "gray8",    "gray16",
                                "rgb8",   "rgb16",     "palette1",    "palette2", "palette4",
                                "palette8", "grayalpha8", "grayalpha16", "rgba8",  "rgba16"};
  // 13 is not a multiple of 8, so rows at low depths end inside a byte: at 1 bit a row takes 2
  // bytes with 3 bits unused.
  for (const char *kind : kinds)
    for (const char *layout : {"_plain", "_adam7"}) {
      std::string name = std::string(kind) + layout;
      std::string png = slurp(FIXTURES + name + ".png");
      ASSERT_FALSE(png.empty()) << name;
      t_jsurface *s = jgraphics_image_surface_create_from_filedata(png.data(), (long)png.size());
      EXPECT_LE(worst_difference(s, slurp(FIXTURES + name + ".rgba"), 13, 11), 1) << name;
      EXPECT_GE(worst_difference(s, slurp(FIXTURES + name + ".rgba"), 13, 11), 0) << name;
      if (s) jgraphics_surface_destroy(s);
    }
}

/* Print material's inks: YCCK as written, baseline and progressive, to the
   reference's RGB within the codecs' rounding; the file and bundle forms
   decode the same bytes. */
TEST(ImageSurfaceFiles, CmykJpegMatchesTheReference) {
  zek_kernel_init();
  for (const char *name : {"cmyk_baseline", "cmyk_progressive"}) {
    std::string jpg = slurp(FIXTURES + name + ".jpg");
    std::string ref = slurp(FIXTURES + name + ".rgba");
    t_jsurface *s = jgraphics_image_surface_create_from_filedata(jpg.data(), (long)jpg.size());
    ASSERT_TRUE(s) << name;
    int worst = worst_difference(s, ref, 16, 12);
    EXPECT_GE(worst, 0) << name;
    EXPECT_LE(worst, 3) << name;
    jgraphics_surface_destroy(s);
  }
  TempDir dir;
  dir.write("ink.jpg", slurp(FIXTURES + "cmyk_progressive.jpg"));
  dir.write("deep.png", slurp(FIXTURES + "rgba16_adam7.png"));
  // A failed load is not asserted here: it becomes -1 in the comparison and fails the check for 0,
  // and the rest still runs.
  t_jsurface *f = jgraphics_image_surface_create_from_file("ink.jpg", dir.id());
  int worst = worst_difference(f, slurp(FIXTURES + "cmyk_progressive.rgba"), 16, 12);
  EXPECT_GE(worst, 0);
  EXPECT_LE(worst, 3);
  t_jsurface *p = jgraphics_image_surface_create_from_file("deep.png", dir.id());
  worst = worst_difference(p, slurp(FIXTURES + "rgba16_adam7.rgba"), 13, 11);
  EXPECT_GE(worst, 0);
  EXPECT_LE(worst, 1);
  if (f) jgraphics_surface_destroy(f);
  if (p) jgraphics_surface_destroy(p);
}

/* Inks stored plainly (no inversion) and as Adobe writes them, made here by
   the library from known inks: each light is (1 - ink) x (1 - black). */
TEST(ImageSurfaceFiles, CmykJpegInksStraightAndInverted) {
  zek_kernel_init();
  // Worked out for red: (1 - 40 / 255) x (1 - 30 / 255) is about 0.744, near 190 of 255.
  const unsigned char ink[4] = {40, 200, 90, 30};
  for (bool adobe : {false, true}) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *mem = nullptr;
    unsigned long size = 0;
    // The library allocates the output itself, so it is released with free, after the decoder has
    // read it.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = 8;
    c.image_height = 8;
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    // The defaults depend on the input colour space, so that is set first. They also set the Adobe
    // marker for CMYK, so the choice below has to come after them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    c.write_Adobe_marker = adobe;
    jpeg_start_compress(&c, TRUE);
    unsigned char row[8 * 4];
    // Inverted, ink 40 is stored as 215. Both rounds must decode to the same light, as the marker
    // tells the decoder which form it has.
    for (int i = 0; i < 32; ++i) row[i] = adobe ? (unsigned char)(255 - ink[i % 4]) : ink[i % 4];
    // The same row is written 8 times, giving a flat colour that the codec hardly changes, so 2
    // steps of tolerance are enough.
    while (c.next_scanline < 8) {
      JSAMPROW r = row;
      jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    t_jsurface *s = jgraphics_image_surface_create_from_filedata(mem, (long)size);
    free(mem);
    ASSERT_TRUE(s) << adobe;
    t_jrgba got;
    jgraphics_image_surface_get_pixel(s, 3, 3, &got);
    double k = 1 - ink[3] / 255.0;
    EXPECT_NEAR(got.red, (1 - ink[0] / 255.0) * k, 2 / 255.0) << adobe;
    EXPECT_NEAR(got.green, (1 - ink[1] / 255.0) * k, 2 / 255.0) << adobe;
    EXPECT_NEAR(got.blue, (1 - ink[2] / 255.0) * k, 2 / 255.0) << adobe;
    EXPECT_EQ(got.alpha, 1.0);
    jgraphics_surface_destroy(s);
  }
}
