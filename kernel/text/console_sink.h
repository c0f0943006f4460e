/* Private: the capture hook of the headless console sink (tests, the
   headless host) and the console window's sink that replaces it. */
#ifndef ZEK_KERNEL_CONSOLE_SINK_H
#define ZEK_KERNEL_CONSOLE_SINK_H

#include "zek/zek.h"
#include <string>

extern "C" {
typedef void (*zek_console_capture_fn)(void *data, t_object *obj, long kind, const char *text);
/* While a capture is installed, lines go to it instead of standard output. */
ZEK_API void zek_console_setcapture(zek_console_capture_fn fn, void *data);
/* The console window's posting sink (null: standard output). */
typedef void (*zek_console_sink_fn)(t_object *obj, long kind, long flags, const char *text);
ZEK_API void zek_console_setsink(zek_console_sink_fn fn);
/* What the console window gives the layers under it; it registers itself
   when its class is made.  Until then there is no window to show and
   nothing queued for one. */
typedef struct zek_console_window {
  void (*show)(void);  /* shows the console window; main thread */
  void (*flush)(void); /* drains what is queued, at quit */
} t_zek_console_window;
/* null: no console window. */
ZEK_API void zek_console_setwindow(const t_zek_console_window *window);
ZEK_API void zek_console_show(void);
ZEK_API void console_flush(void);
/* The name a console line gives its poster: its "postname", else its
   class name, else "" (also for a poster already freed). */
ZEK_API t_symbol *postrow_refname(t_object *obj);
/* One line to standard output as the headless console writes it. */
ZEK_API void zek_console_writeline(t_object *obj, long kind, const char *text);
}

#endif
