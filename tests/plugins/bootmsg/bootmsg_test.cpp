/* bootmsg: what is stored from the arguments and "set", load-time output
   and its suppression by command+shift, and the deferred send. */
#include <string>
#include <vector>

#include "app/keys.h"
#include "tests/support/box_fixture.h"
#include "tests/plugins/plugin_fixture.h"

using boxtest::Box;
using boxtest::Case;

/* The shell's key map, as a test sets it: command is key 55, shift 56. */
static bool g_cmd, g_shift;
// One bit per key: key 55 is bit 7 of byte 6, key 56 is bit 0 of byte 7. The map is cleared first,
// so keys not set here read as up.
static void test_keys(unsigned char map[16]) {
  for (int i = 0; i < 16; i++) map[i] = 0;
  if (g_cmd) map[55 / 8] |= (unsigned char)(1 << (55 % 8));
  if (g_shift) map[56 / 8] |= (unsigned char)(1 << (56 % 8));
}

namespace {

// Each row gives the box text, the messages sent to it, and the expected output as outlet number
// and message. A bang does not use up the stored message, so "foo 1" comes out twice. "set"
// replaces it, and a bare "set" brings back the plain bang.
const Case kCases[] = {
    {"bootmsg", "bang", "0:bang"},
    {"bootmsg 5", "bang", "0:int 5"},
    {"bootmsg 2.5", "bang", "0:float 2.5"},
    {"bootmsg 1 2 3", "bang", "0:list 1 2 3"},
    {"bootmsg foo 1", "bang; bang", "0:foo 1; 0:foo 1"},
    {"bootmsg int 2.7", "bang", "0:int 2"},
    {"bootmsg float 3", "bang", "0:float 3"},
    {"bootmsg bang 1 2", "bang", "0:bang"},
    {"bootmsg foo @defer 0", "bang", "0:foo"},
    {"bootmsg", "set 4; bang; set a b; bang; set; bang", "0:int 4; 0:a b; 0:bang"},
};

TEST(Bootmsg, TableOfStoredMessages) {
  // A fatal failure inside load_all would only leave that function; the wrapper makes it end the
  // test as well.
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  boxtest::run_cases(kCases, std::size(kCases));
}

TEST(Bootmsg, BadArgumentsPostTheirLines) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  struct Posting {
    const char *box;
    const char *line;
  };
  const Posting kPostings[] = {
      {"bootmsg int 2.7", "int message needs integer argument. setting to 2"},
      {"bootmsg int", "int message needs integer argument. setting to 0"},
      {"bootmsg int 1 2", "ignoring extra arguments to int message"},
      {"bootmsg float foo", "float message needs floating-point argument. setting to 0.000000"},
      {"bootmsg bang 1 2", "ignoring extra arguments to bang message"},
  };
  for (const Posting &p : kPostings) {
    // Must exist before the box, because the lines are posted while the arguments are read.
    ConsoleCapture console;
    Box b(p.box);
    std::vector<std::string> t = console.texts();
    ASSERT_EQ(t.size(), 1u) << p.box;
    // A substring is looked for, so text around the expected line does not matter.
    EXPECT_NE(t[0].find(p.line), std::string::npos) << t[0];
  }
}

TEST(Bootmsg, KeepsAtMost256Atoms) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  // One selector and 300 numbers. The limit does not count the selector: "foo" comes back followed
  // by 0 to 255.
  std::vector<t_atom> av(301);
  atom_setsym(&av[0], gensym("foo"));
  for (int i = 0; i < 300; i++) atom_setlong(&av[(size_t)i + 1], i);
  t_object *x = (t_object *)object_new_typed(gensym("box"), gensym("bootmsg"), 301, av.data());
  ASSERT_TRUE(x);
  boxtest::Recorder *r = boxtest::recorder_new(0);
  outlet_add(outlet_nth(x, 0), &r->ob);
  boxtest::log().clear();
  object_method(x, gensym("bang"));
  std::string want = "0:foo";
  for (int i = 0; i < 256; i++) want += " " + std::to_string(i);
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{want}));
  // The box goes before the recorder, so its outlet never points at a freed object.
  freeobject(x);
  freeobject(r);
}

TEST(Bootmsg, LoadbangUnlessCommandAndShiftAreHeld) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  Box b("bootmsg 9");
  // The key source is global; it is set back to null after the loop so that later tests do not
  // read these keys.
  zek_keymap_setsource(test_keys);
  struct Keys {
    bool cmd, shift;
    bool sends;
  };
  // Either key alone still sends; only both together suppress the output.
  for (Keys k : {Keys{false, false, true}, Keys{true, false, true}, Keys{false, true, true},
                 Keys{true, true, false}}) {
    g_cmd = k.cmd;
    g_shift = k.shift;
    boxtest::log().clear();
    object_method(b.x, gensym("loadbang"));
    EXPECT_EQ(boxtest::log().size(), k.sends ? 1u : 0u) << k.cmd << " " << k.shift;
  }
  g_cmd = g_shift = false;
  zek_keymap_setsource(nullptr);
  boxtest::log().clear();
  // A double click sends the stored message without a load.
  object_method(b.x, gensym("dblclick"));
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{"0:int 9"}));
}

/* The load-time output as a patcher delivers it, and its suppression. */
TEST(Bootmsg, SendsWhenItsPatcherHasLoaded) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  zek_keymap_setsource(test_keys);
  for (bool held : {false, true}) {
    // Both keys take the same value, so the second round is the suppressed one.
    g_cmd = g_shift = held;
    t_object *p = test_patcher();
    t_object *box = newobject_fromboxtext(p, "bootmsg 5");
    ASSERT_TRUE(box);
    t_object *x = jbox_get_object(box);
    ASSERT_STREQ(object_classname(x)->s_name, "bootmsg");
    boxtest::Recorder *r = boxtest::recorder_new(0);
    outlet_add(outlet_nth(x, 0), &r->ob);
    boxtest::log().clear();
    // Goes through the whole patcher, where the test before called the object's own loadbang
    // method.
    loadbang_patcher(p);
    EXPECT_EQ(boxtest::log(), held ? std::vector<std::string>{} : std::vector<std::string>{"0:int 5"});
    // The recorder is disconnected before the patcher frees the box, and is then freed separately
    // because the patcher does not hold it.
    outlet_rm(outlet_nth(x, 0), &r->ob);
    object_free(p);
    freeobject(r);
  }
  g_cmd = g_shift = false;
  zek_keymap_setsource(nullptr);
}

// Only leaves a mark in the shared log, so that its place relative to the box's output can be read
// off.
void *queued_first(void *, t_symbol *, short, t_atom *) {
  boxtest::log().push_back("queued");
  return nullptr;
}

TEST(Bootmsg, DeferredSendWaitsBehindQueuedCalls) {
  ASSERT_NO_FATAL_FAILURE(plugtest::load_all());
  Box b("bootmsg hello @defer 1");
  boxtest::log().clear();
  // Queued before the bang is sent, so it has to run first. With @defer 1 the bang sends nothing
  // by itself; both entries appear, in this order, once the queue is run.
  defer_low(nullptr, (method)queued_first, nullptr, 0, nullptr);
  b.send("bang");
  EXPECT_TRUE(boxtest::log().empty());
  sched_dequeue();
  EXPECT_EQ(boxtest::log(), (std::vector<std::string>{"queued", "0:hello"}));
  EXPECT_EQ(b.assist(2, 0), "Message Output When Patcher Is Laoded");
}

}  // namespace
