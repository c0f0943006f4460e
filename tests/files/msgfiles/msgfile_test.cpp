/*
 * Writes atom lists as binary and text files, compares the exact bytes, and reads them back as
 * described text. Other tests build streams by hand to check headers, damaged data and the
 * messages printed on the console. One test makes writes fail halfway to see that the old file
 * survives, and the last binds a recording object to a symbol and lets the fast loaders send to
 * it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "tests/files/file_fixture.h"
#include "tests/kernel/text_helpers.h"
#include "zek/zek.h"

namespace {
// Takes numbers so that zero bytes can be part of the string; a plain literal would be cut at the
// first one.
std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int c : v) s.push_back((char)c);
  return s;
}

struct MsgfileTest : testing::Test {
  void SetUp() override { zek_kernel_init(); }
  TempDir dir;
  ConsoleCapture console;

  std::string write_binary(const std::vector<t_atom> &atoms) {
    List b;
    binbuf_insq(b, (long)atoms.size(), atoms.data(), true, false);
    EXPECT_EQ(binbuf_write(b, "out.pat", dir.id(), 1), 0);
    return dir.read("out.pat");
  }
  // The list is described even when reading fails, so callers can check that a refused file left
  // it empty.
  std::string read_back(const std::string &file, short binary, short *result = nullptr) {
    List b;
    short r = binbuf_read(b, file.c_str(), dir.id(), binary);
    if (result) *result = r;
    return describe(b);
  }
};

const std::string HEADER = bytes({2, 0, 0, 0});

TEST_F(MsgfileTest, GoldenBytes) {
  struct Case {
    std::vector<t_atom> atoms;
    std::string stream;
  };
  // Integers from 0 to 15 sit in the low half of the tag byte, so 15 is 0x5F. Others take the
  // fewest bytes of 1, 2 or 4, low byte first, with that size in the low half: 200 is 11 C8
  // because one byte is unsigned, 300 is 12 2C 01, -32768 still fits two bytes and -32769 needs
  // four.
  const Case cases[] = {
      {{sym("pack"), lng(1), lng(2), typed(ATOM_SEMICOLON)}, "\x70pack" + bytes({0, 0x51, 0x52, 0xA0})},
      {{lng(300)}, bytes({0x12, 0x2C, 0x01})},
      {{lng(-1)}, bytes({0x12, 0xFF, 0xFF})},
      {{lng(70000)}, bytes({0x14, 0x70, 0x11, 0x01, 0x00})},
      {{lng(200)}, bytes({0x11, 0xC8})},
      {{lng(15), lng(16), lng(-32768), lng(-32769)},
       bytes({0x5F, 0x11, 0x10, 0x12, 0x00, 0x80, 0x14, 0xFF, 0x7F, 0xFF, 0xFF})},
      {{flt(1.5), typed(ATOM_COMMA), typed(ATOM_DOLLAR, 3)}, bytes({0x24, 0, 0, 0xC0, 0x3F, 0xB0, 0xC3})},
      {{dollsym("$1-x"), dollsym("$1-x")}, "\x90$1-x" + bytes({0, 0x90})},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(write_binary(c.atoms), HEADER + c.stream) << describe(c.atoms);
    EXPECT_EQ(read_back("out.pat", 1), describe(c.atoms));
  }
}

TEST_F(MsgfileTest, SymbolsAreNumberedByFirstAppearance) {
  std::vector<t_atom> atoms;
  for (int i = 0; i < 17; i++) atoms.push_back(sym(("s" + std::to_string(i)).c_str()));
  atoms.push_back(sym("s3"));
  atoms.push_back(sym("s16"));
  std::string file = write_binary(atoms);
  // Index 16 does not fit half a byte, so s16 is written as 0x31 and then 0x10. Its text follows
  // only the first time; s3, seen before, is just 0x73, and the second s16 is the index alone.
  std::string tail = bytes({0x31, 0x10}) + "s16" + bytes({0, 0x73, 0x31, 0x10});
  ASSERT_GE(file.size(), tail.size());
  EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
  EXPECT_EQ(file.substr(4, 4), "\x70s0" + bytes({0}));
  EXPECT_EQ(read_back("out.pat", 1), describe(atoms));
}

TEST_F(MsgfileTest, ManySymbolsAndEveryKindReadBackEqual) {
  std::vector<t_atom> atoms;
  // The 900 different dollar symbols push the indexes past 255, so they no longer fit one byte.
  for (int i = 0; i < 70000; i += 7) {
    atoms.push_back(sym(("name" + std::to_string(i % 1400)).c_str()));
    atoms.push_back(lng(i * (i % 2 ? -1 : 1)));
    atoms.push_back(flt(i / 3.0));
    atoms.push_back(dollsym(("$1-" + std::to_string(i % 900)).c_str()));
    atoms.push_back(typed(ATOM_DOLLAR, i % 10));
    atoms.push_back(typed(i % 2 ? ATOM_COMMA : ATOM_SEMICOLON));
  }
  write_binary(atoms);
  EXPECT_EQ(read_back("out.pat", 1), describe(atoms));
}

TEST_F(MsgfileTest, HeadersAndVersions) {
  struct Case {
    std::string file;
    short result;
    const char *atoms;
    const char *message;
  };
  // A null message means the console must stay silent. A bad byte ends the reading but keeps what
  // came before and still returns 0: 0x51 gives 1, 0x40 is reported as byte 64, and the 0x52
  // behind it is dropped. One literal is split before "ab" because a and b would count as further
  // hex digits.
  const Case cases[] = {
      {HEADER, 0, "", nullptr},
      {bytes({3, 0, 0, 0, 0x55}), 0, "L5", nullptr},
      {bytes({5, 0, 0, 0, 0x55}), 0, "L5", nullptr}, /* enciphered: read as it stands */
      {bytes({2, 0, 0, 1, 0x55}), 1, "", "t.pat: can't read old format files"},
      {bytes({4, 0, 0, 0, 0x55}), -1, "", "t.pat: bad magic number"},
      {bytes({2, 0, 0}), 1, "", "t.pat: error -39 reading file"},
      {HEADER + bytes({0x51, 0x40, 0x52}), 0, "L1", "bad file byte 64"},
      {HEADER + bytes({0x7C}), 0, "S", nullptr}, /* an index before any symbol */
      {HEADER + "\x70" "ab", 0, "", nullptr},   /* the file ends inside the text */
      {HEADER + bytes({0x70, 'a', 0, 0x7F, 0x34, 0xFF, 0xFF, 0xFF, 0xFF}), 0, "Sa Sa Sa", nullptr},
  };
  for (const Case &c : cases) {
    dir.write("t.pat", c.file);
    console.clear();
    short r = 99;
    EXPECT_EQ(read_back("t.pat", 1, &r), c.atoms) << c.atoms;
    EXPECT_EQ(r, c.result) << c.atoms;
    auto texts = console.texts();
    if (c.message) {
      ASSERT_EQ(texts.size(), 1u) << c.message;
      EXPECT_EQ(texts[0], c.message);
    } else {
      EXPECT_TRUE(texts.empty()) << c.atoms << ": " << (texts.empty() ? "" : texts[0]);
    }
  }
  short isnew = -1;
  dir.write("t.pat", bytes({2, 0, 0, 1}));
  // The bytes 2, 0, 0, 1 are 0x01000002 with the low byte first. The return value is 0 for both
  // formats, and isnew tells them apart.
  EXPECT_EQ(bf_newformat("t.pat", dir.id(), &isnew), 0);
  EXPECT_EQ(isnew, 0);
  dir.write("t.pat", HEADER);
  EXPECT_EQ(bf_newformat("t.pat", dir.id(), &isnew), 0);
  EXPECT_EQ(isnew, 1);
  EXPECT_EQ(bf_newformat("none.pat", dir.id(), &isnew), 1);
}

TEST_F(MsgfileTest, TextFilesUseLineFeedsAndReadEveryLineEnd) {
  List b;
  read_text(b, "zek setpath a b; zek go 1;");
  ASSERT_EQ(binbuf_write(b, "prefs.txt", dir.id(), 0), 0);
  // The writer breaks the line after each semicolon, although the source had both messages on one
  // line.
  EXPECT_EQ(dir.read("prefs.txt"), "zek setpath a b;\nzek go 1;\n");
  for (const char *text : {"zek a 1;\rzek b 2;\r", "zek a 1;\r\nzek b 2;\r\n", "zek a 1;\nzek b 2;"}) {
    dir.write("in.txt", text);
    short r = 9;
    EXPECT_EQ(read_back("in.txt", 0, &r), "Szek Sa L1 ; Szek Sb L2 ;") << text;
    EXPECT_EQ(r, 0);
  }
  short r = 0;
  read_back("missing.txt", 0, &r);
  EXPECT_EQ(r, -43);
  EXPECT_EQ(console.texts().back(), "missing.txt: can't load, error -43");

  dir.write("lines.txt", "one\r\ntwo\rthree");
  t_handle h = nullptr;
  long size = 0;
  ASSERT_EQ(readtohandle("lines.txt", dir.id(), &h, &size), 0);
  EXPECT_EQ(handle_text(h), "one\ntwo\nthree");
  // The file has 14 bytes; the CR LF pair becomes one LF, and size gives the converted length.
  EXPECT_EQ(size, 13);
  sysmem_freehandle(h);
}

TEST_F(MsgfileTest, ReplacingKeepsTheOldFileUntilTheNewOneIsWhole) {
  dir.write("keep.pat", "old contents");
  List b;
  read_text(b, "a b c;");
  ASSERT_EQ(binbuf_write(b, "keep.pat", dir.id(), 1), 0);
  std::string written = dir.read("keep.pat");
  EXPECT_EQ(written.substr(0, 4), HEADER);
  /* no temporary file stays behind */
  size_t entries = 0;
  for (const auto &e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1u);

  /* a file-size limit stands in for a full disk */
  List big;
  std::vector<t_atom> atoms;
  // Even at 8 characters a name, 5000 different symbols need about 40000 bytes, far past the 4096
  // allowed below.
  for (int i = 0; i < 5000; i++) atoms.push_back(sym(("symbol-" + std::to_string(i)).c_str()));
  binbuf_insq(big, (long)atoms.size(), atoms.data(), true, false);
  struct rlimit old, small = {4096, 4096};
  getrlimit(RLIMIT_FSIZE, &old);
  // The hard limit stays as it was, because an unprivileged process could not raise it again
  // afterwards.
  small.rlim_max = old.rlim_max;
  // Going over the limit raises SIGXFSZ, which ends the process by default; with it ignored, the
  // write fails with an error instead.
  auto prev = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  console.clear();
  short r = binbuf_write(big, "keep.pat", dir.id(), 1);
  short rt = binbuf_write(big, "keep.txt", dir.id(), 0);
  // The limit and the signal are put back before the checks, since a failing assertion returns
  // early and would leave them set for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, prev);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(rt, 1);
  EXPECT_EQ(dir.read("keep.pat"), written);
  EXPECT_FALSE(std::filesystem::exists(dir.file("keep.txt")));
  auto texts = console.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "keep.pat: error -34 writing file");
  entries = 0;
  for (const auto &e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1u);
  EXPECT_EQ(binbuf_write(b, "no/such/folder.pat", dir.id(), 1), 1);
}

/* A receiver bound to a name that records the messages it gets. */
struct Recorder {
  // Has to come first: the same address serves as the object and as the Recorder passed to the
  // handler.
  t_object ob;
  // object_alloc runs no C++ constructor, so this points to a vector that Bound owns instead of
  // holding one.
  std::vector<std::string> *got;
};

void *recorder_anything(Recorder *x, t_symbol *s, long ac, t_atom *av) {
  std::string line = s->s_name;
  for (long i = 0; i < ac; i++) line += " " + describe(av[i]);
  x->got->push_back(line);
  return x;
}

// Ties a recorder to a symbol for as long as it lives. x->got points at the member vector, so a
// Bound must not be copied or moved.
struct Bound {
  std::vector<std::string> got;
  Recorder *x;
  t_symbol *name;
  explicit Bound(const char *n) : name(gensym(n)) {
    static t_class *c = [] {
      t_class *k = class_new("msgfilerecorder", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
      class_addmethod(k, (method)(void (*)(void))recorder_anything, "anything", ATOM_VARIABLE, 0);
      return k;
    }();
    x = (Recorder *)object_alloc(c);
    x->got = &got;
    name->s_thing = &x->ob;
  }
  ~Bound() {
    // The name lets go first, so it never points at a freed object.
    name->s_thing = nullptr;
    freeobject(x);
  }
};

TEST_F(MsgfileTest, FastLoadersEvaluateTheAtoms) {
  Bound r("mfrecv");
  /* "caf\x8E" is Mac Roman for cafe with an accent; "\xC3\xA9" is already UTF-8 */
  std::string stream = HEADER + "\x70" "mfrecv" + bytes({0}) + "\x71" "caf\x8E" + bytes({0}) + "\x72" "\xC3\xA9" +
                       bytes({0, 0xC1, 0xA0});
  dir.write("fast.pat", stream);
  // $1 takes args[1], so 0xC1 in the stream becomes 42. The first symbol picks the receiver, the
  // second is the message and the rest are its arguments.
  t_atom args[2] = {lng(0), lng(42)};
  bf_fastload("fast.pat", dir.id(), 1, 2, args);
  ASSERT_EQ(r.got.size(), 1u);
  EXPECT_EQ(r.got[0], "caf\xC3\xA9 S\xC3\xA9 L42");

  r.got.clear();
  t_handle h = sysmem_newhandle((long)stream.size());
  std::memcpy(*h, stream.data(), stream.size());
  bf_singlefast(h, (long)stream.size(), 2, args);
  sysmem_freehandle(h);
  ASSERT_EQ(r.got.size(), 1u);
  EXPECT_EQ(r.got[0], "caf\x8E S\xC3\xA9 L42"); /* from memory the bytes stay as stored */

  // None of the loads below may reach the receiver, so got is cleared once and checked at the end.
  r.got.clear();
  dir.write("table.pat", HEADER + "\x70table" + bytes({0, 0x51, 0x52}));
  EXPECT_EQ(bf_fastload("table.pat", dir.id(), 1, 0, nullptr), nullptr);
  dir.write("bad.pat", bytes({7, 0, 0, 0, 0x51}));
  console.clear();
  EXPECT_EQ(bf_fastload("bad.pat", dir.id(), 1, 0, nullptr), nullptr);
  EXPECT_EQ(console.texts().back(), "bad.pat: can't open, bad header.");
  EXPECT_EQ(bf_fastload("none.pat", dir.id(), 1, 0, nullptr), nullptr);
  EXPECT_EQ(console.texts().back(), "none.pat: can't open, error -43");
  EXPECT_TRUE(r.got.empty());
}
}  // namespace
