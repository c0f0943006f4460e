/* Sound-file headers, below the file layer: the readers walk any byte
   source, the writer builds the header bytes.  Shared by the published
   calls, the tests and the fuzz target. */
#ifndef ZEK_FILES_SOUNDHEADER_H
#define ZEK_FILES_SOUNDHEADER_H

#include "zek/zek.h"
#include "zek/zek_sndfile.h"

namespace zek {

/* Random access to a file's bytes: read answers how many of n bytes at
   pos it delivered. */
struct SndSource {
  void *ctx;
  uint64_t length;
  long (*read)(void *ctx, uint64_t pos, void *buf, long n);
};

/* Longest header the writer makes (AIFC). */
enum { SNDFILE_MAXHEADER = 80 };

/* Reads the header by type into info (which it clears, keeping the
   marker and instrument requests); sets the frame fields.  0 or -1. */
t_zek_err sndfile_parse(const SndSource &src, uint32_t type, t_sndfileinfo *info);
/* The header's bytes and its length, or 0 for a type that has none. */
long sndfile_buildheader(uint32_t type, long datasize, long nchans, long samplesize, double srate,
                         uint32_t comptype, unsigned char out[SNDFILE_MAXHEADER]);

}  // namespace zek

#endif
