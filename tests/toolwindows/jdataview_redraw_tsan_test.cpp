/* Redraw requests from four threads while the main thread appends, sorts
   and deletes rows: every request arrives once on the main thread, naming
   a row that is there or asking to redraw everything. */
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "tests/scheduling/sched_fixture.h"
#include "tests/toolwindows/dataview_fixture.h"

namespace {

/* counts what arrives and checks each cell against the table of the moment */
class CheckingComponent : public dvtest::RecordingComponent {
 public:
  // Passes no client on to the base, as this component checks notices itself instead of logging
  // them.
  CheckingComponent() : RecordingComponent(nullptr) {}
  // Plain counters are enough as long as notices arrive on the main thread, which elsewhere
  // verifies. bad counts notices that don't fit the table.
  long cells = 0, rows = 0, all = 0, bad = 0, elsewhere = 0;
  void handleNotification(t_jdataview *dv, t_symbol *name, void *data) override {
    if (!systhread_ismainthread()) elsewhere++;
    std::string n = name->s_name;
    auto *d = (t_celldesc *)data;
    if (n == "1cellchanged" || n == "rowchanged") {
      (n == "rowchanged" ? rows : cells)++;
      // The index must be valid at the moment of arrival, since the rows may have changed since
      // the request was made.
      if (!d || d->row < 0 || d->row >= jdataview_getnumrows(dv) || !jdataview_id2row(dv, d->row)) bad++;
      if (n == "1cellchanged" && jdataview_id2colname(dv, d->col) != gensym("a")) bad++;
    } else if (n == "cellschanged") {
      all++;
    }
  }
};

// The factory is a plain function with no way to carry state, so it finds the checker here. The
// checker lives on the test's stack and must outlast the data view.
CheckingComponent *s_checker;
zek::DataViewComponentIface *make_checker(t_jdataview *, t_object *) { return s_checker; }

class Redraws : public SchedTest {};

TEST_F(Redraws, FromFourThreadsWhileTheMainThreadChangesTheRows) {
  enum { THREADS = 4, CALLS = 100000, POOL = 64 };
  jdataview_initclass();
  CheckingComponent checker;
  s_checker = &checker;
  zek::dataview_setcomponentfactory(make_checker);
  t_jdataview *dv = jdataview_new();
  dvtest::FullClient *client = dvtest::new_full(dv);
  t_jcolumn *a = jdataview_addcolumn(dv, gensym("a"), nullptr, 0);
  jcolumn_setnumeric(a, 1);
  jdataview_patchervis(dv, nullptr);
  // Sized once and never resized, because the threads and the data view hold the addresses of its
  // rows.
  std::vector<dvtest::Row> pool(POOL);
  // Values repeat within 0 to 12, so sorts meet many ties: rows 0 and 13 both get 0.
  for (int i = 0; i < POOL; i++) pool[(size_t)i] = {std::to_string(i), "", (float)(i * 7 % 13)};
  std::vector<bool> in(POOL, false);

  std::atomic<int> running{THREADS};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; t++)
    threads.emplace_back([&, t] {
      std::minstd_rand rng((unsigned)t + 1);
      for (int i = 0; i < CALLS; i++) {
        // Picks a row whether or not it is in the table just then. A missing one should come back
        // as a cellschanged.
        dvtest::Row *r = &pool[rng() % POOL];
        if (i & 1) jdataview_redrawrow(dv, r);
        else jdataview_redrawcell(dv, gensym("a"), r);
      }
      running--;
    });

  std::minstd_rand rng(99);
  long steps = 0;
  // Runs until the threads are done, but at least 100 steps even if they finish early.
  while (running.load() > 0 || steps < 100) {
    size_t k = rng() % POOL;
    if (!in[k]) jdataview_addrow(dv, &pool[k]);
    else jdataview_deleterow(dv, &pool[k]);
    in[k] = !in[k];
    // Sorts on every 16th step, switching direction every 32: steps 0 and 16 pass 0, steps 32 and
    // 48 pass 32.
    if (steps % 16 == 0) jdataview_sort(dv, gensym("a"), (long)(steps & 32));
    test_tick();
    steps++;
  }
  for (std::thread &t : threads) t.join();
  // Drains what is still queued. The limit on ticks makes a lost request fail the count below
  // instead of hanging the test.
  for (int i = 0; i < 100000 && checker.cells + checker.rows + checker.all < (long)THREADS * CALLS; i++) test_tick();

  EXPECT_EQ(checker.cells + checker.rows + checker.all, (long)THREADS * CALLS);
  EXPECT_EQ(checker.bad, 0);
  EXPECT_EQ(checker.elsewhere, 0);
  // Without at least one narrow notice, bad would be 0 without having checked anything.
  EXPECT_GT(checker.cells + checker.rows, 0);
  object_free(dv);
  object_free(&client->ob);
  dvtest::take();
}

}  // namespace
