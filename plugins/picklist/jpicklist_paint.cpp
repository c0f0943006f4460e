/* picklist's drawing and mouse: the fitted text of the current item, the
   two-triangle arrow, the height that follows the font, the pop-up menu
   with its check marks and disabled entries, scrolling drags, label and
   toggle clicks, the custom check mark, and dragged folders.  Main thread. */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/text/utf8_cut.h"
#include "plugins/common/ext_common.h"
#include "zek/zek_jdrag.h"
#include "patcher/records/jbox_calls.h"
#include "plugins/common/jpatcher_syms.h"
#include "plugins/common/uibox.h"
#include "plugins/picklist/jpicklist.h"
#include "zek/zek_patcherview.h"

using namespace ext;

namespace picklist {

namespace {

// Draws the box and turns mouse actions into changes of the current item. picklist_paint sets
// aside the arrow's strip, then fit_text tries ever shorter forms of the item's text, built by
// Passes, until one fits the remaining width. A click is handled by mode: it opens the menu, flips
// the toggle, sends the label or starts a drag whose fractions gather in dragrest. The check image
// is a rendered copy of a character, so picklist_notify has it drawn again when the text colour or
// font changes.
enum { MOD_SHIFT = 2, MOD_CONTROL = 4, MOD_RIGHTBUTTON = 32 };

// The caller owns the font and must destroy it; callers also check for null.
t_jfont *box_font(t_picklist *x) {
  t_symbol *name = jbox_get_fontname((t_object *)x);
  return jfont_create(name ? name->s_name : "Arial", jbox_get_font_slant((t_object *)x),
                      jbox_get_font_weight((t_object *)x), jbox_get_fontsize((t_object *)x));
}

/* The texts the fitting tries, for n = c - k characters (k = 0, 1, ...),
   each pass shortening the previous one.  Styles 0 and 1 have closed
   forms; the middle style keeps its chain, character by character. */
class Passes {
 public:
  // chars_ holds views into text, so the string must outlive this object, as b does in fit_text.
  Passes(const std::string &text, int32_t truncate) : style_(truncate) {
    for (size_t i = 0; i < text.size();) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and stay with its first byte, so no
      // cut can split a character.
      size_t j = i + 1;
      while (j < text.size() && ((unsigned char)text[j] & 0xC0) == 0x80) j++;
      chars_.emplace_back(text.data() + i, j - i);
      i = j;
    }
    c_ = (long)chars_.size();
    if (style_ >= 2) {
      std::vector<int32_t> all((size_t)c_);
      for (long i = 0; i < c_; i++) all[(size_t)i] = (int32_t)i;
      chain_.push_back(std::move(all));
    }
  }
  long count() const { return c_; }
  std::string text(long k) {
    const long n = c_ - k;
    if (k == 0) return join(chars_, c_);
    if (style_ == 0) return join(chars_, n > 3 ? c_ : n);
    if (style_ == 1) {
      // With ten characters, pass 1 has n = 9 and gives seven characters and three full stops; n =
      // 3 gives two characters and one full stop, and n = 2 just two characters. Texts of fewer
      // than five characters get no full stop at n = 3.
      if (n > 3) return join(chars_, n - 2) + "...";
      return c_ >= 5 && n == 3 ? join(chars_, 2) + "." : join(chars_, std::min(n, 2L + (c_ < 5)));
    }
    // A pass is made from the one before it, so all passes up to k are built in order and kept for
    // later calls.
    while ((long)chain_.size() <= k) {
      // prev points into chain_ and is invalid once push_back has moved the elements, so next is
      // finished first.
      const auto &prev = chain_.back();
      const long m = c_ - (long)chain_.size(), pc = (long)prev.size();
      std::vector<int32_t> next;
      if (m <= 3 || m == pc) {
        next.assign(prev.begin(), prev.begin() + std::min(m, pc));
      } else {
        // Keeps h - 1 entries from the front, adds two full stops and takes m - h - 1 from the
        // back part, m in all. "abcdefgh" in pass 1: m = 7, h = 3, giving "ab..fgh".
        const long h = m / 2;
        next.reserve((size_t)m);
        next.assign(prev.begin(), prev.begin() + (h - 1));
        next.push_back(DOT);
        next.push_back(DOT);
        next.insert(next.end(), prev.begin() + (pc - h), prev.begin() + (pc - h) + (m - h - 1));
      }
      chain_.push_back(std::move(next));
    }
    std::string out;
    for (int32_t i : chain_[(size_t)k]) out += i == DOT ? std::string_view(".") : chars_[(size_t)i];
    return out;
  }

 private:
  static std::string join(const std::vector<std::string_view> &v, long n) {
    std::string out;
    for (long i = 0; i < n && i < (long)v.size(); i++) out += v[(size_t)i];
    return out;
  }
  // Negative, so it cannot be mistaken for a position in chars_.
  static constexpr int32_t DOT = -1;
  int32_t style_;
  long c_ = 0;
  std::vector<std::string_view> chars_;
  /* each pass as positions in chars_, DOT for an inserted full stop */
  std::vector<std::vector<int32_t>> chain_;
};

}  // namespace

/* The shown text fitted into width a.  The passes run from n = the
   character count down to 2; the first that measures below a is drawn
   (the last, n = 2, even when too wide).  Widths fall as n falls, so
   they are measured from an estimate outward rather than one by one
   from the top. */
static std::string fit_text(t_picklist *x, t_jfont *f, const char *text, double a) {
  std::string b = shown_text(text);
  // The cap limits the number of passes and so the size of the tables below.
  zek::utf8_truncate(b, PICKLIST_SHOWNMAX);
  Passes passes(b, x->truncate);
  const long c = passes.count();
  const long last = c >= 2 ? c - 2 : 0;
  // -1 marks a pass not yet measured. Measuring is the costly step, so each pass is measured at
  // most once and its text kept.
  std::vector<double> width((size_t)last + 1, -1);
  std::vector<std::string> tried((size_t)last + 1);
  auto fits = [&](long k) {
    if (width[(size_t)k] < 0) {
      tried[(size_t)k] = passes.text(k);
      double w = 0, h = 0;
      jfont_text_measure(f, tried[(size_t)k].c_str(), &w, &h);
      width[(size_t)k] = w;
    }
    return width[(size_t)k] < a;
  };
  // The whole text fits, or it has two characters or fewer and there is no shorter pass to try.
  if (fits(0) || last == 0) return tried[0];
  /* pass lo does not fit, pass hi does: galloping from the estimate,
     then halving the gap */
  long lo = 0, hi = -1;
  // Assumes characters of equal width: 40 characters measuring 200 in a width of 100 give k = 40 -
  // 20 = 20. The lower bound on the width prevents a division by zero.
  long k = std::clamp<long>(c - (long)(c * (a / std::max(width[0], 1e-9))), 1, last);
  if (fits(k)) {
    hi = k;
    // The estimate fits, so steps of 1, 2, 4 go back towards longer texts until one is too wide.
    // Pass 0 is already known not to fit and serves as the limit.
    for (long step = 1; hi - step > lo; step *= 2) {
      if (!fits(hi - step)) {
        lo = hi - step;
        break;
      }
      hi -= step;
    }
  } else {
    lo = k;
    for (long step = 1; lo < last; step *= 2) {
      long p = std::min(lo + step, last);
      if (fits(p)) {
        hi = p;
        break;
      }
      lo = p;
    }
    // Even the shortest pass is too wide, and it is used all the same.
    if (hi < 0) return tried[(size_t)last];
  }
  // Ends when hi is lo + 1, so hi is the first pass that fits. This relies on widths not growing
  // from pass to pass.
  while (hi - lo > 1) {
    long mid = lo + (hi - lo) / 2;
    if (fits(mid)) hi = mid;
    else lo = mid;
  }
  k = hi;
  return tried[(size_t)k];
}

// out needs room for five bytes, four and the closing zero. Surrogates and values beyond 0x10FFFF
// are refused and leave out untouched. Example: 0x2713 becomes E2 9C 93.
bool int2utf8(long code, char *out) {
  if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  auto u = (uint32_t)code;
  if (u < 0x80) {
    out[0] = (char)u;
    out[1] = 0;
  } else if (u < 0x800) {
    out[0] = (char)(0xC0 | (u >> 6));
    out[1] = (char)(0x80 | (u & 0x3F));
    out[2] = 0;
  } else if (u < 0x10000) {
    out[0] = (char)(0xE0 | (u >> 12));
    out[1] = (char)(0x80 | ((u >> 6) & 0x3F));
    out[2] = (char)(0x80 | (u & 0x3F));
    out[3] = 0;
  } else {
    out[0] = (char)(0xF0 | (u >> 18));
    out[1] = (char)(0x80 | ((u >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((u >> 6) & 0x3F));
    out[3] = (char)(0x80 | (u & 0x3F));
    out[4] = 0;
  }
  return true;
}

// Builds the new image completely before it replaces the old one, so every early return leaves
// checkchar and checkimage as they were.
void setcheck_update(t_picklist *x, long code) {
  char utf8[32];
  if (!int2utf8(code, utf8)) {
    object_error((t_object *)x, "setcheck: %ld is not a character", code);
    return;
  }
  t_jfont *f = box_font(x);
  if (!f) return;
  double w = 0, h = 0;
  jfont_text_measure(f, utf8, &w, &h);
  // A character without width or height, such as code 0 with its empty text, gets no surface.
  t_jsurface *s = (long)w > 0 && (long)h > 0 ? jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, (long)w, (long)h)
                                             : nullptr;
  if (!s) {
    jfont_destroy(f);
    return;
  }
  t_jgraphics *g = jgraphics_create(s);
  if (!g) {
    jgraphics_surface_destroy(s);
    jfont_destroy(f);
    return;
  }
  t_jfontextents e = {};
  jfont_extents(f, &e);
  jgraphics_set_source_jrgba(g, &x->textcolor);
  // Text is placed by its baseline, so it is raised by the descent to keep the lower strokes
  // inside the image.
  jgraphics_move_to(g, 0, h - e.descent);
  jgraphics_select_jfont(g, f);
  jgraphics_show_text(g, utf8);
  jgraphics_destroy(g);
  jfont_destroy(f);
  // The box owns its check image; the old one is released only now that its successor is ready.
  if (x->checkimage) jgraphics_surface_destroy(x->checkimage);
  x->checkchar = (int32_t)code;
  x->checkimage = s;
}

namespace {

long picklist_oksize(t_picklist *x, t_rect *r, t_symbol *) {
  if (!r) return 0;
  if (t_jfont *f = box_font(x)) {
    double w = 0, h = 0;
    jfont_text_measure(f, "M", &w, &h);
    jfont_destroy(f);
    // The small subtraction absorbs rounding noise: 15.00005 gives 15 + 6 = 21, not 22. Without a
    // font the height stays as asked.
    r->height = std::ceil(h - 0.0001) + 6;
  }
  if (r->width < 10) r->width = 10;
  return 0;
}

void picklist_getdrawparams(t_picklist *x, t_object *view, t_jboxdrawparams *p) {
  if (!p) return;
  p->d_cornersize = x->mode == PICKLIST_LABEL ? 0 : x->rounded;
  // A label loses its border only in a locked view, so it can still be seen while editing.
  p->d_borderthickness = x->mode == PICKLIST_LABEL && view && patcherview_get_locked(view) ? 0 : 2;
  p->d_bordercolor = x->framecolor;
  p->d_boxfillcolor = x->mode == PICKLIST_TOGGLE && x->togglestate ? x->togcolor : x->bgcolor;
}

// The tip decides the direction: a smaller y than the base points up, a larger one down.
void triangle(t_jgraphics *g, double cx, double y, double tip) {
  jgraphics_move_to(g, cx - 3, y);
  jgraphics_line_to(g, cx + 3, y);
  jgraphics_line_to(g, cx, tip);
  jgraphics_line_to(g, cx - 3, y);
  jgraphics_close_path(g);
  jgraphics_fill(g);
}

void picklist_paint(t_picklist *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r;
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &r)) return;
  const double w = r.width, h = r.height;
  double a = w;
  // Boxes no wider than twice their height leave the arrow out and give the text the full width.
  if ((x->mode == PICKLIST_NORMAL || x->mode == PICKLIST_TOGGLE) && x->arrow && w > 2 * h) {
    // For w = 100 and h = 20 the strip starts at 78, which is also the width left for the text.
    const double ax = w - (h + 2);
    a = ax;
    if (!x->arrowlink) {
      jgraphics_set_source_jrgba(g, &x->arrowbgcolor);
      // The plain rectangle covers the left half of the rounded one, so only the right corners
      // look round.
      jgraphics_rectangle(g, ax - 0.5, 1, (h + 1) * 0.5, h - 2);
      jgraphics_rectangle_rounded(g, ax, 1, h + 1, h - 2, x->rounded, x->rounded);
      jgraphics_fill(g);
    }
    jgraphics_set_source_jrgba(g, x->arrowlink ? &x->textcolor : &x->arrowcolor);
    const double u = h * 0.5, cx = ax + u;
    // In low boxes the triangles move together so that their tips stay inside. With h = 20, u is
    // 10: the upper base lies at 8 with its tip at 4, the lower at 12 with its tip at 16. From
    // about h = 28 the bases stay 4 away from the middle.
    const double ty = std::max(u - 4, 3 + u * 0.5);
    triangle(g, cx, ty, ty - 4);
    const double by = std::min(u + 4, u * 1.5 - 3);
    triangle(g, cx, by, by + 4);
    if (x->arrowframe) {
      jgraphics_set_source_jrgba(g, &x->framecolor);
      jgraphics_set_line_width(g, 1);
      jgraphics_move_to(g, ax, 0);
      jgraphics_line_to(g, ax, h);
      jgraphics_stroke(g);
    }
  }
  t_ubuitem *it = item_at(x, x->current);
  // Without a current item the arrow is still drawn, but no text.
  if (!it) return;
  const t_jrgba &bg = x->mode == PICKLIST_TOGGLE && x->togglestate ? x->togcolor : x->bgcolor;
  t_jtextlayout *layout = jtextlayout_withbgcolor(g, &bg);
  t_jfont *f = box_font(x);
  // Either of the two may have been created without the other, so each is released on its own.
  if (!layout || !f) {
    if (layout) jtextlayout_destroy(layout);
    if (f) jfont_destroy(f);
    return;
  }
  std::string b = fit_text(x, f, it->text, a);
  if (x->underline || (x->labelclick && x->mode == PICKLIST_LABEL)) jfont_set_underline(f, 1);
  long just = x->align == 0 ? 0x21 : x->align == 1 ? 0x24 : 0x22;
  jtextlayout_set(layout, b.c_str(), f, 3 + x->rounded * 0.1, 0, a - 6, h, just, 1);
  jtextlayout_settextcolor(layout, &x->textcolor);
  jtextlayout_draw(layout, g);
  jtextlayout_destroy(layout);
  jfont_destroy(f);
}

void popup(t_picklist *x, t_object *view) {
  jbox_set_mousedragdelta((t_object *)x, 0);
  t_jpopupmenu *m = jpopupmenu_create();
  if (!m) return;
  jpopupmenu_setcolors(m, x->textcolor2, x->bgcolor2, x->textcolor2, x->hltcolor);
  if (t_jfont *f = box_font(x)) {
    jpopupmenu_setfont(m, f);
    jfont_destroy(f);
  }
  std::vector<t_ubuitem *> all = all_items(x);
  for (long i = 0; i < (long)all.size(); i++) {
    t_ubuitem *it = all[(size_t)i];
    // A disabled item with empty text stands for a separator line. It still uses up its index, so
    // the ids of later entries keep matching their item positions.
    if (it->disabled && !it->text[0]) {
      jpopupmenu_addseperator(m);
      continue;
    }
    std::string shown = shown_text(it->text);
    // A custom check image takes the place of the menu's own mark; the two are not shown together.
    bool image = it->checked && x->checkimage;
    jpopupmenu_additem(m, i + 1, shown.c_str(), nullptr, it->checked && !x->checkimage, it->disabled,
                       image ? x->checkimage : nullptr);
  }
  // Menu ids are item positions plus one, which leaves 0 free for no choice. The present item is
  // passed and the result read back with the same shift.
  long chosen = jpopupmenu_popup_nearbox(m, (t_object *)x, view, x->current + 1);
  if (chosen > 0) doint(x, chosen - 1, true);
  jpopupmenu_destroy(m);
}

void picklist_mousedown(t_picklist *x, t_object *view, t_pt, long modifiers) {
  if (x->count < 1) return;
  switch (x->mode) {
    case PICKLIST_LABEL:
      jbox_set_mousedragdelta((t_object *)x, 0);
      if (x->labelclick) bang(x);
      return;
    case PICKLIST_SCROLLING:
      jbox_set_mousedragdelta((t_object *)x, 1);
      // A fraction left from an earlier drag must not count towards this one.
      x->dragrest = 0;
      return;
    case PICKLIST_TOGGLE:
      // With the right button or Control the toggle mode opens the menu, since a plain click only
      // flips the state.
      if (!(modifiers & (MOD_RIGHTBUTTON | MOD_CONTROL))) {
        toggle_to(x, !x->togglestate, true, true);
        return;
      }
      popup(x, view);
      return;
    default:
      popup(x, view);
  }
}

void picklist_mousedragdelta(t_picklist *x, t_object *, t_pt delta, long modifiers) {
  if (x->mode != PICKLIST_SCROLLING) return;
  // A pixel counts half an item, or a tenth with Shift. Moving by 3 gives 1.5: one step now, and
  // 0.5 waits for the next call, so slow drags are not lost.
  x->dragrest += (modifiers & MOD_SHIFT) ? delta.y / 10 : delta.y * 0.5;
  double k = std::trunc(x->dragrest);
  if (k == 0) return;
  x->dragrest -= k;
  t_atom at;
  // Dragging down, with y growing, leads to smaller item numbers.
  atom_setlong(&at, x->current - (t_atom_long)k);
  set(x, 1, &at);
}

void picklist_mouseup(t_picklist *x, t_object *, t_pt, long) {
  if (x->mode == PICKLIST_SCROLLING) bang(x);
}

t_zek_err picklist_notify(t_picklist *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (msg == commsym(CSYM_attr_modified) && data) {
    t_symbol *name = (t_symbol *)object_method(data, commsym(CSYM_getname));
    if (name == ps_color) {
      uibox_forward_color((t_object *)x, msg, data, ps_textcolor);
    } else if (name == ps_textcolor || name == ps_fontname || name == ps_fontsize) {
      // A non-zero checkchar means that a custom check mark is in use; its image has the old
      // colour and font fixed in it.
      if (x->checkchar) setcheck_update(x, x->checkchar);
    } else if (name == ps_bgcolor || name == gensym("togcolor")) {
      // Both fill colours must be opaque for the image buffer to be used without asking whether
      // the system can smooth text on a transparent ground.
      long opaque = x->bgcolor.alpha >= 1 && x->togcolor.alpha >= 1;
      object_attr_setchar(x, ps_useimagebuffer,
                          (char)(opaque ? 1 : jgraphics_system_canantialiastexttotransparentbg()));
    }
  }
  // Every notification is passed on, including those handled above.
  return jbox_notify(&x->box, s, msg, sender, data);
}

long picklist_acceptsdrag(t_picklist *x, t_object *drag, t_object *) {
  if (!jdrag_matchdragrole(drag, ps_folder, 0)) return 0;
  // Names the message for the drop, which leads to picklist_prefix_autopopulate.
  jdrag_box_add(drag, (t_object *)x, gensym("prefix_autopopulate"));
  return 1;
}

}  // namespace

void paint_initclass(t_class *c) {
  static const t_method_row methods[] = {
      jbox_method(jbox_msg::paint, picklist_paint),
      jbox_method(jbox_msg::mousedown, picklist_mousedown),
      jbox_method(jbox_msg::mousedragdelta, picklist_mousedragdelta),
      jbox_method(jbox_msg::mouseup, picklist_mouseup),
      jbox_method(jbox_msg::oksize, picklist_oksize),
      jbox_method(jbox_msg::getdrawparams, picklist_getdrawparams),
      {"notify", (method)picklist_notify, {ATOM_UNTYPED}},
      {"acceptsdrag_unlocked", (method)picklist_acceptsdrag, {ATOM_UNTYPED}},
      {"acceptsdrag_locked", (method)picklist_acceptsdrag, {ATOM_UNTYPED}},
  };
  class_addmethods(c, methods);
}

}  // namespace picklist
