/* The loopback MIDI driver: ports that lead nowhere but back.  Output
   (main or timer thread) is logged under the driver's own lock; ports are
   made and deleted on the main thread. */
#include "builtins/midi/drivers/loopback.h"

#include <mutex>
#include <vector>

#include "builtins/midi/sysmidi_internal.h"

namespace {

// Imitates a MIDI device in memory. loopback_configure sets the port count and echo,
// "mididriverinfo" reports usable when the count is above zero, and "setup" then makes the ports.
// Output calls append to a log and, with echo on, queue the same bytes on the input that has the
// same vector index; the inject calls queue on an input directly. The log and both port vectors
// are shared between threads under g_lock.
struct t_loopback {
  t_mididriver d;
};

t_messlist *s_loopback_class;
long g_ports;
long g_echo;
// The instance made last; lb_free empties the vectors for this one alone.
t_loopback *g_driver;
/* guards the log and the port vectors the output and inject calls read */
std::mutex g_lock;
std::vector<t_loopback_sent> g_log;
// Slot i of one pairs with slot i of the other. A deleted port leaves a null slot, so users must
// test for null.
std::vector<t_midiportinfo *> g_in, g_out;

/* Packets are queued with the lock held, so a port the driver has agreed
   to delete is never queued after its queued packets were dropped. */
void lb_output(t_object *, t_midiportinfo *port, int32_t count, int32_t b1, int32_t b2, int32_t b3) {
  std::lock_guard<std::mutex> l(g_lock);
  g_log.push_back({port, count, b1, b2, b3});
  // The log entry is already written, so calls with an odd count are recorded too; just 1 to 3
  // bytes can be echoed.
  if (!g_echo || count < 1 || count > 3) return;
  for (size_t i = 0; i < g_out.size(); i++) {
    // Output at slot 1 returns on input slot 1. With no input at that index, or a deleted one, the
    // message is logged but not echoed.
    if (g_out[i] != port || i >= g_in.size() || !g_in[i]) continue;
    unsigned char bytes[3] = {(unsigned char)b1, (unsigned char)b2, (unsigned char)b3};
    sysmidi_enqbigpacket(g_in[i], bytes, 0, count, 1);
  }
}

void lb_info(t_loopback *x) { x->d.d_usable = g_ports > 0 ? 1 : 0; }

// The record is created before g_lock is taken, so the lock covers just the push. Returns null,
// with nothing stored, when creation fails.
t_midiportinfo *make_port(t_loopback *x, t_symbol *name, short isinput, long refnum, long flags) {
  t_midiportinfo *p =
      sysmidi_createport((short)sysmidi_uniqueid(), refnum, name, &x->d.d_ob, isinput, flags);
  if (p) {
    std::lock_guard<std::mutex> l(g_lock);
    (isinput ? g_in : g_out).push_back(p);
  }
  return p;
}

void lb_setup(t_loopback *x, t_object *) {
  // Inputs first, then outputs, each in rising order: with two ports both vectors hold loop1,
  // loop2, which gives the pairing echo relies on.
  for (short in = 1; in >= 0; in--)
    for (long i = 0; i < g_ports; i++) {
      char name[32];
      snprintf(name, sizeof name, "loop%ld", i + 1);
      make_port(x, gensym(name), in, i + 1, SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_PERSIST);
    }
}

void lb_portenable(t_loopback *, t_midiportinfo *, long) {}
void lb_saveprefs(t_loopback *, t_symbol *, t_binbuf *) {}

void lb_create(t_loopback *x, t_symbol *s, long ac, t_atom *av) {
  if (ac < 1 || av[0].a_type != ATOM_SYMBOL) return;
  short isinput = s == gensym("createinport");
  // Appended at the end of its vector, so a created port echoes to whichever input has the same
  // slot, whatever its name.
  make_port(x, av[0].a_w.w_sym, isinput, 0,
            SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_DYNAMIC | SYSMIDI_PORT_PERSIST);
}

void lb_delete(t_loopback *, t_midiportinfo *p, short isinput, short *result) {
  // *result becomes 1 only if the port is found; otherwise it keeps the caller's value.
  std::lock_guard<std::mutex> l(g_lock);
  std::vector<t_midiportinfo *> &v = isinput ? g_in : g_out;
  for (size_t i = 0; i < v.size(); i++)
    if (v[i] == p) {
      /* the index of the others stays: echo pairs ports by index */
      v[i] = nullptr;
      if (result) *result = 1;
    }
}

void lb_stop(t_loopback *) {}

void lb_free(t_loopback *x) {
  std::lock_guard<std::mutex> l(g_lock);
  // Freeing an older instance must not drop the ports of a newer one.
  if (g_driver == x) {
    g_driver = nullptr;
    g_in.clear();
    g_out.clear();
  }
}

void lb_define(void *) {
  c_new(gensym("loopback"), (method)lb_free, (short)sizeof(t_loopback), 0, 1);
  addmess((method)lb_info, "mididriverinfo", 0);
  addmess((method)lb_setup, "setup", ATOM_UNTYPED, 0);
  addmess((method)lb_portenable, "portenable", ATOM_UNTYPED, 0);
  addmess((method)lb_saveprefs, "saveprefs", ATOM_UNTYPED, 0);
  addmess((method)lb_create, "createinport", ATOM_VARIABLE, 0);
  addmess((method)lb_create, "createoutport", ATOM_VARIABLE, 0);
  addmess((method)lb_delete, "deleteinport", ATOM_UNTYPED, 0);
  addmess((method)lb_delete, "deleteoutport", ATOM_UNTYPED, 0);
  addmess((method)lb_stop, "stop", 0);
}

}  // namespace

t_object *loopback_make(void) {
  t_loopback *x = (t_loopback *)obj_new(&s_loopback_class, lb_define);
  if (!x) return nullptr;
  x->d.d_name = gensym("loopback");
  x->d.d_output = lb_output;
  // A new instance starts without ports, but the log survives until loopback_clearsent.
  std::lock_guard<std::mutex> l(g_lock);
  g_driver = x;
  g_in.clear();
  g_out.clear();
  return &x->d.d_ob;
}

extern "C" void loopback_configure(long ports, long echo) {
  // Clamped to 0..26: -3 becomes 0 and 40 becomes 26. Existing ports are not touched, as the count
  // is read by lb_info and lb_setup.
  g_ports = ports < 0 ? 0 : ports > 26 ? 26 : ports;
  g_echo = echo;
}

namespace {
// An index out of range or a deleted slot gives -1. The lock is kept while queueing, as in
// lb_output.
long inject(long index, const unsigned char *bytes, long length, double stamp, short whenread) {
  std::lock_guard<std::mutex> l(g_lock);
  t_midiportinfo *p = index >= 0 && (size_t)index < g_in.size() ? g_in[(size_t)index] : nullptr;
  return p ? sysmidi_enqbigpacket(p, bytes, stamp, length, whenread) : -1;
}
}  // namespace

// Passes the caller's stamp with whenread 0, while loopback_inject passes stamp 0 with whenread 1,
// as echo does.
extern "C" long loopback_inject_at(long index, const unsigned char *bytes, long length, double stamp) {
  return inject(index, bytes, length, stamp, 0);
}

extern "C" long loopback_inject(long index, const unsigned char *bytes, long length) {
  return inject(index, bytes, length, 0, 1);
}

extern "C" long loopback_sentcount(void) {
  std::lock_guard<std::mutex> l(g_lock);
  return (long)g_log.size();
}

extern "C" long loopback_sent(long i, t_loopback_sent *out) {
  std::lock_guard<std::mutex> l(g_lock);
  // The entry is copied out under the lock, because the vector may move its storage when another
  // thread logs.
  if (i < 0 || (size_t)i >= g_log.size() || !out) return -1;
  *out = g_log[(size_t)i];
  return 0;
}

extern "C" void loopback_clearsent(void) {
  std::lock_guard<std::mutex> l(g_lock);
  g_log.clear();
}
