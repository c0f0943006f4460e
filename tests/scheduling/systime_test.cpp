/* System time and dates: conversions over the whole 32-bit range, date
   text in a fixed zone and a fixed "now". */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "scheduling/systime_internal.h"

namespace {
// The tests assign this before they read the clock or format a date, since fixed_now returns
// whatever it holds at the time of the call. Moving "now" needs no new call to
// systime_setnowsource.
int64_t g_now;
int64_t fixed_now() { return g_now; }

int64_t utc_of(long y, long mo, long d, long h, long mi, long s) {
  t_datetime dt{y, mo, d, h, mi, s, 0};
  return sysdateformat_datetimetoutc(&dt);
}

class SysTime : public ::testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    // This zone has offset zero and no daylight saving rule, so results don't depend on the
    // machine. tzset has to follow each change to TZ for the C library to take it up.
    setenv("TZ", "UTC0", 1);
    tzset();
    systime_setnowsource(fixed_now);
  }
  void TearDown() override {
    systime_setnowsource(nullptr);
    unsetenv("TZ");
    tzset();
  }
  // The buffer starts with a known text so that a call that writes nothing can be told apart. The
  // size is passed on as given and must not exceed the 64 bytes of buf.
  std::string format(t_datetime dt, long flags, long size = 64) {
    char buf[64] = "unchanged";
    sysdateformat_formatdatetime(&dt, flags, 0, buf, size);
    return buf;
  }
};

struct SecondsCase {
  t_systime_seconds secs;
  t_datetime date;
};
// The seconds count from the start of 1904. Offset 59 days is 29 February because January and 28
// days of February come before it. From 1904 to 1970 there are 66 years with 17 leap days, 24107
// days or 2082844800 seconds. The last row is the largest 32-bit value.
const SecondsCase kSeconds[] = {
    {0u, {1904, 1, 1, 0, 0, 0, 0}},
    {59u * 86400u, {1904, 2, 29, 0, 0, 0, 0}},
    {2082844800u, {1970, 1, 1, 0, 0, 0, 0}},
    {3034627200u, {2000, 2, 29, 0, 0, 0, 0}},
    {3281168229u, {2007, 12, 22, 11, 37, 9, 0}},
    {4294967295u, {2040, 2, 6, 6, 28, 15, 0}},
};
}  // namespace

TEST_F(SysTime, SecondsAndDatesConvertBothWaysOverTheWholeRange) {
  for (const SecondsCase &c : kSeconds) {
    // Every field starts at 9, a value the millisecond check would reject, so a field left
    // unwritten shows up.
    t_datetime d{9, 9, 9, 9, 9, 9, 9};
    systime_secondstodate(c.secs, &d);
    EXPECT_EQ(d.datetime_year, c.date.datetime_year) << c.secs;
    EXPECT_EQ(d.datetime_month, c.date.datetime_month) << c.secs;
    EXPECT_EQ(d.datetime_day, c.date.datetime_day) << c.secs;
    EXPECT_EQ(d.datetime_hour, c.date.datetime_hour) << c.secs;
    EXPECT_EQ(d.datetime_minute, c.date.datetime_minute) << c.secs;
    EXPECT_EQ(d.datetime_second, c.date.datetime_second) << c.secs;
    EXPECT_EQ(d.datetime_millisecond, 0) << c.secs;
    EXPECT_EQ(systime_datetoseconds(&c.date), c.secs);
  }
  EXPECT_EQ(systime_datetoseconds(nullptr), 0u);
  systime_secondstodate(0, nullptr); /* ignored */
}

TEST_F(SysTime, NowCountsLocalTimeFrom1904) {
  g_now = utc_of(2008, 3, 5, 14, 7, 9);
  EXPECT_EQ(systime_seconds(), 3287570829u);
  setenv("TZ", "EST5", 1);
  tzset();
  // EST5 lies five hours west of UTC: the same instant reads 18000 seconds less, and 14:07 becomes
  // 09:07 on the same day.
  EXPECT_EQ(systime_seconds(), 3287570829u - 5 * 3600);
  t_datetime d;
  systime_datetime(&d);
  EXPECT_EQ(d.datetime_hour, 9);
  EXPECT_EQ(d.datetime_day, 5);
}

TEST_F(SysTime, ReadsDateText) {
  t_datetime d;
  sysdateformat_strftimetodatetime("2008-03-05 14:07:09", &d);
  EXPECT_EQ(d.datetime_year, 2008);
  EXPECT_EQ(d.datetime_month, 3);
  EXPECT_EQ(d.datetime_day, 5);
  EXPECT_EQ(d.datetime_hour, 14);
  EXPECT_EQ(d.datetime_minute, 7);
  EXPECT_EQ(d.datetime_second, 9);
  EXPECT_EQ(d.datetime_millisecond, 0);
  // d still holds the fields of the previous text, so the zeros below show that parts missing from
  // the text are cleared, not kept.
  sysdateformat_strftimetodatetime("1999-12", &d);
  EXPECT_EQ(d.datetime_month, 12);
  EXPECT_EQ(d.datetime_day, 0);
  EXPECT_EQ(d.datetime_second, 0);
}

TEST_F(SysTime, FormatsRelativeDaysAcrossMonthsYearsAndLeapYears) {
  struct Case {
    int64_t now;
    t_datetime date;
    const char *text;
  };
  // Days are compared by calendar date, not by elapsed hours: 23:59 seen at midnight one minute
  // later is already "Yesterday". On 1 March 2008, 28 February is two days back because of the
  // leap day, while in 2100, which has none, it is one day back.
  const Case cases[] = {
      {utc_of(2009, 1, 1, 12, 0, 0), {2008, 12, 31, 10, 5, 0, 0}, "Yesterday 10:05"},
      {utc_of(2009, 1, 1, 12, 0, 0), {2009, 1, 1, 8, 0, 0, 0}, "Today 08:00"},
      {utc_of(2008, 3, 1, 12, 0, 0), {2008, 2, 28, 10, 0, 0, 0}, "Feb 28, 2008 10:00"},
      {utc_of(2008, 3, 1, 12, 0, 0), {2008, 2, 29, 10, 0, 0, 0}, "Yesterday 10:00"},
      {utc_of(2100, 3, 1, 12, 0, 0), {2100, 2, 28, 10, 0, 0, 0}, "Yesterday 10:00"},
      {utc_of(2000, 3, 1, 0, 0, 0), {2000, 2, 29, 23, 59, 0, 0}, "Yesterday 23:59"},
      {utc_of(2008, 5, 1, 12, 0, 0), {2008, 4, 30, 0, 0, 0, 0}, "Yesterday 00:00"},
      {utc_of(2008, 5, 1, 12, 0, 0), {2008, 3, 31, 0, 0, 0, 0}, "Mar 31, 2008 00:00"},
  };
  for (const Case &c : cases) {
    g_now = c.now;
    EXPECT_EQ(format(c.date, SYSDATEFORMAT_RELATIVE), c.text);
  }
  // This is the same date and "now" as the first case, so the full date comes from the missing
  // flag alone.
  g_now = utc_of(2009, 1, 1, 12, 0, 0);
  EXPECT_EQ(format({2008, 12, 31, 10, 5, 0, 0}, 0), "Dec 31, 2008 10:05");
}

TEST_F(SysTime, FormatShowsTheSystemZoneAndCutsToSize) {
  setenv("TZ", "EST5", 1);
  tzset();
  g_now = utc_of(2008, 3, 6, 12, 0, 0);
  EXPECT_EQ(format({2008, 3, 5, 14, 7, 9, 0}, 0), "Mar 5, 2008 09:07");
  /* 02:00 GMT on the 6th is still the 5th in the zone: yesterday */
  EXPECT_EQ(format({2008, 3, 6, 2, 0, 0, 0}, SYSDATEFORMAT_RELATIVE), "Yesterday 21:00");
  // The size includes the terminator: 6 leaves room for the five characters of "Mar 5".
  EXPECT_EQ(format({2008, 3, 5, 14, 7, 9, 0}, 0, 6), "Mar 5");
  // With size 0 not even a terminator is written, so the initial text of the buffer survives.
  EXPECT_EQ(format({2008, 3, 5, 14, 7, 9, 0}, 0, 0), "unchanged");
}
