/* Image import: the options' defaults and accessors, PNG, JPEG and GIF
   stills (opaque ones get alpha 255, transparent PNGs keep theirs), a
   three-frame movie the test writes with FFmpeg read at -5 ms, 0, inside
   and past its end, the scale modes, a collective entry read through a
   temporary file that is gone after, and the temporary files themselves. */
#include <gtest/gtest.h>

#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/files/file_fixture.h"
#include "tests/support/toolkit_environment.h"
#include "zek/zek.h"
#include "zek/zek_qtimage.h"
#include "zek/zek_xpcoll.h"

namespace {

// The pointer exists only so that the registration runs during static initialization, before any
// test starts. GoogleTest takes ownership of the environment, so nothing here deletes it.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::ToolkitEnvironment);

constexpr uint32_t BGRA = ZEK_FOURCC('B', 'G', 'R', 'A');

struct Px {
  int a, r, g, b;
};

/* a pixel of a format-32 image (alpha, red, green, blue bytes) */
Px argb_at(const t_sketch_native_image *im, int x, int y) {
  // rowstride counts bytes, not pixels, so rows may carry padding. Pixel (12, 2) starts at 2 *
  // rowstride + 48. The casts make the offset arithmetic size_t rather than int.
  const unsigned char *p = im->data + (size_t)y * im->rowstride + (size_t)x * 4;
  return {p[0], p[1], p[2], p[3]};
}

// The default tolerance of 6 per channel leaves room for JPEG, which is lossy. Alpha is compared
// with the same slack, so a test that needs exact opacity has to compare a with 255 itself.
bool near(Px p, Px q, int tol = 6) {
  return std::abs(p.a - q.a) <= tol && std::abs(p.r - q.r) <= tol && std::abs(p.g - q.g) <= tol &&
         std::abs(p.b - q.b) <= tol;
}

// ASSERT_TRUE returns from the enclosing function, so this helper has to be void, and a failed
// encode leaves the file unwritten while the calling test carries on.
void write_juce(const TempDir &dir, const char *name, juce::ImageFileFormat &f, const juce::Image &im) {
  juce::MemoryOutputStream out;
  ASSERT_TRUE(f.writeImageToStream(im, out));
  // The length is passed explicitly because encoded image data contains zero bytes, which would
  // cut short a string built from the pointer alone.
  dir.write(name, std::string((const char *)out.getData(), out.getDataSize()));
}

// The image has an alpha channel even when the colour is opaque, so a caller can clear part of it
// to transparent before encoding, as half.png does.
juce::Image solid(int w, int h, juce::Colour c) {
  juce::Image im(juce::Image::ARGB, w, h, true);
  im.clear(im.getBounds(), c);
  return im;
}

/* a 2 x 1 GIF: a red pixel and a transparent one */
std::string tiny_gif() {
  const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,
                                 255, 0, 0, 0, 0, 0,                          // palette: red, black
                                 0x21, 0xF9, 4, 1, 0, 0, 1, 0,                // transparent index 1
                                 0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,             // image descriptor
                                 2, 2, 0x44, 0x01, 0, 0x3B};
  // sizeof supplies the length. A string made from the pointer alone would stop at the first zero
  // byte, after only seven bytes.
  return std::string((const char *)bytes, sizeof bytes);
}

/* three frames, one a second: red, green, blue (with alpha: the last half transparent) */
bool write_movie(const std::string &path, bool alpha) {
  AVFormatContext *fmt = nullptr;
  // This is the only early return. From here on failures are gathered in ok, so that the packet,
  // frame, encoder and format context are released on one path at the end.
  if (avformat_alloc_output_context2(&fmt, nullptr, "mov", path.c_str()) < 0) return false;
  const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
  AVStream *st = avformat_new_stream(fmt, nullptr);
  AVCodecContext *c = avcodec_alloc_context3(codec);
  c->width = 16;
  c->height = 8;
  c->pix_fmt = alpha ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
  // One tick is one second, so a frame's pts is its start in seconds: red covers 0 to 1, green 1
  // to 2 and blue 2 to 3.
  c->time_base = {1, 1};
  st->time_base = {1, 1};
  // The order matters and && stops at the first failure. The encoder must be open before its
  // parameters are copied to the stream, and the header can be written only once the stream has
  // those parameters and the output file is open.
  bool ok = avcodec_open2(c, codec, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, c) >= 0 &&
            avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(fmt, nullptr) >= 0;
  AVFrame *f = av_frame_alloc();
  AVPacket *pkt = av_packet_alloc();
  f->format = c->pix_fmt;
  f->width = 16;
  f->height = 8;
  // av_frame_get_buffer reads the format, width and height to size the planes, so they must be set
  // first. The 0 lets FFmpeg choose the row alignment.
  av_frame_get_buffer(f, 0);
  const uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // Moves finished packets from the encoder to the file until the encoder wants another frame or
  // reports its end. It runs after each frame and once more after the flush.
  // av_interleaved_write_frame takes over the packet's data and leaves pkt blank, so the same
  // packet can be filled again.
  auto drain = [&] {
    while (avcodec_receive_packet(c, pkt) == 0) {
      // The duration gives the last frame a length, as no later frame marks its end. It is set
      // before the rescale because that call converts the duration along with the timestamps.
      pkt->duration = 1;
      // Writing the header may replace the time base asked for on the stream with one the muxer
      // prefers, so ticks of one second have to be converted to whatever the stream has now.
      av_packet_rescale_ts(pkt, c->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(fmt, pkt);
    }
  };
  for (int i = 0; ok && i < 3; i++) {
    // The encoder may still hold a reference to the previous picture's buffer. This gives the
    // frame its own copy if so, and painting the next colour can't alter a frame already sent.
    av_frame_make_writable(f);
    int n = alpha ? 4 : 3;
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 16; x++) {
        // linesize can be larger than 16 * n because rows are padded for alignment, so each row is
        // reached through linesize and only the step within a row uses n.
        uint8_t *p = f->data[0] + y * f->linesize[0] + x * n;
        for (int k = 0; k < 3; k++) p[k] = colours[i][k];
        // Columns 0 to 7 are opaque and 8 to 15 transparent. The test samples one column from each
        // half, 2 and 12.
        if (alpha) p[3] = x < 8 ? 255 : 0;
      }
    f->pts = i;
    ok = avcodec_send_frame(c, f) >= 0;
    drain();
  }
  // A null frame tells the encoder that no more input is coming. The drain that follows collects
  // packets it was still holding, which must reach the file before the trailer.
  avcodec_send_frame(c, nullptr);
  drain();
  // The trailer completes the movie's index, without which a reader can't locate the frames. It is
  // skipped after an earlier failure.
  if (ok) ok = av_write_trailer(fmt) >= 0;
  av_packet_free(&pkt);
  av_frame_free(&f);
  avcodec_free_context(&c);
  // The I/O context is reached through fmt, so it has to be closed before fmt is freed.
  avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  return ok;
}

// Runs one import for the length of a scope. The constructor builds the options, opens the file
// and frees the options again. The error code and the image stay readable until the destructor
// frees the image. The defaults ask for time 0, format 32 and scale mode 0.
struct Import {
  t_sketch_native_image *image = nullptr;
  short err = 0;
  Import(const char *name, short path, double ms = 0, uint32_t format = 32, long mode = 0, t_qti_rect *r = nullptr) {
    void *o = qti_extra_new();
    qti_extra_time_set(o, ms);
    qti_extra_pixelformat_set(o, format);
    qti_extra_scalemode_set(o, mode);
    // Without a rectangle the setter isn't called at all, so the options keep the one they were
    // created with.
    if (r) qti_extra_rect_set(o, r);
    // Starting from null means that image is null unless qtimage_open stores something, and the
    // destructor then has nothing to free.
    void *out = nullptr;
    err = qtimage_open((char *)name, path, &out, o);
    image = (t_sketch_native_image *)out;
    qti_extra_free(o);
  }
  ~Import() {
    if (image) sketch_native_image_free(image);
  }
};

// Each test gets its own directory, so names such as red.png can be used again in several tests
// without meeting an older file.
class QtImage : public testing::Test {
 protected:
  void SetUp() override { zek_kernel_init(); }
  TempDir dir;
};

TEST_F(QtImage, OptionDefaultsAndAccessors) {
  void *o = qti_extra_new();
  ASSERT_TRUE(o);
  // The starting values differ from the expected defaults, so a getter that returned 0 without
  // writing its result would still fail the test.
  long mode = -1;
  uint32_t format = 0;
  int32_t m[9];
  double t = -1;
  EXPECT_EQ(qti_extra_scalemode_get(o, &mode), 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(qti_extra_pixelformat_get(o, &format), 0);
  EXPECT_EQ(format, 32u);
  EXPECT_EQ(qti_extra_matrix_get(o, m), 0);
  // Entries 0, 4 and 8 form the diagonal of the 3 x 3 matrix, where 65536 takes the place of one.
  const int32_t identity[9] = {65536, 0, 0, 0, 65536, 0, 0, 0, 65536};
  EXPECT_TRUE(std::equal(m, m + 9, identity));
  EXPECT_EQ(qti_extra_time_get(o, &t), 0);
  EXPECT_EQ(t, 0);
  // The fields run top, left, bottom, right, so bottom is 3. Four different values make a swapped
  // pair of fields visible.
  t_qti_rect r = {1, 2, 3, 4}, back = {};
  EXPECT_EQ(qti_extra_rect_set(o, &r), 0);
  EXPECT_EQ(qti_extra_rect_get(o, &back), 0);
  EXPECT_EQ(back.bottom, 3);
  // A format of 0 is refused, and the read after it shows that a refused value leaves the earlier
  // one in place.
  EXPECT_EQ(qti_extra_pixelformat_set(o, 0), -1);
  EXPECT_EQ(qti_extra_pixelformat_get(o, &format), 0);
  EXPECT_EQ(format, 32u);
  // A null options object and a null result pointer both return -1 instead of being dereferenced.
  EXPECT_EQ(qti_extra_scalemode_get(nullptr, &mode), -1);
  EXPECT_EQ(qti_extra_time_get(o, nullptr), -1);
  qti_extra_free(o);
}

TEST_F(QtImage, StillsOpaqueAndTransparent) {
  juce::PNGImageFormat png;
  juce::JPEGImageFormat jpeg;
  write_juce(dir, "red.png", png, solid(6, 4, juce::Colour(255, 0, 0)));
  write_juce(dir, "green.jpg", jpeg, solid(6, 4, juce::Colour(0, 255, 0)));
  juce::Image half = solid(6, 4, juce::Colour(0, 0, 255));
  // Clears columns 3 to 5 in all four rows, so the first pixel stays blue and the last one is
  // fully transparent.
  half.clear({3, 0, 3, 4}, juce::Colours::transparentBlack);
  write_juce(dir, "half.png", png, half);
  dir.write("tiny.gif", tiny_gif());
  struct Case {
    const char *name;
    int w, h;
    Px left, right;
  };
  // Px lists alpha first. Transparent pixels are expected to have zero colour as well as zero
  // alpha.
  const Case cases[] = {
      {"red.png", 6, 4, {255, 255, 0, 0}, {255, 255, 0, 0}},
      {"green.jpg", 6, 4, {255, 0, 255, 0}, {255, 0, 255, 0}},
      {"half.png", 6, 4, {255, 0, 0, 255}, {0, 0, 0, 0}},
      {"tiny.gif", 2, 1, {255, 255, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    Import im(c.name, dir.id());
    ASSERT_EQ(im.err, 0) << c.name;
    ASSERT_TRUE(im.image) << c.name;
    EXPECT_EQ(im.image->width, c.w) << c.name;
    EXPECT_EQ(im.image->height, c.h) << c.name;
    EXPECT_TRUE(near(argb_at(im.image, 0, 0), c.left)) << c.name;
    // The corner opposite the first sample: (5, 3) for the 6 x 4 images and (1, 0) for the GIF. In
    // half.png and tiny.gif this is the transparent side.
    Px r = argb_at(im.image, c.w - 1, c.h - 1);
    EXPECT_TRUE(near(r, c.right)) << c.name << " " << r.a << " " << r.r << " " << r.g << " " << r.b;
  }
  // every pixel of an opaque still is opaque
  Import red("red.png", dir.id());
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 6; x++) EXPECT_EQ(argb_at(red.image, x, y).a, 255);
  // 'BGRA' puts alpha last
  Import bgra("red.png", dir.id(), 0, BGRA);
  // Red moves to byte 2, alpha to byte 3 and blue to byte 0, whereas format 32 has alpha in byte
  // 0.
  ASSERT_TRUE(bgra.image);
  const unsigned char *p = bgra.image->data;
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[3], 255);
  EXPECT_EQ(p[0], 0);
}

TEST_F(QtImage, AStillOverTheSideLimitIsRefusedAsTooLarge) {
  /* a PNG header claiming 20000 x 10 and nothing else */
  const unsigned char bytes[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0,    0,   0x4E, 0x20, 0, 0, 0, 10, 8, 6, 0, 0, 0};
  // The data stops inside the header chunk, so there are no pixels to decode and the refusal has
  // to rest on the claimed size. Testing for the particular code tells that refusal from a general
  // decoding error.
  dir.write("huge.png", std::string((const char *)bytes, sizeof bytes));
  Import im("huge.png", dir.id());
  EXPECT_EQ(im.err, QTI_ERR_TOO_LARGE);
  EXPECT_EQ(im.image, nullptr);
}

TEST_F(QtImage, ScaleModesAndTheNaturalBounds) {
  juce::PNGImageFormat png;
  write_juce(dir, "red.png", png, solid(6, 4, juce::Colour(255, 0, 0)));
  // The box is 20 wide and 10 high. The resulting image is 23 x 12, the box's right and bottom,
  // because it extends from the origin and not from the box's own corner.
  t_qti_rect box = {2, 3, 12, 23};  // top, left, bottom, right
  Import fitted("red.png", dir.id(), 0, 32, QTI_SCALEMODE_RECT, &box);
  ASSERT_TRUE(fitted.image);
  EXPECT_EQ(fitted.image->width, 23);
  EXPECT_EQ(fitted.image->height, 12);
  EXPECT_EQ(argb_at(fitted.image, 1, 1).a, 0);  // outside the box: erased
  // (10, 6) lies within columns 3 to 22 and rows 2 to 11, so it shows the stretched picture,
  // although the source is only 6 x 4.
  EXPECT_TRUE(near(argb_at(fitted.image, 10, 6), {255, 255, 0, 0}));
  t_qti_rect r = {};
  // The bounds query takes no options and reports the file's own size, unaffected by the scaled
  // import above.
  EXPECT_EQ(qtimage_getrect((char *)"red.png", dir.id(), &r), 0);
  EXPECT_EQ(r.right, 6);
  EXPECT_EQ(r.bottom, 4);
  EXPECT_NE(qtimage_getrect((char *)"missing.png", dir.id(), &r), 0);
  // A correct PNG signature followed by text, so the content looks like a PNG at its start and
  // fails beyond that point.
  dir.write("broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage");
  Import broken("broken.png", dir.id());
  EXPECT_NE(broken.err, 0);
  EXPECT_EQ(broken.image, nullptr);
}

TEST_F(QtImage, MovieFramesAtTimesClampedToTheDuration) {
  ASSERT_TRUE(write_movie(dir.file("three.mov"), false));
  struct Case {
    double ms;
    Px colour;
  };
  // -5 is clamped to 0 and gives red, 1500 falls in the middle of the green second, 2000 is
  // exactly where blue starts, and 99000 is past the end at 3000 and gives the last frame.
  const Case cases[] = {{-5, {255, 255, 0, 0}}, {0, {255, 255, 0, 0}}, {1500, {255, 0, 255, 0}},
                        {2000, {255, 0, 0, 255}}, {99000, {255, 0, 0, 255}}};
  for (const Case &c : cases) {
    Import im("three.mov", dir.id(), c.ms);
    ASSERT_EQ(im.err, 0) << c.ms;
    ASSERT_TRUE(im.image);
    EXPECT_EQ(im.image->width, 16);
    Px p = argb_at(im.image, 4, 4);
    EXPECT_TRUE(near(p, c.colour)) << c.ms << ": " << p.a << " " << p.r << " " << p.g << " " << p.b;
  }
  t_qti_rect r = {};
  EXPECT_EQ(qtimage_getrect((char *)"three.mov", dir.id(), &r), 0);
  EXPECT_EQ(r.right, 16);
  EXPECT_EQ(r.bottom, 8);
  // a movie of 32-bit pictures keeps its alpha
  ASSERT_TRUE(write_movie(dir.file("alpha.mov"), true));
  Import a("alpha.mov", dir.id(), 0);
  ASSERT_TRUE(a.image);
  EXPECT_EQ(argb_at(a.image, 2, 2).a, 255);
  EXPECT_EQ(argb_at(a.image, 12, 2).a, 0);
}

std::vector<std::string> temp_files() {
  char folder[ZEK_PATH_CHARS];
  std::vector<std::string> names;
  // A nonzero result means that the folder's path could not be made, and the list is then empty.
  if (path_topotentialname(path_tempfolder(), "", folder, 0)) return names;
  char conformed[ZEK_PATH_CHARS];
  // The path is converted before std::filesystem sees it, since the toolkit's own path form need
  // not be one the platform accepts.
  path_nameconform(folder, conformed, 3, 5);
  for (auto &e : std::filesystem::directory_iterator(conformed)) names.push_back(e.path().filename().string());
  return names;
}

TEST_F(QtImage, ACollectiveEntryGoesThroughATemporaryFileThatIsGoneAfter) {
  juce::PNGImageFormat png;
  juce::MemoryOutputStream out;
  ASSERT_TRUE(png.writeImageToStream(solid(5, 3, juce::Colour(0, 0, 255)), out));
  t_xpcoll *w = nullptr;
  ASSERT_EQ(xpcoll_beginwrite("pics.qzf", dir.id(), &w), 0);
  t_handle h = sysmem_newhandle((long)out.getDataSize());
  // A handle points to a pointer to the data, hence the single dereference before copying.
  std::memcpy(*h, out.getData(), out.getDataSize());
  xpcoll_addhandle(w, h, "blue.png", ZEK_FOURCC('P', 'N', 'G', ' '), 0, 0, 0, 1000);
  // The test frees its own handle, and does so before the collective is finished.
  sysmem_freehandle(h);
  xpcoll_endwrite(w);
  object_free(w);
  t_xpcoll *c = xpcoll_open("pics.qzf", dir.id(), ZEK_FOURCC('q', 'z', '@', 'c'), 0, 0, nullptr);
  ASSERT_TRUE(c);
  // Taken after the collective is open and before the first import, so a difference later can come
  // only from the reads in between.
  std::vector<std::string> before = temp_files();
  {
    // The collective's volume number stands where a folder id would, which is what sends the name
    // lookup into the collective.
    Import im("blue.png", xpcoll_getvol(c));
    ASSERT_EQ(im.err, 0);
    ASSERT_TRUE(im.image);
    EXPECT_TRUE(near(argb_at(im.image, 2, 1), {255, 0, 0, 255}));
  }
  t_qti_rect r = {};
  EXPECT_EQ(qtimage_getrect((char *)"blue.png", xpcoll_getvol(c), &r), 0);
  EXPECT_EQ(r.right, 5);
  // Compared after both an image import and a bounds query, so each of the two has to remove what
  // it made.
  EXPECT_EQ(temp_files(), before);
  // a missing entry is an error, not a good deletion
  EXPECT_NE(qtimage_getrect((char *)"none.png", xpcoll_getvol(c), &r), 0);
  xpcoll_dereference(c); /* the opener's reference */
}

TEST_F(QtImage, TemporaryFilesAreMadeExclusivelyAndLeaveOthersAlone) {
  t_handle h = sysmem_newhandle(3);
  std::memcpy(*h, "abc", 3);
  char first[ZEK_PATH_CHARS], second[ZEK_PATH_CHARS];
  ASSERT_EQ(handle2tempfile(first, sizeof first, ZEK_FOURCC('T', 'E', 'X', 'T'), h, "x.txt"), 0);
  ASSERT_EQ(handle2tempfile(second, sizeof second, ZEK_FOURCC('P', 'I', 'C', 'T'), h, "y.pict"), 0);
  EXPECT_STRNE(first, second);
  EXPECT_NE(std::string(first).find("-tmp.txt"), std::string::npos);
  // the first file is untouched by the second
  EXPECT_EQ(std::filesystem::file_size(first), 3u);
  // The PICT file has 512 zero bytes in front of the data: 512 + 3 = 515. The TEXT file holds just
  // the three bytes.
  EXPECT_EQ(std::filesystem::file_size(second), 515u);
  std::string text;
  {
    // The inner scope closes the stream before the files are removed, since some platforms refuse
    // to delete an open file.
    std::ifstream in(second, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(text.substr(0, 512), std::string(512, '\0'));
  EXPECT_EQ(text.substr(512), "abc");
  // only the owner can read them
  EXPECT_EQ(std::filesystem::status(first).permissions() & std::filesystem::perms::group_read,
            std::filesystem::perms::none);
  std::filesystem::remove(first);
  std::filesystem::remove(second);
  sysmem_freehandle(h);
}

}  // namespace
