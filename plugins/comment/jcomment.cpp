/* comment: text in a patcher, held by the box's text field; the box
   draws only an optional background and, unlocked, a dotted outline.
   Text messages run on the main thread.  Old text patchers send two-byte
   text as runs of 16-bit values to "#K" and finish it with "end"; the
   buffer always keeps a zero unit at its end, so its text is terminated.
   "#B" and "#K" never name a freed comment. */
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "plugins/common/ext_common.h"
#include "patcher/records/jbox_calls.h"
#include "plugins/common/jpatcher_syms.h"
#include "plugins/common/uibox.h"
#include "zek/zek_patcherview.h"

using namespace ext;

namespace {

enum {
  COMMENT_BOXCLASSFLAGS = JBOX_IGNORELOCKCLICK | JBOX_TEXTFIELD | JBOX_COLOR | JBOX_FIXWIDTH,
  COMMENT_BOXFLAGS = JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_FLAG3 | JBOX_TEXTFIELD | JBOX_FONTATTR
};
/* two-byte text longer than this is refused (a length read from a file) */
constexpr t_atom_long COMMENT_MAXTWOBYTE = 1048576;

// While twobyte is set, "set" messages carry 16-bit units for twobytebuf and not text. The buffer
// can be null in that state, after a refused length or a failed allocation, so its users test it.
struct t_jcomment {
  t_jbox box;
  t_jrgba bgcolor;
  int32_t twobyte;
  char *twobytebuf;
  t_symbol *annotation_name;
  char underline;
  // The font number from an old file, used by jcomment_end when the current font name has no
  // number.
  int16_t oldfontnum;
  long twobytesize; /* bytes of twobytebuf */
};

t_class *s_comment_class;
t_symbol *ps_poundB, *ps_poundK, *ps_twobytesourcemode, *ps_Autodetect, *ps_ShiftJIS, *ps_Macroman;

// Clears the name only if it still points to this box. A newer comment may have taken it over, and
// that binding has to stay.
void unbind_if_mine(t_symbol *s, t_jcomment *x) {
  if (s && s->s_thing == (t_object *)x) s->s_thing = nullptr;
}

/* ---- the text field ---- */

t_object *field(t_jcomment *x) { return x->box.b_textfield; }

// Returns a copy, so the joined text in the fallbacks below no longer depends on the field's own
// memory when settext replaces it. A null pointer becomes an empty string.
std::string field_text(t_object *tf) {
  const char *t = (const char *)object_method(tf, gensym("getptr"));
  return t ? t : "";
}

void field_settext(t_object *tf, const char *text) { object_method(tf, gensym("settext"), text); }

/* a text field without its own append is given the joined text */
void field_append(t_object *tf, const char *text) {
  // zgetfn gives null when the field has no such method, and the whole text is then rebuilt and
  // set.
  if (zgetfn(tf, gensym("appendtext"))) object_method(tf, gensym("appendtext"), text);
  else field_settext(tf, (field_text(tf) + text).c_str());
}
void field_prepend(t_object *tf, const char *text) {
  if (zgetfn(tf, gensym("prependtext"))) object_method(tf, gensym("prependtext"), text);
  else field_settext(tf, (std::string(text) + field_text(tf)).c_str());
}

/* ---- two-byte text ---- */

void store_units(t_jcomment *x, long ac, t_atom *av) {
  // The first atom is the position of the first unit and the rest are values, so a long text can
  // arrive in several runs. Without a buffer the run is ignored.
  if (!x->twobytebuf || ac < 1) return;
  t_atom_long start = atom_getlong(av);
  /* the last unit stays 0: the text's terminator */
  long units = x->twobytesize / 2 - 1;
  if (start < 0 || start >= units) return;
  // Cuts the run at the end of the text. With room for 10 units, a start of 8 and five values, two
  // are stored, at 8 and 9.
  long n = std::min<long>(ac - 1, units - (long)start);
  auto *p = (unsigned char *)x->twobytebuf + 2 * start;
  for (long i = 0; i < n; i++) {
    auto v = (uint32_t)atom_getlong(av + 1 + i);
    // Written high byte first whatever the machine's own byte order: 0x1234 is stored as 0x12,
    // then 0x34. Bits above the low 16 are dropped.
    p[2 * i] = (unsigned char)((v >> 8) & 0xff);
    p[2 * i + 1] = (unsigned char)(v & 0xff);
  }
}

// Converts the collected bytes, puts the text in the field, then leaves two-byte mode. The mode
// and the "#K" binding are dropped even when no text results, so later "set" messages carry
// ordinary text again.
void jcomment_end(t_jcomment *x) {
  if (!x->twobyte) return;
  t_object *tf = field(x);
  if (tf && x->twobytebuf) {
    const char *source = "macroman";
    t_symbol *mode = nullptr;
    t_object *app = gensym("zek")->s_thing;
    if (app) mode = object_attr_getsym(app, ps_twobytesourcemode);
    long encoding = 0;
    // Autodetect, or no setting at all, goes by the font's encoding. The other modes leave
    // encoding at 0 and so take the converter route, reading shift_jis for Shift-JIS and macroman
    // otherwise.
    if (!mode || mode == ps_Autodetect || mode == commsym(CSYM_nothing)) {
      short number = fontinfo_getnumber(jbox_get_fontname((t_object *)x));
      if (!number) number = x->oldfontnum;
      encoding = fontinfo_getencoding(number);
    } else if (mode == ps_ShiftJIS) {
      source = "shift_jis";
    }
    // The length runs to the first zero byte. The cleared buffer with its spare last unit makes
    // sure there is one.
    long len = (long)strlen(x->twobytebuf);
    char *result = nullptr;
    if (encoding) {
      fontinfo_convert((t_object *)x, x->twobytebuf, len, encoding, &result);
    } else {
      auto *conv = (t_object *)object_new(gensym("nobox"), gensym("charset_converter"), gensym(source),
                                          gensym("utf-8"));
      if (!conv) {
        // With no converter available the bytes are shown unconverted, so the comment does not
        // come up empty.
        field_settext(tf, x->twobytebuf);
      } else {
        long outlen = 0;
        object_method(conv, gensym("convert"), x->twobytebuf, len, &result, &outlen);
        if (result) {
          // The converted text is given by length, so one byte is added for the terminating zero.
          // If the block cannot grow it is freed, and the field keeps the text it had.
          if (char *grown = (char *)sysmem_resizeptr(result, outlen + 1)) {
            result = grown;
            result[outlen] = 0;
          } else {
            sysmem_freeptr(result);
            result = nullptr;
          }
        }
        object_free(conv);
      }
    }
    if (result) {
      field_settext(tf, result);
      // Both conversion routes leave the result for this method to release, once the field has
      // been given the text.
      sysmem_freeptr(result);
    }
  }
  x->twobyte = 0;
  unbind_if_mine(ps_poundK, x);
}

/* ---- text messages, on the main thread ---- */

void do_set(t_jcomment *x, t_symbol *, short ac, t_atom *av) {
  // Old files send both kinds of content through "set"; the flag tells units from text. It stays
  // set until "end" arrives.
  if (x->twobyte) {
    store_units(x, ac, av);
  } else if (t_object *tf = field(x)) {
    /* one text, then one settext: a field that appends shows the same */
    field_settext(tf, "");
    for (short i = 0; i < ac; i++) {
      field_append(tf, atom_string(av + i));
      // A space goes between atoms and not after the last, so "set a b" shows "a b".
      if (i + 1 < ac) field_append(tf, " ");
    }
  }
  jbox_redraw(&x->box);
}

// Adds no spaces, neither before the first atom nor between them: appending c and d to "ab" gives
// "abcd".
void do_append(t_jcomment *x, t_symbol *, short ac, t_atom *av) {
  if (t_object *tf = field(x))
    for (short i = 0; i < ac; i++) field_append(tf, atom_string(av + i));
  jbox_redraw(&x->box);
}

void do_prepend(t_jcomment *x, t_symbol *, short ac, t_atom *av) {
  // Goes from the last atom to the first, so the order survives: prepending a and b to "c" makes
  // "bc", then "abc".
  if (t_object *tf = field(x))
    for (short i = ac - 1; i >= 0; i--) field_prepend(tf, atom_string(av + i));
}

// The deferred call takes its count as a short. Without the limit, 40000 atoms would turn into a
// negative count.
short count16(long ac) { return (short)std::min<long>(ac, 32767); }

// This and the next two methods pass the work to the main thread, where the text field may be
// changed.
void jcomment_set(t_jcomment *x, t_symbol *s, long ac, t_atom *av) {
  defer_medium(x, (method)do_set, s, count16(ac), av);
}
void jcomment_append(t_jcomment *x, t_symbol *s, long ac, t_atom *av) {
  defer_medium(x, (method)do_append, s, count16(ac), av);
}
void jcomment_prepend(t_jcomment *x, t_symbol *s, long ac, t_atom *av) {
  defer_medium(x, (method)do_prepend, s, count16(ac), av);
}

void jcomment_color(t_jcomment *x, t_atom_long n) { uibox_colorindex((t_object *)x, ps_textcolor, n, {0, 0, 0, 1}); }

/* ---- host methods ---- */

void jcomment_paint(t_jcomment *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r;
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &r)) return;
  // The default background has alpha 0, so an ordinary comment skips the fill and shows what lies
  // behind it.
  if (x->bgcolor.alpha != 0) {
    jgraphics_set_source_jrgba(g, &x->bgcolor);
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    jgraphics_fill(g);
  }
  // A locked view stops here, so the outline is seen just while the patcher is being edited.
  if (patcherview_get_locked(view)) return;
  jgraphics_set_source_shared(g, 0);
  jgraphics_set_line_width(g, 1);
  jgraphics_rectangle(g, 0, 0, r.width, r.height);
  jgraphics_stroke(g);
}

t_zek_err jcomment_notify(t_jcomment *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  uibox_forward_color((t_object *)x, msg, data, ps_textcolor);
  return jbox_notify(&x->box, s, msg, sender, data);
}

void jcomment_assist(t_jcomment *, void *, long kind, long, char *text) {
  if (text && kind == 1) strncpy_zero(text, "Messages in", 512);
}

// A custom setter replaces the attribute's plain store, so it writes the value itself and then
// passes it to the text field. An empty call changes nothing and still reports success.
t_zek_err jcomment_setunderline(t_jcomment *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->underline = (char)atom_getlong(av);
  if (field(x)) textfield_set_underline(field(x), x->underline);
  return 0;
}

/* old text: every backslash goes, the character after it stays */
std::string unslash(const char *text, long len) {
  std::string out;
  for (long i = 0; i < len && text[i]; i++) {
    if (text[i] == '\\') {
      // Steps over the backslash to the character it protects: a backslash and a comma give a
      // comma, and two backslashes give one. A lone backslash at the end is dropped.
      if (++i >= len || !text[i]) break;
    }
    out += text[i];
  }
  return out;
}

/* ["twobytecomment"] x y width font [text... | length] */
void jcomment_stdargs(t_dictionary *d, t_symbol *, long ac, t_atom *av) {
  // At least four atoms are needed, counted before the marker is taken off. A marked line may then
  // have just three left, which is why arg returns 0 past the end.
  if (!d || ac <= 3 || !av) return;
  t_object *patcher = nullptr;
  dictionary_getobject(d, gensym("#P"), &patcher);
  bool marker = atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) == gensym("twobytecomment");
  if (marker) {
    av++;
    ac--;
  }
  auto arg = [&](long i) -> t_atom_long { return i < ac ? atom_getlong(av + i) : 0; };
  auto cut = [](t_atom_long v) { return (double)(int16_t)(uint16_t)((uint32_t)v & 0xffff); };
  t_atom rect[4];
  atom_setfloat(rect, cut(arg(0)));
  atom_setfloat(rect + 1, cut(arg(1)));
  atom_setfloat(rect + 2, cut(arg(2)));
  // The old line carries no height, so 0 is stored, the same as the default rectangle has.
  atom_setfloat(rect + 3, 0);
  dictionary_appendatoms(d, ps_patching_rect, 4, rect);
  // One number packs two values, the font number in the high 16 bits and the size in the low 16.
  // 196620 is 3 * 65536 + 12, so font 3 and size 12.
  auto font = (uint32_t)arg(3);
  auto number = (uint16_t)(font >> 16);
  auto size = (int16_t)(uint16_t)(font & 0xffff);
  dictionary_appendlong(d, gensym("legacyfontnum"), number);
  double fontsize = fontinfo_getsize(size);
  t_symbol *fontname = nullptr;
  // The size is passed by address along with the name, so the patcher can change both before they
  // are stored. Without a patcher no font name is written.
  if (patcher) jpatcher_getboxfont((t_jpatcher *)patcher, (short)number, &fontsize, &fontname);
  if (fontname) dictionary_appendsym(d, ps_fontname, fontname);
  dictionary_appendfloat(d, ps_fontsize, fontsize);
  if (patcher) dictionary_appendlong(d, gensym("linecount"), (t_atom_long)(t_ptr_int)object_method(patcher, gensym("getlinecount")));
  // Text on the line itself starts at the fifth atom. A marked line has its length there instead,
  // and its text arrives later through "#K".
  if (!marker && ac > 4) {
    t_atombuf *buf = atombuf_new(ac - 4, av + 4);
    t_handle h = buf ? sysmem_newhandle(0) : nullptr;
    long len = 0;
    if (buf && h) {
      atombuf_set(buf, 0, (short)std::min<long>(ac - 4, 32767));
      atombuf_totext(buf, h, &len);
      if (len > 0) {
        if (fontinfo_prefcheckencoding() && fontinfo_getencoding((short)number))
          fontinfo_reconverthandle(patcher, h, fontinfo_getencoding((short)number));
        // Changing the encoding can change the number of bytes, so the length is taken again from
        // the handle before the backslashes are removed.
        len = sysmem_handlesize(h);
        std::string text = unslash(*h, len);
        if (!text.empty()) dictionary_appendstring(d, gensym("text"), text.c_str());
      }
    }
    // Either allocation may have failed alone, so each is tested and freed separately.
    if (h) sysmem_freehandle(h);
    if (buf) atombuf_free(buf);
  }
  if (marker) dictionary_appendlong(d, gensym("twobytelen"), arg(4));
  // Tells jcomment_new that the dictionary was built from an old line, so that it reads the legacy
  // keys and binds "#B".
  dictionary_appendlong(d, gensym("stdargs"), 1);
}

void *jcomment_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  auto *x = (t_jcomment *)object_alloc(s_comment_class);
  if (!x) return nullptr;
  jbox_new(&x->box, COMMENT_BOXFLAGS, ac, av);
  x->box.b_firstin = (t_object *)x;
  // The two-byte fields get their empty values before any later step can fail or read them; a
  // length in the dictionary fills them in below.
  x->twobyte = 0;
  x->twobytebuf = nullptr;
  x->annotation_name = commsym(CSYM_nothing);
  attr_dictionary_process(x, d);
  t_atom_long legacy = 0;
  dictionary_getdeflong(d, gensym("stdargs"), &legacy, 0);
  if (legacy) {
    t_atom_long number = 0, n = 0;
    dictionary_getdeflong(d, gensym("legacyfontnum"), &number, 0);
    x->oldfontnum = (int16_t)(uint16_t)((uint32_t)number & 0xffff);
    dictionary_getdeflong(d, gensym("twobytelen"), &n, 0);
    if (n) {
      x->twobyte = 1;
      // Bound even if the length is refused just below. The runs that follow then still reach this
      // box, where store_units drops them for lack of a buffer, and "end" releases the name.
      ps_poundK->s_thing = (t_object *)x;
      if (n < 0 || n > COMMENT_MAXTWOBYTE) {
        object_error((t_object *)x, "two-byte text of %ld units refused (at most %ld)", (long)n,
                     (long)COMMENT_MAXTWOBYTE);
      } else {
        // Two bytes per unit plus one spare unit for the terminator: a length of 10 takes 22
        // bytes. The limit above is checked first, so this stays within 2097154.
        x->twobytesize = (long)n * 2 + 2;
        // Cleared memory, so units that no run fills read as zero and the terminator is in place
        // from the start.
        x->twobytebuf = (char *)sysmem_newptrclear(x->twobytesize);
        if (!x->twobytebuf) x->twobytesize = 0;
      }
    }
    ps_poundB->s_thing = (t_object *)x;
  }
  if (t_object *tf = field(x)) {
    object_attr_setchar(tf, gensym("editwhenunlocked"), 1);
    textfield_set_editonclick(tf, 0);
  }
  if (x->box.b_binbuf) jbox_updatetextfield(&x->box);
  jbox_ready(&x->box);
  return x;
}

void jcomment_free(t_jcomment *x) {
  object_detach_byptr(x, x);
  object_unregister(x);
  /* a later legacy line or a lookup of the name must not reach this box */
  unbind_if_mine(ps_poundB, x);
  unbind_if_mine(ps_poundK, x);
  jbox_free(&x->box);
  // jcomment_end does not free the buffer, so it is released here whether or not "end" ever came.
  if (x->twobytebuf) sysmem_freeptr(x->twobytebuf);
  x->twobytebuf = nullptr;
}

void jcomment_initclass() {
  t_class *c = class_new("comment", (method)jcomment_new, (method)jcomment_free, (long)sizeof(t_jcomment), nullptr,
                         ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, COMMENT_BOXCLASSFLAGS);
  jbox_addmethod(c, jbox_msg::paint, jcomment_paint);
  class_addmethod(c, (method)jcomment_set, "set", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jcomment_end, "end", 0);
  class_addmethod(c, (method)jcomment_append, "append", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jcomment_prepend, "prepend", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jcomment_notify, "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jcomment_stdargs, "stdargs", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jcomment_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jcomment_color, "color", ATOM_LONG, 0);
  uibox_undocumented(c, "end");
  uibox_undocumented(c, "color");

  class_addattr(c, attr_offset_new("annotation_name", gensym("symbol"), 0, nullptr, nullptr,
                                   (long)offsetof(t_jcomment, annotation_name)));
  uibox_meta(c, "annotation_name", "invisible", "long", "1");
  // Left out of saved files, and hidden by the line above, so the value lasts as long as the
  // object does.
  uibox_meta(c, "annotation_name", "save", "long", "0");
  uibox_meta(c, "patching_rect", "default", "float64", "0. 0. 150. 0.");
  uibox_hide_boxcolor(c);
  uibox_defaultname(c, "textcolor", "float64", "0. 0. 0. 1.");
  uibox_symmeta(c, "textcolor", "category", "Color");
  uibox_role(c, "textcolor", "control_fg_on");
  uibox_rgb_alias(c, "textcolor", "frgb", false);
  // White with alpha 0: the paint method fills nothing until the alpha is raised.
  uibox_color(c, "bgcolor", (long)offsetof(t_jcomment, bgcolor), "Background Color", "1. 1. 1. 0.");
  uibox_symmeta(c, "bgcolor", "category", "Color");
  uibox_rgb_alias(c, "bgcolor", "brgb", true);
  class_addattr(c, attr_offset_new("underline", gensym("char"), 0, nullptr, (method)jcomment_setunderline,
                                   (long)offsetof(t_jcomment, underline)));
  uibox_meta(c, "underline", "default", "char", "0");
  uibox_meta(c, "underline", "paint", "long", "1");
  uibox_meta(c, "underline", "save", "long", "1");
  uibox_symmeta(c, "underline", "style", "onoff");
  uibox_label(c, "underline", "Underline");
  uibox_symmeta(c, "underline", "category", "Appearance");
  class_register(gensym("box"), c);
  s_comment_class = c;
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  ext::common_symbols_init();
  ext::jpatcher_syms_init();
  jcomment_initclass();
  // These symbols are read by objects and not by the class setup, so they can be interned after
  // it, as long as that happens before the first comment is made.
  ps_Autodetect = gensym("Autodetect");
  ps_ShiftJIS = gensym("Shift-JIS");
  ps_Macroman = gensym("Macroman");
  ps_twobytesourcemode = gensym("twobytesourcemode");
  ps_poundB = gensym("#B");
  ps_poundK = gensym("#K");
  return 0;
}
