/* The system menu layer's model: item texts and the text rule, marks and
   shortcuts, fonts, command ids, submenus and pop-ups without a display,
   and the pictures items show. */
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "app/SysMenuBarModel.h"
#include "app/sysmenu_internal.h"
#include "graphics/drawing/jgraphics_internal.h"
#include "tests/support/solid_png.h"
#include "tests/support/menu_fixture.h"

// Declared by hand so that the swatch test can compare an icon with the current colour table
// instead of a fixed value.
extern "C" void boxcolor_peek(long index, t_rgbcolor *out);

namespace {

// The kernel set-up runs before each test, all in one process. The tests therefore use separate
// menu ids, 900 to 908, and dispose of their menus at the end.
struct SysMenuTest : ::testing::Test {
  void SetUp() override { zek_kernel_init(); }
};

// A lone "-" is kept, but a longer text that starts with "-" gets a space in front, so "--" is
// stored as " --". An empty text becomes one space, and a slash form such as "Open/O" is stored
// unsplit.
TEST_F(SysMenuTest, AppendItemKeepsShortcutFormsAndAppliesTheTextRule) {
  struct Case {
    const char *text, *stored;
  };
  static const Case kCases[] = {
      {"Open/O", "Open/O"}, {"1/2", "1/2"}, {"-", "-"}, {"-x", " -x"}, {"", " "}, {"Plain", "Plain"}, {"--", " --"},
  };
  t_sysmenu *m = sysmenu_new(900, "Rules");
  for (const Case &c : kCases) sysmenu_appenditem(m, c.text);
  // This has to be fatal: the loop below uses the menu's item count to index kCases.
  ASSERT_EQ(sysmenu_itemcount(m), (long)(sizeof kCases / sizeof kCases[0]));
  for (long i = 0; i < sysmenu_itemcount(m); i++) EXPECT_EQ(native_texts(m)[i], kCases[i].stored) << kCases[i].text;
  /* the raw call and the literal setter take the text as it is */
  sysmenu_appendrawitem(m, "-y");
  // Inserting after item 0 puts the new item first, and the text rule turns it into " -z". Items
  // count from 1, so item 2 is now the former first one, "Open/O", and the next call empties it.
  // native_texts counts from 0.
  sysmenu_insertitem(m, 0, "-z");
  sysmenu_settext(m, 2, "");
  EXPECT_EQ(native_texts(m).front(), " -z");
  EXPECT_EQ(native_texts(m)[1], "");
  EXPECT_EQ(native_texts(m).back(), "-y");
  sysmenu_dispose(m);
}

TEST_F(SysMenuTest, MarksShortcutsAndOutOfRangeItems) {
  t_sysmenu *m = sysmenu_new(901, "Marks");
  sysmenu_appenditem(m, "a");
  short mark = -1, key = -1;
  sysmenu_checkitem(m, 1, 1);
  sysmenu_getcheck(m, 1, &mark);
  EXPECT_EQ(mark, SYSMENU_CHECKMARK);
  // The third argument is 0 here, so the key and modifiers are ignored and the key read back is
  // still 0.
  sysmenu_setshortcut(m, 1, 0, 'N', 5, 0, 0); /* not a shortcut: nothing */
  sysmenu_getcmd(m, 1, &key);
  EXPECT_EQ(key, 0);
  // 0xFD is 11111101 in binary. Its low three bits are 101, which is the 5 expected below.
  sysmenu_setshortcut(m, 1, 1, 'N', 0xFD, 0, 0);
  sysmenu_getcmd(m, 1, &key);
  EXPECT_EQ(key, 'N');
  EXPECT_EQ(m->items[0].modifiers, 5); /* masked with 7 */
  sysmenu_setshortcut(m, 1, 1, 9, 2, 0, 23);
  EXPECT_EQ(m->items[0].glyph, 23);
  EXPECT_EQ(m->items[0].key, 'N'); /* the glyph stands instead of the key */
  /* indexes outside the menu change and read nothing */
  sysmenu_checkitem(m, 0, 1);
  sysmenu_checkitem(m, 2, 1);
  // The buffer has room for the longest text and its terminator. It starts as "x" so that an empty
  // result proves that gettext wrote to it even for an item that does not exist.
  char text[SYSMENU_TEXT_MAX + 1] = "x";
  sysmenu_gettext(m, 5, text);
  EXPECT_STREQ(text, "");
  sysmenu_gettext(nullptr, 1, text);
  EXPECT_STREQ(text, "");
  /* texts read back are at most 256 bytes */
  sysmenu_settext(m, 1, std::string(300, 'w').c_str());
  sysmenu_gettext(m, 1, text);
  EXPECT_EQ(std::strlen(text), 256u);
  sysmenu_dispose(m);
}

// Each call exchanges the caller's font and size with the menu's through the two pointers. After
// the first call the menu has size 9 and the variables hold 0 and 12, so passing them in again
// restores the menu and gives back 3 and 9.
TEST_F(SysMenuTest, SetFontSwapsAndTwiceRestores) {
  t_sysmenu *m = sysmenu_new(902, "Font");
  short font = 3, size = 9;
  EXPECT_EQ(sysmenu_setfont(m, &font, &size), 12);
  EXPECT_EQ(font, 0);
  EXPECT_EQ(m->size, 9);
  sysmenu_setfont(m, &font, &size);
  EXPECT_EQ(m->font, 0);
  EXPECT_EQ(m->size, 12);
  EXPECT_EQ(font, 3);
  EXPECT_EQ(size, 9);
  sysmenu_dispose(m);
}

// Two menus carry the id 7001. Text, mark, enabling and deletion must all reach the item in the
// menu made first and leave the other alone, so at the end a is empty and b still has its item.
TEST_F(SysMenuTest, CommandIdsActOnTheFirstCarrier) {
  t_sysmenu *a = sysmenu_new(903, "A"), *b = sysmenu_new(904, "B");
  sysmenu_appenditem(a, "one");
  sysmenu_appenditem(b, "two");
  sysmenu_cmdid_set(a, 1, 7001);
  sysmenu_cmdid_set(b, 1, 7001);
  sysmenu_cmdid_settext(7001, "renamed");
  sysmenu_cmdid_check(7001, 1);
  sysmenu_cmdid_enable(7001, 0);
  EXPECT_EQ(native_texts(a)[0], "renamed");
  EXPECT_EQ(native_texts(b)[0], "two");
  EXPECT_FALSE(a->items[0].enabled);
  short mark = 0;
  sysmenu_cmdid_getcheck(7001, &mark);
  EXPECT_EQ(mark, SYSMENU_CHECKMARK);
  sysmenu_cmdid_settext(7999, "nobody"); /* no carrier: nothing */
  sysmenu_cmdid_delete(7001);
  EXPECT_EQ(sysmenu_itemcount(a), 0);
  EXPECT_EQ(sysmenu_itemcount(b), 1);
  sysmenu_dispose(a);
  sysmenu_dispose(b);
}

TEST_F(SysMenuTest, CommandIdTextSetterIsPublished) {
  // dlsym finds a name only if it is in the dynamic symbol table. A plain call from this test
  // could link without proving that.
  EXPECT_NE(dlsym(RTLD_DEFAULT, "sysmenu_cmdid_settext"), nullptr);
}

TEST_F(SysMenuTest, SubmenusCountThroughAndACycleEnds) {
  t_sysmenu *top = sysmenu_new(905, "Top"), *sub = sysmenu_new(906, "Sub");
  sysmenu_appenditem(top, "a");
  sysmenu_appenditem(top, "more");
  for (const char *t : {"x", "y", "z"}) sysmenu_appenditem(sub, t);
  sysmenu_assignsubmenu(top, 2, sub);
  // An item that opens a submenu is replaced in the count by the submenu's items: "a" plus x, y
  // and z makes 4.
  EXPECT_EQ(sysmenu_itemsubcount(top), 4);
  EXPECT_TRUE(sub->hierarchical);
  // Now x leads back to top, which is already being counted, so x adds nothing and "a", y and z
  // make 3. Without a guard the count would never end.
  sysmenu_assignsubmenu(sub, 1, top); /* a loop counts nothing twice */
  EXPECT_EQ(sysmenu_itemsubcount(top), 3);
  /* an old-style submenu item: command character 27, the id as mark */
  sysmenu_setcmd(top, 1, SYSMENU_SUBMENU_CMD);
  // The mark is the id given to sub when it was made, and getsubmenu must find the menu from that
  // number alone, as item 1 was never assigned one.
  sysmenu_setmark(top, 1, 906);
  t_sysmenu *found = nullptr;
  EXPECT_EQ(sysmenu_getsubmenu(top, 1, &found), 1);
  EXPECT_EQ(found, sub);
  sysmenu_dispose(sub);
  // Disposing of a submenu must clear the pointer in the item that opened it, or top would keep
  // the address of a menu that is gone.
  EXPECT_EQ(top->items[1].submenu, nullptr);
  sysmenu_dispose(top);
}

TEST_F(SysMenuTest, BarOrderReferencesAndDismissedPopups) {
  t_sysmenu *a = sysmenu_new(907, "First"), *b = sysmenu_new(908, "Second");
  sysmenu_insert(a, 0);
  // The second argument names the menu to insert before, so b lands directly in front of a. That
  // is why the entry after b is expected to be a.
  sysmenu_insert(b, 907);
  auto menus = zek::sysmenu_barmenus();
  ASSERT_GE(menus.size(), 3u);
  EXPECT_EQ(menus[0], zek::sysmenu_appmenu());
  auto at = std::find(menus.begin(), menus.end(), b);
  ASSERT_NE(at, menus.end());
  EXPECT_EQ(*(at + 1), a);
  // One menu leaves the bar by id and the other by pointer. Leaving the bar does not dispose of a
  // menu: a is still used below, and both are disposed of at the end.
  sysmenu_delete(907);
  sysmenu_deletemh(b);
  auto after = zek::sysmenu_barmenus();
  EXPECT_EQ(std::count(after.begin(), after.end(), a), 0);
  // A reference is stored under a four-character key, and a key that was never set reads as 0.
  sysmenu_setreference(a, ZEK_FOURCC('t', 'e', 's', 't'), (t_ptr_int)&menus);
  EXPECT_EQ(sysmenu_getreference(a, ZEK_FOURCC('t', 'e', 's', 't')), (t_ptr_int)&menus);
  EXPECT_EQ(sysmenu_getreference(a, ZEK_FOURCC('o', 't', 'h', 'r')), 0);
  sysmenu_appenditem(a, "only");
  // With the id 42 on the only item, a result of 0 from the pop-up cannot be mistaken for that
  // item having been chosen.
  sysmenu_cmdid_set(a, 1, 42);
  /* no display: nothing is chosen */
  EXPECT_EQ(sysmenu_cmdid_popup(a, 10, 10, 1), 0);
  EXPECT_EQ(sysmenu_popup(a, 10, 10, 1), 0);
  sysmenu_dispose(a);
  sysmenu_dispose(b);
}


/* Items show the picture file their command names, and the colour menu's
   icons 143 to 159 are swatches: box colours 0 to 15, then "no colour". */
TEST(SysMenuIcons, PictureFilesAndColourSwatches) {
  // DISPLAY is removed before the toolkit starts, so that it cannot connect to an X server and the
  // pictures must load without one.
  unsetenv("DISPLAY");
  juce::ScopedJuceInitialiser_GUI gui;
  zek_kernel_init();
  TempDir dir;
  ASSERT_EQ(zektest::write_solid_png(dir, "blue.png", 12, 12, 0, 0, 1), 0);
  // A missing drawable, or one that is not an image, gives the default transparent colour. That
  // equals none of the opaque colours expected below, so a failed load fails the comparison rather
  // than crashing.
  auto centre = [](const std::unique_ptr<juce::Drawable> &d, int x = 8, int y = 8) {
    auto *im = dynamic_cast<juce::DrawableImage *>(d.get());
    return im ? im->getImage().getPixelAt(x, y) : juce::Colour();
  };
  SysMenuItem plain, file, first, last, missing;
  file.iconname = gensym(dir.file("blue.png").c_str());
  missing.iconname = gensym(dir.file("none.png").c_str());
  first.icon = 143;
  last.icon = 159;
  EXPECT_EQ(zek::sysmenu_itemicon(plain), nullptr);
  EXPECT_EQ(zek::sysmenu_itemicon(missing), nullptr);
  EXPECT_EQ(centre(zek::sysmenu_itemicon(file), 6, 6), juce::Colours::blue);
  t_rgbcolor c0 = {};
  // Table components have 16 bits and pixels 8, so the comparison keeps the high byte: 0xAAAA
  // becomes 0xAA.
  boxcolor_peek(0, &c0);
  EXPECT_EQ(centre(zek::sysmenu_itemicon(first)), juce::Colour((juce::uint8)(c0.red >> 8),
                                                                (juce::uint8)(c0.green >> 8),
                                                                (juce::uint8)(c0.blue >> 8)));
  juce::Colour cross = centre(zek::sysmenu_itemicon(last));
  // The sampled pixel lies on the red cross. The margin of 60 also rules out greys and the
  // transparent default, whose red and green are equal.
  EXPECT_GT(cross.getRed(), cross.getGreen() + 60) << "crossed out in red";
  for (long icon = 143; icon <= 159; icon++) {
    SysMenuItem it;
    it.icon = icon;
    EXPECT_NE(zek::sysmenu_itemicon(it), nullptr) << icon;
  }
}

/* every icon the shipped interface file names is a picture that loads */
TEST(SysMenuIcons, TheShippedInterfaceIconsLoad) {
  unsetenv("DISPLAY");
  juce::ScopedJuceInitialiser_GUI gui;
  // The folder is looked up from the working directory, so the test has to be started where
  // "interfaces" is found.
  juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile("interfaces");
  juce::var doc = juce::JSON::parse(folder.getChildFile("zekinterface.json"));
  ASSERT_TRUE(doc.isObject());
  int named = 0;
  for (const char *list : {"commands", "menus"})
    for (const juce::var &entry : *doc["interface"][list].getArray())
      for (const char *key : {"icon", "downicon"})
        if (entry.hasProperty(key)) {
          named++;
          juce::File f = folder.getChildFile("icons").getChildFile(entry[key].toString());
          EXPECT_TRUE(f.existsAsFile()) << f.getFullPathName();
          EXPECT_NE(juce::Drawable::createFromImageFile(f), nullptr) << f.getFullPathName();
        }
  // The checks in the loop run only for entries that name an icon. This lower bound keeps the test
  // from passing when none was found.
  EXPECT_GE(named, 4);
}

}  // namespace
