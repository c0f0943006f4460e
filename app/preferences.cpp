/* Preferences: attributes of the zek object, their metadata, the
   preferences folder, and the JSON file restored at start-up and written
   at shutdown.  Keys no code defines survive as plain atom attributes.
   Main thread only. */
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/preferences_private.h"
#include "files/io/fileops_private.h"
#include "kernel/objects/obex_private.h"
#include "patcher/textfile_bridge.h"
#include "zek/zek_defaults.h"
#include "zek/zek_jgraphics_text.h"
#include "zek/zek_json.h"
#include "app/interface.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jwind.h"

extern "C" {
/* the menus' overdrive switch and the interface refresh come later */
}

/* program-wide values, at their defaults */
char g_zek_wantpreempt = 0, g_zek_activelock = 0, g_zek_autowidth = 1, g_zek_straight = 0, g_zek_assist = 1,
     g_zek_layoutbubbles = 1, g_zek_startupwind = 1, g_filebrowser_startupwind = 0, g_zek_floatcorrect = 1,
     g_zek_helpinlocked = 0, g_zek_autocompletion = 1, g_zek_autoboxedit_patching = 0,
     g_zek_autoboxedit_presentation = 0, g_zek_selecttextonclick_patching = 0,
     g_zek_selecttextonclick_presentation = 0, g_zek_probe_enable = 0, g_zek_gridsnap_default = 0,
     g_zek_gridshow_default = 0, g_zek_polite_autocompletion = 0, g_zek_savewatchpoints = 0,
     g_zek_disable_schedstop = 0, g_zek_fontinfo_checkencoding = 1, g_zek_fixwidth_onfontchange = 1, g_zek_flush = 1;
// Both are doubles, but their setters convert the value to float before storing it, so a refresh
// rate set to 33.333333 reads back as the nearest single-precision number, not the exact double
// given here.
double g_zek_fixwidthratio = 1.0, g_zek_flushrate = 33.333333;
long g_zek_sleep = 0;

namespace {

const char *const PREFS_FILE = "zekpreferences.zekpref";
/* the application's folder stem: the folder is "<stem> Folder" */
const char *const APP_STEM = "Zekruntime";

float s_default_fontsize = 12.f;
// These three stay null until preferences_zekclass fills them in. The getters go through one_sym,
// which answers the empty symbol for a null one.
t_symbol *s_system_fontname;
t_symbol *s_fallback_fontname;
t_symbol *s_twobytesourcemode;
// Nonzero while preferences_defaults runs. fontname_set reads it to decide whether the toolkit is
// told of a new font name.
char s_setting_defaults = 0;

// s_filedict owns the whole file as read. s_prefsdict is the "preferences" dictionary inside it
// and must not be freed on its own; the two are set and cleared together.
t_dictionary *s_filedict;
t_dictionary *s_prefsdict;
/* The preferences file as it was when read at start-up, so that quitting
   can tell whether anything wrote it since. */
struct FileStamp {
  // A stamp that was not taken matches nothing, not even another empty one, so same_stamp fails
  // and shutdown writes the file.
  bool known = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime = {0, 0};
};
// Filled in by preferences_startup after a successful restore. It stays unknown when the file was
// missing or could not be read, which makes shutdown write a new one.
FileStamp s_readstamp;
FileStamp stamp_of(const struct stat &st) {
  FileStamp f;
  f.known = true;
  f.dev = st.st_dev;
  f.ino = st.st_ino;
  f.size = st.st_size;
  f.mtime = st.st_mtim;
  return f;
}
// Size and time alone could miss a file swapped for another, so device and inode count too, and
// the time is compared down to the nanosecond.
bool same_stamp(const FileStamp &a, const FileStamp &b) {
  return a.known && b.known && a.dev == b.dev && a.ino == b.ino && a.size == b.size &&
         a.mtime.tv_sec == b.mtime.tv_sec && a.mtime.tv_nsec == b.mtime.tv_nsec;
}
/* Set when a key no code defines took a dictionary or array from the
   file: the attribute holds that object, so the file's dictionary must
   outlive it and is never freed. */
bool s_lent_objects = false;
// Dictionaries whose objects may still be held by attributes. Keeping them on this list leaves
// them reachable until the process ends.
std::vector<t_dictionary *> &retired() {
  /* never destroyed: the files stay reachable to the very end */
  static auto *v = new std::vector<t_dictionary *>;
  return *v;
}
// The flag covers the whole process and is not reset: once one file has lent an object, each file
// released afterwards is kept as well, whether or not it lent anything itself.
void release_file(t_dictionary *d) {
  if (!d) return;
  if (s_lent_objects) retired().push_back(d);
  else object_free(d);
}

/* The order attributes were declared in, per class and per object: the
   kernel's attribute tables are hashed, but the file keeps this order. */
std::unordered_map<const void *, std::vector<t_symbol *>> &declared() {
  // The key is the address of the owner, a class or an object, and serves purely as an identity;
  // it is not dereferenced here.
  static std::unordered_map<const void *, std::vector<t_symbol *>> m;
  return m;
}
// A name declared a second time keeps its first position, so redefining a preference does not move
// its key in the file.
void note_declared(const void *owner, t_symbol *name) {
  auto &v = declared()[owner];
  if (std::find(v.begin(), v.end(), name) == v.end()) v.push_back(name);
}

// Symbols are interned, which is why the code below can compare names and types by pointer.
t_symbol *S(const char *s) { return gensym(s); }

/* Atoms for a getter: the caller's, else a new array of n. */
bool want(long n, long *ac, t_atom **av) {
  // An array with enough room is reused and its count cut to what the getter fills: with n 1 and
  // *ac 4, the first atom is written and *ac becomes 1. When a new array cannot be had, *ac is 0
  // and the getters answer -4.
  if (*ac >= n && *av) {
    *ac = n;
    return true;
  }
  if (*av && *ac == 0) sysmem_freeptr(*av);
  *av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
  *ac = *av ? n : 0;
  return *av != nullptr;
}

/* ---- metadata -------------------------------------------------------- */

std::string label_text(const char *label) {
  // The label goes through a parse that takes a space-separated list, as the enumvals texts show,
  // so a label with a space needs quotes to stay one symbol: Default Font becomes "Default Font"
  // with the quotes in the text. A label already quoted is left as it is, and the length test
  // keeps a single quote character from counting as both ends.
  std::string t = label;
  size_t n = t.size();
  bool quoted = n >= 2 && t[0] == '"' && t[n - 1] == '"';
  if (!quoted && t.find(' ') != std::string::npos) t = "\"" + t + "\"";
  return t;
}

// Adds metadata to one attribute, found by name. With c set it goes to the class's attribute,
// otherwise to that of object x, so one of the two must be given and the attribute must have been
// added to it first.
struct Meta {
  t_class *c;
  t_object *x;
  const char *name;
  void sym(const char *meta, const char *v) {
    t_atom a;
    atom_setsym(&a, S(v));
    atoms(meta, "symbol", 1, &a);
  }
  void lng(const char *meta, long v) {
    t_atom a;
    atom_setlong(&a, v);
    atoms(meta, "long", 1, &a);
  }
  // Stores a bare address as an object atom; meta_pointer reads it back. Nothing here takes
  // ownership of what it points to.
  void ptr(const char *meta, void *p) {
    t_atom a;
    atom_setobj(&a, p);
    atoms(meta, "pointer", 1, &a);
  }
  void atoms(const char *meta, const char *type, long ac, t_atom *av) {
    if (c) class_attr_addattr_atoms(c, name, meta, S(type), 0, ac, av);
    else object_attr_addattr_atoms(x, name, meta, S(type), 0, ac, av);
  }
  void parse(const char *meta, const char *type, const char *text) {
    if (c) class_attr_addattr_parse(c, name, meta, S(type), 0, text);
    else object_attr_addattr_parse(x, name, meta, S(type), 0, text);
  }
  // A null text leaves its meta out. "save" is what save_table and table_matches look for, so an
  // attribute defined with the DONTSAVE flag is left out of an ordinary save simply because it
  // lacks that meta.
  void common(const char *label, const char *style, const char *category, long flags) {
    if (category) sym("category", category);
    if (label) parse("label", "symbol", label_text(label).c_str());
    if (style) sym("style", style);
    if (flags & PREFERENCES_FLAGS_INVISIBLE) lng("invisible", 1);
    if (!(flags & PREFERENCES_FLAGS_DONTSAVE)) lng("save", 1);
  }
};

// Answers null when the meta is absent. The atom array comes from the call and is freed here,
// after the pointer has been copied out of it.
void *meta_pointer(t_object *attr, const char *meta) {
  long ac = 0;
  t_atom *av = nullptr;
  void *p = nullptr;
  if (object_attr_getvalueof(attr, S(meta), &ac, &av) == 0 && ac > 0 && av) p = atom_getobj(av);
  if (av) sysmem_freeptr(av);
  return p;
}

/* ---- option getter and setter ------------------------------------------ */

t_zek_err option_get(t_object *, t_object *attr, long *ac, t_atom **av) {
  // One getter serves all options: the attribute, not the object, tells which byte is meant,
  // through its "optionpointer" meta. Without that meta the option reads as 0.
  char *byte = (char *)meta_pointer(attr, "optionpointer");
  if (!want(1, ac, av)) return -4;
  atom_setlong(*av, byte ? *byte : 0);
  return 0;
}

// The byte is stored before the notifier runs, so whatever the notifier calls already finds the
// new value in the variable. The notifier gets the value as stored, after narrowing to char. It
// runs on each set, even when the value is the same as before.
t_zek_err option_set(t_object *, t_object *attr, long ac, t_atom *av) {
  char *byte = (char *)meta_pointer(attr, "optionpointer");
  t_preference_notifier notify = (t_preference_notifier)meta_pointer(attr, "notifier");
  if (byte && ac > 0 && av) {
    *byte = (char)atom_getlong(av);
    if (notify) notify(*byte);
  }
  return 0;
}

/* ---- the typed zek-class preferences ----------------------------------- */

t_zek_err one_float(long *ac, t_atom **av, double v) {
  if (!want(1, ac, av)) return -4;
  atom_setfloat(*av, v);
  return 0;
}
t_zek_err one_long(long *ac, t_atom **av, long v) {
  if (!want(1, ac, av)) return -4;
  atom_setlong(*av, v);
  return 0;
}
// A null symbol would be handed on as a null name, so the empty symbol takes its place.
t_zek_err one_sym(long *ac, t_atom **av, t_symbol *v) {
  if (!want(1, ac, av)) return -4;
  atom_setsym(*av, v ? v : S(""));
  return 0;
}

/* Preferences that are one variable and nothing more; a number is kept
   at single precision whatever its variable. */
template <auto *V>
t_zek_err number_get(t_object *, t_object *, long *ac, t_atom **av) {
  return one_float(ac, av, *V);
}
// The variable's address is a template argument, so each preference gets its own function and
// needs no metadata to find its value. Set to 0.1, a double variable holds about 0.1000000015. A
// call without atoms leaves the variable alone.
template <auto *V>
t_zek_err number_set(t_object *, t_object *, long ac, t_atom *av) {
  if (ac > 0 && av) *V = (float)atom_getfloat(av);
  return 0;
}
template <t_symbol **V>
t_zek_err symbol_get(t_object *, t_object *, long *ac, t_atom **av) {
  return one_sym(ac, av, *V);
}
template <t_symbol **V>
t_zek_err symbol_set(t_object *, t_object *, long ac, t_atom *av) {
  if (ac > 0 && av) *V = atom_getsym(av);
  return 0;
}

// The repaint is queued at low priority, so the setter returns before any box is redrawn. The
// unary plus turns the lambda into a plain function pointer, which the casts to method need.
void refreshall_later() {
  defer_low(nullptr, (method)(void (*)(void))+[](void *, t_symbol *, short, t_atom *) {
    zek_refreshall();
  }, nullptr, 0, nullptr);
}

/* A font name repaints every box; the toolkit hears of it except while
   the defaults are set up. */
template <t_symbol **V, void (*TELL)(const char *)>
t_zek_err fontname_set(t_object *, t_object *, long ac, t_atom *av) {
  // A call without atoms changes nothing and queues no repaint. While the defaults are being set
  // the name is still stored and the repaint still queued; just the call to TELL is left out.
  if (ac <= 0 || !av) return 0;
  *V = atom_getsym(av);
  refreshall_later();
  if (!s_setting_defaults) TELL((*V)->s_name);
  return 0;
}

// This setting has no variable here: it is read from and written to the graphics layer directly,
// and so is the antialiasing height below.
t_zek_err native_get(t_object *, t_object *, long *ac, t_atom **av) {
  return one_long(ac, av, jgraphics_getnativetextrendering() ? 1 : 0);
}
t_zek_err native_set(t_object *, t_object *, long ac, t_atom *av) {
  if (ac > 0 && av) jgraphics_setnativetextrendering(atom_getlong(av) != 0);
  return 0;
}

// The fraction is cut off on reading but passed on when setting: after a set to 12.7, a graphics
// layer that holds 12.7 is reported as 12.
t_zek_err maxchar_get(t_object *, t_object *, long *ac, t_atom **av) {
  return one_float(ac, av, std::trunc(jgraphics_getmaxcharheightforsubpixelantialiasing()));
}
t_zek_err maxchar_set(t_object *, t_object *, long ac, t_atom *av) {
  if (ac > 0 && av) jgraphics_setmaxcharheightforsubpixelantialiasing((float)atom_getfloat(av));
  return 0;
}

// The pair starts at 15 15, so the atoms read further down are valid numbers even if the patcher
// default fills in nothing. The answer has two atoms, which is what lets same_shape accept a pair
// for this key.
t_zek_err grid_get(t_object *, t_object *, long *ac, t_atom **av) {
  t_atom grid[2];
  atom_setfloat(grid, 15.0);
  atom_setfloat(grid + 1, 15.0);
  long n = 2;
  patcher_getdefault_sized(nullptr, S("gridsize"), &n, grid, 2);
  if (!want(2, ac, av)) return -4;
  atom_setfloat(*av, atom_getfloat(grid));
  atom_setfloat(*av + 1, atom_getfloat(grid + 1));
  return 0;
}
// Needs both numbers; a single one is ignored, not applied to both directions. They are rebuilt as
// float atoms, so 15 15 given as integers reaches the patcher default as floats.
t_zek_err grid_set(t_object *, t_object *, long ac, t_atom *av) {
  if (ac < 2 || !av) return 0;
  t_atom grid[2];
  atom_setfloat(grid, atom_getfloat(av));
  atom_setfloat(grid + 1, atom_getfloat(av + 1));
  patcher_setdefault(nullptr, S("gridsize"), 2, grid);
  return 0;
}

t_zek_err refresh_get(t_object *, t_object *, long *ac, t_atom **av) { return one_float(ac, av, g_zek_flushrate); }
// The rate goes to two places: the variable, which the getter and unbound_value read, and the
// redraw queue, which works with it. Setting the variable directly would leave the queue at its
// old rate.
t_zek_err refresh_set(t_object *, t_object *, long ac, t_atom *av) {
  if (ac > 0 && av) {
    g_zek_flushrate = (float)atom_getfloat(av);
    sysqelem_setflushinterval(g_zek_flushrate, nullptr);
  }
  return 0;
}

t_zek_err sleep_get(t_object *, t_object *, long *ac, t_atom **av) { return one_float(ac, av, (double)g_zek_sleep); }
// Kept as whole milliseconds, cut toward zero: 2.9 is stored as 2 and reads back as 2.0.
t_zek_err sleep_set(t_object *, t_object *, long ac, t_atom *av) {
  if (ac > 0 && av) g_zek_sleep = (long)std::trunc(atom_getfloat(av));
  return 0;
}

t_zek_err interval_get(t_object *, t_object *, long *ac, t_atom **av) { return one_float(ac, av, systimer_getinterval()); }
t_zek_err interval_set(t_object *, t_object *, long ac, t_atom *av) {
  if (ac > 0 && av) systimer_setinterval(atom_getfloat(av));
  return 0;
}

// Here the object argument is used: the preference "seteventinterval" is a second name for the
// object's own "eventinterval" attribute. The setter below cuts the fraction, so 2.5 is passed on
// as 2.
t_zek_err eventinterval_get(t_object *x, t_object *, long *ac, t_atom **av) {
  return one_float(ac, av, (double)object_attr_getlong(x, S("eventinterval")));
}
t_zek_err eventinterval_set(t_object *x, t_object *, long ac, t_atom *av) {
  if (ac > 0 && av) object_attr_setlong(x, S("eventinterval"), (t_atom_long)atom_getfloat(av));
  return 0;
}

// The scheduler has one function for both directions: -1 with a place for the answer asks for the
// value, and a value with a null pointer sets it.
t_zek_err slop_get(t_object *, t_object *, long *ac, t_atom **av) {
  double v = 0;
  sched_setslop(-1, &v);
  return one_float(ac, av, v);
}
t_zek_err slop_set(t_object *, t_object *, long ac, t_atom *av) {
  if (ac > 0 && av) sched_setslop(atom_getfloat(av), nullptr);
  return 0;
}

// The same asking with -1, for functions that work in whole numbers. The function is a template
// argument, so the poll, queue and redraw throttles share this getter and the setter below.
template <void (*SET)(long, long *)>
t_zek_err throttle_get(t_object *, t_object *, long *ac, t_atom **av) {
  long v = 0;
  SET(-1, &v);
  return one_float(ac, av, (double)v);
}
template <void (*SET)(long, long *)>
t_zek_err throttle_set(t_object *, t_object *, long ac, t_atom *av) {
  if (ac > 0 && av) SET((long)atom_getfloat(av), nullptr);
  return 0;
}

// option_set calls this after g_zek_wantpreempt has been stored; the call carries the new state to
// the zek object.
void overdrive_notify(long on) {
  zek_overdrive(zek::zek_object(), on);
}
void activelock_notify(long on) {
  jwind_setactivelock(on);
}

// The parameter types let the compiler check that a getter or setter has the right signature
// before it loses its type. The detour through void (*)(void) is the generic function pointer that
// compilers accept in such casts; the function must be cast back to its real type before it is
// called.
method M(t_zek_err (*f)(t_object *, t_object *, long *, t_atom **)) { return (method)(void (*)(void))f; }
method M(t_zek_err (*f)(t_object *, t_object *, long, t_atom *)) { return (method)(void (*)(void))f; }

// The class that typed, option, meta_enum and meta_font work on. preferences_zekclass must set it
// before it calls them; while it is null the define functions answer null and nothing is declared.
t_class *s_zekclass;

/* the Preferences window (an inspector on the zek object) asks these */
void *m_inspector_title(t_object *, t_symbol **out) {
  if (out) *out = S("Preferences");
  return nullptr;
}
// Gives a size but leaves the position pointers untouched. Width and height are set together or
// not at all.
void *m_inspector_rect(t_object *, double *, double *, double *w, double *h) {
  if (w && h) *w = 640, *h = 360;
  return nullptr;
}
// The colours are handed over as arrays of four doubles, and name_width is set on the view itself,
// not on the zek object.
void *m_inspector_customize(t_object *, t_object *view) {
  if (!view) return nullptr;
  double b[4] = {0.96, 0.96, 0.96, 1.0}, f[4] = {0.89, 0.89, 0.89, 1.0};
  object_attr_setdouble_array(view, S("brgba"), 4, b);
  object_attr_setdouble_array(view, S("frgba"), 4, f);
  object_attr_setlong(view, S("name_width"), 336);
  return nullptr;
}
void *m_inspector_clueclass(t_object *, t_symbol **out) {
  if (out) *out = S("zek");
  return nullptr;
}
// Answers the names of the attributes that hold the font settings, not their values.
void *m_inspector_fontattr(t_object *, t_symbol **name, t_symbol **size, t_symbol **face) {
  if (name) *name = S("default_fontname");
  if (size) *size = S("default_fontsize");
  if (face) *face = S("default_fontface");
  return nullptr;
}

// Takes the category before the style, while preferences_class_define takes the style first. All
// of them are strings, so a swap would compile and put the preference under the wrong heading.
void typed(const char *name, const char *type, const char *label, const char *category, const char *style,
           method get, method set, long flags = 0) {
  preferences_class_define(s_zekclass, name, type, label, style, category, 0, get, set, flags);
}
void option(const char *name, const char *label, const char *category, char *byte,
            t_preference_notifier notify = nullptr, long flags = 0) {
  preferences_class_defineoption(s_zekclass, name, label, category, byte, notify, flags);
}
// Works by attribute name, so it has to come after the typed call that adds the attribute.
void meta_enum(const char *name, const char *vals) {
  Meta m{s_zekclass, nullptr, name};
  m.parse("enumvals", "atom", vals);
}
void meta_font(const char *name, bool clearitem) {
  Meta m{s_zekclass, nullptr, name};
  m.lng("nofontpanel", 1);
  if (clearitem) m.lng("clearitem", 1);
}

/* A value of the wrong kind for a typed attribute (a symbol for a number,
   a number for a symbol) would reach its setter as it is. */
bool fits(t_object *attr, long ac, t_atom *av) {
  // A missing attribute or an empty value passes, and so do types not named here. For a float32
  // such as default_fontsize the integer 12 fits, but a symbol spelling 12 does not; one wrong
  // atom refuses the whole value.
  if (!attr || ac <= 0 || !av) return true;
  t_symbol *type = ((t_attr *)attr)->type;
  bool numeric = type == S("char") || type == S("long") || type == S("float32") || type == S("float64");
  for (long i = 0; i < ac; i++) {
    bool number = av[i].a_type == ATOM_LONG || av[i].a_type == ATOM_FLOAT;
    if (numeric && !number) return false;
    if (type == S("symbol") && av[i].a_type != ATOM_SYMBOL) return false;
  }
  return true;
}

/* A value that is one number or one name now takes exactly one from the
   file: an array there is no value of this key. */
bool same_shape(t_object *x, t_symbol *k, long ac) {
  // The declared type does not tell a single number from a pair: gridsizedefault is a float64 with
  // two atoms. So the count held now decides: default_fontsize has one atom and refuses an array
  // of two, while gridsizedefault has two and is not restricted here.
  t_object *attr = object_attr_get(x, k);
  t_symbol *type = attr ? ((t_attr *)attr)->type : nullptr;
  bool single = type == S("char") || type == S("long") || type == S("float32") || type == S("float64") ||
                type == S("symbol");
  if (!single) return true;
  long now = 0;
  t_atom *av = nullptr;
  // When the present value cannot be read there is nothing to compare with, and the new one is let
  // through.
  if (object_attr_getvalueof(x, k, &now, &av) != 0) return true;
  sysmem_freeptr(av);
  return now != 1 || ac == 1;
}

/* An unreadable file is moved aside, never written over: the first free
   name of "<file>.bad", "<file>.bad2" ... */
void set_aside(const std::string &full, const char *filename) {
  // The names tried run from .bad and .bad2 up to .bad99; when all are taken, the last warning is
  // given and the file stays where it is.
  for (int n = 1; n < 100; n++) {
    std::string aside = full + ".bad" + (n > 1 ? std::to_string(n) : std::string());
    struct stat st;
    // lstat does not follow links, so a symbolic link whose target is gone still counts as a name
    // in use and is not replaced by the rename.
    if (lstat(aside.c_str(), &st) == 0) continue;
    if (rename(full.c_str(), aside.c_str()) == 0) {
      warn("%s: the file cannot be read; it is kept as %s and the defaults are used", filename,
           aside.substr(aside.rfind('/') + 1).c_str());
      return;
    }
    // A rename that failed ends the search; the other names lie in the same folder.
    break;
  }
  warn("%s: the file cannot be read, nor kept aside; the defaults are used", filename);
}

/* Attribute names of a table in the declared order, the others after
   them by name. */
std::vector<t_symbol *> ordered_names(t_hashtab *table, const void *owner) {
  // For example, with b and a declared in that order and a table holding a, b and c, the result is
  // b, a, c. A declared name no longer in the table is passed over, and a null table gives an
  // empty list.
  std::vector<t_symbol *> out;
  if (!table) return out;
  long n = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(table, &n, &keys);
  std::vector<t_symbol *> rest(keys, keys + n);
  // Frees just the array of pointers; the symbols in it are interned and stay valid in the vector.
  if (keys) sysmem_freeptr(keys);
  auto it = declared().find(owner);
  if (it != declared().end())
    for (t_symbol *s : it->second) {
      auto r = std::find(rest.begin(), rest.end(), s);
      if (r != rest.end()) {
        out.push_back(s);
        rest.erase(r);
      }
    }
  // Without this sort the undeclared names would come out in hash order, and the order of keys in
  // the file could vary for the same content.
  std::sort(rest.begin(), rest.end(), [](t_symbol *a, t_symbol *b) { return strcmp(a->s_name, b->s_name) < 0; });
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// Anything that cannot be compared, such as a missing prototype, a name it lacks or another count
// of atoms, counts as different, so the attribute is saved. The value read from the object is
// freed here; the atoms from the dictionary are not, since they belong to it.
bool same_as_prototype(t_dictionary *proto, t_object *x, t_symbol *name) {
  if (!proto) return false;
  long pc = 0, vc = 0;
  t_atom *pv = nullptr, *vv = nullptr;
  if (dictionary_getatoms(proto, name, &pc, &pv)) return false;
  bool same = false;
  if (object_attr_getvalueof(x, name, &vc, &vv) == 0 && vc == pc) {
    same = true;
    for (long i = 0; i < pc && same; i++) same = atom_equal(pv + i, vv + i) != 0;
  }
  if (vv) sysmem_freeptr(vv);
  return same;
}

// The conditions here and those in table_matches must stay in step: shutdown uses the latter to
// predict what this would write with flags 0. A change to just one of them would cause needless
// writes or, worse, skip a needed one.
void save_table(t_dictionary *inner, t_object *x, t_hashtab *table, const void *owner, long flags,
                t_dictionary *proto) {
  for (t_symbol *name : ordered_names(table, owner)) {
    if (!(flags & PREFERENCES_SAVE_ALL) && !object_attr_attr_getlong(x, name, S("save"))) continue;
    if ((flags & PREFERENCES_SAVE_NOT_FACTORY) && same_as_prototype(proto, x, name)) continue;
    // A name can be in both the class's table and the object's. The class's table is saved first,
    // so a second entry of the same name is dropped here.
    if (dictionary_hasentry(inner, name)) continue;
    dictionary_appendattribute(inner, name, name, x);
  }
}

// Attributes added to one object lie in a table of its own, apart from the class's. An object
// without any gives null, which ordered_names takes as an empty table.
t_hashtab *object_attrtable(t_object *x) {
  t_object *table = nullptr;
  if (object_obex_lookup(x, S("attributes"), &table) || !table) return nullptr;
  return (t_hashtab *)table;
}

bool table_matches(t_object *x, t_hashtab *table, const void *owner, t_dictionary *read,
                   std::vector<t_symbol *> &seen) {
  // Walks the names that save_table would write. seen is shared by the calls for the class and for
  // the object, so a name in both tables is counted once, as in a save.
  for (t_symbol *name : ordered_names(table, owner)) {
    if (!object_attr_attr_getlong(x, name, S("save"))) continue;
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
    seen.push_back(name);
    long rc = 0, vc = 0;
    t_atom *rv = nullptr, *vv = nullptr;
    // A key that would be saved but is not in the file means the file would gain an entry.
    if (dictionary_getatoms(read, name, &rc, &rv)) return false;
    bool same = object_attr_getvalueof(x, name, &vc, &vv) == 0 && vc == rc;
    for (long i = 0; i < vc && same; i++)
      same = vv[i].a_type != ATOM_OBJECT && rv[i].a_type != ATOM_OBJECT && atom_equal(rv + i, vv + i) != 0;
    if (vv) sysmem_freeptr(vv);
    if (!same) return false;
  }
  return true;
}

/* Whether saving would give the file exactly what it held when read: the
   same keys, each with equal atoms.  Any object value counts as changed
   (its contents can change behind the same pointer). */
bool saved_values_match(t_object *x, t_dictionary *read) {
  // Without the file's dictionary there is nothing to compare with, so the answer is no and the
  // caller writes.
  if (!x || !read) return false;
  std::vector<t_symbol *> seen;
  t_class *c = object_class(x);
  if (c && !table_matches(x, c->c_attributes, c, read, seen)) return false;
  if (!table_matches(x, object_attrtable(x), x, read, seen)) return false;
  // The tables show that each key to be saved is in the file; the count shows that the file holds
  // no others. With 40 names seen and 41 entries in the file, one entry would vanish on saving, so
  // they do not match.
  return (long)seen.size() == dictionary_getentrycount(read);
}

}  // namespace

/* ---- accessors --------------------------------------------------------- */

t_object *zek::zek_object() {
  // Looked up on each call instead of being kept, so a caller gets null, not a stale pointer, when
  // the symbol is bound to no valid object.
  t_object *z = gensym("zek")->s_thing;
  return zek::valid(z) ? z : nullptr;
}

namespace {

/* Before the zek object exists (a library used without the shell) the
   numeric preferences answer their program-wide values. */
bool unbound_value(const char *name, double *out) {
  // Built once, but it holds addresses, so each lookup gives the variable's present value. The
  // names must match those given to option below; a new option without an entry here has no answer
  // until the zek object exists.
  static const std::unordered_map<std::string, char *> bytes = {
      {"overdrive", &g_zek_wantpreempt}, {"allwindowsactive", &g_zek_activelock}, {"autofixwidth", &g_zek_autowidth},
      {"segpatchcords", &g_zek_straight}, {"assistance", &g_zek_assist}, {"layoutbubbles", &g_zek_layoutbubbles},
      {"zekatstartup", &g_zek_startupwind}, {"filebrowseratstartup", &g_filebrowser_startupwind},
      {"floatdisplaycorrection", &g_zek_floatcorrect}, {"helpinlockedpatchers", &g_zek_helpinlocked},
      {"savedialogshowsfilelocation", &g_zek_setdlgtofilepath}, {"autocompletion", &g_zek_autocompletion},
      {"autoboxedit_patching", &g_zek_autoboxedit_patching},
      {"autoboxedit_presentation", &g_zek_autoboxedit_presentation},
      {"selecttextonclick_patching", &g_zek_selecttextonclick_patching},
      {"selecttextonclick_presentation", &g_zek_selecttextonclick_presentation},
      {"probeenable", &g_zek_probe_enable}, {"gridsnapdefault", &g_zek_gridsnap_default},
      {"gridshowdefault", &g_zek_gridshow_default}, {"politeautocompletion", &g_zek_polite_autocompletion},
      {"savewatchpoints", &g_zek_savewatchpoints}, {"disableschedstop", &g_zek_disable_schedstop},
      {"checkencoding", &g_zek_fontinfo_checkencoding}, {"fixwidthonfontchange", &g_zek_fixwidth_onfontchange},
      {"enablerefresh", &g_zek_flush}};
  // Must come before the lookup, since a std::string cannot be made from a null pointer.
  if (!name) return false;
  auto b = bytes.find(name);
  if (b != bytes.end()) {
    *out = *b->second;
    return true;
  }
  std::string n = name;
  if (n == "default_fontsize") *out = s_default_fontsize;
  else if (n == "fixwidthratio") *out = g_zek_fixwidthratio;
  else if (n == "refreshrate") *out = g_zek_flushrate;
  else if (n == "setsleep") *out = (double)g_zek_sleep;
  else return false;
  return true;
}

}  // namespace

extern "C" t_symbol *preferences_getsym(const char *name) { return object_attr_getsym(zek::zek_object(), S(name)); }
extern "C" void preferences_setsym(const char *name, t_symbol *value) {
  object_attr_setsym(zek::zek_object(), S(name), value);
}
// The variables are consulted just while there is no zek object; afterwards the attribute answers.
// The fraction is cut: before the object exists, "refreshrate" at 33.333333 reads as 33.
extern "C" long preferences_getlong(const char *name) {
  double v = 0;
  if (!zek::zek_object() && unbound_value(name, &v)) return (long)v;
  return object_attr_getlong(zek::zek_object(), S(name));
}
extern "C" void preferences_setlong(const char *name, long value) {
  object_attr_setlong(zek::zek_object(), S(name), value);
}
extern "C" double preferences_getfloat(const char *name) {
  double v = 0;
  if (!zek::zek_object() && unbound_value(name, &v)) return v;
  return object_attr_getfloat(zek::zek_object(), S(name));
}
extern "C" void preferences_setfloat(const char *name, float value) {
  object_attr_setfloat(zek::zek_object(), S(name), value);
}
extern "C" char preferences_getchar(const char *name) {
  double v = 0;
  if (!zek::zek_object() && unbound_value(name, &v)) return (char)v;
  return object_attr_getchar(zek::zek_object(), S(name));
}
extern "C" void preferences_setchar(const char *name, char value) {
  object_attr_setchar(zek::zek_object(), S(name), value);
}
extern "C" t_zek_err preferences_getatoms(const char *name, long *argc, t_atom **argv) {
  return object_attr_getvalueof(zek::zek_object(), S(name), argc, argv);
}
extern "C" t_zek_err preferences_setatoms(const char *name, long argc, t_atom *argv) {
  return object_attr_setvalueof(zek::zek_object(), S(name), argc, argv);
}
// Looks in the file as it was read at start-up, not in the attributes, so a preference changed
// since then still gives its old value. Answers -1 when no file was restored, and again after
// shutdown.
extern "C" t_zek_err preferences_getatomforkey(const char *key, t_atom *result) {
  if (!s_prefsdict) return -1;
  return dictionary_getatom(s_prefsdict, S(key), result);
}

/* ---- define functions -------------------------------------------------- */

extern "C" t_object *preferences_class_define(t_class *c, const char *name, const char *type, const char *label,
                                              const char *style, const char *category, long, method get, method set,
                                              long flags) {
  if (!c || !name) return nullptr;
  t_object *attr = attribute_new(name, S(type ? type : "atom"), flags, get, set);
  if (!attr) return nullptr;
  // The attribute has to be on the class before its metadata is added, because Meta finds it by
  // name there.
  class_addattr(c, attr);
  note_declared(c, S(name));
  Meta{c, nullptr, name}.common(label, style, category, flags);
  return attr;
}

/* An option is a char attribute, read and written through its pointer
   (none: no accessors), with the metas every option carries. */
static t_object *option_new(const char *name, char *ptr) {
  return attribute_new(name, S("char"), 0, ptr ? M(option_get) : nullptr, ptr ? M(option_set) : nullptr);
}
// Differs from Meta::common in its fixed on/off style and in the two pointers it attaches.
static void option_metas(Meta m, const char *label, const char *category, char *ptr, t_preference_notifier notify,
                         long flags) {
  if (category) m.sym("category", category);
  if (label) m.parse("label", "symbol", label_text(label).c_str());
  m.sym("style", "onoff");
  // The accessors know their variable through this meta alone. Until it is attached, option_get
  // answers 0 and option_set stores nothing.
  if (ptr) m.ptr("optionpointer", ptr);
  if (notify) m.ptr("notifier", (void *)notify);
  if (flags & PREFERENCES_FLAGS_INVISIBLE) m.lng("invisible", 1);
  if (!(flags & PREFERENCES_FLAGS_DONTSAVE)) m.lng("save", 1);
}

extern "C" t_object *preferences_class_defineoption(t_class *c, const char *name, const char *label,
                                                    const char *category, char *ptr, t_preference_notifier notify,
                                                    long flags) {
  if (!c || !name) return nullptr;
  t_object *attr = option_new(name, ptr);
  if (!attr) return nullptr;
  class_addattr(c, attr);
  note_declared(c, S(name));
  option_metas(Meta{c, nullptr, name}, label, category, ptr, notify, flags);
  return attr;
}

extern "C" t_object *preferences_defineoption(const char *name, const char *label, const char *category, char *ptr,
                                              t_preference_notifier notify, long flags) {
  t_object *z = zek::zek_object();
  if (!z || !name) return nullptr;
  t_object *attr = option_new(name, ptr);
  if (!attr) return nullptr;
  // An attribute already there under this name, for instance one made from a key in the file, is
  // removed first. Its place in the declared order remains.
  object_deleteattr(z, S(name));
  object_addattr(z, attr);
  note_declared(z, S(name));
  option_metas(Meta{nullptr, z, name}, label, category, ptr, notify, flags);
  return attr;
}

extern "C" t_object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                                        const char *category, long attrflags, method get, method set, long flags) {
  t_object *z = zek::zek_object();
  if (!z || !name) return nullptr;
  // The attribute may be there already: when the file is restored before this call, a key that
  // nothing had defined became a plain attribute. That attribute is kept with its value, and gains
  // metadata and accessors; type and attrflags apply to a new one alone.
  t_object *attr = object_attr_get(z, S(name));
  bool fresh = !attr;
  if (fresh) {
    attr = attribute_new(name, S(type ? type : "atom"), attrflags, get, set);
    if (!attr) return nullptr;
    object_addattr(z, attr);
    note_declared(z, S(name));
  }
  Meta{nullptr, z, name}.common(label, style, category, flags);
  if (fresh) return attr;
  // The order matters. The value is first read through the accessors the attribute has now and
  // handed to the new setter, which carries it to wherever the preference keeps it. Installing the
  // new getter before this read would give the new variable's value and lose the one from the
  // file.
  if (set) {
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(z, S(name), &ac, &av) == 0 && ac > 0 && av)
      ((t_attr_setter)(void (*)(void))set)(z, attr, ac, av);
    if (av) sysmem_freeptr(av);
    object_method(attr, S("setmethod"), S("set"), set);
  }
  // Installed last, once the setter has taken over the old value.
  if (get) object_method(attr, S("setmethod"), S("get"), get);
  return attr;
}

/* ---- the zek class's own preferences ------------------------------------ */

extern "C" void preferences_zekclass(t_class *c) {
  if (!c) return;
  s_zekclass = c;
  // A symbol already chosen is kept, so a second call does not put these names back to their
  // defaults.
  s_system_fontname = s_system_fontname ? s_system_fontname : S("Arial");
  s_fallback_fontname = s_fallback_fontname ? s_fallback_fontname : S("");
  s_twobytesourcemode = s_twobytesourcemode ? s_twobytesourcemode : S("Autodetect");

  class_addmethod(c, (method)m_inspector_title, "inspector_title", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_inspector_rect, "inspector_rect", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_inspector_customize, "inspector_customize", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_inspector_clueclass, "inspector_clueclass", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_inspector_fontattr, "inspector_fontattr", ATOM_UNTYPED, 0);

  // The order of the definitions from here on is the order of the keys in the saved file. With no
  // accessors given, this preference has no variable in this code, and unbound_value has no answer
  // for it.
  typed("default_fontname", "symbol", "Default Font", "Font", "font", nullptr, nullptr);
  typed("default_fontsize", "float32", "Default Font Size", "Font", "enum", M(number_get<&s_default_fontsize>), M(number_set<&s_default_fontsize>));
  meta_enum("default_fontsize", "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72");
  // The template pairs the variable with the toolkit function to be told, so the system and
  // fallback fonts share one setter.
  typed("system_fontname", "symbol", "System Font", "Font", "font", M(symbol_get<&s_system_fontname>),
        M(fontname_set<&s_system_fontname, jfont_set_juce_default_fontname>));
  meta_font("system_fontname", false);
  typed("fallback_fontname", "symbol", "Fallback Font", "Font", "font", M(symbol_get<&s_fallback_fontname>),
        M(fontname_set<&s_fallback_fontname, jfont_set_juce_fallback_fontname>));
  meta_font("fallback_fontname", true);
  typed("export_dpi", "long", "Export Image Resolution (DPI)", "Interface", "enum", nullptr, nullptr);
  meta_enum("export_dpi", "72 96 150 300");
  typed("twobytesourcemode", "symbol", "Two Byte Comment Import Encoding", "Font", "enum", M(symbol_get<&s_twobytesourcemode>),
        M(symbol_set<&s_twobytesourcemode>));
  meta_enum("twobytesourcemode", "Autodetect Shift-JIS Macroman");

  // The notifiers run when an option is set through its attribute; code that writes the variable
  // directly bypasses them.
  option("overdrive", "Overdrive", "Scheduler", &g_zek_wantpreempt, overdrive_notify);
  option("allwindowsactive", "All Windows Active", "Interface", &g_zek_activelock, activelock_notify);
  option("autofixwidth", "Auto Fix Width", "Font", &g_zek_autowidth);
  option("segpatchcords", "Segmented Patch Cords", "Patching", &g_zek_straight);
  option("assistance", "Assistance Bubbles", "Assistance", &g_zek_assist);
  option("layoutbubbles", "Layout Bubbles", "Assistance", &g_zek_layoutbubbles);
  option("zekatstartup", "Zek Window at Startup", "Windows", &g_zek_startupwind, nullptr, 1);
  option("filebrowseratstartup", "File Browser at Startup", "Browser", &g_filebrowser_startupwind, nullptr, 1);
  option("floatdisplaycorrection", "Float Display Correction", "Interface", &g_zek_floatcorrect);
  option("helpinlockedpatchers", "Help In Locked Patchers", "Assistance", &g_zek_helpinlocked);
  option("savedialogshowsfilelocation", "Save Dialog Shows File Location", "Interface", &g_zek_setdlgtofilepath);
  option("autocompletion", "Object Box Autocompletion", "Patching", &g_zek_autocompletion);
  option("autoboxedit_patching", "Typing Automatically Edits Selected Box (patching mode)", "Patching",
         &g_zek_autoboxedit_patching);
  option("autoboxedit_presentation", "Typing Automatically Edits Selected Box (presentation mode)", "Patching",
         &g_zek_autoboxedit_presentation);
  option("selecttextonclick_patching", "Edit Box on Click (patching mode)", "Patching",
         &g_zek_selecttextonclick_patching);
  option("selecttextonclick_presentation", "Edit Box on Click (presentation mode)", "Patching",
         &g_zek_selecttextonclick_presentation);
  option("probeenable", "Probing", "Debugging", &g_zek_probe_enable);
  option("gridsnapdefault", "Snap to Grid (default for new patchers)", "Patching", &g_zek_gridsnap_default);
  option("gridshowdefault", "Show Grid (default for new patchers)", "Patching", &g_zek_gridshow_default);
  option("politeautocompletion", "Polite Autocompletion", "Patching", &g_zek_polite_autocompletion);
  option("savewatchpoints", "Save Watchpoints in Patcher", "Debugging", &g_zek_savewatchpoints);
  option("disableschedstop", "Disable Scheduler Stopping", "Debugging", &g_zek_disable_schedstop);
  option("checkencoding", "Attempt Text Encoding Conversion", "Font", &g_zek_fontinfo_checkencoding);
  option("fixwidthonfontchange", "Fix Width on Font Change", "Font", &g_zek_fixwidth_onfontchange);

  typed("nativetextrendering", "char", "Native Text Rendering", "Font", "onoff", M(native_get), M(native_set));
  typed("maxcharheightforsubpixelantialiasing", "float32", "Rir Font Size for Native Subpixel Antialiasing", "Font",
        nullptr, M(maxchar_get), M(maxchar_set));
  typed("gridsizedefault", "float64", "Grid Size (default for new patchers)", "Patching", nullptr, M(grid_get),
        M(grid_set));
  typed("fixwidthratio", "float64", "Fix Width Ratio", "Patching", nullptr, M(number_get<&g_zek_fixwidthratio>),
        M(number_set<&g_zek_fixwidthratio>));
  typed("refreshrate", "float64", "Refresh Rate (ms)", "Scheduler", nullptr, M(refresh_get), M(refresh_set));
  option("enablerefresh", "Enable Refresh", "Scheduler", &g_zek_flush);

  typed("setsleep", "float64", "Sleep Interval (ms)", "Scheduler", nullptr, M(sleep_get), M(sleep_set), 3);
  typed("setinterval", "float64", "Scheduler Interval (ms)", "Scheduler", nullptr, M(interval_get),
        M(interval_set));
  typed("seteventinterval", "float64", "Event Interval (ms)", "Scheduler", nullptr, M(eventinterval_get),
        M(eventinterval_set));
  typed("setslop", "float64", "Scheduler Slop (ms)", "Scheduler", nullptr, M(slop_get), M(slop_set));
  typed("setpollthrottle", "float64", "Poll Throttle", "Scheduler", nullptr, M(throttle_get<sched_setpollthrottle>),
        M(throttle_set<sched_setpollthrottle>));
  typed("setqueuethrottle", "float64", "Queue Throttle", "Scheduler", nullptr,
        M(throttle_get<sched_setqueuethrottle>), M(throttle_set<sched_setqueuethrottle>));
  typed("setsysqelemthrottle", "float64", "Redraw Queue Throttle", "Scheduler", nullptr,
        M(throttle_get<sysqelem_setthrottle>), M(throttle_set<sysqelem_setthrottle>));
}

extern "C" void preferences_defaults(void) {
  // Raised around the whole group so that the font names set here are stored without telling the
  // toolkit. It has to drop again at the end, or later font changes by the user would not reach
  // it. Preferences not set here keep the values they have.
  s_setting_defaults = 1;
  preferences_setsym("default_fontname", S("Arial"));
  preferences_setfloat("default_fontsize", 12.f);
  preferences_setsym("system_fontname", S("Arial"));
  preferences_setsym("fallback_fontname", S(""));
  preferences_setlong("export_dpi", 72);
  preferences_setsym("twobytesourcemode", S("Autodetect"));
  s_setting_defaults = 0;
}

/* ---- folders ------------------------------------------------------------- */

namespace {
/* the folder the preferences folder lies in: $XDG_CONFIG_HOME, else ~/.config */
bool config_base(std::string *base) {
  // A relative path in XDG_CONFIG_HOME is ignored, as if the variable were unset, and HOME
  // decides. With HOME at /home/u the result is /home/u/.config.
  const char *xdg = getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') {
    *base = xdg;
    return true;
  }
  const char *home = getenv("HOME");
  if (!home || !*home) return false;
  *base = std::string(home) + "/.config";
  return true;
}

// Limits the message to one per run; the error itself is still returned each time.
bool s_unwritable_told;
}  // namespace

/* The folder above is never made, so on a fresh account nothing could be
   kept: the first write that finds it so says it once. */
short zek::prefs_writefolder(short *path) {
  short err = preferences_path("", 1, path);
  // The causes are worked out afresh below, from the environment and the base folder, because the
  // error code does not tell them apart.
  if (err && !s_unwritable_told) {
    s_unwritable_told = true;
    std::string base;
    struct stat st;
    if (!config_base(&base)) post("zekruntime: neither XDG_CONFIG_HOME nor HOME is set: preferences are not saved");
    else if (stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      post("%s: no such folder: preferences are not saved", base.c_str());
    else
      post("%s/%s Folder: cannot be made: preferences are not saved", base.c_str(), APP_STEM);
  }
  return err;
}

extern "C" short preferences_path(const char *name, long create, short *path) {
  if (!path) return -50;
  *path = 0;
  std::string base;
  if (!config_base(&base)) return -120;
  // The name gets " Folder" appended: Foo gives "Foo Folder" in the base folder, and an empty or
  // null name gives "Zekruntime Folder".
  std::string folder = base + "/" + ((name && *name) ? name : APP_STEM) + " Folder";
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) {
    if (!create) return -120;
    /* the system folder above it is never made */
    if (stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -120;
    // Another process may make the folder between the stat and this call, so "already exists"
    // counts as success. The mode gives access to the owner alone.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return -5000;
  } else if (!S_ISDIR(st.st_mode)) {
    return -120;
  }
  t_fsref ref;
  if (fsref_frompath(folder.c_str(), &ref)) return -120;
  // An id of 0 stands for no folder, so it is reported as an error and *path stays 0.
  short id = path_fromfsref(&ref);
  if (!id) return -120;
  *path = id;
  return 0;
}

extern "C" short preferences_subpath(const char *name, short path, long create, short *subpath) {
  if (!name || !subpath) return -50;
  *subpath = 0;
  // Both the result and the id must be good; an answer of 0 with no id is treated as not found and
  // goes on to the creation.
  if (path_getpath(path, name, subpath) == 0 && *subpath) return 0;
  if (!create) return -1;
  return path_createfolder(path, name, subpath);
}

extern "C" t_zek_err preferences_readdictionary(const char *filename, t_dictionary **d) {
  short path = 0;
  // Asks for the folder to be made, so even a read creates it when the base folder exists.
  if (short err = preferences_path("", 1, &path)) return err;
  return dictionary_read(filename, path, d);
}

extern "C" t_zek_err preferences_writedictionary(t_dictionary *d, const char *filename) {
  short path = 0;
  // Goes through prefs_writefolder, not preferences_path, so that the user is told once when
  // nothing can be saved.
  if (short err = zek::prefs_writefolder(&path)) return err;
  return dictionary_write(d, filename, path);
}

short zek::prefs_replacefile(short path, const char *name, const char *bytes, long n) {
  std::string full;
  if (!path_fullname(name, path, &full)) return -120;
  return path_replacenative(full, bytes, n, nullptr);
}

/* ---- attribute files ------------------------------------------------------ */

extern "C" t_zek_err preferences_restore(t_object *x, const char *filename, t_symbol *key, short path,
                                         t_dictionary **filedict, t_dictionary **subdict) {
  // Cleared before anything can fail, so after an error the caller holds no pointer to a freed
  // dictionary.
  if (filedict) *filedict = nullptr;
  if (subdict) *subdict = nullptr;
  if (!x || !filename || !key) return -1;
  t_dictionary *file = nullptr;
  if (dictionary_read(filename, path, &file) || !file) return -1;
  t_object *sub = nullptr;
  // A file that reads well but lacks the key fails like an unreadable one; at start-up it is then
  // moved aside as well.
  if (dictionary_getdictionary(file, key, &sub) || !sub) {
    object_free(file);
    return -1;
  }
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered((t_dictionary *)sub, &n, &keys);
  for (long i = 0; i < n; i++) {
    t_symbol *k = keys[i];
    t_object *attr = object_attr_get(x, k);
    if (!attr) {
      // Made without a type or accessors, so it can hold whatever atoms the key has.
      attr = attribute_new(k->s_name, nullptr, 0, nullptr, nullptr);
      if (!attr) continue;
      object_addattr(x, attr);
      note_declared(x, k);
      object_attr_addattr_format(x, k->s_name, "instanceattr", S("long"), 0, "l", 1L);
      // This mark makes the next save write the key again; without it a preference of a plug-in
      // that is not loaded would disappear from the file.
      object_attr_addattr_format(x, k->s_name, "save", S("long"), 0, "l", 1L);
      long ac = 0;
      t_atom *av = nullptr;
      // Checked before the value is handed over: if any atom is an object, the attribute will
      // point into this file, and release_file must from then on keep files instead of freeing
      // them.
      if (dictionary_getatoms((t_dictionary *)sub, k, &ac, &av) == 0)
        for (long j = 0; j < ac; j++) s_lent_objects |= av[j].a_type == ATOM_OBJECT;
    } else {
      long ac = 0;
      t_atom *av = nullptr;
      // Both checks come before the setter sees anything. On a refusal just this key is skipped;
      // the others are still restored.
      if (dictionary_getatoms((t_dictionary *)sub, k, &ac, &av) == 0 && (!fits(attr, ac, av) || !same_shape(x, k, ac))) {
        warn("%s: the value of \"%s\" has the wrong type; the default is kept", filename, k->s_name);
        continue;
      }
    }
    dictionary_getattribute((t_dictionary *)sub, k, k, x);
  }
  // The keys are given back through the dictionary they came from, so this must come before the
  // file can be released.
  if (keys) dictionary_freekeys((t_dictionary *)sub, n, keys);
  if (filedict) *filedict = file;
  else release_file(file);
  // The inner dictionary belongs to the file. It is handed out just when the caller also takes the
  // file, since otherwise the file may have been freed a moment ago.
  if (subdict) *subdict = filedict ? (t_dictionary *)sub : nullptr;
  return 0;
}

namespace {

t_handle savetohandle(t_object *x, t_symbol *key, long flags) {
  t_dictionary *outer = dictionary_new();
  t_dictionary *inner = dictionary_new();
  // Until the inner dictionary is appended neither owns the other, so whichever one was made must
  // be freed separately.
  if (!outer || !inner) {
    if (outer) object_free(outer);
    if (inner) object_free(inner);
    return nullptr;
  }
  dictionary_appenddictionary(outer, key, (t_object *)inner);
  t_class *c = object_class(x);
  t_dictionary *proto = (flags & PREFERENCES_SAVE_NOT_FACTORY) && c ? dictionary_prototypefromclass(c) : nullptr;
  // The class's attributes come first and the object's own after them, which fixes the order of
  // the file and decides which table supplies a name found in both.
  if (c) save_table(inner, x, c->c_attributes, c, flags, proto);
  save_table(inner, x, object_attrtable(x), x, flags, proto);
  t_handle text = nullptr;
  if (t_object *w = jsonwriter_new()) {
    // Detaching lets the text outlive the writer freed below. When a step fails, text is reset to
    // null, so no handle that still belongs to the writer is returned.
    if (jsonwriter_writedictionary(w, outer) == 0 && jsonwriter_getoutput(w, &text) == 0 && text)
      jsonwriter_detachoutput(w, 1);
    else
      text = nullptr;
    object_free(w);
  }
  // Takes the inner dictionary with it; by now the text is a separate handle.
  object_free(outer);
  return text;
}

}  // namespace

extern "C" t_zek_err preferences_savefile(t_object *x, t_symbol *key, const char *filename, short path, long flags) {
  if (!x || !key || !filename) return -1;
  // The whole text is made before the file is touched, so a failure here leaves the old file as it
  // was.
  t_handle text = savetohandle(x, key, flags);
  if (!text) return -1;
  long n = sysmem_handlesize(text);
  // A closing zero byte in the handle is not part of the JSON: a handle of 101 bytes ending in one
  // is written as 100.
  if (n > 0 && (*text)[n - 1] == '\0') n--;
  short err = zek::prefs_replacefile(path, filename, *text, n);
  sysmem_freehandle(text);
  if (err) error("error %d writing %s", (int)err, filename);
  return err;
}

/* ---- start-up and shutdown ---------------------------------------------- */

extern "C" void preferences_startup(void) {
  short path = 0;
  if (preferences_path("", 1, &path)) return;
  t_object *z = zek::zek_object();
  if (!z) return;
  // Lets start-up run again: the file of an earlier run is released and its stamp cleared before
  // the new one is read.
  release_file(s_filedict);
  s_filedict = s_prefsdict = nullptr;
  s_readstamp = FileStamp();
  std::string full;
  struct stat st;
  // The stamp is taken before the file is read. If another program writes in between, the stamp is
  // the older one, fails to match at shutdown, and the file is written. present also tells a
  // missing file, normal on a first run, from one that exists but cannot be read.
  bool present = path_fullname(PREFS_FILE, path, &full) && stat(full.c_str(), &st) == 0;
  if (preferences_restore(z, PREFS_FILE, S("preferences"), path, &s_filedict, &s_prefsdict)) {
    // A missing file has nothing to keep, so just an existing one is moved aside. The defaults are
    // set in both cases.
    if (present) set_aside(full, PREFS_FILE);
    preferences_defaults();
  } else if (present) {
    s_readstamp = stamp_of(st);
  }
}

extern "C" void preferences_shutdown(void) {
  short path = 0;
  if (zek::prefs_writefolder(&path)) return;
  if (t_object *z = zek::zek_object()) {
    /* nothing changed since the file was read, and nothing wrote it since:
       writing would only restate what it holds */
    std::string full;
    struct stat st;
    // Each condition must hold for the write to be skipped, and the cheap ones come first. A
    // preference changed and then changed back leaves the values equal, so it causes no write.
    bool untouched = s_readstamp.known && path_fullname(PREFS_FILE, path, &full) && stat(full.c_str(), &st) == 0 &&
                     same_stamp(s_readstamp, stamp_of(st)) && saved_values_match(z, s_prefsdict);
    if (!untouched) preferences_savefile(z, S("preferences"), PREFS_FILE, path, 0);
  }
  // Must come after the comparison above, which reads s_prefsdict inside this file.
  release_file(s_filedict);
  s_filedict = s_prefsdict = nullptr;
  s_readstamp = FileStamp();
}

/* ---- kept for plug-ins; the host does not call them ----------------------- */

extern "C" short preferences_oldpath(const char *name, short *path) {
  // Looks without creating. Since preferences_path appends " Folder", the default name leads to
  // "Zekruntime Preferences Folder".
  return preferences_path((name && *name) ? name : "Zekruntime Preferences", 0, path);
}
extern "C" void preferences_probe(long on) {
  probe_enable(on);
}
extern "C" void preferences_initialize(void) {}
extern "C" void preferences_initstrings(void) {}
// Answers null for every index, so a caller must be ready for no string.
extern "C" const char *preferences_getstring(long) { return nullptr; }
