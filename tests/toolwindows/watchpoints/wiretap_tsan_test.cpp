/* 100,000 watched messages sent as the scheduler sends them (inside the
   timer region, from a thread of their own) while the main thread redraws
   the Watchpoints window's row, reads its cells, and removes the
   watchpoint halfway: the sanitizer reports nothing and the row hears of
   the messages on the main thread only. */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/scheduling/sched_fixture.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "tests/toolwindows/dataview_fixture.h"
#include "toolwindows/watchpoints/wiretap_private.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_outlet.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

class OffMainThread : public dvtest::RecordingComponent {
 public:
  OffMainThread() : RecordingComponent(nullptr) {}
  std::atomic<long> elsewhere{0}, redraws{0};
  void handleNotification(t_jdataview *, t_symbol *name, void *) override {
    if (!systhread_ismainthread()) elsewhere++;
    if (name == gensym("rowchanged") || name == gensym("1cellchanged")) redraws++;
  }
};
OffMainThread *s_component;
zek::DataViewComponentIface *make_component(t_jdataview *, t_object *) { return s_component; }

class WatchedFromTheScheduler : public SchedTest {};

TEST_F(WatchedFromTheScheduler, WhileTheWindowRedrawsAndTheWatchpointGoes) {
  t_object *patcher = test_patcher();
  wiretap_initclass();
  t_jbox *a = iobox(patcher, 10, 10, 40, 20, 1, 1, "a");
  t_jbox *b = iobox(patcher, 10, 80, 40, 20, 1, 0, "b");
  t_jpatchline *line = cord(patcher, a, 0, b, 0);
  ASSERT_TRUE(line);
  object_method(line, S("addwiretap"), (void *)0, (void *)1);
  auto *w = (t_wiretap *)line->wiretap;
  ASSERT_TRUE(w);
  s_component = new OffMainThread;
  zek::dataview_setcomponentfactory(make_component);
  tapcontroller_show();
  t_tapviewer *v = tapviewer_instance();
  ASSERT_TRUE(v);
  jdataview_patchervis(v->dv, nullptr);

  constexpr long N = 100000, BATCH = 100;
  std::atomic<long> sent{0}, ticks{0};
  std::thread scheduler([&] {
    for (long i = 0; i < N; i += BATCH) {
      /* halfway, the row must have redrawn once, however the threads ran */
      if (i == N / 2)
        for (long t0 = ticks.load(); s_component->redraws.load() == 0 && ticks.load() < t0 + 1000;)
          std::this_thread::yield();
      critical_enter(nullptr);
      for (long k = 0; k < BATCH; k++) outlet_int(line->outlet, i + k);
      critical_exit(nullptr);
      sent += BATCH;
    }
  });
  bool removed = false;
  double now = 0;
  char text[256];
  while (sent.load() < N) {
    now += 1;
    tick_at(now);
    ticks++;
    if (!removed) {
      void *row = jdataview_id2row(v->dv, 0);
      for (const char *col : {"value", "count", "history"}) jdataview_getcelltext(v->dv, S(col), row, text, sizeof text);
      if (sent.load() > N / 2) {
        object_method(line, S("removewiretap"));
        removed = true;
      }
    }
  }
  scheduler.join();
  if (!removed) object_method(line, S("removewiretap"));
  for (int i = 0; i < 5; i++) tick_at(now += 1);
  EXPECT_EQ(line->wiretap, nullptr);
  EXPECT_EQ(jdataview_getnumrows(v->dv), 0);
  EXPECT_EQ(s_component->elsewhere.load(), 0);
  EXPECT_GT(s_component->redraws.load(), 0);
  EXPECT_LT(s_component->redraws.load(), N / 10) << "redraws are coalesced, not one a message";
  jdataview_patcherinvis(v->dv, nullptr);
  object_free(tapcontroller_instance());
  delete s_component;
  object_free(patcher);
  iobox_log().clear();
}

}  // namespace
