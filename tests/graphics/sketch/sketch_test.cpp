/* The sketch object on real offscreen GL contexts (software, no display):
   sizes and double size, the mode reset, coordinates, pixels, and the
   layer that keeps memory and framebuffer equal. */
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/sketch/sketch_internal.h"
#include "platform/egl_offscreen.h"
#include "tests/graphics/sketch_fixture.h"
#include "tests/support/console_capture.h"

namespace {

const sketchtest::Env s_env;

// Creates the object through its registered class with integer arguments, as a patch would. The
// caller owns the result and must free it.
t_sketch *make(std::vector<long> args) {
  std::vector<t_atom> av(args.size());
  for (size_t i = 0; i < args.size(); i++) atom_setlong(&av[i], (t_atom_long)args[i]);
  return (t_sketch *)object_new_typed(gensym("nobox"), gensym("sketch"), (long)av.size(), av.data());
}

struct Sketch {
  // Owned by this struct: the destructor frees it, so a Sketch must not be copied.
  t_sketch *x;
  explicit Sketch(std::vector<long> args = {100, 100}) : x(make(args)) {}
  ~Sketch() { object_free(x); }

  // Sends a message with float arguments and turns the reply into a plain vector. A single float
  // becomes one element and an atom array becomes its items; any other reply gives an empty
  // vector. `result`, when given, receives the method's error code.
  std::vector<float> call(const char *msg, std::vector<float> args, long *result = nullptr) {
    std::vector<t_atom> av(args.size());
    for (size_t i = 0; i < args.size(); i++) atom_setfloat(&av[i], args[i]);
    t_atom rv;
    t_zek_err err = object_method_typed(x, gensym(msg), (long)av.size(), av.data(), &rv);
    if (result) *result = err;
    std::vector<float> out;
    if (atom_gettype(&rv) == ATOM_FLOAT) return {atom_getfloat(&rv)};
    if (atom_gettype(&rv) == ATOM_OBJECT) {
      auto *arr = (t_atomarray *)atom_getobj(&rv);
      long n = 0;
      t_atom *items = nullptr;
      atomarray_getatoms(arr, &n, &items);
      for (long i = 0; i < n; i++) out.push_back(atom_getfloat(items + i));
      // The reply array belongs to the caller, so it is freed once its numbers have been copied
      // out.
      object_free(arr);
    }
    return out;
  }
  // For messages whose reply does not matter: no place for a return value is passed.
  void send(const char *msg, std::vector<float> args = {}) {
    std::vector<t_atom> av(args.size());
    for (size_t i = 0; i < args.size(); i++) atom_setfloat(&av[i], args[i]);
    object_method_typed(x, gensym(msg), (long)av.size(), av.data(), nullptr);
  }
  // Attributes go through their setter instead of a message, with integer atoms, so clamping and
  // rebuilding take effect as they would for a user.
  void setattr(const char *name, std::vector<long> v) {
    std::vector<t_atom> av(v.size());
    for (size_t i = 0; i < v.size(); i++) atom_setlong(&av[i], (t_atom_long)v[i]);
    object_attr_setvalueof(x, gensym(name), (long)av.size(), av.data());
  }
  /* draws in buffer pixels, top-left origin, with raw GL */
  void pixel_space() {
    // Raw GL calls act on whichever context is current, so the sketch's own must be selected
    // first.
    sketch_enforcecontext(x);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is the height and top is 0, which turns y over so that row 0 is the top row, as in
    // memory.
    glOrtho(0, x->image->width, x->image->height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
  }
  void gl_point(int px, int py, float r, float g, float b) {
    // The coordinates are buffer pixels only if pixel_space has been called since the matrices
    // last changed.
    sketch_enforcecontext(x);
    glPointSize(1);
    glColor4f(r, g, b, 1);
    glBegin(GL_POINTS);
    // Aims at the middle of the pixel. On its corner, a point of size 1 could land on a neighbour
    // instead.
    glVertex2f(px + 0.5f, py + 0.5f);
    glEnd();
  }
  /* bytes at a buffer pixel, red, green, blue, alpha */
  std::vector<int> bytes(long px, long py) {
    unsigned char b[4] = {0, 0, 0, 0};
    sketch_native_image_getpixelchar(x->image, px, py, b);
    return {b[0], b[1], b[2], b[3]};
  }
};

const std::vector<int> WHITE = {255, 255, 255, 255}, RED = {255, 0, 0, 255}, BLUE = {0, 0, 255, 255};

}  // namespace

TEST(Sketch, ConstructorSizesAndANewSketchIsWhite) {
  // Both limits at once: 4 is raised to 8 and 5000 is cut to 2048.
  Sketch a({4, 5000});
  EXPECT_EQ(a.x->width, 8);
  EXPECT_EQ(a.x->height, 2048);
  Sketch b({100});
  EXPECT_EQ(b.x->width, 100);
  // A height that is not given defaults to 32.
  EXPECT_EQ(b.x->height, 32);
  ASSERT_TRUE(b.x->image);
  EXPECT_EQ(b.x->image->width, 200); /* double size by default */
  EXPECT_EQ(b.call("getpixel", {10, 10}), std::vector<float>({1, 1, 1, 1}));
  // Columns run from 0 to 99, so x 100 is outside and reads as opaque black, not as the white
  // background.
  EXPECT_EQ(b.call("getpixel", {100, 0}), std::vector<float>({0, 0, 0, 1}));
  EXPECT_EQ(object_attr_getlong(b.x, gensym("fsaa")), 1);
}

TEST(Sketch, DoubleSizeReadsAndWritesBlocks) {
  Sketch s({32, 32});
  // One value sets both width and height.
  s.setattr("size", {100});
  ASSERT_EQ(s.x->image->width, 200);
  ASSERT_EQ(s.x->image->height, 200);
  const unsigned char black[4] = {0, 0, 0, 255};
  sketch_native_image_setpixelchar(s.x->image, 199, 199, black);
  // Together with the write above, this blackens two of the four buffer pixels behind sketch pixel
  // (99, 99). Their average is 127.5 of 255, exactly 0.5, so the mean is not rounded to a byte
  // first.
  sketch_native_image_setpixelchar(s.x->image, 198, 198, black);
  std::vector<float> p = s.call("getpixel", {99, 99});
  ASSERT_EQ(p.size(), 4u);
  EXPECT_FLOAT_EQ(p[0], 0.5f);
  EXPECT_FLOAT_EQ(p[3], 1.f);
  s.send("setpixel", {1, 2, 1, 0, 0, 1});
  // Sketch pixel (1, 2) covers buffer columns 2 and 3 and rows 4 and 5; column 4 already belongs
  // to the next one.
  for (auto [bx, by] : {std::pair{2, 4}, {3, 4}, {2, 5}, {3, 5}}) EXPECT_EQ(s.bytes(bx, by), RED);
  EXPECT_EQ(s.bytes(4, 4), WHITE);
}

TEST(Sketch, FsaaAndNofsaa) {
  Sketch s;
  t_sketch_native_image *before = s.x->image;
  object_method(s.x, gensym("nofsaa"), (void *)1);
  EXPECT_EQ(s.x->image->width, 100);
  EXPECT_EQ(object_attr_getlong(s.x, gensym("fsaa")), 0);
  t_sketch_native_image *once = s.x->image;
  object_method(s.x, gensym("nofsaa"), (void *)1);
  EXPECT_EQ(s.x->image, once); /* the second does nothing */
  s.setattr("fsaa", {1});
  EXPECT_EQ(s.x->image, once); /* stored, not rebuilt */
  EXPECT_EQ(s.x->fsaa, 1);
  // The field holds the requested value, while the attribute still reports how the current buffer
  // was built.
  EXPECT_EQ(object_attr_getlong(s.x, gensym("fsaa")), 0);
  object_method(s.x, gensym("nofsaa"), (void *)0);
  EXPECT_EQ(s.x->image->width, 200);
  (void)before;
}

TEST(Sketch, SizeIsClampedWithOneError) {
  ConsoleCapture console;
  Sketch s({16, 16});
  s.setattr("size", {4000, 3});
  EXPECT_EQ(s.x->width, 2048);
  EXPECT_EQ(s.x->height, 8);
  // Width and height are both out of range, yet only one message is printed for the pair.
  EXPECT_EQ(console.texts().size(), 1u);
}

TEST(Sketch, WorldToScreenAndBackAtBothSizes) {
  for (long nofsaa : {0, 1}) {
    Sketch s;
    object_method(s.x, gensym("nofsaa"), (void *)nofsaa);
    s.send("default2d");
    // Starts as a value that is not success, so the 0 below must have come from the method.
    long r = -1;
    std::vector<float> p = s.call("worldtoscreen", {0, 0, 0}, &r);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(r, 0);
    // The same answer in both modes: screen coordinates are in sketch pixels, although the buffer
    // is 200 wide in one and 100 in the other.
    EXPECT_FLOAT_EQ(p[0], 50) << nofsaa;
    EXPECT_FLOAT_EQ(p[1], 50) << nofsaa;
    std::vector<float> w = s.call("screentoworld", {50, 50}, &r);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NEAR(w[0], 0, 1e-5) << nofsaa;
    EXPECT_NEAR(w[1], 0, 1e-5) << nofsaa;
    EXPECT_NEAR(w[2], 0, 1e-4) << nofsaa;
  }
}

TEST(Sketch, DoubleSizeScreenYCanBeAHalf) {
  Sketch s;
  s.send("default2d");
  /* window y of world y 0.01 is 101: trunc(200 - 101 + 0.5) x 0.5 = 49.5 */
  std::vector<float> p = s.call("worldtoscreen", {0, 0.01f, 0});
  ASSERT_EQ(p.size(), 3u);
  // 99.5 is cut to 99 before it is halved, which is where the half comes from.
  EXPECT_FLOAT_EQ(p[1], 49.5f);
}

TEST(Sketch, DepthOfAClearedThreeDimensionalBuffer) {
  Sketch s;
  s.send("default3d");
  // After the reset the buffer holds the far depth, 1, in the top row as well as in the
  // bottom-right corner.
  EXPECT_EQ(s.call("depthatpixel", {10, 0}), std::vector<float>({1}));
  EXPECT_EQ(s.call("depthatpixel", {99, 99}), std::vector<float>({1}));
}

TEST(Sketch, ModeResetReportsAPendingErrorUnderTheFirstLabel) {
  ConsoleCapture console;
  Sketch s;
  sketch_enforcecontext(s.x);
  // Leaves an error pending in the sketch's context. The reset finds it at its first check, and
  // since reading clears it, the later checks stay silent.
  glEnable(0x7FFF);
  s.send("default3d");
  ASSERT_EQ(console.texts().size(), 1u);
  EXPECT_EQ(console.texts()[0], "sketch - sketch poly_mode:: GL Error: Invalid enumeration");
  // The error does not cut the reset short: blending and depth testing are still switched on.
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST(Sketch, CpuAndGlWritesMeetInEitherOrder) {
  // With the CPU write first, the pixel has to reach the framebuffer before GL draws; with GL
  // first, the drawing has to reach memory before the CPU writes. Leave out either transfer and
  // one of the two pixels is lost.
  for (bool cpu_first : {true, false}) {
    Sketch s;
    object_method(s.x, gensym("nofsaa"), (void *)1);
    s.pixel_space();
    if (cpu_first) s.send("setpixel", {10, 10, 0, 0, 1, 1});
    s.gl_point(30, 20, 1, 0, 0);
    if (!cpu_first) s.send("setpixel", {10, 10, 0, 0, 1, 1});
    EXPECT_EQ(s.call("getpixel", {10, 10}), std::vector<float>({0, 0, 1, 1})) << cpu_first;
    EXPECT_EQ(s.call("getpixel", {30, 20}), std::vector<float>({1, 0, 0, 1})) << cpu_first;
    EXPECT_EQ(s.call("getpixel", {31, 20}), std::vector<float>({1, 1, 1, 1})) << cpu_first;
    /* and GL sees the CPU pixel on its next draw: it survives one more */
    s.gl_point(50, 50, 0, 1, 0);
    EXPECT_EQ(s.bytes(10, 10), BLUE);
  }
}

TEST(Sketch, TriangleTopLeftLandsTopLeftInMemory) {
  Sketch s;
  object_method(s.x, gensym("nofsaa"), (void *)1);
  s.pixel_space();
  glColor4f(1, 0, 0, 1);
  glBegin(GL_TRIANGLES);
  glVertex2f(0, 0);
  glVertex2f(30, 0);
  glVertex2f(0, 30);
  glEnd();
  // The bytes are read directly below, so this call has to hand over memory that already contains
  // the triangle.
  auto *image = (t_sketch_native_image *)object_method(s.x, gensym("getnative"));
  ASSERT_EQ(image, s.x->image);
  // Pixel (2, 2) at four bytes each. Red is byte 2 here, whereas the helper above returns red
  // first.
  const unsigned char *p = image->data + 2 * image->rowstride + 2 * 4;
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[0], 0);
  const unsigned char *q = image->data + 90 * image->rowstride + 90 * 4;
  EXPECT_EQ(q[0], 255);
  EXPECT_EQ(q[1], 255);
  const unsigned char *bottom_left = image->data + 90 * image->rowstride + 2 * 4;
  // This pixel would be red if the rows were stored upside down, because the triangle would then
  // fill the lower left corner.
  EXPECT_EQ(bottom_left[1], 255);
}

TEST(Sketch, InsideBeginAReadSeesTheLastReadback) {
  Sketch s;
  object_method(s.x, gensym("nofsaa"), (void *)1);
  s.pixel_space();
  // More than a check: this read brings memory up to date while the pixel is still white, and that
  // is the copy the read inside Begin sees later.
  EXPECT_EQ(s.bytes(5, 5), WHITE);
  s.gl_point(5, 5, 1, 0, 0);
  sketch_enforcecontext(s.x);
  glBegin(GL_POINTS);
  // Begin was called directly on GL, so both the object and its context have to be told by hand
  // that a primitive is open.
  s.x->inbegin = 1;
  sketch_context_setinbegin(s.x->context, true);
  // GL does not allow pixels to be read between Begin and End, so the red point stays unseen until
  // the primitive is closed.
  EXPECT_EQ(s.bytes(5, 5), WHITE);
  s.send("setpixel", {7, 7, 0, 0, 1, 1});
  glVertex2f(9.5f, 9.5f);
  // Closing through the sketch, not with a bare glEnd, lets the pending GL drawing and the CPU
  // write made in between come together.
  sketch_glend(s.x);
  EXPECT_EQ(s.bytes(5, 5), RED);
  EXPECT_EQ(s.bytes(7, 7), BLUE);
  EXPECT_EQ(s.bytes(9, 9), RED);
}

TEST(Sketch, RebuildLosesDrawingKeepsColourPenAndFont) {
  Sketch s;
  s.send("setpixel", {3, 3, 1, 0, 0, 1});
  s.x->color[0] = 0.25f;
  s.x->pen[1] = 2;
  s.x->fontname = gensym("Courier");
  // Changing this attribute rebuilds the buffer: the red pixel is gone, while the state set
  // directly above survives.
  s.setattr("depthbuffer", {0});
  EXPECT_EQ(s.call("getpixel", {3, 3}), std::vector<float>({1, 1, 1, 1}));
  EXPECT_EQ(s.x->color[0], 0.25f);
  EXPECT_EQ(s.x->pen[1], 2);
  EXPECT_EQ(s.x->fontname, gensym("Courier"));
  EXPECT_EQ(s.x->depthbuffer, 0);
}

TEST(Sketch, CopyPixelsBetweenSketches) {
  Sketch a, b;
  a.send("setpixel", {4, 4, 1, 0, 0, 1});
  t_atom av[7];
  atom_setobj(av, a.x);
  for (int i = 1; i < 7; i++) atom_setlong(av + i, 0);
  // With the other numbers at 0, source pixel (4, 4) lands at (14, 4), and (4, 4) in the
  // destination stays white.
  atom_setlong(av + 1, 10); /* destination x */
  sketch_enforcecontext(b.x);
  // Turned off in the destination's context, made current just above, so that the copied pixels
  // replace what is there instead of mixing with it.
  glDisable(GL_BLEND);
  object_method_typed(b.x, gensym("copypixels"), 7, av, nullptr);
  EXPECT_EQ(b.call("getpixel", {14, 4}), std::vector<float>({1, 0, 0, 1}));
  EXPECT_EQ(b.call("getpixel", {4, 4}), std::vector<float>({1, 1, 1, 1}));
  /* from anything else, or with nothing: unchanged */
  t_object *other = (t_object *)atomarray_new(0, nullptr);
  atom_setobj(av, other);
  object_method_typed(b.x, gensym("copypixels"), 1, av, nullptr);
  object_method_typed(b.x, gensym("copypixels"), 0, nullptr, nullptr);
  EXPECT_EQ(b.call("getpixel", {14, 4}), std::vector<float>({1, 0, 0, 1}));
  object_free(other);
}

TEST(Sketch, ManySketchesGiveTheirContextsBack) {
  // Compared with a starting count, not with zero, so contexts that were already alive do not
  // matter.
  const long before = zek::egl::live_contexts();
  for (int i = 0; i < 1000; i++) {
    Sketch s({8, 8});
    ASSERT_TRUE(s.x->context) << i;
  }
  EXPECT_EQ(zek::egl::live_contexts(), before);
  // Freeing the last sketch must also leave no context current on this thread.
  EXPECT_EQ(sketch_getcontext_sys(), nullptr);
}

TEST(SketchContext, EveryContextReportsTheSoftwareRenderer) {
  t_sketch_native_image *image = sketch_native_image_new(16, 16);
  for (long flags : {0L, (long)SKETCH_CONTEXT_SOFTWARE, (long)SKETCH_CONTEXT_DEPTH}) {
    t_sketch_context_options options{flags, 0, 0};
    t_sketch_context *c = sketch_create_context(image, &options);
    ASSERT_TRUE(c);
    // The field is passed in as 0 and filled in by the creation. The same renderer is expected for
    // each set of flags, whether or not software is asked for.
    EXPECT_EQ(options.rendererid, SKETCH_RENDERER_GENERIC_FLOAT);
    // Creating a context also makes it current.
    EXPECT_EQ(sketch_getcontext_sys(), c);
    EXPECT_EQ(sketch_setcontext_sys(nullptr), 1);
    EXPECT_EQ(sketch_getcontext_sys(), nullptr);
    EXPECT_EQ(sketch_setcontext_sys(c), 1);
    // Destroyed while it is current, which must leave none current instead of a stale pointer.
    EXPECT_EQ(sketch_destroy_context(c), 1);
    EXPECT_EQ(sketch_getcontext_sys(), nullptr);
  }
  // The three contexts draw into this image one after the other, so it is freed only after the
  // last has been destroyed.
  sketch_native_image_free(image);
}
