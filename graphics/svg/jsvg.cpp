/* SVG drawings: a document parsed from text into the toolkit's drawable,
   drawn through a context's user-to-screen transform.  Documents come
   from outside, so the text is checked before the toolkit sees it: no
   DOCTYPE (its entities could name files), nesting at most 64 deep, no
   linked picture outside the document, and no <use> that loops or
   multiplies without bound. */
#include <expat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "files/paths/pathname_private.h"
#include "graphics/drawing/jgraphics_internal.h"
#include "zek/zek_path.h"
#include "zek/zek_post.h"
#include "zek/zek_sysmem.h"
#include "graphics/text/utf8text.h"

struct _jsvgimage {
  juce::Drawable *drawable = nullptr;
  bool text = false; /* draws glyphs */
};

namespace {

constexpr int MAX_DEPTH = 64;
constexpr double MAX_USE_EXPANSION = 100000;
constexpr int MAX_USE_CHAIN = 16;

/* Drops "<!DOCTYPE ...>" (with an internal subset in brackets) and answers
   false when elements nest deeper than the cap. */
bool prepare_text(const char *in, std::string *out) {
  out->clear();
  const char *p = in;
  int depth = 0;
  while (*p) {
    if (*p != '<') {
      *out += *p++;
      continue;
    }
    if (strncmp(p, "<!--", 4) == 0) {
      const char *e = strstr(p + 4, "-->");
      size_t n = e ? (size_t)(e + 3 - p) : strlen(p);
      out->append(p, n);
      p += n;
    } else if (strncmp(p, "<![CDATA[", 9) == 0) {
      const char *e = strstr(p + 9, "]]>");
      size_t n = e ? (size_t)(e + 3 - p) : strlen(p);
      out->append(p, n);
      p += n;
    } else if (strncmp(p, "<!DOCTYPE", 9) == 0) {
      int brackets = 0;
      char quote = 0;
      ++p;
      while (*p) {
        char c = *p++;
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          ++brackets;
        } else if (c == ']') {
          --brackets;
        } else if (c == '>' && brackets <= 0) {
          break;
        }
      }
    } else if (p[1] == '?' || p[1] == '!') {
      const char *e = strchr(p, '>');
      size_t n = e ? (size_t)(e + 1 - p) : strlen(p);
      out->append(p, n);
      p += n;
    } else {
      bool closing = p[1] == '/';
      const char *q = p + 1;
      char quote = 0;
      while (*q && (quote || *q != '>')) {
        if (quote) {
          if (*q == quote) quote = 0;
        } else if (*q == '"' || *q == '\'') {
          quote = *q;
        }
        ++q;
      }
      bool selfclosing = *q == '>' && q > p + 1 && q[-1] == '/';
      if (closing) --depth;
      else if (!selfclosing && ++depth > MAX_DEPTH) return false;
      size_t n = (size_t)(q - p) + (*q ? 1 : 0);
      out->append(p, n);
      p += n;
    }
  }
  return true;
}

/* Bytes that are not UTF-8 become U+FFFD: the toolkit's string code
   trusts lead bytes and would read past the end. */
std::string valid_utf8(const std::string &in) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0, n = in.size();
  while (i < n) {
    unsigned char c = (unsigned char)in[i];
    size_t len = c < 0x80 ? 1 : (c >= 0xc2 && c <= 0xdf) ? 2 : (c >= 0xe0 && c <= 0xef) ? 3 : (c >= 0xf0 && c <= 0xf4) ? 4 : 0;
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; k++) ok = ((unsigned char)in[i + k] & 0xc0) == 0x80;
    if (ok) {
      out.append(in, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

const juce::String href_names[] = {"xlink:href", "href"};

juce::String href_of(const juce::XmlElement &e) {
  for (auto &n : href_names)
    if (e.hasAttribute(n)) return e.getStringAttribute(n);
  return {};
}

void remove_href(juce::XmlElement &e) {
  for (auto &n : href_names) e.removeAttribute(n);
}

struct UseCheck {
  std::map<juce::String, juce::XmlElement *> ids;
  std::map<juce::XmlElement *, juce::XmlElement *> parent;
  std::map<juce::XmlElement *, double> cost; /* elements drawn, <use> expanded */
  std::map<juce::XmlElement *, int> state;   /* 1 on the walk, 2 done */
  int chain = 0;

  void index(juce::XmlElement *e) {
    juce::String id = e->getStringAttribute("id");
    if (id.isNotEmpty() && ids.find(id) == ids.end()) ids[id] = e;
    for (auto *c : e->getChildIterator()) {
      parent[c] = e;
      index(c);
    }
  }

  /* what drawing e costs, or -1 when it reaches itself through a <use> */
  double subtree(juce::XmlElement *e) {
    double sum = 1;
    if (e->hasTagNameIgnoringNamespace("use")) {
      double u = use(e);
      if (u < 0) return -1;
      sum += u;
    }
    for (auto *c : e->getChildIterator()) {
      double s = subtree(c);
      if (s < 0) return -1;
      sum += s;
      if (sum > MAX_USE_EXPANSION) return sum;
    }
    return sum;
  }

  double use(juce::XmlElement *u) {
    auto st = state.find(u);
    if (st != state.end()) return st->second == 1 ? -1 : cost[u];
    juce::String link = href_of(*u);
    if (!link.startsWithChar('#')) return cost[u] = 0, state[u] = 2, 0;
    auto it = ids.find(link.substring(1));
    if (it == ids.end()) return cost[u] = 0, state[u] = 2, 0;
    for (juce::XmlElement *a = u; a; a = parent.count(a) ? parent[a] : nullptr)
      if (a == it->second) return -1;
    state[u] = 1;
    double c = ++chain > MAX_USE_CHAIN ? MAX_USE_EXPANSION + 1 : subtree(it->second);
    --chain;
    if (c < 0 || c > MAX_USE_EXPANSION) {
      remove_href(*u);
      c = 0;
    }
    state[u] = 2;
    return cost[u] = c;
  }

  void all(juce::XmlElement *e) {
    if (e->hasTagNameIgnoringNamespace("use") && use(e) < 0) {
      remove_href(*e);
      state[e] = 2;
      cost[e] = 0;
    }
    if (e->hasTagNameIgnoringNamespace("image") && !href_of(*e).startsWith("data:")) remove_href(*e);
    for (auto *c : e->getChildIterator()) all(c);
  }
};

/* Geometry is clamped before the toolkit sees it: it applies every
   transform to the shapes and keeps their bounds in integers.  A number
   past its bound becomes the bound (as paths are clamped when drawn); an
   element whose transforms carry it past the integer range is dropped. */
namespace svg_clamp {

constexpr double MAX_COORD = 1 << 20;
/* a number with a unit (in, em, %) is multiplied by at most about 2^10 */
constexpr double MAX_UNIT_NUMBER = 1 << 10;
constexpr double MAX_FONT_SIZE = 1 << 10;
/* what a clamped coordinate may become under the transforms, well inside int */
constexpr double MAX_SCREEN = 1 << 29;
constexpr double MAX_TRANSFORMED = MAX_COORD * (1 << 4);

const char *const GEOMETRY[] = {"x", "y", "width", "height", "cx", "cy", "r", "rx", "ry", "x1", "y1", "x2",
                                "y2", "fx", "fy", "fr", "dx", "dy", "points", "d", "transform",
                                "gradientTransform", "patternTransform", "viewBox", "stroke-width",
                                "stroke-dasharray", "stroke-dashoffset", "font-size", "letter-spacing"};

bool is_geometry(const juce::String &name) {
  for (const char *g : GEOMETRY)
    if (name == g) return true;
  return false;
}

bool alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

/* Path data with anything but separators and closes after its last
   number loses that tail: the toolkit's reader steps one character past a
   line command whose number it cannot read, which at the end of the text
   is past its end; a command with no numbers draws nothing anyway. */
std::string drop_dangling_path_tail(const std::string &d) {
  size_t last = d.find_last_of("0123456789");
  size_t from = last == std::string::npos ? 0 : last + 1;
  if (d.find_first_not_of(" \t\r\n,Zz", from) == std::string::npos) return d;
  return d.substr(0, from);
}

/* Every number of the text past its bound replaced by the bound; numbers
   within it are left as written unless their digits would overflow the
   toolkit's int counters (as the number taming does), when they are
   written again by value.  The toolkit reads a number wherever one
   starts, after any other character, so this does too (no geometry
   attribute holds a colour). */
std::string clamp_numbers(const std::string &in, double bound, bool path_data) {
  std::string out;
  size_t i = 0, n = in.size();
  while (i < n) {
    char c = in[i];
    bool may_start = digit(c) || c == '.' || c == '+' || c == '-';
    size_t j = i;
    if (may_start) {
      if (in[j] == '+' || in[j] == '-') j++;
      size_t digits = 0;
      while (j < n && digit(in[j])) j++, digits++;
      size_t int_digits = 0;
      for (size_t k = i + (in[i] == '+' || in[i] == '-'); k < j; k++)
        if (int_digits || in[k] != '0') int_digits++;
      if (j < n && in[j] == '.') {
        j++;
        while (j < n && digit(in[j])) j++, digits++;
      }
      if (digits == 0) {
        out += in[i++];
        continue;
      }
      size_t exp_digits = 0;
      if (j < n && (in[j] == 'e' || in[j] == 'E')) {
        size_t k = j + 1;
        if (k < n && (in[k] == '+' || in[k] == '-')) k++;
        if (k < n && digit(in[k])) {
          for (; k < n && digit(in[k]); k++)
            if (exp_digits || in[k] != '0') exp_digits++;
          j = k;
        }
      }
      bool unit = !path_data && j < n && (in[j] == '%' || (alnum(in[j]) && !digit(in[j])));
      double limit = unit ? bound * (MAX_UNIT_NUMBER / MAX_COORD) : bound;
      double v = std::strtod(in.substr(i, j - i).c_str(), nullptr);
      bool within = std::isfinite(v) && std::fabs(v) <= limit;
      if (within && int_digits < 10 && exp_digits < 4) {
        out.append(in, i, j - i);
      } else {
        /* the bound keeps the number apart from the one before it (its
           sign, or a blank after digits), so two never run together */
        char b[40];
        snprintf(b, sizeof b, in[i] == '+' ? "%+.9g" : "%.9g", within ? v : v < 0 ? -limit : limit);
        if (!out.empty() && (digit(out.back()) || out.back() == '.') && b[0] != '-' && b[0] != '+') out += ' ';
        out += b;
        /* nor with what follows: "1e999e5" written as "1024" would read
           on as "1024e5" */
        if (j < n && (in[j] == 'e' || in[j] == 'E' || in[j] == '.') && !std::strpbrk(b, "eE")) out += "e0";
      }
      i = j;
      continue;
    }
    out += in[i++];
  }
  return out;
}

/* Affine map x' = a x + c y + e, y' = b x + d y + f. */
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Affine then_local(const Affine &l) const {
    return {a * l.a + c * l.b, b * l.a + d * l.b, a * l.c + c * l.d, b * l.c + d * l.d, a * l.e + c * l.f + e,
            b * l.e + d * l.f + f};
  }
  double norm() const { return std::max(std::fabs(a) + std::fabs(c), std::fabs(b) + std::fabs(d)); }
  double shift() const { return std::max(std::fabs(e), std::fabs(f)); }
  bool finite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e) &&
           std::isfinite(f);
  }
  /* how far the inverse map stretches: the toolkit inverts maps to clip */
  double inverse_norm() const {
    double det = a * d - b * c;
    return det != 0 ? std::max(std::fabs(d) + std::fabs(c), std::fabs(b) + std::fabs(a)) / std::fabs(det)
                    : HUGE_VAL;
  }
};

/* The toolkit keeps maps in floats and inverts them: a map that stretches
   or shrinks past this cannot be drawn in integer pixels either way (and
   shows nothing a viewer could see), so what lies under it is dropped. */
constexpr double MAX_STRETCH = 1 << 16;

bool drawable_map(const Affine &m) {
  return m.finite() && m.norm() <= MAX_STRETCH && m.inverse_norm() <= MAX_STRETCH;
}

std::vector<double> numbers_in(const std::string &s) {
  std::vector<double> v;
  const char *p = s.c_str();
  while (*p) {
    if (digit(*p) || *p == '.' || *p == '-' || *p == '+') {
      char *end = nullptr;
      double x = std::strtod(p, &end);
      if (end == p) {
        ++p;
        continue;
      }
      v.push_back(x);
      p = end;
    } else {
      ++p;
    }
  }
  return v;
}

/* A number as the toolkit reads one: its leading number (white space,
   sign, digits, point, exponent), 0 for anything else, kept as a float
   and 0 when that is not finite. */
double toolkit_number(const std::string &s) {
  size_t i = 0, n = s.size();
  while (i < n && (s[i] == ' ' || (s[i] >= 9 && s[i] <= 13))) i++;
  size_t start = i;
  if (i < n && (s[i] == '-' || s[i] == '+')) i++;
  size_t digits = 0;
  while (i < n && digit(s[i])) i++, digits++;
  if (i < n && s[i] == '.') {
    i++;
    while (i < n && digit(s[i])) i++, digits++;
  }
  if (!digits) return 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    size_t k = i + 1;
    if (k < n && (s[k] == '+' || s[k] == '-')) k++;
    if (k < n && digit(s[k])) {
      while (k < n && digit(s[k])) k++;
      i = k;
    }
  }
  double v = std::strtod(s.substr(start, i - start).c_str(), nullptr);
  if (!std::isfinite(v) || std::fabs(v) > 3.4028234663852886e38) return 0;
  return (double)(float)v;
}

bool starts_with_nocase(const std::string &t, const char *word) {
  for (size_t k = 0; word[k]; k++)
    if (k >= t.size() || std::tolower((unsigned char)t[k]) != word[k]) return false;
  return true;
}

/* A transform list read as the toolkit reads it: each step is named by
   the start of what is left, its numbers are the words (split at commas
   and blanks) between the next "(" and the ")" after it, and what is left
   goes on after that ")".  Missing numbers are 0. */
Affine parse_transform(const std::string &text) {
  Affine m;
  std::string t = text;
  while (!t.empty()) {
    std::vector<double> v;
    size_t open = t.find('(');
    if (open != std::string::npos) {
      std::string inside = t.substr(open + 1);
      inside = inside.substr(0, inside.find(')'));
      std::string word;
      for (size_t k = 0; k <= inside.size(); k++) {
        if (k == inside.size() || inside[k] == ',' || inside[k] == ' ') {
          if (juce::String(word).trim().isNotEmpty()) v.push_back(toolkit_number(word));
          word.clear();
        } else {
          word += inside[k];
        }
      }
    }
    auto at = [&](size_t k) { return k < v.size() ? v[k] : 0.0; };
    Affine l;
    const double rad = 3.14159265358979323846 / 180;
    if (starts_with_nocase(t, "matrix")) {
      l = {at(0), at(1), at(2), at(3), at(4), at(5)};
    } else if (starts_with_nocase(t, "translate")) {
      l.e = at(0), l.f = at(1);
    } else if (starts_with_nocase(t, "scale")) {
      l.a = at(0), l.d = at(v.size() > 1 ? 1 : 0);
    } else if (starts_with_nocase(t, "rotate")) {
      double r = at(0) * rad, cx = at(1), cy = at(2);
      l = {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
      l.e = cx - l.a * cx - l.c * cy;
      l.f = cy - l.b * cx - l.d * cy;
    } else if (starts_with_nocase(t, "skewx")) {
      l.c = std::tan(at(0) * rad);
    } else if (starts_with_nocase(t, "skewy")) {
      l.b = std::tan(at(0) * rad);
    }
    m = m.then_local(l);
    /* the toolkit multiplies the steps in floats: a list that passes
       their range on the way is not a map it can use */
    if (!(m.norm() < 1e30 && m.inverse_norm() < 1e30)) return {NAN, NAN, NAN, NAN, NAN, NAN};
    size_t close = t.find(')');
    if (close == std::string::npos) break;
    t = juce::String(t.substr(close + 1)).trimStart().toStdString();
  }
  return m;
}

/* What an element adds to its parent's map: its transform, a <use>'s
   offset, an <svg>'s view box. */
Affine local_map(const juce::XmlElement &e) {
  Affine l;
  auto attr = [&](const char *n) { return e.getStringAttribute(n).toStdString(); };
  if (e.hasTagNameIgnoringNamespace("svg") && e.hasAttribute("viewBox")) {
    std::vector<double> vb = numbers_in(attr("viewBox"));
    if (vb.size() >= 4 && vb[2] > 0 && vb[3] > 0) {
      double w = e.hasAttribute("width") ? std::strtod(attr("width").c_str(), nullptr) : vb[2];
      double h = e.hasAttribute("height") ? std::strtod(attr("height").c_str(), nullptr) : vb[3];
      double s = std::max(w / vb[2], h / vb[3]);
      if (std::isfinite(s) && s > 0) l = {s, 0, 0, s, -vb[0] * s, -vb[1] * s};
    }
  }
  if (e.hasTagNameIgnoringNamespace("use") || e.hasTagNameIgnoringNamespace("svg")) {
    Affine shift;
    shift.e = std::strtod(attr("x").c_str(), nullptr);
    shift.f = std::strtod(attr("y").c_str(), nullptr);
    l = shift.then_local(l);
  }
  if (e.hasAttribute("transform")) l = l.then_local(parse_transform(attr("transform")));
  return l;
}

/* Relative steps, each within the bound, can still carry a path past it
   (and past the integer range once the toolkit takes its bounds): such a
   path is read as the toolkit reads it and kept only when it stays inside
   twice the bound. */
bool path_within(const std::string &d, double bound) {
  juce::Rectangle<float> r = juce::Drawable::parseSVGPath(juce::String(d)).getBounds();
  const double reach = 2 * bound;
  return std::isfinite(r.getX()) && std::isfinite(r.getY()) && std::isfinite(r.getRight()) &&
         std::isfinite(r.getBottom()) && std::abs(r.getX()) <= reach && std::abs(r.getY()) <= reach &&
         std::abs(r.getRight()) <= reach && std::abs(r.getBottom()) <= reach;
}

/* Clamps one element's own numbers to bound; style declarations too. */
void clamp_attributes(juce::XmlElement &e, double bound) {
  for (int i = 0; i < e.getNumAttributes(); i++) {
    juce::String name = e.getAttributeName(i);
    std::string value = e.getAttributeValue(i).toStdString();
    std::string clamped = value;
    if (name == "style") {
      std::string out;
      size_t at = 0;
      while (at <= value.size()) {
        size_t end = value.find(';', at);
        if (end == std::string::npos) end = value.size();
        std::string decl = value.substr(at, end - at);
        size_t colon = decl.find(':');
        if (colon != std::string::npos) {
          juce::String key = juce::String(decl.substr(0, colon)).trim();
          double b = key == "font-size" ? bound * (MAX_FONT_SIZE / MAX_COORD) : bound;
          if (is_geometry(key)) decl = decl.substr(0, colon + 1) + clamp_numbers(decl.substr(colon + 1), b, false);
        }
        out += decl;
        if (end < value.size()) out += ';';
        at = end + 1;
      }
      clamped = out;
    } else if (is_geometry(name)) {
      double b = name == "font-size" ? bound * (MAX_FONT_SIZE / MAX_COORD) : bound;
      /* a transform's own numbers are held to the coordinate range: the
         map they make is judged below */
      if (name.endsWith("ransform") || name == "viewBox") b = MAX_COORD;
      clamped = clamp_numbers(value, b, name == "d");
      if (name == "d") clamped = drop_dangling_path_tail(clamped);
      if (name == "d" && !path_within(clamped, b)) clamped.clear();
    }
    if (clamped != value) e.setAttribute(name, juce::String(clamped));
  }
}

void clamp_tree(juce::XmlElement &e, const Affine &parent) {
  clamp_attributes(e, MAX_COORD);
  Affine m = parent.then_local(local_map(e));
  /* coordinates are bounded so that the map keeps them inside the range */
  double room = MAX_SCREEN - m.shift();
  double bound = MAX_COORD;
  if (m.finite() && room > 0 && m.norm() * MAX_TRANSFORMED > room)
    bound = MAX_COORD * room / (m.norm() * MAX_TRANSFORMED);
  if (bound < MAX_COORD) clamp_attributes(e, bound);
  for (int i = e.getNumChildElements(); --i >= 0;) {
    juce::XmlElement *c = e.getChildElement(i);
    if (c->isTextElement()) continue;
    Affine cm = m.then_local(local_map(*c));
    if (!drawable_map(cm) || cm.shift() >= MAX_SCREEN / 2) {
      e.removeChildElement(c, true);
      continue;
    }
    clamp_tree(*c, m);
  }
}

}  // namespace svg_clamp

void clamp_geometry(juce::XmlElement *root) {
  if (!svg_clamp::drawable_map(svg_clamp::local_map(*root))) root->deleteAllChildElements();
  svg_clamp::clamp_tree(*root, svg_clamp::Affine{});
}

/* The toolkit lays a text out in a box of its own and carries that box
   through the text's map once more each time a group around it works out
   its bounds: under a map that enlarges, the bounds grow by the scale at
   every such pass until they overflow (the glyphs themselves are drawn
   right).  A text under an enlarging map is therefore written at its size
   times the scale inside a group that divides by the scale: the same
   glyphs in the same place, under a map that enlarges nothing.  A text
   whose size a style sheet may set, or that a <use> draws (the toolkit
   draws that one from the text as written), is dropped instead.  Either
   happens only to a text whose box could grow past the screen bound: the
   box grows by the scale once for each piece it is laid out in and each
   element around it, and a text whose reach stays inside the bound after
   that many passes is left as written. */
namespace svg_text {

using svg_clamp::Affine;

bool is(const juce::XmlElement &e, const char *tag) { return e.hasTagNameIgnoringNamespace(tag); }

/* the toolkit's own reading of a style list entry */
juce::String style_value(const juce::String &list, const juce::String &name) {
  auto ident = [](juce::juce_wchar c) { return juce::CharacterFunctions::isLetter(c) || c == '-'; };
  for (int i = 0;; ++i) {
    i = list.indexOf(i, name);
    if (i < 0) return {};
    if ((i == 0 || !ident(list[i - 1])) && !ident(list[i + name.length()])) {
      i = list.indexOfChar(i, ':');
      if (i < 0) return {};
      int end = list.indexOfChar(i, ';');
      return list.substring(i + 1, end < 0 ? 0x7ffff : end).trim();
    }
  }
}

/* the font size the toolkit gives the innermost element of the chain;
   false when a style sheet may set it */
bool font_size(const std::vector<juce::XmlElement *> &chain, bool css, double *size) {
  juce::String v = "15";
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const juce::XmlElement &x = **it;
    if (x.hasAttribute("font-size")) {
      v = x.getStringAttribute("font-size");
      break;
    }
    juce::String style = x.getStringAttribute("style");
    if (style.isNotEmpty()) {
      juce::String found = style_value(style, "font-size");
      if (found.isNotEmpty()) {
        v = found;
        break;
      }
    } else if (x.hasAttribute("class") && css) {
      return false;
    }
  }
  double n = v.getFloatValue();
  if (!std::isfinite(n)) n = 0;
  if (v.length() > 2) {
    juce::juce_wchar a = v[v.length() - 2], b = v[v.length() - 1];
    if (a == 'i' && b == 'n') n *= 96;
    else if (a == 'm' && b == 'm') n *= 96 / 25.4;
    else if (a == 'c' && b == 'm') n *= 96 / 2.54;
    else if (a == 'p' && b == 'c') n *= 15;
    else if (b == '%') n *= 0.01;
  }
  *size = n;
  return true;
}

/* every number of a coordinate list times f, its unit kept */
juce::String scaled(const juce::String &list, double f) {
  std::string in = list.toStdString(), out;
  size_t i = 0;
  while (i < in.size()) {
    char *end = nullptr;
    bool starts = svg_clamp::digit(in[i]) || in[i] == '.' || in[i] == '-' || in[i] == '+';
    double v = starts ? std::strtod(in.c_str() + i, &end) : 0;
    if (!starts || end == in.c_str() + i) {
      out += in[i++];
      continue;
    }
    /* a sign, or a blank after digits, keeps it apart from the number before */
    char b[40];
    snprintf(b, sizeof b, in[i] == '+' ? "%+.9g" : "%.9g", v * f);
    if (!out.empty() && (svg_clamp::digit(out.back()) || out.back() == '.') && b[0] != '-' && b[0] != '+') out += ' ';
    out += b;
    i = (size_t)(end - in.c_str());
  }
  return juce::String(out);
}

/* a length the toolkit keeps in integer bounds once laid out */
bool fits(double v) { return std::isfinite(v) && std::fabs(v) < svg_clamp::MAX_SCREEN / 4; }

/* the value the toolkit finds for an attribute that inherits */
juce::String inherited(const std::vector<juce::XmlElement *> &chain, const char *name) {
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->hasAttribute(name)) return (*it)->getStringAttribute(name);
  return {};
}

/* a transform that enlarges nothing (spans cannot be wrapped in a group) */
bool never_enlarges(const juce::XmlElement &e) {
  return !e.hasAttribute("transform") ||
         svg_clamp::parse_transform(e.getStringAttribute("transform").toStdString()).norm() <= 1;
}

/* a length with the unit the toolkit multiplies it by (font_size above) */
double unit_length(const juce::String &v) {
  double n = std::fabs(v.getFloatValue());
  if (!std::isfinite(n)) return INFINITY;
  if (v.endsWith("in")) return n * 96;
  if (v.endsWith("cm")) return n * 96 / 2.54;
  if (v.endsWith("mm")) return n * 96 / 25.4;
  if (v.endsWith("pc")) return n * 15;
  return n;
}

/* the largest font size any rule of the sheets could give: every number
   in them taken as a size in inches */
double sheet_largest(const juce::String &sheets) {
  double most = 15;
  std::string t = sheets.toStdString();
  for (size_t i = 0; i < t.size(); ++i) {
    if (!svg_clamp::digit(t[i])) continue;
    char *end = nullptr;
    double v = std::strtod(t.c_str() + i, &end);
    most = std::max(most, std::isfinite(v) ? v * 96 : INFINITY);
    i = (size_t)(end - t.c_str());
  }
  return most;
}

/* How far a text's box reaches before the toolkit's passes (its largest
   size times its length, plus its farthest coordinate) and into how many
   pieces it is laid out; infinite when a span of it enlarges on its own. */
struct Reach {
  double length = 0;
  int pieces = 0;
};

void reach_of_span(const juce::XmlElement &t, double inherited_size, bool css, double css_most, Reach *r) {
  double size = inherited_size;
  if (t.hasAttribute("font-size")) size = unit_length(t.getStringAttribute("font-size"));
  juce::String styled = style_value(t.getStringAttribute("style"), "font-size");
  if (styled.isNotEmpty()) size = unit_length(styled);
  if (css && t.hasAttribute("class")) size = std::max(size, css_most);
  double coords = 0;
  for (const char *xy : {"x", "y", "dx", "dy"})
    for (auto &w : juce::StringArray::fromTokens(t.getStringAttribute(xy), ", \t\r\n", ""))
      coords = std::max(coords, unit_length(w));
  r->length += coords + size * (double)(t.getAllSubText().length() + 1);
  for (auto *c : t.getChildIterator()) {
    r->pieces++;
    if (c->isTextElement()) continue;
    if (!is(*c, "tspan")) continue;
    if (!never_enlarges(*c)) r->length = INFINITY;
    reach_of_span(*c, size, css, css_most, r);
  }
}

Reach reach_of_text(const std::vector<juce::XmlElement *> &chain, bool css, double css_most) {
  Reach r;
  double size = 0;
  if (!font_size(chain, css, &size)) size = css_most;
  size = std::fabs(size);
  for (const char *xy : {"x", "y"}) r.length += unit_length(inherited(chain, xy));
  reach_of_span(*chain.back(), size, css, css_most, &r);
  if (!std::isfinite(r.length)) r.length = INFINITY;
  return r;
}

/* true when passes of n carry a box of that reach past the bound */
bool grows_past(double reach, double n, size_t passes) {
  if (!std::isfinite(n) || !std::isfinite(reach)) return true;
  double grown = reach + 1;
  for (size_t i = 0; i < passes && grown < svg_clamp::MAX_SCREEN; ++i) grown *= n;
  return !fits(grown);
}

struct Walk {
  bool css = false;               /* a style sheet may set font sizes */
  double css_most = 15;           /* the largest size a sheet could set */
  std::vector<juce::String> used; /* ids of texts that a <use> draws */
  std::map<juce::String, Reach> used_reach; /* of each, where it stands */

  bool drawn_by_use(const juce::XmlElement &t) const {
    juce::String id = t.getStringAttribute("id");
    return id.isNotEmpty() && std::find(used.begin(), used.end(), id) != used.end();
  }

  /* the last element of the chain (a text or a span) written f times
     larger, with its spans; false when that cannot be done as the toolkit
     reads it */
  bool enlarge(std::vector<juce::XmlElement *> &chain, double f, bool text) {
    juce::XmlElement &t = *chain.back();
    /* a span without a size of its own takes its text's, already larger */
    bool own_size = text || t.hasAttribute("font-size") ||
                    style_value(t.getStringAttribute("style"), "font-size").isNotEmpty() ||
                    (css && t.getStringAttribute("style").isEmpty() && t.hasAttribute("class"));
    if (own_size) {
      double size = 0;
      if (!font_size(chain, css, &size)) return false;
      /* a text that large would reach past the screen bound */
      if (!fits(size * f * (t.getAllSubText().length() + 1))) return false;
      t.setAttribute("font-size", juce::String(size * f, 9));
    }
    for (const char *xy : {"x", "y"}) {
      juce::String v = text ? inherited(chain, xy) : t.getStringAttribute(xy);
      if (v.isEmpty()) continue;
      juce::String larger = scaled(v, f);
      if (!fits(svg_clamp::toolkit_number(larger.toStdString()))) return false;
      t.setAttribute(xy, larger);
    }
    for (auto *c : t.getChildIterator()) {
      if (c->isTextElement() || !is(*c, "tspan")) continue;
      if (!never_enlarges(*c)) return false;
      chain.push_back(c);
      bool ok = enlarge(chain, f, false);
      chain.pop_back();
      if (!ok) return false;
    }
    return true;
  }

  void walk(juce::XmlElement &e, const Affine &parent, std::vector<juce::XmlElement *> &chain) {
    Affine m = parent.then_local(svg_clamp::local_map(e));
    chain.push_back(&e);
    for (int i = e.getNumChildElements(); --i >= 0;) {
      juce::XmlElement *c = e.getChildElement(i);
      if (c->isTextElement()) continue;
      double n = m.then_local(svg_clamp::local_map(*c)).norm();
      bool enlarging = !(n <= 1);
      if (enlarging && is(*c, "use")) {
        juce::String link = c->getStringAttribute("xlink:href", c->getStringAttribute("href"));
        auto r = link.startsWithChar('#') ? used_reach.find(link.substring(1)) : used_reach.end();
        if (r != used_reach.end()) {
          double offset = unit_length(c->getStringAttribute("x")) + unit_length(c->getStringAttribute("y"));
          if (grows_past(r->second.length + offset, n, 2 + (size_t)r->second.pieces + chain.size() + 1)) {
            e.removeChildElement(c, true);
            continue;
          }
        }
      }
      if (enlarging && is(*c, "tspan")) {
        e.removeChildElement(c, true);
        continue;
      }
      if (enlarging && is(*c, "text")) {
        chain.push_back(c);
        Reach r = reach_of_text(chain, css, css_most);
        if (!grows_past(r.length, n, 2 + (size_t)r.pieces + chain.size())) {
          chain.pop_back();
          continue; /* stays in range as written */
        }
        bool ok = std::isfinite(n) && !drawn_by_use(*c) && enlarge(chain, n, true);
        chain.pop_back();
        if (!ok) {
          e.removeChildElement(c, true);
          continue;
        }
        e.removeChildElement(c, false);
        auto *g = new juce::XmlElement("g");
        g->setAttribute("transform", "scale(" + juce::String(1.0 / n, 12) + ")");
        g->addChildElement(c);
        e.insertChildElement(g, i);
        continue;
      }
      walk(*c, m, chain);
    }
    chain.pop_back();
  }
};

void find(juce::XmlElement &e, Walk &w, std::map<juce::String, const juce::XmlElement *> &ids,
          std::vector<juce::String> &links, juce::String &sheets) {
  if (is(e, "style")) {
    w.css = true;
    sheets << e.getAllSubText() << " ";
  }
  juce::String id = e.getStringAttribute("id");
  if (id.isNotEmpty() && !ids.count(id)) ids[id] = &e;
  if (is(e, "use")) {
    juce::String link = e.getStringAttribute("xlink:href", e.getStringAttribute("href"));
    if (link.startsWithChar('#')) links.push_back(link.substring(1));
  }
  for (auto *c : e.getChildIterator())
    if (!c->isTextElement()) find(*c, w, ids, links, sheets);
}

/* The toolkit draws a used text without the <use>'s own transform and
   place: those move to a group around it, where they are applied. */
void place_used_texts(juce::XmlElement &e, const Walk &w) {
  for (int i = 0; i < e.getNumChildElements(); ++i) {
    juce::XmlElement *c = e.getChildElement(i);
    if (c->isTextElement()) continue;
    place_used_texts(*c, w);
    if (!is(*c, "use")) continue;
    juce::String link = c->getStringAttribute("xlink:href", c->getStringAttribute("href"));
    if (!link.startsWithChar('#') || std::find(w.used.begin(), w.used.end(), link.substring(1)) == w.used.end())
      continue;
    if (!c->hasAttribute("transform") && !c->hasAttribute("x") && !c->hasAttribute("y")) continue;
    juce::String map = c->getStringAttribute("transform");
    if (c->hasAttribute("x") || c->hasAttribute("y"))
      map << " translate(" << c->getStringAttribute("x", "0") << " " << c->getStringAttribute("y", "0") << ")";
    for (const char *a : {"transform", "x", "y"}) c->removeAttribute(a);
    e.removeChildElement(c, false);
    auto *g = new juce::XmlElement("g");
    g->setAttribute("transform", map.trim());
    g->addChildElement(c);
    e.insertChildElement(g, i);
  }
}

/* each used text's reach, read with the elements around it where it stands */
void reach_used(juce::XmlElement &e, Walk &w, std::vector<juce::XmlElement *> &chain) {
  chain.push_back(&e);
  if (is(e, "text") && w.drawn_by_use(e) && !w.used_reach.count(e.getStringAttribute("id")))
    w.used_reach[e.getStringAttribute("id")] = reach_of_text(chain, w.css, w.css_most);
  for (auto *c : e.getChildIterator())
    if (!c->isTextElement()) reach_used(*c, w, chain);
  chain.pop_back();
}

/* Under a map that turns or mirrors x, the toolkit moves a text's box
   further off at every pass, and a text has a pass for each piece it is
   laid out in (a run of characters or a span) times each group around
   it: past a few such passes the box leaves the integer range.  Such a
   text keeps its first pieces only, the rest dropped as a viewer drops
   what it cannot draw. */
constexpr int MAX_TURNED_PASSES = 8;

bool turns(const Affine &m) { return m.b != 0 || m.c != 0 || m.a < 0 || !m.finite(); }

void trim_pieces(juce::XmlElement &t, int *left) {
  for (int i = 0; i < t.getNumChildElements(); i++) {
    juce::XmlElement *c = t.getChildElement(i);
    if (!c->isTextElement() && !is(*c, "tspan")) continue;
    if (*left <= 0) {
      t.removeChildElement(c, true);
      i--;
      continue;
    }
    --*left;
    if (!c->isTextElement()) trim_pieces(*c, left);
  }
}

void trim_turned(juce::XmlElement &e, const Affine &parent, int depth) {
  Affine m = parent.then_local(svg_clamp::local_map(e));
  if (is(e, "text") && turns(m)) {
    int left = std::max(1, MAX_TURNED_PASSES / std::max(1, depth));
    trim_pieces(e, &left);
    return;
  }
  for (auto *c : e.getChildIterator())
    if (!c->isTextElement()) trim_turned(*c, m, depth + 1);
}

void normalise(juce::XmlElement *root) {
  Walk w;
  std::map<juce::String, const juce::XmlElement *> ids;
  std::vector<juce::String> links;
  juce::String sheets;
  find(*root, w, ids, links, sheets);
  w.css_most = sheet_largest(sheets);
  for (const juce::String &l : links) {
    auto it = ids.find(l);
    if (it != ids.end() && is(*it->second, "text")) w.used.push_back(l);
  }
  place_used_texts(*root, w);
  std::vector<juce::XmlElement *> chain;
  reach_used(*root, w, chain);
  w.walk(*root, Affine{}, chain);
  trim_turned(*root, Affine{}, 0);
}

}  // namespace svg_text

/* The toolkit's composites take their bounds from their children's
   transformed bounds and feed them back into the children's transforms
   whenever the hierarchy changes (removing a child on destruction too):
   a text box can grow that way far past anything its numbers say, until
   the integer bounds overflow.  Drawables are bounded as the numbers are:
   one whose extent passes the screen bound is dropped, and a tree is
   taken apart leaves first, so that no composite works its bounds out
   again on the way. */
namespace svg_extent {

bool within(const juce::Rectangle<float> &r) {
  const double lim = svg_clamp::MAX_SCREEN;
  for (double v : {(double)r.getX(), (double)r.getY(), (double)r.getRight(), (double)r.getBottom()})
    if (!std::isfinite(v) || std::fabs(v) > lim) return false;
  return true;
}

/* what the drawable covers in its parent's space, as the composite counts it */
juce::Rectangle<float> extent(const juce::Drawable &d) {
  juce::Rectangle<float> b = d.getDrawableBounds();
  return d.isTransformed() ? b.transformedBy(d.getTransform()) : b;
}

/* a child deleted while still in its parent leaves it quietly: the
   parent is not on screen, so nothing is told of the change */
void take_apart(juce::Component *c) {
  for (int i = c->getNumChildComponents(); --i >= 0;) take_apart(c->getChildComponent(i));
  delete c;
}

/* true when something below d was dropped (its bounds are then made again) */
bool prune(juce::Drawable &d) {
  bool changed = false;
  for (int i = d.getNumChildComponents(); --i >= 0;) {
    juce::Component *c = d.getChildComponent(i);
    auto *cd = dynamic_cast<juce::Drawable *>(c);
    if (cd && prune(*cd)) changed = true;
    if (cd && (!within(extent(*cd)) || !within(c->getBounds().toFloat()))) {
      take_apart(c);
      changed = true;
    }
  }
  if (changed) d.childrenChanged();
  return changed;
}

}  // namespace svg_extent

/* The toolkit reads numbers into int counters as it goes: an exponent or
   an integer of ten digits and more overflows them.  Every such number
   of an attribute (links aside, which hold no numbers for it) or of a
   style sheet is written again by its value, short. */
namespace svg_numbers {

bool word_char(char c) { return svg_clamp::alnum(c) || c == '_' || c == '#'; }

std::string tame(const std::string &in, bool *changed) {
  std::string out;
  size_t i = 0, n = in.size();
  while (i < n) {
    char c = in[i];
    bool start = (svg_clamp::digit(c) || c == '.' || c == '+' || c == '-') && (i == 0 || !word_char(in[i - 1]));
    if (!start) {
      out += in[i++];
      continue;
    }
    size_t j = i;
    if (in[j] == '+' || in[j] == '-') j++;
    size_t lead = j;
    while (j < n && in[j] == '0') j++;
    size_t sig = j;
    while (j < n && svg_clamp::digit(in[j])) j++;
    size_t int_digits = j - sig, digits = j - lead;
    if (j < n && in[j] == '.') {
      j++;
      while (j < n && svg_clamp::digit(in[j])) j++, digits++;
    }
    if (digits == 0) {
      out += in[i++];
      continue;
    }
    size_t exp_digits = 0;
    if (j < n && (in[j] == 'e' || in[j] == 'E')) {
      size_t k = j + 1;
      if (k < n && (in[k] == '+' || in[k] == '-')) k++;
      while (k < n && in[k] == '0') k++;
      size_t e0 = k;
      while (k < n && svg_clamp::digit(in[k])) k++;
      exp_digits = k - e0;
      if (k > j + 1 && svg_clamp::digit(in[k - 1])) j = k;
    }
    if (int_digits < 10 && exp_digits < 4) {
      out.append(in, i, j - i);
    } else {
      double v = std::strtod(in.substr(i, j - i).c_str(), nullptr);
      char b[40];
      if (std::isfinite(v)) snprintf(b, sizeof b, in[i] == '+' ? "%+.9g" : "%.9g", v);
      else snprintf(b, sizeof b, "%s", v < 0 ? "-1e999" : "1e999");
      out += b;
      /* what followed the number must not become its exponent or
         fraction now: "0e0308..5E5555" written as "0" would read on as
         "0E5555" */
      if (j < n && (in[j] == 'e' || in[j] == 'E' || in[j] == '.') && !std::strpbrk(b, "eE")) out += "e0";
      *changed = true;
    }
    i = j;
  }
  return out;
}

/* A transform list holds only step names, numbers, separators and
   brackets.  One with anything else is in error and ignored, as a viewer
   ignores it: the clamp reads the list as the toolkit does only for such
   text, and a far transform it misread reached the toolkit unclamped. */
bool plain_transform(const juce::String &v) {
  for (auto p = v.getCharPointer(); !p.isEmpty(); ++p) {
    juce::juce_wchar c = *p;
    if (c >= 0x80 || !(std::isalnum((int)c) || std::strchr(" \t\r\n,.+-()", (int)c))) return false;
  }
  return true;
}

void tame_tree(juce::XmlElement &e) {
  if (e.isTextElement()) return;
  for (int i = 0; i < e.getNumAttributes(); i++) {
    juce::String name = e.getAttributeName(i);
    if (name == "href" || name == "xlink:href") continue;
    if (name.equalsIgnoreCase("transform") || name.endsWithIgnoreCase("Transform")) {
      if (!plain_transform(e.getAttributeValue(i))) {
        e.removeAttribute(name);
        i--;
        continue;
      }
    }
    bool changed = false;
    std::string v = tame(e.getAttributeValue(i).toStdString(), &changed);
    if (changed) e.setAttribute(name, juce::String(v));
  }
  bool sheet = e.hasTagNameIgnoringNamespace("style");
  for (auto *c : e.getChildIterator()) {
    if (sheet && c->isTextElement()) {
      bool changed = false;
      std::string v = tame(c->getText().toStdString(), &changed);
      if (changed) c->setText(juce::String(v));
    } else {
      tame_tree(*c);
    }
  }
}

}  // namespace svg_numbers

/* A radial gradient in object-bounding-box units (the default) may give
   its radius as a plain fraction ("0.5"); the toolkit's reader takes such
   a radius as a length in user space, a fraction of a pixel, and the fill
   comes out as one flat colour.  The same fraction written as a
   percentage is read against the shape's bounds.  The centre fractions
   the toolkit already reads as fractions. */
void bounding_box_gradient_units(juce::XmlElement *e) {
  if (e->hasTagNameIgnoringNamespace("radialGradient") &&
      !e->getStringAttribute("gradientUnits").trim().equalsIgnoreCase("userSpaceOnUse") && e->hasAttribute("r")) {
    std::string r = e->getStringAttribute("r").trim().toStdString();
    char *end = nullptr;
    double v = r.empty() ? 0 : std::strtod(r.c_str(), &end);
    if (end && *end == 0 && std::isfinite(v)) e->setAttribute("r", juce::String(v * 100) + "%");
  }
  for (auto *c : e->getChildIterator()) bounding_box_gradient_units(c);
}

/* Drawables are components: the thread that makes them is the toolkit's
   message thread (the main thread).  The message manager goes at exit,
   after the toolkit's other singletons. */
void message_thread() {
  struct Holder {
    Holder() { juce::MessageManager::getInstance(); }
    ~Holder() {
      juce::DeletedAtShutdown::deleteAll();
      juce::MessageManager::deleteInstance();
    }
  };
  static Holder holder;
}

/* The document as the toolkit's XML tree, read by expat (the toolkit's
   own XML reader loops forever on some damaged text).  No external
   entity is ever read; nesting deeper than the cap stops the parse. */
struct TreeBuilder {
  XML_Parser parser;
  std::unique_ptr<juce::XmlElement> root;
  std::vector<juce::XmlElement *> open;
  bool failed = false;

  static void start(void *data, const XML_Char *name, const XML_Char **atts) {
    auto *b = (TreeBuilder *)data;
    if ((int)b->open.size() >= MAX_DEPTH || (b->open.empty() && b->root)) {
      b->failed = true;
      XML_StopParser(b->parser, XML_FALSE);
      return;
    }
    auto *e = new juce::XmlElement(zek::fromUTF8(name));
    for (int i = 0; atts[i] && atts[i + 1]; i += 2)
      e->setAttribute(juce::Identifier(zek::fromUTF8(atts[i])), zek::fromUTF8(atts[i + 1]));
    if (b->open.empty()) b->root.reset(e);
    else b->open.back()->addChildElement(e);
    b->open.push_back(e);
  }
  static void end(void *data, const XML_Char *) {
    auto *b = (TreeBuilder *)data;
    if (!b->open.empty()) b->open.pop_back();
  }
  static void text(void *data, const XML_Char *s, int len) {
    auto *b = (TreeBuilder *)data;
    if (b->open.empty()) return;
    juce::XmlElement *parent = b->open.back();
    juce::XmlElement *last = parent->getNumChildElements() > 0
                                 ? parent->getChildElement(parent->getNumChildElements() - 1)
                                 : nullptr;
    juce::String t = zek::fromUTF8(s, len);
    if (last && last->isTextElement()) last->setText(last->getText() + t);
    else parent->addTextElement(t);
  }

  std::unique_ptr<juce::XmlElement> parse(const std::string &doc) {
    parser = XML_ParserCreate("UTF-8");
    if (!parser) return nullptr;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, start, end);
    XML_SetCharacterDataHandler(parser, text);
    bool ok = XML_Parse(parser, doc.data(), (int)doc.size(), XML_TRUE) == XML_STATUS_OK && !failed;
    XML_ParserFree(parser);
    if (!ok) root.reset();
    return std::move(root);
  }
};

bool has_text(const juce::Component &c) {
  if (dynamic_cast<const juce::DrawableText *>(&c)) return true;
  for (int i = 0; i < c.getNumChildComponents(); i++)
    if (has_text(*c.getChildComponent(i))) return true;
  return false;
}

t_jsvgimage *svg_from_text(const char *text) {
  if (!text) return nullptr;
  message_thread();
  std::string prepared;
  if (!prepare_text(text, &prepared)) return nullptr;
  prepared = valid_utf8(prepared);
  if (prepared.size() > (size_t)INT32_MAX) return nullptr;
  std::unique_ptr<juce::XmlElement> root = TreeBuilder().parse(prepared);
  if (!root) return nullptr;
  svg_numbers::tame_tree(*root);
  UseCheck check;
  check.index(root.get());
  check.all(root.get());
  bounding_box_gradient_units(root.get());
  clamp_geometry(root.get());
  svg_text::normalise(root.get());
  std::unique_ptr<juce::Drawable> d = juce::Drawable::createFromSVG(*root);
  if (!d) return nullptr;
  svg_extent::prune(*d);
  if (!svg_extent::within(svg_extent::extent(*d)) || !svg_extent::within(d->getBounds().toFloat())) {
    svg_extent::take_apart(d.release());
    return nullptr;
  }
  auto *svg = new t_jsvgimage;
  svg->text = has_text(*d);
  svg->drawable = d.release();
  return svg;
}

}  // namespace

extern "C" t_jsvgimage *jsvg_create_from_xmlstring(const char *text) { return svg_from_text(text); }

extern "C" t_jsvgimage *jsvg_create_from_file(const char *name, short path) {
  static const char *who = "jsvg_create_from_file";
  char filename[2048];
  snprintf(filename, sizeof filename, "%s", name ? name : "");
  if (path > 0) {
    /* a file inside a collective: its temporary copy (removed at quit) */
    char tmpname[ZEK_PATH_CHARS] = "";
    short tmpid = 0;
    if (path_copytotempfile(path, filename, &tmpid, tmpname) != 0) {
      error("%s: unable to write temp file", who);
      return nullptr;
    }
    snprintf(filename, sizeof filename, "%s", tmpname);
    path = tmpid;
  }
  char pathname[ZEK_PATH_CHARS];
  std::string native;
  if (path_topathname(path, filename, pathname) != 0 || !pathname_tonative(pathname, &native)) {
    error("%s: can't get pathname", who);
    return nullptr;
  }
  juce::File f(zek::fromUTF8(native.c_str()));
  if (!f.existsAsFile() || f.getSize() > (1 << 30)) return nullptr;
  juce::MemoryBlock bytes;
  if (!f.loadFileAsData(bytes)) return nullptr;
  bytes.append("", 1);
  return svg_from_text((const char *)bytes.getData());
}

extern "C" t_jsvgimage *jsvg_create_from_resource(const void *bundle, const char *name) {
  t_atom ext;
  atom_setsym(&ext, gensym("svg"));
  void *data = nullptr;
  unsigned long size = 0;
  jgraphics_get_resource_data(bundle, name, 1, &ext, &data, &size);
  if (!data) return nullptr;
  t_jsvgimage *svg = nullptr;
  if (size > 0) {
    std::string text((const char *)data, size);
    svg = svg_from_text(text.c_str());
  }
  sysmem_freeptr(data);
  return svg;
}

extern "C" void jsvg_get_size(t_jsvgimage *svg, double *width, double *height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (!svg || !svg->drawable) return;
  juce::Rectangle<float> b = svg->drawable->getDrawableBounds();
  if (width) *width = b.getRight();
  if (height) *height = b.getBottom();
}

extern "C" void jsvg_render(t_jsvgimage *svg, t_jgraphics *g) {
  if (!svg || !svg->drawable || !g) return;
  juce::Graphics *gr = jgraphics_state_graphics(g);
  if (!gr) return;
  juce::AffineTransform t = jgraphics_get_user_to_screen_transform(g);
  /* the toolkit's rasteriser converts screen coordinates to int without a
     check: a drawing reaching beyond +-2^20 pixels is not drawn */
  juce::Rectangle<float> b = svg->drawable->getDrawableBounds().transformedBy(t);
  const float lim = 1 << 20;
  if (!(b.getX() > -lim && b.getY() > -lim && b.getRight() < lim && b.getBottom() < lim)) return;
  /* The toolkit's edge tables read one entry past a full row when they
     cut it against a clip row of several spans, as a rectangle list does
     when it cuts away what a glyph's table has outside it (a glyph's table
     reaches past the clip, a shape's does not).  Under a clip made a table
     of one span a row every cut is a plain range.  An opaque mask over all
     of it makes one with the edges where the rectangles had them (a path
     would pull the right edge in by a step). */
  juce::Graphics::ScopedSaveState keep(*gr);
  if (svg->text) {
    if (gr->getClipBounds().isEmpty()) return;
    juce::Rectangle<int> area = gr->getClipBounds().expanded(1);
    juce::Image opaque(juce::Image::SingleChannel, area.getWidth(), area.getHeight(), false);
    opaque.clear(opaque.getBounds(), juce::Colours::white);
    if (!gr->reduceClipRegion(opaque, juce::AffineTransform::translation((float)area.getX(), (float)area.getY())))
      return;
  }
  svg->drawable->draw(*gr, 1.0f, t);
}

extern "C" void jsvg_destroy(t_jsvgimage *svg) {
  if (!svg) return;
  if (svg->drawable) svg_extent::take_apart(svg->drawable);
  delete svg;
}
