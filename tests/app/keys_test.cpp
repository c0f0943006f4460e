/*
 * Drives the keyboard, tick and legacy calls with substituted input and checks what they answer,
 * post or send out. Key states come from a list of held codes through a replaced key map source,
 * and time from a replaced tick source. Key events go in by function call and come back as lines
 * in a shared log, written by recorders hung on the four shared key outlets. These hooks act on
 * the whole process, so whatever installs one also removes it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/keys.h"
#include "app/shell.h"
#include "tests/support/app_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek_keyboard.h"

namespace {

std::vector<int> g_down;
// Sets one bit for each held code, 128 in all: code 55 is byte 6, bit 7, and code 47 is byte 5,
// bit 7. It only adds bits, so the map has to arrive cleared, and codes must stay below 128.
void fake_keys(unsigned char map[16]) {
  for (int k : g_down) map[k / 8] |= (unsigned char)(1 << (k % 8));
}

struct Keys : ::testing::Test {
  void SetUp() override {
    zek_kernel_init();
    zek_keymap_setsource(fake_keys);
  }
  void TearDown() override {
    zek_keymap_setsource(nullptr);
    g_down.clear();
  }
};

// Within codes 32 to 63 exactly 47 and 55 must be down; another key in that range spoils the
// match, while keys beyond it are ignored.
TEST_F(Keys, CommandPeriodOnlyAmongCodes32To63) {
  struct Case {
    std::vector<int> down;
    long expect;
  };
  const Case cases[] = {
      {{47, 55}, 1},        /* command and period */
      {{47, 55, 56}, 0},    /* with shift */
      {{47, 55, 0}, 1},     /* with "a": outside the group */
      {{47, 55, 100}, 1},   /* outside the group */
      {{47}, 0},            {{55}, 0}, {{}, 0},
      {{47, 55, 32}, 0},    /* "u" is in the group */
  };
  for (const Case &c : cases) {
    g_down = c.down;
    EXPECT_EQ(CmdPeriodDown(), c.expect) << c.down.size();
  }
}

TEST_F(Keys, ModifierMasks) {
  g_down = {55, 58};
  // Each modifier key has its own bit: 55 gives 256, 56 gives 512, 57 gives 1024, 58 gives 2048
  // and 59 gives 4096. Here 256 + 2048 = 2304.
  EXPECT_EQ(CurrentOptionKeysDown(), 2304);
  EXPECT_EQ(CmdKeyDown(), 256);
  EXPECT_EQ(OptionKeyDown(), 2048);
  EXPECT_EQ(ShiftKeyDown(), 0);
  EXPECT_EQ(IsKeyDown(58), 1);
  EXPECT_EQ(IsKeyDown(57), 0);
  g_down = {56, 57, 59};
  EXPECT_EQ(CurrentOptionKeysDown(), 512 + 1024 + 4096);
  EXPECT_EQ(AlphaLockDown(), 1024);
  EXPECT_EQ(CtrlKeyDown(), 4096);
  EXPECT_EQ(AnyKeyDown(), 1);
  g_down = {};
  EXPECT_EQ(AnyKeyDown(), 0);
  /* "portenforce" reports the same four */
  g_down = {55, 59};
  ConsoleCapture cap;
  object_method_long(gensym("zek")->s_thing, gensym("portenforce"), 0, nullptr);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"cmd 256 shift 0 option 0 ctrl 4096"}));
}

long g_tick;
long fake_tick() { return g_tick; }

// The answer is the clock when it is ahead of the last number given, otherwise that number plus
// one: after 5000 a clock at 10 gives 5001. The first value is not checked, and the 5000 holds
// only if no earlier call has got that far.
TEST(UniqueTicks, StrictlyIncreasing) {
  zek_ticksource_set(fake_tick);
  g_tick = 1000;
  uint32_t a = UniqueTickCount(), b = UniqueTickCount(), c = UniqueTickCount();
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
  g_tick = 5000;
  EXPECT_EQ(UniqueTickCount(), 5000u);
  g_tick = 10; /* a clock going back still gives the next number */
  EXPECT_EQ(UniqueTickCount(), 5001u);
  zek_ticksource_set(nullptr);
}

TEST(LegacyCalls, CursorAndDrawingLines) {
  zek_kernel_init();
  ConsoleCapture cap;
  // Some of these calls post nothing: the five codes and nocursor together give only four lines.
  for (short s : {0, 1, 5, 10, 11}) wind_setcursor(s);
  nocursor();
  plug_setloopfun();
  drawstr();
  inspector_open(nullptr);
  hilite_clearall();
  std::vector<std::string> want = {"arrowcursor: not supported",       "crosscursor: not supported",
                                   "diaggrowcursor: not supported",    "nocursor: not supported",
                                   "plug_setloopfun: no longer supported in zek 5.",
                                   "drawstr: no longer supported",     "inspector_open() no longer supported"};
  std::vector<std::string> texts;
  for (const PostedLine &l : cap.lines()) texts.push_back(l.text);
  EXPECT_EQ(texts, want);
  EXPECT_EQ(cap.lines()[0].kind, cap.lines()[4].kind);
  EXPECT_NE(cap.lines()[0].kind, cap.lines()[6].kind); /* an ordinary line */
  ToggleMenuBar(0);
  EXPECT_EQ(zek_menubar_isvisible(), 0);
  // The argument sets the state and does not flip it, so a second 0 changes nothing.
  ToggleMenuBar(0);
  EXPECT_EQ(zek_menubar_isvisible(), 0);
  ToggleMenuBar(1);
  EXPECT_EQ(zek_menubar_isvisible(), 1);
}

/* ---- feeding the key boxes ---------------------------------------------------- */

std::vector<std::string> g_log;
std::vector<long> g_heard;
// Its bare address is stored where a symbol normally holds an object, so teardown must clear that
// symbol.
long listener(long key, long, long, long) {
  g_heard.push_back(key);
  return 0;
}

struct KeyFeed : ::testing::Test {
  Recorder *outs[4] = {};
  t_object *box = nullptr;
  void SetUp() override {
    zek_kernel_init();
    box = (t_object *)key_new();
    // The outlets are shared by all key boxes, and the test expects them to exist once a box has
    // been made.
    t_outlet *shared[4] = {g_key_keyout, g_key_codeout, g_key_modout, g_key_picodeout};
    const char *names[4] = {"key", "code", "mod", "portable"};
    for (int i = 0; i < 4; i++) {
      ASSERT_NE(shared[i], nullptr);
      outs[i] = recorder_new(&g_log);
      outlet_add(shared[i], (t_object *)outs[i]);
      (void)names;
    }
    g_log.clear();
  }
  void TearDown() override {
    t_outlet *shared[4] = {g_key_keyout, g_key_codeout, g_key_modout, g_key_picodeout};
    for (int i = 0; i < 4; i++) {
      // Each recorder is taken off its outlet before it is freed, so that no outlet keeps a freed
      // receiver.
      outlet_rm(shared[i], (t_object *)outs[i]);
      object_free(outs[i]);
    }
    object_free(box);
    gensym("##keylistener##")->s_thing = nullptr;
  }
};

// Values leave in the order portable code, modifiers, key code, key. Modifiers are sent times 256:
// 2 | 8 is 10 and gives 2560. In the third case the 256 bit is dropped, so 4 + 16 = 20 gives 5120.
// A key of 0 or a code of -1 skips its outlet, and the 512 bit silences all four, though the call
// still answers 1.
TEST_F(KeyFeed, RightToLeftWithSkips) {
  struct Case {
    long key, code, mods;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {97, 0, 2 | 8, {"int 65", "int 2560", "int 0", "int 97"}},
      {97, -1, 1, {"int 65", "int 256", "int 97"}},
      {0, 12, 4 | 256 | 16, {"int 65", "int 5120", "int 12"}},
      {97, 0, 512, {}},
  };
  for (const Case &c : cases) {
    g_log.clear();
    EXPECT_EQ(zek_unicodekeydown(c.key, c.code, c.mods, 65), 1);
    EXPECT_EQ(g_log, c.log) << c.key << " " << c.code << " " << c.mods;
  }
}

TEST_F(KeyFeed, ListenerFirstAndPluginKeys) {
  gensym("##keylistener##")->s_thing = (t_object *)(void *)&listener;
  g_heard.clear();
  zek_unicodekeydown(98, 11, 0, 66);
  EXPECT_EQ(g_heard, (std::vector<long>{98}));
  EXPECT_EQ(g_log.size(), 4u);
  g_log.clear();
  // 0x161 comes out as 97, its low byte. The modifiers pass unscaled, and the portable outlet
  // stays silent.
  EXPECT_EQ(plug_dokey(0x161, 0, 2304), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"int 2304", "int 255", "int 97"}));
}

}  // namespace
