/*
 * Sends text messages to the object bound to "zek" and checks what comes back. Replies go to a
 * recorder bound to a reply symbol, which writes them to a log; diagnostic output is read from a
 * console capture instead. The fixture binds the recorder before each test and unbinds it
 * afterwards, so queries name that symbol as their last argument.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/zek_handlers.h"
#include "tests/support/app_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek_dsp.h"

namespace {

struct AppMessages : ::testing::Test {
  std::vector<std::string> log;
  Recorder *r = nullptr;
  t_symbol *name = gensym("app_messages_reply");
  void SetUp() override {
    zek_kernel_init();
    r = recorder_new(&log);
    name->s_thing = (t_object *)r;
  }
  void TearDown() override {
    // Unbound before the recorder is freed, so that the symbol never points at a dead object.
    name->s_thing = nullptr;
    object_free(r);
  }
  // The first atom of the parsed text becomes the selector and the rest its arguments. The parser
  // allocates the array, which is released here.
  void send(const char *text) {
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    typedmess(gensym("zek")->s_thing, atom_getsym(av), ac - 1, av + 1);
    sysmem_freeptr(av);
  }
};

TEST_F(AppMessages, PlatformAndEditionQueries) {
  struct Case {
    const char *text;
    std::vector<std::string> log;
  };
  // An empty log means that the prefix held the query back or that the reply symbol has nothing
  // bound to it.
  const Case cases[] = {
      {"getruntime app_messages_reply", {"int 1"}},
      {"getsystem app_messages_reply", {"macintosh"}},
      {"system macintosh getruntime app_messages_reply", {"int 1"}},
      {"system windows getruntime app_messages_reply", {}},
      {"system 3 getruntime app_messages_reply", {}},
      {"runtime 1 getruntime app_messages_reply", {"int 1"}},
      {"runtime 0 getruntime app_messages_reply", {}},
      {"getruntime nothing_bound_here", {}},
  };
  for (const Case &c : cases) {
    log.clear();
    send(c.text);
    EXPECT_EQ(log, c.log) << c.text;
  }
}

TEST_F(AppMessages, VersionIsSigned16Bit) {
  short keep = zekversion();
  // As a signed 16-bit number 0x8001 is 32769 - 65536 = -32767, while 0x512 stays positive at
  // 1298.
  zekversion_set((short)0x8001);
  send("getversion app_messages_reply");
  zekversion_set(0x512);
  send("getversion app_messages_reply");
  zekversion_set(keep);
  EXPECT_EQ(log, (std::vector<std::string>{"int -32767", "int 1298"}));
}

TEST_F(AppMessages, DiagnosticLines) {
  ConsoleCapture cap;
  send("debug");
  EXPECT_EQ(g_zek_debug, 0);
  // 65539 is 65536 + 3, so only the low 16 bits are kept.
  send("debug 65539");
  EXPECT_EQ(g_zek_debug, 3);
  send("debug 0");
  send("test3floats 1 2.5 -3");
  send("externs");
  send("printproperty no_such_class_here foo");
  // With the variable unset, "crash" answers with a line that names it, and the test carries on.
  unsetenv("ZEK_DEVELOPER");
  send("crash");
  std::vector<std::string> t = cap.texts();
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0], "turning off debugging");
  EXPECT_EQ(t[1], "turning on debugging");
  EXPECT_EQ(t[2], "turning off debugging");
  EXPECT_EQ(t[3], "f1=1.000000, f2=2.500000, f3=-3.000000");
  EXPECT_EQ(t[4], "Installed external objects:");
  EXPECT_NE(t[5].find("ZEK_DEVELOPER"), std::string::npos);
  cap.clear();
  gensym("app_messages_sym")->s_thing = nullptr;
  send("printsymvalue app_messages_sym");
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"app_messages_sym value 0 (0)"}));
}

TEST_F(AppMessages, DspStatusLoadsTheEngine) {
  /* the engine library lies beside the host library; it binds "dsp" and
     answers "status" with one line */
  ConsoleCapture cap;
  send("dspstatus");
  t_object *engine = gensym("dsp")->s_thing;
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(object_valid(engine));
  long lines = 0;
  for (const std::string &t : cap.texts())
    if (t.rfind("dsp: audio off", 0) == 0) lines++;
  EXPECT_EQ(lines, 1);
  // Loading again must return the engine already bound.
  EXPECT_EQ(dsp_engine_load(), engine);
}

}  // namespace
