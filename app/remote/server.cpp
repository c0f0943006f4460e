/* The remote-control server: each connection's thread reads a request and
   queues it; the main thread executes the queue in arrival order and
   writes the responses.  A connection is closed as soon as its request
   is done (or cannot be read), so that no client holds a slot by staying.
   The object table holds what clients made or looked up, by id, up to
   OBJECT_TABLE_MAX entries; stopping the server frees them.  Only live
   objects are served, and only objects a call made for the caller are
   freed after being sent back. */
#include <pthread.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "app/application.h"
#include "app/remote/remote_internal.h"
#include "app/zek_handlers.h"
#include "app/zek_object.h"
#include "kernel/objects/live_objects.h"
#include "zek/zek_remote.h"
#include "zek/zek_dsp.h"


t_object *s_zekserver_instance = nullptr;

namespace {

constexpr long OBJECT_TABLE_MAX = 65536;
long s_tablemax = OBJECT_TABLE_MAX;

struct Context;

struct Server {
  t_object ob;
  std::map<long, t_object *> *table;
  t_object *transport;
  long nextid;
  t_atom startparam;
  t_symbol *remoteurl;
  std::deque<Context *> *pending;
  std::vector<t_object *> *finished; /* contexts and connections to free on the main thread */
  t_qelem *qelem;
  pthread_mutex_t lock;
  pthread_cond_t cond;
  bool stopping;
  int entercount;
  bool tablefull; /* the full table's line was posted */
};

struct Context {
  t_object ob;
  Server *server;
  t_object *connection;
  t_symbol *selector;
  long argc;
  t_atom *argv;
  long flags;
  long contentlength;
  char *content;
  pthread_mutex_t m;
  pthread_cond_t c;
  bool done;
};

struct ServerObject {
  t_object ob;
  t_symbol *bound;
  long id;
  long owned;
};

t_class *s_server_class, *s_context_class, *s_serverobject_class;
Context *s_current;
bool s_current_orphaned;
const char *s_commandline_override;
bool s_commandline_overridden;

t_symbol *sym(const char *s) { return gensym(s); }
t_symbol *empty() { return gensym(""); }

/* ---- serverobject ---- */

void serverobject_free(ServerObject *x) {
  if (!x->owned || !x->bound) return;
  t_object *o = x->bound->s_thing;
  x->bound->s_thing = nullptr;
  if (zek::live(o)) object_free(o);
  symbol_unique_release(x->bound);
}

ServerObject *serverobject_new(t_symbol *bound, long id, long owned) {
  ServerObject *x = (ServerObject *)object_alloc(s_serverobject_class);
  if (!x) return nullptr;
  x->bound = bound;
  x->id = id;
  x->owned = owned;
  return x;
}

/* ---- contexts ---- */

void context_free(Context *x) {
  if (x->connection) object_free(x->connection);
  sysmem_freeptr(x->argv);
  sysmem_freeptr(x->content);
  pthread_mutex_destroy(&x->m);
  pthread_cond_destroy(&x->c);
}

Context *context_new(Server *s, t_object *conn, const zek::RemoteMessage &m) {
  Context *x = (Context *)object_alloc(s_context_class);
  if (!x) return nullptr;
  x->server = s;
  x->connection = conn;
  x->selector = m.selector;
  x->argc = m.argc;
  x->argv = m.argv;
  x->flags = m.flags;
  x->contentlength = m.contentlength;
  x->content = m.content;
  pthread_mutex_init(&x->m, nullptr);
  pthread_cond_init(&x->c, nullptr);
  x->done = false;
  return x;
}

void context_finish(Context *x) {
  pthread_mutex_lock(&x->m);
  x->done = true;
  pthread_cond_signal(&x->c);
  pthread_mutex_unlock(&x->m);
}

void respond(Context *x, const char *selector, long argc, t_atom *argv, long contentlength = 0,
             const char *content = nullptr) {
  zekremote_sendmessage(x->connection, sym(selector), argc, argv, 0, contentlength, content);
}

t_object *object_for(Server *s, long id, ServerObject **so_out = nullptr) {
  auto it = s->table->find(id);
  if (it == s->table->end()) return nullptr;
  ServerObject *so = (ServerObject *)it->second;
  if (so_out) *so_out = so;
  t_object *o = so->bound ? so->bound->s_thing : nullptr;
  if (!zek::live(o)) {
    zek::remote_trace("zekserver_getobjectfromid: NULL object: so=%p bound_symbol=%s\n", (void *)so,
                      so->bound ? so->bound->s_name : "");
    return nullptr;
  }
  return o;
}

bool is_name(const t_atom *a) { return a->a_type == ATOM_SYMBOL && a->a_w.w_sym && a->a_w.w_sym != empty(); }

/* Entries live until freed by a client, so a table that may grow without
   end is capped: false (and one line while it stays full) at the cap. */
bool has_room(Server *s) {
  if ((long)s->table->size() < s_tablemax) {
    s->tablefull = false;
    return true;
  }
  if (!s->tablefull)
    error("remote control: the object table is full (%ld entries); object_get and object_new_typed are refused "
          "until clients free objects",
          s_tablemax);
  s->tablefull = true;
  return false;
}

long store(Server *s, t_symbol *bound, long owned) {
  long id = s->nextid++;
  ServerObject *so = serverobject_new(bound, id, owned);
  if (!so) return 0;
  (*s->table)[id] = (t_object *)so;
  return id;
}

long req_new(Context *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  Server *s = x->server;
  long id = 0;
  if (argc >= 2 && is_name(argv) && is_name(argv + 1) && has_room(s)) {
    t_object *o = (t_object *)object_new_typed(argv[0].a_w.w_sym, argv[1].a_w.w_sym, argc - 2, argv + 2);
    if (!o) {
      printf("loading audio lib!\n");
      fflush(stdout);
      if (!zek::live(sym("dsp")->s_thing)) {
        dsp_engine_load();
        if (t_object *c = (t_object *)object_new_typed(sym("box"), sym("cycle~"), 0, nullptr)) object_free(c);
      }
      o = (t_object *)object_new_typed(argv[0].a_w.w_sym, argv[1].a_w.w_sym, argc - 2, argv + 2);
    }
    if (o) {
      t_symbol *u = symbol_unique();
      u->s_thing = o;
      id = store(s, u, 1);
      if (!id) {
        u->s_thing = nullptr;
        object_free(o);
        symbol_unique_release(u);
      }
    }
  }
  t_atom out[2];
  atom_setlong(out, id ? 0 : -1);
  atom_setlong(out + 1, id);
  atom_setlong(rv, id ? 0 : -1);
  respond(x, "object_new_typed_response", 2, out);
  return 0;
}

long req_get(Context *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  long id = 0;
  if (argc >= 1 && is_name(argv) && zek::live(argv[0].a_w.w_sym->s_thing) && has_room(x->server))
    id = store(x->server, argv[0].a_w.w_sym, 0);
  t_atom out[2];
  atom_setlong(out, id ? 0 : -1);
  atom_setlong(out + 1, id);
  atom_setlong(rv, id ? 0 : -1);
  respond(x, "object_get_response", 2, out);
  return 0;
}

long req_free(Context *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  long r = -1;
  if (argc >= 1 && argv[0].a_type == ATOM_LONG) {
    auto it = x->server->table->find(argv[0].a_w.w_long);
    if (it != x->server->table->end()) {
      t_object *so = it->second;
      x->server->table->erase(it);
      object_free(so);
      r = 0;
    }
  }
  t_atom out;
  atom_setlong(&out, r);
  atom_setlong(rv, r);
  respond(x, "object_free_response", 1, &out);
  return 0;
}

long req_method(Context *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  long result = -1;
  t_atom ret;
  atom_setlong(&ret, 0);
  t_handle blob = nullptr;
  t_object *o = nullptr;
  if (argc >= 2 && argv[0].a_type == ATOM_LONG && is_name(argv + 1)) o = object_for(x->server, argv[0].a_w.w_long);
  if (o) {
    zek::remote_trace("zekservercontext_object_method_typed: calling %s method on %p\n", argv[1].a_w.w_sym->s_name,
                      (void *)o);
    /* objects made from here on were made by the call, for its caller */
    zek::MadeWatch watch;
    t_atom got;
    got.a_type = ATOM_NONE;
    got.a_w.w_obj = nullptr;
    result = (long)object_method_typed(o, argv[1].a_w.w_sym, argc - 2, argv + 2, &got);
    if (got.a_type == ATOM_OBJECT) {
      t_object *r = (t_object *)got.a_w.w_obj;
      bool live = zek::live(r);
      method m = live ? object_getmethod(r, sym("serializeblob")) : nullptr;
      if (m && m != (method)method_false) {
        atom_setsym(&ret, object_classname(r));
        if ((long)(t_ptr_int)object_method(r, sym("serializeblob"), &blob) != 0) {
          if (blob) sysmem_freehandle(blob);
          blob = nullptr;
          atom_setlong(&ret, 0);
        }
      } else {
        printf("zekservercontext_object_method_typed: object atom but no serializeblob\n");
        fflush(stdout);
      }
      if (watch.made(r) && r != o) object_free(r);
    } else if (got.a_type != ATOM_NONE) {
      ret = got;
    }
  }
  long len = blob ? sysmem_handlesize(blob) : 0;
  t_atom out[2];
  atom_setlong(out, result);
  out[1] = ret;
  atom_setlong(rv, result);
  respond(x, "object_method_typed_response", 2, out, len, blob && len ? *blob : nullptr);
  if (blob) sysmem_freehandle(blob);
  return 0;
}

long req_setattr(Context *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  long result = -1;
  if (argc >= 2 && argv[0].a_type == ATOM_LONG && is_name(argv + 1)) {
    if (t_object *o = object_for(x->server, argv[0].a_w.w_long)) {
      zek::remote_trace("zekservercontext_object_attr_setvalueof: attrname=%s and obj=%p\n",
                        argv[1].a_w.w_sym->s_name, (void *)o);
      result = (long)object_attr_setvalueof(o, argv[1].a_w.w_sym, argc - 2, argv + 2);
    }
  }
  t_atom out;
  atom_setlong(&out, result);
  atom_setlong(rv, result);
  respond(x, "object_attr_setvalueof_response", 1, &out);
  return 0;
}

long req_getattr(Context *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  long result = -1;
  long n = 0;
  t_atom *vals = nullptr;
  if (argc >= 2 && argv[0].a_type == ATOM_LONG && is_name(argv + 1)) {
    if (t_object *o = object_for(x->server, argv[0].a_w.w_long)) {
      zek::remote_trace("zekservercontext_object_attr_getvalueof: attrname=%s obj=%p\n", argv[1].a_w.w_sym->s_name,
                        (void *)o);
      result = (long)object_attr_getvalueof(o, argv[1].a_w.w_sym, &n, &vals);
    }
  }
  if (!vals) n = 0;
  std::vector<t_atom> out(1 + (size_t)n);
  atom_setlong(&out[0], result);
  for (long i = 0; i < n; i++) out[1 + i] = vals[i];
  if (vals) sysmem_freeptr(vals);
  atom_setlong(rv, result);
  respond(x, "object_attr_getvalueof_response", (long)out.size(), out.data());
  return 0;
}

typedef long (*t_request)(Context *, t_symbol *, long, t_atom *, t_atom *);
const struct {
  const char *name;
  t_request fn;
} k_requests[] = {
    {"object_new_typed", req_new},           {"object_get", req_get},
    {"object_free", req_free},               {"object_method_typed", req_method},
    {"object_attr_setvalueof", req_setattr}, {"object_attr_getvalueof", req_getattr},
};

/* Only the six requests: a peer's selector never reaches other messages.
   A request without a selector (empty, or split by a zero byte) is
   malformed and answered with -1; one with another name runs nothing. */
void execute(Context *x) {
  if (!x->selector || x->selector == empty()) {
    t_atom out;
    atom_setlong(&out, -1);
    respond(x, "_response", 1, &out);
    return;
  }
  for (auto &r : k_requests)
    if (x->selector == sym(r.name)) {
      t_atom rv;
      atom_setlong(&rv, 0);
      r.fn(x, x->selector, x->argc, x->argv, &rv);
      return;
    }
}

/* ---- the server ---- */

Server *instance() { return (Server *)(zek::live(s_zekserver_instance) ? s_zekserver_instance : nullptr); }

/* The context executing now (a request that stops the server) is freed
   by the service loop once it returns. */
void free_finished(Server *s) {
  std::vector<t_object *> done;
  pthread_mutex_lock(&s->lock);
  for (t_object *c : *s->finished)
    if (c == (t_object *)s_current) s_current_orphaned = true;
    else done.push_back(c);
  s->finished->clear();
  pthread_mutex_unlock(&s->lock);
  for (t_object *c : done) object_free(c);
}

/* Connection threads free nothing themselves: a free takes the kernel's
   region, which the main thread may hold while it joins them. */
void hand_to_main(Server *s, t_object *o) {
  pthread_mutex_lock(&s->lock);
  s->finished->push_back(o);
  if (!s->stopping) qelem_set(s->qelem);
  pthread_mutex_unlock(&s->lock);
}

void server_qfn(Server *s) {
  zekserver_serviceconnections(0);
  free_finished(s);
}

/* On the connection's thread. */
void server_handleconnection(Server *s, t_object *conn) {
  zek::remote_trace("zekserver_handleconnection in\n");
  zek::RemoteMessage m;
  long err = zekremote_readmessage(conn, &m.selector, &m.argc, &m.argv, &m.flags, &m.contentlength, &m.content);
  if (err) {
    object_method(conn, sym("disconnect"));
    hand_to_main(s, conn);
    return;
  }
  Context *c = zek::remote_connection_settle(conn) ? context_new(s, conn, m) : nullptr;
  if (!c) {
    sysmem_freeptr(m.argv);
    sysmem_freeptr(m.content);
    object_method(conn, sym("disconnect"));
    hand_to_main(s, conn);
    return;
  }
  pthread_mutex_lock(&s->lock);
  bool stopping = s->stopping;
  if (!stopping) {
    s->pending->push_back(c);
    qelem_set(s->qelem);
    pthread_cond_broadcast(&s->cond);
  }
  pthread_mutex_unlock(&s->lock);
  if (!stopping) {
    pthread_mutex_lock(&c->m);
    while (!c->done) pthread_cond_wait(&c->c, &c->m);
    pthread_mutex_unlock(&c->m);
  }
  /* the response is out (or there is none): the slot is free at once */
  object_method(conn, sym("disconnect"));
  hand_to_main(s, (t_object *)c);
}

void server_quittask(Server *s) {
  if (instance() == s) object_free(s);
}

void *server_new() {
  Server *x = (Server *)object_alloc(s_server_class);
  if (!x) return nullptr;
  x->table = new std::map<long, t_object *>;
  x->transport = nullptr;
  x->nextid = 1;
  atom_setlong(&x->startparam, 0);
  x->remoteurl = nullptr;
  x->pending = new std::deque<Context *>;
  x->finished = new std::vector<t_object *>;
  x->qelem = qelem_new(x, (method)server_qfn);
  pthread_mutex_init(&x->lock, nullptr);
  pthread_cond_init(&x->cond, nullptr);
  x->stopping = false;
  x->entercount = 0;
  x->tablefull = false;
  quittask_install((method)server_quittask, x);
  return x;
}

long server_stop(Server *x) {
  if (!x->transport) return -1;
  /* release every waiting connection thread, so the listener can join them */
  std::deque<Context *> released;
  pthread_mutex_lock(&x->lock);
  x->stopping = true;
  released.swap(*x->pending);
  pthread_mutex_unlock(&x->lock);
  for (Context *c : released) context_finish(c);
  if (s_current && s_current->server == x) context_finish(s_current);
  object_method(x->transport, sym("stoplistening"));
  object_free(x->transport);
  x->transport = nullptr;
  free_finished(x);
  /* what clients made or looked up goes with the server that served it */
  std::map<long, t_object *> entries;
  entries.swap(*x->table);
  for (auto &e : entries) object_free(e.second);
  x->tablefull = false;
  pthread_mutex_lock(&x->lock);
  x->stopping = false;
  pthread_mutex_unlock(&x->lock);
  return 0;
}

void server_free(Server *x) {
  server_stop(x);
  quittask_remove2((method)server_quittask, x);
  for (auto &e : *x->table) object_free(e.second);
  delete x->table;
  free_finished(x);
  delete x->pending;
  delete x->finished;
  qelem_free(x->qelem);
  pthread_mutex_destroy(&x->lock);
  pthread_cond_destroy(&x->cond);
  if (s_zekserver_instance == (t_object *)x) {
    s_zekserver_instance = nullptr;
    if (sym("s_zekserver_instance")->s_thing == (t_object *)x) sym("s_zekserver_instance")->s_thing = nullptr;
  }
}

void server_deferred_listen(Server *x, t_symbol *, short argc, t_atom *argv) {
  if (!x->transport || argc < 1) return;
  t_atom a[2] = {argv[0], {}};
  atom_setobj(a + 1, x);
  if ((long)(t_ptr_int)object_method(x->transport, sym("startlistening"), 2L, a) != 0) {
    object_free(x->transport);
    x->transport = nullptr;
  }
}

long server_start(Server *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return -1;
  if (x->transport) server_stop(x);
  x->startparam = argv[0];
  char url[2100];
  if (argv[0].a_type == ATOM_SYMBOL && argv[0].a_w.w_sym && argv[0].a_w.w_sym != empty()) {
    snprintf(url, sizeof url, "%s_LS", argv[0].a_w.w_sym->s_name);
  } else {
    long p = argv[0].a_type == ATOM_LONG ? (long)argv[0].a_w.w_long
             : argv[0].a_type == ATOM_FLOAT ? (long)argv[0].a_w.w_float : 0;
    snprintf(url, sizeof url, "zekremote://127.0.0.1:%ld", p + 1);
  }
  x->transport = zek::tcpconnection_new();
  if (!x->transport) return -1;
  x->remoteurl = gensym(url);
  defer_low(x, (method)server_deferred_listen, nullptr, 1, argv);
  return 0;
}

}  // namespace

void zek::remote_serve(t_object *server, t_object *connection, RemoteMessage &m) {
  Context *c = zek::live(server) && object_class(server) == s_server_class
                   ? context_new((Server *)server, connection, m)
                   : nullptr;
  if (!c) {
    sysmem_freeptr(m.argv);
    sysmem_freeptr(m.content);
    if (connection) object_free(connection);
    m = RemoteMessage();
    return;
  }
  m = RemoteMessage();
  Context *prev = s_current;
  bool prev_orphaned = s_current_orphaned;
  s_current = c;
  s_current_orphaned = false;
  execute(c);
  s_current = prev;
  s_current_orphaned = prev_orphaned;
  /* nothing waits on it: served or orphaned by a stop, it is freed here */
  object_free(c);
}

void zek::remote_settablemax(long n) { s_tablemax = n > 0 ? n : OBJECT_TABLE_MAX; }

void zek::remote_setcommandline(const char *text, bool overridden) {
  s_commandline_override = text;
  s_commandline_overridden = overridden;
}

long zek::remote_servable_pending() {
  Server *s = instance();
  if (!s) return 0;
  long n = 0;
  for (Context *c : *s->pending)
    if (!(c->flags & ZEKREMOTE_FLAG_NOTFROMREAD)) n++;
  return n;
}

void zek::remote_server_initclasses() {
  t_class *c = class_new("zekserver", (method)server_new, (method)server_free, sizeof(Server), nullptr, 0);
  if (c) {
    class_addmethod(c, (method)server_start, "start", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)server_stop, "stop", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)server_handleconnection, "handleconnection", ATOM_UNTYPED, 0);
    class_addattr(c, attr_offset_new("startparam", gensym("atom"), 0, nullptr, nullptr, offsetof(Server, startparam)));
    class_register(gensym("nobox"), c);
  }
  s_server_class = c;
  c = class_new("zekservercontext", nullptr, (method)context_free, sizeof(Context), nullptr, 0);
  if (c) {
    for (auto &r : k_requests) class_addmethod(c, (method)r.fn, r.name, ATOM_VARIABLE_RESULT, 0);
    class_register(gensym("nobox"), c);
  }
  s_context_class = c;
  c = class_new("serverobject", nullptr, (method)serverobject_free, sizeof(ServerObject), nullptr, 0);
  if (c) class_register(gensym("nobox"), c);
  s_serverobject_class = c;
}

extern "C" t_object *zekserver_new(void) {
  zek::remote_initclasses();
  if (!s_server_class) return nullptr;
  t_object *x = (t_object *)server_new();
  if (!x) return nullptr;
  s_zekserver_instance = x;
  sym("s_zekserver_instance")->s_thing = x;
  return x;
}

extern "C" t_zek_err zekserver_start(t_object *server, t_symbol *s, long argc, t_atom *argv) {
  if (!zek::live(server) || object_class(server) != s_server_class) return -1;
  return server_start((Server *)server, s, argc, argv);
}

extern "C" t_zek_err zekserver_stop(t_object *server) {
  if (!zek::live(server) || object_class(server) != s_server_class) return -1;
  return server_stop((Server *)server);
}

extern "C" t_symbol *zekserver_getremoteurl(void) {
  if (!instance()) {
    /* the command line is always kept here: no arguments is an empty one */
    const char *cl = s_commandline_overridden ? s_commandline_override : zek_commandline();
    const char *text = strstr(cl ? cl : "", "/sms ");
    if (!text) return nullptr;
    text += 5;
    char word[2048];
    snprintf(word, sizeof word, "%s", text);
    char *p = word;
    long pos = 0;
    t_atom a;
    char token[2048];
    if (!readatom(token, &p, &pos, (long)strlen(word), &a)) return nullptr;
    {
      if (t_zek *z = zek_object()) typedmess((t_object *)z, sym("startzekserver"), 1, &a);
    }
  }
  Server *s = instance();
  return s && s->transport ? s->remoteurl : nullptr;
}

extern "C" t_zek_err zekserver_getcontent(long *contentlength, char **content) {
  if (s_current && s_current->content) {
    if (contentlength) *contentlength = s_current->contentlength;
    if (content) *content = s_current->content;
    return 0;
  }
  if (contentlength) *contentlength = 0;
  if (content) *content = nullptr;
  return -1;
}

extern "C" void zekserver_serviceconnections(long fromread) {
  Server *s = instance();
  if (!s) return;
  s->entercount++;
  zek::remote_trace("zekserver_serviceconnections: fromread=%s entercount=%d\n", fromread ? "true" : "false",
                    s->entercount);
  for (;;) {
    Context *c = nullptr;
    pthread_mutex_lock(&s->lock);
    for (auto it = s->pending->begin(); it != s->pending->end(); ++it) {
      if (fromread && ((*it)->flags & ZEKREMOTE_FLAG_NOTFROMREAD)) continue;
      c = *it;
      s->pending->erase(it);
      break;
    }
    pthread_mutex_unlock(&s->lock);
    if (!c) break;
    Context *prev = s_current;
    bool prev_orphaned = s_current_orphaned;
    s_current = c;
    s_current_orphaned = false;
    execute(c);
    bool orphaned = s_current_orphaned;
    s_current = prev;
    s_current_orphaned = prev_orphaned;
    if (orphaned) {
      object_free(c);
      if (instance() != s) return;
      continue;
    }
    sysmem_freeptr(c->argv);
    c->argv = nullptr;
    c->argc = 0;
    sysmem_freeptr(c->content);
    c->content = nullptr;
    c->contentlength = 0;
    context_finish(c);
    if (instance() != s) return;  // a request stopped the server
  }
  s->entercount--;
}

extern "C" long zekserver_connectionspending(void) {
  Server *s = instance();
  if (!s) return 0;
  pthread_mutex_lock(&s->lock);
  long n = (long)s->pending->size();
  pthread_mutex_unlock(&s->lock);
  return n;
}

extern "C" long zekserver_readmessage_lock(void) {
  Server *s = instance();
  return s ? (pthread_mutex_lock(&s->lock), 0) : -1;
}
extern "C" long zekserver_readmessage_unlock(void) {
  Server *s = instance();
  return s ? (pthread_mutex_unlock(&s->lock), 0) : -1;
}
extern "C" long zekserver_readmessage_signal(void) {
  Server *s = instance();
  return s ? (pthread_cond_broadcast(&s->cond), 0) : -1;
}
extern "C" long zekserver_readmessage_wait(void) {
  Server *s = instance();
  return s ? (pthread_cond_wait(&s->cond, &s->lock), 0) : -1;
}
