/* Sound-file headers: exact written bytes, reading back, the traps of
   crafted files, and a cross-check with independent readers. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/sound/soundheader.h"
#include "tests/support/console_capture.h"

using zek::SndSource;
using Bytes = std::vector<unsigned char>;

namespace {

// Takes exactly the first four characters, so a tag must be written at full length, with letter
// case and punctuation counting as part of the code.
constexpr uint32_t T(const char s[5]) { return ZEK_FOURCC(s[0], s[1], s[2], s[3]); }

// The read callback behind every parse here. It copies what is left when a request runs past the
// end and gives 0 at or beyond the end, so the parser sees a short buffer as a cut file: with 54
// bytes, a request for 8 at 50 yields 4.
long read_bytes(void *ctx, uint64_t pos, void *buf, long n) {
  const Bytes &b = *(const Bytes *)ctx;
  // Has to come before the subtraction below, which is unsigned and would wrap to a huge count for
  // a position past the end.
  if (pos >= b.size()) return 0;
  long avail = (long)(b.size() - pos);
  if (n > avail) n = avail;
  memcpy(buf, b.data() + pos, (size_t)n);
  return n;
}

// The source only points at the buffer, so the buffer must outlive the call; a temporary passed as
// the argument does. The const is cast away to fit the void pointer and put back in read_bytes.
t_zek_err parse(const Bytes &b, uint32_t type, t_sndfileinfo &info) {
  SndSource src{(void *)&b, b.size(), read_bytes};
  return zek::sndfile_parse(src, type, &info);
}

Bytes header(uint32_t type, long datasize, long chans, long ss, double sr, uint32_t comp) {
  unsigned char out[zek::SNDFILE_MAXHEADER];
  // The builder returns the length it wrote, and just that many bytes are kept. An unknown type
  // gives 0 and so an empty buffer.
  long n = zek::sndfile_buildheader(type, datasize, chans, ss, sr, comp, out);
  return Bytes(out, out + n);
}

// Pushes the highest byte first, so 0x01020304 goes in as 01 02 03 04; le32 below pushes the same
// value as 04 03 02 01. Building fields byte by byte keeps the test files independent of the
// host's byte order.
void be32(Bytes &b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back((unsigned char)(v >> s));
}
void be16(Bytes &b, uint32_t v) {
  b.push_back((unsigned char)(v >> 8));
  b.push_back((unsigned char)v);
}
void le32(Bytes &b, uint32_t v) {
  for (int s = 0; s < 32; s += 8) b.push_back((unsigned char)(v >> s));
}
void le16(Bytes &b, uint32_t v) {
  b.push_back((unsigned char)v);
  b.push_back((unsigned char)(v >> 8));
}
// Appends four characters without the terminator, as chunk names are stored.
void id(Bytes &b, const char *s) { b.insert(b.end(), s, s + 4); }

/* An AIFC file with one COMM chunk naming the compression. */
Bytes aifc_with(const char *comp, uint16_t bits) {
  Bytes b;
  id(b, "FORM");
  // Counts everything after this field: the form type (4), the COMM header and body (8 + 24), the
  // SSND header (8) and its two leading words (8), 52 in all. The finished file is 60 bytes. Tests
  // that append chunks later leave this number as it is.
  be32(b, 4 + 8 + 24 + 8 + 8);
  id(b, "AIFC");
  id(b, "COMM");
  // The 24 bytes are channels (2), frames (4), bits (2), rate (10), compression code (4) and the
  // compression name (2). Tests patch this chunk by offset: channels lie at 20 and the rate at 28,
  // so a new field here moves their targets.
  be32(b, 24);
  be16(b, 2);
  be32(b, 10);
  be16(b, bits);
  unsigned char rate[10];
  double_to_ieee_80(48000, rate);
  b.insert(b.end(), rate, rate + 10);
  id(b, comp);
  // An empty counted string: a zero length byte and one pad byte to keep the chunk even.
  be16(b, 0);
  id(b, "SSND");
  be32(b, 8);
  // The offset and block size words that stand before the samples. No samples follow, although
  // COMM claims 10 frames.
  be32(b, 0);
  be32(b, 0);
  return b;
}

/* A WAVE file whose "fmt " chunk is given whole. */
Bytes wave_with_fmt(const Bytes &fmt, bool list_first = false) {
  Bytes b;
  id(b, "RIFF");
  // The RIFF size stays 0 in all these files, and the parses that succeed show that the reader
  // does not depend on it.
  le32(b, 0);
  id(b, "WAVE");
  if (list_first) {
    id(b, "LIST");
    // An odd length on purpose: the three letters are followed by a pad byte that the length does
    // not count, so the chunk takes 12 bytes. A reader that skips only 11 would miss the "fmt "
    // name.
    le32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});
  }
  id(b, "fmt ");
  le32(b, (uint32_t)fmt.size());
  b.insert(b.end(), fmt.begin(), fmt.end());
  // The same padding rule for an odd format chunk; the length written above stays the unpadded
  // one.
  if (fmt.size() & 1) b.push_back(0);
  id(b, "data");
  le32(b, 12);
  b.insert(b.end(), 12, 0);
  return b;
}

Bytes pcm_fmt(uint16_t tag, uint16_t chans, uint16_t bits) {
  Bytes f;
  le16(f, tag);
  le16(f, chans);
  le32(f, 22050);
  // Bytes per second, then bytes per frame. Two channels of 16 bits give 88200 and 4.
  le32(f, 22050u * chans * bits / 8);
  le16(f, chans * bits / 8);
  le16(f, bits);
  return f;
}

Bytes extensible_fmt(const unsigned char guid[16], uint16_t bits) {
  Bytes f = pcm_fmt(0xFFFE, 4, bits);
  // The extension holds 22 bytes: valid bits (2), speaker mask (4) and the sub-format (16). With
  // the 16 basic bytes and this length word the chunk comes to 40.
  le16(f, 22);
  le16(f, bits);
  // Four mask bits set, one for each of the four channels.
  le32(f, 15);
  f.insert(f.end(), guid, guid + 16);
  return f;
}

}  // namespace

TEST(SoundHeader, AiffHeaderIsExactAndReadsBack) {
  // The form size is the whole file less its first 8 bytes: 54 + 705600 - 8 = 705646. The SSND
  // size is the data plus its two leading words, 705608. The rate 44100 has the biased exponent
  // 0x400E, which is 16383 + 15, and the mantissa 0xAC44 at the top.
  Bytes h = header(T("AIFF"), 705600, 2, 2, 44100, T("NONE"));
  const Bytes want = {'F', 'O', 'R', 'M', 0x00, 0x0A, 0xC4, 0x6E, 'A', 'I', 'F', 'F',  // 705646
                      'C', 'O', 'M', 'M', 0, 0, 0, 18, 0, 2, 0x00, 0x02, 0xB1, 0x10,   // 176400 frames
                      0, 16, 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0,                 // 16 bits, 44100
                      'S', 'S', 'N', 'D', 0x00, 0x0A, 0xC4, 0x48, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(h, want);
  h.resize(h.size() + 705600);
  t_sndfileinfo info{};
  ASSERT_EQ(parse(h, T("AIFF"), info), 0);
  EXPECT_EQ(info.sf_frames, 176400);
  // 12 bytes of form header, 26 of COMM and 16 of SSND up to the first sample.
  EXPECT_EQ(info.sf_dataoffset, 54);
  EXPECT_EQ(info.sf_datasize, 705600);
  EXPECT_EQ(info.sf_srate, 44100);
  EXPECT_EQ(info.sf_nchans, 2);
  EXPECT_EQ(info.sf_samplesize, 2);
  EXPECT_EQ(info.sf_bytesperframe, 4);
  EXPECT_EQ(info.sf_bigendian, 1);
  EXPECT_EQ(info.sf_comptype, T("NONE"));
  EXPECT_EQ(info.sf_filetype, T("AIFF"));
}

TEST(SoundHeader, AifcHeaderCarriesVersionAndCompression) {
  // The caller asks for AIFF, but a float compression needs the AIFC form, so the builder changes
  // the form type by itself. The length is 12 for the form, 12 for FVER, 32 for COMM and 16 for
  // SSND.
  Bytes h = header(T("AIFF"), 400, 1, 4, 96000, T("FL32"));
  ASSERT_EQ(h.size(), 72u);
  EXPECT_EQ(memcmp(h.data() + 8, "AIFCFVER", 8), 0);
  EXPECT_EQ(memcmp(h.data() + 20, "\xA2\x80\x51\x40", 4), 0);
  // The code is written in lower case although it was passed in upper case, and the parse below
  // gives back the upper-case one. The two zeros are the empty compression name.
  EXPECT_EQ(memcmp(h.data() + 50, "fl32\0\0SSND", 10), 0);
  t_sndfileinfo info{};
  ASSERT_EQ(parse(h, T("AIFC"), info), 0);
  EXPECT_EQ(info.sf_comptype, T("FL32"));
  EXPECT_EQ(info.sf_samplesize, 4);
  EXPECT_EQ(info.sf_srate, 96000);
  EXPECT_EQ(info.sf_dataoffset, 72);
  EXPECT_EQ(info.sf_frames, 100);
}

TEST(SoundHeader, ExtendedRatesRoundTrip) {
  const double rates[] = {44100, 48000, 8000, 22050.5, 1, 0.5, 96000, 192000, 11025.25, -44100};
  for (double r : rates) {
    unsigned char b[10];
    double_to_ieee_80(r, b);
    // An exact comparison is fair, because the 64-bit mantissa of the extended form has room for
    // all 53 bits of a double. The list includes fractions, a value below 1 and a negative one, as
    // each takes a different exponent or sign.
    EXPECT_EQ(ieee_80_to_double(b), r) << r;
  }
  unsigned char b[10];
  double_to_ieee_80(0, b);
  EXPECT_EQ(memcmp(b, "\0\0\0\0\0\0\0\0\0\0", 10), 0);
  // The sign and all 15 exponent bits are set, which is no finite number; the reader answers -1.0
  // for it.
  const unsigned char ones[10] = {0xFF, 0xFF, 0x12, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(ieee_80_to_double(ones), -1.0);
  // The largest finite exponent, far above what a double can hold. Such a rate has to end at
  // INT32_MAX instead of overflowing the integer field.
  const unsigned char huge[10] = {0x7F, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  Bytes f = aifc_with("NONE", 16);
  // Offset 28 is the rate inside COMM: the form header takes 12 bytes, the chunk header 8, and
  // channels, frames and bits another 8.
  memcpy(f.data() + 8 + 4 + 8 + 8, huge, 10);
  t_sndfileinfo info{};
  ASSERT_EQ(parse(f, T("AIFC"), info), 0);
  EXPECT_EQ(info.sf_srate, INT32_MAX);
}

TEST(SoundHeader, AifcSampleSizeTable) {
  struct Case {
    const char *comp;
    uint16_t bits;
    int32_t size;
    uint32_t comptype;
    int32_t bigendian;
  };
  // With "NONE" the sample size follows the bits field, so 24 gives 3. The codes IN24, in32, FL32,
  // fl64, ULAW and alaw fix the size themselves and must win over the 16 stored in the file.
  // Integer codes all come back as NONE, and only sowt clears the big-endian flag. Both letter
  // cases are accepted.
  const Case cases[] = {
      {"NONE", 24, 3, T("NONE"), 1}, {"none", 8, 1, T("NONE"), 1}, {"sowt", 16, 2, T("NONE"), 0},
      {"IN24", 16, 3, T("NONE"), 1}, {"in32", 16, 4, T("NONE"), 1}, {"FL32", 16, 4, T("FL32"), 1},
      {"fl64", 16, 8, T("FL64"), 1}, {"ULAW", 16, 1, T("ULAW"), 1}, {"alaw", 16, 1, T("ALAW"), 1},
      {"SOWT", 16, 2, T("NONE"), 0},
  };
  for (const Case &c : cases) {
    t_sndfileinfo info{};
    ASSERT_EQ(parse(aifc_with(c.comp, c.bits), T("AIFC"), info), 0) << c.comp;
    EXPECT_EQ(info.sf_samplesize, c.size) << c.comp;
    EXPECT_EQ(info.sf_comptype, c.comptype) << c.comp;
    EXPECT_EQ(info.sf_bigendian, c.bigendian) << c.comp;
    EXPECT_EQ(info.sf_srate, 48000);
  }
  t_sndfileinfo info{};
  EXPECT_EQ(parse(aifc_with("ima4", 16), T("AIFC"), info), -1);
  Bytes wrongform = aifc_with("NONE", 16);
  // Replaces the form type at offset 8, leaving all chunks good, so the refusal can only come from
  // that check.
  memcpy(wrongform.data() + 8, "8SVX", 4);
  EXPECT_EQ(parse(wrongform, T("AIFF"), info), -1);
}

TEST(SoundHeader, WaveHeadersReadBack) {
  Bytes h = header(T("WAVE"), 1200, 3, 4, 48000, T("FL32"));
  // More than two channels take the extensible form: 12 bytes of RIFF header, a 48-byte format
  // chunk and 8 for the data header. The tag 0xFFFE stands at offset 20, low byte first, with the
  // channel count after it.
  ASSERT_EQ(h.size(), 68u);
  EXPECT_EQ(memcmp(h.data() + 20, "\xFE\xFF\x03\x00", 4), 0);
  t_sndfileinfo info{};
  ASSERT_EQ(parse(h, T("WAVE"), info), 0);
  EXPECT_EQ(info.sf_comptype, T("FL32"));
  EXPECT_EQ(info.sf_nchans, 3);
  EXPECT_EQ(info.sf_samplesize, 4);
  EXPECT_EQ(info.sf_dataoffset, 68);
  // No samples were appended, so the count can only come from the size in the data header: 1200 /
  // (3 * 4) = 100.
  EXPECT_EQ(info.sf_frames, 100);
  EXPECT_EQ(info.sf_bigendian, 0);

  struct Case {
    long chans, ss;
    uint32_t comp, read;
    size_t length;
  };
  // One or two channels give a 48-byte header, more give 68. One-byte samples passed as NONE read
  // back as UNSN, because WAVE stores 8-bit samples unsigned; the companded one-byte codes keep
  // their type.
  const Case cases[] = {
      {2, 2, T("NONE"), T("NONE"), 48}, {1, 1, T("NONE"), T("UNSN"), 48}, {2, 8, T("FL64"), T("FL64"), 48},
      {1, 1, T("ULAW"), T("ULAW"), 48}, {2, 1, T("ALAW"), T("ALAW"), 48}, {4, 3, T("NONE"), T("NONE"), 68},
      {6, 1, T("ULAW"), T("ULAW"), 68}, {8, 8, T("FL64"), T("FL64"), 68},
  };
  for (const Case &c : cases) {
    Bytes w = header(T("WAVE"), 96, c.chans, c.ss, 22050, c.comp);
    EXPECT_EQ(w.size(), c.length);
    t_sndfileinfo i{};
    // The type ".WAV" must lead to the same reader as "WAVE".
    ASSERT_EQ(parse(w, T(".WAV"), i), 0);
    EXPECT_EQ(i.sf_comptype, c.read) << c.chans << " " << c.ss;
    // Whole frames only: eight channels of 8 bytes make 64 bytes a frame, so 96 bytes hold 1 and
    // the rest is dropped.
    EXPECT_EQ(i.sf_frames, 96 / (c.chans * c.ss));
  }
}

TEST(SoundHeader, WaveChunksAndFormats) {
  t_sndfileinfo info{};
  ASSERT_EQ(parse(wave_with_fmt(pcm_fmt(1, 1, 8), true), T("WAVE"), info), 0);
  EXPECT_EQ(info.sf_comptype, T("UNSN"));
  EXPECT_EQ(info.sf_datasize, 12);
  // The RIFF header takes 12, the padded LIST chunk 12, the format chunk 8 + 16 and the data
  // header 8, so the samples start at 56. Forgetting the pad byte would break this sum.
  EXPECT_EQ(info.sf_dataoffset, 12 + 12 + 8 + 16 + 8);

  Bytes big = pcm_fmt(1, 2, 16);
  // The first 16 bytes are still a good PCM format, so what is refused is the length, 6 more than
  // an extensible chunk needs.
  big.resize(46);
  EXPECT_EQ(parse(wave_with_fmt(big), T("WAVE"), info), -1);

  /* the PCM and float sub-formats, stored normally and with their first fields byte-swapped */
  unsigned char pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  unsigned char swapped_float[16] = {0, 0, 0, 3, 0, 0, 0, 0x10, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  unsigned char unknown[16] = {9, 9, 9, 9};
  ASSERT_EQ(parse(wave_with_fmt(extensible_fmt(pcm, 24)), T("WAVE"), info), 0);
  EXPECT_EQ(info.sf_comptype, T("NONE"));
  EXPECT_EQ(info.sf_samplesize, 3);
  // The sub-format says only that the samples are floats; the 64 bits choose FL64 over FL32.
  ASSERT_EQ(parse(wave_with_fmt(extensible_fmt(swapped_float, 64)), T("WAVE"), info), 0);
  EXPECT_EQ(info.sf_comptype, T("FL64"));
  ASSERT_EQ(parse(wave_with_fmt(extensible_fmt(unknown, 16)), T("WAVE"), info), 0);
  EXPECT_EQ(info.sf_comptype, T("????"));

  /* an extensible chunk too short for its sub-format is not read past its end */
  Bytes shortfmt = pcm_fmt(0xFFFE, 2, 16);
  le16(shortfmt, 0);
  ASSERT_EQ(parse(wave_with_fmt(shortfmt), T("WAVE"), info), 0);
  EXPECT_EQ(info.sf_comptype, T("????"));

  // Set up only here, so that the count of one message below covers just the parse of tag 0x55 and
  // not the unknown formats above.
  ConsoleCapture console;
  ASSERT_EQ(parse(wave_with_fmt(pcm_fmt(0x55, 2, 16)), T("WAVE"), info), 0);
  EXPECT_EQ(info.sf_comptype, T("????"));
  ASSERT_EQ(console.texts().size(), 1u);
  EXPECT_EQ(console.texts()[0], "wave_parse: unknown WAVE_FORMAT_EXTENSIBLE SubFormat");

  Bytes notwave = wave_with_fmt(pcm_fmt(1, 2, 16));
  memcpy(notwave.data() + 8, "AVI ", 4);
  EXPECT_EQ(parse(notwave, T("WAVE"), info), -1);
}

TEST(SoundHeader, AuHeaders) {
  // The type ULAW names the file format, not the sample coding, so 16-bit linear samples are asked
  // for with NONE. The fields are the data offset 24, size 800, encoding 3, rate 8000 and 2
  // channels, high byte first.
  Bytes h = header(T("ULAW"), 800, 2, 2, 8000, T("NONE"));
  const Bytes want = {'.', 's', 'n', 'd', 0, 0, 0, 24, 0, 0, 3, 0x20, 0, 0, 0, 3, 0, 0, 0x1F, 0x40, 0, 0, 0, 2};
  EXPECT_EQ(h, want);
  struct Case {
    long ss;
    uint32_t comp;
    uint32_t enc;
    int32_t readsize;
    uint32_t readcomp;
  };
  // Size and compression choose the encoding together: four bytes mean 5 as integers and 6 as
  // floats, and one byte means 1 when companded and 2 when linear.
  const Case cases[] = {{1, T("ULAW"), 1, 1, T("ULAW")}, {1, T("NONE"), 2, 1, T("NONE")},
                        {2, T("NONE"), 3, 2, T("NONE")}, {3, T("NONE"), 4, 3, T("NONE")},
                        {4, T("NONE"), 5, 4, T("NONE")}, {4, T("FL32"), 6, 4, T("FL32")},
                        {8, T("FL64"), 7, 8, T("FL64")}};
  for (const Case &c : cases) {
    Bytes a = header(T("ULAW"), 64, 1, c.ss, 8000, c.comp);
    // The low byte of the big-endian encoding word at offset 12, enough for these small numbers.
    EXPECT_EQ(a[15], c.enc);
    a.resize(a.size() + 64);
    t_sndfileinfo info{};
    ASSERT_EQ(parse(a, T("NxTS"), info), 0);
    EXPECT_EQ(info.sf_samplesize, c.readsize);
    EXPECT_EQ(info.sf_comptype, c.readcomp);
    // The division rounds down, so 64 bytes of 3-byte samples hold 21 frames.
    EXPECT_EQ(info.sf_frames, 64 / c.readsize);
  }
  Bytes open = header(T("ULAW"), 0, 1, 2, 8000, T("NONE"));
  // A size of all ones marks a length not known when the header was written. The reader then takes
  // what follows the header: 124 - 24 = 100.
  memset(open.data() + 8, 0xFF, 4);
  open.resize(open.size() + 100);
  t_sndfileinfo info{};
  ASSERT_EQ(parse(open, T("ULAW"), info), 0);
  EXPECT_EQ(info.sf_datasize, 100);
  open[15] = 27; /* an encoding with no sample size */
  EXPECT_EQ(parse(open, T("ULAW"), info), -1);
  open[0] = 'x';
  EXPECT_EQ(parse(open, T("ULAW"), info), -1);
}

TEST(SoundHeader, UnknownTypesAndSd2) {
  Bytes h = header(T("WAVE"), 4, 1, 2, 8000, T("NONE"));
  t_sndfileinfo info{};
  EXPECT_EQ(parse(h, T("TEXT"), info), -1);
  EXPECT_EQ(parse(h, T("Sd2f"), info), -1);
  unsigned char out[zek::SNDFILE_MAXHEADER];
  // The builder reports an unknown type as length 0, while sndfile_writeheader, which uses error
  // codes, gives -1 for it.
  EXPECT_EQ(zek::sndfile_buildheader(T("TEXT"), 4, 1, 2, 8000, T("NONE"), out), 0);
}

/* A MARK chunk that claims far more markers than it holds is swapped only
   within the chunk; the INST fields come out in host order. */
TEST(SoundHeader, MarkersAndInstrumentStayInTheirChunks) {
  Bytes f = aifc_with("NONE", 16);
  Bytes mark;
  id(mark, "MARK");
  // The true contents: the count (2), id and position of two markers (2 * 6), and the names with
  // their length bytes (2 and 4), 20 in all. The count written next claims 40000, so a swap loop
  // that trusted it would run far past the block.
  be32(mark, 2 + 2 * 6 + 2 + 4);
  be16(mark, 40000);
  be16(mark, 7);
  be32(mark, 0x01020304);
  mark.insert(mark.end(), {1, 'a'});
  be16(mark, 9);
  be32(mark, 99);
  mark.insert(mark.end(), {3, 'e', 'n', 'd'});
  Bytes inst;
  id(inst, "INST");
  be32(inst, 20);
  // Six single bytes, then seven 16-bit fields, which make up the 20 bytes. The first of them,
  // 0xFFFE, is the gain and must come out as -2.
  inst.insert(inst.end(), {60, 0, 0, 127, 1, 127});
  for (uint16_t v : {0xFFFE, 1, 2, 3, 0, 4, 5}) be16(inst, v);
  // Both chunks land behind the end given by the FORM size, and the parse still has to find them.
  f.insert(f.end(), mark.begin(), mark.end());
  f.insert(f.end(), inst.begin(), inst.end());
  t_sndfileinfo info{};
  // The 1 is not an address. After the parse each field holds a real block, which this test reads
  // and must free.
  info.sf_markers = (char *)1;
  info.sf_inst = (char *)1;
  ASSERT_EQ(parse(f, T("AIFF"), info), 0);
  ASSERT_NE(info.sf_markers, nullptr);
  ASSERT_NE(info.sf_inst, nullptr);
  EXPECT_GE(sysmem_ptrsize(info.sf_markers), 272);
  uint16_t count, mid;
  uint32_t mpos;
  // The block begins with the 8-byte chunk header, so the count is at 8 and the first marker at
  // 10. That marker takes 6 bytes and a 2-byte name, which puts the second at 18.
  memcpy(&count, info.sf_markers + 8, 2);
  memcpy(&mid, info.sf_markers + 10, 2);
  memcpy(&mpos, info.sf_markers + 12, 4);
  EXPECT_EQ(count, 40000);
  EXPECT_EQ(mid, 7);
  EXPECT_EQ(mpos, 0x01020304u);
  memcpy(&mid, info.sf_markers + 18, 2);
  memcpy(&mpos, info.sf_markers + 20, 4);
  EXPECT_EQ(mid, 9);
  EXPECT_EQ(mpos, 99u);
  int16_t gain;
  uint16_t release_end;
  memcpy(&gain, info.sf_inst + 14, 2);
  // The seventh 16-bit field: 8 for the chunk header, 6 single bytes and six fields of 2 bytes
  // give 26.
  memcpy(&release_end, info.sf_inst + 26, 2);
  EXPECT_EQ(gain, -2);
  EXPECT_EQ(release_end, 5);
  sysmem_freeptr(info.sf_markers);
  sysmem_freeptr(info.sf_inst);

  /* a marker chunk bigger than the block minimum, cut by the end of the file */
  Bytes cut = aifc_with("NONE", 16);
  id(cut, "MARK");
  be32(cut, 100000);
  be16(cut, 60000);
  cut.resize(cut.size() + 400, 0x41);
  // Clears the pointers freed just above before the structure is used again.
  info = t_sndfileinfo{};
  info.sf_markers = (char *)1;
  ASSERT_EQ(parse(cut, T("AIFF"), info), 0);
  // The chunk claims 100000 bytes but the file ends after 402 of them. With the 8-byte header the
  // block must hold at least those 410.
  EXPECT_EQ(sysmem_ptrsize(info.sf_markers) >= 410, true);
  sysmem_freeptr(info.sf_markers);
}

TEST(SoundHeader, CraftedSizesEndTheWalk) {
  Bytes f = aifc_with("NONE", 16);
  Bytes junk;
  id(junk, "JUNK");
  // Rounded up to an even length in 32 bits, this size would wrap to 0. The walk has to stop here
  // and still succeed, since COMM and SSND came earlier.
  be32(junk, 0xFFFFFFFFu);
  f.insert(f.end(), junk.begin(), junk.end());
  t_sndfileinfo info{};
  ASSERT_EQ(parse(f, T("AIFF"), info), 0);
  Bytes w = wave_with_fmt(pcm_fmt(1, 2, 16));
  w.insert(w.end(), {'d', 'a', 't', 'a', 0xF0, 0xFF, 0xFF, 0xFF});
  ASSERT_EQ(parse(w, T("WAVE"), info), 0);
  // The later data chunk replaces the 12 bytes of the first, and its size is reported as claimed,
  // not cut to the file. The cast allows the comparison whatever the sign of the field.
  EXPECT_EQ((uint32_t)info.sf_datasize, 0xFFFFFFF0u);
  Bytes empty;
  EXPECT_EQ(parse(empty, T("AIFF"), info), -1);
  Bytes nochans = aifc_with("NONE", 16);
  // Offset 21 is the low byte of the channel count, making it 0. A frame would then have no bytes,
  // and no frame count could be worked out.
  nochans[8 + 4 + 8 + 1] = 0;
  EXPECT_EQ(parse(nochans, T("AIFF"), info), -1);
}

namespace {

std::string temp_path(const char *name) {
  // mkdtemp replaces the six X characters in place, so this must be a writable array. A new folder
  // for each call keeps equal file names apart; if none can be made, /tmp itself is used.
  char dir[] = "/tmp/zeksndXXXXXX";
  std::string d = mkdtemp(dir) ? dir : "/tmp";
  return d + "/" + name;
}

void write_file(const std::string &path, const Bytes &b) {
  FILE *f = fopen(path.c_str(), "wb");
  // ASSERT macros need a function returning void, and they leave only this helper: the calling
  // test goes on unless it checks for itself.
  ASSERT_NE(f, nullptr);
  fwrite(b.data(), 1, b.size(), f);
  fclose(f);
}

std::string run(const std::string &cmd) {
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  // A command that cannot start gives the same empty text as one that prints nothing, which is how
  // the callers recognise a missing tool.
  if (!p) return out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

}  // namespace

/* Independent readers agree with the headers we write: each prints
   channels, sample bytes, rate and frames. */
TEST(SoundHeader, IndependentReadersAgree) {
  struct Case {
    const char *file, *module;
    uint32_t type;
    long chans, ss;
    double rate;
  };
  const Case cases[] = {{"a.aiff", "aifc", T("AIFF"), 2, 2, 44100, },
                        {"w.wav", "wave", T("WAVE"), 2, 2, 48000},
                        {"m.wav", "wave", T("WAVE"), 1, 1, 8000},
                        {"u.au", "sunau", T("ULAW"), 2, 2, 22050}};
  for (const Case &c : cases) {
    long frames = 1000;
    long datasize = frames * c.chans * c.ss;
    Bytes f = header(c.type, datasize, c.chans, c.ss, c.rate, T("NONE"));
    f.resize(f.size() + (size_t)datasize);
    std::string path = temp_path(c.file);
    write_file(path, f);
    // Warnings are silenced because stderr is joined to the output below, where one extra line
    // would spoil the exact comparison. The script uses only single quotes, as the shell command
    // wraps it in double ones.
    std::string py = std::string("import warnings; warnings.simplefilter('ignore'); import ") + c.module +
                     " as m; f = m.open('" + path +
                     "', 'rb'); print(f.getnchannels(), f.getsampwidth(), f.getframerate(), f.getnframes())";
    std::string out = run("python3 -c \"" + py + "\" 2>&1");
    char want[64];
    snprintf(want, sizeof want, "%ld %ld %d %ld\n", c.chans, c.ss, (int)c.rate, frames);
    EXPECT_EQ(out, want) << c.file;
  }
  /* the extensible float form: sox reads it when installed */
  if (run("command -v sox").empty()) GTEST_SKIP() << "sox is not installed";
  Bytes f = header(T("WAVE"), 3 * 4 * 500, 3, 4, 48000, T("FL32"));
  f.resize(f.size() + 3 * 4 * 500);
  std::string path = temp_path("f.wav");
  write_file(path, f);
  EXPECT_EQ(run("sox --i -c '" + path + "'"), "3\n");
  EXPECT_EQ(run("sox --i -r '" + path + "'"), "48000\n");
  EXPECT_EQ(run("sox --i -s '" + path + "'"), "500\n");
  EXPECT_EQ(run("sox --i -e '" + path + "'"), "Floating Point PCM\n");
}

/* AIFC bits per sample: the floats' own width, 16 for the companded codes,
   read back here and, for the floats, by sox. */
TEST(SoundHeader, AifcBitsPerSampleAsTheFormatDefines) {
  // The bits field is not always the stored width: a companded sample takes one byte but is
  // described as 16 bits, so the sample size has to come from the compression code.
  const struct {
    const char *comp;
    long ss;
    int bits;
    const char *encoding;
  } cases[] = {{"FL32", 4, 32, "Floating Point PCM"},
               {"FL64", 8, 64, "Floating Point PCM"},
               {"ULAW", 1, 16, nullptr}, /* sox reads no companded AIFC */
               {"ALAW", 1, 16, nullptr}};
  const bool sox = !run("command -v soxi").empty();
  for (const auto &c : cases) {
    long frames = 300;
    Bytes f = header(T("AIFF"), frames * 2 * c.ss, 2, c.ss, 44100, T(c.comp));
    ASSERT_EQ(f.size(), 72u) << c.comp;
    // Bits stand at offset 38: 12 for the form, 12 for FVER, 8 for the COMM header, then channels
    // and frames.
    EXPECT_EQ(f[38] << 8 | f[39], c.bits) << c.comp;
    f.resize(f.size() + (size_t)(frames * 2 * c.ss));
    t_sndfileinfo info{};
    ASSERT_EQ(parse(f, T("AIFC"), info), 0) << c.comp;
    EXPECT_EQ(info.sf_comptype, T(c.comp));
    EXPECT_EQ(info.sf_samplesize, c.ss) << c.comp;
    EXPECT_EQ(info.sf_frames, frames) << c.comp;
    // The checks with our own reader above run for each row; only the outside tool is optional.
    if (!sox || !c.encoding) continue;
    std::string path = temp_path((std::string("c_") + c.comp + ".aifc").c_str());
    write_file(path, f);
    EXPECT_EQ(run("soxi -s '" + path + "' 2>&1"), std::to_string(frames) + "\n") << c.comp;
    EXPECT_EQ(run("soxi -c '" + path + "' 2>&1"), "2\n") << c.comp;
    EXPECT_EQ(run("soxi -e '" + path + "' 2>&1"), std::string(c.encoding) + "\n") << c.comp;
  }
  if (!sox) GTEST_SKIP() << "soxi is not installed";
}

#include "tests/files/file_fixture.h"

/* Through the file layer: a header written into an open file reads back
   by name, with the file name set; an unknown type reads nothing. */
TEST(SoundHeader, FilesByName) {
  zek_kernel_init();
  TempDir dir;
  t_filehandle f = nullptr;
  ASSERT_EQ(path_createsysfile("take.aif", dir.id(), T("AIFF"), &f), 0);
  // Leaves the file position behind the header, so the samples written next follow it directly.
  ASSERT_EQ(sndfile_writeheader(f, T("AIFF"), 705600, 2, 2, 44100, T("NONE")), 0);
  std::vector<char> data(705600, 0);
  long n = (long)data.size();
  sysfile_write(f, &n, data.data());
  // A refused type must add nothing to the file, which the size check after closing confirms: 54 +
  // 705600 bytes.
  EXPECT_EQ(sndfile_writeheader(f, T("TEXT"), 4, 1, 2, 8000, T("NONE")), -1);
  sysfile_close(f);
  EXPECT_EQ(dir.read("take.aif").size(), 54u + 705600u);
  uint32_t type = T("AIFF");
  t_sndfileinfo info{};
  ASSERT_EQ(sndfile_info("take.aif", dir.id(), &type, &info), 0);
  EXPECT_EQ(info.sf_frames, 176400);
  EXPECT_EQ(info.sf_dataoffset, 54);
  EXPECT_STREQ(info.sf_filename, "take.aif");

  Bytes wav = header(T("WAVE"), 8, 2, 2, 8000, T("NONE"));
  wav.resize(wav.size() + 8);
  write_file(dir.file("w.wav"), wav);
  type = 0; /* found by the path layer, from the name's suffix */
  EXPECT_EQ(sndfile_info("w.wav", dir.id(), &type, &info), -1);
  // The suffix is unknown until this call, so the failing lookup above has to come first.
  // Afterwards the same name is found, and the type passed as 0 comes back as WAVE.
  fileformat_add(gensym(".wav"), gensym("WAVE"), 0, gensym("Wave audio"), gensym("audiofile"));
  type = 0;
  ASSERT_EQ(sndfile_info("w.wav", dir.id(), &type, &info), 0);
  EXPECT_EQ(type, T("WAVE"));
  EXPECT_EQ(info.sf_frames, 2);
  // A type given by the caller is used as it is: TEXT fails although the suffix would lead to
  // WAVE.
  type = T("TEXT");
  EXPECT_EQ(sndfile_info("w.wav", dir.id(), &type, &info), -1);
  type = T("WAVE");
  EXPECT_NE(sndfile_info("missing.wav", dir.id(), &type, &info), 0);
}
