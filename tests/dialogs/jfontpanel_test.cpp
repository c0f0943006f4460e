/* The font panel service: the chooser on two selected boxes sets both
   fonts as one "changefont" undo step; the recent list keeps a name once,
   at the end, across a shut-down; an unreadable list file is kept (as a
   ".bak" once its list changes); targets freeze while boxes are dragged;
   a colour reaches every target with "fontinfochanged". */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/dialogs_private.h"
#include "tests/dialogs/dialogs_fixture.h"
#include "dialogs/fontchooser.h"
#include "patcher/records/jpatcher_record.h"
#include "patcher/textfile_bridge.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "zek/zek.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_preferences.h"

// The tests act as the user and as the patcher window at once: they hand targets to the service
// with "set" or through a view's "fonttarget" attribute, then pick a font with fontchooser_choose
// and read the targets' attributes. Client stands in for such a window and for a target, and its
// instances all answer with the shared list g_targets. The font lists are read from the preference
// files at fontpanel_reset and written at fontpanel_shutdown, so a test writes a file before the
// one and reads it after the other.
extern "C" void m_obj_init(void);

namespace {

t_symbol *S(const char *s) { return gensym(s); }

std::string prefs_file(const char *name) {
  short path = 0;
  preferences_path(nullptr, 1, &path);
  std::string full;
  zek::textfile_pathname(path, name, full);
  return full;
}

// Gives an empty string when the file does not exist.
std::string slurp(const std::string &file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/* a client window whose font targets the test sets */
struct Client {
  // Must stay first, as object pointers are cast to Client and back.
  t_object ob;
  // Counts the "fontinfochanged" messages this client has received.
  long fontinfochanged;
};
std::vector<t_object *> g_targets;

// Getter of "fonttarget": the new array goes to the caller. The one extra atom keeps the
// allocation above zero bytes when there are no targets.
t_zek_err c_fonttarget(Client *, void *, long *ac, t_atom **av) {
  *av = (t_atom *)sysmem_newptr((long)(g_targets.size() + 1) * (long)sizeof(t_atom));
  *ac = (long)g_targets.size();
  for (size_t i = 0; i < g_targets.size(); i++) atom_setobj(*av + i, g_targets[i]);
  return 0;
}
void c_fontinfochanged(Client *x) { x->fontinfochanged++; }

t_class *client_class() {
  // The class is made and registered once, on the first call.
  static t_class *c = [] {
    t_class *k = class_new("fontpaneltestclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    // Gives the class the standard font attributes, such as the "fontsize" the drag test reads. It
    // runs before "fonttarget" is added, so that the test's getter is the one in use.
    fontpanel_clientwindow_initclass(k);
    /* its targets are the test's, not itself */
    class_addattr(k, attribute_new("fonttarget", S("object"), 2, (method)c_fonttarget, nullptr));
    class_addmethod(k, (method)c_fontinfochanged, "fontinfochanged", ATOM_UNTYPED, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

t_object *service() { return fontpanel_getinstance(); }

// Replaces the service's targets. An empty list clears them, and a view may be given with it as
// the source of later targets.
void select(std::vector<t_object *> objects, t_object *view = nullptr) {
  std::vector<t_atom> av(objects.size());
  for (size_t i = 0; i < objects.size(); i++) atom_setobj(&av[i], objects[i]);
  object_method(service(), S("set"), (void *)(t_ptr_int)av.size(), av.data(), view);
}

// Plays a notice from the view to the service. With attr the attribute object goes along as the
// data, as for "attr_modified"; the drag notices carry null.
void notify_view(t_object *view, const char *msg, const char *attr = nullptr) {
  object_method(service(), S("notify"), S("view"), S(msg), view, attr ? object_attr_get(view, S(attr)) : nullptr);
}

class FontPanel : public ::testing::Test {
 protected:
  // Runs once for all tests. The config folder is made before the kernel starts, as the kernel and
  // the tests look for preferences there.
  static void SetUpTestSuite() {
    dialogstest::make_config_folder();
    zek_kernel_init();
    m_obj_init();
    jpatcher_api_init();
  }
  void SetUp() override {
    for (const char *n : {"recentfonts.zekfonts", "favoritefonts.zekfonts", "recentfonts.zekfonts.bak"})
      remove(prefs_file(n).c_str());
    // Comes after the files are removed: a reset reads the lists again and would otherwise bring
    // back names from the test before.
    fontpanel_reset();
    zek::dialogs::fontchooser_show(false);
  }
};

TEST_F(FontPanel, ChooserOnTwoBoxesSetsBothInOneUndoStep) {
  t_object *p = test_patcher();
  testbox_class("fonttestbox", JBOX_FONTATTR, true);
  t_object *a = newobject_sprintf(p, "@zekclass fonttestbox @patching_rect 10 10 40 20");
  t_object *b = newobject_sprintf(p, "@zekclass fonttestbox @patching_rect 80 10 40 20");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  object_attr_setsym(a, S("fontname"), S("Arial"));
  object_attr_setsym(b, S("fontname"), S("Times"));
  select({a, b});
  object_method(service(), S("show"));
  EXPECT_TRUE(fontpanel_isvisible());
  EXPECT_STREQ(zek::dialogs::fontchooser_shownname(), "") << "different fonts: nothing selected";
  // A null name or colour and a number of -1 mean "leave as it is", so only the font name changes
  // here.
  zek::dialogs::fontchooser_choose("Courier", -1, -1, nullptr);
  EXPECT_EQ(object_attr_getsym(a, S("fontname")), S("Courier"));
  EXPECT_EQ(object_attr_getsym(b, S("fontname")), S("Courier"));
  auto *ctl = (t_jpatchercontroller *)jpatcher_get_controller(p);
  ASSERT_NE(ctl, nullptr);
  EXPECT_STREQ((const char *)object_method(ctl, S("topundoname")), "changefont");
  // A single undo has to bring back both fonts; with one step for each box, one would still be
  // Courier.
  ASSERT_EQ(jpatchercontroller_undo(ctl), 0);
  EXPECT_EQ(object_attr_getsym(a, S("fontname")), S("Arial"));
  EXPECT_EQ(object_attr_getsym(b, S("fontname")), S("Times"));
  select({a});
  EXPECT_STREQ(zek::dialogs::fontchooser_shownname(), "Arial") << "one target: its font shows";
  // The service lets go of the box before the patcher frees it.
  select({});
  object_free(p);
}

TEST_F(FontPanel, RecentFontsHoldANameOnceAtTheEnd) {
  // The list is a JSON object with the font names as keys and empty values. The temporary stream
  // closes the file before the reset reads it.
  std::ofstream(prefs_file("recentfonts.zekfonts")) << "{\"Arial\": \"\", \"Times\": \"\"}";
  fontpanel_reset();
  zek::dialogs::fontchooser_choose("Courier", -1, -1, nullptr);
  zek::dialogs::fontchooser_choose("Courier", -1, -1, nullptr);
  zek::dialogs::fontchooser_choose("Arial", -1, -1, nullptr);
  fontpanel_shutdown();
  std::string text = slurp(prefs_file("recentfonts.zekfonts"));
  size_t arial = text.find("Arial"), times = text.find("Times"), courier = text.find("Courier");
  ASSERT_NE(courier, std::string::npos) << text;
  // Only a new name goes to the end. From Arial, Times, choosing Courier gives Arial, Times,
  // Courier; choosing Courier and Arial again moves nothing, so Arial is still first.
  EXPECT_LT(arial, times);
  EXPECT_LT(times, courier);
  // Searches on from behind the first hit, so finding nothing means the name is there once.
  EXPECT_EQ(text.find("Courier", courier + 1), std::string::npos) << "once";
  EXPECT_EQ(text.find("Arial", arial + 1), std::string::npos);
  fontpanel_addfavorite(S("Helvetica"));
  fontpanel_addfavorite(S(""));
  fontpanel_shutdown();
  EXPECT_NE(slurp(prefs_file("favoritefonts.zekfonts")).find("Helvetica"), std::string::npos);
}

TEST_F(FontPanel, AnUnreadableListIsKeptUntilItsListChanges) {
  // Not valid JSON: the second key has no quotes and the object is never closed.
  const std::string broken = "{\"Arial\": \"\", oops";
  std::ofstream(prefs_file("recentfonts.zekfonts")) << broken;
  fontpanel_reset();
  // The list has not changed since it was read, so this shut-down must write nothing.
  fontpanel_shutdown();
  EXPECT_EQ(slurp(prefs_file("recentfonts.zekfonts")), broken) << "not overwritten by an empty list";
  // Now there is something to save: the unreadable file moves to the ".bak" name and a new list
  // takes its place.
  fontpanel_addrecent(S("Courier"));
  fontpanel_shutdown();
  EXPECT_EQ(slurp(prefs_file("recentfonts.zekfonts.bak")), broken);
  EXPECT_NE(slurp(prefs_file("recentfonts.zekfonts")).find("Courier"), std::string::npos);
}

TEST_F(FontPanel, TargetsFreezeWhileBoxesAreDragged) {
  t_object *view = (t_object *)object_alloc(client_class());
  t_object *one = (t_object *)object_alloc(client_class()), *two = (t_object *)object_alloc(client_class());
  g_targets = {one};
  // Makes the view the current one with no targets yet; the notice that follows has the service
  // ask it for "fonttarget".
  select({}, view);
  notify_view(view, "attr_modified", "fonttarget");
  zek::dialogs::fontchooser_choose(nullptr, 20, -1, nullptr);
  EXPECT_EQ(object_attr_getfloat(one, S("fontsize")), 20);
  notify_view(view, "startdrag");
  g_targets = {two};
  // During a drag this notice must not change the targets, though the view would now answer with
  // two.
  notify_view(view, "attr_modified", "fonttarget");
  zek::dialogs::fontchooser_choose(nullptr, 24, -1, nullptr);
  EXPECT_EQ(object_attr_getfloat(one, S("fontsize")), 24) << "the targets stay during the drag";
  EXPECT_NE(object_attr_getfloat(two, S("fontsize")), 24);
  // No new "attr_modified" is sent: the end of the drag alone makes the service ask again.
  notify_view(view, "enddrag");
  t_jrgba red = {1, 0, 0, 1};
  long before = ((Client *)two)->fontinfochanged;
  zek::dialogs::fontchooser_choose(nullptr, -1, -1, &red);
  EXPECT_EQ(((Client *)two)->fontinfochanged, before + 1) << "taken again when the drag ends";
  // One for size 20 and one for size 24; the red went to the other client.
  EXPECT_EQ(((Client *)one)->fontinfochanged, 2) << "the size changes only";
  // The list and the selection are emptied before the objects they point to are freed.
  g_targets.clear();
  select({});
  for (t_object *o : {view, one, two}) object_free(o);
}

}  // namespace
