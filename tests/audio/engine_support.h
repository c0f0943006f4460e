/* Small signal classes for the engine's tests, made in real patchers:
   "tconst~ v" (a constant), "tgain~ g" (input times g), "tout~ ch..."
   (adds each inlet into an engine output channel), "ttick~" (a clock
   set from the audio thread each vector), "tlast~" (runs last; logs
   when it runs), "tslow~" (stays in its routine for 20 ms) and "tprobe~"
   (below).  Every perform routine but tprobe~'s logs its class into a
   fixed order log that the audio thread fills without allocating. */
#ifndef ZEK_TESTS_AUDIO_ENGINE_SUPPORT_H
#define ZEK_TESTS_AUDIO_ENGINE_SUPPORT_H

#include <atomic>
#include <string>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_dsp.h"

namespace audiotest {

void register_classes();

/* "tprobe~ inlets outlets value" (up to 4 of each): keeps the vectors its
   "dsp" was handed; its routine fills outlet j with value + j and notes
   the last sample each inlet held.  Its routine finds out, before it
   touches the object, whether the object was already freed. */
struct Probe {
  t_pxobject ob;
  long nin, nout;
  float value;
  float *in[4], *out[4];
  short count[4];
  float heard[4];
  long id;
};
/* Routine calls that met an object whose free had returned. */
long probe_late_calls();

/* A box made from its text in the patcher, and its object. */
t_jbox *box(t_object *patcher, const char *text);
t_object *obj(t_jbox *b);
/* The same, or null (and no box left) when the text names no class here:
   the other signal plug-ins join in where they are built. */
t_jbox *box_if_class(t_object *patcher, const char *text);
/* A cord from outlet out of a to inlet in of b. */
t_object *connect(t_object *patcher, t_jbox *a, long out, t_jbox *b, long in);

/* Perform calls in order since the last clear: 'c' const, 'g' gain, 'o'
   out, 'l' last (first 256 kept). */
std::string order_log();
void clear_order_log();

/* dspstate messages received ("1", "0"), in order. */
std::vector<std::string> &dspstate_log();

/* Counts allocations made on threads marked as audio threads (every
   thread running a perform routine of these classes). */
void start_counting_allocations();
void stop_counting_allocations();
long audio_thread_allocations();
bool allocation_hooks_present();

/* Times "ttick~"'s clock fired. */
long tick_fired();

/* "tslow~" spends 20 ms in its routine: whether the audio thread is in it
   now, and how often it ran. */
int slow_inside();
long slow_runs();
/* Whether tslow~'s "dsp" was ever sent while its routine was running. */
bool slow_dsp_met_routine();

}  // namespace audiotest

#endif
