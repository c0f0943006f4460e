/* The patcher toolbar, its item factory and its mouse listener.  No
   enabler is asked while the toolbar is neither active nor under the
   mouse: every button is then disabled. */
#include "view/window/PatcherToolbarComponent.h"

#include "app/SysMenuBarModel.h"
#include "app/jmenu_internal.h"
#include "view/window/PatcherToolbarButton.h"
#include "zek/zek_path.h"
#include "graphics/text/utf8text.h"

namespace zek::view {

namespace {

// Builds a toolbar from a named definition and keeps its buttons in step with their commands. The
// factory collects the definition's items once, and an item's position plus one is the id that
// links creation, status updates and clicks. Activation, mouse and visibility changes go through
// updateTimer, which decides between polling and a single refresh. The factory listens to the
// buttons, so it has to stay alive until they are gone.
t_symbol *S(const char *s) { return gensym(s); }

juce::String text_of(t_symbol *s) { return s && s->s_name ? zek::fromUTF8(s->s_name) : juce::String(); }
bool set(t_symbol *s) { return s && s->s_name && s->s_name[0]; }

std::unique_ptr<juce::Drawable> text_drawable(const juce::String &text) {
  auto d = std::make_unique<juce::DrawableText>();
  d->setText(text);
  d->setFont(juce::Font(12.0f), true);
  d->setColour(juce::Colours::darkslategrey);
  d->setJustification(juce::Justification::centred);
  /* the box fits the text, so that the button scales it no smaller than it must */
  float w = juce::jmax(16.0f, (float)juce::Font(12.0f).getStringWidth(text) + 2.0f);
  d->setBoundingBox(juce::Parallelogram<float>(juce::Rectangle<float>(0, 0, w, 16)));
  return d;
}

int special_id(t_symbol *name) {
  // Names are compared as pointers, which works because gensym returns the same symbol for the
  // same string.
  if (name == S("-")) return juce::ToolbarItemFactory::separatorBarId;
  if (name == S(" ")) return juce::ToolbarItemFactory::spacerId;
  if (name == S("--")) return juce::ToolbarItemFactory::flexibleSpacerId;
  return 0;
}

void append_item(t_jtoolbaritem *item, std::vector<t_jtoolbaritem *> *items) { items->push_back(item); }

}  // namespace

// The walk starts at the component itself, so a toolbar counts as inside itself; null gives false.
bool isInPatcherToolbar(const juce::Component *c) {
  for (; c; c = c->getParentComponent())
    if (dynamic_cast<const PatcherToolbarComponent *>(c)) return true;
  return false;
}

/* ---- factory ---- */

PatcherToolbarItemFactory::PatcherToolbarItemFactory(PatcherToolbarComponent *toolbar, t_object *owner,
                                                     t_symbol *toolbarId)
    : toolbar_(toolbar), owner_(owner), toolbarId_(toolbarId) {
  // The list is filled only here, so a changed definition needs a new factory, as toolbarChanged
  // makes. Without a definition the list stays empty.
  if (t_jtoolbar *t = toolbarId ? jtoolbar_lookup(toolbarId) : nullptr)
    jtoolbar_funall(t, (method)append_item, &items_);
}

void PatcherToolbarItemFactory::getAllToolbarItemIds(juce::Array<int> &ids) {
  // A special kind is reported once however often it occurs: items x, "-", y, "-" give the ids 1,
  // 3, -1.
  bool kinds[3] = {false, false, false};
  for (size_t i = 0; i < items_.size(); i++) {
    int special = special_id(items_[i]->name);
    // Turns the toolkit's ids -1, -2 and -3 into slots 0, 1 and 2.
    if (special) kinds[-special - 1] = true;
    else ids.add((int)i + 1);
  }
  for (int k = 0; k < 3; k++)
    if (kinds[k]) ids.add(-(k + 1));
}

void PatcherToolbarItemFactory::getDefaultItemSet(juce::Array<int> &ids) {
  for (size_t i = 0; i < items_.size(); i++) {
    int special = special_id(items_[i]->name);
    // Order and repeats are kept here: x, "-", y, "-" give 1, -1, 3, -1.
    ids.add(special ? special : (int)i + 1);
  }
}

juce::ToolbarItemComponent *PatcherToolbarItemFactory::createItem(int id) {
  // The negative special ids end here too; the toolkit makes those items itself without asking the
  // factory.
  if (id < 1 || id > (int)items_.size()) return nullptr;
  t_jtoolbaritem *item = items_[(size_t)id - 1];
  t_symbol *caption = nullptr, *icon = nullptr, *downicon = nullptr, *downcaption = nullptr;
  // A command is tried before a menu, so it wins when both carry the name.
  t_jcommand *command = jcommand_lookup(item->name);
  // Stays true for a menu, whose caption is dropped on a click; a command's caption goes only if
  // its 0x40 flag is set.
  bool destroy = true;
  if (command) {
    caption = set(command->caption) ? command->caption : command->label;
    icon = command->icon;
    downicon = command->downicon;
    downcaption = set(command->downcaption) ? command->downcaption : caption;
    destroy = (command->flags & 0x40) != 0;
  } else if (t_jmenu *menu = jmenu_lookup(item->name)) {
    caption = set(menu->caption) ? menu->caption : menu->label;
    icon = menu->icon;
    downicon = menu->downicon;
    downcaption = set(menu->downcaption) ? menu->downcaption : caption;
  } else {
    return nullptr;
  }
  std::unique_ptr<juce::Drawable> normal = zek::drawable_for_icon(icon);
  // Without a drawable the icon's name is shown as text, or the item's own name when no icon is
  // set.
  if (!normal) normal = text_drawable(text_of(set(icon) ? icon : item->name));
  std::unique_ptr<juce::Drawable> toggled = zek::drawable_for_icon(downicon);
  auto *b = new PatcherToolbarButton(toolbar_, id, text_of(caption), text_of(downcaption), std::move(normal),
                                     std::move(toggled), command, destroy);
  b->addListener(this);
  return b;
}

void PatcherToolbarItemFactory::updateToolbar() {
  bool live = toolbar_->getActive() || toolbar_->getIsMouseInside();
  for (int i = 0; i < toolbar_->getNumItems(); i++) {
    auto *b = dynamic_cast<PatcherToolbarButton *>(toolbar_->getItemComponent(i));
    // The toolbar index can differ from the position in the definition, because an item that is
    // neither command nor menu gets no component. The id leads back to the right item.
    int id = toolbar_->getItemId(i);
    if (!b || id < 1 || id > (int)items_.size()) continue;
    if (live) {
      long checked = 0, enabled = 1;
      jtoolbaritem_getstatus(items_[(size_t)id - 1], owner_, &checked, &enabled);
      b->setEnabled(enabled != 0);
      // No notification, because the toolkit would otherwise report the change to buttonClicked as
      // if the user had clicked.
      b->setToggleState(checked != 0, juce::dontSendNotification);
    } else {
      // The toggle state is left alone, so a faded button keeps its last icon.
      b->setEnabled(false);
    }
    // Comes after the toggle state is set, since the caption is checked against it.
    b->updateCaption();
  }
}

void PatcherToolbarItemFactory::buttonClicked(juce::Button *button) {
  auto *b = dynamic_cast<PatcherToolbarButton *>(button);
  if (!b) return;
  int id = b->getItemId();
  if (id < 1 || id > (int)items_.size()) return;
  t_object *window = nullptr;
  object_method(owner_, S("getwind"), &window);
  // The click is reported at the button's bottom left corner in screen coordinates, not at the
  // mouse position.
  auto p = b->localPointToGlobal(juce::Point<int>(0, b->getHeight()));
  if (b->shouldDestroyCaptionOnClick()) b->destroyCaptionComponent();
  jtoolbaritem_processclick(items_[(size_t)id - 1], window, 1, p.x, p.y);
  // The click may have changed the state of commands, so the buttons are refreshed without waiting
  // for the next poll.
  updateToolbar();
}

/* ---- mouse ---- */

void PatcherToolbarMouseListener::mouseEnter(const juce::MouseEvent &) { toolbar_->setIsMouseInside(true); }
void PatcherToolbarMouseListener::mouseExit(const juce::MouseEvent &) { toolbar_->setIsMouseInside(false); }

/* ---- toolbar ---- */

PatcherToolbarComponent::PatcherToolbarComponent(t_object *owner) : owner_(owner) {
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
  init();
  mouse_ = std::make_unique<PatcherToolbarMouseListener>(this);
  // True passes on the events of child components as well: moving from the bar onto a button gives
  // an exit and then an enter, which leaves the inside flag set.
  addMouseListener(mouse_.get(), true);
}

PatcherToolbarComponent::~PatcherToolbarComponent() {
  removeMouseListener(mouse_.get());
  mouse_.reset();
  // The toolkit's clear() calls resized(), which makes a new factory when there is none. The old
  // factory must therefore still exist here and is dropped only afterwards.
  clear();
  factory_.reset();
  stopTimer();
}

void PatcherToolbarComponent::init() {
  if (factory_) return;
  t_symbol *id = owner_ ? object_attr_getsym(owner_, S("toolbarid")) : nullptr;
  // Stored before the items are added, because adding them calls resized(), which would enter init
  // again if factory_ were still null.
  factory_ = std::make_unique<PatcherToolbarItemFactory>(this, owner_, id);
  addDefaultItems(*factory_);
  for (int i = 0; i < getNumItems(); i++)
    if (auto *c = getItemComponent(i)) c->setMouseClickGrabsKeyboardFocus(false);
}

void PatcherToolbarComponent::toolbarChanged() {
  // Same order as in the destructor: buttons first, then the factory. init does nothing while a
  // factory exists, so the reset is what forces the rebuild.
  clear();
  factory_.reset();
  init();
}

void PatcherToolbarComponent::updateToolbar() {
  if (factory_) factory_->updateToolbar();
}

void PatcherToolbarComponent::setActive(bool flag) {
  if (flag == active_) return;
  active_ = flag;
  updateTimer();
  updateToolbar();
  repaint();
}

void PatcherToolbarComponent::setIsMouseInside(bool flag) {
  if (flag == mouseInside_) return;
  mouseInside_ = flag;
  updateTimer();
  updateToolbar();
  repaint();
}

void PatcherToolbarComponent::updateTimer() {
  if (isVisible() && active_) {
    // Restarting a running timer would put off its next tick, so repeated calls leave it alone.
    if (!isTimerRunning()) startTimer(POLL_MS);
    return;
  }
  // One refresh without polling: it disables the buttons of an idle toolbar, and gives an inactive
  // one under the mouse its current status.
  timerCallback();
  stopTimer();
}

void PatcherToolbarComponent::visibilityChanged() { updateTimer(); }

void PatcherToolbarComponent::timerCallback() { updateToolbar(); }

void PatcherToolbarComponent::resized() {
  if (!factory_) init();
  updateToolbar();
  juce::Toolbar::resized();
}

void PatcherToolbarComponent::paint(juce::Graphics &g) {
  juce::Colour c = active_ ? juce::Colour::greyLevel(202.0f / 255.0f) : juce::Colour::greyLevel(232.0f / 255.0f);
  juce::Colour d = c.darker(active_ ? 0.3f : 0.1f);
  bool vertical = isVertical();
  // The gradient runs across the bar: top to bottom when horizontal, left to right when vertical.
  g.setGradientFill(juce::ColourGradient(c, 0, 0, d, vertical ? (float)getWidth() - 1 : 0,
                                         vertical ? 0 : (float)getHeight() - 1, false));
  g.fillAll();
}

}  // namespace zek::view
