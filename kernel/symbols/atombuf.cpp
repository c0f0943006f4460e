/* Box text: a count and plain atoms in one block.  Operations that change
   the count make a new block, free the old one and store the new pointer
   through the caller's pointer.  Main thread. */
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/memory/scratch.h"
#include "kernel/text/binbuf.h"
#include "kernel/symbols/literal_symbol.h"
#include "kernel/text/cmdlex.h"
#include "zek/zek.h"

namespace {

// Later arguments are dropped by atombuf_eval.
enum { MAX_EVAL_ARGS = 20 };

// Bytes before the first atom; block sizes are built from this and not from sizeof(t_atombuf).
constexpr long HEADER = offsetof(t_atombuf, a_argv);

// A negative n counts as 0, and an empty text still gets room for one atom. The block comes back
// cleared, or null when memory runs out.
t_atombuf *make(long n) {
  if (n < 0) n = 0;
  long bytes = HEADER + (n > 0 ? n : 1) * (long)sizeof(t_atom);
  t_atombuf *x = (t_atombuf *)sysmem_newptrclear(bytes);
  if (x) x->a_argc = (int32_t)n;
  return x;
}

/* Builds the replacement of *ab from up to two runs of atoms, normalising
   the given run. */
void rebuild(t_atombuf **ab, const t_atom *first, long nfirst, const t_atom *second, long nsecond,
             bool normalize_first, bool normalize_second) {
  // The copies must come before the old block is freed, because append and prepend pass runs that
  // point into *ab itself.
  if (!ab) return;
  t_atombuf *x = make(nfirst + nsecond);
  if (!x) return; /* out of memory: the old text stays */
  if (nfirst) std::memcpy(x->a_argv, first, (size_t)nfirst * sizeof(t_atom));
  if (nsecond) std::memcpy(x->a_argv + nfirst, second, (size_t)nsecond * sizeof(t_atom));
  if (normalize_first) binbuf_normalize((short)nfirst, x->a_argv);
  if (normalize_second) binbuf_normalize((short)nsecond, x->a_argv + nfirst);
  atombuf_free(*ab);
  *ab = x;
}

}  // namespace

extern "C" t_atombuf *atombuf_new(long n, t_atom *av) {
  t_atombuf *x = make(n);
  // With a null av the count is still n and the atoms stay cleared.
  if (x && av && n > 0) std::memcpy(x->a_argv, av, (size_t)n * sizeof(t_atom));
  return x;
}

extern "C" void atombuf_free(t_atombuf *x) {
  if (x) sysmem_freeptr(x);
}

extern "C" long atombuf_count(t_atombuf *x) { return x ? x->a_argc : 0; }

/* All of the text is kept, however many 4096-atom chunks it takes. */
extern "C" void atombuf_text(t_atombuf **ab, char **texthandle, long len) {
  if (!ab) return;
  // The old text goes first and the pointer is cleared, so the early return below leaves null and
  // not a freed block. Missing or empty text ends with a block of count 0.
  atombuf_free(*ab);
  *ab = nullptr;
  std::vector<t_atom> atoms;
  if (texthandle && *texthandle && len > 0) {
    /* every box's text comes through here: a pooled token buffer, not a
       fresh zeroed one */
    zek::Scratch<char> buf(CMDLEX_TOKENSIZE);
    if (!buf.get()) return;
    // pos carries the reading position from one token to the next.
    long pos = 0;
    t_atom a;
    while (cmdlex_readatom(buf.get(), *texthandle, &pos, len, &a, cmdlex_oldrules(), CMDLEX_MACQ_LOCAL))
      atoms.push_back(a);
  }
  *ab = atombuf_new((long)atoms.size(), atoms.data());
}

extern "C" long atombuf_totext(t_atombuf *x, t_handle out, long *len) {
  if (!out) return 1;
  std::string text;
  if (x) cmdlex_appendatoms(text, x->a_argc, x->a_argv);
  // The handle is unlocked while the text is written into it, then locked again if it was locked
  // before.
  long locked = sysmem_lockhandle(out, 0);
  long r = cmdlex_tohandle(text, out, len);
  if (locked) sysmem_lockhandle(out, 1);
  return r;
}

extern "C" void *atombuf_eval(t_atombuf *x, short ac, t_atom *av, void *to) {
  if (!x) return nullptr;
  t_atom args[MAX_EVAL_ARGS + 1];
  short argc = 0;
  if (ac > 0 && av) {
    if (ac > MAX_EVAL_ARGS) ac = MAX_EVAL_ARGS;
    // Slot 0 is filled with a 0 so that the caller's arguments start at index 1. argc counts that
    // slot: three arguments give 4, none give 0.
    atom_setlong(&args[0], 0);
    std::memcpy(args + 1, av, (size_t)ac * sizeof(t_atom));
    argc = (short)(ac + 1);
  }
  return aeval((short)x->a_argc, x->a_argv, argc, args, to);
}

extern "C" long atombuf_next(t_atombuf *x, long *index, t_atom *a) {
  // The index moves on only after a successful read. At the end the result is 1 and both *index
  // and *a are untouched.
  if (!x || !index || !a || *index < 0 || *index >= x->a_argc) return 1;
  *a = x->a_argv[(*index)++];
  return 0;
}

extern "C" long atombuf_firstatom(t_atombuf *x, t_atom *a) {
  long i = 0;
  return atombuf_next(x, &i, a);
}

// Returns bit 1 when the first atom is the symbol patcher or p, and bit 2 when a comma or
// semicolon comes before the last atom.
extern "C" long atombuf_misc(t_atombuf *x) {
  if (!x || x->a_argc <= 0) return 0;
  long flags = 0;
  const t_atom &first = x->a_argv[0];
  if (first.a_type == ATOM_SYMBOL && (first.a_w.w_sym == ZEK_LITERAL_SYMBOL("patcher") || first.a_w.w_sym == ZEK_LITERAL_SYMBOL("p")))
    flags |= 1;
  // The last atom is left out, so a trailing semicolon does not count: "a ;" leaves bit 2 clear
  // and "a ; b" sets it.
  for (long i = 0; i + 1 < x->a_argc; i++) {
    short t = x->a_argv[i].a_type;
    if (t == ATOM_SEMICOLON || t == ATOM_COMMA) {
      flags |= 2;
      break;
    }
  }
  return flags;
}

extern "C" void atombuf_set(t_atombuf *x, short first, short n) {
  if (!x) return;
  // 0 and 0 stand for the whole text, as far as a short can count.
  if (first == 0 && n == 0) n = (short)(x->a_argc > 32767 ? 32767 : x->a_argc);
  if (first < 0 || n <= 0 || first >= x->a_argc) return;
  // With 10 atoms, first = 8 and n = 5, n becomes 2. The atoms are normalised in place, so the
  // block and its count stay.
  if (first + n > x->a_argc) n = (short)(x->a_argc - first);
  binbuf_normalize(n, x->a_argv + first);
}

extern "C" void atombuf_append(t_atombuf **ab, t_symbol *s, short ac, t_atom *av) {
  (void)s;
  if (!ab) return;
  // A null or negative list counts as empty; the rebuild still happens and yields a new block with
  // the old atoms.
  if (ac < 0 || !av) ac = 0;
  t_atombuf *old = *ab;
  rebuild(ab, old ? old->a_argv : nullptr, old ? old->a_argc : 0, av, ac, false, true);
}

extern "C" void atombuf_prepend(t_atombuf **ab, t_symbol *s, short ac, t_atom *av) {
  (void)s;
  if (!ab) return;
  if (ac < 0 || !av) ac = 0;
  t_atombuf *old = *ab;
  rebuild(ab, av, ac, old ? old->a_argv : nullptr, old ? old->a_argc : 0, true, false);
}

extern "C" void atombuf_replace(t_atombuf **ab, t_symbol *s, short ac, t_atom *av) {
  (void)s;
  if (!ab) return;
  if (ac < 0 || !av) ac = 0;
  // With an empty list the text becomes a block of count 0, not a null pointer.
  rebuild(ab, av, ac, nullptr, 0, true, false);
}

// Works in place and returns 1 if atom_replacearg reported success for at least one atom.
extern "C" long atombuf_replaceargs(t_atombuf *x, long ac, t_atom *av, char marker, char keep) {
  if (!x) return 0;
  long any = 0;
  for (long i = 0; i < x->a_argc; i++)
    if (atom_replacearg(&x->a_argv[i], ac, av, marker, keep, 0)) any = 1;
  return any;
}

extern "C" long atombuf_replacepoundargs(t_atombuf *x, long ac, t_atom *av) {
  return atombuf_replaceargs(x, ac, av, '#', 0);
}

// The position is passed by value, so the caller's own cursor does not move. A null binbuf gives
// an empty text.
extern "C" t_atombuf *atombuf_frombinbuf(t_binbuf *b, long typeindex, long dataoffset) {
  std::vector<t_atom> atoms;
  if (b) {
    t_atom a;
    while (!binbuf_getatom(b, &typeindex, &dataoffset, &a)) atoms.push_back(a);
  }
  return atombuf_new((long)atoms.size(), atoms.data());
}

extern "C" void atombuf_save(t_atombuf *x, t_atom *out, long limit) {
  if (!x || !out) return;
  // out needs room for the smaller of the count and limit. An atom that binbuf_saveatom declines
  // is copied unchanged.
  long n = x->a_argc < limit ? x->a_argc : limit;
  for (long i = 0; i < n; i++)
    if (!binbuf_saveatom(&x->a_argv[i], &out[i])) out[i] = x->a_argv[i];
}

// Returns 1 when the list does not start with symbol s and -1 when the handle can't be delivered.
// On success the caller owns the handle.
extern "C" long atombuf_gethandle(long n, t_atom *av, t_handle *out, long *count, t_symbol *s) {
  if (n <= 0 || !av || av[0].a_type != ATOM_SYMBOL || av[0].a_w.w_sym != s) return 1;
  // Counts the integers right after s: for s 1 2 3 foo, run is 3, and since 1 + 3 < 5 the warning
  // is posted.
  long run = 0;
  while (1 + run < n && av[1 + run].a_type == ATOM_LONG) run++;
  if (1 + run < n) warn("extra baggage after %s", s ? s->s_name : "");
  // An empty run still gets a 4-byte handle, while *count reports 0.
  t_handle h = sysmem_newhandle(run > 0 ? run * 4 : 4);
  if (!h || !out || !count) {
    if (h) sysmem_freehandle(h);
    return -1;
  }
  for (long i = 0; i < run; i++) {
    int32_t v = av[1 + i].a_w.w_long;
    std::memcpy(*h + i * 4, &v, 4);
  }
  *out = h;
  *count = run;
  return 0;
}
