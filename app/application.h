/* The application object "zekapplication" (nested run loops, the
   event-loop timer) and the toolkit services it stands on, which tests
   replace: the timer, one message dispatch, the application's quit. */
#ifndef ZEK_APP_APPLICATION_H
#define ZEK_APP_APPLICATION_H

#include "zek/zek.h"

ZEK_EXTERN_C_BEGIN

typedef struct zek_app_platform {
  /* a repeating timer on the main loop running zek_tick: first after
     first_ms, then every interval_ms; answers its reference */
  void *(*timer_install)(double first_ms, double interval_ms);
  void (*timer_remove)(void *timer);
  /* dispatches one toolkit message, waiting for it; 0 when the toolkit's
     loop has ended */
  long (*dispatch)(void);
  /* tells the toolkit application to quit */
  void (*quit)(void);
} t_zek_app_platform;

/* Null goes back to the toolkit's services. */
ZEK_API void zekapplication_setplatform(const t_zek_app_platform *p);

/* Makes the class and its one instance (bound to "zekapplication",
   attached to the zek object) on the first call; answers the instance. */
ZEK_API t_object *zekapplication_new(void);
ZEK_API t_object *zekapplication_get(void);
ZEK_API long zekapplication_depth(t_object *x);
ZEK_API void *zekapplication_timer(t_object *x);
ZEK_API void zekapplication_installtimer(t_object *x);
ZEK_API void zekapplication_removetimer(t_object *x);

/* The tick's calls, replaceable by tests (null restores the real ones). */
typedef struct zek_tick_hooks {
  void (*settime)(void);
  long (*exception_save)(void);
  void (*dequeue)(void);
  void (*sysqelem)(void);
  void (*utils_poll)(void);
  void (*poll)(void);
  void (*autostep)(void);
  long (*intraceloop)(void);
  long (*overdrive)(void);
} t_zek_tick_hooks;
ZEK_API void zek_tick_sethooks(const t_zek_tick_hooks *h);

/* The kept command line (the arguments joined by spaces), or null. */
ZEK_API const char *zek_commandline(void);
/* Opens each argument in turn; "/sms" and the word after it are the
   remote server's. */
ZEK_API void zek_processcommandline(long argc, const char **argv);

/* The program: runs the toolkit application; `started` (or null) runs
   once start-up is over, before the command line is processed. */
ZEK_API int zek_app_main(int argc, char **argv, void (*started)(void));

ZEK_EXTERN_C_END

#endif
