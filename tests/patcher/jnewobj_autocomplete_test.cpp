/* Object box autocompletion over a small documentation database: the
   rows the roles and flags admit, a case-sensitive prefix over the
   database's case-blind match, and typed wildcards that match only
   themselves. */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_ezquery.h"

namespace {

const char *const kFixture =
    "CREATE TABLE roles (role_id INTEGER PRIMARY KEY, rolename TEXT);"
    "INSERT INTO roles VALUES (1, 'object'), (2, 'patcher'), (3, 'tutorial');"
    "CREATE TABLE files (file_id INTEGER PRIMARY KEY, path TEXT);"
    "INSERT INTO files VALUES (1, 'a'), (2, 'b');"
    "CREATE TABLE objects (name TEXT, file_id_ext INTEGER, role_id_ext INTEGER, flags INTEGER,"
    "  validity INTEGER, typed_usage_count INTEGER);"
    "INSERT INTO objects VALUES"
    "  ('metro', 1, 1, 0, 1, 0), ('Metro', 1, 1, 0, 1, 0), ('Metronome', 2, 1, 0, 1, 0),"
    "  ('Metrox', 1, 1, 8, 1, 0),"      /* flags 8 and above: never */
    "  ('Metrodead', 1, 1, 0, 0, 0),"   /* an object of no validity */
    "  ('Metroflag', 1, 3, 2, 0, 0),"   /* flag 2 admits any role */
    "  ('Metropat', 1, 2, 0, 1, 3),"    /* a typed patcher */
    "  ('Metrounused', 1, 2, 0, 1, 0)," /* a patcher never typed */
    "  ('Metronofile', 9, 1, 0, 1, 0)," /* no such file */
    "  ('50%off', 1, 1, 0, 1, 0), ('50x', 1, 1, 0, 1, 0), ('a_b', 1, 1, 0, 1, 0), ('axb', 1, 1, 0, 1, 0);";

class Autocomplete : public ::testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    path_ = ::testing::TempDir() + "zek_docs_" + std::to_string(getpid()) + ".db";
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kFixture, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    ezquery_setdatabase(path_.c_str());
  }
  void TearDown() override { unlink(path_.c_str()); }

  static std::vector<std::string> query(const char *text) {
    long count = -1;
    t_symbol **list = nullptr;
    jnewobj_autocompletion_query(nullptr, text, &count, &list);
    std::vector<std::string> out;
    for (long i = 0; i < count; i++) out.push_back(list[i]->s_name);
    if (list) sysmem_freeptr(list);
    EXPECT_EQ(count, (long)out.size());
    return out;
  }
  std::string path_;
};

}  // namespace

TEST_F(Autocomplete, AdmittedRowsInNameOrderWithACaseSensitivePrefix) {
  EXPECT_EQ(query("Met"), (std::vector<std::string>{"Metro", "Metroflag", "Metronome", "Metropat"}));
  EXPECT_EQ(query("met"), (std::vector<std::string>{"metro"}));
  EXPECT_TRUE(query("zzz").empty());
}

TEST_F(Autocomplete, TypedWildcardsAndQuotesMatchOnlyThemselves) {
  EXPECT_EQ(query("50%"), (std::vector<std::string>{"50%off"}));
  EXPECT_EQ(query("a_"), (std::vector<std::string>{"a_b"}));
  /* text that would break a statement built by pasting is only a pattern */
  EXPECT_TRUE(query("x' OR 1=1 --").empty());
  EXPECT_TRUE(query("?").empty());
}

TEST_F(Autocomplete, NoDatabaseAnswersNothing) {
  ezquery_initclass();
  ezquery_setdatabase(nullptr);
  t_object *q = (t_object *)object_new_typed(gensym("box"), gensym("ezquery"), 0, nullptr);
  ASSERT_NE(q, nullptr);
  t_atom av[2], rv;
  atom_setsym(av, gensym("SELECT 1"));
  atom_setobj(&rv, nullptr);
  object_method_typed(q, gensym("sqlstring"), 1, av, &rv);
  EXPECT_EQ(atom_getobj(&rv), nullptr);
  object_free(q);
}
