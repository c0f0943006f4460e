/* The signal probe: while probing is on (preference "probeenable") and
   the mouse rests on a signal cord, a bubble by the mouse shows the
   cord's value and a 12-segment level meter.  The meter follows every
   100 ms tick, the text every third tick, paced by one counter shared by
   every probe.  A control cord is told "startprobe" but shows nothing
   and is never told "endprobe" here: the cord ends its probe when freed.
   Main thread. */
#ifndef ZEK_VIEW_SIGNALPROBE_H
#define ZEK_VIEW_SIGNALPROBE_H

#include "view/window/MyBubbleComponent.h"
#include "view/patcher/PatcherComponent.h"

namespace zek::view {

class PatchlineComponent;

class SignalBubbleMessageComponent : public MyBubbleMessageComponent {
public:
  explicit SignalBubbleMessageComponent(PatcherComponent *pc) : MyBubbleMessageComponent(pc) {}
  void paintExtraContent(juce::Graphics &g) override;
  void setMeterValue(double v) {
    meterValue = v;
    repaint();
  }
  double getMeterValue() const { return meterValue; }
  void calcMeterRect(int width, int segment, int &x, int &w);
  /* segments lit for a value (not counting the clip segment) */
  static int litSegments(double value, int segments);

private:
  double meterValue = 0;
  int segmentCount = 12;
};

class SignalProbePatcherComponentListener : public PatcherComponentListener, public juce::Timer {
public:
  enum { PROBE_INTERVAL = 100 };
  explicit SignalProbePatcherComponentListener(PatcherComponent *pc) : patcherComponent(pc) {}
  ~SignalProbePatcherComponentListener() override;

  void freeingPatcherComponent(PatcherComponent *) override { delete this; }
  void mouseEnterLine(PatcherComponent *pc) override;
  void mouseExitLine(PatcherComponent *pc) override;
  void freeingLine(PatcherComponent *pc, juce::Component *c) override;
  void timerCallback() override;

  /* text of at most 64 bytes */
  void getProbeValue(char *text, double &meter);
  SignalBubbleMessageComponent *getBubble() const { return bubble; }
  PatchlineComponent *getProbedLine() const { return probedLine; }
  /* tests: the shared pace counter starts again */
  static void resetPace();

private:
  SignalBubbleMessageComponent *bubble = nullptr;
  PatchlineComponent *probedLine = nullptr;
  PatcherComponent *patcherComponent;
};

}  // namespace zek::view

#endif
