/* devstate: one box per audio setting or status, named by its selector.
   The left outlet builds and selects a menu, the right reports the value;
   everything is read from the engine's status record (the object bound to
   "dsp") field by field.  Without an engine nothing is sent or reported.
   Main thread only; the engine walks the instance list from there too. */
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "plugins/common/ext_common.h"
#include "zek/zek_dsp.h"

namespace {

// These numbers index kSelectorNames and s_selectors and are what selindex holds, so SEL_COUNT
// must stay last.
enum {
  SEL_CPU, SEL_IOVS, SEL_SR, SEL_SIGVS, SEL_DRIVER, SEL_OPTION, SEL_INFO, SEL_SWITCH,
  SEL_TAKEOVER, SEL_INPUT, SEL_OUTPUT, SEL_OPTIONNAME, SEL_CPULIMIT, SEL_OPTIMIZE,
  SEL_NUMINPUTS, SEL_NUMOUTPUTS, SEL_OVERDRIVE, SEL_TIMECODE, SEL_LATENCY, SEL_CONTROLFP,
  SEL_COUNT
};

// Same order as the enum above: find_selector turns a position here into a SEL_ number, so a new
// selector goes into both lists at the same place.
const char *const kSelectorNames[SEL_COUNT] = {
    "cpu",      "iovs",   "sr",        "sigvs",      "driver",     "option",   "info",
    "switch",   "takeover", "input",   "output",     "optionname", "cpulimit", "optimize",
    "numinputs", "numoutputs", "overdrive", "timecode", "latency", "controlfp"};

// One instance, linked into s_head from the end of devstate_new until devstate_free.
struct t_devstate {
  t_object ob;
  t_symbol *selector;
  // The selector's SEL_ number, found once at creation so that the handlers can switch on it.
  long selindex;
  // The option number, counted from 0, or the channel number, counted from 1; 0 for the selectors
  // that need none.
  long argument;
  t_devstate *next;
  t_outlet *valueout;
  t_outlet *menuout;
  // While nonzero, send_value wraps its messages in "override".
  long override_;
  // Made for "cpulimit" boxes alone and null in the others, so test it before use.
  t_clock *limitclock;
};

t_class *s_class;
t_symbol *s_selectors[SEL_COUNT];
/* newest first; its address is the thing of the list-head symbol */
t_devstate *s_head;

// Filled once in the main routine. The engine and the records are reached through the s_thing of
// these symbols at the time of use, so one that comes or goes later is noticed.
t_symbol *sym_dsp, *sym_timecoderec, *sym_takeoverrec, *sym_zek, *sym_empty, *sym_clear, *sym_append,
    *sym_set, *sym_none, *sym_off, *sym_on, *sym_override, *sym_setdriver, *sym_setoption, *sym_start,
    *sym_stop, *sym_xgetoption, *sym_latency, *sym_preempt, *sym_inremap, *sym_outremap, *sym_list;

// Reported by a "timecode" box while no time code record is bound.
const t_dspstatus_timecode kNoTimecode = {1.0, {0, 0, 0, 0, 0, 0}};

// Looks the engine up afresh on each call. A thing bound to the symbol without the kernel's object
// magic counts as no engine.
t_dspstatus *engine() {
  t_object *o = sym_dsp->s_thing;
  return o && o->o_magic == ZEK_OBJECT_MAGIC ? (t_dspstatus *)o : nullptr;
}

// The record holds a pointer to the flag, not the flag itself; a missing record or pointer reads
// as off.
bool overdrive_on() {
  const t_takeover *t = (const t_takeover *)sym_takeoverrec->s_thing;
  return t && t->t_overdrive && *t->t_overdrive;
}

/* A count from the record, held to what its table can hold. */
long held(long n, long most) { return n < 0 ? 0 : n > most ? most : n; }

// A view of a table inside the engine's record: nothing is copied, and the caller must not free
// it.
struct Choices {
  long count;
  const int32_t *v;
};

// The default case stands for "sigvs", so call this only for the three selectors that have a
// choice table.
Choices choices(const t_dspstatus *e, long sel) {
  switch (sel) {
    case SEL_IOVS: return {held(e->s_numiovs, DSPSTATUS_MAX_CHOICES), e->s_iovschoices};
    case SEL_SR: return {held(e->s_numsr, DSPSTATUS_MAX_CHOICES), e->s_srchoices};
    default: return {held(e->s_numsigvs, DSPSTATUS_MAX_CHOICES), e->s_sigvschoices};
  }
}

// A loaded driver's own figures win over the ones in the record, which serve while there is no
// driver.
long current_rate(const t_dspstatus *e, long sel) {
  const t_dspstatus_driver *d = e->s_driver;
  switch (sel) {
    case SEL_IOVS: return d ? d->d_iovs : e->s_iovs;
    case SEL_SR: return d ? ext::sat_int32(d->d_sr) : e->s_sr;
    default: return d ? d->d_sigvs : e->s_sigvs;
  }
}

/* An option number names an entry only below the count. */
const t_dspstatus_option *option_at(const t_dspstatus *e, long index) {
  if (!e->s_options || index < 0 || index >= e->s_numoptions) return nullptr;
  return &e->s_options[index];
}

// Names in the record may be null, and an atom sent to a menu needs a real symbol.
t_symbol *name_or_empty(t_symbol *s) { return s ? s : sym_empty; }

void send_message(t_outlet *o, t_symbol *sel, long ac, t_atom *av) { outlet_anything(o, sel, (short)ac, av); }

void send_long(t_outlet *o, t_symbol *sel, long n) {
  t_atom a;
  atom_setlong(&a, (t_atom_long)n);
  send_message(o, sel, 1, &a);
}

void send_sym(t_outlet *o, t_symbol *sel, t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  send_message(o, sel, 1, &a);
}

/* The engine method by name; a missing one is reported by the kernel's
   reporting lookup and gives null. */
method engine_method(t_dspstatus *e, t_symbol *name) {
  method m = zgetfn(&e->s_obj, name);
  if (!m) getfn(&e->s_obj, name);
  return m;
}

/* The value messages: a direct call, or the typed "override" while the
   instance overrides. */
void send_value(t_devstate *x, t_symbol *sel, long n, const long *values) {
  t_dspstatus *e = engine();
  if (!e) return;
  // The selector becomes the first argument: "sr" with 48000 goes out as "override sr 48000". av
  // has room for the selector and two values, so n must not pass 2. Driver, option, start, stop
  // and preempt messages do not come through here and are never wrapped.
  if (x->override_) {
    t_atom av[3];
    atom_setsym(&av[0], sel);
    for (long i = 0; i < n; i++) atom_setlong(&av[i + 1], (t_atom_long)values[i]);
    typedmess(&e->s_obj, sym_override, n + 1, av);
    return;
  }
  method m = engine_method(e, sel);
  if (!m) return;
  // n also picks the function type: one value, or the channel pair of the remap messages.
  if (n == 1) ((t_dspstatus_value_method)m)(e, values[0]);
  else ((t_dspstatus_remap_method)m)(e, values[0], values[1]);
}

void send_value1(t_devstate *x, t_symbol *sel, long v) { send_value(x, sel, 1, &v); }

/* Reads the option through a word wide enough for either width the
   engine may write, keeping the low 32 bits. */
bool get_option(t_dspstatus *e, long index, t_atom_long *result) {
  method m = engine_method(e, sym_xgetoption);
  if (!m) return false;
  // Zeroed so that the half the engine may leave unwritten is defined. The low half is then read
  // as signed, so 0xFFFFFFFF comes out as -1.
  int64_t word = 0;
  ((t_dspstatus_xgetoption_method)m)(e, index, (t_atom_long *)&word);
  *result = (t_atom_long)(int32_t)(uint32_t)(uint64_t)word;
  return true;
}

/* ---- menu ---- */

void menu_offon(t_devstate *x) {
  // Off comes first so that the menu positions are the values themselves, 0 and 1, as
  // devstate_bang selects them.
  send_sym(x->menuout, sym_append, sym_off);
  send_sym(x->menuout, sym_append, sym_on);
}

void menu_channels(t_devstate *x, const t_dspstatus *e, bool outputs) {
  // Off takes position 0, so channel i lands at position i, the number routed() answers.
  send_sym(x->menuout, sym_append, sym_off);
  const t_dspstatus_driver *d = e->s_driver;
  if (!d) return;
  long count = outputs ? d->d_numoutputs : d->d_numinputs;
  // The channel table lists the inputs first and the outputs after them. With 2 inputs, output 1
  // reads entry 2 + 1 - 1 = 2.
  long first = outputs ? d->d_numinputs : 0;
  for (long i = 1; i <= count; i++) {
    t_atom av[2];
    atom_setlong(&av[0], (t_atom_long)i);
    // Without a channel table the numbers are still listed, each with an empty name.
    atom_setsym(&av[1], e->s_channels ? name_or_empty(e->s_channels[first + i - 1].c_name) : sym_empty);
    send_message(x->menuout, sym_append, 2, av);
  }
}

// A driver without sub-entries gives one line, one with them a line for each. Selecting and
// choosing go by the menu indexes stored in the entries, so the lines must keep the order of the
// engine's lists, with None at 0.
void menu_drivers(t_devstate *x, const t_dspstatus *e) {
  send_sym(x->menuout, sym_append, sym_none);
  for (const t_dspstatus_driverentry *d = e->s_drivers; d; d = d->de_next) {
    if (!d->de_subs) {
      send_sym(x->menuout, sym_append, name_or_empty(d->de_name));
      continue;
    }
    for (const t_dspstatus_subentry *s = d->de_subs; s; s = s->se_next) {
      t_atom av[2];
      atom_setsym(&av[0], name_or_empty(d->de_name));
      atom_setsym(&av[1], name_or_empty(s->se_name));
      send_message(x->menuout, sym_append, 2, av);
    }
  }
}

// For these selectors a reset with an engine present sends nothing, not even the "clear".
bool builds_no_menu(long sel) {
  switch (sel) {
    case SEL_CPU: case SEL_INFO: case SEL_CPULIMIT: case SEL_NUMINPUTS: case SEL_NUMOUTPUTS:
    case SEL_TIMECODE: case SEL_LATENCY: case SEL_CONTROLFP: return true;
    default: return false;
  }
}

void devstate_reset(t_devstate *x) {
  t_dspstatus *e = engine();
  if (!e) {
    // With no engine the old choices would be stale, so the menu is emptied. Only "cpu" and "info"
    // are spared here, a shorter list than the one in builds_no_menu.
    if (x->selindex != SEL_CPU && x->selindex != SEL_INFO) send_message(x->menuout, sym_clear, 0, nullptr);
    return;
  }
  if (builds_no_menu(x->selindex)) return;
  // The menu is emptied before the appends, or each reset would add the choices again.
  send_message(x->menuout, sym_clear, 0, nullptr);
  switch (x->selindex) {
    case SEL_IOVS: case SEL_SR: case SEL_SIGVS: {
      // Table order is kept because devstate_int takes a menu position back as an index into the
      // same table.
      Choices c = choices(e, x->selindex);
      for (long i = 0; i < c.count; i++) send_long(x->menuout, sym_append, c.v[i]);
      break;
    }
    case SEL_DRIVER: menu_drivers(x, e); break;
    case SEL_OPTION:
      // An option number out of range leaves the menu cleared and empty.
      if (const t_dspstatus_option *o = option_at(e, x->argument)) {
        if (o->o_values)
          for (long i = 0; i < o->o_count; i++) send_sym(x->menuout, sym_append, name_or_empty(o->o_values[i]));
      }
      break;
    case SEL_OPTIONNAME:
      if (const t_dspstatus_option *o = option_at(e, x->argument))
        send_sym(x->menuout, sym_append, name_or_empty(o->o_name));
      break;
    case SEL_SWITCH: case SEL_TAKEOVER: case SEL_OPTIMIZE: case SEL_OVERDRIVE: menu_offon(x); break;
    case SEL_INPUT: menu_channels(x, e, false); break;
    case SEL_OUTPUT: menu_channels(x, e, true); break;
    default: break;
  }
}

/* ---- reporting ---- */

void value_then_set(t_devstate *x, long v) {
  outlet_int(x->valueout, (t_atom_long)v);
  send_long(x->menuout, sym_set, v);
}

// Answers the menu position of the driver now in use, or 0, the None line, when its name is not in
// the list.
long driver_menuindex(const t_dspstatus *e) {
  for (const t_dspstatus_driverentry *d = e->s_drivers; d; d = d->de_next) {
    // Symbols are unique for each name, so comparing pointers compares names.
    if (d->de_name != e->s_drivername) continue;
    if (!d->de_subs) return d->de_menuindex;
    for (const t_dspstatus_subentry *s = d->de_subs; s; s = s->se_next)
      if (s->se_name == e->s_subname) return s->se_menuindex;
    // The driver matches but none of its sub-entries does: its first one is selected.
    return d->de_subs->se_menuindex;
  }
  return 0;
}

// The map counts channels from 0 while the menu has Off at 0, hence the 1 added: an entry of 3
// answers 4, and -1 answers 0, Off. The same 0 covers a missing driver or map and a channel out of
// range.
long routed(const t_dspstatus *e, long channel, bool outputs) {
  const int16_t *map = outputs ? e->s_outmap : e->s_inmap;
  if (!e->s_driver || !map || channel < 1 || channel > e->s_numchannels) return 0;
  return (long)map[channel - 1] + 1;
}

/* The load is kept in the record as the engine's meter reads it; a NaN
   measurement counts as no load. */
long cpu_percent(t_dspstatus *e) {
  // The product is held to 0..1 before it becomes a percentage: a time of 0.25 with a scale of 2
  // gives 0.5 and reports 50. Written as !(load > 0), the test catches NaN as well as negative
  // values. Without a driver 0 is stored, so a bang on a "cpu" box changes the record either way.
  double load = 0;
  if (e->s_driver && e->s_cputime != 0) {
    load = e->s_cputime * e->s_cpuscale;
    if (!(load > 0)) load = 0;
    else if (load > 1) load = 1;
  }
  e->s_cpuload = load;
  return ext::sat_int32(load * 100);
}

void devstate_bang(t_devstate *x) {
  t_dspstatus *e = engine();
  if (!e) return;
  const t_dspstatus_driver *d = e->s_driver;
  switch (x->selindex) {
    case SEL_IOVS: case SEL_SR: case SEL_SIGVS: {
      long v = current_rate(e, x->selindex);
      Choices c = choices(e, x->selindex);
      // The right outlet gets the value and the menu its position: with choices 64, 128, 256 and a
      // current 128, they get 128 and 1. The first match wins, and a value not in the table
      // selects position 0.
      long pos = 0;
      for (long i = 0; i < c.count; i++)
        if (c.v[i] == v) {
          pos = i;
          break;
        }
      outlet_int(x->valueout, (t_atom_long)v);
      send_long(x->menuout, sym_set, pos);
      break;
    }
    case SEL_DRIVER: send_long(x->menuout, sym_set, driver_menuindex(e)); break;
    case SEL_OPTION: {
      t_atom_long v = 0;
      // The range is tested before the engine is asked, so it never sees a bad option number. If
      // either step fails, nothing is sent.
      if (option_at(e, x->argument) && get_option(e, x->argument, &v)) value_then_set(x, v);
      break;
    }
    // The load leaves the left outlet as a plain int, not as a "set" message, since this box has
    // no menu to select in.
    case SEL_CPU: outlet_int(x->menuout, (t_atom_long)cpu_percent(e)); break;
    case SEL_SWITCH: value_then_set(x, sys_getdspstate() != 0); break;
    // Takeover reports 0 while overdrive is off, whatever the record says.
    case SEL_TAKEOVER: value_then_set(x, overdrive_on() ? e->s_takeover : 0); break;
    case SEL_INPUT: value_then_set(x, routed(e, x->argument, false)); break;
    case SEL_OUTPUT: value_then_set(x, routed(e, x->argument, true)); break;
    case SEL_NUMINPUTS: value_then_set(x, d ? d->d_numinputs : 0); break;
    case SEL_NUMOUTPUTS: value_then_set(x, d ? d->d_numoutputs : 0); break;
    case SEL_OPTIMIZE: value_then_set(x, e->s_optimize); break;
    case SEL_OVERDRIVE: value_then_set(x, overdrive_on() ? 1 : 0); break;
    // The record keeps the limit as a fraction, so 0.75 is sent as 75.
    case SEL_CPULIMIT: send_long(x->menuout, sym_set, ext::sat_int32(e->s_cpulimit * 100)); break;
    case SEL_INFO:
      outlet_int(x->valueout, e->s_info1);
      outlet_int(x->menuout, e->s_info2);
      break;
    case SEL_TIMECODE: {
      const t_dspstatus_timecode *tc = sym_timecoderec->s_thing
                                           ? (const t_dspstatus_timecode *)sym_timecoderec->s_thing
                                           : &kNoTimecode;
      // One float, then the record's six integers, sent as a single list of seven.
      t_atom av[7];
      atom_setfloat(&av[0], (float)tc->tc_value);
      for (int i = 0; i < 6; i++) atom_setlong(&av[i + 1], tc->tc_ints[i]);
      outlet_list(x->menuout, sym_list, 7, av);
      break;
    }
    case SEL_LATENCY: {
      t_atom_long first = 0, second = 0;
      // Without a driver, or with one that has no "latency" method, both numbers stay 0 and are
      // still sent. zgetfn is used here because a driver may lack the method without that being
      // reported.
      if (e->s_driver) {
        if (method m = zgetfn(&e->s_driver->d_obj, sym_latency))
          ((t_dspstatus_latency_method)m)(e->s_driver, &first, &second);
      }
      outlet_int(x->valueout, second);
      outlet_int(x->menuout, first);
      break;
    }
    default: break; /* controlfp */
  }
}

/* ---- setting ---- */

void choose_driver(long n) {
  // The engine is not tested here or in apply; devstate_int and devstate_in1 have already returned
  // when there is none.
  t_dspstatus *e = engine();
  t_atom av[2];
  // 0 is the None line, asked for with two empty names.
  if (n == 0) {
    atom_setsym(&av[0], sym_empty);
    atom_setsym(&av[1], sym_empty);
    typedmess(&e->s_obj, sym_setdriver, 2, av);
    return;
  }
  for (const t_dspstatus_driverentry *d = e->s_drivers; d; d = d->de_next) {
    if (!d->de_subs) {
      // A driver with sub-entries is never matched by its own index, only by theirs. A number that
      // matches no entry sends nothing.
      if (d->de_menuindex != n) continue;
      atom_setsym(&av[0], name_or_empty(d->de_name));
      atom_setsym(&av[1], sym_empty);
      typedmess(&e->s_obj, sym_setdriver, 2, av);
      return;
    }
    for (const t_dspstatus_subentry *s = d->de_subs; s; s = s->se_next) {
      if (s->se_menuindex != n) continue;
      atom_setsym(&av[0], name_or_empty(d->de_name));
      atom_setsym(&av[1], name_or_empty(s->se_name));
      typedmess(&e->s_obj, sym_setdriver, 2, av);
      return;
    }
  }
}

/* What a number in either inlet does, for the selectors where both agree. */
void apply(t_devstate *x, long n) {
  t_dspstatus *e = engine();
  switch (x->selindex) {
    case SEL_DRIVER: choose_driver(n); break;
    case SEL_OPTION:
      // A number outside the option table is dropped here instead of being passed on to the
      // engine.
      if (option_at(e, x->argument)) {
        t_atom av[2];
        atom_setlong(&av[0], (t_atom_long)x->argument);
        atom_setlong(&av[1], (t_atom_long)n);
        typedmess(&e->s_obj, sym_setoption, 2, av);
      }
      break;
    case SEL_SWITCH:
      if (n) {
        // "start" is called with an argument of 0 and "stop" with none, hence the two function
        // types.
        if (method m = engine_method(e, sym_start)) ((t_dspstatus_value_method)m)(e, 0);
      } else if (method m = engine_method(e, sym_stop)) {
        ((void (*)(void *))m)(e);
      }
      break;
    case SEL_TAKEOVER: case SEL_OPTIMIZE: case SEL_TIMECODE:
      // These are switches, so any nonzero number is sent as 1.
      send_value1(x, x->selector, n != 0);
      break;
    case SEL_INPUT: case SEL_OUTPUT: {
      // The box's channel goes first, then the number received: an "input" box on channel 2 given
      // 3 sends "inremap" with 2 and 3.
      long v[2] = {x->argument, n};
      send_value(x, x->selindex == SEL_INPUT ? sym_inremap : sym_outremap, 2, v);
      break;
    }
    // The number is passed on unscaled.
    case SEL_CPULIMIT: send_value1(x, x->selector, n); break;
    case SEL_OVERDRIVE: {
      // Overdrive belongs to the kernel, so "preempt" goes to the object bound to "zek" and not to
      // the engine. With nothing bound there, the number is dropped.
      t_object *z = sym_zek->s_thing;
      t_atom a;
      atom_setlong(&a, n != 0);
      if (z) typedmess(z, sym_preempt, 1, &a);
      break;
    }
    default: break;
  }
}

void devstate_int(t_devstate *x, t_atom_long n) {
  t_dspstatus *e = engine();
  if (!e) return;
  switch (x->selindex) {
    case SEL_IOVS: case SEL_SR: case SEL_SIGVS: {
      Choices c = choices(e, x->selindex);
      // The left inlet takes a menu position and sends the value found there: with choices 64,
      // 128, 256, a 1 sends 128. Positions outside the table are ignored.
      if (n >= 0 && n < c.count) send_value1(x, x->selector, c.v[n]);
      break;
    }
    default: apply(x, n);
  }
}

void devstate_float(t_devstate *x, double f) { devstate_int(x, ext::sat_int32(f)); }

// The right inlet takes the value itself where the left takes a menu position: here 128 means 128,
// and it need not be among the choices.
void devstate_in1(t_devstate *x, t_atom_long n) {
  if (!engine()) return;
  switch (x->selindex) {
    case SEL_IOVS: case SEL_SR: case SEL_SIGVS: send_value1(x, x->selector, n); break;
    default: apply(x, n);
  }
}

void devstate_set(t_devstate *x, t_atom_long n) {
  // Only the channel selectors can be pointed at another channel. A number out of range leaves the
  // old channel in place.
  if (x->selindex != SEL_INPUT && x->selindex != SEL_OUTPUT) return;
  t_dspstatus *e = engine();
  if (!e || n < 1 || n > e->s_numchannels) return;
  x->argument = n;
  // The menu is rebuilt before the bang, because the bang selects a line in it. devstate_loadbang
  // keeps the same order.
  devstate_reset(x);
  devstate_bang(x);
}

// Takes effect from the next value message; nothing is sent now.
void devstate_override(t_devstate *x, t_atom_long n) { x->override_ = n != 0; }

void devstate_loadbang(t_devstate *x) {
  devstate_reset(x);
  devstate_bang(x);
}

// Answers the following instance, or null at the end, so that a walk starting from the list head
// needs no knowledge of the record's layout.
void *devstate_next(t_devstate *x) { return x->next; }

void devstate_overlimit(t_devstate *x) {
  // The bang is left to a clock with no delay, so it goes out from devstate_limittick and not from
  // inside the caller's walk of the instances.
  if (x->selindex == SEL_CPULIMIT && x->limitclock && engine()) clock_delay(x->limitclock, 0);
}

void devstate_limittick(t_devstate *x) { outlet_bang(x->valueout); }

// Shared by the messages that are accepted and do nothing.
void devstate_ignore(t_devstate *) {}

void devstate_assist(t_devstate *, void *, long kind, long index, char *dst) {
  if (!dst) return;
  const char *text = kind == 1 ? (index == 0 ? "(int) Menu Index Commands" : "(int) Value Commands")
                               : (index == 0 ? "Sets Menu and Menu Index State" : "Value State");
  strncpy_zero(dst, text, ZEK_ASSIST_MAX);
}

// Answers the SEL_ number of a selector, or -1. The symbols are compared by address, so
// s_selectors must be filled before the first box is made.
long find_selector(t_symbol *s) {
  for (long i = 0; i < SEL_COUNT; i++)
    if (s_selectors[i] == s) return i;
  return -1;
}

// The arguments are all checked before the object is allocated, so a refused box leaves nothing to
// free and never enters the list.
void *devstate_new(t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL) {
    error("devstate: bad/missing arguments");
    return nullptr;
  }
  t_symbol *sel = atom_getsym(av);
  long index = find_selector(sel);
  if (index < 0) {
    error("devstate: bad argument %s", sel->s_name);
    return nullptr;
  }
  long argument = 0;
  // These selectors mean nothing without their number, so a missing one refuses the box.
  bool needs = index == SEL_OPTION || index == SEL_INPUT || index == SEL_OUTPUT || index == SEL_OPTIONNAME;
  if (needs) {
    if (ac < 2 || atom_gettype(av + 1) != ATOM_LONG) {
      error("devstate: number argument required");
      return nullptr;
    }
    argument = atom_getlong(av + 1);
  } else if (ac >= 2 && atom_gettype(av + 1) == ATOM_LONG) {
    argument = atom_getlong(av + 1);
  }
  t_devstate *x = (t_devstate *)object_alloc(s_class);
  if (!x) return nullptr;
  x->selector = sel;
  x->selindex = index;
  // A number given to a selector that needs none is accepted and dropped.
  x->argument = needs ? argument : 0;
  intin(x, 1);
  // Outlets are added from right to left, so the value outlet, made first, is the right one.
  x->valueout = intout(x);
  x->menuout = outlet_new(x, nullptr);
  x->override_ = 0;
  x->limitclock = index == SEL_CPULIMIT ? clock_new(x, (method)devstate_limittick) : nullptr;
  // The box joins the list last, when its fields are set, since a walk from the list head reaches
  // it from then on.
  x->next = s_head;
  s_head = x;
  return x;
}

void devstate_free(t_devstate *x) {
  // The clock goes first, so that a pending tick cannot reach a freed box.
  if (x->limitclock) freeobject((t_object *)x->limitclock);
  // p points at the link that leads to each box, s_head included, so the newest box needs no case
  // of its own. A box left in the list would be a dangling pointer for the engine's walk.
  for (t_devstate **p = &s_head; *p; p = &(*p)->next)
    if (*p == x) {
      *p = x->next;
      break;
    }
}

// Works on the class's method table, so the method must have been added already; an unknown name
// is passed over.
void mark_undocumented(t_class *c, const char *name) {
  t_hashtab *methods = (t_hashtab *)class_extra_lookup(c, gensym("methods"));
  t_object *m = nullptr;
  if (methods && hashtab_lookup(methods, gensym(name), &m) == 0 && m)
    object_addattr_parse(m, "undocumented", gensym("long"), 0, "1");
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  // ATOM_VARIABLE hands the typed arguments to devstate_new as a count and an array, which it
  // checks itself.
  t_class *c = class_new("devstate", (method)devstate_new, (method)devstate_free,
                         (long)sizeof(t_devstate), nullptr, ATOM_VARIABLE, 0);
  class_addmethod(c, (method)devstate_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)devstate_float, "float", ATOM_FLOAT, 0);
  // "in1" is what a number in the right inlet arrives as, from the inlet made by intin(x, 1).
  class_addmethod(c, (method)devstate_in1, "in1", ATOM_LONG, 0);
  class_addmethod(c, (method)devstate_bang, "bang", 0);
  class_addmethod(c, (method)devstate_loadbang, "loadbang", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)devstate_set, "set", ATOM_LONG, 0);
  class_addmethod(c, (method)devstate_override, "override", ATOM_LONG, 0);
  class_addmethod(c, (method)devstate_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)devstate_ignore, "clear", 0);
  class_addmethod(c, (method)devstate_ignore, "default", 0);
  class_addmethod(c, (method)devstate_ignore, "rc", ATOM_SYMBOL, 0);
  class_addmethod(c, (method)devstate_ignore, "pc", ATOM_LONG, 0);
  class_addmethod(c, (method)devstate_next, "next", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)devstate_reset, "reset", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)devstate_overlimit, "overlimit", ATOM_UNTYPED, 0);
  for (const char *n : {"clear", "default", "rc", "pc"}) mark_undocumented(c, n);

  z_sysinit();
  // The symbol holds the address of s_head, not the first box, so it stays right as boxes come and
  // go.
  gensym(DSPSTATUS_SYM_LISTHEAD)->s_thing = (t_object *)(void *)&s_head;

  // The symbols are all made before the class is registered, as the handlers use them without a
  // test for null.
  for (long i = 0; i < SEL_COUNT; i++) s_selectors[i] = gensym(kSelectorNames[i]);
  sym_dsp = gensym(DSPSTATUS_SYM_ENGINE);
  sym_timecoderec = gensym(DSPSTATUS_SYM_TIMECODE);
  sym_takeoverrec = gensym("__takeover");
  sym_zek = gensym("zek");
  sym_empty = gensym("");
  sym_clear = gensym("clear");
  sym_append = gensym("append");
  sym_set = gensym("set");
  sym_none = gensym("None");
  sym_off = gensym("Off");
  sym_on = gensym("On");
  sym_override = gensym("override");
  sym_setdriver = gensym("setdriver");
  sym_setoption = gensym("setoption");
  sym_start = gensym("start");
  sym_stop = gensym("stop");
  sym_xgetoption = gensym("xgetoption");
  sym_latency = gensym("latency");
  sym_preempt = gensym("preempt");
  sym_inremap = gensym("inremap");
  sym_outremap = gensym("outremap");
  sym_list = gensym("list");

  class_register(gensym("box"), c);
  // devstate_new allocates from this pointer, so it must be set before any box is made.
  s_class = c;
  return 0;
}
