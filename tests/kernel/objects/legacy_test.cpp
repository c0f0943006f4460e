/*
 * Pins down older calls that keep their state per thread or per kind of thread, and others that
 * give an empty or zero answer. lockout_set returns the previous value, so each check sees what
 * the call before it stored.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/kernel/cords_fixture.h"

TEST(Legacy, LockoutIsKeptPerThread) {
  ConsoleCapture cap;
  EXPECT_EQ(lockout_set(1), 0);
  EXPECT_EQ(lockout_set(1), 1);
  short other = -1;
  // Joining before other is read keeps the two threads from racing on it.
  std::thread([&] { other = lockout_set(1); lockout_set(0); }).join();
  EXPECT_EQ(other, 0); /* another thread's set and restore never touch this one */
  EXPECT_EQ(lockout_set(0x1FF), 1);
  EXPECT_EQ(lockout_set(0), -1); /* the low byte, sign-extended */
}

TEST(Legacy, EventNumbersCountPerKindOfThread) {
  ConsoleCapture cap;
  long main0 = evnum_get(), other0 = -1, other1 = -1;
  std::thread([&] { other0 = evnum_get(); evnum_incr(); other1 = evnum_get(); }).join();
  // Numbers on the other thread start from a separate, higher range.
  EXPECT_GE(other0, 100000);
  EXPECT_EQ(other1, other0 + 1);
  EXPECT_EQ(evnum_get(), main0);
  evnum_incr();
  EXPECT_EQ(evnum_get(), main0 + 1);
}

TEST(Legacy, ExternalErrorsAndAssistanceText) {
  ConsoleCapture cap;
  c_notyet();
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"\xE2\x80\xA2 external object error:",
                                                   "function not yet implemented"}));
  char buf[ZEK_ASSIST_MAX];
  // Filled with x so that the empty result proves a terminator was written.
  memset(buf, 'x', sizeof buf);
  assist_string(3000, 1, 0, 1, 4, buf, 7); /* no string lists are loaded: empty text */
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(getexttime(), 0);
  EXPECT_EQ(clock_getextfmt(), 0);
}

TEST(Legacy, NewinstanceAsksTheCreator) {
  ConsoleCapture cap;
  EXPECT_EQ(newinstance(nullptr, 0, nullptr), nullptr);
  Rec *r = (Rec *)newobject(nullptr);
  EXPECT_EQ(r, nullptr);
}
