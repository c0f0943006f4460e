/* Test helper: records every posted line (kind and text) while alive. */
#ifndef ZEK_TESTS_CONSOLE_CAPTURE_H
#define ZEK_TESTS_CONSOLE_CAPTURE_H

#include <mutex>
#include <string>
#include <vector>

#include "kernel/text/console_sink.h"

/* text is a copy of the posted characters, but obj is just the pointer as posted: storing it does
   not keep the object alive. */
struct PostedLine {
  t_object *obj;
  long kind;
  std::string text;
};

class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  std::vector<PostedLine> lines();
  std::vector<std::string> texts();
  void clear();

 private:
  /* Static so that it fits a plain function pointer; data carries the instance. */
  static void record(void *data, t_object *obj, long kind, const char *text);
  std::mutex mutex_;
  std::vector<PostedLine> lines_;
};

#endif
