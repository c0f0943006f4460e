/* Typefaces for toolkit fonts, found without opening every font file: the
   toolkit's own look-up scans and opens each file of the font folders the
   first time any font is measured.  The answer is the toolkit's (the same
   face file, outlines, advances and kerning); only the search differs.
   Any thread. */
#ifndef ZEK_GRAPHICS_TYPEFACES_H
#define ZEK_GRAPHICS_TYPEFACES_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>
#include <vector>

namespace zek {

/* The typeface the toolkit's default look-up gives the font (placeholder
   names such as the default sans-serif name resolved the same way), kept
   per family and style.  A family no font file is named after falls back
   to the toolkit's own look-up. */
juce::Typeface::Ptr typefaceForFont(const juce::Font &font);

/* A look-and-feel handing out those typefaces; the default look-and-feel
   is the one every font asks. */
template <class Base>
class TypefaceLookAndFeel : public Base {
 public:
  juce::Typeface::Ptr getTypefaceForFont(const juce::Font &font) override { return typefaceForFont(font); }
};

/* Hands those typefaces to every font while no look-and-feel exists, so
   that a program without the shell (or a run without a display, which
   makes none) measures its first text without the scan.  Any thread. */
void installTypefaceLookup();

/* Makes a look-and-feel of that kind the default when none has been set,
   so that fonts measured before any view starts skip the scan too.  Main
   thread, before the first font. */
void installTypefaceLookAndFeel();

/* The text and "prefix" attribute of each <dir> child of the root element
   of a font configuration file, read straight from a plain one (comments,
   declarations, attributes); false for anything more (entities, CDATA, a
   document type with its own subset, markup inside a dir, a dir spelt in
   another case, a byte-order mark, broken nesting, text outside the
   root), which the toolkit's own parser then reads. */
bool plainFontConfigDirs(const std::string &xml, std::vector<std::pair<std::string, std::string>> &dirs);

}  // namespace zek

#endif
