/* The bubbles, the signal probe and the palette target without a display:
   the probe's meter and text pacing on a simulated timer, the messages a
   cord gets, bubble placement in faked work areas, the fades and the
   target's blinking. */
#include <cmath>

#include "graphics/desktop/jdesktop_internal.h"
#include "tests/view/view_fixture.h"
#include "view/window/MyBubbleComponent.h"
#include "view/patcher/PaletteTargetComponent.h"
#include "view/cords/PatchlineComponent.h"
#include "view/cords/SignalProbe.h"
#include "zek/zek_preferences.h"

using namespace viewtest;
using zek::view::MyBubbleMessageComponent;
using zek::view::PatcherComponent;
using zek::view::SignalBubbleMessageComponent;
using zek::view::SignalProbePatcherComponentListener;

namespace {

// Drives the signal probe, the bubbles and the palette target by hand: a test advances the
// simulated clock and calls timerCallback itself, so nothing waits for real time. The Probe
// fixture wires "probebox" boxes whose handlers log to g_heard and answer from g_value and
// g_meter, while hover and leave play the mouse. Bubbles delete themselves once deleteMe has been
// called and any fade has run out, so tests follow them through SafePointer. The clock, the probe
// switch, the fake displays and these globals outlive a single test and have to be put back or
// cleared.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

/* a box with a signal outlet and an int outlet that answers probes */
struct ProbeBox {
  // First member by need: the code casts between ProbeBox, t_jbox and t_object pointers.
  t_jbox box;
};
// Messages in order of arrival, from all probe boxes together. The Probe constructor empties it.
std::vector<std::string> g_heard;
float g_value = 0.5f, g_meter = 0.5f;

void pb_start(ProbeBox *) { g_heard.push_back("signal start"); }
void pb_end(ProbeBox *) { g_heard.push_back("signal end"); }
// Answers through the caller's storage: status 0, two atoms, the value first and the meter level
// second. The "0.5000" in the bubble comes from the first, getMeterValue from the second.
void pb_value(ProbeBox *, long, long, long *status, long *ac, t_atom *av) {
  *status = 0;
  atom_setfloat(av, g_value);
  atom_setfloat(av + 1, g_meter);
  *ac = 2;
}
void pb_int_start(ProbeBox *) { g_heard.push_back("int start"); }
void pb_int_end(ProbeBox *) { g_heard.push_back("int end"); }
// A single atom and no meter level, unlike the signal answer.
void pb_int_value(ProbeBox *, long, long, long *status, long *ac, t_atom *av) {
  *status = 0;
  atom_setlong(av, 7);
  *ac = 1;
}
void pb_signal(ProbeBox *) {}
void *pb_new(t_symbol *, long argc, t_atom *argv) {
  // Finds the class by name, so pb_class has to have run before any box is made.
  auto *x = (ProbeBox *)object_alloc(class_findbyname(gensym("box"), gensym("probebox")));
  jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv);
  x->box.b_firstin = (t_object *)x;
  /* outlets are made right to left: int is outlet 0 */
  outlet_new(x, "signal");
  outlet_new(x, "int");
  // Comes after the outlets and the rest of the box are set up.
  jbox_ready(&x->box);
  return x;
}
void pb_free(ProbeBox *x) { jbox_free(&x->box); }
void pb_class() {
  // Each Probe calls this, but the class stays registered for the whole process, so later calls
  // return at once.
  static bool done = false;
  if (done) return;
  done = true;
  t_class *k = class_new("probebox", (method)pb_new, (method)pb_free, sizeof(ProbeBox), nullptr, ATOM_VARIABLE, 0);
  jbox_initclass(k, JBOX_DRAWFIRSTIN);
  // The handler names begin with the outlet's type, so one box can answer differently for its
  // signal and its int outlet.
  class_addmethod(k, (method)pb_start, "signal_startprobe", ATOM_UNTYPED, 0);
  class_addmethod(k, (method)pb_end, "signal_endprobe", ATOM_UNTYPED, 0);
  class_addmethod(k, (method)pb_value, "signal_probevalue", ATOM_UNTYPED, 0);
  class_addmethod(k, (method)pb_int_start, "int_startprobe", ATOM_UNTYPED, 0);
  class_addmethod(k, (method)pb_int_end, "int_endprobe", ATOM_UNTYPED, 0);
  class_addmethod(k, (method)pb_int_value, "int_probevalue", ATOM_UNTYPED, 0);
  class_addmethod(k, (method)pb_signal, "signal", ATOM_UNTYPED, 0);
  class_register(gensym("box"), k);
}

// A patcher with one signal cord and one control cord from the same source box, shown in a view
// with probing on. One fixture should exist at a time, since it takes over the clock, the log and
// the probe switch.
struct Probe {
  t_object *patcher = test_patcher();
  t_object *view = nullptr;
  PatcherComponent *pc = nullptr;
  t_jbox *src = nullptr, *dst = nullptr, *sink = nullptr;
  t_jpatchline *signal = nullptr, *control = nullptr;
  Probe() {
    pb_class();
    // Set before the view exists, so whatever the view times starts from the simulated 1000.
    zek::view::simulateClock(1000);
    src = (t_jbox *)class_box(patcher, "probebox", "", 100, 100, 40, 20);
    dst = iobox(patcher, 100, 200, 40, 20, 1, 0);
    sink = (t_jbox *)class_box(patcher, "probebox", "", 200, 200, 40, 20);
    // Outlet 0 is the int one and outlet 1 the signal one, following the creation order in pb_new.
    control = cord(patcher, src, 0, dst, 0);
    signal = cord(patcher, src, 1, sink, 0);
    view = make_view(patcher);
    pc = component(view);
    pc->setSize(400, 400);
    g_heard.clear();
    g_zek_probe_enable = 1;
    // The pace is reached through a static call and so is not tied to one listener. Without the
    // reset, ticks from an earlier test could shift which tick refreshes the text.
    SignalProbePatcherComponentListener::resetPace();
  }
  // Probing is switched off before the view and patcher go, and the real clock returns last, so
  // teardown still runs on simulated time.
  ~Probe() {
    g_zek_probe_enable = 0;
    object_free(view);
    object_free(patcher);
    zek::view::useRealClock();
  }
  SignalProbePatcherComponentListener *probe() {
    // Relies on the probe being listener 1. If another kind of listener sat there, the cast would
    // give null.
    return dynamic_cast<SignalProbePatcherComponentListener *>(pc->getPatcherComponentListener(1));
  }
  void hover(t_jpatchline *l) {
    // Reports the cord as the thing near the mouse without a mouse event or a hit test.
    pc->updateMouseNearParameters(zek::view::HITTEST_PATCHLINE, pc->lineComponentFromLine((t_object *)l), 1);
  }
  void leave() { pc->updateMouseNearParameters(0, nullptr, 0); }
  /* the fade-out's timer, run by hand: the bubble deletes itself */
  void finishFade(juce::Component::SafePointer<SignalBubbleMessageComponent> &b) {
    // A fatal assertion returns from this helper only, so the calling test carries on after a
    // failure here.
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->isDeleting());
    zek::view::advanceClock(300);
    // Deletes the bubble inside the call, so it may be reached afterwards only through the
    // SafePointer, which has then turned null.
    b->timerCallback();
    EXPECT_FALSE(b);
  }
};

// The second rectangle is the work area: it leaves out the top 24 rows and runs from y 24 to y
// 1024.
const zek::DisplayArea kScreen = {{0, 0, 1280, 1024}, {0, 24, 1280, 1000}};

}  // namespace

TEST(ProbeMeter, SegmentsLitByLevel) {
  struct Case {
    double v;
    int lit;
  };
  // The scale is not linear: 0.5 lights 10 of 12 where a linear one would light 6. Levels above 1
  // stop at 12, and zero or negative levels light none.
  const Case cases[] = {{1.0, 12}, {2.0, 12}, {0.5, 10}, {0.1, 5}, {0.01, 0}, {0.0, 0}, {-1.0, 0}};
  for (const Case &c : cases) EXPECT_EQ(SignalBubbleMessageComponent::litSegments(c.v, 12), c.lit) << c.v;
}

TEST(ProbeMeter, PaintsGreenYellowOrangeAndTheClipSegment) {
  Probe p;
  struct Case {
    double v;
    int lit;
    bool clip;
  };
  for (const Case &c : {Case{1.0, 12, true}, Case{0.5, 10, false}, Case{0.1, 5, false}, Case{0.01, 0, false}}) {
    auto *b = new SignalBubbleMessageComponent(p.pc);
    b->setMargins(12, 8, 10);
    b->setMinimumWidth(53);
    b->showAt(200, 200, {184, 184, 32, 32}, "0.5000");
    b->setMeterValue(c.v);
    // Sized to the bubble and painted directly, so the bubble's local coordinates serve as pixel
    // coordinates below.
    juce::Image img(juce::Image::ARGB, b->getWidth(), b->getHeight(), true);
    {
      juce::Graphics g(img);
      b->paint(g);
    }
    int tw, th;
    b->getContentSize(tw, th);
    juce::Rectangle<int> content = b->getContentRect();
    // The meter is inset by 7 on both sides: 14 comes off the width here, and 7 is added to x when
    // sampling.
    const int W = content.getWidth() - 14;
    int lit = 0;
    // Thirteen segments: 0 to 11 show the level, and 12 is the clip segment, which has its own
    // check and is kept out of the lit count.
    for (int j = 0; j <= 12; j++) {
      int x, w;
      b->calcMeterRect(W, j, x, w);
      juce::Colour px = img.getPixelAt(content.getX() + x + 7 + w / 2, content.getY() + th + 9);
      // Green above 100 counts as lit. That includes the orange segments, whose green is 153.
      if (j < 12 && px.getGreen() > 100) lit++;
      // The lower six must have no red at all when lit. Segments 9 to 11 are held to the exact
      // orange below, while 6 to 8 are checked just for being lit.
      if (j < 6 && j < c.lit) EXPECT_EQ(px.getRed(), 0) << j;
      if (j == 12) EXPECT_EQ(px == juce::Colour(255, 0, 0), c.clip) << c.v;
      if (j >= 9 && j < c.lit) EXPECT_EQ(px, juce::Colour(255, 153, 0)) << j;
    }
    EXPECT_EQ(lit, c.lit) << c.v;
    b->deleteMe();
  }
}

TEST(Probe, SignalCordShowsValueAndMeterOnTheTimerPace) {
  Probe p;
  juce::Component *signalComponent = p.pc->lineComponentFromLine((t_object *)p.signal);
  ASSERT_TRUE(signalComponent);
  p.hover(p.signal);
  // The start message and the first text both arrive with the hover, before a timer tick.
  EXPECT_EQ(g_heard, (std::vector<std::string>{"signal start"}));
  SignalProbePatcherComponentListener *probe = p.probe();
  ASSERT_TRUE(probe);
  ASSERT_TRUE(probe->getBubble());
  EXPECT_EQ(probe->getBubble()->getText().toStdString(), "0.5000");
  /* 100 ms ticks: the meter each time, the text every third */
  std::vector<std::string> texts;
  std::vector<double> meters;
  for (int tick = 1; tick <= 7; tick++) {
    // The value equals the tick number, so the text tells on which tick it was read: "3.0000"
    // appears at tick 3, stays through 4 and 5, and gives way to "6.0000" at tick 6.
    g_value = (float)tick;
    g_meter = (float)tick / 10;
    zek::view::advanceClock(SignalProbePatcherComponentListener::PROBE_INTERVAL);
    probe->timerCallback();
    texts.push_back(probe->getBubble()->getText().toStdString());
    meters.push_back(probe->getBubble()->getMeterValue());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"0.5000", "0.5000", "3.0000", "3.0000", "3.0000", "6.0000", "6.0000"}));
  // The levels were floats widened to double, so 0.1 and its like are not exact.
  for (int i = 0; i < 7; i++) EXPECT_NEAR(meters[(size_t)i], (i + 1) / 10.0, 1e-6);
  // These are globals, so the starting values are put back for later tests.
  g_value = g_meter = 0.5f;
  // Taken before leaving, because the probe gives up its pointer while the bubble is still fading.
  juce::Component::SafePointer<SignalBubbleMessageComponent> fading(probe->getBubble());
  p.leave();
  p.finishFade(fading);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"signal start", "signal end"}));
  EXPECT_EQ(probe->getBubble(), nullptr);
  EXPECT_EQ(probe->getProbedLine(), nullptr);
}

TEST(Probe, OffSendsNothingAndAControlCordShowsNothingAndIsNotEnded) {
  {
    Probe p;
    // The fixture's constructor turned probing on, so it has to be turned off after construction.
    g_zek_probe_enable = 0;
    p.hover(p.signal);
    p.leave();
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EQ(p.probe()->getBubble(), nullptr);
  }
  {
    Probe p;
    p.hover(p.control);
    EXPECT_EQ(p.probe()->getBubble(), nullptr);
    p.leave();
    // The cord's source is asked to start and gives a value, yet no bubble appears and no "int
    // end" follows on leaving.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"int start"}));
  }
}

TEST(Probe, FreeingTheProbedCordEndsTheProbe) {
  Probe p;
  p.hover(p.signal);
  ASSERT_TRUE(p.probe()->getBubble());
  juce::Component::SafePointer<SignalBubbleMessageComponent> fading(p.probe()->getBubble());
  // Deleting the source box takes the probed cord with it. No leave follows, so the probe has to
  // notice by itself, start the fade and forget the line.
  jpatcher_deleteobj((t_jpatcher *)p.patcher, p.src);
  p.finishFade(fading);
  EXPECT_EQ(p.probe()->getBubble(), nullptr);
  EXPECT_EQ(p.probe()->getProbedLine(), nullptr);
}

/* ---- bubbles ---- */

TEST(Bubble, ProbePlacementKeepsOffTheWorkAreaEdges) {
  zek::desktop_set_fake_displays(&kScreen, 1);
  Probe p;
  struct Case {
    int tipX, tipY;
    int side;
    bool left, above;
  };
  // A tip at 600, 500 puts the content's left edge at 675 and its top at 526. At 1270 the right
  // side would begin at 1345, past 1280, so the content ends at 1195 instead. At y 1000 the space
  // below would begin at 1026, past 1024, so it ends at 974.
  const Case cases[] = {
      {600, 500, zek::view::BUBBLE_ARROW_LEFT, false, false},
      {1270, 500, zek::view::BUBBLE_ARROW_RIGHT, true, false},
      {600, 1000, zek::view::BUBBLE_ARROW_LEFT, false, true},
  };
  for (const Case &c : cases) {
    auto *b = new SignalBubbleMessageComponent(p.pc);
    b->setMargins(12, 8, 10);
    b->setMinimumWidth(53);
    b->showAt(c.tipX, c.tipY, {c.tipX - 16, c.tipY - 16, 32, 32}, "0.5000");
    juce::Rectangle<int> content = b->getScreenContentRect();
    EXPECT_EQ(b->getArrowSide(), c.side) << c.tipX;
    if (c.left) EXPECT_EQ(content.getRight(), c.tipX - 75) << c.tipX;
    else EXPECT_EQ(content.getX(), c.tipX + 75) << c.tipX;
    if (c.above) EXPECT_EQ(content.getBottom(), c.tipY - 16 - 10);
    else EXPECT_EQ(content.getY(), c.tipY + 16 + 10);
    b->deleteMe();
  }
  // The fake screen is process-wide, so it is removed for the tests that follow.
  zek::desktop_set_fake_displays(nullptr, 0);
}

TEST(Bubble, ReadoutGoesToTheSideWithMostRoom) {
  zek::desktop_set_fake_displays(&kScreen, 1);
  Probe p;
  struct Case {
    juce::Rectangle<int> target;
    int side;
  };
  // The side names where the arrow sits, so the bubble lies opposite: an arrow at the bottom means
  // a bubble above. For the third target there are 620 free on the left and right, 104 below and
  // 876 above, so above wins.
  const Case cases[] = {
      {{1100, 500, 40, 20}, zek::view::BUBBLE_ARROW_RIGHT}, /* more room left */
      {{100, 500, 40, 20}, zek::view::BUBBLE_ARROW_LEFT},   /* more room right */
      {{620, 900, 40, 20}, zek::view::BUBBLE_ARROW_BOTTOM}, /* above */
      {{620, 100, 40, 20}, zek::view::BUBBLE_ARROW_TOP},    /* below */
  };
  for (const Case &c : cases) {
    auto *b = new MyBubbleMessageComponent(p.pc);
    b->showAt(c.target, juce::String::fromUTF8("\u0394w: 3 \u0394h: 4"));
    EXPECT_EQ(b->getArrowSide(), c.side) << c.target.toString();
    juce::Rectangle<int> content = b->getScreenContentRect();
    if (c.side == zek::view::BUBBLE_ARROW_RIGHT) EXPECT_EQ(content.getRight(), c.target.getX() - 6);
    if (c.side == zek::view::BUBBLE_ARROW_LEFT) EXPECT_EQ(content.getX(), c.target.getRight() + 6);
    if (c.side == zek::view::BUBBLE_ARROW_TOP) EXPECT_EQ(content.getY(), c.target.getBottom() + 6);
    b->deleteMe();
  }
  zek::desktop_set_fake_displays(nullptr, 0);
}

TEST(Bubble, FadesRunOnTheClockAndTheLastIntervalTakesOneStep) {
  Probe p;
  auto *b = new MyBubbleMessageComponent(p.pc);
  juce::Component::SafePointer<juce::Component> watch(b);
  b->setFadeTimes(300, 300);
  b->showAt({100, 100, 40, 20}, "x");
  EXPECT_EQ(b->getOpacity(), 0);
  double last = 0;
  // Three ticks of 33 ms reach 99 of the 300 ms, and the opacity has to rise on each.
  for (int i = 0; i < 3; i++) {
    zek::view::advanceClock(33);
    b->timerCallback();
    EXPECT_GT(b->getOpacity(), last);
    last = b->getOpacity();
  }
  /* 1 ms before the end: one whole step, never a division by nothing */
  zek::view::advanceClock(200);
  b->timerCallback();
  EXPECT_FALSE(std::isnan(b->getOpacity()));
  EXPECT_LE(b->getOpacity(), 1.0);
  zek::view::advanceClock(10);
  b->timerCallback();
  EXPECT_EQ(b->getOpacity(), 1.0);
  // Only starts the fade-out; the bubble lives on until its timer runs again at the end of the
  // test.
  b->deleteMe();
  /* shown at once, then faded from 0 to 0: the last interval would
     divide nothing by nothing */
  auto *c = new MyBubbleMessageComponent(p.pc);
  juce::Component::SafePointer<juce::Component> watchC(c);
  c->setFadeTimes(0, 100);
  c->showAt({100, 100, 40, 20}, "y");
  c->deleteMe();
  ASSERT_TRUE(watchC);
  // One millisecond short of the 100 ms fade-out, so the bubble has to be alive still. The next
  // millisecond ends it.
  zek::view::advanceClock(99);
  c->timerCallback();
  EXPECT_FALSE(std::isnan(c->getOpacity()));
  EXPECT_EQ(c->getOpacity(), 0);
  zek::view::advanceClock(1);
  c->timerCallback();
  EXPECT_FALSE(watchC) << "deleted when faded out";
  zek::view::advanceClock(400);
  // By now 500 ms have passed since deleteMe, more than the 300 ms fade, so one callback is
  // enough. The pointer is held as a plain Component, hence the cast.
  if (watch) static_cast<MyBubbleMessageComponent *>(watch.getComponent())->timerCallback();
  EXPECT_FALSE(watch);
}

TEST(Bubble, OwnPathHasTheArrowHalfwayAlongItsSide) {
  // The body spans x 10 to 110, so the halfway point is x 60, where the tip is. The tip at y 0
  // stretches the bounds to 50 high, though the body is 40.
  juce::Path p = zek::view::bubblePath({10, 10, 100, 40}, 3, {60, 0}, zek::view::BUBBLE_ARROW_TOP, 6);
  EXPECT_TRUE(p.contains(60, 5));
  EXPECT_TRUE(p.contains(60, 30));
  EXPECT_FALSE(p.contains(50, 5));
  EXPECT_EQ(p.getBounds(), juce::Rectangle<float>(10, 0, 100, 50));
  juce::Path r = zek::view::bubblePath({10, 10, 100, 40}, 3, {130, 30}, zek::view::BUBBLE_ARROW_RIGHT, 6);
  EXPECT_TRUE(r.contains(125, 30));
  // Level with the tip at y 30 the arrow covers x 125. Ten units higher, at y 20, that x is
  // outside, as the body ends at 110.
  EXPECT_FALSE(r.contains(125, 20));
}

/* ---- the palette target ---- */

TEST(PaletteTarget, AlphaRunsUpAndDownOneStepPerTick) {
  Probe p;
  // The arguments are read untyped, so the flag and the coordinates are widened to pointer size.
  object_method(p.view, gensym("showtarget"), (void *)(t_ptr_int)1, (void *)(t_ptr_int)50, (void *)(t_ptr_int)60);
  zek::view::PaletteTargetComponent *t = p.pc->getPaletteTarget();
  ASSERT_TRUE(t);
  double x, y, w, h;
  t->getBoundsCanvasRelative(x, y, w, h);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(t->getParentComponent(), p.pc->getToolsLayer());
  // Alpha moves in steps of a tenth, which floating point does not hold exactly, so it is rounded
  // to whole tenths for comparing.
  std::vector<int> tenths{(int)std::lround(t->getAlpha() * 10)};
  // Fourteen ticks cover a full cycle and a bit: six up from 2 to 8, six down to 2, then two up
  // again. Both ends show for a single tick.
  for (int i = 0; i < 14; i++) {
    t->timerCallback();
    tenths.push_back((int)std::lround(t->getAlpha() * 10));
  }
  EXPECT_EQ(tenths, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 3, 4}));
  // Hiding drops the target, so t must not be used after this.
  object_method(p.view, gensym("showtarget"), (void *)(t_ptr_int)0, nullptr, nullptr);
  EXPECT_EQ(p.pc->getPaletteTarget(), nullptr);
}
