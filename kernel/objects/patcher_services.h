/* Private: what the kernel needs of the patcher model and its views, as a
   table the patcher subsystem fills in.  Until it does, every answer is
   "none": no top patcher, no view. */
#ifndef ZEK_KERNEL_PATCHER_SERVICES_H
#define ZEK_KERNEL_PATCHER_SERVICES_H

#include "zek/zek.h"

extern "C" {
typedef struct zek_patcher_services {
  /* the top-level patcher of a patcher, or null */
  t_object *(*get_toppatcher)(t_object *patcher);
  /* the disabled-outlets byte of a top-level patcher record */
  char (*get_outletsdisabled)(t_object *toppatcher);
  void (*set_outletsdisabled)(t_object *toppatcher, char state);
  /* shows text in the patcher's view attached to listener, which gets
     "errordismissed" when the user clears it; main thread only */
  void (*error_obtrusive_owner)(t_object *patcher, t_object *obj, const char *text,
                                t_object *listener, long flags);
  /* a box's scripting name */
  t_symbol *(*box_get_varname)(t_object *box);
} t_zek_patcher_services;

/* null restores the "none" answers. */
ZEK_API void zek_patcher_services_set(const t_zek_patcher_services *services);
ZEK_API const t_zek_patcher_services *zek_patcher_services(void);
/* A top-level patcher is being freed: the overflow message waiting for it,
   or shown in its view, goes with it.  Main thread. */
ZEK_API void zek_patcher_services_patcherfreed(t_object *toppatcher);
}

#endif
