/* Character sets.  Text inside the system is UTF-8.  Conversions between
   named encodings go through iconv, except Mac Roman, which uses a
   built-in table (the C library has no converter by that name) with UTF-8
   as the pivot.  Results are sysmem_newptr blocks owned by the caller. */
#include "kernel/objects/method_cast.h"
#include "zek/zek_charset.h"
#include "kernel/objects/live_objects.h"
#include "zek/zek_class.h"
#include "zek/zek_object.h"
#include "zek/zek_post.h"
#include "zek/zek_symbol.h"
#include "zek/zek_sysmem.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Entry k is the code point for byte 0x80 + k. Both directions use this one table:
// macroman_to_utf8 indexes it and utf8_to_macroman searches it. Bytes below 0x80 are ASCII and
// never reach it.
const uint16_t k_macroman_high[128] = {
#include "kernel/text/macroman_table.inc"
};

const char *const MACROMAN = "MACROMAN";
const char *const UTF8 = "UTF-8";

struct Encoding {
  const char *symbol;
  const char *iconv_name;
};
// The first column is what callers name, the second what iconv_open receives. "utf-16" maps to the
// explicit big-endian name, so it behaves exactly like "utf-16be".
const Encoding k_encodings[] = {
    {"utf-8", "UTF-8"},           {"utf-16", "UTF-16BE"},     {"utf-16be", "UTF-16BE"},
    {"utf-16le", "UTF-16LE"},     {"iso-8859-1", "ISO-8859-1"}, {"us-ascii", "US-ASCII"},
    {"macroman", "MACROMAN"},     {"ms-ansi", "MS-ANSI"},     {"shift_jis", "SHIFT_JIS"},
};

std::once_flag g_init_once;
// Null until charset_init has run and class_new has succeeded. charset_converter_new works in
// either state and records which allocation it used.
t_class *g_class; /* the "charset_converter" class */

const char *iconv_name_of(t_symbol *s) {
  if (!s) return nullptr;
  // Symbols are compared by pointer, which relies on gensym giving the same symbol for the same
  // name. The match is therefore exact, and an unlisted spelling yields null.
  for (const Encoding &e : k_encodings)
    if (gensym(e.symbol) == s) return e.iconv_name;
  return nullptr;
}

/* Appends the UTF-8 form of a code point. */
void put_utf8(std::string &out, uint32_t c) {
  // The caller screens the value, as nothing here rejects surrogates or values above 0x10FFFF. For
  // example U+20AC takes the three-byte branch: 0xE0|2, 0x80|2, 0x80|0x2C, giving E2 82 AC.
  if (c < 0x80) {
    out += (char)c;
  } else if (c < 0x800) {
    out += (char)(0xC0 | (c >> 6));
    out += (char)(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += (char)(0xE0 | (c >> 12));
    out += (char)(0x80 | ((c >> 6) & 0x3F));
    out += (char)(0x80 | (c & 0x3F));
  } else {
    out += (char)(0xF0 | (c >> 18));
    out += (char)(0x80 | ((c >> 12) & 0x3F));
    out += (char)(0x80 | ((c >> 6) & 0x3F));
    out += (char)(0x80 | (c & 0x3F));
  }
}

/* Strict decoding of one UTF-8 character at s[i]: the code point, or -1
   for a malformed, overlong, surrogate or out-of-range sequence. */
long decode_utf8(const unsigned char *s, size_t len, size_t &i) {
  unsigned char b = s[i];
  if (b < 0x80) {
    i++;
    return b;
  }
  int extra;
  uint32_t c, min;
  // The lead byte fixes the length, the payload bits and the smallest value that length may carry.
  // C0 and C1 are refused at once because they could only start overlong forms.
  if (b >= 0xC2 && b <= 0xDF) extra = 1, c = b & 0x1F, min = 0x80;
  else if (b >= 0xE0 && b <= 0xEF) extra = 2, c = b & 0x0F, min = 0x800;
  else if (b >= 0xF0 && b <= 0xF4) extra = 3, c = b & 0x07, min = 0x10000;
  else return -1;
  // The last continuation byte is at i + extra, so this check keeps the loop below inside the
  // input. A lone C3 at the end fails here.
  if (i + extra >= len) return -1;
  for (int k = 1; k <= extra; k++) {
    if ((s[i + k] & 0xC0) != 0x80) return -1;
    c = (c << 6) | (s[i + k] & 0x3F);
  }
  // Catches what the lead byte alone cannot: E0 80 80 decodes to 0, below its minimum of 0x800,
  // and ED A0 80 decodes to the surrogate 0xD800.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
  // The index moves only on success. After -1 it still points at the bad lead byte, and
  // charset_utf8tounicode does its own skipping from there.
  i += extra + 1;
  return (long)c;
}

void macroman_to_utf8(const unsigned char *in, size_t n, std::string &out) {
  // The factor of two is only an estimate. Table characters from 0x800 up take three bytes, and
  // the string then grows by itself.
  out.reserve(out.size() + n * 2);
  for (size_t i = 0; i < n; i++) {
    if (in[i] < 0x80) out += (char)in[i];
    else put_utf8(out, k_macroman_high[in[i] - 0x80]);
  }
}

/* false when the text is not UTF-8 or holds a character Mac Roman lacks. */
bool utf8_to_macroman(const unsigned char *in, size_t n, std::string &out) {
  size_t i = 0;
  while (i < n) {
    long c = decode_utf8(in, n, i);
    if (c < 0) return false;
    if (c < 0x80) {
      out += (char)c;
      continue;
    }
    int found = -1;
    // A linear search in which the first match wins. The entries are 16 bits wide, so a code point
    // above 0xFFFF can match nothing and makes the conversion fail.
    for (int k = 0; k < 128; k++)
      if (k_macroman_high[k] == c) {
        found = k;
        break;
      }
    if (found < 0) return false;
    out += (char)(0x80 + found);
  }
  return true;
}

/* One pass of iconv over the whole input; false on any error or
   irreversible conversion (the result is posted). */
bool run_iconv(iconv_t cd, const char *in, size_t n, std::string &out) {
  // Puts the descriptor back in its initial state, since one converter may serve many calls and an
  // earlier failure could have left it mid-sequence.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // The output has to fit in one pass, because there is no retry with a larger buffer. Three input
  // bytes get 20 bytes of room.
  std::string buf(n * 4 + 8, '\0');
  char *ip = const_cast<char *>(in);
  size_t il = n, ol = buf.size();
  char *op = buf.data();
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  // A call without input writes any closing shift sequence a stateful encoding needs. It runs only
  // after a clean first call, so that an earlier error code is kept.
  if (r == 0) r = iconv(cd, nullptr, nullptr, &op, &ol);
  // iconv returns (size_t)-1 on error and otherwise the number of irreversible conversions, so a
  // positive count is refused as well. The cast prints the first case as -1.
  if (r != 0) {
    error("charset: error %d converting character encodings", (int)r);
    return false;
  }
  out.assign(buf.data(), buf.size() - ol);
  return true;
}

t_zek_err copy_out(const std::string &bytes, char **out, long *outbytes) {
  // At least one byte is requested, so an empty result still gives a real block and null can only
  // mean that memory ran out.
  char *block = (char *)sysmem_newptr((long)bytes.size() ? (long)bytes.size() : 1);
  if (!block) {
    error("charset: memory error allocating output character buffer");
    return -4;
  }
  std::memcpy(block, bytes.data(), bytes.size());
  *out = block;
  *outbytes = (long)bytes.size();
  return 0;
}

}  // namespace

// The object header must stay the first member, because the same pointer is handed to the object
// system as an object.
struct _charset_converter {
  t_object ob;
  iconv_t cd;       /* null when neither side needs iconv */
  const char *from; /* iconv names */
  const char *to;
  bool from_obex;   /* made by the object model: freed through it */
};

/* The class's free method: the object model calls it as (object). */
static void converter_close(void *p) {
  auto *x = (t_charset_converter *)p;
  if (x && x->cd) {
    iconv_close(x->cd);
    // Cleared so that a second call finds nothing to close.
    x->cd = nullptr;
  }
}

static t_zek_err converter_method(t_charset_converter *x, const char *in, long inbytes, char **out, long *outbytes) {
  return charset_converter_convert(x, in, inbytes, out, outbytes);
}

extern "C" void charset_init(void) {
  std::call_once(g_init_once, [] {
    for (const Encoding &e : k_encodings) gensym(e.symbol);
    {
      // The free method is converter_close, not charset_converter_free: the latter calls
      // object_free for these objects and would re-enter the freeing.
      g_class = class_new("charset_converter", as_method(charset_converter_new), as_method(converter_close),
                          (long)sizeof(t_charset_converter), (method) nullptr, ATOM_UNTYPED, 0);
      if (g_class) {
        class_addmethod(g_class, as_method(converter_method), "convert", ATOM_UNTYPED, 0);
        class_register(gensym("nobox"), g_class);
      }
    }
  });
}

extern "C" t_charset_converter *charset_converter_new(t_symbol *from, t_symbol *to) {
  const char *f = iconv_name_of(from), *t = iconv_name_of(to);
  if (!f || !t) {
    error("charset: could not create new converter (bad or no character set supplied)");
    return nullptr;
  }
  t_charset_converter *x;
  if (g_class) {
    x = (t_charset_converter *)object_alloc(g_class);
    if (x) x->from_obex = true;
  } else {
    // Cleared memory leaves from_obex false, which later sends charset_converter_free down the
    // manual path. The magic number and live_add set up by hand here are undone there.
    x = (t_charset_converter *)sysmem_newptrclear((long)sizeof(t_charset_converter));
    if (x) x->ob.o_magic = ZEK_OBJECT_MAGIC, zek::live_add(x);
  }
  if (!x) return nullptr;
  x->from = f;
  x->to = t;
  /* iconv carries every pair but Mac Roman, which pivots through UTF-8 */
  const char *ifrom = f == MACROMAN ? UTF8 : f, *ito = t == MACROMAN ? UTF8 : t;
  // Must be null before iconv_open is tried, since the failure path frees the converter and
  // converter_close closes any descriptor that is not null.
  x->cd = nullptr;
  // A pair without Mac Roman gets a descriptor even if both names are equal, so "utf-8" to "utf-8"
  // still runs through iconv and malformed input is refused.
  if (!(f == MACROMAN || t == MACROMAN) || ifrom != ito) {
    iconv_t cd = iconv_open(ito, ifrom);
    if (cd == (iconv_t)-1) {
      error("charset: could not create new converter (error initializing converter)");
      charset_converter_free(x);
      return nullptr;
    }
    x->cd = cd;
  }
  return x;
}

extern "C" void charset_converter_free(t_charset_converter *x) {
  if (!x) return;
  if (x->from_obex) {
    object_free(x);
    return;
  }
  converter_close(x);
  x->ob.o_magic = 0;
  zek::live_remove(x);
  sysmem_freeptr(x);
}

extern "C" t_zek_err charset_converter_convert(t_charset_converter *x, const char *in, long inbytes, char **out,
                                               long *outbytes) {
  // The length must be positive here. The convention of the helpers further down, where zero or
  // less means a terminated string, does not apply.
  if (!x || !in || !out || !outbytes || inbytes <= 0 || !x->from || !x->to) return -1;
  std::string pivot, result;
  const char *src = in;
  size_t n = (size_t)inbytes;
  // Up to three stages follow: Mac Roman to the UTF-8 pivot, iconv if there is a descriptor, then
  // UTF-8 to Mac Roman. src and n describe the current stage's input, so pivot must outlive the
  // iconv call.
  if (x->from == MACROMAN) {
    macroman_to_utf8((const unsigned char *)in, n, pivot);
    src = pivot.data();
    n = pivot.size();
  }
  if (x->cd) {
    if (!run_iconv(x->cd, src, n, result)) return -1;
  } else {
    result.assign(src, n);
  }
  if (x->to == MACROMAN) {
    std::string roman;
    if (!utf8_to_macroman((const unsigned char *)result.data(), result.size(), roman)) {
      error("charset: error %d converting character encodings", -1);
      return -1;
    }
    result.swap(roman);
  }
  return copy_out(result, out, outbytes);
}

extern "C" t_zek_err charset_convert(t_symbol *from, const char *in, long inbytes, t_symbol *to, char **out,
                                     long *outbytes) {
  if (!from || !in || !to || !out) return -1;
  long dummy = 0;
  // The length is optional for the caller but needed below to find the last byte, so a local
  // stands in.
  if (!outbytes) outbytes = &dummy;
  *out = nullptr;
  *outbytes = 0;
  t_charset_converter *conv = charset_converter_new(from, to);
  if (!conv) return -1;
  t_zek_err err = charset_converter_convert(conv, in, inbytes, out, outbytes);
  charset_converter_free(conv);
  if (err) return err;
  // Adds a terminator unless the last byte is already zero, and counts it: "abc" passed as 3 bytes
  // reports 4, and passed as 4 bytes with its zero also reports 4.
  if (*outbytes == 0 || (*out)[*outbytes - 1] != 0) {
    char *grown = (char *)sysmem_resizeptr(*out, *outbytes + 1);
    if (!grown) {
      sysmem_freeptr(*out);
      *out = nullptr;
      *outbytes = 0;
      error("charset: memory error allocating output character buffer");
      return -4;
    }
    grown[*outbytes] = 0;
    *out = grown;
    (*outbytes)++;
  }
  return 0;
}

static char *cached_macroman(const char *s, long len, long *outlen, bool to_utf8) {
  if (!s) return nullptr;
  // Without a length the terminator is converted too, so "abc" gives n = 4 and a terminated block.
  // With a length, only the given bytes are converted and the block ends in zero only if they did.
  size_t n = len <= 0 ? std::strlen(s) + 1 : (size_t)len;
  std::string out;
  if (to_utf8) {
    macroman_to_utf8((const unsigned char *)s, n, out);
  } else if (!utf8_to_macroman((const unsigned char *)s, n, out)) {
    error("charset: error %d converting character encodings", -1);
    return nullptr;
  }
  char *block = nullptr;
  long size = 0;
  if (copy_out(out, &block, &size)) return nullptr;
  if (outlen) *outlen = size;
  return block;
}

extern "C" char *charset_macromantoutf8(const char *s, long len, long *outlen) {
  return cached_macroman(s, len, outlen, true);
}

extern "C" char *charset_utf8tomacroman(const char *s, long len, long *outlen) {
  return cached_macroman(s, len, outlen, false);
}

extern "C" t_symbol *charset_macromantoutf8_sym(t_symbol *s) {
  if (!s) return s;
  long isascii = 0;
  charset_isvalidutf8(s->s_name, 0, &isascii);
  // Pure ASCII is the same in both encodings, so the symbol is kept. Other names are converted
  // unconditionally, even if they are valid UTF-8 already, so the caller must know that the name
  // is Mac Roman.
  if (isascii) return s;
  char *utf8 = charset_macromantoutf8(s->s_name, 0, nullptr);
  if (!utf8) return s;
  t_symbol *r = gensym(utf8);
  sysmem_freeptr(utf8);
  return r ? r : s;
}

// Checks lead and continuation bytes only, so E0 80 80 passes here though decode_utf8 refuses it.
// Empty text is valid and ASCII. For a null text *isascii is left untouched.
extern "C" long charset_isvalidutf8(const char *s, long len, long *isascii) {
  if (!s) return 0;
  const unsigned char *p = (const unsigned char *)s;
  size_t n = len <= 0 ? std::strlen(s) : (size_t)len;
  bool ascii = true, valid = true;
  for (size_t i = 0; i < n && valid;) {
    /* eight plain ASCII bytes at a time, none of them a terminator: what
       the byte walk below would step over one by one */
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      // The first test finds a byte with its high bit set, the second a zero byte: 0x00 - 1
      // borrows and sets the high bit, while 0x41 - 1 = 0x40 does not. Either one hands the eight
      // bytes to the byte walk.
      if ((w & 0x8080808080808080ULL) || ((w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL)) break;
      i += 8;
    }
    if (i >= n) break;
    unsigned char b = p[i];
    /* a counted text may end with its terminator, but not hold one earlier */
    if (b == 0 && len > 0 && i + 1 < n) {
      valid = false;
      break;
    }
    if (b < 0x80) {
      i++;
      continue;
    }
    ascii = false;
    size_t extra = (b >= 0xC2 && b <= 0xDF) ? 1 : (b >= 0xE0 && b <= 0xEF) ? 2 : (b >= 0xF0 && b <= 0xF4) ? 3 : 0;
    // Stray continuation bytes and leads that cannot start a character have extra 0. The bound
    // also refuses a sequence cut off by the end, and keeps the loop below in range.
    if (!extra || i + extra >= n) {
      valid = false;
      break;
    }
    for (size_t k = 1; k <= extra; k++)
      if ((p[i + k] & 0xC0) != 0x80) valid = false;
    i += extra + 1;
  }
  if (isascii) *isascii = ascii ? 1 : 0;
  return valid ? 1 : 0;
}

extern "C" t_symbol *charset_whichencoding(const char *s, long len, long *isascii) {
  if (s && charset_isvalidutf8(s, len, isascii)) return gensym("utf-8");
  // The checks below read pairs of bytes and need a real length, so terminated text that is not
  // UTF-8 is taken as Mac Roman.
  if (!s || len <= 1) return gensym("macroman");
  const unsigned char *p = (const unsigned char *)s;
  if (p[0] == 0xFF && p[1] == 0xFE) return gensym("utf-16le");
  if (p[0] == 0xFE && p[1] == 0xFF) return gensym("utf-16be");
  // Leaves a tail unscanned: 10 bytes for a length of 50, 20 for 200, none below 10.
  long a = (len > 40 && len < 100) ? 10 : len / 10;
  for (long i = 0; len - i > a && i + 1 < len; i += 2) {
    // In UTF-16, characters below 0x100 have a zero high byte: 00 41 points to big-endian, 41 00
    // to little-endian. The first telling pair decides, and a pair of zeros ends the search.
    if (p[i] == 0 && p[i + 1] != 0) return gensym("utf-16be");
    if (p[i] == 0 && p[i + 1] == 0) break;
    if (p[i + 1] == 0) return gensym("utf-16le");
  }
  return gensym("macroman");
}

extern "C" char16_t *charset_utf8tounicode(const char *s, long *outlen) {
  std::u16string units;
  if (s) {
    std::string text(s);
    if (!charset_isvalidutf8(text.c_str(), 0, nullptr)) {
      // Replaces every high byte, including those of well-formed characters, so the text becomes
      // plain ASCII and its length is unchanged. A valid two-byte character turns into "**".
      for (char &c : text)
        if ((unsigned char)c >= 0x80) c = '*';
      error("Attempting to convert non UTF-8 characters");
    }
    const unsigned char *p = (const unsigned char *)text.data();
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
      size_t at = i;
      long c = decode_utf8(p, n, i);
      if (c < 0) {
        /* well-formed by lead bytes but not a character (overlong, surrogate) */
        unsigned char b = p[at];
        // The whole sequence is skipped by its lead byte, so ED A0 80 gives one U+FFFD instead of
        // three. The clamp keeps the index within the text.
        size_t step = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        i = at + step > n ? n : at + step;
        c = 0xFFFD;
      }
      if (c >= 0x10000) {
        // Splits the 20 bits left into two surrogates. U+1F600 leaves 0xF600: the top ten bits are
        // 0x3D and the low ten 0x200, giving D83D DE00.
        c -= 0x10000;
        units += (char16_t)(0xD800 + (c >> 10));
        units += (char16_t)(0xDC00 + (c & 0x3FF));
      } else {
        units += (char16_t)c;
      }
    }
  }
  auto *block = (char16_t *)sysmem_newptr((long)((units.size() + 1) * sizeof(char16_t)));
  if (!block) return nullptr;
  std::memcpy(block, units.data(), units.size() * sizeof(char16_t));
  block[units.size()] = 0;
  // Counts UTF-16 units without the terminator, so a surrogate pair counts as two.
  if (outlen) *outlen = (long)units.size();
  return block;
}

extern "C" char *charset_unicodetoutf8(const char16_t *u, long n, long *outlen) {
  std::string out;
  long count = 0;
  if (u) {
    if (n <= 0)
      while (u[count]) count++;
    else
      count = n;
    for (long i = 0; i < count; i++) {
      uint32_t c = u[i];
      // Testing i + 1 < count first keeps a high surrogate at the end from reading past a counted
      // text. It falls to the next branch instead.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
        // Reverses the split in charset_utf8tounicode: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The extra i++ consumes the low half.
        c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
        i++;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        c = 0xFFFD; /* a lone surrogate is not a character */
      }
      put_utf8(out, c);
    }
  }
  char *block = (char *)sysmem_newptr((long)out.size() + 1);
  if (!block) return nullptr;
  std::memcpy(block, out.data(), out.size());
  block[out.size()] = 0;
  // Reports the UTF-16 units read, not the bytes written. The block is terminated.
  if (outlen) *outlen = count;
  return block;
}

static long utf8_seqlen(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  // Bytes that cannot lead a sequence count as one character, so the walks below always advance.
  return 1;
}

extern "C" long charset_utf8_count(const char *s, long *bytes) {
  if (!s) {
    if (bytes) *bytes = 0;
    return 0;
  }
  const unsigned char *p = (const unsigned char *)s;
  long chars = 0, i = 0;
  while (p[i]) {
    // The length comes from the lead byte, and the inner loop stops at the terminator. A text
    // ending in a lone C3 therefore counts one character and one byte for it.
    long len = utf8_seqlen(p[i]);
    long k = 1;
    while (k < len && p[i + k]) k++;
    i += k;
    chars++;
  }
  if (bytes) *bytes = i;
  return chars;
}

extern "C" const char *charset_utf8_offset(const char *s, long n, long *byteoffset) {
  if (!s) {
    if (byteoffset) *byteoffset = 0;
    return s;
  }
  const unsigned char *p = (const unsigned char *)s;
  long i = 0;
  if (n >= 0) {
    // Stops early at the terminator, so a large n yields the end of the text. In "aéb", n = 2
    // gives offset 3.
    for (long c = 0; c < n && p[i]; c++) {
      long len = utf8_seqlen(p[i]);
      long k = 1;
      while (k < len && p[i + k]) k++;
      i += k;
    }
  } else {
    // Steps back over continuation bytes to each lead byte. No start of text is known here, so the
    // caller must ensure that -n characters precede s. From the "b" of "aéb", n = -1 gives offset
    // -2.
    for (long c = 0; c < -n; c++) {
      i--;
      while ((p[i] & 0xC0) == 0x80) i--;
    }
  }
  if (byteoffset) *byteoffset = i;
  return s + i;
}
