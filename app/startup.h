/* The start-up and shutdown sequences as step tables: each step names the
   function it calls; a step whose module is not linked is absent and
   skipped.  zek_kernel_init runs the kernel's steps of the start-up table
   (what runs without the shell), zek_startup runs all of them. */
#ifndef ZEK_APP_STARTUP_H
#define ZEK_APP_STARTUP_H

#include "zek/zek.h"

ZEK_EXTERN_C_BEGIN

typedef struct zek_step {
  short zs_number;       /* 1-based, in the order the steps run */
  const char *zs_name;   /* the function the step calls */
  void (*zs_run)(void);
  char zs_kernel;        /* part of zek_kernel_init */
  const void *zs_target; /* the called function; null when it is not linked */
} t_zek_step;

enum { ZEK_STARTUP_STEPS = 52, ZEK_SHUTDOWN_STEPS = 18 };

ZEK_API const t_zek_step *zek_startup_steps(long *count);
ZEK_API const t_zek_step *zek_shutdown_steps(long *count);

/* Told of every step before it runs (present or not); phase is "startup"
   or "shutdown".  One observer; null removes it. */
typedef void (*zek_step_observer)(const char *phase, const t_zek_step *step, void *arg);
ZEK_API void zek_steps_setobserver(zek_step_observer fn, void *arg);

/* Returns 0: start-up has no failure path.  Runs once. */
ZEK_API long zek_startup(void);
/* Does not return: the last step flushes the output and ends the process. */
ZEK_API void zek_shutdown(void) __attribute__((noreturn));

ZEK_EXTERN_C_END

/* The status the shutdown ends the process with (0 unless set). */
#ifdef __cplusplus
extern "C"
#endif
void zek_setexitstatus(int status);

#endif
