/* Window placement against faked work areas. */
#include <gtest/gtest.h>

#include "zek/zek_rectplace.h"

namespace {

t_rect s_area = {0, 22, 1440, 850};
t_pt s_asked;
long fake_area(t_pt p, t_rect *area) {
  s_asked = p;
  *area = s_area;
  return 1;
}

struct Placement : ::testing::Test {
  void SetUp() override { rect_set_workarea_source(fake_area); }
  void TearDown() override { rect_set_workarea_source(nullptr); }
};

}  // namespace

TEST_F(Placement, FlagsPlaceByPointAndReference) {
  const t_rect r = {100, 100, 400, 300};
  struct Case {
    double px, py;
    long flags, distance;
    double x, y;
  } cases[] = {
      {-1, -1, 0x40 | 0x80, 0, 100 + 400 - 120, 100 + 300 - 80},  // the navigator's corner
      {600, 200, 0x1 | 0x4, 30, 600 - 60, 230},                   // the palette below the point
      {600, 200, 0x2 | 0x10, 5, 600 - 125, 200 - 40},
      {600, 300, 0x8 | 0x20, 5, 605, 300 - 85},
      {-1, -1, 0x100 | 0x200, 0, 100, 100},
      {600, 200, 0x4 | 0x200, 30, 500, 100},  // top alignment comes after "below"
      {600, 200, 0x200 | 0x80, 0, 500, 100 + 300 - 80},  // bottom alignment last of all
  };
  for (const Case &k : cases) {
    t_rect d = {500, 500, 120, 80};
    rect_positionrect(&r, k.px, k.py, &d, k.flags, k.distance);
    EXPECT_EQ(d.x, k.x) << k.flags;
    EXPECT_EQ(d.y, k.y) << k.flags;
    EXPECT_EQ(d.width, 120);
    EXPECT_EQ(d.height, 80);
  }
  t_rect d = {0, 0, 10, 10};
  rect_positionrect(&r, -1, -1, &d, 0, 0);
  EXPECT_EQ(s_asked.x, 300);  // the work area of the reference's centre
  EXPECT_EQ(s_asked.y, 250);
  rect_positionrect(&r, -1, 400, &d, 0, 0);  // only x at -1: the point stays
  EXPECT_EQ(s_asked.x, -1);
}

TEST_F(Placement, KeptTenPixelsInsideTheWorkArea) {
  const t_rect r = {0, 0, 10, 10};
  t_rect d = {-50, 500, 200, 100};
  rect_positionrect(&r, 5, 5, &d, 0, 0);
  EXPECT_EQ(d.x, 10);
  d = {1400, 840, 200, 100};
  rect_positionrect(&r, 5, 5, &d, 0, 0);
  EXPECT_EQ(d.x, 1440 - 200 - 10);
  EXPECT_EQ(d.y, 22 + 850 - 100 - 10);
  d = {100, 0, 200, 100};
  rect_positionrect(&r, 5, 5, &d, 0, 0);
  EXPECT_EQ(d.y, 32);  // below the menu bar
  d = {-5, 100, 2000, 100};  // wider than the area: the right edge wins
  rect_positionrect(&r, 5, 5, &d, 0, 0);
  EXPECT_EQ(d.x + d.width, 1440 - 10);

  s_area = {-1280, 0, 1280, 1024};  // a display left of the first
  d = {-1300, 10, 100, 100};
  rect_positionrect(&r, -600, 500, &d, 0, 0);
  EXPECT_EQ(d.x, -1270);
  s_area = {0, 22, 1440, 850};
}
