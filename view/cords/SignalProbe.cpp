/* The signal probe and its meter bubble.  Main thread. */
#include "view/cords/SignalProbe.h"

#include <cmath>
#include <cstdio>

#include "view/cords/PatchlineComponent.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_preferences.h"
#include "graphics/text/utf8text.h"

namespace zek::view {

namespace {
// Probes the cord near the mouse and shows its value in a bubble that a timer keeps fresh.
// mouseEnterLine sets up the probed cord, bubble and timer together, and mouseExitLine takes them
// down together; freeingLine runs the same exit when the probed cord's component is about to go.
// getProbeValue supplies both the first text and the later ticks.
t_symbol *S(const char *s) { return gensym(s); }
/* shared by every probe: paces the text refresh */
int s_everyOtherTime = 0;
}  // namespace

void SignalProbePatcherComponentListener::resetPace() { s_everyOtherTime = 0; }

int SignalBubbleMessageComponent::litSegments(double value, int n) {
  // The floor keeps zero and negative values out of the logarithm. Each segment is worth 3 dB and
  // the 0.5 rounds: with 12 segments, 1.0 lights 12, 0.5 lights 10 and 0.001 comes out negative
  // and is clamped to 0.
  double v = std::max(value, 1e-6);
  int lit = (int)(n + 0.5 + 20 * std::log10(v) / 3);
  return std::max(0, std::min(n, lit));
}

void SignalBubbleMessageComponent::calcMeterRect(int width, int segment, int &x, int &w) {
  // One slot more than segmentCount is reserved for the clip segment. A width of 130 gives slots
  // of 10 pixels, each drawn 9 wide to leave a gap, with the clip slot at 120.
  int s = width / (segmentCount + 1);
  x = segment * s;
  w = s - 1;
}

void SignalBubbleMessageComponent::paintExtraContent(juce::Graphics &g) {
  int tw, th;
  getContentSize(tw, th);
  const int W = getContentRect().getWidth() - 14, n = segmentCount;
  const int lit = litSegments(meterValue, n);
  for (int j = 0; j < n && j < lit; j++) {
    int x, w;
    calcMeterRect(W, j, x, w);
    // With 12 segments, 0 to 5 are green, 6 to 8 yellow and 9 to 11 orange.
    if (j < n - 6) g.setColour(juce::Colour(0, 153, 0));
    else if (j < n - 3) g.setColour(juce::Colour(214, 214, 0));
    else g.setColour(juce::Colour(255, 153, 0));
    g.fillRect(x + 7, th + 7, w, 5);
  }
  // Full scale or more also lights the slot after the last segment, which the loop cannot reach.
  if (std::max(meterValue, 1e-6) >= 1.0) {
    int x, w;
    calcMeterRect(W, n, x, w);
    g.setColour(juce::Colour(255, 0, 0));
    g.fillRect(x + 7, th + 7, w, 5);
  }
}

SignalProbePatcherComponentListener::~SignalProbePatcherComponentListener() {
  stopTimer();
  if (bubble) bubble->deleteMe();
}

void SignalProbePatcherComponentListener::getProbeValue(char *text, double &meter) {
  // Both outputs are set before the first early return, so a caller with no cord gets empty text
  // and a zero meter. The text buffer must hold 64 bytes.
  meter = 0;
  text[0] = 0;
  if (!probedLine && !patcherComponent) return;
  PatchlineComponent *c = probedLine ? probedLine : patcherComponent->getMouseNearLine();
  t_object *line = c ? c->getPatchline() : nullptr;
  if (!line) return;
  // count goes in as the array's capacity and comes back as the number of atoms; it is capped
  // below so that reads stay inside the array.
  long count = 16;
  t_atom atoms[16] = {};
  object_method(line, S("getprobevalue"), nullptr, &count, atoms);
  if (count < 1) return;
  if (count > 16) count = 16;
  long t = atom_gettype(atoms);
  if (t == ATOM_LONG || t == ATOM_FLOAT) {
    snprintf(text, 64, "%.4f", (double)(float)atom_getfloat(atoms));
  } else {
    char *buf = nullptr;
    long size = 0;
    atom_gettext(count, atoms, &size, &buf, 0);
    if (buf) {
      snprintf(text, 64, "%s", buf);
      sysmem_freeptr(buf);
    }
  }
  // The second atom drives the meter only when it is a float; otherwise the meter stays at 0.
  if (count >= 2 && atom_gettype(atoms + 1) == ATOM_FLOAT) meter = atom_getfloat(atoms + 1);
}

void SignalProbePatcherComponentListener::mouseEnterLine(PatcherComponent *pc) {
  PatchlineComponent *c = pc->getMouseNearLine();
  t_object *line = c ? c->getPatchline() : nullptr;
  if (!line || !preferences_getlong("probeenable")) return;
  long refused = 0;
  object_method(line, S("startprobe"), &refused);
  if (refused) return;
  long count = 16;
  t_atom atoms[16] = {};
  object_method(line, S("getprobevalue"), nullptr, &count, atoms);
  if (count == 0) return;
  if (jpatchline_gettype((t_jpatchline *)line) != S("signal")) return;
  // Set before getProbeValue below, which prefers this cord to the one near the mouse.
  probedLine = c;
  if (bubble) bubble->deleteMe();
  bubble = new SignalBubbleMessageComponent(pc);
  bubble->setFadeTimes(250, 250);
  bubble->setRound(8);
  bubble->setMargins(12, 8, 10);
  bubble->setMinimumWidth(53);
  bubble->addToDesktopIfPossible();
  juce::Point<int> mouse = juce::Desktop::getMousePosition();
  juce::Rectangle<int> target(mouse.x - 16, mouse.y - 16, 32, 32);
  char text[64];
  double meter;
  getProbeValue(text, meter);
  bubble->showAt(mouse.x, mouse.y, target, zek::fromUTF8(text));
  startTimer(PROBE_INTERVAL);
}

void SignalProbePatcherComponentListener::timerCallback() {
  char text[64];
  double meter;
  getProbeValue(text, meter);
  if (!bubble) return;
  // The counter passes 2 on the third tick, so the text changes about every 300 ms and stays
  // readable while the meter moves on each tick.
  if (++s_everyOtherTime > 2) {
    bubble->setText(zek::fromUTF8(text));
    s_everyOtherTime = 0;
  }
  bubble->setMeterValue(meter);
}

void SignalProbePatcherComponentListener::mouseExitLine(PatcherComponent *) {
  stopTimer();
  if (probedLine) object_method(probedLine->getPatchline(), S("endprobe"));
  if (bubble) {
    bubble->deleteMe();
    bubble = nullptr;
  }
  probedLine = nullptr;
}

void SignalProbePatcherComponentListener::freeingLine(PatcherComponent *pc, juce::Component *c) {
  // Without the null test, a null component would match an empty probedLine and run the exit.
  if (c && c == probedLine) mouseExitLine(pc);
}

}  // namespace zek::view
