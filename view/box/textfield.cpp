/* The "textfield" class: holds a box's text in one block (capacity is the
   block size minus 1, the text always terminated) and paints and measures
   it for the views.  Nothing notifies before "ready": a box still being
   made sends no changes.  Main thread. */
#include "view/box/textfield.h"
#include "kernel/threads/main_thread.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "kernel/symbols/literal_symbol.h"
#include "patcher/records/jbox_calls.h"
#include "patcher/records/jpatcher_record.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_patcherview.h"

namespace {

// Keeps the text of one box and serves it to the views that show it. Changes come in through
// settext, appendtext and prependtext, which rewrite the block and then tell the patcher and the
// owner. Going out, textfield_paint builds a layout for one view, draws it and destroys it, while
// textfield_getlayoutinfo measures the text so that a box can be sized to it. Both take their font
// from the owner through textfield_createfont and allow for the same text margins.
// textfield_initclass has to run before the first object is made, since it sets the class that
// textfield_new allocates from.
t_class *s_class;
enum { INITIAL_BLOCK = 32 };
constexpr double GREY[4] = {0.5, 0.5, 0.5, 1};

// Names written here are interned once per place: notify runs for every
// attribute change of every box while a document loads.
#define S(lit) ZEK_LITERAL_SYMBOL(lit)

// Null when the owner is not a box or is in no patcher; callers have to check.
t_jpatcher *owner_patcher(t_textfield *x) {
  return zek_patcher::is_box(x->owner) ? ((t_jbox *)x->owner)->b_patcher : nullptr;
}

void notifytextchanged(t_textfield *x) {
  if (!x->ready) return;
  if (t_jpatcher *p = owner_patcher(x)) {
    jbox_validaterects((t_jbox *)x->owner);
    jpatcher_boxnotify(p, (t_jbox *)x->owner, S("textchanged"));
  }
  // The owner hears of the change even when it has no patcher.
  if (x->owner) jbox_send(x->owner, jbox_msg::textchanged);
}

/* Replaces the text with a copy of s (which may point into the text). */
t_zek_err store(t_textfield *x, const std::string &s) {
  // Capacity leaves out the terminator, so a text of exactly that length still fits. With the
  // first block of 32 bytes, 31 characters stay in place and 32 need a new block of 33 bytes.
  if (s.size() > x->capacity) {
    char *block = (char *)sysmem_newptr((long)s.size() + 1);
    if (!block) return -4;
    // The old block goes only once the new one is there, so a failed allocation leaves the old
    // text whole.
    sysmem_freeptr(x->text);
    x->text = block;
    x->capacity = s.size();
  }
  // The extra byte carries the terminator along.
  memcpy(x->text, s.c_str(), s.size() + 1);
  return 0;
}

void *textfield_new(t_symbol *, long argc, t_atom *argv) {
  ZEK_ASSERT_MAIN_THREAD();
  // The owner is required as the first argument; a dictionary with saved text may follow.
  if (argc < 1 || !argv || atom_gettype(argv) != ATOM_OBJECT || !atom_getobj(argv)) {
    error("textfield_new: first parameter needs to be the owner.");
    return nullptr;
  }
  // The cleared block is already a valid empty string, so x->text can be read from the start.
  char *block = (char *)sysmem_newptrclear(INITIAL_BLOCK);
  if (!block) {
    error("textfield_new: can't allocate text buffer.");
    return nullptr;
  }
  t_textfield *x = (t_textfield *)object_alloc(s_class);
  if (!x) {
    // No object has taken over the block yet, so it is freed by hand.
    sysmem_freeptr(block);
    return nullptr;
  }
  x->owner = (t_object *)atom_getobj(argv);
  x->text = block;
  x->capacity = INITIAL_BLOCK - 1;
  const double black[4] = {0, 0, 0, 1}, margins[4] = {4, 3, 4, 3};
  memcpy(x->textcolor, black, sizeof black);
  memcpy(x->textmargins, margins, sizeof margins);
  x->charwidth = x->charheight = 0;
  x->emptytext = S("");
  x->editview = nullptr;
  x->editwhenunlocked = x->noactivate = x->readonly = x->useellipsis = x->autoscroll = x->wantstab = 0;
  // ready stays 0 here, which keeps the textfield_settext at the end of this function from
  // notifying anyone.
  x->autofixwidth = x->isediting = x->underline = x->dontsave = x->ready = 0;
  x->editonclick = x->selectallonedit = x->wordwrap = x->wantsreturn = x->visible = 1;
  x->justification = 1;
  object_obex_autostimulate_set(x, 1);
  t_dictionary *d = argc > 1 && atom_gettype(argv + 1) == ATOM_OBJECT ? (t_dictionary *)atom_getobj(argv + 1) : nullptr;
  const char *text = nullptr;
  // The second argument may be some other object, so its class is checked before it is read as a
  // dictionary. A missing text leaves the field empty and is no error.
  if (d && object_classname(d) == S("dictionary") && dictionary_getstring(d, S("text"), &text) == 0 && text)
    textfield_settext(x, text);
  return x;
}

void textfield_free(t_textfield *x) {
  ZEK_ASSERT_MAIN_THREAD();
  // Only the text block belongs to the field; the owner and the edit view are just referred to.
  if (x->text) sysmem_freeptr(x->text);
  x->text = nullptr;
}

t_zek_err textfield_notify(t_textfield *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // Only changes of the field's own attributes count, and only once it is ready.
  if (!x->ready || msg != S("attr_modified") || sender != (void *)x || !data) return 0;
  t_symbol *name = (t_symbol *)object_method(data, S("getname"));
  t_jpatcher *p = owner_patcher(x);
  if (!p) {
    error("textfield_notify: no patcher.");
    return 0;
  }
  // The attributes the patcher is told about. A change of another one, such as "visible" or
  // "emptytext", passes without a word.
  static t_symbol *const shown[] = {S("textcolor"), S("textmargins"), S("noactivate"),  S("readonly"),
                                     S("wordwrap"),  S("useellipsis"), S("autoscroll"),  S("wantsreturn"),
                                     S("wantstab"),  S("underline"),   S("editonclick"), S("justification")};
  for (t_symbol *s : shown)
    if (name == s) jpatcher_boxnotify(p, (t_jbox *)x->owner, name);
  return 0;
}

/* the measured text: the frozen text when strictly longer, with an "M"
   after a final line end while editing so the empty last line counts;
   the field's own text is read in place (a copy of a long text would
   stand beside it while it is measured), anything else is built in held */
const char *measured_text(t_textfield *x, std::string &held) {
  const char *t = x->text;
  size_t n = strlen(t);
  // The owner is asked whether it has the attribute first, since not every owner does.
  if (x->owner && object_attr_get(x->owner, ZEK_LITERAL_SYMBOL("frozen_text")))
    if (t_object *frozen = object_attr_getobj(x->owner, ZEK_LITERAL_SYMBOL("frozen_text")))
      if (zgetfn(frozen, ZEK_LITERAL_SYMBOL("getptr")))
        if (const char *f = (const char *)object_method(frozen, ZEK_LITERAL_SYMBOL("getptr")); f && strlen(f) > n)
          t = f, n = strlen(f);
  // "abc" and a line end is measured as "abc", the line end and "M", which is two lines, so the
  // box has room for the caret on the new one. The result may point into held, so the caller keeps
  // held alive while it uses the text.
  if (x->isediting && n && (t[n - 1] == '\r' || t[n - 1] == '\n')) {
    held.assign(t, n);
    held += 'M';
    return held.c_str();
  }
  return t;
}

// Forgives small rounding errors: 12.00005 gives 12 rather than 13, while 12.3 still gives 13.
double ceil_loose(double v) { return std::ceil(v - 0.0001); }

}  // namespace

extern "C" {

t_zek_err textfield_settext(t_textfield *x, const char *s) {
  if (!x || !s) return -1;
  // Setting the same text again succeeds without a notification, so it cannot set off a round of
  // needless updates.
  if (strcmp(s, x->text) == 0) return 0;
  if (store(x, std::string(s))) {
    error("textfield_settext: out of memory\n");
    return -4;
  }
  notifytextchanged(x);
  return 0;
}

t_zek_err textfield_resizetextbuffer(t_textfield *x, unsigned long n) {
  if (!x) return -1;
  /* a block too small for the text would leave it unterminated */
  if (n < strlen(x->text)) return -1;
  // The field changes only after the resize has worked; on failure the old block and capacity
  // still match. One byte is added for the terminator.
  char *block = (char *)sysmem_resizeptr(x->text, (long)n + 1);
  if (!block) return -1;
  x->text = block;
  x->capacity = n;
  return 0;
}

static t_zek_err add_text(t_textfield *x, const char *s, bool front) {
  if (!x || !s) return -1;
  std::string added = s; /* s may point into the text itself */
  size_t have = strlen(x->text);
  // The block grows to exactly what the joined text needs.
  if (have + added.size() > x->capacity) {
    t_zek_err err = textfield_resizetextbuffer(x, have + added.size());
    if (err) return err;
  }
  if (front) {
    // The ranges may overlap, so memmove is needed. To put "hello " before "world", the 5 letters
    // and the terminator move up by 6, then the 6 new bytes fill the gap.
    memmove(x->text + added.size(), x->text, have + 1);
    memcpy(x->text, added.data(), added.size());
  } else {
    memcpy(x->text + have, added.c_str(), added.size() + 1);
  }
  notifytextchanged(x);
  return 0;
}

t_zek_err textfield_appendtext(t_textfield *x, const char *s) { return add_text(x, s, false); }
t_zek_err textfield_prependtext(t_textfield *x, const char *s) { return add_text(x, s, true); }

t_zek_err textfield_gettextptr(t_textfield *x, char **text, unsigned long *capacity) {
  if (!x || !text) return -1;
  *text = x->text;
  // The caller gets the block itself, not a copy, so the pointer holds only until the text next
  // outgrows it. The capacity is optional.
  if (capacity) *capacity = x->capacity;
  return 0;
}

char *textfield_getptr(t_textfield *x) { return x ? x->text : nullptr; }
// The view makes no difference here; a box that shows other text per view answers through its own
// getptr_forview.
char *textfield_getptr_forview(t_textfield *x, t_object *) { return textfield_getptr(x); }

void textfield_seteditview(t_textfield *x, t_object *view) {
  if (!x) return;
  // The two fields move together: a view means editing, null means the edit is over.
  x->editview = view;
  x->isediting = view != nullptr;
}

t_jfont *textfield_createfont(t_textfield *x) {
  if (!x || !x->owner) return nullptr;
  t_jfont *f = jbox_createfont(x->owner);
  // Underline belongs to the text field rather than the box's font, so it is added here. The
  // caller destroys the font.
  if (f && x->underline) jfont_set_underline(f, 1);
  return f;
}

t_zek_err textfield_newtextlayout(t_textfield *x, t_object *view, t_jtextlayout **out) {
  if (!x) return -1;
  const char *text = nullptr;
  // An owner with its own getptr_forview decides which text this view shows; otherwise the field's
  // text is used.
  if (auto f = x->owner ? jbox_getmethod(x->owner, jbox_msg::getptr_forview) : nullptr)
    text = f(x->owner, (t_object *)x, view);
  else
    text = textfield_getptr_forview(x, view);
  // An empty text is replaced by emptytext, so a box can show a hint there.
  if (!text || !*text) text = x->emptytext ? x->emptytext->s_name : "";
  if (!out) return -1;
  *out = nullptr;
  t_jtextlayout *layout = jtextlayout_withbgcolor(patcherview_get_jgraphics(view), nullptr);
  t_jfont *font = textfield_createfont(x);
  if (!layout || !font) {
    /* a half-made layout is no use to the caller */
    if (layout) jtextlayout_destroy(layout);
    if (font) jfont_destroy(font);
    return -1;
  }
  t_rect r{};
  // A box that is in the presentation may have another rectangle in each view, so the view is
  // asked; the others use their patching rectangle.
  if (jbox_get_presentation(x->owner)) jbox_get_rect_for_view(x->owner, view, &r);
  else jbox_get_patching_rect(x->owner, &r);
  const double *m = x->textmargins;
  long options = 0;
  if (!x->wordwrap) options |= JGRAPHICS_TEXTLAYOUT_NOWRAP;
  // An ellipsis only makes sense on an unwrapped line, so it turns wrapping off even when wordwrap
  // is set.
  if (x->useellipsis) options |= JGRAPHICS_TEXTLAYOUT_NOWRAP | JGRAPHICS_TEXTLAYOUT_USEELLIPSIS;
  // The layout gets the box less its margins: with the default margins 4, 3, 4, 3, a box of 100 by
  // 22 leaves 92 by 16. The caller destroys the layout.
  jtextlayout_set(layout, text, font, 0, 0, r.width - m[0] - m[2], r.height - m[1] - m[3], x->justification, options);
  jfont_destroy(font);
  *out = layout;
  return 0;
}

void textfield_paint(t_textfield *x, t_object *view) {
  // The view that is editing shows the text in its editor and is skipped; other views of the same
  // box still paint it.
  if (!x || (x->editview && view == x->editview)) return;
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  t_jtextlayout *layout = nullptr;
  if (textfield_newtextlayout(x, view, &layout) || !layout) return;
  t_jrgba c;
  const double *src = *x->text ? x->textcolor : GREY;
  c = {src[0], src[1], src[2], src[3]};
  jtextlayout_settextcolor(layout, &c);
  jtextlayout_draw(layout, g);
  jtextlayout_destroy(layout);
}

void textfield_getlayoutinfo(t_textfield *x, long option, double *width, double *height, long *lines,
                             double *minwidth, double *minheight) {
  if (!x) return;
  t_jfont *font = textfield_createfont(x);
  // Without a font the caller's values stay as they were.
  if (!font) return;
  std::string held;
  const char *text = measured_text(x, held);
  double cw = 0, ch = 0;
  jfont_text_measure(font, "M", &cw, &ch);
  // The size of an "M" stands for one character and is kept on the field. It sets the floor for
  // the sizes worked out below.
  x->charwidth = ceil_loose(cw);
  x->charheight = ceil_loose(ch);
  // width and height work both ways: they bring in the size on offer and take back the size
  // needed. Null counts as 0 and is then raised to one character.
  double w = width ? *width : 0, h = height ? *height : 0;
  if (w < x->charwidth) w = x->charwidth;
  if (h < x->charheight) h = x->charheight;
  const double *m = x->textmargins;
  // The margins come off before wrapping and go back on at the end. A width of 100 with margins of
  // 4 wraps at 92; if the text then measures 60.2, the answer is 61 + 8 = 69. Without wordwrap the
  // limit is too large to be reached.
  double wrap = x->wordwrap ? w - m[0] - m[2] : 1e9;
  /* a box narrower than its margins would offer a negative width */
  if (wrap < x->charwidth) wrap = x->charwidth;
  long n = 0;
  jfont_text_measure_wrapped(font, text, wrap, option, &w, &h, &n);
  if (width) *width = ceil_loose(w) + m[0] + m[2];
  if (height) *height = ceil_loose(h) + m[1] + m[3];
  if (lines) *lines = n;
  // The smallest useful box holds one character and the margins: a charwidth of 10 gives 18.
  if (minwidth) *minwidth = x->charwidth + m[0] + m[2];
  if (minheight) *minheight = x->charheight + m[1] + m[3];
  jfont_destroy(font);
}

void textfield_appendtodictionary(t_textfield *x, t_dictionary *d) {
  if (x && d) dictionary_appendstring(d, S("text"), x->text);
}

void textfield_initclass(void) {
  // A second call does nothing, and neither does a call when a class of this name is already
  // registered.
  if (s_class || class_findbyname(S("nobox"), S("textfield"))) return;
  t_class *c = class_new("textfield", (method)textfield_new, (method)textfield_free, sizeof(t_textfield), nullptr,
                         ATOM_VARIABLE, 0);
  class_obexoffset_set(c, offsetof(t_textfield, obex));
  struct M {
    method fn;
    const char *name;
  };
  // The names under which other code reaches these functions by message, such as "notify".
  const M methods[] = {
      {(method)textfield_newtextlayout, "newtextlayout"},
      {(method)textfield_createfont, "createfont"},
      {(method)textfield_paint, "paint"},
      {(method)textfield_settext, "settext"},
      {(method)textfield_appendtext, "appendtext"},
      {(method)textfield_prependtext, "prependtext"},
      {(method)textfield_gettextptr, "gettextptr"},
      {(method)textfield_getptr, "getptr"},
      {(method)textfield_getptr_forview, "getptr_forview"},
      {(method)textfield_resizetextbuffer, "resizetextbuffer"},
      {(method)textfield_seteditview, "seteditview"},
      {(method)textfield_notify, "notify"},
      {(method)textfield_getlayoutinfo, "getlayoutinfo"},
      {(method)textfield_appendtodictionary, "appendtodictionary"},
  };
  for (const M &m : methods) class_addmethod(c, m.fn, m.name, ATOM_UNTYPED, 0);
  const long RO = 514;
  // With no getter or setter given, these attributes read and write the byte in the struct
  // directly. A change from outside is therefore seen only through textfield_notify.
  auto chr = [&](const char *name, size_t off, long flags = 0) {
    class_addattr(c, attr_offset_new(name, S("char"), flags, nullptr, nullptr, (long)off));
  };
  auto dbl4 = [&](const char *name, size_t off) {
    class_addattr(c, attr_offset_array_new(name, S("float64"), 4, 0, nullptr, nullptr, 0, (long)off));
  };
  // owner, editview and ready carry the RO flags, since the code here relies on them being set
  // through its own paths.
  class_addattr(c, attr_offset_new("owner", S("object"), RO, nullptr, nullptr, offsetof(t_textfield, owner)));
  dbl4("textcolor", offsetof(t_textfield, textcolor));
  dbl4("textmargins", offsetof(t_textfield, textmargins));
  chr("editwhenunlocked", offsetof(t_textfield, editwhenunlocked));
  chr("editonclick", offsetof(t_textfield, editonclick));
  chr("selectallonedit", offsetof(t_textfield, selectallonedit));
  chr("noactivate", offsetof(t_textfield, noactivate));
  chr("readonly", offsetof(t_textfield, readonly));
  chr("wordwrap", offsetof(t_textfield, wordwrap));
  chr("useellipsis", offsetof(t_textfield, useellipsis));
  chr("autoscroll", offsetof(t_textfield, autoscroll));
  chr("wantsreturn", offsetof(t_textfield, wantsreturn));
  chr("wantstab", offsetof(t_textfield, wantstab));
  chr("autofixwidth", offsetof(t_textfield, autofixwidth));
  chr("isediting", offsetof(t_textfield, isediting));
  class_addattr(c, attr_offset_new("editview", S("object"), RO, nullptr, nullptr, offsetof(t_textfield, editview)));
  chr("dontsave", offsetof(t_textfield, dontsave));
  chr("visible", offsetof(t_textfield, visible));
  chr("ready", offsetof(t_textfield, ready), RO);
  class_addattr(c, attr_offset_new("emptytext", S("symbol"), 0, nullptr, nullptr, offsetof(t_textfield, emptytext)));
  chr("underline", offsetof(t_textfield, underline));
  chr("justification", offsetof(t_textfield, justification));
  class_register(S("nobox"), c);
  // Set last, once the class is complete and registered.
  s_class = c;
}

}  // extern "C"
