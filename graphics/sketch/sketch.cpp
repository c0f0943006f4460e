/* The "sketch" object: GL drawing into an offscreen native image, with
   optional double size (the buffer twice the requested size each way;
   every pixel coordinate converts, so callers work in the requested
   size).  Each GL-issuing message first makes this sketch's context
   current.  A rebuild loses the drawing, GL state, texture and stroke;
   colour, pen, shape and font fields survive it.  Main thread only. */
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <mutex>

#include "graphics/sketch/sketch_gl.h"
#include "kernel/objects/class_pending.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"


namespace {

using namespace zek::sketchargs;

// Stays null until make_classes has run, and after it too if class_new failed. sketch_new
// allocates from it, so a sketch can be made only after the class exists.
t_class *s_class;

// Interned once and then compared by pointer, as sketch_copypixels does with a source's class
// name.
struct Syms {
  t_symbol *sketch, *sketch_image, *getnative, *left, *bottom, *font, *empty;
};
const Syms &syms() {
  static const Syms y{gensym("sketch"), gensym("sketch_image"), gensym("getnative"),
                      gensym("left"),   gensym("bottom"),       gensym("Geneva"), gensym("")};
  return y;
}


// Both ways of setting a size, the constructor and set_size, go through this, so the width and
// height sketch_rebuild multiplies are in range and the height mode_reset divides by is too.
long clamp_side(long v) { return std::clamp(v, (long)SKETCH_MIN_SIDE, (long)SKETCH_MAX_SIDE); }

// n may be at most 4, the size of the local array; callers pass 3 for a point and 4 for a colour.
// The answer in rv is a new atomarray object, not a list of atoms.
void return_floats(t_atom *rv, const float *v, int n) {
  t_atom a[4];
  for (int i = 0; i < n; i++) atom_setfloat(a + i, v[i]);
  atom_setobj(rv, atomarray_new(n, a));
}

/* Runs with this sketch's context current, then makes the previously
   current sketch context current again. */
struct BorrowContext {
  t_sketch_context *previous;
  bool ok;
  // ok is false when the sketch has no context or it cannot be made current. Passing false for
  // draws leaves the image's memory counted as up to date; a borrower that changes pixels through
  // GL must pass true, or the next sketch_sync_tomemory would skip the readback.
  BorrowContext(t_sketch *x, bool draws) : previous(sketch_getcontext_sys()) {
    ok = x->context && sketch_setcontext_sys(x->context) && sketch_gl_enforce(x->context, draws);
  }
  // Runs whatever ok says, so an early return cannot leave the borrowed context as the current
  // sketch context. previous may be null, which only clears the record of the current one.
  ~BorrowContext() { sketch_setcontext_sys(previous); }
};

// Shared by sketch_rebuild and sketch_free. The order matters: the texture needs the live context
// to be deleted in, and sketch_destroy_context writes to the image it draws into, so the image
// goes last. Each pointer is nulled, so a second call, or one after a failed rebuild, finds
// nothing to do.
void release_all(t_sketch *x) {
  if (x->stroke) {
    object_free(x->stroke);
    x->stroke = nullptr;
  }
  if (x->texture_made) {
    if (x->context) {
      // The inner scope ends the borrow before the context is destroyed below. If this sketch was
      // current already, the destructor restores a context that still exists, and
      // sketch_destroy_context then clears it.
      BorrowContext borrow(x, false);
      GLuint name = x->texture_name;
      glDeleteTextures(1, &name);
      sketch_gl_report_error(x, "glDeleteTextures");
    }
    x->texture_made = 0;
    x->texture_name = 0;
    x->texture_width = x->texture_height = 0;
    if (x->texture_copy) sysmem_freeptr(x->texture_copy);
    x->texture_copy = nullptr;
  }
  if (x->context) sketch_destroy_context(x->context);
  x->context = nullptr;
  x->inbegin = 0; /* a begin open in the old context is gone with it */
  if (x->image) sketch_native_image_free(x->image);
  x->image = nullptr;
}

// Puts the GL state, camera and buffer at their defaults for one mode, wiping the drawing to
// white. The sketch's context is left current, and its framebuffer is marked newer than the
// image's memory.
void mode_reset(t_sketch *x, int mode) {
  sketch_enforcecontext(x);
  // Stored before the context test, so a sketch whose context could not be made still remembers
  // the mode for its next rebuild.
  x->defaultmode = mode;
  if (!x->context) return;
  const bool three = mode != SKETCH_MODE_2D;
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  sketch_gl_report_error(x, "sketch poly_mode");
  // Sizes are in buffer pixels: with the doubled buffer, 2 gives a line that is one pixel wide in
  // the requested size.
  const float w = sketch_isdouble(x) ? 2.f : 1.f;
  glPointSize(w);
  glLineWidth(w);
  sketch_gl_report_error(x, "pointsize/linewidth");
  if (three)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  sketch_gl_report_error(x, "depthtest");
  glDisable(GL_FOG);
  sketch_gl_report_error(x, "fog");
  // Wrap and filter belong to the texture bound at this moment, while the environment mode belongs
  // to the texture unit. GL's default minifying filter needs mipmaps, so linear is set to make a
  // texture without them usable. Texturing is left off until something enables it.
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glDisable(GL_TEXTURE_2D);
  sketch_gl_report_error(x, "texture");
  glColor4f(x->color[0], x->color[1], x->color[2], x->color[3]);
  glShadeModel(GL_SMOOTH);
  // With lighting on, GL takes the surface colour from the material and not from glColor, so the
  // current colour is copied into both material terms. Normalising keeps the shading right when
  // the modelview matrix scales the normals.
  if (three) {
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, x->color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, x->color);
  } else {
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_NORMALIZE);
  }
  sketch_gl_report_error(x, "lighting/shading");
  // The requested size serves here, as doubling both sides leaves the ratio alone. At 200 by 100
  // the aspect is 2, so the orthographic view spans -2 to 2 across and -1 to 1 up.
  const double aspect = (double)x->width / (double)x->height;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // With the eye at z = 2, 53 degrees shows about 2 * tan(26.5) = 1 unit above and below the
  // centre at z = 0, so a shape in that plane has nearly the same size in every mode. The
  // orthographic range of -1 to 100 reaches from world z = 3 back to z = -98.
  if (mode == SKETCH_MODE_3D)
    gluPerspective(53, aspect, 0.1, 100);
  else
    glOrtho(-aspect, aspect, -1, 1, -1, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 2, 0, 0, 0, 0, 1, 0);
  sketch_gl_report_error(x, "camera/view/lookat");
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

/* ---- attributes ---- */

t_zek_err answer_longs(long *ac, t_atom **av, const long *v, long n) {
  // On entry *ac is the room in the caller's array, on return the number of atoms written. An
  // array with room for n is reused; otherwise *av is replaced by a new allocation. If that fails,
  // *av is null and *ac is unchanged.
  if (!*ac || !*av || *ac < n) {
    *av = (t_atom *)sysmem_newptr((long)sizeof(t_atom) * n);
    if (!*av) return -4;
  }
  *ac = n;
  for (long i = 0; i < n; i++) atom_setlong(*av + i, (t_atom_long)v[i]);
  return 0;
}

// One value makes a square: "size 200" gives 200 by 200. No value leaves everything as it is, but
// an unchanged size still rebuilds and so loses the drawing.
t_zek_err set_size(t_sketch *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  long w = atom_getlong(av), h = ac > 1 ? atom_getlong(av + 1) : w;
  /* the buffer's bytes must stay addressable: the constructor's limits */
  if (w != clamp_side(w) || h != clamp_side(h))
    object_error((t_object *)x, "size %ld %ld out of range, clamped to %d..%d", w, h, SKETCH_MIN_SIDE,
                 SKETCH_MAX_SIDE);
  x->width = (int32_t)clamp_side(w);
  x->height = (int32_t)clamp_side(h);
  sketch_rebuild(x);
  return 0;
}

// Answers whether the buffer is double now, which need not equal the stored fsaa field while
// nofsaa is set.
t_zek_err get_fsaa(t_sketch *x, void *, long *ac, t_atom **av) {
  long v = sketch_isdouble(x) ? 1 : 0;
  return answer_longs(ac, av, &v, 1);
}

t_zek_err set_fsaa(t_sketch *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->fsaa = atom_getlong(av) != 0;
  // While nofsaa is 1 the wish is only stored, which spares the drawing; sketch_nofsaa rebuilds
  // when that flag is cleared.
  if (x->nofsaa != 1) sketch_rebuild(x);
  return 0;
}

t_zek_err set_depthbuffer(t_sketch *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  // Reduced to 0 or 1 because sketch_rebuild asks for a depth buffer only when the field equals
  // exactly 1.
  x->depthbuffer = atom_getlong(av) != 0;
  sketch_rebuild(x);
  return 0;
}

t_zek_err set_quality(t_sketch *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->quality = atom_getlong(av) != 0;
  sketch_rebuild(x);
  return 0;
}

t_zek_err set_defaultmode(t_sketch *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  // Stored unchecked: sketch_rebuild treats a value that is neither 3D nor ortho as 2D, and
  // mode_reset then writes the 2D mode back into the field.
  x->defaultmode = (int32_t)atom_getlong(av);
  sketch_rebuild(x);
  return 0;
}

/* ---- messages ---- */

void *sketch_getnative(t_sketch *x) {
  // Finishes GL's work, then has the framebuffer read back if it is newer than the memory, so the
  // caller sees the current drawing. Between begin and end no readback happens and the older
  // pixels are returned. The sketch keeps ownership: the next rebuild frees this image, so the
  // pointer must not be held across one. Null if the image could not be made.
  if (x->context) {
    BorrowContext borrow(x, false);
    if (borrow.ok) glFinish();
  }
  sketch_sync_tomemory(x->image);
  return x->image;
}

void sketch_nofsaa(t_sketch *x, long n) {
  // Reduced to 0 or 1 before the comparison, so "nofsaa 5" after "nofsaa 1" counts as no change
  // and keeps the drawing.
  int32_t v = n != 0;
  if (v == x->nofsaa) return;
  x->nofsaa = v;
  sketch_rebuild(x);
}

void sketch_default2d(t_sketch *x, t_symbol *, long, t_atom *) { mode_reset(x, SKETCH_MODE_2D); }
void sketch_default3d(t_sketch *x, t_symbol *, long, t_atom *) { mode_reset(x, SKETCH_MODE_3D); }
void sketch_ortho3d(t_sketch *x, t_symbol *, long, t_atom *) { mode_reset(x, SKETCH_MODE_ORTHO); }
// Unlike BorrowContext, this leaves the sketch's context current after the message; a sketch
// without one clears the current context.
void sketch_setcontext(t_sketch *x, t_symbol *, long, t_atom *) { sketch_setcontext_sys(x->context); }
// Accepted, but changes nothing: the context that was current stays so.
void sketch_restorecontext(t_sketch *, t_symbol *, long, t_atom *) {}

// A snapshot of the matrices and viewport gluProject and gluUnProject take. read asks whichever GL
// context is current, so it belongs after a BorrowContext.
struct Camera {
  GLint viewport[4];
  GLdouble modelview[16], projection[16];
  void read() {
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
  }
};

// Projects a world point to a pixel in the requested size, y counted down from the top. Without a
// context, or when the projection fails, rv holds three zeros and the result is -1.
t_zek_err sketch_worldtoscreen(t_sketch *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  float out[3] = {0, 0, 0};
  long result = -1;
  if (x->context) {
    BorrowContext borrow(x, false);
    Camera cam;
    cam.read();
    GLdouble wx, wy, wz;
    if (borrow.ok && gluProject(arg_float(ac, av, 0), arg_float(ac, av, 1), arg_float(ac, av, 2), cam.modelview,
                                cam.projection, cam.viewport, &wx, &wy, &wz) == GL_TRUE) {
      const double vh = cam.viewport[3];
      // GL counts y up from the bottom, hence vh - wy. For a doubled buffer 200 high, a point at
      // buffer (100, 100) gives x = trunc(50.25) = 50 and y = trunc(100.5) * 0.5 = 50. Here x
      // comes out whole, while y can end in a half.
      if (sketch_isdouble(x)) {
        out[0] = (float)std::trunc((wx + 0.5) * 0.5);
        out[1] = (float)(std::trunc(vh - wy + 0.5) * 0.5);
      } else {
        out[0] = (float)wx;
        out[1] = (float)(vh - wy);
      }
      // Window depth, which sketch_screentoworld accepts as its third argument to get back to the
      // same distance.
      out[2] = (float)wz;
      result = 0;
    }
  }
  return_floats(rv, out, 3);
  return (t_zek_err)result;
}

t_zek_err sketch_screentoworld(t_sketch *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  float out[3] = {0, 0, 0};
  long result = -1;
  if (x->context) {
    BorrowContext borrow(x, false);
    Camera cam;
    cam.read();
    const double vh = cam.viewport[3];
    double sx = arg_float(ac, av, 0), sy = arg_float(ac, av, 1);
    // The way back from sketch_worldtoscreen: with a doubled buffer 200 high, screen (50, 50)
    // becomes buffer x = 100 and y = 200 - 100 = 100.
    double wx = sketch_isdouble(x) ? 2 * sx : sx, wy = sketch_isdouble(x) ? vh - 2 * sy : vh - sy, wz;
    float z;
    // A screen point alone is a line into the scene, so a depth must pick the point on it. Without
    // a third argument the depth of the world origin is used, which under the default camera puts
    // the answer in the plane z = 0.
    if (atom_arg_getfloat(&z, 2, ac, av) == 0) {
      wz = z;
    } else {
      GLdouble ox, oy;
      if (gluProject(0, 0, 0, cam.modelview, cam.projection, cam.viewport, &ox, &oy, &wz) != GL_TRUE) wz = 0;
    }
    GLdouble px, py, pz;
    if (borrow.ok &&
        gluUnProject(wx, wy, wz, cam.modelview, cam.projection, cam.viewport, &px, &py, &pz) == GL_TRUE) {
      out[0] = (float)px, out[1] = (float)py, out[2] = (float)pz;
      result = 0;
    }
  }
  return_floats(rv, out, 3);
  return (t_zek_err)result;
}

t_zek_err sketch_depthatpixel(t_sketch *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  float depth = 0;
  long px = arg_long(ac, av, 0), py = arg_long(ac, av, 1);
  if (sketch_isdouble(x)) px *= 2, py *= 2;
  // Without a depth buffer there is nothing to read, and the answer stays 0, as it does for a
  // pixel outside the image.
  if (x->context && x->image && x->depthbuffer) {
    BorrowContext borrow(x, false);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    /* buffer row py counted from the top is GL row vh - 1 - py */
    long gy = vp[3] - 1 - py;
    // glReadPixels leaves values outside the framebuffer undefined, so the position is tested
    // first. For a doubled buffer 200 high, y = 10 becomes py = 20 and GL row 179, the upper row
    // of that pixel's pair.
    if (borrow.ok && px >= 0 && px < x->image->width && gy >= 0 && gy < x->image->height)
      glReadPixels((GLint)px, (GLint)gy, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  }
  atom_setfloat(rv, depth);
  return 0;
}

t_zek_err sketch_getpixel(t_sketch *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  float out[4] = {0, 0, 0, 1};
  long px = arg_long(ac, av, 0), py = arg_long(ac, av, 1);
  if (x->image) {
    // One requested pixel is a 2 by 2 block of the buffer: bit 0 of k picks the column and bit 1
    // the row, so (3, 5) reads columns 6 and 7 of rows 10 and 11. The answer is their mean; two
    // white and two black give 0.5.
    if (sketch_isdouble(x)) {
      float sum[4] = {0, 0, 0, 0}, p[4];
      bool all = true;
      for (int k = 0; k < 4 && all; k++) {
        all = sketch_native_image_getpixelfloat(x->image, 2 * px + (k & 1), 2 * py + (k >> 1), p) == 0;
        for (int c = 0; c < 4; c++) sum[c] += p[c];
      }
      // If one of the four reads fails, the answer stays opaque black, the same as for a sketch
      // without an image.
      if (all)
        for (int c = 0; c < 4; c++) out[c] = sum[c] / 4.f;
    } else {
      float p[4];
      if (sketch_native_image_getpixelfloat(x->image, px, py, p) == 0) std::copy(p, p + 4, out);
    }
  }
  return_floats(rv, out, 4);
  return 0;
}

void sketch_setpixel(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  if (!x->image) return;
  long px = arg_long(ac, av, 0), py = arg_long(ac, av, 1);
  const float v[4] = {arg_float(ac, av, 2), arg_float(ac, av, 3), arg_float(ac, av, 4), arg_float(ac, av, 5, 1)};
  // The whole 2 by 2 block gets one colour, so the mean sketch_getpixel takes over it is that
  // colour again. Alpha is 1 when not given.
  if (sketch_isdouble(x)) {
    for (int k = 0; k < 4; k++) sketch_native_image_setpixelfloat(x->image, 2 * px + (k & 1), 2 * py + (k >> 1), v);
  } else {
    sketch_native_image_setpixelfloat(x->image, px, py, v);
  }
}

// The arguments are the source object, destination x and y, source x and y, then width and height.
// A source that is not a valid sketch or sketch_image, or has no image, is ignored.
void sketch_copypixels(t_sketch *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av || atom_gettype(av) != ATOM_OBJECT || !x->image) return;
  t_object *src = (t_object *)atom_getobj(av);
  if (!object_valid(src)) return;
  t_symbol *cls = object_classname(src);
  t_sketch_native_image *image = nullptr;
  t_sketch *other = nullptr;
  if (cls == syms().sketch_image) {
    image = (t_sketch_native_image *)object_method(src, syms().getnative);
  } else if (cls == syms().sketch) {
    other = (t_sketch *)src;
    image = other->image;
  }
  if (!image) return;
  long dx = arg_long(ac, av, 1), dy = arg_long(ac, av, 2), sx = arg_long(ac, av, 3), sy = arg_long(ac, av, 4);
  long w = arg_long(ac, av, 5), h = arg_long(ac, av, 6);
  GLboolean blending = GL_FALSE;
  GLfloat colour[4] = {0, 0, 0, 1};
  {
    // The destination's own GL state steers the copy: its blend switch decides whether to blend,
    // and its current alpha is the constant alpha. If the context cannot be borrowed, the defaults
    // above mean a plain copy.
    BorrowContext borrow(x, false);
    if (borrow.ok) {
      blending = glIsEnabled(GL_BLEND);
      glGetFloatv(GL_CURRENT_COLOR, colour);
    }
  }
  long flags = 0;
  const bool here = sketch_isdouble(x);
  // With one side doubled, a flag names that side and the coordinates stay in the requested size.
  // With both doubled, the buffers match pixel for pixel, so the coordinates are doubled instead:
  // a width of 10 becomes 20. A sketch_image source counts as single size, and does not get the
  // constant alpha flag.
  if (other) {
    const bool there = sketch_isdouble(other);
    if (there && !here) flags |= SKETCH_COPY_SRC_DOUBLE;
    if (here && !there) flags |= SKETCH_COPY_DST_DOUBLE;
    if (here && there) dx *= 2, dy *= 2, sx *= 2, sy *= 2, w *= 2, h *= 2;
    if (blending) flags |= SKETCH_COPY_BLEND | SKETCH_COPY_CONSTALPHA;
  } else {
    if (here) flags |= SKETCH_COPY_DST_DOUBLE;
    if (blending) flags |= SKETCH_COPY_BLEND;
  }
  sketch_native_image_copypixels(x->image, image, flags, dx, dy, w, h, sx, sy, w, h, colour[3]);
}

void *sketch_new(t_symbol *, long ac, t_atom *av) {
  t_sketch *x = (t_sketch *)object_alloc(s_class);
  if (!x) return nullptr;
  const Syms &y = syms();
  // A missing width or height becomes 32.
  x->width = (int32_t)clamp_side(arg_long(ac, av, 0, 32));
  x->height = (int32_t)clamp_side(arg_long(ac, av, 1, 32));
  // The fields are set before sketch_rebuild because it reads them: release_all tests the stroke,
  // texture, context and image, and mode_reset uses the colour and mode.
  x->image = nullptr;
  x->context = nullptr;
  x->defaultmode = SKETCH_MODE_2D;
  x->depthbuffer = 1;
  x->fsaa = 1;
  x->nofsaa = 0;
  x->quality = 0;
  x->color[0] = x->color[1] = x->color[2] = 0;
  x->color[3] = 1;
  for (float &v : x->pen) v = 0;
  for (float &v : x->orient) v = 0;
  for (int32_t &v : x->slices) v = 40;
  x->shapeprim = GL_QUAD_STRIP;
  x->inbegin = 0;
  x->fontname = y.font;
  x->fontsize = 9.f;
  x->halign = y.left;
  x->valign = y.bottom;
  x->texture_made = 0;
  x->texture_name = 0;
  x->texture_width = x->texture_height = 0;
  x->texture_copy = nullptr;
  x->stroke = nullptr;
  // A failure here is only reported: the object is still returned, without a context, which is why
  // the messages test for one.
  sketch_rebuild(x);
  return x;
}

void sketch_free(t_sketch *x) { release_all(x); }

}  // namespace

// The entry for calls that draw: the context stays current afterwards, and the framebuffer is
// marked newer than the image's memory, so the next sketch_sync_tomemory reads it back. A null
// sketch, or one without a context, is ignored.
extern "C" void sketch_enforcecontext(t_sketch *x) {
  if (!x || !x->context) return;
  if (sketch_getcontext_sys() != x->context) sketch_setcontext_sys(x->context);
  sketch_gl_enforce(x->context, true);
}

extern "C" void sketch_glend(t_sketch *x) {
  sketch_enforcecontext(x);
  if (!x || !x->context) return;
  // End without an open begin would be a GL error, so it is sent only when one is open. The sketch
  // and its context each keep a begin flag, and both must be cleared: while the context's is set,
  // written pixels are not uploaded and the framebuffer is not read back.
  if (x->inbegin) {
    sketch_gl().End();
    x->inbegin = 0;
    sketch_context_setinbegin(x->context, false);
  }
  sketch_gl().Finish();
}

extern "C" void sketch_gl_report_error(t_sketch *, const char *label) {
  // Reading the error also clears it, so a call after each group of GL calls ties the label to
  // that group. An error left unread earlier shows up under the next label.
  GLenum code = sketch_gl().GetError();
  if (code == GL_NO_ERROR) return;
  char prefix[256];
  if (label)
    snprintf(prefix, sizeof prefix, "sketch - %s:", label);
  else
    snprintf(prefix, sizeof prefix, "sketch: ");
  switch (code) {
    case GL_INVALID_ENUM: error("%s: GL Error: Invalid enumeration", prefix); break;
    case GL_INVALID_VALUE: error("%s: GL Error: Invalid value", prefix); break;
    case GL_INVALID_OPERATION: error("%s: GL Error: Invalid operation", prefix); break;
    case GL_STACK_OVERFLOW: error("%s: GL Error: Stack overflow", prefix); break;
    case GL_STACK_UNDERFLOW: error("%s: GL Error: Stack underflow", prefix); break;
    case GL_OUT_OF_MEMORY: error("%s: GL Error: Out of memory", prefix); break;
    default: error("%s: GL Error: %d, hex %x", prefix, (int)code, (unsigned)code); break;
  }
}

// Throws away the image and context and makes new ones from the fields, so a setter stores its
// value first and then calls this. If the image fails, no context is tried and both errors are
// reported.
extern "C" void sketch_rebuild(t_sketch *x) {
  if (!x) return;
  release_all(x);
  const long k = sketch_isdouble(x) ? 2 : 1;
  x->image = sketch_native_image_new(x->width * k, x->height * k);
  if (!x->image) error("sketch: could not create offscreen");
  if (x->image) {
    t_sketch_context_options options{};
    options.flags = (x->depthbuffer == 1 ? SKETCH_CONTEXT_DEPTH : 0) | (x->quality > 0 ? SKETCH_CONTEXT_SOFTWARE : 0);
    options.restoreport = 0;
    // Creating a context also makes it the current sketch context, so a rebuild leaves this sketch
    // current.
    x->context = sketch_create_context(x->image, &options);
  }
  if (!x->context) {
    error("sketch: could not create context");
    return;
  }
  mode_reset(x, x->defaultmode == SKETCH_MODE_3D ? SKETCH_MODE_3D
                : x->defaultmode == SKETCH_MODE_ORTHO ? SKETCH_MODE_ORTHO
                                                      : SKETCH_MODE_2D);
}

namespace {
/* The sketch classes are made when one is first looked up: a run that
   draws nothing offscreen never needs them. */
void make_classes() {
  // All the sketch classes share this one maker, so looking up a second name does nothing more. If
  // class_new fails, later calls do not try again.
  static std::once_flag once;
  std::call_once(once, [] {
    syms();
    sketch_sym_init();
    t_class *c = class_new("sketch", as_method(sketch_new), as_method(sketch_free), sizeof(t_sketch), nullptr,
                           ATOM_VARIABLE, 0);
    if (!c) return;
    class_obexoffset_set(c, (long)offsetof(t_sketch, obex));
    class_addmethod(c, as_method(sketch_getnative), "getoffscreen", ATOM_UNTYPED, 0);
    class_addmethod(c, as_method(sketch_getnative), "getnative", ATOM_UNTYPED, 0);
    class_addmethod(c, as_method(sketch_nofsaa), "nofsaa", ATOM_UNTYPED, 0);
    class_addmethod(c, as_method(sketch_default2d), "default2d", ATOM_VARIABLE, 0);
    class_addmethod(c, as_method(sketch_default3d), "default3d", ATOM_VARIABLE, 0);
    class_addmethod(c, as_method(sketch_ortho3d), "ortho3d", ATOM_VARIABLE, 0);
    class_addmethod(c, as_method(sketch_setcontext), "setcontext", ATOM_VARIABLE, 0);
    class_addmethod(c, as_method(sketch_restorecontext), "restorecontext", ATOM_VARIABLE, 0);
    class_addmethod(c, as_method(sketch_worldtoscreen), "worldtoscreen", ATOM_VARIABLE_RESULT, 0);
    class_addmethod(c, as_method(sketch_screentoworld), "screentoworld", ATOM_VARIABLE_RESULT, 0);
    class_addmethod(c, as_method(sketch_depthatpixel), "depthatpixel", ATOM_VARIABLE_RESULT, 0);
    class_addmethod(c, as_method(sketch_copypixels), "copypixels", ATOM_VARIABLE, 0);
    class_addmethod(c, as_method(sketch_getpixel), "getpixel", ATOM_VARIABLE_RESULT, 0);
    class_addmethod(c, as_method(sketch_setpixel), "setpixel", ATOM_VARIABLE, 0);
    sketch_shapes_addmethods(c);
    sketch_text_addmethods(c);
    sketch_stroke_addmethods(c);
    sketch_gl_addmethods(c);
    t_symbol *lng = gensym("long");
    // One attribute covers two values starting at width, so height must stay directly after it in
    // t_sketch.
    class_addattr(c, attr_offset_array_new("size", lng, 2, 0, nullptr, as_method(set_size), 0,
                                           (long)offsetof(t_sketch, width)));
    // These attributes have setters because storing the value is not enough: the buffer or context
    // depends on it and must be rebuilt.
    class_addattr(c, attr_offset_new("fsaa", lng, 0, as_method(get_fsaa), as_method(set_fsaa),
                                     (long)offsetof(t_sketch, fsaa)));
    class_addattr(c, attr_offset_new("depthbuffer", lng, 0, nullptr, as_method(set_depthbuffer),
                                     (long)offsetof(t_sketch, depthbuffer)));
    class_addattr(c, attr_offset_new("quality", lng, 0, nullptr, as_method(set_quality),
                                     (long)offsetof(t_sketch, quality)));
    class_addattr(c, attr_offset_new("defaultmode", lng, 0, nullptr, as_method(set_defaultmode),
                                     (long)offsetof(t_sketch, defaultmode)));
    class_register(gensym("nobox"), c);
    s_class = c;
    sketch_image_init();
    sketch_stroke_init();
  });
}
}  // namespace

// Makes the classes if no lookup has done so yet; null if the class could not be made.
extern "C" t_class *sketch_class(void) {
  make_classes();
  return s_class;
}

extern "C" void sketch_init(void) {
  static bool named = false;
  if (named) return;
  named = true;
  sketch_sys_init();
  t_symbol *nobox = gensym("nobox");
  // Only the names are announced here. The first lookup of one of the four runs make_classes,
  // which makes them all.
  for (const char *name : {"sketch", "sketch_image", "sketch_stroke_line", "sketch_stroke_basic2d"})
    zek::class_pending_add(nobox, gensym(name), make_classes);
}
