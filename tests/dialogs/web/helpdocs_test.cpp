/* The documentation the build ships, as the documentation window reads it:
   the Help menu's pages and a tutorial for every demo, the shortcuts page
   against the interface file, reference pages of a host class and of a
   bundle's class naming their messages, the related lists the window
   builds from the folder, and a search of the shipped database. */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialogs/web/docwindow.h"
#include "zek/zek.h"
#include "zek/zek_ezquery.h"

namespace fs = std::filesystem;
using namespace zek::docs;

namespace {

const fs::path kDocs = ZEK_DOCS_DIR;

// A missing file reads as empty. The tests rely on this: a page that wasn't built fails its size
// or text check with its name in the message.
std::string read(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class HelpDocs : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The tests below use symbols and dictionaries,
  // which need the kernel.
  static void SetUpTestSuite() { zek_kernel_init(); }
};

/* the words a page shows, its markup and head left out */
std::string shown_text(const std::string &page) {
  // White space is dropped, so the sizes compared with 200 and 300 count visible characters and
  // padding can't reach them. For example <body><p>Hi you</p> gives "Hiyou".
  std::string out;
  bool tag = false;
  size_t body = page.find("<body");
  // Without a body tag the loop starts at the end, so the result is empty and the page fails its
  // size check.
  for (size_t i = body == std::string::npos ? page.size() : body; i < page.size(); i++) {
    if (page[i] == '<') tag = true;
    else if (page[i] == '>') tag = false;
    else if (!tag && !isspace((unsigned char)page[i])) out += page[i];
  }
  return out;
}

TEST_F(HelpDocs, EveryHelpItemAndEveryDemoHasAPageWithText) {
  /* the pages the Help menu's commands name */
  for (const char *page : {"vignettes/core/docintro.zekvig.xml", "vignettes/core/shortcuts.zekvig.xml",
                           "tutorials/zek-tut/zekindex.zektut.xml"}) {
    std::string text = read(kDocs / page);
    EXPECT_GT(shown_text(text).size(), 200u) << page;
  }
  std::string index = read(kDocs / "tutorials/zek-tut/zekindex.zektut.xml");
  for (const auto &e : fs::directory_iterator(ZEK_DEMOS_DIR)) {
    // For a demo midi.zekpat the page looked for is midi.zektut.xml, in the tutorial folder.
    // Adding a demo without such a page, or without a link in the index, fails here.
    if (e.path().extension() != ".zekpat") continue;
    std::string demo = e.path().filename().string(), stem = e.path().stem().string();
    std::string page = read(kDocs / "tutorials/zek-tut" / (stem + ".zektut.xml"));
    EXPECT_NE(page.find("class=\"openfile\" name=\"" + demo + "\""), std::string::npos) << demo;
    EXPECT_GT(shown_text(page).size(), 300u) << demo;
    EXPECT_NE(index.find("href=\"" + stem + ".zektut.xml\""), std::string::npos) << demo;
    /* the page's patch lies where the window's Open the Page's Patch finds it */
    EXPECT_TRUE(fs::exists(kDocs / "tutorials/zek-tut" / demo)) << demo;
  }
}

// Returns null when the dictionary is null or has no such entry, so that calls can be nested
// without a check at each step.
t_dictionary *sub(t_dictionary *d, const char *key) {
  t_object *o = nullptr;
  return d && dictionary_getdictionary(d, gensym(key), &o) == 0 ? (t_dictionary *)o : nullptr;
}
// The atoms are copied, but the objects they refer to are not. The dictionaries reached this way
// last only as long as the one they were read from.
std::vector<t_atom> atoms(t_dictionary *d, const char *key) {
  long ac = 0;
  t_atom *av = nullptr;
  if (!d || dictionary_getatoms(d, gensym(key), &ac, &av) || !av) return {};
  return {av, av + ac};
}
/* an entry's text, whatever atom the reader made of it ("," is no symbol) */
std::string sym(t_dictionary *d, const char *key) {
  std::vector<t_atom> a = atoms(d, key);
  long size = 0;
  char *text = nullptr;
  // atom_gettext allocates the text, so it's copied into a string and then freed.
  if (a.empty() || atom_gettext(1, a.data(), &size, &text, ATOM_GETTEXT_NOQUOTE) || !text) return "";
  std::string s = text;
  sysmem_freeptr(text);
  return s;
}

TEST_F(HelpDocs, ShortcutsPageListsEveryMenuItemOfTheInterfaceFileWithItsKey) {
  t_dictionary *top = nullptr;
  char name[ZEK_FILENAME_CHARS];
  short folder = 0;
  ASSERT_EQ(path_frompathname(ZEK_INTERFACE_FILE, &folder, name), 0);
  // dictionary_read wants a folder id and a file name, which the line before splits out of the
  // full path.
  ASSERT_EQ(dictionary_read(name, folder, &top), 0);
  t_dictionary *iface = sub(top, "interface");
  std::map<std::string, t_dictionary *> commands, menus;
  // Commands are indexed by message and menus by id, the names by which the menu bar and the menus
  // refer to them. Both maps point into top, which is therefore freed last.
  for (const t_atom &a : atoms(iface, "commands")) commands[sym((t_dictionary *)atom_getobj(&a), "message")] =
      (t_dictionary *)atom_getobj(&a);
  for (const t_atom &a : atoms(iface, "menus")) menus[sym((t_dictionary *)atom_getobj(&a), "id")] =
      (t_dictionary *)atom_getobj(&a);
  std::string page = read(kDocs / "vignettes/core/shortcuts.zekvig.xml");
  // "at" moves forward through the page and each search starts from the last hit. A row that
  // exists but stands in the wrong place isn't found, so the order is tested as well.
  size_t rows = 0, at = 0;
  /* the application's menu first: About, the interface's Preferences, Quit */
  std::vector<std::pair<std::string, std::vector<std::string>>> bar{
      {sym(menus["appmenu"], "label"), {"about", "preferences", "quit"}}};
  for (const t_atom &m : atoms(sub(iface, "menubar"), "menus_runtime")) {
    // An unknown id makes operator[] insert a null, which the next line catches.
    t_dictionary *menu = menus[atom_getsym(&m)->s_name];
    ASSERT_TRUE(menu) << atom_getsym(&m)->s_name;
    std::vector<std::string> items;
    for (const t_atom &c : atoms(menu, "commands")) items.push_back(atom_getsym(&c)->s_name);
    bar.push_back({sym(menu, "label"), items});
  }
  for (const auto &[title, items] : bar) {
    /* menus in the bar's order, items in each menu's */
    at = page.find("<h2>" + title + "</h2>", at);
    ASSERT_NE(at, std::string::npos) << title;
    for (const std::string &cmd : items) {
      // A dash is a separator and has no row on the page.
      if (cmd == "-") continue;
      ASSERT_TRUE(commands.count(cmd)) << cmd;
      std::string label = sym(commands[cmd], "label"), shortcut = sym(commands[cmd], "shortcut");
      std::string row = "<td class=\"command\">" + label + "</td><td class=\"key\">";
      at = page.find(row, at);
      ASSERT_NE(at, std::string::npos) << label;
      // The key is whatever stands between the end of the matched row text and the next closing
      // cell tag.
      std::string key = page.substr(at + row.size(), page.find("</td>", at + row.size()) - at - row.size());
      if (shortcut.empty()) {
        EXPECT_EQ(key, "") << label;
      } else {
        /* the menus show Ctrl with the interface file's modifiers and key */
        std::string want = "Ctrl+";
        // A shortcut that mentions shift and ends in s becomes "Ctrl+Shift+S". The last character
        // is the key, except for del, which is written out.
        if (shortcut.find("shift") != std::string::npos) want += "Shift+";
        want += shortcut.find("del") != std::string::npos ? std::string("Del")
                                                          : std::string(1, (char)toupper(shortcut.back()));
        EXPECT_EQ(key, want) << label;
      }
      rows++;
    }
  }
  // Counts all command cells on the page. The loop above proves that no menu item is missing, and
  // equal counts prove that there are no others.
  size_t listed = 0;
  for (size_t p = 0; (p = page.find("<td class=\"command\">", p)) != std::string::npos; p++) listed++;
  EXPECT_EQ(listed, rows) << "no row the menus do not have";
  EXPECT_GT(rows, 20u);
  object_free(top);
}

TEST_F(HelpDocs, ReferencePagesOfAHostClassAndABundleClassNameTheirMessages) {
  struct Case {
    const char *page, *where;
    std::vector<const char *> messages, texts;
  };
  // The second column is where the page says the class comes from: the program itself, or the name
  // of its .qzo file.
  const Case kCases[] = {
      {"pack.zekref.xml", "Built into the program", {"bang", "int", "float", "list", "set"}, {"Inlets", "Outlets"}},
      {"metro.zekref.xml", "metro.qzo", {"bang", "int", "float", "stop"}, {"interval", "Outlets"}},
      {"toggle.zekref.xml", "toggle.qzo", {"bang", "int", "set"}, {"Attributes"}},
  };
  for (const Case &c : kCases) {
    std::string page = read(kDocs / "refpages/zek-ref" / c.page);
    ASSERT_FALSE(page.empty()) << c.page;
    EXPECT_NE(page.find(c.where), std::string::npos) << c.page;
    for (const char *m : c.messages)
      EXPECT_NE(page.find(std::string("<td class=\"message\">") + m + "</td>"), std::string::npos) << c.page << " " << m;
    for (const char *t : c.texts) EXPECT_NE(page.find(t), std::string::npos) << c.page << " " << t;
  }
  /* a name no file could bear still has a page */
  EXPECT_TRUE(fs::exists(kDocs / "refpages/zek-ref/_2f.zekref.xml"));
}

TEST_F(HelpDocs, TheWindowsRelatedListsReadTheShippedFolders) {
  related_build(kDocs.string());
  const RelatedList *tutorials = related_lookup("tutorials|zek-tut");
  ASSERT_TRUE(tutorials);
  EXPECT_TRUE(tutorials->hasFiles);
  std::vector<std::string> titles;
  // An untitled page becomes an empty string, so the positions still match the list's own.
  for (const RelatedEntry &e : tutorials->entries) titles.push_back(e.title ? e.title->s_name : "");
  ASSERT_GE(titles.size(), 6u);
  // "Tutorials" has no number and colon, so it's compared by bytes. Its 's' follows the space in
  // "Tutorial 1", which puts it after the numbered ones.
  EXPECT_EQ(titles[0], "Tutorial 1: Welcome");
  EXPECT_EQ(titles.back(), "Tutorials");
  EXPECT_EQ(related_patch("file://" + (kDocs / "tutorials/zek-tut/midi.zektut.xml").string()), "midi.zekpat");
  const RelatedList *refs = related_lookup("refpages|zek-ref");
  ASSERT_TRUE(refs);
  bool metro = false;
  for (const RelatedEntry &e : refs->entries) metro |= e.title && std::string(e.title->s_name) == "metro";
  EXPECT_TRUE(metro);
  const RelatedList *core = related_lookup("vignettes|core");
  ASSERT_TRUE(core);
  // The count is exact: a new page in vignettes/core means changing it here.
  EXPECT_EQ(core->entries.size(), 2u);
  related_clear();
}

TEST_F(HelpDocs, SearchingTheShippedDatabaseForMetroListsItsReferencePage) {
  ezquery_setdatabase(ZEK_DOCS_DB);
  SearchRows roles[ROLE_COUNT];
  ASSERT_TRUE(run_search("metro", roles));
  bool found = false;
  // The size is checked first, so a row with fewer cells isn't read past its end.
  for (const auto &row : roles[ROLE_REFFILE].rows) found |= row.size() == 3 && row[0] == "metro" && row[1] == "metro.zekref.xml";
  EXPECT_TRUE(found);
  EXPECT_FALSE(roles[ROLE_TUTORIAL].rows.empty()) << "the tutorials that play a metro";
  // Stands in for the window's own lookup by walking the shipped folder for a file of that name.
  // The first match sets the URL and returns true through the comma expression.
  auto tourl = [](const std::string &file, std::string &url) {
    for (const auto &e : fs::recursive_directory_iterator(kDocs))
      if (e.path().filename() == file) return url = "file://" + e.path().string(), true;
    return false;
  };
  std::string page;
  for (const std::string &line : results_page("metro", roles, tourl)) page += line + "\n";
  // The whole link is compared, so the row found in the database must also lead to a page that
  // exists in the folder.
  EXPECT_NE(page.find("<a href=\"file://" + (kDocs / "refpages/zek-ref/metro.zekref.xml").string() + "\">metro</a>"),
            std::string::npos);
  ezquery_setdatabase(nullptr);
}

}  // namespace
