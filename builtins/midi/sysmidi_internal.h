/* Private: the MIDI system object, its input queue, the object chains
   the dispatch walks and the test hooks. */
#ifndef ZEK_BUILTINS_MIDI_SYSMIDI_INTERNAL_H
#define ZEK_BUILTINS_MIDI_SYSMIDI_INTERNAL_H

#include <atomic>

#include "zek/zek.h"
#include "zek/zek_sysmidi.h"
#include "zek/zek_sysmenu.h"
#include "zek/zek_dialogs.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

/* The ring buffer.  Records: port pointer (8), flags (1), length (4),
   stamp (8, only when flags is 0), bytes.  A record is never split; it may
   run into the slack, and a position that reaches the length wraps to 0.
   The writer never passes `held`, the start of the record the reader
   handed out last, so that record's bytes stay put while it is
   dispatched.  Positions and contents: under the MIDI mutex. */
struct t_midiqueue {
  int32_t q_length;
  int32_t q_read;
  int32_t q_write;
  int32_t q_held;
  unsigned char *q_buf;
};
enum {
  MIDIQ_HEADER = 13,        /* port, flags, length */
  MIDIQ_STAMP = 8,
};
/* longer packets are split into records of this many bytes */
constexpr long MIDIQ_CHUNK = 256;
static_assert(MIDIQ_HEADER + MIDIQ_STAMP + MIDIQ_CHUNK <= SYSMIDI_QUEUE_SLACK + 1,
              "a whole record fits in the slack");

struct t_sysmidi {
  t_object ob;
  int16_t s_inchans, s_outchans;
  t_midiqueue s_queue;
  t_linklist *s_drivers;
  t_linklist *s_inports;
  t_linklist *s_outports;
  int16_t s_setupwindow;
  t_qelem *s_change;
  int16_t s_opened;
  int16_t s_builderpath;
};

extern t_sysmidi *g_sysmidi;

/* queue (sysmidi_queue.cpp) */
void midiqueue_init(t_midiqueue *q, long length);
void midiqueue_free(t_midiqueue *q);
/* Drops queued packets of a port that goes away; MIDI mutex taken inside. */
void midiqueue_dropport(t_midiqueue *q, t_midiportinfo *port);

/* The MIDI objects' chains, newest first, linked inside the timer region. */
extern "C" {
ZEK_API extern t_object *g_midi_notein, *g_midi_ctlin, *g_midi_polyin, *g_midi_pgmin,
    *g_midi_touchin, *g_midi_bendin, *g_midi_midiin, *g_midi_sysexin, *g_midi_rtin;
ZEK_API void stdin_iterate2(t_object *head, t_midiportinfo *port, long d1, long d2, long channel);
ZEK_API void stdin_iterate1(t_object *head, t_midiportinfo *port, long d1, long channel);
ZEK_API void midiin_iterate(t_object *head, t_midiportinfo *port, unsigned char *bytes, short len);
}
/* Tells every MIDI object (the chains and the output objects) that a
   port went; called inside the timer region. */
void midiobjects_portdeleted(t_midiportinfo *port, short isinput);

/* The plug-in interface of an object: its patcher's "##pluginterface##". */
t_object *midi_pluginterface(t_object *x);

/* Built-in drivers, tried when no driver was found on the search path. */
t_object *loopback_make(void);
t_object *alsamidi_make(void);

/* ---- test hooks -------------------------------------------------------- */
extern "C" {
/* Stops the drivers and frees the instance, its ports and drivers, so
   that a test starts from no MIDI system. */
ZEK_API void sysmidi_reset(void);
/* Built-in drivers tried at start-up: bit 0 the ALSA driver (default on). */
ZEK_API void sysmidi_setbuiltins(long flags);
/* Bytes queued and not yet read. */
ZEK_API long sysmidi_queue_used(void);
}

#endif
