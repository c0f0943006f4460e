/* Boxes in a patcher: linking (the newest box goes to the back, index 0)
   and unlinking, and the id index that keeps id look-up constant
   time.  The index holds the first linked box of each id, as a walk of
   the box list in order would find it.  Main thread. */
#include <unordered_map>

#include "patcher/records/jpatcher_record.h"

namespace {
using Index = std::unordered_map<t_symbol *, t_jbox *>;
Index *index_of(t_jpatcher *x, bool make) {
  if (!x->idindex && make) x->idindex = new Index();
  return (Index *)x->idindex;
}
}  // namespace

namespace zek_patcher {

void index_box(t_jpatcher *x, t_jbox *b) {
  if (!b->b_id || !b->b_id->s_name[0]) return;
  index_of(x, true)->emplace(b->b_id, b);
}

/* a removed box may hide a later box of the same id: find it again */
void unindex_box(t_jpatcher *x, t_jbox *b) {
  Index *ix = index_of(x, false);
  if (!ix || !b->b_id) return;
  auto it = ix->find(b->b_id);
  if (it == ix->end() || it->second != b) return;
  ix->erase(it);
  for (long i = 0, n = linklist_getsize(x->boxes); i < n; i++) {
    t_jbox *o = (t_jbox *)linklist_getindex(x->boxes, i);
    if (o != b && o->b_id == b->b_id) {
      ix->emplace(o->b_id, o);
      break;
    }
  }
}

void index_free(t_jpatcher *x) {
  delete index_of(x, false);
  x->idindex = nullptr;
}

}  // namespace zek_patcher

extern "C" t_object *jpatcher_getboxfromid(t_jpatcher *x, t_symbol *id) {
  if (!x || !id) return nullptr;
  Index *ix = index_of(x, false);
  if (!ix) return nullptr;
  auto it = ix->find(id);
  return it == ix->end() ? nullptr : (t_object *)it->second;
}

extern "C" t_zek_err jpatcher_linkbox(t_jpatcher *x, t_jbox *b) {
  if (!x || !b || x->freeing) return -1;
  linklist_insertindex(x->boxes, b, 0);
  zek_patcher::index_box(x, b);
  return 0;
}

extern "C" void jpatcher_unlinkbox(t_jpatcher *x, t_jbox *b) {
  if (!x || !b) return;
  if (x->newobjects) linklist_chuckobject(x->newobjects, b);
  if (x->lastobject == (t_object *)b) x->lastobject = nullptr;
  if (x->freeing) return;
  zek_patcher::unindex_box(x, b);
  linklist_chuckobject(x->boxes, b);
  if (b->b_varname && b->b_varname->s_name[0] && x->boxnames) {
    t_object *named = nullptr;
    if (hashtab_lookup(x->boxnames, b->b_varname, &named) == 0 && named == (t_object *)b)
      hashtab_chuckkey(x->boxnames, b->b_varname);
  }
}
