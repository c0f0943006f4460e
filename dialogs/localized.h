/* The localised text of a key of a class, the key itself without one.
   Main thread. */
#ifndef ZEK_DIALOGS_LOCALIZED_H
#define ZEK_DIALOGS_LOCALIZED_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/interface.h"
#include "graphics/text/utf8text.h"

namespace zek::dialogs {

inline juce::String localized(const char *classname, const char *key) {
  const char *out = key;
  localize_lookupstring(gensym(classname), key, &out);
  return zek::fromUTF8(out ? out : key);
}

}  // namespace zek::dialogs

#endif
