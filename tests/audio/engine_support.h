/* Small signal classes for the engine's tests, made in real patchers:
   "tconst~ v" (a constant), "tgain~ g" (input times g), "tout~ ch..."
   (adds each inlet into an engine output channel), "ttick~" (a clock
   set from the audio thread each vector) and "tlast~" (runs last; logs
   when it runs).  Every perform routine logs its class into a fixed
   order log that the audio thread fills without allocating. */
#ifndef ZEK_TESTS_AUDIO_ENGINE_SUPPORT_H
#define ZEK_TESTS_AUDIO_ENGINE_SUPPORT_H

#include <atomic>
#include <string>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_dsp.h"

namespace audiotest {

void register_classes();

/* A box made from its text in the patcher, and its object. */
t_jbox *box(t_object *patcher, const char *text);
t_object *obj(t_jbox *b);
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

/* Times "ttick~"'s clock fired. */
long tick_fired();

}  // namespace audiotest

#endif
