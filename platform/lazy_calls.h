/* Calls into system libraries bound when first needed: a library linked
   into the program is loaded and relocated, with what it pulls in, at
   every start, even by runs that never call it.  A table of calls is
   bound whole or not at all; once bound, its libraries stay loaded for
   the process.  Any thread. */
#ifndef ZEK_PLATFORM_LAZY_CALLS_H
#define ZEK_PLATFORM_LAZY_CALLS_H

#include <initializer_list>
#include <mutex>
#include <vector>

namespace zek {

/* libraries opened in order (dependencies first), each its own scope */
class LibrarySet {
 public:
  /* false, with none left open, when one is missing */
  bool open(const std::vector<const char *> &names);
  void close();
  /* the first library's definition of the name */
  void *find(const char *name) const;
  template <class Fn>
  bool bind(const char *name, Fn &fn) const {
    void *p = find(name);
    if (p) fn = reinterpret_cast<Fn>(p);
    return p != nullptr;
  }

 private:
  std::vector<void *> libs_;
};

/* A table of calls bound by `bind` from the libraries on the first get();
   null while a library or a call is missing (asked again next time). */
template <class Calls>
class LazyCalls {
 public:
  using Binder = bool (*)(const LibrarySet &, Calls &);
  LazyCalls(std::initializer_list<const char *> libraries, Binder bind) : names_(libraries), bind_(bind) {}

  const Calls *get() {
    std::lock_guard<std::mutex> g(lock_);
    if (bound_) return &calls_;
    LibrarySet libs;
    if (!libs.open(names_)) return nullptr;
    Calls c{};
    if (!bind_(libs, c)) {
      libs.close();
      return nullptr;
    }
    calls_ = c;
    bound_ = true;
    return &calls_;
  }

 private:
  std::vector<const char *> names_; /* string literals */
  Binder bind_;
  std::mutex lock_;
  Calls calls_{};
  bool bound_ = false;
};

}  // namespace zek

#endif
