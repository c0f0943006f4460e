/* The sketch's GL and GLU messages: each makes the sketch's context
   current (but "glvertex", "glnormal" and "gltexcoord", which run between
   "glbegin" and "glend"), maps its enumerated arguments through the
   lookup tables and issues one call through the dispatch table.  Also
   "glbindtexture": a sketch image as the current 2-D texture. */
#define GL_GLEXT_PROTOTYPES 1
#include "graphics/sketch/sketch_gl.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstring>

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace {

using namespace zek::sketchargs;

// The struct's fields and these initialisers both expand from SKETCH_GL_CALLS, so their order
// agrees: Begin gets glBegin, uOrtho2D gets gluOrtho2D. A call added to that list lands in both.
const t_sketch_gl s_real = {
#define SKETCH_GL_REAL(ret, name, params, args) &gl##name,
    SKETCH_GL_CALLS(SKETCH_GL_REAL)
#undef SKETCH_GL_REAL
};
// Read anew through G() at each call, so a swapped-in table serves from the next GL call on. It is
// not owned and has to outlive its use here.
const t_sketch_gl *s_table = &s_real;

inline const t_sketch_gl &G() { return *s_table; }

double arg_double(long ac, t_atom *av, long i, double fallback = 0) {
  double v = fallback;
  atom_arg_getdouble(&v, i, ac, av);
  return v;
}

GLenum table(t_sketch_gltable t, long ac, t_atom *av, long i) { return sketch_gltable_lookup(t, ac, av, i); }

void floats(long ac, t_atom *av, long from, float *out, int n) {
  for (int k = 0; k < n; k++) out[k] = arg_float(ac, av, from + k);
}

// The usual guard of a handler: false means there is still no context after
// sketch_enforcecontext(), and the handler returns without a GL call.
bool ready(t_sketch *x) {
  sketch_enforcecontext(x);
  return x->context != nullptr;
}

#define GLMSG(name) void name(t_sketch *x, t_symbol *, [[maybe_unused]] long ac, [[maybe_unused]] t_atom *av)

GLMSG(m_glbegin) {
  if (!ready(x)) return;
  // GL refuses a glBegin inside another, so an open one is closed first.
  if (x->inbegin) G().End();
  x->inbegin = 1;
  sketch_context_setinbegin(x->context, true);
  G().Begin(table(SKETCH_TABLE_PRIMITIVE, ac, av, 0));
}

GLMSG(m_glend) { sketch_glend(x); }
// GL refuses glFinish between glBegin and glEnd, hence sketch_glend() first; glFlush below
// likewise.
GLMSG(m_glfinish) {
  sketch_glend(x);
  if (x->context) G().Finish();
}
GLMSG(m_glflush) {
  sketch_glend(x);
  if (x->context) G().Flush();
}

/* Sent between begin and end: into whatever context is current. */
GLMSG(m_glvertex) {
  float v[3];
  floats(ac, av, 0, v, 3);
  G().Vertex3fv(v);
  std::memcpy(x->pen, v, sizeof v);
}
GLMSG(m_glnormal) {
  (void)x;
  float v[3];
  floats(ac, av, 0, v, 3);
  G().Normal3fv(v);
}
GLMSG(m_gltexcoord) {
  (void)x;
  float v[2];
  floats(ac, av, 0, v, 2);
  G().TexCoord2fv(v);
}

GLMSG(m_glcolor) {
  if (!ready(x)) return;
  // Alpha starts at 1, so three components still fill x->color: glcolor 1 0 0 stores 1 0 0 1.
  float c[4] = {arg_float(ac, av, 0), arg_float(ac, av, 1), arg_float(ac, av, 2), 1};
  if (ac < 4) {
    G().Color3fv(c);
  } else {
    c[3] = arg_float(ac, av, 3);
    G().Color4fv(c);
  }
  std::memcpy(x->color, c, sizeof c);
  // Lit surfaces ignore glColor unless GL_COLOR_MATERIAL is enabled, so the colour is set as
  // ambient and diffuse material too.
  G().Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c);
}

GLMSG(m_gledgeflag) {
  if (ready(x)) G().EdgeFlag((GLboolean)(arg_long(ac, av, 0) & 0xFF));
}
GLMSG(m_glrect) {
  if (ready(x)) G().Rectf(arg_float(ac, av, 0), arg_float(ac, av, 1), arg_float(ac, av, 2), arg_float(ac, av, 3));
}
GLMSG(m_glmatrixmode) {
  if (ready(x)) G().MatrixMode(table(SKETCH_TABLE_MATRIXMODE, ac, av, 0));
}
GLMSG(m_glloadidentity) {
  if (ready(x)) G().LoadIdentity();
}
GLMSG(m_glpushmatrix) {
  if (ready(x)) G().PushMatrix();
}
GLMSG(m_glpopmatrix) {
  if (ready(x)) G().PopMatrix();
}

// Starts from the identity, whose diagonal is at 0, 5, 10 and 15, and overwrites as many entries
// as were sent, up to 16: a lone 2 scales x and nothing else. GL reads the array by columns, so
// arguments 12 to 14 are the translation.
void matrix(long ac, t_atom *av, double *m) {
  for (int i = 0; i < 16; i++) m[i] = i % 5 == 0 ? 1 : 0;
  for (long i = 0; i < ac && i < 16; i++) m[i] = arg_double(ac, av, i);
}
GLMSG(m_glloadmatrix) {
  if (!ready(x)) return;
  double m[16];
  matrix(ac, av, m);
  G().LoadMatrixd(m);
}
GLMSG(m_glmultmatrix) {
  if (!ready(x)) return;
  double m[16];
  matrix(ac, av, m);
  G().MultMatrixd(m);
}

GLMSG(m_glrotate) {
  if (ready(x)) G().Rotatef(arg_float(ac, av, 0), arg_float(ac, av, 1), arg_float(ac, av, 2), arg_float(ac, av, 3));
}
GLMSG(m_glscale) {
  if (ready(x)) G().Scalef(arg_float(ac, av, 0), arg_float(ac, av, 1), arg_float(ac, av, 2));
}
GLMSG(m_gltranslate) {
  if (ready(x)) G().Translatef(arg_float(ac, av, 0), arg_float(ac, av, 1), arg_float(ac, av, 2));
}
GLMSG(m_glortho) {
  if (ready(x))
    G().Ortho(arg_float(ac, av, 0), arg_float(ac, av, 1), arg_float(ac, av, 2), arg_float(ac, av, 3),
              arg_float(ac, av, 4), arg_float(ac, av, 5));
}
GLMSG(m_glfrustum) {
  if (ready(x))
    G().Frustum(arg_float(ac, av, 0), arg_float(ac, av, 1), arg_float(ac, av, 2), arg_float(ac, av, 3),
                arg_float(ac, av, 4), arg_float(ac, av, 5));
}
GLMSG(m_gluortho2d) {
  if (ready(x)) G().uOrtho2D(arg_float(ac, av, 0), arg_float(ac, av, 1), arg_float(ac, av, 2), arg_float(ac, av, 3));
}
GLMSG(m_gluperspective) {
  if (ready(x))
    G().uPerspective(arg_float(ac, av, 0), arg_float(ac, av, 1), arg_float(ac, av, 2), arg_float(ac, av, 3));
}
GLMSG(m_glulookat) {
  if (!ready(x)) return;
  float v[9];
  floats(ac, av, 0, v, 9);
  G().uLookAt(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

/* Viewport and scissor are in logical pixels: doubled onto a double-size
   buffer, so both cover the area the caller means. */
void box(t_sketch *x, long ac, t_atom *av, long *v) {
  // On a double-size buffer 10 10 100 50 becomes 20 20 200 100; the corner scales with the size,
  // or the area would shift.
  const long k = sketch_isdouble(x) ? 2 : 1;
  for (int i = 0; i < 4; i++) v[i] = arg_long(ac, av, i) * k;
}
GLMSG(m_glviewport) {
  if (!ready(x)) return;
  long v[4];
  box(x, ac, av, v);
  G().Viewport((GLint)v[0], (GLint)v[1], (GLsizei)v[2], (GLsizei)v[3]);
}
GLMSG(m_glscissor) {
  if (!ready(x)) return;
  long v[4];
  box(x, ac, av, v);
  G().Scissor((GLint)v[0], (GLint)v[1], (GLsizei)v[2], (GLsizei)v[3]);
}

GLMSG(m_glenable) {
  if (!ready(x)) return;
  GLenum cap = table(SKETCH_TABLE_CAPABILITY, ac, av, 0);
  // An unknown name gives 0, which GL would refuse as a capability, so no call is made.
  if (cap) G().Enable(cap);
}
GLMSG(m_gldisable) {
  if (!ready(x)) return;
  GLenum cap = table(SKETCH_TABLE_CAPABILITY, ac, av, 0);
  if (cap) G().Disable(cap);
}

// Missing factors stand in as numbers 6 and 7, which the blend table turns into GL_SRC_ALPHA and
// GL_ONE_MINUS_SRC_ALPHA, ordinary transparency. With one argument the source is the caller's and
// the destination is still 7.
GLMSG(m_glblendfunc) {
  if (!ready(x)) return;
  t_atom def[2];
  atom_setlong(def, 6);
  atom_setlong(def + 1, 7);
  // The length passed has to cover the index looked up, or the lookup takes the argument as
  // missing and gives GL_ZERO.
  GLenum s = table(SKETCH_TABLE_BLEND, ac > 0 ? ac : 1, ac > 0 ? av : def, 0);
  GLenum d = ac > 1 ? table(SKETCH_TABLE_BLEND, ac, av, 1) : table(SKETCH_TABLE_BLEND, 2, def, 1);
  G().BlendFunc(s, d);
}
GLMSG(m_glclear) {
  if (ready(x)) G().Clear(table(SKETCH_TABLE_CLEAR, ac, av, 0));
}
GLMSG(m_glclearcolor) {
  if (ready(x))
    G().ClearColor(arg_float(ac, av, 0), arg_float(ac, av, 1), arg_float(ac, av, 2), arg_float(ac, av, 3));
}
GLMSG(m_glcleardepth) {
  if (ready(x)) G().ClearDepth(arg_float(ac, av, 0));
}
GLMSG(m_glclipplane) {
  if (!ready(x)) return;
  // GL transforms the equation by the inverse of the current modelview matrix, so transforms sent
  // before this message place the plane.
  const double eq[4] = {arg_double(ac, av, 1), arg_double(ac, av, 2), arg_double(ac, av, 3), arg_double(ac, av, 4)};
  G().ClipPlane(table(SKETCH_TABLE_CLIPPLANE, ac, av, 0), eq);
}
GLMSG(m_glcolormask) {
  if (ready(x))
    G().ColorMask(arg_float(ac, av, 0) != 0, arg_float(ac, av, 1) != 0, arg_float(ac, av, 2) != 0,
                  arg_float(ac, av, 3) != 0);
}
GLMSG(m_glcolormaterial) {
  if (ready(x)) G().ColorMaterial(table(SKETCH_TABLE_FACE, ac, av, 0), table(SKETCH_TABLE_MATERIAL, ac, av, 1));
}
GLMSG(m_glcullface) {
  if (ready(x)) G().CullFace(table(SKETCH_TABLE_CULLFACE, ac, av, 0));
}
GLMSG(m_gldepthmask) {
  if (ready(x)) G().DepthMask((GLboolean)(arg_long(ac, av, 0) & 0xFF));
}
GLMSG(m_gldepthrange) {
  if (ready(x)) G().DepthRange(arg_float(ac, av, 0), arg_float(ac, av, 1));
}
GLMSG(m_glhint) {
  if (ready(x)) G().Hint(table(SKETCH_TABLE_HINTTARGET, ac, av, 0), table(SKETCH_TABLE_HINTMODE, ac, av, 1));
}
GLMSG(m_gllightmodel) {
  if (!ready(x)) return;
  // Four values are filled whatever the parameter, so GL has enough to read: two_side uses v[0]
  // alone, ambient all four.
  float v[4];
  floats(ac, av, 1, v, 4);
  G().LightModelfv(table(SKETCH_TABLE_LIGHTMODEL, ac, av, 0), v);
}
GLMSG(m_gllight) {
  if (!ready(x)) return;
  float v[4];
  floats(ac, av, 2, v, 4);
  G().Lightfv(table(SKETCH_TABLE_LIGHT, ac, av, 0), table(SKETCH_TABLE_LIGHTPARAM, ac, av, 1), v);
}
GLMSG(m_glmaterial) {
  if (!ready(x)) return;
  float v[4];
  floats(ac, av, 2, v, 4);
  G().Materialfv(table(SKETCH_TABLE_FACE, ac, av, 0), table(SKETCH_TABLE_MATERIAL, ac, av, 1), v);
}
GLMSG(m_gllinestipple) {
  // The default pattern 240 is binary 11110000; GL reads from the low bit, so four pixels are off,
  // four on and the last eight off.
  if (ready(x)) G().LineStipple((GLint)arg_long(ac, av, 0, 1), (GLushort)(arg_long(ac, av, 1, 240) & 0xFFFF));
}
GLMSG(m_gllinewidth) {
  // Width is in logical pixels: 1 is sent as 2 on a double-size buffer, and point sizes below
  // scale the same way.
  if (ready(x)) G().LineWidth(arg_float(ac, av, 0) * (sketch_isdouble(x) ? 2.f : 1.f));
}
GLMSG(m_glpointsize) {
  if (ready(x)) G().PointSize(arg_float(ac, av, 0) * (sketch_isdouble(x) ? 2.f : 1.f));
}
GLMSG(m_gllogicop) {
  if (ready(x)) G().LogicOp(table(SKETCH_TABLE_LOGICOP, ac, av, 0));
}
GLMSG(m_glpolygonmode) {
  if (ready(x)) G().PolygonMode(table(SKETCH_TABLE_FACE, ac, av, 0), table(SKETCH_TABLE_POLYGONMODE, ac, av, 1));
}
GLMSG(m_glpolygonoffset) {
  if (ready(x)) G().PolygonOffset(arg_float(ac, av, 0), arg_float(ac, av, 1));
}
GLMSG(m_glpushattrib) {
  // These twenty bits cover the attribute groups from GL_CURRENT_BIT to GL_SCISSOR_BIT.
  if (ready(x)) G().PushAttrib(0xFFFFF);
}
GLMSG(m_glpopattrib) {
  if (ready(x)) G().PopAttrib();
}
GLMSG(m_glshademodel) {
  if (ready(x)) G().ShadeModel(table(SKETCH_TABLE_SHADEMODEL, ac, av, 0));
}

GLMSG(m_gltexenv) {
  if (!ready(x)) return;
  const GLenum param = table(SKETCH_TABLE_TEXENVPARAM, ac, av, 0);
  float v[4] = {0, 0, 0, 0};
  // The colour takes four numbers, the mode one enumerated value, sent as a float because TexEnvfv
  // serves both.
  if (param == GL_TEXTURE_ENV_COLOR)
    floats(ac, av, 1, v, 4);
  else
    v[0] = (float)table(SKETCH_TABLE_TEXENVMODE, ac, av, 1);
  G().TexEnvfv(GL_TEXTURE_ENV, param, v);
}

GLMSG(m_gltexgen) {
  if (!ready(x)) return;
  const GLenum coord = table(SKETCH_TABLE_TEXGENCOORD, ac, av, 0);
  const GLenum param = ac < 2 ? (GLenum)GL_TEXTURE_GEN_MODE : table(SKETCH_TABLE_TEXGENPARAM, ac, av, 1);
  float v[4] = {0, 0, 0, 0};
  // A mode is looked up as a name or number; a plane is four plain coefficients from argument 2
  // on.
  if (param == GL_TEXTURE_GEN_MODE && ac > 2)
    v[0] = (float)table(SKETCH_TABLE_TEXGENMODE, ac, av, 2);
  else
    floats(ac, av, 2, v, 4);
  G().TexGenfv(coord, param, v);
}

GLMSG(m_gltexparameter) {
  if (!ready(x)) return;
  const GLenum param = table(SKETCH_TABLE_TEXPARAM, ac, av, 0);
  // The border colour needs four floats and so its own call; filters and wraps take one value from
  // a table, as wrap_s clamp gives GL_CLAMP.
  if (ac > 0 && atom_getsym(av) == sketch_syms().border_color) {
    float v[4];
    floats(ac, av, 1, v, 4);
    G().TexParameterfv(GL_TEXTURE_2D, param, v);
  } else if (ac > 1) {
    G().TexParameteri(GL_TEXTURE_2D, param, (GLint)table(SKETCH_TABLE_TEXVALUE, ac, av, 1));
  }
}

/* The mode goes to GL_FOG_MODE, the number (when given) to the density:
   the mode value in the parameter's place is a call GL always refuses. */
GLMSG(m_glfog) {
  if (!ready(x)) return;
  G().Fogi(GL_FOG_MODE, (GLint)table(SKETCH_TABLE_FOGMODE, ac, av, 0));
  if (ac > 1) G().Fogf(GL_FOG_DENSITY, arg_float(ac, av, 1));
}

// Gives the smallest power of two that is at least v and at least 4: 3 and 4 give 4, 300 gives
// 512. GL without support for other sizes needs such sides.
long larger_power_of_two(long v) {
  long p = 4;
  while (p < v) p <<= 1;
  return p;
}

// Checks the argument, pads a copy of the image to power-of-two sides, uploads it and scales the
// texture matrix to hide the padding. The sketch keeps one texture name and one copy buffer
// between calls, so a second bind replaces the contents of the first.
void m_glbindtexture(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av || atom_gettype(av) != ATOM_OBJECT) return;
  t_object *src = (t_object *)atom_getobj(av);
  if (!object_valid(src) || object_classname(src) != sketch_syms().sketch_image) return;
  auto *image = (t_sketch_native_image *)object_method(src, sketch_syms().getnative);
  if (!image || !image->data || image->width <= 0 || image->height <= 0) return;
  if (!ready(x)) return;
  const long W = image->width, H = image->height;
  const long TW = larger_power_of_two(W), TH = larger_power_of_two(H);
  G().Enable(GL_TEXTURE_2D);
  if (!x->texture_made) {
    GLuint name = 0;
    G().GenTextures(1, &name);
    sketch_gl_report_error(x, "bindtexture: glGenTextures");
    x->texture_name = name;
    x->texture_made = 1;
  }
  // The pixel count decides, not the shape: going from 512 by 256 to 256 by 512 keeps the buffer,
  // and the row size is worked out again below.
  if ((size_t)TW * (size_t)TH != (size_t)x->texture_width * (size_t)x->texture_height) {
    if (x->texture_copy) sysmem_freeptr(x->texture_copy);
    x->texture_copy = nullptr;
  }
  x->texture_width = (int32_t)TW;
  x->texture_height = (int32_t)TH;
  const size_t rowbytes = (size_t)TW * 4, bytes = rowbytes * (size_t)TH;
  /* sketch images are at most SKETCH_IMAGE_MAX_SIDE a side, so the padded
     copy is too; anything larger is refused rather than allocated */
  if (!x->texture_copy && TW <= SKETCH_IMAGE_MAX_SIDE && TH <= SKETCH_IMAGE_MAX_SIDE)
    x->texture_copy = (unsigned char *)sysmem_newptr((long)bytes);
  if (!x->texture_copy) {
    // Zero sizes match no real image, so the next call tries the allocation afresh.
    x->texture_width = x->texture_height = 0;
    error("sketch: could not allocate memory for texture");
    return;
  }
  sketch_sync_tomemory(image);
  // The padding repeats the image's last row and column, so linear filtering at the edge blends in
  // the same colour rather than stray bytes. A 300 by 200 image in 512 by 256 repeats column 299
  // in columns 300 to 511 and row 199 in rows 200 to 255.
  for (long y = 0; y < TH; y++) {
    const unsigned char *from = image->data + (size_t)std::min(y, H - 1) * (size_t)image->rowstride;
    unsigned char *to = x->texture_copy + (size_t)y * rowbytes;
    std::memcpy(to, from, (size_t)W * 4);
    for (long i = W; i < TW; i++) std::memcpy(to + i * 4, from + (W - 1) * 4, 4);
  }
  // Bound first, because the parameters and the upload act on the bound texture.
  G().BindTexture(GL_TEXTURE_2D, x->texture_name);
  sketch_gl_report_error(x, "bindtexture: glBindTexture");
  G().TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  G().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  G().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // GL's default filter here wants mipmaps; with level 0 alone the texture would be incomplete and
  // not applied.
  G().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  G().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  sketch_gl_report_error(x, "bindtexture: glTexParameteri");
  // This format and type read a pixel as one native 32-bit word with alpha in the top byte,
  // whatever the byte order.
  G().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, (GLsizei)TW, (GLsizei)TH, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 x->texture_copy);
  sketch_gl_report_error(x, "bindtexture: glTexImage2D");
  G().MatrixMode(GL_TEXTURE);
  G().LoadIdentity();
  // Coordinates 0 to 1 then span the image without its padding: 300 by 200 in 512 by 256 gives
  // factors 0.5859375 and 0.78125.
  G().Scaled((double)W / (double)TW, (double)H / (double)TH, 1);
  G().MatrixMode(GL_MODELVIEW);
}

#undef GLMSG

}  // namespace

const t_sketch_gl &sketch_gl() { return *s_table; }
const t_sketch_gl &sketch_gl_real() { return s_real; }
// The result is never null, so passing it back restores the earlier table, the real one included.
const t_sketch_gl *sketch_gl_settable(const t_sketch_gl *t) {
  const t_sketch_gl *was = s_table;
  s_table = t ? t : &s_real;
  return was;
}

void sketch_glend_reading(t_sketch *x) {
  if (!x || !x->context) return;
  if (x->inbegin) {
    sketch_glend(x);
    return;
  }
  /* current, but CPU writes stay pending until GL draws: a run of texts
     uploads their rectangles once */
  sketch_setcontext_sys(x->context);
  // Waits for the GL commands already sent, so a read that follows sees their results.
  G().Finish();
}

extern "C" void sketch_gl_addmethods(t_class *c) {
  struct Entry {
    const char *name;
    void (*fn)(t_sketch *, t_symbol *, long, t_atom *);
  };
  static const Entry entries[] = {
      {"glbegin", m_glbegin},
      {"glbindtexture", m_glbindtexture},
      {"glblendfunc", m_glblendfunc},
      {"glclear", m_glclear},
      {"glclearcolor", m_glclearcolor},
      {"glcleardepth", m_glcleardepth},
      {"glclipplane", m_glclipplane},
      {"glcolor", m_glcolor},
      {"glcolormask", m_glcolormask},
      {"glcolormaterial", m_glcolormaterial},
      {"glcullface", m_glcullface},
      {"gldepthmask", m_gldepthmask},
      {"gldepthrange", m_gldepthrange},
      {"gldisable", m_gldisable},
      {"gledgeflag", m_gledgeflag},
      {"glenable", m_glenable},
      {"glend", m_glend},
      {"glfinish", m_glfinish},
      {"glflush", m_glflush},
      {"glfog", m_glfog},
      {"glfrustum", m_glfrustum},
      {"glhint", m_glhint},
      {"gllightmodel", m_gllightmodel},
      {"gllight", m_gllight},
      {"gllinestipple", m_gllinestipple},
      {"gllinewidth", m_gllinewidth},
      {"glloadidentity", m_glloadidentity},
      {"glloadmatrix", m_glloadmatrix},
      {"gllogicop", m_gllogicop},
      {"glmaterial", m_glmaterial},
      {"glmatrixmode", m_glmatrixmode},
      {"glmultmatrix", m_glmultmatrix},
      {"glnormal", m_glnormal},
      {"glortho", m_glortho},
      {"glpointsize", m_glpointsize},
      {"glpolygonmode", m_glpolygonmode},
      {"glpolygonoffset", m_glpolygonoffset},
      {"glpopattrib", m_glpopattrib},
      {"glpopmatrix", m_glpopmatrix},
      {"glpushattrib", m_glpushattrib},
      {"glpushmatrix", m_glpushmatrix},
      {"glrect", m_glrect},
      {"glrotate", m_glrotate},
      {"glscale", m_glscale},
      {"glscissor", m_glscissor},
      {"glshademodel", m_glshademodel},
      {"gltexcoord", m_gltexcoord},
      {"gltexenv", m_gltexenv},
      {"gltexgen", m_gltexgen},
      {"gltexparameter", m_gltexparameter},
      {"gltranslate", m_gltranslate},
      {"glvertex", m_glvertex},
      {"glviewport", m_glviewport},
      {"glulookat", m_glulookat},
      {"gluortho2d", m_gluortho2d},
      {"gluperspective", m_gluperspective},
  };
  // ATOM_VARIABLE hands over the whole argument list without a check, so handlers deal with short
  // lists themselves. A handler without a row above cannot be reached by message.
  for (const Entry &e : entries) class_addmethod(c, as_method(e.fn), e.name, ATOM_VARIABLE, 0);
}
