/* The look-and-feel of the system's own toolkit components (tables,
   toolbars, the picker's sliders, data-view menus, tooltips): the old
   toolkit look with its own pop-up menu font, slider text box, tooltips,
   window border, table header and toolbar buttons.  Stateless; main
   thread. */
#ifndef ZEK_DIALOGS_ZEKLOOKANDFEEL_H
#define ZEK_DIALOGS_ZEKLOOKANDFEEL_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace zek::dialogs {

class ZekLookAndFeel : public juce::LookAndFeel_V1 {
 public:
  ZekLookAndFeel();
  ~ZekLookAndFeel() override;
  juce::Font getPopupMenuFont() override;
  juce::Label *createSliderTextBox(juce::Slider &slider) override;
  /* the tooltip's size: the laid-out text's plus 8 and 4 */
  virtual void getTooltipSize(const juce::String &text, int &width, int &height);
  juce::Rectangle<int> getTooltipBounds(const juce::String &text, juce::Point<int> screenPos,
                                        juce::Rectangle<int> parentArea) override;
  void drawTooltip(juce::Graphics &g, const juce::String &text, int width, int height) override;
  void drawResizableWindowBorder(juce::Graphics &g, int w, int h, const juce::BorderSize<int> &border,
                                 juce::ResizableWindow &window) override;
  void drawTableHeaderBackground(juce::Graphics &g, juce::TableHeaderComponent &header) override;
  void drawTableHeaderColumn(juce::Graphics &g, juce::TableHeaderComponent &header, const juce::String &name,
                             int columnId, int width, int height, bool mouseOver, bool mouseDown,
                             int flags) override;
  void paintToolbarButtonBackground(juce::Graphics &g, int width, int height, bool mouseOver, bool mouseDown,
                                    juce::ToolbarItemComponent &item) override;
};

/* the tooltip text laid out in the system font, 13 points, at most 400 wide */
juce::TextLayout zekLookAndFeelLayoutTooltipText(const juce::String &text, juce::Colour colour);
/* the name of the "system_fontname" preference ("Arial" without one) */
juce::String zekSystemFontName();

}  // namespace zek::dialogs

#endif
