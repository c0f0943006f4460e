/* The hub's side of the host-sequencer protocol: queries by index,
   automation and modulation input with ramps, the 32-byte automation
   output record, automation and device state, remote objects and file
   references, and the typed calls for the messages that take doubles.
   Every bridge call holds the bridge lock and reads the current set once;
   the host may call from its own thread, where only the ramp arithmetic
   and the deferred output of the records run. */
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "kernel/objects/live_objects.h"
#include "params/hub_private.h"

using namespace zek_params;

// Both structs leave here as raw memory, the record through the buffer's "write" and the event as
// notification data, so a reordered or widened field must fail the build.
static_assert(sizeof(t_param_automation_record) == 32, "the host reads 32 bytes");
static_assert(offsetof(t_param_automation_record, time) == 0, "time stamp at 0");
static_assert(offsetof(t_param_automation_record, index) == 8, "index at 8");
static_assert(offsetof(t_param_automation_record, value) == 12, "value at 12");
static_assert(offsetof(t_param_automation_record, zero) == 16, "zeros from 16");
static_assert(offsetof(t_param_event, time) == 0 && offsetof(t_param_event, index) == 8 &&
                  offsetof(t_param_event, value) == 12 && offsetof(t_param_event, duration) == 16 &&
                  offsetof(t_param_event, extra) == 24 && sizeof(t_param_event) == 32,
              "the automation event is 32 bytes");

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// Logical scheduler time in milliseconds. Ramps run on this clock; the time stamp the host passes
// in only travels on to listeners.
double now_ms() {
  double t = 0;
  clock_getftime(&t);
  return t;
}

// Gate for the exported calls at the end, which take a plain object: anything that is not a hub
// becomes null before a field is read.
t_param_hub *hub_of(t_object *x) { return hub_is(x) ? (t_param_hub *)x : nullptr; }

/* ---- queries ---- */

t_param_object *slot(t_param_hub *x, long i) { return indexed_at(x->current.load(), i); }

// The count comes through current_or_gather, while the queries by index go through slot and read
// the current set as it stands.
void *getparamcount(t_param_hub *x, long *count) {
  if (!count) return nullptr;
  BridgeLock g;
  t_param_hub_objectdata *cur = current_or_gather(x);
  *count = cur ? cur->indexed_count : 0;
  return nullptr;
}

// Success is a null return and failure is -1 cast to a pointer, here and in the queries below. The
// result is cleared before the lookup, so a failed call leaves null and not an old pointer. The
// text belongs to the symbol; the caller must not free it.
void *getparamname(t_param_hub *x, long i, const char **text) {
  if (!text) return (void *)-1;
  *text = nullptr;
  BridgeLock g;
  t_param_object *r = slot(x, i);
  if (!r || !r->parameter_longname) return (void *)-1;
  *text = r->parameter_longname->s_name;
  return nullptr;
}

void *getparamshortname(t_param_hub *x, long i, const char **text) {
  if (!text) return (void *)-1;
  *text = nullptr;
  BridgeLock g;
  t_param_object *r = slot(x, i);
  if (!r || !r->parameter_shortname) return (void *)-1;
  *text = r->parameter_shortname->s_name;
  return nullptr;
}

// The preset -1 stays in place for an index with no parameter.
void *getparamtype(t_param_hub *x, long i, int *type) {
  if (!type) return (void *)-1;
  *type = -1;
  BridgeLock g;
  t_param_object *r = slot(x, i);
  if (!r) return (void *)-1;
  *type = r->parameter_type;
  return nullptr;
}

void *getparamvaluerange(t_param_hub *x, long i, float *lo, float *hi) {
  if (!lo || !hi) return (void *)-1;
  *lo = *hi = 0;
  BridgeLock g;
  t_param_object *r = slot(x, i);
  if (!r) return (void *)-1;
  *lo = (float)range_min(r);
  *hi = (float)range_max(r);
  return nullptr;
}

// Float parameters report their mode as stored, int parameters only mode 4, and other types 0. A
// stored mode of 2 reads as 2 on a float and as 0 on an int.
void *getparammodmode(t_param_hub *x, long i, int *mode) {
  if (!mode) return (void *)-1;
  *mode = 0;
  BridgeLock g;
  t_param_object *r = slot(x, i);
  if (!r) return (void *)-1;
  if (r->parameter_type == PARAM_TYPE_FLOAT) *mode = r->parameter_modmode;
  else if (r->parameter_type == PARAM_TYPE_INT) *mode = r->parameter_modmode == 4 ? 4 : 0;
  return nullptr;
}

void *getparammodrange(t_param_hub *x, long i, float *lo, float *hi) {
  if (!lo || !hi) return (void *)-1;
  *lo = *hi = 0;
  BridgeLock g;
  t_param_object *r = slot(x, i);
  if (!r) return (void *)-1;
  *lo = (float)r->parameter_modmin;
  *hi = (float)r->parameter_modmax;
  return nullptr;
}

// The flag turns 1 for any parameter found, even one without an initial value of its own. The
// value handed back is on the linear scale, converted from the real one.
void *getparamdefault(t_param_hub *x, long i, float *value, int *flag) {
  if (!value || !flag) return (void *)-1;
  *value = 0;
  *flag = 0;
  BridgeLock g;
  t_param_object *r = slot(x, i);
  if (!r) return (void *)-1;
  *flag = 1;
  double v = r->parameter_lval;
  // The first atom of the initial value wins over parameter_lval, but only when initial values are
  // enabled and the array is not empty.
  if (r->parameter_initial_enable && r->initial_value && atomarray_getsize(r->initial_value) > 0) {
    t_atom a;
    atomarray_getindex(r->initial_value, 0, &a);
    v = atom_getfloat(&a);
  }
  *value = (float)param_object_real2linear(r, v);
  return nullptr;
}

void *getparamvaluestring(t_param_hub *x, long i, double value, const char **text) {
  if (!text) return (void *)-1;
  *text = syms().empty->s_name;
  BridgeLock g;
  t_param_object *r = slot(x, i);
  if (!r) return (void *)-1;
  *text = param_object_parameter_string_get(r, value, nullptr);
  return nullptr;
}

// This is the value the automation ramp has reached, not its target. A parameter without an owner
// reads as 0 and still counts as success.
void *getparamvalue(t_param_hub *x, long i, float *value) {
  if (!value) return (void *)-1;
  *value = 0;
  BridgeLock g;
  t_param_object *r = slot(x, i);
  if (!r) return (void *)-1;
  if (r->owner) *value = (float)r->automation.value;
  return nullptr;
}

// Only the given bits change: with state 5 and bits 4, a clear leaves 1 and a set leaves 5. An
// index with no parameter is ignored.
void *paramautomationstate(t_param_hub *x, long i, long bits, long set) {
  BridgeLock g;
  if (t_param_object *r = slot(x, i))
    r->parameter_automation_state = (int32_t)(set ? (r->parameter_automation_state | bits)
                                                  : (r->parameter_automation_state & ~bits));
  return nullptr;
}

// Type picks one of three texts, and other types change nothing. A null text clears the chosen one
// to the empty symbol.
void *assignment_changed(t_param_hub *x, long i, long type, const char *text) {
  BridgeLock g;
  t_param_object *r = slot(x, i);
  if (!r) return nullptr;
  t_symbol *s = text ? S(text) : syms().empty;
  if (type == 1) r->parameter_assignment_text_midi = s;
  else if (type == 2) r->parameter_assignment_text_key = s;
  else if (type == 3) r->parameter_assignment_text_macro = s;
  return nullptr;
}

/* ---- automation and modulation input ---- */

void start_ramp(t_param_ramp &ramp, double v, double t, double duration) {
  // The ramp starts from the value held now, so a new target replaces a running ramp without a
  // jump back. The slope is per millisecond: from 0.2 to 0.8 in 300 ms gives 0.002. With no
  // duration it holds the whole step, 0.6, which also avoids a division by zero. ramp.value is not
  // moved here; that is left to param_object_tick.
  double delta = v - ramp.value;
  double inc = delta == 0 ? 0 : duration == 0 ? delta : delta / duration;
  ramp.remaining = duration;
  ramp.slope = inc;
  ramp.last_time = t;
}

void announce(t_param_object *r, t_symbol *msg, double time, double v, double ramp, double extra) {
  /* no clients, no event: the host's thread stays out of the registry */
  if (r->automation_clients <= 0) return;
  // The event lives on the stack for the length of the notification, so a receiver has to copy
  // what it wants to keep.
  t_param_event e = {time, r->parameter_index, (float)v, ramp, extra};
  object_notify(r, msg, &e);
}

void *setautomationvalue(t_param_hub *x, long i, double value, double time, double ramp, double extra) {
  BridgeLock g;
  t_param_object *r = slot(x, i);
  if (!r) return nullptr;
  double v = param_object_clip_and_step(r, value);
  // While a restore table is set, the clipped value is filed there under the long name. The ramp
  // is not started and listeners hear nothing.
  if (x->restore_table) {
    t_atom a;
    atom_setfloat(&a, v);
    hashtab_store(x->restore_table, r->parameter_longname, (t_object *)atomarray_new(1, &a));
    return nullptr;
  }
  double t = now_ms();
  // The host gives the ramp length in samples: 480 samples at 48000 Hz become 10 ms.
  double duration = ramp * x->ms_per_sample;
  start_ramp(r->automation, v, t, duration);
  // A jump takes effect within this call; a real ramp waits for the next tick.
  if (duration == 0) param_object_tick(r, t, 0);
  // Listeners get the host's own time stamp and the ramp in samples, not the converted
  // milliseconds.
  announce(r, hs().param_automate, time, v, ramp, extra);
  return nullptr;
}

void *setmodulationvalue(t_param_hub *x, long i, double value, double time, double ramp, double extra) {
  BridgeLock g;
  t_param_object *r = slot(x, i);
  // The restore table collects automation values only, so modulation that arrives while it is set
  // is dropped.
  if (!r || x->restore_table) return nullptr;
  double v = param_object_clip_and_step(r, value);
  double t = now_ms();
  double duration = ramp * x->ms_per_sample;
  start_ramp(r->modulation, v, t, duration);
  if (duration == 0) param_object_tick(r, t, 0);
  announce(r, hs().param_modulate, time, value, ramp, extra);
  return nullptr;
}

void *tick(t_param_hub *x) {
  BridgeLock g;
  t_param_hub_objectdata *cur = x->current.load();
  if (!cur || !cur->indexed) return nullptr;
  // One time is read for the whole pass, so ramps started together stay in step however long the
  // loop takes.
  double t = now_ms();
  for (long i = 0; i < cur->indexed_count; i++)
    if (t_param_object *r = cur->indexed[i]) param_object_tick(r, t, 0);
  return nullptr;
}

void *setsr(t_param_hub *x, double rate) {
  BridgeLock g;
  x->sample_rate = (float)rate;
  // At 48000 Hz this is 1/48 ms. A rate of zero or less gives 0, which turns each later ramp into
  // a jump. Ramps already running keep their length, since start_ramp stored it in milliseconds.
  x->ms_per_sample = rate > 0 ? 1.0 / (rate / 1000.0) : 0;
  return nullptr;
}

/* ---- device state ---- */

void *devicestate(t_param_hub *x, long bits, long set) {
  int32_t state = (int32_t)(set ? (x->device_state | bits) : (x->device_state & ~bits));
  // Parameters are notified only on a real change; setting bits that are already set ends here.
  if (state == x->device_state) return nullptr;
  x->device_state = state;
  t_param_hub_objectdata *cur = x->current.load();
  for (long i = 0, n = cur ? linklist_getsize(cur->params) : 0; i < n; i++)
    if (t_object *r = (t_object *)linklist_getindex(cur->params, i))
      object_notify(r, hs().devicestatechanged, (void *)(t_ptr_int)state);
  return nullptr;
}

void *getdevicestate(t_param_hub *x) {
  if (x->plug_device) {
    t_atom result;
    // Seeded with the cached state, so a device that leaves the result untouched does not wipe it.
    // The answer replaces the cache without notifying the parameters, and devicestate then
    // compares against it.
    atom_setlong(&result, x->device_state);
    object_method_typed(x->plug_device, S("getdevicestate"), 0, nullptr, &result);
    x->device_state = (int32_t)atom_getlong(&result);
  }
  return (void *)(t_ptr_int)x->device_state;
}

/* ---- remotes ---- */

t_object *remote_patcher(t_object *remote) {
  // object_obex_lookup returns zero on success, so a nonzero result ends in null, as does an
  // object that has no obex.
  t_object *p = nullptr;
  if (!remote || !object_obex_get(remote) || object_obex_lookup(remote, hs().pound_p, &p)) return nullptr;
  return p;
}

void *getremotecount(t_param_hub *x, long *count) {
  if (!count) return nullptr;
  BridgeLock g;
  t_param_hub_objectdata *cur = x->current.load();
  // A negative count means the remotes were not gathered yet, while 0 is a finished answer and
  // causes no new gather. The set must be loaded again after the swap, because the pointer read
  // before it is out of date.
  if (!cur || cur->remote_count < 0) {
    hub_gather(x, 0);
    hub_swap(x);
    cur = x->current.load();
  }
  *count = cur && cur->remote_count > 0 ? cur->remote_count : 0;
  return nullptr;
}

// The index is the place in the array that hub_gather_remotes sorted, and -1 when the remote is
// not in the current set.
void *getremoteindex(t_param_hub *x, t_object *remote, long *index) {
  if (!index) return nullptr;
  *index = -1;
  BridgeLock g;
  t_param_hub_objectdata *cur = x->current.load();
  for (long i = 0; cur && cur->remotes && i < cur->remote_count; i++)
    if (cur->remotes[i] == remote) *index = i;
  return nullptr;
}

void *resendremotes(t_param_hub *x) {
  t_param_hub_objectdata *cur = x->current.load();
  for (long i = 0; cur && cur->remotes && i < cur->remote_count; i++)
    if (cur->remotes[i]) object_method(cur->remotes[i], hs().relink);
  return nullptr;
}

/* ---- file references ---- */

void *getfilerefcount(t_param_hub *x, long *count) {
  if (!count) return nullptr;
  BridgeLock g;
  t_param_hub_objectdata *cur = x->current.load();
  // Same rule as for remotes: negative means not gathered, and the set is read again after the
  // swap.
  if (!cur || cur->fileref_count < 0) {
    hub_gather(x, 0);
    hub_swap(x);
    cur = x->current.load();
  }
  *count = cur && cur->fileref_count > 0 ? cur->fileref_count : 0;
  return nullptr;
}

// Here i counts within the file reference list; it is not a parameter index. Out of range leaves
// the empty string.
void *getfilerefname(t_param_hub *x, long i, const char **text) {
  if (!text) return nullptr;
  *text = syms().empty->s_name;
  BridgeLock g;
  t_param_hub_objectdata *cur = x->current.load();
  if (!cur || !cur->filerefs || i < 0 || i >= linklist_getsize(cur->filerefs)) return nullptr;
  if (t_param_object *r = (t_param_object *)linklist_getindex(cur->filerefs, i)) *text = r->parameter_longname->s_name;
  return nullptr;
}

t_param_object *fileref_named(t_param_hub *x, t_symbol *name) {
  t_param_hub_objectdata *cur = x->current.load();
  t_object *r = nullptr;
  if (!cur || !cur->filerefs_by_name || hashtab_lookup(cur->filerefs_by_name, name, &r) || !r) return nullptr;
  t_param_object *p = (t_param_object *)r;
  // The table keeps the names from the time of the gather. A parameter renamed since then no
  // longer matches its key and is refused, as is one without an owner, because the callers set an
  // attribute on the owner.
  return p->parameter_longname == name && p->owner ? p : nullptr;
}

void *openfileref(t_param_hub *x, const char *name, const char *displayname, const char *displaypath,
                  const char *path) {
  if (!name) return nullptr;
  t_param_object *r = fileref_named(x, S(name));
  if (!r) return nullptr;
  // All three texts are stored before valueof is set, so whatever the owner runs in response finds
  // them complete.
  r->parameter_fileref_path = S(path ? path : "");
  r->parameter_fileref_displaypath = S(displaypath ? displaypath : "");
  r->parameter_fileref_displayname = S(displayname ? displayname : "");
  object_attr_setsym(r->owner, syms().valueof, r->parameter_fileref_path);
  return nullptr;
}

void *clearfileref(t_param_hub *x, const char *name) {
  if (!name) return nullptr;
  t_param_object *r = fileref_named(x, S(name));
  if (!r) return nullptr;
  // As in openfileref, the record is emptied first and the owner told second.
  r->parameter_fileref_path = r->parameter_fileref_displaypath = r->parameter_fileref_displayname = syms().empty;
  object_attr_setsym(r->owner, syms().valueof, syms().empty);
  return nullptr;
}

/* ---- automation state, after a swap ---- */

/* The plug device may free objects while it answers: the hub and each
   record are found again by their weak handles before every step. */
struct StateRun {
  zek::LiveRef hub;
  std::vector<zek::LiveRef> records;
};

void gather_automation_state(t_param_hub *hub, t_symbol *, short, t_atom *) {
  StateRun *run = (StateRun *)hub->pending_state;
  // Detached before anything else: the device may cause another request while it answers, and that
  // one must find no pending run. It then builds its own and queues its own call, and
  // hub_drop_automation_state cannot delete the run in use here.
  hub->pending_state = nullptr;
  if (!run) return;
  t_param_hub *x = (t_param_hub *)run->hub.get();
  t_object *device = nullptr;
  // The device is looked up through the first record. If that record is gone, no state is read and
  // the run is only freed.
  t_param_object *first = x && !run->records.empty() ? (t_param_object *)run->records[0].get() : nullptr;
  if (first) object_parameter_getplugdevice((t_object *)first, &device);
  for (size_t i = 0; device && i < run->records.size(); i++) {
    if (!run->hub.get()) break;
    t_param_object *r = (t_param_object *)run->records[i].get();
    // One vanished record ends the run, and the records after it keep the state they had.
    if (!r) break;
    t_atom arg, result;
    // The record's own index is sent, not i, because empty slots were left out when the run was
    // built and the two can differ.
    atom_setlong(&arg, r->parameter_index);
    // Preset to a symbol so that a call without an answer is not taken for a number; any result
    // that is not a long sets the state to 0.
    atom_setsym(&result, syms().empty);
    object_method_typed(device, hs().getparameterstate, 1, &arg, &result);
    // The pointer from before the call may be dead by now, so it is fetched again before the
    // write.
    r = (t_param_object *)run->records[i].get();
    if (!run->hub.get() || !r) break;
    r->parameter_automation_state = atom_gettype(&result) == ATOM_LONG ? (int32_t)atom_getlong(&result) : 0;
  }
  delete run;
}

}  // namespace

namespace zek_params {

void hub_queue_automation_state(t_param_hub *x) {
  t_param_hub_objectdata *cur = x->current.load();
  if (!cur || !cur->indexed || cur->indexed_count <= 0) return;
  // Has to be read before the drop, which clears the pointer. If a call is already waiting, only
  // its run is replaced, so several swaps in a row cost one pass over the newest set.
  bool queued = x->pending_state != nullptr;
  hub_drop_automation_state(x);
  StateRun *run = new StateRun;
  run->hub.set(x);
  for (long i = 0; i < cur->indexed_count; i++)
    if (cur->indexed[i]) {
      zek::LiveRef ref;
      ref.set(cur->indexed[i]);
      run->records.push_back(ref);
    }
  x->pending_state = run;
  /* the queue forgets calls to a freed hub; the hub frees a run it never made */
  if (!queued) defer_low(x, (method)gather_automation_state, nullptr, 0, nullptr);
}

void hub_drop_automation_state(t_param_hub *x) {
  // The cast lets delete run the destructors of the weak handles. Deleting null is harmless, so no
  // check is needed.
  delete (StateRun *)x->pending_state;
  x->pending_state = nullptr;
}

// Returns 0 once the record is written, and -1 without a plug interface, with an index outside the
// current set, without an output buffer or when the buffer is full.
long hub_create_param_automation(t_param_hub *x, t_param_object *r) {
  if (!x->plug_interface) return -1;
  t_param_hub_objectdata *cur = x->current.load();
  if (!cur || r->parameter_index < 0 || r->parameter_index >= cur->indexed_count) return -1;
  // Taken before the calls into the plug interface, so the record carries the value as it was on
  // entry.
  float value = (float)r->automation.value;
  t_object *buffer = (t_object *)object_method(x->plug_interface, S("automationoutput"));
  if (!buffer) return -1;
  // Zeroing the whole record fills the bytes from 16 on, and leaves the time at 0 when there is no
  // audio buffer to ask.
  t_param_automation_record rec = {};
  if (t_object *audio = (t_object *)object_method(x->plug_interface, S("audiobuffer"))) {
    double stamp = 0;
    object_method(audio, S("server_gettimestamp"), &stamp);
    rec.time = stamp;
  }
  rec.index = r->parameter_index;
  rec.value = value;
  if (!object_method(buffer, S("write"), (long)1, (long)1, &rec)) {
    printf("create_param_automation: parambuffer is full!\n");
    return -1;
  }
  return 0;
}

void hub_fileref_changed(t_param_hub *x, t_symbol *longname, t_symbol *path) {
  t_param_hub_objectdata *cur = x->current.load();
  t_object *r = nullptr;
  if (!cur || !cur->filerefs_by_name || hashtab_lookup(cur->filerefs_by_name, longname, &r) || !r) return;
  // A stale table entry, whose parameter has been renamed since the gather, is not reported to the
  // device.
  if (((t_param_object *)r)->parameter_longname != longname || !x->plug_device) return;
  t_atom av[2];
  atom_setsym(av, longname);
  atom_setsym(av + 1, path ? path : syms().empty);
  t_atom result;
  object_method_typed(x->plug_device, S("fileref_changed"), 2, av, &result);
}

// With flag set and an earlier set at hand, remotes in the owner's own patcher are carried over
// from that set, and the table supplies only those in other patchers. Otherwise the table supplies
// them all.
void hub_gather_remotes(t_param_hub *x, t_param_hub_objectdata *target, long flag) {
  // The count stays 0 until the array is filled, so a failed allocation leaves a valid empty set
  // and not a count without an array.
  target->remote_count = 0;
  t_hashtab *table = nullptr;
  if (x->owner && object_obex_get(x->owner)) object_obex_lookup(x->owner, hs().remote_hash, (t_object **)&table);
  std::vector<t_object *> found;
  t_param_hub_objectdata *cur = x->current.load();
  t_linklist *all = nullptr;
  if (table && object_valid(table)) {
    all = linklist_new();
    // The list only refers to the remotes and does not own them.
    linklist_flags(all, OBJ_FLAG_REF);
    object_method(table, S("tolinklist"), all);
  }
  if (flag && cur && cur->remotes) {
    for (long i = 0; i < cur->remote_count; i++)
      if (cur->remotes[i] && remote_patcher(cur->remotes[i]) == x->owner) found.push_back(cur->remotes[i]);
    for (long i = 0, n = all ? linklist_getsize(all) : 0; i < n; i++) {
      t_object *o = (t_object *)linklist_getindex(all, i);
      if (o && remote_patcher(o) != x->owner) found.push_back(o);
    }
  } else {
    for (long i = 0, n = all ? linklist_getsize(all) : 0; i < n; i++)
      if (t_object *o = (t_object *)linklist_getindex(all, i)) found.push_back(o);
  }
  // Frees the list alone; the remotes collected in found stay alive.
  if (all) linklist_chuck(all);
  std::vector<std::pair<uint32_t, t_object *>> keyed;
  // The cast to unsigned puts negative indices last: 2, -1, 0 sorts as 0, 2, -1. Remotes with
  // equal indices keep the order in which they were found.
  for (t_object *o : found) keyed.push_back({(uint32_t)object_attr_getlong(o, hs().lastindex), o});
  std::stable_sort(keyed.begin(), keyed.end(), [](auto &a, auto &b) { return a.first < b.first; });
  if (!keyed.empty()) {
    target->remotes = (t_object **)sysmem_newptrclear((long)(keyed.size() * sizeof(t_object *)));
    if (!target->remotes) return;
    for (size_t i = 0; i < keyed.size(); i++) target->remotes[i] = keyed[i].second;
  }
  target->remote_count = (int32_t)keyed.size();
}

// Collects the file parameters twice: by name for open, clear and change calls, and as a list for
// access by index. Placeholders are left out.
void hub_gather_filerefs(t_param_hub_objectdata *target) {
  long n = 0;
  for (long i = 0, size = target->params ? linklist_getsize(target->params) : 0; i < size; i++) {
    t_param_object *r = (t_param_object *)linklist_getindex(target->params, i);
    if (!r || r->parameter_type != PARAM_TYPE_FILE || is_placeholder(r)) continue;
    if (!target->filerefs_by_name) {
      target->filerefs_by_name = hashtab_new(0);
      hashtab_flags(target->filerefs_by_name, OBJ_FLAG_REF);
    }
    hashtab_store(target->filerefs_by_name, r->parameter_longname, (t_object *)r);
    n++;
  }
  if (n > 0) {
    target->filerefs = linklist_new();
    linklist_flags(target->filerefs, OBJ_FLAG_REF);
    object_method(target->filerefs_by_name, S("tolinklist"), target->filerefs);
  }
  // Written even when there are none: the 0 marks the set as gathered, and getfilerefcount does
  // not build it again.
  target->fileref_count = (int32_t)n;
}

void hub_apply_float(t_param_object *r, double v) {
  r->automation.value = v;
  // With the slope at zero, an unfinished ramp has no step left to add to the value just set.
  r->automation.slope = 0;
  // Raised only around the setlval call, so code reached from there can tell that the value is
  // being applied from here.
  r->in_output = 1;
  param_object_parameter_setlval(r, v);
  r->in_output = 0;
}

// The casts drop the argument types, so the compiler will not notice when a signature here and its
// callers drift apart. Change both together.
void hub_add_host_methods(t_class *k) {
  add_untyped(k, {
      {(method)getparamcount, "getparamcount"},
      {(method)getparamname, "getparamname"},
      {(method)getparamshortname, "getparamshortname"},
      {(method)getparamtype, "getparamtype"},
      {(method)getparamvaluerange, "getparamvaluerange"},
      {(method)getparammodmode, "getparammodmode"},
      {(method)getparammodrange, "getparammodrange"},
      {(method)getparamdefault, "getparamdefault"},
      {(method)getparamvaluestring, "getparamvaluestring"},
      {(method)getparamvalue, "getparamvalue"},
      {(method)paramautomationstate, "paramautomationstate"},
      {(method)assignment_changed, "assignment_changed"},
      {(method)setautomationvalue, "setautomationvalue"},
      {(method)setmodulationvalue, "setmodulationvalue"},
      {(method)tick, "tick"},
      {(method)setsr, "setsr"},
      {(method)devicestate, "devicestate"},
      {(method)getdevicestate, "getdevicestate"},
      {(method)getremotecount, "getremotecount"},
      {(method)getremoteindex, "getremoteindex"},
      {(method)resendremotes, "resendremotes"},
      {(method)getfilerefcount, "getfilerefcount"},
      {(method)getfilerefname, "getfilerefname"},
      {(method)openfileref, "openfileref"},
      {(method)clearfileref, "clearfileref"},
  });
}

}  // namespace zek_params

/* The owner side: a value set through "valueof" enters as automation
   input without a ramp, and the host hears of it. */
extern "C" void param_hub_automate_from_owner(t_object *hubobj, t_param_object *r, double v, double t) {
  t_param_hub *x = hub_of(hubobj);
  if (!x || !r) return;
  BridgeLock g;
  // The value goes in as given, without the clipping and stepping that host input gets. The zero
  // length makes the tick below apply it at once.
  start_ramp(r->automation, v, t, 0);
  param_object_tick(r, t, 0);
  announce(r, hs().param_automate, t, v, 0, 0);
}

// The result is dropped, so the owner does not learn when the record could not be written.
extern "C" void param_hub_record_change(t_object *hubobj, t_param_object *r) {
  if (t_param_hub *x = hub_of(hubobj)) hub_create_param_automation(x, r);
}

extern "C" void param_hub_fileref_changed(t_object *hubobj, t_symbol *longname, t_symbol *path) {
  if (t_param_hub *x = hub_of(hubobj)) hub_fileref_changed(x, longname, path);
}

extern "C" t_zek_err param_hub_setsr(t_object *hub, double rate) {
  t_param_hub *x = hub_of(hub);
  if (!x) return -1;
  setsr(x, rate);
  return 0;
}

// The full prototype passes the doubles as doubles, which an untyped message call cannot promise.
// The -1 means only that the object is no hub; an index with no parameter still returns 0.
extern "C" t_zek_err param_hub_setautomationvalue(t_object *hub, long index, double value, double time,
                                                  double ramp, double extra) {
  t_param_hub *x = hub_of(hub);
  if (!x) return -1;
  setautomationvalue(x, index, value, time, ramp, extra);
  return 0;
}

extern "C" t_zek_err param_hub_setmodulationvalue(t_object *hub, long index, double value, double time,
                                                  double ramp, double extra) {
  t_param_hub *x = hub_of(hub);
  if (!x) return -1;
  setmodulationvalue(x, index, value, time, ramp, extra);
  return 0;
}

extern "C" t_zek_err param_hub_getparamvaluestring(t_object *hub, long index, double value, const char **text) {
  t_param_hub *x = hub_of(hub);
  if (!x) {
    // Even without a hub the caller gets a readable empty string.
    if (text) *text = "";
    return -1;
  }
  // The error code comes back inside a pointer and is narrowed through an integer of pointer size.
  return (t_zek_err)(t_ptr_int)getparamvaluestring(x, index, value, text);
}

extern "C" t_zek_err param_hub_tick(t_object *hub) {
  t_param_hub *x = hub_of(hub);
  if (!x) return -1;
  tick(x);
  return 0;
}
