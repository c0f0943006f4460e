/* Picture-file headers: the one table of the still formats (PNG, GIF,
   JPEG) and the one reader of their sizes, which every decoder asks before
   it allocates anything of the size a file claims.  Reads only the bytes
   it is given, allocates nothing; any thread. */
#ifndef ZEK_FILES_IO_PICTURE_HEADER_H
#define ZEK_FILES_IO_PICTURE_HEADER_H

#include <cstddef>

#include "zek/zek_path.h"

enum t_picture_format { PICTURE_UNKNOWN = 0, PICTURE_PNG = 1, PICTURE_GIF = 2, PICTURE_JPEG = 3 };

/* the longest signature: this many first bytes name a file's format */
enum { PICTURE_SIGNATURE_BYTES = 8 };

struct t_picture_header {
  t_picture_format format;
  t_fourcc type; /* 'PNGf', 'GIFf', 'JPEG' */
  long width, height;
  /* a PNG of a colour type with alpha or a transparency chunk before its
     pixels, or a GIF with a transparent colour */
  bool alpha;
};

/* The format whose signature the first bytes hold, or PICTURE_UNKNOWN. */
t_picture_format picture_format_of(const unsigned char *data, size_t length);

/* True with *out filled when the bytes begin with a whole, sound header:
   sides from 1 to 2^31 - 1 (PNG) or 65535 (GIF, JPEG), every JPEG segment
   before the frame header of a length inside the bytes.  False, and *out
   untouched, for anything else. */
bool picture_header_read(const unsigned char *data, size_t length, t_picture_header *out);

/* A GIF's frames may each be larger than its screen: false when one
   frame's side is past cap.  The walk ends where the file stops making
   sense; the decoder judges the rest. */
bool picture_gif_frames_fit(const unsigned char *data, size_t length, long cap);

#endif
