/* The web view box "jweb": keeps the URL, the title, its own history and
   a find text, shows the page through one view component per patcher
   view, and turns the engine's reports and the product's own links into
   outlet messages or messages to the application object.  A request moves
   the URL at once; the history and "url" follow the engine, and an error
   puts the previous URL and title back.  Main thread. */
#include "dialogs/web/jweb.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/web/MyWebComponent.h"
#include "dialogs/web/jzekweb.h"
#include "patcher/records/jbox_calls.h"
#include "zek/zek_jdrag.h"
#include "zek/zek_jpatcher_helpers.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_preferences.h"

namespace {

enum {
  JWEB_CLASS_FLAGS = 1058816,
  JWEB_BOX_FLAGS = JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_GROWBOTH | JBOX_HILITE,
  JWEB_PENDING_DELAY = 500
};

// Stays null until jweb_initclass has registered the class. It serves as the guard against
// registering twice and as the class that jweb_new allocates from.
t_class *s_jweb_class;
/* the view being painted; nothing reads it back */
t_object *s_paintview;

// gensym gives the same pointer for the same text, which is why this code compares symbols with ==
// and != instead of comparing their strings.
t_symbol *S(const char *s) { return gensym(s); }
t_symbol *empty() { return gensym(""); }

MyWebComponent *comp(t_jweb *x, long i) { return (MyWebComponent *)linklist_getindex(x->j_views, i); }
// Gives 0 once jweb_free has cleared the list, so a loop bounded by this count does nothing from
// then on.
long nviews(t_jweb *x) { return x->j_views ? linklist_getsize(x->j_views) : 0; }

void jweb_do(MyWebComponent *c, t_jweb *x) {
  // The operation is read from the record for each view, not passed in. A nested walk that resets
  // it to JWEB_NOTHING therefore sends the remaining views of the outer walk to the default case.
  switch (x->j_pendingop) {
    case JWEB_NAVIGATE: c->navigate(x->j_url); break;
    // The code is still JWEB_BACK while jweb_read runs, which is how jweb_read knows not to mark
    // the move as a new step. With three views, the first one steps the history once and the inner
    // walk navigates all three; views two and three of the outer walk then do nothing. A null from
    // the history makes jweb_read return at once.
    case JWEB_BACK: jweb_read(x, jweb_history_back(x)); break;
    case JWEB_FORWARD: jweb_read(x, jweb_history_forward(x)); break;
    case JWEB_RELOAD: c->reload(); break;
    case JWEB_SHOW: c->makeVisible(); break;
    case JWEB_HIDE: c->makeInvisible(); break;
    case JWEB_FINDNEXT: c->searchNext(x->j_findtext); break;
    case JWEB_FINDPREV: c->searchPrev(x->j_findtext); break;
    case JWEB_COPY: c->copySelected(); break;
    default: break;
  }
}

/* a request made inside a walk (back, forward) runs its own walk to the
   end; the outer one then finds nothing left to do */
void walk(t_jweb *x, char code) {
  x->j_pendingop = code;
  // The count is taken again on each pass, so the index stays in range if a view leaves the list
  // during the walk.
  for (long i = 0; i < nviews(x); i++) jweb_do(comp(x, i), x);
  x->j_pendingop = JWEB_NOTHING;
}

// Holds the critical region across the whole walk, so the pending code and the view list are used
// under one lock. With no view open, back and forward never reach the history, because only
// jweb_do asks for the step.
void walk_critical(t_jweb *x, char code) {
  critical_enter(nullptr);
  walk(x, code);
  critical_exit(nullptr);
}

// Works only while the patcher_title attribute is on and the patcher has a view. With prefix
// "Docs" and title "Intro" the window reads "Docs: Intro"; with an empty prefix it reads "Intro".
void jweb_patcher_title(t_jweb *x) {
  if (!x->j_patcher_title) return;
  t_object *p = jbox_get_patcher((t_object *)x);
  t_object *v = p ? jpatcher_get_firstview(p) : nullptr;
  if (!p || !v) return;
  std::string text = x->j_title ? x->j_title->s_name : "";
  if (x->j_patcher_title_prefix && *x->j_patcher_title_prefix->s_name)
    text = std::string(x->j_patcher_title_prefix->s_name) + ": " + text;
  jpatcher_set_title(p, S(text.c_str()));
  object_attr_setsym(v, S("title"), S(text.c_str()));
}

void out_sym(t_jweb *x, const char *sel, const char *text) {
  t_atom a;
  atom_setsym(&a, S(text));
  outlet_anything(x->j_outlet, S(sel), 1, &a);
}

/* ---- messages ---- */

void jweb_read_msg(t_jweb *x, t_symbol *url) { jweb_read(x, url ? url : empty()); }

// An empty name asks the user for a file, and any other name is used as given. Both paths end in a
// file URL handed to jweb_read; a cancelled dialog or a failed conversion returns before that and
// leaves the current page alone.
void jweb_readfile(t_jweb *x, t_symbol *name) {
  char file[ZEK_PATH_CHARS] = "";
  short id = 0;
  t_fourcc type = 0;
  if (!name || !*name->s_name) {
    if (open_dialog(file, &id, &type, nullptr, 0)) return;
    // The full path is built in a second buffer because the file name in the first is still being
    // read as input.
    char full[ZEK_PATH_CHARS];
    if (path_topathname(id, file, full)) return;
    snprintf(file, sizeof file, "%s", full);
  } else {
    snprintf(file, sizeof file, "%s", name->s_name);
  }
  char url[ZEK_PATH_CHARS];
  if (path_tourl(file, url)) return;
  jweb_read(x, S(url));
}

void jweb_back(t_jweb *x) { walk_critical(x, JWEB_BACK); }
void jweb_forward(t_jweb *x) { walk_critical(x, JWEB_FORWARD); }
void jweb_reload(t_jweb *x) { walk_critical(x, JWEB_RELOAD); }
void jweb_gethistory(t_jweb *x) { jweb_history_get(x); }
void jweb_writehistory(t_jweb *x, t_symbol *s, long ac, t_atom *av) { jweb_history_write(x, s, ac, av); }

// Runs after the delay set in jweb_patcherview_vis. By then the new view is in the list, so
// jweb_read can navigate it instead of storing the URL again.
void jweb_pending_read(t_jweb *x, t_symbol *, short argc, t_atom *argv) {
  if (argc > 0 && atom_gettype(argv) == ATOM_SYMBOL) jweb_read(x, atom_getsym(argv));
}

void jweb_patcherview_vis(t_jweb *x, t_object *view) {
  // A URL requested while no view existed is sent on once. It travels in the atom, so the field
  // can be cleared at once, and a second view or a repeated call does not schedule it again.
  if (x->j_pendingurl) {
    t_atom a;
    atom_setsym(&a, x->j_pendingurl);
    schedule_defer(x, (method)jweb_pending_read, JWEB_PENDING_DELAY, nullptr, 1, &a);
    x->j_pendingurl = nullptr;
  }
  // The view shown last becomes the one asked for the find text. The link runs both ways: the
  // view's findmaster points to the box and j_findview points back, so jweb_free has to undo the
  // first and jweb_freepatcherview the second.
  if (x->j_enablefind && view) {
    object_attr_setobj(view, S("findmaster"), (t_object *)x);
    x->j_findview = view;
  }
}

void jweb_patcherview_invis(t_jweb *, t_object *) {}

void jweb_newpatcherview(t_jweb *x, t_object *view) {
  juce::Component *viewComponent = nullptr;
  object_method(view, S("getcomponent"), &viewComponent);
  auto *c = new MyWebComponent(x, view, viewComponent);
  /* the box's component holds and owns it from here */
  if (!MyWebComponent::holdInView(view, (t_object *)x, c)) {
    /* no box component to hold it: nothing else would delete it */
    delete c;
    return;
  }
  // Only a component that is held by the box's component enters the list, since the list itself
  // never deletes one.
  linklist_append(x->j_views, c);
  t_object *top = patcherview_get_topview(view);
  // The page is live only in a locked patcher; while the patcher is being edited, jweb_paint draws
  // the placeholder instead.
  c->setVisible(top && patcherview_get_locked(top));
  c->boxScreenRectChanged();
  // Called directly so that a first view picks up a URL kept from before it existed, for example
  // one restored from the saved box.
  jweb_patcherview_vis(x, view);
}

void jweb_freepatcherview(t_jweb *x, t_object *view) {
  for (long i = 0; i < nviews(x); i++)
    if (comp(x, i)->getView() == view) {
      // Takes the pointer out without freeing the component, which belongs to the box's component.
      // The loop must stop here because the later indexes have shifted.
      linklist_chuckindex(x->j_views, i);
      break;
    }
  // The view is going away, so the find methods must not send it anything more.
  if (x->j_findview == view) x->j_findview = nullptr;
}

// Stands in for the page while that is not showing: a filled rectangle with the URL, or "jweb"
// when there is none, and the title below it.
void draw_placeholder(t_jweb *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r{};
  jbox_get_rect_for_view((t_object *)x, view, &r);
  if (!g) return;
  t_jrgba bg;
  set_jrgba_from_palette_index(21, &bg);
  jgraphics_set_source_jrgba(g, &bg);
  // Leaves one unit free on each side: a box 320 wide is filled from 1 to 319.
  jgraphics_rectangle(g, 1, 1, r.width - 2, r.height - 2);
  jgraphics_fill(g);
  t_symbol *fontname = preferences_getsym("system_fontname");
  t_jfont *font = jfont_create(fontname && *fontname->s_name ? fontname->s_name : "Arial", 0, 0, 10);
  t_jtextlayout *l = jtextlayout_withbgcolor(g, &bg);
  // Either of the two may fail on its own, so whichever was made is released before giving up.
  if (!l || !font) {
    if (l) jtextlayout_destroy(l);
    if (font) jfont_destroy(font);
    return;
  }
  const char *url = x->j_url && *x->j_url->s_name ? x->j_url->s_name : "jweb";
  jtextlayout_set(l, url, font, 0, 10, r.width, 20, 36, 3);
  jtextlayout_draw(l, g);
  jtextlayout_set(l, x->j_title ? x->j_title->s_name : "", font, 0, 20, r.width, 30,
                  36, 3);
  jtextlayout_draw(l, g);
  jtextlayout_destroy(l);
  jfont_destroy(font);
}

// Chooses between the page and the placeholder. The page needs a locked patcher and a native view,
// and in that case nothing is drawn here.
void jweb_paint(t_jweb *x, t_object *view) {
  s_paintview = view;
  MyWebComponent *c = MyWebComponent::forView(view, (t_object *)x);
  t_object *top = view ? patcherview_get_topview(view) : nullptr;
  if (top && patcherview_get_locked(top) && c && c->hasNativeView()) {
    // A view already on screen needs no work, so the navigate and reload below run only when it
    // goes from invisible to visible, not on every repaint.
    if (jbox_get_hidden((t_object *)x) || c->isNativeVisible()) return;
    c->makeVisible();
    /* told first, so that the placing inside navigate shows the view */
    if (x->j_url != x->j_loadedurl) {
      // The comparison is by symbol pointer and j_loadedurl starts as null, so the first showing
      // always navigates.
      x->j_loadedurl = x->j_url;
      c->navigate(x->j_url);
    }
    c->reload();
    return;
  }
  // Reached when the patcher is unlocked or the component has no native view; a page still showing
  // is hidden before the placeholder is drawn.
  if (c && c->isNativeVisible()) c->makeInvisible();
  draw_placeholder(x, view);
}

void jweb_getdrawparams(t_jweb *, t_object *, t_jboxdrawparams *p) {
  if (!p) return;
  p->d_inletheight = p->d_outletheight = 3;
  p->d_inletoffset = p->d_outletoffset = 0;
  p->d_cornersize = 0;
  p->d_borderthickness = 0;
  p->d_bordercolor.alpha = 0;
  p->d_boxfillcolor.alpha = 0;
}

void jweb_canback(t_jweb *x, t_object *, char *can) { jweb_history_canback(x, can); }
void jweb_canforward(t_jweb *x, t_object *, char *can) { jweb_history_canforward(x, can); }
/* the engine's view keeps its selection to itself */
void jweb_cannot(t_jweb *, t_object *, char *can) {
  if (can) *can = 0;
}
void jweb_clipboard(t_jweb *) {}
long jweb_candropfiles(t_jweb *, t_object *, long, t_atom *) { return 1; }

// Takes exactly one path: a drop of two files returns 0 and loads nothing. A result of 1 means the
// drop was taken, even if the name could not be turned into a URL.
long jweb_dropfiles(t_jweb *x, t_object *, t_pt, long ac, t_atom *av) {
  if (ac != 1 || !av || atom_gettype(av) != ATOM_SYMBOL) return 0;
  jweb_readfile(x, atom_getsym(av));
  return 1;
}

// Turns down what belongs to patching, such as objects and clippings, and offers to load the rest.
// The action is registered under "drag_drag", the message jweb_drag_drag answers.
long jweb_acceptsdrag(t_jweb *x, t_object *drag, t_object *) {
  if (!drag) return 0;
  for (const char *role : {"patcher", "helpfile", "object", "prototype", "clipping"})
    if (jdrag_matchdragrole(drag, S(role), 0)) return 0;
  const char *item = jdrag_getitemstring(drag, 0, 0, 0);
  std::string text = std::string("Load ") + (item ? item : "") + " in web browser";
  jdrag_add(drag, (t_object *)x, S("drag_drag"), text.c_str(), nullptr);
  return 1;
}

void jweb_drag_drag(t_jweb *x, t_object *drag, long item) {
  const char *text = jdrag_getitemstring(drag, item, 0, 0);
  if (!text) return;
  std::string name = text;
  // Tutorials and vignettes are dragged by bare name, so the file ending is added here: "basics"
  // becomes "basics.zektut.xml".
  if (jdrag_matchdragrole(drag, S("tutorial"), 0)) name += ".zektut.xml";
  if (jdrag_matchdragrole(drag, S("vignette"), 0)) name += ".zekvig.xml";
  jweb_readfile(x, S(name.c_str()));
}

// Tells the caller whether find is enabled and also drops the previous search text, so next and
// previous do nothing until jweb_findtextchanged stores a new one.
void jweb_showfind(t_jweb *x, t_object *, long *show) {
  if (show) *show = x->j_enablefind;
  sysmem_freeptr(x->j_findtext);
  x->j_findtext = nullptr;
}

void jweb_findtextchanged(t_jweb *x) {
  if (!x->j_findview) return;
  char *text = nullptr;
  object_method(x->j_findview, S("getfindtext"), &text);
  if (!text) return;
  sysmem_freeptr(x->j_findtext);
  // Counts the closing zero, so "web" takes 4 bytes. If the allocation fails the field is null,
  // and the find methods treat that as no text.
  size_t n = strlen(text) + 1;
  x->j_findtext = (char *)sysmem_newptr((long)n);
  if (x->j_findtext) memcpy(x->j_findtext, text, n);
}

void jweb_findnext(t_jweb *x) {
  if (x->j_findtext) walk(x, JWEB_FINDNEXT);
}
void jweb_findprev(t_jweb *x) {
  if (x->j_findtext) walk(x, JWEB_FINDPREV);
}
void jweb_finddone(t_jweb *x) {
  if (x->j_findview) object_method(x->j_findview, S("finddoneclicked"));
}
long jweb_find_enableselectall(t_jweb *) { return 0; }

void replace_all(t_jweb *x) {
  for (long i = 0; i < nviews(x); i++) comp(x, i)->boxScreenRectChanged();
}

// Reacts to three attribute changes and then passes every notification on to jbox_notify,
// whichever branch was taken.
t_zek_err jweb_notify(t_jweb *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (msg == S("attr_modified") && data) {
    t_symbol *name = (t_symbol *)object_method(data, S("getname"));
    // The box hears about its own attributes because jweb_new attaches it to itself. Only hiding
    // is handled here; showing again is left to jweb_paint, which makes the view visible on the
    // next paint.
    if (name == S("hidden") && sender == x) {
      if (jbox_get_hidden((t_object *)x) && nviews(x)) walk(x, JWEB_HIDE);
    } else if (name == S("locked")) {
      // Locking or unlocking places the components anew, and the redraw lets jweb_paint switch
      // between page and placeholder.
      replace_all(x);
      jbox_redraw(&x->j_box);
    } else if (name == S("visiblecanvasrect")) {
      if (sender && patcherview_get_locked((t_object *)sender)) replace_all(x);
    }
  }
  return jbox_notify(&x->j_box, s, msg, sender, data);
}

/* ---- attribute setters ---- */

t_zek_err jweb_attr_autosize(t_jweb *x, void *, long ac, t_atom *av) {
  if (!ac || !av) return 0;
  char was = x->j_autosize;
  x->j_autosize = atom_getlong(av) ? 1 : 0;
  // Margins are measured only when the setting goes from off to on, so turning it on twice does
  // not measure again.
  if (x->j_autosize && !was)
    for (long i = 0; i < nviews(x); i++) jweb_getmargins(comp(x, i), x);
  return 0;
}

t_zek_err jweb_attr_scrollbars(t_jweb *x, void *, long ac, t_atom *av) {
  if (!ac || !av) return 0;
  x->j_scrollbars = atom_getlong(av) ? 1 : 0;
  for (long i = 0; i < nviews(x); i++) SetScrollbars(comp(x, i)->getInstance(), x->j_scrollbars);
  return 0;
}

// Goes through jweb_read instead of storing the symbol, so setting the attribute loads the page.
// An empty URL is ignored. While jweb_new restores a saved box there is no view yet, and the URL
// waits in j_pendingurl.
t_zek_err jweb_attr_seturl(t_jweb *x, void *, long ac, t_atom *av) {
  if (!ac || !av || atom_gettype(av) != ATOM_SYMBOL) return 0;
  t_symbol *url = atom_getsym(av);
  if (url && *url->s_name) jweb_read(x, url);
  return 0;
}

/* ---- life ---- */

void *jweb_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  auto *x = (t_jweb *)object_alloc(s_jweb_class);
  if (!x) return nullptr;
  // These defaults come before attr_dictionary_process, so values saved with the box replace them
  // and not the other way round.
  x->j_url = empty();
  x->j_loadedurl = nullptr;
  x->j_title = empty();
  x->j_views = linklist_new();
  // The list treats its items as plain pointers, since the components are not objects of this
  // object system.
  linklist_flags(x->j_views, OBJ_FLAG_DATA);
  x->j_pushnext = 1;
  x->j_patcher_title_prefix = empty();
  t_zek_err made = jbox_new(&x->j_box, JWEB_BOX_FLAGS, ac, av);
  /* after jbox_new, which clears the record: the box holds itself, so the
     cords the patcher makes next find its outlet */
  x->j_box.b_firstin = (t_object *)x;
  x->j_outlet = outlet_new(x, nullptr);
  // Attaching the box to itself makes its own attribute changes reach jweb_notify, which needs
  // them to see "hidden".
  object_attach_byptr(x, x);
  // Must follow the creation of the list and the outlet, because the setters run now and the one
  // for "url" calls jweb_read.
  attr_dictionary_process(x, d);
  if (made == 0) jbox_ready(&x->j_box);
  return x;
}

// Detaches first so that the teardown sends the box no notifications of its own, and ends with
// jbox_free because the steps before it still use the record.
void jweb_free(t_jweb *x) {
  object_detach_byptr(x, x);
  if (x->j_views) {
    // Frees the list but not the components in it, which the box does not own.
    linklist_chuck(x->j_views);
    x->j_views = nullptr;
  }
  jweb_history_freeall(x);
  if (x->j_findview) object_attr_setobj(x->j_findview, S("findmaster"), nullptr);
  sysmem_freeptr(x->j_findtext);
  x->j_findtext = nullptr;
  jbox_free(&x->j_box);
}

// Registers one char field as an attribute. A null label also makes it invisible, a null setter
// leaves the plain store to the attribute, and "save" decides whether the value is kept with the
// patcher.
void add_char_attr(t_class *c, const char *name, long offset, method setter, const char *label, bool onoff,
                   bool save) {
  class_addattr(c, attr_offset_new(name, S("char"), 0, nullptr, setter, offset));
  if (onoff) class_attr_addattr_parse(c, name, "style", S("symbol"), 0, "onoff");
  if (label) class_attr_addattr_format(c, name, "label", S("symbol"), 0, "s", S(label));
  class_attr_addattr_parse(c, name, "save", S("long"), 0, save ? "1" : "0");
  if (!label) class_attr_addattr_parse(c, name, "invisible", S("long"), 0, "1");
}

}  // namespace

/* ---- entry points shared with the history and the component ---- */

void jweb_read(t_jweb *x, t_symbol *url) {
  // Every request for a page comes through here, whether from a message, the attribute, a dropped
  // file or the history. A null URL is ignored; an empty one is carried out but does not replace
  // the saved previous page.
  if (!x || !url) return;
  if (url != empty()) {
    // Must be saved before the fields below change. Going from A to B leaves A here, and
    // jweb_errorcallback puts it back if B fails.
    x->j_prevurl = x->j_url;
    x->j_prevtitle = x->j_title;
    x->j_pushnext = (x->j_pendingop == JWEB_BACK || x->j_pendingop == JWEB_FORWARD) ? 0 : 1;
  }
  x->j_url = url;
  x->j_title = empty();
  if (nviews(x) == 0) {
    // Only the latest request waits; a second one made before any view exists replaces the first.
    x->j_pendingurl = url;
    return;
  }
  walk(x, JWEB_NAVIGATE);
}

// Picks the atom type from the text: "12" and "007" become the integers 12 and 7, "-3.5" and "5."
// become floats, and "1.2.3", "+5" and "1e3" stay symbols. Empty or null text gives the empty
// symbol.
void make_atom(t_atom *a, const char *text) {
  if (!text || !*text) {
    atom_setsym(a, empty());
    return;
  }
  size_t n = strlen(text);
  bool isnum = true, dot = false;
  // A lone "-" or "." would pass the loop below as a number, so it is ruled out first.
  if (n == 1 && !(text[0] >= '0' && text[0] <= '9')) isnum = false;
  for (size_t i = 0; isnum && i < n; i++) {
    char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '-' && i == 0) continue;
    if (c == '.' && !dot) {
      dot = true;
      continue;
    }
    isnum = false;
  }
  if (!isnum) atom_setsym(a, S(text));
  else if (dot) atom_setfloat(a, atof(text));
  else atom_setlong(a, atol(text));
}

std::vector<t_atom> jweb_link_atoms(const char *text) {
  std::vector<std::string> pieces;
  std::string piece;
  size_t n = text ? strlen(text) : 0;
  for (size_t i = 0; i < n; i++) {
    // The test looks at the raw text. "/a/b/" gives "/a" and "b", "a//b" gives "a", an empty piece
    // and "b", and a slash kept by a backslash leaves the backslash in the piece.
    if (text[i] == '/' && i > 0 && text[i - 1] != '\\') {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += text[i];
    }
  }
  /* a "/" at the very end makes no empty last piece */
  if (n == 0 || !piece.empty()) pieces.push_back(piece);
  std::vector<t_atom> atoms(pieces.size());
  // Decoding comes after splitting, so an encoded slash does not split: "volume/12/a%2Fb" gives
  // the symbol volume, the integer 12 and the symbol a/b.
  for (size_t i = 0; i < pieces.size(); i++) make_atom(&atoms[i], zek::web::zekweb_unescape(pieces[i], false).c_str());
  return atoms;
}

// A nonzero flag sends all the atoms out of the outlet after "zekmessage". With zero, the first
// atom names a message to the object bound to the symbol "zek" and the rest are its arguments:
// "open/3" sends open with 3. A leading number cannot name a message, so such a link is dropped.
void jweb_zekmessage(t_jweb *x, long flag, const char *text) {
  if (!x || !text) return;
  std::vector<t_atom> atoms = jweb_link_atoms(text);
  if (flag) {
    outlet_anything(x->j_outlet, S("zekmessage"), (short)atoms.size(), atoms.data());
    return;
  }
  if (atoms.empty() || atom_gettype(&atoms[0]) != ATOM_SYMBOL) return;
  t_object *zek = (t_object *)S("zek")->s_thing;
  if (!zek) return;
  object_method_typed(zek, atom_getsym(&atoms[0]), (long)atoms.size() - 1, atoms.data() + 1, nullptr);
}

void jweb_titlecallback(void *box, const char *title) {
  auto *x = (t_jweb *)box;
  if (!x) return;
  // Stored first, since jweb_patcher_title reads the title from the record.
  x->j_title = S(title ? title : "");
  out_sym(x, "title", x->j_title->s_name);
  jweb_patcher_title(x);
}

void jweb_historycallback(void *box, const char *url) {
  auto *x = (t_jweb *)box;
  if (!x || !url) return;
  // A copy, because jweb_history_add takes the string by reference and may change it; the URL kept
  // and sent out below is the text as it stands after that call.
  std::string text = url;
  jweb_history_add(x, text, x->j_title);
  x->j_url = S(text.c_str());
  out_sym(x, "url", x->j_url->s_name);
  jbox_redraw(&x->j_box);
}

void jweb_errorcallback(void *box, const char *description) {
  auto *x = (t_jweb *)box;
  if (!x) return;
  // Only the fields go back; no view is told to navigate. The outlet message comes last, so a
  // patch that answers "error" with a new read does not have that request overwritten by these
  // lines.
  if (x->j_prevurl) x->j_url = x->j_prevurl;
  if (x->j_prevtitle) x->j_title = x->j_prevtitle;
  jbox_redraw(&x->j_box);
  out_sym(x, "error", description ? description : "");
}

void jweb_resourcecallback(void *box, long count, long completed, long failed) {
  auto *x = (t_jweb *)box;
  if (!x || !x->j_res_report) return;
  t_atom a[3];
  atom_setlong(a, count);
  atom_setlong(a + 1, completed);
  atom_setlong(a + 2, failed);
  outlet_anything(x->j_outlet, S("resource"), 3, a);
}

void jweb_zekurlcallback(void *box, long flag, const char *text) { jweb_zekmessage((t_jweb *)box, flag, text); }

extern "C" void jweb_initclass(void) {
  if (s_jweb_class) return;
  t_class *c = class_new("jweb", (method)jweb_new, (method)jweb_free, (long)sizeof(t_jweb), nullptr, ATOM_VARIABLE, 0);
  // Makes the class pass its creation arguments as a dictionary, which jweb_new requires and
  // returns null without.
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, JWEB_CLASS_FLAGS);
  // The symbol is optional here and for "readfile"; when left out it arrives empty, which is what
  // makes a bare "readfile" open the file dialog.
  class_addmethod(c, (method)jweb_read_msg, "read", ATOM_SYMBOL_DEFAULT, 0);
  class_addmethod(c, (method)jweb_readfile, "readfile", ATOM_SYMBOL_DEFAULT, 0);
  class_addmethod(c, (method)jweb_back, "back", 0);
  class_addmethod(c, (method)jweb_forward, "forward", 0);
  class_addmethod(c, (method)jweb_reload, "reload", 0);
  class_addmethod(c, (method)jweb_gethistory, "gethistory", 0);
  class_addmethod(c, (method)jweb_writehistory, "writehistory", ATOM_VARIABLE, 0);
  struct {
    method m;
    const char *name;
  } untyped[] = {
      {(method)jweb_notify, "notify"},
      {(method)jweb_patcherview_vis, "patcherview_vis"},
      {(method)jweb_patcherview_invis, "patcherview_invis"},
      {(method)jweb_newpatcherview, "newpatcherview"},
      {(method)jweb_freepatcherview, "freepatcherview"},
      {(method)jweb_paint, "paint"},
      {(method)jweb_getdrawparams, "getdrawparams"},
      {(method)jweb_canback, "canback"},
      {(method)jweb_canforward, "canforward"},
      {(method)jweb_cannot, "cancut"},
      {(method)jweb_cannot, "cancopy"},
      {(method)jweb_cannot, "canpaste"},
      {(method)jweb_cannot, "canselectall"},
      {(method)jweb_clipboard, "bcut"},
      {(method)jweb_clipboard, "bcopy"},
      {(method)jweb_clipboard, "bpaste"},
      {(method)jweb_clipboard, "selectall"},
      /* the view's file drops: their prototypes are checked */
      {jbox_method(jbox_msg::candropfiles, jweb_candropfiles).fn, "candropfiles"},
      {jbox_method(jbox_msg::dropfiles, jweb_dropfiles).fn, "dropfiles"},
      {(method)jweb_acceptsdrag, "acceptsdrag_locked"},
      {(method)jweb_acceptsdrag, "acceptsdrag_unlocked"},
      {(method)jweb_drag_drag, "drag_drag"},
      {(method)jweb_showfind, "showfind"},
      {(method)jweb_findtextchanged, "findtextchanged"},
      {(method)jweb_findnext, "findnextclicked"},
      {(method)jweb_findnext, "findreturnkeypressed"},
      {(method)jweb_findprev, "findprevclicked"},
      {(method)jweb_finddone, "finddoneclicked"},
      {(method)jweb_find_enableselectall, "find_enableselectall"},
  };
  // These methods are called with raw arguments and the casts hide a wrong signature from the
  // compiler, so each function must match what its caller passes.
  for (auto &u : untyped) class_addmethod(c, u.m, u.name, ATOM_UNTYPED, 0);

  // Every attribute added from here until the matching clear gets the category Appearance; those
  // added after it do not.
  class_sticky(c, S("sticky_attr"), S("category"), attribute_new_parse("category", nullptr, 0, "Appearance"));
  add_char_attr(c, "autosize", offsetof(t_jweb, j_autosize), (method)jweb_attr_autosize,
                "Autosize to Containing View", true, true);
  add_char_attr(c, "scrollbars", offsetof(t_jweb, j_scrollbars), (method)jweb_attr_scrollbars, "Enable Scrollbars",
                true, true);
  add_char_attr(c, "patcher_title", offsetof(t_jweb, j_patcher_title), nullptr, nullptr, false, false);
  class_addattr(c, attr_offset_new("patcher_title_prefix", S("symbol"), 0, nullptr, nullptr,
                                   offsetof(t_jweb, j_patcher_title_prefix)));
  class_attr_addattr_parse(c, "patcher_title_prefix", "save", S("long"), 0, "0");
  class_attr_addattr_parse(c, "patcher_title_prefix", "invisible", S("long"), 0, "1");
  class_sticky_clear(c, S("sticky_attr"), S("category"));
  add_char_attr(c, "res_report", offsetof(t_jweb, j_res_report), nullptr, "Report Resource Loading", true, true);
  add_char_attr(c, "enablefind", offsetof(t_jweb, j_enablefind), nullptr, nullptr, false, false);
  class_addattr(c, attr_offset_new("url", S("symbol"), 0, nullptr, (method)jweb_attr_seturl, offsetof(t_jweb, j_url)));
  class_attr_addattr_format(c, "url", "label", S("symbol"), 0, "s", S("Current URL"));
  class_attr_addattr_parse(c, "url", "save", S("long"), 0, "1");
  class_attr_addattr_parse(c, "ignoreclick", "invisible", S("long"), 0, "1");
  class_attr_addattr_parse(c, "patching_rect", "default", S("float64"), 0, "0. 0. 320. 240.");
  class_register(S("box"), c);
  // Set only after all methods and attributes are in place, so the guard at the top never reports
  // a half-built class as done.
  s_jweb_class = c;
  jweb_history_init();
}
