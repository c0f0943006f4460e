/* The hub's saved forms: values, stored-only data (the blob) and file
   references by long name, as a dictionary or JSON, restored as one
   transaction between "beginrestore" and "endrestore"; and the patcher
   document's "parameters" entry, which gives pasted and reloaded boxes
   their names back.  The host's blob is outside input: exactly its size
   is read, and data that does not parse is dropped.  Main thread. */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "params/hub_private.h"
#include "zek/zek_json.h"

using namespace zek_params;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

t_linklist *current_list(t_param_hub *x) {
  t_param_hub_objectdata *cur = x->current.load();
  return cur ? cur->params : nullptr;
}

// The list and its length are read once, so the loop keeps to the list it started with even if fn
// leads to another being swapped in. A hub without a list runs nothing.
template <typename F>
void each_record(t_param_hub *x, F fn) {
  t_linklist *l = current_list(x);
  for (long i = 0, n = l ? linklist_getsize(l) : 0; i < n; i++)
    if (t_param_object *r = (t_param_object *)linklist_getindex(l, i)) fn(r);
}

// Gathers the stored-only values by long name. The dictionary is made at the first value found, so
// null means there is nothing to save, and callers then leave the blob out or answer -1.
t_dictionary *blob_dictionary(t_param_hub *x) {
  t_dictionary *d = nullptr;
  each_record(x, [&](t_param_object *r) {
    if (!is_stored_only(r) || r->parameter_bogus != PARAM_BOGUS_ACTIVE) return;
    // The owner is asked only when the record holds no value yet. Its answer is then kept in the
    // record and used by later calls.
    if (!r->stored_value && r->owner) {
      long ac = 0;
      t_atom *av = nullptr;
      t_symbol *ask = zgetfn(r->owner, S("getvalueof_ext")) ? S("getvalueof_ext") : S("getvalueof");
      if (zgetfn(r->owner, ask)) object_method(r->owner, ask, &ac, &av);
      if (ac > 0 && av) {
        t_atom *copy = (t_atom *)sysmem_newptr(ac * (long)sizeof(t_atom));
        if (copy) {
          // Strings become symbols and dictionaries are cloned, so the kept array does not depend
          // on objects the owner may free or change. The 0 leaves the source strings alive.
          for (long i = 0; i < ac; i++) parameter_atom_fix_strings(av + i, copy + i, 0);
          r->stored_value = atomarray_new(ac, copy);
          if (r->stored_value) atomarray_flags(r->stored_value, 1); /* owns the clones */
          sysmem_freeptr(copy);
        }
      }
      if (av) sysmem_freeptr(av);
    }
    if (!r->stored_value) return;
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_copyatoms(r->stored_value, &ac, &av);
    if (ac > 0 && av) {
      for (long i = 0; i < ac; i++) parameter_atom_fix_strings(av + i, av + i, 0);
      if (!d) d = dictionary_new();
      dictionary_appendatoms(d, r->parameter_longname, ac, av);
    }
    if (av) sysmem_freeptr(av);
  });
  return d;
}

void store_atoms(t_hashtab *t, t_symbol *key, long ac, t_atom *av) {
  hashtab_store(t, key, (t_object *)atomarray_new(ac, av));
}

/* the stored-only values of d go into the restore table, or straight to their owners */
void setblob_dictionary(t_param_hub *x, t_dictionary *d) {
  // Outside a restore a table of its own collects the values, the second pass hands them to the
  // owners and the table is freed. Inside one they wait in the hub's table for end_restore.
  t_hashtab *target = x->restore_table ? x->restore_table : hashtab_new(0);
  each_record(x, [&](t_param_object *r) {
    if (!is_stored_only(r)) return;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, r->parameter_longname, &ac, &av) || ac <= 0 || !av) return;
    t_atom *copy = (t_atom *)sysmem_newptr(ac * (long)sizeof(t_atom));
    if (!copy) return;
    for (long i = 0; i < ac; i++) {
      copy[i] = av[i];
      // Whole-number types need a long, but the data may hold a float. Halves round away from
      // zero: 2.5 gives trunc(3.0) = 3, 2.4 gives trunc(2.9) = 2 and -2.5 gives trunc(-3.0) = -3.
      if ((r->parameter_type == PARAM_TYPE_INT || r->parameter_type == PARAM_TYPE_ENUM) &&
          atom_gettype(copy + i) == ATOM_FLOAT) {
        double f = atom_getfloat(copy + i);
        atom_setlong(copy + i, (t_atom_long)sat_int32(std::trunc(f >= 0 ? f + 0.5 : f - 0.5)));
      }
      parameter_atom_fix_strings(copy + i, copy + i, 0);
    }
    /* the copy's dictionaries are clones: the stored array owns them */
    t_atomarray *kept = atomarray_new(ac, copy);
    if (kept) atomarray_flags(kept, 1);
    hashtab_store(target, r->parameter_longname, (t_object *)kept);
    sysmem_freeptr(copy);
  });
  if (x->restore_table) return;
  each_record(x, [&](t_param_object *r) {
    t_object *a = nullptr;
    if (!is_stored_only(r) || !r->owner || hashtab_lookup(target, r->parameter_longname, &a) || !a) return;
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)a, &ac, &av);
    if (ac > 0) object_attr_setvalueof(r->owner, syms().valueof, ac, av);
  });
  object_free(target);
}

// Restores do not nest: a second begin frees the first table, and the values waiting in it are
// lost without being applied.
void begin_restore(t_param_hub *x) {
  if (x->restore_table) {
    printf("param hub restore -- recursive restore: THIS IS BAD\n");
    object_free(x->restore_table);
  }
  x->restore_table = hashtab_new(0);
}

/* the initial value the first time, the current value afterwards */
void initial_or_current(t_param_hub *x, t_param_object *r) {
  long ac = 0;
  t_atom *av = nullptr;
  if (r->parameter_initial_enable && !r->initial_applied && r->initial_value) {
    atomarray_copyatoms(r->initial_value, &ac, &av);
    // Marked as used, so a later restore without a saved value sets the owner's current value
    // again instead of undoing a change made since.
    r->initial_applied = 1;
  } else {
    object_attr_getvalueof(r->owner, syms().valueof, &ac, &av);
  }
  if (ac > 0 && av) {
    x->applying = 1;
    object_attr_setvalueof(r->owner, syms().valueof, ac, av);
    x->applying = 0;
  }
  if (av) sysmem_freeptr(av);
}

void end_restore(t_param_hub *x) {
  if (!x->restore_table) {
    printf("param hub restore -- end restore called without begin: THIS IS BAD\n");
    return;
  }
  t_hashtab *table = x->restore_table;
  // The table is taken off the hub before any value is applied, so whatever an owner does in
  // answer to its new value already finds the restore closed.
  x->restore_table = nullptr;
  each_record(x, [&](t_param_object *r) {
    if (!r->owner) return;
    t_object *e = nullptr;
    hashtab_lookup(table, r->parameter_longname, &e);
    long ac = 0;
    t_atom *av = nullptr;
    if (e) atomarray_getatoms((t_atomarray *)e, &ac, &av);
    bool present = e && ac > 0 && av;
    if (is_numeric(r)) {
      // An automated parameter with an index gets the saved number, or parameter_lval when nothing
      // was saved. Marked automated but without an index, it takes the saved atoms through its
      // owner, or else parameter_lval. Other numeric parameters with nothing saved are set again
      // if stored and left alone if hidden.
      bool automated = r->parameter_index >= 0 && r->parameter_invisible == PARAM_VIS_AUTOMATED;
      if (automated) {
        hub_apply_float(r, present ? atom_getfloat(av) : r->parameter_lval);
      } else if (present) {
        object_attr_setvalueof(r->owner, syms().valueof, ac, av);
      } else if (r->parameter_invisible == PARAM_VIS_STORED) {
        initial_or_current(x, r);
      } else if (r->parameter_invisible == PARAM_VIS_AUTOMATED) {
        hub_apply_float(r, r->parameter_lval);
      }
    } else if (r->parameter_type == PARAM_TYPE_BLOB) {
      if (present) object_attr_setvalueof(r->owner, syms().valueof, ac, av);
      else if (r->parameter_invisible != PARAM_VIS_HIDDEN) initial_or_current(x, r);
    } else if (r->parameter_type == PARAM_TYPE_FILE && present) {
      hub_fileref_changed(x, r->parameter_longname, atom_getsym(av));
    }
  });
  object_free(table);
  // The host's bytes are kept for the length of a restore; from here on getblob builds its answer
  // from the records again.
  if (x->blob_copy) sysmem_freeptr(x->blob_copy);
  x->blob_copy = nullptr;
  x->blob_copy_size = 0;
}

/* ---- messages ---- */

void *saveparamstodictionary(t_param_hub *x, t_dictionary *d) {
  if (!x || !d) return (void *)-1;
  BridgeLock g;
  t_param_hub_objectdata *cur = x->current.load();
  for (long i = 0; cur && cur->indexed && i < cur->indexed_count; i++) {
    t_param_object *r = cur->indexed[i];
    if (!r) continue;
    // The value passes through a 32-bit float, so 0.1 is written as about 0.100000001. A record
    // without an owner writes 0 and so keeps its name in the saved form.
    dictionary_appendfloat(d, r->parameter_longname, r->owner ? (double)(float)r->automation.value : 0.0);
  }
  if (t_dictionary *blob = blob_dictionary(x)) dictionary_appenddictionary(d, S("blob"), (t_object *)blob);
  t_dictionary *files = nullptr;
  each_record(x, [&](t_param_object *r) {
    if (r->parameter_type != PARAM_TYPE_FILE) return;
    if (!files) files = dictionary_new();
    dictionary_appendsym(files, r->parameter_longname, r->parameter_fileref_path);
  });
  if (files) dictionary_appenddictionary(d, S("fileref"), (t_object *)files);
  return nullptr;
}

// The handle must come in empty: one that already holds something is refused with -1 rather than
// overwritten.
void *saveparamstojson(t_param_hub *x, t_handle *out) {
  if (!out || *out) return (void *)-1;
  t_dictionary *d = dictionary_new();
  saveparamstodictionary(x, d);
  t_zek_err err = dictionary_serializeblob(d, out);
  object_free(d);
  return err || !*out ? (void *)-1 : nullptr;
}

// Missing arguments are refused before the table is opened, and there is one way out after that,
// through end_restore, so no restore is left open. Names that d does not have are skipped, not set
// to zero.
void *restoreparamsfromdictionary(t_param_hub *x, t_dictionary *d) {
  if (!x || !d) return (void *)-1;
  BridgeLock g;
  t_param_hub_objectdata *cur = x->current.load();
  long n = cur && cur->indexed_count > 0 ? cur->indexed_count : 0;
  begin_restore(x);
  for (long i = 0; i < n; i++) {
    t_param_object *r = indexed_at(cur, i);
    double v = 0;
    if (r && dictionary_getfloat(d, r->parameter_longname, &v) == 0) param_hub_setautomationvalue((t_object *)x, i, v, 0, 0, 0);
  }
  t_object *blob = nullptr;
  if (dictionary_getdictionary(d, S("blob"), &blob) == 0 && blob) setblob_dictionary(x, (t_dictionary *)blob);
  t_object *files = nullptr;
  if (dictionary_getdictionary(d, S("fileref"), &files) == 0 && files) {
    each_record(x, [&](t_param_object *r) {
      long ac = 0;
      t_atom *av = nullptr;
      if (r->parameter_type != PARAM_TYPE_FILE) return;
      if (dictionary_getatoms((t_dictionary *)files, r->parameter_longname, &ac, &av) || ac <= 0) return;
      store_atoms(x->restore_table, r->parameter_longname, 1, av);
    });
  }
  end_restore(x);
  return nullptr;
}

void *restoreparamsfromjson(t_param_hub *x, const char *text) {
  if (!text) return (void *)-1;
  t_object *reader = jsonreader_new();
  t_atom result;
  // The result starts as a symbol, so a parse that sets nothing fails the object test below.
  atom_setsym(&result, syms().empty);
  void *answer = (void *)-1;
  if (reader && jsonreader_parse(reader, text, &result) == 0) {
    t_object *o = atom_gettype(&result) == ATOM_OBJECT ? (t_object *)atom_getobj(&result) : nullptr;
    if (o && object_classname(o) == S("dictionary")) answer = restoreparamsfromdictionary(x, (t_dictionary *)o);
    if (o) object_free(o);
  }
  if (reader) object_free(reader);
  return answer;
}

// With endrestore, this holds a restore open over several messages: setblob calls in between put
// their values in the table, and endrestore applies them together.
void *beginrestore(t_param_hub *x) {
  BridgeLock g;
  begin_restore(x);
  return nullptr;
}

void *endrestore(t_param_hub *x) {
  BridgeLock g;
  end_restore(x);
  return nullptr;
}

// The answer lies in blob_out, which belongs to the hub: it lasts until the next getblob or until
// the hub's save state is freed. The caller must copy what it wants to keep and must not free it.
void *getblob(t_param_hub *x, char **data, long *size) {
  if (x->blob_out) sysmem_freeptr(x->blob_out);
  x->blob_out = nullptr;
  if (!data || !size) return (void *)-1;
  *data = nullptr;
  *size = 0;
  // In the middle of a restore the records do not have their new values yet, so the bytes last
  // given to setblob are answered unchanged.
  if (x->restore_table && x->blob_copy) {
    x->blob_out = (char *)sysmem_newptr(x->blob_copy_size);
    if (!x->blob_out) return (void *)-1;
    memcpy(x->blob_out, x->blob_copy, (size_t)x->blob_copy_size);
    *data = x->blob_out;
    *size = x->blob_copy_size;
    return nullptr;
  }
  t_dictionary *d = blob_dictionary(x);
  if (!d) return (void *)-1;
  t_handle h = nullptr;
  void *answer = (void *)-1;
  if (dictionary_serializeblob(d, &h) == 0 && h && *h) {
    // The size counts the closing zero: a text of 10 characters answers 11.
    long n = (long)strlen(*h) + 1;
    x->blob_out = (char *)sysmem_newptr(n);
    if (x->blob_out) {
      memcpy(x->blob_out, *h, (size_t)n);
      *data = x->blob_out;
      *size = n;
      answer = nullptr;
    }
  }
  if (h) sysmem_freehandle(h);
  object_free(d);
  return answer;
}

void *setblob(t_param_hub *x, const char *data, long size) {
  if (!data || size <= 0) return nullptr;
  if (x->restore_table) {
    if (x->blob_copy) sysmem_freeptr(x->blob_copy);
    x->blob_copy = (char *)sysmem_newptr(size);
    x->blob_copy_size = x->blob_copy ? size : 0;
    if (x->blob_copy) memcpy(x->blob_copy, data, (size_t)size);
  }
  /* the host's bytes need not end in a zero: parse a terminated copy of exactly size bytes */
  char *text = (char *)sysmem_newptr(size + 1);
  if (!text) return nullptr;
  memcpy(text, data, (size_t)size);
  text[size] = 0;
  t_dictionary *d = dictionary_new();
  x->applying = 1;
  if (dictionary_deserializeblob(d, size + 1, text) == 0) setblob_dictionary(x, d);
  x->applying = 0;
  object_free(d);
  sysmem_freeptr(text);
  return nullptr;
}

// Sends the present values through the whole round trip: getblob writes them, setblob reads them
// into the open table and end_restore applies them. Parameters without an entry take the fallbacks
// of end_restore, which can set an initial value.
void *blobtest(t_param_hub *x) {
  begin_restore(x);
  char *data = nullptr;
  long size = 0;
  if (getblob(x, &data, &size) == nullptr) setblob(x, data, size);
  end_restore(x);
  return nullptr;
}

// Files long name, short name and order under the parameter's path, the same three atoms in the
// same order that getnamesforboxpath answers. Records whose owner is gone or has no valueof
// attribute are left out.
void *appendtodictionary(t_param_hub *x, t_dictionary *patcher_dict) {
  t_hashtab *t = hub_table(x);
  if (!t) return nullptr;
  long n = 0;
  t_symbol **keys = nullptr;
  if (hashtab_getkeys(t, &n, &keys) == 0 && keys && n > 0 && patcher_dict) {
    t_dictionary *names = dictionary_new();
    for (long i = 0; i < n; i++) {
      t_object *o = nullptr;
      if (hashtab_lookup(t, keys[i], &o) || !o) continue;
      t_param_object *r = (t_param_object *)o;
      if (!r->owner || !object_attr_get(r->owner, syms().valueof)) continue;
      t_atom av[3];
      atom_setsym(av, r->parameter_longname);
      atom_setsym(av + 1, r->parameter_shortname);
      atom_setlong(av + 2, r->parameter_order);
      dictionary_appendatoms(names, param_object_get_parameter_path(r), 3, av);
      // The names are now in the document, so an indexed record no longer counts as changed.
      if (r->parameter_index >= 0) r->parameter_dirty = 0;
    }
    dictionary_appenddictionary(patcher_dict, S("parameters"), (t_object *)names);
  }
  if (keys) sysmem_freeptr(keys);
  if (!x->plug_device) {
    hub_gather(x, 0);
    hub_swap(x);
  }
  return nullptr;
}

// Keeps a clone, because getnamesforboxpath removes entries as it uses them and the caller's
// dictionary must stay whole. Null drops the saved names.
void *restorefromdictionary(t_param_hub *x, t_dictionary *d) {
  if (x->saved_names) object_free(x->saved_names);
  x->saved_names = d ? dictionary_clone(d) : nullptr;
  return nullptr;
}

// Saved names come first; failing those, the first placeholder record with the same saved box path
// gives its names. Null means that neither knows the path.
void *getnamesforboxpath(t_param_hub *x, t_symbol *path) {
  if (!path) return nullptr;
  if (x->saved_names && dictionary_hasentry(x->saved_names, path)) {
    long ac = 0;
    t_atom *av = nullptr;
    t_atomarray *answer = nullptr;
    if (dictionary_getatoms(x->saved_names, path, &ac, &av) == 0 && ac > 0 && av) answer = atomarray_new(ac, av);
    // An entry is good for one answer, so a second box asking for the same path does not get the
    // same names. The array is made first because deleting the entry can free the atoms av points
    // to.
    dictionary_deleteentry(x->saved_names, path);
    if (answer) return answer;
  }
  t_param_object *found = nullptr;
  each_record(x, [&](t_param_object *r) {
    if (!found && is_placeholder(r) && r->saved_boxpath == path) found = r;
  });
  if (!found) return nullptr;
  t_atom av[3];
  atom_setsym(av, found->parameter_longname);
  atom_setsym(av + 1, found->parameter_shortname);
  atom_setlong(av + 2, found->parameter_order);
  return atomarray_new(3, av);
}

}  // namespace

namespace zek_params {

// The pointers are cleared after their blocks are freed, so a second call finds nothing to free.
void hub_free_save_state(t_param_hub *x) {
  if (x->restore_table) object_free(x->restore_table);
  x->restore_table = nullptr;
  if (x->blob_out) sysmem_freeptr(x->blob_out);
  if (x->blob_copy) sysmem_freeptr(x->blob_copy);
  x->blob_out = x->blob_copy = nullptr;
  if (x->saved_names) object_free(x->saved_names);
  x->saved_names = nullptr;
}

void hub_add_save_methods(t_class *k) {
  add_untyped(k, {
      {(method)saveparamstodictionary, "saveparamstodictionary"},
      {(method)saveparamstojson, "saveparamstojson"},
      {(method)restoreparamsfromdictionary, "restoreparamsfromdictionary"},
      {(method)restoreparamsfromjson, "restoreparamsfromjson"},
      {(method)beginrestore, "beginrestore"},
      {(method)endrestore, "endrestore"},
      {(method)getblob, "getblob"},
      {(method)setblob, "setblob"},
      {(method)blobtest, "blobtest"},
      {(method)appendtodictionary, "appendtodictionary"},
      {(method)restorefromdictionary, "restorefromdictionary"},
      {(method)getnamesforboxpath, "getnamesforboxpath"},
  });
}

}  // namespace zek_params
