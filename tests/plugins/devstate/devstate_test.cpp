/* devstate against a fake engine bound to "dsp": a status record the test
   fills, and methods that log how they were reached ("e:" direct calls,
   "t:" typed messages).  Outlets log as "0:" (menu) and "1:" (value). */
#include <cmath>
#include <string>
#include <vector>

#include "tests/plugins/plugin_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek_dspstatus.h"

using boxtest::Box;

namespace {

struct FakeEngine {
  t_dspstatus rec;
};

struct FakeDriver {
  t_dspstatus_driver d;
  t_atom_long lat1, lat2;
};

void note(const std::string &s) { boxtest::log().push_back(s); }

#define VALUE_METHOD(name) \
  void fe_##name(FakeEngine *, long v) { note("e:" #name " " + std::to_string(v)); }
VALUE_METHOD(iovs)
VALUE_METHOD(sr)
VALUE_METHOD(sigvs)
VALUE_METHOD(takeover)
VALUE_METHOD(cpulimit)
VALUE_METHOD(optimize)
VALUE_METHOD(timecode)
VALUE_METHOD(start)
#undef VALUE_METHOD
void fe_stop(FakeEngine *) { note("e:stop"); }
void fe_inremap(FakeEngine *, long c, long v) { note("e:inremap " + std::to_string(c) + " " + std::to_string(v)); }
void fe_outremap(FakeEngine *, long c, long v) { note("e:outremap " + std::to_string(c) + " " + std::to_string(v)); }
void fe_xgetoption(FakeEngine *, long index, t_atom_long *result) { *result = (t_atom_long)(index * 10 + 7); }
void fe_typed(FakeEngine *, t_symbol *s, long ac, t_atom *av) { note("t:" + boxtest::atoms_text(s, ac, av)); }

void fe_define(void *) {
  c_new(gensym("fakedspengine"), nullptr, (short)sizeof(FakeEngine), 0, 0);
  addmess((method)fe_iovs, "iovs", ATOM_UNTYPED, 0);
  addmess((method)fe_sr, "sr", ATOM_UNTYPED, 0);
  addmess((method)fe_sigvs, "sigvs", ATOM_UNTYPED, 0);
  addmess((method)fe_takeover, "takeover", ATOM_UNTYPED, 0);
  addmess((method)fe_cpulimit, "cpulimit", ATOM_UNTYPED, 0);
  addmess((method)fe_optimize, "optimize", ATOM_UNTYPED, 0);
  addmess((method)fe_timecode, "timecode", ATOM_UNTYPED, 0);
  addmess((method)fe_start, "start", ATOM_UNTYPED, 0);
  addmess((method)fe_stop, "stop", ATOM_UNTYPED, 0);
  addmess((method)fe_inremap, "inremap", ATOM_UNTYPED, 0);
  addmess((method)fe_outremap, "outremap", ATOM_UNTYPED, 0);
  addmess((method)fe_xgetoption, "xgetoption", ATOM_UNTYPED, 0);
  addmess((method)fe_typed, "setdriver", ATOM_VARIABLE, 0);
  addmess((method)fe_typed, "setoption", ATOM_VARIABLE, 0);
  addmess((method)fe_typed, "override", ATOM_VARIABLE, 0);
}

void fd_latency(FakeDriver *d, t_atom_long *a, t_atom_long *b) {
  *a = d->lat1;
  *b = d->lat2;
}
void fd_define(void *) {
  c_new(gensym("fakedspdriver"), nullptr, (short)sizeof(FakeDriver), 0, 0);
  addmess((method)fd_latency, "latency", ATOM_UNTYPED, 0);
}

/* A driver list of "core" (no sub-entries, menu 1) and "alsa" with two
   devices (menu 2 and 3). */
struct Drivers {
  t_dspstatus_subentry hw1{}, hw2{};
  t_dspstatus_driverentry core{}, alsa{};
  Drivers() {
    hw1.se_name = gensym("hw1");
    hw1.se_menuindex = 2;
    hw1.se_next = &hw2;
    hw2.se_name = gensym("hw2");
    hw2.se_menuindex = 3;
    alsa.de_name = gensym("alsa");
    alsa.de_subs = &hw1;
    core.de_name = gensym("core");
    core.de_menuindex = 1;
    core.de_next = &alsa;
  }
};

class Devstate : public SchedTest {
 protected:
  FakeEngine *eng = nullptr;
  FakeDriver *drv = nullptr;
  Drivers drivers;
  t_dspstatus_channel channels[5]{};
  int16_t inmap[4] = {2, -1, 0, 1};
  int16_t outmap[4] = {0, 1, -1, -1};
  t_symbol *optvalues[2] = {gensym("low"), gensym("high")};
  t_dspstatus_option options[2]{};
  t_object *saved_dsp = nullptr, *saved_zek = nullptr, *saved_takeover = nullptr;
  t_takeover takeover{};
  unsigned char overdrive = 0;

  static t_object *new_of(t_messlist **cls, void (*def)(void *)) { return (t_object *)obj_new(cls, def); }

  void SetUp() override {
    SchedTest::SetUp();
    plugtest::prepare();
    /* installing the bundle binds the real engine: take it aside first */
    if (t_object *x = boxtest::make_box("devstate cpu")) freeobject(x);
    static t_messlist *ecls, *dcls;
    eng = (FakeEngine *)new_of(&ecls, fe_define);
    drv = (FakeDriver *)new_of(&dcls, fd_define);
    ASSERT_TRUE(eng && drv);
    t_dspstatus &r = eng->rec;
    r.s_driver = &drv->d;
    drv->d.d_numinputs = 3;
    drv->d.d_numoutputs = 2;
    drv->d.d_iovs = 512;
    drv->d.d_sigvs = 64;
    drv->d.d_sr = 48000.0;
    const char *names[5] = {"in1", "in2", "in3", "out1", "out2"};
    for (int i = 0; i < 5; i++) channels[i].c_name = gensym(names[i]);
    r.s_channels = channels;
    options[0].o_name = gensym("clock");
    options[0].o_values = optvalues;
    options[0].o_count = 2;
    options[1].o_name = gensym("dither");
    r.s_options = options;
    r.s_numoptions = 2;
    r.s_inmap = inmap;
    r.s_outmap = outmap;
    r.s_numchannels = 4;
    r.s_numsr = 2;
    r.s_srchoices[0] = 44100;
    r.s_srchoices[1] = 48000;
    r.s_numiovs = 3;
    r.s_iovschoices[0] = 128;
    r.s_iovschoices[1] = 256;
    r.s_iovschoices[2] = 512;
    r.s_numsigvs = 1;
    r.s_sigvschoices[0] = 64;
    r.s_drivers = &drivers.core;
    r.s_drivername = gensym("alsa");
    r.s_subname = gensym("hw2");
    r.s_cpuscale = 1.0;
    r.s_cpulimit = 0.755;
    r.s_takeover = 1;
    r.s_optimize = 1;
    r.s_info1 = 11;
    r.s_info2 = 22;
    saved_dsp = gensym("dsp")->s_thing;
    saved_takeover = gensym("__takeover")->s_thing;
    takeover.t_overdrive = &overdrive;
    gensym("dsp")->s_thing = &r.s_obj;
    gensym("__takeover")->s_thing = (t_object *)(void *)&takeover;
  }
  void TearDown() override {
    gensym("dsp")->s_thing = saved_dsp;
    gensym("__takeover")->s_thing = saved_takeover;
    freeobject(&eng->rec.s_obj);
    freeobject(&drv->d.d_obj);
    SchedTest::TearDown();
  }
  /* What a box logs for one message, the log cleared first. */
  std::vector<std::string> run(const Box &b, const char *text, long inlet = 0) {
    boxtest::log().clear();
    b.send(text, inlet);
    return boxtest::log();
  }
  /* The host-only messages are untyped: the loader and the engine call them. */
  std::vector<std::string> call(const Box &b, const char *name) {
    boxtest::log().clear();
    object_method(b.x, gensym(name));
    return boxtest::log();
  }
  using V = std::vector<std::string>;
};

TEST_F(Devstate, BadArgumentsPostTheirLineAndMakeNothing) {
  struct Case {
    const char *text;
    const char *line;
  };
  static const Case kCases[] = {
      {"devstate", "devstate: bad/missing arguments"},
      {"devstate 3", "devstate: bad/missing arguments"},
      {"devstate speed", "devstate: bad argument speed"},
      {"devstate option", "devstate: number argument required"},
      {"devstate option 2.5", "devstate: number argument required"},
      {"devstate input", "devstate: number argument required"},
      {"devstate optionname x", "devstate: number argument required"},
  };
  for (const Case &c : kCases) {
    ConsoleCapture cap;
    EXPECT_EQ(boxtest::make_box(c.text), nullptr) << c.text;
    bool found = false;
    for (const std::string &t : cap.texts()) found |= t.find(c.line) != std::string::npos;
    EXPECT_TRUE(found) << c.text;
  }
  for (const char *ok : {"devstate output 1", "devstate cpu", "devstate controlfp"}) {
    Box b(ok);
    EXPECT_TRUE(b.x) << ok;
  }
}

TEST_F(Devstate, SamplingRateReportsChoosesAndSetsDirectly) {
  Box b("devstate sr");
  ASSERT_TRUE(b.x);
  EXPECT_EQ(run(b, "bang"), (V{"1:int 48000", "0:set 1"}));
  EXPECT_EQ(run(b, "0"), (V{"e:sr 44100"}));
  EXPECT_EQ(run(b, "1.9"), (V{"e:sr 48000"}));
  EXPECT_EQ(run(b, "96000", 1), (V{"e:sr 96000"}));
  EXPECT_EQ(run(b, "2"), V{}); /* past the choices */
  EXPECT_EQ(run(b, "-1"), V{});
  EXPECT_EQ(run(b, "override 1"), V{});
  EXPECT_EQ(run(b, "0"), (V{"t:override sr 44100"}));
  EXPECT_EQ(run(b, "96000", 1), (V{"t:override sr 96000"}));
  EXPECT_EQ(run(b, "override 0"), V{});
  EXPECT_EQ(run(b, "0"), (V{"e:sr 44100"}));
  EXPECT_EQ(call(b, "loadbang"), (V{"0:clear", "0:append 44100", "0:append 48000", "1:int 48000", "0:set 1"}));
}

TEST_F(Devstate, RatesFromTheRecordWithoutADriver) {
  eng->rec.s_driver = nullptr;
  eng->rec.s_sr = 22050; /* not among the choices: position 0 */
  eng->rec.s_iovs = 256;
  Box sr("devstate sr"), io("devstate iovs");
  EXPECT_EQ(run(sr, "bang"), (V{"1:int 22050", "0:set 0"}));
  EXPECT_EQ(run(io, "bang"), (V{"1:int 256", "0:set 1"}));
  drv->d.d_sr = std::nan("");
  eng->rec.s_driver = &drv->d;
  EXPECT_EQ(run(sr, "bang"), (V{"1:int 0", "0:set 0"}));
}

TEST_F(Devstate, DriverMenuChoiceAndCurrentEntry) {
  Box b("devstate driver");
  EXPECT_EQ(run(b, "reset"), V{}); /* only the engine may call it: untyped */
  EXPECT_EQ(call(b, "loadbang"),
            (V{"0:clear", "0:append None", "0:append core", "0:append alsa hw1", "0:append alsa hw2", "0:set 3"}));
  EXPECT_EQ(run(b, "0"), (V{"t:setdriver  "}));
  EXPECT_EQ(run(b, "1"), (V{"t:setdriver core "}));
  EXPECT_EQ(run(b, "2", 1), (V{"t:setdriver alsa hw1"}));
  EXPECT_EQ(run(b, "9"), V{});
  eng->rec.s_subname = gensym("gone"); /* falls back to the first device */
  EXPECT_EQ(run(b, "bang"), (V{"0:set 2"}));
  eng->rec.s_drivername = gensym("core");
  EXPECT_EQ(run(b, "bang"), (V{"0:set 1"}));
  eng->rec.s_drivername = gensym("other");
  EXPECT_EQ(run(b, "bang"), (V{"0:set 0"}));
}

/* The option number must be below the count: one past the table names
   nothing. */
TEST_F(Devstate, OptionsStopAtTheOptionCount) {
  Box v("devstate option 0"), n("devstate optionname 1"), past("devstate option 2"),
      pastname("devstate optionname 2");
  EXPECT_EQ(call(v, "loadbang"), (V{"0:clear", "0:append low", "0:append high", "1:int 7", "0:set 7"}));
  EXPECT_EQ(run(v, "1"), (V{"t:setoption 0 1"}));
  EXPECT_EQ(run(v, "5", 1), (V{"t:setoption 0 5"}));
  EXPECT_EQ(call(n, "loadbang"), (V{"0:clear", "0:append dither"}));
  EXPECT_EQ(run(n, "1"), V{});
  EXPECT_EQ(call(past, "loadbang"), (V{"0:clear"}));
  EXPECT_EQ(run(past, "1"), V{});
  EXPECT_EQ(call(pastname, "loadbang"), (V{"0:clear"}));
}

TEST_F(Devstate, ChannelRouting) {
  Box in3("devstate input 3"), in2("devstate input 2"), out("devstate output 2"), in9("devstate input 9");
  EXPECT_EQ(run(in3, "bang"), (V{"1:int 1", "0:set 1"}));
  EXPECT_EQ(run(in2, "bang"), (V{"1:int 0", "0:set 0"})); /* unrouted */
  EXPECT_EQ(run(in9, "bang"), (V{"1:int 0", "0:set 0"}));
  EXPECT_EQ(run(in3, "reset"), V{});
  EXPECT_EQ(call(in3, "reset"), (V{"0:clear", "0:append Off", "0:append 1 in1", "0:append 2 in2", "0:append 3 in3"}));
  EXPECT_EQ(call(out, "reset"), (V{"0:clear", "0:append Off", "0:append 1 out1", "0:append 2 out2"}));
  EXPECT_EQ(run(in3, "2"), (V{"e:inremap 3 2"}));
  EXPECT_EQ(run(out, "0", 1), (V{"e:outremap 2 0"}));
  EXPECT_EQ(run(in3, "set 1"), (V{"0:clear", "0:append Off", "0:append 1 in1", "0:append 2 in2",
                                  "0:append 3 in3", "1:int 3", "0:set 3"}));
  EXPECT_EQ(run(in3, "set 5"), V{}); /* past the logical channels */
  EXPECT_EQ(run(in3, "set 0"), V{});
  EXPECT_EQ(run(in3, "2"), (V{"e:inremap 1 2"}));
  EXPECT_EQ(run(in3, "override 1"), V{});
  EXPECT_EQ(run(in3, "2"), (V{"t:override inremap 1 2"}));
  eng->rec.s_driver = nullptr;
  EXPECT_EQ(call(in3, "loadbang"), (V{"0:clear", "0:append Off", "1:int 0", "0:set 0"}));
}

TEST_F(Devstate, CpuLoadIsClampedAndWritten) {
  Box b("devstate cpu");
  struct Case {
    double time, scale;
    const char *out;
    double stored;
  };
  const Case kCases[] = {
      {0.25, 2.0, "0:int 50", 0.5}, {3.0, 1.0, "0:int 100", 1.0}, {-0.5, 1.0, "0:int 0", 0.0},
      {0.0, 5.0, "0:int 0", 0.0},   {std::nan(""), 1.0, "0:int 0", 0.0},
  };
  for (const Case &c : kCases) {
    eng->rec.s_cputime = c.time;
    eng->rec.s_cpuscale = c.scale;
    eng->rec.s_cpuload = -7;
    EXPECT_EQ(call(b, "loadbang"), (V{c.out})) << c.time;
    EXPECT_EQ(eng->rec.s_cpuload, c.stored) << c.time;
  }
  eng->rec.s_cputime = 0.5;
  eng->rec.s_driver = nullptr;
  EXPECT_EQ(run(b, "bang"), (V{"0:int 0"}));
}

TEST_F(Devstate, OnOffSelectorsReportValueBeforeSet) {
  Box sw("devstate switch"), to("devstate takeover"), op("devstate optimize"), od("devstate overdrive");
  EXPECT_EQ(call(sw, "loadbang"), (V{"0:clear", "0:append Off", "0:append On", "1:int 0", "0:set 0"}));
  EXPECT_EQ(run(sw, "3"), (V{"e:start 0"}));
  EXPECT_EQ(run(sw, "0", 1), (V{"e:stop"}));
  EXPECT_EQ(run(sw, "override 1"), V{});
  EXPECT_EQ(run(sw, "1"), (V{"e:start 0"})); /* never overridden */
  EXPECT_EQ(run(to, "bang"), (V{"1:int 0", "0:set 0"})); /* overdrive off */
  overdrive = 1;
  EXPECT_EQ(run(to, "bang"), (V{"1:int 1", "0:set 1"}));
  EXPECT_EQ(run(to, "5"), (V{"e:takeover 1"}));
  EXPECT_EQ(run(op, "bang"), (V{"1:int 1", "0:set 1"}));
  EXPECT_EQ(run(op, "0", 1), (V{"e:optimize 0"}));
  EXPECT_EQ(run(od, "bang"), (V{"1:int 1", "0:set 1"}));
  gensym("__takeover")->s_thing = nullptr;
  EXPECT_EQ(run(od, "bang"), (V{"1:int 0", "0:set 0"}));
}

/* "preempt" goes to the zek object itself, typed. */
struct FakeZek {
  t_object ob;
};
void fz_preempt(FakeZek *, t_atom_long n) { note("z:preempt " + std::to_string(n)); }
void fz_define(void *) {
  c_new(gensym("fakezekobject"), nullptr, (short)sizeof(FakeZek), 0, 0);
  addmess((method)fz_preempt, "preempt", ATOM_LONG, 0);
}

TEST_F(Devstate, OverdriveSwitchGoesToTheZekObject) {
  static t_messlist *zcls;
  t_object *z = new_of(&zcls, fz_define);
  t_object *saved = gensym("zek")->s_thing;
  gensym("zek")->s_thing = z;
  Box od("devstate overdrive");
  EXPECT_EQ(run(od, "7"), (V{"z:preempt 1"}));
  EXPECT_EQ(run(od, "0", 1), (V{"z:preempt 0"}));
  gensym("zek")->s_thing = saved;
  freeobject(z);
}

TEST_F(Devstate, CountsInfoLatencyTimecodeAndLimit) {
  Box ni("devstate numinputs"), no("devstate numoutputs"), info("devstate info"), lat("devstate latency"),
      tc("devstate timecode"), lim("devstate cpulimit"), fp("devstate controlfp");
  EXPECT_EQ(call(ni, "loadbang"), (V{"1:int 3", "0:set 3"}));
  EXPECT_EQ(run(no, "bang"), (V{"1:int 2", "0:set 2"}));
  EXPECT_EQ(call(info, "loadbang"), (V{"1:int 11", "0:int 22"}));
  drv->lat1 = 128;
  drv->lat2 = 256;
  EXPECT_EQ(run(lat, "bang"), (V{"1:int 256", "0:int 128"}));
  t_object *saved = gensym("__#dvstc__")->s_thing;
  gensym("__#dvstc__")->s_thing = nullptr;
  EXPECT_EQ(call(tc, "loadbang"), (V{"0:list 1 0 0 0 0 0 0"}));
  t_dspstatus_timecode rec = {2.5, {1, 2, 3, 4, 5, 6}};
  gensym("__#dvstc__")->s_thing = (t_object *)(void *)&rec;
  EXPECT_EQ(run(tc, "bang"), (V{"0:list 2.5 1 2 3 4 5 6"}));
  gensym("__#dvstc__")->s_thing = saved;
  EXPECT_EQ(run(tc, "4"), (V{"e:timecode 1"}));
  EXPECT_EQ(call(lim, "loadbang"), (V{"0:set 75"}));
  EXPECT_EQ(run(lim, "80"), (V{"e:cpulimit 80"}));
  eng->rec.s_cpulimit = std::nan("");
  EXPECT_EQ(run(lim, "bang"), (V{"0:set 0"}));
  EXPECT_EQ(call(fp, "loadbang"), V{});
  for (const char *m : {"bang", "3", "clear", "default", "rc x", "pc 2"}) EXPECT_EQ(run(fp, m), V{}) << m;
  eng->rec.s_driver = nullptr;
  EXPECT_EQ(run(lat, "bang"), (V{"1:int 0", "0:int 0"}));
  EXPECT_EQ(run(ni, "bang"), (V{"1:int 0", "0:set 0"}));
}

TEST_F(Devstate, WithoutAnEngineMenusOnlyClear) {
  gensym("dsp")->s_thing = nullptr;
  Box sr("devstate sr"), cpu("devstate cpu"), info("devstate info"), in("devstate input 1");
  EXPECT_EQ(call(sr, "loadbang"), (V{"0:clear"}));
  EXPECT_EQ(call(in, "loadbang"), (V{"0:clear"}));
  EXPECT_EQ(call(cpu, "loadbang"), V{});
  EXPECT_EQ(call(info, "loadbang"), V{});
  for (const char *m : {"0", "1.5", "set 1"}) EXPECT_EQ(run(sr, m), V{}) << m;
  EXPECT_EQ(run(sr, "44100", 1), V{});
}

TEST_F(Devstate, MissingEngineMethodIsReportedOnly) {
  Box b("devstate sr"), o("devstate option 0");
  /* the same record in an engine that answers nothing */
  static t_messlist *bare;
  t_object *plain = (t_object *)obj_new(&bare, [](void *) {
    c_new(gensym("fakebareengine"), nullptr, (short)sizeof(FakeEngine), 0, 0);
  });
  ASSERT_TRUE(plain);
  t_object header = *plain;
  FakeEngine *pe = (FakeEngine *)plain;
  pe->rec = eng->rec;
  pe->rec.s_obj = header;
  gensym("dsp")->s_thing = plain;
  ConsoleCapture cap;
  EXPECT_EQ(run(b, "0"), V{});
  EXPECT_EQ(run(o, "bang"), V{}); /* no value and no "set" */
  size_t reports = 0;
  for (const std::string &t : cap.texts()) reports += t.find("doesn't understand") != std::string::npos;
  EXPECT_EQ(reports, 2u);
  gensym("dsp")->s_thing = &eng->rec.s_obj;
  freeobject(plain);
}

/* The engine's own walk: the head's thing, "next" from box to box,
   "overlimit" firing the limit clock through the scheduler. */
TEST_F(Devstate, EngineWalksTheListAndSignalsTheLimit) {
  Box a("devstate sr"), lim("devstate cpulimit"), c("devstate cpu");
  void **head = (void **)(void *)gensym("##devstate_head##")->s_thing;
  ASSERT_TRUE(head);
  std::vector<t_object *> seen;
  for (t_object *x = (t_object *)*head; x; x = (t_object *)object_method(x, gensym("next"))) seen.push_back(x);
  EXPECT_EQ(seen, (std::vector<t_object *>{c.x, lim.x, a.x}));
  tick_at(0);
  boxtest::log().clear();
  object_method(lim.x, gensym("overlimit"));
  object_method(a.x, gensym("overlimit"));
  EXPECT_EQ(boxtest::log(), V{});
  tick_at(1);
  EXPECT_EQ(boxtest::log(), (V{"1:bang"}));
  {
    Box gone("devstate info");
  }
  seen.clear();
  for (t_object *x = (t_object *)*head; x; x = (t_object *)object_method(x, gensym("next"))) seen.push_back(x);
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Devstate, AssistTextsAndUndocumentedMessages) {
  Box b("devstate sr");
  EXPECT_EQ(b.assist(1, 0), "(int) Menu Index Commands");
  EXPECT_EQ(b.assist(1, 1), "(int) Value Commands");
  EXPECT_EQ(b.assist(2, 0), "Sets Menu and Menu Index State");
  EXPECT_EQ(b.assist(2, 1), "Value State");
  t_class *cls = object_class(b.x);
  for (const char *m : {"clear", "default", "rc", "pc"}) {
    t_method_object *mo = class_getmethod_object(cls, gensym(m));
    ASSERT_TRUE(mo) << m;
    EXPECT_EQ(object_attr_getlong(mo, gensym("undocumented")), 1) << m;
  }
}

/* The engine the class set-up bound: a choice reaches it, it asks every
   box to rebuild its menu, and the report reads its record. */
TEST_F(Devstate, AgainstTheEngine) {
  ASSERT_TRUE(saved_dsp);
  gensym("dsp")->s_thing = saved_dsp;
  const t_dspstatus *r = (const t_dspstatus *)saved_dsp;
  ASSERT_GE(r->s_numsr, 2);
  Box b("devstate sr");
  V menu{"0:clear"};
  for (long i = 0; i < r->s_numsr; i++) menu.push_back("0:append " + std::to_string(r->s_srchoices[i]));
  EXPECT_EQ(run(b, "1"), menu);
  EXPECT_EQ(run(b, "bang"), (V{"1:int " + std::to_string(r->s_srchoices[1]), "0:set 1"}));
  run(b, "0");
  Box sw("devstate switch");
  EXPECT_EQ(run(sw, "bang"), (V{"1:int 0", "0:set 0"}));
}

}  // namespace
