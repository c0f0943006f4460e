/* "picture": legacy picture data carried in message text.  Each new
   picture binds "#K", so the "#K replace" and "#K set" lines after it fill
   it; the words written in the text are big-endian values, swapped into
   the data's byte order once the last one is stored (once per "replace").
   The picture box draws it through "getpictsurface".  Main thread. */
#include <cstdint>
#include <cstring>
#include <string>

#include "graphics/pictures/pict_reader.h"
#include "zek/zek.h"
#include "zek/zek_jgraphics_image.h"
#include "zek/zek_qtimage.h"

namespace {

/* 64 MB of picture is more than any legacy picture held */
enum { PICTURE_MAX_WORDS = 1 << 24 };

struct t_qpicture {
  t_object ob;
  t_handle data;  /* the picture's bytes, size x 4 */
  long size;      /* in 32-bit words */
  char swapped;   /* the words were put in byte order since the last "replace" */
};

t_class *s_class;

void picture_replace(t_qpicture *x, long n) {
  if (n < 0 || n > PICTURE_MAX_WORDS) {
    object_error((t_object *)x, "replace: bad word count %ld", n);
    return;
  }
  t_handle h = sysmem_newhandleclear(n > 0 ? n * 4 : 1);
  if (!h) {
    object_error((t_object *)x, "replace: out of memory");
    return;
  }
  if (x->data) sysmem_freehandle(x->data);
  x->data = h;
  x->size = n;
  x->swapped = 0;
}

void swap_words(unsigned char *p, long words) {
  for (long i = 0; i < words; i++, p += 4) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
  }
}

void picture_set(t_qpicture *x, t_symbol *, long ac, t_atom *av) {
  if (!x->data || ac < 1) return;
  long offset = atom_getlong(av);
  auto *words = (uint32_t *)*x->data;
  long last = -1;
  for (long i = 1; i < ac; i++) {
    long at = offset + i - 1;
    if (at < 0 || at >= x->size) continue;
    words[at] = (uint32_t)atom_getlong(av + i);
    last = at;
  }
  if (last >= 0 && offset + (ac - 1) >= x->size && !x->swapped) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    swap_words((unsigned char *)*x->data, x->size);
#endif
    x->swapped = 1;
  }
}

void picture_getpictdata(t_qpicture *x, t_handle *h, long *size) {
  if (h) *h = x->data;
  if (size) *size = x->size;
}

void release_pixels(void *p) { sysmem_freeptr(p); }

/* the picture drawn over a solid background; false with the reason */
bool draw_on(t_qpicture *x, t_jsurface *s, double shade, std::string *why) {
  t_jgraphics *g = jgraphics_create(s);
  if (!g) return false;
  jgraphics_set_source_rgba(g, shade, shade, shade, 1);
  jgraphics_paint(g);
  bool ok = zek::pict_draw((const unsigned char *)*x->data, (size_t)x->size * 4, g, why);
  jgraphics_destroy(g);
  return ok;
}

void picture_getpictsurface(t_qpicture *x, t_jsurface **out) {
  if (!out) return;
  *out = nullptr;
  zek::PictFrame f{};
  if (!x->data || !zek::pict_frame((const unsigned char *)*x->data, (size_t)x->size * 4, &f)) {
    object_error((t_object *)x, "getpictsurface: no picture data");
    return;
  }
  long w = f.right - f.left, h = f.bottom - f.top;
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
    object_error((t_object *)x, "getpictsurface: bad picture frame %ld x %ld", w, h);
    return;
  }
  t_jsurface *white = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
  t_jsurface *black = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
  std::string why;
  bool ok = white && black && draw_on(x, white, 1, &why) && draw_on(x, black, 0, &why);
  unsigned char *pixels = nullptr;
  long stride = w * 4;
  if (ok && (pixels = (unsigned char *)sysmem_newptr(stride * h))) {
    long ws = 0, ks = 0, ps = 0;
    unsigned char *wp = jgraphics_image_surface_lockpixels_readonly(white, 0, 0, w, h, &ws, &ps);
    unsigned char *kp = jgraphics_image_surface_lockpixels_readonly(black, 0, 0, w, h, &ks, &ps);
    for (long j = 0; wp && kp && j < h; j++) {
      const unsigned char *wr = wp + j * ws, *kr = kp + j * ks;
      unsigned char *o = pixels + j * stride;
      for (long i = 0; i < w; i++, wr += 4, kr += 4, o += 4) {
        /* what the picture covers shows as the difference of the two backgrounds */
        unsigned alpha = (unsigned)(kr[2] - wr[2] - 1) & 255;
        for (int c = 0; c < 3; c++) {
          if (wr[2] != kr[2])
            o[c] = alpha ? (unsigned char)((((long)alpha + wr[c] + kr[c] - 255) * 256) / (2 * (long)alpha))
                         : (unsigned char)127;
          else
            o[c] = wr[c];
        }
        o[3] = (unsigned char)alpha;
      }
    }
    if (wp) jgraphics_image_surface_unlockpixels_readonly(white, wp);
    if (kp) jgraphics_image_surface_unlockpixels_readonly(black, kp);
    if (!wp || !kp) ok = false;
  }
  if (white) jgraphics_surface_destroy(white);
  if (black) jgraphics_surface_destroy(black);
  if (!ok) {
    sysmem_freeptr(pixels);
    object_error((t_object *)x, "getpictsurface: %s", why.empty() ? "cannot draw the picture" : why.c_str());
    return;
  }
  *out = jgraphics_image_surface_create_for_data_premult(pixels, JGRAPHICS_FORMAT_ARGB32, w, h, stride,
                                                         release_pixels, pixels);
  if (!*out) sysmem_freeptr(pixels);
}

void picture_free(t_qpicture *x) {
  if (gensym("#K")->s_thing == (t_object *)x) gensym("#K")->s_thing = nullptr;
  if (x->data) sysmem_freehandle(x->data);
}

}  // namespace

extern "C" void picture_initclass(void) {
  if (s_class) return;
  t_class *c = class_new("picture", (method)qpicture_new, (method)picture_free, sizeof(t_qpicture), nullptr,
                         ATOM_VARIABLE, 0);
  class_addmethod(c, (method)picture_replace, "replace", ATOM_LONG, 0);
  class_addmethod(c, (method)picture_set, "set", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)picture_getpictdata, "getpictdata", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)picture_getpictsurface, "getpictsurface", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), c);
  s_class = c;
}

extern "C" void *qpicture_new(t_symbol *, long, t_atom *) {
  picture_initclass();
  auto *x = (t_qpicture *)object_alloc(s_class);
  if (!x) return nullptr;
  x->data = nullptr;
  x->size = 0;
  x->swapped = 0;
  gensym("#K")->s_thing = (t_object *)x;
  return x;
}
