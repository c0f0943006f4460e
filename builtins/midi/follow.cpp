/* follow: a score follower on seq's event store.  Played pitches that
   match a score note a little ahead of the position move it there and
   report every score index passed; notes skipped on the way are kept for
   a while so that playing them late is not taken as a new match.  The
   seq part's MIDI outlet belongs to no box and feeds a private inlet,
   so playing the score sends its pitches out of the pitch outlet. */
#include <cstring>

#include "builtins/builtins.h"
#include "builtins/midi/seq.h"
#include "zek/zek_midiseq.h"

namespace {

// Tracks a performer's place in a score held in seq's event store. follow_follow puts the position
// on a note and turns following on; each played pitch then goes through follow_match, which looks
// ahead from there and either moves on or restores the old position. follow_next plays the current
// note and steps without input. Position, note index and score time change together in follow_fwd,
// and between calls the position rests on a note-on, at the end, or at -1 before following starts.
enum { SKIPPED = 16, NOTE_VELOCITY = 60 };

// A note the performer passed over; its time is score time, not real time.
struct Skipped {
  int32_t time;
  int16_t pitch; /* 0: empty */
};

struct t_follow {
  // Has to stay first: the midiseq_ functions are registered as methods of this class and receive
  // the same pointer as a t_midiseq.
  t_midiseq seq;
  t_outlet *indexout;
  // How many notes may be passed freely before the look-ahead becomes limited by time.
  int16_t window;
  // In score time, used twice: to limit the look-ahead and to expire skipped notes.
  int16_t timewindow;
  // Counts note-ons from 0; -1 before following starts.
  int32_t index;
  double scoretime;
  double lastmatch;
  double matchreal;
  t_inlet *private_in;
  t_outlet *pitchout;
  Skipped skipped[SKIPPED];
  int32_t parse_first;
  // 0 waits for a note-on status, 1 expects the pitch, 2 the velocity.
  uint8_t parse_state;
  uint8_t octave;
  long pos; /* event number of the current note; -1 before the first event */
};

t_messlist *s_follow_class;

// Walks the block list from the start on each call. Event SEQ_BLOCKEVENTS + 5 is entry 5 of the
// second block. The last block is filled just up to count, so a number beyond it gives null.
seq_event *event_at(t_follow *x, long n) {
  if (n < 0) return nullptr;
  const seq_store *s = &x->seq.store;
  const seq_block *b = &s->first;
  while (n >= SEQ_BLOCKEVENTS && b != s->last) {
    b = b->next;
    n -= SEQ_BLOCKEVENTS;
  }
  int len = b == s->last ? s->count : SEQ_BLOCKEVENTS;
  return n < len ? (seq_event *)&b->ev[n] : nullptr;
}

// Note-ons on any channel count; velocity 0 is a note-off by MIDI convention.
bool is_note(const seq_event *e) { return e && (e->bytes[0] & 0xF0) == 0x90 && e->bytes[2] > 0; }

bool pitch_matches(t_follow *x, int note, long p) {
  return note == p || (x->octave && (note == p + 12 || note == p - 12));
}

// A position of -1 is before the start, not at the end.
bool at_end(t_follow *x) { return x->pos >= 0 && !event_at(x, x->pos); }

/* Steps to the next note-on, adding deltas; false at the end. */
bool follow_fwd(t_follow *x) {
  if (at_end(x)) {
    object_post(&x->seq.ob, "still end of score");
    return false;
  }
  // Advances even when no note follows, so at the end of a three-note score the index is 3.
  x->index++;
  for (;;) {
    x->pos++;
    seq_event *e = event_at(x, x->pos);
    if (!e) return false;
    x->scoretime += e->delta;
    if (is_note(e)) return true;
  }
}

void clear_skipped(t_follow *x) { std::memset(x->skipped, 0, sizeof x->skipped); }

double real_now() {
  double t;
  clock_getftime(&t);
  return t;
}

void follow_follow(t_follow *x, long n) {
  midiseq_stop(&x->seq);
  clear_skipped(x);
  x->pos = -1;
  x->scoretime = x->lastmatch = 0;
  // Set before the first step; the index starts at -1 so that the step below makes the first note
  // number 0.
  x->seq.following = 1;
  x->index = -1;
  follow_fwd(x);
  x->matchreal = real_now();
  // n further notes after the first: "follow 2" reports index 2, and a larger n stops at the end
  // of the score.
  for (long i = 0; i < n && !at_end(x); i++) follow_fwd(x);
  outlet_int(x->indexout, x->index);
}

void follow_match(t_follow *x, long p) {
  long savepos = x->pos;
  int32_t saveindex = x->index;
  double savetime = x->scoretime;
  for (Skipped &s : x->skipped) {
    if (!s.pitch) continue;
    // With timewindow 150, a note skipped at 400 is dropped once the last match is at 550 or
    // later.
    if (x->lastmatch - s.time >= x->timewindow) {
      s.pitch = 0;
    } else if (pitch_matches(x, s.pitch, p)) {
      s.pitch = 0;
      // A skipped note played late is used up without moving the position or sending an index.
      return;
    }
  }
  // A ring with the latest 16 notes passed in this search. After 20 notes, head is 4 and points at
  // the oldest one kept.
  Skipped passed[SKIPPED];
  int npassed = 0, head = 0;
  long counted = 0;
  bool limited = false;
  double limit = 0;
  for (;;) {
    seq_event *e = event_at(x, x->pos);
    if (!e || (limited && x->scoretime > limit)) break;
    if (!is_note(e)) {
      bug("follow_check");
      break;
    }
    if (pitch_matches(x, e->bytes[1], p)) {
      x->lastmatch = x->scoretime;
      // Built aside because x->skipped is still read below. Notes passed just now go in first,
      // older leftovers fill the remaining room, and the rest is dropped.
      Skipped table[SKIPPED] = {};
      int k = 0;
      for (int i = 0; i < npassed && k < SKIPPED; i++) table[k++] = passed[(head + i) % SKIPPED];
      for (const Skipped &s : x->skipped)
        if (s.pitch && k < SKIPPED) table[k++] = s;
      std::memcpy(x->skipped, table, sizeof table);
      // Steps beyond the matched note, so the next search starts with the one after it.
      follow_fwd(x);
      x->matchreal = real_now();
      // From index 0, a match on note 1 leaves the index at 2 and sends 1, then 2.
      for (int32_t i = saveindex + 1; i <= x->index; i++) outlet_int(x->indexout, i);
      return;
    }
    Skipped s{(int32_t)builtins::trunc_long(x->scoretime), (int16_t)e->bytes[1]};
    if (npassed < SKIPPED) passed[(head + npassed++) % SKIPPED] = s;
    else {
      passed[head] = s;
      head = (head + 1) % SKIPPED;
    }
    // With window 2, the third note passed sets the limit to its own time plus timewindow; later
    // notes are still tried up to that time.
    if (++counted > x->window && !limited) {
      limited = true;
      limit = x->scoretime + x->timewindow;
    }
    if (!follow_fwd(x)) break;
  }
  // No match: the search moved the real position, so all three fields are put back together.
  x->pos = savepos;
  x->index = saveindex;
  x->scoretime = savetime;
}

void follow_int(t_follow *x, long p) {
  if (x->seq.recording) {
    // The recorder takes a byte stream, so a bare pitch is expanded to a full note-on with a fixed
    // velocity.
    midiseq_int(&x->seq, 0x90);
    midiseq_int(&x->seq, p & 0x7F);
    midiseq_int(&x->seq, NOTE_VELOCITY);
  } else if (x->seq.following) {
    follow_match(x, p);
  }
}
void follow_float(t_follow *x, double f) { follow_int(x, builtins::trunc_long(f)); }

// Handles running status: after a pair the state returns to 1, so 0x90 60 64 62 64 sends 60 and
// then 62. Any other status byte stops it until the next note-on.
void follow_in1(t_follow *x, long b) {
  if (b & 0x80) {
    x->parse_state = (b & 0xF0) == 0x90 ? 1 : 0;
  } else if (x->parse_state == 1) {
    x->parse_first = (int32_t)b;
    x->parse_state = 2;
  } else if (x->parse_state == 2) {
    outlet_int(x->pitchout, x->parse_first & 0x7F);
    x->parse_state = 1;
  }
}

void follow_next(t_follow *x) {
  clear_skipped(x);
  if (!x->seq.following) {
    object_error(&x->seq.ob, "next: need to turn on follow");
    return;
  }
  seq_event *e = event_at(x, x->pos);
  if (!e) {
    object_post(&x->seq.ob, "end of score");
  } else {
    if (!is_note(e)) object_bug(&x->seq.ob, "follow_next");
    // The current note is played through the same parser as playback, before the position moves.
    for (int i = 0; i < 3; i++) follow_in1(x, e->bytes[i]);
    follow_fwd(x);
  }
  x->matchreal = real_now();
  x->lastmatch = 0;
  outlet_int(x->indexout, x->index);
}

void follow_assist(t_follow *, void *, long kind, long index, char *text) {
  if (kind == builtins::ASSIST_INLET) builtins::assist_write(text, " MIDI Pitch Input, Many Other Messages");
  else builtins::assist_write(text, index == 0 ? " Number of Note In Score" : " MIDI Pitch Output");
}

void follow_free(t_follow *x) {
  // The private inlet is unhooked from the outlet before it is freed, and the outlet goes last,
  // after midiseq_free has finished with the seq part.
  if (x->private_in) {
    outlet_rm(x->seq.midiout, (t_object *)x->private_in);
    freeobject(x->private_in);
    x->private_in = nullptr;
  }
  midiseq_free(&x->seq);
  if (x->seq.midiout) freeobject(x->seq.midiout); /* its own: no owner frees it */
  x->seq.midiout = nullptr;
}

void follow_define(void *) {
  c_new(gensym("follow"), (method)follow_free, (short)sizeof(t_follow), 0, 0);
  addint((method)follow_int);
  addfloat((method)follow_float);
  addmess((method)follow_in1, "in1", ATOM_LONG, 0);
  addmess((method)follow_follow, "follow", ATOM_LONG_DEFAULT, 0);
  addmess((method)follow_next, "next", 0);
  addbang((method)midiseq_bang);
  addmess((method)midiseq_start, "start", ATOM_LONG_DEFAULT, 0);
  addmess((method)midiseq_stop, "stop", 0);
  addmess((method)midiseq_delay, "delay", ATOM_LONG, 0);
  addmess((method)midiseq_record, "record", 0);
  addmess((method)midiseq_append, "append", 0);
  addmess((method)midiseq_rw, "read", ATOM_VARIABLE, 0);
  addmess((method)midiseq_rw, "write", ATOM_VARIABLE, 0);
  addmess((method)midiseq_dump, "dump", 0);
  addmess((method)midiseq_print, "print", 0);
  addmess((method)follow_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *follow_new(t_symbol *, long ac, t_atom *av) {
  t_follow *x = (t_follow *)box_obj_new(&s_follow_class, follow_define);
  if (!x) return nullptr;
  // Outlets are created from right to left, so indexout becomes outlet 0.
  x->pitchout = intout(x);
  x->indexout = intout(x);
  t_outlet *midiout = intout(nullptr);
  midiseq_init(&x->seq, midiout, nullptr);
  x->window = 2;
  x->timewindow = 150;
  x->index = -1;
  x->scoretime = x->lastmatch = x->matchreal = 0;
  clear_skipped(x);
  x->parse_first = 0;
  x->parse_state = 0;
  x->octave = 0;
  x->pos = -1;
  // Ints sent to midiout arrive as "in1" and so reach follow_in1.
  x->private_in = inlet4(nullptr, x, "int", "in1");
  if (midiout && x->private_in) outlet_add(midiout, (t_object *)x->private_in);
  // i passes "-o" only when present, so the file, window and time window keep their order. A wrong
  // type is reported, keeps the default and still uses up its place.
  long i = 0;
  if (i < ac && av[i].a_type == ATOM_SYMBOL && av[i].a_w.w_sym == gensym("-o")) {
    x->octave = 1;
    i++;
  }
  if (i < ac) {
    if (av[i].a_type != ATOM_SYMBOL) object_error(&x->seq.ob, "bad filename");
    else if (midiseq_locate(&x->seq, av[i].a_w.w_sym)) object_error(&x->seq.ob, "couldn't read %s", av[i].a_w.w_sym->s_name);
    i++;
  }
  if (i < ac) {
    if (av[i].a_type != ATOM_LONG) object_error(&x->seq.ob, "third arg needs an integer");
    else x->window = (int16_t)(av[i].a_w.w_long < 0 ? 0 : av[i].a_w.w_long > 32767 ? 32767 : av[i].a_w.w_long);
    i++;
  }
  if (i < ac) {
    if (av[i].a_type != ATOM_LONG) object_error(&x->seq.ob, "fourth arg needs an integer");
    else x->timewindow = (int16_t)(av[i].a_w.w_long < -32768 ? -32768 : av[i].a_w.w_long > 32767 ? 32767 : av[i].a_w.w_long);
  }
  return x;
}
