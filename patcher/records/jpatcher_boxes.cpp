/* Boxes in a patcher: linking (the newest box goes to the back, index 0)
   and unlinking, the id index that keeps id look-up constant time, redraw
   batching and the box messages (move, size, remove, restack, focus).
   The index holds the first linked box of each id, as a walk of the box
   list in order would find it.  Main thread. */
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "kernel/threads/main_thread.h"
#include "patcher/records/jpatcher_record.h"
#include "kernel/symbols/literal_symbol.h"

// Keeps the box list, the id index and the marks on boxes in step as boxes come, go and change.
// Messages arrive as atom lists, which boxes_of or jpatcher_box_marktemp turn into boxes before
// anything is changed. The list x->boxes holds the order, and x->idindex maps an id symbol to a
// box. Linking and unlinking must go through the functions here, since they update both.
// move_or_size and restack share the patcher's temp marks, so each pushes them first and pops them
// when done.
#define SYM(lit) ZEK_LITERAL_SYMBOL(lit)

namespace {

// For names known only at run time, such as the msg of restack; SYM takes literals alone.
t_symbol *S(const char *s) { return gensym(s); }

using zek_patcher::boxes_of;
using zek_patcher::each_line;
using zek_patcher::is_box;

using Index = std::unordered_map<t_symbol *, t_jbox *>;
// The record keeps the map as an untyped pointer, so the cast belongs here. Without make, a
// patcher that never indexed a box answers null, and callers must test for it.
Index *index_of(t_jpatcher *x, bool make) {
  if (!x->idindex && make) x->idindex = new Index();
  return (Index *)x->idindex;
}

// Boxes are handled in list order, not in the order of the arguments, and one named twice is
// handled once because marks carry no count. With B and D marked, a forward walk does B then D, so
// a move to the far end leaves D still after B. The "send" messages walk backwards for the same
// reason.
t_zek_err restack(t_jpatcher *x, long ac, t_atom *av, const char *msg, bool forward) {
  if (!x) return -1;
  jpatcher_box_pushtemp(x);
  jpatcher_box_cleartemp(x);
  jpatcher_box_marktemp(x, ac, av);
  // A copy, because the messages sent below may reorder x->boxes during the walk.
  std::vector<t_jbox *> order = zek_patcher::items<t_jbox>(x->boxes);
  if (!forward) std::reverse(order.begin(), order.end());
  for (t_jbox *b : order) {
    if (!jpatcher_box_checktemp(x, b)) continue;
    if (!strcmp(msg, "includebg") || !strcmp(msg, "excludebg")) {
      char on = !strcmp(msg, "includebg");
      jbox_set_background((t_object *)b, on);
    } else if (zgetfn((t_object *)b, S(msg))) {
      // Sent only to boxes that have a method of that name; the others are passed over.
      object_method(b, S(msg));
    }
    jpatcher_box_settemp(x, b, 0);
  }
  jpatcher_box_poptemp(x);
  return 0;
}

// The atoms are a rectangle name, dx, dy and then at least one box, hence the minimum of four. For
// a move the result is that of the last box; for a size it is 0 once the arguments pass.
t_zek_err move_or_size(t_jpatcher *x, long ac, t_atom *av, bool move) {
  if (!x || ac < 4 || !av) return -1;
  t_symbol *name = atom_getsym(av);
  double dx = (float)atom_getfloat(av + 1), dy = (float)atom_getfloat(av + 2);
  std::vector<t_jbox *> moved = boxes_of(x, ac - 3, av + 3);
  t_zek_err result = 0;
  for (t_jbox *b : moved)
    result = move ? jpatcher_movebox(x, b, name, dx, dy) : jpatcher_sizebox(x, b, name, dx, dy);
  // Cords are laid out in patching coordinates, so only a move of patching_rect shifts their
  // midpoints. A cord with one end outside the moved set keeps its bends where they are.
  if (move && name == SYM("patching_rect")) {
    jpatcher_box_pushtemp(x);
    jpatcher_box_cleartemp(x);
    for (t_jbox *b : moved) jpatcher_box_settemp(x, b, 1);
    each_line(x, [&](t_jpatchline *l) {
      if (jpatcher_box_checktemp(x, l->box1) && jpatcher_box_checktemp(x, l->box2) && jpatchline_getnummidpoints(l) > 0)
        jpatchline_offsetmidpoints(l, dx, dy);
    });
    jpatcher_box_poptemp(x);
  }
  return move ? result : 0;
}

}  // namespace

namespace zek_patcher {

// A box with no id, or an empty one, stays out of the index, so it can't be found by id.
void index_box(t_jpatcher *x, t_jbox *b) {
  if (!b->b_id || !b->b_id->s_name[0]) return;
  index_of(x, true)->emplace(b->b_id, b);
}

/* a removed box may hide a later box of the same id: find it again */
void unindex_box(t_jpatcher *x, t_jbox *b) {
  Index *ix = index_of(x, false);
  if (!ix || !b->b_id) return;
  auto it = ix->find(b->b_id);
  // Another box may own the entry for this id; then it must stay.
  if (it == ix->end() || it->second != b) return;
  ix->erase(it);
  for (long i = 0, n = linklist_getsize(x->boxes); i < n; i++) {
    t_jbox *o = (t_jbox *)linklist_getindex(x->boxes, i);
    // The box being removed is still in the list at this point, so it has to be skipped by
    // pointer.
    if (o != b && o->b_id == b->b_id) {
      ix->emplace(o->b_id, o);
      break;
    }
  }
}

// Atoms that name no box are dropped, so the result may be shorter than ac. Repeats are kept.
std::vector<t_jbox *> boxes_of(t_jpatcher *x, long ac, t_atom *av) {
  std::vector<t_jbox *> out;
  for (long i = 0; i < ac && av; i++)
    if (t_jbox *b = jpatcher_boxfromatom(x, av + i)) out.push_back(b);
  return out;
}

void index_free(t_jpatcher *x) {
  // Deleting null does nothing, so a patcher without an index needs no test. The reset lets later
  // lookups answer null.
  delete index_of(x, false);
  x->idindex = nullptr;
}

}  // namespace zek_patcher

// Symbols are unique per name, so comparing the pointers in the map compares the ids.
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

// Also called while the patcher is being freed. Then only newobjects and lastobject are cleared,
// while the box list, index and name table are left alone.
extern "C" void jpatcher_unlinkbox(t_jpatcher *x, t_jbox *b) {
  if (!x || !b) return;
  if (x->newobjects) linklist_chuckobject(x->newobjects, b);
  if (x->lastobject == (t_object *)b) x->lastobject = nullptr;
  if (x->freeing) return;
  // Must run while b_id is still readable; it copes with the box still being in the list.
  zek_patcher::unindex_box(x, b);
  linklist_chuckobject(x->boxes, b);
  if (b->b_varname && b->b_varname->s_name[0] && x->boxnames) {
    t_object *named = nullptr;
    // Two boxes may have claimed one name, so the entry goes only if it points to this box.
    if (hashtab_lookup(x->boxnames, b->b_varname, &named) == 0 && named == (t_object *)b)
      hashtab_chuckkey(x->boxnames, b->b_varname);
  }
}

namespace zek_patcher {
/* the redraw element: one "redraw" per box however often it was asked */
void patcher_redraw_boxes(t_jpatcher *x) {
  std::vector<t_jbox *> due;
  for (t_jbox *b : items<t_jbox>(x->boxes)) {
    if (b->b_redrawlevel) {
      // Cleared before any notification goes out, so a redraw asked for by a notified box is kept
      // for the next round.
      b->b_redrawlevel = 0;
      due.push_back(b);
    }
  }
  for (t_jbox *b : due) jpatcher_boxnotify(x, b, SYM("redraw"));
}
}  // namespace zek_patcher

/* ---- box messages ---- */

extern "C" t_zek_err jpatcher_deleteobj(t_jpatcher *x, t_jbox *b) {
  ZEK_ASSERT_MAIN_THREAD();
  if (!x || !is_box(b)) return -1;
  // Listeners hear of the removal while the box still exists.
  jpatcher_boxnotify(x, b, SYM("free"));
  object_free(b);
  return 0;
}

// Only the first atom is used. One that names no box is no error: the result is still 0.
extern "C" t_zek_err jpatcher_grabfocus(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  if (!x || ac < 1 || !av) return -1;
  t_jbox *b = jpatcher_boxfromatom(x, av);
  if (b) jpatcher_boxnotify(x, b, SYM("grabfocus"));
  return 0;
}

// rectname picks which of the box's rectangles moves; the others keep their place. With x at 10
// and dx at 5 the new x is 15, and the size is unchanged.
extern "C" t_zek_err jpatcher_movebox(t_jpatcher *x, t_jbox *b, t_symbol *rectname, double dx, double dy) {
  if (!x || !b) return -1;
  t_rect r;
  if (jbox_get_rect_for_sym((t_object *)b, rectname, &r)) return -1;
  r.x += dx;
  r.y += dy;
  return jbox_set_rect_for_sym((t_object *)b, rectname, &r);
}

// dx and dy are added to the width and height, not taken as the new size, and the corner stays
// put.
extern "C" t_zek_err jpatcher_sizebox(t_jpatcher *x, t_jbox *b, t_symbol *rectname, double dx, double dy) {
  if (!x || !b) return -1;
  t_rect r;
  if (jbox_get_rect_for_sym((t_object *)b, rectname, &r)) return -1;
  r.width += dx;
  r.height += dy;
  return jbox_set_rect_for_sym((t_object *)b, rectname, &r);
}

extern "C" t_zek_err jpatcher_moveboxes(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  return move_or_size(x, ac, av, true);
}
extern "C" t_zek_err jpatcher_sizeboxes(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  return move_or_size(x, ac, av, false);
}

extern "C" t_zek_err jpatcher_remove(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  // Refused while the message debugger is in its trace loop.
  if (!x || ac < 1 || !av || msg_debug_intraceloop()) return -1;
  for (t_jbox *b : boxes_of(x, ac, av)) {
    // The pointer is only compared with the list, not followed, so a box freed earlier in this
    // loop can be tested.
    if (linklist_objptr2index(x->boxes, b) < 0) continue;  // gone with an earlier one
    jpatcher_boxnotify(x, b, SYM("free"));
    object_free(b);
  }
  return 0;
}

extern "C" t_zek_err jpatcher_bringtofront(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  return restack(x, ac, av, "bringtofront", true);
}
extern "C" t_zek_err jpatcher_bringforward(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  return restack(x, ac, av, "bringforward", true);
}
extern "C" t_zek_err jpatcher_sendtoback(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  return restack(x, ac, av, "sendtoback", false);
}
extern "C" t_zek_err jpatcher_sendbackward(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  return restack(x, ac, av, "sendbackward", false);
}
extern "C" t_zek_err jpatcher_includebg(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  return restack(x, ac, av, "includebg", false);
}
extern "C" t_zek_err jpatcher_excludebg(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  return restack(x, ac, av, "excludebg", false);
}
