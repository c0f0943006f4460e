/* JSON writer: dictionaries, atom arrays and atoms as JSON text in one
   fixed layout (tab indentation, "key" : value, one entry a line, arrays
   on one line).  What it writes the reader turns back into the same
   atoms: message-list atoms become strings the reader recognises, and
   texts that would be read as such atoms are escaped.  Numbers are
   written in the C locale whatever the process locale is.  Invariant:
   output always holds length bytes of text and a terminating zero. */
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "zek/zek.h"
#include "zek/zek_json.h"

namespace {

enum { MAX_TABS = 511 };

struct JsonWriter {
  t_object ob;
  long depth;
  t_handle output;
  long length;
  long notfirst;
  long detached;
};

t_class *s_writer_class;

bool append(JsonWriter *w, const char *text, long n) {
  if (!w->output) return false;
  long need = w->length + n + 1;
  if (sysmem_handlesize(w->output) < need && sysmem_resizehandle(w->output, need * 2)) return false;
  memcpy(*w->output + w->length, text, (size_t)n);
  w->length += n;
  (*w->output)[w->length] = 0;
  return true;
}

void append(JsonWriter *w, const char *text) { append(w, text, (long)strlen(text)); }

void indent(JsonWriter *w) {
  static const std::string tabs(MAX_TABS, '\t');
  long n = w->depth < 0 ? 0 : w->depth > (long)MAX_TABS ? (long)MAX_TABS : w->depth;
  append(w, tabs.data(), n);
}

void line(JsonWriter *w, const char *text) {
  indent(w);
  append(w, text);
  append(w, "\n", 1);
}

/* Texts the reader would turn into message-list atoms (";", ",", "$",
   "$1", "$2x") keep their first character as a \u escape instead. */
bool reads_as_special(const char *t) {
  if (!t[0]) return false;
  if (!t[1]) return t[0] == ';' || t[0] == ',' || t[0] == '$';
  return t[0] == '$' && t[1] >= '1' && t[1] <= '9' && !(t[2] >= '1' && t[2] <= '9');
}

void write_string(JsonWriter *w, const char *text) {
  std::string q;
  const unsigned char *p = (const unsigned char *)(text ? text : "");
  q.reserve(strlen((const char *)p) + 8);
  q += '"';
  if (reads_as_special((const char *)p)) {
    char buf[8];
    snprintf(buf, sizeof buf, "\\u%.4x", *p);
    q += buf;
    p++;
  }
  for (; *p; p++) {
    switch (*p) {
      case '\b': q += "\\b"; break;
      /* read back without marking the text as escaped, so that a dollar
         symbol holding one stays a dollar symbol */
      case '\f': q += "\\f"; break;
      case '\t': q += "\\t"; break;
      case '\n': q += "\\n"; break;
      case '\r': q += "\\r"; break;
      case '"': q += "\\\""; break;
      case '\\': q += "\\\\"; break;
      default:
        /* the reader skips raw control bytes: escaped, they survive */
        if (*p < 0x20) {
          char buf[8];
          snprintf(buf, sizeof buf, "\\u%.4x", *p);
          q += buf;
        } else {
          q += (char)*p;
        }
    }
  }
  q += '"';
  append(w, q.data(), (long)q.size());
}

void write_float(JsonWriter *w, t_atom_float f) {
  if (!std::isfinite(f)) {
    object_warn((t_object *)w, "detected out-of-range float value (inf or nan) when writing JSON file, replacing with 0");
    /* "0." is no JSON number to other readers, and ours reads it back as
       a zero that writes "0.0": a second save would differ from the first */
    append(w, "0.0", 3);
    return;
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, (double)f, std::chars_format::fixed, 6);
  char *end = res.ptr;
  char *point = (char *)memchr(buf, '.', (size_t)(end - buf));
  if (point)
    while (end > point + 2 && end[-1] == '0') end--;
  append(w, buf, (long)(end - buf));
}

t_zek_err write_atom(JsonWriter *w, t_atom *a);

template <typename F>
method as_method(F *f) {
  return (method)(void (*)(void))f;
}

/* Entries in insertion order, read as stored. */
long write_entry(t_dictionary_entry *e, JsonWriter *w) {
  if (w->notfirst) append(w, ",\n", 2);
  else w->notfirst = 1;
  indent(w);
  write_string(w, dictionary_entry_getkey(e)->s_name);
  append(w, " : ", 3);
  t_atom value;
  dictionary_entry_getvalue(e, &value);
  write_atom(w, &value);
  return 0;
}

t_zek_err write_dictionary(JsonWriter *w, t_dictionary *d) {
  line(w, "{");
  w->depth++;
  long saved = w->notfirst;
  w->notfirst = 0;
  dictionary_funall(d, as_method(write_entry), w);
  w->depth--;
  w->notfirst = saved;
  append(w, "\n", 1);
  line(w, "}");
  return 0;
}

t_zek_err write_array(JsonWriter *w, t_atomarray *arr) {
  append(w, "[ ", 2);
  w->depth++;
  long ac = 0;
  t_atom *av = nullptr;
  atomarray_getatoms(arr, &ac, &av);
  for (long i = 0; i < ac; i++) {
    if (i) append(w, ", ", 2);
    write_atom(w, av + i);
  }
  w->depth--;
  append(w, " ]", 2);
  return 0;
}

t_zek_err write_atom(JsonWriter *w, t_atom *a) {
  char buf[32];
  switch (a->a_type) {
    case ATOM_NONE: append(w, "null", 4); return 0;
    case ATOM_LONG:
      snprintf(buf, sizeof buf, "%ld", (long)a->a_w.w_long);
      append(w, buf);
      return 0;
    case ATOM_FLOAT: write_float(w, a->a_w.w_float); return 0;
    case ATOM_SYMBOL: write_string(w, a->a_w.w_sym ? a->a_w.w_sym->s_name : ""); return 0;
    case ATOM_OBJECT:
      if (atomisdictionary(a)) return write_dictionary(w, (t_dictionary *)a->a_w.w_obj);
      if (atomisatomarray(a)) return write_array(w, (t_atomarray *)a->a_w.w_obj);
      if (atomisstring(a)) {
        write_string(w, string_getptr(a->a_w.w_obj));
        return 0;
      }
      /* a value must stand here, or the whole text would not read back */
      append(w, "null", 4);
      return -1;
    case ATOM_SEMICOLON: append(w, "\";\"", 3); return 0;
    case ATOM_COMMA: append(w, "\",\"", 3); return 0;
    case ATOM_DOLLAR:
      snprintf(buf, sizeof buf, "\"$%ld\"", (long)a->a_w.w_long);
      append(w, buf);
      return 0;
    case ATOM_DOLLAR_SYMBOL:
      if (!a->a_w.w_sym) {
        append(w, "\"\"", 2);
        return 0;
      }
      append(w, "\"$", 2);
      {
        /* the name is written as a string without its quotes */
        long mark = w->length;
        write_string(w, a->a_w.w_sym->s_name);
        long n = w->length - mark;
        memmove(*w->output + mark, *w->output + mark + 1, (size_t)(n - 1));
        w->length--;
        (*w->output)[w->length] = 0;
      }
      return 0;
    default:
      post("jsonwriter_writeatom: unsupported atom type: %d", (int)a->a_type);
      append(w, "null", 4);
      return 0;
  }
}

void *writer_construct() {
  jsonwriter_initclass();
  JsonWriter *w = s_writer_class ? (JsonWriter *)object_alloc(s_writer_class) : nullptr;
  if (!w) return nullptr;
  w->output = sysmem_newhandleclear(1);
  if (!w->output) {
    object_free(w);
    return nullptr;
  }
  return w;
}

void writer_free(JsonWriter *w) {
  if (w->output && !w->detached) sysmem_freehandle(w->output);
  w->output = nullptr;
}


void *m_writedictionary(t_object *w, t_dictionary *d) { return (void *)jsonwriter_writedictionary(w, d); }
void *m_writeatomarray(t_object *w, t_atomarray *a) { return (void *)jsonwriter_writeatomarray(w, a); }
void *m_writeatom(t_object *w, t_atom *a) { return (void *)jsonwriter_writeatom(w, a); }
void *m_getoutput(t_object *w, t_handle *h) { return (void *)jsonwriter_getoutput(w, h); }
void *m_detachoutput(t_object *w, long state) {
  jsonwriter_detachoutput(w, state);
  return nullptr;
}

}  // namespace

extern "C" void jsonwriter_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = class_new("jsonwriter", as_method(writer_construct), as_method(writer_free), sizeof(JsonWriter),
                           nullptr, 0);
    if (!c) return;
    class_addmethod(c, (method)m_writedictionary, "writedictionary", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)m_writeatomarray, "writeatomarray", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)m_writeatom, "writeatom", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)m_getoutput, "getoutput", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)m_detachoutput, "detachoutput", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), c);
    s_writer_class = c;
  });
}

extern "C" t_object *jsonwriter_new(void) { return (t_object *)writer_construct(); }

extern "C" t_zek_err jsonwriter_writedictionary(t_object *writer, t_dictionary *d) {
  if (!writer || !d) return -1;
  return write_dictionary((JsonWriter *)writer, d);
}

extern "C" t_zek_err jsonwriter_writeatomarray(t_object *writer, t_atomarray *a) {
  if (!writer || !a) return -1;
  return write_array((JsonWriter *)writer, a);
}

extern "C" t_zek_err jsonwriter_writeatom(t_object *writer, t_atom *a) {
  if (!writer || !a) return -1;
  return write_atom((JsonWriter *)writer, a);
}

extern "C" t_zek_err jsonwriter_getoutput(t_object *writer, t_handle *out) {
  JsonWriter *w = (JsonWriter *)writer;
  if (!w || !out || !w->output) return -1;
  sysmem_resizehandle(w->output, w->length + 1);
  *out = w->output;
  return 0;
}

extern "C" void jsonwriter_detachoutput(t_object *writer, long state) {
  if (writer) ((JsonWriter *)writer)->detached = state;
}

extern "C" void jsonwriter_free(t_object *writer) {
  if (writer) object_free(writer);
}
