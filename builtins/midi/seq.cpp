/* seq: records MIDI bytes with their timing and plays them back at a
   chosen speed or in step with external ticks.  Recording and playing
   never run at once: every command stops first.  Driven by one thread at
   a time (the main thread, or the scheduler thread in overdrive); a
   sequence read from a file replaces the old one under the timer region,
   so a poll on the timer thread never walks freed blocks. */
#include "builtins/midi/seq.h"

#include <cstring>

#include "builtins/builtins.h"
#include "zek/zek_midiseq.h"

/* ---- the event store ---------------------------------------------------- */

void seqstore_init(seq_store *s) {
  // last points into the store itself, so a plain struct copy would leave it aimed at the old
  // owner; seqstore_move exists to re-aim it.
  std::memset(&s->first, 0, sizeof s->first);
  s->last = &s->first;
  s->count = 0;
}

void seqstore_clear(seq_store *s) {
  // The walk starts at first.next because the first block is part of the store and must not be
  // freed. The link is read before its block goes.
  for (seq_block *b = s->first.next; b;) {
    seq_block *n = b->next;
    sysmem_freeptr(b);
    b = n;
  }
  s->first.next = nullptr;
  s->last = &s->first;
  s->count = 0;
}

// Both tests matter: count covers the last block alone, so a longer sequence can't be judged by
// count.
bool seqstore_empty(const seq_store *s) { return s->last == &s->first && s->count == 0; }

seq_event *seqstore_append(seq_store *s) {
  // A full last block gets a successor: the 17th event lands in slot 0 of a new block and count
  // becomes 1. If memory runs out, the store is unchanged. Blocks don't move once allocated, so a
  // returned pointer stays good until the store is cleared or moved.
  if (s->count >= SEQ_BLOCKEVENTS) {
    seq_block *b = (seq_block *)sysmem_newptrclear(sizeof(seq_block));
    if (!b) return nullptr;
    s->last->next = b;
    s->last = b;
    s->count = 0;
  }
  seq_event *e = &s->last->ev[s->count++];
  std::memset(e, 0, sizeof *e);
  return e;
}

seq_event *seqstore_append_timed(seq_store *s, long delta) {
  if (delta < 0) delta = 0;
  // A delta of 150000 becomes two fillers of 65535 and an event with the remaining 18930. Exactly
  // 65535 still fits, so it needs no filler.
  while (delta > SEQ_MAXDELTA) {
    seq_event *f = seqstore_append(s);
    if (!f) return nullptr;
    f->delta = SEQ_MAXDELTA;
    f->bytes[0] = SEQ_FILLER;
    delta -= SEQ_MAXDELTA;
  }
  seq_event *e = seqstore_append(s);
  if (e) e->delta = (uint16_t)delta;
  return e;
}

void seqstore_move(seq_store *dst, seq_store *src) {
  // dst must already be initialised, since its old blocks are walked here.
  seqstore_clear(dst);
  dst->first = src->first;
  dst->count = src->count;
  // When src has a single block, last points inside src itself and must be turned to dst's own
  // first block. Pointers to allocated blocks stay valid as they are.
  dst->last = src->last == &src->first ? &dst->first : src->last;
  src->first.next = nullptr;
  // The blocks now belong to dst. Resetting src keeps a later clear of it from freeing them a
  // second time.
  seqstore_init(src);
}

seq_event *seq_cursor::get() const {
  if (!block) return nullptr;
  // Blocks before the last are full, so count limits the index in the last block alone.
  int len = block == store->last ? store->count : SEQ_BLOCKEVENTS;
  return index < len ? &block->ev[index] : nullptr;
}

bool seq_cursor::next() {
  if (!block) return false;
  index++;
  // In the last block the index may come to rest at 16. get then answers null, which marks the
  // end.
  if (index >= SEQ_BLOCKEVENTS && block != store->last) {
    block = block->next;
    index = 0;
  }
  return get() != nullptr;
}

// The const is cast away, so the cursor hands out writable events even from a const store;
// midiseq_hook rescales deltas through it.
seq_cursor seqstore_begin(const seq_store *s) { return seq_cursor{s, (seq_block *)&s->first, 0}; }

int seq_msglength(int status) {
  // Indexed by the low four bits of the status. 0xF0 has 0 because a sysex has no fixed length;
  // 0xF2 carries two data bytes, while 0xF8 stands alone.
  static const uint8_t kSystem[16] = {0, 1, 3, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  if (status >= 0xF0) return kSystem[status & 0x0F];
  return seq_twobyte(status) ? 2 : 3;
}

/* ---- recording ------------------------------------------------------------ */

namespace {

t_messlist *s_seq_class;

double now_ms() {
  double t;
  clock_getftime(&t);
  return t;
}

seq_event *new_timed_event(t_midiseq *x) {
  double now = now_ms();
  double d = now - x->lastevent;
  // lastevent moves on before the append, so the next delta is measured from this event.
  x->lastevent = now;
  return seqstore_append_timed(&x->store, d < 0 ? 0 : builtins::trunc_long(d));
}

/* One sysex byte: a new event for 0xF0 or when the current one is full. */
void record_sysex_byte(t_midiseq *x, uint8_t b) {
  // The open event is not remembered by pointer: it is the last one in the store, and bytecount
  // tells how much of it is filled. F0 1 2 3 4 F7 makes one event F0 1 2 3 and a second 4 F7,
  // timed by the arrival of the 4.
  seq_event *e = x->store.count > 0 ? &x->store.last->ev[x->store.count - 1] : nullptr;
  if (b == SEQ_SYSEX || x->bytecount >= 4 || !e) {
    e = new_timed_event(x);
    if (!e) return;
    e->bytes[0] = b;
    x->bytecount = 1;
  } else {
    e->bytes[x->bytecount++] = b;
  }
}

void record_message(t_midiseq *x) {
  seq_event *e = new_timed_event(x);
  if (!e) return;
  std::memcpy(e->bytes, x->msg, 4);
  x->bytecount = 1; /* running status: more data bytes make a message of this status */
}

void record_status_or_data(t_midiseq *x, uint8_t b) {
  if (b & 0x80) {
    // A new status drops a half-received message. More than one byte held means data had already
    // arrived for it, hence the notice; a lone status is dropped silently.
    x->expected = (uint8_t)seq_msglength(b);
    if (x->bytecount > 1) object_post(&x->ob, "truncated midi message");
    std::memset(x->msg, 0, sizeof x->msg);
    x->msg[0] = b;
    x->statustime = now_ms();
    x->bytecount = 1;
  } else {
    /* nothing before a status, and never past the message's length (a
       one-byte status takes no data) */
    if (x->expected == 0 || x->bytecount >= x->expected || x->bytecount >= 4) return;
    x->msg[x->bytecount++] = b;
  }
  // Reached after a status too, so a one-byte message such as 0xF8 is recorded at once. With
  // running status, 90 60 64 62 64 (status in hex) records 90 60 64, then falls back to bytecount
  // 1 and records 90 62 64.
  if (x->bytecount == x->expected) record_message(x);
}

/* ---- playback -------------------------------------------------------------- */

seq_event *current(t_midiseq *x) {
  // Null once the position is past the last event, or when the sequence is empty.
  seq_cursor c{&x->store, x->cur, x->curindex};
  return c.get();
}

bool advance(t_midiseq *x) {
  seq_cursor c{&x->store, x->cur, x->curindex};
  bool more = c.next();
  // The position is written back even when nothing follows, so current then gives null.
  x->cur = c.block;
  x->curindex = c.index;
  return more;
}

void output_event(t_midiseq *x, const seq_event *e) {
  uint8_t st = e->bytes[0];
  /* a sysex continuation begins with a data byte, so 0xFE is always a filler */
  if (st == SEQ_FILLER) return;
  // The sysex flag spans events: it tells that an event starting with a data byte belongs to the
  // message opened earlier. It falls at 0xF7, and the unused bytes after that are not sent.
  if (x->sysex || st == SEQ_SYSEX) {
    x->sysex = 1;
    for (int i = 0; i < 4; i++) {
      outlet_int(x->midiout, e->bytes[i]);
      if (e->bytes[i] == SEQ_EOX) {
        x->sysex = 0;
        break;
      }
    }
    return;
  }
  outlet_int(x->midiout, st);
  if (st > 0xF0) {
    // System messages send just the data their length calls for: 0xF2 sends two more bytes, 0xF8
    // none.
    int n = seq_msglength(st) - 1;
    for (int i = 1; i <= n && i <= 2; i++) outlet_int(x->midiout, e->bytes[i]);
    return;
  }
  outlet_int(x->midiout, e->bytes[1]);
  if (!seq_twobyte(st)) outlet_int(x->midiout, e->bytes[2]);
}

/* 64-bit: a slow rate makes the speed large enough to overflow 32 bits.
   What one wait truncates is carried into the next, so a long sequence
   at another rate does not drift. */
double wait_ms(t_midiseq *x, long delta) {
  // At rate 2000 the speed is 524. A delta of 3 gives 1572, so the wait is 1 ms with 548 left
  // over; the next delta of 3 gives 2120, so 2 ms with 72 left.
  int64_t w = (int64_t)delta * (int64_t)x->speed + x->waitrem;
  x->waitrem = (int32_t)(w & 1023);
  return (double)(w >> 10);
}

void seq_print(t_midiseq *x);

}  // namespace

void midiseq_int(t_midiseq *x, long n) {
  uint8_t b = (uint8_t)(n & 0xFF);
  // 0xFE is dropped because the store uses that value to mark a filler.
  if (!x->recording || b == 0xFE) return;
  if (b == SEQ_SYSEX) x->sysex = 1;
  if (x->sysex) {
    // A status other than 0xF0 or 0xF7 inside a sysex closes it with an added 0xF7, then is
    // recorded as the start of its own message. bytecount is cleared first so that it isn't taken
    // for a truncated message.
    if ((b & 0x80) && b != SEQ_SYSEX && b != SEQ_EOX) {
      object_post(&x->ob, "unterminated sysex");
      record_sysex_byte(x, SEQ_EOX);
      x->sysex = 0;
      x->bytecount = 0;
      record_status_or_data(x, b);
      return;
    }
    record_sysex_byte(x, b);
    if (b == SEQ_EOX) {
      x->sysex = 0;
      x->bytecount = 0;
    }
    return;
  }
  record_status_or_data(x, b);
}

void midiseq_float(t_midiseq *x, double f) { midiseq_int(x, builtins::trunc_long(f)); }

void midiseq_stop(t_midiseq *x) {
  // An open sysex is closed before the flags fall, because they decide where the 0xF7 goes: into
  // the store when recording, or to the outlet when playing so the receiver isn't left in
  // mid-message.
  if (x->sysex) {
    object_post(&x->ob, "incomplete sysex");
    if (x->recording) record_sysex_byte(x, SEQ_EOX);
    else if (x->playing) outlet_int(x->midiout, SEQ_EOX);
    x->sysex = 0;
  }
  // The clock may still be pending; midiseq_clk does nothing when it fires with playing at 0.
  x->following = x->playing = x->recording = 0;
}

static void start_recording(t_midiseq *x) {
  x->recording = x->appending = 1;
  // The first event's delta counts from this moment, so a pause before the first note is recorded.
  // After append it is likewise the time since the command.
  x->lastevent = now_ms();
  x->expected = x->bytecount = x->sysex = 0;
}

void midiseq_record(t_midiseq *x) {
  midiseq_stop(x);
  seqstore_clear(&x->store);
  // The clear may have freed the block cur pointed to.
  x->cur = &x->store.first;
  x->curindex = 0;
  start_recording(x);
}

void midiseq_append(t_midiseq *x) {
  midiseq_stop(x);
  x->cur = x->store.last;
  x->curindex = x->store.count;
  start_recording(x);
}

void midiseq_start(t_midiseq *x, long rate) {
  // horizon picks the time source: 0 for the own clock, -1 for external ticks that have yet to
  // come.
  x->horizon = 0;
  if (rate < 0) {
    x->horizon = -1;
    rate = 1024;
  }
  if (rate == 0) rate = 1024;
  midiseq_stop(x);
  x->cur = &x->store.first;
  x->curindex = 0;
  // An empty sequence starts nothing and sends no bang.
  if (seq_event *e = current(x)) {
    x->playing = 1;
    // 1024 is the recorded speed. Rate 2048 gives 512, so waits are halved; rate 512 gives 2048,
    // so they double.
    x->speed = (int32_t)(1048576 / rate);
    x->tickcount = 0;
    // seqtime is the position, in sequence time, of the event now waiting to be sent; midiseq_tick
    // compares it with the time the ticks have reached.
    x->seqtime = e->delta;
    x->waitrem = 0;
    // Under external ticks no clock is set here; midiseq_tick sets it.
    if (x->horizon == 0) clock_fdelay(x->clock, wait_ms(x, e->delta));
  }
  x->sysex = 0;
}

void midiseq_bang(t_midiseq *x) { midiseq_start(x, 1024); }

void midiseq_clk(t_midiseq *x) {
  if (!x->playing) return;
  seq_event *e;
  // Sends the event that is due and those after it with a delta of 0, so a chord goes out in one
  // call.
  do {
    e = current(x);
    if (!e) break;
    output_event(x, e);
    if (!x->playing) return; /* a receiver stopped us */
    if (!advance(x)) {
      // playing falls before the bang, so a receiver that starts the sequence again from it isn't
      // undone on return.
      x->playing = 0;
      if (x->endout) outlet_bang(x->endout);
      return;
    }
    e = current(x);
  } while (e && e->delta == 0);
  if (!e) return;
  // The truncation carry serves the own clock alone. Under ticks the wait is worked out afresh
  // from seqtime at later ticks.
  double w = x->horizon == 0 ? wait_ms(x, e->delta) : (double)(((int64_t)e->delta * x->speed) >> 10);
  // Under ticks the clock is set just for an event due before the horizon, 40 ms past the last
  // tick. A later one is left to the next tick, so playback halts when ticks stop coming.
  if (x->horizon == 0 || x->horizon > now_ms() + w) clock_fdelay(x->clock, w);
  x->seqtime += e->delta;
}

void midiseq_tick(t_midiseq *x) {
  double now = now_ms();
  int32_t prev = x->lasttick;
  // Kept up even when not playing, so the interval to the first tick after a start is known.
  x->lasttick = (int32_t)builtins::trunc_long(now);
  if (!x->playing || x->horizon == 0) return;
  // The first tick after a start marks time zero. horizon stays -1 and no event is scheduled until
  // the second.
  if (++x->tickcount == 1) return;
  double e = now - prev;
  if (e < 2) e = 2;
  if (e > 1200) e = 1200;
  x->speed = (int32_t)(21333 / e);
  long k = x->tickcount - 1;
  // Sequence time reached after k ticks, 48 to a second. Whole seconds are counted apart because
  // 48 times 21333 >> 10 would give 999; k = 49 gives 1000 + 20 = 1020 ms.
  long tickseq = (k / 48) * 1000 + (((k % 48) * 21333) >> 10);
  x->horizon = now + 40;
  double w = (double)x->speed * (double)(x->seqtime - tickseq) / 1024;
  if (w < 40) clock_fdelay(x->clock, (double)builtins::trunc_long(w));
}

/* Only the first delta changes; the rest of the sequence is left alone. */
void midiseq_delay(t_midiseq *x, long n) {
  if (seqstore_empty(&x->store)) {
    object_warn(&x->ob, "empty");
    return;
  }
  if (n > SEQ_MAXDELTA) {
    object_post(&x->ob, "delay limited to 65535");
    return;
  }
  x->store.first.ev[0].delta = (uint16_t)(n < 0 ? 0 : n);
}

/* Deltas that no longer fit 16 bits are carried by fillers, so the
   sequence is rebuilt (and playback stops) only when one grows past. */
void midiseq_hook(t_midiseq *x, double f) {
  // Scaled times are cut to whole ms and held between 0 and 2147483647, so a negative factor gives
  // 0.
  auto scaled = [f](long d) {
    double v = (double)d * f;
    return v <= 0 ? 0L : v >= 2147483647.0 ? 2147483647L : (long)v;
  };
  bool fits = true;
  seq_cursor c = seqstore_begin(&x->store);
  for (seq_event *e = c.get(); e; e = c.next() ? c.get() : nullptr)
    if (scaled(e->delta) > SEQ_MAXDELTA) fits = false;
  // Checked over the whole sequence before a delta is touched, so the rebuild below starts from
  // unscaled values. In this branch no block moves and playback goes on.
  if (fits) {
    c = seqstore_begin(&x->store);
    for (seq_event *e = c.get(); e; e = c.next() ? c.get() : nullptr) e->delta = (uint16_t)scaled(e->delta);
    return;
  }
  seq_store fresh;
  seqstore_init(&fresh);
  long carry = 0; /* time of scaled fillers rides on the next event */
  c = seqstore_begin(&x->store);
  for (seq_event *e = c.get(); e; e = c.next() ? c.get() : nullptr) {
    // With a factor of 2, a filler of 65535 before an event of 10 carries 131070, and the event
    // gets 131090: two new fillers of 65535 and a delta of 20.
    long d = scaled(e->delta) + carry;
    if (e->bytes[0] == SEQ_FILLER) {
      carry = d;
      continue;
    }
    carry = 0;
    seq_event *n = seqstore_append_timed(&fresh, d);
    if (!n) break;
    std::memcpy(n->bytes, e->bytes, 4);
  }
  // Time after the last message is kept as a filler, as it delays the closing bang.
  if (carry > 0) {
    if (seq_event *n = seqstore_append_timed(&fresh, carry)) {
      n->bytes[0] = SEQ_FILLER;
    }
  }
  midiseq_replace(x, &fresh);
}

void midiseq_replace(t_midiseq *x, seq_store *fresh) {
  seq_store old;
  seqstore_init(&old);
  critical_enter(nullptr);
  x->playing = 0;
  x->sysex = 0;
  // The old blocks are only unhooked inside the region and freed after it, which keeps the region
  // short. The position must be reset within it too, since cur may point into a block about to be
  // freed.
  seqstore_move(&old, &x->store);
  seqstore_move(&x->store, fresh);
  x->cur = &x->store.first;
  x->curindex = 0;
  critical_exit(nullptr);
  seqstore_clear(&old);
}

void midiseq_print(t_midiseq *x) { seq_print(x); }

namespace {

void seq_print(t_midiseq *x) {
  if (seqstore_empty(&x->store)) {
    object_post(&x->ob, "no sequence");
    return;
  }
  object_post(&x->ob, "midiseq:");
  // Only the first block is printed, so at most 16 events; dots follow if there are more.
  int n = x->store.last == &x->store.first ? x->store.count : SEQ_BLOCKEVENTS;
  bool insysex = false;
  for (int i = 0; i < n; i++) {
    const seq_event &e = x->store.first.ev[i];
    long d = e.delta;
    int st = e.bytes[0];
    char line[128];
    if (st == SEQ_FILLER) {
      snprintf(line, sizeof line, "(%ld)-> ", d);
    } else if (insysex || st == SEQ_SYSEX) {
      int len = snprintf(line, sizeof line, insysex ? "(%ld)-> " : "(%ld) ", d);
      insysex = true;
      // snprintf returns the length it wanted, not what it wrote, so len is checked before it
      // serves as an offset.
      for (int k = 0; k < 4 && len < (int)sizeof line; k++) {
        len += snprintf(line + len, sizeof line - (size_t)len, k ? " %d" : "%d", e.bytes[k]);
        if (e.bytes[k] == SEQ_EOX) {
          insysex = false;
          break;
        }
      }
    } else if (seq_msglength(st) == 2) {
      snprintf(line, sizeof line, "(%ld) %d %d", d, st, e.bytes[1]);
    } else {
      snprintf(line, sizeof line, "(%ld) %d %d %d", d, st, e.bytes[1], e.bytes[2]);
    }
    object_post(&x->ob, "%s", line);
  }
  if (x->store.first.next) object_post(&x->ob, "...");
}

void seq_assist(t_midiseq *, void *, long kind, long index, char *text) {
  if (kind == builtins::ASSIST_INLET) builtins::assist_write(text, " MIDI Data In, Many Other Messages");
  else
    builtins::assist_write(text, index == 0 ? " MIDI Data Out When Playing" : " bang When Sequence Done");
}

void seq_free(t_midiseq *x) { midiseq_free(x); }

void seq_define(void *) {
  c_new(gensym("seq"), (method)seq_free, (short)sizeof(t_midiseq), 0, 0);
  addint((method)midiseq_int);
  addfloat((method)midiseq_float);
  addbang((method)midiseq_bang);
  addmess((method)midiseq_record, "record", 0);
  addmess((method)midiseq_append, "append", 0);
  addmess((method)midiseq_start, "start", ATOM_LONG_DEFAULT, 0);
  addmess((method)midiseq_stop, "stop", 0);
  addmess((method)midiseq_tick, "tick", 0);
  addmess((method)midiseq_delay, "delay", ATOM_LONG, 0);
  addmess((method)midiseq_hook, "hook", ATOM_FLOAT, 0);
  addmess((method)midiseq_print, "print", 0);
  addmess((method)midiseq_rw, "read", ATOM_VARIABLE, 0);
  addmess((method)midiseq_rw, "write", ATOM_VARIABLE, 0);
  addmess((method)midiseq_dump, "dump", 0);
  addmess((method)seq_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

void midiseq_init(t_midiseq *x, t_outlet *midiout, t_outlet *endout) {
  seqstore_init(&x->store);
  x->midiout = midiout;
  x->endout = endout;
  x->cur = &x->store.first;
  x->curindex = 0;
  x->statustime = 0;
  x->seqtime = x->tickcount = x->lasttick = 0;
  x->horizon = 0;
  x->speed = 1024;
  x->clock = clock_new(x, (method)midiseq_clk);
  std::memset(x->msg, 0, sizeof x->msg);
  x->lastevent = 0;
  x->filename = nullptr;
  x->playing = x->recording = x->following = x->appending = x->sysex = x->bytecount = x->expected = 0;
  x->filemode = 0;
  x->waitrem = 0;
}

void midiseq_free(t_midiseq *x) {
  // Playing is turned off before the blocks go, so a clock call finds nothing to do. The clock
  // pointer is cleared at the end, which makes a second call harmless.
  x->playing = x->recording = 0;
  seqstore_clear(&x->store);
  if (x->clock) clock_free(x->clock);
  x->clock = nullptr;
}

extern "C" void *midiseq_new(t_symbol *, long ac, t_atom *av) {
  t_midiseq *x = (t_midiseq *)box_obj_new(&s_seq_class, seq_define);
  if (!x) return nullptr;
  // Outlets are created from right to left, so the bang outlet comes first.
  t_outlet *endout = bangout(x);
  t_outlet *midiout = intout(x);
  // The store and position must be set up before midiseq_locate is handed the object.
  midiseq_init(x, midiout, endout);
  if (ac > 0 && av[0].a_type == ATOM_SYMBOL) midiseq_locate(x, av[0].a_w.w_sym);
  return x;
}
