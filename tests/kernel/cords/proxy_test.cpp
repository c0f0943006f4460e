#include <gtest/gtest.h>

#include "tests/kernel/cords_fixture.h"

namespace {
struct Owner {
  t_object ob;
  int32_t inletnum;
  void *p1, *p2;
  std::vector<std::string> seen;
  int reenter; /* sends back into proxy 1 this many times */
};

void owner_int(Owner *x, long n) {
  x->seen.push_back("int " + std::to_string(n) + " var " + std::to_string(x->inletnum) + " at " +
                    std::to_string(proxy_getinlet(&x->ob)));
  if (x->reenter > 0) {
    x->reenter--;
    object_method(x->p1, gensym("int"), n + 1);
  }
}
void owner_any(Owner *x, t_symbol *s, long ac, t_atom *) {
  x->seen.push_back(std::string(s->s_name) + " " + std::to_string(ac) + " at " +
                    std::to_string(proxy_getinlet(&x->ob)));
}

Owner *owner_new(bool with_int) {
  static t_messlist *full, *bare;
  auto define_full = [](void *) {
    c_new(gensym("proxyowner"), nullptr, (short)sizeof(Owner), 0, 0);
    addint((method)owner_int);
    addmess((method)owner_any, "anything", ATOM_VARIABLE, 0);
  };
  auto define_bare = [](void *) { c_new(gensym("proxybare"), nullptr, (short)sizeof(Owner), 0, 0); };
  Owner *x = with_int ? (Owner *)obj_new(&full, define_full) : (Owner *)obj_new(&bare, define_bare);
  new (&x->seen) std::vector<std::string>();
  x->inletnum = 0;
  x->reenter = 0;
  x->p2 = proxy_new(x, 2, &x->inletnum); /* right to left */
  x->p1 = proxy_new(x, 1, &x->inletnum);
  return x;
}

void owner_free(Owner *x) {
  freeobject(x->p1);
  freeobject(x->p2);
  x->seen.~vector();
  freeobject(x);
}
}  // namespace

TEST(Proxy, ReportsTheInletPerMessageAndRestoresTheVariable) {
  ConsoleCapture cap;
  Owner *x = owner_new(true);
  EXPECT_EQ(inlet_count(&x->ob), 3);
  x->inletnum = 9;
  object_method(x->p2, gensym("int"), 5);
  EXPECT_EQ(x->inletnum, 9);
  EXPECT_EQ(proxy_getinlet(&x->ob), 0); /* inside no proxy */
  t_atom a;
  atom_setlong(&a, 1);
  typedmess((t_object *)x->p1, gensym("foo"), 1, &a);
  proxy_anythingmap(x->p1, gensym("anything"));
  typedmess((t_object *)x->p1, gensym("bar"), 1, &a);
  EXPECT_EQ(x->seen, (std::vector<std::string>{"int 5 var 2 at 2", "foo 1 at 1", "bar 1 at 1"}));
  EXPECT_TRUE(cap.lines().empty());
  /* the symbol binding plug-ins use */
  EXPECT_EQ((void *)gensym("__proxy_getinlet__")->s_thing, (void *)proxy_getinlet);
  owner_free(x);
}

TEST(Proxy, NestedEntriesPastTheStackCapacityStayPaired) {
  ConsoleCapture cap;
  Owner *x = owner_new(true);
  x->reenter = 9; /* ten nested entries of the same proxy on one thread */
  object_method(x->p1, gensym("int"), 0);
  ASSERT_EQ(x->seen.size(), 10u);
  for (auto &s : x->seen) EXPECT_NE(s.find("at 1"), std::string::npos) << s;
  EXPECT_EQ(proxy_getinlet(&x->ob), 0);
  owner_free(x);
}

TEST(Proxy, MissingMethodIsReportedAndTheStackIsLeftEmpty) {
  ConsoleCapture cap;
  Owner *x = owner_new(false);
  object_method(x->p1, gensym("int"), 3);
  object_method(x->p1, gensym("bang"));
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"proxybare doesn't understand \"int\"",
                                                   "proxybare doesn't understand \"bang\""}));
  EXPECT_EQ(proxy_getinlet(&x->ob), 0);
  owner_free(x);
}

TEST(ThreadStack, PushPopAndQueries) {
  t_threadstack *t = threadstack_new(8);
  uint32_t id = 0, *ids = nullptr;
  EXPECT_EQ(threadstack_top(t, &id), 0);
  threadstack_pop(t); /* empty: unchanged */
  for (int i = 0; i < 9; i++) threadstack_push(t);
  EXPECT_EQ(threadstack_stack(t, &ids), 9);
  EXPECT_EQ(threadstack_top(t, &id), 9);
  EXPECT_EQ(id, ids[0]);
  for (int i = 0; i < 9; i++) threadstack_pop(t);
  EXPECT_EQ(threadstack_stack(t, &ids), 0);
  threadstack_free(t);
}
