/* Walks over the tree of patchers and boxes, the flags set on a whole
   tree, the dirty test, scaling, the dictionary query, and the box-list
   queries with which views find the box, inlet or outlet under or near
   the mouse.  Filters change the caller's array in place; the queries
   allocate only what they hand out, the copy of the nearest-box search and
   the cord array of the span (attribute values are read into a stack
   buffer).  Main thread. */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "patcher/plain_attr.h"
#include "patcher/records/jpatcher_record.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_jpatchline.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }
using zek_patcher::items;

/* the rectangle a view shows, read from the box record (the queries run
   on every mouse move; the accessor API goes through the attribute) */
t_symbol *rect_name(t_object *view) {
  // Without a view the patching rectangle is used.
  return view && patcherview_get_presentation(view) ? gensym("presentation_rect") : gensym("patching_rect");
}
using zek_patcher::is_box;
using zek_patcher::is_patcher;

/* the patchers an object hands out, in order */
std::vector<t_jpatcher *> subpatchers_of(t_object *o, void *arg) {
  // arg is passed on to the object with each request, while the object advances index itself. The
  // list is complete before the caller visits its first entry.
  std::vector<t_jpatcher *> out;
  if (!o) return out;
  long index = 0;
  for (int guard = 0; guard < 65536; guard++) {
    void *s = object_subpatcher(o, &index, arg);
    if (!s) break;
    if (is_patcher(s)) out.push_back((t_jpatcher *)s);
  }
  return out;
}

// The table is keyed by the patcher's address, cast to the key type. These keys are not real
// symbols and must not be read as text.
bool seen(t_hashtab *visited, t_jpatcher *p) {
  t_object *v = nullptr;
  return hashtab_lookup(visited, (t_symbol *)p, &v) == 0;
}

// Gives null for a missing atom, another atom type or an object that is not a box, so the list
// functions can skip foreign entries with one test.
t_jbox *box_at(t_atom *a) {
  if (!a || atom_gettype(a) != ATOM_OBJECT) return nullptr;
  void *o = atom_getobj(a);
  return is_box(o) ? (t_jbox *)o : nullptr;
}

}  // namespace

/* ---- walks ---- */

extern "C" t_zek_err jpatcher_iterate(t_jpatcher *x, t_jpatcher_iterfn fn, void *arg, long flags, t_object **outbox) {
  if (outbox) *outbox = nullptr;
  if (!x || !fn) return 0;
  for (t_jbox *b : items<t_jbox>(x->boxes)) {
    t_object *o = jbox_getobject(b);
    // JPATCHER_ITERATE_SKIPEMPTY matters only when objects are asked for. When boxes are asked
    // for, those without an object are passed on too.
    if (!(flags & JPATCHER_ITERATE_BOXES) && (flags & JPATCHER_ITERATE_SKIPEMPTY) && !o) continue;
    // When objects are asked for and empty boxes are not skipped, fn receives the box itself in
    // place of the missing object and must be ready for either kind.
    t_object *subject = (flags & JPATCHER_ITERATE_BOXES) || !o ? (t_object *)b : o;
    bool stop = fn(arg, subject) != 0;
    if (!stop && (flags & JPATCHER_ITERATE_SUBPATCHERS) && o) {
      for (t_jpatcher *sub : subpatchers_of(o, arg)) {
        if (sub == x) continue; /* a patcher that hands out itself */
        t_object *inner = nullptr;
        jpatcher_iterate(sub, fn, arg, flags, &inner);
        // The nested call returns 0 whether or not it was stopped, so the stop is recognised by
        // the box it reports.
        if (inner) {
          stop = true;
          break;
        }
      }
    }
    if (stop) {
      // The box reported is one of x's own. If fn stops three levels down, the caller gets the box
      // in x that contains that place, not the inner box.
      if (outbox) *outbox = (t_object *)b;
      return 0;
    }
  }
  return 0;
}

// Visits the patchers below x but not x itself, and returns 1 as soon as fn stops the walk. That
// value passes straight up through the recursion, so no further patcher is visited.
extern "C" long jpatcher_subtraverse(t_jpatcher *x, t_jpatcher_travfn fn, void *arg, t_hashtab *visited, long flags) {
  if (!x || !fn) return 0;
  for (t_jbox *b : items<t_jbox>(x->boxes)) {
    t_object *o = jbox_getobject(b);
    if (!o) continue;
    for (t_jpatcher *sub : subpatchers_of(o, nullptr)) {
      if (sub == x) continue;
      // A subpatcher with its own path is skipped together with everything inside it, even parts
      // that have no path.
      if ((flags & JPATCHER_TRAVERSE_OWNFOLDER) && sub->path) continue;
      if (visited) {
        if (seen(visited, sub)) continue;
        // Marked before fn is called and before descending, so a patcher that is reached again
        // from inside itself is not entered twice.
        hashtab_storeflags(visited, (t_symbol *)sub, (t_object *)sub, 1);
      }
      // fn runs either before or after the contents of sub, depending on the flag; only one of
      // this call and the one below applies.
      if (!(flags & JPATCHER_TRAVERSE_POSTORDER) && fn(sub, arg)) return 1;
      if (jpatcher_subtraverse(sub, fn, arg, visited, flags)) return 1;
      if ((flags & JPATCHER_TRAVERSE_POSTORDER) && fn(sub, arg)) return 1;
    }
  }
  return 0;
}

extern "C" t_zek_err jpatcher_traverse_flags(t_jpatcher *x, t_jpatcher_travfn fn, void *arg, short *result,
                                             long flags) {
  short dummy = 0;
  // A caller that does not want the result gets a local target, so the code below can write
  // without testing.
  if (!result) result = &dummy;
  *result = 0;
  if (!x || !fn) return 0;
  if (!(flags & JPATCHER_TRAVERSE_POSTORDER)) {
    *result = fn(x, arg);
    // If fn stops at x itself, result keeps the value fn returned; a stop further down is reported
    // as 1.
    if (*result) return 0;
  }
  *result = (short)jpatcher_subtraverse(x, fn, arg, nullptr, flags);
  // In post-order x comes last, and only if nothing below stopped the walk. Its return value is
  // not stored in result.
  if ((flags & JPATCHER_TRAVERSE_POSTORDER) && !*result) fn(x, arg);
  // The return value does not tell whether the walk was stopped; callers must look at result.
  return 0;
}

// Pre-order, and it also enters subpatchers that have their own path.
extern "C" t_zek_err jpatcher_traverse(t_jpatcher *x, t_jpatcher_travfn fn, void *arg, short *result) {
  return jpatcher_traverse_flags(x, fn, arg, result, 0);
}

extern "C" t_zek_err jpatcher_traverseunique(t_jpatcher *x, t_jpatcher_travfn fn, void *arg, t_hashtab *visited,
                                             short *result) {
  if (!x || !fn || !visited) return 0;
  // The caller owns visited and can pass the same table for several roots, so a patcher shared
  // between them is handled once. If x was seen before, result is left as it was.
  if (seen(visited, x)) return 0;
  short r = fn(x, arg);
  if (result) *result = r;
  hashtab_storeflags(visited, (t_symbol *)x, (t_object *)x, 1);
  // A non-zero value from fn at x ends the walk there, with x marked as visited all the same.
  // Otherwise result is overwritten with the outcome of the walk below.
  if (r == 0) {
    long stopped = jpatcher_subtraverse(x, fn, arg, visited, 0);
    if (result) *result = (short)stopped;
  }
  return 0;
}

/* ---- tree-wide flags ---- */

extern "C" short jpatcher_noedit_fun(t_jpatcher *x, void *) {
  // The tree-wide setters return 0 because another value would stop the walk and leave the rest of
  // the tree unset.
  x->noedit = 1;
  return 0;
}
extern "C" short jpatcher_allowedit_fun(t_jpatcher *x, void *) {
  x->noedit = 0;
  return 0;
}
extern "C" short jpatcher_setabstraction_fun(t_jpatcher *x, void *value) {
  // The value travels inside the pointer argument itself, so there is nothing to dereference.
  x->abstraction = (char)(t_ptr_int)value;
  return 0;
}
extern "C" short jpatcher_allowmod_fun(t_jpatcher *x, void *) {
  // Patchers with a path are passed over; jpatcher_allowmod sets the flag separately on the one it
  // starts from.
  if (x->path == 0) x->allowmod = 1;
  return 0;
}
extern "C" short jpatcher_clearvisited(t_jpatcher *x, void *) {
  x->visited = 0;
  return 0;
}
extern "C" void jpatcher_noedit(t_jpatcher *x) {
  if (x) jpatcher_traverse(x, jpatcher_noedit_fun, nullptr, nullptr);
}
extern "C" void jpatcher_allowedit(t_jpatcher *x, t_symbol *please) {
  // Without the symbol "please" the message does nothing, so a bare one does not unlock the tree.
  if (x && please == S("please")) jpatcher_traverse(x, jpatcher_allowedit_fun, nullptr, nullptr);
}
extern "C" void jpatcher_setnoedit(t_jpatcher *x, long flag) {
  // A flag of zero is ignored and does not make the patcher editable again; that takes
  // jpatcher_allowedit.
  if (flag) jpatcher_noedit(x);
}
extern "C" void jpatcher_setabstraction(t_jpatcher *x, long value) {
  if (x) jpatcher_traverse(x, jpatcher_setabstraction_fun, (void *)(t_ptr_int)value, nullptr);
}
extern "C" void jpatcher_traverseclear(t_jpatcher *x) {
  if (x) jpatcher_traverse(x, jpatcher_clearvisited, nullptr, nullptr);
}

/* ---- dirty test ---- */

extern "C" short jpatcher_getdirty_fun(t_jpatcher *x, long *dirty) {
  // Stays 0 when there is no controller or it does not answer, so such a patcher counts as dirty
  // only if its dirtystate is not 0.
  t_atom_long serial = 0;
  if (x->controller && zgetfn(x->controller, S("topserialnumber")))
    serial = (t_atom_long)(t_ptr_int)object_method(x->controller, S("topserialnumber"));
  // The test is for difference, not for growth: with dirtystate 5, a serial of 7 is dirty, and
  // going back to 5 makes the patcher unchanged again.
  if (serial != x->dirtystate) {
    if (dirty) *dirty = 1;
    // One changed patcher settles the answer, so returning 1 ends the walk.
    return 1;
  }
  return 0;
}
extern "C" long jpatcher_getdirty(t_jpatcher *x) {
  // A patcher that cannot be saved, or that belongs to a collective, is never reported as dirty.
  if (!x || !x->cansave || x->collective) return 0;
  long dirty = 0;
  // Subpatchers with their own path are left out, because their changes belong to another file and
  // do not call for saving this one.
  jpatcher_traverse_flags(x, (t_jpatcher_travfn)jpatcher_getdirty_fun, &dirty, nullptr, JPATCHER_TRAVERSE_OWNFOLDER);
  return dirty;
}

/* ---- scaling ---- */

extern "C" short jpatcher_scalebox(t_jbox *b, double *ratio) {
  t_rect r;
  for (const char *name : {"patching_rect", "presentation_rect"}) {
    // A rectangle that cannot be read is left alone, while the other one is still scaled.
    if (jbox_get_rect_for_sym((t_object *)b, S(name), &r) != 0) continue;
    // Position is scaled along with size, which keeps the layout in proportion: at ratio 1.5, a
    // box at x 40 with width 100 moves to 60 and becomes 150 wide.
    r.x *= *ratio;
    r.y *= *ratio;
    r.width *= *ratio;
    r.height *= *ratio;
    jbox_set_rect_for_sym((t_object *)b, S(name), &r);
  }
  return 0;
}
extern "C" short jpatcher_scaleboxfont(t_jbox *b, double *ratio) {
  jbox_set_fontsize((t_object *)b, jbox_get_fontsize((t_object *)b) * *ratio);
  return 0;
}

namespace {
// Scales are held between 1 and 10, so a request for 0.5 is treated as 1.
double clamp_scale(double f) { return f < 1 ? 1 : f > 10 ? 10 : f; }
// factor is the scale wanted in total, not a step. The boxes already carry the current scale, so
// each is multiplied by the quotient: from 2 to 3 gives a ratio of 1.5, from 2 back to 1 gives
// 0.5. A current value of zero or less is treated as unscaled.
void scale_with(t_jpatcher *x, double factor, double &current, short (*step)(t_jbox *, double *)) {
  if (!x) return;
  double f = clamp_scale(factor);
  double ratio = current > 0 ? f / current : f;
  if (ratio != 1)
    for (t_jbox *b : items<t_jbox>(x->boxes)) step(b, &ratio);
  // Must follow the loop with the clamped value, since the next call computes its ratio from it.
  current = f;
}
}  // namespace

extern "C" void jpatcher_scale(t_jpatcher *x, double factor) {
  if (x) scale_with(x, factor, x->boxscale, jpatcher_scalebox);
}
extern "C" void jpatcher_scalefonts(t_jpatcher *x, double factor) {
  if (x) scale_with(x, factor, x->fontscale, jpatcher_scaleboxfont);
}

/* ---- the dictionary query ---- */

namespace {
bool has_key(t_dictionary *d, t_symbol *k) { return d && dictionary_hasentry(d, k); }
// Keys that dst already has are not copied again, so the source copied first wins. keys ends with
// a null pointer, and a null list copies nothing.
void copy_keys(t_dictionary *src, t_dictionary *dst, t_symbol **keys) {
  if (!src) return;
  std::vector<t_symbol *> present;
  for (t_symbol **k = keys; k && *k; k++)
    if (dictionary_hasentry(src, *k) && !dictionary_hasentry(dst, *k)) present.push_back(*k);
  if (present.empty()) return;
  // dictionary_copyentries finds the end of the list by a null key, like the caller's own lists.
  present.push_back(nullptr);
  dictionary_copyentries(src, dst, present.data());
}
}  // namespace

// Collects the boxes of a patcher dictionary that have the required keys, and builds for each a
// new dictionary with just the keys asked for. The caller owns the returned array and the
// dictionaries in it. It returns -1 if the document has no patcher or no boxes.
extern "C" t_zek_err jpatcher_dictionary_query(t_dictionary *doc, void *, t_symbol **required, t_symbol **optional,
                                               long *count, t_atom **out) {
  if (count) *count = 0;
  t_object *patcher = nullptr, *boxes = nullptr;
  if (!doc || dictionary_getdictionary(doc, S("patcher"), &patcher) || !patcher ||
      dictionary_getatomarray((t_dictionary *)patcher, S("boxes"), &boxes) || !boxes)
    return -1;
  long ac = 0;
  t_atom *av = nullptr;
  atomarray_getatoms((t_atomarray *)boxes, &ac, &av);
  std::vector<t_atom> taken;
  for (long i = 0; i < ac; i++) {
    if (atom_gettype(av + i) != ATOM_OBJECT) continue;
    t_object *entry = (t_object *)atom_getobj(av + i);
    if (!entry || object_classname(entry) != S("dictionary")) continue;
    t_object *box = nullptr, *inst = nullptr;
    if (dictionary_getdictionary((t_dictionary *)entry, S("box"), &box) || !box) continue;
    // A box may have no instance_attributes; inst then stays null, which has_key and copy_keys
    // accept.
    dictionary_getdictionary((t_dictionary *)box, S("instance_attributes"), &inst);
    bool all = true;
    for (t_symbol **k = required; k && *k && all; k++)
      all = has_key((t_dictionary *)box, *k) || has_key((t_dictionary *)inst, *k);
    if (!all) continue;
    t_dictionary *copy = dictionary_new();
    // The box comes before its instance attributes, so a key present in both keeps the value of
    // the box.
    copy_keys((t_dictionary *)box, copy, required);
    copy_keys((t_dictionary *)inst, copy, required);
    if (optional) {
      copy_keys((t_dictionary *)box, copy, optional);
      copy_keys((t_dictionary *)inst, copy, optional);
    }
    t_atom a;
    atom_setobj(&a, copy);
    taken.push_back(a);
  }
  // out is written only when something was found; with no match the return is 0 and count is 0, so
  // callers must go by count.
  if (!taken.empty() && count && out) {
    *out = (t_atom *)sysmem_newptr((long)(taken.size() * sizeof(t_atom)));
    if (!*out) {
      // If the array cannot be allocated, nobody else would own the copies, so they are freed
      // before the error is returned.
      for (t_atom &a : taken) object_free(atom_getobj(&a));
      return -1;
    }
    memcpy(*out, taken.data(), taken.size() * sizeof(t_atom));
    *count = (long)taken.size();
  } else {
    for (t_atom &a : taken) object_free(atom_getobj(&a));
  }
  return 0;
}

/* ---- box lists ---- */

extern "C" t_zek_err jpatcher_getboxes(t_jpatcher *x, long *count, t_atom **boxes) {
  if (!count || !boxes) return -1;
  *count = 0;
  *boxes = nullptr;
  if (!x) return -1;
  long n = linklist_getsize(x->boxes);
  // An empty patcher is a success with count 0 and a null array.
  if (n <= 0) return 0;
  t_atom *av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
  if (!av) return -1;
  long i = 0;
  // The array was sized from the list's count, so i is checked against n as well as for the end of
  // the list. The order is that of the patcher's list, and the caller frees the array.
  for (t_llelem *e = x->boxes->head; e && i < n; e = e->next) atom_setobj(av + i++, e->thing);
  *count = i;
  *boxes = av;
  return 0;
}

extern "C" t_zek_err jpatcher_atomrealloc(long n, long *count, t_atom **atoms) {
  if (!count || !atoms) return -1;
  // An existing array of the right size is kept as it is. With n equal to 0 nothing is freed: only
  // the count drops to 0 and the block stays with the caller.
  if (n && (!*atoms || *count != n)) {
    t_atom *r = *atoms ? (t_atom *)sysmem_resizeptr(*atoms, n * (long)sizeof(t_atom))
                       : (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
    // After a failure the count is 0, but *atoms still holds the old pointer.
    if (!r) {
      *count = 0;
      return -1;
    }
    *atoms = r;
  }
  *count = n;
  return 0;
}

extern "C" t_zek_err atom_copyargv(long n, t_atom *src, t_atom **dst) {
  if (!dst || (n > 0 && !src) || n < 0) return -1;
  if (n == 0) return 0;
  // Memory is allocated only when *dst is null. Otherwise the caller's array is filled and must
  // already have room for n atoms.
  if (!*dst) {
    *dst = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
    if (!*dst) return -1;
  }
  // memmove lets source and target overlap, for example when shifting atoms within one array.
  memmove(*dst, src, (size_t)n * sizeof(t_atom));
  return 0;
}

extern "C" t_zek_err jpatcher_apply_selector(t_jpatcher *, t_jpatcher_selector test, void *record, long *count,
                                             t_atom *boxes) {
  if (!test || !count || !boxes) return -1;
  // kept is never larger than i, so the list can be packed in place without overwriting an atom
  // not yet read. From A, B, C with B failing, the result is A, C and a count of 2. The order
  // stays, and atoms that are not boxes fall out.
  long kept = 0;
  for (long i = 0; i < *count; i++) {
    t_jbox *b = box_at(boxes + i);
    if (b && test(b, record)) boxes[kept++] = boxes[i];
  }
  *count = kept;
  return 0;
}

extern "C" long jpatcher_outletcanconnect_selector(t_jbox *b, void *record) {
  // record is the structure that the matching public function below fills on its stack; a selector
  // must be paired with its own record type.
  t_outletcanconnect *r = (t_outletcanconnect *)record;
  return jbox_outletcanconnect(b, (t_jbox *)r->box, r->outletnum);
}
extern "C" long jpatcher_inletcanconnect_selector(t_jbox *b, void *record) {
  t_inletcanconnect *r = (t_inletcanconnect *)record;
  return jbox_inletcanconnect(b, (t_jbox *)r->box, r->inletnum);
}
extern "C" long jpatcher_rectintersectsboxrect_selector(t_jbox *b, void *record) {
  t_rectintersectsboxrect *r = (t_rectintersectsboxrect *)record;
  return jbox_intersectsrect(b, r->rectname, r->rect);
}
extern "C" long jpatcher_ptintersectsboxrect_selector(t_jbox *b, void *record) {
  t_ptintersectsboxrect *r = (t_ptintersectsboxrect *)record;
  return jbox_intersectspt(b, r->rectname, r->pt);
}

namespace {

// Atoms held on the stack for one attribute value; longer values go to allocated memory.
enum { QUERY_BUFFER = 16 };

/* same type and value; floats by their bits */
bool atoms_equal(const t_atom *a, const t_atom *b) {
  // The types must agree before the values are looked at, so the integer 1 does not equal the
  // float 1.0.
  if (atom_gettype(a) != atom_gettype(b)) return false;
  switch (atom_gettype(a)) {
    case ATOM_LONG: return atom_getlong(a) == atom_getlong(b);
    case ATOM_FLOAT: {
      // Both sides are narrowed to float first, so digits that a float cannot hold do not count.
      // Comparing bits makes 0.0 and -0.0 different.
      float fa = (float)atom_getfloat(a), fb = (float)atom_getfloat(b);
      uint32_t ua, ub;
      memcpy(&ua, &fa, 4);
      memcpy(&ub, &fb, 4);
      return ua == ub;
    }
    case ATOM_SYMBOL: return atom_getsym(a) == atom_getsym(b);
    default: return atom_getobj(a) == atom_getobj(b);
  }
}

/* During one jpatcher_queryattr the getter of the boxes' common class
   attribute is looked up once: a box whose attribute is that same class
   attribute (none of its own) is read through it directly. */
struct GetterCache {
  // Set only while jpatcher_queryattr runs; when it is null, or another name, read_value takes the
  // ordinary route.
  t_symbol *name = nullptr;
  t_class *cls = nullptr;
  // Null when the class in cls cannot use the short cut, which is remembered too, so further boxes
  // of that class do not repeat the test.
  t_object *attr = nullptr;
  method get = nullptr;
} s_cache;

t_zek_err read_value(t_jbox *b, t_symbol *name, long *ac, t_atom **av) {
  if (s_cache.name == name) {
    t_class *c = object_class(b);
    t_object *a = object_attr_get(b, name);
    // The cache holds one class at a time. A list that alternates between two classes stays
    // correct but looks the getter up again at each change.
    if (c != s_cache.cls) {
      s_cache.cls = c;
      // The short cut needs the attribute found on the box to be the class's own, and a class
      // without "attr_gettarget", which could send the read to another object.
      s_cache.attr = a && a == class_attr_get(c, name) && !class_method(c, gensym("attr_gettarget")) ? a : nullptr;
      s_cache.get = s_cache.attr ? (method)object_method(a, gensym("getmethod"), gensym("get")) : nullptr;
    }
    // The attribute is compared for each box, because a box can carry one of its own under the
    // same name; it then goes to the ordinary call below.
    if (a && a == s_cache.attr && s_cache.get) return ((t_attr_getter)(void (*)(void))s_cache.get)(b, a, ac, av);
  }
  return object_attr_getvalueof(b, name, ac, av);
}

/* the outcome of the comparison; -1 when the box has no such attribute
   (the value call finds none: no second look-up per box) */
int query_outcome(t_jbox *b, t_queryattr *q) {
  t_atom buf[QUERY_BUFFER];
  // The stack buffer is offered for up to 15 wanted values, which leaves at least one slot more
  // than wanted. For longer queries the attribute call allocates.
  long ac = q->count + 1 <= QUERY_BUFFER ? QUERY_BUFFER : 0;
  t_atom *av = ac ? buf : nullptr;
  t_zek_err err = read_value(b, q->attrname, &ac, &av);
  // The read can fail just because the value does not fit the buffer. A second try with no buffer
  // lets the call allocate; only if that fails too is the attribute treated as missing.
  if (err && av == buf) {
    ac = 0;
    av = nullptr;
    err = object_attr_getvalueof(b, q->attrname, &ac, &av);
  }
  if (err) {
    if (av && av != buf) sysmem_freeptr(av);
    return -1;
  }
  int outcome = 0;
  // A different number of values is an outcome of 0 for each op, before any value is compared.
  if (ac != q->count) {
    outcome = 0;
  } else if (q->op == 0) {
    outcome = 1;
    for (long i = 0; i < ac && outcome; i++) outcome = atoms_equal(av + i, q->values + i);
  } else if (q->op == -1 || q->op == 1) {
    if (ac != 1) {
      error("jpatcher_queryattr: can't test array attr in this way");
    } else if (atom_gettype(av) == ATOM_LONG) {
      outcome = atom_getlong(av) < atom_getlong(q->values);
    } else if (atom_gettype(av) == ATOM_FLOAT) {
      // Narrowed to float on both sides, as in the test for equality.
      outcome = (float)atom_getfloat(av) < (float)atom_getfloat(q->values);
    } else {
      error("jpatcher_queryattr: not meaningful on this data type");
    }
  } else {
    error("jpatcher_queryattr: unknown attr_op");
  }
  // Only memory that the attribute call allocated is freed; the stack buffer is not.
  if (av && av != buf) sysmem_freeptr(av);
  return outcome;
}

}  // namespace

extern "C" long jpatcher_queryattr_selector(t_jbox *b, void *record) {
  t_queryattr *q = (t_queryattr *)record;
  int outcome = query_outcome(b, q);
  // A box without the attribute is dropped even when negate is set: the query asks about a value,
  // and there is none.
  if (outcome < 0) return 0;
  // Op 1 is "less than" reversed, so equal values pass: against 5, a box with 5 or 8 is kept and
  // one with 3 is dropped. A set negate reverses this again.
  long negate = q->op == 1 ? !q->negate : q->negate;
  return (outcome != 0) != (negate != 0);
}

extern "C" t_zek_err jpatcher_outletcanconnect(t_jpatcher *x, t_object *other, long outletnum, long *count,
                                               t_atom *boxes) {
  if (!x || !other || !count || !boxes) return -1;
  // An empty list is already filtered, so this is a success, here and in the four queries that
  // follow. Each puts its arguments in a record that lives just for this call and passes it on
  // with the matching selector.
  if (*count == 0) return 0;
  t_outletcanconnect r = {other, outletnum};
  return jpatcher_apply_selector(x, jpatcher_outletcanconnect_selector, &r, count, boxes);
}
extern "C" t_zek_err jpatcher_inletcanconnect(t_jpatcher *x, t_object *other, long inletnum, long *count,
                                              t_atom *boxes) {
  if (!x || !other || !count || !boxes) return -1;
  if (*count == 0) return 0;
  t_inletcanconnect r = {other, inletnum};
  return jpatcher_apply_selector(x, jpatcher_inletcanconnect_selector, &r, count, boxes);
}
extern "C" t_zek_err jpatcher_rectintersectsboxrect(t_jpatcher *x, t_rect *rect, t_symbol *rectname, long *count,
                                                    t_atom *boxes) {
  if (!x || !rect || !rectname || !count || !boxes) return -1;
  if (*count == 0) return 0;
  t_rectintersectsboxrect r = {rectname, rect};
  return jpatcher_apply_selector(x, jpatcher_rectintersectsboxrect_selector, &r, count, boxes);
}
extern "C" t_zek_err jpatcher_ptintersectsboxrect(t_jpatcher *x, t_pt *pt, t_symbol *rectname, long *count,
                                                  t_atom *boxes) {
  if (!x || !pt || !rectname || !count || !boxes) return -1;
  if (*count == 0) return 0;
  t_ptintersectsboxrect r = {rectname, pt};
  return jpatcher_apply_selector(x, jpatcher_ptintersectsboxrect_selector, &r, count, boxes);
}
extern "C" t_zek_err jpatcher_queryattr(t_jpatcher *x, t_symbol *attrname, long op, long negate, long valuecount,
                                        t_atom *values, long *count, t_atom *boxes) {
  // At least one value to compare with is required, because query_outcome reads the first one
  // without testing.
  if (!x || !attrname || !valuecount || !values || !count || !boxes) return -1;
  if (*count == 0) return 0;
  t_queryattr q = {attrname, op, negate, valuecount, values};
  // The cache is reset before and after the query, so class and attribute pointers do not outlive
  // it. As it is shared static data, one query must not run inside another.
  s_cache = GetterCache();
  s_cache.name = attrname;
  t_zek_err err = jpatcher_apply_selector(x, jpatcher_queryattr_selector, &q, count, boxes);
  s_cache = GetterCache();
  return err;
}

extern "C" t_zek_err jpatcher_excludeboxes(t_jpatcher *x, long dropcount, t_atom *drop, long *count, t_atom *boxes) {
  if (!x || !drop || !count || !boxes) return -1;
  if (dropcount == 0 || *count == 0) return 0;
  // The boxes to drop are marked first, so each box of the list needs one test instead of a search
  // through drop. The marks are shared by the patcher, hence the push before and the pop after; a
  // return in between would leave the stack of marks unbalanced.
  jpatcher_box_pushtemp(x);
  jpatcher_box_cleartemp(x);
  jpatcher_box_marktemp(x, dropcount, drop);
  long kept = 0;
  for (long i = 0; i < *count; i++) {
    t_jbox *b = box_at(boxes + i);
    if (b && !jpatcher_box_checktemp(x, b)) boxes[kept++] = boxes[i];
  }
  *count = kept;
  jpatcher_box_poptemp(x);
  return 0;
}

extern "C" t_zek_err jpatcher_sortboxes_byzorder(t_jpatcher *x, long frontfirst, long count, t_atom *boxes) {
  if (!x || !boxes) return -1;
  if (count <= 1) return 0;
  jpatcher_box_pushtemp(x);
  jpatcher_box_cleartemp(x);
  jpatcher_box_marktemp(x, count, boxes);
  long out = 0;
  // The patcher's own list runs from back to front and defines the order. Walking it and picking
  // out the marked boxes sorts them without comparisons: for the list A, B, C and the boxes A, C,
  // frontfirst gives C, A.
  std::vector<t_jbox *> order = items<t_jbox>(x->boxes);
  auto take = [&](t_jbox *b) {
    // The limit keeps the writing inside the caller's array.
    if (out < count && jpatcher_box_checktemp(x, b)) atom_setobj(boxes + out++, b);
  };
  if (frontfirst)
    for (auto it = order.rbegin(); it != order.rend(); ++it) take(*it);
  else
    for (t_jbox *b : order) take(b);
  jpatcher_box_poptemp(x);
  return 0;
}

/* ---- points, inlets and outlets ---- */

extern "C" t_zek_err jpatcher_nearestconnectableio(t_jpatcher *x, t_object *view, double px, double py,
                                                   t_object *fixed, long fixednum, long inlet, long count,
                                                   t_atom *boxes, t_object **outbox, long *outnum) {
  if (!x || !boxes) return -1;
  if (outbox) *outbox = nullptr;
  // The output of -1 stays if no inlet or outlet qualifies, with outbox null.
  if (outnum) *outnum = -1;
  // Distances are kept squared, which orders them the same way without a square root; this start
  // value is larger than distances met in practice.
  double best = 1e10;
  t_symbol *rectname = rect_name(view);
  for (long i = 0; i < count; i++) {
    t_jbox *b = box_at(boxes + i);
    // The box at the fixed end is no candidate, so a cord is not offered back to its own box.
    if (!b || (t_object *)b == fixed) continue;
    long n = inlet ? jbox_numinlets(b) : jbox_numoutlets(b);
    t_rect r;
    if (n <= 0 || jbox_get_rect_for_sym((t_object *)b, rectname, &r) != 0) continue;
    for (long j = 0; j < n; j++) {
      if (fixed) {
        // The call takes the receiving box first, then the sending box, the outlet and the inlet.
        // When inlets are searched, b receives and fixednum is the outlet; when outlets are
        // searched, b sends and fixednum is the inlet. Swapping these tests the cord in the wrong
        // direction.
        long can = inlet ? jbox_outletcanconnecttoinlet(b, (t_jbox *)fixed, fixednum, j)
                         : jbox_outletcanconnecttoinlet((t_jbox *)fixed, b, j, fixednum);
        if (!can) continue;
      }
      t_rect place;
      if (jbox_ioplacement(b, view, j, &place, nullptr, inlet ? 0 : 1) != 0) continue;
      // The placement is relative to the box, so the corner of the box is added to get patcher
      // coordinates. A box at x 100 with an inlet at x 10 and width 8 has its centre at 114.
      double cx = r.x + place.x + place.width / 2, cy = r.y + place.y + place.height / 2;
      double d = (px - cx) * (px - cx) + (py - cy) * (py - cy);
      // The comparison is strict, so of two equally near places the earlier one in the list wins.
      if (d < best) {
        best = d;
        if (outbox) *outbox = (t_object *)b;
        if (outnum) *outnum = j;
      }
    }
  }
  return 0;
}
extern "C" t_zek_err jpatcher_nearestconnectableoutlet(t_jpatcher *x, t_object *view, double px, double py,
                                                       t_object *fixed, long fixedinlet, long count, t_atom *boxes,
                                                       t_object **outbox, long *outlet) {
  // The 0 selects outlets; fixedinlet is the inlet of the fixed box that the outlet must be able
  // to feed.
  return jpatcher_nearestconnectableio(x, view, px, py, fixed, fixedinlet, 0, count, boxes, outbox, outlet);
}
extern "C" t_zek_err jpatcher_nearestconnectableinlet(t_jpatcher *x, t_object *view, double px, double py,
                                                      t_object *fixed, long fixedoutlet, long count, t_atom *boxes,
                                                      t_object **outbox, long *inlet) {
  return jpatcher_nearestconnectableio(x, view, px, py, fixed, fixedoutlet, 1, count, boxes, outbox, inlet);
}
extern "C" t_zek_err jpatcher_nearestoutlet(t_jpatcher *x, t_object *view, double px, double py, long count,
                                            t_atom *boxes, t_object **outbox, long *outlet) {
  // With no fixed box the connection test is left out, so the nearest outlet is found whatever it
  // could be connected to.
  return jpatcher_nearestconnectableio(x, view, px, py, nullptr, 0, 0, count, boxes, outbox, outlet);
}
extern "C" t_zek_err jpatcher_nearestinlet(t_jpatcher *x, t_object *view, double px, double py, long count,
                                           t_atom *boxes, t_object **outbox, long *inlet) {
  return jpatcher_nearestconnectableio(x, view, px, py, nullptr, 0, 1, count, boxes, outbox, inlet);
}

extern "C" t_zek_err jpatcher_nearestbox(t_jpatcher *x, t_object *view, double px, double py, long count,
                                         t_atom *boxes, t_object **outbox) {
  if (!x || !boxes || !outbox) return -1;
  *outbox = nullptr;
  if (count <= 0) return 0;
  t_symbol *rectname = rect_name(view);
  // The filter and the sort change their array, so they work on a copy and the caller's list stays
  // as it was.
  t_atom *copy = nullptr;
  if (atom_copyargv(count, boxes, &copy)) return -1;
  long kept = count;
  t_pt pt = {px, py};
  jpatcher_ptintersectsboxrect(x, &pt, rectname, &kept, copy);
  if (kept > 0) {
    // With several boxes under the point, the front one is taken.
    jpatcher_sortboxes_byzorder(x, 1, kept, copy);
    *outbox = (t_object *)atom_getobj(copy);
  } else {
    // Nothing lies under the point, so the nearest box by distance is sought in the original list,
    // as the copy has been packed.
    double best = 1e10;
    for (long i = 0; i < count; i++) {
      t_jbox *b = box_at(boxes + i);
      t_rect r;
      if (!b || jbox_get_rect_for_sym((t_object *)b, rectname, &r) != 0) continue;
      // The distance runs to the edge of the rectangle and is 0 along an axis where the point is
      // within its extent. For a rectangle from x 10 to 30, px 36 gives dx 6; with dy 8 the
      // squared distance is 100.
      double dx = px < r.x ? r.x - px : px > r.x + r.width ? px - (r.x + r.width) : 0;
      double dy = py < r.y ? r.y - py : py > r.y + r.height ? py - (r.y + r.height) : 0;
      double d = dx * dx + dy * dy;
      if (d < best) {
        best = d;
        *outbox = (t_object *)b;
      }
    }
  }
  sysmem_freeptr(copy);
  return 0;
}

extern "C" t_zek_err jpatcher_hittest(t_jpatcher *x, t_object *view, double px, double py, long *result,
                                      t_object **outbox, long *index) {
  if (!x || !view) return -1;
  if (result) *result = 0;
  if (outbox) *outbox = nullptr;
  if (index) *index = 0;
  long n = 0;
  t_atom *av = nullptr;
  t_zek_err err = jpatcher_getboxes(x, &n, &av);
  if (err) return err;
  t_atom zero;
  atom_setlong(&zero, 0);
  // Each query keeps the boxes whose attribute equals 0, that is those not hidden and not ignoring
  // clicks. Since the list is narrowed in place, n shrinks from one call to the next. For an empty
  // patcher av is null and the calls return at once.
  jpatcher_queryattr(x, S("hidden"), 0, 0, 1, &zero, &n, av);
  jpatcher_queryattr(x, S("ignoreclick"), 0, 0, 1, &zero, &n, av);
  // Background boxes are out of reach only while the background is locked.
  if (x->bglocked) jpatcher_queryattr(x, S("background"), 0, 0, 1, &zero, &n, av);
  t_object *box = nullptr;
  if (av) jpatcher_nearestbox(x, view, px, py, n, av, &box);
  long res = 0, idx = 0;
  // The nearest box need not lie under the point; jbox_hittest decides what was hit. outbox is
  // therefore set even when result is 0, and callers must check result.
  if (box) jbox_hittest((t_jbox *)box, view, px, py, &res, &idx);
  if (av) sysmem_freeptr(av);
  if (result) *result = res;
  if (outbox) *outbox = box;
  if (index) *index = idx;
  return 0;
}

extern "C" t_zek_err jpatcher_boxspan(t_jpatcher *x, t_object *view, long count, t_atom *boxes, t_rect *out) {
  if (!x || !out) return -1;
  t_atom *taken = nullptr;
  // A count of 0 stands for the whole patcher. taken then owns the list and is freed at the end,
  // whereas a list from the caller is not.
  if (count == 0) {
    if (jpatcher_getboxes(x, &count, &taken) || count == 0) {
      *out = {0, 0, 0, 0};
      return 0;
    }
    boxes = taken;
  }
  // The limits start inside out, so the first rectangle replaces all four.
  double left = 1e10, top = 1e10, right = -1e10, bottom = -1e10;
  bool any = false;
  auto grow = [&](const t_rect &r) {
    left = std::fmin(left, r.x);
    top = std::fmin(top, r.y);
    right = std::fmax(right, r.x + r.width);
    bottom = std::fmax(bottom, r.y + r.height);
  };
  t_symbol *rectname = rect_name(view);
  /* what jbox_hiddenforview reads of the view, read once for all boxes */
  int view_locked = -1, view_presentation = -1;
  // A hidden box is left out only in a locked view, and one not in the presentation only in a
  // presentation view. The view's attributes are read when first needed, with -1 meaning not read
  // yet, so a list without such boxes causes no look-up.
  auto hidden = [&](t_jbox *b) {
    if (b->b_hidden) {
      if (view_locked < 0) view_locked = zek_patcher::attr_long(view, S("locked")) != 0;
      if (view_locked) return true;
    }
    if (!b->b_presentation) {
      if (view_presentation < 0) view_presentation = zek_patcher::attr_long(view, S("presentation")) != 0;
      if (view_presentation) return true;
    }
    return false;
  };
  for (long i = 0; boxes && i < count; i++) {
    /* the patcher's own list holds nothing but its live boxes */
    t_jbox *b = taken ? (t_jbox *)atom_getobj(boxes + i) : jpatcher_boxfromatom(x, boxes + i);
    t_rect r;
    // Without a view no box counts as hidden.
    if (!b || (view && hidden(b)) || jbox_get_rect_for_sym((t_object *)b, rectname, &r) != 0) continue;
    grow(r);
    any = true;
  }
  // With no usable box the limits are set to zero, so the result is an empty rectangle and not the
  // inverted start values.
  if (!any) left = top = right = bottom = 0;
  // Cords can reach beyond the boxes they join, so their bounds are added, except in a
  // presentation view.
  if (boxes && !(view && patcherview_get_presentation(view))) {
    long nl = 0;
    t_atom *lines = nullptr;
    if (jpatcher_getfullyconnectedlines(x, count, boxes, &nl, &lines) == 0) {
      bool locked = view && patcherview_get_locked(view);
      for (long i = 0; i < nl; i++) {
        t_object *l = (t_object *)atom_getobj(lines + i);
        // Hidden cords are still counted while the view is unlocked, or when there is no view.
        if (!l || (locked && jpatchline_get_hidden(l))) continue;
        t_rect r;
        jpatchline_getbounds((t_jpatchline *)l, &r);
        if (!any) {
          // The limits were just set to zero, so growing them would stretch the span to the
          // origin; the first cord has to replace them.
          left = r.x;
          top = r.y;
          right = r.x + r.width;
          bottom = r.y + r.height;
          any = true;
        } else {
          grow(r);
        }
      }
      if (lines) sysmem_freeptr(lines);
    }
  }
  *out = {left, top, right - left, bottom - top};
  // By now the limits have been turned into position and size: boxes at 10,10 sized 20 by 20 and
  // at 50,40 sized 10 by 10 span 50 by 40 from 10,10.
  if (taken) sysmem_freeptr(taken);
  return 0;
}

/* ---- inspector hooks ---- */

extern "C" void jpatcher_inspector_rect(t_jpatcher *, t_rect *r) {
  if (r) *r = {100, 100, 560, 500};
}
extern "C" void jpatcher_inspector_color(t_jpatcher *, t_jrgba *c) {
  // Channels given on a scale of 0 to 255 are divided to fit the range 0 to 1 of t_jrgba; the last
  // value is full opacity.
  if (c) *c = {243.0 / 255.0, 237.0 / 255.0, 235.0 / 255.0, 1};
}
extern "C" void jpatcher_inspector_title(t_jpatcher *x, t_symbol **title) {
  if (!title) return;
  char text[1024];
  t_symbol *name = jpatcher_get_name((t_object *)x);
  // A patcher without a name gets a title with nothing before the space.
  snprintf(text, sizeof text, "%s inspector", name ? name->s_name : "");
  *title = gensym(text);
}
extern "C" void jpatcher_inspector_customize(t_jpatcher *, t_object *inspector) {
  if (inspector) object_attr_setfloat(inspector, S("name_width"), 260);
}
extern "C" void jpatcher_inspector_fontattr(t_jpatcher *, t_symbol **name, t_symbol **size, t_symbol **face) {
  // These are names of attributes, not values; each output may be left out by passing null.
  if (name) *name = S("default_fontname");
  if (size) *size = S("default_fontsize");
  if (face) *face = S("default_fontface");
}
