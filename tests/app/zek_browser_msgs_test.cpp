/* The zek object's browser, jargon and remote-send messages: what the clue
   window is told, what the opener program receives, which hubs hear. */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/zek_handlers.h"
#include "files/paths/pathcache_private.h"
#include "platform/url_open.h"
#include "tests/builtins/box_fixture.h"
#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "dialogs/dialogs_private.h"
#include "zek/zek.h"
#include "zek/zek_remote.h"

namespace {
// One recorded write to the clue window. A cleared window is recorded as flag -1 with both strings
// empty.
struct Clue {
  long flag;
  std::string head, text;
};
std::vector<Clue> g_clues;
}  // namespace

/* what the clue window was told by one message: its last write, if any */
void note_clue(long before) {
  // The write counter tells silence from a write: a handler that leaves the window alone adds no
  // entry, so a test can check g_clues for emptiness. A handler that wrote twice would still add
  // one entry, holding the later text.
  if (jclue_writecount() == before) return;
  const char *head = nullptr, *text = nullptr;
  long user = 0;
  jclue_lasttext(&head, &text, &user);
  // A null pointer is stored as "<null>", which keeps it distinct from the empty strings the
  // clearing tests expect.
  g_clues.push_back({jclue_lastflag(), head ? head : "<null>", text ? text : "<null>"});
}

namespace {

t_symbol *S(const char *s) { return gensym(s); }
// The kernel is initialised before every lookup, so a test can run alone or in any order. The
// object is found through the symbol "zek", whose s_thing points at it.
t_zek *zk() {
  zek_kernel_init();
  return (t_zek *)gensym("zek")->s_thing;
}

std::vector<t_atom> atoms(const char *text) {
  long n = 0;
  t_atom *av = nullptr;
  atom_setparse(&n, &av, text);
  // The atoms are copied out before the parser's array is freed, so callers own an ordinary
  // vector.
  std::vector<t_atom> v(av, av + n);
  sysmem_freeptr(av);
  return v;
}

void send(void (*fn)(t_zek *, t_symbol *, long, t_atom *), const char *sel, const char *text) {
  std::vector<t_atom> v = atoms(text);
  t_zek *z = zk();
  // The count must be taken before the handler runs, because note_clue recognises a write only by
  // the difference.
  long before = jclue_writecount();
  fn(z, S(sel), (long)v.size(), v.data());
  note_clue(before);
}

// Runs the work that handlers put off. Tests of the opener call it after sending and before they
// judge the posted lines.
void main_thread_pass() {
  sched_dequeue();
  sysqelem_dequeue();
}

long count_of(const std::vector<std::string> &texts, const std::string &what) {
  return std::count(texts.begin(), texts.end(), what);
}

TEST(Jargon, DefinitionsReplaceClearIsNeverAWord) {
  zk();
  g_clues.clear();
  /* with no dictionary "clear" (or a number) empties the clue window */
  send(zek_msg_jargon, "jargon", "clear");
  send(zek_msg_jargon, "jargon", "5");
  ASSERT_EQ(g_clues.size(), 2u);
  for (const Clue &c : g_clues) {
    EXPECT_EQ(c.flag, -1);
    EXPECT_EQ(c.head, "");
    EXPECT_EQ(c.text, "");
  }
  // From here the words are judged against definitions. "clear" is offered as a word to define,
  // and "bare" comes without a text; neither may leave an entry that a later lookup shows.
  g_clues.clear();
  send(zek_msg_definejargon, "definejargon", "clear cleans things");
  send(zek_msg_definejargon, "definejargon", "bare");
  send(zek_msg_jargon, "jargon", "bare");
  send(zek_msg_jargon, "jargon", "nothing");
  // An unknown word causes no write at all, unlike "clear", which writes empty strings.
  EXPECT_TRUE(g_clues.empty());
  send(zek_msg_definejargon, "definejargon", "cord a line between boxes");
  // The second definition of "cord" replaces the first. The text passes through atoms and back, so
  // the expected string also checks that the comma and the number 2 survive.
  send(zek_msg_definejargon, "definejargon", "cord a patch cord, 2 ends");
  send(zek_msg_jargon, "jargon", "cord");
  send(zek_msg_jargon, "jargon", "clear");
  ASSERT_EQ(g_clues.size(), 2u);
  EXPECT_EQ(g_clues[0].head, "cord");
  EXPECT_EQ(g_clues[0].text, "a patch cord, 2 ends");
  EXPECT_EQ(g_clues[1].head, "");
  zek_msg_killjargon(zk());
  // The repeated call meets a dictionary that is already gone and must do no harm.
  zek_msg_killjargon(zk());
  g_clues.clear();
  send(zek_msg_jargon, "jargon", "cord");
  EXPECT_TRUE(g_clues.empty());
}

/* An opener that writes each argument on a line of a file. */
class Opener : public testing::Test {
 protected:
  void SetUp() override {
    zk();
    script = dir.file("opener.sh");
    out = dir.file("opened.txt");
    // The script writes to a temporary name and then renames it. Since opened() waits only for the
    // file to exist, writing straight to the final name could let it read half the output.
    dir.write("opener.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + out + ".tmp\nmv " + out +
                               ".tmp " + out + "\n");
    chmod(script.c_str(), 0755);
    before = zek_url_setopener(script.c_str());
  }
  void TearDown() override { zek_url_setopener(before); }
  /* the opener's output, once it has run (a separate process: a loaded machine may take seconds) */
  std::string opened() {
    // Polls every 10 ms for at most 3000 rounds, about 30 seconds, and stops as soon as the file
    // is there.
    for (int i = 0; i < 3000 && access(out.c_str(), F_OK) != 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string t = dir.read("opened.txt");
    // Removing the file makes the next call wait for a new run instead of reading this one's
    // output again.
    unlink(out.c_str());
    return t;
  }
  TempDir dir;
  std::string script, out;
  const char *before = nullptr;
};

TEST_F(Opener, UrlIsOneArgumentWithoutShellAndLeadingDashIsRefused) {
  ConsoleCapture cap;
  send(zek_msg_launchbrowser, "launchbrowser", "\"http://h/a b;$(touch /tmp/zekpwn)\"");
  /* sent on the main thread, the deferred launch runs at once: the opener may already have written */
  main_thread_pass();
  // One output line means one argument despite the space, and the literal $(...) shows that no
  // shell expanded it.
  EXPECT_EQ(opened(), "http://h/a b;$(touch /tmp/zekpwn)\n");
  send(zek_msg_launchbrowser, "launch_browser", "--help");
  send(zek_msg_launchbrowser, "launchbrowser", "5");
  main_thread_pass();
  // Two messages were sent but one line is expected: the option-like "--help" is refused with 22
  // (EINVAL on Linux), while the number is passed over in silence.
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"Zek could not launch URL. err = 22"});
  zek_url_setopener("/nonexistent/zek-opener");
  send(zek_msg_launchbrowser, "launchbrowser", "http://h/");
  main_thread_pass();
  // Here the code is 2, ENOENT, from a program that does not exist. The capture still holds the
  // earlier line, so this one is counted instead of comparing the whole list.
  EXPECT_EQ(count_of(cap.texts(), "Zek could not launch URL. err = 2"), 1);
}

TEST_F(Opener, ReferencePagesOpenFromTheSearchPathOrPostThreeLines) {
  TempDir pages;
  pages.write("zekrefpage.html", "<html></html>");
  // The folder joins the search path first and the cache is rebuilt afterwards, so that the lookup
  // can find the new page.
  path_addpath(pages.id(), 1, 0);
  path_freecache();
  path_buildcache();
  ConsoleCapture cap;
  send(zek_msg_htmlref, "htmlref", "zekrefpage");
  main_thread_pass();
  EXPECT_EQ(opened(), pages.file("zekrefpage.html") + "\n");
  send(zek_msg_htmlref, "html_ref", "zeknosuchpage");
  main_thread_pass();
  // Comparing the whole list also proves that the successful lookup before it posted nothing.
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"Zek could not locate zeknosuchpage.html",
                                                   "Please make sure that the html object ",
                                                   "reference is in the Zek search path."}));
  path_removepath(pages.id());
}

TEST(RemoteServerMessages, OneServerAtATime) {
  zk();
  // The process id in the names keeps test runs going on at the same time from meeting on one
  // server name.
  std::string a = "zekbrowser_a" + std::to_string(getpid()), b = "zekbrowser_b" + std::to_string(getpid());
  zek_msg_stopzekserver(zk()); /* none: nothing */
  // A start without a name creates no server.
  zek_msg_startzekserver(zk(), S("startzekserver"), 0, nullptr);
  EXPECT_EQ(s_zekserver_instance, nullptr);
  send(zek_msg_startzekserver, "startzekserver", a.c_str());
  t_object *first = s_zekserver_instance;
  ASSERT_TRUE(first);
  /* a second start is ignored, whatever its argument */
  send(zek_msg_startzekserver, "startzekserver", (b + " 5").c_str());
  EXPECT_EQ(s_zekserver_instance, first);
  ASSERT_TRUE(zekserver_getremoteurl());
  // The remote name is the server's name with "_LS" added. It still carries the first name, so the
  // ignored start did not rename the running server.
  EXPECT_EQ(zekserver_getremoteurl()->s_name, a + "_LS");
  zek_msg_stopzekserver(zk());
  EXPECT_EQ(s_zekserver_instance, nullptr);
  EXPECT_FALSE(object_valid(first));
  send(zek_msg_startzekserver, "startzekserver", b.c_str());
  ASSERT_TRUE(s_zekserver_instance);
  EXPECT_EQ(zekserver_getremoteurl()->s_name, b + "_LS");
  zek_msg_stopzekserver(zk());
}

TEST(RemoteSend, OnlyNamedHubsPassTheMessageOn) {
  boxtest::Box r("r zekrsend_hub");
  ASSERT_TRUE(r.x);
  boxtest::log().clear();
  send(zek_msg_handleremotesend, "handleremotesend", "zekrsend_hub foo 1 2");
  // A hub name with no message after it sends nothing.
  send(zek_msg_handleremotesend, "handleremotesend", "zekrsend_hub");
  send(zek_msg_handleremotesend, "handleremotesend", "zekrsend_nobody foo 1");
  t_object *other = (t_object *)object_new(S("nobox"), S("atomarray"), 0, nullptr);
  // A valid object that is not a receiving hub: being bound to the name is not enough to get the
  // message.
  S("zekrsend_other")->s_thing = other;
  send(zek_msg_handleremotesend, "handleremotesend", "zekrsend_other foo 1");
  /* a name holding a plain address is never called */
  S("zekrsend_addr")->s_thing = (t_object *)&g_clues;
  send(zek_msg_handleremotesend, "handleremotesend", "zekrsend_addr foo 1");
  S("zekrsend_addr")->s_thing = nullptr;
  // The name is unbound before the object is freed, so the symbol is not left pointing at freed
  // memory.
  S("zekrsend_other")->s_thing = nullptr;
  object_free(other);
  // Of the five sends only the first reaches the box, and the hub's name is stripped from what it
  // receives.
  EXPECT_EQ(boxtest::log(), std::vector<std::string>{"0:foo 1 2"});
  EXPECT_STREQ(zek_msg_getpattr_separator(zk()), "::");
}

}  // namespace
