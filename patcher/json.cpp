/* JSON reader and writer for dictionaries and atom arrays.  The reader
   is strict JSON, bounded in nesting depth, and frees what it made when
   the text turns out bad. */
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "zek/zek.h"
#include "zek/zek_json.h"

namespace {

// Turns JSON text into atoms, dictionaries and atom arrays, and turns those containers back into
// text, behind two classes that are registered once, on first use. Reading is a recursive descent
// by Parser over a NUL-terminated string: value() picks a branch from the first character, and
// each container is handed to its parent even when half built, so freeing the root frees the whole
// tree. Writing appends to the string a JsonWriter holds, and getoutput copies that string into a
// handle the writer owns until it is detached. Call getoutput before detachoutput, because
// getoutput resets the flag.
struct JsonReader {
  t_object ob;
};

// The text grows across write calls and is not cleared by getoutput. output is the last handle
// given out, and a nonzero detached means the writer no longer frees it.
struct JsonWriter {
  t_object ob;
  std::string *text;
  t_handle output;
  long detached;
};

// Both are set inside call_once and stay null if class_new failed, in which case the constructors
// return null.
t_class *s_reader_class;
t_class *s_writer_class;

// The step through void (*)(void) is the conventional neutral type for function casts and keeps
// compilers from warning about mismatched signatures.
template <typename F>
method as_method(F *f) {
  return (method)(void (*)(void))f;
}

/* ---- writing ---- */

void write_string(std::string &out, const char *s) {
  out += '"';
  // A null string is written as an empty one. The bytes must be unsigned: as signed chars, UTF-8
  // bytes from 0x80 up would be negative and fall into the control-character branch below.
  for (const unsigned char *p = (const unsigned char *)(s ? s : ""); *p; p++) {
    switch (*p) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (*p < 0x20) {
          char buf[8];
          snprintf(buf, sizeof buf, "\\u%04x", *p);
          out += buf;
        } else {
          out += (char)*p;
        }
    }
  }
  out += '"';
}

/* The shortest text that reads back as the same 32-bit float, always
   with a '.' or an exponent so that it reads back as a float. */
void write_float(std::string &out, float f) {
  // JSON has no spelling for infinity or NaN.
  if (!std::isfinite(f)) {
    out += "null";
    return;
  }
  char buf[48];
  // Nine significant digits identify any 32-bit float, so the loop ends with an exact text. 0.1f
  // already matches at 6 digits as 0.1, while 16777216 fails at 6 and 7 and matches at 8.
  for (int prec = 6; prec <= 9; prec++) {
    snprintf(buf, sizeof buf, "%.*g", prec, (double)f);
    if (strtof(buf, nullptr) == f) break;
  }
  out += buf;
  // 1.0f prints as "1", which the reader would take for an integer, so it becomes "1.0"; "1e+10"
  // is left alone.
  if (!strpbrk(buf, ".eE")) out += ".0";
}

void write_dictionary(std::string &out, t_dictionary *d, int depth);
void write_array(std::string &out, t_atomarray *a, int depth);

void write_atom(std::string &out, const t_atom *a, int depth) {
  char buf[32];
  switch (a->a_type) {
    case ATOM_LONG:
      snprintf(buf, sizeof buf, "%ld", (long)a->a_w.w_long);
      out += buf;
      break;
    case ATOM_FLOAT: write_float(out, a->a_w.w_float); break;
    case ATOM_SYMBOL: write_string(out, a->a_w.w_sym ? a->a_w.w_sym->s_name : ""); break;
    case ATOM_SEMICOLON: write_string(out, ";"); break;
    case ATOM_COMMA: write_string(out, ","); break;
    // Dollar atoms have no JSON type, so they go out as quoted text: index 1 becomes "$1".
    case ATOM_DOLLAR:
      snprintf(buf, sizeof buf, "$%ld", (long)a->a_w.w_long);
      write_string(out, buf);
      break;
    case ATOM_DOLLAR_SYMBOL:
      write_string(out, (std::string("$") + (a->a_w.w_sym ? a->a_w.w_sym->s_name : "")).c_str());
      break;
    case ATOM_OBJECT:
      // The depth test bounds the recursion, even for a container that holds itself. A container
      // beyond the limit matches none of the branches and is written as null.
      if (depth < JSON_MAXDEPTH && atomisdictionary(a)) write_dictionary(out, (t_dictionary *)a->a_w.w_obj, depth + 1);
      else if (depth < JSON_MAXDEPTH && atomisatomarray(a)) write_array(out, (t_atomarray *)a->a_w.w_obj, depth + 1);
      else if (atomisstring(a)) write_string(out, string_getptr(a->a_w.w_obj));
      else out += "null";
      break;
    default: out += "null"; break;
  }
}

// State carried from one write_entry call to the next while dictionary_funall walks the entries;
// first decides whether a separator is due.
struct DictWrite {
  std::string *out;
  int depth;
  bool first;
};

/* Entries are read as stored: writing must not change what it writes. */
long write_entry(t_dictionary_entry *e, DictWrite *w) {
  if (!w->first) *w->out += ", ";
  w->first = false;
  write_string(*w->out, dictionary_entry_getkey(e)->s_name);
  *w->out += ": ";
  t_atom value;
  dictionary_entry_getvalue(e, &value);
  write_atom(*w->out, &value, w->depth);
  return 0;
}

void write_dictionary(std::string &out, t_dictionary *d, int depth) {
  out += '{';
  DictWrite w = {&out, depth, true};
  dictionary_funall(d, as_method(write_entry), &w);
  out += '}';
}

void write_array(std::string &out, t_atomarray *a, int depth) {
  out += '[';
  long ac = 0;
  t_atom *av = nullptr;
  atomarray_getatoms(a, &ac, &av);
  for (long i = 0; i < ac; i++) {
    if (i) out += ", ";
    write_atom(out, av + i, depth);
  }
  out += ']';
}

/* ---- reading ---- */

struct Parser {
  const char *p;
  int depth = 0;
  bool failed = false;

  void ws() {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') p++;
  }
  bool fail() {
    failed = true;
    return false;
  }

  // Encodes one code point as one to four bytes. 0x20AC takes the three-byte branch and gives E2
  // 82 AC.
  static void put_utf8(std::string &s, unsigned long c) {
    if (c < 0x80) s += (char)c;
    else if (c < 0x800) {
      s += (char)(0xC0 | (c >> 6));
      s += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += (char)(0xE0 | (c >> 12));
      s += (char)(0x80 | ((c >> 6) & 0x3F));
      s += (char)(0x80 | (c & 0x3F));
    } else {
      s += (char)(0xF0 | (c >> 18));
      s += (char)(0x80 | ((c >> 12) & 0x3F));
      s += (char)(0x80 | ((c >> 6) & 0x3F));
      s += (char)(0x80 | (c & 0x3F));
    }
  }

  // Advances p only after all four digits are good. A NUL is not a digit, so the loop stops at the
  // end of the text instead of reading past it.
  bool hex4(unsigned long *out) {
    unsigned long v = 0;
    for (int i = 0; i < 4; i++) {
      char c = p[i];
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return fail();
      v = v * 16 + (unsigned long)d;
    }
    p += 4;
    *out = v;
    return true;
  }

  bool string(std::string &s) {
    if (*p != '"') return fail();
    p++;
    for (;;) {
      unsigned char c = (unsigned char)*p;
      // Catches both the end of the text inside a string and raw control characters, which strict
      // JSON wants escaped.
      if (!c || c < 0x20) return fail();
      p++;
      if (c == '"') return true;
      if (c != '\\') {
        s += (char)c;
        continue;
      }
      // If the text ends right after the backslash, e is NUL and the default case fails. p is then
      // past the end, so nothing may read it after a failure.
      char e = *p++;
      switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          unsigned long u;
          if (!hex4(&u)) return false;
          // Characters above 0xFFFF come as two escapes, a high half and then a low half. A half
          // without its partner is an error, as it is no character by itself.
          if (u >= 0xD800 && u <= 0xDBFF && p[0] == '\\' && p[1] == 'u') {
            p += 2;
            unsigned long lo;
            if (!hex4(&lo)) return false;
            if (lo < 0xDC00 || lo > 0xDFFF) return fail();
            // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
          } else if (u >= 0xD800 && u <= 0xDFFF) {
            return fail();
          }
          if (u == 0) return fail(); /* a NUL cannot live inside a symbol */
          put_utf8(s, u);
          break;
        }
        default: return fail();
      }
    }
  }

  bool number(t_atom *a) {
    const char *start = p;
    bool integral = true;
    if (*p == '-') p++;
    // A leading zero stands alone: in "01" the number ends after the 0, and the caller then
    // rejects the 1 as stray text.
    if (*p == '0') p++;
    else if (*p >= '1' && *p <= '9') while (*p >= '0' && *p <= '9') p++;
    else return fail();
    if (*p == '.') {
      integral = false;
      p++;
      if (!(*p >= '0' && *p <= '9')) return fail();
      while (*p >= '0' && *p <= '9') p++;
    }
    if (*p == 'e' || *p == 'E') {
      integral = false;
      p++;
      if (*p == '+' || *p == '-') p++;
      if (!(*p >= '0' && *p <= '9')) return fail();
      while (*p >= '0' && *p <= '9') p++;
    }
    std::string text(start, (size_t)(p - start));
    if (integral) {
      errno = 0;
      long long v = strtoll(text.c_str(), nullptr, 10);
      // Integers outside 32 bits become floats: 2147483647 stays a long, 2147483648 does not.
      // errno catches digits too many even for long long.
      if (errno == 0 && v >= INT32_MIN && v <= INT32_MAX) {
        atom_setlong(a, (t_atom_long)v);
        return true;
      }
    }
    atom_setfloat(a, strtod(text.c_str(), nullptr));
    return true;
  }

  bool literal(const char *word) {
    size_t n = strlen(word);
    if (strncmp(p, word, n)) return fail();
    p += n;
    return true;
  }

  /* One value.  Inside containers text becomes a string object. */
  bool value(t_atom *a, bool top) {
    ws();
    switch (*p) {
      case '{': return object(a);
      case '[': return array(a);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        // A top-level string becomes a symbol, so the caller receives no object to free for it.
        if (top) atom_setsym(a, gensym(s.c_str()));
        else atom_setobj(a, string_new(s.c_str()));
        return true;
      }
      // The atom is set before the word is checked; that is harmless because it holds no object
      // and a failed parse discards it.
      case 't': atom_setlong(a, 1); return literal("true");
      case 'f': atom_setlong(a, 0); return literal("false");
      case 'n': atom_setsym(a, ps_nothing); return literal("null");
      default: return number(a);
    }
  }

  bool object(t_atom *out) {
    if (++depth > JSON_MAXDEPTH) return fail();
    p++;
    t_dictionary *d = dictionary_new();
    if (!d) return fail();
    // Stored in out before any entry is read, so that on a later failure the caller can still
    // reach the dictionary and free it.
    atom_setobj(out, d);
    ws();
    if (*p == '}') {
      p++;
      depth--;
      return true;
    }
    for (;;) {
      ws();
      std::string key;
      if (!string(key)) return false;
      ws();
      if (*p != ':') return fail();
      p++;
      t_atom v = {};
      bool ok = value(&v, false);
      // Runs even when value() failed, since a half-read child must gain an owner. In {"a":[1, the
      // array holding 1 is attached to the dictionary before the error is passed up.
      if (v.a_type == ATOM_OBJECT && v.a_w.w_obj) dictionary_appendobject(d, gensym(key.c_str()), v.a_w.w_obj);
      else if (ok) dictionary_appendatom(d, gensym(key.c_str()), &v);
      if (!ok) return false;
      ws();
      if (*p == ',') {
        p++;
        continue;
      }
      if (*p == '}') {
        p++;
        depth--;
        return true;
      }
      return fail();
    }
  }

  bool array(t_atom *out) {
    if (++depth > JSON_MAXDEPTH) return fail();
    p++;
    t_atomarray *arr = atomarray_new(0, nullptr);
    if (!arr) return fail();
    // Makes the array free its string, array and dictionary elements with itself, which the
    // clean-up in jsonreader_parse depends on.
    atomarray_flags(arr, ATOMARRAY_OWNS_OBJECTS);
    atom_setobj(out, arr);
    ws();
    if (*p == ']') {
      p++;
      depth--;
      return true;
    }
    for (;;) {
      t_atom v = {};
      bool ok = value(&v, false);
      // As in object(), a failed element is still appended if it holds an object.
      if (ok || (v.a_type == ATOM_OBJECT && v.a_w.w_obj)) atomarray_appendatom(arr, &v);
      if (!ok) return false;
      ws();
      if (*p == ',') {
        p++;
        continue;
      }
      if (*p == ']') {
        p++;
        depth--;
        return true;
      }
      return fail();
    }
  }
};

void reader_free(JsonReader *) {}

void writer_free(JsonWriter *w) {
  delete w->text;
  w->text = nullptr;
  // A detached handle belongs to the caller and must outlive the writer.
  if (w->output && !w->detached) sysmem_freehandle(w->output);
  w->output = nullptr;
}

// These adapters give the entry points the pointer-returning shape of a message method; the error
// code travels as the pointer's value.
void *m_writedictionary(t_object *w, t_dictionary *d) { return (void *)jsonwriter_writedictionary(w, d); }
void *m_writeatomarray(t_object *w, t_atomarray *a) { return (void *)jsonwriter_writeatomarray(w, a); }
void *m_getoutput(t_object *w, t_handle *h) { return (void *)jsonwriter_getoutput(w, h); }
void *m_detachoutput(t_object *w, long state) {
  jsonwriter_detachoutput(w, state);
  return nullptr;
}
void *m_parse(t_object *r, const char *text, t_atom *out) { return (void *)jsonreader_parse(r, text, out); }

void json_initclasses() {
  static std::once_flag once;
  // Threads that arrive during registration wait here, so both class pointers are set before any
  // constructor reads them.
  std::call_once(once, [] {
    t_class *r = class_new("jsonreader", as_method(jsonreader_new), as_method(reader_free), sizeof(JsonReader),
                           nullptr, 0);
    if (r) {
      class_addmethod(r, (method)m_parse, "parse", ATOM_UNTYPED, 0);
      class_register(gensym("nobox"), r);
    }
    t_class *w = class_new("jsonwriter", as_method(jsonwriter_new), as_method(writer_free), sizeof(JsonWriter),
                           nullptr, 0);
    if (w) {
      class_addmethod(w, (method)m_writedictionary, "writedictionary", ATOM_UNTYPED, 0);
      class_addmethod(w, (method)m_writeatomarray, "writeatomarray", ATOM_UNTYPED, 0);
      class_addmethod(w, (method)m_getoutput, "getoutput", ATOM_UNTYPED, 0);
      class_addmethod(w, (method)m_detachoutput, "detachoutput", ATOM_UNTYPED, 0);
      class_register(gensym("nobox"), w);
    }
    s_reader_class = r;
    s_writer_class = w;
  });
}

}  // namespace

extern "C" t_object *jsonreader_new(void) {
  json_initclasses();
  return s_reader_class ? (t_object *)object_alloc(s_reader_class) : nullptr;
}

// Null arguments return -1 and leave out alone; bad text sets out to long 0. On success the caller
// owns any object in out.
extern "C" t_zek_err jsonreader_parse(t_object *reader, const char *text, t_atom *out) {
  if (!reader || !text || !out) return -1;
  Parser parser{text};
  t_atom result = {};
  bool ok = parser.value(&result, true);
  // Only white space may follow the value, so "1 2" is an error.
  if (ok) {
    parser.ws();
    ok = *parser.p == 0;
  }
  if (!ok) {
    if (result.a_type == ATOM_OBJECT && result.a_w.w_obj) object_free(result.a_w.w_obj);
    atom_setlong(out, 0);
    return JSON_ERR_SYNTAX;
  }
  *out = result;
  return 0;
}

extern "C" t_object *jsonwriter_new(void) {
  json_initclasses();
  JsonWriter *w = s_writer_class ? (JsonWriter *)object_alloc(s_writer_class) : nullptr;
  if (!w) return nullptr;
  w->text = new std::string;
  w->output = nullptr;
  w->detached = 0;
  return (t_object *)w;
}

extern "C" t_zek_err jsonwriter_writedictionary(t_object *writer, t_dictionary *d) {
  if (!writer || !d) return -1;
  write_dictionary(*((JsonWriter *)writer)->text, d, 0);
  return 0;
}

extern "C" t_zek_err jsonwriter_writeatomarray(t_object *writer, t_atomarray *a) {
  if (!writer || !a) return -1;
  write_array(*((JsonWriter *)writer)->text, a, 0);
  return 0;
}

extern "C" t_zek_err jsonwriter_getoutput(t_object *writer, t_handle *out) {
  JsonWriter *w = (JsonWriter *)writer;
  if (!w || !out) return -1;
  // The extra byte carries the terminating NUL into the handle.
  long n = (long)w->text->size() + 1;
  // Each call replaces the previous handle, so a caller that wants to keep one must detach it
  // first.
  if (w->output && !w->detached) sysmem_freehandle(w->output);
  w->output = sysmem_newhandle(n);
  w->detached = 0;
  if (!w->output) return -1;
  memcpy(*w->output, w->text->c_str(), (size_t)n);
  *out = w->output;
  return 0;
}

// Applies to the handle from the latest getoutput; a zero state gives it back to the writer.
extern "C" void jsonwriter_detachoutput(t_object *writer, long state) {
  if (writer) ((JsonWriter *)writer)->detached = state;
}
