/* The undo stack pair of a patcher's editing controller: commands (one
   message with owned atoms for the owner), named groups of commands and
   nested groups, and the undo and redo stacks, each a group whose front
   is the top.  Classes "jundo", "jundo_command" and "jundo_commandgroup"
   in "nobox".  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_JUNDO_H
#define ZEK_JUNDO_H

#include "zek_types.h"

/* Models undo history as entries that are either commands or groups. Both structs begin with a
   t_object, so either kind passes through the push, append, pop and index calls as a plain
   t_object pointer, and a group can hold further groups. The two stacks are groups themselves,
   which lets the jundo_commandgroup calls work on the pointer from jundo_getundostack. Stack calls
   on a t_jundo choose between the two by a context argument. */
ZEK_EXTERN_C_BEGIN

typedef struct _jundo_command {
  t_object ob;
  char *name;
  t_symbol *message;
  /* 32 bits wide, while jundo_command_getargs writes its count through a long pointer: give that
     call a local long, since where long has 64 bits the address of this field would let it
     overwrite what follows. */
  int32_t argc;
  t_atom *argv;
  /* Sits at a different place in a group, so find out an entry's class before reading it through a
     cast pointer. */
  t_atom_long serialnumber;
} t_jundo_command;

typedef struct _jundo_commandgroup {
  t_object ob;
  char *name;
  /* Holds commands and nested groups alike: one command beside a group of three is two entries but
     four commands. Walking it needs zek_linklist.h, which this header does not include. */
  struct linklist *commands;
  t_atom_long serialnumber;
} t_jundo_commandgroup;

/* The calls take the context as a long, so the compiler does not stop a value other than 0 or 1. */
typedef enum _jundo_context { JUNDO_CONTEXT_UNDO = 0, JUNDO_CONTEXT_REDO = 1 } t_jundo_context;

typedef struct _jundo {
  t_object ob;
  t_object *owner;
  t_jundo_commandgroup *undostack;
  t_jundo_commandgroup *redostack;
  t_jundo_context context;
  char insideredo;
  char insideundo;
  t_atom_long serialcounter;
} t_jundo;

ZEK_API void jundo_initclass(void);

ZEK_API t_jundo_command *jundo_command_new(const char *name, t_symbol *message, long argc, t_atom *argv);
ZEK_API const char *jundo_command_getname(t_jundo_command *x);
ZEK_API t_symbol *jundo_command_getmessage(t_jundo_command *x);
ZEK_API t_zek_err jundo_command_getargs(t_jundo_command *x, long *argc, t_atom **argv);
ZEK_API void jundo_command_setname(t_jundo_command *x, const char *name);

ZEK_API t_jundo_commandgroup *jundo_commandgroup_new(const char *name);
ZEK_API t_zek_err jundo_commandgroup_push(t_jundo_commandgroup *x, t_object *entry);
ZEK_API t_zek_err jundo_commandgroup_append(t_jundo_commandgroup *x, t_object *entry);
ZEK_API t_zek_err jundo_commandgroup_pop(t_jundo_commandgroup *x, t_object **out);
ZEK_API long jundo_commandgroup_getsize(t_jundo_commandgroup *x);
/* the commands inside, nested groups counted by their commands */
ZEK_API long jundo_commandgroup_numcommands(t_jundo_commandgroup *x);
ZEK_API t_zek_err jundo_commandgroup_getindex(t_jundo_commandgroup *x, long index, t_object **out);
ZEK_API t_zek_err jundo_commandgroup_getcommand(t_jundo_commandgroup *x, long index, t_object **out);
ZEK_API const char *jundo_commandgroup_getname(t_jundo_commandgroup *x);
ZEK_API void jundo_commandgroup_setname(t_jundo_commandgroup *x, const char *name);
ZEK_API t_zek_err jundo_commandgroup_getargsiftopmatches(t_jundo_commandgroup *x, t_symbol *message, long *argc,
                                                         t_atom **argv);
ZEK_API long jundo_commandgroup_funall_break(t_jundo_commandgroup *x, method fn, void *data);

ZEK_API t_jundo *jundo_new(t_object *owner);
ZEK_API void jundo_free(t_jundo *x);
ZEK_API t_zek_err jundo_pushcommand(t_jundo *x, long context, t_object *entry);
ZEK_API t_zek_err jundo_popcommand(t_jundo *x, long context, t_object **out);
ZEK_API t_zek_err jundo_undo(t_jundo *x);
ZEK_API t_zek_err jundo_redo(t_jundo *x);
ZEK_API long jundo_canundo(t_jundo *x);
ZEK_API long jundo_canredo(t_jundo *x);
/* Typed as t_object because the top may be a command or a whole group; check the class before
   casting. */
ZEK_API t_object *jundo_topcommand(t_jundo *x, long context);
ZEK_API const char *jundo_topname(t_jundo *x, long context);
ZEK_API t_atom_long jundo_topserialnumber(t_jundo *x, long context);
ZEK_API t_jundo_commandgroup *jundo_getundostack(t_jundo *x, long context);
ZEK_API long jundo_getcurrentcontext(t_jundo *x);
ZEK_API long jundo_insideundo(t_jundo *x);
ZEK_API long jundo_insideredo(t_jundo *x);
ZEK_API t_zek_err jundo_appendtodictionary(t_jundo *x, struct _dictionary *d);

ZEK_EXTERN_C_END

#endif
