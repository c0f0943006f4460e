/* The dialogs' entries in the tables of the layers under them: the
   colour picker for the tool windows' colour cells.  Filled while the
   host library loads. */
#include "dialogs/JColourSelector.h"
#include "toolwindows/cells/ColourPickerCalls.h"

namespace {
using zek::dialogs::ColourSelectorWithSwatches;
using zek::dialogs::JColourSelector;

const bool s_filled = [] {
  zek::ColourPickerCalls &u = zek::g_colour_picker;
  u.make = [](int flags, int edgeGap, int spaceGap) -> JColourSelector * {
    return new ColourSelectorWithSwatches(flags, edgeGap, spaceGap);
  };
  u.destroy = [](JColourSelector *p) { delete p; };
  u.set_colour = [](JColourSelector *p, const juce::Colour &c) { p->setCurrentColour(c); };
  u.get_colour = [](JColourSelector *p, juce::Colour *out) { *out = p->getCurrentColour(); };
  u.add_listener = [](JColourSelector *p, juce::ChangeListener *l) { p->addChangeListener(l); };
  u.remove_listener = [](JColourSelector *p, juce::ChangeListener *l) { p->removeChangeListener(l); };
  u.dispatch_pending = [](JColourSelector *p) { p->dispatchPendingMessages(); };
  u.show_at = [](JColourSelector *p, juce::Component *anchor) { p->showAt(anchor); };
  u.from_broadcaster = [](juce::ChangeBroadcaster *b) { return dynamic_cast<JColourSelector *>(b); };
  return true;
}();
}  // namespace
