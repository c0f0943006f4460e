/* seq file codecs, between the event store and bytes: standard MIDI files
   (format 0, one track; written at 96 ticks per quarter and 120 beats per
   minute, so 192 ticks a second) and the text form of message lines.
   Pure functions of their input; any thread. */
#include <cstring>

#include "builtins/builtins.h"
#include "builtins/midi/seq.h"

namespace {

// The 22 header bytes are the 14 of the MThd chunk and the 8 that open the MTrk chunk.
enum { TICKS_PER_SECOND = 192, VLQ_MAXBYTES = 4, HEADER_SIZE = 22 };

// Reads forward through borrowed bytes. pos stays at or below len, which the subtraction in read
// relies on; pointers it hands out are good as long as data is.
struct ByteReader {
  const uint8_t *data;
  size_t len, pos;
  int getc() { return pos < len ? data[pos++] : -1; }
  bool read(size_t n, const uint8_t **out) {
    // Compared by subtraction, since pos + n could wrap for a huge n.
    if (len - pos < n) return false;
    *out = data + pos;
    pos += n;
    return true;
  }
  /* -1 at the end, -2 for a number longer than 4 bytes */
  long vlq() {
    // Seven bits a byte, highest first, with the top bit set on all but the last: 81 48 in hex is
    // 128 + 72 = 200. Four bytes give at most 28 bits, so the value stays positive in a 32-bit
    // long.
    long v = 0;
    for (int i = 0; i < VLQ_MAXBYTES; i++) {
      int c = getc();
      if (c < 0) return -1;
      v = (v << 7) | (c & 0x7F);
      if (!(c & 0x80)) return v;
    }
    return -2;
  }
};

uint32_t be32(const uint8_t *p) {
  return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}
// Signed on purpose: a division with its top bit set comes out negative, which marks time code.
int be16(const uint8_t *p) { return (int16_t)(((unsigned)p[0] << 8) | p[1]); }

/* Sysex bytes go four to an event; a packet continues the open event. */
struct SysexPacker {
  seq_store *store;
  seq_event *open = nullptr;
  int fill = 0;
  // The caller's delta is spent on the first event opened and then zeroed, so the further events
  // of the same packet follow with no delay. 0xF7 closes the event even when it is not full.
  bool put(uint8_t b, long *delta) {
    if (!open || fill >= 4) {
      open = seqstore_append_timed(store, *delta);
      if (!open) return false;
      *delta = 0;
      fill = 0;
    }
    open->bytes[fill++] = b;
    if (b == SEQ_EOX) open = nullptr;
    return true;
  }
};

void bad(t_object *x, const char *fmt, const char *name) {
  object_post(x, fmt, name);
}

void put_vlq(std::vector<uint8_t> &out, uint32_t v) {
  // Cut to the 28 bits that four bytes can hold.
  v &= 0x0FFFFFFF;
  uint8_t buf[4];
  int n = 0;
  // Groups are gathered lowest first and sent out in reverse: 200 gives 48 then 01, written as 81
  // 48.
  do {
    buf[n++] = (uint8_t)(v & 0x7F);
    v >>= 7;
  } while (v && n < 4);
  while (n-- > 0) out.push_back((uint8_t)(buf[n] | (n ? 0x80 : 0)));
}

// Counts the bytes a packet holds up to and including 0xF7. The leading 0xF0 is left out, because
// the file format writes it ahead of the length: F0 1 2 F7 counts 3.
int sysex_length(const seq_event &e, bool first) {
  int n = 0;
  for (int i = first ? 1 : 0; i < 4; i++) {
    n++;
    if (e.bytes[i] == SEQ_EOX) break;
  }
  return n;
}

}  // namespace

long seqfile_readmidi(t_object *x, const char *name, const uint8_t *data, size_t len, uint32_t type,
                      seq_store *out) {
  if (type != SEQ_TYPE_MIDI && type != SEQ_TYPE_TRACK) {
    bad(x, "%s: not a MIDI file", name);
    return 1;
  }
  ByteReader r{data, len, 0};
  long division = 96;
  bool smpte = false;
  if (type == SEQ_TYPE_MIDI) {
    const uint8_t *h;
    if (!r.read(4, &h)) {
      ouchstring("%s: bad midi file", name);
      return 1;
    }
    if (std::memcmp(h, "MThd", 4) != 0) {
      bad(x, "%s: bad midi file", name);
      return 1;
    }
    // These 18 bytes are the header length, format, track count and division, then the 8 bytes
    // that open the track. The track's stated length isn't used; reading goes on until the data
    // runs out.
    if (!r.read(18, &h)) {
      ouchstring("%s: bad midi file", name);
      return 1;
    }
    if (be32(h) != 6) {
      bad(x, "%s: bad midi file", name);
      return 1;
    }
    if (be16(h + 4) != 0) {
      ouchstring("%s: sorry, I take single-track files only", name);
      return 1;
    }
    int div = be16(h + 8);
    if (div < 0) {
      /* time-code division: frames per second times ticks per frame, a
         real rate of its own */
      division = (long)(-(int8_t)(div >> 8)) * (div & 0xFF);
      smpte = true;
    } else {
      division = div;
    }
    // A zero division would later divide by zero.
    if (division <= 0) {
      bad(x, "%s: bad midi file", name);
      return 1;
    }
  }
  // tps is ticks per second. Until a tempo event says otherwise the tempo is 120 beats a minute,
  // so division 96 gives 192. Time code gives the rate directly: 25 frames of 40 ticks make 1000.
  long tps = smpte ? division : division * 120 / 60;
  // Cleared only now that the header has passed, so a refused file leaves out untouched.
  seqstore_clear(out);
  object_post(x, "reading: %s", name);
  long remainder = 0;
  int running = 0;
  bool open_sysex = false;
  SysexPacker pack{out};
  for (;;) {
    long ticks = r.vlq();
    if (ticks == -2) {
      bad(x, "%s: bad midi file", name);
      break;
    }
    if (ticks < 0) break;
    // Time is held in 1/1024 ms so that the fraction can be carried. At 192 ticks a second one
    // tick is 5333: 5 ms with 213 left, and the next makes 5546, 5 ms with 426 left. Longer waits
    // are cut to whole ms first.
    int64_t ms1024 = ticks <= 1023 ? (int64_t)ticks * 1024000 / tps : ((int64_t)ticks * 1000 / tps) * 1024;
    ms1024 += remainder;
    remainder = (long)(ms1024 & 1023);
    long delta = (long)(ms1024 >> 10);
    if (delta < 0) break;
    int st = r.getc();
    if (st < 0) break;
    // A sysex left open by its last packet goes on only in an 0xF7 packet. Before other events it
    // is closed with an added 0xF7, at no extra time.
    if (open_sysex && st != SEQ_EOX) {
      long zero = 0;
      pack.put(SEQ_EOX, &zero);
      open_sysex = false;
    }
    if (st == SEQ_SYSEX || st == SEQ_EOX) {
      long n = r.vlq();
      bool stop = n < 0;
      if (!stop && st == SEQ_SYSEX) {
        // Forces a new event, so the 0xF0 is the first byte of one, as playback and the writers
        // expect.
        pack.open = nullptr;
        if (!pack.put(SEQ_SYSEX, &delta)) break;
      } else if (!stop && pack.open) {
        /* the continuation fills the event it left open, which has its
           time already: the packet's delta stays in the sequence as a
           filler, so later events keep their times */
        if (delta > 0) {
          seq_event *f = seqstore_append_timed(out, delta);
          if (!f) break;
          f->bytes[0] = SEQ_FILLER;
        }
        delta = 0;
      }
      for (long i = 0; !stop && i < n; i++) {
        int b = r.getc();
        bool last = i == n - 1;
        // The body may hold data bytes only, apart from an 0xF7 in last place. On a stray status
        // or an early end, the message is closed and reading stops, keeping the events so far.
        if (b < 0 || ((b & 0x80) && !(b == SEQ_EOX && last))) {
          stop = true;
          break;
        }
        if (!pack.put((uint8_t)b, &delta)) stop = true;
      }
      if (stop) {
        long zero = 0;
        pack.put(SEQ_EOX, &zero);
        break;
      }
      // put leaves open set unless the last byte was 0xF7, so this tells whether the message
      // awaits a continuation packet.
      open_sysex = n == 0 || pack.open != nullptr;
      if (n == 0 && st == SEQ_EOX) open_sysex = false;
      continue;
    }
    if (st > SEQ_SYSEX) {
      int kind = r.getc();
      long n = r.vlq();
      const uint8_t *body;
      if (kind < 0 || n < 0 || !r.read((size_t)n, &body)) break;
      // A tempo event gives microseconds per quarter note. It doesn't apply to time-code files,
      // whose ticks have a fixed length in real time.
      if (kind == 0x51 && n >= 3 && !smpte) {
        long us = ((long)body[0] << 16) | ((long)body[1] << 8) | body[2];
        if (us <= 0) {
          bad(x, "%s: bad midi file", name);
          break;
        }
        // 500000 microseconds gives 120 beats a minute, and with division 96 that is 192 ticks a
        // second. The new rate counts from the next event on, as this one's delta is already
        // converted.
        long t = (60000000 / us) * division / 60;
        if (t <= 0) {
          bad(x, "%s: bad midi file", name);
          break;
        }
        tps = t;
      }
      /* the time of any meta event (end of track too) is kept */
      seq_event *f = seqstore_append_timed(out, delta);
      if (!f) break;
      f->bytes[0] = SEQ_FILLER;
      continue;
    }
    int d1;
    if (st & 0x80) {
      running = st;
      d1 = r.getc();
    } else {
      d1 = st;
      // Under running status the byte just read is the first data byte, not a status: after 90 3C
      // 40, the bytes 3E 40 at the next event make 90 3E 40.
      if (!running) continue; /* a data byte before any status */
    }
    if (d1 < 0) break;
    int d2 = 0;
    if (!seq_twobyte(running)) {
      d2 = r.getc();
      if (d2 < 0) break;
    }
    seq_event *e = seqstore_append_timed(out, delta);
    if (!e) break;
    e->bytes[0] = (uint8_t)running;
    // Masked to seven bits, so a bad data byte can't be taken for a status.
    e->bytes[1] = (uint8_t)(d1 & 0x7F);
    e->bytes[2] = (uint8_t)(d2 & 0x7F);
  }
  return 0;
}

std::vector<uint8_t> seqfile_writemidi(const seq_store *s, bool headerless) {
  std::vector<uint8_t> out;
  if (!headerless) {
    static const uint8_t kHead[HEADER_SIZE] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                               'M', 'T', 'r', 'k', 0, 0, 0, 0};
    out.assign(kHead, kHead + HEADER_SIZE);
  }
  int64_t remainder = 0, pending = 0;
  bool insysex = false;
  seq_cursor c = seqstore_begin(s);
  for (seq_event *e = c.get(); e; e = c.next() ? c.get() : nullptr) {
    int64_t d = e->delta;
    // 24576/125 is 192 ticks a second in units of 1/1024 tick. A delta of 5 ms gives 983, no whole
    // tick; the next 5 ms brings it to 1966, one tick with 942 left. 1000 ms gives exactly 192.
    int64_t t = d <= 60000 ? d * 24576 / 125 : (d * 1024 / 125) * 24;
    t += remainder;
    remainder = t & 1023;
    // Ticks pile up here across events that write nothing, and go out with the next one that does,
    // so later messages keep their times.
    pending += t >> 10;
    int st = e->bytes[0];
    if (st == SEQ_FILLER) continue;
    bool sysex = insysex || st == SEQ_SYSEX;
    /* system common and real-time bytes have no place in a file: time only */
    if (!sysex && (st < 0x80 || st > 0xEF)) continue;
    put_vlq(out, (uint32_t)pending);
    pending = 0;
    if (sysex) {
      bool first = !insysex;
      // The first event of a sysex becomes an F0 packet and each later one an F7 continuation
      // packet. F0 1 2 3 followed by 4 F7 is written as F0 03 1 2 3, a delta, then F7 02 4 F7.
      out.push_back(first ? SEQ_SYSEX : SEQ_EOX);
      int n = sysex_length(*e, first);
      put_vlq(out, (uint32_t)n);
      for (int i = first ? 1 : 0, k = 0; k < n; i++, k++) out.push_back(e->bytes[i]);
      insysex = true;
      for (int i = 0; i < 4; i++)
        if (e->bytes[i] == SEQ_EOX) insysex = false;
      continue;
    }
    out.push_back((uint8_t)st);
    out.push_back(e->bytes[1]);
    if (!seq_twobyte(st)) out.push_back(e->bytes[2]);
  }
  // Time left after the last message goes before the end-of-track event, and seqfile_readmidi
  // brings it back as a filler.
  put_vlq(out, (uint32_t)pending);
  out.push_back(0xFF);
  out.push_back(0x2F);
  out.push_back(0x00);
  if (!headerless) {
    // The track length is known only now, so the four zero bytes at the end of the header are
    // filled in, high byte first.
    uint32_t n = (uint32_t)(out.size() - HEADER_SIZE);
    out[18] = (uint8_t)(n >> 24);
    out[19] = (uint8_t)(n >> 16);
    out[20] = (uint8_t)(n >> 8);
    out[21] = (uint8_t)n;
  }
  return out;
}

/* ---- text form -------------------------------------------------------------- */

long seqfile_readtext(t_object *x, const char *name, const char *text, size_t len, seq_store *out) {
  t_binbuf *b = binbuf_new();
  if (!b) return 1;
  char *h = (char *)text;
  // On failure out is still untouched, since it is cleared only after the text has parsed.
  if (binbuf_text(b, &h, (long)len)) {
    readerror(name);
    freeobject(b);
    return 1;
  }
  seqstore_clear(out);
  object_post(x, "reading %s", name);
  long ti = 0, doff = 0;
  t_atom a;
  auto next = [&](t_atom *to) { return binbuf_getatom(b, &ti, &doff, to) == 0; };
  auto number = [](const t_atom &at, long *v) {
    if (at.a_type == ATOM_LONG) *v = at.a_w.w_long;
    else if (at.a_type == ATOM_FLOAT) *v = builtins::trunc_long(at.a_w.w_float);
    else return false;
    return true;
  };
  long prev = 0;
  bool insysex = false, truncated = false;
  while (next(&a)) {
    long time;
    if (!number(a, &time)) break;
    // The file has absolute times and the store has deltas. A time that goes backwards gives a
    // negative delta, which seqstore_append_timed turns into 0: times 100, 50, 70 are stored as
    // 100, 0, 20.
    long delta = time - prev;
    prev = time;
    t_atom f;
    long first;
    if (!next(&f) || !number(f, &first)) break; /* a time alone ends reading */
    uint8_t bytes[4] = {(uint8_t)first, 0, 0, 0};
    if (!insysex && first != SEQ_SYSEX) {
      // 0xFE would be read as a filler once in the store, so it ends reading.
      if ((first & 0xFF) == SEQ_FILLER) {
        truncated = true;
        break;
      }
      // Two data bytes are expected even for short system messages, which matches what
      // seqfile_writetext puts out for them.
      int need = seq_twobyte((int)(first & 0xFF)) ? 1 : 2;
      for (int i = 1; i <= need && !truncated; i++) {
        long v;
        if (!next(&f) || !number(f, &v)) truncated = true;
        else bytes[i] = (uint8_t)v;
      }
      if (truncated) break;
    } else if (insysex && (first & 0x80) && (first & 0xFF) != SEQ_EOX) {
      truncated = true;
      break;
    } else {
      insysex = true;
      if ((first & 0xFF) == SEQ_EOX) {
        bytes[0] = SEQ_EOX;
        insysex = false;
      } else {
        for (int i = 1; i < 4; i++) {
          // A sysex line may hold fewer than four bytes. When the next atom is no number, the
          // position is put back so that the semicolon check below still finds it.
          long save_ti = ti, save_doff = doff;
          long v;
          if (!next(&f) || !number(f, &v)) {
            ti = save_ti;
            doff = save_doff;
            break;
          }
          // Whichever status byte turns up here ends the message, and it is stored as 0xF7.
          if (v & 0x80) {
            bytes[i] = SEQ_EOX;
            insysex = false;
            break;
          }
          bytes[i] = (uint8_t)v;
        }
      }
    }
    seq_event *e = seqstore_append_timed(out, delta);
    if (!e) break;
    std::memcpy(e->bytes, bytes, 4);
    // The event is stored before this check, so a last line without its semicolon still counts.
    if (!next(&f) || f.a_type != ATOM_SEMICOLON) {
      truncated = true;
      break;
    }
  }
  freeobject(b);
  if (truncated) ouchstring("bad MIDI file (truncated)");
  return 0;
}

std::string seqfile_writetext(const seq_store *s) {
  t_binbuf *b = binbuf_new();
  if (!b) return std::string();
  long time = 0;
  bool insysex = false;
  seq_cursor c = seqstore_begin(s);
  for (seq_event *e = c.get(); e; e = c.next() ? c.get() : nullptr) {
    // Fillers add to the time but get no line of their own; reading the text back splits a long
    // gap into fillers again.
    time += e->delta;
    int st = e->bytes[0];
    if (st == SEQ_FILLER) continue;
    // Room for the time and the four bytes of a sysex event, the longest line.
    t_atom av[5];
    short n = 0;
    atom_setlong(&av[n++], time);
    // Each event of a sysex gets its own line and time. The flag marks lines that start with a
    // data byte as continuations, just as the reader does.
    if (insysex || st == SEQ_SYSEX) {
      insysex = true;
      for (int i = 0; i < 4; i++) {
        atom_setlong(&av[n++], e->bytes[i]);
        if (e->bytes[i] == SEQ_EOX) {
          insysex = false;
          break;
        }
      }
    } else {
      atom_setlong(&av[n++], st);
      atom_setlong(&av[n++], e->bytes[1]);
      if (!seq_twobyte(st)) atom_setlong(&av[n++], e->bytes[2]);
    }
    binbuf_insert(b, nullptr, n, av);
  }
  t_handle h = sysmem_newhandle(0);
  long len = 0;
  std::string text;
  // The text is copied out before the handle is freed; if conversion fails, the result is an empty
  // string.
  if (h && binbuf_totext(b, h, &len) == 0 && *h) text.assign(*h, (size_t)len);
  /* files carry native line ends */
  for (char &ch : text)
    if (ch == '\r') ch = '\n';
  if (h) sysmem_freehandle(h);
  freeobject(b);
  return text;
}

std::string seqfile_dumptext(const uint8_t *data, size_t len) {
  std::string t;
  // The longest entry, "255 ", takes five bytes with its terminator.
  char num[8];
  for (size_t i = 0; i < len; i++) {
    snprintf(num, sizeof num, "%d ", data[i]);
    t += num;
    // The line ends after each eighth byte, so a shorter last row has no line end.
    if (i % 8 == 7) t += "\n";
  }
  return t;
}
