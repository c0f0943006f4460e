/* What the cell components and the watchpoints need of the colour
   picker, the modal text editor, the font lists and the text windows,
   behind the signatures the cells call.  Until those tools exist here
   these are stand-ins (one file, cell_standins.cpp); each can be pointed
   at the real tool without touching a caller.  Tests replace the modal
   ones through the hooks.  Main thread. */
#ifndef ZEK_TOOLWINDOWS_CELLS_CELL_STANDINS_H
#define ZEK_TOOLWINDOWS_CELLS_CELL_STANDINS_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "zek/zek.h"

namespace zek {

/* The picker the colour cells listen to: a broadcaster of changes whose
   current colour is read on each.  The stand-in shows four sliders
   (red, green, blue, alpha); section flags are kept for the real one. */
class CellColourPicker : public juce::Component, public juce::ChangeBroadcaster, private juce::Slider::Listener {
 public:
  CellColourPicker(long sections, juce::Colour start);
  ~CellColourPicker() override;
  juce::Colour getCurrentColour() const { return colour_; }
  /* sets the colour and tells the listeners at once, as a user's move does */
  void setCurrentColour(juce::Colour c);
  long sections() const { return sections_; }
  void resized() override;

 private:
  void sliderValueChanged(juce::Slider *) override;
  long sections_;
  juce::Colour colour_;
  juce::Slider sliders_[4];
};

/* Opens a colour picker next to `near` as a modal loop; `listener` hears
   every change while it is open.  Answers when it closes. */
void cell_showcolourpicker(juce::Component *near, juce::Colour start, long sections,
                           juce::ChangeListener *listener);
/* A modal text editor over `owner` with OK and Cancel; true and the text
   when the user chose OK. */
bool cell_modaleditor(juce::Component *owner, const juce::String &title, juce::String &text);
/* The font lists: a newly allocated array (freed with sysmem_freeptr) and
   its count, null and 0 when empty. */
void cell_fontrecent(long *count, t_symbol ***fonts);
void cell_fontfavorites(long *count, t_symbol ***fonts);
void cell_fontaddrecent(t_symbol *font);
void cell_fontaddfavorite(t_symbol *font);
/* Empties both font lists (tests). */
void cell_fontforget();
/* A text window showing text under a title; false when none could be made. */
bool cell_textwindow(const char *text, const char *title);

/* test hooks: when set they run instead of the modal window */
extern std::function<void(CellColourPicker *)> cell_picker_hook;
extern std::function<bool(const juce::String &title, juce::String &text)> cell_editor_hook;

}  // namespace zek

#endif
