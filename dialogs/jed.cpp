/* The jed text editor: a "jed" object owning a document window with a
   frame of a text editor and a find bar.  It opens text files and the
   text form of binary message files, finds, and saves as UTF-8 text.  A
   save goes to a temporary file renamed over the target; a failed save
   keeps the file name and the dirty mark.  Main thread. */
#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/JedFrameComponent.h"
#include "dialogs/dialogs_private.h"
#include "files/io/fileops_private.h"
#include "graphics/text/nativetext.h"
#include "kernel/objects/class_pending.h"
#include "patcher/textfile_bridge.h"
#include "zek/zek.h"
#include "zek/zek_alert.h"
#include "zek/zek_binfile.h"
#include "zek/zek_charset.h"
#include "zek/zek_compression.h"
#include "zek/zek_dialog.h"
#include "zek/zek_fileformat.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_helpers.h"
#include "zek/zek_jwind.h"
#include "zek/zek_preferences.h"
#include "graphics/text/utf8text.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

// Implements an editor window object whose methods are reached by message name, through the class
// built in jed_makeclass. jed_new makes the object and its window, and jed_openfile, jed_binbuf
// and jed_open build on it by turning a source into text and handing that to settext_bytes. Menu
// commands arrive in c_command, find bar clicks in the find methods, and the window's save
// requests in jed_saveto. Font changes come back from the font panel through m_fontinfochanged.
// The font last applied is kept in file-wide variables, which serve both as the preference values
// and as the start values of the next window.
extern "C" const char *jpatchercontroller_memoryclipboard_gettext(void);
extern "C" void jpatchercontroller_memoryclipboard_settext(const char *text);

namespace {

using zek::dialogs::JedFrameComponent;
using zek::dialogs::JedTextEditor;

// The object owns the frame and the window, and jed_free disposes of both. The editor pointer is
// borrowed from the frame and dies with it. Most methods test these pointers, since they are null
// during part of the object's life.
struct t_jed {
  // Has to stay the first member, because a t_jed pointer is cast to t_object throughout.
  t_object ob;
  void *obex;
  t_object *owner;
  t_object *window;
  JedFrameComponent *frame;
  JedTextEditor *editor;
  // Empty until a file is opened, saved or named by message; jed_openfile also leaves it empty for
  // some binary files.
  t_symbol *filename;
  t_symbol *title;
  // Folder part that goes with filename. The two are set together, so that a name is not read
  // against another file's folder.
  int32_t path;
  // x, y, width and height, used while there is no window to ask; once a window exists the setters
  // go to it and leave these numbers alone.
  double rect[4];
  char dirty;
  // Zero when hidden, (char)255 after jed_vis. Test it for nonzero, not for 1.
  char visible;
  char scratch;
  t_symbol *fontname;
  double fontsize;
  // Bit 1 is bold and bit 2 is italic, so 3 gives bold italic and 0 plain.
  char fontface;
};

const t_fourcc T_TEXT = ZEK_FOURCC('T', 'E', 'X', 'T');
const t_fourcc T_ZEKB = ZEK_FOURCC('z', 'e', 'k', 'b');
const t_fourcc T_JSON = ZEK_FOURCC('J', 'S', 'O', 'N');

t_class *s_class;
long s_live;
// The most recently made editor that has not been freed, or null; borrowed, never freed through
// this pointer.
t_jed *s_last;
// Name and size given to the next editor made. The preference setters write them, and so does each
// setfont call, so the latest change wins.
t_symbol *s_fontname;
double s_fontsize = 12;

// Equal names give the same symbol pointer, which is why the code can compare symbols with == and
// not by their characters.
t_symbol *S(const char *s) { return gensym(s); }
#define M(f) ((method)(f))

// An unset and an empty DISPLAY both count as no display; the clipboard code then falls back to
// text held in memory.
bool has_display() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY"); }

// A negative n means the text ends at its zero byte; otherwise exactly n bytes are taken, so data
// without a terminator can be passed.
juce::String as_string(const char *utf8, long n = -1) {
  return n < 0 ? zek::fromUTF8(utf8) : zek::fromUTF8(utf8, (int)n);
}

/* ---- font ---- */

void setfont(t_jed *x) {
  // Turns the stored name, face and size into a toolkit font and applies it to the whole text.
  // x->fontname keeps the name as asked for, not the installed family that stood in for it, so the
  // choice is not lost on a machine lacking that font.
  char found = 0;
  t_symbol *family = fontmap_getmapping(x->fontname ? x->fontname : S("Arial"), &found);
  /* a family not installed here ("Lucida Grande") stands for an installed one */
  juce::String installed = zek::installedFamilyName(as_string(family->s_name));
  int style = ((x->fontface & 1) ? juce::Font::bold : 0) | ((x->fontface & 2) ? juce::Font::italic : 0);
  juce::Font f(installed, (float)(x->fontsize * jgraphics_getfontscale()), style);
  if (x->editor) x->editor->applyFontToAllText(f, true);
  // Remembered even when there is no editor to apply the font to; new windows copy these values in
  // jed_make.
  s_fontname = x->fontname;
  s_fontsize = x->fontsize;
}

/* ---- text ---- */

/* the text as UTF-8 with line ends made "\n" */
std::string normalised(const char *bytes, long n) {
  // A "\r\n" pair and a lone "\r" each become one "\n", and zero bytes are dropped. For example
  // the six bytes of "a\r\nb\rc" come out as the five of "a\nb\nc". The result can't be longer
  // than the input, so the one reserve is enough.
  std::string out;
  out.reserve((size_t)n);
  for (long i = 0; i < n; i++) {
    char c = bytes[i];
    if (c == '\r') {
      out += '\n';
      // Skips the "\n" of a pair, which would otherwise give a second line end. The bound check
      // comes first because the bytes need not end in a zero.
      if (i + 1 < n && bytes[i + 1] == '\n') i++;
    } else if (c) {
      out += c;
    }
  }
  return out;
}

// Converts n bytes in the given charset to UTF-8 with normalised line ends. Returns false, leaving
// out untouched, when the conversion fails, so callers can keep the text they have.
bool to_utf8(const char *text, long n, t_symbol *charset, std::string &out) {
  // With no charset named, bytes that form valid UTF-8 are taken as such and anything else as
  // macroman. Plain ASCII passes the first test, so it needs no conversion.
  if (!charset) charset = charset_isvalidutf8(text, n, nullptr) ? S("utf-8") : S("macroman");
  if (charset == S("utf-8")) {
    out = normalised(text, n);
    return true;
  }
  char *converted = nullptr;
  long len = 0;
  if (charset_convert(charset, text, n, S("utf-8"), &converted, &len) != 0 || !converted) return false;
  /* the converter counts its terminating zero */
  out = normalised(converted, len > 0 && converted[len - 1] == 0 ? len - 1 : len);
  // normalised has copied the bytes by now, so the converter's buffer can go.
  sysmem_freeptr(converted);
  return true;
}

// Replaces the whole text. Nothing changes when text is null, the editor is gone or the conversion
// fails. The length is passed explicitly because file data need not end in a zero.
void settext_bytes(t_jed *x, const char *text, long n, t_symbol *charset) {
  std::string utf8;
  if (!text || !x->editor || !to_utf8(text, n, charset, utf8)) return;
  x->editor->setTextQuietly(as_string(utf8.data(), (long)utf8.size()));
}

// A null charset is passed on, so the encoding is detected from the bytes; m_inserttext takes a
// null charset as UTF-8 without looking.
void m_settext(t_jed *x, const char *text, t_symbol *charset) {
  if (text) settext_bytes(x, text, (long)strlen(text), charset);
}

void m_inserttext(t_jed *x, const char *text, t_symbol *charset) {
  std::string utf8;
  if (!text || !x->editor || !to_utf8(text, (long)strlen(text), charset ? charset : S("utf-8"), utf8)) return;
  x->editor->insertTextAtCaret(as_string(utf8.c_str()));
}

/* ---- window ---- */

void jed_vis(t_jed *x) {
  if (!x->window) return;
  object_method(x->window, S("vis"));
  x->visible = (char)255;
  // Focus is asked for after "vis", since a component that is not showing on screen can't take it.
  if (x->editor && x->editor->isShowing()) x->editor->grabKeyboardFocus();
}

// A hidden window gets no second "invis", so jed_free can call this without checking the state.
void jed_invis(t_jed *x) {
  if (!x->window || !x->visible) return;
  object_method(x->window, S("invis"));
  x->visible = 0;
}

/* ---- find ---- */

void find(t_jed *x, bool forwards) {
  // Searches without regard to case from the caret, wraps round once at the end or the start of
  // the text, and highlights the match. An empty needle or no match leaves the selection as it
  // was.
  if (!x->editor || !x->frame) return;
  juce::String needle = x->frame->getFindComponent()->getFindText();
  if (needle.isEmpty()) return;
  juce::String text = x->editor->getText();
  int caret = x->editor->getCaretPosition();
  int at;
  if (forwards) {
    // With the caret at the end of the present match, this starts behind it and so finds the next
    // one.
    at = text.indexOfIgnoreCase(caret, needle);
    if (at < 0) at = text.indexOfIgnoreCase(0, needle);
  } else {
    // Leaving out the character before the caret keeps the present match from being found again.
    // In "cat cat" with the second "cat" selected and the caret at 7, the search covers "cat ca"
    // and finds the match at 0. With a caret of 0 or 1 nothing is left to search, and the next
    // line wraps to the last match.
    at = caret > 1 ? text.substring(0, caret - 1).lastIndexOfIgnoreCase(needle) : -1;
    if (at < 0) at = text.lastIndexOfIgnoreCase(needle);
  }
  if (at < 0) return;
  x->editor->setHighlightedRegion(juce::Range<int>(at, at + needle.length()));
  if (x->editor->isShowing()) x->editor->grabKeyboardFocus();
}

void m_findnext(t_jed *x) { find(x, true); }
void m_findprev(t_jed *x) { find(x, false); }
void m_finddone(t_jed *x) {
  if (x->frame) x->frame->setFindVisible(false);
}
void m_nothing(t_jed *) {}

/* ---- saving ---- */

long jed_saveto(t_jed *x, const char *name, long pathl) {
  // Writes the text under the given name and folder and returns 0, or posts an error and returns
  // -1. The new name, folder and title are taken over after the write has succeeded.
  if (!name || !x->editor) return -1;
  short path = (short)pathl;
  std::string text = x->editor->getText().toStdString();
  std::string target;
  if (zek::textfile_pathname(path, name, target) != 0) {
    error("%s: error %d creating file", name, -120);
    return -1;
  }
  bool created = false;
  // created tells the two failures apart: false when no file could be made, true when one was made
  // but the writing failed.
  short err = path_replacenative(target, text.data(), (long)text.size(), &created);
  if (err) {
    /* the old file, the old name and the dirty mark stay: nothing was saved */
    if (!created) error("%s: error %d creating file", name, (int)err);
    else error("%s: error %d writing file", name, (int)err);
    return -1;
  }
  x->filename = S(name);
  x->path = path;
  object_attr_setsym(x, S("title"), x->filename);
  // Set as an attribute and not by writing the field, as with the title above, so the change
  // passes through the object system.
  object_attr_setchar(x, S("dirty"), 0);
  return 0;
}

// Renames the document without writing it: the text and the dirty mark stay as they are.
void m_filename(t_jed *x, const char *name, long path) {
  if (!name) return;
  x->filename = S(name);
  x->path = (short)path;
  object_attr_setsym(x, S("title"), x->filename);
}

// Hands the caller a new one-entry array, which the caller then has to free. If the allocation
// fails, the pointer is null and the count 0.
void m_gettypelist(t_jed *, long *count, long **types) {
  if (!count || !types) return;
  *types = (long *)sysmem_newptr(sizeof(long));
  if (!*types) {
    *count = 0;
    return;
  }
  (*types)[0] = (long)T_TEXT;
  *count = 1;
}
// The caller's buffer needs room for five bytes, the extension and its zero.
void m_getdefext(t_jed *, char *ext) {
  if (ext) strcpy(ext, ".txt");
}
void m_getdeftype(t_jed *, long *type) {
  if (type) *type = (long)T_TEXT;
}
void m_getwind(t_jed *x, t_object **out) {
  if (out) *out = x->window;
}
void m_getcomponent(t_jed *x, juce::Component **out) {
  if (out) *out = x->frame;
}
void m_okclose(t_jed *x, const char *, short *answer) {
  if (answer) *answer = x->scratch ? 3 : 0;
}
// Frees the object itself, so the caller must not use x afterwards. m_wclose below asks the window
// to close and frees nothing itself.
void m_close(t_jed *x) { object_free(x); }
void m_wclose(t_jed *x) {
  if (x->window) object_method(x->window, S("close"));
}
long m_updatecommand(t_jed *x, t_symbol *cmd) { return object_commandenabled((t_object *)x, cmd); }

// Sent by the font panel after it has stored new values for this window. Those values are fetched,
// kept in the object and applied to the text. An empty name or a size of 0 keeps the present one,
// but the face is taken as it is, because 0 is a valid value meaning plain.
void m_fontinfochanged(t_jed *x) {
  t_symbol *name = nullptr;
  double size = 0;
  long face = 0;
  fontpanel_clientwindow_getfontinfo((t_object *)x, &name, &size, &face);
  if (name && name->s_name[0]) x->fontname = name;
  if (size > 0) x->fontsize = size;
  x->fontface = (char)face;
  setfont(x);
}

/* ---- paste ---- */

std::string clipboard_text() {
  // Tries the "clipboard" object first, then the system clipboard if there is a display, then the
  // text held in memory. The first source that is available decides, even if it has no text.
  // Compressed text is expanded before it is returned.
  std::string text;
  t_object *clip = (t_object *)object_new_typed(S("nobox"), S("clipboard"), 0, nullptr);
  if (clip && zgetfn(clip, S("getdata"))) {
    t_handle h = sysmem_newhandle(0);
    object_method(clip, S("getdata"), h);
    // The handle's size may count terminating zeros, which the loop below strips; the compression
    // test and the paste should see the text alone.
    if (h && *h) text.assign(*h, (size_t)sysmem_handlesize(h));
    if (h) sysmem_freehandle(h);
    while (!text.empty() && text.back() == 0) text.pop_back();
  } else if (has_display()) {
    text = juce::SystemClipboard::getTextFromClipboard().toStdString();
  } else if (const char *mem = jpatchercontroller_memoryclipboard_gettext()) {
    text = mem;
  }
  if (clip) object_free(clip);
  // If decompression fails, text keeps its compressed form and is pasted like that.
  if (compression_istextcompressedjson(text.c_str(), (long)text.size())) {
    t_handle out = sysmem_newhandle(0);
    if (out && compression_decompressjson(text.c_str(), (long)text.size(), out) == 0 && *out)
      text.assign(*out, strnlen(*out, (size_t)sysmem_handlesize(out)));
    if (out) sysmem_freehandle(out);
  }
  return text;
}

// Uses the editor without a null check; c_command has made sure of it before calling.
void copy_selection(t_jed *x) {
  juce::String sel = x->editor->getHighlightedText();
  if (has_display()) juce::SystemClipboard::copyTextToClipboard(sel);
  else jpatchercontroller_memoryclipboard_settext(sel.toRawUTF8());
}

// An empty clipboard returns early, because inserting an empty string would delete the selection.
void paste(t_jed *x) {
  std::string text = clipboard_text();
  if (!text.empty() && x->editor) x->editor->insertTextAtCaret(as_string(text.c_str()));
}

/* ---- commands ---- */

long c_command(t_jed *x, t_symbol *cmd, long, t_atom *, t_atom *) {
  // One handler for every command added in jed_makeclass, told apart by name. It returns 0 when
  // the editor is gone and 1 otherwise, also for a name it has no branch for.
  JedTextEditor *ed = x->editor;
  if (!ed) return 0;
  const juce::String name = cmd->s_name;
  if (name == "cut") {
    copy_selection(x);
    // Inserting at the caret replaces the highlighted text, so an empty string deletes it. The
    // copy has to come first, while there is still a selection to read.
    ed->insertTextAtCaret(juce::String());
  } else if (name == "copy") {
    copy_selection(x);
  } else if (name == "paste") {
    paste(x);
  } else if (name == "clr") {
    ed->insertTextAtCaret(juce::String());
  } else if (name == "selectall") {
    ed->selectAll();
  } else if (name == "windsave") {
    // Saving is left to the window, which the object does not bypass; jed_saveto does the writing
    // when the "saveto" message arrives.
    if (x->window) object_method(x->window, S("save"));
  } else if (name == "windsaveas") {
    if (x->window) object_method(x->window, S("saveas"));
  } else if (name == "undo") {
    ed->undoStep();
  } else if (name == "redo") {
    ed->redoStep();
  } else if (name == "find") {
    if (x->frame) x->frame->setFindVisible(true);
  } else if (name == "findnext") {
    find(x, true);
  } else if (name == "findprev") {
    find(x, false);
  }
  return 1;
}

long e_always(t_jed *, t_symbol *) { return 1; }
// Enables cut, copy and clr while at least one character is highlighted.
long e_selection(t_jed *x, t_symbol *) { return x->editor && !x->editor->getHighlightedRegion().isEmpty(); }
// True if either of the two bits is set: a mask of 4 enables paste, a mask of 2 does not.
long e_paste(t_jed *) { return (jclipboard_datatypes() & (1 | 4)) != 0; }
long e_undo(t_jed *x, t_symbol *) { return x->editor && x->editor->canUndo(); }
long e_redo(t_jed *x, t_symbol *) { return x->editor && x->editor->canRedo(); }

/* ---- attributes ---- */

t_zek_err out_rect(const double *r, long *ac, t_atom **av) {
  // dialogs_outatoms provides the room for the four values; nothing may be written to *av unless
  // it has returned 0.
  if (dialogs_outatoms(4, ac, av)) return -1;
  for (int i = 0; i < 4; i++) atom_setfloat(*av + i, r[i]);
  return 0;
}

// Prefers the live window's rectangle, so moves and resizes by the user show up in the attribute.
// The stored one is used when there is no window or it doesn't answer.
void jed_getrect(t_jed *x, double *r) {
  t_rect wr = {};
  if (x->window && object_method(x->window, S("getrect"), &wr)) {
    r[0] = wr.x, r[1] = wr.y, r[2] = wr.width, r[3] = wr.height;
    return;
  }
  for (int i = 0; i < 4; i++) r[i] = x->rect[i];
}

t_zek_err a_getrect(t_jed *x, void *, long *ac, t_atom **av) {
  double r[4];
  jed_getrect(x, r);
  return out_rect(r, ac, av);
}

bool read_rect(long ac, t_atom *av, t_rect &r) {
  // Fewer than four values are refused as a whole, so a rectangle is not changed in part; values
  // after the fourth are ignored.
  if (ac < 4 || !av) {
    error("jed: a rectangle needs 4 values");
    return false;
  }
  r = {(float)atom_getfloat(av), (float)atom_getfloat(av + 1), (float)atom_getfloat(av + 2),
       (float)atom_getfloat(av + 3)};
  return true;
}

t_zek_err a_setrect(t_jed *x, void *, long ac, t_atom *av) {
  t_rect r;
  if (!read_rect(ac, av, r)) return -1;
  // An existing window is the one place the rectangle lives, and a_getrect reads it back from
  // there. The stored copy is written while there is no window.
  if (x->window) {
    t_rect copy = r;
    object_method(x->window, S("setrect"), &copy);
  } else {
    x->rect[0] = r.x, x->rect[1] = r.y, x->rect[2] = r.width, x->rect[3] = r.height;
  }
  return 0;
}

t_zek_err a_setwindowrect(t_jed *x, void *, long ac, t_atom *av) {
  t_rect r;
  if (!read_rect(ac, av, r)) return -1;
  if (x->window) object_method(x->window, S("setrect"), &r);
  else x->rect[0] = r.x, x->rect[1] = r.y, x->rect[2] = r.width, x->rect[3] = r.height;
  return 0;
}

t_zek_err a_setvisible(t_jed *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  // A nonzero value calls jed_vis even if the window is already visible, which also moves the
  // keyboard focus to it.
  if (atom_getlong(av)) jed_vis(x);
  else if (x->visible) jed_invis(x);
  return 0;
}

t_zek_err a_getfilepath(t_jed *x, void *, long *ac, t_atom **av) {
  if (dialogs_outatoms(1, ac, av)) return -1;
  char full[ZEK_PATH_CHARS] = "";
  // A full pathname is built when the folder is negative and the name is not empty. Otherwise, or
  // if that fails, the bare name is given; a new editor has folder 0 and no name, so it reports an
  // empty symbol.
  if (x->path < 0 && x->filename && x->filename->s_name[0] &&
      path_topathname((short)x->path, x->filename->s_name, full) == 0)
    atom_setsym(*av, S(full));
  else
    atom_setsym(*av, x->filename ? x->filename : S(""));
  return 0;
}

/* ---- preferences ---- */

t_zek_err p_getfontname(t_object *, t_object *, long *ac, t_atom **av) {
  if (dialogs_outatoms(1, ac, av)) return -1;
  atom_setsym(*av, s_fontname);
  return 0;
}
t_zek_err p_setfontname(t_object *, t_object *, long ac, t_atom *av) {
  // Anything but a symbol is refused. The new name shows in editors made from now on, as open ones
  // keep their own copy.
  if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL) return -1;
  s_fontname = atom_getsym(av);
  return 0;
}
t_zek_err p_getfontsize(t_object *, t_object *, long *ac, t_atom **av) {
  if (dialogs_outatoms(1, ac, av)) return -1;
  atom_setlong(*av, (t_atom_long)s_fontsize);
  return 0;
}
t_zek_err p_setfontsize(t_object *, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  long v = atom_getlong(av);
  // Zero and negative sizes are ignored without an error, so the next editor doesn't start with an
  // unusable font.
  if (v > 0) s_fontsize = (double)v;
  return 0;
}

/* ---- life ---- */

void *jed_make() {
  // Constructor: builds the frame and fills each field with a start value. The window is not made
  // here, because it needs the finished object as its argument; jed_new adds it.
  auto *x = (t_jed *)object_alloc(s_class);
  if (!x) return nullptr;
  object_register(S("nobox"), symbol_unique(), x);
  x->owner = nullptr;
  x->window = nullptr;
  x->frame = new JedFrameComponent((t_object *)x);
  // Borrowed from the frame, so it must be cleared whenever the frame is deleted.
  x->editor = x->frame->getJedTextEditor();
  x->filename = x->title = S("");
  x->path = 0;
  x->rect[0] = x->rect[1] = 0, x->rect[2] = 640, x->rect[3] = 480;
  x->dirty = x->visible = x->scratch = 0;
  x->fontname = s_fontname;
  x->fontsize = s_fontsize;
  x->fontface = 0;
  s_live++;
  s_last = x;
  return x;
}

void jed_free(t_jed *x) {
  // Hides the window first, while it still exists to receive the message.
  jed_invis(x);
  // The font panel may hold this object as a target and has a font entry keyed by its address;
  // both must go before the memory does.
  fontpanel_clientwindow_forget((t_object *)x);
  // The frame goes before the window, and both pointers are cleared at once. Messages that arrive
  // while the window is being freed then meet the null checks in the methods.
  delete x->frame;
  x->frame = nullptr;
  x->editor = nullptr;
  if (x->window) object_free(x->window);
  x->window = nullptr;
  object_unregister(x);
  s_live--;
  // Older editors are not searched for: after making two and freeing the second, jed_last gives
  // null while jed_livecount gives 1.
  if (s_last == x) s_last = nullptr;
}

// All commands share c_command; they differ in name and in the enabler that says whether they
// apply now.
void add_command(t_class *c, const char *name, method enabler) {
  class_addcommand(c, M(c_command), enabler, nullptr, S(name));
}

}  // namespace

namespace {
// Runs when the class is first looked up. The message names given here are the object's interface,
// so a method can be renamed freely but its string can't.
void jed_makeclass() {
  if (s_class) return;
  t_class *c = class_new("jed", M(jed_make), M(jed_free), sizeof(t_jed), nullptr, 0);
  class_obexoffset_set(c, offsetof(t_jed, obex));
  class_addmethod(c, M(m_filename), "filename", ATOM_UNTYPED, 0);
  class_addmethod(c, M(m_gettypelist), "gettypelist", ATOM_UNTYPED, 0);
  class_addmethod(c, M(m_getdefext), "getdefext", ATOM_UNTYPED, 0);
  class_addmethod(c, M(m_getdeftype), "getdeftype", ATOM_UNTYPED, 0);
  class_addmethod(c, M(m_getwind), "getwind", ATOM_UNTYPED, 0);
  class_addmethod(c, M(m_getcomponent), "getcomponent", ATOM_UNTYPED, 0);
  class_addmethod(c, M(jed_vis), "vis", ATOM_UNTYPED, 0);
  class_addmethod(c, M(jed_invis), "invis", ATOM_UNTYPED, 0);
  class_addmethod(c, M(m_settext), "settext", ATOM_UNTYPED, 0);
  class_addmethod(c, M(m_inserttext), "inserttext", ATOM_UNTYPED, 0);
  class_addmethod(c, M(m_okclose), "okclose", ATOM_UNTYPED, 0);
  class_addmethod(c, M(m_close), "close", ATOM_UNTYPED, 0);
  class_addmethod(c, M(m_wclose), "wclose", ATOM_UNTYPED, 0);
  class_addmethod(c, M(jed_saveto), "saveto", ATOM_UNTYPED, 0);
  class_addmethod(c, M(m_updatecommand), "updatecommand", ATOM_UNTYPED, 0);
  class_addmethod(c, M(m_fontinfochanged), "fontinfochanged", ATOM_UNTYPED, 0);
  class_addmethod(c, M(m_findnext), "findnextclicked", ATOM_UNTYPED, 0);
  // The return key in the find field does the same as the next button.
  class_addmethod(c, M(m_findnext), "findreturnkeypressed", ATOM_UNTYPED, 0);
  class_addmethod(c, M(m_findprev), "findprevclicked", ATOM_UNTYPED, 0);
  class_addmethod(c, M(m_finddone), "finddoneclicked", ATOM_UNTYPED, 0);
  // Messages the object accepts without acting on them.
  for (const char *n : {"findselectallclicked", "findtextchanged", "findresults1clicked", "findresults2clicked"})
    class_addmethod(c, M(m_nothing), n, ATOM_UNTYPED, 0);
  class_addattr(c, attr_offset_new("dirty", S("char"), 0, nullptr, nullptr, offsetof(t_jed, dirty)));
  // Has its own setter, so that writing the attribute shows or hides the window and doesn't just
  // change the byte.
  class_addattr(c, attr_offset_new("visible", S("char"), 0, nullptr, M(a_setvisible), offsetof(t_jed, visible)));
  class_addattr(c, attr_offset_new("listwindow", S("char"), 0, nullptr, nullptr, offsetof(t_jed, visible)));
  class_addattr(c, attr_offset_new("filename", S("symbol"), 0, nullptr, nullptr, offsetof(t_jed, filename)));
  class_addattr(c, attr_offset_new("title", S("symbol"), 0, nullptr, nullptr, offsetof(t_jed, title)));
  class_addattr(c, attr_offset_new("wind", S("object"), 514, nullptr, nullptr, offsetof(t_jed, window)));
  class_addattr(c, attr_offset_new("scratch", S("char"), 0, nullptr, nullptr, offsetof(t_jed, scratch)));
  class_addattr(c, attr_offset_new("filepath", S("symbol"), 514, M(a_getfilepath), nullptr, offsetof(t_jed, filename)));
  // Both rectangle attributes read through a_getrect, which asks the window; the offset into the
  // object is not what a reader gets once a window exists.
  class_addattr(c, attr_offset_array_new("rect", S("float64"), 4, 0, M(a_getrect), M(a_setrect), 0, offsetof(t_jed, rect)));
  class_addattr(c, attr_offset_array_new("windowrect", S("float64"), 4, 0, M(a_getrect), M(a_setwindowrect), 0,
                                         offsetof(t_jed, rect)));
  const struct {
    const char *name;
    method enabler;
  } commands[] = {{"cut", M(e_selection)},      {"copy", M(e_selection)},       {"paste", M(e_paste)},
                  {"clr", M(e_selection)},      {"selectall", M(e_always)},     {"windsave", M(e_always)},
                  {"windsaveas", M(e_always)},  {"undo", M(e_undo)},            {"redo", M(e_redo)},
                  {"find", M(e_always)},        {"findnext", M(e_always)},      {"findprev", M(e_always)}};
  for (const auto &cmd : commands) add_command(c, cmd.name, cmd.enabler);
  // Adds the font attributes and the panel commands that setfontinfo and m_fontinfochanged depend
  // on, before the class is registered.
  fontpanel_clientwindow_initclass(c);
  class_register(S("nobox"), c);
  // jed_make allocates from s_class, so it has to be set before the first object is made.
  s_class = c;
}
}  // namespace

/* The editor's font preferences are there from the start; its class is
   made by the first look-up of "jed" (the first editor window). */
extern "C" void jed_initclass(void) {
  static bool done = false;
  if (done) return;
  done = true;
  // Must be set before the preference exists, because p_getfontname hands the symbol out without a
  // null check.
  s_fontname = S("Lucida Grande");
  zek::class_pending_add(S("nobox"), S("jed"), jed_makeclass);
  preferences_define("jed_fontname", "symbol", "Text Editor Font", "font", "Font", 0, M(p_getfontname),
                     M(p_setfontname), 0);
  preferences_define("jed_fontsize", "float64", "Text Editor Font Size", "", "Font", 0, M(p_getfontsize),
                     M(p_setfontsize), 0);
}

// Makes an editor with its window and shows it, unless bit 1 of flags is set. Returns null if the
// object can't be made. The owner is just stored and may be null.
extern "C" t_object *jed_new(t_object *owner, long flags) {
  jed_initclass();
  auto *x = (t_jed *)object_new(S("nobox"), S("jed"));
  if (!x) return nullptr;
  x->owner = owner;
  // Gives the font panel this window's values. That stores them without changing the text, hence
  // the separate setfont call below.
  fontpanel_clientwindow_setfontinfo((t_object *)x, x->fontname, x->fontsize, x->fontface);
  t_atom a;
  atom_setobj(&a, x);
  x->window = (t_object *)object_new_typed(S("nobox"), S("jwind"), 1, &a);
  setfont(x);
  if (!(flags & 1)) jed_vis(x);
  return (t_object *)x;
}

extern "C" long jed_livecount(void) { return s_live; }
extern "C" t_object *jed_last(void) { return (t_object *)s_last; }

/* the version word of a binary message file: 3 marks it protected */
static long message_file_version(const char *name, short path) {
  // Reads the first four bytes, lowest byte first: 3, 0, 0, 0 gives 3 and 1, 2, 0, 0 gives 513. A
  // file that can't be opened or is shorter gives 0, which the caller treats as not protected.
  std::string full;
  if (zek::textfile_pathname(path, name, full)) return 0;
  FILE *f = std::fopen(full.c_str(), "rb");
  if (!f) return 0;
  unsigned char w[4] = {};
  size_t n = std::fread(w, 1, 4, f);
  std::fclose(f);
  // The top byte is made unsigned before the shift, as a value of 128 or more would not fit a
  // signed int.
  return n == 4 ? (long)(w[0] | w[1] << 8 | w[2] << 16 | (uint32_t)w[3] << 24) : 0;
}

// Opens a file in a new window. The text is read completely first, so a file that can't be read
// posts its error and leaves no empty window behind.
extern "C" void jed_openfile(const char *name, short path) {
  if (!name) return;
  t_fourcc type = 0;
  path_getzekfiletype(name, path, &type);
  std::string text;
  // Binary message files go through a binbuf to become text; every other type, also an
  // undetermined one, is read as text.
  bool binary = type == T_ZEKB;
  if (binary) {
    t_binbuf *b = binbuf_new();
    if (!b) return;
    short err = binbuf_read(b, name, path, 1);
    if (err) {
      error("%s: read failed error %d", name, (int)err);
    } else if (message_file_version(name, path) == 3) {
      error("%s: file is protected", name);
    } else {
      t_handle h = sysmem_newhandle(0);
      long len = 0;
      if (!h || binbuf_totext(b, h, &len) != 0) {
        binbuf_clear(b);
        memouch();
      } else {
        text.assign(*h, (size_t)len);
      }
      if (h) sysmem_freehandle(h);
    }
    freeobject((t_object *)b);
    // Each failure above leaves text empty and ends here, after the binbuf is freed. A binary file
    // with no content opens no window either, while an empty text file does open one.
    if (text.empty()) return;
  } else {
    std::string full;
    int err = zek::textfile_pathname(path, name, full);
    if (!err) err = zek::textfile_read(path, name, text);
    if (err) {
      error("%s: can't open, error %d", name, err);
      return;
    }
  }
  auto *x = (t_jed *)jed_new(nullptr, 0);
  if (!x) return;
  /* the text goes in last, in one call, once the editor has its size and
     font: the toolkit lays a word wider than a line out again for each
     line it fills, so every later change of either would pay that again */
  settext_bytes(x, text.data(), (long)text.size(), nullptr);
  // A binary file whose name doesn't suit text gets an untitled window and no file name, so the
  // text form is not tied to the binary file.
  if (binary && !fileformat_suffixcouldmap(name, T_TEXT)) {
    object_attr_setsym(x, S("title"), jwind_nextuntitled());
  } else {
    x->filename = S(name);
    x->path = path;
    object_attr_setsym(x, S("title"), x->filename);
  }
}

// Shows a binbuf's content in a new window without a file name. The binbuf stays the caller's, but
// is cleared if it can't be turned into text.
extern "C" void jed_binbuf(t_binbuf *b) {
  if (!b) return;
  t_handle h = sysmem_newhandle(0);
  long len = 0;
  if (!h || binbuf_totext(b, h, &len) != 0) {
    if (h) sysmem_freehandle(h);
    binbuf_clear(b);
    memouch();
    return;
  }
  std::string text(*h, (size_t)len);
  sysmem_freehandle(h);
  auto *x = (t_jed *)jed_new(nullptr, 0);
  // The charset is named, so no detection is done on the text.
  if (x) settext_bytes(x, text.data(), (long)text.size(), S("utf-8"));
}

extern "C" void jed_open(void) {
  char name[ZEK_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0, types[3] = {T_JSON, T_ZEKB, T_TEXT};
  dialog_setkey(ZEK_FOURCC('o', 't', 'x', 't'));
  // A nonzero result means no file was chosen, and nothing is opened.
  if (open_dialog(name, &path, &type, types, 3) == 0) jed_openfile(name, path);
}
