/* MIDI input queue: driver threads append packets under the MIDI mutex;
   the scheduler poll takes one at a time and dispatches its bytes in
   place.  A full queue drops the new packet, never an unread one, and the
   record handed out last is not overwritten until the next read. */
#include <cstring>

#include "builtins/midi/sysmidi_internal.h"
#include "scheduling/schedrest.h"

namespace {

t_systhread_mutex g_midimutex;
/* writers inside sysmidi_enqbigpacket: while there are any the reader
   only tries the lock, so it skips a cycle rather than wait behind a
   driver thread (a plain "skip while set" starves it under busy writers) */
std::atomic<int> g_writers{0};

constexpr uint8_t FLAG_STAMPWHENREAD = 0x80;

void lock() { systhread_mutex_newlock(&g_midimutex, 0); }
void unlock() { systhread_mutex_unlock(g_midimutex); }

/* Room for a record of n bytes at the write position, not passing held. */
bool has_room(const t_midiqueue *q, long n) {
  long w = q->q_write, t = q->q_held;
  if (w >= t) return w + n < q->q_length || t > 0;
  return w + n < t;
}

void put_record(t_midiqueue *q, t_midiportinfo *port, const unsigned char *bytes, long len,
                double stamp, bool stamped) {
  unsigned char *p = q->q_buf + q->q_write;
  memcpy(p, &port, sizeof port);
  p[8] = stamped ? 0 : FLAG_STAMPWHENREAD;
  int32_t l = (int32_t)len;
  memcpy(p + 9, &l, 4);
  p += MIDIQ_HEADER;
  if (stamped) {
    memcpy(p, &stamp, 8);
    p += MIDIQ_STAMP;
  }
  memcpy(p, bytes, (size_t)len);
  long end = (p + len) - q->q_buf;
  q->q_write = end >= q->q_length ? 0 : (int32_t)end;
}

long record_size(long len, bool stamped) { return MIDIQ_HEADER + (stamped ? MIDIQ_STAMP : 0) + len; }

}  // namespace

void midiqueue_init(t_midiqueue *q, long length) {
  q->q_length = (int32_t)length;
  q->q_read = q->q_write = q->q_held = 0;
  /* not cleared: only bytes between the read and write positions are
     ever read, each written before the write position passes it, and
     leaving the pages untouched keeps them out of memory until MIDI comes */
  q->q_buf = (unsigned char *)sysmem_newptr(length + SYSMIDI_QUEUE_SLACK);
}

void midiqueue_free(t_midiqueue *q) {
  lock();
  if (q->q_buf) sysmem_freeptr(q->q_buf);
  q->q_buf = nullptr;
  q->q_read = q->q_write = q->q_held = 0;
  unlock();
}

void midiqueue_dropport(t_midiqueue *q, t_midiportinfo *port) {
  lock();
  long pos = q->q_read;
  while (q->q_buf && pos != q->q_write) {
    unsigned char *p = q->q_buf + pos;
    t_midiportinfo *rp;
    memcpy(&rp, p, sizeof rp);
    /* a null port is skipped by the dispatch */
    if (rp == port) memset(p, 0, sizeof rp);
    int32_t len;
    memcpy(&len, p + 9, 4);
    pos += record_size(len, !(p[8] & FLAG_STAMPWHENREAD));
    if (pos >= q->q_length) pos = 0;
  }
  unlock();
}

extern "C" long sysmidi_enqbigpacket(t_midiportinfo *port, const unsigned char *bytes, double stamp,
                                     long length, short stampwhenread) {
  if (!g_sysmidi || !port || !bytes || length <= 0) return -1;
  const bool stamped = !stampwhenread;
  /* a long system-exclusive packet goes in as consecutive records, all or none */
  long chunks = (length + MIDIQ_CHUNK - 1) / MIDIQ_CHUNK;
  g_writers.fetch_add(1, std::memory_order_acq_rel);
  lock();
  t_midiqueue *q = &g_sysmidi->s_queue;
  long rc = -1;
  if (q->q_buf) {
    /* check every chunk's room before writing any */
    t_midiqueue probe = *q;
    bool room = true;
    for (long i = 0; i < chunks && room; i++) {
      long n = i + 1 < chunks ? MIDIQ_CHUNK : length - i * MIDIQ_CHUNK;
      long size = record_size(n, stamped);
      if (!has_room(&probe, size)) room = false;
      long end = probe.q_write + size;
      probe.q_write = end >= probe.q_length ? 0 : (int32_t)end;
    }
    if (room) {
      for (long i = 0; i < chunks; i++) {
        long n = i + 1 < chunks ? MIDIQ_CHUNK : length - i * MIDIQ_CHUNK;
        put_record(q, port, bytes + i * MIDIQ_CHUNK, n, stamp, stamped);
      }
      rc = 0;
    }
  }
  unlock();
  g_writers.fetch_sub(1, std::memory_order_acq_rel);
  /* the main loop may be resting: input must not wait for a timer */
  if (rc == 0) sched_wake();
  return rc;
}

extern "C" long sysmidi_rcvpacket(t_midiportinfo **port, unsigned char **data, double *stamp,
                                  long *length) {
  if (!g_sysmidi) return -1;
  if (g_writers.load(std::memory_order_acquire) > 0) {
    if (!g_midimutex || systhread_mutex_trylock(g_midimutex) != 0) return -1;
  } else {
    lock();
  }
  t_midiqueue *q = &g_sysmidi->s_queue;
  /* the packet handed out last has been dispatched by now */
  q->q_held = q->q_read;
  if (!q->q_buf || q->q_read == q->q_write) {
    unlock();
    return -1;
  }
  unsigned char *p = q->q_buf + q->q_read;
  t_midiportinfo *rp;
  memcpy(&rp, p, sizeof rp);
  bool stamped = !(p[8] & FLAG_STAMPWHENREAD);
  int32_t len;
  memcpy(&len, p + 9, 4);
  double t;
  if (stamped) memcpy(&t, p + MIDIQ_HEADER, 8);
  else clock_getftime(&t);
  unsigned char *bytes = p + MIDIQ_HEADER + (stamped ? MIDIQ_STAMP : 0);
  long end = (bytes + len) - q->q_buf;
  q->q_read = end >= q->q_length ? 0 : (int32_t)end;
  if (port) *port = rp;
  if (data) *data = bytes;
  if (stamp) *stamp = t;
  if (length) *length = len;
  unlock();
  if (g_zek_debug) post("got data %ld bytes port %ld", (long)len, (long)(intptr_t)rp);
  return 0;
}

extern "C" void sysmidi_critical_enter(void) { lock(); }
extern "C" void sysmidi_critical_exit(void) { unlock(); }

extern "C" long sysmidi_queue_used(void) {
  if (!g_sysmidi) return 0;
  lock();
  const t_midiqueue *q = &g_sysmidi->s_queue;
  long n = q->q_write - q->q_read;
  if (q->q_write < q->q_read) n += q->q_length;
  unlock();
  return n;
}
