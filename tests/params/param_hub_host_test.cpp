/* The hub's host protocol through a fake bridge: ramps in samples on the
   simulated clock, the 32-byte record of a user edit and the full-buffer
   line, the queries by index with their neutral answers, remotes sorted by
   unsigned "lastindex", file references, device and automation state, and
   the device hooks of an owner. */
#include <algorithm>
#include <cstring>

#include "tests/support/console_capture.h"
#include "tests/support/hub_fixture.h"

namespace {

// Each test makes parameters, calls ready() to collect them into a table and make that table
// current, and then plays the host with messages to the hub or param_hub_ calls. Indexes are
// places in the current table, so ready() comes before calls that use one. Effects are read in the
// parameter's record, in the owner box, and in what the fake bridge keeps: the device's text log
// and the records written to its buffer. The last fixture runs the hub with no bridge installed,
// to show the hooks' behaviour without a device.
t_symbol *S(const char *s) { return gensym(s); }

// Gives the first atom of the box's stored list when it is a symbol, and the empty text otherwise.
std::string b_sym(ParamBox *b) {
  return b->blobcount > 0 && atom_gettype(b->blob) == ATOM_SYMBOL ? atom_getsym(b->blob)->s_name : "";
}

class HubHost : public HubTest {
 protected:
  void SetUp() override {
    HubTest::SetUp();
    // Follows the base set-up, which makes the patcher the bridge is installed in.
    bridge = hostbridge_install(patcher, 16);
  }
  // The queue is emptied while hub and bridge both exist. The patcher goes before the bridge, so
  // whatever it holds can still reach the device as it is freed. The pointer is null when a test
  // has given the patcher away, and is nulled here so the base class does not free it again.
  void TearDown() override {
    run_queue();
    if (patcher) object_free(patcher);
    patcher = nullptr;
    hostbridge_free(bridge);
    HubTest::TearDown();
  }
  std::vector<std::string> &log() { return *bridge.device->log; }
  // Matches a whole line, not a part of one.
  bool logged(const std::string &line) { return std::find(log().begin(), log().end(), line) != log().end(); }
  // Gathering builds a new table and the swap makes it current. The queue then runs the work this
  // deferred, such as asking the device for each automation state.
  void ready() {
    gather();
    swap();
    run_queue();
  }
  HostBridge bridge;
};

TEST_F(HubHost, RampOfSamplesReachesItsTargetAndNeverPassesIt) {
  tick_at(0);
  ParamBox *b = param("cutoff");
  // With the rate limit at 0, each tick of the ramp can get through to the value.
  object_attr_setfloat(b, S("_parameter_tempogate"), 0);
  ready();
  ASSERT_EQ(param_hub_setsr(hub(), 44100), 0);
  EXPECT_FLOAT_EQ(h()->sample_rate, 44100.f);
  tick_at(100);
  // From 0 to 100 in 441 samples at 44100 per second is 10 a millisecond, so the value is 50 at +5
  // ms and 100 at +10 ms.
  param_hub_setautomationvalue(hub(), 0, 100, 0, 441, 0);
  t_param_object *r = rec(b);
  EXPECT_NEAR(r->automation.remaining, 10.0, 1e-9) << "441 samples at 44.1 kHz last 10 ms";
  double seen = 0;
  for (double t : {100.0, 105.0, 110.0}) {
    tick_at(t);
    param_hub_tick(hub());
    seen = std::max(seen, r->parameter_lval);
    EXPECT_LE(r->parameter_lval, 100 + 1e-9) << "at +" << t - 100;
    if (t == 105.0) EXPECT_NEAR(r->parameter_lval, 50, 1e-6);
  }
  EXPECT_NEAR(r->parameter_lval, 100, 1e-9);
  EXPECT_NEAR(b->value, 100, 1e-4) << "the owner heard the end of the ramp";
  // A tick well after the end must leave the value on its target.
  tick_at(130);
  param_hub_tick(hub());
  EXPECT_NEAR(r->parameter_lval, 100, 1e-9);

  /* no ramp: at once; the same value again: no slope */
  param_hub_setautomationvalue(hub(), 0, 20, 0, 0, 0);
  EXPECT_EQ(r->parameter_lval, 20);
  // The target is the current value 20, so the slope is 0 although a length of 441 samples is
  // given.
  param_hub_setautomationvalue(hub(), 0, 20, 0, 441, 0);
  EXPECT_EQ(r->automation.slope, 0);
  /* the value is clipped and stepped before it ramps */
  param_hub_setautomationvalue(hub(), 0, 500, 0, 0, 0);
  // 500 is cut to the top of the range, 127.
  EXPECT_EQ(r->parameter_lval, 127);
}

TEST_F(HubHost, ModulationRampsBesideAutomationAndRestoreDropsIt) {
  tick_at(0);
  ParamBox *b = param("mod");
  object_attr_setfloat(b, S("_parameter_tempogate"), 0);
  // Mode 4 adds the modulation to the automated value: 50 + 10 = 60.
  object_attr_setlong(b, S("_parameter_modmode"), 4);
  ready();
  param_hub_setautomationvalue(hub(), 0, 50, 0, 0, 0);
  param_hub_setmodulationvalue(hub(), 0, 10, 0, 0, 0);
  EXPECT_EQ(rec(b)->parameter_lval, 60) << "Absolute adds the modulation";
  // The 30 sent between "beginrestore" and "endrestore" is ignored, so the modulation stays at the
  // earlier 10.
  object_method(hub(), S("beginrestore"));
  param_hub_setmodulationvalue(hub(), 0, 30, 0, 0, 0);
  EXPECT_EQ(rec(b)->modulation.value, 10) << "dropped while restoring";
  object_method(hub(), S("endrestore"));
}

TEST_F(HubHost, UserEditWritesOneRecordForTheHost) {
  tick_at(0);
  // A first parameter takes index 0, so the edited one has index 1 and a record with its index
  // left at zero would fail.
  param("a");
  ParamBox *b = param("b");
  ready();
  bridge.audio->stamp = 1234.5;
  object_attr_setfloat(b, S("valueof"), 64);
  ASSERT_EQ(bridge.buffer->records->size(), 1u);
  // Layout of the record: bytes 0 to 7 the time stamp as a double, 8 to 11 the index as a 32-bit
  // integer, 12 to 15 the value as a float, 16 to 31 zero. The fields are copied out with memcpy,
  // which needs no alignment.
  const uint8_t *bytes = (*bridge.buffer->records)[0].data();
  double stamp;
  int32_t index;
  float value;
  memcpy(&stamp, bytes, 8);
  memcpy(&index, bytes + 8, 4);
  memcpy(&value, bytes + 12, 4);
  EXPECT_EQ(stamp, 1234.5);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(value, 64.f);
  for (int i = 16; i < 32; i++) EXPECT_EQ(bytes[i], 0) << "byte " << i;

  /* a restore sets values without telling the host */
  t_dictionary *d = dictionary_new();
  dictionary_appendfloat(d, S("b"), 10);
  object_method(hub(), S("restoreparamsfromdictionary"), d);
  object_free(d);
  EXPECT_EQ(b->value, 10);
  EXPECT_EQ(bridge.buffer->records->size(), 1u);

  /* a full buffer keeps the value and says so */
  bridge.buffer->capacity = 1;
  // The clock moves on so that the rate limit does not hold this edit back.
  tick_at(50);
  testing::internal::CaptureStdout();
  object_attr_setfloat(b, S("valueof"), 70);
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("create_param_automation: parambuffer is full!\n"), std::string::npos);
  EXPECT_EQ(b->value, 70);
  EXPECT_EQ(bridge.buffer->records->size(), 1u);
}

TEST_F(HubHost, QueriesByIndexAndTheirNeutralAnswers) {
  ParamBox *f = param("freq");
  object_attr_setsym(f, S("_parameter_shortname"), S("fr"));
  object_attr_setlong(f, S("_parameter_modmode"), 2);
  t_atom range[2];
  atom_setfloat(range, 20);
  atom_setfloat(range + 1, 2000);
  object_attr_setvalueof(f, S("_parameter_range"), 2, range);
  ParamBox *add = param("iadd", 1, 0, 1), *abs = param("iabs", 2, 0, 1);
  // The host is answered 0 for mode 3 on this parameter of type 1, while the modes 2 and 4 of the
  // other two come back as set.
  object_attr_setlong(add, S("_parameter_modmode"), 3);
  object_attr_setlong(abs, S("_parameter_modmode"), 4);
  object_attr_setlong(f, S("_parameter_unitstyle"), 3);
  ready();
  // The order of the table fixes the indexes used below: 0, 1 and 2.
  ASSERT_EQ(table(), "freq iadd iabs");
  const char *text = nullptr;
  // Success is a null return; the answer itself comes through the pointer.
  EXPECT_EQ(object_method(hub(), S("getparamname"), 0L, &text), nullptr);
  EXPECT_STREQ(text, "freq");
  object_method(hub(), S("getparamshortname"), 0L, &text);
  EXPECT_STREQ(text, "fr");
  // Starting from -2, which is not an expected answer, shows that the outputs really are written.
  int type = -2, mode = -2;
  object_method(hub(), S("getparamtype"), 1L, &type);
  EXPECT_EQ(type, 1);
  float lo = 0, hi = 0;
  object_method(hub(), S("getparamvaluerange"), 0L, &lo, &hi);
  EXPECT_EQ(lo, 20.f);
  EXPECT_EQ(hi, 2000.f);
  struct ModCase {
    long index;
    int mode;
  } const mods[] = {{0, 2}, {1, 0}, {2, 4}};
  for (const ModCase &c : mods) {
    object_method(hub(), S("getparammodmode"), c.index, &mode);
    EXPECT_EQ(mode, c.mode) << c.index;
  }
  float value = -1;
  int flag = 0;
  object_method(hub(), S("getparamdefault"), 0L, &value, &flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(value, (float)rec(f)->parameter_lval);
  // With unit style 3, 1500 is shown in kilohertz with two decimals.
  EXPECT_EQ(param_hub_getparamvaluestring(hub(), 0, 1500, &text), 0);
  EXPECT_STREQ(text, "1.50 kHz");

  /* bad indexes: -1 and neutral outputs */
  for (long bad : {-1L, 3L, 100L}) {
    // Preset so that the null written for a bad index can be seen. With three parameters, 3 is the
    // first index past the end.
    text = "x";
    EXPECT_EQ(object_method(hub(), S("getparamname"), bad, &text), (void *)-1) << bad;
    EXPECT_EQ(text, nullptr);
    type = 5;
    EXPECT_EQ(object_method(hub(), S("getparamtype"), bad, &type), (void *)-1);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(param_hub_getparamvaluestring(hub(), bad, 1, &text), -1);
    // The value text falls back to an empty string, whereas the name falls back to null.
    EXPECT_STREQ(text, "");
    EXPECT_EQ(object_method(hub(), S("paramautomationstate"), bad, 1L, 1L), nullptr) << "setters answer 0";
  }
  // The first number is a set of bits and the second switches them on or off: 6 on gives 4 + 2,
  // then 2 off leaves 4.
  object_method(hub(), S("paramautomationstate"), 0L, 6L, 1L);
  object_method(hub(), S("paramautomationstate"), 0L, 2L, 0L);
  EXPECT_EQ(rec(f)->parameter_automation_state, 4);
  // Kind 1 sets the MIDI text, a null text for kind 2 leaves the key text empty, and the unknown
  // kind 9 changes none of the three.
  object_method(hub(), S("assignment_changed"), 0L, 1L, "CC 7");
  object_method(hub(), S("assignment_changed"), 0L, 2L, nullptr);
  object_method(hub(), S("assignment_changed"), 0L, 9L, "nobody");
  EXPECT_EQ(rec(f)->parameter_assignment_text_midi, S("CC 7"));
  EXPECT_EQ(rec(f)->parameter_assignment_text_key, S(""));
  EXPECT_EQ(rec(f)->parameter_assignment_text_macro, S(""));
}

TEST_F(HubHost, RemotesSortByUnsignedLastIndexAndAFreedOneLeavesAHole) {
  // Made in the order 2, -1, 0 so that the result cannot come from creation order. As an unsigned
  // number -1 is the largest, which gives the order 0, 2, -1.
  HbRemote *two = hostbridge_remote(patcher, patcher, 2);
  HbRemote *neg = hostbridge_remote(patcher, patcher, -1);
  HbRemote *zero = hostbridge_remote(patcher, patcher, 0);
  long n = -1;
  object_method(hub(), S("getremotecount"), &n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(zero->index, 0);
  EXPECT_EQ(two->index, 1);
  EXPECT_EQ(neg->index, 2) << "a negative lastindex sorts last";
  long at = -2;
  object_method(hub(), S("getremoteindex"), neg, &at);
  EXPECT_EQ(at, 2);
  object_method(hub(), S("getremoteindex"), nullptr, &at);
  EXPECT_EQ(at, -1);
  // Freeing the middle remote empties slot 1 and moves no other, so the indexes already handed out
  // stay right. Resending must step over the null slot.
  hostbridge_remote_free(patcher, two);
  EXPECT_EQ(h()->current.load()->remotes[1], nullptr);
  object_method(hub(), S("resendremotes"));
  EXPECT_EQ(zero->relinks, 1);
  EXPECT_EQ(neg->relinks, 1);
  hostbridge_remote_free(patcher, zero);
  hostbridge_remote_free(patcher, neg);
}

TEST_F(HubHost, FileReferencesOpenClearAndReportToTheDevice) {
  ParamBox *file = param("sample", 0, 0, 4);
  ready();
  long n = -1;
  object_method(hub(), S("getfilerefcount"), &n);
  EXPECT_EQ(n, 1);
  const char *text = nullptr;
  object_method(hub(), S("getfilerefname"), 0L, &text);
  EXPECT_STREQ(text, "sample");
  // Past the end this query returns 0, unlike the parameter queries, which return -1.
  EXPECT_EQ(object_method(hub(), S("getfilerefname"), 5L, &text), nullptr);
  EXPECT_STREQ(text, "") << "past the end: the empty text and 0";
  // The arguments are the parameter's long name, the file's display name, a folder text and the
  // full path. The path goes to the record and on to the owner box.
  object_method(hub(), S("openfileref"), "sample", "kick.wav", "drums", "/snd/drums/kick.wav");
  t_param_object *r = rec(file);
  EXPECT_EQ(r->parameter_fileref_path, S("/snd/drums/kick.wav"));
  EXPECT_EQ(r->parameter_fileref_displayname, S("kick.wav"));
  EXPECT_EQ(b_sym(file), "/snd/drums/kick.wav");
  object_method(hub(), S("clearfileref"), "sample");
  EXPECT_EQ(r->parameter_fileref_path, S(""));
  // A change made on the record itself, not by the host, is the one that must be reported to the
  // device.
  object_attr_setsym(r, S("parameter_fileref_path"), S("/snd/snare.wav"));
  EXPECT_TRUE(logged("fileref_changed sample /snd/snare.wav"));
}

TEST_F(HubHost, DeviceAndAutomationStateComeFromTheDevice) {
  // Set before ready(), because the device is asked for its states during that call.
  bridge.device->parameter_state = 5;
  ParamBox *a = param("a"), *b = param("b");
  ready();
  EXPECT_TRUE(logged("getparameterstate 0"));
  EXPECT_TRUE(logged("getparameterstate 1"));
  EXPECT_EQ(rec(a)->parameter_automation_state, 5);
  // The states are asked for again only with a new table, hence the second gather and swap. The
  // non-long answer gives 0, not the 5 from before.
  bridge.device->state_is_long = false;
  gather();
  swap();
  run_queue();
  EXPECT_EQ(rec(b)->parameter_automation_state, 0) << "an answer that is not a long";

  // Bits again: 3 on and then 1 off leaves 2 in the hub.
  object_method(hub(), S("devicestate"), 3L, 1L);
  object_method(hub(), S("devicestate"), 1L, 0L);
  EXPECT_EQ(h()->device_state, 2);
  // When the device can answer, its own 7 is given, not the 2 the hub stored.
  bridge.device->device_state = 7;
  EXPECT_EQ((long)(t_ptr_int)object_method(hub(), S("getdevicestate")), 7);
}

/* Mended: the gathering tested possibly freed objects by their magic word. */
TEST_F(HubHost, AutomationStateStopsWhenTheDeviceFreesThePatcher) {
  param("a");
  param("b");
  param("c");
  // ready() is not used here: the queue must wait until the device has been told to free the
  // patcher at the first question.
  gather();
  swap();
  bridge.device->free_on_state = patcher;
  // The device frees the patcher, so the fixture gives up its pointer and TearDown does not free
  // it again.
  patcher = nullptr;
  run_queue();
  EXPECT_EQ(std::count_if(log().begin(), log().end(),
                          [](const std::string &l) { return l.rfind("getparameterstate", 0) == 0; }),
            1)
      << "no record of a freed hub is asked for";
}

TEST_F(HubHost, OwnerHooksReachTheDevice) {
  // The second parameter is stored only, so it gets no index.
  ParamBox *a = param("a"), *s = param("s", 0, 1);
  ready();
  EXPECT_TRUE(object_parameter_is_plugged((t_object *)a));
  object_parameter_gesture_begin((t_object *)a);
  object_parameter_gesture_end((t_object *)a);
  EXPECT_TRUE(logged("begingesture"));
  EXPECT_TRUE(logged("endgesture"));
  bridge.device->menu_items = 2;
  t_symbol *names[256] = {};
  long values[256] = {}, count = -1;
  char checks[256] = {};
  object_parameter_getcontextmenuitems((t_object *)a, &count, names, values, checks);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(names[1], S("item1"));
  EXPECT_TRUE(logged("contextmenu_items 0"));
  // Reset to -1 so that the 0 below is known to have been written by the call.
  count = -1;
  object_parameter_getcontextmenuitems((t_object *)s, &count, names, values, checks);
  EXPECT_EQ(count, 0) << "a parameter without index gives no items";
  object_parameter_contextaction((t_object *)a, 1);
  EXPECT_TRUE(logged("contextmenu_action 0 1"));
  // Reading the attribute asks the device, so the 3 appears without being set on the record.
  bridge.device->learning_mode = 3;
  EXPECT_EQ(object_attr_getlong(rec(a), S("parameter_learning_mode")), 3);
}

TEST_F(HubHost, StoredOnlyChangeTellsTheDeviceButNotWhileRestoring) {
  tick_at(0);
  ParamBox *s = param("s", 0, 1);
  ParamBox *a = param("a");
  ready();
  log().clear();
  t_atom v;
  atom_setfloat(&v, 3);
  object_parameter_value_setvalueof((t_object *)a, 1, &v, 1);
  // Each change gets a later time than the one before, clear of the rate limit.
  tick_at(10);
  object_parameter_value_setvalueof((t_object *)s, 1, &v, 1);
  run_queue();
  EXPECT_EQ(std::count(log().begin(), log().end(), "blob_changed"), 1) << "the automated one says nothing";
  log().clear();
  object_method(hub(), S("beginrestore"));
  tick_at(20);
  atom_setfloat(&v, 4);
  object_parameter_value_setvalueof((t_object *)s, 1, &v, 1);
  object_method(hub(), S("endrestore"));
  // The queue runs only after "endrestore", so the restore must be taken into account when the
  // value changes, not when the queue runs.
  run_queue();
  EXPECT_FALSE(logged("blob_changed"));
}

}  // namespace

// The same hub without a bridge, so each hook must cope with finding no device.
class HubAlone : public HubTest {};

TEST_F(HubAlone, WithoutAPlugDeviceTheHooksDoNothing) {
  ParamBox *a = param("a");
  gather();
  swap();
  EXPECT_FALSE(object_parameter_is_plugged((t_object *)a));
  // A non-null marker that is never followed; it shows that the call writes null instead of
  // leaving the output alone.
  t_object *d = (t_object *)1;
  object_parameter_getplugdevice((t_object *)a, &d);
  EXPECT_EQ(d, nullptr);
  object_parameter_gesture_begin((t_object *)a);
  long count = -1;
  t_symbol *names[256];
  long values[256];
  char checks[256];
  object_parameter_getcontextmenuitems((t_object *)a, &count, names, values, checks);
  EXPECT_EQ(count, 0);
  // With no device to ask, the state must keep this value instead of being reset to 0.
  rec(a)->parameter_automation_state = 9;
  param_object_get_automation_state(rec(a));
  EXPECT_EQ(rec(a)->parameter_automation_state, 9);
}
