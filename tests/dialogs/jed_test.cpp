/* The jed text editor headless: UTF-8, Mac Roman, protected and binary
   message files opened; typing and "settext" against the dirty mark;
   find both ways; rectangles; Escape; saving into a read-only folder and
   a good save. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "dialogs/JedFrameComponent.h"
#include "dialogs/dialogs_private.h"
#include "tests/dialogs/dialogs_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/replace_seam.h"
#include "zek/zek.h"
#include "zek/zek_binfile.h"


using zek::dialogs::JedFrameComponent;
using zek::dialogs::JedTextEditor;

namespace {

// Drives the editor through the messages and attributes of its object and checks the result in the
// JUCE components behind it. jed_openfile hands back nothing, so the tests reach the new editor
// with jed_last and tell a refused file by an unchanged jed_livecount. Files live in a temporary
// Folder of each test, and posted errors are read from a ConsoleCapture that must exist before the
// call. After an edit, pump has to run before the dirty mark is read, since JUCE reports text
// changes through the message queue. The fixture frees the editors left open.
t_symbol *S(const char *s) { return gensym(s); }

const auto *env = ::testing::AddGlobalTestEnvironment(new dialogstest::HeadlessToolkit(true));

// A temporary folder known both by its name, for the plain file calls, and by the path id that the
// jed calls take. The destructor removes it with its files.
struct Folder {
  std::string dir;
  short id = 0;
  Folder() {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/zekjedXXXXXX";
    dir = mkdtemp(tmpl);
    t_pathobject *p = pathobject_newfromstring(dir.c_str());
    id = p ? pathobject_genpath(p) : 0;
    pathobject_free(p);
  }
  ~Folder() {
    // A test may stop while the folder is still at mode 0500, and rm could then not remove the
    // files in it.
    chmod(dir.c_str(), 0700);
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str())) {
    }
  }
  void write(const std::string &name, const std::string &bytes) const {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // when write returns.
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  // Gives an empty string for a file that cannot be opened.
  std::string read(const std::string &name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// The object must be a jed editor: editor_of and text_of use the answer without a null test.
JedFrameComponent *frame_of(t_object *ed) {
  juce::Component *c = nullptr;
  object_method(ed, S("getcomponent"), &c);
  return dynamic_cast<JedFrameComponent *>(c);
}
JedTextEditor *editor_of(t_object *ed) { return frame_of(ed)->getJedTextEditor(); }
std::string text_of(t_object *ed) { return editor_of(ed)->getText().toStdString(); }
// Runs the message loop for 20 ms, to deliver the notices that JUCE has queued.
void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }

/* a binary message file of "hello world ;", its version word as given */
void write_message_file(const Folder &f, const char *name, int version) {
  t_binbuf *b = binbuf_new();
  t_atom a[2];
  atom_setsym(a, S("hello"));
  atom_setsym(a + 1, S("world"));
  binbuf_insert(b, nullptr, 2, a);
  ASSERT_EQ(binbuf_write(b, name, f.id, 1), 0);
  freeobject((t_object *)b);
  std::string bytes = f.read(name);
  ASSERT_GE(bytes.size(), 4u);
  // The file is written in the normal way first and only its first byte is changed, so everything
  // behind the version stays valid. With 2 it opens; with 3 it is refused as protected.
  bytes[0] = (char)version;
  f.write(name, bytes);
}

class Jed : public ::testing::Test {
 protected:
  // Freeing an editor takes it off the list, so jed_last gives another one until none is left.
  void TearDown() override {
    while (jed_last()) object_free(jed_last());
  }
};

TEST_F(Jed, OpensUtf8AndMacRomanText) {
  Folder f;
  // The bytes c3 a9 are an e with acute accent in UTF-8. The line end is CR LF, which the editor
  // turns into a single new line.
  f.write("utf8.txt", "caf\xc3\xa9\r\nline two");
  // 8e is the same accented e in Mac Roman, but in UTF-8 it is a continuation byte with no lead
  // byte before it, so the file cannot be read as UTF-8.
  f.write("roman.txt", "caf\x8e na\x95ve");
  jed_openfile("utf8.txt", f.id);
  t_object *a = jed_last();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(text_of(a), "caf\xc3\xa9\nline two");
  EXPECT_EQ(object_attr_getsym(a, S("title")), S("utf8.txt"));
  EXPECT_EQ(object_attr_getchar(a, S("dirty")), 0);
  jed_openfile("roman.txt", f.id);
  EXPECT_EQ(text_of(jed_last()), "caf\xc3\xa9 na\xc3\xafve") << "invalid UTF-8 reads as Mac Roman";
}

TEST_F(Jed, MessageFilesProtectedAndBinary) {
  Folder f;
  write_message_file(f, "plain.zekmsg", 2);
  write_message_file(f, "locked.zekmsg", 3);
  ConsoleCapture console;
  long before = jed_livecount();
  jed_openfile("locked.zekmsg", f.id);
  EXPECT_EQ(jed_livecount(), before) << "a protected file opens no window";
  bool posted = false;
  // Looks through all posted lines, so other messages around the expected one do not matter.
  for (const std::string &t : console.texts()) posted |= t.find("locked.zekmsg: file is protected") != std::string::npos;
  EXPECT_TRUE(posted);
  jed_openfile("plain.zekmsg", f.id);
  ASSERT_EQ(jed_livecount(), before + 1);
  t_object *ed = jed_last();
  EXPECT_NE(text_of(ed).find("hello world"), std::string::npos);
  EXPECT_EQ(object_attr_getsym(ed, S("filename")), S("")) << "a name that does not suit text stays untitled";
  // rfind with position 0 tests the start of the string only, as the title may go on after
  // "Untitled".
  EXPECT_EQ(std::string(object_attr_getsym(ed, S("title"))->s_name).rfind("Untitled", 0), 0u);
  console.clear();
  jed_openfile("missing.txt", f.id);
  EXPECT_EQ(jed_livecount(), before + 1);
  ASSERT_FALSE(console.texts().empty());
  EXPECT_EQ(console.texts().back().rfind("missing.txt: can't open, error", 0), 0u);
}

TEST_F(Jed, TypingMakesItDirtySettextDoesNot) {
  t_object *ed = jed_new(nullptr, 0);
  object_method(ed, S("settext"), "some text", nullptr);
  // Without this the check of the dirty mark would pass too early, before a queued change notice
  // could set it.
  pump();
  EXPECT_EQ(text_of(ed), "some text");
  EXPECT_EQ(object_attr_getchar(ed, S("dirty")), 0);
  editor_of(ed)->moveCaretToEnd();
  editor_of(ed)->insertTextAtCaret("!");
  pump();
  EXPECT_EQ(object_attr_getchar(ed, S("dirty")), 1);
  object_method(ed, S("inserttext"), " more", S("utf-8"));
  // The text goes in at the caret, which the typing left behind the "!". No pump is needed, since
  // the text itself changes at once.
  EXPECT_EQ(text_of(ed), "some text! more");
}

TEST_F(Jed, FindWrapsBothWays) {
  t_object *ed = jed_new(nullptr, 0);
  // The hits for "one" lie at 0 to 3, 8 to 11 and 16 to 19; the last is in capitals, so the search
  // must ignore case.
  object_method(ed, S("settext"), "one Two one two ONE", nullptr);
  frame_of(ed)->getFindComponent()->setFindText("one");
  JedTextEditor *e = editor_of(ed);
  struct Case {
    int caret;
    const char *message;
    int start, end;
  };
  // Forward, a hit that starts at the caret counts: from 0 it is 0 to 3. Backward, a hit that ends
  // at the caret is passed over: from 19 the answer is 8 to 11, not 16 to 19, and from 3 it wraps
  // to 16. Return in the find field acts like "next".
  const Case cases[] = {
      {0, "findnextclicked", 0, 3},    {3, "findnextclicked", 8, 11},    {11, "findnextclicked", 16, 19},
      {19, "findnextclicked", 0, 3},   {3, "findprevclicked", 16, 19},   {19, "findprevclicked", 8, 11},
      {11, "findprevclicked", 0, 3},   {5, "findreturnkeypressed", 8, 11},
  };
  for (const Case &c : cases) {
    // Also drops the selection of the previous case, so the rows do not depend on each other.
    e->setCaretPosition(c.caret);
    object_method(ed, S(c.message));
    juce::Range<int> hit = e->getHighlightedRegion();
    EXPECT_EQ(hit.getStart(), c.start) << c.message << " from " << c.caret;
    EXPECT_EQ(hit.getEnd(), c.end) << c.message << " from " << c.caret;
    // The caret ends behind the hit in both directions, which is why a backward search has to skip
    // the hit at the caret to move on.
    EXPECT_EQ(e->getCaretPosition(), c.end);
  }
  frame_of(ed)->getFindComponent()->setFindText("absent");
  e->setCaretPosition(2);
  object_method(ed, S("findnextclicked"));
  EXPECT_EQ(e->getCaretPosition(), 2) << "no hit changes nothing";
}

TEST_F(Jed, RectanglesNeedFourValues) {
  t_object *ed = jed_new(nullptr, 1);
  t_atom av[4];
  for (int i = 0; i < 4; i++) atom_setfloat(av + i, 10.0 * (i + 1));
  ConsoleCapture console;
  EXPECT_NE(object_attr_setvalueof(ed, S("windowrect"), 3, av), 0);
  long ac = 0;
  t_atom *got = nullptr;
  object_attr_getvalueof(ed, S("windowrect"), &ac, &got);
  ASSERT_EQ(ac, 4);
  // Item 2 is the width, still at its first value and not the 30 that was offered.
  EXPECT_EQ(atom_getfloat(got + 2), 640) << "three values are refused";
  sysmem_freeptr(got);
  EXPECT_EQ(object_attr_setvalueof(ed, S("windowrect"), 4, av), 0);
  // Back to null, so the next call allocates a new array and does not get the one just freed.
  got = nullptr;
  // Set as "windowrect" and read as "rect": both names reach the same rectangle.
  object_attr_getvalueof(ed, S("rect"), &ac, &got);
  EXPECT_EQ(atom_getfloat(got), 10);
  EXPECT_EQ(atom_getfloat(got + 3), 40);
  sysmem_freeptr(got);
  EXPECT_FALSE(console.texts().empty());
}

TEST_F(Jed, EscapeHidesTheFindBar) {
  t_object *ed = jed_new(nullptr, 0);
  JedFrameComponent *f = frame_of(ed);
  // The frame needs a size for its layout to give the editor and the find bar their places.
  f->setSize(400, 300);
  object_handlecommand(ed, S("find"), 0, nullptr, nullptr);
  ASSERT_TRUE(f->getFindComponent()->isVisible());
  EXPECT_EQ(f->getJedTextEditor()->getY(), JedFrameComponent::FIND_HEIGHT);
  f->getJedTextEditor()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
  pump();
  EXPECT_FALSE(f->getFindComponent()->isVisible());
  EXPECT_EQ(f->getJedTextEditor()->getY(), 0);
}

TEST_F(Jed, SavingIntoAReadOnlyFolderKeepsDirtyAndTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "a read-only folder does not stop root";
  Folder f;
  f.write("keep.txt", "old text");
  jed_openfile("keep.txt", f.id);
  t_object *ed = jed_last();
  // The caret is at the start after opening, so "old text" becomes "new old text".
  editor_of(ed)->insertTextAtCaret("new ");
  pump();
  ASSERT_EQ(object_attr_getchar(ed, S("dirty")), 1);
  // Mode 0500 stops new files and renames in the folder, but not writing to a file already there.
  chmod(f.dir.c_str(), 0500);
  ConsoleCapture console;
  EXPECT_NE((long)(t_ptr_int)object_method(ed, S("saveto"), "other.txt", (void *)(t_ptr_int)f.id), 0);
  EXPECT_EQ(object_attr_getchar(ed, S("dirty")), 1);
  EXPECT_EQ(object_attr_getsym(ed, S("filename")), S("keep.txt"));
  ASSERT_FALSE(console.texts().empty());
  EXPECT_EQ(console.texts().back().rfind("other.txt: error", 0), 0u) << console.texts().back();
  object_method(ed, S("saveto"), "keep.txt", (void *)(t_ptr_int)f.id);
  // keep.txt itself could still be written, so its old text shows that a save does not write over
  // the file in place.
  EXPECT_EQ(f.read("keep.txt"), "old text") << "a failed save keeps the old file";
  chmod(f.dir.c_str(), 0700);
  EXPECT_EQ((long)(t_ptr_int)object_method(ed, S("saveto"), "keep.txt", (void *)(t_ptr_int)f.id), 0);
  EXPECT_EQ(object_attr_getchar(ed, S("dirty")), 0);
  EXPECT_EQ(f.read("keep.txt"), "new old text");
  EXPECT_EQ(object_attr_getsym(ed, S("title")), S("keep.txt"));
}

TEST_F(Jed, ScratchEditorsCloseWithoutAsking) {
  t_object *ed = jed_new(nullptr, 1);
  // Neither answer is -1, so the first check also proves that okclose writes its answer.
  short answer = -1;
  object_method(ed, S("okclose"), "q", &answer);
  EXPECT_EQ(answer, 0);
  object_attr_setchar(ed, S("scratch"), 1);
  object_method(ed, S("okclose"), "q", &answer);
  EXPECT_EQ(answer, 3);
  char ext[16] = "";
  object_method(ed, S("getdefext"), ext);
  EXPECT_STREQ(ext, ".txt");
}

}  // namespace

/* Under a full, read-only or failing disk the save keeps the old file and
   the dirty mark, and leaves no temporary file (the seam needs no root). */
TEST_F(Jed, ASaveThatFailsUnderTheSeamKeepsTheOldFile) {
  Folder f;
  t_object *ed = jed_new(nullptr, 0);
  std::string text;
  // Ends on the size of the text, not on a number of lines.
  for (int i = 0; text.size() < 200000; i++) text += "line " + std::to_string(i) + " of the new text\n";
  editor_of(ed)->setText(juce::String(text));
  std::string file = f.dir + "/big.txt";
  seam_check(file, [&] {
    // Set on each run of the callback, because a save that works clears the mark.
    object_attr_setchar(ed, S("dirty"), 1);
    bool ok = (long)(t_ptr_int)object_method(ed, S("saveto"), "big.txt", (void *)(t_ptr_int)f.id) == 0;
    EXPECT_EQ(object_attr_getchar(ed, S("dirty")), ok ? 0 : 1);
    return ok;
  }, "big.txt: error", false);
}
