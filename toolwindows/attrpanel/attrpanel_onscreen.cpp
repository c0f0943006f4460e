/* The inspector's table on screen: the data view makes one component per
   patcher view, and the box's component in that view holds it, so it is
   drawn, sized and hit in the box's rectangle.  The box's component owns
   it from then on; "freepatcherview" takes it out of the data view's list
   before the box's component deletes it.  Main thread. */
#include <juce_gui_basics/juce_gui_basics.h>

#include "toolwindows/attrpanel/attrpanel_private.h"
#include "toolwindows/jdataview_private.h"
#include "view/box/BoxComponent.h"
#include "view/window/ZekTopLevelWindow.h"
#include "view/window/jwind_record.h"
#include "view/patcherview_record.h"

void jinspector_placecomponent(t_jinspector *x, t_object *pv) {
  if (!x || !x->dv || !pv || !x->dv->d_components) return;
  zek::DataViewComponentIface *made = nullptr;
  for (zek::DataViewComponentIface *c : *x->dv->d_components)
    if (c->getPatcherView() == pv) made = c;
  auto *comp = dynamic_cast<juce::Component *>(made);
  if (!comp) return;
  juce::Component *holder = nullptr;
  object_method(pv, gensym("boxcomponent"), x, &holder);
  auto *bc = dynamic_cast<zek::view::BoxComponent *>(holder);
  if (!bc || bc->getContainedComponent() == comp) return;
  bc->setContainedComponent(comp);
}

void inspector_toolwindow(t_object *patcher) {
  auto *pv = patcher ? (t_patcherview *)jpatcher_get_firstview(patcher) : nullptr;
  t_jwind *w = pv ? zek::view::jwind_cast(pv->window) : nullptr;
  if (w && w->window) w->window->setToolWindow(true);
}
