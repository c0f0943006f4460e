/* The "picture" class: "replace" and "set" fill the data and swap its
   words once, bad counts are refused, and hand-made version-2 pictures
   (a painted rectangle, a pixel map, an embedded JPEG) draw into surfaces
   whose alpha comes from drawing on white and on black; a damaged picture
   posts one line and gives no surface. */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "tests/support/toolkit_environment.h"
#include "zek/zek.h"
#include "zek/zek_jgraphics_image.h"
#include "zek/zek_qtimage.h"

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::ToolkitEnvironment(zek_kernel_init));

/* big-endian picture bytes */
struct Pict {
  std::vector<uint8_t> b;
  void u8(unsigned v) { b.push_back((uint8_t)v); }
  void u16(unsigned v) { u8(v >> 8), u8(v); }
  void u32(uint32_t v) { u16(v >> 16), u16(v); }
  void rect(int t, int l, int bo, int r) { u16(t), u16(l), u16(bo), u16(r); }
  void pad() {
    if (b.size() & 1) u8(0);
  }
  Pict(int w, int h) {
    u16(0);
    rect(0, 0, h, w);
    u16(0x0011), u16(0x02FF);
    u16(0x0C00);
    for (int i = 0; i < 24; i++) u8(0);
  }
  void end() {
    pad();
    u16(0x00FF);
    while (b.size() % 4) u8(0);
  }
};

t_object *picture_from(const std::vector<uint8_t> &bytes) {
  t_object *x = (t_object *)qpicture_new(gensym("picture"), 0, nullptr);
  long words = (long)bytes.size() / 4;
  object_method_long(x, gensym("replace"), words, nullptr);
  /* eight words a "set", as legacy text holds them */
  for (long at = 0; at < words; at += 8) {
    std::vector<t_atom> av(1);
    atom_setlong(&av[0], at);
    for (long k = at; k < words && k < at + 8; k++) {
      uint32_t w = (uint32_t)bytes[k * 4] << 24 | (uint32_t)bytes[k * 4 + 1] << 16 | (uint32_t)bytes[k * 4 + 2] << 8 |
                   bytes[k * 4 + 3];
      t_atom a;
      atom_setlong(&a, (t_atom_long)w);
      av.push_back(a);
    }
    object_method_typed(x, gensym("set"), (long)av.size(), av.data(), nullptr);
  }
  return x;
}

std::vector<uint8_t> data_of(t_object *x) {
  t_handle h = nullptr;
  long size = 0;
  object_method(x, gensym("getpictdata"), &h, &size);
  return h ? std::vector<uint8_t>(*h, *h + size * 4) : std::vector<uint8_t>();
}

t_jsurface *surface_of(t_object *x) {
  t_jsurface *s = nullptr;
  object_method(x, gensym("getpictsurface"), &s);
  return s;
}

t_jrgba at(t_jsurface *s, int x, int y) {
  t_jrgba c = {0, 0, 0, 0};
  jgraphics_image_surface_get_pixel(s, x, y, &c);
  return c;
}

/* a picture made from bytes and its drawn surface, both freed at the end */
struct Drawn {
  t_object *x;
  t_jsurface *s;
  explicit Drawn(const std::vector<uint8_t> &bytes) : x(picture_from(bytes)), s(surface_of(x)) {}
  ~Drawn() {
    if (s) jgraphics_surface_destroy(s);
    if (x) object_free(x);
  }
};

TEST(Picture, SetFillsTheDataAndSwapsTheWordsOnce) {
  Pict p(4, 4);
  p.end();
  t_object *x = picture_from(p.b);
  EXPECT_EQ(gensym("#K")->s_thing, x);
  EXPECT_EQ(data_of(x), p.b);
  // a second "set" that reaches the end again does not swap again
  t_atom av[2];
  atom_setlong(av, (long)p.b.size() / 4 - 1);
  atom_setlong(av + 1, 0x00FF0000);
  object_method_typed(x, gensym("set"), 2, av, nullptr);
  std::vector<uint8_t> d = data_of(x);
  EXPECT_TRUE(std::equal(p.b.begin(), p.b.end() - 4, d.begin()));
  // words past the end and negative offsets are ignored
  atom_setlong(av, 1000);
  object_method_typed(x, gensym("set"), 2, av, nullptr);
  atom_setlong(av, -3);
  object_method_typed(x, gensym("set"), 2, av, nullptr);
  EXPECT_EQ(data_of(x).size(), p.b.size());
  ConsoleCapture cap;
  object_method_long(x, gensym("replace"), -1, nullptr);
  object_method_long(x, gensym("replace"), 1L << 30, nullptr);
  EXPECT_EQ(cap.texts().size(), 2u);
  EXPECT_EQ(data_of(x).size(), p.b.size());
  object_free(x);
}

TEST(Picture, APaintedRectangleOverNothing) {
  Pict p(10, 10);
  p.u16(0x001A), p.u16(0xFFFF), p.u16(0), p.u16(0);  // red pen
  p.u16(0x0031), p.rect(2, 2, 6, 6);                 // paint rect
  p.end();
  Drawn d(p.b);
  t_jsurface *s = d.s;
  ASSERT_TRUE(s);
  EXPECT_EQ(jgraphics_image_surface_get_width(s), 10);
  t_jrgba in = at(s, 4, 4), out = at(s, 8, 8);
  EXPECT_NEAR(in.alpha, 1, 0.01);
  EXPECT_NEAR(in.red, 1, 0.01);
  EXPECT_NEAR(in.green, 0, 0.01);
  // white on white, black on black: alpha 0
  EXPECT_NEAR(out.alpha, 0, 0.01);
}

TEST(Picture, APixelMapAndAnEmbeddedJpeg) {
  Pict p(4, 2);
  p.u16(0x009A);
  p.u32(0xFF);                 // base address
  p.u16(0x8000 | 16);          // row bytes
  p.rect(0, 0, 2, 4);          // bounds
  p.u16(0), p.u16(1), p.u32(0);  // version, pack type 1 (unpacked), pack size
  p.u32(72 << 16), p.u32(72 << 16);
  p.u16(16), p.u16(32), p.u16(3), p.u16(8);  // direct, 32 bits, 3 components of 8
  p.u32(0), p.u32(0), p.u32(0);
  p.rect(0, 0, 2, 4), p.rect(0, 0, 2, 4), p.u16(0);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 4; x++) p.u8(0), p.u8(x * 60), p.u8(0), p.u8(y ? 255 : 0);
  p.end();
  Drawn d(p.b);
  t_jsurface *s = d.s;
  ASSERT_TRUE(s);
  EXPECT_NEAR(at(s, 3, 0).red, 180 / 255.0, 0.02);
  EXPECT_NEAR(at(s, 0, 1).blue, 1, 0.02);
  EXPECT_NEAR(at(s, 2, 1).alpha, 1, 0.01);

  // a green JPEG in compressed image data
  juce::Image green(juce::Image::RGB, 8, 8, true);
  green.clear(green.getBounds(), juce::Colour(0, 255, 0));
  juce::MemoryOutputStream jpeg;
  juce::JPEGImageFormat().writeImageToStream(green, jpeg);
  Pict q(8, 8);
  std::vector<uint8_t> qt;
  Pict body(0, 0);
  body.b.clear();
  body.u16(0);
  const uint32_t identity[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
  for (uint32_t v : identity) body.u32(v);
  body.u32(0), body.rect(0, 0, 0, 0), body.u16(0), body.rect(0, 0, 8, 8), body.u32(0), body.u32(0);
  body.u32(86), body.u8('j'), body.u8('p'), body.u8('e'), body.u8('g');
  for (int i = 0; i < 36; i++) body.u8(0);
  body.u32((uint32_t)jpeg.getDataSize());
  for (int i = 0; i < 38; i++) body.u8(0);
  const uint8_t *j = (const uint8_t *)jpeg.getData();
  body.b.insert(body.b.end(), j, j + jpeg.getDataSize());
  q.u16(0x8200), q.u32((uint32_t)body.b.size());
  q.b.insert(q.b.end(), body.b.begin(), body.b.end());
  q.end();
  Drawn e(q.b);
  t_jsurface *t = e.s;
  ASSERT_TRUE(t);
  t_jrgba c = at(t, 4, 4);
  EXPECT_NEAR(c.green, 1, 0.05);
  EXPECT_NEAR(c.red, 0, 0.05);
  EXPECT_NEAR(c.alpha, 1, 0.01);
}

TEST(Picture, ADamagedPicturePostsOneLineAndGivesNoSurface) {
  Pict p(10, 10);
  p.u16(0x0031), p.u16(2);  // a rectangle cut short
  while (p.b.size() % 4) p.u8(0);
  t_object *x = picture_from(p.b);
  ConsoleCapture cap;
  EXPECT_EQ(surface_of(x), nullptr);
  EXPECT_EQ(cap.texts().size(), 1u);
  object_free(x);
  t_object *empty = (t_object *)qpicture_new(gensym("picture"), 0, nullptr);
  EXPECT_EQ(surface_of(empty), nullptr);
  object_free(empty);
}

}  // namespace
