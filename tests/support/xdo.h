/* Window tests play the pointer and keyboard with xdotool, as a user
   would: the X server delivers what the program then sees.  Each step
   answers whether xdotool ran (a failure is also reported to the test, with
   the command), so a test asserts on it: what follows a failed step would
   act on the wrong window.  Points are screen coordinates. */
#ifndef ZEK_TESTS_SUPPORT_XDO_H
#define ZEK_TESTS_SUPPORT_XDO_H

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/message_loop.h"

namespace zektest {

/* runs "xdotool ARGS"; false (and a test failure naming it) when it fails */
[[nodiscard]] inline bool xdotool(const juce::String &args) {
  juce::String command = "xdotool " + args + " >/dev/null 2>&1";
  bool ok = std::system(command.toRawUTF8()) == 0;
  if (!ok) ADD_FAILURE() << "failed: xdotool " << args;
  return ok;
}

/* the same, ending the calling function (void) at a failure */
inline void xdo(const juce::String &args) { ASSERT_TRUE(xdotool(args)); }

/* "x y", as xdotool takes a point */
inline juce::String at(juce::Point<int> p) { return juce::String(p.x) + " " + juce::String(p.y); }

/* the screen point of a point of a component, and of its middle */
inline juce::Point<int> on_screen(const juce::Component *c, juce::Point<int> local) {
  return c->localPointToGlobal(local);
}
inline juce::Point<int> centre_on_screen(const juce::Component *c) { return c->getScreenBounds().getCentre(); }

[[nodiscard]] inline bool move_to(juce::Point<int> p) { return xdotool("mousemove " + at(p)); }
[[nodiscard]] inline bool click_at(juce::Point<int> p, int button = 1) {
  return xdotool("mousemove " + at(p) + " click " + juce::String(button));
}
/* two clicks well inside the toolkit's double-click time, after a pause
   that keeps an earlier click out of the count */
[[nodiscard]] inline bool double_click_at(juce::Point<int> p, int button = 1) {
  return xdotool("mousemove " + at(p) + " sleep 0.5 click --repeat 2 --delay 80 " + juce::String(button));
}
[[nodiscard]] inline bool press_at(juce::Point<int> p, int button = 1) {
  return xdotool("mousemove " + at(p) + " mousedown " + juce::String(button));
}
[[nodiscard]] inline bool release(int button = 1) { return xdotool("mouseup " + juce::String(button)); }

/* keys in xdotool's names, one or more separated by spaces: "Escape",
   "ctrl+q", "Down Down Return" */
[[nodiscard]] inline bool key(const juce::String &keys) { return xdotool("key --delay 40 " + keys); }
[[nodiscard]] inline bool key_down(const juce::String &k) { return xdotool("keydown " + k); }
[[nodiscard]] inline bool key_up(const juce::String &k) { return xdotool("keyup " + k); }
/* text typed character by character */
[[nodiscard]] inline bool type_text(const juce::String &text) {
  return xdotool("type --delay 40 '" + text.replace("'", "'\\''") + "'");
}

/* Input played from a thread while the main thread keeps running the
   toolkit's loop (a modal loop, a menu that must show between two steps).
   Each step is xdotool's arguments, or "sleep N" for N milliseconds.
   Failed steps are counted, not reported: gtest's failures belong to the
   main thread. */
class XdoScript {
 public:
  explicit XdoScript(std::vector<std::string> steps)
      : thread_([this, steps = std::move(steps)] {
          for (const std::string &s : steps) {
            if (s.rfind("sleep ", 0) == 0) {
              std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(s.c_str() + 6)));
              continue;
            }
            std::string cmd = "xdotool " + s + " >/dev/null 2>&1";
            if (std::system(cmd.c_str()) != 0) failed_++;
          }
        }) {}
  ~XdoScript() { join(); }
  /* waits for the last step; the number of steps that failed */
  int join() {
    if (thread_.joinable()) thread_.join();
    return failed_;
  }

 private:
  int failed_ = 0; /* written by the thread, read after the join */
  std::thread thread_;
};

/* the steps of a click at a point, for a script: a pause on each side, so
   that the toolkit sees the press and the release apart */
inline std::vector<std::string> click_steps(juce::Point<int> p, int button = 1) {
  std::string b = std::to_string(button), xy = at(p).toStdString();
  return {"mousemove " + xy, "sleep 150", "mousedown " + b, "sleep 100", "mouseup " + b, "sleep 150"};
}

/* plays the steps and runs the loop until done holds (at most ms); true
   when it held and every step ran */
[[nodiscard]] inline bool play(std::vector<std::string> steps, const std::function<bool()> &done, int ms = 20000) {
  XdoScript script(std::move(steps));
  bool ok = wait_for(done, ms);
  int failed = script.join();
  run_loop(100);
  if (failed) ADD_FAILURE() << failed << " xdotool step(s) failed";
  return (ok || done()) && failed == 0;
}

}  // namespace zektest

#endif
