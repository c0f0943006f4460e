/* The remote path mirror against a stand-in remote-control client defined
   here (the host reaches the client through weak calls). */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/files/file_fixture.h"
#include "zek/zek.h"

namespace {
std::vector<std::string> g_sent;
t_class *g_remote_class;
int g_gets;
}  // namespace

// C linkage keeps the plain symbol name, which is how the host's weak call binds to this
// definition. The address only has to exist; nothing connects to it.
extern "C" t_symbol *zekserver_getremoteurl(void) { return gensym("zekremote://peer:7400"); }
// Answers only for "peerpaths", and null for any other name. The class is made on the first hit
// and kept, because later lookups in the process must not register it again.
extern "C" t_object *remote_object_get(t_symbol *, t_symbol *name, long, const char *) {
  g_gets++;
  if (std::string(name->s_name) != "peerpaths") return nullptr;
  if (!g_remote_class) {
    g_remote_class = class_new("pathsync_test_remote", nullptr, nullptr, (long)sizeof(t_object), nullptr, 0);
    class_register(gensym("nobox"), g_remote_class);
  }
  return (t_object *)object_alloc(g_remote_class);
}
// Records the message instead of sending it and reports success with 0. The reply atom is left
// untouched, so a caller must not expect a value in it.
extern "C" long remote_object_method_typed(t_object *, t_symbol *sel, long ac, t_atom *av, t_atom *, long,
                                           const char *) {
  std::string line = sel->s_name;
  for (long i = 0; i < ac; i++)
    line += " " + (atom_gettype(av + i) == ATOM_SYMBOL ? std::string(atom_getsym(av + i)->s_name)
                                                       : std::to_string((long)atom_getlong(av + i)));
  g_sent.push_back(line);
  return 0;
}

namespace {
// Builds the expected name with the same conversion for every check, so the test does not depend
// on where the temporary folders are.
std::string pathname(short id) {
  char full[ZEK_PATH_CHARS];
  return path_topotentialname(id, "", full, 0) == 0 ? full : "";
}

TEST(RemotePathMirror, RootsGoToThePeerAndThePeersChangesAreNotEchoed) {
  zek_kernel_init();
  // Search lists are shared by the whole process; leftovers would appear in the lists compared
  // below.
  path_freelists();
  TempDir a, b;
  // A subfolder that must enter the local list but never the log.
  ASSERT_EQ(mkdir(a.file("sub").c_str(), 0700), 0);
  t_atom arg;
  atom_setsym(&arg, gensym("peerpaths"));
  auto *mirror = (t_object *)object_new_typed(gensym("nobox"), gensym("remotezekpathsync"), 1, &arg);
  ASSERT_TRUE(mirror);

  path_addpath(a.id(), 1, 0);
  EXPECT_EQ(g_sent, std::vector<std::string>{"addpath " + pathname(a.id()) + " 1"}) << "roots only";
  path_removepath(a.id());
  EXPECT_EQ(g_sent.back(), "removepath " + pathname(a.id()) + " 0");
  // Counted after both an add and a remove, so the mirror must have kept the object from its first
  // lookup.
  EXPECT_EQ(g_gets, 1) << "the peer's object is looked up once";

  // From here on the log must stay empty, since the changes now arrive through the mirror itself.
  // Sending them back would make two peers answer each other without end.
  g_sent.clear();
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
  atomarray_getatoms((t_atomarray *)atom_getobj(&rv), &n, &got);
  // Name and flag for each of the two roots, in the order they were added.
  ASSERT_EQ(n, 4);
  EXPECT_EQ(std::string(atom_getsym(got)->s_name), pathname(b.id()));
  EXPECT_EQ(atom_getlong(got + 1), 0);
  EXPECT_EQ(std::string(atom_getsym(got + 2)->s_name), pathname(a.id()));
  EXPECT_EQ(atom_getlong(got + 3), 1);
  object_free(atom_getobj(&rv));

  // Starts at the third atom, the name of a. Its subfolder has to leave the list with it.
  object_method_typed(mirror, gensym("removepath"), 1, av + 2, nullptr);
  EXPECT_TRUE(g_sent.empty());
  short id = 0;
  std::vector<short> ids;
  while (path_getnext(*path_listhead(1), &id) == 0) ids.push_back(id);
  EXPECT_EQ(ids, std::vector<short>{b.id()});

  /* no current mirror: nothing is sent */
  object_free(mirror);
  // The change is made with the mirror already freed, so a pointer still held to it would be used
  // here.
  path_addpath(a.id(), 0, 0);
  EXPECT_TRUE(g_sent.empty());
  path_freelists();
}
}  // namespace
