/* A patcher's own list of file dependencies (name and type pairs the user
   added, carried into a collective), its "dependency" message, whose
   edits go through the controller so they can be undone, and the
   dependency list object that a walk of the patcher refreshes.  Main
   thread. */
#include <cstring>
#include <string>

#include "patcher/records/jpatcher_record.h"
#include "zek/zek_dialog.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_systime.h"

extern "C" {
// Two separate things are kept on the patcher: dependencyentries, the user's own name and type
// pairs, and dependencylistobject, which is built from the patcher on request. The index-based
// functions work on the first, and the add, remove and replace calls end by telling an open editor
// to refresh. The message handler sends its edits to the controller rather than calling those
// functions itself. Both lists are created on first use and set back to null when freed, so null
// stands for none.
void jpatcher_updatedependencies(t_jpatcher *x);
t_object *jpatcher_getdependencylist(t_jpatcher *x);
}

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// One entry is a plain memory block owned by the dependencyentries list. The name is an interned
// symbol and is not freed with it.
struct Entry {
  t_symbol *name;
  t_fourcc type;
};

const t_fourcc FOLDER = ZEK_FOURCC('f', 'o', 'l', 'd');

void tell_editor(t_jpatcher *x) { jpatcher_updatedependencies(x); }

t_jpatchercontroller *controller(t_jpatcher *x) { return (t_jpatchercontroller *)x->controller; }

void post_type(const char *fmt, t_symbol *name, t_fourcc type) {
  // The four characters are taken from the highest byte down, so the FOLDER type prints as "fold".
  // A type of 0 prints as empty text.
  char code[5] = {(char)(type >> 24), (char)(type >> 16), (char)(type >> 8), (char)type, 0};
  post(fmt, name ? name->s_name : "", code);
}

void dumpall(t_jpatcher *x) {
  // This list belongs to the patcher and was created or refreshed by the call, so it is not freed
  // here.
  t_dependencylist *list = (t_dependencylist *)jpatcher_getdependencylist(x);
  if (!list) return;
  long n = dependencylist_getsize(list);
  post("dependencies: %d total\n", (int)n);
  for (long i = 0; i < n; i++) {
    t_dependency *d = dependencylist_getindex(list, i);
    if (!d) continue;
    post("  name=%s\n", d->d_name ? d->d_name->s_name : "");
    post("    type=%d\n", (int)d->d_type);
    char flags[128] = "";
    if (d->d_flags & 1) strcat(flags, "DEPENDENCY_FLAG_EXPLICIT");
    if (d->d_flags & 2) strcat(flags, ", DEPENDENCY_FLAG_FROMONLYFOLDER");
    post("    flags=%s\n", flags);
    t_datetime dt = {};
    systime_secondstodate((t_systime_seconds)d->d_diskfilemodtime, &dt);
    post("    diskfilemodtime=%.4d-%.2d-%.2d %.2d:%.2d:%.2d\n", (int)dt.datetime_year, (int)dt.datetime_month,
         (int)dt.datetime_day, (int)dt.datetime_hour, (int)dt.datetime_minute, (int)dt.datetime_second);
    post("    diskfilesize=%d\n", (int)d->d_diskfilesize);
    std::string sources = "    sources=[";
    for (long k = 0; k < d->d_sourcecount; k++) {
      sources += d->d_sources[k] ? d->d_sources[k]->s_name : "";
      // The separator goes only between names, so three sources print as [a, b, c].
      if (k + 1 < d->d_sourcecount) sources += ", ";
    }
    sources += "]\n";
    // The text goes through "%s" because a source name may contain a percent sign, which must not
    // be read as a format.
    post("%s", sources.c_str());
  }
}

void build(t_jpatcher *x) {
  // The build works on a fresh list of its own, apart from the one the patcher keeps, and frees it
  // at the end whether or not a file was written.
  t_dependencylist *list = dependencylist_new((t_object *)x);
  if (!list) return;
  char name[2048] = "";
  short path = 0;
  t_fourcc type = ZEK_FOURCC('q', 'z', '@', 'c');
  t_fourcc types[2] = {ZEK_FOURCC('q', 'z', '@', 'c'), ZEK_FOURCC('A', 'P', 'P', 'L')};
  dialog_setkey(ZEK_FOURCC('c', 'b', 'l', 'd'));
  // Zero means that the user chose a file. Any other result skips the writing and goes straight to
  // freeing the list.
  if (saveasdialog_extended(name, &path, &type, types, 2) == 0) {
    t_xpcoll *coll = nullptr;
    if (xpcoll_beginwrite(name, path, &coll) == 0 && coll) {
      // The contents must be written between xpcoll_beginwrite and xpcoll_endwrite, and the
      // collective object is freed only after the write has ended.
      dependencylist_buildcollective(list, coll, 0);
      xpcoll_endwrite(coll);
      object_free(coll);
    }
  }
  object_free(list);
}

}  // namespace

extern "C" long jpatcher_getnumdependencies(t_jpatcher *x) {
  return x && x->dependencyentries ? linklist_getsize(x->dependencyentries) : 0;
}

extern "C" t_zek_err jpatcher_getdependencyat(t_jpatcher *x, long index, t_symbol **name, t_fourcc *type) {
  // The outputs are cleared before any check, so a caller that ignores the error sees a null name
  // and type 0 instead of old values.
  if (name) *name = nullptr;
  if (type) *type = 0;
  if (!x || !x->dependencyentries) return -1;
  Entry *e = (Entry *)linklist_getindex(x->dependencyentries, index);
  if (!e) return -1;
  if (name) *name = e->name;
  if (type) *type = e->type;
  return 0;
}

extern "C" t_zek_err jpatcher_setdependencyat(t_jpatcher *x, long index, t_symbol *name, t_fourcc type) {
  if (!x || !x->dependencyentries) return -1;
  Entry *e = (Entry *)linklist_getindex(x->dependencyentries, index);
  if (!e) return -1;
  // The entry is overwritten in place and keeps its position, so the indexes of the other entries
  // stay valid.
  e->name = name;
  e->type = type;
  tell_editor(x);
  return 0;
}

extern "C" long jpatcher_getdependencyindex(t_jpatcher *x, t_symbol *name, t_fourcc type) {
  if (!x || !x->dependencyentries) return -1;
  long i = 0;
  for (t_llelem *el = x->dependencyentries->head; el; el = el->next, i++) {
    // A type of 0 matches any type, and the first match wins. If "img" is stored as a folder at
    // index 0, asking for "img" with type 0 returns 0, and asking with a different nonzero type
    // returns -1.
    Entry *e = (Entry *)el->thing;
    if (e->name == name && (type == 0 || e->type == type)) return i;
  }
  return -1;
}

extern "C" t_zek_err jpatcher_adddependency(t_jpatcher *x, t_symbol *name, t_fourcc type) {
  // Duplicates are refused through the same search, so adding a name with type 0 fails if that
  // name is present under any type.
  if (!x || jpatcher_getdependencyindex(x, name, type) >= 0) return -1;
  if (!x->dependencyentries) {
    x->dependencyentries = linklist_new();
    // The flag tells the list that its items are plain memory, not objects, so deleting an entry
    // or the list releases each block correctly. Entries must therefore come from sysmem_newptr.
    linklist_flags(x->dependencyentries, OBJ_FLAG_MEMORY);
  }
  Entry *e = (Entry *)sysmem_newptr((long)sizeof(Entry));
  t_zek_err err = -1;
  if (e) {
    e->name = name;
    e->type = type;
    err = linklist_append(x->dependencyentries, e) >= 0 ? 0 : -1;
  }
  tell_editor(x);
  return err;
}

extern "C" t_zek_err jpatcher_removedependencyat(t_jpatcher *x, long index) {
  if (!x || !x->dependencyentries) return -1;
  if (!linklist_getindex(x->dependencyentries, index)) return -1;
  // Deleting also frees the entry, and later entries move down by one, so indexes a caller saved
  // earlier may now point elsewhere.
  linklist_deleteindex(x->dependencyentries, index);
  tell_editor(x);
  return 0;
}

extern "C" t_zek_err jpatcher_removedependency(t_jpatcher *x, t_symbol *name, t_fourcc type) {
  long i = jpatcher_getdependencyindex(x, name, type);
  return i < 0 ? -1 : jpatcher_removedependencyat(x, i);
}

extern "C" void jpatcher_cleardependencies(t_jpatcher *x) {
  if (!x || !x->dependencyentries) return;
  // Freeing the list frees its entries too. The pointer is then cleared so that the next add
  // creates a new list.
  object_free(x->dependencyentries);
  x->dependencyentries = nullptr;
}

extern "C" void jpatcher_updatedependencies(t_jpatcher *x) {
  if (!x || !x->obex) return;
  t_object *editor = nullptr;
  // The editor is found by name in the patcher's obex table. If none is registered there, nothing
  // happens.
  if (hashtab_lookup(x->obex, S("dependencies_editor"), &editor) == 0 && editor)
    object_method(editor, S("updatedependencies"));
}

extern "C" t_object *jpatcher_getdependencylist(t_jpatcher *x) {
  if (!x) return nullptr;
  // The first call builds the list and later calls refresh the same object. The patcher keeps
  // ownership, so callers must not free it, and the pointer is dead after
  // jpatcher_cleardependencylist.
  if (!x->dependencylistobject) x->dependencylistobject = (t_object *)dependencylist_new((t_object *)x);
  else dependencylist_refresh((t_dependencylist *)x->dependencylistobject);
  return x->dependencylistobject;
}

extern "C" void jpatcher_cleardependencylist(t_jpatcher *x) {
  if (!x || !x->dependencylistobject) return;
  object_free(x->dependencylistobject);
  x->dependencylistobject = nullptr;
}

extern "C" void jpatcher_dependency(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  if (!x || ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL) return;
  t_symbol *cmd = atom_getsym(av);
  t_jpatchercontroller *c = controller(x);
  // These commands need a second atom. Without it they fall through to the commands below, match
  // none of them and do nothing.
  if (ac > 1) {
    if (cmd == S("add") && atom_gettype(av + 1) == ATOM_SYMBOL) {
      t_fourcc type = 0;
      // A file name whose type is not recognised is still added, with type 0.
      if (!fileformat_type(atom_getsym(av + 1)->s_name, &type)) type = 0;
      jpatchercontroller_adddependency(c, atom_getsym(av + 1), type);
      return;
    }
    if (cmd == S("addfolder") && atom_gettype(av + 1) == ATOM_SYMBOL) {
      jpatchercontroller_adddependency(c, atom_getsym(av + 1), FOLDER);
      return;
    }
    if (cmd == S("remove") && atom_gettype(av + 1) == ATOM_SYMBOL) {
      // Removal by name searches with type 0, so it takes the first entry of that name whatever
      // its type.
      jpatchercontroller_removedependencyat(c, jpatcher_getdependencyindex(x, atom_getsym(av + 1), 0));
      return;
    }
    if (cmd == S("removeat")) {
      jpatchercontroller_removedependencyat(c, (long)atom_getlong(av + 1));
      return;
    }
  }
  if (cmd == S("clear")) {
    jpatchercontroller_cleardependencies(c);
  } else if (cmd == S("dump")) {
    post("patcher dependencies:");
    for (long i = 0, n = jpatcher_getnumdependencies(x); i < n; i++) {
      t_symbol *name = nullptr;
      t_fourcc type = 0;
      if (jpatcher_getdependencyat(x, i, &name, &type) == 0) post_type("  %s (%s)", name, type);
    }
  } else if (cmd == S("dumpall")) {
    dumpall(x);
  } else if (cmd == S("cleardependencylist")) {
    jpatcher_cleardependencylist(x);
  } else if (cmd == S("build")) {
    build(x);
  }
}
