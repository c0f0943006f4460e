/* The controller's undoable operations on boxes, cords, attributes, the
   z-order and dependencies.  Each is a message taking any atoms; the
   function of the same name packs its arguments and sends it.  Every
   reversing record is itself one of these messages.  Main thread. */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

#include "patcher/editing/controller_private.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jboxorder.h"
#include "zek/zek_objectlist.h"

extern "C" {
void jpatchercontroller_registerclipops(t_class *c);
}

using namespace zek_controller;

namespace {

// Handler shape shared by the whole table: class_addmethod registers it as a message, and send()
// calls it directly. The symbol argument goes unused in the handlers here, so which operation runs
// depends on the function and not on the name passed with it.
typedef t_zek_err (*t_op)(t_jpatchercontroller *, t_symbol *, long, t_atom *);

// Messages may carry whole numbers where a distance is wanted, so both numeric atom types pass.
bool is_number(const t_atom *a) { return atom_gettype(a) == ATOM_FLOAT || atom_gettype(a) == ATOM_LONG; }

/* one transaction around a body; closed however the body ends */
template <typename F>
t_zek_err in_transaction(t_jpatchercontroller *x, const std::string &name, F body) {
  // Transactions nest: flag_op opens one and then reaches m_setattr, which opens another through
  // here. Bodies report failure by return value, so the end call still runs and the begin and end
  // calls stay paired.
  jpatchercontroller_begintransaction(x, name.c_str());
  t_zek_err err = body();
  jpatchercontroller_endtransaction(x);
  return err;
}

// Takes a layer name, dx, dy and then the boxes, so at least four atoms. It serves both moving and
// sizing; only the localized title and the patcher message differ.
t_zek_err move_or_size(t_jpatchercontroller *x, long ac, t_atom *av, const char *key, const char *msg) {
  if (ac < 4 || !av || atom_gettype(av) != ATOM_SYMBOL || !is_number(av + 1) || !is_number(av + 2)) return -1;
  // Read before this call opens its own transaction. When several moves share one outer
  // transaction, the first stores the starting rects and the later ones add nothing, so undo
  // returns to where the gesture began and not to some step inside it.
  bool first = !recorded_anything(x);
  return in_transaction(x, localized(key), [&] {
    if (first) record_rects(x, nullptr, atom_getsym(av), boxes_from(x, ac - 3, av + 3));
    // The original atoms go on to the patcher unchanged, layer and distances included; the
    // resolved box list above serves the undo record only.
    return object_method_typed(x->patcher, S(msg), ac, av, nullptr);
  });
}

t_zek_err m_moveboxes(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  return move_or_size(x, ac, av, "move", "moveboxes");
}
t_zek_err m_sizeboxes(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  return move_or_size(x, ac, av, "size", "sizeboxes");
}

// Expects layer, record flag, box, x, y, width, height: seven atoms, with the box at index 2 and
// the rect at 3 to 6. The box may be given in whatever form jpatcher_boxfromatom resolves.
t_zek_err m_setboxrect(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 7 || !av || atom_gettype(av) != ATOM_SYMBOL) return -1;
  t_jbox *b = jpatcher_boxfromatom(patcher_of(x), av + 2);
  if (!b) return -1;
  t_symbol *layer = atom_getsym(av);
  bool rec = atom_getlong(av + 1) != 0;
  t_rect r = {(float)atom_getfloat(av + 3), (float)atom_getfloat(av + 4), (float)atom_getfloat(av + 5),
              (float)atom_getfloat(av + 6)};
  // With the flag at 0 the rect is written with no transaction and no undo record, which leaves
  // recording to the caller. With it set, the old rect must be stored before jbox_set_rect_for_sym
  // replaces it.
  if (rec) {
    jpatchercontroller_begintransaction(x, localized("setboxrect").c_str());
    record_rects(x, nullptr, layer, {b});
  }
  t_zek_err err = jbox_set_rect_for_sym((t_object *)b, layer, &r);
  if (rec) jpatchercontroller_endtransaction(x);
  return err;
}

// The first atom holds flags for newbox_steps and the rest describe one object each. The title
// therefore tests for ac == 2: flags plus one item is a single insert.
t_zek_err m_newobjects(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  long flags = (long)atom_getlong(av);
  t_jpatcher *p = patcher_of(x);
  return in_transaction(x, localized(ac == 2 ? "insertobject" : "insertobjects"), [&] {
    // Remembers whether a new-object log was already running. If so, whoever started it still
    // needs it, and the end call below is skipped; keepnewobjects also leaves the log open for
    // later use.
    bool had = p->newobjects != nullptr;
    jpatcher_beginlognewobjects(p);
    for (long i = 1; i < ac; i++) {
      t_atom rv;
      atom_setobj(&rv, nullptr);
      jpatcher_newobject(p, S("newobject"), 1, av + i, &rv);
    }
    // Must run while the log is open, after the creation loop and before
    // jpatcher_endlognewobjects. Its result, not that of the single creations, becomes the result
    // of the message.
    t_zek_err err = newbox_steps(x, flags);
    if (!x->keepnewobjects && !had) jpatcher_endlognewobjects(p);
    return err;
  });
}

t_zek_err m_removeobjects(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  std::string name = localized(ac == 1 ? "removeobject" : "removeobjects");
  std::vector<t_jbox *> boxes = boxes_from(x, ac, av);
  // This check covers the whole list before a transaction opens, so one object held by the
  // debugger refuses the entire removal and no box is deleted halfway through.
  for (t_jbox *b : boxes) {
    t_object *o = jbox_getobject(b);
    if (o && msg_stack_contains_object(o)) {
      object_error(o, "%s: object in use by debugger", name.c_str());
      return -1;
    }
  }
  if (boxes.empty()) return -1;
  return in_transaction(x, name, [&] {
    // The record is made from the live boxes, so it has to come before jpatcher_remove.
    record_removal(x, nullptr, boxes);
    // Rebuilt from the resolved boxes, so the patcher is asked to remove the same set that was
    // just recorded, even if some incoming atoms matched no box.
    std::vector<t_atom> bav = atoms_of(boxes);
    return jpatcher_remove(patcher_of(x), S("remove"), (long)bav.size(), bav.data());
  });
}

// Builds the undo for newly made cords. It stores monikers and not pointers because m_removelines
// frees cords and m_newlines makes new ones: after an undo and redo, a stored pointer would refer
// to a freed cord. Cords without a moniker are left out, and nothing is recorded if none remain.
void record_removelines(t_jpatchercontroller *x, const char *name, const std::vector<t_jpatchline *> &lines) {
  std::vector<t_atom> av;
  for (t_jpatchline *l : lines)
    if (t_dictionary *m = jpatcher_monikerforobject(patcher_of(x), (t_object *)l)) av.push_back(A_obj(m));
  if (!av.empty()) record(x, name, S("removelines"), (long)av.size(), av.data());
}

// Each atom describes one cord, in the same form that m_removelines records, so this message is
// also the undo of a removal.
t_zek_err m_newlines(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  t_jpatcher *p = patcher_of(x);
  return in_transaction(x, localized(ac == 1 ? "insertline" : "insertlines"), [&] {
    std::vector<t_jpatchline *> made;
    std::vector<t_atom> mav;
    for (long i = 0; i < ac; i++) {
      t_atom rv;
      atom_setobj(&rv, nullptr);
      jpatcher_newpatchline(p, S("newpatchline"), 1, av + i, &rv);
      t_jpatchline *l = (t_jpatchline *)atom_getobj(&rv);
      // A description that yields no cord is skipped, and the rest are still made. With three
      // descriptions of which one fails, two cords are recorded and selected and the result is 0;
      // only when none was made is it -1.
      if (!zek_patcher::is_line(l)) continue;
      if (l->outlet) outlet_notify(l->outlet);
      made.push_back(l);
      mav.push_back(A_obj(l));
    }
    // Recorded after the loop, since a moniker can be asked for only once the cord exists. One
    // record covers the batch, so a single undo step removes the cords together.
    record_removelines(x, nullptr, made);
    if (x->view && !mav.empty()) object_attr_setvalueof(x->view, S("selectedlines"), (long)mav.size(), mav.data());
    return made.empty() ? -1 : 0;
  });
}

// The undo record holds each cord as a dictionary, which newlines can turn back into a cord. These
// dictionaries have to be built while the cords still exist, before the freeing loop.
t_zek_err m_removelines(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  std::vector<t_jpatchline *> lines = lines_from(x, ac, av);
  if (lines.empty()) return -1;
  t_jpatcher *p = patcher_of(x);
  return in_transaction(x, localized(lines.size() == 1 ? "removeline" : "removelines"), [&] {
    std::vector<t_atom> lav;
    for (t_jpatchline *l : lines) lav.push_back(A_obj(l));
    t_atom *dicts = nullptr;
    if (jpatcher_linestodictionaries(p, (long)lav.size(), lav.data(), &dicts) == 0 && dicts) {
      record(x, nullptr, S("newlines"), (long)lav.size(), dicts);
      // Releases just the array of atoms that jpatcher_linestodictionaries allocated; the
      // dictionaries the atoms point to are not freed here.
      sysmem_freeptr(dicts);
    }
    for (t_jpatchline *l : lines) {
      // The outlet is read out first because l is gone after object_free. The notification comes
      // after the free so that the outlet is told once the cord has been removed.
      t_outlet *o = l->outlet;
      object_free(l);
      if (o) outlet_notify(o);
    }
    return 0;
  });
}

// Finishes a cord that so far has only one end attached. Takes the cord, the box and the inlet
// number, with the first two as live objects and not as ids or monikers.
t_zek_err m_completeconnection(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 3 || !av || atom_gettype(av) != ATOM_OBJECT || atom_gettype(av + 1) != ATOM_OBJECT ||
      atom_gettype(av + 2) != ATOM_LONG)
    return -1;
  t_jpatchline *l = (t_jpatchline *)atom_getobj(av);
  t_jbox *b = (t_jbox *)atom_getobj(av + 1);
  if (!zek_patcher::is_line(l) || !zek_patcher::is_box(b)) return -1;
  return in_transaction(x, localized("connect"), [&] {
    t_zek_err err = jpatchline_completeconnection(l, b, (long)atom_getlong(av + 2));
    // Only a successful connection is recorded and announced. A refused one leaves an empty
    // transaction and hands the error back.
    if (err == 0) {
      record_removelines(x, "Connect", {l});
      if (l->outlet) outlet_notify(l->outlet);
    }
    return err;
  });
}

// Resolves a target given in any of the forms used here: a symbol is a box id, and an object atom
// goes through jpatcher_objectformoniker, which receives live objects from m_setattr as well as
// the monikers stored by jpatchercontroller_saveattr. Other atom types give null, which callers
// skip.
t_object *object_of_atom(t_jpatchercontroller *x, t_atom *a) {
  if (atom_gettype(a) == ATOM_SYMBOL) return (t_object *)jpatcher_boxfromatom(patcher_of(x), a);
  if (atom_gettype(a) != ATOM_OBJECT) return nullptr;
  return jpatcher_objectformoniker(patcher_of(x), (t_object *)atom_getobj(a));
}

// Layout is attribute, value count n, n values, then the targets. For "hidden 1 1 box", n is 1,
// the value sits at index 2 and targets start at index 3; the test ac < 2 + n + 1 demands at least
// one target. saveattr writes its records in this same layout, so the two must change together.
t_zek_err m_setattr(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac <= 2 || !av || atom_gettype(av) != ATOM_SYMBOL || atom_gettype(av + 1) != ATOM_LONG) return -1;
  long n = (long)atom_getlong(av + 1);
  if (n < 0 || ac < 2 + n + 1) return -1;
  t_symbol *attr = atom_getsym(av);
  std::vector<t_object *> objects;
  for (long i = 2 + n; i < ac; i++)
    if (t_object *o = object_of_atom(x, av + i)) objects.push_back(o);
  if (objects.empty()) return -1;
  return in_transaction(x, "setattr", [&] {
    for (t_object *o : objects) {
      t_atom a = A_obj(o);
      // The old value is saved per object immediately before it is overwritten. Swapping these two
      // calls would record the new value and make undo do nothing.
      jpatchercontroller_saveattr(x, nullptr, 1, &a, attr);
      object_attr_setvalueof(o, attr, n, av + 2);
    }
    return 0;
  });
}

t_zek_err m_setpatcherattr(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || !av || atom_gettype(av) != ATOM_SYMBOL) return -1;
  // A count larger than the atoms supplied is cut down: a count of 5 in a message of three atoms
  // becomes 1. m_setattr refuses such a message instead, because there the values are followed by
  // targets and a wrong count would shift them.
  long n = std::min((long)atom_getlong(av + 1), ac - 2);
  if (n < 0) return -1;
  t_symbol *attr = atom_getsym(av);
  return in_transaction(x, localized("patcherattrchange"), [&] {
    // Reads the current value for the undo record, so it has to precede the write on the next
    // line.
    jpatchercontroller_savepatcherattr(x, nullptr, attr);
    return object_attr_setvalueof(x->patcher, attr, n, av + 2);
  });
}

/* pairs (box, box in front of it) for the given boxes, front first, so
   that one pass of "setzorder" puts them back */
void record_zorder(t_jpatchercontroller *x, t_jundo_commandgroup *into, const std::vector<t_jbox *> &only) {
  // Stores ids and not pointers, so that each pair is looked up afresh when the record is played
  // back.
  t_jpatcher *p = patcher_of(x);
  std::unordered_set<t_jbox *> chosen(only.begin(), only.end());
  std::vector<t_jbox *> order = zek_patcher::items<t_jbox>(p->boxes);
  std::vector<t_atom> av;
  // Walks from the front to the back. For an order of A, B, C the pairs come out with C first,
  // then B before C, then A before B, so each box is placed against a neighbour that is already in
  // its final position.
  for (size_t i = order.size(); i-- > 0;) {
    // An empty list means the whole patcher, which is how restack and background ask for a
    // complete snapshot.
    if (!only.empty() && !chosen.count(order[i])) continue;
    av.push_back(A_sym(order[i]->b_id));
    av.push_back(A_sym(i + 1 < order.size() ? order[i + 1]->b_id : gensym("")));
  }
  if (!av.empty()) record_into(x, into, nullptr, S("setzorder"), (long)av.size(), av.data());
}

// Takes pairs of boxes, the second being the one that should directly follow the first in the
// patcher's box list. An odd number of atoms is refused, and a pair whose first box can't be found
// is skipped.
t_zek_err m_setzorder(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac % 2 || !av) return -1;
  t_jpatcher *p = patcher_of(x);
  return in_transaction(x, localized("changezorder"), [&] {
    std::vector<t_jbox *> firsts;
    for (long i = 0; i < ac; i += 2)
      if (t_jbox *b = jpatcher_boxfromatom(p, av + i)) firsts.push_back(b);
    // The reversing pairs are gathered in a group of their own, which goes to the undo history
    // only if something was put in it and is freed otherwise.
    t_jundo_commandgroup *g = jundo_commandgroup_new("Set z-order");
    record_zorder(x, g, firsts);
    if (jundo_commandgroup_getsize(g)) record_group(x, g);
    else object_free(g);
    /* contradictory pairs never settle: a pass per pair is always enough
       for consistent ones */
    long passes = ac / 2 + 2;
    // Placing one box can pull apart a pair settled earlier, so the list is gone through
    // repeatedly. With order A, C, B and pairs (A, B), (B, C), the first pass gives C, A, B and
    // then B, C, A; the second gives A, B, C; the third changes nothing and stops the loop. The
    // pass limit ends it for pairs that contradict each other.
    for (long pass = 0; pass < passes; pass++) {
      bool changed = false;
      for (long i = 0; i < ac; i += 2) {
        t_jbox *b = jpatcher_boxfromatom(p, av + i);
        if (!b) continue;
        t_jbox *want = jpatcher_boxfromatom(p, av + i + 1);
        void *next = nullptr;
        // next stays null when b is the last in the list, so the comparison below also works for
        // the frontmost box.
        linklist_next(p->boxes, b, &next);
        if ((t_jbox *)next == want) continue;
        jbox_orderbefore(b, want);
        changed = true;
      }
      if (!changed) break;
    }
    return 0;
  });
}

// Common path of the four stacking commands. The patcher does the moving; this adds the
// transaction, titled from the command name, and the undo record.
t_zek_err restack(t_jpatchercontroller *x, long ac, t_atom *av, const char *command, const char *msg) {
  std::vector<t_jbox *> boxes = boxes_from(x, ac, av);
  if (boxes.empty()) return -1;
  jpatchercontroller_begintransaction_command(x, S(command));
  // The whole order is stored, not just the given boxes, because moving a few past the others
  // changes the neighbours of boxes that were not in the list.
  record_zorder(x, nullptr, {});
  std::vector<t_atom> bav = atoms_of(boxes);
  t_zek_err err = object_method_typed(x->patcher, S(msg), (long)bav.size(), bav.data(), nullptr);
  jpatchercontroller_endtransaction(x);
  return err;
}

t_zek_err m_bringtofront(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  return restack(x, ac, av, "bfront", "bringtofront");
}
t_zek_err m_sendtoback(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  return restack(x, ac, av, "back", "sendtoback");
}
t_zek_err m_bringforward(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  return restack(x, ac, av, "forward", "bringforward");
}
t_zek_err m_sendbackward(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  return restack(x, ac, av, "backward", "sendbackward");
}

// Like restack, but the change also affects the background attribute, so both the full order and
// the old flag of each box are recorded before the patcher acts.
t_zek_err background(t_jpatchercontroller *x, long ac, t_atom *av, const char *msg) {
  std::vector<t_jbox *> boxes = boxes_from(x, ac, av);
  if (boxes.empty()) return -1;
  jpatchercontroller_begintransaction_command(x, S(msg));
  record_zorder(x, nullptr, {});
  std::vector<t_atom> bav = atoms_of(boxes);
  /* recorded last, so undo clears the flag before it restores the order */
  jpatchercontroller_saveattr(x, nullptr, (long)bav.size(), bav.data(), S("background"));
  t_zek_err err = object_method_typed(x->patcher, S(msg), (long)bav.size(), bav.data(), nullptr);
  jpatchercontroller_endtransaction(x);
  return err;
}
t_zek_err m_includebg(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) { return background(x, ac, av, "includebg"); }
t_zek_err m_excludebg(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) { return background(x, ac, av, "excludebg"); }

// Sets one on/off attribute on a list of boxes. The outer transaction supplies the command's
// title, while m_setattr, reached through the function form, saves the old values and does the
// writing in a nested one.
t_zek_err flag_op(t_jpatchercontroller *x, long ac, t_atom *av, const char *command, const char *attr, long value) {
  if (ac < 1 || !av) return -1;
  jpatchercontroller_begintransaction_command(x, S(command));
  t_atom v = A_long(value);
  t_zek_err err = jpatchercontroller_setattr(x, S(attr), 1, &v, ac, av);
  jpatchercontroller_endtransaction(x);
  return err;
}
t_zek_err m_hide(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) { return flag_op(x, ac, av, "hide", "hidden", 1); }
t_zek_err m_show(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) { return flag_op(x, ac, av, "show", "hidden", 0); }
t_zek_err m_ignoreclick(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  return flag_op(x, ac, av, "ignoreclick", "ignoreclick", 1);
}
t_zek_err m_respondtoclick(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  return flag_op(x, ac, av, "respondtoclick", "ignoreclick", 0);
}
t_zek_err m_addtopresentation(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  return flag_op(x, ac, av, "addtopresentation", "presentation", 1);
}
t_zek_err m_removefrompresentation(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  return flag_op(x, ac, av, "removefrompresentation", "presentation", 0);
}

t_zek_err set_rect_recorded(t_jpatchercontroller *x, t_symbol *layer, t_jbox *b, const t_rect &r) {
  // The 1 asks m_setboxrect to record the old rect. The const is cast away only to fit the
  // signature: the function form copies the four numbers into atoms and does not write to the
  // rect.
  return jpatchercontroller_setboxrect(x, layer, 1, (t_object *)b, (t_rect *)&r);
}

// Takes a layer and at least two boxes. Decides between a row and a column by comparing how far
// the boxes' left edges and top edges are spread, then copies one coordinate from the leftmost or
// the topmost box to the others.
t_zek_err m_alignboxes(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac <= 2 || !av || atom_gettype(av) != ATOM_SYMBOL) return -1;
  t_symbol *layer = atom_getsym(av);
  std::vector<t_jbox *> boxes = boxes_from(x, ac - 1, av + 1);
  double minx = 1e10, maxx = -1e10, miny = 1e10, maxy = -1e10;
  t_jbox *leftmost = nullptr, *topmost = nullptr;
  for (t_jbox *b : boxes) {
    t_rect r;
    // A nonzero result means the box has no rect in this layer; it then takes no part in the
    // measuring, nor in the second loop.
    if (jbox_get_rect_for_sym((t_object *)b, layer, &r)) continue;
    if (r.x < minx) minx = r.x, leftmost = b;
    if (r.y < miny) miny = r.y, topmost = b;
    maxx = std::max(maxx, r.x);
    maxy = std::max(maxy, r.y);
  }
  // No box had a usable rect, so the function leaves before opening a transaction. When leftmost
  // is set, topmost is set too, since the same rect is compared for both.
  if (!leftmost) return -1;
  jpatchercontroller_begintransaction_command(x, S("lineup"));
  // For boxes at (10, 20), (100, 26) and (200, 18) the spreads are 190 and 8, so they form a row
  // and take y = 20 from the leftmost. Equal spreads count as a column.
  bool horizontal = maxx - minx > maxy - miny;
  t_rect ref;
  jbox_get_rect_for_sym((t_object *)(horizontal ? leftmost : topmost), layer, &ref);
  for (t_jbox *b : boxes) {
    t_rect r;
    if (jbox_get_rect_for_sym((t_object *)b, layer, &r)) continue;
    if (horizontal) r.y = ref.y;
    else r.x = ref.x;
    set_rect_recorded(x, layer, b, r);
  }
  jpatchercontroller_endtransaction(x);
  return 0;
}

// The first atom is the view, which decides the layer whose rects are recorded and is also handed
// to each box as the argument of its bfixwidth method.
t_zek_err m_fixwidth(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || !av || atom_gettype(av) != ATOM_OBJECT) return -1;
  t_object *view = (t_object *)atom_getobj(av);
  std::vector<t_jbox *> boxes = boxes_from(x, ac - 1, av + 1);
  jpatchercontroller_begintransaction_command(x, S("fixwidth"));
  // Each box works out its own new width inside bfixwidth, so the old rects have to be stored for
  // the whole list beforehand. Boxes without that method are recorded too but stay unchanged.
  record_rects(x, nullptr, view_layer(view), boxes);
  for (t_jbox *b : boxes)
    if (zgetfn((t_object *)b, S("bfixwidth"))) {
      t_atom a = A_obj(view);
      object_method_typed(b, S("bfixwidth"), 1, &a, nullptr);
    }
  jpatchercontroller_endtransaction(x);
  return 0;
}

// The cord operations change only midpoints, so saving this one attribute is enough to undo them.
// Call it before the cord is altered.
void save_midpoints(t_jpatchercontroller *x, t_jpatchline *l) {
  t_atom a = A_obj(l);
  jpatchercontroller_saveattr(x, nullptr, 1, &a, S("midpoints"));
}

// Sends a plain message to each cord after saving its midpoints. Saving and changing alternate
// cord by cord within a single transaction, so one undo restores the whole list.
t_zek_err cord_op(t_jpatchercontroller *x, long ac, t_atom *av, const char *command, const char *msg) {
  std::vector<t_jpatchline *> lines = lines_from(x, ac, av);
  if (lines.empty()) return -1;
  jpatchercontroller_begintransaction_command(x, S(command));
  for (t_jpatchline *l : lines) {
    save_midpoints(x, l);
    object_method(l, S(msg));
  }
  jpatchercontroller_endtransaction(x);
  return 0;
}
t_zek_err m_route(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) { return cord_op(x, ac, av, "route", "route"); }
t_zek_err m_alignlines(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  return cord_op(x, ac, av, "lineup", "lineup");
}

t_zek_err m_setdefaults(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  std::vector<t_jbox *> boxes = boxes_from(x, ac, av);
  if (boxes.empty()) return -1;
  jpatchercontroller_begintransaction_command(x, S("setdefaults"));
  for (t_jbox *b : boxes) {
    // Defaults are looked up on the object inside the box, not on the box itself, and that inner
    // object is also the target of the write.
    t_object *o = jbox_getobject(b);
    if (!o) continue;
    long n = 0;
    t_symbol **names = nullptr;
    if (object_attr_getnames(o, &n, &names)) continue;
    for (long i = 0; i < n; i++) {
      if (!object_attr_hasdefault(o, names[i])) continue;
      // Attributes already at their default are passed over, which keeps the undo history free of
      // records that would change nothing.
      if (defaults_comparevalue(o, names[i])) continue;
      long dc = 0;
      t_atom *dv = nullptr;
      char alloc = 0;
      if (defaults_attr_getvalueof(o, names[i], &dc, &dv, &alloc)) continue;
      t_atom target = A_obj(o);
      // Goes through the function form so that m_setattr records the old value; each changed
      // attribute of each object gets its own record inside the setdefaults transaction.
      jpatchercontroller_setattr(x, names[i], dc, dv, 1, &target);
      // The values are freed only if the lookup reported that it allocated them, and only after
      // setattr has used them. The names array is separate and is released once per object.
      if (alloc) sysmem_freeptr(dv);
    }
    sysmem_freeptr(names);
  }
  jpatchercontroller_endtransaction(x);
  return 0;
}

/* ---- dependencies ---- */

t_zek_err dep_record(t_jpatchercontroller *x, const char *key, const char *name, const char *msg, long ac,
                     t_atom *av) {
  // The transaction holds nothing but the reversing record. The dependency list itself is changed
  // by the callers, before or after this call.
  return in_transaction(x, localized(key), [&] { return record(x, name, S(msg), ac, av); });
}

t_zek_err m_adddependency(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL || atom_getsym(av) == gensym("")) return -1;
  t_symbol *name = atom_getsym(av);
  t_fourcc type = ac > 1 ? (t_fourcc)atom_getlong(av + 1) : 0;
  // The change comes first so that a refused addition leaves no undo record. A missing type atom
  // counts as 0, here and in m_removedependency.
  t_zek_err err = jpatcher_adddependency(patcher_of(x), name, type);
  if (err) return err;
  t_atom rec[2] = {A_sym(name), A_long((long)type)};
  return dep_record(x, "adddependency", "Add Dependency", "removedependency", 2, rec);
}

t_zek_err m_removedependency(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL) return -1;
  t_fourcc type = ac > 1 ? (t_fourcc)atom_getlong(av + 1) : 0;
  long index = jpatcher_getdependencyindex(patcher_of(x), atom_getsym(av), type);
  if (index < 0) return -1;
  t_symbol *oldname = nullptr;
  t_fourcc oldtype = 0;
  // The entry is read by index before it is removed, so the record carries the name and type as
  // stored in the list and adddependency can put them back.
  jpatcher_getdependencyat(patcher_of(x), index, &oldname, &oldtype);
  jpatcher_removedependencyat(patcher_of(x), index);
  t_atom rec[2] = {A_sym(oldname), A_long((long)oldtype)};
  return dep_record(x, "removedependency", "Add Dependency", "adddependency", 2, rec);
}

t_zek_err m_setdependency(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 4 || !av) return -1;
  t_symbol *oldname = atom_getsym(av), *newname = atom_getsym(av + 2);
  t_fourcc oldtype = (t_fourcc)atom_getlong(av + 1), newtype = (t_fourcc)atom_getlong(av + 3);
  long index = jpatcher_getdependencyindex(patcher_of(x), oldname, oldtype);
  if (index < 0) return -1;
  t_symbol *was = nullptr;
  t_fourcc wastype = 0;
  jpatcher_getdependencyat(patcher_of(x), index, &was, &wastype);
  jpatcher_setdependencyat(patcher_of(x), index, newname, newtype);
  // The record is the same message with the two halves exchanged: after changing a to b it holds
  // b, a, so undo looks for the entry as it is now and writes back what it was. Playing that
  // record makes another one in the opposite direction, which serves redo.
  t_atom rec[4] = {A_sym(newname), A_long((long)newtype), A_sym(was), A_long((long)wastype)};
  return dep_record(x, "setdependency", "Set Dependency", "setdependency", 4, rec);
}

t_zek_err m_restoredependencies(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av || !atomisdictionary(av)) return -1;
  // Takes a snapshot of the current list before replacing it, so the reversing record is again a
  // restoredependencies message. The new dictionary is passed on in the record and not released
  // here.
  t_dictionary *saved = dictionary_new();
  jpatcher_savedependencies(patcher_of(x), saved);
  t_atom rec = A_obj(saved);
  dep_record(x, "restoredependencies", "Restore Dependencies", "restoredependencies", 1, &rec);
  return jpatcher_restoredependencies(patcher_of(x), (t_dictionary *)atom_getobj(av));
}

// Ties a message name to its handler. Undo records refer to operations by these names, so renaming
// an entry also means changing the matching S(...) in the code that records it.
struct Op {
  const char *name;
  t_op fn;
};
const Op kOps[] = {
    {"moveboxes", m_moveboxes},
    {"sizeboxes", m_sizeboxes},
    {"setboxrect", m_setboxrect},
    {"newobjects", m_newobjects},
    {"removeobjects", m_removeobjects},
    {"newlines", m_newlines},
    {"removelines", m_removelines},
    {"completeconnection", m_completeconnection},
    {"setattr", m_setattr},
    {"setpatcherattr", m_setpatcherattr},
    {"setzorder", m_setzorder},
    {"bringtofront", m_bringtofront},
    {"sendtoback", m_sendtoback},
    {"bringforward", m_bringforward},
    {"sendbackward", m_sendbackward},
    {"includebg", m_includebg},
    {"excludebg", m_excludebg},
    {"hide", m_hide},
    {"show", m_show},
    {"ignoreclick", m_ignoreclick},
    {"respondtoclick", m_respondtoclick},
    {"addtopresentation", m_addtopresentation},
    {"removefrompresentation", m_removefrompresentation},
    {"alignboxes", m_alignboxes},
    {"fixwidth", m_fixwidth},
    {"route", m_route},
    {"alignlines", m_alignlines},
    {"setdefaults", m_setdefaults},
    {"adddependency", m_adddependency},
    {"removedependency", m_removedependency},
    {"setdependency", m_setdependency},
    {"restoredependencies", m_restoredependencies},
};

// Calls the handler directly, without looking up the message, and does the null check on the
// controller that the handlers themselves leave out. The atoms are held by value and live until
// the handler returns, so anything kept longer must be copied there.
t_zek_err send(t_jpatchercontroller *x, t_op fn, const char *name, std::vector<t_atom> av) {
  if (!x) return -1;
  return fn(x, S(name), (long)av.size(), av.data());
}
// Appends count atoms to a fixed head to form one argument list. A null array or a count of zero
// or less adds nothing. The atoms are copied, but objects they point to are shared.
std::vector<t_atom> with(std::vector<t_atom> head, long count, t_atom *rest) {
  for (long i = 0; i < count && rest; i++) head.push_back(rest[i]);
  return head;
}

}  // namespace

extern "C" void jpatchercontroller_registerops(t_class *c) {
  // Each handler is registered with variable arguments, so it receives the raw atom list and has
  // to check counts and types itself.
  for (const Op &op : kOps) class_addmethod(c, (method)op.fn, op.name, ATOM_VARIABLE, 0);
  jpatchercontroller_registerclipops(c);
}

/* ---- function forms ---- */

extern "C" t_zek_err jpatchercontroller_moveboxes(t_jpatchercontroller *x, t_symbol *layer, double dx, double dy,
                                                  long count, t_atom *boxes) {
  return send(x, m_moveboxes, "moveboxes", with({A_sym(layer), A_float(dx), A_float(dy)}, count, boxes));
}
extern "C" t_zek_err jpatchercontroller_sizeboxes(t_jpatchercontroller *x, t_symbol *layer, double dx, double dy,
                                                  long count, t_atom *boxes) {
  return send(x, m_sizeboxes, "sizeboxes", with({A_sym(layer), A_float(dx), A_float(dy)}, count, boxes));
}
extern "C" t_zek_err jpatchercontroller_setboxrect(t_jpatchercontroller *x, t_symbol *layer, long rec, t_object *box,
                                                   t_rect *r) {
  if (!r) return -1;
  return send(x, m_setboxrect, "setboxrect",
              {A_sym(layer), A_long(rec), A_obj(box), A_float(r->x), A_float(r->y), A_float(r->width),
               A_float(r->height)});
}
extern "C" t_zek_err jpatchercontroller_saveboxrects(t_jpatchercontroller *x, t_symbol *layer, long count,
                                                     t_atom *boxes) {
  // Records rects without changing them, for a caller that is about to alter the boxes by some
  // other route, such as setboxrect with its record flag at 0.
  if (!x || !layer) return -1;
  return in_transaction(x, localized("saveboxrects"), [&] {
    record_rects(x, nullptr, layer, boxes_from(x, count, boxes));
    return 0;
  });
}
extern "C" t_zek_err jpatchercontroller_newobjects(t_jpatchercontroller *x, long flags, long count, t_atom *items) {
  return send(x, m_newobjects, "newobjects", with({A_long(flags)}, count, items));
}
extern "C" t_zek_err jpatchercontroller_removeobjects(t_jpatchercontroller *x, long count, t_atom *boxes) {
  return send(x, m_removeobjects, "removeobjects", with({}, count, boxes));
}
extern "C" t_zek_err jpatchercontroller_newlines(t_jpatchercontroller *x, long count, t_atom *lines) {
  return send(x, m_newlines, "newlines", with({}, count, lines));
}
extern "C" t_zek_err jpatchercontroller_removelines(t_jpatchercontroller *x, long count, t_atom *lines) {
  return send(x, m_removelines, "removelines", with({}, count, lines));
}
extern "C" t_zek_err jpatchercontroller_completeconnection(t_jpatchercontroller *x, t_object *line, t_object *box,
                                                           long inlet) {
  return send(x, m_completeconnection, "completeconnection", {A_obj(line), A_obj(box), A_long(inlet)});
}
extern "C" t_zek_err jpatchercontroller_setattr(t_jpatchercontroller *x, t_symbol *attr, long n, t_atom *values,
                                                long count, t_atom *objects) {
  // The inner call appends the values and the outer one the targets, which gives the order
  // m_setattr parses: attribute, n, values, objects.
  return send(x, m_setattr, "setattr", with(with({A_sym(attr), A_long(n)}, n, values), count, objects));
}
extern "C" t_zek_err jpatchercontroller_setpatcherattr(t_jpatchercontroller *x, t_symbol *attr, long n,
                                                       t_atom *values) {
  return send(x, m_setpatcherattr, "setpatcherattr", with({A_sym(attr), A_long(n)}, n, values));
}
extern "C" t_zek_err jpatchercontroller_setzorder(t_jpatchercontroller *x, long count, t_atom *pairs) {
  return send(x, m_setzorder, "setzorder", with({}, count, pairs));
}
// Function form for operations whose message is nothing but a list of boxes. The handler and the
// name are passed separately, since the exported name can differ from the message, as with
// hideobjects and hide.
#define JPC_BOXES_OP(fn, m, name)                                                      \
  extern "C" t_zek_err fn(t_jpatchercontroller *x, long count, t_atom *boxes) {        \
    return send(x, m, name, with({}, count, boxes));                                   \
  }
JPC_BOXES_OP(jpatchercontroller_bringtofront, m_bringtofront, "bringtofront")
JPC_BOXES_OP(jpatchercontroller_sendtoback, m_sendtoback, "sendtoback")
JPC_BOXES_OP(jpatchercontroller_bringforward, m_bringforward, "bringforward")
JPC_BOXES_OP(jpatchercontroller_sendbackward, m_sendbackward, "sendbackward")
JPC_BOXES_OP(jpatchercontroller_includebg, m_includebg, "includebg")
JPC_BOXES_OP(jpatchercontroller_excludebg, m_excludebg, "excludebg")
JPC_BOXES_OP(jpatchercontroller_hideobjects, m_hide, "hide")
JPC_BOXES_OP(jpatchercontroller_showobjects, m_show, "show")
JPC_BOXES_OP(jpatchercontroller_ignoreclick, m_ignoreclick, "ignoreclick")
JPC_BOXES_OP(jpatchercontroller_respondtoclick, m_respondtoclick, "respondtoclick")
JPC_BOXES_OP(jpatchercontroller_addtopresentation, m_addtopresentation, "addtopresentation")
JPC_BOXES_OP(jpatchercontroller_removefrompresentation, m_removefrompresentation, "removefrompresentation")
JPC_BOXES_OP(jpatchercontroller_setdefaults, m_setdefaults, "setdefaults")
#undef JPC_BOXES_OP

extern "C" t_zek_err jpatchercontroller_alignboxes(t_jpatchercontroller *x, t_symbol *layer, long count,
                                                   t_atom *boxes) {
  return send(x, m_alignboxes, "alignboxes", with({A_sym(layer)}, count, boxes));
}
extern "C" t_zek_err jpatchercontroller_fixwidth(t_jpatchercontroller *x, t_object *view, long count, t_atom *boxes) {
  return send(x, m_fixwidth, "fixwidth", with({A_obj(view)}, count, boxes));
}
extern "C" t_zek_err jpatchercontroller_route(t_jpatchercontroller *x, long count, t_atom *lines) {
  return send(x, m_route, "route", with({}, count, lines));
}
extern "C" t_zek_err jpatchercontroller_alignlines(t_jpatchercontroller *x, long count, t_atom *lines) {
  return send(x, m_alignlines, "alignlines", with({}, count, lines));
}

// Straightens cords between the chosen boxes by shifting one end sideways until outlet and inlet
// centres line up. It has no message form, and the patching rect is used whatever layer is on
// view.
extern "C" t_zek_err jpatchercontroller_alignconnections(t_jpatchercontroller *x, long count, t_atom *av) {
  if (!x) return -1;
  t_jpatcher *p = patcher_of(x);
  std::vector<t_jbox *> boxes = boxes_from(x, count, av);
  // marked holds the boxes that have served as the fixed end of a cord. They must not move later,
  // or the cords already lined up against them would go crooked again.
  std::unordered_set<t_jbox *> chosen(boxes.begin(), boxes.end()), marked;
  bool open = false;
  for (t_jpatchline *l : zek_patcher::items<t_jpatchline>(p->lines)) {
    // A cord counts only if both its boxes are chosen and it uses the first inlet or the first
    // outlet; one from outlet 1 to inlet 2 is passed over.
    if (!chosen.count(l->box1) || !chosen.count(l->box2) || (l->inletnum != 0 && l->outletnum != 0)) continue;
    t_rect out, in;
    jbox_ioplacement(l->box1, nullptr, l->outletnum, &out, nullptr, 1);
    jbox_ioplacement(l->box2, nullptr, l->inletnum, &in, nullptr, 0);
    // Port rects are relative to their box, so the box position is added. With an outlet at 100 +
    // 2 and width 8 the centre is 106; with an inlet at 50 + 1 and width 8 it is 55. dx is then
    // 51, and the receiving box moves from 50 to 101.
    double dx = (l->box1->b_patching_rect.x + out.x + out.width / 2) - (l->box2->b_patching_rect.x + in.x + in.width / 2);
    t_jbox *moved = nullptr;
    // On a first inlet the receiving box moves and the sender is fixed, even if the cord also
    // leaves a first outlet. Otherwise the sender moves, and dx changes sign because it was
    // measured from the receiver.
    if (l->inletnum == 0) {
      if (marked.count(l->box2)) continue;
      marked.insert(l->box1);
      moved = l->box2;
    } else {
      if (marked.count(l->box1)) continue;
      marked.insert(l->box2);
      moved = l->box1;
      dx = -dx;
    }
    // Opened at the first actual move, so a selection with no suitable cords leaves no empty
    // transaction behind.
    if (!open) {
      jpatchercontroller_begintransaction_command(x, S("lineupconnections"));
      open = true;
    }
    t_rect r = moved->b_patching_rect;
    r.x += dx;
    set_rect_recorded(x, S("patching_rect"), moved, r);
  }
  if (open) jpatchercontroller_endtransaction(x);
  return 0;
}

extern "C" t_zek_err jpatchercontroller_removesegment(t_jpatchercontroller *x, t_object *line, long index) {
  if (!x || !zek_patcher::is_line(line)) return -1;
  return in_transaction(x, localized("removesegment"), [&] {
    save_midpoints(x, (t_jpatchline *)line);
    return jpatchline_removesegment((t_jpatchline *)line, index);
  });
}

extern "C" t_zek_err jpatchercontroller_savelinemidpoints(t_jpatchercontroller *x, long count, t_atom *lines) {
  if (!x) return -1;
  /* left open: the view closes it when the mouse is released */
  jpatchercontroller_begintransaction(x, localized("movelines").c_str());
  // The transaction is opened even if no cord is found, so the caller owes one matching end call
  // whenever the controller is not null.
  for (t_jpatchline *l : lines_from(x, count, lines)) save_midpoints(x, l);
  return 0;
}

extern "C" t_zek_err jpatchercontroller_movesegment(t_jpatchercontroller *x, t_object *line, long rec, long index,
                                                    double dx, double dy) {
  if (!x || !zek_patcher::is_line(line)) return -1;
  // A nonzero rec belongs to the first step of a drag: it stores the midpoints and leaves a
  // transaction open. Later steps pass 0, otherwise each would open one more and save an
  // intermediate shape.
  if (rec) {
    t_atom a = A_obj(line);
    jpatchercontroller_savelinemidpoints(x, 1, &a);
  }
  t_atom av[3] = {A_long(index), A_float(dx), A_float(dy)};
  /* the cord's method answers through a result atom and is refused without one */
  t_atom rv;
  return object_method_typed(line, S("movesegment"), 3, av, &rv);
}

extern "C" t_zek_err jpatchercontroller_movelines(t_jpatchercontroller *x, long rec, long count, t_atom *lines,
                                                  double dx, double dy) {
  if (!x) return -1;
  // The same scheme as in movesegment: rec marks the first step, and the transaction it opens
  // outlives this call. The offsets themselves are applied straight to the cords, without further
  // records.
  if (rec) jpatchercontroller_savelinemidpoints(x, count, lines);
  for (t_jpatchline *l : lines_from(x, count, lines)) jpatchline_offsetmidpoints(l, dx, dy);
  return 0;
}

// Writes one setattr record per object, holding the current value, and must therefore be called
// before the attribute changes. With hidden at 0 the record reads: hidden, 1, 0, moniker. Objects
// whose value can't be read or that have no moniker are skipped, and the result is still 0.
extern "C" t_zek_err jpatchercontroller_saveattr(t_jpatchercontroller *x, t_jundo_commandgroup *group, long count,
                                                 t_atom *objects, t_symbol *attr) {
  if (!x || !objects || !attr || count < 1) return -1;
  for (long i = 0; i < count; i++) {
    t_object *o = object_of_atom(x, objects + i);
    if (!o) continue;
    long n = 0;
    t_atom *v = nullptr;
    if (object_attr_getvalueof(o, attr, &n, &v)) continue;
    t_dictionary *m = jpatcher_monikerforobject(patcher_of(x), o);
    if (!m) {
      sysmem_freeptr(v);
      continue;
    }
    // The values are copied into rec, so v can be released after recording. The moniker goes last,
    // where m_setattr expects its targets.
    std::vector<t_atom> rec = with(with({A_sym(attr), A_long(n)}, n, v), 0, nullptr);
    rec.push_back(A_obj(m));
    record_into(x, group, nullptr, S("setattr"), (long)rec.size(), rec.data());
    sysmem_freeptr(v);
  }
  return 0;
}

extern "C" t_zek_err jpatchercontroller_savepatcherattr(t_jpatchercontroller *x, t_jundo_commandgroup *group,
                                                        t_symbol *attr) {
  if (!x || !attr) return -1;
  long n = 0;
  t_atom *v = nullptr;
  // Unlike saveattr, which skips what it can't read, an unreadable attribute is reported as -1
  // here, since there is just one target.
  if (object_attr_getvalueof(x->patcher, attr, &n, &v)) return -1;
  std::vector<t_atom> rec = with({A_sym(attr), A_long(n)}, n, v);
  sysmem_freeptr(v);
  return record_into(x, group, nullptr, S("setpatcherattr"), (long)rec.size(), rec.data());
}

// Looks for a free place for the boxes by sliding a test area along x, and moves them as one block
// at the end, so their spacing is kept. y is never changed, and boxes that already have room stay
// where they are.
extern "C" t_zek_err jpatchercontroller_movetoavoidcollision(t_jpatchercontroller *x, long count, t_atom *boxes,
                                                             t_object *view) {
  if (!x) return -1;
  t_jpatcher *p = patcher_of(x);
  std::vector<t_jbox *> moving = boxes_from(x, count, boxes);
  t_symbol *layer = view_layer(view);
  t_rect span;
  if (!box_span(p, layer, moving, &span)) return 0;
  std::unordered_set<t_jbox *> mine(moving.begin(), moving.end());
  // Adds a margin of 3 on each side, so near neighbours also count as collisions in the first
  // round.
  t_rect test = {span.x - 3, span.y - 3, span.width + 6, span.height + 6};
  double dx = 0;
  for (;;) {
    std::vector<t_jbox *> hit;
    for (t_jbox *b : zek_patcher::items<t_jbox>(p->boxes)) {
      t_rect r;
      if (mine.count(b) || jbox_get_rect_for_sym((t_object *)b, layer, &r)) continue;
      // Strict comparisons: boxes that only share an edge do not overlap. The loop depends on
      // this, since it next places the test area exactly at the right edge of what it hit.
      if (test.x < r.x + r.width && r.x < test.x + test.width && test.y < r.y + r.height && r.y < test.y + test.height)
        hit.push_back(b);
    }
    if (hit.empty()) break;
    t_rect hs;
    box_span(p, layer, hit, &hs);
    // Jumps past everything hit in this round. With the boxes at x = 100 and an obstacle from 120
    // to 180, the test area moves to 180 and dx becomes 80. Each obstacle's right edge lies beyond
    // the old test.x, so the area advances every round and the loop ends.
    test.x = hs.x + hs.width;
    dx = test.x - span.x;
    // Past 500 units the search is given up and the boxes are left in place. The result is 0 here
    // as well, so callers can't tell this from a successful search.
    if (dx > 500) return 0;
  }
  if (dx != 0) {
    std::vector<t_atom> bav = atoms_of(moving);
    // Uses the recorded move, so the shift can be undone, and joins the caller's transaction if
    // one is open.
    jpatchercontroller_moveboxes(x, layer, dx, 0, (long)bav.size(), bav.data());
  }
  return 0;
}

extern "C" t_zek_err jpatchercontroller_adddependency(t_jpatchercontroller *x, t_symbol *name, t_fourcc type) {
  return send(x, m_adddependency, "adddependency", {A_sym(name), A_long((long)type)});
}
extern "C" t_zek_err jpatchercontroller_removedependency(t_jpatchercontroller *x, t_symbol *name, t_fourcc type) {
  return send(x, m_removedependency, "removedependency", {A_sym(name), A_long((long)type)});
}
extern "C" t_zek_err jpatchercontroller_setdependency(t_jpatchercontroller *x, t_symbol *oldname, t_fourcc oldtype,
                                                      t_symbol *newname, t_fourcc newtype) {
  return send(x, m_setdependency, "setdependency",
              {A_sym(oldname), A_long((long)oldtype), A_sym(newname), A_long((long)newtype)});
}
extern "C" t_zek_err jpatchercontroller_cleardependencies(t_jpatchercontroller *x) {
  if (!x) return -1;
  t_dictionary *saved = dictionary_new();
  // Nothing is cleared unless the snapshot succeeded. Until dep_record takes the dictionary it
  // belongs to this function, which is why the failure path frees it.
  if (jpatcher_savedependencies(patcher_of(x), saved)) {
    object_free(saved);
    return -1;
  }
  t_atom rec = A_obj(saved);
  // Recorded before the list is emptied, with restoredependencies as the reverse; that handler
  // takes its own snapshot of the empty list, which makes redo clear it again.
  dep_record(x, "cleardependencies", "Restore Dependencies", "restoredependencies", 1, &rec);
  jpatcher_cleardependencies(patcher_of(x));
  return 0;
}
extern "C" t_zek_err jpatchercontroller_setdependencyat(t_jpatchercontroller *x, long index, t_symbol *name,
                                                        t_fourcc type) {
  t_symbol *old = nullptr;
  t_fourcc oldtype = 0;
  // Turns the position into the name and type stored there and continues with the ordinary
  // message, so undo records hold names and not indexes, which shift as entries come and go. An
  // index with no entry gives -1.
  if (!x || jpatcher_getdependencyat(patcher_of(x), index, &old, &oldtype)) return -1;
  return jpatchercontroller_setdependency(x, old, oldtype, name, type);
}
extern "C" t_zek_err jpatchercontroller_removedependencyat(t_jpatchercontroller *x, long index) {
  t_symbol *old = nullptr;
  t_fourcc oldtype = 0;
  if (!x || jpatcher_getdependencyat(patcher_of(x), index, &old, &oldtype)) return -1;
  return jpatchercontroller_removedependency(x, old, oldtype);
}
