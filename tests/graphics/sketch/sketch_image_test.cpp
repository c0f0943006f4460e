/* The sketch image object: creation arguments, files, keying, copies and
   channels from images and sketches, named matrices through a fixture
   facility, and the mended size and matrix checks. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>
#include <zlib.h>

#include "graphics/sketch/sketch_imagefile.h"
#include "graphics/sketch/sketch_internal.h"
#include "tests/graphics/sketch_fixture.h"
#include "tests/support/atom_values.h"
#include "tests/support/console_capture.h"

namespace {

// Built during static initialisation, so it exists before the test bodies below create any objects
// by name.
const sketchtest::Env s_env;


// Owns one sketch_image, made by class name the way a patcher would and freed with the struct.
// Pass it by reference: a copy would hold the same x, and both destructors would free it.
struct Img {
  t_sketch_image *x;
  explicit Img(std::vector<t_atom> args = {}) {
    x = (t_sketch_image *)object_new_typed(gensym("nobox"), gensym("sketch_image"), (long)args.size(),
                                           args.data());
  }
  ~Img() { object_free(x); }
  // Goes through message dispatch and drops the result, so tests that need a return status call
  // the sketch_image_ function directly instead.
  void send(const char *msg, std::vector<t_atom> args = {}) {
    object_method_typed(x, gensym(msg), (long)args.size(), args.data(), nullptr);
  }
  // Reads a pixel back through the getpixel message as floats in the order red, green, blue,
  // alpha, with 1 for a byte of 255. The message must answer with an atom array, which becomes
  // ours to free.
  std::vector<float> pixel(long px, long py) {
    t_atom av[2] = {lng(px), lng(py)}, rv;
    object_method_typed(x, gensym("getpixel"), 2, av, &rv);
    std::vector<float> out;
    auto *arr = (t_atomarray *)atom_getobj(&rv);
    long n = 0;
    t_atom *items = nullptr;
    // items points into the array's own storage, so the values are copied out before arr is freed.
    atomarray_getatoms(arr, &n, &items);
    for (long i = 0; i < n; i++) out.push_back(atom_getfloat(items + i));
    object_free(arr);
    return out;
  }
  /* stored bytes: blue, green, red, alpha */
  unsigned char *at(long px, long py) { return x->image->data + py * x->image->rowstride + px * 4; }
  // Writes bytes straight into the image, bypassing the messages under test. Arguments are in red,
  // green, blue, alpha order and are reordered for storage: put(2, 0, 0, 255, 40, 9) stores 40,
  // 255, 0, 9.
  void put(long px, long py, int r, int g, int b, int a) {
    unsigned char *p = at(px, py);
    p[0] = (unsigned char)b, p[1] = (unsigned char)g, p[2] = (unsigned char)r, p[3] = (unsigned char)a;
  }
};

std::string temp_folder() {
  // The lambda runs once per process, so later calls give the same folder and files from several
  // tests share it.
  static std::string dir = [] {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/sketchimgXXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  return dir;
}

/* a 3 x 2 PNG: red, green, blue over white, black, half-transparent grey */
std::string write_png() {
  juce::Image im(juce::Image::ARGB, 3, 2, true);
  im.setPixelAt(0, 0, juce::Colour(255, 0, 0));
  im.setPixelAt(1, 0, juce::Colour(0, 255, 0));
  im.setPixelAt(2, 0, juce::Colour(0, 0, 255));
  im.setPixelAt(0, 1, juce::Colour(255, 255, 255));
  im.setPixelAt(1, 1, juce::Colour(0, 0, 0));
  im.setPixelAt(2, 1, juce::Colour((juce::uint8)128, 128, 128, (juce::uint8)255));
  std::string path = temp_folder() + "/three.png";
  juce::File f(path);
  // A JUCE file stream opened on an existing file starts at its end, so an older picture is
  // removed first; otherwise a repeated run would append a second PNG.
  f.deleteFile();
  // The stream is flushed and closed when the function returns, so the file is complete by the
  // time the caller has the path.
  juce::FileOutputStream out(f);
  juce::PNGImageFormat().writeImageToStream(im, out);
  return path;
}

/* ---- the fixture facility: matrices by name ---- */

struct FixtureMatrix {
  // One named matrix as the fixture facility sees it. fixture_find hands out its address as an
  // opaque pointer, and fixture_method gets that pointer back as m. lock keeps the last value set
  // and lock_calls counts the lock messages, so a test can tell that a lock was both taken and put
  // back.
  t_sketch_matrix_info info{};
  std::vector<unsigned char> cells;
  long lock = 0;
  int lock_calls = 0;
};
// Keyed by symbol pointer, which works because gensym gives one pointer per name. Map nodes don't
// move on insertion, so a reference from matrix() stays valid while other names are added. Entries
// outlive the test that made them.
std::map<t_symbol *, FixtureMatrix> s_matrices;

// Answers the messages lock, getinfo, setinfo and getdata; any other symbol gets null. What arg
// means depends on the message: a plain integer for lock, a pointer to an info struct for getinfo
// and setinfo.
void *fixture_method(void *m, t_symbol *s, void *arg) {
  auto *x = (FixtureMatrix *)m;
  if (s == gensym("lock")) {
    // lock returns the previous value so that the caller can restore it. Starting from 5, a lock
    // followed by a restore leaves 5 again with two calls counted.
    long was = x->lock;
    x->lock = (long)(t_ptr_int)arg;
    x->lock_calls++;
    return (void *)(t_ptr_int)was;
  }
  if (s == gensym("getinfo")) *(t_sketch_matrix_info *)arg = x->info;
  // Takes over the type and the two sides but keeps its own plane count, then packs rows without
  // padding and zeroes the cells. A 1 x 1 matrix of 4 planes set to 2 x 2 gets a row stride of 8
  // and 16 cells. The reallocation invalidates any pointer from an earlier getdata, so data must
  // be fetched after setinfo.
  if (s == gensym("setinfo")) {
    const auto *in = (const t_sketch_matrix_info *)arg;
    x->info.type = in->type;
    x->info.dimcount = in->dimcount;
    x->info.dim[0] = in->dim[0];
    x->info.dim[1] = in->dim[1];
    x->info.dimstride[1] = in->dim[0] * x->info.planecount;
    x->cells.assign((size_t)(x->info.dimstride[1] * in->dim[1]), 0);
  }
  // An empty vector may still return a non-null data(), so the case without cells is turned into
  // null explicitly.
  if (s == gensym("getdata")) return x->cells.empty() ? nullptr : x->cells.data();
  return nullptr;
}
void *fixture_find(t_symbol *name) {
  // Uses find and not the index operator, which would create an empty matrix for an unknown name
  // and make the lookup succeed.
  auto it = s_matrices.find(name);
  return it == s_matrices.end() ? nullptr : &it->second;
}
// Serves both as the class constructor and as the function behind the facility names for which the
// tests need no behaviour.
void *fixture_nothing(void *) { return nullptr; }

// Registers a class whose methods carry the facility's function names and binds one instance to
// the symbol vidro, where a lookup by that name can find it. The instance is not freed, and the
// static flag keeps a second call from registering the class again.
void install_facility() {
  static bool done = false;
  if (done) return;
  done = true;
  t_class *c = class_new("vidro_fixture", (method)fixture_nothing, nullptr, sizeof(t_object), nullptr, 0);
  const char *names[] = {"exp_vdr_object_method",         "exp_vdr_object_getmethod",
                         "exp_vdr_object_findregistered", "exp_zek_vdr_obex_vdrob_get",
                         "exp_zek_vdr_method_is_attr",    "exp_zek_vdr_obex_attrlist_get",
                         "exp_vdr_mop_ioproc_tosym",      "exp_zek_vdr_classex_get",
                         "exp_zek_defer_method",          "exp_zek_vdr_usurp_method"};
  // Each name starts with the do-nothing function, and two are then given a real one. The
  // comparison goes through std::string because n is a character pointer, and comparing pointers
  // would compare addresses.
  for (const char *n : names) {
    method fn = (method)fixture_nothing;
    if (std::string(n) == "exp_vdr_object_method") fn = (method)fixture_method;
    if (std::string(n) == "exp_vdr_object_findregistered") fn = (method)fixture_find;
    class_addmethod(c, fn, n, ATOM_UNTYPED, 0);
  }
  class_register(gensym("nobox"), c);
  gensym("vidro")->s_thing = (t_object *)object_alloc(c);
}

// Creates or resets the matrix of that name, so the lock value and the call count start at 0 even
// if an earlier test used it. The row stride is given separately from the width so that tests can
// describe padded rows (16 for 2 cells of 4 planes) or rows that are too short (8 for 4 such
// cells).
FixtureMatrix &matrix(const char *name, long w, long h, long planes, long stride) {
  FixtureMatrix &m = s_matrices[gensym(name)];
  m = FixtureMatrix{};
  m.info.type = gensym("char");
  m.info.dimcount = 2;
  m.info.dim[0] = w;
  m.info.dim[1] = h;
  m.info.dimstride[0] = planes;
  m.info.dimstride[1] = stride;
  m.info.planecount = planes;
  m.cells.assign((size_t)(stride * h), 0);
  return m;
}

}  // namespace

TEST(SketchImage, CreationArguments) {
  ConsoleCapture console;
  // Without arguments the image is 32 wide and opaque black.
  Img blank;
  EXPECT_EQ(blank.x->width, 32);
  EXPECT_EQ(blank.pixel(31, 31), std::vector<float>({0, 0, 0, 1}));
  // A side of 0 is raised to 1, while the valid side is kept.
  Img narrow({lng(0), lng(5)});
  EXPECT_EQ(narrow.x->width, 1);
  EXPECT_EQ(narrow.x->height, 5);
  EXPECT_EQ(narrow.pixel(0, 4), std::vector<float>({0, 0, 0, 1}));
  // Column 1 lies outside an image one pixel wide. getpixel must still answer with an array, here
  // opaque black, or pixel() would have nothing to unpack.
  EXPECT_EQ(narrow.pixel(1, 0), std::vector<float>({0, 0, 0, 1}));
  // When the file can't be found, the number after its name still sets the size, and a single
  // number counts for both sides.
  Img missing({sym("/no/such/folder/missing.png"), lng(10)});
  EXPECT_EQ(missing.x->width, 10);
  EXPECT_EQ(missing.x->height, 10);
  EXPECT_EQ(missing.pixel(9, 9), std::vector<float>({0, 0, 0, 1}));
  // Searches the captured lines for the full message, so additional console output doesn't fail
  // the test but a changed wording does.
  bool posted = false;
  for (auto &t : console.texts()) posted |= t == "sketch_image: can't find file /no/such/folder/missing.png";
  EXPECT_TRUE(posted);
}

TEST(SketchImage, FileSetsTheSize) {
  const std::string path = write_png();
  // The path alone, then the path followed by 10: in both cases the picture's own 3 x 2 must win
  // over the numeric argument.
  for (std::vector<t_atom> args : {std::vector<t_atom>{sym(path.c_str())}, {sym(path.c_str()), lng(10)}}) {
    Img im(args);
    ASSERT_EQ(im.x->width, 3);
    ASSERT_EQ(im.x->height, 2);
    EXPECT_EQ(im.pixel(0, 0), std::vector<float>({1, 0, 0, 1}));
    EXPECT_EQ(im.pixel(2, 0), std::vector<float>({0, 0, 1, 1}));
    EXPECT_EQ(im.pixel(1, 1), std::vector<float>({0, 0, 0, 1}));
  }
  // Reading into an existing object replaces its 32 x 32 blank and takes on the file's size; a
  // read without arguments reports -1.
  Img later;
  t_atom a = sym(path.c_str());
  EXPECT_EQ(sketch_image_read(later.x, gensym("read"), 1, &a), 0);
  EXPECT_EQ(later.x->width, 3);
  EXPECT_EQ(sketch_image_read(later.x, gensym("read"), 0, nullptr), -1);
}

TEST(SketchImage, AFileOverTheCapIsRefusedBeforeDecoding) {
  ConsoleCapture console;
  /* a PNG header claiming 9000 x 10 and nothing else */
  std::vector<unsigned char> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0,    0,   0x23, 0x28, 0, 0, 0, 10, 8, 6, 0, 0, 0};
  // PNG stores sizes with the high byte first: 0x23, 0x28 is 35 x 256 + 40 = 9000. The test relies
  // on SKETCH_IMAGE_MAX_SIDE being below that.
  long w = 0, h = 0;
  ASSERT_TRUE(sketch_imagefile_size(bytes.data(), bytes.size(), &w, &h));
  EXPECT_EQ(w, 9000);
  long status = 0;
  // The bytes end right after the header fields, so there is no picture to decode. Getting the
  // too-large status and not the unreadable one shows that the size is judged from the header
  // first.
  EXPECT_EQ(sketch_imagefile_decode(bytes.data(), bytes.size(), SKETCH_IMAGE_MAX_SIDE, &status), nullptr);
  EXPECT_EQ(status, SKETCH_IMAGEFILE_TOO_LARGE);
  const std::string path = temp_folder() + "/huge.png";
  FILE *f = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  // Closing flushes the buffered bytes; the object below opens the same path by itself.
  fclose(f);
  Img im({sym(path.c_str())});
  EXPECT_EQ(im.x->width, 32); /* kept its blank image */
  ASSERT_EQ(console.texts().size(), 1u);
  EXPECT_NE(console.texts()[0].find("too large"), std::string::npos);
}

// The arguments are the key colour, two distance settings, then the alpha for pixels inside and
// outside the key. Alpha starts at 9 in each pixel, a value the message must overwrite.
TEST(SketchImage, AlphaChroma) {
  Img im({lng(3), lng(1)});
  im.put(0, 0, 0, 255, 0, 9);
  im.put(1, 0, 255, 0, 0, 9);
  im.put(2, 0, 0, 255, 40, 9); /* distance 40 from pure green */
  im.send("alphachroma", {flt(0), flt(1), flt(0), flt(0.1), flt(0.2), flt(0), flt(1)});
  EXPECT_EQ(im.at(0, 0)[3], 0);
  EXPECT_EQ(im.at(1, 0)[3], 255);
  // This pixel lies in the fade between the two alphas, with a weight of 75 out of 256: (255 x 75)
  // >> 8 = 19125 >> 8 = 74.
  EXPECT_EQ(im.at(2, 0)[3], 74);
  EXPECT_EQ(im.at(2, 0)[0], 40); /* colour untouched */
  /* inside above outside: the arithmetic shift of a negative product */
  im.send("alphachroma", {flt(0), flt(1), flt(0), flt(0.1), flt(0.2), flt(1), flt(0)});
  // The shift rounds down, so -19125 >> 8 is -75 and the alpha is 180. A division by 256 would
  // round toward zero and give 181.
  EXPECT_EQ(im.at(2, 0)[3], 255 + ((-255 * 75) >> 8));
}

// The steps build on each other's result, so their order matters: the pixel at (4, 1) moves to (1,
// 4) with the swap and to (0, 0) with the flip.
TEST(SketchImage, EditsFlipSwapScale) {
  Img im({lng(5), lng(2)});
  im.put(4, 1, 10, 20, 30, 40);
  im.put(0, 0, 1, 2, 3, 4);
  im.send("swapxy");
  ASSERT_EQ(im.x->width, 2);
  ASSERT_EQ(im.x->height, 5);
  EXPECT_EQ(im.at(1, 4)[2], 10);
  im.send("flip");
  EXPECT_EQ(im.at(0, 0)[2], 10); /* 180 degrees */
  EXPECT_EQ(im.at(1, 4)[2], 1);
  // Without a fourth value the alpha becomes 1, as the pixel read back shows.
  im.send("clear", {flt(0), flt(0), flt(1)});
  EXPECT_EQ(im.pixel(1, 1), std::vector<float>({0, 0, 1, 1}));
  im.send("clearchannel", {sym("alpha"), flt(0.5)});
  // 0.5 x 255 is 127.5 and the fraction is cut off, not rounded.
  EXPECT_EQ(im.at(1, 1)[3], 127);
  // A channel name that isn't known must leave the picture as it was.
  im.send("clearchannel", {sym("purple"), flt(0)});
  EXPECT_EQ(im.at(1, 1)[3], 127);
  im.send("adjustchannel", {sym("blue"), flt(0.5)});
  EXPECT_EQ(im.at(1, 1)[0], 127);
  // The alpha here was 127 before; setting a pixel without giving an alpha makes it opaque again.
  im.send("setpixel", {lng(0), lng(0), flt(1), flt(1), flt(1)});
  EXPECT_EQ(im.pixel(0, 0), std::vector<float>({1, 1, 1, 1}));
  // The arguments are a target size, not a factor: doubling 2 x 5 would give 4 x 10. Sides as
  // small as 2 come out as 4.
  im.send("scale", {lng(2), lng(2)});
  EXPECT_EQ(im.x->width, 4);
  EXPECT_EQ(im.x->height, 4);
  ASSERT_TRUE(im.x->image);
  // The object's size fields and the size of the native image behind them are separate values and
  // have to agree after scaling.
  EXPECT_EQ(im.x->image->width, 4);
}

TEST(SketchImage, ScaleResamplesThePicture) {
  bitwrap_init(); /* a start-up step of the program */
  // With one colour throughout, the expected result does not depend on how the filter places its
  // samples. It does fail if the weights don't add up to one or if the edges blend with something
  // outside the picture.
  Img im({lng(3), lng(3)});
  im.send("clear", {flt(1), flt(0), flt(0)});
  im.send("scale", {lng(8), lng(6)});
  ASSERT_TRUE(im.x->image);
  EXPECT_EQ(im.x->image->width, 8);
  EXPECT_EQ(im.x->image->height, 6);
  /* a uniform picture stays uniform under the default filter */
  EXPECT_EQ(im.pixel(0, 0), std::vector<float>({1, 0, 0, 1}));
  EXPECT_EQ(im.pixel(7, 5), std::vector<float>({1, 0, 0, 1}));
}

TEST(SketchImage, SizeIsClampedWithOneError) {
  ConsoleCapture console;
  Img im;
  // One side is too large and the other is below 1. Both are clamped in the same call, and a
  // single console line must cover the two.
  t_atom av[2] = {lng(100000), lng(-3)};
  object_attr_setvalueof(im.x, gensym("size"), 2, av);
  EXPECT_EQ(im.x->width, SKETCH_IMAGE_MAX_SIDE);
  EXPECT_EQ(im.x->height, 1);
  EXPECT_EQ(console.texts().size(), 1u);
}

TEST(SketchImage, CopiesAndChannelsFromImagesAndSketches) {
  Img src({lng(2), lng(2)}), dst({lng(4), lng(4)});
  src.put(1, 1, 200, 100, 50, 128);
  // The numbers are the position in the destination, so source pixel (1, 1) lands on (3, 3), alpha
  // included, and (1, 1) keeps its black.
  dst.send("copypixels", {obj(src.x), lng(2), lng(2)});
  EXPECT_EQ(dst.at(3, 3)[2], 200);
  EXPECT_EQ(dst.at(3, 3)[3], 128);
  EXPECT_EQ(dst.at(1, 1)[2], 0);

  // The source channel comes before the destination channel: the red value 200 ends up in the blue
  // byte.
  t_atom cc[] = {obj(src.x), sym("red"), sym("blue")};
  EXPECT_EQ(sketch_image_copychannel(dst.x, gensym("copychannel"), 3, cc), 0);
  EXPECT_EQ(dst.at(1, 1)[0], 200);

  t_atom sk_args[2] = {lng(8), lng(8)};
  t_object *sk = (t_object *)object_new_typed(gensym("nobox"), gensym("sketch"), 2, sk_args);
  ASSERT_TRUE(sk);
  // Unlike copypixels and blendpixels, copychannel accepts images but not sketches, and it reports
  // that with -1.
  t_atom from_sketch[] = {obj(sk), sym("red"), sym("red")};
  EXPECT_EQ(sketch_image_copychannel(dst.x, gensym("copychannel"), 3, from_sketch), -1);

  /* a double-size sketch: 2 x 2 means, the given alpha as a constant */
  auto *s = (t_sketch *)sk;
  const unsigned char red[4] = {255, 0, 0, 255}, black[4] = {0, 0, 0, 255};
  // These four pixels form the 2 x 2 block behind sketch pixel (0, 0). Its mean red is (255 + 0 +
  // 255 + 0) >> 2 = 127.
  sketch_native_image_setpixelchar(s->image, 0, 0, red);
  sketch_native_image_setpixelchar(s->image, 1, 0, black);
  sketch_native_image_setpixelchar(s->image, 0, 1, red);
  sketch_native_image_setpixelchar(s->image, 1, 1, black);
  Img under({lng(8), lng(8)});
  // The factor 0.5 becomes 127 out of 256. Over black, the averaged red gives (127 x 127) >> 8 =
  // 63, and an untouched sketch pixel with red 255 gives 126.
  under.send("blendpixels", {obj(sk), flt(0.5)});
  /* source (127, 127, 127) from (255, 0, 0) and (0, 0, 0) pairs... red 127, green 0 */
  EXPECT_EQ(under.at(0, 0)[2], (127 * 127) >> 8);
  EXPECT_EQ(under.at(0, 0)[3], 255); /* the destination's alpha */
  EXPECT_EQ(under.at(1, 1)[2], (255 * 127) >> 8);

  // Given a sketch as creation argument, the new image takes the sketch's size of 8 x 8 and not
  // the doubled size of its buffer.
  Img copy({obj(sk)});
  EXPECT_EQ(copy.x->width, 8);
  EXPECT_EQ(copy.at(0, 0)[2], 127);
  EXPECT_EQ(copy.at(0, 0)[3], 255);
  // s and its image belong to this object, so it is freed after the last use of either.
  object_free(sk);
}

TEST(SketchImage, NamedMatrices) {
  // Has to come before the matrix messages, since named matrices are looked up through the object
  // it installs.
  install_facility();
  Img im({lng(3), lng(2)});
  /* three planes: refused, image unchanged */
  matrix("three", 4, 4, 3, 12);
  t_atom a = sym("three");
  EXPECT_EQ(sketch_image_fromnamedmatrix(im.x, gensym("fromnamedmatrix"), 1, &a), -1);
  EXPECT_EQ(im.x->width, 3);
  /* a stride too short for its width: refused */
  matrix("short", 4, 2, 4, 8);
  a = sym("short");
  EXPECT_EQ(sketch_image_fromnamedmatrix(im.x, gensym("fromnamedmatrix"), 1, &a), -1);
  a = sym("nobody");
  EXPECT_EQ(sketch_image_fromnamedmatrix(im.x, gensym("fromnamedmatrix"), 1, &a), -1);

  // Each row needs 8 bytes but the stride is 16, so a reader that assumes packed rows would miss
  // the cell in the second row.
  FixtureMatrix &m = matrix("good", 2, 2, 4, 16);
  // Set after matrix(), which resets it. A start value other than 0 distinguishes restoring the
  // old lock from merely clearing it.
  m.lock = 5;
  /* alpha, red, green, blue cells */
  unsigned char *cell = m.cells.data() + 16 + 4;
  cell[0] = 255, cell[1] = 10, cell[2] = 20, cell[3] = 30;
  a = sym("good");
  EXPECT_EQ(sketch_image_fromnamedmatrix(im.x, gensym("fromnamedmatrix"), 1, &a), 0);
  EXPECT_EQ(im.x->width, 2);
  // The cell order alpha, red, green, blue is turned into the stored order blue, green, red,
  // alpha, so the last cell byte comes first.
  EXPECT_EQ(im.at(1, 1)[0], 30);
  EXPECT_EQ(im.at(1, 1)[2], 10);
  EXPECT_EQ(im.at(1, 1)[3], 255);
  EXPECT_EQ(m.lock, 5); /* restored */
  EXPECT_EQ(m.lock_calls, 2);

  // Starts at 1 x 1 so that the export has to resize it through setinfo. The new stride is 8,
  // which puts cell (1, 1) at 8 + 4 = 12, with alpha first. The reference stays good because the
  // map entry itself doesn't move.
  FixtureMatrix &out = matrix("out", 1, 1, 4, 4);
  a = sym("out");
  EXPECT_EQ(sketch_image_tonamedmatrix(im.x, gensym("tonamedmatrix"), 1, &a), 0);
  EXPECT_EQ(out.info.dim[0], 2);
  ASSERT_EQ(out.cells.size(), 16u);
  EXPECT_EQ(out.cells[12], 255);
  EXPECT_EQ(out.cells[13], 10);
  EXPECT_EQ(out.cells[15], 30);
}

TEST(SketchImageFile, HeaderSizes) {
  // w and h are compared just for the rows marked ok.
  struct Case {
    std::vector<unsigned char> bytes;
    bool ok;
    long w, h;
  };
  // GIF sides have the low byte first, so 3, 1 is 3 + 256 = 259. A JPEG segment length includes
  // its own two bytes, and a frame header gives the height before the width, hence 7 x 5. The 0xC4
  // segment holds Huffman tables and is no frame header, so reaching the scan after it means no
  // size was found.
  const Case cases[] = {
      {{'G', 'I', 'F', '8', '9', 'a', 3, 1, 2, 0, 0, 0, 0}, true, 259, 2},
      {{'G', 'I', 'F', '8', '9', 'a', 3, 1, 2, 0}, false, 0, 0}, /* a screen cut short */
      {{0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 8, 8, 0, 5, 0, 7, 3}, true, 7, 5},
      {{0xFF, 0xD8, 0xFF, 0xE0, 0, 40}, false, 0, 0}, /* a segment past the end */
      {{0xFF, 0xD8, 0xFF, 0xC4, 0, 2, 0xFF, 0xDA}, false, 0, 0},
      {{'G', 'I', 'F'}, false, 0, 0},
      {{}, false, 0, 0},
  };
  for (const Case &c : cases) {
    long w = 0, h = 0;
    EXPECT_EQ(sketch_imagefile_size(c.bytes.data(), c.bytes.size(), &w, &h), c.ok);
    if (c.ok) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    }
  }
}

namespace {
/* Hand-made picture files: PNG chunks with their checksums, GIF codes
   packed as the format packs them. */
void be32_out(std::vector<unsigned char> &v, uint32_t n) {
  for (int s = 24; s >= 0; s -= 8) v.push_back((unsigned char)(n >> s));
}
void png_chunk(std::vector<unsigned char> &v, const char *type, const std::vector<unsigned char> &body,
               bool damaged = false) {
  // The length counts the body alone, while the checksum covers the type and the body, which is
  // why those two are joined in one buffer. type must have at least four characters.
  be32_out(v, (uint32_t)body.size());
  std::vector<unsigned char> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  v.insert(v.end(), typed.begin(), typed.end());
  uint32_t crc = (uint32_t)crc32(0, typed.data(), (uInt)typed.size());
  // Flipping a fixed set of bits guarantees a checksum that differs from the right one.
  be32_out(v, damaged ? crc ^ 0x5a5a5a5a : crc);
}
/* 2 x 1 straight RGBA: opaque red, opaque blue; then what
   follows the image data */
std::vector<unsigned char> png_with(const std::vector<std::vector<unsigned char>> &after) {
  std::vector<unsigned char> v = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png_chunk(v, "IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 8, 6, 0, 0, 0});
  // A row starts with its filter byte, 0 for none, followed by two pixels of four bytes.
  const unsigned char raw[] = {0, 255, 0, 0, 255, 0, 0, 255, 255};
  uLongf n = compressBound(sizeof raw);
  std::vector<unsigned char> z(n);
  compress(z.data(), &n, raw, sizeof raw);
  // compressBound gives an upper limit and compress writes the real length back into n; without
  // the resize, the chunk would carry stray bytes after the compressed stream.
  z.resize(n);
  png_chunk(v, "IDAT", z);
  // Inserted as raw bytes between the image data and the end chunk, so malformed chunks can be
  // passed in too.
  for (const auto &bytes : after) v.insert(v.end(), bytes.begin(), bytes.end());
  png_chunk(v, "IEND", {});
  return v;
}
std::vector<unsigned char> chunk(const char *type, const std::string &body, bool damaged) {
  std::vector<unsigned char> v;
  png_chunk(v, type, std::vector<unsigned char>(body.begin(), body.end()), damaged);
  return v;
}

/* A GIF: 2 x 2 screen, two colours (red, blue), one frame placed at
   (fx, fy) of fw x fh whose codes are 3 bits wide (a clear before every
   two literals keeps them so). */
std::vector<unsigned char> gif_with(int fx, int fy, int fw, int fh, const std::vector<int> &indices) {
  // After the 2 x 2 screen size, 0x80 announces a global table of two colours: 0 is red and 1 is
  // blue.
  std::vector<unsigned char> v = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 255, 0, 0, 0, 0, 255};
  v.push_back(0x2c);
  for (int k : {fx, fy, fw, fh}) v.push_back((unsigned char)k), v.push_back((unsigned char)(k >> 8));
  v.push_back(0);
  v.push_back(2); /* clear 4, end 5 */
  std::vector<int> codes;
  // A decoder adds a table entry with each literal after the first one following a clear. A third
  // literal would fill the eight codes that 3 bits can hold and widen the next code to 4 bits.
  for (size_t i = 0; i < indices.size(); i++) {
    if (i % 2 == 0) codes.push_back(4);
    codes.push_back(indices[i]);
  }
  codes.push_back(5);
  std::vector<unsigned char> packed;
  uint32_t acc = 0;
  int bits = 0;
  // Codes are packed from the low bit up. The codes 4, 0, 1 give 4 + (1 << 6) = 0x44 as the first
  // byte, with one bit carried over.
  for (int c : codes) {
    acc |= (uint32_t)c << bits;
    bits += 3;
    while (bits >= 8) packed.push_back((unsigned char)acc), acc >>= 8, bits -= 8;
  }
  if (bits) packed.push_back((unsigned char)acc);
  // The codes go into a single sub-block, whose length must fit in one byte. The 9 indices used
  // below need 15 codes, or 6 bytes.
  v.push_back((unsigned char)packed.size());
  v.insert(v.end(), packed.begin(), packed.end());
  v.push_back(0);
  v.push_back(0x3b);
  return v;
}

// Steps by the row stride, so row padding never enters the result, and packs each pixel as alpha,
// red, green, blue from the high byte down. x must not be null.
std::vector<uint32_t> bgra_pixels(t_sketch_native_image *x) {
  std::vector<uint32_t> out;
  for (long j = 0; j < x->height; j++)
    for (long i = 0; i < x->width; i++) {
      const unsigned char *p = x->data + j * x->rowstride + i * 4;
      out.push_back((uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0]);
    }
  return out;
}
}  // namespace

/* Damaged chunks after the image data: the picture decodes (an ancillary
   chunk's damage is the reader's warning) or is unreadable; never a crash. */
TEST(SketchImage, DamagedPngChunksAfterTheImageData) {
  ConsoleCapture console;
  const std::vector<uint32_t> straight = {0xffff0000u, 0xff0000ffu};
  struct Case {
    const char *what;
    std::vector<unsigned char> bytes;
    bool decodes; /* else either decoded whole or unreadable */
  };
  const Case cases[] = {
      {"sound", png_with({}), true},
      {"ancillary chunk with a bad checksum", png_with({chunk("tEXt", "Comment\0x", true)}), true},
      {"text chunk with no keyword", png_with({chunk("tEXt", std::string(1, '\0') + "x", false)}), true},
      {"text chunk with an over-long keyword", png_with({chunk("tEXt", std::string(200, 'k'), false)}), true},
      {"compressed text that is not compressed", png_with({chunk("zTXt", std::string("k\0\0garbage", 10), false)}), true},
      {"unknown critical chunk", png_with({chunk("QQQQ", "xx", false)}), false},
      {"truncated after the image data", [] {
         std::vector<unsigned char> v = png_with({});
         // The end chunk is 12 bytes long, so this leaves its length field and half of its type.
         v.resize(v.size() - 6);
         return v;
       }(), false},
      {"chunk running past the end", [] {
         std::vector<unsigned char> v = png_with({});
         // Removes the whole end chunk, then adds a chunk that claims 0x7fffffff bytes and
         // supplies one.
         v.resize(v.size() - 12);
         be32_out(v, 0x7fffffff);
         v.insert(v.end(), {'t', 'E', 'X', 't', 'a'});
         return v;
       }(), false},
  };
  for (const Case &c : cases) {
    // Starts at a value other than 0, so success has to be written by the decoder.
    long status = 1;
    t_sketch_native_image *x = sketch_imagefile_decode(c.bytes.data(), c.bytes.size(), 64, &status);
    // For rows not marked as decoding, an image is accepted too, but then it has to be complete
    // and correct with status 0. A partial picture fails either way.
    if (c.decodes || x) {
      ASSERT_NE(x, nullptr) << c.what;
      EXPECT_EQ(status, 0) << c.what;
      EXPECT_EQ(bgra_pixels(x), straight) << c.what;
    } else {
      EXPECT_EQ(x, nullptr) << c.what;
      EXPECT_EQ(status, SKETCH_IMAGEFILE_UNREADABLE) << c.what;
    }
    // x is null for refused files, which the free function accepts.
    sketch_native_image_free(x);
  }
}

/* Frames that reach past the screen, colour indices past the table, and
   a frame far larger than its screen (refused before any memory for it). */
TEST(SketchImage, GifFramesAreHeldToTheScreenAndTheCap) {
  ConsoleCapture console;
  const uint32_t red = 0xffff0000u, blue = 0xff0000ffu, black = 0xff000000u;
  long status = 1;
  std::vector<unsigned char> inside = gif_with(0, 0, 2, 2, {0, 1, 1, 0});
  t_sketch_native_image *x = sketch_imagefile_decode(inside.data(), inside.size(), 64, &status);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(bgra_pixels(x), (std::vector<uint32_t>{red, blue, blue, red}));
  sketch_native_image_free(x);

  /* 3 x 3 at (1, 1) on the 2 x 2 screen, indices 2 and 3 outside the table */
  std::vector<unsigned char> outside = gif_with(1, 1, 3, 3, {3, 1, 2, 0, 1, 1, 1, 1, 1});
  // Just the frame's first pixel falls on the screen, at (1, 1). Its index 3 is past the two
  // colours and becomes opaque black, while the three pixels the frame doesn't cover stay
  // transparent.
  x = sketch_imagefile_decode(outside.data(), outside.size(), 64, &status);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(bgra_pixels(x), (std::vector<uint32_t>{0, 0, 0, black}));
  sketch_native_image_free(x);

  /* 23 bytes: a 1 x 1 screen and a 65535 x 65535 frame */
  const unsigned char huge[23] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0,
                                  0x2c, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0};
  // The data ends with the frame descriptor, so the size alone must lead to the refusal.
  x = sketch_imagefile_decode(huge, sizeof huge, SKETCH_IMAGE_MAX_SIDE, &status);
  EXPECT_EQ(x, nullptr);
  EXPECT_EQ(status, SKETCH_IMAGEFILE_TOO_LARGE);
  /* a later frame past the cap refuses the file too */
  std::vector<unsigned char> second = inside;
  // Drops the trailer byte so that another frame can follow. That frame is 0x41 = 65 wide, one
  // more than the cap of 64, and the valid first frame must not be returned.
  second.pop_back();
  second.insert(second.end(), {0x2c, 0, 0, 0, 0, 0x41, 0, 1, 0, 0, 2, 0, 0x3b});
  x = sketch_imagefile_decode(second.data(), second.size(), 64, &status);
  EXPECT_EQ(x, nullptr);
  EXPECT_EQ(status, SKETCH_IMAGEFILE_TOO_LARGE);
}
