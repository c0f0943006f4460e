/* pcontrol and thispatcher: boxes that act on patchers.  Everything that
   touches a patcher is deferred to the main thread, so a message from the
   scheduler thread reaches the patcher later, there.  thispatcher lends
   its two outlets to the patcher's handlers through two global slots,
   bound by address to "g_thispatcher_out" and "g_thispatcher_out2". */
#include <cstring>

#include "builtins/builtins.h"
#include "zek/zek_loadbang.h"
#include "kernel/objects/upcalls.h"

extern "C" {
/* the application shell's loader */
}

namespace {

// gensym returns the same symbol for the same spelling, so selectors and names can be compared
// with == instead of strcmp.
t_symbol *S(const char *s) { return gensym(s); }

/* ---- pcontrol ---- */

struct t_pcontrol {
  t_object ob;
  t_outlet *out;
  // Taken from #P when the box is made and not owned. The patcher can go away first, so test it
  // with object_valid before use.
  t_object *patcher;
};

t_messlist *s_pcontrol_class;

// Gives the class name that goes out ahead of the selector. A null or no longer valid patcher
// falls back to jpatcher, so the caller has a class to send in either case.
t_symbol *patcher_class(t_pcontrol *x) {
  return x->patcher && object_valid(x->patcher) ? object_classname(x->patcher) : S("jpatcher");
}

void pc_do_enable(t_pcontrol *x, t_symbol *, short ac, t_atom *av) {
  outlet_msg(x->out, patcher_class(x), S("setrock"), ac, av);
}
void pc_do_open(t_pcontrol *x, t_symbol *, short, t_atom *) {
  outlet_msg(x->out, patcher_class(x), S("dblclick"), 0, nullptr);
}
void pc_do_close(t_pcontrol *x, t_symbol *, short, t_atom *) {
  outlet_msg(x->out, patcher_class(x), S("wclose"), 0, nullptr);
}

void pc_do_load(t_pcontrol *, t_symbol *s, short ac, t_atom *av) {
  if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL) return;
  short old = lockout_set(1);
  // One handler serves three messages: load shows the window, loadunique shows it and asks for a
  // unique load, shroud loads without showing. For "load foo 1 2" the name is foo and the two
  // atoms after it are passed on as arguments.
  bool unique = s == S("loadunique");
  bool show = s != S("shroud");
  long err = 0;
  zek::up::nameload_unique(atom_getsym(av)->s_name, (short)(ac - 1), av + 1, show, unique, &err);
  lockout_set(old);
}

void pc_do_help(t_pcontrol *, t_symbol *, short ac, t_atom *av) {
  if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL) return;
  short old = lockout_set(1);
  zek::up::classname_openhelp(atom_getsym(av)->s_name);
  lockout_set(old);
}

void pc_enable(t_pcontrol *x, long a, long b) {
  t_atom av[2];
  atom_setlong(av, (t_atom_long)a);
  atom_setlong(av + 1, (t_atom_long)b);
  defer_low(x, (method)pc_do_enable, S("enable"), 2, av);
}
void pc_open(t_pcontrol *x, t_symbol *s, long, t_atom *) { defer_low(x, (method)pc_do_open, s, 0, nullptr); }
void pc_close(t_pcontrol *x, t_symbol *s, long, t_atom *) { defer_low(x, (method)pc_do_close, s, 0, nullptr); }
// The file name is checked before queueing, so a malformed message costs no deferred call. The
// selector travels along because pc_do_load reads its mode from it.
void pc_load(t_pcontrol *x, t_symbol *s, long ac, t_atom *av) {
  if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL) return;
  defer_low(x, (method)pc_do_load, s, (short)ac, av);
}
void pc_help(t_pcontrol *x, t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  defer_low(x, (method)pc_do_help, S("help"), 1, &a);
}

void pc_assist(t_pcontrol *, void *, long kind, long index, char *dst) {
  if (index != 0) return;
  if (kind == builtins::ASSIST_INLET) builtins::assist_write(dst, " Control Message to Send to Patcher Window");
  else builtins::assist_write(dst, " Connect to Inlet of Patcher to be Controlled");
}

void pcontrol_define(void *) {
  c_new(gensym("pcontrol"), nullptr, (short)sizeof(t_pcontrol), 0, 0);
  addmess((method)pc_enable, "enable", ATOM_LONG, ATOM_LONG_DEFAULT, 0);
  addmess((method)pc_open, "open", ATOM_VARIABLE, 0);
  addmess((method)pc_close, "close", ATOM_VARIABLE, 0);
  addmess((method)pc_load, "load", ATOM_VARIABLE, 0);
  addmess((method)pc_load, "loadunique", ATOM_VARIABLE, 0);
  addmess((method)pc_load, "shroud", ATOM_VARIABLE, 0);
  addmess((method)pc_help, "help", ATOM_SYMBOL, 0);
  addmess((method)pc_assist, "assist", ATOM_UNTYPED, 0);
}

/* ---- thispatcher ---- */

struct t_thispatcher {
  t_object ob;
  t_object *patcher;
  t_outlet *left, *right;
  short unused;
  // Set by the savewindow message and read by tp_save, which writes it back into the file as a
  // message to this box.
  short savewindow;
};

t_messlist *s_thispatcher_class;
t_outlet *s_out, *s_out2;

// True from creation until tp_end runs or something else takes over #Q, which is the span in which
// lines of a loading file can still address this box.
bool is_bound_to_q(t_thispatcher *x) { return S("#Q")->s_thing == (t_object *)x; }

void tp_do(t_thispatcher *x, t_symbol *s, short ac, t_atom *av) {
  if (!x->patcher || !object_valid(x->patcher)) return;
  // The old outlets are kept in locals so that calls nest: if the patcher's handler triggers
  // another thispatcher, the inner call lends its own pair and then puts the outer pair back.
  // Nothing reads x after typedmess, so a message that frees this box does not break the restore.
  t_outlet *old = s_out, *old2 = s_out2;
  s_out = x->left;
  s_out2 = x->right;
  typedmess(x->patcher, s, ac, av);
  s_out = old;
  s_out2 = old2;
}

void tp_anything(t_thispatcher *x, t_symbol *s, long ac, t_atom *av) {
  if (!s) return;
  // These selectors take the low queue and the others the medium one. A window message depends on
  // timing: while the box is bound to #Q it goes medium, and after end it goes low.
  bool low = s == S("replace") || s == S("patcher") || s == S("wclose") || (s == S("window") && !is_bound_to_q(x));
  if (low) defer_low(x, (method)tp_do, s, (short)ac, av);
  else defer_medium(x, (method)tp_do, s, (short)ac, av);
}

void tp_savewindow(t_thispatcher *x, long flag) { x->savewindow = (short)flag; }
void tp_end(t_thispatcher *x) {
  // Clears the binding only if it is still this box's. A thispatcher made later has already taken
  // #Q over, and its binding must survive.
  if (is_bound_to_q(x)) S("#Q")->s_thing = nullptr;
}

/* one line of symbols, then an optional long */
void insert_line(t_binbuf *b, const char *a, const char *c, bool with_long = false, long v = 0) {
  t_atom av[3];
  atom_setsym(av, S(a));
  atom_setsym(av + 1, S(c));
  if (with_long) atom_setlong(av + 2, (t_atom_long)v);
  binbuf_insert(b, nullptr, with_long ? 3 : 2, av);
}

void tp_save(t_thispatcher *x, t_binbuf *b) {
  if (!b) return;
  // The order matters on reading back: the first line makes a box, whose constructor binds #Q; the
  // #Q lines then reach it; end drops the binding, so it has to come last.
  insert_line(b, "#N", "thispatcher");
  if (x->savewindow) {
    // If the patcher is gone its window lines are left out, but the flag is still written below.
    if (x->patcher && object_valid(x->patcher)) object_method(x->patcher, S("savewindow"), b, S("#Q"));
    insert_line(b, "#Q", "savewindow", true, 1);
  }
  insert_line(b, "#Q", "end");
}

void tp_assist(t_thispatcher *, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_INLET) {
    if (index == 0) builtins::assist_write(dst, " Messages (write,dispose,etc.) to Send to Patcher");
  } else if (index == 0) {
    builtins::assist_write(dst, " Output From window info Messages");
  } else if (index == 1) {
    builtins::assist_write(dst, " Pathname If patcher Is a File");
  }
}

void tp_free(t_thispatcher *x) {
  // Removes the pointers that would outlive the box: the #Q binding, and the global slots if they
  // hold this box's outlets.
  tp_end(x);
  if (s_out == x->left) s_out = nullptr;
  if (s_out2 == x->right) s_out2 = nullptr;
}

void thispatcher_define(void *) {
  c_new(gensym("thispatcher"), (method)tp_free, (short)sizeof(t_thispatcher), 0, 0);
  addmess((method)tp_savewindow, "savewindow", ATOM_LONG, 0);
  addmess((method)tp_end, "end", 0);
  addmess((method)tp_save, "save", ATOM_OBJECT, 0);
  addmess((method)tp_assist, "assist", ATOM_UNTYPED, 0);
  addanything((method)tp_anything);
  /* the patcher's handlers find the lent outlets by name */
  S("g_thispatcher_out")->s_thing = (t_object *)&s_out;
  // What is bound is the address of the slot, not an object. A reader must cast it back to
  // t_outlet ** and dereference it at the time of use, since the slot changes with each tp_do.
  S("g_thispatcher_out2")->s_thing = (t_object *)&s_out2;
}

}  // namespace

extern "C" void *pcontrol_new(t_symbol *, long, t_atom *) {
  t_pcontrol *x = (t_pcontrol *)box_obj_new(&s_pcontrol_class, pcontrol_define);
  if (!x) return nullptr;
  x->out = outlet_new(x, nullptr);
  x->patcher = S("#P")->s_thing;
  return x;
}

extern "C" void *thispatcher_new(t_symbol *, long, t_atom *) {
  t_thispatcher *x = (t_thispatcher *)box_obj_new(&s_thispatcher_class, thispatcher_define);
  if (!x) return nullptr;
  x->patcher = S("#P")->s_thing;
  // A new outlet goes in front of the earlier ones, so the right one has to be made first.
  x->right = outlet_new(x, nullptr);
  x->left = outlet_new(x, nullptr);
  x->unused = 0;
  x->savewindow = 0;
  // Replaces whatever #Q held before, so that following #Q lines such as savewindow and end come
  // to this box.
  S("#Q")->s_thing = (t_object *)x;
  return x;
}

/* The outlets lent to the patcher while a thispatcher message runs, or
   null outside one. */
extern "C" t_outlet *thispatcher_currentoutlet(long which) { return which ? s_out2 : s_out; }
