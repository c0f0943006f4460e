/* Picture headers: one table of headers, good and bad, through the reader
   and through each of its callers' own roads (image surfaces from file
   data, the sketch engine's image files, image import's natural bounds),
   which must all give the same answer; a bad header never gives a size. */
#include "files/io/picture_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/drawing/jgraphics_internal.h"
#include "graphics/sketch/sketch_imagefile.h"
#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek_qtimage.h"

namespace {

using Bytes = std::string;

// Paints a picture in one colour and returns its encoded bytes. It is RGB, without an alpha
// channel, which the alpha checks at the end rely on. The result is built from pointer and length
// because encoded data hold zero bytes.
Bytes encoded(juce::ImageFileFormat &&format, int w, int h) {
  juce::Image im(juce::Image::RGB, w, h, true);
  im.clear(im.getBounds(), juce::Colour(200, 40, 10));
  juce::MemoryOutputStream out;
  EXPECT_TRUE(format.writeImageToStream(im, out));
  return Bytes((const char *)out.getData(), out.getDataSize());
}

Bytes png(int w, int h) { return encoded(juce::PNGImageFormat(), w, h); }
Bytes jpeg(int w, int h) { return encoded(juce::JPEGImageFormat(), w, h); }

/* A two-colour GIF of one colour: a clear code before every second pixel
   keeps the codes three bits wide for any decoder. */
Bytes gif(int w, int h) {
  Bytes b = "GIF89a";
  // Appends a 16-bit number low byte first, as GIF stores its sizes: 259 is 0x0103 and goes out as
  // 03 01.
  auto le = [&](int v) { b += (char)(v & 0xff), b += (char)(v >> 8); };
  le(w), le(h);
  // 0x80 announces the table with a size field of 0, meaning 2^(0+1) = 2 entries of three bytes,
  // so exactly six bytes must follow.
  b += '\x80', b += '\0', b += '\0';  /* a global table of two colours */
  b += Bytes("\xff\0\0\0\0\0", 6);
  b += ',', le(0), le(0), le(w), le(h), b += '\0';
  std::vector<unsigned char> codes;
  unsigned acc = 0;
  int bits = 0;
  // Packs three-bit codes from the low end of each byte. For 4, 0, 0 the third code brings bits to
  // 9: the byte 0x04 goes out and one bit waits for the next code.
  auto put = [&](unsigned code) {
    acc |= code << bits;
    for (bits += 3; bits >= 8; bits -= 8, acc >>= 8) codes.push_back((unsigned char)acc);
  };
  // Codes 0 to 3 are colours, 4 clears, 5 ends, and new table entries start at 6. Clearing after
  // two pixels stops the table before it reaches 8, which would need a fourth bit.
  for (long i = 0; i < (long)w * h; i++) {
    if (i % 2 == 0) put(4);
    put(0);
  }
  put(5);
  if (bits) codes.push_back((unsigned char)acc);
  b += '\x02';
  // Data go out in blocks of at most 255 bytes, each after its length byte, and a block of length
  // 0 ends them. The 259 by 2 picture has 518 pixels, 259 clears and one end code: 2334 bits or
  // 292 bytes, in blocks of 255 and 37.
  for (size_t at = 0; at < codes.size(); at += 255) {
    size_t n = std::min<size_t>(255, codes.size() - at);
    b += (char)n;
    b.append((const char *)codes.data() + at, n);
  }
  b += '\0', b += ';';
  return b;
}

// Overwrites four bytes in place, high byte first as PNG stores numbers; at + 4 must lie within b.
void put_be32(Bytes &b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; k++) b[at + k] = (char)(v >> (24 - 8 * k));
}

/* the offset of the first start-of-frame marker */
size_t sof_at(const Bytes &b) {
  // The search starts after the two-byte start marker. It knows the baseline marker 0xc0 alone, so
  // the picture must be a baseline JPEG for the offsets built on the result to hold.
  for (size_t i = 2; i + 1 < b.size(); i++)
    if ((unsigned char)b[i] == 0xff && (unsigned char)b[i + 1] == 0xc0) return i;
  return Bytes::npos;
}

// b is taken by value, so the good picture it was made from stays intact for the other cases.
Bytes with(Bytes b, size_t at, std::initializer_list<unsigned char> v) {
  for (unsigned char c : v) b[at++] = (char)c;
  return b;
}

struct Case {
  const char *what;
  Bytes bytes;
  long w, h; /* 0: no size */
};

std::vector<Case> cases() {
  const Bytes p = png(3, 2), g = gif(5, 3), j = jpeg(17, 5);
  const size_t sof = sof_at(j);
  // In a PNG the header chunk's length stands at 8, the width at 16 and the height at 20. Read as
  // signed 32-bit numbers, 2^31 and 2^32-1 would turn negative, hence the two oversized cases.
  Bytes wide = p, zero = p, tall = p, bad_ihdr = p;
  put_be32(wide, 16, 0x80000000u);
  put_be32(tall, 20, 0xffffffffu);
  put_be32(zero, 16, 0);
  put_be32(bad_ihdr, 8, 12);
  // The cuts stop just short: a PNG header ends at byte 29 and is cut at 28, a GIF screen ends at
  // 13 and is cut at 12. In a JPEG frame the length stands at sof + 2, the height at sof + 5 and
  // the width at sof + 7. The length counts its own two bytes, so 1 is impossible and 2 leaves no
  // room for the sides. The cut at sof + 9 keeps both sides but not the whole frame, and is still
  // refused.
  return {
      {"png 1x1", png(1, 1), 1, 1},
      {"png 3x2", p, 3, 2},
      {"png 300x7", png(300, 7), 300, 7},
      {"gif 1x1", gif(1, 1), 1, 1},
      {"gif 5x3", g, 5, 3},
      {"gif 259x2", gif(259, 2), 259, 2},
      {"jpeg 1x1", jpeg(1, 1), 1, 1},
      {"jpeg 17x5", j, 17, 5},
      {"jpeg 260x9", jpeg(260, 9), 260, 9},
      {"png cut in its header", p.substr(0, 28), 0, 0},
      {"gif cut in its screen", g.substr(0, 12), 0, 0},
      {"jpeg cut before its frame", j.substr(0, sof + 4), 0, 0},
      {"jpeg cut in its frame", j.substr(0, sof + 9), 0, 0},
      {"png 2^31 wide", wide, 0, 0},
      {"png 2^32-1 tall", tall, 0, 0},
      {"png zero wide", zero, 0, 0},
      {"png header chunk of 12", bad_ihdr, 0, 0},
      {"gif zero high", with(g, 8, {0, 0}), 0, 0},
      {"jpeg zero wide", with(j, sof + 7, {0, 0}), 0, 0},
      {"jpeg frame of length 2", with(j, sof + 2, {0, 2}), 0, 0},
      {"jpeg first segment of length 1", with(j, 4, {0, 1}), 0, 0},
      {"jpeg first segment past the end", with(j, 4, {0xff, 0xff}), 0, 0},
      {"jpeg frame past the end", with(j, sof + 2, {0xff, 0xf0}), 0, 0},
      {"signature only", Bytes("\x89PNG\r\n\x1a\n", 8), 0, 0},
      {"no picture", "GIF88a and more bytes", 0, 0},
  };
}

}  // namespace

TEST(PictureHeader, EveryCallerGivesTheReadersAnswer) {
  zek_kernel_init();
  TempDir dir;
  int n = 0;
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.what);
    const auto *d = (const unsigned char *)c.bytes.data();
    const bool good = c.w > 0;
    t_picture_header header{};
    ASSERT_EQ(picture_header_read(d, c.bytes.size(), &header), good);
    if (good) {
      EXPECT_EQ(header.width, c.w);
      EXPECT_EQ(header.height, c.h);
    }

    ConsoleCapture quiet;
    t_jsurface *s = jgraphics_image_surface_create_from_filedata(c.bytes.data(), (long)c.bytes.size());
    EXPECT_EQ(s != nullptr, good);
    if (s) {
      EXPECT_EQ(jgraphics_image_surface_get_width(s), c.w);
      EXPECT_EQ(jgraphics_image_surface_get_height(s), c.h);
      jgraphics_surface_destroy(s);
    }

    long w = -1, h = -1, status = 0;
    EXPECT_EQ(sketch_imagefile_size(d, c.bytes.size(), &w, &h), good);
    // Folds both sides into one number, so 300 by 7 becomes 30000007; this is unambiguous while
    // heights stay below 100000.
    if (good) EXPECT_EQ(w * 100000 + h, c.w * 100000 + c.h);
    t_sketch_native_image *im = sketch_imagefile_decode(d, c.bytes.size(), 1 << 20, &status);
    EXPECT_EQ(im != nullptr, good);
    if (im) EXPECT_EQ(im->width * 100000 + im->height, c.w * 100000 + c.h);
    sketch_native_image_free(im);

    std::string name = "case" + std::to_string(n++) + ".pic";
    dir.write(name, c.bytes);
    // Filled with ones so that a refused picture can be seen to leave the rectangle as it was.
    t_qti_rect r = {1, 1, 1, 1};
    short err = qtimage_getrect((char *)name.c_str(), dir.id(), &r);
    if (good) {
      EXPECT_EQ(err, 0);
      EXPECT_EQ(r.right, c.w);
      EXPECT_EQ(r.bottom, c.h);
    } else {
      EXPECT_NE(err, 0);
      EXPECT_EQ(r.right, 1); /* untouched */
    }
  }
}

TEST(PictureHeader, FormatsAlphaAndTheImportLimit) {
  zek_kernel_init();
  struct Sig {
    Bytes bytes;
    t_picture_format format;
  };
  // Each format needs its whole signature, eight, six or three bytes, and a shorter beginning must
  // give PICTURE_UNKNOWN.
  const Sig sigs[] = {{Bytes("\x89PNG\r\n\x1a\n", 8), PICTURE_PNG}, {"GIF87a", PICTURE_GIF},
                      {"GIF89a", PICTURE_GIF},  {"\xff\xd8\xff", PICTURE_JPEG},
                      {"\x89PNG", PICTURE_UNKNOWN}, {"GIF", PICTURE_UNKNOWN},
                      {"\xff\xd8", PICTURE_UNKNOWN}, {"", PICTURE_UNKNOWN}};
  for (const Sig &s : sigs)
    EXPECT_EQ(picture_format_of((const unsigned char *)s.bytes.data(), s.bytes.size()), s.format) << s.bytes;
  EXPECT_EQ(picture_format_of(nullptr, 8), PICTURE_UNKNOWN);

  t_picture_header h{};
  Bytes opaque = png(2, 2);
  ASSERT_TRUE(picture_header_read((const unsigned char *)opaque.data(), opaque.size(), &h));
  EXPECT_EQ(h.type, ZEK_FOURCC('P', 'N', 'G', 'f'));
  EXPECT_FALSE(h.alpha);
  Bytes argb = opaque;
  // Byte 25 is the PNG colour type, and 6 means colour with alpha. The chunk's checksum is not
  // brought up to date, so the reader must accept the header without checking it.
  argb[25] = 6;
  ASSERT_TRUE(picture_header_read((const unsigned char *)argb.data(), argb.size(), &h));
  EXPECT_TRUE(h.alpha);
  Bytes g = gif(2, 1);
  ASSERT_TRUE(picture_header_read((const unsigned char *)g.data(), g.size(), &h));
  EXPECT_EQ(h.type, ZEK_FOURCC('G', 'I', 'F', 'f'));
  EXPECT_FALSE(h.alpha);
  // Offset 19 is the end of the 13-byte head and the six-byte colour table, just before the image
  // descriptor. The inserted control block has its transparency bit set, and that alone must turn
  // alpha on.
  g.insert(19, Bytes("\x21\xf9\x04\x01\0\0\x01\0", 8));
  ASSERT_TRUE(picture_header_read((const unsigned char *)g.data(), g.size(), &h));
  EXPECT_TRUE(h.alpha);

  /* a header past the import's side limit is refused, not wrapped into
     the bounds' 16-bit sides */
  TempDir dir;
  Bytes huge = png(1, 1);
  // Only the header claims 40000; the pixel data are still those of a 1 by 1 picture. As a signed
  // 16-bit side, 40000 would read as -25536.
  put_be32(huge, 16, 40000);
  dir.write("huge.png", huge);
  t_qti_rect r = {};
  EXPECT_EQ(qtimage_getrect((char *)"huge.png", dir.id(), &r), QTI_ERR_TOO_LARGE);
  EXPECT_EQ(r.right, 0);
}
