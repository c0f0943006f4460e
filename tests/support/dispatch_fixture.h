/* Test fixture: a class whose methods cover every argument kind and
   record what arrived.  Built into the tests and, alone against the
   public header, into a plug-in. */
#ifndef ZEK_TESTS_DISPATCH_FIXTURE_H
#define ZEK_TESTS_DISPATCH_FIXTURE_H

#include "zek/zek.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  char kind; /* 'l' long, 'f' double, 's' symbol, 'o' object, 'n' count, 'v' atoms */
  long l;
  double f;
  void *p;
} zfx_arg;

typedef struct {
  const char *method; /* last method called, or 0 */
  int calls;
  int n;
  zfx_arg args[8];
} zfx_record;

#ifndef ZFX_SETUP
#define ZFX_SETUP zfx_setup
#endif

/* Makes and registers (in "nobox") the fixture class under classname;
   returns the record every method writes. */
__attribute__((visibility("default"))) zfx_record *ZFX_SETUP(const char *classname);

#ifdef __cplusplus
}
#endif

#endif
