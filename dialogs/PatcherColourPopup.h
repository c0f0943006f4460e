/* The patcher view's colour command: the picker opens next to the first
   selected cord or box and every change recolours all the selected
   objects, all changes while it is open being one undoable transaction
   (opened at the first change; none without a change).  Objects that
   left the patcher while the picker ran are skipped.  Main thread. */
#ifndef ZEK_DIALOGS_PATCHERCOLOURPOPUP_H
#define ZEK_DIALOGS_PATCHERCOLOURPOPUP_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "dialogs/JColourSelector.h"
#include "zek/zek.h"

namespace zek::view {
class PatcherComponent;
}

namespace zek::dialogs {

class PatcherColourPopup : public juce::ChangeListener {
 public:
  /* runs the whole interaction; returns when the picker closes */
  PatcherColourPopup(zek::view::PatcherComponent *pc, long count, t_atom *atoms);
  ~PatcherColourPopup() override;
  void changeListenerCallback(juce::ChangeBroadcaster *source) override;

  /* how the picker runs next to its anchor: showAt by default; tests drive
     the picker themselves */
  using Runner = std::function<void(JColourSelector &picker, juce::Component *anchor)>;
  static void setRunner(Runner r);

 private:
  bool inPatcher(t_object *o) const;

  t_object *controller_ = nullptr;
  t_object *patcher_ = nullptr;
  bool firstChange_ = true;
  t_object *objects_ = nullptr;
};

}  // namespace zek::dialogs

#endif
