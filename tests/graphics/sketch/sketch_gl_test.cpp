/* The sketch's GL messages: the lookup tables, the calls each message
   makes (recorded, and passed on to a real software context), double
   size, and a sketch image bound as the texture. */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/graphics/sketch_fixture.h"
#include "tests/graphics/sketch_glrecorder.h"
#include "tests/support/console_capture.h"

using namespace sketchtest;

namespace {

// Sends messages to a sketch and checks what reaches GL, in three ways: the calls a Recorder noted
// with their arguments, the state read back through sketch_gl_real(), and the pixels. A test that
// records makes its Recorder after its Sketch, and clears it between steps when only the later
// calls matter. The current GL context is shared between sketches, so state is read back only
// after messages that leave the right one current. The lookup tables are tested on their own,
// without a sketch.
const Env s_env;

// Returns the arguments of the i-th call of that name, or an empty list if there were fewer, so a
// missing call fails the comparison instead of reading out of range. Arguments are doubles, GL
// constants included, which lets one list hold both.
std::vector<double> args_of(const Recorder &r, const char *name, size_t i = 0) {
  std::vector<Call> c = r.calls(name);
  return i < c.size() ? c[i].args : std::vector<double>{};
}

GLenum look(t_sketch_gltable t, std::initializer_list<A> args) {
  std::vector<t_atom> av = atoms(args);
  return sketch_gltable_lookup(t, (long)av.size(), av.data(), 0);
}

}  // namespace

TEST(SketchGlTables, FallbacksAndIntegerColumns) {
  // An empty arg stands for a message without arguments, which asks a table for its fallback.
  struct Case {
    t_sketch_gltable table;
    std::vector<A> arg;
    GLenum want;
  };
  // Fallbacks and numbers belong to the single table: an unknown word gives GL_LINES for
  // primitives but 0 for capabilities, and 0 means GL_BACK in the cull-face table but
  // GL_FRONT_AND_BACK in the face table. A change to one table's numbering must not be carried
  // over to another.
  const Case cases[] = {
      {SKETCH_TABLE_PRIMITIVE, {"tri_grid"}, GL_TRIANGLE_STRIP},
      {SKETCH_TABLE_PRIMITIVE, {"frobnicate"}, GL_LINES},
      {SKETCH_TABLE_PRIMITIVE, {}, GL_LINES},
      {SKETCH_TABLE_PRIMITIVE, {4}, GL_LINES}, /* no integer column: a number is no name */
      {SKETCH_TABLE_CAPABILITY, {"texture"}, GL_TEXTURE_2D},
      {SKETCH_TABLE_CAPABILITY, {"frobnicate"}, 0},
      {SKETCH_TABLE_BLEND, {3}, GL_SRC_COLOR},
      {SKETCH_TABLE_BLEND, {10}, GL_SRC_ALPHA_SATURATE},
      {SKETCH_TABLE_BLEND, {42}, GL_ZERO},
      {SKETCH_TABLE_BLEND, {"frobnicate"}, GL_ZERO},
      {SKETCH_TABLE_CLEAR, {"frobnicate"}, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT},
      {SKETCH_TABLE_CLIPPLANE, {4}, GL_CLIP_PLANE4},
      {SKETCH_TABLE_CLIPPLANE, {9}, GL_CLIP_PLANE0},
      {SKETCH_TABLE_CULLFACE, {2}, GL_FRONT},
      {SKETCH_TABLE_CULLFACE, {3}, GL_FRONT_AND_BACK},
      {SKETCH_TABLE_CULLFACE, {0}, GL_BACK},
      {SKETCH_TABLE_CULLFACE, {"frobnicate"}, GL_BACK},
      {SKETCH_TABLE_FACE, {1}, GL_BACK},
      {SKETCH_TABLE_FACE, {2}, GL_FRONT},
      {SKETCH_TABLE_FACE, {0}, GL_FRONT_AND_BACK},
      {SKETCH_TABLE_FACE, {"frobnicate"}, GL_FRONT_AND_BACK},
      {SKETCH_TABLE_MATERIAL, {"frobnicate"}, GL_AMBIENT_AND_DIFFUSE},
      {SKETCH_TABLE_LIGHT, {3.0}, GL_LIGHT3}, /* a float is read as an integer */
      {SKETCH_TABLE_LIGHT, {"frobnicate"}, GL_LIGHT0},
      {SKETCH_TABLE_LIGHTPARAM, {"frobnicate"}, GL_AMBIENT},
      {SKETCH_TABLE_LIGHTMODEL, {"two_side"}, GL_LIGHT_MODEL_TWO_SIDE},
      {SKETCH_TABLE_LOGICOP, {"and_inverse"}, GL_AND_REVERSE},
      {SKETCH_TABLE_LOGICOP, {"frobnicate"}, GL_COPY},
      {SKETCH_TABLE_MATRIXMODE, {1}, GL_PROJECTION},
      {SKETCH_TABLE_MATRIXMODE, {5}, GL_MODELVIEW},
      {SKETCH_TABLE_HINTTARGET, {"fog"}, GL_FOG_HINT},
      {SKETCH_TABLE_HINTTARGET, {}, 0},
      {SKETCH_TABLE_HINTMODE, {}, GL_FASTEST},
      {SKETCH_TABLE_POLYGONMODE, {2}, GL_POINT},
      {SKETCH_TABLE_POLYGONMODE, {"frobnicate"}, GL_FILL},
      {SKETCH_TABLE_SHADEMODEL, {0}, GL_FLAT},
      {SKETCH_TABLE_SHADEMODEL, {7}, GL_SMOOTH},
      {SKETCH_TABLE_SHADEMODEL, {"frobnicate"}, GL_FLAT},
      {SKETCH_TABLE_TEXENVPARAM, {"frobnicate"}, GL_TEXTURE_ENV_MODE},
      {SKETCH_TABLE_TEXENVMODE, {}, GL_MODULATE},
      {SKETCH_TABLE_TEXGENCOORD, {9}, GL_S},
      {SKETCH_TABLE_TEXGENCOORD, {3}, GL_Q},
      {SKETCH_TABLE_TEXGENPARAM, {2}, GL_EYE_PLANE},
      {SKETCH_TABLE_TEXGENMODE, {3}, GL_EYE_LINEAR},
      {SKETCH_TABLE_TEXGENMODE, {"frobnicate"}, GL_OBJECT_LINEAR},
      {SKETCH_TABLE_TEXPARAM, {"frobnicate"}, 0},
      {SKETCH_TABLE_TEXVALUE, {"clamp"}, GL_CLAMP},
      {SKETCH_TABLE_FOGMODE, {"frobnicate"}, GL_LINEAR},
  };
  for (const Case &c : cases) {
    // Built anew for each case, so a case without arguments passes a count of 0.
    std::vector<t_atom> av;
    for (const A &a : c.arg) av.push_back(a.a);
    EXPECT_EQ(sketch_gltable_lookup(c.table, (long)av.size(), av.data(), 0), c.want)
        << "table " << c.table << " arg " << (av.empty() ? "none" : "given");
  }
  // Shape primitives have a lookup of their own with other names: "tri_fan" is known, while
  // "triangle_fan", which the primitive table accepts, falls back to GL_QUAD_STRIP here.
  EXPECT_EQ(sketch_gltable_shapeprim(gensym("triangle_fan")), (GLenum)GL_QUAD_STRIP);
  EXPECT_EQ(sketch_gltable_shapeprim(gensym("triangle_strip")), (GLenum)GL_QUAD_STRIP);
  EXPECT_EQ(sketch_gltable_shapeprim(gensym("tri_fan")), (GLenum)GL_TRIANGLE_FAN);
  EXPECT_EQ(sketch_gltable_shapeprim(gensym("frobnicate")), (GLenum)GL_QUAD_STRIP);
  EXPECT_EQ(look(SKETCH_TABLE_PRIMITIVE, {"triangle_fan"}), (GLenum)GL_TRIANGLE_FAN);
}

TEST(SketchGl, MessagesAndThePixelNamesWithoutHandlers) {
  Sketch s;
  for (const char *name : {"glbegin", "glbindtexture", "glfog", "gltexgen", "gluperspective", "glulookat",
                           "glscissor", "glpushattrib"})
    EXPECT_TRUE(zgetfn((t_object *)s.x, gensym(name))) << name;
  // These names must have no method at all, which is different from a handler that does nothing.
  for (const char *name : {"gldrawpixels", "glpixeltransfer", "glpixelzoom", "glrasterpos", "glreadpixels"})
    EXPECT_FALSE(zgetfn((t_object *)s.x, gensym(name))) << name;
}

TEST(SketchGl, CapabilitiesUnknownNamesMakeNoCall) {
  Sketch s;
  Recorder r;
  s.send("glenable", {"frobnicate"});
  s.send("gldisable", {"frobnicate"});
  s.send("glenable", {});
  // The capability table answers 0 for an unknown name, and that 0 must not be passed on to GL,
  // where it would raise an error. The message without a name is dropped as well.
  EXPECT_EQ(r.count("Enable") + r.count("Disable"), 0u);
  s.send("glenable", {"lighting"});
  s.send("gldisable", {"texture"});
  EXPECT_EQ(args_of(r, "Enable"), std::vector<double>({GL_LIGHTING}));
  EXPECT_EQ(args_of(r, "Disable"), std::vector<double>({GL_TEXTURE_2D}));
}

// GL does not allow a Begin inside a Begin, so a second glbegin first ends the open one; inbegin
// keeps track of whether one is open.
TEST(SketchGl, BeginWhileOpenClosesTheFirst) {
  Sketch s;
  Recorder r;
  s.send("glbegin", {"triangle_fan"});
  s.send("glbegin", {"points"});
  // The error queries are left out of the list, as only the order of the drawing calls matters
  // here.
  EXPECT_EQ(r.names_without({"GetError"}), std::vector<std::string>({"Begin", "End", "Begin"}));
  EXPECT_EQ(args_of(r, "Begin", 0), std::vector<double>({GL_TRIANGLE_FAN}));
  EXPECT_EQ(args_of(r, "Begin", 1), std::vector<double>({GL_POINTS}));
  EXPECT_TRUE(s.x->inbegin);
  r.clear();
  s.send("glend");
  // A glend that has something to close makes two calls, End and then Finish.
  EXPECT_EQ(r.names(), std::vector<std::string>({"End", "Finish"}));
  EXPECT_FALSE(s.x->inbegin);
  r.clear();
  s.send("glend"); /* nothing open: only the finish */
  s.send("glfinish");
  s.send("glflush");
  // The idle glend accounts for the first Finish; glfinish and glflush together make the other
  // three and the closing Flush. An extra or missing finish in any of the three messages changes
  // this list.
  EXPECT_EQ(r.names(), std::vector<std::string>({"Finish", "Finish", "Finish", "Finish", "Flush"}));
}

TEST(SketchGl, BlendFuncDefaultsAndClearBuffers) {
  Sketch s;
  Recorder r;
  s.send("glblendfunc");
  s.send("glblendfunc", {"one"});
  s.send("glblendfunc", {1, 0});
  // A missing factor takes the default of its own place: with only "one" given, the source changes
  // and the destination stays GL_ONE_MINUS_SRC_ALPHA. This differs from an unknown word, which the
  // blend table turns into GL_ZERO.
  EXPECT_EQ(args_of(r, "BlendFunc", 0), std::vector<double>({GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
  EXPECT_EQ(args_of(r, "BlendFunc", 1), std::vector<double>({GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
  EXPECT_EQ(args_of(r, "BlendFunc", 2), std::vector<double>({GL_ONE, GL_ZERO}));
  s.send("glclear", {"depth"});
  s.send("glclear");
  EXPECT_EQ(args_of(r, "Clear", 0), std::vector<double>({GL_DEPTH_BUFFER_BIT}));
  EXPECT_EQ(args_of(r, "Clear", 1), std::vector<double>({GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT}));
}

TEST(SketchGl, DepthClearLeavesTheColour) {
  Sketch s;
  s.send("glclearcolor", {1, 0, 0, 1});
  s.send("glclear", {"color"});
  // The clear colour is changed to blue before the depth-only clear, so a clear that touched the
  // colour buffer too would turn the red pixel blue. The last glclear, without arguments, clears
  // both and does so.
  s.send("glclearcolor", {0, 0, 1, 1});
  s.send("glclear", {"depth"});
  EXPECT_EQ(s.rgba(10, 10), std::vector<int>({255, 0, 0, 255}));
  s.send("glclear");
  EXPECT_EQ(s.rgba(10, 10), std::vector<int>({0, 0, 255, 255}));
}

TEST(SketchGl, DoubleSizeDoublesWidthsAndBoxes) {
  for (bool doubled : {false, true}) {
    // Sketch and Recorder are made anew in each round, so the first recorded call is the one from
    // this size.
    Sketch s(100, 100, doubled);
    Recorder r;
    s.send("gllinewidth", {3});
    s.send("glpointsize", {2.5});
    s.send("glviewport", {1, 2, 30, 40});
    s.send("glscissor", {1, 2, 30, 40});
    const double k = doubled ? 2 : 1;
    EXPECT_EQ(args_of(r, "LineWidth"), std::vector<double>({3 * k}));
    EXPECT_EQ(args_of(r, "PointSize"), std::vector<double>({2.5 * k}));
    EXPECT_EQ(args_of(r, "Viewport"), std::vector<double>({1 * k, 2 * k, 30 * k, 40 * k}));
    // Positions are doubled as well as sizes: the box 1, 2, 30, 40 becomes 2, 4, 60, 80.
    EXPECT_EQ(args_of(r, "Scissor"), std::vector<double>({1 * k, 2 * k, 30 * k, 40 * k}));
  }
}

TEST(SketchGl, LoadMatrixStartsFromIdentity) {
  Sketch s;
  Recorder r;
  s.send("glmatrixmode", {"modelview"});
  // One value replaces only the first element; the other fifteen come from the identity matrix,
  // not from zeros or from the matrix loaded before.
  s.send("glloadmatrix", {2});
  std::vector<double> want(16, 0);
  // 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, so the expected result scales x by 2 and
  // leaves y and z alone.
  want[0] = 2, want[5] = want[10] = want[15] = 1;
  EXPECT_EQ(args_of(r, "LoadMatrixd"), want);
  double m[16];
  // Reads the matrix back from the context, which shows that the recorded call was also passed on.
  sketch_gl_real().GetDoublev(GL_MODELVIEW_MATRIX, m);
  EXPECT_EQ(std::vector<double>(m, m + 16), want);
}

TEST(SketchGl, VertexNormalAndTexcoordGoToTheCurrentContext) {
  Sketch a, b;
  // Makes the wrong sketch's context current on purpose, so that a message to a which switched
  // contexts would be noticed.
  sketch_enforcecontext(b.x); /* b's context is current */
  Recorder r;
  a.send("glvertex", {1, 2, 3});
  a.send("glnormal", {0, 0, 1});
  a.send("gltexcoord", {0.5, 0.25});
  // Checked before glcolor is sent, because that message does switch to its own sketch's context.
  // The vertex still moves the pen of a, the sketch it was sent to, although the GL call went to
  // b's context.
  EXPECT_EQ(sketch_getcontext_sys(), b.x->context);
  EXPECT_EQ(a.pen(), std::vector<float>({1, 2, 3}));
  EXPECT_EQ(args_of(r, "Vertex3fv"), std::vector<double>({1, 2, 3}));
  EXPECT_EQ(args_of(r, "TexCoord2fv"), std::vector<double>({0.5, 0.25}));
  a.send("glcolor", {1, 0, 0});
  EXPECT_EQ(sketch_getcontext_sys(), a.x->context);
}

TEST(SketchGl, ColourIsStoredAndBecomesTheMaterial) {
  Sketch s;
  Recorder r;
  s.send("glcolor", {1, 0.5, 0});
  EXPECT_EQ(args_of(r, "Color3fv"), std::vector<double>({1, 0.5, 0}));
  // The first two entries are the face and the parameter, the rest the colour. Three components go
  // to GL as Color3fv, yet the material and the stored colour need four, so alpha is filled in as
  // 1.
  EXPECT_EQ(args_of(r, "Materialfv"), std::vector<double>({GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, 1, 0.5, 0, 1}));
  EXPECT_EQ(std::vector<float>(s.x->color, s.x->color + 4), std::vector<float>({1, 0.5f, 0, 1}));
  s.send("glcolor", {0, 1, 0, 0.5});
  // A fourth component selects Color4fv, and its alpha is stored too.
  EXPECT_EQ(args_of(r, "Color4fv"), std::vector<double>({0, 1, 0, 0.5}));
  EXPECT_FLOAT_EQ(s.x->color[3], 0.5f);
}

TEST(SketchGl, TextureEnvironmentGenerationAndParameters) {
  Sketch s;
  Recorder r;
  s.send("gltexenv", {"mode", "replace"});
  s.send("gltexenv", {"color", 0.25, 0.5, 0.75, 1});
  // The value list has four places even for a mode, which goes into the first while the rest are
  // 0.
  EXPECT_EQ(args_of(r, "TexEnvfv", 0), std::vector<double>({GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE, 0, 0, 0}));
  EXPECT_EQ(args_of(r, "TexEnvfv", 1), std::vector<double>({GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, 0.25, 0.5, 0.75, 1}));
  s.send("gltexgen", {"t"});
  s.send("gltexgen", {"s", "texture_gen_mode", "sphere_map"});
  s.send("gltexgen", {"r", "object_plane", 1, 2, 3, 4});
  // With only a coordinate given, the parameter falls back to GL_TEXTURE_GEN_MODE and all four
  // values are 0.
  EXPECT_EQ(args_of(r, "TexGenfv", 0), std::vector<double>({GL_T, GL_TEXTURE_GEN_MODE, 0, 0, 0, 0}));
  EXPECT_EQ(args_of(r, "TexGenfv", 1), std::vector<double>({GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP, 0, 0, 0}));
  EXPECT_EQ(args_of(r, "TexGenfv", 2), std::vector<double>({GL_R, GL_OBJECT_PLANE, 1, 2, 3, 4}));
  s.send("gltexparameter", {"border_color", 1, 0, 0, 1});
  s.send("gltexparameter", {"wrap_s", "clamp"});
  s.send("gltexparameter", {"min_filter"}); /* no value: nothing */
  EXPECT_EQ(args_of(r, "TexParameterfv"), std::vector<double>({GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, 1, 0, 0, 1}));
  // One call from wrap_s alone: min_filter without a value must not reach GL with a made-up one.
  // The border colour has four components and so goes through TexParameterfv instead.
  EXPECT_EQ(r.count("TexParameteri"), 1u);
  EXPECT_EQ(args_of(r, "TexParameteri"), std::vector<double>({GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP}));
}

TEST(SketchGl, FogSetsTheModeAndTheDensity) {
  Sketch s;
  Recorder r;
  s.send("glfog", {"exp", 0.5});
  // One message makes two calls: the word sets the mode and the number after it the density.
  EXPECT_EQ(args_of(r, "Fogi"), std::vector<double>({GL_FOG_MODE, GL_EXP}));
  EXPECT_EQ(args_of(r, "Fogf"), std::vector<double>({GL_FOG_DENSITY, 0.5}));
  EXPECT_EQ(sketch_gl_real().GetError(), (GLenum)GL_NO_ERROR);
  GLint mode = 0;
  sketch_gl_real().GetIntegerv(GL_FOG_MODE, &mode);
  EXPECT_EQ(mode, GL_EXP);
  r.clear();
  s.send("glfog");
  // Without arguments the mode falls back to GL_LINEAR, and no density is sent, so the one set
  // before stays.
  EXPECT_EQ(args_of(r, "Fogi"), std::vector<double>({GL_FOG_MODE, GL_LINEAR}));
  EXPECT_EQ(r.count("Fogf"), 0u);
}

// Works without a Recorder: every check reads the context's own state, so it covers messages whose
// effect counts more than the exact call.
TEST(SketchGl, CallsAndLightsReachTheContext) {
  Sketch s;
  s.send("gllight", {"light1", "diffuse", 0.25, 0.5, 0.75, 1});
  s.send("glmaterial", {"front", "shininess", 20});
  s.send("gllinestipple");
  s.send("glshademodel", {"flat"});
  // A push and a pop without arguments have to balance: the light, stipple and shade settings made
  // before them must still be there, and GetError must find no stack error.
  s.send("glpushattrib");
  s.send("glpopattrib");
  const t_sketch_gl &gl = sketch_gl_real();
  GLfloat v[4] = {0, 0, 0, 0};
  gl.GetFloatv(GL_CURRENT_COLOR, v); /* a query to keep the context current */
  // Called directly rather than through the table, so it relies on the sketch's context being
  // current.
  glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v);
  EXPECT_EQ(std::vector<float>(v, v + 4), std::vector<float>({0.25f, 0.5f, 0.75f, 1}));
  glGetMaterialfv(GL_FRONT, GL_SHININESS, v);
  EXPECT_FLOAT_EQ(v[0], 20);
  GLint i = 0;
  gl.GetIntegerv(GL_LINE_STIPPLE_PATTERN, &i);
  // 240 is binary 11110000, the pattern set by a gllinestipple without arguments. GL itself starts
  // with all sixteen bits set, so the value shows that the message arrived.
  EXPECT_EQ(i, 240);
  gl.GetIntegerv(GL_SHADE_MODEL, &i);
  EXPECT_EQ(i, GL_FLAT);
  EXPECT_EQ(gl.GetError(), (GLenum)GL_NO_ERROR);
}

namespace {

/* a 5 x 3 sketch image whose pixel (x, y) has red 10x + 1 and green 10y + 1 */
t_object *image_5x3() {
  t_atom av[2];
  atom_setlong(av, 5);
  atom_setlong(av + 1, 3);
  auto *img = (t_object *)object_new_typed(gensym("nobox"), gensym("sketch_image"), 2, av);
  // Pixels are written through the native image that the object hands out; the object itself stays
  // the owner's to free, here the test that called.
  auto *native = (t_sketch_native_image *)object_method(img, gensym("getnative"));
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 5; x++) {
      // Red depends only on x and green only on y, so a swapped axis or a wrong row length shows
      // at once. The largest values are 41 and 21, and the + 1 tells the first pixel from zeroed
      // memory.
      const unsigned char p[4] = {(unsigned char)(10 * x + 1), (unsigned char)(10 * y + 1), 7, 255};
      sketch_native_image_setpixelchar(native, x, y, p);
    }
  return img;
}

}  // namespace

TEST(SketchGl, BindTexturePadsToPowersOfTwo) {
  Sketch s;
  t_object *img = image_5x3();
  Recorder r;
  s.send("glbindtexture", {(void *)img});
  // 5 and 3 are rounded up to the next powers of two, 8 and 4.
  ASSERT_EQ(s.x->texture_width, 8);
  ASSERT_EQ(s.x->texture_height, 4);
  ASSERT_TRUE(s.x->texture_copy);
  EXPECT_TRUE(s.x->texture_made);
  // The copy holds four bytes a pixel with blue first, so red is at offset 2 and green at 1, in
  // rows of 8 pixels, the padded width.
  auto red = [&](int x, int y) { return s.x->texture_copy[(y * 8 + x) * 4 + 2]; };
  auto green = [&](int x, int y) { return s.x->texture_copy[(y * 8 + x) * 4 + 1]; };
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 8; x++) {
      // The padding repeats the last column and row instead of staying blank: x = 6 reads as
      // column 4, giving 41, and y = 3 as row 2, giving 21.
      EXPECT_EQ(red(x, y), 10 * std::min(x, 4) + 1) << x << "," << y;
      EXPECT_EQ(green(x, y), 10 * std::min(y, 2) + 1) << x << "," << y;
    }
  }
  std::vector<double> image = args_of(r, "TexImage2D");
  // The arguments of glTexImage2D up to the type, without the pixel pointer: 3 and 4 are the width
  // and height, 6 and 7 the format and type.
  ASSERT_EQ(image.size(), 8u);
  EXPECT_EQ(std::vector<double>(image.begin() + 3, image.begin() + 5), std::vector<double>({8, 4}));
  EXPECT_EQ(image[6], GL_BGRA);
  EXPECT_EQ(image[7], GL_UNSIGNED_INT_8_8_8_8_REV);
  // The picture fills 5 / 8 = 0.625 of the texture's width and 3 / 4 = 0.75 of its height. Scaling
  // the texture matrix by these lets coordinates from 0 to 1 span the picture without the padding.
  EXPECT_EQ(args_of(r, "Scaled"), std::vector<double>({0.625, 0.75, 1}));
  EXPECT_EQ(args_of(r, "MatrixMode", 0), std::vector<double>({GL_TEXTURE}));
  // The matrix mode goes back to modelview; otherwise later transform messages would change the
  // texture matrix.
  EXPECT_EQ(args_of(r, "MatrixMode", 1), std::vector<double>({GL_MODELVIEW}));
  double m[16];
  sketch_gl_real().GetDoublev(GL_TEXTURE_MATRIX, m);
  // Elements 0 and 5 are the x and y scale.
  EXPECT_DOUBLE_EQ(m[0], 0.625);
  EXPECT_DOUBLE_EQ(m[5], 0.75);
  EXPECT_TRUE(sketch_gl_real().IsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(sketch_gl_real().GetError(), (GLenum)GL_NO_ERROR);
  /* the same texture name again, the copy kept */
  const unsigned name = s.x->texture_name;
  // The buffer's address is kept to show that binding an image of the same size reuses the memory.
  unsigned char *copy = s.x->texture_copy;
  r.clear();
  s.send("glbindtexture", {(void *)img});
  EXPECT_EQ(r.count("GenTextures"), 0u);
  EXPECT_EQ(s.x->texture_name, name);
  EXPECT_EQ(s.x->texture_copy, copy);
  object_free(img);
}

TEST(SketchGl, BindTextureIgnoresWhatIsNoSketchImage) {
  Sketch s, other;
  Recorder r;
  s.send("glbindtexture", {(void *)other.x});
  s.send("glbindtexture", {"frobnicate"});
  s.send("glbindtexture");
  // An object of another class, a plain word and an empty message are each refused before any GL
  // call is made, not merely before the upload.
  EXPECT_TRUE(r.all().empty());
  EXPECT_FALSE(s.x->texture_made);
}
