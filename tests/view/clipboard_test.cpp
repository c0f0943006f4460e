/* The "clipboard" class on the in-process clipboard (no display): type
   detection, box counts, the copy text, old text made whole, patcher
   dictionaries both ways, pictures, and the answers to bad requests. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/x11_clipboard.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"
#include "zek/zek_compression.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jgraphics_image.h"
#include "zek/zek_jpatcher_helpers.h"
#include "zek/zek_json.h"

extern "C" {
// Sends messages to a clipboard object and checks the replies, with the in-process clipboard in
// place of an X server. Each test writes through Clip, whose set() passes size, type and bytes,
// and then asks what the object makes of them: types, box count, copy text, binbuf, dictionary or
// surface. The types are bits: 1 text, 2 old patcher text, 4 patcher JSON, 8 picture, 16
// attributes, 256 other text. The clipboard is shared by the process, so a test sets its own
// content before it asks.
void clipboard_initclass(void);
long clipboard_getdatatypeforhandle(const char *text);
}

namespace {

t_symbol *S(const char *s) { return gensym(s); }

struct Env : ::testing::Environment {
  void SetUp() override {
    // Comes before the start-up calls, so code that looks for DISPLAY finds none.
    unsetenv("DISPLAY");
    zek_kernel_init();
    jpatcher_api_init();
    clipboard_initclass();
    zek::platform::sysclip_use_inprocess();
  }
};
const auto *g_env = ::testing::AddGlobalTestEnvironment(new Env);

// Owns one clipboard object for the length of a test. set() returns the message's own result, 0
// when done and -1 when refused.
struct Clip {
  t_object *c = (t_object *)object_new_typed(S("nobox"), S("clipboard"), 0, nullptr);
  ~Clip() { object_free(c); }
  long set(const std::string &text, long type = 1) {
    return (long)(t_ptr_int)object_method(c, S("setdata"), (void *)(t_ptr_int)text.size(), (void *)(t_ptr_int)type,
                                          text.data());
  }
  long has(long type) { return (long)(t_ptr_int)object_method(c, S("hasdatatype"), (void *)(t_ptr_int)type); }
  short count() { return (short)(t_ptr_int)object_method(c, S("objectcount")); }
  std::string get(long type = 1) {
    t_handle h = sysmem_newhandle(0);
    std::string out = object_method(c, S("getdata"), h, (void *)(t_ptr_int)type) == nullptr ? *h : "<none>";
    sysmem_freehandle(h);
    return out;
  }
};

std::string compressed(const std::string &json) {
  t_handle h = sysmem_newhandle(0);
  compression_compressjson(json.data(), (long)json.size(), h);
  // Built from the handle's size, because compressed bytes may contain zeros that would cut a C
  // string short.
  std::string out(*h, (size_t)sysmem_handlesize(h));
  sysmem_freehandle(h);
  return out;
}

}  // namespace

TEST(Clipboard, DetectsWhatTheTextIs) {
  struct Case {
    std::string text;
    long type;
  };
  // Leading blanks are skipped. "boxes" outweighs "attributes" when both are present, and "lines"
  // alone isn't enough for a patcher, so it falls to 256.
  const Case cases[] = {
      {"  \t\n{\"patcher\":{\"boxes\":[]}}", 4},
      {"{\"attributes\":{\"a\":1}}", 16},
      {"{\"attributes\":{},\"boxes\":[]}", 4},
      {compressed("{\"boxes\":[]}"), 4},
      {"zek v2;\r#P newex 1 2 3;", 2},
      {"  #N vpatcher 1 2 3 4;", 2},
      {"#P toggle;", 2},
      {"{\"lines\":[]}", 256},
      {"hello", 256},
      {"", 256},
  };
  for (const Case &c : cases) EXPECT_EQ(clipboard_getdatatypeforhandle(c.text.c_str()), c.type) << c.text;
}

TEST(Clipboard, OneKindAfterEveryWrite) {
  Clip clip;
  clip.set("{\"boxes\":[]}");
  EXPECT_TRUE(clip.has(1));
  EXPECT_TRUE(clip.has(4));
  EXPECT_FALSE(clip.has(2));
  EXPECT_FALSE(clip.has(8));
  // JSON is text as well, so both bits are set: 1 | 4 = 5.
  EXPECT_EQ(jclipboard_datatypes(), 1 | 4);
  // Only the bytes and the type given are checked: this is 9 bytes and no real picture, yet it is
  // stored as type 8.
  std::string png = "\x89PNG fake";
  EXPECT_EQ(clip.set(png, 8), 0);
  EXPECT_TRUE(clip.has(8));
  EXPECT_FALSE(clip.has(1)) << "no text after a picture";
  EXPECT_EQ((long)(t_ptr_int)object_method(clip.c, S("getdatasize"), (void *)8), (long)png.size());
  EXPECT_EQ((long)(t_ptr_int)object_method(clip.c, S("getdatasize"), (void *)1), 0);
  EXPECT_EQ(clip.get(1), "<none>");
  EXPECT_EQ(clip.set("x", 3), -1) << "a type with no flavour is refused, not reported done";
  EXPECT_EQ(clip.set("", 1), 0);
  object_method(clip.c, S("clear"));
  EXPECT_FALSE(clip.has(1));
}

TEST(Clipboard, UTF8TextRoundTripsByteForByte) {
  Clip clip;
  // Holds UTF-8 sequences of two, three and four bytes and a CR LF, so a change of encoding or
  // line ends would show.
  std::string text = "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x8E\xB9\r\nline";
  clip.set(text + std::string(1, '\0'));
  EXPECT_EQ(clip.get(1), text) << "a counted terminator is not part of the text";
}

TEST(Clipboard, CountsBoxes) {
  Clip clip;
  clip.set("{\"boxes\":[{\"box\":{\"id\":\"a\"}},{\"box\":{\"id\":\"b\"}},{\"box\":{\"id\":\"c\"}}]}");
  EXPECT_EQ(clip.count(), 2);
  // The box's text contains "box" in quotes, which a plain search for the key would take for a
  // second box.
  clip.set("{\"boxes\":[{\"box\":{\"text\":\"\\\"box\\\"\"}}]}");
  EXPECT_EQ(clip.count(), 1) << "a key inside the box's own strings is skipped with it";
  clip.set("{\"boxes\":[]}");
  EXPECT_EQ(clip.count(), 0);
  clip.set("#P window clipboard copycount 5;\r#P newex 1 2;");
  EXPECT_EQ(clip.count(), 2);
  clip.set("#P window clipboard copycount -3;\r#P newex 1 2;");
  EXPECT_EQ(clip.count(), 0) << "a negative count is none";
  // Of the four lines only the newex line makes a box.
  clip.set("#P newex 1 2 3;\r#P connect 0 0 1 0;\r#P pop;\r#P window setfont Arial 12;");
  EXPECT_EQ(clip.count(), 1) << "connect, pop and setfont lines are not boxes";
  clip.set("plain words");
  EXPECT_EQ(clip.count(), 0);
}

// A quoted text ends at its closing quote and a bare one at the next space. With no closing quote
// it runs to the end, and with nothing after the keyword it is empty.
TEST(Clipboard, CopyTextStopsAtTheText) {
  Clip clip;
  struct Case {
    const char *text, *copy;
  };
  const Case cases[] = {
      {"#P window clipboard copytext \"hello there\"\r#E", "hello there"},
      {"#P window clipboard copytext abc #E", "abc"},
      {"#P window clipboard copytext \"no end", "no end"},
      {"#P window clipboard copytext", ""},
  };
  for (const Case &c : cases) {
    clip.set(c.text);
    t_handle h = sysmem_newhandle(0);
    object_method(clip.c, S("getcopytext"), h);
    // An empty result may leave a handle of size 0, which has no terminated string to read.
    EXPECT_STREQ(sysmem_handlesize(h) ? *h : "", c.copy) << c.text;
    sysmem_freehandle(h);
  }
}

// Old text may be a bare run of box lines. "tobinbuf" then puts the version line and a "#N
// vpatcher" line in front and "#P pop;" at the end, so that it reads as a whole patcher.
TEST(Clipboard, OldTextGetsItsHeader) {
  Clip clip;
  clip.set("#P newex 10 10 50 196617 metro 100;");
  t_binbuf *b = binbuf_new();
  // Starts at 1 so that the 0 checked below must have been written by the method. It stays 1 for
  // text that brings its own header.
  short flag = 1;
  ASSERT_EQ(object_method(clip.c, S("tobinbuf"), b, &flag), nullptr);
  EXPECT_EQ(flag, 0) << "the header was missing";
  t_handle h = sysmem_newhandle(0);
  long len = 0;
  binbuf_totext(b, h, &len);
  // binbuf_totext reports the length, so the string is cut there and not at a terminator.
  std::string text(*h, (size_t)len);
  EXPECT_EQ(text.find("zek v2;"), 0u) << text;
  EXPECT_NE(text.find("#N vpatcher 100 100 700 500;"), std::string::npos) << text;
  EXPECT_NE(text.find("#P pop;"), std::string::npos) << text;
  sysmem_freehandle(h);
  object_free(b);
  clip.set("zek v2;\r#P newex 1 2;");
  // A fresh binbuf, so nothing of the first conversion is left in it.
  b = binbuf_new();
  flag = 1;
  object_method(clip.c, S("tobinbuf"), b, &flag);
  EXPECT_EQ(flag, 1);
  object_free(b);
}

TEST(Clipboard, DictionariesBothWays) {
  Clip clip;
  t_dictionary *d = dictionary_new();
  // The key "boxes" is what makes the text count as type 4; its value needn't be an array for
  // that.
  dictionary_appendlong(d, S("boxes"), 3);
  // Both messages must give the same dictionary back, so the reader has to recognise compressed
  // text by itself.
  for (const char *msg : {"fromdictionary", "fromdictionary_compress"}) {
    ASSERT_EQ(object_method(clip.c, S(msg), d), nullptr) << msg;
    EXPECT_TRUE(clip.has(4)) << msg;
    t_dictionary *back = nullptr;
    ASSERT_EQ(object_method(clip.c, S("todictionary"), &back), nullptr) << msg;
    ASSERT_NE(back, nullptr);
    t_atom_long n = 0;
    dictionary_getlong(back, S("boxes"), &n);
    EXPECT_EQ(n, 3);
    // Each successful "todictionary" makes a new dictionary that the caller frees.
    object_free(back);
  }
  object_free(d);
  EXPECT_NE(object_method(clip.c, S("todictionary"), nullptr), nullptr);
  ConsoleCapture console;
  clip.set("{\"boxes\": ]}");
  // A non-null start value, so the null found afterwards shows that the failing call cleared it.
  t_dictionary *none = (t_dictionary *)0x1;
  EXPECT_NE(object_method(clip.c, S("todictionary"), &none), nullptr);
  EXPECT_EQ(none, nullptr);
  auto texts = console.texts();
  // Guards the index below: the line looked for is the last but one, with another message after
  // it.
  ASSERT_GE(texts.size(), 2u);
  EXPECT_NE(texts[texts.size() - 2].find("clipboard JSON conversion"), std::string::npos);
}

TEST(Clipboard, PictureBecomesASurface) {
  // The sides differ, 5 by 3, so swapped width and height would be noticed.
  juce::Image im(juce::Image::ARGB, 5, 3, true);
  im.setPixelAt(1, 1, juce::Colours::red);
  juce::MemoryOutputStream out;
  juce::PNGImageFormat().writeImageToStream(im, out);
  Clip clip;
  clip.set(std::string((const char *)out.getData(), out.getDataSize()), 8);
  t_jsurface *s = nullptr;
  ASSERT_EQ(object_method(clip.c, S("getimage"), &s), nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(s), 5);
  EXPECT_EQ(jgraphics_image_surface_get_height(s), 3);
  // The surface was made for the caller, who has to destroy it.
  jgraphics_surface_destroy(s);
  // Text replaces the picture, so the next "getimage" has nothing to decode and answers with an
  // error.
  clip.set("text");
  EXPECT_NE(object_method(clip.c, S("getimage"), &s), nullptr);
}
