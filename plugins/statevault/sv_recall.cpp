/* statevault recall: one slot into the store or one client, a blend of two
   slots through each client's interpolation kind, and a weighted mix of
   many slots.  Blends are computed in 32-bit floats, as clients receive
   them.  The recalling flag is set only around whole-slot recalls, so the
   clients' change notifications then update mirrors without marking the
   store edited.  Runs in the sending thread; re-posted while loading. */
#include <cmath>
#include <vector>

#include "plugins/statevault/statevault.h"

namespace {

// Turns recall lists into values for the clients. statevault_recall_gimme parses the list and
// chooses statevault_recall_int for one slot or statevault_recall_float for a blend; without a
// client name these walk the whole item tree, and with one they handle that client or its
// children. Values pass through send_tested, which may hold back unchanged ones, and then
// set_client. Whole-slot recalls also copy the sent values into the mirrors, which blends and the
// mix in statevault_recall_multi do not.
enum { INTERP_OFF = 0, INTERP_LINEAR, INTERP_THRESH, INTERP_ITHRESH, INTERP_POW, INTERP_EXP, INTERP_TABLE };

bool has_box(t_pattritem *it) { return it->object != nullptr; }

t_object *client_object(t_pattritem *it) {
  // An item can hold the symbol pattr_sym.top where others hold a box. It passes has_box, so its
  // children are still walked, but it must not reach jbox_get_object.
  if (!it->object || it->object == (void *)pattr_sym.top) return nullptr;
  return jbox_get_object((t_object *)it->object);
}

void set_client(t_pattritem *it, long ac, t_atom *av) {
  t_object *o = client_object(it);
  if (!o || ac <= 0 || !av) return;
  if (it->attribute) object_attr_setvalueof(o, it->attribute, ac, av);
  else object_setvalueof(o, ac, av);
}

/* the changemode test: an unchanged value is not sent again */
void send_tested(t_statevault *x, t_pattritem *it, long ac, t_atom *av) {
  if (x->changemode && statevault_compare_atoms(x, ac, av, it->mirror_count, it->mirror, true)) return;
  set_client(it, ac, av);
}

void copy_mirror(t_pattritem *it, long ac, t_atom *av) {
  if (it->mirror) sysmem_freeptr(it->mirror);
  it->mirror = nullptr;
  // The count stays 0 until the copy is complete, so a failed allocation leaves an empty mirror,
  // not a count without data.
  it->mirror_count = 0;
  if (ac <= 0) return;
  it->mirror = (t_atom *)sysmem_newptr((long)sizeof(t_atom) * ac);
  if (!it->mirror) return;
  for (long i = 0; i < ac; i++) it->mirror[i] = av[i];
  it->mirror_count = ac;
}

// other stands in for an atom that is not a number. interpolate passes slot a's value, so such an
// atom in slot b causes no change; the mix passes 0.
float as_float(const t_atom *a, float other) {
  switch (atom_gettype(a)) {
    case ATOM_LONG: return (float)atom_getlong(a);
    case ATOM_FLOAT: return (float)atom_getfloat(a);
    default: return other;
  }
}

/* The weight a table gives a fraction; false when there is no table (an
   empty table counts as none: it has no value to read). */
bool table_weight(t_pattritem *it, double f, float *w) {
  t_atom_long **h = nullptr;
  long size = 0;
  if (!it->tablename || table_get(it->tablename, &h, &size) || !h || !*h || size <= 0) return false;
  const t_atom_long *value = *h;
  long last = size - 1;
  // The fraction is spread over the table's index range and read between two entries, as
  // percentages. With 5 entries and f 0.375, v is 1.5; entries 1 and 2 holding 40 and 60 give 50,
  // a weight of 0.5. Past the end the last entry repeats, and the weight is held within 0 to 1.
  float v = (float)(size - 1) * (float)f;
  long i = (long)v;
  if (i < 0) i = 0;
  if (i > last) i = last;
  int32_t here = (int32_t)value[i], next = (int32_t)value[i + 1 <= last ? i + 1 : last];
  float y = (float)here + (float)(next - here) * (v - (float)i);
  double wd = (double)y * 0.01;
  *w = wd <= 0 ? 0.f : wd >= 1 ? 1.f : (float)wd;
  return true;
}

void interpolate(t_statevault *x, t_pattritem *it, t_pattrslot *ra, t_pattrslot *rb, double f) {
  int kind = it->interp;
  double k = it->interp_arg;
  if (kind == INTERP_OFF) return;
  if (kind == INTERP_THRESH || kind == INTERP_ITHRESH) {
    bool below = f < k;
    // The threshold kinds switch instead of blending. With k 0.5 and f 0.3, INTERP_THRESH sends
    // slot a and INTERP_ITHRESH slot b; at f 0.5, which is not below k, the choices swap.
    t_pattrslot *r = (kind == INTERP_THRESH) == below ? ra : rb;
    send_tested(x, it, r->count, r->atoms);
    return;
  }
  float w;
  if (kind == INTERP_LINEAR) w = (float)f;
  else if (kind == INTERP_TABLE) {
    // Without a usable table the client gets slot a's values unblended.
    if (!table_weight(it, f, &w)) {
      send_tested(x, it, ra->count, ra->atoms);
      return;
    }
  } else w = (float)std::pow(f, k);
  // A nested item is not blended atom by atom. It is sent its two stored numbers and the weight,
  // such as 3 7 0.25, the form statevault_recall_gimme reads as slot a, slot b and fraction. This
  // send skips the changemode test.
  if (it->nested) {
    t_atom three[3];
    atom_setlong(three, ra->count ? atom_getlong(ra->atoms) : 0);
    atom_setlong(three + 1, rb->count ? atom_getlong(rb->atoms) : 0);
    atom_setfloat(three + 2, w);
    set_client(it, 3, three);
    return;
  }
  // The shorter record sets the length, so extra atoms in the longer one are not sent.
  long n = ra->count < rb->count ? ra->count : rb->count;
  if (n <= 0) return;
  /* short values on the stack: a blend of many clients allocates nothing */
  t_atom small[16];
  std::vector<t_atom> big;
  if (n > 16) big.resize((size_t)n);
  t_atom *out = n > 16 ? big.data() : small;
  for (long i = 0; i < n; i++) {
    const t_atom *a = ra->atoms + i;
    // Symbols cannot be blended, so slot a's symbol is kept whatever the weight.
    if (atom_gettype(a) == ATOM_SYMBOL) {
      out[i] = *a;
      continue;
    }
    float av = atom_gettype(a) == ATOM_LONG ? (float)atom_getlong(a) : atom_gettype(a) == ATOM_FLOAT ? (float)atom_getfloat(a) : 0.f;
    float bv = as_float(rb->atoms + i, av);
    // The result is a float even for two integers: 10 and 20 at weight 0.25 give 12.5.
    atom_setfloat(&out[i], (bv - av) * w + av);
  }
  send_tested(x, it, n, out);
}

/* whole-slot recall of one item and what lies below it */
void recall_walk(t_statevault *x, t_linklist *list, int32_t n) {
  sv_each<t_pattritem>(list, [&](t_pattritem *it) {
    // A client that is inactive or has no box hides everything below it here, whereas blend_walk
    // still descends to its children.
    if (!has_box(it) || !it->active) return false;
    if (t_pattrslot *r = sv_item_slot(it, n)) {
      // Send before copying: with changemode on, send_tested compares with the mirror, and a
      // mirror already holding the new values would suppress the send.
      send_tested(x, it, r->count, r->atoms);
      copy_mirror(it, r->count, r->atoms);
    }
    recall_walk(x, it->children, n);
    return false;
  });
}

void blend_item(t_statevault *x, t_pattritem *it, int32_t a, int32_t b, double f) {
  t_pattrslot *ra = sv_item_slot(it, a);
  if (!ra) return;
  // With interpolation off, slot a is sent even when slot b has no record. The other kinds need
  // both records and otherwise leave the client alone.
  if (it->interp == INTERP_OFF) {
    send_tested(x, it, ra->count, ra->atoms);
    return;
  }
  if (t_pattrslot *rb = sv_item_slot(it, b)) interpolate(x, it, ra, rb, f);
}

void blend_walk(t_statevault *x, t_linklist *list, int32_t a, int32_t b, double f) {
  sv_each<t_pattritem>(list, [&](t_pattritem *it) {
    if (has_box(it) && it->active && it->slots) blend_item(x, it, a, b, f);
    blend_walk(x, it->children, a, b, f);
    return false;
  });
}

/* the client an item names, when it may be recalled */
t_pattritem *recallable(t_statevault *x, t_symbol *name) {
  t_pattritem *it = statevault_find(x, name);
  return it && has_box(it) && it->active ? it : nullptr;
}

bool is_number(const t_atom *a) { return atom_gettype(a) == ATOM_LONG || atom_gettype(a) == ATOM_FLOAT; }

}  // namespace

void statevault_recall_int(t_statevault *x, t_symbol *name, long n) {
  // The range check also keeps the casts to int32_t below from losing digits.
  if (!x->items || n < 0 || n > STATEVAULT_MAX_SLOT) return;
  if (!name) {
    x->recalling = 1;
    recall_walk(x, x->items, (int32_t)n);
    x->recalling = 0;
    // A second slot of -1 marks a plain recall, with no blend.
    sv_set_current(x, (int32_t)n, -1, 0.f);
    object_notify(x, sv_sym.modified, nullptr);
    sv_windows_setslot(x, (int32_t)n, -1, 0.f);
    // Cleared last, so that nothing done by the calls above can leave it raised.
    x->edited = 0;
    return;
  }
  t_pattritem *it = recallable(x, name);
  if (!it) return;
  x->recalling = 1;
  if (it->slots) {
    if (t_pattrslot *r = sv_item_slot(it, (int32_t)n)) {
      send_tested(x, it, r->count, r->atoms);
      copy_mirror(it, r->count, r->atoms);
    }
  } else if (it->children) {
    // A named item without slots of its own stands for its children. Recalling such a group marks
    // the store edited, while recalling a single client does not touch the flag here.
    recall_walk(x, it->children, (int32_t)n);
    x->edited = 1;
  }
  x->recalling = 0;
}

void statevault_recall_float(t_statevault *x, t_symbol *name, long a, long b, double f) {
  if (!x->items || a < 0 || b < 0 || a > STATEVAULT_MAX_SLOT || b > STATEVAULT_MAX_SLOT) return;
  if (!name) {
    // The recalling flag is not raised for a blend, and the store ends up marked edited.
    blend_walk(x, x->items, (int32_t)a, (int32_t)b, f);
    sv_set_current(x, (int32_t)a, (int32_t)b, (float)f);
    object_notify(x, sv_sym.modified, nullptr);
    sv_windows_setslot(x, (int32_t)a, (int32_t)b, (float)f);
    x->edited = 1;
    return;
  }
  t_pattritem *it = recallable(x, name);
  if (!it) return;
  if (it->slots) {
    blend_item(x, it, (int32_t)a, (int32_t)b, f);
  } else if (it->children) {
    blend_walk(x, it->children, (int32_t)a, (int32_t)b, f);
    x->edited = 1;
  }
}

void statevault_recall_gimme(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  if (ac <= 0 || !av) return;
  t_symbol *name = nullptr;
  long at = 0;
  if (atom_gettype(av) == ATOM_SYMBOL) {
    t_symbol *s = atom_getsym(av);
    // An empty symbol is consumed but names no client, so the numbers after it apply to the whole
    // store.
    if (s && *s->s_name) name = s;
    at = 1;
  }
  long answer = ac;
  long nums = ac - at;
  if (nums <= 0) return;
  t_atom *p = av + at;
  bool single = false;
  if (atom_gettype(p) == ATOM_FLOAT && std::trunc(atom_getfloat(p)) != atom_getfloat(p)) {
    double v = atom_getfloat(p);
    long a = (long)std::trunc(v);
    // Only the first number counts in this form: 2.25 gives slots 2 and 3 at 0.25, and later atoms
    // have no effect on the recall.
    statevault_recall_float(x, name, a, a + 1, v - std::trunc(v));
  } else {
    long a = (long)atom_getlong(p);
    // Slot -1 stops the message before anything is recalled or sent out.
    if (a == -1) return;
    if (nums == 1 || !is_number(p + 1)) {
      single = true;
      statevault_recall_int(x, name, a);
    } else {
      long b = (long)atom_getlong(p + 1);
      double f = nums >= 3 ? atom_getfloat(p + 2) : 0.0;
      // Atoms after the fraction are left out of the recall answer.
      if (nums >= 3) answer = at + 3;
      if (f > 0 && b == -1) return;
      single = f >= 1 || !(f > 0);
      // A fraction of 1 or more is a plain recall of slot b, and 0 or less one of slot a. So 3 7
      // 0.25 blends, 3 7 1 recalls slot 7, and 3 7 recalls slot 3.
      if (f >= 1) statevault_recall_int(x, name, b);
      else if (f > 0) statevault_recall_float(x, name, a, b, f);
      else statevault_recall_int(x, name, a);
    }
  }
  if (single) sv_windows_refresh(x);
  sv_out(x, gensym("recall"), answer, av);
  x->forcediff = 0;
}

void statevault_recall_multi(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  if (!x->items || ac <= 0 || !av || atom_gettype(av) == ATOM_SYMBOL) return;
  std::vector<int32_t> slot((size_t)ac, -1);
  std::vector<float> weight((size_t)ac, 0.f);
  float sum = 0.f;
  for (long i = 0; i < ac; i++) {
    if (atom_gettype(av + i) == ATOM_LONG) {
      slot[(size_t)i] = (int32_t)atom_getlong(av + i);
      weight[(size_t)i] = 1.f;
    } else if (atom_gettype(av + i) == ATOM_FLOAT) {
      double v = atom_getfloat(av + i);
      slot[(size_t)i] = (int32_t)std::trunc(v);
      // The fraction of a float is its weight, while an integer weighs 1. The list 3 5.5 gives
      // slot 3 weight 1 and slot 5 weight 0.5, scaled below to about 0.667 and 0.333.
      weight[(size_t)i] = (float)(v - std::trunc(v));
    }
    sum += weight[(size_t)i];
  }
  // The floor prevents a division by zero when all weights are 0.
  if (sum < 0.01f) sum = 0.01f;
  float scale = 1.f / sum;
  for (float &w : weight) w *= scale;
  std::vector<t_pattrslot *> rec((size_t)ac);
  std::vector<t_atom> out;
  sv_each_item(x->items, [&](t_pattritem *it) {
    if (!has_box(it) || !it->active || it->nested || !it->slots) return false;
    long n = -1;
    for (long i = 0; i < ac; i++) {
      t_pattrslot *r = slot[(size_t)i] >= 0 ? sv_item_slot(it, slot[(size_t)i]) : nullptr;
      rec[(size_t)i] = r;
      // The shortest non-empty record sets the output length; missing and empty records do not
      // shorten it.
      if (r && r->count > 0 && (n < 0 || r->count < n)) n = r->count;
    }
    if (n <= 0) return false;
    out.assign((size_t)n, t_atom());
    for (t_atom &a : out) atom_setfloat(&a, 0.f);
    for (long i = 0; i < ac; i++) {
      t_pattrslot *r = rec[(size_t)i];
      if (!r) continue;
      long m = r->count < n ? r->count : n;
      for (long j = 0; j < m; j++) {
        const t_atom *src = r->atoms + j;
        t_atom *dst = &out[(size_t)j];
        if (atom_gettype(src) == ATOM_SYMBOL) {
          // A symbol is taken from the first listed slot only, and its position then stays a
          // symbol whatever the later slots hold.
          if (i == 0) *dst = *src;
        } else if (atom_gettype(dst) != ATOM_SYMBOL) {
          atom_setfloat(dst, (float)atom_getfloat(dst) + as_float(src, 0.f) * weight[(size_t)i]);
        }
      }
      for (long j = 0; j < m; j++) {
        t_atom *dst = &out[(size_t)j];
        if (atom_gettype(dst) != ATOM_FLOAT) continue;
        double v = (float)atom_getfloat(dst);
        // The running total is moved 0.00005 away from zero after each slot's share, not once at
        // the end; a total of exactly 0 stays 0.
        if (v > 0) atom_setfloat(dst, (float)(v + 0.00005));
        else if (v < 0) atom_setfloat(dst, (float)(v - 0.00005));
      }
    }
    send_tested(x, it, n, out.data());
    return false;
  });
}
