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
/* One line to standard output as the headless console writes it. */
ZEK_API void zek_console_writeline(t_object *obj, long kind, const char *text);
}

#endif
