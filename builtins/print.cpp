/* print: posts every message it gets as one console line under its name.
   User text only ever travels as an argument of the posting format. */
#include <cstring>
#include <string>

#include "builtins/builtins.h"

/* The attribute module's text function, when it is linked in. */

namespace {

enum { PRINT_TEXT_MAX = 2048, GETTEXT_NOQUOTE = 2 };

struct t_print {
  t_object ob;
  t_atom name;
};

t_messlist *s_print_class;

/* Until the attribute module is linked in: the same plain text (symbol
   names as they are, floats without trailing zeros). */
void append_plain(std::string &out, const t_atom *a) {
  char buf[64];
  switch (a->a_type) {
    case ATOM_LONG: snprintf(buf, sizeof buf, "%ld", (long)a->a_w.w_long); break;
    case ATOM_FLOAT: {
      snprintf(buf, sizeof buf, "%f", (double)a->a_w.w_float);
      char *dot = strchr(buf, '.');
      if (dot && !strpbrk(dot, "eEnN"))
        for (char *end = buf + strlen(buf) - 1; end > dot && *end == '0'; end--) *end = 0;
      break;
    }
    case ATOM_SYMBOL: out += a->a_w.w_sym ? a->a_w.w_sym->s_name : "<unknown>"; return;
    default: atoms_totext_n(buf, sizeof buf, 1, a); break;
  }
  out += buf;
}

/* The atoms' text into dst (size bytes, always terminated). */
void atoms_text(char *dst, long size, long ac, t_atom *av) {
  if (size <= 0) return;
  dst[0] = 0;
  if (ac <= 0 || !av) return;
  {
    long n = size;
    char *t = dst;
    if (atom_gettext(ac, av, &n, &t, GETTEXT_NOQUOTE) == 0) return;
  }
  std::string out;
  for (long i = 0; i < ac && (long)out.size() < size; i++) {
    if (i) out += ' ';
    append_plain(out, &av[i]);
  }
  size_t n = out.size() < (size_t)size - 1 ? out.size() : (size_t)size - 1;
  memcpy(dst, out.data(), n);
  dst[n] = 0;
}

void print_bang(t_print *x) { object_post(&x->ob, "bang"); }
void print_int(t_print *x, long n) { object_post(&x->ob, "%ld", (long)(t_atom_long)n); }
void print_float(t_print *x, double f) { object_post(&x->ob, "%f", f); }

void print_list(t_print *x, t_symbol *, long ac, t_atom *av) {
  char text[PRINT_TEXT_MAX];
  atoms_text(text, sizeof text, ac, av);
  object_post(&x->ob, "%s", text);
}

void print_anything(t_print *x, t_symbol *s, long ac, t_atom *av) {
  char text[PRINT_TEXT_MAX];
  int n = snprintf(text, sizeof text, "%s ", s ? s->s_name : "");
  if (n < 0) n = 0;
  if (n < (int)sizeof text - 1) atoms_text(text + n, (long)sizeof text - n, ac, av);
  object_post(&x->ob, "%s", text);
}

void print_dblclick(t_print *) { post_shownew(); }

void print_assist(t_print *, void *, long, long, char *dst) {
  builtins::assist_write(dst, " Anything to be Printed in Zek Window");
}

void print_define(void *) {
  c_new(gensym("print"), nullptr, (short)sizeof(t_print), 0, 0);
  addbang((method)print_bang);
  addint((method)print_int);
  addfloat((method)print_float);
  addmess((method)print_list, "list", ATOM_VARIABLE, 0);
  addanything((method)print_anything);
  addmess((method)print_dblclick, "dblclick", ATOM_UNTYPED, 0);
  addmess((method)print_postname, "postname", ATOM_UNTYPED, 0);
  addmess((method)print_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *print_new(t_symbol *, long ac, t_atom *av) {
  t_print *x = (t_print *)box_obj_new(&s_print_class, print_define);
  if (!x) return nullptr;
  if (ac > 0 && av) x->name = av[0];
  else atom_setsym(&x->name, gensym("print"));
  return x;
}

extern "C" void print_postname(t_object *ob, t_symbol **name) {
  if (!name) return;
  t_print *x = (t_print *)ob;
  if (!x) {
    *name = ps_nothing;
    return;
  }
  const t_atom *a = &x->name;
  if (a->a_type == ATOM_SYMBOL) {
    /* the plain name shows the class name instead */
    *name = (a->a_w.w_sym && a->a_w.w_sym != gensym("print")) ? a->a_w.w_sym : ps_nothing;
    return;
  }
  char text[64];
  text[0] = 0;
  atomprint_n(a, text, sizeof text);
  *name = gensym(text);
}
