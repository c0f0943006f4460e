/* A GL dispatch table that logs every call with its numeric arguments
   (the values behind input pointers too) and passes it on to the real
   entry points, so the context's state stays real.  Install one with a
   Recorder for the length of a test scope. */
#ifndef ZEK_TESTS_SKETCH_GLRECORDER_H
#define ZEK_TESTS_SKETCH_GLRECORDER_H

#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "graphics/sketch/sketch_gl.h"

namespace sketchtest {

struct Call {
  std::string name;
  std::vector<double> args;
};

inline std::vector<Call> &log() {
  static std::vector<Call> calls;
  return calls;
}

inline int pointee_count(const char *name) {
  static const std::pair<const char *, int> counts[] = {{"Vertex3fv", 3},    {"Normal3fv", 3},   {"TexCoord2fv", 2},
                                                        {"Color3fv", 3},     {"LoadMatrixd", 16}, {"MultMatrixd", 16},
                                                        {"uProject", 0},     {"uUnProject", 0}};
  for (auto &[n, c] : counts)
    if (!std::strcmp(n, name)) return c;
  return 4;
}

template <typename T>
void push(const char *name, std::vector<double> &v, T a) {
  if constexpr (std::is_arithmetic_v<T>) {
    v.push_back((double)a);
  } else if constexpr (std::is_same_v<T, const GLfloat *> || std::is_same_v<T, const GLdouble *>) {
    const int n = pointee_count(name);
    for (int i = 0; i < n && a; i++) v.push_back((double)a[i]);
  }
  /* output pointers and pixel data are not logged */
}

template <typename... A>
void record(const char *name, const std::tuple<A...> &args) {
  Call c{name, {}};
  std::apply([&](auto... a) { (push(name, c.args, a), ...); }, args);
  log().push_back(std::move(c));
}

#define SKETCH_GL_RECORD(ret, name, params, args) \
  inline ret rec_##name params {                  \
    record(#name, std::make_tuple args);          \
    return sketch_gl_real().name args;            \
  }
SKETCH_GL_CALLS(SKETCH_GL_RECORD)
#undef SKETCH_GL_RECORD

inline const t_sketch_gl &recording_table() {
  static const t_sketch_gl table = {
#define SKETCH_GL_REC_ENTRY(ret, name, params, args) &rec_##name,
      SKETCH_GL_CALLS(SKETCH_GL_REC_ENTRY)
#undef SKETCH_GL_REC_ENTRY
  };
  return table;
}

struct Recorder {
  const t_sketch_gl *previous;
  Recorder() : previous(sketch_gl_settable(&recording_table())) { log().clear(); }
  ~Recorder() { sketch_gl_settable(previous); }
  void clear() { log().clear(); }
  std::vector<Call> calls(const std::string &name) const {
    std::vector<Call> out;
    for (auto &c : log())
      if (c.name == name) out.push_back(c);
    return out;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto &c : log()) out.push_back(c.name);
    return out;
  }
  /* the names in order, without the ones listed */
  std::vector<std::string> names_without(const std::vector<std::string> &skip) const {
    std::vector<std::string> out;
    for (auto &c : log()) {
      bool drop = false;
      for (auto &s : skip) drop |= c.name == s;
      if (!drop) out.push_back(c.name);
    }
    return out;
  }
  size_t count(const std::string &name) const { return calls(name).size(); }
  const std::vector<Call> &all() const { return log(); }
};

}  // namespace sketchtest

#endif
