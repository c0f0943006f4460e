/* The MIDI support and sequencing boxes: midiparse, midiformat,
   stripnote, seq and follow.  seq's event store can be read from and
   written to standard MIDI files and a text form without any file.
   Defined in libzekhost. */
#ifndef ZEK_MIDISEQ_H
#define ZEK_MIDISEQ_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

ZEK_API void *midiparse_new(void);
ZEK_API void *midiformat_new(long channel);
ZEK_API void *stripnote_new(void);
ZEK_API void *midiseq_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *follow_new(t_symbol *s, long ac, t_atom *av);

/* 1 when a file name asks for the text form (".txt", ".text", ".TXT",
   ".TEXT"), else 0. */
ZEK_API long midiseq_type_from_extension(const char *name);

ZEK_EXTERN_C_END

#endif
