/* Typefaces found by the small search against the toolkit's own look-up
   (which scans every font file): the same face, name, style, metrics,
   advances, kerning and outlines, for real families, default names,
   styles a family lacks and a family that is not installed. */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/text/typefaces.h"

namespace {

struct Case {
  const char *name;
  int style;
};

const Case kCases[] = {
    {"Liberation Sans", juce::Font::plain},
    {"Liberation Sans", juce::Font::bold},
    {"Liberation Sans", juce::Font::italic},
    {"Liberation Sans", juce::Font::bold | juce::Font::italic},
    {"DejaVu Sans", juce::Font::plain},
    {"DejaVu Sans", juce::Font::bold},
    /* its slanted faces are "Oblique": the toolkit falls back to "Book" */
    {"DejaVu Sans", juce::Font::italic},
    {"DejaVu Sans", juce::Font::bold | juce::Font::italic},
    {"DejaVu Sans Mono", juce::Font::bold},
    {"Liberation Mono", juce::Font::plain},
    {"Liberation Serif", juce::Font::italic},
    {"DejaVu Serif Condensed", juce::Font::plain},
    {"<Sans-Serif>", juce::Font::plain},
    {"<Serif>", juce::Font::bold},
    {"<Monospaced>", juce::Font::plain},
    {"No Such Family", juce::Font::plain},
};

/* pairs the faces kern, punctuation, digits, accents and a character no
   face here has */
const juce::String kText = juce::String::fromUTF8("AVATo Yo LT ffi WAVE, \"Hello\" 0123 V\xc3\xa4r \xe2\x88\x9a\xef\xbf\xbd");

TEST(Typefaces, TheSameAsTheToolkitsOwnLookUp) {
  for (const Case &c : kCases) {
    juce::Font font(c.name, 12.0f, c.style);
    juce::Typeface::Ptr ours = zek::typefaceForFont(font);
    juce::Typeface::Ptr theirs = juce::Font::getDefaultTypefaceForFont(font);
    SCOPED_TRACE(juce::String(c.name) + " " + font.getTypefaceStyle());
    ASSERT_TRUE(ours && theirs);
    EXPECT_EQ(ours->getName(), theirs->getName());
    EXPECT_EQ(ours->getStyle(), theirs->getStyle());
    EXPECT_EQ(ours->getAscent(), theirs->getAscent());
    EXPECT_EQ(ours->getHeightToPointsFactor(), theirs->getHeightToPointsFactor());
    EXPECT_EQ(ours->getStringWidth(kText), theirs->getStringWidth(kText));
    juce::Array<int> g1, g2;
    juce::Array<float> x1, x2;
    ours->getGlyphPositions(kText, g1, x1);
    theirs->getGlyphPositions(kText, g2, x2);
    EXPECT_EQ(g1, g2);
    EXPECT_EQ(x1, x2);
    /* kerning against every Latin-1 character, for letters that kern */
    for (juce::juce_wchar left : {'A', 'T', 'V', 'W', 'Y', 'L', 'f', 'r', '"', '.'})
      for (juce::juce_wchar right = 32; right < 256; ++right) {
        juce::String pair = juce::String::charToString(left) + juce::String::charToString(right);
        ASSERT_EQ(ours->getStringWidth(pair), theirs->getStringWidth(pair)) << pair;
      }
    for (int g : g1) {
      juce::Path p1, p2;
      EXPECT_EQ(ours->getOutlineForGlyph(g, p1), theirs->getOutlineForGlyph(g, p2)) << g;
      EXPECT_EQ(p1.toString(), p2.toString()) << g;
    }
  }
}

TEST(Typefaces, OneTypefacePerFamilyAndStyle) {
  juce::Font plain("Liberation Sans", 12.0f, juce::Font::plain);
  juce::Font bigger("Liberation Sans", 30.0f, juce::Font::plain);
  juce::Font bold("Liberation Sans", 12.0f, juce::Font::bold);
  EXPECT_EQ(zek::typefaceForFont(plain).get(), zek::typefaceForFont(bigger).get());
  EXPECT_NE(zek::typefaceForFont(plain).get(), zek::typefaceForFont(bold).get());
  /* a style the family lacks shares the face it falls back to */
  juce::Font book("DejaVu Sans", 12.0f, juce::Font::plain), slanted("DejaVu Sans", 12.0f, juce::Font::italic);
  EXPECT_EQ(zek::typefaceForFont(book).get(), zek::typefaceForFont(slanted).get());
}

TEST(Typefaces, TheLookAndFeelHandsThemOut) {
  juce::ScopedJuceInitialiser_GUI gui;
  zek::TypefaceLookAndFeel<juce::LookAndFeel_V4> look;
  juce::LookAndFeel::setDefaultLookAndFeel(&look);
  juce::Font font("Liberation Mono", 14.0f, juce::Font::bold);
  EXPECT_EQ(font.getTypefacePtr().get(), zek::typefaceForFont(font).get());
  juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
  juce::Typeface::clearTypefaceCache();
}

/* The font configuration's folders, read straight from a plain file, are
   the ones the toolkit's parser finds; anything the plain reading does not
   handle is left to that parser. */
std::vector<std::pair<std::string, std::string>> toolkits_dirs(const std::string &text) {
  std::vector<std::pair<std::string, std::string>> dirs;
  if (auto xml = juce::parseXML(juce::String::fromUTF8(text.c_str())))
    for (auto *e : xml->getChildWithTagNameIterator("dir"))
      dirs.emplace_back(e->getAllSubText().toStdString(), e->getStringAttribute("prefix").toStdString());
  return dirs;
}

TEST(Typefaces, FontConfigFoldersAsTheToolkitReadsThem) {
  struct Case {
    const char *xml;
    bool plain;
  } cases[] = {
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<!-- c -->\n"
       "<fontconfig>\n\t<dir>/usr/share/fonts</dir>\n\t<dir prefix=\"xdg\">fonts</dir>\n"
       "\t<!-- <dir>/not/this</dir> -->\n\t<dir>~/.fonts</dir>\n"
       "\t<cachedir>/var/cache</cachedir>\n\t<include ignore_missing=\"yes\">conf.d</include>\n</fontconfig>\n<!-- end -->\n",
       true},
      {"<fontconfig><dir prefix='xdg' salt = \"a>b\" >  spaced  </dir><dir/><dir prefix=\"cwd\"/></fontconfig>", true},
      {"<fontconfig><match><dir>nested, not a child</dir></match><dir>\n/a/b\n</dir></fontconfig>", true},
      {"<fontconfig><dir>/usr/share/fonts/\xc3\xa9t\xc3\xa9</dir></fontconfig>", true},
      /* an overlong form: the toolkit is handed it rewritten */
      {"<f><dir>\xc1\xb6</dir></f>", false},
      {"<fontconfig></fontconfig>", true},
      {"<fontconfig><dir>a &amp; b</dir></fontconfig>", false},
      {"<fontconfig><dir><![CDATA[/cdata]]></dir></fontconfig>", false},
      {"<!DOCTYPE fontconfig [ <!ENTITY e \"/x\"> ]><fontconfig><dir>/y</dir></fontconfig>", false},
      {"<fontconfig><dir>/a<b/></dir></fontconfig>", false},
      {"<fontconfig><dir>/unclosed</fontconfig>", false},
      {"<fontconfig><dir>/a</dir>", false},
      {"text before <fontconfig><dir>/a</dir></fontconfig>", false},
      {"<fontconfig><dir>/a</dir></fontconfig><second/>", false},
      {"\xef\xbb\xbf<fontconfig><dir>/bom</dir></fontconfig>", false},
      {"", false},
      {"<fontconfig><dir prefix=xdg>/unquoted</dir></fontconfig>", false},
      {"<fontconfig><dir =\"x\">/nameless</dir></fontconfig>", false},
      {"<fontconfig><dir>/a</match></fontconfig>", false},
      {"<!-- first --><?xml version=\"1.0\"?><fontconfig/>", false},
      {"<fontconfig><dir>/a</dir ></fontconfig >", true},
      {"<fontconfig><dir> </dir><dir>/a<!-- c -->  <!-- d -->/b <!-- e --> /c</dir></fontconfig>", true},
      /* the toolkit matches dir in any case and answers a repeated attribute's first value */
      {"<fontconfig><dir>/a</dir><diR/></fontconfig>", false},
      {"<fontconfig><dir prefix=\"xdg\" prefix=\"cwd\">fonts</dir></fontconfig>", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.xml);
    std::vector<std::pair<std::string, std::string>> ours;
    ASSERT_EQ(zek::plainFontConfigDirs(c.xml, ours), c.plain);
    if (c.plain) {
      EXPECT_EQ(ours, toolkits_dirs(c.xml));
    }
  }
  /* the fuzz corpus (inputs that once disagreed among them) */
  for (const auto &f : std::filesystem::directory_iterator("fuzz/corpus/fontconfig_dirs_fuzz")) {
    std::ifstream in(f.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<std::string, std::string>> ours;
    if (zek::plainFontConfigDirs(text, ours)) EXPECT_EQ(ours, toolkits_dirs(text)) << f.path();
  }
  /* the machine's own configuration reads plainly, to the same folders */
  juce::File conf("/etc/fonts/fonts.conf");
  if (conf.existsAsFile()) {
    std::string text = conf.loadFileAsString().toStdString();
    std::vector<std::pair<std::string, std::string>> ours;
    EXPECT_TRUE(zek::plainFontConfigDirs(text, ours));
    EXPECT_EQ(ours, toolkits_dirs(text));
  }
}

}  // namespace
