/* setclock: a named time base.  Client clocks wait in the setclock's own
   list, sorted by setclock time; a tick advances the time by mode and
   runs the clocks it has reached.  The first box of a name owns it; later
   boxes of that name are shadows that pass their input on and take over
   when the owner goes.  No lock: lists change on the scheduler's thread;
   set-up runs under lockout. */
#include <cmath>
#include <initializer_list>

#include "builtins/builtins.h"
#include "zek/zek_setclock.h"

// Clocks armed through setclock_fdelay wait in the s_pending list of a t_setclock, or on the
// system scheduler when the pointer given is no setclock. Input, or the box's own tick clock,
// leads to setclock_tick, which brings s_time up to date for the mode, runs the clocks that are
// due and, in the self-driven modes, arms the next tick. That tick clock can itself wait on
// another setclock, so time bases can be chained. The place of a client clock is told by its
// c_state: 0 on the system scheduler, the address of the setclock that holds it, or -1 when idle.
double g_setclock_exttime;
double g_setclock_smptetime;

namespace {

// MODE_EXT to MODE_SMPTE must stay one unbroken range: setclock_tick compares against its two ends
// to decide whether a box arms its own next tick.
enum {
  MODE_NONE = 0,
  MODE_PASS = 1,
  MODE_ADD = 2,
  MODE_EXT = 4,
  MODE_INTERP = 5,
  MODE_MUL = 6,
  MODE_SMPTE = 7,
};

constexpr double INTERVAL_MIN = 0.001, INTERVAL_MAX = 50000, EXT_JUMP = 500;

t_messlist *s_setclock_class;

using client_fn = void (*)(void *, double);

// False for null, for a freed object and while no setclock class is registered; the timing calls
// then fall back on the system scheduler.
bool is_setclock(const void *x) {
  return x && s_setclock_class && object_valid(x) &&
         object_class((void *)x) == (t_class *)s_setclock_class[0].m_sym;
}

t_setclock *owner_of(t_setclock *s) { return s->s_owner ? s->s_owner : s; }

// The s_thing of this symbol is the head of the list of boxes, linked through s_next.
t_symbol *clox() {
  static t_symbol *s = gensym("_clox");
  return s;
}
t_setclock *list_head() { return (t_setclock *)clox()->s_thing; }

double system_time() { return clock_gettime_ms(); }

bool unlink_from(t_clock **head, t_clock *c) {
  for (t_clock **pp = head; *pp; pp = &(*pp)->c_next) {
    if (*pp == c) {
      *pp = c->c_next;
      c->c_next = nullptr;
      return true;
    }
  }
  return false;
}

/* Arms a tick clock on its parent, or on the system scheduler. */
void arm(t_setclock *parent, t_clock *tick, double delay) {
  if (tick) setclock_fdelay(parent, tick, delay);
}

// Works in thousandths so that the step per tick is a whole number with a remainder: interval 5
// and multiplier 1 give 5000 / 1000, quotient 5 and remainder 0. A negative multiplier gives a
// negative quotient, and time runs backwards.
void setclock_calculate(t_setclock *s, double multiplier) {
  s->s_multiplier = multiplier;
  long i = builtins::trunc_long(s->s_interval * 1000);
  long m = builtins::trunc_long(multiplier * 1000);
  /* a multiplier below 0.001 would divide by zero: it counts as 0.001 */
  if (m == 0) m = multiplier < 0 ? -1 : 1;
  s->s_quotient = (double)(i / m);
  s->s_remainder = (double)(i % m);
  s->s_accum = 0;
}

// Relies on s_pending being sorted by c_logical: the due clocks are then a prefix of the list and
// one cut separates them from the rest.
void setclock_dequeue(t_setclock *s, double time) {
  double whole = std::trunc(time);
  /* the clocks due now are taken out first: one that sets itself again
     (even with delta 0) waits for the next tick instead of looping here */
  t_clock **pp = &s->s_pending;
  while (*pp && std::trunc((*pp)->c_logical) <= time) pp = &(*pp)->c_next;
  t_clock *rest = *pp;
  *pp = nullptr;
  // If pp never moved, nothing is due and the cut has emptied s_pending, so the batch must be
  // null.
  t_clock *batch = pp == &s->s_pending ? nullptr : s->s_pending;
  s->s_pending = rest;
  // A callback can feed this setclock and get here again; the batch of the outer call is put back
  // once the inner one is done.
  t_clock *outer = s->s_running;
  s->s_running = batch;
  while (t_clock *c = s->s_running) {
    s->s_running = c->c_next;
    c->c_next = nullptr;
    // Marked idle before the call, so a callback that sets its own clock again does not try to
    // unlink it first.
    c->c_state = -1;
    // During the callback the time is the clock's own due time, not that of the tick. A clock due
    // at 10.4 that runs in the tick at 12 and asks for 5 more lands on 15.4, so late ticks add no
    // drift.
    s->s_time = c->c_logical;
    if (c->c_fn) ((client_fn)c->c_fn)(c->c_owner, s->s_time);
  }
  s->s_running = outer;
  s->s_time = whole;
}

void setclock_update(t_setclock *s, double t) {
  switch (s->s_mode) {
    case MODE_PASS: s->s_time = t; break;
    case MODE_EXT:
    case MODE_SMPTE: {
      double d = t - s->s_time;
      // A jump of more than 500 makes the waiting clocks due at once. From 1000 to 3000, d is
      // 2000, each pending clock gets that as its time, and the dequeue at 3000 runs them all.
      // Since they all get the same value, the list stays sorted.
      if (d < -EXT_JUMP || d > EXT_JUMP)
        for (t_clock *c = s->s_pending; c; c = c->c_next) c->c_logical = d;
      s->s_time = t;
      break;
    }
    case MODE_INTERP:
      s->s_accum += s->s_quotient;
      // s_accum is the time in 1/1024 units. The cap holds time just short of the next expected
      // input: with base 200 and step 100 it stops at 299, and a clock due at 300 waits for that
      // input.
      s->s_time = std::fmin(s->s_base + s->s_step - 1, s->s_accum / 1024);
      break;
    case MODE_MUL: {
      s->s_accum += s->s_remainder;
      double carry = 0;
      if (s->s_accum > 1000) {
        s->s_accum -= 1000;
        carry = 1;
      }
      s->s_last = t;
      s->s_time += s->s_quotient + carry;
      break;
    }
    default: break;
  }
}

// The order matters: the dequeue compares against the time that the update has just set.
void setclock_tick(t_setclock *s) {
  setclock_update(s, setclock_fgettime(s));
  setclock_dequeue(s, s->s_time);
  // PASS and ADD are left out because they move on input alone. A null parent puts the tick on the
  // system scheduler.
  if (s->s_mode >= MODE_EXT && s->s_mode <= MODE_SMPTE)
    setclock_delay(s->s_parent, s->s_tick, builtins::trunc_long(s->s_interval));
}

long setclock_symtomode(t_setclock *s, t_symbol *m) {
  if (!m || m == ps_nothing || m == gensym("pass")) return MODE_PASS;
  if (m == gensym("add")) return MODE_ADD;
  if (m == gensym("ext")) return MODE_EXT;
  if (m == gensym("interp")) return MODE_INTERP;
  if (m == gensym("mul")) return MODE_MUL;
  if (m == gensym("smpte")) return MODE_SMPTE;
  object_error(&s->s_ob, "setclock: no mode %s", m->s_name);
  return MODE_NONE;
}

// Runs for the first box of a name and again for the shadow that inherits it, which has no tick
// clock until then.
void setclock_setup(t_setclock *s) {
  short old = lockout_set(1);
  if (!s->s_tick) s->s_tick = clock_new(s, (method)setclock_tick);
  s->s_name->s_thing = &s->s_ob;
  s->s_mode = (int32_t)setclock_symtomode(s, s->s_modesym);
  lockout_set(old);
  if (s->s_mode == MODE_MUL) {
    s->s_time = s->s_last = std::trunc(system_time());
    setclock_calculate(s, s->s_multiplier);
  } else if (s->s_mode == MODE_EXT || s->s_mode == MODE_SMPTE) {
    s->s_time = s->s_last = 0;
  }
  // The first tick goes straight to the system scheduler. INTERP is not started here; its ticks
  // begin with the first input.
  if (s->s_mode == MODE_MUL || s->s_mode == MODE_EXT || s->s_mode == MODE_SMPTE) clock_fdelay(s->s_tick, 0);
}

// An input ends the current step: clocks up to its last unit run first, then time moves to the
// start of the new step of length v.
void setclock_interp_input(t_setclock *s, double v) {
  s->s_time = s->s_base + s->s_step - 1;
  setclock_dequeue(s, s->s_time);
  s->s_time += 1;
  s->s_step = v;
  double now = system_time();
  double elapsed = now - s->s_last > 0 ? now - s->s_last : 1;
  // Advance per tick, scaled by 1024, on the guess that the next input takes as long as the last.
  // Step 100, interval 5 and 500 ms elapsed give 1024, one unit per tick, so 100 ticks fill the
  // 500 ms.
  s->s_quotient = s->s_step * s->s_interval * 1024 / elapsed;
  s->s_accum = 1024 * s->s_time;
  s->s_last = now;
  s->s_base = s->s_time;
  arm(s->s_parent, s->s_tick, 0);
}

void setclock_float(t_setclock *x, double v) {
  t_setclock *s = owner_of(x);
  switch (s->s_mode) {
    case MODE_PASS:
      s->s_time = v;
      setclock_tick(s);
      break;
    case MODE_ADD:
      s->s_time += v;
      setclock_tick(s);
      break;
    case MODE_INTERP: setclock_interp_input(s, v); break;
    case MODE_MUL:
      if (v != 0) {
        setclock_calculate(s, v);
        arm(s->s_parent, s->s_tick, 0);
      }
      break;
    default: break;
  }
}
void setclock_int(t_setclock *x, long n) { setclock_float(x, (double)n); }

// In PASS and ADD v is the new time itself; in the other modes it is added to the current time.
void setclock_set(t_setclock *x, double v) {
  t_setclock *s = owner_of(x);
  if (s->s_mode == MODE_PASS || s->s_mode == MODE_ADD) s->s_time = v;
  else s->s_time += v;
  setclock_tick(s);
}

void setclock_ft1(t_setclock *x, double v) {
  t_setclock *s = owner_of(x);
  s->s_interval = v < INTERVAL_MIN ? INTERVAL_MIN : v > INTERVAL_MAX ? INTERVAL_MAX : v;
  if (s->s_mode == MODE_MUL) setclock_calculate(s, s->s_multiplier);
}

void setclock_bang(t_setclock *x) {
  t_setclock *s = owner_of(x);
  // The time is the owner's but the outlet is that of the box that got the bang, so a shadow
  // answers for itself.
  if (s->s_mode != MODE_NONE) outlet_float(x->s_out, s->s_time);
}

void setclock_reset(t_setclock *x, double v) {
  t_setclock *s = owner_of(x);
  if (s->s_mode != MODE_INTERP) return;
  s->s_time = s->s_base = s->s_last = v;
  s->s_accum = 1024 * v;
}

/* "clock" with no name hands the tick clock back to the system scheduler
   at once, as every other path without a parent does. */
void setclock_clock(t_setclock *s, t_symbol *name) {
  // Also turns away shadows, whose mode stays MODE_NONE until they inherit the name.
  if (s->s_mode == MODE_NONE) return;
  t_setclock *parent = nullptr;
  if (name && name != ps_nothing) {
    if (!is_setclock(name->s_thing)) {
      object_error(&s->s_ob, "%s not a setclock", name->s_name);
      return;
    }
    parent = (t_setclock *)name->s_thing;
  }
  // The old parent is kept because the tick must be unlinked from that parent's list before it is
  // armed on the new one.
  t_setclock *old = s->s_parent;
  s->s_parent = parent;
  if (s->s_mode == MODE_PASS || s->s_mode == MODE_ADD || !s->s_tick) return;
  setclock_unset(old, s->s_tick);
  arm(parent, s->s_tick, 0);
}

void setclock_dblclick(t_setclock *x) {
  t_setclock *s = owner_of(x);
  object_post(&x->s_ob, "setclock %s at %.4f:", s->s_name ? s->s_name->s_name : "", s->s_time);
  long i = 0;
  for (t_clock *c = s->s_pending; c; c = c->c_next, i++) {
    t_symbol *cls = c->c_owner && object_valid(c->c_owner) ? object_classname(c->c_owner) : ps_nothing;
    object_post(&x->s_ob, " %ld time %.4f fun %lx owner %s", i, c->c_logical,
                (unsigned long)(t_ptr_uint)c->c_fn, cls ? cls->s_name : "");
  }
}

// Waiting clocks belong to other objects, so they are unlinked and marked idle, not freed; a
// c_state left as it was would point into this freed box.
void setclock_free(t_setclock *s) {
  for (t_clock **head : {&s->s_pending, &s->s_running}) {
    while (t_clock *c = *head) {
      *head = c->c_next;
      c->c_next = nullptr;
      c->c_state = -1;
    }
  }
  if (s->s_tick) {
    setclock_unset(s->s_parent, s->s_tick);
    clock_free(s->s_tick);
    s->s_tick = nullptr;
  }
  /* nobody may keep driving their tick from this one */
  for (t_setclock *o = list_head(); o; o = o->s_next)
    if (o->s_parent == s) o->s_parent = nullptr;
  if (s->s_name && s->s_name->s_thing == &s->s_ob) {
    // New boxes go to the head of the list, so the heir is the newest shadow; the remaining
    // shadows are pointed at it.
    t_setclock *heir = nullptr;
    for (t_setclock *o = list_head(); o; o = o->s_next) {
      if (o == s || o->s_owner != s) continue;
      if (!heir) {
        heir = o;
        heir->s_owner = nullptr;
      } else {
        o->s_owner = heir;
      }
    }
    s->s_name->s_thing = nullptr;
    if (heir) setclock_setup(heir);
  }
  // Unlinked last, since the loops above still walk the list.
  for (t_setclock **pp = (t_setclock **)&clox()->s_thing; *pp; pp = &(*pp)->s_next) {
    if (*pp == s) {
      *pp = s->s_next;
      break;
    }
  }
}

void setclock_assist(t_setclock *, void *, long kind, long index, char *text) {
  if (kind == builtins::ASSIST_INLET)
    builtins::assist_write(text, index == 0 ? " Time Values or Adjustments" : " Time Update Interval");
  else
    builtins::assist_write(text, " Current Time of Clock (bang Message)");
}

void setclock_define(void *) {
  c_new(gensym("setclock"), (method)setclock_free, (short)sizeof(t_setclock), 0, 0);
  addint((method)setclock_int);
  addfloat((method)setclock_float);
  addbang((method)setclock_bang);
  addmess((method)setclock_set, "set", ATOM_FLOAT, 0);
  addmess((method)setclock_ft1, "ft1", ATOM_FLOAT, 0);
  addmess((method)setclock_clock, "clock", ATOM_SYMBOL_DEFAULT, 0);
  addmess((method)setclock_reset, "reset", ATOM_FLOAT_DEFAULT, 0);
  addmess((method)setclock_delay, "delay", ATOM_UNTYPED, 0);
  addmess((method)setclock_fdelay, "fdelay", ATOM_UNTYPED, 0);
  addmess((method)setclock_unset, "unset", ATOM_UNTYPED, 0);
  addmess((method)setclock_dblclick, "dblclick", ATOM_UNTYPED, 0);
  addmess((method)setclock_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void setclock_fdelay(t_setclock *s, t_clock *c, double delta) {
  if (!c) return;
  if (!is_setclock(s)) {
    clock_fdelay(c, delta);
    return;
  }
  // A clock waits in one place at a time, so it is first taken out of wherever it is.
  if (c->c_state == 0) clock_unset(c);
  else if (c->c_state > 0) setclock_unset((t_setclock *)c->c_state, c);
  double time = s->s_time + delta;
  // Passing over equal times keeps clocks with the same due time in the order they were set.
  t_clock **pp = &s->s_pending;
  while (*pp && (*pp)->c_logical <= time) pp = &(*pp)->c_next;
  c->c_next = *pp;
  *pp = c;
  c->c_logical = time;
  c->c_due = time;
  c->c_state = (t_ptr_int)s;
}

extern "C" void setclock_delay(t_setclock *s, t_clock *c, long delta) { setclock_fdelay(s, c, (double)delta); }

// Searches the running batch too, so a callback can still cancel a clock due in the same tick. A
// clock held by a setclock other than s is left alone.
extern "C" void setclock_unset(t_setclock *s, t_clock *c) {
  if (!c) return;
  if (is_setclock(s) && c->c_state == (t_ptr_int)s &&
      (unlink_from(&s->s_pending, c) || unlink_from(&s->s_running, c))) {
    c->c_state = -1;
    return;
  }
  if (c->c_state == 0) clock_unset(c);
}

extern "C" double setclock_fgettime(t_setclock *s) {
  if (!is_setclock(s)) return system_time();
  switch (s->s_mode) {
    case MODE_PASS:
    case MODE_ADD:
    case MODE_MUL: return s->s_time;
    case MODE_EXT: return g_setclock_exttime;
    case MODE_SMPTE: return g_setclock_smptetime;
    default: return system_time();
  }
}

extern "C" void setclock_getftime(t_setclock *s, double *t) {
  if (t) *t = setclock_fgettime(s);
}

extern "C" long setclock_gettime(t_setclock *s) { return builtins::trunc_long(setclock_fgettime(s)); }

extern "C" void *setclock_new(t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || av[0].a_type != ATOM_SYMBOL) {
    object_error(gensym("#B")->s_thing, "setclock: bad arguments");
    return nullptr;
  }
  t_setclock *s = (t_setclock *)box_obj_new(&s_setclock_class, setclock_define);
  if (!s) return nullptr;
  floatin(s, 1);
  s->s_out = outlet_new(s, nullptr);
  s->s_tick = nullptr;
  s->s_pending = s->s_running = nullptr;
  s->s_name = av[0].a_w.w_sym;
  s->s_mode = MODE_NONE;
  s->s_time = s->s_last = s->s_accum = s->s_step = s->s_base = 0;
  s->s_quotient = s->s_remainder = 0;
  s->s_interval = 5;
  s->s_multiplier = ac >= 3 && av[2].a_type == ATOM_FLOAT && av[2].a_w.w_float != 0 ? av[2].a_w.w_float : 1;
  s->s_modesym = ac >= 2 && av[1].a_type == ATOM_SYMBOL ? av[1].a_w.w_sym : ps_nothing;
  s->s_parent = s->s_next = s->s_owner = nullptr;
  t_object *thing = s->s_name->s_thing;
  if (is_setclock(thing)) {
    // Points at the real owner even when the name was looked up through a shadow, so owner_of
    // needs a single step.
    s->s_owner = owner_of((t_setclock *)thing);
  } else if (thing) {
    // The box is still returned, but without a mode and outside the list, so it neither ticks nor
    // inherits the name.
    object_error(&s->s_ob, "%s in use", s->s_name->s_name);
    return s;
  } else {
    setclock_setup(s);
  }
  s->s_next = list_head();
  clox()->s_thing = (t_object *)s;
  return s;
}
