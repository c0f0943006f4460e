/* Per-patcher defaults: a name maps to values kept per patcher (or for
   any patcher, the key -1), found by walking up the "parentpatcher"
   chain.  The table is made on first use and never freed.  Main thread. */
#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "zek/zek.h"

namespace {

const t_object *const ANY_PATCHER = (const t_object *)(intptr_t)-1;

std::map<t_symbol *, std::map<const t_object *, std::vector<t_atom>>> &table() {
  static auto *t = new std::map<t_symbol *, std::map<const t_object *, std::vector<t_atom>>>;
  return *t;
}

const std::vector<t_atom> *find(t_object *patcher, t_symbol *name) {
  auto it = table().find(name);
  if (it == table().end()) return nullptr;
  auto &per = it->second;
  /* a bounded walk: a parent chain that loops must not hang the lookup */
  for (int depth = 0; patcher && depth < 4096; depth++) {
    auto found = per.find(patcher);
    if (found != per.end()) return &found->second;
    t_object *parent = object_attr_getobj(patcher, gensym("parentpatcher"));
    if (parent == patcher) break;
    patcher = parent;
  }
  auto any = per.find(ANY_PATCHER);
  return any == per.end() ? nullptr : &any->second;
}

}  // namespace

extern "C" t_zek_err patcher_setdefault(t_object *patcher, t_symbol *name, long ac, t_atom *av) {
  if (!name || ac < 0 || (ac && !av)) return -1;
  table()[name][patcher ? patcher : ANY_PATCHER].assign(av, av + ac);
  return 0;
}

extern "C" t_zek_err patcher_getdefault_sized(t_object *patcher, t_symbol *name, long *ac, t_atom *av,
                                              long capacity) {
  if (!name || !ac) return -1;
  const std::vector<t_atom> *v = find(patcher, name);
  if (!v) return -1;
  long n = (long)v->size() < capacity ? (long)v->size() : capacity;
  if (n > 0 && !av) return -1;
  for (long i = 0; i < n; i++) av[i] = (*v)[(size_t)i];
  *ac = n;
  return 0;
}

extern "C" t_zek_err patcher_getdefault(t_object *patcher, t_symbol *name, long *ac, t_atom *av) {
  return patcher_getdefault_sized(patcher, name, ac, av, LONG_MAX);
}

extern "C" t_zek_err patcher_removedefault(t_object *patcher, t_symbol *name) {
  auto it = table().find(name);
  if (!name || it == table().end()) return -1;
  return it->second.erase(patcher ? patcher : ANY_PATCHER) ? 0 : -1;
}
