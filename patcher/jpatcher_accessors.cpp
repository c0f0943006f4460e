/* The patcher's computed attributes and their setters, the messages that
   read or set one property, the class-wide grid and placeholder colour,
   grid snapping and the small accessors other modules call.  Values that
   a view shows (rect, presentation, zoom) read through the first view
   when there is one.  jpatcher_accessors_addattrs installs the getters and
   setters on the class's attributes.  Main thread. */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "patcher/records/jpatcher_record.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_jpatchline.h"

namespace {

// Attribute messages arrive as atom lists: each getter fetches one value and hands it to an output
// helper, and most setters check the atom count, convert the atoms and then either store the field
// or call the shared setter for that property. Many changes end in a named notification through
// jpatcher_patchernotify, so that listeners can react. Rect, zoom and presentation live in two
// places, the views while some are open and the patcher's own fields otherwise, and first_view
// decides which one is used. Grid snapping, path building and the climb through parent patchers
// serve both the getters and outside callers.
t_symbol *S(const char *s) { return gensym(s); }
using zek_patcher::attr_out;
using zek_patcher::attr_out_long;
using zek_patcher::attr_out_obj;
using zek_patcher::attr_out_sym;
using zek_patcher::is_patcher;
using zek_patcher::items;

/* class-wide values */
t_jrgba s_boguscolor = {0.73, 0.62, 0.52, 0.35};
// Width and height used as the class-wide default grid. Each patcher keeps its own gridsize, and
// changing these values here does not touch it.
double s_defaultgrid[2] = {15, 15};

// Null covers three cases: no patcher, no view list and an empty list. Callers take null to mean
// that the patcher's own stored fields hold the value.
t_object *first_view(t_jpatcher *x) {
  return x && x->views && linklist_getsize(x->views) > 0 ? (t_object *)linklist_getindex(x->views, 0) : nullptr;
}

void announce(t_jpatcher *x, const char *what) { jpatcher_patchernotify(x, S(what)); }

// attr_out must provide room for n atoms before the loop writes through *av, so a failure there
// returns -1 with no atom written.
t_zek_err out_floats(const double *v, long n, long *ac, t_atom **av) {
  if (!attr_out(ac, av, n)) return -1;
  for (long i = 0; i < n; i++) atom_setfloat(*av + i, v[i]);
  return 0;
}
t_zek_err out_colour(const t_jrgba &c, long *ac, t_atom **av) {
  double v[4] = {c.red, c.green, c.blue, c.alpha};
  return out_floats(v, 4, ac, av);
}
// False means that no atoms came and *c is unchanged, which lets a setter return -1 before it
// announces anything.
bool read_colour(long ac, t_atom *av, t_jrgba *c) {
  if (ac < 1 || !av) return false;
  atomstojrgba(ac, av, c);
  return true;
}

// Only a negative x->path is turned into a full path here. Zero, a positive number or a failed
// conversion gives the empty symbol, never null, so callers may read s_name directly. A null file
// asks for the folder with an empty file name.
t_symbol *folder_path(t_jpatcher *x, const char *file) {
  char path[4096] = {0};
  if (x->path >= 0 || path_topathname((short)x->path, file ? file : "", path) != 0) return S("");
  return S(path);
}

}  // namespace

/* ---- getters ---- */

extern "C" t_zek_err jpatcher_attrgetnumwindowviews(t_jpatcher *x, void *, long *ac, t_atom **av) {
  return attr_out_long(jpatcher_getnumwindowviews(x), ac, av);
}
extern "C" t_zek_err jpatcher_attrgetfilepath(t_jpatcher *x, void *, long *ac, t_atom **av) {
  return attr_out_sym(jpatcher_getfilepath(x), ac, av);
}
// A subpatcher without a path of its own reports the nearest ancestor's. For example, if a patcher
// two levels down has no path and neither does its parent, the loop climbs through the owning
// boxes and returns the top patcher's path.
extern "C" t_zek_err jpatcher_attrgetsavefilepath(t_jpatcher *x, void *, long *ac, t_atom **av) {
  t_jpatcher *p = x;
  t_symbol *path = S("");
  // The bound of 4096 steps ends the climb even if the parent links should form a ring.
  for (int guard = 0; p && guard < 4096; guard++) {
    path = jpatcher_getfilepath(p);
    // Stop at the first path that is not empty, or at a patcher that sits in no box and so has no
    // parent to ask.
    if (path->s_name[0] || !p->box) break;
    t_object *parent = jbox_get_patcher(p->box);
    p = is_patcher(parent) ? (t_jpatcher *)parent : nullptr;
  }
  return attr_out_sym(path, ac, av);
}
extern "C" t_zek_err jpatcher_attrgetpathname(t_jpatcher *x, void *, long *ac, t_atom **av) {
  return attr_out_sym(jpatcher_getpathname(x), ac, av);
}
extern "C" t_zek_err jpatcher_attrgetfilename(t_jpatcher *x, void *, long *ac, t_atom **av) {
  return attr_out_sym(jpatcher_getfilename(x), ac, av);
}
extern "C" t_zek_err jpatcher_attrgetrect(t_jpatcher *x, void *, long *ac, t_atom **av) {
  t_rect r;
  jpatcher_getrect(x, &r);
  double v[4] = {r.x, r.y, r.width, r.height};
  return out_floats(v, 4, ac, av);
}
extern "C" t_zek_err jpatcher_attrgetpresentation(t_jpatcher *x, void *, long *ac, t_atom **av) {
  return attr_out_long(jpatcher_getpresentation(x), ac, av);
}
extern "C" t_zek_err jpatcher_attrgetzoomfactor(t_jpatcher *x, void *, long *ac, t_atom **av) {
  double z = jpatcher_getzoomfactor(x);
  return out_floats(&z, 1, ac, av);
}
extern "C" t_zek_err jpatcher_attrgetnoedit(t_jpatcher *x, void *, long *ac, t_atom **av) {
  // An abstraction counts as not editable unless allowmod is set. With abstraction 1, allowmod 0
  // and noedit 0 the answer is 1; with allowmod 1 it becomes 0. A set noedit gives 1 whatever the
  // other two hold.
  return attr_out_long(x->noedit || (x->abstraction && !x->allowmod) ? 1 : 0, ac, av);
}
extern "C" t_zek_err jpatcher_attrgetdirty(t_jpatcher *x, void *, long *ac, t_atom **av) {
  return attr_out_long(jpatcher_getdirty(x), ac, av);
}
// The patcher argument is ignored because the colour belongs to the class: every patcher reports
// the same value.
extern "C" t_zek_err jpatcher_attrgetboguscolor(t_jpatcher *, void *, long *ac, t_atom **av) {
  return out_colour(s_boguscolor, ac, av);
}
extern "C" t_zek_err jpatcher_attrgetparentclass(t_jpatcher *x, void *, long *ac, t_atom **av) {
  /* without a parent the reader gets the empty symbol */
  return attr_out_sym(jpatcher_getparentclass(x), ac, av);
}

/* ---- setters ---- */

extern "C" t_zek_err jpatcher_attrsetdirty(t_jpatcher *, void *, long, t_atom *) { return 0; }

/* Attribute messages cannot lock a patcher: jpatcher_set_locked does. */
extern "C" t_zek_err jpatcher_attrsetlocked(t_jpatcher *, void *, long ac, t_atom *av) {
  if (ac > 0 && av) (void)atom_getlong(av);
  return 0;
}
extern "C" t_zek_err jpatcher_attrsetpresentation(t_jpatcher *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  jpatcher_setpresentation(x, atom_getlong(av));
  return 0;
}
// A message without a value is accepted and changes nothing, whereas the scrollbar setters below
// return -1 in that case.
extern "C" t_zek_err jpatcher_attrsetopeninpresentation(t_jpatcher *x, void *, long ac, t_atom *av) {
  if (ac && av) {
    x->openinpresentation = (char)atom_getlong(av);
    announce(x, "redraw");
  }
  return 0;
}
// The number is stored as given, not reduced to 0 or 1, and the notification goes out even when
// the value is the same as before.
extern "C" t_zek_err jpatcher_attrsetenablehscroll(t_jpatcher *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  x->enablehscroll = (char)atom_getlong(av);
  announce(x, "enablehscroll");
  return 0;
}
extern "C" t_zek_err jpatcher_attrsetenablevscroll(t_jpatcher *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  x->enablevscroll = (char)atom_getlong(av);
  announce(x, "enablevscroll");
  return 0;
}
extern "C" t_zek_err jpatcher_attrsettoolbarvisible(t_jpatcher *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  x->toolbarvisible = (char)atom_getlong(av);
  return 0;
}
extern "C" t_zek_err jpatcher_attrsettoolbarid(t_jpatcher *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  t_symbol *s = atom_getsym(av);
  // Symbols are interned, so comparing pointers compares the text. Setting the same toolbar again
  // sends no notification.
  if (s != x->toolbarid) {
    x->toolbarid = s;
    announce(x, "toolbarid");
  }
  return 0;
}
extern "C" t_zek_err jpatcher_attrsetgridsize(t_jpatcher *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  // Fractions are dropped before the size is applied, and a single number sets both axes. A
  // message of 24.9 gives 24 by 24, while 0.8 becomes 0, which jpatcher_setgridsize then ignores.
  double w = std::trunc((float)atom_getfloat(av));
  double h = ac > 1 ? std::trunc((float)atom_getfloat(av + 1)) : w;
  jpatcher_setgridsize(x, w, h);
  return 0;
}
extern "C" t_zek_err jpatcher_attrsetbgcolor(t_jpatcher *x, void *, long ac, t_atom *av) {
  // Components that are not sent keep these defaults, so a lone 0.5 gives red 0.5, green 0, blue 0
  // and alpha 1. A message with no atoms sets opaque black and still returns 0.
  float v[4] = {0, 0, 0, 1};
  for (long i = 0; i < ac && i < 4 && av; i++) v[i] = (float)atom_getfloat(av + i);
  jpatcher_setbgcolor(x, v[0], v[1], v[2], v[3]);
  return 0;
}

namespace {
// The field may belong to the patcher or be the class-wide colour. It is written before the
// notification, so a listener that reads it back sees the new value. A null name stores the colour
// silently.
t_zek_err set_colour(t_jpatcher *x, t_jrgba *field, long ac, t_atom *av, const char *what) {
  if (!read_colour(ac, av, field)) return -1;
  if (what) announce(x, what);
  return 0;
}
}  // namespace

extern "C" t_zek_err jpatcher_attrseteditingbgcolor(t_jpatcher *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  atoms_to_jrgba(ac, av, &x->editing_bgcolor);
  // This shares the notification name used by jpatcher_setbgcolor, so listeners cannot tell from
  // the name which of the two background colours changed.
  announce(x, "bgcolor");
  return 0;
}
extern "C" t_zek_err jpatcher_attrseteditframecolor(t_jpatcher *x, void *, long ac, t_atom *av) {
  return set_colour(x, &x->edit_framecolor, ac, av, "redraw");
}
extern "C" t_zek_err jpatcher_attrsetiocolor_locked(t_jpatcher *x, void *, long ac, t_atom *av) {
  return set_colour(x, &x->locked_iocolor, ac, av, "redraw");
}
extern "C" t_zek_err jpatcher_attrsetiocolor_unlocked(t_jpatcher *x, void *, long ac, t_atom *av) {
  return set_colour(x, &x->unlocked_iocolor, ac, av, "redraw");
}
// The new colour applies to all patchers at their next read, but the redraw notification is sent
// through x alone.
extern "C" t_zek_err jpatcher_attrsetboguscolor(t_jpatcher *x, void *, long ac, t_atom *av) {
  return set_colour(x, &s_boguscolor, ac, av, "redraw");
}
namespace {
// The three default cord colours do not send a named notification. They call jpatcher_updatelines
// once the field holds the new colour.
t_zek_err set_cord_colour(t_jpatcher *x, t_jrgba *field, long ac, t_atom *av) {
  if (!read_colour(ac, av, field)) return -1;
  jpatcher_updatelines(x);
  return 0;
}
}  // namespace
extern "C" t_zek_err jpatcher_attrsetdefaultplcolor(t_jpatcher *x, void *, long ac, t_atom *av) {
  return set_cord_colour(x, &x->default_plcolor, ac, av);
}
extern "C" t_zek_err jpatcher_attrsetdefaultsigplcolor(t_jpatcher *x, void *, long ac, t_atom *av) {
  return set_cord_colour(x, &x->default_sigplcolor, ac, av);
}
extern "C" t_zek_err jpatcher_attrsetdefaultmatrixplcolor(t_jpatcher *x, void *, long ac, t_atom *av) {
  return set_cord_colour(x, &x->default_matrixplcolor, ac, av);
}
extern "C" t_zek_err jpatcher_attrsetdevicewidth(t_jpatcher *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  x->devicewidth = (float)atom_getfloat(av);
  announce(x, "redraw");
  return 0;
}
extern "C" t_zek_err jpatcher_attrsetopenrect(t_jpatcher *x, void *, long ac, t_atom *av) {
  // All four numbers are required. A shorter list is refused whole, so the rectangle is never left
  // half changed.
  if (ac < 4 || !av) return -1;
  jpatcher_setopenrect(x, (float)atom_getfloat(av), (float)atom_getfloat(av + 1), (float)atom_getfloat(av + 2),
                       (float)atom_getfloat(av + 3));
  return 0;
}
extern "C" t_zek_err jpatcher_attrsetbglocked(t_jpatcher *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  jpatcher_setbglocked(x, atom_getlong(av));
  return 0;
}
extern "C" t_zek_err jpatcher_attrsetrect(t_jpatcher *x, void *, long ac, t_atom *av) {
  if (ac < 4 || !av) return -1;
  // The result of jpatcher_setrect is passed on, so an error from the view reaches the sender of
  // the message.
  return jpatcher_setrect(x, (float)atom_getfloat(av), (float)atom_getfloat(av + 1), (float)atom_getfloat(av + 2),
                          (float)atom_getfloat(av + 3));
}
extern "C" t_zek_err jpatcher_attrsetzoomfactor(t_jpatcher *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  jpatcher_setzoomfactor(x, (float)atom_getfloat(av));
  return 0;
}
extern "C" t_zek_err jpatcher_attrsetnoedit(t_jpatcher *x, void *, long ac, t_atom *av) {
  // The message works in one direction only: a nonzero value turns editing off, while 0 is refused
  // with -1 and leaves the patcher as it was.
  if (ac < 1 || !av || atom_getlong(av) == 0) return -1;
  jpatcher_noedit(x);
  return 0;
}

/* ---- installing them ---- */

extern "C" void jpatcher_accessors_addattrs(t_class *c) {
  // A null get or set means that the attribute keeps whatever accessor it already has on that
  // side.
  struct Accessor {
    const char *name;
    method get, set;
  };
// The accessors are cast to the generic method type so that getters and setters fit one table. The
// macro is undefined again right after the table.
#define G(f) ((method)(f))
  const Accessor table[] = {
      {"numwindowviews", G(jpatcher_attrgetnumwindowviews), nullptr},
      {"filename", G(jpatcher_attrgetfilename), nullptr},
      {"zoomfactor", G(jpatcher_attrgetzoomfactor), G(jpatcher_attrsetzoomfactor)},
      {"noedit", G(jpatcher_attrgetnoedit), G(jpatcher_attrsetnoedit)},
      {"boguscolor", G(jpatcher_attrgetboguscolor), G(jpatcher_attrsetboguscolor)},
      {"parentclass", G(jpatcher_attrgetparentclass), nullptr},
      {"openinpresentation", nullptr, G(jpatcher_attrsetopeninpresentation)},
      {"enablehscroll", nullptr, G(jpatcher_attrsetenablehscroll)},
      {"enablevscroll", nullptr, G(jpatcher_attrsetenablevscroll)},
      {"toolbarvisible", nullptr, G(jpatcher_attrsettoolbarvisible)},
      {"toolbarid", nullptr, G(jpatcher_attrsettoolbarid)},
      {"gridsize", nullptr, G(jpatcher_attrsetgridsize)},
      {"bgcolor", nullptr, G(jpatcher_attrsetbgcolor)},
      {"editing_bgcolor", nullptr, G(jpatcher_attrseteditingbgcolor)},
      {"edit_framecolor", nullptr, G(jpatcher_attrseteditframecolor)},
      {"locked_iocolor", nullptr, G(jpatcher_attrsetiocolor_locked)},
      {"unlocked_iocolor", nullptr, G(jpatcher_attrsetiocolor_unlocked)},
      {"default_plcolor", nullptr, G(jpatcher_attrsetdefaultplcolor)},
      {"default_sigplcolor", nullptr, G(jpatcher_attrsetdefaultsigplcolor)},
      {"default_matrixplcolor", nullptr, G(jpatcher_attrsetdefaultmatrixplcolor)},
      {"devicewidth", nullptr, G(jpatcher_attrsetdevicewidth)},
      {"openrect", nullptr, G(jpatcher_attrsetopenrect)},
      {"bglocked", nullptr, G(jpatcher_attrsetbglocked)},
      {"globalpatchername", nullptr, G(jpatcher_attrsetglobalpatchername)},
      {"collective", nullptr, G(jpatcher_attrsetcollective)},
  };
#undef G
  for (const Accessor &a : table) {
    t_attr *attr = (t_attr *)class_attr_get(c, S(a.name));
    // A name that the class does not have is skipped without an error. The attributes must
    // therefore be added to the class before this function runs, or their accessors are not
    // installed.
    if (!attr) continue;
    if (a.get) attr->get = a.get;
    if (a.set) attr->set = a.set;
  }
}

/* ---- view-shown values ---- */

extern "C" t_zek_err jpatcher_setrect(t_jpatcher *x, double left, double top, double width, double height) {
  if (!x) return -1;
  t_rect r = {left, top, width, height};
  // With a view open, only the first view is moved, and defrect keeps its former value. The stored
  // rectangle is written only when there is no view.
  if (t_object *v = first_view(x)) return patcherview_set_rect(v, &r);
  x->defrect[0] = left;
  x->defrect[1] = top;
  x->defrect[2] = width;
  x->defrect[3] = height;
  return 0;
}
extern "C" t_zek_err jpatcher_getrect(t_jpatcher *x, t_rect *out) {
  if (!x || !out) return -1;
  // This uses the same choice of source as jpatcher_setrect, so a value set without a view is read
  // back from defrect as long as no view opens.
  if (t_object *v = first_view(x)) return patcherview_get_rect(v, out);
  *out = {x->defrect[0], x->defrect[1], x->defrect[2], x->defrect[3]};
  return 0;
}
extern "C" void jpatcher_setzoomfactor(t_jpatcher *x, double factor) {
  if (!x) return;
  // Every view gets the new factor, although jpatcher_getzoomfactor reads only the first. The
  // stored zoomfactor is left alone while views exist.
  if (first_view(x)) {
    for (t_object *v : items<t_object>(x->views)) patcherview_set_zoomfactor(v, factor);
  } else {
    x->zoomfactor = factor;
  }
}
extern "C" double jpatcher_getzoomfactor(t_jpatcher *x) {
  if (!x) return 1;
  // A null patcher answers 1, the neutral zoom, so a caller can multiply by the result without a
  // check.
  if (t_object *v = first_view(x)) return patcherview_get_zoomfactor(v);
  return x->zoomfactor;
}
extern "C" void jpatcher_setpresentation(t_jpatcher *x, long value) {
  if (!x) return;
  if (first_view(x)) {
    // The value is reduced to 0 or 1 on both branches, so a message of 5 reaches the views and the
    // stored field alike as 1.
    for (t_object *v : items<t_object>(x->views)) patcherview_set_presentation(v, value != 0);
  } else {
    x->presentation = value != 0;
  }
}
extern "C" long jpatcher_getpresentation(t_jpatcher *x) {
  if (!x) return 0;
  if (t_object *v = first_view(x)) return patcherview_get_presentation(v);
  return x->presentation;
}

/* ---- grid ---- */

extern "C" void jpatcher_setgridsize(t_jpatcher *x, double width, double height) {
  if (!x || (width == x->gridsize[0] && height == x->gridsize[1])) return;
  bool changed = false;
  // Each axis is judged separately, and a size of 1 or less is ignored. From a 15 by 15 grid, a
  // request for 0.5 by 20 leaves the width at 15 and sets the height to 20.
  if (width > 1 && width != x->gridsize[0]) {
    x->gridsize[0] = width;
    changed = true;
  }
  if (height > 1 && height != x->gridsize[1]) {
    x->gridsize[1] = height;
    changed = true;
  }
  // One notification covers both axes, and none is sent when neither size was accepted.
  if (changed) announce(x, "snaptogrid");
}
extern "C" void jpatcher_snaptogrid_notify(t_jpatcher *x) {
  if (x) announce(x, "snaptogrid");
}
extern "C" void jpatcher_setdefaultgridsize(double width, double height) {
  // The limit is the same as for a single patcher: a size must be above 1, otherwise that axis
  // keeps its old default.
  if (width > 1) s_defaultgrid[0] = width;
  if (height > 1) s_defaultgrid[1] = height;
}
extern "C" void jpatcher_getdefaultgridsize(double *width, double *height) {
  // Either pointer may be null when the caller wants only the other size.
  if (width) *width = s_defaultgrid[0];
  if (height) *height = s_defaultgrid[1];
}
namespace {
double snap(double v, double g) {
  // Written as a negated test so that NaN is caught along with zero and negative sizes. The value
  // then comes back unchanged and fmod never gets a zero divisor.
  if (!(g > 0)) return v;
  // Half a grid step is added away from zero, then the remainder is cut off, which rounds to the
  // nearest line on both sides of zero. With g 15, 22 becomes 29.5 and gives 15, 23 becomes 30.5
  // and gives 30, and -8 becomes -15.5 and gives -15. Without the split by sign, negative values
  // would round wrongly, because fmod keeps the sign of its first argument.
  double t = v > 0 ? v + 0.5 * g : v - 0.5 * g;
  return t - std::fmod(t, g);
}
}  // namespace
// The point is changed in place, each axis by its own grid size, and either pointer may be null.
extern "C" void jpatcher_snappointtogrid(t_jpatcher *x, double *px, double *py) {
  if (!x) return;
  if (px) *px = snap(*px, x->gridsize[0]);
  if (py) *py = snap(*py, x->gridsize[1]);
}

/* ---- colours, lock, rects ---- */

extern "C" void jpatcher_setbgcolor(t_jpatcher *x, double red, double green, double blue, double alpha) {
  if (!x) return;
  x->bgcolor = {red, green, blue, alpha};
  announce(x, "bgcolor");
}
extern "C" void jpatcher_brgba(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  if (!x) return;
  atomstojrgba(ac, av, &x->bgcolor);
  // This path asks for a redraw directly and does not send the "bgcolor" notification that
  // jpatcher_setbgcolor sends.
  jpatcher_redraw(x);
}
extern "C" void jpatcher_brgb(t_jpatcher *x, t_symbol *s, long ac, t_atom *av) {
  if (!x) return;
  t_atom c[4];
  // Components run from 0 to 255 and are scaled to 0 to 1, with missing ones taken as 0. The list
  // 255 128 gives red 1, green about 0.502 and blue 0; alpha is then fixed at 1.
  for (long i = 0; i < 3; i++) atom_setfloat(c + i, i < ac && av ? (double)atom_getlong(av + i) / 255.0 : 0);
  atom_setfloat(c + 3, 1);
  jpatcher_brgba(x, s, 4, c);
}
extern "C" void jpatcher_setbglocked(t_jpatcher *x, long value) {
  if (!x) return;
  x->bglocked = value != 0;
  announce(x, "bglocked");
}
extern "C" void jpatcher_setbglock(t_jpatcher *x, long value) { jpatcher_setbglocked(x, value); }
extern "C" void jpatcher_setopenrect(t_jpatcher *x, double left, double top, double width, double height) {
  if (!x) return;
  x->openrect[0] = left;
  x->openrect[1] = top;
  x->openrect[2] = width;
  x->openrect[3] = height;
  announce(x, "redraw");
}
extern "C" void jpatcher_patcher(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  if (!x) return;
  /* "name" is read-only to attribute messages: the patcher sets its own */
  if (ac > 0 && av) {
    // A null pointer with size 0 asks atom_gettext to allocate the text itself, so this function
    // owns the buffer and must free it.
    char *text = nullptr;
    long size = 0;
    if (atom_gettext(ac, av, &size, &text, 0) == 0 && text) {
      // gensym keeps its own copy of the text, which is why the buffer can be freed on the next
      // line.
      x->name = gensym(text);
      sysmem_freeptr(text);
    }
  }
  // The title notification is sent even when no atoms came and the name stayed the same.
  announce(x, "title");
}

/* ---- small accessors ---- */

extern "C" long jpatcher_getcount(t_jpatcher *x) { return x ? linklist_getsize(x->boxes) : 0; }
namespace {
long count_layer(t_jpatcher *x, int background) {
  long n = 0;
  // Both sides are reduced to true or false first, so any nonzero b_background counts as
  // background. Every box falls into exactly one layer, and the two counts add up to the size of
  // the list.
  for (t_jbox *b : items<t_jbox>(x ? x->boxes : nullptr)) n += (b->b_background != 0) == (background != 0);
  return n;
}
}  // namespace
extern "C" long jpatcher_getfgcount(t_jpatcher *x) { return count_layer(x, 0); }
extern "C" long jpatcher_getbgcount(t_jpatcher *x) { return count_layer(x, 1); }
extern "C" long jpatcher_getnumviews(t_jpatcher *x) { return x ? linklist_getsize(x->views) : 0; }
extern "C" long jpatcher_getnumwindowviews(t_jpatcher *x) {
  long n = 0;
  for (t_object *v : items<t_object>(x ? x->views : nullptr)) {
    t_object *holder = nullptr;
    // The method is looked up before the call because a view may not have it. Such a view leaves
    // holder null and is not counted, nor is a view whose holder is of a class other than jwind.
    if (zgetfn(v, S("getholder"))) object_method(v, S("getholder"), &holder);
    if (holder && object_classname(holder) == S("jwind")) n++;
  }
  return n;
}
extern "C" t_object *jpatcher_getfirstobject(t_jpatcher *x) {
  return x ? (t_object *)linklist_getindex(x->boxes, 0) : nullptr;
}
extern "C" t_object *jpatcher_getlastobject(t_jpatcher *x) {
  void *last = nullptr;
  if (x) linklist_last(x->boxes, &last);
  return (t_object *)last;
}
extern "C" t_object *jpatcher_getfirstline(t_jpatcher *x) {
  return x ? (t_object *)linklist_getindex(x->lines, 0) : nullptr;
}
extern "C" t_object *jpatcher_getfirstview(t_jpatcher *x) { return first_view(x); }
extern "C" t_object *jpatcher_getnthview(t_jpatcher *x, long index) {
  // Negative indexes are turned away here and never reach the list.
  return x && index >= 0 ? (t_object *)linklist_getindex(x->views, index) : nullptr;
}
extern "C" void jpatcher_dumpboxes(t_jpatcher *x) {
  for (t_jbox *b : items<t_jbox>(x ? x->boxes : nullptr)) object_method(b, S("dump"));
}
extern "C" t_symbol *jpatcher_getfilepath(t_jpatcher *x) {
  if (!x) return S("");
  const char *file = x->filename && x->filename->s_name[0] ? x->filename->s_name : nullptr;
  // A negative path number joins folder and file name into a full path. Otherwise the bare file
  // name is returned, or the empty symbol if there is none. A bare name is not empty, so it also
  // ends the climb in jpatcher_attrgetsavefilepath.
  if (x->path < 0) return folder_path(x, file);
  return file ? x->filename : S("");
}
extern "C" t_symbol *jpatcher_getpathname(t_jpatcher *x) { return x ? folder_path(x, nullptr) : S(""); }
extern "C" t_symbol *jpatcher_getfilename(t_jpatcher *x) {
  if (!x) return S("");
  // The file name wins over the title, and the title stands in for a patcher that has no file
  // name.
  if (x->filename && x->filename->s_name[0]) return x->filename;
  return x->title ? x->title : S("");
}
extern "C" t_object *jpatcher_getparentpatcher(t_jpatcher *x) { return jpatcher_get_parentpatcher((t_object *)x); }
extern "C" t_object *jpatcher_gettoppatcher(t_jpatcher *x) { return jpatcher_get_toppatcher((t_object *)x); }
// The search starts with the box that holds x and climbs outward, comparing interned class names
// by pointer. A nonzero ownboxonly stops it after that first box. A top-level patcher has no box
// and answers 0.
extern "C" long jpatcher_containedwithin(t_jpatcher *x, t_symbol *classname, long ownboxonly) {
  for (int guard = 0; x && guard < 4096; guard++) {
    if (!x->box) return 0;
    if (zek_patcher::is_box(x->box) && jbox_getclassname((t_jbox *)x->box) == classname) return 1;
    if (ownboxonly) return 0;
    t_object *parent = jbox_get_patcher(x->box);
    x = is_patcher(parent) ? (t_jpatcher *)parent : nullptr;
  }
  return 0;
}
// A null patcher gives null here, while jpatcher_getparentclass gives the empty symbol when there
// is no parent.
extern "C" t_symbol *jpatcher_getzekclass(t_jpatcher *x) { return x ? object_classname(x) : nullptr; }
extern "C" t_symbol *jpatcher_getparentclass(t_jpatcher *x) {
  t_object *parent = jpatcher_getparentpatcher(x);
  return parent ? object_classname(parent) : S("");
}
extern "C" void jpatcher_get_boguscolor(t_jrgba *out) {
  if (out) *out = s_boguscolor;
}

extern "C" void *jpatcher_subpatcher(t_jpatcher *x, long index, void *) { return index == 0 ? x : nullptr; }
extern "C" void jpatcher_extension(t_jpatcher *, char *text, long size) {
  if (!text || size <= 0) return;
  // The extension has seven characters and needs an eighth byte for the terminator. A smaller
  // buffer gets an empty string instead of a cut-off extension.
  if (size >= 8) snprintf(text, (size_t)size, ".zekpat");
  else text[0] = 0;
}
/* this build writes no patcher files */
extern "C" void jpatcher_write(t_jpatcher *) {}
extern "C" void jpatcher_writeas(t_jpatcher *) {}
extern "C" void jpatcher_dowrite(t_jpatcher *) {}
extern "C" void jpatcher_dowriteas(t_jpatcher *) {}
extern "C" long jpatcher_savetohandle(t_jpatcher *, void *) { return 0; }
extern "C" long jpatcher_buildtohandle(t_jpatcher *, void *) { return 0; }
extern "C" void jpatcher_setlocked(t_jpatcher *) {}
extern "C" void jpatcher_updatelocked(t_jpatcher *) {}
extern "C" void jpatcher_setdirty(t_jpatcher *) {}
extern "C" void jpatcher_dirty(t_jpatcher *x) { jpatcher_set_dirty((t_object *)x, 1); }
extern "C" void jpatcher_clean(t_jpatcher *x) { jpatcher_set_dirty((t_object *)x, 0); }

extern "C" t_symbol *filewatchermanager_key(short path, const char *name) {
  char key[768];
  // Path number and name together form the key: path -3 with a.json gives "-3-a.json". The result
  // is interned, so the same pair yields the same symbol and can be compared by pointer.
  snprintf(key, sizeof key, "%ld-%s", (long)path, name ? name : "");
  return gensym(key);
}
