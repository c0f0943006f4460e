/* bootmsg: sends a stored message once its patcher has loaded, and again
   on bang or a double-click.  Holding command and shift while a patcher
   loads suppresses the load-time output.  Sending never changes what is
   stored. */
#include <cstddef>
#include <cstring>

#include "plugins/common/ext_common.h"

/* the shell's key state; absent until the shell provides it, when no key
   counts as held */
extern "C" long CmdKeyDown(void) __attribute__((weak));
extern "C" long ShiftKeyDown(void) __attribute__((weak));

namespace {

enum { BOOTMSG_MAXATOMS = 256 };

// The selector decides which field holds the message: intvalue for int, floatvalue for float,
// atoms with count for lists and other selectors, and none for bang. Fields that do not match the
// selector may hold values from an earlier message.
struct t_bootmsg {
  t_object ob;
  void *obex;
  t_outlet *out;
  t_symbol *selector;
  t_atom_long intvalue;
  float floatvalue;
  int16_t count;
  t_atom atoms[BOOTMSG_MAXATOMS];
  int32_t defer;
};

t_class *s_bootmsg_class;

t_symbol *sym_bang() { return ext::commsym(ext::COMMSYM_BANG); }
t_symbol *sym_int() { return ext::commsym(ext::COMMSYM_INT); }
t_symbol *sym_float() { return ext::commsym(ext::COMMSYM_FLOAT); }
t_symbol *sym_list() { return ext::commsym(ext::COMMSYM_LIST); }

// Sorts the arguments into a selector and its data. "5" becomes int 5, "1 2" becomes a list of
// two, and "foo 1 2" becomes selector foo with two atoms. The zero count is tested first, so av is
// not read when there is nothing in it.
void store(t_bootmsg *x, long n, t_atom *av) {
  t_symbol *sel;
  if (n == 0) sel = sym_bang();
  else if (n == 1 && atom_gettype(av) == ATOM_LONG) sel = sym_int();
  else if (n == 1 && atom_gettype(av) == ATOM_FLOAT) sel = sym_float();
  else if (atom_gettype(av) == ATOM_SYMBOL) {
    // The leading symbol is taken off as the selector, so "int 7" reaches the same int branch as a
    // plain "7", with av now at the 7.
    sel = atom_getsym(av);
    av++;
    n--;
  } else {
    sel = sym_list();
  }
  x->selector = sel;
  x->count = 0;
  if (sel == sym_bang()) {
    if (n > 0) object_warn(&x->ob, "ignoring extra arguments to bang message");
  } else if (sel == sym_int()) {
    t_atom_long v = 0;
    bool exact = n >= 1 && atom_gettype(av) == ATOM_LONG;
    // A float given to int is converted through sat_int32, and any other type leaves 0. In both
    // cases exact is false, so the error names the value that was stored.
    if (n >= 1 && atom_gettype(av) == ATOM_LONG) v = atom_getlong(av);
    else if (n >= 1 && atom_gettype(av) == ATOM_FLOAT) v = ext::sat_int32(atom_getfloat(av));
    if (!exact) object_error(&x->ob, "int message needs integer argument. setting to %ld", (long)v);
    if (n >= 2) object_warn(&x->ob, "ignoring extra arguments to int message");
    x->intvalue = v;
  } else if (sel == sym_float()) {
    float v = 0;
    bool exact = n >= 1 && atom_gettype(av) == ATOM_FLOAT;
    // The mirror of the int case: "float 3" stores 3.0 and still reports the wrong type.
    if (n >= 1 && atom_gettype(av) == ATOM_FLOAT) v = atom_getfloat(av);
    else if (n >= 1 && atom_gettype(av) == ATOM_LONG) v = (float)atom_getlong(av);
    if (!exact) object_error(&x->ob, "float message needs floating-point argument. setting to %f", v);
    if (n >= 2) object_warn(&x->ob, "ignoring extra arguments to float message");
    x->floatvalue = v;
  } else {
    // Keeps the copy inside the fixed array: 300 atoms are cut to the first 256.
    long keep = n < (long)BOOTMSG_MAXATOMS ? n : (long)BOOTMSG_MAXATOMS;
    if (keep > 0) memcpy(x->atoms, av, (size_t)keep * sizeof(t_atom));
    x->count = (int16_t)keep;
  }
}

// The unused parameters give it the shape defer_low calls. The stored message is read here, at
// sending time, so a "set" that arrives before a deferred send changes what goes out.
void bootmsg_send(t_bootmsg *x, t_symbol *, short, t_atom *) {
  t_symbol *sel = x->selector;
  if (sel == sym_bang()) outlet_bang(x->out);
  else if (sel == sym_int()) outlet_int(x->out, x->intvalue);
  else if (sel == sym_float()) outlet_float(x->out, x->floatvalue);
  else if (sel == sym_list()) outlet_list(x->out, nullptr, x->count, x->atoms);
  else outlet_anything(x->out, sel, x->count, x->atoms);
}

// With defer on, the send is queued at low priority; otherwise it goes out inside the caller's own
// call.
void bootmsg_bang(t_bootmsg *x) {
  if (x->defer) defer_low(x, (method)bootmsg_send, nullptr, 0, nullptr);
  else bootmsg_send(x, nullptr, 0, nullptr);
}

void bootmsg_set(t_bootmsg *x, t_symbol *, long ac, t_atom *av) { store(x, ac, av); }

void bootmsg_loadbang(t_bootmsg *x) {
  // The functions are weak symbols, so their addresses are tested before the call. The low 16 bits
  // of the result count as the key state, and a missing function reads as not held.
  bool cmd = CmdKeyDown && (CmdKeyDown() & 0xFFFF);
  bool shift = ShiftKeyDown && (ShiftKeyDown() & 0xFFFF);
  if (!(cmd && shift)) bootmsg_bang(x);
}

void bootmsg_dblclick(t_bootmsg *x) { bootmsg_bang(x); }

void bootmsg_assist(t_bootmsg *, void *, long kind, long, char *dst) {
  if (!dst) return;
  strncpy_zero(dst, kind == 1 ? "Double-Click or bang to Re-Trigger Message"
                              : "Message Output When Patcher Is Laoded",
               512);
}

// attr_args_offset gives the number of arguments before the first attribute, so "1 2 @defer 1"
// stores the list 1 2 and leaves defer to attr_args_process.
void *bootmsg_new(t_symbol *, long ac, t_atom *av) {
  short lead = attr_args_offset((short)ac, av);
  t_bootmsg *x = (t_bootmsg *)object_alloc(s_bootmsg_class);
  if (!x) return nullptr;
  x->out = outlet_new(x, nullptr);
  x->intvalue = 0;
  x->floatvalue = 0;
  x->count = 0;
  store(x, lead, av);
  attr_args_process(x, (short)ac, av);
  return x;
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  t_class *c = class_new("bootmsg", (method)bootmsg_new, nullptr, (long)sizeof(t_bootmsg), nullptr,
                         ATOM_VARIABLE, 0);
  // Fills the symbol table that sym_bang and its neighbours read, so it has to run before the
  // first object stores a message.
  ext::common_symbols_init();
  class_obexoffset_set(c, (long)offsetof(t_bootmsg, obex));
  class_addmethod(c, (method)bootmsg_bang, "bang", 0);
  class_addmethod(c, (method)bootmsg_set, "set", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)bootmsg_loadbang, "loadbang", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)bootmsg_dblclick, "dblclick", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)bootmsg_assist, "assist", ATOM_UNTYPED, 0);
  class_addattr(c, attr_offset_new("defer", gensym("long"), 0, nullptr, nullptr,
                                   (long)offsetof(t_bootmsg, defer)));
  // Clamps the attribute to 0 or 1: setting defer to 5 gives 1, and -3 gives 0.
  attr_addfilter_clip(class_attr_get(c, gensym("defer")), 0, 1, 1, 1);
  class_attr_addattr_parse(c, "defer", "style", gensym("symbol"), 0, "onoff");
  class_attr_addattr_parse(c, "defer", "default", gensym("long"), 0, "0");
  class_register(gensym("box"), c);
  s_bootmsg_class = c;
  return 0;
}
