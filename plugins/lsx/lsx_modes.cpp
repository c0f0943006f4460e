/* lsx's 29 modes: what a list into the left inlet does, what the right
   inlet stores and what bang does.  A and B are the two lists (counts ca,
   cb), N is maxsize, k the mode argument.  Where a mode sends from both
   outlets, the right one goes first. */
#include <cstring>

#include "plugins/common/ext_common.h"
#include "plugins/lsx/lsx.h"

namespace lsx {

namespace {

/* A work array: on the stack up to LSX_INLINE atoms, else allocated for
   the call.  ok() is false when the allocation failed. */
struct Work {
  // With two Work objects alive at once, as in delace and filter, the frame holds 2 * LSX_INLINE
  // atoms even for short lists.
  t_atom fixed[LSX_INLINE];
  t_atom *p;
  // At least one atom is requested, so an empty list never asks for a zero-sized array and ok()
  // keeps its one meaning.
  explicit Work(long n) : p(atom_dynamic_start(fixed, LSX_INLINE, n > 0 ? n : 1)) {}
  ~Work() {
    if (p) atom_dynamic_end(fixed, p);
  }
  bool ok() const { return p != nullptr; }
  // A copy would point into the other object's fixed array, or end the same allocation twice.
  Work(const Work &) = delete;
  Work &operator=(const Work &) = delete;
};

long lmin(long a, long b) { return a < b ? a : b; }

// Linear search by item_equal, so a comparing mode costs the product of both lengths. With n of 0
// nothing matches, which lets compute_sect pass its own growing result as the list.
bool contains(const t_atom *list, long n, const t_atom *item) {
  for (long k = 0; k < n; k++)
    if (item_equal(list + k, item)) return true;
  return false;
}

// Does not check n against maxsize: the caller must have cut the list already. An empty list only
// resets the count and leaves the old atoms in place.
void store_a(t_lsx *x, long n, const t_atom *av) {
  if (n > 0) memmove(x->a, av, (size_t)n * sizeof(t_atom));
  x->ca = (int32_t)n;
}

void store_b(t_lsx *x, long n, const t_atom *av) {
  if (n > 0) memmove(x->b, av, (size_t)n * sizeof(t_atom));
  x->cb = (int32_t)n;
}

bool is_number(const t_atom *a) {
  return atom_gettype(a) == ATOM_LONG || atom_gettype(a) == ATOM_FLOAT;
}

// Meant for atoms that passed is_number; compute_median checks the whole list before it calls
// this.
double number(const t_atom *a) {
  return atom_gettype(a) == ATOM_LONG ? (double)atom_getlong(a) : (double)atom_getfloat(a);
}

/* thin's identity: the type and the whole value (a float's own 32 bits,
   a symbol's whole pointer), so distinct symbols never match */
bool same_word(const t_atom *p, const t_atom *q) {
  if (p->a_type != q->a_type) return false;
  switch (p->a_type) {
    case ATOM_LONG: return p->a_w.w_long == q->a_w.w_long;
    case ATOM_FLOAT: {
      uint32_t u, v;
      memcpy(&u, &p->a_w.w_float, 4);
      memcpy(&v, &q->a_w.w_float, 4);
      return u == v;
    }
    default: return p->a_w.w_obj == q->a_w.w_obj;
  }
}

// Positive arguments rotate right, negative ones left. With A = 1 2 3 4 and arg 1, r is 1 and
// start is 3, giving 4 1 2 3; with arg -1 start is 1, giving 2 3 4 1. A itself stays unrotated, so
// bang repeats the same result.
void compute_rot(t_lsx *x) {
  long a = x->ca;
  if (a == 0) return;
  long r = (long)x->arg % a;
  // When r is 0, start equals a and the modulo in the copy loop brings it back to 0.
  long start = r < 0 ? -r : a - r;
  Work w(a);
  if (!w.ok()) return;
  for (long i = 0; i < a; i++) w.p[i] = x->a[(start + i) % a];
  output(x->left, a, w.p);
}

// Swaps inside A itself, so a following bang scrambles the previous result further rather than the
// list as it arrived.
void compute_scramble(t_lsx *x) {
  long a = x->ca;
  for (long i = 0; i < a; i++) {
    long j = random_draw(&x->rnd) % a;
    t_atom t = x->a[i];
    x->a[i] = x->a[j];
    x->a[j] = t;
  }
  output(x->left, a, x->a);
}

// The result keeps A's order and holds each common item once: A = 3 1 3 2 with B = 2 3 gives 3 2.
// With no common item the left outlet stays silent and the right one sends a bang.
void compute_sect(t_lsx *x) {
  Work w(x->ca);
  if (!w.ok()) return;
  long n = 0;
  if (x->cb > 0)
    for (long i = 0; i < x->ca; i++)
      if (contains(x->b, x->cb, x->a + i) && !contains(w.p, n, x->a + i)) w.p[n++] = x->a[i];
  if (n > 0) output(x->left, n, w.p);
  else outlet_bang(x->right);
}

// With A = 1 2 3 4 5 and k = 2, 3 4 5 goes right and then 1 2 left. The tail is also left in B. A
// list of k items or fewer goes left whole and nothing goes right; k = 0 sends everything right.
void compute_slice(t_lsx *x) {
  long a = x->ca, k = x->arg;
  if (k < a) {
    store_b(x, a - k, x->a + k);
    output(x->right, x->cb, x->b);
    if (k > 0) output(x->left, k, x->a);
  } else {
    output(x->left, a, x->a);
  }
}

// The mirror of compute_slice, counting from the end: with A = 1 2 3 4 5 and arg 2, 4 5 goes right
// and then 1 2 3 left. An argument of at least ca sends the whole list right and nothing left.
void compute_ecils(t_lsx *x) {
  long a = x->ca;
  long m = lmin(x->arg, a);
  if (m > 0) {
    store_b(x, m, x->a + (a - m));
    output(x->right, m, x->b);
  }
  if (a - m > 0) output(x->left, a - m, x->a);
}

void compute_union(t_lsx *x) {
  long N = x->maxsize;
  Work w(N);
  if (!w.ok()) return;
  long n = x->ca;
  memcpy(w.p, x->a, (size_t)n * sizeof(t_atom));
  // Items of B are tested against A only, so repeats within either list survive: A = 1 1 2 and B =
  // 2 3 3 give 1 1 2 3 3. Whatever would pass maxsize is dropped.
  for (long j = 0; j < x->cb && n < N; j++)
    if (!contains(x->a, x->ca, x->b + j)) w.p[n++] = x->b[j];
  output(x->left, n, w.p);
}

/* Scans A backward for B; matches never overlap a later (rightward) one. */
void compute_sub(t_lsx *x) {
  long a = x->ca, b = x->cb;
  if (b <= 0) return;
  Work w(a);
  if (!w.ok()) return;
  long count = 0;
  long j = b - 1;
  for (long i = a - 1; i >= 0; i--) {
    if (item_equal(x->a + i, x->b + j)) {
      j--;
    } else {
      j = b - 1;
      if (item_equal(x->a + i, x->b + j)) j--;
    }
    if (j < 0) {
      // Positions count from 1. The scan runs backward, so they are collected from highest to
      // lowest, at most one per item of A, which is why a atoms of work space are enough.
      atom_setlong(w.p + count++, (t_atom_long)(i + 1));
      j = b - 1;
    }
  }
  output_int(x->right, count);
  // Walking the work array from its end sends the positions in rising order, each as a separate
  // output. With no match only the count 0 goes out.
  for (long m = count - 1; m >= 0; m--) output(x->left, 1, w.p + m);
}

// The argument counts from 1, and 0 selects nothing, so the whole list then goes right. When B
// holds one atom it takes the place of the removed item: A = 5 6 7, arg 2 and B = 9 send 5 9 7
// right, then 6 left. Mth mode shares this because mode_right has already converted its argument.
void compute_nth(t_lsx *x) {
  long a = x->ca, p = (long)x->arg - 1;
  Work w(a);
  if (!w.ok()) return;
  long n = 0;
  for (long i = 0; i < a; i++) {
    if (i == p) {
      if (x->cb == 1) w.p[n++] = x->b[0];
    } else {
      w.p[n++] = x->a[i];
    }
  }
  if (n > 0) output(x->right, n, w.p);
  if (p >= 0 && p < a) output(x->left, 1, x->a + p);
}

// Uses the numbers in A as indexes from 0 into B. Symbols and indexes outside 0..cb-1 are skipped,
// so the result can be shorter than A; if nothing is left, nothing is sent.
void compute_lookup(t_lsx *x) {
  Work w(x->ca);
  if (!w.ok()) return;
  long n = 0;
  for (long i = 0; i < x->ca; i++) {
    if (!is_number(x->a + i)) continue;
    long g = atom_gettype(x->a + i) == ATOM_LONG ? (long)atom_getlong(x->a + i)
                                                 : (long)ext::sat_int32(atom_getfloat(x->a + i));
    if (g >= 0 && g < x->cb) w.p[n++] = x->b[g];
  }
  if (n > 0) output(x->left, n, w.p);
}

// Sorts a copy, so A keeps its input order and bang gives the same result. B is overwritten with
// the original positions, counted from 0: A = 30 10 20 sends 1 2 0 right, then 10 20 30 left.
void compute_sort(t_lsx *x) {
  long a = x->ca;
  Work items(a);
  if (!items.ok()) return;
  memcpy(items.p, x->a, (size_t)a * sizeof(t_atom));
  for (long i = 0; i < a; i++) atom_setlong(x->b + i, (t_atom_long)i);
  x->cb = (int32_t)a;
  // Exactly -1 selects descending order; any other argument sorts ascending.
  sort_items(items.p, x->b, a, x->arg == -1);
  output(x->right, x->cb, x->b);
  output(x->left, a, items.p);
}

// Symbols count as nothing. One float among the items makes the result a float even if it is
// whole; otherwise the total goes through sat_int32 and leaves as an integer.
void compute_sum(t_lsx *x) {
  if (x->ca == 0) return;
  double sum = 0;
  bool anyfloat = false;
  for (long i = 0; i < x->ca; i++) {
    if (atom_gettype(x->a + i) == ATOM_LONG) {
      sum += (double)atom_getlong(x->a + i);
    } else if (atom_gettype(x->a + i) == ATOM_FLOAT) {
      sum += (double)atom_getfloat(x->a + i);
      anyfloat = true;
    }
  }
  t_atom r;
  if (anyfloat) atom_setfloat(&r, sum);
  else atom_setlong(&r, ext::sat_int32(sum));
  output(x->left, 1, &r);
}

void compute_median(t_lsx *x) {
  long a = x->ca;
  if (a == 0) return;
  // Must come before the sort below, which reorders A: B is where the list's incoming order is
  // kept.
  store_b(x, a, x->a);
  /* selection, in place and ascending, as the stored list is left */
  for (long i = 0; i < a; i++) {
    long best = i;
    for (long j = i + 1; j < a; j++)
      if (item_order(x->a + j, x->a + best) < 0) best = j;
    t_atom t = x->a[i];
    x->a[i] = x->a[best];
    x->a[best] = t;
  }
  // Checked after the sort, so A is already reordered when the error is reported.
  for (long i = 0; i < a; i++)
    if (!is_number(x->a + i)) {
      object_error(&x->ob, "median mode: list containing numbers only expected");
      return;
    }
  // With an odd count the middle atom is sent as it is, keeping its own type.
  if (a == 1 || (a & 1)) {
    output(x->left, 1, x->a + a / 2);
    return;
  }
  double m = ((double)(float)number(x->a + a / 2) + (double)(float)number(x->a + a / 2 - 1)) * 0.5;
  t_atom r;
  // A whole mean within the 32-bit range leaves as an integer, anything else as a float: 1 3 gives
  // 2, while 1 2 gives 1.5.
  if (m == (double)(int64_t)ext::sat_int64(m) && m >= -2147483648.0 && m <= 2147483647.0)
    atom_setlong(&r, (t_atom_long)m);
  else atom_setfloat(&r, m);
  output(x->left, 1, &r);
}

// Keeps repeats: an item of A that is absent from B appears as often as it does in A. Unlike
// compute_filter, this calls output even when no item remains.
void compute_unique(t_lsx *x) {
  Work w(x->ca);
  if (!w.ok()) return;
  long n = 0;
  for (long i = 0; i < x->ca; i++)
    if (!contains(x->b, x->cb, x->a + i)) w.p[n++] = x->a[i];
  output(x->left, n, w.p);
}

// Takes pairs up to the shorter list and ignores the rest of the longer one: A = 1 2 3 and B = 4 5
// give 1 4 2 5. The cut to maxsize may end the result on an item of A without its partner.
void compute_lace(t_lsx *x) {
  if (x->ca == 0) return;
  long m = lmin(2 * lmin(x->ca, x->cb), x->maxsize);
  Work w(m);
  if (!w.ok()) return;
  for (long i = 0; i < m; i++) w.p[i] = (i & 1) ? x->b[i / 2] : x->a[i / 2];
  output(x->left, m, w.p);
}

// An odd last item has no partner and is left out: 1 2 3 4 5 sends 2 4 right, then 1 3 left.
void compute_delace(t_lsx *x) {
  if (x->ca == 0) return;
  long m = lmin(x->ca / 2, x->maxsize);
  Work l(m), r(m);
  if (!l.ok() || !r.ok()) return;
  for (long i = 0; i < m; i++) {
    l.p[i] = x->a[2 * i];
    r.p[i] = x->a[2 * i + 1];
  }
  output(x->right, m, r.p);
  output(x->left, m, l.p);
}

// B holds the last list that passed, or one set through the right inlet. An equal list sends only
// 0 to the right. A bang after a change compares A with its own copy and so normally reports 0.
void compute_change(t_lsx *x) {
  long a = x->ca;
  if (a == 0) return;
  if (a == x->cb) {
    bool same = true;
    for (long i = 0; i < a && same; i++) same = item_equal(x->a + i, x->b + i);
    if (same) {
      output_int(x->right, 0);
      return;
    }
  }
  // B is updated before anything is sent, so a list that comes back during the output is compared
  // with the new one.
  store_b(x, a, x->a);
  output_int(x->right, 1);
  output(x->left, a, x->a);
}

// Positions count from 0, and those past the end of the shorter list count as different: A = 1 2 3
// and B = 1 5 send 1 2 right, then 0 left. Equal lists send only 1 to the left.
void compute_compare(t_lsx *x) {
  long a = x->ca, b = x->cb;
  if (a == 0) return;
  long top = a > b ? a : b;
  Work w(top);
  if (!w.ok()) return;
  long n = 0;
  for (long i = 0; i < top; i++)
    if (!(i < a && i < b && item_equal(x->a + i, x->b + i))) atom_setlong(w.p + n++, (t_atom_long)i);
  if (n > 0) output(x->right, n, w.p);
  output_int(x->left, n == 0 ? 1 : 0);
}

// Keeps the first occurrence of each item in its place. It uses same_word rather than item_equal,
// so the floats 0.0 and -0.0 stay distinct here.
void compute_thin(t_lsx *x) {
  long a = x->ca;
  if (a == 0) return;
  Work w(a);
  if (!w.ok()) return;
  long n = 0;
  for (long i = 0; i < a; i++) {
    bool seen = false;
    for (long j = 0; j < i && !seen; j++) seen = same_word(x->a + j, x->a + i);
    if (!seen) w.p[n++] = x->a[i];
  }
  output(x->left, n, w.p);
}

void compute_filter(t_lsx *x) {
  Work items(x->ca), where(x->ca);
  if (!items.ok() || !where.ok()) return;
  long n = 0;
  for (long j = 0; j < x->ca; j++)
    if (!contains(x->b, x->cb, x->a + j)) {
      items.p[n] = x->a[j];
      atom_setlong(where.p + n++, (t_atom_long)j);
    }
  if (n > 0) {
    output(x->right, n, where.p);
    output(x->left, n, items.p);
  }
}

/* The modes that store the left input in A, then compute; bang computes
   again from what is stored.  False for modes with their own storage. */
bool compute(t_lsx *x) {
  switch (x->mode) {
    case MODE_REG: output(x->left, x->ca, x->a); return true;
    case MODE_JOIN:
      if (x->cb == 0) {
        output(x->left, x->ca, x->a);
      } else {
        // A has priority and B is cut to the room left: maxsize 5 with ca 3 and cb 4 takes 2 atoms
        // of B.
        long take = x->ca + x->cb > x->maxsize ? x->maxsize - x->ca : x->cb;
        Work w(x->ca + take);
        // True means that the mode was recognized, not that something was sent.
        if (!w.ok()) return true;
        memcpy(w.p, x->a, (size_t)x->ca * sizeof(t_atom));
        memcpy(w.p + x->ca, x->b, (size_t)take * sizeof(t_atom));
        output(x->left, x->ca + take, w.p);
      }
      return true;
    case MODE_ROT: compute_rot(x); return true;
    case MODE_SCRAMBLE: compute_scramble(x); return true;
    case MODE_SECT: compute_sect(x); return true;
    case MODE_SLICE: compute_slice(x); return true;
    case MODE_ECILS: compute_ecils(x); return true;
    case MODE_UNION: compute_union(x); return true;
    case MODE_SUB: compute_sub(x); return true;
    case MODE_NTH:
    case MODE_MTH: compute_nth(x); return true;
    case MODE_LOOKUP: compute_lookup(x); return true;
    case MODE_SORT: compute_sort(x); return true;
    case MODE_SUM: compute_sum(x); return true;
    case MODE_MEDIAN: compute_median(x); return true;
    case MODE_UNIQUE: compute_unique(x); return true;
    case MODE_LACE: compute_lace(x); return true;
    case MODE_DELACE: compute_delace(x); return true;
    case MODE_CHANGE: compute_change(x); return true;
    case MODE_COMPARE: compute_compare(x); return true;
    case MODE_THIN: compute_thin(x); return true;
    case MODE_FILTER: compute_filter(x); return true;
    default: return false;
  }
}

// Tops up the waiting group in A, sends further full groups straight from the input and keeps the
// remainder. With k = 3 and one atom waiting, five new atoms complete one group, send a second
// directly and leave nothing waiting.
void group_left(t_lsx *x, long n, const t_atom *av) {
  long k = x->arg, used = 0;
  if (k <= 0) return;
  while (x->ca < k && used < n) x->a[x->ca++] = av[used++];
  if (x->ca == k) {
    x->ca = 0; /* output copies first, so what comes back starts a new group */
    output(x->left, k, x->a);
  }
  while (n - used >= k) {
    output(x->left, k, av + used);
    used += k;
  }
  while (used < n) x->a[x->ca++] = av[used++];
}

// In this mode B holds the full list, ca is its length, and A is only the buffer for the piece
// being sent. Seven items with k = 3 go out as 3, 3 and 1. Since B is untouched, bang replays the
// series.
void iter_run(t_lsx *x) {
  long k = x->arg, a = x->ca;
  if (k < 1) return;
  for (long s = 0; s < a; s += k) {
    long m = lmin(k, a - s);
    memcpy(x->a, x->b + s, (size_t)m * sizeof(t_atom));
    output(x->left, m, x->a);
  }
}

// A is a ring here: arg is the position of the oldest item and ca the number waiting. One
// subtraction is enough to wrap, as arg is below N and ca at most N: N = 4, arg 3 and ca 2 give
// tail 1. Items beyond the free room are dropped.
void queue_left(t_lsx *x, long n, const t_atom *av) {
  long N = x->maxsize;
  long tail = x->arg + x->ca;
  if (tail >= N) tail -= N;
  long copy = lmin(n, N - x->ca);
  for (long i = 0; i < copy; i++) {
    x->a[tail] = av[i];
    if (++tail == N) tail = 0;
  }
  x->ca += (int32_t)copy;
  output_int(x->right, x->ca);
}

void queue_bang(t_lsx *x) {
  if (x->ca < 1) return;
  x->ca--;
  output_int(x->right, x->ca);
  // Taken from the head before arg moves on.
  t_atom item = x->a[x->arg];
  if (++x->arg >= x->maxsize) x->arg = 0;
  output(x->left, 1, &item);
}

// The top of the stack is the end of A, so the last atom of a list is the first to come off. Atoms
// that do not fit are dropped, and the right outlet reports the new depth.
void stack_left(t_lsx *x, long n, const t_atom *av) {
  long copy = lmin(n, x->maxsize - x->ca);
  if (copy > 0) memcpy(x->a + x->ca, av, (size_t)copy * sizeof(t_atom));
  x->ca += (int32_t)copy;
  output_int(x->right, x->ca);
}

void stack_bang(t_lsx *x) {
  if (x->ca == 0) {
    output_int(x->right, -1);
    return;
  }
  x->ca--;
  output_int(x->right, x->ca);
  output(x->left, 1, x->a + x->ca);
}

// B is a ring of k atoms, and streampos, the next slot to write, is also the oldest item once the
// ring is full. With k = 3 and pos 1, forward reads slots 1 2 0, oldest first; otherwise it reads
// 0 2 1, newest first.
void stream_step(t_lsx *x) {
  long k = x->arg;
  if (x->ca == 0 || k <= 0) return;
  if (!(x->streamflags & STREAM_FILLED)) {
    output_int(x->right, 0);
    return;
  }
  long pos = x->streampos;
  for (long i = 0; i < k; i++)
    x->a[i] = (x->streamflags & STREAM_FORWARD) ? x->b[(pos + i) % k] : x->b[(k + pos - i - 1) % k];
  output_int(x->right, 1);
  output(x->left, k, x->a);
}

// Steps once per atom, not once per list: with a full window, a list of four atoms sends four
// overlapping windows.
void stream_left(t_lsx *x, long n, const t_atom *av) {
  for (long i = 0; i < n; i++) {
    if (x->arg <= 0) return;
    x->b[x->streampos] = av[i];
    if (++x->streampos >= x->arg) {
      x->streamflags |= STREAM_FILLED;
      x->streampos = 0;
    }
    stream_step(x);
  }
}

}  // namespace

// The size of v sets the window length and its sign the direction: -4 means four items, newest
// first. 0 selects maxsize, forward. Atoms collected so far no longer count, and the window must
// fill again before a list is sent.
void stream_setlength(t_lsx *x, long v) {
  x->argset = 1;
  x->streampos = 0;
  x->streamflags &= (uint8_t)~STREAM_FILLED;
  long k;
  if (v < 0) {
    x->streamflags &= (uint8_t)~STREAM_FORWARD;
    // Negating INT32_MIN would overflow where long has 32 bits.
    k = v == INT32_MIN ? INT32_MAX : -v;
  } else {
    x->streamflags |= STREAM_FORWARD;
    k = v;
  }
  k = k >= 1 ? lmin(k, x->maxsize) : x->maxsize;
  x->arg = (int32_t)k;
  // In stream mode ca is not a fill count; it is set nonzero so that stream_step does not return
  // early. STREAM_FILLED tells whether the window is complete.
  x->ca = x->cb = (int32_t)k;
  output_int(x->right, 0);
}

void mode_left(t_lsx *x, long n, t_atom *av) {
  switch (x->mode) {
    case MODE_NONE: return;
    case MODE_GROUP: group_left(x, n, av); return;
    case MODE_ITER:
      store_b(x, n, av);
      x->ca = (int32_t)n;
      iter_run(x);
      return;
    case MODE_LEN:
      // The length is stored as a one-item list, so that bang can send it again.
      atom_setlong(x->a, (t_atom_long)n);
      x->ca = 1;
      output(x->left, 1, x->a);
      return;
    case MODE_REV:
      // Needs av to be separate from A, or the second half would read atoms already overwritten.
      for (long i = 0; i < n; i++) x->a[i] = av[n - 1 - i];
      x->ca = (int32_t)n;
      output(x->left, x->ca, x->a);
      return;
    case MODE_QUEUE: queue_left(x, n, av); return;
    case MODE_STACK: stack_left(x, n, av); return;
    case MODE_STREAM: stream_left(x, n, av); return;
    default:
      store_a(x, n, av);
      compute(x);
      return;
  }
}

void mode_bang(t_lsx *x) {
  switch (x->mode) {
    case MODE_NONE: return;
    case MODE_GROUP:
      if (x->ca > 0) {
        long n = x->ca;
        // Emptied before sending, as in group_left, so that atoms coming back start a new group.
        x->ca = 0;
        output(x->left, n, x->a);
      }
      return;
    case MODE_ITER: iter_run(x); return;
    case MODE_LEN:
    case MODE_REV: output(x->left, x->ca, x->a); return;
    case MODE_QUEUE: queue_bang(x); return;
    case MODE_STACK: stack_bang(x); return;
    case MODE_STREAM: stream_step(x); return;
    default: compute(x); return;
  }
}

// Stores settings or a list without computing; of all the modes only stream sends something from
// here. Modes that fall to the default ignore the right inlet, which matters for queue, whose arg
// is its read position.
void mode_right(t_lsx *x, long n, t_atom *av) {
  long N = x->maxsize;
  long v = first_int(n, av);
  switch (x->mode) {
    case MODE_JOIN: case MODE_SECT: case MODE_UNION: case MODE_SUB: case MODE_LOOKUP:
    case MODE_UNIQUE: case MODE_LACE: case MODE_CHANGE: case MODE_COMPARE: case MODE_FILTER:
      store_b(x, n, av);
      x->arg = (int32_t)lmin(n, N);
      return;
    case MODE_REG:
    case MODE_SCRAMBLE:
      store_a(x, n, av);
      x->arg = (int32_t)lmin(n, N);
      return;
    case MODE_GROUP:
      // A new group size throws away the atoms still waiting; they are not sent.
      x->ca = 0;
      x->arg = (int32_t)(v >= 1 ? lmin(v, N) : N);
      return;
    // Below 1, iter is switched off, whereas group falls back to maxsize.
    case MODE_ITER: x->arg = (int32_t)(v >= 1 ? lmin(v, N) : 0); return;
    case MODE_SLICE:
    case MODE_ECILS: {
      long s = (int16_t)v; /* the argument is read as 16 bits */
      x->arg = (int32_t)(s >= 1 ? lmin(s, N) : 0);
      return;
    }
    case MODE_ROT:
    case MODE_SORT: x->arg = (int32_t)v; return;
    case MODE_NTH:
    case MODE_MTH: {
      // Mth counts from 0 and nth from 1; adding one here lets compute_nth serve both.
      long p = x->mode == MODE_MTH ? v + 1 : v;
      x->arg = (int32_t)(p >= 1 ? lmin(p, N) : 0);
      // A second atom becomes the replacement item. Without one the earlier replacement is
      // cleared, so the item is simply removed.
      if (n >= 2) store_b(x, 1, av + 1);
      else x->cb = 0;
      return;
    }
    case MODE_STREAM: stream_setlength(x, v); return;
    default: return;
  }
}

bool item_equal(const t_atom *p, const t_atom *q) {
  // No conversion between kinds: the integer 1 and the float 1.0 are different items, although
  // item_order ranks them equal.
  if (p->a_type != q->a_type) return false;
  switch (p->a_type) {
    case ATOM_LONG: return p->a_w.w_long == q->a_w.w_long;
    case ATOM_FLOAT: return (float)p->a_w.w_float == (float)q->a_w.w_float;
    case ATOM_SYMBOL: return p->a_w.w_sym == q->a_w.w_sym;
    // Atoms of other kinds never match, not even themselves.
    default: return false;
  }
}

/* numbers (as 32-bit floats) rising, then symbols by their names; other
   kinds after both.  Reads the atoms directly: sorting is the hot path. */
int item_order(const t_atom *p, const t_atom *q) {
  auto rank = [](const t_atom *a) {
    return (a->a_type == ATOM_LONG || a->a_type == ATOM_FLOAT) ? 0 : (a->a_type == ATOM_SYMBOL ? 1 : 2);
  };
  int rp = rank(p), rq = rank(q);
  if (rp != rq) return rp < rq ? -1 : 1;
  if (rp == 0) {
    // Integers are compared after rounding to float, so 16777216 and 16777217 tie.
    float u = p->a_type == ATOM_LONG ? (float)p->a_w.w_long : p->a_w.w_float;
    float v = q->a_type == ATOM_LONG ? (float)q->a_w.w_long : q->a_w.w_float;
    return u < v ? -1 : (v < u ? 1 : 0);
  }
  if (rp == 1) {
    if (p->a_w.w_sym == q->a_w.w_sym) return 0;
    int c = strcmp(p->a_w.w_sym->s_name, q->a_w.w_sym->s_name);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return 0;
}

namespace {

// Moves each item together with its index, so indexes[i] always names the original place of
// items[i]. Ties follow no general input order, since swaps can carry equal items past one
// another.
struct Sorter {
  t_atom *items;
  t_atom *indexes;
  bool descending;
  bool before(long i, const t_atom *pivot) const {
    int c = item_order(items + i, pivot);
    return descending ? c > 0 : c < 0;
  }
  bool after(long i, const t_atom *pivot) const {
    int c = item_order(items + i, pivot);
    return descending ? c < 0 : c > 0;
  }
  void swap(long i, long j) {
    t_atom t = items[i];
    items[i] = items[j];
    items[j] = t;
    t = indexes[i];
    indexes[i] = indexes[j];
    indexes[j] = t;
  }
  void selection(long n) {
    for (long i = 0; i < n; i++) {
      long best = i;
      for (long j = i + 1; j < n; j++) {
        int c = item_order(items + j, items + best);
        /* ascending keeps the first of equal smallest, descending takes
           the last of equal largest */
        if (descending ? c >= 0 : c < 0) best = j;
      }
      if (best != i) swap(i, best);
    }
  }
  /* The pivot is the item at r.  Recursing into the smaller part and
     looping on the larger bounds the depth by log n on any input. */
  void quick(long l, long r) {
    while (l < r) {
      t_atom pivot = items[r];
      long i = l - 1, j = r;
      for (;;) {
        // Needs no bound check: the pivot sits at r and is not before itself, so the scan stops
        // there at the latest. The downward scan has no such stop and tests j > l. Both halt on
        // equal items, which splits runs of duplicates evenly.
        do i++;
        while (before(i, &pivot));
        do j--;
        while (j > l && after(j, &pivot));
        if (i >= j) break;
        swap(i, j);
      }
      // Puts the pivot in its final place, so neither remaining part includes i and the loop
      // always shrinks.
      swap(i, r);
      if (i - l < r - i) {
        quick(l, i - 1);
        l = i + 1;
      } else {
        quick(i + 1, r);
        r = i - 1;
      }
    }
  }
};

}  // namespace

// The caller fills indexes beforehand, as compute_sort does with 0 to a-1; here they are only
// permuted. An empty list goes to selection, which then does nothing.
void sort_items(t_atom *items, t_atom *indexes, long n, bool descending) {
  Sorter s{items, indexes, descending};
  if (n <= 6) s.selection(n);
  else s.quick(0, n - 1);
}

}  // namespace lsx
