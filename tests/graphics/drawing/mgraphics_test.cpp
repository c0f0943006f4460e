/* "mgraphics": messages onto drawing calls, relative coordinates, autofill,
   the errors, the queries, and a context that is gone. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/drawing/jgraphics_internal.h"
#include "tests/support/console_capture.h"
#include "zek/zek_mgraphics.h"

namespace {

// Sends messages to an mgraphics object by name, as a script would, and checks the effect on a
// real context over a 200 by 100 image. Each test starts with the object unattached, so a test
// that wants to draw calls attach first, and relative if it wants converted coordinates. Arguments
// go out as float atoms and replies come back as plain numbers. The checks read the context and
// the pixels directly, so they don't depend on the object's own queries.
struct Fixture : ::testing::Test {
  t_jsurface *surface = nullptr;
  t_jgraphics *g = nullptr;
  t_mgraphics *x = nullptr;
  void SetUp() override {
    zek_kernel_init();
    mgraphics_initclass();
    surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 200, 100);
    g = jgraphics_create(surface);
    x = (t_mgraphics *)object_new_typed(gensym("nobox"), gensym("mgraphics"), 0, nullptr);
    ASSERT_NE(x, nullptr);
  }
  // The object goes first, then the context, then the surface beneath it. A test that destroys the
  // context itself must set g to null, or it would be destroyed twice.
  void TearDown() override {
    object_free(x);
    if (g) jgraphics_destroy(g);
    jgraphics_surface_destroy(surface);
  }
  // Kept out of SetUp so that tests can also exercise an object that has no context.
  void attach() { object_attr_setobj(x, gensym("jgraphics"), g); }
  void relative(long w, long h) {
    t_atom_long size[2] = {w, h};
    object_attr_setlong_array(x, gensym("size"), 2, size);
    object_attr_setlong(x, gensym("relative_coords"), 1);
  }
  // Drops the result, so a failing message shows only through the console or the missing drawing.
  void send(const char *msg, std::vector<double> args) {
    std::vector<t_atom> av(args.size());
    for (size_t i = 0; i < args.size(); i++) atom_setfloat(&av[i], args[i]);
    object_method_typed(x, gensym(msg), (long)av.size(), av.data(), nullptr);
  }
  /* the reply's numbers; rv's type in *type */
  std::vector<double> query(const char *msg, std::vector<double> args, t_zek_err *err = nullptr) {
    std::vector<t_atom> av(args.size());
    for (size_t i = 0; i < args.size(); i++) atom_setfloat(&av[i], args[i]);
    t_atom rv;
    t_zek_err e = object_method_typed(x, gensym(msg), (long)av.size(), av.data(), &rv);
    if (err) *err = e;
    std::vector<double> out;
    // A reply is either one long or an array object. Other types add nothing, so a failed query
    // yields an empty vector.
    if (rv.a_type == ATOM_LONG) out.push_back(atom_getlong(&rv));
    if (rv.a_type == ATOM_OBJECT) {
      long ac = 0;
      t_atom *a = nullptr;
      atomarray_getatoms((t_atomarray *)rv.a_w.w_obj, &ac, &a);
      for (long i = 0; i < ac; i++) out.push_back(atom_getfloat(a + i));
      // The reply array belongs to the caller; it is freed once its numbers are copied out.
      object_free(rv.a_w.w_obj);
    }
    return out;
  }
  std::pair<double, double> point() {
    double px, py;
    jgraphics_get_current_point(g, &px, &py);
    return {px, py};
  }
  int alpha(int px, int py) const { return surface->image->getPixelAt(px, py).getAlpha(); }
};

}  // namespace

TEST_F(Fixture, RelativeCoordinatesMapToTheSize) {
  attach();
  relative(200, 100);
  send("move_to", {0, 0});
  EXPECT_EQ(point(), std::make_pair(100.0, 50.0));
  // One unit is half the height, 50 pixels, on both axes, with the origin in the centre and y
  // pointing up. So x is 100 + 2 * 50 = 200 and y is 50 + 1 * 50 = 100.
  send("line_to", {2, -1});
  EXPECT_EQ(point(), std::make_pair(200.0, 100.0));
  send("set_line_width", {0.5});
  EXPECT_EQ(jgraphics_get_line_width(g), 25);
  send("rel_line_to", {0, 0.5});  // y keeps its sign for relative moves
  EXPECT_EQ(point(), std::make_pair(200.0, 125.0));
  // The way back undoes the mapping: (200 - 100) / 50 = 2 and (50 - 125) / 50 = -1.5.
  EXPECT_EQ(query("get_current_point", {}), (std::vector<double>{2, -1.5}));

  jgraphics_new_path(g);
  send("translate", {0.2, 0.2});  // lengths: 10 pixels each way
  send("move_to", {0, 1});
  EXPECT_EQ(point(), std::make_pair(100.0, 0.0));  // the current point is in user space
  // The transforms pass through single floats, so these results are compared with a tolerance.
  auto near = [](std::vector<double> got, std::vector<double> want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], 1e-5) << i;
  };
  // User (0, 1) is pixel (100, 0); the translation moves it to (110, 10). In relative terms that
  // is 10 / 50 = 0.2 across and 40 / 50 = 0.8 up.
  near(query("user_to_device", {0, 1}), {0.2, 0.8});
  near(query("device_to_user", {0.2, 0.8}), {0, 1});
}

TEST_F(Fixture, ArgumentsPassThroughSingleFloats) {
  attach();
  send("move_to", {0.1, 1e10});
  EXPECT_EQ(point().first, (double)0.1f);
  send("scale", {2, 2});
  send("move_to", {3, 4});  // no relative conversion while it is off
  // The point is reported in user space, so the scale of 2 doesn't show in it.
  EXPECT_EQ(point(), std::make_pair(3.0, 4.0));
}

TEST_F(Fixture, AutofillFillsShapesAtOnce) {
  attach();
  send("rectangle", {10, 10, 20, 20});
  // With autofill off the rectangle only joins the path. The image stays empty, yet the path can
  // already be queried.
  EXPECT_EQ(alpha(20, 20), 0);
  EXPECT_EQ(query("in_fill", {15, 15}), std::vector<double>{1});
  EXPECT_EQ(query("fill_extents", {}), (std::vector<double>{10, 10, 30, 30}));
  // Clears the rectangle, which would otherwise still be in the path when the ellipse is filled.
  jgraphics_new_path(g);
  object_attr_setlong(x, gensym("autofill"), 1);
  send("ellipse", {50, 10, 20, 20});
  EXPECT_EQ(alpha(60, 20), 255);
  send("set_source_rgb", {1, 0, 0});
  send("move_to", {100, 0});
  send("line_to", {120, 0});
  send("line_to", {120, 20});
  send("close_path", {});
  send("fill", {});  // not a shape: only the explicit fill
  // The triangle covers the side right of the diagonal from (100, 0) to (120, 20), and (118, 5)
  // lies well inside it.
  EXPECT_EQ(surface->image->getPixelAt(118, 5), juce::Colour(0xffff0000));
}

TEST_F(Fixture, ErrorsDrawNothing) {
  ConsoleCapture console;
  // Without a context a drawing message reports an error, but the queries that follow are silent,
  // which is why the next text is the one about arc.
  send("move_to", {1, 1});
  EXPECT_EQ(query("get_current_point", {}), (std::vector<double>{0, 0}));  // no context: zeros
  EXPECT_EQ(query("fill_extents", {}), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(query("user_to_device", {5}), (std::vector<double>{0, 0}));
  t_zek_err err;
  EXPECT_TRUE(query("in_fill", {1, 2}, &err).empty());
  EXPECT_EQ(err, -1);
  attach();
  send("arc", {100, 50, 20});
  EXPECT_TRUE(query("in_fill", {3}, &err).empty());
  EXPECT_EQ(err, -1);
  // A height of 0 gives no unit to convert with. Each message that needs a conversion is refused
  // whole, so the path stays empty and the line width keeps its 1.
  relative(200, 0);
  send("rectangle", {0, 0, 1, 1});
  send("set_line_width", {1});
  auto texts = console.texts();
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0], "mgraphics: no jgraphics context");
  EXPECT_EQ(texts[1], "mgraphics: not enough arguments for arc");
  EXPECT_EQ(texts[2], "mgraphics: in_fill needs x and y args");
  EXPECT_NE(texts[3].find("size"), std::string::npos);
  EXPECT_EQ(texts[4], texts[3]);  // one error a message
  EXPECT_TRUE(g->path.isEmpty());
  EXPECT_EQ(jgraphics_get_line_width(g), 1);
  send("save", {});  // a message without conversion still draws
  EXPECT_EQ(console.texts().size(), 5u);
}

TEST_F(Fixture, AContextDestroyedAfterItsPaintIsNone) {
  attach();
  send("move_to", {1, 1});
  jgraphics_destroy(g);  // the paint ends
  g = nullptr;
  // The object must know that its own context has ended, and can't go by the address alone: a new
  // context at the same place must not be taken for the old one.
  t_jgraphics *other = jgraphics_create(surface);  // may take the same address
  EXPECT_EQ(object_attr_getobj(x, gensym("jgraphics")), nullptr);
  ConsoleCapture console;
  send("line_to", {5, 5});
  EXPECT_EQ(query("get_current_point", {}), (std::vector<double>{0, 0}));
  ASSERT_EQ(console.texts().size(), 1u);
  EXPECT_EQ(console.texts()[0], "mgraphics: no jgraphics context");
  EXPECT_TRUE(other->path.isEmpty());
  EXPECT_EQ(object_attr_getobj(x, gensym("jgraphics")), nullptr);
  jgraphics_destroy(other);
}

TEST_F(Fixture, InitAndRedrawAndDefaults) {
  EXPECT_EQ(object_attr_getlong(x, gensym("autosketch")), 1);
  EXPECT_EQ(object_attr_getlong(x, gensym("autopaint")), 0);
  // init turns both defaults round: autosketch goes from 1 to 0 and autopaint from 0 to 1.
  object_method_typed(x, gensym("init"), 0, nullptr, nullptr);
  EXPECT_EQ(x->autosketch, 0);
  EXPECT_EQ(x->autopaint, 1);

  // The owner is an ordinary object, passed as the first atom. Redraw must cope with one that is
  // no box, and with one freed before y.
  t_object *owner = (t_object *)object_new_typed(gensym("nobox"), gensym("mgraphics"), 0, nullptr);
  t_atom a;
  atom_setobj(&a, owner);
  t_mgraphics *y = mgraphics_new(gensym("mgraphics"), 1, &a);
  EXPECT_EQ(y->owner, owner);
  object_method_typed(y, gensym("redraw"), 0, nullptr, nullptr);  // not a box: nothing
  object_free(owner);
  object_method_typed(y, gensym("redraw"), 0, nullptr, nullptr);  // gone: nothing
  object_free(y);
}
