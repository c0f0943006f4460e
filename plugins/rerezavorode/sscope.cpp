/* rerezavorode~: the spectroscope box's class, attributes, messages,
   creation and freeing.  Main thread. */
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "patcher/records/jbox_calls.h"
#include "plugins/common/ext_common.h"
#include "plugins/rerezavorode/sscope.h"

namespace {

enum { COMMSYM_LONG = 797 };

t_class *s_sscope_class;
// Filled in by the entry point before the class is registered; sscope_new and long_attr read them
// without a check.
t_symbol *ps_pound_x, *ps_pfft, *ps_pfftspecana, *ps_long;

/* ---- attribute metadata ---- */

void meta_parse(t_class *c, const char *attr, const char *meta, const char *type, const char *text) {
  class_attr_addattr_parse(c, attr, meta, gensym(type), 0, text);
}

// Stores the value as one symbol without parsing it, so a label with spaces such as "Display Mode"
// stays whole.
void meta_sym(t_class *c, const char *attr, const char *meta, const char *value) {
  t_atom a;
  atom_setsym(&a, gensym(value));
  class_attr_addattr_atoms(c, attr, meta, gensym("symbol"), 0, 1, &a);
}

void meta_enum(t_class *c, const char *attr, std::initializer_list<const char *> items) {
  // Room for eight items, and nothing checks the count; the longest list passed below has four.
  // The style makes the attribute's value the position in the list, so "Sonogram" is 1.
  t_atom a[8];
  long n = 0;
  for (const char *s : items) atom_setsym(a + n++, gensym(s));
  meta_sym(c, attr, "style", "enumindex");
  class_attr_addattr_atoms(c, attr, "enumvals", gensym("atom"), 0, n, a);
}

// Marks the attribute to be saved with the patcher and, unless paint is false, to redraw the box
// on a change. The attribute must already have been added to the class, since the metadata is
// attached by name.
void describe(t_class *c, const char *attr, const char *category, const char *label, bool paint = true) {
  meta_sym(c, attr, "category", category);
  meta_sym(c, attr, "label", label);
  meta_parse(c, attr, "save", "long", "1");
  if (paint) meta_parse(c, attr, "paint", "long", "1");
}

// With no setter given, the value is written straight to the field at offset. The attribute is
// returned so that the caller can still put a clip filter on it.
t_object *long_attr(t_class *c, const char *name, long offset, method set = nullptr) {
  t_object *a = attr_offset_new(name, ps_long, 0, nullptr, set, offset);
  class_addattr(c, a);
  return a;
}

/* ---- setters ---- */

void enable_colors(t_sscope *x) {
  // One of three colour sets is enabled at a time: the two spectrogram colours when sono is off,
  // the five graded ones when it is on in colour, and the two monochrome ones when it is on in
  // monochrome. set_sono and set_monochrome both call this, as either value changes the choice.
  const bool sono = x->sono != 0, mono = x->monochrome != 0;
  for (const char *n : {"bgcolor", "fgcolor"}) object_attr_setdisabled(x, gensym(n), sono);
  for (const char *n : {"sonohicolor", "sonomedhicolor", "sonomedcolor", "sonomedlocolor", "sonolocolor"})
    object_attr_setdisabled(x, gensym(n), !(sono && !mono));
  for (const char *n : {"sonomonofgcolor", "sonomonobgcolor"}) object_attr_setdisabled(x, gensym(n), !(sono && mono));
}

t_zek_err set_interval(t_sscope *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  const t_atom_long v = atom_getlong(av);
  const int32_t old = x->interval;
  x->interval = v < 0 ? 0 : (int32_t)v;
  // The clock is started here only when the old interval was 0. A change from 20 to 50 just stores
  // the value and leaves the pending tick alone. Negative input has already become 0.
  if (old == 0 && x->clock) clock_delay(x->clock, x->interval);
  jbox_redraw(&x->box.z_box);
  return 0;
}

t_zek_err set_sono(t_sscope *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  const int32_t on = atom_getlong(av) != 0;
  // Only a change from off to on asks for a reset; sending 1 again while the sonogram is showing
  // leaves sonoreset as it is.
  if (on && !x->sono) x->sonoreset = 1;
  x->sono = on;
  enable_colors(x);
  return 0;
}

t_zek_err set_monochrome(t_sscope *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->monochrome = atom_getlong(av) != 0;
  enable_colors(x);
  return 0;
}

// Takes one value as the top of a range that starts at 0, or two in either order: 2 and 0.5 become
// 0.5 to 2. The bottom is raised to 0 if negative.
t_zek_err set_range(t_sscope *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) {
    object_error((t_object *)x, "range requires (optional) min, rir gain");
    return -1;
  }
  if (ac >= 2) {
    const float a = (float)atom_getfloat(av), b = (float)atom_getfloat(av + 1);
    const float lo = a < b ? a : b, hi = a < b ? b : a;
    x->range[0] = lo >= 0 ? lo : 0;
    // The floor keeps the top above zero, so that a range given as 0 0 still spans something.
    x->range[1] = hi < 0.00001f ? 0.00001f : hi;
  } else {
    const float v = (float)atom_getfloat(av);
    x->range[0] = 0;
    x->range[1] = v < 0.00001f ? 0.00001f : v;
  }
  return 0;
}

// Sorts and clips like set_range, except that the top may be 0. The drawn domain is derived from
// these two fields, so it has to be recomputed after each change.
t_zek_err set_domain(t_sscope *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) {
    object_error((t_object *)x, "domain requires (optional) min, rir freq");
    return -1;
  }
  if (ac >= 2) {
    const float a = (float)atom_getfloat(av), b = (float)atom_getfloat(av + 1);
    const float lo = a < b ? a : b, hi = a < b ? b : a;
    x->domain[0] = lo >= 0 ? lo : 0;
    x->domain[1] = hi >= 0 ? hi : 0;
  } else {
    const float v = (float)atom_getfloat(av);
    x->domain[0] = 0;
    x->domain[1] = v >= 0 ? v : 0;
  }
  sscope_recompute_drawndomain(x);
  return 0;
}

/* ---- messages ---- */

void sscope_getdrawparams(t_sscope *x, t_object *, t_jboxdrawparams *p) {
  if (!p) return;
  p->d_cornersize = x->rounded;
  // The border switch doubles as the line width: 1 draws a border one unit thick and 0 none.
  p->d_borderthickness = (float)x->border;
  p->d_bordercolor = x->colors[SC_BORDER];
  p->d_boxfillcolor = x->colors[SC_BG];
}

// Corrects the proposed size in place. The width is rounded to a whole number and held to 64 ..
// 1024, so 300.4 becomes 300 and 20 becomes 64; the height is held to 32 .. 512 but keeps its
// fraction.
long sscope_oksize(t_sscope *, t_rect *r, t_symbol *) {
  if (!r) return 1;
  double w = (double)(long)(r->width + (r->width < 0 ? -0.5 : 0.5));
  w = w < 64 ? 64 : w > 1024 ? 1024 : w;
  double h = r->height < 32 ? 32 : r->height > 512 ? 512 : r->height;
  r->width = w;
  r->height = h;
  return 1;
}

void sscope_bang(t_sscope *x) {
  // Cleared before the redraw is requested, so that the paint it leads to finds the flag already
  // at 0.
  __atomic_store_n(&x->fresh, 0, __ATOMIC_RELAXED);
  jbox_redraw(&x->box.z_box);
}

void sscope_info(t_sscope *x) { inspector_open((t_object *)x); }

void sscope_assist(t_sscope *, void *, long m, long a, char *s) {
  if (!s) return;
  const char *text = "undefined";
  if (m == 1 && a == 0) text = "(signal) Input signal";
  else if (m == 1 && a == 1) text = "(signal) Imaginary Signal (Inside pfft~)";
  strncpy(s, text, 511);
  // strncpy adds no terminator when the text fills its limit, so the last byte is set by hand. The
  // caller's buffer has to hold 512 bytes, since strncpy also pads short text with zeros.
  s[511] = 0;
}

// Ends the binding made in sscope_new. The test matters because a box created later may have taken
// the symbol over, and its binding must stay.
void sscope_done(t_sscope *x) {
  if (ps_pound_x->s_thing == (t_object *)x) ps_pound_x->s_thing = nullptr;
  jbox_redraw(&x->box.z_box);
}

t_zek_err sscope_notify(t_sscope *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  return jbox_notify(&x->box.z_box, s, msg, sender, data);
}

// Turns a positional argument list into dictionary entries: four numbers for the rectangle, then
// up to six in the order of kLongs, then three handled one by one. 10 20 300 100 20 0 1 sets the
// rectangle, interval 20, orientation 0 and sono 1. Three arguments or fewer change nothing.
void sscope_stdargs(t_dictionary *d, t_symbol *, long argc, t_atom *argv) {
  if (!d || argc <= 3 || !argv) return;
  dictionary_appendatoms(d, gensym("patching_rect"), 4, argv);
  static const char *const kLongs[] = {"interval", "orientation", "sono", "scroll", "monochrome", "border"};
  for (long i = 4; i < argc && i < 10; i++) dictionary_appendlong(d, gensym(kLongs[i - 4]), atom_getlong(argv + i));
  // The positional value has the opposite sense to the attribute: 0 turns logamp on and any other
  // number turns it off.
  if (argc > 10) dictionary_appendlong(d, gensym("logamp"), atom_getlong(argv + 10) == 0 ? 1 : 0);
  if (argc > 11) dictionary_appendlong(d, gensym("logfreq"), atom_getlong(argv + 11));
  if (argc > 12) dictionary_appendlong(d, gensym("phasespect"), atom_getlong(argv + 12));
  dictionary_appendlong(d, gensym("rounded"), 0);
}

void sscope_mouseenter(t_sscope *, t_object *, t_pt, long) {}

/* ---- creation ---- */

void set_default_colors(t_sscope *x);

// Fields get their defaults first, then the dictionary is applied over them, then the box is
// declared ready. The order matters because the attribute setters read and change fields such as
// interval, sono and domain. Without a dictionary no box is made.
void *sscope_new(t_symbol *, long argc, t_atom *argv) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  if (!d) return nullptr;
  t_sscope *x = (t_sscope *)object_alloc(s_sscope_class);
  if (!x) return nullptr;
  jbox_new(&x->box.z_box, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_GROWBOTH | JBOX_FONTATTR, argc,
           argv);
  z_jbox_dsp_setup(&x->box, 2);
  x->box.z_box.b_firstin = (t_object *)x;
  x->outlet = outlet_new(x, nullptr);
  x->clock = clock_new(x, (method)sscope_tick);
  // Read once, at creation: whatever object is bound to the symbol at that moment, or null if none
  // is.
  x->framehost = ps_pfft->s_thing;
  x->sr = sys_getsr();
  // A rate of 0 would make the domain and the linear markers collapse to 0, so 44100 is used
  // instead.
  if (x->sr == 0) x->sr = 44100;
  x->range[0] = 0;
  x->range[1] = 1.2f;
  x->domain[0] = 0;
  x->domain[1] = (float)(x->sr * 0.5);
  x->interval = 20;
  x->orientation = 0;
  x->border = 1;
  x->sono = 0;
  x->scroll = 0;
  x->monochrome = 1;
  x->logamp = 1;
  x->logfreq = 0;
  x->phasespect = 0;
  x->sonoreset = 1;
  x->sonopos = 0;
  x->fresh = 0;
  x->clockidle = 1;
  x->fftsize = SSCOPE_FFTSIZE;
  x->hop = SSCOPE_HOP;
  x->framesize = 0;
  x->writepos = 0;
  x->winphase = 0;
  // Null until buffers exist, so that sscope_freebuffers has defined pointers to work on even if
  // the box is freed early.
  x->ring = x->ringmirror = x->window = x->writere = x->writeim = nullptr;
  for (float *&f : x->frames) f = nullptr;
  x->ringlen = x->g = x->framelen = 0;
  // Allocated separately because object_alloc runs no C++ constructors; sscope_free deletes it.
  x->surfaces = new std::map<uintptr_t, t_jsurface *>();
  memset(x->logmarkers, 0, sizeof x->logmarkers);
  memset(x->linmarkers, 0, sizeof x->linmarkers);
  x->nlogmarkers = 4;
  x->logmarkers[0] = 10;
  x->logmarkers[1] = 100;
  x->logmarkers[2] = 1000;
  x->logmarkers[3] = 10000;
  x->nlinmarkers = 3;
  // The linear markers sit at quarters of the band up to half the sample rate: 5512.5, 11025 and
  // 16537.5 at 44100.
  x->linmarkers[0] = (float)(x->sr * 0.125);
  x->linmarkers[1] = (float)(x->sr * 0.25);
  x->linmarkers[2] = (float)(x->sr * 0.375);
  // Needs the domain set above. It runs here because a dictionary without a domain entry need not
  // lead to set_domain.
  sscope_recompute_drawndomain(x);
  /* named defaults reach the dictionary only where the defaults system
     defines them: start from the class's own values */
  set_default_colors(x);
  // While bound to this symbol the box receives the messages that an old-format patcher addresses
  // to its latest object; sscope_done ends that.
  ps_pound_x->s_thing = (t_object *)x;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.z_box);
  return x;
}

// The order is what keeps this sound: the box leaves the signal chain and loses its clock before
// the buffers go, so neither the audio routine nor a tick can reach freed memory. The surfaces are
// released while the map that lists them still exists, and the box itself goes last.
void sscope_free(t_sscope *x) {
  notify_free((t_object *)x);
  z_jbox_dsp_free(&x->box);
  if (x->clock) freeobject((t_object *)x->clock);
  sscope_freebuffers(x);
  sscope_freesurfaces(x);
  delete x->surfaces;
  x->surfaces = nullptr;
  /* a box freed while a legacy load still addresses it must not stay bound */
  if (ps_pound_x->s_thing == (t_object *)x) ps_pound_x->s_thing = nullptr;
  jbox_free(&x->box.z_box);
}

/* ---- class ---- */

struct ColorAttr {
  // alias is a second attribute name for the same colour, defaults the four components as text,
  // and param the interface colour to register as its default, or null for none.
  const char *name, *alias, *defaults, *label, *param;
  bool named; /* "defaultname" rather than "default" */
};
// A row's position is its index in the box's colors array, which sscope_getdrawparams reads
// through SC_BG and SC_BORDER. Moving a row without changing those constants would swap colours.
const ColorAttr kColors[SSCOPE_NCOLORS] = {
    {"fgcolor", "frgb", "0.87843 0.87843 0.87843 1.", "Spectrogram Foreground Color", "control_bg", true},
    {"bgcolor", "brgb", "0.94267 0.94267 0.94267 1.", "Spectrogram Background Color", "surface_bg", true},
    {"curvecolor", "rgb2", "0. 0. 0. 1.", "Curve Color", "contrast_frame", true},
    {"peakcolor", "rgb3", "0.707 0.55 0.55 1.", "Peak Color", nullptr, false},
    {"peakcurvecolor", "rgb4", "1. 0. 0. 1.", "Peak Curve Color", nullptr, false},
    {"markercolor", "rgb5", "0. 0. 0. 1.", "Marker Color", "contrast_frame", true},
    {"bordercolor", "rgb6", "0.62817 0.62817 0.62817 1.", "Border Color", "surface_bg", true},
    {"sonomonofgcolor", "rgb7", "0. 0. 0. 1.", "Sonogram Monochrome Foreground Color", nullptr, true},
    {"sonomonobgcolor", "rgb8", "1. 1. 1. 1. ", "Sonogram Monochrome Background Color", nullptr, true},
    {"sonohicolor", "rgb9", "1. 0. 0. 1.", "Sonogram Color Hi Color", nullptr, true},
    {"sonomedhicolor", "rgb10", "1. 0.75 0. 1.", "Sonogram Color Med-Hi Color", nullptr, true},
    {"sonomedcolor", "rgb11", "0. 0.75 0.5 1.", "Sonogram Color Med Color", nullptr, true},
    {"sonomedlocolor", "rgb12", "0.5 0. 0.5 1.", "Sonogram Color Med-Lo Color", nullptr, true},
    {"sonolocolor", "rgb13", "0. 0. 0. 1.", "Sonogram Color Lo Color", nullptr, true},
};

void set_default_colors(t_sscope *x) {
  for (long i = 0; i < SSCOPE_NCOLORS; i++) {
    // Opaque black remains for any component the text does not supply.
    double v[4] = {0, 0, 0, 1};
    sscanf(kColors[i].defaults, "%lf %lf %lf %lf", v, v + 1, v + 2, v + 3);
    jrgba_set(x->colors + i, v[0], v[1], v[2], v[3]);
  }
}

// Each attribute is added first and then described, because metadata is looked up by attribute
// name. Several default texts repeat values that sscope_new assigns, such as interval 20 and range
// 0 to 1.2, so a change has to be made in both places.
void add_attributes(t_class *c) {
  long_attr(c, "logfreq", (long)offsetof(t_sscope, logfreq));
  describe(c, "logfreq", "Value", "Display Frequency Axis Scale");
  meta_enum(c, "logfreq", {"Linear Scale", "Logarithmic Scale"});
  meta_parse(c, "logfreq", "default", "long", "0");
  long_attr(c, "logamp", (long)offsetof(t_sscope, logamp));
  describe(c, "logamp", "Value", "Display Amplitude Axis");
  meta_enum(c, "logamp", {"Linear Scale", "Logarithmic Scale"});
  meta_parse(c, "logamp", "default", "long", "1");
  long_attr(c, "phasespect", (long)offsetof(t_sscope, phasespect));
  describe(c, "phasespect", "Value", "Display Amplitude/Phase Spectrum");
  meta_enum(c, "phasespect", {"Amplitude", "Phase"});
  meta_parse(c, "phasespect", "default", "long", "0");
  long_attr(c, "interval", (long)offsetof(t_sscope, interval), (method)set_interval);
  // No paint flag here: set_interval asks for the redraw itself.
  describe(c, "interval", "Value", "Polling Interval", false);
  meta_parse(c, "interval", "default", "long", "20");
  long_attr(c, "sono", (long)offsetof(t_sscope, sono), (method)set_sono);
  describe(c, "sono", "Value", "Display Mode");
  meta_enum(c, "sono", {"Spectrogram", "Sonogram"});
  meta_parse(c, "sono", "default", "long", "0");
  attr_addfilterset_clip(long_attr(c, "orientation", (long)offsetof(t_sscope, orientation)), 0, 3, 1, 1);
  describe(c, "orientation", "Value", "Orientation");
  meta_enum(c, "orientation", {"Horizontal", "Vertical"});
  meta_parse(c, "orientation", "default", "long", "0");
  // The clip to 0 .. 3 matches the four drawing modes listed below.
  attr_addfilterset_clip(long_attr(c, "scroll", (long)offsetof(t_sscope, scroll)), 0, 3, 1, 1);
  describe(c, "scroll", "Value", "Sonogram Scrolling");
  meta_enum(c, "scroll", {"Forward Draw", "Reverse Draw", "Forward Scroll", "Reverse Scroll"});
  meta_parse(c, "scroll", "default", "long", "0");
  long_attr(c, "monochrome", (long)offsetof(t_sscope, monochrome), (method)set_monochrome);
  describe(c, "monochrome", "Value", "Sonogram Color");
  meta_enum(c, "monochrome", {"Color", "Monochrome"});
  meta_parse(c, "monochrome", "default", "long", "1");
  long_attr(c, "border", (long)offsetof(t_sscope, border));
  describe(c, "border", "Value", "Draw Border");
  meta_sym(c, "border", "style", "onoff");
  meta_parse(c, "border", "default", "long", "1");
  // The setter writes the field itself, since it also accepts a single value and sorts a pair.
  class_addattr(c, attr_offset_array_new("range", gensym("float32"), 2, 0, nullptr, (method)set_range, 0,
                                         (long)offsetof(t_sscope, range)));
  describe(c, "range", "Value", "Lo and Hi Display Range (Y-Axis)");
  meta_parse(c, "range", "default", "float32", "0. 1.2");
  class_addattr(c, attr_offset_array_new("domain", gensym("float32"), 2, 0, nullptr, (method)set_domain, 0,
                                         (long)offsetof(t_sscope, domain)));
  describe(c, "domain", "Value", "Lo and Hi Domain Display Value (X-Axis)");
  meta_parse(c, "domain", "default", "float32", "0. 22050.");
  // The attribute is of type char, so it reads and writes a single byte at this offset.
  t_object *rounded = attr_offset_new("rounded", gensym("char"), 0, nullptr, nullptr, (long)offsetof(t_sscope, rounded));
  attr_addfilterset_clip(rounded, 0, 20, 1, 1);
  class_addattr(c, rounded);
  describe(c, "rounded", "Value", "Round-ness of Box Corners");
  meta_parse(c, "rounded", "default", "char", "8");

  for (long i = 0; i < SSCOPE_NCOLORS; i++) {
    const ColorAttr &k = kColors[i];
    // Colours lie one after another, so row 2, curvecolor, is two t_jrgba past the start of the
    // array.
    const long off = (long)(offsetof(t_sscope, colors) + (size_t)i * sizeof(t_jrgba));
    class_addattr(c, attr_offset_array_new(k.name, gensym("float64"), 4, 0, nullptr, (method)jgraphics_attr_setrgba,
                                           0, off));
    describe(c, k.name, "Color", k.label);
    meta_sym(c, k.name, "style", "rgba");
    meta_parse(c, k.name, k.named ? "defaultname" : "default", "float64", k.defaults);
    if (!k.named) meta_parse(c, k.name, "invisible", "long", "1");
    // The alias shares the offset of the main attribute, so both names reach one stored colour. It
    // is hidden, which leaves one visible entry for each colour.
    class_addattr(c, attr_offset_array_new(k.alias, gensym("float64"), 4, 0, nullptr,
                                           (method)jgraphics_attr_setrgb_alias, 0, off));
    meta_sym(c, k.alias, "alias", k.name);
    meta_parse(c, k.alias, "invisible", "long", "1");
    if (k.param) class_parameter_register_default_color(c, gensym(k.name), gensym(k.param));
  }
  meta_parse(c, "patching_rect", "default", "float64", "0. 0. 300. 100.");
}

// Marks a message of the class as undocumented. The message must have been added before; if the
// table or the name is not found, nothing happens.
void undocument(t_class *c, const char *name) {
  t_hashtab *methods = (t_hashtab *)class_extra_lookup(c, gensym("methods"));
  t_object *m = nullptr;
  if (methods && hashtab_lookup(methods, gensym(name), &m) == 0 && m)
    object_addattr_parse(m, "undocumented", ps_long, 0, "1");
}

}  // namespace

// Outside the unnamed namespace, so other sources of the plugin can link to it; it is null until
// the entry point runs.
t_symbol *g_sscope_sym_list;

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  // The shared symbols must be ready before commsym is asked for any, and ps_long has to be set
  // before add_attributes, which types its attributes with it.
  ext::common_symbols_init();
  ps_long = ext::commsym(COMMSYM_LONG);
  g_sscope_sym_list = ext::commsym(ext::COMMSYM_LIST);
  t_class *c = class_new("rerezavorode~", (method)sscope_new, (method)sscope_free, (long)sizeof(t_sscope), nullptr,
                         ATOM_VARIABLE, 0);
  // With this flag the creation arguments carry a dictionary, which sscope_new depends on.
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  class_dspinitjbox(c);
  ps_pound_x = gensym("#X");
  ps_pfft = gensym("__pfft~__");
  ps_pfftspecana = gensym("__pfftspecanaobject__");
  class_addmethod(c, (method)sscope_dsp, "dsp", ATOM_UNTYPED, 0);
  jbox_addmethod(c, jbox_msg::paint, sscope_paint);
  jbox_addmethod(c, jbox_msg::getdrawparams, sscope_getdrawparams);
  jbox_addmethod(c, jbox_msg::oksize, sscope_oksize);
  class_addmethod(c, (method)sscope_bang, "bang", 0);
  class_addmethod(c, (method)sscope_rgb, "rgb", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)sscope_color, "color", ATOM_LONG, 0);
  class_addmethod(c, (method)sscope_info, "info", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)sscope_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)sscope_done, "done", 0);
  class_addmethod(c, (method)sscope_notify, "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)sscope_stdargs, "stdargs", ATOM_UNTYPED, 0);
  jbox_addmethod(c, jbox_msg::freepatcherview, sscope_freepatcherview);
  jbox_addmethod(c, jbox_msg::mouseenter, sscope_mouseenter);
  jbox_addmethod(c, jbox_msg::mouseleave, sscope_mouseleave);
  jbox_addmethod(c, jbox_msg::mousemove, sscope_mousemove);
  add_attributes(c);
  class_register(ext::commsym(ext::COMMSYM_BOX), c);
  // Runs after the class_addmethod calls, since undocument looks the messages up in the finished
  // method table.
  for (const char *m : {"bang", "rgb", "color", "done"}) undocument(c, m);
  s_sscope_class = c;
  return 0;
}
