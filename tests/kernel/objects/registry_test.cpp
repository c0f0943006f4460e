/* Registry: shared registrations, attachment and notification, and the
   retain arithmetic around freeing. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {

// Exercises the registry with two kinds of object: things, whose free function counts into
// g_frees, and clients, which log each notification as "message@name". A thing is registered under
// a name, clients attach to it by name or by pointer, and object_notify or the thing's own freeing
// then reaches client_notify. g_frees is shared by the tests, so a test zeroes it just before the
// steps it counts. The vector a client logs to belongs to the test and must outlive the client.
struct Client {
  t_object ob;
  std::vector<std::string> *heard;
  bool free_on_free;
};

// Logs before it may free x, because x cannot be touched afterwards. A notification without a name
// is logged with "-", so "free" would read "free@-".
void *client_notify(Client *x, t_symbol *name, t_symbol *msg, void *, void *) {
  x->heard->push_back(std::string(msg->s_name) + "@" + (name ? name->s_name : "-"));
  if (x->free_on_free && msg == gensym("free")) object_free(x);
  return nullptr;
}

int g_frees;
void counted_free(void *) { g_frees++; }

// The 8 bytes beyond the header are room for the extension table's pointer, and the offset call
// tells the class where that room is.
t_class *thing_class(const char *name) {
  zek_kernel_init();
  t_class *c = class_new(name, nullptr, (method)counted_free, sizeof(t_object) + 8, nullptr, 0);
  class_obexoffset_set(c, sizeof(t_object));
  class_register(gensym("nobox"), c);
  return c;
}

// Built once on first use and then shared, so the class name is registered only a single time.
t_class *client_class() {
  static t_class *c = [] {
    zek_kernel_init();
    t_class *k = class_new("reg_client", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k, (method)client_notify, "notify", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

Client *client(std::vector<std::string> *heard, bool free_on_free = false) {
  Client *c = (Client *)object_alloc(client_class());
  c->heard = heard;
  c->free_on_free = free_on_free;
  return c;
}

t_symbol *nb() { return gensym("nobox"); }

TEST(Registry, SecondRegistrantSharesTheFirstObject) {
  t_class *c = thing_class("reg_thing");
  t_object *a = (t_object *)object_alloc(c);
  t_object *b = (t_object *)object_alloc(c);
  g_frees = 0;
  EXPECT_EQ(object_register(nb(), gensym("x"), a), a);
  // Same name and same class: b is freed and the caller gets a instead, so only the returned
  // pointer may be used from here on.
  EXPECT_EQ(object_register(nb(), gensym("x"), b), a);
  EXPECT_EQ(g_frees, 1); /* b */
  // Two registrants share a, so it takes two frees: this one drops a reference and the name stays
  // findable, the next one destroys a and removes the name.
  object_free(a);
  EXPECT_EQ(g_frees, 1);
  EXPECT_EQ(object_findregistered(nb(), gensym("x")), a);
  object_free(a);
  EXPECT_EQ(g_frees, 2);
  EXPECT_EQ(object_findregistered(nb(), gensym("x")), nullptr);
}

TEST(Registry, PublishedNamespaceLookupAndTableEnforcement) {
  t_class *c = thing_class("reg_published");
  t_object *a = (t_object *)object_alloc(c);
  ASSERT_EQ(object_register(nb(), gensym("pub_x"), a), a);
  struct hashtab *names = reg_object_namespace_lookup(nb());
  ASSERT_NE(names, nullptr);
  t_object *found = nullptr;
  EXPECT_EQ(hashtab_lookup(names, gensym("pub_x"), &found), 0);
  // Only the presence of an entry is checked, not that its value is a itself.
  EXPECT_NE(found, nullptr);
  t_symbol *none = gensym("reg_no_such_namespace");
  EXPECT_EQ(reg_object_namespace_lookup(none), nullptr);
  EXPECT_EQ(reg_object_namespace_lookup(none), nullptr) << "looking up makes no table";
  struct hashtab *t = object_obex_enforce(a);
  EXPECT_NE(t, nullptr);
  // The first call made the table; a repeat must return that same one and not replace it.
  EXPECT_EQ(object_obex_enforce(a), t);
  EXPECT_EQ(object_obex_get(a), t);
  // An address that is no object gets null, without being read as one.
  EXPECT_EQ(object_obex_enforce((void *)1), nullptr);
  object_free(a);
}

TEST(Registry, OtherClassUnderTakenNameIsFreedAndRenameMovesTheName) {
  t_class *c = thing_class("reg_a");
  t_class *d = thing_class("reg_b");
  t_object *a = (t_object *)object_alloc(c);
  t_object *other = (t_object *)object_alloc(d);
  object_register(nb(), gensym("taken"), a);
  g_frees = 0;
  // A different class cannot share the name, so the newcomer is freed and null returned; other is
  // gone after this line.
  EXPECT_EQ(object_register(nb(), gensym("taken"), other), nullptr);
  EXPECT_EQ(g_frees, 1);
  // Registering again in the same namespace is a rename: "taken" is released and "moved" leads to
  // a.
  EXPECT_EQ(object_register(nb(), gensym("moved"), a), a);
  EXPECT_EQ(object_findregistered(nb(), gensym("taken")), nullptr);
  EXPECT_EQ(object_findregistered(nb(), gensym("moved")), a);
  t_symbol *ns = nullptr, *name = nullptr;
  EXPECT_EQ(object_findregisteredbyptr(&ns, &name, a), 0);
  EXPECT_EQ(name, gensym("moved"));
  ConsoleCapture cap;
  // Moving to another namespace is refused with one printed line; a stays alive and is still the
  // test's to free.
  EXPECT_EQ(object_register(gensym("box"), gensym("moved"), a), nullptr);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].text, "object_register: object already registered in nobox, cannot reregister in box");
  object_free(a);

}

TEST(Registry, UniqueNamesTakeTheFirstFreeIndex) {
  t_class *c = thing_class("reg_u");
  t_object *x[4];
  for (auto &o : x) o = (t_object *)object_alloc(c);
  object_register(nb(), gensym("buf"), x[0]);
  object_register(nb(), gensym("buf[5]"), x[1]);
  // The search starts at 1 and ignores the higher "buf[5]", so x[2] gets index 1 and x[3] index 2.
  EXPECT_EQ(object_register_unique(nb(), gensym("buf"), x[2]), gensym("buf[1]"));
  EXPECT_EQ(object_register_unique(nb(), gensym("buf"), x[3]), gensym("buf[2]"));
  for (auto &o : x) object_free(o);
  t_object *anon = (t_object *)object_alloc(c);
  // With a null name the registry makes up a unique symbol, which is read back through the pointer
  // lookup.
  EXPECT_EQ(object_register(nb(), nullptr, anon), anon);
  t_symbol *ns = nullptr, *name = nullptr;
  ASSERT_EQ(object_findregisteredbyptr(&ns, &name, anon), 0);
  EXPECT_EQ(symbol_is_unique(name), 1);
  EXPECT_EQ(ns, nb());
  object_free(anon);
}

TEST(Registry, AttachNotifyDetachAndTheFreeNotifications) {
  t_class *c = thing_class("reg_n");
  std::vector<std::string> h1, h2;
  Client *c1 = client(&h1), *c2 = client(&h2);
  // Nobody holds the name yet, so null is returned. Together with the attach after registration,
  // c1 must still hear "changed" only once.
  EXPECT_EQ(object_attach(nb(), gensym("n"), c1), nullptr);
  t_object *a = (t_object *)object_alloc(c);
  object_register(nb(), gensym("n"), a);
  EXPECT_EQ(object_attach(nb(), gensym("n"), c1), a);
  EXPECT_EQ(object_attach(nb(), gensym("n"), c2), a);
  EXPECT_EQ(object_attach(nb(), gensym("n"), c2), a); /* once only */
  object_notify(a, gensym("changed"), nullptr);
  EXPECT_EQ(h1, (std::vector<std::string>{"changed@n"}));
  EXPECT_EQ(h2, h1);
  EXPECT_EQ(object_detach(nb(), gensym("n"), c2), 0);
  object_notify(a, gensym("again"), nullptr);
  EXPECT_EQ(h2.size(), 1u);
  object_attach_byptr(c2, a);
  h1.clear(), h2.clear();
  object_free(a);
  // Freeing the object sends "free" twice to each attached client, so a handler has to cope with
  // the repeat.
  EXPECT_EQ(h1, (std::vector<std::string>{"free@n", "free@n"}));
  EXPECT_EQ(h2, h1);
  object_free(c1);
  object_free(c2);
}

TEST(Registry, ClientThatFreesItselfHearsFreeOnce) {
  t_class *c = thing_class("reg_selffree");
  std::vector<std::string> heard, other;
  Client *quitter = client(&heard, true);
  Client *stayer = client(&other);
  t_object *a = (t_object *)object_alloc(c);
  object_register(nb(), gensym("sf"), a);
  // Attached before the other client and freed inside its own callback, so the notification has to
  // go on to stayer without touching quitter again.
  object_attach(nb(), gensym("sf"), quitter);
  object_attach(nb(), gensym("sf"), stayer);
  object_free(a); /* the sanitizer catches any call into the freed client */
  EXPECT_EQ(heard, (std::vector<std::string>{"free@sf"}));
  EXPECT_EQ(other.size(), 2u);
  object_free(stayer);
}

TEST(Registry, RegisteredObjectRetainedByAnotherUserLivesUntilReleased) {
  t_class *c = thing_class("reg_retained");
  t_object *a = (t_object *)object_alloc(c);
  object_register(nb(), gensym("kept"), a);
  // Two references now: the owner's free leaves one, and a stays alive and registered until the
  // release.
  object_retain(a); /* another user */
  g_frees = 0;
  object_free(a); /* the owner */
  EXPECT_EQ(g_frees, 0);
  EXPECT_EQ(object_findregistered(nb(), gensym("kept")), a);
  object_release(a);
  EXPECT_EQ(g_frees, 1);
  EXPECT_EQ(object_findregistered(nb(), gensym("kept")), nullptr);
}

TEST(Registry, DetachAndAttachErrors) {
  ConsoleCapture cap;
  t_class *c = thing_class("reg_err");
  t_object *a = (t_object *)object_alloc(c);
  std::vector<std::string> h;
  Client *cl = client(&h);
  EXPECT_EQ(object_detach(nb(), gensym("nobody"), cl), -1);
  EXPECT_EQ(object_detach(nb(), gensym("nobody"), nullptr), -1);
  EXPECT_EQ(object_attach_byptr(cl, a), -1);
  // A single line in all also shows that the two failed detaches above printed nothing.
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].text, "object_attach_byptr: reg_err is not registered. trying to attach reg_client");
  EXPECT_EQ(object_detach_byptr(cl, a), -1);
  object_free(a);
  object_free(cl);
}

}  // namespace

/* Freed clients are forgotten however many share a group of addresses:
   a client left in one table after leaving another, and its neighbours
   freed around it, must all be dropped, and only those. */
TEST(Registry, ManyClientsFreedAmongOthersAreNeverCalledAgain) {
  t_class *c = thing_class("reg_many");
  t_object *a = (t_object *)object_alloc(c), *b = (t_object *)object_alloc(c);
  object_register(nb(), gensym("many_a"), a);
  object_register(nb(), gensym("many_b"), b);
  constexpr int N = 3000;
  // Sized once and never resized, because each client keeps a pointer to its element.
  std::vector<std::vector<std::string>> heard(N);
  std::vector<Client *> cl(N);
  for (int i = 0; i < N; i++) {
    cl[i] = client(&heard[i]);
    object_attach_byptr(cl[i], a);
    object_attach_byptr(cl[i], b);
  }
  /* every third leaves a only, every other one is freed */
  for (int i = 0; i < N; i += 3) object_detach(nb(), gensym("many_a"), cl[i]);
  // Frees 1500 clients without detaching them here. Some, such as 3, have already left a and
  // remain only in the table of b.
  for (int i = 1; i < N; i += 2) object_free(cl[i]);
  /* new objects take the freed clients' addresses: they attached to nothing */
  std::vector<std::string> newcomers;
  std::vector<Client *> fresh;
  for (int i = 1; i < N; i += 2) fresh.push_back(client(&newcomers));
  object_notify(a, gensym("ping"), nullptr);
  object_notify(b, gensym("ping"), nullptr);
  EXPECT_TRUE(newcomers.empty()) << newcomers.size();
  for (int i = 0; i < N; i += 2) {
    // Client 6 left a and hears only b, so 1; client 2 is still on both, so 2. Odd clients are
    // gone and are skipped.
    size_t want = i % 3 == 0 ? 1 : 2;
    EXPECT_EQ(heard[i].size(), want) << i;
  }
  for (Client *f : fresh) object_free(f);
  for (int i = 0; i < N; i += 2) object_free(cl[i]);
  // No client is left, so an entry that survived would be called through freed memory.
  object_notify(a, gensym("ping"), nullptr);
  object_notify(b, gensym("ping"), nullptr);
  object_free(a);
  object_free(b);
}
