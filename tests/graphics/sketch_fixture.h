/* A sketch on a real offscreen GL context (software, no display) with
   message helpers taking numbers, words and objects alike. */
#ifndef ZEK_TESTS_SKETCH_FIXTURE_H
#define ZEK_TESTS_SKETCH_FIXTURE_H

#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "graphics/sketch/sketch_gl.h"

namespace sketchtest {

struct Env {
  Env() {
    unsetenv("DISPLAY");
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("EGL_PLATFORM", "surfaceless", 1);
    zek_kernel_init();
  }
};

/* One message argument. */
struct A {
  t_atom a;
  A(double v) { atom_setfloat(&a, (float)v); }
  A(int v) { atom_setlong(&a, v); }
  A(const char *s) { atom_setsym(&a, gensym(s)); }
  A(void *o) { atom_setobj(&a, o); }
};

inline std::vector<t_atom> atoms(std::initializer_list<A> args) {
  std::vector<t_atom> v;
  for (const A &x : args) v.push_back(x.a);
  return v;
}

struct Sketch {
  t_sketch *x;
  /* nofsaa 1: buffer pixels are logical pixels */
  explicit Sketch(long w = 100, long h = 100, bool doubled = false) {
    t_atom av[2];
    atom_setlong(av, w);
    atom_setlong(av + 1, h);
    x = (t_sketch *)object_new_typed(gensym("nobox"), gensym("sketch"), 2, av);
    if (!doubled) object_method(x, gensym("nofsaa"), (void *)1);
  }
  ~Sketch() { object_free(x); }
  Sketch(const Sketch &) = delete;
  Sketch &operator=(const Sketch &) = delete;

  void send(const char *msg, std::initializer_list<A> args = {}) {
    std::vector<t_atom> av = atoms(args);
    object_method_typed(x, gensym(msg), (long)av.size(), av.data(), nullptr);
  }
  /* a message with a list result, as numbers */
  std::vector<double> call(const char *msg, std::initializer_list<A> args = {}) {
    std::vector<t_atom> av = atoms(args);
    t_atom rv;
    atom_setlong(&rv, 0);
    object_method_typed(x, gensym(msg), (long)av.size(), av.data(), &rv);
    std::vector<double> out;
    if (atom_gettype(&rv) != ATOM_OBJECT) return out;
    auto *arr = (t_atomarray *)atom_getobj(&rv);
    long n = 0;
    t_atom *items = nullptr;
    atomarray_getatoms(arr, &n, &items);
    for (long i = 0; i < n; i++) out.push_back(atom_getfloat(items + i));
    object_free(arr);
    return out;
  }
  std::vector<float> pen() const { return {x->pen[0], x->pen[1], x->pen[2]}; }
  /* red, green, blue, alpha bytes of a buffer pixel, GL drawing included */
  std::vector<int> rgba(long px, long py) const {
    unsigned char b[4] = {0, 0, 0, 0};
    sketch_native_image_getpixelchar(x->image, px, py, b);
    return {b[0], b[1], b[2], b[3]};
  }
  int luminance(long px, long py) const {
    std::vector<int> p = rgba(px, py);
    return p[0] + p[1] + p[2];
  }
};

}  // namespace sketchtest

#endif
