/* statevault's state kept with its patcher: the binding settings saved in
   its box dictionary and applied at creation, the store-changed flag, the
   writes "savemode" asks for, and the whole store handed to and taken
   from its Blob parameter as the JSON dictionary of its files.  The held
   parameter dictionary is the store's own; it is replaced, never shared.
   Main thread. */
#include <cstring>
#include <vector>

#include "plugins/statevault/sv_files.h"

namespace {

// Moves the store's settings and contents between the patcher, a parameter and files.
// statevault_jsave writes the settings, and statevault_jrestore replays them largely as the
// messages that would set them by hand. statevault_store_dirty raises storechanged, which the save
// and free steps test before writing a file, and paramstale, which makes the next parameter read
// rebuild paramdict. A value set during loading is posted through setvalueof_later and comes back
// to statevault_setvalueof_ext, while statevault_start_read picks paramdict or the file as the
// source.
t_symbol *S(const char *s) { return gensym(s); }
bool no_name(t_symbol *s) { return !s || !*s->s_name; }

bool param_on(t_statevault *x) { return object_attr_getlong(x, S("parameter_enable")) != 0; }

// The range test must come first: object_classname would otherwise treat a small flag value as an
// object address.
bool from_param(void *caller) {
  /* the kernel's plain calls pass small flag values here */
  return (uintptr_t)caller > 0xFFFF && object_classname((t_object *)caller) == S("param_object");
}

t_pattritem *top_item(t_statevault *x) {
  return x->items ? (t_pattritem *)linklist_getindex(x->items, 0) : nullptr;
}

// dialog_only forces the plain write even when a file name is known. Without it a known name goes
// to writeagain, and an empty one falls back to write.
void write_known_file(t_statevault *x, bool dialog_only) {
  if (!dialog_only && !no_name(x->filename)) statevault_do_file_write(x, S("writeagain"), 0, nullptr);
  else statevault_do_file_write(x, S("write"), 0, nullptr);
}

/* every item below the top one, at every level, in list order */
template <class F>
void each_below_top(t_statevault *x, F &&fn) {
  // The top item itself is passed over, so its own priority, interpolation and active state are
  // not saved by this walk.
  t_pattritem *top = top_item(x);
  if (top) sv_each_item(top->children, fn);
}

/* the parameter's copy of a dictionary, read once the store has loaded */
void setvalueof_later(t_statevault *x, t_symbol *, short ac, t_atom *av) {
  if (ac < 1) return;
  // Atom 0 is the caller and the original values start at atom 1, as statevault_setvalueof_ext
  // packed them, hence the shifted count and pointer below.
  void *caller = atom_getobj(av);
  t_dictionary *copy = ac > 1 && atom_gettype(av + 1) == ATOM_OBJECT ? (t_dictionary *)atom_getobj(av + 1) : nullptr;
  statevault_setvalueof_ext(x, ac - 1, av + 1, caller);
  // The clone posted for the parameter's dictionary is released here, after it has been read.
  if (copy && param_on(x) && from_param(caller)) object_free(copy);
}

}  // namespace

void statevault_store_dirty(t_statevault *x, char flag) {
  x->storechanged = flag;
  // Clearing storechanged leaves paramstale alone: a store just written to its file can still be
  // newer than paramdict. statevault_getvalueof_ext resets it after a rebuild.
  if (flag) x->paramstale = 1;
  if (!flag || !param_on(x)) return;
  object_parameter_value_changed((t_object *)x, 1);
  // In this mode each change also becomes the parameter's initial value.
  if (x->paraminitmode) object_parameter_current_to_initial((t_object *)x);
}

void statevault_jsave(t_statevault *x, t_dictionary *d) {
  if (!d) return;
  if (x->autorestore && !no_name(x->filename)) dictionary_appendsym(d, S("autorestore"), x->filename);
  if (hashtab_getsize(x->aliases)) {
    t_dictionary *alias = dictionary_new();
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(x->aliases, &n, &keys);
    for (long i = 0; i < n; i++) {
      t_object *path = nullptr;
      // The table maps alias to path, but the dictionary is written path to alias, since
      // statevault_jrestore sends key and then value as the arguments of the alias message.
      if (hashtab_lookup(x->aliases, keys[i], &path) == 0 && path)
        dictionary_appendsym(alias, (t_symbol *)path, keys[i]);
    }
    if (keys) sysmem_freeptr(keys);
    dictionary_appenddictionary(d, S("alias"), (t_object *)alias);
  }
  t_dictionary *priority = dictionary_new(), *interp = dictionary_new(), *active = dictionary_new();
  each_below_top(x, [&](t_pattritem *it) {
    if (no_name(it->path)) return false;
    // Only departures from the defaults are stored: priority 0, interp 1 and an active client
    // leave no entry, and a missing entry sends no message on restore.
    if (it->priority) dictionary_appendlong(priority, it->path, it->priority);
    if (it->interp != 1) {
      t_atom two[2];
      atom_setlong(two, it->interp);
      // Kind 6 is the table kind, so its second atom is a table name. The other kinds store a
      // number: kind 4 with argument 2 is saved as the list 4 2.0.
      if (it->interp == 6) atom_setsym(two + 1, it->tablename ? it->tablename : pattr_sym.empty);
      else atom_setfloat(two + 1, it->interp_arg);
      dictionary_appendatomarray(interp, it->path, (t_object *)atomarray_new(2, two));
    }
    if (!it->active) dictionary_appendlong(active, it->path, 0);
    return false;
  });
  for (auto [key, sub] : {std::pair{"priority", priority}, {"interp", interp}, {"active", active}}) {
    // Once appended, a sub-dictionary belongs to d. An empty one is not appended and has no other
    // owner, so it is freed here.
    if (dictionary_getentrycount(sub)) dictionary_appenddictionary(d, S(key), (t_object *)sub);
    else object_free(sub);
  }
  long n = linklist_getsize(x->subscriptions);
  if (n > 0) {
    t_atomarray *subs = atomarray_new(0, nullptr);
    sv_each<t_symbol>(x->subscriptions, [&](t_symbol *s) {
      t_atom a;
      atom_setsym(&a, s);
      atomarray_appendatom(subs, &a);
      return false;
    });
    dictionary_appendatomarray(d, S("subscribe"), (t_object *)subs);
  }
}

void statevault_jrestore(t_statevault *x, t_dictionary *d) {
  if (!d) return;
  t_symbol *file = nullptr;
  if (dictionary_getsym(d, S("autorestore"), &file) == 0 && !no_name(file)) {
    t_atom a;
    atom_setsym(&a, file);
    object_attr_setvalueof(x, S("autorestore"), 1, &a);
    // The key is removed once applied, as the sections below do with theirs.
    dictionary_deleteentry(d, S("autorestore"));
  }
  struct Entry {
    const char *key;
    long type;
  };
  // The type is the one the value must have; an entry of another type is skipped, not converted.
  const Entry entries[] = {{"alias", ATOM_SYMBOL}, {"priority", ATOM_LONG}, {"active", ATOM_LONG}};
  for (const Entry &e : entries) {
    t_dictionary *sub = nullptr;
    if (dictionary_getdictionary(d, S(e.key), (t_object **)&sub) || !sub) continue;
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(sub, &n, &keys);
    for (long i = 0; i < n; i++) {
      t_atom v;
      if (dictionary_getatom(sub, keys[i], &v) || atom_gettype(&v) != e.type) continue;
      t_atom args[2];
      atom_setsym(args, keys[i]);
      // The key becomes the first argument and the value the second: an entry dial with 3 under
      // priority is sent as priority dial 3.
      args[1] = v;
      /* the store is loading: these wait for the start step */
      object_method_typed(x, S(e.key), 2, args, nullptr);
    }
    // The keys go back while sub still exists, because deleting the entry from d disposes of sub
    // as well.
    if (keys) dictionary_freekeys(sub, n, keys);
    dictionary_deleteentry(d, S(e.key));
  }
  t_dictionary *interp = nullptr;
  if (dictionary_getdictionary(d, S("interp"), (t_object **)&interp) == 0 && interp) {
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(interp, &n, &keys);
    for (long i = 0; i < n; i++) {
      long ac = 0;
      t_atom *av = nullptr;
      if (dictionary_getatoms(interp, keys[i], &ac, &av) || ac < 1) continue;
      t_atom args[3];
      atom_setsym(args, keys[i]);
      // At most two values are taken, which with the path fills args. An entry holding just the
      // kind gives a two-argument message.
      long k = ac < 2 ? ac : 2;
      for (long j = 0; j < k; j++) args[1 + j] = av[j];
      object_method_typed(x, S("interp"), 1 + k, args, nullptr);
    }
    if (keys) dictionary_freekeys(interp, n, keys);
    dictionary_deleteentry(d, S("interp"));
  }
  long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, S("subscribe"), &ac, &av) == 0 && ac > 0) {
    statevault_subscribe(x, S("subscribe"), ac, av);
    dictionary_deleteentry(d, S("subscribe"));
  }
}

void statevault_appendtodictionary(t_statevault *x, t_dictionary *d) {
  statevault_jsave(x, d);
  // Mode 2 ties the file write to the saving of the patcher, and an unchanged store is not
  // written.
  if (x->savemode == 2 && x->storechanged) write_known_file(x, false);
}

void statevault_freebang(t_statevault *x) {
  // With the parameter on, no file is written at this point, whatever savemode says.
  if (param_on(x) || !x->storechanged) return;
  // Mode 1 uses the plain write even for a known file, mode 3 writes the known file again, and
  // other modes write nothing here.
  if (x->savemode == 1) write_known_file(x, true);
  else if (x->savemode == 3) write_known_file(x, false);
}

t_zek_err statevault_getvalueof_ext(t_statevault *x, long *ac, t_atom **av, void *caller) {
  if (!ac || !av) return 0;
  // Callers other than the parameter get a copy of the current slot list, not the store's
  // contents.
  if (!param_on(x) || !from_param(caller)) {
    char alloc = 0;
    t_zek_err err = atom_alloc_array(x->current_count, ac, av, &alloc);
    if (err) return err;
    for (long i = 0; i < x->current_count; i++) (*av)[i] = x->current[i];
    *ac = x->current_count;
    return 0;
  }
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc)) return -4;
  // Repeated reads of an unchanged store hand out the same dictionary. If no new one can be built,
  // the old one and the stale mark both stay, so the next read tries again.
  if (!x->paramdict || x->paramstale) {
    t_dictionary *d = statevault_json_get(x);
    if (d) {
      if (x->paramdict) object_free(x->paramdict);
      x->paramdict = d;
      x->paramstale = 0;
    }
  }
  // The caller receives the store's own pointer, not a copy; a later rebuild frees that
  // dictionary.
  if (x->paramdict) atom_setobj(*av, x->paramdict);
  else atom_setsym(*av, pattr_sym.empty);
  *ac = 1;
  return 0;
}

t_zek_err statevault_setvalueof_ext(t_statevault *x, long ac, t_atom *av, void *caller) {
  if (ac < 1 || !av) return 0;
  bool dict = param_on(x) && from_param(caller);
  if (x->loading) {
    std::vector<t_atom> block((size_t)ac + 1);
    atom_setobj(&block[0], caller);
    for (long i = 0; i < ac; i++) block[(size_t)i + 1] = av[i];
    // The parameter may replace its dictionary before the posted call runs, so the post carries a
    // clone.
    if (dict && atom_gettype(av) == ATOM_OBJECT && object_classname(atom_getobj(av)) == S("dictionary"))
      atom_setobj(&block[1], object_clone((t_object *)atom_getobj(av)));
    defer_low(x, (method)setvalueof_later, nullptr, (short)block.size(), block.data());
    return 0;
  }
  if (dict) {
    // From the parameter nothing but a dictionary is accepted; other values are ignored without an
    // error.
    if (atom_gettype(av) != ATOM_OBJECT) return 0;
    t_object *d = (t_object *)atom_getobj(av);
    if (!d || object_classname(d) != S("dictionary")) return 0;
    statevault_json_parse(x, (t_dictionary *)d);
    return 0;
  }
  // For any other caller, setting the value is a recall with the same list.
  statevault_recall_gimme(x, S("recall"), ac, av);
  return 0;
}

void statevault_parameter_switched(t_statevault *x) {
  if (x->loading) return;
  if (param_on(x)) {
    t_atom a;
    atom_setlong(&a, 0);
    object_parameter_setinfo((t_object *)x, 14, 1, &a);
    object_attr_addattr_parse(x, "paraminitmode", "invisible", S("long"), 0, "0");
  } else {
    object_attr_addattr_parse(x, "paraminitmode", "invisible", S("long"), 0, "1");
    // Without a parameter to hold the store, it is marked changed so that the file writes of
    // savemode apply to it.
    statevault_store_dirty(x, 1);
  }
}

t_zek_err statevault_set_paraminitmode(t_statevault *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->paraminitmode = atom_getlong(av) != 0;
  // Switching the mode on takes the present value as the initial one at once, without waiting for
  // the next change.
  if (x->paraminitmode) object_parameter_current_to_initial((t_object *)x);
  return 0;
}

/* the start step's reading: the parameter's dictionary, or the file */
void statevault_start_read(t_statevault *x) {
  if (param_on(x)) {
    if (x->paramdict) statevault_json_parse(x, x->paramdict);
    return;
  }
  if (!x->autorestore) return;
  // A file name already set wins over the default name.
  t_symbol *file = !no_name(x->filename) ? x->filename : x->defaultname;
  if (no_name(file)) return;
  // Raised before the read is posted, so it is already set when the read runs.
  x->autorestoring = 1;
  t_atom a;
  atom_setsym(&a, file);
  defer_low(x, (method)statevault_do_file_read, S("read"), 1, &a);
}

void sv_param_register(t_class *c) {
  class_addmethod(c, (method)statevault_freebang, "freebang", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)statevault_getvalueof_ext, "getvalueof_ext", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)statevault_setvalueof_ext, "setvalueof_ext", ATOM_UNTYPED, 0);
}
