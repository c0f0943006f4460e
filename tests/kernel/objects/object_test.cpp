/* Objects: header and cleared body, retain and release, cloning, the
   freeing order, and the extension table. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/cords/inlet_layout.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {

// Checks how objects are made, shared and destroyed, using throwaway classes whose free functions
// report to the tests. body_free and io_free append to g_order, which the tests share, so a test
// that reads it clears it first. body_class registers each class under a name of its own, and
// tests allocate from it with object_alloc, except the Creator test, which goes through a
// constructor. The ExtensionTable tests cover values stored on an object under a symbol key: where
// they are kept, who owns them and how a box is reached through them.
std::vector<std::string> g_order;

struct Body {
  t_object ob;
  long words[6];
};

void body_free(Body *) { g_order.push_back("class free"); }

// Installs body_free in each class, so the death of any such object adds "class free" to g_order.
// A tiny class has the shorter t_small_object header and must pass its own size, because the
// default is that of Body with its full header.
t_class *body_class(const char *name, bool tiny, long size = sizeof(Body)) {
  zek_kernel_init();
  t_class *c = class_new(name, nullptr, (method)body_free, size, nullptr, 0);
  c->c_tiny = tiny;
  class_register(gensym("nobox"), c);
  return c;
}

TEST(Object, HeaderMagicAndClearedBody) {
  t_class *c = body_class("obj_full", false);
  Body *x = (Body *)object_alloc(c);
  EXPECT_EQ(x->ob.o_magic, ZEK_OBJECT_MAGIC);
  // The header points one entry past the start of the class's message list, and object_class still
  // gets from there back to c.
  EXPECT_EQ(x->ob.o_messlist, c->c_messlist + 1);
  EXPECT_EQ(object_class(x), c);
  EXPECT_EQ(x->ob.o_inlet, nullptr);
  EXPECT_EQ(x->ob.o_outlet, nullptr);
  for (long w : x->words) EXPECT_EQ(w, 0);
  EXPECT_EQ(object_classname(x), gensym("obj_full"));
  EXPECT_EQ(object_classname(nullptr), ps_nothing);
  object_free(x);

  t_class *s = body_class("obj_small", true, sizeof(t_small_object) + 24);
  char *y = (char *)object_alloc(s);
  for (size_t i = sizeof(t_small_object); i < sizeof(t_small_object) + 24; i++) EXPECT_EQ(y[i], 0);
  EXPECT_EQ(object_obex_get(y), nullptr); /* no place for a table */
  // The small header cannot be retained, so the call reports -1 instead of counting.
  EXPECT_EQ(object_retain((t_object *)y), -1);
  object_free(y);
}

TEST(Object, RetainKeepsAliveUntilTheLastRelease) {
  t_class *c = body_class("obj_retain", false);
  g_order.clear();
  Body *x = (Body *)object_alloc(c);
  EXPECT_EQ(object_retain(&x->ob), 0);
  // Allocation and retain make two references; this drops one, so the free function must not run
  // until the release below drops the other.
  object_free(x);
  EXPECT_TRUE(g_order.empty());
  EXPECT_EQ(x->ob.o_magic, ZEK_OBJECT_MAGIC);
  object_release(&x->ob);
  EXPECT_EQ(g_order, (std::vector<std::string>{"class free"}));
}

TEST(Object, BadObjectsAreRefused) {
  ConsoleCapture cap;
  // The magic is wrong and the memory is on the stack, so freeobject has to refuse it by the
  // header alone and print one line.
  t_object fake = {nullptr, 12345, nullptr, nullptr};
  freeobject(&fake);
  ASSERT_EQ(cap.lines().size(), 1u);
  char expect[64];
  snprintf(expect, sizeof expect, "freeobject: %lx: bad object", (unsigned long)(uintptr_t)&fake);
  EXPECT_EQ(cap.lines()[0].text, expect);
  EXPECT_EQ(object_free(nullptr), -2);
  EXPECT_EQ(object_notify(&fake, gensym("x"), nullptr), -1);
}

/* Stand-ins for inlets and outlets: they record and unlink themselves. */
struct Io {
  zek_inlet_layout in; /* inlets use the record's layout; outlets only need a next field */
  const char *name;
};
// Takes x off its owner's list; i_receiver tells which list, being set for outlets and null for
// inlets. head walks the links rather than the nodes, so removing the first entry and a later one
// is the same assignment, and an x that is not found changes nothing.
void io_free(Io *x) {
  g_order.push_back(x->name);
  t_object *owner = x->in.i_owner;
  void **head = x->in.i_receiver ? (void **)&owner->o_outlet : (void **)&owner->o_inlet;
  while (*head && *head != x) head = (void **)&((Io *)*head)->in.i_next;
  if (*head) *head = x->in.i_next;
}

TEST(Object, FreeingOrderIsClassFreeTableThenOutletsThenInlets) {
  t_class *c = body_class("obj_order", false);
  t_class *io = class_new("obj_io", nullptr, (method)io_free, sizeof(Io), nullptr, 0);
  io->c_tiny = 1;
  g_order.clear();
  Body *x = (Body *)object_alloc(c);
  // Appends at the tail, so each list keeps creation order and "outlet 1" must be freed before
  // "outlet 2".
  auto add = [&](const char *name, bool outlet) {
    Io *r = (Io *)object_alloc(io);
    r->name = name;
    r->in.i_owner = &x->ob;
    r->in.i_receiver = outlet ? &x->ob : nullptr;
    void **head = outlet ? (void **)&x->ob.o_outlet : (void **)&x->ob.o_inlet;
    while (*head) head = (void **)&((Io *)*head)->in.i_next;
    *head = r;
  };
  // Added first yet expected last, which shows that the order follows the kind and not the time of
  // creation.
  add("inlet 1", false);
  add("outlet 1", true);
  add("outlet 2", true);
  object_obex_store(x, gensym("somekey"), (t_object *)hashtab_new(0));
  object_free(x);
  EXPECT_EQ(g_order, (std::vector<std::string>{"class free", "outlet 1", "outlet 2", "inlet 1"}));
  // Must come after x is freed, since freeing x runs io_free through this class.
  class_free(io);
}

TEST(Object, CloneCopiesTheBodyButNotTheConnections) {
  t_class *c = body_class("obj_clone", false);
  // Answering "object_clone" with the generic cloner is what lets this class be cloned.
  class_addmethod(c, (method)object_clone_generic, "object_clone", ATOM_UNTYPED, 0);
  Body *x = (Body *)object_alloc(c);
  x->words[2] = 77;
  EXPECT_EQ(object_clonable(&x->ob), 1);
  Body *y = (Body *)object_clone(&x->ob);
  ASSERT_NE(y, nullptr);
  EXPECT_NE(y, x);
  EXPECT_EQ(y->words[2], 77);
  EXPECT_EQ(y->ob.o_inlet, nullptr);
  object_free(x);
  object_free(y);
}

TEST(ExtensionTable, QuickKeysPlaceholderAndSecondTable) {
  ConsoleCapture cap;
  t_class *c = body_class("obj_ext", false);
  Body *x = (Body *)object_alloc(c);
  t_object *patcher = (t_object *)object_alloc(c);
  object_obex_store(x, gensym("#P"), patcher);
  t_object *v = nullptr;
  EXPECT_EQ(object_obex_lookup(x, gensym("#P"), &v), 0);
  EXPECT_EQ(v, patcher);
  t_object *raw = nullptr;
  // "#P" is kept outside the hash table, so a direct table lookup misses it; code must ask
  // object_obex_lookup.
  EXPECT_EQ(hashtab_lookup(object_obex_get(x), gensym("#P"), &raw), -1);
  /* an object without inlets carries its table in a placeholder inlet */
  ASSERT_NE(x->ob.o_inlet, nullptr);
  EXPECT_EQ(object_classname(x->ob.o_inlet), gensym("obex_container"));
  t_hashtab *other = hashtab_new(7);
  EXPECT_EQ(object_obex_set(x, other), -1);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].text, "object_obex_set_sneaky: already existing outlet object hashtab for obj_ext");
  // The refused table was not taken over, so it is still the test's to free.
  object_free(other);
  EXPECT_EQ(object_obex_lookup(x, gensym("absent"), &v), -1);
  // v held the patcher until now: a failed lookup sets the result to null rather than leaving the
  // old value.
  EXPECT_EQ(v, nullptr);
  object_free(x); /* the placeholder goes with it; the patcher is not freed */
  EXPECT_EQ(patcher->o_magic, ZEK_OBJECT_MAGIC);
  object_free(patcher);
}

TEST(ExtensionTable, ClearingAQuickKeyForgetsItsValue) {
  t_class *c = body_class("obj_ext_clear", false);
  Body *x = (Body *)object_alloc(c);
  object_obex_store(x, gensym("attributes"), (t_object *)hashtab_new(13));
  t_object *v = nullptr;
  object_obex_lookup(x, gensym("attributes"), &v);
  EXPECT_NE(v, nullptr);
  EXPECT_EQ(object_sticky_clear(x, gensym("attributes"), gensym("all")), 0);
  // v still holds the old pointer here, so the null below must have been written by this lookup.
  object_obex_lookup(x, gensym("attributes"), &v);
  EXPECT_EQ(v, nullptr); /* not the freed table */
  object_free(x);
}

// got points to a vector owned by the test, which must outlive the box.
struct Boxed {
  t_object ob;
  std::vector<std::string> *got;
};
void *boxed_set(Boxed *x, t_symbol *s, long ac, t_atom *av) {
  std::string t = s->s_name;
  for (long i = 0; i < ac; i++) t += " " + std::to_string(atom_getlong(&av[i]));
  x->got->push_back(t);
  return nullptr;
}

TEST(ExtensionTable, SendboxForwardsToTheBox) {
  t_class *boxc = body_class("obj_boxrecv", false);
  class_addmethod(boxc, (method)boxed_set, "set", ATOM_VARIABLE, 0);
  std::vector<std::string> got;
  Boxed *box = (Boxed *)object_alloc(boxc);
  box->got = &got;
  t_class *c = body_class("obj_inbox", false);
  Body *x = (Body *)object_alloc(c);
  // The first atom is the selector and the rest are its arguments, so boxed_set receives "set"
  // with 1 and 2 and records "set 1 2".
  t_atom av[3];
  atom_setsym(&av[0], gensym("set"));
  atom_setlong(&av[1], 1);
  atom_setlong(&av[2], 2);
  // Without a "#B" entry there is no box to send to, hence -1.
  EXPECT_EQ(object_sendbox(x, nullptr, 3, av), -1);
  object_obex_store(x, gensym("#B"), &box->ob);
  EXPECT_EQ(object_sendbox(x, nullptr, 3, av), 0);
  EXPECT_EQ(got, (std::vector<std::string>{"set 1 2"}));
  object_free(x);
  object_free(box);
}

TEST(Creator, ConstructorCallsRecordTheNewestObject) {
  zek_kernel_init();
  EXPECT_EQ(gensym("#N")->s_thing, &g_zek_qnewobj);
  // Static so that the lambda can use c without capturing it; only a lambda with no captures
  // converts to the plain function pointer that m_fun needs.
  static t_class *c = body_class("obj_made", false);
  c->c_newmess->m_fun = (method)+[](long n) -> void * {
    Body *b = (Body *)object_alloc(c);
    b->words[0] = n;
    return b;
  };
  // Declares one long argument, so the atom holding 42 reaches the constructor as a plain long.
  c->c_newmess->m_type[0] = ATOM_LONG;
  t_atom a;
  atom_setlong(&a, 42);
  Body *b = (Body *)object_new_typed(gensym("nobox"), gensym("obj_made"), 1, &a);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->words[0], 42);
  EXPECT_EQ((void *)g_zek_newest, (void *)b);
  object_free(b);
}

}  // namespace
