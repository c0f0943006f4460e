/* SVG drawings: a document parsed from text into the toolkit's drawable,
   drawn through a context's user-to-screen transform.  Documents come
   from outside, so the text is checked before the toolkit sees it: no
   DOCTYPE (its entities could name files), nesting at most 64 deep, no
   linked picture outside the document, and no <use> that loops or
   multiplies without bound. */
#include <expat.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "files/pathname_private.h"
#include "graphics/jgraphics_internal.h"
#include "zek/zek_path.h"
#include "zek/zek_post.h"
#include "zek/zek_sysmem.h"

struct _jsvgimage {
  juce::Drawable *drawable = nullptr;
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
    auto *e = new juce::XmlElement(juce::String::fromUTF8(name));
    for (int i = 0; atts[i] && atts[i + 1]; i += 2)
      e->setAttribute(juce::Identifier(juce::String::fromUTF8(atts[i])), juce::String::fromUTF8(atts[i + 1]));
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
    juce::String t = juce::String::fromUTF8(s, len);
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

t_jsvgimage *svg_from_text(const char *text) {
  if (!text) return nullptr;
  message_thread();
  std::string prepared;
  if (!prepare_text(text, &prepared)) return nullptr;
  prepared = valid_utf8(prepared);
  if (prepared.size() > (size_t)INT32_MAX) return nullptr;
  std::unique_ptr<juce::XmlElement> root = TreeBuilder().parse(prepared);
  if (!root) return nullptr;
  UseCheck check;
  check.index(root.get());
  check.all(root.get());
  bounding_box_gradient_units(root.get());
  std::unique_ptr<juce::Drawable> d = juce::Drawable::createFromSVG(*root);
  if (!d) return nullptr;
  auto *svg = new t_jsvgimage;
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
  juce::File f(juce::String::fromUTF8(native.c_str()));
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
  svg->drawable->draw(*gr, 1.0f, t);
}

extern "C" void jsvg_destroy(t_jsvgimage *svg) {
  if (!svg) return;
  delete svg->drawable;
  delete svg;
}
