/* Named connections, connection nodes, and the older dictionary API. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {

struct Peer {
  t_object ob;
  Peer *next_client;
  std::vector<std::string> *heard;
};

void *peer_next(void *client, void ***slot) {
  Peer *p = (Peer *)client;
  *slot = (void **)&p->next_client;
  return p->next_client;
}
void *peer_newserver(Peer *x, t_object *, void *) { x->heard->push_back("newserver"); return nullptr; }
void *peer_freeserver(Peer *x, t_object *, void *) { x->heard->push_back("freeserver"); return nullptr; }
void *peer_ping(Peer *x, t_object *, void *arg) { x->heard->push_back(std::string("ping ") + (const char *)arg); return nullptr; }

t_class *peer_class(const char *name) {
  zek_kernel_init();
  t_class *c = class_new(name, nullptr, nullptr, sizeof(Peer), nullptr, 0);
  class_addmethod(c, (method)peer_newserver, "newserver", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)peer_freeserver, "freeserver", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)peer_ping, "ping", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), c);
  return c;
}

TEST(Connection, ClientsHearServersComeAndGo) {
  t_class *c = peer_class("conn_peer");
  std::vector<std::string> h1, h2, hs;
  Peer *a = (Peer *)object_alloc(c), *b = (Peer *)object_alloc(c), *s1 = (Peer *)object_alloc(c),
       *s2 = (Peer *)object_alloc(c);
  a->heard = &h1, b->heard = &h2, s1->heard = &hs, s2->heard = &hs;
  t_symbol *name = gensym("link");
  EXPECT_EQ(connection_client(&a->ob, name, gensym("conn_peer"), peer_next), nullptr);
  connection_client(&b->ob, name, gensym("conn_peer"), peer_next);
  connection_server(&s1->ob, name);
  EXPECT_EQ(h1, (std::vector<std::string>{"newserver"}));
  connection_server(&s2->ob, name);
  EXPECT_EQ(h2, (std::vector<std::string>{"newserver", "freeserver", "newserver"}));
  EXPECT_TRUE(hs.empty());
  connection_send(&s1->ob, name, gensym("ping"), (void *)"x"); /* not the server */
  connection_send(&s2->ob, name, gensym("ping"), (void *)"y");
  EXPECT_EQ(h1.back(), "ping y");
  EXPECT_EQ(connection_client(&a->ob, name, gensym("other_class"), peer_next), (void *)-1);
  connection_delete(&a->ob, name);
  connection_delete(&b->ob, name);
  connection_delete(&s2->ob, name);
  EXPECT_EQ(connection_name(name)->s_thing, nullptr);
  connection_server(&s1->ob, name);
  EXPECT_NE(connection_name(name)->s_thing, nullptr);
  connection_delete(&s1->ob, name);
  for (Peer *p : {a, b, s1, s2}) object_free(p);
}

TEST(Connection, NodesGrowAtTheHeadAndUnlinkThemselves) {
  zek_kernel_init();
  t_dll *c = dll_new(nullptr);
  t_dll *b = dll_new(c);
  t_dll *a = dll_new(b);
  EXPECT_EQ(a->d_next, b);
  EXPECT_EQ(c->d_prev, b);
  t_hashtab *monitor = hashtab_new(0);
  dll_addentry(b, DLL_MONITOR_NOTIFY, gensym("monitor"), (t_object *)monitor);
  EXPECT_EQ(b->d_flags, DLL_MONITOR_NOTIFY);
  object_free(b); /* the monitor is a reference: not freed */
  EXPECT_EQ(a->d_next, c);
  EXPECT_EQ(c->d_prev, a);
  EXPECT_EQ(monitor->ob.o_magic, ZEK_OBJECT_MAGIC);
  object_free(monitor);
  object_free(a);
  object_free(c);
}

TEST(OldDict, RepeatedKeysConversionsAndNesting) {
  zek_kernel_init();
  t_linklist *d = dict_new(nullptr);
  dict_appendlong(d, "a", 1);
  dict_appendlong(d, "a", 2);
  dict_appendfloat(d, "f", 2.7);
  dict_appendsym(d, "s", gensym("word"));
  t_atom_long l = 0;
  EXPECT_EQ(dict_getlong(d, "a", &l), 0);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(dict_getentrycount(d), 4);
  EXPECT_EQ(dict_getlong(d, "f", &l), 0);
  EXPECT_EQ(l, 2);
  EXPECT_EQ(dict_getlong(d, "s", &l), -2);
  EXPECT_EQ(dict_getlong(d, "none", &l), -1);
  double f = 0;
  EXPECT_EQ(dict_getfloat(d, "a", &f), 0);
  EXPECT_EQ(f, 1.0);

  t_atom arr;
  t_atom init[2];
  atom_setlong(&init[0], 5);
  atom_setsym(&init[1], gensym("q"));
  dictarray_new(2, init, &arr);
  EXPECT_EQ(dictarray_gettype(&arr, 1), ATOM_SYMBOL);
  EXPECT_EQ(dictarray_gettype(&arr, 2), 0);
  dictarray_setlong(&arr, 4, 9); /* grows to 5, the gap holds long 0 */
  long n = 0;
  dictarray_getlength(&arr, &n);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(dictarray_getlong(&arr, 4, &l), 0);
  EXPECT_EQ(l, 9);
  EXPECT_EQ(dictarray_getlong(&arr, 3, &l), 0);
  EXPECT_EQ(l, 0);
  t_atom notarray;
  atom_setlong(&notarray, 3);
  EXPECT_EQ(dictarray_getlength(&notarray, &n), -1);
  dict_appendatom(d, "arr", &arr);
  t_atom nested;
  t_linklist *inner = dict_new(&nested);
  dict_appendlong(inner, "deep", 1);
  dict_appendatom(d, "sub", &nested);
  EXPECT_EQ(dict_entryisarray(d, gensym("arr")), 1);
  EXPECT_EQ(dict_entryisdict(d, gensym("sub")), 1);
  EXPECT_EQ(dict_entryisdict(d, gensym("arr")), 0);
  object_free(d); /* frees the array and the nested dict: the sanitizer checks */
}

}  // namespace
