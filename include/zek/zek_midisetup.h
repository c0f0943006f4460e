/* The MIDI Setup window.
   Defined in libzekhost. */
#ifndef ZEK_MIDISETUP_H
#define ZEK_MIDISETUP_H

#include "zek/zek_types.h"

ZEK_EXTERN_C_BEGIN

struct _midiportinfo;

/* Makes the window on first use and brings it to the front. */
ZEK_API void midisetup_show(void);
/* Redraws the open window (after the MIDI system's automatic setup). */
ZEK_API void midisetup_invalidate(void);
ZEK_API void midisetup_initclass(void);
/* The MIDI system is about to free a port record: its row goes first. */
ZEK_API void midisetup_portdeleted(struct _midiportinfo *port, short isinput);

ZEK_EXTERN_C_END

#endif
