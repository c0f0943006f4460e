/* Dictionaries in JSON text files: dictionary_write replaces the file
   whole (a failed write keeps the old one); dictionary_read settles the
   text to UTF-8 and parses it.  Main thread. */
#include <string>

#include "patcher/textfile_bridge.h"
#include "zek/zek.h"
#include "zek/zek_json.h"

// Turns a dictionary into JSON text and back, each call working through a temporary writer or
// reader object that it frees before returning. On the way out, the handle size less one goes to
// textfile_replace, so the terminating zero stays out of the file. On the way in, parse errors are
// printed to the console and come back as -1.
extern "C" t_zek_err dictionary_write(t_dictionary *d, const char *filename, short path) {
  if (!d || !filename) return -1;
  t_object *w = jsonwriter_new();
  if (!w) return -1;
  t_handle text = nullptr;
  t_zek_err err = jsonwriter_writedictionary(w, d);
  if (!err) err = jsonwriter_getoutput(w, &text);
  if (!err && text) {
    err = zek::textfile_replace(path, filename, *text, (size_t)sysmem_handlesize(text) - 1);
    if (err) error("error %ld writing %s", (long)err, filename);
  }
  object_free(w);
  return err;
}

/* A mark left in front would read as a stray character before the '{'. */
static void strip_utf8_mark(std::string &text) {
  if (text.size() >= 3 && (unsigned char)text[0] == 0xEF && (unsigned char)text[1] == 0xBB &&
      (unsigned char)text[2] == 0xBF)
    text.erase(0, 3);
}

// *d is null from the start, so a failed call leaves no stale pointer. A parse that succeeds
// without yielding a dictionary returns 0 with *d still null, so callers need to test both.
extern "C" t_zek_err dictionary_read(const char *filename, short path, t_dictionary **d) {
  if (!d) return -1;
  *d = nullptr;
  if (!filename) return -1;
  std::string text;
  if (int err = zek::textfile_read(path, filename, text)) return err;
  if (charset_isvalidutf8(text.data(), (long)text.size(), nullptr)) {
    strip_utf8_mark(text);
  } else {
    char *converted = nullptr;
    long n = 0;
    t_symbol *from = charset_whichencoding(text.data(), (long)text.size(), nullptr);
    if (charset_convert(from, text.data(), (long)text.size(), gensym("utf-8"), &converted, &n) == 0 && converted) {
      // n counts the terminating zero: a converted text of 5 bytes gives n = 6, and 5 are kept.
      // When conversion fails, the text goes to the parser as it was read.
      text.assign(converted, n > 0 ? (size_t)n - 1 : 0);
      sysmem_freeptr(converted);
      strip_utf8_mark(text);
    }
  }
  t_object *r = jsonreader_new();
  if (!r) return -1;
  t_atom result = {};
  t_zek_err err = jsonreader_parse(r, text.c_str(), &result);
  if (err) {
    char line[JSONREADER_ERRORSTRING_SIZE];
    jsonreader_errorstring_sized(r, text.c_str(), line, sizeof line);
    cpost("dictionary_read error in %s:\n%s\n", filename, line);
    err = -1;
  } else if (atomisdictionary(&result)) {
    *d = (t_dictionary *)result.a_w.w_obj;
  } else if (result.a_type == ATOM_OBJECT && result.a_w.w_obj) {
    // Nobody receives an object of another kind, so it is released here; a dictionary passes to
    // the caller instead.
    object_free(result.a_w.w_obj);
  }
  object_free(r);
  return err;
}
