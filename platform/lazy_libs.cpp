/* Binding a list of calls on the first call of any of them (lazy_libs.h).
   Either every slot holds the library's function or every slot holds its
   answer: a library of another version, lacking one name, is not used half. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1 /* program_invocation_short_name */
#endif
#include "platform/lazy_libs.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_lock; /* guards binding */

}  // namespace

extern "C" void *zek_lazylib_bind(zek_lazylib *lib, unsigned index) {
  std::lock_guard<std::mutex> g(g_lock);
  if (void *p = __atomic_load_n(&lib->slots[index], __ATOMIC_ACQUIRE)) return p;
  std::vector<void *> found(lib->count);
  /* RTLD_LAZY: only the functions called are ever bound inside it */
  void *handle = dlopen(lib->soname, RTLD_LAZY | RTLD_LOCAL);
  std::string why = handle ? "" : dlerror();
  bool whole = handle != nullptr;
  for (size_t i = 0; whole && i < lib->count; i++) {
    whole = (found[i] = dlsym(handle, lib->names[i])) != nullptr;
    if (!whole) why = std::string(lib->soname) + ": no " + lib->names[i];
  }
  if (!whole && lib->required) {
    /* the loader's own words and status, as if the start had failed */
    fflush(nullptr);
    fprintf(stderr, "%s: error while loading shared libraries: %s\n", program_invocation_short_name, why.c_str());
    _exit(127);
  }
  if (!whole) {
    if (handle) dlclose(handle);
    for (size_t i = 0; i < lib->count; i++) found[i] = lib->answers[i];
  }
  for (size_t i = 0; i < lib->count; i++) __atomic_store_n(&lib->slots[i], found[i], __ATOMIC_RELEASE);
  return found[index];
}

/* a bound list holds all its library's functions or all its answers, so
   its first slot tells which */
extern "C" int zek_lazylib_loaded(const zek_lazylib *lib) {
  if (lib->count == 0) return 0;
  void *p = __atomic_load_n(&lib->slots[0], __ATOMIC_ACQUIRE);
  return p != nullptr && p != lib->answers[0];
}
