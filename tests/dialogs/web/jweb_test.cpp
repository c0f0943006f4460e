/* The web view box on the fake engine: link atoms, product-scheme links
   and where they may come from, the request and its undoing, the pending
   URL on a simulated clock, the history and its file, two views, and the
   autosize arithmetic, and a cord from the box made as its patcher loads. */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dialogs/web/MyWebComponent.h"
#include "dialogs/web/jweb.h"
#include "dialogs/web/jzekweb.h"
#include "scheduling/timesource.h"
#include "tests/dialogs/web/fake_webengine.h"
#include "tests/dialogs/web/recorder.h"
#include "tests/files/file_fixture.h"
#include "tests/support/replace_seam.h"
#include "tests/scheduling/sched_fixture.h"
#include "tests/view/view_fixture.h"
#include "view/box/BoxComponent.h"

using namespace viewtest;
using webtest::FakeEngine;
using webtest::atom_text;
using webtest::heard;
using webtest::recorder;

namespace {

// Tests the box and its link bridge with FakeEngine in the engine's place: it notes the loads
// asked of it, and a test plays the engine's part by calling navigate, commit, finish, visit or
// fail. The WebLinks tests join the bridge to an engine directly, while the Web fixture goes
// through a patcher, a box and a view, and the box's engine is there once it has a view. Recorders
// on the outlets and at the symbol "zek" write to one shared list, heard(), so tests clear it just
// before the step they judge. Time is simulated and moves when a test calls tick_at.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true, true));

// Has no window behind it: it may be compared or passed on as a handle but not dereferenced.
void *s_handle = (void *)0x5ca1ab1e;
void *ww_syswind(TestWind *) { return s_handle; }

void window_class() {
  // SetUp calls this for each test, while the class is to be registered once in the process.
  static bool done = false;
  if (done) return;
  done = true;
  t_class *w = class_new("webtestwind", (method)tw_new, (method)tw_free, sizeof(TestWind), nullptr, ATOM_VARIABLE, 0);
  class_addmethod(w, (method)tw_vis, "vis", ATOM_UNTYPED, 0);
  class_addmethod(w, (method)tw_invis, "invis", ATOM_UNTYPED, 0);
  class_addmethod(w, (method)tw_getrect, "getrect", ATOM_UNTYPED, 0);
  class_addmethod(w, (method)tw_setrect, "setrect", ATOM_UNTYPED, 0);
  class_addmethod(w, (method)ww_syswind, "getsyswind", ATOM_UNTYPED, 0);
  class_register(S("nobox"), w);
}

// Gives each test a locked patcher, an engine maker, a clock at 0 and a recorder at the symbol
// "zek", and undoes them afterwards. The maker must be set before a view is made, since the view's
// component gets its engine from it.
class Web : public ::testing::Test {
 protected:
  void SetUp() override {
    jweb_initclass();
    window_class();
    zek::web::webengine_set_maker(FakeEngine::make);
    FakeEngine::made().clear();
    heard().clear();
    sched_reset();
    timesource_simulate(0.0);
    saved_zek_ = S("zek")->s_thing;
    zek_ = recorder();
    S("zek")->s_thing = zek_;
    patcher_ = test_patcher();
    jpatcher_set_locked(patcher_, 1);
  }
  void TearDown() override {
    if (patcher_) object_free(patcher_);
    /* after the boxes, whose cords lead to them */
    for (t_object *r : recorders_) object_free(r);
    // The symbol is restored before zek_ is freed, so that it does not point to a freed object.
    S("zek")->s_thing = (t_object *)saved_zek_;
    object_free(zek_);
    zek::web::webengine_set_maker(nullptr);
    sched_reset();
    timesource_use_real();
  }
  /* a jweb box whose outlet a recorder hears */
  t_jweb *box(const char *more = "") {
    // The text is cut at 511 characters, so the attributes in "more" have to be short. It is
    // passed on as an argument to "%s", which keeps a percent sign in a URL from being read as a
    // format.
    char text[512];
    snprintf(text, sizeof text, "@zekclass jweb @patching_rect 10 20 300 200 %s", more);
    t_object *b = newobject_sprintf(patcher_, "%s", text);
    if (!b) return nullptr;
    out_ = recorder();
    // out_ names the recorder of the latest box; the list keeps those of earlier boxes too, so
    // that TearDown frees each one.
    recorders_.push_back(out_);
    outlet_add(outlet_nth(jbox_get_object(b), 0), out_);
    return (t_jweb *)jbox_get_object(b);
  }
  // Makes another view of the same patcher at each call, so a box gets one more entry in j_views
  // each time. The caller may free the view itself or leave it to the patcher.
  t_object *view() {
    t_object *v = make_view_in(patcher_, "webtestwind");
    t_atom r[4];
    atom_setfloat(r, 0), atom_setfloat(r + 1, 0), atom_setfloat(r + 2, 400), atom_setfloat(r + 3, 300);
    object_attr_setvalueof(v, S("rect"), 4, r);
    object_method(v, S("vis"));
    /* no window sizes a headless view's component */
    component(v)->setBounds(0, 0, 400, 300);
    return v;
  }
  t_object *patcher_ = nullptr, *zek_ = nullptr, *out_ = nullptr;
  std::vector<t_object *> recorders_;
  void *saved_zek_ = nullptr;
};

// The cast holds as long as FakeEngine::make is the maker. A view index past the end gives null.
FakeEngine *engine_of(t_jweb *x, long i = 0) {
  auto *c = (MyWebComponent *)linklist_getindex(x->j_views, i);
  return c ? (FakeEngine *)c->getEngine() : nullptr;
}

std::string url(t_jweb *x) { return x->j_url ? x->j_url->s_name : "<null>"; }

}  // namespace

// The letter tells the atom's type: L a whole number, F a float, S a symbol. A text is a number
// when the whole of it reads as one: "2-3" and "12a" begin with digits but stay symbols, while
// ".5" becomes 0.5.
TEST(WebLinks, MakeAtomReadsNumbersOnlyWhenWhole) {
  struct Case {
    const char *text, *atom;
  } cases[] = {
      {"3", "L3"},    {"-2.5", "F-2.5"}, {"2-3", "S:2-3"}, {"1.2.3", "S:1.2.3"}, {".", "S:."},
      {"-", "S:-"},   {"", "S:"},        {"x", "S:x"},     {"7", "L7"},          {"12a", "S:12a"},
      {".5", "F0.5"}, {"-4", "L-4"},
  };
  for (const Case &c : cases) {
    t_atom a;
    make_atom(&a, c.text);
    EXPECT_EQ(atom_text(a), c.atom) << c.text;
  }
}

TEST(WebLinks, LoadTextsAreFixedUp) {
  struct Case {
    const char *text, *loaded;
  } cases[] = {
      {"example", "http://example.com"},
      {"example.org", "http://example.org"},
      {"file:///a/b.html", "file:///a/b.html"},
      {"about:blank", "about:blank"},
      {"", "about:blank"},
  };
  for (const Case &c : cases) EXPECT_EQ(zek::web::zekweb_fixurl(c.text), c.loaded) << c.text;
  /* and through the bridge, on an engine */
  FakeEngine engine;
  void *i = NewZekWebInstance(&engine, nullptr);
  for (const Case &c : cases) LoadURL(i, c.text);
  // Checked first and fatal, as the loop below indexes loads by the case's number.
  ASSERT_EQ(engine.loads.size(), std::size(cases));
  for (size_t k = 0; k < std::size(cases); k++) EXPECT_EQ(engine.loads[k], cases[k].loaded);
  FreeZekWebInstance(i);
}

namespace {
std::vector<std::string> g_zekurls;
// Keeps the flag before the text, which tells the two schemes apart: "zekmessage:go/1" is noted as
// "1 go/1" and "zek:open/x" as "0 open/x".
void record_zekurl(void *, long flag, const char *text) { g_zekurls.push_back(std::to_string(flag) + " " + text); }
}  // namespace

TEST(WebLinks, ProductSchemeLoadsNothing) {
  FakeEngine engine;
  void *i = NewZekWebInstance(&engine, nullptr);
  SetZekUrlCallback(i, record_zekurl);
  g_zekurls.clear();
  LoadURL(i, "zekmessage:go/1");
  LoadURL(i, "zek:open/x");
  EXPECT_TRUE(engine.loads.empty());
  EXPECT_EQ(g_zekurls, (std::vector<std::string>{"1 go/1", "0 open/x"}));
  /* a page navigating: "%2F" stays escaped until the box splits */
  engine.visit("file:///docs/a.html");
  // False tells the engine not to follow the link. "%20" is decoded here but "%2F" is not: as a
  // plain slash it would cut "a/b" into two arguments when the box splits the text.
  EXPECT_FALSE(engine.navigate("zek:open/a%2Fb%20c"));
  EXPECT_EQ(g_zekurls.back(), "0 open/a%2Fb c");
  /* a scheme in another case, or without its colon form, goes nowhere */
  g_zekurls.clear();
  EXPECT_FALSE(engine.navigate("ZEK://open"));
  EXPECT_TRUE(g_zekurls.empty());
  /* freed: the engine's late calls are dropped */
  FreeZekWebInstance(i);
  // The engine outlives the instance here. With the instance gone nobody judges the navigation,
  // and it is let through.
  EXPECT_TRUE(engine.navigate("http://example.org/"));
}

/* A "zek:" link is judged by the page the main frame has committed: not
   by a navigation let through but not committed yet (a remote page going
   back to a local one), nor by a frame's navigation on a local page; a
   local page's own script is heard while the page still loads.  These are
   the states of the race a remote page can run. */
TEST(WebLinks, ZekLinksAreJudgedByTheCommittedPage) {
  // navigate asks whether the engine may go to an address, commit says that the main frame now
  // shows it, and finish that it has loaded. The test calls them apart to stop between these
  // states.
  FakeEngine engine;
  void *i = NewZekWebInstance(&engine, nullptr);
  SetZekUrlCallback(i, record_zekurl);
  g_zekurls.clear();
  ConsoleCapture console;
  EXPECT_FALSE(engine.navigate("zek:before/any"));
  EXPECT_TRUE(g_zekurls.empty()) << "no page has committed yet";

  engine.visit("file:///docs/start.html");
  engine.visit("http://127.0.0.1:8000/remote.html");
  EXPECT_TRUE(engine.navigate("file:///docs/start.html")) << "history.back(), under way";
  for (int n = 1; n <= 3; n++) EXPECT_FALSE(engine.navigate("zek:printsymvalue/PWN_" + std::to_string(n)));
  EXPECT_TRUE(g_zekurls.empty()) << "the remote page is still the one shown";
  auto lines = console.texts();
  // One refusal from before the first page and three from the loop make four lines, so lines[3] is
  // that of PWN_3 and names the remote page, not the local one already under way.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], "jweb: zek: link refused: http://127.0.0.1:8000/remote.html is not a local file page");

  engine.commit("file:///docs/start.html");
  EXPECT_FALSE(engine.navigate("zek:open/inline"));
  EXPECT_EQ(g_zekurls, (std::vector<std::string>{"0 open/inline"})) << "the local page's script, while it loads";
  engine.finish("file:///docs/start.html");
  EXPECT_FALSE(engine.navigate("zek:open/own"));
  EXPECT_EQ(g_zekurls.back(), "0 open/own") << "and once it has loaded";

  EXPECT_TRUE(engine.navigate("http://127.0.0.1:8000/frame.html")) << "a remote frame on the local page";
  EXPECT_FALSE(engine.navigate("zek:open/again"));
  EXPECT_EQ(g_zekurls.back(), "0 open/again") << "the local page's own links still reach the application";

  /* pages that are no local file, whatever they hold */
  for (const char *page : {"data:text/html,<a href=zek:x>", "blob:file:///0a1b", "about:srcdoc", "about:blank", ""}) {
    g_zekurls.clear();
    engine.commit(page);
    EXPECT_FALSE(engine.navigate("zek:open/from"));
    EXPECT_TRUE(g_zekurls.empty()) << page;
  }

  /* a plug-in that takes a remote load over finishes it: that page asks now */
  engine.commit("file:///docs/start.html");
  EXPECT_TRUE(engine.navigate("http://127.0.0.1:8000/plugin"));
  // No commit comes for such a load, so this error has to move the judged page to the plug-in's
  // address; otherwise the link below would still pass as one from start.html.
  engine.fail(zek::web::WEBENGINE_ERR_PLUGIN_LOAD, "plug-in handled load");
  g_zekurls.clear();
  EXPECT_FALSE(engine.navigate("zek:open/late"));
  EXPECT_TRUE(g_zekurls.empty());
  FreeZekWebInstance(i);
}

/* The box's own "back" while a remote page sends links: until the local
   page has committed, the remote page's links reach nothing. */
TEST_F(Web, BackFromARemotePageKeepsItsLinksOut) {
  t_jweb *x = box();
  view();
  FakeEngine *e = FakeEngine::last();
  ASSERT_TRUE(e);
  e->visit("file:///docs/start.html");
  e->visit("http://127.0.0.1:8000/remote.html");
  heard().clear();
  ConsoleCapture console;
  object_method(x, S("back"));
  // "back" has asked the engine for the local page, but no commit has come, so the remote page is
  // still the one judged.
  ASSERT_EQ(e->loads.back(), "file:///docs/start.html");
  EXPECT_FALSE(e->navigate("zek:printsymvalue/PWN"));
  EXPECT_TRUE(heard().empty());
  e->commit("file:///docs/start.html");
  // The commit may itself make the box send something; the list is cleared so that the link's
  // message stands alone.
  heard().clear();
  EXPECT_FALSE(e->navigate("zek:printsymvalue/OWN"));
  EXPECT_EQ(heard(), (std::vector<std::string>{"printsymvalue S:OWN"}));
}

TEST_F(Web, LinksBecomeMessagesAndOnlyLocalPagesReachTheApplication) {
  t_jweb *x = box();
  ASSERT_TRUE(x);
  t_object *v = view();
  (void)v;
  FakeEngine *e = FakeEngine::last();
  ASSERT_TRUE(e);
  e->visit("file:///usr/share/zek/docs/page.html");
  heard().clear();
  EXPECT_FALSE(e->navigate("zekmessage:foo/1/2.5/bar%20baz"));
  EXPECT_FALSE(e->navigate("zek:open/a%2Fb"));
  // Both links end up in one list by different ways: "zekmessage:" leaves through the box's
  // outlet, "zek:" goes to the object at the symbol "zek" with its first piece as the message
  // name. "a%2Fb" has become the one argument "a/b".
  EXPECT_EQ(heard(), (std::vector<std::string>{"zekmessage S:foo L1 F2.5 S:bar baz", "open S:a/b"}));

  /* the same link from a remote page: refused, one line, nothing sent */
  e->visit("http://example.org/evil.html");
  heard().clear();
  ConsoleCapture console;
  EXPECT_FALSE(e->navigate("zek:openfilefront/x/y"));
  EXPECT_TRUE(heard().empty());
  auto lines = console.texts();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("refused"), std::string::npos);
  /* a remote page still talks to its own patch */
  EXPECT_FALSE(e->navigate("zekmessage:go"));
  EXPECT_EQ(heard(), (std::vector<std::string>{"zekmessage S:go"}));
  /* "read" from the patch is the patch's own request */
  heard().clear();
  t_atom a;
  atom_setsym(&a, S("zek:docintro"));
  // The page shown is still the remote one, yet the link goes through: the page is judged when a
  // page navigates, not when the patch sends "read".
  object_method_typed((t_object *)x, S("read"), 1, &a, nullptr);
  EXPECT_EQ(heard(), (std::vector<std::string>{"docintro"}));
}

// A slash at the start stays with the first piece, one at the end adds no piece, and two in a row
// give an empty piece between them. A backslash keeps the slash after it from splitting and is
// itself kept in the piece.
TEST_F(Web, LinkPiecesSplitAtUnescapedSlashes) {
  t_jweb *x = box();
  struct Case {
    const char *text, *heard;
  } cases[] = {
      {"a\\/b", "zekmessage S:a\\/b"},
      {"/x/y", "zekmessage S:/x S:y"},
      {"a/b/", "zekmessage S:a S:b"},
      {"a//b", "zekmessage S:a S: S:b"},
      {"", "zekmessage S:"},
  };
  for (const Case &c : cases) {
    heard().clear();
    jweb_zekmessage(x, 1, c.text);
    ASSERT_EQ(heard().size(), 1u) << c.text;
    EXPECT_EQ(heard()[0], c.heard) << c.text;
  }
  /* a piece past any fixed buffer arrives whole */
  std::string big(5000, 'q');
  heard().clear();
  jweb_zekmessage(x, 1, (big + "/" + big).c_str());
  ASSERT_EQ(heard().size(), 1u);
  EXPECT_EQ(heard()[0], "zekmessage S:" + big + " S:" + big);
}

/* the drop reaches the box with its point and its one file, so the page
   is read; the box once took an extra object and counted a pointer */
TEST_F(Web, AFileDroppedOnTheBoxInAViewIsRead) {
  t_jweb *x = box();
  t_object *v = view();
  // The drop goes through the component that holds the box in the view, and so takes the same way
  // to the box as a real one.
  auto *bc = dynamic_cast<zek::view::BoxComponent *>(component(v)->boxComponentFromBox((t_object *)x));
  ASSERT_TRUE(bc);
  char dir[] = "/tmp/jwebdropXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string page = std::string(dir) + "/dropped.html";
  std::ofstream(page) << "<html></html>";
  const juce::StringArray one(page.c_str());
  EXPECT_TRUE(bc->isInterestedInFileDrag(one));
  bc->filesDropped(one, 12, 14);
  EXPECT_EQ(url(x), "file://" + page);
  /* two files are not one page */
  bc->filesDropped(juce::StringArray(page.c_str(), page.c_str()), 12, 14);
  EXPECT_EQ(url(x), "file://" + page);
  object_free(v);
  unlink(page.c_str());
  rmdir(dir);
}

// A request changes j_url at once, but the page it replaces is remembered until the engine
// answers: a failure puts the old URL and title back, while a finished load settles the new one
// and sends title and url.
TEST_F(Web, RequestMovesTheUrlAndTheEngineMovesTheHistory) {
  t_jweb *x = box();
  view();
  FakeEngine *e = FakeEngine::last();
  ASSERT_TRUE(e);
  e->visit("file:///a/one.html");
  EXPECT_EQ(url(x), "file:///a/one.html");
  heard().clear();
  t_atom a;
  atom_setsym(&a, S("http://example.org/two.html"));
  object_method_typed((t_object *)x, S("read"), 1, &a, nullptr);
  /* at once: the URL; not yet: history and outlet */
  EXPECT_EQ(url(x), "http://example.org/two.html");
  EXPECT_EQ(e->loads.back(), "http://example.org/two.html");
  EXPECT_TRUE(heard().empty());
  e->fail(zek::web::WEBENGINE_ERR_OTHER, "no route");
  EXPECT_EQ(url(x), "file:///a/one.html");
  EXPECT_EQ(std::string(x->j_title->s_name), "file:///a/one.html");
  EXPECT_EQ(heard(), (std::vector<std::string>{"error S:no route"}));
  /* cancelled loads say nothing; a finished page without a title is titled by its URL */
  heard().clear();
  e->fail(zek::web::WEBENGINE_ERR_CANCELLED, "cancelled");
  EXPECT_TRUE(heard().empty());
  e->finish("http://example.org");
  // The title is the address as the engine gave it; the url has gained its closing slash.
  EXPECT_EQ(heard(), (std::vector<std::string>{"title S:http://example.org", "url S:http://example.org/"}));
  EXPECT_EQ(url(x), "http://example.org/");
}

TEST_F(Web, PendingUrlLoadsHalfASecondAfterTheViewShows) {
  t_jweb *x = box("@url file:///a/saved.html");
  ASSERT_TRUE(x);
  EXPECT_EQ(url(x), "file:///a/saved.html");
  // The saved address is already the box's URL, but with no view there is no engine to load it, so
  // it waits here.
  EXPECT_EQ(x->j_pendingurl, S("file:///a/saved.html"));
  tick_at(0);
  view();
  FakeEngine *e = FakeEngine::last();
  ASSERT_TRUE(e);
  tick_at(499);
  // The view was made at 0, so at 499 ms the load must not have come yet and at 501 ms it must
  // have come exactly once. The address is counted and not the list's size, as the engine may have
  // been asked for other pages.
  EXPECT_EQ(std::count(e->loads.begin(), e->loads.end(), "file:///a/saved.html"), 0);
  tick_at(501);
  EXPECT_EQ(std::count(e->loads.begin(), e->loads.end(), "file:///a/saved.html"), 1);
}

TEST_F(Web, HistoryEntersVisitsAndTheBackStackForgetsForwardPages) {
  t_jweb *x = box();
  view();
  FakeEngine *e = FakeEngine::last();
  ASSERT_TRUE(e);
  /* under three "/" a URL gains one */
  struct Case {
    const char *reported, *entered;
  } cases[] = {
      {"http://example.org", "http://example.org/"},
      {"about:blank", "about:blank/"},
      {"http://example.org/a/b", "http://example.org/a/b"},
      {"http://x.org/", "http://x.org/"},
  };
  for (const Case &c : cases) {
    e->visit(c.reported);
    EXPECT_EQ(url(x), c.entered) << c.reported;
  }
  /* a second visit moves its entry to the front */
  jweb_titlecallback(x, "Second");
  jweb_historycallback(x, "http://example.org");
  auto *front = (t_jweb_history *)linklist_getindex(x->j_history, 0);
  EXPECT_EQ(front->url, S("http://example.org/"));
  EXPECT_EQ(front->views, 2);
  EXPECT_EQ(front->title, S("Second"));
  // The four cases were four different addresses, and the repeated visit moved an entry without
  // adding one.
  EXPECT_EQ(linklist_getsize(x->j_history), 4);
  // 0x7fffffff seconds after 1904 falls in 1972, so a present time does not fit a signed 32-bit
  // number and has to be treated as unsigned.
  EXPECT_GT(front->last_access, 0x7fffffffu); /* seconds since 1904, today */

  /* A, B, C, back, back, D: D and A are left */
  t_jweb *y = box();
  view();
  // Looked up through the box, because the view just made also holds the first box and the engine
  // made last may be that one's.
  FakeEngine *f = engine_of(y);
  ASSERT_TRUE(f);
  for (const char *u : {"http://a.org/", "http://b.org/", "http://c.org/"}) f->visit(u);
  for (int k = 0; k < 2; k++) {
    object_method(y, S("back"));
    f->finish(url(y));
  }
  EXPECT_EQ(url(y), "http://a.org/");
  // The newest page is at index 0, so after the three visits the stack is C, B, A and two steps
  // back stand on A at index 2. Visiting D drops C and B, which lay ahead, and puts D before A.
  f->visit("http://d.org/");
  ASSERT_EQ(linklist_getsize(y->j_backstack), 2);
  EXPECT_EQ(linklist_getindex(y->j_backstack, 0), S("http://d.org/"));
  EXPECT_EQ(linklist_getindex(y->j_backstack, 1), S("http://a.org/"));
  // Starts as the opposite of the answer expected, so a method that left it alone would be
  // noticed.
  char can = 1;
  object_method(y, S("canforward"), nullptr, &can);
  EXPECT_EQ(can, 0);
  object_method(y, S("canback"), nullptr, &can);
  EXPECT_EQ(can, 1);
  /* the clipboard questions always answer no */
  for (const char *q : {"cancut", "cancopy", "canpaste", "canselectall"}) {
    can = 1;
    object_method(y, S(q), nullptr, &can);
    EXPECT_EQ(can, 0) << q;
  }
}

TEST_F(Web, GetHistoryAndItsFile) {
  t_jweb *x = box();
  view();
  heard().clear();
  object_method(x, S("gethistory"));
  EXPECT_TRUE(heard().empty()); /* nothing before the first page */
  FakeEngine *e = FakeEngine::last();
  jweb_titlecallback(x, "A <&\"> page");
  jweb_historycallback(x, "file:///a/one.html");
  e->visit("http://example.org/two");
  heard().clear();
  object_method(x, S("gethistory"));
  ASSERT_EQ(heard().size(), 3u);
  // rfind with position 0 asks whether the line begins with this text; the access time that
  // follows differs from run to run. The newest page comes first, and "history done" closes the
  // list.
  EXPECT_EQ(heard()[0].rfind("history S:http://example.org/two S:http://example.org/two L1 ", 0), 0u);
  EXPECT_EQ(heard()[1].rfind("history S:file:///a/one.html S:A <&\"> page L1 ", 0), 0u);
  EXPECT_EQ(heard()[2], "history S:done");

  char dir[] = "/tmp/jwebhistXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  setenv("XDG_DATA_HOME", dir, 1);
  t_atom a;
  // The argument becomes part of the file's name, giving jweb_documentation_history.xml;
  // "_default" stands for the plain jweb_history.xml, as the next test shows.
  atom_setsym(&a, S("_documentation"));
  object_method_typed(x, S("writehistory"), 1, &a, nullptr);
  std::string quorlan = std::string(dir) + "/Quorlan";
  struct stat st;
  ASSERT_EQ(stat(quorlan.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::string file = quorlan + "/jweb_documentation_history.xml";
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::string xml = text.str();
  // The title entered above holds <, &, " and >, so the file parses only if the writer has escaped
  // them.
  EXPECT_EQ(system(("xmllint --noout '" + file + "'").c_str()), 0) << xml;
  size_t u = xml.find("url="), t = xml.find("title="), vw = xml.find("views="), l = xml.find("last_access=");
  ASSERT_NE(l, std::string::npos) << xml;
  // npos is the largest size_t, so with l known to be found this chain also proves that the other
  // three attributes are there, besides their order.
  EXPECT_TRUE(u < t && t < vw && vw < l) << xml;
  EXPECT_NE(xml.find("<jweb_history"), std::string::npos);
  EXPECT_EQ(xml.find("last_access=\"-"), std::string::npos) << xml;
  unsetenv("XDG_DATA_HOME");
  system(("rm -rf '" + std::string(dir) + "'").c_str());
}

/* The history file is replaced whole: a full, read-only or failing disk
   keeps the old one and says why. */
TEST_F(Web, AHistoryFileThatCannotBeWrittenKeepsTheOldOne) {
  t_jweb *x = box();
  view();
  FakeEngine *e = FakeEngine::last();
  for (int i = 0; i < 1500; i++) e->visit("http://example.org/a/rather/long/path/of/page/" + std::to_string(i));
  TempDir dir;
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  std::string file = dir.file("Quorlan/jweb_history.xml");
  t_atom a;
  atom_setsym(&a, S("_default"));
  object_method_typed(x, S("writehistory"), 1, &a, nullptr);
  // The message gives no result, so the lambda tells success by the file: a write counts as done
  // once the bytes are no longer the old ones.
  seam_check(file, [&] {
    object_method_typed(x, S("writehistory"), 1, &a, nullptr);
    return seam_read(file) != seam_old_bytes();
  }, "xmltree_document_write: could not write " + file);
  unsetenv("XDG_DATA_HOME");
}

TEST_F(Web, TwoViewsGoBackOnce) {
  t_jweb *x = box();
  view();
  view();
  ASSERT_EQ(linklist_getsize(x->j_views), 2);
  FakeEngine *first = engine_of(x, 0), *second = engine_of(x, 1);
  ASSERT_TRUE(first && second);
  for (const char *u : {"http://a.org/", "http://b.org/"}) {
    t_atom a;
    atom_setsym(&a, S(u));
    object_method_typed(x, S("read"), 1, &a, nullptr);
    // One engine reports the page although both were told to load it, so each page enters the
    // history once.
    first->finish(u);
  }
  size_t before1 = first->loads.size(), before2 = second->loads.size();
  object_method(x, S("back"));
  EXPECT_EQ(url(x), "http://a.org/");
  EXPECT_EQ(first->loads.size(), before1 + 1);
  EXPECT_EQ(second->loads.size(), before2 + 1);
  EXPECT_EQ(first->loads.back(), "http://a.org/");
  // The stack is b.org, a.org, and one "back" stands at index 1. Had each view moved the position
  // for itself, it would have gone past the end; each engine must still get its one load.
  EXPECT_EQ(x->j_backpos, 1);
}

TEST_F(Web, PatcherTitleTakesThePrefix) {
  t_jweb *x = box("@patcher_title 1 @patcher_title_prefix Docs");
  t_object *v = view();
  jweb_titlecallback(x, "Help");
  EXPECT_EQ(std::string(object_attr_getsym(v, S("title"))->s_name), "Docs: Help");
  // An empty prefix takes its ": " away with it, which leaves the bare title.
  object_attr_setsym(x, S("patcher_title_prefix"), S(""));
  jweb_titlecallback(x, "Help");
  EXPECT_EQ(std::string(object_attr_getsym(v, S("title"))->s_name), "Help");
}

TEST(WebAutosize, BoxFillsTheCanvasLessItsMargins) {
  struct Case {
    t_rect canvas, box;
    double w, h;
  } cases[] = {
      {{0, 0, 400, 300}, {10, 20, 100, 100}, 380, 270},
      {{0, 0, 50, 40}, {10, 20, 100, 100}, 80, 60},
      {{100, 50, 400, 300}, {110, 70, 5, 5}, 380, 270},
  };
  for (const Case &c : cases) {
    // The width is what the canvas leaves to the right of the box less the margin: 400 - 10 - 10 =
    // 380, and the height 300 - 20 - 10 = 270. In the small canvas that gives 30 by 10, which is
    // raised to 80 by 60. The third canvas begins at 100, 50, and the box's place is taken from
    // there.
    t_rect r = MyWebComponent::autosized(c.canvas, c.box, 10, 10);
    EXPECT_EQ(r.width, c.w);
    EXPECT_EQ(r.height, c.h);
    EXPECT_EQ(r.x, c.box.x);
    EXPECT_EQ(r.y, c.box.y);
  }
}

TEST_F(Web, TheEngineViewShowsOnlyWhileLockedAndCurrent) {
  t_jweb *x = box();
  t_object *v = view();
  auto *c = (MyWebComponent *)linklist_getindex(x->j_views, 0);
  ASSERT_TRUE(c && c->hasNativeView());
  t_atom a;
  atom_setsym(&a, S("file:///a/one.html"));
  object_method_typed((t_object *)x, S("read"), 1, &a, nullptr);
  /* painted in a locked view: shown, and told the page once */
  object_method(x, S("paint"), v);
  EXPECT_TRUE(c->isNativeVisible());
  EXPECT_EQ(x->j_loadedurl, x->j_url);
  /* scrolled out of sight: hidden; back: shown */
  juce::Point<int> home = c->getParentComponent()->getPosition();
  c->getParentComponent()->setTopLeftPosition(-2000, -2000);
  // Moving the component is not enough in this test: the call tells it to compare its place with
  // what is in sight again.
  c->boxScreenRectChanged();
  EXPECT_FALSE(c->isNativeVisible());
  c->getParentComponent()->setTopLeftPosition(home);
  c->boxScreenRectChanged();
  EXPECT_TRUE(c->isNativeVisible());
  /* hiding the box hides the engine's view */
  object_attr_setchar(x, S("hidden"), 1);
  EXPECT_FALSE(c->isNativeVisible());
}

namespace {
std::unique_ptr<zek::web::WebEngine> no_engine() { return nullptr; }
}  // namespace

TEST_F(Web, WithoutAnEngineTheBoxShowsItsPlaceholder) {
  // Takes over from the maker SetUp chose and must come before view(), where the engine would be
  // made. TearDown clears it again.
  zek::web::webengine_set_maker(no_engine);
  t_jweb *x = box("@url http://example.org/page");
  t_object *v = view();
  auto *c = (MyWebComponent *)linklist_getindex(x->j_views, 0);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->hasNativeView());
  juce::Component *holder = nullptr;
  object_method(v, S("boxcomponent"), x, &holder);
  ASSERT_TRUE(holder);
  juce::Image im = holder->createComponentSnapshot(holder->getLocalBounds());
  // Setting this variable to a file name keeps the picture for a look by eye; the checks below do
  // not depend on it.
  if (const char *out = getenv("ZEK_WEB_SNAPSHOT")) {
    juce::File f(out);
    f.deleteFile();
    juce::FileOutputStream s(f);
    juce::PNGImageFormat().writeImageToStream(im, s);
  }
  t_jrgba fill;
  set_jrgba_from_palette_index(21, &fill);
  // Taken near the bottom left corner, away from the border and from the text at the top. The
  // comparison allows 0.02 because a colour channel of the picture has steps of 1/255, about
  // 0.004.
  juce::Colour inside = im.getPixelAt(20, im.getHeight() - 20);
  EXPECT_NEAR(inside.getFloatRed(), fill.red, 0.02);
  EXPECT_NEAR(inside.getFloatGreen(), fill.green, 0.02);
  EXPECT_NEAR(inside.getFloatBlue(), fill.blue, 0.02);
  /* the URL's text is drawn across the top of the box */
  bool ink = false;
  for (int px = 10; px < im.getWidth() - 10; px++)
    ink |= im.getPixelAt(px, 3 + 20).getBrightness() < 0.5f * (float)(fill.red + fill.green + fill.blue) / 3.0f;
  EXPECT_TRUE(ink);
}

TEST_F(Web, ACordFromItsOutletIsMadeWhenItsPatcherLoads) {
  const char *json = R"({"patcher": {"boxes": [
      {"box": {"id": "web", "zekclass": "jweb", "patching_rect": [20, 20, 200, 100]}},
      {"box": {"id": "show", "zekclass": "newobj", "text": "print web", "patching_rect": [20, 160, 70, 20]}}],
    "lines": [{"patchline": {"source": ["web", 0], "destination": ["show", 0]}}]}})";
  t_object *reader = jsonreader_new();
  t_atom parsed;
  // Set to null first, so that a parse that yields nothing ends at the check below and not in a
  // stray pointer.
  atom_setobj(&parsed, nullptr);
  jsonreader_parse(reader, json, &parsed);
  object_free(reader);
  auto *d = (t_dictionary *)atom_getobj(&parsed);
  ASSERT_TRUE(d);
  t_object *inner = nullptr;
  dictionary_getdictionary(d, S("patcher"), &inner);
  ASSERT_TRUE(inner);
  t_atom a;
  atom_setobj(&a, inner);
  // Capturing starts before the patcher is made, since a cord that fails would be reported while
  // it loads.
  ConsoleCapture console;
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  // The inner dictionary was borrowed from d, so d can be freed only once the patcher has been
  // built from it.
  object_free(d);
  ASSERT_TRUE(p);
  t_object *web = (t_object *)jpatcher_getboxfromid((t_jpatcher *)p, S("web"));
  ASSERT_TRUE(web);
  // The cord names outlet 0, so the box must have its outlet by the time the patcher reads its
  // lines.
  EXPECT_EQ(jbox_numoutlets((t_jbox *)web), 1);
  t_object *cord = jpatcher_get_firstline(p);
  ASSERT_TRUE(cord);
  EXPECT_EQ(jpatchline_get_box1(cord), web);
  for (const std::string &line : console.texts())
    EXPECT_EQ(line.find("jpatchline"), std::string::npos) << line;
  object_free(p);
}
