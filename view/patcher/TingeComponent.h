/* The brief highlight that "tinge" asks for: a rounded green tint over a
   canvas rectangle grown by 4 on every side, on the view's tools layer,
   never taking clicks.  Shown at opacity 0.5; unless persistent it waits
   1000 ms, then loses 0.05 at every 100 ms tick and deletes itself at the
   first tick that finds it at 0 or below.  The ticks read the view clock,
   so a simulated clock drives them in tests.  Main thread. */
#ifndef ZEK_VIEW_TINGECOMPONENT_H
#define ZEK_VIEW_TINGECOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

#include "view/patcher/ZoomableComponent.h"
#include "zek/zek.h"

namespace zek::view {

class PatcherComponent;

class TingeComponent : public ZoomableComponent, private juce::Timer {
public:
  TingeComponent(PatcherComponent *owner, const t_rect &r);
  ~TingeComponent() override;

  void show(bool persistent);
  void fade();
  /* one tick of the fade; nothing before the tick is due */
  void timerCallback() override;

  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override;

  double getOpacity() const { return opacity; }
  bool isFading() const { return fading; }
  PatcherComponent *getOwner() const { return owner; }
  /* whether t is a tinge that still exists (of any view) */
  static bool isLive(const void *t);

private:
  void arm(int ms);
  t_rect rect;
  double opacity = 0.5;
  bool fading = false;
  bool armed = false;
  uint32_t due = 0;
  PatcherComponent *owner;
};

}  // namespace zek::view

extern "C" {
/* the view's "tinge": highlights the span of the boxes named by the
   atoms; answers the highlight (for "fadetinge"), or null when nothing
   was shown */
void *patcherview_tinge(struct _patcherview *x, long ac, t_atom *av, long scroll, long animate, long keep);
void patcherview_fadetinge(struct _patcherview *x, void *tinge);
}

#endif
