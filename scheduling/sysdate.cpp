/* Date text: reading "year-month-day hour:minute:second" and formatting a
   record for the user, in the C locale. */
#include "scheduling/systime_internal.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace {
// Converts between date text and t_datetime records: one entry point parses text into a record,
// the other shifts a GMT record to local time and prints it with strftime_l in a C locale that is
// built once and kept.
locale_t c_locale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  return loc;
}
}  // namespace

extern "C" void sysdateformat_strftimetodatetime(const char *text, t_datetime *out) {
  if (!out) return;
  int f[6] = {0, 0, 0, 0, 0, 0};
  // sscanf stops at the first mismatch and the fields it did not reach stay 0, so "2024-3-5" gives
  // 2024, 3, 5 and a time of 0:0:0.
  if (text) sscanf(text, "%d-%d-%d %d:%d:%d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
  out->datetime_year = f[0];
  out->datetime_month = f[1];
  out->datetime_day = f[2];
  out->datetime_hour = f[3];
  out->datetime_minute = f[4];
  out->datetime_second = f[5];
  out->datetime_millisecond = 0;
}

extern "C" void sysdateformat_formatdatetime(const t_datetime *in, long flags, long reserved,
                                             char *out, long size) {
  (void)reserved;
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!in) return;
  long relative = (flags & SYSDATEFORMAT_RELATIVE) ? sysdateformat_relative(in) : 0;
  /* the record is Greenwich Mean Time, shown in the system time zone */
  t_datetime local = *in;
  sysdateformat_adjustfortimezone(&local);
  struct tm tm;
  sysdateformat_datetimetogregorian(&local, &tm);
  const char *format = relative == 1    ? "Today %H:%M"
                       : relative == -1 ? "Yesterday %H:%M"
                                        : "%b %-d, %Y %H:%M";
  char text[128];
  // A result that does not fit gives n = 0, and the user then gets an empty string.
  size_t n = strftime_l(text, sizeof text, format, &tm, c_locale());
  text[n] = 0;
  snprintf(out, (size_t)size, "%s", text);
}
