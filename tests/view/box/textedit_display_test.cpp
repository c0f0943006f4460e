/* In-place editing in a real window (Xvfb, xdotool): a click on a text
   box starts the edit, typed keys reach the box one by one, Return enters
   the text; the edited text lies where the painted text lies; a digit
   typed into an open editor reaches the screen with no other event.  The
   view's command tests for a focused box. */
#include "tests/view/textbox_fixture.h"
#include "tests/view/view_fixture.h"
#include "view/box/BoxComponent.h"
#include "view/box/AutoCompletionComponent.h"
#include "view/box/TextfieldComponent.h"
#include "zek/zek_jpatcher_api.h"

#include "graphics/desktop/jdesktop_internal.h"

#include "tests/support/display.h"

#include "tests/support/wm_atoms.h"

using namespace viewtest;
using zek::view::BoxComponent;

extern "C" long patcherview_updatecommand(t_patcherview *x, t_symbol *name);

namespace {

// Googletest sets environments up in the order they were registered, and statics in one source
// file are initialised top to bottom, so the atoms are ready before the view environment starts.
const auto *g_atoms = ::testing::AddGlobalTestEnvironment(new zektest::WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

using zektest::run_loop;
using zektest::wait_for;

// A patcher whose view is shown in a real desktop window. Boxes are added to the patcher first and
// open() is called afterwards; pc and of() are usable from then on.
struct Shown {
  t_object *patcher = test_patcher();
  t_object *view = nullptr;
  zek::view::PatcherComponent *pc = nullptr;
  juce::DocumentWindow window{"text window", juce::Colours::white, juce::DocumentWindow::allButtons, false};
  bool open(int y = 80) {
    view = make_view(patcher);
    juce::Component *c = nullptr;
    object_method(view, S("getcomponent"), &c);
    pc = component(view);
    window.setUsingNativeTitleBar(false);
    // Non-owned, because the component belongs to the view, which frees it; an owning window would
    // delete it a second time.
    window.setContentNonOwned(c, false);
    window.setBounds(80, y, 420, 260);
    window.addToDesktop();
    window.setVisible(true);
    // The native window appears asynchronously, so focus is requested after the peer exists and
    // the patcher component is showing. A false result means that the window never got that far or
    // did not get the focus.
    if (!wait_for([&] { return window.getPeer() && pc->isShowing(); })) return false;
    return zektest::show_and_focus(&window);
  }
  ~Shown() {
    // The window lets go of the component before the view that owns it is freed, and the patcher
    // goes last. The window member itself is destroyed after this body, by which time it refers to
    // nothing.
    window.clearContentComponent();
    window.removeFromDesktop();
    if (view) object_free(view);
    object_free(patcher);
  }
  BoxComponent *of(t_object *box) { return dynamic_cast<BoxComponent *>(pc->boxComponentFromBox(box)); }
};

using zektest::ink_bounds;

}  // namespace

TEST(TextEditWindow, ClickTypeReturn) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  tb_class();
  Shown s;
  t_object *box = class_box(s.patcher, "tftextbox", "", 40, 40, 120, 22);
  object_attr_setchar(jbox_get_textfield(box), S("wantsreturn"), 0);
  ASSERT_TRUE(s.open());
  BoxComponent *bc = s.of(box);
  ASSERT_TRUE(bc);
  log().clear();
  juce::Point<int> at = bc->getTextfieldComponent()->getScreenBounds().getCentre();
  ASSERT_TRUE(zektest::click_at(at));
  ASSERT_TRUE(wait_for([&] { return bc->isEditing(); })) << "a click on the text starts editing";
  ASSERT_TRUE(zektest::type_text("ab"));
  // Keys typed through the X server arrive later through the event loop, so the test waits for
  // both "settext" entries before taking the picture.
  ASSERT_TRUE(wait_for([&] { return log().size() >= 2; }));

  auto *tfc = bc->getTextfieldComponent();
  // A visible caret would count as ink and push the measured right edge past the text.
  tfc->getTextEditor()->setCaretVisible(false);
  // Taken while the editor draws the text; the second picture, after Return, shows the same
  // component painting the text itself. Comparing their ink catches text that jumps when an edit
  // opens or closes.
  juce::Image edited = tfc->createComponentSnapshot(tfc->getLocalBounds());

  ASSERT_TRUE(zektest::key("Return"));
  ASSERT_TRUE(wait_for([&] { return !bc->isEditing(); }));
  EXPECT_EQ(log(), (std::vector<std::string>{"settext a", "settext ab", "enter"}));

  juce::Image painted = tfc->createComponentSnapshot(tfc->getLocalBounds());
  juce::Rectangle<int> a = ink_bounds(edited), b = ink_bounds(painted);
  // Two empty rectangles would agree on all four edges, so missing text has to be ruled out before
  // comparing.
  ASSERT_FALSE(a.isEmpty());
  ASSERT_FALSE(b.isEmpty());
  EXPECT_LE(std::abs(a.getX() - b.getX()), 1) << a.toString() << " / " << b.toString();
  EXPECT_LE(std::abs(a.getY() - b.getY()), 1) << a.toString() << " / " << b.toString();
  EXPECT_LE(std::abs(a.getRight() - b.getRight()), 1) << a.toString() << " / " << b.toString();
  EXPECT_LE(std::abs(a.getBottom() - b.getBottom()), 1) << a.toString() << " / " << b.toString();
}

namespace {
// Does nothing: the command test asks whether the box's class has the method, not what it does.
void b_method(t_object *) {}
t_class *focus_class(const char *name, bool methods) {
  t_class *c = testbox_class(name, 0);
  if (methods)
    for (const char *m : {"bcut", "bcopy", "bpaste", "bclear"}) class_addmethod(c, (method)b_method, m, 0);
  return c;
}
}  // namespace

TEST(TextEditWindow, CommandsForAFocusedBox) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  focus_class("focusb", true);
  focus_class("focusplain", false);
  Shown s;
  t_object *with = class_box(s.patcher, "focusb", "", 20, 20, 40, 40);
  t_object *without = class_box(s.patcher, "focusplain", "", 100, 20, 40, 40);
  ASSERT_TRUE(s.open());
  auto *v = (t_patcherview *)s.view;
  struct Case {
    const char *command;
    long with, without;
  };
  // The columns are command, answer with the methods, answer without. "copycompressed" and "dup"
  // are 0 in both, since none of the four methods stands for them.
  const Case cases[] = {{"cut", 1, 0},  {"copy", 1, 0}, {"copycompressed", 0, 0},
                        {"paste", 1, 0}, {"clr", 1, 0},  {"dup", 0, 0}};
  // The answers must be the same for both clipboards: unlike an open text editor, a focused box
  // with "bpaste" accepts paste even when the clipboard holds patcher data.
  for (const char *clip : {"words", "{\"boxes\":[]}"}) {
    jpatchercontroller_memoryclipboard_settext(clip);
    for (auto [box, which] : {std::pair{with, 0}, std::pair{without, 1}}) {
      BoxComponent *bc = s.of(box);
      bc->setWantsKeyboardFocus(true);
      bc->grabKeyboardFocus();
      // The answer depends on which box has the focus, so asking before the view reports this one
      // would test the previous box.
      ASSERT_TRUE(wait_for([&] { return s.pc->getFocusedChildBoxComponent() == bc; }));
      for (const Case &c : cases)
        EXPECT_EQ(patcherview_updatecommand(v, S(c.command)), which ? c.without : c.with)
            << c.command << (which ? " without" : " with") << " the box's methods, clipboard " << clip;
    }
  }
}

TEST(TextEditWindow, CompletionListStaysOnScreen) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  tb_class();
  names() = {"ab1", "ab2", "ab3", "ab4", "ab5", "ab6", "ab7", "ab8"};
  int bottom = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getBottom();
  // The second position puts the 260 high window 60 pixels past the bottom of the usable area,
  // leaving too little room under the editor for a seven-row list.
  for (int y : {80, bottom - 200}) {
    Shown s;
    t_object *box = class_box(s.patcher, "tftextbox", "", 40, 100, 120, 22);
    ASSERT_TRUE(s.open(y));
    BoxComponent *bc = s.of(box);
    bc->beginEdit(nullptr);
    auto *tfc = bc->getTextfieldComponent();
    press(tfc->getTextEditor(), 'a');
    auto *list = tfc->getAutoCompletion();
    ASSERT_TRUE(list && list->listBoxVisible());
    // The list is a desktop window of its own, so the edges of the patcher window do not clip it
    // and the screen is what limits it.
    EXPECT_TRUE(list->isOnDesktop());
    juce::Rectangle<int> editor = tfc->getTextEditor()->getScreenBounds();
    juce::Rectangle<int> at = list->getScreenBounds();
    EXPECT_LE(at.getBottom(), bottom) << "on screen at window y " << y;
    // Below is the normal place, with a gap of 4 pixels. In the other position the list must end
    // at or above the editor's top edge, so it does not cover the text being typed.
    if (y == 80) EXPECT_EQ(at.getY(), editor.getBottom() + 4) << "under the editor";
    else EXPECT_LE(at.getBottom(), editor.getY()) << "above the editor near the screen's foot";
    bc->endEdit();
  }
}

namespace {
/* A box that starts its edit from a typed digit as a number box does:
   through the view's "insertboxtext". */
long digit_key(t_object *x, t_object *view, long, long, long c) {
  if (c < '0' || c > '9') return 0;
  char one[2] = {(char)c, 0};
  object_method(view, S("insertboxtext"), x, one);
  return 1;
}
// The flag keeps a second call from registering the class again. The "settext" and "enter"
// handlers are the shared text box ones, so this box writes to the same log.
void digitbox_class() {
  static bool done = false;
  if (done) return;
  done = true;
  t_class *c = testbox_class("tfdigitbox", JBOX_TEXTFIELD | JBOX_HILITE);
  class_addmethod(c, (method)tb_settext, "settext", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)tb_enter, "enter", 0);
  class_addmethod(c, (method)digit_key, "key", ATOM_UNTYPED, 0);
}

/* the bounding box of the dark pixels on screen under c, or of the dark
   opaque ones in a picture of c */
juce::Rectangle<int> screen_ink(juce::Component *c) { return ink_bounds(zektest::screen_image_of(c)); }
// The snapshot is drawn over white so that its transparent pixels cannot be mistaken for dark
// ones. The inner block ends the Graphics object before the pixels are read.
juce::Rectangle<int> picture_ink(juce::Component *c) {
  juce::Image im(juce::Image::RGB, c->getWidth(), c->getHeight(), false);
  im.clear(im.getBounds(), juce::Colours::white);
  {
    juce::Graphics g(im);
    g.drawImageAt(c->createComponentSnapshot(c->getLocalBounds()), 0, 0);
  }
  return ink_bounds(im);
}
// Edges may differ by one pixel. An empty first rectangle fails outright, so a screen with nothing
// drawn yet does not match; callers therefore pass the screen's ink first.
bool same_ink(const juce::Rectangle<int> &a, const juce::Rectangle<int> &b) {
  return !a.isEmpty() && std::abs(a.getX() - b.getX()) <= 1 && std::abs(a.getY() - b.getY()) <= 1 &&
         std::abs(a.getRight() - b.getRight()) <= 1 && std::abs(a.getBottom() - b.getBottom()) <= 1;
}
}  // namespace

/* Each key typed into an open editor reaches the screen by itself: no
   pointer move, no caret blink (the caret is hidden) brings it there. */
TEST(TextEditWindow, EachTypedDigitShowsWithoutAnotherEvent) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  digitbox_class();
  Shown s;
  t_object *box = class_box(s.patcher, "tfdigitbox", "", 40, 40, 120, 22);
  /* as a number box's: neither the focus nor a click opens the editor */
  object_attr_setchar(jbox_get_textfield(box), S("noactivate"), 1);
  // With this and "noactivate", the click below can give the box the focus without opening the
  // editor, so the digit is what starts the edit.
  object_attr_setchar(jbox_get_textfield(box), S("editonclick"), 0);
  object_attr_setchar(jbox_get_textfield(box), S("wantsreturn"), 0);
  object_attr_setchar(s.patcher, S("locked"), 1);
  ASSERT_TRUE(s.open());
  BoxComponent *bc = s.of(box);
  ASSERT_TRUE(bc);
  juce::Point<int> at = bc->getScreenBounds().getCentre();
  ASSERT_TRUE(zektest::click_at(at));
  ASSERT_TRUE(wait_for([&] { return s.pc->getFocusedChildBoxComponent() == bc; })) << "a click gives the box the focus";
  /* the pointer in the window (where the keys go) but off the box, and
     still from here on */
  juce::Point<int> rest = s.pc->getScreenBounds().getBottomRight() - juce::Point<int>(30, 30);
  ASSERT_TRUE(zektest::move_to(rest));
  // Gives late events from the click and the pointer move time to arrive, so the check that
  // follows would notice an editor opened by either.
  run_loop(200);
  ASSERT_FALSE(bc->isEditing());
  log().clear();
  ASSERT_TRUE(zektest::key("4"));
  ASSERT_TRUE(wait_for([&] { return bc->isEditing(); })) << "the digit opens the editor";
  auto *tfc = bc->getTextfieldComponent();
  // Hidden so that a blink cannot repaint the field and bring a missing digit to the screen with
  // it, and so that the caret adds no ink.
  tfc->getTextEditor()->setCaretVisible(false);
  juce::Rectangle<int> one;
  // The expected picture is taken again at each try, as the field may still be settling. The last
  // one stays in "one" as the measure for the second digit.
  ASSERT_TRUE(wait_for([&] {
    one = picture_ink(tfc);
    return same_ink(screen_ink(tfc), one);
  })) << "the first digit on screen: " << screen_ink(tfc).toString() << " for " << one.toString();

  ASSERT_TRUE(zektest::key("7"));
  // The editor is looked up at each try and may be null if the edit closed meanwhile; the test
  // then fails with a message instead of crashing.
  ASSERT_TRUE(wait_for([&] { return tfc->getTextEditor() && tfc->getTextEditor()->getText() == "47"; }))
      << (tfc->getTextEditor() ? tfc->getTextEditor()->getText() : juce::String("no editor")) << " focus "
      << (juce::Component::getCurrentlyFocusedComponent() ? juce::Component::getCurrentlyFocusedComponent()->getName() : "none");
  juce::Rectangle<int> two = picture_ink(tfc);
  // Needed for the next check to mean anything: with a one-pixel tolerance, a screen still showing
  // just "4" would pass as "47" if the two pictures were about equally wide.
  ASSERT_GT(two.getWidth(), one.getWidth() + 3) << "the second digit widens the text";
  EXPECT_TRUE(wait_for([&] { return same_ink(screen_ink(tfc), two); }, 4000))
      << "the second digit reaches the screen while nothing else happens: " << screen_ink(tfc).toString() << " for "
      << two.toString();
  /* the blinking caret, right of the text, comes and goes on screen */
  tfc->getTextEditor()->setCaretVisible(true);
  // More than one pixel past the text is beyond what same_ink allows, so the caret shown and the
  // caret hidden cannot both satisfy the same check.
  EXPECT_TRUE(wait_for([&] { return screen_ink(tfc).getRight() > two.getRight() + 1; }, 4000)) << "the caret shows";
  EXPECT_TRUE(wait_for([&] { return same_ink(screen_ink(tfc), two); }, 4000)) << "the caret blinks off";
  ASSERT_TRUE(zektest::key("Return"));
  ASSERT_TRUE(wait_for([&] { return !bc->isEditing(); }));
  EXPECT_EQ(log().back(), "enter");
}
