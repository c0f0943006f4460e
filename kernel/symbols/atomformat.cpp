/* Atom formats and text: atoms from text and format letters, atoms back
   to C values and to one line of text, and the fill and read functions
   between atom arrays and C arrays. */
#include "kernel/memory/scratch.h"
#include "zek/zek.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zek/zek.h"

namespace {

// Size of the buffer that readatom writes one token into.
constexpr long TOKEN_BUFFER = 32768;

/* One token at a time: the tokenizer works on a length, not a NUL. */
long parse_into(const char *text, long len, t_atom *out, long cap) {
  // One buffer per thread is reused by later calls, and each token overwrites the one before. If
  // it can't be had, the text reads as zero atoms.
  static thread_local zek::ThreadBuffer buffer(TOKEN_BUFFER);
  char *token = buffer.get();
  if (!token) return 0;
  char *p = (char *)text;
  long pos = 0, n = 0;
  t_atom a;
  // p and pos advance together inside readatom. Reading ends at cap, at the end of the text or
  // when no atom is found.
  while (n < cap && pos < len && readatom(token, &p, &pos, len, &a)) {
    // A null out turns the call into a count, which atom_setparse uses to size its block.
    if (out) out[n] = a;
    n++;
  }
  return n;
}

// Keeps a caller's count within the room left: with room 4, -1 gives 0, 3 gives 3 and 9 gives 4.
long clip_count(long count, long room) { return count < 0 ? 0 : count < room ? count : room; }

}  // namespace

// Works in two modes. If *ac and *av are both set, they describe the caller's array, and atoms
// beyond *ac are dropped. Otherwise a block is allocated, which the caller must free. The result
// is 0 in either case, even when allocation fails, so callers must look at *ac.
extern "C" t_zek_err atom_setparse(long *ac, t_atom **av, const char *text) {
  if (!ac || !av) return 0;
  if (!text || !*text) {
    *ac = 0;
    return 0;
  }
  long len = (long)strlen(text);
  long cap = *ac;
  if (!*ac || !*av) {
    /* a short text (attribute metadata, most arguments) is read once into
       a local array; only a longer one is counted first */
    constexpr long LOCAL = 32;
    static_assert(LOCAL <= ATOM_SETPARSE_MAXATOMS, "the local array holds fewer than the limit");
    t_atom local[LOCAL];
    long n = parse_into(text, len, local, LOCAL);
    // Fewer than 32 atoms proves that the text was read to its end. Exactly 32 may mean that more
    // follow, so that case goes on to the counting pass.
    if (n < LOCAL) {
      *ac = 0;
      // *av keeps its old value when the text holds no atoms.
      if (!n) return 0;
      *av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
      if (!*av) return 0;
      std::memcpy(*av, local, (size_t)n * sizeof(t_atom));
      *ac = n;
      return 0;
    }
    // The first pass only counts, up to the limit; the last line then parses again into a block of
    // exactly that size.
    cap = parse_into(text, len, nullptr, ATOM_SETPARSE_MAXATOMS);
    *ac = 0;
    if (!cap) return 0;
    *av = (t_atom *)sysmem_newptr(cap * (long)sizeof(t_atom));
    if (!*av) return 0;
  }
  *ac = parse_into(text, len, *av, cap);
  return 0;
}

/* ---- fill and read functions ---- */

#define FILL_FUNCTION(name, ctype, store)                                   \
  extern "C" t_zek_err name(long ac, t_atom *av, long count, ctype *vals) { \
    if (ac > 0 && count > 0 && av && vals) {                                \
      long n = ac < count ? ac : count;                                     \
      for (long i = 0; i < n; i++) store;                                   \
    }                                                                       \
    return ac < count ? -1 : 0;                                             \
  }

// Fill functions copy the smaller of the two counts and return -1 when the atoms are too few for
// the values: ac = 2 and count = 5 fills two atoms and returns -1. The read functions further down
// mirror this and return -1 when count is smaller than ac. A null array copies nothing but does
// not change the result.
FILL_FUNCTION(atom_setchar_array, unsigned char, atom_setlong(av + i, (t_atom_long)vals[i]))
FILL_FUNCTION(atom_setlong_array, t_atom_long, atom_setlong(av + i, vals[i]))
FILL_FUNCTION(atom_setfloat_array, float, atom_setfloat(av + i, vals[i]))
FILL_FUNCTION(atom_setdouble_array, double, atom_setfloat(av + i, vals[i]))
FILL_FUNCTION(atom_setsym_array, t_symbol *, atom_setsym(av + i, vals[i]))
FILL_FUNCTION(atom_setobj_array, void *, atom_setobj(av + i, vals[i]))
FILL_FUNCTION(atom_setatom_array, t_atom, av[i] = vals[i])

#define READ_FUNCTION(name, ctype, load)                                    \
  extern "C" t_zek_err name(long ac, t_atom *av, long count, ctype *vals) { \
    if (ac > 0 && count > 0 && av && vals) {                                \
      long n = ac < count ? ac : count;                                     \
      for (long i = 0; i < n; i++) load;                                    \
    }                                                                       \
    return count < ac ? -1 : 0;                                             \
  }

READ_FUNCTION(atom_getchar_array, unsigned char, vals[i] = (unsigned char)atom_getlong(av + i))
READ_FUNCTION(atom_getlong_array, t_atom_long, vals[i] = atom_getlong(av + i))
READ_FUNCTION(atom_getfloat_array, float, vals[i] = atom_getfloat(av + i))
READ_FUNCTION(atom_getdouble_array, double, vals[i] = (double)atom_getfloat(av + i))
READ_FUNCTION(atom_getsym_array, t_symbol *, vals[i] = atom_getsym(av + i))
READ_FUNCTION(atom_getobj_array, void *, vals[i] = atom_getobj(av + i))
READ_FUNCTION(atom_getatom_array, t_atom, vals[i] = av[i])

extern "C" t_zek_err atom_setbinbuf(long *ac, t_atom **av, t_binbuf *b) {
  // Follows the same two modes as atom_setparse, but reports a failed allocation with -1.
  if (!ac || !av) return 0;
  long total = (b) ? binbuf_countatoms(b) : 0;
  if (total <= 0) {
    *ac = 0;
    return 0;
  }
  // In the caller's array the old *ac is the limit; a new block is sized by the counted total.
  long cap = *ac;
  if (!*ac || !*av) {
    cap = total;
    *av = (t_atom *)sysmem_newptr(total * (long)sizeof(t_atom));
  }
  *ac = 0;
  if (!*av) return -1;
  // binbuf_getatom moves this pair along. The loop counts what was really read, so *ac is right
  // even if the binbuf ends before the counted total.
  long typeindex = 0, dataoffset = 0;
  t_atom a = {};
  while (*ac < cap && binbuf_getatom(b, &typeindex, &dataoffset, &a) == 0) (*av)[(*ac)++] = a;
  return 0;
}

extern "C" t_zek_err atom_setattrval(long *ac, t_atom **av, t_symbol *attrname, void *obj) {
  return object_attr_getvalueof(obj, attrname, ac, av);
}

// The value comes from the object itself, and its error code is passed on for the 'v' builder to
// test.
extern "C" t_zek_err atom_setobjval(long *ac, t_atom **av, void *obj) { return object_getvalueof(obj, ac, av); }

/* ---- atom_setformat ---- */

namespace {

/* Fills a 2048-atom scratch from one of the builders, then copies what
   fits.  A builder that allocated anyway has its block freed here. */
template <typename Fill>
long copy_built(t_atom *out, long room, Fill fill) {
  zek::Scratch<t_atom> block(ATOM_SETFORMAT_CAPACITY);
  t_atom *scratch = block.get();
  if (!scratch) return 0;
  // A non-zero count and a non-null pointer put the builder in its caller's-array mode, so it
  // normally writes into the scratch block.
  long n = ATOM_SETFORMAT_CAPACITY;
  t_atom *p = scratch;
  fill(&n, &p);
  if (!p) return 0;
  // What does not fit in the room left in out is dropped.
  long k = clip_count(n, room);
  if (k) memcpy(out, p, (size_t)k * sizeof(t_atom));
  // A changed pointer means the builder made its own block, which nobody else would free. The
  // atoms have been copied out by then.
  if (p != scratch) sysmem_freeptr(p);
  return k;
}

// A null C string becomes the visible symbol <NULL>, while an empty one gives ps_nothing.
t_symbol *sym_or_null(const char *s) { return gensym(s ? s : "<NULL>"); }

}  // namespace

// Walks the format once, one letter per argument group. For example, "lsL" with an integer, a
// symbol and three integers yields five atoms. When the caller supplies the array, *ac is its
// capacity on entry and the number filled on return. Otherwise the atoms are gathered in a scratch
// block and copied to a new one, which the caller frees.
extern "C" t_zek_err atom_setformat_va(long *ac, t_atom **av, const char *fmt, va_list args) {
  if (!ac || !av) return -2;
  bool caller = *ac && *av;
  long cap = caller ? *ac : (long)ATOM_SETFORMAT_CAPACITY;
  /* per call, not per thread: calls may nest */
  zek::Scratch<t_atom> block(caller ? 0 : ATOM_SETFORMAT_CAPACITY);
  t_atom *stack = block.get();
  if (!caller && !stack) return -4;
  t_atom *out = caller ? *av : stack;
  long n = 0;
  va_list va;
  // The copy leaves the caller's list at its start.
  va_copy(va, args);
  // A full array ends the walk without an error, and the remaining letters and their arguments are
  // not read.
  for (const char *f = fmt; f && *f && n < cap; f++) {
    long room = cap - n;
    switch (*f) {
      // A char passed through "..." arrives as an int, so it must be fetched as one.
      case 'c': atom_setlong(out + n++, (t_atom_long)va_arg(va, int)); break;
      case 'l': atom_setlong(out + n++, (t_atom_long)va_arg(va, long)); break;
      case 'f':
      case 'd': atom_setfloat(out + n++, va_arg(va, double)); break;
      case 's': atom_setsym(out + n++, va_arg(va, t_symbol *)); break;
      case 'z': atom_setsym(out + n++, sym_or_null(va_arg(va, const char *))); break;
      case 'o': atom_setobj(out + n++, va_arg(va, void *)); break;
      case 'a': {
        t_atom *a = va_arg(va, t_atom *);
        // A null atom pointer is stored as the integer 0, so later atoms keep their positions.
        if (a) out[n] = *a;
        else atom_setlong(out + n, 0);
        n++;
        break;
      }
      case 'C': case 'L': case 'F': case 'D': case 'S': case 'O': case 'A': {
        // The count is fetched as a long, so callers must pass a long and not a plain int. Count
        // and pointer are both fetched before any test, which keeps the following letters in step.
        long count = va_arg(va, long);
        void *vals = va_arg(va, void *);
        long k = clip_count(count, room);
        // A null array adds no atoms.
        if (!vals) break;
        switch (*f) {
          // Passing k for both counts makes the fill function write exactly k atoms, with k
          // already held to the room left.
          case 'C': atom_setchar_array(k, out + n, k, (unsigned char *)vals); break;
          case 'L': atom_setlong_array(k, out + n, k, (t_atom_long *)vals); break;
          case 'F': atom_setfloat_array(k, out + n, k, (float *)vals); break;
          case 'D': atom_setdouble_array(k, out + n, k, (double *)vals); break;
          case 'S': atom_setsym_array(k, out + n, k, (t_symbol **)vals); break;
          case 'O': atom_setobj_array(k, out + n, k, (void **)vals); break;
          default: atom_setatom_array(k, out + n, k, (t_atom *)vals); break;
        }
        n += k;
        break;
      }
      case 'Z': {
        long count = va_arg(va, long);
        const char **vals = va_arg(va, const char **);
        long k = clip_count(count, room);
        // Unlike the other array letters, a null array here still adds k atoms, each the symbol
        // <NULL>.
        for (long i = 0; i < k; i++) atom_setsym(out + n + i, sym_or_null(vals ? vals[i] : nullptr));
        n += k;
        break;
      }
      case 'p': {
        const char *text = va_arg(va, const char *);
        // The parser writes to scratch first, because the number of atoms is not known until the
        // text is read.
        n += copy_built(out + n, room, [&](long *c, t_atom **p) { atom_setparse(c, p, text); });
        break;
      }
      case 'b': {
        t_binbuf *b = va_arg(va, t_binbuf *);
        n += copy_built(out + n, room, [&](long *c, t_atom **p) { atom_setbinbuf(c, p, b); });
        break;
      }
      case 'v': {
        void *o = va_arg(va, void *);
        n += copy_built(out + n, room, [&](long *c, t_atom **p) {
          // A failed read sets the count to 0, so nothing is copied, but a block the object
          // allocated is still freed by copy_built.
          if (atom_setobjval(c, p, o)) *c = 0;
        });
        break;
      }
      case '@': {
        // The attribute name comes before the object in the argument list.
        t_symbol *name = va_arg(va, t_symbol *);
        void *o = va_arg(va, void *);
        n += copy_built(out + n, room, [&](long *c, t_atom **p) {
          if (atom_setattrval(c, p, name, o)) *c = 0;
        });
        break;
      }
      default: break; /* spaces and unknown letters take nothing */
    }
  }
  va_end(va);
  *ac = n;
  // With no atoms *av is left as it was, so callers must test *ac before using it.
  if (caller || !n) return 0;
  *av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
  if (!*av) return -4;
  memcpy(*av, stack, (size_t)n * sizeof(t_atom));
  return 0;
}

// Variadic front of atom_setformat_va, with the same modes and error codes.
extern "C" t_zek_err atom_setformat(long *ac, t_atom **av, const char *fmt, ...) {
  va_list va;
  va_start(va, fmt);
  t_zek_err err = atom_setformat_va(ac, av, fmt, va);
  va_end(va);
  return err;
}

/* ---- atom_getformat ---- */

extern "C" t_zek_err atom_getformat_va(long ac, t_atom *av, const char *fmt, va_list args) {
  // With no atoms nothing is written and the result is still 0.
  if (!av || ac <= 0) return 0;
  long i = 0;
  va_list va;
  va_copy(va, args);
  // Ends when the atoms run out; destinations for the remaining letters keep their values, so
  // callers can set defaults beforehand.
  for (const char *f = fmt; f && *f && i < ac; f++) {
    t_atom *a = av + i;
    switch (*f) {
      // A null destination skips its atom. The conversion keeps the low eight bits, so 300 is
      // stored as 44.
      case 'c': { char *p = va_arg(va, char *); if (p) *p = (char)atom_getlong(a); i++; break; }
      case 'l': { t_atom_long *p = va_arg(va, t_atom_long *); if (p) *p = atom_getlong(a); i++; break; }
      case 'f': { float *p = va_arg(va, float *); if (p) *p = atom_getfloat(a); i++; break; }
      case 'd': { double *p = va_arg(va, double *); if (p) *p = (double)atom_getfloat(a); i++; break; }
      case 's': { t_symbol **p = va_arg(va, t_symbol **); if (p) *p = atom_getsym(a); i++; break; }
      // The pointer belongs to the symbol, which is never freed, so the caller must neither free
      // nor change it. An atom that is no symbol gives the empty string.
      case 'z': { const char **p = va_arg(va, const char **); if (p) *p = atom_getsym(a)->s_name; i++; break; }
      case 'o': { void **p = va_arg(va, void **); if (p) *p = atom_getobj(a); i++; break; }
      case 'a': { t_atom *p = va_arg(va, t_atom *); if (p) *p = *a; i++; break; }
      case 'C': case 'L': case 'F': case 'D': case 'S': case 'O': case 'A': case 'Z': {
        long count = va_arg(va, long);
        void *vals = va_arg(va, void *);
        // The count is cut to the atoms left: with 5 atoms, i = 3 and a count of 4, k is 2.
        long k = clip_count(count, ac - i);
        // A null array still skips k atoms, because i moves on below in either case.
        if (vals) switch (*f) {
            case 'C': atom_getchar_array(k, a, k, (unsigned char *)vals); break;
            case 'L': atom_getlong_array(k, a, k, (t_atom_long *)vals); break;
            case 'F': atom_getfloat_array(k, a, k, (float *)vals); break;
            case 'D': atom_getdouble_array(k, a, k, (double *)vals); break;
            case 'S': atom_getsym_array(k, a, k, (t_symbol **)vals); break;
            case 'O': atom_getobj_array(k, a, k, (void **)vals); break;
            case 'A': atom_getatom_array(k, a, k, (t_atom *)vals); break;
            default:
              // These names are borrowed from their symbols just as for the single letter.
              for (long j = 0; j < k; j++) ((const char **)vals)[j] = atom_getsym(a + j)->s_name;
              break;
          }
        i += k;
        break;
      }
      default: break;
    }
  }
  va_end(va);
  return 0;
}

extern "C" t_zek_err atom_getformat(long ac, t_atom *av, const char *fmt, ...) {
  va_list va;
  va_start(va, fmt);
  t_zek_err err = atom_getformat_va(ac, av, fmt, va);
  va_end(va);
  return err;
}

/* ---- atom_gettext ---- */

namespace {

/* Trailing zeros go only from a fraction: "100" and "1.5e+10" are whole
   numbers as written, and cutting their zeros would change the value. */
void cut_float_zeros(std::string &s) {
  // "2.500000" becomes "2.5" and "3.000000" becomes "3.": the dot stays, so the text still reads
  // as a float.
  size_t dot = s.find('.');
  // An e or n after the dot marks an exponent or a special value, whose last digits are not a
  // fraction's trailing zeros.
  if (dot == std::string::npos || s.find_first_of("eEnN", dot) != std::string::npos) return;
  while (s.size() > dot + 1 && s.back() == '0') s.pop_back();
}

/* The shortest text that reads back as the same 32-bit float. */
std::string precise_float(float f) {
  char buf[64];
  // Nine digits are enough to tell any two 32-bit floats apart, so the loop needs no further
  // fallback. 0.1 stops at six digits, while 16777216 needs eight. NaN never equals itself and
  // simply runs to the end.
  for (int prec = 6; prec <= 9; prec++) {
    snprintf(buf, sizeof buf, "%.*g", prec, (double)f);
    if (strtof(buf, nullptr) == f) break;
  }
  return buf;
}

// Writes a name in one of three ways: quoted, raw, or bare with escapes. The quote flag wins over
// the no-quote flag, and with neither a space in the name calls for quotes.
void append_name(std::string &out, const char *name, long flags, bool dollar) {
  bool quote = false, escape_all = false;
  if (flags & ATOM_GETTEXT_QUOTE) quote = true;
  else if (flags & ATOM_GETTEXT_NOQUOTE) {
    if (dollar) out += '$';
    out += name;
    return;
  } else if (strchr(name, ' ')) quote = true;
  else escape_all = true;
  if (quote) out += '"';
  // The leading dollar of a dollar symbol goes out without a backslash, whereas a $ inside a bare
  // name is escaped, which keeps the two apart.
  if (dollar) out += '$';
  for (const char *p = name; *p; p++) {
    char c = *p;
    // Quotes and backslashes are escaped in both forms. Commas, semicolons and dollars need it
    // only outside quotes: a,b becomes a\,b, but "a b,c" keeps its comma.
    bool esc = c == '"' || c == '\\' || (escape_all && (c == ',' || c == ';' || c == '$'));
    if (esc) out += '\\';
    out += c;
  }
  if (quote) out += '"';
}

// Appends one atom without a separator; atom_gettext puts those in.
void append_atom(std::string &out, const t_atom *a, long flags) {
  char buf[64];
  switch (a->a_type) {
    case ATOM_LONG:
      snprintf(buf, sizeof buf, "%ld", (long)a->a_w.w_long);
      out += buf;
      break;
    case ATOM_FLOAT: {
      std::string s;
      if (flags & ATOM_GETTEXT_PRECISE) s = precise_float(a->a_w.w_float);
      else {
        // The largest 32-bit float has 39 digits before the dot, so even "%f" with sign and six
        // decimals needs 47 characters and fits the buffer.
        snprintf(buf, sizeof buf, (flags & ATOM_GETTEXT_TWODECIMALS) ? "%.2f" : "%f", (double)a->a_w.w_float);
        s = buf;
      }
      if (!(flags & ATOM_GETTEXT_KEEPZEROS)) cut_float_zeros(s);
      out += s;
      break;
    }
    case ATOM_SYMBOL:
      if (!a->a_w.w_sym) out += "<unknown>";
      else append_name(out, a->a_w.w_sym->s_name, flags, false);
      break;
    case ATOM_OBJECT: {
      t_object *o = a->a_w.w_obj;
      // Tested before the object is sent a message or asked for its class name.
      if (!object_valid(o)) {
        out += "<nogood_object>";
        break;
      }
      // Both start empty so that a class that doesn't fill them in falls through to its class name
      // below.
      long size = 0;
      char *text = nullptr;
      object_method(o, gensym("getvaluetext"), &size, &text);
      if (size && text) out += text;
      else out += object_classname(o)->s_name;
      // The text returned by the object is owned here, so it is freed even when its size was 0 and
      // it went unused.
      if (text) sysmem_freeptr(text);
      break;
    }
    case ATOM_SEMICOLON: out += ';'; break;
    case ATOM_COMMA: out += ','; break;
    case ATOM_DOLLAR:
      // Writes the number after a dollar sign, so 1 gives $1.
      snprintf(buf, sizeof buf, "$%ld", (long)a->a_w.w_long);
      out += buf;
      break;
    case ATOM_DOLLAR_SYMBOL:
      if (!a->a_w.w_sym) out += "$<unknown>";
      else append_name(out, a->a_w.w_sym->s_name, flags, true);
      break;
    default: out += "<unknown>"; break;
  }
}

}  // namespace

extern "C" t_zek_err atom_gettext(long ac, t_atom *av, long *textsize, char **text, long flags) {
  if (ac < 0 || (ac > 0 && !av) || !textsize || !text) return -1;
  // A non-zero size with a non-null pointer means the caller's own buffer; otherwise one is
  // allocated and the caller frees it.
  bool caller = *textsize && *text;
  std::string out;
  for (long i = 0; i < ac; i++) {
    append_atom(out, av + i, flags);
    // The separator is left out before a comma, so the atoms a , b read "a, b".
    if (i + 1 < ac && av[i + 1].a_type != ATOM_COMMA) out += (flags & ATOM_GETTEXT_COMMASEP) ? ", " : " ";
  }
  if (caller) {
    // One byte is kept for the terminator: a buffer of 8 receives "hello w" from "hello world".
    // *textsize is not changed in this mode, and the cut is not reported.
    size_t n = out.size() < (size_t)(*textsize - 1) ? out.size() : (size_t)(*textsize - 1);
    memcpy(*text, out.data(), n);
    (*text)[n] = 0;
    return 0;
  }
  // Even an empty list gets a one-byte block holding the terminator, though its *textsize is 0.
  // Otherwise the size includes the terminator: "1 2" gives 4.
  char *buf = (char *)sysmem_newptr((long)out.size() + 1);
  if (!buf) {
    *text = nullptr;
    return -1;
  }
  memcpy(buf, out.c_str(), out.size() + 1);
  *text = buf;
  *textsize = ac ? (long)out.size() + 1 : 0;
  return 0;
}

extern "C" t_zek_err object_replaceargs(void *x, long ac, t_atom *av, char placeholder, char keep) {
  t_object *patcher = nullptr;
  // The patcher is looked up in the object's obex under #P. Without it there are no arguments to
  // substitute, and av is left unchanged.
  if (object_obex_lookup(x, gensym("#P"), &patcher) || !patcher) return -1;
  // A zero count and null pointer ask the attribute getter to allocate, which is why argv is freed
  // at the end.
  long argc = 0;
  t_atom *argv = nullptr;
  object_attr_getvalueof(patcher, gensym("arguments"), &argc, &argv);
  // Replaces in place; av keeps its length.
  for (long i = 0; i < ac; i++) atom_replacearg(av + i, argc, argv, placeholder, keep, 0);
  if (argv) sysmem_freeptr(argv);
  return 0;
}
