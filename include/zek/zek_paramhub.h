/* The parameter hub as a host sequencer's bridge and a box's owner see it:
   the device hooks, the value text, the automation output record and the
   typed calls for the hub's messages that take doubles.  Main thread,
   except the typed automation calls, which the host may make from its own
   thread.
   Defined in libzekhost. */
#ifndef ZEK_PARAMHUB_H
#define ZEK_PARAMHUB_H

#include "zek_types.h"
#include "zek_parameter.h"

ZEK_EXTERN_C_BEGIN

/* The 32-byte record that reports a user change to the host. */
typedef struct _param_automation_record {
  double time;     /* the host's audio time stamp, 0 without one */
  int32_t index;   /* the parameter's index */
  float value;     /* its automation value */
  char zero[16];
} t_param_automation_record;

/* Device hooks: all do nothing without a plug device. */
ZEK_API void object_parameter_getplugdevice(t_object *x, t_object **device);
ZEK_API long object_parameter_is_plugged(t_object *x);
ZEK_API t_zek_err object_parameter_wants_focus(t_object *x);
ZEK_API void object_parameter_gesture_begin(t_object *x);
ZEK_API void object_parameter_gesture_end(t_object *x);
/* names: 256 symbols, values: 256 words, checks: 256 bytes */
ZEK_API t_zek_err object_parameter_getcontextmenuitems(t_object *box, long *count, t_symbol **names, long *values,
                                                       char *checks);
ZEK_API void object_parameter_contextaction(t_object *box, long item);

/* Value text: 0 and the text (a new 256-byte text through text when it is
   given, which the caller frees); -1 when parameter mode is off. */
ZEK_API t_zek_err object_parameter_string_get(t_object *x, double value, char **text);

/* Typed calls of the hub's messages that take doubles. */
ZEK_API t_zek_err param_hub_setsr(t_object *hub, double rate);
ZEK_API t_zek_err param_hub_setautomationvalue(t_object *hub, long index, double value, double time, double ramp,
                                               double extra);
ZEK_API t_zek_err param_hub_setmodulationvalue(t_object *hub, long index, double value, double time, double ramp,
                                               double extra);
ZEK_API t_zek_err param_hub_getparamvaluestring(t_object *hub, long index, double value, const char **text);
ZEK_API t_zek_err param_hub_tick(t_object *hub);
ZEK_API long param_hub_has_gathered(t_object *hub);

ZEK_EXTERN_C_END

#endif
