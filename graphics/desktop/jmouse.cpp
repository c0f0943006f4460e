// The mouse: position, the box under it and the cursors of boxes and views.
#include <algorithm>

#include "graphics/desktop/jdesktop_internal.h"
#include "graphics/drawing/jgraphics_internal.h"

namespace {

void move_pointer(double sx, double sy) {
  if (!zek::desktop_connected()) return;
  juce::Desktop::setMousePosition({zek::desktop_clamp_coord(sx), zek::desktop_clamp_coord(sy)});
}

void refresh_cursor() {
  if (!zek::desktop_connected()) return;
  juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
}

// Where a cursor goes: the box's component in the view; the box's
// component in every view of its patcher; the view's content.
void apply_cursor(t_object *view, t_object *box, const juce::MouseCursor &cursor) {
  auto &s = zek_desktop_services();
  if (box && view) {
    if (!s.box_component) return;
    if (auto *c = s.box_component(view, box)) c->setMouseCursor(cursor);
  } else if (box) {
    if (!s.box_views || !s.box_component) return;
    t_object *views[64];
    long n = std::clamp(s.box_views(box, views, 64), 0L, 64L);
    for (long i = 0; i < n; ++i)
      if (auto *c = s.box_component(views[i], box)) c->setMouseCursor(cursor);
    refresh_cursor();
  } else if (view) {
    if (!s.content_component) return;
    if (auto *c = s.content_component(view)) c->setMouseCursor(cursor);
    refresh_cursor();
  }
}

} // namespace

namespace {

/* The toolkit makes the copying and dragging hands from pictures that its
   own decoder reads from before their first byte; these two are drawn
   here instead.  'X' black, 'o' white, '.' clear; 16 by 16. */
const char *const kDraggingHand[16] = {
    "......XX........", "...XX.XooXXX....", "..XooXXooXooX...", "..XooXXooXooX.X.",
    "...XooXooXooXXoX", "...XooXooXooXooX", ".XX.XooooooooooX", "XooXXooooooooooX",
    "XoooXoooooooooX.", ".XoooooooooooX..", "..XooooooooooX..", "..XoooooooooX...",
    "...XoooooooX....", "....XooooooX....", "....XooooooX....", "....XXXXXXXX....",
};
const char *const kCopying[16] = {
    "X...............", "XX..............", "XoX.............", "XooX............",
    "XoooX...........", "XooooX..........", "XoooooX.........", "XooooooX........",
    "XoooooooX.......", "XooooooooXXXXXXX", "XoooooXXXXoooooX", "XooXooX..XooXooX",
    "XoX.XooX.XoXXXoX", "XX..XooX.XooXooX", "X....XooXXoooooX", ".....XXX.XXXXXXX",
};

juce::MouseCursor drawn_cursor(const char *const *rows, int hotx, int hoty) {
  juce::Image im(juce::Image::ARGB, 16, 16, true);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (rows[y][x] != '.') im.setPixelAt(x, y, rows[y][x] == 'X' ? juce::Colours::black : juce::Colours::white);
  return juce::MouseCursor(im, hotx, hoty);
}

} // namespace

juce::MouseCursor zek_cursor_for_type(long type) {
  switch (zek_standard_cursor_for_type(type)) {
    case juce::MouseCursor::DraggingHandCursor: return drawn_cursor(kDraggingHand, 8, 7);
    case juce::MouseCursor::CopyingCursor: return drawn_cursor(kCopying, 0, 0);
    default: return juce::MouseCursor(zek_standard_cursor_for_type(type));
  }
}

juce::MouseCursor::StandardCursorType zek_standard_cursor_for_type(long type) {
  // The toolkit lists "the parent's cursor" first; ours starts at "none".
  if (type < JMOUSE_CURSOR_NONE || type > JMOUSE_CURSOR_RESIZE_BOTTOMRIGHTCORNER)
    return juce::MouseCursor::NormalCursor;
  return (juce::MouseCursor::StandardCursorType)(type + 1);
}

extern "C" void jmouse_getposition_global(long *x, long *y) {
  juce::Point<int> p;
  if (zek::desktop_connected()) p = juce::Desktop::getMousePosition();
  if (x) *x = p.x;
  if (y) *y = p.y;
}

extern "C" void jmouse_setposition_global(long x, long y) { move_pointer((double)x, (double)y); }

extern "C" void jmouse_setposition_view(t_object *view, double x, double y) {
  if (!view) return;
  auto &s = zek_desktop_services();
  double sx, sy;
  if (s.canvas_to_screen && s.canvas_to_screen(view, x, y, &sx, &sy)) move_pointer(sx, sy);
}

extern "C" void jmouse_setposition_box(t_object *view, t_object *box, double x, double y) {
  if (!view) return;
  auto &s = zek_desktop_services();
  t_rect r = {0, 0, 0, 0};
  if (box && s.box_rect_for_view && s.box_rect_for_view(box, view, &r)) {
    x += r.x;
    y += r.y;
  }
  double sx, sy;
  if (s.canvas_to_screen && s.canvas_to_screen(view, x, y, &sx, &sy)) move_pointer(sx, sy);
}

extern "C" void jmouse_setcursor(t_object *view, t_object *box, long type) {
  if (!view && !box) return;
  apply_cursor(view, box, zek_cursor_for_type(type));
}

namespace {
bool s_pointer_hidden;
}  // namespace

extern "C" long zek_pointer_hidden(void) { return s_pointer_hidden; }

/* the "hidecursor" and "showcursor" of the application: the pointer goes
   over every window, not only over one box */
extern "C" void HideCursor(void) {
  s_pointer_hidden = true;
  zek::desktop_show_pointer(false);
}
extern "C" void ShowCursor(void) {
  if (!s_pointer_hidden) return;
  s_pointer_hidden = false;
  zek::desktop_show_pointer(true);
}

extern "C" void jmouse_setcursor_surface(t_object *view, t_object *box, t_jsurface *s, long xhot, long yhot) {
  if ((!view && !box) || !s || !s->image || !s->image->isValid()) return;
  const juce::Image &image = *s->image;
  // A hot spot outside the image would point the cursor past its pixels.
  const int hx = (int)std::clamp(xhot, 0L, (long)image.getWidth() - 1);
  const int hy = (int)std::clamp(yhot, 0L, (long)image.getHeight() - 1);
  apply_cursor(view, box, juce::MouseCursor(image, hx, hy));
}

extern "C" t_object *jmouse_getobject(void) {
  if (!zek::desktop_connected()) return nullptr;
  auto &s = zek_desktop_services();
  auto *c = juce::Desktop::getInstance().findComponentAt(juce::Desktop::getMousePosition());
  for (; c; c = c->getParentComponent()) {
    if (s.component_box)
      if (auto *box = s.component_box(c)) return box;
    if (s.content_patcher)
      if (auto *p = s.content_patcher(c)) return p;
  }
  return nullptr;
}
