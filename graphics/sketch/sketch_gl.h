/* Private to the sketch engine: the one table through which the sketch
   messages reach GL and GLU (the real entry points unless a test swaps
   in its own), the symbols the messages compare against, and the lookup
   tables from argument atoms to GL values.  Main thread only. */
#ifndef ZEK_GRAPHICS_SKETCH_GL_H
#define ZEK_GRAPHICS_SKETCH_GL_H

#include <GL/gl.h>
#include <GL/glu.h>

#include "graphics/sketch/sketch_internal.h"

/* X(return type, name, parameters, argument names) */
#define SKETCH_GL_CALLS(X)                                                                                  \
  X(void, Begin, (GLenum mode), (mode))                                                                     \
  X(void, End, (void), ())                                                                                  \
  X(void, Finish, (void), ())                                                                               \
  X(void, Flush, (void), ())                                                                                \
  X(void, Vertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                           \
  X(void, Vertex3fv, (const GLfloat *v), (v))                                                               \
  X(void, Normal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                           \
  X(void, Normal3fv, (const GLfloat *v), (v))                                                               \
  X(void, TexCoord2f, (GLfloat s, GLfloat t), (s, t))                                                       \
  X(void, TexCoord2fv, (const GLfloat *v), (v))                                                             \
  X(void, Color3fv, (const GLfloat *v), (v))                                                                \
  X(void, Color4fv, (const GLfloat *v), (v))                                                                \
  X(void, Color4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                              \
  X(void, EdgeFlag, (GLboolean flag), (flag))                                                               \
  X(void, Rectf, (GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2), (x1, y1, x2, y2))                        \
  X(void, MatrixMode, (GLenum mode), (mode))                                                                \
  X(void, LoadIdentity, (void), ())                                                                         \
  X(void, PushMatrix, (void), ())                                                                           \
  X(void, PopMatrix, (void), ())                                                                            \
  X(void, LoadMatrixd, (const GLdouble *m), (m))                                                            \
  X(void, MultMatrixd, (const GLdouble *m), (m))                                                            \
  X(void, Rotatef, (GLfloat a, GLfloat x, GLfloat y, GLfloat z), (a, x, y, z))                              \
  X(void, Scalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                             \
  X(void, Scaled, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))                                          \
  X(void, Translatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                         \
  X(void, Ortho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f), (l, r, b, t, n, f)) \
  X(void, Frustum, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f), (l, r, b, t, n, f)) \
  X(void, uOrtho2D, (GLdouble l, GLdouble r, GLdouble b, GLdouble t), (l, r, b, t))                         \
  X(void, uPerspective, (GLdouble fovy, GLdouble aspect, GLdouble n, GLdouble f), (fovy, aspect, n, f))    \
  X(void, uLookAt,                                                                                          \
    (GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz, GLdouble ux, GLdouble uy, \
     GLdouble uz),                                                                                          \
    (ex, ey, ez, cx, cy, cz, ux, uy, uz))                                                                   \
  X(GLint, uProject,                                                                                        \
    (GLdouble ox, GLdouble oy, GLdouble oz, const GLdouble *model, const GLdouble *proj, const GLint *view, \
     GLdouble *wx, GLdouble *wy, GLdouble *wz),                                                             \
    (ox, oy, oz, model, proj, view, wx, wy, wz))                                                            \
  X(GLint, uUnProject,                                                                                      \
    (GLdouble wx, GLdouble wy, GLdouble wz, const GLdouble *model, const GLdouble *proj, const GLint *view, \
     GLdouble *ox, GLdouble *oy, GLdouble *oz),                                                             \
    (wx, wy, wz, model, proj, view, ox, oy, oz))                                                            \
  X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                                 \
  X(void, Scissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                                  \
  X(void, Enable, (GLenum cap), (cap))                                                                      \
  X(void, Disable, (GLenum cap), (cap))                                                                     \
  X(GLboolean, IsEnabled, (GLenum cap), (cap))                                                              \
  X(void, BlendFunc, (GLenum s, GLenum d), (s, d))                                                          \
  X(void, Clear, (GLbitfield mask), (mask))                                                                 \
  X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                           \
  X(void, ClearDepth, (GLdouble d), (d))                                                                    \
  X(void, ClipPlane, (GLenum plane, const GLdouble *eq), (plane, eq))                                       \
  X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))                    \
  X(void, ColorMaterial, (GLenum face, GLenum mode), (face, mode))                                          \
  X(void, CullFace, (GLenum mode), (mode))                                                                  \
  X(void, DepthMask, (GLboolean flag), (flag))                                                              \
  X(void, DepthRange, (GLdouble n, GLdouble f), (n, f))                                                     \
  X(void, Hint, (GLenum target, GLenum mode), (target, mode))                                               \
  X(void, LightModelfv, (GLenum pname, const GLfloat *v), (pname, v))                                       \
  X(void, Lightfv, (GLenum light, GLenum pname, const GLfloat *v), (light, pname, v))                       \
  X(void, Materialfv, (GLenum face, GLenum pname, const GLfloat *v), (face, pname, v))                      \
  X(void, LineStipple, (GLint factor, GLushort pattern), (factor, pattern))                                 \
  X(void, LineWidth, (GLfloat w), (w))                                                                      \
  X(void, PointSize, (GLfloat s), (s))                                                                      \
  X(void, LogicOp, (GLenum op), (op))                                                                       \
  X(void, PolygonMode, (GLenum face, GLenum mode), (face, mode))                                            \
  X(void, PolygonOffset, (GLfloat factor, GLfloat units), (factor, units))                                  \
  X(void, PushAttrib, (GLbitfield mask), (mask))                                                            \
  X(void, PopAttrib, (void), ())                                                                            \
  X(void, ShadeModel, (GLenum mode), (mode))                                                                \
  X(void, TexEnvfv, (GLenum target, GLenum pname, const GLfloat *v), (target, pname, v))                    \
  X(void, TexEnvi, (GLenum target, GLenum pname, GLint v), (target, pname, v))                              \
  X(void, TexGenfv, (GLenum coord, GLenum pname, const GLfloat *v), (coord, pname, v))                      \
  X(void, TexParameterfv, (GLenum target, GLenum pname, const GLfloat *v), (target, pname, v))              \
  X(void, TexParameteri, (GLenum target, GLenum pname, GLint v), (target, pname, v))                        \
  X(void, Fogf, (GLenum pname, GLfloat v), (pname, v))                                                      \
  X(void, Fogi, (GLenum pname, GLint v), (pname, v))                                                        \
  X(void, GenTextures, (GLsizei n, GLuint *names), (n, names))                                              \
  X(void, BindTexture, (GLenum target, GLuint name), (target, name))                                        \
  X(void, TexImage2D,                                                                                       \
    (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,         \
     GLenum type, const void *pixels),                                                                      \
    (target, level, internal, w, h, border, format, type, pixels))                                          \
  X(GLenum, GetError, (void), ())                                                                           \
  X(void, GetFloatv, (GLenum pname, GLfloat *v), (pname, v))                                                \
  X(void, GetIntegerv, (GLenum pname, GLint *v), (pname, v))                                                \
  X(void, GetDoublev, (GLenum pname, GLdouble *v), (pname, v))

/* One entry per call, named without its gl prefix (glu calls keep the u). */
struct t_sketch_gl {
/* A call in the list turns into a function pointer of the same signature: Begin becomes
   void(*Begin)(GLenum mode). The fourth column, the argument names, is not used here; it lets an
   expansion write a forwarding body. */
#define SKETCH_GL_FIELD(ret, name, params, args) ret(*name) params;
  /* Fields stand in list order, and the real table is filled by position from the same list. A
     replacement table should fill the fields of the calls it will meet, since the messages call
     through the pointers without a null test. */
  SKETCH_GL_CALLS(SKETCH_GL_FIELD)
#undef SKETCH_GL_FIELD
};

/* The table in use; the real entry points until one is swapped in. */
ZEK_API const t_sketch_gl &sketch_gl();
/* Gives the real entry points even while another table is in use, so a replacement can pass calls
   on. */
ZEK_API const t_sketch_gl &sketch_gl_real();
/* Swaps in a table (null: the real one) and gives back the previous. */
ZEK_API const t_sketch_gl *sketch_gl_settable(const t_sketch_gl *table);

/* The lookup tables: symbols mapped to GL values, non-symbols through an
   integer column where the table has one, else the symbol fallback. */
enum t_sketch_gltable {
  /* The value is an index into the array of tables, so the members run from 0 without gaps. This
     one serves glbegin and takes words alone, with GL_LINES for a word it does not know. */
  SKETCH_TABLE_PRIMITIVE,
  /* Shared by glenable and gldisable, so a name that switches something on also switches it off.
     Clip planes and lights need their full names here, such as light0, not a number. */
  SKETCH_TABLE_CAPABILITY, /* 0 for an unknown name: make no call */
  /* Looked up twice by glblendfunc, for source and destination. A number is the position in the
     list of names, counted from 0: 1 is GL_ONE, 6 is GL_SRC_ALPHA, and 11 is past the end and
     gives GL_ZERO. */
  SKETCH_TABLE_BLEND,
  /* Gives a bit mask for glClear rather than an enumerated value. A name selects one buffer; no
     argument selects colour and depth together. */
  SKETCH_TABLE_CLEAR,
  /* Takes the same names as the capabilities, clip_plane0 to clip_plane5, or the numbers 0 to 5;
     other numbers fall to plane 0. */
  SKETCH_TABLE_CLIPPLANE,
  /* For glcullface, which falls back to the back face. Not to be mixed with the next table: the
     number 0 means GL_BACK here and GL_FRONT_AND_BACK there. */
  SKETCH_TABLE_CULLFACE,
  /* The face argument of glmaterial, glcolormaterial and glpolygonmode, where a face that is not
     recognised means both sides. */
  SKETCH_TABLE_FACE,
  SKETCH_TABLE_MATERIAL,
  /* A light by name or by number: light3 and 3 both give GL_LIGHT3, and a number outside 0 to 7
     gives GL_LIGHT0. */
  SKETCH_TABLE_LIGHT,
  /* What gllight sets on the chosen light. GL transforms position and spot_direction by the
     modelview matrix in force at the call, so their place among the matrix messages matters. */
  SKETCH_TABLE_LIGHTPARAM,
  SKETCH_TABLE_LIGHTMODEL,
  SKETCH_TABLE_LOGICOP,
  /* A word or a number for glmatrixmode: 1 is the projection, 2 the texture matrix, and the rest,
     0 included, the modelview. */
  SKETCH_TABLE_MATRIXMODE,
  /* The target has no usable default, so its fallback is 0, which GL refuses, leaving its hints as
     they were. */
  SKETCH_TABLE_HINTTARGET,
  /* The word fastest is not listed; it arrives at GL_FASTEST through the fallback, as does a
     missing mode. */
  SKETCH_TABLE_HINTMODE,
  SKETCH_TABLE_POLYGONMODE,
  /* Words and numbers fall back differently: an unknown or missing word gives GL_FLAT, a number
     other than 0 gives GL_SMOOTH. */
  SKETCH_TABLE_SHADEMODEL,
  /* Tells gltexenv how to read the rest: color is followed by four numbers, anything else by a
     mode from the next table. */
  SKETCH_TABLE_TEXENVPARAM,
  SKETCH_TABLE_TEXENVMODE,
  SKETCH_TABLE_TEXGENCOORD,
  /* Its result picks the reading of the arguments after it: a generation mode from the next table,
     or the four coefficients of a plane. */
  SKETCH_TABLE_TEXGENPARAM,
  SKETCH_TABLE_TEXGENMODE,
  /* Used by gltexparameter, which also compares the argument itself with the border_color symbol
     to choose between one value and four. */
  SKETCH_TABLE_TEXPARAM,
  /* Filters and wraps share this table, so the lookup does not tie a value to its parameter; GL
     judges whether the two go together. */
  SKETCH_TABLE_TEXVALUE,
  SKETCH_TABLE_FOGMODE,
  /* The size of the array of tables, and the bound the lookups check against. New tables go above
     it. */
  SKETCH_TABLE_COUNT
};

/* The value of argument i (a missing one is the empty symbol). */
ZEK_API GLenum sketch_gltable_lookup(t_sketch_gltable table, long ac, t_atom *av, long i);
/* For callers that already hold a symbol. The integer column plays no part, and a table number out
   of range gives 0. */
ZEK_API GLenum sketch_gltable_sym(t_sketch_gltable table, t_symbol *s);

/* The primitive of "shapeprim": the primitive table without the
   triangle strip and fan, and an unknown name the quad strip. */
ZEK_API GLenum sketch_gltable_shapeprim(t_symbol *s);

/* Symbols the sketch messages compare against, made once. */
struct t_sketch_syms {
  /* A missing argument is looked up as empty. The other two serve glbindtexture, which compares
     the object's class name with sketch_image and then calls the getnative method. */
  t_symbol *empty, *sketch_image, *getnative;
  t_symbol *left, *right, *center, *top, *bottom;
  t_symbol *geneva, *sans_serif;
  t_symbol *basic2d, *line;
  t_symbol *strokepoint, *strokeparam, *endstroke;
  t_symbol *segments, *slices, *order, *color, *alpha, *outcolor, *scale, *texture, *closed, *outline;
  /* Fields are filled one by one in make_syms(); one added here without a line there stays null. */
  t_symbol *mode, *border_color, *texture_gen_mode;
};
/* Builds the symbols and tables on first use, so a caller need not run sketch_sym_init() before
   it. */
ZEK_API const t_sketch_syms &sketch_syms();

/* Caps on counts that would otherwise run without bound. */
enum { SKETCH_MAX_SLICES = 4096, SKETCH_MAX_SEGMENTS = 1024, SKETCH_MAX_FONTSIZE = 1024 };

/* Ends an open "glbegin", makes the context current and finishes, for
   messages that only read GL state before writing memory: the framebuffer
   does not count as newer than the memory unless a begin was closed, and
   pending CPU writes wait for the next GL draw. */
void sketch_glend_reading(t_sketch *x);

/* Each message family adds its own methods to the sketch class. */
extern "C" {
/* Does the building ahead of the first lookup; running it again has no effect. */
void sketch_sym_init(void);
void sketch_shapes_addmethods(t_class *c);
void sketch_stroke_addmethods(t_class *c);
void sketch_text_addmethods(t_class *c);
void sketch_gl_addmethods(t_class *c);
void sketch_stroke_init(void);
}

#endif
