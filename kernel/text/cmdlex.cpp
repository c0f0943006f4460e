/* The message text form: the tokenizer (new and old rules), escaping of
   symbols, the float text, and the parsing and printing of message lists.
   What is printed must read back as the same atoms.  Numbers are read and
   written in the C locale whatever the process locale is. */
#include "kernel/text/cmdlex.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "kernel/text/binbuf.h"
#include "kernel/memory/scratch.h"
#include "zek/zek.h"

namespace {

long g_oldrules;             /* process-wide rule switch; main thread */
long g_floatcorrection = 1;  /* float display correction, on by default */

enum { MACQ_NEVER = CMDLEX_MACQ_NEVER, MACQ_ALWAYS = CMDLEX_MACQ_ALWAYS, MACQ_LOCAL = CMDLEX_MACQ_LOCAL };

inline bool is_ws(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/* Bytes that go into a token as they are under the new rules, in quotes or
   out: documents hold words of a thousand characters, which a run copies
   whole instead of testing every byte against each special one. */
struct PlainBytes {
  bool of[256];
  constexpr PlainBytes() : of() {
    for (int c = 0; c < 256; c++)
      of[c] = !(c == '\\' || c == '"' || c == ';' || c == ',' || c == ' ' || (c >= '\t' && c <= '\r'));
  }
};
constexpr PlainBytes k_plain;
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

locale_t c_locale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  return loc;
}

/* A 0xD4/0xD5 byte that starts a two-byte UTF-8 character is text, not a
   quote. */
bool mac_quote_here(const char *text, long pos, long len, int macq) {
  if (macq == MACQ_NEVER) return false;
  if (macq == MACQ_ALWAYS) return true;
  return !(pos + 1 < len && ((unsigned char)text[pos + 1] & 0xC0) == 0x80);
}

enum class NumKind { None, Long, Hex, Float };

NumKind number_kind(std::string_view s) {
  size_t p = 0;
  bool neg = false;
  if (!s.empty() && s[0] == '-') {
    neg = true;
    p = 1;
  }
  if (!neg && s.size() > 2 && s[0] == '0' && s[1] == 'x') {
    bool allhex = true;
    for (size_t i = 2; i < s.size(); i++) allhex = allhex && is_hex(s[i]);
    if (allhex) return NumKind::Hex;
  }
  if (p >= s.size()) return NumKind::None;
  int dots = 0;
  for (size_t i = p; i < s.size(); i++) {
    if (s[i] == '.') dots++;
    else if (!is_digit(s[i])) return NumKind::None;
  }
  if (dots == 0) return NumKind::Long;
  if (dots > 1) return NumKind::None;
  if (!neg && s.size() == 1) return NumKind::None; /* "." alone */
  return NumKind::Float;
}

/* "%ld" into a 32-bit long: out-of-range values stop at the limits. */
t_atom_long read_long(std::string_view s) {
  bool neg = !s.empty() && s[0] == '-';
  uint64_t v = 0;
  for (size_t i = neg ? 1 : 0; i < s.size(); i++) {
    v = v * 10 + (uint64_t)(s[i] - '0');
    if (v > 0x80000000ull) v = 0x80000000ull;
  }
  if (neg) return v >= 0x80000000ull ? INT32_MIN : -(t_atom_long)v;
  return v > 0x7FFFFFFFull ? INT32_MAX : (t_atom_long)v;
}

/* "%lx" into a 32-bit word: the bits as written, saturating at all ones. */
t_atom_long read_hex(std::string_view s) {
  uint64_t v = 0;
  for (size_t i = 2; i < s.size(); i++) {
    char c = s[i];
    int d = is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    v = v * 16 + (uint64_t)d;
    if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
  }
  return (t_atom_long)(uint32_t)v;
}

t_atom_float read_float(const char *s) {
  char *end = nullptr;
  float f = strtof_l(s, &end, c_locale());
  return end == s ? 0.0f : f;
}

/* Steps 7 to 10: an unquoted token becomes a dollar form, a number or a
   symbol. */
short classify(char *buf, bool dollar, t_atom *a) {
  size_t n = std::strlen(buf);
  if (n == 0) return 0;
  if (dollar && n >= 2 && buf[0] == '$' && is_digit(buf[1])) {
    if (n == 2) {
      a->a_type = ATOM_DOLLAR;
      a->a_w.w_long = buf[1] - '0';
      return 1;
    }
    if (buf[2] == '0' || !is_digit(buf[2])) {
      a->a_type = ATOM_DOLLAR_SYMBOL;
      a->a_w.w_sym = gensym(buf + 1);
      return 1;
    }
  }
  std::string_view s(buf, n);
  switch (number_kind(s)) {
    case NumKind::Long: atom_setlong(a, read_long(s)); return 1;
    case NumKind::Hex: atom_setlong(a, read_hex(s)); return 1;
    case NumKind::Float:
      a->a_type = ATOM_FLOAT;
      a->a_w.w_float = read_float(buf);
      return 1;
    case NumKind::None: break;
  }
  atom_setsym(a, gensym(buf));
  return 1;
}

/* The requote test: digits, at most one ".", a "-" only first, and at
   least one digit, scanned up to the first space. */
bool looks_like_number(const std::string &w) {
  bool digit = false;
  int dots = 0;
  for (size_t i = 0; i < w.size() && w[i] != ' '; i++) {
    char c = w[i];
    if (is_digit(c)) digit = true;
    else if (c == '.' && dots == 0) dots++;
    else if (c == '-' && i == 0) continue;
    else return false;
  }
  return digit;
}

bool holds_ws(const std::string &w) {
  for (unsigned char c : w)
    if (is_ws(c)) return true;
  return false;
}

inline bool needs_slash(char c) { return c == ';' || c == ',' || c == '\\' || c == '"'; }

/* Adds one to the decimal magnitude in digits. */
std::string increment_digits(std::string digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      digits[i]++;
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

/* Float display correction over the digits after the point (f holds more
   than four of them; the integer part's magnitude is at least 2). */
void correct_float(std::string &text, size_t dot) {
  std::string f = text.substr(dot + 1);
  if (f.size() <= 4) return;
  int d0 = f[0] - '0', d1 = f[1] - '0', d2 = f[2] - '0', d3 = f[3] - '0';
  std::string head = text.substr(0, dot + 1);
  if (d1 == 9 && d2 == 9) {
    if (d0 == 9) {
      bool neg = text[0] == '-';
      std::string mag = increment_digits(text.substr(neg ? 1 : 0, dot - (neg ? 1 : 0)));
      text = (neg ? "-" : "") + mag + ".";
    } else {
      text = head + (char)('0' + d0 + 1);
    }
  } else if (d2 == 9 && (d3 == 8 || d3 == 9)) {
    text = head + (char)('0' + d0) + (char)('0' + d1 + 1);
  } else if (d2 == 0 && d3 == 0) {
    if (d1 != 0) text = head + (char)('0' + d0) + (char)('0' + d1);
    else text = d0 ? head + (char)('0' + d0) : head;
  } else if (d1 == 0 && d2 == 0) {
    text = d0 ? head + (char)('0' + d0) : head;
  }
}

}  // namespace

bool cmdlex_oldrules() { return g_oldrules != 0; }

bool cmdlex_readsasnumber(std::string_view s) { return number_kind(s) != NumKind::None; }

short cmdlex_readatom(char *buf, const char *text, long *pos, long len, t_atom *a, bool oldrules,
                      int macq) {
  long p = *pos;
  while (p < len && is_ws((unsigned char)text[p])) p++;
  if (p >= len) {
    *pos = p;
    return 0;
  }
  if (text[p] == ';' || text[p] == ',') {
    a->a_type = text[p] == ';' ? ATOM_SEMICOLON : ATOM_COMMA;
    a->a_w.w_long = 0;
    *pos = p + 1;
    return 1;
  }
  bool dollar = text[p] == '$';
  long n = 0;
  bool inquote = false, quoted = false, ws_in_quote = false;
  long quote_at = -1;
  while (p < len && n < CMDLEX_MAXTOKEN) {
    unsigned char c = (unsigned char)text[p];
    if (c == '\\') {
      p++;
      if (p < len) buf[n++] = text[p++];
      continue;
    }
    if (!oldrules) {
      if (k_plain.of[c]) {
        const long end = std::min(len, p + (CMDLEX_MAXTOKEN - n));
        long q = p + 1;
        while (q < end && k_plain.of[(unsigned char)text[q]]) q++;
        std::memcpy(buf + n, text + p, (size_t)(q - p));
        n += q - p;
        p = q;
        continue;
      }
      if (c == '"') {
        p++;
        if (inquote) quoted = true;
        inquote = !inquote;
        continue;
      }
      if (!inquote && (c == ';' || c == ',' || is_ws(c))) break;
      buf[n++] = (char)c;
      p++;
      continue;
    }
    /* old rules */
    if (!inquote && (c == '"' || (c == 0xD4 && mac_quote_here(text, p, len, macq)))) {
      inquote = true;
      ws_in_quote = false;
      quote_at = n;
      buf[n++] = (char)c;
      p++;
      continue;
    }
    if (inquote && (c == '"' || (c == 0xD5 && mac_quote_here(text, p, len, macq)))) {
      inquote = false;
      quoted = true;
      p++;
      if (ws_in_quote) {
        std::memmove(buf + quote_at, buf + quote_at + 1, (size_t)(n - quote_at - 1));
        n--;
      } else {
        buf[n++] = (char)c;
      }
      continue;
    }
    if (c == ';' || c == ',') {
      if (inquote && !quoted && p > 0 && text[p - 1] == '"' && n < CMDLEX_MAXTOKEN) buf[n++] = ' ';
      break;
    }
    if (is_ws(c)) {
      if (!inquote) break;
      ws_in_quote = true;
    }
    buf[n++] = (char)c;
    p++;
  }
  *pos = p;
  buf[n] = 0;
  if (!oldrules && quoted) {
    atom_setsym(a, gensym(buf));
    return 1;
  }
  return classify(buf, dollar, a);
}

bool cmdlex_slash(std::string &out, const char *name) {
  if (!name) return false;
  bool dollar = name[0] == '$' && name[1] >= '1' && name[1] <= '9';
  bool special = false;
  for (const char *c = name; *c && !special; c++) special = needs_slash(*c);
  if (!dollar && !special) return false;
  /* a dollar form keeps its backslash in front, and its special
     characters are escaped as well: with the leading backslash alone,
     "$1;x" would read back as "$1", a semicolon and "x" */
  if (dollar) out += '\\';
  for (const char *c = name; *c; c++) {
    if (needs_slash(*c)) out += '\\';
    out += *c;
  }
  return true;
}

t_symbol *cmdlex_unslash(t_symbol *s) {
  if (!s || !std::strchr(s->s_name, '\\')) return s;
  std::string t;
  for (const char *c = s->s_name; *c; c++) {
    if (*c == '\\') {
      if (!*++c) break;
    }
    t += *c;
  }
  return gensym(t.c_str());
}

void cmdlex_appendsymbol(std::string &out, const char *name) {
  if (!name) return;
  std::string w;
  if (!cmdlex_slash(w, name)) w = name;
  /* quote what would otherwise split (any white space) or read back as a
     number (the hexadecimal form and "-." included) */
  if (!holds_ws(w) && !looks_like_number(w) && !cmdlex_readsasnumber(w)) {
    out += w;
    return;
  }
  enum { QUOTED_MAX = 32765 };
  out += '"';
  size_t kept = 0;
  for (size_t i = 0; i < w.size() && kept < QUOTED_MAX; i++) {
    if (w[i] == '\\' && i + 1 < w.size()) {
      char next = w[i + 1];
      if (next == '\\' || next == '"') {
        out += '\\';
        out += next;
        kept += 2;
      } else {
        out += next;
        kept++;
      }
      i++;
      continue;
    }
    out += w[i];
    kept++;
  }
  out += '"';
}

void cmdlex_appenddollarsymbol(std::string &out, const char *name) {
  out += '$';
  if (!name) return;
  std::string w;
  if (!cmdlex_slash(w, name)) w = name;
  /* white space stays inside the word with a backslash: a quoted word
     would read back as a plain symbol */
  for (char c : w) {
    if (is_ws((unsigned char)c)) out += '\\';
    out += c;
  }
}

void cmdlex_appendfloat(std::string &out, double value) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  std::string text(buf, r.ec == std::errc() ? r.ptr : buf);
  size_t dot = text.find('.');
  if (dot != std::string::npos) {
    size_t end = text.size();
    while (end > dot + 1 && text[end - 1] == '0') end--;
    text.resize(end);
    if (g_floatcorrection) {
      bool neg = text[0] == '-';
      std::string_view mag(text.data() + (neg ? 1 : 0), dot - (neg ? 1 : 0));
      bool big = mag.size() > 1 || (mag.size() == 1 && mag[0] >= '2');
      if (big) correct_float(text, dot);
    }
  }
  out += text;
}

void cmdlex_appendword(std::string &out, const t_atom &a) {
  switch (a.a_type) {
    case ATOM_LONG: out += std::to_string((long)a.a_w.w_long); break;
    case ATOM_FLOAT: cmdlex_appendfloat(out, a.a_w.w_float); break;
    case ATOM_SYMBOL: cmdlex_appendsymbol(out, a.a_w.w_sym ? a.a_w.w_sym->s_name : ""); break;
    case ATOM_OBJECT: {
      t_symbol *cls = a.a_w.w_obj ? object_classname(a.a_w.w_obj) : nullptr;
      out += '(';
      out += cls ? cls->s_name : "";
      out += ')';
      break;
    }
    case ATOM_SEMICOLON: out += ";\r"; break;
    case ATOM_COMMA: out += ','; break;
    case ATOM_DOLLAR: out += '$'; out += std::to_string((long)a.a_w.w_long); break;
    case ATOM_DOLLAR_SYMBOL: cmdlex_appenddollarsymbol(out, a.a_w.w_sym ? a.a_w.w_sym->s_name : ""); break;
    default: out += "???"; break;
  }
}

void cmdlex_appendatoms(std::string &out, long ac, const t_atom *av) {
  bool first = true, aftersemi = false;
  for (long i = 0; i < ac; i++) {
    short type = av[i].a_type;
    if (!first && !aftersemi && type != ATOM_SEMICOLON && type != ATOM_COMMA) out += ' ';
    cmdlex_appendword(out, av[i]);
    first = false;
    aftersemi = type == ATOM_SEMICOLON;
  }
}

long cmdlex_tohandle(const std::string &text, t_handle out, long *len) {
  if (!out) return 1;
  long n = (long)text.size();
  if (sysmem_resizehandle(out, n > 0 ? n : 1) != 0) {
    sysmem_resizehandle(out, 1);
    if (len) *len = 0;
    return 1;
  }
  if (n > 0) std::memcpy(*out, text.data(), (size_t)n);
  if (len) *len = n;
  return 0;
}

CmdlexSource::CmdlexSource(const char *t, long n) : text(t), len(n) {
  if (!t || n <= 0) return;
  long isascii = 0;
  valid_utf8 = charset_isvalidutf8(t, n, &isascii) != 0;
  if (valid_utf8) return;
  long outlen = 0;
  copy = charset_macromantoutf8(t, n, &outlen);
  if (!copy) {
    ok = false;
    return;
  }
  /* single quotation marks (E2 80 98 and E2 80 99) become double quotes */
  long w = 0;
  for (long r = 0; r < outlen;) {
    if (r + 2 < outlen && (unsigned char)copy[r] == 0xE2 && (unsigned char)copy[r + 1] == 0x80 &&
        ((unsigned char)copy[r + 2] == 0x98 || (unsigned char)copy[r + 2] == 0x99)) {
      copy[w++] = '"';
      r += 3;
    } else {
      copy[w++] = copy[r++];
    }
  }
  text = copy;
  len = w;
  valid_utf8 = true;
}

CmdlexSource::~CmdlexSource() {
  if (copy) sysmem_freeptr(copy);
}

namespace {

long parse_text(t_binbuf *b, char **texthandle, long len, bool addtext) {
  if (!b) return 1;
  if (len <= 0) {
    if (!addtext) binbuf_clear(b);
    return 0;
  }
  if (!texthandle || !*texthandle) return 1;
  CmdlexSource src(*texthandle, len);
  if (!src.ok) return 1; /* the text could not be converted: nothing read */
  if (!addtext) binbuf_clear(b);
  g_binbuf_error = 0;
  zek::Scratch<char> token(CMDLEX_TOKENSIZE);
  zek::Scratch<t_atom> atoms(BINBUF_MAXATOMS);
  if (!token.get() || !atoms.get()) return 1;
  char *buf = token.get();
  t_atom *chunk = atoms.get();
  long n = 0, pos = 0;
  bool old = g_oldrules != 0;
  int macq = src.valid_utf8 ? MACQ_NEVER : MACQ_ALWAYS;
  auto flush = [&]() -> bool {
    if (n == 0) return true;
    bool ok = binbuf_insq(b, n, chunk, true, true) == 0 && !g_binbuf_error;
    n = 0;
    return ok;
  };
  for (;;) {
    t_atom &a = chunk[n];
    a.a_w.w_long = 0;
    if (!cmdlex_readatom(buf, src.text, &pos, src.len, &a, old, macq)) break;
    if (addtext && (a.a_type == ATOM_SEMICOLON || a.a_type == ATOM_COMMA))
      atom_setsym(&a, gensym(a.a_type == ATOM_SEMICOLON ? ";" : ","));
    if (++n == BINBUF_MAXATOMS && !flush()) goto failed;
  }
  if (!flush()) goto failed;
  return 0;
failed:
  /* earlier chunks may have moved the data area: only an empty list is
     sure to be whole */
  binbuf_clear(b);
  return 1;
}

}  // namespace

/* The caller's text may be either encoding, so the old-rule quote bytes
   are judged where they stand. */
extern "C" short readatom(char *buf, char **text, long *pos, long len, t_atom *a) {
  if (!buf || !text || !*text || !pos || !a) return 0;
  return cmdlex_readatom(buf, *text, pos, len, a, g_oldrules != 0, MACQ_LOCAL);
}

extern "C" long cmdlex_setoldreadatom(long on) {
  long prev = g_oldrules;
  g_oldrules = on;
  return prev;
}

extern "C" long cmdlex_setfloatdisplaycorrection(long on) {
  long prev = g_floatcorrection;
  g_floatcorrection = on;
  return prev;
}

extern "C" long binbuf_text(t_binbuf *b, char **texthandle, long len) {
  return parse_text(b, texthandle, len, false);
}

extern "C" long binbuf_addtext(t_binbuf *b, char **texthandle, long len) {
  return parse_text(b, texthandle, len, true);
}

extern "C" long binbuf_totext(t_binbuf *b, t_handle out, long *len) {
  if (!b) return 1;
  std::string text;
  text.reserve((size_t)b->b_count * 6);
  const char *t = *b->b_storage;
  const char *d = t + b->b_dataoffset;
  long used = b->b_size - b->b_dataoffset;
  long doff = 0;
  bool first = true, aftersemi = false;
  for (long i = 0; i < b->b_count; i++) {
    int type = (unsigned char)t[i];
    t_atom a;
    a.a_w.w_long = 0;
    if (binbuf_valuesize(type) || type == ATOM_SEMICOLON || type == ATOM_COMMA) {
      if (!binbuf_readvalue(d, used, doff, type, &a)) break;
      doff += binbuf_valuesize(type);
    } else {
      a.a_type = (short)type; /* "???", no data consumed */
    }
    if (!first && !aftersemi && type != ATOM_SEMICOLON && type != ATOM_COMMA) text += ' ';
    cmdlex_appendword(text, a);
    first = false;
    aftersemi = type == ATOM_SEMICOLON;
  }
  return cmdlex_tohandle(text, out, len);
}
