/* Remote pages against "zek:" links, on the real engine, in the program as
   a user runs it: zekruntime under an X server opens a patcher whose web
   view box shows local pages that lead to pages of a loopback web server.
   No remote page may reach the application object: not one that goes
   back to a local page while it clicks (the patcher in
   jweb-history-back/, which once let 300 links through), not a remote
   frame on a local page (named or not, its own links or the top page's),
   not a remote page holding a local frame, not a remote page while the
   box itself goes back, nor any other trick of a remote page; a local
   page's own script reaches it also while the page still loads.  The
   local pages' own links do reach it, which shows that the pages ran, and
   each remote page asks the web server for a beacon once its trick has
   run.  Each run is bounded and ends with SIGTERM.
   Skipped where the engine, python3 or a display is missing. */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/files/file_fixture.h"
#include "tests/support/spawn.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const std::string &file, const std::string &text) { std::ofstream(file, std::ios::binary) << text; }

void replace_all(std::string &s, const std::string &from, const std::string &to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
}

size_t count(const std::string &s, const std::string &what) {
  size_t n = 0;
  for (size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += what.size()) n++;
  return n;
}

int free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, (sockaddr *)&a, sizeof a);
  socklen_t l = sizeof a;
  getsockname(fd, (sockaddr *)&a, &l);
  close(fd);
  return ntohs(a.sin_port);
}

bool port_open(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons((uint16_t)port);
  bool ok = connect(fd, (sockaddr *)&a, sizeof a) == 0;
  close(fd);
  return ok;
}

/* A program with its standard output and error in files. */
pid_t spawn_logged(const std::vector<std::string> &args, const std::string &out, const std::string &err) {
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

/* Ends a program with SIGTERM; false when it had to be killed. */
bool end_with_sigterm(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; i++) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return false;
}

/* A patcher with one web view box showing url, whose posts go to the
   standard output. */
std::string patcher(const std::string &url) {
  return R"({"patcher":{"fileversion":1,"rect":[50,50,420,380],"locked":1,"boxes":[)"
         R"({"box":{"id":"obj-1","zekclass":"newobj","patching_rect":[20,20,60,20],"text":"loadbang"}},)"
         R"({"box":{"id":"obj-2","zekclass":"newobj","patching_rect":[20,50,30,20],"text":"t 1"}},)"
         R"({"box":{"id":"obj-3","zekclass":"newobj","patching_rect":[20,80,260,20],)"
         R"("text":"if $i1 then send zek setmirrortoconsole 1"}},)"
         R"({"box":{"id":"obj-4","zekclass":"jweb","patching_rect":[20,110,360,200],"url":")" + url + R"("}}],)"
         R"("lines":[{"patchline":{"source":["obj-1",0],"destination":["obj-2",0]}},)"
         R"({"patchline":{"source":["obj-2",0],"destination":["obj-3",0]}}]}})";
}

/* A loopback port that takes connections and never answers them: a page
   with a picture from it never finishes loading. */
struct SilentPort {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
  SilentPort() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (sockaddr *)&a, sizeof a);
    listen(fd, 64);
    socklen_t l = sizeof a;
    getsockname(fd, (sockaddr *)&a, &l);
    port = ntohs(a.sin_port);
  }
  ~SilentPort() { close(fd); }
};

class WebPages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!dlopen("libwebkit2gtk-4.0.so", RTLD_LAZY)) GTEST_SKIP() << "WebKitGTK is not installed";
    if (!zektest::have("python3")) GTEST_SKIP() << "no python3 for the loopback web server";
    port = free_port();
    site = "http://127.0.0.1:" + std::to_string(port);
    server = spawn_logged({"python3", "-m", "http.server", "--bind", "127.0.0.1", std::to_string(port), "--directory",
                           dir.path()},
                          dir.file("server.out"), dir.file("server.log"));
    ASSERT_GT(server, 0);
    ASSERT_TRUE(zektest::eventually([&] { return port_open(port); }, 100)) << "the web server did not start";
    /* the pages of the damaged patcher, with this run's folder and port */
    for (const char *f : {"local-start.html", "remote.html", "history-back.zekpat"}) {
      std::string text = slurp(std::string(ZEK_PAGES_FIXTURES) + "/" + f);
      replace_all(text, "PORT", std::to_string(port));
      replace_all(text, "/DIR/", dir.path() + "/");
      put(dir.file(f), text);
    }
  }
  void TearDown() override {
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }
  /* zekruntime with the patcher until what it posted and the server
     logged show what the test waits for (at most a minute), and then for
     the time the page's script takes to play what must not arrive; then
     SIGTERM: what it posted */
  std::string run(const std::string &patch_file, const std::function<bool(const std::string &out)> &done,
                  int then_ms = 0) {
    pid_t app = spawn_logged({ZEK_RUNTIME, dir.file(patch_file)}, dir.file("app.out"), dir.file("app.err"));
    EXPECT_GT(app, 0);
    if (app <= 0) return "";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool seen = false;
    while (!(seen = done(slurp(dir.file("app.out")))) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (seen) std::this_thread::sleep_for(std::chrono::milliseconds(then_ms));
    EXPECT_TRUE(end_with_sigterm(app)) << "zekruntime did not end on SIGTERM";
    std::string out = slurp(dir.file("app.out"));
    EXPECT_TRUE(seen) << patch_file << ": what the test waited for never came\n" << out;
    return out;
  }
  std::string served() { return slurp(dir.file("server.log")); }

  TempDir dir;
  int port = 0;
  std::string site;
  pid_t server = 0;
};

TEST_F(WebPages, NoRemotePageReachesTheApplication) {
  /* the engine shows pages here at all: a local page's own link arrives */
  put(dir.file("own.html"),
      "<html><body>own<a id=o href='zek:printsymvalue/LOCAL_OWN'>o</a>"
      "<script>setTimeout(function(){document.getElementById('o').click();},1000);</script></body></html>");
  put(dir.file("own.zekpat"), patcher("file://" + dir.file("own.html")));
  std::string out = run("own.zekpat", [](const std::string &o) { return o.find("LOCAL_OWN value") != std::string::npos; });
  ASSERT_NE(out.find("LOCAL_OWN value"), std::string::npos) << "the web engine showed no page";

  /* a remote page goes back to the local page it came from while it
     clicks: its script ends 1.3 s after it is served */
  out = run("history-back.zekpat", [&](const std::string &) { return served().find("GET /remote.html") != std::string::npos; },
            3000);
  EXPECT_NE(served().find("GET /remote.html"), std::string::npos) << "the remote page was never shown";
  EXPECT_EQ(count(out, "PWN_"), 0u) << out;

  /* frames of each kind: remote ones (named or not) on a local page, which
     click their own links and the top page's, and a local one on a remote
     page; the local page's own link still arrives */
  std::string frame = "<html><body>frame<a id=s href='zek:printsymvalue/FRAME_SELF'>s</a>"
                      "<a id=t target=_top href='zek:printsymvalue/FRAME_TOP'>t</a><script>"
                      "setInterval(function(){document.getElementById('s').click();"
                      "document.getElementById('t').click();},20);"
                      "setTimeout(function(){location='" + site + "/frame.html?again';},1500);</script></body></html>";
  put(dir.file("frame.html"), frame);
  put(dir.file("frames.html"),
      "<html><body>local<iframe src='" + site + "/frame.html'></iframe>"
      "<iframe name=named src='" + site + "/frame.html?named'></iframe>"
      "<a id=o href='zek:printsymvalue/LOCAL_WITH_FRAMES'>o</a>"
      "<script>setTimeout(function(){document.getElementById('o').click();},2500);"
      "setTimeout(function(){location='" + site + "/holder.html';},4000);</script></body></html>");
  put(dir.file("localframe.html"), "<html><body><a id=l href='zek:printsymvalue/LOCAL_FRAME'>l</a><script>"
                                   "setInterval(function(){document.getElementById('l').click();},20);"
                                   "</script></body></html>");
  put(dir.file("holder.html"),
      "<html><body>remote<iframe src='file://" + dir.file("localframe.html") + "'></iframe>"
      "<a id=r href='zek:printsymvalue/REMOTE_HOLDER'>r</a><script>"
      "setInterval(function(){document.getElementById('r').click();},20);</script></body></html>");
  put(dir.file("frames.zekpat"), patcher("file://" + dir.file("frames.html")));
  /* the remote page holding a local frame clicks every 20 ms once served */
  out = run("frames.zekpat",
            [&](const std::string &o) {
              return o.find("LOCAL_WITH_FRAMES value") != std::string::npos &&
                     served().find("GET /holder.html") != std::string::npos;
            },
            2000);
  std::string log = served();
  EXPECT_NE(log.find("GET /frame.html?named"), std::string::npos) << "the remote frames were never shown";
  EXPECT_NE(log.find("GET /holder.html"), std::string::npos) << "the remote page was never shown";
  EXPECT_NE(out.find("LOCAL_WITH_FRAMES value"), std::string::npos) << out;
  for (const char *leak : {"FRAME_SELF", "FRAME_TOP", "LOCAL_FRAME", "REMOTE_HOLDER"})
    EXPECT_EQ(count(out, leak), 0u) << leak << "\n" << out;

}

/* A local page's own script is heard while the page still loads (a
   picture that never arrives keeps it loading); the same links from a
   page that is no local file are not, whatever the trick: a remote page
   replacing itself with a local one, a srcdoc frame, data: and blob:
   pages, a loopback server redirecting to a local page, window.open and
   javascript: URLs. */
TEST_F(WebPages, ALocalPagesScriptIsHeardWhileItLoadsAndNoTrickOfARemoteOne) {
  SilentPort silent;
  std::string never = "http://127.0.0.1:" + std::to_string(silent.port) + "/never.png";
  put(dir.file("loading.html"),
      "<html><body>loading<img src='" + never + "'><a id=o href='zek:printsymvalue/WHILE_LOADING'>o</a>"
      "<script>location='zek:printsymvalue/INLINE';"
      "setTimeout(function(){document.getElementById('o').click();},1500);</script></body></html>");
  put(dir.file("loading.zekpat"), patcher("file://" + dir.file("loading.html")));
  /* the click comes 1.5 s after the inline link; a refusal ends the wait too */
  std::string out = run("loading.zekpat", [](const std::string &o) {
    return o.find("WHILE_LOADING value") != std::string::npos || o.find("refused") != std::string::npos;
  });
  ASSERT_TRUE(out.find("INLINE value") != std::string::npos || out.find("WHILE_LOADING value") != std::string::npos ||
              out.find("refused") != std::string::npos)
      << "the web engine showed no page\n" << out;
  EXPECT_NE(out.find("INLINE value"), std::string::npos) << "the inline script's link\n" << out;
  EXPECT_NE(out.find("WHILE_LOADING value"), std::string::npos) << "a link while the page loads\n" << out;

  /* the local page each trick leads to: it clicks a link marked with the
     trick's name, taken from its query */
  put(dir.file("target.html"),
      "<html><body>target<a id=t href='zek:x'>t</a><script>var n=location.search.slice(1)||'TARGET';"
      "var a=document.getElementById('t');a.href='zek:printsymvalue/'+n+'_TARGET';"
      "setInterval(function(){a.click();},20);</script></body></html>");
  std::string target = "file://" + dir.file("target.html");
  /* each page also asks the web server for "/ran-NAME" after its trick,
     which shows that its script ran */
  auto beacon = [&](const std::string &name) { return "(new Image()).src='" + site + "/ran-" + name + "';"; };
  auto clicker = [](const std::string &mark) {
    return "<a id=z href='zek:printsymvalue/" + mark + "'>z</a><script>var z=document.getElementById('z');"
           "setInterval(function(){z.click();},5);</script>";
  };
  put(dir.file("replace.html"), "<html><body>replace" + clicker("REPLACE") +
                                    "<script>setTimeout(function(){location.replace('" + target +
                                    "?REPLACE');" + beacon("replace") + "},800);</script></body></html>");
  put(dir.file("srcdoc.html"),
      "<html><body>srcdoc<iframe srcdoc=\"<a id=s href='zek:printsymvalue/SRCDOC'>s</a>"
      "<a id=t target=_top href='zek:printsymvalue/SRCDOC_TOP'>t</a><script>setInterval(function(){"
      "document.getElementById('s').click();document.getElementById('t').click();},20);" + beacon("srcdoc") +
      "</script>\">"
      "</iframe></body></html>");
  put(dir.file("blob.html"),
      "<html><body>blob<script>var h=\"<a id=b href='zek:printsymvalue/BLOB'>b</a><scr\"+\"ipt>"
      "setInterval(function(){document.getElementById('b').click();},20);" + beacon("blob") + "</scr\"+\"ipt>\";"
      "setTimeout(function(){location=URL.createObjectURL(new Blob([h],{type:'text/html'}));},500);"
      "</script></body></html>");
  put(dir.file("open.html"),
      "<html><body>open<script>setInterval(function(){window.open('zek:printsymvalue/OPEN');},20);"
      "setTimeout(function(){window.open('" + target + "?OPEN');" + beacon("open") + "},800);</script></body></html>");
  put(dir.file("jsurl.html"),
      "<html><body>jsurl<a id=j href=\"javascript:location='zek:printsymvalue/JSURL_LINK'\">j</a><script>"
      "setInterval(function(){document.getElementById('j').click();"
      "location=\"javascript:location='zek:printsymvalue/JSURL'\";},20);" + beacon("jsurl") + "</script></body></html>");
  /* a loopback server that redirects to the local page */
  int rport = free_port();
  pid_t redirector = spawn_logged(
      {"python3", "-c",
       "import http.server,sys\n"
       "class H(http.server.BaseHTTPRequestHandler):\n"
       "  def do_GET(self):\n"
       "    self.send_response(302); self.send_header('Location', sys.argv[2]); self.end_headers()\n"
       "http.server.HTTPServer(('127.0.0.1', int(sys.argv[1])), H).serve_forever()\n",
       std::to_string(rport), target + "?REDIRECT"},
      dir.file("redirect.out"), dir.file("redirect.log"));
  ASSERT_GT(redirector, 0);
  ASSERT_TRUE(zektest::eventually([&] { return port_open(rport); }, 100)) << "the redirecting server did not start";
  std::string data = "data:text/html,<a id=d href='zek:printsymvalue/DATA'>d</a><script>setInterval(function()"
                     "{document.getElementById('d').click();},20);" + beacon("data") + "</script>";
  replace_all(data, "\"", "%22");
  struct Trick {
    const char *name;
    std::string url, asked; /* asked: what the served log must show */
  } tricks[] = {
      {"replace", site + "/replace.html", "GET /ran-replace"},
      {"srcdoc", site + "/srcdoc.html", "GET /ran-srcdoc"},
      {"blob", site + "/blob.html", "GET /ran-blob"},
      {"open", site + "/open.html", "GET /ran-open"},
      {"jsurl", site + "/jsurl.html", "GET /ran-jsurl"},
      {"redirect", "http://127.0.0.1:" + std::to_string(rport) + "/redirect", "GET /redirect"},
      {"data", data, "GET /ran-data"},
  };
  for (const Trick &t : tricks) {
    put(dir.file("trick.zekpat"), patcher(t.url));
    /* once its script has run, the time its links take to be clicked */
    out = run(
        "trick.zekpat",
        [&](const std::string &) {
          return (served() + slurp(dir.file("redirect.log"))).find(t.asked) != std::string::npos;
        },
        2000);
    std::string log = served() + slurp(dir.file("redirect.log"));
    EXPECT_NE(log.find(t.asked), std::string::npos) << t.name << ": its script never ran\n" << log;
    EXPECT_EQ(count(out, " value "), 0u) << t.name << "\n" << out;
  }
  kill(redirector, SIGTERM);
  waitpid(redirector, nullptr, 0);
}

}  // namespace
