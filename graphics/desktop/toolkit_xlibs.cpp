/* Without $DISPLAY no X library is loaded.  The toolkit's desktop loads
   six of them at its first use, display or not, then tries a default
   display of its own and, finding none, unloads them again: most of a
   headless start's dynamic loading.  The host library is linked with its
   dlopen calls routed here; with no display named, an X library is
   "not found", which the toolkit takes as no X at all and our own
   first-call stubs (platform/lazy_libs.h) as a library to answer for. */
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

extern "C" void *__real_dlopen(const char *file, int mode);

extern "C" void *__wrap_dlopen(const char *file, int mode) {
  if (file && std::strncmp(file, "libX", 4) == 0) {
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display) return nullptr;
  }
  return __real_dlopen(file, mode);
}
