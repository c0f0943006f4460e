/* The text dialog and the box editor under an X server, each ended by
   keys that xdotool types into it while its modal loop runs: results and
   texts, the editor's place beside a box and on the display, the
   return-ends flag, following the patcher window, and a box the view does
   not show; and the modeless progress window's Cancel button, clicked. */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "view/window/ModalEditorWindow.h"
#include "dialogs/ModelessProgressDialog.h"
#include "tests/support/display.h"
#include "tests/support/message_loop.h"
#include "tests/support/xdo.h"
#include "tests/view/view_fixture.h"
#include "zek/zek_jdialog.h"

using namespace viewtest;

namespace {

// Each test first arms a callback with when_modal, then makes a dialog call that blocks in its own
// modal loop. The callback runs inside that loop, checks the shown component and starts a script
// of keys; the dialog's answer then gives control back to the test. Arming must therefore come
// before the call, and input_played after it. The running script sits in the shared g_input, which
// input_played joins and empties for the next dialog. The progress window blocks nothing, so its
// test runs the message loop itself.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

/* runs step on the modal component once the dialog's loop has shown it;
   deletes itself after the step or after eight seconds */
struct WhenModal : juce::Timer {
  std::function<void(juce::Component *)> step;
  // Polls so far that found no modal component on screen; they come 20 ms apart, so the 401st ends
  // the wait.
  int tries = 0;
  explicit WhenModal(std::function<void(juce::Component *)> f) : step(std::move(f)) { startTimer(20); }
  void timerCallback() override {
    juce::Component *m = juce::Component::getCurrentlyModalComponent();
    if (m && m->isShowing()) {
      // Stopped before the step runs, so a message loop inside the step cannot enter this callback
      // a second time.
      stopTimer();
      step(m);
      delete this;
    } else if (++tries > 400) {
      delete this;
    }
  }
};
// The object must come from new because it deletes itself. Call this just before the blocking
// dialog call, whose loop drives the timer.
void when_modal(std::function<void(juce::Component *)> step) { new WhenModal(std::move(step)); }

// Depth-first search below c, not counting c itself. Gives the first editor met, or null when
// there is none.
juce::TextEditor *editor_in(juce::Component *c) {
  for (juce::Component *k : c->getChildren()) {
    if (auto *e = dynamic_cast<juce::TextEditor *>(k)) return e;
    if (auto *e = editor_in(k)) return e;
  }
  return nullptr;
}

/* Input for a modal window, played from a thread while its loop runs on
   the main thread; joined once the dialog has answered. */
std::unique_ptr<zektest::XdoScript> g_input;
/* a click into the component (its window takes the keyboard), then steps */
void play_into(juce::Component *c, std::vector<std::string> steps) {
  // Screen coordinates, since xdotool clicks on the display and not in a component.
  juce::Point<int> p = c->getScreenBounds().getCentre();
  std::vector<std::string> all = zektest::click_steps(p);
  all.insert(all.end(), steps.begin(), steps.end());
  g_input = std::make_unique<zektest::XdoScript>(all);
}
/* the steps of the last dialog all ran */
bool input_played() {
  // No script counts as played. The join waits for the last key, so the dialog must have been
  // answered by then.
  int failed = g_input ? g_input->join() : 0;
  g_input.reset();
  return failed == 0;
}

TEST(TextDialog, CancelReturnEmptyAndASecondCall) {
  // A junk value that is not null: the null check after Escape then proves that a cancelled call
  // writes to out. It is never followed.
  char *out = (char *)1;
  when_modal([](juce::Component *m) {
    auto *e = editor_in(m);
    // A failed ASSERT leaves this lambda only; the dialog and the test around it go on.
    ASSERT_TRUE(e);
    play_into(e, {"key Escape"});
  });
  EXPECT_EQ(jdialog_showtext("Name?", "untitled", 0, &out), 0);
  EXPECT_TRUE(input_played());
  EXPECT_EQ(out, nullptr);

  when_modal([](juce::Component *m) {
    auto *e = editor_in(m);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getText(), "untitled");
    // Ctrl+A selects the default text, so typing replaces "untitled" instead of adding to it. The
    // pause comes before Return because Return ends the dialog with whatever has arrived.
    play_into(e, {"key ctrl+a", "type first", "sleep 100", "key Return"});
  });
  ASSERT_EQ(jdialog_showtext("Name?", "untitled", 0, &out), 1);
  EXPECT_TRUE(input_played());
  ASSERT_TRUE(out);
  EXPECT_STREQ(out, "first");

  when_modal([](juce::Component *m) {
    auto *e = editor_in(m);
    ASSERT_TRUE(e);
    // Accepting an empty field still answers 1 and gives an empty string, which tells it from a
    // cancel with its 0 and null.
    play_into(e, {"key ctrl+a", "key BackSpace", "sleep 100", "key Return"});
  });
  ASSERT_EQ(jdialog_showtext("Name?", "x", 0, &out), 1);
  EXPECT_TRUE(input_played());
  // the second call's text replaces the first in the one kept string
  EXPECT_STREQ(out, "");
}

// A patcher with one box "t b", shown through its view in a real window. The window only borrows
// the view's component; the patcher and the view are owned here.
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
  // The window lets go of the view's component before the view is freed, and the view goes before
  // the patcher it was made on.
  ~ViewWindow() {
    window.clearContentComponent();
    window.removeFromDesktop();
    object_free(view);
    object_free(patcher);
  }
  juce::Component *boxComponent() { return component(view)->boxComponentFromBox(box); }
  // The box's component may not exist yet, so the null test comes first on each poll.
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
    // The editor opens 25 pixels right of and below the box's corner: a box at (130, 160) on the
    // screen gives an editor at (155, 185).
    EXPECT_EQ(m->getBounds(), juce::Rectangle<int>(at.x + 25, at.y + 25, 418, 260));
    auto *e = editor_in(m);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getText(), "old");
    play_into(e, {"key ctrl+a", "type 'new text'", "sleep 100", "key Return"});
  });
  // This call answers 0 for accepted and -1 for cancelled, unlike jdialog_showtext with its 1 and
  // 0.
  EXPECT_EQ(jdialog_boxeditorwindow(w.box, w.view, "Message", "old", 1, &out), 0);
  EXPECT_TRUE(input_played());
  ASSERT_TRUE(out);
  EXPECT_STREQ(out, "new text");
  // The text belongs to the caller here, while jdialog_showtext keeps its own string that must not
  // be freed.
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
    // Ctrl+End puts the caret behind the "a", so the new line lands at the end and the text
    // becomes "a\n".
    play_into(e, {"key ctrl+End", "key Return"});
  });
  /* Escape once Return has typed its new line */
  struct Watch : juce::Timer {
    std::string *typed;
    int tries = 0;
    bool sent = false;
    explicit Watch(std::string *t) : typed(t) { startTimer(20); }
    void timerCallback() override {
      auto *m = juce::Component::getCurrentlyModalComponent();
      auto *e = m ? editor_in(m) : nullptr;
      // The new line in the text is the sign that Return has arrived; sent keeps Escape from being
      // played twice.
      if (e && e->getText().contains("\n") && !sent) {
        *typed = e->getText().toStdString();
        sent = true;
        // The first script is joined before its pointer is replaced.
        if (g_input) g_input->join();
        g_input = std::make_unique<zektest::XdoScript>(std::vector<std::string>{"key Escape"});
      }
      // Gives up after 1500 polls of 20 ms, about 30 seconds.
      if (sent || ++tries > 1500) stopTimer();
    }
  } watch(&typed);
  // The view is null here: the editor opens from the box alone.
  EXPECT_EQ(jdialog_boxeditorwindow(w.box, nullptr, "Message", "a", 0, &out), -1);
  EXPECT_TRUE(input_played());
  EXPECT_EQ(typed, "a\n");
  EXPECT_EQ(out, nullptr);
}

TEST(BoxEditor, KeptOnTheDisplayAndFollowingTheWindow) {
  t_rect d;
  jmonitor_getdisplayrect_forpoint(0, t_pt{10, 10}, &d);
  // The window starts 300 pixels from the right edge and 200 from the bottom, and the box lies 200
  // and 100 further in. An editor of 418 by 260 beside it cannot fit, so it has to be pushed back
  // until it touches both edges.
  ViewWindow w((int)(d.x + d.width) - 300, (int)(d.y + d.height) - 200, 200, 100);
  ASSERT_TRUE(w.shown());
  juce::Rectangle<int> placed, followed;
  juce::Point<int> movedBox;
  when_modal([&](juce::Component *m) {
    placed = m->getBounds();
    w.window.setTopLeftPosition(50, 60);
    // The delay gives the editor time to follow. The captured locals outlive the callback, because
    // the dialog call returns only after the Escape played at its end.
    juce::Timer::callAfterDelay(200, [&, m] {
      movedBox = w.boxComponent()->getScreenPosition();
      followed = m->getBounds();
      if (auto *e = editor_in(m)) play_into(e, {"key Escape"});
    });
  });
  EXPECT_EQ(jdialog_boxeditorwindow(w.box, w.view, "Message", "", 1, nullptr), -1);
  EXPECT_TRUE(input_played());
  EXPECT_EQ(placed.getRight(), (int)(d.x + d.width));
  EXPECT_EQ(placed.getBottom(), (int)(d.y + d.height));
  // At its new place the window leaves room, so the plain offset of 25 holds again.
  EXPECT_EQ(followed.getPosition(), movedBox + juce::Point<int>(25, 25));
}

TEST(BoxEditor, ABoxNotInTheViewAnswersAtOnce) {
  ViewWindow w(100, 100);
  t_object *other = load_demo();
  t_object *stranger = text_box(other, "t b");
  char *out = nullptr;
  // No callback is armed: a call that opened a dialog would block here with nothing to end it.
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
  ASSERT_TRUE(zektest::wait_for([&] { return with.cancelButton()->isShowing(); }, 5000));
  zektest::run_loop(100);
  EXPECT_TRUE(zektest::play(zektest::click_steps(zektest::x_screen_centre(with.cancelButton())),
                            [&] { return cancelled != 0; }, 8000));
  // Runs the loop a little longer, so that a second callback from the same click would be counted
  // too.
  zektest::run_loop(100);
  EXPECT_EQ(cancelled, 1);
  zek::ModelessProgressDialog without("Working", "Reading files", nullptr);
  EXPECT_EQ(without.cancelButton(), nullptr);
}

}  // namespace
