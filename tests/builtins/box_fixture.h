/* Test fixture: boxes made by text through the "#N" creator, a recording
   receiver on every outlet, and messages written as text. */
#ifndef ZEK_TESTS_BUILTINS_BOX_FIXTURE_H
#define ZEK_TESTS_BUILTINS_BOX_FIXTURE_H

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/console_capture.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace boxtest {

inline std::vector<std::string> &log() {
  static std::vector<std::string> l;
  return l;
}

struct Rec {
  t_object ob;
  long index;
};

inline std::string atom_text(const t_atom &a) {
  char b[64];
  switch (a.a_type) {
    case ATOM_LONG: return std::to_string(a.a_w.w_long);
    case ATOM_FLOAT: snprintf(b, sizeof b, "%g", a.a_w.w_float); return b;
    case ATOM_SYMBOL: return a.a_w.w_sym->s_name;
    default: return "?";
  }
}
inline void note(Rec *x, const std::string &s) { log().push_back(std::to_string(x->index) + ":" + s); }
inline void rec_int(Rec *x, long n) { note(x, "int " + std::to_string(n)); }
inline void rec_float(Rec *x, double f) {
  char b[64];
  snprintf(b, sizeof b, "float %g", f);
  note(x, b);
}
inline void rec_bang(Rec *x) { note(x, "bang"); }
inline void rec_any(Rec *x, t_symbol *s, long ac, t_atom *av) {
  std::string t = s->s_name;
  for (long i = 0; i < ac; i++) t += " " + atom_text(av[i]);
  note(x, t);
}
inline void rec_define(void *) {
  c_new(gensym("boxtestrec"), nullptr, (short)sizeof(Rec), 0, 0);
  addint((method)rec_int);
  addfloat((method)rec_float);
  addbang((method)rec_bang);
  addmess((method)rec_any, "list", ATOM_VARIABLE, 0);
  addanything((method)rec_any);
}
inline Rec *rec_new(long index) {
  static t_messlist *cls;
  Rec *x = (Rec *)obj_new(&cls, rec_define);
  x->index = index;
  return x;
}

inline std::vector<t_atom> parse(const std::string &text) {
  std::vector<t_atom> av(256);
  long ac = 0;
  text_toatoms_n(text.c_str(), &ac, av.data(), (long)av.size());
  av.resize((size_t)ac);
  return av;
}

/* Sends a message written as text: a lone number is int or float, a list
   starting with a number is "list", otherwise the first word selects. */
inline void send(t_object *to, const std::string &text) {
  std::vector<t_atom> av = parse(text);
  if (av.empty()) return;
  if (av[0].a_type == ATOM_SYMBOL) {
    typedmess(to, av[0].a_w.w_sym, (long)av.size() - 1, av.data() + 1);
  } else if (av.size() == 1) {
    typedmess(to, av[0].a_type == ATOM_LONG ? ps_int : ps_float, 1, av.data());
  } else {
    typedmess(to, ps_list, (long)av.size(), av.data());
  }
}

/* A box made by text with a recorder on each outlet; freed with it. */
struct Box {
  t_object *obj = nullptr;
  std::vector<Rec *> recs;
  explicit Box(const std::string &text) {
    zek_kernel_init();
    std::vector<t_atom> av = parse(text);
    obj = (t_object *)typedmess(gensym("#N")->s_thing, av[0].a_w.w_sym, (long)av.size() - 1,
                                av.data() + 1);
    if (!obj) return;
    for (long i = 0; i < outlet_count(obj); i++) {
      Rec *r = rec_new(i);
      outlet_add(outlet_nth(obj, i), &r->ob);
      recs.push_back(r);
    }
  }
  ~Box() {
    if (obj) freeobject(obj);
    for (Rec *r : recs) freeobject(r);
  }
  /* "@n text" goes to inlet n, anything else to the left inlet */
  void in(const std::string &text) {
    if (text.size() > 1 && text[0] == '@') {
      size_t sp = text.find(' ');
      long n = std::stol(text.substr(1, sp - 1));
      send((t_object *)inlet_nth(obj, n), text.substr(sp + 1));
    } else {
      send(obj, text);
    }
  }
};

}  // namespace boxtest

#endif
