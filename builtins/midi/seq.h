/* Private: seq's event store and record, shared by seq, follow and the
   seq file codecs.  Events are 6 bytes (a 16-bit ms delta and four MIDI
   bytes) in blocks of 16; every block but the last is full. */
#ifndef ZEK_BUILTINS_MIDI_SEQ_H
#define ZEK_BUILTINS_MIDI_SEQ_H

#include <cstdint>
#include <string>
#include <vector>

#include "zek/zek.h"

enum : uint8_t { SEQ_FILLER = 0xFE, SEQ_SYSEX = 0xF0, SEQ_EOX = 0xF7 };
constexpr int SEQ_BLOCKEVENTS = 16;
constexpr long SEQ_MAXDELTA = 65535;

struct seq_event {
  uint16_t delta;   /* ms since the previous event */
  uint8_t bytes[4]; /* status and data; four message bytes for sysex */
};
static_assert(sizeof(seq_event) == 6, "an event is 6 bytes");

struct seq_block {
  seq_block *next;
  seq_event ev[SEQ_BLOCKEVENTS];
};

/* The sequence: the first block lives in the owner, later ones are
   allocated.  count is the number of events in the last block. */
struct seq_store {
  seq_block first;
  seq_block *last;
  int16_t count;
};

void seqstore_init(seq_store *s);
void seqstore_clear(seq_store *s);
bool seqstore_empty(const seq_store *s);
seq_event *seqstore_append(seq_store *s);
/* Appends fillers while delta is above 65535, then an event carrying the
   rest; null when memory ran out. */
seq_event *seqstore_append_timed(seq_store *s, long delta);
/* Moves the events of src into dst (whose old events are freed); src is
   left empty. */
void seqstore_move(seq_store *dst, seq_store *src);

/* Walks the events in order. */
struct seq_cursor {
  const seq_store *store;
  seq_block *block;
  int index;
  seq_event *get() const;
  bool next();
};
seq_cursor seqstore_begin(const seq_store *s);

/* Channel and system message lengths, status byte included. */
int seq_msglength(int status);
inline bool seq_twobyte(int status) { return status >= 0xC0 && status <= 0xDF; }

struct t_midiseq {
  t_object ob;
  seq_store store;
  t_outlet *midiout;     /* left; follow's has no owner */
  t_outlet *endout;      /* right; null for follow */
  seq_block *cur;        /* playing position */
  int curindex;
  double statustime;
  int32_t seqtime;
  int32_t tickcount;
  int32_t lasttick;
  double horizon;        /* 0 own clock, -1 before the first tick, else last tick + 40 */
  int32_t speed;         /* 1048576 / rate */
  t_clock *clock;
  uint8_t msg[4];
  double lastevent;
  t_symbol *filename;
  uint8_t playing, recording, following, appending, sysex, bytecount, expected;
  uint8_t filemode;      /* 0 read, 1 write */
  int32_t waitrem;       /* 1/1024 ms the waits so far have truncated */
};

/* Shared with follow. */
void midiseq_init(t_midiseq *x, t_outlet *midiout, t_outlet *endout);
void midiseq_int(t_midiseq *x, long n);
void midiseq_float(t_midiseq *x, double f);
void midiseq_start(t_midiseq *x, long rate);
void midiseq_bang(t_midiseq *x);
void midiseq_stop(t_midiseq *x);
void midiseq_record(t_midiseq *x);
void midiseq_append(t_midiseq *x);
void midiseq_tick(t_midiseq *x);
void midiseq_delay(t_midiseq *x, long n);
void midiseq_hook(t_midiseq *x, double f);
void midiseq_print(t_midiseq *x);
void midiseq_clk(t_midiseq *x);
void midiseq_free(t_midiseq *x);
void midiseq_rw(t_midiseq *x, t_symbol *s, long ac, t_atom *av);
void midiseq_dump(t_midiseq *x);
long midiseq_locate(t_midiseq *x, t_symbol *name);
/* Replaces the sequence with one read elsewhere: playback stops and the
   swap excludes a poll on the timer thread. */
void midiseq_replace(t_midiseq *x, seq_store *fresh);

/* ---- codecs between the event store and bytes ------------------------- */
enum : uint32_t {
  SEQ_TYPE_MIDI = ZEK_FOURCC('M', 'i', 'd', 'i'),
  SEQ_TYPE_TRACK = ZEK_FOURCC('9', 'n', '8', 'n'),
  SEQ_TYPE_TEXT = ZEK_FOURCC('T', 'E', 'X', 'T'),
};

/* Standard MIDI file (format 0) or a headerless track into out.  Messages
   are posted on x and named with name.  Returns 0 when the events were
   read (possibly only in part), 1 when the file was refused before any
   event was read (out is then untouched). */
long seqfile_readmidi(t_object *x, const char *name, const uint8_t *data, size_t len, uint32_t type,
                      seq_store *out);
std::vector<uint8_t> seqfile_writemidi(const seq_store *s, bool headerless);
/* The text form: lines of absolute ms time and bytes. */
long seqfile_readtext(t_object *x, const char *name, const char *text, size_t len, seq_store *out);
std::string seqfile_writetext(const seq_store *s);
/* A file's bytes as decimal numbers, eight to a line. */
std::string seqfile_dumptext(const uint8_t *data, size_t len);

#endif
