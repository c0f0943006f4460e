/* Private: how the colour cell reaches the dialogs' colour picker, which
   registers these calls, all or none, while the host library loads.
   Until it does a cell opens no picker.  Main thread. */
#ifndef ZEK_TOOLWINDOWS_COLOURPICKERCALLS_H
#define ZEK_TOOLWINDOWS_COLOURPICKERCALLS_H

namespace juce {
class ChangeBroadcaster;
class ChangeListener;
class Colour;
class Component;
}  // namespace juce

namespace zek {
namespace dialogs {
class JColourSelector;
}

struct ColourPickerCalls {
  /* a new picker with the swatches, or null; freed by destroy */
  dialogs::JColourSelector *(*make)(int flags, int edgeGap, int spaceGap);
  void (*destroy)(dialogs::JColourSelector *picker);
  void (*set_colour)(dialogs::JColourSelector *picker, const juce::Colour &c);
  void (*get_colour)(dialogs::JColourSelector *picker, juce::Colour *out);
  void (*add_listener)(dialogs::JColourSelector *picker, juce::ChangeListener *l);
  void (*remove_listener)(dialogs::JColourSelector *picker, juce::ChangeListener *l);
  void (*dispatch_pending)(dialogs::JColourSelector *picker);
  /* runs the picker modally beside the anchor */
  void (*show_at)(dialogs::JColourSelector *picker, juce::Component *anchor);
  /* the picker a change comes from, or null for another broadcaster */
  dialogs::JColourSelector *(*from_broadcaster)(juce::ChangeBroadcaster *source);
};

/* constant-initialised; written only while the host library loads */
extern constinit ColourPickerCalls g_colour_picker;

}  // namespace zek

#endif
