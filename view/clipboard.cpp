/* The "clipboard" class: the system's only way to the platform clipboard.
   A client makes an instance, sends one message and frees it; every
   message reads or replaces the whole clipboard, which holds one kind
   after any write.  Text of any type is one UTF-8 flavour; pictures are
   PNG.  Main thread (the platform layer locks for itself). */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/objects/upcalls.h"
#include "kernel/objects/creator_log.h"
#include "patcher/jpatcher_loading.h"
#include "platform/x11_clipboard.h"
#include "zek/zek.h"
#include "zek/zek_compression.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jgraphics_image.h"
#include "zek/zek_json.h"
#include "zek/zek_jwind.h"
#include "zek/zek_loadbang.h"

using zek::platform::ClipKind;

extern "C" {
// An instance holds no clipboard data, so two instances see the same contents. The obex slot is
// found through the offset given in clipboard_initclass.
struct t_clipboard {
  t_object ob;
  void *obex;
};
}

namespace {

t_class *s_class;
t_symbol *S(const char *s) { return gensym(s); }

enum : long {
  CLIP_TEXT = 1,
  CLIP_LEGACY = 2,
  CLIP_JSON = 4,
  CLIP_PICTURE = 8,
  CLIP_ATTRIBUTES = 16,
  CLIP_UNKNOWN = 256,
};
/* the default size of a patcher made from old text */
enum { DEFAULT_W = 600, DEFAULT_H = 400 };
const char COPYCOUNT[] = "window clipboard copycount";
const char COPYTEXT[] = "window clipboard copytext";

// Four types share the text flavour, so the kind alone cannot tell them apart;
// clipboard_hasdatatype has to read the text for that. The match is exact: a combination such as 3
// gives Empty.
ClipKind kind_of(long type) {
  switch (type) {
    case CLIP_TEXT:
    case CLIP_LEGACY:
    case CLIP_JSON:
    case CLIP_ATTRIBUTES:
      return ClipKind::Text;
    case CLIP_PICTURE:
      return ClipKind::Png;
    default:
      return ClipKind::Empty;
  }
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool read_text(std::string &out) { return zek::platform::sysclip_get(ClipKind::Text, out); }

// The size may include the terminator: "abc" passed with size 4 is stored as 3 bytes.
void put_text(const char *data, size_t n) {
  std::string t(data, n);
  /* a terminator counted in the size is not part of the text */
  while (!t.empty() && t.back() == 0) t.pop_back();
  zek::platform::sysclip_set(ClipKind::Text, t);
}

bool fill_handle(t_handle h, const std::string &s) {
  // The handle gets one byte more than the text for the terminator, and a nonzero result of the
  // resize means failure. *h is read only afterwards, since resizing may move the block.
  if (!h || sysmem_resizehandle(h, (long)s.size() + 1)) return false;
  memcpy(*h, s.data(), s.size());
  (*h)[s.size()] = 0;
  return true;
}

// The result is 0, 1 or 2, where 2 stands for two or more. A copycount line in the text decides
// alone; otherwise the "#P" lines are counted. "#P newex" followed by "#P connect" gives 1,
// because a connection is not a box.
long count_legacy(const std::string &t) {
  size_t at = t.find(COPYCOUNT);
  if (at != std::string::npos) {
    int n = 0;
    // The sizeof counts the terminator, so taking 1 off lands just behind the marker. An
    // unreadable number counts as 0.
    if (sscanf(t.c_str() + at + sizeof COPYCOUNT - 1, " %d", &n) != 1) n = 0;
    /* a negative count says nothing was copied */
    return std::clamp(n, 0, 2);
  }
  static const char *const not_boxes[] = {" window setfont", " connect", " pop", " fasten", " objectname",
                                          " window linecount"};
  long count = 0;
  for (size_t p = t.find("#P"); p != std::string::npos && count < 2; p = t.find("#P", p + 2)) {
    const char *rest = t.c_str() + p + 2;
    size_t left = t.size() - p - 2;
    bool box = true;
    // The comparison is cut to the characters left, so a line that breaks off early, such as "#P
    // con" at the end of the text, matches " connect" and is not counted.
    for (const char *n : not_boxes)
      if (strncmp(rest, n, std::min(strlen(n), left)) == 0) box = false;
    if (box) count++;
  }
  return count;
}

// This also stops at 2. It finds the first "box" key, skips the object after it and looks for
// another key behind that, so a box nested inside the first one does not count. The closing quote
// in the pattern keeps "boxes" from matching.
long count_json(const std::string &t) {
  size_t at = t.find("\"box\"");
  if (at == std::string::npos) return 0;
  size_t brace = t.find('{', at);
  if (brace == std::string::npos) return 1;
  const char *end = json_skipobject(t.c_str() + brace);
  // If the end of the object cannot be found, the one box already seen still counts.
  if (!end) return 1;
  return strstr(end, "\"box\"") ? 2 : 1;
}

}  // namespace

extern "C" {

/* ---- type detection ---- */

long clipboard_ishandlejson(const char *text) {
  // The result is 1 for patcher content, 2 for attributes and 0 for anything else; callers compare
  // with the exact number.
  if (!text || !*text) return 0;
  const char *p = text;
  while (*p && is_space(*p)) p++;
  if (*p == '{') {
    // This is a search for the key, not a parse. "boxes" is tested first, so text with both keys
    // is 1.
    if (strstr(p, "\"boxes\"")) return 1;
    if (strstr(p, "\"attributes\"")) return 2;
  }
  // Compressed text is not unpacked here, so it is reported as 1 whatever it contains.
  if (compression_istextcompressedjson(text, (long)strlen(text))) return 1;
  return 0;
}

long clipboard_ishandlebinbuf(const char *text) {
  if (!text || !*text) return 0;
  const unsigned char *p = (const unsigned char *)text;
  while (*p && !(*p & 0x80) && is_space((char)*p)) p++;
  const char *s = (const char *)p;
  return strncmp(s, "zek v2;", 7) == 0 || strncmp(s, "#P", 2) == 0 || strncmp(s, "#N", 2) == 0;
}

// Plain text comes out as CLIP_UNKNOWN, never as CLIP_TEXT. To ask for plain text, use
// clipboard_hasdatatype.
long clipboard_getdatatypeforhandle(const char *text) {
  long json = clipboard_ishandlejson(text);
  if (json == 1) return CLIP_JSON;
  if (json == 2) return CLIP_ATTRIBUTES;
  if (clipboard_ishandlebinbuf(text)) return CLIP_LEGACY;
  return CLIP_UNKNOWN;
}

long clipboard_typetonativetype(long type) { return (long)kind_of(type); }

/* ---- messages ---- */

t_zek_err clipboard_info(long type, long *size, t_handle h) {
  std::string data;
  if (kind_of(type) == ClipKind::Empty || !zek::platform::sysclip_get(kind_of(type), data)) return -1;
  // The size is that of the raw data, while a filled handle is one byte larger for its terminator.
  // It is stored before the handle is filled, so it can be set even when the call fails.
  if (size) *size = (long)data.size();
  if (h && !fill_handle(h, data)) return -1;
  return 0;
}

t_zek_err clipboard_getdata(t_clipboard *, t_handle h, long type) { return clipboard_info(type, nullptr, h); }

// A failed read and an empty clipboard both give 0.
long clipboard_getdatasize(t_clipboard *, long type) {
  long size = 0;
  return clipboard_info(type, &size, nullptr) ? 0 : size;
}

t_zek_err clipboard_setdata(t_clipboard *, long size, long type, const void *data) {
  ClipKind k = kind_of(type);
  // A null pointer is accepted only with size 0.
  if (k == ClipKind::Empty || size < 0 || (size > 0 && !data)) return -1;
  // Text loses its trailing zero bytes in put_text; picture data is stored byte for byte, since a
  // zero there may belong to the image.
  if (k == ClipKind::Text) put_text((const char *)data, (size_t)size);
  else zek::platform::sysclip_set(k, std::string((const char *)data, (size_t)size));
  return 0;
}

t_zek_err clipboard_clear(t_clipboard *) {
  zek::platform::sysclip_clear();
  return 0;
}

// The text types overlap: legacy or JSON text also answers yes to CLIP_TEXT, so a caller that
// wants the narrowest type must ask for CLIP_TEXT last, as clipboard_newfrom does.
long clipboard_hasdatatype(t_clipboard *, long type) {
  ClipKind k = kind_of(type);
  if (k == ClipKind::Empty) return 0;
  if (k == ClipKind::Png) return zek::platform::sysclip_has(ClipKind::Png);
  std::string t;
  if (!read_text(t)) return 0;
  switch (type) {
    case CLIP_LEGACY:
      return clipboard_ishandlebinbuf(t.c_str());
    case CLIP_JSON:
      return clipboard_ishandlejson(t.c_str()) == 1;
    case CLIP_ATTRIBUTES:
      return clipboard_ishandlejson(t.c_str()) == 2;
    default:
      // Only CLIP_TEXT gets here, and being readable as text is enough for it.
      return 1;
  }
}

long clipboard_objectcount_binbuf(const char *text) { return text ? count_legacy(text) : 0; }
long clipboard_objectcount_json(const char *text) { return text ? count_json(text) : 0; }

// Attributes and plain text hold no boxes to count and give 0.
short clipboard_objectcount(t_clipboard *) {
  std::string t;
  if (!read_text(t)) return 0;
  switch (clipboard_getdatatypeforhandle(t.c_str())) {
    case CLIP_JSON:
      return (short)count_json(t);
    case CLIP_LEGACY:
      return (short)count_legacy(t);
    default:
      return 0;
  }
}

/* The copy text after the marker, up to the character before the next
   "#E"; without a later "#E", to the end of the text. */
void clipboard_getcopytext_binbuf(const std::string &t, t_handle h) {
  size_t at = t.find(COPYTEXT);
  if (at == std::string::npos) return;
  // The full sizeof is meant here: the marker has 25 characters, and the 26th skips the separator
  // behind it. With the marker at 0 and then a space, "abc" in quotes, a return and "#E", start
  // moves from 26 to 27, e is 32 and end is 31; the closing quote is dropped below, which leaves
  // abc.
  size_t start = at + sizeof COPYTEXT;
  // A marker at the very end of the text would put start one past the size, and substr would
  // throw.
  if (start > t.size()) start = t.size();
  if (start < t.size() && t[start] == '"') start++;
  size_t e = t.find("#E", start);
  // When "#E" follows at once, end stays at start; otherwise the unsigned length below would wrap
  // round.
  size_t end = e == std::string::npos ? t.size() : (e > start ? e - 1 : start);
  std::string copy = t.substr(start, end - start);
  if (!copy.empty() && copy.back() == '"') copy.pop_back();
  fill_handle(h, copy);
}

void clipboard_getcopytext(t_clipboard *, t_handle h) {
  std::string t;
  if (!h || !read_text(t) || !clipboard_ishandlebinbuf(t.c_str())) return;
  clipboard_getcopytext_binbuf(t, h);
}

// The flag works both ways. Nonzero on entry allows text without a header to be wrapped in a
// patcher; on return it tells whether the clipboard text had a header of its own, so it is 0 after
// wrapping.
t_zek_err clipboard_tobinbuf(t_clipboard *, t_binbuf *b, short *flag) {
  if (!b) return -1;
  std::string t;
  if (!read_text(t)) return -1;
  bool header = t.find("zek v2;") != std::string::npos;
  if (!header && flag && *flag) {
    char line[128];
    // The four numbers are two corners, not a size: 100 100 700 500 for the default 600 by 400.
    snprintf(line, sizeof line, "zek v2;\r#N vpatcher %d %d %d %d;\r", 100, 100, 100 + DEFAULT_W, 100 + DEFAULT_H);
    t = line + t + "#P pop;\r";
  }
  if (flag) *flag = header ? 1 : 0;
  t_handle h = sysmem_newhandle((long)t.size() + 1);
  if (!h) return -1;
  memcpy(*h, t.c_str(), t.size() + 1);
  // The read mode is not local to this call, so the former value is put back right after the
  // parse. Keep returns out of these three lines.
  long was = cmdlex_setoldreadatom(1);
  binbuf_text(b, h, (long)t.size());
  cmdlex_setoldreadatom(was);
  sysmem_freehandle(h);
  return 0;
}

t_zek_err clipboard_frombinbuf(t_clipboard *, t_binbuf *b) {
  if (!b) return -1;
  t_handle h = sysmem_newhandle(0);
  if (!h) return -1;
  long len = 0;
  t_zek_err err = binbuf_totext(b, h, &len);
  // The reported length is held between 0 and the size of the handle, so the copy cannot run past
  // the block.
  if (!err) put_text(*h, (size_t)std::max(0L, std::min(len, sysmem_handlesize(h))));
  sysmem_freehandle(h);
  return err ? -1 : 0;
}

// On success the caller owns the dictionary and must free it, as clipboard_newfrom does. On every
// failure after the null check *out stays null.
t_zek_err clipboard_todictionary(t_clipboard *, t_dictionary **out) {
  if (!out) return -1;
  *out = nullptr;
  std::string t;
  if (!read_text(t)) return -1;
  if (compression_istextcompressedjson(t.c_str(), (long)t.size())) {
    t_handle h = sysmem_newhandle(0);
    if (!h) return -1;
    /* the unpacked size is capped there */
    t_zek_err err = compression_decompressjson(t.c_str(), (long)t.size(), h);
    // The text ends at the first zero byte, or at the end of the handle if there is none.
    if (!err) t.assign(*h, strnlen(*h, (size_t)sysmem_handlesize(h)));
    sysmem_freehandle(h);
    if (err) return err;
  }
  t_object *reader = jsonreader_new();
  if (!reader) return -1;
  t_atom result;
  // With a null object preset, the tests after the parse have a defined value to look at.
  atom_setobj(&result, nullptr);
  t_zek_err err = jsonreader_parse(reader, t.c_str(), &result);
  if (err) {
    char msg[JSONREADER_ERRORSTRING_SIZE] = "";
    jsonreader_errorstring(reader, t.c_str(), msg);
    error("clipboard JSON conversion");
    error("%s", msg);
  } else if (atomisdictionary(&result)) {
    *out = (t_dictionary *)atom_getobj(&result);
  } else {
    // Valid JSON need not be a dictionary. An object of another class is freed here, because the
    // caller never gets to see it.
    if (atom_gettype(&result) == ATOM_OBJECT && atom_getobj(&result)) object_free(atom_getobj(&result));
    err = -1;
  }
  object_free(reader);
  return err;
}

// The text is built completely before put_text runs, so a failure at any step leaves the clipboard
// as it was.
static t_zek_err from_dictionary(t_dictionary *d, bool compress) {
  if (!d) return -1;
  t_object *w = jsonwriter_new();
  if (!w) return -1;
  t_handle h = nullptr;
  t_zek_err err = jsonwriter_writedictionary(w, d);
  if (!err) err = jsonwriter_getoutput(w, &h);
  std::string text;
  // The output is copied into a string before the writer is freed.
  if (!err && h) text.assign(*h, strnlen(*h, (size_t)sysmem_handlesize(h)));
  object_free(w);
  if (err) return err;
  if (compress) {
    t_handle c = sysmem_newhandle(0);
    if (!c) return -1;
    err = compression_compressjson(text.data(), (long)text.size(), c);
    if (!err) text.assign(*c, (size_t)sysmem_handlesize(c));
    sysmem_freehandle(c);
    if (err) return err;
  }
  put_text(text.data(), text.size());
  return 0;
}

t_zek_err clipboard_fromdictionary(t_clipboard *, t_dictionary *d) { return from_dictionary(d, false); }
t_zek_err clipboard_fromdictionary_compress(t_clipboard *, t_dictionary *d) { return from_dictionary(d, true); }

t_zek_err clipboard_getimage(t_clipboard *, t_jsurface **out) {
  if (!out) return -1;
  *out = nullptr;
  std::string png;
  if (!zek::platform::sysclip_get(ClipKind::Png, png)) return -1;
  *out = jgraphics_image_surface_create_from_filedata(png.data(), (long)png.size());
  // Data that cannot be turned into a surface is an error too, so a zero result means *out is set.
  return *out ? 0 : -1;
}

// The types are tried from the narrowest to the widest: legacy text, JSON, then any text. The
// first two build a patcher and share the steps at the end; plain text opens an editor and returns
// early.
void clipboard_newfrom(t_clipboard *x) {
  loadbang_clearqueue();
  t_object *patcher = nullptr;
  if (clipboard_hasdatatype(x, CLIP_LEGACY)) {
    t_binbuf *b = binbuf_new();
    // Copied boxes often come without a window line, so clipboard_tobinbuf is asked to wrap them.
    short flag = 1;
    if (b && clipboard_tobinbuf(x, b, &flag) == 0) {
      t_atom args[10];
      char name[3] = "#0";
      // The arguments are the symbols "#0" to "#9" themselves. Where loading puts an argument in
      // for such a placeholder, "#3" comes out as "#3" again.
      for (int i = 0; i < 10; i++) {
        name[1] = (char)('0' + i);
        atom_setsym(args + i, gensym(name));
      }
      // The log is built on b before loading starts and ends with this block, so b must not be
      // freed until after it.
      zek::CreatorLog log(b);
      patcher = (t_object *)binbuf_loadeval(b, 10, args, nullptr);
      if (patcher && !object_valid(patcher)) patcher = nullptr;
      patcher = (t_object *)log.free_unplaced(patcher, zek_patcher::drop_placed);
    }
    if (b) freeobject((t_object *)b);
  } else if (clipboard_hasdatatype(x, CLIP_JSON)) {
    t_dictionary *d = nullptr;
    if (clipboard_todictionary(x, &d) || !d) return;
    t_dictionary *sub = nullptr;
    // The patcher may sit under a "patcher" key or be the top dictionary itself.
    t_dictionary *use = dictionary_getdictionary(d, S("patcher"), (t_object **)&sub) == 0 && sub ? sub : d;
    if (!dictionary_hasentry(use, S("fileversion"))) dictionary_appendlong(use, S("fileversion"), 1);
    t_atom a;
    atom_setobj(&a, use);
    patcher = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
    // The dictionary in use may lie inside d, so d is freed only once the constructor has
    // returned.
    object_free(d);
  } else if (clipboard_hasdatatype(x, CLIP_TEXT)) {
    if (t_object *ed = zek::up::jed_new(nullptr, 0)) {
      if (t_symbol *title = jwind_nextuntitled()) object_attr_setsym(ed, S("title"), title);
      // The editor is told to paste and is not handed the text.
      object_method(ed, S("paste"));
    }
    return;
  } else {
    return;
  }
  if (!patcher || !object_valid(patcher)) return;
  if (t_symbol *name = jwind_nextuntitled()) object_attr_setsym(patcher, S("name"), name);
  object_attr_setchar(patcher, S("locked"), 0);
  object_method(patcher, S("vis"));
  loadbang_patcher(patcher);
  loadbang_clearqueue();
  // The mark comes last, so it holds whatever showing the patcher and its loadbang did to the
  // attribute.
  object_attr_setchar(patcher, S("dirty"), 1);
}

void *clipboard_new(void) {
  // Without a registered class this gives null.
  return s_class ? object_alloc(s_class) : nullptr;
}
void clipboard_free(t_clipboard *) {}

/* The system clipboard's text, kept under the controller's old names. */
void jpatchercontroller_memoryclipboard_settext(const char *text) {
  zek::platform::sysclip_set(ClipKind::Text, text ? text : "");
}
const char *jpatchercontroller_memoryclipboard_gettext(void) {
  // The returned pointer refers to this one string and is good only until the next call, so
  // callers must copy what they want to keep.
  static std::string last;
  if (!read_text(last)) last.clear();
  return last.c_str();
}

void clipboard_initclass(void) {
  if (s_class || class_findbyname(S("nobox"), S("clipboard"))) return;
  t_class *c = class_new("clipboard", (method)clipboard_new, (method)clipboard_free, sizeof(t_clipboard), nullptr, 0);
  class_obexoffset_set(c, (long)offsetof(t_clipboard, obex));
  class_addmethod(c, (method)clipboard_newfrom, "newfrom", 0);
  class_addmethod(c, (method)clipboard_tobinbuf, "tobinbuf", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)clipboard_frombinbuf, "frombinbuf", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)clipboard_todictionary, "todictionary", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)clipboard_fromdictionary, "fromdictionary", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)clipboard_fromdictionary_compress, "fromdictionary_compress", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)clipboard_getcopytext, "getcopytext", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)clipboard_objectcount, "objectcount", 0);
  class_addmethod(c, (method)clipboard_clear, "clear", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)clipboard_hasdatatype, "hasdatatype", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)clipboard_getdatasize, "getdatasize", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)clipboard_getdata, "getdata", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)clipboard_setdata, "setdata", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)clipboard_getimage, "getimage", ATOM_UNTYPED, 0);
  class_register(S("nobox"), c);
  s_class = c;
}

}  // extern "C"
