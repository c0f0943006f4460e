/*
 * Builds the boxes that parameter tests drive and keeps one log shared by them all. Registering
 * the class ties its messages to methods that log; a new box then takes its parameter type from a
 * file-wide setting, so the type has to be set before the box is made. A value handed to a box is
 * stored in it, and asking for the value reads the same field back.
 */
#include "tests/support/param_fixture.h"

#include <cstdio>

namespace {

long s_next_type = 0;

void log_line(const char *what, double v) {
  char text[96];
  snprintf(text, sizeof text, "%s %g", what, v);
  parambox_log().push_back(text);
}

// The dictionary may be the first atom or follow one leading atom, so both places are tried. The
// parameter part is set up before the dictionary's attributes are applied.
void *parambox_new(t_symbol *, long argc, t_atom *argv) {
  ParamBox *x = (ParamBox *)object_alloc(parambox_class());
  if (!x) return nullptr;
  jbox_new(&x->box, 0, argc, argv);
  x->box.b_firstin = (t_object *)x;
  object_parameter_init((t_object *)x, s_next_type);
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  if (!d && argc > 1) d = (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1);
  if (d) attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}

void parambox_free(ParamBox *x) {
  object_parameter_free((t_object *)x);
  jbox_free(&x->box);
}

// An empty call leaves value and blob alone but still counts and logs, so the log repeats the
// older value. Of ten atoms, the first eight are kept and blobcount is 8.
t_zek_err parambox_setvalueof(ParamBox *x, long ac, t_atom *av) {
  if (ac > 0 && av) {
    x->value = atom_getfloat(av);
    x->blobcount = ac < 8 ? ac : 8;
    for (long i = 0; i < x->blobcount; i++) x->blob[i] = av[i];
  }
  x->setcount++;
  log_line("set", x->value);
  return 0;
}

t_zek_err parambox_getvalueof(ParamBox *x, long *ac, t_atom **av) {
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc)) return -1;
  atom_setfloat(*av, (float)x->value);
  *ac = 1;
  return 0;
}

// Returns a number other than the one it logs: 5 logs "pre 5" and gives 6.
t_atom_long pb_pre(ParamBox *, t_atom_long n) {
  log_line("pre", (double)n);
  return n + 1;
}
void pb_real(ParamBox *, t_atom_long n) { log_line("real", (double)n); }
void pb_post(ParamBox *, t_atom_long n) { log_line("post", (double)n); }
void pb_any(ParamBox *, t_symbol *s, long ac, t_atom *av) {
  parambox_log().push_back(std::string("any ") + s->s_name + " " + std::to_string(ac ? atom_getlong(av) : 0));
}
void pb_float(ParamBox *, double f) { log_line("float", f); }

}  // namespace

std::vector<std::string> &parambox_log() {
  static std::vector<std::string> log;
  return log;
}

void parambox_next_type(long type) { s_next_type = type; }

t_class *parambox_class() {
  static t_class *c = [] {
    zek_kernel_init();
    t_class *k = class_new("parambox", (method)parambox_new, (method)parambox_free, (long)sizeof(ParamBox), nullptr,
                           ATOM_VARIABLE, 0);
    jbox_initclass(k, 0);
    class_addmethod(k, (method)parambox_setvalueof, "setvalueof", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)parambox_getvalueof, "getvalueof", ATOM_UNTYPED, 0);
    class_parameter_init(k);
    class_parameter_addmethod(k, (method)pb_real, "int", PARAM_FLAG_PRE | PARAM_FLAG_POST, (method)pb_pre,
                              (method)pb_post, ATOM_LONG, 0);
    class_parameter_addmethod(k, (method)pb_float, "float", 0, ATOM_FLOAT, 0);
    class_parameter_addmethod(k, (method)pb_any, "anything", 0, ATOM_VARIABLE, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

ParamBox *parambox(t_object *p, const char *id, const char *extra) {
  return (ParamBox *)newobject_sprintf(p, "@zekclass parambox @id %s @patching_rect 10 10 20 20 %s", id, extra);
}
