/* Cord auto-routing: node ids, the open list's tie order, the cord's move
   costs, the straight vertical route, the line-up when the time limit
   runs out (on a simulated clock), and random obstacle fields. */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "zek/zek_astar.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

double g_now;
double g_step;
long g_reads;
// Each read moves the time on by g_step before returning it, so the first read gives one step and
// not 0. The time that passes therefore depends on the number of reads alone, and not on the speed
// of the machine.
double fake_clock() {
  g_reads++;
  return g_now += g_step;
}

// Puts the simulated clock in place for one scope. The counters are reset before it is installed,
// and the destructor takes it out again even when a failed ASSERT leaves the test early.
struct Clock {
  explicit Clock(double step) {
    g_now = 0;
    g_step = step;
    g_reads = 0;
    astar_setclock(fake_clock);
  }
  ~Clock() { astar_setclock(nullptr); }
};

// Returns a flat list of x and y in turn, so n points give 2n numbers, with x at the even places.
std::vector<double> midpoints(t_jpatchline *l) {
  long n = 0;
  t_atom *av = nullptr;
  std::vector<double> out;
  if (object_attr_getvalueof(l, S("midpoints"), &n, &av) == 0)
    for (long i = 0; i < n; i++) out.push_back(atom_getfloat(av + i));
  sysmem_freeptr(av);
  return out;
}

}  // namespace

TEST(Autoroute, NodeIdsAreComputedUnsigned) {
  struct Case {
    long x, y;
    uint32_t id;
  };
  // The low 16 bits of y go above the low 16 bits of x. So -1 becomes 0xFFFF, and x = 0x10001
  // loses its top part and gives the same id as x = 1.
  const Case cases[] = {{0, 0, 0}, {5, 7, 0x70005}, {-1, 0, 0xFFFF}, {0, -1, 0xFFFF0000u}, {-2, -3, 0xFFFDFFFEu},
                        {0x10001, 2, 0x20001}};
  for (const Case &c : cases) EXPECT_EQ(astar_getnodeid(c.x, c.y), c.id) << c.x << "," << c.y;
}

TEST(Autoroute, EqualTotalsPutTheNewestFirst) {
  /* right (1, 0) and down (0, 1) tie at 20; down is inserted later, so it
     is taken first and the path turns right only at the end */
  t_astar *s = astar_new(nullptr, 1500);
  astar_setorthogonal(s, 1);
  ASSERT_EQ(astar_process(s, 0, 0, 1, 1), 0);
  long n = 0;
  int32_t *pts = nullptr;
  ASSERT_EQ(astar_getpath(s, &n, &pts), 0);
  ASSERT_EQ(n, 3);
  // The path is stored as x, y pairs, so entries 2 and 3 are the second of the three nodes: (0,
  // 1), the step down.
  EXPECT_EQ(pts[2], 0);
  EXPECT_EQ(pts[3], 1);
  sysmem_freeptr(pts);
  EXPECT_EQ(astar_process(s, 0, 0, 0, 0), 0) << "the start is the goal";
  astar_getpath(s, &n, &pts);
  EXPECT_EQ(n, 1);
  sysmem_freeptr(pts);
  astar_free(s);
}

TEST(Autoroute, TheCordsMoveCosts) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 30, 30, 30, 30), *b = iobox(p, 300, 300, 30, 30);
  t_jpatchline *l = cord(p, a, 0, b, 0);
  ASSERT_NE(l, nullptr);
  t_astar *s = astar_new((t_object *)l, 1500);
  // The empty braces leave start without a parent, which marks it as the first node; the other two
  // get it as their parent and so count as already moving.
  t_astarnode start = {}, moving = {}, edge = {};
  moving.parent = edge.parent = &start;
  // In the cases below 5 is down, 3 is right and 7 is left.
  moving.direction = edge.direction = 5;
  struct Case {
    t_astarnode *from;
    long x, y, dir, cost;
  };
  /* with no obstacle lists in place only turns and negative cells count */
  start.x = 40, start.y = 40, moving.x = 40, moving.y = 40, edge.x = 0, edge.y = 40;
  const Case cases[] = {
      {&start, 40, 41, 5, 20},   // the first move is a turn
      {&moving, 40, 41, 5, 10},  // straight on
      {&moving, 41, 40, 3, 20},  // a turn
      {&edge, -1, 40, 7, 200},   // a negative cell, and a turn
  };
  for (const Case &c : cases) EXPECT_EQ(jpatchline_movementcost(l, s, c.from, c.x, c.y, c.dir), c.cost) << c.x;
  astar_free(s);
  object_free(p);
}

TEST(Autoroute, StraightBelowGivesOneVerticalLine) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 100, 100, 40, 20), *b = iobox(p, 100, 200, 40, 20);
  t_jpatchline *l = cord(p, a, 0, b, 0);
  ASSERT_NE(l, nullptr);
  t_pt s;
  jpatchline_getstartpoint(l, &s);
  ASSERT_EQ(jpatchline_route(l), 0);
  std::vector<double> m = midpoints(l);
  // Even places hold x. An empty list passes as well, since a cord without midpoints is already a
  // straight line.
  for (size_t i = 0; i < m.size(); i += 2) EXPECT_EQ(m[i], s.x) << i;
  object_free(p);
}

TEST(Autoroute, RunningOutOfTimeLinesTheCordUp) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 100, 300, 40, 20), *b = iobox(p, 400, 50, 40, 20);
  // The twin has the same two ends, so lining it up gives the shape the timed-out cord should
  // have. The patcher may refuse a second equal cord, hence the test for null further down.
  t_jpatchline *l = cord(p, a, 0, b, 0), *twin = cord(p, a, 0, b, 0);
  ASSERT_NE(l, nullptr);
  {
    // One read moves the time on by 2000 ms, enough to use up the limit almost at once, so the
    // search has to give up within three reads.
    Clock clock(2000);
    EXPECT_EQ(jpatchline_route(l), -1);
    EXPECT_LE(g_reads, 3);
  }
  if (twin) {
    jpatchline_lineup(twin);
    EXPECT_EQ(midpoints(l), midpoints(twin));
  }
  EXPECT_EQ(midpoints(l).size(), 8u) << "upward: the four-point shape";
  object_free(p);
}

TEST(Autoroute, RandomFieldsEndWithinTheLimit) {
  // A fixed seed gives the same fields on each run, so a failing field number can be looked at
  // again.
  std::mt19937 rng(26);
  std::uniform_real_distribution<double> pos(0, 600);
  for (int field = 0; field < 12; field++) {
    t_object *p = test_patcher();
    for (int i = 0; i < 25; i++) iobox(p, pos(rng), pos(rng), 20 + pos(rng) / 10, 20);
    t_jbox *a = iobox(p, pos(rng), pos(rng), 40, 20), *b = iobox(p, pos(rng), pos(rng), 40, 20);
    t_jpatchline *l = cord(p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    Clock clock(1);  // one simulated millisecond per node taken
    t_zek_err err = jpatchline_route(l);
    // At 1 ms per read, a 1500 ms limit allows about 1500 reads; the bound leaves room for two
    // more.
    EXPECT_LE(g_reads, 1502) << field;
    std::vector<double> got = midpoints(l);
    // A search may fail in a crowded field, and that is accepted. The midpoints must then equal
    // those of a fresh line-up.
    if (err) {
      jpatchline_lineup(l);
      EXPECT_EQ(got, midpoints(l)) << "a failed search leaves the line-up, field " << field;
    } else {
      t_pt s, e;
      jpatchline_getstartpoint(l, &s);
      jpatchline_getendpoint(l, &e);
      if (!got.empty()) {
        // The first midpoint lies straight below or above the start and the last one likewise for
        // the end, so the cord leaves and arrives vertically.
        EXPECT_EQ(got.front(), s.x) << field;
        EXPECT_EQ(got[got.size() - 2], e.x) << field;
        // Compares each point with the one before it: one coordinate must be equal, so a segment
        // is either horizontal or vertical.
        for (size_t i = 2; i + 1 < got.size(); i += 2)
          EXPECT_TRUE(got[i] == got[i - 2] || got[i + 1] == got[i - 1]) << "orthogonal, field " << field;
      }
    }
    object_free(p);
  }
}
