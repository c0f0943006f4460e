/* Version-2 PICT data drawn through the qd layer.  Every read checks the
   bytes left first, so a damaged picture stops at the damage.  Opcodes are
   word-aligned; unknown ones are skipped by the length rule of their
   range.  Main thread. */
#include "graphics/pictures/pict_reader.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/drawing/jgraphics_internal.h"
#include "zek/zek_jgraphics_image.h"
#include "zek/zek_qd.h"

namespace zek {

namespace {

enum {
  OP_NOP = 0x0000,
  OP_CLIP = 0x0001,
  OP_PNSIZE = 0x0007,
  OP_ORIGIN = 0x000C,
  OP_VERSION = 0x0011,
  OP_RGBFG = 0x001A,
  OP_RGBBK = 0x001B,
  OP_LINE = 0x0020,
  OP_LINEFROM = 0x0021,
  OP_SHORTLINE = 0x0022,
  OP_SHORTLINEFROM = 0x0023,
  OP_LONGTEXT = 0x0028,
  OP_DHTEXT = 0x0029,
  OP_DVTEXT = 0x002A,
  OP_DHDVTEXT = 0x002B,
  OP_BITSRECT = 0x0090,
  OP_BITSRGN = 0x0091,
  OP_PACKBITSRECT = 0x0098,
  OP_PACKBITSRGN = 0x0099,
  OP_DIRECTBITSRECT = 0x009A,
  OP_DIRECTBITSRGN = 0x009B,
  OP_SHORTCOMMENT = 0x00A0,
  OP_LONGCOMMENT = 0x00A1,
  OP_ENDPIC = 0x00FF,
  OP_HEADER = 0x0C00,
  OP_COMPRESSEDQT = 0x8200,
  OP_UNCOMPRESSEDQT = 0x8201
};
// PIXMAP_BYTES counts a pixel map's header from its row-bytes word, without the base address that
// direct maps put in front.
enum { MAX_PIXMAP_SIDE = 8192, PIXMAP_BYTES = 46, QT_IMAGEDESC_MIN = 86 };

/* A cursor over the data that never reads past it. */
struct Reader {
  const unsigned char *p;
  size_t size, at = 0;
  // Once false it stays false: later reads return 0 or null and leave at where it is. Callers can
  // therefore read a group of fields and test ok once afterwards.
  bool ok = true;
  // draw_compressed() sets at directly, so a position past the end counts as nothing left instead
  // of wrapping around.
  size_t left() const { return at <= size ? size - at : 0; }
  bool need(size_t n) {
    if (!ok || left() < n) ok = false;
    return ok;
  }
  unsigned u8() { return need(1) ? p[at++] : 0; }
  unsigned u16() {
    if (!need(2)) return 0;
    unsigned v = (unsigned)p[at] << 8 | p[at + 1];
    at += 2;
    return v;
  }
  // Coordinates are signed 16-bit, high byte first: FF FE reads as -2.
  int s16() { return (int16_t)u16(); }
  uint32_t u32() {
    uint32_t hi = u16();
    return hi << 16 | u16();
  }
  void skip(size_t n) {
    if (need(n)) at += n;
  }
  const unsigned char *bytes(size_t n) {
    if (!need(n)) return nullptr;
    const unsigned char *b = p + at;
    at += n;
    return b;
  }
  Rect rect() {
    Rect r;
    r.top = (short)s16();
    r.left = (short)s16();
    r.bottom = (short)s16();
    r.right = (short)s16();
    return r;
  }
  void align() {
    if (at & 1) skip(1);
  }
};

// What the opcodes of one picture share. Positions are kept in picture coordinates and the origin
// is subtracted only when something is drawn, so OP_ORIGIN can change ox and oy without touching
// the pen or the remembered rectangles.
struct State {
  t_jgraphics *g;
  t_qd qd;
  int ox, oy; /* the frame's top-left: drawing starts at (0, 0) */
  int penh = 0, penv = 0;
  // The last rectangle of each shape family, for the opcodes that repeat a shape without giving
  // its rectangle again.
  Rect last = {0, 0, 0, 0};
  Rect lastround = {0, 0, 0, 0};
  Rect lastoval = {0, 0, 0, 0};
  Rect lastarc = {0, 0, 0, 0};
  short ovw = 0, ovh = 0;
};

Rect moved(const State &s, Rect r) {
  r.top = (short)(r.top - s.oy);
  r.bottom = (short)(r.bottom - s.oy);
  r.left = (short)(r.left - s.ox);
  r.right = (short)(r.right - s.ox);
  return r;
}

// Moves the qd pen to the remembered position for each line, because the origin may have changed
// since the last one; then remembers the end point for the opcodes that continue from it.
void line_to(State &s, int h, int v) {
  qd_MoveTo(&s.qd, s.penh - s.ox, s.penv - s.oy);
  qd_LineTo(&s.qd, h - s.ox, v - s.oy);
  s.penh = h;
  s.penv = v;
}

/* verb 0 frame, 1 paint, 2 erase, 3 invert, 4 fill: invert and fill paint
   in the pen colour here, which is what a picture's shapes mostly use */
void shape(State &s, unsigned op, const Rect &r, int start = 0, int arc = 0) {
  // The low three bits are the verb for both the opcodes with a rectangle and the repeating ones:
  // 0x31 and 0x39 both paint.
  unsigned verb = op & 7;
  /* an empty rectangle draws nothing */
  if (r.right <= r.left || r.bottom <= r.top) return;
  Rect m = moved(s, r);
  switch (op & 0xF0) {
    case 0x30:
      if (verb == 0) qd_FrameRect(&s.qd, &m);
      else if (verb == 2) qd_EraseRect(&s.qd, &m);
      else qd_PaintRect(&s.qd, &m);
      break;
    case 0x40:
      if (verb == 0) qd_FrameRoundRect(&s.qd, &m, s.ovw, s.ovh);
      else qd_PaintRoundRect(&s.qd, &m, s.ovw, s.ovh);
      break;
    case 0x50:
      if (verb == 0) qd_FrameOval(&s.qd, &m);
      else qd_PaintOval(&s.qd, &m);
      break;
    case 0x60:
      if (verb == 0) qd_FrameArc(&s.qd, &m, start, arc);
      else qd_PaintArc(&s.qd, &m, start, arc);
      break;
    default:
      break;
  }
}

/* one row of PackBits bytes into out (exactly n bytes; false if short) */
bool unpack_bits(const unsigned char *src, size_t len, unsigned char *out, size_t n, size_t unit) {
  size_t i = 0, o = 0;
  while (i < len && o < n) {
    int c = (int8_t)src[i++];
    if (c >= 0) {
      size_t count = (size_t)(c + 1) * unit;
      if (i + count > len || o + count > n) return false;
      std::copy(src + i, src + i + count, out + o);
      i += count;
      o += count;
    } else if (c != -128) {
      size_t count = (size_t)(1 - c);
      if (i + unit > len || o + count * unit > n) return false;
      for (size_t k = 0; k < count; k++, o += unit) std::copy(src + i, src + i + unit, out + o);
      i += unit;
    }
  }
  return o == n;
}

struct PixMap {
  unsigned rowBytes;
  Rect bounds;
  unsigned packType, pixelType, pixelSize, cmpCount, cmpSize;
};

/* the colours of an indexed pixel map, by index */
std::vector<uint32_t> read_colours(Reader &r) {
  r.skip(4);  // seed
  unsigned flags = r.u16();
  // The file stores the number of entries less one.
  unsigned count = r.u16() + 1;
  // Always 256 entries, opaque black until set, so an index of up to 8 bits is in range even when
  // the file lists fewer colours.
  std::vector<uint32_t> table(256, 0xFF000000);
  for (unsigned k = 0; k < count && r.ok; k++) {
    unsigned value = r.u16();
    unsigned red = r.u16() >> 8, green = r.u16() >> 8, blue = r.u16() >> 8;
    // With the high flag bit set the entries are in index order and their value words are ignored;
    // otherwise each entry names its own index. Entries beyond 255 are read but not kept.
    unsigned index = (flags & 0x8000) ? k : value;
    if (index < table.size()) table[index] = 0xFF000000u | red << 16 | green << 8 | blue;
  }
  return table;
}

/* A pixel map (indexed or direct) with its rectangles and pixels, drawn
   from its source rectangle into its destination rectangle. */
bool draw_pixmap(State &s, Reader &r, unsigned op) {
  bool direct = op == OP_DIRECTBITSRECT || op == OP_DIRECTBITSRGN;
  bool region = op == OP_BITSRGN || op == OP_PACKBITSRGN || op == OP_DIRECTBITSRGN;
  if (direct) r.skip(4);  // base address
  PixMap pm{};
  unsigned rb = r.u16();
  bool ispixmap = (rb & 0x8000) != 0;
  // The top bits of the word are flags: 0x8040 is a pixel map with rows of 64 bytes, 0x0040 a
  // plain bitmap with the same rows.
  pm.rowBytes = rb & 0x3FFF;
  pm.bounds = r.rect();
  if (ispixmap) {
    r.skip(2);  // version
    pm.packType = r.u16();
    r.skip(4 + 8);  // pack size, resolutions
    pm.pixelType = r.u16();
    pm.pixelSize = r.u16();
    pm.cmpCount = r.u16();
    pm.cmpSize = r.u16();
    r.skip(12);  // plane bytes, table, reserved
  } else {
    pm.pixelSize = 1;  // an old bitmap
  }
  std::vector<uint32_t> colours;
  if (!direct) {
    // In a plain bitmap a 0 bit is white and a 1 bit black.
    if (ispixmap) colours = read_colours(r);
    else colours = {0xFFFFFFFF, 0xFF000000};
  }
  Rect src = r.rect(), dst = r.rect();
  r.skip(2);  // mode
  // The region's size word counts itself, so a size of 10 leaves 8 bytes to pass over. The lower
  // limit of 2 keeps a smaller size from wrapping the unsigned subtraction.
  if (region) r.skip(std::max(2u, r.u16()) - 2);
  if (!r.ok) return false;
  int w = pm.bounds.right - pm.bounds.left, h = pm.bounds.bottom - pm.bounds.top;
  if (w <= 0 || h <= 0 || w > MAX_PIXMAP_SIDE || h > MAX_PIXMAP_SIDE || pm.rowBytes == 0) return false;
  unsigned bits = pm.pixelSize;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 32) return false;
  /* direct pixels carry their colours: there is no table to index */
  if (direct && bits != 16 && bits != 32) return false;
  // Two 32-bit layouts differ from four bytes a pixel: type 4 stores each row as separate
  // component planes, type 2 stores three bytes a pixel.
  bool planar = bits == 32 && pm.packType == 4, dropped = bits == 32 && pm.packType == 2;
  if (planar && pm.cmpCount != 3 && pm.cmpCount != 4) return false;
  // A row must hold w pixels, or the loop below would read past it: 100 pixels of 4 bits need 50
  // bytes. The other two layouts take their row length from w itself.
  if (!planar && !dropped && (size_t)pm.rowBytes * 8 < (size_t)w * bits) return false;
  t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
  if (!surface) return false;
  long stride = 0, pixelstride = 0;
  unsigned char *pixels = jgraphics_image_surface_lockpixels(surface, 0, 0, w, h, &stride, &pixelstride);
  bool good = pixels != nullptr;
  /* a row's bytes as stored: 24-bit direct pixels drop their pad byte */
  size_t rowlen = pm.rowBytes;
  if (dropped) rowlen = (size_t)w * 3;
  if (planar) rowlen = (size_t)w * pm.cmpCount;
  std::vector<unsigned char> row(rowlen);
  for (int y = 0; y < h && good; y++) {
    if (pm.rowBytes < 8 || pm.packType == 1 || pm.packType == 2) {
      const unsigned char *raw = r.bytes(rowlen);
      if (!raw) good = false;
      else std::copy(raw, raw + rowlen, row.begin());
    } else {
      // The packed length is a word when rows are longer than 250 bytes, and a byte otherwise.
      size_t count = pm.rowBytes > 250 ? r.u16() : r.u8();
      const unsigned char *packed = r.bytes(count);
      good = packed && unpack_bits(packed, count, row.data(), rowlen, bits == 16 ? 2 : 1);
    }
    if (!good) break;
    unsigned char *out = pixels + (size_t)y * (size_t)stride;
    for (int x = 0; x < w; x++) {
      uint32_t argb;
      if (bits == 32) {
        if (planar) {
          // With four planes the first is passed over. For w = 10, red starts at byte 10, green at
          // 20 and blue at 30; with three planes they start at 0, 10 and 20.
          size_t planes = pm.cmpCount, base = planes == 4 ? (size_t)w : 0;
          argb = 0xFF000000u | (uint32_t)row[base + x] << 16 | (uint32_t)row[base + w + x] << 8 | row[base + 2 * w + x];
        } else if (dropped) {
          argb = 0xFF000000u | (uint32_t)row[x * 3] << 16 | (uint32_t)row[x * 3 + 1] << 8 | row[x * 3 + 2];
        } else {
          argb = 0xFF000000u | (uint32_t)row[x * 4 + 1] << 16 | (uint32_t)row[x * 4 + 2] << 8 | row[x * 4 + 3];
        }
      } else if (bits == 16) {
        unsigned v = (unsigned)row[x * 2] << 8 | row[x * 2 + 1];
        unsigned red = (v >> 10) & 31, green = (v >> 5) & 31, blue = v & 31;
        // Repeating the top bits in the low ones spreads 0 to 31 over 0 to 255: 31 becomes 255 and
        // 16 becomes 132, where a plain shift would stop at 248.
        argb = 0xFF000000u | (red << 3 | red >> 2) << 16 | (green << 3 | green >> 2) << 8 | (blue << 3 | blue >> 2);
      } else {
        size_t bit = (size_t)x * bits;
        // The leftmost pixel is in the high bits. For 2-bit pixels, x = 5 starts at bit 10: byte
        // 1, shifted right by 4, masked with 3.
        unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        argb = colours[index];
      }
      out[x * 4 + 0] = (unsigned char)argb;
      out[x * 4 + 1] = (unsigned char)(argb >> 8);
      out[x * 4 + 2] = (unsigned char)(argb >> 16);
      out[x * 4 + 3] = (unsigned char)(argb >> 24);
    }
  }
  if (pixels) jgraphics_image_surface_unlockpixels(surface, pixels);
  if (good) {
    // The source rectangle is in the map's own coordinates, while the surface starts at (0, 0), so
    // the top-left of the bounds comes off.
    t_rect from = {(double)(src.left - pm.bounds.left), (double)(src.top - pm.bounds.top),
                   (double)(src.right - src.left), (double)(src.bottom - src.top)};
    t_rect to = {(double)(dst.left - s.ox), (double)(dst.top - s.oy), (double)(dst.right - dst.left),
                 (double)(dst.bottom - dst.top)};
    // An empty rectangle draws nothing but is no error: the data has been read, so the picture
    // goes on.
    if (from.width > 0 && from.height > 0 && to.width > 0 && to.height > 0)
      jgraphics_image_surface_draw(s.g, surface, from, to);
  }
  jgraphics_surface_destroy(surface);
  return good;
}

/* Compressed image data in the media layer's form: a matrix, a matte and
   mask, then an image description; JPEG data is drawn at its source
   rectangle moved by the matrix, other kinds are skipped. */
void draw_compressed(State &s, const unsigned char *data, size_t len) {
  Reader r{data, len};
  r.skip(2);  // version
  int32_t m[9];
  for (int32_t &v : m) v = (int32_t)r.u32();
  uint32_t matteSize = r.u32();
  r.skip(8 + 2);  // matte rectangle, mode
  Rect src = r.rect();
  r.skip(4);  // accuracy
  uint32_t maskSize = r.u32();
  r.skip(matteSize);
  r.skip(maskSize);
  size_t desc = r.at;
  uint32_t idSize = r.u32();
  uint32_t kind = r.u32();
  // The description must reach past the fields read from it and end inside the data; this is what
  // makes the direct settings of r.at below stay in bounds.
  if (!r.ok || idSize < QT_IMAGEDESC_MIN || idSize > len - desc) return;
  r.at = desc + 44;
  uint32_t dataSize = r.u32();
  r.at = desc + idSize;
  // A size that is zero or larger than what is left means everything that is left.
  size_t n = dataSize && dataSize <= r.left() ? dataSize : r.left();
  const unsigned char *jpeg = r.bytes(n);
  if (!jpeg || kind != ZEK_FOURCC('j', 'p', 'e', 'g')) return;
  juce::Image im = jgraphics_decode_jpeg(jpeg, n);
  if (!im.isValid()) return;
  // The matrix's translation is 16.16 fixed point: 0x000A8000 is 10.5. The other entries are not
  // used.
  double tx = m[6] / 65536.0, ty = m[7] / 65536.0;
  t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, im.getWidth(), im.getHeight());
  if (!surface) return;
  long stride = 0, ps = 0;
  if (unsigned char *px = jgraphics_image_surface_lockpixels(surface, 0, 0, im.getWidth(), im.getHeight(), &stride, &ps)) {
    juce::Image::BitmapData bits(im, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < im.getHeight(); y++)
      for (int x = 0; x < im.getWidth(); x++) {
        juce::Colour c = bits.getPixelColour(x, y);
        unsigned char *o = px + (size_t)y * (size_t)stride + (size_t)x * 4;
        o[0] = c.getBlue();
        o[1] = c.getGreen();
        o[2] = c.getRed();
        o[3] = 255;
      }
    jgraphics_image_surface_unlockpixels(surface, px);
  }
  double w = src.right - src.left, h = src.bottom - src.top;
  // An empty source rectangle falls back to the image's own size.
  if (w <= 0 || h <= 0) w = im.getWidth(), h = im.getHeight();
  t_rect from = {0, 0, (double)im.getWidth(), (double)im.getHeight()};
  t_rect to = {src.left + tx - s.ox, src.top + ty - s.oy, w, h};
  jgraphics_image_surface_draw(s.g, surface, from, to);
  jgraphics_surface_destroy(surface);
}

/* the data length of an opcode no case reads: the rule of its range */
bool skip_unknown(Reader &r, unsigned op) {
  if ((op >= 0x0024 && op <= 0x0027) || op == 0x002F || (op >= 0x0092 && op <= 0x0097) ||
      (op >= 0x009C && op <= 0x009F) || (op >= 0x00A2 && op <= 0x00AF)) {
    r.skip(r.u16());
  } else if (op >= 0x00B0 && op <= 0x00CF) {
  } else if (op >= 0x00D0 && op <= 0x00FE) {
    r.skip(r.u32());
  } else if (op >= 0x0100 && op <= 0x7FFF) {
    // The high byte gives the length in words: opcode 0x0200 has 4 bytes of data.
    r.skip((op >> 8) * 2);
  } else if (op >= 0x8000 && op <= 0x80FF) {
  } else if (op >= 0x8100) {
    r.skip(r.u32());
  } else {
    return false;
  }
  return r.ok;
}

}  // namespace

// The rectangle follows a two-byte size word that is not used. On short data *frame is left
// unwritten.
bool pict_frame(const unsigned char *data, size_t size, PictFrame *frame) {
  Reader r{data, size};
  r.skip(2);
  Rect f = r.rect();
  if (!r.ok) return false;
  *frame = {f.top, f.left, f.bottom, f.right};
  return true;
}

// Reads one opcode at a time and draws as it goes, so whatever came before a failure stays on g.
// True is returned only on reaching OP_ENDPIC; otherwise the reason goes to why, which may be
// null.
bool pict_draw(const unsigned char *data, size_t size, t_jgraphics *g, std::string *why) {
  auto fail = [why](const char *text) {
    if (why) *why = text;
    return false;
  };
  Reader r{data, size};
  r.skip(2);
  Rect frame = r.rect();
  // Data too short for these words reads as 0 and is refused here too.
  if (r.u16() != OP_VERSION || r.u16() != 0x02FF) return fail("not a version 2 picture");
  State s{};
  s.g = g;
  qd_initialize(&s.qd, g);
  s.ox = frame.left;
  s.oy = frame.top;
  while (r.ok) {
    // Data of odd length, such as the single byte of opcode 0x0004, is followed by a pad byte
    // before the next opcode.
    r.align();
    unsigned op = r.u16();
    if (!r.ok) break;
    switch (op) {
      case OP_ENDPIC: return true;
      case OP_NOP:
      case 0x001C:
      case 0x001E: break;
      case OP_CLIP: {
        unsigned n = r.u16();
        // The size word includes its own two bytes; a size below 2 skips nothing.
        r.skip(n >= 2 ? n - 2 : 0);
        break;
      }
      case 0x0003: case 0x0005: case 0x0008: case 0x000D: case 0x0015: case 0x0016: case OP_VERSION: r.skip(2); break;
      case 0x0004: r.skip(1); break;
      case 0x0006: case 0x000E: case 0x000F: r.skip(4); break;
      case OP_PNSIZE: {
        // Points in the data give the vertical value first, so the order of these reads matters
        // here and in the line opcodes.
        int v = r.s16(), h = r.s16();
        qd_PenSize(&s.qd, std::max(h, 0), std::max(v, 0));
        break;
      }
      case 0x0009: case 0x000A: case 0x0002: case 0x0010: r.skip(8); break;
      case 0x000B:
        s.ovh = (short)std::max(r.s16(), 0);
        s.ovw = (short)std::max(r.s16(), 0);
        break;
      case OP_ORIGIN: {
        int dh = r.s16(), dv = r.s16();
        // Adding to the origin moves later drawing the other way: with ox 100 and dh 20, a point
        // at h = 150 lands at 30, not 50.
        s.ox += dh;
        s.oy += dv;
        break;
      }
      case 0x0012: case 0x0013: case 0x0014: {
        // pixel patterns: a type word, the 8-byte pattern, and for type 1 a pixel map
        unsigned type = r.u16();
        r.skip(8);
        if (type == 1) {
          unsigned rb = r.u16() & 0x3FFF;
          Rect b = r.rect();
          // Ten bytes of the header, the row bytes and the bounds, have been read already.
          r.skip(PIXMAP_BYTES - 10);
          std::vector<uint32_t> c = read_colours(r);
          (void)c;
          size_t rows = (size_t)std::max(0, b.bottom - b.top);
          // The pattern is not drawn, but its rows have to be walked one by one, since each packed
          // row gives its own length.
          for (size_t y = 0; y < rows && r.ok; y++) r.skip(rb < 8 ? rb : (rb > 250 ? r.u16() : r.u8()));
        } else if (type == 2) {
          r.skip(6);
        }
        break;
      }
      case 0x0017: case 0x0018: case 0x0019: break;
      case OP_RGBFG:
      case OP_RGBBK:
      case 0x001D:
      case 0x001F: {
        RGBColor c;
        c.red = (unsigned short)r.u16();
        c.green = (unsigned short)r.u16();
        c.blue = (unsigned short)r.u16();
        // The other two opcodes also carry a colour; it is read to keep the position right and
        // then dropped.
        if (op == OP_RGBFG) qd_RGBForeColor(&s.qd, &c);
        else if (op == OP_RGBBK) qd_RGBBackColor(&s.qd, &c);
        break;
      }
      case OP_LINE: {
        int v = r.s16(), h = r.s16(), v2 = r.s16(), h2 = r.s16();
        s.penh = h;
        s.penv = v;
        // Missing coordinates would read as 0, so a line cut short by the end of the data is not
        // drawn.
        if (r.ok) line_to(s, h2, v2);
        break;
      }
      case OP_LINEFROM: {
        int v = r.s16(), h = r.s16();
        if (r.ok) line_to(s, h, v);
        break;
      }
      case OP_SHORTLINE: {
        int v = r.s16(), h = r.s16();
        // The offsets are signed bytes: 0xFF means one to the left or up.
        int dh = (int8_t)r.u8(), dv = (int8_t)r.u8();
        s.penh = h;
        s.penv = v;
        if (r.ok) line_to(s, h + dh, v + dv);
        break;
      }
      case OP_SHORTLINEFROM: {
        int dh = (int8_t)r.u8(), dv = (int8_t)r.u8();
        if (r.ok) line_to(s, s.penh + dh, s.penv + dv);
        break;
      }
      // Text is passed over: the position bytes, then a count byte and that many characters.
      case OP_LONGTEXT: r.skip(4); r.skip(r.u8()); break;
      case OP_DHTEXT: case OP_DVTEXT: r.skip(1); r.skip(r.u8()); break;
      case OP_DHDVTEXT: r.skip(2); r.skip(r.u8()); break;
      case 0x002C: case 0x002D: case 0x002E: r.skip(r.u16()); break;
      case OP_BITSRECT:
      case OP_BITSRGN:
      case OP_PACKBITSRECT:
      case OP_PACKBITSRGN:
      case OP_DIRECTBITSRECT:
      case OP_DIRECTBITSRGN:
        if (!draw_pixmap(s, r, op)) return fail("bad pixel map");
        break;
      case OP_SHORTCOMMENT: r.skip(2); break;
      case OP_LONGCOMMENT: r.skip(2); r.skip(r.u16()); break;
      case OP_HEADER: r.skip(24); break;
      case OP_COMPRESSEDQT:
      case OP_UNCOMPRESSEDQT: {
        uint32_t n = r.u32();
        // If n exceeds what is left, this gives null and clears r.ok, which ends the loop.
        const unsigned char *b = r.bytes(n);
        if (b && op == OP_COMPRESSEDQT) draw_compressed(s, b, n);
        break;
      }
      default:
        if (op >= 0x0030 && op <= 0x006F && (op & 0x0F) < 8) {
          Rect rc = r.rect();
          int start = 0, arc = 0;
          if ((op & 0xF0) == 0x60) start = r.s16(), arc = r.s16();
          if (!r.ok) break;
          // Remembered before drawing, so that a repeating opcode finds it even if this rectangle
          // is empty and draws nothing.
          if ((op & 0xF0) == 0x30) s.last = rc;
          else if ((op & 0xF0) == 0x40) s.lastround = rc;
          else if ((op & 0xF0) == 0x50) s.lastoval = rc;
          else s.lastarc = rc;
          shape(s, op, rc, start, arc);
        } else if (op >= 0x0038 && op <= 0x006F) {
          // the same shape again
          const Rect &rc = (op & 0xF0) == 0x30 ? s.last : (op & 0xF0) == 0x40 ? s.lastround
                           : (op & 0xF0) == 0x50 ? s.lastoval : s.lastarc;
          int start = 0, arc = 0;
          // Only the rectangle is remembered; a repeated arc brings its own angles.
          if ((op & 0xF0) == 0x60) start = r.s16(), arc = r.s16();
          if (r.ok) shape(s, op, rc, start, arc);
        } else if (op >= 0x0070 && op <= 0x008F) {
          // polygons and regions carry their own size
          if ((op & 0x0F) < 8) {
            unsigned n = r.u16();
            r.skip(n >= 2 ? n - 2 : 0);
          }
        } else if (!skip_unknown(r, op)) {
          // The data ran out, so leave the switch and let the loop end with the message for a
          // cut-off picture.
          if (!r.ok) break;
          return fail("unknown opcode");
        }
        break;
    }
  }
  return fail("picture ends inside an opcode");
}

}  // namespace zek
