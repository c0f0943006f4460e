/* The host-sync record: the master transport's position, state and metre
   for a plug-in host that follows it.  Bound to "##plugsync_host##".
   Outside code reads it at fixed byte offsets, so the layout is packed and
   checked; a host calls syncproc(record) and then reads the fields.  On a
   64-bit build the two pointers take 8 bytes each, so the transport sits
   at 84 and the record is 100 bytes long.
   Defined in libzekhost. */
#ifndef ZEK_PLUGSYNC_H
#define ZEK_PLUGSYNC_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

#pragma pack(push, 1)
typedef struct _psy {
  double reserved0;          /*  0: 0 */
  double cleared[2];         /*  8: set to 0 at every refresh */
  double ppqpos;             /* 24: position in quarter notes */
  int32_t numerator;         /* 32 */
  int32_t denominator;       /* 36 */
  float beatunit;            /* 40: 4 / denominator */
  int32_t beat;              /* 44: position form, from 1 */
  int32_t bar;               /* 48: position form, from 1 */
  double unitsqn;            /* 52: units in quarter notes */
  double samplesperbeat;     /* 60: at 44100 Hz: 2646000 / tempo */
  int32_t state;             /* 68: running */
  int32_t flags;             /* 72: 0x1E after a refresh */
  void (*syncproc)(struct _psy *record); /* 76 */
  void *transport;           /* 84 */
  char reserved1[8];         /* 92: 0 */
} t_psy;
#pragma pack(pop)

enum { PSY_REFRESH_FLAGS = 0x1E };

#if defined(__cplusplus)
#define ZEK_PSY_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ZEK_PSY_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
ZEK_PSY_ASSERT(offsetof(t_psy, ppqpos) == 24, "psy ppqpos");
ZEK_PSY_ASSERT(offsetof(t_psy, numerator) == 32, "psy numerator");
ZEK_PSY_ASSERT(offsetof(t_psy, denominator) == 36, "psy denominator");
ZEK_PSY_ASSERT(offsetof(t_psy, beatunit) == 40, "psy beatunit");
ZEK_PSY_ASSERT(offsetof(t_psy, beat) == 44, "psy beat");
ZEK_PSY_ASSERT(offsetof(t_psy, bar) == 48, "psy bar");
ZEK_PSY_ASSERT(offsetof(t_psy, unitsqn) == 52, "psy units");
ZEK_PSY_ASSERT(offsetof(t_psy, samplesperbeat) == 60, "psy samplesperbeat");
ZEK_PSY_ASSERT(offsetof(t_psy, state) == 68, "psy state");
ZEK_PSY_ASSERT(offsetof(t_psy, flags) == 72, "psy flags");
ZEK_PSY_ASSERT(offsetof(t_psy, syncproc) == 76, "psy syncproc");
ZEK_PSY_ASSERT(offsetof(t_psy, transport) == 76 + sizeof(void *), "psy transport");
ZEK_PSY_ASSERT(sizeof(t_psy) == 84 + 2 * sizeof(void *), "psy size");
#undef ZEK_PSY_ASSERT

ZEK_API void itm_syncproc(t_psy *record);

ZEK_EXTERN_C_END

#endif
