/* The clue window: the clue file's cases, texts kept while the window is
   closed, the annotation colour kept by a clear, and the start-up flag
   after a close by hand and during a quit. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>

#include "dialogs/dialogs_private.h"
#include "tests/support/box_fixture.h"
#include "zek/zek.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jpatcher_api.h"

extern "C" void jpatcher_api_init(void);

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// mkdtemp writes the folder's name over the X characters, so it needs a writable array and not a
// literal. Each call gets a folder of its own, and the counter also makes the file names differ:
// clues0.json, then clues1.json.
std::string write_temp(const char *text) {
  static int n = 0;
  char dir[] = "/tmp/zekclueXXXXXX";
  std::string path = std::string(mkdtemp(dir)) + "/clues" + std::to_string(n++) + ".json";
  FILE *f = fopen(path.c_str(), "w");
  fputs(text, f);
  fclose(f);
  return path;
}

struct Clue {
  const char *head;
  const char *text;
};

// The lookup leaves its outputs alone when it finds no clue. Starting from a marker text tells an
// unknown element apart from a known one whose head is empty.
Clue lookup(const char *cls, const char *element) {
  const char *head = "untouched", *text = "untouched";
  jclue_getmessage(cls, element, &head, &text);
  return {head, text};
}

/* a stand-in application object with the attribute the close reads */
struct FakeZek {
  // The object header has to come first, because the struct is passed around as a t_object
  // pointer.
  t_object ob;
  t_atom_long quitting;
};

class JClue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // DISPLAY is removed before the kernel starts, so these tests run the same with or without a
    // display.
    unsetenv("DISPLAY");
    zek_kernel_init();
    jpatcher_api_init();
    /* the comment box is a plug-in: a text-field box stands in for it */
    testbox_class("comment", JBOX_TEXTFIELD, true);
  }
  // The clue table and the last text are shared by the whole process. Clearing both, with the user
  // flag at 0, keeps one test's clues from answering another's lookup.
  void SetUp() override {
    jclue_forgetclasses();
    jclue_writetext(0, "", "");
  }
};

TEST_F(JClue, ClueFileCases) {
  // One file mixes good entries with bad ones: a number among the classes, an element without an
  // id, a string among the elements and a class table without a name. The read still returns 0,
  // and the good entries beside the bad ones are kept. A missing head is stored as an empty
  // string.
  std::string file = write_temp(R"({"clues": [
      7,
      {"class": "jpatcher", "elements": [
         {"id": "growbox", "head": "Grow", "text": "Drag to resize"},
         {"head": "No id", "text": "never stored"},
         {"id": "nohead", "text": "only text"},
         "not a dictionary"]},
      {"class": "twice", "elements": [{"id": "a", "head": "first", "text": "first"}]},
      {"class": "twice", "elements": [{"id": "b", "head": "second", "text": "second"}]},
      {"elements": [{"id": "x", "head": "no class", "text": ""}]}
  ]})");
  ASSERT_EQ(jclue_readfile(file.c_str(), 0), 0);
  struct Case {
    const char *cls, *element, *head, *text;
  };
  const Case cases[] = {
      {"jpatcher", "growbox", "Grow", "Drag to resize"},
      {"jpatcher", "nohead", "", "only text"},
      {"jpatcher", "missing", "untouched", "untouched"},
      {"nosuchclass", "growbox", "untouched", "untouched"},
      {"twice", "a", "untouched", "untouched"},  // the later table replaced the earlier
      {"twice", "b", "second", "second"},
  };
  for (const Case &c : cases) {
    Clue got = lookup(c.cls, c.element);
    EXPECT_STREQ(got.head, c.head) << c.cls << " " << c.element;
    EXPECT_STREQ(got.text, c.text) << c.cls << " " << c.element;
  }
}

TEST_F(JClue, TheShippedFileHasTheCallersClues) {
  /* the tests run in the source folder */
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The path is made absolute from the current folder, so the result doesn't depend on how the
  // reader resolves relative names.
  ASSERT_EQ(jclue_readfile((std::string(cwd) + "/interfaces/zekclues.json").c_str(), 0), 0);
  for (const char *pair : {"jdataview columnheader", "jpatcher growbox", "jpatcher allowmodwarning",
                           "patchline_badge monitor", "commands showclue", "commands openastext"}) {
    // Each pair is split at its first space, so "jpatcher growbox" gives the class jpatcher and
    // the element growbox. The element is copied out before cls is cut short, as the cut drops it.
    std::string cls(pair), element = cls.substr(cls.find(' ') + 1);
    cls.resize(cls.find(' '));
    EXPECT_STRNE(lookup(cls.c_str(), element.c_str()).text, "untouched") << pair;
  }
}

TEST_F(JClue, BadFilesLeaveTheTableEmptyAndWritesStillWork) {
  for (const char *text : {"", "{\"clues\": 5}", "{not json", "[1, 2]", "{\"clues\": [{\"class\": 3}]}"}) {
    // The table is emptied in every round, so a clue left by an earlier file can't hide what this
    // one does. The return value isn't checked for these contents; only the file that can't be
    // opened has to report an error.
    jclue_forgetclasses();
    std::string file = write_temp(text);
    jclue_readfile(file.c_str(), 0);
    EXPECT_STREQ(lookup("jpatcher", "growbox").head, "untouched") << text;
  }
  EXPECT_NE(jclue_readfile("/tmp/no/such/zekclues.json", 0), 0);
  jclue_writemessage("jpatcher", "growbox");  // unknown: nothing changes
  jclue_writetext(0, "Head", "Text");
  const char *head, *text;
  long user;
  jclue_lasttext(&head, &text, &user);
  EXPECT_STREQ(head, "Head");
  EXPECT_STREQ(text, "Text");
}

TEST_F(JClue, ClearKeepsTheAnnotationColourAndWriteMessageIsAClue) {
  std::string file = write_temp(R"({"clues": [{"class": "c", "elements": [{"id": "e", "head": "H", "text": "T"}]}]})");
  ASSERT_EQ(jclue_readfile(file.c_str(), 0), 0);
  // The first argument marks the text as the user's own, which selects the annotation colour. The
  // clear empties the texts but keeps that mark, so the colour before and after is the same, with
  // green at 227/255, about 0.89.
  jclue_writetext(1, "note", "annotation");
  t_jrgba ann, after;
  jclue_currentbgcolor(&ann);
  jclue_clear();
  jclue_currentbgcolor(&after);
  EXPECT_EQ(ann.green, after.green) << "a clear keeps the user-text choice";
  EXPECT_NEAR(after.green, 227 / 255., 1e-9);
  const char *head, *text;
  long user;
  jclue_lasttext(&head, &text, &user);
  EXPECT_STREQ(head, "");
  EXPECT_EQ(user, 1);
  // A clue from the table is not user text, so it resets the mark to 0.
  jclue_writemessage("c", "e");
  jclue_lasttext(&head, &text, &user);
  EXPECT_STREQ(head, "H");
  EXPECT_EQ(user, 0);
}

TEST_F(JClue, TextsWrittenWhileClosedAppearWhenItOpens) {
  jclue_writetext(1, "Written before", "the window existed");
  jclue_show();
  // Index 1 is the head line and index 0 the text below it.
  t_object *head = jclue_getbox(1), *text = jclue_getbox(0);
  ASSERT_NE(jclue_getpatcher(), nullptr);
  ASSERT_NE(head, nullptr);
  ASSERT_NE(text, nullptr);
  // The text is read from the box's own text field and not from the stored last text, which proves
  // that opening the window filled the box.
  t_object *field = ((t_jbox *)head)->b_textfield;
  ASSERT_NE(field, nullptr);
  const char *got = (const char *)object_method(field, S("getptr"));
  EXPECT_STREQ(got ? got : "", "Written before");
  t_jrgba bg = {};
  jpatcher_get_bgcolor(jclue_getpatcher(), &bg);
  EXPECT_NEAR(bg.green, 227 / 255., 1e-6) << "user text shows on the annotation colour";
  EXPECT_EQ(g_clue_startupwind, 1) << "opening turns the start-up preference on";
  // Freeing the patcher is how the test closes the window. The instance goes with it, so nothing
  // may use head or text after this.
  object_free(jclue_getpatcher());
  EXPECT_EQ(jclue_getinstance(), nullptr);
  EXPECT_EQ(g_clue_startupwind, 0) << "closing by hand turns it off";
}

TEST_F(JClue, ClosingDuringAQuitKeepsTheStartupFlag) {
  t_class *c = class_new("fakezek_clue", nullptr, nullptr, sizeof(FakeZek), nullptr, 0);
  // The attribute is bound to the field by its offset, so setting z->quitting is enough for a
  // reader that asks for "quitting" by name.
  class_addattr(c, attr_offset_new("quitting", S("long"), 0, nullptr, nullptr, offsetof(FakeZek, quitting)));
  class_register(S("nobox"), c);
  auto *z = (FakeZek *)object_alloc(c);
  z->quitting = 1;
  t_object *before = S("zek")->s_thing;
  // The fake takes the application's place behind the symbol zek, where the close looks for the
  // quitting flag. The old object is kept so that it can be put back.
  S("zek")->s_thing = (t_object *)z;
  jclue_show();
  ASSERT_NE(jclue_getpatcher(), nullptr);
  object_free(jclue_getpatcher());
  // Showing the window has set the flag to 1, and the close has left it there. The same close
  // without a quit, in the test above, turns it to 0.
  EXPECT_EQ(g_clue_startupwind, 1);
  // The symbol is restored before the fake is freed, so it never points to a dead object. The
  // start-up flag is then set back by hand, because this close didn't do it.
  S("zek")->s_thing = before;
  object_free(z);
  g_clue_startupwind = 0;
}

}  // namespace
