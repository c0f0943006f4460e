/* limora: a stereo look-ahead peak limiter, one limiter a channel.  Five
   integer parameters, each reported as a 7-atom list; the gain reduction
   of both channels reported as a meter list on a timer.  Messages run on
   the main or the scheduler thread and only publish a settings word; the
   signal side (limora_signal.cpp) takes it at its next block. */
#include <atomic>
#include <cmath>
#include <cstring>

#include "plugins/limora/limora.h"
#include "zek/zek_classic.h"
#include "zek/zek_finder.h"
#include "zek/zek_legacy.h"

using namespace limora;

namespace {

t_messlist *s_class;

const char *const kObjectName = "limora Peak Limiter";

int32_t load(const int32_t &v) { return std::atomic_ref<int32_t>(const_cast<int32_t &>(v)).load(std::memory_order_relaxed); }
void store(int32_t &v, int32_t n) { std::atomic_ref<int32_t>(v).store(n, std::memory_order_relaxed); }

/* ---- parameter descriptors and their lists ---- */

void InitOutletList(ParamDesc *d) {
  atom_setlong(&d->list[0], (t_atom_long)d->id);
  atom_setsym(&d->list[1], gensym(d->name));
  atom_setlong(&d->list[2], 0);
  atom_setlong(&d->list[3], d->minimum);
  atom_setlong(&d->list[4], d->maximum);
  atom_setlong(&d->list[5], 0);
  atom_setsym(&d->list[6], gensym(d->unit));
}

void InitParamStructs(t_limora *x) {
  static const struct {
    const char *name;
    int32_t minimum, maximum;
    const char *unit;
    int32_t law;
  } kParams[P_COUNT] = {
      {"bypass", 0, 1, "toggle", 0}, {"threshold", 0, 100, "dB", 31}, {"mode", 0, 1, "setting", 0},
      {"ingain", 0, 100, "dB", 31},  {"outgain", 0, 100, "dB", 31},
  };
  for (int i = 0; i < P_COUNT; i++) {
    ParamDesc *d = &x->desc[i];
    d->id = 0;
    d->name = kParams[i].name;
    d->minimum = kParams[i].minimum;
    d->maximum = kParams[i].maximum;
    d->unit = kParams[i].unit;
    d->law = kParams[i].law;
    InitOutletList(d);
  }
}

/* Law 31: quarter decibels, -24 at 0, 0 at 50, 24 at 100. */
double Humanize(int32_t v, int32_t law) {
  if (law == 31) return std::round((0.48 * v - 24.0) * 4.0) / 4.0;
  return v;
}

void SendParamOut(t_limora *x, ParamDesc *d, int32_t v) {
  atom_setlong(&d->list[2], v);
  atom_setlong(&d->list[5], (t_atom_long)std::trunc(Humanize(v, d->law)));
  outlet_list(x->paramout, nullptr, 7, d->list);
}

void UpdateUI(t_limora *x, t_atom_long status) {
  t_atom a;
  atom_setlong(&a, status);
  outlet_list(x->paramout, nullptr, 1, &a);
}

/* Publishes the parameters whole; a re-initialisation is one more count,
   taken by the signal side with the values it comes with. */
void UpdateParams(t_limora *x, bool reinit) {
  std::atomic_ref<uint64_t> word(x->published);
  uint64_t before = word.load(std::memory_order_relaxed), after;
  do {
    Settings s;
    for (int i = 0; i < P_COUNT; i++) s.value[i] = load(x->param[i]);
    s.reinit = settings_unpack(before).reinit + (reinit ? 1 : 0);
    after = settings_pack(s);
  } while (!word.compare_exchange_weak(before, after, std::memory_order_release, std::memory_order_relaxed));
}

void set_param(t_limora *x, int which, long v) {
  ParamDesc *d = &x->desc[which];
  int32_t n = v > d->maximum ? d->maximum : v < d->minimum ? d->minimum : (int32_t)v;
  store(x->param[which], n);
  SendParamOut(x, d, n);
  UpdateParams(x, which == P_MODE);
}

void Set_bypass(t_limora *x, long v) { set_param(x, P_BYPASS, v); }
void Set_threshold(t_limora *x, long v) { set_param(x, P_THRESHOLD, v); }
void Set_outgain(t_limora *x, long v) { set_param(x, P_OUTGAIN, v); }
void Set_ingain(t_limora *x, long v) { set_param(x, P_INGAIN, v); }
void Set_mode(t_limora *x, long v) { set_param(x, P_MODE, v); }

void SaveSettings(t_limora *x) {
  for (int i = 0; i < P_COUNT; i++) SendParamOut(x, &x->desc[i], load(x->param[i]));
  UpdateUI(x, 2);
}

/* ---- meters ---- */

void Send_MeterData(t_limora *x) {
  t_atom list[2];
  for (int ch = 0; ch < 2; ch++) {
    float m = std::atomic_ref<float>(x->meters[ch]).load(std::memory_order_relaxed);
    atom_setlong(&list[ch], (t_atom_long)(250.0f - m));
  }
  outlet_list(x->meterout, nullptr, 2, list);
}

void SendMeterDataOut(t_limora *x) { Send_MeterData(x); }

void meterClock_tick(t_limora *x) {
  clock_delay(x->meterclock, load(x->meterinterval));
  qelem_set(x->meterqelem);
}

void meterQelem_tick(t_limora *x) {
  short was = lockout_set(1);
  Send_MeterData(x);
  lockout_set(was);
}

void Set_MetersOnOff(t_limora *x, long on) {
  if (on) clock_delay(x->meterclock, 0);
  else clock_unset(x->meterclock);
}

void Set_MetersRate(t_limora *x, long ms) { store(x->meterinterval, ms < 1 ? 1 : ms > 1000 ? 1000 : (int32_t)ms); }

/* ---- signal set-up ---- */

void limora_DSP(t_limora *x, t_signal **sp, short *) {
  long n = sp[0]->s_n;
  if (n <= MIN_DIRECT - 1) {
    dsp_add(limora_bufferedperform, 6, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec, (intptr_t)n, x);
    /* the running chain may still be in a block: the perform routine clears
       its output blocks and position itself */
    std::atomic_ref<uint32_t>(x->restart).fetch_add(1, std::memory_order_release);
  }
  if (n > MAX_VECTOR) {
    error("%s: Processing disabled. Signal vector size needs to be less than %ld (currently %ld)", kObjectName,
          (long)MAX_VECTOR, n);
    Set_bypass(x, 1);
  }
  SendParamOut(x, &x->desc[P_BYPASS], load(x->param[P_BYPASS]));
  UpdateUI(x, 3);
  if (n > MIN_DIRECT - 1)
    dsp_add(limora_perform, 6, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec, (intptr_t)n, x);
}

void limora_assist(t_limora *, void *, long kind, long index, char *dst) {
  static const char *const kInlets[] = {"(signal) Left Input Channel", "(signal) Right Input Channel"};
  static const char *const kOutlets[] = {"(signal) Left Output Channel", "(signal) Right Output Channel",
                                         "(list) Parameter Output", "(list) Meter Output"};
  if (!dst) return;
  const char *text = nullptr;
  if (kind == 1) text = index >= 0 && index < 2 ? kInlets[index] : nullptr;
  else text = index >= 0 && index < 4 ? kOutlets[index] : nullptr;
  if (text) strncpy_zero(dst, text, ZEK_ASSIST_MAX);
}

/* ---- life ---- */

void *limora_New(t_symbol *, long, t_atom *) {
  t_limora *x = (t_limora *)newobject(s_class);
  if (!x) return nullptr;
  static const int32_t kDefaults[P_COUNT] = {0, 50, 0, 50, 50};
  for (int i = 0; i < P_COUNT; i++) x->param[i] = kDefaults[i];
  /* the host zeroes the record; these are the fields that must start so */
  x->left.hold = x->right.hold = 0;
  x->meters[0] = x->meters[1] = 0;
  x->blockpos = 0;
  x->published = x->applied = 0;
  x->restart = x->restarted = 0;
  UpdateParams(x, true);
  limora_apply_settings(x); /* no chain holds the object yet */
  InitParamStructs(x);
  x->meterclock = clock_new(x, (method)meterClock_tick);
  x->meterinterval = METER_DEFAULT_MS;
  x->meterqelem = qelem_new(x, (method)meterQelem_tick);
  z_dsp_setup(&x->ob, 2);
  x->ob.z_misc = 1;
  /* each outlet made becomes the leftmost */
  x->meterout = outlet_new(x, "list");
  x->paramout = outlet_new(x, "list");
  outlet_new(x, "signal");
  outlet_new(x, "signal");
  return x;
}

/* The clock goes before the queue element it sets. */
void limora_Free(t_limora *x) {
  z_dsp_free(&x->ob);
  if (x->meterclock) {
    clock_unset(x->meterclock);
    freeobject(x->meterclock);
  }
  if (x->meterqelem) qelem_free(x->meterqelem);
}

void bindMessagesToHandlers() {
  addmess((method)SaveSettings, "saveSettings", 0);
  addmess((method)SendMeterDataOut, "meterData", 0);
  addmess((method)Set_MetersOnOff, "meters", ATOM_LONG, 0);
  addmess((method)Set_MetersRate, "meterRate", ATOM_LONG, 0);
  addmess((method)Set_bypass, "bypass", ATOM_LONG, 0);
  addmess((method)Set_threshold, "threshold", ATOM_LONG, 0);
  addmess((method)Set_outgain, "outgain", ATOM_LONG, 0);
  addmess((method)Set_ingain, "ingain", ATOM_LONG, 0);
  addmess((method)Set_mode, "mode", ATOM_LONG, 0);
}

}  // namespace

static_assert(sizeof(t_limora) < 32768, "the classic record size is a short");

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  setup(&s_class, (method)limora_New, (method)limora_Free, (short)sizeof(t_limora), nullptr, ATOM_VARIABLE, 0);
  bindMessagesToHandlers();
  addmess((method)limora_DSP, "dsp", ATOM_UNTYPED, 0);
  addmess((method)limora_assist, "assist", ATOM_UNTYPED, 0);
  /* category "Plx", "limora Peak Limiter": the finder keeps no classes here */
  finder_addclass();
  z_add_signalmethod();
  return 0;
}
