/* Typed dispatch: a selector and atoms become a call of the receiver's
   method.  Arguments are counted in 32-bit words as the message rules
   say (one per long, symbol or object, two per float) for the path and
   its errors; the call itself goes through a thunk made for the exact
   signature, integers as sign-extended words and floats as doubles. */
#include "kernel/objects/upcalls.h"
#include "kernel/cords/cords.h"
#include "kernel/objects/obex_private.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

using namespace zek;

namespace {

// One argument slot. It has to be read through the member it was written by, so the mask bit and
// the member used must agree.
union Arg {
  intptr_t i;
  double d;
};

// Maps a mask bit to a parameter type, which lets the compiler spell a whole signature from the
// mask alone.
template <bool IsDouble> struct ArgType { using type = intptr_t; };
template <> struct ArgType<true> { using type = double; };

template <bool IsDouble> inline typename ArgType<IsDouble>::type pick(const Arg &a);
template <> inline intptr_t pick<false>(const Arg &a) { return a.i; }
template <> inline double pick<true>(const Arg &a) { return a.d; }

// Builds the exact function type from Mask: with Mask 2 and two arguments, m is called as taking
// (void *, intptr_t, double). Integers and doubles travel in different registers, so a wrong bit
// would make the method read a register nobody filled.
template <unsigned Mask, size_t... I>
void *call_obj(method m, void *x, const Arg *a, std::index_sequence<I...>) {
  using F = void *(*)(void *, typename ArgType<((Mask >> I) & 1u) != 0>::type...);
  return reinterpret_cast<F>(m)(x, pick<((Mask >> I) & 1u) != 0>(a[I])...);
}
// The same without the receiver, for constructors and funcall. The object parameter stays, unused,
// so that both kinds fit the one Caller type.
template <unsigned Mask, size_t... I>
void *call_bare(method m, void *, const Arg *a, std::index_sequence<I...>) {
  using F = void *(*)(typename ArgType<((Mask >> I) & 1u) != 0>::type...);
  return reinterpret_cast<F>(m)(pick<((Mask >> I) & 1u) != 0>(a[I])...);
}

using Caller = void *(*)(method, void *, const Arg *);

template <bool WithObj, size_t N, unsigned Mask>
void *caller(method m, void *x, const Arg *a) {
  if constexpr (WithObj) return call_obj<Mask>(m, x, a, std::make_index_sequence<N>{});
  else return call_bare<Mask>(m, x, a, std::make_index_sequence<N>{});
}

// Instantiates one caller for each mask value. The position in the array is the mask itself, so a
// lookup needs no search.
template <bool WithObj, size_t N, size_t... M>
constexpr std::array<Caller, sizeof...(M)> table(std::index_sequence<M...>) {
  return {&caller<WithObj, N, (unsigned)M>...};
}

// Row n needs 2 to the power n entries, one for each choice of integer or double over n arguments.
// There are rows for 0 to 7 arguments, and n must lie in that range.
template <bool WithObj>
struct Thunks {
  static constexpr auto t0 = table<WithObj, 0>(std::make_index_sequence<1>{});
  static constexpr auto t1 = table<WithObj, 1>(std::make_index_sequence<2>{});
  static constexpr auto t2 = table<WithObj, 2>(std::make_index_sequence<4>{});
  static constexpr auto t3 = table<WithObj, 3>(std::make_index_sequence<8>{});
  static constexpr auto t4 = table<WithObj, 4>(std::make_index_sequence<16>{});
  static constexpr auto t5 = table<WithObj, 5>(std::make_index_sequence<32>{});
  static constexpr auto t6 = table<WithObj, 6>(std::make_index_sequence<64>{});
  static constexpr auto t7 = table<WithObj, 7>(std::make_index_sequence<128>{});
  static const Caller *row(int n) {
    static const Caller *rows[] = {t0.data(), t1.data(), t2.data(), t3.data(),
                                   t4.data(), t5.data(), t6.data(), t7.data()};
    return rows[n];
  }
};

/* Calls m with n arguments; bit i of mask marks argument i a double. */
inline void *call_typed(method m, void *x, bool with_obj, int n, unsigned mask, const Arg *a) {
  // A long followed by two floats has n 3 and mask 2 + 4 = 6, so entry 6 of row 3 makes the call.
  return with_obj ? Thunks<true>::row(n)[mask](m, x, a) : Thunks<false>::row(n)[mask](m, x, a);
}

/* One static, so a dispatch on another thread during start-up never sees
   some of them set and others still null. */
struct DispatchSyms {
  t_symbol *anything, *usercanget, *usercanset, *free, *decorator, *getvalueof, *attr_modified, *typedfun;
};
const DispatchSyms &syms() {
  static const DispatchSyms s = {gensym("anything"),   gensym("usercanget"), gensym("usercanset"),
                                 gensym("free"),       gensym("decorator"),  gensym("getvalueof"),
                                 gensym("attr_modified"), gensym("typedfun")};
  return s;
}

/* The float-call shim's combination rule: types 1 long, 2 float, 3
   symbol; code = sum of type x 16^position; one float at least. */
void *shim_call(method m, void *x, bool with_obj, t_symbol *s, int n, const int *types, const Arg *a) {
  // A long then a float gives 1 + 2 x 16 = 33. The code serves the error text alone; the call
  // itself is chosen by the mask.
  long code = 0;
  bool ok = n >= 1 && n <= 3, has_float = false;
  // The bound of 8 matches the arrays of shim_from_atoms, which may pass a count of 9. Counts over
  // three are refused in the end, but their code is still summed for the message.
  for (int i = 0; i < n && i < 8; i++) {
    code += (long)types[i] << (4 * i);
    if (types[i] == ATOM_FLOAT) has_float = true;
    else if (types[i] != ATOM_LONG && types[i] != ATOM_SYMBOL) ok = false;
  }
  if (!ok || !has_float) {
    error("%s: %ld: unknown argument combination", s ? s->s_name : "", code);
    return nullptr;
  }
  unsigned mask = 0;
  for (int i = 0; i < n; i++)
    if (types[i] == ATOM_FLOAT) mask |= 1u << i;
  return call_typed(m, x, with_obj, n, mask, a);
}

// Takes the types from the atoms themselves, as there is no declared signature here. Whatever is
// neither float nor long is stored as a symbol pointer, and shim_call then refuses it unless its
// type is ATOM_SYMBOL.
void *shim_from_atoms(method m, void *x, bool with_obj, t_symbol *s, long ac, t_atom *av) {
  int types[8] = {0};
  Arg args[8];
  int n = (int)(ac < 0 ? 0 : ac > 8 ? 8 : ac);
  for (int i = 0; i < n; i++) {
    types[i] = av[i].a_type;
    if (types[i] == ATOM_FLOAT) args[i].d = av[i].a_w.w_float;
    else if (types[i] == ATOM_LONG) args[i].i = av[i].a_w.w_long;
    else args[i].i = (intptr_t)av[i].a_w.w_sym;
  }
  // Nine means "more than eight": it fails the 1 to 3 test in shim_call, so no call is made and
  // the error is reported.
  if (ac > 8) return shim_call(m, x, with_obj, s, 9, types, args);
  return shim_call(m, x, with_obj, s, n, types, args);
}

const char *cname(t_object *x) { return object_classname(x)->s_name; }

/* Errors name the selector; a null one is reported, not read. */
const char *sel(t_symbol *s) { return s ? s->s_name : "(no selector)"; }

// Hands the atoms over unconverted. A constructor has no receiver, so x is dropped, and its result
// goes into g_zek_newest even when it is null.
void *variable_call(t_object *x, bool ctor, method fn, t_symbol *s, long ac, t_atom *av) {
  void *r = ctor ? ((void *(*)(t_symbol *, long, t_atom *))fn)(s, ac, av)
                 : ((void *(*)(t_object *, t_symbol *, long, t_atom *))fn)(x, s, ac, av);
  if (ctor) g_zek_newest = (t_object *)r;
  return r;
}

}  // namespace

// Does nothing and answers null. getfn and egetfn give it out in place of a missing method, so
// their result can be called without a test.
extern "C" void *nullfn(void *) { return nullptr; }

namespace {
void *typedmess_convert(t_object *x, t_messlist *m, t_symbol *s, long ac, t_atom *av);
}

extern "C" void *typedmess_fun(t_object *x, t_messlist *m, t_symbol *s, long ac, t_atom *av) {
  // A null entry, or one without a function, answers null with no report. From here on the
  // receiver &g_zek_qnewobj is the mark of a constructor call.
  if (!m || !m->m_fun) return nullptr;
  /* the raw atoms, the common case of every list and anything, need no
     conversion */
  if ((unsigned char)m->m_type[0] == ATOM_VARIABLE)
    return variable_call(x, x == &g_zek_qnewobj, m->m_fun, s, (ac < 0 || !av) ? 0 : ac, av);
  return typedmess_convert(x, m, s, ac, av);
}

namespace {
// Walks the declared types (ti) and the atoms (ai) side by side, adding one argument for each type
// to args, types, mask and words. When the atoms run out, the walk goes on through the types that
// have a default until it meets a 0. A bad or missing argument returns null before the method is
// reached.
__attribute__((noinline)) void *typedmess_convert(t_object *x, t_messlist *m, t_symbol *s, long ac,
                                                  t_atom *av) {
  const bool ctor = x == &g_zek_qnewobj;
  Arg args[MESSLIST_MAXARGS];
  int types[MESSLIST_MAXARGS];
  int n = 0, words = 0;
  unsigned mask = 0;
  bool any_float = false;
  // A count below zero or a null array means no atoms, which keeps av from being read in the loop.
  if (ac < 0 || !av) ac = 0;
  long ai = 0;
  for (int ti = 0;; ti++) {
    // A signature that fills all MESSLIST_MAXARGS places has no closing 0 of its own, so one is
    // supplied past the end.
    int t = ti < MESSLIST_MAXARGS ? (unsigned char)m->m_type[ti] : 0;
    if (ai < ac) {
      const t_atom *a = &av[ai];
      switch (t) {
        case ATOM_LONG:
        case ATOM_LONG_DEFAULT:
          // A symbol that starts with "#" counts as 0 here and as 0.0 for a float; other symbols
          // are bad arguments.
          if (a->a_type == ATOM_LONG) args[n].i = a->a_w.w_long;
          else if (a->a_type == ATOM_FLOAT) args[n].i = atom_getlong(a); /* toward zero, held to the range */
          else if (a->a_type == ATOM_SYMBOL && a->a_w.w_sym->s_name[0] == '#') args[n].i = 0;
          else {
            object_error(x, "bad arguments for message \"%s\"", sel(s));
            return nullptr;
          }
          types[n++] = ATOM_LONG;
          words += 1;
          break;
        case ATOM_FLOAT:
        case ATOM_FLOAT_DEFAULT:
          if (a->a_type == ATOM_FLOAT) args[n].d = a->a_w.w_float;
          else if (a->a_type == ATOM_LONG) args[n].d = a->a_w.w_long;
          else if (a->a_type == ATOM_SYMBOL && a->a_w.w_sym->s_name[0] == '#') args[n].d = 0.0;
          else {
            post("%s: bad arguments for message \"%s\"", cname(x), sel(s));
            return nullptr;
          }
          mask |= 1u << n;
          types[n++] = ATOM_FLOAT;
          words += 2;
          any_float = true;
          break;
        case ATOM_SYMBOL:
        case ATOM_SYMBOL_DEFAULT:
          // Numbers are not turned into symbols: a long or float in this place is refused.
          if (a->a_type != ATOM_SYMBOL) {
            post("%s: bad arguments for message \"%s\"", cname(x), sel(s));
            return nullptr;
          }
          args[n].i = (intptr_t)a->a_w.w_sym;
          types[n++] = ATOM_SYMBOL;
          words += 1;
          break;
        case ATOM_OBJECT:
          if (a->a_type == ATOM_OBJECT) args[n].i = (intptr_t)a->a_w.w_obj;
          else if (a->a_type == ATOM_SYMBOL) {
            // A symbol stands for the object bound to it. The binding need not be a live object,
            // so it is tested before it is passed on as one.
            t_object *o = a->a_w.w_sym->s_thing;
            if (!o) {
              error("%s: no such object", a->a_w.w_sym->s_name);
              return nullptr;
            }
            if (!zek::valid(o)) {
              bug("%s: garbage object", a->a_w.w_sym->s_name);
              return nullptr;
            }
            args[n].i = (intptr_t)o;
          } else {
            object_error(x, "bad arguments for message \"%s\"", sel(s));
            return nullptr;
          }
          types[n++] = ATOM_OBJECT;
          words += 1;
          break;
        case ATOM_VARIABLE:
          // A variable type after fixed ones drops what was converted so far: the method gets the
          // whole original list, including the atoms already walked.
          return variable_call(x, ctor, m->m_fun, s, ac, av);
        case 0:
          // Surplus atoms only cause a warning; the call goes ahead with the arguments gathered so
          // far.
          warn("%s: extra arguments for message \"%s\"", cname(x), sel(s));
          goto call;
        default:
          bug("unknown message argument type");
          return nullptr;
      }
      ai++;
    } else {
      // No atoms are left. A type with a default gets 0, 0.0 or ps_nothing, and a plain one ends
      // in the missing-arguments error. With the signature long, default float and the single atom
      // 5, the method gets 5 and 0.0, with mask 2 and 3 words.
      switch (t) {
        case ATOM_LONG_DEFAULT:
          args[n].i = 0;
          types[n++] = ATOM_LONG;
          words += 1;
          break;
        case ATOM_FLOAT_DEFAULT:
          args[n].d = 0.0;
          mask |= 1u << n;
          types[n++] = ATOM_FLOAT;
          words += 2;
          any_float = true;
          break;
        case ATOM_SYMBOL_DEFAULT:
          args[n].i = (intptr_t)ps_nothing;
          types[n++] = ATOM_SYMBOL;
          words += 1;
          break;
        case ATOM_VARIABLE:
          return variable_call(x, ctor, m->m_fun, s, ac, av);
        case 0:
          goto call;
        default:
          object_error(x, "missing arguments for message \"%s\"", sel(s));
          return nullptr;
      }
    }
  }
call:
  // At most 13 words pass: six floats make 12 and are called, seven make 14 and are refused.
  if (words >= 14) {
    object_error(x, "message too long (\"%s\")", sel(s));
    return nullptr;
  }
  void *r;
  // Short messages with a float follow the shim's rule, which has no place for ATOM_OBJECT: an
  // object and a float make 3 words and end in its error, while an object and two floats make 5
  // and go to the thunk.
  if (words <= 4 && any_float && n <= 3) r = shim_call(m->m_fun, x, !ctor, s, n, types, args);
  else r = call_typed(m->m_fun, x, !ctor, n, mask, args);
  if (ctor) g_zek_newest = (t_object *)r;
  return r;
}

}  // namespace

extern "C" t_messlist *typedmess_lookup(t_object *x, t_symbol *s, long exact) {
  // Has to come first: cords_lookup reads the object's header without asking whether the object is
  // live.
  if (!zek::valid(x)) {
    bug("typedmess: %s: corrupt object", s ? s->s_name : "");
    return nullptr;
  }
  return cords_lookup(x, s, exact);
}

// The entry just before o_messlist holds the class pointer, cast into its m_sym field. The magic
// is tested before o_messlist is followed, but x itself is read, so it must point at readable
// memory.
t_class *cords_class(t_object *x) {
  if (!x || x->o_magic != ZEK_OBJECT_MAGIC || !x->o_messlist) return nullptr;
  return (t_class *)(x->o_messlist - 1)->m_sym;
}

// Looks at the class's own methods only, with no attribute accessor, no fallback to "anything" and
// no error report.
method cords_method(t_object *x, t_symbol *s) {
  t_class *c = cords_class(x);
  t_messlist *e = c && s ? class_fastmess(c, s) : nullptr;
  return e ? e->m_fun : nullptr;
}

/* The lookup for a receiver known to be live (a cord's): no live-set test. */
t_messlist *cords_lookup(t_object *x, t_symbol *s, long exact) {
  // Answers are tried in a fixed order: the selector's own entry, then an attribute accessor, then
  // the class's "anything" method. Each null answer has been reported by then, so callers need not
  // report again.
  if (!s) {
    error("bad message");
    return nullptr;
  }
  if (!x || x->o_magic != ZEK_OBJECT_MAGIC || !x->o_messlist) {
    bug("typedmess: %s: corrupt object", s->s_name);
    return nullptr;
  }
  t_class *c = (t_class *)(x->o_messlist - 1)->m_sym;
  if (t_messlist *e = class_fastmess(c, s)) {
    // An untyped entry has no signature to convert by, so its typed wrapper is preferred. Without
    // a wrapper the untyped entry itself is answered, and object_method_typedfun turns that into
    // -1.
    if (e->m_type[0] != ATOM_UNTYPED) return e;
    t_messlist *w = class_typedwrapper_get(c, s);
    return w ? w : e;
  }
  bool skip_exact = false;
  if (!(c->c_flags & CLASS_FLAG_NOATTRIBUTES)) {
    t_object *attr = nullptr;
    long get = 0;
    method acc = object_attr_method(x, s, &attr, &get);
    if (acc && attr) {
      // The attribute must have usercanget or usercanset before the shared entry for getting or
      // setting is answered. If it lacks the one needed, skip_exact lets the lookup go on to
      // "anything" even for an exact request.
      if (get && object_method(attr, syms().usercanget)) return &g_mess_attr_getdump;
      if (!get && object_method(attr, syms().usercanset)) return &g_mess_attr_setvalueof;
      skip_exact = true;
    }
  }
  if (!skip_exact && exact) {
    object_error(x, "doesn't understand \"%s\"", s->s_name);
    return nullptr;
  }
  if (t_messlist *e = class_fastmess(c, syms().anything)) return e;
  object_error(x, "doesn't understand \"%s\"", s->s_name);
  return nullptr;
}

extern "C" void *typedmess(t_object *x, t_symbol *s, long ac, t_atom *av) {
  t_messlist *m = typedmess_lookup(x, s, 0);
  return m ? typedmess_fun(x, m, s, ac, av) : nullptr;
}

// Shared by the three getters. An invalid receiver yields nullfn whatever report says, and a
// missing method yields null. So zgetfn can answer either, and a caller that needs a real method
// must test for both.
static method lookup_fn(t_object *x, t_symbol *s, const char *who, bool report) {
  if (!zek::valid(x)) {
    bug("%s (%s): corrupt object", who, s ? s->s_name : "");
    return (method)nullfn;
  }
  if (!s) {
    if (report) error("bad message");
    return nullptr;
  }
  t_messlist *e = zek::class_fastmess_kept(class_of_live(x), s);
  if (e) return e->m_fun;
  if (report) object_error(x, "doesn't understand \"%s\"", s->s_name);
  return nullptr;
}

// getfn reports a missing method and egetfn keeps quiet; otherwise the two behave alike.
extern "C" method getfn(t_object *x, t_symbol *s) {
  method m = lookup_fn(x, s, "getfn", true);
  return m ? m : (method)nullfn;
}
extern "C" method egetfn(t_object *x, t_symbol *s) {
  method m = lookup_fn(x, s, "egetfn", false);
  return m ? m : (method)nullfn;
}
// Keeps the null for a missing method, which makes it usable as a test of whether x has one.
extern "C" method zgetfn(t_object *x, t_symbol *s) {
  return lookup_fn(x, s, "zgetfn", false);
}

extern "C" t_messlist *getml(t_object *x, t_symbol *s) {
  t_class *c = class_of(x);
  if (!c || !c->c_messlist) return nullptr;
  // The first table entry is not a method and is stepped over; a null m_sym ends the table. The
  // entry comes back as declared, without the wrapper or fallbacks of cords_lookup.
  for (t_messlist *e = c->c_messlist + 1; e->m_sym; e++)
    if (e->m_sym == s) return e;
  return nullptr;
}

/* The video-family bridge: ten functions from the object bound to "vidro",
   retried on each use until all are found.  Any thread may ask: the
   binding is published once, under a mutex. */
namespace {
// Filled under s_vdr_lock before s_vdr_bound turns true; read an entry only after seeing that flag
// set.
method s_vdr[10];
std::atomic<bool> s_vdr_bound{false};
std::mutex s_vdr_lock;
}

extern "C" long obex_vdr_init(void) {
  // The acquire pairs with the release store at the end, so a thread that sees true also sees all
  // ten entries. The second test catches a thread that waited for the lock while another did the
  // binding; the mutex already orders that one, so relaxed is enough.
  if (s_vdr_bound.load(std::memory_order_acquire)) return 1;
  std::lock_guard<std::mutex> g(s_vdr_lock);
  if (s_vdr_bound.load(std::memory_order_relaxed)) return 1;
  t_object *v = gensym("vidro")->s_thing;
  if (!zek::valid(v)) return 0;
  static const char *names[10] = {"exp_vdr_object_method",      "exp_vdr_object_getmethod",
                                  "exp_vdr_object_findregistered", "exp_zek_vdr_obex_vdrob_get",
                                  "exp_zek_vdr_method_is_attr", "exp_zek_vdr_obex_attrlist_get",
                                  "exp_vdr_mop_ioproc_tosym",   "exp_zek_vdr_classex_get",
                                  "exp_zek_defer_method",       "exp_zek_vdr_usurp_method"};
  // Collected locally first, so a failed lookup leaves s_vdr untouched and the next call starts
  // over.
  method found[10];
  for (int i = 0; i < 10; i++) {
    found[i] = zgetfn(v, gensym(names[i]));
    if (!found[i] || found[i] == (method)nullfn) return 0;
  }
  for (int i = 0; i < 10; i++) s_vdr[i] = found[i];
  s_vdr_bound.store(true, std::memory_order_release);
  return 1;
}

method zek::obex_vdr_entry(int index) {
  // Does not try the binding itself: until obex_vdr_init() has succeeded, the answer is null.
  if (index < 0 || index >= 10 || !s_vdr_bound.load(std::memory_order_acquire)) return nullptr;
  return s_vdr[index];
}

extern "C" method object_getmethod(void *x, t_symbol *s) {
  // A null or invalid x gives method_false, while a method missing on the last path below gives
  // null from zgetfn. Callers have to expect both.
  if (!x) return (method)method_false;
  if (!zek::valid(x)) {
    bug("zgetfn (%s): corrupt object", s ? s->s_name : "");
    return (method)method_false;
  }
  t_class *c = class_of_live(x);
  uint32_t code = header_code(c);
  if (code == CLASS_CODE_OBEX) {
    method m = class_method(c, s);
    // Attribute accessors are asked only once the class has no method, so a method wins over an
    // accessor of the same name.
    if (m == (method)method_false) {
      t_object *attr = nullptr;
      long get = 0;
      if (method a = object_attr_method((t_object *)x, s, &attr, &get)) return a;
    }
    return m;
  }
  // Entry 1 is the bridge's own getmethod. While the bridge cannot be bound, such an object is
  // looked up like a plain one below.
  if (code == CLASS_CODE_VDR && obex_vdr_init())
    return ((method(*)(void *, t_symbol *))s_vdr[1])(x, s);
  // Settled before the table is read, so "free" yields freeobject even if the class declares a
  // method of that name.
  if (s == syms().free) return (method)freeobject;
  return zgetfn((t_object *)x, s);
}

// Lays out a raw call: x, and first when fixed is 2, take the leading general registers and words
// fill the rest of the six, then the stack. With fixed 1, words 0 to 4 go to registers and 5 to 15
// to the stack; with fixed 2 the split is 0 to 3 and 4 to 15. So words must hold 16 entries and
// xmm 8.
static void *call_words(method fn, void *x, void *first, int fixed, const uint64_t *words, const uint64_t *xmm) {
  RawArgs a;
  a.gp[0] = (uint64_t)x;
  int g = 1;
  if (fixed == 2) a.gp[g++] = (uint64_t)first;
  int k = 0;
  while (g < 6) a.gp[g++] = words[k++];
  int st = 0;
  while (k < 16 && st < 16) a.stack[st++] = words[k++];
  a.nstack = st;
  for (int i = 0; i < 8; i++) a.xmm[i] = xmm[i];
  return raw_call(fn, a);
}

// Consults no signature: the caller's integer words and xmm values are forwarded raw, and the
// method picks out what it declares. The class code decides how the method is found.
void *zek::object_method_words(void *x, t_symbol *s, const uint64_t *words, const uint64_t *xmm) {
  if (!s) {
    warn("trying to call NULL method");
    return nullptr;
  }
  t_object *last_inner = nullptr;
  for (;;) {
    /* symbols also carry functions and plain records: check before calling */
    if (!zek::valid(x) || !((t_object *)x)->o_messlist) {
      object_warn(nullptr, "method %s called on invalid object", s->s_name);
      return nullptr;
    }
    t_class *c = class_of_live(x);
    uint32_t code = header_code(c);
    if (code == CLASS_CODE_OBEX) {
      // For this class code the order is method, attribute accessor, the decorator's inner object,
      // then the built-in getvalueof.
      if (t_messlist *e = class_mess(c, s)) return call_words(e->m_fun, x, nullptr, 1, words, xmm);
      {
        t_object *attr = nullptr;
        long get = 0;
        if (method acc = object_attr_method((t_object *)x, s, &attr, &get)) {
          // An accessor takes the attribute as its second argument, so the caller's words start
          // one register later than for a method.
          void *r = call_words(acc, x, attr, 2, words, xmm);
          // A set sends attr_modified whatever the accessor answered; a get sends nothing.
          if (!get) object_notify(x, syms().attr_modified, attr);
          return r;
        }
      }
      method deco = class_method(c, syms().decorator);
      if (deco && deco != (method)method_false) {
        // The decorator may name an inner object for this selector, and the message then starts
        // over on that one with the same words. Null lets the search go on.
        void *inner = ((void *(*)(void *, t_symbol *))deco)(x, s);
        if (inner) return object_method_words(inner, s, words, xmm);
      }
      if (s == syms().getvalueof)
        return (void *)(t_ptr_int)object_getvalueof_default((t_object *)x, (long *)words[0], (t_atom **)words[1]);
      return nullptr;
    }
    if (code == CLASS_CODE_VDR && obex_vdr_init()) {
      // Entry 0 takes x and s ahead of the arguments, so words 0 to 3 fill the four registers left
      // and words 4 to 15 go on the stack.
      RawArgs a;
      a.gp[0] = (uint64_t)x;
      a.gp[1] = (uint64_t)s;
      for (int i = 0; i < 4; i++) a.gp[2 + i] = words[i];
      for (int i = 0; i < 12; i++) a.stack[i] = words[4 + i];
      a.nstack = 12;
      for (int i = 0; i < 8; i++) a.xmm[i] = xmm[i];
      return raw_call(s_vdr[0], a);
    }
    if (s == syms().free) {
      freeobject(x);
      return nullptr;
    }
    method f = zgetfn((t_object *)x, s);
    if (f && f != (method)nullfn) return call_words(f, x, nullptr, 1, words, xmm);
    if (isnewex((t_object *)x)) {
      t_object *inner = zek::up::jbox_get_object((t_object *)x);
      // A newobj box without the method passes the message to the object inside it. The tests stop
      // a box that gives back itself or the object last tried, which would repeat without end.
      if (inner && inner != last_inner && inner != x) {
        last_inner = inner;
        x = inner;
        continue;
      }
    }
    return nullptr;
  }
}

extern "C" t_zek_err object_method_typed(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv) {
  static t_symbol *ps_list = gensym("list");
  // Without a selector the atoms supply it: foo 1 2 is sent as foo with 1 2, and 1 2 3 is sent
  // whole as "list".
  if (!s) {
    if (ac <= 0 || !av) return -1;
    if (av[0].a_type == ATOM_SYMBOL) {
      s = av[0].a_w.w_sym;
      ac--, av++;
    } else s = ps_list;
  }
  if (!zek::valid(x) || !((t_object *)x)->o_messlist) {
    object_warn(nullptr, "method %s called on invalid object", s->s_name);
    return -1;
  }
  return object_method_typedfun(x, typedmess_lookup((t_object *)x, s, 0), s, ac, av, rv);
}

extern "C" t_zek_err object_method_typedfun(void *x, t_messlist *m, t_symbol *s, long ac, t_atom *av,
                                            t_atom *rv) {
  // Cleared before the first test, so a caller finds ATOM_NONE after a failure here and after a
  // method that gives no result by atom.
  if (rv) {
    rv->a_type = ATOM_NONE;
    rv->a_w.w_obj = nullptr;
  }
  if (!m) return -1;
  int t = (unsigned char)m->m_type[0];
  if (t == ATOM_VARIABLE_RESULT) {
    // Such a method writes its result through rv, so without one it is not called.
    if (!rv) return -1;
    return (t_zek_err)((t_ptr_int(*)(void *, t_symbol *, long, t_atom *, t_atom *))m->m_fun)(x, s, ac, av, rv);
  }
  if (t == ATOM_VARIABLE || (t >= ATOM_ACCESSOR_A && t <= ATOM_ACCESSOR_D)) {
    ((void *(*)(void *, t_symbol *, long, t_atom *))m->m_fun)(x, s, ac, av);
    return 0;
  }
  if (t == ATOM_UNTYPED) return -1;
  // The 0 says only that the message was handed on: bad arguments are reported by typedmess_fun
  // and still answer 0, and the method's own result is dropped.
  typedmess_fun((t_object *)x, m, s, ac, av);
  return 0;
}

/* Answers 0 whatever the method did; only a missing attribute is -2. */
extern "C" t_zek_err attr_typedfun_set(void *x, t_object *attr, long ac, t_atom *av) {
  if (!attr) return -2;
  t_object *mo = object_attr_getobj(attr, syms().typedfun);
  if (!zek::valid(mo)) {
    error("attr_typedfun_set: no method object");
    return 0;
  }
  // The selector comes from the method object's own entry. No rv is passed, so a method of type
  // ATOM_VARIABLE_RESULT is not called from here.
  t_messlist *m = method_object_getmesslist((t_method_object *)mo);
  if (m) object_method_typedfun(x, m, m->m_sym, ac, av, nullptr);
  return 0;
}

// Bound by shim_call's rule: one to three atoms with a float among them, or else an error and
// null. Nothing is converted, so the signature of m must match the atom types exactly.
extern "C" void *ob_funcall(method m, void *x, t_symbol *s, long ac, t_atom *av) {
  return shim_from_atoms(m, x, true, s, ac, av);
}

// Like ob_funcall, but m is called without a receiver.
extern "C" void *funcall(method m, t_symbol *s, long ac, t_atom *av) {
  return shim_from_atoms(m, nullptr, false, s, ac, av);
}
