/* limora's record and what its message side (limora.cpp) and its signal
   side (limora_signal.cpp) share.  The two sides meet in one 64-bit
   settings word: messages publish the five parameters and a
   re-initialisation count in it, and the signal side takes it whole at
   the start of a block, so a block never sees half a change. */
#ifndef ZEK_PLUGINS_LIMORA_LIMORA_H
#define ZEK_PLUGINS_LIMORA_LIMORA_H

#include <cstdint>

#include "plugins/limora/natl.h"
#include "zek/zek.h"
#include "zek/zek_dsp.h"

namespace limora {

enum {
  BLOCK = 64,           /* the buffered path's block */
  MIN_DIRECT = 40,      /* shorter vectors are gathered into blocks */
  MAX_VECTOR = 2048,    /* longer vectors pass through unprocessed */
  INPUT_COPY = 2148,
  METER_DEFAULT_MS = 25,
};

enum { P_BYPASS, P_THRESHOLD, P_MODE, P_INGAIN, P_OUTGAIN, P_COUNT };

/* B = 2^0.08 as the limiter has always written it */
constexpr double GAIN_BASE = 1.05701804056138;
constexpr float RELEASE_MODE0 = 1.001953125f; /* 1 + 2^-9 */
constexpr float RELEASE_MODE1 = 1.0009765625f; /* 1 + 2^-10 */

struct ParamDesc {
  uint32_t id;
  const char *name;
  int32_t minimum;
  int32_t maximum;
  const char *unit;
  int32_t law;
  t_atom list[7];
};

/* The five values and the re-initialisation count in one word. */
struct Settings {
  int32_t value[P_COUNT];
  uint32_t reinit;
};
uint64_t settings_pack(const Settings &s);
Settings settings_unpack(uint64_t w);
/* one value of a packed word */
inline int32_t settings_value(uint64_t w, int which) { return (int32_t)((w >> (7 * which)) & 0x7f); }

/* What the settings mean to the limiters. */
struct Derived {
  float threshold; /* T, the limiters' linear threshold */
  int32_t gainon;
  float multiplier;
};
Derived derive(const Settings &s);

}  // namespace limora

struct t_limora {
  t_pxobject ob;
  t_outlet *paramout;
  t_outlet *meterout;
  float leftcopy[limora::INPUT_COPY];  /* the limiters read the inputs from here */
  float rightcopy[limora::INPUT_COPY];
  int32_t meterinterval;               /* relaxed atomic: messages write, the clock reads */
  t_clock *meterclock;
  t_qelem *meterqelem;
  float meters[2];                     /* relaxed atomic: the audio thread writes */
  NatlState left, right;               /* audio thread, once made */
  int32_t param[limora::P_COUNT];      /* relaxed atomic: the message threads */
  int32_t gainon;                      /* audio thread: the settings applied */
  float multiplier;
  limora::ParamDesc desc[limora::P_COUNT];
  float blocks[4][limora::BLOCK];      /* left in, right in, left out, right out */
  int32_t blockpos;
  uint64_t published;                  /* atomic: the settings word of the message side */
  uint64_t applied;                    /* audio thread: the word in force */
  uint32_t restart;                    /* atomic: a dsp call asks the buffered path to start over */
  uint32_t restarted;                  /* audio thread */
};

/* The signal side; the audio thread, or the main thread while no chain
   holds the object. */
void limora_apply_settings(t_limora *x);
void Process_DeInterleaved(t_limora *x, const float *left, const float *right, float *leftout, float *rightout,
                           long n);
intptr_t *limora_perform(intptr_t *w);
intptr_t *limora_bufferedperform(intptr_t *w);

#endif
