/* What the desktop calls (pop-up menus, cursors, pointer moves) ask of
   the views, installed with the class.  Main thread. */
#include "graphics/desktop/jdesktop_internal.h"
#include "patcher/records/jpatcher_record.h"
#include "view/patcher/PatcherComponent.h"
#include "view/patcherview_record.h"

namespace {

using zek::view::PatcherComponent;
using zek::view::PatcherContentComponent;
using zek::view::SelectableComponent;

// The liveness test comes before v->component is read, so a view freed since the caller got its
// pointer answers null. The helpers below that need a component go through here and pass that null
// or false on.
PatcherComponent *component_of(t_object *view) {
  auto *v = (t_patcherview *)view;
  return zek::view::view_is_live(v) ? v->component : nullptr;
}

bool box_rect_for_view(t_object *box, t_object *view, t_rect *out) {
  return box && out && jbox_get_rect_for_view(box, view, out) == 0;
}

// Answers whole pixels. On false, sx and sy keep whatever the caller had in them; either may be
// null.
bool canvas_to_screen(t_object *view, double x, double y, double *sx, double *sy) {
  PatcherComponent *c = component_of(view);
  if (!c) return false;
  int ix, iy;
  c->canvasToScreen(x, y, ix, iy);
  if (sx) *sx = ix;
  if (sy) *sy = iy;
  return true;
}

juce::Component *box_component(t_object *view, t_object *box) {
  PatcherComponent *c = component_of(view);
  return c ? c->boxComponentFromBox(box) : nullptr;
}

juce::Component *content_component(t_object *view) {
  PatcherComponent *c = component_of(view);
  return c ? c->getPatcherContentComponent() : nullptr;
}

// Returns how many entries of out were written, never more than max. Views that are not live take
// no slot: with max 2 and the views dead, live, live, live, the first two live ones are stored and
// 2 comes back, so a result equal to max can mean there were more.
long box_views(t_object *box, t_object **out, long max) {
  t_object *p = box ? jbox_get_patcher(box) : nullptr;
  if (!p || !zek_patcher::is_patcher(p)) return 0;
  long n = 0;
  for (t_object *v : zek_patcher::items<t_object>(((t_jpatcher *)p)->views)) {
    if (n >= max) break;
    if (zek::view::view_is_live((t_patcherview *)v)) out[n++] = v;
  }
  return n;
}

t_object *component_box(juce::Component *c) {
  auto *s = dynamic_cast<SelectableComponent *>(c);
  return s && s->getType() == gensym("box") ? s->getObject() : nullptr;
}

// Null for a component of another class, and for a content component without an owner.
t_object *content_patcher(juce::Component *c) {
  auto *content = dynamic_cast<PatcherContentComponent *>(c);
  return content && content->getOwner() ? content->getOwner()->getPatcher() : nullptr;
}

// The entries are matched by position, so their order must follow the fields of
// t_zek_desktop_services. The table is installed by address and so has to be static.
const t_zek_desktop_services kServices = {box_rect_for_view, canvas_to_screen, box_component, content_component,
                                          box_views,         component_box,    content_patcher};

}  // namespace

namespace zek::view {
void install_desktop_services() { zek_desktop_services_set(&kServices); }
}  // namespace zek::view
