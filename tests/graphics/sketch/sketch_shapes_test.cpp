/* The sketch's pen, primitives and shapes: the vertices, normals and
   texture coordinates they send (recorded, passed on to a real software
   context) and a few pictures they make. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/graphics/sketch_fixture.h"
#include "tests/graphics/sketch_glrecorder.h"
#include "tests/support/console_capture.h"

using namespace sketchtest;

namespace {

const Env s_env;

/* The vertices of the recorded calls, each with the normal and texture
   coordinate last sent before it and the primitive it belongs to. */
struct Vertex {
  double x, y, z;
  double nx, ny, nz;
  double s, t;
  // Zero-based index of the Begin a vertex came after, or -1 if none had been sent. The cube test
  // uses it to pick a face's normal, and the rounded plane test to pick out one piece.
  int strip;
};

// Replays the log as a small state machine: a normal or texture coordinate stays current until the
// next one is sent, even across a Begin, and every vertex takes a snapshot of both. The normal
// starts at zero rather than at GL's own default of (0, 0, 1), so a shape that sends none shows up
// as zeros. `prims` is appended to, not cleared; a caller that passes the same vector twice finds
// the newer primitives at its end.
std::vector<Vertex> vertices(const Recorder &r, std::vector<double> *prims = nullptr) {
  std::vector<Vertex> out;
  double n[3] = {0, 0, 0}, tc[2] = {0, 0};
  int strip = -1;
  for (const Call &c : r.all()) {
    if (c.name == "Begin") {
      strip++;
      if (prims) prims->push_back(c.args[0]);
    } else if (c.name == "Normal3f") {
      std::copy(c.args.begin(), c.args.end(), n);
    } else if (c.name == "TexCoord2f") {
      std::copy(c.args.begin(), c.args.end(), tc);
    } else if (c.name == "Vertex3f") {
      out.push_back({c.args[0], c.args[1], c.args[2], n[0], n[1], n[2], tc[0], tc[1], strip});
    }
  }
  return out;
}

// The coordinates pass through single-precision calls, hence a tolerance instead of equality.
// `what` names the failing vertex.
void expect_near(const Vertex &v, double x, double y, double z, const char *what) {
  EXPECT_NEAR(v.x, x, 1e-5) << what;
  EXPECT_NEAR(v.y, y, 1e-5) << what;
  EXPECT_NEAR(v.z, z, 1e-5) << what;
}

}  // namespace

TEST(SketchShapes, LineDrawsFromThePenAndMovesIt) {
  Sketch s;
  Recorder r;
  // The recorder is already attached here, so the exact list of names below also shows that moving
  // the pen sends nothing to GL.
  s.send("moveto", {1, 2, 3});
  // The arguments are an offset from the pen: (1, 2, 3) + (1, 0, 0) ends at (2, 2, 3), which
  // becomes the new pen position.
  s.send("line", {1, 0, 0});
  EXPECT_EQ(r.names(), std::vector<std::string>({"Finish", "Begin", "Vertex3f", "Vertex3f", "End"}));
  std::vector<double> prims;
  std::vector<Vertex> v = vertices(r, &prims);
  EXPECT_EQ(prims, std::vector<double>({GL_LINES}));
  ASSERT_EQ(v.size(), 2u);
  expect_near(v[0], 1, 2, 3, "from");
  expect_near(v[1], 2, 2, 3, "to");
  EXPECT_EQ(s.pen(), std::vector<float>({2, 2, 3}));
  // This move is relative and leaves the pen at (2, 1, 3). The segment that follows takes absolute
  // end points, so the pen finishes on its second one whatever came before.
  s.send("move", {0, -1, 0});
  s.send("linesegment", {0, 0, 0, 5, 5, 5});
  EXPECT_EQ(s.pen(), std::vector<float>({5, 5, 5}));
  s.send("point", {7, 8, 9});
  EXPECT_EQ(s.pen(), std::vector<float>({7, 8, 9}));
}

TEST(SketchShapes, TrianglesAndQuadsSendTheirNormals) {
  Sketch s;
  Recorder r;
  s.send("tri", {0, 0, 0, 1, 0, 0, 0, 1, 0});
  std::vector<Vertex> v = vertices(r);
  ASSERT_EQ(v.size(), 3u);
  // Edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1), already of unit length, so
  // exact comparison holds. The count below checks that the normal is sent again for each corner.
  for (const Vertex &p : v) EXPECT_EQ(std::vector<double>({p.nx, p.ny, p.nz}), std::vector<double>({0, 0, 1}));
  EXPECT_EQ(r.count("Normal3f"), 3u);
  EXPECT_EQ(s.pen(), std::vector<float>({0, 1, 0}));
  r.clear();
  /* a quad bent along its diagonal: every corner has the normal of its own edges */
  s.send("framequad", {0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0});
  std::vector<double> prims;
  v = vertices(r, &prims);
  EXPECT_EQ(prims, std::vector<double>({GL_LINE_LOOP}));
  ASSERT_EQ(v.size(), 4u);
  // Corner 0 lies between edges (1, 0, 0) and (0, 1, 0), so it still faces straight along z
  // although the opposite corner is lifted.
  EXPECT_NEAR(v[0].nz, 1, 1e-6);
  // The product is (0, -1, 1) with length sqrt(2), which gives -0.707 and 0.707 after normalising.
  EXPECT_NEAR(v[1].ny, -1 / std::sqrt(2), 1e-6); /* (1, 0, 0) x (0, 1, 1) */
  EXPECT_NEAR(v[1].nz, 1 / std::sqrt(2), 1e-6);
  EXPECT_EQ(s.pen(), std::vector<float>({0, 1, 0}));
  r.clear();
  s.send("tri", {0, 0, 0, 0, 0, 0, 0, 0, 0}); /* degenerate: a zero normal */
  v = vertices(r);
  ASSERT_EQ(v.size(), 3u);
  // Exact zeros also rule out a division by the zero length, since a NaN would not compare equal.
  EXPECT_EQ(std::vector<double>({v[0].nx, v[0].ny, v[0].nz}), std::vector<double>({0, 0, 0}));
}

TEST(SketchShapes, SliceCountsAndTheirCap) {
  Sketch s;
  // One count fills all four slots. With two, the slots not given take the first count, so 5 and 6
  // become 5, 6, 5, 5; with none, all of them become 0.
  s.send("shapeslice", {10});
  EXPECT_EQ(std::vector<int>(s.x->slices, s.x->slices + 4), std::vector<int>({10, 10, 10, 10}));
  s.send("shapeslice", {5, 6});
  EXPECT_EQ(std::vector<int>(s.x->slices, s.x->slices + 4), std::vector<int>({5, 6, 5, 5}));
  s.send("shapeslice");
  EXPECT_EQ(std::vector<int>(s.x->slices, s.x->slices + 4), std::vector<int>({0, 0, 0, 0}));
  ConsoleCapture console;
  // Both oversized counts are cut to 4096 and the 3 between them is kept. The fourth slot copies
  // the first after the cut, and the two cuts share a single console message.
  s.send("shapeslice", {1e9, 3, 1e9});
  EXPECT_EQ(std::vector<int>(s.x->slices, s.x->slices + 4), std::vector<int>({4096, 3, 4096, 4096}));
  EXPECT_EQ(console.texts().size(), 1u);
}

TEST(SketchShapes, CircleIsAFanOfCountPlusOneRimVertices) {
  Sketch s;
  s.send("shapeslice", {10});
  Recorder r;
  s.send("circle");
  std::vector<double> prims;
  std::vector<Vertex> v = vertices(r, &prims);
  EXPECT_EQ(prims, std::vector<double>({GL_TRIANGLE_FAN}));
  // One centre plus 10 + 1 rim vertices; the last rim vertex repeats the first to close the fan.
  ASSERT_EQ(v.size(), 12u);
  expect_near(v[0], 0, 0, 0, "centre");
  expect_near(v[1], 1, 0, 0, "first rim");
  expect_near(v[11], 1, 0, 0, "last rim");
  for (const Vertex &p : v) EXPECT_EQ(p.nz, 1);
  r.clear();
  s.send("shapeslice", {2});
  // Radii 2 and 1 over the arc from 0 to 90 degrees: two slices put vertices at 0, 45 and 90
  // degrees. A frame has no centre vertex, so there are three in all.
  s.send("frameellipse", {2, 1, 0, 90});
  v = vertices(r, &prims);
  // `prims` still holds the fan from the first circle, so only its last entry belongs to this
  // shape.
  EXPECT_EQ(prims.back(), GL_LINE_STRIP);
  ASSERT_EQ(v.size(), 3u);
  expect_near(v[1], 2 * std::cos(M_PI / 4), std::sin(M_PI / 4), 0, "middle");
  expect_near(v[2], 0, 1, 0, "end");
  r.clear();
  s.send("shapeslice", {0});
  s.send("circle"); /* a count of 0: the centre and the first rim vertex only */
  EXPECT_EQ(vertices(r).size(), 2u);
}

TEST(SketchShapes, ShapesArePlacedAtThePenInTheOrientation) {
  Sketch s;
  s.send("moveto", {0.5, 0, 0});
  s.send("shapeorient", {10, 20, 30});
  Recorder r;
  s.send("circle");
  std::vector<std::string> names = r.names_without({"Normal3f", "Vertex3f"});
  // GL applies the latest matrix call to a vertex first, so the shape is turned about z, then y,
  // then x, and only then moved to the pen. Swapping the translation with the rotations would
  // swing the shape around the origin. The push and pop keep the placement from leaking into later
  // drawing.
  EXPECT_EQ(names, std::vector<std::string>({"Finish", "MatrixMode", "PushMatrix", "Translatef", "Rotatef",
                                             "Rotatef", "Rotatef", "Begin", "End", "PopMatrix"}));
  EXPECT_EQ(r.calls("Translatef")[0].args, std::vector<double>({0.5, 0, 0}));
  EXPECT_EQ(r.calls("Rotatef")[0].args, std::vector<double>({10, 1, 0, 0}));
  EXPECT_EQ(r.calls("Rotatef")[1].args, std::vector<double>({20, 0, 1, 0}));
  EXPECT_EQ(r.calls("Rotatef")[2].args, std::vector<double>({30, 0, 0, 1}));
}

TEST(SketchShapes, QuarterTurnAboutXLaysACircleInTheFloor) {
  for (bool turned : {false, true}) {
    Sketch s;
    s.send("default2d");
    s.send("glcolor", {0, 0, 0});
    s.send("shapeslice", {64});
    if (turned) s.send("shapeorient", {90, 0, 0});
    s.send("framecircle", {0.5});
    /* the top of the circle (y 0.5 is buffer row 25) is drawn only unturned;
       turned, the circle is seen edge on, along the middle row */
    int top = 0, middle_row = 0;
    for (int px = 0; px < 100; px++) {
      // Counts columns, not pixels, and accepts a neighbouring row so that rasterisation may be
      // off by one. White reads 765, so anything below 600 counts as drawn.
      top += s.luminance(px, 25) < 600 || s.luminance(px, 24) < 600 || s.luminance(px, 26) < 600;
      middle_row += s.luminance(px, 50) < 600 || s.luminance(px, 49) < 600;
    }
    if (turned) {
      EXPECT_EQ(top, 0);
      // Edge on, the circle covers x from -0.5 to 0.5, about 50 of the 100 columns. Unturned, it
      // crosses the middle rows only at its left and right sides, hence the limit of 10 below.
      EXPECT_GT(middle_row, 40);
    } else {
      EXPECT_GT(top, 0);
      EXPECT_LT(middle_row, 10);
    }
  }
}

TEST(SketchShapes, ShapePrimitiveRefusesTriangleStripsAndFans) {
  Sketch s;
  s.send("shapeprim", {"triangle_fan"});
  EXPECT_EQ(s.x->shapeprim, GL_QUAD_STRIP);
  s.send("shapeprim", {"triangle_strip"});
  EXPECT_EQ(s.x->shapeprim, GL_QUAD_STRIP);
  s.send("shapeprim", {"lines"});
  EXPECT_EQ(s.x->shapeprim, GL_LINES);
  // An unknown name does not keep the previous GL_LINES; it falls back to the quad strip.
  s.send("shapeprim", {"frobnicate"});
  EXPECT_EQ(s.x->shapeprim, GL_QUAD_STRIP);
  // This spelling does select triangle strips, unlike the two refused above, as the sphere's
  // primitives show.
  s.send("shapeprim", {"tri_strip"});
  Recorder r;
  s.send("shapeslice", {4, 3});
  s.send("sphere", {2});
  std::vector<double> prims;
  std::vector<Vertex> v = vertices(r, &prims);
  EXPECT_EQ(prims, std::vector<double>(3, GL_TRIANGLE_STRIP));
  ASSERT_EQ(v.size(), 30u); /* 3 strips of 2 x (4 + 1) */
  for (const Vertex &p : v) {
    EXPECT_NEAR(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz, 1, 1e-6);
    // On a sphere around the origin the position is the unit normal times the radius, here 2.
    EXPECT_NEAR(p.x, 2 * p.nx, 1e-5);
    EXPECT_NEAR(p.z, 2 * p.nz, 1e-5);
  }
  expect_near(v[0], 0, 0, 2, "north pole");
  // Vertices alternate between the upper and lower edge of a strip, so v[1] is one of three stacks
  // down, at t = 1/3. v[9] is the last vertex of the first strip, where s has gone all the way
  // round to 1.
  EXPECT_NEAR(v[1].t, 1.0 / 3, 1e-6);
  EXPECT_NEAR(v[9].s, 1, 1e-6);
  expect_near(v.back(), 0, 0, -2, "south pole");
}

TEST(SketchShapes, CylinderNormalsAreNotNormalised) {
  Sketch s;
  s.send("shapeslice", {4, 2});
  Recorder r;
  s.send("cylinder", {1, 0.5, -1});
  std::vector<Vertex> v = vertices(r);
  // Two strips of 2 x (4 + 1) vertices, so the second strip starts at v[10].
  ASSERT_EQ(v.size(), 20u);
  // The length is sqrt(1.25), about 1.118. Scaling the normal to unit length would change both
  // components and break this exact comparison.
  EXPECT_EQ(std::vector<double>({v[0].nx, v[0].ny, v[0].nz}), std::vector<double>({1, 0, 0.5}));
  expect_near(v[0], 1, 0, 1, "top");         /* |half height| */
  expect_near(v[1], 0.75, 0, 0, "middle");   /* half way between the radii */
  expect_near(v[11], 0.5, 0, -1, "bottom");  /* second strip, first pair */
  EXPECT_NEAR(v[11].t, 1, 1e-6);
}

TEST(SketchShapes, CubeHasHalfTheSlicesAsStrips) {
  Sketch s;
  s.send("shapeslice", {3});
  Recorder r;
  s.send("cube", {1, 2, 3});
  std::vector<double> prims;
  std::vector<Vertex> v = vertices(r, &prims);
  ASSERT_EQ(prims.size(), 6u); /* one strip a face */
  // Three slices halve to one by integer division, giving one strip of four vertices a face.
  ASSERT_EQ(v.size(), 24u);
  // Listed in the order the faces are drawn, because the strip number is the index. This works
  // only while each face is a single strip.
  const double normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (const Vertex &p : v) {
    EXPECT_EQ(std::vector<double>({p.nx, p.ny, p.nz}),
              std::vector<double>(normals[p.strip], normals[p.strip] + 3));
    EXPECT_NEAR(std::fabs(p.x), 1, 1e-6);
    EXPECT_NEAR(std::fabs(p.y), 2, 1e-6);
    EXPECT_NEAR(std::fabs(p.z), 3, 1e-6);
  }
  expect_near(v[0], 1, -2, 3, "front, u 0 v 0");
  r.clear();
  s.send("shapeslice", {1});
  s.send("cube");
  // One slice halves to zero, so not even an empty primitive is begun.
  EXPECT_EQ(r.count("Begin"), 0u);
}

TEST(SketchShapes, RoundedPlaneClampsItsRadiusInOrder) {
  Sketch s;
  s.send("shapeslice", {4});
  Recorder r;
  s.send("roundedplane", {5, 1, 0.5});
  std::vector<double> prims;
  std::vector<Vertex> v = vertices(r, &prims);
  ASSERT_EQ(prims.size(), 8u + 4u);
  EXPECT_EQ(prims[0], GL_TRIANGLE_FAN);
  EXPECT_EQ(prims[1], GL_QUAD_STRIP);
  /* radius 5 -> 1 (the half width) -> 0.5 (the half height): corner centres at (+-0.5, 0) */
  expect_near(v[0], -0.5, 0, 0, "top-left centre");
  double lo_x = 0, hi_x = 0, hi_y = 0;
  for (const Vertex &p : v) {
    lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x), hi_y = std::max(hi_y, std::fabs(p.y));
    EXPECT_EQ(p.nz, 1);
    EXPECT_GE(p.s, -1e-6);
    EXPECT_LE(p.s, 1 + 1e-6);
  }
  // Clamping the radius does not shrink the plane: the corner centre at x -0.5 less the radius 0.5
  // still reaches -1.
  EXPECT_NEAR(lo_x, -1, 1e-6);
  EXPECT_NEAR(hi_x, 1, 1e-6);
  EXPECT_NEAR(hi_y, 0.5, 1e-6);
  /* the right edge (piece 4) has zero length: every vertex at y 0 */
  for (const Vertex &p : v) {
    // Strips count from 0, so piece 4 is strip 3.
    if (p.strip == 3) {
      EXPECT_NEAR(p.y, 0, 1e-6);
    }
  }
  EXPECT_NEAR(v[0].s, 0.5 * 0.5, 1e-6); /* texture (r + 0) / (2r + 1) */
}

TEST(SketchShapes, PlaneCornersAreItsFourArguments) {
  Sketch s;
  s.send("shapeslice", {1, 1});
  Recorder r;
  // The arguments are half extents: top width 1, left height 2, bottom width 3 and right height 4.
  // Thus the bottom-right corner is (3, -4).
  s.send("plane", {1, 2, 3, 4});
  std::vector<Vertex> v = vertices(r);
  ASSERT_EQ(v.size(), 4u);
  expect_near(v[0], -1, 2, 0, "top-left");
  expect_near(v[1], -3, -2, 0, "bottom-left");
  expect_near(v[2], 1, 4, 0, "top-right");
  expect_near(v[3], 3, -4, 0, "bottom-right");
}

TEST(SketchShapes, TorusSitsOnItsRing) {
  Sketch s;
  s.send("shapeslice", {8, 8});
  Recorder r;
  s.send("torus", {1, 0.25});
  std::vector<Vertex> v = vertices(r);
  ASSERT_EQ(v.size(), 8u * 18u);
  for (const Vertex &p : v) {
    // Distance from the z axis less the ring radius gives the offset from the middle of the tube;
    // together with z it must measure the tube's radius, 0.25.
    const double ring = std::hypot(p.x, p.y) - 1;
    EXPECT_NEAR(std::hypot(ring, p.z), 0.25, 1e-5);
  }
}

TEST(SketchShapes, LitSphereIsBrighterAtItsCentre) {
  Sketch s;
  s.send("default3d");
  s.send("sphere", {0.6});
  /* the default black material stays black all over */
  EXPECT_LT(s.luminance(50, 50), 30);
  EXPECT_LT(s.luminance(50, 50), s.luminance(2, 2));
  // Removes the black sphere, so that the white one is measured against a fresh background.
  s.send("glclear");
  s.send("glcolor", {1, 1, 1});
  s.send("sphere", {0.6});
  const int centre = s.luminance(50, 50);
  int rim = 0;
  for (int px = 50; px < 100; px++) /* the last lit pixel to the right of the centre */
    if (s.luminance(px, 50) < 765 && s.luminance(px + 1, 50) == 765) {
      // Two pixels in from the edge, to stay clear of pixels partly covered by the background.
      rim = s.luminance(px - 2, 50);
      break;
    }
  EXPECT_GT(centre, 600);
  EXPECT_GT(centre, rim + 100);
}
