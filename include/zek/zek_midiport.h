/* The MIDI port record shared with the drivers, which read and write it
   directly: field order and widths are fixed.  The last part is the
   running input state of the scheduler's packet dispatch.
   Declares no function or variable of a library. */
#ifndef ZEK_MIDIPORT_H
#define ZEK_MIDIPORT_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef struct _midiparsestate {
  int32_t p_unused0;
  int32_t p_kind;      /* status kind (status >> 4) & 7 */
  int32_t p_channel;   /* 0-based, port offset included */
  int32_t p_sysex;     /* a system-exclusive message is in progress */
  int32_t p_length;    /* length of the current packet */
  int32_t p_unused5;
  int32_t p_minus1;    /* -1 at creation */
  unsigned char *p_data; /* the current data pointer */
} t_midiparsestate;

typedef struct _midiportinfo {
  t_symbol *p_name;
  t_object *p_driver;
  int32_t p_refnum;
  int16_t p_id;
  int16_t p_abbrev;     /* 0 none, 1 'a' .. 26 'z' */
  int16_t p_offset;     /* added to the 0-based channel of input */
  uint8_t p_enabled;
  uint8_t p_dynamic;
  uint8_t p_persist;
  uint8_t p_deletemark;
  int32_t p_data1, p_data2, p_data3;
  t_midiparsestate p_parse;
} t_midiportinfo;

ZEK_EXTERN_C_END

#endif
