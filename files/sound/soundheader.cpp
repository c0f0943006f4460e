/* Sound-file header readers (AIFF/AIFC, WAVE, AU) and writers.  Every
   chunk size is unsigned and checked against the file before anything is
   read or allocated, and the walk only moves forward, so a crafted file
   can neither loop nor make a read or swap run past its chunk. */
#include "files/sound/soundheader.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace zek {
namespace {

constexpr uint32_t FOURCC(const char s[5]) { return ZEK_FOURCC(s[0], s[1], s[2], s[3]); }

constexpr uint32_t TYPE_AIFF = FOURCC("AIFF"), TYPE_AIFC = FOURCC("AIFC"), TYPE_WAVE = FOURCC("WAVE"),
                   TYPE_DOTWAV = FOURCC(".WAV"), TYPE_NXTS = FOURCC("NxTS"), TYPE_ULAW = FOURCC("ULAW"),
                   TYPE_SD2 = FOURCC("Sd2f");
constexpr uint32_t COMP_NONE = FOURCC("NONE"), COMP_UNSN = FOURCC("UNSN"), COMP_FL32 = FOURCC("FL32"),
                   COMP_FL64 = FOURCC("FL64"), COMP_ULAW = FOURCC("ULAW"), COMP_ALAW = FOURCC("ALAW"),
                   COMP_UNKNOWN = FOURCC("????");
constexpr uint32_t AIFC_VERSION = 0xA2805140u;
/* the MARK and INST blocks are at least this large, as callers expect */
enum { MARK_BLOCK_MIN = 272, INST_BLOCK_MIN = 28, COMM_READ_MAX = 24, WAVE_FMT_MAX = 44, AU_HEADER = 24 };
enum : uint16_t { WAVE_PCM = 1, WAVE_FLOAT = 3, WAVE_ALAW = 6, WAVE_ULAW = 7, WAVE_EXTENSIBLE = 0xFFFE };

/* Sub-format GUIDs as stored in a file: first three fields little-endian. */
const unsigned char GUID_TAIL[10] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA};
const unsigned char GUID_END[4] = {0x00, 0x38, 0x9B, 0x71};

void make_guid(uint16_t tag, unsigned char out[16]) {
  out[0] = (unsigned char)tag;
  out[1] = (unsigned char)(tag >> 8);
  memcpy(out + 2, GUID_TAIL, sizeof GUID_TAIL);
  memcpy(out + 12, GUID_END, sizeof GUID_END);
}

uint16_t be16(const unsigned char *p) { return (uint16_t)(p[0] << 8 | p[1]); }
uint32_t be32(const unsigned char *p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }
uint16_t le16(const unsigned char *p) { return (uint16_t)(p[1] << 8 | p[0]); }
uint32_t le32(const unsigned char *p) { return (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0]; }

void swap16_to_host(unsigned char *p) {
  uint16_t v = be16(p);
  memcpy(p, &v, 2);
}
void swap32_to_host(unsigned char *p) {
  uint32_t v = be32(p);
  memcpy(p, &v, 4);
}

/* Reads exactly n bytes at pos, or fails. */
bool read_at(const SndSource &src, uint64_t pos, void *buf, long n) {
  if (pos > src.length || (uint64_t)n > src.length - pos) return false;
  return src.read(src.ctx, pos, buf, n) == n;
}

int32_t clamp_rate(double r) {
  if (!(r == r)) return 0;
  if (r >= (double)INT32_MAX) return INT32_MAX;
  if (r <= (double)INT32_MIN) return INT32_MIN;
  return (int32_t)r;
}

/* A requested block, replacing the caller's request marker; an earlier
   block of a repeated chunk is freed, never leaked. */
struct Wanted {
  bool wanted;
  char *block;
};

/* Reads the whole chunk (header included, cut at the end of the file)
   into a block of at least min bytes; answers the bytes held. */
long read_chunk_block(const SndSource &src, uint64_t pos, uint32_t size, long min, Wanted &w) {
  uint64_t avail = src.length - pos;
  if (avail > 8ull + size) avail = 8ull + size;
  if (avail > (uint64_t)LONG_MAX - 1) return 0;
  long held = (long)avail;
  long blocksize = held > min ? held : min;
  char *block = (char *)sysmem_newptrclear(blocksize);
  if (!block) return 0;
  if (!read_at(src, pos, block, held)) {
    sysmem_freeptr(block);
    return 0;
  }
  sysmem_freeptr(w.block);
  w.block = block;
  return held;
}

void mark_to_host(unsigned char *b, long held) {
  if (held >= 8) swap32_to_host(b + 4);
  if (held < 10) return;
  uint16_t count = be16(b + 8);
  swap16_to_host(b + 8);
  long p = 10;
  for (uint16_t i = 0; i < count && p + 6 <= held; i++) {
    swap16_to_host(b + p);
    swap32_to_host(b + p + 2);
    p += 6;
    if (p >= held) break;
    long name = 1 + b[p];
    p += name + (name & 1);
  }
}

void inst_to_host(unsigned char *b, long held) {
  if (held >= 8) swap32_to_host(b + 4);
  /* gain, then the two loops' mode, begin and end, after six byte fields */
  for (long off = 14; off + 2 <= held && off <= 26; off += 2) swap16_to_host(b + off);
}

struct Comp {
  const char *name;
  uint32_t comp;
  int32_t samplesize; /* 0: from the file */
};
const Comp AIFC_COMPRESSIONS[] = {
    {"none", COMP_NONE, 0}, {"sowt", COMP_NONE, 2}, {"in24", COMP_NONE, 3}, {"in32", COMP_NONE, 4},
    {"fl32", COMP_FL32, 4}, {"fl64", COMP_FL64, 8}, {"ulaw", COMP_ULAW, 1}, {"alaw", COMP_ALAW, 1},
};

t_zek_err read_aiff(const SndSource &src, t_sndfileinfo *info, Wanted &marks, Wanted &inst) {
  bool little = false;
  uint64_t pos = 0;
  while (pos < src.length) {
    unsigned char h[12];
    if (!read_at(src, pos, h, 8)) break;
    uint32_t id = be32(h), size = be32(h + 4);
    uint64_t body = pos + 8;
    if (id == FOURCC("FORM")) {
      if (!read_at(src, pos, h, 12)) return -1;
      uint32_t form = be32(h + 8);
      if (form != TYPE_AIFF && form != TYPE_AIFC) return -1;
      pos += 12;
      continue;
    }
    uint64_t avail = src.length - body;
    if (id == FOURCC("COMM")) {
      unsigned char d[COMM_READ_MAX] = {0};
      long n = (long)(size < (uint32_t)COMM_READ_MAX ? size : (uint32_t)COMM_READ_MAX);
      if ((uint64_t)n > avail) n = (long)avail;
      if (!read_at(src, body, d, n)) return -1;
      info->sf_nchans = be16(d);
      info->sf_samplesize = be16(d + 6) / 8;
      info->sf_srate = clamp_rate(ieee_80_to_double(d + 8));
      info->sf_comptype = COMP_NONE;
      if (size > 18) {
        if (n < 22) return -1;
        char name[5];
        for (int i = 0; i < 4; i++) {
          char c = (char)d[18 + i];
          name[i] = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
        }
        name[4] = 0;
        const Comp *found = nullptr;
        for (const Comp &c : AIFC_COMPRESSIONS)
          if (!memcmp(c.name, name, 4)) found = &c;
        if (!found) return -1;
        info->sf_comptype = found->comp;
        if (found->samplesize) info->sf_samplesize = found->samplesize;
        little = !memcmp(name, "sowt", 4);
      }
    } else if (id == FOURCC("SSND")) {
      info->sf_datasize = (int32_t)(size >= 8 ? size - 8 : 0);
      if (body + 8 > (uint64_t)INT32_MAX) return -1;
      info->sf_dataoffset = (int32_t)(body + 8);
    } else if (id == FOURCC("MARK") && marks.wanted) {
      long held = read_chunk_block(src, pos, size, MARK_BLOCK_MIN, marks);
      if (held) mark_to_host((unsigned char *)marks.block, held);
    } else if (id == FOURCC("INST") && inst.wanted) {
      long held = read_chunk_block(src, pos, size, INST_BLOCK_MIN, inst);
      if (held) inst_to_host((unsigned char *)inst.block, held);
    }
    pos = body + size + (size & 1);
  }
  info->sf_bigendian = little ? 0 : 1;
  return 0;
}

uint32_t wave_comp(uint16_t tag, int32_t samplesize) {
  switch (tag) {
    case WAVE_PCM: return samplesize == 1 ? COMP_UNSN : COMP_NONE;
    case WAVE_FLOAT: return samplesize == 8 ? COMP_FL64 : COMP_FL32;
    case WAVE_ALAW: return COMP_ALAW;
    case WAVE_ULAW: return COMP_ULAW;
    default: return 0;
  }
}

uint32_t match_subformat(const unsigned char g[16], int32_t samplesize) {
  static const uint16_t tags[] = {WAVE_PCM, WAVE_FLOAT, WAVE_ALAW, WAVE_ULAW};
  for (uint16_t tag : tags) {
    unsigned char want[16];
    make_guid(tag, want);
    if (!memcmp(want, g, 16)) return wave_comp(tag, samplesize);
  }
  return 0;
}

uint32_t extensible_comp(const unsigned char *g, int32_t samplesize) {
  uint32_t comp = match_subformat(g, samplesize);
  if (comp) return comp;
  /* some writers store the GUID's first three fields big-endian */
  const unsigned char swapped[16] = {g[3], g[2], g[1], g[0], g[5], g[4], g[7], g[6],
                                     g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]};
  comp = match_subformat(swapped, samplesize);
  return comp ? comp : COMP_UNKNOWN;
}

t_zek_err read_wave(const SndSource &src, t_sndfileinfo *info) {
  uint64_t pos = 0;
  while (pos < src.length) {
    unsigned char h[12];
    if (!read_at(src, pos, h, 8)) break;
    uint32_t id = be32(h), size = le32(h + 4);
    uint64_t body = pos + 8;
    if (id == FOURCC("RIFF")) {
      if (!read_at(src, pos, h, 12) || be32(h + 8) != TYPE_WAVE) return -1;
      pos += 12;
      continue;
    }
    if (id == FOURCC("fmt ")) {
      if (size > WAVE_FMT_MAX) return -1;
      unsigned char d[WAVE_FMT_MAX] = {0};
      uint64_t avail = src.length - body;
      long n = (long)((uint64_t)size < avail ? size : avail);
      if (!read_at(src, body, d, n)) return -1;
      uint16_t tag = le16(d);
      info->sf_nchans = le16(d + 2);
      info->sf_srate = clamp_rate((double)le32(d + 4));
      info->sf_samplesize = le16(d + 14) / 8;
      if (tag == WAVE_EXTENSIBLE) {
        /* a short extensible chunk has no sub-format to compare */
        info->sf_comptype = n >= 40 ? extensible_comp(d + 24, info->sf_samplesize) : COMP_UNKNOWN;
      } else {
        info->sf_comptype = wave_comp(tag, info->sf_samplesize);
        if (!info->sf_comptype) {
          error("wave_parse: unknown WAVE_FORMAT_EXTENSIBLE SubFormat");
          info->sf_comptype = COMP_UNKNOWN;
        }
      }
    } else if (id == FOURCC("data")) {
      info->sf_datasize = (int32_t)size;
      if (body > (uint64_t)INT32_MAX) return -1;
      info->sf_dataoffset = (int32_t)body;
    }
    pos = body + size + (size & 1);
  }
  info->sf_bigendian = 0;
  return 0;
}

t_zek_err read_au(const SndSource &src, t_sndfileinfo *info) {
  unsigned char h[AU_HEADER];
  if (!read_at(src, 0, h, AU_HEADER) || memcmp(h, ".snd", 4)) return -1;
  uint32_t offset = be32(h + 4), size = be32(h + 8), enc = be32(h + 12);
  if (size == 0xFFFFFFFFu) size = (uint32_t)(src.length > offset ? src.length - offset : 0);
  info->sf_dataoffset = (int32_t)(offset > (uint32_t)INT32_MAX ? INT32_MAX : offset);
  info->sf_datasize = (int32_t)size;
  info->sf_srate = clamp_rate((double)be32(h + 16));
  info->sf_nchans = (int32_t)be32(h + 20);
  static const struct {
    uint32_t enc;
    int32_t size;
    uint32_t comp;
  } encodings[] = {{1, 1, COMP_ULAW}, {2, 1, COMP_NONE}, {3, 2, COMP_NONE}, {4, 3, COMP_NONE},
                   {5, 4, COMP_NONE}, {6, 4, COMP_FL32}, {7, 8, COMP_FL64}};
  for (auto &e : encodings)
    if (e.enc == enc) {
      info->sf_samplesize = e.size;
      info->sf_comptype = e.comp;
    }
  info->sf_bigendian = 1;
  return 0;
}

void put_be16(unsigned char *&p, uint32_t v) {
  *p++ = (unsigned char)(v >> 8);
  *p++ = (unsigned char)v;
}
void put_be32(unsigned char *&p, uint32_t v) {
  put_be16(p, v >> 16);
  put_be16(p, v);
}
void put_le16(unsigned char *&p, uint32_t v) {
  *p++ = (unsigned char)v;
  *p++ = (unsigned char)(v >> 8);
}
void put_le32(unsigned char *&p, uint32_t v) {
  put_le16(p, v);
  put_le16(p, v >> 16);
}
void put_id(unsigned char *&p, const char *id) {
  memcpy(p, id, 4);
  p += 4;
}

long build_aiff(long datasize, long nchans, long samplesize, double srate, uint32_t comp, unsigned char *out) {
  bool aifc = comp != COMP_NONE;
  unsigned char *p = out;
  put_id(p, "FORM");
  put_be32(p, (uint32_t)(datasize + (aifc ? 64 : 46)));
  put_id(p, aifc ? "AIFC" : "AIFF");
  if (aifc) {
    put_id(p, "FVER");
    put_be32(p, 4);
    put_be32(p, AIFC_VERSION);
  }
  put_id(p, "COMM");
  put_be32(p, aifc ? 24 : 18);
  put_be16(p, (uint32_t)nchans);
  long frame = nchans * samplesize;
  put_be32(p, (uint32_t)(frame ? datasize / frame : 0));
  /* floats carry their own width (readers refuse 16 with fl32); the
     companded codes are 16-bit samples by definition */
  uint32_t bits = !aifc              ? (uint32_t)(8 * samplesize)
                  : comp == COMP_FL32 ? 32
                  : comp == COMP_FL64 ? 64
                                      : 16;
  put_be16(p, bits);
  double_to_ieee_80(srate, p);
  p += 10;
  if (aifc) {
    uint32_t written = comp == COMP_ULAW   ? FOURCC("ulaw")
                       : comp == COMP_ALAW ? FOURCC("alaw")
                       : comp == COMP_FL32 ? FOURCC("fl32")
                       : comp == COMP_FL64 ? FOURCC("fl64")
                                           : comp;
    put_be32(p, written);
    put_be16(p, 0); /* an empty name */
  }
  put_id(p, "SSND");
  put_be32(p, (uint32_t)(datasize + 8));
  put_be32(p, 0);
  put_be32(p, 0);
  return p - out;
}

long build_au(long datasize, long nchans, long samplesize, double srate, uint32_t comp, unsigned char *out) {
  uint32_t enc = comp == COMP_FL64   ? 7
                 : comp == COMP_ULAW ? 1
                 : comp == COMP_FL32 ? 6
                 : samplesize == 3   ? 4
                 : samplesize == 4   ? 5
                 : samplesize == 1   ? 2
                                     : 3;
  unsigned char *p = out;
  put_id(p, ".snd");
  put_be32(p, AU_HEADER);
  put_be32(p, (uint32_t)datasize);
  put_be32(p, enc);
  put_be32(p, (uint32_t)clamp_rate(srate));
  put_be32(p, (uint32_t)nchans);
  return p - out;
}

long build_wave(long datasize, long nchans, long samplesize, double srate, uint32_t comp, unsigned char *out) {
  bool extensible = nchans > 2;
  uint16_t tag = (comp == COMP_FL32 || comp == COMP_FL64) ? WAVE_FLOAT
                 : comp == COMP_ALAW                       ? WAVE_ALAW
                 : comp == COMP_ULAW                       ? WAVE_ULAW
                                                           : WAVE_PCM;
  uint32_t rate = (uint32_t)clamp_rate(srate);
  unsigned char *p = out;
  put_id(p, "RIFF");
  put_le32(p, (uint32_t)(datasize + (extensible ? 60 : 40)));
  put_id(p, "WAVE");
  put_id(p, "fmt ");
  put_le32(p, extensible ? 40 : 20);
  put_le16(p, extensible ? (uint32_t)WAVE_EXTENSIBLE : (uint32_t)tag);
  put_le16(p, (uint32_t)nchans);
  put_le32(p, rate);
  put_le32(p, (uint32_t)(nchans * rate * samplesize));
  put_le16(p, (uint32_t)(nchans * samplesize));
  put_le16(p, (uint32_t)(8 * samplesize));
  if (extensible) {
    put_le16(p, 22);
    put_le16(p, (uint32_t)(8 * samplesize));
    put_le32(p, nchans >= 32 ? 0xFFFFFFFFu : (uint32_t)((1u << nchans) - 1));
    make_guid(tag, p);
    p += 16;
  } else {
    put_le32(p, 0); /* an extra size of 0 and two pad bytes */
  }
  put_id(p, "data");
  put_le32(p, (uint32_t)datasize);
  return p - out;
}

}  // namespace

t_zek_err sndfile_parse(const SndSource &src, uint32_t type, t_sndfileinfo *info) {
  if (!info) return -1;
  Wanted marks{info->sf_markers != nullptr, nullptr}, inst{info->sf_inst != nullptr, nullptr};
  char name[sizeof info->sf_filename];
  memcpy(name, info->sf_filename, sizeof name);
  memset(info, 0, sizeof *info);
  memcpy(info->sf_filename, name, sizeof name);
  info->sf_filetype = type;
  info->sf_comptype = COMP_NONE;
  t_zek_err err;
  if (type == TYPE_WAVE || type == TYPE_DOTWAV)
    err = read_wave(src, info);
  else if (type == TYPE_AIFF || type == TYPE_AIFC)
    err = read_aiff(src, info, marks, inst);
  else if (type == TYPE_NXTS || type == TYPE_ULAW)
    err = read_au(src, info);
  else
    err = -1; /* Sound Designer II keeps its parameters in a resource fork, which Linux files lack */
  int64_t frame = (int64_t)info->sf_samplesize * info->sf_nchans;
  if (!err && (info->sf_samplesize <= 0 || info->sf_nchans <= 0 || frame > INT32_MAX)) err = -1;
  if (err) {
    sysmem_freeptr(marks.block);
    sysmem_freeptr(inst.block);
    return err;
  }
  info->sf_markers = marks.block;
  info->sf_inst = inst.block;
  info->sf_bytesperframe = (int32_t)frame;
  info->sf_frames = (int32_t)((uint32_t)info->sf_datasize / (uint32_t)frame);
  return 0;
}

long sndfile_buildheader(uint32_t type, long datasize, long nchans, long samplesize, double srate,
                         uint32_t comptype, unsigned char out[SNDFILE_MAXHEADER]) {
  if (type == TYPE_AIFF) return build_aiff(datasize, nchans, samplesize, srate, comptype, out);
  if (type == TYPE_WAVE) return build_wave(datasize, nchans, samplesize, srate, comptype, out);
  if (type == TYPE_ULAW) return build_au(datasize, nchans, samplesize, srate, comptype, out);
  return 0;
}

}  // namespace zek

extern "C" double ieee_80_to_double(const unsigned char b[10]) {
  int exponent = ((b[0] & 0x7F) << 8) | b[1];
  uint32_t hi = zek::be32(b + 2), lo = zek::be32(b + 6);
  double f;
  if (exponent == 0 && hi == 0 && lo == 0)
    f = 0;
  else if (exponent == 0x7FFF)
    f = 1.0;
  else
    f = ldexp((double)hi, exponent - 16383 - 31) + ldexp((double)lo, exponent - 16383 - 63);
  return (b[0] & 0x80) ? -f : f;
}

extern "C" void double_to_ieee_80(double value, unsigned char b[10]) {
  memset(b, 0, 10);
  if (value == 0 || !(value == value)) return;
  int sign = value < 0 ? 0x8000 : 0;
  double mag = fabs(value);
  int e;
  frexp(mag, &e);
  e -= 1; /* the integer part of log2 of the magnitude */
  int biased = e + 16383;
  if (std::isinf(mag) || biased >= 0x7FFF) {
    b[0] = (unsigned char)((sign | 0x7FFF) >> 8);
    b[1] = 0xFF;
    return;
  }
  if (biased <= 0) return; /* too small for a normal extended number */
  double scaled = ldexp(mag, 31 - e);
  double hi = floor(scaled);
  double lo = floor(ldexp(scaled - hi, 32));
  uint32_t h = (uint32_t)hi, l = (uint32_t)lo;
  unsigned char *p = b;
  zek::put_be16(p, (uint32_t)(sign | biased));
  zek::put_be32(p, h);
  zek::put_be32(p, l);
}

/* The published calls, over the file layer. */

namespace {

long read_open_file(void *ctx, uint64_t pos, void *buf, long n) {
  t_filehandle f = (t_filehandle)ctx;
  if (pos > (uint64_t)LONG_MAX || sysfile_setpos(f, SYSFILE_FROMSTART, (long)pos)) return 0;
  long count = n;
  if (sysfile_read(f, &count, buf) && count != n) return 0;
  return count;
}

bool known_type(uint32_t t) {
  using namespace zek;
  const uint32_t types[] = {TYPE_WAVE, TYPE_DOTWAV, TYPE_AIFF, TYPE_AIFC, TYPE_NXTS, TYPE_ULAW, TYPE_SD2};
  for (uint32_t k : types)
    if (k == t) return true;
  return false;
}

}  // namespace

extern "C" t_zek_err sndfile_info(const char *name, short path, uint32_t *type, t_sndfileinfo *info) {
  if (!name || !type || !info) return -1;
  if (*type == 0) {
    short err = getfiletype(name, path, type);
    if (err) return err;
  }
  if (!known_type(*type)) return -1;
  t_filehandle f = nullptr;
  short err = path_opensysfile(name, path, &f, 1);
  if (err || !f) return err ? err : -1;
  long length = 0;
  sysfile_geteof(f, &length);
  zek::SndSource src{f, (uint64_t)(length > 0 ? length : 0), read_open_file};
  t_zek_err result = zek::sndfile_parse(src, *type, info);
  sysfile_close(f);
  if (!result) strncpy_zero(info->sf_filename, name, (long)sizeof info->sf_filename);
  return result;
}

extern "C" t_zek_err sndfile_writeheader(t_filehandle f, uint32_t type, long datasize, long nchans,
                                         long samplesize, double srate, uint32_t comptype) {
  unsigned char header[zek::SNDFILE_MAXHEADER];
  long n = zek::sndfile_buildheader(type, datasize, nchans, samplesize, srate, comptype, header);
  if (!n) return -1;
  if (f) sysfile_write(f, &n, header);
  return 0;
}
