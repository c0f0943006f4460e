/* "param_tester": a demonstration box with one Float parameter.  A number
   sets its value, which leaves its outlet; "print" lists its top-level
   patcher's parameters and index table to the console.  Main thread. */
#include "params/hub_private.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// box stays the first member, because the methods below cast a pointer to this struct straight to
// t_object.
struct t_param_tester {
  t_jbox box;
  t_outlet *out;
  double value;
};

t_class *s_class;

void *tester_new(t_symbol *, long argc, t_atom *argv) {
  t_param_tester *x = (t_param_tester *)object_alloc(s_class);
  if (!x) return nullptr;
  jbox_new(&x->box, 0, argc, argv);
  x->box.b_firstin = (t_object *)x;
  x->out = (t_outlet *)outlet_new(x, nullptr);
  // The parameter exists before the saved attributes are processed, and jbox_ready waits until
  // both steps are done.
  object_parameter_init((t_object *)x, 0);
  if (t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv)) attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}

void tester_free(t_param_tester *x) {
  // Teardown runs in reverse order of tester_new: the parameter goes while the box it belongs to
  // still stands.
  object_parameter_free((t_object *)x);
  jbox_free(&x->box);
}

// Runs when the parameter code hands the owner a value through object_setvalueof. An empty list
// changes nothing and sends nothing.
t_zek_err tester_setvalueof(t_param_tester *x, long ac, t_atom *av) {
  if (ac <= 0 || !av) return 0;
  x->value = atom_getfloat(av);
  outlet_float(x->out, x->value);
  return 0;
}

// Fills a caller's array or allocates one through atom_alloc. The value leaves narrowed to a
// float, so digits beyond float precision are lost.
t_zek_err tester_getvalueof(t_param_tester *x, long *ac, t_atom **av) {
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc)) return -1;
  atom_setfloat(*av, (float)x->value);
  *ac = 1;
  return 0;
}

// Does not touch x->value. The number goes through the "valueof" attribute, is clipped and stepped
// there, and comes back through tester_setvalueof. With a range of 0 to 127, an input of 200
// leaves the outlet as 127.
void tester_float(t_param_tester *x, double f) { object_attr_setfloat(x, S("valueof"), (float)f); }
void tester_int(t_param_tester *x, t_atom_long n) { tester_float(x, (double)n); }

void tester_print(t_param_tester *x) {
  t_object *hub = object_parameter_get_hub((t_object *)x);
  if (hub) {
    param_hub_print(hub);
    return;
  }
  t_object *p = jbox_get_patcher((t_object *)x);
  jpatcher_error_obtrusive((t_jpatcher *)(p ? jpatcher_get_toppatcher(p) : nullptr), nullptr,
                           "parameter: missing parameter hub.");
}

/* a double-click opens the Parameters window of the top-level patcher */
void tester_dblclick(t_param_tester *x) {
  if (t_object *hub = object_parameter_get_hub((t_object *)x)) object_method(hub, S("show_window"));
}

}  // namespace

extern "C" void param_tester_initclass(void) {
  // A second call must not build and register the class again.
  if (s_class) return;
  s_class = class_new("param_tester", (method)tester_new, (method)tester_free, (long)sizeof(t_param_tester), nullptr,
                      ATOM_VARIABLE, 0);
  jbox_initclass(s_class, 0);
  class_addmethod(s_class, (method)tester_setvalueof, "setvalueof", ATOM_UNTYPED, 0);
  class_addmethod(s_class, (method)tester_getvalueof, "getvalueof", ATOM_UNTYPED, 0);
  class_addmethod(s_class, (method)tester_float, "float", ATOM_FLOAT, 0);
  class_addmethod(s_class, (method)tester_int, "int", ATOM_LONG, 0);
  class_addmethod(s_class, (method)tester_print, "print", 0);
  class_addmethod(s_class, (method)tester_dblclick, "dblclick", ATOM_UNTYPED, 0);
  /* what a patcher view sends a box it holds on a double-click */
  class_addmethod(s_class, (method)tester_dblclick, "mousedoubleclick", ATOM_UNTYPED, 0);
  // Parameter support is added while the class is still being built, before class_register makes
  // it available.
  class_parameter_init(s_class);
  class_register(S("box"), s_class);
}
