/* Shared by the preference tests: a private configuration folder, the
   zek object (a stand-in class when the shell has made none), a catcher
   for query replies, and file helpers. */
#ifndef ZEK_TESTS_APP_PREFS_FIXTURE_H
#define ZEK_TESTS_APP_PREFS_FIXTURE_H

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_preferences.h"

namespace prefs_test {

// Builds its shared state on first use, in function-local statics, so tests can call the helpers
// in whatever order they like and the process sets up one folder and one zek object. The folder
// comes first: zek() calls config_home() before it starts the kernel, so XDG_CONFIG_HOME already
// points at the private place. A test then writes or reads files under folder(), or passes Reply's
// name to a query and collects the answer with take().
struct StandInZek {
  t_object ob;
  void *obex;
  t_atom_long eventinterval;
};

// mkdtemp fills in the XXXXXX, so each run of the process gets a folder of its own.
inline std::string &config_home() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/zekprefs_test.XXXXXX";
    std::string d = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", d.c_str(), 1);
    return d;
  }();
  return dir;
}

inline std::string folder() { return config_home() + "/Zekruntime Folder"; }

inline t_object *zek() {
  static t_object *z = [] {
    config_home();
    zek_kernel_init();
    if (gensym("zek")->s_thing) return gensym("zek")->s_thing;
    // The constructor returns null because instances are made by object_alloc below, not through
    // it. The plus sign turns the lambda into a plain function pointer, which the casts need.
    t_class *c = class_new("zektest_zek", (method)(void (*)(void))+[]() -> void * { return nullptr; }, nullptr,
                           sizeof(StandInZek), nullptr, 0);
    class_obexoffset_set(c, offsetof(StandInZek, obex));
    class_addattr(c, attr_offset_new("eventinterval", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(StandInZek, eventinterval)));
    preferences_zekclass(c);
    class_register(gensym("nobox"), c);
    StandInZek *x = (StandInZek *)object_alloc(c);
    x->eventinterval = 2;
    gensym("zek")->s_thing = (t_object *)x;
    preferences_defaults();
    return (t_object *)x;
  }();
  return z;
}

// Replaces a file of the same name. The stream is a temporary, so the text is flushed and the file
// closed before this returns.
inline void write_file(const std::string &name, const std::string &text) {
  std::filesystem::create_directories(folder());
  std::ofstream(folder() + "/" + name, std::ios::binary) << text;
}

// A file that does not exist reads as an empty string, the same as an empty file.
inline std::string read_file(const std::string &name) {
  std::ifstream in(folder() + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/* Records the replies sent to the name it is bound to. */
struct Catcher {
  t_object ob;
  // A pointer to the vector in Reply, because object_alloc runs no C++ constructor for a member
  // held here.
  std::vector<t_atom> *got;
};

inline t_class *catcher_class() {
  static t_class *c = [] {
    t_class *k = class_new("zektest_catcher", nullptr, nullptr, sizeof(Catcher), nullptr, 0);
    class_addmethod(k, (method)(void (*)(void))+[](Catcher *x, long n) {
      t_atom a;
      atom_setlong(&a, n);
      x->got->assign(1, a);
    }, "int", ATOM_LONG, 0);
    class_addmethod(k, (method)(void (*)(void))+[](Catcher *x, double f) {
      t_atom a;
      atom_setfloat(&a, f);
      x->got->assign(1, a);
    }, "float", ATOM_FLOAT, 0);
    class_addmethod(k, (method)(void (*)(void))+[](Catcher *x, t_symbol *, long ac, t_atom *av) {
      x->got->assign(av, av + ac);
    }, "list", ATOM_VARIABLE, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

/* A receiver bound to "prefs_reply" for the life of the object. */
class Reply {
 public:
  // The name holds one receiver, so keep one Reply alive at a time: a second takes over the
  // binding, and whichever ends first clears it.
  Reply() {
    x_ = (Catcher *)object_alloc(catcher_class());
    x_->got = &got_;
    gensym("prefs_reply")->s_thing = (t_object *)x_;
  }
  ~Reply() {
    gensym("prefs_reply")->s_thing = nullptr;
    object_free(x_);
  }
  t_symbol *name() const { return gensym("prefs_reply"); }
  // Handlers replace what was stored, so this gives the latest reply alone, and an empty vector if
  // none came since the last call.
  std::vector<t_atom> take() {
    std::vector<t_atom> v = got_;
    got_.clear();
    return v;
  }

 private:
  Catcher *x_;
  std::vector<t_atom> got_;
};

}  // namespace prefs_test

#endif
