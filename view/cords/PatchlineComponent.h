/* The on-screen counterpart of one patch cord in one view.  The cord
   object places, paints and hit-tests itself; the component hands it a
   context in canvas coordinates, runs its pulse and carries the badge of
   a watchpoint.  Takes no clicks: the view finds cords by hit testing.
   Main thread. */
#ifndef ZEK_VIEW_PATCHLINECOMPONENT_H
#define ZEK_VIEW_PATCHLINECOMPONENT_H

#include "view/patcher/SelectableComponent.h"
#include "zek/zek.h"

namespace zek::view {

class PatchlineBadgeComponent;


enum { PULSE_INTERVAL = 250, PULSE_PHASES = 6 };

class PatchlineComponent : public SelectableComponent, public juce::Timer {
public:
  PatchlineComponent(PatcherComponent *owner, t_object *patchline);
  ~PatchlineComponent() override;

  t_object *getPatchline() const { return patchline; }
  t_object *getObject() override { return patchline; }
  t_symbol *getType() override;
  PatchlineBadgeComponent *getBadge() const { return badge; }

  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override;
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
  /* (x, y) in the component's own coordinates */
  bool hitTest(int x, int y, int *segment);
  bool hitTest(int x, int y) override { return hitTest(x, y, nullptr); }
  /* r in the cords layer's (world) coordinates; segment is left alone
     when r covers the whole cord */
  bool intersects(const juce::Rectangle<int> &r, int *segment);

  void notify_linechanged();
  void addWiretapBadge();
  void removeWiretapBadge();
  void updatePulsation();
  void timerCallback() override;

private:
  friend class PatchlineBadgeComponent;
  /* the cord paints itself into g; from its kept picture where one may
     stand in (false: nothing drawn) */
  void paintInto(juce::Graphics &g, const juce::AffineTransform &t);
  bool paintFromPicture(juce::Graphics &g, const juce::AffineTransform &t);
  PatcherComponent *owner;
  t_object *patchline;
  PatchlineBadgeComponent *badge = nullptr;
};

}  // namespace zek::view

#endif
