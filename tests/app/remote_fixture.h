/* Test helper for remote control: a served class "remotetest" with typed
   methods (a sum, a fresh dictionary, a kept dictionary, a kept plain
   object) and a long attribute "value", and a way to run the server's
   queue. */
#ifndef ZEK_TESTS_APP_REMOTE_FIXTURE_H
#define ZEK_TESTS_APP_REMOTE_FIXTURE_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>

#include "zek/zek.h"

/* A loopback TCP port that was free a moment ago. */
inline int remote_free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  /* The zeroed sin_port asks the kernel to pick a free port. getsockname then reads the choice
     back in network byte order, hence the ntohs on return. */
  bind(fd, (sockaddr *)&a, sizeof a);
  socklen_t l = sizeof a;
  getsockname(fd, (sockaddr *)&a, &l);
  close(fd);
  return ntohs(a.sin_port);
}

/* The header ob stays first, because the pointer from object_alloc is cast straight to this
   struct. */
struct RemoteTest {
  t_object ob;
  t_atom_long value;
  t_object *kept;     /* a dictionary the object keeps */
  t_object *keptplain; /* an object without serializeblob */
};

/* Objects made and not yet freed, one count for the whole program. It is a plain int without a
   lock, so creation and freeing must happen on one thread. */
inline int &remotetest_live() {
  static int n;
  return n;
}

/* Null until remotetest_register has run; remotetest_new allocates from it. */
inline t_class *&remotetest_class_slot() {
  static t_class *c;
  return c;
}

inline void *remotetest_new(t_symbol *, long argc, t_atom *argv) {
  RemoteTest *x = (RemoteTest *)object_alloc(remotetest_class_slot());
  if (!x) return nullptr;
  /* Counted only once the allocation has succeeded, so each count is matched by one
     remotetest_free. */
  remotetest_live()++;
  x->value = argc > 0 ? atom_getlong(argv) : 0;
  x->kept = (t_object *)dictionary_new();
  dictionary_appendlong((t_dictionary *)x->kept, gensym("kept"), 7);
  x->keptplain = (t_object *)object_new_typed(gensym("nobox"), gensym("remoteobject"), 0, nullptr);
  return x;
}

inline void remotetest_free(RemoteTest *x) {
  remotetest_live()--;
  object_free(x->kept);
  if (x->keptplain) object_free(x->keptplain);
}

/* Sums the arguments only, leaving the object's value out: 3 and 4 give 7, no arguments give 0. */
inline t_zek_err remotetest_add(RemoteTest *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  t_atom_long sum = 0;
  for (long i = 0; i < argc; i++) sum += atom_getlong(argv + i);
  atom_setlong(rv, sum);
  return 0;
}

/* No pointer to the dictionary is kept here, so it leaves with rv and remotetest_free never sees
   it. */
inline t_zek_err remotetest_makedict(RemoteTest *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("n"), argc ? atom_getlong(argv) : 0);
  atom_setobj(rv, d);
  return 0;
}

/* Hands out the object's own pointer, which remotetest_free still frees: the receiver must not
   free it. */
inline t_zek_err remotetest_getkept(RemoteTest *x, t_symbol *, long, t_atom *, t_atom *rv) {
  atom_setobj(rv, x->kept);
  return 0;
}

inline t_zek_err remotetest_getplain(RemoteTest *x, t_symbol *, long, t_atom *, t_atom *rv) {
  atom_setobj(rv, x->keptplain);
  return 0;
}

inline void remotetest_register() {
  /* The slot is filled at the end of the first call, so later calls do nothing. */
  if (remotetest_class_slot()) return;
  t_class *c = class_new("remotetest", (method)remotetest_new, (method)remotetest_free, sizeof(RemoteTest),
                         nullptr, ATOM_VARIABLE, 0);
  class_addmethod(c, (method)remotetest_add, "add", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, (method)remotetest_makedict, "makedict", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, (method)remotetest_getkept, "getkept", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, (method)remotetest_getplain, "getplain", ATOM_VARIABLE_RESULT, 0);
  class_addattr(c, attr_offset_new("value", gensym("long"), 0, nullptr, nullptr, offsetof(RemoteTest, value)));
  class_register(gensym("nobox"), c);
  remotetest_class_slot() = c;
}

#endif
