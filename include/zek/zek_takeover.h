/* The takeover record bound to "__takeover": an outside audio engine reads
   and writes it at fixed byte offsets (64-bit layout), claims the
   scheduler, writes the scheduler time and calls the poll once per block.
   Defined in libzekhost. */
#ifndef ZEK_TAKEOVER_H
#define ZEK_TAKEOVER_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef struct _takeover {
  void (*t_poll)(void);          /*  0: run one scheduler poll now */
  void (*t_claim)(short claim);  /*  8: non-zero claims, zero releases */
  double t_schedtime;            /* 16: the global scheduler time itself */
  double t_rate;                 /* 24: 44.1 samples per ms */
  double t_rate_recip;           /* 32: 1/44.1 ms per sample */
  double t_rate2;                /* 40: 44.1 */
  double t_rate2_recip;          /* 48: 1/44.1 */
  int32_t *t_spare;              /* 56: points at a word that stays 0 */
  unsigned char *t_timerpoll;    /* 64: the timer-poll flag */
  unsigned char *t_overdrive;    /* 72: the overdrive flag */
} t_takeover;

#define TAKEOVER_OFFSET_POLL 0
#define TAKEOVER_OFFSET_CLAIM 8
#define TAKEOVER_OFFSET_SCHEDTIME 16
#define TAKEOVER_OFFSET_RATE 24
#define TAKEOVER_OFFSET_RATE_RECIP 32
#define TAKEOVER_OFFSET_RATE2 40
#define TAKEOVER_OFFSET_RATE2_RECIP 48
#define TAKEOVER_OFFSET_SPARE 56
#define TAKEOVER_OFFSET_TIMERPOLL 64
#define TAKEOVER_OFFSET_OVERDRIVE 72
#define TAKEOVER_SIZE 80

/* The record itself; "__takeover" is bound to it by takeover_init. */
ZEK_API extern t_takeover g_takeover;

ZEK_EXTERN_C_END

#endif
