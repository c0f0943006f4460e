/* Legacy pictures (version-2 PICT data, without the 512-byte file header):
   their frame, and drawing them into a context: pixel maps, embedded
   JPEG images, and the lines, rectangles, ovals, round rectangles and arcs
   the qd layer draws.  Other opcodes are skipped by their length.  Nothing
   is read past the data.  Main thread. */
#ifndef ZEK_GRAPHICS_PICTURES_PICT_READER_H
#define ZEK_GRAPHICS_PICTURES_PICT_READER_H

#include <cstddef>
#include <string>

#include "zek/zek_jgraphics.h"

namespace zek {

/* a legacy picture's frame, from its header */
struct PictFrame {
  int top, left, bottom, right;
};

/* the picture's frame from its header; false for data too short */
bool pict_frame(const unsigned char *data, size_t size, PictFrame *frame);

/* Draws the picture with its frame's top-left at (0, 0).  False, with a
   short reason in *why, for data that is not a version-2 picture or ends
   inside an opcode; what was drawn before stays. */
bool pict_draw(const unsigned char *data, size_t size, t_jgraphics *g, std::string *why);

}  // namespace zek

#endif
