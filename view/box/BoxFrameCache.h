/* The pictures of box frames and backgrounds, shared by every box that
   paints one alike: a patcher of many equal boxes draws one frame and
   the other boxes' layers take the same pixels.  A picture is keyed by
   everything that reaches its pixels; a few dozen are kept, the least
   recently used going first.  Main thread. */
#ifndef ZEK_VIEW_BOXFRAMECACHE_H
#define ZEK_VIEW_BOXFRAMECACHE_H

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "zek/zek_jgraphics.h"

namespace zek::view {

/* an inlet or outlet mark in box units */
struct FrameMark {
  t_rect rect;
  double radius;
  bool operator==(const FrameMark &o) const;
};

/* What a box's frame or background layer shows, and the layer's size and
   resolution: two equal keys draw the same pixels. */
struct FrameKey {
  double width = 0, height = 0; /* the layer, in box units */
  int pixelWidth = 0, pixelHeight = 0;
  double zoom = 0, scale = 0;
  double inset = 0;           /* the box's top-left corner in the layer */
  double boxWidth = 0, boxHeight = 0;
  double border = 0, corner = 0;
  t_jrgba borderColour{}, fillColour{}, ioColour{};
  bool fill = false;   /* the background is filled */
  bool stroke = false; /* the border is stroked */
  std::vector<FrameMark> marks;
  bool operator==(const FrameKey &o) const;
};

class BoxFrameCache : private juce::DeletedAtShutdown {
public:
  static constexpr size_t CAPACITY = 48;
  static BoxFrameCache &instance();
  /* the picture for the key, or an invalid image */
  juce::Image find(const FrameKey &k);
  void store(const FrameKey &k, const juce::Image &im);
  size_t size() const { return entries.size(); }
  void clear() { entries.clear(); }

private:
  BoxFrameCache() = default;
  ~BoxFrameCache() override;
  struct Entry {
    FrameKey key;
    juce::Image image;
  };
  std::vector<Entry> entries; /* most recently used first */
};

}  // namespace zek::view

#endif
