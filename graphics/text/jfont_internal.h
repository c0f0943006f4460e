/* Host-internal font and text-layout calls that take toolkit types. */
#ifndef ZEK_GRAPHICS_JFONT_INTERNAL_H
#define ZEK_GRAPHICS_JFONT_INTERNAL_H

#include <vector>

#include "graphics/drawing/jgraphics_internal.h"

namespace zek {
class NativeGlyphArrangement;
}

struct _jtextlayout {
  zek::NativeGlyphArrangement *arrangement = nullptr; /* owned */
  t_jrgba text_color = {0, 0, 0, 1};
};

/* the font jfont_create makes, as a toolkit font */
juce::Font jfont_make(const char *name, long slant, long weight, double size);
t_jfont *jfont_create_from_juce_font(const juce::Font &font);
juce::Font *jfont_get_juce_font(t_jfont *f);
/* drops style names ("X Bold") whose plain face is also listed */
void jfont_prune_fontlist(std::vector<juce::String> &names);

#endif
