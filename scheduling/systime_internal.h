/* System time and dates, the parts other modules and tests reach but
   plug-ins do not. */
#ifndef ZEK_SCHEDULING_SYSTIME_INTERNAL_H
#define ZEK_SCHEDULING_SYSTIME_INTERNAL_H

#include <ctime>
#include <cstdint>

#include "zek/zek.h"

/* Seconds between 1 January 1904 and 1 January 1970. */
constexpr int64_t SYSTIME_EPOCH_OFFSET = 2082844800;

/* Where "now" comes from, in seconds since 1970 (UTC); null restores the
   system clock.  Lets tests fix the calendar. */
using systime_nowfn = int64_t (*)();
void systime_setnowsource(systime_nowfn fn);
int64_t systime_now_utc();

/* Calendar arithmetic over the proleptic Gregorian calendar; valid far
   beyond the range of system seconds. */
int64_t systime_days_from_civil(int64_t y, unsigned m, unsigned d);
bool systime_isleapyear(long year);
long systime_daysinmonth(long year, long month);

/* The record read as Greenwich Mean Time, as seconds since 1970. */
int64_t sysdateformat_datetimetoutc(const t_datetime *in);

extern "C" {
long sysdateformat_relative(const t_datetime *in);
void sysdateformat_adjustfortimezone(t_datetime *in);
void sysdateformat_datetimetogregorian(const t_datetime *in, struct tm *out);
void sysdateformat_gregoriantodatetime(const struct tm *in, t_datetime *out);
}

#endif
