/* Whole-pixel image draws, fills and clears written straight into the
   software renderer's image.  The toolkit draws and fills pixel by pixel
   through its edge tables, even where a row is a plain copy; these give
   the very same pixels with row loops, where the context allows (software
   renderer, translation only, clip of rectangles, full opacity).  Each
   returns false, drawing nothing, where it cannot stand in: the caller
   then draws as usual.  Main thread. */
#ifndef ZEK_GRAPHICS_DIRECT_PIXELS_H
#define ZEK_GRAPHICS_DIRECT_PIXELS_H

#include <juce_graphics/juce_graphics.h>

namespace zek::graphics {

/* as g.drawImageAt(image, x, y) with the context's current colour */
bool direct_draw_image(juce::Graphics &g, const juce::Image &image, int x, int y);

/* as g.fillAll(colour) for an opaque colour */
bool direct_fill_all(juce::Graphics &g, juce::Colour colour);

/* as image.clear(area): transparent black */
void direct_clear(juce::Image &image, const juce::Rectangle<int> &area);

}  // namespace zek::graphics

#endif
