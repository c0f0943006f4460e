/* The program run headless as a script or a CI job runs it: documents
   that give nothing, a pipe named as the document, a signal during
   start-up, a cord cycle and a document opening itself, a search folder
   holding links to the root and back into itself, no preferences folder,
   and the writers' temporary files and causes.  Every run is bounded by
   a time-out, and a run that meets it fails its test. */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/fileio.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  std::string path;
  Folder() {
    char t[] = "/tmp/zekheadless-XXXXXX";
    path = mkdtemp(t) ? t : "";
  }
  ~Folder() {
    if (!path.empty()) std::system(("umount -q '" + path + "'/* 2>/dev/null; rm -rf '" + path + "'").c_str());
  }
  std::string file(const std::string &name) const { return path + "/" + name; }
  std::string write(const std::string &name, const std::string &text) const {
    std::ofstream(file(name)) << text;
    return file(name);
  }
};

std::string read_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/* The program's end: its status (-1 killed by the time-out, 128 + n for a
   signal) and everything it wrote. */
struct ChildRun {
  int status = -1;
  std::string out;
  bool has(const std::string &line) const { return out.find(line + "\n") != std::string::npos; }
  long count(const std::string &text) const {
    long n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) n++;
    return n;
  }
};

/* Starts the program headless on the documents; when `signal_after_ms` is
   not negative, sends SIGTERM that long after the start; waits at most
   `limit_s` seconds for its end. */
ChildRun run(const std::vector<std::string> &docs, const std::string &config, int signal_after_ms = -1,
        int limit_s = 60, const std::string &until = "") {
  ChildRun r;
  char log[] = "/tmp/zekheadless-log-XXXXXX";
  int fd = mkstemp(log);
  if (fd < 0) return r;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fd, 1);
    dup2(fd, 2);
    unsetenv("DISPLAY");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::vector<char *> argv{const_cast<char *>(ZEK_RUNTIME)};
    for (const std::string &d : docs) argv.push_back(const_cast<char *>(d.c_str()));
    argv.push_back(nullptr);
    execv(ZEK_RUNTIME, argv.data());
    _exit(127);
  }
  close(fd);
  auto start = std::chrono::steady_clock::now();
  bool signalled = false;
  int st = 0;
  for (;;) {
    if (waitpid(pid, &st, WNOHANG) == pid) {
      r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      break;
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (!signalled && signal_after_ms >= 0 && ms >= signal_after_ms &&
        (until.empty() || read_text(log).find(until) != std::string::npos)) {
      kill(pid, SIGTERM);
      signalled = true;
    }
    if (ms > limit_s * 1000L) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.out = read_text(log);
  unlink(log);
  return r;
}

std::string box(int id, const std::string &text) {
  return "{\"box\":{\"id\":\"obj-" + std::to_string(id) + "\",\"zekclass\":\"newobj\",\"text\":\"" + text +
         "\",\"patching_rect\":[20.0," + std::to_string(30 * id) + ".0,200.0,20.0]}}";
}
std::string cord(int from, int outlet, int to, int inlet) {
  return "{\"patchline\":{\"source\":[\"obj-" + std::to_string(from) + "\"," + std::to_string(outlet) +
         "],\"destination\":[\"obj-" + std::to_string(to) + "\"," + std::to_string(inlet) + "]}}";
}
std::string document(const std::vector<std::string> &boxes, const std::vector<std::string> &cords) {
  std::string b, l;
  for (size_t i = 0; i < boxes.size(); i++) b += (i ? "," : "") + box((int)i + 1, boxes[i]);
  for (size_t i = 0; i < cords.size(); i++) l += (i ? "," : "") + cords[i];
  return "{\"patcher\":{\"fileversion\":1,\"boxes\":[" + b + "],\"lines\":[" + l + "]}}";
}

/* A document whose loadbang sends each message in turn to the zek
   object (the first message first), then quits. */
std::string zek_script(const std::vector<std::string> &messages) {
  std::vector<std::string> boxes{"loadbang", "t"};
  for (size_t i = 0; i <= messages.size(); i++) boxes[1] += " 1";
  std::vector<std::string> cords{cord(1, 0, 2, 0)};
  std::vector<std::string> all = messages;
  all.push_back("quit");
  for (size_t i = 0; i < all.size(); i++) {
    boxes.push_back("if $i1 then send zek " + all[i]);
    /* trigger outlets fire right to left */
    cords.push_back(cord(2, (int)(all.size() - 1 - i), (int)boxes.size(), 0));
  }
  return document(boxes, cords);
}

struct Headless : ::testing::Test {
  Folder dir;
  std::string config;
  void SetUp() override {
    ASSERT_FALSE(dir.path.empty());
    config = dir.file("config");
    fs::create_directory(config);
  }
};

/* Headless, a first document that exists but gives no patcher ends the
   run with status 1, saying why; so does a pipe or a folder named as the
   document, without waiting on the pipe and naming what it refused. */
TEST_F(Headless, AFirstDocumentThatGivesNothingEndsTheRun) {
  std::string deep;
  for (int i = 0; i < 1100; i++) deep += "{\"patcher\":";
  deep += "1";
  for (int i = 0; i < 1100; i++) deep += "}";
  std::string fifo = dir.file("pipe.zekpat");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directory(dir.file("folder.zekpat"));
  struct Case {
    std::string doc;
    std::vector<std::string> lines;
  } cases[] = {
      {dir.write("brace.zekpat", "{"), {"error: error parsing patcher file brace.zekpat"}},
      {dir.write("words.zekpat", "plain words"), {"error: error parsing patcher file words.zekpat"}},
      {dir.write("deep.zekpat", deep), {"error: error parsing patcher file deep.zekpat"}},
      {fifo, {"Zek: unable to open [" + fifo + "]", "error: " + fifo + ": error opening file"}},
      {dir.file("folder.zekpat"),
       {"Zek: unable to open [" + dir.file("folder.zekpat") + "]",
        "error: " + dir.file("folder.zekpat") + ": error opening file"}},
  };
  for (const Case &c : cases) {
    ChildRun r = run({c.doc, dir.write("after.zekpat", zek_script({}))}, config);
    EXPECT_EQ(r.status, 1) << c.doc << " (-1: still running at the time-out)\n" << r.out;
    for (const std::string &line : c.lines) EXPECT_TRUE(r.has(line)) << line << "\n" << r.out;
    EXPECT_TRUE(r.has("error: zekruntime: the first document did not open and there is no display; ending")) << r.out;
  }
  ChildRun r = run({dir.file("deep.zekpat")}, config);
  EXPECT_NE(r.out.find("error: document nests too deeply (more than 1024 levels of objects and arrays)"),
            std::string::npos)
      << r.out;
}

/* SIGTERM ends the program wherever its start-up is, a pipe named as a
   later document included. */
TEST_F(Headless, ASignalEndsTheStartUpAnywhere) {
  std::string fifo = dir.file("later.zekpat");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::string ticking = dir.write("ticking.zekpat", document({"loadbang", "metro 50"}, {cord(1, 0, 2, 0)}));
  for (int after : {0, 30, 120, 400, 1500}) {
    ChildRun r = run({ticking, fifo}, config, after, 30);
    EXPECT_NE(r.status, -1) << "ignored SIGTERM sent " << after << " ms after the start\n" << r.out;
  }
}

/* A cord cycle, and a document that opens itself from its loadbang, stop
   at the stack guard, which says so on standard output, once.  In the
   document that opens itself, the send that meets the limit is the
   loadbang box's or the trigger's after it, as the frames of each load
   fall against the stack's start. */
TEST_F(Headless, TheStackGuardSpeaksWithoutAView) {
  const std::string overflow = "stack overflow -- outlets are disabled until this message is cleared";
  struct Case {
    std::string doc;
    std::vector<std::string> posters;
  } cases[] = {
      {dir.write("bang.zekpat", document({"loadbang", "t b"}, {cord(1, 0, 2, 0), cord(2, 0, 2, 0)})), {"trigger"}},
      {dir.write("plus.zekpat", document({"loadbang", "t 1", "+ 1"}, {cord(1, 0, 2, 0), cord(2, 0, 3, 0), cord(3, 0, 3, 0)})),
       {"+"}},
      {dir.write("self.zekpat", document({"loadbang", "t 1", "if $i1 then send zek openfile me self.zekpat"},
                                         {cord(1, 0, 2, 0), cord(2, 0, 3, 0)})),
       {"loadbang", "trigger"}},
  };
  for (const Case &c : cases) {
    ChildRun r = run({c.doc}, config, 0, 60, overflow);
    EXPECT_NE(r.status, -1) << c.doc << ": no word of the overflow\n" << r.out.substr(0, 4000);
    long said = 0;
    for (const std::string &poster : c.posters) said += r.count(poster + ": error: " + overflow);
    EXPECT_EQ(said, 1) << c.doc << "\n" << r.out.substr(0, 4000);
    EXPECT_EQ(r.count(": error: " + overflow), 1) << c.doc << "\n" << r.out.substr(0, 4000);
  }
}

/* A search folder holding a link to the root, a loop and a link to
   /proc/self is walked once over its own folders and ends. */
TEST_F(Headless, ASearchFolderWalkFollowsNoLinkBack) {
  std::string top = dir.file("search");
  fs::create_directories(top + "/a/b");
  fs::create_directories(top + "/c");
  fs::create_directory_symlink("/", top + "/up");
  fs::create_directory_symlink("/proc/self", top + "/self");
  fs::create_directory_symlink("..", top + "/a/back");
  fs::create_directory_symlink("../../c", top + "/a/b/toc");
  std::string doc = dir.write("walk.zekpat", zek_script({"setsearchpath " + top, "paths"}));
  ChildRun r = run({doc}, config, -1, 60);
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 4000);
  std::set<std::string> listed;
  std::string prefix = " Zek HD:" + top;
  for (size_t at = r.out.find(prefix); at != std::string::npos; at = r.out.find(prefix, at + 1))
    listed.insert(r.out.substr(at + prefix.size(), r.out.find('\n', at) - at - prefix.size()));
  EXPECT_EQ(listed, (std::set<std::string>{"", "/a", "/a/b", "/c"})) << r.out.substr(0, 4000);
  EXPECT_EQ(r.count(top + ": 4 folders not searched: a link leads back into the search path, above it, or into "
                          "/proc, /sys or /dev"),
            1)
      << r.out.substr(0, 4000);
}

/* With no folder for the preferences, the first write that cannot
   happen says so, once. */
TEST_F(Headless, NoPreferencesFolderIsToldOnce) {
  std::string doc = dir.write("quit.zekpat", zek_script({}));
  ChildRun r = run({doc}, dir.file("no-such-config"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.count(dir.file("no-such-config") + ": no such folder: preferences are not saved"), 1) << r.out;
}

/* A seq that writes a file: the temporaries a killed writer of that file
   left are removed, one of a writer still running stays; a write that
   cannot happen gives its cause. */
std::string seq_writer(const std::string &target) {
  return document({"loadbang", "t 1 1", "seq", "if $i1 then write " + target, "if $i1 then send zek quit"},
                  {cord(1, 0, 2, 0), cord(2, 1, 4, 0), cord(4, 0, 3, 0), cord(2, 0, 5, 0)});
}

TEST_F(Headless, SeqWritesClearDeadTemporariesAndGiveTheirCause) {
  std::string target = dir.file("song.mid");
  /* a writer still running (this test) */
  short ref = 0;
  char live[4096];
  ASSERT_EQ(fileio_createtemp(dir.path.c_str(), "song.mid", &ref, live, sizeof live), 0);
  /* a writer killed before it could rename: a child that makes its
     temporary file as every writer does and ends at once */
  pid_t child = fork();
  if (child == 0) {
    short ref = 0;
    char path[4096];
    _exit(fileio_createtemp(dir.path.c_str(), "song.mid", &ref, path, sizeof path) == 0 ? 0 : 1);
  }
  int st = 0;
  ASSERT_EQ(waitpid(child, &st, 0), child);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  auto temps = [&] {
    long n = 0;
    for (const auto &e : fs::directory_iterator(dir.path)) n += e.path().filename().string().rfind(".song.mid.", 0) == 0;
    return n;
  };
  ASSERT_EQ(temps(), 2);
  ChildRun r = run({dir.write("write.zekpat", seq_writer(target))}, config);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(target)) << r.out;
  EXPECT_EQ(temps(), 1) << "the killed writer's temporary is removed, the running one's kept";
  EXPECT_TRUE(fs::exists(live));
  fileio_close(ref);
  unlink(live);

  /* no access, a full disk, a read-only disk */
  struct Case {
    std::string folder, cause;
  } cases[] = {{"/sys", "Permission denied"}, {"", ""}, {"", ""}};
  std::string full = dir.file("full"), ro = dir.file("ro");
  fs::create_directory(full);
  fs::create_directory(ro);
  if (mount("zektest", full.c_str(), "tmpfs", 0, "size=16k") == 0) {
    std::ofstream(full + "/filler") << std::string(16 * 1024, 'f');
    cases[1] = {full, "No space left on device"};
  }
  if (mount("zektest", ro.c_str(), "tmpfs", MS_RDONLY, "size=16k") == 0) cases[2] = {ro, "Read-only file system"};
  for (const Case &c : cases) {
    if (c.folder.empty()) continue;
    std::string song = c.folder + "/song.mid";
    ChildRun w = run({dir.write("fails.zekpat", seq_writer(song))}, config);
    EXPECT_EQ(w.status, 0) << w.out;
    EXPECT_TRUE(w.has("seq: " + song + ": can't create: " + c.cause)) << w.out;
  }
}

}  // namespace
