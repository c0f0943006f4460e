/* Name paths: scripting names joined by "::" that lead through named
   subpatchers, voice patchers ("name.3") and global patcher markers (a
   leading "::") to a box, a patcher or an attribute of an object.  A path
   holds at most 255 elements of at most 511 characters; longer input
   resolves to nothing.  Main thread. */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }
using zek_patcher::is_box;
using zek_patcher::is_patcher;

bool is_poly(t_object *o) { return o && object_classname(o) == S("poly~"); }

t_object *subpatcher_n(t_object *o, long n) {
  long index = n;
  return (t_object *)object_subpatcher(o, &index, nullptr);
}

t_jpatcher *global_marker(t_symbol *name) {
  t_hashtab *tab = (t_hashtab *)object_findregistered(S("nobox"), S("__pattr_marker_tab"));
  t_object *p = nullptr;
  if (!tab || !name || hashtab_lookup(tab, name, &p) || !is_patcher(p)) return nullptr;
  return (t_jpatcher *)p;
}

t_jpatcher *parent_of(t_jpatcher *p) {
  t_object *parent = jpatcher_get_parentpatcher((t_object *)p);
  if (!parent && p->assoc && is_poly(p->assoc) && zgetfn(p->assoc, S("parentpatcher")))
    object_method(p->assoc, S("parentpatcher"), &parent);
  return is_patcher(parent) ? (t_jpatcher *)parent : nullptr;
}

bool has_attr(t_object *o, t_symbol *name) { return o && object_attr_get(o, name); }

}  // namespace

extern "C" long jpatcher_namepath_symarray_new(t_symbol *name, t_symbol ***out) {
  if (!out) return 0;
  *out = nullptr;
  if (!name) return 0;
  std::vector<t_symbol *> parts;
  const char *c = name->s_name;
  if (*c == ':') parts.push_back(S("global"));
  while (*c) {
    while (*c == ':') c++;
    const char *start = c;
    while (*c && *c != ':') c++;
    size_t len = (size_t)(c - start);
    if (!len) continue;
    if (len > JPATCHER_NAMEPATH_MAXELEMENT || parts.size() >= JPATCHER_NAMEPATH_MAXELEMENTS) return 0;
    parts.push_back(gensym(std::string(start, len).c_str()));
  }
  t_symbol **arr = (t_symbol **)sysmem_newptrclear((long)((parts.size() + 1) * sizeof(t_symbol *)));
  if (!arr) return 0;
  for (size_t i = 0; i < parts.size(); i++) arr[i] = parts[i];
  *out = arr;
  return (long)parts.size();
}

extern "C" void jpatcher_namepath_symarray_free(t_symbol **names) {
  if (names) sysmem_freeptr(names);
}

extern "C" t_object *jpatcher_subpatcherfrombox(t_object *box) {
  t_object *o = is_box(box) ? jbox_getobject((t_jbox *)box) : nullptr;
  if (is_patcher(o)) return o;
  if (is_poly(o)) return subpatcher_n(o, 0);
  return nullptr;
}

extern "C" t_object *jpatcher_getnamedbox_ex(t_jpatcher *x, t_symbol *name, t_object **voice) {
  if (voice) *voice = nullptr;
  if (!x || !name) return nullptr;
  if (t_object *b = jpatcher_getnamedbox(x, name)) return b;
  const char *s = name->s_name;
  const char *dot = strrchr(s, '.');
  if (!dot || dot == s || !dot[1]) return nullptr;
  char *end = nullptr;
  long n = strtol(dot + 1, &end, 10);
  if (*end || n <= 0 || dot[1] < '0' || dot[1] > '9') return nullptr;
  t_object *b = jpatcher_getnamedbox(x, gensym(std::string(s, (size_t)(dot - s)).c_str()));
  if (!b) return nullptr;
  t_object *o = jbox_getobject((t_jbox *)b);
  if (voice && is_poly(o)) *voice = subpatcher_n(o, n - 1);
  return b;
}

extern "C" t_object *jpatcher_resolvebox_symarray_ex(t_jpatcher *x, t_symbol **names, t_symbol **attr,
                                                     t_object **holder) {
  if (holder) *holder = nullptr;
  if (!x || !names || !names[0]) return nullptr;
  t_jpatcher *p = x;
  long i = 0;
  while (names[i] && names[i + 1]) {
    t_symbol *e = names[i];
    if (e == S("parent")) {
      p = parent_of(p);
      if (!p) return nullptr;
      i++;
    } else if (e == S("global") && i == 0) {
      t_jpatcher *m = global_marker(names[1]);
      if (!m) return nullptr;
      if (!names[2]) {
        if (holder) *holder = (t_object *)m;
        return nullptr;
      }
      p = m;
      i += 2;
    } else {
      t_object *voice = nullptr;
      t_object *b = jpatcher_getnamedbox_ex(p, e, &voice);
      if (!b) return nullptr;
      t_object *inner = voice ? voice : jpatcher_subpatcherfrombox(b);
      if (is_patcher(inner)) {
        p = (t_jpatcher *)inner;
        i++;
      } else if (!names[i + 2] && has_attr(jbox_getobject((t_jbox *)b), names[i + 1])) {
        if (attr) *attr = names[i + 1];
        if (holder) *holder = (t_object *)p;
        return b;
      } else {
        return nullptr;
      }
    }
  }
  t_symbol *last = names[i];
  if (!last) return nullptr;
  t_object *voice = nullptr;
  t_object *b = jpatcher_getnamedbox_ex(p, last, &voice);
  if (b) {
    if (holder) *holder = voice ? voice : (t_object *)p;
    return b;
  }
  if (last == S("parent") && holder) *holder = (t_object *)parent_of(p);
  return nullptr;
}

extern "C" t_object *jpatcher_resolvebox_ex(t_object *patcher, t_symbol *path, t_symbol **attr, t_object **holder) {
  if (holder) *holder = nullptr;
  if (!is_patcher(patcher) || !path) return nullptr;
  t_jpatcher *x = (t_jpatcher *)patcher;
  if (t_object *b = jpatcher_getnamedbox(x, path)) {
    if (holder) *holder = patcher;
    return b;
  }
  t_symbol **names = nullptr;
  if (jpatcher_namepath_symarray_new(path, &names) <= 0) {
    jpatcher_namepath_symarray_free(names);
    return nullptr;
  }
  t_object *b = jpatcher_resolvebox_symarray_ex(x, names, attr, holder);
  jpatcher_namepath_symarray_free(names);
  return b;
}

extern "C" t_object *jpatcher_resolvebox(t_object *patcher, t_symbol *path, t_symbol **attr) {
  return jpatcher_resolvebox_ex(patcher, path, attr, nullptr);
}

extern "C" t_object *jpatcher_resolveobj(t_object *patcher, t_symbol *path, t_symbol **attr) {
  t_object *b = jpatcher_resolvebox(patcher, path, attr);
  return is_box(b) ? jbox_getobject((t_jbox *)b) : nullptr;
}

extern "C" t_object *jpatcher_resolvepatcher(t_object *patcher, t_symbol *path) {
  if (!is_patcher(patcher) || !path) return nullptr;
  t_jpatcher *x = (t_jpatcher *)patcher;
  t_object *voice = nullptr;
  if (t_object *b = jpatcher_getnamedbox_ex(x, path, &voice)) return voice ? voice : jpatcher_subpatcherfrombox(b);
  t_symbol **names = nullptr;
  if (jpatcher_namepath_symarray_new(path, &names) <= 0) {
    jpatcher_namepath_symarray_free(names);
    return nullptr;
  }
  t_object *holder = nullptr;
  t_symbol *attr = nullptr;
  t_object *b = jpatcher_resolvebox_symarray_ex(x, names, &attr, &holder);
  jpatcher_namepath_symarray_free(names);
  if (b) {
    /* a voice patcher named by the last element stands in the holder */
    if (holder && holder != (t_object *)x && !attr && jbox_getobject((t_jbox *)b) &&
        is_poly(jbox_getobject((t_jbox *)b)) && holder != jbox_get_patcher(b))
      return holder;
    return jpatcher_subpatcherfrombox(b);
  }
  return holder;
}
