/* Wall-clock time and calendar dates.  System seconds count local time
   from 1904 in 32 bits; the calendar itself is computed in 64 bits so that
   every date of that range converts exactly. */
#include "scheduling/systime_internal.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace {
std::atomic<systime_nowfn> g_nowfn{nullptr};
const auto g_start = std::chrono::steady_clock::now();

/* Local offset from UTC at the given instant, in seconds. */
int64_t local_offset(int64_t utc) {
  time_t t = (time_t)utc;
  struct tm lt;
  if (!localtime_r(&t, &lt)) return 0;
  return (int64_t)lt.tm_gmtoff;
}

// Turns days since 1 January 1970 into a date. Adding 719468 moves day 0 to 1 March of year 0, so
// a leap day ends its year and needs no special case. Day 0 gives era 4, doe 135080, yoe 369, doy
// 306 and mp 10, which is 1 January 1970.
void civil_from_days(int64_t z, long *y, long *m, long *d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t dd = doy - (153 * mp + 2) / 5 + 1;
  // mp counts from March, so 10 and 11 are January and February, which belong to the next calendar
  // year.
  const int64_t mm = mp < 10 ? mp + 3 : mp - 9;
  *y = (long)(yoe + era * 400 + (mm <= 2));
  *m = (long)mm;
  *d = (long)dd;
}

// Rounds towards minus infinity, where plain division rounds towards zero: -1 by 86400 gives -1,
// not 0.
int64_t floordiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

/* Fills a record from seconds counted in the record's own zone. */
void fill_from_zoneseconds(int64_t secs, t_datetime *out) {
  int64_t days = floordiv(secs, 86400);
  // Within 0..86399 even before 1970: second -1 is day -1 with 86399 left, so 31 December 1969,
  // 23:59:59.
  int64_t rest = secs - days * 86400;
  civil_from_days(days, &out->datetime_year, &out->datetime_month, &out->datetime_day);
  out->datetime_hour = (long)(rest / 3600);
  out->datetime_minute = (long)(rest / 60 % 60);
  out->datetime_second = (long)(rest % 60);
  out->datetime_millisecond = 0;
}

int64_t zoneseconds_of(const t_datetime *in) {
  /* months outside 1..12 carry into the year, as the C library would */
  int64_t y = in->datetime_year, m = in->datetime_month - 1;
  // y must take its carry before m is reduced, since both lines work from the same m. Month 13 of
  // 2023 has m 12, which carries 1 and leaves 0: January 2024.
  y += floordiv(m, 12);
  m -= floordiv(m, 12) * 12;
  // The day is added as a distance from the first of the month, so day 0 or day 32 runs into the
  // neighbouring month.
  int64_t days = systime_days_from_civil(y, (unsigned)(m + 1), 1) + (in->datetime_day - 1);
  return days * 86400 + (int64_t)in->datetime_hour * 3600 + (int64_t)in->datetime_minute * 60 +
         in->datetime_second;
}
}  // namespace

void systime_setnowsource(systime_nowfn fn) { g_nowfn.store(fn); }

int64_t systime_now_utc() {
  // Loaded once, so the pointer tested is the pointer called even if the source changes meanwhile.
  if (systime_nowfn fn = g_nowfn.load()) return fn();
  return (int64_t)time(nullptr);
}

// The inverse of civil_from_days, with the same March-based year: 1 January 1970 is taken as month
// 10 of 1969 and gives 0.
int64_t systime_days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool systime_isleapyear(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

long systime_daysinmonth(long year, long month) {
  static const long kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return (month == 2 && systime_isleapyear(year)) ? 29 : kDays[month - 1];
}

int64_t sysdateformat_datetimetoutc(const t_datetime *in) { return zoneseconds_of(in); }

extern "C" long systime_ticks(void) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now() - g_start).count();
  // Sixtieths of a second since start-up. Multiplying first keeps the part of a second, so 500 ms
  // gives 30.
  return (long)(ns * 60 / 1000000000);
}

// Derived from whole ticks, so the value moves in steps of 16 or 17 ms: 0, 16, 33, 50.
extern "C" long systime_ms(void) { return (long)(systime_ticks() * 16.666666666666668); }

extern "C" t_systime_seconds systime_seconds(void) {
  int64_t utc = systime_now_utc();
  return (t_systime_seconds)(uint64_t)(utc + local_offset(utc) + SYSTIME_EPOCH_OFFSET);
}

extern "C" void systime_datetime(t_datetime *out) {
  if (!out) return;
  int64_t utc = systime_now_utc();
  fill_from_zoneseconds(utc + local_offset(utc), out);
}

extern "C" void systime_secondstodate(t_systime_seconds secs, t_datetime *out) {
  if (!out) return;
  fill_from_zoneseconds((int64_t)secs - SYSTIME_EPOCH_OFFSET, out);
}

extern "C" t_systime_seconds systime_datetoseconds(const t_datetime *in) {
  if (!in) return 0;
  return (t_systime_seconds)(uint64_t)(zoneseconds_of(in) + SYSTIME_EPOCH_OFFSET);
}

// Works in place, reading the record as UTC and writing it back as local time. A second call adds
// the offset again, and the milliseconds end as 0.
extern "C" void sysdateformat_adjustfortimezone(t_datetime *in) {
  if (!in) return;
  int64_t utc = zoneseconds_of(in);
  fill_from_zoneseconds(utc + local_offset(utc), in);
}

extern "C" void sysdateformat_datetimetogregorian(const t_datetime *in, struct tm *out) {
  if (!in || !out) return;
  *out = tm{};
  out->tm_year = (int)(in->datetime_year - 1900);
  out->tm_mon = (int)(in->datetime_month - 1);
  out->tm_mday = (int)in->datetime_day;
  out->tm_hour = (int)in->datetime_hour;
  out->tm_min = (int)in->datetime_minute;
  out->tm_sec = (int)in->datetime_second;
  int64_t days = floordiv(zoneseconds_of(in), 86400);
  // days % 7 lies in -6..6, and adding 11 makes it positive: day 0 gives 4, and day -1 gives 3, a
  // Wednesday.
  out->tm_wday = (int)(((days % 7) + 11) % 7); /* 1970-01-01 was a Thursday */
  out->tm_yday = (int)(days - systime_days_from_civil(in->datetime_year, 1, 1));
  out->tm_isdst = -1;
}

extern "C" void sysdateformat_gregoriantodatetime(const struct tm *in, t_datetime *out) {
  if (!in || !out) return;
  out->datetime_year = in->tm_year + 1900L;
  out->datetime_month = in->tm_mon + 1L;
  out->datetime_day = in->tm_mday;
  out->datetime_hour = in->tm_hour;
  out->datetime_minute = in->tm_min;
  out->datetime_second = in->tm_sec;
  out->datetime_millisecond = 0;
}

// Takes a UTC record and answers by local date: 1 for today, -1 for yesterday, 0 for any other day
// or for null.
extern "C" long sysdateformat_relative(const t_datetime *in) {
  if (!in) return 0;
  t_datetime local = *in;
  sysdateformat_adjustfortimezone(&local);
  t_datetime now;
  systime_datetime(&now);
  int64_t then_day = systime_days_from_civil(local.datetime_year, (unsigned)local.datetime_month,
                                             (unsigned)local.datetime_day);
  int64_t now_day = systime_days_from_civil(now.datetime_year, (unsigned)now.datetime_month,
                                            (unsigned)now.datetime_day);
  if (then_day == now_day) return 1;
  if (then_day + 1 == now_day) return -1;
  return 0;
}
