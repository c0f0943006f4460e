/* Box and cord notifications posted from a worker thread while the main
   thread frees boxes: the queued notifications run on the main thread and
   skip every box that is gone. */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"

TEST(PatcherNotifyThreads, WorkerNotificationsSkipFreedBoxes) {
  t_object *p = test_patcher();
  RecordingView view(p);
  std::vector<t_jbox *> boxes;
  for (int i = 0; i < 20; i++) boxes.push_back(iobox(p, i * 50, 0, 40, 20));
  std::atomic<bool> go{false};
  std::thread worker([&] {
    while (!go) std::this_thread::yield();
    for (int round = 0; round < 5; round++)
      for (t_jbox *b : boxes) jpatcher_boxnotify((t_jpatcher *)p, b, gensym("hidden"));
  });
  go = true;
  worker.join();
  for (size_t i = 0; i < boxes.size(); i += 2) object_free(boxes[i]);
  view.heard.clear();
  for (int i = 0; i < 200; i++) sched_dequeue();
  EXPECT_EQ(view.count("boxnotify hidden"), 5 * 10) << "only the boxes still there";
  object_free(p);
}
