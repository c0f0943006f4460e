/* The clue window: one floating patcher with a head line and a text that
   explains what the mouse points at.  The texts and the clue file's
   classes are the patcher's (patcher/clues.cpp), kept while the window is
   closed and shown when it opens.  Main thread (the attach to the view is
   deferred to the main-thread queue). */
#include <cstdio>
#include <string>

#include "dialogs/dialogs_private.h"
#include "patcher/clues.h"
#include "toolwindows/ToolPatcher.h"
#include "zek/zek.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_preferences.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

extern "C" {
// Keeps a single floating patcher with a heading box above a text box, and refills both from the
// clue texts held by the patcher's clue module. Showing the window creates the instance on first
// use, then defers the attach to its view; from then on view resizes reach the notify method,
// which lays the boxes out again. Closing the patcher saves the rectangle and frees the instance.
// Position and colours live in file-wide variables, so they outlast the window and serve the
// preferences while it is closed.
char g_clue_startupwind = 0;
}

namespace {

struct t_jclue {
  t_object ob;
  t_object *patcher;
  t_object *textbox;
  t_object *headbox;
  // Null until attach_later has run, so code must not assume a view just because the patcher
  // exists.
  t_object *view;
  char listening;
  // Nonzero when the text shown is flagged as the user's; it selects the annotation colour as
  // background.
  char usertext;
};

t_class *s_class;
// Null while the window is closed. The deferred attach compares against it before touching its
// argument.
t_jclue *s_instance;
// Order is x, y, width, height. It seeds the next window and is rewritten when the window closes
// or the preference is set.
double s_rect[4] = {200, 200, 140, 300};
t_jrgba s_bgcolor = {250 / 255., 1, 206 / 255., 1};
t_jrgba s_anncolor = {1, 227 / 255., 167 / 255., 1};
t_jrgba s_textcolor = {0, 0, 0, 1};

t_symbol *S(const char *s) { return gensym(s); }

t_object *zek_app() { return S("zek")->s_thing; }

// Goes through the application's attribute when it has one, and writes the variable directly
// otherwise.
void set_startup(char on) {
  if (t_object *z = zek_app()) {
    if (object_attr_get(z, S("cluewindow_startup"))) {
      object_attr_setchar(z, S("cluewindow_startup"), on);
      return;
    }
  }
  g_clue_startupwind = on;
}

t_object *first_view(t_jclue *x) { return x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr; }

void send_textcolor(t_object *box) {
  if (!box) return;
  t_atom a[4];
  jrgba_to_atoms(&s_textcolor, a);
  object_method_typed(box, S("textcolor"), 4, a, nullptr);
}

// Fits the boxes to the view. The heading gets the full width and 18 units of height, then its
// rectangle is read back and the text is placed 2 below it: a heading at y 0 with height 18 puts
// the text at y 20.
void layout(t_jclue *x) {
  t_object *view = x->view;
  if (!view || !x->headbox || !x->textbox) return;
  t_rect vr = {};
  if (patcherview_get_rect(view, &vr) != 0) return;
  t_rect head = {0, 0, vr.width, 18};
  jbox_set_rect_for_view(x->headbox, view, &head);
  t_rect r = head;
  jbox_get_rect_for_view(x->headbox, view, &r);
  t_rect text = {r.x, r.y + r.height + 2, r.width, vr.height};
  jbox_set_rect_for_view(x->textbox, view, &text);
}

long last_user() {
  long user = 0;
  jclue_lasttext(nullptr, nullptr, &user);
  return user;
}

void show_texts(t_jclue *x) {
  if (!x->patcher) return;
  const char *head = "", *text = "";
  jclue_lasttext(&head, &text, nullptr);
  t_jrgba bg = x->usertext ? s_anncolor : s_bgcolor;
  jpatcher_set_bgcolor(x->patcher, &bg);
  if (x->headbox) jbox_settext((t_jbox *)x->headbox, head);
  if (x->textbox) jbox_settext((t_jbox *)x->textbox, text);
  // Before the view is attached there is nothing to measure against; attach_later does the first
  // layout itself.
  if (x->listening) layout(x);
}



// Runs from the deferred queue, by which time the window may have closed, hence the instance test
// first. If the view does not exist yet it gives up, and the next jclue_show queues it again
// because listening is still 0.
void attach_later(t_jclue *x, t_symbol *, short, t_atom *) {
  if (x != s_instance || x->listening || !x->patcher) return;
  t_object *view = first_view(x);
  if (!view) return;
  if (object_attach_byptr(x, view) != 0) object_attach_byptr_register(x, view, S("nobox"));
  x->view = view;
  x->listening = 1;
  layout(x);
}

// A name with a space is quoted so that it stays one value in the box text: Courier New gains
// quotes, Arial does not. The pointer is good until the next call.
const char *font_text() {
  static std::string quoted;
  t_object *z = zek_app();
  t_symbol *f = z ? object_attr_getsym(z, S("system_fontname")) : nullptr;
  const char *name = f && f->s_name[0] ? f->s_name : "Arial";
  quoted = std::string(name).find(' ') != std::string::npos ? "\"" + std::string(name) + "\"" : name;
  return quoted.c_str();
}

void *jclue_new() {
  auto *x = (t_jclue *)object_alloc(s_class);
  if (!x) return nullptr;
  x->patcher = x->textbox = x->headbox = x->view = nullptr;
  x->listening = x->usertext = 0;
  char text[512];
  std::snprintf(text, sizeof text,
                "@defrect %.6f %.6f %.6f %.6f @title Clue @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @toolbarid \"\"",
                s_rect[0], s_rect[1], s_rect[2], s_rect[3], s_bgcolor.red, s_bgcolor.green, s_bgcolor.blue,
                s_bgcolor.alpha);
  x->patcher = zek::toolpatcher_fromtext((t_object *)x, text);
  // The object is still returned without a patcher, so the other functions test that pointer
  // before using it.
  if (!x->patcher) return x;
  t_atom w[2];
  atom_setsym(w, S("flags"));
  atom_setsym(w + 1, S("float"));
  // The flag is set first, and the "exec" message that follows applies it.
  object_method_typed(x->patcher, S("window"), 2, w, nullptr);
  atom_setsym(w, S("exec"));
  object_method_typed(x->patcher, S("window"), 1, w, nullptr);
  object_method(x->patcher, S("noedit"));
  t_rect pr = {0, 0, s_rect[2], s_rect[3]};
  jpatcher_get_rect(x->patcher, &pr);
  const char *font = font_text();
  x->headbox = newobject_sprintf(x->patcher,
                                 "@zekclass comment @patching_rect %.6f %.6f %.6f %.6f @fontname %s \t\t@fontsize "
                                 "12.76 @fontface 1 @bgcolor 1. 1. 1. 0.",
                                 0.0, 0.0, pr.width, 18.0, font);
  x->textbox = newobject_sprintf(x->patcher,
                                 "@zekclass comment @patching_rect %.6f %.6f %.6f %.6f @fontname %s \t\t@fontsize "
                                 "12.76 @bgcolor 1. 1. 1. 0.",
                                 0.0, 20.0, pr.width, pr.height - 18, font);
  send_textcolor(x->headbox);
  send_textcolor(x->textbox);
  return x;
}

// The patcher pointer is cleared before the patcher is freed, so a "free" notice from it would no
// longer match in jclue_notify.
void jclue_free(t_jclue *x) {
  if (x->view) object_detach_byptr(x, x->view);
  if (x->patcher) {
    t_object *p = x->patcher;
    object_detach_byptr(x, p);
    x->patcher = nullptr;
    object_free(p);
  }
  if (s_instance == x) s_instance = nullptr;
}

// Handles the patcher closing, the view changing its rectangle, and the view going away by itself.
t_zek_err jclue_notify(t_jclue *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == S("free") && sender == x->patcher) {
    if (t_object *v = first_view(x)) {
      t_rect r = {};
      // An empty rectangle is ignored, so the last usable position is kept.
      if (patcherview_get_rect(v, &r) == 0 && r.width > 0 && r.height > 0) {
        s_rect[0] = r.x, s_rect[1] = r.y, s_rect[2] = r.width, s_rect[3] = r.height;
      }
    }
    object_detach_byptr(x, x->patcher);
    if (x->view) object_detach_byptr(x, x->view);
    // Cleared before object_free, or jclue_free would free the patcher a second time while it is
    // already going away.
    x->patcher = x->view = x->headbox = x->textbox = nullptr;
    x->listening = 0;
    t_object *z = zek_app();
    bool quitting = z && object_attr_getlong(z, S("quitting")) != 0;
    object_free(x);
    // Closing the window by hand turns off opening at startup; during a quit the setting is left
    // alone, so an open window stays marked for the next start. The object is already gone here,
    // so x must not be used.
    if (!quitting) set_startup(0);
  } else if (msg == S("attr_modified") && sender == x->view && data) {
    if ((t_symbol *)object_method(data, S("getname")) == S("rect")) layout(x);
  } else if (msg == S("free") && sender == x->view) {
    x->view = nullptr;
    // Lets the next jclue_show queue a fresh attach.
    x->listening = 0;
  }
  return 0;
}

void jclue_updatelookandfeel(t_jclue *x) {
  t_object *z = zek_app();
  t_symbol *f = z ? object_attr_getsym(z, S("system_fontname")) : nullptr;
  if (!f) return;
  if (x->headbox) object_attr_setsym(x->headbox, S("fontname"), f);
  if (x->textbox) object_attr_setsym(x->textbox, S("fontname"), f);
}

/* ---- preferences ---- */

t_zek_err out_floats(const double *v, int n, long *ac, t_atom **av) {
  if (dialogs_outatoms(n, ac, av)) return -1;
  for (int i = 0; i < n; i++) atom_setfloat(*av + i, v[i]);
  return 0;
}

// Reports the live view's rectangle while the window is open, else the stored one.
t_zek_err p_getrect(t_object *, t_object *, long *ac, t_atom **av) {
  double r[4] = {s_rect[0], s_rect[1], s_rect[2], s_rect[3]};
  if (s_instance)
    if (t_object *v = first_view(s_instance)) {
      t_rect vr = {};
      if (patcherview_get_rect(v, &vr) == 0) r[0] = vr.x, r[1] = vr.y, r[2] = vr.width, r[3] = vr.height;
    }
  return out_floats(r, 4, ac, av);
}
// Stores the rectangle for the next window; an open one is not moved.
t_zek_err p_setrect(t_object *, t_object *, long ac, t_atom *av) {
  if (ac < 4 || !av) return -1;
  for (int i = 0; i < 4; i++) s_rect[i] = atom_getfloat(av + i);
  return 0;
}

t_zek_err get_colour(const t_jrgba &c, long *ac, t_atom **av) {
  double v[4] = {c.red, c.green, c.blue, c.alpha};
  return out_floats(v, 4, ac, av);
}

// The colour is recognised by its address, so callers must pass the file's own variables and not
// copies.
t_zek_err set_colour(t_jrgba &c, long ac, t_atom *av) {
  if (atoms_to_jrgba(ac, av, &c) != 0) return -1;
  if (t_jclue *x = s_instance) {
    if (&c == &s_textcolor) {
      send_textcolor(x->headbox);
      // A background is applied at once if it is the one in use. With usertext 0, setting
      // s_bgcolor compares false with false and repaints; setting s_anncolor compares true with
      // false and is just stored.
      send_textcolor(x->textbox);
    } else if (x->patcher && (&c == &s_anncolor) == (x->usertext != 0)) {
      jpatcher_set_bgcolor(x->patcher, &c);
    }
  }
  return 0;
}

t_zek_err p_getbg(t_object *, t_object *, long *ac, t_atom **av) { return get_colour(s_bgcolor, ac, av); }
t_zek_err p_setbg(t_object *, t_object *, long ac, t_atom *av) { return set_colour(s_bgcolor, ac, av); }
t_zek_err p_gettext(t_object *, t_object *, long *ac, t_atom **av) { return get_colour(s_textcolor, ac, av); }
t_zek_err p_settext(t_object *, t_object *, long ac, t_atom *av) { return set_colour(s_textcolor, ac, av); }
t_zek_err p_getann(t_object *, t_object *, long *ac, t_atom **av) { return get_colour(s_anncolor, ac, av); }
t_zek_err p_setann(t_object *, t_object *, long ac, t_atom *av) { return set_colour(s_anncolor, ac, av); }

#define M(f) ((method)(f))

void define_preferences() {
  const long hidden = PREFERENCES_FLAGS_INVISIBLE;
  preferences_define("cluewindow_rect", "atom", "Clue Window Location", "rect", "Clue", 0, M(p_getrect),
                     M(p_setrect), hidden);
  preferences_defineoption("cluewindow_startup", "Clue Window at Startup", "Clue", &g_clue_startupwind, nullptr,
                           hidden);
  preferences_define("cluewindow_bgcolor", "atom", "Clue Window Background Color", "rgba", "Clue", 0, M(p_getbg),
                     M(p_setbg), 0);
  preferences_define("cluewindow_textcolor", "atom", "Clue Window Text Color", "rgba", "Clue", 0, M(p_gettext),
                     M(p_settext), 0);
  preferences_define("cluewindow_anncolor", "atom", "Clue Window Annotation Color", "rgba", "Clue", 0, M(p_getann),
                     M(p_setann), 0);
}

}  // namespace

/* a clue written: the open window shows it */
extern "C" void jclue_shownew(void) {
  if (t_jclue *x = s_instance) {
    // Must be refreshed before show_texts, which picks the background from it.
    x->usertext = (char)last_user();
    show_texts(x);
  }
}

// Asks the clue module and not the instance, so it also answers while the window is closed.
extern "C" void jclue_currentbgcolor(t_jrgba *c) {
  if (c) *c = last_user() ? s_anncolor : s_bgcolor;
}

extern "C" void jclue_initclass(void) {
  // Makes repeated calls harmless, which jclue_show relies on by calling this every time.
  if (s_class) return;
  zek::clues_init();
  s_class = class_new("jclue", M(jclue_new), M(jclue_free), sizeof(t_jclue), nullptr, 0);
  class_addmethod(s_class, M(jclue_notify), "notify", ATOM_UNTYPED, 0);
  class_addmethod(s_class, M(jclue_updatelookandfeel), "updatelookandfeel", ATOM_UNTYPED, 0);
  class_register(S("nobox"), s_class);
  define_preferences();
}

extern "C" t_object *jclue_getinstance(void) { return (t_object *)s_instance; }
extern "C" t_object *jclue_getpatcher(void) { return s_instance ? s_instance->patcher : nullptr; }
extern "C" t_object *jclue_getbox(long head) {
  return s_instance ? (head ? s_instance->headbox : s_instance->textbox) : nullptr;
}

extern "C" void jclue_show(void) {
  jclue_initclass();
  if (!s_instance) s_instance = (t_jclue *)object_new(S("nobox"), S("jclue"));
  t_jclue *x = s_instance;
  if (!x) return;
  t_object *z = zek_app();
  // Read before "vis" is sent, so that the window brought back to the front is the one active
  // before the clue window appeared.
  t_object *active = z ? object_attr_getobj(z, S("activewindow")) : nullptr;
  if (x->patcher) object_method(x->patcher, S("vis"));
  if (active && active != x->patcher) object_method_typed(active, S("bringtofront"), 0, nullptr, nullptr);
  if (t_object *v = first_view(x)) {
    object_attr_setobj(v, S("owner"), (t_object *)x);
    object_attr_setchar(v, S("listwindow"), 0);
  }
  // An existing attachment is kept when the window is shown again.
  if (!x->listening) defer_low(x, M(attach_later), nullptr, 0, nullptr);
  x->usertext = (char)last_user();
  show_texts(x);
  set_startup(1);
}
