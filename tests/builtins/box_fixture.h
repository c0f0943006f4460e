/* Test fixture for the built-in boxes: makes a box from its text, hangs a
   recorder on every outlet, sends messages written as text into any
   inlet, and keeps one log of what left which outlet, in order. */
#ifndef ZEK_TESTS_BOX_FIXTURE_H
#define ZEK_TESTS_BOX_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "zek/zek.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace boxtest {

inline std::vector<std::string> &log() {
  static std::vector<std::string> l;
  return l;
}

inline std::string atom_text(const t_atom &a) {
  char b[64];
  switch (a.a_type) {
    case ATOM_LONG: return std::to_string((long)a.a_w.w_long);
    case ATOM_FLOAT: snprintf(b, sizeof b, "%g", (double)a.a_w.w_float); return b;
    case ATOM_SYMBOL: return a.a_w.w_sym ? a.a_w.w_sym->s_name : "<null>";
    default: return "?";
  }
}

inline std::string atoms_text(t_symbol *s, long ac, t_atom *av) {
  std::string t = s ? s->s_name : "<null>";
  for (long i = 0; i < ac; i++) t += " " + atom_text(av[i]);
  return t;
}

/* A receiver that logs "label:message". */
struct Recorder {
  t_object ob;
  long label;
};

inline void rec_note(Recorder *x, const std::string &what) {
  log().push_back(std::to_string(x->label) + ":" + what);
}
inline void rec_bang(Recorder *x) { rec_note(x, "bang"); }
inline void rec_int(Recorder *x, long n) { rec_note(x, "int " + std::to_string(n)); }
inline void rec_float(Recorder *x, double f) {
  char b[48];
  snprintf(b, sizeof b, "float %g", f);
  rec_note(x, b);
}
inline void rec_anything(Recorder *x, t_symbol *s, long ac, t_atom *av) {
  rec_note(x, atoms_text(s, ac, av));
}

inline void rec_define(void *) {
  c_new(gensym("boxrecorder"), nullptr, (short)sizeof(Recorder), 0, 0);
  addbang((method)rec_bang);
  addint((method)rec_int);
  addfloat((method)rec_float);
  addmess((method)rec_anything, "list", ATOM_VARIABLE, 0);
  addanything((method)rec_anything);
}

inline Recorder *recorder_new(long label) {
  static t_messlist *cls;
  Recorder *r = (Recorder *)obj_new(&cls, rec_define);
  r->label = label;
  return r;
}

/* Words of box or message text as atoms. */
inline std::vector<t_atom> parse(const char *text) {
  std::vector<t_atom> av(256);
  long ac = 0;
  text_toatoms_n(text, &ac, av.data(), (long)av.size());
  av.resize((size_t)ac);
  return av;
}

/* The box a text names, made by the new-object creator. */
inline t_object *make_box(const char *text) {
  std::vector<t_atom> w = parse(text);
  if (w.empty() || w[0].a_type != ATOM_SYMBOL) return nullptr;
  t_object *creator = gensym("#N")->s_thing;
  if (!creator) return nullptr;
  g_zek_newest = nullptr;
  typedmess(creator, w[0].a_w.w_sym, (long)w.size() - 1, w.data() + 1);
  return g_zek_newest;
}

/* Sends one message written as text: a leading number makes an int, a
   float or a list, a leading word is the selector. */
inline void send_text(t_object *to, const char *text) {
  std::vector<t_atom> w = parse(text);
  if (w.empty()) {
    typedmess(to, ps_list, 0, nullptr);
    return;
  }
  t_symbol *sel;
  t_atom *av = w.data();
  long ac = (long)w.size();
  if (w[0].a_type == ATOM_SYMBOL) {
    sel = w[0].a_w.w_sym;
    av++;
    ac--;
  } else if (ac == 1) {
    sel = w[0].a_type == ATOM_LONG ? ps_int : ps_float;
  } else {
    sel = ps_list;
  }
  typedmess(to, sel, ac, av);
}

/* A box with a recorder on each outlet; outlet i logs as "i:". */
struct Box {
  t_object *x = nullptr;
  std::vector<Recorder *> recs;

  explicit Box(const char *text) {
    zek_kernel_init();
    x = make_box(text);
    if (!x) return;
    for (long i = 0; i < outlet_count(x); i++) {
      Recorder *r = recorder_new(i);
      outlet_add(outlet_nth(x, i), &r->ob);
      recs.push_back(r);
    }
  }
  ~Box() {
    if (x) freeobject(x);
    for (Recorder *r : recs) freeobject(r);
  }
  Box(const Box &) = delete;
  Box &operator=(const Box &) = delete;

  t_object *inlet(long n) const { return n == 0 ? x : (t_object *)inlet_nth(x, n); }
  void send(const char *text, long n = 0) const { send_text(inlet(n), text); }
  std::string assist(long kind, long index) const {
    char text[ZEK_ASSIST_MAX];
    text[0] = 0;
    object_method(x, ps_assist, nullptr, kind, index, text);
    return text;
  }
};

/* Runs "msg; @1 msg; ..." (an "@n " prefix picks inlet n) and answers the
   log joined with "; ". */
inline std::string run(const Box &b, const char *inputs) {
  log().clear();
  std::string all = inputs;
  size_t pos = 0;
  while (pos <= all.size()) {
    size_t end = all.find(';', pos);
    if (end == std::string::npos) end = all.size();
    std::string one = all.substr(pos, end - pos);
    size_t first = one.find_first_not_of(' ');
    one = first == std::string::npos ? "" : one.substr(first);
    long n = 0;
    if (!one.empty() && one[0] == '@') {
      n = std::strtol(one.c_str() + 1, nullptr, 10);
      size_t sp = one.find(' ');
      one = sp == std::string::npos ? "" : one.substr(sp + 1);
    }
    if (!one.empty()) b.send(one.c_str(), n);
    pos = end + 1;
  }
  std::string out;
  for (const std::string &l : log()) out += (out.empty() ? "" : "; ") + l;
  return out;
}

struct Case {
  const char *box;
  const char *inputs;
  const char *expected;
};

inline void run_cases(const Case *cases, size_t n) {
  for (size_t i = 0; i < n; i++) {
    Box b(cases[i].box);
    if (!b.x) {
      ADD_FAILURE() << "no box from '" << cases[i].box << "'";
      continue;
    }
    EXPECT_EQ(run(b, cases[i].inputs), cases[i].expected)
        << "box '" << cases[i].box << "' given '" << cases[i].inputs << "'";
  }
}

/* What a box text makes: inlet and outlet counts and, where given, the
   class name. */
struct Shape {
  const char *box;
  long inlets, outlets;
  const char *classname = nullptr;
};

inline void check_shapes(const Shape *shapes, size_t n) {
  for (size_t i = 0; i < n; i++) {
    const Shape &s = shapes[i];
    Box b(s.box);
    ASSERT_TRUE(b.x) << s.box;
    EXPECT_EQ(inlet_count(b.x), s.inlets) << s.box;
    EXPECT_EQ(outlet_count(b.x), s.outlets) << s.box;
    if (s.classname) {
      EXPECT_STREQ(object_classname(b.x)->s_name, s.classname) << s.box;
    }
  }
}

}  // namespace boxtest

#endif
