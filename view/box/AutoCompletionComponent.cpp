/* The completion list.  Positions in the editor count characters, the
   source's names are UTF-8: every length here is taken in characters.
   Main thread. */
#include "view/box/AutoCompletionComponent.h"

#include <cstdlib>

#include "view/box/TextfieldComponent.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_preferences.h"
#include "graphics/text/utf8text.h"

namespace zek::view {

namespace {

// Completes the name being typed in a text editor and offers the other matches in a list. A key
// reaches notifyKeyPressed, which queries the source through tryToComplete; the answer replaces
// names and count, typed keeps the user's own prefix, and autocomplete writes the rest of a name
// into the editor as highlighted text. Choosing another row goes through applyRow to the same
// autocomplete, always starting from typed. The editor has to outlive this component, whose
// destructor still calls it.
enum { WIDTH = 200, WINDOW_STYLE = 0x102 /* temporary, with a drop shadow */ };

/* whether a desktop window can be made at all */
bool have_desktop() {
  // The variable is tested first, so the toolkit's desktop is not touched when no display is
  // named.
  const char *d = getenv("DISPLAY");
  return d && *d && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

}  // namespace

AutoCompletionComponent::AutoCompletionComponent(juce::TextEditor *e, t_object *s) : editor(e), source(s) {
  // Focus stays in the editor, so typing goes on while the list is open.
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
  addMouseListener(this, true);
  editor->addListener(this);
  t_symbol *name = preferences_getsym("system_fontname");
  font = juce::Font(name && name->s_name[0] ? zek::fromUTF8(name->s_name) : juce::String(), 12.0f,
                    juce::Font::plain);
  setVisible(false);
}

AutoCompletionComponent::~AutoCompletionComponent() {
  removeListBox();
  editor->removeListener(this);
  if (names) sysmem_freeptr(names);
}

int AutoCompletionComponent::getRowHeight() const { return (int)(font.getHeight() + 3); }

void AutoCompletionComponent::setAnchor(juce::Point<int> below, int editorTop) {
  anchor = below;
  anchorTop = editorTop;
}

void AutoCompletionComponent::updateComponentBounds() {
  int rows = (int)std::min<long>(count, AUTOCOMPLETION_MAX_ROWS);
  // The 2 extra pixels are the frame drawn in paint, which resized leaves free around the list.
  int h = rows * getRowHeight() + 2;
  juce::Point<int> at = anchor;
  /* a list that would leave the screen goes above the editor */
  if (const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(anchor))
    if (at.y + h > d->userArea.getBottom()) at.y = anchorTop - 4 - h;
  // For example, 5 rows of 17 make h 87; with the anchor at 1000, the editor's top at 980 and a
  // screen area ending at 1050, 1087 is too low, so y becomes 980 - 4 - 87 = 889.
  setBounds(at.x, at.y, WIDTH, h);
}

void AutoCompletionComponent::resized() {
  if (listBox) listBox->setBounds(getLocalBounds().reduced(1));
}

void AutoCompletionComponent::doQuery(const char *text, long *n, t_symbol ***out) {
  *n = 0;
  // Without a source n stays 0, which the caller treats as no match. The array answered belongs to
  // the caller.
  if (source) object_method(source, gensym("autocompletion_query"), text, n, out);
}

void AutoCompletionComponent::tryToComplete() {
  // Reads the text as it stands, so the character of the key just pressed must already be in it.
  juce::String text = editor->getText();
  if (text.isEmpty()) return removeListBox();
  long n = 0;
  t_symbol **found = nullptr;
  doQuery(text.toRawUTF8(), &n, &found);
  if (n <= 0 || !found) {
    // An array can come back even with a count of 0 and still has to be released.
    if (found) sysmem_freeptr(found);
    return removeListBox();
  }
  // With no desktop the window is skipped but the completion itself still runs.
  if (!isOnDesktop() && have_desktop()) {
    addToDesktop(WINDOW_STYLE);
    setAlwaysOnTop(true);
  }
  setVisible(true);
  if (!listBox) {
    listBox = std::make_unique<juce::ListBox>(juce::String(), this);
    listBox->setWantsKeyboardFocus(false);
    listBox->setMouseClickGrabsKeyboardFocus(false);
    listBox->setRowHeight(getRowHeight());
    addAndMakeVisible(listBox.get());
  }
  if (names) sysmem_freeptr(names);
  names = found;
  count = n;
  // Taken before autocomplete lengthens the text, so that later rows replace only the completed
  // tail.
  typed = text;
  listBox->updateContent();
  updateComponentBounds();
  resized();
  {
    /* the first name is applied once, below */
    const bool was = selecting;
    // Selecting a row calls selectedRowsChanged, and applyRow ignores it while this is set.
    selecting = true;
    listBox->selectRow(0);
    selecting = was;
  }
  autocomplete(names[0]->s_name);
}

void AutoCompletionComponent::autocomplete(const char *name) {
  if (!name) return;
  juce::String full = zek::fromUTF8(name);
  int n = full.length(), t = typed.length(), L = editor->getText().length();
  // With "me" typed, "metro" inserts "tro" and highlights 2 to 5, so the next character typed
  // replaces it. Moving on to "message" selects 2 to 5 again and puts "ssage" there. When the name
  // equals the typed text, the empty insertion just removes an old tail.
  editor->setHighlightedRegion(juce::Range<int>(t, std::max(t, L)));
  if (n >= t) editor->insertTextAtCaret(full.substring(t));
  if (auto *te = dynamic_cast<TextfieldTextEditor *>(editor)) te->reportTextChanged();
  // The sole match is already typed in full, so there is nothing left to offer.
  if (n == t && count == 1) {
    removeListBox();
    return;
  }
  if (n > t) editor->setHighlightedRegion(juce::Range<int>(t, n));
  track(name);
}

void AutoCompletionComponent::track(const char *) {
  /* no documentation digest is found for any class: the clue goes blank */
  jclue_clear();
}

void AutoCompletionComponent::applyRow(int row) {
  t_symbol *s = getName(row);
  if (!s || selecting) return;
  /* the list may close while it runs its own callback: it is kept alive */
  const bool was = inListCallback;
  inListCallback = true;
  autocomplete(s->s_name);
  inListCallback = was;
}

void AutoCompletionComponent::notifyKeyPressed(const juce::KeyPress &key) {
  const int code = key.getKeyCode();
  if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::escapeKey) {
    if (code == juce::KeyPress::backspaceKey) backspaced = true;
    return removeListBox();
  }
  if (code == juce::KeyPress::upKey) {
    if (listBox && listBox->getSelectedRow() > 0) {
      // The selection change itself writes the new name into the editor; the list stops at its
      // first and last rows without wrapping.
      listBox->selectRow(listBox->getSelectedRow() - 1);
      listBox->scrollToEnsureRowIsOnscreen(listBox->getSelectedRow());
    }
    return;
  }
  if (code == juce::KeyPress::downKey) {
    int row = listBox ? listBox->getSelectedRow() : -1;
    if (row >= 0 && row < count - 1) {
      listBox->selectRow(row + 1);
      listBox->scrollToEnsureRowIsOnscreen(row + 1);
    }
    return;
  }
  // While backspaced is set, this preference keeps typing from reopening the list.
  if (backspaced && preferences_getlong("politeautocompletion")) return;
  if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) return;
  if (key.getModifiers().isCommandDown() || key.getTextCharacter() == 0) return;
  tryToComplete();
}

void AutoCompletionComponent::removeListBox() {
  // Destroying the box here would free an object whose code is still running, so it is detached
  // and parked in retired until a later removal.
  if (inListCallback && listBox) {
    removeChildComponent(listBox.get());
    retired = std::move(listBox);
  } else {
    retired.reset();
    listBox.reset();
  }
  if (isOnDesktop()) removeFromDesktop();
  setVisible(false);
}

void AutoCompletionComponent::paint(juce::Graphics &g) {
  g.setColour(juce::Colours::lightgrey);
  g.drawRect(getLocalBounds(), 1);
}

void AutoCompletionComponent::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) {
  if (selected) g.fillAll(juce::Colours::lightblue);
  t_symbol *s = getName(row);
  if (!s) return;
  g.setColour(juce::Colours::black);
  g.setFont(font);
  g.drawText(zek::fromUTF8(s->s_name), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

// A click on the row already selected changes no selection, so it is applied from here.
void AutoCompletionComponent::listBoxItemClicked(int row, const juce::MouseEvent &) { applyRow(row); }
void AutoCompletionComponent::listBoxItemDoubleClicked(int row, const juce::MouseEvent &) { applyRow(row); }
void AutoCompletionComponent::selectedRowsChanged(int row) {
  if (row >= 0) applyRow(row);
}

void AutoCompletionComponent::mouseMove(const juce::MouseEvent &e) {
  int row = -1;
  if (listBox) {
    juce::MouseEvent r = e.getEventRelativeTo(listBox.get());
    row = listBox->getRowContainingPosition(r.x, r.y);
  }
  // Tracks once per row entered, not on each movement within it.
  if (row >= 0 && row < count && row != trackedRow)
    if (t_symbol *s = getName(row)) track(s->s_name);
  trackedRow = row >= 0 && row < count ? row : -1;
}

// Handled as a move to the exit point: off the rows, trackedRow becomes -1 and entering the same
// row tracks it again.
void AutoCompletionComponent::mouseExit(const juce::MouseEvent &e) { mouseMove(e); }

}  // namespace zek::view
