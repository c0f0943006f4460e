/* Named connections (one server, clients chained through a field of
   their own) and the doubly linked connection nodes of outlets. */
#include "kernel/objects/obex_private.h"

#include <cstdio>

using namespace zek;

namespace {
// Links one server object with its clients under a name, and keeps the nodes of doubly linked
// lists. The connection is found through s_thing of the symbol that connection_name builds. It
// stores only the first client; the others hang on a field inside each client, reached by the
// c_next function, which returns the next client and reports the address of the link field.
// Clients hear freeserver and newserver as servers leave and arrive.
t_class *s_connection_class, *s_dll_class;
t_symbol *ps_freeserver, *ps_newserver;

void syms() {
  if (ps_freeserver) return;
  ps_freeserver = gensym("freeserver");
  ps_newserver = gensym("newserver");
}

// s_thing can be any object bound to the symbol, so it counts only if it is live and of the
// connection class.
t_connection *connection_of(t_symbol *name) {
  t_object *o = name->s_thing;
  if (!zek::valid(o) || object_classname(o) != gensym("connection")) return nullptr;
  return (t_connection *)o;
}

void send_all(t_connection *c, t_symbol *mess, void *arg) {
  if (!c->c_next) return;
  for (void *client = c->c_client; client;) {
    void **slot = nullptr;
    // The next client is read before the message goes out, because the method may unlink or free
    // this client.
    void *next = c->c_next(client, &slot);
    method f = getfn((t_object *)client, mess);
    ((void *(*)(void *, void *, void *))f)(client, c->c_server, arg);
    client = next;
  }
}
}  // namespace

extern "C" void c_connection(void) {
  if (s_connection_class) return;
  s_connection_class = class_new("connection", (method)connection_new, (method)connection_free,
                                 sizeof(t_connection), nullptr, ATOM_SYMBOL, 0);
  if (s_connection_class) s_connection_class->c_tiny = 1;
}

extern "C" t_symbol *connection_name(t_symbol *name) {
  char buf[256];
  // 247 characters, 8 for .connect and the NUL fill the 256 bytes exactly, so the suffix survives
  // even a long name.
  snprintf(buf, sizeof buf, "%.247s.connect", name ? name->s_name : "");
  return gensym(buf);
}

extern "C" t_connection *connection_new(t_symbol *s) {
  c_connection();
  t_connection *c = (t_connection *)object_alloc(s_connection_class);
  if (!c) return nullptr;
  c->c_name = s;
  c->c_server = c->c_client = nullptr;
  c->c_next = nullptr;
  s->s_thing = (t_object *)c;
  return c;
}

extern "C" void connection_free(t_connection *x) {
  // The name may have been bound to something else since; only this connection's own binding is
  // cleared.
  if (x->c_name && x->c_name->s_thing == (t_object *)x) x->c_name->s_thing = nullptr;
}

extern "C" void *connection_client(t_object *x, t_symbol *name, t_symbol *classname, t_connection_nextfn fn) {
  t_symbol *cs = connection_name(name);
  t_connection *c = connection_of(cs);
  if (c && c->c_server && object_classname(c->c_server) != classname) return (void *)-1;
  if (!c) c = connection_new(cs);
  if (!c) return (void *)-1;
  // One function walks the whole chain, so the clients of a name must all keep their link in the
  // same way.
  c->c_next = fn;
  if (!c->c_client) c->c_client = x;
  else if (fn) {
    void *client = c->c_client;
    for (;;) {
      void **slot = nullptr;
      void *next = fn(client, &slot);
      if (!next) {
        if (slot) *slot = x;
        break;
      }
      client = next;
    }
  }
  return c->c_server;
}

extern "C" void connection_server(t_object *x, t_symbol *name) {
  syms();
  t_symbol *cs = connection_name(name);
  t_connection *c = connection_of(cs);
  if (!c) {
    c = connection_new(cs);
    if (c) c->c_server = x;
    return;
  }
  // Sent while c_server is still the old server, because send_all passes that field to each
  // client.
  if (c->c_server) send_all(c, ps_freeserver, nullptr);
  c->c_server = x;
  send_all(c, ps_newserver, nullptr);
}

extern "C" void connection_send(t_object *x, t_symbol *name, t_symbol *mess, void *arg) {
  t_connection *c = connection_of(connection_name(name));
  if (c && c->c_server == x) send_all(c, mess, arg);
}

extern "C" void connection_delete(t_object *x, t_symbol *name) {
  syms();
  t_connection *c = connection_of(connection_name(name));
  if (!c) return;
  if (c->c_server == x) {
    if (!c->c_client) {
      // connection_free also unbinds the name, so the next use builds a fresh connection.
      freeobject(c);
      return;
    }
    send_all(c, ps_freeserver, nullptr);
    c->c_server = nullptr;
    return;
  }
  if (c->c_client == x) {
    void **slot = nullptr;
    c->c_client = c->c_next ? (t_object *)c->c_next(x, &slot) : nullptr;
    if (slot) *slot = nullptr;
    return;
  }
  if (!c->c_next) return;
  for (void *client = c->c_client; client;) {
    void **slot = nullptr;
    void *next = c->c_next(client, &slot);
    // For the chain a, x, b: a's link is set to b and x's own link to null, with b read before x's
    // link is cleared.
    if (next == x) {
      void **xslot = nullptr;
      void *after = c->c_next(x, &xslot);
      if (slot) *slot = after;
      if (xslot) *xslot = nullptr;
      return;
    }
    client = next;
  }
}

/* Connection nodes. */
extern "C" void dll_initclass(void) {
  if (s_dll_class) return;
  s_dll_class = class_new("dll", (method)dll_new, (method)dll_free, sizeof(t_dll), nullptr, ATOM_UNTYPED, 0);
  if (s_dll_class) class_obexoffset_set(s_dll_class, offsetof(t_dll, d_obex));
}

extern "C" t_dll *dll_new(t_dll *next) {
  dll_initclass();
  t_dll *x = (t_dll *)object_alloc(s_dll_class);
  if (!x) return nullptr;
  x->d_flags = 0;
  x->d_prev = nullptr;
  x->d_next = next;
  // x goes in front of next, whose d_prev is overwritten, so next must be a list head or null.
  if (next) next->d_prev = x;
  return x;
}

// Joins the neighbours but knows no list head: an owner whose head is x must move it on first, as
// inlet_free does.
extern "C" void dll_free(t_dll *x) {
  if (x->d_prev) x->d_prev->d_next = x->d_next;
  if (x->d_next) x->d_next->d_prev = x->d_prev;
  x->d_prev = x->d_next = nullptr;
}

extern "C" void dll_addentry(t_dll *x, long flags, t_symbol *key, t_object *monitor) {
  if (!x) return;
  x->d_flags = (int32_t)flags;
  object_obex_chuck(x, key);
  object_obex_storeflags(x, key, monitor, OBJ_FLAG_REF);
}

extern "C" void dll_removeentry(t_dll *x, long flags, t_symbol *key) {
  if (!x) return;
  x->d_flags &= ~(int32_t)flags;
  object_obex_chuck(x, key);
}

extern "C" void dll_notify(t_dll *x, t_symbol *key, t_symbol *mess, long ac, t_atom *av) {
  t_object *o = nullptr;
  object_obex_lookup(x, key, &o);
  if (o) object_method(o, key, mess, (void *)(t_ptr_int)ac, av);
}
