/* Picture-file headers: one table of the still formats and one reader of
   their sizes.  A header is read only when it is whole: a PNG's whole
   header chunk, a GIF's whole screen descriptor, a JPEG's segments up to
   and with its frame header, each inside the bytes given.  A zero side is
   no picture.  Allocates nothing; any thread. */
#include "files/io/picture_header.h"

#include <cstdint>
#include <cstring>

#include "zek/zek_types.h"

namespace {

uint32_t be16(const unsigned char *p) { return (uint32_t)p[0] << 8 | p[1]; }
uint32_t be32(const unsigned char *p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le16(const unsigned char *p) { return (uint32_t)p[1] << 8 | p[0]; }

/* the signature of the chunk list, a header chunk of 13 bytes */
const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t PNG_HEADER_BYTES = 8 + 8 + 13;
constexpr uint32_t PNG_MAX_SIDE = 0x7fffffff;
constexpr size_t GIF_HEADER_BYTES = 13;

bool png_size(const unsigned char *d, size_t n, t_picture_header *h) {
  if (n < PNG_HEADER_BYTES || be32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
  uint32_t w = be32(d + 16), ht = be32(d + 20);
  if (w == 0 || ht == 0 || w > PNG_MAX_SIDE || ht > PNG_MAX_SIDE) return false;
  h->width = (long)w;
  h->height = (long)ht;
  unsigned colour = d[25];
  h->alpha = colour == 4 || colour == 6;
  /* a transparency chunk before the first image data */
  for (size_t at = 8; !h->alpha && at + 8 <= n;) {
    uint32_t len = be32(d + at);
    if (!std::memcmp(d + at + 4, "tRNS", 4)) h->alpha = true;
    if (!std::memcmp(d + at + 4, "IDAT", 4) || len > n - at - 8) break;
    at += 12 + (size_t)len;
  }
  return true;
}

bool gif_size(const unsigned char *d, size_t n, t_picture_header *h) {
  if (n < GIF_HEADER_BYTES) return false;
  long w = (long)le16(d + 6), ht = (long)le16(d + 8);
  if (w == 0 || ht == 0) return false;
  h->width = w;
  h->height = ht;
  /* a graphic control extension with its transparency bit */
  h->alpha = false;
  for (size_t i = 0; i + 3 < n && !h->alpha; i++)
    if (d[i] == 0x21 && d[i + 1] == 0xF9 && d[i + 2] == 4 && (d[i + 3] & 1)) h->alpha = true;
  return true;
}

/* The first start-of-frame segment; every segment length is checked
   against the bytes there are. */
bool jpeg_size(const unsigned char *d, size_t n, t_picture_header *h) {
  size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) return false;
    unsigned char marker = d[i + 1];
    if (marker == 0xFF) { /* fill byte */
      i++;
      continue;
    }
    /* markers that stand alone, without a length */
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    /* the pixels or the end before any frame header */
    if (marker == 0xD9 || marker == 0xDA) return false;
    size_t len = be16(d + i + 2);
    if (len < 2 || i + 2 + len > n) return false;
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      /* precision, height, width and the component count */
      if (len < 8) return false;
      long ht = (long)be16(d + i + 5), w = (long)be16(d + i + 7);
      if (w == 0 || ht == 0) return false;
      h->width = w;
      h->height = ht;
      h->alpha = false;
      return true;
    }
    i += 2 + len;
  }
  return false;
}

struct Format {
  t_picture_format format;
  t_fourcc type;
  const unsigned char *signature;
  size_t signature_length;
  bool (*size)(const unsigned char *, size_t, t_picture_header *);
};

const unsigned char GIF87[6] = {'G', 'I', 'F', '8', '7', 'a'};
const unsigned char GIF89[6] = {'G', 'I', 'F', '8', '9', 'a'};
/* start of image, then the first marker */
const unsigned char JPEG_SIGNATURE[3] = {0xFF, 0xD8, 0xFF};

const Format FORMATS[] = {
    {PICTURE_PNG, ZEK_FOURCC('P', 'N', 'G', 'f'), PNG_SIGNATURE, sizeof PNG_SIGNATURE, png_size},
    {PICTURE_GIF, ZEK_FOURCC('G', 'I', 'F', 'f'), GIF87, sizeof GIF87, gif_size},
    {PICTURE_GIF, ZEK_FOURCC('G', 'I', 'F', 'f'), GIF89, sizeof GIF89, gif_size},
    {PICTURE_JPEG, ZEK_FOURCC('J', 'P', 'E', 'G'), JPEG_SIGNATURE, sizeof JPEG_SIGNATURE, jpeg_size},
};

const Format *format_of(const unsigned char *d, size_t n) {
  if (!d) return nullptr;
  for (const Format &f : FORMATS)
    if (n >= f.signature_length && std::memcmp(d, f.signature, f.signature_length) == 0) return &f;
  return nullptr;
}

}  // namespace

t_picture_format picture_format_of(const unsigned char *data, size_t length) {
  const Format *f = format_of(data, length);
  return f ? f->format : PICTURE_UNKNOWN;
}

bool picture_header_read(const unsigned char *data, size_t length, t_picture_header *out) {
  const Format *f = format_of(data, length);
  if (!f || !out) return false;
  t_picture_header h{f->format, f->type, 0, 0, false};
  if (!f->size(data, length, &h)) return false;
  *out = h;
  return true;
}

bool picture_gif_frames_fit(const unsigned char *d, size_t n, long cap) {
  auto skip_blocks = [&](size_t at) {
    while (at < n) {
      size_t len = d[at++];
      if (len == 0) break;
      at += len;
    }
    return at;
  };
  if (!d || n < GIF_HEADER_BYTES) return true;
  size_t at = GIF_HEADER_BYTES;
  if (d[10] & 0x80) at += (size_t)3 << ((d[10] & 7) + 1);
  while (at < n) {
    unsigned char tag = d[at++];
    if (tag == 0x21) {
      at = skip_blocks(at + 1); /* past the label */
      continue;
    }
    if (tag != 0x2c || at + 9 > n) break;
    if ((long)le16(d + at + 4) > cap || (long)le16(d + at + 6) > cap) return false;
    unsigned packed = d[at + 8];
    at += 9;
    if (packed & 0x80) at += (size_t)3 << ((packed & 7) + 1);
    at = skip_blocks(at + 1); /* past the code size */
  }
  return true;
}
