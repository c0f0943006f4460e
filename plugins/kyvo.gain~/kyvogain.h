/* kyvo.gain~: the record shared by the object, its signal routines and
   its painter.  Fields the audio thread and the main thread both touch
   (the cached value in common, interp, metering, ramprequest, the
   envelopes and held peaks) go through relaxed atomics; the ramp fields
   belong to the audio thread alone. */
#ifndef ZEK_PLUGINS_KYVO_KYVOGAIN_H
#define ZEK_PLUGINS_KYVO_KYVOGAIN_H

#include "plugins/kyvo.gain~/kyvoutils.h"
#include "zek/zek_dsp.h"

struct t_kyvogain {
  t_pxjbox box;
  t_kyvoutils_common common;
  double samplerate;
  t_clock *meterclock;
  int32_t clockkick;
  int32_t interval;
  int32_t metering;
  double envelope[2];
  double held[2];
  int32_t holdcount[2];
  double lastenvelope[2];
  double lastheld[2];
  double metertop;
  double sliderbottom;
  double slidertop;
  double clipbottom;
  double lastdb;
  double interp;
  char showname;
  char orientation;
  char inoksize;
  double textheight;
  char dragging;
  float vectorsperms;
  float invvectorsize;
  int32_t rampcount;
  double rampstep;
  double gain;
  double rampsamplestep;
  int16_t ramprequest;
  int32_t channelmode;
  double display_range[2];
  char clip_size;
  t_jrgba textcolor, tricolor, trioncolor, tribordercolor, slidercolor, modulationcolor, inactivecoldcolor,
      inactivewarmcolor, coldcolor, warmcolor, hotcolor, overloadcolor;
  char relative;
  t_outlet *meteroutlet;
};

/* a relaxed read of a field the audio thread writes */
template <class T> T kyvogain_load(const T &v) {
  return std::atomic_ref<T>(const_cast<T &>(v)).load(std::memory_order_relaxed);
}

double kyvogain_dbtoa(double db);
double kyvogain_atodb(double amplitude);

/* signal side */
intptr_t *kyvogain_perform_st(intptr_t *w);
intptr_t *kyvogain_perform_one_channel(intptr_t *w);
void kyvogain_dsp(t_kyvogain *x, t_signal **sp, short *connected);
void kyvogain_clock(t_kyvogain *x);

/* drawing, layout and mouse */
void kyvogain_calculate_spacing(t_kyvogain *x, t_rect *size, long apply);
void kyvogain_paint(t_kyvogain *x, t_object *view);
void kyvogain_paintoverchildren(t_kyvogain *x, t_object *view);
long kyvogain_oksize(t_kyvogain *x, t_rect *rect, t_symbol *rectname);
void kyvogain_mousedown(t_kyvogain *x, t_object *view, t_pt pt, long modifiers);
void kyvogain_mousedragdelta(t_kyvogain *x, t_object *view, t_pt pt, long modifiers);
void kyvogain_mouseup(t_kyvogain *x, t_object *view, t_pt pt, long modifiers);
t_zek_err kyvogain_setattr_orientation(t_kyvogain *x, void *attr, long ac, t_atom *av);
t_zek_err kyvogain_setattr_showname(t_kyvogain *x, void *attr, long ac, t_atom *av);
t_zek_err kyvogain_setattr_shownumber(t_kyvogain *x, void *attr, long ac, t_atom *av);
t_zek_err kyvogain_textcolor_setattr(t_kyvogain *x, void *attr, long ac, t_atom *av);
void kyvogain_valnormalize(t_kyvogain *x, double *v, double *low, double *high);
void kyvogain_interpcolor(t_kyvogain *x, double *t, t_jrgba *rgba, long hot);

#endif
