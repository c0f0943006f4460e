/* Classes: method arrays and lookup, the extra table, registration in
   namespaces, aliases, lookup without loading. */
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {

// Two distinct functions, so comparing addresses tells which one a look-up returned.
void *m_one(t_object *) { return (void *)1; }
void *m_two(t_object *) { return (void *)2; }

// Starts the kernel so that a test can run alone. The class comes back unregistered; the caller
// registers it or gives it to class_free.
t_class *fresh(const char *name) {
  zek_kernel_init();
  return class_new(name, nullptr, nullptr, sizeof(t_object), nullptr, 0);
}

TEST(Class, FreshClassAndMethodReplacement) {
  t_class *c = fresh("cls_fresh");
  // A new class already has three entries: a header, "classname" and the terminator.
  EXPECT_EQ(c->c_messcount, 3);
  EXPECT_EQ(c->c_messlist[1].m_sym, gensym("classname"));
  EXPECT_EQ(c->c_messlist[1].m_type[0], ATOM_UNTYPED);
  // The header entry holds the class pointer where other entries hold a name, so a walk over
  // method names starts at index 1.
  EXPECT_EQ((t_class *)c->c_messlist[0].m_sym, c);
  class_addmethod(c, (method)m_one, "bang", 0);
  class_addmethod(c, (method)m_two, "bang", 0);
  // The second "bang" replaced the first in place, so the count rose by one, from 3 to 4.
  EXPECT_EQ(c->c_messcount, 4);
  EXPECT_EQ(class_method(c, gensym("bang")), (method)m_two);
  // "free" was never added and is not in the count, yet it resolves to object_free.
  EXPECT_EQ(class_method(c, gensym("free")), (method)object_free);
  // A miss yields method_false instead of null. class_mess does the same even for a null class,
  // while class_fastmess, used further down, returns null.
  EXPECT_EQ(class_method(c, gensym("nothing")), (method)method_false);
  EXPECT_EQ(class_mess(c, gensym("free"))->m_fun, (method)object_free);
  EXPECT_EQ(class_mess(nullptr, gensym("x"))->m_fun, (method)method_false);
  EXPECT_EQ(class_addmethod(nullptr, (method)m_one, "x", 0), -2);
  EXPECT_EQ(class_free(c), 0);
}

/* A class with methods prefix0 .. prefix(n-1), all m_one. */
t_class *with_methods(const char *name, const char *prefix, int n) {
  t_class *c = fresh(name);
  char method_name[16];
  for (int i = 0; i < n; i++) {
    // The name must fit 16 bytes with its number. A longer one would be cut, and names cut alike
    // would replace each other and spoil the count.
    snprintf(method_name, sizeof method_name, "%s%d", prefix, i);
    class_addmethod(c, (method)m_one, method_name, 0);
  }
  return c;
}

TEST(Class, MethodTableServesLookupsAboveTwentyEntriesAfterRegistration) {
  t_class *c = with_methods("cls_big", "m", 19);
  // 19 methods and the 3 built-in entries make 22, just past the twenty that call for a table. The
  // table itself appears at registration, not before.
  EXPECT_EQ(c->c_messcount, 22);
  EXPECT_EQ(c->c_methods, nullptr);
  ASSERT_EQ(class_register(gensym("nobox"), c), 0);
  ASSERT_NE(c->c_methods, nullptr);
  t_messlist *e = class_fastmess(c, gensym("m7"));
  ASSERT_NE(e, nullptr);
  // The look-up returns the entry inside the method object, not a copy of it.
  EXPECT_EQ(e, &class_getmethod_object(c, gensym("m7"))->mo_messlist);
  // Adding after registration has to update the table too, both for class look-ups and for getml
  // on an instance.
  class_addmethod(c, (method)m_two, "late", 0);
  EXPECT_EQ(class_fastmess(c, gensym("late"))->m_fun, (method)m_two);
  t_object *x = (t_object *)object_alloc(c);
  EXPECT_EQ(getml(x, gensym("late"))->m_fun, (method)m_two);
  object_free(x);
}

/* Look-ups in a class's tables are asked again and again: every change
   made through the kernel shows at the next look-up, on this thread and on
   another one. */
TEST(Class, TableLookUpsSeeEveryChangeAtOnce) {
  t_class *c = with_methods("cls_changes", "k", 24);
  ASSERT_EQ(class_register(gensym("nobox"), c), 0);
  ASSERT_NE(c->c_methods, nullptr);
  // Asked several times, hit and miss alike, so that any remembered answer is in place before the
  // changes below.
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(class_method(c, gensym("k5")), (method)m_one);
    EXPECT_EQ(class_fastmess(c, gensym("absent")), nullptr);
  }
  class_addmethod(c, (method)m_two, "k5", 0); /* replaced in its place */
  EXPECT_EQ(class_method(c, gensym("k5")), (method)m_two);
  // The name has just been missed three times; an earlier miss must not hide the new method.
  class_addmethod(c, (method)m_two, "absent", 0);
  EXPECT_EQ(class_fastmess(c, gensym("absent"))->m_fun, (method)m_two);
  // Joined at once, so this checks what another thread sees after a change, not simultaneous
  // access.
  std::thread([&] { EXPECT_EQ(class_method(c, gensym("k5")), (method)m_two); }).join();
  class_addmethod(c, (method)m_one, "k5", 0);
  std::thread([&] { EXPECT_EQ(class_method(c, gensym("k5")), (method)m_one); }).join();
  /* a sticky entry cleared from the methods table is gone */
  class_sticky_clear(c, gensym("methods"), gensym("k7"));
  EXPECT_EQ(class_fastmess(c, gensym("k7")), nullptr);

  /* attributes: missing, then added, then replaced */
  EXPECT_EQ(class_attr_get(c, gensym("level")), nullptr);
  // Adding a different attribute must not turn the earlier miss for "level" into a hit.
  class_addattr(c, attribute_new_parse("other", gensym("long"), 0, "1"));
  EXPECT_EQ(class_attr_get(c, gensym("level")), nullptr);
  t_object *level = attribute_new_parse("level", gensym("long"), 0, "1");
  class_addattr(c, level);
  EXPECT_EQ(class_attr_get(c, gensym("level")), level);
  t_object *again = attribute_new_parse("level", gensym("long"), 0, "2");
  class_addattr(c, again);
  // Compared by pointer, since both attributes carry the same name and the newer one must win.
  EXPECT_EQ(class_attr_get(c, gensym("level")), again);
  std::thread([&] { EXPECT_EQ(class_attr_get(c, gensym("level")), again); }).join();
}

TEST(Class, ManyMethodsKeepTheirOrderTheirObjectsAndTheStickyAttributes) {
  t_class *c = fresh("cls_many");
  t_object *undoc = attribute_new_parse("undocumented", gensym("long"), 0, "1");
  // From here until the clear below, each method added to the class picks up this attribute.
  ASSERT_EQ(class_sticky(c, gensym("sticky_method"), gensym("undocumented"), undoc), 0);
  char name[16];
  for (int i = 0; i < 300; i++) {
    snprintf(name, sizeof name, "many%d", i);
    class_addmethod(c, i % 2 ? (method)m_one : (method)m_two, name, 0);
  }
  // Ends the sticky span, so "plain", added next, must come out without the attribute.
  class_sticky_clear(c, gensym("sticky_method"), gensym("undocumented"));
  class_addmethod(c, (method)m_one, "plain", 0);
  // 300 numbered methods and "plain" on top of the 3 built-in entries give 304, so the terminator
  // sits at index 303.
  ASSERT_EQ(c->c_messcount, 3 + 301);
  /* header, "classname", the methods in the order added, the terminator */
  for (int i = 0; i < 300; i++) {
    snprintf(name, sizeof name, "many%d", i);
    // The offset skips the header and "classname": many0 is at index 2, many299 at 301 and "plain"
    // at 302.
    ASSERT_EQ(c->c_messlist[2 + i].m_sym, gensym(name));
    ASSERT_EQ(c->c_messlist[2 + i].m_fun, i % 2 ? (method)m_one : (method)m_two);
  }
  EXPECT_EQ(c->c_messlist[302].m_sym, gensym("plain"));
  EXPECT_EQ(c->c_messlist[303].m_sym, nullptr);
  ASSERT_EQ(class_register(gensym("nobox"), c), 0);
  t_method_object *mo = class_getmethod_object(c, gensym("many150"));
  ASSERT_NE(mo, nullptr);
  // 150 is even, so the loop above gave it m_two.
  EXPECT_EQ(method_object_getmethod(mo), (method)m_two);
  EXPECT_EQ(object_attr_getlong(mo, gensym("undocumented")), 1);
  t_method_object *plain = class_getmethod_object(c, gensym("plain"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(object_attr_get(plain, gensym("undocumented")), nullptr);
  auto *methods = (t_hashtab *)class_extra_lookup(c, gensym("methods"));
  ASSERT_NE(methods, nullptr);
  // One object per added method, 300 + 1; "classname" is not among them.
  EXPECT_EQ(hashtab_getsize(methods), 301);
}

TEST(Class, ExtraTableStickyAndWrappers) {
  t_class *c = fresh("cls_extra");
  // A null value is refused with -2 and nothing is stored.
  EXPECT_EQ(class_extra_store(c, gensym("k"), nullptr), -2);
  t_hashtab *v = hashtab_new(0);
  EXPECT_EQ(class_extra_store(c, gensym("k"), (t_object *)v), 0);
  EXPECT_EQ(class_extra_lookup(c, gensym("k")), v);
  t_hashtab *s = hashtab_new(0);
  EXPECT_EQ(class_sticky(c, gensym("sticky_attr"), gensym("category"), (t_object *)s), 0);
  EXPECT_NE(class_extra_lookup(c, gensym("sticky_attr")), nullptr);
  // "all" clears every sticky entry of that kind, after which the table itself is gone from the
  // extra table.
  EXPECT_EQ(class_sticky_clear(c, gensym("sticky_attr"), gensym("all")), 0);
  EXPECT_EQ(class_extra_lookup(c, gensym("sticky_attr")), nullptr);
  class_addtypedwrapper(c, (method)m_one, "wrapped", ATOM_LONG, 0);
  EXPECT_EQ(class_typedwrapper_get(c, gensym("wrapped"))->m_type[0], ATOM_LONG);
  EXPECT_EQ(class_free(c), 0);
}

TEST(ClassRegistry, NamespacesAliasesAndPaths) {
  ConsoleCapture cap;
  t_class *a = fresh("cls_foo");
  t_class *b = fresh("cls_foo");
  // A null namespace means "nobox", so the next registration, of a second class with the same
  // name, collides and gets -3. The first class stays in place.
  EXPECT_EQ(class_register(nullptr, a), 0);
  EXPECT_EQ(class_register(gensym("nobox"), b), -3);
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("cls_foo")), a);
  // The refused class was never taken into the namespace, so the test still has to free it.
  class_free(b);
  EXPECT_EQ(class_namespace(a), gensym("nobox"));
  EXPECT_EQ(class_getpath(a), 0);
  EXPECT_EQ(class_isexternal(a), 0);

  t_class *box = fresh("cls_boxy");
  EXPECT_EQ(class_register(gensym("box"), box), 0);
  EXPECT_EQ(class_is_box(box), 1);
  // This method was not added by the test; registering in "box" supplies it.
  EXPECT_NE(class_fastmess(box, gensym("sendbox")), nullptr);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("cls_boxy")), box);
  // The file extension is dropped before the name is compared.
  EXPECT_EQ(class_getifloaded(gensym("box"), gensym("cls_boxy.qzo")), box);
  EXPECT_EQ(class_getifloaded_casefree(gensym("box"), gensym("CLS_Boxy")), box);
  EXPECT_EQ(class_alias(box, gensym("cls_boxalias")), 0);
  t_class *alias = class_findbyname(gensym("box"), gensym("cls_boxalias"));
  ASSERT_NE(alias, nullptr);
  // The alias is a class record of its own, marked by the flag, that shares the original's
  // creation entry.
  EXPECT_TRUE(alias->c_flags & CLASS_FLAG_ALIAS);
  EXPECT_EQ(alias->c_newmess, box->c_newmess);
  EXPECT_EQ(class_setpath(box, 5), 0);
  EXPECT_EQ(class_getpath(box), 5);
  // With path 5 the class counts as external; cls_foo above, with path 0, did not.
  EXPECT_EQ(classname_isexternal(gensym("cls_boxy")), 1);
}

TEST(ClassRegistry, KernelSupportClassesAreRegisteredInNobox) {
  zek_kernel_init();
  for (const char *name : {"linklist", "hashtab", "hashtab_entry", "method_object", "object_reference",
                           "reg_object", "reg_object_pmap"})
    EXPECT_NE(class_findbyname(gensym("nobox"), gensym(name)), nullptr) << name;
}

TEST(ClassRegistry, BoxLookupNeverLoadsForCreatorNamesOrPaths) {
  zek_kernel_init();
  for (const char *name : {"p", "patcher", "../evil", "dir/evil", "a\\b"})
    EXPECT_EQ(class_findbyname(gensym("box"), gensym(name)), nullptr) << name;
  EXPECT_EQ(class_findbyname(gensym("box"), nullptr), nullptr);
}

/* Commands: found and run by name, enabled only through an enabler. */
long cmd_run(t_object *, t_symbol *, long ac, t_atom *, t_atom *) { return 10 + ac; }
long cmd_enabled(t_object *, t_symbol *) { return 1; }

TEST(ClassCommands, RunEnableAndMissing) {
  t_class *c = fresh("cls_cmd");
  // Registered without an enabler: "cut" reports as disabled below and yet still runs when asked
  // to.
  EXPECT_EQ(class_addcommand(c, (method)cmd_run, nullptr, nullptr, gensym("cut")), 0);
  EXPECT_EQ(class_addcommand(c, (method)cmd_run, (method)cmd_enabled, nullptr, gensym("paste")), 0);
  class_register(gensym("nobox"), c);
  t_object *x = (t_object *)object_alloc(c);
  EXPECT_EQ(object_commandenabled(x, gensym("cut")), 0);
  EXPECT_EQ(object_commandenabled(x, gensym("paste")), 1);
  t_atom a;
  // cmd_run adds the argument count to 10, so one atom gives 11. This shows that the count is
  // passed through.
  EXPECT_EQ(object_handlecommand(x, gensym("cut"), 1, &a, nullptr), 11);
  // An unknown command gives 0, which differs from any result of cmd_run here.
  EXPECT_EQ(object_handlecommand(x, gensym("nothing"), 0, nullptr, nullptr), 0);
  method m = nullptr;
  // 0 means found, with the function written to m; the stale object below gets -1.
  EXPECT_EQ(object_getcommand(x, gensym("paste"), &m), 0);
  EXPECT_EQ(m, (method)cmd_run);
  t_atom rv;
  // A command also answers as an ordinary typed message; with no arguments the result is 10.
  EXPECT_EQ(object_method_typed(x, gensym("cut"), 0, nullptr, &rv), 10);

  /* a record that looks like one of these objects but lacks the magic
     word (a freed one, a plain record bound to a symbol) is no object */
  t_object stale = *x;
  // Changed on a stack copy, so x keeps its magic word and can still be freed at the end.
  stale.o_magic = 0;
  EXPECT_EQ(object_handlecommand(&stale, gensym("cut"), 0, nullptr, nullptr), 0);
  EXPECT_EQ(object_commandenabled(&stale, gensym("paste")), 0);
  EXPECT_EQ(object_getcommand(&stale, gensym("paste"), &m), -1);
  EXPECT_EQ(object_class(&stale), nullptr);
  EXPECT_EQ(object_classname(&stale), gensym(""));
  object_free(x);
}

}  // namespace
