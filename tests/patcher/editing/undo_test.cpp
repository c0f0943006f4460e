/* The undo stack pair: groups run newest first, commands own their
   objects, the redo stack stands in while an undo replays (context 1),
   serial numbers follow undone transactions, and the dump. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/counting_object.h"
#include "zek/zek.h"
#include "zek/zek_jundo.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* An owner that logs each replayed message and, like the controller,
   files its reversal into the stack of the current context. */
struct Owner {
  t_object ob;
  t_jundo *undo;
  std::vector<std::string> *log;
};

void owner_anything(Owner *x, t_symbol *s, long ac, t_atom *av) {
  x->log->push_back(s->s_name);
  if (!x->undo) return;
  t_symbol *back = s == S("do") ? S("undo") : S("do");
  t_jundo_commandgroup *g = jundo_commandgroup_new("replayed");
  jundo_commandgroup_push(g, (t_object *)jundo_command_new(nullptr, back, ac, av));
  jundo_pushcommand(x->undo, jundo_getcurrentcontext(x->undo), (t_object *)g);
}

t_class *owner_class() {
  static t_class *c = [] {
    zek_kernel_init();
    jundo_initclass();
    t_class *k = class_new("undotestowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_addmethod(k, (method)owner_anything, "anything", ATOM_VARIABLE, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

struct Fixture {
  Fixture() {
    owner = (Owner *)object_alloc(owner_class());
    owner->log = &log;
    undo = jundo_new((t_object *)owner);
    owner->undo = undo;
  }
  ~Fixture() {
    object_free(undo);
    object_free(owner);
  }
  /* a finished transaction: one "do" command named name */
  void transaction(const char *name) {
    t_jundo_commandgroup *g = jundo_commandgroup_new(name);
    jundo_commandgroup_push(g, (t_object *)jundo_command_new(nullptr, S("do"), 0, nullptr));
    jundo_pushcommand(undo, 0, (t_object *)g);
  }
  std::vector<std::string> log;
  Owner *owner;
  t_jundo *undo;
};

}  // namespace

TEST(Undo, GroupRunsNewestFirst) {
  Fixture f;
  f.owner->undo = nullptr;
  t_jundo_commandgroup *g = jundo_commandgroup_new("two");
  jundo_commandgroup_push(g, (t_object *)jundo_command_new(nullptr, S("A"), 0, nullptr));
  jundo_commandgroup_push(g, (t_object *)jundo_command_new(nullptr, S("B"), 0, nullptr));
  t_jundo_commandgroup *nested = jundo_commandgroup_new("inner");
  jundo_commandgroup_push(nested, (t_object *)jundo_command_new(nullptr, S("C"), 0, nullptr));
  jundo_commandgroup_push(g, (t_object *)nested);
  object_method(g, S("execute"), f.owner);
  EXPECT_EQ(f.log, (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(jundo_commandgroup_getsize(g), 3);
  EXPECT_EQ(jundo_commandgroup_numcommands(g), 3);
  object_free(g);
}

TEST(Undo, SerialNumbersFollowUndoAndRedo) {
  Fixture f;
  f.transaction("first");
  f.transaction("second");
  EXPECT_EQ(jundo_topserialnumber(f.undo, 0), 2);
  ASSERT_EQ(jundo_undo(f.undo), 0);
  EXPECT_EQ(jundo_getcurrentcontext(f.undo), 0) << "the context comes back";
  EXPECT_EQ(jundo_topserialnumber(f.undo, 1), 2);
  EXPECT_STREQ(jundo_topname(f.undo, 1), "second");
  EXPECT_EQ(jundo_topserialnumber(f.undo, 0), 1);
  /* the replay's own record landed in the redo entry */
  t_jundo_commandgroup *redo = (t_jundo_commandgroup *)jundo_topcommand(f.undo, 1);
  EXPECT_EQ(jundo_commandgroup_getsize(redo), 1);
  ASSERT_EQ(jundo_redo(f.undo), 0);
  EXPECT_EQ(jundo_topserialnumber(f.undo, 0), 2);
  EXPECT_STREQ(jundo_topname(f.undo, 0), "second");
  EXPECT_EQ(f.undo->serialcounter, 3);
  EXPECT_EQ(jundo_canredo(f.undo), 0);
  EXPECT_EQ(f.log, (std::vector<std::string>{"do", "undo"}));
}

TEST(Undo, NewTransactionEmptiesRedoAndEmptyStacksRefuse) {
  Fixture f;
  EXPECT_EQ(jundo_undo(f.undo), -1);
  EXPECT_EQ(jundo_redo(f.undo), -1);
  EXPECT_EQ(jundo_canundo(nullptr), 0);
  f.transaction("one");
  ASSERT_EQ(jundo_undo(f.undo), 0);
  EXPECT_EQ(jundo_canredo(f.undo), 1);
  f.transaction("two");
  EXPECT_EQ(jundo_canredo(f.undo), 0);
  EXPECT_EQ(jundo_pushcommand(f.undo, 2, nullptr), -1);
}

TEST(Undo, CommandOwnsItsObjectsAndTheDumpDoesNot) {
  counted_reset();
  t_atom a[2];
  atom_setobj(a, counted_new(1));
  atom_setlong(a + 1, 7);
  t_jundo_command *c = jundo_command_new("named", S("msg"), 2, a);
  EXPECT_STREQ(jundo_command_getname(c), "named");
  jundo_command_setname(c, nullptr);
  EXPECT_EQ(jundo_command_getname(c), nullptr);

  Fixture f;
  t_jundo_commandgroup *g = jundo_commandgroup_new("g");
  jundo_commandgroup_push(g, (t_object *)c);
  jundo_pushcommand(f.undo, 0, (t_object *)g);
  t_dictionary *d = dictionary_new();
  jundo_appendtodictionary(f.undo, d);
  object_free(d);
  EXPECT_EQ(counted_frees(), 0) << "the dump only refers to the command's objects";

  long ac = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(jundo_commandgroup_getargsiftopmatches(g, S("msg"), &ac, &av), 0);
  EXPECT_EQ(ac, 2);
  EXPECT_EQ(jundo_commandgroup_getargsiftopmatches(g, S("other"), &ac, &av), 0);
  EXPECT_EQ(jundo_commandgroup_getargsiftopmatches(g, nullptr, &ac, &av), -1);
  object_free(f.undo);
  f.undo = jundo_new((t_object *)f.owner);
  EXPECT_EQ(counted_frees(), 1);
}

TEST(Undo, DumpLaysOutStacksGroupsAndCommands) {
  Fixture f;
  f.transaction("moved");
  t_dictionary *d = dictionary_new();
  jundo_appendtodictionary(f.undo, d);
  t_object *u = nullptr, *stack = nullptr, *head = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, S("undo"), &u), 0);
  ASSERT_EQ(dictionary_getdictionary((t_dictionary *)u, S("undostack"), &stack), 0);
  ASSERT_EQ(dictionary_getdictionary((t_dictionary *)stack, S("commandgroup"), &head), 0);
  t_symbol *name = nullptr;
  dictionary_getsym((t_dictionary *)head, S("name"), &name);
  EXPECT_STREQ(name->s_name, "undostack");
  long n = 0;
  t_atom *items = nullptr;
  ASSERT_EQ(dictionary_getatoms((t_dictionary *)stack, S("commands"), &n, &items), 0);
  ASSERT_EQ(n, 1);
  t_object *inner = nullptr, *cmds = nullptr;
  ASSERT_EQ(dictionary_getdictionary((t_dictionary *)atom_getobj(items), S("commandgroup"), &inner), 0);
  dictionary_getsym((t_dictionary *)inner, S("name"), &name);
  EXPECT_STREQ(name->s_name, "moved");
  ASSERT_EQ(dictionary_getatoms((t_dictionary *)atom_getobj(items), S("commands"), &n, &items), 0);
  ASSERT_EQ(n, 1);
  ASSERT_EQ(dictionary_getdictionary((t_dictionary *)atom_getobj(items), S("command"), &cmds), 0);
  t_symbol *msg = nullptr;
  dictionary_getsym((t_dictionary *)cmds, S("message"), &msg);
  EXPECT_STREQ(msg->s_name, "do");
  object_free(d);
}
