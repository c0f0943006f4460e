/*
 * Checks the sysfile calls on three sources of bytes: a real file in a temporary folder, a window
 * into a longer file, and a memory block. One step table runs over all three, so their differences
 * at the ends stand side by side. Further tests cover refused, cut and growing writes, whole reads
 * and copies, and the conversion of line ends and encodings. A record is closed before the memory
 * behind it is freed or its file is read back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/files/file_fixture.h"
#include "zek/zek.h"

namespace {
struct SysfileTest : testing::Test {
  void SetUp() override { zek_kernel_init(); }
  TempDir dir;

  t_filehandle open(const std::string &name, short perm = PATH_READ_PERM) {
    t_filehandle f = nullptr;
    EXPECT_EQ(path_opensysfile(name.c_str(), dir.id(), &f, perm), 0) << name;
    return f;
  }
};

// The values index the result, count and pos columns of Step, so this order must stay file,
// window, memory.
enum Kind { FILE_KIND, WINDOW_KIND, MEMORY_KIND };

/* The same ten bytes behind each kind of record. */
t_filehandle open_kind(SysfileTest &t, Kind kind, t_handle *memory) {
  switch (kind) {
    case FILE_KIND: t.dir.write("plain", "0123456789"); return t.open("plain");
    case WINDOW_KIND: {
      t.dir.write("coll", std::string(100, 'x') + "0123456789" + std::string(50, 'y'));
      t_filehandle f = t.open("coll");
      EXPECT_EQ(sysfile_subfile(f, 100, 10), 0);
      return f;
    }
    // Flags of 0 make a read-only record. The handle goes back through memory because the caller
    // has to free it after closing the record.
    case MEMORY_KIND: {
      *memory = sysmem_newhandle(10);
      std::memcpy(**memory, "0123456789", 10);
      t_filehandle f = nullptr;
      EXPECT_EQ(sysfile_openhandle(*memory, 0, &f), 0);
      return f;
    }
  }
  return nullptr;
}

// One call and what each kind should give. The position carries over, so steps can't be reordered:
// from the end at 10, an offset of -4 gives 6, and the read of 2 after it leaves 8. An offset of 3
// past the end would be 13, so the file stays at 8 while the other two stop at 10.
struct Step {
  char op;      /* 'r' read n, 's' setpos mode offset */
  long a, b;
  long result[3]; /* file, window, memory */
  long count[3];  /* bytes read (reads) */
  long pos[3];    /* position afterwards */
};

/* A plain file refuses positions outside itself; a window or memory
   record clamps them. */
const Step kSteps[] = {
    {'r', 20, 0, {SYSFILE_EOF, 0, 0}, {10, 10, 10}, {10, 10, 10}},
    {'r', 5, 0, {SYSFILE_EOF, SYSFILE_EOF, 0}, {0, 0, 0}, {10, 10, 10}},
    {'s', SYSFILE_FROMLEOF, -4, {0, 0, 0}, {0, 0, 0}, {6, 6, 6}},
    {'r', 2, 0, {0, 0, 0}, {2, 2, 2}, {8, 8, 8}},
    {'s', SYSFILE_FROMLEOF, 3, {SYSFILE_EOF, 0, 0}, {0, 0, 0}, {8, 10, 10}},
    {'s', SYSFILE_FROMMARK, -5, {0, 0, 0}, {0, 0, 0}, {3, 10, 10}},
    {'s', SYSFILE_FROMLEOF, -50, {-40, 0, 0}, {0, 0, 0}, {3, 0, 0}},
    {'s', SYSFILE_FROMSTART, 4, {0, 0, 0}, {0, 0, 0}, {4, 4, 4}},
    {'s', SYSFILE_FROMMARK, 3, {0, 0, 0}, {0, 0, 0}, {7, 7, 7}},
    {'s', SYSFILE_FROMSTART, 99, {SYSFILE_EOF, 0, 0}, {0, 0, 0}, {7, 10, 10}},
};

TEST_F(SysfileTest, OneTableOverFileWindowAndMemory) {
  for (Kind kind : {FILE_KIND, WINDOW_KIND, MEMORY_KIND}) {
    t_handle mem = nullptr;
    t_filehandle f = open_kind(*this, kind, &mem);
    ASSERT_NE(f, nullptr);
    long eof = 0;
    EXPECT_EQ(sysfile_geteof(f, &eof), 0);
    EXPECT_EQ(eof, 10);
    int step = 0;
    for (const Step &s : kSteps) {
      char buf[64];
      // The count goes in as the request and comes back as the bytes read: asking for 20 returns
      // 10.
      long count = s.a;
      long r = s.op == 'r' ? sysfile_read(f, &count, buf) : sysfile_setpos(f, s.a, s.b);
      EXPECT_EQ(r, s.result[kind]) << "kind " << kind << " step " << step;
      if (s.op == 'r') {
        EXPECT_EQ(count, s.count[kind]) << "kind " << kind << " step " << step;
      }
      long pos = -1;
      EXPECT_EQ(sysfile_getpos(f, &pos), 0);
      EXPECT_EQ(pos, s.pos[kind]) << "kind " << kind << " step " << step;
      step++;
    }
    EXPECT_EQ(sysfile_close(f), 0);
    if (mem) sysmem_freehandle(mem); /* an opened handle stays the caller's */
  }
}

TEST_F(SysfileTest, WritesToWindowsAndReadOnlyMemoryAreRefused) {
  t_handle mem = nullptr;
  t_filehandle w = open_kind(*this, WINDOW_KIND, &mem);
  long n = 3;
  EXPECT_EQ(sysfile_write(w, &n, "abc"), -1);
  sysfile_close(w);
  t_filehandle m = open_kind(*this, MEMORY_KIND, &mem);
  n = 3;
  EXPECT_EQ(sysfile_write(m, &n, "abc"), -1);
  EXPECT_EQ(std::string(*mem, 10), "0123456789");
  sysfile_close(m);
  sysmem_freehandle(mem);
}

TEST_F(SysfileTest, GrowableHandleDoublesAndShrinksAtClose) {
  t_handle h = sysmem_newhandle(8);
  std::memcpy(*h, "abcdefgh", 8);
  t_filehandle f = nullptr;
  ASSERT_EQ(sysfile_openhandle(h, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &f), 0);
  ASSERT_EQ(sysfile_setpos(f, SYSFILE_FROMSTART, 8), 0);
  long n = 10;
  EXPECT_EQ(sysfile_write(f, &n, "0123456789"), 0);
  EXPECT_EQ(n, 10);
  long eof = 0;
  sysfile_geteof(f, &eof);
  EXPECT_EQ(eof, 18);
  // The write ends at 8 + 10 = 18 and the handle is grown to twice that, 36. The end of file stays
  // at 18, and closing trims the spare half.
  EXPECT_EQ(sysmem_handlesize(h), 36);
  EXPECT_EQ(sysfile_close(f), 0);
  EXPECT_EQ(sysmem_handlesize(h), 18);
  EXPECT_EQ(std::string(*h, 18), "abcdefgh0123456789");
  sysmem_freehandle(h);
}

TEST_F(SysfileTest, FixedPointerBlockCutsWritesAtItsEnd) {
  char block[16] = {};
  t_filehandle f = nullptr;
  EXPECT_EQ(sysfile_openptrsize(block, 16, SYSFILE_GROWABLE, &f), -1);
  EXPECT_EQ(f, nullptr);
  ASSERT_EQ(sysfile_openptrsize(block, 16, SYSFILE_WRITABLE, &f), 0);
  sysfile_setpos(f, SYSFILE_FROMSTART, 12);
  long n = 10;
  EXPECT_EQ(sysfile_write(f, &n, "ABCDEFGHIJ"), 0);
  // From 12 only 16 - 12 = 4 bytes fit. The call still returns 0, so the changed count is the one
  // sign of the cut.
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::string(block + 12, 4), "ABCD");
  // The end can't pass the block's 16 bytes but can be lowered. The position, 16 after the write,
  // is then pulled back to 8.
  EXPECT_EQ(sysfile_seteof(f, 17), -1);
  EXPECT_EQ(sysfile_seteof(f, 8), 0);
  long pos = 0;
  sysfile_getpos(f, &pos);
  EXPECT_EQ(pos, 8);
  EXPECT_EQ(sysfile_close(f), 0); /* frees only the master pointer */
}

TEST_F(SysfileTest, WholeReadsAndSpoolCopy) {
  std::string big(5000, 0);
  // Multiplying by 7 and cutting to a byte runs through all 256 values, zero included, so a copy
  // that stops at a zero byte is caught.
  for (size_t i = 0; i < big.size(); i++) big[i] = (char)(i * 7);
  dir.write("big", big);
  t_filehandle f = open("big");
  t_handle h = nullptr;
  ASSERT_EQ(sysfile_readtohandle(f, &h), 0);
  EXPECT_EQ(handle_text(h), big);
  sysmem_freehandle(h);
  sysfile_setpos(f, SYSFILE_FROMSTART, 4990);
  char *p = nullptr;
  ASSERT_EQ(sysfile_readtoptr(f, &p), 0);
  EXPECT_EQ(std::string(p, 10), big.substr(4990));
  sysmem_freeptr(p);

  t_filehandle out = nullptr;
  ASSERT_EQ(path_createsysfile("copy", dir.id(), 0, &out), 0);
  sysfile_setpos(f, SYSFILE_FROMSTART, 0);
  EXPECT_EQ(sysfile_spoolcopy(f, out, 0), 0);
  sysfile_close(out);
  sysfile_close(f);
  EXPECT_EQ(dir.read("copy"), big);
}

struct TextCase {
  long flags;
  const char *text;
};

// The input mixes a lone CR, a CR LF pair and a lone LF. The pair counts as one line end, flags of
// 0 leave the text alone, and the native flag wins when combined with the PC one.
TEST_F(SysfileTest, TextLineEndsAreConverted) {
  dir.write("lines", "a\rb\r\nc\nd");
  const TextCase cases[] = {
      {TEXT_LB_PC, "a\r\nb\r\nc\r\nd"},
      {TEXT_LB_UNIX, "a\nb\nc\nd"},
      {TEXT_LB_MAC, "a\rb\rc\rd"},
      {TEXT_LB_NATIVE | TEXT_LB_PC, "a\nb\nc\nd"},
      {0, "a\rb\r\nc\nd"},
  };
  for (const TextCase &c : cases) {
    for (long zero : {0L, (long)TEXT_NULL_TERMINATE}) {
      t_filehandle f = open("lines");
      t_handle h = sysmem_newhandle(0);
      EXPECT_EQ(sysfile_readtextfile(f, h, 0, c.flags | zero), 0);
      std::string want = c.text;
      if (zero) want.push_back(0);
      EXPECT_EQ(handle_text(h), want) << c.flags << " " << zero;
      sysmem_freehandle(h);
      sysfile_close(f);
    }
  }
}

TEST_F(SysfileTest, CrLfSplitAcrossBlocksIsOneLineEnd) {
  // The CR sits at offset 1023 and its LF at 1024, on the two sides of a 1024-byte boundary. The
  // last CR has nothing after it and must still become a line end.
  dir.write("split", std::string(1023, 'x') + "\r\n" + "y\r");
  t_filehandle f = open("split");
  t_handle h = sysmem_newhandle(0);
  EXPECT_EQ(sysfile_readtextfile(f, h, 0, TEXT_LB_UNIX), 0);
  EXPECT_EQ(handle_text(h), std::string(1023, 'x') + "\ny\n");
  sysmem_freehandle(h);
  sysfile_close(f);
}

TEST_F(SysfileTest, ByteOrderMarksGoAndUtf16BecomesUtf8) {
  // Strings with zero bytes carry an explicit length, since a plain literal would end at the first
  // one. FF FE puts the low byte first, so E9 00 is U+00E9 and becomes C3 A9.
  const std::pair<std::string, std::string> cases[] = {
      {"\xEF\xBB\xBFhello", "hello"},
      {std::string("\xFF\xFEh\0\xE9\0\n\0", 8), "h\xC3\xA9\n"},
      {std::string("\xFE\xFF\0h\0i", 6), "hi"},
      {"caf\x8E", "caf\xC3\xA9"}, /* not UTF-8: read as Mac Roman */
  };
  for (const auto &c : cases) {
    dir.write("enc", c.first);
    t_filehandle f = open("enc");
    t_handle h = sysmem_newhandle(0);
    EXPECT_EQ(sysfile_readtextfile(f, h, 0, TEXT_NULL_TERMINATE), 0);
    EXPECT_EQ(handle_text(h), c.second + std::string(1, '\0'));
    sysmem_freehandle(h);
    sysfile_close(f);
  }
}

TEST_F(SysfileTest, WrittenTextEndsTheFile) {
  dir.write("out", std::string(3000, 'z'));
  t_filehandle f = open("out", PATH_RW_PERM);
  const char text[] = "one\rtwo\r\nthree";
  t_handle h = sysmem_newhandle(sizeof text);
  std::memcpy(*h, text, sizeof text); /* with its zero byte */
  EXPECT_EQ(sysfile_writetextfile(f, h, TEXT_LB_UNIX), 0);
  sysfile_close(f);
  // The handle's 15 bytes become 13: the CR LF pair shrinks to one LF and the closing zero is not
  // written.
  EXPECT_EQ(dir.read("out"), "one\ntwo\nthree");
  f = open("out", PATH_RW_PERM);
  EXPECT_EQ(sysfile_writetextfile(f, h, 0), 0);
  sysfile_close(f);
  EXPECT_EQ(dir.read("out"), "one\rtwo\r\nthree");
  sysmem_freehandle(h);
}

TEST_F(SysfileTest, LongTextWrittenInChunksKeepsEveryByte) {
  std::string text;
  // The text already uses CR LF, so PC conversion has to return it unchanged. A pair split between
  // two chunks and taken as two line ends would add bytes.
  for (int i = 0; i < 3000; i++) text += (i % 7 == 0) ? "\r\n" : "k";
  text += std::string(5000, 'r') + "\r\n"; /* a run longer than a chunk */
  t_handle h = sysmem_newhandle((long)text.size());
  std::memcpy(*h, text.data(), text.size());
  t_filehandle f = nullptr;
  ASSERT_EQ(path_createsysfile("long", dir.id(), 0, &f), 0);
  EXPECT_EQ(sysfile_writetextfile(f, h, TEXT_LB_PC), 0);
  sysfile_close(f);
  EXPECT_EQ(dir.read("long"), text);
  sysmem_freehandle(h);
}
}  // namespace
