/* MIDI packet dispatch: decodes one packet with the port's running parse
   state (status kind, channel, sysex in progress) and hands the result to
   the MIDI input objects on the scheduler's thread. */
#include "scheduling/sched_internal.h"

namespace {
/* until the MIDI system registers its own, decoded input goes nowhere */
const sched_midiio k_no_io = {};
std::atomic<const sched_midiio *> g_default_io{&k_no_io};
std::atomic<const sched_midiio *> g_io{&k_no_io};
sched_midiio g_custom_io;

/* Data bytes each kind needs after the status (byte 2 carries pitch bend). */
constexpr int kNeeds[8] = {1, 2, 2, 2, 1, 1, 2, 0};
}  // namespace

const sched_midiio *sched_midiio_current() { return g_io.load(); }

extern "C" void sched_setmidiio(const sched_midiio *io) {
  if (!io) {
    g_io.store(g_default_io.load());
    return;
  }
  g_custom_io = *io;
  g_io.store(&g_custom_io);
}

void midi_resetstate() { g_io.store(g_default_io.load()); }

extern "C" void sched_setmidiio_default(const sched_midiio *io) {
  const sched_midiio *old = g_default_io.exchange(io ? io : &k_no_io);
  /* the input in use follows unless a test replaced it */
  const sched_midiio *expected = old;
  g_io.compare_exchange_strong(expected, g_default_io.load());
}

extern "C" void sched_midipacket(t_midiportinfo *port, unsigned char *data, double stamp, long len) {
  sched_midipacket_scheduler(port, data, stamp, len, nullptr);
}

extern "C" void sched_midipacket_scheduler(t_midiportinfo *port, unsigned char *data, double stamp,
                                           long len, t_scheduler *s) {
  if (!port) return;
  const sched_midiio *io = g_io.load();
  t_midiparsestate *ps = &port->p_parse;
  ps->p_data = data;
  ps->p_length = (int32_t)len;
  sched_evnum_incr();
  if (!s) sched_settime_to(stamp);
  else scheduler_settime(s, stamp);
  if (!data || len < 1) return;

  unsigned char b = data[0];
  if (b > 0xF7) {
    if (io->realtime) io->realtime(port, data);
    return;
  }
  if (io->hasraw && io->hasraw()) io->raw(port, data, len);

  long avail = len;
  if (b & 0x80) {
    ps->p_kind = (b >> 4) & 7;
    ps->p_channel = (b & 0x0F) + port->p_offset;
    if ((b == 0xF0 || b == 0xF7) && io->hassysex && io->hassysex()) {
      ps->p_sysex = 1;
    } else {
      ps->p_data = data + 1;
      avail = len - 1;
    }
  }

  int kind = ps->p_kind & 7;
  /* A packet shorter than its status needs is dropped, never read past. */
  if (kind != 7 && avail >= kNeeds[kind] && io->channel) {
    const unsigned char *p = ps->p_data;
    long channel = ps->p_channel + 1;
    switch (kind) {
      case 0: io->channel(kind, port, p[0], 0, channel); break;
      case 1: case 2: case 3: io->channel(kind, port, p[0], p[1], channel); break;
      case 4: case 5: io->channel(kind, port, p[0], 0, channel); break;
      case 6: io->channel(kind, port, p[1], 0, channel); break;
    }
  }

  if (ps->p_sysex) {
    if (io->sysex) io->sysex(port, data, len);
    for (long i = 0; i < len; i++) {
      if (data[i] == 0xF7) {
        ps->p_sysex = 0;
        break;
      }
    }
  }
}
