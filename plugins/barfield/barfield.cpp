/* barfield: a row of 1 to 32767 sliders in one box.  This file holds the
   class, the messages, attributes, outputs, statistics, presets and state;
   barfield_paint.cpp draws and edits with the mouse.
   Messages arrive on any thread and paint runs on the main thread: every
   read or write of the count, values, peaks or range holds the recursive
   lock, and every output leaves after it is released, so a receiver may
   send straight back.  No operation touches missing arrays (size 0). */
#include "kernel/objects/method_table.h"
#include "plugins/barfield/barfield.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "plugins/common/ext_common.h"
#include "patcher/records/jbox_calls.h"
#include "plugins/common/jpatcher_syms.h"
#include "plugins/common/uibox.h"

using namespace ext;

namespace barfield {

namespace {

// The sizes depend on each other. A preset message opens with at most four atoms (object, class
// name, message name, start index), so 4 + 251 values = 255 fit in the 256 atoms of PRESET_ATOMS.
// Raising PRESET_CHUNK means raising PRESET_ATOMS with it.
enum {
  BARFIELD_BOXFLAGS = JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_GROWBOTH | JBOX_DRAWBACKGROUND,
  BARFIELD_LOCALATOMS = 1024,
  PRESET_CHUNK = 251,
  PRESET_ATOMS = 256,
  /* a pair count above this did not fit the 16-bit count of the edit */
  SETLIST_MAXATOMS = 16383
};

// Set at the end of barfield_initclass; barfield_new allocates from it.
t_class *s_barfield_class;
// Filled once by barfield_initclass. gensym returns one pointer per name, so barfield_anything can
// tell messages apart by comparing pointers.
t_symbol *ps_list, *ps__preset, *ps_poundM, *ps_cont_data, *ps_setcontdata, *ps_peakhold, *ps_peak_hold,
    *ps_setpeakhold, *ps_peak_reset, *ps_interpolate, *ps_setone, *ps_pixborder, *ps_displayonly, *ps_setMessage,
    *ps_setorientation, *ps_id, *ps_ghostbar, *ps_peakcolor;

// A new slider starts at 0 when the range reaches below 0, otherwise at the minimum: a range of -1
// to 1 gives 0, a range of 5 to 10 gives 5.
double initial_value(const t_barfield *x) { return !(x->rangemin < 0) ? (double)x->rangemin : 0.0; }

// The three parallel arrays of one slider count, made all together or not at all. There is no
// destructor: after make succeeds the caller must hand them to install, or they leak.
struct Arrays {
  double *values = nullptr;
  t_atom *outlist = nullptr;
  double *peaks = nullptr;
  bool make(long n) {
    // calloc matters here: recall_preset installs these arrays without filling them, so its
    // sliders start at 0.
    values = (double *)calloc((size_t)n, sizeof(double));
    outlist = (t_atom *)calloc((size_t)n, sizeof(t_atom));
    peaks = (double *)calloc((size_t)n, sizeof(double));
    if (values && outlist && peaks) return true;
    release();
    return false;
  }
  void release() {
    free(values);
    free(outlist);
    free(peaks);
    values = nullptr;
    outlist = nullptr;
    peaks = nullptr;
  }
};

/* Under the lock: frees the arrays, or keeps outlist for the outputs still
   reading it. */
void drop_arrays(t_barfield *x) {
  // The caller must hold the lock. An outlist that an output is still sending goes to retired, and
  // release_output frees it when the last output is done; values and peaks are read under the lock
  // only, so they can go at once.
  free(x->values);
  free(x->peaks);
  if (x->outlist) {
    if (x->outbusy) x->retired->push_back(x->outlist);
    else free(x->outlist);
  }
  x->values = nullptr;
  x->peaks = nullptr;
  x->outlist = nullptr;
  // The size goes to 0 together with the pointers, so a loop bounded by size and a test of values
  // agree that there is nothing to touch.
  x->size = 0;
}

// Takes over the pointers of a without clearing them there, so a must not be released afterwards.
// The old arrays go first, because drop_arrays also resets the size.
void install(t_barfield *x, Arrays &a, long n) {
  drop_arrays(x);
  x->values = a.values;
  x->outlist = a.outlist;
  x->peaks = a.peaks;
  x->size = (int32_t)n;
}

/* Under the lock: n sliders, the old ones keeping value (when keepvalues)
   and peak, the new ones starting at first.  False when out of memory. */
bool resize_arrays(t_barfield *x, long n, bool keepvalues, double first) {
  // The new arrays are complete before the old ones are touched, so running out of memory leaves
  // the sliders as they were.
  Arrays a;
  if (!a.make(n)) return false;
  long old = x->values ? x->size : 0;
  for (long i = 0; i < n; i++) {
    // Growing from 3 to 5 sliders copies 0 to 2 and starts 3 and 4 at first; shrinking drops the
    // tail. Peaks are copied even when keepvalues is false, so a list of another length does not
    // by itself forget them.
    if (i < old) {
      a.values[i] = keepvalues ? x->values[i] : 0;
      a.peaks[i] = x->peaks[i];
    } else {
      a.values[i] = first;
      a.peaks[i] = first;
    }
  }
  install(x, a, n);
  return true;
}

// Called under the lock after the range has changed: each value goes through store again, so that
// it is brought to the new range.
void clamp_all(t_barfield *x) {
  for (long i = 0; x->values && i < x->size; i++) store(x, i, x->values[i]);
}

/* the host reads nothing of the local buffer, it only hands it back */
__attribute__((noinline)) t_atom *dynamic_atoms(t_atom *local, long n) {
  // The result is local itself when n atoms fit in it, otherwise an allocated array. It may be
  // null, and it has to go back through atom_dynamic_end together with the same local.
  return atom_dynamic_start(local, BARFIELD_LOCALATOMS, n);
}

// An atom that is neither float nor long counts as 0, so a symbol inside a list sets its slider as
// a 0 would.
double atom_value(const t_atom &a) {
  if (a.a_type == ATOM_FLOAT) return (double)a.a_w.w_float;
  if (a.a_type == ATOM_LONG) return (double)a.a_w.w_long;
  return 0;
}

// The one place where a value becomes an atom for lists, presets and saved state: a 32-bit float
// when settype is nonzero, otherwise an integer limited to 32 bits.
void put_value(const t_barfield *x, t_atom *a, double v) {
  if (x->settype) atom_setfloat(a, (float)v);
  else atom_setlong(a, sat_int32(v));
}

/* ---- outputs ---- */

void release_output(t_barfield *x) {
  // Closes what barfield_output opened with outbusy++. The retired lists carry no note of which
  // output reads them, so they can be freed only when the count reaches 0.
  Lock l(x);
  if (--x->outbusy == 0) {
    for (t_atom *p : *x->retired) free(p);
    x->retired->clear();
  }
}

}  // namespace

double round_half_away(double v) {
  // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3. NaN gives 0, and sat_int32 limits
  // results beyond 32 bits.
  if (std::isnan(v)) return 0;
  return (double)sat_int32(v >= 0 ? v + 0.5 : v - 0.5);
}

// On another thread the request goes through redrawqelem, whose function barfield_redrawnow then
// asks for the redraw from the main thread. Before the constructor has made the qelem, the call
// goes straight to the box.
void barfield_redraw(t_barfield *x) {
  if (systhread_ismainthread() || !x->redrawqelem) jbox_redraw(&x->box);
  else qelem_set(x->redrawqelem);
}

void barfield_notify_modified(t_barfield *x) { object_notify(x, commsym(CSYM_modified), nullptr); }

// Sends the sliders out of the list outlet: one slider as a plain number, more as a list under
// outselector. The atoms are filled in under the lock and sent after it, with outbusy keeping the
// list alive in between.
void barfield_output(t_barfield *x) {
  t_atom *list = nullptr;
  bool own = false;
  long n = 0;
  double single = 0;
  t_symbol *sel = nullptr;
  {
    Lock l(x);
    if (!x->values) return;
    n = x->size;
    // A single value is copied out and needs no list, so this path neither raises outbusy nor
    // calls release_output.
    if (n == 1) {
      single = x->values[0];
    } else {
      /* an output sent while another still reads outlist (a receiver that
         sends back) gets a list of its own */
      if (x->outbusy) {
        list = (t_atom *)malloc((size_t)n * sizeof(t_atom));
        if (!list) return;
        own = true;
      } else {
        // The usual case reuses the array allocated with the sliders, so a plain output allocates
        // nothing.
        list = x->outlist;
      }
      for (long i = 0; i < n; i++) put_value(x, list + i, x->values[i]);
      // Must be raised before the lock is released: from then on a resize by a receiver puts
      // outlist in retired instead of freeing it under the running output. It is raised for an own
      // list too, so that release_output balances either way.
      x->outbusy++;
      sel = x->outselector;
    }
  }
  if (n == 1) {
    if (x->settype) outlet_float(x->listoutlet, single);
    else outlet_int(x->listoutlet, sat_int32(single));
    return;
  }
  // The count passes as a short, which is why 32767 is the highest number of sliders.
  outlet_anything(x->listoutlet, sel, (short)n, list);
  release_output(x);
  // An own list never enters outlist or retired, so nobody else frees it.
  if (own) free(list);
}

namespace {

void redraw(t_barfield *x) { barfield_redraw(x); }

/* ---- value input ---- */

void set_all(t_barfield *x, double v, bool mark) {
  {
    // The lock covers the loop only; the callers notify, redraw and send afterwards, without it.
    Lock l(x);
    for (long i = 0; x->values && i < x->size; i++) store(x, i, v);
  }
  if (mark) x->newdata = 1;
}

void barfield_int(t_barfield *x, t_atom_long n) {
  // The integer passes through a 32-bit float first, so large numbers lose their low digits:
  // 16777217 becomes 16777216.
  set_all(x, (double)(float)n, true);
  barfield_notify_modified(x);
  redraw(x);
  if (x->echo) barfield_output(x);
}

void barfield_float(t_barfield *x, double f) {
  set_all(x, f, true);
  barfield_notify_modified(x);
  redraw(x);
  // The receiver is served last, after the values are stored and the redraw is asked for. With
  // echo off the sliders change silently.
  if (x->echo) barfield_output(x);
}

// Shared by the list message and barfield_setvalueof. The length of the list sets the number of
// sliders, atoms beyond BARFIELD_MAXSLIDERS are ignored, and false means that nothing was changed.
bool list_in(t_barfield *x, long ac, t_atom *av) {
  if (ac <= 0 || !av) return false;
  {
    Lock l(x);
    long n = std::min<long>(ac, BARFIELD_MAXSLIDERS);
    if (n != x->size || !x->values) {
      // Old values need not be kept, because the loop below overwrites each of the n sliders.
      if (!resize_arrays(x, n, false, initial_value(x))) {
        object_error((t_object *)x, "not enough memory to resize list");
        return false;
      }
    }
    for (long i = 0; i < n; i++) store(x, i, atom_value(av[i]));
  }
  x->newdata = 1;
  return true;
}

void barfield_list(t_barfield *x, t_symbol *, long ac, t_atom *av) {
  if (!list_in(x, ac, av)) return;
  barfield_notify_modified(x);
  redraw(x);
  if (x->echo) barfield_output(x);
}

// Reads pairs of a slider number, counted from 1, and a value: 1 0.5 3 0.2 sets the first and the
// third slider. It writes values directly and leaves peaks alone.
void select_few(t_barfield *x, long ac, t_atom *av, bool select) {
  {
    Lock l(x);
    for (long k = 0; k < ac && av; k += 2) {
      // The pairs before a bad one keep their effect. A number of the wrong type ends the call
      // here, while a slider out of range only ends the loop and the steps after it still run.
      if (av[k].a_type != ATOM_LONG) {
        object_error((t_object *)x, "Arguments are wrong type.");
        return;
      }
      long n = av[k].a_w.w_long;
      if (!x->values || n < 1 || n > x->size) {
        object_error((t_object *)x, "Slider %ld Out of Range.", n);
        break;
      }
      // A last number without a value is checked for range and then ignored.
      if (k + 1 >= ac) break;
      const t_atom &v = av[k + 1];
      // A value that is neither long nor float leaves its slider as it is, unlike in a list, where
      // it counts as 0.
      if (v.a_type == ATOM_LONG) x->values[n - 1] = clamp_value(x, (double)(float)v.a_w.w_long);
      else if (v.a_type == ATOM_FLOAT) x->values[n - 1] = clamp_value(x, (double)v.a_w.w_float);
    }
  }
  x->newdata = 1;
  barfield_notify_modified(x);
  redraw(x);
  // The output is left to the clock, so it happens in barfield_tick after this call rather than
  // inside it.
  if (select) clock_fdelay(x->outclock, 0);
}

void barfield_set(t_barfield *x, t_symbol *, long ac, t_atom *av) { select_few(x, ac, av, false); }
void barfield_select(t_barfield *x, t_symbol *, long ac, t_atom *av) { select_few(x, ac, av, true); }

void barfield_setlist(t_barfield *x, t_symbol *, long ac, t_atom *av) {
  if (ac > SETLIST_MAXATOMS) {
    /* the count of pairs did not fit: nothing is set, as ever, but say so */
    object_error((t_object *)x, "setlist: %ld values, at most %d can be set at once", ac, SETLIST_MAXATOMS);
    // With no pairs this changes no slider, but still marks newdata, notifies and redraws.
    select_few(x, 0, nullptr, false);
    return;
  }
  t_atom local[BARFIELD_LOCALATOMS];
  // Each value gets its slider number in front: the list 7 8 9 becomes the pairs 1 7 2 8 3 9.
  // Hence twice the atoms.
  t_atom *pairs = dynamic_atoms(local, 2 * ac);
  if (!pairs) return;
  for (long k = 0; k < ac; k++) {
    atom_setlong(pairs + 2 * k, k + 1);
    if (av[k].a_type == ATOM_LONG) atom_setlong(pairs + 2 * k + 1, av[k].a_w.w_long);
    else atom_setfloat(pairs + 2 * k + 1, atom_getfloat(av + k));
  }
  // The slider count stays as it is, unlike with a list: five values for three sliders set all
  // three, then select_few reports slider 4 and stops.
  select_few(x, 2 * ac, pairs, false);
  atom_dynamic_end(local, pairs);
}

// Sets all sliders to the minimum and sends them whatever echo says; newdata is not marked.
// barfield_rir does the same with the maximum.
void barfield_min(t_barfield *x) {
  set_all(x, (double)x->rangemin, false);
  barfield_notify_modified(x);
  redraw(x);
  barfield_output(x);
}

void barfield_rir(t_barfield *x) {
  set_all(x, (double)x->rangemax, false);
  barfield_notify_modified(x);
  redraw(x);
  barfield_output(x);
}

bool is_number(const t_atom &a) { return a.a_type == ATOM_LONG || a.a_type == ATOM_FLOAT; }

void barfield_range(t_barfield *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || !av) return;
  {
    Lock l(x);
    if (is_number(av[0]) && is_number(av[1])) {
      // The types of the arguments choose the output type: two integers switch to integer output,
      // and one float among them is enough for float output.
      x->settype = (av[0].a_type == ATOM_LONG && av[1].a_type == ATOM_LONG) ? 0 : 1;
      x->rangemin = atom_getfloat(av);
      x->rangemax = atom_getfloat(av + 1);
    }
    // Runs even when the arguments were not numbers; the range is then unchanged.
    clamp_all(x);
  }
  barfield_notify_modified(x);
  redraw(x);
}

/* A new end that passes the other one swaps them: setmin above the
   maximum makes the old maximum the minimum, and setmax the same way. */
void set_range_end(t_barfield *x, double f, bool lower) {
  {
    Lock l(x);
    // References, so that one body serves both ends. With a range of 0 to 10, setmin 20 moves the
    // old maximum 10 to the minimum and makes 20 the maximum.
    float &end = lower ? x->rangemin : x->rangemax;
    float &other = lower ? x->rangemax : x->rangemin;
    if (lower ? f > (double)other : f < (double)other) {
      end = other;
      other = (float)f;
    } else {
      end = (float)f;
    }
    clamp_all(x);
  }
  redraw(x);
}

void barfield_setmin(t_barfield *x, double f) { set_range_end(x, f, true); }
void barfield_setmax(t_barfield *x, double f) { set_range_end(x, f, false); }

/* ---- single values and statistics ---- */

void send_one(t_barfield *x, t_outlet *o, double v, bool as_float32) {
  // as_float32 rounds a result worked out in double to the precision of a float; barfield_fetch
  // passes false and sends the stored value as it is. Call this without the lock, since it runs
  // the receivers.
  if (x->settype) outlet_float(o, as_float32 ? (double)(float)v : v);
  else outlet_int(o, sat_int32(v));
}

void barfield_fetch(t_barfield *x, t_atom_long n) {
  double v;
  {
    Lock l(x);
    if (!x->values) return;
    // The number counts from 1 and is limited, not refused: with 8 sliders, 0 gives the first and
    // 20 gives the eighth.
    long i = n <= 0 ? 1 : n > x->size ? x->size : n;
    v = x->values[i - 1];
  }
  send_one(x, x->valueoutlet, v, false);
}

enum Stat { STAT_MAX, STAT_MIN, STAT_SUM };

void statistic(t_barfield *x, Stat which) {
  double r;
  {
    Lock l(x);
    if (!x->values) return;
    // Maximum and minimum start from the first slider rather than 0, so a row of negative values
    // still gives one of its own values.
    r = which == STAT_SUM ? 0 : x->values[0];
    for (long i = 0; i < x->size; i++) {
      double v = x->values[i];
      if (which == STAT_SUM) r += v;
      else if (which == STAT_MAX ? v > r : v < r) r = v;
    }
  }
  // Compatibility mode sends the result from the list outlet, where the slider lists also leave.
  send_one(x, x->compatibility ? x->listoutlet : x->valueoutlet, r, true);
}

void barfield_maximum(t_barfield *x) { statistic(x, STAT_MAX); }
void barfield_minimum(t_barfield *x) { statistic(x, STAT_MIN); }
void barfield_sum(t_barfield *x) { statistic(x, STAT_SUM); }

// Sends a scaled copy in which the largest slider becomes f; the sliders themselves keep their
// values. For 1 2 4 and f = 1 the list is 0.25 0.5 1. It goes out as floats whatever settype says.
void barfield_normalize(t_barfield *x, double f) {
  t_atom local[BARFIELD_LOCALATOMS];
  t_atom *out = nullptr;
  long n = 0;
  {
    Lock l(x);
    if (!x->values) return;
    // The largest signed value counts, not the largest magnitude: -4 and 2 with f = 1 give -2 and
    // 1.
    double m = x->values[0];
    for (long i = 1; i < x->size; i++) m = std::max(m, x->values[i]);
    // Nothing is sent when the maximum is 0, as the division below would have no finite result.
    if (m == 0) return;
    n = x->size;
    // The results go into a buffer of this call, so they can be sent after the lock without using
    // outlist or outbusy.
    out = dynamic_atoms(local, n);
    if (!out) return;
    for (long i = 0; i < n; i++) atom_setfloat(out + i, (float)(x->values[i] / m * f));
  }
  outlet_list(x->listoutlet, nullptr, (short)n, out);
  atom_dynamic_end(local, out);
}

void barfield_quantiles(t_barfield *x, t_symbol *, long ac, t_atom *av) {
  // All arguments are checked before any work, so one bad atom means no output at all. Integers
  // are refused too: 1 has to be written as 1.
  for (long k = 0; k < ac; k++) {
    if (av[k].a_type != ATOM_FLOAT) {
      object_error((t_object *)x, "quantiles message needs a list of floats");
      return;
    }
    float q = av[k].a_w.w_float;
    // Written as a negated test so that NaN, which fails both comparisons, is refused as well.
    if (!(q >= 0 && q <= 1)) {
      object_error((t_object *)x, "quantiles message needs a list of floats between 0. and 1.");
      return;
    }
  }
  for (long k = 0; k + 1 < ac; k++) {
    // The walk below only moves forward, so each fraction must be at least the one before it.
    // Equal neighbours pass.
    if (av[k].a_w.w_float > av[k + 1].a_w.w_float) {
      object_error((t_object *)x, "quantiles message needs an ascending list of floats between 0. and 1.");
      return;
    }
  }
  if (ac <= 0) return;
  t_atom local[BARFIELD_LOCALATOMS];
  t_atom *out = dynamic_atoms(local, ac);
  if (!out) return;
  {
    Lock l(x);
    if (!x->values) {
      atom_dynamic_end(local, out);
      return;
    }
    // Finds where the running sum of the sliders reaches each fraction of the total, as a position
    // from 0 to 1 along the row. Sliders 1 and 3 with q = 0.5 look for 2 of 4: the second slider
    // holds it, 1/3 of the way in, so the answer is (1/3 + 1) / 2, about 0.667.
    double total = 0, c = 0;
    for (long i = 0; i < x->size; i++) total += x->values[i];
    // j is the number of sliders already added to c. The loop below takes the first one without a
    // test, so that j - 1 is a valid index even when the total is negative.
    long j = 0;
    for (long k = 0; k < ac; k++) {
      double q = (double)av[k].a_w.w_float;
      while (j < x->size && (j == 0 || q * total >= c)) c += x->values[j++];
      double v = x->values[j - 1];
      // c steps back to the sum before the slider where the walk stopped, to measure how far into
      // it the target lies.
      c -= v;
      /* a stopping slider of 0 (all-zero sliders) answers its own start */
      float part = v != 0 ? (float)((q * total - c) / v) : 0.0f;
      atom_setfloat(out + k, (part + (float)(j - 1)) / (float)x->size);
      // The slider is added back, so the next fraction goes on from here instead of starting over.
      c += v;
    }
  }
  outlet_list(x->listoutlet, nullptr, (short)ac, out);
  atom_dynamic_end(local, out);
}

/* ---- flags ---- */

void barfield_peakreset(t_barfield *x) {
  // Brings each peak down to the present value. Nothing happens when is_slider_style does not hold
  // for the current style.
  if (!is_slider_style(x)) return;
  {
    Lock l(x);
    for (long i = 0; x->values && i < x->size; i++) x->peaks[i] = x->values[i];
  }
  redraw(x);
}

void barfield_drawbars(t_barfield *x, t_atom_long n) {
  x->drawbars = n != 0;
  redraw(x);
}
void barfield_drawlines(t_barfield *x, t_atom_long n) {
  x->drawlines = n != 0;
  redraw(x);
}
void barfield_setborder(t_barfield *x, t_atom_long t, t_atom_long l, t_atom_long b, t_atom_long r) {
  // The arguments come as top, left, bottom, right, and only the low byte of each is kept: 256
  // stores 0.
  x->border_top = (char)(t & 0xff);
  x->border_left = (char)(l & 0xff);
  x->border_bottom = (char)(b & 0xff);
  x->border_right = (char)(r & 0xff);
  barfield_notify_modified(x);
  redraw(x);
}
void barfield_interp(t_barfield *x, t_atom_long n) { x->interp = n != 0; }
void barfield_echo(t_barfield *x, t_atom_long n) { x->echo = n != 0; }

void barfield_color(t_barfield *x, t_atom_long n) {
  // An index of 0 or less gives black and anything above 15 counts as 15. Background and peak
  // colour are reset to white and mid grey each time.
  if (n <= 0) x->slidercolor = {0, 0, 0, 1};
  else set_jrgba_from_boxcolor_index(n > 15 ? 15 : (long)n, &x->slidercolor);
  x->bgcolor = {1, 1, 1, 1};
  x->peakcolor = {0.5, 0.5, 0.5, 1};
  redraw(x);
}

/* ---- presets ---- */

void recall_preset(t_barfield *x, t_symbol *, long ac, t_atom *av) {
  // The receiving side of barfield_preset, with three forms: no argument ends a recall and sends
  // the result whatever echo says, one argument sets the slider count, and more are a start index
  // followed by values.
  if (ac <= 0 || !av) {
    barfield_output(x);
    barfield_notify_modified(x);
    redraw(x);
    return;
  }
  Lock l(x);
  if (ac == 1) {
    long n = std::clamp<long>(atom_getlong(av), 1, BARFIELD_MAXSLIDERS);
    if (n != x->size || !x->values) {
      // The old arrays go before the new ones are made, so both never take memory at once. If make
      // fails the object has no sliders, and the chunks that follow are skipped by their test of
      // values.
      drop_arrays(x);
      Arrays a;
      if (!a.make(n)) object_error((t_object *)x, "not enough memory to resize list");
      else install(x, a, n);
    }
    return;
  }
  long start = atom_getlong(av);
  for (long k = 0; k + 1 < ac && x->values; k++) {
    // Indexes count from 0 here. Those below 0 are skipped, and the first one past the end stops
    // the chunk.
    long i = start + k;
    if (i >= x->size) break;
    if (i >= 0) store(x, i, atom_value(av[k + 1]));
  }
}

void barfield_preset(t_barfield *x) {
  auto *buf = (t_binbuf *)ps__preset->s_thing;
  // The symbol holds a buffer only while a preset is being collected; at other times the message
  // does nothing.
  if (!buf) return;
  t_atom m[PRESET_ATOMS];
  // Each stored message starts with its target and the class name; these atoms stay in place for
  // all inserts below.
  atom_setobj(m, x);
  atom_setsym(m + 1, object_classname(x));
  Lock l(x);
  if (!x->values) return;
  long n = x->size;
  // Up to 251 sliders fit in one message and are stored as a plain list, which also restores the
  // count.
  if (n <= PRESET_CHUNK) {
    atom_setsym(m + 2, ps_list);
    for (long i = 0; i < n; i++) put_value(x, m + 3 + i, x->values[i]);
    binbuf_insert(buf, nullptr, (short)(3 + n), m);
    return;
  }
  // A longer row takes several messages. For 300 sliders they are: the count 300, start 0 with 251
  // values, start 251 with the other 49, and an empty one.
  t_symbol *rp = gensym("recall_preset");
  atom_setsym(m + 2, rp);
  atom_setlong(m + 3, n);
  // The count has to come first: recall_preset sizes the arrays from it, and it drops values past
  // the end.
  binbuf_insert(buf, nullptr, 4, m);
  for (long start = 0; start < n; start += PRESET_CHUNK) {
    long count = std::min<long>(PRESET_CHUNK, n - start);
    // The start index takes the place of the count in the same atom.
    atom_setlong(m + 3, start);
    for (long i = 0; i < count; i++) put_value(x, m + 4 + i, x->values[start + i]);
    binbuf_insert(buf, nullptr, (short)(4 + count), m);
  }
  // Only the three leading atoms, so recall_preset gets no arguments; this makes it send, notify
  // and redraw once after all chunks.
  binbuf_insert(buf, nullptr, 3, m);
}

/* ---- state ---- */

t_zek_err barfield_getvalueof(t_barfield *x, long *ac, t_atom **av) {
  if (!ac || !av) return 0;
  Lock l(x);
  long n = x->values ? x->size : 0;
  // An array given by the caller is filled up to its own length, and *ac is lowered when there are
  // fewer sliders. Otherwise one is allocated, and it belongs to the caller.
  if (*ac && *av) {
    *ac = std::min(*ac, n);
  } else {
    *av = n ? (t_atom *)sysmem_newptr((long)(n * (long)sizeof(t_atom))) : nullptr;
    if (!*av) {
      *ac = 0;
      // With no sliders or no memory the caller gets a null array and a count of 0, still without
      // an error code.
      return 0;
    }
    *ac = n;
  }
  for (long i = 0; i < *ac; i++) put_value(x, *av + i, x->values[i]);
  return 0;
}

t_zek_err barfield_setvalueof(t_barfield *x, long ac, t_atom *av) {
  if (ac <= 0 || !av) return 0;
  // Works like the list message, including a change of the slider count, but sends no modified
  // notice of its own.
  if (!list_in(x, ac, av)) return 0;
  redraw(x);
  if (x->echo) barfield_output(x);
  return 0;
}

/* ---- legacy messages ---- */

long first_number(long ac, t_atom *av) {
  // A missing or non-numeric argument reads as 0, so setcontdata on its own switches the flag off.
  if (ac < 1 || !av) return 0;
  if (av[0].a_type == ATOM_FLOAT) return sat_int32(av[0].a_w.w_float);
  if (av[0].a_type == ATOM_LONG) return av[0].a_w.w_long;
  return 0;
}

// Receives the messages without a row of their own in the method table. cont_data, peak_hold and
// interpolate flip their flag on each call, while setcontdata, peakhold and setpeakhold take the
// new state from the first argument.
void barfield_anything(t_barfield *x, t_symbol *s, long ac, t_atom *av) {
  long n = first_number(ac, av);
  if (s == ps_cont_data) x->contdata = !x->contdata;
  else if (s == ps_setcontdata) x->contdata = n != 0;
  else if (s == ps_peak_reset) barfield_peakreset(x);
  else if (s == ps_peak_hold) {
    x->drawpeaks = !x->drawpeaks;
    redraw(x);
  } else if (s == ps_peakhold || s == ps_setpeakhold) {
    x->drawpeaks = n != 0;
    redraw(x);
  } else if (s == ps_interpolate) x->interp = !x->interp;
  else if (s == ps_setone) select_few(x, ac, av, false);
  else if (s == ps_pixborder) {
    x->spacing = (int32_t)n;
    redraw(x);
  } else if (s == ps_displayonly) x->box.b_ignoreclick = n != 0;
  else if (s == ps_setMessage) {
    // barfield_output reads outselector under the lock, so it is changed under it too. Lists then
    // leave with setMessage in front instead of list.
    Lock l(x);
    x->outselector = ps_setMessage;
  } else if (s == ps_setorientation) {
    x->orientation = n != 0;
    redraw(x);
  } else if (s == ps_id) redraw(x);
}

/* ---- box methods ---- */

void barfield_getdrawparams(t_barfield *x, t_object *, t_jboxdrawparams *params) {
  if (!params) return;
  // Square corners; the host fills the box with bgcolor.
  params->d_cornersize = 0;
  params->d_boxfillcolor = x->bgcolor;
}

long barfield_oksize(t_barfield *, t_rect *rect, t_symbol *) {
  if (rect) {
    // Must agree with the minimum of patching_size in barfield_initclass, which is 8 by 8 as well.
    rect->width = std::max(rect->width, 8.0);
    rect->height = std::max(rect->height, 8.0);
  }
  return 1;
}

void barfield_assist(t_barfield *, void *, long kind, long index, char *text) {
  if (!text) return;
  // Kind 1 is the inlet. Outlets are numbered from the left, and the list outlet is 0 because
  // barfield_new creates it last.
  if (kind == 1) strncpy_zero(text, "(list) Sets Sliders", 512);
  else if (index == 0) strncpy_zero(text, "(list) Values of All Sliders", 512);
  else if (index == 1) strncpy_zero(text, "(int/float) Value of One Slider", 512);
}

void barfield_info(t_barfield *x) { inspector_open((t_object *)x); }

t_zek_err barfield_notify(t_barfield *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  return jbox_notify(&x->box, s, msg, sender, data);
}

/* The legacy text form: rect, range, count, a packed style word, a packed
   flag word, then signed, spacing, thickness, candycane, ghostbar and
   compatibility, each only where its atom is there. */
void barfield_stdargs(t_dictionary *d, t_symbol *, long ac, t_atom *av) {
  if (!d || !av || ac < 4) return;
  t_atom rect[4];
  for (int i = 0; i < 4; i++) atom_setfloat(rect + i, atom_getfloat(av + i));
  dictionary_appendatoms(d, ps_patching_rect, 4, rect);
  if (ac > 5) {
    t_atom mm[2];
    atom_setfloat(mm, atom_getfloat(av + 4));
    atom_setfloat(mm + 1, atom_getfloat(av + 5));
    dictionary_appendatoms(d, gensym("setminmax"), 2, mm);
  }
  if (ac > 6) dictionary_appendlong(d, gensym("size"), atom_getlong(av + 6));
  if (ac > 7) {
    // The style word holds style + 10 in bits 8 to 11, type + 6 in bits 4 to 7 and the orientation
    // in the low three bits. 0xB71 gives style 1, type 1, orientation 1.
    int32_t w = atom_getlong(av + 7);
    dictionary_appendlong(d, gensym("setstyle"), ((w >> 8) & 15) - 10);
    dictionary_appendlong(d, gensym("settype"), ((w >> 4) & 15) - 6);
    dictionary_appendlong(d, gensym("orientation"), w & 7);
  }
  if (ac > 8) {
    // Bit 5 is contdata, bit 4 drawpeaks, and the low four bits are the border flags that
    // barfield_setattr_borderflags splits up. 0x35 gives 1, 1 and 5, which is left and top.
    int32_t f = atom_getlong(av + 8);
    dictionary_appendlong(d, gensym("contdata"), (f >> 5) & 1);
    dictionary_appendlong(d, gensym("drawpeaks"), (f >> 4) & 1);
    dictionary_appendlong(d, gensym("border"), f & 15);
  }
  static const char *const kTail[] = {"signed", "spacing", "thickness", "candycane", "ghostbar", "compatibility"};
  for (long i = 0; i < 6 && 9 + i < ac; i++) dictionary_appendlong(d, gensym(kTail[i]), atom_getlong(av + 9 + i));
}

/* ---- attribute accessors ---- */

void barfield_size(t_barfield *x, long n) {
  n = std::clamp<long>(n, 1, BARFIELD_MAXSLIDERS);
  {
    Lock l(x);
    if (n != x->size || !x->values) {
      // Sliders that remain keep value and peak. Without memory the old count stays, and the
      // attribute then reads back as that count.
      if (!resize_arrays(x, n, true, initial_value(x)))
        object_error((t_object *)x, "not enough memory to resize");
      barfield_notify_modified(x);
    }
  }
  redraw(x);
}

t_zek_err barfield_handlesize(t_barfield *x, void *, long ac, t_atom *av) {
  if (ac >= 1 && av) barfield_size(x, atom_getlong(av));
  return 0;
}

t_zek_err barfield_handleminmax(t_barfield *x, void *, long ac, t_atom *av) {
  if (ac < 2 || !av) return 0;
  // The ends may come in either order and are sorted. Equal ends are ignored and the former range
  // stays, so this attribute cannot make a range of zero width.
  float a = atom_getfloat(av), b = atom_getfloat(av + 1);
  Lock l(x);
  if (a != b) {
    x->rangemin = std::min(a, b);
    x->rangemax = std::max(a, b);
  }
  clamp_all(x);
  return 0;
}

t_zek_err barfield_getstyle(t_barfield *x, void *, long *ac, t_atom **av) {
  char alloc = 0;
  if (!ac || !av || atom_alloc(ac, av, &alloc)) return -1;
  // The struct holds the style 10 higher than the attribute shows it: attribute 2 is stored as 12.
  // barfield_handlestyle adds the 10, and legacy text uses the same offset.
  atom_setlong(*av, x->setstyle - 10);
  return 0;
}

t_zek_err barfield_handlestyle(t_barfield *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  // Fractions are cut off and the result is limited to 0 to 5: 1.9 selects 1 and 9 selects 5.
  long style = std::clamp<long>(sat_int32(std::trunc(atom_getfloat(av))), 0, 5) + 10;
  x->setstyle = (int32_t)style;
  // The two drawing flags follow from the style, so a style change overrides earlier drawbars and
  // drawlines messages.
  x->drawbars = style == STYLE_BAR;
  x->drawlines = style == STYLE_THINLINE;
  object_attr_setdisabled(x, ps_ghostbar, style != STYLE_THINLINE);
  return 0;
}

t_zek_err barfield_setattr_candycane(t_barfield *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  long n = std::clamp<long>(atom_getlong(av), 1, 23);
  x->candycane = (int32_t)n;
  for (long k = 0; k < 7; k++) {
    char name[16];
    snprintf(name, sizeof name, "candicane%ld", k + 2);
    // Enables one colour fewer than the count, since k stops at n - 1: with 3, candicane2 and
    // candicane3 can be edited and the other five are disabled. With 1 all seven are disabled,
    // from 8 on none.
    object_attr_setdisabled(x, gensym(name), k >= n - 1);
  }
  return 0;
}

t_zek_err barfield_setattr_drawpeaks(t_barfield *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->drawpeaks = atom_getlong(av) != 0;
  object_attr_setdisabled(x, ps_peakcolor, x->drawpeaks == 0);
  return 0;
}

t_zek_err barfield_setattr_borderflags(t_barfield *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  long f = atom_getlong(av);
  // One bit per side, 1 left, 2 right, 4 top, 8 bottom, so 5 means left and top. Each side becomes
  // 0 or 1.
  x->border_left = (f & 1) != 0;
  x->border_right = (f & 2) != 0;
  x->border_top = (f & 4) != 0;
  x->border_bottom = (f & 8) != 0;
  return 0;
}

t_zek_err barfield_getattr_borderflags(t_barfield *x, void *, long *ac, t_atom **av) {
  char alloc = 0;
  if (!ac || !av || atom_alloc(ac, av, &alloc)) return -1;
  // Any nonzero side counts as set, so the widths themselves do not show in this number.
  atom_setlong(*av, (x->border_left ? 1 : 0) + (x->border_right ? 2 : 0) + (x->border_top ? 4 : 0) +
                        (x->border_bottom ? 8 : 0));
  return 0;
}

/* ---- life ---- */

void barfield_tick(t_barfield *x) { barfield_output(x); }
void barfield_redrawnow(t_barfield *x) { jbox_redraw(&x->box); }

void barfield_free(t_barfield *x);

void *barfield_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  auto *x = (t_barfield *)object_alloc(s_barfield_class);
  if (!x) return nullptr;
  jbox_new(&x->box, BARFIELD_BOXFLAGS, ac, av);
  // These fields are cleared before the first step that can fail, because freeobject below runs
  // barfield_free on the unfinished object.
  x->values = nullptr;
  x->outlist = nullptr;
  x->peaks = nullptr;
  x->image = nullptr;
  x->imagegc = nullptr;
  x->outbusy = 0;
  x->retired = new std::vector<t_atom *>();
  x->mutex = nullptr;
  // Recursive because locked code calls functions that lock again: barfield_size sends its notice,
  // and recall_preset could reach barfield_output, while a lock is held.
  systhread_mutex_new(&x->mutex, SYSTHREAD_MUTEX_RECURSIVE);
  x->size = 0;
  bool ok;
  {
    Lock l(x);
    // One slider at 0 exists before the attributes are read, so their setters find arrays to
    // resize and clamp.
    ok = resize_arrays(x, 1, false, 0);
  }
  if (!ok) {
    object_error((t_object *)x, "not enough memory for this many sliders!");
    freeobject((t_object *)x);
    return nullptr;
  }
  x->outclock = clock_new(x, (method)barfield_tick);
  x->redrawqelem = qelem_new(x, (method)barfield_redrawnow);
  x->newdata = 0;
  x->needsclear = 1;
  x->echo = 1;
  x->interp = 1;
  x->outselector = ps_list;
  // Outlets are created from right to left, so the list outlet, made last, is the leftmost.
  x->valueoutlet = outlet_new(x, nullptr);
  x->listoutlet = outlet_new(x, nullptr);
  // Messages sent to #M now reach this box, until another object takes the symbol over or
  // barfield_free clears it.
  ps_poundM->s_thing = (t_object *)x;
  x->box.b_firstin = (t_object *)x;
  // Comes after the defaults, so that saved attributes win over them, and before jbox_ready, which
  // announces the finished box.
  attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}

void barfield_free(t_barfield *x) {
  barfield_freeimage(x);
  if (x->mutex) {
    // The lock has its own block, so it is released before the mutex is freed below. drop_arrays
    // may still add to retired, which is therefore emptied later.
    Lock l(x);
    drop_arrays(x);
  }
  if (x->outclock) freeobject((t_object *)x->outclock);
  x->outclock = nullptr;
  if (x->redrawqelem) qelem_free(x->redrawqelem);
  x->redrawqelem = nullptr;
  if (x->retired) {
    for (t_atom *p : *x->retired) free(p);
    delete x->retired;
    x->retired = nullptr;
  }
  if (x->mutex) systhread_mutex_free(x->mutex);
  x->mutex = nullptr;
  // Cleared only when it still points here; a newer box may have taken it.
  if (ps_poundM->s_thing == (t_object *)x) ps_poundM->s_thing = nullptr;
  notify_free((t_object *)x);
  jbox_free(&x->box);
}

/* ---- class ---- */

void long_attr(t_class *c, const char *name, long offset, const char *label, const char *def,
               method set = nullptr, method get = nullptr, const char *type = "long") {
  // Registers an attribute stored directly at offset, with a label and a default, and saved with
  // the patcher. Without set or get the host reads and writes the field itself, so type must match
  // the field: the borders pass char.
  class_addattr(c, attr_offset_new(name, gensym(type), 0, get, set, offset));
  uibox_label(c, name, label);
  uibox_meta(c, name, "default", "long", def);
  uibox_meta(c, name, "save", "long", "1");
}

void paints(t_class *c, const char *name) { uibox_meta(c, name, "paint", "long", "1"); }

void onoff(t_class *c, const char *name) { uibox_symmeta(c, name, "style", "onoff"); }

void enumattr(t_class *c, const char *name, const char *vals) {
  // The stored number is the index into vals, counted from 0, so the order of the names must
  // follow the numbers the code uses: for settype, 0 is Integer and 1 Floating-point.
  uibox_symmeta(c, name, "style", "enumindex");
  uibox_meta(c, name, "enumvals", "atom", vals);
}

void barfield_initclass() {
  t_class *c = class_new("barfield", (method)barfield_new, (method)barfield_free, (long)sizeof(t_barfield),
                         nullptr, ATOM_VARIABLE, 0);
  jbox_initclass(c, 0);
  // Instances are built from a dictionary, which barfield_new insists on.
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  // The argument types must match the signatures. Rows with ATOM_VARIABLE receive the message
  // symbol, a count and the atoms, and typed rows get plain values.
  static const t_method_row methods[] = {
      jbox_method(jbox_msg::paint, barfield_paint),
      jbox_method(jbox_msg::getdrawparams, barfield_getdrawparams),
      {"bang", (method)barfield_output, {}},
      {"int", (method)barfield_int, {ATOM_LONG}},
      {"float", (method)barfield_float, {ATOM_FLOAT}},
      {"list", (method)barfield_list, {ATOM_VARIABLE}},
      {"recall_preset", (method)recall_preset, {ATOM_VARIABLE}},
      {"set", (method)barfield_set, {ATOM_VARIABLE}},
      {"select", (method)barfield_select, {ATOM_VARIABLE}},
      {"setlist", (method)barfield_setlist, {ATOM_VARIABLE}},
      {"color", (method)barfield_color, {ATOM_LONG}},
      jbox_method(jbox_msg::mousedown, barfield_mousedown),
      jbox_method(jbox_msg::mousedrag, barfield_mousedrag),
      jbox_method(jbox_msg::mouseup, barfield_mouseup),
      jbox_method(jbox_msg::oksize, barfield_oksize),
      {"drawbars", (method)barfield_drawbars, {ATOM_LONG}},
      {"drawlines", (method)barfield_drawlines, {ATOM_LONG}},
      {"setborder", (method)barfield_setborder, {ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG}},
      {"peakreset", (method)barfield_peakreset, {}},
      {"interp", (method)barfield_interp, {ATOM_LONG}},
      {"echo", (method)barfield_echo, {ATOM_LONG}},
      {"rir", (method)barfield_rir, {}},
      {"min", (method)barfield_min, {}},
      {"range", (method)barfield_range, {ATOM_VARIABLE}},
      {"setmin", (method)barfield_setmin, {ATOM_FLOAT}},
      {"setmax", (method)barfield_setmax, {ATOM_FLOAT}},
      {"fetch", (method)barfield_fetch, {ATOM_LONG}},
      {"maximum", (method)barfield_maximum, {}},
      {"minimum", (method)barfield_minimum, {}},
      {"sum", (method)barfield_sum, {}},
      {"normalize", (method)barfield_normalize, {ATOM_FLOAT}},
      {"quantiles", (method)barfield_quantiles, {ATOM_VARIABLE}},
      {"anything", (method)barfield_anything, {ATOM_VARIABLE}},
      {"preset", (method)barfield_preset, {}},
      {"assist", (method)barfield_assist, {ATOM_UNTYPED}},
      {"info", (method)barfield_info, {ATOM_UNTYPED}},
      {"getvalueof", (method)barfield_getvalueof, {ATOM_UNTYPED}},
      {"setvalueof", (method)barfield_setvalueof, {ATOM_UNTYPED}},
      {"notify", (method)barfield_notify, {ATOM_UNTYPED}},
      {"stdargs", (method)barfield_stdargs, {ATOM_UNTYPED}},
  };
  class_addmethods(c, methods);
  uibox_undocumented(c, "recall_preset");
  uibox_undocumented(c, "color");

  uibox_category_begin(c, "Sliders");
  long_attr(c, "size", (long)offsetof(t_barfield, size), "Number of Sliders", "1", (method)barfield_handlesize);
  paints(c, "size");
  // Reads two floats starting at rangemin, so rangemax has to follow it directly in t_barfield.
  class_addattr(c, attr_offset_array_new("setminmax", gensym("float32"), 2, 0, nullptr,
                                         (method)barfield_handleminmax, 0, (long)offsetof(t_barfield, rangemin)));
  uibox_label(c, "setminmax", "Range");
  uibox_meta(c, "setminmax", "default", "float32", "-1. 1.");
  uibox_meta(c, "setminmax", "save", "long", "1");
  paints(c, "setminmax");
  uibox_category_end(c);

  long_attr(c, "orientation", (long)offsetof(t_barfield, orientation), "Orientation", "1");
  uibox_symmeta(c, "orientation", "category", "Appearance");
  enumattr(c, "orientation", "Horizontal Vertical");
  paints(c, "orientation");

  uibox_category_begin(c, "Style");
  long_attr(c, "setstyle", (long)offsetof(t_barfield, setstyle), "Slider Style", "0", (method)barfield_handlestyle,
            (method)barfield_getstyle);
  enumattr(c, "setstyle",
           "\"Thin Line\" Bar \"Point Scroll\" \"Line Scroll\" \"Reverse Point Scroll\" \"Reverse Line Scroll\"");
  paints(c, "setstyle");
  long_attr(c, "settype", (long)offsetof(t_barfield, settype), "Sliders Output Values", "1");
  enumattr(c, "settype", "Integer Floating-point");
  paints(c, "settype");
  long_attr(c, "contdata", (long)offsetof(t_barfield, contdata), "Continuous Data Output when Mousing", "0");
  onoff(c, "contdata");
  long_attr(c, "drawpeaks", (long)offsetof(t_barfield, drawpeaks), "Draw Peak Values Received", "0",
            (method)barfield_setattr_drawpeaks);
  onoff(c, "drawpeaks");
  paints(c, "drawpeaks");
  long_attr(c, "signed", (long)offsetof(t_barfield, is_signed), "Draw Sliders as Signed Display", "0");
  onoff(c, "signed");
  paints(c, "signed");
  long_attr(c, "compatibility", (long)offsetof(t_barfield, compatibility), "Ancient Compatibility Mode", "0");
  onoff(c, "compatibility");
  uibox_category_end(c);

  uibox_category_begin(c, "Appearance");
  long_attr(c, "thickness", (long)offsetof(t_barfield, thickness), "Thin Line Thickness", "2");
  // The last two arguments switch the lower and the upper limit on: thickness and spacing have
  // only a lower limit, 1 and 0, while ghostbar is kept within 0 to 100.
  attr_addfilter_clip(class_attr_get(c, gensym("thickness")), 1, 0, 1, 0);
  paints(c, "thickness");
  long_attr(c, "spacing", (long)offsetof(t_barfield, spacing), "Slider Spacing (Space between Sliders)", "0");
  attr_addfilter_clip(class_attr_get(c, gensym("spacing")), 0, 0, 1, 0);
  paints(c, "spacing");
  long_attr(c, "ghostbar", (long)offsetof(t_barfield, ghostbar), "% Ghost Bar on Thin Line", "0");
  attr_addfilter_clip(class_attr_get(c, gensym("ghostbar")), 0, 100, 1, 1);
  paints(c, "ghostbar");
  long_attr(c, "candycane", (long)offsetof(t_barfield, candycane), "Alternating Candycane Colors", "1",
            (method)barfield_setattr_candycane);
  paints(c, "candycane");
  uibox_category_end(c);

  uibox_category_begin(c, "Borders");
  struct Border {
    const char *name, *label, *order;
    long offset;
  };
  // order is the place in the inspector, left, top, right, bottom, and is independent of the order
  // of these rows.
  const Border borders[] = {
      {"border_left", "Left Border", "1", (long)offsetof(t_barfield, border_left)},
      {"border_right", "Right Border", "3", (long)offsetof(t_barfield, border_right)},
      {"border_top", "Top Border", "2", (long)offsetof(t_barfield, border_top)},
      {"border_bottom", "Bottom Border", "4", (long)offsetof(t_barfield, border_bottom)},
  };
  for (const Border &b : borders) {
    long_attr(c, b.name, b.offset, b.label, "1", nullptr, nullptr, "char");
    onoff(c, b.name);
    uibox_meta(c, b.name, "order", "long", b.order);
    paints(c, b.name);
  }
  uibox_category_end(c);
  // A combined view with no field of its own: its accessors read and write the four border fields.
  // It stays hidden and unsaved because those four are saved themselves.
  class_addattr(c, attribute_new("border", gensym("long"), 0, (method)barfield_getattr_borderflags,
                                 (method)barfield_setattr_borderflags));
  paints(c, "border");
  uibox_meta(c, "border", "invisible", "long", "1");
  uibox_meta(c, "border", "save", "long", "0");

  struct Colour {
    const char *name, *label, *def, *order, *alias;
    long offset;
  };
  // The colour candicaneN lives in candicane[N - 2] and its label counts from 1, so candicane2 is
  // Candycane Color 1 at index 0.
  const Colour colours[] = {
      {"bgcolor", "Background Color", "1. 1. 1. 1.", "1", "brgb", (long)offsetof(t_barfield, bgcolor)},
      {"slidercolor", "Slider Color", "0. 0. 0. 1.", "2", "frgb", (long)offsetof(t_barfield, slidercolor)},
      {"peakcolor", "Peak Highlight Color", "0.5 0.5 0.5 1.", "11", "rgb2", (long)offsetof(t_barfield, peakcolor)},
      {"bordercolor", "Border Color", "0. 0. 0. 1.", "12", "rgb3", (long)offsetof(t_barfield, bordercolor)},
      {"candicane2", "Candycane Color 1", "0.14696 0.20720 0.35792 1.", "4", "rgb4",
       (long)offsetof(t_barfield, candicane[0])},
      {"candicane3", "Candycane Color 2", "0.29392 0.41441 0.71583 1.", "5", "rgb5",
       (long)offsetof(t_barfield, candicane[1])},
      {"candicane4", "Candycane Color 3", "0.44088 0.62161 0.07375 1.", "6", "rgb6",
       (long)offsetof(t_barfield, candicane[2])},
      {"candicane5", "Candycane Color 4", "0.58784 0.82881 0.43166 1.", "7", "rgb7",
       (long)offsetof(t_barfield, candicane[3])},
      {"candicane6", "Candycane Color 5", "0.73480 0.03601 0.78958 1.", "8", "rgb8",
       (long)offsetof(t_barfield, candicane[4])},
      {"candicane7", "Candycane Color 6", "0.88176 0.24321 0.14749 1.", "9", "rgb9",
       (long)offsetof(t_barfield, candicane[5])},
      {"candicane8", "Candycane Color 7", "0.02872 0.45042 0.50541 1.", "10", "rgb10",
       (long)offsetof(t_barfield, candicane[6])},
  };
  uibox_category_begin(c, "Color");
  for (const Colour &k : colours) {
    uibox_color(c, k.name, k.offset, k.label, k.def, k.order);
    // The alias keeps the older colour name usable for the same field.
    uibox_rgb_alias(c, k.name, k.alias, true);
  }
  uibox_category_end(c);

  uibox_meta(c, "patching_rect", "default", "float64", "0. 0. 20. 140.");
  uibox_meta(c, "patching_size", "min", "float64", "8. 8.");
  uibox_role(c, "bgcolor", "control_text_bg");
  uibox_role(c, "slider", "control_bg");
  uibox_role(c, "peakcolor", "control_fg_zombie");
  uibox_role(c, "bordercolor", "contrast_frame");
  // The box name space is where the patcher looks up classes for its user interface objects.
  class_register(gensym("box"), c);
  s_barfield_class = c;
  ps_list = gensym("list");
  ps__preset = gensym("_preset");
  ps_poundM = gensym("#M");
  ps_cont_data = gensym("cont_data");
  ps_setcontdata = gensym("setcontdata");
  ps_peakhold = gensym("peakhold");
  ps_peak_hold = gensym("peak_hold");
  ps_setpeakhold = gensym("setpeakhold");
  ps_peak_reset = gensym("peak_reset");
  ps_interpolate = gensym("interpolate");
  ps_setone = gensym("setone");
  ps_pixborder = gensym("pixborder");
  ps_displayonly = gensym("displayonly");
  ps_setMessage = gensym("setMessage");
  ps_setorientation = gensym("setorientation");
  ps_id = gensym("id");
  ps_ghostbar = gensym("ghostbar");
  ps_peakcolor = gensym("peakcolor");
}

}  // namespace

}  // namespace barfield

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  // The shared symbol tables are filled before the class is set up, so they are ready for the
  // class and its instances.
  ext::common_symbols_init();
  ext::jpatcher_syms_init();
  barfield::barfield_initclass();
  return 0;
}
