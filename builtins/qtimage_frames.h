/* The pictures image import draws: stills through the project's own
   readers and movie frames through the system's FFmpeg libraries, each as
   blue, green, red, alpha rows at the file's natural size.  Main thread
   (or the caller's own exclusion). */
#ifndef ZEK_BUILTINS_QTIMAGE_FRAMES_H
#define ZEK_BUILTINS_QTIMAGE_FRAMES_H

#include <cstdint>
#include <string>
#include <vector>

#include "zek/zek_qtimage.h"

namespace zek {

/* the error codes are the public ones of zek_qtimage.h */
enum {
  QTI_ERR_UNREADABLE = ::QTI_ERR_UNREADABLE,
  QTI_ERR_NOVIDEO = ::QTI_ERR_NOVIDEO,
  QTI_ERR_DECODE = ::QTI_ERR_DECODE,
  QTI_ERR_TOO_LARGE = ::QTI_ERR_TOO_LARGE,
  QTI_ERR_MEMORY = ::QTI_ERR_MEMORY
};

struct QtiFrame {
  int width = 0, height = 0;
  bool depth32 = false; /* the source carries an alpha channel */
  std::vector<uint8_t> bgra;
};

/* The natural size of a file's first picture, without decoding pixels; 0
   or an error above. */
int qti_natural_size(const std::string &path, int *width, int *height);

/* The picture at ms milliseconds (clamped to the movie's duration; a still
   has one picture), 0 or an error above. */
int qti_read_frame(const std::string &path, double ms, QtiFrame *out);

}  // namespace zek

#endif
