/* Private helpers shared by the built-in box classes. */
#ifndef ZEK_BUILTINS_BUILTINS_H
#define ZEK_BUILTINS_BUILTINS_H

#include <climits>
#include <cstdarg>
#include <cstdio>

#include "kernel/objects/method_cast.h"
#include "zek/zek.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace builtins {

enum { ASSIST_INLET = 1, ASSIST_OUTLET = 2 };

/* Assistance texts go into the caller's ZEK_ASSIST_MAX-byte buffer. */
inline void assist_write(char *dst, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
inline void assist_write(char *dst, const char *fmt, ...) {
  if (!dst) return;
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(dst, ZEK_ASSIST_MAX, fmt, ap);
  va_end(ap);
}

/* Truncation toward zero that never traps on out-of-range values. */
inline t_atom_long trunc_long(double d) {
  if (!(d == d)) return 0;
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return (t_atom_long)d;
}

}  // namespace builtins

#endif
