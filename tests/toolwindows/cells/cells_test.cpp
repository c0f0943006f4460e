/* Cell components without a display: a one-row data view whose client
   gives the kind and options of its cell, keeps its value and logs every
   gesture ("begin", "set ...", "end").  Layout by kind and options, what
   each kind reads, and each user change reaching the client as one
   gesture; menus and the picker are answered by hooks. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/toolkit_environment.h"
#include "toolwindows/ConsoleWindow.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/cells/CellComponents.h"
#include "dialogs/JColourSelector.h"
#include "zek/zek_dialogs.h"
#include "files/io/dialogs.h"
#include "files/paths/pathcache_private.h"
#include "tests/files/file_fixture.h"
#include "zek/zek.h"
#include "zek/zek_atomformat.h"

namespace {

using namespace zek;

t_symbol *S(const char *s) { return gensym(s); }

// This environment is made without an initialiser; the fixture's SetUp calls zek_kernel_init
// before it touches a class or a data view.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::ToolkitEnvironment);

/* the modal tools as the cells call them, put back after each test */
const auto s_showPicker = ColorCustomComponent::showPicker;
const auto s_editText = LabelCustomComponent::editText;

// The client holds no state of its own: the callbacks below ignore the object they are given and
// work on the globals.
struct Client {
  t_object ob;
};
// One set of answers serves both columns, since the callbacks also ignore the column name.
// Changing g_value in a test therefore changes what either cell reads next.
long g_kind, g_options;
// SetUp does not reset these lists, so a test that depends on the menu or the units must fill them
// before the cell asks for them.
std::vector<t_atom> g_value, g_menu, g_units;
std::vector<long> g_types;
std::vector<std::string> g_log;
// Runs inside the client's "setvalue", after the value is stored and logged but before the cell
// closes its gesture, so a test can destroy the table in the middle of a write.
std::function<void()> g_onset;

// atom_gettext is given a null buffer and a size of 0, so it allocates the text itself. The copy
// is taken before that block is freed, and a null result becomes the empty string.
std::string text(long n, t_atom *a) {
  char *t = nullptr;
  long size = 0;
  atom_gettext(n, a, &size, &t, 0);
  std::string s = t ? t : "";
  if (t) sysmem_freeptr(t);
  return s;
}
// Parses text into atoms, so the spelling decides the type: "1." gives a float where "0" gives an
// integer. The atoms are copied into the vector before the parser's block is freed.
std::vector<t_atom> atoms(const char *s) {
  long n = 0;
  t_atom *a = nullptr;
  atom_setparse(&n, &a, s);
  std::vector<t_atom> v(a, a + n);
  if (a) sysmem_freeptr(a);
  return v;
}

// On entry *argc is the room in argv, on return the number of atoms written. A value longer than
// the room is cut, never written past the end.
void c_value(Client *, t_symbol *, void *, long *argc, t_atom *argv) {
  long n = std::min<long>(*argc, (long)g_value.size());
  for (long i = 0; i < n; i++) argv[i] = g_value[(size_t)i];
  *argc = n;
}
void c_text(Client *, t_symbol *, void *, char *buf, long size) {
  snprintf(buf, (size_t)size, "%s", text((long)g_value.size(), g_value.data()).c_str());
}
// The new value is stored first, so a cell that reads back during or after the write sees it. A
// log entry such as "set 220 Hz" shows the atoms exactly as they arrived, which lets tests compare
// whole gestures.
void c_set(Client *, t_symbol *, void *, long argc, t_atom *argv) {
  g_value.assign(argv, argv + argc);
  g_log.push_back("set " + text(argc, argv));
  if (g_onset) g_onset();
}
void c_begin(Client *, t_symbol *, void *) { g_log.push_back("begin"); }
void c_end(Client *, t_symbol *, void *) { g_log.push_back("end"); }
void c_comp(Client *, t_symbol *, void *, long *kind, long *options) {
  *kind = g_kind;
  *options = g_options;
}
// Follows the same in-and-out use of *argc as c_value: the menu is cut to the room the caller
// offers.
void c_menu(Client *, t_symbol *, void *, long *argc, t_atom *argv, char **) {
  long n = std::min<long>(*argc, (long)g_menu.size());
  for (long i = 0; i < n; i++) argv[i] = g_menu[(size_t)i];
  *argc = n;
}
// Unlike the menu callback, this one allocates the array itself. It is not freed here: the block
// passes to the caller along with the count.
void c_units(Client *, t_symbol *, void *, long *argc, t_atom **argv) {
  *argc = (long)g_units.size();
  *argv = (t_atom *)sysmem_newptr((long)(g_units.size() * sizeof(t_atom)));
  for (size_t i = 0; i < g_units.size(); i++) (*argv)[i] = g_units[i];
}

// The types are allocated here too, and *allocated is set to 1 to tell the caller that the block
// is its to free.
void c_types(Client *, t_symbol *, void *, long *count, long **types, char *allocated) {
  *count = (long)g_types.size();
  *types = (long *)sysmem_newptr((long)(g_types.size() * sizeof(long)));
  for (size_t i = 0; i < g_types.size(); i++) (*types)[i] = g_types[i];
  *allocated = 1;
}

/* Answers the open and folder dialogs with a path, counting them. */
struct Chooser : FileChooser {
  // An empty path plays the cancelled dialog: both choose methods then return false, though the
  // call is still counted.
  std::string path;
  int opens = 0, folders = 0;
  bool chooseOpen(const OpenRequest &, std::string &p) override {
    opens++;
    p = path;
    return !path.empty();
  }
  // Declines without counting, so a cell that wrongly asked to save would get no path.
  bool chooseSave(const SaveRequest &, std::string &, std::string &, int &) override { return false; }
  bool chooseFolder(const FolderRequest &, std::string &f) override {
    folders++;
    f = path;
    return !path.empty();
  }
};

// Runs the message loop in five slices of 2 ms, so that messages posted by a change are delivered
// before the log is compared. A late second write would then show up as an extra entry.
void pump() {
  for (int i = 0; i < 5; i++) juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
}

/* the ids and texts of a built menu, separators as "-" */
std::vector<std::pair<int, std::string>> items(juce::PopupMenu &m) {
  // Separators are reported with id 0 whatever the item holds, so expected lists can be written as
  // plain pairs. Submenus are not entered, as the iterator is not asked to recurse.
  std::vector<std::pair<int, std::string>> out;
  for (juce::PopupMenu::MenuItemIterator it(m); it.next();) {
    auto &i = it.getItem();
    out.push_back({i.isSeparator ? 0 : i.itemID, i.isSeparator ? "-" : i.text.toStdString()});
  }
  return out;
}

// Owns a client, a data view with columns "a" and "b" and one row, and at most one table
// component. The table is made on the first call of cell(), not in SetUp, because the kind and
// options must be set before the cells are built.
class Cells : public ::testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    // Registered once for the process: the static initialiser runs in the first test, and later
    // tests allocate new clients from the same class.
    static t_class *cc = [] {
      t_class *c = class_new("cellstestclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
      class_addmethod(c, (method)c_value, "getcellvalue", ATOM_UNTYPED, 0);
      class_addmethod(c, (method)c_text, "getcelltext", ATOM_UNTYPED, 0);
      class_addmethod(c, (method)c_set, "setvalue", ATOM_UNTYPED, 0);
      class_addmethod(c, (method)c_begin, "begin", ATOM_UNTYPED, 0);
      class_addmethod(c, (method)c_end, "end", ATOM_UNTYPED, 0);
      class_addmethod(c, (method)c_comp, "comp", ATOM_UNTYPED, 0);
      class_addmethod(c, (method)c_menu, "getcellmenu", ATOM_UNTYPED, 0);
      class_addmethod(c, (method)c_units, "getcellunitsyms", ATOM_UNTYPED, 0);
      class_addmethod(c, (method)c_types, "getcellfiletypes", ATOM_UNTYPED, 0);
      class_register(S("nobox"), c);
      return c;
    }();
    g_log.clear();
    g_onset = nullptr;
    client = (t_object *)object_alloc(cc);
    dv = jdataview_new();
    jdataview_setclient(dv, client);
    // Both columns send the same messages. The second one exists so that a test can reach another
    // live cell of the same row, as the colour test does.
    for (const char *n : {"a", "b"}) {
      t_jcolumn *c = jdataview_addcolumn(dv, S(n), nullptr, 1);
      jcolumn_setmaxwidth(c, 400);
      jcolumn_setwidth(c, 200);
      jcolumn_setrowcomponentmsg(c, S("comp"));
      jcolumn_setvaluemsg(c, S("setvalue"), S("begin"), S("end"));
    }
    jdataview_addrow(dv, (void *)1);
    // Without this factory the data view would not know how to turn the kind reported by "comp"
    // into one of the cell components under test.
    dataview_setcomponentfactory(console_makecomponent);
  }
  void TearDown() override {
    // The hooks go back first. Tests install lambdas that capture their own local variables by
    // reference, and those variables are gone by now, so no hook may outlive its test.
    ColorCustomComponent::showPicker = s_showPicker;
    LabelCustomComponent::editText = s_editText;
    MenuCustomComponent::chooser = [](juce::PopupMenu &, juce::Component *) { return 0; };
    BoxyLabel::warpPointer = nullptr;
    // comp is null if the test never made a table, or destroyed it from g_onset. The table goes
    // before the view it shows, and the view before its client.
    if (comp) {
      jdataview_patcherinvis(dv, nullptr);
      delete comp;
    }
    object_free(dv);
    object_free(client);
  }
  /* a table component made anew: cells of the same row are used again */
  void fresh() {
    // Does nothing when no table exists, so it can be called at any point. Clearing comp is what
    // makes the next cell() build a new table.
    if (!comp) return;
    jdataview_patcherinvis(dv, nullptr);
    delete comp;
    comp = nullptr;
  }
  /* a new table whose cells have this kind, options and value */
  template <class T>
  T *cell(long kind, long options, const char *value, int column = 0) {
    // The globals are set before the table is shown or updated, because the client answers from
    // them during that work. To change the kind, call fresh() first: an existing table is kept and
    // merely updated.
    g_kind = kind, g_options = options;
    g_value = atoms(value);
    if (!comp) {
      jdataview_patchervis(dv, nullptr);
      comp = dynamic_cast<DataViewComponent *>(dv->d_components->front());
      // Wide enough for the two columns of 200, so both cells of the row can have a component.
      comp->setSize(420, 120);
    }
    comp->updateContent();
    int id = (int)jcolumn_getid(jdataview_getnthcolumn(dv, column));
    // Gives null when the cell has no component or one of another type, which is why callers
    // assert on the result before using it.
    return dynamic_cast<T *>(comp->getCellComponent(0, id));
  }
  DataViewComponent *comp = nullptr;
  t_object *client = nullptr;
  t_jdataview *dv = nullptr;
};

TEST_F(Cells, LayoutByKindAndOptions) {
  // The label takes what the button and the borders leave. With 0x8 | 0x10 the button is 60 wide,
  // so the label starts at 2 + 60 = 62 and is 200 - 62 - 2 = 136 wide. With 0x8 alone the button
  // is 35, giving 37 and 161. With 0x80 or 0x800 the space is kept free on the right instead: 200
  // - 2 - 120 - 2 = 76.
  struct Case {
    long kind, options;
    int labelx, labelw, buttonw;  // -1: not checked
    bool numeric, asfloat;
  };
  /* cells 200 wide and 18 high; 2 pixels of border on every side */
  const Case cases[] = {
      {2, 0x8 | 0x10, 62, 136, 60, false, false}, {2, 0x8 | 0x20, 37, 161, 35, false, false},
      {2, 0x8, 37, 161, 35, false, false},        {2, 0x4, 22, 176, 0, false, false},
      {2, 0x80, 2, 120, 0, false, false},          {2, 0x800, 2, 120, 0, false, false},
      {2, 0x100, 2, 196, 0, true, true},           {2, 0x200, 2, 196, 0, true, false},
      {2, 0x100 | 0x200, 2, 196, 0, true, false},
  };
  for (const Case &c : cases) {
    auto *l = cell<LabelCustomComponent>(c.kind, c.options, "7");
    ASSERT_NE(l, nullptr) << c.options;
    l->setOptions(c.options);
    EXPECT_EQ(l->label().getX(), c.labelx) << std::hex << c.options;
    EXPECT_EQ(l->label().getWidth(), c.labelw) << std::hex << c.options;
    EXPECT_EQ(l->buttonWidth(), c.buttonw) << std::hex << c.options;
    // A width of 0 means that no button is expected, so button() is followed only for the cases
    // that have one.
    if (c.buttonw) EXPECT_EQ(l->button()->getWidth(), c.buttonw);
    EXPECT_EQ(l->label().draggable(), c.numeric) << std::hex << c.options;
    // Each case needs a new table, otherwise the next one would be handed the component built for
    // the previous options.
    fresh();
  }
  auto *box = cell<CheckBoxCustomComponent>(1, 0, "1");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->button().getBounds(), box->getLocalBounds().reduced(2));
  fresh();
  auto *slider = cell<SliderCustomComponent>(3, 0x1 | 0x2, "0.25");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->slider().getTextBoxPosition(), juce::Slider::NoTextBox);
  EXPECT_EQ(slider->slider().getMaximum(), 1.0);
  fresh();
  EXPECT_EQ(cell<juce::Component>(9, 0, "1"), nullptr) << "an unknown kind has no component";
  fresh();
  auto *off = cell<MenuCustomComponent>(5, 0x1000, "1");
  ASSERT_NE(off, nullptr);
  EXPECT_FALSE(off->isEnabled());
}

TEST_F(Cells, CheckBoxReadsNonZeroAndWritesOnTheStateChange) {
  auto *box = cell<CheckBoxCustomComponent>(1, 0, "5");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->button().getToggleState());
  // Synchronous notification makes the click's effect happen inside this call; pump() then catches
  // anything that was posted for later.
  box->button().setToggleState(false, juce::sendNotificationSync);
  pump();
  EXPECT_EQ(g_log, (std::vector<std::string>{"begin", "set 0", "end"}));
  /* a state change that leaves the toggle as it was (hover) writes nothing */
  g_log.clear();
  // Calls the listener directly with the toggle unchanged. The cell has to compare against the
  // state it last knew, since JUCE reports hovering and pressing through this same callback.
  box->buttonStateChanged(&box->button());
  EXPECT_TRUE(g_log.empty());
}

TEST_F(Cells, CheckBoxWhoseOwnerGoesInTheWriteClosesNoGesture) {
  auto *box = cell<CheckBoxCustomComponent>(1, 0, "0");
  ASSERT_NE(box, nullptr);
  // The write destroys the table and with it the very check box that is still inside its callback.
  // After the client returns, the cell must notice that it is gone and touch nothing more, so no
  // "end" follows. Setting comp to null keeps TearDown from deleting the table twice.
  g_onset = [this] {
    jdataview_patcherinvis(dv, nullptr);
    delete comp;
    comp = nullptr;
  };
  box->button().setToggleState(true, juce::sendNotificationSync);
  pump();
  EXPECT_EQ(g_log, (std::vector<std::string>{"begin", "set 1"}));
}

TEST_F(Cells, UnitLabelTypesBeforeTheUnitAndChoosesIt) {
  // The units are in place before the cell is built, so they are there whenever the cell first
  // asks for them.
  g_units = atoms("Hz kHz");
  auto *l = cell<LabelCustomComponent>(2, 0x80, "440 Hz");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->label().getText(), "440");
  // Only the number is typed; the cell adds the current unit again, so "220" reaches the client as
  // the two atoms 220 and Hz.
  l->label().setText("220", true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"begin", "set 220 Hz", "end"}));
  g_log.clear();
  std::vector<std::pair<int, std::string>> shown;
  MenuCustomComponent::chooser = [&](juce::PopupMenu &m, juce::Component *) {
    shown = items(m);
    return 2;
  };
  // Puts the value back to 440 behind the cell's back. The write that follows carries 440 and not
  // the 220 typed before, which shows that choosing a unit starts from the client's present value.
  g_value = atoms("440 Hz");
  l->openRightMenu();
  EXPECT_EQ(shown, (std::vector<std::pair<int, std::string>>{{1, "Hz"}, {2, "kHz"}}));
  EXPECT_EQ(g_log, (std::vector<std::string>{"begin", "set 440 kHz", "end"}));
  /* at most 15 typed atoms go before the unit; text with no atom writes nothing */
  g_log.clear();
  // Eighteen atoms are typed; the first 15 are kept and the unit makes the sixteenth. The unit is
  // now kHz, as chosen from the menu above.
  l->label().setText("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18", true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"begin", "set 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 kHz", "end"}));
  g_log.clear();
  l->label().setText("", true);
  // The gesture is still opened and closed around the missing write, so the client sees a balanced
  // "begin" and "end".
  EXPECT_EQ(g_log, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(Cells, PlainLabelWritesParsedOrOneSymbol) {
  auto *l = cell<LabelCustomComponent>(2, 0, "a b");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->label().getText(), "a b");
  l->label().setText("1 2", true);
  // Entry 0 is "begin", so the write is entry 1. The two words arrive as two separate atoms.
  EXPECT_EQ(g_log.at(1), "set 1 2");
  EXPECT_EQ(g_value.size(), 2u);
  g_log.clear();
  l->setOptions(0x1);
  l->label().setText("1 2", true);
  // The count and the type are checked on the stored atoms, because the log holds only their text.
  ASSERT_EQ(g_value.size(), 1u) << "option 0x1 keeps the text one symbol";
  EXPECT_EQ(atom_gettype(&g_value[0]), ATOM_SYMBOL);
}

TEST_F(Cells, ChooseButtonAsksForAFolderOrAFile) {
  TempDir dir;
  dir.write("take.txt", "x");
  // Symbolic links are resolved, so the folder name compared below is that of the real directory.
  std::string folder = std::filesystem::canonical(dir.path()).string();
  Chooser chooser;
  // The previous chooser is kept and put back at the end, since this one lives on the stack of the
  // test.
  FileChooser *before = dialog_setchooser(&chooser);
  /* one type 'fold': the folder dialog, and the folder's whole path */
  g_types = {(long)ZEK_FOURCC('f', 'o', 'l', 'd')};
  auto *l = cell<LabelCustomComponent>(2, 0x8 | 0x10, "old");
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->button(), nullptr);
  chooser.path = folder;
  l->buttonClicked(l->button());
  EXPECT_EQ(chooser.folders, 1);
  ASSERT_EQ(g_log.size(), 3u);
  EXPECT_EQ(g_log[0], "begin");
  // Only the folder's last part is looked for, so the check does not depend on how the front of
  // the path is spelled.
  EXPECT_NE(g_log[1].find(folder.substr(folder.rfind('/') + 1)), std::string::npos) << g_log[1];
  EXPECT_EQ(g_log[2], "end");
  /* any other types: the open dialog; a file outside the search path
     keeps its whole path */
  g_log.clear();
  g_types = {(long)ZEK_FOURCC('T', 'E', 'X', 'T')};
  chooser.path = folder + "/take.txt";
  l->buttonClicked(l->button());
  EXPECT_EQ(chooser.opens, 1);
  ASSERT_EQ(g_log.size(), 3u);
  EXPECT_NE(g_log[1].find("take.txt"), std::string::npos);
  EXPECT_NE(g_log[1].find('/'), std::string::npos) << g_log[1];
  /* a file found by its name in the search path is given by its name;
     one of the same name in another folder keeps its whole path, since
     its name alone would find the other file */
  TempDir search;
  search.write("take.txt", "y");
  // The folder joins the search path first and the cache is built afterwards, so that the lookup
  // by name can find the new file.
  path_addpath(search.id(), 0, 0);
  path_buildcache();
  g_log.clear();
  // The chosen file is the one that "take.txt" finds, so the short name is enough to reach it
  // again.
  chooser.path = std::filesystem::canonical(search.path()).string() + "/take.txt";
  l->buttonClicked(l->button());
  ASSERT_EQ(g_log.size(), 3u);
  EXPECT_EQ(g_log[1], "set take.txt");
  g_log.clear();
  chooser.path = folder + "/take.txt";
  l->buttonClicked(l->button());
  ASSERT_EQ(g_log.size(), 3u);
  EXPECT_NE(g_log[1].find('/'), std::string::npos) << g_log[1];
  // Drops the search path and the cache, so the folder does not influence name lookups in later
  // tests.
  path_freelists();
  path_freecache();
  /* a cancelled dialog writes nothing */
  g_log.clear();
  chooser.path.clear();
  l->buttonClicked(l->button());
  // Three files were chosen and one dialog cancelled; the folder dialog has its own counter.
  EXPECT_EQ(chooser.opens, 4);
  EXPECT_TRUE(g_log.empty());
  dialog_setchooser(before);
  g_types.clear();
}

TEST_F(Cells, EditButtonEditsTheTextInTheModalEditorOverTheTable) {
  auto *l = cell<LabelCustomComponent>(2, 0x8 | 0x40, "old");
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->button(), nullptr);
  juce::Component *over = nullptr;
  juce::String given;
  bool ok = true;
  // The text goes in and out through one reference: it arrives holding the cell's text and leaves
  // holding the edited one. ok is captured by reference, so the same hook can play both OK and
  // Cancel.
  LabelCustomComponent::editText = [&](juce::Component *c, const juce::String &, juce::String &text) {
    over = c;
    given = text;
    text = "new words";
    return ok;
  };
  g_log.clear();
  l->buttonClicked(l->button());
  EXPECT_EQ(over, comp) << "the editor stands over the table";
  EXPECT_EQ(given, "old");
  EXPECT_EQ(g_log, (std::vector<std::string>{"begin", "set new words", "end"}));
  /* Cancel writes nothing */
  ok = false;
  // The hook still overwrites the text with "new words" this time, so an empty log shows that the
  // returned false decides, not whether the text changed.
  g_log.clear();
  l->buttonClicked(l->button());
  EXPECT_TRUE(g_log.empty());
}

TEST_F(Cells, DragsStepAndAreReadBackAndWarpAtTheEdge) {
  std::vector<juce::Point<int>> warps;
  BoxyLabel::warpPointer = [&](juce::Point<int> p) { warps.push_back(p); };
  const juce::Rectangle<int> monitor(0, 0, 1280, 1024);
  // One pixel up adds 0.01. From y = 500 the move to 490 makes 1.10 and the move to 475 makes
  // 1.25, measured over 25 pixels in all.
  auto *f = cell<LabelCustomComponent>(2, 0x100, "1.");
  ASSERT_NE(f, nullptr);
  f->label().beginDrag({100, 500});
  f->label().dragTo({100, 490}, monitor);
  f->label().dragTo({100, 475}, monitor);
  f->label().endDrag();
  ASSERT_EQ(g_value.size(), 1u);
  EXPECT_NEAR(atom_getfloat(&g_value[0]), 1.25, 1e-5);
  EXPECT_EQ(g_log.front(), "begin");
  EXPECT_EQ(g_log.back(), "end");
  // The four entries are "begin", one "set" for each of the two moves, and "end".
  EXPECT_EQ(g_log.size(), 4u) << "one gesture, one write per move";
  ASSERT_EQ(warps.size(), 1u);
  EXPECT_EQ(warps[0], juce::Point<int>(100, 500)) << "the pointer ends where it began";

  fresh();
  warps.clear();
  g_log.clear();
  // An integer moves by 1 a pixel, and downwards is negative: from 500 to 503 gives -3.
  auto *i = cell<LabelCustomComponent>(2, 0x200, "0");
  i->label().beginDrag({100, 500});
  i->label().dragTo({100, 503}, monitor);
  EXPECT_EQ(atom_getlong(&g_value[0]), -3);
  /* within 10 pixels of the edge the pointer goes to the centre, and the
     drag goes on from there */
  i->label().dragTo({100, 1020}, monitor);
  // y = 1020 is 4 pixels from the bottom edge at 1024. The 517 pixels from 503 are counted first,
  // giving -520, and then the pointer is sent to the centre of the 1280 by 1024 monitor.
  ASSERT_EQ(warps.size(), 1u);
  EXPECT_EQ(warps[0], juce::Point<int>(640, 512));
  EXPECT_EQ(atom_getlong(&g_value[0]), -3 - 517);
  // Distance is now measured from the centre's y of 512, so 502 is 10 pixels up and the value
  // becomes -510. Measured from 1020 it would have jumped by 518.
  i->label().dragTo({100, 502}, monitor);
  EXPECT_EQ(atom_getlong(&g_value[0]), -3 - 517 + 10);
  i->label().endDrag();
  EXPECT_EQ(warps.back(), juce::Point<int>(100, 500));
}

TEST_F(Cells, IntegerDragStopsAtTheIntEnds) {
  // An empty hook keeps the drags from moving the real pointer.
  BoxyLabel::warpPointer = [](juce::Point<int>) {};
  const juce::Rectangle<int> monitor(0, 0, 1280, 1024);
  auto *i = cell<LabelCustomComponent>(2, 0x200, "2147483640");
  ASSERT_NE(i, nullptr);
  i->label().beginDrag({100, 600});
  // 100 pixels up would give 2147483740, which is 93 beyond INT_MAX; the value must stop at the
  // end and not wrap to a negative number.
  i->label().dragTo({100, 500}, monitor);
  EXPECT_EQ(atom_getlong(&g_value[0]), INT_MAX);
  i->label().endDrag();
  // The second drag must start from this new value and not from the INT_MAX that the first one
  // left. 100 pixels down would reach -2147483740, below INT_MIN, so it stops there.
  g_value = atoms("-2147483640");
  i->label().beginDrag({100, 400});
  i->label().dragTo({100, 500}, monitor);
  EXPECT_EQ(atom_getlong(&g_value[0]), INT_MIN);
  i->label().endDrag();
}

TEST_F(Cells, SliderWritesWithoutAGesture) {
  auto *s = cell<SliderCustomComponent>(3, 0x2, "0.25");
  ASSERT_NE(s, nullptr);
  g_log.clear();
  s->slider().setValue(0.5, juce::sendNotificationSync);
  // The column does have "begin" and "end" messages, but the slider sends neither, so its write
  // stands alone in the log.
  EXPECT_EQ(g_log, (std::vector<std::string>{"set 0.5"}));
}

TEST_F(Cells, ColourReadsThreeOrFourAtomsAndOnePickerAtATime) {
  auto *c = cell<ColorCustomComponent>(4, 0, "1. 0. 0.");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getColour(), juce::Colour(255, 0, 0));
  // A fourth atom is the alpha: 0.5 of 255 is 127.5, which rounds to 128. With three atoms the
  // colour is opaque.
  g_value = atoms("1. 0. 0. 0.5");
  c->setState();
  EXPECT_EQ(c->getColour().getAlpha(), 128);
  g_value = atoms("0. 1.");
  c->setState();
  // Had the two atoms been taken as red and green, red would now be 0.
  EXPECT_EQ(c->getColour().getRed(), 255) << "two atoms keep the colour";
  auto *other = dynamic_cast<ColorCustomComponent *>(
      comp->getCellComponent(0, (int)jcolumn_getid(jdataview_getnthcolumn(dv, 1))));
  ASSERT_NE(other, nullptr);
  int opened = 0;
  /* each change reaches the cell as the picker's modal loop would hand it on */
  ColorCustomComponent::showPicker = [&](dialogs::JColourSelector &p, juce::Component *near) {
    opened++;
    EXPECT_EQ(p.getFlags(), 29);
    EXPECT_EQ(near, c);
    EXPECT_TRUE(ColorCustomComponent::pickerOpen());
    // If this opened a picker, the hook would be entered again and opened would exceed 1.
    other->popUpColourSelector(); /* a second cell opens nothing */
    p.setCurrentColour(juce::Colours::blue);
    // Change messages are normally delivered later and merged, so two quick changes could arrive
    // as one. Dispatching after each makes the cell write blue and green separately.
    p.dispatchPendingMessages();
    p.setCurrentColour(juce::Colours::green);
    p.dispatchPendingMessages();
  };
  g_log.clear();
  c->popUpColourSelector();
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(ColorCustomComponent::pickerOpen());
  // "begin", one write for each of the two colours, and "end": the whole stay in the picker is a
  // single gesture.
  ASSERT_EQ(g_log.size(), 4u);
  EXPECT_EQ(g_log[0], "begin");
  EXPECT_EQ(g_log[1], "set 0. 0. 1. 1.");
  EXPECT_EQ(g_log[3], "end");
}

TEST_F(Cells, IndexedAndValueMenus) {
  g_menu = atoms("zero one two three");
  std::vector<std::pair<int, std::string>> shown;
  int pick = 1, calls = 0;
  MenuCustomComponent::chooser = [&](juce::PopupMenu &m, juce::Component *) {
    calls++;
    shown = items(m);
    return pick;
  };
  // With option 0x1 the value is a position counted from 0, while menu ids count from 1. Value 2
  // therefore shows "two", and picking id 1 writes 0.
  auto *m = cell<MenuCustomComponent>(5, 0x1, "2");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->index(), 2) << "the third item is shown";
  EXPECT_EQ(juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::PopupMenu::backgroundColourId),
            juce::Colours::lightyellow);
  g_log.clear();
  m->popupMenu();
  EXPECT_EQ(g_log, (std::vector<std::string>{"begin", "set 0", "end"}));
  EXPECT_EQ(m->index(), 0);
  /* a separator uses up its id; a value menu writes the item itself */
  g_menu = atoms("a - b");
  // The same component turns into a value menu. The new items need no other step, because the menu
  // is built from the client's answer each time it opens.
  m->setOptions(0);
  // The separator takes id 2, so "b" has id 3 although it is the second item that can be chosen.
  pick = 3;
  g_log.clear();
  m->popupMenu();
  EXPECT_EQ(shown, (std::vector<std::pair<int, std::string>>{{1, "a"}, {0, "-"}, {3, "b"}}));
  EXPECT_EQ(g_log, (std::vector<std::string>{"begin", "set b", "end"}));
  g_menu = atoms("alone");
  calls = 0;
  m->popupMenu();
  EXPECT_EQ(calls, 0) << "one item opens no menu";
}

TEST_F(Cells, FontMenuIdsAndFavourites) {
  /* the font panel's own lists, emptied first */
  dictionary_clear(fontpanel_getrecent());
  dictionary_clear(fontpanel_getfavorites());
  // Added in reverse order on purpose: the menu lists them sorted, so Alpha gets id 1000 and Zeta
  // 1001.
  fontpanel_addfavorite(S("Zeta"));
  fontpanel_addfavorite(S("Alpha"));
  std::vector<std::pair<int, std::string>> shown;
  int pick = 1000;
  MenuCustomComponent::chooser = [&](juce::PopupMenu &m, juce::Component *) {
    shown = items(m);
    return pick;
  };
  auto *m = cell<MenuCustomComponent>(5, 0x2 | 0x20, "Mono");
  ASSERT_NE(m, nullptr);
  g_log.clear();
  m->popupMenu();
  // Each section has its own range of ids: fixed commands from 1, recent fonts from 3, favourites
  // from 1000, and 2000 for adding a favourite. Mono is listed as recent although that list was
  // emptied, because it is the cell's current font.
  std::vector<std::pair<int, std::string>> want = {
      {1, "Show Fonts"}, {2, "Clear"},        {0, "-"}, {0, "Recently Used:"}, {3, "Mono"}, {0, "-"},
      {0, "Favorites:"}, {1000, "Alpha"},     {1001, "Zeta"}, {0, "-"}, {2000, "Add \"Mono\" to Favorites"}};
  /* section headers have no id */
  for (auto &w : want)
    if (w.second.back() == ':') w.first = 0;
  EXPECT_EQ(shown, want);
  EXPECT_EQ(g_log, (std::vector<std::string>{"begin", "set Alpha", "end"}));
  pick = 2;
  g_log.clear();
  m->popupMenu();
  // Clear still writes a value of one atom, rather than an empty list.
  ASSERT_EQ(g_value.size(), 1u);
  EXPECT_EQ(atom_getsym(&g_value[0]), S("")) << "Clear writes the empty symbol";
}

}  // namespace
