/* Folders of the search path that hold a named pipe, a socket and a file
   nobody may read: the program's start-up scan and a search folder added
   later list them by name and never wait on them.  The program runs as a
   child, copied into a folder of its own, and is given a minute: a scan
   that opens a pipe waits for a writer for ever. */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Folder {
  fs::path path;
  Folder() {
    char templ[] = "/tmp/zekscan-XXXXXX";
    path = mkdtemp(templ) ? templ : "";
    chmod(path.c_str(), 0755); /* the probe may run as another user */
  }
  ~Folder() {
    if (!path.empty()) fs::remove_all(path);
  }
};

/* the three kinds a scan must not open, each named after where it lies */
std::vector<std::string> plant(const fs::path &dir, const std::string &where) {
  fs::create_directories(dir);
  chmod(dir.c_str(), 0755);
  std::string pipe = where + "_pipe", sock = where + "_socket", locked = where + "_locked";
  EXPECT_EQ(mkfifo((dir / pipe).c_str(), 0644), 0);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  snprintf(addr.sun_path, sizeof addr.sun_path, "%s", (dir / sock).c_str());
  EXPECT_EQ(bind(s, (sockaddr *)&addr, sizeof addr), 0);
  close(s); /* the socket file stays, with nothing listening */
  {
    int fd = open((dir / locked).c_str(), O_CREAT | O_WRONLY, 0600);
    EXPECT_EQ(write(fd, "secret text", 11), 11);
    close(fd);
    chmod((dir / locked).c_str(), 0);
  }
  return {pipe, sock, locked};
}

struct ChildRun {
  std::vector<std::string> lines;
  bool finished = false;
  int status = -1;
};

/* runs the program, as nobody when started as root (root reads every
   file), for at most a minute */
ChildRun run(const std::string &program, const std::vector<std::string> &args) {
  ChildRun r;
  int out[2];
  if (pipe(out)) return r;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    if (geteuid() == 0 && (setgid(65534) || setuid(65534))) _exit(3);
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(4);
  }
  close(out[1]);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, (size_t)n);
    if (waitpid(pid, &r.status, WNOHANG) == pid) {
      r.finished = true;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &r.status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ssize_t n;
  char buf[4096];
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, (size_t)n);
  close(out[0]);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    r.lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return r;
}

bool has(const ChildRun &r, const std::string &line) {
  for (const std::string &l : r.lines)
    if (l == line) return true;
  return false;
}

}  // namespace

TEST(FolderScan, PipesSocketsAndUnreadableFilesAreListedByNameAndNeverWaitedOn) {
  Folder app, search;
  fs::path program = app.path / "probe";
  fs::copy_file(ZEK_FOLDERSCAN_PROBE, program);
  chmod(program.c_str(), 0755);
  std::vector<std::string> names;
  for (auto [dir, where] : {std::pair{app.path / "sub", "appsub"}, std::pair{search.path, "search"},
                            std::pair{search.path / "deeper", "searchsub"}})
    for (const std::string &n : plant(dir, where)) names.push_back(n);
  ChildRun r = run(program.string(), [&] {
    std::vector<std::string> a{search.path.string()};
    a.insert(a.end(), names.begin(), names.end());
    return a;
  }());
  std::string all;
  for (const std::string &l : r.lines) all += l + "\n";
  ASSERT_TRUE(r.finished) << "the scan waited:\n" << all;
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << all;
  EXPECT_TRUE(has(r, "started")) << all;
  for (const std::string &n : names) {
    EXPECT_TRUE(has(r, "found " + n)) << n << "\n" << all;
    /* by type: nothing of these has a type to give */
    EXPECT_TRUE(has(r, "typed missing " + n)) << n << "\n" << all;
  }
}
