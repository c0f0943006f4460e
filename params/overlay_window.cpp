/* The overlay window of a device view, as a toolkit component made a
   child of the host's X11 window.  Main thread. */
#include "params/overlay_window.h"

#include "zek/zek.h"
#include "zek/zek_jgraphics.h"

namespace zek {

namespace {
// Keeps a record and a component that point at each other for as long as the overlay is open.
// MoveOverlayWindow only notes the old size and a colour when the window grows; the next paint
// fills the newly exposed strips and clears the request. CloseOverlayWindow cuts both links before
// it deletes either side.
enum { ERASE_DEFAULT = 48000 };

juce::Colour erase_colour(const OverlayWindow *o) {
  // Channels are 16-bit in the record and 8-bit here, so the high byte is used: 48000 >> 8 gives
  // 187.
  return juce::Colour((uint8_t)(o->eraseColour[0] >> 8), (uint8_t)(o->eraseColour[1] >> 8),
                      (uint8_t)(o->eraseColour[2] >> 8));
}
}  // namespace

OverlayWindowComponent::OverlayWindowComponent(OverlayWindow *r) : record(r) { setOpaque(false); }

void OverlayWindowComponent::paint(juce::Graphics &g) {
  if (!record || !record->needsErase) return;
  g.setColour(erase_colour(record));
  int w = getWidth(), h = getHeight();
  // Growing from 100x50 to 120x60 fills (100, 0, 20, 60) on the right, then (0, 50, 120, 10) along
  // the bottom.
  if (w > record->oldWidth) g.fillRect(record->oldWidth, 0, w - record->oldWidth, h);
  if (h > record->oldHeight) g.fillRect(0, record->oldHeight, w, h - record->oldHeight);
  record->needsErase = 0;
}

void OverlayWindowComponent::visibilityChanged() {
  if (isVisible() && record && record->owner) object_method(record->owner, gensym("repaint"));
}

OverlayWindow *CreateOverlayWindow(void *parent, int x, int y, int width, int height, t_object *owner,
                                   juce::Component **child) {
  auto *o = new OverlayWindow();
  o->parent = parent;
  o->needsErase = 0;
  o->x = x;
  o->y = y;
  o->width = width;
  o->height = height;
  o->owner = owner;
  auto *w = new OverlayWindowComponent(o);
  o->window = w;
  o->child = w;
  w->setBounds(x, y, width, height);
  /* no title bar, no shadow: it belongs to the host's window */
  w->addToDesktop(0, parent);
  // Showing triggers visibilityChanged, which reads the record's owner, so the record must be
  // filled by now.
  w->setVisible(true);
  if (child) *child = w;
  return o;
}

void MoveOverlayWindow(t_object *view, OverlayWindow *o, int x, int y, int width, int height) {
  if (!o || !o->window) return;
  OverlayWindowComponent *w = o->window;
  int curW = w->getWidth(), curH = w->getHeight();
  w->setTopLeftPosition(x, y);
  // Growth in one direction is enough; paint skips the side that did not grow.
  if (width > curW || height > curH) {
    o->needsErase = 1;
    o->oldWidth = curW;
    o->oldHeight = curH;
    t_object *patcher = view ? object_attr_getobj(view, gensym("patcher")) : nullptr;
    t_jrgba c = {0, 0, 0, 1};
    if (view && patcher && object_attr_getjrgba(patcher, gensym("bgcolor"), &c) == 0) {
      o->eraseColour[0] = (uint16_t)(c.red * 65535);
      o->eraseColour[1] = (uint16_t)(c.green * 65535);
      o->eraseColour[2] = (uint16_t)(c.blue * 65535);
    } else {
      o->eraseColour[0] = o->eraseColour[1] = o->eraseColour[2] = ERASE_DEFAULT;
    }
  }
  w->setSize(width, height);
}

void CloseOverlayWindow(OverlayWindow *o) {
  if (!o) return;
  if (OverlayWindowComponent *w = o->window) {
    o->window = nullptr;
    // Callbacks during teardown then find no record and return.
    w->record = nullptr;
    w->removeFromDesktop();
    delete w;
  }
  delete o;
}

}  // namespace zek
