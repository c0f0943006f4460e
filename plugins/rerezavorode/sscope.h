/* rerezavorode~: the spectroscope's record and what its signal, class and
   display files share.  The audio thread writes frames and the two flags;
   everything else is main-thread state. */
#ifndef ZEK_PLUGINS_REREZAVORODE_SSCOPE_H
#define ZEK_PLUGINS_REREZAVORODE_SSCOPE_H

#include <cstdint>
#include <map>

#include "zek/zek.h"
#include "zek/zek_dsp.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_helpers.h"
#include "zek/zek_jgraphics_image.h"

/* Published calls whose modules have no header yet. */
extern "C" {
t_jgraphics *patcherview_get_jgraphics(t_object *view);
void inspector_open(t_object *x);
}

enum {
  SSCOPE_FFTSIZE = 1024,
  SSCOPE_HOP = 512,
  SSCOPE_NCOLORS = 14,
  SSCOPE_NMARKERS = 16
};

/* colour slots, in the record's order */
enum {
  SC_FG, SC_BG, SC_CURVE, SC_PEAK, SC_PEAKCURVE, SC_MARKER, SC_BORDER, SC_SONOMONOFG, SC_SONOMONOBG,
  SC_SONOHI, SC_SONOMEDHI, SC_SONOMED, SC_SONOMEDLO, SC_SONOLO
};

/* The triple buffer's shared word: the index of the buffer between
   writer and reader, and whether it holds a frame the reader has not taken. */
enum { SSCOPE_SLOT_MASK = 3, SSCOPE_SLOT_FRESH = 4 };

struct t_sscope {
  t_pxjbox box;
  t_object *framehost; /* set: spectral-frame mode for the box's life */
  int32_t orientation;
  int32_t sono;
  int32_t sonoreset;
  int32_t monochrome;
  int32_t scroll;
  int32_t sonopos; /* used as a 16-bit value */
  int32_t fresh;   /* atomic: the audio thread sets it, the clock clears it */
  int32_t interval;
  int32_t border;
  double sr;
  int32_t clockidle; /* atomic: the audio thread starts an idle clock */
  int32_t logamp, logfreq, phasespect;
  float range[2];
  float domain[2];
  float drawndomain[2];
  int32_t nlogmarkers;
  float logmarkers[SSCOPE_NMARKERS];
  int32_t nlinmarkers;
  float linmarkers[SSCOPE_NMARKERS];
  int32_t framesize;
  int32_t fftsize;
  int32_t hop;
  int32_t writepos;
  int32_t winphase;
  float *ring, *ringmirror;
  /* three frames of 2F floats: the writer's, the reader's and the one
     between, so that a frame being drawn is never written */
  float *frames[3];
  float *writere, *writeim;
  int32_t writeslot;  /* audio thread */
  int32_t readslot;   /* main thread */
  int32_t sharedslot; /* atomic: SSCOPE_SLOT_* */
  float *window;
  int32_t ringlen, g, framelen;
  t_clock *clock;
  char rounded;
  t_jrgba colors[SSCOPE_NCOLORS];
  std::map<uintptr_t, t_jsurface *> *surfaces; /* view key -> sonogram image */
  t_outlet *outlet;
};

/* signal path (sscope_signal.cpp) */
void sscope_dsp(t_sscope *x, t_signal **sp, short *count);
/* Makes and zeroes the buffers for vectors of n; false when no perform
   routine may run on them. */
bool sscope_setup(t_sscope *x, long n, double sr);
/* w: object, left vector, right vector, vector size */
intptr_t *sscope_perform(intptr_t *w);
intptr_t *sscope_performpfft(intptr_t *w);
void sscope_freebuffers(t_sscope *x);
void sscope_tick(t_sscope *x);
void sscope_recompute_drawndomain(t_sscope *x);
/* The newest complete frame for drawing (the reader's buffer), F real
   parts then F imaginary parts; null before the first "dsp". */
const float *sscope_takeframe(t_sscope *x);

/* display (sscope_paint.cpp) */
void sscope_paint(t_sscope *x, t_object *view);
void sscope_freepatcherview(t_sscope *x, t_object *view);
void sscope_freesurfaces(t_sscope *x);
void sscope_mousemove(t_sscope *x, t_object *view, t_pt pt, long modifiers);
void sscope_mouseleave(t_sscope *x, t_object *view, t_pt pt, long modifiers);
void sscope_rgb(t_sscope *x, t_symbol *s, long ac, t_atom *av);
void sscope_color(t_sscope *x, t_atom_long n);
void sscope_setcolor(t_sscope *x, double r, double g, double b);

extern t_symbol *g_sscope_sym_list;

#endif
