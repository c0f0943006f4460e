/* The documentation window: a locked patcher holding a search field and a
   web view box, one shared window that "showdoc" re-targets, a rectangle
   per window kind kept as a preference, the toolbar commands (back,
   forward, home, related pages, the page's patch and its web address)
   and the search of the documentation database.  Main thread. */
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "dialogs/web/docwindow.h"
#include "kernel/objects/class_pending.h"
#include "zek/zek_jdesktop.h"
#include "zek/zek_jpatcher_helpers.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_preferences.h"

using namespace zek::docs;

namespace {

// Height of the strip at the top that holds the search field; the page gets all that lies below
// it.
constexpr double SEARCH_STRIP = 24;
const char *const kWebsiteDefault = "https://docs.zekruntime.example";

t_symbol *S(const char *s) { return gensym(s); }

// The object header comes first, so a pointer to the window also serves as a t_object pointer. The
// window frees its patcher; the view and the boxes live in that patcher and are only referred to,
// so they are set to null when it goes.
struct t_docwindow {
  t_object d_ob;
  t_object *d_patcher;
  t_object *d_view;
  t_object *d_webbox;
  t_symbol *d_location;
  t_symbol *d_kind;
  double d_rect[4];
  t_object *d_searchbox;
};

// One per window kind: where the next window of that kind opens, and its background colour.
// s_prefrect points at the kind's row of s_prefrects, while s_rect is a separate copy that each
// writer of that row must refresh.
struct t_docstyle {
  t_object s_ob;
  t_symbol *s_kind;
  double s_rect[4];
  double *s_prefrect;
  double s_color[4];
};

struct KindRow {
  const char *kind, *pref, *label;
  double rect[4];
};
// The rectangles are left, top, width and height. A kind's position in this table is also its row
// in s_prefrects, and the first row supplies the default style.
const KindRow kKinds[] = {
    {"document", "docwindow_docrect", "Document Window Location", {100, 100, 500, 400}},
    {"toc", "docwindow_tocrect", "TOC Window Location", {100, 100, 500, 400}},
    {"tutorial", "docwindow_tutrect", "Tutorials Window Location", {600, 100, 300, 500}},
    {"reference", "docwindow_refrect", "Reference Window Location", {500, 100, 400, 500}},
    {"search", "docwindow_searchrect", "Search Window Location", {100, 100, 500, 400}},
};
// Must equal the number of rows above, since each loop over the kinds runs to it.
constexpr int KIND_COUNT = 5;

t_class *s_docwindow_class, *s_docstyle_class;
// The window that is reused unless a new one is asked for; docwindow_free clears it when that
// window goes.
t_docwindow *s_shared;
t_hashtab *s_styles;
t_docstyle *s_default_style;
// The current rectangles, which the preferences read and write. They start from kKinds, then take
// the stored preferences, then the place of each window as it is saved.
double s_prefrects[KIND_COUNT][4];
bool s_prefs_read;
long s_searches;

// Symbols are unique per text, so comparing pointers is enough. An unknown kind gives -1, which
// must not be used as a row.
int kind_index(t_symbol *kind) {
  for (int i = 0; i < KIND_COUNT; i++)
    if (kind == S(kKinds[i].kind)) return i;
  return -1;
}

t_docstyle *style_for(t_symbol *kind) {
  t_object *o = nullptr;
  if (s_styles && kind && hashtab_lookup(s_styles, kind, &o) == 0 && o) return (t_docstyle *)o;
  // An unknown or null kind falls back to the style of "document", which is null until
  // docwindow_initclass has run.
  return s_default_style;
}

// Null and the empty symbol both become "document"; an unknown name is kept, and save_rect deals
// with it.
t_symbol *kind_or_document(t_symbol *kind) { return kind && *kind->s_name ? kind : S("document"); }

/* ---- styles and preferences ---- */

void *docstyle_new(t_symbol *kind, double *prefrect) {
  auto *x = (t_docstyle *)object_alloc(s_docstyle_class);
  if (!x) return nullptr;
  x->s_kind = kind;
  x->s_prefrect = prefrect;
  // The row behind prefrect must already hold its values, because they are copied here.
  memcpy(x->s_rect, prefrect, sizeof x->s_rect);
  for (double &c : x->s_color) c = 1;
  return x;
}
void docstyle_free(t_docstyle *x) {
  // The style leaves the table before its memory goes, so that style_for cannot hand it out
  // afterwards.
  if (s_styles && x->s_kind) hashtab_chuckkey(s_styles, x->s_kind);
}

// All five preferences share one getter and one setter, so the attribute's own name has to tell
// which row is meant.
int pref_index(void *attr) {
  auto *name = (t_symbol *)object_method(attr, S("getname"));
  for (int i = 0; i < KIND_COUNT; i++)
    if (name == S(kKinds[i].pref)) return i;
  return -1;
}

t_zek_err docwindow_attr_getrect(void *, void *attr, long *ac, t_atom **av) {
  int i = pref_index(attr);
  if (i < 0 || !ac || !av) return -1;
  // A caller that brings room for four atoms has them filled in place; otherwise a new block is
  // allocated and handed back through av.
  if (!*av || *ac < 4) {
    *av = (t_atom *)sysmem_newptr(4 * sizeof(t_atom));
    if (!*av) return -1;
  }
  *ac = 4;
  for (int k = 0; k < 4; k++) atom_setfloat(*av + k, s_prefrects[i][k]);
  return 0;
}

// A list shorter than four is ignored without an error. A good one also updates the style, so the
// next window of the kind opens there; windows already open are not moved.
t_zek_err docwindow_attr_setrect(void *, void *attr, long ac, t_atom *av) {
  int i = pref_index(attr);
  if (i < 0 || ac < 4 || !av) return 0;
  for (int k = 0; k < 4; k++) s_prefrects[i][k] = atom_getfloat(av + k);
  t_docstyle *st = style_for(S(kKinds[i].kind));
  if (st) memcpy(st->s_rect, s_prefrects[i], sizeof st->s_rect);
  return 0;
}

/* the application object may come after the class: then the first
   window defines them.  No category at all: an empty one upset the menu
   bar's Preferences item */
void define_prefs() {
  static bool defined = false;
  if (defined) return;
  // Set first, then combined with each result: one preference that cannot be defined turns it back
  // to false, and the next window tries again.
  defined = true;
  for (int i = 0; i < KIND_COUNT; i++)
    defined &= preferences_define(kKinds[i].pref, "atom", kKinds[i].label, "rect", nullptr, 0,
                                  (method)docwindow_attr_getrect, (method)docwindow_attr_setrect,
                                  PREFERENCES_FLAGS_INVISIBLE) != nullptr;
}

void read_prefs_once() {
  if (s_prefs_read) return;
  for (int i = 0; i < KIND_COUNT; i++) {
    t_atom a;
    // A preference that is missing or holds no object leaves the built-in rectangle of its kind in
    // place.
    if (preferences_getatomforkey(kKinds[i].pref, &a) || atom_gettype(&a) != ATOM_OBJECT || !atom_getobj(&a))
      continue;
    long ac = 0;
    t_atom *av = nullptr;
    object_method(atom_getobj(&a), S("getatoms"), &ac, &av);
    if (ac != 4 || !av) continue;
    for (int k = 0; k < 4; k++) s_prefrects[i][k] = (double)atom_getlong(av + k);
    // The style made its copy at start-up, before the stored values were read, so it is refreshed
    // here.
    if (t_docstyle *st = style_for(S(kKinds[i].kind))) memcpy(st->s_rect, s_prefrects[i], sizeof st->s_rect);
  }
  s_prefs_read = true;
}

// Stores the window's place under its current kind, both as preference and as style. Without a
// view the stored row stays as it is and is only copied to the style, so a second call during
// closing does no harm.
void save_rect(t_docwindow *x) {
  t_symbol *kind = x->d_kind ? x->d_kind : S("document");
  int i = kind_index(kind);
  if (i < 0) {
    /* an unknown kind is kept as a search window */
    x->d_kind = kind = S("search");
    i = kind_index(kind);
  }
  if (x->d_view) {
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x->d_view, S("rect"), &ac, &av) == 0 && ac >= 4 && av)
      for (int k = 0; k < 4; k++) s_prefrects[i][k] = atom_getfloat(av + k);
    // The attribute call allocated the atoms, so they are freed here even when there were too few
    // of them.
    if (av) sysmem_freeptr(av);
  }
  if (t_docstyle *st = style_for(kind)) memcpy(st->s_rect, s_prefrects[i], sizeof st->s_rect);
}

/* ---- the page shown ---- */

std::string page_url(t_docwindow *x) {
  // The box is asked for its address each time; d_location holds only what this window last
  // requested.
  t_symbol *url = x->d_webbox ? object_attr_getsym(x->d_webbox, S("url")) : nullptr;
  return url ? url->s_name : "";
}

void set_location(t_docwindow *x, t_symbol *name) {
  if (!name) return;
  // Text with "://" is taken as an address as it stands, anything else as a file path to be
  // converted. If the conversion fails, the earlier location stays.
  if (strstr(name->s_name, "://")) {
    x->d_location = name;
    return;
  }
  char url[ZEK_PATH_CHARS];
  if (path_tourl(name->s_name, url) == 0) x->d_location = S(url);
}

// The application object hangs on the symbol "zek" and can be null, so callers test it before
// sending anything.
t_object *zek_app() { return (t_object *)S("zek")->s_thing; }

void ensure_related() {
  if (related_built()) return;
  short id = 0;
  // The path calls return nonzero on failure. Nothing is built then, and the next command or
  // enabling check tries again.
  char full[ZEK_PATH_CHARS], native[ZEK_PATH_CHARS];
  if (path_sysnameinpath("docs", &id) || path_topathname(id, "", full) || path_nameconform(full, native, 3, 3))
    return;
  related_build(native);
}

/* ---- commands ---- */

long can_ask(t_docwindow *x, const char *question) {
  if (!x->d_webbox) return 0;
  // The box answers through this char, so a box that writes nothing counts as a no.
  char can = 0;
  /* the box's answering messages take the box, then the address */
  object_method(x->d_webbox, S(question), x->d_webbox, &can);
  return can != 0;
}

long cmd_forward(t_docwindow *x) {
  if (x->d_webbox) object_method(x->d_webbox, S("forward"));
  return 0;
}
long en_forward(t_docwindow *x) { return can_ask(x, "canforward"); }
long cmd_back(t_docwindow *x) {
  if (x->d_webbox) object_method(x->d_webbox, S("back"));
  return 0;
}
long en_back(t_docwindow *x) { return can_ask(x, "canback"); }
long cmd_find(t_docwindow *x, t_symbol *, long ac, t_atom *av) {
  if (x->d_webbox && x->d_view) object_method_typed(x->d_view, S("rawfind"), ac, av, nullptr);
  return 0;
}
long en_always(t_docwindow *) { return 1; }
long cmd_home(t_docwindow *x) {
  if (x->d_webbox && zek_app()) object_method_typed(zek_app(), S("docintro"), 0, nullptr, nullptr);
  return 0;
}
long en_webbox(t_docwindow *x) { return x->d_webbox != nullptr; }

long cmd_related(t_docwindow *x) {
  if (!x->d_webbox) return 0;
  ensure_related();
  const RelatedList *list = related_lookup(related_key(page_url(x)));
  // A page without relatives opens no menu at all.
  if (!list || list->entries.empty()) return 0;
  t_jpopupmenu *m = jpopupmenu_create();
  if (!m) return 0;
  t_symbol *fontname = preferences_getsym("system_fontname");
  t_jfont *font = jfont_create(fontname && *fontname->s_name ? fontname->s_name : "Arial", 0, 1, 11.5);
  if (font) jpopupmenu_setfont(m, font);
  // Item numbers start at 1, so that 0 can stand for no choice; the first entry is item 1 and is
  // read back at index 0.
  long id = 1;
  for (const RelatedEntry &e : list->entries)
    jpopupmenu_additem(m, id++, (e.title ? e.title : e.name)->s_name, nullptr, 0, 0, nullptr);
  long mx = 0, my = 0;
  jmouse_getposition_global(&mx, &my);
  long chosen = jpopupmenu_popup(m, t_pt{(double)mx, (double)my}, 0);
  jpopupmenu_destroy(m);
  if (font) jfont_destroy(font);
  if (chosen >= 1 && chosen <= (long)list->entries.size() && zek_app()) {
    // The list keeps its suffix apart from the names, so the two are joined again to name the page
    // for "showdoc".
    std::string page = std::string(list->entries[(size_t)chosen - 1].name->s_name) + list->suffix->s_name;
    t_atom a;
    atom_setsym(&a, S(page.c_str()));
    object_method_typed(zek_app(), S("showdoc"), 1, &a, nullptr);
  }
  return 0;
}
long en_related(t_docwindow *x) {
  // Asking whether the command is enabled is already enough to have the lists built.
  ensure_related();
  return x->d_webbox && related_built();
}

long cmd_patch(t_docwindow *x) {
  if (!x->d_webbox) return 0;
  ensure_related();
  std::string patch = related_patch(page_url(x));
  if (patch.empty()) return 0;
  t_atom args[9];
  crosshatch(args);
  long err = 0;
  nameload_unique(patch.c_str(), 9, args, 1, 1, &err);
  return 0;
}
// Looks up the patch in the same way as the command does, so the button is enabled only for pages
// where cmd_patch finds one.
long en_patch(t_docwindow *x) {
  ensure_related();
  return x->d_webbox && !related_patch(page_url(x)).empty();
}

long cmd_web(t_docwindow *x) {
  t_symbol *host = preferences_getsym("docwindow_website");
  // An empty preference counts as unset and gives way to the built-in address.
  std::string address = docs_web_address(page_url(x), host && *host->s_name ? host->s_name : kWebsiteDefault);
  if (address.empty() || !zek_app()) return 0;
  t_atom a;
  atom_setsym(&a, S(address.c_str()));
  object_method_typed(zek_app(), S("launchbrowser"), 1, &a, nullptr);
  return 0;
}
// Only a page shown from a local file has a web address to be worked out; a page already on the
// web leaves the command disabled.
long en_web(t_docwindow *x) { return x->d_webbox && page_url(x).find("file://") != std::string::npos; }

// The four editing commands differ only in the message they pass to the web box, so one pair of
// templates serves them all.
template <const char *Msg>
long cmd_pass(t_docwindow *x) {
  if (x->d_webbox) object_method(x->d_webbox, S(Msg));
  return 0;
}
template <const char *Question>
long en_pass(t_docwindow *x) {
  return can_ask(x, Question);
}
// A template argument cannot be a string literal; it must be a named array like these.
const char kBcut[] = "bcut", kBcopy[] = "bcopy", kBpaste[] = "bpaste", kSelectall[] = "selectall";
const char kCancut[] = "cancut", kCancopy[] = "cancopy", kCanpaste[] = "canpaste", kCanselectall[] = "canselectall";

long docwindow_updatecommand(t_docwindow *x, t_symbol *cmd, long *checked) {
  if (checked) *checked = 1;
  // The answer comes from the enabling function that docwindow_makeclass registered beside the
  // command.
  return object_commandenabled((t_object *)x, cmd);
}

/* ---- searching ---- */

void search(t_docwindow *x, const char *text) {
  SearchRows roles[ROLE_COUNT];
  if (!run_search(text, roles)) return;
  // Counts up with each successful search and is handed to write_results, so two searches in a run
  // do not share a number.
  long n = ++s_searches;
  // Turns a found file into a link. It answers false for a name that is empty, does not fit the
  // buffer or cannot be converted, and leaves url untouched.
  auto lines = results_page(text, roles, [](const std::string &file, std::string &url) {
    char buf[ZEK_PATH_CHARS];
    if (file.empty() || file.size() >= sizeof buf || path_tourl(file.c_str(), buf)) return false;
    url = buf;
    return true;
  });
  std::string path = write_results(lines, n, results_folder());
  if (path.empty()) return;
  std::string url = "file://";
  for (char c : path) url += c == ' ' ? std::string("%20") : std::string(1, c);
  x->d_location = S(url.c_str());
  if (x->d_webbox) object_attr_setsym(x->d_webbox, S("url"), x->d_location);
}

/* ---- building ---- */

void layout(t_docwindow *x) {
  t_rect r{};
  if (!x->d_view || patcherview_get_rect(x->d_view, &r)) return;
  /* a view not yet given its size reports an empty rectangle: laid out
     there, the page and the field would stay out of sight */
  if (r.width <= 0 || r.height <= SEARCH_STRIP) return;
  x->d_rect[0] = r.x, x->d_rect[1] = r.y, x->d_rect[2] = r.width, x->d_rect[3] = r.height;
  t_rect web{0, SEARCH_STRIP, r.width, r.height - SEARCH_STRIP}, field{0, 0, r.width, SEARCH_STRIP};
  if (x->d_webbox) jbox_set_rect_for_view(x->d_webbox, x->d_view, &web);
  if (x->d_searchbox) jbox_set_rect_for_view(x->d_searchbox, x->d_view, &field);
}

bool build_patcher(t_docwindow *x) {
  t_docstyle *st = style_for(x->d_kind);
  // The window opens where the last one of its kind was saved; build_boxes then takes its sizes
  // from the same d_rect.
  if (st) memcpy(x->d_rect, st->s_rect, sizeof x->d_rect);
  const double *c = st ? st->s_color : nullptr;
  char text[1024];
  snprintf(text, sizeof text,
           "@defrect %.6f %.6f %.6f %.6f @title Documentation @bgcolor %.6f %.6f %.6f %.6f @presentation 0 "
           "@toolbarid docwindow",
           x->d_rect[0], x->d_rect[1], x->d_rect[2], x->d_rect[3], c ? c[0] : 1, c ? c[1] : 1, c ? c[2] : 1,
           c ? c[3] : 1);
  long ac = 0;
  t_atom *av = nullptr;
  // The text is parsed into atoms, gathered into a dictionary and passed as the single argument of
  // the new patcher. The atoms and the dictionary are temporary and are released on the way.
  if (atom_setparse(&ac, &av, text) || !av) return false;
  t_dictionary *d = dictionary_new();
  attr_args_dictionary(d, (short)ac, av);
  sysmem_freeptr(av);
  t_atom a;
  atom_setobj(&a, d);
  x->d_patcher = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  object_free(d);
  if (!x->d_patcher) return false;
  jpatcher_set_locked(x->d_patcher, 1);
  object_attr_setlong(x->d_patcher, S("enablehscroll"), 0);
  object_attr_setlong(x->d_patcher, S("enablevscroll"), 0);
  // The window must hear of the patcher's "free", because closing the patcher is what ends the
  // window in docwindow_notify.
  object_attach_byptr_register(x, x->d_patcher, S("nobox"));
  return true;
}

// Needs the patcher and the d_rect that build_patcher filled. The sizes given here are first ones,
// which layout replaces once the view reports its rectangle.
void build_boxes(t_docwindow *x, t_symbol *location) {
  set_location(x, location);
  double w = x->d_rect[2], h = x->d_rect[3];
  /* the URL is set afterwards, never spliced into the box text */
  x->d_webbox = newobject_sprintf(x->d_patcher,
                                  "@zekclass jweb @patching_rect %.2f %.2f %.2f %.2f @scrollbars 1 @mirroractive 1 "
                                  "@patcher_title 1 @patcher_title_prefix Documentation @enablefind 1",
                                  0.0, SEARCH_STRIP, w, h - SEARCH_STRIP);
  if (x->d_webbox && x->d_location) object_attr_setsym(x->d_webbox, S("url"), x->d_location);
  t_symbol *font = preferences_getsym("system_fontname");
  const char *fontname = font && *font->s_name ? font->s_name : "Arial";
  // A font name with a blank would fall apart into two words in the box text, so it is quoted;
  // "Arial" goes in as it is.
  std::string quoted = strchr(fontname, ' ') ? quotestring(fontname) : fontname;
  x->d_searchbox = newobject_sprintf(x->d_patcher,
                                     "@zekclass searchentry @emptytext \"Search Documentation\" @patching_rect %.6f "
                                     "%.6f %.6f %.6f @fontname %s @fontsize 11.6 @output_on_keypress 0 @repetitious 1",
                                     1.0, 1.0, w - 2, 22.0, quoted.c_str());
  // The field's "searchtext" messages reach docwindow_notify through this attachment.
  if (x->d_searchbox) object_attach_byptr_register(x, x->d_searchbox, S("box"));
}

// Takes location, kind and a new-window flag, all optional. Without the flag the result can be the
// shared window that already exists, not a new object.
void *docwindow_construct(t_symbol *, long ac, t_atom *av) {
  t_symbol *location = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : S("");
  t_symbol *kind = ac > 1 && atom_gettype(av + 1) == ATOM_SYMBOL ? atom_getsym(av + 1) : nullptr;
  long newwindow = ac > 2 ? atom_getlong(av + 2) : 0;
  return docwindow_new(location, kind, newwindow);
}

void docwindow_free(t_docwindow *x) {
  // The place has to be read while the view is still there, so this comes before anything is
  // released.
  save_rect(x);
  if (x->d_patcher) {
    // Detaching comes before freeing the patcher: its "free" message would otherwise come back to
    // docwindow_notify and free this window a second time.
    object_detach_byptr(x, x->d_patcher);
    if (x->d_view) object_detach_byptr(x, x->d_view);
    if (x->d_searchbox) object_detach_byptr(x, x->d_searchbox);
    t_object *p = x->d_patcher;
    x->d_patcher = nullptr;
    object_free(p);
  }
  if (s_shared == x) s_shared = nullptr;
}

t_zek_err docwindow_notify(t_docwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == S("free") && sender == x->d_patcher) {
    object_detach_byptr(x, x->d_patcher);
    if (x->d_view) object_detach_byptr(x, x->d_view);
    if (x->d_searchbox) object_detach_byptr(x, x->d_searchbox);
    // d_view is still set here, so the last place can be stored before the pointers are cleared.
    save_rect(x);
    // With this null, docwindow_free knows that the patcher is already going and does not free it
    // again.
    x->d_patcher = nullptr;
    x->d_searchbox = nullptr;
    x->d_webbox = nullptr;
    x->d_view = nullptr;
    object_free(x);
  } else if (msg == S("free") && sender && sender == x->d_view) {
    /* the view can go before its patcher tells: keep where it was */
    save_rect(x);
    object_detach_byptr(x, x->d_view);
    x->d_view = nullptr;
  } else if (msg == S("attr_modified") && sender == x->d_view && data) {
    // Other attributes of the view change too, but only its rectangle calls for a new layout.
    if ((t_symbol *)object_method(data, S("getname")) == S("rect")) layout(x);
  } else if (msg == S("searchtext") && data) {
    // data points to a char pointer, not to the text itself; an empty text starts no search.
    const char *text = *(const char **)data;
    if (text && *text) search(x, text);
  }
  return 0;
}

}  // namespace

// Fills all four values in any case: an unknown kind gets the rectangle of "document", and zeros
// are given while there are no styles.
void zek::docs::kind_rect(t_symbol *kind, double out[4]) {
  t_docstyle *st = style_for(kind);
  for (int k = 0; k < 4; k++) out[k] = st ? st->s_rect[k] : 0;
}

t_object *zek::docs::docwindow_view(void *docwindow) {
  return docwindow ? ((t_docwindow *)docwindow)->d_view : nullptr;
}

extern "C" void *docwindow_new(t_symbol *location, t_symbol *kind, long newwindow) {
  if (!location) location = S("");
  if (!newwindow && s_shared) {
    t_docwindow *x = s_shared;
    // Saved under the old kind before d_kind changes. Nothing here moves the window, so its place
    // is later stored under the new kind as well.
    save_rect(x);
    x->d_kind = kind_or_document(kind);
    if (x->d_patcher) object_method(x->d_patcher, S("vis"));
    set_location(x, location);
    if (x->d_webbox && x->d_location) {
      t_atom a;
      atom_setsym(&a, x->d_location);
      // If the new name could not be made into an address, this sends the earlier location again.
      object_method_typed(x->d_webbox, S("read"), 1, &a, nullptr);
    }
    return x;
  }
  define_prefs();
  // Comes after define_prefs, and before build_patcher, which takes the rectangle from the style.
  read_prefs_once();
  // The look-up is made for its effect: the pending class is built by docwindow_makeclass, which
  // sets s_docwindow_class for the allocation below.
  if (!s_docwindow_class) class_getifloaded(S("nobox"), S("docwindow"));
  auto *x = (t_docwindow *)object_alloc(s_docwindow_class);
  if (!x) return nullptr;
  x->d_kind = kind_or_document(kind);
  if (!build_patcher(x)) {
    // docwindow_free copes with this half-built window, as it tests the patcher before releasing
    // anything.
    object_free(x);
    return nullptr;
  }
  object_method(x->d_patcher, S("vis"));
  build_boxes(x, location);
  x->d_view = jpatcher_get_firstview(x->d_patcher);
  if (x->d_view) {
    // From here on the view's rectangle changes arrive in docwindow_notify and lead to layout.
    object_attach_byptr(x, x->d_view);
    object_attr_setobj(x->d_view, S("owner"), (t_object *)x);
  }
  // A window asked for as new is never shared, so a later "showdoc" does not take it over.
  if (!newwindow) s_shared = x;
  return x;
}

extern "C" void docwindow_cleanup(void) {
  std::string folder = results_folder();
  if (folder.empty()) return;
  // Cuts the fixed tail off to reach the folder above it: "/tmp/z/docwindow/search/results" gives
  // "/tmp/z". What results_folder returns must end in exactly this text, since everything under
  // the root is deleted.
  std::string root = folder.substr(0, folder.size() - strlen("/docwindow/search/results"));
  std::error_code ec;
  // With the error code passed in, a folder that is absent or cannot be removed does not throw at
  // shutdown.
  std::filesystem::remove_all(root, ec);
}

/* The window class itself, built on its first look-up or window. */
static void docwindow_makeclass(void) {
  if (s_docwindow_class) return;
  t_class *c = class_new("docwindow", (method)docwindow_construct, (method)docwindow_free,
                         (long)sizeof(t_docwindow), nullptr, ATOM_VARIABLE, 0);
  class_addmethod(c, (method)docwindow_notify, "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)docwindow_updatecommand, "updatecommand", ATOM_UNTYPED, 0);
  struct {
    const char *name;
    method cmd, en;
  } commands[] = {
      {"browser_fwd", (method)cmd_forward, (method)en_forward},
      {"browser_back", (method)cmd_back, (method)en_back},
      {"find", (method)cmd_find, (method)en_always},
      {"browser_home", (method)cmd_home, (method)en_webbox},
      {"browser_related", (method)cmd_related, (method)en_related},
      {"browser_patch", (method)cmd_patch, (method)en_patch},
      {"browser_web", (method)cmd_web, (method)en_web},
      {"cut", (method)cmd_pass<kBcut>, (method)en_pass<kCancut>},
      {"copy", (method)cmd_pass<kBcopy>, (method)en_pass<kCancopy>},
      {"paste", (method)cmd_pass<kBpaste>, (method)en_pass<kCanpaste>},
      {"selectall", (method)cmd_pass<kSelectall>, (method)en_pass<kCanselectall>},
  };
  // Each command is registered together with the function that tells whether it is enabled.
  for (auto &k : commands) class_addcommand(c, k.cmd, k.en, nullptr, S(k.name));
  class_register(S("nobox"), c);
  s_docwindow_class = c;
}

/* The styles and the preferences they keep are there from start-up. */
extern "C" void docwindow_initclass(void) {
  static bool started = false;
  if (started) return;
  started = true;
  zek::class_pending_add(S("nobox"), S("docwindow"), docwindow_makeclass);
  for (const char *s : {"document", "toc", "tutorial", "reference", "search", "free", "searchtext"}) S(s);

  s_docstyle_class = class_new("docstyle", (method)docstyle_new, (method)docstyle_free, (long)sizeof(t_docstyle),
                               nullptr, 0);
  s_styles = hashtab_new(0);
  hashtab_flags(s_styles, OBJ_FLAG_REF);
  for (int i = 0; i < KIND_COUNT; i++) {
    // The row is filled before the style is made, because docstyle_new copies it.
    memcpy(s_prefrects[i], kKinds[i].rect, sizeof s_prefrects[i]);
    auto *st = (t_docstyle *)docstyle_new(S(kKinds[i].kind), s_prefrects[i]);
    if (!st) continue;
    hashtab_store(s_styles, st->s_kind, (t_object *)st);
    // Row 0 is "document", the style used for kinds that have none of their own.
    if (i == 0) s_default_style = st;
  }
  define_prefs();
  /* the related lists are read from the pages on their first use: a run
     that never shows a page does not read every page at start-up */
}
