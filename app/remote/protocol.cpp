/* The remote-control wire form, its reader and writer, the
   "remoteobject" class and the client calls.  One request and one
   response per connection. */
#include <pthread.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/remote/remote_internal.h"
#include "zek/zek_remote.h"

namespace zek {
void remote_transport_initclasses();
void remote_server_initclasses();
long remote_servable_pending();
}  // namespace zek

namespace zek {

namespace {

t_symbol *sym(const char *s) { return gensym(s); }

struct Syms {
  t_symbol *write, *read, *readline, *connect, *nobox, *deserializeblob, *object_free;
  Syms()
      : write(sym("write")), read(sym("read")), readline(sym("readline")), connect(sym("connect")),
        nobox(sym("nobox")), deserializeblob(sym("deserializeblob")), object_free(sym("object_free")) {}
};
const Syms &S() {
  static Syms s;
  return s;
}

t_class *s_remoteobject_class;

long call_long(void *r) { return (long)(t_ptr_int)r; }

/* Reads through the transport's own messages. */
struct TransportSource : RemoteSource {
  t_object *c;
  explicit TransportSource(t_object *conn) : c(conn) {}
  long readline(std::string &line) override {
    char *text = nullptr;
    long len = 0;
    long r = call_long(object_method(c, S().readline, &text, &len));
    if (r != 0 || !text) {
      sysmem_freeptr(text);
      return -1;
    }
    line.assign(text, (size_t)len);
    sysmem_freeptr(text);
    return 0;
  }
  long readexact(char *buf, long n) override {
    long got = 0;
    while (got < n) {
      long r = call_long(object_method(c, S().read, buf + got, n - got));
      if (r <= 0) return -1;
      got += r;
    }
    return 0;
  }
};

/* A decimal field "name <n> " at p: advances p, gives n; false when it
   is not there or not a number. */
bool field(const char *&p, const char *name, long long &value) {
  size_t l = strlen(name);
  if (strncmp(p, name, l) != 0) return false;
  const char *q = p + l;
  char *end = nullptr;
  errno = 0;
  long long v = strtoll(q, &end, 10);
  if (end == q || *end != ' ' || errno) return false;
  value = v;
  p = end + 1;
  return true;
}

}  // namespace

std::string remote_format(t_symbol *selector, long argc, t_atom *argv, long flags, long contentlength,
                          const char *content) {
  std::string h = "remote ";
  if (flags) h += "flags " + std::to_string(flags) + " ";
  bool body = content && contentlength > 0;
  if (body) h += "content-length " + std::to_string(contentlength) + " ";
  h += "message ";
  h += selector && selector->s_name ? selector->s_name : "";
  if (argc > 0 && argv) {
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(argc, argv, &size, &text, ATOM_GETTEXT_QUOTE) == 0 && text) {
      h += ' ';
      h += text;
      h += '\0';
    }
    sysmem_freeptr(text);
  }
  h += "\r\n";
  if (body) {
    h.append(content, (size_t)contentlength);
    h += "\r\n";
  }
  return h;
}

namespace {

enum { BODY_FIRST_BLOCK = 64 * 1024 };

/* The body grows as it arrives, so that a header announcing the largest
   body holds no more memory than the bytes really sent (twice at most). */
long read_body(RemoteSource &src, long length, char **out) {
  *out = nullptr;
  long cap = std::min<long>(length, BODY_FIRST_BLOCK), got = 0;
  char *b = (char *)sysmem_newptr(cap);
  if (!b) return -1;
  while (got < length) {
    if (got == cap) {
      long ncap = std::min(length, cap * 2);
      char *nb = (char *)sysmem_resizeptr(b, ncap);
      if (!nb) {
        sysmem_freeptr(b);
        return -1;
      }
      b = nb;
      cap = ncap;
    }
    if (src.readexact(b + got, cap - got) != 0) {
      sysmem_freeptr(b);
      return -1;
    }
    got = cap;
  }
  *out = b;
  return 0;
}

}  // namespace

long remote_parse(RemoteSource &src, RemoteMessage &out) {
  out = RemoteMessage();
  std::string line;
  long skipped = 0;
  do {
    if (src.readline(line) != 0) return -1;
    /* each empty line cost a line end: a stream of them is no header */
    if (line.empty() && ++skipped > ZEKREMOTE_MAXHEADER) return -1;
  } while (line.empty());
  /* the zero byte after the atoms ends the text the parser sees */
  const char *p = line.c_str();
  const char *r = strstr(p, "remote ");
  if (!r) return -1;
  p = r + 7;
  long long flags = 0, length = 0;
  bool hasflags = field(p, "flags ", flags);
  if (!hasflags && strncmp(p, "flags ", 6) == 0) return -1;
  bool haslength = field(p, "content-length ", length);
  if (!haslength && strncmp(p, "content-length ", 15) == 0) return -1;
  if (length < 0 || length > ZEKREMOTE_MAXBODY) return -1;
  if (flags < LONG_MIN || flags > LONG_MAX) return -1;
  const char *m = strstr(p, "message ");
  long err = 0;
  t_symbol *selector = nullptr;
  long argc = 0;
  t_atom *argv = nullptr;
  if (!m) err = -1;
  else {
    const char *s = m + 8;
    const char *e = strchr(s, ' ');
    size_t n = e ? (size_t)(e - s) : strlen(s);
    /* a zero byte inside the selector word leaves no selector at all:
       its first part must not pass for a request of that name */
    size_t at = (size_t)(s - line.c_str()) + n;
    bool split = !e && at + 1 < line.size() && line[at] == '\0' && line[at + 1] != '\0' && line[at + 1] != ' ';
    std::string name(s, split ? 0 : std::min(n, (size_t)ZEKREMOTE_MAXSELECTOR));
    selector = gensym(name.c_str());
    if (e) atom_setparse(&argc, &argv, e + 1);
  }
  char *content = nullptr;
  if (length > 0 && read_body(src, (long)length, &content) != 0) {
    sysmem_freeptr(argv);
    return -1;
  }
  if (err) {
    sysmem_freeptr(content);
    sysmem_freeptr(argv);
    return -1;
  }
  out.selector = selector;
  out.argc = argc;
  out.argv = argc ? argv : nullptr;
  if (!argc) sysmem_freeptr(argv);
  out.flags = (long)flags;
  out.contentlength = content ? (long)length : 0;
  out.content = content;
  return 0;
}

RemoteSource *remote_transport_source(t_object *connection) { return new TransportSource(connection); }

}  // namespace zek

using namespace zek;

namespace {

std::atomic<long> s_readcount{0};

const char *threadname() { return systhread_ismainthread() ? "main" : "secondary"; }

long read_direct(t_object *c, RemoteMessage &m) {
  TransportSource src(c);
  return remote_parse(src, m);
}

/* The main thread's read: a reader thread blocks on the socket while the
   main thread goes on serving requests that may be served re-entrantly. */
struct ClientContext {
  t_object *connection;
  RemoteMessage msg;
  long err = -1;
  std::atomic<bool> done{false};
};

long read_on_main(t_object *c, RemoteMessage &m) {
  ClientContext ctx;
  ctx.connection = c;
  std::thread reader;
  try {
    reader = std::thread([&ctx] {
      ctx.err = read_direct(ctx.connection, ctx.msg);
      if (zekserver_readmessage_lock() == 0) {
        ctx.done.store(true);
        zekserver_readmessage_signal();
        zekserver_readmessage_unlock();
      } else ctx.done.store(true);
    });
  } catch (...) {
    return read_direct(c, m);
  }
  while (!ctx.done.load()) {
    zekserver_serviceconnections(1);
    /* with no server there is nothing to serve: wait for the reader itself */
    if (zekserver_readmessage_lock() != 0) break;
    if (!ctx.done.load() && remote_servable_pending() == 0) zekserver_readmessage_wait();
    zekserver_readmessage_unlock();
  }
  reader.join();
  m = ctx.msg;
  return ctx.err;
}

}  // namespace

extern "C" long zekremote_sendmessage(t_object *connection, t_symbol *selector, long argc, t_atom *argv,
                                      long flags, long contentlength, const char *content) {
  if (!connection) return -1;
  std::string bytes = remote_format(selector, argc, argv, flags, contentlength, content);
  if (remote_tracing()) {
    size_t eol = bytes.find("\r\n");
    std::string head = bytes.substr(0, eol);
    size_t z = head.find('\0');
    if (z != std::string::npos) head.resize(z);
    remote_trace("zekremote_sendmessage: (%s thread) [%s%s]\n", threadname(), head.c_str(), "");
  }
  long n = (long)(t_ptr_int)object_method(connection, gensym("write"), bytes.data(), (long)bytes.size());
  long err = n == (long)bytes.size() ? 0 : -1;
  remote_trace("zekremote_sendmessage: out err=%d\n", (int)err);
  return err;
}

extern "C" long zekremote_readmessage(t_object *connection, t_symbol **selector, long *argc, t_atom **argv,
                                      long *flags, long *contentlength, char **content) {
  if (selector) *selector = nullptr;
  if (argc) *argc = 0;
  if (argv) *argv = nullptr;
  if (flags) *flags = 0;
  if (contentlength) *contentlength = 0;
  if (content) *content = nullptr;
  if (!connection) return -1;
  long count = ++s_readcount;
  bool main = systhread_ismainthread();
  remote_trace("zekremote_readmessage in(%d): called on %s thread\n", (int)count, main ? "main" : "secondary");
  RemoteMessage m;
  long err = main ? read_on_main(connection, m) : read_direct(connection, m);
  remote_trace("zekremote_readmessage out(%d): err=%d s=%s argc=%d flags=%d contentlength=%d\n", (int)count,
               (int)err, m.selector ? m.selector->s_name : "(null)", (int)m.argc, (int)m.flags,
               (int)m.contentlength);
  if (err) return -1;
  if (selector) *selector = m.selector;
  if (argc && argv) {
    *argc = m.argc;
    *argv = m.argv;
  } else sysmem_freeptr(m.argv);
  if (flags) *flags = m.flags;
  if (contentlength && content) {
    *contentlength = m.contentlength;
    *content = m.content;
  } else sysmem_freeptr(m.content);
  return 0;
}

/* ---- the client ---- */

namespace {

void remoteobject_free(t_remoteobject *x);

void *remoteobject_new() {
  t_remoteobject *x = (t_remoteobject *)object_alloc(s_remoteobject_class);
  if (!x) return nullptr;
  x->ro_url = nullptr;
  x->ro_id = 0;
  return x;
}

/* One exchange: connect, send, read.  0 with the response when its
   selector is the expected one. */
struct Exchange {
  t_symbol *selector = nullptr;
  long argc = 0;
  t_atom *argv = nullptr;
  long contentlength = 0;
  char *content = nullptr;
  ~Exchange() {
    sysmem_freeptr(argv);
    sysmem_freeptr(content);
  }
};

long exchange(t_symbol *url, const char *request, long argc, t_atom *argv, long flags, long contentlength,
              const char *content, Exchange &out) {
  if (!url) return -1;
  t_object *c = tcpconnection_new();
  if (!c) return -1;
  long err = -1;
  if (call_long(object_method(c, gensym("connect"), url)) == 0 &&
      zekremote_sendmessage(c, gensym(request), argc, argv, flags, contentlength, content) == 0) {
    long f = 0;
    if (zekremote_readmessage(c, &out.selector, &out.argc, &out.argv, &f, &out.contentlength, &out.content) == 0) {
      std::string want = std::string(request) + "_response";
      err = out.selector && want == out.selector->s_name ? 0 : -1;
    }
  }
  object_free(c);
  return err;
}

long result_of(const Exchange &e) {
  if (e.argc < 1) return -1;
  return (long)atom_getlong(e.argv);
}

t_object *new_remote(t_symbol *url, const char *request, long argc, t_atom *argv, long flags, long contentlength,
                     const char *content) {
  remote_initclasses();
  t_remoteobject *x = (t_remoteobject *)remoteobject_new();
  if (!x) return nullptr;
  x->ro_url = url;
  Exchange e;
  if (exchange(url, request, argc, argv, flags, contentlength, content, e) != 0 || e.argc < 2 ||
      result_of(e) != 0 || atom_getlong(e.argv + 1) == 0) {
    object_free(x);
    return nullptr;
  }
  x->ro_id = atom_getlong(e.argv + 1);
  return (t_object *)x;
}

bool usable(t_object *o) {
  return o && object_valid(o) && s_remoteobject_class && object_class(o) == s_remoteobject_class &&
         ((t_remoteobject *)o)->ro_id != 0 && ((t_remoteobject *)o)->ro_url;
}

/* The request's atoms: the id, then name, then the caller's. */
std::vector<t_atom> with_id(t_remoteobject *x, t_symbol *name, long argc, t_atom *argv) {
  std::vector<t_atom> v(2 + (argc > 0 ? argc : 0));
  atom_setlong(&v[0], x->ro_id);
  atom_setsym(&v[1], name);
  for (long i = 0; i < argc; i++) v[2 + i] = argv[i];
  return v;
}

void send_free(t_symbol *url, t_atom_long id) {
  t_atom a;
  atom_setlong(&a, id);
  Exchange e;
  exchange(url, "object_free", 1, &a, 0, 0, nullptr, e);
}

/* A free runs inside the kernel's free region: off the main thread the
   exchange goes to a thread of its own, or a server in this process could
   never take the region to serve it. */
void remoteobject_free(t_remoteobject *x) {
  if (!x->ro_id || !x->ro_url) return;
  t_symbol *url = x->ro_url;
  t_atom_long id = x->ro_id;
  x->ro_id = 0;
  if (systhread_ismainthread()) {
    send_free(url, id);
    return;
  }
  try {
    std::thread([url, id] { send_free(url, id); }).detach();
  } catch (...) {
    send_free(url, id);
  }
}

}  // namespace

void zek::remote_initclasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    remote_transport_initclasses();
    t_class *c = class_new("remoteobject", (method)remoteobject_new, (method)remoteobject_free,
                           sizeof(t_remoteobject), nullptr, 0);
    if (c) class_register(gensym("nobox"), c);
    s_remoteobject_class = c;
    remote_server_initclasses();
  });
}

extern "C" t_object *remote_object_new_typed_flags(t_symbol *url, t_symbol *name_space, t_symbol *classname,
                                                   long argc, t_atom *argv, long flags, long contentlength,
                                                   const char *content) {
  std::vector<t_atom> v(2 + (argc > 0 ? argc : 0));
  atom_setsym(&v[0], name_space ? name_space : gensym(""));
  atom_setsym(&v[1], classname ? classname : gensym(""));
  for (long i = 0; i < argc && argv; i++) v[2 + i] = argv[i];
  return new_remote(url, "object_new_typed", (long)v.size(), v.data(), flags, contentlength, content);
}

extern "C" t_object *remote_object_new_typed(t_symbol *url, t_symbol *name_space, t_symbol *classname, long argc,
                                             t_atom *argv, long contentlength, const char *content) {
  return remote_object_new_typed_flags(url, name_space, classname, argc, argv, 0, contentlength, content);
}

extern "C" t_object *remote_object_get_flags(t_symbol *url, t_symbol *name, long flags, long contentlength,
                                             const char *content) {
  t_atom a;
  atom_setsym(&a, name ? name : gensym(""));
  return new_remote(url, "object_get", 1, &a, flags, contentlength, content);
}

extern "C" t_object *remote_object_get(t_symbol *url, t_symbol *name, long contentlength, const char *content) {
  return remote_object_get_flags(url, name, 0, contentlength, content);
}

extern "C" long remote_object_method_typed_flags(t_object *remoteobject, t_symbol *selector, long argc,
                                                 t_atom *argv, t_atom *rv, long flags, long contentlength,
                                                 const char *content) {
  if (rv) {
    rv->a_type = ATOM_NONE;
    rv->a_w.w_obj = nullptr;
  }
  if (!usable(remoteobject) || !selector) return -1;
  t_remoteobject *x = (t_remoteobject *)remoteobject;
  auto v = with_id(x, selector, argv ? argc : 0, argv);
  Exchange e;
  if (exchange(x->ro_url, "object_method_typed", (long)v.size(), v.data(), flags, contentlength, content, e) != 0)
    return -1;
  long result = result_of(e);
  if (!rv || e.argc < 2) return result;
  if (!e.content) {
    *rv = e.argv[1];
    return result;
  }
  /* a body is a serialised object: only a class that takes one is made */
  t_symbol *cls = atom_getsym(e.argv + 1);
  t_class *c = cls && cls != gensym("") ? class_getifloaded(gensym("nobox"), cls) : nullptr;
  method m = c ? class_method(c, gensym("deserializeblob")) : nullptr;
  if (!c || !m || m == (method)method_false) return -1;
  t_object *o = (t_object *)object_new_typed(gensym("nobox"), cls, 0, nullptr);
  if (!o) return -1;
  long r = call_long(object_method(o, gensym("deserializeblob"), e.contentlength, e.content));
  if (r != 0) {
    object_free(o);
    return r;
  }
  atom_setobj(rv, o);
  return result;
}

extern "C" long remote_object_method_typed(t_object *remoteobject, t_symbol *selector, long argc, t_atom *argv,
                                           t_atom *rv, long contentlength, const char *content) {
  return remote_object_method_typed_flags(remoteobject, selector, argc, argv, rv, 0, contentlength, content);
}

extern "C" long remote_object_attr_setvalueof_flags(t_object *remoteobject, t_symbol *attribute, long argc,
                                                    t_atom *argv, long flags, long contentlength,
                                                    const char *content) {
  if (!usable(remoteobject) || !attribute) return -1;
  t_remoteobject *x = (t_remoteobject *)remoteobject;
  auto v = with_id(x, attribute, argv ? argc : 0, argv);
  Exchange e;
  if (exchange(x->ro_url, "object_attr_setvalueof", (long)v.size(), v.data(), flags, contentlength, content, e))
    return -1;
  return result_of(e);
}

extern "C" long remote_object_attr_setvalueof(t_object *remoteobject, t_symbol *attribute, long argc,
                                              t_atom *argv, long contentlength, const char *content) {
  return remote_object_attr_setvalueof_flags(remoteobject, attribute, argc, argv, 0, contentlength, content);
}

extern "C" long remote_object_attr_getvalueof_flags(t_object *remoteobject, t_symbol *attribute, long *argc,
                                                    t_atom **argv, long flags, long contentlength,
                                                    const char *content) {
  if (argc) *argc = 0;
  if (argv) *argv = nullptr;
  if (!usable(remoteobject) || !attribute) return -1;
  t_remoteobject *x = (t_remoteobject *)remoteobject;
  auto v = with_id(x, attribute, 0, nullptr);
  Exchange e;
  if (exchange(x->ro_url, "object_attr_getvalueof", (long)v.size(), v.data(), flags, contentlength, content, e))
    return -1;
  long result = result_of(e);
  long n = e.argc - 1;
  if (n > 0 && argc && argv) {
    t_atom *out = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
    if (out) {
      memcpy(out, e.argv + 1, (size_t)n * sizeof(t_atom));
      *argc = n;
      *argv = out;
    }
  }
  return result;
}

extern "C" long remote_object_attr_getvalueof(t_object *remoteobject, t_symbol *attribute, long *argc,
                                              t_atom **argv, long contentlength, const char *content) {
  return remote_object_attr_getvalueof_flags(remoteobject, attribute, argc, argv, 0, contentlength, content);
}
