/* The colour cell: a swatch over a checkerboard, and one picker for the
   whole class at a time, whose changes form one gesture while it is open.
   Main thread. */
#include "graphics/drawing/jgraphics_internal.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/cells/CellComponents.h"
#include "toolwindows/cells/ColourPickerCalls.h"

namespace zek {

// Starts as all null calls. The code below tests make alone before it uses the table, which is
// enough because the calls are registered together.
constinit ColourPickerCalls g_colour_picker = {};

bool ColorCustomComponent::s_pickerOpen = false;
dialogs::JColourSelector *ColorCustomComponent::s_picker = nullptr;
std::function<void(dialogs::JColourSelector &, juce::Component *)> ColorCustomComponent::showPicker =
    [](dialogs::JColourSelector &picker, juce::Component *near) { g_colour_picker.show_at(&picker, near); };

namespace {
enum { CHECK = 10 };
}

ColorCustomComponent::ColorCustomComponent(DataViewComponent *owner, long options)
    : DataTableCellComponent(owner, options) {}

/* a cell freed while its picker is open (with its table) hears no more */
ColorCustomComponent::~ColorCustomComponent() {
  // s_picker is set only while a picker is open, so without one there is nothing to leave.
  if (s_picker) g_colour_picker.remove_listener(s_picker, this);
}

void ColorCustomComponent::setState() {
  DataViewComponent *o = owner();
  if (!o) return;
  t_atom a[CELL_COLOR_ATOMS];
  long n = CELL_COLOR_ATOMS;
  // A failed read or fewer than three atoms keeps the colour the cell had before.
  if (o->getCellValues(row_, column_, &n, a) != 0 || n < 3) return;
  if (n > (long)CELL_COLOR_ATOMS) n = CELL_COLOR_ATOMS;
  // Three atoms give an opaque colour: 1 0 0 becomes red with alpha 1.0. A fourth atom is taken as
  // the alpha.
  t_jrgba c = {atom_getfloat(a), atom_getfloat(a + 1), atom_getfloat(a + 2), n == 4 ? atom_getfloat(a + 3) : 1.0};
  colour_ = juce_color_from_jrgba(&c);
}

void ColorCustomComponent::paint(juce::Graphics &g) {
  g.setColour(juce::Colours::grey);
  g.drawRect(getLocalBounds(), 1);
  juce::Rectangle<int> area(3, 3, getWidth() - 6, getHeight() - 6);
  {
    juce::Graphics::ScopedSaveState save(g);
    g.reduceClipRegion(area);
    for (int y = area.getY(), j = 0; y < area.getBottom(); y += CHECK, j++)
      for (int x = area.getX(), i = 0; x < area.getRight(); x += CHECK, i++) {
        g.setColour((i + j) & 1 ? juce::Colour(0xffffffff) : juce::Colour(0xffdddddd));
        g.fillRect(x, y, CHECK, CHECK);
        // The cell's colour goes over each tile, so a translucent colour lets the two greys show
        // through and an opaque one hides them.
        g.setColour(colour_);
        g.fillRect(x, y, CHECK, CHECK);
      }
  }
  separator(g);
}

void ColorCustomComponent::mouseDown(const juce::MouseEvent &) { popUpColourSelector(); }

bool ColorCustomComponent::returnKeyPressed() {
  popUpColourSelector();
  return true;
}

void ColorCustomComponent::popUpColourSelector() {
  const ColourPickerCalls &calls = g_colour_picker;
  // The flag belongs to the class, so a click on a second cell does nothing while the first cell's
  // picker is open.
  if (s_pickerOpen || !calls.make) return;
  juce::Component::SafePointer<ColorCustomComponent> self(this);
  std::unique_ptr<dialogs::JColourSelector, void (*)(dialogs::JColourSelector *)> picker(
      calls.make(CELL_PICKER_SECTIONS, 4, 7), calls.destroy);
  if (!picker) return;
  calls.set_colour(picker.get(), colour_);
  calls.add_listener(picker.get(), this);
  s_picker = picker.get();
  s_pickerOpen = true;
  showPicker(*picker, this);
  /* changes still on their way belong to this gesture */
  calls.dispatch_pending(picker.get());
  // Both statics are reset before the test of self. Otherwise a cell freed during the loop would
  // leave the flag set, and no cell could open a picker again.
  s_pickerOpen = false;
  s_picker = nullptr;
  /* the modal loop may have freed the cell with its table */
  if (!self) return;
  // A cell that was freed has already left the picker in its destructor, through s_picker.
  calls.remove_listener(picker.get(), this);
  // changeFinished_ is false only if a colour change arrived, so a picker closed without one sends
  // neither begin nor end.
  if (!changeFinished_) {
    endChange();
    changeFinished_ = true;
  }
}

void ColorCustomComponent::changeListenerCallback(juce::ChangeBroadcaster *source) {
  dialogs::JColourSelector *picker = g_colour_picker.make ? g_colour_picker.from_broadcaster(source) : nullptr;
  if (!picker) return;
  // The first change opens the gesture and later ones write inside it; popUpColourSelector closes
  // it after the picker has gone.
  if (changeFinished_) {
    beginChange();
    changeFinished_ = false;
  }
  g_colour_picker.get_colour(picker, &colour_);
  t_jrgba c = jrgba_from_juce_color(colour_);
  t_atom a[4];
  jrgba_to_atoms(&c, a);
  if (DataViewComponent *o = owner()) o->setCellValues(row_, column_, 4, a);
  repaint();
}

}  // namespace zek
