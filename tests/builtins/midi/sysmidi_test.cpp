/* The MIDI system: ports and their letters and offsets, the lookups, the
   messages of "#SM" and their errors, the port listing, preference lines
   and what answers without an instance. */
#include "app/sysmenu_internal.h"
#include "tests/builtins/midi/midi_fixture.h"

using miditest::MidiTest;
using miditest::sm_send;

namespace {

// Without an instance the queries still answer: one port and 16 channels each way, while the
// lookups give 0, -1 or nullptr.
TEST(SysmidiNoInstance, AnswersForNoMidiSystem) {
  zek_kernel_init();
  sysmidi_reset();
  EXPECT_EQ(sysmidi_numinports(), 1);
  EXPECT_EQ(sysmidi_numoutports(), 1);
  EXPECT_EQ(sysmidi_inchans(), 16);
  EXPECT_EQ(sysmidi_outchans(), 16);
  EXPECT_EQ(sysmidi_usingdriver(), 0);
  // Both start at 9, a value no answer uses, so the zeros checked below must have been written by
  // the failing call.
  long abbrev = 9, found = 9;
  EXPECT_EQ(sysmidi_parseport(gensym("a"), 1, &abbrev, &found), 0);
  EXPECT_EQ(abbrev, 0);
  EXPECT_EQ(found, 0);
  t_midiportinfo *p = nullptr;
  EXPECT_EQ(sysmidi_rcvpacket(&p, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(sysmidi_data1toport(0, 1), nullptr);
}

TEST(SysmidiNoDriver, StartsWithoutDriversAndSaysSo) {
  // Capture has to begin before the start, since the line looked for is posted while the system
  // comes up.
  ConsoleCapture cap;
  miditest::start(0);
  EXPECT_EQ(sysmidi_usingdriver(), 0);
  EXPECT_NE(sysmidi_getinstance(), nullptr);
  // An instance without a driver counts 0 ports and 0 channels, unlike the 1 and 16 given when
  // there is no instance.
  EXPECT_EQ(sysmidi_numinports(), 0);
  EXPECT_EQ(sysmidi_inchans(), 0);
  bool said = false;
  for (const PostedLine &l : cap.lines())
    if (l.kind == 1 && l.text == "No midi driver folder or default driver") said = true;
  EXPECT_TRUE(said);
  miditest::stop();
}

// Each list is lettered and offset on its own. The first port gets abbreviation 1 (the letter a)
// and offset 0, the second 2 and 16, because a port spans 16 channels; two inputs therefore make
// 32.
TEST_F(MidiTest, AutosetupNumbersEachListFromA) {
  for (short in = 0; in < 2; in++) {
    ASSERT_EQ(in ? sysmidi_numinports() : sysmidi_numoutports(), 2);
    // The last argument of these calls picks the list: 1 for inputs, 0 for outputs.
    t_midiportinfo *a = sysmidi_indextoport(0, in), *b = sysmidi_indextoport(1, in);
    EXPECT_EQ(a->p_abbrev, 1);
    EXPECT_EQ(a->p_offset, 0);
    EXPECT_EQ(b->p_abbrev, 2);
    EXPECT_EQ(b->p_offset, 16);
    EXPECT_EQ(a->p_parse.p_minus1, -1);
  }
  EXPECT_EQ(sysmidi_inchans(), 32);
  EXPECT_EQ(sysmidi_usingdriver(), 1);
  /* ids are unique across both lists, from 1 */
  EXPECT_EQ(sysmidi_indextoport(0, 1)->p_id, 1);
  // The inputs hold ids 1 and 2, so the outputs continue with 3 and 4.
  EXPECT_EQ(sysmidi_indextoport(1, 0)->p_id, 4);
}

// The result is a port id, and the two out values tell how it was reached. "loop2" matches a name,
// "b" the letter of abbreviation 2. Without a match the id is still 1, that of the first port,
// just as for "a"; only abbrev and found, both 0, tell the two apart.
TEST_F(MidiTest, ParsePortByNameLetterOrFirst) {
  struct Case {
    const char *name;
    long id, abbrev, found;
  };
  const Case cases[] = {{"loop2", 2, 2, 1}, {"b", 2, 2, 1}, {"a", 1, 1, 1}, {"xyz", 1, 0, 0}, {"z", 1, 0, 0}};
  for (const Case &c : cases) {
    long abbrev = -1, found = -1;
    EXPECT_EQ(sysmidi_parseport(gensym(c.name), 1, &abbrev, &found), c.id) << c.name;
    EXPECT_EQ(abbrev, c.abbrev) << c.name;
    EXPECT_EQ(found, c.found) << c.name;
  }
}

// A miss is told by the return type: 0 for an id, nullptr for a port or name, -1 for an index.
TEST_F(MidiTest, LookupsFindTheFirstMatch) {
  t_midiportinfo *b = sysmidi_indextoport(1, 1);
  EXPECT_EQ(sysmidi_idtoport(2, 1), b);
  EXPECT_EQ(sysmidi_abbrevtoport(2, 1), b);
  EXPECT_EQ(sysmidi_abbrevtoid(2, 1), 2);
  EXPECT_EQ(sysmidi_abbrevtoid(5, 1), 0);
  EXPECT_EQ(sysmidi_offsettoport(16, 1), b);
  EXPECT_EQ(sysmidi_offsettoport(32, 1), nullptr);
  EXPECT_EQ(sysmidi_idtooffset(2, 1), 16);
  EXPECT_EQ(sysmidi_porttoindex(b, 1), 1);
  // b is an input, so a search of the output list does not find it even though an output has the
  // same name.
  EXPECT_EQ(sysmidi_porttoindex(b, 0), -1);
  EXPECT_EQ(sysmidi_indextoname(1, 0), gensym("loop2"));
  EXPECT_EQ(sysmidi_indextoname(2, 0), nullptr);
  EXPECT_EQ(sysmidi_nametoport(sysmidi_getinstance(), gensym("loop1"), 0), sysmidi_indextoport(0, 0));
  b->p_data1 = 77;
  EXPECT_EQ(sysmidi_data1toport(77, 1), b);
  long n = 0;
  // A lambda without captures converts to a plain function pointer, so the counter has to travel
  // through the void pointer.
  sysmidi_iterate([](t_midiportinfo *, void *arg) { ++*(long *)arg; }, &n, 0);
  EXPECT_EQ(n, 2);
}

TEST_F(MidiTest, ListingLines) {
  ConsoleCapture cap;
  // Abbreviation 0 takes the letter away: the listing shows "-" for this output, while its id 4
  // and offset 16 stay as they were.
  sm_send("portabbrev outnum loop2 0");
  sysmidi_listinfo();
  std::vector<std::string> want = {"input ports",
                                   " 1 -- loop1 (loopback) a 1 1 0",
                                   " 2 -- loop2 (loopback) b 2 2 16",
                                   "output ports",
                                   " 1 -- loop1 (loopback) a 1 3 0",
                                   " 2 -- loop2 (loopback) - 2 4 16"};
  EXPECT_EQ(cap.texts(), want);
}

// "abbrev" and "offset" take a zero-based index after "innum" or "outnum"; "portabbrev" and
// "portoffset" take a port name in that place.
TEST_F(MidiTest, SettingMessagesChangeTheNamedOrIndexedPort) {
  t_midiportinfo *in1 = sysmidi_indextoport(0, 1), *out2 = sysmidi_indextoport(1, 0);
  sm_send("abbrev innum 0 5");
  EXPECT_EQ(in1->p_abbrev, 5);
  sm_send("offset outnum 1 48");
  EXPECT_EQ(out2->p_offset, 48);
  sm_send("portoffset innum loop1 32");
  EXPECT_EQ(in1->p_offset, 32);
  sm_send("portenable loop1 0");
  EXPECT_EQ(in1->p_enabled, 0);
  // The third argument of "portenable" picks the list, 0 or nothing for the input and 1 for the
  // output, which is the reverse of the flag the lookup functions take.
  sm_send("portenable loop2 0 1");
  EXPECT_EQ(out2->p_enabled, 0);
  // "enable" and "outenable" name the list themselves and take an index, then the value.
  sm_send("enable 0 1");
  EXPECT_EQ(in1->p_enabled, 1);
  sm_send("outenable 1 1");
  EXPECT_EQ(out2->p_enabled, 1);
  /* an index or name without a port changes nothing */
  sm_send("abbrev innum 7 3");
  sm_send("portabbrev innum nothere 3");
  EXPECT_EQ(sysmidi_abbrevtoport(3, 1), nullptr);
}

// Each message must post exactly one line, in the order sent, because the whole console log is
// compared. "createinport loop1" names no driver and is still answered with the name clash.
TEST_F(MidiTest, PortMessageErrors) {
  ConsoleCapture cap;
  const char *msgs[] = {"createinport",          "createinport 5",          "createinport loop1",
                        "createinport new nodriver", "createoutport new coremidi",
                        "deleteinport",          "deleteoutport 3",         "deleteinport gone",
                        "inportinfo gone r",     "outportinfo gone r",      "driver 4"};
  for (const char *m : msgs) sm_send(m);
  std::vector<std::string> want = {"sysmidi: createinport: missing arguments",
                                   "sysmidi: createinport: bad arguments",
                                   "sysmidi: createinport: port loop1 already exists",
                                   "sysmidi: createinport: no driver nodriver",
                                   "sysmidi: createoutport: no driver coremidi",
                                   "sysmidi: deleteinport: missing arguments",
                                   "sysmidi: deleteoutport: bad arguments",
                                   "sysmidi: deleteinport: no port gone",
                                   "sysmidi: inportinfo: no port gone",
                                   "sysmidi: outportinfo: no port gone",
                                   "sysmidi_driver: bad message"};
  EXPECT_EQ(cap.texts(), want);
}

TEST_F(MidiTest, DynamicPortsComeAndGo) {
  ConsoleCapture cap;
  /* the driver name is matched without regard to case */
  sm_send("createinport extra LOOPBACK");
  // A null instance works here too: the lookup finds the port in the running system.
  t_midiportinfo *p = sysmidi_nametoport(nullptr, gensym("extra"), 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->p_dynamic, 1);
  EXPECT_EQ(sysmidi_numinports(), 3);
  sm_send("deleteinport extra");
  EXPECT_EQ(sysmidi_nametoport(nullptr, gensym("extra"), 1), nullptr);
  EXPECT_EQ(sysmidi_numinports(), 2);
  // Success is silent; only failures post a line.
  EXPECT_TRUE(cap.texts().empty());
}

TEST_F(MidiTest, InportinfoSendsSevenAtoms) {
  boxtest::Recorder *r = boxtest::recorder_new(0);
  // The reply goes to whatever object is bound to the named symbol, so the recorder is bound by
  // hand. The symbol outlives the test, hence the unbinding before the recorder is freed.
  gensym("midi_info_receiver")->s_thing = &r->ob;
  sm_send("portenable loop2 0");
  sm_send("inportinfo loop2 midi_info_receiver");
  // The port exists but nothing is bound to this name, so the reply is dropped and the log holds
  // the first one alone.
  sm_send("outportinfo loop1 nobody_bound_here");
  EXPECT_EQ(miditest::got(), "0:infolist loop2 loopback 2 2 16 0 0");
  gensym("midi_info_receiver")->s_thing = nullptr;
  freeobject(r);
}

// Gathers a driver's preference lines in a binbuf and returns them as text. A nonzero result of
// binbuf_totext is a failure and shows up as "<failed>" in the comparison.
std::string prefs_text(t_object *driver) {
  t_binbuf *b = binbuf_new();
  sysmidi_prefslines(driver, b);
  t_handle h = sysmem_newhandle(0);
  long len = -1;
  std::string s = binbuf_totext(b, h, &len) ? "<failed>" : std::string(*h, (size_t)len);
  sysmem_freehandle(h);
  freeobject((t_object *)b);
  return s;
}

TEST_F(MidiTest, PreferenceLinesOnlyForPersistentPorts) {
  sm_send("createoutport dyn loopback");
  // Three of the four loopback ports stop being persistent, which leaves input loop1 with three
  // lines and the new output dyn with four.
  sysmidi_indextoport(1, 1)->p_persist = 0;
  sysmidi_indextoport(0, 0)->p_persist = 0;
  sysmidi_indextoport(1, 0)->p_persist = 0;
  t_object *driver = sysmidi_indextoport(0, 1)->p_driver;
  std::string text = prefs_text(driver);
  for (char &c : text)
    if (c == '\r') c = '\n';
  /* a dynamic port leaves four lines, the first re-creating it */
  EXPECT_EQ(text,
            "zek midi driverselect ;\n"
            "#SM portabbrev innum loop1 1;\n"
            "#SM portoffset innum loop1 0;\n"
            "#SM portenable loop1 1 0;\n"
            "#SM createport outnum dyn;\n"
            "#SM portabbrev outnum dyn 0;\n"
            "#SM portoffset outnum dyn 0;\n"
            "#SM portenable dyn 1 1;\n");
}

TEST_F(MidiTest, PreferenceLinesReadBackRecreateTheDynamicPort) {
  ConsoleCapture cap;
  sm_send("createoutport dyn loopback");
  // A new dynamic port has abbreviation 0, so the 7 found at the end can only come from the saved
  // lines.
  sm_send("portabbrev outnum dyn 7");
  t_object *driver = sysmidi_indextoport(0, 1)->p_driver;
  std::string text = prefs_text(driver);
  /* a new run: the driver's own ports exist, the dynamic one does not */
  miditest::start(2);
  // The restart built new ports, so the driver is fetched again instead of using the earlier
  // pointer.
  driver = sysmidi_indextoport(0, 1)->p_driver;
  // If dyn had survived the restart, finding it later would prove nothing.
  ASSERT_EQ(sysmidi_nametoport(nullptr, gensym("dyn"), 0), nullptr);
  t_binbuf *b = binbuf_new();
  // binbuf_text takes a pointer to a char pointer; this local one points into the string, which
  // keeps owning the bytes.
  char *data = text.data();
  ASSERT_EQ(binbuf_text(b, &data, (long)text.size()), 0);
  gensym("#MD")->s_thing = driver;
  binbuf_eval(b, 0, nullptr, nullptr);
  gensym("#MD")->s_thing = nullptr;
  freeobject((t_object *)b);
  t_midiportinfo *p = sysmidi_nametoport(nullptr, gensym("dyn"), 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->p_abbrev, 7);
  EXPECT_EQ(p->p_dynamic, 1);
  // The errors of these messages begin with "sysmidi", so a line containing that word means a
  // saved line was refused.
  for (const std::string &t : cap.texts()) EXPECT_EQ(t.find("sysmidi"), std::string::npos) << t;
}

/* The port menus as the MIDI boxes' dialogs show them: "All Devices by
   Channel" and a line before the ports unless only ports are asked for,
   the port now set checked; the chosen item sets the port, a dismissed
   menu leaves it. */
std::vector<std::string> g_shown;
// The item the next menu answers with, counted from 1; 0 means the menu was dismissed.
long g_pick;
// Takes the place of the user at the popup: notes each item's text, with "*" before a checked one,
// then answers with g_pick.
long pick_item(t_sysmenu *menu, long, t_sysmenu **chosen) {
  g_shown.clear();
  for (long i = 1, n = sysmenu_itemcount(menu); i <= n; i++) {
    char text[256] = "";
    short mark = 0;
    sysmenu_gettext(menu, i, text);
    sysmenu_getcheck(menu, i, &mark);
    g_shown.push_back(std::string(mark ? "*" : "") + text);
  }
  *chosen = menu;
  return g_pick;
}

TEST_F(MidiTest, PortMenusShowThePortsAndSetTheChosenOne) {
  zek::sysmenu_setpopupchooser(pick_item);
  t_midiportinfo *a = sysmidi_indextoport(0, 1), *b = sysmidi_indextoport(1, 1);
  ASSERT_NE(b, nullptr);
  std::string an = a->p_name->s_name, bn = b->p_name->s_name;
  t_midiportinfo *port = nullptr;
  // Items 1 and 2 are "All Devices by Channel" and the dividing line, so the ports begin at item 3
  // and item 4 is the second input.
  g_pick = 4;
  EXPECT_EQ(sysmidi_inputdialog(nullptr, 0, &port), 1);
  EXPECT_EQ(g_shown, (std::vector<std::string>{"*All Devices by Channel", "-", an, bn}));
  EXPECT_EQ(port, b);
  // Item 1 sets the port to nullptr. The items are noted before the choice takes effect, so the
  // mark is still on the second input.
  g_pick = 1;
  EXPECT_EQ(sysmidi_inputdialog(nullptr, 0, &port), 1);
  EXPECT_EQ(g_shown, (std::vector<std::string>{"All Devices by Channel", "-", an, "*" + bn}));
  EXPECT_EQ(port, nullptr);
  t_midiportinfo *out0 = sysmidi_indextoport(0, 0), *out1 = sysmidi_indextoport(1, 0);
  ASSERT_NE(out1, nullptr);
  port = out1;
  // With only ports asked for there are no leading items, and item 1 is the first output.
  g_pick = 1;
  EXPECT_EQ(sysmidi_outputdialog(nullptr, 1, &port), 1);
  EXPECT_EQ(g_shown, (std::vector<std::string>{out0->p_name->s_name, "*" + std::string(out1->p_name->s_name)}));
  EXPECT_EQ(port, out0);
  g_pick = 0;
  EXPECT_EQ(sysmidi_outputdialog(nullptr, 1, &port), 0);
  EXPECT_EQ(port, out0);
  // The chooser is global and would otherwise answer the menus of later tests.
  zek::sysmenu_setpopupchooser(nullptr);
}

}  // namespace
