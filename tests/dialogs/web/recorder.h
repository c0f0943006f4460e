/* A receiver that writes down every message it gets, one line each:
   the selector, then each atom as L<long>, F<float> or S:<symbol>.  The
   web tests hang it on outlets and bind it to "zek". */
#ifndef ZEK_TESTS_DIALOGS_WEB_RECORDER_H
#define ZEK_TESTS_DIALOGS_WEB_RECORDER_H

#include <sstream>
#include <string>
#include <vector>

#include "zek/zek.h"

namespace webtest {

inline std::vector<std::string> &heard() {
  static std::vector<std::string> h;
  return h;
}

inline std::string atom_text(const t_atom &a) {
  switch (atom_gettype(&a)) {
    case ATOM_LONG: return "L" + std::to_string((long)atom_getlong(&a));
    case ATOM_FLOAT: {
      std::ostringstream s;
      s << "F" << atom_getfloat(&a);
      return s.str();
    }
    case ATOM_SYMBOL: return std::string("S:") + atom_getsym(&a)->s_name;
    default: return "?";
  }
}

struct Heard {
  t_object ob;
};
inline void heard_anything(Heard *, t_symbol *s, long ac, t_atom *av) {
  std::string line = s->s_name;
  for (long i = 0; i < ac; i++) line += " " + atom_text(av[i]);
  heard().push_back(line);
}

/* a new recorder; freed with object_free */
inline t_object *recorder() {
  static t_class *c = [] {
    t_class *k = class_new("webtestheard", nullptr, nullptr, sizeof(Heard), nullptr, 0);
    class_addmethod(k, (method)heard_anything, "anything", ATOM_VARIABLE, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return (t_object *)object_alloc(c);
}

}  // namespace webtest

#endif
