/* Compressed patcher text: the exact frame, line cutting, the 6-bit body
   against an independent bit-by-bit encoding of the same zlib bytes, any
   line ends between the markers, and the refusals (no marker, a bad or
   truncated stream, a checksum that does not match, a bomb). */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include "zek/zek.h"

namespace {

// Packs text with the library and compares the result with a separate encoder written here, then
// feeds the library good, altered and damaged text. pack() and unpack() wrap the two library calls
// and start the kernel first. reference_encoding() and zlib9() build the expected body, and
// body_lines() cuts packed text into lines for comparison. The random data comes from fixed seeds,
// so each run sees the same bytes.
const std::string kBegin = "----------begin_zek5_patcher----------";
const std::string kEnd = "-----------end_zek5_patcher-----------";

void start() {
  // The static is initialised on the first call only, so the kernel is started once however often
  // pack() and unpack() run.
  static bool done = (zek_kernel_init(), true);
  (void)done;
}

std::string pack(const std::string &data) {
  start();
  t_handle h = sysmem_newhandle(0);
  EXPECT_EQ(compression_compressjson(data.data(), (long)data.size(), h), 0);
  // The handle's size counts a closing zero byte, which is checked below and left out of the
  // returned text.
  std::string out(*h, (size_t)sysmem_handlesize(h) - 1);
  EXPECT_EQ((*h)[sysmem_handlesize(h) - 1], 0);
  sysmem_freehandle(h);
  return out;
}

/* 0 and the unpacked text, or the error */
t_zek_err unpack(const std::string &text, std::string &out) {
  start();
  t_handle h = sysmem_newhandle(0);
  t_zek_err err = compression_decompressjson(text.c_str(), (long)text.size(), h);
  // out is written only on success; after an error it keeps its old contents, so callers must
  // check the returned code before they compare the text.
  if (!err) out.assign(*h, (size_t)sysmem_handlesize(h) - 1);
  sysmem_freehandle(h);
  return err;
}

/* The toolkit's memory-block text, bit by bit: character i holds bits 6i
   to 6i+5, bit k being bit k % 8 of byte k / 8. */
std::string reference_encoding(const std::vector<unsigned char> &bytes) {
  const char *alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
  std::string out = std::to_string(bytes.size()) + ".";
  // Rounds up to whole characters. The single byte 0x41 has 8 bits and needs 2 characters: bits 0
  // to 5 give 1, bits 6 and 7 give 1 again, and the text is "1.AA".
  size_t chars = (bytes.size() * 8 + 5) / 6;
  for (size_t i = 0; i < chars; i++) {
    int v = 0;
    for (int b = 0; b < 6; b++) {
      size_t k = i * 6 + (size_t)b;
      // Bits past the last byte count as 0, which pads the final character.
      if (k / 8 < bytes.size() && (bytes[k / 8] >> (k % 8)) & 1) v |= 1 << b;
    }
    out += alphabet[v];
  }
  return out;
}

std::vector<unsigned char> zlib9(const std::string &data) {
  // n goes in as the worst-case size and comes back as the real one, to which the buffer is then
  // cut. The level of 9 matters, since the tests compare encoded bytes and another level may give
  // a different stream.
  uLongf n = compressBound((uLong)data.size());
  std::vector<unsigned char> out(n);
  compress2(out.data(), &n, (const Bytef *)data.data(), (uLong)data.size(), 9);
  out.resize(n);
  return out;
}

std::vector<std::string> body_lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t from = 0;
  // Text after the last carriage return is dropped, so a line counts only if it is ended by one.
  for (size_t at; (at = text.find('\r', from)) != std::string::npos; from = at + 1)
    lines.push_back(text.substr(from, at - from));
  return lines;
}

/* Incompressible data whose zlib stream encodes to a body of n characters. */
std::string data_for_body(size_t n) {
  // The generator runs on from one length to the next, so each try gets new bytes. An empty result
  // means no length fitted.
  std::mt19937 rng(7);
  for (size_t len = 1; len < 200; len++) {
    std::string data;
    for (size_t i = 0; i < len; i++) data += (char)(rng() & 0xFF);
    if (reference_encoding(zlib9(data)).size() == n) return data;
  }
  return "";
}

TEST(CompressedText, FrameLinesAndBodyMatchTheToolkitForm) {
  // These lie on either side of the 60-character line. A 42-byte stream gives "42." and 56
  // characters, 59 in all; 43 bytes give 3 + 58 = 61, which needs a second line holding one
  // character. A body of exactly 60 cannot occur.
  for (size_t n : {59u, 61u}) {
    std::string data = data_for_body(n);
    ASSERT_FALSE(data.empty()) << n;
    std::string text = pack(data);
    std::vector<std::string> lines = body_lines(text);
    std::string body = reference_encoding(zlib9(data));
    ASSERT_EQ(body.size(), n);
    size_t body_count = n <= 60 ? 1 : 2;
    ASSERT_EQ(lines.size(), 4 + body_count) << n;
    EXPECT_EQ(lines[0], "<pre><code>");
    EXPECT_EQ(lines[1], kBegin);
    EXPECT_EQ(lines[1].size(), 38u);
    EXPECT_EQ(lines[2 + body_count], kEnd);
    EXPECT_EQ(lines[2 + body_count].size(), 38u);
    EXPECT_EQ(lines[3 + body_count], "</code></pre>");
    EXPECT_EQ(lines[2].size(), std::min<size_t>(n, 60));
    std::string joined;
    for (size_t i = 0; i < body_count; i++) joined += lines[2 + i];
    EXPECT_EQ(joined, body);
    std::string back;
    ASSERT_EQ(unpack(text, back), 0);
    EXPECT_EQ(back, data);
  }
}

TEST(CompressedText, MegabyteRoundTripsWithAnyLineEnds) {
  std::mt19937 rng(11);
  std::string data;
  while (data.size() < (1u << 20)) data += "{\"box\":" + std::to_string(rng() % 1000) + ",\"text\":\"metro 100\"},\n";
  std::string text = pack(data);
  std::vector<std::string> lines = body_lines(text);
  std::string joined;
  // Skips the two opening lines and the two closing ones, leaving just the body.
  for (size_t i = 2; i + 2 < lines.size(); i++) {
    EXPECT_LE(lines[i].size(), 60u);
    joined += lines[i];
  }
  EXPECT_EQ(joined, reference_encoding(zlib9(data)));
  std::string back;
  ASSERT_EQ(unpack(text, back), 0);
  EXPECT_EQ(back, data);

  std::string lf = text;
  for (char &c : lf)
    if (c == '\r') c = '\n';
  // The words before the frame must be skipped too. back already holds the right text from the
  // round trip above, so it is the returned code that shows this call worked.
  ASSERT_EQ(unpack("pasted:\n" + lf, back), 0);
  EXPECT_EQ(back, data);
  std::string none;
  for (char c : text)
    if (c != '\r') none += c;
  ASSERT_EQ(unpack(none, back), 0);
  EXPECT_EQ(back, data);
}

TEST(CompressedText, MarkerRecognition) {
  start();
  std::string tail = "x" + kBegin;
  EXPECT_EQ(compression_istextcompressedjson(tail.c_str(), (long)tail.size()), 0) << "nothing after the marker";
  std::string one = tail + "A";
  EXPECT_EQ(compression_istextcompressedjson(one.c_str(), (long)one.size()), 1);
  // The explicit length of 2 keeps the zero byte in the string. A zero ahead of the marker ends
  // the search, although the marker and data follow it.
  std::string zero = std::string("a\0", 2) + kBegin + "AAAA";
  EXPECT_EQ(compression_istextcompressedjson(zero.c_str(), (long)zero.size()), 0);
  EXPECT_EQ(compression_istextcompressedjson(nullptr, 100), 0);
  std::string out;
  EXPECT_EQ(unpack("{\"plain\":1}", out), -1);
}

TEST(CompressedText, WithoutEndMarkerTheLast37BytesAreLeftOut) {
  std::string data = "{\"patcher\":{}}";
  std::string text = pack(data);
  // The end marker is 38 characters long, so 37 fall just short of one. The filler "A" is a valid
  // body character, so only its position at the end keeps it out of the data.
  std::string cut = text.substr(0, text.find(kEnd)) + std::string(37, 'A');
  std::string back;
  ASSERT_EQ(unpack(cut, back), 0);
  EXPECT_EQ(back, data);
}

TEST(CompressedText, BadStreamsAreRefused) {
  std::string data(5000, 'q');
  std::vector<unsigned char> z = zlib9(data);
  auto framed = [](const std::string &body) { return "<pre><code>\r" + kBegin + "\r" + body + "\r" + kEnd + "\r"; };
  std::string out;
  /* the checksum trailer is checked */
  std::vector<unsigned char> bad = z;
  // A zlib stream ends in a four-byte checksum, so flipping a bit of the last byte leaves the
  // packed data intact and makes only the checksum wrong.
  bad.back() ^= 1;
  EXPECT_EQ(unpack(framed(reference_encoding(bad)), out), -1);
  /* a stream cut short */
  std::vector<unsigned char> cut(z.begin(), z.end() - 6);
  // Six bytes take away the checksum and the last two bytes before it. The size prefix is that of
  // the shortened stream, so the text itself is consistent and only the stream inside is
  // incomplete.
  EXPECT_EQ(unpack(framed(reference_encoding(cut)), out), -1);
  /* no size, garbage, an empty body */
  EXPECT_EQ(unpack(framed("ABCDEFGH"), out), -1);
  // 12 bytes need 96 / 6 = 16 characters, which is what follows, so the length is right and the
  // refusal rests on the bytes not being a zlib stream.
  EXPECT_EQ(unpack(framed("12.ABCDEFGHABCDEFGH"), out), -1);
  EXPECT_EQ(unpack(framed(""), out), -1);
  // The stated size is far beyond what four characters can carry and does not fit in 32 bits.
  EXPECT_EQ(unpack(framed("99999999999.AAAA"), out), -1);
  /* the good stream in the same frame passes */
  ASSERT_EQ(unpack(framed(reference_encoding(z)), out), 0);
  EXPECT_EQ(out, data);
}

TEST(CompressedText, OutputBeyondTheCapIsRefused) {
  // One byte over the cap must fail and exactly the cap must pass, which fixes the limit as
  // inclusive. Repeated spaces pack very small, so the limit has to act on the unpacked size.
  std::string big((size_t)COMPRESSION_MAX_UNPACKED + 1, ' ');
  std::string text = pack(big);
  // The large string is let go before unpacking, so that it does not sit in memory beside the
  // output.
  big.clear();
  big.shrink_to_fit();
  std::string out;
  EXPECT_EQ(unpack(text, out), -1);
  std::string fits((size_t)COMPRESSION_MAX_UNPACKED, ' ');
  ASSERT_EQ(unpack(pack(fits), out), 0);
  EXPECT_EQ(out.size(), fits.size());
}

}  // namespace
