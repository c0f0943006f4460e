/* Libraries loaded on their first call (cmake/lazylibs.py writes a stub a
   name of each list in platform/lazylibs/).  The first call of any name of a
   list opens its library and fills every slot of the list at once: with
   the library's functions, or, when it cannot be opened or lacks a name,
   with the list's answers, so that a feature fails as it does without its
   device or display (or, for a library the program cannot do without,
   ending the process as the loader would have at start).  Slots are
   written once, under one lock, before the stub that asked jumps on; any
   thread. */
#ifndef ZEK_PLATFORM_LAZY_LIBS_H
#define ZEK_PLATFORM_LAZY_LIBS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* laid out by the generator, field by field */
struct zek_lazylib {
  const char *soname;
  const char *const *names;
  void *const *answers; /* one function a name, for a missing library */
  void **slots;         /* empty until bound, then written once */
  size_t count;
  size_t required; /* no answers: a missing library ends the process */
};

/* binds the list if it is not yet bound; what slot `index` then holds */
__attribute__((visibility("hidden"))) void *zek_lazylib_bind(struct zek_lazylib *lib, unsigned index);

/* whether the list's library was opened (false before the first call);
   not published, but reachable from programs that carry lists of their own */
int zek_lazylib_loaded(const struct zek_lazylib *lib);

#ifdef __cplusplus
}
#endif

#endif
