/* The undo stack pair: commands, command groups and the two stacks.
   Replaying a group runs controller operations that record their own
   reversal; while an undo replays, the redo stack is swapped for a fresh
   group, so those records land there without any entry knowing which way
   it runs.  A command owns the object atoms among its arguments.  Main
   thread. */
#include <cstddef>
#include <cstring>

#include "zek/zek.h"
#include "zek/zek_jundo.h"

namespace {

// Null until jundo_initclass has run, which is why is_command and is_group test them before
// comparing.
t_class *s_command_class, *s_group_class, *s_undo_class;
t_symbol *S(const char *s) { return gensym(s); }

// The copy belongs to the caller and is released with sysmem_freeptr. A null name stays null, so a
// command or group may have no name; the dumps turn that into an empty symbol. Null also comes
// back when the allocation fails.
char *copy_text(const char *s) {
  if (!s) return nullptr;
  size_t n = strlen(s) + 1;
  char *out = (char *)sysmem_newptr((long)n);
  if (out) memcpy(out, s, n);
  return out;
}

// An entry's kind is told by its exact class pointer, and the casts in the entry_ helpers rest on
// that. An object of another class is neither kind, so it has serial 0, no name and no dump.
bool is_command(void *o) { return o && s_command_class && object_class(o) == s_command_class; }
bool is_group(void *o) { return o && s_group_class && object_class(o) == s_group_class; }

// The object atoms go with the command, so an operation that receives one during a replay can
// count on it only until the command is freed. argc must match what argv really holds, because the
// loop trusts it.
void command_free(t_jundo_command *x) {
  sysmem_freeptr(x->name);
  for (long i = 0; i < x->argc; i++)
    if (atom_gettype(x->argv + i) == ATOM_OBJECT && atom_getobj(x->argv + i)) object_free(atom_getobj(x->argv + i));
  sysmem_freeptr(x->argv);
}

void group_free(t_jundo_commandgroup *x) {
  sysmem_freeptr(x->name);
  if (x->commands) object_free(x->commands);
}

// Sends the stored message with the stored atoms to the owner. The result is -1 when there is no
// message or no owner, otherwise whatever the owner's method reports.
t_zek_err command_execute(t_jundo_command *x, t_object *owner) {
  if (!owner || !x->message) return -1;
  return object_method_typed(owner, x->message, x->argc, x->argv, nullptr);
}

t_zek_err group_execute(t_jundo_commandgroup *x, t_object *owner) {
  /* copied: a replayed operation never touches this group, but the walk
     must not depend on that */
  long n = linklist_getsize(x->commands);
  // Index 0 is the entry pushed last, so a group runs backwards through what was done: after
  // pushing A and then B the list is B, A, and B is reversed first. Entries added with
  // jundo_commandgroup_append run in the order they were added.
  for (long i = 0; i < n; i++) {
    t_object *e = (t_object *)linklist_getindex(x->commands, i);
    // Both entry classes answer "execute", so a nested group recurses through this same call.
    // Results are dropped: a failing entry does not stop the ones after it, and the group still
    // returns 0.
    if (e) object_method(e, S("execute"), owner);
  }
  return 0;
}

const char *command_name(t_jundo_command *x) { return x->name; }
const char *group_name(t_jundo_commandgroup *x) { return x->name; }

void command_dump(t_jundo_command *x, t_dictionary *d) {
  t_dictionary *c = dictionary_new();
  dictionary_appendsym(c, S("name"), gensym(x->name ? x->name : ""));
  dictionary_appendsym(c, S("message"), x->message ? x->message : S(""));
  /* an array that does not own them: the dump only refers to the
     command's objects */
  dictionary_appendatomarray(c, S("argv"), (t_object *)atomarray_new(x->argc, x->argv));
  dictionary_appenddictionary(d, S("command"), (t_object *)c);
}

t_dictionary *group_dump(t_jundo_commandgroup *x);

void group_dump_into(t_jundo_commandgroup *x, t_dictionary *d) {
  t_dictionary *head = dictionary_new();
  dictionary_appendsym(head, S("name"), gensym(x->name ? x->name : ""));
  dictionary_appenddictionary(d, S("commandgroup"), (t_object *)head);
  long n = linklist_getsize(x->commands);
  t_atomarray *list = atomarray_new(0, nullptr);
  // The list holds dictionaries made just for it, so it has to own them. The argv array in
  // command_dump is the opposite case, as its objects belong to the command.
  atomarray_flags(list, ATOMARRAY_OWNS_OBJECTS);
  for (long i = 0; i < n; i++) {
    t_object *e = (t_object *)linklist_getindex(x->commands, i);
    t_dictionary *ed = nullptr;
    if (is_group(e)) {
      ed = group_dump((t_jundo_commandgroup *)e);
    } else if (is_command(e)) {
      ed = dictionary_new();
      command_dump((t_jundo_command *)e, ed);
    }
    // Skipping an entry of another class shifts the later ones, so positions in the dump match
    // stack indices only while the entries before them are commands or groups.
    if (!ed) continue;
    t_atom a;
    atom_setobj(&a, ed);
    atomarray_appendatom(list, &a);
  }
  dictionary_appendatomarray(d, S("commands"), (t_object *)list);
}

t_dictionary *group_dump(t_jundo_commandgroup *x) {
  t_dictionary *d = dictionary_new();
  group_dump_into(x, d);
  return d;
}

// Serves as the group's "appendtodictionary" method. It writes its keys straight into the caller's
// dictionary, whereas a nested group gets a dictionary of its own from group_dump.
void entry_dump(t_object *e, t_dictionary *d) {
  if (is_group(e)) group_dump_into((t_jundo_commandgroup *)e, d);
  else if (is_command(e)) command_dump((t_jundo_command *)e, d);
}

// 0 means "never numbered". It cannot clash with a real number, because the counter in jundo_new
// starts at 1.
t_atom_long entry_serial(t_object *e) {
  if (is_group(e)) return ((t_jundo_commandgroup *)e)->serialnumber;
  if (is_command(e)) return ((t_jundo_command *)e)->serialnumber;
  return 0;
}
void entry_setserial(t_object *e, t_atom_long n) {
  if (is_group(e)) ((t_jundo_commandgroup *)e)->serialnumber = n;
  else if (is_command(e)) ((t_jundo_command *)e)->serialnumber = n;
}
const char *entry_name(t_object *e) {
  if (is_group(e)) return ((t_jundo_commandgroup *)e)->name;
  if (is_command(e)) return ((t_jundo_command *)e)->name;
  return nullptr;
}

void empty_group(t_jundo_commandgroup *g) {
  if (g && g->commands) linklist_clear(g->commands);
}

}  // namespace

/* ---- commands ---- */

extern "C" t_jundo_command *jundo_command_new(const char *name, t_symbol *message, long argc, t_atom *argv) {
  jundo_initclass();
  t_jundo_command *x = (t_jundo_command *)object_alloc(s_command_class);
  if (!x) return nullptr;
  x->name = copy_text(name);
  x->message = message;
  // Emptied before the array is made, so that object_free on the failure path finds no atoms to
  // release and the argument objects stay with the caller.
  x->argc = 0;
  x->argv = nullptr;
  x->serialnumber = 0;
  if (argc > 0 && argv) {
    x->argv = (t_atom *)sysmem_newptr((long)sizeof(t_atom) * argc);
    if (!x->argv) {
      object_free(x);
      return nullptr;
    }
    // A shallow copy: object atoms keep their pointers, and from here on the command frees them.
    // After a successful return the caller must not free them too.
    memcpy(x->argv, argv, sizeof(t_atom) * (size_t)argc);
    x->argc = (int32_t)argc;
  }
  return x;
}

extern "C" const char *jundo_command_getname(t_jundo_command *x) { return x ? x->name : nullptr; }
extern "C" t_symbol *jundo_command_getmessage(t_jundo_command *x) { return x ? x->message : nullptr; }
// Hands out the command's own array, not a copy, so it is gone once the command is freed. A
// command without arguments gives 0 and a null array.
extern "C" t_zek_err jundo_command_getargs(t_jundo_command *x, long *argc, t_atom **argv) {
  if (!x || !argc || !argv) return -1;
  *argc = x->argc;
  *argv = x->argv;
  return 0;
}
// The old text is freed, so a pointer obtained earlier from jundo_command_getname is dead after
// this call.
extern "C" void jundo_command_setname(t_jundo_command *x, const char *name) {
  if (!x) return;
  sysmem_freeptr(x->name);
  x->name = copy_text(name);
}

/* ---- groups ---- */

extern "C" t_jundo_commandgroup *jundo_commandgroup_new(const char *name) {
  jundo_initclass();
  t_jundo_commandgroup *x = (t_jundo_commandgroup *)object_alloc(s_group_class);
  if (!x) return nullptr;
  x->name = copy_text(name);
  x->commands = linklist_new();
  x->serialnumber = 0;
  return x;
}

// The front of the list is the top of the stack. Push, pop and jundo_topcommand all have to agree
// on index 0, and group_execute relies on the same order to replay the newest entry first.
extern "C" t_zek_err jundo_commandgroup_push(t_jundo_commandgroup *x, t_object *entry) {
  if (!x || !entry) return -1;
  return linklist_insertindex(x->commands, entry, 0) >= 0 ? 0 : -1;
}
extern "C" t_zek_err jundo_commandgroup_append(t_jundo_commandgroup *x, t_object *entry) {
  if (!x || !entry) return -1;
  return linklist_append(x->commands, entry) >= 0 ? 0 : -1;
}
extern "C" t_zek_err jundo_commandgroup_pop(t_jundo_commandgroup *x, t_object **out) {
  if (out) *out = nullptr;
  if (!x || linklist_getsize(x->commands) == 0) return -1;
  t_object *e = (t_object *)linklist_getindex(x->commands, 0);
  // Takes the entry off the list without freeing it: it either passes to the caller, who then owns
  // it, or is freed below when no out pointer was given.
  linklist_chuckindex(x->commands, 0);
  if (out) *out = e;
  else object_free(e);
  return 0;
}
extern "C" long jundo_commandgroup_getsize(t_jundo_commandgroup *x) { return x ? linklist_getsize(x->commands) : 0; }
// Counts the commands at the bottom of the tree, not the direct entries. A group holding one
// command and a subgroup of two has size 2 but gives 3 here, and an empty subgroup adds nothing.
extern "C" long jundo_commandgroup_numcommands(t_jundo_commandgroup *x) {
  if (!x) return 0;
  long n = 0;
  for (long i = 0, size = linklist_getsize(x->commands); i < size; i++) {
    t_object *e = (t_object *)linklist_getindex(x->commands, i);
    n += is_group(e) ? jundo_commandgroup_numcommands((t_jundo_commandgroup *)e) : 1;
  }
  return n;
}
// The entry stays in the group and is only lent to the caller. An index without an entry gives -1
// and a null out.
extern "C" t_zek_err jundo_commandgroup_getindex(t_jundo_commandgroup *x, long index, t_object **out) {
  if (out) *out = nullptr;
  if (!x || !out) return -1;
  *out = (t_object *)linklist_getindex(x->commands, index);
  return *out ? 0 : -1;
}
extern "C" t_zek_err jundo_commandgroup_getcommand(t_jundo_commandgroup *x, long index, t_object **out) {
  return jundo_commandgroup_getindex(x, index, out);
}
extern "C" const char *jundo_commandgroup_getname(t_jundo_commandgroup *x) { return x ? x->name : nullptr; }
extern "C" void jundo_commandgroup_setname(t_jundo_commandgroup *x, const char *name) {
  if (!x) return;
  sysmem_freeptr(x->name);
  x->name = copy_text(name);
}

extern "C" t_zek_err jundo_commandgroup_getargsiftopmatches(t_jundo_commandgroup *x, t_symbol *message, long *argc,
                                                            t_atom **argv) {
  if (!x || !message || linklist_getsize(x->commands) == 0) return -1;
  void *last = nullptr;
  linklist_last(x->commands, &last);
  if (!is_command(last) || ((t_jundo_command *)last)->message != message) return 0;
  return jundo_command_getargs((t_jundo_command *)last, argc, argv);
}

// Walks the tree depth first and calls fn on the commands alone, never on a group itself. The
// first non-zero result ends the walk at every level and is returned, so 0 means fn let the whole
// walk finish. The size is read once, so fn should not add or remove entries.
extern "C" long jundo_commandgroup_funall_break(t_jundo_commandgroup *x, method fn, void *data) {
  if (!x || !fn) return 0;
  for (long i = 0, size = linklist_getsize(x->commands); i < size; i++) {
    t_object *e = (t_object *)linklist_getindex(x->commands, i);
    long r = is_group(e) ? jundo_commandgroup_funall_break((t_jundo_commandgroup *)e, fn, data)
                         : ((long (*)(t_object *, void *))fn)(e, data);
    if (r) return r;
  }
  return 0;
}

/* ---- the stack pair ---- */

extern "C" t_jundo *jundo_new(t_object *owner) {
  jundo_initclass();
  t_jundo *x = (t_jundo *)object_alloc(s_undo_class);
  if (!x) return nullptr;
  // Borrowed: the owner receives the replayed messages, and jundo_free leaves it alone.
  x->owner = owner;
  x->undostack = jundo_commandgroup_new("undostack");
  x->redostack = jundo_commandgroup_new("redostack");
  x->context = JUNDO_CONTEXT_UNDO;
  x->insideredo = x->insideundo = 0;
  x->serialcounter = 1;
  return x;
}

// Also the class's free method. Clearing the pointers means a second run finds nothing left to
// release.
extern "C" void jundo_free(t_jundo *x) {
  if (!x) return;
  if (x->undostack) object_free(x->undostack);
  if (x->redostack) object_free(x->redostack);
  x->undostack = x->redostack = nullptr;
}

extern "C" t_zek_err jundo_pushcommand(t_jundo *x, long context, t_object *entry) {
  if (!x || !entry || (context != 0 && context != 1)) return -1;
  // A new action makes the redo entries stale, since they were recorded against a state that no
  // longer exists, so they are dropped and the entry gets the next number. Pushes during a redo
  // skip both steps: clearing would lose the redo entries still waiting, and renumbering would
  // hide that an old action came back. Pushes to the redo stack neither clear nor number.
  if (context == 0 && !x->insideredo) {
    empty_group(x->redostack);
    entry_setserial(entry, x->serialcounter++);
  }
  return jundo_commandgroup_push(context == 0 ? x->undostack : x->redostack, entry);
}

extern "C" t_zek_err jundo_popcommand(t_jundo *x, long context, t_object **out) {
  if (!x || (context != 0 && context != 1)) return -1;
  return jundo_commandgroup_pop(context == 0 ? x->undostack : x->redostack, out);
}

extern "C" t_zek_err jundo_undo(t_jundo *x) {
  t_object *g = nullptr;
  if (!x || jundo_commandgroup_pop(x->undostack, &g) || !g) return -1;
  // Collects the reversals recorded while g replays. It takes over the name and serial of g, so an
  // action numbered 5 is still 5 on the redo stack and again after a redo, and
  // jundo_topserialnumber then returns to its earlier value.
  t_jundo_commandgroup *r = jundo_commandgroup_new(entry_name(g));
  r->serialnumber = entry_serial(g);
  t_jundo_commandgroup *real = x->redostack;
  x->redostack = r;
  // Operations that ask jundo_getcurrentcontext where to record are now sent to the redo side,
  // which is r for the moment. Each record is pushed to the front, so undoing B and then A leaves
  // A, B in r, the order a redo needs.
  x->context = JUNDO_CONTEXT_REDO;
  x->insideundo = 1;
  object_method(g, S("execute"), x->owner);
  object_free(g);
  x->insideundo = 0;
  x->context = JUNDO_CONTEXT_UNDO;
  // The real stack must be back before the push, or r would be pushed into itself.
  x->redostack = real;
  jundo_pushcommand(x, 1, (t_object *)r);
  return 0;
}

extern "C" t_zek_err jundo_redo(t_jundo *x) {
  t_object *g = nullptr;
  if (!x || jundo_commandgroup_pop(x->redostack, &g) || !g) return -1;
  // Mirrors jundo_undo with the stacks exchanged. The context needs no change, because outside an
  // undo it already names the undo side, where the replayed operations now record into u.
  t_jundo_commandgroup *u = jundo_commandgroup_new(entry_name(g));
  u->serialnumber = entry_serial(g);
  t_jundo_commandgroup *real = x->undostack;
  x->undostack = u;
  x->insideredo = 1;
  object_method(g, S("execute"), x->owner);
  object_free(g);
  x->undostack = real;
  /* still inside the redo: the redo stack stays and u keeps its number */
  jundo_pushcommand(x, 0, (t_object *)u);
  x->insideredo = 0;
  return 0;
}

extern "C" long jundo_canundo(t_jundo *x) { return x && jundo_commandgroup_getsize(x->undostack) > 0; }
extern "C" long jundo_canredo(t_jundo *x) { return x && jundo_commandgroup_getsize(x->redostack) > 0; }
// Lends the newest entry, which stays on the stack. It is null for an empty stack, a null x or a
// context other than 0 and 1, and the two functions below turn that into a null name and serial 0.
extern "C" t_object *jundo_topcommand(t_jundo *x, long context) {
  t_jundo_commandgroup *g = jundo_getundostack(x, context);
  return g ? (t_object *)linklist_getindex(g->commands, 0) : nullptr;
}
extern "C" const char *jundo_topname(t_jundo *x, long context) {
  t_object *e = jundo_topcommand(x, context);
  return e ? entry_name(e) : nullptr;
}
extern "C" t_atom_long jundo_topserialnumber(t_jundo *x, long context) {
  t_object *e = jundo_topcommand(x, context);
  return e ? entry_serial(e) : 0;
}
extern "C" t_jundo_commandgroup *jundo_getundostack(t_jundo *x, long context) {
  if (!x) return nullptr;
  return context == 0 ? x->undostack : context == 1 ? x->redostack : nullptr;
}
extern "C" long jundo_getcurrentcontext(t_jundo *x) { return x ? (long)x->context : 0; }
extern "C" long jundo_insideundo(t_jundo *x) { return x ? x->insideundo : 0; }
extern "C" long jundo_insideredo(t_jundo *x) { return x ? x->insideredo : 0; }

// Nests both stacks under one "undo" key, each as a group dump with its newest entry first.
extern "C" t_zek_err jundo_appendtodictionary(t_jundo *x, t_dictionary *d) {
  if (!x || !d) return -1;
  t_dictionary *u = dictionary_new();
  dictionary_appenddictionary(u, S("undostack"), (t_object *)group_dump(x->undostack));
  dictionary_appenddictionary(u, S("redostack"), (t_object *)group_dump(x->redostack));
  dictionary_appenddictionary(d, S("undo"), (t_object *)u);
  return 0;
}

/* ---- classes ---- */

extern "C" void jundo_initclass(void) {
  // Tests the class that is set last, so a set pointer means the other two are ready as well. The
  // functions that make objects call this first, so no separate start-up call is needed.
  if (s_undo_class) return;
  t_symbol *lng = S("long");
  t_class *c = class_new("jundo_command", nullptr, (method)command_free, (long)sizeof(t_jundo_command), nullptr, 0);
  // Untyped, so the owner arrives as a plain pointer and not as atoms. The group's "execute" must
  // keep the same signature, because group_execute calls either one without checking which it has.
  class_addmethod(c, (method)command_execute, "execute", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)command_name, "getname", 0);
  class_addmethod(c, (method)command_dump, "appendtodictionary", ATOM_UNTYPED, 0);
  class_addattr(c, attr_offset_new("serialnumber", lng, 0, nullptr, nullptr, offsetof(t_jundo_command, serialnumber)));
  class_register(S("nobox"), c);
  s_command_class = c;

  c = class_new("jundo_commandgroup", nullptr, (method)group_free, (long)sizeof(t_jundo_commandgroup), nullptr, 0);
  class_addmethod(c, (method)group_execute, "execute", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)group_name, "getname", 0);
  class_addmethod(c, (method)entry_dump, "appendtodictionary", ATOM_UNTYPED, 0);
  class_addattr(c,
                attr_offset_new("serialnumber", lng, 0, nullptr, nullptr, offsetof(t_jundo_commandgroup, serialnumber)));
  class_register(S("nobox"), c);
  s_group_class = c;

  c = class_new("jundo", nullptr, (method)jundo_free, (long)sizeof(t_jundo), nullptr, 0);
  class_register(S("nobox"), c);
  s_undo_class = c;
}
