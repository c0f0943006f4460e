/* The menu cell: a value menu, an indexed menu or a font menu.  Building
   one turns every pop-up menu of the application light yellow, as the
   cells' menus always have.  The ids of the last font menu index into the
   font lists kept with it.  Main thread. */
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/cells/CellComponents.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_atomformat.h"
#include "graphics/text/utf8text.h"

namespace zek {

namespace {
// Builds a pop-up from the cell's values, its item list or the font lists, and writes the pick
// back through the owning data view. A mouse press or the return key reaches popupMenu, which runs
// the menu through chooser; a font result then goes on to chosen. Item ids are positions plus an
// offset, so the arrays they were numbered from must stay unchanged until the result has been
// decoded. The menu runs its own loop, during which the cell or its table can go away.
enum { FONT_SHOW = 1, FONT_CLEAR = 2, FONT_FAVORITE_BASE = 1000, FONT_ADD_FAVORITE = 2000, ADD_TEXT_MAX = 511 };
constexpr int POPUP_BACKGROUND = 0x1000700;

int run_menu(juce::PopupMenu &menu, juce::Component *target) {
  return menu.showMenu(juce::PopupMenu::Options().withTargetComponent(target));
}

// The null pointer and zero size make atom_gettext allocate the buffer, which is freed here once
// the string has been built.
juce::String text_of(long n, t_atom *a, long flags) {
  char *text = nullptr;
  long size = 0;
  atom_gettext(n, a, &size, &text, flags);
  juce::String s = text ? zek::fromUTF8(text) : juce::String();
  if (text) sysmem_freeptr(text);
  return s;
}

// Frees the array alone, as the symbols belong to the symbol table. Clearing pointer and count
// lets the list be refilled or freed again.
void free_fonts(t_symbol **&list, long &n) {
  if (list) sysmem_freeptr(list);
  list = nullptr;
  n = 0;
}

/* the font panel's list of fonts as a new array of its names */
void font_list(t_dictionary *d, t_symbol **&list, long &n) {
  list = nullptr;
  n = 0;
  if (d && dictionary_getkeys(d, &n, &list) != 0) list = nullptr, n = 0;
  if (!list) n = 0;
}
}  // namespace

// Shared by all menu cells; a replacement has to return the id of the picked item, or 0 for no
// pick.
std::function<int(juce::PopupMenu &, juce::Component *)> MenuCustomComponent::chooser = run_menu;

MenuCustomComponent::MenuCustomComponent(DataViewComponent *owner, long options)
    : DataTableCellComponent(owner, options) {
  juce::LookAndFeel::getDefaultLookAndFeel().setColour(POPUP_BACKGROUND, juce::Colours::lightyellow);
}

MenuCustomComponent::~MenuCustomComponent() {
  free_fonts(recent_, nrecent_);
  free_fonts(favorites_, nfavorites_);
}

// An indexed cell that draws itself caches its index here for paint; the other kinds ask the table
// for their value on every paint.
void MenuCustomComponent::setState() {
  if ((options_ & CELL_MENU_INDEXED) && !(options_ & CELL_MENU_TEXTCELL))
    if (DataViewComponent *o = owner()) index_ = o->getCellIntegerValue(row_, column_);
}

void MenuCustomComponent::paint(juce::Graphics &g) {
  DataViewComponent *o = owner();
  if (!o) return;
  if (options_ & CELL_MENU_TEXTCELL) {
    o->doPaintCell(g, row_, column_, getWidth(), getHeight());
  } else {
    t_atom a[CELL_MENU_ATOMS];
    long n = CELL_MENU_ATOMS;
    juce::String text;
    bool have = false;
    if (options_ & CELL_MENU_INDEXED) {
      char *enabled = nullptr;
      o->getCellMenu(row_, column_, &n, a, &enabled);
      if (enabled) sysmem_freeptr(enabled);
      // The index counts from 0: with three items, 2 draws the last one and 3 draws no text and no
      // arrows.
      if (index_ >= 0 && index_ < n && n <= CELL_MENU_ATOMS) text = text_of(1, a + index_, 2), have = true;
    } else if (o->getCellValues(row_, column_, &n, a) == 0 && n > 0) {
      text = text_of(1, a, 2), have = true;
    }
    if (have) {
      juce::Colour c;
      o->getCellTextColour(row_, column_, c);
      c = c.withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f);
      o->drawCellText(g, c, text.toRawUTF8(), o->getCellIndent(row_, column_), getWidth() - 10, getHeight(), 0);
      drawArrows(g, CELL_ARROW_INSET);
    }
  }
  separator(g);
}

void MenuCustomComponent::mouseDown(const juce::MouseEvent &) { popupMenu(); }

bool MenuCustomComponent::returnKeyPressed() {
  popupMenu();
  return true;
}

void MenuCustomComponent::populateFontMenu(juce::PopupMenu &menu, t_symbol *font) {
  bool clear = options_ & CELL_FONT_CLEAR;
  menu.addItem(FONT_SHOW, "Show Fonts", !(options_ & CELL_FONT_NOSHOW), false);
  if (clear) menu.addItem(FONT_CLEAR, "Clear", true, false);
  if (font) fontpanel_addrecent(font);
  // The arrays of the previous menu last until here, because chosen reads them after the menu has
  // closed.
  free_fonts(recent_, nrecent_);
  free_fonts(favorites_, nfavorites_);
  font_list(fontpanel_getrecent(), recent_, nrecent_);
  if (nrecent_ > 0) {
    // Sorting has to come before the ids are given out, since an id stands for a position in the
    // sorted array.
    symbolarray_sort(nrecent_, recent_);
    menu.addSeparator();
    menu.addSectionHeader("Recently Used:");
    for (long k = 0; k < nrecent_; k++)
      menu.addItem((int)(k + (clear ? 3 : 2)), zek::fromUTF8(recent_[k]->s_name), true, recent_[k] == font);
  }
  font_list(fontpanel_getfavorites(), favorites_, nfavorites_);
  bool isfavorite = false;
  if (nfavorites_ > 0) {
    symbolarray_sort(nfavorites_, favorites_);
    menu.addSeparator();
    menu.addSectionHeader("Favorites:");
    for (long k = 0; k < nfavorites_; k++) {
      menu.addItem((int)(FONT_FAVORITE_BASE + k), zek::fromUTF8(favorites_[k]->s_name), true, false);
      // Symbols are unique per name, so comparing pointers compares names.
      isfavorite |= favorites_[k] == font;
    }
  }
  if (font && !isfavorite && font != gensym("")) {
    if (nfavorites_ > 0) menu.addSeparator();
    char text[ADD_TEXT_MAX + 1];
    snprintf(text, sizeof text, "Add \"%s\" to Favorites", font->s_name);
    menu.addItem(FONT_ADD_FAVORITE, zek::fromUTF8(text), true, false);
  }
}

void MenuCustomComponent::popupMenu() {
  if (!isEnabled()) return;
  DataViewComponent *o = owner();
  if (!o) return;
  if (options_ & CELL_MENU_SELECTFIRST) o->notifyCellClicked(row_, column_);
  juce::PopupMenu menu;
  // These atoms must outlive the menu: a picked value is written straight from this array.
  t_atom a[CELL_MENU_ATOMS];
  long n = CELL_MENU_ATOMS;
  font_ = nullptr;
  if (options_ & CELL_MENU_FONT) {
    if (o->getCellValues(row_, column_, &n, a) == 0 && n > 0) font_ = atom_getsym(a);
    populateFontMenu(menu, font_);
  } else {
    char *enabled = nullptr;
    o->getCellMenu(row_, column_, &n, a, &enabled);
    if (n > CELL_MENU_ATOMS) n = CELL_MENU_ATOMS;
    // A list of fewer than two items opens no menu.
    if (n > 1)
      for (long i = 0; i < n; i++) {
        juce::String t = text_of(1, a + i, 2);
        // A separator uses up its position, so ids still match the array: for A, -, B the ids are
        // 1 and 3, and 3 - 1 finds B.
        if (t == "-") menu.addSeparator();
        else menu.addItem((int)(i + 1), t, !enabled || enabled[i] != 0, false);
      }
    if (enabled) sysmem_freeptr(enabled);
    if (n < 2) return;
  }
  menu.setLookAndFeel(&juce::LookAndFeel::getDefaultLookAndFeel());
  juce::Component::SafePointer<MenuCustomComponent> self(this);
  int r = chooser(menu, this);
  /* the menu's loop may have freed the cell or its table */
  if (!self || !owner() || r == 0) return;
  if (options_ & CELL_MENU_FONT) {
    chosen(r);
  } else {
    beginChange();
    if (options_ & CELL_MENU_INDEXED) {
      // Indexed cells store the position counted from 0, while plain value cells store the chosen
      // atom itself.
      owner()->setCellIntegerValue(row_, column_, r - 1);
    } else if (r - 1 < n) {
      owner()->setCellValues(row_, column_, 1, a + r - 1);
    }
    // Writing the value can also delete the cell, so it is checked again before any member is
    // used.
    if (!self) return;
    endChange();
  }
  if (!self) return;
  // The value is read back from the table, so the cell shows what was really stored.
  setState();
  repaint();
}

// Decodes a font menu id with the offsets populateFontMenu used. Without Clear, id 4 is
// recent_[2]; with it, id 4 is recent_[1], and 1003 is favorites_[3] either way. The fixed ids are
// tested before the ranges because 2000 would otherwise count as a favorite.
void MenuCustomComponent::chosen(int r) {
  DataViewComponent *o = owner();
  bool clear = options_ & CELL_FONT_CLEAR;
  beginChange();
  t_symbol *pick = nullptr;
  if (r == FONT_SHOW) {
    o->updateFontPanel(true);
  } else if (clear && r == FONT_CLEAR) {
    pick = gensym("");
  } else if (r == FONT_ADD_FAVORITE) {
    fontpanel_addfavorite(font_);
  } else if (r < FONT_FAVORITE_BASE) {
    long k = r - (clear ? 3 : 2);
    if (k >= 0 && k < nrecent_) pick = recent_[k];
  } else {
    long k = r - FONT_FAVORITE_BASE;
    if (k >= 0 && k < nfavorites_) pick = favorites_[k];
  }
  if (pick) {
    t_atom a;
    atom_setsym(&a, pick);
    o->setCellValues(row_, column_, 1, &a);
  }
  if (owner()) endChange();
}

}  // namespace zek
