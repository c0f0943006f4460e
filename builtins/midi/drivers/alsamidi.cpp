/* The ALSA sequencer driver: one sequencer client.  Every port of another
   client is a port record (data1 = client << 8 | port); an input thread
   decodes events to bytes and queues them; output encodes per port under
   the driver's lock (main or timer thread).  Ports that come and go are
   rescanned on the main thread.  Without a sequencer the driver stays
   unusable and start-up skips it. */
#include "builtins/midi/drivers/alsamidi.h"

#include "builtins/midi/sysmidi_internal.h"

#ifdef ZEK_HAVE_ALSA
#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Connects the runtime's MIDI port records to the ALSA sequencer. The "mididriverinfo" message
// opens the client with two hidden ports, "setup" makes records for the ports it finds and then
// starts the reader thread, and "stop" undoes both through close_seq. Input runs from the reader
// thread through handle_event and the address map to sysmidi_enqbigpacket; output runs from
// alsa_output through an encoder per port straight to the sequencer. The threads meet in the one
// State g, whose maps are touched with its lock held. A null sequencer handle turns the message
// handlers that need it into no-ops.
struct t_alsamidi {
  t_mididriver d;
};

/* One driver per process; its state lives here. */
struct State {
  // Set once alsa_info has succeeded completely; alsa_free compares against it, so freeing a
  // different instance leaves the open client alone.
  t_alsamidi *owner = nullptr;
  snd_seq_t *seq = nullptr;
  int client = -1;
  int inport = -1;  /* receives from every source and the announcements */
  int outport = -1; /* sends to other clients' ports */
  // A pipe polled beside the sequencer's descriptors: a byte written to wake[1] ends the reader's
  // endless poll. -1 means not open.
  int wake[2] = {-1, -1};
  std::thread reader;
  // handle_event reads this pointer without the lock, so it is made before the reader starts and
  // freed after the reader is joined.
  t_qelem *rescan = nullptr;
  /* guards the maps, the encoders and sequencer output */
  std::mutex lock;
  std::map<int, t_midiportinfo *> inputs; /* address -> input record */
  // Filled on first output to a port. An entry has to go before its record does, or a later record
  // at the same memory address would inherit a stale encoder.
  std::map<t_midiportinfo *, snd_midi_event_t *> encoders;
};
State g;
t_messlist *s_alsa_class;
// rescan leaves ports with this mark alone, alsa_delete accepts no others, and alsa_output sends
// them to subscribers instead of a fixed address.
constexpr int kOurs = 1; /* data2 of a port created by message */

// Client 128, port 3 gives 32771; >> 8 returns 128 and & 255 returns 3. The split works because
// port numbers fit in eight bits.
int addr_of(int client, int port) { return (client << 8) | port; }

// Installed as ALSA's error handler so that the library's messages are swallowed instead of
// printed to stderr.
void quiet(const char *, int, const char *, int, const char *, ...) {}

// The caller holds g.lock. Bytes from an address without an input record are dropped.
void enqueue_locked(int addr, const unsigned char *bytes, long n) {
  auto it = g.inputs.find(addr);
  if (it != g.inputs.end()) sysmidi_enqbigpacket(it->second, bytes, 0, n, 1);
}

// Runs on the reader thread. Announcements from the system client only schedule a rescan;
// everything else is turned into bytes for one input record.
void handle_event(snd_seq_event_t *ev, snd_midi_event_t *decoder) {
  switch (ev->type) {
    case SND_SEQ_EVENT_CLIENT_START: case SND_SEQ_EVENT_CLIENT_EXIT:
    case SND_SEQ_EVENT_PORT_START: case SND_SEQ_EVENT_PORT_EXIT: case SND_SEQ_EVENT_PORT_CHANGE:
      if (g.rescan) qelem_set(g.rescan);
      return;
    default: break;
  }
  /* events at our hidden port name their source; at a created port, the port */
  int addr = ev->dest.port == g.inport ? addr_of(ev->source.client, ev->source.port)
                                       : addr_of(g.client, ev->dest.port);
  // Held across both lookup and queueing, so once forget_port has returned no further packet can
  // reach that record.
  std::lock_guard<std::mutex> l(g.lock);
  if (ev->type == SND_SEQ_EVENT_SYSEX) {
    // Sysex bytes lie outside the fixed-size event and can be of any length, so they are queued in
    // pieces: MIDIQ_CHUNK + 10 bytes become one full piece and one of 10. A null pointer queues
    // nothing.
    const unsigned char *p = (const unsigned char *)ev->data.ext.ptr;
    long len = (long)ev->data.ext.len;
    for (long off = 0; p && off < len; off += MIDIQ_CHUNK)
      enqueue_locked(addr, p + off, len - off < MIDIQ_CHUNK ? len - off : MIDIQ_CHUNK);
    return;
  }
  unsigned char buf[16];
  // Events without a MIDI byte form give a negative result and are dropped.
  long n = snd_midi_event_decode(decoder, buf, sizeof buf, ev);
  if (n > 0) enqueue_locked(addr, buf, n);
}

// The decoder belongs to this thread alone and needs no lock.
void reader_main() {
  snd_midi_event_t *decoder = nullptr;
  if (snd_midi_event_new(16, &decoder) < 0) return;
  /* every packet starts with its status byte */
  snd_midi_event_no_status(decoder, 1);
  int nfds = snd_seq_poll_descriptors_count(g.seq, POLLIN);
  // One slot more than ALSA needs; the last one watches the wake pipe.
  std::vector<pollfd> fds((size_t)nfds + 1);
  snd_seq_poll_descriptors(g.seq, fds.data(), (unsigned)nfds, POLLIN);
  fds[(size_t)nfds] = {g.wake[0], POLLIN, 0};
  for (;;) {
    // A poll interrupted by a signal is simply repeated.
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    // Checked before reading events so that shutdown isn't delayed by traffic. The byte stays
    // unread, since close_seq closes the pipe after the join.
    if (fds[(size_t)nfds].revents) break;
    snd_seq_event_t *ev = nullptr;
    // Drains all pending events. The client was opened non-blocking, so an empty queue returns an
    // error and ends this loop; a blocking read would hang here and never see the wake pipe.
    while (snd_seq_event_input(g.seq, &ev) >= 0 && ev) {
      handle_event(ev, decoder);
      ev = nullptr;
    }
  }
  snd_midi_event_free(decoder);
}

/* Ports of other clients: address -> (name, is source, is destination). */
struct Remote {
  std::string name;
  bool source, dest;
};
std::map<int, Remote> remote_ports() {
  std::map<int, Remote> out;
  snd_seq_client_info_t *ci;
  snd_seq_port_info_t *pi;
  // The alloca forms live on this function's stack, so nothing has to be freed on return.
  snd_seq_client_info_alloca(&ci);
  snd_seq_port_info_alloca(&pi);
  // The query calls look for the next number above the one stored, so -1 starts at the first
  // client, and likewise for ports below.
  snd_seq_client_info_set_client(ci, -1);
  while (snd_seq_query_next_client(g.seq, ci) >= 0) {
    int c = snd_seq_client_info_get_client(ci);
    // Our own ports are tracked through kOurs, and the system client offers timer and announcement
    // ports rather than MIDI.
    if (c == g.client || c == SND_SEQ_CLIENT_SYSTEM) continue;
    snd_seq_port_info_set_client(pi, c);
    snd_seq_port_info_set_port(pi, -1);
    while (snd_seq_query_next_port(g.seq, pi) >= 0) {
      unsigned caps = snd_seq_port_info_get_capability(pi);
      if (caps & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
      // Access alone isn't enough: the port must also permit subscription in that direction. A
      // port that qualifies both ways later gets two records.
      Remote r{snd_seq_port_info_get_name(pi),
               (caps & SND_SEQ_PORT_CAP_READ) && (caps & SND_SEQ_PORT_CAP_SUBS_READ),
               (caps & SND_SEQ_PORT_CAP_WRITE) && (caps & SND_SEQ_PORT_CAP_SUBS_WRITE)};
      if (r.source || r.dest) out[addr_of(c, snd_seq_port_info_get_port(pi))] = r;
    }
  }
  return out;
}

void add_remote(int addr, const Remote &r, short isinput) {
  t_midiportinfo *p = sysmidi_createport((short)sysmidi_uniqueid(), addr, gensym(r.name.c_str()),
                                         &g.owner->d.d_ob, isinput,
                                         SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_PERSIST);
  if (!p) return;
  p->p_data1 = addr;
  if (isinput) {
    // Input needs this subscription, while output addresses its destination directly. Events
    // arriving before the map entry exists are dropped by enqueue_locked.
    snd_seq_connect_from(g.seq, g.inport, addr >> 8, addr & 255);
    std::lock_guard<std::mutex> l(g.lock);
    g.inputs[addr] = p;
  }
}

// Must run before the record is deleted, so that neither the reader nor an output call finds it
// any more.
void forget_port(t_midiportinfo *p, short isinput) {
  std::lock_guard<std::mutex> l(g.lock);
  // The input and output records of a two-way port share p_data1, so removing the output side must
  // not erase the input's entry.
  if (isinput) g.inputs.erase(p->p_data1);
  auto it = g.encoders.find(p);
  if (it != g.encoders.end()) {
    snd_midi_event_free(it->second);
    g.encoders.erase(it);
  }
}

/* Main thread: mark what vanished, make what appeared. */
void rescan(void *) {
  // A rescan still queued when the driver stops finds no sequencer and does nothing.
  if (!g.seq || !g.owner) return;
  std::map<int, Remote> now = remote_ports();
  // Indexed by direction: 1 for inputs, 0 for outputs.
  std::set<int> have[2];
  bool marked[2] = {false, false};
  for (short in = 0; in < 2; in++) {
    for (long i = 0; t_midiportinfo *p = sysmidi_indextoport(i, in); i++) {
      if (p->p_driver != &g.owner->d.d_ob || p->p_data2 == kOurs) continue;
      auto it = now.find(p->p_data1);
      // A port that still exists but lost the capability for this direction counts as vanished
      // too.
      if (it == now.end() || !(in ? it->second.source : it->second.dest)) {
        forget_port(p, in);
        // Only marked here; the deletion waits until the walk by index is over, so the list
        // doesn't change beneath it.
        p->p_deletemark = 1;
        marked[in] = true;
      } else {
        have[in].insert(p->p_data1);
      }
    }
  }
  for (short in = 0; in < 2; in++)
    if (marked[in]) sysmidi_deletemarked(in);
  for (const auto &[addr, r] : now) {
    if (r.source && !have[1].count(addr)) add_remote(addr, r, 1);
    if (r.dest && !have[0].count(addr)) add_remote(addr, r, 0);
  }
}

void alsa_output(t_object *, t_midiportinfo *port, int32_t count, int32_t b1, int32_t b2, int32_t b3) {
  if (!g.seq || !port || count < 1 || count > 3) return;
  std::lock_guard<std::mutex> l(g.lock);
  // operator[] inserts a null entry on first use, and the reference lets the next lines fill it in
  // place.
  snd_midi_event_t *&enc = g.encoders[port];
  // An encoder holds an unfinished message between calls. One per port keeps interleaved output to
  // two ports apart and lets a sysex arrive three bytes at a time.
  if (!enc && snd_midi_event_new(MIDIQ_CHUNK, &enc) < 0) {
    enc = nullptr;
    return;
  }
  const int32_t bytes[3] = {b1, b2, b3};
  for (int i = 0; i < count; i++) {
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    // A result of 1 means this byte completed an event. For 0x90, 60, 100 the first two bytes
    // return 0 and the third produces the one note event that is sent.
    if (snd_midi_event_encode_byte(enc, bytes[i] & 0xFF, &ev) != 1) continue;
    if (port->p_data2 == kOurs) {
      snd_seq_ev_set_source(&ev, port->p_data1 & 255);
      snd_seq_ev_set_subs(&ev);
    } else {
      snd_seq_ev_set_source(&ev, g.outport);
      snd_seq_ev_set_dest(&ev, port->p_data1 >> 8, port->p_data1 & 255);
    }
    // Direct delivery skips the sequencer's timed queues, and output_direct skips the library's
    // output buffer, so no drain call is needed.
    snd_seq_ev_set_direct(&ev);
    snd_seq_event_output_direct(g.seq, &ev);
  }
}

// Accepts a half-opened state and repeated calls, because the failed open, "stop" and the
// destructor all end here. The reader is joined first, as it uses the pipe, the maps and the
// handle released below.
void close_seq() {
  if (g.reader.joinable()) {
    char b = 1;
    if (write(g.wake[1], &b, 1) < 0) {}
    g.reader.join();
  }
  for (int i = 0; i < 2; i++)
    if (g.wake[i] >= 0) close(g.wake[i]);
  g.wake[0] = g.wake[1] = -1;
  {
    // The reader is gone by now, but alsa_output may be running on the timer thread.
    std::lock_guard<std::mutex> l(g.lock);
    for (auto &e : g.encoders) snd_midi_event_free(e.second);
    g.encoders.clear();
    g.inputs.clear();
  }
  if (g.seq) snd_seq_close(g.seq);
  g.seq = nullptr;
}

/* The sequencer is the kernel's device (or its module loader): without
   either the open can only fail, after parsing ALSA's whole configuration,
   most of what starting MIDI costs. */
bool seq_device_present() { return access("/dev/snd/seq", F_OK) == 0 || access("/dev/aloadSEQ", F_OK) == 0; }

void alsa_info(t_alsamidi *x) {
  // Cleared first so that each early return reports an unusable driver.
  x->d.d_usable = 0;
  if (g.seq || !seq_device_present()) return;
  snd_lib_error_set_handler(quiet);
  // reader_main's inner loop depends on the non-blocking mode.
  if (snd_seq_open(&g.seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
    g.seq = nullptr;
    return;
  }
  snd_seq_set_client_name(g.seq, "zekruntime");
  g.client = snd_seq_client_id(g.seq);
  const unsigned type = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;
  g.inport = snd_seq_create_simple_port(g.seq, "zekruntime in",
                                        SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT, type);
  g.outport = snd_seq_create_simple_port(g.seq, "zekruntime out",
                                         SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_NO_EXPORT, type);
  // The pipe comes last in the chain, so it is opened only when the client and both ports exist.
  // close_seq also resets the handle, which lets a later call try again.
  if (g.client < 0 || g.inport < 0 || g.outport < 0 || pipe(g.wake) != 0) {
    close_seq();
    return;
  }
  g.owner = x;
  x->d.d_usable = 1;
}

// The order matters: announcements are subscribed before the first scan, so a port that appears
// meanwhile is still announced, and the reader starts last, when the qelem and the first records
// exist.
void alsa_setup(t_alsamidi *, t_object *) {
  if (!g.seq) return;
  snd_seq_connect_from(g.seq, g.inport, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
  g.rescan = qelem_new(nullptr, (method)rescan);
  rescan(nullptr);
  g.reader = std::thread(reader_main);
}

void alsa_portenable(t_alsamidi *, t_midiportinfo *, long) {}
void alsa_saveprefs(t_alsamidi *, t_symbol *, t_binbuf *) {}

void alsa_create(t_alsamidi *x, t_symbol *s, long ac, t_atom *av) {
  if (!g.seq || ac < 1 || av[0].a_type != ATOM_SYMBOL) return;
  // One handler serves both messages; the selector tells the direction.
  short isinput = s == gensym("createinport");
  // Capabilities are seen from the other clients' side: they write to our input port and read from
  // our output port.
  unsigned caps = isinput ? SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE
                          : SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
  int n = snd_seq_create_simple_port(g.seq, av[0].a_w.w_sym->s_name, caps,
                                     SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (n < 0) {
    post("sysmidi: %s: can't make port %s", s->s_name, av[0].a_w.w_sym->s_name);
    return;
  }
  t_midiportinfo *p = sysmidi_createport(
      (short)sysmidi_uniqueid(), n, av[0].a_w.w_sym, &x->d.d_ob, isinput,
      SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_DYNAMIC | SYSMIDI_PORT_PERSIST);
  if (!p) return;
  // The same address handle_event computes for an event whose destination isn't the hidden input
  // port.
  p->p_data1 = addr_of(g.client, n);
  p->p_data2 = kOurs;
  if (isinput) {
    std::lock_guard<std::mutex> l(g.lock);
    g.inputs[p->p_data1] = p;
  }
}

// Ports of other clients are refused and *result is left as it was. The record is forgotten before
// the port goes, so the reader can't queue to it.
void alsa_delete(t_alsamidi *, t_midiportinfo *p, short isinput, short *result) {
  if (!g.seq || !p || p->p_data2 != kOurs) return;
  forget_port(p, isinput);
  snd_seq_delete_simple_port(g.seq, p->p_data1 & 255);
  if (result) *result = 1;
}

void alsa_stop(t_alsamidi *) { close_seq(); }

void alsa_free(t_alsamidi *x) {
  if (g.owner != x) return;
  // The reader has to be joined before the qelem is freed, because handle_event may still set it.
  close_seq();
  if (g.rescan) qelem_free(g.rescan);
  g.rescan = nullptr;
  g.owner = nullptr;
}

void alsa_define(void *) {
  c_new(gensym("alsamidi"), (method)alsa_free, (short)sizeof(t_alsamidi), 0, 1);
  addmess((method)alsa_info, "mididriverinfo", 0);
  addmess((method)alsa_setup, "setup", ATOM_UNTYPED, 0);
  addmess((method)alsa_portenable, "portenable", ATOM_UNTYPED, 0);
  addmess((method)alsa_saveprefs, "saveprefs", ATOM_UNTYPED, 0);
  // ATOM_VARIABLE passes the selector along, which alsa_create needs to tell the two messages
  // apart.
  addmess((method)alsa_create, "createinport", ATOM_VARIABLE, 0);
  addmess((method)alsa_create, "createoutport", ATOM_VARIABLE, 0);
  addmess((method)alsa_delete, "deleteinport", ATOM_UNTYPED, 0);
  addmess((method)alsa_delete, "deleteoutport", ATOM_UNTYPED, 0);
  addmess((method)alsa_stop, "stop", 0);
}

}  // namespace

/* Named as the default driver, so "createinport" without a driver name,
   "midi@coremidi.txt" and the fallback preference file reach it. */
t_object *alsamidi_make(void) {
  t_alsamidi *x = (t_alsamidi *)obj_new(&s_alsa_class, alsa_define);
  if (!x) return nullptr;
  x->d.d_name = gensym("coremidi");
  x->d.d_output = alsa_output;
  return &x->d.d_ob;
}

extern "C" long alsamidi_active(void) { return g.seq && g.owner ? 1 : 0; }

// Both records must belong to this driver, since p_data1 is read as a sequencer address. Returns 0
// when subscribed and -1 on failure.
extern "C" long alsamidi_connect(t_midiportinfo *out, t_midiportinfo *in) {
  if (!g.seq || !out || !in) return -1;
  snd_seq_port_subscribe_t *sub;
  snd_seq_port_subscribe_alloca(&sub);
  snd_seq_addr_t s{(unsigned char)(out->p_data1 >> 8), (unsigned char)(out->p_data1 & 255)};
  snd_seq_addr_t d{(unsigned char)(in->p_data1 >> 8), (unsigned char)(in->p_data1 & 255)};
  snd_seq_port_subscribe_set_sender(sub, &s);
  snd_seq_port_subscribe_set_dest(sub, &d);
  return snd_seq_subscribe_port(g.seq, sub) < 0 ? -1 : 0;
}

#else  /* built without the ALSA headers: a driver that is never usable */

namespace {
t_messlist *s_alsa_class;
void alsa_info(t_mididriver *x) { x->d_usable = 0; }
void alsa_define(void *) {
  // With d_usable always 0, this one message is all the class answers.
  c_new(gensym("alsamidi"), nullptr, (short)sizeof(t_mididriver), 0, 1);
  addmess((method)alsa_info, "mididriverinfo", 0);
}
}  // namespace

t_object *alsamidi_make(void) {
  t_mididriver *x = (t_mididriver *)obj_new(&s_alsa_class, alsa_define);
  if (x) x->d_name = gensym("coremidi");
  return x ? &x->d_ob : nullptr;
}
extern "C" long alsamidi_active(void) { return 0; }
extern "C" long alsamidi_connect(t_midiportinfo *, t_midiportinfo *) { return -1; }

#endif
