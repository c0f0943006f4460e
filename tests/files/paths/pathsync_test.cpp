/* The remote path mirror against a peer served by this process's own
   remote-control server: its remote URL ("pp_LS") is given a second
   listener, and "peerpaths" is an object that logs what reaches it. */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/remote/remote_internal.h"
#include "tests/files/file_fixture.h"
#include "zek/zek.h"

namespace {
std::vector<std::string> g_sent;

// Stores a message as one line: the selector, then each argument after a blank, symbols as text
// and everything else as a whole number. addpath with "X:/a" and 1 gives "addpath X:/a 1".
void peer_log(t_object *, t_symbol *sel, long ac, t_atom *av) {
  std::string line = sel->s_name;
  for (long i = 0; i < ac; i++)
    line += " " + (atom_gettype(av + i) == ATOM_SYMBOL ? std::string(atom_getsym(av + i)->s_name)
                                                       : std::to_string((long)atom_getlong(av + i)));
  g_sent.push_back(line);
}

/* The peer's side: a server, a listener on its remote URL, the logger. */
t_object *start_peer(t_object **listener) {
  // mkdtemp writes the chosen name over the X characters, so this has to be an array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/zekremote-pathsyncXXXXXX";
  // Static, so the text handed to remote_setfolderbase stays valid after this function returns.
  static std::string base = std::string(mkdtemp(tmpl)) + "/com.quorlan.";
  zek::remote_setfolderbase(base.c_str());
  t_object *server = zekserver_new();
  t_atom a[2];
  atom_setsym(a, gensym("pp"));
  zekserver_start(server, nullptr, 1, a);
  sched_dequeue();
  *listener = zek::tcpconnection_new();
  atom_setsym(a, zekserver_getremoteurl());
  // The listener is handed the server, so the server has to exist first and is freed last at the
  // end of the test.
  atom_setobj(a + 1, server);
  object_method(*listener, gensym("startlistening"), 2L, a);
  t_class *c = class_new("pathsync_test_peer", nullptr, nullptr, (long)sizeof(t_object), nullptr, 0);
  class_addmethod(c, (method)peer_log, "addpath", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)peer_log, "removepath", ATOM_VARIABLE, 0);
  class_register(gensym("nobox"), c);
  // Binding the logger to the symbol is what lets a message for "peerpaths" find it. It has to be
  // in place before the mirror sends anything.
  gensym("peerpaths")->s_thing = (t_object *)object_alloc(c);
  return server;
}

// Counts the object lookups in a captured trace. Stepping one character past each hit keeps find
// from returning the same one forever.
size_t lookups(const std::string &trace) {
  size_t n = 0;
  for (size_t at = 0; (at = trace.find("[remote message object_get ", at)) != std::string::npos; at++) n++;
  return n;
}

// Switches the message trace on stdout on or off. It must be on before the calls whose lookups are
// counted.
void debugipc(long on) {
  t_atom a;
  atom_setlong(&a, on);
  object_method_typed(gensym("zek")->s_thing, gensym("debugipc"), 1, &a, nullptr);
}
}  // namespace

namespace {
// Full name of a folder id, in the form the mirror sends, or an empty text if there is none.
std::string pathname(short id) {
  char full[ZEK_PATH_CHARS];
  return path_topotentialname(id, "", full, 0) == 0 ? full : "";
}

TEST(RemotePathMirror, RootsGoToThePeerAndThePeersChangesAreNotEchoed) {
  zek_kernel_init();
  // Empties the search lists, so that the list read at the end holds only what this test added.
  path_freelists();
  t_object *listener = nullptr;
  t_object *server = start_peer(&listener);
  TempDir a, b;
  // Gives the folder something below it. Without a subfolder, the check that only roots are sent
  // would prove nothing.
  ASSERT_EQ(mkdir(a.file("sub").c_str(), 0700), 0);
  t_atom arg;
  atom_setsym(&arg, gensym("peerpaths"));
  auto *mirror = (t_object *)object_new_typed(gensym("nobox"), gensym("remotezekpathsync"), 1, &arg);
  ASSERT_TRUE(mirror);

  debugipc(1);
  testing::internal::CaptureStdout();
  path_addpath(a.id(), 1, 0);
  // Comparing the whole log also catches an extra message for "sub".
  EXPECT_EQ(g_sent, std::vector<std::string>{"addpath " + pathname(a.id()) + " 1"}) << "roots only";
  path_removepath(a.id());
  EXPECT_EQ(g_sent.back(), "removepath " + pathname(a.id()) + " 0");
  std::string trace = testing::internal::GetCapturedStdout();
  debugipc(0);
  // The trace covers an add and a remove, so a count of one means that the second message reused
  // the object found for the first.
  EXPECT_EQ(lookups(trace), 1u) << "the peer's object is looked up once";

  g_sent.clear();
  // Pairs of folder name and subfolder flag: b without subfolders, then a with them.
  t_atom av[4];
  atom_setsym(av, gensym(pathname(b.id()).c_str()));
  atom_setlong(av + 1, 0);
  atom_setsym(av + 2, gensym(pathname(a.id()).c_str()));
  atom_setlong(av + 3, 1);
  object_method_typed(mirror, gensym("addpaths"), 4, av, nullptr);
  EXPECT_TRUE(g_sent.empty()) << "what the peer sent is not sent back";
  t_atom rv;
  atom_setlong(&rv, 0);
  ASSERT_EQ(object_method_typed(mirror, gensym("getallpaths"), 0, nullptr, &rv), 0);
  ASSERT_EQ(atom_gettype(&rv), ATOM_OBJECT);
  long n = 0;
  t_atom *got = nullptr;
  // Two roots of two atoms each make four; "sub" is not listed. The order is that of the addpaths
  // message.
  atomarray_getatoms((t_atomarray *)atom_getobj(&rv), &n, &got);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(std::string(atom_getsym(got)->s_name), pathname(b.id()));
  EXPECT_EQ(atom_getlong(got + 1), 0);
  EXPECT_EQ(std::string(atom_getsym(got + 2)->s_name), pathname(a.id()));
  EXPECT_EQ(atom_getlong(got + 3), 1);
  object_free(atom_getobj(&rv));

  // One argument, the name of a; removal needs no flag.
  object_method_typed(mirror, gensym("removepath"), 1, av + 2, nullptr);
  EXPECT_TRUE(g_sent.empty());
  short id = 0;
  std::vector<short> ids;
  while (path_getnext(*path_listhead(1), &id) == 0) ids.push_back(id);
  // Only b is left, so removing the root a also took "sub" out of the list.
  EXPECT_EQ(ids, std::vector<short>{b.id()});

  /* no current mirror: nothing is sent */
  object_free(mirror);
  path_addpath(a.id(), 0, 0);
  EXPECT_TRUE(g_sent.empty());
  path_freelists();
  // The listener stops and goes before the server it was started with.
  object_method(listener, gensym("stoplistening"));
  object_free(listener);
  object_free(server);
}
}  // namespace
