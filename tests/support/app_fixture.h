/* Test helper for the shell: a receiver that logs what reaches it, bound
   to a name, and a fake toolkit (timer, dispatch, quit) the shell runs on. */
#ifndef ZEK_TESTS_APP_FIXTURE_H
#define ZEK_TESTS_APP_FIXTURE_H

#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "zek/zek.h"

/* Logs "int 1", "float 2.5", "macintosh" ... for each message. */
struct Recorder {
  t_object ob;
  std::vector<std::string> *log;
};
Recorder *recorder_new(std::vector<std::string> *log);

struct FakeToolkit {
  struct Timer {
    double first, interval;
    bool live;
  };
  std::vector<Timer> timers;
  int quits = 0;
  std::function<long()> dispatch; /* default: ends the loop */
  FakeToolkit();
  ~FakeToolkit();
  int live_timers() const;
};

#endif
