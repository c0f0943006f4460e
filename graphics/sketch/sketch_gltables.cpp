/* The symbols of the sketch messages and the tables from argument atoms to
   GL values, made once at start-up and compared by identity. */
#include <utility>
#include <vector>

#include "graphics/sketch/sketch_gl.h"

namespace {

// One lookup table: a word column and, for some, a number column, each with its own value for no
// match. The columns are short and searched from the front, so the first match wins.
struct Table {
  std::vector<std::pair<t_symbol *, GLenum>> syms;
  GLenum symfallback = 0;
  // Set by ints(). While false, a number is not matched against ints but handled as a symbol
  // lookup, so intfallback has no effect.
  bool hasints = false;
  std::vector<std::pair<long, GLenum>> ints;
  GLenum intfallback = 0;
};

// Indexed by t_sketch_gltable; filled by ensure() and just read after that.
Table s_tables[SKETCH_TABLE_COUNT];
t_sketch_syms s_syms;
bool s_made = false;

using Names = std::vector<std::pair<const char *, GLenum>>;

// gensym() gives one symbol for one spelling, which is what lets by_symbol() compare pointers.
// Rows are appended, so a second call for the same table would add to it rather than replace it.
void add(t_sketch_gltable t, const Names &names, GLenum fallback) {
  Table &tb = s_tables[t];
  for (auto &[name, value] : names) tb.syms.emplace_back(gensym(name), value);
  tb.symfallback = fallback;
}

// Unlike add(), replaces the column rather than adding to it. The order against add() does not
// matter, since the two write different fields.
void ints(t_sketch_gltable t, const std::vector<std::pair<long, GLenum>> &column, GLenum fallback) {
  Table &tb = s_tables[t];
  tb.hasints = true;
  tb.ints = column;
  tb.intfallback = fallback;
}

void make_tables() {
  // Several spellings lead to one value: tri_strip, triangle_strip and tri_grid are
  // GL_TRIANGLE_STRIP, quad_strip and quad_grid are GL_QUAD_STRIP.
  add(SKETCH_TABLE_PRIMITIVE,
      {{"points", GL_POINTS},
       {"lines", GL_LINES},
       {"line_loop", GL_LINE_LOOP},
       {"line_strip", GL_LINE_STRIP},
       {"triangles", GL_TRIANGLES},
       {"tri_strip", GL_TRIANGLE_STRIP},
       {"triangle_strip", GL_TRIANGLE_STRIP},
       {"tri_grid", GL_TRIANGLE_STRIP},
       {"tri_fan", GL_TRIANGLE_FAN},
       {"triangle_fan", GL_TRIANGLE_FAN},
       {"quads", GL_QUADS},
       {"quad_strip", GL_QUAD_STRIP},
       {"quad_grid", GL_QUAD_STRIP},
       {"polygon", GL_POLYGON}},
      GL_LINES);
  // The fallback 0 is no GL capability, so a caller can tell an unknown name from a real one.
  add(SKETCH_TABLE_CAPABILITY,
      {{"fog", GL_FOG},
       {"lighting", GL_LIGHTING},
       {"texture", GL_TEXTURE_2D},
       {"line_stipple", GL_LINE_STIPPLE},
       {"polygon_stipple", GL_POLYGON_STIPPLE},
       {"cull_face", GL_CULL_FACE},
       {"alpha_test", GL_ALPHA_TEST},
       {"blend", GL_BLEND},
       {"index_logic_op", GL_INDEX_LOGIC_OP},
       {"color_logic_op", GL_COLOR_LOGIC_OP},
       {"dither", GL_DITHER},
       {"stencil_test", GL_STENCIL_TEST},
       {"depth_test", GL_DEPTH_TEST},
       {"clip_plane0", GL_CLIP_PLANE0},
       {"clip_plane1", GL_CLIP_PLANE1},
       {"clip_plane2", GL_CLIP_PLANE2},
       {"clip_plane3", GL_CLIP_PLANE3},
       {"clip_plane4", GL_CLIP_PLANE4},
       {"clip_plane5", GL_CLIP_PLANE5},
       {"light0", GL_LIGHT0},
       {"light1", GL_LIGHT1},
       {"light2", GL_LIGHT2},
       {"light3", GL_LIGHT3},
       {"light4", GL_LIGHT4},
       {"light5", GL_LIGHT5},
       {"light6", GL_LIGHT6},
       {"light7", GL_LIGHT7},
       {"texture_gen_s", GL_TEXTURE_GEN_S},
       {"texture_gen_t", GL_TEXTURE_GEN_T},
       {"texture_gen_r", GL_TEXTURE_GEN_R},
       {"texture_gen_q", GL_TEXTURE_GEN_Q},
       {"point_smooth", GL_POINT_SMOOTH},
       {"line_smooth", GL_LINE_SMOOTH},
       {"polygon_smooth", GL_POLYGON_SMOOTH},
       {"scissor_test", GL_SCISSOR_TEST},
       {"color_material", GL_COLOR_MATERIAL},
       {"normalize", GL_NORMALIZE},
       {"auto_normal", GL_AUTO_NORMAL},
       {"polygon_offset_point", GL_POLYGON_OFFSET_POINT},
       {"polygon_offset_line", GL_POLYGON_OFFSET_LINE},
       {"polygon_offset_fill", GL_POLYGON_OFFSET_FILL}},
      0);
  // The order counts: the loop below makes a row's position its number, so a row put in the middle
  // would shift the numbers after it, and glblendfunc's defaults 6 and 7 could change meaning.
  const Names blend = {{"zero", GL_ZERO},
                       {"one", GL_ONE},
                       {"dst_color", GL_DST_COLOR},
                       {"src_color", GL_SRC_COLOR},
                       {"one_minus_dst_color", GL_ONE_MINUS_DST_COLOR},
                       {"one_minus_src_color", GL_ONE_MINUS_SRC_COLOR},
                       {"src_alpha", GL_SRC_ALPHA},
                       {"one_minus_src_alpha", GL_ONE_MINUS_SRC_ALPHA},
                       {"dst_alpha", GL_DST_ALPHA},
                       {"one_minus_dst_alpha", GL_ONE_MINUS_DST_ALPHA},
                       {"src_alpha_saturate", GL_SRC_ALPHA_SATURATE}};
  add(SKETCH_TABLE_BLEND, blend, GL_ZERO);
  std::vector<std::pair<long, GLenum>> blendints;
  for (size_t i = 0; i < blend.size(); i++) blendints.emplace_back((long)i, blend[i].second);
  ints(SKETCH_TABLE_BLEND, blendints, GL_ZERO);
  add(SKETCH_TABLE_CLEAR,
      {{"color", GL_COLOR_BUFFER_BIT},
       {"depth", GL_DEPTH_BUFFER_BIT},
       {"stencil", GL_STENCIL_BUFFER_BIT},
       {"accum", GL_ACCUM_BUFFER_BIT}},
      GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Names planes;
  std::vector<std::pair<long, GLenum>> planeints;
  static const char *planenames[] = {"clip_plane0", "clip_plane1", "clip_plane2",
                                     "clip_plane3", "clip_plane4", "clip_plane5"};
  // GL defines its clip plane constants as consecutive, so plane i is GL_CLIP_PLANE0 + i:
  // clip_plane3 and the number 3 both give GL_CLIP_PLANE3.
  for (long i = 0; i < 6; i++) {
    planes.emplace_back(planenames[i], (GLenum)(GL_CLIP_PLANE0 + i));
    planeints.emplace_back(i, (GLenum)(GL_CLIP_PLANE0 + i));
  }
  add(SKETCH_TABLE_CLIPPLANE, planes, GL_CLIP_PLANE0);
  ints(SKETCH_TABLE_CLIPPLANE, planeints, GL_CLIP_PLANE0);
  add(SKETCH_TABLE_CULLFACE, {{"front", GL_FRONT}, {"back", GL_BACK}, {"front_and_back", GL_FRONT_AND_BACK}},
      GL_BACK);
  ints(SKETCH_TABLE_CULLFACE, {{2, GL_FRONT}, {3, GL_FRONT_AND_BACK}}, GL_BACK);
  // front_and_back is not listed; it reaches GL_FRONT_AND_BACK as the fallback, as does a misspelt
  // face.
  add(SKETCH_TABLE_FACE, {{"front", GL_FRONT}, {"back", GL_BACK}}, GL_FRONT_AND_BACK);
  // The numbers 1 and 2 agree with the cull-face table; 0 differs, being both faces here.
  ints(SKETCH_TABLE_FACE, {{1, GL_BACK}, {2, GL_FRONT}}, GL_FRONT_AND_BACK);
  add(SKETCH_TABLE_MATERIAL,
      {{"ambient", GL_AMBIENT},
       {"diffuse", GL_DIFFUSE},
       {"specular", GL_SPECULAR},
       {"emission", GL_EMISSION},
       {"shininess", GL_SHININESS},
       {"ambient_and_diffuse", GL_AMBIENT_AND_DIFFUSE}},
      GL_AMBIENT_AND_DIFFUSE);
  Names lights;
  std::vector<std::pair<long, GLenum>> lightints;
  static const char *lightnames[] = {"light0", "light1", "light2", "light3",
                                     "light4", "light5", "light6", "light7"};
  // GL_LIGHT0 + i holds for the eight lights GL guarantees, and filling words and numbers in one
  // loop keeps the two columns in step.
  for (long i = 0; i < 8; i++) {
    lights.emplace_back(lightnames[i], (GLenum)(GL_LIGHT0 + i));
    lightints.emplace_back(i, (GLenum)(GL_LIGHT0 + i));
  }
  add(SKETCH_TABLE_LIGHT, lights, GL_LIGHT0);
  ints(SKETCH_TABLE_LIGHT, lightints, GL_LIGHT0);
  // The names from spot_exponent down take one number, spot_direction three, the ones above it
  // four; gllight sends an array of four in each case.
  add(SKETCH_TABLE_LIGHTPARAM,
      {{"ambient", GL_AMBIENT},
       {"diffuse", GL_DIFFUSE},
       {"specular", GL_SPECULAR},
       {"position", GL_POSITION},
       {"spot_direction", GL_SPOT_DIRECTION},
       {"spot_exponent", GL_SPOT_EXPONENT},
       {"spot_cutoff", GL_SPOT_CUTOFF},
       {"constant_attenuation", GL_CONSTANT_ATTENUATION},
       {"linear_attenuation", GL_LINEAR_ATTENUATION},
       {"quadratic_attenuation", GL_QUADRATIC_ATTENUATION}},
      GL_AMBIENT);
  add(SKETCH_TABLE_LIGHTMODEL,
      {{"ambient", GL_LIGHT_MODEL_AMBIENT},
       {"local_viewer", GL_LIGHT_MODEL_LOCAL_VIEWER},
       {"two_side", GL_LIGHT_MODEL_TWO_SIDE}},
      GL_LIGHT_MODEL_AMBIENT);
  // The fallback GL_COPY writes the incoming colour unchanged, so an unknown name has the effect
  // of no operation.
  add(SKETCH_TABLE_LOGICOP,
      {{"clear", GL_CLEAR},
       {"and", GL_AND},
       {"copy", GL_COPY},
       {"noop", GL_NOOP},
       {"xor", GL_XOR},
       {"or", GL_OR},
       {"nor", GL_NOR},
       {"equiv", GL_EQUIV},
       {"invert", GL_INVERT},
       {"or_reverse", GL_OR_REVERSE},
       {"copy_inverted", GL_COPY_INVERTED},
       {"or_inverted", GL_OR_INVERTED},
       {"nand", GL_NAND},
       {"set", GL_SET},
       {"and_inverse", GL_AND_REVERSE}},
      GL_COPY);
  add(SKETCH_TABLE_MATRIXMODE, {{"modelview", GL_MODELVIEW}, {"projection", GL_PROJECTION}, {"texture", GL_TEXTURE}},
      GL_MODELVIEW);
  ints(SKETCH_TABLE_MATRIXMODE, {{1, GL_PROJECTION}, {2, GL_TEXTURE}}, GL_MODELVIEW);
  add(SKETCH_TABLE_HINTTARGET,
      {{"perspective_correction", GL_PERSPECTIVE_CORRECTION_HINT},
       {"point_smooth", GL_POINT_SMOOTH_HINT},
       {"line_smooth", GL_LINE_SMOOTH_HINT},
       {"polygon_smooth", GL_POLYGON_SMOOTH_HINT},
       {"fog", GL_FOG_HINT}},
      0);
  add(SKETCH_TABLE_HINTMODE, {{"dont_care", GL_DONT_CARE}, {"nicest", GL_NICEST}}, GL_FASTEST);
  add(SKETCH_TABLE_POLYGONMODE, {{"fill", GL_FILL}, {"line", GL_LINE}, {"point", GL_POINT}}, GL_FILL);
  ints(SKETCH_TABLE_POLYGONMODE, {{1, GL_LINE}, {2, GL_POINT}}, GL_FILL);
  add(SKETCH_TABLE_SHADEMODEL, {{"smooth", GL_SMOOTH}}, GL_FLAT);
  // The number 0 is flat and other numbers smooth, so the fallback is the reverse of the word
  // column's.
  ints(SKETCH_TABLE_SHADEMODEL, {{0, GL_FLAT}}, GL_SMOOTH);
  add(SKETCH_TABLE_TEXENVPARAM, {{"color", GL_TEXTURE_ENV_COLOR}}, GL_TEXTURE_ENV_MODE);
  add(SKETCH_TABLE_TEXENVMODE,
      {{"modulate", GL_MODULATE}, {"decal", GL_DECAL}, {"blend", GL_BLEND}, {"replace", GL_REPLACE}}, GL_MODULATE);
  add(SKETCH_TABLE_TEXGENCOORD, {{"s", GL_S}, {"t", GL_T}, {"r", GL_R}, {"q", GL_Q}}, GL_S);
  ints(SKETCH_TABLE_TEXGENCOORD, {{0, GL_S}, {1, GL_T}, {2, GL_R}, {3, GL_Q}}, GL_S);
  add(SKETCH_TABLE_TEXGENPARAM,
      {{"texture_gen_mode", GL_TEXTURE_GEN_MODE}, {"object_plane", GL_OBJECT_PLANE}, {"eye_plane", GL_EYE_PLANE}},
      GL_TEXTURE_GEN_MODE);
  ints(SKETCH_TABLE_TEXGENPARAM, {{1, GL_OBJECT_PLANE}, {2, GL_EYE_PLANE}}, GL_TEXTURE_GEN_MODE);
  add(SKETCH_TABLE_TEXGENMODE,
      {{"object_linear", GL_OBJECT_LINEAR}, {"sphere_map", GL_SPHERE_MAP}, {"eye_linear", GL_EYE_LINEAR}},
      GL_OBJECT_LINEAR);
  // Numbers start at 2: 0, 1 and those past 3 give GL_OBJECT_LINEAR.
  ints(SKETCH_TABLE_TEXGENMODE, {{2, GL_SPHERE_MAP}, {3, GL_EYE_LINEAR}}, GL_OBJECT_LINEAR);
  add(SKETCH_TABLE_TEXPARAM,
      {{"mag_filter", GL_TEXTURE_MAG_FILTER},
       {"min_filter", GL_TEXTURE_MIN_FILTER},
       {"wrap_s", GL_TEXTURE_WRAP_S},
       {"wrap_t", GL_TEXTURE_WRAP_T},
       {"border_color", GL_TEXTURE_BORDER_COLOR}},
      0);
  add(SKETCH_TABLE_TEXVALUE, {{"nearest", GL_NEAREST}, {"linear", GL_LINEAR}, {"clamp", GL_CLAMP}, {"repeat", GL_REPEAT}},
      0);
  // GL_LINEAR is also a filter value in the table above; GL uses the same constant for linear fog.
  add(SKETCH_TABLE_FOGMODE, {{"linear", GL_LINEAR}, {"exp", GL_EXP}, {"exp2", GL_EXP2}}, GL_LINEAR);
}

// The symbols are kept in s_syms so that messages compare pointers instead of strings. They share
// identity with the table words: border_color here is the same symbol as in the parameter table.
void make_syms() {
  t_sketch_syms &y = s_syms;
  y.empty = gensym("");
  y.sketch_image = gensym("sketch_image");
  y.getnative = gensym("getnative");
  y.left = gensym("left");
  y.right = gensym("right");
  y.center = gensym("center");
  y.top = gensym("top");
  y.bottom = gensym("bottom");
  y.geneva = gensym("Geneva");
  y.sans_serif = gensym("Sans Serif");
  y.basic2d = gensym("basic2d");
  y.line = gensym("line");
  y.strokepoint = gensym("strokepoint");
  y.strokeparam = gensym("strokeparam");
  y.endstroke = gensym("endstroke");
  y.segments = gensym("segments");
  y.slices = gensym("slices");
  y.order = gensym("order");
  y.color = gensym("color");
  y.alpha = gensym("alpha");
  y.outcolor = gensym("outcolor");
  y.scale = gensym("scale");
  y.texture = gensym("texture");
  y.closed = gensym("closed");
  y.outline = gensym("outline");
  y.mode = gensym("mode");
  y.border_color = gensym("border_color");
  y.texture_gen_mode = gensym("texture_gen_mode");
  /* names of pixel calls that have no message: made so that comparisons
     against them stay identity comparisons */
  for (const char *name : {"gldrawpixels", "glpixeltransfer", "glpixelzoom", "glrasterpos", "glreadpixels"})
    gensym(name);
}

// The flag goes up before the work, so a nested call would return at once; a second run would
// append the rows again. There is no lock, which fits the main-thread rule.
void ensure() {
  if (s_made) return;
  s_made = true;
  make_syms();
  make_tables();
}

GLenum by_symbol(const Table &tb, t_symbol *s) {
  for (auto &[sym, value] : tb.syms)
    if (sym == s) return value;
  return tb.symfallback;
}

}  // namespace

extern "C" void sketch_sym_init(void) { ensure(); }

const t_sketch_syms &sketch_syms() {
  ensure();
  return s_syms;
}

GLenum sketch_gltable_sym(t_sketch_gltable table, t_symbol *s) {
  ensure();
  // Checked before the array is indexed. Some tables also give 0 for an unknown name, so the two
  // cases look alike to a caller.
  if (table < 0 || table >= SKETCH_TABLE_COUNT) return 0;
  return by_symbol(s_tables[table], s);
}

GLenum sketch_gltable_lookup(t_sketch_gltable table, long ac, t_atom *av, long i) {
  ensure();
  if (table < 0 || table >= SKETCH_TABLE_COUNT) return 0;
  const Table &tb = s_tables[table];
  // A number is tried against the integer column when there is one. Symbols skip it, so the word 1
  // and the number 1 are different arguments.
  if (i < ac && av && atom_gettype(av + i) != ATOM_SYMBOL && tb.hasints) {
    const long v = (long)atom_getlong(av + i);
    for (auto &[n, value] : tb.ints)
      if (n == v) return value;
    // A number that misses gets its own fallback and does not go on to the words: glcullface 7
    // gives GL_BACK, glshademodel 5 gives GL_SMOOTH.
    return tb.intfallback;
  }
  // The index is tested again because this line also serves missing arguments, which have no atom
  // to read; they take the word fallback, as glbegin alone gives GL_LINES.
  return by_symbol(tb, i < ac && av ? atom_getsym(av + i) : s_syms.empty);
}

// Runs its own search instead of by_symbol() because the fallback differs: an unknown name gives
// GL_QUAD_STRIP here and GL_LINES for glbegin.
GLenum sketch_gltable_shapeprim(t_symbol *s) {
  ensure();
  // Made on the first call and kept, so later calls compare two pointers without another gensym().
  static t_symbol *const triangle_strip = gensym("triangle_strip"), *const triangle_fan = gensym("triangle_fan");
  // Caught before the search, where both would be found with their triangle values.
  if (s == triangle_strip || s == triangle_fan) return GL_QUAD_STRIP;
  const Table &tb = s_tables[SKETCH_TABLE_PRIMITIVE];
  for (auto &[sym, value] : tb.syms)
    if (sym == s) return value;
  return GL_QUAD_STRIP;
}
