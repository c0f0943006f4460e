/* statevault: the box class, its attributes and message table, creation,
   the two-step deferred start-up, renaming and freeing.  Messages that
   need the harvested clients re-post themselves (defer_low) while the
   store is loading, so they run after the start step.  The store takes
   no lock; every message runs in the thread that sends it. */
#include "kernel/objects/method_table.h"
#include "plugins/statevault/sv_files.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "plugins/common/ext_common.h"

t_class *statevault_class;

namespace {

t_symbol *S(const char *s) { return gensym(s); }
bool no_name(t_symbol *s) { return !s || !*s->s_name; }

t_outlet *dumpout(t_statevault *x) {
  t_object *o = nullptr;
  object_obex_lookup(x, sv_sym.dumpout, &o);
  return (t_outlet *)o;
}

/* The extension rule: cut at the first ".xml", then the first ".json",
   and append the current format's extension. */
t_symbol *with_extension(t_statevault *x, t_symbol *name) { return statevault_verify_file_extension(x, name); }

void mark_dirty(t_statevault *x) {
  if (x->dirty && x->patcher) jpatcher_set_dirty(x->patcher, 1);
}

SV_DEFERRED(d_store, statevault_store(x, s, ac, av))
SV_DEFERRED(d_delete, statevault_delete(x, s, ac, av))
SV_DEFERRED(d_clear, (void)s; (void)ac; (void)av; statevault_clear(x))
SV_DEFERRED(d_getslotlist, statevault_getslotlist(x, s, ac, av))
SV_DEFERRED(d_getstoredvalue, statevault_getstoredvalue(x, s, ac, av))
SV_DEFERRED(d_setstoredvalue, statevault_setstoredvalue(x, s, ac, av))
SV_DEFERRED(d_setall, statevault_setall(x, s, ac, av))
SV_DEFERRED(d_getcurrent, statevault_getcurrent(x, s, ac, av))
SV_DEFERRED(d_getclientlist, (void)s; (void)ac; (void)av; statevault_getclientlist(x))
SV_DEFERRED(d_priority, statevault_priority(x, s, ac, av))

void m_insert(t_statevault *x, t_atom_long n) { statevault_insert(x, (long)n); }
void m_remove(t_statevault *x, t_atom_long n) { statevault_remove(x, (long)n); }
void m_getslotname(t_statevault *x, t_atom_long n) { statevault_getslotname(x, (long)n); }

/* ---- the start-up ---- */

void apply_name_from_box(t_statevault *x) {
  t_symbol *boxname = pattr_common_jbox_get_varname(x->box);
  if (boxname && pattr_common_derivative_name(x->name, boxname)) {
    x->name = boxname;
    return;
  }
  t_symbol *want = no_name(x->name) ? symbol_unique() : x->name;
  if (object_attr_setsym(x->box, pattr_sym.varname, want)) {
    /* keep the old name and finish the step, so waiting messages run */
    object_error((t_object *)x, "could not change object name");
    return;
  }
  mark_dirty(x);
  if (t_symbol *back = pattr_common_jbox_get_varname(x->box)) x->name = back;
}

void start_step(t_statevault *x) {
  if (!x->loading) return;
  t_object *box = nullptr;
  if (object_obex_lookup(x, pattr_sym.pound_b, &box) == 0 && box) {
    x->box = box;
    object_attach_byptr_register(x, box, pattr_sym.box);
    apply_name_from_box(x);
  }
  x->defaultname = with_extension(x, x->name);
  statevault_harvest_start(x, 1);
  statevault_start_read(x);
  statevault_alias_attach(x);
  sv_windows_refresh(x);
  x->loading = 0;
  pattr_common_bubble((t_object *)x, pattr_sym.pattr_new);
}

void load_step(t_statevault *x) { qelem_set(x->startq); }

void flat_step(t_statevault *x) { object_attr_setchar(x, S("flat"), x->flat); }

/* ---- attributes ---- */

char clip(t_atom *av, long lo, long hi) {
  long v = (long)atom_getlong(av);
  return (char)(v < lo ? lo : v > hi ? hi : v);
}

t_zek_err set_autorestore(t_statevault *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  if (atom_gettype(av) == ATOM_SYMBOL) {
    t_symbol *s = atom_getsym(av);
    if (!no_name(s)) x->defaultname = s;
  } else {
    x->autorestore = atom_getlong(av) != 0;
  }
  return 0;
}

void rebuild_quietly(t_statevault *x) {
  if (x->loading) return;
  char mode = x->outputmode;
  x->outputmode = 0;
  statevault_harvest_start(x, 0);
  x->outputmode = mode;
}

t_zek_err set_greedy(t_statevault *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->greedy = clip(av, 0, 2);
  rebuild_quietly(x);
  return 0;
}

t_zek_err set_subscribemode(t_statevault *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->subscribemode = atom_getlong(av) != 0;
  rebuild_quietly(x);
  return 0;
}

t_zek_err set_flat(t_statevault *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->flat = atom_getlong(av) != 0;
  sv_windows_refresh(x);
  return 0;
}

t_zek_err set_autobinder_vis(t_statevault *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->autobinder_vis = atom_getlong(av) != 0;
  sv_windows_refresh(x);
  return 0;
}

t_zek_err set_changemode(t_statevault *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->changemode = (char)atom_getlong(av);
  x->forcediff = 1;
  return 0;
}

t_zek_err set_autowatch(t_statevault *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->autowatch = (char)atom_getlong(av);
  return 0;
}

t_zek_err statevault_name(t_statevault *x, void *, long ac, t_atom *av) {
  t_symbol *want = ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : sv_sym.empty;
  if (x->box) {
    t_symbol *cur = pattr_common_jbox_get_varname(x->box);
    if (!cur || !pattr_common_derivative_name(want, cur)) {
      if (no_name(want)) want = symbol_unique();
      if (object_attr_setsym(x->box, pattr_sym.varname, want)) {
        object_error((t_object *)x, "could not change object name");
        return -1;
      }
    }
    if (t_symbol *back = pattr_common_jbox_get_varname(x->box)) x->name = back;
  } else {
    x->name = want;
  }
  mark_dirty(x);
  x->defaultname = with_extension(x, x->name);
  sv_windows_refresh(x);
  return 0;
}

/* The window rectangles, kept as x, y, width, height (as the windows
   will keep them) and read and written as left, top, right, bottom. */
double *rect_of(t_statevault *x, void *attr) {
  return x->rects[object_method(attr, S("getname")) == S("storage_rect") ? 1 : 0];
}

t_zek_err rect_get(t_statevault *x, void *attr, long *ac, t_atom **av) {
  const double *r = rect_of(x, attr);
  char alloc = 0;
  if (atom_alloc_array(4, ac, av, &alloc)) return -1;
  atom_setlong(*av, (t_atom_long)r[0]);
  atom_setlong(*av + 1, (t_atom_long)r[1]);
  atom_setlong(*av + 2, (t_atom_long)(r[0] + r[2]));
  atom_setlong(*av + 3, (t_atom_long)(r[1] + r[3]));
  *ac = 4;
  return 0;
}

t_zek_err rect_set(t_statevault *x, void *attr, long ac, t_atom *av) {
  if (ac < 4 || !av) return 0;
  double *r = rect_of(x, attr);
  double l = atom_getfloat(av), t = atom_getfloat(av + 1);
  r[0] = l;
  r[1] = t;
  r[2] = atom_getfloat(av + 2) - l;
  r[3] = atom_getfloat(av + 3) - t;
  return 0;
}

/* ---- untyped methods ---- */

void *m_isgreedy(t_statevault *x) { return (void *)(intptr_t)(x->greedy == 1); }
void *m_true(t_statevault *) { return (void *)1; }
void *m_nothing(t_statevault *) { return nullptr; }
void *m_getp(t_statevault *x) { return x->patcher; }
void *m_getn(t_statevault *x) { return x->name; }
void m_bubble(t_statevault *x) { pattr_common_bubble((t_object *)x, pattr_sym.pattr_new); }

t_zek_err m_getvalueof(t_statevault *x, long *ac, t_atom **av) {
  if (!ac || !av) return -1;
  char alloc = 0;
  t_zek_err err = atom_alloc_array(x->current_count, ac, av, &alloc);
  if (err) return err;
  for (long i = 0; i < x->current_count; i++) (*av)[i] = x->current[i];
  *ac = x->current_count;
  return 0;
}

void *m_getitemlist(t_statevault *x) {
  t_pattritem *top = x->items ? (t_pattritem *)linklist_getindex(x->items, 0) : nullptr;
  return top ? top->children : nullptr;
}

void *m_isusedslot(t_statevault *x, long n) { return (void *)(intptr_t)statevault_isusedslot(x, n); }
void *m_slotname_get(t_statevault *x, long n) { return statevault_slotname_get(x, n); }
void *m_isedited(t_statevault *x) { return (void *)(intptr_t)(x->edited != 0); }

void m_appendtodictionary(t_statevault *x, t_dictionary *d) {
  if (x->loading) start_step(x);
  statevault_appendtodictionary(x, d);
}

void m_notify(t_statevault *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  bool own = sender == (void *)x || (x->box && sender == (void *)x->box);
  if (msg == sv_sym.attr_modified || msg == sv_sym.modified || msg == sv_sym.setvalueof) {
    if (own) {
      t_symbol *attr = data && msg == sv_sym.attr_modified ? (t_symbol *)object_method(data, sv_sym.getname) : nullptr;
      if (attr == pattr_sym.varname && x->box && !x->loading) {
        t_symbol *boxname = pattr_common_jbox_get_varname(x->box);
        if (boxname && boxname != x->name) object_attr_setsym(x, pattr_sym.name, boxname);
      }
      if (attr == sv_sym.parameter_enable) statevault_parameter_switched(x);
      return;
    }
  }
  statevault_client_notify(x, s, msg, sender, data);
}

void m_assist(t_statevault *, void *, long io, long, char *text) {
  strcpy(text, io == 1 ? "int, float, messages" : "dumpout");
}

void m_fileusage(t_statevault *x, t_binbuf *w) {
  if (!no_name(x->filename)) fileusage_addfile(w, 0, x->filename->s_name, x->filepath);
}

/* ---- creation and freeing ---- */

void *statevault_new(t_symbol *, long ac, t_atom *av) {
  t_statevault *x = (t_statevault *)object_alloc(statevault_class);
  if (!x) return nullptr;
  long plain = attr_args_offset((short)ac, av);
  t_symbol *name = plain > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : sv_sym.empty;
  t_symbol *file = plain > 1 && atom_gettype(av + 1) == ATOM_SYMBOL ? atom_getsym(av + 1) : sv_sym.empty;
  x->patcher = pattr_sym.pound_p->s_thing;
  x->box = nullptr;
  x->name = no_name(name) ? symbol_unique() : name;
  object_obex_store(x, sv_sym.dumpout, (t_object *)outlet_new(x, nullptr));
  x->xml = 0;
  x->defaultname = with_extension(x, no_name(file) ? x->name : file);
  x->current_a = x->current_b = x->laststored = -1;
  x->current_count = 1;
  atom_setlong(x->current, -1);
  x->loading = 1;
  x->aliases = hashtab_new(0);
  hashtab_flags(x->aliases, OBJ_FLAG_REF);
  x->lookups = hashtab_new(0);
  x->paths = hashtab_new(0);
  hashtab_flags(x->paths, OBJ_FLAG_REF);
  x->pending_slot = -1;
  x->pending_name = sv_sym.empty;
  x->autorestore = 1;
  x->filename = sv_sym.empty;
  x->savemode = 1;
  x->forcediff = 1;
  x->subscriptions = linklist_new();
  linklist_flags(x->subscriptions, OBJ_FLAG_DATA);
  const double kRects[2][4] = {{50, 50, 400, 500}, {600, 50, 400, 500}};
  memcpy(x->rects, kRects, sizeof kRects);
  x->pending_aliases = new std::vector<std::pair<t_symbol *, t_symbol *>>();
  sv_slots_init(x);
  x->loadq = qelem_new(x, (method)load_step);
  x->startq = qelem_new(x, (method)start_step);
  x->harvestq = qelem_new(x, (method)statevault_harvest_q);
  x->flatq = qelem_new(x, (method)flat_step);
  object_parameter_init((t_object *)x, 3);
  pattr_sym.pound_x->s_thing = (t_object *)x;
  pattr_common_attach_byptr((t_object *)x, (t_object *)x);
  attr_args_process(x, (short)ac, av);
  statevault_jrestore(x, (t_dictionary *)gensym("#D")->s_thing);
  qelem_set(x->loadq);
  return x;
}

void free_qelem(t_qelem *&q) {
  if (!q) return;
  qelem_unset(q);
  qelem_free(q);
  q = nullptr;
}

void statevault_free(t_statevault *x) {
  object_parameter_free((t_object *)x);
  if (x->box) object_detach_byptr(x, x->box);
  object_detach_byptr(x, x);
  free_qelem(x->loadq);
  free_qelem(x->startq);
  free_qelem(x->harvestq);
  free_qelem(x->flatq);
  sv_windows_free(x);
  statevault_tree_free(x);
  sv_slots_free(x);
  object_free(x->aliases);
  object_free(x->paths);
  object_free(x->lookups);
  object_free(x->subscriptions);
  delete x->pending_aliases;
  if (x->paramdict) object_free(x->paramdict);
}

t_object *char_attr(const char *name, long offset, method setter = nullptr) {
  return attr_offset_new(name, S("char"), 0, nullptr, setter, offset);
}

}  // namespace

void sv_out(t_statevault *x, t_symbol *s, long ac, t_atom *av) {
  if (t_outlet *o = dumpout(x)) outlet_anything(o, s, (short)ac, av);
}

void sv_out_long(t_statevault *x, t_symbol *s, long n) {
  t_atom a;
  atom_setlong(&a, n);
  sv_out(x, s, 1, &a);
}

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  ext::common_symbols_init();
  statevault_classes_init();
  pattr_common_init();
  sv_syms_init();

  t_class *c = class_new("statevault", (method)statevault_new, (method)statevault_free, (long)sizeof(t_statevault),
                         nullptr, ATOM_VARIABLE, 0);
  class_obexoffset_set(c, (long)offsetof(t_statevault, obex));

  class_addattr(c, char_attr("autorestore", offsetof(t_statevault, autorestore), (method)set_autorestore));
  t_object *a = char_attr("outputmode", offsetof(t_statevault, outputmode));
  attr_addfilter_clip(a, 0, 4, 1, 1);
  class_addattr(c, a);
  class_addattr(c, char_attr("greedy", offsetof(t_statevault, greedy), (method)set_greedy));
  class_addattr(c, char_attr("flat", offsetof(t_statevault, flat), (method)set_flat));
  class_addattr(c, char_attr("autobinder_vis", offsetof(t_statevault, autobinder_vis), (method)set_autobinder_vis));
  class_addattr(c, attr_offset_new("name", S("symbol"), 0, nullptr, (method)statevault_name,
                                   offsetof(t_statevault, name)));
  class_attr_addattr_parse(c, "name", "invisible", S("long"), 0, "1");
  class_addattr(c, char_attr("savemode", offsetof(t_statevault, savemode)));
  class_addattr(c, char_attr("changemode", offsetof(t_statevault, changemode), (method)set_changemode));
  class_addattr(c, char_attr("notifymode", offsetof(t_statevault, notifymode)));
  class_addattr(c, char_attr("autowatch", offsetof(t_statevault, autowatch), (method)set_autowatch));
  class_addattr(c, char_attr("backupmode", offsetof(t_statevault, backupmode)));
  class_addattr(c, char_attr("activewritemode", offsetof(t_statevault, activewritemode)));
  class_addattr(c, char_attr("dirty", offsetof(t_statevault, dirty)));
  class_addattr(c, char_attr("subscribemode", offsetof(t_statevault, subscribemode), (method)set_subscribemode));
  class_addattr(c, char_attr("paraminitmode", offsetof(t_statevault, paraminitmode), (method)statevault_set_paraminitmode));
  class_attr_addattr_parse(c, "paraminitmode", "category", S("symbol"), 0, "Parameter");
  class_attr_addattr_parse(c, "paraminitmode", "style", S("symbol"), 0, "onoff");
  class_attr_addattr_parse(c, "paraminitmode", "label", S("symbol"), 0, "\"Auto-update Parameter Initial Value\"");
  class_attr_addattr_parse(c, "paraminitmode", "save", S("long"), 0, "1");
  class_attr_addattr_parse(c, "paraminitmode", "invisible", S("long"), 0, "1");
  for (const char *r : {"client_rect", "storage_rect"}) {
    class_addattr(c, attribute_new(r, S("float64"), 0, (method)rect_get, (method)rect_set));
    class_attr_addattr_parse(c, r, "category", S("symbol"), 0, "Windows");
    class_attr_addattr_parse(c, r, "style", S("symbol"), 0, "rect");
    class_attr_addattr_parse(c, r, "label", S("symbol"), 0,
                             r[0] == 'c' ? "\"Client Window Rectangle\"" : "\"Storage Window Rectangle\"");
    class_attr_addattr_parse(c, r, "save", S("long"), 0, "1");
  }

  static const t_method_row methods[] = {
      {"store", (method)d_store, {ATOM_VARIABLE}},
      {"storenext", (method)d_store, {ATOM_VARIABLE}},
      {"storeagain", (method)d_store, {ATOM_VARIABLE}},
      {"slotname", (method)statevault_slotname, {ATOM_VARIABLE}},
      {"getslotname", (method)m_getslotname, {ATOM_LONG}},
      {"getslotnamelist", (method)statevault_getslotnamelist, {ATOM_VARIABLE}},
      {"getslotlist", (method)d_getslotlist, {ATOM_VARIABLE}},
      {"insert", (method)m_insert, {ATOM_LONG}},
      {"remove", (method)m_remove, {ATOM_LONG}},
      {"renumber", (method)statevault_renumber, {}},
      {"delete", (method)d_delete, {ATOM_VARIABLE}},
      {"clear", (method)d_clear, {ATOM_VARIABLE}},
      {"copy", (method)statevault_copy, {ATOM_VARIABLE}},
      {"lock", (method)statevault_lock, {ATOM_VARIABLE}},
      {"lockall", (method)statevault_lockall, {ATOM_VARIABLE}},
      {"getlockedslots", (method)statevault_getlockedslots, {}},
      {"getstoredvalue", (method)d_getstoredvalue, {ATOM_VARIABLE}},
      {"setstoredvalue", (method)d_setstoredvalue, {ATOM_VARIABLE}},
      {"setall", (method)d_setall, {ATOM_VARIABLE}},
      {"getcurrent", (method)d_getcurrent, {ATOM_VARIABLE}},
      {"getedited", (method)statevault_getedited, {}},
      {"getclientlist", (method)d_getclientlist, {ATOM_VARIABLE}},
      {"purge", (method)statevault_purge, {}},
      {"priority", (method)d_priority, {ATOM_VARIABLE}},
      {"subscribe", (method)statevault_subscribe, {ATOM_VARIABLE}},
      {"unsubscribe", (method)statevault_unsubscribe, {ATOM_VARIABLE}},
      {"isgreedy", (method)m_isgreedy, {ATOM_UNTYPED}},
      {"isstatevault", (method)m_true, {ATOM_UNTYPED}},
      {"bubble_now", (method)m_bubble, {ATOM_UNTYPED}},
      {"pattr_new", (method)statevault_pattr_new, {ATOM_UNTYPED}},
      {"autobinder_new", (method)statevault_autobinder_new, {ATOM_UNTYPED}},
      {"statevault_new", (method)m_nothing, {ATOM_UNTYPED}},
      {"getp", (method)m_getp, {ATOM_UNTYPED}},
      {"getn", (method)m_getn, {ATOM_UNTYPED}},
      {"getvalueof", (method)m_getvalueof, {ATOM_UNTYPED}},
      {"getitemlist", (method)m_getitemlist, {ATOM_UNTYPED}},
      {"usedslotlist", (method)statevault_usedslotlist, {ATOM_UNTYPED}},
      {"isusedslot", (method)m_isusedslot, {ATOM_UNTYPED}},
      {"slotname_get", (method)m_slotname_get, {ATOM_UNTYPED}},
      {"isedited", (method)m_isedited, {ATOM_UNTYPED}},
      {"appendtodictionary", (method)m_appendtodictionary, {ATOM_UNTYPED}},
      {"notify", (method)m_notify, {ATOM_UNTYPED}},
      {"assist", (method)m_assist, {ATOM_UNTYPED}},
      {"dumpout", (method)object_obex_dumpout, {ATOM_UNTYPED}},
      {"quickref", (method)object_obex_quickref, {ATOM_UNTYPED}},
      {"fileusage", (method)m_fileusage, {ATOM_UNTYPED}},
  };
  class_addmethods(c, methods);
  sv_later_register(c);
  sv_messages_register(c);
  sv_param_register(c);
  class_parameter_init(c);
  class_register(pattr_sym.box, c);
  statevault_class = c;
  return 0;
}
