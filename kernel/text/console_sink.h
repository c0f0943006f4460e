/* Private: the capture hook of the headless console sink (tests, the
   headless host). */
#ifndef ZEK_KERNEL_CONSOLE_SINK_H
#define ZEK_KERNEL_CONSOLE_SINK_H

#include "zek/zek.h"
#include <string>

extern "C" {
typedef void (*zek_console_capture_fn)(void *data, t_object *obj, long kind, const char *text);
/* While a capture is installed, lines go to it instead of standard output. */
ZEK_API void zek_console_setcapture(zek_console_capture_fn fn, void *data);
}

#endif
