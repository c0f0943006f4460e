/* Parameter colours: the single "param_global" object with the 24 colour
   names, the colours the host sent last and the class colour attributes
   that follow a name through the object defaults.  Main thread. */
#include <cstdio>
#include <cstring>

#include "params/param_private.h"
#include "zek/zek_defaults.h"
#include "zek/zek_paramcolor.h"

namespace {

// Resolves colour names to RGBA values and keeps class attribute defaults in step with them
// through one shared object. A dictionary from the host is merged into the stored colours first
// and then pushed to the registered attributes, so these get the new values; an attribute
// registered later takes a stored colour at once. Lookups by name prefer the stored colour and
// fall back on the fixed table.
t_symbol *S(const char *s) { return gensym(s); }

struct NamedColor {
  const char *name;
  int r, g, b;
};
// Row order is the public index: 0 is surface_bg and 23 is led_bg. The size 24 is written out
// again in index_of and index_to_colorname, so all three change together. Components run from 0 to
// 255 and are scaled to 0..1 on reading.
const NamedColor kColors[24] = {
    {"surface_bg", 170, 178, 183},        {"control_bg", 146, 157, 168},         {"control_text_bg", 232, 232, 232},
    {"control_fg", 0, 5, 20},             {"control_fg_on", 0, 0, 0},            {"control_fg_off", 0, 0, 0},
    {"control_selection", 234, 242, 14},  {"control_zombie", 208, 216, 226},     {"value_arc", 242, 96, 0},
    {"value_bar", 242, 193, 79},          {"active_automation", 255, 0, 97},     {"inactive_automation", 192, 200, 214},
    {"macro_assigned", 0, 218, 72},       {"contrast_frame", 70, 83, 102},       {"key_assignment", 255, 100, 0},
    {"midi_assignment", 68, 55, 255},     {"macro_assignment", 0, 218, 72},      {"assignment_text_bg", 217, 221, 226},
    {"control_fg_zombie", 103, 116, 140}, {"value_arc_zombie", 192, 200, 214},   {"numbox_triangle", 255, 97, 0},
    {"macro_title", 217, 221, 226},       {"selection", 249, 210, 14},           {"led_bg", 127, 134, 147},
};

/* one registered class colour */
struct Registered {
  t_class *c;
  t_symbol *attr;
  t_symbol *color;
};

struct t_param_global {
  t_object ob;
  t_hashtab *current_colors; /* name -> t_jrgba block (references) */
  t_linklist *registered_colors;
  t_linklist *color_names;
  t_object *defaults;
};

t_param_global *s_instance;

// Compares text, not symbol pointers; a null or unknown name gives -1, and control_bg gives 1.
long index_of(t_symbol *name) {
  for (long i = 0; i < 24; i++)
    if (name && !strcmp(name->s_name, kColors[i].name)) return i;
  return -1;
}

// The table stores t_object pointers by type only; its values are colour blocks, hence the cast
// back. Null also covers a name for which the host has sent no colour.
t_jrgba *current_of(t_param_global *x, t_symbol *name) {
  t_object *v = nullptr;
  if (!x || !x->current_colors || hashtab_lookup(x->current_colors, name, &v) || !v) return nullptr;
  return (t_jrgba *)v;
}

// Class abc with attribute def gives the symbol abc_def. The symbol is interned, so the local
// buffer may go; text beyond 511 characters is cut.
t_symbol *default_name(Registered *e) {
  char text[512];
  snprintf(text, sizeof text, "%s_%s", class_nameget(e->c)->s_name, e->attr->s_name);
  return S(text);
}

void set_default(t_param_global *x, t_symbol *name, const t_jrgba &c) {
  t_atom av[4];
  jrgba_to_atoms(&c, av);
  object_attr_setvalueof(x->defaults, name, 4, av);
}

void *param_global_new() {
  if (s_instance) return s_instance;
  defaults_getinstance();
  t_class *c = class_findbyname(S("nobox"), S("param_global"));
  t_param_global *x = c ? (t_param_global *)object_alloc(c) : nullptr;
  if (!x) return nullptr;
  x->current_colors = hashtab_new(0);
  // The values are not objects, so the table must hold them by reference; freeing them as objects
  // would corrupt memory. parameter_free releases each block itself.
  hashtab_flags(x->current_colors, OBJ_FLAG_REF);
  S("kyvo_current_colors")->s_thing = (t_object *)x->current_colors;
  x->registered_colors = linklist_new();
  linklist_flags(x->registered_colors, OBJ_FLAG_MEMORY);
  x->color_names = linklist_new();
  linklist_flags(x->color_names, OBJ_FLAG_REF);
  for (const NamedColor &k : kColors) linklist_append(x->color_names, S(k.name));
  S("kyvo_color_list")->s_thing = (t_object *)x->color_names;
  x->defaults = (t_object *)object_new(S("nobox"), S("defaults"));
  s_instance = x;
  S("param_global_instance")->s_thing = (t_object *)x;
  return x;
}

/* the tables outlive the object's free: parameter_free releases them */
void param_global_free(t_param_global *) {}

void colors_changed(t_param_global *x, t_dictionary *d) {
  if (!x || !d || !x->current_colors) return;
  long n = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys(d, &n, &keys) == 0 && keys) {
    for (long i = 0; i < n; i++) {
      long ac = 0;
      t_atom *av = nullptr;
      // An entry with fewer than four atoms is skipped, and the colour stored before stays.
      if (dictionary_getatoms(d, keys[i], &ac, &av) || ac < 4 || !av) continue;
      // A known colour is overwritten in its own block, which keeps the table entry and pointers
      // to it valid.
      t_jrgba *c = current_of(x, keys[i]);
      if (!c) {
        c = (t_jrgba *)sysmem_newptrclear(sizeof(t_jrgba));
        if (!c) continue;
        hashtab_storeflags(x->current_colors, keys[i], (t_object *)c, OBJ_FLAG_REF);
      }
      atoms_to_jrgba(ac, av, c);
    }
    dictionary_freekeys(d, n, keys);
  }
  for (long i = 0, n2 = linklist_getsize(x->registered_colors); i < n2; i++) {
    Registered *e = (Registered *)linklist_getindex(x->registered_colors, i);
    // Names outside the fixed table are passed over silently; a fixed name without a stored colour
    // is reported below and its default left alone.
    if (!e || index_of(e->color) < 0) continue;
    t_jrgba *c = current_of(x, e->color);
    if (!c) {
      printf("missing colorname in ColorsChanged(): %s\n", e->color->s_name);
      continue;
    }
    t_symbol *name = default_name(e);
    object_method(x->defaults, S("initnameddefault"), name);
    set_default(x, name, *c);
  }
}

void *index_to_colorname(t_param_global *, long i) { return i >= 0 && i < 24 ? S(kColors[i].name) : nullptr; }
// The index travels in the pointer itself, so an unknown name comes back as -1 cast to a pointer.
void *colorname_to_index(t_param_global *, t_symbol *name) { return (void *)(t_ptr_int)index_of(name); }
void *getdefaults(t_param_global *x) { return x->defaults; }

t_class *param_global_class() {
  static t_class *c = [] {
    t_class *k = class_new("param_global", (method)param_global_new, (method)param_global_free,
                           (long)sizeof(t_param_global), nullptr, 0);
    zek_params::add_untyped(k, {{(method)colors_changed, "colors_changed"},
                                {(method)index_to_colorname, "index_to_colorname"},
                                {(method)colorname_to_index, "colorname_to_index"},
                                {(method)getdefaults, "getdefaults"}});
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

// The class must exist first because param_global_new finds it by name. If allocation fails,
// s_instance stays null and the next call tries again.
t_param_global *instance() {
  if (!s_instance) {
    param_global_class();
    param_global_new();
  }
  return s_instance;
}

}  // namespace

extern "C" void param_global_init(void) { instance(); }

/* the class at start-up; the instance (and the defaults it needs) on first use */
extern "C" void param_global_initclass(void) { param_global_class(); }

// Alpha is set to 1 before the lookup, so it changes even when the name is unknown and -1 is
// returned; a stored colour then overwrites it with its own alpha.
extern "C" t_zek_err object_parameter_color_get(t_object *, t_symbol *name, t_jrgba *color) {
  if (!color) return -1;
  color->alpha = 1;
  if (t_jrgba *c = current_of(instance(), name)) {
    *color = *c;
    return 0;
  }
  long i = index_of(name);
  if (i < 0) return -1;
  // A red of 170 becomes 170 / 255.0, about 0.667.
  color->red = kColors[i].r / 255.0;
  color->green = kColors[i].g / 255.0;
  color->blue = kColors[i].b / 255.0;
  return 0;
}

extern "C" t_zek_err class_parameter_register_default_color(t_class *c, t_symbol *attrname, t_symbol *colorname) {
  t_param_global *x = instance();
  if (!x || !c || !attrname || !colorname) return 0;
  Registered *e = (Registered *)sysmem_newptrclear(sizeof(Registered));
  if (!e) return 0;
  *e = {c, attrname, colorname};
  linklist_append(x->registered_colors, e);
  t_symbol *name = default_name(e);
  if (x->defaults) object_method(x->defaults, S("initnameddefault"), name);
  // Without a stored colour the default gets just its name here, and the value follows in
  // colors_changed.
  if (t_jrgba *cur = current_of(x, colorname)) set_default(x, name, *cur);
  return 0;
}

extern "C" void parameter_free(void) {
  t_param_global *x = s_instance;
  if (!x) return;
  if (x->registered_colors) linklist_clear(x->registered_colors);
  if (x->current_colors) {
    long n = 0;
    t_symbol **keys = nullptr;
    if (hashtab_getkeys(x->current_colors, &n, &keys) == 0 && keys) {
      // Blocks go before the clear: the table holds references, so clearing it first would lose
      // the pointers needed to free them.
      for (long i = 0; i < n; i++)
        if (t_jrgba *c = current_of(x, keys[i])) sysmem_freeptr(c);
      sysmem_freeptr(keys);
    }
    hashtab_clear(x->current_colors);
    S("kyvo_current_colors")->s_thing = nullptr;
  }
  if (x->color_names) {
    linklist_clear(x->color_names);
    S("kyvo_color_list")->s_thing = nullptr;
  }
}
