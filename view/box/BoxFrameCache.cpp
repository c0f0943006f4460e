/* Box frame pictures shared between boxes (see the header). */
#include "view/box/BoxFrameCache.h"

#include <algorithm>

namespace zek::view {

namespace {

// Compared exactly: a tiny difference costs one more drawing but never yields a wrong picture.
bool same(const t_rect &a, const t_rect &b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
bool same(const t_jrgba &a, const t_jrgba &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

}  // namespace

bool FrameMark::operator==(const FrameMark &o) const { return same(rect, o.rect) && radius == o.radius; }

bool FrameKey::operator==(const FrameKey &o) const {
  // Each field of FrameKey must be compared here; one left out would let boxes that look different
  // share a picture.
  return pixelWidth == o.pixelWidth && pixelHeight == o.pixelHeight && width == o.width && height == o.height && zoom == o.zoom && scale == o.scale && inset == o.inset &&
         boxWidth == o.boxWidth && boxHeight == o.boxHeight && border == o.border && corner == o.corner &&
         fill == o.fill && stroke == o.stroke && same(borderColour, o.borderColour) &&
         same(fillColour, o.fillColour) && same(ioColour, o.ioColour) && marks == o.marks;
}

namespace {
BoxFrameCache *s_cache;
}

/* goes with the toolkit's other singletons, before its image types do */
BoxFrameCache &BoxFrameCache::instance() {
  if (!s_cache) s_cache = new BoxFrameCache;
  return *s_cache;
}

// Clearing the pointer keeps instance() from returning a deleted cache.
BoxFrameCache::~BoxFrameCache() { s_cache = nullptr; }

juce::Image BoxFrameCache::find(const FrameKey &k) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.key == k; });
  if (it == entries.end()) return {};
  // Moves the hit to the front and keeps the others in order: A, B, C with C found becomes C, A,
  // B.
  std::rotate(entries.begin(), it, it + 1);
  return entries.front().image;
}

void BoxFrameCache::store(const FrameKey &k, const juce::Image &im) {
  // The last entry is the least recently used. Equal keys are not looked for, so call this after
  // find has failed.
  if (entries.size() >= CAPACITY) entries.pop_back();
  entries.insert(entries.begin(), Entry{k, im});
}

}  // namespace zek::view
