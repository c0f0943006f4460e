/*
 * Checks the collective file format from both sides: what the writer puts on disk and what the
 * reader accepts, refuses or prints. Small helpers build the expected bytes by nesting chunks
 * inside a directory, and the tests compare them with files written through the xpcoll calls or
 * feed them to xpcoll_open. The layout is a 16-byte header holding the directory offset, then the
 * entries' data back to back, then one 'dlst' chunk with a 'dire' chunk per entry. One table of
 * three entries serves the round trip, the corruption cases and the debug printout, so its sizes
 * and order are built into several expectations.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/collectives/collective_private.h"
#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {

/* An encoder of our own, so the writer is checked against bytes it did not make. */
std::string be32(uint32_t v) {
  // Most significant byte first: the shift runs 24, 16, 8, 0, so 16 becomes 00 00 00 10.
  std::string s(4, 0);
  for (int i = 0; i < 4; i++) s[(size_t)i] = (char)(v >> (24 - 8 * i));
  return s;
}
std::string code(const char *c) { return std::string(c, 4); }
std::string chunk(const char *type, const std::string &content) {
  // The size field counts its own 8 bytes of type and size as well as the content, so an empty
  // chunk has size 8 and a 4-byte value has size 12.
  return code(type) + be32((uint32_t)(8 + content.size())) + content;
}
std::string str(const char *type, const std::string &text) {
  // The terminating zero goes in before the padding, so a text whose length is already a multiple
  // of four still grows: "abc" fills 4 bytes, "abcd" takes 8.
  std::string padded = text + '\0';
  while (padded.size() % 4) padded += '\0';
  return chunk(type, padded);
}
// The offset is 64 bits wide, stored as high word then low word; the 16 before it is the size of
// the header itself.
std::string header(uint64_t offset) { return code("qz@c") + be32(16) + be32((uint32_t)(offset >> 32)) + be32((uint32_t)offset); }

struct Entry {
  const char *name;
  std::string bytes;
  t_fourcc type;
  t_fourcc restype;
  long resid;
  long flags;
  uint32_t date;
};

// Builds the whole expected file. Data starts right after the header and is not padded, so the
// offsets for kThree are 16, 18 and 23, and the directory lands at 26. The order of the sub-chunks
// matters, because the result is compared byte for byte.
std::string golden(const std::vector<Entry> &entries) {
  std::string data, dir;
  long offset = 16;
  for (const Entry &e : entries) {
    std::string d = chunk("type", be32(e.type)) + str("fnam", e.name) + chunk("sz32", be32((uint32_t)e.bytes.size())) +
                    chunk("of32", be32((uint32_t)offset)) + chunk("vers", be32(0));
    if (e.type == ZEK_FOURCC('r', 's', 'r', 'c'))
      d += chunk("rsrc", be32(e.restype)) + chunk("rsid", be32((uint32_t)e.resid));
    // A nonzero resource type turns on flag 0x02 even when the caller passed no flags.
    long flags = e.flags | (e.restype ? 0x02 : 0);
    d += chunk("flag", be32((uint32_t)flags)) + chunk("mdat", be32(e.date));
    dir += chunk("dire", d);
    data += e.bytes;
    offset += (long)e.bytes.size();
  }
  return header((uint64_t)offset) + data + chunk("dlst", dir);
}

// The handle is exactly as long as the string, with no terminator; the caller frees it.
t_handle handle_of(const std::string &s) {
  t_handle h = sysmem_newhandle((long)s.size());
  std::memcpy(*h, s.data(), s.size());
  return h;
}

// Reads an entry's data back through its own file handle. Failures come back as marker texts, so a
// comparison in the caller fails with a readable reason.
std::string entry_bytes(t_xpcentry *e) {
  t_filehandle f = nullptr;
  if (xpcentry_open(e, &f)) return "<no open>";
  t_handle h = nullptr;
  sysfile_readtohandle(f, &h);
  sysfile_close(f);
  if (!h) return "<no read>";
  std::string s = handle_text(h);
  sysmem_freehandle(h);
  return s;
}

class CollectiveFormat : public testing::Test {
 protected:
  void SetUp() override { zek_kernel_init(); }
  TempDir dir;
};

// Lengths 2, 5 and 3 are summed by hand in other tests, and entries are looked up by index, so a
// change here must be carried there. The names "abc" and "abcd" fall on either side of the padding
// boundary.
const std::vector<Entry> kThree = {
    {"Main.json", "{}", ZEK_FOURCC('J', 'S', 'O', 'N'), 0, 0, 0x11, 100},
    {"abc", "hello", ZEK_FOURCC('T', 'E', 'X', 'T'), 0, 0, 0, 200},
    {"abcd", "xyz", ZEK_FOURCC('r', 's', 'r', 'c'), ZEK_FOURCC('P', 'I', 'C', 'T'), 128, 0, 300},
};

// An ASSERT here leaves only this helper, not the test that called it; the test then goes on and
// fails at its own checks.
void write_three(const char *name, short id) {
  t_xpcoll *w = nullptr;
  ASSERT_EQ(xpcoll_beginwrite(name, id, &w), 0);
  for (const Entry &e : kThree) {
    t_handle h = handle_of(e.bytes);
    ASSERT_NE(xpcoll_addhandle(w, h, e.name, e.type, e.restype, e.resid, e.flags, e.date), nullptr);
    // Freed before xpcoll_endwrite, so the finished file has to come out right without this
    // handle.
    sysmem_freehandle(h);
  }
  EXPECT_EQ(xpcoll_endwrite(w), 0);
  object_free(w);
}

TEST_F(CollectiveFormat, EmptyCollectiveIsTheTwentyFourBytes) {
  t_xpcoll *w = nullptr;
  ASSERT_EQ(xpcoll_beginwrite("empty.qzf", dir.id(), &w), 0);
  xpcoll_endwrite(w);
  object_free(w);
  // A 16-byte header whose offset is 16, followed at once by a 'dlst' chunk of size 8 with no
  // content.
  const unsigned char want[24] = {0x71, 0x7A, 0x40, 0x63, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0x10,
                                  0x64, 0x6C, 0x73, 0x74, 0, 0, 0, 0x08};
  EXPECT_EQ(dir.read("empty.qzf"), std::string((const char *)want, 24));
}

TEST_F(CollectiveFormat, ThreeEntriesMatchTheGoldenBytesAndReadBack) {
  write_three("three.qzf", dir.id());
  EXPECT_EQ(dir.read("three.qzf"), golden(kThree));

  t_xpcoll *x = xpcoll_open("three.qzf", dir.id(), ZEK_FOURCC('q', 'z', '@', 'c'), 0, 0, nullptr);
  ASSERT_NE(x, nullptr);
  ASSERT_EQ(linklist_getsize(x->c_entries), 3);
  for (long i = 0; i < 3; i++) {
    auto *e = (t_xpcentry *)linklist_getindex(x->c_entries, i);
    EXPECT_STREQ(e->e_name->s_name, kThree[(size_t)i].name);
    EXPECT_EQ(e->e_type, kThree[(size_t)i].type);
    EXPECT_EQ(e->e_moddate, kThree[(size_t)i].date);
    EXPECT_EQ(entry_bytes(e), kThree[(size_t)i].bytes);
  }
  auto *rsrc = (t_xpcentry *)linklist_getindex(x->c_entries, 2);
  EXPECT_EQ(rsrc->e_restype, ZEK_FOURCC('P', 'I', 'C', 'T'));
  EXPECT_EQ(rsrc->e_resid, 128);
  // kThree gives this entry flags 0; the 0x02 comes from its resource type.
  EXPECT_EQ(rsrc->e_flags, 0x02);
  /* keys are lower case, names keep their case */
  EXPECT_STREQ(((t_xpcentry *)linklist_getindex(x->c_entries, 0))->e_key->s_name, "main.json");
  xpcoll_dereference(x);
}

TEST_F(CollectiveFormat, StringChunksArePaddedToFour) {
  struct Case {
    const char *text;
    long size;
  } cases[] = {{"", 12}, {"abc", 12}, {"abcd", 16}, {"abcdefg", 16}, {"abcdefgh", 20}};
  // Expected sizes are 8 bytes of chunk header plus the padded text: "abcdefg" is 7 + 1 = 8,
  // giving 16, while "abcdefgh" is 9 rounded up to 12, giving 20.
  for (const Case &c : cases) {
    t_handle h = sysmem_newhandle(0);
    t_filehandle f = nullptr;
    // The file is opened as the owner of the handle, so the test does not free h and reads its
    // bytes before object_free.
    ASSERT_EQ(sysfile_openhandle(h, SYSFILE_WRITABLE | SYSFILE_GROWABLE | SYSFILE_OWNHANDLE, &f), 0);
    t_xpcoll *x = zek::xpcoll_newrecord(gensym("mem"));
    x->c_file = f;
    xpcoll_writechunkstring(x, ZEK_FOURCC('f', 'n', 'a', 'm'), c.text);
    long eof = 0;
    sysfile_geteof(f, &eof);
    EXPECT_EQ(eof, c.size) << c.text;
    EXPECT_EQ(std::string(*h, (size_t)eof), str("fnam", c.text)) << c.text;
    object_free(x);
  }
}

TEST_F(CollectiveFormat, HeaderOffsetIsSignExtended) {
  t_handle h = sysmem_newhandle(0);
  t_filehandle f = nullptr;
  ASSERT_EQ(sysfile_openhandle(h, SYSFILE_WRITABLE | SYSFILE_GROWABLE | SYSFILE_OWNHANDLE, &f), 0);
  t_xpcoll *x = zek::xpcoll_newrecord(gensym("mem"));
  x->c_file = f;
  xpcoll_writeheader(x, (long)0x80000000L);
  // Spelled out instead of calling header(), which would give a high word of 0. Bit 31 of the
  // offset is taken as a sign, so 0x80000000 fills the high word with ones.
  EXPECT_EQ(std::string(*h, 16), code("qz@c") + be32(16) + be32(0xFFFFFFFF) + be32(0x80000000));
  object_free(x);
}

/* Readers: the header's type is ignored, the last repeated field wins,
   'xcfm' reads as 'iLaF', unknown codes and chunks are skipped, and the
   offset is taken modulo 2^32. */
TEST_F(CollectiveFormat, ReaderAcceptsWhatTheWriterDoesNotMake) {
  std::string data = "ABCD";
  std::string dire = chunk("type", be32(ZEK_FOURCC('T', 'E', 'X', 'T'))) + chunk("type", code("xcfm")) +
                     str("fnam", "first") + str("fnam", "Second") + chunk("sz32", be32(4)) +
                     chunk("of32", be32(16)) + chunk("cksm", be32(77)) + chunk("zzzz", be32(1)) +
                     chunk("mdat", be32(5));
  // The unknown 'junk' chunk adds no entry, but the empty 'dire' does, which is why two entries
  // are expected.
  std::string dlst = chunk("dlst", chunk("junk", "1234") + chunk("dire", dire) + chunk("dire", ""));
  // High word 1 and low word 20 make 2^32 + 20, which must be read as 20: the 16-byte header plus
  // the 4 bytes of data.
  std::string file = code("XXXX") + be32(16) + be32(1) + be32(20) + data + dlst;
  dir.write("odd.qzf", file);
  t_xpcoll *x = xpcoll_open("odd.qzf", dir.id(), ZEK_FOURCC('q', 'z', '@', 'c'), 0, 0, nullptr);
  ASSERT_NE(x, nullptr);
  ASSERT_EQ(linklist_getsize(x->c_entries), 2);
  auto *e = (t_xpcentry *)linklist_getindex(x->c_entries, 0);
  EXPECT_EQ(e->e_type, ZEK_FOURCC('i', 'L', 'a', 'F'));
  EXPECT_STREQ(e->e_name->s_name, "Second");
  EXPECT_EQ(e->e_checksum, 77);
  EXPECT_EQ(entry_bytes(e), "ABCD");
  /* a 'dire' without 'fnam' is found by no name */
  auto *nameless = (t_xpcentry *)linklist_getindex(x->c_entries, 1);
  EXPECT_EQ(nameless->e_name, nullptr);
  EXPECT_EQ(xpcoll_getnamedentry(x, ""), nullptr);
  xpcoll_dereference(x);
}

/* Every malformed file is an error, never a crash or a hang. */
TEST_F(CollectiveFormat, MalformedFilesAreRefused) {
  std::string good = golden(kThree);
  std::vector<std::pair<std::string, std::string>> cases;
  // Cuts the good file at every third length, starting with an empty file and stopping short of
  // the full one.
  for (size_t n = 0; n < good.size(); n += 3) cases.emplace_back("truncated " + std::to_string(n), good.substr(0, n));
  // Header plus the three data lengths gives 26, where 'dlst' begins. Its size field is 4 further
  // on, the first 'dire' size 12 on (8 + 4), and the size of the 'type' inside it 20 on (16 + 4).
  size_t dlst_at = 16 + 2 + 5 + 3;
  // 0 and 7 are smaller than the 8 bytes a chunk needs for itself; the two large values reach far
  // past the end, and the last is -1 when read as signed.
  for (uint32_t size : {0u, 7u, 0x7FFFFFF0u, 0xFFFFFFFFu}) {
    std::string s = good;
    s.replace(dlst_at + 4, 4, be32(size));
    cases.emplace_back("dlst size " + std::to_string(size), s);
    s = good;
    s.replace(dlst_at + 12, 4, be32(size)); /* the first 'dire' */
    cases.emplace_back("dire size " + std::to_string(size), s);
    s = good;
    s.replace(dlst_at + 20, 4, be32(size)); /* its 'type' sub-chunk */
    cases.emplace_back("field size " + std::to_string(size), s);
  }
  std::string long_name(600, 'n');
  std::string dire = chunk("type", be32(0)) + str("fnam", long_name) + chunk("sz32", be32(0)) + chunk("of32", be32(16));
  cases.emplace_back("600-character name", header(16) + chunk("dlst", chunk("dire", dire)));
  // The file is only 80 bytes long, while offset 16 plus size 100 ends at 116.
  std::string past = chunk("type", be32(0)) + str("fnam", "x") + chunk("sz32", be32(100)) + chunk("of32", be32(16));
  cases.emplace_back("offset+size past the end", header(16) + chunk("dlst", chunk("dire", past)));
  // As signed 32-bit numbers, the size is the lowest possible value and the offset is -16.
  std::string negative = chunk("type", be32(0)) + chunk("sz32", be32(0x80000000u)) + chunk("of32", be32(0xFFFFFFF0u));
  cases.emplace_back("negative size and offset", header(16) + chunk("dlst", chunk("dire", negative)));
  cases.emplace_back("directory offset past the end", header(4096) + chunk("dlst", ""));
  cases.emplace_back("directory is not dlst", header(16) + chunk("dlsx", ""));
  // The chunk's size of 10 is honest, but its content is 2 bytes where a number takes 4.
  cases.emplace_back("short value", header(16) + chunk("dlst", chunk("dire", chunk("sz32", "ab"))));
  ConsoleCapture console;
  for (auto &c : cases) {
    dir.write("bad.qzf", c.second);
    // Cleared for each case, so the last message checked below belongs to this file and not to an
    // earlier one.
    console.clear();
    EXPECT_EQ(xpcoll_open("bad.qzf", dir.id(), ZEK_FOURCC('q', 'z', '@', 'c'), 0, 0, nullptr), nullptr) << c.first;
    auto texts = console.texts();
    // Must be an ASSERT, because texts.back() on an empty list is undefined.
    ASSERT_FALSE(texts.empty()) << c.first;
    EXPECT_NE(texts.back().find("bad.qzf: error"), std::string::npos) << c.first << ": " << texts.back();
    EXPECT_EQ(xpcoll_fromname("x"), nullptr) << c.first;
  }
}

TEST_F(CollectiveFormat, DebugPrintoutGoesToStandardOutput) {
  write_three("dbg.qzf", dir.id());
  // Switched on after writing, so only the reading runs with debug on. It is switched off again
  // before the first ASSERT, so a failed open cannot leave it on for later tests.
  xpcoll_setdebug(1);
  testing::internal::CaptureStdout();
  t_xpcoll *x = xpcoll_open("dbg.qzf", dir.id(), ZEK_FOURCC('q', 'z', '@', 'c'), 0, 0, nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  xpcoll_setdebug(0);
  ASSERT_NE(x, nullptr);
  EXPECT_NE(out.find("reading directory: starts at offset 26\n"), std::string::npos) << out;
  EXPECT_NE(out.find("--- chunk type dire:\n  filetype: JSON\n  filename: Main.json\n  size: 2\n  offset: 16\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  resource type: PICT\n  resource id: 128\n"), std::string::npos) << out;
  // Flags are printed in hexadecimal: the first entry's 0x11 shows as 11, not 17, while the
  // resource id 128 above is decimal.
  EXPECT_NE(out.find("  item flags: 11\n"), std::string::npos) << out;
  EXPECT_NE(out.find("---- end of directory for"), std::string::npos) << out;
  xpcoll_dereference(x);
}

}  // namespace
