/* The font configuration's folders on any bytes: whenever the plain
   reading accepts a file, its folders are the ones the toolkit's parser
   finds in it. */
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "graphics/text/typefaces.h"
#include "graphics/text/utf8text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text((const char *)data, size);
  std::vector<std::pair<std::string, std::string>> ours, theirs;
  if (!zek::plainFontConfigDirs(text, ours)) return 0;
  if (auto xml = juce::parseXML(zek::fromUTF8(text.c_str(), (int)text.size())))
    for (auto *e : xml->getChildWithTagNameIterator("dir"))
      theirs.emplace_back(e->getAllSubText().toStdString(), e->getStringAttribute("prefix").toStdString());
  if (ours != theirs) abort();
  return 0;
}
