/* The program beside a window test: spawned with its output in files and
   a preferences folder of its own.  Xlib's macros stay inside this file. */
#include "tests/support/program.h"

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/display.h"

#include <X11/Xlib.h>

extern char **environ;

namespace zektest {

namespace {

// One connection, opened on first use and shared by the X helpers here. A failed open stays null
// for the rest of the run, so callers test for it.
Display *dpy() {
  static Display *d = XOpenDisplay(nullptr);
  return d;
}

// mkdtemp writes the unique name over the six X's in place, which is why it gets the string's own
// buffer. The result is empty when no folder could be made.
std::string temp_folder(const char *stem) {
  std::string t = std::string("/tmp/") + stem + "XXXXXX";
  return mkdtemp(t.data()) ? t : std::string();
}

std::string read_file(const std::string &path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

// When a folder is missing the constructor returns early with pid_ still 0, so started() is false.
// The inherited XDG_CONFIG_HOME is left out of the copied environment before the new one is added,
// so the child sees a single value.
Program::Program(const std::string &program, std::vector<std::string> args, const std::string &config) {
  dir_ = temp_folder("zekprog");
  config_ = config.empty() ? new_config_folder() : config;
  if (dir_.empty() || config_.empty()) return;
  std::vector<std::string> env;
  for (char **e = environ; *e; e++)
    if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) env.emplace_back(*e);
  env.push_back("XDG_CONFIG_HOME=" + config_);
  std::vector<char *> envp, argv;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The program's path becomes argv[0]. It goes in before the pointers are taken, since inserting
  // moves the strings; env and args must then stay unchanged until the spawn.
  args.insert(args.begin(), program);
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, (dir_ + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, (dir_ + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawn(&pid_, program.c_str(), &files, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&files);
}

// running() comes first because it collects a child that has already ended; its pid could by now
// belong to another process. After the kill, waitpid keeps the child from staying a zombie.
Program::~Program() {
  if (running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

// pid_ holds the state: positive until the end is seen, 0 when nothing started, negative
// afterwards. waitpid gives 0 while the child runs; then exit code 3 sets status_ to 3, and pid
// 4711 becomes -4711.
bool Program::running() {
  if (pid_ <= 0) return false;
  int st = 0;
  pid_t got = waitpid(pid_, &st, WNOHANG);
  if (got != pid_) return got == 0;
  status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  pid_ = -pid_; /* ended: never waited for again */
  return false;
}

// A program that never started gives false at once, as pid_ is 0 and not negative. The budget adds
// up the sleeps, and one last check follows the final sleep.
bool Program::wait_exit(int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    if (!running()) return pid_ < 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return !running() && pid_ < 0;
}

std::string Program::out() const { return read_file(dir_ + "/out"); }
std::string Program::err() const { return read_file(dir_ + "/err"); }

bool Program::sanitizer_reported() const {
  std::string e = err();
  for (const char *mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    if (e.find(mark) != std::string::npos) return true;
  return false;
}

std::string new_config_folder() { return temp_folder("zekconf"); }

// The folder is made once per test process, so writing the same name again replaces the earlier
// document. The temporary stream closes at the end of its statement, so the text is on file before
// the path is returned.
std::string write_document(const std::string &name, const std::string &text) {
  static std::string folder = temp_folder("zekdoc");
  std::string path = folder + "/" + name;
  std::ofstream(path) << text;
  return path;
}

// Strings go in as they are, so a quote inside a text must arrive already escaped, and extra must
// have no comma at its start.
std::string patcher_document(juce::Rectangle<int> w, const std::vector<DocBox> &boxes,
                             const std::vector<DocCord> &cords) {
  std::ostringstream s;
  s << "{ \"patcher\" : { \"fileversion\" : 1, \"rect\" : [ " << w.getX() << ", " << w.getY() << ", "
    << w.getWidth() << ", " << w.getHeight() << " ],\n  \"boxes\" : [";
  for (size_t i = 0; i < boxes.size(); i++) {
    const DocBox &b = boxes[i];
    s << (i ? ",\n" : "\n") << "    { \"box\" : { \"id\" : \"" << b.id << "\", \"zekclass\" : \"" << b.zekclass << "\"";
    if (!b.text.empty()) s << ", \"text\" : \"" << b.text << "\"";
    s << ", \"patching_rect\" : [ " << b.x << ", " << b.y << ", " << b.width << ", " << b.height << " ]";
    if (!b.extra.empty()) s << ", " << b.extra;
    s << " } }";
  }
  s << " ],\n  \"lines\" : [";
  for (size_t i = 0; i < cords.size(); i++) {
    const DocCord &c = cords[i];
    s << (i ? ",\n" : "\n") << "    { \"patchline\" : { \"source\" : [ \"" << c.from << "\", " << c.outlet
      << " ], \"destination\" : [ \"" << c.to << "\", " << c.inlet << " ] } }";
  }
  s << " ] } }\n";
  return s.str();
}

juce::Rectangle<int> x_window_rect(unsigned long window) {
  Display *d = dpy();
  XWindowAttributes a;
  if (!d || !window || !XGetWindowAttributes(d, (::Window)window, &a)) return {};
  int x = 0, y = 0;
  ::Window child = 0;
  // The window's own attributes give a position relative to its parent, which may be a frame, so
  // its corner 0, 0 is translated to the root window instead.
  XTranslateCoordinates(d, (::Window)window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return {x, y, a.width, a.height};
}

unsigned long x_active_window() {
  Display *d = dpy();
  if (!d) return 0;
  std::vector<long> w = x_long_property(DefaultRootWindow(d), "_NET_ACTIVE_WINDOW");
  return w.empty() ? 0 : (unsigned long)w[0];
}

}  // namespace zektest

namespace zektest {

// The list runs from bottom to top, so its last entry is the uppermost window.
unsigned long x_top_window() {
  Display *d = dpy();
  if (!d) return 0;
  std::vector<long> w = x_long_property(DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING");
  return w.empty() ? 0 : (unsigned long)w.back();
}

// Up to three presses, with about ten seconds for the program to end after each. A failing xdotool
// command gives up at once.
bool quit_with_keys(Program &app, unsigned long window) {
  for (int press = 0; press < 3; press++) {
    std::string activate = "xdotool windowactivate --sync " + std::to_string(window) + " >/dev/null 2>&1";
    if (std::system(activate.c_str()) != 0 || std::system("xdotool key ctrl+q >/dev/null 2>&1") != 0) return false;
    if (app.wait_exit(10000)) return true;
  }
  return false;
}

}  // namespace zektest
