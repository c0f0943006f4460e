/* A component that receives drags made inside the program: it finds the
   drag object that the toolkit's description names and forwards each
   step of the drag to its receiver object as a message ("acceptsdrag",
   "dragenter", "dragmove", "dragexit", "dragdrop"), with the drag first
   and the reference second.  A description that names no live drag does
   nothing.  Main thread. */
#ifndef ZEK_VIEW_DRAGRECIPIENT_H
#define ZEK_VIEW_DRAGRECIPIENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "zek/zek.h"

namespace zek::view {

class DragRecipient : public juce::DragAndDropTarget {
public:
  ~DragRecipient() override = default;

  bool isInterestedInDragSource(const SourceDetails &d) override;
  void itemDragEnter(const SourceDetails &d) override;
  void itemDragMove(const SourceDetails &d) override;
  void itemDragExit(const SourceDetails &d) override;
  void itemDropped(const SourceDetails &d) override;

  virtual t_object *getDragReceiver() const { return nullptr; }
  virtual t_object *getDragReference() const { return nullptr; }
  virtual void setRecipientComponent(juce::Component *c) { recipientComponent = c; }

  /* the steps with the toolkit's description, source and position */
  t_object *getDrag(const juce::String &description);
  bool isInterested(const juce::String &description);
  void dragEnter(const juce::String &description, juce::Component *source, int x, int y);
  void dragMove(const juce::String &description, juce::Component *source, int x, int y);
  void dragExit(const juce::String &description, juce::Component *source);
  virtual void itemDropped(const juce::String &description, juce::Component *source, int x, int y);

protected:
  /* boxes take the drop point as two doubles, patchers as two longs */
  virtual void sendDragDrop(t_object *drag, juce::Component *source, int x, int y);

  t_object *receiver = nullptr;
  t_object *reference = nullptr;
  juce::Component *recipientComponent = nullptr;
};

}  // namespace zek::view

#endif
