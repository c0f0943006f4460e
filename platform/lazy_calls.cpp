/* Opening the libraries of calls bound on first use (see lazy_calls.h). */
#include "platform/lazy_calls.h"

#include <dlfcn.h>

namespace zek {

bool LibrarySet::open(const std::vector<const char *> &names) {
  for (const char *n : names) {
    void *lib = dlopen(n, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      close();
      return false;
    }
    libs_.push_back(lib);
  }
  return true;
}

void LibrarySet::close() {
  while (!libs_.empty()) {
    dlclose(libs_.back());
    libs_.pop_back();
  }
}

void *LibrarySet::find(const char *name) const {
  for (void *lib : libs_)
    if (void *p = dlsym(lib, name)) return p;
  return nullptr;
}

}  // namespace zek
