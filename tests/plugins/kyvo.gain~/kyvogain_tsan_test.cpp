/* kyvo.gain~ while the null device runs its chain on its own thread: the
   main thread sets values, drags, repaints and runs the meter clock.  The
   thread sanitizer build runs this file; it must report nothing. */
#include <chrono>
#include <thread>

#include "tests/plugins/plugin_fixture.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "zek/zek_dsp.h"

namespace {
// Holds its own address, which gives a unique non-null view handle with no real view behind it.
t_object *s_view = (t_object *)&s_view;
t_jgraphics *s_context;
}  // namespace
// Paint gets its context through this lookup, so it draws into the test's surface; other views get
// null.
extern "C" t_jgraphics *patcherview_get_jgraphics(t_object *view) { return view == s_view ? s_context : nullptr; }

namespace {

class KyvoGainThreads : public SchedTest {};

TEST_F(KyvoGainThreads, ValuesDragsAndPaintsWhileTheNullDeviceRuns) {
  ASSERT_NO_FATAL_FAILURE(plugtest::prepare());
  t_object *p = test_patcher();
  ASSERT_TRUE(p);
  dsp_engine();
  ASSERT_EQ(dsp_setdevice(DSP_DEVICE_NULL), 0);
  ASSERT_EQ(dsp_setformat(44100, 64, 2), 0);
  t_jbox *src = (t_jbox *)newobject_sprintf(p, "@zekclass newobj @text \"dcval~ 0.5\"");
  t_jbox *gain = (t_jbox *)newobject_sprintf(p, "@zekclass kyvo.gain~ @patching_rect 0 0 48 136");
  ASSERT_TRUE(src && gain);
  cord(p, src, 0, gain, 0);
  cord(p, src, 0, gain, 1);
  test_tick();
  object_method(dsp_engine(), gensym("start"), 0L);
  ASSERT_EQ(sys_getdspstate(), 1);

  t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 48, 136);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  long round = 0;
  double t = 0;
  // Wall time bounds the loop, while the simulated clock moves on by 5 each round however long the
  // round took.
  while (std::chrono::steady_clock::now() < until) {
    ++round;
    char text[32];
    // Values cycle from 0 down to -79: round 79 sends -79, round 80 sends 0.
    snprintf(text, sizeof text, "float %ld", -(round % 80));
    boxtest::send_text((t_object *)gain, text);
    // y stays within 20 to 119, inside the 136-high box; the drag step runs from -3 to 3, so round
    // 10 gives 0.
    t_pt pt = {30, (double)(20 + round % 100)}, d = {0, (double)(round % 7) - 3};
    object_method(gain, gensym("mousedown"), s_view, pt, 0L);
    object_method(gain, gensym("mousedragdelta"), s_view, d, 0L);
    s_context = jgraphics_create(surface);
    object_method(gain, gensym("paint"), s_view);
    jgraphics_destroy(s_context);
    // Cleared so that a lookup between paints cannot return the destroyed context.
    s_context = nullptr;
    t += 5;
    tick_at(t);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Without processed vectors there would have been no concurrent access to check.
  EXPECT_GT(dsp_vectorcount(), 0);
  // Stopped before the patcher is freed, since the running chain uses its boxes.
  object_method(dsp_engine(), gensym("stop"));
  EXPECT_EQ(sys_getdspstate(), 0);
  jgraphics_surface_destroy(surface);
  object_free(p);
}

}  // namespace
