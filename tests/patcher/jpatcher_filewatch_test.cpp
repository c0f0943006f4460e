/* A patcher's file: shared watching by key, what a change reaches,
   renaming, collective entries, and the freeing of managers. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/jpatcher_filewatch.h"
#include "patcher/records/jpatcher_record.h"
#include "tests/files/file_fixture.h"
#include "tests/support/box_fixture.h"
#include "zek/zek_jpatcher_query.h"

extern "C" void *jpatcher_setassoc(t_jpatcher *x, t_object *assoc);

namespace {

t_symbol *S(const char *s) { return gensym(s); }
t_jpatcher *P(t_object *p) { return (t_jpatcher *)p; }
using zek_patcher::filewatch_manager;
using zek_patcher::filewatch_managercount;

/* an associated object that logs "pupdate" */
struct Assoc {
  // The object header has to stay the first member, since instances are handled through t_object
  // pointers.
  t_object ob;
};
// Shared by the tests of this file, so each clears it just before the step it measures. The order
// of entries is the order in which the updates arrived.
std::vector<t_object *> s_updated;
void assoc_pupdate(Assoc *, t_object *, t_object *patcher) { s_updated.push_back(patcher); }
t_object *new_assoc() {
  // The static initialiser registers the class once, however many objects are made from it.
  static t_class *c = [] {
    t_class *k = class_new("watchassoc", nullptr, nullptr, sizeof(Assoc), nullptr, 0);
    class_addmethod(k, (method)assoc_pupdate, "pupdate", ATOM_UNTYPED, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return (t_object *)object_alloc(c);
}

}  // namespace

TEST(PatcherFileWatch, PatchersOfOneFileShareOneManager) {
  TempDir dir;
  dir.write("a.zekpat", "{}");
  dir.write("b.zekpat", "{}");
  t_object *p1 = test_patcher(), *p2 = test_patcher();
  short id = dir.id();
  // A real folder has a negative id, which the watching below depends on; the positive 12 in the
  // next test is a collective entry.
  ASSERT_LT(id, 0);
  // The count covers the whole process, so the checks are relative to this starting value and do
  // not assume zero.
  long before = filewatch_managercount();
  jpatcher_filename(P(p1), "a.zekpat", id);
  jpatcher_filename(P(p2), "a.zekpat", id);
  EXPECT_STREQ(P(p1)->name->s_name, "a");
  EXPECT_STREQ(P(p1)->filename->s_name, "a.zekpat");
  t_object *m = filewatch_manager(P(p1)->watcher);
  ASSERT_TRUE(m);
  EXPECT_EQ(filewatch_manager(P(p2)->watcher), m);
  EXPECT_EQ(filewatch_managercount(), before + 1);
  // The key is made from folder id and file name together, which is why two patchers given the
  // same pair meet in one manager.
  EXPECT_EQ(zek_patcher::filewatch_key(m), filewatchermanager_key(id, "a.zekpat"));

  /* a change reaches both patchers (through their associated objects) */
  t_object *a1 = new_assoc(), *a2 = new_assoc();
  jpatcher_setassoc(P(p1), a1);
  jpatcher_setassoc(P(p2), a2);
  s_updated.clear();
  // The message is sent straight to the manager, so the test need not touch the file or wait for
  // the system to report a change.
  object_method(m, S("filechanged"));
  // Comparing whole vectors checks the order too: p1 joined first and is told first.
  EXPECT_EQ(s_updated, (std::vector<t_object *>{p1, p2}));

  /* renaming makes a client under the new key; the old manager stays for p2 */
  jpatcher_filename(P(p1), "b.zekpat", id);
  // The watcher is read again because the rename replaced it; m now belongs to p2 alone.
  t_object *m2 = filewatch_manager(P(p1)->watcher);
  ASSERT_TRUE(m2);
  EXPECT_NE(m2, m);
  EXPECT_EQ(zek_patcher::filewatch_key(m2), filewatchermanager_key(id, "b.zekpat"));
  EXPECT_EQ(filewatch_manager(P(p2)->watcher), m);

  // p1 was the one client of the b.zekpat manager, so freeing it takes the count from before + 2
  // to before + 1.
  object_free(p1);
  EXPECT_EQ(filewatch_managercount(), before + 1) << "p2 still watches a.zekpat";
  object_free(p2);
  EXPECT_EQ(filewatch_managercount(), before);
  object_free(a1);
  object_free(a2);
}

TEST(PatcherFileWatch, CollectiveEntriesAndTopLevelChanges) {
  t_object *p = test_patcher();
  jpatcher_filename(P(p), "inside.zekpat", 12);
  EXPECT_EQ(P(p)->watcher, nullptr) << "a collective entry gets no watcher";
  EXPECT_EQ(P(p)->path, 12);
  s_updated.clear();
  jpatcher_filechanged(P(p));
  EXPECT_TRUE(s_updated.empty()) << "no holder, no associated object: nothing";

  /* a client that joins during a notification waits and is kept */
  TempDir dir;
  dir.write("c.zekpat", "{}");
  short id = dir.id();
  t_object *q = test_patcher();
  jpatcher_filename(P(q), "c.zekpat", id);
  t_object *m = filewatch_manager(P(q)->watcher);
  t_object *joiner = nullptr;
  struct Joiner {
    t_object ob;
  };
  // The method below is a lambda turned into a plain function pointer by the unary plus, so it
  // cannot capture. These statics carry the address of joiner and the folder id into it.
  static t_object **slot;
  static short sid;
  slot = &joiner;
  sid = id;
  t_class *k = class_new("watchjoiner", nullptr, nullptr, sizeof(Joiner), nullptr, 0);
  class_addmethod(
      k,
      (method) + [](Joiner *, t_object *, t_object *) {
        // Makes the joiner on the first notification only. Without the test, a further one would
        // overwrite the slot and lose the earlier patcher.
        if (!*slot) {
          *slot = test_patcher();
          // Same file and folder, so the new patcher joins the very manager that is in the middle
          // of notifying.
          jpatcher_filename(P(*slot), "c.zekpat", sid);
        }
      },
      "pupdate", ATOM_UNTYPED, 0);
  t_object *assoc = (t_object *)object_alloc(k);
  jpatcher_setassoc(P(q), assoc);
  object_method(m, S("filechanged"));
  ASSERT_TRUE(joiner);
  EXPECT_EQ(filewatch_manager(P(joiner)->watcher), m);
  s_updated.clear();
  // Frees the original client. The manager can survive this only if the joiner counts as a client
  // by now.
  object_free(q);
  EXPECT_EQ(filewatch_manager(P(joiner)->watcher), m) << "the joiner moved from pending to the clients";
  object_free(joiner);
  object_free(assoc);
  object_free(p);
}

TEST(PatcherFileWatch, ClassUpdateSkipsSubpatchersOpenForModification) {
  t_object *p = test_patcher();
  t_jbox *box = (t_jbox *)newobject_sprintf(p, "@zekclass newobj @text \"p sub\" @patching_rect 0 0 40 20");
  ASSERT_TRUE(box);
  t_jpatcher *sub = (t_jpatcher *)jbox_getobject(box);
  // The field is set directly instead of through jpatcher_filename, giving the subpatcher a name
  // to match without tying it to a file on disk.
  sub->filename = S("shared.zekpat");
  // The name matches the update below, so this flag is what keeps the subpatcher from being
  // replaced.
  sub->allowmod = 1;
  EXPECT_EQ(jpatcher_classupdate(P(p), S("shared.zekpat")), 0);
  EXPECT_EQ(jbox_getobject(box), (t_object *)sub) << "left alone";
  object_free(p);
}

namespace {
t_object *g_shared_sub;
std::vector<t_object *> g_pupdated;
// Null from index 1 on ends the enumeration. Both boxes report the same subpatcher, which makes
// each a user of shared.zekpat.
void *pupdatebox_subpatcher(t_object *, long index, void *) { return index == 0 ? g_shared_sub : nullptr; }
void pupdatebox_pupdate(t_object *x, t_object *, t_object *sub) {
  if (sub == g_shared_sub) g_pupdated.push_back(x);
}
}  // namespace

/* Every patcher, top-level or not, has the boxes that use a rewritten file
   updated. */
TEST(PatcherFileWatch, UpdateAfterARewriteReachesEveryPatcher) {
  // The class has to exist before newobject_sprintf looks it up by name; c itself is not needed
  // afterwards.
  static t_class *c = [] {
    t_class *k = testbox_class("pupdatebox", 0);
    class_addmethod(k, (method)pupdatebox_subpatcher, "subpatcher", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)pupdatebox_pupdate, "pupdate", ATOM_UNTYPED, 0);
    return k;
  }();
  (void)c;
  g_shared_sub = test_patcher();
  P(g_shared_sub)->filename = S("shared.zekpat");
  t_object *first = test_patcher(), *second = test_patcher();
  t_object *a = newobject_sprintf(first, "@zekclass pupdatebox");
  t_object *b = newobject_sprintf(second, "@zekclass pupdatebox");
  ASSERT_TRUE(a && b);
  // Box and object are one for this class, so the pointers logged by pupdatebox_pupdate can be
  // compared with a and b.
  ASSERT_EQ(jbox_getobject((t_jbox *)a), a);
  g_pupdated.clear();
  jpatcher_dopupdate(S("shared.zekpat"));
  EXPECT_EQ(g_pupdated, (std::vector<t_object *>{a, b}));
  g_pupdated.clear();
  jpatcher_dopupdate(S("other.zekpat"));
  jpatcher_dopupdate(nullptr);
  EXPECT_TRUE(g_pupdated.empty());
  object_free(first);
  object_free(second);
  // Freed after the patchers whose boxes report it, then reset so that the box method answers null
  // instead of a stale pointer.
  object_free(g_shared_sub);
  g_shared_sub = nullptr;
}
