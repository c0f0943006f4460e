/* Image surfaces as pictures: decoded from files, memory and bundle
   resources, wrapped around the caller's pixels, shared per file, written
   as PNG or JPEG, and read, written, scrolled and drawn. */
#include "graphics/drawing/direct_pixels.h"
#include "graphics/drawing/jgraphics_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "files/io/fileops_private.h"
#include "files/io/picture_header.h"
#include "files/paths/pathname_private.h"
#include "graphics/text/nativetext.h"
#include "zek/zek_filewatch.h"
#include "zek/zek_hashtab.h"
#include "zek/zek_path.h"
#include "zek/zek_post.h"
#include "zek/zek_symbol.h"
#include "zek/zek_sysmem.h"


namespace {

// Both limits are inclusive: 32768 x 8192 at 4 bytes a pixel is exactly 2^30 bytes and passes, one
// more row is refused.
constexpr long MAX_SIDE = 32768;
constexpr uint64_t MAX_BYTES = 1ull << 30;

// Bytes per pixel for a format number. It has to agree with juce_format: a number that is neither
// 0 nor 1 counts as one byte, as it becomes SingleChannel there.
int pixel_stride(long format) { return format == 0 ? 4 : format == 1 ? 3 : 1; }

juce::Image::PixelFormat juce_format(long format) {
  if (format == JGRAPHICS_FORMAT_ARGB32) return juce::Image::ARGB;
  if (format == JGRAPHICS_FORMAT_RGB24) return juce::Image::RGB;
  return juce::Image::SingleChannel;
}

/* Pixels the caller owns: deleting the last image over them calls the
   caller's release and never frees them. */
class ExternalDataImage : public juce::ImagePixelData {
 public:
  // Nothing is copied here, so the caller's memory has to stay valid until the release is called.
  // That happens when the last toolkit image sharing this object goes, which can be later than the
  // surface's own end.
  ExternalDataImage(juce::Image::PixelFormat f, int w, int h, unsigned char *d, int line, int pixel,
                    t_jsurface_release rel, void *arg)
      : juce::ImagePixelData(f, w, h), data(d), release(rel), release_arg(arg), line_stride(line),
        pixel_stride(pixel) {}
  ~ExternalDataImage() override {
    if (release) release(release_arg);
  }
  // Drawing through this context writes straight into the caller's memory. The change message goes
  // out first, so that whatever listens to this pixel data learns that its copy is stale.
  std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override {
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(*this));
  }
  void initialiseBitmapData(juce::Image::BitmapData &b, int x, int y,
                            juce::Image::BitmapData::ReadWriteMode mode) override {
    // Byte position of pixel (x, y): with 4-byte pixels and rows of 100 bytes, (2, 3) lies at 2*4
    // + 3*100 = 308. The line stride stays that of the whole image even for a small section.
    size_t offset = (size_t)x * (size_t)pixel_stride + (size_t)y * (size_t)line_stride;
    b.data = data + offset;
    b.size = (size_t)height * (size_t)line_stride - offset;
    b.pixelFormat = pixelFormat;
    b.lineStride = line_stride;
    b.pixelStride = pixel_stride;
    if (mode != juce::Image::BitmapData::readOnly) sendDataChangeMessage();
  }
  /* a copy is the toolkit's own image: the caller's memory is not shared */
  juce::ImagePixelData::Ptr clone() override {
    // The copy may pad its rows differently from the caller, so it is filled row by row, taking
    // the pixels of each row and leaving out the caller's padding.
    juce::Image copy(pixelFormat, width, height, false);
    juce::Image::BitmapData dst(copy, juce::Image::BitmapData::writeOnly);
    for (int row = 0; row < height; ++row)
      memcpy(dst.getLinePointer(row), data + (size_t)row * (size_t)line_stride,
             (size_t)width * (size_t)pixel_stride);
    return copy.getPixelData();
  }
  std::unique_ptr<juce::ImageType> createType() const override {
    return std::make_unique<juce::SoftwareImageType>();
  }

  unsigned char *data;
  t_jsurface_release release;
  void *release_arg;

 private:
  int line_stride, pixel_stride;
};

/* the size from the header before anything is decoded: nothing of a
   size the file only claims is allocated */
juce::Image decode(const void *data, size_t size) {
  const auto *bytes = (const unsigned char *)data;
  t_picture_header header;
  if (!data || size == 0 || !picture_header_read(bytes, size, &header)) return {};
  // Checked at 4 bytes a pixel whatever the picture's own depth, so the limit also covers a later
  // conversion to ARGB.
  if (!jgraphics_image_size_ok("jgraphics_image_surface_create_from_filedata", header.width, header.height, 4))
    return {};
  if (header.format == PICTURE_PNG) return jgraphics_decode_png(bytes, size);
  if (header.format == PICTURE_JPEG) return jgraphics_decode_jpeg(bytes, size);
  // Whatever is neither PNG nor JPEG goes to the GIF decoder. If picture_header_read learns
  // another format, it needs a branch of its own above this line.
  return jgraphics_decode_gif(bytes, size);
}

// Draws the picture onto a cleared ARGB image. An invalid image comes back as it is, so the result
// of decode can be passed in untested; an ARGB one is returned as another handle on the same
// pixels.
juce::Image with_alpha(const juce::Image &im) {
  if (!im.isValid() || im.getFormat() == juce::Image::ARGB) return im;
  juce::Image argb(juce::Image::ARGB, im.getWidth(), im.getHeight(), true);
  juce::Graphics g(argb);
  g.setOpacity(1.0f);
  g.drawImageAt(im, 0, 0);
  return argb;
}

// The new handle shares the pixels by reference count, so nothing large is copied. The surface
// owns the handle and deletes it at the end.
t_jsurface *surface_from(const juce::Image &im) {
  if (!im.isValid()) return nullptr;
  return jgraphics_image_surface_create_from_juce_image(new juce::Image(im));
}

// Writing a PNG passes potential as true, since its target need not exist yet; resolve_file passes
// false for a file that is to be read.
bool native_name(short path, const char *name, bool potential, std::string *out) {
  char pathname[ZEK_PATH_CHARS];
  short err = potential ? path_topotentialname(path, name, pathname, 0) : path_topathname(path, name, pathname);
  if (err) return false;
  return pathname_tonative(pathname, out);
}

bool read_whole(const std::string &file, std::string *bytes) {
  FILE *f = fopen(file.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  bytes->clear();
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
    bytes->append(buf, n);
    // Tested after each block, so an oversized file costs at most one block beyond the limit in
    // memory. The bytes gathered so far stay in the string, but the result is false. An empty file
    // reads as success with no bytes.
    if (bytes->size() > MAX_BYTES) break;
  }
  bool ok = !ferror(f) && bytes->size() <= MAX_BYTES;
  fclose(f);
  return ok;
}

/* A file name resolved to a native path, through a temporary copy when the
   file is inside a collective. */
struct ResolvedFile {
  std::string native;
  char name[2048] = "";
  short path = 0;
  // Set when name and path point at a temporary copy. Whoever called resolve_file then deletes
  // that copy, after the last read.
  bool temp = false;
};

bool resolve_file(const char *who, const char *name, short path, ResolvedFile *r) {
  snprintf(r->name, sizeof r->name, "%s", name ? name : "");
  r->path = path;
  if (path > 0) {
    short tmpid = 0;
    char tmpname[ZEK_PATH_CHARS] = "";
    if (path_copytotempfile(path, r->name, &tmpid, tmpname) != 0) {
      error("%s: unable to write temp file", who);
      return false;
    }
    // From here on name and path describe the copy, so the native path below, and any later use by
    // the caller, refers to it and not to the collective.
    snprintf(r->name, sizeof r->name, "%s", tmpname);
    r->path = tmpid;
    r->temp = true;
  }
  if (!native_name(r->path, r->name, false, &r->native)) {
    error("%s: can't get pathname", who);
    return false;
  }
  return true;
}

// Surfaces by the symbol made from name and path. Null until the first referenced load, which is
// why jgraphics_image_cache_forget tests it.
t_hashtab *image_cache = nullptr;

/* Locks in progress, by the pointer handed out. */
std::map<unsigned char *, std::unique_ptr<juce::Image::BitmapData>> &locks() {
  // An entry keeps its BitmapData alive between lock and unlock. Erasing the entry destroys that
  // object, and this is what ends the access to the pixels.
  static std::map<unsigned char *, std::unique_ptr<juce::Image::BitmapData>> m;
  return m;
}

unsigned char *lock(t_jsurface *s, long x, long y, long w, long h, long *line, long *pixel,
                    juce::Image::BitmapData::ReadWriteMode mode) {
  if (!s || !s->image) return nullptr;
  // The request is cut to the image, and the pointer handed out is the corner of what remains.
  // Asking for x = -10 and width 50 gives a pointer to column 0 with 40 usable columns; the caller
  // is not told the smaller size and has to work it out.
  juce::Rectangle<int> r =
      juce::Rectangle<int>((int)x, (int)y, (int)w, (int)h).getIntersection(s->image->getBounds());
  if (r.isEmpty()) return nullptr;
  auto bd = std::make_unique<juce::Image::BitmapData>(*s->image, r.getX(), r.getY(), r.getWidth(),
                                                      r.getHeight(), mode);
  if (line) *line = bd->lineStride;
  if (pixel) *pixel = bd->pixelStride;
  // The address is read before the move below, which leaves bd empty. It is also the key of the
  // entry.
  unsigned char *p = bd->data;
  locks()[p] = std::move(bd);
  return p;
}

// Finds the lock by address alone, so it needs the very pointer that lock returned; one moved
// along the row matches no entry and ends nothing.
void unlock(unsigned char *data) {
  if (data) locks().erase(data);
}

/* The PNG with a physical pixel size chunk after the header chunk. */
void insert_phys(juce::MemoryBlock &png, long dpi) {
  if (png.getSize() < 33) return;
  // Dots per inch to pixels per metre, rounded: 72 dpi gives 72 * 39.3700787 = 2834.6, stored as
  // 2835.
  uint32_t ppm = (uint32_t)std::lround((double)dpi * 39.3700787);
  unsigned char chunk[21];
  auto put32 = [](unsigned char *p, uint32_t v) {
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
  };
  // The length field counts only the data: two 4-byte densities and the unit byte make 9. With
  // length, type and checksum the chunk comes to 21 bytes.
  put32(chunk, 9);
  memcpy(chunk + 4, "pHYs", 4);
  put32(chunk + 8, ppm);
  put32(chunk + 12, ppm);
  chunk[16] = 1; /* metre */
  // The checksum covers type and data, 4 + 9 = 13 bytes, and leaves out the length field. It has
  // to come after the fields above are filled in.
  put32(chunk + 17, (uint32_t)crc32(crc32(0, nullptr, 0), chunk + 4, 13));
  png.insert(chunk, sizeof chunk, 33); /* signature 8 + IHDR 25 */
}

// Type 0 is PNG and 1 is JPEG; another number fails. The image is used untested, so callers check
// s and s->image first.
bool encode(t_jsurface *s, long type, juce::MemoryBlock *out) {
  // The stream replaces what the block held. The block is trimmed to the bytes written when the
  // stream is destroyed, so its size is right only after the return.
  juce::MemoryOutputStream stream(*out, false);
  if (type == 0) return juce::PNGImageFormat().writeImageToStream(*s->image, stream);
  if (type == 1) return juce::JPEGImageFormat().writeImageToStream(*s->image, stream);
  return false;
}


// jgraphics_getfiletypes hands out this very array and gives its length as a literal 34, so an
// added or removed entry has to be matched there.
long file_types[34] = {
    ZEK_FOURCC('M', 'o', 'o', 'V'), ZEK_FOURCC('s', 'o', 'o', 'V'), ZEK_FOURCC('T', 'V', 'e', 'x'),
    ZEK_FOURCC('M', 'P', 'G', ' '), ZEK_FOURCC('M', 'P', 'E', 'G'), ZEK_FOURCC('V', 'f', 'W', ' '),
    ZEK_FOURCC('d', 'v', 'c', '!'), ZEK_FOURCC('F', 'L', 'I', ' '), ZEK_FOURCC('G', 'I', 'F', 'f'),
    ZEK_FOURCC('B', 'I', 'N', 'A'), ZEK_FOURCC('q', 'm', 'e', 'd'), ZEK_FOURCC('C', 'a', 'c', 'h'),
    ZEK_FOURCC('S', 'W', 'F', 'L'), ZEK_FOURCC('R', 'T', 'S', 'P'), ZEK_FOURCC('S', 'D', 'P', ' '),
    ZEK_FOURCC('S', 'w', 'a', 'T'), ZEK_FOURCC('.', 'S', 'M', 'I'), ZEK_FOURCC('J', 'P', 'E', 'G'),
    ZEK_FOURCC('3', 'D', 'M', 'F'), ZEK_FOURCC('M', 'P', 'G', 'v'), ZEK_FOURCC('M', 'P', 'G', 'x'),
    ZEK_FOURCC('B', 'M', 'P', ' '), ZEK_FOURCC('8', 'B', 'P', 'S'), ZEK_FOURCC('P', 'N', 'G', 'f'),
    ZEK_FOURCC('P', 'N', 'G', ' '), ZEK_FOURCC('q', 'd', 'g', 'x'), ZEK_FOURCC('q', 't', 'i', 'f'),
    ZEK_FOURCC('S', 'G', 'I', ' '), ZEK_FOURCC('T', 'P', 'I', 'C'), ZEK_FOURCC('T', 'I', 'F', 'F'),
    ZEK_FOURCC('F', 'L', 'I', ' '), ZEK_FOURCC('P', 'I', 'C', 'S'), ZEK_FOURCC('P', 'I', 'C', 'T'),
    ZEK_FOURCC('s', 'v', 'g', ' ')};

/* A scaled ARGB section drawn straight into an ARGB target with bilinear
   filtering (edges repeat), when the graphics only translates: the
   toolkit's general transformed fill is several times slower. */
bool fast_scaled_draw(juce::Graphics &gr, const juce::Image &src, juce::Rectangle<int> s, juce::Rectangle<int> d) {
  // The loops below read source pixels with no bounds check, so the section must lie wholly inside
  // the image. A false answer here means nothing was drawn and the caller takes the general path.
  if (src.getFormat() != juce::Image::ARGB || s.isEmpty() || d.isEmpty() ||
      !src.getBounds().contains(s))
    return false;
  zek::NativeGraphics ng(gr);
  // A picture drawn onto itself is refused too: rows already written would be read again as
  // source.
  if (!ng.getNativeContext() || ng.image.getFormat() != juce::Image::ARGB ||
      ng.image.getPixelData() == src.getPixelData())
    return false;
  const juce::AffineTransform &t = ng.transform;
  // A scale, a rotation or a shift by part of a pixel goes to the general path. What is left is a
  // whole-pixel move, which is simply added to d.
  if (t.mat00 != 1 || t.mat11 != 1 || t.mat01 != 0 || t.mat10 != 0 || t.mat02 != (int)t.mat02 || t.mat12 != (int)t.mat12)
    return false;
  d.translate((int)t.mat02, (int)t.mat12);
  const uint32_t alpha = ng.colour.getAlpha();
  // Fully transparent counts as done: true keeps the caller from drawing it again the slow way.
  if (alpha == 0) return true;
  // Maps 0..255 onto 0..256 so that a shift by 8 can replace a division by 255: 255 becomes 256
  // and leaves values unchanged, 128 becomes 129, 127 stays.
  const uint32_t a256 = alpha + (alpha >> 7);
  juce::Image::BitmapData sb(src, juce::Image::BitmapData::readOnly);
  juce::Image::BitmapData db(ng.image, juce::Image::BitmapData::readWrite);
  // Source steps in 16.16 fixed point: 100 source pixels over 200 target pixels give 32768, half a
  // pixel each. 64 bits are needed, as position 32768 shifted by 16 already exceeds an int.
  const int64_t stepx = ((int64_t)s.getWidth() << 16) / d.getWidth();
  const int64_t stepy = ((int64_t)s.getHeight() << 16) / d.getHeight();
  // Lines up pixel centres rather than left edges. With a step of 32768 the first position is
  // -16384 (clamped to the edge), the next 16384, a quarter of the way from source pixel 0 to 1.
  const int64_t sx0 = ((int64_t)s.getX() << 16) + stepx / 2 - 32768;
  const int64_t sy0 = ((int64_t)s.getY() << 16) + stepy / 2 - 32768;
  // The clamp runs from the first to the last pixel of the section, not of the image, so
  // neighbours outside the section never bleed into its edges.
  const int64_t minx = (int64_t)s.getX() << 16, maxx = (int64_t)(s.getRight() - 1) << 16;
  const int64_t miny = (int64_t)s.getY() << 16, maxy = (int64_t)(s.getBottom() - 1) << 16;
  /* the source columns and weights of every target column, once */
  struct Column {
    int x0, x1;
    uint32_t w;
  };
  std::vector<Column> cols((size_t)d.getWidth());
  for (int i = 0; i < d.getWidth(); ++i) {
    int64_t fx = juce::jlimit(minx, maxx, sx0 + (int64_t)i * stepx);
    int x0 = (int)(fx >> 16);
    // The weight is the top 8 bits of the fraction: position 16384 gives x0 = 0 and w = 64. At the
    // last column x1 falls back on x0, so no pixel beyond the section is read.
    cols[(size_t)i] = {x0, juce::jmin(x0 + 1, s.getRight() - 1), (uint32_t)((fx >> 8) & 255)};
  }
  /* two channels per word: red and blue, alpha and green */
  const uint32_t M = 0x00ff00ff;
  // A channel times weights that add up to 256 is at most 255 * 256 = 65280, which fits its 16
  // bits, so neighbours in a word do not carry into each other. Blending 0 and 200 at weight 64
  // gives 200 * 64 >> 8 = 50.
  auto lerp = [M](uint32_t p, uint32_t q, uint32_t w) {
    uint32_t rb = ((p & M) * (256 - w) + (q & M) * w) >> 8 & M;
    uint32_t ag = (((p >> 8) & M) * (256 - w) + ((q >> 8) & M) * w) >> 8 & M;
    return rb | ag << 8;
  };
  /* the vertical blend of a source row pair, once per target row: an
     enlarged picture reads each source column for several targets */
  std::vector<uint32_t> blended((size_t)s.getWidth());
  for (auto r : ng.clip) {
    r = r.getIntersection(d);
    if (r.isEmpty()) continue;
    // Source columns never decrease from left to right, so the two ends of the clipped span bound
    // what this rectangle reads; only these columns are blended.
    const int first = cols[(size_t)(r.getX() - d.getX())].x0, last = cols[(size_t)(r.getRight() - 1 - d.getX())].x1;
    uint32_t *v = blended.data() - s.getX();
    for (int y = r.getY(); y < r.getBottom(); ++y) {
      int64_t fy = juce::jlimit(miny, maxy, sy0 + (int64_t)(y - d.getY()) * stepy);
      int y0 = (int)(fy >> 16), y1 = juce::jmin(y0 + 1, s.getBottom() - 1);
      uint32_t wy = (uint32_t)((fy >> 8) & 255);
      const auto *row0 = (const uint32_t *)sb.getLinePointer(y0);
      const auto *row1 = (const uint32_t *)sb.getLinePointer(y1);
      for (int k = first; k <= last; ++k) v[k] = wy ? lerp(row0[k], row1[k], wy) : row0[k];
      auto *out = (uint32_t *)db.getLinePointer(y);
      int x = r.getX();
#if defined(__SSE2__)
      /* two target pixels at a time, a 16-bit lane a channel: the same
         arithmetic as the word-wise path below, byte for byte */
      const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256), fade = _mm_set1_epi16((short)a256);
      // An odd pixel at the end of the span is left to the loop below, which carries on from the
      // same x.
      for (; x + 1 < r.getRight(); x += 2) {
        const Column &c0 = cols[(size_t)(x - d.getX())], &c1 = cols[(size_t)(x + 1 - d.getX())];
        // Widens the bytes to 16-bit lanes: the low four hold the pixel for x, the high four the
        // one for x + 1. The weights in w follow the same order.
        __m128i p = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, (int)v[c1.x0], (int)v[c0.x0]), zero);
        __m128i q = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, (int)v[c1.x1], (int)v[c0.x1]), zero);
        __m128i w = _mm_set_epi16((short)c1.w, (short)c1.w, (short)c1.w, (short)c1.w, (short)c0.w, (short)c0.w,
                                  (short)c0.w, (short)c0.w);
        // The sum reaches 65280 at most, which fits an unsigned lane but not a signed one; hence
        // the logical shift.
        __m128i px = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(p, _mm_sub_epi16(full, w)), _mm_mullo_epi16(q, w)), 8);
        if (a256 < 256) px = _mm_srli_epi16(_mm_mullo_epi16(px, fade), 8);
        // Copies each pixel's alpha, its fourth lane, into all four of its lanes, so that one
        // multiplication fades every channel of the target.
        __m128i pa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        // Alpha 255 gives 0 and alpha 0 gives 256. An opaque pixel thus cancels the target by
        // itself, matching the early exit of the loop below.
        __m128i inv = _mm_sub_epi16(full, _mm_add_epi16(pa, _mm_srli_epi16(pa, 7)));
        __m128i dst = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)(out + x)), zero);
        __m128i res = _mm_add_epi16(px, _mm_srli_epi16(_mm_mullo_epi16(dst, inv), 8));
        _mm_storel_epi64((__m128i *)(out + x), _mm_packus_epi16(res, zero));
      }
#endif
      for (; x < r.getRight(); ++x) {
        const Column &col = cols[(size_t)(x - d.getX())];
        uint32_t px = col.w ? lerp(v[col.x0], v[col.x1], col.w) : v[col.x0];
        // Alpha is faded along with the colours because the pixels are premultiplied; a colour
        // larger than its alpha would overflow in the addition below.
        if (a256 < 256) px = (((px & M) * a256 >> 8) & M) | ((((px >> 8) & M) * a256 >> 8) & M) << 8;
        const uint32_t pa = px >> 24;
        if (pa == 255) {  /* opaque: nothing of the target shows through */
          out[x] = px;
          continue;
        }
        uint32_t inv = 256 - (pa + (pa >> 7)), dst = out[x];
        // Premultiplied source over target: at alpha 128 inv is 127, so a target channel of 200
        // adds 200 * 127 >> 8 = 99. The plain word addition holds only while no channel of px
        // exceeds its alpha.
        out[x] = px + ((((dst & M) * inv >> 8) & M) | ((((dst >> 8) & M) * inv >> 8) & M) << 8);
      }
    }
  }
  return true;
}

}  // namespace

bool jgraphics_image_size_ok(const char *who, long width, long height, int pixelstride) {
  // Negative and oversized sides are turned away before the product is formed, so the casts are
  // harmless and the product stays at or below 2^30 pixels times the stride. A size of zero
  // passes; callers that cannot use it deal with it themselves.
  if (width < 0 || height < 0 || width > MAX_SIDE || height > MAX_SIDE ||
      (uint64_t)width * (uint64_t)height * (uint64_t)pixelstride > MAX_BYTES) {
    error("%s: image size %ld x %ld refused", who, width, height);
    return false;
  }
  return true;
}

// Clearing the key makes a second call do nothing. s itself must not be null.
void jgraphics_image_cache_forget(t_jsurface *s) {
  if (s->cache_key && image_cache) hashtab_chuckkey(image_cache, s->cache_key);
  s->cache_key = nullptr;
}

extern "C" t_jsurface *jgraphics_image_surface_create(long format, long width, long height) {
  // Zero sides become 1 before the check, so an empty request still yields a usable surface;
  // negative ones are refused by the check.
  if (width == 0) width = 1;
  if (height == 0) height = 1;
  if (!jgraphics_image_size_ok("jgraphics_image_surface_create", width, height, pixel_stride(format)))
    return nullptr;
  auto *image = new juce::Image(juce_format(format), (int)width, (int)height, true);
  return jgraphics_image_surface_create_from_juce_image(image);
}

t_jsurface *jgraphics_image_surface_create_from_juce(juce::Image *image) {
  return jgraphics_image_surface_create_from_juce_image(image);
}

// The surface keeps whatever format the decoder produced, unlike the loader from a file, which
// converts to ARGB.
extern "C" t_jsurface *jgraphics_image_surface_create_from_filedata(const void *data, long size) {
  if (!data || size <= 0) return nullptr;
  return surface_from(decode(data, (size_t)size));
}

extern "C" t_jsurface *jgraphics_image_surface_create_from_file(const char *name, short path) {
  static const char *who = "jgraphics_image_surface_create_from_file";
  ResolvedFile r;
  if (!resolve_file(who, name, path, &r)) return nullptr;
  std::string bytes;
  juce::Image im;
  if (read_whole(r.native, &bytes)) im = with_alpha(decode(bytes.data(), bytes.size()));
  t_jsurface *s = im.isValid() ? surface_from(im) : jgraphics_image_surface_create_from_qtfile(r.name, r.path);
  // Deleted only here, after both the decoder and the importer have had their chance to read it.
  if (r.temp) path_deletefile(r.name, r.path);
  return s;
}

extern "C" t_jsurface *jgraphics_image_surface_create_from_qtfile(const char *, short) {
  /* no system image importer on this platform: the toolkit's readers are
     all there is */
  return nullptr;
}

// The key joins name and path number: "logo.png" in path 3 is "logo.png_3". A hit returns the same
// surface with one more reference, so pixels changed by one holder show for all, and each holder
// destroys its own reference.
extern "C" t_jsurface *jgraphics_image_surface_create_referenced(const char *name, short path) {
  char key[2100];
  snprintf(key, sizeof key, "%s_%d", name ? name : "", (int)path);
  t_symbol *sym = gensym(key);
  if (!image_cache) {
    image_cache = hashtab_new(0);
  } else {
    t_object *hit = nullptr;
    if (hashtab_lookup(image_cache, sym, &hit) == 0 && hit)
      return jgraphics_surface_reference((t_jsurface *)hit);
  }
  t_jsurface *s = jgraphics_image_surface_create_from_file(name, path);
  // A failed load is not stored, so the next call tries the file again.
  if (s) {
    s->cache_key = sym;
    hashtab_store(image_cache, sym, (t_object *)s);
  }
  return s;
}

// The answer is 0 on every path. Success shows only in *data, which is left alone on failure, so
// callers set it to null beforehand. The block belongs to the caller and is freed with
// sysmem_freeptr.
extern "C" long jgraphics_get_resource_data(const void *bundle, const char *name, long extcount,
                                            const t_atom *exts, void **data, unsigned long *size) {
  if (!bundle || !name) return 0;
  /* the bundle's resources folder, else the bundle folder itself */
  t_zekbundle *b = (t_zekbundle *)bundle;
  char res[ZEK_PATH_CHARS];
  std::string folder = zekbundle_resourcespath(b, res, sizeof res) == 0 ? res : (zekbundle_path(b) ? zekbundle_path(b) : "");
  if (folder.empty()) return 0;
  folder += '/';
  std::string found;
  // The order of the extensions is the order of preference: the first readable file wins.
  for (long i = 0; i < extcount && exts; ++i) {
    if (exts[i].a_type != ATOM_SYMBOL || !exts[i].a_w.w_sym) continue;
    std::string f = folder + name + "." + exts[i].a_w.w_sym->s_name;
    if (access(f.c_str(), R_OK) == 0) {
      found = f;
      break;
    }
  }
  // Falls back on the name as given, which may already carry its extension. Only a regular file
  // counts, so a folder of that name is not taken.
  if (found.empty()) {
    std::string f = folder + name;
    struct stat st;
    if (stat(f.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    found = f;
  }
  std::string bytes;
  if (!read_whole(found, &bytes)) return 0;
  void *block = sysmem_newptr((long)bytes.size());
  if (!block) return 0;
  memcpy(block, bytes.data(), bytes.size());
  if (data) *data = block;
  else sysmem_freeptr(block);
  if (size) *size = bytes.size();
  return 0;
}

extern "C" t_jsurface *jgraphics_image_surface_create_from_resource(const void *bundle, const char *name) {
  t_atom exts[2];
  atom_setsym(exts, gensym("png"));
  atom_setsym(exts + 1, gensym("jpg"));
  void *data = nullptr;
  unsigned long size = 0;
  jgraphics_get_resource_data(bundle, name, 2, exts, &data, &size);
  if (!data) return nullptr;
  t_jsurface *s = jgraphics_image_surface_create_from_filedata(data, (long)size);
  sysmem_freeptr(data);
  return s;
}

// The pixels are used in place. On a null return the release has not been called and the memory is
// still the caller's to free; otherwise the release is called once, when the last image over the
// pixels goes.
extern "C" t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, long format, long width,
                                                               long height, long rowbytes,
                                                               t_jsurface_release release, void *release_arg) {
  static const char *who = "jgraphics_image_surface_create_for_data";
  int ps = pixel_stride(format);
  if (!data || !jgraphics_image_size_ok(who, width, height, ps)) return nullptr;
  // Rows may be padded but not short: 10 pixels of 4 bytes need at least 40. The upper bound lets
  // the stride fit the int it is cast to below.
  if (width == 0 || height == 0 || rowbytes < width * ps || rowbytes > (long)MAX_BYTES) {
    error("%s: row stride %ld too small for %ld pixels", who, rowbytes, width);
    return nullptr;
  }
  auto *pd = new ExternalDataImage(juce_format(format), (int)width, (int)height, data, (int)rowbytes, ps,
                                   release, release_arg);
  return jgraphics_image_surface_create_from_juce_image(new juce::Image(pd));
}

// Works in place on 4-byte pixels with alpha in the last byte. Running it twice over the same
// pixels would darken them again.
void jgraphics_premultiply_argb(unsigned char *data, long width, long height, long rowbytes) {
  for (long row = 0; row < height; ++row) {
    unsigned char *p = data + row * rowbytes;
    for (long i = 0; i < width; ++i, p += 4) {
      unsigned a = p[3];
      // The formula below would turn an opaque 255 into 254, so opaque pixels are skipped. At
      // alpha 128 a channel of 200 becomes (200 * 128 + 127) >> 8 = 100.
      if (a == 255) continue;
      if (a == 0) {
        p[0] = p[1] = p[2] = 0;
      } else {
        for (int c = 0; c < 3; ++c) p[c] = (unsigned char)((p[c] * a + 127) >> 8);
      }
    }
  }
}

extern "C" t_jsurface *jgraphics_image_surface_create_for_data_premult(unsigned char *data, long format,
                                                                       long width, long height, long rowbytes,
                                                                       t_jsurface_release release,
                                                                       void *release_arg) {
  /* the same checks as the surface itself, before the bytes are touched */
  if (format == 0 && data && width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE &&
      rowbytes >= width * 4 && (uint64_t)rowbytes * (uint64_t)height <= MAX_BYTES)
    jgraphics_premultiply_argb(data, width, height, rowbytes);
  // Null data and sizes it refuses are reported or turned down there, so this function needs no
  // error path of its own.
  return jgraphics_image_surface_create_for_data(data, format, width, height, rowbytes, release, release_arg);
}

extern "C" long jgraphics_image_surface_writepng(t_jsurface *s, const char *name, short path, long dpi) {
  if (!s || !s->image || !name) return -1;
  std::string target;
  if (!native_name(path, name, true, &target)) return -1;
  juce::MemoryBlock png;
  if (!encode(s, 0, &png)) return -1;
  if (dpi > 0) insert_phys(png, dpi);
  /* whole or not at all: a full disk keeps the old picture */
  std::string why;
  if (!path_replacenative(target, (const char *)png.getData(), (long)png.getSize(), nullptr, &why)) return 0;
  error("jgraphics_image_surface_writepng: could not write %s: %s", target.c_str(), why.c_str());
  return -1;
}

extern "C" void jgraphics_write_image_surface_to_filedata(t_jsurface *s, long type, void **data, long *size) {
  juce::MemoryBlock bytes;
  // A failed encoder may have left part of a picture behind; emptying the block makes *size come
  // out as 0, the sign of failure for the caller.
  if (s && s->image && !encode(s, type, &bytes)) bytes.reset();
  void *block = sysmem_newptr((long)bytes.getSize());
  if (block && bytes.getSize()) memcpy(block, bytes.getData(), bytes.getSize());
  if (data) *data = block;
  else sysmem_freeptr(block);
  if (size) *size = block ? (long)bytes.getSize() : 0;
}

extern "C" void jgraphics_surface_set_device_offset(t_jsurface *s, double x, double y) {
  if (!s) return;
  // setOrigin moves relative to the current origin, so only the difference is passed on: going
  // from 10 to 25 moves by 15. The old offset is needed for this and is overwritten afterwards.
  if (s->graphics)
    s->graphics->setOrigin((int)(x - s->device_offset_x), (int)(y - s->device_offset_y));
  s->device_offset_x = x;
  s->device_offset_y = y;
}

extern "C" void jgraphics_surface_get_device_offset(t_jsurface *s, double *x, double *y) {
  if (!s) return;
  if (x) *x = s->device_offset_x;
  if (y) *y = s->device_offset_y;
}

extern "C" void jgraphics_image_surface_get_pixel(t_jsurface *s, long x, long y, t_jrgba *c) {
  if (!s || !s->image || !c) return;
  juce::Colour col = s->image->getPixelAt((int)x, (int)y);
  c->red = col.getRed() / 255.0;
  c->green = col.getGreen() / 255.0;
  c->blue = col.getBlue() / 255.0;
  c->alpha = col.getAlpha() / 255.0;
}

extern "C" void jgraphics_image_surface_set_pixel(t_jsurface *s, long x, long y, double r, double g, double b,
                                                  double a) {
  if (!s || !s->image) return;
  s->image->setPixelAt((int)x, (int)y, juce_color_from_doubles(r, g, b, a));
}

extern "C" void jgraphics_image_surface_clear(t_jsurface *s, long x, long y, long width, long height) {
  if (!s || !s->image) return;
  juce::Rectangle<int> r =
      juce::Rectangle<int>((int)x, (int)y, (int)width, (int)height).getIntersection(s->image->getBounds());
  if (!r.isEmpty()) s->image->clear(r);
}

extern "C" unsigned char *jgraphics_image_surface_lockpixels_readonly(t_jsurface *s, long x, long y, long width,
                                                                      long height, long *linestride,
                                                                      long *pixelstride) {
  return lock(s, x, y, width, height, linestride, pixelstride, juce::Image::BitmapData::readOnly);
}

// The surface plays no part: the lock is found by the pointer alone, the same way as for the
// writable variant.
extern "C" void jgraphics_image_surface_unlockpixels_readonly(t_jsurface *, unsigned char *data) {
  unlock(data);
}

extern "C" unsigned char *jgraphics_image_surface_lockpixels(t_jsurface *s, long x, long y, long width,
                                                             long height, long *linestride, long *pixelstride) {
  return lock(s, x, y, width, height, linestride, pixelstride, juce::Image::BitmapData::readWrite);
}

extern "C" void jgraphics_image_surface_unlockpixels(t_jsurface *, unsigned char *data) { unlock(data); }

extern "C" void jgraphics_image_surface_scroll(t_jsurface *s, long x, long y, long width, long height, long dx,
                                               long dy, t_jpath **uncovered) {
  if (!s || !s->image) return;
  juce::Rectangle<int> area((int)x, (int)y, (int)width, (int)height);
  if (uncovered) {
    // What the moved area no longer covers: an area 100 wide shifted right by 10 leaves the strip
    // of its first 10 columns. The path is new and belongs to the caller, who has to repaint
    // there, as the move does not clear it.
    juce::RectangleList<int> list(area);
    list.subtract(area.translated((int)dx, (int)dy));
    auto *p = new t_jpath;
    p->path = list.toPath();
    *uncovered = p;
  }
  s->image->moveImageSection((int)(x + dx), (int)(y + dy), (int)x, (int)y, (int)width, (int)height);
}

extern "C" void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect src, t_rect dst) {
  if (!g || !s || !s->image) return;
  juce::Graphics *gr = jgraphics_state_graphics(g);
  if (!gr) return;
  juce::AffineTransform t = jgraphics_get_user_to_screen_transform(g);
  // Two opposite corners go through the transform and are then rounded: x 10 and width 20 at scale
  // 2 give 20 and 60, so 40 pixels wide.
  float x0 = (float)dst.x, y0 = (float)dst.y;
  float x1 = (float)dst.x + (float)dst.width, y1 = (float)dst.y + (float)dst.height;
  t.transformPoint(x0, y0);
  t.transformPoint(x1, y1);
  // Both ways of drawing take the picture's opacity from this colour, so it has to be set before
  // either.
  gr->setColour(g->state->color);
  juce::Rectangle<int> d(juce::roundToInt(x0), juce::roundToInt(y0), juce::roundToInt(x1 - x0),
                         juce::roundToInt(y1 - y0));
  juce::Rectangle<int> sr(juce::roundToInt(src.x), juce::roundToInt(src.y), juce::roundToInt(src.width),
                          juce::roundToInt(src.height));
  if (fast_scaled_draw(*gr, *s->image, sr, d)) return;
  // The final false draws the picture's own colours instead of using its alpha as a stencil for
  // the current colour.
  gr->drawImage(*s->image, d.getX(), d.getY(), d.getWidth(), d.getHeight(), sr.getX(), sr.getY(), sr.getWidth(),
                sr.getHeight(), false);
}

// Only the origin goes through the transform: the picture is drawn at its own size whatever the
// scale, with the position cut to whole pixels, 2.7 to 2.
extern "C" void jgraphics_image_surface_draw_fast(t_jgraphics *g, t_jsurface *s) {
  if (!g || !s || !s->image) return;
  juce::Graphics *gr = jgraphics_state_graphics(g);
  if (!gr) return;
  float x = 0, y = 0;
  jgraphics_get_user_to_screen_transform(g).transformPoint(x, y);
  gr->setColour(g->state->color);
  if (!zek::graphics::direct_draw_image(*gr, *s->image, (int)x, (int)y)) gr->drawImageAt(*s->image, (int)x, (int)y, false);
}

// *types points at the shared table itself and *alloc is set to 0: nothing is allocated for the
// caller, and writing to the list would change it for everyone.
extern "C" void jgraphics_getfiletypes(void *, long *count, long **types, char *alloc) {
  if (count) *count = 34;
  if (types) *types = file_types;
  if (alloc) *alloc = 0;
}
