/*
 * Checks how a file's kind is found from its suffix and type, and how the folders above the file
 * can refine it into a child kind. The parent and child kinds are registered once for the suite,
 * and the tests then build small folder trees and ask for kinds by name and folder id. Other
 * checks cover the properties of a kind, its file types and the printed mappings.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/files/file_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {
/* base kind "fktest" for ".fkt" 'FKTx', a child "fktesthelp" for files
   under a folder named "help" */
class Kinds : public testing::Test {
 protected:
  // Runs once for the suite and not per test, since the registrations outlast a single test.
  static void SetUpTestSuite() {
    zek_kernel_init();
    fileformat_add(gensym(".fkt"), gensym("FKTx"), 0, nullptr, gensym("fktest"));
    t_atom av[5];
    // The kind's name comes first, followed by pairs of an @attribute and its value.
    atom_setsym(av, gensym("fktesthelp"));
    atom_setsym(av + 1, gensym("@parent"));
    atom_setsym(av + 2, gensym("fktest"));
    atom_setsym(av + 3, gensym("@folder"));
    atom_setsym(av + 4, gensym("help"));
    filekind_define(5, av);
  }
  // Turns the kind into a string that can be compared, with "(null)" if none was set. The return
  // code goes to result only where a caller asks for it.
  std::string kind_of(const char *name, short id, long *result = nullptr) {
    t_symbol *k = nullptr;
    long r = filekind_getname(name, id, &k);
    if (result) *result = r;
    return k ? k->s_name : "(null)";
  }
  TempDir dir;
};

TEST_F(Kinds, FoldersAboveAFileRefineItsKind) {
  for (const char *f : {"help", "help/a", "help/a/b", "other"}) ASSERT_EQ(mkdir(dir.file(f).c_str(), 0700), 0);
  dir.write("help/a/x.fkt", "x");
  dir.write("other/x.fkt", "x");
  dir.write("other/x.unknownsuffix", "x");
  short a, other, help;
  ASSERT_EQ(path_getpath(dir.id(), "help", &help), 0);
  // Ids are looked up one level at a time, each folder relative to the id of the one above it.
  ASSERT_EQ(path_getpath(help, "a", &a), 0);
  ASSERT_EQ(path_getpath(dir.id(), "other", &other), 0);
  long r;
  EXPECT_EQ(kind_of("x.fkt", a, &r), "fktesthelp") << "two levels up is named help";
  EXPECT_EQ(r, 0);
  EXPECT_EQ(kind_of("x.fkt", other, &r), "fktest");
  // Without a mapping the call returns -1 but still sets a general kind, "file" or "folder", so a
  // failure code does not mean an empty answer.
  EXPECT_EQ(kind_of("x.unknownsuffix", other, &r), "file");
  EXPECT_EQ(r, -1);
  EXPECT_EQ(kind_of("other", dir.id(), &r), "folder");
  EXPECT_EQ(r, -1);
  /* more than four levels up is not looked at */
  for (const char *f : {"help/a/b/c", "help/a/b/c/d"}) ASSERT_EQ(mkdir(dir.file(f).c_str(), 0700), 0);
  dir.write("help/a/b/c/d/y.fkt", "y");
  short b, c, d;
  ASSERT_EQ(path_getpath(a, "b", &b), 0);
  ASSERT_EQ(path_getpath(b, "c", &c), 0);
  ASSERT_EQ(path_getpath(c, "d", &d), 0);
  // Counting up from the file, d, c, b and a are the four levels examined. help is the fifth, so
  // the kind stays at the parent's.
  EXPECT_EQ(kind_of("y.fkt", d), "fktest");

  /* the defined folder is found by its last name among the search folders */
  path_addpath(dir.id(), 1, 0);
  long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(filekind_getproperty(gensym("fktesthelp"), gensym("definedpath"), &ac, &av), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(av), help);
  ASSERT_EQ(filekind_getproperty(gensym("fktest"), gensym("definedpath"), &ac, &av), 0);
  // A kind defined without a folder reports 0.
  EXPECT_EQ(atom_getlong(av), 0);
  sysmem_freeptr(av);
  path_removepath(dir.id());
}

TEST_F(Kinds, FirstMappingStaysAndTypesAreListed) {
  // The suffix and type pair already belongs to fktest. This later mapping is ignored and fkother
  // does not come into being, hence the -1 for it below.
  fileformat_add(gensym(".fkt"), gensym("FKTx"), 0, nullptr, gensym("fkother"));
  dir.write("x.fkt", "x");
  EXPECT_EQ(kind_of("x.fkt", dir.id()), "fktest");
  long count = -1;
  t_fourcc *types = nullptr;
  char made = 0;
  EXPECT_EQ(filekind_getfiletypes(gensym("fktest"), &count, &types, &made), 0);
  ASSERT_EQ(count, 1);
  // made tells the caller that the list was allocated and must be freed.
  EXPECT_EQ(made, 1);
  EXPECT_EQ(types[0], ZEK_FOURCC('F', 'K', 'T', 'x'));
  sysmem_freeptr(types);
  EXPECT_EQ(filekind_getfiletypes(gensym("fkother"), &count, &types, &made), -1);
  // Null pointers are allowed when only the count is wanted. It is 0 because the child has no
  // mapping of its own and does not report its parent's.
  EXPECT_EQ(filekind_getfiletypes(gensym("fktesthelp"), &count, nullptr, nullptr), 0);
  EXPECT_EQ(count, 0);

  long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(filekind_getproperty(gensym("fktesthelp"), gensym("parent"), &ac, &av), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_STREQ(atom_getsym(av)->s_name, "fktest");
  sysmem_freeptr(av);
  EXPECT_EQ(filekind_getproperty(gensym("nosuchkind"), gensym("parent"), &ac, &av), -1);

  ConsoleCapture console;
  filekind_dump();
  std::vector<std::string> lines = console.texts();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "current kind mappings:");
  EXPECT_NE(std::find(lines.begin(), lines.end(), " suff_.fkt/type_FKTx -> fktest"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), " suff_.txt/type_TEXT -> textfile"), lines.end());
}
}  // namespace
