/* The brief highlight over boxes that "tinge" asks for: a rounded green
   tint over the span of the boxes, on the view's tools layer, not taking
   clicks; it fades by itself after a second, or when told.  Main thread. */
#ifndef ZEK_VIEW_TINGECOMPONENT_H
#define ZEK_VIEW_TINGECOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

#include "zek/zek.h"

namespace zek::view {

class PatcherComponent;

class TingeComponent : public juce::Component, private juce::Timer {
 public:
  /* span: canvas rectangle of the boxes; fades by itself unless keep */
  TingeComponent(PatcherComponent *pc, juce::Rectangle<double> span, bool keep);
  void paint(juce::Graphics &g) override;
  void startFade();
  float alpha() const { return 0.5f - 0.05f * (float)steps_; }
  /* one step of the fade clock (the timer runs it every 100 ms) */
  void step();

 private:
  void timerCallback() override { step(); }
  int steps_ = 0; /* counted, so that the tenth step ends it exactly */
  float radius_;
  bool fading_;
  uint32_t shown_;
};

}  // namespace zek::view

extern "C" {
/* the view's "tinge": highlights the boxes of the object atoms; answers
   the highlight (for "fadetinge"), or null when nothing was shown */
void *patcherview_tinge(struct _patcherview *x, long ac, t_atom *av, long scroll, long unused, long keep);
void patcherview_fadetinge(struct _patcherview *x, void *tinge);
}

#endif
