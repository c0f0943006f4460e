/* Compressed patcher text: zlib at level 9, the toolkit's 6-bit memory
   text ("<size>." then 6 bits a character, least significant bit first,
   alphabet ".A-Za-z0-9+"), cut into lines of 60 between the markers.
   Unpacking takes only alphabet characters between the markers, so any
   line ends or markup survive; it refuses a stream that does not end
   with its checked trailer and output past COMPRESSION_MAX_UNPACKED. */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "zek/zek.h"
#include "zek/zek_compression.h"

namespace {

// The begin marker is what decides whether a text counts as compressed at all. Both markers
// contain letters and a digit that are also alphabet characters, so unpacking must step over them
// whole and never collect from them.
const char kBegin[] = "----------begin_zek5_patcher----------";
const char kEnd[] = "-----------end_zek5_patcher-----------";
const char kOpening[] = "<pre><code>";
const char kClosing[] = "</code></pre>";
// A character's position is its 6-bit value, and value_of must stay the exact inverse: "." is 0,
// "A" 1, "a" 27, "0" 53 and "+" 63.
const char kAlphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
enum { MARKER = 38, LINE = 60, INFLATE_ROOM = 1024, INFLATE_STEP = 32768 };
static_assert(sizeof kBegin - 1 == MARKER && sizeof kEnd - 1 == MARKER, "markers are 38 characters");

int value_of(unsigned char c) {
  if (c == '.') return 0;
  if (c >= 'A' && c <= 'Z') return 1 + (c - 'A');
  if (c >= 'a' && c <= 'z') return 27 + (c - 'a');
  if (c >= '0' && c <= '9') return 53 + (c - '0');
  if (c == '+') return 63;
  return -1;
}

/* Index of the marker at or after from, below length - 38, before a zero. */
long find_marker(const char *text, long from, long length, const char *marker) {
  // Since i stays below length - 38, memcmp never reads past the text. A length of 38 or less
  // gives no turn of the loop and so -1.
  for (long i = from; i < length - MARKER && text[i]; i++)
    if (text[i] == '-' && !memcmp(text + i, marker, MARKER)) return i;
  return -1;
}

std::string encode(const unsigned char *data, size_t size) {
  std::string out = std::to_string(size) + ".";
  // Rounds up to whole characters: 3 bytes fill exactly 4, while 1 byte needs 2. The single byte 1
  // becomes "1.A.", the low six bits first and then the two left over.
  size_t chars = (size * 8 + 5) / 6;
  out.reserve(out.size() + chars);
  for (size_t i = 0; i < chars; i++) {
    size_t bit = i * 6, byte = bit / 8, shift = bit % 8;
    unsigned v = data[byte] >> shift;
    // From shift 4 on, the six bits run into the next byte. The last byte has no next one, so its
    // missing bits stay zero.
    if (shift > 2 && byte + 1 < size) v |= (unsigned)data[byte + 1] << (8 - shift);
    out += kAlphabet[v & 63];
  }
  return out;
}

bool decode(const std::string &text, std::vector<unsigned char> &out) {
  // "." is also the digit zero of the alphabet, but the size is plain decimal, so the first dot is
  // the separator. At most ten digits are taken, which cannot overflow 64 bits.
  size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 10) return false;
  unsigned long long size = 0;
  for (size_t i = 0; i < dot; i++) {
    if (text[i] < '0' || text[i] > '9') return false;
    size = size * 10 + (unsigned)(text[i] - '0');
  }
  size_t chars = text.size() - dot - 1;
  // The claimed size is checked against the characters present before anything is allocated, so a
  // short text cannot ask for a large buffer.
  if (size > (chars * 6) / 8 + 1 || size > (unsigned long long)COMPRESSION_MAX_UNPACKED) return false;
  out.assign((size_t)size, 0);
  for (size_t i = 0; i < chars; i++) {
    int v = value_of((unsigned char)text[dot + 1 + i]);
    if (v < 0) return false;
    size_t bit = i * 6, byte = bit / 8, shift = bit % 8;
    if (byte >= out.size()) break;
    out[byte] |= (unsigned char)(v << shift);
    if (shift > 2 && byte + 1 < out.size()) out[byte + 1] |= (unsigned char)(v >> (8 - shift));
  }
  return true;
}

bool inflate_all(const std::vector<unsigned char> &in, std::vector<char> &out) {
  z_stream z = {};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = (Bytef *)in.data();
  z.avail_in = (uInt)in.size();
  size_t used = 0;
  int rc = Z_OK;
  while (rc == Z_OK) {
    // The output grows in steps of 32768, starting from the caller's empty vector. Growing may
    // move the buffer, which is why next_out is set again from used on each turn.
    if (out.size() - used < INFLATE_ROOM) {
      if (out.size() + INFLATE_STEP > (size_t)COMPRESSION_MAX_UNPACKED + INFLATE_STEP) break;
      out.resize(out.size() + INFLATE_STEP);
    }
    z.next_out = (Bytef *)out.data() + used;
    z.avail_out = (uInt)(out.size() - used);
    rc = inflate(&z, Z_NO_FLUSH);
    used = out.size() - z.avail_out;
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break; /* the stream stopped short */
    if (used > (size_t)COMPRESSION_MAX_UNPACKED) break;
  }
  inflateEnd(&z);
  out.resize(used);
  // zlib reports Z_STREAM_END only after the checksum at the end has matched. The breaks above
  // leave another code or too large a size, and both fail here.
  return rc == Z_STREAM_END && used <= (size_t)COMPRESSION_MAX_UNPACKED;
}

}  // namespace

extern "C" long compression_istextcompressedjson(const char *text, long length) {
  if (!text) return 0;
  return find_marker(text, 0, length, kBegin) >= 0;
}

extern "C" t_zek_err compression_compressjson(const void *data, long length, t_handle out) {
  if (!out || length < 0 || (!data && length)) return -1;
  // compress2 takes the room in size and puts the packed length back, so encode must use size and
  // not packed.size().
  uLongf size = compressBound((uLong)length);
  std::vector<unsigned char> packed(size);
  if (compress2(packed.data(), &size, (const Bytef *)(data ? data : ""), (uLong)length, 9) != Z_OK) return -1;
  std::string body = encode(packed.data(), size);
  std::string text;
  text.reserve(body.size() + body.size() / LINE + 128);
  text += kOpening;
  text += '\r';
  text += kBegin;
  text += '\r';
  // A body of 130 characters gives lines of 60, 60 and 10; append takes what is left on the last
  // one.
  for (size_t i = 0; i < body.size(); i += LINE) {
    text.append(body, i, LINE);
    text += '\r';
  }
  text += kEnd;
  text += '\r';
  text += kClosing;
  text += '\r';
  if (sysmem_resizehandle(out, (long)text.size() + 1)) return -1;
  memcpy(*out, text.c_str(), text.size() + 1);
  return 0;
}

extern "C" t_zek_err compression_decompressjson(const char *text, long length, t_handle out) {
  if (!text || !out) return -1;
  long begin = find_marker(text, 0, length, kBegin);
  if (begin < 0) return -1;
  std::string body;
  try {
    body.reserve((size_t)length + 1);
  } catch (...) {
    return -1;
  }
  // The bound includes length - 38, so an end marker that closes the text exactly is still found.
  // It is tested before the character is collected, or its letters would join the data.
  for (long i = begin + MARKER; i <= length - MARKER && text[i]; i++) {
    if (text[i] == '-' && !memcmp(text + i, kEnd, MARKER)) break;
    if (value_of((unsigned char)text[i]) >= 0) body += text[i];
  }
  std::vector<unsigned char> packed;
  std::vector<char> unpacked;
  if (!decode(body, packed) || !inflate_all(packed, unpacked)) return -1;
  // The extra byte holds a closing zero, so the handle can be read as a C string. Nothing is
  // written to out until the whole stream has been unpacked and checked.
  if (sysmem_resizehandle(out, (long)unpacked.size() + 1)) return -1;
  if (!unpacked.empty()) memcpy(*out, unpacked.data(), unpacked.size());
  (*out)[unpacked.size()] = 0;
  return 0;
}
