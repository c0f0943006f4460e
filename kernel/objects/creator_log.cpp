/*
 * Records what evaluating a text makes, then frees what nobody took. Constructing a log pushes it
 * on a per-thread stack and destroying it pops it, so logs must end in the reverse order of their
 * making. Notes reach the innermost log only, and count only when its text matches.
 */
#include "kernel/objects/creator_log.h"

#include "zek/zek.h"

namespace zek {
namespace {
thread_local CreatorLog *t_log;
}

CreatorLog::CreatorLog(const void *t) : text(t), outer(t_log) { t_log = this; }
CreatorLog::~CreatorLog() { t_log = outer; }

void creator_log_note(const void *text, void *x) {
  if (!t_log || !x || t_log->text != text) return;
  LiveRef r;
  r.set(x);
  if (r.obj) t_log->made.push_back(r);
}

void *CreatorLog::free_unplaced(const void *keep, void (*placed)(std::vector<void *> &candidates)) {
  LiveRef kept;
  if (keep) kept.set((void *)keep);
  /* judged before any is freed: freeing one may free others with it */
  std::vector<void *> candidates;
  for (const LiveRef &r : made) {
    void *x = r.get();
    if (x && x != keep) candidates.push_back(x);
  }
  made.clear();
  if (candidates.empty()) return kept.get();
  // Live references again: freeing one orphan may take a later one along, whose reference then
  // reads null and is skipped.
  std::vector<LiveRef> orphans;
  placed(candidates);
  for (void *x : candidates) {
    LiveRef r;
    r.set(x);
    orphans.push_back(r);
  }
  for (const LiveRef &r : orphans) {
    void *x = r.get();
    if (!x) continue;
    t_symbol *binding = gensym("#P");
    // The "#P" binding and the newest slot must not keep pointing at the object about to go.
    if (binding->s_thing == (t_object *)x) binding->s_thing = nullptr;
    if (g_zek_newest == (t_object *)x) g_zek_newest = nullptr;
    object_free(x);
  }
  return kept.get();
}

}  // namespace zek
