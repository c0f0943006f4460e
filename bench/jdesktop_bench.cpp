/* A 200-item pop-up menu from creation to its first paint (every item
   drawn by the look it is shown with), against a bare toolkit menu of
   the same items painted by the toolkit's own look in the same run; and
   the key and modifier conversions of every key event. */
#include <benchmark/benchmark.h>

#include "graphics/desktop/jdesktop_internal.h"

namespace {

enum { ITEMS = 200, ITEM_HEIGHT = 22, WIDTH = 220 };

juce::ScopedJuceInitialiser_GUI &toolkit() {
  /* never torn down: at exit the toolkit's shutdown list would reach menus
     and looks that static destructors have already freed */
  static auto *init = new juce::ScopedJuceInitialiser_GUI;
  return *init;
}

// Paints every item of a menu as its window would on first showing.
void paint_items(juce::PopupMenu &menu, juce::LookAndFeel &look, juce::Image &image) {
  juce::Graphics g(image);
  const juce::PopupMenu::Options options;
  look.drawPopupMenuBackgroundWithOptions(g, WIDTH, ITEMS * ITEM_HEIGHT, options);
  int y = 0;
  for (juce::PopupMenu::MenuItemIterator it(menu); it.next(); y += ITEM_HEIGHT)
    look.drawPopupMenuItemWithOptions(g, {0, y, WIDTH, ITEM_HEIGHT}, false, it.getItem(), options);
}

juce::String item_text(int i) { return "item number " + juce::String(i); }

void BM_Menu200_Ours(benchmark::State &state) {
  toolkit();
  juce::Image image(juce::Image::ARGB, WIDTH, ITEMS * ITEM_HEIGHT, true);
  std::vector<juce::String> texts;
  for (int i = 0; i < ITEMS; ++i) texts.push_back(item_text(i));
  const t_jrgba text = {0, 0, 0, 1}, back = {1, 1, 1, 1};
  auto once = [&] {
    t_jpopupmenu *m = jpopupmenu_create();
    jpopupmenu_setcolors(m, text, back, back, text);
    for (int i = 0; i < ITEMS; ++i) jpopupmenu_additem(m, i + 1, texts[(size_t)i].toRawUTF8(), nullptr, i == 3, 0, nullptr);
    paint_items(zek_popupmenu_juce_menu(m), zek_popupmenu_look(m), image);
    jpopupmenu_destroy(m);
  };
  once(); /* the first menu loads the typeface, as the bare case's did before */
  for (auto _ : state) once();
}
BENCHMARK(BM_Menu200_Ours)->Unit(benchmark::kMicrosecond);

void BM_Menu200_BareToolkit(benchmark::State &state) {
  toolkit();
  juce::Image image(juce::Image::ARGB, WIDTH, ITEMS * ITEM_HEIGHT, true);
  std::vector<juce::String> texts;
  for (int i = 0; i < ITEMS; ++i) texts.push_back(item_text(i));
  for (auto _ : state) {
    juce::LookAndFeel_V4 look;
    look.setColour(juce::PopupMenu::textColourId, juce::Colours::black);
    look.setColour(juce::PopupMenu::backgroundColourId, juce::Colours::white);
    look.setColour(juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    look.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::black);
    juce::PopupMenu menu;
    for (int i = 0; i < ITEMS; ++i) menu.addItem(i + 1, texts[(size_t)i], true, i == 3);
    paint_items(menu, look, image);
  }
}
BENCHMARK(BM_Menu200_BareToolkit)->Unit(benchmark::kMicrosecond);

void BM_KeyConversion(benchmark::State &state) {
  toolkit();
  using K = juce::KeyPress;
  const K keys[] = {K('A', juce::ModifierKeys::shiftModifier, 'A'), K(K::escapeKey), K(K::F5Key),
                    K('C', juce::ModifierKeys::ctrlModifier, 'c'), K(K::numberPad7, 0, '7'), K('x', 0, 'x')};
  for (auto _ : state)
    for (auto &k : keys) {
      benchmark::DoNotOptimize(zek_keycode_from_juce_keycode(k.getKeyCode()));
      benchmark::DoNotOptimize(zek_character_from_juce_keypress(k));
    }
  state.SetItemsProcessed(state.iterations() * (int64_t)std::size(keys));
}
BENCHMARK(BM_KeyConversion);

void BM_ModifierConversion(benchmark::State &state) {
  const juce::ModifierKeys mods[] = {juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
                                     juce::ModifierKeys(juce::ModifierKeys::shiftModifier |
                                                        juce::ModifierKeys::leftButtonModifier),
                                     juce::ModifierKeys(juce::ModifierKeys::ctrlModifier)};
  for (auto _ : state)
    for (auto &m : mods) {
      long bits = zek_modifiers_from_juce_modifier_keys(m, 0);
      benchmark::DoNotOptimize(juce_modifiers_from_zek_modifiers(bits));
    }
  state.SetItemsProcessed(state.iterations() * (int64_t)std::size(mods));
}
BENCHMARK(BM_ModifierConversion);

} // namespace
