/* prepend: puts a stored message in front of every message it receives;
   without one it passes messages through unchanged.  Outgoing messages
   stop at 32767 atoms (what a message can carry). */
#include <cstring>

#include "plugins/common/ext_common.h"

namespace {

// Stores a selector and a list of atoms and sends them ahead of what comes in. Each input handler
// first looks at prefix: null hands the message on as it came, otherwise send_prefixed joins the
// stored and incoming atoms in a temporary array. The constructor and the "set" message both store
// through set_prefix. The two shared symbols are set up at load time, before any object can exist.
enum { PREPEND_INLINE = 256, PREPEND_MAXATOMS = 32767 };

struct t_prepend {
  t_object ob;
  t_outlet *out;
  t_symbol *prefix; /* null: pass through */
  // Owned by the object; null exactly when count is 0. The selector in prefix is not among these
  // atoms.
  t_atom *stored;
  int32_t count;
};

t_messlist *s_prepend_class;
t_symbol *sym_list, *sym_bang;

// "foo 1 2" stores selector foo and the atoms 1 2, while "1 2" stores selector list with the same
// atoms. An empty message returns the object to passing through.
void set_prefix(t_prepend *x, long n, t_atom *av) {
  t_symbol *prefix = nullptr;
  if (n > 0 && atom_gettype(av) == ATOM_SYMBOL) {
    prefix = atom_getsym(av);
    av++;
    n--;
  } else if (n > 0) {
    prefix = sym_list;
  }
  if (n > PREPEND_MAXATOMS) n = PREPEND_MAXATOMS;
  // With an unchanged count the present block is used again. Otherwise the new block is obtained
  // before the old one is freed, so a failure loses nothing.
  if (n != x->count) {
    t_atom *room = nullptr;
    if (n > 0) {
      room = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
      if (!room) {
        object_error(&x->ob, "out of memory");
        return; /* the old prefix stays */
      }
    }
    if (x->stored) sysmem_freeptr(x->stored);
    x->stored = room;
    x->count = (int32_t)n;
  }
  if (n > 0) memcpy(x->stored, av, (size_t)n * sizeof(t_atom));
  // Set last, so that the early return above leaves the selector and its atoms matching.
  x->prefix = prefix;
}

/* head (when given) then the atoms, behind the stored atoms */
void send_prefixed(t_prepend *x, t_symbol *head, long ac, t_atom *av) {
  long room = PREPEND_MAXATOMS - x->count;
  long extra = (head ? 1 : 0) + ac;
  // What does not fit is cut from the end: with 3 stored atoms and 32767 incoming, 32764 are sent
  // on. The limit also keeps total within a short.
  if (extra > room) extra = room;
  long total = x->count + extra;
  t_atom fixed[PREPEND_INLINE];
  // Longer messages than the inline array holds need other storage, so this call must be paired
  // with atom_dynamic_end.
  t_atom *all = atom_dynamic_start(fixed, PREPEND_INLINE, total);
  if (!all) return;
  // The output works on a copy, so a "set" that comes back during the send cannot alter the
  // message under way.
  if (x->count) memcpy(all, x->stored, (size_t)x->count * sizeof(t_atom));
  t_atom *dst = all + x->count;
  long left = extra;
  if (head && left > 0) {
    atom_setsym(dst++, head);
    left--;
  }
  if (left > 0) memcpy(dst, av, (size_t)left * sizeof(t_atom));
  // A list goes out by its own call; any other selector needs outlet_anything.
  if (x->prefix == sym_list) outlet_list(x->out, sym_list, (short)total, all);
  else outlet_anything(x->out, x->prefix, (short)total, all);
  atom_dynamic_end(fixed, all);
}

void prepend_anything(t_prepend *x, t_symbol *s, long ac, t_atom *av) {
  // The incoming selector becomes an atom of its own: with "set" stored, "foo 1" goes out as "set
  // foo 1".
  if (x->prefix) send_prefixed(x, s, ac, av);
  else outlet_anything(x->out, s, (short)ac, av);
}

void prepend_list(t_prepend *x, t_symbol *s, long ac, t_atom *av) {
  // No head here, so the word "list" does not appear in the result: "1 2" becomes "set 1 2".
  if (x->prefix) send_prefixed(x, nullptr, ac, av);
  else outlet_list(x->out, s, (short)ac, av);
}

void prepend_int(t_prepend *x, t_atom_long n) {
  if (!x->prefix) {
    outlet_int(x->out, n);
    return;
  }
  t_atom a;
  atom_setlong(&a, n);
  send_prefixed(x, nullptr, 1, &a);
}

void prepend_float(t_prepend *x, double f) {
  if (!x->prefix) {
    outlet_float(x->out, f);
    return;
  }
  t_atom a;
  atom_setfloat(&a, f);
  send_prefixed(x, nullptr, 1, &a);
}

void prepend_bang(t_prepend *x) {
  // A bang has no atoms, so its name is sent as a symbol to keep it visible behind the prefix.
  if (x->prefix) send_prefixed(x, sym_bang, 0, nullptr);
  else outlet_bang(x->out);
}

void prepend_set(t_prepend *x, t_symbol *, long ac, t_atom *av) { set_prefix(x, ac, av); }

void prepend_assist(t_prepend *, void *, long kind, long, char *dst) {
  if (!dst) return;
  strncpy_zero(dst, kind == 1 ? "Message to be Followed by Arguments" : "Resulting Prepended Message",
               512);
}

void *prepend_new(t_symbol *, long ac, t_atom *av) {
  t_prepend *x = (t_prepend *)newobject(s_prepend_class);
  if (!x) return nullptr;
  x->out = outlet_new(x, nullptr);
  // set_prefix compares with the old count and frees the old block, so these fields need defined
  // values first. If its allocation fails, the new object passes messages through.
  x->prefix = nullptr;
  x->stored = nullptr;
  x->count = 0;
  set_prefix(x, ac, av);
  return x;
}

void prepend_free(t_prepend *x) {
  if (x->stored) sysmem_freeptr(x->stored);
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  sym_list = gensym("list");
  sym_bang = gensym("bang");
  setup(&s_prepend_class, (method)prepend_new, (method)prepend_free, (short)sizeof(t_prepend),
        nullptr, ATOM_VARIABLE, 0);
  addmess((method)prepend_anything, "anything", ATOM_VARIABLE, 0);
  addmess((method)prepend_list, "list", ATOM_VARIABLE, 0);
  addint((method)prepend_int);
  addfloat((method)prepend_float);
  addbang((method)prepend_bang);
  addmess((method)prepend_set, "set", ATOM_VARIABLE, 0);
  addmess((method)prepend_assist, "assist", ATOM_UNTYPED, 0);
  finder_addclass();
  return 0;
}
