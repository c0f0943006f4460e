/* The parameter record and what the parameter modules share: the record's
   layout, its value maths and output steps, registration and the hub
   shell.  Main thread, except the output steps (see param_values.cpp). */
#ifndef ZEK_PARAMS_PARAM_PRIVATE_H
#define ZEK_PARAMS_PARAM_PRIVATE_H

#include <cstdint>
#include <initializer_list>

#include "zek/zek.h"
#include "zek/zek_parameter.h"
#include "params/params.h"

/* One ramp: automation or modulation. */
struct t_param_ramp {
  double value;
  double slope;     /* units per ms; 0 when no ramp runs */
  double last_time; /* scheduler ms of the last step */
  double remaining; /* ms left */
};

enum { PARAM_TYPE_FLOAT = 0, PARAM_TYPE_INT, PARAM_TYPE_ENUM, PARAM_TYPE_BLOB, PARAM_TYPE_FILE };
enum { PARAM_VIS_AUTOMATED = 0, PARAM_VIS_STORED = 1, PARAM_VIS_HIDDEN = 2 };
enum { PARAM_BOGUS_ACTIVE = 0, PARAM_BOGUS_OFF = 1, PARAM_BOGUS_FREED = 2, PARAM_BOGUS_REPLACED = 3 };
enum { PARAM_TEXT_SIZE = 256 };

/* "valueof_setting": the guard word of the value chain */
enum { VALUEOF_IDLE = 0, VALUEOF_AUTOMATING = 1, VALUEOF_WRITING = 2, VALUEOF_TO_OWNER = 3 };

typedef struct _param_object {
  t_object ob;
  t_object *owner;
  char enabled;
  int32_t parameter_type;
  int32_t parameter_order;
  int32_t parameter_index;
  char parameter_linknames;
  t_symbol *parameter_longname;
  t_symbol *parameter_shortname;
  double parameter_mmin;
  double parameter_mmax;
  t_atom *enum_items;
  int32_t enum_count;
  double parameter_lmin;
  double parameter_lmax;
  double parameter_lval;
  t_atomarray *stored_value;
  int32_t parameter_modmode;
  double parameter_modmin;
  double parameter_modmax;
  char parameter_initial_enable;
  t_atomarray *initial_value;
  char initial_applied;
  int32_t parameter_unitstyle;
  double parameter_exponent;
  int32_t parameter_steps;
  double parameter_tempogate;
  char parameter_defer;
  t_symbol *parameter_units;
  t_symbol *parameter_info;
  t_object *attached_patcher;
  t_symbol *registry_name;
  t_qelem *load_task;
  int32_t parameter_bogus;
  char text_buffer[PARAM_TEXT_SIZE];
  char initialized;
  char parameter_focus;
  t_symbol *parameter_annotation_name;
  char parameter_invisible;
  char no_writeback;
  double pending_value;
  char in_output;
  char renaming_box;
  t_param_ramp automation;
  t_param_ramp modulation;
  int32_t parameter_automation_state;
  char parameter_dirty;
  t_symbol *parameter_assignment_text_midi;
  t_symbol *parameter_assignment_text_key;
  t_symbol *parameter_assignment_text_macro;
  int32_t parameter_learning_mode;
  t_symbol *parameter_fileref_path;
  t_symbol *parameter_fileref_displaypath;
  t_symbol *parameter_fileref_displayname;
  t_symbol *saved_boxpath;
  char read_only;
  char report_change;
  t_object *valueof_attribute;
  double last_output_time;
  t_clock *rate_clock;
  t_qelem *defer_task;
  int32_t automation_clients;
} t_param_object;

extern "C" {
t_class *param_object_class(void);

/* value maths (record, double -> double) */
double param_object_clip_and_step(t_param_object *x, double v);
double param_object_linear2real(t_param_object *x, double v);
double param_object_real2linear(t_param_object *x, double v);
double param_object_distance2real(t_param_object *x, double v);
double param_object_real2distance(t_param_object *x, double v);
/* output steps */
void param_object_tick(t_param_object *x, double t, long force);
void param_object_deferq(t_param_object *x);
void param_object_slclock(t_param_object *x);
void param_object_parameter_setlval(t_param_object *x, double lval);
void param_object_set_automation_value(t_param_object *x, double lval);

/* registration and naming */
t_symbol *param_object_patcher_to_hashtab_name(t_object *patcher);
t_object *param_object_toplevelpatcher(t_param_object *x);
t_symbol *param_object_get_boxpath(t_param_object *x);
void param_object_loadfn(t_param_object *x);
void param_object_bogusify(t_param_object *x, t_object *sender);
/* the "parameter_path" text of the owner's box */
t_symbol *param_object_get_parameter_path(t_param_object *x);

t_param_object *object_parameter_getparameter(t_object *valueof_attr);
/* the copy used when a record takes a bogus one's place */
void param_object_copy(t_param_object *from, t_param_object *to);
/* atoms for storing: strings to symbols, dictionaries cloned */
void parameter_atom_fix_strings(t_atom *src, t_atom *dst, long free_strings);

/* the hub */
t_class *param_hub_class(void);
long param_hub_has_gathered(t_object *hub);
/* the owner side's value as automation input without a ramp, and the record for the host */
void param_hub_automate_from_owner(t_object *hub, t_param_object *r, double v, double t);
void param_hub_record_change(t_object *hub, t_param_object *r);
void param_hub_fileref_changed(t_object *hub, t_symbol *longname, t_symbol *path);

/* the debug listing and the box that asks for it */
void param_hub_print(t_object *hub);
void param_tester_initclass(void);
void param_global_initclass(void);

/* value text */
char *param_object_parameter_string_get(t_param_object *x, double value, char **text);
void param_object_parameter_valuetostring(t_param_object *x, double value, char *buf, long size);
/* device hooks */
void param_object_get_automation_state(t_param_object *x);
}

namespace zek_params {
/* the record of an object (its "_parameter" entry), or null */
t_param_object *record_of(t_object *x);
/* the box that holds the owner (the owner itself for a user-interface box) */
t_object *owner_box(t_object *owner);
/* the owner's patcher */
t_object *owner_patcher(t_object *owner);
/* stores the linear value: clipped, stepped, whole for Int and Enum */
void store_lval(t_param_object *x, double v);
/* the real value now in the owner's "valueof", as a double */
double read_valueof(t_param_object *x);
/* keeps the value atoms as the stored value where the rules say so */
void keep_stored_value(t_param_object *x, long ac, t_atom *av);
/* the "valueof_setting" word of the owner's valueof attribute */
long valueof_state(t_param_object *x);
void set_valueof_state(t_param_object *x, long s);
/* the effective range */
double range_min(t_param_object *x);
double range_max(t_param_object *x);
bool is_numeric(t_param_object *x);
/* saturating conversions: NaN gives lo */
int32_t sat_int32(double v);
/* half away from zero */
double round_half_away(double v);
/* attribute-attribute helpers on any object's attribute */
long meta_get_long(t_object *attr, const char *meta, long dflt);
void meta_set_long(t_object *attr, const char *meta, long v);
void meta_set_text(t_object *attr, const char *meta, const char *text);
/* "disabled" of a forwarding attribute and of the owner's dummy */
void set_owner_disabled(t_param_object *x, const char *name, long disabled);
/* owner-side: type-rule disabling and enumenabled, after a change */
void apply_type_rules_to_owner(t_param_object *x);
/* the installed "valueof" and the dummies */
t_zek_err object_parameter_enable(t_object *x, t_param_object *r);
void make_dummies(t_object *x, t_param_object *r);
void remove_dummies(t_object *x);
/* adds untyped methods, as every parameter class takes its messages */
struct Untyped {
  method m;
  const char *name;
};
void add_untyped(t_class *c, std::initializer_list<Untyped> methods);
/* the symbols the modules share */
struct Syms {
  t_symbol *valueof, *valueof_setting, *parameter_enable, *_parameter, *parameter_lval, *parameter_mval,
      *attr_modified, *nobox, *box, *empty, *parameter_owner, *disabled, *enumenabled, *free, *pound_p, *pound_b,
      *pound_d, *parameter, *parameter_hub, *parameter_hash, *getnamesforboxpath, *substitute_curdata;
};
const Syms &syms();
}  // namespace zek_params

#endif
