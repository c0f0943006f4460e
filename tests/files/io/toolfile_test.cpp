/*
 * Puts toolfile objects through reading and writing over disk files and memory handles, then
 * checks version words and writes to a full device. Writers hold bytes in a 512-byte buffer, so
 * the tests free a writer before they compare the whole contents it produced. Readers report the
 * end as -1 and need a seek to go on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/files/file_fixture.h"
#include "zek/zek.h"

namespace {
struct ToolfileTest : testing::Test {
  void SetUp() override { zek_kernel_init(); }
  TempDir dir;
};

TEST_F(ToolfileTest, FileReaderEndsAndStaysEndedUntilSeek) {
  std::string data(1000, 0);
  // 251 is prime, so the pattern does not line up with 512-byte blocks and a repeated or skipped
  // block shows.
  for (int i = 0; i < 1000; i++) data[i] = (char)(i % 251);
  dir.write("bytes", data);
  t_toolfile *t = toolfile_new("bytes", dir.id(), 0);
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < 1000; i++) ASSERT_EQ(toolfile_getc(t), i % 251) << i;
  for (int i = 0; i < 3; i++) EXPECT_EQ(toolfile_getc(t), -1);
  EXPECT_EQ(toolfile_length(t), 1000);
  toolfile_seek(t, 995);
  char buf[8];
  EXPECT_EQ(toolfile_fread(t, buf, 8), 5);
  EXPECT_EQ(std::string(buf, 5), data.substr(995));
  toolfile_seek(t, 990);
  int32_t words[3] = {};
  // From 990 ten bytes are left, enough for two whole words; the last two bytes do not make a
  // third.
  EXPECT_EQ(toolfile_longfrombigendian(t, words, 3), 2);
  auto be = [&](int at) {
    return (int32_t)(((uint32_t)(uint8_t)data[at] << 24) | ((uint32_t)(uint8_t)data[at + 1] << 16) |
                     ((uint32_t)(uint8_t)data[at + 2] << 8) | (uint8_t)data[at + 3]);
  };
  EXPECT_EQ(words[0], be(990));
  EXPECT_EQ(words[1], be(994));
  toolfile_seek(t, 0);
  int16_t shorts[2];
  EXPECT_EQ(toolfile_shortfromlittleendian(t, shorts, 2), 2);
  EXPECT_EQ(shorts[0], 0x0100);
  EXPECT_EQ(shorts[1], 0x0302);
  freeobject(t);
  // With a type of 0 the file is opened for reading, so a missing one gives null and is not
  // created.
  EXPECT_EQ(toolfile_new("missing", dir.id(), 0), nullptr);
}

TEST_F(ToolfileTest, MemoryStreams) {
  t_handle h = sysmem_newhandle(10);
  std::memcpy(*h, "abcdefghij", 10);
  sysmem_hlock(h);
  t_toolfile *r = toolfile_fromhandle(h, 4);
  std::string got;
  for (long c; (c = toolfile_getc(r)) >= 0;) got.push_back((char)c);
  EXPECT_EQ(got, "abcd");
  EXPECT_EQ(toolfile_getc(r), -1);
  toolfile_seek(r, 2);
  EXPECT_EQ(toolfile_getc(r), 'c');
  EXPECT_EQ(toolfile_tell(r), 3);
  freeobject(r);
  EXPECT_NE(sysmem_lockhandle(h, 0), 0); /* locked before, locked again after */

  t_toolfile *w = toolfile_tohandle(h);
  std::string data;
  for (int i = 0; i < 1300; i++) data.push_back((char)(i * 3));
  EXPECT_EQ(toolfile_fwrite(w, data.data(), 1300), 1300);
  EXPECT_EQ(sysmem_handlesize(h), 1024); /* two full buffers went on */
  // 1300 is 2 * 512 + 276, and freeing the writer sends the last 276 bytes to the handle.
  freeobject(w);
  EXPECT_EQ(handle_text(h), data);
  sysmem_freehandle(h);
}

TEST_F(ToolfileTest, FileWriterAndBurp) {
  t_toolfile *w = toolfile_new("made", dir.id(), ZEK_FOURCC('z', 'e', 'k', 'b'));
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 700; i++) EXPECT_EQ(toolfile_putc(w, 'a' + i % 26), 0);
  // The position counts only bytes that have left the buffer: 512 are out and 188 wait for
  // freeobject.
  EXPECT_EQ(toolfile_tell(w), 512);
  freeobject(w);
  std::string want;
  for (int i = 0; i < 700; i++) want.push_back((char)('a' + i % 26));
  EXPECT_EQ(dir.read("made"), want);

  t_toolfile *r = toolfile_new("made", dir.id(), 0);
  EXPECT_EQ(toolfile_getc(r), 'a');
  EXPECT_EQ(toolfile_getc(r), 'b');
  char *end = toolfile_burp(r);
  ASSERT_NE(end, nullptr);
  // burp takes the bytes not yet read, 700 - 2 = 698, and the length and later reads cover just
  // those.
  EXPECT_EQ(toolfile_length(r), 698);
  std::string rest;
  for (long c; (c = toolfile_getc(r)) >= 0;) rest.push_back((char)c);
  EXPECT_EQ(rest, want.substr(2));
  toolfile_freedata(r);
  freeobject(r);
}

TEST_F(ToolfileTest, VersionWords) {
  for (long v : {2, 3, 5}) EXPECT_EQ(toolfile_check(nullptr, v), 0) << v;
  // The whole word is compared: 0x01000002 has 2 as its low byte and is still refused.
  for (long v : {0, 1, 4, 6, 0x01000002}) EXPECT_EQ(toolfile_check(nullptr, v), 1) << v;
  /* an enciphered file goes on from where its word ended */
  dir.write("v5", std::string("\x05\0\0\0xyz", 7));
  t_toolfile *t = toolfile_new("v5", dir.id(), 0);
  int32_t word = 0;
  ASSERT_EQ(toolfile_longfromlittleendian(t, &word, 1), 1);
  EXPECT_EQ(toolfile_check(t, word), 0);
  EXPECT_EQ(toolfile_getc(t), 'x');
  freeobject(t);
}

TEST_F(ToolfileTest, FullDiskStopsTheWriter) {
  t_filehandle f = nullptr;
  short dev = 0;
  {
    t_pathobject *p = pathobject_newfromstring("/dev");
    ASSERT_NE(p, nullptr);
    dev = pathobject_genpath(p);
    pathobject_free(p);
  }
  // On Linux every write to /dev/full fails for lack of space. sysfile_write reports that as -34
  // with a count of 0, while the text writer returns a plain -1.
  ASSERT_EQ(path_opensysfile("full", dev, &f, PATH_WRITE_PERM), 0);
  long n = 600;
  std::string data(600, 'q');
  EXPECT_EQ(sysfile_write(f, &n, data.data()), -34);
  EXPECT_EQ(n, 0);
  t_handle h = sysmem_newhandle(600);
  std::memset(*h, 'x', 600);
  EXPECT_EQ(sysfile_writetextfile(f, h, TEXT_LB_UNIX), -1);
  sysmem_freehandle(h);
  sysfile_close(f);
}
}  // namespace
