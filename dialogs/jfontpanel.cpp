/* The font panel service: one "fontpanel" object joining the font chooser
   to the active window's font targets, and the recent and favourite font
   lists kept in the preferences folder.  The chooser reports through the
   application object's "fontpanelfont*" attributes; the service hears
   their changes and applies them to the targets (one undoable "changefont"
   step for boxes).  A list file that could not be read is left alone
   unless its list changed, and is then kept as a ".bak".  Main thread. */
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dialogs/dialogs_private.h"
#include "dialogs/fontchooser.h"
#include "patcher/textfile_bridge.h"
#include "zek/zek.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_preferences.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace {

// Keeps one service object that carries font settings both ways between the chooser and a list of
// target objects. When the active window or its selection changes, fp_notify leads through setview
// and checkselection to settarget, and platform_update shows the targets' font in the chooser. A
// choice made there comes back as an attribute change on s_zek, which fp_notify applies to the
// targets before telling them with "fontinfochanged". Windows of other classes join by
// fontpanel_clientwindow_initclass, and their values are held in s_clientfonts. The font lists are
// read when the service is made and written by fontpanel_shutdown.
struct t_fontpanel {
  t_object ob;
  // The array belongs to the service, the objects in it do not. It may be longer than count, as
  // room is made for atoms that turn out not to be objects.
  t_object **targets;
  int32_t count;
  // The view whose selection supplies the targets, or null. While set, the service is attached to
  // it and hears its changes.
  t_object *view;
  // Nonzero between "startdrag" and "enddrag"; selection changes are ignored meanwhile and looked
  // at once when the drag ends.
  char dragging;
  // Both lists are dictionaries with the font names as keys and empty values.
  t_dictionary *recent;
  t_dictionary *favorites;
};

/* what a list file was when read: kept unless its list changes */
struct ListFile {
  const char *name;
  bool unreadable; /* it existed but could not be read */
  // Set by add_name when a font is really added, and cleared when the file is read or written.
  bool changed;
};

void fontpanel_hide_service();

t_class *s_class;
t_fontpanel *s_instance;
// The application object, borrowed. It can be null, in which case fp_new does not attach to it.
t_object *s_zek;
ListFile s_recentfile = {"recentfonts.zekfonts", false, false};
ListFile s_favoritefile = {"favoritefonts.zekfonts", false, false};

t_symbol *S(const char *s) { return gensym(s); }
#define M(f) ((method)(f))

void clear_targets(t_fontpanel *x) {
  if (x->targets) sysmem_freeptr(x->targets);
  x->targets = nullptr;
  x->count = 0;
}

void platform_update(t_fontpanel *x);

// Replaces the target list and shows its font in the chooser. The old array is freed first, so
// atoms may not point into it. Atoms that aren't objects are skipped: an object, a number and an
// object give a count of 2.
void settarget(t_fontpanel *x, long count, t_atom *atoms) {
  clear_targets(x);
  // An empty list returns here, and the chooser keeps showing what it last showed.
  if (count <= 0 || !atoms) return;
  x->targets = (t_object **)sysmem_newptrclear(count * (long)sizeof(t_object *));
  if (!x->targets) return;
  for (long i = 0; i < count; i++)
    if (atom_gettype(atoms + i) == ATOM_OBJECT) x->targets[x->count++] = (t_object *)atom_getobj(atoms + i);
  platform_update(x);
}

void checkselection(t_fontpanel *x) {
  // Asks the view for its "fonttarget" objects and makes them the targets; an empty answer clears
  // the list.
  if (!x->view) return;
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(x->view, S("fonttarget"), &ac, &av);
  settarget(x, ac, av);
  // The atoms were allocated for this call. settarget has copied the object pointers, so they can
  // be freed.
  if (av) sysmem_freeptr(av);
}

void attach(t_fontpanel *x, t_object *o) {
  // If a plain attach fails, the object is registered under a symbol in "nobox" as part of
  // attaching.
  if (o && object_attach_byptr(x, o) != 0) object_attach_byptr_register(x, o, S("nobox"));
}

// Moves the service from one view to another. With check false the selection isn't read, for
// callers such as fp_set that bring their own targets.
void setview(t_fontpanel *x, t_object *view, bool check) {
  if (x->view) {
    if (x->view == view) return;
    // If the new view's owner says it matches the present targets, the old view stays. A window
    // working on the same objects can then become active without taking the targets away.
    t_object *owner = view ? object_attr_getobj(view, S("owner")) : nullptr;
    // The count is widened to pointer size because the message passes its arguments untyped.
    if (owner && zgetfn(owner, S("matchinspectees")) &&
        object_method(owner, S("matchinspectees"), (void *)(t_ptr_int)x->count, x->targets))
      return;
    object_detach_byptr(x, x->view);
  }
  x->view = nullptr;
  if (!view) {
    clear_targets(x);
    return;
  }
  // Two kinds of view are accepted: patcher views, and windows that report themselves as clients
  // through cw_isclient.
  if (object_classname(view) == S("patcherview") || object_attr_getchar(view, S("fontpanel_isclientwindow"))) {
    x->view = view;
    attach(x, view);
    if (check) checkselection(x);
  }
}

void activewindow(t_fontpanel *x, t_object *window) {
  t_object *assoc = nullptr;
  // A window that doesn't know "getassoc", or no window at all, leaves assoc null, and setview
  // then drops the view and the targets.
  if (window && zgetfn(window, S("getassoc"))) object_method(window, S("getassoc"), &assoc);
  setview(x, assoc, true);
}

/* the targets' font: the last target's, with bits 1, 2, 4 for differing
   name, face and size */
struct TargetFont {
  t_symbol *name = nullptr;
  long face = 0;
  float size = 0;
  t_jrgba colour = {0, 0, 0, 1};
  long differs = 0;
};

TargetFont gettargetfontinfo(t_fontpanel *x) {
  TargetFont f;
  // Each target is compared with the one before it, which is enough to detect any difference in
  // the list. Sizes 12, 12, 14 with the same name and face give 4; if the faces differ too, 6. At
  // 7 nothing more can be learnt and the loop ends.
  for (long i = 0; i < x->count && f.differs != 7; i++) {
    t_object *t = x->targets[i];
    t_symbol *name = object_attr_getsym(t, S("fontname"));
    long face = object_attr_getlong(t, S("fontface"));
    float size = (float)object_attr_getfloat(t, S("fontsize"));
    if (i > 0) {
      if (name != f.name) f.differs |= 1;
      if (face != f.face) f.differs |= 2;
      if (size != f.size) f.differs |= 4;
    }
    f.name = name, f.face = face, f.size = size;
    // Black is set again for each target, so one without a text colour doesn't inherit its
    // neighbour's.
    f.colour = {0, 0, 0, 1};
    object_attr_getjrgba(t, S("textcolor"), &f.colour);
  }
  return f;
}

void platform_update(t_fontpanel *x) {
  // A hidden chooser is not kept up to date, so fp_show has to refresh it on opening.
  if (!zek::dialogs::fontchooser_isvisible()) return;
  TargetFont f = gettargetfontinfo(x);
  // No name means there are no targets or the last one has no font; the chooser is left alone.
  if (!f.name) return;
  if (f.differs) {
    // With mixed fonts no single one would be true, so an empty selection is shown.
    zek::dialogs::fontchooser_showselection(nullptr, 0, 0, nullptr);
    return;
  }
  if (!f.name->s_name[0]) return;
  zek::dialogs::fontchooser_showselection(f.name->s_name, f.size, f.face, &f.colour);
}

bool is_box(t_object *o) {
  t_symbol *ns = nullptr, *name = nullptr;
  (void)name;
  // The class name is tested first; the namespace is asked for only if the object has one.
  return o && object_classname(o) && (ns = object_namespace(o)) == S("box");
}

/* the attribute on every target: through the controller, one undoable
   step, when they are boxes; directly otherwise */
bool setattr(t_fontpanel *x, t_symbol *attr, long ac, t_atom *av) {
  if (x->count <= 0) return false;
  // The first target decides for the whole list: if it is a box in a patcher with a controller,
  // all targets go through that controller.
  t_object *first = x->targets[0];
  t_object *patcher = is_box(first) ? jbox_get_patcher(first) : nullptr;
  t_jpatchercontroller *ctl = patcher ? (t_jpatchercontroller *)jpatcher_get_controller(patcher) : nullptr;
  if (ctl) {
    std::vector<t_atom> objects((size_t)x->count);
    for (long i = 0; i < x->count; i++) atom_setobj(&objects[(size_t)i], x->targets[i]);
    // The begin and end calls must stay paired round the change, as they make it one undo step for
    // all boxes.
    jpatchercontroller_begintransaction_localized(ctl, S("changefont"));
    jpatchercontroller_setattr(ctl, attr, ac, av, x->count, objects.data());
    jpatchercontroller_endtransaction(ctl);
    return true;
  }
  // True if at least one target took the value, so the caller still sends "fontinfochanged" when
  // some refused it.
  bool any = false;
  for (long i = 0; i < x->count; i++)
    if (object_attr_setvalueof(x->targets[i], attr, ac, av) == 0) any = true;
  return any;
}

// Receives messages from the two objects the service attaches to, the application object and the
// current view, and tells them apart by sender.
t_zek_err fp_notify(t_fontpanel *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == S("free")) {
    // The view is going away, or the application is; the pointer and the targets must be dropped
    // now, before they are left dangling.
    if (x->view && (sender == x->view || sender == s_zek)) {
      object_detach_byptr(x, x->view);
      x->view = nullptr;
      clear_targets(x);
    }
    return 0;
  }
  if (msg == S("startdrag") && sender == x->view) {
    x->dragging = 1;
    return 0;
  }
  if (msg == S("enddrag") && sender == x->view) {
    x->dragging = 0;
    checkselection(x);
    return 0;
  }
  if (msg != S("attr_modified") || !data) return 0;
  // For "attr_modified", data is the attribute object, which is asked for its name.
  t_symbol *name = (t_symbol *)object_method(data, S("getname"));
  if (sender == s_zek) {
    bool changed = false;
    t_atom a;
    if (name == S("activewindow")) {
      activewindow(x, object_attr_getobj(s_zek, S("activewindow")));
    } else if (name == S("fontpanelfontname")) {
      t_symbol *font = object_attr_getsym(s_zek, name);
      // Recorded before it is applied, so a chosen font enters the recent list even with no
      // targets. A null font is turned away in add_name.
      fontpanel_addrecent(font);
      atom_setsym(&a, font ? font : S(""));
      changed = setattr(x, S("fontname"), 1, &a);
    } else if (name == S("fontpanelfontsize")) {
      atom_setfloat(&a, object_attr_getfloat(s_zek, name));
      changed = setattr(x, S("fontsize"), 1, &a);
    } else if (name == S("fontpanelfontface")) {
      atom_setlong(&a, object_attr_getlong(s_zek, name));
      changed = setattr(x, S("fontface"), 1, &a);
    } else if (name == S("fontpanelfontcolor")) {
      t_jrgba c = {0, 0, 0, 1};
      object_attr_getjrgba(s_zek, name, &c);
      // The colour is set on each target directly, not through setattr, and so outside the
      // controller's transaction.
      for (long i = 0; i < x->count; i++) object_attr_setjrgba(x->targets[i], S("textcolor"), &c);
      changed = x->count > 0;
    } else if (name == S("quitting")) {
      if (object_attr_getlong(s_zek, name)) fontpanel_hide_service();
    }
    // Setting the attributes of a client window merely stores the values; this message makes it
    // fetch and apply them, as the text editor does.
    if (changed)
      for (long i = 0; i < x->count; i++) object_method(x->targets[i], S("fontinfochanged"));
  } else if (sender == x->view && !x->dragging &&
             (name == S("fonttarget") || name == S("selectedboxes") || name == S("editbox"))) {
    checkselection(x);
  }
  return 0;
}

void fp_show(t_fontpanel *x) {
  // The chooser is shown first, because platform_update, reached through settarget, does nothing
  // while it is hidden.
  zek::dialogs::fontchooser_show(true);
  // The targets are copied into atoms because settarget frees the array they sit in.
  std::vector<t_atom> atoms((size_t)x->count);
  for (long i = 0; i < x->count; i++) atom_setobj(&atoms[(size_t)i], x->targets[i]);
  settarget(x, x->count, atoms.data());
}

void fp_hide(t_fontpanel *) { zek::dialogs::fontchooser_show(false); }

void fp_set(t_fontpanel *x, long count, t_atom *atoms, t_object *view) {
  // The view goes first: setview may clear the targets, and would otherwise wipe the new ones.
  setview(x, view, false);
  settarget(x, count, atoms);
}

/* ---- the list files ---- */

t_dictionary *read_list(ListFile &f) {
  // Reads one list and returns a dictionary the caller must free, empty if nothing could be read.
  // A missing file is normal on a first run and is not marked unreadable.
  f.unreadable = f.changed = false;
  short path = 0;
  t_dictionary *d = nullptr;
  if (preferences_path(nullptr, 1, &path) == 0) {
    t_fileinfo info;
    bool exists = path_fileinfo(f.name, path, &info) == 0;
    if (exists && (dictionary_read(f.name, path, &d) != 0 || !d)) f.unreadable = true;
  }
  return d ? d : dictionary_new();
}

// Writes one list. A file that was unreadable is moved aside before the new one takes its name, so
// its content is still there to recover.
void write_list(ListFile &f, t_dictionary *d, short path) {
  if (!d) return;
  if (f.unreadable) {
    if (!f.changed) return;
    std::string full;
    if (zek::textfile_pathname(path, f.name, full) == 0) std::rename(full.c_str(), (full + ".bak").c_str());
  }
  // The flags are cleared after a successful write; after a failure they stay, and a later call
  // tries again.
  if (dictionary_write(d, f.name, path) == 0) f.unreadable = f.changed = false;
}

void add_name(t_dictionary *d, ListFile &f, t_symbol *font) {
  // An empty or already listed name returns before the changed mark is set, so choosing a known
  // font again doesn't cause an unreadable file to be replaced.
  if (!d || !font || font == S("") || dictionary_hasentry(d, font)) return;
  dictionary_appendsym(d, font, S(""));
  f.changed = true;
}

void *fp_new() {
  auto *x = (t_fontpanel *)object_alloc(s_class);
  if (!x) return nullptr;
  x->targets = nullptr;
  x->count = 0;
  x->view = nullptr;
  x->dragging = 0;
  // From here on, changes to the application object's attributes arrive in fp_notify.
  if (s_zek) attach(x, s_zek);
  x->recent = read_list(s_recentfile);
  x->favorites = read_list(s_favoritefile);
  return x;
}

void fp_free(t_fontpanel *x) {
  // Detaches from both objects so that no notification reaches freed memory. The lists are freed
  // without being written, so fontpanel_shutdown has to run before this if they are to be kept.
  if (x->view) object_detach_byptr(x, x->view);
  if (s_zek) object_detach_byptr(x, s_zek);
  clear_targets(x);
  if (x->recent) object_free(x->recent);
  if (x->favorites) object_free(x->favorites);
  if (s_instance == x) s_instance = nullptr;
}

/* ---- client windows ---- */

t_zek_err cw_fonttarget(t_object *x, t_object *, long *ac, t_atom **av) {
  // A client window is its own single target, so font changes are set on the window object itself.
  if (dialogs_outatoms(1, ac, av)) return -1;
  atom_setobj(*av, x);
  return 0;
}

t_zek_err cw_isclient(t_object *, t_object *, long *ac, t_atom **av) {
  if (dialogs_outatoms(1, ac, av)) return -1;
  atom_setlong(*av, 1);
  return 0;
}

/* each client window's font values, held per window: a class-wide
   attribute value would make every window of the class share one font */
struct ClientFont {
  t_symbol *name = nullptr;
  char face = 0;
  double size = 0;
  double color = 0;
};
// Keyed by the window's address. The entry must be removed when the window is freed, or a later
// object at the same address would start with its font.
std::map<t_object *, ClientFont> s_clientfonts;

t_zek_err out_one(long *ac, t_atom **av) { return dialogs_outatoms(1, ac, av); }

// Makes a getter and a setter for one field of ClientFont. The expressions passed in use the names
// f and av from the function bodies. Looking up a window not yet in the map adds an entry with an
// empty font, so reading needs no earlier set.
#define CLIENT_ATTR(field, get_atom, set_atom)                                    \
  t_zek_err cw_get_##field(t_object *x, t_object *, long *ac, t_atom **av) {       \
    if (out_one(ac, av)) return -1;                                               \
    const ClientFont &f = s_clientfonts[x];                                       \
    get_atom;                                                                     \
    return 0;                                                                     \
  }                                                                               \
  t_zek_err cw_set_##field(t_object *x, t_object *, long ac, t_atom *av) {         \
    if (ac < 1 || !av) return -1;                                                 \
    ClientFont &f = s_clientfonts[x];                                             \
    set_atom;                                                                     \
    return 0;                                                                     \
  }
// A name not yet set is given out as the empty symbol, so readers don't get a null one.
CLIENT_ATTR(name, atom_setsym(*av, f.name ? f.name : S("")), f.name = atom_getsym(av))
CLIENT_ATTR(face, atom_setlong(*av, f.face), f.face = (char)atom_getlong(av))
CLIENT_ATTR(size, atom_setfloat(*av, f.size), f.size = atom_getfloat(av))
CLIENT_ATTR(color, atom_setfloat(*av, f.color), f.color = atom_getfloat(av))
#undef CLIENT_ATTR

long cw_enable(t_object *, t_symbol *, long, t_atom *) { return 1; }

// Makes this window the service's view and target, then opens the chooser; that order lets fp_show
// display the window's font at once.
long cw_show(t_object *x, t_symbol *, long, t_atom *, t_atom *) {
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(x, S("fonttarget"), &ac, &av);
  t_object *service = fontpanel_getinstance();
  fp_set((t_fontpanel *)service, ac, av, x);
  fp_show((t_fontpanel *)service);
  if (av) sysmem_freeptr(av);
  return 1;
}

long cw_hide(t_object *, t_symbol *, long, t_atom *, t_atom *) {
  fp_hide((t_fontpanel *)fontpanel_getinstance());
  return 1;
}

void fontpanel_hide_service() { zek::dialogs::fontchooser_show(false); }

}  // namespace

extern "C" void fontpanel_initclass(void) {
  // Can be called any number of times; fontpanel_getinstance relies on that and calls it on each
  // use.
  if (s_class) return;
  s_class = class_new("fontpanel", M(fp_new), M(fp_free), sizeof(t_fontpanel), nullptr, 0);
  class_addmethod(s_class, M(fp_notify), "notify", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M(fp_show), "show", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M(fp_hide), "hide", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M(fp_set), "set", ATOM_UNTYPED, 0);
  class_register(S("nobox"), s_class);
  // Taken before the first service is made, because fp_new attaches to it.
  s_zek = S("zek")->s_thing;
  S("activewindow"), S("fontpanelfontname"), S("fontpanelfontsize"), S("fontpanelfontface"), S("fontpanelfontcolor");
}

// Makes the service on first use. It can return null if the object can't be made, which callers
// that use its fields check for.
extern "C" t_object *fontpanel_getinstance(void) {
  fontpanel_initclass();
  if (!s_instance) s_instance = (t_fontpanel *)object_new(S("nobox"), S("fontpanel"));
  return (t_object *)s_instance;
}

extern "C" void fontpanel_shutdown(void) {
  // Makes a service if there is none, which reads the lists before they are written back. Without
  // a preferences folder nothing is written.
  auto *x = (t_fontpanel *)fontpanel_getinstance();
  if (!x) return;
  short path = 0;
  if (preferences_path(nullptr, 1, &path) != 0) return;
  write_list(s_recentfile, x->recent, path);
  write_list(s_favoritefile, x->favorites, path);
}

extern "C" long fontpanel_isvisible(void) { return zek::dialogs::fontchooser_isvisible() ? 1 : 0; }

// Gives another class the attributes and commands of a client window. A class that uses this must
// also call fontpanel_clientwindow_forget when an object is freed, as jed_free does.
extern "C" void fontpanel_clientwindow_initclass(t_class *c) {
  if (!c) return;
  class_addattr(c, attribute_new("fonttarget", S("object"), 2, M(cw_fonttarget), nullptr));
  class_addattr(c, attribute_new("fontname", S("symbol"), 0, M(cw_get_name), M(cw_set_name)));
  class_addattr(c, attribute_new("fontface", S("char"), 0, M(cw_get_face), M(cw_set_face)));
  class_addattr(c, attribute_new("fontsize", S("float64"), 0, M(cw_get_size), M(cw_set_size)));
  class_addattr(c, attribute_new("fontcolor", S("float64"), 0, M(cw_get_color), M(cw_set_color)));
  class_addattr(c, attribute_new("fontpanel_isclientwindow", S("char"), 2, M(cw_isclient), nullptr));
  class_addcommand(c, M(cw_show), M(cw_enable), nullptr, gensym("showfontpanel"));
  class_addcommand(c, M(cw_hide), M(cw_enable), nullptr, gensym("hidefontpanel"));
}

// Stores a client's font from the client's side. It sends no "fontinfochanged", so the client has
// to apply the font to its text itself.
extern "C" void fontpanel_clientwindow_setfontinfo(t_object *client, t_symbol *name, double size, long face) {
  if (!client) return;
  object_attr_setsym(client, S("fontname"), name ? name : S(""));
  object_attr_setfloat(client, S("fontsize"), size);
  object_attr_setchar(client, S("fontface"), (char)face);
  // The chooser follows when this client is the one target; for other windows there is nothing to
  // show.
  if (s_instance && s_instance->count == 1 && s_instance->targets[0] == client) platform_update(s_instance);
}

extern "C" void fontpanel_clientwindow_getfontinfo(t_object *client, t_symbol **name, double *size, long *face) {
  // With a null client the outputs stay as they were, so callers should give them start values.
  if (!client) return;
  if (name) *name = object_attr_getsym(client, S("fontname"));
  if (size) *size = object_attr_getfloat(client, S("fontsize"));
  if (face) *face = object_attr_getchar(client, S("fontface"));
}

// The dictionary belongs to the service and must not be freed. Fonts should be added through
// fontpanel_addrecent, which also marks the list as changed.
extern "C" t_dictionary *fontpanel_getrecent(void) {
  auto *x = (t_fontpanel *)fontpanel_getinstance();
  return x ? x->recent : nullptr;
}

extern "C" t_dictionary *fontpanel_getfavorites(void) {
  auto *x = (t_fontpanel *)fontpanel_getinstance();
  return x ? x->favorites : nullptr;
}

extern "C" void fontpanel_addrecent(t_symbol *font) {
  auto *x = (t_fontpanel *)fontpanel_getinstance();
  if (x) add_name(x->recent, s_recentfile, font);
}

extern "C" void fontpanel_addfavorite(t_symbol *font) {
  auto *x = (t_fontpanel *)fontpanel_getinstance();
  if (x) add_name(x->favorites, s_favoritefile, font);
}

extern "C" void fontpanel_clientwindow_forget(t_object *client) {
  s_clientfonts.erase(client);
  if (s_instance)
    for (long i = 0; i < s_instance->count; i++)
      if (s_instance->targets[i] == client) {
        // The whole target list is dropped, not just the one entry, so no pointer to the client is
        // left in it.
        clear_targets(s_instance);
        break;
      }
}

extern "C" void fontpanel_reset(void) {
  // Frees the service; the next fontpanel_getinstance makes a new one, which reads the list files
  // again.
  if (s_instance) object_free(s_instance);
  s_instance = nullptr;
  // Looked up again after the free, since fp_free still needs the old pointer to detach from it.
  s_zek = S("zek")->s_thing;
}
