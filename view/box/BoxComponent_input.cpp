/* The box component's input side: every mouse, key and focus event is
   offered to the patcher component first and, when it lets it through,
   goes to the box object's method for it, called with its exact types
   (a box-relative canvas point and the host's modifier bits).  Also the
   hit test, the tooltip, the annotation and caption, and file drags.  An object may free its own
   box while it handles a message: the press and focus paths watch the
   component and stop touching it once it is gone.  Main thread. */
#include <cstring>

#include "graphics/desktop/jdesktop_internal.h"
#include "patcher/patcher_upcalls.h"
#include "patcher/records/jbox_calls.h"
#include "patcher/records/jpatcher_record.h"
#include "view/box/BoxComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "view/window/ToolbarCaptionComponent.h"
#include "view/ViewKeys.h"
#include "view/patcherview_record.h"
#include "view/ViewTooltips.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_paramhub.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_preferences.h"
#include "graphics/text/utf8text.h"

namespace zek::view {

namespace {

// While this is on, hitTest skips JUCE's own component test and leaves the answer to jbox_hittest
// alone.
bool s_specialHitTestMode;
// One caption serves all box components, and this pointer owns it: showCaption replaces it,
// hideCaption deletes it and sets the pointer back to null.
ToolbarCaptionComponent *s_caption;
// The screen point the next drag delta is measured from: set by the press, moved on by each delta
// drag, and set to the centre of the work area when the pointer is put there.
double s_lastoriginX, s_lastoriginY;

t_symbol *S(const char *s) { return gensym(s); }

/* the hot messages, interned once: a drag at 1 kHz looks none of them up */
struct Syms {
  t_symbol *mousedown = gensym("mousedown"), *mouseup = gensym("mouseup"), *mousedrag = gensym("mousedrag"),
           *mousemove = gensym("mousemove"), *mousewheel = gensym("mousewheel"),
           *boxcontextmenu = gensym("boxcontextmenu"), *mousedragdelta = gensym("mousedragdelta");
};
const Syms &syms() {
  // Built on the first call, so gensym does not run during static initialisation.
  static const Syms s;
  return s;
}

// Only the low byte of the attribute counts: 1 reads as true, 256 as false.
bool box_flag(t_object *box, const char *name) { return (object_attr_getlong(box, gensym(name)) & 0xff) != 0; }

/* Hands the hover and drag of the box and every descendant to the
   tooltip window and the patcher's box listeners. */
class BoxComponentMouseListener : public juce::MouseListener {
public:
  // The second argument asks for the events of nested children too. The destructor unregisters
  // through owner, so the listener must go while the box component still exists.
  explicit BoxComponentMouseListener(BoxComponent *c) : owner(c) { owner->addMouseListener(this, true); }
  ~BoxComponentMouseListener() override { owner->removeMouseListener(this); }

  void mouseEnter(const juce::MouseEvent &) override {
    if (jbox_get_hinttrack(owner->getBox())) patcherview_start_tooltip_tracking();
    tellBoxListeners("boxmouseenter");
  }
  void mouseMove(const juce::MouseEvent &) override {
    if (jbox_get_hinttrack(owner->getBox())) {
      // Set again on each move, so hint tracking switched on while the pointer is already inside
      // needs no new enter. Switched off, it is stopped by the next move in the branch below.
      patcherview_set_tooltip_tracking(1);
      patcherview_track_tooltip_for_component(owner);
    } else if (patcherview_get_tooltip_tracking()) {
      patcherview_stop_tooltip_tracking();
    }
    tellBoxListeners("boxmousemove");
  }
  void mouseDrag(const juce::MouseEvent &) override {
    if (jbox_get_hinttrack(owner->getBox())) patcherview_track_tooltip_for_component(owner);
  }
  void mouseExit(const juce::MouseEvent &) override {
    if (jbox_get_hinttrack(owner->getBox())) patcherview_stop_tooltip_tracking();
    tellBoxListeners("boxmouseleave");
  }
  void mouseDown(const juce::MouseEvent &) override {}
  void mouseUp(const juce::MouseEvent &) override {}
  void mouseDoubleClick(const juce::MouseEvent &) override {}
  void mouseWheelMove(const juce::MouseEvent &, const juce::MouseWheelDetails &) override {}

private:
  void tellBoxListeners(const char *msg) {
    t_object *p = jbox_get_patcher(owner->getBox());
    t_linklist *l = p ? ((t_jpatcher *)p)->boxlisteners : nullptr;
    if (l && linklist_getsize(l) > 0) linklist_methodall(l, S(msg), owner->getBox());
  }
  BoxComponent *owner;
};

/* the work area of the display holding the screen point, 10 pixels in */
juce::Rectangle<int> delta_area(juce::Point<int> p) {
  juce::Rectangle<int> area;
  // The first display is taken whatever the point, because area is still empty; a later one
  // replaces it only if it holds the point. A point on no display thus gets the first non-empty
  // work area.
  for (const DisplayArea &d : desktop_displays())
    if (d.total.contains(p) || area.isEmpty()) area = d.work;
  if (area.isEmpty())
    if (const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(p))
      area = d->userArea;
  // A work area of 1920 by 1080 at 0,0 becomes 1900 by 1060 at 10,10. An empty area stays empty,
  // which mouseDrag tests for.
  return area.reduced(10);
}

/* the length of text without an unfinished character at its end */
size_t utf8_whole_length(const char *text) {
  // Steps back over continuation bytes to the last lead byte and compares the bytes present with
  // those it calls for. For 'a', E2, 82 the lead is at index 1 and needs 3 bytes; only 2 are
  // there, so the result is 1.
  size_t n = strlen(text), start = n;
  while (start > 0 && ((unsigned char)text[start - 1] & 0xC0) == 0x80) start--;
  // Empty text, or text with continuation bytes only, has no lead byte to judge by and keeps its
  // length.
  if (start == 0) return n;
  unsigned char lead = (unsigned char)text[start - 1];
  size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return n - (start - 1) >= need ? n : start - 1;
}

long key_mods(const juce::KeyPress &key, bool repeat) {
  return zek_modifiers_from_juce_modifier_keys(key.getModifiers(), repeat ? 1 : 0);
}

}  // namespace

t_object *BoxComponent::getDragReference() const { return getPatcherComponent()->getPatcherView(); }

/* ---- mouse ---- */

void *BoxComponent::sendMouseMessage(const juce::MouseEvent &e, t_symbol *message, double a, double b) {
  PatcherComponent *pc = getPatcherComponent();
  t_object *view = pc->getPatcherView();
  // The event may come from a child such as the text field, so its position is first brought into
  // this component's pixels. The steps below go on to world, to canvas and to box-relative units:
  // canvas x 130 in a box at x 100 gives 30.
  juce::Point<int> p = getLocalPoint(e.eventComponent, e.getPosition());
  double x, y;
  /* the layers lie at the world's origin, so the parent's coordinates are world ones */
  pc->worldToCanvas(p.x + getX(), p.y + getY(), x, y);
  /* the box rectangle for the view, read as jbox_get_rect_for_view would */
  const t_jbox *jb = (const t_jbox *)box;
  // The view's mode picks the rectangle, since a box can lie elsewhere in presentation than in
  // patching. A null view counts as patching.
  const t_rect &r = view && ((t_patcherview *)view)->presentation ? jb->b_presentation_rect : jb->b_patching_rect;
  x -= r.x;
  y -= r.y;
  long mods = zek_modifiers_from_juce_modifier_keys(e.mods, 0);
  if (message == syms().mousedown || message == syms().mouseup) {
    t_object *o = jbox_get_object(box);
    // For an object that is a parameter, press and release bracket a gesture. Both calls come
    // before the box's own method runs.
    if (o && zek::patcher_up::object_parameter_is_parameter(o)) {
      if (message == syms().mousedown) zek::patcher_up::object_parameter_gesture_begin(o);
      if (message == syms().mouseup) zek::patcher_up::object_parameter_gesture_end(o);
    }
  }
  const t_pt pt = {x, y};
  // The wheel method takes two more doubles, a and b, which the other messages ignore.
  if (message == syms().mousewheel) {
    jbox_call_mousewheel(box, view, pt, mods, a, b);
    return nullptr;
  }
  if (message == syms().boxcontextmenu) {
    // The one message with a result: a non-null return tells mouseDown that the box took the
    // click, and a box without the method returns null.
    auto f = jbox_getmethod(box, jbox_msg::boxcontextmenu, message);
    return f ? (void *)(t_ptr_int)f(box, view, pt, mods) : nullptr;
  }
  jbox_call_mouse(box, message, view, pt, mods);
  return nullptr;
}

void BoxComponent::mouseDown(const juce::MouseEvent &e) {
  juce::Component::SafePointer<BoxComponent> watch(this);
  // Cleared before anything can return early, so that mouseUp sends a release only for a press the
  // box was really sent.
  mouseDownSent = false;
  // The patcher's handler may delete this component, so watch is tested after the call and before
  // any member is read.
  if (!getPatcherComponent()->mouseDown(e, this, 0, 0, true) || !watch) return;
  if (g_zek_helpinlocked && e.mods.isAltDown()) {
    help();
    return;
  }
  if (e.mods.isPopupMenu()) {
    void *taken = sendMouseMessage(e, syms().boxcontextmenu, 0, 0);
    // A box that does not take the context menu click gets it as an ordinary mousedown below.
    if (!watch || taken) return;
  }
  mouseDownSent = true;
  savedCursor = getMouseCursor();
  sendMouseMessage(e, S("mousedown"), 0, 0);
  // The order matters: box is a member and may be read only once watch has shown that the
  // component survived the mousedown.
  if (!watch || !jbox_get_mousedragdelta(box)) return;
  juce::Point<float> p = e.getScreenPosition().toFloat();
  s_lastoriginX = p.x;
  s_lastoriginY = p.y;
  // Read again because the box may have changed its cursor while handling mousedown; mouseUp
  // restores this one.
  savedCursor = getMouseCursor();
  setMouseCursor(juce::MouseCursor::NoCursor);
}

void BoxComponent::mouseDrag(const juce::MouseEvent &e) {
  juce::Component::SafePointer<BoxComponent> watch(this);
  if (!getPatcherComponent()->mouseDrag(e, this) || !watch) return;
  // An ordinary drag sends the point. A box with mousedragdelta set gets only the movement since
  // the last event, with the cursor hidden, so its drag is not stopped by the screen's edge.
  if (!((t_jbox *)box)->b_mousedragdelta) {
    sendMouseMessage(e, syms().mousedrag, 0, 0);
    return;
  }
  juce::Point<float> p = e.getScreenPosition().toFloat();
  // With the last origin at 500,300 and the pointer now at 503,298 the box receives 3,-2.
  const t_pt delta = {(double)(long)(p.x - s_lastoriginX), (double)(long)(p.y - s_lastoriginY)};
  s_lastoriginX = p.x;
  s_lastoriginY = p.y;
  // This also swallows the event that follows moving the pointer to the centre: the origin was set
  // to that same point, so its delta is zero.
  if (delta.x == 0 && delta.y == 0) return;
  long mods = zek_modifiers_from_juce_modifier_keys(e.mods, 0);
  if (auto f = jbox_getmethod(box, jbox_msg::mousedragdelta, syms().mousedragdelta))
    f(box, getPatcherComponent()->getPatcherView(), delta, mods);
  if (!watch) return;
  juce::Rectangle<int> area = delta_area(e.getMouseDownScreenPosition());
  // Leaving the inset area of the display where the press happened sends the pointer back to its
  // centre. With a 1920 by 1080 work area at 0,0, x 1915 is outside and the pointer goes to
  // 960,540. The movement up to here has already been sent.
  if (area.isEmpty() || area.contains(p.toInt())) return;
  juce::Point<int> centre = area.getCentre();
  juce::Desktop::setMousePosition(centre);
  s_lastoriginX = centre.x;
  s_lastoriginY = centre.y;
}

void BoxComponent::mouseUp(const juce::MouseEvent &e) {
  juce::Component::SafePointer<BoxComponent> watch(this);
  if (getPatcherComponent()->mouseUp(e, this) && watch && mouseDownSent) {
    if (jbox_get_mousedragdelta(box)) {
      // The hidden pointer may have been moved about during the drag, so it returns to where the
      // press was, and the box is told of a release at that point.
      juce::Desktop::setMousePosition(e.getMouseDownScreenPosition());
      setMouseCursor(savedCursor);
      juce::MouseEvent at = e.withNewPosition(e.getMouseDownPosition());
      sendMouseMessage(at, S("mouseup"), 0, 0);
    } else {
      sendMouseMessage(e, S("mouseup"), 0, 0);
    }
  }
  // Reset even when the patcher kept the release, but not on a component that the mouseup message
  // has deleted.
  if (watch) mouseDownSent = false;
}

void BoxComponent::mouseMove(const juce::MouseEvent &e) {
  if (getPatcherComponent()->mouseMove(e, this)) sendMouseMessage(e, syms().mousemove, 0, 0);
}

void BoxComponent::mouseEnter(const juce::MouseEvent &e) {
  if (!getPatcherComponent()->mouseEnter(e, this)) return;
  juce::Component::SafePointer<BoxComponent> watch(this);
  showAnnotation();
  // The watch was made before the annotation was written, and the message goes out only if the
  // component is still there.
  if (watch) sendMouseMessage(e, S("mouseenter"), 0, 0);
}

void BoxComponent::mouseExit(const juce::MouseEvent &e) {
  if (!getPatcherComponent()->mouseExit(e, this)) return;
  // Clearing writes a member, so it comes before the message, during which the box may go away.
  clearAnnotation();
  sendMouseMessage(e, S("mouseleave"), 0, 0);
}

void BoxComponent::mouseDoubleClick(const juce::MouseEvent &e) {
  if (getPatcherComponent()->mouseDoubleClick(e, this)) sendMouseMessage(e, S("mousedoubleclick"), 0, 0);
}

void BoxComponent::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &w) {
  if (getPatcherComponent()->mouseWheelMove(e, w.deltaX, w.deltaY, this))
    sendMouseMessage(e, syms().mousewheel, (double)w.deltaX, (double)w.deltaY);
}

void BoxComponent::help() {
  t_object *view = getPatcherComponent()->getPatcherView();
  t_object *owner = view ? ((t_patcherview *)view)->owner : nullptr;
  if (owner && zgetfn(owner, S("helpok"))) {
    // Starts at refusal: an owner whose helpok leaves it untouched blocks the help. A view without
    // an owner, or an owner without that method, does not.
    long ok = 0;
    object_method(owner, S("helpok"), &ok);
    if (!ok) return;
  }
  object_method_typed(box, S("help"), 0, nullptr, nullptr);
}

juce::MouseCursor BoxComponent::getMouseCursor() { return juce::Component::getMouseCursor(); }

/* ---- keys and focus ---- */

bool BoxComponent::keyIsRepeat(const juce::KeyPress &key) { return keyPressIsRepeat(key); }

bool BoxComponent::keyPressed(const juce::KeyPress &key) {
  juce::Component::SafePointer<BoxComponent> watch(this);
  PatcherComponent *pc = getPatcherComponent();
  if (pc->keyPressed(key, this) && sendKeyPressMessage(key)) return true;
  // A component deleted by its own key handling reports the key as used, and nothing below touches
  // it.
  if (!watch) return true;
  // Escape that the box did not use hands the focus to the patcher, yet the result is still false,
  // so the key counts as unhandled here.
  if (key == juce::KeyPress::escapeKey) pc->grabKeyboardFocus();
  return false;
}

bool BoxComponent::sendKeyPressMessage(const juce::KeyPress &key) {
  auto f = jbox_getmethod(box, jbox_msg::key);
  if (!f) return false;
  bool repeat = keyPressIsRepeat(key);
  long code = zek_keycode_from_juce_keycode(key.getKeyCode());
  long character = zek_character_from_juce_keypress(key);
  long mods = key_mods(key, repeat);
  bool used = f(box, getPatcherComponent()->getPatcherView(), code, mods, character) != 0;
  /* a used key never reaches the content component, which records the rest */
  if (used) recordKeyPress(key);
  return used;
}

bool BoxComponent::keyPressedFilter(juce::KeyPress &key) {
  auto f = jbox_getmethod(box, jbox_msg::keyfilter);
  if (!f) return true;
  long code = zek_keycode_from_juce_keycode(key.getKeyCode());
  long character = zek_character_from_juce_keypress(key);
  long mods = key_mods(key, keyPressIsRepeat(key));
  // The three values go by address so that the box can rewrite them. The key is rebuilt from them
  // even when the filter refuses it; without a filter method it passes unchanged.
  bool pass = f(box, getPatcherComponent()->getPatcherView(), &code, &mods, &character) != 0;
  key = juce::KeyPress((int)juce_keycode_from_zek_keycode(code), juce_modifiers_from_zek_modifiers(mods),
                       (juce::juce_wchar)juce_textcharacter_from_zek_character(character));
  return pass;
}

void BoxComponent::focusOfChildComponentChanged(FocusChangeType cause) {
  // The argument includes children, so focus moving between the box and its text editor still
  // counts as a gain.
  if (hasKeyboardFocus(true)) handleFocusGained(cause);
  else handleFocusLost(cause);
}

void BoxComponent::handleFocusGained(FocusChangeType cause) {
  juce::Component::SafePointer<BoxComponent> watch(this);
  if (!getPatcherComponent()->focusGained(cause, this)) return;
  /* a second gain without a loss between owes no second message */
  if (!focusMessageSent) {
    // Set before the message: a focus change made inside it finds the flag already set, and
    // afterwards the component may be gone.
    focusMessageSent = true;
    jbox_send(box, jbox_msg::focusgained, getPatcherComponent()->getPatcherView());
    if (!watch) return;
  }
  t_object *tf = jbox_get_textfield(box);
  // Gaining focus starts text editing without a first key, unless the box has no text field, the
  // field is marked noactivate or an edit is already running.
  if (getTextfieldComponent() && !(tf && object_attr_getchar(tf, S("noactivate"))) && !isEditing()) beginEdit(nullptr);
}

void BoxComponent::handleFocusLost(FocusChangeType) {
  juce::Component::SafePointer<BoxComponent> watch(this);
  // This part and the repaint happen on each loss; only the message depends on an earlier
  // focusgained. It goes last, since the box may be freed in it.
  keyFocusLost();
  repaint();
  if (!focusMessageSent) return;
  focusMessageSent = false;
  jbox_send(box, jbox_msg::focuslost, getPatcherComponent()->getPatcherView());
  (void)watch;
}

void BoxComponent::notify_canhilite(bool) {
  // The argument is ignored and the box asked instead. endEdit relies on this to bring back the
  // focus settings that beginEdit switched off.
  bool wants = jbox_get_canhilite(box) != 0;
  setWantsKeyboardFocus(wants);
  setMouseClickGrabsKeyboardFocus(wants);
}

/* ---- hit test, tooltip, annotation, caption ---- */

void BoxComponent::setSpecialHitTestMode(bool on) { s_specialHitTestMode = on; }

bool BoxComponent::hitTest(int x, int y) {
  /* the text field takes part in finding the component under a point,
     and the listener of the box's own mouse messages is there before the
     first of them: no mouse event reaches the box or a child of it before
     the box is hit-tested */
  makeTextfieldComponent();
  if (!mouseListener) mouseListener = std::make_unique<BoxComponentMouseListener>(this);
  if (!s_specialHitTestMode && !juce::Component::hitTest(x, y)) return false;
  PatcherComponent *pc = getPatcherComponent();
  double cx, cy;
  // The same conversion as for mouse messages, but the box rectangle is not subtracted:
  // jbox_hittest is given a canvas point.
  pc->worldToCanvas(x + getX(), y + getY(), cx, cy);
  long place = 0, index = 0;
  jbox_hittest((t_jbox *)box, pc->getPatcherView(), cx, cy, &place, &index);
  return place != 0;
}

juce::String BoxComponent::getTooltip() {
  if (box_flag(box, "hint_disabled")) return {};
  const char *hint = jbox_get_hintstring(box);
  return hint && *hint ? zek::fromUTF8(hint) : juce::String();
}

int BoxComponent::getDelayBeforeTipAppears() {
  long delay = 0;
  jbox_send(box, jbox_msg::gethintdelay, &delay);
  return (int)delay;
}

void BoxComponent::showAnnotation() {
  // Set even when there is no text to write.
  annotationShown = true;
  const char *text = jbox_get_annotation(box);
  if (!text || !*text) return;
  char title[1024];
  long flag = 1;
  t_object *o = jbox_get_object(box);
  t_symbol *name = o && object_attr_get(o, S("annotation_name")) ? object_attr_getsym(o, S("annotation_name")) : nullptr;
  if (name && name != S("")) {
    strncpy_zero(title, name->s_name, sizeof title);
    t_object *attr = (t_object *)object_attr_get(o, S("annotation_name"));
    if (attr && object_attr_getlong(attr, S("invisible"))) flag = 0;
  } else {
    t_symbol *cls = o ? object_classname(o) : object_classname(box);
    t_symbol *varname = jbox_get_varname(box);
    t_symbol *desc = object_attr_getsym(box, S("description"));
    // The variable name wins over the description: class slider with name gain gives 'slider
    // (gain)', and with neither it gives 'slider ()'.
    const char *second = varname && varname != S("") ? varname->s_name : desc ? desc->s_name : "";
    snprintf_zero(title, sizeof title, "%s (%s)", cls ? cls->s_name : "", second);
  }
  /* a title cut inside a character would not be valid text */
  title[utf8_whole_length(title)] = 0;
  jclue_writetext(flag, title, text);
}

void BoxComponent::clearAnnotation() { annotationShown = false; }

void BoxComponent::showCaption(const char *text, int x, int y, int width, int height) {
  juce::Point<int> g = localPointToGlobal(juce::Point<int>());
  juce::String t = zek::fromUTF8(text ? text : "");
  if (s_caption) {
    int cx, cy, cw, ch;
    s_caption->getShowBelowLocation(cx, cy, cw, ch);
    // A caption with the same text and rectangle is left standing; anything else is deleted and
    // made anew.
    if (cx == g.x + x && cy == g.y + y && cw == width && ch == height && s_caption->getText() == t) return;
    hideCaption();
  }
  s_caption = new ToolbarCaptionComponent(t, true);
  // The offsets are relative to the box component's corner on the screen. A zero width or height
  // stands for the component's own.
  s_caption->showBelowGlobalRect(g.x + x, g.y + y, width ? width : getWidth(), height ? height : getHeight());
}

const ToolbarCaptionComponent *BoxComponent::getCaption() { return s_caption; }

void BoxComponent::hideCaption() {
  delete s_caption;
  s_caption = nullptr;
}

/* ---- file drags ---- */

void BoxComponent::makeFilenameList(const juce::StringArray &files, long *count, t_atom **atoms) {
  *count = files.size();
  *atoms = nullptr;
  // An empty list and a failed allocation both end with count 0 and a null array, so callers test
  // the count alone and free the array only when it is not 0.
  if (*count <= 0) {
    *count = 0;
    return;
  }
  char alloc = 0;
  long n = 0;
  if (atom_alloc_array(*count, &n, atoms, &alloc) != 0 || !*atoms) {
    *count = 0;
    *atoms = nullptr;
    return;
  }
  for (int i = 0; i < files.size(); i++) atom_setsym(*atoms + i, gensym(files[i].toRawUTF8()));
}

bool BoxComponent::isInterestedInFileDrag(const juce::StringArray &files) {
  long count = 0;
  t_atom *atoms = nullptr;
  makeFilenameList(files, &count, &atoms);
  if (!count) return false;
  long r = jbox_send(box, jbox_msg::candropfiles, 0L, getPatcherComponent()->getPatcherView(), count, atoms);
  sysmem_freeptr(atoms);
  return r != 0;
}

void BoxComponent::fileDragEnter(const juce::StringArray &, int, int) {
  // The state is set before the message, because the box may be freed while handling it;
  // fileDragExit keeps the same order.
  setFileDragOver(true);
  jbox_send(box, jbox_msg::filedragenter);
}

void BoxComponent::fileDragMove(const juce::StringArray &, int, int) { jbox_send(box, jbox_msg::filedragmove); }

void BoxComponent::fileDragExit(const juce::StringArray &) {
  setFileDragOver(false);
  jbox_send(box, jbox_msg::filedragexit);
}

void BoxComponent::filesDropped(const juce::StringArray &files, int x, int y) {
  juce::Component::SafePointer<BoxComponent> watch(this);
  long count = 0;
  t_atom *atoms = nullptr;
  makeFilenameList(files, &count, &atoms);
  if (count) {
    /* box-component pixels, not canvas units: what the box objects expect */
    jbox_send(box, jbox_msg::dropfiles, 0L, getPatcherComponent()->getPatcherView(), t_pt{(double)x, (double)y}, count,
              atoms);
    // The array is a local of this call and is freed whether or not the box survived the drop.
    sysmem_freeptr(atoms);
  }
  // A drop ends the drag-over state just as leaving does, and the box gets filedragexit after
  // dropfiles, or alone when the list was empty.
  if (watch) fileDragExit(files);
}

}  // namespace zek::view
