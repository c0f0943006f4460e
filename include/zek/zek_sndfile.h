/* Sound-file headers: the information record of AIFF, AIFC, WAVE and AU
   files, and the headers written before raw sample data.
   Defined in libzekhost. */
#ifndef ZEK_SNDFILE_H
#define ZEK_SNDFILE_H

#include "zek_types.h"
#include "zek_sysfile.h"

ZEK_EXTERN_C_BEGIN

/* Filled by sndfile_info; the caller allocates it.  To receive the AIFF
   MARK or INST chunk, set sf_markers or sf_inst to any non-null value
   before the call: it is replaced by a new block (sysmem_freeptr frees
   it) or by null.  The caller's value is never freed. */
typedef struct _sndfileinfo {
  int32_t sf_srate;          /* samples per second, truncated */
  int32_t sf_datasize;       /* bytes of sample data */
  int32_t sf_samplesize;     /* bytes per sample */
  uint32_t sf_filetype;      /* the type the file was read as */
  uint32_t sf_comptype;      /* 'NONE', 'UNSN', 'FL32', 'FL64', 'ULAW', 'ALAW', '????' */
  int32_t sf_reserved;       /* not set by the readers */
  char sf_filename[128];
  int32_t sf_bigendian;      /* 1: most significant byte first */
  int32_t sf_nchans;
  int32_t sf_frames;
  char *sf_markers;          /* AIFF MARK chunk, header included, in host order */
  char *sf_inst;             /* AIFF INST chunk, header included, in host order */
  int32_t sf_bytesperframe;
  int32_t sf_dataoffset;     /* byte position of the first sample */
} t_sndfileinfo;

/* 0, -1 (unknown type, refused or unusable file) or the path layer's error. */
ZEK_API t_zek_err sndfile_info(const char *name, short path, uint32_t *type, t_sndfileinfo *info);
/* Writes the header for 'AIFF', 'WAVE' or 'ULAW' (AU) at the current
   position and answers 0; any other type answers -1 and writes nothing. */
ZEK_API t_zek_err sndfile_writeheader(t_filehandle f, uint32_t type, long datasize, long nchans,
                                      long samplesize, double srate, uint32_t comptype);

/* IEEE 754 80-bit extended numbers, most significant byte first. */
ZEK_API double ieee_80_to_double(const unsigned char bytes[10]);
ZEK_API void double_to_ieee_80(double value, unsigned char bytes[10]);

ZEK_EXTERN_C_END

#endif
