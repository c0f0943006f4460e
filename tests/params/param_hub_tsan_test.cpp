/* The host's thread and the main thread at once: the host lists, reads,
   automates and ticks the parameters while the main thread adds and
   deletes boxes and gathers and swaps.  Under ThreadSanitizer this must
   run without a report; anywhere it must end with every record in its
   place. */
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/hub_fixture.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

#if defined(__SANITIZE_THREAD__)
constexpr int kSeconds = 10;
#else
constexpr int kSeconds = 2;
#endif

class HubThreads : public HubTest {
 protected:
  ParamBox *voice(int n) {
    std::string name = "v" + std::to_string(n);
    ParamBox *b = param(name.c_str(), n % 5);
    /* the host's thread counts as the scheduler's: outputs move to the main thread */
    object_attr_setlong(b, S("_parameter_defer"), 1);
    object_attr_setfloat(b, S("_parameter_tempogate"), 0);
    return b;
  }
};

TEST_F(HubThreads, HostCallsWhileBoxesComeAndGo) {
  std::vector<ParamBox *> boxes;
  int made = 0;
  for (; made < 8; made++) boxes.push_back(voice(made));
  gather();
  swap();
  t_object *x = hub();
  param_hub_setsr(x, 48000);
  std::atomic<bool> stop{false};
  std::atomic<long> calls{0};
  std::thread host([&] {
    long slot = systhread_timerstacksetup();
    long i = 0;
    while (!stop.load()) {
      long n = 0;
      object_method(x, S("getparamcount"), &n);
      for (long k = 0; k < n; k++) {
        const char *text = nullptr;
        float v = 0;
        object_method(x, S("getparamname"), k, &text);
        object_method(x, S("getparamvalue"), k, &v);
        param_hub_getparamvaluestring(x, k, 64, &text);
        param_hub_setautomationvalue(x, k, (double)((i + k) % 128), 0, (double)(i % 3) * 64, 0);
      }
      param_hub_tick(x);
      calls.fetch_add(1);
      i++;
    }
    systhread_timerstackcleanup(slot);
  });
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kSeconds);
  double now = 0;
  while (std::chrono::steady_clock::now() < end) {
    tick_at(now += 1);
    if (boxes.size() > 4 && made % 3 == 0) {
      object_free(boxes.front());
      boxes.erase(boxes.begin());
    }
    boxes.push_back(voice(made++));
    gather();
    swap();
    run_queue();
  }
  stop.store(true);
  host.join();
  /* the queue takes a share a tick: let it drain */
  for (int k = 0; k < 50; k++) tick_at(now += 1);
  EXPECT_GT(calls.load(), 0);
  gather();
  swap();
  EXPECT_EQ(count(), (long)boxes.size()) << "every live box indexed, every deleted one gone";
  for (ParamBox *b : boxes)
    if (rec(b)->parameter_index < 0)
      ADD_FAILURE() << rec(b)->parameter_longname->s_name << " bogus " << rec(b)->parameter_bogus << " init " << (int)rec(b)->initialized << " vis " << (int)rec(b)->parameter_invisible;
}

}  // namespace
