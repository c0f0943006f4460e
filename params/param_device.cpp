/* Parameter device hooks: what an owner tells the host sequencer's plug
   device (gestures, focus, context-menu items and choices) and the
   automation state it reads back.  Without a plug device, which is the
   case for a patcher opened on its own, every hook does nothing.  Main
   thread. */
#include "params/param_private.h"
#include "zek/zek_paramhub.h"

using namespace zek_params;

namespace {

// Routes each hook from a box or its record to the device object stored on the top patcher, found
// by object_parameter_getplugdevice. Hooks that carry an index need a record besides, and the test
// for one differs: some ask for parameter mode, one for the value attribute. The automation state
// is the one answer read back into the record.
t_symbol *S(const char *s) { return gensym(s); }

t_object *obex_value(t_object *x, t_symbol *key) {
  t_object *v = nullptr;
  if (!x || !object_obex_get(x) || object_obex_lookup(x, key, &v)) return nullptr;
  return v;
}

t_param_object *as_record(t_object *x) {
  return x && object_classname(x) == S("param_object") ? (t_param_object *)x : nullptr;
}

/* parameter mode on and a record: the owner's record */
t_param_object *live_record(t_object *x) {
  // A record passed in directly is accepted without the parameter_enable test; any other object
  // must have the attribute and have it on.
  if (t_param_object *r = as_record(x)) return r;
  if (!x || !object_attr_get(x, syms().parameter_enable) || !object_attr_getlong(x, syms().parameter_enable))
    return nullptr;
  return record_of(x);
}

t_object *box_object(t_object *box) {
  t_object *o = box ? jbox_get_object(box) : nullptr;
  return o ? o : box;
}

}  // namespace

extern "C" void object_parameter_getplugdevice(t_object *x, t_object **device) {
  if (!device) return;
  *device = nullptr;
  // A record is replaced by its owner, whose obex leads to the patcher; with no owner the device
  // stays null.
  if (t_param_object *r = as_record(x)) x = r->owner;
  if (!x) return;
  t_object *p = obex_value(x, syms().pound_p);
  if (!p) return;
  t_object *top = jpatcher_get_toppatcher(p);
  *device = obex_value(top ? top : p, S("##plugdevice##"));
}

extern "C" long object_parameter_is_plugged(t_object *x) {
  t_object *d = nullptr;
  object_parameter_getplugdevice(x, &d);
  return d != nullptr;
}

extern "C" t_zek_err object_parameter_wants_focus(t_object *x) {
  t_param_object *r = live_record(x);
  t_object *hub = r && r->owner ? object_parameter_get_hub(r->owner) : nullptr;
  if (!r || !hub) return -1;
  object_method(hub, S("wantsfocus"), r);
  return 0;
}

extern "C" void object_parameter_gesture_begin(t_object *x) {
  t_object *d = nullptr;
  object_parameter_getplugdevice(x, &d);
  if (d) object_method(d, S("begingesture"));
}

extern "C" void object_parameter_gesture_end(t_object *x) {
  t_object *d = nullptr;
  object_parameter_getplugdevice(x, &d);
  if (d) object_method(d, S("endgesture"));
}

extern "C" t_zek_err object_parameter_getcontextmenuitems(t_object *box, long *count, t_symbol **names,
                                                          long *values, char *checks) {
  // Zeroed before the exits below, so a caller without a device, record or automation sees an
  // empty menu along with the result 0.
  if (count) *count = 0;
  t_object *o = box_object(box);
  t_object *d = nullptr;
  object_parameter_getplugdevice(o, &d);
  t_param_object *r = live_record(o);
  if (!d || !r || !object_parameter_is_automated(o)) return 0;
  object_method(d, S("contextmenu_items"), (long)r->parameter_index, count, names, values, checks);
  return 0;
}

extern "C" void object_parameter_contextaction(t_object *box, long item) {
  t_object *o = box_object(box);
  t_object *d = nullptr;
  object_parameter_getplugdevice(o, &d);
  // Tests for the valueof attribute, where the item query goes through live_record, and so does
  // not need parameter_enable.
  t_param_object *r = o && object_attr_get(o, syms().valueof) ? record_of(o) : nullptr;
  if (d && r) object_method(d, S("contextmenu_action"), (long)r->parameter_index, item);
}

extern "C" void param_object_get_automation_state(t_param_object *x) {
  if (!x || !x->owner || x->parameter_index < 0) return;
  t_object *d = nullptr;
  object_parameter_getplugdevice((t_object *)x, &d);
  if (!d) return;
  t_atom arg, result;
  atom_setlong(&arg, x->parameter_index);
  // Preset to a symbol so that a device which leaves the result alone is read as state 0 instead
  // of as stray data.
  atom_setsym(&result, syms().empty);
  object_method_typed(d, S("getparameterstate"), 1, &arg, &result);
  x->parameter_automation_state = atom_gettype(&result) == ATOM_LONG ? (int32_t)atom_getlong(&result) : 0;
}
