/* The view's calls around the one tooltip window, and mouse listeners:
   objects that hear every mouse event over a view's patcher component
   (and everything inside it) as messages with canvas coordinates.  A
   listener is deleted while its view and component exist.  Main thread. */
#include "graphics/desktop/jdesktop_internal.h"
#include "view/patcher/PatcherComponent.h"
#include "view/patcherview_record.h"
#include "view/TooltipTracking.h"
#include "view/ViewTooltips.h"

namespace {
// Forwards the C tooltip calls to whichever window implements TooltipTracking, looked up afresh on
// each call so that no pointer to it is kept. The rest turns toolkit mouse events into messages:
// patcherview_addmouselistener hooks a PatcherviewMouseListener onto the view's component and
// stores it in the view's mouselisteners list, which owns it until it is removed by client or
// freed with the whole list. The listener's destructor unhooks it, so deleting one is enough to
// stop its messages.
zek::view::TooltipTracking *tooltip_window() {
  return dynamic_cast<zek::view::TooltipTracking *>(patcherview_tooltipwindow());
}
}  // namespace

extern "C" {

void patcherview_start_tooltip_tracking(void) {
  if (auto *w = tooltip_window()) w->startTracking();
}
void patcherview_set_tooltip_tracking(long flag) {
  if (auto *w = tooltip_window()) w->setTracking(flag != 0);
}
long patcherview_get_tooltip_tracking(void) {
  auto *w = tooltip_window();
  // 0 stands both for a window that is not tracking and for no window.
  return w && w->isTracking() ? 1 : 0;
}
void patcherview_stop_tooltip_tracking(void) {
  if (auto *w = tooltip_window()) w->stopTracking();
}
void patcherview_track_tooltip_for_component(juce::Component *c) {
  if (auto *w = tooltip_window()) w->trackMouse(c);
}

}  // extern "C"

namespace zek::view {

namespace {

class PatcherviewMouseListener : public juce::MouseListener {
public:
  PatcherviewMouseListener(t_patcherview *v, t_object *c) : view(v), client(c) {}
  ~PatcherviewMouseListener() override {
    if (view && view->component) view->component->removeMouseListener(this);
  }
  // The true asks for events of nested children as well, not just those of the component itself.
  void Initialize() { view->component->addMouseListener(this, true); }
  t_object *getClient() const { return client; }

  void mouseMove(const juce::MouseEvent &e) override { sendMouseMessage(e, "mousemove", 0, 0); }
  void mouseEnter(const juce::MouseEvent &e) override { sendMouseMessage(e, "mouseenter", 0, 0); }
  void mouseExit(const juce::MouseEvent &e) override { sendMouseMessage(e, "mouseleave", 0, 0); }
  void mouseDown(const juce::MouseEvent &e) override { sendMouseMessage(e, "mousedown", 0, 0); }
  void mouseDrag(const juce::MouseEvent &e) override { sendMouseMessage(e, "mousedrag", 0, 0); }
  void mouseUp(const juce::MouseEvent &e) override { sendMouseMessage(e, "mouseup", 0, 0); }
  void mouseDoubleClick(const juce::MouseEvent &e) override { sendMouseMessage(e, "mousedoubleclick", 0, 0); }
  void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &w) override {
    sendMouseMessage(e, "mousewheel", w.deltaX, w.deltaY);
  }

private:
  void sendMouseMessage(const juce::MouseEvent &e, const char *message, double wx, double wy) {
    PatcherComponent *pc = view->component;
    if (!pc) return;
    // The event may come from a child and carry that child's coordinates, so it is made relative
    // to the patcher component before the conversion to canvas units.
    juce::MouseEvent me = e.getEventRelativeTo(pc);
    double x, y;
    pc->componentPositionToCanvas(pc, me.x, me.y, x, y);
    long mods = zek_modifiers_from_juce_modifier_keys(e.mods, 0);
    // Nothing of the listener is touched after this call, as the client may remove its listener
    // while handling the message.
    object_method(client, gensym(message), (t_object *)view, x, y, mods, wx, wy);
  }
  t_patcherview *view;
  t_object *client;
};

}  // namespace

}  // namespace zek::view

using zek::view::PatcherviewMouseListener;

// A client added twice gets two listeners and hears each event twice; one removal takes out both.
extern "C" long patcherview_addmouselistener(t_patcherview *x, t_object *client) {
  if (!x || !x->component || !client) return -1;
  if (!x->mouselisteners) {
    x->mouselisteners = linklist_new();
    if (!x->mouselisteners) return -1;
    // The entries are C++ listeners and not t_objects, so the list holds them as plain data and
    // this code deletes them itself.
    linklist_flags(x->mouselisteners, OBJ_FLAG_DATA);
  }
  auto *l = new PatcherviewMouseListener(x, client);
  l->Initialize();
  linklist_append(x->mouselisteners, (t_object *)l);
  return 0;
}

extern "C" long patcherview_removemouselistener(t_patcherview *x, t_object *client) {
  if (!x || !client || !x->mouselisteners) return -1;
  long removed = 0;
  // Runs backwards so that taking out an entry does not shift those still to be visited: after
  // index 2 goes, 1 and 0 keep their places.
  for (long i = linklist_getsize(x->mouselisteners); --i >= 0;) {
    auto *l = (PatcherviewMouseListener *)linklist_getindex(x->mouselisteners, i);
    if (!l || l->getClient() != client) continue;
    linklist_chuckindex(x->mouselisteners, i);
    delete l;
    removed++;
  }
  return removed ? 0 : -1;
}

extern "C" void patcherview_freemouselisteners(t_patcherview *x) {
  if (!x || !x->mouselisteners) return;
  for (long i = linklist_getsize(x->mouselisteners); --i >= 0;)
    delete (PatcherviewMouseListener *)linklist_getindex(x->mouselisteners, i);
  linklist_chuck(x->mouselisteners);
  // Makes a second call return at once and lets a later add start a new list.
  x->mouselisteners = nullptr;
}
