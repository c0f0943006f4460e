/* Text preference files, "setoption", shortcuts, the recent-files list,
   the font maps and the box-colour file. */
#include <gtest/gtest.h>

#include <string>

#include "tests/app/prefs_fixture.h"
#include "tests/support/atom_values.h"
#include "tests/support/console_capture.h"
#include "tests/support/replace_seam.h"
#include "zek/zek_jmenu.h"

using namespace prefs_test;



namespace {


/* Sends "zek <selector> ..." lines through the file reader. */
void read_lines(const std::string &text) {
  // The file is written first and then read with path 0. The assertion on the next line ends only
  // this helper when it fails; the calling test carries on.
  write_file("zektest.txt", text);
  ASSERT_EQ(textpreferences_read("zektest.txt", 0, 0), 0);
}

}  // namespace

TEST(TextPreferences, LinesAreWrittenAsMessagesToZek) {
  zek();
  t_binbuf *b = textpreferences_open();
  // The letters give the types of the values: "sl" is a symbol and a long. addoption puts "zek
  // setoption" before them, addrect "zek" and the given name, and addraw nothing, as the expected
  // file text shows.
  textpreferences_addoption(b, "sl", gensym("overdrive"), 1L);
  textpreferences_addrect(b, "name", 10, 20, 300, 400);
  textpreferences_addraw(b, "sfx", gensym("raw"), 2.5);
  short path = 0;
  ASSERT_EQ(preferences_path("", 1, &path), 0);
  ASSERT_EQ(textpreferences_close(b, "zekout.txt", path), 0);
  EXPECT_EQ(read_file("zekout.txt"), "zek setoption overdrive 1;\nzek name 10 20 300 400;\nraw 2.5;\n");

  t_binbuf *c = textpreferences_open();
  textpreferences_add(c, "sl", gensym("setsleep"), 3L);
  t_handle h = nullptr;
  long n = 0;
  // Here the text goes to a memory handle instead of a file. Its length comes back in n, so the
  // string is built from that count and not from a terminator. The caller owns the handle and
  // frees it.
  textpreferences_closetohandle(c, &h, &n);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::string(*h, (size_t)n).substr(0, 15), "zek setsleep 3;");
  sysmem_freehandle(h);
}

TEST(TextPreferences, ReadingEvaluatesEachLine) {
  zek();
  // The flag is the inverse of the option: "searchformissingfiles 0" sets it to 1. It is cleared
  // first so that the 1 seen later can only come from the file. The unknown option and the one
  // without a value must not make the reading fail.
  g_collective_exclusive = 0;
  read_lines("zek setoption searchformissingfiles 0;\nzek setoption noloadbangdisable 1;\n"
             "zek setoption cantclosetoplevelpatchers 1;\nzek setoption nosuchoption 1;\nzek setoption overdrive;\n");
  EXPECT_EQ(g_collective_exclusive, 1);
  EXPECT_EQ(noloadbangdisable_get(), 1);
  EXPECT_EQ(g_zek_nopclose, 1);
  // These settings are global to the process, so they are put back for the tests that follow.
  noloadbangdisable_set(0);
  g_zek_nopclose = 0;
  g_collective_exclusive = 0;

  // a path other than 0 reads nothing; a missing file is -1 or, complaining, the old default
  write_file("recentitems.txt", "zek setoption searchformissingfiles 0;\n");
  // The result is 0 although nothing is read. The proof is the flag, which would be 1 if the line
  // had been evaluated.
  EXPECT_EQ(textpreferences_read("recentitems.txt", 3, 0), 0);
  EXPECT_EQ(g_collective_exclusive, 0);
  EXPECT_EQ(textpreferences_read("nosuchfile.txt", 0, 0), -1);
  ConsoleCapture cap;
  // The result is -1 with or without the complaint; a last argument of 1 adds one console message.
  EXPECT_EQ(textpreferences_read("nosuchfile.txt", 0, 1), -1);
  ASSERT_EQ(cap.texts().size(), 1u);
  EXPECT_NE(cap.texts()[0].find("textprefernces_default: not longer supported"), std::string::npos);
}

TEST(TextPreferences, OptionsReachTheZekPreferences) {
  zek();
  t_atom av[2] = {sym("allwindowsactive"), lng(1)};
  zek_msg_setoption(zk(), gensym("setoption"), 2, av);
  EXPECT_EQ(g_zek_activelock, 1);
  av[1] = lng(0);
  zek_msg_setoption(zk(), gensym("setoption"), 2, av);
  EXPECT_EQ(g_zek_activelock, 0);
  zek_msg_setoption(zk(), gensym("setoption"), 1, av);  // too short: nothing
  t_atom z[2] = {sym("zekwindowvisible"), lng(0)};
  zek_msg_setoption(zk(), gensym("setoption"), 2, z);
  EXPECT_EQ(g_zek_startupwind, 0);
  // The option set this global to 0, and later tests share it.
  g_zek_startupwind = 1;
}

TEST(TextPreferences, Shortcuts) {
  zek();
  t_atom one = lng(5);
  // A number with no words after it defines no shortcut, so the lookup that follows finds nothing.
  zek_msg_shortcut(zk(), gensym("shortcut"), 1, &one);
  t_symbol *text = nullptr;
  EXPECT_EQ(shortcut_interrogate("5", &text), 0);
  t_atom av[3] = {lng(5), sym("open"), sym("file")};
  zek_msg_shortcut(zk(), gensym("shortcut"), 3, av);
  // The lookup goes by the leading number and ignores the rest of the text. The stored words come
  // back as one symbol, joined by a space.
  ASSERT_EQ(shortcut_interrogate("5 anything", &text), 1);
  EXPECT_EQ(text, gensym("open file"));
  EXPECT_EQ(shortcut_interrogate("6", &text), 0);

  // text past the buffer stops at the last whole word, with a warning
  std::vector<t_atom> many(1, lng(9));
  // 300 words of four letters with spaces between them need 1499 characters, well past the limit
  // of 1023. A text of n whole words has 5n - 1 characters, so its length leaves 4 when divided by
  // 5; the longest that fits is 204 words, or 1019 characters.
  for (int i = 0; i < 300; i++) many.push_back(sym("word"));
  ConsoleCapture cap;
  zek_msg_shortcut(zk(), gensym("shortcut"), (long)many.size(), many.data());
  ASSERT_EQ(shortcut_interrogate("9", &text), 1);
  std::string t = text->s_name;
  EXPECT_LT(t.size(), 1024u);
  EXPECT_EQ(t.size() % 5, 4u);  // whole "word"s joined by spaces
  EXPECT_EQ(cap.texts().size(), 1u);
}

TEST(TextPreferences, FontMaps) {
  zek();
  fontmap_init();
  zek_msg_fontmap(zk(), gensym("Chicago"), gensym("Sans"));
  // For reading, a second mapping of the same font replaces the first. For saving, further down,
  // the first one stays. A font without a mapping comes back as itself, with found set to 0.
  zek_msg_fontmap(zk(), gensym("Chicago"), gensym("Serif"));
  char found = 0;
  EXPECT_EQ(fontmap_getmapping(gensym("Chicago"), &found), gensym("Serif"));
  EXPECT_EQ(found, 1);
  EXPECT_EQ(fontmap_getmapping(gensym("Other"), &found), gensym("Other"));
  EXPECT_EQ(found, 0);
  zek_msg_savefontmap(zk(), gensym("Serif"), gensym("One"));
  zek_msg_savefontmap(zk(), gensym("Serif"), gensym("Two"));
  EXPECT_EQ(fontmap_getsavemapping(gensym("Serif")), gensym("One"));
  // The generic mapping takes the place of the "Serif" set above for the same font.
  zek_msg_genericfontmap(zk(), gensym("Chicago"), gensym("Mono"));
  EXPECT_EQ(fontmap_getmapping(gensym("Chicago"), &found), gensym("Mono"));
}

TEST(TextPreferences, RecentFilesStayEmpty) {
  zek();
  // The file holds a well-formed entry, so an empty list cannot be put down to an empty file.
  write_file("recentitems.txt", "zek recentfile TEXT \"/tmp/a file.txt\" 12345;\n");
  recent_add("a.txt", 0, FILETYPE_TEXT, 0);
  /* a recent-files menu with an item left from before: each listing
     clears it and adds nothing */
  jmenu_init();
  t_jmenu *menu = jmenu_new(gensym("recent_menu"), gensym("Recent"), nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, 0, nullptr);
  t_jcommand *command = jcommand_new(gensym("recent_cmd"), gensym("R"), nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  // The id is kept for two checks: it must no longer resolve after the listings, and the next item
  // must get exactly this id plus one.
  long stale = jmenu_addenum(menu, command, "stale");
  recent_enumerate((t_object *)menu, (t_object *)command);
  recent_enumerate((t_object *)menu, (t_object *)command);
  EXPECT_EQ(jmenuitem_fromid(stale), nullptr);
  /* item ids are never reused: the next one follows at once when none was made */
  EXPECT_EQ(jmenu_addenum(menu, command, "probe"), stale + 1);
  // With no recent files there is no result to check; these two calls only have to return.
  recent_fromcmd(1);
  recent_save();
}

TEST(BoxColours, TablesAndTheirFile) {
  zek();
  t_rgbcolor grey = {0xAAAA, 0xAAAA, 0xAAAA}, last = {0xFFFF, 0x8A3C, 0xD709}, red = {0xFFFF, 0, 0};
  // The grey is entry 0 and the other colour entry 15, the two ends of the table. Plain red is in
  // neither place nor between them, so the answer is -1.
  EXPECT_EQ(boxcolor_rgb2index(&grey), 0);
  EXPECT_EQ(boxcolor_rgb2index(&last), 15);
  EXPECT_EQ(boxcolor_rgb2index(&red), -1);
  t_rgbcolor c;
  palette_getcolor(nullptr, 1, &c);
  EXPECT_EQ(c.red + c.green + c.blue, 0);
  palette_getcolor(nullptr, 0, &c);
  EXPECT_EQ(c.red, 0xFFFF);
  palette_getcolor(nullptr, 48, &c);
  EXPECT_EQ(c.red + c.green + c.blue, 0);

  // Components from 0 to 255 are stored times 256: 227 becomes 0xE300. Matching is exact, so
  // 0xE3D6, which has the same high byte, is not found. The last argument, 1, also writes the
  // colour file.
  zek_msg_boxcolor(zk(), 5, 255, 227, 23, 1);
  t_rgbcolor stored = {0xFF00, 0xE300, 0x1700};
  EXPECT_EQ(boxcolor_rgb2index(&stored), 5);
  t_rgbcolor near = {0xFFFF, 0xE3D6, 0x170A};
  EXPECT_EQ(boxcolor_rgb2index(&near), -1);
  std::string file = read_file("zekboxcolors.txt");
  // The saved line ends in 0, not the 1 that was passed, so reading it back does not write the
  // file again.
  EXPECT_NE(file.find("zek boxcolor 5 255 227 23 0;\n"), std::string::npos) << file;
  // rfind from position 0 matches only at the very start, so this line must come first. 170 is
  // 0xAA, the high byte of the grey's 0xAAAA.
  EXPECT_EQ(file.rfind("zek boxcolor 0 170 170 170 0;\n", 0), 0u) << file;

  // component 256 wraps to 0; index 0 and 16 are refused
  zek_msg_boxcolor(zk(), 3, 256, 128, 0, 0);
  Reply r;
  // The answer is sent to the receiver named by the last argument, as three components. 256 times
  // 256 is 65536, which does not fit in 16 bits and leaves 0.
  zek_msg_getboxcolor(zk(), 3, r.name());
  std::vector<t_atom> got = r.take();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(atom_getlong(&got[0]), 0);
  EXPECT_EQ(atom_getlong(&got[1]), 128);
  zek_msg_boxcolor(zk(), 3, 255, 128, 0, 0);
  box_getcolor(nullptr, 3, &c);
  // 255 times 256 is 65280 and 128 times 256 is 32768. The query below divides again and reports
  // 255.
  EXPECT_EQ(c.red, 65280);
  EXPECT_EQ(c.green, 32768);
  zek_msg_getboxcolor(zk(), 3, r.name());
  got = r.take();
  EXPECT_EQ(atom_getlong(&got[0]), 255);
  // An index below the table gets no reply at all, rather than a reply of zeros.
  zek_msg_getboxcolor(zk(), -1, r.name());
  EXPECT_TRUE(r.take().empty());

  // the file's line for index 0 is written but refused when read
  read_lines("zek boxcolor 0 1 2 3 0;\nzek boxcolor 7 10 20 30 0;\n");
  // The grey is still entry 0, so the line that tried to make it 1 2 3 had no effect, while the
  // line for index 7 did.
  EXPECT_EQ(boxcolor_rgb2index(&grey), 0);
  t_rgbcolor seven = {10 * 256, 20 * 256, 30 * 256};
  EXPECT_EQ(boxcolor_rgb2index(&seven), 7);
  // reading never rewrites the file
  EXPECT_EQ(read_file("zekboxcolors.txt"), file);
}

/* A text preference file is replaced whole: a full, read-only or failing
   disk keeps the old one and leaves no temporary file. */
TEST(TextPreferences, AFailedCloseKeepsTheOldFile) {
  zek();
  short path = 0;
  ASSERT_EQ(preferences_path("", 1, &path), 0);
  seam_check(folder() + "/zekkept.txt", [&] {
    t_binbuf *b = textpreferences_open();
    // 3000 options make roughly 92 KB of text, so a failure can strike after part of it has been
    // written.
    for (long i = 0; i < 3000; i++) textpreferences_addoption(b, "sl", gensym("someoption"), i);
    // close returns 0 on success, so the callback reports true only when the file was really
    // replaced.
    return textpreferences_close(b, "zekkept.txt", path) == 0;
  }, "");
}
