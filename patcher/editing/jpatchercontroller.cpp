/* The editing controller: its record and class, transactions (nested
   groups join the front of their parent; only the outermost reaches the
   undo stack, marks the patcher dirty and tells the views), the record
   calls and the steps that follow every insertion of boxes.  Main
   thread. */
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_set>

#include "patcher/patcher_upcalls.h"
#include "patcher/editing/controller_private.h"
#include "kernel/objects/upcalls.h"
#include "zek/zek_jmenu.h"
#include "zek/zek_jpatcher_query.h"

extern "C" {
/* the shell's command table and localisation, the patcher's view
   notices: reached once they are built */
void jpatchercontroller_registerops(t_class *c);
}

namespace zek_controller {

namespace {
// Null until jpatchercontroller_initclass has run; controller_new allocates from it.
t_class *s_class;
}

// Falls back to the key itself when the table has no entry, so a transaction still gets a readable
// name.
std::string localized(const char *key) {
  const char *text = nullptr;
  if (zek::up::localize_lookupstring(S("transactions"), key, &text) == 0 && text) return text;
  return key;
}

// The temporary string lives until the call returns.
t_zek_err begin_localized(t_jpatchercontroller *x, const char *key) {
  return jpatchercontroller_begintransaction(x, localized(key).c_str());
}

t_zek_err begin_command(t_jpatchercontroller *x, const char *command) {
  return jpatchercontroller_begintransaction_command(x, S(command));
}

// Resolves the atoms to boxes, keeping the order of first appearance. Atoms that name no box are
// skipped and repeats dropped: A, B, A gives A, B. The set does the duplicate test, the vector
// keeps the order. A null av gives an empty list.
std::vector<t_jbox *> boxes_from(t_jpatchercontroller *x, long ac, t_atom *av) {
  std::vector<t_jbox *> out;
  std::unordered_set<t_jbox *> seen;
  t_jpatcher *p = patcher_of(x);
  for (long i = 0; i < ac && av; i++) {
    t_jbox *b = jpatcher_boxfromatom(p, av + i);
    if (b && seen.insert(b).second) out.push_back(b);
  }
  return out;
}

// Same rules as boxes_from, for patch lines: non-object atoms and objects that are not lines are
// skipped.
std::vector<t_jpatchline *> lines_from(t_jpatchercontroller *x, long ac, t_atom *av) {
  std::vector<t_jpatchline *> out;
  t_jpatcher *p = patcher_of(x);
  for (long i = 0; i < ac && av; i++) {
    if (atom_gettype(av + i) != ATOM_OBJECT) continue;
    t_object *o = jpatcher_objectformoniker(p, (t_object *)atom_getobj(av + i));
    if (zek_patcher::is_line(o) && std::find(out.begin(), out.end(), (t_jpatchline *)o) == out.end())
      out.push_back((t_jpatchline *)o);
  }
  return out;
}

// The atoms hold plain pointers and own nothing, so they are valid only as long as the boxes are.
std::vector<t_atom> atoms_of(const std::vector<t_jbox *> &boxes) {
  std::vector<t_atom> out;
  for (t_jbox *b : boxes) out.push_back(A_obj(b));
  return out;
}

// Used when a command could not be built, to release the monikers and dictionaries that were meant
// for it.
static void free_objects(long ac, t_atom *av) {
  for (long i = 0; i < ac; i++)
    if (atom_gettype(av + i) == ATOM_OBJECT && atom_getobj(av + i)) object_free(atom_getobj(av + i));
}

// Adds one command to the given group, or to the innermost open transaction if into is null. The
// object atoms are handed over: both early failures free them, so a caller must not use or free
// them after the call. With no transaction open it returns -1.
t_zek_err record_into(t_jpatchercontroller *x, t_jundo_commandgroup *into, const char *name, t_symbol *msg, long ac,
                      t_atom *av) {
  if (!into) into = jpatchercontroller_toptransaction(x);
  if (!into) {
    free_objects(ac, av);
    return -1;
  }
  t_jundo_command *c = jundo_command_new(name, msg, ac, av);
  if (!c) {
    free_objects(ac, av);
    return -1;
  }
  return jundo_commandgroup_push(into, (t_object *)c);
}

t_zek_err record(t_jpatchercontroller *x, const char *name, t_symbol *msg, long ac, t_atom *av) {
  return record_into(x, nullptr, name, msg, ac, av);
}

// Adds a whole group as a single entry of the open transaction. Without one it returns -1 and the
// group stays with the caller.
t_zek_err record_group(t_jpatchercontroller *x, t_jundo_commandgroup *g) {
  t_jundo_commandgroup *top = jpatchercontroller_toptransaction(x);
  if (!top || !g) return -1;
  return jundo_commandgroup_push(top, (t_object *)g);
}

// Records each box's rectangle as it is now, so call it before moving anything. Boxes are named by
// moniker rather than by pointer, since a box may have been deleted and made again by the time the
// command runs. A box without a rectangle in the layer is skipped.
void record_rects(t_jpatchercontroller *x, t_jundo_commandgroup *into, t_symbol *layer,
                  const std::vector<t_jbox *> &boxes) {
  for (t_jbox *b : boxes) {
    t_rect r;
    if (jbox_get_rect_for_sym((t_object *)b, layer, &r)) continue;
    t_dictionary *m = jpatcher_monikerforobject(patcher_of(x), (t_object *)b);
    if (!m) continue;
    t_atom av[7] = {A_sym(layer), A_long(1), A_obj(m), A_float(r.x), A_float(r.y), A_float(r.width), A_float(r.height)};
    record_into(x, into, nullptr, S("setboxrect"), 7, av);
  }
}

// The reverse of an insertion: a command that removes these boxes, named by moniker. If none has a
// moniker, nothing is recorded.
void record_removeobjects(t_jpatchercontroller *x, t_jundo_commandgroup *into, const std::vector<t_jbox *> &boxes) {
  std::vector<t_atom> av;
  for (t_jbox *b : boxes)
    if (t_dictionary *m = jpatcher_monikerforobject(patcher_of(x), (t_object *)b)) av.push_back(A_obj(m));
  if (!av.empty()) record_into(x, into, nullptr, S("removeobjects"), (long)av.size(), av.data());
}

// Records what is needed to bring the boxes back: their connected lines and their dictionaries.
// Must run while the boxes are still in the patcher, because lines, contents and stacking order
// are all read from it.
void record_removal(t_jpatchercontroller *x, t_jundo_commandgroup *into, const std::vector<t_jbox *> &boxes) {
  t_jpatcher *p = patcher_of(x);
  if (boxes.empty()) return;
  std::vector<t_atom> bav = atoms_of(boxes);
  long nl = 0;
  t_atom *lines = nullptr;
  if (jpatcher_getsemiconnectedlines(p, (long)bav.size(), bav.data(), &nl, &lines) == 0 && nl > 0) {
    t_atom *dicts = nullptr;
    if (jpatcher_linestodictionaries(p, nl, lines, &dicts) == 0 && dicts) {
      // Only the array from jpatcher_linestodictionaries is freed here. The dictionaries in it
      // pass to the command through kept.
      std::vector<t_atom> kept;
      for (long i = 0; i < nl; i++)
        if (atom_gettype(dicts + i) == ATOM_OBJECT && atom_getobj(dicts + i)) kept.push_back(dicts[i]);
      if (!kept.empty()) record_into(x, into, nullptr, S("newlines"), (long)kept.size(), kept.data());
      sysmem_freeptr(dicts);
    }
  }
  if (lines) sysmem_freeptr(lines);

  /* front to back, each naming the box just in front of it */
  std::unordered_set<t_jbox *> chosen(boxes.begin(), boxes.end());
  std::vector<t_jbox *> order = zek_patcher::items<t_jbox>(p->boxes);
  std::vector<t_atom> av = {A_long(17)};
  // With A, B, C from back to front and A and C chosen, C is written first with orderfront 1, then
  // A with orderbefore set to B's id. Going front to back means that a chosen neighbour in front
  // has already been listed when a box refers to it.
  for (size_t i = order.size(); i-- > 0;) {
    t_jbox *b = order[i];
    if (!chosen.count(b)) continue;
    t_dictionary *inner = dictionary_new(), *outer = dictionary_new();
    object_method(b, S("appendtodictionary"), inner);
    // The box may have written its own order keys. Both are removed so that exactly one, computed
    // from the present order, is left.
    dictionary_deleteentry(inner, S("orderbefore"));
    dictionary_deleteentry(inner, S("orderfront"));
    if (i + 1 < order.size()) dictionary_appendsym(inner, S("orderbefore"), order[i + 1]->b_id);
    else dictionary_appendlong(inner, S("orderfront"), 1);
    dictionary_appenddictionary(outer, S("box"), (t_object *)inner);
    av.push_back(A_obj(outer));
  }
  record_into(x, into, nullptr, S("newobjects"), (long)av.size(), av.data());
}

// True while undo or redo is running commands, when a step must not redo choices that were already
// recorded.
bool replaying(t_jpatchercontroller *x) { return jundo_insideundo(x->undo) || jundo_insideredo(x->undo); }

// Looks at every open transaction, not just the innermost, since an inner one may be empty while
// its parent already holds commands.
bool recorded_anything(t_jpatchercontroller *x) {
  for (long i = 0, n = linklist_getsize(x->transactions); i < n; i++)
    if (jundo_commandgroup_getsize((t_jundo_commandgroup *)linklist_getindex(x->transactions, i)) > 0) return true;
  return false;
}

// Without a view the patching rectangle is used.
t_symbol *view_layer(t_object *view) {
  return view && object_attr_getlong(view, S("presentation")) ? S("presentation_rect") : S("patching_rect");
}

// Finds the smallest rectangle around the boxes in one layer. Boxes at (10, 10) sized 20 by 20 and
// at (50, 0) sized 10 by 40 give x 10, y 0, width 50, height 40. If no box has a rectangle there,
// the result is false and out is all zeros.
bool box_span(t_jpatcher *, t_symbol *layer, const std::vector<t_jbox *> &boxes, t_rect *out) {
  bool any = false;
  double l = 0, t = 0, r = 0, bt = 0;
  for (t_jbox *b : boxes) {
    t_rect rc;
    if (jbox_get_rect_for_sym((t_object *)b, layer, &rc)) continue;
    if (!any) {
      l = rc.x, t = rc.y, r = rc.x + rc.width, bt = rc.y + rc.height;
      any = true;
    } else {
      l = std::min(l, rc.x), t = std::min(t, rc.y);
      r = std::max(r, rc.x + rc.width), bt = std::max(bt, rc.y + rc.height);
    }
  }
  *out = {l, t, r - l, bt - t};
  return any;
}

// The comparisons are strict, so rectangles that only share an edge do not meet.
static bool rects_meet(const t_rect &a, const t_rect &b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Runs after boxes have been inserted and works on those the patcher reports as new. The flags
// choose the steps, whose order matters: the removal is recorded first, widths are fixed before
// the span is measured, and collision avoidance comes after all placing. Returns -1 if the new
// objects can't be fetched or no transaction is open; in the latter case the steps still run.
t_zek_err newbox_steps(t_jpatchercontroller *x, long flags) {
  t_jpatcher *p = patcher_of(x);
  bool replay = replaying(x);
  long ac = 0;
  t_atom *av = nullptr;
  if (jpatcher_getnewobjects(p, &ac, &av)) {
    x->autoeditnextbox = 0;
    return -1;
  }
  std::vector<t_jbox *> boxes;
  for (long i = 0; i < ac; i++)
    if (zek_patcher::is_box(atom_getobj(av + i))) boxes.push_back((t_jbox *)atom_getobj(av + i));
  sysmem_freeptr(av);
  std::vector<t_atom> bav = atoms_of(boxes);

  bool autoedit = false;
  // Text editing starts only for a single new box of one of these three classes. Several pasted
  // boxes never open an editor.
  if (x->autoeditnextbox && boxes.size() == 1) {
    t_symbol *cls = object_classname(jbox_getobject(boxes[0]));
    autoedit = cls == S("newobj") || cls == S("message") || cls == S("comment");
  }
  t_object *view = x->view;
  if (view) {
    // On replay the boxes come back with recorded state, so they are not added to presentation
    // again just because the view is showing it.
    if (!replay && object_attr_getlong(view, S("presentation"))) {
      t_atom on = A_long(1);
      jpatchercontroller_setattr(x, S("presentation"), 1, &on, (long)bav.size(), bav.data());
    }
    // A box about to be edited is not selected as well, and a locked view gets no selection.
    if ((flags & JPC_NEW_SELECT) && !autoedit && !object_attr_getlong(view, S("locked")))
      object_attr_setvalueof(view, S("selectedboxes"), (long)bav.size(), bav.data());
  }
  // Skipped on replay, where the recorded orderbefore and orderfront keys give the stacking;
  // bringing the boxes to the front would override them.
  if ((flags & JPC_NEW_FRONT) && !replay) jpatcher_bringtofront(p, S("bringtofront"), (long)bav.size(), bav.data());
  record_removeobjects(x, nullptr, boxes);
  t_zek_err result = jpatchercontroller_toptransaction(x) ? 0 : -1;
  // Only boxes that have a bfixwidth method are asked. The presentation rectangle is fixed
  // separately, and only for boxes that are in presentation.
  if (flags & JPC_NEW_FIXWIDTH) {
    for (t_jbox *b : boxes) {
      if (!zgetfn((t_object *)b, S("bfixwidth"))) continue;
      t_atom a = A_sym(S("patching_rect"));
      object_method_typed(b, S("bfixwidth"), 1, &a, nullptr);
      if (b->b_presentation) {
        a = A_sym(S("presentation_rect"));
        object_method_typed(b, S("bfixwidth"), 1, &a, nullptr);
      }
    }
  }
  // The name serves one insertion and is then cleared. Without the flag it stays set for a later
  // one.
  if ((flags & JPC_NEW_PROTONAME) && x->protoname) {
    for (t_jbox *b : boxes) object_attr_setsym(b, S("prototypename"), x->protoname);
    x->protoname = nullptr;
  }
  bool scroll = (flags & JPC_NEW_SCROLL) || replay;
  if (view && (scroll || (flags & (JPC_NEW_OFFSET | JPC_NEW_INSIGHT | JPC_NEW_POSITION)))) {
    t_symbol *layer = view_layer(view);
    t_rect span;
    box_span(p, layer, boxes, &span);
    if (flags & JPC_NEW_INSIGHT) {
      t_rect vis = {0, 0, 0, 0};
      object_method(view, S("getvisiblecanvasrect"), &vis);
      // Starts the paste offset again at 15, 15 when either coordinate gets within 50 of the far
      // edge. With a visible area 300 wide starting at 0, an offset of 260 resets both
      // coordinates, while 240 does not on that axis.
      if (vis.x + vis.width - 50 < x->pasteoffset.x || vis.y + vis.height - 50 < x->pasteoffset.y)
        x->pasteoffset = {15, 15};
      // Boxes already partly visible stay where they are. Otherwise the group moves as one: span x
      // 1000, visible x 200 and offset 15 give a shift of -785, so the group starts at 215.
      if (!rects_meet(span, vis)) {
        jpatchercontroller_moveboxes(x, layer, vis.x - span.x + x->pasteoffset.x, vis.y - span.y + x->pasteoffset.y,
                                     (long)bav.size(), bav.data());
        // Measured again after each move, because the next shift and the scrolling are computed
        // from span.
        box_span(p, layer, boxes, &span);
      }
    }
    // Shifts the group so that its top left corner lands on the patcher's offset, keeping the
    // boxes' relative places.
    if (flags & JPC_NEW_OFFSET) {
      t_pt off;
      jpatcher_getoffset(p, &off);
      jpatchercontroller_moveboxes(x, layer, off.x - span.x, off.y - span.y, (long)bav.size(), bav.data());
      box_span(p, layer, boxes, &span);
    }
    if (scroll) {
      object_method(view, S("scrollviewtoshow"), &span, (void *)1);
    }
    // Sets the top left corner of each box to the stored position and keeps its size.
    if (flags & JPC_NEW_POSITION) {
      for (t_jbox *b : boxes) {
        t_rect r;
        if (jbox_get_rect_for_sym((t_object *)b, layer, &r)) continue;
        r.x = x->position.x;
        r.y = x->position.y;
        jbox_set_rect_for_sym((t_object *)b, layer, &r);
      }
    }
  }
  if (flags & JPC_NEW_AVOID) jpatchercontroller_movetoavoidcollision(x, (long)bav.size(), bav.data(), view);
  // autoedit is true only with exactly one box, so boxes[0] exists here.
  if (autoedit && view) object_method(view, S("begineditbox"), boxes[0]);
  // The request covers one insertion, so it is cleared here and on the early return, whether or
  // not an editor was opened.
  x->autoeditnextbox = 0;
  return result;
}

}  // namespace zek_controller

using namespace zek_controller;

namespace {

// A view set on the controller is told alone, and only if it has the method; without one the
// patcher's own notice is used. The view should therefore stay the same from the start to the end
// of a transaction, so that whoever heard the begin also hears the end.
void tell_views(t_jpatchercontroller *x, bool begin) {
  const char *msg = begin ? "begintransaction" : "endtransaction";
  if (x->view) {
    if (zgetfn(x->view, S(msg))) object_method(x->view, S(msg), x->patcher);
    return;
  }
  void (*notify)(t_jpatcher *, t_object *) = begin ? jpatcher_notifybegintransaction : jpatcher_notifyendtransaction;
  {
    notify((t_jpatcher *)x->patcher, nullptr);
    return;
  }
  t_jpatcher *p = patcher_of(x);
  for (t_object *v : zek_patcher::items<t_object>(p ? p->views : nullptr))
    if (zgetfn(v, S(msg))) object_method(v, S(msg), x->patcher);
}

// The first argument is the patcher. The controller keeps a plain pointer to it, and
// controller_free does not release it.
void *controller_new(t_symbol *, long ac, t_atom *av) {
  t_jpatchercontroller *x = (t_jpatchercontroller *)object_alloc(s_class);
  if (!x) return nullptr;
  x->patcher = ac > 0 && av ? (t_object *)atom_getobj(av) : nullptr;
  x->undo = jundo_new((t_object *)x);
  x->transactions = linklist_new();
  x->saveboxgroup = x->savetextgroup = nullptr;
  x->view = nullptr;
  x->pasteoffset = {0, 0};
  x->offsetdisabled = x->autoeditnextbox = x->keepnewobjects = 0;
  x->protoname = nullptr;
  x->position = {0, 0};
  return x;
}

// Frees the undo history, the transaction list and the two saved groups. Patcher and view belong
// to others.
void controller_free(t_jpatchercontroller *x) {
  if (x->undo) object_free(x->undo);
  if (x->transactions) object_free(x->transactions);
  if (x->saveboxgroup) object_free(x->saveboxgroup);
  if (x->savetextgroup) object_free(x->savetextgroup);
}

// In these calls the second argument chooses the stack: 0 for undo, 1 for redo.
t_atom_long m_canundo(t_jpatchercontroller *x) { return jundo_canundo(x->undo); }
t_atom_long m_canredo(t_jpatchercontroller *x) { return jundo_canredo(x->undo); }
const char *m_topundoname(t_jpatchercontroller *x) { return jundo_topname(x->undo, 0); }
const char *m_topredoname(t_jpatchercontroller *x) { return jundo_topname(x->undo, 1); }
t_atom_long m_topserialnumber(t_jpatchercontroller *x) { return jundo_topserialnumber(x->undo, 0); }
// Writes the undo history into a dictionary and puts that on the clipboard. Both objects made here
// are freed here, the dictionary last because the clipboard reads from it.
t_zek_err m_copyjundo(t_jpatchercontroller *x) {
  t_dictionary *d = dictionary_new();
  jundo_appendtodictionary(x->undo, d);
  t_object *clip = new_clipboard();
  if (clip) {
    object_method(clip, S("fromdictionary"), d);
    object_free(clip);
  }
  object_free(d);
  return 0;
}
long m_disableoffset(t_jpatchercontroller *x, long flag) { return jpatchercontroller_disableoffset(x, flag); }

}  // namespace

/* ---- transactions ---- */

extern "C" t_zek_err jpatchercontroller_begintransaction(t_jpatchercontroller *x, const char *name) {
  if (!x) return -1;
  // Only the outermost begin is announced, so the list is tested before the new group goes in.
  if (linklist_getsize(x->transactions) == 0) tell_views(x, true);
  t_jundo_commandgroup *g = jundo_commandgroup_new(name);
  if (!g) return -1;
  // New groups go in at index 0, so index 0 is always the innermost open transaction and the last
  // index the outermost.
  return linklist_insertindex(x->transactions, g, 0) >= 0 ? 0 : -1;
}

// The name is the command's label; an unknown or null command gives an empty one.
extern "C" t_zek_err jpatchercontroller_begintransaction_command(t_jpatchercontroller *x, t_symbol *command) {
  const char *label = "";
  t_object *c = command ? (t_object *)zek::patcher_up::jcommand_lookup(command) : nullptr;
  t_symbol *l = c ? object_attr_getsym(c, S("label")) : nullptr;
  if (l) label = l->s_name;
  return jpatchercontroller_begintransaction(x, label);
}

extern "C" t_zek_err jpatchercontroller_begintransaction_localized(t_jpatchercontroller *x, t_symbol *key) {
  return jpatchercontroller_begintransaction(x, localized(key ? key->s_name : "").c_str());
}

extern "C" t_zek_err jpatchercontroller_endtransaction(t_jpatchercontroller *x) {
  if (!x || linklist_getsize(x->transactions) == 0) return -1;
  t_jundo_commandgroup *g = (t_jundo_commandgroup *)linklist_getindex(x->transactions, 0);
  // Chucking takes the group off the list without freeing it, as it is about to move to its parent
  // or the undo stack. Index 0 is then the parent, or null if this was the outermost.
  linklist_chuckindex(x->transactions, 0);
  t_jundo_commandgroup *parent = (t_jundo_commandgroup *)linklist_getindex(x->transactions, 0);
  bool empty = jundo_commandgroup_getsize(g) == 0;
  if (empty) object_free(g);
  // An inner group becomes one entry of its parent and nothing is announced. Begin A, begin B, end
  // B, end A thus puts a single command on the undo stack, with B inside A. An empty B is freed
  // and leaves no entry.
  if (parent) {
    if (!empty) jundo_commandgroup_push(parent, (t_object *)g);
    return 0;
  }
  // A transaction that recorded nothing adds no undo step and does not touch the dirty state.
  if (!empty) {
    jundo_pushcommand(x->undo, jundo_getcurrentcontext(x->undo), (t_object *)g);
    jpatcher_updatedirty(patcher_of(x));
  }
  /* listeners pair the notices, so an empty transaction closes too */
  tell_views(x, false);
  return 0;
}

extern "C" t_zek_err jpatchercontroller_canceltransaction(t_jpatchercontroller *x) {
  if (!x || linklist_getsize(x->transactions) == 0) return -1;
  t_jundo_commandgroup *g = (t_jundo_commandgroup *)linklist_getindex(x->transactions, 0);
  linklist_chuckindex(x->transactions, 0);
  /* the reversal runs as transactions of its own: park them apart */
  jpatchercontroller_begintransaction(x, "cancel");
  // Running the group's commands undoes what was done so far. Whatever those commands record goes
  // into the cancel transaction opened just above, and not into a parent's group.
  object_method(g, S("execute"), x);
  // The scratch group is dropped without being pushed anywhere, so neither the cancelled edit nor
  // its reversal can be undone.
  t_jundo_commandgroup *scratch = (t_jundo_commandgroup *)linklist_getindex(x->transactions, 0);
  linklist_chuckindex(x->transactions, 0);
  if (scratch) object_free(scratch);
  object_free(g);
  if (linklist_getsize(x->transactions) == 0) tell_views(x, false);
  return 0;
}

// Null when no transaction is open; the record calls depend on that to refuse.
extern "C" t_jundo_commandgroup *jpatchercontroller_toptransaction(t_jpatchercontroller *x) {
  return x ? (t_jundo_commandgroup *)linklist_getindex(x->transactions, 0) : nullptr;
}

/* ---- undo ---- */

extern "C" t_zek_err jpatchercontroller_undo(t_jpatchercontroller *x) {
  if (!x) return -1;
  t_zek_err err = jundo_undo(x->undo);
  // The dirty state is refreshed even if the undo failed, and redo does the same.
  jpatcher_updatedirty(patcher_of(x));
  return err;
}

extern "C" t_zek_err jpatchercontroller_redo(t_jpatchercontroller *x) {
  if (!x) return -1;
  t_zek_err err = jundo_redo(x->undo);
  jpatcher_updatedirty(patcher_of(x));
  return err;
}

/* ---- settings ---- */

extern "C" void jpatchercontroller_setpatcherview(t_jpatchercontroller *x, t_object *view) {
  // The view is borrowed, so it has to be set back to null before it goes away.
  if (x) x->view = view;
}
// Holds for the next insertion only; newbox_steps clears it.
extern "C" void jpatchercontroller_setautoeditnextbox(t_jpatchercontroller *x) {
  if (x) x->autoeditnextbox = 1;
}
extern "C" void jpatchercontroller_setkeepnewobjects(t_jpatchercontroller *x, long keep) {
  if (x) x->keepnewobjects = keep != 0;
}
// Used by the next insertion that carries JPC_NEW_PROTONAME, then cleared.
extern "C" void jpatchercontroller_setprotoname(t_jpatchercontroller *x, t_symbol *name) {
  if (x) x->protoname = name;
}
// Read only by insertions with JPC_NEW_POSITION.
extern "C" void jpatchercontroller_setposition(t_jpatchercontroller *x, double px, double py) {
  if (x) x->position = {px, py};
}
// Returns the previous setting so that a caller can put it back: keep the result of a call with 1,
// then pass it in when done. Nested callers then restore each other's state correctly.
extern "C" long jpatchercontroller_disableoffset(t_jpatchercontroller *x, long flag) {
  if (!x) return 0;
  long old = x->offsetdisabled;
  x->offsetdisabled = flag != 0;
  return old;
}

/* ---- class ---- */

extern "C" void jpatchercontroller_initclass(void) {
  // Later calls do nothing. The undo classes are set up first because every controller creates an
  // undo object.
  if (s_class) return;
  jundo_initclass();
  t_class *c = class_new("jpatchercontroller", (method)controller_new, (method)controller_free,
                         (long)sizeof(t_jpatchercontroller), nullptr, ATOM_VARIABLE, 0);
  // Tells the class where in the record the object extension pointer lies, so it must name the
  // real field.
  class_obexoffset_set(c, offsetof(t_jpatchercontroller, obex));
  class_addmethod(c, (method)m_canundo, "canundo", 0);
  class_addmethod(c, (method)m_canredo, "canredo", 0);
  class_addmethod(c, (method)m_topundoname, "topundoname", 0);
  class_addmethod(c, (method)m_topredoname, "topredoname", 0);
  class_addmethod(c, (method)m_topserialnumber, "topserialnumber", 0);
  class_addmethod(c, (method)jpatchercontroller_undo, "undo", 0);
  class_addmethod(c, (method)jpatchercontroller_redo, "redo", 0);
  class_addmethod(c, (method)m_copyjundo, "copyjundo", 0);
  class_addmethod(c, (method)m_disableoffset, "disableoffset", ATOM_LONG, 0);
  // The commands are added to the class before it is registered.
  jpatchercontroller_registerops(c);
  class_register(S("nobox"), c);
  s_class = c;
  clipboard_initclass();
}
