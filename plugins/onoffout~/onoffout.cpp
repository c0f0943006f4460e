/* onoffout~: a round button that switches audio on and off (for every
   patcher, or for its own when "local"), and two signal inlets added into
   output channels 1 and 2.  A click shows the new state at once; the
   engine's "dspstate" keeps it right afterwards.  Inside a plug-in host
   the inlets feed nothing. */
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "patcher/records/jbox_calls.h"
#include "plugins/common/ext_common.h"
#include "plugins/common/sigadapt.h"
#include "zek/zek_dsp.h"

/* The view's drawing context during "paint": the views are not
   published to plug-ins yet, so the context is found where the host
   provides it and painting draws nothing where it does not. */
extern "C" t_jgraphics *patcherview_get_jgraphics(t_object *view) __attribute__((weak));

namespace {

enum {
  ONOFFOUT_BOXFLAGS = JBOX_DRAWFIRSTIN | JBOX_DRAWINLAST | JBOX_GROWY | JBOX_DRAWBACKGROUND | JBOX_FONTATTR,
  ONOFFOUT_INLETS = 2
};

typedef std::atomic<int32_t> t_position; /* zeroed on the main thread, advanced by the audio thread */
static_assert(sizeof(t_position) == sizeof(int32_t), "a position is one 32-bit word");

// The box record must stay first, because the code casts a t_onoffout pointer to t_object. The
// memory comes from object_alloc, which runs no constructors, so onoffout_new builds the atomic
// members itself.
struct t_onoffout {
  t_pxjbox ob;
  int32_t state;     /* shown: 1 while audio is on */
  // The state before the press; the release decides from this, since state shows 1 while the
  // button is held.
  int32_t pressstate;
  t_position positions[ONOFFOUT_INLETS];
  // Worked out once, in onoffout_new; when set, onoffout_dsp adds nothing to the signal chain.
  int32_t inhost;
  char local;
  t_jrgba bgcolor, ongradcolor1, ongradcolor2, offgradcolor1, offgradcolor2;
  std::atomic<t_dsp_outstate *> outstates; /* the engine's, from "dsp" (of no buffer: it clears) */
};

t_class *s_onoffout_class;
t_jsvgimage *s_icon; /* loaded once, kept for the program's life */
t_symbol *ps_dsp, *ps_stop, *ps_open, *ps_wclose, *ps_outputbuffers,
    *ps_outdevused, *ps_vst, *ps_P, *ps_pluginterface, *ps_patching_rect, *ps_local;

/* a binding that is no object is refused by zgetfn with its own line */
t_object *engine() { return ps_dsp->s_thing; }

/* ---- engine requests ---- */

void call_engine(t_symbol *s) {
  t_object *e = engine();
  // Without an engine, or one that lacks the message, the request does nothing.
  if (!e) return;
  if (method m = zgetfn(e, s)) m(e);
}

void global_start(t_onoffout *x) { ext::sigadapt_start(&x->ob.z_in, false, nullptr); }
// Passes the box's own patcher, where global_start passes none.
void local_start(t_onoffout *x) { ext::sigadapt_start(&x->ob.z_in, true, jbox_get_patcher((t_object *)x)); }

void onoffout_stop(t_onoffout *) { call_engine(ps_stop); }
void onoffout_open(t_onoffout *) { call_engine(ps_open); }
void onoffout_wclose(t_onoffout *) { call_engine(ps_wclose); }

// A number starts audio globally even when "local" is set; the attribute is read only by the
// click.
void onoffout_int(t_onoffout *x, t_atom_long n) {
  if (n) global_start(x);
  else onoffout_stop(x);
}

// Changes only what is shown and asks nothing of the engine, so a notice from it cannot set off
// another start or stop. An unchanged state costs no redraw.
void onoffout_dspstate(t_onoffout *x, long on) {
  int32_t s = on ? 1 : 0;
  if (s == x->state) return;
  x->state = s;
  jbox_redraw(&x->ob.z_box);
}

/* ---- the click ---- */

void onoffout_mousedown(t_onoffout *x, t_object *, t_pt, long) {
  x->pressstate = x->state;
  x->state = 1;
  jbox_redraw(&x->ob.z_box);
}

void onoffout_mouseup(t_onoffout *x, t_object *, t_pt, long) {
  // The toggle uses the state at the press: if audio was on, pressstate is 1, so the release shows
  // 0 and stops. A "dspstate" arriving while the button is held does not alter that choice.
  x->state = x->pressstate ? 0 : 1;
  if (x->state) {
    if (x->local) local_start(x);
    else global_start(x);
  } else {
    // Stopping takes no account of "local": the same "stop" goes to the engine either way.
    onoffout_stop(x);
  }
  jbox_redraw(&x->ob.z_box);
}

/* ---- drawing ---- */

void onoffout_paint(t_onoffout *x, t_object *view) {
  // The function is a weak symbol, so its address is null where the host lacks it and must be
  // tested before the call.
  t_jgraphics *g = patcherview_get_jgraphics ? patcherview_get_jgraphics(view) : nullptr;
  if (!g) return;
  t_rect r;
  if (jbox_get_rect_for_view((t_object *)x, view, &r)) return;
  double w = r.width, h = r.height;
  const t_jrgba &c1 = x->state ? x->ongradcolor1 : x->offgradcolor1;
  const t_jrgba &c2 = x->state ? x->ongradcolor2 : x->offgradcolor2;
  // The gradient runs from the top of the box to the bottom, from the first colour to the second.
  t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 0, h);
  jgraphics_pattern_add_color_stop_rgba(p, 0, c1.red, c1.green, c1.blue, c1.alpha);
  jgraphics_pattern_add_color_stop_rgba(p, 1, c2.red, c2.green, c2.blue, c2.alpha);
  jgraphics_set_source(g, p);
  // The radius follows the width: a box 40 wide gets a circle of radius 17, which leaves 3 on each
  // side.
  jgraphics_arc(g, w * 0.5, h * 0.5, w * 0.425, 0, 2 * M_PI);
  jgraphics_fill(g);
  jgraphics_pattern_destroy(p);
  if (!s_icon) return;
  double iw = 0, ih = 0;
  jsvg_get_size(s_icon, &iw, &ih);
  // Both sizes are divisors below, so an icon without a size is not drawn.
  if (!(iw > 0 && ih > 0)) return;
  // From here a unit is the whole box, and the icon is moved by a quarter and scaled to a half, so
  // it fills the middle. In a box of 40 by 40, an icon of 20 by 20 covers 10 to 30 each way. The
  // order matters, as each step works in the coordinates left by the one before.
  jgraphics_scale(g, w, h);
  jgraphics_set_line_width(g, 0.04);
  jgraphics_translate(g, 0.25, 0.25);
  jgraphics_scale(g, 0.5 / iw, 0.5 / ih);
  jsvg_render(s_icon, g);
}

void onoffout_getdrawparams(t_onoffout *x, t_object *, t_jboxdrawparams *params) {
  if (params) {
    params->d_cornersize = 8;
    params->d_borderthickness = 0;
    params->d_boxfillcolor = x->bgcolor;
  }
  // Set again at each call, even when no params are given.
  x->ob.z_box.b_growy = 1;
  x->ob.z_box.b_nogrow = 0;
  x->ob.z_box.b_drawbackground = 1;
}

void onoffout_assist(t_onoffout *, void *, long kind, long index, char *dst) {
  // Only inlets, kind 1, have texts; dst must have room for 512 bytes.
  if (!dst || kind != 1) return;
  if (index == 0) strncpy_zero(dst, "(signal) start/stop, Audio Out Ch 1", 512);
  else if (index == 1) strncpy_zero(dst, "(signal) Audio Out Ch 2", 512);
}

/* ---- signal ---- */

inline bool silent(t_onoffout *x) { return x->ob.z_disabled != 0; }

// entry is the address of a slot in the engine's table of buffer pointers, and it identifies the
// output channel. Several boxes may feed one channel: the first to write stores its samples, the
// others add to them.
inline bool first_writer(t_onoffout *x, intptr_t entry) {
  return ext::sigadapt_first(x->outstates.load(std::memory_order_relaxed), (float **)entry);
}
/* a first writer of part of the vector clears the rest */
inline float *partial_output(t_onoffout *x, intptr_t entry, long V) {
  float *out = *(float **)entry;
  // Tested before first_writer, so a disabled box never asks to be the first and its silence does
  // not decide who clears the buffer.
  if (silent(x) || !out) return nullptr;
  if (first_writer(x, entry)) std::memset(out, 0, sizeof(float) * (size_t)V);
  return out;
}

/* (object, input, &engine buffer pointer, n) */
intptr_t *perform_direct(intptr_t *w) {
  auto *x = (t_onoffout *)w[1];
  // The buffer pointer is read from the slot on each run, so a buffer exchanged after dsp_add is
  // followed, and a null one is skipped.
  float *out = *(float **)w[3];
  // The routine and its four arguments take five words, so the next routine in the chain is at w +
  // 5 on every path.
  if (silent(x) || !out) return w + 5;
  // A direct write covers the whole vector, so the first writer can overwrite the old samples
  // without clearing them.
  if (first_writer(x, w[3])) ext::sigadapt_put_direct((const float *)w[2], out, (long)w[4]);
  else ext::sigadapt_add_direct((const float *)w[2], out, (long)w[4]);
  return w + 5;
}

// Lets the shared resampling routines find the position kept for the inlet, whose index is their
// last argument.
t_position &position_of(t_onoffout *x, intptr_t inlet) { return x->positions[inlet]; }
/* (object, input, &engine buffer pointer, n, V, [q,] inlet) */
using Resampled = ext::SigAdaptRoutines<t_onoffout, partial_output, position_of>;

void onoffout_dsp(t_onoffout *x, t_signal **sp, short *count) {
  t_object *e = engine();
  if (x->inhost || !e) return;
  auto outputbuffers = (t_dsp_outputbuffers_fn)zgetfn(e, ps_outputbuffers);
  auto used = (t_dsp_outdevused_fn)zgetfn(e, ps_outdevused);
  float **buffers = nullptr;
  short *map = nullptr;
  long nchannels = 0, V = 0, word = 0, R = 0;
  if (outputbuffers) outputbuffers(e, &buffers, &map, &nchannels, &V, &word, &R);
  // Set before any routine is added, as first_writer reads it from the audio side.
  x->outstates.store(ext::sigadapt_outstates(outputbuffers ? e : nullptr), std::memory_order_relaxed);
  for (long i = 0; i < ONOFFOUT_INLETS; i++) {
    // An inlet with nothing connected adds no routine.
    if (!outputbuffers || !count[i]) continue;
    // The map turns an inlet into an engine channel. Without a map, or with a channel outside 0 to
    // nchannels - 1, the inlet stays silent: with 2 channels, a mapped 2 is refused.
    long ch = map ? map[i] : -1;
    if (!buffers || ch < 0 || ch >= nchannels) {
      x->positions[i].store(0, std::memory_order_relaxed);
      continue;
    }
    t_signal *in = sp[i];
    ext::SigAdaptPlan plan;
    // The plan compares the signal's vector size and rate with the engine's; a text in return says
    // why they cannot be matched, and it is posted as the box's error.
    if (const char *err = ext::sigadapt_plan(in->s_n, in->s_sr, V, (double)R, &plan)) {
      object_error((t_object *)x, "%s", err);
      return;
    }
    // The address of the slot is handed on, not the buffer itself, because the routines look the
    // buffer up each time they run.
    float **out = &buffers[ch];
    switch (plan.kind) {
      case ext::SIGADAPT_DIRECT: dsp_add(perform_direct, 4, x, in->s_vec, out, (intptr_t)in->s_n); break;
      case ext::SIGADAPT_DOWN:
      case ext::SIGADAPT_UP:
        // The number given to dsp_add must match the arguments that follow and the layout the
        // routine reads: down and up take 7, with q, while size takes 6 without it. The casts make
        // each integer a full word, which a variadic call would not do by itself.
        dsp_add(plan.kind == ext::SIGADAPT_DOWN ? Resampled::down : Resampled::up, 7, x, in->s_vec, out,
                (intptr_t)in->s_n, (intptr_t)V, (intptr_t)plan.q, (intptr_t)i);
        break;
      case ext::SIGADAPT_SIZE:
        dsp_add(Resampled::size, 6, x, in->s_vec, out, (intptr_t)in->s_n, (intptr_t)V, (intptr_t)i);
        break;
    }
    if (used) used(e, i);
    x->positions[i].store(0, std::memory_order_relaxed);
  }
}

/* ---- life ---- */

/* "l t r b [local]": a square of the smaller side */
void onoffout_stdargs(t_dictionary *d, t_symbol *, long argc, t_atom *argv) {
  if (!d || argc <= 3 || !argv) return;
  long l = (long)atom_getlong(argv), t = (long)atom_getlong(argv + 1);
  long r = (long)atom_getlong(argv + 2), b = (long)atom_getlong(argv + 3);
  long side = (b - t) < (r - l) ? b - t : r - l;
  t_atom rect[4];
  atom_setlong(rect, l);
  atom_setlong(rect + 1, t);
  atom_setlong(rect + 2, side);
  atom_setlong(rect + 3, side);
  dictionary_appendatoms(d, ps_patching_rect, 4, rect);
  if (argc > 4) dictionary_appendatom(d, ps_local, argv + 4);
}

// The host shows itself either by an object bound to a global symbol or by an entry on the patcher
// that holds this box. The lookup returns 0 when it finds something, hence the comparison at the
// end.
bool in_plugin_host(t_object *x) {
  if (ps_vst->s_thing) return true;
  t_object *patcher = nullptr;
  if (object_obex_lookup(x, ps_P, &patcher) || !patcher) return false;
  t_object *mark = nullptr;
  return object_obex_lookup(patcher, ps_pluginterface, &mark) == 0;
}

// In the order of the colors array in onoffout_new: background, the on pair, the off pair.
// add_attributes repeats the same numbers as text, with the off pair first, so a changed default
// must be changed in both places.
const double kDefaults[5][4] = {
    {0.51, 0.51, 0.51, 1.}, {0.75, 0.79, 0.93, 1.}, {0.66, 0.66, 0.72, 1.},
    {0.87, 0.87, 0.87, 1.}, {0.7, 0.7, 0.73, 1.},
};

void *onoffout_new(t_symbol *, long argc, t_atom *argv) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  if (!d) return nullptr;
  auto *x = (t_onoffout *)object_alloc(s_onoffout_class);
  if (!x) return nullptr;
  jbox_new(&x->ob.z_box, ONOFFOUT_BOXFLAGS, argc, argv);
  x->ob.z_box.b_firstin = (t_object *)x;
  // A box made while audio is running shows it at once, without waiting for a "dspstate".
  x->state = sys_getdspstate() ? 1 : 0;
  x->pressstate = 0;
  // Constructs the atomics in place, in memory that so far holds none.
  for (t_position &p : x->positions) new (&p) t_position(0);
  new (&x->outstates) std::atomic<t_dsp_outstate *>(ext::sigadapt_outstates(nullptr));
  x->local = 0;
  t_jrgba *colors[5] = {&x->bgcolor, &x->ongradcolor1, &x->ongradcolor2, &x->offgradcolor1, &x->offgradcolor2};
  for (int i = 0; i < 5; i++) *colors[i] = {kDefaults[i][0], kDefaults[i][1], kDefaults[i][2], kDefaults[i][3]};
  z_jbox_dsp_setup(&x->ob, ONOFFOUT_INLETS);
  // Runs after the defaults are set, so that values saved in the dictionary replace them.
  attr_dictionary_process(x, d);
  x->inhost = in_plugin_host((t_object *)x) ? 1 : 0;
  // Comes last, when the fields and attributes hold their final values.
  jbox_ready(&x->ob.z_box);
  return x;
}

void onoffout_free(t_onoffout *x) {
  // The signal part goes first, so the box leaves the audio chain before the rest of it is freed.
  z_jbox_dsp_free(&x->ob);
  jbox_free(&x->ob.z_box);
}

void add_attributes(t_class *c) {
  // The text is parsed into atoms, so "0. 0. 45. 45." becomes four numbers.
  auto meta = [c](const char *a, const char *k, const char *type, const char *text) {
    class_attr_addattr_parse(c, a, k, gensym(type), 0, text);
  };
  // The text is kept as one symbol, so a label with spaces, such as "Switch is Local", is not
  // split into words.
  auto symmeta = [c](const char *a, const char *k, const char *text) {
    t_atom v;
    atom_setsym(&v, gensym(text));
    class_attr_addattr_atoms(c, a, k, gensym("symbol"), 0, 1, &v);
  };
  class_addattr(c, attr_offset_new("local", gensym("char"), 0, nullptr, nullptr, (long)offsetof(t_onoffout, local)));
  symmeta("local", "category", "Value");
  symmeta("local", "label", "Switch is Local");
  symmeta("local", "style", "onoff");
  meta("local", "default", "long", "0");
  meta("local", "save", "long", "1");
  meta("local", "paint", "long", "1");
  struct Color {
    const char *name;
    long offset;
    const char *def, *label, *scheme;
  };
  const Color colors[] = {
      {"bgcolor", (long)offsetof(t_onoffout, bgcolor), "0.51 0.51 0.51 1.", "Background Color", "control_bg"},
      {"offgradcolor1", (long)offsetof(t_onoffout, offgradcolor1), "0.87 0.87 0.87 1.", "Foreground Color Off 1",
       "surface_bg"},
      {"offgradcolor2", (long)offsetof(t_onoffout, offgradcolor2), "0.7 0.7 0.73 1.", "Foreground Color Off 2",
       "control_bg"},
      {"ongradcolor1", (long)offsetof(t_onoffout, ongradcolor1), "0.75 0.79 0.93 1.", "Foreground Color On 1",
       "control_selection"},
      {"ongradcolor2", (long)offsetof(t_onoffout, ongradcolor2), "0.66 0.66 0.72 1.", "Foreground Color On 2",
       "value_arc"},
  };
  for (const Color &k : colors) {
    // The attribute covers the four doubles of a t_jrgba at the given offset, and a shared colour
    // setter writes them.
    class_addattr(c, attr_offset_array_new(k.name, gensym("float64"), 4, 0, nullptr, (method)jgraphics_attr_setrgba, 0,
                                           k.offset));
    symmeta(k.name, "category", "Color");
    symmeta(k.name, "label", k.label);
    symmeta(k.name, "style", "rgba");
    meta(k.name, "defaultname", "float64", k.def);
    meta(k.name, "save", "long", "1");
    meta(k.name, "paint", "long", "1");
    class_parameter_register_default_color(c, gensym(k.name), gensym(k.scheme));
  }
  meta("patching_rect", "default", "float64", "0. 0. 45. 45.");
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  // These symbols must exist before any box does: engine(), for one, reads through ps_dsp without
  // a test.
  ps_dsp = gensym("dsp");
  ps_stop = gensym("stop");
  ps_open = gensym("open");
  ps_wclose = gensym("wclose");
  ps_outputbuffers = gensym("outputbuffers");
  ps_outdevused = gensym("outdevused");
  ps_vst = gensym("##vst##");
  ps_P = gensym("#P");
  ps_pluginterface = gensym("##pluginterface##");
  ps_patching_rect = gensym("patching_rect");
  ps_local = gensym("local");
  t_class *c = class_new("onoffout~", (method)onoffout_new, (method)onoffout_free, (long)sizeof(t_onoffout), nullptr,
                         ATOM_VARIABLE, 0);
  // Makes the constructor receive a dictionary, without which onoffout_new returns null.
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  class_dspinitjbox(c);
  class_addmethod(c, (method)onoffout_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)onoffout_dsp, "dsp", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)global_start, "start", 0);
  class_addmethod(c, (method)local_start, "startwindow", 0);
  class_addmethod(c, (method)onoffout_stop, "stop", 0);
  class_addmethod(c, (method)onoffout_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)onoffout_dspstate, "dspstate", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)onoffout_open, "open", 0);
  class_addmethod(c, (method)onoffout_wclose, "wclose", 0);
  jbox_addmethod(c, jbox_msg::mousedown, onoffout_mousedown);
  jbox_addmethod(c, jbox_msg::mouseup, onoffout_mouseup);
  jbox_addmethod(c, jbox_msg::paint, onoffout_paint);
  jbox_addmethod(c, jbox_msg::getdrawparams, onoffout_getdrawparams);
  class_addmethod(c, (method)onoffout_stdargs, "stdargs", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jbox_notify, "notify", ATOM_UNTYPED, 0);
  add_attributes(c);
  // If the icon cannot be loaded, s_icon stays null and the button is painted without it.
  s_icon = jsvg_create_from_resource(bundle, "onoffout1");
  class_register(gensym("box"), c);
  s_onoffout_class = c;
  return 0;
}
