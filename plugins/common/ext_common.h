/* Support code every plug-in carries: its own pointer to the host's
   common-symbol table (read by position, never by the host's name macro)
   and the number conversions that must not be undefined for any input. */
#ifndef ZEK_PLUGINS_EXT_COMMON_H
#define ZEK_PLUGINS_EXT_COMMON_H

#include <cmath>
#include <cstdint>

#include "zek/zek.h"

namespace ext {

/* Positions in the common-symbol table shared by host and plug-ins. */
enum {
  COMMSYM_BANG = 85,
  COMMSYM_BOX = 108,
  COMMSYM_FLOAT = 418,
  COMMSYM_FOUR = 448,
  COMMSYM_GET = 476,
  COMMSYM_ID = 627,
  COMMSYM_INT = 667,
  COMMSYM_JPATCHER = 717,
  COMMSYM_LIST = 783,
  COMMSYM_LOG = 796,
  COMMSYM_NEWPATCHLINE = 893,
  COMMSYM_NOBOX = 903,
  COMMSYM_PATCHLINE = 1025,
  COMMSYM_POUND_B = 1043
};

/* Null until common_symbols_init runs (once, from the plug-in's main). */
extern t_common_symbols_slot *common_symbols;
t_common_symbols_slot *common_symbols_init();

inline t_symbol *commsym(int position) { return common_symbols[position].sym; }

/* Saturating conversions: NaN gives 0, out-of-range values the nearest
   end of the target range (a plain cast is undefined for them). */
inline int32_t sat_int32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return (int32_t)v;
}
inline int64_t sat_int64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return INT64_MAX;
  if (v <= -9223372036854775808.0) return INT64_MIN;
  return (int64_t)v;
}
inline int16_t sat_int16(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 32767.0) return INT16_MAX;
  if (v <= -32768.0) return INT16_MIN;
  return (int16_t)v;
}

}  // namespace ext

#endif
