/* Message lists: one block holding a type byte per atom (ended by 0, slack
   up to the data offset) and then the packed values.  Invariants: the
   type byte at count is 0, count + 1 <= data offset, size = data offset +
   used data bytes.  Main thread (or the caller's own exclusion). */
#include "kernel/objects/method_cast.h"
#include "kernel/text/binbuf.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "kernel/objects/classic.h"
#include "kernel/text/cmdlex.h"
#include "kernel/objects/live_objects.h"
#include "zek/zek.h"

// Keeps a message as a packed run of atoms and converts it between the live form and the plain
// symbols used in saved text. The calls that add atoms, binbuf_set, binbuf_append, binbuf_insert
// and binbuf_inshandle, end in binbuf_insq, which sizes the block, writes type bytes and values,
// and restores the ending 0. Readers walk the list with two positions, a type index and a data
// offset, which must move together; binbuf_delete takes positions of the same kind. binbuf_savebox
// reads one list, turns its atoms into savable ones and hands them to binbuf_insert on another.
// When binbuf_insq cannot make room it warns and sets g_binbuf_error.
long g_binbuf_error;

namespace {

// An empty list is four type bytes and no data: the ending 0 and three spare, so three atoms fit
// before the data has to move up.
constexpr long EMPTY_SIZE = 4;

// The block must come cleared: its first byte is already the 0 that ends an empty list.
t_handle storage_new(long size) {
  t_handle h = sysmem_newhandleclear(size);
  return h;
}

long storage_resize(t_handle h, long size) { return sysmem_resizehandle(h, size < 1 ? 1 : size) ? -1 : 0; }

void storage_free(t_handle h) {
  if (h) sysmem_freehandle(h);
}

inline char *types_of(t_binbuf *b) { return *b->b_storage; }
inline char *data_of(t_binbuf *b) { return *b->b_storage + b->b_dataoffset; }

// Values are packed without padding, so dst may be unaligned and is written with memcpy. Integers
// are narrowed to 32 bits, and floats are kept as 8-byte doubles. binbuf_readvalue must mirror
// these widths.
void write_value(char *dst, const t_atom &a) {
  switch (a.a_type) {
    case ATOM_LONG:
    case ATOM_DOLLAR: {
      int32_t v = a.a_w.w_long;
      std::memcpy(dst, &v, 4);
      break;
    }
    case ATOM_FLOAT: {
      double d = a.a_w.w_float;
      std::memcpy(dst, &d, 8);
      break;
    }
    case ATOM_SYMBOL:
    case ATOM_DOLLAR_SYMBOL: {
      t_symbol *s = a.a_w.w_sym;
      std::memcpy(dst, &s, sizeof s);
      break;
    }
    case ATOM_OBJECT: {
      t_object *o = a.a_w.w_obj;
      std::memcpy(dst, &o, sizeof o);
      break;
    }
    default: break;
  }
}

/* A type that fits a type byte.  Types without a value of their own are
   kept with no data bytes, as every reader steps over them; type 0 would
   end the list, so it (and what does not fit a byte) becomes a long 0. */
bool storable(int type) { return type > 0 && type < 256; }

/* "#" and a digit: a box's argument reference in saved boxes. */
void rewrite_pound(t_atom &a) {
  // "#3" becomes the dollar atom 3 and "#3foo" the dollar symbol "3foo", without the mark, which
  // binbuf_saveatom puts back as "$". "#12" has a second digit and stays a symbol, as does "#P".
  if (a.a_type != ATOM_SYMBOL || !a.a_w.w_sym) return;
  const char *n = a.a_w.w_sym->s_name;
  if (n[0] != '#' || n[1] < '0' || n[1] > '9') return;
  if (n[2] == 0) {
    a.a_type = ATOM_DOLLAR;
    a.a_w.w_long = n[1] - '0';
  } else if (n[2] < '0' || n[2] > '9') {
    a.a_type = ATOM_DOLLAR_SYMBOL;
    a.a_w.w_sym = gensym(n + 1);
  }
}

}  // namespace

long binbuf_resizeblock(t_binbuf *b, long size) { return storage_resize(b->b_storage, size); }

// used counts data bytes only, not the whole block. On false the atom is untouched. A type without
// a value succeeds and sets only a_type, which is why callers clear a_w beforehand.
bool binbuf_readvalue(const char *data, long used, long doff, int type, t_atom *a) {
  long w = binbuf_valuesize(type);
  if (doff < 0 || doff + w > used) return false;
  const char *p = data + doff;
  switch (type) {
    case ATOM_LONG:
    case ATOM_DOLLAR: {
      int32_t v;
      std::memcpy(&v, p, 4);
      a->a_w.w_long = v;
      break;
    }
    case ATOM_FLOAT: {
      double d;
      std::memcpy(&d, p, 8);
      a->a_w.w_float = (t_atom_float)d;
      break;
    }
    case ATOM_SYMBOL:
    case ATOM_DOLLAR_SYMBOL: {
      t_symbol *s;
      std::memcpy(&s, p, sizeof s);
      a->a_w.w_sym = s;
      break;
    }
    case ATOM_OBJECT: {
      t_object *o;
      std::memcpy(&o, p, sizeof o);
      a->a_w.w_obj = o;
      break;
    }
    default: break;
  }
  a->a_type = (short)type;
  return true;
}

// Adds n atoms at the end. grow leaves slack in the type area for later additions; keepcap skips
// the resize while the new size is below the handle's size. If room cannot be made, -1 is returned
// with the count, offset and size unchanged.
long binbuf_insq(t_binbuf *b, long n, const t_atom *av, bool grow, bool keepcap) {
  if (n <= 0) return 0;
  long databytes = 0;
  // Must agree with the writing loop below, where an unstorable type becomes a long of 4 bytes.
  for (long i = 0; i < n; i++)
    databytes += storable(av[i].a_type) ? binbuf_valuesize(av[i].a_type) : 4L;
  // Room for the type bytes and the ending 0, rounded up to a multiple of 4. Adding 20 atoms to an
  // empty list needs 24; with grow, a quarter rounded down to a multiple of 4 is added, 24 + 4 =
  // 28.
  long need = (b->b_count + n + 1 + 3) & ~3L;
  long oldoff = b->b_dataoffset;
  long newoff = oldoff;
  if (oldoff < need) newoff = grow ? need + ((need >> 2) & ~3L) : need;
  long newsize = b->b_size + databytes + (newoff - oldoff);
  // The offset and size fields are 32 bits wide, so the sum is tested as a long before it is
  // narrowed.
  if (newsize > INT32_MAX) {
    warn("couldn't grow binbuf to %ld", newsize);
    g_binbuf_error = 1;
    return -1;
  }
  if (!keepcap || newsize >= sysmem_handlesize(b->b_storage)) {
    if (storage_resize(b->b_storage, newsize)) {
      warn("couldn't grow binbuf to %ld", newsize);
      g_binbuf_error = 1;
      return -1;
    }
  }
  // Fetched only after the resize, which may have moved the block.
  char *t = types_of(b);
  if (newoff > oldoff) {
    // The data moves up before the gap is cleared, since the gap lies where the data was. The two
    // ranges can overlap, hence memmove.
    std::memmove(t + newoff, t + oldoff, (size_t)(b->b_size - oldoff));
    std::memset(t + oldoff, 0, (size_t)(newoff - oldoff));
    b->b_dataoffset = (int32_t)newoff;
  }
  // b_size is still the old size here, so this is the end of the existing data after its shift.
  char *dst = t + b->b_size + (newoff - oldoff);
  for (long i = 0; i < n; i++) {
    t_atom a = av[i];
    if (!storable(a.a_type)) {
      a.a_type = ATOM_LONG;
      a.a_w.w_long = 0;
    }
    t[b->b_count + i] = (char)a.a_type;
    write_value(dst, a);
    dst += binbuf_valuesize(a.a_type);
  }
  b->b_count += (int32_t)n;
  b->b_size = (int32_t)newsize;
  t[b->b_count] = 0;
  return 0;
}

// Rewrites the caller's atoms in place. "$3" becomes the dollar atom 3 and "$3foo" the dollar
// symbol "3foo"; "$12" remains a symbol and, like ordinary names, only goes through
// cmdlex_unslash.
void binbuf_normalize(short ac, t_atom *av) {
  for (short i = 0; i < ac; i++) {
    t_atom &a = av[i];
    if (a.a_type != ATOM_SYMBOL || !a.a_w.w_sym) continue;
    const char *n = a.a_w.w_sym->s_name;
    if (n[0] == ';') {
      a.a_type = ATOM_SEMICOLON;
      a.a_w.w_long = 0;
    } else if (n[0] == ',') {
      a.a_type = ATOM_COMMA;
      a.a_w.w_long = 0;
    } else if (n[0] == '$' && n[1] >= '1' && n[1] <= '9') {
      if (n[2] == 0) {
        a.a_type = ATOM_DOLLAR;
        a.a_w.w_long = n[1] - '0';
      } else if (n[2] == '0' || n[2] < '1' || n[2] > '9') {
        a.a_type = ATOM_DOLLAR_SYMBOL;
        a.a_w.w_sym = cmdlex_unslash(gensym(n + 1));
      } else {
        a.a_w.w_sym = cmdlex_unslash(a.a_w.w_sym);
      }
    } else {
      a.a_w.w_sym = cmdlex_unslash(a.a_w.w_sym);
    }
  }
}

// Roughly the inverse of binbuf_normalize: separators and dollar atoms become symbols, so dollar 3
// becomes the symbol "$3". A type with no text form, such as an object, returns false and leaves
// out unwritten.
bool binbuf_saveatom(const t_atom *in, t_atom *out) {
  std::string text;
  switch (in->a_type) {
    case ATOM_LONG:
    case ATOM_FLOAT:
      *out = *in;
      return true;
    case ATOM_SYMBOL:
      *out = *in;
      if (in->a_w.w_sym && cmdlex_slash(text, in->a_w.w_sym->s_name)) out->a_w.w_sym = gensym(text.c_str());
      return true;
    case ATOM_SEMICOLON:
      atom_setsym(out, gensym(";"));
      return true;
    case ATOM_COMMA:
      atom_setsym(out, gensym(","));
      return true;
    case ATOM_DOLLAR:
      text = "$" + std::to_string((long)in->a_w.w_long);
      atom_setsym(out, gensym(text.c_str()));
      return true;
    case ATOM_DOLLAR_SYMBOL:
      text = "$";
      // cmdlex_slash returning false means the name needed no change, so the plain name is added
      // after the "$".
      if (in->a_w.w_sym && !cmdlex_slash(text, in->a_w.w_sym->s_name)) text += in->a_w.w_sym->s_name;
      atom_setsym(out, gensym(text.c_str()));
      return true;
    default:
      return false;
  }
}

namespace {

t_messlist *g_binbuf_messlist; /* the classic class, defined once */
std::once_flag g_binbuf_class_once;

/* Messages and the free function with the exact types they are called
   through. */
void *binbuf_set_msg(t_object *b, t_symbol *s, long ac, t_atom *av) {
  // The count is capped before the cast: 40000 as a short would be -25536, and binbuf_set would
  // treat the message as empty.
  binbuf_set((t_binbuf *)b, s, (short)(ac > 32767 ? 32767 : ac), av);
  return nullptr;
}
void *binbuf_append_msg(t_object *b, t_symbol *s, long ac, t_atom *av) {
  binbuf_append((t_binbuf *)b, s, (short)(ac > 32767 ? 32767 : ac), av);
  return nullptr;
}
void binbuf_free_msg(void *b) { binbuf_free((t_binbuf *)b); }

/* A classic class with the small header; lists may be made on any thread,
   so the definition runs once. */
void make_binbuf_class() {
  c_setup(nullptr, nullptr, 0, nullptr);
  if (!classic_definition_open()) return;
  c_new(gensym("binbuf"), as_method(binbuf_free_msg), (short)sizeof(t_binbuf), 1, 0);
  addmess(as_method(binbuf_set_msg), "set", ATOM_VARIABLE, 0);
  addmess(as_method(binbuf_append_msg), "append", ATOM_VARIABLE, 0);
  c_install(&g_binbuf_messlist);
}

}  // namespace

extern "C" t_binbuf *binbuf_new(void) {
  std::call_once(g_binbuf_class_once, make_binbuf_class);
  t_binbuf *b = g_binbuf_messlist ? (t_binbuf *)c_newobject(g_binbuf_messlist) : nullptr;
  // The record is cleared, so its o_messlist stays null; binbuf_dispose tells a bare record from a
  // class object by that.
  if (!b) {
    /* no class (the object model is not running): a bare record */
    b = (t_binbuf *)sysmem_newptrclear(sizeof(t_binbuf));
    if (!b) return nullptr;
    b->b_ob.o_magic = ZEK_OBJECT_MAGIC;
    zek::live_add(b);
  }
  b->b_storage = storage_new(EMPTY_SIZE);
  if (!b->b_storage) {
    binbuf_dispose(b);
    return nullptr;
  }
  b->b_dataoffset = EMPTY_SIZE;
  b->b_size = EMPTY_SIZE;
  return b;
}

// Releases the storage only, not the record, because it also serves as the class's free function.
// Clearing the pointer makes a second call harmless, but methods that read the storage can no
// longer be used on this list.
extern "C" void binbuf_free(t_binbuf *b) {
  if (!b) return;
  storage_free(b->b_storage);
  b->b_storage = nullptr;
}

// Ends the whole list. A class object goes through freeobject; a bare record undoes by hand what
// binbuf_new did, leaving the live set before its memory is released.
void binbuf_dispose(t_binbuf *b) {
  if (!b) return;
  if (b->b_ob.o_messlist) {
    freeobject(b);
    return;
  }
  binbuf_free(b);
  b->b_ob.o_magic = 0;
  zek::live_remove(b);
  sysmem_freeptr(b);
}

extern "C" void binbuf_clear(t_binbuf *b) {
  if (!b) return;
  storage_resize(b->b_storage, EMPTY_SIZE); /* shrinking keeps the old block on failure */
  b->b_count = 0;
  b->b_dataoffset = EMPTY_SIZE;
  b->b_size = EMPTY_SIZE;
  types_of(b)[0] = 0;
}

extern "C" long binbuf_countatoms(t_binbuf *b) { return b ? b->b_count : 0; }

// Adds one message and closes it with a semicolon atom. It handles only the "#" references, not
// the "$" forms that binbuf_append converts, and changes av in place.
extern "C" long binbuf_insert(t_binbuf *b, t_symbol *s, short ac, t_atom *av) {
  (void)s;
  if (!b || ac <= 0 || !av) return 0;
  if (ac > BINBUF_MAXATOMS) {
    warn("message too long");
    ac = BINBUF_MAXATOMS;
  }
  for (short i = 0; i < ac; i++) rewrite_pound(av[i]);
  binbuf_insq(b, ac, av, true, false);
  t_atom semi;
  semi.a_type = ATOM_SEMICOLON;
  semi.a_w.w_long = 0;
  return binbuf_insq(b, 1, &semi, true, false);
}

extern "C" long binbuf_set(t_binbuf *b, t_symbol *s, short ac, t_atom *av) {
  (void)s;
  if (!b) return -1;
  if (ac < 0 || !av) ac = 0;
  binbuf_normalize(ac, av);
  binbuf_clear(b);
  // The type area is sized without slack, as the whole content is known; no atoms simply leaves
  // the list empty.
  return binbuf_insq(b, ac, av, false, false);
}

extern "C" long binbuf_append(t_binbuf *b, t_symbol *s, short ac, t_atom *av) {
  (void)s;
  if (!b) return -1;
  if (ac <= 0 || !av) return 0;
  binbuf_normalize(ac, av);
  return binbuf_insq(b, ac, av, true, false);
}

// Appends the handle's 32-bit words as long atoms, never past the handle's end: a 10-byte handle
// gives at most 2. 300 words go in as 128, 128 and 44; if a later chunk fails, the earlier ones
// stay in the list.
extern "C" long binbuf_inshandle(t_binbuf *b, t_handle h, long n) {
  if (!b || !h || !*h || n <= 0) return 0;
  long words = sysmem_handlesize(h) / 4;
  if (n > words) n = words;
  enum { CHUNK = 128 };
  t_atom chunk[CHUNK];
  for (long done = 0; done < n;) {
    long k = n - done < (long)CHUNK ? n - done : (long)CHUNK;
    for (long i = 0; i < k; i++) {
      int32_t v;
      std::memcpy(&v, *h + (done + i) * 4, 4);
      atom_setlong(&chunk[i], v);
    }
    if (binbuf_insq(b, k, chunk, false, false)) return -1;
    done += k;
  }
  return 0;
}

extern "C" void binbuf_savebox(t_binbuf *src, t_binbuf *dst, t_symbol *cls, short x, short y,
                               short w, long fontinfo, short hidden, short user) {
  if (!dst) return;
  // The 16 extra places hold the header, at most 8 atoms, so a full BINBUF_MAXATOMS of converted
  // atoms still fits before the total is cut below.
  std::vector<t_atom> msg(BINBUF_MAXATOMS + 16);
  long n = 0;
  atom_setsym(&msg[n++], gensym("#P"));
  if (hidden) atom_setsym(&msg[n++], gensym("hidden"));
  if (user) atom_setsym(&msg[n++], gensym("user"));
  atom_setsym(&msg[n++], cls ? cls : ps_nothing);
  atom_setlong(&msg[n++], x);
  atom_setlong(&msg[n++], y);
  atom_setlong(&msg[n++], w);
  atom_setlong(&msg[n++], (t_atom_long)fontinfo);
  if (src) {
    const char *t = types_of(src);
    const char *d = data_of(src);
    long used = src->b_size - src->b_dataoffset;
    long doff = 0, converted = 0;
    for (long i = 0; i < src->b_count; i++) {
      int type = (unsigned char)t[i];
      t_atom a;
      a.a_w.w_long = 0;
      if (!binbuf_readvalue(d, used, doff, type, &a)) break;
      // Advanced before the conversion, so that skipping an atom that cannot be saved leaves the
      // next one correctly placed.
      doff += binbuf_valuesize(type);
      if (converted == BINBUF_MAXATOMS) {
        warn("binbuf_savebox: buffer truncated");
        break;
      }
      if (!binbuf_saveatom(&a, &msg[n])) {
        bug("binbuf_dump");
        continue;
      }
      n++;
      converted++;
    }
  }
  if (n > BINBUF_MAXATOMS) {
    warn("message too long");
    n = BINBUF_MAXATOMS;
  }
  binbuf_insert(dst, nullptr, (short)n, msg.data());
}

// Start both positions at 0 and pass them back unchanged. For a long then a float they go (0, 0),
// (1, 4), (2, 12), and the next call returns 1. On that return a_type is 0 and the positions stay
// put.
extern "C" long binbuf_getatom(t_binbuf *b, long *typeindex, long *dataoffset, t_atom *a) {
  if (!b || !typeindex || !dataoffset || !a) return 1;
  long ti = *typeindex;
  if (ti < 0 || ti >= b->b_count) {
    a->a_type = 0;
    return 1;
  }
  int type = (unsigned char)types_of(b)[ti];
  if (type == 0) {
    a->a_type = 0;
    return 1;
  }
  if (!binbuf_readvalue(data_of(b), b->b_size - b->b_dataoffset, *dataoffset, type, a)) {
    a->a_type = 0;
    return 1;
  }
  *typeindex = ti + 1;
  *dataoffset += binbuf_valuesize(type);
  return 0;
}

// An atom of another type also returns 1, but the positions have already moved past it.
extern "C" long binbuf_getlong(t_binbuf *b, long *typeindex, long *dataoffset, long *out) {
  t_atom a;
  a.a_w.w_long = 0;
  if (binbuf_getatom(b, typeindex, dataoffset, &a) || a.a_type != ATOM_LONG) return 1;
  if (out) *out = a.a_w.w_long;
  return 0;
}

extern "C" long binbuf_getsemi(t_binbuf *b, long *typeindex, long *dataoffset) {
  t_atom a;
  a.a_w.w_long = 0;
  if (binbuf_getatom(b, typeindex, dataoffset, &a)) return 1;
  return a.a_type == ATOM_SEMICOLON ? 0 : 1;
}

// Reads a list made of the symbol s followed by longs, in two passes: one to count, one to copy.
// The new handle is the caller's; on failure out and count are left alone.
extern "C" long binbuf_gethandle(t_binbuf *b, t_handle *out, long *count, t_symbol *s) {
  if (!b || !out || !count) return 1;
  long ti = 0, doff = 0;
  t_atom a;
  a.a_w.w_long = 0;
  if (binbuf_getatom(b, &ti, &doff, &a) || a.a_type != ATOM_SYMBOL || a.a_w.w_sym != s) return 1;
  long first_ti = ti, first_doff = doff, n = 0;
  while (!binbuf_getatom(b, &ti, &doff, &a) && a.a_type == ATOM_LONG) n++;
  // binbuf_getatom sets type 0 at the end of the list, so any other type here is the non-long atom
  // that stopped the count.
  if (a.a_type != 0) warn("extra baggage after table");
  // A table without numbers still gets a 4-byte handle, while its count is reported as 0.
  t_handle h = sysmem_newhandle(n * 4 > 0 ? n * 4 : 4);
  if (!h) {
    debug_printf("no space for table");
    return 1;
  }
  ti = first_ti;
  doff = first_doff;
  for (long i = 0; i < n; i++) {
    binbuf_getatom(b, &ti, &doff, &a);
    int32_t v = a.a_w.w_long;
    std::memcpy(*h + i * 4, &v, 4);
  }
  *out = h;
  *count = n;
  return 0;
}

extern "C" long binbuf_chkload(t_binbuf *b) {
  long ti = 0, doff = 0;
  t_atom a;
  a.a_w.w_long = 0;
  if (binbuf_getatom(b, &ti, &doff, &a) || a.a_type != ATOM_SYMBOL) return 0;
  t_symbol *s = a.a_w.w_sym;
  return s == gensym("zek") || s == gensym("new") || s == gensym("#N") || s == gensym("table");
}

/* The shrink of the type area is the removed count rounded down to even,
   but the count itself drops by every removed atom: counting only the
   rounded number would leave a stale type byte behind. */
extern "C" void binbuf_delete(t_binbuf *b, long fromtype, long totype, long fromdata, long todata) {
  if (!b) return;
  long used = b->b_size - b->b_dataoffset;
  const char *t0 = types_of(b);
  bool ok = fromtype >= 0 && totype <= b->b_count && fromtype < totype && fromdata >= 0 &&
            todata <= used && fromdata <= todata;
  if (ok) {
    /* both pairs must be the positions of atoms, as binbuf_getatom gives them */
    long before = 0, span = 0;
    // Adding up value sizes proves that the type and data positions name the same atoms. In a
    // long, float, long list the float is types 1 to 2 and data 4 to 12.
    for (long i = 0; i < fromtype; i++) before += binbuf_valuesize((unsigned char)t0[i]);
    for (long i = fromtype; i < totype; i++) span += binbuf_valuesize((unsigned char)t0[i]);
    ok = before == fromdata && span == todata - fromdata;
  }
  if (!ok) {
    error("binbuf_delete: positions %ld %ld %ld %ld are not atom boundaries", fromtype, totype, fromdata,
          todata);
    return;
  }
  long removed = totype - fromtype;
  long shrink = removed & ~1L;
  // The type area never drops below its empty size: with an offset of 4, removing 2 atoms shrinks
  // it by 0.
  if (b->b_dataoffset - shrink < EMPTY_SIZE) shrink = b->b_dataoffset - EMPTY_SIZE;
  char *t = types_of(b);
  // Type bytes close up first, bringing the ending 0 along, because the data then slides down over
  // the end of the old type area. With offset 8 and 3 of 5 atoms removed, the data starts at 6.
  std::memmove(t + fromtype, t + totype, (size_t)(b->b_dataoffset - totype));
  std::memmove(t + b->b_dataoffset - shrink, t + b->b_dataoffset, (size_t)used);
  b->b_dataoffset -= (int32_t)shrink;
  char *d = data_of(b);
  // data_of already uses the new offset here, so this closes the gap inside the moved data.
  std::memmove(d + fromdata, d + todata, (size_t)(used - todata));
  long size = b->b_size - shrink - (todata - fromdata);
  if (size < EMPTY_SIZE) size = EMPTY_SIZE;
  b->b_size = (int32_t)size;
  b->b_count -= (int32_t)removed;
  storage_resize(b->b_storage, size);
  // The resize may have moved the block, so the pointer is fetched again before the ending 0 is
  // written.
  t = types_of(b);
  t[b->b_count] = 0;
}
