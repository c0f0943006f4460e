/* lsx: the class, creation, modes by name, capacity, inlets and the output
   routine.  Every entry point cuts its input to maxsize; output goes from
   a copy, so a message coming back during output changes nothing sent. */
#include "plugins/lsx/lsx.h"

#include <cstdio>
#include <cstring>

#include "plugins/common/ext_common.h"
#include "plugins/common/ext_test.h"

namespace lsx {

namespace {

t_messlist *s_lsx_class;
// Set once in the main entry point, before an object can exist; output passes it as the selector
// of each list it sends.
t_symbol *sym_list;

// Pairs the name a user types with its mode number. MODE_NONE has no row, so it can only mean that
// no name matched.
struct ModeName {
  const char *name;
  int32_t mode;
};
// A new mode needs a row here and one in kAssist, and a case in set_mode if it takes an argument;
// without that case its arg starts at 0.
const ModeName kModes[] = {
    {"group", MODE_GROUP},     {"join", MODE_JOIN},       {"iter", MODE_ITER},
    {"len", MODE_LEN},         {"reg", MODE_REG},         {"rev", MODE_REV},
    {"rot", MODE_ROT},         {"scramble", MODE_SCRAMBLE}, {"sect", MODE_SECT},
    {"slice", MODE_SLICE},     {"union", MODE_UNION},     {"ecils", MODE_ECILS},
    {"sub", MODE_SUB},         {"nth", MODE_NTH},         {"mth", MODE_MTH},
    {"lookup", MODE_LOOKUP},   {"queue", MODE_QUEUE},     {"stack", MODE_STACK},
    {"sort", MODE_SORT},       {"sum", MODE_SUM},         {"median", MODE_MEDIAN},
    {"stream", MODE_STREAM},   {"unique", MODE_UNIQUE},   {"lace", MODE_LACE},
    {"delace", MODE_DELACE},   {"change", MODE_CHANGE},   {"compare", MODE_COMPARE},
    {"thin", MODE_THIN},       {"filter", MODE_FILTER},
};

struct Assist {
  int32_t mode;
  const char *text[4]; /* inlet 0, inlet 1, outlet 0, outlet 1 */
};
#define INACTIVE "(inactive)"
// Looked up by the mode field, so the order of the rows does not matter. A mode without a row
// shows the inactive text.
const Assist kAssist[] = {
    {MODE_GROUP, {"(anything) items to collect into a list", "(int) maximum output list length",
                  "(list) collected items as list", INACTIVE}},
    {MODE_JOIN, {"(anything) first segment of list", "(anything) second segment of list",
                 "(list) both segments joined as one list", INACTIVE}},
    {MODE_ITER, {"(anything) list to output in chunks", "(int) maximum size of output chunk",
                 "(list) input list as consecutive chunks", INACTIVE}},
    {MODE_LEN, {"(anything) list to test", INACTIVE, "(int) length of list", INACTIVE}},
    {MODE_REG, {"(anything) list to store and output immediately", "(anything) list to store",
                "(list) stored list", INACTIVE}},
    {MODE_REV, {"(anything) list to reverse", INACTIVE, "(list) input list in reverse order",
                INACTIVE}},
    {MODE_ROT, {"(anything) list to rotate", "(int) rotate distance (positive=right, negative=left)",
                "(list) rotated input list", INACTIVE}},
    {MODE_SCRAMBLE, {"(anything) items to scramble", "(anything) set items to scramble",
                     "(anything) scrambled items", INACTIVE}},
    {MODE_SECT, {"(anything) first list to intersect", "(anything) second list to intersect",
                 "(list) list of items in common between both input lists",
                 "(bang) bang if nothing is common between both input lists"}},
    {MODE_SLICE, {"(anything) list to split into two slices", "(int) size of left slice",
                  "(list) left slice of input list", "(list) right slice of input list"}},
    {MODE_UNION, {"(anything) first list to union", "(anything) second list to union",
                  "(list) all items in both input lists, no duplicates", INACTIVE}},
    {MODE_ECILS, {"(anything) list to split into two slices", "(int) size of right slice",
                  "(list) left slice of input list", "(list) right slice of input list"}},
    {MODE_SUB, {"(anything) list to search for sub-list", "(anything) sub-list to find",
                "(int) position of sub-list matches (if any)",
                "(int) number of sub-list matches (0 if none)"}},
    {MODE_NTH, {"(anything) list from which to extract nth element",
                "(int) position in list to extract", "(anything) nth element of list",
                "(list) source list with nth element removed"}},
    {MODE_MTH, {"(anything) list from which to extract mth element",
                "(int) position in list to extract", "(anything) mth element of list",
                "(list) source list with mth element removed"}},
    {MODE_LOOKUP, {"(int/list) position (start at 0) in list to extract",
                   "(anything) list from which to extract nth element",
                   "(anything) nth element(s) of list", INACTIVE}},
    {MODE_QUEUE, {"(anything) items to add to queue", INACTIVE, "(anything) FIFO items on bang",
                  "(int) number of items in queue"}},
    {MODE_STACK, {"(anything) items to push onto stack", INACTIVE,
                  "(anything) items popped from stack", "(int) number of items in stack"}},
    {MODE_SORT, {"(anything) list to sort", "(int) sort direction", "(anything) sorted list",
                 "(list) reordered indexes list"}},
    {MODE_SUM, {"(list) list of numbers", INACTIVE, "(int/float) sum of the list", INACTIVE}},
    {MODE_MEDIAN, {"(list) list of numbers", INACTIVE, "(int/float) median value of the list",
                   INACTIVE}},
    {MODE_STREAM, {"(anything) item to collect", "(int) defines output list length",
                   "(anything) last %ld elements", "(int) 1 if the %ld elements are defined"}},
    {MODE_UNIQUE, {"(anything) left list input", "(anything) right list input",
                   "(anything) list of items in the left list which are not in the right list",
                   INACTIVE}},
    {MODE_LACE, {"(anything) left list input", "(anything) right list input",
                 "(anything) interlaced list", INACTIVE}},
    {MODE_DELACE, {"(anything) list input", INACTIVE, "(anything) deinterlaced left list",
                   "(anything) deinterlaced right list"}},
    {MODE_CHANGE, {"(anything) list input", "(anything) set input list (without triggering)",
                   "(anything) output list if it changed", "(int) 1 if the list changed, 0 otherwise"}},
    {MODE_COMPARE, {"(anything) left list input", "(anything) right list input",
                    "(int) 1 when lists are equals, 0 otherwise",
                    "(int/list) index(es) of the non equal item(s)"}},
    {MODE_THIN, {"(anything) list input", INACTIVE, "(anything) output list with no duplicate",
                 INACTIVE}},
    {MODE_FILTER, {"(anything) items to filter", "(anything) filtering items",
                   "(anything) filtered items", "(list) indexes of filtered items"}},
};

// Keeps the capacity within 1..LSX_MAXSIZE: 0 and -5 both become 1. Code that stores a first atom
// without a test, such as lsx_anything, relies on the lower bound.
long clip_maxsize(long n) { return n < 2 ? 1 : (n > (long)LSX_MAXSIZE ? (long)LSX_MAXSIZE : n); }

long min_n(long v, long n) { return v < n ? v : n; }

// Switches the mode and derives arg from n. The item counts are reset before the name is checked,
// so an unknown name also drops what was collected and leaves the object in MODE_NONE.
void set_mode(t_lsx *x, t_symbol *s, long n) {
  x->ca = x->cb = x->arg = 0;
  x->modesym = s;
  x->mode = MODE_NONE;
  if (!s) {
    object_error(&x->ob, "unknown mode (must be a symbol)");
    return;
  }
  // Symbols are interned, so comparing pointers is enough to compare names.
  for (const ModeName &m : kModes)
    if (s == gensym(m.name)) x->mode = m.mode;
  long N = x->maxsize;
  switch (x->mode) {
    case MODE_NONE:
      object_error(&x->ob, "%s unknown mode", s->s_name);
      return;
    // Zero or less means no limit of its own, so the group length becomes the full capacity: with
    // maxsize 100, 0 gives 100, 4 gives 4 and 500 gives 100.
    case MODE_GROUP: x->arg = (int32_t)(n > 0 ? min_n(n, N) : N); break;
    case MODE_ITER:
    case MODE_SLICE:
    case MODE_ECILS:
    case MODE_NTH:
    // Negative numbers become 0 and large ones stop at the capacity: with maxsize 100, -3 gives 0
    // and 500 gives 100.
    case MODE_LOOKUP: x->arg = (int32_t)(n <= 0 ? 0 : min_n(n, N)); break;
    // Stored one higher than the number given: 0 gives 1 and 2 gives 3.
    case MODE_MTH: x->arg = (int32_t)(n <= 0 ? 1 : min_n(n, N) + 1); break;
    case MODE_ROT:
    // Kept with its sign and not cut to the capacity, since a negative rotate distance means left.
    case MODE_SORT: x->arg = (int32_t)n; break;
    case MODE_STREAM: stream_setlength(x, n); break;
    default: x->arg = 0; break;
  }
}

// Allocates both lists or neither. If one allocation fails, the other is released and both
// pointers become null, so the caller has nothing to clean up.
bool new_lists(long n, t_atom **a, t_atom **b) {
  *a = (t_atom *)sysmem_newptrclear(n * (long)sizeof(t_atom));
  *b = (t_atom *)sysmem_newptrclear(n * (long)sizeof(t_atom));
  if (*a && *b) return true;
  if (*a) sysmem_freeptr(*a);
  if (*b) sysmem_freeptr(*b);
  *a = *b = nullptr;
  return false;
}

/* Routes n atoms by the inlet they came through, cut to maxsize. */
void input(t_lsx *x, long n, t_atom *av) {
  if (n > x->maxsize) n = x->maxsize;
  if (proxy_getinlet(&x->ob) == 0) {
    mode_left(x, n, av);
  } else {
    // Records that an argument was given, which lets lsx_maxsize carry arg over to the new
    // capacity instead of starting again from 0. It is set before mode_right runs.
    x->argset = 1;
    mode_right(x, n, av);
  }
}

void lsx_int(t_lsx *x, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  input(x, 1, &a);
}

void lsx_float(t_lsx *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  input(x, 1, &a);
}

void lsx_list(t_lsx *x, t_symbol *, long ac, t_atom *av) { input(x, ac, av); }

// Turns the selector back into the first item, so the message "foo 1 2" is handled as three atoms.
void lsx_anything(t_lsx *x, t_symbol *s, long ac, t_atom *av) {
  // The selector counts towards the capacity: with maxsize 3, a selector and five arguments keep
  // the selector and the first two. n is at least 1, so there is room for the selector.
  long n = min_n(ac + 1, x->maxsize);
  t_atom fixed[LSX_INLINE];
  t_atom *all = atom_dynamic_start(fixed, LSX_INLINE, n);
  if (!all) return;
  atom_setsym(all, s);
  // Copies at most ac atoms, because n is no larger than ac + 1. With n at 1 there is nothing to
  // copy and av is not read.
  if (n > 1) memcpy(all + 1, av, (size_t)(n - 1) * sizeof(t_atom));
  input(x, n, all);
  atom_dynamic_end(fixed, all);
}

void lsx_bang(t_lsx *x) {
  // A bang in the right inlet is ignored.
  if (proxy_getinlet(&x->ob) == 0) mode_bang(x);
}

void lsx_mode(t_lsx *x, t_symbol *s, long n) { set_mode(x, s, n); }

// What is cleared depends on the mode: group keeps its length, stream keeps its length but starts
// filling again, and the other modes lose arg as well as their items.
void lsx_clear(t_lsx *x) {
  // Until the right inlet gives an argument again, a change of capacity passes 0 to set_mode.
  x->argset = 0;
  if (x->mode == MODE_GROUP) {
    x->ca = x->cb = 0;
  } else if (x->mode == MODE_STREAM) {
    x->streampos = 0;
    x->streamflags &= (uint8_t)~STREAM_FILLED;
    // Reports 0 at the right outlet, since the stream's elements are no longer all defined.
    output_int(x->right, 0);
  } else {
    x->ca = x->cb = 0;
    x->arg = 0;
  }
}

// Changes the capacity. An unchanged size returns early and keeps the contents, whereas a real
// change goes through set_mode, which empties both lists. The new lists are allocated first, so a
// failure alters nothing.
void lsx_maxsize(t_lsx *x, long n) {
  n = clip_maxsize(n);
  if (n == x->maxsize) return;
  t_atom *a, *b;
  if (!new_lists(n, &a, &b)) {
    object_error(&x->ob, "lsxmaxsize: out of memory for %ld items", n);
    return; /* the old lists and capacity stay */
  }
  // The new lists and the new maxsize are in place before set_mode runs, because it limits arg by
  // maxsize. The old lists are released last, when the object no longer points to them.
  t_atom *olda = x->a, *oldb = x->b;
  x->a = a;
  x->b = b;
  x->maxsize = n;
  set_mode(x, x->modesym, x->argset == 1 ? x->arg : 0);
  sysmem_freeptr(olda);
  sysmem_freeptr(oldb);
}

void lsx_assist(t_lsx *x, void *, long kind, long index, char *dst) {
  if (!dst) return;
  const char *text = INACTIVE;
  for (const Assist &e : kAssist)
    if (e.mode == x->mode && index >= 0 && index < 2) text = e.text[(kind == 1 ? 0 : 2) + index];
  // Stream texts serve as formats, because two of them show the current length through %ld; the
  // extra argument does no harm to the other two. Texts of the other modes are copied as they are,
  // so a %ld there would appear literally.
  if (x->mode == MODE_STREAM) snprintf(dst, 512, text, (long)x->arg);
  else strncpy_zero(dst, text, 512);
}

// Writes only when an inlet is cold and otherwise leaves the caller's value alone.
void lsx_inletinfo(t_lsx *x, void *, long index, char *cold) {
  if (!cold) return;
  if (index == 1) *cold = 1;
  else if (index == 0 && x->mode == MODE_STREAM && !(x->streamflags & STREAM_FILLED) &&
           x->streampos < x->arg - 1)
    *cold = 1;
}

/* A three-item regression of rev mode; no message reaches it. */
[[maybe_unused]] void lsx_regression(t_object *test) {
  t_object *patcher = ext::test_patcher_create(test);
  if (!patcher) return;
  t_object *o = ext::test_patcher_object_add(test, patcher, "lsx rev");
  if (o) {
    t_atom in[3];
    for (int k = 0; k < 3; k++) atom_setlong(in + k, k + 1);
    t_lsx *x = (t_lsx *)o;
    lsx_list(x, sym_list, 3, in);
    // Reversing 1 2 3 must leave three items with 3 in front, so this check depends on rev keeping
    // its result in list a.
    ext::test_assert(test, "rev of three items", x->ca == 3 && atom_getlong(x->a) == 3);
  }
  ext::test_patcher_destroy(test, patcher);
}

// Reads an optional leading number as the capacity, then a mode name, then that mode's argument:
// "lsx 100 group 4" gives maxsize 100, mode group and 4 handed to mode_right.
void *lsx_new(t_symbol *, long ac, t_atom *av) {
  t_lsx *x = (t_lsx *)newobject(s_lsx_class);
  if (!x) return nullptr;
  long maxsize = LSX_DEFAULT_MAXSIZE;
  // Only a first atom that is not a symbol is the capacity; with "lsx group 4" the default
  // capacity stays and 4 belongs to the mode.
  if (ac > 0 && atom_gettype(av) != ATOM_SYMBOL) {
    maxsize = first_int(1, av);
    ac--, av++;
  }
  x->maxsize = clip_maxsize(maxsize);
  x->ca = x->cb = x->arg = x->argset = 0;
  x->mode = MODE_NONE;
  x->modesym = nullptr;
  x->streampos = 0;
  x->streamflags = 0;
  x->a = x->b = nullptr;
  // On failure both pointers are null again, so lsx_free skips the lists when the object is
  // released.
  if (!new_lists(x->maxsize, &x->a, &x->b)) {
    object_error(&x->ob, "out of memory for %ld items", x->maxsize);
    freeobject(x);
    return nullptr;
  }
  x->proxy = proxy_new(x, 1, &x->inletnum);
  // The right outlet is made first because each new outlet is placed to the left of the earlier
  // ones.
  x->right = outlet_new(x, nullptr);
  x->left = outlet_new(x, nullptr);
  random_seed(&x->rnd);
  t_symbol *s = nullptr;
  if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL) {
    s = atom_getsym(av);
    ac--, av++;
  }
  // With no name s is null: set_mode reports the error, but the object is still created and can be
  // given a mode later by message.
  set_mode(x, s, 0);
  if (s && ac > 0) {
    // The remaining arguments take the same path as a list in the right inlet: argset first, then
    // mode_right with at most maxsize atoms.
    x->argset = 1;
    mode_right(x, min_n(ac, x->maxsize), av);
  }
  return x;
}

// Each pointer is tested because creation can stop before it is set.
void lsx_free(t_lsx *x) {
  if (x->proxy) object_free(x->proxy);
  if (x->a) sysmem_freeptr(x->a);
  if (x->b) sysmem_freeptr(x->b);
}

}  // namespace

// Reads only the first atom; an empty list, a null pointer or a symbol gives 0. Floats go through
// sat_int32, as a plain cast of an out-of-range double to an integer is undefined.
long first_int(long n, const t_atom *av) {
  if (n <= 0 || !av) return 0;
  if (atom_gettype(av) == ATOM_LONG) return atom_getlong(av);
  if (atom_gettype(av) == ATOM_FLOAT) return ext::sat_int32(atom_getfloat(av));
  return 0;
}

// Chooses the message form from the count and the first atom. A single atom goes out as an int, a
// float or a bare symbol; 1 2 3 goes out as a list of three; foo 1 2 goes out as the message foo
// with two arguments. An empty result sends nothing.
void output(t_outlet *o, long n, const t_atom *av) {
  if (n <= 0) return;
  t_atom fixed[LSX_INLINE];
  t_atom *copy = atom_dynamic_start(fixed, LSX_INLINE, n);
  if (!copy) return;
  memcpy(copy, av, (size_t)n * sizeof(t_atom));
  if (n == 1) {
    switch (atom_gettype(copy)) {
      case ATOM_LONG: outlet_int(o, atom_getlong(copy)); break;
      case ATOM_FLOAT: outlet_float(o, atom_getfloat(copy)); break;
      case ATOM_SYMBOL: outlet_anything(o, atom_getsym(copy), 0, nullptr); break;
      default: break;
    }
  } else if (atom_gettype(copy) == ATOM_SYMBOL) {
    outlet_anything(o, atom_getsym(copy), (short)(n - 1), copy + 1);
  } else {
    outlet_list(o, sym_list, (short)n, copy);
  }
  // Must be reached after each successful start, so the branches above fall through to it instead
  // of returning.
  atom_dynamic_end(fixed, copy);
}

void output_int(t_outlet *o, long n) {
  t_atom a;
  atom_setlong(&a, (t_atom_long)n);
  output(o, 1, &a);
}

}  // namespace lsx

/* Replaces the tick source of scramble's seeding (tests make it fixed). */
extern "C" __attribute__((visibility("default"))) void lsx_set_seedticks(long (*fn)(void)) {
  lsx::random_set_ticksource(fn);
  // The remembered tick came from the previous source, so it is reset together with the change of
  // source.
  lsx::random_reset_lasttick();
}

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  using namespace lsx;
  ext::common_symbols_init();
  sym_list = gensym("list");
  // The record size is passed as a short, so t_lsx must stay below 32768 bytes. The two lists are
  // separate allocations and do not count towards it.
  setup(&s_lsx_class, (method)lsx_new, (method)lsx_free, (short)sizeof(t_lsx), nullptr,
        ATOM_VARIABLE, 0);
  addint((method)lsx_int);
  addfloat((method)lsx_float);
  addmess((method)lsx_list, "list", ATOM_VARIABLE, 0);
  addmess((method)lsx_anything, "anything", ATOM_VARIABLE, 0);
  addbang((method)lsx_bang);
  // The number is optional and arrives as 0 when omitted, which set_mode turns into the mode's
  // default, for example the full capacity for group.
  addmess((method)lsx_mode, "mode", ATOM_SYMBOL, ATOM_LONG_DEFAULT, 0);
  addmess((method)lsx_clear, "lsxclear", 0);
  addmess((method)lsx_maxsize, "lsxmaxsize", ATOM_LONG_DEFAULT, 0);
  addmess((method)lsx_assist, "assist", ATOM_UNTYPED, 0);
  addmess((method)lsx_inletinfo, "inletinfo", ATOM_UNTYPED, 0);
  return 0;
}
