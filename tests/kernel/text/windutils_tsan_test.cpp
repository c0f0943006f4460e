#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {

/* A provider that records what it was asked to show and answers with a
   chosen button. */
struct Shown {
  std::string message, explanation, b1, b2, b3;
  bool window;
};
std::mutex g_mutex;
std::vector<Shown> g_shown;
short g_answer = 1;

std::string title(const char *t) { return t ? std::string("[") + t + "]" : "-"; }

short fake_provider(const t_zek_alert *a) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_shown.push_back({a->message ? a->message : "", a->explanation ? a->explanation : "-", title(a->button1),
                     title(a->button2), title(a->button3), a->window != nullptr});
  return g_answer;
}

std::vector<Shown> shown() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_shown;
}

class Alerts : public ::testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    sched_dequeue();
    g_shown.clear();
    g_answer = 1;
    prev_ = zek_alert_setprovider(fake_provider);
  }
  void TearDown() override { zek_alert_setprovider(prev_); }
  zek_alert_provider prev_;
};

TEST_F(Alerts, AdviseButtonsAndTheNoCancelFlag) {
  g_answer = 2;
  EXPECT_EQ(advise("quit %s?", "now"), 2);
  wind_nocancel();
  advise("again");
  advise("third");
  auto s = shown();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].message, "quit now?");
  EXPECT_EQ(s[0].b1 + s[0].b2 + s[0].b3, "[Yes][No][Cancel]");
  EXPECT_EQ(s[1].b3, "-");
  EXPECT_EQ(s[2].b3, "[Cancel]");
  /* the text is cut to 255 characters */
  advise("%s", std::string(400, 'x').c_str());
  EXPECT_EQ(shown().back().message.size(), 255u);
}

TEST_F(Alerts, AdviseExplainButtons) {
  EXPECT_EQ(advise_explain(nullptr, "e", "ok", "c", "o"), 0);
  advise_explain("m", nullptr, "Go", nullptr, nullptr);
  advise_explain("m", "why", "", "", "More");
  auto s = shown();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].b1 + s[0].b2 + s[0].b3 + s[0].explanation, "[Go]---");
  EXPECT_EQ(s[1].b1 + s[1].b2 + s[1].b3 + s[1].explanation, "[][][More]why");
}

TEST_F(Alerts, WindAdviseWithoutAPlatformWindowUsesTheAlertForm) {
  static t_class *c = class_new("alertwindow", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  t_object *w = (t_object *)object_alloc(c);
  g_answer = 3;
  EXPECT_EQ(wind_advise(w, "Save changes to %s?", "untitled"), 3);
  auto s = shown();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_FALSE(s[0].window);
  EXPECT_EQ(s[0].b1 + s[0].b2 + s[0].b3, "[Save][Don't Save][Cancel]");
  freeobject(w);
}

TEST_F(Alerts, PlainAlertFromAnotherThreadIsDeferredAndASecondIsDropped) {
  std::thread t([] {
    ouchstring("first %d", 1);
    ouchstring("second");
  });
  t.join();
  EXPECT_TRUE(shown().empty());
  sched_dequeue();
  auto s = shown();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].message, "first 1");
  EXPECT_EQ(s[0].b1, "[OK]");
  /* once shown, the next one is taken again */
  std::thread u([] { memouch(); });
  u.join();
  sched_dequeue();
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[1].message, "Out of memory");
}

TEST_F(Alerts, PlainAlertOnTheMainThreadShowsAtOnce) {
  ouchstring("now");
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].explanation, "");
}

TEST_F(Alerts, HeadlessProviderPostsTheText) {
  zek_alert_setprovider(nullptr);
  ConsoleCapture cap;
  ouchstring("Message stack overflow");
  EXPECT_EQ(advise("sure?"), 1);
  readerror("prefs.txt");
  auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].kind, 1);
  EXPECT_EQ(lines[0].text, "Message stack overflow");
  EXPECT_EQ(lines[1].text, "sure?");
  EXPECT_EQ(lines[2].text, "prefs.txt: read failed");
}

}  // namespace
