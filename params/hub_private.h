/* The parameter hub's record and what its three files share (life cycle
   and gathering, the host protocol, saving).  Data sets are built apart
   and published by one atomic store; a set the host may still read is
   retired and freed at the following swap.  The bridge lock orders the host's calls against the main thread's changes
   to sets and records (see param_hub.cpp). */
#ifndef ZEK_PARAMS_HUB_PRIVATE_H
#define ZEK_PARAMS_HUB_PRIVATE_H

#include <atomic>

#include "params/param_private.h"
#include "zek/zek_paramhub.h"

struct t_param_hub_objectdata {
  t_linklist *params;
  t_param_object **indexed;
  int32_t indexed_count; /* -1: never gathered */
  t_object **remotes;
  int32_t remote_count;
  t_hashtab *filerefs_by_name;
  t_linklist *filerefs;
  int32_t fileref_count;
};

struct t_param_hub {
  t_object ob;
  t_object *owner;
  t_object *window;
  t_param_hub_objectdata *building; /* the spare set that gathering fills */
  std::atomic<t_param_hub_objectdata *> current;
  t_object *plug_interface;
  t_object *plug_device;
  t_hashtab *restore_table;
  char *blob_out;
  char *blob_copy;
  long blob_copy_size;
  float sample_rate;
  double ms_per_sample;
  t_dictionary *saved_names;
  t_object *focused;
  char applying;
  int32_t device_state;
  char freeing_with_owner;
  /* what the last swap and the prunes since let go: freed at the next swap */
  t_param_hub_objectdata *retired;
  t_linklist *retired_records;
  void *pending_state; /* the automation-state run a swap queued */
};

namespace zek_params {

/* The bridge lock: every host call holds it, and so do the main thread's
   gathering, swapping, pruning, registration and the turning of records
   into placeholders.  It is the scheduler's global region, so that it is
   always taken in one order with the region the registry and the clocks
   take (a lock of its own would meet the region the other way round).
   Recursive: a host call may reach the owner, whose notifications come
   back into the hub. */
struct BridgeLock {
  BridgeLock() { critical_enter(nullptr); }
  ~BridgeLock() { critical_exit(nullptr); }
  BridgeLock(const BridgeLock &) = delete;
  BridgeLock &operator=(const BridgeLock &) = delete;
};

bool hub_is(t_object *x);
t_param_hub_objectdata *new_set();
void free_set(t_param_hub_objectdata *d);
/* the record at an index of a set, or null */
t_param_object *indexed_at(t_param_hub_objectdata *d, long i);
/* the current set after gathering with flag 0 and swapping, when there is none */
t_param_hub_objectdata *current_or_gather(t_param_hub *x);
void hub_gather(t_param_hub *x, long flag);
void hub_swap(t_param_hub *x);
bool is_placeholder(t_param_object *r);
bool is_stored_only(t_param_object *r);
t_hashtab *hub_table(t_param_hub *x);

/* host protocol (param_hub_host.cpp) */
void hub_gather_remotes(t_param_hub *x, t_param_hub_objectdata *target, long flag);
void hub_gather_filerefs(t_param_hub_objectdata *target);
void hub_queue_automation_state(t_param_hub *x);
void hub_drop_automation_state(t_param_hub *x);
long hub_create_param_automation(t_param_hub *x, t_param_object *r);
void hub_fileref_changed(t_param_hub *x, t_symbol *longname, t_symbol *path);
void hub_add_host_methods(t_class *c);
/* a record's value set by the hub: no automation record goes out */
void hub_apply_float(t_param_object *r, double v);

/* save and restore (param_hub_save.cpp) */
void hub_add_save_methods(t_class *c);
void hub_free_save_state(t_param_hub *x);

struct Hs {
  t_symbol *getname, *parameter_order, *parameter_lval, *valueof, *blob_changed, *param_add, *param_remove,
      *param_modify, *hashtab_entry_new, *hashtab_entry_free, *pupdate, *free, *pound_p, *deviceselected, *focus,
      *index, *relink, *lastindex, *remote_hash, *remote_class, *getparameterstate, *devicestatechanged,
      *param_automate, *param_modulate;
};
const Hs &hs();

}  // namespace zek_params

#endif
