/* File dialogs through a fake chooser: type entries and their
   descriptions, filters, suffix swaps, one-shot settings, cancels, and
   the remembered dialog folders. */
#include <gtest/gtest.h>

#include <string>

#include "files/io/dialogs.h"
#include "files/paths/pathnames.h"
#include "tests/files/file_fixture.h"
#include "zek/zek_preferences.h"

using namespace zek;

namespace {

// The 5 is not enforced, because an array parameter is really a pointer. Shorter codes are
// therefore written out with spaces, as in "ab  ", so that s[3] is still a character of the
// literal.
constexpr t_fourcc T(const char s[5]) { return ZEK_FOURCC(s[0], s[1], s[2], s[3]); }

/* Records what each dialog was given and answers as told. */
struct FakeChooser : FileChooser {
  // Returned by all three dialogs: true stands for the user's OK, false for a cancel. The answers
  // are filled in either way, so a cancelled dialog still hands its caller values that must be
  // ignored.
  bool confirm = true;
  std::string answer_path, answer_folder, answer_name;
  int answer_entry = -2; /* -2: keep the entry the dialog selected */
  // The two requests hold only the latest dialog of their sort. A test has to look at them before
  // it opens the next one.
  OpenRequest open;
  SaveRequest save;
  int calls = 0;
  bool chooseOpen(const OpenRequest &r, std::string &path) override {
    calls++;
    open = r;
    path = answer_path;
    return confirm;
  }
  bool chooseSave(const SaveRequest &r, std::string &folder, std::string &name, int &entry) override {
    calls++;
    save = r;
    folder = answer_folder;
    // An empty answer_name accepts the name the dialog proposed, as a user would who just presses
    // Save.
    name = answer_name.empty() ? r.name : answer_name;
    if (answer_entry != -2) {
      // Choosing another entry goes through the request's own pick, so any change of suffix is
      // made by the code under test and not by the fake.
      name = r.pick(name, answer_entry);
      entry = answer_entry;
    }
    return confirm;
  }
  bool chooseFolder(const FolderRequest &, std::string &folder) override {
    calls++;
    folder = answer_folder;
    return confirm;
  }
};

struct Dialogs : ::testing::Test {
  void SetUp() override {
    zek_kernel_init();
    // The chooser is global and the fake lives inside the fixture, so the earlier chooser is kept
    // here and put back in TearDown. Otherwise the dialogs would keep a pointer to a destroyed
    // object.
    previous = dialog_setchooser(&fake);
  }
  void TearDown() override { dialog_setchooser(previous); }
  FakeChooser fake;
  FileChooser *previous = nullptr;
  TempDir dir;
};

}  // namespace

// Two suffixes share one description. The first entry keeps it unchanged and the later one gets
// its suffix in parentheses, so a user can tell them apart in the pop-up.
TEST_F(Dialogs, SameDescriptionsAreMadeUnique) {
  fileformat_add(gensym(".zdoc"), gensym("JSON"), 0, gensym("Zek document"), gensym("document"));
  fileformat_add(gensym(".ztxt"), gensym("TEXT"), 0, gensym("Zek document"), gensym("document"));
  t_fourcc types[2] = {T("JSON"), T("TEXT")};
  std::vector<DialogTypeEntry> entries = dialog_type_entries(types, 2);
  const DialogTypeEntry *doc = nullptr, *txt = nullptr;
  for (const DialogTypeEntry &e : entries) {
    if (e.suffix == gensym(".zdoc")) doc = &e;
    if (e.suffix == gensym(".ztxt")) txt = &e;
  }
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(txt, nullptr);
  EXPECT_EQ(doc->description, "Zek document");
  EXPECT_EQ(txt->description, "Zek document (.ztxt)");
  // Both pointers point into the same vector, so the differences are entry indexes and the check
  // is about order.
  EXPECT_LT(doc - entries.data(), txt - entries.data());
  /* a JSON list offers only pairs with a description */
  int undescribed_json = 0;
  for (const DialogTypeEntry &e : entries) undescribed_json += e.type == T("JSON") && e.description.empty();
  EXPECT_EQ(undescribed_json, 0);
}

TEST_F(Dialogs, SaveDialogPopupSuffixesAndResult) {
  dir.write("x", "");
  fake.answer_folder = dir.path();
  t_fourcc types[2] = {T("JSON"), T("TEXT")};
  // The suffix of the proposed name selects the entry: .ztxt wins although JSON comes first in the
  // type list.
  char name[256] = "song.ztxt";
  short id = 0;
  t_fourcc type = 0;
  ASSERT_EQ(saveasdialog_extended(name, &id, &type, types, 2), 0);
  ASSERT_GE(fake.save.selected, 0);
  EXPECT_EQ(fake.save.entries[(size_t)fake.save.selected].suffix, gensym(".ztxt"));
  EXPECT_EQ(type, T("TEXT"));
  EXPECT_EQ(id, dir.id());
  EXPECT_STREQ(name, "song.ztxt");

  /* picking another entry swaps the suffix only with the automatic extension on */
  int zdoc = -1;
  // The index is searched for because the list may hold other JSON and TEXT entries besides the
  // two of interest.
  for (size_t i = 0; i < fake.save.entries.size(); i++)
    if (fake.save.entries[i].suffix == gensym(".zdoc")) zdoc = (int)i;
  ASSERT_GE(zdoc, 0);
  // The same recorded request answers differently once saveas_autoextension has been called, so
  // the setting is read when pick runs and is not fixed when the request is built.
  EXPECT_EQ(fake.save.pick("song.ztxt", zdoc), "song.ztxt");
  saveas_autoextension(1);
  EXPECT_EQ(fake.save.pick("song.ztxt", zdoc), "song.zdoc");
  // A suffix that belongs to no known format is taken as part of the name and stays.
  EXPECT_EQ(fake.save.pick("song.unknown", zdoc), "song.unknown");
  // With the .zdoc entry chosen, both out-values follow it: the name turns from song.ztxt into
  // song.zdoc and the type from TEXT into JSON.
  fake.answer_entry = zdoc;
  ASSERT_EQ(saveasdialog_extended(name, &id, &type, types, 2), 0);
  EXPECT_STREQ(name, "song.zdoc");
  EXPECT_EQ(type, T("JSON"));

  /* the save folder lasts one dialog */
  saveasdialog_pathset(dir.id(), 1);
  fake.answer_entry = -2;
  saveasdialog_extended(name, &id, &type, types, 2);
  EXPECT_EQ(fake.save.folder, file_pathname(dir.id(), ""));
  EXPECT_FALSE(fake.save.folder.empty());
  saveasdialog_extended(name, &id, &type, types, 2);
  EXPECT_EQ(fake.save.folder, "");
  /* unforced, only the zek option "setdlgtofilepath" takes it */
  saveasdialog_pathset(dir.id(), 0);
  saveasdialog_extended(name, &id, &type, types, 2);
  EXPECT_EQ(fake.save.folder, "");
  // The option is global, so it is put back below. The checks in between are EXPECT and not
  // ASSERT, so a failing one still reaches the restoring line.
  const char option = g_zek_setdlgtofilepath;
  g_zek_setdlgtofilepath = 1;
  saveasdialog_pathset(dir.id(), 0);
  saveasdialog_extended(name, &id, &type, types, 2);
  EXPECT_EQ(fake.save.folder, file_pathname(dir.id(), ""));
  g_zek_setdlgtofilepath = option;

  /* TEXT alone has no pop-up; the legacy dialog offers zekb and TEXT with its flag */
  t_fourcc text = T("TEXT");
  ASSERT_EQ(saveasdialog_extended(name, &id, &type, &text, 1), 0);
  EXPECT_TRUE(fake.save.entries.empty());
  EXPECT_EQ(type, T("TEXT"));
  // A null flag pointer means the caller cannot be told about a format, and no pop-up is offered.
  // The call further down passes a pointer and gets one.
  ASSERT_EQ(saveas_dialog(name, &id, nullptr), 0);
  EXPECT_TRUE(fake.save.entries.empty());
  // Starting at -1 shows that the dialog really writes the flag.
  short binary = -1;
  ASSERT_EQ(saveas_dialog(name, &id, &binary), 0);
  ASSERT_FALSE(fake.save.entries.empty());
  EXPECT_EQ(fake.save.entries[0].type, T("zekb"));
  EXPECT_EQ(binary, 2);

  /* cancelling changes no out-value */
  fake.confirm = false;
  strcpy(name, "kept.txt");
  // 77 is a marker: the fake still supplies a valid folder, so an id taken over despite the cancel
  // would show up here.
  id = 77;
  EXPECT_EQ(saveasdialog_extended(name, &id, &type, types, 2), 1);
  EXPECT_STREQ(name, "kept.txt");
  EXPECT_EQ(id, 77);
}

TEST_F(Dialogs, OpenDialogFilterAndAnswer) {
  dir.write("notes.txt", "hello");
  fake.answer_path = dir.file("notes.txt");
  open_promptset("Pick one");
  char name[ZEK_FILENAME_CHARS] = "";
  short id = 0;
  t_fourcc type = 0;
  // A null list with count 0 puts no limit on types, so even an unrelated .bin path is shown
  // below. The paths given to shows need not exist; its second argument says whether the path is a
  // folder.
  ASSERT_EQ(open_dialog(name, &id, &type, nullptr, 0), 0);
  EXPECT_STREQ(name, "notes.txt");
  EXPECT_EQ(id, dir.id());
  EXPECT_EQ(type, T("TEXT"));
  EXPECT_EQ(fake.open.title, "Pick one");
  EXPECT_TRUE(fake.open.shows("/a/b/anything.bin", false));

  // A type list narrows the filter to the suffixes of its types, compared without regard to case.
  // Folders stay visible so that the user can still walk through them.
  t_fourcc collective = T("qz@c");
  ASSERT_EQ(open_dialog(name, &id, &type, &collective, 1), 0);
  EXPECT_TRUE(fake.open.shows("/a/set.qzf", false));
  EXPECT_TRUE(fake.open.shows("/a/SET.QZF", false));
  EXPECT_FALSE(fake.open.shows("/a/notes.txt", false));
  EXPECT_TRUE(fake.open.shows("/a/folder", true));

  fake.confirm = false;
  name[0] = 0;
  // A cancelled open gives -1, whereas a cancelled save gives 1.
  EXPECT_EQ(open_dialog(name, &id, &type, nullptr, 0), -1);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(getfolder(&id), -1);
  fake.confirm = true;
  fake.answer_folder = dir.path();
  // id still holds the right folder from the earlier dialogs, so it is cleared to prove that
  // getfolder sets it.
  id = 0;
  EXPECT_EQ(getfolder(&id), 0);
  EXPECT_EQ(id, dir.id());

  /* without a chooser every dialog is cancelled */
  dialog_setchooser(nullptr);
  EXPECT_EQ(open_dialog(name, &id, &type, nullptr, 0), -1);
  EXPECT_EQ(saveas_dialog(name, &id, nullptr), 1);
}

// Names become four-character codes: "patchers" is cut to 'patc' and "ab" is padded with two
// spaces. A folder that does not exist reads back as 0 and is left out of the saved text.
TEST_F(Dialogs, RememberedFolders) {
  fileutils_setdialogpath(gensym("patchers"), gensym(dir.path().c_str()));
  fileutils_setdialogpath(gensym("ab"), gensym(dir.path().c_str()));
  fileutils_setdialogpath(gensym("none"), gensym("/no/such/folder/at/all"));
  EXPECT_EQ(fileutils_getdialogpath(T("patc")), dir.id());
  EXPECT_EQ(fileutils_getdialogpath(T("ab  ")), dir.id());
  EXPECT_EQ(fileutils_getdialogpath(T("none")), 0);
  std::string text = dialogpaths_text();
  // The expected folder is spelled by file_pathname from the id, as the text may not spell the
  // path the way TempDir does. The padding of 'ab  ' does not appear in the written line.
  std::string folder = file_pathname(dir.id(), "");
  EXPECT_NE(text.find("; zek setdialogpath patc " + folder + ";\n"), std::string::npos) << text;
  EXPECT_NE(text.find("; zek setdialogpath ab " + folder + ";\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("none"), std::string::npos);
}
