/* Fuzz target: any bytes, cut into packets on two loopback ports, go
   through the MIDI input queue and the packet decode to every kind of
   MIDI input box.  Input: [port byte, length byte, bytes...]... */
#include <cstdint>
#include <cstring>

#include "builtins/midi/drivers/loopback.h"
#include "builtins/midi/sysmidi_internal.h"
#include "kernel/text/console_sink.h"
#include "zek/zek.h"

namespace {
void drop_line(void *, t_object *, long, const char *) {}

// Runs once per process. The boxes made here are not kept or freed by this code, so one set serves
// all inputs.
void start() {
  zek_kernel_init();
  zek_console_setcapture(drop_line, nullptr);
  sysmidi_setbuiltins(0);
  loopback_configure(2, 0);
  sysmidi_init();
  typedmess(gensym("#SM")->s_thing, gensym("autosetup"), 0, nullptr);
  const char *boxes[] = {"notein", "notein b 3", "ctlin", "ctlin 7", "polyin", "pgmin",
                         "touchin", "bendin 17", "midiin", "sysexin", "rtin", "rtin b"};
  t_object *creator = gensym("#N")->s_thing;
  for (const char *b : boxes) {
    char name[32];
    snprintf(name, sizeof name, "%s", b);
    char *sp = strchr(name, ' ');
    // Room for two arguments, the most a text in the list above may carry: "notein b 3" is cut in
    // place into the name "notein", the symbol b and the long 3.
    t_atom args[2];
    short n = 0;
    if (sp) {
      *sp = 0;
      char *rest = sp + 1;
      char *sp2 = strchr(rest, ' ');
      if (sp2) *sp2 = 0;
      // The first character decides the type: "7" becomes a long, "b" a symbol. A second word is
      // read as a number.
      if (rest[0] >= '0' && rest[0] <= '9') atom_setlong(&args[n++], atol(rest));
      else atom_setsym(&args[n++], gensym(rest));
      if (sp2) atom_setlong(&args[n++], atol(sp2 + 1));
    }
    typedmess(creator, gensym(name), n, args);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (start(), true);
  (void)started;
  size_t i = 0;
  // A packet needs both header bytes, so a lone last byte is ignored.
  while (i + 2 <= size) {
    long port = data[i] & 1;
    size_t len = data[i + 1];
    i += 2;
    // A length past the end is cut to what remains: in 01 05 90 3C, port 1 gets two bytes, not
    // five. Length zero still injects an empty packet.
    if (len > size - i) len = size - i;
    loopback_inject(port, data + i, (long)len);
    i += len;
  }
  // Drained only after the whole input is queued, until the first nonzero return.
  t_midiportinfo *p;
  unsigned char *bytes;
  double stamp;
  long len;
  while (sysmidi_rcvpacket(&p, &bytes, &stamp, &len) == 0) sched_midipacket(p, bytes, stamp, len);
  return 0;
}
