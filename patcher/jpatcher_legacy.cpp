/* Legacy text patchers: pasting a message list of "#N"/"#P"/"#X" lines,
   the patcher messages that form sends ("connect", "fasten", "hidden",
   "window", "background", "noclick", "objectname", "lcolor", "origin",
   "getlinecount"), the legacy font and line-count state box constructors
   read while the list runs, and the window messages stored until the
   patcher's first view.  Also the pvar list.  Main thread. */
#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "patcher/patcher_upcalls.h"
#include "kernel/objects/creator_log.h"
#include "patcher/jpatcher_loading.h"
#include "kernel/objects/live_objects.h"
#include "patcher/records/jpatcher_record.h"
#include "kernel/objects/upcalls.h"
#include "zek/zek_preferences.h"

extern "C" {
/* the file layer, the box lists, the application shell, the font map and
   the patcher walks: reached once they are built */
void pvar_connectsym(t_object *pvar, t_symbol *name);
void pvar_disconnectsym(t_object *pvar, t_symbol *name);
t_zek_err jpatcher_connect(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
}

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// Negative indices and a patcher without a box list give null; "connect" and "background" address
// boxes by this position.
t_object *nth_box(t_jpatcher *x, long n) {
  return n >= 0 && x->boxes ? (t_object *)linklist_getindex(x->boxes, n) : nullptr;
}

// Resolves one end of a connection: an integer is a position in the box list, an object must
// itself be a box. Anything else gives null, which jpatcher_connectobj refuses.
t_object *box_arg(t_jpatcher *x, const t_atom *a) {
  if (atom_gettype(a) == ATOM_LONG) return nth_box(x, atom_getlong(a));
  if (atom_gettype(a) == ATOM_OBJECT) {
    t_object *o = (t_object *)atom_getobj(a);
    return zek_patcher::is_box(o) ? o : nullptr;
  }
  return nullptr;
}

// Looks for a line that already joins exactly these two ports.
t_object *find_line(t_jpatcher *x, t_object *src, long outlet, t_object *dst, long inlet) {
  return (t_object *)jpatcher_getpatchline(x, (t_jbox *)src, outlet, (t_jbox *)dst, inlet);
}

void set_line_color(t_object *line, const t_jrgba &c) {
  t_atom a[4];
  atom_setfloat(a, c.red);
  atom_setfloat(a + 1, c.green);
  atom_setfloat(a + 2, c.blue);
  atom_setfloat(a + 3, c.alpha);
  object_attr_setvalueof(line, S("color"), 4, a);
}

// Resets the whole record. A font number of -1 means that no "setfont" is in force, and
// jpatcher_getboxfont tests for just that.
void clear_setfont(t_jpatcher *x) {
  if (!x->setfont) return;
  x->setfont->fontname = S("");
  x->setfont->fontnumber = -1;
  x->setfont->fontsize = 0;
  x->setfont->flag = 0;
}

// The symbol's s_thing holds the address of an outlet pointer, not the outlet itself, hence the
// second step. Null if nothing is bound.
t_outlet *thispatcher_outlet(const char *slotname) {
  t_outlet **slot = (t_outlet **)S(slotname)->s_thing;
  return slot ? *slot : nullptr;
}

t_object *first_view(t_jpatcher *x) { return x->views ? (t_object *)linklist_getindex(x->views, 0) : nullptr; }

}  // namespace

// Binds both "#P" and "#PO" to the patcher. jpatcher_unpreventwindow clears only "#PO", so whoever
// calls this must deal with "#P" separately, as the paste does.
extern "C" void jpatcher_preventwindow(t_jpatcher *x) {
  S("#P")->s_thing = (t_object *)x;
  S("#PO")->s_thing = (t_object *)x;
}
extern "C" void jpatcher_unpreventwindow(void) { S("#PO")->s_thing = nullptr; }

// Setting the number alone is enough to switch the legacy font off; the name and size stay but are
// not read while it is -1.
extern "C" void jpatcher_clearsetfont(t_jpatcher *x) {
  if (x && x->setfont) x->setfont->fontnumber = -1;
}
extern "C" void jpatcher_clearlinecount(t_jpatcher *x) {
  if (x) x->linecount = 0;
}
extern "C" long jpatcher_getlinecount(t_jpatcher *x) { return x ? (long)x->linecount : 0; }

// Removes from the candidates those that have found a place, so that only leftovers remain in the
// list. A patcher counts as placed if it has a box or a view, any other object if some box in some
// open patcher holds it.
void zek_patcher::drop_placed(std::vector<void *> &candidates) {
  std::unordered_set<const void *> held;
  bool looked = false;
  auto placed = [&](void *x) {
    if (zek_patcher::is_patcher(x)) return ((t_jpatcher *)x)->box || jpatcher_get_firstview((t_object *)x);
    // The set of held objects is built at the first candidate that needs it and then reused, so a
    // list of patchers alone never pays for the walk over all boxes.
    if (!looked) {
      looked = true;
      for (t_jpatcher *p : zek_patcher::all_patchers())
        for (t_object *b = jpatcher_get_firstobject((t_object *)p); b; b = jbox_get_nextobject(b))
          if (t_object *o = jbox_get_object(b)) held.insert(o);
    }
    return held.count(x) != 0;
  };
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(), placed), candidates.end());
}

// Runs the message list with this patcher as the target of "#P" and "patcher". The default path,
// the "patcher" binding and the legacy state are set up before and put back after, so the steps
// must stay paired. The result is 0 in every case.
extern "C" t_zek_err jpatcher_pastefrombinbuf(t_jpatcher *x, t_binbuf *b, long into) {
  if (!x || !b) return 0;
  short olddefault = path_getdefault();
  // File names met while the list runs are searched from the patcher's own folder.
  path_setdefault((short)x->path, 0);
  t_atom args[10] = {};
  zek::up::crosshatch(args);
  /* "patcher" names the paste target only while the paste runs: a later
     message to it must not reach a patcher freed since */
  t_symbol *ps_patcher = S("patcher");
  t_object *oldpatcher = ps_patcher->s_thing;
  ps_patcher->s_thing = (t_object *)x;
  // The messages may free the patcher itself, so it is tracked and x is read again only if this
  // still gives an object.
  zek::LiveRef self;
  self.set(x);
  clear_setfont(x);
  x->linecount = 0;
  // With into set, "#PO" is bound as well for the length of the paste.
  if (into) jpatcher_preventwindow(x);
  else S("#P")->s_thing = (t_object *)x;
  {
    // The log has to exist before the list runs to see what it creates. Afterwards drop_placed
    // spares the objects that ended up in a box or window, and the rest are freed.
    zek::CreatorLog log(b);
    binbuf_make(b, 10, args, nullptr);
    log.free_unplaced(nullptr, zek_patcher::drop_placed);
  }
  if (into) jpatcher_unpreventwindow();
  S("#P")->s_thing = nullptr;
  // The old binding returns only if "patcher" still names this patcher; a binding changed by the
  // messages is left as it is.
  if (ps_patcher->s_thing == (t_object *)x) ps_patcher->s_thing = oldpatcher;
  if (self.get()) {
    clear_setfont(x);
    x->linecount = 0;
  }
  path_setdefault(olddefault, 0);
  return 0;
}

// Gives a box constructor its font. Without a legacy "setfont" the name comes from the given font
// number and size is left unwritten, so the caller should fill it beforehand.
extern "C" void jpatcher_getboxfont(t_jpatcher *x, short number, double *size, t_symbol **name) {
  if (!x || !name) return;
  t_jpatcher_setfont *f = x->setfont;
  if (!f || f->fontnumber == -1) {
    *name = fontinfo_getname(number);
    return;
  }
  if (size) *size = fontinfo_getsize((short)f->fontsize);
  // For -100, a font that was not found, or 0, the name belonging to the caller's number wins if
  // there is one, and the stored name is the fallback. Any other number, including -200 for a
  // mapped font, uses the stored name directly.
  if (f->fontnumber == -100 || f->fontnumber == 0) {
    t_symbol *n = fontinfo_getname(number);
    *name = (!n || !n->s_name[0]) ? f->fontname : n;
  } else {
    *name = f->fontname;
  }
}

// Makes a line between two boxes unless one already joins the same ports, in which case it returns
// -1. The line is created from five atoms: patcher, source, outlet, destination and inlet.
extern "C" t_zek_err jpatcher_connectobj(t_jpatcher *x, t_object *src, long outlet, t_object *dst, long inlet,
                                         long, short color, char hidden) {
  if (!x || !src || !dst) return -1;
  if (find_line(x, src, outlet, dst, inlet)) return -1;
  t_atom av[5];
  atom_setobj(av, x);
  atom_setobj(av + 1, src);
  atom_setlong(av + 2, (t_atom_long)outlet);
  atom_setobj(av + 3, dst);
  atom_setlong(av + 4, (t_atom_long)inlet);
  t_object *line = (t_object *)object_new_typed(S("nobox"), S("jpatchline"), 5, av);
  // Remembered even when creation failed, so lastline never points at an earlier line after a
  // failed attempt; "fasten" and "lcolor" act on it.
  x->lastline = line;
  if (!line) return -1;
  if (color) {
    t_jrgba c;
    set_jrgba_from_boxcolor_index(color - 1, &c);
    set_line_color(line, c);
  }
  if (hidden) object_attr_setchar(line, S("hidden"), 1);
  return 0;
}

extern "C" t_zek_err jpatcher_connect(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  if (!x) return -1;
  // Either end may be an integer or an object, while ports must be integers. An optional fifth
  // argument must be an integer too.
  bool valid = ac >= 4 && av && (atom_gettype(av) == ATOM_LONG || atom_gettype(av) == ATOM_OBJECT) &&
               atom_gettype(av + 1) == ATOM_LONG &&
               (atom_gettype(av + 2) == ATOM_LONG || atom_gettype(av + 2) == ATOM_OBJECT) &&
               atom_gettype(av + 3) == ATOM_LONG && (ac < 5 || atom_gettype(av + 4) == ATOM_LONG);
  if (!valid) {
    post("patcher: connect: invalid arguments");
    return -1;
  }
  short color = 0;
  // Without a fifth argument the "hidden" prefix decides whether the line is hidden.
  char hidden = x->hiddenmode != 0;
  if (ac >= 5) {
    // The fifth argument carries two things: a negative value hides the line and gives no colour,
    // a value of 0 or more is the colour and shows the line even under the "hidden" prefix. So -1
    // means hidden without colour and 3 means visible with colour 3.
    t_atom_long e = atom_getlong(av + 4);
    color = e >= 0 ? (short)e : 0;
    hidden = e < 0;
  }
  return jpatcher_connectobj(x, box_arg(x, av), atom_getlong(av + 1), box_arg(x, av + 2), atom_getlong(av + 3), 0,
                             color, hidden);
}

// A "connect" followed by the line's bend points as coordinate pairs.
extern "C" t_zek_err jpatcher_fasten(t_jpatcher *x, t_symbol *s, long ac, t_atom *av) {
  if (!x) return -1;
  // Cleared first, so that the test below cannot take an older line for the new one.
  x->lastline = nullptr;
  // At most four arguments are passed on; otherwise the first coordinate would be read as the
  // colour argument.
  t_zek_err err = jpatcher_connect(x, s, ac < 4 ? ac : 4, av);
  if (err || !x->lastline) return err ? err : -1;
  // Drops an odd leftover value so that only whole pairs remain: 9 arguments give 9 - 1 - 4 = 4
  // values, which is two points.
  long n = ac - (ac & 1) - 4;
  if (n > 0) {
    std::vector<double> points((size_t)n);
    for (long i = 0; i < n; i++) points[(size_t)i] = (double)atom_getlong(av + 4 + i);
    object_attr_setdouble_array(x->lastline, S("midpoints"), n, points.data());
  }
  return 0;
}

// Runs the rest of the message with hiddenmode set, so that "hidden connect 0 0 1 0" makes a
// hidden line. The old mode is restored afterwards, which keeps nested uses right. Returns the
// object the inner message produced, or null.
extern "C" void *jpatcher_hidden(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  if (!x || ac < 1 || atom_gettype(av) != ATOM_SYMBOL) return nullptr;
  t_atom_long old = x->hiddenmode;
  x->hiddenmode = 1;
  t_atom rv;
  // Preset to a null object, so a method that leaves rv alone yields null.
  atom_setobj(&rv, nullptr);
  t_symbol *sel = atom_getsym(av);
  object_method_typed(x, sel, ac - 1, av + 1, &rv);
  void *result = atom_gettype(&rv) == ATOM_OBJECT ? atom_getobj(&rv) : nullptr;
  x->hiddenmode = old;
  return result;
}

// Keeps a copy of the arguments as an atom array in arrival order; the list is made at the first
// message. In a legacy patcher, "nogrow" among them also turns the toolbar off.
extern "C" void jpatcher_appendvismessage(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  if (!x) return;
  if (!x->vismessages) x->vismessages = (t_object *)linklist_new();
  if (!x->vismessages) return;
  linklist_append((t_linklist *)x->vismessages, atomarray_new(ac, av));
  if (x->legacyloaded)
    for (long i = 0; i < ac; i++)
      if (atom_gettype(av + i) == ATOM_SYMBOL && atom_getsym(av + i) == S("nogrow")) x->toolbarvisible = 0;
}

// "linecount" and "setfont" only change the state box constructors read. Everything else goes to
// the first view if there is one; without a view, "getsize" is answered from the default rect and
// the rest is stored for later.
extern "C" void jpatcher_window(t_jpatcher *x, t_symbol *s, long ac, t_atom *av) {
  if (!x || ac < 1 || atom_gettype(av) != ATOM_SYMBOL) return;
  t_symbol *what = atom_getsym(av);
  if (what == S("linecount")) {
    if (ac > 1 && atom_gettype(av + 1) == ATOM_LONG) x->linecount = atom_getlong(av + 1);
    return;
  }
  if (what == S("setfont")) {
    if (ac < 2 || atom_gettype(av + 1) != ATOM_SYMBOL || !x->setfont) return;
    t_symbol *given = atom_getsym(av + 1);
    t_symbol *name;
    short number;
    if (given == S("Sans Serif")) {
      // The generic name stands for the patcher's default font.
      name = x->default_fontname;
      number = fontinfo_getnumber(name);
      // Number 0 is ambiguous: it can be font 0 or a name without a number. Only if font 0 has
      // another name is the font taken as missing and marked -100.
      if (number == 0 && fontinfo_getname(0) != name) number = -100;
    } else {
      char mapped = 0;
      name = zek::patcher_up::fontmap_getmapping(given, &mapped);
      if (!name) name = given;
      if (mapped) {
        // A mapped font gets -200, so jpatcher_getboxfont uses the mapped name without consulting
        // the caller's number.
        number = -200;
      } else {
        number = fontinfo_getnumber(name);
        if (number == 0 && fontinfo_getname(0) != name) number = -100;
      }
    }
    x->setfont->fontname = name;
    x->setfont->fontnumber = number;
    // The size is optional; without it the earlier size stays.
    if (ac > 2 && (atom_gettype(av + 2) == ATOM_LONG || atom_gettype(av + 2) == ATOM_FLOAT))
      x->setfont->fontsize = atom_getfloat(av + 2);
    return;
  }
  t_object *view = first_view(x);
  if (view) {
    // "exec" counts only when the view is already visible. Both window flags are then raised for
    // the length of the call.
    bool exec = what == S("exec") && object_attr_getchar(view, S("visible"));
    char old = x->windowflags[1];
    if (exec) x->windowflags[0] = x->windowflags[1] = 1;
    object_method(view, S("window"), x, (void *)(t_ptr_int)ac, av);
    x->windowflags[1] = old;
    x->windowflags[0] = 0;
    return;
  }
  if (what == S("getsize")) {
    t_outlet *out = thispatcher_outlet("g_thispatcher_out");
    if (!out) return;
    t_atom_long l = (t_atom_long)x->defrect[0], t = (t_atom_long)x->defrect[1];
    t_atom_long w = (t_atom_long)x->defrect[2], h = (t_atom_long)x->defrect[3];
    t_atom a[5];
    atom_setsym(a, S("size"));
    atom_setlong(a + 1, l);
    atom_setlong(a + 2, t);
    // The rect is kept as position and size but reported as edges: 100 50 400 300 is sent as
    // "window size 100 50 500 350".
    atom_setlong(a + 3, l + w);
    atom_setlong(a + 4, t + h);
    outlet_anything(out, S("window"), 5, a);
    return;
  }
  jpatcher_appendvismessage(x, s, ac, av);
}

// Acts on the box at position 0 of the list, and does nothing in an empty patcher.
extern "C" void jpatcher_background(t_jpatcher *x) {
  if (t_object *b = x ? nth_box(x, 0) : nullptr) object_attr_setchar(b, S("background"), 1);
}
extern "C" void jpatcher_noclick(t_jpatcher *x) {
  if (x && x->lastobject) object_attr_setchar(x->lastobject, S("ignoreclick"), 1);
}
// Names the newest box, found through a global symbol rather than through x. The class is checked
// because the binding may be empty or hold something else.
extern "C" void jpatcher_objectname(t_jpatcher *x, t_symbol *, long ac, t_atom *av) {
  if (!x || ac < 1 || atom_gettype(av) != ATOM_SYMBOL) return;
  t_object *box = S("g_zek_newest_box")->s_thing;
  if (box && zek_patcher::is_box(box)) object_attr_setsym(box, S("varname"), atom_getsym(av));
}
// Accepted so that old files load without an error, but without effect.
extern "C" void jpatcher_origin(t_jpatcher *, long, long) {}

// Recolours the last line made. The pointer is checked for validity because that line may have
// been deleted since.
extern "C" void jpatcher_lcolor(t_jpatcher *x, long n) {
  if (!x || !x->lastline || !object_valid(x->lastline)) return;
  t_jrgba c;
  if (n == 1) {
    c = {0.6667, 0.6667, 0.6667, 1};
  } else if (n <= 0) {
    // Black stands in if the patcher's default line colour is not filled in by the call.
    c = {0, 0, 0, 1};
    jpatcher_getdefaultcolor(x, S("default_plcolor"), &c);
  } else {
    set_jrgba_from_boxcolor_index(n, &c);
  }
  set_line_color(x->lastline, c);
}

/* ---- pvars ---- */

extern "C" void jpatcher_addpvar(t_jpatcher *x, t_object *pvar) {
  if (x && x->pvars && pvar) linklist_append(x->pvars, pvar);
}
extern "C" void jpatcher_deletepvar(t_jpatcher *x, t_object *pvar) {
  if (x && x->pvars && pvar) linklist_chuckobject(x->pvars, pvar);
}

namespace {
// Copies the list so that the loops below run over a fixed set even if a pvar's reaction changes
// the patcher's own list. No patcher or no list gives an empty copy.
std::vector<t_object *> pvars_of(t_jpatcher *x) {
  std::vector<t_object *> out;
  for (long i = 0, n = x && x->pvars ? linklist_getsize(x->pvars) : 0; i < n; i++)
    out.push_back((t_object *)linklist_getindex(x->pvars, i));
  return out;
}
}  // namespace

extern "C" void jpatcher_connectpvars(t_jpatcher *x, t_symbol *name) {
  for (t_object *p : pvars_of(x)) pvar_connectsym(p, name);
}
extern "C" void jpatcher_disconnectpvars(t_jpatcher *x, t_symbol *name) {
  for (t_object *p : pvars_of(x)) pvar_disconnectsym(p, name);
}

/* The box of a scripting name for the pvars: the name table's look-up,
   read from the table itself until that module is linked. */
extern "C" t_object *jpatcher_pvar_lookup(t_object *p, t_symbol *name) {
  // A null or empty name, or an object that is not a patcher, finds no box.
  if (!zek_patcher::is_patcher(p) || !name || !name->s_name[0]) return nullptr;
  t_jpatcher *x = (t_jpatcher *)p;
  return jpatcher_getnamedbox(x, name);
  t_object *box = nullptr;
  if (!x->boxnames || hashtab_lookup(x->boxnames, name, &box) != 0) return nullptr;
  return box;
}
