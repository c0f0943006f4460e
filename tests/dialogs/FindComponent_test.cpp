/* The find bar headless: its layout, the messages a recording master
   hears, setFindText staying quiet, and the label click's point. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/dialogs/dialogs_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/FindComponent.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"

using zek::dialogs::FindComponent;

namespace {

const auto *env = ::testing::AddGlobalTestEnvironment(new dialogstest::HeadlessToolkit);

// One list shared by the handlers and the tests. It persists between tests, so a test clears it
// before it counts on the contents.
std::vector<std::string> &heard() {
  static std::vector<std::string> h;
  return h;
}

struct Master {
  t_object ob;
};

void m_plain(Master *, t_symbol *s) { heard().push_back(s->s_name); }
// Generates a handler that logs its own message name. #n turns the parameter into text, so the
// function name and the logged word can't drift apart.
#define PLAIN(n) \
  void m_##n(Master *x) { m_plain(x, gensym(#n)); }
PLAIN(findtextchanged)
PLAIN(findreturnkeypressed)
PLAIN(finddoneclicked)
PLAIN(findselectallclicked)
PLAIN(findnextclicked)
PLAIN(findprevclicked)
void m_results(Master *, double x, double y) {
  // The coordinates arrive as doubles and are logged as whole numbers, which lets a test compare
  // them with JUCE's integer points.
  heard().push_back("findresults2clicked " + std::to_string((int)x) + " " + std::to_string((int)y));
}

t_object *master() {
  // The initializer runs once, so the class is built and registered on the first call, and later
  // calls only allocate another instance.
  static t_class *c = [] {
    t_class *k = class_new("findtestmaster", nullptr, nullptr, sizeof(Master), nullptr, 0);
    class_addmethod(k, (method)m_findtextchanged, "findtextchanged", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)m_findreturnkeypressed, "findreturnkeypressed", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)m_finddoneclicked, "finddoneclicked", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)m_findselectallclicked, "findselectallclicked", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)m_findnextclicked, "findnextclicked", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)m_findprevclicked, "findprevclicked", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)m_results, "findresults2clicked", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return (t_object *)object_alloc(c);
}

void drive(FindComponent &f) {
  // Adding a letter guarantees a different text on every call. JUCE sends no change notification
  // when the text set is the one already there.
  f.getTextField().setText(f.getFindText() + "x", true);
  f.getTextField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
  f.getTextField().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
  for (juce::TextButton *b : {&f.getSelectAllButton(), &f.getNextButton(), &f.getPrevButton(), &f.getDoneButton()})
    b->triggerClick();
  // triggerClick posts the click instead of handling it at once, so the message loop has to run
  // before the clicks can have been heard.
  juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
}

TEST(FindBar, FieldWidthStaysWithin100And250) {
  FindComponent f(true);
  struct Case {
    int width, field;
  };
  // 200 leaves too little room, so the lower limit of 100 applies. 20000 would allow far more than
  // the upper limit of 250.
  for (const Case &c : {Case{200, 100}, Case{20000, 250}}) {
    f.setSize(c.width, 26);
    EXPECT_EQ(f.getTextField().getWidth(), c.field) << c.width;
    // The bar is 26 high and the field 22, which leaves 4 in all above and below.
    EXPECT_EQ(f.getTextField().getHeight(), 22);
  }
  f.setSize(900, 26);
  int buttons = f.getSelectAllButton().getWidth() + f.getPrevButton().getWidth() + f.getNextButton().getWidth() +
                f.getDoneButton().getWidth();
  // The field gets a third of what the buttons and 32 more pixels leave. With buttons totalling
  // 300 that would be 568 / 3 = 189, inside the limits.
  EXPECT_EQ(f.getTextField().getWidth(), std::clamp((900 - buttons - 32) / 3, 100, 250));
  // The layout runs from the right edge inwards: Done ends 4 before 900, then come the field,
  // Next, Previous and Select All, each 4 left of the one before.
  EXPECT_EQ(f.getDoneButton().getRight(), 896);
  EXPECT_EQ(f.getTextField().getRight(), f.getDoneButton().getX() - 4);
  EXPECT_EQ(f.getNextButton().getRight(), f.getTextField().getX() - 4);
  EXPECT_EQ(f.getPrevButton().getRight(), f.getNextButton().getX() - 4);
  EXPECT_EQ(f.getSelectAllButton().getRight(), f.getPrevButton().getX() - 4);
  EXPECT_EQ(f.getLabel1().getPosition(), juce::Point<int>(4, 2));
}

TEST(FindBar, SelectAllGivenLaterSitsLeftOfPrevious) {
  FindComponent f(false);
  EXPECT_EQ(f.getSelectAllButton().getParentComponent(), nullptr);
  // The button is added before the size is set, so the layout that setSize causes already includes
  // it.
  f.setSelectAllVisible(true);
  f.setSize(800, 26);
  EXPECT_EQ(f.getSelectAllButton().getParentComponent(), &f);
  EXPECT_EQ(f.getSelectAllButton().getRight(), f.getPrevButton().getX() - 4);
}

TEST(FindBar, MessagesReachTheMasterOnlyWhenThereIsOne) {
  FindComponent f(true);
  f.setSize(800, 26);
  heard().clear();
  drive(f);
  EXPECT_TRUE(heard().empty()) << "without a master nothing is sent";
  t_object *m = master();
  f.setFindMaster(m);
  drive(f);
  // finddoneclicked occurs twice: first from the Escape key in the field, then from the Done
  // button, which drive clicks last. The others follow the order of drive's steps.
  const std::vector<std::string> expected = {"findtextchanged",  "findreturnkeypressed", "finddoneclicked",
                                             "findselectallclicked", "findnextclicked", "findprevclicked",
                                             "finddoneclicked"};
  EXPECT_EQ(heard(), expected);
  heard().clear();
  f.setFindText("quiet");
  EXPECT_TRUE(heard().empty()) << "setFindText sends no change";
  EXPECT_EQ(f.getFindText(), "quiet");
  object_free(m);
}

TEST(FindBar, LabelClickReportsItsBottomLeftCornerOnTheScreen) {
  juce::Component holder;
  // The holder and the bar both have offsets, so a point reported in local or parent coordinates
  // would not equal the one on the screen.
  holder.setBounds(100, 50, 900, 100);
  FindComponent f(true);
  holder.addAndMakeVisible(f);
  f.setBounds(10, 20, 800, 26);
  f.setFindResult2Text("3 in subpatchers");
  t_object *m = master();
  f.setFindMaster(m);
  heard().clear();
  juce::Label &l = f.getLabel2();
  juce::Point<int> corner = l.localPointToGlobal(juce::Point<int>(0, l.getHeight()));
  juce::ModifierKeys none;
  // The click is at (5, 3) within the label, away from the corner, so reporting the mouse position
  // instead of the corner would fail.
  juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {5, 3}, none, 0, 0, 0, 0, 0, &l, &l,
                     juce::Time::getCurrentTime(), {5, 3}, juce::Time::getCurrentTime(), 1, false);
  l.mouseDown(e);
  ASSERT_EQ(heard().size(), 1u);
  EXPECT_EQ(heard()[0], "findresults2clicked " + std::to_string(corner.x) + " " + std::to_string(corner.y));
  // Works out the corner a second way. Across: 100 for the holder, 10 for the bar, then the first
  // label's left margin of 4 and its width. Down: 50, 20, the label's top at 2, and its height.
  EXPECT_EQ(corner, juce::Point<int>(100 + 10 + f.getLabel1().getWidth() + 4, 50 + 20 + 2 + l.getHeight()));
  object_free(m);
}

TEST(FindBar, CallsForTheHost) {
  juce::Component *c = findcomponent_new(0);
  // Accented letters in UTF-8 check that the text isn't cut or changed on the way through the
  // toolkit's string type.
  findcomponent_settext(c, "\xc3\xa9t\xc3\xa9");
  char *t = findcomponent_gettext(c);
  EXPECT_STREQ(t, "\xc3\xa9t\xc3\xa9");
  // The returned text is a separate allocation that the caller has to release with sysmem_freeptr.
  sysmem_freeptr(t);
  EXPECT_EQ(findcomponent_getflags(c), 0xffffu);
  findcomponent_setflags(c, 5);
  EXPECT_EQ(findcomponent_getflags(c), 5u);
  // Disabling affects Next but leaves Done usable, so the bar can still be closed.
  findcomponent_setenablement(c, 0);
  auto *f = dynamic_cast<FindComponent *>(c);
  EXPECT_FALSE(f->getNextButton().isEnabled());
  EXPECT_TRUE(f->getDoneButton().isEnabled());
  // The 1 selects the first result label, the one getLabel1 returns.
  findcomponent_setresulttext(c, 1, "2 found");
  EXPECT_EQ(f->getLabel1().getText(), "2 found");
  juce::Component plain;
  EXPECT_EQ(findcomponent_gettext(&plain), nullptr) << "another component is not a find bar";
  // The component came from findcomponent_new as a bare pointer with no parent, so the test
  // deletes it.
  delete c;
}

}  // namespace
