/* Private: test hooks of the built-in ALSA sequencer driver. */
#ifndef ZEK_BUILTINS_MIDI_DRIVERS_ALSAMIDI_H
#define ZEK_BUILTINS_MIDI_DRIVERS_ALSAMIDI_H

#include "zek/zek.h"
#include "zek/zek_sysmidi.h"

extern "C" {
/* 1 when the sequencer could be opened and the driver is in use. */
ZEK_API long alsamidi_active(void);
/* Subscribes an output port to an input port (both ours or not). */
ZEK_API long alsamidi_connect(t_midiportinfo *out, t_midiportinfo *in);
}

#endif
