/* Test fixture: a classic class whose instances log what reaches them,
   and a stand-in patcher service that records the overflow message. */
#ifndef ZEK_TESTS_CORDS_FIXTURE_H
#define ZEK_TESTS_CORDS_FIXTURE_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kernel/objects/patcher_services.h"
#include "tests/support/console_capture.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

/* The object header has to come first: obj_new hands back a pointer that is cast straight to Rec. */
struct Rec {
  t_object ob;
  const char *label;
  t_outlet *out;
  /* A pointer to a hook the caller owns. The record is raw memory of sizeof(Rec) and no
     constructor runs on it, so a std::function held by value would never be built. */
  std::function<void(Rec *, long)> *on_int;
};

/* A static inside an inline function gives one log for the whole program. Entries pile up until a
   test clears it. */
inline std::vector<std::string> &rec_log() {
  static std::vector<std::string> log;
  return log;
}

inline void rec_note(Rec *x, const std::string &what) { rec_log().push_back(std::string(x->label) + ":" + what); }
inline void rec_int(Rec *x, long n) {
  /* Logged before the hook runs, so whatever the hook triggers lands after this entry. */
  rec_note(x, "int " + std::to_string(n));
  if (x->on_int) (*x->on_int)(x, n);
}
inline void rec_float(Rec *x, double f) {
  char b[32];
  snprintf(b, sizeof b, "float %g", f);
  rec_note(x, b);
}
inline void rec_bang(Rec *x) { rec_note(x, "bang"); }
inline void rec_in1(Rec *x, long n) { rec_note(x, "in1 " + std::to_string(n)); }
inline void rec_in2(Rec *x, long n) { rec_note(x, "in2 " + std::to_string(n)); }
inline void rec_ft1(Rec *x, double f) {
  char b[32];
  snprintf(b, sizeof b, "ft1 %g", f);
  rec_note(x, b);
}
inline void rec_set(Rec *x, t_symbol *s, long ac, t_atom *) {
  /* Keeps the selector and the atom count, not the atoms: three atoms after "set" read "label:set
     3". */
  rec_note(x, std::string(s->s_name) + " " + std::to_string(ac));
}

/* "cordrec": int, float, bang, in1, in2, ft1, set.  "cordfloat": float only. */
inline void rec_define(void *) {
  c_new(gensym("cordrec"), nullptr, (short)sizeof(Rec), 0, 0);
  addint((method)rec_int);
  addfloat((method)rec_float);
  addbang((method)rec_bang);
  addinx((method)rec_in1, 1);
  addinx((method)rec_in2, 2);
  addftx((method)rec_ft1, 1);
  addmess((method)rec_set, "set", ATOM_VARIABLE, 0);
}
inline void floatonly_define(void *) {
  c_new(gensym("cordfloat"), nullptr, (short)sizeof(Rec), 0, 0);
  addfloat((method)rec_float);
}

inline Rec *rec_new(const char *label, bool float_only = false) {
  static t_messlist *rec_class, *float_class;
  Rec *x = float_only ? (Rec *)obj_new(&float_class, floatonly_define)
                      : (Rec *)obj_new(&rec_class, rec_define);
  /* The pointer is kept, not the text, so the label must outlive the record. on_int has to be
     nulled here because rec_int tests it. */
  x->label = label;
  x->out = nullptr;
  x->on_int = nullptr;
  return x;
}

/* A patcher stand-in: every object whose "#P" is a FakePatcher is in it. */
struct FakePatchers {
  std::map<t_object *, char> disabled;
  std::vector<std::string> shown;
  std::vector<t_object *> listeners;
  /* The service callbacks are static and get no instance, so they reach the fixture through this
     pointer. It holds one fixture at a time. */
  static FakePatchers *&current() {
    static FakePatchers *p;
    return p;
  }
  static t_object *top(t_object *p) { return p; }
  /* A patcher not seen before is inserted with 0 and reads as 0. */
  static char get(t_object *p) { return current()->disabled[p]; }
  static void set(t_object *p, char v) { current()->disabled[p] = v; }
  static void show(t_object *, t_object *, const char *text, t_object *listener, long) {
    current()->shown.push_back(text);
    current()->listeners.push_back(listener);
  }
  t_zek_patcher_services table{&top, &get, &set, &show, nullptr};
  FakePatchers() {
    current() = this;
    zek_patcher_services_set(&table);
  }
  ~FakePatchers() {
    /* Withdrawn before current() is nulled, since get, set and show dereference it. */
    zek_patcher_services_set(nullptr);
    current() = nullptr;
  }
};

#endif
