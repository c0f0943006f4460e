/* kyvo.gain~: scales one or two signals by a ramped gain in dB and meters
   them with peak hold; the value is a parameter.  The perform routines
   take no lock and allocate nothing; a non-finite input sample never
   reaches the envelope.  Messages and the meter clock: main thread. */
#include "plugins/kyvo.gain~/kyvogain.h"

#include "patcher/records/jbox_calls.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "plugins/common/ext_common.h"
#include "plugins/common/jpatcher_syms.h"
#include "plugins/common/uibox.h"

using namespace ext;

namespace {

// Defines a gain slider box for two signal channels: its messages, attributes, construction and
// class registration. A new value goes through kyvogain_apply, which updates the parameter and
// raises ramprequest; the message method then sends the value out, redraws the box, or does both.
// Settings such as interp, metering and ramprequest are written with atomic stores because the
// audio thread may read them at the same time. The part common to similar objects sits in the
// embedded common struct, whose offset must be announced before the class is set up.
enum {
  KYVOGAIN_CLASSFLAGS = JBOX_TEXTFIELD | JBOX_FONTATTR,
  KYVOGAIN_BOXFLAGS = JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_FLAG3 | JBOX_GROWBOTH | JBOX_HILITE |
                      JBOX_TEXTFIELD | JBOX_MOUSEDRAGDELTA | JBOX_FONTATTR
};

t_class *s_kyvogain_class;

// Lets a plain field, which an attribute can address by offset, be stored in one piece while
// another thread reads it. Relaxed order promises nothing about when other fields become visible,
// so no reader may rely on two such stores arriving together.
template <class T> void astore(T &v, T n) { std::atomic_ref<T>(v).store(n, std::memory_order_relaxed); }

t_object *ob(t_kyvogain *x) { return (t_object *)x; }
// While this bit is set, float, int, assign, set and init leave the value alone.
bool macro(t_kyvogain *x) { return x->common.automationstate & KYVO_AUTO_MACRO; }

// The single way a new dB value enters from messages. A notify of 0 takes the assign variant of
// the shared call; the ramp request is raised either way.
void kyvogain_apply(t_kyvogain *x, double db, long notify) {
  if (notify) kyvoutils_apply(ob(x), &x->common, db);
  else kyvoutils_apply_assign(ob(x), &x->common, db);
  // The type is spelled out because the literal 1 is an int and would not match the 16-bit field
  // when the template argument is deduced.
  astore<int16_t>(x->ramprequest, 1);
}

// Sends the stored value again without changing it or asking for a ramp.
void kyvogain_bang(t_kyvogain *x) { kyvoutils_output(ob(x), &x->common, 1); }

void kyvogain_float(t_kyvogain *x, double f) {
  if (macro(x)) return;
  kyvogain_apply(x, f, 1);
  // Output takes the value from common, so it must follow the apply; what leaves the outlet is
  // what was stored, not f itself.
  kyvoutils_output(ob(x), &x->common, 1);
  jbox_redraw(&x->box.z_box);
}

void kyvogain_int(t_kyvogain *x, t_atom_long n) { kyvogain_float(x, (double)n); }

// Like float, with output and redraw, but through the apply path that passes notify as 0.
void kyvogain_assign(t_kyvogain *x, double f) {
  if (macro(x)) return;
  kyvogain_apply(x, f, 0);
  kyvoutils_output(ob(x), &x->common, 1);
  jbox_redraw(&x->box.z_box);
}

// Stores and redraws without any output, so it can follow another control without feeding back
// into it.
void kyvogain_set(t_kyvogain *x, double f) {
  if (macro(x)) return;
  kyvogain_apply(x, f, 1);
  jbox_redraw(&x->box.z_box);
}

// Goes through kyvogain_float, so the initial value is also sent out, and the macro bit blocks it
// too.
void kyvogain_init(t_kyvogain *x) { kyvogain_float(x, kyvoutils_getinitial(ob(x))); }

void kyvogain_preset(t_kyvogain *x) {
  // The symbol is bound only while a preset is being collected; at other times there is nothing to
  // write to.
  void *buffer = gensym("_preset")->s_thing;
  if (!buffer) return;
  // Stores the object, its class name, the word float and the value, so recalling the preset sends
  // an ordinary float message back here.
  binbuf_vinsert(buffer, "ossf", x, object_classname(x), gensym("float"), kyvo_load(x->common.value));
}

t_zek_err kyvogain_notify(t_kyvogain *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  // The shared part sees each notification first, and the box's own handler then gives the result.
  kyvoutils_notify(ob(x), &x->common, s, msg, sender, data);
  return jbox_notify(&x->box.z_box, s, msg, sender, data);
}

// Hands the value out as a single atom; -1 means no atom could be provided.
t_zek_err kyvogain_getvalueof(t_kyvogain *x, long *ac, t_atom **av) {
  if (!ac || !av) return -1;
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc)) return -1;
  atom_setfloat(*av, kyvo_load(x->common.value));
  *ac = 1;
  return 0;
}

// An empty list counts as success and changes nothing. Unlike float, this does not look at the
// macro bit, so a stored value is applied in either state.
t_zek_err kyvogain_setvalueof(t_kyvogain *x, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  kyvogain_apply(x, atom_getfloat(av), 1);
  kyvoutils_output(ob(x), &x->common, 1);
  jbox_redraw(&x->box.z_box);
  return 0;
}

void kyvogain_assist(t_kyvogain *x, void *, long kind, long index, char *text) {
  if (!text) return;
  double lo, hi;
  // The range comes from the parameter itself, so the text follows a changed range; the limits set
  // in kyvogain_new read as -70.00-6.00.
  kyvoutils_getminmax(ob(x), &lo, &hi);
  if (kind == 1) {
    if (index == 0)
      snprintf(text, 512, "(signal) Audio Signal to be Scaled (ch 1), (Int/Float) Parameter Value (%.2f-%.2f)", lo,
               hi);
    else strncpy_zero(text, "(Signal) Audio Signal to be Scaled (ch 2)", 512);
    return;
  }
  // The numbering runs from the left and must agree with the order in which kyvogain_new makes the
  // outlets.
  switch (index) {
    case 0: strncpy_zero(text, "(signal) Scaled Signal (ch 1)", 512); break;
    case 1: strncpy_zero(text, "(signal) Scaled Signal (ch 2)", 512); break;
    case 2: snprintf(text, 512, "(Int/Float) Parameter Value (%.2f-%.2f)", lo, hi); break;
    case 3: strncpy_zero(text, "Parameter Raw Value (0.-1.)", 512); break;
    case 4: strncpy_zero(text, "(list) Amplitude of Both Channels (in dB)", 512); break;
    // An unknown index gets an empty text, so the caller never shows what was in the buffer
    // before.
    default: text[0] = 0; break;
  }
}

/* ---- attributes ---- */

t_zek_err kyvogain_setattr_display_range(t_kyvogain *x, void *, long ac, t_atom *av) {
  if (ac < 2 || !av) return 0;
  double lo = atom_getfloat(av), hi = atom_getfloat(av + 1);
  // The low end is held to -116 to -12 and the high end to 3 to 32, so low stays below high
  // whatever is sent: -200 40 gives -116 32, and 0 0 gives -12 3. A NaN would fail every
  // comparison and pass through, so it leaves that end unchanged.
  if (!std::isnan(lo)) x->display_range[0] = lo < -116 ? -116 : (lo > -12 ? -12 : lo);
  if (!std::isnan(hi)) x->display_range[1] = hi < 3 ? 3 : (hi > 32 ? 32 : hi);
  return 0;
}

t_zek_err kyvogain_setattr_interval(t_kyvogain *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  double v = atom_getfloat(av);
  if (std::isnan(v)) return 0;
  // The limits are applied to the double before the cast, because converting a huge value to
  // int32_t is undefined. 5 becomes 10, 15.7 becomes 15 and 1e12 becomes 2000.
  x->interval = (int32_t)(v < 10 ? 10 : (v > 2000 ? 2000 : v));
  return 0;
}

t_zek_err kyvogain_setattr_interp(t_kyvogain *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  double v = atom_getfloat(av);
  if (std::isnan(v)) return 0;
  // Both choices yield a double, so no type needs spelling out. An infinite time ends at 20000,
  // and NaN has already been turned away.
  astore(x->interp, v < 10 ? 10 : (v > 20000 ? 20000 : v));
  return 0;
}

t_zek_err kyvogain_setattr_metering(t_kyvogain *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  // Narrowed first and stored atomically, since the setting may change while audio runs.
  astore<int32_t>(x->metering, (int32_t)atom_getlong(av));
  return 0;
}

void meta(t_class *c, const char *a, const char *k, const char *type, const char *text) {
  class_attr_addattr_parse(c, a, k, gensym(type), 0, text);
}

// A null text or a false flag leaves out that property. The attribute is added first because the
// properties attach to an attribute that already exists.
void add_scalar(t_class *c, const char *name, const char *type, long offset, method setter, const char *label,
                const char *def, const char *category, bool save, bool paint) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, setter, offset));
  if (label) uibox_label(c, name, label);
  if (def) uibox_defaultname(c, name, type, def);
  if (category) uibox_symmeta(c, name, "category", category);
  if (save) meta(c, name, "save", "long", "1");
  if (paint) meta(c, name, "paint", "long", "1");
}

// With null vals only the style is set, as for the on and off switches.
void add_enum(t_class *c, const char *name, const char *style, const char *vals) {
  uibox_symmeta(c, name, "style", style);
  if (vals) meta(c, name, "enumvals", "atom", vals);
}

#define KOFF(f) (long)offsetof(t_kyvogain, f)
// A field inside the embedded struct needs both offsets added: were common at 400 and the field at
// 16 within it, the attribute would point at 416.
#define COFF(f) (long)(offsetof(t_kyvogain, common) + offsetof(t_kyvoutils_common, f))

void add_attributes(t_class *c) {
  // Focus and learning are passing states, so they repaint the box but are neither saved nor shown
  // to the user.
  add_scalar(c, "hasfocus", "char", COFF(hasfocus), nullptr, nullptr, "0", nullptr, false, true);
  meta(c, "hasfocus", "invisible", "long", "1");
  add_scalar(c, "active", "char", COFF(active), nullptr, "Enabled", "1", "Behavior", false, true);
  add_enum(c, "active", "onoff", nullptr);
  // The attribute is there only if class_parameter_init has already run, which is why
  // kyvogain_initclass calls that before this function.
  if (class_attr_get(c, gensym("parameter_enable"))) meta(c, "parameter_enable", "invisible", "long", "1");
  add_scalar(c, "learning", "char", COFF(learning), nullptr, nullptr, "0", nullptr, false, true);
  meta(c, "learning", "invisible", "long", "1");

  // One row per colour. A null role leaves the colour outside the shared colour roles, as for the
  // signal level colours, and a null setter selects the shorter way of adding it.
  struct Colour {
    const char *name;
    long offset;
    const char *label, *def, *order, *role;
    method setter;
  };
  const Colour colours[] = {
      {"textcolor", KOFF(textcolor), "Text Color", "0. 0.019608 0.078431 1.", "1", "control_fg",
       (method)kyvogain_textcolor_setattr},
      {"tricolor", KOFF(tricolor), "Triangle Color (No Focus)", "0.572549 0.615686 0.658824 1.", "2", "control_bg",
       nullptr},
      {"trioncolor", KOFF(trioncolor), "Triangle Color (Focus)", "0. 0.019608 0.078431 1.", "3", "control_fg",
       nullptr},
      {"tribordercolor", KOFF(tribordercolor), "Triangle Border Color (No Focus)", "0.27451 0.32549 0.4 1.", "4",
       "contrast_frame", nullptr},
      {"slidercolor", KOFF(slidercolor), "Slider Background color", "0. 0.019608 0.078431 1.", "5", "control_fg",
       nullptr},
      {"focusbordercolor", COFF(focusbordercolor), "Border Color (Focus)", "0. 0.019608 0.078431 1.", "7",
       "control_fg", (method)kyvoutils_dsp_focusbordercolor_setattr},
      {"modulationcolor", KOFF(modulationcolor), "Modulation Color", "0.94902 0.376471 0. 1.", "8", "value_arc",
       nullptr},
      {"inactivecoldcolor", KOFF(inactivecoldcolor), "Inactive Cold Signal Color", "0.509804 0.509804 0.509804 1.",
       "9", nullptr, nullptr},
      {"inactivewarmcolor", KOFF(inactivewarmcolor), "Inactive Warm Signal Color", "0.584314 0.584314 0.584314 1.",
       "10", nullptr, nullptr},
      {"coldcolor", KOFF(coldcolor), "Cold Signal Color", "0.047059 0.972549 0.392157 1.", "11", nullptr, nullptr},
      {"warmcolor", KOFF(warmcolor), "Warm Signal Color", "0.764706 0.972549 0.392157 1.", "12", nullptr, nullptr},
      {"hotcolor", KOFF(hotcolor), "Warning Signal Color", "1. 0.756863 0.039216 1.", "13", nullptr, nullptr},
      {"overloadcolor", KOFF(overloadcolor), "Overload Signal Color", "1. 0.039216 0.039216 1.", "14", nullptr,
       nullptr},
  };
  uibox_category_begin(c, "Color");
  for (const Colour &k : colours) {
    // uibox_color has no place for a setter, so colours that need one are added by hand with the
    // same kinds of properties: paint, save, style, label, default and order.
    if (k.setter) {
      class_addattr(c, attr_offset_array_new(k.name, gensym("float64"), 4, 0, nullptr, k.setter, 0, k.offset));
      meta(c, k.name, "paint", "long", "1");
      meta(c, k.name, "save", "long", "1");
      uibox_symmeta(c, k.name, "style", "rgba");
      uibox_label(c, k.name, k.label);
      uibox_defaultname(c, k.name, "float64", k.def);
      meta(c, k.name, "order", "long", k.order);
    } else {
      uibox_color(c, k.name, k.offset, k.label, k.def, k.order);
    }
    if (k.role) uibox_role(c, k.name, k.role);
  }
  uibox_category_end(c);

  uibox_category_begin(c, "Appearance");
  add_scalar(c, "orientation", "char", KOFF(orientation), (method)kyvogain_setattr_orientation, "Orientation", "0",
             nullptr, true, true);
  // The position in the list is the stored value: 0 is vertical and 1 horizontal.
  add_enum(c, "orientation", "enumindex", "Vertical Horizontal");
  add_scalar(c, "interval", "long", KOFF(interval), (method)kyvogain_setattr_interval,
             "Refresh Interval in Milliseconds", "20", nullptr, true, false);
  add_scalar(c, "showname", "char", KOFF(showname), (method)kyvogain_setattr_showname, "Display Parameter Name", "1",
             nullptr, true, true);
  add_enum(c, "showname", "onoff", nullptr);
  add_scalar(c, "shownumber", "char", COFF(shownumber), (method)kyvogain_setattr_shownumber,
             "Display Parameter Value", "1", nullptr, true, true);
  add_enum(c, "shownumber", "onoff", nullptr);
  class_addattr(c, attr_offset_array_new("display_range", gensym("float64"), 2, 0, nullptr,
                                         (method)kyvogain_setattr_display_range, 0, KOFF(display_range)));
  uibox_label(c, "display_range", "Display Range (dB)");
  // Both ends lie within the limits of the setter, so the default survives unchanged.
  uibox_defaultname(c, "display_range", "float64", "-70. 6.");
  meta(c, "display_range", "save", "long", "1");
  meta(c, "display_range", "paint", "long", "1");
  add_scalar(c, "clip_size", "char", KOFF(clip_size), nullptr, "Clip Size", "0", nullptr, true, true);
  add_enum(c, "clip_size", "enumindex", "Normal Extended");
  uibox_category_end(c);

  uibox_category_begin(c, "Value");
  add_scalar(c, "relative", "char", KOFF(relative), nullptr, "Mousing Mode", "0", nullptr, true, false);
  add_enum(c, "relative", "enumindex", "Absolute Relative");
  add_scalar(c, "metering", "long", KOFF(metering), (method)kyvogain_setattr_metering, "Metering", "1", nullptr,
             true, false);
  // The inner quotes keep each two-word name together; without them the list would hold four
  // entries instead of two.
  add_enum(c, "metering", "enumindex", "\"Pre Fader\" \"Post Fader\"");
  add_scalar(c, "interp", "float64", KOFF(interp), (method)kyvogain_setattr_interp, "Ramp Time (ms)", "10", nullptr,
             true, false);
  uibox_category_end(c);

  meta(c, "fontname", "default", "symbol", "Arial");
  meta(c, "fontsize", "default", "float64", "10.");
  meta(c, "fontface", "default", "long", "1");
  meta(c, "patching_rect", "default", "float64", "0. 0. 48 136");
}

#undef KOFF
#undef COFF

void *kyvogain_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  auto *x = (t_kyvogain *)object_alloc(s_kyvogain_class);
  if (!x) return nullptr;
  t_atom_long orientation = 0;
  // A non-zero result means the key is missing, so the box is then vertical.
  if (dictionary_getlong(d, gensym("orientation"), &orientation)) orientation = 0;
  // Any non-zero saved number counts as horizontal. The field is set before jbox_new, so it is
  // already right while the box is being built.
  x->orientation = orientation ? 1 : 0;
  jbox_new(&x->box.z_box, KYVOGAIN_BOXFLAGS, ac, av);
  x->box.z_box.b_firstin = ob(x);
  z_jbox_dsp_setup(&x->box, 2);
  x->meterclock = clock_new(x, (method)kyvogain_clock);
  x->clockkick = 1;
  // Outlets are made from right to left: the list outlet made first is index 4, and the two signal
  // outlets made last are 0 and 1, as kyvogain_assist describes them. Changing the order would
  // move existing patch cords to other outlets.
  x->meteroutlet = listout(x);
  kyvoutils_common_new(ob(x), &x->common, 1);
  outlet_new(x, "signal");
  outlet_new(x, "signal");
  object_parameter_init(ob(x), 0);

  if (t_object *tf = jbox_get_textfield(ob(x))) {
    textfield_set_noactivate(tf, 1);
    // Clicking the text does not open it for editing.
    textfield_set_editonclick(tf, 0);
    textfield_set_textmargins(tf, 0, 122, 0, 0);
    textfield_set_textcolor(tf, &x->textcolor);
    textfield_set_wordwrap(tf, 0);
    textfield_set_useellipsis(tf, 0);
    textfield_set_wantsreturn(tf, 0);
    textfield_set_wantstab(tf, 0);
    textfield_set_autoscroll(tf, 1);
    textfield_set_justification(tf, 36);
    object_attr_setchar(tf, _kyvo_sym_dontsave, 1);
    object_attr_setchar(tf, _kyvo_sym_visible, 1);
  }

  // Starting figures for 44100 Hz and vectors of 64 samples, so that the values derived from them
  // are usable from the start.
  x->samplerate = 44100;
  for (int c = 0; c < 2; c++) {
    x->envelope[c] = x->held[c] = x->lastenvelope[c] = x->lastheld[c] = -999; /* silence, as amplitude */
    x->holdcount[c] = 0;
  }
  x->interp = 2000;
  // 44100 samples a second in blocks of 64 are about 689 blocks a second, which is 0.689 per
  // millisecond.
  x->vectorsperms = (float)(44100.0 / 64000.0);
  x->invvectorsize = 1.0f / 64;

  object_attr_setlong(x, _kyvo_sym_parameter_enable, 1);
  // The built-in range and initial value go in first, so that settings in the dictionary,
  // processed after them, can replace them.
  t_atom a;
  atom_setlong(&a, 4);
  object_parameter_setinfo(ob(x), KYVO_INFO_UNITSTYLE, 1, &a);
  atom_setfloat(&a, -70.0);
  object_parameter_setinfo(ob(x), KYVO_INFO_MIN, 1, &a);
  atom_setfloat(&a, 6.0);
  object_parameter_setinfo(ob(x), KYVO_INFO_MAX, 1, &a);
  atom_setfloat(&a, 0.0);
  object_parameter_setinfo(ob(x), KYVO_INFO_INITIAL, 1, &a);
  object_parameter_dictionary_process(ob(x), d);

  /* the cache follows the value the dictionary restored */
  double real = kyvoutils_param_value(ob(x), 1, 1);
  kyvo_store(x->common.value, real);
  kyvo_store(x->common.distance, kyvoutils_linear2normalized(ob(x), real));
  // The last dB value and the linear gain both start from the restored value, so they agree with
  // the parameter before any audio runs.
  x->lastdb = real;
  x->gain = (float)kyvogain_dbtoa(real);

  kyvoutils_init_devicestate(ob(x), &x->common);
  object_attr_setchar(x, _kyvo_sym_paintoverchildren, 1);
  // Called once the parameter, the text field and the cached values are all set, because the box
  // may be painted from here on.
  jbox_ready(&x->box.z_box);
  jbox_redraw(&x->box.z_box);
  return x;
}

void kyvogain_free(t_kyvogain *x) {
  // Must come first: it takes the box out of audio processing, so no perform routine can run on
  // fields that the following steps release.
  z_jbox_dsp_free(&x->box);
  // The clock is freed before the shared part and the box, so the meter cannot fire on an object
  // that is half gone.
  if (x->meterclock) freeobject((t_object *)x->meterclock);
  kyvoutils_common_free(ob(x), &x->common);
  object_parameter_free(ob(x));
  jbox_free(&x->box.z_box);
}

void kyvogain_initclass() {
  t_class *c = class_new("kyvo.gain~", (method)kyvogain_new, (method)kyvogain_free, (long)sizeof(t_kyvogain),
                         nullptr, ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, KYVOGAIN_CLASSFLAGS);
  // Adds signal handling to the class, on top of the box behaviour set up just before.
  class_dspinitjbox(c);
  class_addmethod(c, (method)kyvogain_dsp, "dsp", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)kyvogain_bang, "bang", 0);
  // The same method serves both names, so outputvalue also sends the value without changing it.
  class_addmethod(c, (method)kyvogain_bang, "outputvalue", 0);
  class_addmethod(c, (method)kyvogain_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)kyvogain_float, "float", ATOM_FLOAT, 0);
  class_addmethod(c, (method)kyvogain_assign, "assign", ATOM_FLOAT, 0);
  class_addmethod(c, (method)kyvogain_set, "set", ATOM_FLOAT, 0);
  class_addmethod(c, (method)kyvogain_init, "init", 0);
  class_addmethod(c, (method)kyvogain_preset, "preset", 0);
  jbox_addmethod(c, jbox_msg::paint, kyvogain_paint);
  jbox_addmethod(c, jbox_msg::paintoverchildren, kyvogain_paintoverchildren);
  class_addmethod(c, (method)kyvogain_notify, "notify", ATOM_UNTYPED, 0);
  jbox_addmethod(c, jbox_msg::oksize, kyvogain_oksize);
  jbox_addmethod(c, jbox_msg::mousedown, kyvogain_mousedown);
  jbox_addmethod(c, jbox_msg::mousedragdelta, kyvogain_mousedragdelta);
  jbox_addmethod(c, jbox_msg::mouseup, kyvogain_mouseup);
  class_addmethod(c, (method)kyvogain_getvalueof, "getvalueof", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)kyvogain_setvalueof, "setvalueof", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)kyvoutils_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)kyvogain_assist, "assist", ATOM_UNTYPED, 0);
  // This and the other shared handlers are registered directly. They receive only the object, and
  // reach its common struct through the offset given in the main function.
  class_addmethod(c, (method)kyvoutils_dsp_rawfloat, "rawfloat", ATOM_FLOAT, 0);
  jbox_addmethod(c, jbox_msg::focusgained, kyvoutils_dsp_focusgained);
  jbox_addmethod(c, jbox_msg::focuslost, kyvoutils_dsp_focuslost);
  jbox_addmethod(c, jbox_msg::key, kyvoutils_dsp_key);
  jbox_addmethod(c, jbox_msg::keyfilter, kyvoutils_dsp_keyfilter);
  class_addmethod(c, (method)kyvoutils_dsp_tostring, "tostring", ATOM_UNTYPED, 0);
  jbox_addmethod(c, jbox_msg::enter, kyvoutils_dsp_enter);
  // Must run before add_attributes, which changes the parameter_enable attribute if it finds it.
  class_parameter_init(c);
  add_attributes(c);
  class_register(gensym("box"), c);
  // kyvogain_new allocates from this pointer, so it has to be set before any box is made.
  s_kyvogain_class = c;
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  ext::common_symbols_init();
  ext::jpatcher_syms_init();
  kyvoutils_symbols_init();
  // Comes before the class is set up, so the shared handlers know where the common struct lies by
  // the time an object can exist.
  kyvoutils_set_common_offset((long)offsetof(t_kyvogain, common));
  kyvogain_initclass();
  return 0;
}
