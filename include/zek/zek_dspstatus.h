/* The audio engine's status record: the object bound to "dsp" starts with
   it, and the audio status boxes read it field by field.  The field order
   and meaning follow the record's 32-bit layout (the "old" offsets in the
   comments); pointers are full width here, so code reads fields and never
   byte offsets.  Gaps of that layout stay as reserved words.

   An engine keeps its own state after the record by making t_dspstatus
   the first member of its object.
   Declares no function or variable of a library. */
#ifndef ZEK_DSPSTATUS_H
#define ZEK_DSPSTATUS_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

#define DSPSTATUS_MAX_CHOICES 32

/* One name per driver channel: all driver inputs, then all outputs. */
typedef struct _dspstatus_channel {
  t_symbol *c_name;       /* old  0 */
  int32_t c_reserved[4];  /* old  4..19 */
} t_dspstatus_channel;

/* One driver option and the names of its values. */
typedef struct _dspstatus_option {
  t_symbol *o_name;       /* old  0 */
  int32_t o_reserved[4];  /* old  4..19 */
  t_symbol **o_values;    /* old 20: o_count value names */
  int32_t o_count;        /* old 24 */
} t_dspstatus_option;

/* A sub-entry of a driver entry (a device of that driver). */
typedef struct _dspstatus_subentry {
  t_symbol *se_name;                  /* old  0 */
  int32_t se_reserved[3];             /* old  4..15 */
  int32_t se_menuindex;               /* old 16 */
  struct _dspstatus_subentry *se_next; /* old 20, null ends the chain */
} t_dspstatus_subentry;

/* An entry of the driver list. */
typedef struct _dspstatus_driverentry {
  t_symbol *de_name;                     /* old  0 */
  t_dspstatus_subentry *de_subs;         /* old  4, null without sub-entries */
  int32_t de_reserved[2];                /* old  8..15 */
  int32_t de_menuindex;                  /* old 16, used without sub-entries */
  struct _dspstatus_driverentry *de_next; /* old 20, null ends the list */
} t_dspstatus_driverentry;

/* The current driver object.  It is a real object: it answers "latency"
   (t_dspstatus_latency_method). */
typedef struct _dspstatus_driver {
  t_object d_obj;          /* old  0..15 */
  int32_t d_reserved0;     /* old 16 */
  int32_t d_numinputs;     /* old 20 */
  int32_t d_numoutputs;    /* old 24 */
  int32_t d_reserved1[5];  /* old 28..47 */
  int32_t d_iovs;          /* old 48: I/O vector size */
  int32_t d_sigvs;         /* old 52: signal vector size */
  double d_sr;             /* old 56: sampling rate */
} t_dspstatus_driver;

/* "latency"(driver, &first, &second) */
typedef void (*t_dspstatus_latency_method)(t_dspstatus_driver *driver, t_atom_long *first,
                                           t_atom_long *second);

/* The engine's status record, the head of the object bound to "dsp". */
typedef struct _dspstatus {
  t_object s_obj;                       /* old   0..15 */
  t_dspstatus_driver *s_driver;         /* old  16: null without a driver */
  t_dspstatus_channel *s_channels;      /* old  20: inputs, then outputs */
  t_dspstatus_option *s_options;        /* old  24: s_numoptions records */
  int16_t *s_inmap;                     /* old  28: driver channel from 0, -1 unrouted */
  int16_t *s_outmap;                    /* old  32 */
  int32_t s_numchannels;                /* old  36: logical channels, each map's length */
  int32_t s_numoptions;                 /* old  40 */
  int32_t s_numsr;                      /* old  44 */
  int32_t s_numiovs;                    /* old  48 */
  int32_t s_numsigvs;                   /* old  52 */
  int32_t s_srchoices[DSPSTATUS_MAX_CHOICES];    /* old  56 */
  int32_t s_iovschoices[DSPSTATUS_MAX_CHOICES];  /* old 184 */
  int32_t s_sigvschoices[DSPSTATUS_MAX_CHOICES]; /* old 312 */
  t_dspstatus_driverentry *s_drivers;   /* old 440 */
  t_symbol *s_drivername;               /* old 444: current driver */
  t_symbol *s_subname;                  /* old 448: current sub-entry */
  int32_t s_sr;                         /* old 452: used without a driver object */
  int32_t s_iovs;                       /* old 456: used without a driver object */
  int32_t s_sigvs;                      /* old 460: used without a driver object */
  int32_t s_takeover;                   /* old 464 */
  int32_t s_reserved0[3];               /* old 468..479 */
  double s_cpuload;                     /* old 480: 0..1, written by the status boxes */
  int32_t s_info1;                      /* old 488 */
  int32_t s_info2;                      /* old 492 */
  int32_t s_reserved1[2];               /* old 496..503 */
  double s_cputime;                     /* old 504: CPU time measurement */
  int32_t s_reserved2[2];               /* old 512..519 */
  double s_cpulimit;                    /* old 520: fraction, 1 = 100% */
  int32_t s_optimize;                   /* old 528 */
  double s_cpuscale;                    /* old 532: CPU scale factor */
} t_dspstatus;

/* The timecode record bound to "__#dvstc__". */
typedef struct _dspstatus_timecode {
  double tc_value;
  int32_t tc_ints[6];
} t_dspstatus_timecode;

/* The engine's direct methods the status boxes call, looked up by name:
   "iovs", "sr", "sigvs", "takeover", "cpulimit", "optimize", "timecode"
   take one value; "inremap" and "outremap" a channel and a value;
   "start" takes 0, "stop" nothing; "xgetoption" writes an option's value. */
typedef void (*t_dspstatus_value_method)(void *engine, long value);
typedef void (*t_dspstatus_remap_method)(void *engine, long channel, long value);
typedef void (*t_dspstatus_xgetoption_method)(void *engine, long index, t_atom_long *result);

/* Names the engine and the status boxes share. */
#define DSPSTATUS_SYM_ENGINE "dsp"
#define DSPSTATUS_SYM_TIMECODE "__#dvstc__"
/* Its thing is the address of the status-box list head (a void *); the
   engine steps through the list with each box's "next" method, which
   returns the next box or null, and calls "reset" and "overlimit". */
#define DSPSTATUS_SYM_LISTHEAD "##devstate_head##"

ZEK_EXTERN_C_END

#endif
