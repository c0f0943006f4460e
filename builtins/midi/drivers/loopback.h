/* Private: the built-in loopback MIDI driver.  N input and N output
   ports; every message sent to an output port is logged and, with echo
   on, comes back as a packet on the input port of the same index.  The
   inject call queues a packet as a driver thread would (any thread). */
#ifndef ZEK_BUILTINS_MIDI_DRIVERS_LOOPBACK_H
#define ZEK_BUILTINS_MIDI_DRIVERS_LOOPBACK_H

#include "zek/zek.h"
#include "zek/zek_sysmidi.h"

extern "C" {
typedef struct loopback_sent {
  t_midiportinfo *port;
  int32_t count, b1, b2, b3;
} t_loopback_sent;

/* Ports made at the next start-up (0: the driver stays out), and echo. */
ZEK_API void loopback_configure(long ports, long echo);
/* Queues bytes as received on input port index; 0 queued, -1 dropped. */
ZEK_API long loopback_inject(long index, const unsigned char *bytes, long length);
ZEK_API long loopback_inject_at(long index, const unsigned char *bytes, long length, double stamp);
/* The output log, oldest first. */
ZEK_API long loopback_sentcount(void);
ZEK_API long loopback_sent(long i, t_loopback_sent *out);
ZEK_API void loopback_clearsent(void);
}

#endif
