/* Image import: a still or a movie frame at a chosen time drawn into an
   offscreen 32-bit image, its box set by the options' scale mode.  Files
   inside collectives are read through a temporary copy, deleted after.
   The first error is the one reported.  Main thread. */
#include "zek/zek_qtimage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "builtins/qtimage_frames.h"
#include "zek/zek.h"
#include "zek/zek_filewatch.h"

namespace {

// Turns a picture file into pixels in a native image, or reports its natural size. qtimage_open
// resolves the path, reads one frame as BGRA, asks box_for where it goes and lets draw_into scale
// and reorder the bytes; the options come from a t_qti_extra block filled through the qti_extra
// accessors. Both entry points remove the temporary copy after reading, so its name has to survive
// until then. qtimage_getrect makes its copy with handle2tempfile, while qtimage_open has the path
// layer make one.
constexpr uint32_t FORMAT_BGRA = ZEK_FOURCC('B', 'G', 'R', 'A');
constexpr t_fourcc TYPE_PICT = ZEK_FOURCC('P', 'I', 'C', 'T');
enum { PICT_HEADER = 512, TEMP_TRIES = 10000, FIXED_ONE = 65536 };

t_qti_extra *cast(void *x) { return (t_qti_extra *)x; }

/* the file's full path in slash form, copying a collective's entry to a
   temporary file first (*temp names it then) */
short full_path(const char *name, short path, std::string *out, std::string *temp, short *tempid) {
  char potential[ZEK_PATH_CHARS], conformed[ZEK_PATH_CHARS];
  const char *file = name;
  short folder = path;
  char tempname[ZEK_PATH_CHARS] = "";
  if (path > 0) {
    // *temp is filled only once the copy exists, and before the later steps that can fail, so the
    // caller can delete the copy even when this returns -1.
    if (path_copytotempfile(path, name, tempid, tempname)) return -1;
    *temp = tempname;
    file = tempname;
    folder = *tempid;
  }
  if (path_topotentialname(folder, file, potential, 0)) return -1;
  if (path_nameconform(potential, conformed, 3, 5)) return -1;
  *out = conformed;
  return 0;
}

/* the box the picture goes in: (left, top, right, bottom) */
struct Box {
  int left, top, right, bottom;
};

// Falls back to the natural size when there are no options, the mode is another value, or the data
// its mode needs is null, such as image bounds without an image.
Box box_for(const t_qti_extra *o, int w, int h, const t_sketch_native_image *given) {
  Box b = {0, 0, w, h};
  if (!o) return b;
  if (o->scalemode == QTI_SCALEMODE_RECT && o->rect) {
    b = {o->rect->left, o->rect->top, o->rect->right, o->rect->bottom};
  } else if (o->scalemode == QTI_SCALEMODE_IMAGEBOUNDS && given) {
    b = {0, 0, given->width, given->height};
  } else if (o->scalemode == QTI_SCALEMODE_MATRIX && o->matrix) {
    /* scale and translation: the rows are (a b u) (c d v) (tx ty w) */
    double a = o->matrix[0] / (double)FIXED_ONE, d = o->matrix[4] / (double)FIXED_ONE;
    double tx = o->matrix[6] / (double)FIXED_ONE, ty = o->matrix[7] / (double)FIXED_ONE;
    b = {(int)tx, (int)ty, (int)(tx + a * w), (int)(ty + d * h)};
  }
  return b;
}

/* the frame scaled into the box of the image, in the image's byte order */
void draw_into(t_sketch_native_image *im, const zek::QtiFrame &f, const Box &b, uint32_t format, bool keepalpha) {
  if (b.left == 0 && b.top == 0 && b.right == f.width && b.bottom == f.height && im->width == f.width &&
      im->height == f.height) {
    /* at the natural size: the bytes reordered, no drawing */
    for (int y = 0; y < f.height; y++) {
      const uint8_t *s = &f.bgra[(size_t)y * (size_t)f.width * 4];
      // Rows advance by rowstride, which may be larger than width * 4; the frame's own rows are
      // packed.
      uint8_t *p = im->data + (size_t)y * (size_t)im->rowstride;
      for (int x = 0; x < f.width; x++, s += 4, p += 4) {
        uint8_t a = keepalpha ? s[3] : 255;
        if (!a) {
          std::memset(p, 0, 4); /* as drawing leaves a clear pixel */
        } else if (format == FORMAT_BGRA) {
          p[0] = s[0], p[1] = s[1], p[2] = s[2], p[3] = a;
        } else {
          // Any format other than BGRA is written as A, R, G, B: source bytes 10 20 30 255 become
          // 255 30 20 10.
          p[0] = a, p[1] = s[2], p[2] = s[1], p[3] = s[0];
        }
      }
    }
    return;
  }
  juce::Image src(juce::Image::ARGB, f.width, f.height, false);
  {
    juce::Image::BitmapData bits(src, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < f.height; y++)
      for (int x = 0; x < f.width; x++) {
        const uint8_t *p = &f.bgra[((size_t)y * (size_t)f.width + (size_t)x) * 4];
        bits.setPixelColour(x, y, juce::Colour(p[2], p[1], p[0], p[3]));
      }
  }
  // Starts clear, and the copy below covers the whole image, not just the box. Pixels outside the
  // box therefore replace what a given image held: zero when alpha is kept, opaque black
  // otherwise.
  juce::Image dst(juce::Image::ARGB, im->width, im->height, true);
  {
    juce::Graphics g(dst);
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    g.drawImage(src, b.left, b.top, b.right - b.left, b.bottom - b.top, 0, 0, f.width, f.height);
  }
  juce::Image::BitmapData bits(dst, juce::Image::BitmapData::readOnly);
  for (int y = 0; y < im->height; y++) {
    uint8_t *row = im->data + (size_t)y * (size_t)im->rowstride;
    for (int x = 0; x < im->width; x++) {
      // getPixelColour returns the colour with its premultiplication undone, so the bytes stored
      // are straight alpha, like those of the direct copy above.
      juce::Colour c = bits.getPixelColour(x, y);
      uint8_t a = keepalpha ? c.getAlpha() : 255;
      uint8_t *p = row + (size_t)x * 4;
      if (format == FORMAT_BGRA) {
        p[0] = c.getBlue(), p[1] = c.getGreen(), p[2] = c.getRed(), p[3] = a;
      } else {
        p[0] = a, p[1] = c.getRed(), p[2] = c.getGreen(), p[3] = c.getBlue();
      }
    }
  }
}

// Starts at byte 3, the alpha of the first BGRA pixel. A channel that is zero throughout counts as
// unused, and the image then gets alpha 255 instead of coming out invisible.
bool any_alpha(const zek::QtiFrame &f) {
  for (size_t i = 3; i < f.bgra.size(); i += 4)
    if (f.bgra[i]) return true;
  return false;
}

}  // namespace

extern "C" void *qti_extra_new(void) {
  auto *x = (t_qti_extra *)sysmem_newptrclear(sizeof(t_qti_extra));
  if (!x) return nullptr;
  // Either allocation may fail without failing the whole block: the accessors return -1 for a null
  // matrix or rect, and box_for ignores the mode that needs it.
  x->matrix = (int32_t *)sysmem_newptrclear(9 * sizeof(int32_t));
  x->rect = (t_qti_rect *)sysmem_newptrclear(sizeof(t_qti_rect));
  // The identity in rows of three: entries 0, 4 and 8 are the diagonal. Everything else starts at
  // zero, including the time.
  if (x->matrix) x->matrix[0] = x->matrix[4] = x->matrix[8] = FIXED_ONE;
  x->pixelformat = QTI_PIXELFORMAT_ARGB;
  return x;
}

extern "C" void qti_extra_free(void *extra) {
  t_qti_extra *x = cast(extra);
  if (!x) return;
  sysmem_freeptr(x->matrix);
  sysmem_freeptr(x->rect);
  sysmem_freeptr(x);
}

extern "C" long qti_extra_scalemode_get(void *e, long *mode) {
  if (!e || !mode) return -1;
  *mode = cast(e)->scalemode;
  return 0;
}
extern "C" long qti_extra_scalemode_set(void *e, long mode) {
  if (!e) return -1;
  // Stored unchecked; box_for treats a mode it does not know as natural size.
  cast(e)->scalemode = (int32_t)mode;
  return 0;
}
extern "C" long qti_extra_matrix_get(void *e, int32_t *m) {
  if (!e || !m || !cast(e)->matrix) return -1;
  std::memcpy(m, cast(e)->matrix, 9 * sizeof(int32_t));
  return 0;
}
extern "C" long qti_extra_matrix_set(void *e, const int32_t *m) {
  if (!e || !m || !cast(e)->matrix) return -1;
  std::memcpy(cast(e)->matrix, m, 9 * sizeof(int32_t));
  return 0;
}
extern "C" long qti_extra_rect_get(void *e, t_qti_rect *r) {
  if (!e || !r || !cast(e)->rect) return -1;
  *r = *cast(e)->rect;
  return 0;
}
extern "C" long qti_extra_rect_set(void *e, const t_qti_rect *r) {
  if (!e || !r || !cast(e)->rect) return -1;
  *cast(e)->rect = *r;
  return 0;
}
extern "C" long qti_extra_time_get(void *e, double *ms) {
  if (!e || !ms) return -1;
  *ms = cast(e)->time;
  return 0;
}
extern "C" long qti_extra_time_set(void *e, double ms) {
  if (!e) return -1;
  cast(e)->time = ms;
  return 0;
}
extern "C" long qti_extra_pixelformat_get(void *e, uint32_t *f) {
  if (!e || !f) return -1;
  *f = cast(e)->pixelformat;
  return 0;
}
extern "C" long qti_extra_pixelformat_set(void *e, uint32_t f) {
  // Zero is refused because qtimage_open reads it as no choice made and uses ARGB.
  if (!e || !f) return -1;
  cast(e)->pixelformat = f;
  return 0;
}
extern "C" long qti_extra_flags_get(void *e, long *flags) {
  if (!e || !flags) return -1;
  *flags = cast(e)->flags;
  return 0;
}
extern "C" long qti_extra_flags_set(void *e, long flags) {
  if (!e) return -1;
  cast(e)->flags = (int32_t)flags;
  return 0;
}

// *image works both ways: a non-null image is drawn into and stays the caller's, while null asks
// for a new one that the caller then owns. When the file cannot be read, *image keeps its value.
extern "C" short qtimage_open(char *name, short path, void **image, void *extra) {
  if (!name || !image) return -1;
  t_qti_extra *o = cast(extra);
  uint32_t format = o && o->pixelformat ? o->pixelformat : (uint32_t)QTI_PIXELFORMAT_ARGB;
  std::string file, temp;
  short tempid = 0;
  if (full_path(name, path, &file, &temp, &tempid)) {
    if (!temp.empty()) path_deletefile(temp.c_str(), tempid);
    return -1;
  }
  zek::QtiFrame frame;
  short err = (short)zek::qti_read_frame(file, o ? o->time : 0, &frame);
  auto *given = (t_sketch_native_image *)*image;
  bool made = false;
  if (!err) {
    Box b = box_for(o, frame.width, frame.height, given);
    if (!given) {
      /* the box moved to the origin */
      int w = std::max(1, std::max(b.right, b.left)), h = std::max(1, std::max(b.bottom, b.top));
      // Reaches from the origin to the box's far edges, so the box (10, 20, 110, 70) gives an
      // image of 110 by 70 with the picture at its offset inside. The floor of 1 covers empty or
      // negative boxes.
      given = sketch_native_image_new(w, h);
      if (!given) err = zek::QTI_ERR_MEMORY;
      else made = true;
      if (given) {
        given->format = format;
        std::memset(given->data, 0, (size_t)given->rowstride * (size_t)given->height);
      }
    }
    if (!err) {
      // Alpha is kept only for the two known 32-bit layouts, and only if the source has an alpha
      // channel that is actually used.
      bool keep = (format == QTI_PIXELFORMAT_ARGB || format == FORMAT_BGRA) && frame.depth32 && any_alpha(frame);
      draw_into(given, frame, b, format, keep);
      *image = given;
    }
  }
  if (err && made) {
    sketch_native_image_free(given);
    *image = nullptr;
  }
  if (!temp.empty()) path_deletefile(temp.c_str(), tempid);
  return err;
}

extern "C" short qtimage_getrect(char *name, short path, t_qti_rect *rect) {
  if (!name || !rect) return -1;
  std::string file;
  std::string temp;
  short err = 0;
  if (path > 0) {
    /* the entry's bytes into a temporary file of its type */
    t_fileinfo info;
    t_filehandle fh = nullptr;
    t_handle h = nullptr;
    // Each step runs only while err is 0, but the file and the handle are released on their own
    // tests, so a failure halfway still closes and frees what was obtained.
    err = path_fileinfo(name, path, &info);
    if (!err) err = path_opensysfile(name, path, &fh, PATH_READ_PERM);
    if (!err && fh) err = (short)sysfile_readtohandle(fh, &h);
    if (fh) sysfile_close(fh);
    std::vector<char> made(ZEK_PATH_CHARS, 0);
    if (!err && h) err = handle2tempfile(made.data(), (long)made.size(), info.type, h, name);
    else if (!err) err = -1;
    if (h) sysmem_freehandle(h);
    if (!err) temp = file = made.data();
  } else {
    char potential[ZEK_PATH_CHARS], conformed[ZEK_PATH_CHARS];
    err = path_topotentialname(path, name, potential, 0);
    if (!err) err = path_nameconform(potential, conformed, 3, 5);
    if (!err) file = conformed;
  }
  int w = 0, h = 0;
  if (!err) err = (short)zek::qti_natural_size(file, &w, &h);
  // The height comes before the width: a 320 by 240 picture gives {0, 0, 240, 320}. The casts to
  // short hold because qti_natural_size refuses sides over 16384.
  if (!err) *rect = {0, 0, (short)h, (short)w};
  /* the first error is the answer: a failed open is never hidden by a good deletion */
  if (!temp.empty() && unlink(temp.c_str()) != 0 && !err) err = -1;
  return err;
}

// Writes the handle's bytes to a new file in the temporary folder and puts its path in out. On
// success the caller owns the file and must delete it; on failure nothing is left behind once the
// file was created, barring a failed unlink. The handle remains the caller's.
extern "C" short handle2tempfile(char *out, long outsize, t_fourcc type, t_handle h, const char *name) {
  if (!out || outsize <= 0 || !h) return -1;
  char folder[ZEK_PATH_CHARS], conformed[ZEK_PATH_CHARS];
  short temp = path_tempfolder();
  if (!temp || path_topotentialname(temp, "", folder, 0) || path_nameconform(folder, conformed, 3, 5)) return -1;
  std::string base = conformed;
  if (!base.empty() && base.back() != '/') base += '/';
  // The last extension is carried over, so "a.tar.gz" yields a name like "zekqti1-tmp.gz".
  const char *dot = name ? std::strrchr(name, '.') : nullptr;
  std::string suffix = dot ? dot : "";
  long size = sysmem_handlesize(h);
  for (long n = 1; n <= TEMP_TRIES; n++) {
    char leaf[ZEK_FILENAME_CHARS];
    std::snprintf(leaf, sizeof leaf, "zekqti%ld-tmp%s", n, suffix.c_str());
    std::string path = base + leaf;
    /* exclusively: a name that exists belongs to someone else */
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Only a taken name moves on to the next number; any other error would repeat, so it ends
      // the search.
      if (errno == EEXIST) continue;
      return -1;
    }
    bool ok = true;
    // Loops because write may accept fewer bytes than asked. Once ok is false, later calls do
    // nothing, so the result needs checking just once, after close.
    auto put = [&](const void *p, size_t len) {
      const char *c = (const char *)p;
      while (ok && len) {
        ssize_t w = write(fd, c, len);
        if (w <= 0) ok = false;
        else c += w, len -= (size_t)w;
      }
    };
    // A PICT file begins with a 512-byte header ahead of the picture data, so blank bytes are
    // written in its place.
    if (type == TYPE_PICT) {
      char zeros[PICT_HEADER] = {};
      put(zeros, sizeof zeros);
    }
    if (size > 0) put(*h, (size_t)size);
    if (close(fd) != 0) ok = false;
    // The >= leaves room for the terminator: a buffer of 20 takes a path of at most 19 characters.
    if (!ok || (long)path.size() >= outsize) {
      unlink(path.c_str());
      return -1;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 0;
  }
  return -1;
}
