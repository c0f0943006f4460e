/* The parameter hub of a top-level patcher, as far as registration needs
   it: creation with its two data sets empty, the lookup of the bridge
   objects, and the shutdown with the patcher, which takes the parameter
   tables and the records they hold with it.  The host protocol, gathering
   and saving come later; until then "getnamesforboxpath" answers null and
   no restore is ever under way.  Also the start-up registration of the
   parameter classes.  Main thread. */
#include "params/param_private.h"

using namespace zek_params;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

struct t_param_hub_objectdata {
  t_linklist *params;
  t_object **indexed;
  int32_t indexed_count;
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
  t_param_hub_objectdata sets[2];
  t_param_hub_objectdata *current;
  t_object *plug_interface;
  t_object *plug_device;
  t_hashtab *restore_table;
  void *blob_out;
  void *blob_copy;
  float sample_rate;
  double ms_per_sample;
  t_object *saved_names;
  t_object *focused;
  char applying;
  int32_t device_state;
  char freeing_with_owner;
};

void data_init(t_param_hub_objectdata &d) {
  d = t_param_hub_objectdata{};
  d.indexed_count = d.remote_count = d.fileref_count = -1;
}

t_object *obex_entry(t_object *p, const char *key) {
  t_object *v = nullptr;
  if (!object_obex_get(p) || object_obex_lookup(p, S(key), &v)) return nullptr;
  return v;
}

void *param_hub_new(t_object *patcher) {
  t_param_hub *x = (t_param_hub *)object_alloc(param_hub_class());
  if (!x) return nullptr;
  x->owner = patcher;
  if (patcher) object_attach_byptr_register(x, patcher, syms().nobox);
  data_init(x->sets[0]);
  data_init(x->sets[1]);
  if (patcher) {
    x->plug_interface = obex_entry(patcher, "##pluginterface##");
    x->plug_device = obex_entry(patcher, "##plugdevice##");
    t_symbol *name = param_object_patcher_to_hashtab_name(patcher);
    if (object_findregistered(syms().parameter, name)) object_attach(syms().parameter, name, x);
  }
  return x;
}

void param_hub_free(t_param_hub *x) {
  if (x->owner) object_detach_byptr(x, x->owner);
  x->owner = nullptr;
}

/* The patcher goes: its tables go with it, and the records they own. */
void shutdown(t_param_hub *x) {
  t_object *owner = x->owner;
  x->freeing_with_owner = owner && jpatcher_get_toppatcher(owner) == owner;
  object_detach_byptr(x, owner);
  object_obex_chuck(owner, syms().parameter_hub);
  t_symbol *name = param_object_patcher_to_hashtab_name(owner);
  if (t_hashtab *names = (t_hashtab *)object_findregistered(syms().parameter, name)) {
    object_detach(syms().parameter, name, x);
    long n = 0;
    t_symbol **keys = nullptr;
    if (hashtab_getkeys(names, &n, &keys) == 0 && keys) {
      for (long i = 0; i < n; i++) {
        t_object *r = nullptr;
        if (hashtab_lookup(names, keys[i], &r) == 0 && r) ((t_param_object *)r)->registry_name = syms().empty;
      }
      sysmem_freeptr(keys);
    }
    object_unregister(names);
    object_obex_chuck(owner, syms().parameter_hash);
    object_free(names);
  }
  if (t_object *records = (t_object *)name->s_thing) {
    name->s_thing = nullptr;
    if (object_valid(records)) object_free(records);
  }
  x->owner = nullptr;
  object_free(x);
}

/* The patcher's own going carries no data; a box it lets go carries the box. */
void param_hub_notify(t_param_hub *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  if (msg == syms().free && sender && sender == x->owner && !data) shutdown(x);
}

void *param_hub_getnamesforboxpath(t_param_hub *, t_symbol *) { return nullptr; }

}  // namespace

extern "C" t_class *param_hub_class(void) {
  static t_class *c = [] {
    t_class *k = class_new("param_hub", (method)param_hub_new, (method)param_hub_free, (long)sizeof(t_param_hub),
                           nullptr, ATOM_UNTYPED, 0);
    class_addmethod(k, (method)param_hub_notify, "notify", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)param_hub_getnamesforboxpath, "getnamesforboxpath", ATOM_UNTYPED, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

extern "C" long param_hub_is_restoring(t_object *hub) {
  return hub && object_classname(hub) == S("param_hub") && ((t_param_hub *)hub)->restore_table != nullptr;
}

extern "C" t_object *param_hub_owner_get(t_object *hub) {
  return hub && object_classname(hub) == S("param_hub") ? ((t_param_hub *)hub)->owner : nullptr;
}

extern "C" void parameter_init(void) {
  param_object_class();
  syms();
  param_hub_class();
}
