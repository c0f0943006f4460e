/*
 * Exercises the binding of objects to global names, together with three small helpers: the two-way
 * map, the symbol object and the typed atom arguments. A Client object stands in for a listener:
 * client_notify appends each message it gets to a vector owned by the test, which the test then
 * compares with the expected calls. References and bindings are paired with their dereferences and
 * unbindings, and the objects are freed at the end of a test.
 */
#include <gtest/gtest.h>

#include "tests/kernel/cords_fixture.h"

namespace {
struct Client {
  t_object ob;
  std::vector<std::pair<std::string, void *>> *heard;
};
// Keeps only the message name and the data pointer; the data is the object being bound or unbound.
void client_notify(Client *x, t_symbol *, t_symbol *msg, void *, void *data) {
  x->heard->push_back({msg->s_name, data});
}
Client *client_new(std::vector<std::pair<std::string, void *>> *heard) {
  // The class is built and registered on the first call and reused afterwards, so several tests
  // can make clients.
  static t_class *c;
  if (!c) {
    c = class_new("gsclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(c, (method)client_notify, "notify", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), c);
  }
  Client *x = (Client *)object_alloc(c);
  // The vector is borrowed, so it has to outlive the client that writes to it.
  x->heard = heard;
  return x;
}
}  // namespace

TEST(GlobalSymbol, ClientsLearnOfBindingAndUnbinding) {
  ConsoleCapture cap;
  std::vector<std::pair<std::string, void *>> heard;
  Client *cl = client_new(&heard);
  // Nothing is bound yet, so the result is null, but the client is registered all the same and
  // hears of the later binding.
  EXPECT_EQ(globalsymbol_reference(&cl->ob, "tempo", "cordrec"), nullptr);
  Rec *a = rec_new("A");
  EXPECT_EQ(globalsymbol_bind(&a->ob, "tempo"), 0);
  // With a null client the call just reads the bound object; no listener is added, but the
  // reference is still given back on the next line.
  EXPECT_EQ(globalsymbol_reference(nullptr, "tempo", "cordrec"), (void *)a);
  globalsymbol_dereference(nullptr, "tempo", "cordrec");
  globalsymbol_unbind(&a->ob, "tempo");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], (std::pair<std::string, void *>{"globalsymbol_binding", a}));
  EXPECT_EQ(heard[1], (std::pair<std::string, void *>{"globalsymbol_unbinding", a}));
  /* another class has its own record under the same name */
  Rec *f = rec_new("F", true);
  EXPECT_EQ(globalsymbol_bind(&f->ob, "tempo"), 0);
  // The cordrec record is still held by the client's reference, yet it is empty after the unbind
  // and is not filled by a cordfloat object of the same name.
  EXPECT_EQ(globalsymbol_reference(nullptr, "tempo", "cordrec"), nullptr);
  EXPECT_EQ(globalsymbol_reference(nullptr, "tempo", "cordfloat"), (void *)f);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(globalsymbol_bind(&a->ob, ""), -1);
  globalsymbol_dereference(&cl->ob, "tempo", "cordrec");
  globalsymbol_dereference(nullptr, "tempo", "cordfloat");
  globalsymbol_unbind(&f->ob, "tempo");
  freeobject(a);
  freeobject(f);
  freeobject(cl);
  // Nothing may be posted, not even for the refused empty name.
  EXPECT_TRUE(cap.lines().empty());
}

TEST(GlobalSymbol, UnreferencedRecordsGoAtOnce) {
  ConsoleCapture cap;
  Rec *a = rec_new("A");
  globalsymbol_bind(&a->ob, "solo");
  globalsymbol_unbind(&a->ob, "solo"); /* nobody referenced it: freed */
  std::vector<std::pair<std::string, void *>> heard;
  Client *cl = client_new(&heard);
  EXPECT_EQ(globalsymbol_reference(&cl->ob, "solo", "cordrec"), nullptr);
  globalsymbol_bind(&a->ob, "solo");
  ASSERT_EQ(heard.size(), 1u); /* the new record has the new client */
  globalsymbol_unbind(&a->ob, "solo");
  globalsymbol_dereference(&cl->ob, "solo", "cordrec");
  /* a key that reads the same for another class: "a_b"+"cordrec" vs "a"+"b_cordrec" */
  EXPECT_EQ(globalsymbol_bind(&a->ob, "x_cordrec"), 0);
  freeobject(cl);
  freeobject(a);
}

TEST(QuickMap, MapsBothWays) {
  ConsoleCapture cap;
  t_quickmap *m = quickmap_new();
  int a, b, c;
  // Starts as a third address, so the first look-up has to overwrite it for the check to pass.
  void *out = &c;
  quickmap_add(m, &a, &b);
  EXPECT_EQ(quickmap_lookup_key2(m, &b, &out), 0);
  EXPECT_EQ(out, &a);
  EXPECT_EQ(quickmap_lookup_key1(m, &a, &out), 0);
  EXPECT_EQ(out, &b);
  quickmap_drop(m, &a, &b);
  EXPECT_EQ(quickmap_lookup_key1(m, &a, &out), -1);
  // A failed look-up clears the output instead of leaving the earlier &b in it.
  EXPECT_EQ(out, nullptr);
  object_free(m);
}

TEST(SymObject, MatchesBySymbol) {
  ConsoleCapture cap;
  t_symobject *s = symobject_new(gensym("alpha")), *e = symobject_new(nullptr);
  EXPECT_EQ(e->sym, ps_nothing);
  EXPECT_TRUE(symobject_linklist_match(s, gensym("alpha")));
  EXPECT_FALSE(symobject_linklist_match(s, gensym("beta")));
  object_free(s);
  object_free(e);
}

TEST(Utilities, ObjectOfClassFromAtoms) {
  ConsoleCapture cap;
  Rec *a = rec_new("A");
  t_atom av[2];
  atom_setobj(av, a);
  atom_setlong(av + 1, 3);
  t_object *out = nullptr;
  EXPECT_EQ(atom_arg_getobjclass(&out, 0, 2, av, gensym("cordrec")), 0);
  EXPECT_EQ(out, &a->ob);
  // Index 2 equals the count, so it lies past the end; index 1 holds a long, and the last call
  // names a different class.
  EXPECT_EQ(atom_arg_getobjclass(&out, 2, 2, av, gensym("cordrec")), -1);
  EXPECT_EQ(atom_arg_getobjclass(&out, 1, 2, av, gensym("cordrec")), -1);
  EXPECT_EQ(atom_arg_getobjclass(&out, 0, 2, av, gensym("other")), -1);
  EXPECT_EQ(my_object_getmethod(a, gensym("int")), (method)rec_int);
  EXPECT_EQ(my_object_getmethod(a, gensym("nosuch")), nullptr);
  cap.clear();
  postargs(1, av + 1);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{" 3 "}));
  freeobject(a);
}
