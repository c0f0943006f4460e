/* GIF pictures: the first frame on the logical screen, transparent where
   the frame says so.  Our own reader rather than the toolkit's, whose LZW
   code reads before its buffer; every index and code here is checked
   against what the file declared. */
#include <cstring>
#include <vector>

#include "graphics/drawing/jgraphics_internal.h"

namespace {

struct Reader {
  const unsigned char *d;
  size_t n, at = 0;
  bool has(size_t k) const { return at + k <= n; }
  // At the end of the data this returns 0 without moving, so a truncated file yields zeros;
  // skip_blocks() reads such a zero as its terminator.
  unsigned u8() { return at < n ? d[at++] : 0; }
  unsigned u16() {
    unsigned lo = u8();
    return lo | u8() << 8;
  }
  /* skips a chain of data sub-blocks */
  void skip_blocks() {
    while (at < n) {
      unsigned len = u8();
      if (len == 0) return;
      // A length running past the end leaves at beyond n; the loop test then stops, and has() and
      // u8() refuse further reads.
      at += len;
    }
  }
};

/* The LZW code stream of one frame, read across its sub-blocks. */
struct Bits {
  // Held by reference, so bytes taken here move the caller's own position.
  Reader &r;
  size_t block_left = 0;
  bool ended = false;
  uint32_t acc = 0;
  int count = 0;
  explicit Bits(Reader &rd) : r(rd) {}
  // Gives the next data byte, stepping over the length byte in front of each sub-block, or -1 at
  // the zero-length terminator or the end of the data. The ended flag keeps a later call from
  // taking bytes after the terminator as another length.
  int next_byte() {
    if (ended) return -1;
    if (block_left == 0) {
      if (!r.has(1)) return ended = true, -1;
      block_left = r.u8();
      if (block_left == 0) return ended = true, -1;
    }
    if (!r.has(1)) return ended = true, -1;
    --block_left;
    return (int)r.u8();
  }
  // Codes are packed low bits first. With size 3 and the byte 0x8C, the first code is 4, the next
  // is 1, and 2 bits stay in acc for a code that continues in the following byte. Sizes stop at
  // 12, so acc never holds more than 19 bits.
  int code(int size) {
    while (count < size) {
      int b = next_byte();
      if (b < 0) return -1;
      acc |= (uint32_t)b << count;
      count += 8;
    }
    int c = (int)(acc & ((1u << size) - 1));
    acc >>= size;
    count -= size;
    return c;
  }
  void finish() {
    while (!ended && next_byte() >= 0) {
    }
  }
};

}  // namespace

juce::Image jgraphics_decode_gif(const unsigned char *data, size_t size) {
  Reader r{data, size};
  if (size < 13 || (memcmp(data, "GIF87a", 6) != 0 && memcmp(data, "GIF89a", 6) != 0)) return {};
  r.at = 6;
  int sw = (int)r.u16(), sh = (int)r.u16();
  unsigned packed = r.u8();
  r.u8();  // background
  r.u8();  // aspect
  std::vector<unsigned char> global;
  if (packed & 0x80) {
    // The low three bits k stand for 2^(k+1) colours of 3 bytes each: k = 7 gives 256 colours, 768
    // bytes.
    size_t len = 3u << ((packed & 7) + 1);
    if (!r.has(len)) return {};
    global.assign(data + r.at, data + r.at + len);
    r.at += len;
  }
  // -1 matches no index. It lives outside the loop because the extension that sets it comes before
  // the frame it applies to.
  int transparent = -1;
  while (r.has(1)) {
    unsigned tag = r.u8();
    if (tag == 0x3b) break;
    if (tag == 0x21) {
      unsigned label = r.u8();
      if (label == 0xf9 && r.has(6)) {
        unsigned len = r.u8();
        size_t end = r.at + len;
        unsigned flags = r.u8();
        r.u16();
        unsigned index = r.u8();
        if (flags & 1) transparent = (int)index;
        // Go by the declared length, not by the fields read, so that skip_blocks() starts on the
        // next sub-block's length byte.
        r.at = end;
      }
      r.skip_blocks();
      continue;
    }
    if (tag != 0x2c || !r.has(9)) return {};
    int fx = (int)r.u16(), fy = (int)r.u16(), fw = (int)r.u16(), fh = (int)r.u16();
    unsigned fp = r.u8();
    std::vector<unsigned char> local;
    if (fp & 0x80) {
      size_t len = 3u << ((fp & 7) + 1);
      if (!r.has(len)) return {};
      local.assign(data + r.at, data + r.at + len);
      r.at += len;
    }
    const std::vector<unsigned char> &table = local.empty() ? global : local;
    if (sw == 0 || sh == 0) sw = fw, sh = fh;
    if (sw <= 0 || sh <= 0 || fw <= 0 || fh <= 0) return {};
    if (!jgraphics_image_size_ok("jgraphics_image_surface_create_from_filedata", sw, sh, 4)) return {};
    int min = (int)r.u8();
    // The limit of 11 keeps the first code size within 12 bits and clear + 2 inside the 4096-entry
    // tables.
    if (min < 1 || min > 11) return {};
    juce::Image im(juce::Image::ARGB, sw, sh, true);
    juce::Image::BitmapData bd(im, juce::Image::BitmapData::writeOnly);

    /* rows in the order the frame stores them */
    std::vector<int> rows;
    rows.reserve((size_t)fh);
    // Four passes visit each row once: a frame 10 rows high is stored as 0, 8, 4, 2, 6, 1, 3, 5,
    // 7, 9.
    if (fp & 0x40) {
      const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int p = 0; p < 4; p++)
        for (int y = start[p]; y < fh; y += step[p]) rows.push_back(y);
    } else {
      for (int y = 0; y < fh; y++) rows.push_back(y);
    }
    uint64_t total = (uint64_t)fw * (uint64_t)fh, pos = 0;
    // Places the next pixel in stored order. The position advances even for a transparent or
    // off-screen pixel, or the rest of the frame would shift. An index beyond the table is drawn
    // as opaque black.
    auto put = [&](int index) {
      if (pos >= total) return;
      int x = (int)(pos % (uint64_t)fw) + fx, y = rows[(size_t)(pos / (uint64_t)fw)] + fy;
      ++pos;
      if (index == transparent || x >= sw || y >= sh) return;
      size_t at = (size_t)index * 3;
      unsigned char cr = 0, cg = 0, cb = 0;
      if (at + 2 < table.size()) cr = table[at], cg = table[at + 1], cb = table[at + 2];
      ((juce::PixelARGB *)bd.getPixelPointer(x, y))->setARGB(255, cr, cg, cb);
    };

    const int clear = 1 << min, eoi = clear + 1;
    /* the decoder's tables, made for each frame: kept per thread they
       would be cleared at the start of every thread of the program */
    std::vector<uint16_t> prefix(4096);
    // A chain walk pushes at most 4096 bytes and the closing literal one more, hence 4097.
    std::vector<unsigned char> suffix(4096), stack(4097);
    for (int i = 0; i < clear; i++) suffix[i] = (unsigned char)i;
    int codesize = min + 1, next = clear + 2, old = -1;
    unsigned char first = 0;
    Bits bits(r);
    while (pos < total) {
      int code = bits.code(codesize);
      if (code < 0 || code == eoi) break;
      if (code == clear) {
        codesize = min + 1;
        next = clear + 2;
        old = -1;
        continue;
      }
      // The first code after a clear has no predecessor, so it must be a literal and adds no table
      // entry.
      if (old < 0) {
        if (code >= clear) break;
        put(code);
        old = code;
        first = (unsigned char)code;
        continue;
      }
      if (code > next || (code > eoi && code >= 4096)) break;
      int in = code, sp = 0;
      // The code may name the entry about to be made: the previous string plus its own first byte.
      // With min 2, the codes 4 (clear), 1, 6 reach this with next = 6 and put 1, then 1 1.
      if (code == next) {
        stack[sp++] = first;
        code = old;
      }
      while (code > eoi && sp < 4096) {
        stack[sp++] = suffix[code];
        code = prefix[code];
      }
      if (code >= clear) break; /* a chain that does not end in a literal */
      first = (unsigned char)code;
      stack[sp++] = first;
      // A full table takes no more entries and codes stay at 12 bits until a clear.
      if (next < 4096) {
        prefix[next] = (uint16_t)old;
        suffix[next] = first;
        ++next;
        if (next == (1 << codesize) && codesize < 12) ++codesize;
      }
      // The code as read, since the walk has overwritten code; the walk also went from last byte
      // to first, so the stack is emptied from the top.
      old = in;
      while (sp > 0) put(stack[--sp]);
    }
    // A stream that broke off early still returns the image, with the pixels it did not reach left
    // transparent.
    bits.finish();
    return im;
  }
  return {};
}
