/* The documentation window: related lists from a fixture documentation
   folder, the keys, patches and web addresses worked out from a URL, the
   results page (against a golden page, escaped, with many hits), the
   results file in its private folder, the database object, and the
   shared window's rectangles. */
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialogs/web/docwindow.h"
#include "tests/dialogs/web/fake_webengine.h"
#include "tests/dialogs/web/recorder.h"
#include "tests/view/view_fixture.h"
#include "zek/zek_ezquery.h"

using namespace viewtest;
using namespace zek::docs;
namespace fs = std::filesystem;

namespace {

// Initialising a namespace-scope variable makes the registration run during static initialisation,
// before any test starts. Googletest owns the environment from then on, so the pointer is never
// deleted here.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true, true));

// A folder that belongs to one test. Because the destructor removes it, a failed ASSERT, which
// returns from the test early, leaves nothing behind in /tmp.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char t[] = "/tmp/docwinXXXXXX";
    path = mkdtemp(t);
  }
  ~TempDir() {
    // The overload taking an error code is used because a throw from a destructor would end the
    // whole test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Parent folders come first because ofstream creates files but not folders. The unnamed stream
// closes at the end of its statement, so the text is on disk when the caller goes on.
void write(const fs::path &p, const std::string &text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// A file that can't be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the calling test.
std::string read(const fs::path &p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A null list gives an empty vector, so a failed lookup is reported as a difference in names and
// not as a crash.
std::vector<std::string> names(const RelatedList *l) {
  std::vector<std::string> out;
  if (l)
    for (const RelatedEntry &e : l->entries) out.push_back(e.name->s_name);
  return out;
}

/* a file is found when it names a .zek... page: its URL under /docs */
bool fake_tourl(const std::string &file, std::string &url) {
  // Returning false plays the part of a search row whose page isn't in the documentation folder.
  // The row "gone" with missing.zekref.xml in the golden test takes this path.
  if (file.find("missing") != std::string::npos) return false;
  url = "file:///docs/" + file;
  return true;
}

}  // namespace

TEST(DocRelated, ListsComeSortedTitledAndWithoutPrivatePages) {
  TempDir d;
  fs::path tut = d.path / "tutorials" / "zek-tut";
  // Numbers 10 and 2 are chosen because byte order and number order disagree on them. The openfile
  // names differ from the page names, so a patch name can't be confused with one made from the
  // page's own name.
  write(tut / "t10.zektut.xml", "<chapter name=\"Tutorial 10: Lists\"><openfile name=\"10lists.zekpat\"/>");
  write(tut / "t2.zektut.xml", "<?xml?><chapter name=\"Tutorial 2: Basics\" x=\"1\"><openfile name=\"2basics.zekpat\">");
  // No name attribute to take a title from: the page is still listed, with a null title.
  write(tut / "intro.zektut.xml", "<nothing/>");
  // Left out of the list because private is "1". The next page has the attribute with "0" and
  // stays in, so it's the value that counts and not the presence.
  write(tut / "secret.zektut.xml", "<chapter name=\"Secret\" private=\"1\">");
  write(tut / "open.zektut.xml", "<chapter name=\"Open\" private=\"0\">");
  write(tut / "amp.zektut.xml", "<chapter name=\"A &amp; &lt;B&gt;\">");
  // This one holds a valid chapter but lacks the .zektut.xml suffix, so it must not be listed.
  write(tut / "notes.txt", "<chapter name=\"Never\">");
  write(d.path / "refpages" / "zek-ref" / "metro.zekref.xml", "<qrlobject name=\"metro\">");
  write(d.path / "vignettes" / "core" / "v.zekvig.xml", "<vignette name=\"Core &quot;one&quot;\">");
  write(d.path / "vignettes" / "core" / "w.zekvig.xml", "anything");
  related_build(d.path.string());

  const RelatedList *t = related_lookup("tutorials|zek-tut");
  ASSERT_TRUE(t);
  // The untitled page sorts first, then titles by bytes ("A & <B>", "Open", "Tutorial..."), with 2
  // before 10 by number. Names come back without the suffix, which the list keeps once for all its
  // entries.
  EXPECT_EQ(names(t), (std::vector<std::string>{"intro", "amp", "open", "t2", "t10"}));
  EXPECT_EQ(std::string(t->entries[1].title->s_name), "A & <B>");
  EXPECT_EQ(t->entries[0].title, nullptr);
  EXPECT_TRUE(t->hasFiles);
  EXPECT_EQ(std::string(t->suffix->s_name), ".zektut.xml");
  EXPECT_EQ(related_lookup("tutorials|plx-tut"), nullptr);
  const RelatedList *v = related_lookup("vignettes|core");
  ASSERT_TRUE(v);
  // By file name v would precede w. The order is reversed because w has no title, which shows that
  // titles decide.
  EXPECT_EQ(names(v), (std::vector<std::string>{"w", "v"}));
  EXPECT_EQ(std::string(v->entries[1].title->s_name), "Core \"one\"");

  // These URLs lie under /x/docs, which isn't the fixture folder. The patch 2basics.zekpat can
  // therefore only come from the lists built above, found through the key and the page name. For a
  // reference page the patch is formed from the page name, metro giving metro.zekhelp. A page of
  // another type, or one outside the folder, gives empty strings.
  struct Case {
    const char *url, *key, *patch;
  } cases[] = {
      {"file:///x/docs/refpages/zek-ref/metro.zekref.xml", "refpages|zek-ref", "metro.zekhelp"},
      {"file:///x/docs/tutorials/zek-tut/t2.zektut.xml", "tutorials|zek-tut", "2basics.zekpat"},
      {"file:///x/docs/tutorials/zek-tut/intro.zektut.xml", "tutorials|zek-tut", ""},
      {"file:///x/docs/tutorials/zek-tut/page.html", "", ""},
      {"http://example.org", "", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(related_key(c.url), c.key) << c.url;
    EXPECT_EQ(related_patch(c.url), c.patch) << c.url;
  }
  /* a URL longer than any fixed buffer */
  std::string longurl = "file://" + std::string(5000, 'a') + "/docs/refpages/zek-ref/metro.zekref.xml";
  EXPECT_EQ(related_key(longurl), "refpages|zek-ref");
  // The lists are shared by the whole process, so they are emptied to keep this fixture out of
  // later tests.
  related_clear();
}

TEST(DocRelated, NumberedTitlesOrderByNumber) {
  // Each entry gets the same name, so the title alone can decide the order.
  auto e = [](const char *title) { return RelatedEntry{gensym("n"), title ? gensym(title) : nullptr, nullptr}; };
  // "before" is the expected answer of related_before(a, b). For "Tutorial 2: Basics" and
  // "Tutorial 10: Lists" the numbers are compared, 2 < 10, although the byte '2' is greater than
  // '1'. Without the colon the bytes decide, and "Tutorial 10" goes first.
  struct Case {
    const char *a, *b;
    bool before;
  } cases[] = {
      {"Tutorial 2: Basics", "Tutorial 10: Lists", true},
      {"Tutorial 10: Lists", "Tutorial 2: Basics", false},
      {"Tutorial 2", "Tutorial 10", false}, /* no ":": bytes */
      {"Tutorial 10", "Tutorial 2", true},
      {nullptr, "Anything", true},
      {"Anything", nullptr, false},
      {nullptr, nullptr, false},
      {"Lesson 3: x", "Tutorial 1: y", true}, /* prefixes differ: bytes */
      {"Same", "Same", true},
  };
  // The null titles are replaced by a word in the message, since a null char pointer must not be
  // streamed.
  for (const Case &c : cases)
    EXPECT_EQ(related_before(e(c.a), e(c.b)), c.before) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
}

TEST(DocRelated, WebAddressOfALocalPage) {
  const std::string host = "https://docs.example";
  // The part of the path from refpages on is kept and put after the host and /docs/zek5, and
  // .zekref.xml becomes .html.
  EXPECT_EQ(docs_web_address("file:///x/docs/refpages/zek-ref/metro.zekref.xml", host),
            "https://docs.example/docs/zek5/refpages/zek-ref/metro.html");
  // Three ways to have no web address, each an empty string: the page isn't a local file, its path
  // has no /docs/ folder, or its name lacks the documentation suffix.
  EXPECT_EQ(docs_web_address("http://x/docs/a.zekref.xml", host), "");
  EXPECT_EQ(docs_web_address("file:///x/help/a.zekref.xml", host), "");
  EXPECT_EQ(docs_web_address("file:///x/docs/a.html", host), "");
}

TEST(DocSearch, ResultsPageMatchesTheGoldenPage) {
  SearchRows roles[ROLE_COUNT];
  // A row holds name, file and content in that order. The tab inside the content is deliberate, to
  // cover white space other than blanks.
  roles[ROLE_VIGNETTE].rows = {{"Intro", "intro.zekvig.xml", "An introduction to the metro object.\tIt ticks."}};
  roles[ROLE_REFFILE].rows = {{"metro", "metro.zekref.xml", "Output a bang at regular intervals: metro and metro."},
                              {"gone", "missing.zekref.xml", "never shown"}};
  // Help file rows have two cells, with no content to cut a snippet from.
  roles[ROLE_HELPFILE].rows = {{"metro help", "metro.zekhelp"}};
  auto lines = results_page("metro", roles, fake_tourl);
  std::string page;
  for (const auto &l : lines) page += l + "\n";
  // The path is relative, so the test has to run from the folder that contains tests/. From
  // elsewhere the golden text reads as empty and the comparison fails.
  std::string golden = read("tests/dialogs/web/results_golden.html");
  EXPECT_EQ(page, golden);
  /* nothing found: the count line and no headings */
  SearchRows none[ROLE_COUNT];
  auto empty = results_page("zzz", none, fake_tourl);
  // Guards the access to the fifth line below, where the page puts its count.
  ASSERT_GE(empty.size(), 5u);
  EXPECT_EQ(empty[4], "\t\t 0 total search results");
  for (const auto &l : empty) EXPECT_EQ(l.find("header2"), std::string::npos);
}

TEST(DocSearch, EverythingFromOutsideIsEscaped) {
  SearchRows roles[ROLE_COUNT];
  // Markup characters stand in the name, the file and the content, since each of them ends up in a
  // different place on the page. The search text below has them too.
  roles[ROLE_TUTORIAL].rows = {{"<b>name</b>", "a&b\".zektut.xml", "Text with <&\"> inside <script>"}};
  roles[ROLE_HELPFILE].rows = {{"h<i>", "x/\"y<z>.zekhelp"}};
  auto lines = results_page("<&\">", roles, fake_tourl);
  std::string page;
  for (const auto &l : lines) page += l + "\n";
  // None of these strings may occur on the page at all, so the page's own markup must do without
  // them as well.
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("h<i>"), std::string::npos);
  // The hit is found in the raw content and escaped afterwards. Only the strong tags around it are
  // real markup.
  EXPECT_NE(page.find("<strong>&lt;&amp;&quot;&gt;</strong>"), std::string::npos) << page;
  // Inside the zek: address the name is percent-encoded, slash included. An unencoded slash in
  // x/"y<z> would look like the one that separates the two parts of the command.
  EXPECT_NE(page.find("zek:openfilefront/x%2F%22y%3Cz%3E.zekhelp/x%2F%22y%3Cz%3E.zekhelp"), std::string::npos) << page;
  EXPECT_NE(page.find("a&amp;b&quot;.zektut.xml"), std::string::npos) << page;
}

TEST(DocSearch, SnippetsCutAndMark) {
  // In the first row the hit is at byte 12 and the capital B at byte 4, so the snippet starts
  // there and "foo" is dropped. In the second there is no capital to start from and the snippet
  // begins at the hit. Hits are matched by case, unlike in the database search, so "Metro" isn't
  // marked for "metro".
  struct Case {
    const char *content, *text, *snippet;
  } cases[] = {
      /* starts at a capital within 50 bytes before the hit */
      {"foo Bar baz metro qux", "metro", "Bar baz <strong>metro</strong> qux"},
      {"no capital metro here", "metro", "<strong>metro</strong> here"},
      /* no exact hit: from the start */
      {"Metro ticks", "metro", "Metro ticks"},
      {"two metro and metro", "metro", "<strong>metro</strong> and <strong>metro</strong>"},
      /* old single-byte punctuation in a page that is not UTF-8 */
      {"A \xD2quoted\xD3 \xD1 dash\xCAspace", "q", "A &quot;<strong>q</strong>uoted&quot; - dash space"},
      /* the same bytes inside UTF-8 text are kept */
      {"A \xC3\x92 caf\xC3\xA9", "caf", "A \xC3\x92 <strong>caf</strong>\xC3\xA9"},
  };
  for (const Case &c : cases) EXPECT_EQ(search_snippet(c.content, c.text), c.snippet) << c.content;
  /* long content is cut at a space 150 bytes on and marked */
  std::string longtext = "Start " + std::string(200, 'x') + " " + std::string(10, 'y') + " end";
  // The first space lies at byte 5 and the next at byte 206, after the x's, so the cut falls at
  // 206 and not in the middle of the long word. Uncut, the last four bytes would be " end".
  std::string s = search_snippet(longtext, "Start");
  EXPECT_EQ(s.substr(s.size() - 4), " ...");
  /* one letter with many hits grows the text as far as it needs */
  std::string many;
  // The text is 64 bytes long, too short to be cut. Every hit grows from 1 byte to 18 with its
  // tags, so the result is many times the size of the input.
  for (int i = 0; i < 30; i++) many += "a ";
  std::string hits = search_snippet("Say " + many, "a");
  size_t n = 0;
  for (size_t at = hits.find("<strong>a</strong>"); at != std::string::npos; at = hits.find("<strong>a</strong>", at + 1))
    n++;
  // Thirty single letters plus the one in "Say".
  EXPECT_EQ(n, 31u);
}

TEST(DocSearch, ResultsFileIsPrivateAndNeverFollowsALink) {
  TempDir d;
  // results_folder takes its parent from this variable. It has to be set before the call, and it's
  // unset at the end because it holds for the whole process.
  setenv("TMPDIR", d.path.c_str(), 1);
  std::string folder = results_folder();
  ASSERT_FALSE(folder.empty());
  // Walks from the results folder up to the temporary folder, so each level made in between is
  // checked and not just the last. lstat looks at the entry itself instead of what a link leads
  // to.
  for (fs::path p = folder; p != d.path; p = p.parent_path()) {
    struct stat st;
    ASSERT_EQ(lstat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  fs::path victim = d.path / "victim.txt";
  write(victim, "keep me");
  // The link has exactly the name that results number 7 will use. Opening that name for writing in
  // the plain way would follow it and overwrite victim.txt.
  fs::create_symlink(victim, fs::path(folder) / "searchresults7.html");
  std::string path = write_results({"<p>one</p>", "<p>two</p>"}, 7, folder);
  ASSERT_EQ(path, folder + "/searchresults7.html");
  EXPECT_EQ(read(victim), "keep me");
  EXPECT_FALSE(fs::is_symlink(path));
  // Each line gets a newline, the last one included.
  EXPECT_EQ(read(path), "<p>one</p>\n<p>two</p>\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  unsetenv("TMPDIR");
}

TEST(DocSearch, DatabaseQueriesBindTheText) {
  TempDir d;
  std::string db = (d.path / "docs.db").string();
  sqlite3 *h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  // Object 3 has "metro" in its content but VALIDITY 0, so only the validity check can keep it
  // out. "The Metro object" has a capital, so finding it with "metro" needs a match that ignores
  // case.
  std::string fixture =
      "CREATE TABLE roles (role_id INTEGER PRIMARY KEY, rolename TEXT);"
      "INSERT INTO roles VALUES (1, 'vignette'), (2, 'tutorial'), (3, 'reffile'), (4, 'helpfile');"
      "CREATE TABLE files (file_id INTEGER PRIMARY KEY, file_name TEXT);"
      "CREATE TABLE objects (object_id INTEGER PRIMARY KEY, name TEXT, file_id_ext INTEGER, role_id_ext INTEGER,"
      "  VALIDITY INTEGER);"
      "CREATE TABLE docs (object_id_ext INTEGER, content TEXT);"
      "INSERT INTO files VALUES (1, 'metro.zekref.xml'), (2, 'metro.zekhelp'), (3, 'old.zekref.xml');"
      "INSERT INTO objects VALUES (1, 'metro', 1, 3, 1), (2, 'metro', 2, 4, 1), (3, 'old', 3, 3, 0);"
      "INSERT INTO docs VALUES (1, 'The Metro object'), (2, 'metro help'), (3, 'metro too');";
  // Ids run from 10 to 39, clear of the three rows above. Each of these vignettes contains thirty
  // hits for the letter a.
  for (int i = 0; i < 30; i++)
    fixture += "INSERT INTO files VALUES (" + std::to_string(10 + i) + ", 'a" + std::to_string(i) +
               ".zekvig.xml'); INSERT INTO objects VALUES (" + std::to_string(10 + i) + ", 'a" + std::to_string(i) +
               "', " + std::to_string(10 + i) + ", 1, 1); INSERT INTO docs VALUES (" + std::to_string(10 + i) +
               ", 'a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a');";
  ASSERT_EQ(sqlite3_exec(h, fixture.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  // The fixture's connection is closed before the search code opens the same file.
  sqlite3_close(h);
  ezquery_initclass();
  // The path is process-wide: run_search takes no database argument and uses the one set here.
  ezquery_setdatabase(db.c_str());

  SearchRows roles[ROLE_COUNT];
  ASSERT_TRUE(run_search("metro", roles));
  ASSERT_EQ(roles[ROLE_REFFILE].rows.size(), 1u); /* matching ignores case; validity 0 is left out */
  EXPECT_EQ(roles[ROLE_REFFILE].rows[0], (std::vector<std::string>{"metro", "metro.zekref.xml", "The Metro object"}));
  ASSERT_EQ(roles[ROLE_HELPFILE].rows.size(), 1u);
  EXPECT_EQ(roles[ROLE_HELPFILE].rows[0].size(), 2u);
  EXPECT_TRUE(roles[ROLE_VIGNETTE].rows.empty());

  /* a text that would break a spliced query is only a pattern */
  SearchRows quoted[ROLE_COUNT];
  // The call succeeds and finds nothing because the quote is part of the bound value. Pasted into
  // the SQL text, OR 1=1 would match every row.
  ASSERT_TRUE(run_search("x' OR 1=1 --", quoted));
  for (const SearchRows &r : quoted) EXPECT_TRUE(r.rows.empty());

  /* one letter, thirty rows full of hits */
  SearchRows letters[ROLE_COUNT];
  ASSERT_TRUE(run_search("a", letters));
  EXPECT_EQ(letters[ROLE_VIGNETTE].rows.size(), 30u);
  auto lines = results_page("a", letters, fake_tourl);
  EXPECT_NE(lines[4].find(" total search results"), std::string::npos);

  /* the database is opened read-only */
  t_atom args[2];
  atom_setsym(args, gensym("@db"));
  atom_setsym(args + 1, gensym(EZQUERY_DOCUMENTATION_DB));
  t_object *o = (t_object *)object_new_typed(gensym("nobox"), gensym("sqlite"), 2, args);
  ASSERT_TRUE(o);
  t_object *result = nullptr;
  // The method's result comes back as a pointer-sized value, so it's cast down to read the error
  // code. Non-zero means the DELETE was refused, and no result object is handed out that would
  // need freeing.
  EXPECT_NE((long)(t_ptr_int)object_method(o, gensym("execstring_safe"), "DELETE FROM docs", &result, nullptr), 0);
  EXPECT_EQ(result, nullptr);
  object_free(o);
  /* no database: no object, and the search shows nothing */
  ezquery_setdatabase((d.path / "absent.db").c_str());
  SearchRows absent[ROLE_COUNT];
  EXPECT_FALSE(run_search("metro", absent));
  // Drops the path into the temporary folder, which is about to be deleted, so that no later test
  // uses it.
  ezquery_setdatabase(nullptr);
}

namespace {
// Moves the view through its rect attribute, given as x, y, width and height. In these tests it
// stands for a user dragging or resizing the window.
void set_view_rect(t_object *view, double x, double y, double w, double h) {
  t_atom a[4];
  atom_setfloat(a, x), atom_setfloat(a + 1, y), atom_setfloat(a + 2, w), atom_setfloat(a + 3, h);
  object_attr_setvalueof(view, gensym("rect"), 4, a);
}
}  // namespace

TEST(DocWindow, SharedWindowSavesTheKindRectangle) {
  // The window's patcher contains a jweb and a searchentry box, so all three classes must be
  // registered before a window is made. Every window test repeats the calls, which lets each run
  // alone.
  docwindow_initclass();
  jweb_initclass();
  searchentry_initclass();
  // Has to be set before the window exists, since its page would otherwise ask for a real engine.
  zek::web::webengine_set_maker(webtest::FakeEngine::make);
  // The last argument chooses the window: 0 gives the shared one, as the second call below shows,
  // and 1 makes a separate one.
  auto *w = (t_object *)docwindow_new(gensym("http://example.org/a"), gensym("tutorial"), 0);
  ASSERT_TRUE(w);
  double r[4];
  // No tutorial window has been moved yet, so these are the default values for the kind, in the
  // order x, y, width, height.
  kind_rect(gensym("tutorial"), r);
  EXPECT_EQ(r[0], 600);
  EXPECT_EQ(r[2], 300);
  t_object *view = docwindow_view(w);
  ASSERT_TRUE(view);
  /* the user moves the window; showing another kind re-targets it and
     keeps where the tutorial window was */
  set_view_rect(view, 42, 43, 344, 455);
  auto *again = (t_object *)docwindow_new(gensym("http://example.org/b"), gensym("reference"), 0);
  // The same object is returned, not a second one, which is why it's freed just once at the end.
  EXPECT_EQ(again, w);
  kind_rect(gensym("tutorial"), r);
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{42, 43, 344, 455}));
  /* a kind of no style opens at the document rectangle and closes as a search window */
  auto *other = (t_object *)docwindow_new(gensym("http://example.org/c"), gensym("strange"), 1);
  ASSERT_TRUE(other);
  EXPECT_NE(other, w);
  double doc[4];
  kind_rect(gensym("document"), doc);
  kind_rect(gensym("strange"), r);
  EXPECT_EQ(r[0], doc[0]);
  // The rectangle is stored when the window is freed, so it must be read back after object_free.
  // It's found under "search", not under "strange".
  set_view_rect(docwindow_view(other), 7, 8, 509, 410);
  object_free(other);
  kind_rect(gensym("search"), r);
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{7, 8, 509, 410}));
  // The window goes first and the engine maker is reset after it, so the fake is in place for as
  // long as the window lives.
  object_free(w);
  zek::web::webengine_set_maker(nullptr);
}

namespace {
// Returns the first box whose inner object has the class, or null. Symbols are unique per text, so
// comparing pointers compares the names.
t_object *box_of_class(t_object *patcher, const char *cls) {
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
    if (object_classname(jbox_get_object(b)) == gensym(cls)) return b;
  return nullptr;
}
}  // namespace

TEST(DocWindow, AViewWithoutItsSizeYetKeepsThePageAndFieldInSight) {
  docwindow_initclass();
  jweb_initclass();
  searchentry_initclass();
  zek::web::webengine_set_maker(webtest::FakeEngine::make);
  auto *w = (t_object *)docwindow_new(gensym("http://example.org/a"), gensym("reference"), 1);
  ASSERT_TRUE(w);
  t_object *view = docwindow_view(w);
  ASSERT_TRUE(view);
  t_object *patcher = patcherview_get_patcher(view);
  t_object *web = box_of_class(patcher, "jweb"), *field = box_of_class(patcher, "searchentry");
  ASSERT_TRUE(web && field);
  // Asks for the box's place as this view shows it, in the view's own coordinates.
  auto rect_of = [&](t_object *box) {
    t_rect r{};
    jbox_get_rect_for_view(box, view, &r);
    return std::vector<double>{r.x, r.y, r.width, r.height};
  };
  /* a window reopened at a size of its own first tells an empty rectangle */
  set_view_rect(view, 0, 0, 0, 0);
  EXPECT_GT(rect_of(web)[2], 100) << "the page keeps its width";
  EXPECT_GT(rect_of(web)[3], 100) << "and its height";
  EXPECT_GT(rect_of(field)[2], 100) << "the field keeps its width";
  set_view_rect(view, 27, 65, 800, 600);
  // The field takes a strip 24 high across the top and the page gets the rest, 600 - 24 = 576. The
  // window's position, 27 and 65, doesn't enter into it.
  EXPECT_EQ(rect_of(web), (std::vector<double>{0, 24, 800, 576}));
  EXPECT_EQ(rect_of(field), (std::vector<double>{0, 0, 800, 24}));
  object_free(w);
  zek::web::webengine_set_maker(nullptr);
}

TEST(DocWindow, CommandsFollowThePageAndASearchShowsItsResults) {
  docwindow_initclass();
  jweb_initclass();
  searchentry_initclass();
  ezquery_initclass();
  zek::web::webengine_set_maker(webtest::FakeEngine::make);
  TempDir d;
  // The page lies below a folder named docs because the web address is worked out from the /docs/
  // part of its URL.
  write(d.path / "docs" / "refpages" / "zek-ref" / "metro.zekref.xml", "<qrlobject name=\"metro\">");
  related_build((d.path / "docs").string());
  // Commands for the application go to the object bound to this symbol. The recorder takes its
  // place for the test, and the old binding is kept so it can be put back.
  t_object *saved = gensym("zek")->s_thing;
  t_object *app = webtest::recorder();
  gensym("zek")->s_thing = app;

  auto *w = (t_object *)docwindow_new(gensym("http://example.org/page"), gensym("reference"), 1);
  ASSERT_TRUE(w);
  t_object *patcher = object_attr_getobj(docwindow_view(w), gensym("patcher"));
  ASSERT_TRUE(patcher);
  t_object *web = jbox_get_object(box_of_class(patcher, "jweb"));
  t_object *field = jbox_get_object(box_of_class(patcher, "searchentry"));
  ASSERT_TRUE(web && field);
  // The page is an ordinary web address, with neither a published counterpart nor a patch, so both
  // commands are off. The related list doesn't depend on the page.
  EXPECT_FALSE(object_commandenabled(w, gensym("browser_web")));
  EXPECT_FALSE(object_commandenabled(w, gensym("browser_patch")));
  EXPECT_TRUE(object_commandenabled(w, gensym("browser_related")));

  std::string page = "file://" + (d.path / "docs" / "refpages" / "zek-ref" / "metro.zekref.xml").string();
  // Setting the attribute loads the page through the fake engine. The window then answers
  // differently for the same two commands, without being told anything else.
  object_attr_setsym(web, gensym("url"), gensym(page.c_str()));
  EXPECT_TRUE(object_commandenabled(w, gensym("browser_web")));
  EXPECT_TRUE(object_commandenabled(w, gensym("browser_patch")));
  // Forgets what was heard while the window opened, so that the comparison below sees just the two
  // commands.
  webtest::heard().clear();
  object_handlecommand(w, gensym("browser_web"), 0, nullptr, nullptr);
  object_handlecommand(w, gensym("browser_home"), 0, nullptr, nullptr);
  EXPECT_EQ(webtest::heard(),
            (std::vector<std::string>{
                "launchbrowser S:https://docs.zekruntime.example/docs/zek5/refpages/zek-ref/metro.html", "docintro"}));

  /* a search: the results page is written and shown */
  std::string db = (d.path / "docs.db").string();
  sqlite3 *h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h,
                         "CREATE TABLE roles (role_id INTEGER, rolename TEXT);"
                         "INSERT INTO roles VALUES (4, 'helpfile');"
                         "CREATE TABLE files (file_id INTEGER, file_name TEXT);"
                         "INSERT INTO files VALUES (1, 'metro.zekhelp');"
                         "CREATE TABLE objects (object_id INTEGER, name TEXT, file_id_ext INTEGER,"
                         "  role_id_ext INTEGER, VALIDITY INTEGER);"
                         "INSERT INTO objects VALUES (1, 'metro', 1, 4, 1);"
                         "CREATE TABLE docs (object_id_ext INTEGER, content TEXT);"
                         "INSERT INTO docs VALUES (1, 'metro <help>');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(h);
  // The database and TMPDIR both have to be in place before the search is sent, since the search
  // reads one and writes its page under the other.
  ezquery_setdatabase(db.c_str());
  setenv("TMPDIR", d.path.c_str(), 1);
  t_atom a;
  // The content is "metro <help>", which doesn't contain "<metro>", so this search has no hits.
  atom_setsym(&a, gensym("<metro>"));
  // The message goes to the field, not the window, so the path from the field to the window to the
  // page is tested too.
  object_method_typed(field, gensym("search"), 1, &a, nullptr); /* nothing matches: still a page */
  t_symbol *shown = object_attr_getsym(web, gensym("url"));
  ASSERT_TRUE(shown);
  std::string results = shown->s_name;
  // rfind with position 0 asks whether the URL starts with this text, i.e. whether the page was
  // written to a zek- folder under TMPDIR.
  ASSERT_EQ(results.rfind("file://" + d.path.string() + "/zek-", 0), 0u) << results;
  std::string text = read(results.substr(7));
  EXPECT_NE(text.find(" 0 total search results"), std::string::npos);
  atom_setsym(&a, gensym("metro"));
  object_method_typed(field, gensym("search"), 1, &a, nullptr);
  results = object_attr_getsym(web, gensym("url"))->s_name;
  text = read(results.substr(7));
  EXPECT_NE(text.find("zek:openfilefront/metro.zekhelp/metro.zekhelp"), std::string::npos) << text;
  unsetenv("TMPDIR");
  ezquery_setdatabase(nullptr);

  object_free(w);
  // The symbol is bound to the old object again before the recorder is freed, so it's at no time
  // left pointing at a freed object.
  gensym("zek")->s_thing = saved;
  object_free(app);
  related_clear();
  zek::web::webengine_set_maker(nullptr);
}
