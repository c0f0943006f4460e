/* JSON reader: a character state machine over 31 byte classes and 30
   states, with a stack of modes that builds dictionaries and atom arrays
   as the text is read.  A plain document is first read in one pass by
   descent that builds the same containers; any text that pass does not
   take whole is left to the machine.  Control bytes other than tab, line
   feed and carriage return are skipped wherever they stand.  Whatever the
   parse made and did not hand out is freed when it ends.  One reader
   serves one parse at a time; main thread or the caller's own exclusion. */
#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <sys/mman.h>
#include <unistd.h>
#include <mutex>
#include <string>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_json.h"
#include "kernel/containers/dictionary_internal.h"
#include "kernel/symbols/literal_symbol.h"
#include "kernel/containers/json_symbols.h"

namespace {

// Turns JSON text into dictionaries and atom arrays and, after an error, tells where and why
// reading stopped. parse_len gives the text to FastParser first; when that declines, Parser runs
// over it byte by byte with the reader's stack of modes. Both make atoms through string_value and
// number_value and ask the thread's innermost JsonSymbolKeys, so they build alike. A
// DeferredDocument may keep a patcher's boxes and lines as spans of text, read later by element or
// settle, so that text must stay in place until then. Error strings come from the reader's fields
// and must be asked for before its next parse.
enum Mode {
  MODE_UNKNOWN,
  MODE_DONE,
  MODE_DICTIONARY,
  MODE_KEY,
  MODE_STRING,
  MODE_DICTVALUE,
  MODE_VALUE,
  MODE_NUMBER,
  MODE_STRING2,
  MODE_ARRAY,
};

// The order is part of the code: ClassTable numbers the punctuation from C_LBRACE and the letters
// from C_a by their place in its two strings, and is_hex takes C_a to C_f as a range. A class
// moved or inserted here needs the same change there. E stands apart from the other capital hex
// digits because it can also start an exponent.
enum Cls {
  C_SPACE, C_WHITE, C_LBRACE, C_RBRACE, C_LBRACKET, C_RBRACKET, C_COLON, C_COMMA, C_QUOTE, C_BACKSLASH,
  C_SLASH, C_PLUS, C_MINUS, C_POINT, C_ZERO, C_DIGIT, C_a, C_b, C_c, C_d, C_e, C_f, C_l, C_n, C_r, C_s,
  C_t, C_u, C_HEX, C_E, C_OTHER, C_IGNORED,
};

enum { TOKEN_START = 8192, ENTRY_START = 4, EXCERPT_BEFORE = 64 };

// What atoms holds depends on the mode: the dictionary itself for MODE_DICTIONARY, the key for
// MODE_KEY, the key and then its value for MODE_DICTVALUE, the elements so far for MODE_ARRAY, and
// the finished document for MODE_DONE. Objects in it belong to the entry until pop hands them on.
struct Entry {
  int mode;
  std::vector<t_atom> atoms;
};

/* Entries above depth are kept for reuse, so that a long document does
   not allocate per key. */
struct Stack {
  std::vector<Entry> entries;
  size_t depth = 0;
};

/* beside the reader's own states: the container opened past JSON_MAXDEPTH */
enum { ERRORSTATE_TOODEEP = 100 };

// Made by object_alloc, which runs no C++ constructor, so the stack with its vectors is held by
// pointer and built with new in reader_construct. The position, line, column, state and mode
// fields outlive a parse to serve the error string.
struct JsonReader {
  t_object ob;
  const char *text;
  long length;
  long position;
  long state;
  t_symbol *key;
  Stack *stack;
  long error;
  long line;
  long linestart;
  long column;
  long finalmode;
  char *token;
  long tokenlength;
  long tokencapacity;
  long escaped;
  long errorstate; /* the state in which the last error happened */
};

t_class *s_reader_class;

struct ClassTable {
  signed char cls[256];
  ClassTable() {
    for (int i = 0; i < 256; i++) cls[i] = C_OTHER;
    for (int i = 1; i < 32; i++) cls[i] = C_IGNORED;
    cls[(int)'\t'] = cls[(int)'\n'] = cls[(int)'\r'] = C_WHITE;
    cls[(int)' '] = C_SPACE;
    const char *punct = "{}[]:,\"\\/+-.";
    for (int i = 0; punct[i]; i++) cls[(unsigned char)punct[i]] = (signed char)(C_LBRACE + i);
    cls[(int)'0'] = C_ZERO;
    for (int c = '1'; c <= '9'; c++) cls[c] = C_DIGIT;
    const char *letters = "abcdeflnrstu";
    for (int i = 0; letters[i]; i++) cls[(unsigned char)letters[i]] = (signed char)(C_a + i);
    for (const char *h = "ABCDF"; *h; h++) cls[(unsigned char)*h] = C_HEX;
    cls[(int)'E'] = C_E;
  }
};
const ClassTable kClasses;

bool is_lead(unsigned char b) { return (b & 0xE0) == 0xC0 || (b & 0xF0) == 0xE0 || (b & 0xF8) == 0xF0; }
bool is_lead34(unsigned char b) { return (b & 0xF0) == 0xE0 || (b & 0xF8) == 0xF0; }
bool is_cont(unsigned char b) { return (b & 0xC0) == 0x80; }

/* Byte 160 is a non-breaking space in single-byte text, but inside a
   UTF-8 sequence it is part of a character. */
int classify(const unsigned char *t, long pos) {
  // Examples: after C3 the byte A0 completes a two-byte character, as it does a three-byte one in
  // E2 80 A0 and a four-byte one in F0 9F 98 A0, so each is C_OTHER. After a plain letter or a
  // space it is C_WHITE, which Parser refuses inside a string.
  unsigned char c = t[pos];
  if (c != 160) return kClasses.cls[c];
  if (pos >= 1 && is_lead(t[pos - 1])) return C_OTHER;
  if (pos >= 2 && is_cont(t[pos - 1]) && is_lead34(t[pos - 2])) return C_OTHER;
  if (pos >= 3 && is_cont(t[pos - 1]) && is_cont(t[pos - 2]) && (t[pos - 3] & 0xF8) == 0xF0) return C_OTHER;
  return C_WHITE;
}

bool is_number_state(long s) { return s >= 20 && s <= 26; }
/* states in which a space or a tab changes nothing */
bool skips_blanks(long s) { return s <= 2 || s == 9 || (s >= 27 && s <= 29); }
bool is_hex(int cls) { return cls == C_ZERO || cls == C_DIGIT || (cls >= C_a && cls <= C_f) || cls == C_HEX || cls == C_E; }

// Keeps '.' as the decimal point whatever locale the process has set. It is made once and kept for
// good.
locale_t c_locale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  return loc;
}

// Emptying the atom afterwards makes a second call on it harmless, which the error paths count on
// when they free whatever an atom may still hold.
void free_atom_object(t_atom *a) {
  if (a->a_type == ATOM_OBJECT && a->a_w.w_obj) object_free(a->a_w.w_obj);
  a->a_type = ATOM_NONE;
  a->a_w.w_obj = nullptr;
}

/* A key's text: a string object becomes its symbol (and is freed), and the
   message-list atoms their text again, so that no key is lost. */
t_symbol *atom_to_key(t_atom *a) {
  // Examples: ATOM_DOLLAR with 3 gives "$3", ATOM_DOLLAR_SYMBOL with "1abc" gives "$1abc". An atom
  // of another kind gives null, and pop then refuses to store the pair.
  char buf[16];
  switch (a->a_type) {
    case ATOM_SYMBOL: return a->a_w.w_sym;
    case ATOM_SEMICOLON: return gensym(";");
    case ATOM_COMMA: return gensym(",");
    case ATOM_DOLLAR:
      snprintf(buf, sizeof buf, "$%ld", (long)a->a_w.w_long);
      return gensym(buf);
    case ATOM_DOLLAR_SYMBOL:
      return gensym((std::string("$") + (a->a_w.w_sym ? a->a_w.w_sym->s_name : "")).c_str());
    case ATOM_OBJECT: {
      t_symbol *s = nullptr;
      if (atomisstring(a)) {
        const char *text = string_getptr(a->a_w.w_obj);
        s = gensym(text ? text : "");
      }
      free_atom_object(a);
      return s;
    }
    default: return nullptr;
  }
}

/* Both readers reuse one buffer for every string: past this, it is given
   back once its string is made, so that one long text does not stay
   beside its string object. */
constexpr size_t LONG_TOKEN = 65536;

/* A string's atom: the message-list forms of a few unescaped tokens,
   else a new string object (an empty atom when that fails). */
t_atom string_value(const std::string &token, bool escaped, bool as_symbol = false) {
  t_atom a = {};
  const char *t = token.c_str();
  size_t n = token.size();
  if (!escaped) {
    if (n == 1 && t[0] == ';') {
      a.a_type = ATOM_SEMICOLON;
      return a;
    }
    if (n == 1 && t[0] == ',') {
      a.a_type = ATOM_COMMA;
      return a;
    }
    if (n >= 2 && t[0] == '$' && t[1] >= '1' && t[1] <= '9') {
      if (n == 2) {
        a.a_type = ATOM_DOLLAR;
        a.a_w.w_long = t[1] - '0';
        return a;
      }
      if (!(t[2] >= '1' && t[2] <= '9')) {
        a.a_type = ATOM_DOLLAR_SYMBOL;
        a.a_w.w_sym = gensym(t + 1);
        return a;
      }
    }
  }
  if (as_symbol) {
    atom_setsym(&a, gensym(t));
    return a;
  }
  t_object *s = string_new(t);
  if (s) atom_setobj(&a, s);
  return a;
}

/* A plain integer of up to 18 digits, or a decimal without exponent of
   up to 15 digits, read without the library: the same value bit for
   bit, since such a mantissa and a power of ten up to 10^22 are both
   exact in a double and one division rounds correctly. */
bool quick_number(const char *t, size_t n, bool integer, long long *whole, double *out) {
  // Example: "-12.50" gives m = 1250 with 4 digits and fraction = 2, then 1250 / 100 = 12.5,
  // negated at the end. Leading zeros count as digits too. At most 15 digits can follow the point,
  // so the index stays within this table, and 18 digits cannot overflow a long long.
  static const double tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  size_t i = 0;
  bool negative = n && t[0] == '-';
  if (negative) i++;
  long long m = 0;
  int digits = 0, fraction = -1;
  for (; i < n; i++) {
    char c = t[i];
    if (c >= '0' && c <= '9') {
      if (++digits > (integer ? 18 : 15)) return false;
      m = m * 10 + (c - '0');
      if (fraction >= 0) fraction++;
    } else if (c == '.' && !integer && fraction < 0) {
      fraction = 0;
    } else {
      return false; /* an exponent: left to the library */
    }
  }
  if (!digits) return false;
  if (integer) {
    *whole = negative ? -m : m;
    return true;
  }
  double v = (double)m;
  if (fraction > 0) v /= tens[fraction];
  *out = negative ? -v : v;
  return true;
}

/* The atom of a finished number's token; out-of-range values are clamped
   to the atom's range rather than left to the conversion. */
t_atom number_value(const std::string &token, bool integer) {
  // An integer of 3000000000 becomes 2147483647, and 1e999, which the library reads as infinity,
  // becomes FLT_MAX. Tokens that quick_number refuses for their length or exponent are converted
  // by the library first and then pass the same limits.
  t_atom a = {};
  const char *t = token.c_str();
  double real = 0;
  long long whole = 0;
  if (!quick_number(t, token.size(), integer, &whole, &real)) {
    if (integer) whole = strtoll(t, nullptr, 10);
    else real = strtod_l(t, nullptr, c_locale());
  }
  if (integer) {
    if (whole > INT32_MAX) whole = INT32_MAX;
    if (whole < INT32_MIN) whole = INT32_MIN;
    atom_setlong(&a, (t_atom_long)whole);
  } else {
    if (real > FLT_MAX) real = FLT_MAX;
    if (real < -FLT_MAX) real = -FLT_MAX;
    atom_setfloat(&a, real);
  }
  return a;
}

void put_utf8(std::string &s, unsigned n) {
  if (n <= 127) s += (char)n;
  else if (n <= 2047) {
    s += (char)(0xC0 | (n >> 6));
    s += (char)(0x80 | (n & 0x3F));
  } else {
    s += (char)(0xE0 | (n >> 12));
    s += (char)(0x80 | ((n >> 6) & 0x3F));
    s += (char)(0x80 | (n & 0x3F));
  }
}

// The state machine. r->state says which byte may come next, the stack says what is being built,
// and both change together in the open, close, colon and comma steps. What it has not handed on
// stays on the stack, where reader_clear_stack frees it, so a step can fail simply by returning
// false.
struct Parser {
  JsonReader *r;
  Stack &st;
  std::string token;
  char hex[4];
  int hexcount = 0;
  long open = 0; /* containers open, bounded by JSON_MAXDEPTH */

  // The pointer goes into a vector that push may grow, so it must not be used after a push. The
  // steps that push call top again or go through append.
  Entry *top() { return st.depth ? &st.entries[st.depth - 1] : nullptr; }
  Entry *below() { return st.depth >= 2 ? &st.entries[st.depth - 2] : nullptr; }

  // A used entry keeps its vector's memory from the last time, so its atoms are cleared here
  // before it counts as the new top.
  bool push(int mode) {
    if (st.depth == st.entries.size()) {
      st.entries.emplace_back();
      st.entries.back().atoms.reserve(ENTRY_START);
    }
    Entry &e = st.entries[st.depth++];
    e.mode = mode;
    e.atoms.clear();
    return true;
  }

  void append(const t_atom &a) { top()->atoms.push_back(a); }

  /* Drops the top entry; objects still in it were not handed on. */
  void drop() {
    Entry &e = st.entries[--st.depth];
    for (t_atom &a : e.atoms) free_atom_object(&a);
    e.atoms.clear();
  }

  // Closes the top entry if it has the expected mode and passes its content on: a key to r->key, a
  // pair to the dictionary below, a finished container to the entry below. A wrong mode gives
  // false with the stack untouched; that is how a '}' inside an array is caught.
  bool pop(int mode) {
    Entry *e = top();
    if (!e || e->mode != mode) return false;
    Entry *b = below();
    switch (mode) {
      case MODE_KEY:
        r->key = e->atoms.empty() ? nullptr : atom_to_key(&e->atoms[0]);
        e->atoms.clear();
        break;
      case MODE_DICTVALUE: {
        t_symbol *key = e->atoms.empty() ? nullptr : atom_to_key(&e->atoms[0]);
        t_atom value = {};
        // The words true, false and null append no atom, so for them the entry holds just the key
        // and an empty atom is offered to the dictionary. A real value is taken out of the entry,
        // so that one owner is left to free it if the store fails.
        if (e->atoms.size() >= 2) {
          value = e->atoms[1];
          e->atoms[1].a_type = ATOM_NONE;
        }
        if (!b || b->atoms.empty() || b->atoms[0].a_type != ATOM_OBJECT || !key) {
          post("jsonreader_pop: MODE_OBJECT: e1 is not an obj!");
          free_atom_object(&value);
        } else if (dictionary_appendatom((t_dictionary *)b->atoms[0].a_w.w_obj, key, &value)) {
          free_atom_object(&value);
        }
        e->atoms.clear();
        break;
      }
      case MODE_DICTIONARY:
        if (e->atoms.size() != 1) post("jsonreader_pop: MODE_DICTIONARY: argc not 1!");
        // The dictionary was filled in read-only mode, without locking, while the parser alone
        // knew it. Normal mode returns here, before anyone else can get hold of it.
        if (!e->atoms.empty() && e->atoms[0].a_type == ATOM_OBJECT)
          dictionary_readonly((t_dictionary *)e->atoms[0].a_w.w_obj, 0);
        if (b)
          for (const t_atom &a : e->atoms) b->atoms.push_back(a);
        else
          for (t_atom &a : e->atoms) free_atom_object(&a);
        e->atoms.clear();
        open--;
        break;
      case MODE_ARRAY: {
        t_atomarray *arr = atomarray_new((long)e->atoms.size(), e->atoms.data());
        // The depth is not lowered on this way out, so the elements are still on the stack and get
        // freed with it.
        if (!arr) return false;
        atomarray_flags(arr, ATOMARRAY_OWNS_OBJECTS);
        e->atoms.clear();
        t_atom a;
        atom_setobj(&a, arr);
        if (b) b->atoms.push_back(a);
        else object_free(arr);
        open--;
        break;
      }
      default: e->atoms.clear(); break;
    }
    st.depth--;
    return true;
  }

  // Pushes two entries, the dictionary and a key slot above it, so that "{}" can be closed by
  // popping both in state 1. open is not taken back on a refusal: parse_len compares it with
  // JSON_MAXDEPTH to tell excessive nesting from a syntax error.
  bool open_object() {
    if (++open > JSON_MAXDEPTH) return false;
    t_dictionary *d = zek::dictionary_new_readonly();
    if (!d) return false;
    push(MODE_DICTIONARY);
    t_atom a;
    atom_setobj(&a, d);
    append(a);
    push(MODE_KEY);
    r->state = 1;
    return true;
  }

  bool open_array() {
    if (++open > JSON_MAXDEPTH) return false;
    push(MODE_ARRAY);
    r->state = 2;
    return true;
  }

  // A pair must be pending on top, and popping it stores the last value before the dictionary
  // itself is closed. The empty object has no pair and is closed in state 1 of step instead.
  bool close_object() {
    if (!pop(MODE_DICTVALUE) || !pop(MODE_DICTIONARY)) return false;
    r->state = 9;
    return true;
  }

  bool close_array() {
    if (!pop(MODE_ARRAY)) return false;
    r->state = 9;
    return true;
  }

  // The key moves from its own entry into the first atom of a new MODE_DICTVALUE entry, where pop
  // looks for it. r->key keeps it too, so that an error text can name it.
  bool colon() {
    if (!pop(MODE_KEY)) return false;
    push(MODE_DICTVALUE);
    t_atom a;
    atom_setsym(&a, r->key);
    append(a);
    r->state = 28;
    return true;
  }

  // In an object the finished pair is stored now and state 29 insists on another key, which rules
  // out "{...,}". In an array state 28 insists on a value: ']' is accepted in state 2 alone, so
  // "[1,]" is refused.
  bool comma() {
    Entry *e = top();
    if (!e) return false;
    if (e->mode == MODE_DICTVALUE) {
      pop(MODE_DICTVALUE);
      push(MODE_KEY);
      r->state = 29;
      return true;
    }
    if (e->mode == MODE_ARRAY) {
      r->state = 28;
      return true;
    }
    return false;
  }


  /* a value of a key read as a symbol, or an element of an array that is
     such a value (zek_patcher::JsonSymbolKeys) */
  bool symbol_here(Entry *e) {
    // Looks one level down and no further: under a symbol key, "a" and ["a"] give symbols, while
    // the text in [["a"]] has an array below its own and becomes a string object.
    if (e->mode == MODE_ARRAY) {
      e = below();
      if (!e) return false;
    }
    return e->mode == MODE_DICTVALUE && !e->atoms.empty() && e->atoms[0].a_type == ATOM_SYMBOL &&
           zek_patcher::json_symbol_key(e->atoms[0].a_w.w_sym);
  }

  bool end_string() {
    Entry *e = top();
    if (!e) return false;
    /* a key becomes its symbol whatever its text, so it goes straight
       there instead of through a string object */
    t_atom a = {};
    if (e->mode == MODE_KEY) atom_setsym(&a, gensym(token.c_str()));
    else a = string_value(token, r->escaped != 0, symbol_here(e));
    // The atom is empty only when the string object could not be made, and that ends the parse as
    // a syntax error would.
    if (a.a_type == ATOM_NONE) return false;
    if (e->mode == MODE_KEY) r->state = 27;
    else if (e->mode == MODE_DICTVALUE || e->mode == MODE_ARRAY) r->state = 9;
    else {
      free_atom_object(&a);
      return false;
    }
    append(a);
    if (token.capacity() > LONG_TOKEN) std::string().swap(token);
    return true;
  }


  // States 21 and 22 are left by whole numbers; coming from 23 or 26 there was a point or an
  // exponent, so "1." and "1e2" give floats.
  void end_number(long from) {
    t_atom a = number_value(token, from == 21 || from == 22);
    if (Entry *e = top()) e->atoms.push_back(a);
  }

  bool value_end(int cls) {
    switch (cls) {
      case C_SPACE:
      case C_WHITE: r->state = 9; return true;
      case C_RBRACE: return close_object();
      case C_RBRACKET: return close_array();
      case C_COMMA: return comma();
      default: return false;
    }
  }

  bool value_start(int cls, bool in_array) {
    switch (cls) {
      case C_SPACE:
      case C_WHITE: return true;
      case C_LBRACE: return open_object();
      case C_LBRACKET: return open_array();
      case C_RBRACKET: return in_array && close_array();
      case C_QUOTE: r->state = 3; return true;
      case C_MINUS: r->state = 20; return true;
      case C_ZERO: r->state = 21; return true;
      case C_DIGIT: r->state = 22; return true;
      case C_f: r->state = 13; return true;
      case C_n: r->state = 17; return true;
      case C_t: r->state = 10; return true;
      default: return false;
    }
  }

  static bool letter(long &state, int cls, int want, long next) {
    if (cls != want) return false;
    state = next;
    return true;
  }

  /* One byte of class cls; false is a syntax error. */
  bool step(int cls, unsigned char c) {
    long prev = r->state;
    long &s = r->state;
    if (is_number_state(prev)) {
      bool stays = false;
      switch (prev) {
        case 20: stays = cls == C_ZERO || cls == C_DIGIT; break;
        case 21: stays = cls == C_POINT; break;
        case 22: stays = cls == C_ZERO || cls == C_DIGIT || cls == C_POINT || cls == C_e || cls == C_E; break;
        case 23: stays = cls == C_ZERO || cls == C_DIGIT || cls == C_e || cls == C_E; break;
        case 24: stays = cls == C_PLUS || cls == C_MINUS || cls == C_ZERO || cls == C_DIGIT; break;
        case 25:
        case 26: stays = cls == C_ZERO || cls == C_DIGIT; break;
      }
      if (stays) {
        // Example: "-1.5e3" goes through 20, 22, 23, 23, 24 and 26. After a leading zero only a
        // point keeps the number going.
        switch (prev) {
          case 20: s = cls == C_ZERO ? 21 : 22; break;
          case 21: s = 23; break;
          case 22: s = cls == C_POINT ? 23 : (cls == C_e || cls == C_E) ? 24 : 22; break;
          case 23: s = (cls == C_e || cls == C_E) ? 24 : 23; break;
          case 24: s = (cls == C_PLUS || cls == C_MINUS) ? 25 : 26; break;
          default: s = 26; break;
        }
        token += (char)c;
        return true;
      }
      // In these states the text so far is "-", "1e" or "1e+", which is no number yet. Otherwise
      // the number is over, but the byte that ended it is a blank, comma or bracket still to be
      // acted on, so it goes to value_end at once.
      if (prev == 20 || prev == 24 || prev == 25) return false;
      end_number(prev);
      return value_end(cls);
    }
    switch (prev) {
      case 0:
        if (cls == C_SPACE || cls == C_WHITE) return true;
        if (cls == C_LBRACE) return open_object();
        if (cls == C_LBRACKET) return open_array();
        return false;
      case 1:
        if (cls == C_SPACE || cls == C_WHITE) return true;
        if (cls == C_RBRACE) {
          if (!pop(MODE_KEY) || !pop(MODE_DICTIONARY)) return false;
          s = 9;
          return true;
        }
        if (cls == C_QUOTE) break;
        return false;
      case 2:
      case 28:
        if (!value_start(cls, prev == 2)) return false;
        // value_start sees just the class, so the number's first byte has to be put in the token
        // here.
        if (is_number_state(s)) {
          token.clear();
          token += (char)c;
        }
        // A quote leaves the switch and reaches the common start of a string below, which resets
        // the token and the escape mark.
        if (s != 3) return true;
        break;
      case 3:
        if (cls == C_QUOTE) return end_string();
        if (cls == C_BACKSLASH) {
          s = 4;
          return true;
        }
        // Tabs, line ends and a lone byte 160 are errors in a string. Other control bytes do not
        // get this far, as parse_len skips them before calling step.
        if (cls == C_WHITE) return false;
        token += (char)c;
        return true;
      case 4: {
        char out = 0;
        switch (cls) {
          case C_QUOTE: out = '"'; break;
          case C_BACKSLASH: out = '\\'; break;
          case C_SLASH: out = '/'; break;
          case C_b: out = 8; break;
          case C_f: out = 12; break;
          case C_n: out = 10; break;
          case C_r: out = 13; break;
          case C_t: out = 9; break;
          case C_u: s = 5; hexcount = 0; return true;
          default: return false;
        }
        token += out;
        s = 3;
        return true;
      }
      case 5:
      case 6:
      case 7:
      case 8:
        if (!is_hex(cls)) return false;
        hex[hexcount++] = (char)c;
        if (prev < 8) {
          s = prev + 1;
          return true;
        }
        {
          unsigned n = 0;
          for (int i = 0; i < 4; i++) {
            char h = hex[i];
            n = n * 16 + (unsigned)(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
          }
          put_utf8(token, n);
          r->escaped = 1;
          s = 3;
        }
        return true;
      case 9: return value_end(cls);
      case 10: return letter(s, cls, C_r, 11);
      case 11: return letter(s, cls, C_u, 12);
      case 12: return letter(s, cls, C_e, 9);
      case 13: return letter(s, cls, C_a, 14);
      case 14: return letter(s, cls, C_l, 15);
      case 15: return letter(s, cls, C_s, 16);
      case 16: return letter(s, cls, C_e, 9);
      case 17: return letter(s, cls, C_u, 18);
      case 18: return letter(s, cls, C_l, 19);
      case 19: return letter(s, cls, C_l, 9);
      case 27:
        if (cls == C_SPACE || cls == C_WHITE) return true;
        if (cls == C_COLON) return colon();
        return false;
      case 29:
        if (cls == C_SPACE || cls == C_WHITE) return true;
        if (cls == C_QUOTE) break;
        return false;
      default: return false;
    }
    /* an opening double quote: a new string, the quote itself not kept */
    s = 3;
    token.clear();
    r->escaped = 0;
    return true;
  }
};

/* The common document in one pass, by descent instead of byte by byte:
   plain JSON whose blanks are spaces, tabs and line ends, strings
   without control bytes or byte 160, containers nested at most FAST_DEPTH
   deep.  It builds what the state machine builds, in the same way (the
   same containers, read-only while filled, the same atoms and stores).
   Anything else, an error included, makes it free what it made and
   answer false, and the state machine reads the text from the start, so
   every error line and every rule for rarer bytes stays the machine's. */
enum { FAST_DEPTH = 64 };

// A parser whose reading failed is not used again: the depth is not wound back and pos stays where
// it stopped. r may be null, as it is when read_span reads one element, and is used just to note
// the last key.
struct FastParser {
  JsonReader *r;
  const unsigned char *t;
  long n;
  long pos = 0;
  long line = 1, linestart = -1;
  long depth = 0;
  bool escaped = false;
  std::string &token;
  std::vector<std::vector<t_atom>> &arrays; /* one per depth, reused */
  /* a patcher document whose boxes and cords wait as text, if asked */
  zek_patcher::DeferredDocument *defer = nullptr;
  bool patcher_next = false; /* the next object is the document's "patcher" */

  // The zero given at the end matches none of the characters tested for, so callers need no bounds
  // check of their own before looking at the next byte.
  unsigned char peek() const { return pos < n ? t[pos] : 0; }

  void blanks() {
    for (; pos < n; pos++) {
      unsigned char c = t[pos];
      if (c == ' ' || c == '\t') continue;
      if (c != '\n' && c != '\r') break;
      // A CR LF pair counts once: the CR adds the line and the LF after it adds nothing, though
      // linestart still moves on to the LF.
      if (c == '\r' || !(pos > 0 && t[pos - 1] == '\r')) line++;
      linestart = pos;
    }
  }

  static int hexval(unsigned char h) {
    if (h >= '0' && h <= '9') return h - '0';
    if ((h | 0x20) >= 'a' && (h | 0x20) <= 'f') return (h | 0x20) - 'a' + 10;
    return -1;
  }

  /* at the opening quote; the text in token */
  bool string() {
    pos++;
    token.clear();
    escaped = false;
    long start = pos;
    for (;;) {
      if (pos >= n) return false;
      unsigned char c = t[pos];
      if (c == '"') {
        token.append((const char *)t + start, (size_t)(pos - start));
        pos++;
        return true;
      }
      if (c < 0x20 || c == 160) return false;
      if (c != '\\') {
        pos++;
        continue;
      }
      token.append((const char *)t + start, (size_t)(pos - start));
      unsigned char e = pos + 1 < n ? t[pos + 1] : 0;
      char out;
      switch (e) {
        case '"': out = '"'; break;
        case '\\': out = '\\'; break;
        case '/': out = '/'; break;
        case 'b': out = 8; break;
        case 'f': out = 12; break;
        case 'n': out = 10; break;
        case 'r': out = 13; break;
        case 't': out = 9; break;
        case 'u': {
          // All four digits must lie before the end; the machine then deals with an escape cut
          // short by it.
          if (pos + 5 >= n) return false;
          unsigned v = 0;
          for (int i = 2; i < 6; i++) {
            int h = hexval(t[pos + i]);
            if (h < 0) return false;
            v = v * 16 + (unsigned)h;
          }
          put_utf8(token, v);
          escaped = true;
          pos += 6;
          start = pos;
          continue;
        }
        default: return false;
      }
      token += out;
      pos += 2;
      start = pos;
    }
  }

  static bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

  /* string() without the text: the same bytes accepted */
  bool skip_string() {
    pos++;
    for (;;) {
      if (pos >= n) return false;
      unsigned char c = t[pos];
      if (c == '"') {
        pos++;
        return true;
      }
      if (c < 0x20 || c == 160) return false;
      if (c != '\\') {
        pos++;
        continue;
      }
      unsigned char e = pos + 1 < n ? t[pos + 1] : 0;
      if (e == 'u') {
        if (pos + 5 >= n) return false;
        for (int i = 2; i < 6; i++)
          if (hexval(t[pos + i]) < 0) return false;
        pos += 6;
        continue;
      }
      // strchr would also find the terminating zero of its string, so the end of the text has to
      // be ruled out first.
      if (!e || !strchr("\"\\/bfnrt", e)) return false;
      pos += 2;
    }
  }

  /* number() without the value: the same grammar */
  bool skip_number() {
    if (peek() == '-') pos++;
    if (peek() == '0') {
      pos++;
      if (digit(peek()) || peek() == 'e' || peek() == 'E') return false;
    } else if (digit(peek())) {
      while (digit(peek())) pos++;
    } else {
      return false;
    }
    if (peek() == '.') {
      pos++;
      while (digit(peek())) pos++;
    }
    if (peek() == 'e' || peek() == 'E') {
      pos++;
      if (peek() == '+' || peek() == '-') pos++;
      if (!digit(peek())) return false;
      while (digit(peek())) pos++;
    }
    return true;
  }

  bool number(t_atom *out) {
    long start = pos;
    if (peek() == '-') pos++;
    bool integer = true;
    if (peek() == '0') {
      pos++;
      // "01" and "0e1" are declined, matching the machine, where a lone zero can be followed by
      // nothing of a number but a point.
      if (digit(peek()) || peek() == 'e' || peek() == 'E') return false;
    } else if (digit(peek())) {
      while (digit(peek())) pos++;
    } else {
      return false;
    }
    if (peek() == '.') {
      integer = false;
      pos++;
      while (digit(peek())) pos++;
    }
    if (peek() == 'e' || peek() == 'E') {
      integer = false;
      pos++;
      if (peek() == '+' || peek() == '-') pos++;
      if (!digit(peek())) return false;
      while (digit(peek())) pos++;
    }
    token.assign((const char *)t + start, (size_t)(pos - start));
    *out = number_value(token, integer);
    return true;
  }

  bool word(const char *w) {
    for (; *w; w++, pos++)
      if (peek() != (unsigned char)*w) return false;
    return true;
  }

  /* a value at pos into *out; true, false and null leave it empty.
     keyed: 1 the value of a key read as a symbol, 2 an element of an
     array that is one (as the state machine's symbol_here) */
  bool value(t_atom *out, int keyed = 0) {
    switch (peek()) {
      case '{': return object(out);
      case '[': return array(out, keyed == 1);
      case '"':
        if (!string()) return false;
        *out = string_value(token, escaped, keyed != 0);
        if (token.capacity() > LONG_TOKEN) std::string().swap(token);
        return out->a_type != ATOM_NONE;
      case 't': return word("true");
      case 'f': return word("false");
      case 'n': return word("null");
      default: return number(out);
    }
  }

  bool object(t_atom *out) {
    if (depth >= FAST_DEPTH) return false;
    depth++;
    bool is_patcher = patcher_next;
    // Taken and cleared at once, or the first object nested inside the patcher would be treated as
    // the patcher too.
    patcher_next = false;
    t_dictionary *d = zek::dictionary_new_readonly();
    if (!d) return false;
    // Handed to the caller before anything is read into it, so the failure returns below need no
    // clean-up: whoever passed out frees the half-filled dictionary through it.
    atom_setobj(out, d);
    if (is_patcher) {
      defer->patcher = d;
      defer->boxes_wait = defer->lines_wait = false;
      defer->boxes.clear();
      defer->lines.clear();
    }
    pos++;
    blanks();
    if (peek() != '}')
      for (;;) {
        if (peek() != '"' || !string()) return false;
        t_symbol *key = gensym(token.c_str());
        if (r) r->key = key;
        blanks();
        if (peek() != ':') return false;
        pos++;
        blanks();
        t_atom v = {};
        bool ok;
        if (is_patcher && (key == ZEK_LITERAL_SYMBOL("boxes") || key == ZEK_LITERAL_SYMBOL("lines"))) {
          bool boxes = key == ZEK_LITERAL_SYMBOL("boxes");
          std::vector<zek_patcher::DeferredDocument::Span> &spans = boxes ? defer->boxes : defer->lines;
          // Only an array can wait. Under the same key another kind of value is read in full now,
          // and the wait flag is then false.
          bool waits = peek() == '[';
          spans.clear();
          ok = waits ? defer_array(&v, spans) : value(&v, zek_patcher::json_symbol_key(key) ? 1 : 0);
          (boxes ? defer->boxes_wait : defer->lines_wait) = ok && waits;
        } else {
          // At depth 1 this is the outermost object, so a "patcher" key further inside does not
          // start deferring.
          if (defer && depth == 1 && key == ZEK_LITERAL_SYMBOL("patcher")) {
            /* a later "patcher" replaces an earlier one, as its key does */
            defer->patcher = nullptr;
            patcher_next = peek() == '{';
          }
          ok = value(&v, zek_patcher::json_symbol_key(key) ? 1 : 0);
          patcher_next = false;
        }
        if (!ok) {
          free_atom_object(&v);
          return false;
        }
        if (dictionary_appendatom(d, key, &v)) free_atom_object(&v);
        blanks();
        if (peek() != ',') break;
        pos++;
        blanks();
      }
    if (peek() != '}') return false;
    pos++;
    dictionary_readonly(d, 0);
    depth--;
    return true;
  }

  bool array(t_atom *out, bool keyed = false) {
    if (depth >= FAST_DEPTH) return false;
    /* this array's buffer by index: a nested array may grow the set */
    size_t mine = (size_t)depth++;
    if (arrays.size() <= mine) arrays.resize(mine + 1);
    arrays[mine].clear();
    pos++;
    blanks();
    bool ok = true;
    if (peek() != ']')
      for (;;) {
        t_atom v = {};
        ok = value(&v, keyed ? 2 : 0);
        // Words leave v empty and are not kept: [1,true,2] gives an array of two. The push comes
        // before the test of ok on purpose, since a value that failed half-way may hold a
        // container, which the clean-up below frees together with the rest.
        if (v.a_type != ATOM_NONE) arrays[mine].push_back(v);
        if (!ok) break;
        blanks();
        if (peek() != ',') break;
        pos++;
        blanks();
      }
    // Taken only now because the values read above may have resized arrays, which would have left
    // an earlier reference dangling.
    std::vector<t_atom> &got = arrays[mine];
    if (!ok || peek() != ']') {
      for (t_atom &a : got) free_atom_object(&a);
      got.clear();
      return false;
    }
    pos++;
    t_atomarray *arr = atomarray_new((long)got.size(), got.data());
    if (!arr) {
      for (t_atom &a : got) free_atom_object(&a);
      got.clear();
      return false;
    }
    atomarray_flags(arr, ATOMARRAY_OWNS_OBJECTS);
    got.clear();
    atom_setobj(out, arr);
    depth--;
    return true;
  }

  /* a value checked as value() reads it, nothing made */
  bool skip_value() {
    // Has to accept exactly what value accepts, the depth limit included. A span taken here is
    // read by value later, when falling back to the state machine is no longer possible.
    switch (peek()) {
      case '{': {
        if (depth >= FAST_DEPTH) return false;
        depth++;
        pos++;
        blanks();
        if (peek() != '}')
          for (;;) {
            if (peek() != '"' || !skip_string()) return false;
            blanks();
            if (peek() != ':') return false;
            pos++;
            blanks();
            if (!skip_value()) return false;
            blanks();
            if (peek() != ',') break;
            pos++;
            blanks();
          }
        if (peek() != '}') return false;
        pos++;
        depth--;
        return true;
      }
      case '[': {
        if (depth >= FAST_DEPTH) return false;
        depth++;
        pos++;
        blanks();
        if (peek() != ']')
          for (;;) {
            if (!skip_value()) return false;
            blanks();
            if (peek() != ',') break;
            pos++;
            blanks();
          }
        if (peek() != ']') return false;
        pos++;
        depth--;
        return true;
      }
      case '"': return skip_string();
      case 't': return word("true");
      case 'f': return word("false");
      case 'n': return word("null");
      default: return skip_number();
    }
  }

  /* an array of the document's "patcher" whose elements wait as text: an
     empty array now, each element's place kept (true, false and null,
     which the array would not hold, are left out) */
  bool defer_array(t_atom *out, std::vector<zek_patcher::DeferredDocument::Span> &spans) {
    if (depth >= FAST_DEPTH) return false;
    depth++;
    pos++;
    blanks();
    if (peek() != ']')
      for (;;) {
        long begin = pos;
        unsigned char c = peek();
        if (!skip_value()) return false;
        // The span runs from the element's first byte to just past its last, and its third member
        // records whether the element is an object.
        if (c != 't' && c != 'f' && c != 'n') spans.push_back({(uint32_t)begin, (uint32_t)pos, c == '{'});
        blanks();
        if (peek() != ',') break;
        pos++;
        blanks();
      }
    if (peek() != ']') return false;
    pos++;
    // The empty array holds the key's place in the dictionary, so the order of keys is that of the
    // text; settle fills this same array later.
    t_atomarray *arr = atomarray_new(0, nullptr);
    if (!arr) return false;
    atomarray_flags(arr, ATOMARRAY_OWNS_OBJECTS);
    atom_setobj(out, arr);
    depth--;
    return true;
  }

  /* the whole text: one object or array, then blanks to its end */
  bool parse(t_atom *result) {
    blanks();
    unsigned char c = peek();
    if (c != '{' && c != '[') return false;
    t_atom v = {};
    bool ok = c == '{' ? object(&v) : array(&v);
    if (ok) {
      blanks();
      // Zero means either the end of the text or a NUL in it. Any other byte after the document
      // makes the whole reading fail.
      ok = peek() == 0;
    }
    if (!ok) {
      free_atom_object(&v);
      return false;
    }
    *result = v;
    return true;
  }
};

void reader_clear_stack(JsonReader *r) {
  Stack &st = *r->stack;
  while (st.depth) {
    Entry &e = st.entries[--st.depth];
    for (t_atom &a : e.atoms) free_atom_object(&a);
    e.atoms.clear();
  }
}

void *reader_construct() {
  jsonreader_initclass();
  JsonReader *r = s_reader_class ? (JsonReader *)object_alloc(s_reader_class) : nullptr;
  if (!r) return nullptr;
  r->stack = new (std::nothrow) Stack;
  if (!r->stack) {
    object_free(r);
    return nullptr;
  }
  r->line = 1;
  r->column = 1;
  return r;
}

void reader_free(JsonReader *r) {
  if (r->stack) reader_clear_stack(r);
  delete r->stack;
  r->stack = nullptr;
}

// The state before the failing byte picks the message, and the mode left on top of the stack
// refines it: state 9 in an array expects "',' or ']'", in an object "',' or '}'" together with
// the key's name.
std::string describe(const JsonReader *r) {
  const char *key = r->key ? r->key->s_name : "<unknown>";
  long s = r->errorstate, m = r->finalmode;
  switch (s) {
    case 0: return "parsing object, possible missing initial '{' character";
    case 1: return "parsing object";
    case 2: return "parsing array";
    case 3:
    case 4: return m == MODE_KEY ? "parsing key, possible missing quote" : "parsing string, possible missing quote";
    case 5:
    case 6:
    case 7:
    case 8: return "parsing unicode escape";
    case 9:
      if (m == MODE_DICTVALUE) return std::string("',' or '}' character expected after value for key '") + key + "'";
      if (m == MODE_ARRAY) return "',' or ']' character expected in array";
      return "',' or ']' or '}' character expected";
    case 27:
      return m == MODE_KEY || m == MODE_DICTVALUE ? "':' character expected after key" : "':' character expected";
    case 28:
      if (m == MODE_DICTVALUE) return std::string("value expected for key '") + key + "'";
      if (m == MODE_ARRAY) return "value expected in array, possible extra comma or missing ']'";
      return "value expected, possible extra comma";
    case 29: return "key expected, possible extra comma or missing '}'";
    case ERRORSTATE_TOODEEP:
      return "document nests too deeply (more than " + std::to_string((long)JSON_MAXDEPTH) + " levels of objects and arrays)";
    default:
      if (s >= 10 && s <= 16) return "parsing boolean";
      if (s >= 17 && s <= 19) return "parsing null";
      if (s >= 20 && s <= 26) return "parsing number";
      return "parsing object";
  }
}

// Gives the place just past the bracket that closes the one at s, or null when s starts otherwise
// or the text ends first. Brackets inside strings are passed over: for {"a":"}"} the first '}'
// does not count. Only the one kind of bracket is counted and nothing else is checked.
const char *skip_container(const char *s, char open, char close) {
  if (!s || *s != open) return nullptr;
  long depth = 0;
  bool in_string = false;
  for (; *s; s++) {
    if (in_string) {
      if (*s == '\\') {
        if (!s[1]) return nullptr;
        s++;
      } else if (*s == '"') {
        in_string = false;
      }
      continue;
    }
    if (*s == '"') in_string = true;
    else if (*s == open) depth++;
    else if (*s == close && --depth == 0) return s + 1;
  }
  return nullptr;
}

template <typename F>
method as_method(F *f) {
  return (method)(void (*)(void))f;
}

void *m_parse(t_object *r, const char *text, t_atom *out) { return (void *)jsonreader_parse(r, text, out); }
void *m_parse_len(t_object *r, const char *text, long n, t_atom *out) {
  return (void *)jsonreader_parse_len(r, text, n, out);
}
void *m_errorstring(t_object *r, const char *text, char *out) { return (void *)jsonreader_errorstring(r, text, out); }

}  // namespace

namespace zek_patcher {

namespace {
thread_local const JsonSymbolKeys *t_symbol_keys = nullptr;
}

// Makes a set the thread's current one for as long as it lives and remembers the one it covers, so
// sets must end in the reverse order of their making, as local variables do. Null keys are
// skipped, and those past MAX are left out without notice.
JsonSymbolKeys::JsonSymbolKeys(std::initializer_list<t_symbol *> keys) : outer_(t_symbol_keys) {
  for (t_symbol *k : keys)
    if (k && count_ < MAX) keys_[count_++] = k;
  t_symbol_keys = this;
}

JsonSymbolKeys::~JsonSymbolKeys() { t_symbol_keys = outer_; }

// Asks the innermost set alone: a key named by an outer set but not by this one is not a symbol
// key.
bool json_symbol_key(t_symbol *key) {
  const JsonSymbolKeys *set = t_symbol_keys;
  if (!set) return false;
  for (int i = 0; i < set->count_; i++)
    if (set->keys_[i] == key) return true;
  return false;
}

}  // namespace zek_patcher

extern "C" void jsonreader_initclass(void) {
  static std::once_flag once;
  // Runs once per process. If the class cannot be made it is not tried again; s_reader_class stays
  // null and reader_construct gives null from then on.
  std::call_once(once, [] {
    t_class *c = class_new("jsonreader", as_method(reader_construct), as_method(reader_free), sizeof(JsonReader),
                           nullptr, 0);
    if (!c) return;
    class_addmethod(c, (method)m_parse, "parse", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)m_parse_len, "parse_len", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)m_errorstring, "errorstring", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), c);
    s_reader_class = c;
  });
}

extern "C" t_object *jsonreader_new(void) { return (t_object *)reader_construct(); }

extern "C" t_zek_err jsonreader_parse(t_object *reader, const char *text, t_atom *result) {
  if (!reader || !text || !result) return -1;
  return jsonreader_parse_len(reader, text, (long)strlen(text), result);
}

namespace {
t_zek_err parse_len(t_object *reader, const char *text, long length, t_atom *result,
                    zek_patcher::DeferredDocument *defer);
}

extern "C" t_zek_err jsonreader_parse_len(t_object *reader, const char *text, long length, t_atom *result) {
  return parse_len(reader, text, length, result, nullptr);
}

namespace {
t_zek_err parse_len(t_object *reader, const char *text, long length, t_atom *result,
                    zek_patcher::DeferredDocument *defer) {
  JsonReader *r = (JsonReader *)reader;
  if (!r || !text || !result || !r->stack) return -1;
  result->a_type = ATOM_NONE;
  result->a_w.w_obj = nullptr;
  if (length < 0) length = 0;
  // Lets callers count the terminating NUL in the length or not; one is taken off.
  if (length > 0 && text[length - 1] == 0) length--;
  // Frees anything still on the reader's stack, as the parse to come expects it to be empty.
  reader_clear_stack(r);
  r->text = text;
  r->length = length;
  r->state = 0;
  r->key = nullptr;
  r->error = 0;
  r->line = 1;
  r->linestart = 0;
  r->column = 1;
  r->escaped = 0;
  r->errorstate = 0;

  {
    /* its own buffers: a constructor it calls may parse too */
    std::string fast_token;
    std::vector<std::vector<t_atom>> fast_arrays;
    FastParser f{r, (const unsigned char *)text, length, 0, 1, -1, 0, false, fast_token, fast_arrays};
    // Spans keep 32-bit offsets, so a text too long for them is read in full with nothing
    // deferred.
    f.defer = length < (long)INT32_MAX ? defer : nullptr;
    if (f.parse(result)) {
      /* held while the whole patcher is made: no room to spare */
      if (defer) defer->boxes.shrink_to_fit(), defer->lines.shrink_to_fit();
      r->position = f.pos;
      r->state = 9;
      r->line = f.line;
      r->linestart = f.linestart < 0 ? 0 : f.linestart;
      // Agrees with the machine's counting, which sets the column to 1 at a line end and adds one
      // per byte after it: with the last line end at 10 and the reading done at 15, the column is
      // 5.
      r->column = f.linestart < 0 ? f.pos + 1 : f.pos - f.linestart;
      r->escaped = f.escaped;
      r->finalmode = MODE_UNKNOWN;
      r->token = nullptr;
      r->tokenlength = 0;
      r->tokencapacity = 0;
      return 0;
    }
    r->key = nullptr;
    /* the state machine reads everything itself: nothing waits */
    if (defer) {
      // The failed pass may have left a pointer to a dictionary that is already freed, and spans
      // that belong to it. Cleared here, the deferred document has nothing waiting for settle.
      defer->patcher = nullptr;
      defer->boxes_wait = defer->lines_wait = false;
      defer->boxes.clear();
      defer->lines.clear();
    }
  }

  Parser p{r, *r->stack, {}, {}, 0, 0};
  p.token.reserve(TOKEN_START);
  // The bottom entry receives the finished document. A container always has an entry below it to
  // be passed to, and comma fails on this mode, so a second top-level value cannot follow.
  p.push(MODE_DONE);
  const unsigned char *t = (const unsigned char *)text;
  bool ok = true;
  long pos = 0;
  for (; pos < length && t[pos]; pos++) {
    /* runs that step one byte at a time to no effect but a copy: the
       body of a string, and blanks between tokens */
    long run = pos;
    if (r->state == 3)
      while (run < length && t[run] >= 0x20 && t[run] != '"' && t[run] != '\\' && t[run] != 160) run++;
    else if (skips_blanks(r->state))
      while (run < length && (t[run] == ' ' || t[run] == '\t')) run++;
    if (run > pos) {
      if (r->state == 3) p.token.append((const char *)t + pos, (size_t)(run - pos));
      r->column += run - pos;
      // The loop adds one, so the next byte looked at is the first after the run.
      pos = run - 1;
      continue;
    }
    int cls = classify(t, pos);
    if (cls != C_IGNORED) {
      long before = r->state;
      if (!p.step(cls, t[pos])) {
        // step may already have moved the state on, so the one before the byte is reported. A
        // container count past the limit means the byte was an opening bracket too many and not
        // bad syntax.
        r->errorstate = p.open > JSON_MAXDEPTH ? (long)ERRORSTATE_TOODEEP : before;
        ok = false;
        break;
      }
    }
    unsigned char c = t[pos];
    if (c == '\r' || (c == '\n' && !(pos > 0 && t[pos - 1] == '\r'))) r->line++;
    if (c == '\r' || c == '\n') {
      r->linestart = pos;
      r->column = 1;
    } else {
      r->column++;
    }
  }
  r->position = pos;
  if (ok && r->state == 9) {
    Entry *e = p.top();
    if (e && e->mode == MODE_DONE) {
      if (e->atoms.size() != 1) post("jsonreader_parse: done but e->s_argc != 1");
      else {
        *result = e->atoms[0];
        e->atoms.clear();
      }
    }
    // Fails for a text that stops after a value with a container still open: in "[[1]" the inner
    // array is done and the state is 9, but the outer array is on top instead of MODE_DONE.
    if (!p.pop(MODE_DONE)) {
      free_atom_object(result);
      r->errorstate = 9;
      ok = false;
    }
  }
  r->error = ok ? 0 : -1;
  Entry *e = p.top();
  // Read before the stack is cleared, as describe needs the mode in which reading stopped.
  r->finalmode = e ? e->mode : MODE_UNKNOWN;
  reader_clear_stack(r);
  r->token = nullptr;
  r->tokenlength = 0;
  r->tokencapacity = 0;
  return r->error;
}
}  // namespace

namespace zek_patcher {

DeferredDocument *g_deferred_document = nullptr;

JsonSymbolKeys::JsonSymbolKeys(t_symbol *const *keys, int count) : outer_(t_symbol_keys) {
  for (int i = 0; i < count; i++)
    if (keys[i] && count_ < MAX) keys_[count_++] = keys[i];
  t_symbol_keys = this;
}

// The text is borrowed, not copied, so it has to last until the waiting elements are read. The
// symbol keys are copied, because the set they come from lives only as long as its maker's scope
// and elements are read after that.
t_zek_err DeferredDocument::parse(t_object *reader, const char *from, long length, t_atom *result) {
  text = from;
  keys.clear();
  if (const JsonSymbolKeys *set = t_symbol_keys) keys.assign(set->keys_, set->keys_ + set->count_);
  return parse_len(reader, from, length, result, this);
}

namespace {
/* one waiting element read as the whole document's reading read it: at
   the depth it stands at there, with that reading's symbol keys */
bool read_span(const DeferredDocument &doc, const DeferredDocument::Span &s, t_atom *out) {
  JsonSymbolKeys names(doc.keys.data(), (int)doc.keys.size());
  /* the buffers of one element serve the next */
  struct Buffers {
    std::string token;
    std::vector<std::vector<t_atom>> arrays;
    bool busy = false;
  };
  // Normally the thread's buffers are reused. If reading an element makes an object that itself
  // reads one, busy is set and the inner reading uses its own, leaving the outer one's token and
  // arrays alone.
  thread_local Buffers kept;
  Buffers own;
  Buffers &b = kept.busy ? own : kept;
  b.busy = true;
  // Depth starts at 3: the document's object, the patcher in it and the boxes or lines array. An
  // element thus meets FAST_DEPTH at the same nesting as when it was skipped. The span's end
  // serves as the text's length, so reading cannot run into the next element.
  FastParser f{nullptr, (const unsigned char *)doc.text, s.end, s.begin, 1, -1, 3, false, b.token, b.arrays};
  *out = t_atom{};
  bool ok = f.value(out, 0);
  if (!ok) free_atom_object(out);
  b.busy = false;
  return ok;
}
}  // namespace

// The dictionary is the caller's to free. An element of another kind, or one that cannot be read,
// gives null and leaves nothing behind.
t_dictionary *DeferredDocument::element(const Span &s) const {
  t_atom a;
  if (!read_span(*this, s, &a)) return nullptr;
  if (atomisdictionary(&a)) return (t_dictionary *)atom_getobj(&a);
  free_atom_object(&a);
  return nullptr;
}

void DeferredDocument::release_before(long offset) {
  if (!text_releasable || !text || offset <= 0) return;
  static const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  // Only whole pages inside the text may go, so the start is rounded up and the end down. With
  // 4096-byte pages, text at 0x10010 and an offset of 10000, the range is 0x11000 to 0x12000, one
  // page. Bytes that share a page with the text's start are kept, and nothing before the offset
  // may be read from the text afterwards.
  uintptr_t start = ((uintptr_t)text + page - 1) & ~(page - 1);
  uintptr_t from = released_to > start ? released_to : start;
  uintptr_t to = ((uintptr_t)text + (uintptr_t)offset) & ~(page - 1);
  /* a page at a time, not a call per element: what is left behind lies
     beside the whole patcher once its last box is made */
  if (to <= from) return;
  if (madvise((void *)from, to - from, MADV_DONTNEED) == 0) released_to = to;
}

void DeferredDocument::settle() {
  // Makes the elements still waiting and puts them into the empty arrays left by defer_array,
  // boxes first. Elements that cannot be read are left out. The wait flags and spans are cleared
  // at the end, so a second call changes nothing.
  if (!patcher) return;
  for (int k = 0; k < 2; k++) {
    bool &wait = k ? lines_wait : boxes_wait;
    std::vector<Span> &spans = k ? lines : boxes;
    t_object *array = nullptr;
    if (wait && dictionary_getatomarray(patcher, k ? ZEK_LITERAL_SYMBOL("lines") : ZEK_LITERAL_SYMBOL("boxes"),
                                        &array) == 0 && array) {
      std::vector<t_atom> atoms;
      for (const Span &s : spans) {
        t_atom a;
        if (read_span(*this, s, &a)) atoms.push_back(a);
      }
      if (!atoms.empty()) atomarray_setatoms((t_atomarray *)array, (long)atoms.size(), atoms.data());
    }
    wait = false;
    spans.clear();
  }
}

}  // namespace zek_patcher

extern "C" t_zek_err jsonreader_errorstring_sized(t_object *reader, const char *text, char *out, long size) {
  JsonReader *r = (JsonReader *)reader;
  if (!out || size <= 0) return -1;
  std::string line;
  if (!r || !r->error) {
    line = "error: none";
  } else {
    std::string excerpt;
    if (text) {
      long end = r->position;
      long n = 0;
      while (n < end + 1 && n < r->length && text[n]) n++;
      // The excerpt starts at most 64 bytes before the stopping point and includes the byte there.
      // Runs of blanks and line ends shrink to one space, which keeps the message on a single
      // line. The text must be the one that was parsed, as the reader gives only the position.
      long from = end > EXCERPT_BEFORE ? end - EXCERPT_BEFORE : 0;
      bool in_run = false;
      for (long i = from; i < n && i <= end; i++) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
          if (!in_run) excerpt += ' ';
          in_run = true;
        } else {
          excerpt += c;
          in_run = false;
        }
      }
    }
    line = describe(r) + ": line=" + std::to_string(r->line) + ", char=" + std::to_string(r->column) +
           ", text='..." + excerpt + "'";
  }
  // One byte is kept for the NUL: with a size of 8, at most 7 characters of the message are copied
  // and the rest is cut off.
  size_t n = line.size() < (size_t)size - 1 ? line.size() : (size_t)size - 1;
  memcpy(out, line.data(), n);
  out[n] = 0;
  return 0;
}

extern "C" t_zek_err jsonreader_errorstring(t_object *reader, const char *text, char *out) {
  return jsonreader_errorstring_sized(reader, text, out, JSONREADER_ERRORSTRING_SIZE);
}

extern "C" const char *json_skipobject(const char *s) { return skip_container(s, '{', '}'); }
extern "C" const char *json_skiparray(const char *s) { return skip_container(s, '[', ']'); }
