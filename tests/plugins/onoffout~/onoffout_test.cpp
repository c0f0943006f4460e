/* onoffout~: the box record and its legacy arguments, the click against a
   stand-in engine, its painting on and off against golden pictures, the
   signal set-up for hand-made records and the plug-in host.  Set
   ZEK_UPDATE_GOLDEN=1 to write the pictures anew. */
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/plugins/outdev_fixture.h"
#include "tests/support/box_fixture.h"

using sigtest::configure;
using sigtest::EngineGuard;
using sigtest::routines;
using sigtest::run_vector;
using sigtest::Signals;
using sigtest::state;

/* The view the tests paint through: the one fake view gives the context
   the test set. */
namespace {
// Its own address serves as a handle that is unique and not null. It is only compared, never read
// as an object.
t_object *s_view = (t_object *)&s_view;
// Set only while paint runs; null at other times, so drawing outside a paint gets no context.
t_jgraphics *s_context;
}  // namespace
extern "C" t_jgraphics *patcherview_get_jgraphics(t_object *view) { return view == s_view ? s_context : nullptr; }

namespace {

// Gives each test an empty patcher to make boxes in.
class Onoffout : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(plugtest::prepare());
    // Symbols outlive a single test. A host mark left on this one would make the boxes of the next
    // test behave as if inside a plug-in.
    gensym("##vst##")->s_thing = nullptr;
    patcher = test_patcher();
    ASSERT_TRUE(patcher);
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped early, so the patcher may still be null.
    if (patcher) object_free(patcher);
  }
  t_jbox *make(const char *attrs = "") {
    std::string text = std::string("@zekclass onoffout~ @patching_rect 0 0 45 45 ") + attrs;
    // The text is passed as an argument and not as the format, so a percent sign in the attributes
    // is taken literally.
    return (t_jbox *)newobject_sprintf(patcher, "%s", text.c_str());
  }
  t_object *patcher = nullptr;
};

// A whole click at one place inside the box, without modifier keys. Tests that need the state
// between press and release send the two messages themselves.
void click(t_jbox *b) {
  t_pt pt = {20, 20};
  object_method(b, gensym("mousedown"), s_view, pt, 0L);
  object_method(b, gensym("mouseup"), s_view, pt, 0L);
}

/* The box painted into a w x h image surface. */
t_jsurface *paint(t_jbox *b, long w = 45, long h = 45) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
  s_context = jgraphics_create(s);
  object_method(b, gensym("paint"), s_view);
  // The context goes before its surface is handed out; the caller then owns the surface and must
  // destroy it.
  jgraphics_destroy(s_context);
  s_context = nullptr;
  return s;
}

t_jrgba pixel(t_jsurface *s, long x, long y) {
  t_jrgba c;
  jgraphics_image_surface_get_pixel(s, x, y, &c);
  return c;
}

// The path is relative, so the tests have to run from the directory that holds tests.
std::string golden_path(const char *name) { return std::string("tests/plugins/onoffout~/golden/") + name + ".png"; }

/* Largest channel difference from the golden picture, in 1/255 units;
   writes the picture instead when asked to. */
double against_golden(t_jsurface *s, const char *name) {
  std::string path = golden_path(name);
  // After writing, the function goes on to read the file back and compare, so an update run still
  // tests that the picture survives the PNG round trip.
  if (getenv("ZEK_UPDATE_GOLDEN")) {
    void *data = nullptr;
    long size = 0;
    jgraphics_write_image_surface_to_filedata(s, 0, &data, &size);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is opened for reading below.
    std::ofstream(path, std::ios::binary).write((const char *)data, size);
    sysmem_freeptr(data);
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  t_jsurface *g = bytes.empty() ? nullptr : jgraphics_image_surface_create_from_filedata(bytes.data(), (long)bytes.size());
  if (!g) {
    ADD_FAILURE() << "no golden picture " << path;
    // 255 is the largest difference possible, so the caller's limit fails as well.
    return 255;
  }
  long w = jgraphics_image_surface_get_width(s), h = jgraphics_image_surface_get_height(s);
  EXPECT_EQ(jgraphics_image_surface_get_width(g), w);
  EXPECT_EQ(jgraphics_image_surface_get_height(g), h);
  double worst = 0;
  for (long y = 0; y < h; y++)
    for (long x = 0; x < w; x++) {
      t_jrgba a = pixel(s, x, y), b = pixel(g, x, y);
      // Takes the largest difference of one channel and not a sum or mean, so a single wrong pixel
      // is enough to fail.
      for (double d : {a.red - b.red, a.green - b.green, a.blue - b.blue, a.alpha - b.alpha})
        worst = std::max(worst, std::fabs(d) * 255);
    }
  jgraphics_surface_destroy(g);
  return worst;
}

TEST_F(Onoffout, BoxRecordAttributesAndAssistance) {
  t_jbox *b = make();
  ASSERT_TRUE(b);
  // The box is its own first inlet object: signals and messages go to it directly, with no inner
  // object.
  EXPECT_EQ(b->b_firstin, (t_object *)b);
  EXPECT_TRUE(b->b_drawfirstin && b->b_drawinlast && b->b_growy && b->b_drawbackground) << "flags 0x50025";
  EXPECT_FALSE(b->b_nogrow);
  EXPECT_EQ(jbox_numinlets(b), 2);
  EXPECT_EQ(jbox_numoutlets(b), 0);
  char text[512] = "";
  object_method(b, gensym("assist"), nullptr, 1L, 0L, text);
  EXPECT_STREQ(text, "(signal) start/stop, Audio Out Ch 1");
  object_method(b, gensym("assist"), nullptr, 1L, 1L, text);
  EXPECT_STREQ(text, "(signal) Audio Out Ch 2");
  t_jboxdrawparams params = {};
  object_method(b, gensym("getdrawparams"), s_view, &params);
  EXPECT_EQ(params.d_cornersize, 8);
  EXPECT_EQ(params.d_borderthickness, 0);
  EXPECT_NEAR(params.d_boxfillcolor.red, 0.51, 1e-6);  // the class default arrives as a 32-bit float atom
  double rgba[4] = {};
  // Index 2 is blue. The on colour has 0.93 and the off colour 0.73, which is why later tests tell
  // the states apart by the blue of one pixel.
  object_attr_getdouble_array(b, gensym("ongradcolor1"), 4, rgba);
  EXPECT_NEAR(rgba[2], 0.93, 1e-6);
  object_attr_getdouble_array(b, gensym("offgradcolor2"), 4, rgba);
  EXPECT_NEAR(rgba[2], 0.73, 1e-6);
  EXPECT_EQ(object_attr_getchar(b, gensym("local")), 0);
}

TEST_F(Onoffout, LegacyArgumentsMakeASquareOfTheSmallerSide) {
  struct Case {
    const char *args;
    const char *rect;
    const char *local;
  };
  // The third and fourth arguments are the right and bottom edges, not a size. 10 20 60 50 is 50
  // wide and 30 high, so the square has sides of 30. The local key is written only if a fifth
  // argument is there.
  const Case cases[] = {
      {"10 20 60 50 1", "10 20 30 30", "1"},
      {"10 20 60 100", "10 20 50 50", "<missing>"},
      {"0 0 40 40 0", "0 0 40 40", "0"},
      {"1 2 3", "<missing>", "<missing>"}, /* too few: nothing */
  };
  ASSERT_TRUE(make()); /* installs the class */
  t_class *c = class_findbyname(gensym("box"), gensym("onoffout~"));
  ASSERT_TRUE(c);
  // The function is called directly with an empty dictionary, so what it writes can be read
  // without making a box.
  method stdargs = class_method(c, gensym("stdargs"));
  ASSERT_TRUE(stdargs);
  for (const Case &k : cases) {
    std::vector<t_atom> av = boxtest::parse(k.args);
    t_dictionary *d = dictionary_new();
    ((void (*)(t_dictionary *, t_symbol *, long, t_atom *))stdargs)(d, gensym("onoffout~"), (long)av.size(), av.data());
    EXPECT_EQ(dict_text(d, "patching_rect"), k.rect) << k.args;
    EXPECT_EQ(dict_text(d, "local"), k.local) << k.args;
    object_free(d);
  }
}

TEST_F(Onoffout, ClickShowsTheNewStateAndSwitchesTheEngine) {
  EngineGuard engine;
  configure(2);
  t_jbox *b = make();
  ASSERT_TRUE(b);
  // Kept as the reference for the pressed picture; both surfaces are destroyed at the end of the
  // test.
  t_jsurface *off = paint(b);
  t_pt pt = {20, 20};
  object_method(b, gensym("mousedown"), s_view, pt, 0L);
  t_jsurface *pressed = paint(b);
  EXPECT_GT(pixel(pressed, 22, 8).blue - pixel(off, 22, 8).blue, 0.02) << "pressed shows on before the engine answers";
  object_method(b, gensym("mouseup"), s_view, pt, 0L);
  EXPECT_EQ(state().log, (std::vector<std::string>{"start 0"}));
  click(b);
  EXPECT_EQ(state().log, (std::vector<std::string>{"start 0", "stop"}));
  // With local on, a click starts only the window's audio, with the patcher as argument, while
  // stopping stays the same global call.
  object_attr_setchar(b, gensym("local"), 1);
  click(b);
  click(b);
  EXPECT_EQ(state().log, (std::vector<std::string>{"start 0", "stop", "startwindow patcher", "stop"}));
  /* "int 1" starts globally even when local */
  state().log.clear();
  t_atom one;
  atom_setlong(&one, 1);
  typedmess((t_object *)b, gensym("int"), 1, &one);
  atom_setlong(&one, 0);
  typedmess((t_object *)b, gensym("int"), 1, &one);
  typedmess((t_object *)b, gensym("startwindow"), 0, nullptr);
  EXPECT_EQ(state().log, (std::vector<std::string>{"start 0", "stop", "startwindow patcher"}));
  jgraphics_surface_destroy(off);
  jgraphics_surface_destroy(pressed);
}

TEST_F(Onoffout, DspstateFromTheEngineRedrawsOnlyOnAChange) {
  t_jbox *b = make();
  ASSERT_TRUE(b);
  // The pointer argument carries the number 1 itself, not an address.
  object_method(b, gensym("dspstate"), (void *)1);
  t_jsurface *on = paint(b);
  // Repeats the state already shown, then goes back to off; the picture painted after that must
  // lack the blue of the on state.
  object_method(b, gensym("dspstate"), (void *)1);
  object_method(b, gensym("dspstate"), (void *)0);
  t_jsurface *off = paint(b);
  EXPECT_GT(pixel(on, 22, 8).blue - pixel(off, 22, 8).blue, 0.02);
  jgraphics_surface_destroy(on);
  jgraphics_surface_destroy(off);
}

TEST_F(Onoffout, PaintsOnAndOffAsTheGoldenPictures) {
  t_jbox *b = make();
  ASSERT_TRUE(b);
  t_jsurface *off = paint(b);
  /* 6 levels, with room for colours that arrive as 32-bit float atoms */
  EXPECT_LE(against_golden(off, "onoffout_off"), 6.5);
  object_method(b, gensym("dspstate"), (void *)1);
  t_jsurface *on = paint(b);
  EXPECT_LE(against_golden(on, "onoffout_on"), 6.5);
  /* the disc and the icon: the corners are left to the box background,
     the middle carries the icon's dark strokes */
  EXPECT_EQ(pixel(on, 0, 0).alpha, 0);
  // Just below the top edge at the middle, where the disc must be opaque while the corner checked
  // before is empty.
  EXPECT_GT(pixel(on, 22, 5).alpha, 0.9);
  bool dark = false;
  // The middle half of 45 pixels runs from about 11 to 34. One dark pixel there is enough.
  for (long x = 12; x < 34; x++)
    for (long y = 12; y < 34; y++)
      if (pixel(on, x, y).red < 0.3) dark = true;
  EXPECT_TRUE(dark) << "the icon fills the middle half";
  jgraphics_surface_destroy(off);
  jgraphics_surface_destroy(on);
}

TEST_F(Onoffout, SignalSetUpAddsIntoChannelsOneAndTwo) {
  EngineGuard engine;
  // The channels start at 0.5, so a routine that overwrites them can be told from one that adds to
  // them.
  configure(2, 64, 44100, 0.5f);
  t_jbox *b = make();
  ASSERT_TRUE(b);
  Signals s;
  // The third argument is the first sample of a vector that rises by 1: the first runs 1, 2, 3 and
  // the second 100, 101, 102.
  s.add(64, 44100, 1);
  s.add(64, 44100, 100);
  s.vectors[1][3] = std::nanf("");
  ASSERT_EQ(s.dsp((t_object *)b), 2u);
  EXPECT_EQ(state().log, (std::vector<std::string>{"outdevused 0", "outdevused 1"}));
  run_vector();
  // 0.5 + 1 in the first channel; the next line is 0.5 + 101 in the second. The NaN adds nothing,
  // so its place keeps the 0.5.
  EXPECT_EQ(state().channels[0][0], 1.5f);
  EXPECT_EQ(state().channels[1][1], 101.5f);
  EXPECT_EQ(state().channels[1][3], 0.5f) << "NaN counts as 0";
  /* an unmapped channel leaves its inlet silent */
  configure(2);
  // -1 marks the second channel as having no output, so a routine is set up for the first inlet
  // alone.
  state().map[1] = -1;
  EXPECT_EQ(s.dsp((t_object *)b), 1u);
}

TEST_F(Onoffout, RateAndSizeAdaptersAndTheirRefusals) {
  EngineGuard engine;
  t_jbox *b = make();
  ASSERT_TRUE(b);
  {
    configure(2);
    Signals s;
    // Twice the rate and twice the size: keeping every second of the 128 samples fills one vector
    // of 64. Output 1 is input 2 and output 63 is input 126.
    s.add(128, 88200, 0);
    // Right rate but a quarter of the size: four runs of 16 samples are needed to fill the 64.
    s.add(16, 44100, 0);
    ASSERT_EQ(s.dsp((t_object *)b), 2u);
    for (int run = 0; run < 4; run++) {
      // Raises the second vector by 1000 before each run, so its first sample tells which run
      // wrote it.
      for (float &v : s.vectors[1]) v += 1000;
      run_vector();
    }
    /* four runs: every second sample of each down-sampled vector wraps to 0 */
    EXPECT_EQ(state().channels[0][1], 4 * 2.0f);
    EXPECT_EQ(state().channels[0][63], 4 * 126.0f);
    const float starts[] = {1000, 2000, 3000, 4000};
    // Run 0 must land at 0, run 1 at 16, run 2 at 32 and run 3 at 48, with first samples 1000 to
    // 4000.
    for (int run = 0; run < 4; run++) EXPECT_EQ(state().channels[1][(size_t)(16 * run)], starts[run]) << run;
  }
  {
    configure(2);
    Signals s;
    // Half of 256 is 128, which does not fit the 64 of the engine, so the set-up fails. The second
    // inlet would fit by itself, yet it is not connected either.
    s.add(256, 88200, 0);
    s.add(64, 44100, 0);
    ConsoleCapture console;
    EXPECT_EQ(s.dsp((t_object *)b), 0u) << "the failure leaves the later inlet unconnected";
    bool posted = false;
    for (const PostedLine &l : console.lines())
      if (l.text.find("vector size downsample mismatch") != std::string::npos) posted = true;
    EXPECT_TRUE(posted);
  }
}

TEST_F(Onoffout, InsideAPluginHostNoRoutineButTheClickStillSwitches) {
  EngineGuard engine;
  // Two separate signs of a plug-in host: an object bound to a global symbol, or an entry stored
  // on the patcher. The patcher keeps its entry, so that case has to come last.
  for (const char *how : {"##vst##", "##pluginterface##"}) {
    configure(2);
    t_object *mark = (t_object *)gensym("host");
    // The third character tells the names apart, v in one and p in the other. The mark itself can
    // be any pointer that is not null.
    if (how[2] == 'v') gensym("##vst##")->s_thing = mark;
    else object_obex_store(patcher, gensym("##pluginterface##"), mark);
    t_jbox *b = make();
    t_jbox *o = (t_jbox *)newobject_sprintf(patcher, "@zekclass newobj @text outdev~");
    // Removed once both boxes exist but before their signal set-up. That the set-up still yields
    // nothing shows that the host is noticed when a box is made.
    gensym("##vst##")->s_thing = nullptr;
    ASSERT_TRUE(b) << how;
    ASSERT_TRUE(o && jbox_get_object((t_object *)o)) << how;
    Signals s;
    s.add(64, 44100, 1);
    s.add(64, 44100, 1);
    EXPECT_EQ(s.dsp((t_object *)b), 0u) << how;
    // outdev~ sits inside a newobj box, so the set-up goes to the object within, while onoffout~
    // is the box itself.
    EXPECT_EQ(s.dsp(jbox_get_object((t_object *)o)), 0u) << "outdev~ " << how;
    click(b);
    click(b);
    // The same two entries are expected in both rounds, so configure must start each one with an
    // empty log.
    EXPECT_EQ(state().log, (std::vector<std::string>{"start 0", "stop"})) << how;
  }
}

}  // namespace
