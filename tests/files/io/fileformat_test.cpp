/*
 * Checks how a file gets its four-character type: from its suffix through a registry of formats,
 * from its first bytes through sniffers, or from both when one suffix belongs to several types.
 * The fixture starts the kernel and gives each case a temporary folder for the files to be
 * examined. Formats and sniffers added by a case stay registered after it, so expected list
 * positions, counts and ambiguity marks depend on what was added earlier. Several checks ask the
 * same question before and after a registration to show what it changed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {
constexpr t_fourcc TEXT = ZEK_FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc ZEKB = ZEK_FOURCC('z', 'e', 'k', 'b');
constexpr t_fourcc JSON = ZEK_FOURCC('J', 'S', 'O', 'N');

// Five bytes hold the four characters and the closing zero. Padding spaces are kept, so short
// codes compare as "ab  ".
std::string code(t_fourcc t) {
  char b[5];
  fileformat_typetostring(t, b);
  return b;
}

struct FileformatTest : testing::Test {
  void SetUp() override { zek_kernel_init(); }
  TempDir dir;
};

TEST_F(FileformatTest, FourCharacterCodes) {
  // The first character lands in the highest byte: T, E, X, T are 0x54, 0x45, 0x58, 0x54.
  EXPECT_EQ(TEXT, 0x54455854u);
  t_fourcc t = 0;
  // Short names are padded with spaces on the way to a code and lose them again on the way back to
  // a symbol. Names longer than four characters are cut, so JSONLONGER gives 'JSON'.
  fileformat_symtofiletype(gensym("ab"), &t);
  EXPECT_EQ(t, ZEK_FOURCC('a', 'b', ' ', ' '));
  t_symbol *s = nullptr;
  fileformat_filetypetosym(t, &s);
  EXPECT_STREQ(s->s_name, "ab");
  EXPECT_EQ(code(t), "ab  ");
  fileformat_symtofiletype(gensym("JSONLONGER"), &t);
  EXPECT_EQ(t, JSON);
}

TEST_F(FileformatTest, SniffingTable) {
  struct Case {
    // Entries with zero bytes are built with an explicit length, because a plain literal would end
    // at the first zero: "\x02\x00\x00\x00" would become a single byte.
    std::string bytes;
    const char *type; /* null: no sniffer matches */
  };
  const Case cases[] = {
      {std::string("\x03\x00\x00\x00\x70pack", 9), "zekb"},
      {std::string("\x02\x00\x00\x00", 4), "zekb"},
      {"zek setpath here;\n", "TEXT"},
      {"", "TEXT"},
      {std::string("FORM\x00\x01", 6), "AIFF"},
      {"FORMab", "TEXT"},
      {std::string("RIFF\x10\x00\x00\x00WAVEfmt ", 16), "WAVE"},
      {std::string("MThd\x00\x00\x00\x06", 8), "Midi"},
      {std::string("qz@c\x00\x01", 6), "qz@c"},
      {std::string("GIF89a\x01\x00", 8), "GIFf"},
      {std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), "JPEG"},
      {std::string("\x00\x00\x00\x10moov\x00", 9), "MooV"},
      {std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9), nullptr},
      /* shorter than a pattern: matches on the bytes it has */
      {std::string("\x01\x02\x03\x04", 4), "MooV"},
  };
  for (const Case &c : cases) {
    dir.write("blob", c.bytes);
    t_fourcc t = 0;
    // The return value only says whether a sniffer matched; the type comes back through the
    // pointer.
    long found = fileformat_sniff("blob", dir.id(), &t, nullptr, 0);
    EXPECT_EQ(found, c.type ? 1 : 0) << c.bytes;
    if (c.type) {
      EXPECT_EQ(code(t), c.type) << c.bytes;
    }
    t_fourcc m = 0;
    // The same bytes are sniffed from memory and must give the same answer as the file. m starts
    // at 0 and has to stay 0 when nothing matches.
    EXPECT_EQ(fileformat_sniffdata(c.bytes.data(), (long)c.bytes.size(), &m, nullptr, 0), found);
    EXPECT_EQ(m, found ? t : 0u);
  }
  /* with a type list only those sniffers run, in the list's order */
  dir.write("blob", std::string("FORM\x00\x01", 6));
  // The bytes are those of an AIFF in the table above, but with WAVE as the only type asked for
  // there is no match. A file that does not exist also gives 0 and no error.
  t_fourcc t = 0, wave = ZEK_FOURCC('W', 'A', 'V', 'E');
  EXPECT_EQ(fileformat_sniff("blob", dir.id(), &t, &wave, 1), 0);
  EXPECT_EQ(fileformat_sniff("nothing", dir.id(), &t, nullptr, 0), 0);
}

// The suffix .pat stands for both zekb and TEXT, so the content decides. The upper-case .PAT shows
// that suffixes are looked up without regard to case.
TEST_F(FileformatTest, AmbiguousSuffixIsSettledBySniffing) {
  struct Case {
    std::string bytes;
    t_fourcc type;
  };
  const Case cases[] = {
      {"max v2;\n", TEXT},
      {std::string("\x03\x00\x00\x00", 4), ZEKB},
      {std::string("\xFF\xFE\x01", 3), ZEKB}, /* neither: the first ".pat" format */
  };
  for (const Case &c : cases) {
    dir.write("patch.PAT", c.bytes);
    t_fourcc t = 0;
    // The last argument allows sniffing. Below, the same call with 0 on an unknown suffix still
    // returns 1 but sets the type to 0, so callers must look at the type too.
    EXPECT_EQ(fileformat_filetype("patch.PAT", dir.id(), &t, nullptr, 0, 1), 1);
    EXPECT_EQ(code(t), code(c.type)) << c.bytes;
    t_fileinfo info;
    ASSERT_EQ(path_getzekfiletype("patch.PAT", dir.id(), &t), 0);
    EXPECT_EQ(code(t), code(c.type));
    ASSERT_EQ(path_extendedfileinfo("patch.PAT", dir.id(), &info, nullptr, 0, 0), 0);
    EXPECT_EQ(info.type, ZEKB); /* without sniffing, the first format */
  }
  dir.write("notes.unknownsuffix", "hello");
  t_fourcc t = 1;
  EXPECT_EQ(fileformat_filetype("notes.unknownsuffix", dir.id(), &t, nullptr, 0, 1), 1);
  EXPECT_EQ(t, TEXT);
  EXPECT_EQ(fileformat_filetype("notes.unknownsuffix", dir.id(), &t, nullptr, 0, 0), 1);
  EXPECT_EQ(t, 0u);
  // Folders are not sniffed for content: Helper.app counts as a package of type APPL, while
  // plain.pat is an ordinary folder although .pat is a known file suffix.
  ASSERT_EQ(mkdir(dir.file("Helper.app").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.file("plain.pat").c_str(), 0700), 0);
  EXPECT_EQ(fileformat_filetype("Helper.app", dir.id(), &t, nullptr, 0, 1), 1);
  EXPECT_EQ(code(t), "APPL");
  EXPECT_EQ(fileformat_filetype("plain.pat", dir.id(), &t, nullptr, 0, 1), 1);
  EXPECT_EQ(code(t), "fold");
  char suffix[256];
  EXPECT_EQ(fileformat_ispkg("Helper.app", dir.id(), suffix, &t), 1);
  EXPECT_STREQ(suffix, ".app");
  EXPECT_EQ(fileformat_ispkg("plain.pat", dir.id(), suffix, &t), 0);
}

/* The registry is process-wide: these cases add formats of their own. */
TEST_F(FileformatTest, RegistrationAndMarks) {
  ConsoleCapture console;
  // A known suffix without a description gives the empty symbol, not null. Adding the same suffix
  // and type again then fills the description in.
  t_symbol *desc = fileformat_suffixtodesc(gensym(".txt"));
  ASSERT_NE(desc, nullptr);
  EXPECT_STREQ(desc->s_name, "");
  fileformat_add(gensym(".txt"), gensym("TEXT"), 0, gensym("Text file"), gensym(""));
  EXPECT_STREQ(fileformat_suffixtodesc(gensym(".TXT"))->s_name, "Text file");
  t_symbol *suffixes[64];
  long n = 0;
  fileformat_typetosuffix(TEXT, suffixes, &n);
  EXPECT_EQ(n, 3); /* .txt, .pat, .help */
  // Clearing first leaves only the printed list in the capture, so line indexes equal positions in
  // the registry.
  console.clear();
  fileformat_printlist();
  auto lines = console.texts();
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[0], ".txt -> TEXT, nosub 0, ambiguous 0");
  EXPECT_EQ(lines[3], ".pat -> zekb, nosub 0, ambiguous 1");
  EXPECT_EQ(lines[7], ".help -> zekb, nosub 1, ambiguous 1");

  // A second type for .txt appends an entry and marks both as ambiguous, yet the suffix still maps
  // to the first type. The .Txt and TEXT pair already exists, so it adds no line and the ttxt
  // entry stays last.
  fileformat_add(gensym(".txt"), gensym("ttxt"), 0, nullptr, gensym(""));
  fileformat_add(gensym(".Txt"), gensym("TEXT"), 0, gensym("again"), gensym(""));
  console.clear();
  fileformat_printlist();
  lines = console.texts();
  EXPECT_EQ(lines[0], ".txt -> TEXT, nosub 0, ambiguous 1");
  EXPECT_EQ(lines.back(), ".txt -> ttxt, nosub 0, ambiguous 1");
  EXPECT_EQ(fileformat_suffixtotype(gensym(".txt")), TEXT);

  /* the first sniffer of a type wins */
  t_fourcc t = 0;
  // This sniffer never matches. "plain" is still recognised as TEXT afterwards, so the one
  // installed earlier remains in use.
  fileformat_installsniffer(TEXT, [](t_filehandle, const unsigned char *, long, long, long, const unsigned short *)
                                -> long { return 0; },
                            16, nullptr);
  EXPECT_EQ(fileformat_sniffdata("plain", 5, &t, nullptr, 0), 1);
  EXPECT_EQ(t, TEXT);

  // The first atom names the type and the rest describe one byte each: a character, "*" for any
  // byte, or a number for that byte value. The trailing float does not keep "B?\0Z" from matching,
  // while "B?\1Z" fails at its third byte, which must be 0.
  t_atom av[5];
  atom_setsym(&av[0], gensym("BLB"));
  atom_setsym(&av[1], gensym("B"));
  atom_setsym(&av[2], gensym("*"));
  atom_setlong(&av[3], 0);
  atom_setfloat(&av[4], 1.5f);
  fileformat_definesniffer(5, av);
  t_fourcc blb = ZEK_FOURCC('B', 'L', 'B', ' ');
  EXPECT_EQ(fileformat_sniffdata(std::string("B?\0Z", 4).data(), 4, &t, &blb, 1), 1);
  EXPECT_EQ(t, blb);
  EXPECT_EQ(fileformat_sniffdata(std::string("B?\1Z", 4).data(), 4, &t, &blb, 1), 0);

  // The atoms are reused for another message of suffix, type, flag and description. The count of 4
  // keeps the old fifth atom out of it.
  atom_setsym(&av[0], gensym(".zekblob"));
  atom_setsym(&av[1], gensym("BLB"));
  atom_setlong(&av[2], 0);
  atom_setsym(&av[3], gensym("Blob file"));
  fileformat_message(4, av);
  EXPECT_EQ(fileformat_suffixtotype(gensym(".zekblob")), blb);
  EXPECT_STREQ(fileformat_suffixtodesc(gensym(".zekblob"))->s_name, "Blob file");
}

TEST_F(FileformatTest, SuffixQueries) {
  char out[256];
  struct SuffixCase {
    const char *name, *suffix, *suffix2;
  };
  const SuffixCase cases[] = {
      {"a.txt", ".txt", ""}, {"noext", "", ""}, {".hidden", ".hidden", ""},
      {"x.zekref.xml", ".xml", ".zekref.xml"}, {"a.b.c.d", ".d", ".c.d"},
  };
  for (const SuffixCase &c : cases) {
    // The first call gives the text from the last dot on. The second gives the last two dotted
    // parts, and is empty when the name has fewer than two dots.
    fileformat_suffix(c.name, out);
    EXPECT_STREQ(out, c.suffix) << c.name;
    fileformat_suffix2(c.name, out);
    EXPECT_STREQ(out, c.suffix2) << c.name;
  }
  t_fourcc types[] = {TEXT, ZEKB, JSON};
  t_fourcc t = 0;
  EXPECT_EQ(fileformat_match("song.pat", types, 3, out, &t), 1);
  EXPECT_STREQ(out, "song");
  EXPECT_EQ(t, ZEKB);
  EXPECT_EQ(fileformat_match(".pat", types, 3, out, &t), 0); /* a leading dot is no suffix */
  EXPECT_STREQ(out, ".pat");
  // A suffix counts only if one of its types is in the list; .qzf has none here.
  EXPECT_EQ(fileformat_match("x.qzf", types, 3, out, &t), 0);
  // A name without a suffix could be of any type, so the answer is yes. With a suffix, one of its
  // formats must have the type.
  EXPECT_EQ(fileformat_suffixcouldmap("x", TEXT), 1);
  EXPECT_EQ(fileformat_suffixcouldmap("x.pat", TEXT), 1);
  EXPECT_EQ(fileformat_suffixcouldmap("x.qzf", TEXT), 0);

  char name[64] = "help.zekhelp";
  // The plain call leaves .zekhelp in place although JSON is listed. Only the nosub variant, with
  // its last argument set, takes it off.
  fileformat_stripsuffix(name, &types[2], 1);
  EXPECT_STREQ(name, "help.zekhelp");
  fileformat_stripsuffixnosub(name, &types[2], 1, 1);
  EXPECT_STREQ(name, "help");
  std::strcpy(name, "song.PAT");
  // With a count of 0 nothing is stripped, whatever the array holds.
  fileformat_stripsuffix(name, types, 0);
  EXPECT_STREQ(name, "song.PAT");
  fileformat_stripsuffix(name, types, 3);
  EXPECT_STREQ(name, "song");
  EXPECT_EQ(fileformat_strcmp("song.pat", "song", types, 3), 0);
  EXPECT_NE(fileformat_strcmp("song.pat", "song", types, 0), 0);

  fileformat_add(gensym(".xml"), gensym("XMLf"), 0, nullptr, gensym(""));
  t_fourcc xml = ZEK_FOURCC('X', 'M', 'L', 'f');
  fileformat_typesuffix("doc.xml", out, &xml, 1);
  EXPECT_STREQ(out, ".xml");
  // While only .xml is registered, a name ending in .zekref.xml gives no suffix at all instead of
  // falling back to .xml. Registering the two-part suffix makes it the answer.
  fileformat_typesuffix("doc.zekref.xml", out, &xml, 1);
  EXPECT_STREQ(out, "");
  fileformat_add(gensym(".zekref.xml"), gensym("XMLf"), 0, nullptr, gensym(""));
  fileformat_typesuffix("doc.zekref.xml", out, &xml, 1);
  EXPECT_STREQ(out, ".zekref.xml");
}
}  // namespace
