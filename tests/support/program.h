/* The program itself, run beside a window test as a user starts it: a
   document of the test's own, a preferences folder of its own (so no run
   sees another's settings), what it writes to its standard output and
   error kept in files, and its end read back: the exit status and whether
   a sanitizer reported.  The X side: where another program's window lies
   on the screen, whether it is mapped, and which window is active.
   Main thread. */
#ifndef ZEK_TESTS_SUPPORT_PROGRAM_H
#define ZEK_TESTS_SUPPORT_PROGRAM_H

#include <juce_gui_basics/juce_gui_basics.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/display.h"

namespace zektest {

class Program {
 public:
  /* starts the program with the arguments in a fresh preferences folder,
     or in the folder of an earlier run when one is given */
  explicit Program(const std::string &program, std::vector<std::string> args, const std::string &config = {});
  ~Program(); /* ends it with SIGKILL when it is still running */
  bool started() const { return pid_ > 0; }
  bool running();
  /* waits up to ms for it to end by itself; true when it did */
  bool wait_exit(int ms = 20000);
  /* the exit status once it has ended; -1 after a signal */
  int exit_status() const { return status_; }
  std::string out() const;
  std::string err() const;
  /* a sanitizer's report in what it wrote */
  bool sanitizer_reported() const;
  /* its preferences folder, which outlives it for a later run */
  const std::string &config() const { return config_; }
  Program(const Program &) = delete;
  Program &operator=(const Program &) = delete;

 private:
  pid_t pid_ = 0;
  int status_ = -1;
  std::string dir_, config_;
};

/* an empty folder for a run's preferences (it holds "Zekruntime Folder") */
std::string new_config_folder();

/* a document written into a folder of the test's own; its path */
std::string write_document(const std::string &name, const std::string &text);

/* A patcher document's text from its boxes and cords.  A box's extra is
   more members of its dictionary in JSON ("\"bgcolor\" : [ 1, 0, 0, 1 ]"). */
struct DocBox {
  std::string id, zekclass, text;
  double x, y, width, height;
  std::string extra;
};
struct DocCord {
  std::string from;
  int outlet;
  std::string to;
  int inlet;
};
std::string patcher_document(juce::Rectangle<int> window, const std::vector<DocBox> &boxes,
                             const std::vector<DocCord> &cords);

/* the screen rectangle of an X window's contents (inside any frame) */
juce::Rectangle<int> x_window_rect(unsigned long window);
/* the window manager's active window (_NET_ACTIVE_WINDOW), 0 when none */
unsigned long x_active_window();
/* the top of the window manager's stacking order, 0 when none */
unsigned long x_top_window();

/* Quits the program as a user does: Ctrl+Q in one of its windows, pressed
   again after a while when the first press went astray (a window manager
   slow to hand over the focus).  True when it then ended. */
bool quit_with_keys(Program &app, unsigned long window);

}  // namespace zektest

#endif
