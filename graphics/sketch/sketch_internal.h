/* Private to the sketch engine: the context record with the layer that
   keeps a buffer's memory and its GL framebuffer equal, and the sketch and
   sketch image records.  Main thread only.

   Sync: CPU writes widen the buffer's dirty rectangle, uploaded before the
   next GL call that may draw, clear or read pixels (sketch_gl_enforce);
   GL work marks the framebuffer newer, read back only before the memory is
   read (sketch_sync_tomemory).  Between "glbegin" and "glend" neither can
   run: a read sees the last readback, a write waits for the next call.
   A write elsewhere first reads back, so what it marks is current. */
#ifndef ZEK_GRAPHICS_SKETCH_INTERNAL_H
#define ZEK_GRAPHICS_SKETCH_INTERNAL_H

#include "zek/zek.h"
#include "zek/zek_sketch.h"
#include "zek/zek_atomarray.h"

#include <vector>

namespace zek::egl {
struct Offscreen;
}

struct _sketch_context {
  zek::egl::Offscreen *glcontext;
  t_sketch_native_image *target;
  t_sketch_native_image *target2;
  long restoreport;
  long reserved[2];
  /* sync state */
  bool gl_newer;     /* GL drew since the last readback */
  bool in_begin;     /* a "glbegin" is open */
  /* CPU-written rectangles.  One union while the memory is current;
     inside begin and end, where the memory may be older than GL, each
     write keeps its own so no unwritten pixel goes back. */
  struct Rect {
    int x0, y0, x1, y1;
  };
  std::vector<Rect> written;
};

enum {
  SKETCH_MIN_SIDE = 8,
  SKETCH_MAX_SIDE = 2048,
  SKETCH_IMAGE_MAX_SIDE = 8192,
  SKETCH_MODE_2D = 0,
  SKETCH_MODE_3D = 1,
  SKETCH_MODE_ORTHO = 2
};

/* Brings the memory up to date before a CPU read. */
void sketch_sync_tomemory(t_sketch_native_image *image);
/* Records a CPU write of [x0, x1) x [y0, y1) buffer pixels. */
void sketch_sync_written(t_sketch_native_image *image, int x0, int y0, int x1, int y1);
/* Makes the context current for GL work and uploads pending CPU writes;
   with draws, the framebuffer counts as newer than the memory.  False
   without a context. */
bool sketch_gl_enforce(t_sketch_context *context, bool draws = true);
void sketch_context_setinbegin(t_sketch_context *context, bool open);

/* Float channel to byte: clamp to [0, 1] (NaN is 0), x 255, truncate. */
unsigned char sketch_float2byte(double v);

typedef struct _sketch {
  t_object ob;
  void *obex;
  t_sketch_native_image *image;
  t_sketch_context *context;
  int32_t width, height; /* the requested, logical size */
  int32_t defaultmode;
  int32_t depthbuffer;
  int32_t fsaa;
  int32_t nofsaa;
  int32_t quality;
  float color[4];
  float pen[3];
  float orient[3];
  int32_t slices[4];
  int32_t shapeprim;
  char inbegin;
  t_symbol *fontname;
  float fontsize;
  t_symbol *halign, *valign;
  char texture_made;
  unsigned int texture_name;
  int32_t texture_width, texture_height;
  unsigned char *texture_copy;
  t_object *stroke;
} t_sketch;

typedef struct _sketch_image {
  t_object ob;
  void *obex;
  int32_t width, height;
  t_sketch_native_image *image;
} t_sketch_image;

/* The named-matrix facility's information record, as it lays it out. */
typedef struct _sketch_matrix_info {
  long size;
  t_symbol *type;
  long flags;
  long dimcount;
  long dim[32];
  long dimstride[32]; /* bytes */
  long planecount;
} t_sketch_matrix_info;

/* The sketch's buffer is twice its size in each direction. */
inline bool sketch_isdouble(const t_sketch *x) { return x->fsaa == 1 && x->nofsaa == 0; }

extern "C" {
/* Shared by the sketch messages of later modules. */
ZEK_API void sketch_enforcecontext(t_sketch *x);
ZEK_API void sketch_glend(t_sketch *x);
ZEK_API void sketch_gl_report_error(t_sketch *x, const char *label);
ZEK_API void sketch_rebuild(t_sketch *x);
ZEK_API t_class *sketch_class(void);
ZEK_API t_class *sketch_image_class(void);

/* Messages with results, callable directly. */
ZEK_API long sketch_image_read(t_sketch_image *x, t_symbol *s, long ac, t_atom *av);
ZEK_API long sketch_image_copychannel(t_sketch_image *x, t_symbol *s, long ac, t_atom *av);
ZEK_API long sketch_image_fromnamedmatrix(t_sketch_image *x, t_symbol *s, long ac, t_atom *av);
ZEK_API long sketch_image_tonamedmatrix(t_sketch_image *x, t_symbol *s, long ac, t_atom *av);
}

/* Message arguments shared by the sketch classes. */
namespace zek::sketchargs {
template <typename F>
method as_method(F f) {
  return (method)f;
}
inline long arg_long(long ac, t_atom *av, long i, long fallback = 0) {
  t_atom_long v = (t_atom_long)fallback;
  atom_arg_getlong(&v, i, ac, av);
  return v;
}
inline float arg_float(long ac, t_atom *av, long i, float fallback = 0) {
  float v = fallback;
  atom_arg_getfloat(&v, i, ac, av);
  return v;
}
}  // namespace zek::sketchargs

#endif
