/* In-place editing without a display: the key rules, what reaches the box
   while typing and at the end, an object box following its text and
   entered as one undoable step, the completion list on a fixture source,
   and the view's command tests while a box is edited. */
#include "kernel/objects/live_objects.h"
#include "tests/support/box_fixture.h"
#include "tests/view/textbox_fixture.h"
#include "tests/view/view_fixture.h"
#include "view/box/AutoCompletionComponent.h"
#include "view/box/BoxComponent.h"
#include "view/box/TextfieldComponent.h"
#include "view/box/textfield.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_preferences.h"

using namespace viewtest;
using zek::view::AutoCompletionComponent;
using zek::view::BoxComponent;
using zek::view::TextfieldComponent;
using zek::view::TextfieldTextEditor;

// Declared by hand so the tests can ask a view directly whether a command is enabled. C linkage
// keeps parameter types out of the symbol, so the linker will not catch a signature that drifts
// from the definition.
extern "C" long patcherview_updatecommand(t_patcherview *x, t_symbol *name);

namespace {

// Runs during static initialisation, before any test. Googletest takes ownership of the
// environment, so g_env must not be deleted; the variable just gives the call a place to run.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

// One patcher, one box and one view that is not put in a window. The accessors look the component
// up again at each call instead of keeping it, because entering text can re-make a "newobj" box
// and replace its component.
struct Edit {
  t_object *patcher = test_patcher();
  t_object *view = nullptr;
  zek::view::PatcherComponent *pc = nullptr;
  t_object *box = nullptr;
  // The box is made before the view. The log is cleared last, so that what a test compares holds
  // nothing left by the set-up or by an earlier test.
  explicit Edit(const char *cls = "tftextbox", const char *text = "") {
    tb_class();
    box = class_box(patcher, cls, text, 20, 20, 80, 22);
    view = make_view(patcher);
    pc = component(view);
    pc->setSize(600, 400);
    log().clear();
  }
  // The view goes before the patcher it shows. A test that frees the view itself must set view to
  // null, or it would be freed twice.
  ~Edit() {
    if (view) object_free(view);
    object_free(patcher);
  }
  BoxComponent *bc() { return dynamic_cast<BoxComponent *>(pc->boxComponentFromBox(box)); }
  t_textfield *tf() { return (t_textfield *)jbox_get_textfield(box); }
  // Null when the box has no component, no text field component or no open editor, so helpers
  // built on it can be called after an edit has ended.
  TextfieldTextEditor *editor() {
    return bc() && bc()->getTextfieldComponent() ? bc()->getTextfieldComponent()->getTextEditor() : nullptr;
  }
  // Calls the editor's key handler directly, so no focus or window is needed. With no editor open
  // the key is dropped and the result is false; it does not fail the test by itself.
  bool key(int code, juce::ModifierKeys m = {}, juce::juce_wchar ch = 0) {
    return editor() && editor()->keyPressed(juce::KeyPress(code, m, ch));
  }
  // Sends one key press a byte, with the byte as both key code and character, so s has to be plain
  // ASCII. A tab gets JUCE's tab key code but keeps '\t' as its character.
  void type(const char *s) {
    for (; *s; s++) key(*s == '\t' ? (int)juce::KeyPress::tabKey : (int)*s, {}, (juce::juce_wchar)*s);
  }
  AutoCompletionComponent *list() {
    return bc() && bc()->getTextfieldComponent() ? bc()->getTextfieldComponent()->getAutoCompletion() : nullptr;
  }
};

const juce::ModifierKeys SHIFT(juce::ModifierKeys::shiftModifier);

}  // namespace

TEST(InPlaceEdit, TypingSetsTextPerKeyAndReturnEnters) {
  Edit e;
  // With wantsreturn off, a plain Return ends the edit; with it on, the Return below would be
  // typed into the text and "enter" would not be logged.
  object_attr_setchar(e.tf(), S("wantsreturn"), 0);
  ASSERT_TRUE(e.bc()->beginEdit(nullptr));
  ASSERT_TRUE(e.bc()->isEditing());
  EXPECT_EQ(e.pc->getCurrentEditBox(), e.bc());
  EXPECT_EQ(object_attr_getchar(e.tf(), S("isediting")), 1);
  e.type("ab");
  e.key(juce::KeyPress::returnKey);
  // Each key sends the whole text so far, not the new letter: "a", then "ab". The vector
  // comparison also fixes the order and rules out extra messages.
  EXPECT_EQ(log(), (std::vector<std::string>{"settext a", "settext ab", "enter"}));
  EXPECT_FALSE(e.bc()->isEditing());
  EXPECT_EQ(e.pc->getCurrentEditBox(), nullptr);
  EXPECT_EQ(object_attr_getchar(e.tf(), S("isediting")), 0);
}

TEST(InPlaceEdit, ReturnAndTabRules) {
  struct Case {
    char wantsreturn, wantstab;
    int code;
    bool shift;
    bool ends;
  };
  // Columns: wantsreturn, wantstab, key, Shift, whether the edit ends. Shift reverses the Return
  // rule: {1, 0, Return, no Shift} types the key and the same with Shift ends the edit, while with
  // wantsreturn 0 it is the other way round. Tab ends the edit unless wantstab is 1.
  const Case cases[] = {
      {1, 0, juce::KeyPress::returnKey, false, false}, {1, 0, juce::KeyPress::returnKey, true, true},
      {0, 0, juce::KeyPress::returnKey, true, false},  {0, 0, juce::KeyPress::returnKey, false, true},
      {1, 0, juce::KeyPress::tabKey, false, true},     {1, 1, juce::KeyPress::tabKey, false, false},
  };
  for (const Case &c : cases) {
    // A new box for each row, since an ended edit or an attribute set by one row would otherwise
    // carry over into the next.
    Edit e;
    object_attr_setchar(e.tf(), S("wantsreturn"), c.wantsreturn);
    object_attr_setchar(e.tf(), S("wantstab"), c.wantstab);
    e.bc()->beginEdit(nullptr);
    e.type("x");
    e.key(c.code, c.shift ? SHIFT : juce::ModifierKeys(), c.code == juce::KeyPress::tabKey ? '\t' : 0);
    std::string what = std::to_string(c.wantsreturn) + std::to_string(c.wantstab) + " " + std::to_string(c.code) +
                       (c.shift ? " shift" : "");
    EXPECT_EQ(!e.bc()->isEditing(), c.ends) << what;
    if (!c.ends) {
      std::string text = e.editor()->getText().toStdString();
      // "x" plus the one character from the tested key makes 2; a key that was swallowed would
      // leave 1.
      EXPECT_EQ(text.size(), 2u) << what << ": the key is typed";
    }
  }
}

TEST(InPlaceEdit, UnchangedEditSendsNothing) {
  Edit e("tftextbox", "same");
  e.bc()->beginEdit(nullptr);
  e.bc()->endEdit();
  EXPECT_TRUE(log().empty());
  Edit o("newobj", "metro 100");
  t_jpatchercontroller *c = (t_jpatchercontroller *)jpatcher_get_controller(o.patcher);
  ASSERT_NE(c, nullptr);
  // The undo count is compared with its value before the edit, not with zero, as making the box
  // may itself have left steps on the stack.
  long before = linklist_getsize(c->undo->undostack->commands);
  o.bc()->beginEdit(nullptr);
  o.bc()->endEdit();
  EXPECT_EQ(linklist_getsize(c->undo->undostack->commands), before) << "no undo step";
}

TEST(InPlaceEdit, ObjectBoxEnteredOnceAsOneStep) {
  Edit o("newobj", "metro 100");
  /* the re-made object may take the freed one's address: its serial tells */
  zek::LiveRef first;
  first.set(jbox_get_object(o.box));
  t_jpatchercontroller *c = (t_jpatchercontroller *)jpatcher_get_controller(o.patcher);
  long before = linklist_getsize(c->undo->undostack->commands);
  o.bc()->beginEdit(nullptr);
  // Selecting everything makes the first typed letter replace "metro 100"; without it the new text
  // would be added to the old.
  o.editor()->selectAll();
  o.type("metro 250");
  o.key(juce::KeyPress::returnKey);
  // The view may have no component for the old box any more, so a null bc() counts as not editing
  // too.
  EXPECT_FALSE(o.bc() && o.bc()->isEditing());
  EXPECT_EQ(linklist_getsize(c->undo->undostack->commands), before + 1) << "one undoable step";
  // Fetched from the patcher again because o.box was taken before the text was entered and may no
  // longer be the patcher's box.
  t_object *box = jpatcher_get_firstobject(o.patcher);
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ((const char *)object_method(jbox_get_textfield(box), S("getptr")), "metro 250");
  EXPECT_EQ(first.get(), nullptr) << "re-made from the text";
  EXPECT_NE(jbox_get_object(box), nullptr);
  EXPECT_EQ(o.pc->getCurrentEditBox(), nullptr);
}

TEST(InPlaceEdit, ObjectBoxFollowsItsText) {
  preferences_setlong("autofixwidth", 1);
  Edit o("newobj", "t");
  t_rect r0;
  jbox_get_patching_rect(o.box, &r0);
  o.bc()->beginEdit(nullptr);
  o.editor()->moveCaretToEnd(false);
  // Many one-letter words, so the line is long but has a place to break at nearly every character.
  o.type(" b b b b b b b b b b b b b b b b b b b b b b b b");
  t_rect r1;
  jbox_get_patching_rect(o.box, &r1);
  ASSERT_EQ(preferences_getlong("autofixwidth"), 1);
  {
    EXPECT_GT(r1.width, r0.width) << "widened to the text";
    EXPECT_LE(r1.width, 600 + 3);
  }
  o.key(juce::KeyPress::returnKey);
  /* the text entered makes the box again: the old one is gone */
  o.box = jpatcher_get_firstobject(o.patcher);
  ASSERT_NE(o.bc(), nullptr);
  o.bc()->beginEdit(nullptr);
  o.editor()->moveCaretToEnd(false);
  // Switched off on this text field while its editor is already open; the preference stays on, so
  // what is tested is that the attribute alone stops the widening.
  object_attr_setchar(o.tf(), S("autofixwidth"), 0);
  // The starting rectangle is read after the edit has begun, so a size change caused by opening
  // the editor is not taken for one caused by typing.
  jbox_get_patching_rect(o.box, &r0);
  o.type(" and still more words that cannot fit on one line at all");
  t_rect r2;
  jbox_get_patching_rect(o.box, &r2);
  EXPECT_LT(r2.width, r0.width + 10) << "no following the text's width without the attribute";
  EXPECT_GT(r2.height, r0.height) << "the height follows the text";
  o.bc()->endEdit();
}

TEST(InPlaceEdit, TextOperationsForThePatcherComponent) {
  Edit e("tftextbox", "hello world");
  e.bc()->beginEdit(nullptr);
  // Character 6 of "hello world" is the 'w', so 6 to the end selects "world" and leaves "hello "
  // with its space after the cut.
  e.bc()->setTextHighlightedRegion(6, -1);
  EXPECT_EQ(e.editor()->getHighlightedText().toStdString(), "world") << "a negative length runs to the end";
  EXPECT_TRUE(e.bc()->canCutOrCopyTextEditing());
  e.bc()->menu_cut();
  EXPECT_EQ(e.editor()->getText().toStdString(), "hello ");
  e.bc()->setTextCaretPosition(0);
  e.bc()->menu_paste();
  EXPECT_EQ(e.editor()->getText().toStdString(), "worldhello ") << "pasted from our clipboard";
  EXPECT_TRUE(std::find(log().begin(), log().end(), "textchangedfrommenu") != log().end());
  // Despite its name, insertText replaces the whole text: "worldhello " becomes "fresh", with
  // nothing selected afterwards, which is why copying is refused next.
  e.bc()->insertText("fresh");
  EXPECT_EQ(e.editor()->getText().toStdString(), "fresh");
  EXPECT_FALSE(e.bc()->canCutOrCopyTextEditing());
  // Selects the 'f' alone, so clearing leaves "resh".
  e.bc()->setTextHighlightedRegion(0, 1);
  e.bc()->menu_clear();
  EXPECT_EQ(e.editor()->getText().toStdString(), "resh");
}

TEST(InPlaceEdit, CommandsWhileEditing) {
  Edit e("tftextbox", "hello");
  auto *v = (t_patcherview *)e.view;
  auto enabled = [&](const char *c) { return patcherview_updatecommand(v, S(c)); };
  for (const char *c : {"cut", "copy", "copycompressed", "paste", "clr", "dup"})
    EXPECT_EQ(enabled(c), 0) << c << " with nothing edited or focused";
  e.bc()->beginEdit(nullptr);
  // An empty selection: cut has nothing to take, while clear and duplicate stay enabled because
  // they do not depend on one here.
  e.bc()->setTextHighlightedRegion(0, 0);
  jpatchercontroller_memoryclipboard_settext("words");
  EXPECT_EQ(enabled("cut"), 0);
  EXPECT_EQ(enabled("clr"), 1);
  EXPECT_EQ(enabled("dup"), 1);
  EXPECT_EQ(enabled("paste"), 1) << "plain text";
  e.bc()->setTextHighlightedRegion(0, -1);
  for (const char *c : {"cut", "copy", "copycompressed"}) EXPECT_EQ(enabled(c), 1) << c;
  // The test looks at what the clipboard text is, not just whether there is some: "words" enabled
  // paste above, JSON with a "boxes" key disables it.
  jpatchercontroller_memoryclipboard_settext("{\"boxes\":[]}");
  EXPECT_EQ(enabled("paste"), 0) << "patcher data is not pasted into text";
  // Copying replaces the JSON with the selected text, so the clipboard check cannot pass on what
  // was there before.
  e.bc()->menu_copy();
  EXPECT_STREQ(jpatchercontroller_memoryclipboard_gettext(), "hello");
  e.bc()->endEdit();
}

TEST(Completion, OffersNamesAndSelectsTheRest) {
  names() = {"message", "metro", "mtof"};
  Edit e;
  e.bc()->beginEdit(nullptr);
  ASSERT_NE(e.list(), nullptr);
  // "me" matches "message" and "metro" but not "mtof", hence 2. The first match is filled in and
  // its untyped part, "ssage", is selected so that further typing overwrites it.
  e.type("me");
  ASSERT_TRUE(e.list()->listBoxVisible());
  EXPECT_EQ(e.list()->getCount(), 2);
  EXPECT_EQ(e.editor()->getText().toStdString(), "message");
  EXPECT_EQ(e.editor()->getHighlightedText().toStdString(), "ssage");
  e.type("t");
  EXPECT_EQ(e.editor()->getText().toStdString(), "metro") << "the next letter replaces the selection";
  EXPECT_EQ(e.list()->getCount(), 1);
  // With one name left there is nowhere to move, so Down must keep "metro".
  e.key(juce::KeyPress::downKey);
  EXPECT_EQ(e.editor()->getText().toStdString(), "metro");
  e.key(juce::KeyPress::spaceKey, {}, ' ');
  EXPECT_EQ(e.editor()->getText().toStdString(), "metro ") << "space accepts the name";
  EXPECT_FALSE(e.list()->listBoxVisible());
  e.bc()->endEdit();
}

TEST(Completion, SevenRowsArrowsAndBackspace) {
  names() = {"ab1", "ab2", "ab3", "ab4", "ab5", "ab6", "ab7", "ab8"};
  Edit e;
  e.bc()->beginEdit(nullptr);
  e.type("a");
  ASSERT_TRUE(e.list()->listBoxVisible());
  EXPECT_EQ(e.list()->getCount(), 8);
  // Eight names match but the height stops at seven rows, plus two pixels.
  EXPECT_EQ(e.list()->getHeight(), 7 * e.list()->getRowHeight() + 2);
  EXPECT_EQ(e.list()->getWidth(), 200);
  // The list starts on "ab1", so two steps down give "ab3" and one step up gives "ab2".
  e.key(juce::KeyPress::downKey);
  e.key(juce::KeyPress::downKey);
  EXPECT_EQ(e.editor()->getText().toStdString(), "ab3");
  e.key(juce::KeyPress::upKey);
  EXPECT_EQ(e.editor()->getText().toStdString(), "ab2");
  e.key(juce::KeyPress::backspaceKey);
  EXPECT_FALSE(e.list()->listBoxVisible());
  e.key(juce::KeyPress::rightKey);
  EXPECT_FALSE(e.list()->listBoxVisible()) << "arrows do not query";
  e.type("b");
  EXPECT_TRUE(e.list()->listBoxVisible()) << "without polite mode the next key queries again";
  e.bc()->endEdit();

  preferences_setlong("politeautocompletion", 1);
  Edit p;
  p.bc()->beginEdit(nullptr);
  p.type("a");
  p.key(juce::KeyPress::backspaceKey);
  p.type("a");
  EXPECT_FALSE(p.list()->listBoxVisible()) << "polite mode stays closed after Backspace";
  p.bc()->endEdit();
  // Preferences outlive the test, so polite mode is turned off again; otherwise a later completion
  // test that types after Backspace would find its list closed.
  preferences_setlong("politeautocompletion", 0);
}

TEST(Completion, ANameAloneAndComplete) {
  names() = {"ab"};
  Edit e;
  e.bc()->beginEdit(nullptr);
  e.type("ab");
  EXPECT_EQ(e.editor()->getText().toStdString(), "ab");
  EXPECT_FALSE(e.list()->listBoxVisible()) << "the whole name typed closes a list of one";
  e.bc()->endEdit();
}

namespace {
/* an owner that answers "updatecommand" and handles "clr" */
struct CmdOwner {
  // Must stay the first member: the object system treats a CmdOwner pointer as a t_object pointer.
  t_object ob;
  long handled, answer, clrresult, clrcalls;
};
// The result and the handled flag travel separately, so an owner can answer 0 and still claim the
// command, or answer 1 without claiming it.
long co_update(CmdOwner *x, t_symbol *, long *handled) {
  *handled = x->handled;
  return x->answer;
}
// Registered with ATOM_VARIABLE_RESULT, so the answer goes back through rv; the function's own
// return value is not the result the caller gets.
long co_clr(CmdOwner *x, t_symbol *, long, t_atom *, t_atom *rv) {
  x->clrcalls++;
  atom_setlong(rv, x->clrresult);
  return 0;
}
// The static initialiser registers the class on the first call and later calls reuse it.
CmdOwner *cmd_owner() {
  static t_class *c = [] {
    t_class *k = class_new("viewtestcmdowner", nullptr, nullptr, sizeof(CmdOwner), nullptr, 0);
    class_addmethod(k, (method)co_update, "updatecommand", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)co_clr, "clr", ATOM_VARIABLE_RESULT, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  CmdOwner *x = (CmdOwner *)object_alloc(c);
  x->handled = x->answer = x->clrresult = x->clrcalls = 0;
  return x;
}
}  // namespace

TEST(ViewCommands, OwnerFirst) {
  Edit e;
  auto *v = (t_patcherview *)e.view;
  CmdOwner *o = cmd_owner();
  v->owner = (t_object *)o;
  o->answer = 1;
  EXPECT_EQ(patcherview_updatecommand(v, S("dup")), 0) << "an answer without the handled flag is ignored";
  o->handled = 1;
  EXPECT_EQ(patcherview_updatecommand(v, S("dup")), 1) << "the handled flag overrides the view's test";
  o->handled = 0;
  t_atom rv;
  // 77 is expected by none of the checks, so a value left over in rv could not pass for 5 or 0.
  atom_setlong(&rv, 77);
  o->clrresult = 5;
  EXPECT_EQ(object_method_typed(e.view, S("clr"), 0, nullptr, &rv), 5);
  EXPECT_EQ(o->clrcalls, 1);
  o->clrresult = 0;
  /* a zero answer leaves the command to the view, whose action answers 0 */
  EXPECT_EQ(object_method_typed(e.view, S("clr"), 0, nullptr, &rv), 0);
  EXPECT_EQ(o->clrcalls, 2);
  /* neither a method nor a command: nothing happens, 0 */
  EXPECT_EQ(object_method_typed(e.view, S("frobnicate"), 0, nullptr, &rv), 0);
  // Detached before it is freed, because the view lives until the end of the test and would
  // otherwise be left holding a dead owner.
  v->owner = nullptr;
  object_free(o);
}

TEST(InPlaceEdit, FreeingTheViewEntersTheTextFirst) {
  Edit o("newobj", "metro 100");
  zek::LiveRef first;
  first.set(jbox_get_object(o.box));
  o.bc()->beginEdit(nullptr);
  o.editor()->selectAll();
  o.type("metro 300");
  /* entering re-makes the box, which notifies every view of the patcher */
  object_free(o.view);
  // Tells Edit's destructor that the view is already gone.
  o.view = nullptr;
  t_object *box = jpatcher_get_firstobject(o.patcher);
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ((const char *)object_method(jbox_get_textfield(box), S("getptr")), "metro 300");
  EXPECT_EQ(first.get(), nullptr) << "the typed text was entered";
  EXPECT_NE(jbox_get_object(box), nullptr);
  EXPECT_EQ(object_attr_getchar(jbox_get_textfield(box), S("isediting")), 0);
}

TEST(InPlaceEdit, ABoxRightOfTheVisibleAreaKeepsItsWidth) {
  preferences_setlong("autofixwidth", 1);
  Edit o("newobj", "t");
  /* min(600, visible right - x - 5) is negative out here */
  t_rect r = {900, 20, 60, 22};
  jbox_set_patching_rect(o.box, &r);
  o.bc()->beginEdit(nullptr);
  o.editor()->moveCaretToEnd(false);
  // Completes the "t" already in the box to "toggle", a single word with no space to break at.
  o.type("oggle");
  t_rect after;
  jbox_get_patching_rect(o.box, &after);
  EXPECT_GE(after.width, 60);
  // The box starts 22 high, so two lines at that height would exceed 40. The limit leaves room for
  // a small adjustment but not for wrapping.
  EXPECT_LT(after.height, 40) << "one line, not one letter a line";
  o.bc()->endEdit();
}
