/* Private: the objects the "#N" lines of a legacy text make while it is
   evaluated.  Such an object waits in the newest-object slot for the box
   line that takes it; one that no box took when the text ends has no
   owner at all, so the text's evaluator frees it.  Main thread; logs
   nest (a text may load another). */
#ifndef ZEK_KERNEL_CREATOR_LOG_H
#define ZEK_KERNEL_CREATOR_LOG_H

#include <vector>

#include "kernel/objects/live_objects.h"

namespace zek {

struct CreatorLog {
  /* text: the message list whose own "#N" lines are logged (not those of
     box texts or of other documents it loads) */
  explicit CreatorLog(const void *text);
  ~CreatorLog();
  CreatorLog(const CreatorLog &) = delete;
  CreatorLog &operator=(const CreatorLog &) = delete;
  /* Frees every object made while this log stood that is still live, is
     not keep (the text's own result) and that placed() does not claim:
     placed() is asked once, with every candidate at hand, so it can look
     at the boxes once for all of them.  Answers keep when it is still
     live after (a box of an unfinished patcher goes with it), else null. */
  void *free_unplaced(const void *keep, void (*placed)(std::vector<void *> &candidates));
  std::vector<LiveRef> made;
  const void *text;
  CreatorLog *outer;
};

/* For the evaluator: a line of text sent to the creator made x. */
void creator_log_note(const void *text, void *x);

}  // namespace zek

#endif
