/* The "sketch_image" object: one native image, never shared (callers of
   "getnative" borrow it), filled from a file, another image, a sketch or
   a named matrix, edited pixel by pixel and channel by channel, and
   rescaled by the filtered resampler.  Sides stay within 1..8192, so every
   byte count fits.  Main thread only. */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/sketch/sketch_imagefile.h"
#include "graphics/sketch/sketch_internal.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/upcalls.h"
#include "zek/zek.h"
#include "zek/zek_qtimage.h"

extern "C" {
/* The image importer and the resampler, used when linked. */
}

namespace {

using namespace zek::sketchargs;

// Null until sketch_image_init has built and registered the class, so it also serves as the
// "already done" flag. The object constructor allocates from it and can't run usefully before
// then.
t_class *s_class;

struct Syms {
  t_symbol *sketch_image, *sketch, *fsaa, *getnative, *blendpixels, *blendchannel, *red, *green, *blue, *alpha;
  t_symbol *lock, *getinfo, *setinfo, *getdata, *char_, *empty;
};
// Built on the first call, which sketch_image_init makes while registering. The code compares
// symbols by pointer, so each name here has to come from gensym, as the selectors and class names
// it is compared with do.
const Syms &syms() {
  static const Syms y{gensym("sketch_image"), gensym("sketch"),       gensym("fsaa"),    gensym("getnative"),
                      gensym("blendpixels"),  gensym("blendchannel"), gensym("red"),     gensym("green"),
                      gensym("blue"),         gensym("alpha"),        gensym("lock"),    gensym("getinfo"),
                      gensym("setinfo"),      gensym("getdata"),      gensym("char"),    gensym("")};
  return y;
}

// A missing argument and one that isn't a symbol both give the fallback. A number in a channel
// position therefore counts as if nothing had been given.
t_symbol *arg_sym(long ac, t_atom *av, long i, t_symbol *fallback) {
  t_symbol *s = fallback;
  if (i < ac && av && atom_gettype(av + i) == ATOM_SYMBOL) s = atom_getsym(av + i);
  return s;
}

/* [0, 1], NaN as 0 */
double unit(double v) { return v >= 0 ? std::min(v, 1.0) : 0.0; }
// Sign dropped, NaN as 0, capped at 1e6. The cap keeps the fixed-point thresholds in alphachroma
// small: 1e6 * 256 is 256 million, and even the sum of two such values fits a 32-bit long.
double magnitude(double v) { return std::isnan(v) ? 0.0 : std::min(std::fabs(v), 1e6); }

bool is_class(t_object *o, t_symbol *name) { return object_valid(o) && object_classname(o) == name; }

// Asks through the "getnative" message, so sketches and sketch images are read the same way. The
// pointer is borrowed: callers copy from it and leave freeing to the owner. It can be null.
t_sketch_native_image *native_of(t_object *o) {
  return (t_sketch_native_image *)object_method(o, syms().getnative);
}

// Takes ownership of the new image and makes the size fields follow it. The old image is freed
// first, so the argument must not be the image already held, nor may the caller still need the old
// pixels. A null image leaves the size fields as they were.
void replace_image(t_sketch_image *x, t_sketch_native_image *image) {
  if (x->image) sketch_native_image_free(x->image);
  x->image = image;
  if (image) {
    x->width = image->width;
    x->height = image->height;
  }
}

// Always returns 0; the result is in *cw and *ch. Only a side over the cap is reported, while one
// below 1 is raised silently: 9000 by 0 becomes 8192 by 1 with one error. The sides come by value,
// so callers can pass the same variables as outputs.
long clamp_side(t_sketch_image *x, long w, long h, long *cw, long *ch) {
  *cw = std::clamp(w, 1L, (long)SKETCH_IMAGE_MAX_SIDE);
  *ch = std::clamp(h, 1L, (long)SKETCH_IMAGE_MAX_SIDE);
  if (w > SKETCH_IMAGE_MAX_SIDE || h > SKETCH_IMAGE_MAX_SIDE)
    object_error((t_object *)x, "size %ld %ld out of range, clamped to 1..%d", w, h, SKETCH_IMAGE_MAX_SIDE);
  return 0;
}

// Discards the pixels and starts again in opaque black at the size held in x->width and x->height,
// which must be set and clamped beforehand. If allocation fails x->image stays null, which is why
// other methods test for it.
void rebuild(t_sketch_image *x) {
  if (x->image) sketch_native_image_free(x->image);
  x->image = sketch_native_image_new(x->width, x->height);
  if (!x->image) {
    error("sketch_image: could not create image");
    return;
  }
  static const unsigned char black[4] = {0, 0, 0, 255};
  sketch_native_image_clearchar(x->image, black);
}

/* ---- reading files ---- */

/* A file whose header claims a side over the limit is refused before any
   decoding: only its first bytes are read. */
bool refused_as_too_large(const char *name, short path, const char *shown) {
  // False means "not known to be too large", which includes a file that won't open or a header
  // that can't be read. Such a file goes on to the importer, which reports its own errors, and the
  // imported size is checked again there.
  t_filehandle fh = nullptr;
  if (path_opensysfile(name, path, &fh, PATH_READ_PERM) || !fh) return false;
  std::vector<unsigned char> head(64 * 1024);
  long count = (long)head.size();
  // A read that reports an error but still delivered bytes is used, since a file shorter than the
  // buffer can end that way. Only an error with nothing read counts as empty.
  if (sysfile_read(fh, &count, head.data()) != 0 && count <= 0) count = 0;
  sysfile_close(fh);
  long w = 0, h = 0;
  if (!sketch_imagefile_size(head.data(), (size_t)std::max(count, 0L), &w, &h)) return false;
  if (w <= SKETCH_IMAGE_MAX_SIDE && h <= SKETCH_IMAGE_MAX_SIDE) return false;
  error("sketch_image: %s too large: sides are limited to %d", shown, SKETCH_IMAGE_MAX_SIDE);
  return true;
}

// Returns a new image owned by the caller, or null. The importer's own image is only an
// intermediate in another byte order; it is copied and freed before returning.
t_sketch_native_image *import_with_importer(char *name, short path, const char *shown) {
  if (refused_as_too_large(name, path, shown)) return nullptr;
  void *options = zek::up::qti_extra_new();
  void *imported = nullptr;
  short err = zek::up::qtimage_open(name, path, &imported, options);
  if (options) zek::up::qti_extra_free(options);
  if (err == QTI_ERR_MEMORY)
    error("sketch_image: not enough memory to open %s", shown);
  else if (err == QTI_ERR_TOO_LARGE)
    error("sketch_image: %s too large to open", shown);
  else if (err)
    error("sketch_image: %s error %d opening file", shown, (int)err);
  auto *argb = (t_sketch_native_image *)imported;
  // Whether an image came back decides what happens next, not the error code, which is only
  // reported above.
  if (!argb) return nullptr;
  t_sketch_native_image *out = nullptr;
  // The sides are tested again because the header check lets through files whose size it could not
  // find.
  if (argb->width > 0 && argb->height > 0 && argb->width <= SKETCH_IMAGE_MAX_SIDE &&
      argb->height <= SKETCH_IMAGE_MAX_SIDE)
    out = sketch_native_image_new(argb->width, argb->height);
  if (out) {
    /* alpha, red, green, blue bytes become blue, green, red, alpha */
    for (long j = 0; j < out->height; j++) {
      const unsigned char *s = argb->data + (size_t)j * (size_t)argb->rowstride;
      unsigned char *d = out->data + (size_t)j * (size_t)out->rowstride;
      // Reversing the four bytes converts the order: 255, 10, 20, 30 (alpha, red, green, blue) is
      // stored as 30, 20, 10, 255. Rows are addressed by each image's own rowstride, as the two
      // may differ.
      for (long i = 0; i < out->width; i++)
        for (int k = 0; k < 4; k++) d[i * 4 + k] = s[i * 4 + 3 - k];
    }
  } else if (argb->width > SKETCH_IMAGE_MAX_SIDE || argb->height > SKETCH_IMAGE_MAX_SIDE) {
    error("sketch_image: %s too large (%d x %d)", shown, (int)argb->width, (int)argb->height);
  }
  sketch_native_image_free(argb);
  return out;
}

// Loads by name and, on success, takes the file's size. On failure the current image is kept; only
// an object that has none yet, as during creation, gets a black one.
void fromfile(t_sketch_image *x, t_symbol *file) {
  char name[ZEK_PATH_CHARS];
  strncpy_zero(name, file ? file->s_name : "", sizeof name);
  // A separate copy for messages, so they show the name as given even if the lookup rewrites the
  // other buffer.
  char shown[ZEK_PATH_CHARS];
  strncpy_zero(shown, name, sizeof shown);
  short path = 0;
  t_fourcc type = 0;
  if (!name[0] || locatefile_extended(name, &path, &type, nullptr, 0)) {
    error("sketch_image: can't find file %s", shown);
  } else {
    t_sketch_native_image *image =
        import_with_importer(name, path, shown);
    if (image) replace_image(x, image);
  }
  if (!x->image) rebuild(x);
}

/* Creation from another object: a sketch image exactly, a sketch with its
   alpha made opaque, a double-size one block-averaged to its own size. */
void fromobject(t_sketch_image *x, t_object *src) {
  t_sketch_native_image *image = nullptr;
  if (is_class(src, syms().sketch_image)) {
    t_sketch_native_image *s = native_of(src);
    if (s && (image = sketch_native_image_new(s->width, s->height)))
      sketch_native_image_copypixels(image, s, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.f);
  } else if (is_class(src, syms().sketch)) {
    // With fsaa at 1 the sketch's native image is twice its own size on each side, so a 640 by 480
    // source gives a 320 by 240 image.
    const bool twice = object_attr_getlong(src, syms().fsaa) == 1;
    t_sketch_native_image *s = native_of(src);
    if (s && (image = sketch_native_image_new(twice ? s->width / 2 : s->width, twice ? s->height / 2 : s->height))) {
      sketch_native_image_copypixels(image, s, SKETCH_COPY_CONSTALPHA | (twice ? SKETCH_COPY_SRC_DOUBLE : 0), 0, 0,
                                     0, 0, 0, 0, 0, 0, 1.f);
    }
  }
  // An object of another class, a source without an image and a failed allocation all end in the
  // black image of the size already set.
  if (image)
    replace_image(x, image);
  else
    rebuild(x);
}

/* ---- messages ---- */

t_zek_err get_pixel(t_sketch_image *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  float p[4] = {0, 0, 0, 1};
  // A nonzero result means the pixel could not be read. The values are then set again to opaque
  // black, in case some were already written.
  if (sketch_native_image_getpixelfloat(x->image, arg_long(ac, av, 0), arg_long(ac, av, 1), p)) {
    p[0] = p[1] = p[2] = 0;
    p[3] = 1;
  }
  t_atom a[4];
  for (int i = 0; i < 4; i++) atom_setfloat(a + i, p[i]);
  atom_setobj(rv, atomarray_new(4, a));
  return 0;
}

void set_pixel(t_sketch_image *x, t_symbol *, long ac, t_atom *av) {
  // Arguments 0 and 1 are the position and 2 to 5 the channel values. Alpha alone has an explicit
  // default of 1, so a message with three colour values writes an opaque pixel.
  const float v[4] = {arg_float(ac, av, 2), arg_float(ac, av, 3), arg_float(ac, av, 4), arg_float(ac, av, 5, 1)};
  sketch_native_image_setpixelfloat(x->image, arg_long(ac, av, 0), arg_long(ac, av, 1), v);
}

void clear(t_sketch_image *x, t_symbol *, long ac, t_atom *av) {
  const float v[4] = {arg_float(ac, av, 0), arg_float(ac, av, 1), arg_float(ac, av, 2), arg_float(ac, av, 3, 1)};
  sketch_native_image_clearfloat(x->image, v);
}

void clearchannel(t_sketch_image *x, t_symbol *, long ac, t_atom *av) {
  long c = sketch_native_image_channel_sym2int(arg_sym(ac, av, 0, syms().red));
  sketch_native_image_clearchannelfloat(x->image, c, arg_float(ac, av, 1, 1));
}

// Rewrites every pixel's alpha from its distance to a key colour and leaves the colours alone. Up
// to the tolerance a pixel gets the inner alpha, beyond tolerance plus fade the outer one, and in
// between a linear mix.
void alphachroma(t_sketch_image *x, t_symbol *, long ac, t_atom *av) {
  t_sketch_native_image *img = x->image;
  if (!img || !img->data) return;
  const double r = unit(arg_float(ac, av, 0)), g = unit(arg_float(ac, av, 1)), b = unit(arg_float(ac, av, 2));
  const double tol = magnitude(arg_float(ac, av, 3)), fade = magnitude(arg_float(ac, av, 4));
  const double in = unit(arg_float(ac, av, 5)), out = unit(arg_float(ac, av, 6, 1));
  const int kr = (int)(r * 255), kg = (int)(g * 255), kb = (int)(b * 255);
  // The thresholds use the scale of the summed byte differences, where 256 stands for 1.0. That
  // sum runs from 0 to 765, so a tolerance of 3 covers every colour.
  const long T = (long)(tol * 256), F = (long)(fade * 256);
  const int ai = (int)(in * 255), ao = (int)(out * 255);
  for (long j = 0; j < img->height; j++) {
    unsigned char *p = img->data + (size_t)j * (size_t)img->rowstride;
    for (long i = 0; i < img->width; i++, p += 4) {
      // Bytes are stored blue, green, red, alpha, hence index 2 against the red key and 0 against
      // the blue.
      const long N = std::abs(p[2] - kr) + std::abs(p[1] - kg) + std::abs(p[0] - kb);
      long a;
      // With tolerance 0.25, fade 0.5, inner 0 and outer 1, T is 64 and F is 128. A distance of
      // 128 gives (64 << 8) / 128 = 128, then 255 * 128 >> 8 = 127. When F is 0 the middle case
      // can't be reached, so the division never sees a zero.
      if (N <= T)
        a = ai;
      else if (N < T + F)
        a = ai + (((long)(ao - ai) * (((N - T) << 8) / F)) >> 8);
      else
        a = ao;
      p[3] = (unsigned char)a;
    }
  }
}

// Handles both "copypixels" and "blendpixels"; the selector decides the argument layout. Anything
// but a sketch or a sketch image as source is ignored without a message.
void copy_or_blend(t_sketch_image *x, t_symbol *s, long ac, t_atom *av) {
  if (ac < 1 || atom_gettype(av) != ATOM_OBJECT || !x->image) return;
  t_object *src = (t_object *)atom_getobj(av);
  t_sketch_native_image *image = nullptr;
  long flags = 0;
  if (is_class(src, syms().sketch_image)) {
    image = native_of(src);
  } else if (is_class(src, syms().sketch)) {
    image = native_of(src);
    flags = SKETCH_COPY_CONSTALPHA | (object_attr_getlong(src, syms().fsaa) == 1 ? SKETCH_COPY_SRC_DOUBLE : 0);
  }
  if (!image) return;
  long k = 1;
  float alpha = 1.f;
  // Blending takes its alpha right after the source, which moves the coordinates along by one: k
  // is the index of the first of them.
  if (s == syms().blendpixels) {
    alpha = arg_float(ac, av, 1, 1);
    flags |= SKETCH_COPY_BLEND;
    k = 2;
  }
  // The message order is destination x and y, source x and y, then width and height. The one width
  // and height pair is passed for both rectangles.
  long dx = arg_long(ac, av, k), dy = arg_long(ac, av, k + 1), sx = arg_long(ac, av, k + 2);
  long sy = arg_long(ac, av, k + 3), w = arg_long(ac, av, k + 4), h = arg_long(ac, av, k + 5);
  sketch_native_image_copypixels(x->image, image, flags, dx, dy, w, h, sx, sy, w, h, alpha);
}

// Drops the status that the exported function returns, as a message has no use for it. The
// selector is passed on because it tells copying from blending.
void channel_message(t_sketch_image *x, t_symbol *s, long ac, t_atom *av) { sketch_image_copychannel(x, s, ac, av); }

void adjustchannel(t_sketch_image *x, t_symbol *, long ac, t_atom *av) {
  long c = sketch_native_image_channel_sym2int(arg_sym(ac, av, 0, syms().red));
  sketch_native_image_adjustchannel(x->image, c, arg_float(ac, av, 1, 1), arg_float(ac, av, 2, 0));
}

void flip(t_sketch_image *x, t_symbol *, long ac, t_atom *av) {
  sketch_native_image_flip(x->image, arg_long(ac, av, 0, 1), arg_long(ac, av, 1, 1));
}

// The rows change length, so the result needs an image of its own: 320 by 240 becomes 240 by 320.
// If that can't be allocated the old image stays untouched.
void swapxy(t_sketch_image *x, t_symbol *, long, t_atom *) {
  if (!x->image) return;
  t_sketch_native_image *t = sketch_native_image_new(x->image->height, x->image->width);
  if (!t) return;
  sketch_native_image_swapxy(t, x->image);
  sketch_native_image_free(x->image);
  x->image = t;
  std::swap(x->width, x->height);
}

// A view of the pixels, not a copy. It is valid only while the image lives.
t_bitwrap to_bitwrap(t_sketch_native_image *img) {
  return t_bitwrap{img->data, img->width, img->height, img->rowstride, 4, 8, 0, 0};
}

// Resamples the content to a new size, unlike setting "size", which blanks it. Sides are at least
// 4 and the height defaults to the width, so "scale 2" asks for 4 by 4.
void scale(t_sketch_image *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1) return;
  long w = std::max(arg_long(ac, av, 0), 4L), h = std::max(arg_long(ac, av, 1, w), 4L);
  clamp_side(x, w, h, &w, &h);
  t_sketch_native_image *t = sketch_native_image_new(w, h);
  if (!t) {
    error("sketch_image: could not create image");
    return;
  }
  if (x->image) {
    /* GL drawing reaches the memory before it is read */
    sketch_native_image_getdata(x->image);
    t_bitwrap from = to_bitwrap(x->image), to = to_bitwrap(t);
    if (bitwrap_interp(&from, &to, bitwrap_filter_default(), 0)) error("sketch_image: scale: could not resample");
  } else {
    static const unsigned char black[4] = {0, 0, 0, 255};
    sketch_native_image_clearchar(t, black);
  }
  // Must come last: `from` points into the old image's memory, which is freed here.
  replace_image(x, t);
}

// Setter behind the "size" attribute. One value gives a square, and the previous pixels are lost.
t_zek_err set_size(t_sketch_image *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  long w = atom_getlong(av), h = ac > 1 ? atom_getlong(av + 1) : w;
  clamp_side(x, w, h, &w, &h);
  // Stored before rebuild, which takes the new image's size from these fields.
  x->width = (int32_t)w;
  x->height = (int32_t)h;
  rebuild(x);
  return 0;
}

// Lends the image out. Loading, scaling, resizing and swapping free it and put another in its
// place, so callers ask again instead of keeping the pointer.
void *getnative(t_sketch_image *x) { return x->image; }

void read_message(t_sketch_image *x, t_symbol *s, long ac, t_atom *av) { sketch_image_read(x, s, ac, av); }
void fromnamedmatrix_message(t_sketch_image *x, t_symbol *s, long ac, t_atom *av) {
  sketch_image_fromnamedmatrix(x, s, ac, av);
}
void tonamedmatrix_message(t_sketch_image *x, t_symbol *s, long ac, t_atom *av) {
  sketch_image_tonamedmatrix(x, s, ac, av);
}

// Accepts nothing, a width and height, or a file name or object optionally followed by them. With
// no arguments the result is a black 32 by 32 image.
void *sketch_image_new(t_symbol *, long ac, t_atom *av) {
  t_sketch_image *x = (t_sketch_image *)object_alloc(s_class);
  if (!x) return nullptr;
  x->width = x->height = 32;
  x->image = nullptr;
  if (ac <= 0 || !av) {
    rebuild(x);
    return x;
  }
  const long kind = atom_gettype(av);
  const bool source = kind == ATOM_SYMBOL || kind == ATOM_OBJECT;
  // A source alone keeps the 32 by 32 set above as the size of the black image used if it can't be
  // loaded.
  if (source && ac == 1) {
    if (kind == ATOM_SYMBOL)
      fromfile(x, atom_getsym(av));
    else
      fromobject(x, (t_object *)atom_getobj(av));
    return x;
  }
  // Index of the width, past the source if there is one. After a source the size is only a
  // fallback: "picture.png 100 50" takes the picture's own size when it loads and is a black 100
  // by 50 when it doesn't.
  const long k = source ? 1 : 0;
  long w = std::max(arg_long(ac, av, k, 32), 1L);
  long h = std::max(arg_long(ac, av, k + 1, w), 1L);
  clamp_side(x, w, h, &w, &h);
  x->width = (int32_t)w;
  x->height = (int32_t)h;
  if (source && kind == ATOM_SYMBOL)
    fromfile(x, atom_getsym(av));
  else if (source)
    fromobject(x, (t_object *)atom_getobj(av));
  else
    rebuild(x);
  return x;
}

void sketch_image_free(t_sketch_image *x) {
  if (x->image) sketch_native_image_free(x->image);
  x->image = nullptr;
}

/* ---- named matrices ---- */

typedef void *(*vdr_method_fn)(void *, t_symbol *, void *);
typedef void *(*vdr_find_fn)(t_symbol *);

// Scoped access to a named matrix: find, then lock, and the destructor undoes the lock on every
// way out, early returns included. The matrix itself is only borrowed. `call` and `ob` are usable
// only after find has returned true.
struct Matrix {
  void *ob = nullptr;
  vdr_method_fn call = nullptr;
  // What the lock call returned, handed back on release so that a lock already held by someone
  // else is put back as it was.
  void *previous_lock = nullptr;
  bool locked = false;
  bool find(t_symbol *name) {
    // Both entry points are looked up at run time, so a facility that isn't there makes find fail
    // like an unknown name.
    if (!obex_vdr_init()) return false;
    auto find_registered = (vdr_find_fn)zek::obex_vdr_entry(2);
    call = (vdr_method_fn)zek::obex_vdr_entry(0);
    if (!find_registered || !call || !name) return false;
    ob = find_registered(name);
    return ob != nullptr;
  }
  void lock() {
    previous_lock = call(ob, syms().lock, (void *)1);
    locked = true;
  }
  ~Matrix() {
    // The flag matters: after a failed find `call` may be null, and a matrix never locked must not
    // be given a lock state.
    if (locked) call(ob, syms().lock, previous_lock);
  }
};

/* The facility's word for its own sizes is not taken on trust: a buffer
   whose rows are shorter than 4 bytes a cell, or sides past the cap, is
   refused. */
bool cells_ok(const t_sketch_matrix_info &info, void *data) {
  if (!data || info.type != syms().char_ || info.planecount != 4 || info.dimcount < 1) return false;
  const long w = info.dim[0], h = info.dimcount > 1 ? info.dim[1] : 1;
  if (w < 1 || h < 1 || w > SKETCH_IMAGE_MAX_SIDE || h > SKETCH_IMAGE_MAX_SIDE) return false;
  // A single row never uses the row stride, since it is only multiplied by row 0, so it isn't
  // tested then. With more rows, 100 cells need a stride of at least 400 bytes.
  return h == 1 || info.dimstride[1] >= 4 * w;
}

}  // namespace

// The status covers the arguments only: 0 says a file name was given, not that it loaded. Load
// failures are posted by fromfile.
extern "C" long sketch_image_read(t_sketch_image *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL) return -1;
  fromfile(x, atom_getsym(av));
  return 0;
}

// Unlike the pixel copy, this takes only a sketch image as source. The arguments are source
// channel, destination channel and an invert flag, with an alpha ahead of them for "blendchannel":
// after the object, "0.5 alpha red 1" blends inverted alpha into red at half strength.
extern "C" long sketch_image_copychannel(t_sketch_image *x, t_symbol *s, long ac, t_atom *av) {
  if (ac < 1 || atom_gettype(av) != ATOM_OBJECT) return -1;
  t_object *src = (t_object *)atom_getobj(av);
  if (!is_class(src, syms().sketch_image)) return -1;
  long k = 1, flags = 0;
  float alpha = 1.f;
  if (s == syms().blendchannel) {
    alpha = arg_float(ac, av, 1, 1);
    flags |= SKETCH_COPY_BLEND;
    k = 2;
  }
  long sc = sketch_native_image_channel_sym2int(arg_sym(ac, av, k, syms().red));
  long dc = sketch_native_image_channel_sym2int(arg_sym(ac, av, k + 1, syms().red));
  if (arg_long(ac, av, k + 2, 0)) flags |= SKETCH_COPY_INVERT;
  // The destination channel goes before the source channel here, the reverse of the message order.
  return sketch_native_image_copychannel(x->image, native_of(src), flags, dc, sc, alpha);
}

extern "C" long sketch_image_fromnamedmatrix(t_sketch_image *x, t_symbol *, long ac, t_atom *av) {
  Matrix m;
  if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL || !m.find(atom_getsym(av))) return -1;
  // Locked before the size and data are asked for, so both describe the same state, and held until
  // the last row is copied.
  m.lock();
  t_sketch_matrix_info info{};
  m.call(m.ob, syms().getinfo, &info);
  unsigned char *data = (unsigned char *)m.call(m.ob, syms().getdata, nullptr);
  if (!cells_ok(info, data)) return -1;
  const long w = info.dim[0], h = info.dimcount > 1 ? info.dim[1] : 1;
  // Built completely before replace_image, so a failure leaves the current image in place. On
  // success the object takes the matrix's size.
  t_sketch_native_image *t = sketch_native_image_new(w, h);
  if (!t) {
    error("sketch_image: could not create image");
    return -1;
  }
  for (long j = 0; j < h; j++) {
    // Matrix cells hold the bytes in the reverse of the image's order, so each group of four is
    // mirrored, as in the file import.
    const unsigned char *s = data + (size_t)j * (size_t)info.dimstride[1];
    unsigned char *d = t->data + (size_t)j * (size_t)t->rowstride;
    for (long i = 0; i < w; i++)
      for (int c = 0; c < 4; c++) d[i * 4 + c] = s[i * 4 + 3 - c];
  }
  replace_image(x, t);
  return 0;
}

// Asks the matrix to take the image's size and then writes the pixels into it. The image itself is
// not changed.
extern "C" long sketch_image_tonamedmatrix(t_sketch_image *x, t_symbol *, long ac, t_atom *av) {
  Matrix m;
  if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL || !m.find(atom_getsym(av)) || !x->image) return -1;
  t_sketch_matrix_info info{};
  // Read first so that the fields not set below keep the matrix's own values. The plane count is
  // one of them; cells_ok checks afterwards that it is 4.
  m.call(m.ob, syms().getinfo, &info);
  info.dim[0] = x->image->width;
  info.dim[1] = x->image->height;
  info.dimcount = 2;
  info.type = syms().char_;
  m.call(m.ob, syms().setinfo, &info);
  m.lock();
  // The matrix need not have accepted the request, so what it really has is read again under the
  // lock and only that is used for addressing.
  info = t_sketch_matrix_info{};
  m.call(m.ob, syms().getinfo, &info);
  unsigned char *data = (unsigned char *)m.call(m.ob, syms().getdata, nullptr);
  if (!cells_ok(info, data)) return -1;
  // Copies just the overlap: a 640 by 480 image into a matrix that stayed 320 by 240 fills it from
  // the top-left corner and stays within its rows.
  const long w = std::min<long>(info.dim[0], x->image->width);
  const long h = std::min<long>(info.dimcount > 1 ? info.dim[1] : 1, x->image->height);
  for (long j = 0; j < h; j++) {
    const unsigned char *s = x->image->data + (size_t)j * (size_t)x->image->rowstride;
    unsigned char *d = data + (size_t)j * (size_t)info.dimstride[1];
    for (long i = 0; i < w; i++)
      for (int c = 0; c < 4; c++) d[i * 4 + c] = s[i * 4 + 3 - c];
  }
  return 0;
}

// Registers the class on demand, so callers need no earlier init call. Null if the class could not
// be created.
extern "C" t_class *sketch_image_class(void) {
  sketch_image_init();
  return s_class;
}

// Can be called repeatedly; only the first success does the work. s_class is set at the very end,
// so a failed class_new is tried again on the next call.
extern "C" void sketch_image_init(void) {
  if (s_class) return;
  syms();
  t_class *c = class_new("sketch_image", as_method(sketch_image_new), as_method(sketch_image_free),
                         sizeof(t_sketch_image), nullptr, ATOM_VARIABLE, 0);
  if (!c) return;
  class_obexoffset_set(c, (long)offsetof(t_sketch_image, obex));
  class_addmethod(c, as_method(read_message), "read", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(get_pixel), "getpixel", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, as_method(set_pixel), "setpixel", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(clear), "clear", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(clearchannel), "clearchannel", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(alphachroma), "alphachroma", ATOM_VARIABLE, 0);
  // One handler under two names; it tells them apart by the selector it receives. The channel pair
  // below works the same way.
  class_addmethod(c, as_method(copy_or_blend), "copypixels", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(copy_or_blend), "blendpixels", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(channel_message), "copychannel", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(channel_message), "blendchannel", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(adjustchannel), "adjustchannel", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(flip), "flip", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(swapxy), "swapxy", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(scale), "scale", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(fromnamedmatrix_message), "fromnamedmatrix", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(tonamedmatrix_message), "tonamedmatrix", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(getnative), "getnative", ATOM_UNTYPED, 0);
  // Two values starting at width, so height has to follow it directly in the struct. Writes go
  // through set_size, which clamps them and rebuilds the image.
  class_addattr(c, attr_offset_array_new("size", gensym("long"), 2, 0, nullptr, as_method(set_size), 0,
                                         (long)offsetof(t_sketch_image, width)));
  class_register(gensym("nobox"), c);
  s_class = c;
}
