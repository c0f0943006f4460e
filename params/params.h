/* What the rest of the host asks of the parameter system: the hub of a
   top-level patcher and whether an object is in parameter mode.  Main
   thread. */
#ifndef ZEK_PARAMS_PARAMS_H
#define ZEK_PARAMS_PARAMS_H

#include "zek/zek.h"

extern "C" {
/* The top-level patcher's hub; with create, made (with its tables) when
   missing; null otherwise. */
t_object *parameter_get_hub_for_patcher(t_object *patcher, long create);
/* The hub of an object's top-level patcher; never made. */
t_object *object_parameter_get_hub(t_object *x);
/* True when parameter mode is on and the object has its record. */
long object_parameter_is_parameter(t_object *x);
/* True while the hub restores values. */
long param_hub_is_restoring(t_object *hub);
t_object *param_hub_owner_get(t_object *hub);
}

#endif
