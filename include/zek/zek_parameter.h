/* Parameters: the object-side API through which a box class takes part in
   the parameter system (its record, the "parameter_enable" mode switch,
   the "valueof" attribute and the value functions).  Main thread, except
   the default dispatchers and the value functions, which run on the
   thread that sends to the object.
   Defined in libzekhost. */
#ifndef ZEK_PARAMETER_H
#define ZEK_PARAMETER_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

struct _dictionary;

/* class_parameter_addmethod flags */
enum {
  PARAM_FLAG_PRE = 1,
  PARAM_FLAG_POST = 2,
  PARAM_FLAG_DISPATCHER = 4,
  PARAM_FLAG_ISDISPATCHER = 0x8000
};

/* Filled by object_parameter_notify: info code (-1 when nothing was
   recognised) and the attribute's value, allocated for the caller. */
typedef struct _parameter_notify_data {
  int32_t type;
  int32_t ac;
  t_atom *av;
} t_parameter_notify_data;

/* The automation and modulation events the hub hands to a record. */
typedef struct _param_event {
  double time;
  int32_t index;
  float value;
  double duration;
  double extra;
} t_param_event;

/* Registers the parameter record and hub classes; once, at start-up
   (each is also made on first use). */
ZEK_API void parameter_init(void);

/* Class side. */
ZEK_API t_zek_err class_parameter_init(t_class *c);
ZEK_API t_zek_err class_parameter_addmethod(t_class *c, method m, const char *name, long flags, ...);
ZEK_API t_zek_err parameter_default_int(t_object *x, t_atom_long n);
ZEK_API t_zek_err parameter_default_float(t_object *x, double f);
ZEK_API t_zek_err parameter_default_anything(t_object *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err parameter_default_bang(t_object *x);

/* Instance side. */
ZEK_API t_zek_err object_parameter_init(t_object *x, long type);
ZEK_API t_zek_err object_parameter_dictionary_process(t_object *x, struct _dictionary *d);
ZEK_API t_zek_err object_parameter_free(t_object *x);
ZEK_API long object_parameter_notify(t_object *x, t_symbol *s, t_symbol *msg, void *sender, void *data,
                                     t_parameter_notify_data *pnd);
ZEK_API t_zek_err object_parameter_getinfo(t_object *x, long code, long *ac, t_atom **av);
ZEK_API t_zek_err object_parameter_setinfo(t_object *x, long code, long ac, t_atom *av);
ZEK_API t_zek_err object_parameter_current_to_initial(t_object *x);
ZEK_API long object_parameter_is_initialized(t_object *x);
ZEK_API long object_parameter_is_automated(t_object *x);

/* Values.  code: 0 set by distance, 1 by real value, 2 read, 3 and 4 as 0
   and 1 without writing back; source 0 linear, 1 automation; form 0
   distance, 1 as is, 2 real. */
ZEK_API t_zek_err object_parameter_value_set(t_object *x, long code, double *distance, double *real, long report);
ZEK_API t_zek_err object_parameter_value_get(t_object *x, long source, long form, double *out);
ZEK_API t_zek_err object_parameter_value_getvalueof(t_object *x, long *ac, t_atom **av);
ZEK_API t_zek_err object_parameter_value_setvalueof(t_object *x, long ac, t_atom *av, long report);
ZEK_API t_zek_err object_parameter_value_setvalueof_nonotify(t_object *x, long ac, t_atom *av, long report);
ZEK_API t_zek_err object_parameter_value_changed(t_object *x, long report);
ZEK_API t_zek_err object_parameter_value_changed_nonotify(t_object *x, long report);

ZEK_EXTERN_C_END

#endif
