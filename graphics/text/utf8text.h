/* The one road from our text to the toolkit's strings.  Text from outside
   (documents, labels, file names, links, remote requests, console lines)
   need not be UTF-8, and the toolkit's own conversion sizes its buffer up
   to the first character that decodes to 0 but copies up to the real
   terminator.  Here a counted text is never read past its end, and each
   byte of a sequence that is not well-formed UTF-8 stands for its Mac
   Roman character (the encoding taken for text that is not UTF-8), so the
   bytes a document holds stay as they are and still show.  Any thread. */
#ifndef ZEK_GRAPHICS_UTF8TEXT_H
#define ZEK_GRAPHICS_UTF8TEXT_H

#include <juce_core/juce_core.h>

namespace zek {

/* bytes < 0: up to the terminating 0; otherwise at most that many bytes,
   and a 0 among them ends the text (toolkit strings hold none).  A null
   text gives an empty string. */
juce::String fromUTF8(const char *text, int bytes = -1);

/* The bytes of the character at text (at most n, n > 0) as fromUTF8 reads
   them: a well-formed sequence, or one byte that stands for itself. */
size_t utf8CharBytes(const char *text, size_t n);

}  // namespace zek

#endif
