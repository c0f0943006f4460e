/* The text dialog and the box editor under an X server, each ended by
   keys sent from inside its modal loop: results and texts, the editor's
   place beside a box and on the display, the return-ends flag, following
   the patcher window, and a box the view does not show; and the modeless
   progress window's Cancel button. */
#include <functional>

#include "view/window/ModalEditorWindow.h"
#include "dialogs/ModelessProgressDialog.h"
#include "tests/support/message_loop.h"
#include "tests/view/view_fixture.h"
#include "zek/zek_jdialog.h"

using namespace viewtest;

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

/* runs step on the modal component once the dialog's loop has shown it;
   deletes itself after the step or after eight seconds */
struct WhenModal : juce::Timer {
  std::function<void(juce::Component *)> step;
  int tries = 0;
  explicit WhenModal(std::function<void(juce::Component *)> f) : step(std::move(f)) { startTimer(20); }
  void timerCallback() override {
    juce::Component *m = juce::Component::getCurrentlyModalComponent();
    if (m && m->isShowing()) {
      stopTimer();
      step(m);
      delete this;
    } else if (++tries > 400) {
      delete this;
    }
  }
};
void when_modal(std::function<void(juce::Component *)> step) { new WhenModal(std::move(step)); }

juce::TextEditor *editor_in(juce::Component *c) {
  for (juce::Component *k : c->getChildren()) {
    if (auto *e = dynamic_cast<juce::TextEditor *>(k)) return e;
    if (auto *e = editor_in(k)) return e;
  }
  return nullptr;
}

void press(juce::Component *c, int key) { c->keyPressed(juce::KeyPress(key)); }

TEST(TextDialog, CancelReturnEmptyAndASecondCall) {
  char *out = (char *)1;
  when_modal([](juce::Component *m) { press(m, juce::KeyPress::escapeKey); });
  EXPECT_EQ(jdialog_showtext("Name?", "untitled", 0, &out), 0);
  EXPECT_EQ(out, nullptr);

  when_modal([](juce::Component *m) {
    auto *e = editor_in(m);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getText(), "untitled");
    e->setText("first");
    press(m, juce::KeyPress::returnKey);
  });
  ASSERT_EQ(jdialog_showtext("Name?", "untitled", 0, &out), 1);
  ASSERT_TRUE(out);
  EXPECT_STREQ(out, "first");

  when_modal([](juce::Component *m) {
    editor_in(m)->setText("");
    press(m, juce::KeyPress::returnKey);
  });
  ASSERT_EQ(jdialog_showtext("Name?", "x", 0, &out), 1);
  // the second call's text replaces the first in the one kept string
  EXPECT_STREQ(out, "");
}

struct ViewWindow {
  t_object *patcher, *view, *box;
  juce::DocumentWindow window{"box editor", juce::Colours::white, juce::DocumentWindow::allButtons, false};
  ViewWindow(int x, int y, double bx = 20, double by = 30) {
    patcher = load_demo();
    box = text_box(patcher, "t b", bx, by);
    view = make_view(patcher);
    juce::Component *c = nullptr;
    object_method(view, S("getcomponent"), &c);
    window.setUsingNativeTitleBar(false);
    window.setContentNonOwned(c, false);
    window.setBounds(x, y, 400, 300);
    window.addToDesktop();
    window.setVisible(true);
  }
  ~ViewWindow() {
    window.clearContentComponent();
    window.removeFromDesktop();
    object_free(view);
    object_free(patcher);
  }
  juce::Component *boxComponent() { return component(view)->boxComponentFromBox(box); }
  bool shown() {
    return zektest::wait_for([&] { return boxComponent() && boxComponent()->isShowing(); }, 3000);
  }
};

TEST(BoxEditor, PlacedBesideTheBoxAndReturnEndsWithTheText) {
  ViewWindow w(100, 100);
  ASSERT_TRUE(w.shown());
  juce::Point<int> at = w.boxComponent()->getScreenPosition();
  char *out = nullptr;
  when_modal([at](juce::Component *m) {
    EXPECT_TRUE(modaleditorwindow_is(m));
    EXPECT_EQ(m->getBounds(), juce::Rectangle<int>(at.x + 25, at.y + 25, 418, 260));
    auto *e = editor_in(m);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getText(), "old");
    e->setText("new text");
    press(e, juce::KeyPress::returnKey);
  });
  EXPECT_EQ(jdialog_boxeditorwindow(w.box, w.view, "Message", "old", 1, &out), 0);
  ASSERT_TRUE(out);
  EXPECT_STREQ(out, "new text");
  sysmem_freeptr(out);
}

TEST(BoxEditor, WithoutTheFlagReturnTypesANewLineAndEscapeCancels) {
  ViewWindow w(100, 100);
  ASSERT_TRUE(w.shown());
  char *out = nullptr;
  std::string typed;
  when_modal([&typed](juce::Component *m) {
    auto *e = editor_in(m);
    ASSERT_TRUE(e);
    e->setCaretPosition(e->getTotalNumChars());
    press(e, juce::KeyPress::returnKey);
    typed = e->getText().toStdString();
    press(e, juce::KeyPress::escapeKey);
  });
  EXPECT_EQ(jdialog_boxeditorwindow(w.box, nullptr, "Message", "a", 0, &out), -1);
  EXPECT_EQ(typed, "a\n");
  EXPECT_EQ(out, nullptr);
}

TEST(BoxEditor, KeptOnTheDisplayAndFollowingTheWindow) {
  t_rect d;
  jmonitor_getdisplayrect_forpoint(0, t_pt{10, 10}, &d);
  ViewWindow w((int)(d.x + d.width) - 300, (int)(d.y + d.height) - 200, 200, 100);
  ASSERT_TRUE(w.shown());
  juce::Rectangle<int> placed, followed;
  juce::Point<int> movedBox;
  when_modal([&](juce::Component *m) {
    placed = m->getBounds();
    w.window.setTopLeftPosition(50, 60);
    juce::Timer::callAfterDelay(200, [&, m] {
      movedBox = w.boxComponent()->getScreenPosition();
      followed = m->getBounds();
      press(juce::Component::getCurrentlyModalComponent(), juce::KeyPress::escapeKey);
      if (auto *e = editor_in(m)) press(e, juce::KeyPress::escapeKey);
    });
  });
  EXPECT_EQ(jdialog_boxeditorwindow(w.box, w.view, "Message", "", 1, nullptr), -1);
  EXPECT_EQ(placed.getRight(), (int)(d.x + d.width));
  EXPECT_EQ(placed.getBottom(), (int)(d.y + d.height));
  EXPECT_EQ(followed.getPosition(), movedBox + juce::Point<int>(25, 25));
}

TEST(BoxEditor, ABoxNotInTheViewAnswersAtOnce) {
  ViewWindow w(100, 100);
  t_object *other = load_demo();
  t_object *stranger = text_box(other, "t b");
  char *out = nullptr;
  EXPECT_EQ(jdialog_boxeditorwindow(stranger, w.view, "Message", "x", 1, &out), -1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(jdialog_boxeditorwindow(nullptr, w.view, "Message", "x", 1, &out), -1);
  object_free(other);
}

TEST(ProgressDialog, CancelCallsBackAndNoCallbackMeansNoButton) {
  int cancelled = 0;
  zek::ModelessProgressDialog with("Working", "Reading files", [&] { cancelled++; });
  with.setVisible(true);
  with.setProgress(0.5);
  with.setMessage("Almost there");
  EXPECT_EQ(with.getX(), zek::ModelessProgressDialog::X);
  ASSERT_NE(with.cancelButton(), nullptr);
  with.cancelButton()->triggerClick();
  zektest::wait_for([&] { return cancelled != 0; }, 500);
  EXPECT_EQ(cancelled, 1);
  zek::ModelessProgressDialog without("Working", "Reading files", nullptr);
  EXPECT_EQ(without.cancelButton(), nullptr);
}

}  // namespace
