/* The arithmetic of musical time: conversions at a transport's tempo and
   sample rate, bars.beats.units as lengths or as positions from the
   transport's origin, and reading and writing time as atoms. */
#include "scheduling/itm_internal.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "scheduling/itm_pending.h"

namespace {
// Ticks to a quarter note, as beat_ticks uses it.
std::atomic<double> g_resolution{ITM_DEFAULT_RESOLUTION};

struct NoteValue {
  const char *name;
  long ticks; /* at resolution 480 */
};
// A dotted value is 3/2 of the plain one and a triplet 2/3: 480 gives 720 and 320. Fractions are
// dropped, so 128nd is 22 and not 22.5. Tick counts must stay distinct, because the map is also
// searched from ticks to name.
const NoteValue kNoteValues[] = {
    {"1nd", 2880}, {"1n", 1920},   {"2nd", 1440},  {"1nt", 1280},  {"2n", 960},   {"4nd", 720},
    {"2nt", 640},  {"4n", 480},    {"8nd", 360},   {"4nt", 320},   {"8n", 240},   {"16nd", 180},
    {"8nt", 160},  {"16n", 120},   {"32nd", 90},   {"16nt", 80},   {"32n", 60},   {"64nd", 45},
    {"32nt", 40},  {"64n", 30},    {"128nd", 22},  {"128n", 15},
};
/* name <-> ticks; read-only once made */
t_quickmap *g_notevalues;

struct Units {
  t_symbol *ms, *ticks, *bbu, *hhmmss, *hz, *samples, *barsbeatsunits, *notevalues;
};
// The symbols are looked up on first use and kept, so the rest of the code can tell units apart by
// comparing pointers.
const Units &units() {
  static const Units u = {gensym("ms"),      gensym("ticks"),   gensym("bbu"),
                          gensym("hh:mm:ss"), gensym("hz"),     gensym("samples"),
                          gensym("bars.beats.units"), gensym("notevalues")};
  return u;
}

bool valid_unit(t_symbol *s) {
  const Units &u = units();
  return s == u.ms || s == u.ticks || s == u.bbu || s == u.hhmmss || s == u.hz ||
         s == u.samples || s == u.barsbeatsunits || s == u.notevalues;
}

/* Fields of a transport, with the defaults when there is none yet. */
double sample_rate(t_itm *t) { return t ? (double)t->sr : (double)ITM_DEFAULT_SR; }
// A count of 0 or less falls back to 4, which keeps the bar length used as a divisor in
// itm_tickstobarbeatunits above zero.
long numerator(t_itm *t) { return t && t->num > 0 ? t->num : 4; }
long denominator(t_itm *t) { return t && t->den > 0 ? t->den : 4; }
// The denominator sets the beat: at resolution 480 a quarter is 480 ticks and an eighth is 240.
double beat_ticks(t_itm *t) { return (4.0 / (double)denominator(t)) * itm_getresolution(); }

double length_ticks(t_itm *t, long bars, long beats, double units) {
  double beat = beat_ticks(t);
  // For bars of 0 or more the parts just add up: in 4/4 at resolution 480, 1 bar, 2 beats and 10
  // units make 1920 + 960 + 10 = 2890.
  long num = numerator(t);
  if (bars >= 0) return (double)bars * (double)num * beat + (double)beats * beat + units;
  long back = num - beats;
  double v = (double)(-bars) * (double)num * (-beat) - beat * (double)(back < 0 ? 0 : back);
  if (units != 0) v += units;
  return v;
}

bool has(const char *text, char c) { return std::strchr(text, c) != nullptr; }

bool is_number(const t_atom *a) { return a->a_type == ATOM_LONG || a->a_type == ATOM_FLOAT; }

// Where a parse puts its results. itm_parse makes sure that ticks, ms and unit point somewhere, so
// the helpers write through them unchecked; bbu and bbugiven may be null.
struct ParseOut {
  double *ticks, *ms;
  t_symbol **unit;
  long *bbu;
  char *bbugiven;
};

void set_bbu(const ParseOut &o, long bars, long beats, long u) {
  if (o.bbu) {
    o.bbu[0] = bars;
    o.bbu[1] = beats;
    o.bbu[2] = u;
  }
  if (o.bbugiven) *o.bbugiven = 1;
}

/* A text symbol: note value, hh:mm:ss, bars.beats.units or nothing. */
void parse_text(t_itm *t, t_symbol *s, t_symbol *given, long flags, const ParseOut &o) {
  const Units &u = units();
  const char *text = s->s_name;
  double value = 0;
  t_symbol *parsed = u.bbu;
  // The order of these tests matters: a clock time such as 0:01:02.500 also holds a dot, so the
  // colon has to be looked for first. Text with none of the three marks ends as 0 ticks.
  if (has(text, 'n')) {
    double ticks480 = itm_notevalue_ticks(s);
    // An unknown name comes back as -1 and counts as 0. The table is for 480, so "8n" at
    // resolution 960 is 240 * 960 / 480 = 480 ticks.
    value = ticks480 < 0 ? 0 : ticks480 * itm_getresolution() / 480.0;
    parsed = u.notevalues;
  } else if (has(text, ':')) {
    // Fields that sscanf doesn't reach stay 0, so "1:30" is one hour and thirty minutes, 5400000
    // ms.
    long h = 0, m = 0, sec = 0, ms = 0;
    sscanf(text, "%ld:%ld:%ld.%ld", &h, &m, &sec, &ms);
    value = (double)h * 3600000.0 + (double)m * 60000.0 + (double)sec * 1000.0 + (double)ms;
    parsed = u.hhmmss;
  } else if (has(text, '.')) {
    long bars = 0, beats = 0, un = 0;
    sscanf(text, "%ld.%ld.%ld", &bars, &beats, &un);
    itm_barbeatunitstoticks(t, bars, beats, (double)un, &value, (char)(flags & ITM_PARSE_POSITION));
    set_bbu(o, bars, beats, un);
  }
  // From here on value is in milliseconds for a clock time and in ticks for everything else; each
  // branch below converts only when the wanted result is the other kind.
  bool clock = parsed == u.hhmmss;
  if (flags & ITM_PARSE_MS) {
    *o.ms = clock ? value : itm_tickstoms(t, value);
    *o.unit = clock ? u.hhmmss : u.ms;
  } else if (flags & ITM_PARSE_TICKS) {
    *o.ticks = clock ? itm_mstoticks(t, value) : value;
    *o.unit = clock ? u.ticks : parsed;
  } else if (given && itm_isunitfixed(given)) {
    *o.ms = clock ? value : itm_tickstoms(t, value);
    *o.unit = given;
  } else {
    // With no flag and no fixed unit, a clock time fills both results, while the other forms set
    // ticks and leave ms as it was.
    if (clock) {
      *o.ms = value;
      *o.ticks = itm_mstoticks(t, value);
    } else {
      *o.ticks = value;
    }
    *o.unit = given ? given : parsed;
  }
}

// Its own inverse, so it serves both directions between hertz and milliseconds: 4 gives 250 and
// 250 gives 4. Zero stays zero instead of dividing.
double reciprocal_ms(double x) { return x == 0 ? 0 : 1000.0 / x; }

// Writes either ticks or ms, not both, and the unit tells the caller which one holds the result. A
// flag that forces the other kind also replaces the unit.
void parse_number_unit(t_itm *t, double x, t_symbol *un, long flags, const ParseOut &o) {
  const Units &u = units();
  bool toticks = flags & ITM_PARSE_TICKS, toms = flags & ITM_PARSE_MS;
  if (un == u.ms) {
    if (toticks) *o.ticks = itm_mstoticks(t, x), *o.unit = u.ticks;
    else *o.ms = x, *o.unit = u.ms;
  } else if (un == u.hz) {
    if (toticks) *o.ticks = x == 0 ? 0 : itm_mstoticks(t, 1000.0 / x), *o.unit = u.ticks;
    else *o.ms = reciprocal_ms(x), *o.unit = u.hz;
  } else if (un == u.ticks) {
    if (toms) *o.ms = itm_tickstoms(t, x), *o.unit = u.ms;
    else *o.ticks = x, *o.unit = u.ticks;
  } else if (un == u.samples) {
    if (toticks) *o.ticks = itm_mstoticks(t, itm_sampstoms(t, x)), *o.unit = u.ticks;
    else *o.ms = itm_sampstoms(t, x), *o.unit = u.samples;
  } else if (toticks) {
    *o.ticks = x, *o.unit = un;
  } else if (toms) {
    *o.ms = 0, *o.unit = u.ms;
  } else {
    // What remains are units that one number can't express, such as hh:mm:ss or bbu; the result
    // that belongs to the unit becomes 0.
    if (itm_isunitfixed(un)) *o.ms = 0;
    else *o.ticks = 0;
    *o.unit = un;
  }
}

void parse_list(t_itm *t, long n, const t_atom *av, t_symbol *given, long flags,
                const ParseOut &o) {
  const Units &u = units();
  // Keeps the index into kFirst and the writes to f within their arrays. Further atoms are
  // ignored.
  if (n > 4) n = 4;
  if ((flags & ITM_PARSE_MS) || (given && itm_isunitfixed(given))) {
    double f[4] = {0, 0, 0, 0}; /* hours, minutes, seconds, ms */
    // First slot for each count of atoms. One number is seconds and two are minutes and seconds,
    // so 2 30 gives 150000 ms; only a fourth number reaches the milliseconds.
    static const int kFirst[5] = {0, 2, 1, 0, 0};
    for (long i = 0; i < n; i++) f[kFirst[n] + i] = atom_getfloat(av + i);
    *o.ms = f[0] * 3600000.0 + f[1] * 60000.0 + f[2] * 1000.0 + f[3];
    *o.unit = given && itm_isunitfixed(given) ? given : u.hhmmss;
    return;
  }
  long bars = 0, beats = 0, un = 0;
  // Short lists are filled from the right: one number is units, two are beats and units. From
  // three on, the first three are used.
  if (n == 1) un = atom_getlong(av);
  else if (n == 2) beats = atom_getlong(av), un = atom_getlong(av + 1);
  else if (n >= 3) bars = atom_getlong(av), beats = atom_getlong(av + 1), un = atom_getlong(av + 2);
  set_bbu(o, bars, beats, un);
  itm_barbeatunitstoticks(t, bars, beats, (double)un, o.ticks, (char)(flags & ITM_PARSE_POSITION));
  *o.unit = given ? given : u.barsbeatsunits;
}

t_atom *format_atoms(long *argc, t_atom **argv, long n) {
  // With no array, or a count of 0, a new one is allocated and handed to the caller; if that fails
  // the count is 0 and null is returned. A caller's own array is never enlarged: its count is only
  // lowered to n, and a smaller one stays short.
  if (!*argc || !*argv) {
    *argv = (t_atom *)sysmem_newptrclear((long)sizeof(t_atom) * n);
    *argc = *argv ? n : 0;
  } else if (*argc > n) {
    *argc = n;
  }
  return *argv;
}
}  // namespace

void itm_notevalues_init() {
  static std::once_flag once;
  // Runs once for the process, even with several threads calling. If no map can be made it isn't
  // tried again, and both lookups then report nothing found.
  std::call_once(once, [] {
    quickmap_initclass();
    t_quickmap *map = quickmap_new();
    if (!map) return;
    for (const NoteValue &v : kNoteValues)
      quickmap_add(map, gensym(v.name), (void *)(t_ptr_int)v.ticks);
    quickmap_readonly(map, 1);
    // Set last, so the pointer leads to a map that is already filled and read-only.
    g_notevalues = map;
  });
}

double itm_notevalue_ticks(t_symbol *name) {
  void *ticks = nullptr;
  if (!g_notevalues || quickmap_lookup_key1(g_notevalues, name, &ticks) != 0) return -1;
  // The tick count was stored as the pointer's own value, so it is cast back and not dereferenced.
  return (double)(t_ptr_int)ticks;
}

// Finds exact counts only: 480 gives 4n, while 481 gives null.
t_symbol *itm_notevalue_name(long ticks) {
  void *name = nullptr;
  if (!g_notevalues || ticks <= 0 ||
      quickmap_lookup_key2(g_notevalues, (void *)(t_ptr_int)ticks, &name) != 0)
    return nullptr;
  return (t_symbol *)name;
}

extern "C" void itm_setresolution(double res) {
  // Written as a negation so that NaN is refused along with 0 and negatives. Setting the same
  // value again sends no notice.
  if (!(res > 0) || res == g_resolution.load()) return;
  // Stored before the notice goes out, so whatever recomputes in response already reads the new
  // resolution.
  g_resolution.store(res);
  itm_resolution_changed();
}

extern "C" double itm_getresolution(void) { return g_resolution.load(); }

extern "C" double itm_mstoticks(t_itm *t, double ms) {
  return itm_gettempo(t) / 60000.0 * ms * 480.0;
}

extern "C" double itm_tickstoms(t_itm *t, double ticks) {
  return 60000.0 / itm_gettempo(t) * ticks / 480.0;
}

extern "C" double itm_mstosamps(t_itm *t, double ms) {
  return sample_rate(itm_orglobal(t)) * ms * 0.001;
}

extern "C" double itm_sampstoms(t_itm *t, double samps) {
  double sr = sample_rate(itm_orglobal(t));
  return sr > 0 ? samps / (sr * 0.001) : 0;
}

long itm_tickstosamps(t_itm *t, double ticks) {
  // Returns before the division, so 0 ticks is 0 samples at any tempo. Otherwise, at tempo 120 and
  // resolution 480, 480 ticks last 500 ms, or 22050 samples at 44100.
  if (ticks == 0) return 0;
  double perms = itm_gettempo(t) * itm_getresolution() / 60000.0;
  return itm_trunc(ticks / perms / 1000.0 * sample_rate(itm_orglobal(t)));
}

extern "C" void itm_barbeatunitstoticks(t_itm *t, long bars, long beats, double units,
                                        double *ticks, char position) {
  if (!ticks) return;
  t = itm_orglobal(t);
  /* far beyond any score, and clear of overflow below */
  const long kLimit = 1L << 31;
  bars = bars < -kLimit ? -kLimit : bars > kLimit ? kLimit : bars;
  beats = beats < -kLimit ? -kLimit : beats > kLimit ? kLimit : beats;
  if (!position) {
    *ticks = length_ticks(t, bars, beats, units);
    return;
  }
  // Positions are counted from the transport's origin, by default bar 1, beat 1 at tick 0. In 4/4
  // at resolution 480, position 2.3.0 is then 1 bar and 2 beats on: 1920 + 960 = 2880 ticks.
  double ob = t ? (double)t->originbar : 1, obeat = t ? (double)t->originbeat : 1;
  double ou = t ? t->originunits : 0, ot = t ? t->originticks : 0;
  long baroff = bars - (long)ob, beatoff = beats - (long)obeat;
  double unitoff = units - ou;
  if (unitoff < 0) {
    beatoff--;
    unitoff += itm_getresolution();
  }
  // A beat before the origin's beat borrows one bar, so beatoff counts forward within the bar
  // before.
  if (beatoff < 0) {
    baroff--;
    beatoff += numerator(t);
  }
  if (baroff >= 0) {
    *ticks = ot + length_ticks(t, baroff, beatoff, unitoff);
    return;
  }
  *ticks = length_ticks(t, bars > 0 ? bars - 1 : 0, beats > 0 ? beats - 1 : 0, units);
}

extern "C" void itm_tickstobarbeatunits(t_itm *t, double ticks, long *bars, long *beats,
                                        double *units, char position) {
  t = itm_orglobal(t);
  double beat = beat_ticks(t), bar = (double)numerator(t) * beat;
  long b = 0, be = 0;
  double u = 0;
  double d = position ? ticks - (t ? t->originticks : 0) : ticks;
  if (d >= 0) {
    // For 2890 ticks in 4/4 at resolution 480: bar 1, then 970 left gives beat 2, and 2890 % 480
    // gives 10 units.
    b = itm_trunc(d / bar);
    be = itm_trunc((d - (double)b * bar) / beat);
    long whole = itm_trunc(std::fabs(d)), beatwhole = itm_trunc(beat);
    u = beatwhole ? (double)(whole % beatwhole) : 0;
  } else {
    /* before the start: the beat counts back from the bar */
    b = itm_trunc(std::floor(d / bar));
    // b was rounded down, so rest counts forward from the start of that bar: -10 ticks in 4/4 at
    // resolution 480 give bar -1, rest 1910, beat 3 and 470 units.
    double rest = d - (double)b * bar;
    be = itm_trunc(std::floor(rest / beat));
    u = std::floor(rest - (double)be * beat);
  }
  // Only positions get the fraction of a tick back and the origin added. With the default origin,
  // 2880 ticks are bar 1, beat 2 from zero and come out as 2.3.0.
  if (position) {
    u += (d - std::floor(d)) + (t ? t->originunits : 0);
    if (u >= itm_getresolution()) {
      u -= itm_getresolution();
      be++;
    }
    be += t ? t->originbeat : 1;
    // Beats are numbered from 1 here, so a beat equal to the numerator is still inside the bar; 5
    // in 4/4 becomes beat 1 of the next.
    if (be > numerator(t)) {
      be -= numerator(t);
      b++;
    }
    b += t ? t->originbar : 1;
  }
  if (bars) *bars = b;
  if (beats) *beats = be;
  if (units) *units = u;
}

// True for units whose length in milliseconds doesn't follow the tempo; null is not fixed.
extern "C" long itm_isunitfixed(t_symbol *unit) {
  const Units &u = units();
  return unit && (unit == u.ms || unit == u.hz || unit == u.hhmmss || unit == u.samples);
}

extern "C" long itm_parse(t_itm *t, long argc, const t_atom *argv, long flags, double *ticks,
                          double *ms, t_symbol **unit, long *bbu, char *bbugiven) {
  double dticks = 0, dms = 0;
  t_symbol *dunit = nullptr;
  // Results the caller doesn't want go to locals, so the helpers needn't test for null.
  ParseOut o = {ticks ? ticks : &dticks, ms ? ms : &dms, unit ? unit : &dunit, bbu, bbugiven};
  if (bbugiven) *bbugiven = 0;
  if (argc <= 0 || !argv) {
    *o.ticks = 0;
    *o.ms = 0;
    *o.unit = nullptr;
    if (bbu) bbu[0] = bbu[1] = bbu[2] = 0;
    return -1;
  }
  const Units &u = units();
  t = itm_orglobal(t);
  // Taken before any branch writes, because a branch may fill just one of the two; the last step
  // compares with these to leave the other alone.
  const double before_ticks = *o.ticks, before_ms = *o.ms;
  const t_atom *last = argv + argc - 1;
  // A unit counts only as the last of several atoms. A lone symbol is read as text, even if it
  // spells a unit.
  t_symbol *given = (argc > 1 && last->a_type == ATOM_SYMBOL && valid_unit(last->a_w.w_sym))
                        ? last->a_w.w_sym
                        : nullptr;
  if (argc == 1 && is_number(argv)) {
    double x = atom_getfloat(argv);
    if (flags & ITM_PARSE_TICKS) *o.ticks = x, *o.unit = u.ticks;
    else *o.ms = x, *o.unit = u.ms;
  } else if (argc == 1 && argv->a_type == ATOM_SYMBOL) {
    parse_text(t, argv->a_w.w_sym, nullptr, flags, o);
  } else if (argc == 2 && given && argv->a_type == ATOM_SYMBOL) {
    parse_text(t, argv->a_w.w_sym, given, flags, o);
  } else if (argc == 2 && given && is_number(argv)) {
    parse_number_unit(t, atom_getfloat(argv), given, flags, o);
  } else if (given) {
    // The last atom is the unit, so it is left out of the numbers.
    parse_list(t, argc - 1, argv, given, flags, o);
  } else {
    parse_list(t, argc, argv, nullptr, flags, o);
  }
  if (flags & ITM_PARSE_POSITIVE) { /* only what this parse wrote */
    if (*o.ticks < 0 && *o.ticks != before_ticks) *o.ticks = 0;
    if (*o.ms < 0 && *o.ms != before_ms) *o.ms = 0;
  }
  return 0;
}

// The unit decides which argument is read: ticks for ticks, note values and bars.beats.units, ms
// for the rest. An unknown or null unit is written as milliseconds.
extern "C" void itm_format(t_itm *t, double ms, double ticks, long flags, t_symbol *unit,
                           long *argc, t_atom **argv) {
  if (!argc || !argv) return;
  const Units &u = units();
  t = itm_orglobal(t);
  if (!unit || !valid_unit(unit)) unit = u.ms;
  bool withunit = !(flags & ITM_FORMAT_NOUNIT);
  t_atom vals[4];
  long n = 0;
  if (unit == u.hhmmss) {
    // 3723004 ms comes out as 1 2 3 4.
    long total = itm_trunc(ms);
    atom_setlong(vals + 0, (t_atom_long)(total / 3600000));
    atom_setlong(vals + 1, (t_atom_long)(total / 60000 % 60));
    atom_setlong(vals + 2, (t_atom_long)(total / 1000 % 60));
    atom_setlong(vals + 3, (t_atom_long)(total % 1000));
    n = 4;
  } else if (unit == u.bbu || unit == u.barsbeatsunits) {
    long bars, beats;
    double un;
    itm_tickstobarbeatunits(t, ticks, &bars, &beats, &un, (char)(flags & ITM_PARSE_POSITION));
    atom_setlong(vals + 0, (t_atom_long)bars);
    atom_setlong(vals + 1, (t_atom_long)beats);
    atom_setlong(vals + 2, (t_atom_long)itm_trunc(un));
    n = 3;
  } else if (unit == u.ticks) {
    atom_setfloat(vals, ticks), n = 1;
  } else if (unit == u.hz) {
    atom_setfloat(vals, reciprocal_ms(ms)), n = 1;
  } else if (unit == u.notevalues) {
    /* the table counts 480 to the quarter note */
    long at480 = itm_trunc(ticks * 480.0 / itm_getresolution());
    t_symbol *name = itm_notevalue_name(at480);
    // A length that matches no note value is written as 0.
    if (name) atom_setsym(vals, name);
    else atom_setfloat(vals, 0.0);
    n = 1;
  } else if (unit == u.samples) {
    atom_setfloat(vals, itm_mstosamps(t, ms)), n = 1;
  } else {
    atom_setfloat(vals, ms), n = 1;
  }
  long total = n + (withunit ? 1 : 0);
  t_atom *out = format_atoms(argc, argv, total);
  if (!out) return;
  // A caller's array that is too short gets the leading values, and the unit is added only if all
  // values fit before it.
  for (long i = 0; i < *argc && i < n; i++) out[i] = vals[i];
  if (withunit && *argc > n) atom_setsym(out + n, unit);
}
