/* Typefaces found by a small search instead of the toolkit's scan.  The
   toolkit opens every file of the font folders to learn each face's family
   and style, then picks, for a family and style, the first face of its
   sorted list.  Here only the files named after the family are opened
   (font files carry their family's name, "LiberationSans-Bold.ttf"); a
   family no file is named after is looked up in fontconfig's own list.
   The faces found are ordered and picked by the toolkit's rules, and each
   is read the way the toolkit reads it, so text measures and draws as
   before.  One lock guards FreeType, the file list and the caches. */
#include "graphics/text/typefaces.h"

#include "graphics/text/nativetext.h"
#include "graphics/text/utf8text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

/* the toolkit's own hook for a font's typeface, which every look-and-feel
   sets to ask the default look-and-feel */
namespace juce {
using GetTypefaceForFont = Typeface::Ptr (*)(const Font &);
extern GetTypefaceForFont juce_getTypefaceForFont;
}  // namespace juce

namespace zek {

namespace {

std::mutex s_lock;
/* one library for the process's life: typefaces outlive every owner that
   could close it */
FT_Library s_lib = nullptr;

FT_Library library() {
  if (!s_lib && FT_Init_FreeType(&s_lib) != 0) s_lib = nullptr;
  return s_lib;
}

/* one scalable face of a font file, as the toolkit's scan records it */
struct FaceInfo {
  juce::File file;
  int index = 0;
  juce::String family, style;
  bool mono = false, sans = false;
};

struct FontFile {
  std::string path;
  std::string key; /* lower-case name without extension, spaces, dashes or underscores */
  bool probed = false;
  std::vector<FaceInfo> faces;
};

std::string squash(const juce::String &s) { return s.toLowerCase().removeCharacters(" -_").toStdString(); }

std::string squash_file_name(const char *name) {
  std::string key;
  const char *dot = strrchr(name, '.');
  for (const char *p = name; *p && p != dot; ++p)
    if (*p != ' ' && *p != '-' && *p != '_') key += (char)tolower((unsigned char)*p);
  return key;
}

bool sans_by_name(const juce::String &family) {
  static const char *names[] = {"Sans", "Verdana", "Arial", "Ubuntu"};
  for (const char *n : names)
    if (family.containsIgnoreCase(n)) return true;
  return false;
}

/* the toolkit parses the whole configuration into a tree to find these */
}  // namespace

bool plainFontConfigDirs(const std::string &x, std::vector<std::pair<std::string, std::string>> &out) {
  static const char *space = " \t\r\n";
  const size_t n = x.size();
  /* bytes that are not well-formed UTF-8 reach the toolkit's parser
     through the text layer's conversion, which rewrites them (the
     toolkit's own validity check passes overlong forms) */
  if ((n > 0 && (unsigned char)x[0] >= 0x80) || n > (size_t)INT32_MAX || fromUTF8(x.data(), (int)n).toStdString() != x)
    return false;
  if (x.find('\0') != std::string::npos || x.find('&') != std::string::npos ||
      x.find("<![CDATA[") != std::string::npos)
    return false;
  auto valid_name = [](const std::string &nm) {
    if (nm.empty() || !(isalpha((unsigned char)nm[0]) || nm[0] == '_')) return false;
    for (char ch : nm)
      if (!(isalnum((unsigned char)ch) || strchr("-_.:", ch))) return false;
    return true;
  };
  size_t p = 0;
  int depth = 0;
  bool in_dir = false, had_root = false, prolog = true, declared = false;
  std::vector<std::string> open;
  std::string text, prefix;
  while (p < n) {
    size_t lt = x.find('<', p);
    if (lt == std::string::npos) lt = n;
    if (in_dir) {
      /* the toolkit may rewrite other control characters */
      for (size_t i = p; i < lt; ++i)
        if ((unsigned char)x[i] < 0x20 && x[i] != '\t' && x[i] != '\n') return false;
      text.append(x, p, lt - p);
    }
    /* no text outside the root element */
    else if (depth == 0 && x.find_first_not_of(space, p) < lt) return false;
    if (lt == n) break;
    auto starts = [&](const char *s) { return x.compare(lt, strlen(s), s) == 0; };
    if (starts("<!--")) {
      size_t e = x.find("-->", lt + 4);
      if (e == std::string::npos) return false;
      p = e + 3;
      prolog = false;
      continue;
    }
    /* a declaration first, then a document type, before anything else */
    if (starts("<?")) {
      /* the toolkit looks for the end past the opening "<?" */
      size_t e = x.find("?>", lt + 2);
      if (e == std::string::npos || !prolog || declared) return false;
      p = e + 2;
      declared = true;
      continue;
    }
    if (starts("<!DOCTYPE")) {
      size_t e = x.find('>', lt);
      if (e == std::string::npos || !prolog || x.find_first_of("[<", lt + 1) < e) return false;
      p = e + 1;
      prolog = false;
      continue;
    }
    prolog = false;
    if (starts("<!") || (in_dir && !starts("</"))) return false;
    /* the tag, to the first '>' outside quotes */
    size_t e = lt + 1;
    char quote = 0;
    for (; e < n && (quote || x[e] != '>'); ++e) {
      if (quote) quote = x[e] == quote ? 0 : quote;
      else if (x[e] == '"' || x[e] == '\'') quote = x[e];
      else if (x[e] == '<') return false;
    }
    if (e >= n) return false;
    std::string tag = x.substr(lt + 1, e - lt - 1);
    p = e + 1;
    if (tag.empty()) return false;
    if (tag[0] == '/') {
      std::string closing = tag.substr(1);
      while (!closing.empty() && strchr(space, closing.back())) closing.pop_back();
      if (open.empty() || open.back() != closing) return false;
      open.pop_back();
      if (--depth < 0) return false;
      if (depth == 1 && in_dir) {
        /* the toolkit drops text that is only white space */
        if (text.find_first_not_of(" \t\n\v\f\r") == std::string::npos) text.clear();
        out.emplace_back(text, prefix), in_dir = false;
      }
      continue;
    }
    const bool empty = tag.back() == '/';
    if (empty) tag.pop_back();
    const size_t name_end = std::min(tag.find_first_of(space), tag.size());
    const std::string name = tag.substr(0, name_end);
    if (!valid_name(name)) return false;
    /* the toolkit finds its dirs ignoring case: any other spelling is left to it */
    if (depth == 1 && name != "dir" && strcasecmp(name.c_str(), "dir") == 0) return false;
    if (depth == 0) {
      if (had_root || empty) return false;
      had_root = true;
    }
    /* attributes: name = "value" */
    std::string pre;
    bool has_pre = false;
    for (size_t at = tag.find_first_not_of(space, name_end); at != std::string::npos;
         at = tag.find_first_not_of(space, at)) {
      const size_t eq = tag.find('=', at);
      if (eq == std::string::npos) return false;
      std::string an = tag.substr(at, eq - at);
      while (!an.empty() && strchr(space, an.back())) an.pop_back();
      if (!valid_name(an)) return false;
      const size_t q = tag.find_first_not_of(space, eq + 1);
      if (q == std::string::npos || (tag[q] != '"' && tag[q] != '\'')) return false;
      const size_t close = tag.find(tag[q], q + 1);
      if (close == std::string::npos) return false;
      /* the toolkit answers the first of repeated attributes */
      if (an == "prefix" && !has_pre) pre = tag.substr(q + 1, close - q - 1), has_pre = true;
      at = close + 1;
    }
    const bool dir = depth == 1 && name == "dir";
    if (empty) {
      if (dir) out.emplace_back(std::string(), pre);
      continue;
    }
    if (dir) in_dir = true, text.clear(), prefix = pre;
    open.push_back(name);
    ++depth;
  }
  return depth == 0 && had_root;
}

namespace {

/* the folders the toolkit scans: its environment variable, else the dirs
   of fonts.conf */
juce::StringArray font_folders() {
  juce::StringArray dirs;
  dirs.addTokens(zek::fromUTF8(getenv("JUCE_FONT_PATH")), ";,", "");
  dirs.removeEmptyStrings(true);
  if (dirs.isEmpty()) {
    static const char *confs[] = {"/etc/fonts/fonts.conf", "/usr/share/fonts/fonts.conf",
                                  "/usr/local/etc/fonts/fonts.conf", "/usr/share/defaults/fonts/fonts.conf"};
    std::vector<std::pair<std::string, std::string>> found; /* text, prefix */
    for (const char *c : confs) {
      std::string x;
      if (FILE *f = fopen(c, "rb")) {
        char buf[4096];
        for (size_t got; (got = fread(buf, 1, sizeof buf, f)) > 0;) x.append(buf, got);
        fclose(f);
      } else {
        continue;
      }
      found.clear();
      if (plainFontConfigDirs(x, found)) break;
      found.clear();
      if (auto xml = juce::parseXML(juce::File(c))) {
        for (auto *e : xml->getChildWithTagNameIterator("dir"))
          found.emplace_back(e->getAllSubText().toStdString(), e->getStringAttribute("prefix").toStdString());
        break;
      }
    }
    for (const auto &d : found) {
      juce::String path = zek::fromUTF8(d.first.c_str()).trim();
      if (path.isEmpty()) continue;
      if (d.second == "xdg") {
        juce::String home = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
        if (home.trimStart().isEmpty()) home = "~/.local/share";
        path = juce::File(home).getChildFile(path).getFullPathName();
      }
      dirs.add(path);
    }
  }
  if (dirs.isEmpty()) dirs.add("/usr/X11R6/lib/X11/fonts");
  dirs.removeDuplicates(false);
  return dirs;
}

/* the toolkit's kinds of font file, by extension in any case */
bool scanned_kind(const char *name) {
  const char *dot = strrchr(name, '.');
  if (!dot || strlen(dot) != 4) return false;
  char ext[4];
  for (int i = 0; i < 3; ++i) ext[i] = (char)tolower((unsigned char)dot[1 + i]);
  ext[3] = 0;
  static const char *kinds[] = {"ttf", "pfb", "pcf", "otf"};
  for (const char *k : kinds)
    if (memcmp(ext, k, 4) == 0) return true;
  return false;
}

/* every font file below a folder, through links, each folder once; a path
   is only made for what needs one (font folders hold mostly other files) */
void walk(std::string &dir, std::set<std::pair<dev_t, ino_t>> &seen, std::vector<FontFile> &out) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !seen.insert({st.st_dev, st.st_ino}).second) return;
  DIR *d = opendir(dir.c_str());
  if (!d) return;
  const size_t base = dir.size();
  while (dirent *e = readdir(d)) {
    const char *n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    const bool maybe_dir = e->d_type == DT_DIR || e->d_type == DT_LNK || e->d_type == DT_UNKNOWN;
    const bool font = scanned_kind(n);
    if (!maybe_dir && !(font && e->d_type == DT_REG)) continue;
    dir.resize(base);
    dir += '/';
    dir += n;
    bool isdir = e->d_type == DT_DIR, isfile = e->d_type == DT_REG;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      if (stat(dir.c_str(), &st) != 0) continue;
      isdir = S_ISDIR(st.st_mode), isfile = S_ISREG(st.st_mode);
    }
    if (isdir) {
      walk(dir, seen, out);
    } else if (isfile && font) {
      out.push_back({dir, squash_file_name(n), false, {}});
    }
  }
  dir.resize(base);
  closedir(d);
}

std::vector<FontFile> &font_files() {
  static std::vector<FontFile> files = [] {
    std::vector<FontFile> out;
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const juce::String &dir : font_folders()) {
      std::string path = juce::File::getCurrentWorkingDirectory().getChildFile(dir).getFullPathName().toStdString();
      walk(path, seen, out);
    }
    return out;
  }();
  return files;
}

FT_Face open_face(const juce::File &file, int index) {
  FT_Face face = nullptr;
  if (!library() || FT_New_Face(s_lib, file.getFullPathName().toRawUTF8(), index, &face) != 0) return nullptr;
  if (FT_Select_Charmap(face, ft_encoding_unicode) != 0 && face->num_charmaps > 0)
    FT_Set_Charmap(face, face->charmaps[0]);
  return face;
}

void probe(FontFile &f) {
  if (f.probed) return;
  f.probed = true;
  const juce::File file(zek::fromUTF8(f.path.c_str()));
  int count = 1;
  for (int i = 0; i < count; ++i) {
    FT_Face face = nullptr;
    if (!library() || FT_New_Face(s_lib, f.path.c_str(), i, &face) != 0) continue;
    if (i == 0) count = (int)face->num_faces;
    if (face->face_flags & FT_FACE_FLAG_SCALABLE) {
      FaceInfo info;
      info.file = file;
      info.index = i;
      info.family = juce::String(face->family_name);
      info.style = juce::String(face->style_name);
      info.mono = (face->face_flags & FT_FACE_FLAG_FIXED_WIDTH) != 0;
      info.sans = sans_by_name(info.family);
      f.faces.push_back(info);
    }
    FT_Done_Face(face);
  }
}

/* the toolkit's order: regular styles first, then by style name, flags,
   face index and file */
int style_normalcy(const juce::String &style) {
  if (style == "Regular") return 0;
  if (style == "Roman") return 1;
  if (style == "Book") return 2;
  if (style.containsIgnoreCase("Bold")) return 3;
  if (style.containsIgnoreCase("Italic")) return 4;
  return 5;
}

bool face_before(const FaceInfo *a, const FaceInfo *b) {
  auto tie = [](const FaceInfo &t) {
    return std::make_tuple(t.family, style_normalcy(t.style), t.style, t.sans, t.mono, t.index, t.file);
  };
  return tie(*a) < tie(*b);
}

/* Files fontconfig lists for a family whose files carry another name;
   its list of families is a superset of the names FreeType reports. */
void add_fontconfig_files(const juce::String &family, std::vector<FontFile *> &out) {
  /* the text engine ends fontconfig at exit */
  ensureTextEngine();
  if (!FcInit()) return;
  FcPattern *pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, (const FcChar8 *)family.toRawUTF8());
  FcObjectSet *os = FcObjectSetBuild(FC_FILE, (char *)nullptr);
  FcFontSet *fs = FcFontList(nullptr, pat, os);
  for (int i = 0; fs && i < fs->nfont; ++i) {
    FcChar8 *name = nullptr;
    if (FcPatternGetString(fs->fonts[i], FC_FILE, 0, &name) != FcResultMatch) continue;
    /* only what the toolkit itself would have scanned */
    for (FontFile &f : font_files())
      if (f.path == (const char *)name && std::find(out.begin(), out.end(), &f) == out.end()) out.push_back(&f);
  }
  if (fs) FcFontSetDestroy(fs);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
}

/* Every scalable face of the family, in the toolkit's order.  Families
   are compared as the toolkit compares them, exactly, or ignoring case
   for the default-name choice. */
std::map<std::pair<juce::String, bool>, std::vector<const FaceInfo *>> s_families;

const std::vector<const FaceInfo *> &family_faces(const juce::String &family, bool ignoreCase) {
  auto key = std::make_pair(ignoreCase ? family.toLowerCase() : family, ignoreCase);
  auto it = s_families.find(key);
  if (it != s_families.end()) return it->second;
  auto same = [&](const juce::String &f) { return ignoreCase ? f.equalsIgnoreCase(family) : f == family; };
  std::vector<FontFile *> files;
  const std::string k = squash(family);
  for (FontFile &f : font_files())
    if (!k.empty() && f.key.compare(0, k.size(), k) == 0) files.push_back(&f);
  auto collect = [&] {
    std::vector<const FaceInfo *> out;
    for (FontFile *f : files) {
      probe(*f);
      for (const FaceInfo &fi : f->faces)
        if (same(fi.family)) out.push_back(&fi);
    }
    return out;
  };
  std::vector<const FaceInfo *> faces = collect();
  if (faces.empty()) {
    add_fontconfig_files(family, files);
    faces = collect();
  }
  std::sort(faces.begin(), faces.end(), face_before);
  return s_families[key] = std::move(faces);
}

/* The toolkit's choice for a default name: the first of its preferred
   families that is installed as the right kind; "" when none is (its
   further fallbacks need the whole list). */
juce::String real_default_name(const juce::String &name) {
  enum Kind { SANS, SERIF, MONO };
  static const char *sans[] = {"Verdana", "Bitstream Vera Sans", "Luxi Sans", "Liberation Sans", "DejaVu Sans",
                               "Sans"};
  static const char *serif[] = {"Bitstream Vera Serif", "Times", "Nimbus Roman", "Liberation Serif",
                                "DejaVu Serif", "Serif"};
  static const char *mono[] = {"DejaVu Sans Mono", "Bitstream Vera Sans Mono", "Sans Mono", "Liberation Mono",
                               "Courier", "DejaVu Mono", "Mono"};
  Kind kind;
  const char *const *targets;
  size_t n;
  if (name == juce::Font::getDefaultSansSerifFontName()) kind = SANS, targets = sans, n = std::size(sans);
  else if (name == juce::Font::getDefaultSerifFontName()) kind = SERIF, targets = serif, n = std::size(serif);
  else if (name == juce::Font::getDefaultMonospacedFontName()) kind = MONO, targets = mono, n = std::size(mono);
  else return name;
  for (size_t i = 0; i < n; ++i)
    for (const FaceInfo *f : family_faces(targets[i], true)) {
      bool fits = kind == SANS ? f->sans : kind == MONO ? f->mono : !(f->sans || f->mono);
      if (fits) return targets[i];
    }
  return {};
}

/* A toolkit custom typeface over one FreeType face.  Measuring needs only
   a glyph's advance and its kerning against the next character, both
   FreeType's own figures, so it never builds an outline; outlines are made
   when a glyph is first drawn.  The measures are the ones the toolkit's
   custom typeface gives once every glyph is loaded with its kerning pairs:
   a glyph counts as present exactly when its outline would load. */
class FileTypeface : public juce::CustomTypeface {
 public:
  FileTypeface(FT_Face f, const juce::String &name, const juce::String &style) : face(f) {
    if (face) {
      height = (float)(face->ascender - face->descender);
      kerns = (face->face_flags & FT_FACE_FLAG_KERNING) != 0;
      setCharacteristics(name, style, (float)face->ascender / height, L' ');
    }
  }
  ~FileTypeface() override {
    std::lock_guard<std::mutex> g(s_lock);
    if (face) FT_Done_Face(face);
  }

  bool loadGlyphIfPossible(juce::juce_wchar c) override {
    std::lock_guard<std::mutex> g(s_lock);
    if (!face || !load(c)) return false;
    float scale = 1.0f / height;
    juce::Path shape;
    if (!outline_path<true>(&shape, face->glyph->outline, scale)) return false;
    addGlyph(c, shape, (float)face->glyph->metrics.horiAdvance * scale);
    return true;
  }

  float getStringWidth(const juce::String &text) override {
    float x = 0;
    measure(text, [&](juce::juce_wchar c, bool present, float spacing) {
      if (present) {
        x += spacing;
      } else if (auto fallbackTypeface = Typeface::getFallbackTypeface()) {
        if (fallbackTypeface.get() != this) x += fallbackTypeface->getStringWidth(juce::String::charToString(c));
      }
    });
    return x;
  }

  void getGlyphPositions(const juce::String &text, juce::Array<int> &resultGlyphs, juce::Array<float> &xOffsets) override {
    /* grown once rather than a few elements at a time */
    const int n = text.length();
    resultGlyphs.ensureStorageAllocated(resultGlyphs.size() + n);
    xOffsets.ensureStorageAllocated(xOffsets.size() + n + 1);
    xOffsets.add(0);
    float x = 0;
    measure(text, [&](juce::juce_wchar c, bool present, float spacing) {
      float width = 0.0f;
      int glyphChar = 0;
      if (present) {
        width = spacing;
        glyphChar = (int)c;
      } else {
        auto fallbackTypeface = getFallbackTypeface();
        if (fallbackTypeface != nullptr && fallbackTypeface.get() != this) {
          juce::Array<int> subGlyphs;
          juce::Array<float> subOffsets;
          fallbackTypeface->getGlyphPositions(juce::String::charToString(c), subGlyphs, subOffsets);
          if (subGlyphs.size() > 0) {
            glyphChar = subGlyphs.getFirst();
            width = subOffsets[1];
          }
        }
      }
      x += width;
      resultGlyphs.add(glyphChar);
      xOffsets.add(x);
    });
  }

 private:
  FT_Face face;
  float height = 1.0f;
  bool kerns = false;

  /* a character's glyph and advance, learnt once */
  struct Advance {
    FT_UInt glyph = 0;
    float width = 0; /* in units of the face's height */
    bool present = false, known = false;
  };
  std::unique_ptr<Advance[]> low; /* characters below 256, indexed directly */
  std::map<juce::juce_wchar, Advance> high;

  bool load(juce::juce_wchar c) {
    FT_UInt gi = FT_Get_Char_Index(face, (FT_ULong)c);
    return FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) == 0 &&
           face->glyph->format == ft_glyph_format_outline;
  }

  /* Lock held. */
  const Advance &advance(juce::juce_wchar c) {
    if ((uint32_t)c < 256 && low && low[(size_t)c].known) return low[(size_t)c];
    return learn(c);
  }

  const Advance &learn(juce::juce_wchar c) {
    Advance *a;
    if ((uint32_t)c < 256) {
      if (!low) low.reset(new Advance[256]);
      a = &low[(size_t)c];
    } else {
      auto it = high.find(c);
      if (it != high.end()) return it->second;
      a = &high[c];
    }
    a->known = true;
    if (!face) return *a;
    a->glyph = FT_Get_Char_Index(face, (FT_ULong)c);
    if (load(c) && outline_path<false>(nullptr, face->glyph->outline, 1.0f / height)) {
      a->present = true;
      a->width = (float)face->glyph->metrics.horiAdvance * (1.0f / height);
    }
    return *a;
  }

  /* Calls each(c, whether its glyph is present, spacing to the next
     character) for every character, in order; a missing glyph's call is
     made outside the lock (its fallback typeface may be one of ours). */
  template <class Each>
  void measure(const juce::String &text, Each each) {
    std::unique_lock<std::mutex> g(s_lock);
    for (auto t = text.getCharPointer(); !t.isEmpty();) {
      juce::juce_wchar c = t.getAndAdvance(), next = *t;
      const Advance a = advance(c);
      if (!a.present) {
        g.unlock();
        each(c, false, 0.0f);
        g.lock();
        continue;
      }
      const float k = kerns && next != 0 ? kerning(c, a.glyph, next) : 0.0f;
      each(c, true, k != 0.0f ? a.width + k : a.width);
    }
  }

  /* The toolkit's kerning pair: the next character's glyph as the face's
     character map gives it, the amount FreeType's, none when zero; both
     kept per pair.  Lock held. */
  std::unordered_map<uint64_t, float> pairs;

  float kerning(juce::juce_wchar c, FT_UInt left, juce::juce_wchar next) {
    const uint64_t key = (uint64_t)(uint32_t)c << 32 | (uint32_t)next;
    auto it = pairs.find(key);
    if (it != pairs.end()) return it->second;
    float amount = 0.0f;
    FT_UInt right = FT_Get_Char_Index(face, (FT_ULong)next);
    FT_Vector k;
    if (right != 0 && FT_Get_Kerning(face, left, right, ft_kerning_unscaled, &k) == 0 && k.x != 0)
      amount = (float)k.x / height;
    pairs.emplace(key, amount);
    return amount;
  }

  /* the outline in the toolkit's own steps, so the paths are the same;
     without a path, only whether it would convert */
  template <bool Build>
  static bool outline_path(juce::Path *dest, const FT_Outline &outline, float sx) {
    float sy = -sx;
    const short *contours = outline.contours;
    const char *tags = outline.tags;
    const FT_Vector *pts = outline.points;
    for (int c = 0; c < outline.n_contours; ++c) {
      const int start = c == 0 ? 0 : contours[c - 1] + 1, end = contours[c];
      for (int p = start; p <= end; ++p) {
        float x = sx * (float)pts[p].x, y = sy * (float)pts[p].y;
        if (Build && p == start) {
          if (FT_CURVE_TAG(tags[p]) == FT_Curve_Tag_Conic) {
            float x2 = sx * (float)pts[end].x, y2 = sy * (float)pts[end].y;
            if (FT_CURVE_TAG(tags[end]) != FT_Curve_Tag_On) x2 = (x + x2) * 0.5f, y2 = (y + y2) * 0.5f;
            dest->startNewSubPath(x2, y2);
          } else {
            dest->startNewSubPath(x, y);
          }
        }
        if (FT_CURVE_TAG(tags[p]) == FT_Curve_Tag_On) {
          if (Build && p != start) dest->lineTo(x, y);
        } else if (FT_CURVE_TAG(tags[p]) == FT_Curve_Tag_Conic) {
          const int next = p == end ? start : p + 1;
          float x2 = sx * (float)pts[next].x, y2 = sy * (float)pts[next].y;
          if (FT_CURVE_TAG(tags[next]) == FT_Curve_Tag_Conic) x2 = (x + x2) * 0.5f, y2 = (y + y2) * 0.5f;
          else ++p;
          if (Build) dest->quadraticTo(x, y, x2, y2);
        } else if (FT_CURVE_TAG(tags[p]) == FT_Curve_Tag_Cubic) {
          const int n1 = p + 1, n2 = p == end - 1 ? start : p + 2;
          if (p >= end || FT_CURVE_TAG(tags[n1]) != FT_Curve_Tag_Cubic || FT_CURVE_TAG(tags[n2]) != FT_Curve_Tag_On)
            return false;
          if (Build)
            dest->cubicTo(x, y, sx * (float)pts[n1].x, sy * (float)pts[n1].y, sx * (float)pts[n2].x,
                          sy * (float)pts[n2].y);
          p += 2;
        }
      }
      if (Build) dest->closeSubPath();
    }
    return true;
  }
};

/* typefaces made, per family and style */
std::map<std::pair<juce::String, juce::String>, juce::Typeface::Ptr> *s_made = nullptr;

}  // namespace

juce::Typeface::Ptr typefaceForFont(const juce::Font &font) {
  const juce::String name = font.getTypefaceName(), wanted = font.getTypefaceStyle();
  std::unique_lock<std::mutex> g(s_lock);
  if (s_made) {
    auto it = s_made->find({name, wanted});
    if (it != s_made->end()) return it->second;
  }
  juce::String real = real_default_name(name);
  if (real.isEmpty()) {
    g.unlock();
    return juce::Font::getDefaultTypefaceForFont(font);
  }
  const std::vector<const FaceInfo *> &faces = family_faces(real, false);
  /* a style the family lacks becomes its most regular one */
  juce::StringArray styles;
  for (const FaceInfo *f : faces) styles.addIfNotAlreadyThere(f->style);
  juce::String style = styles.contains(wanted) ? wanted : styles[0];
  auto match = [&](const juce::String &s) -> const FaceInfo * {
    for (const FaceInfo *f : faces)
      if (f->style.equalsIgnoreCase(s) || s.isEmpty()) return f;
    return nullptr;
  };
  const FaceInfo *pick = match(style);
  if (!pick) pick = match("Regular");
  if (!pick) pick = match({});
  juce::Typeface::Ptr made;
  if (s_made) {
    /* another name for a face already made */
    auto it = s_made->find({real, style});
    if (it != s_made->end()) made = it->second;
  }
  if (!made) made = new FileTypeface(pick ? open_face(pick->file, pick->index) : nullptr, real, style);
  /* made after the first typeface, so it goes before the toolkit counts
     its live typefaces at exit */
  static std::map<std::pair<juce::String, juce::String>, juce::Typeface::Ptr> cache;
  s_made = &cache;
  cache[{name, wanted}] = made;
  cache[{real, style}] = made;
  return made;
}

namespace {
juce::Typeface::Ptr typeface_lookup(const juce::Font &font) { return typefaceForFont(font); }
}  // namespace

void installTypefaceLookup() {
  /* the toolkit's hook; a look-and-feel made later takes it over and asks
     the default one, which the shell makes of the same kind */
  static std::once_flag once;
  std::call_once(once, [] {
    if (!juce::juce_getTypefaceForFont) juce::juce_getTypefaceForFont = typeface_lookup;
  });
}

void installTypefaceLookAndFeel() {
  /* the toolkit's own default kind; kept for the process's life */
  static auto *look = new TypefaceLookAndFeel<juce::LookAndFeel_V4>();
  juce::LookAndFeel::setDefaultLookAndFeel(look);
}

}  // namespace zek
