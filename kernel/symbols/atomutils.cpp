/* Atom text and small atom utilities.  atom_string and attostr answer in
   shared buffers (main thread); everything else writes where it is told,
   and the bounded forms never write past the size they are given. */
#include <charconv>
#include <climits>
#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/memory/scratch.h"
#include "kernel/text/cmdlex.h"
#include "zek/zek.h"
#include "zek/zek.h"
#include "kernel/symbols/literal_symbol.h"

namespace {

enum { SHARED_TEXT = 32768, REPLACE_MAX = 32767 };
char g_atom_string[SHARED_TEXT];
char g_attostr[SHARED_TEXT];

void put(char *dst, size_t size, const std::string &s) {
  if (!dst || size == 0) return;
  size_t n = s.size() < size - 1 ? s.size() : size - 1;
  std::memcpy(dst, s.data(), n);
  dst[n] = 0;
}

std::string fixed(double v, int decimals) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

const char *classname_of(t_object *o) {
  t_symbol *s = o ? object_classname(o) : nullptr;
  return s ? s->s_name : "";
}

/* The text one atom gives in atom_string. */
std::string atom_text(const t_atom *a) {
  if (!a) return "(end)";
  switch (a->a_type) {
    case ATOM_LONG: return std::to_string((long)a->a_w.w_long);
    case ATOM_FLOAT: return fixed(a->a_w.w_float, 2);
    case ATOM_SYMBOL: return a->a_w.w_sym ? a->a_w.w_sym->s_name : "";
    case ATOM_OBJECT: return a->a_w.w_obj ? classname_of(a->a_w.w_obj) : "NULL";
    case ATOM_SEMICOLON: return ";";
    case ATOM_COMMA: return ",";
    case ATOM_DOLLAR: return "$" + std::to_string((long)a->a_w.w_long);
    case ATOM_DOLLAR_SYMBOL: return std::string("$") + (a->a_w.w_sym ? a->a_w.w_sym->s_name : "");
    case 0: return "(end)";
    default: return "?";
  }
}

/* The word and trailing space of appendatom; separators add nothing. */
void append_word(std::string &out, const t_atom *a) {
  switch (a->a_type) {
    case ATOM_LONG: out += std::to_string((long)a->a_w.w_long); break;
    case ATOM_FLOAT: out += fixed(a->a_w.w_float, 6); break;
    case ATOM_SYMBOL: out += a->a_w.w_sym ? a->a_w.w_sym->s_name : ""; break;
    case ATOM_OBJECT: out += classname_of(a->a_w.w_obj); break;
    case ATOM_DOLLAR: out += "$" + std::to_string((long)a->a_w.w_long); break;
    case ATOM_DOLLAR_SYMBOL: out += "$"; out += a->a_w.w_sym ? a->a_w.w_sym->s_name : ""; break;
    default: return;
  }
  out += ' ';
}

bool is_string_object(const t_atom *a) {
  if (a->a_type != ATOM_OBJECT || !a->a_w.w_obj) return false;
  if (!object_valid(a->a_w.w_obj)) return false;
  return object_classname(a->a_w.w_obj) == ZEK_LITERAL_SYMBOL("string");
}

/* The text an argument reference is replaced by: the argument's own text,
   "#n" when unmatched references are kept, else 0. */
std::string replacement_text(long n, long ac, const t_atom *av, char keep) {
  if (n < ac) return atom_text(&av[n]);
  if (keep) return "#" + std::to_string(n);
  return "0";
}

void replace_whole(t_atom *a, long n, long ac, const t_atom *av, char keep) {
  if (n >= 0 && n < ac) *a = av[n];
  else if (keep) atom_setsym(a, gensym(("#" + std::to_string(n)).c_str()));
  else atom_setlong(a, 0);
}

}  // namespace

extern "C" char *atom_string(const t_atom *a) {
  put(g_atom_string, sizeof g_atom_string, atom_text(a));
  return g_atom_string;
}

extern "C" char *attostr(char type, void *valueword) {
  std::string s;
  switch ((unsigned char)type) {
    case ATOM_LONG:
    case ATOM_DOLLAR: {
      int32_t v = 0;
      if (valueword) std::memcpy(&v, valueword, 4);
      s = (type == ATOM_DOLLAR ? "$" : "") + std::to_string((long)v);
      break;
    }
    case ATOM_SYMBOL:
    case ATOM_DOLLAR_SYMBOL: {
      t_symbol *sym = nullptr;
      if (valueword) std::memcpy(&sym, valueword, sizeof sym);
      s = std::string(type == ATOM_DOLLAR_SYMBOL ? "$" : "") + (sym ? sym->s_name : "");
      break;
    }
    case ATOM_OBJECT: {
      t_object *o = nullptr;
      if (valueword) std::memcpy(&o, valueword, sizeof o);
      s = classname_of(o);
      break;
    }
    case ATOM_SEMICOLON: s = ";"; break;
    case ATOM_COMMA: s = ","; break;
    case 0: s = "(end)"; break;
    default: s = "?"; break;
  }
  put(g_attostr, sizeof g_attostr, s);
  return g_attostr;
}

extern "C" void atoms_totext_n(char *text, size_t size, long ac, const t_atom *av) {
  std::string s;
  for (long i = 0; av && i < ac; i++) append_word(s, &av[i]);
  if (!s.empty() && s.back() == ' ') s.pop_back();
  put(text, size, s);
}

/* The published form has no size: the caller vouches for the room, as
   before; host code calls atoms_totext_n. */
extern "C" void atoms_totext(char *text, short ac, const t_atom *av) {
  if (!text) return;
  std::string s;
  for (long i = 0; av && i < ac; i++) append_word(s, &av[i]);
  if (!s.empty() && s.back() == ' ') s.pop_back();
  std::memcpy(text, s.c_str(), s.size() + 1);
}

extern "C" void appendatom(const t_atom *a, char *text) {
  if (!a || !text) return;
  std::string s;
  append_word(s, a);
  std::strcat(text, s.c_str());
}

extern "C" void appendatom_n(const t_atom *a, char *text, size_t size) {
  if (!a || !text || size == 0) return;
  size_t used = strnlen(text, size - 1);
  std::string s;
  append_word(s, a);
  size_t n = std::min(s.size(), size - 1 - used);
  std::memcpy(text + used, s.data(), n);
  text[used + n] = 0;
}

extern "C" void atomprint_n(const t_atom *a, char *out, size_t size) {
  if (!a || !out) return;
  switch (a->a_type) {
    case ATOM_LONG: put(out, size, std::to_string((long)a->a_w.w_long)); break;
    case ATOM_FLOAT: put(out, size, fixed(a->a_w.w_float, 6)); break;
    case ATOM_SYMBOL: put(out, size, a->a_w.w_sym ? a->a_w.w_sym->s_name : ""); break;
    case 0: put(out, size, "None"); break;
    default: break;
  }
}

extern "C" void atomprint(const t_atom *a, char *out) {
  if (!a || !out) return;
  std::string s;
  switch (a->a_type) {
    case ATOM_LONG: s = std::to_string((long)a->a_w.w_long); break;
    case ATOM_FLOAT: s = fixed(a->a_w.w_float, 6); break;
    case ATOM_SYMBOL: s = a->a_w.w_sym ? a->a_w.w_sym->s_name : ""; break;
    case 0: s = "None"; break;
    default: return;
  }
  std::memcpy(out, s.c_str(), s.size() + 1);
}

extern "C" void text_toatoms_n(const char *s, long *ac, t_atom *av, long maxatoms) {
  if (!ac) return;
  *ac = 0;
  if (!s || !av || maxatoms <= 0) return;
  static thread_local zek::ThreadBuffer buffer(CMDLEX_TOKENSIZE);
  char *buf = buffer.get();
  if (!buf) return;
  long len = (long)std::strlen(s), pos = 0, n = 0;
  t_atom a;
  while (n < maxatoms && cmdlex_readatom(buf, s, &pos, len, &a, cmdlex_oldrules(), CMDLEX_MACQ_LOCAL))
    av[n++] = a;
  *ac = n;
}

extern "C" void text_toatoms(char *s, short *ac, t_atom *av) {
  if (!ac) return;
  long n = 0;
  text_toatoms_n(s, &n, av, SHRT_MAX);
  *ac = (short)n;
}

extern "C" void textToAtoms(char *s, short *ac, t_atom *av) { text_toatoms(s, ac, av); }

extern "C" long atom_toint(const t_atom *a) {
  if (!a) return 0;
  if (a->a_type == ATOM_LONG) return a->a_w.w_long;
  if (a->a_type == ATOM_FLOAT) return (long)a->a_w.w_float;
  return 0;
}

extern "C" double atom_tofloat(const t_atom *a) {
  if (!a) return 0;
  if (a->a_type == ATOM_LONG) return a->a_w.w_long;
  if (a->a_type == ATOM_FLOAT) return a->a_w.w_float;
  return 0;
}

extern "C" long atom_equal(const t_atom *a, const t_atom *b) {
  if (!a || !b) return 0;
  if (a->a_type == ATOM_SYMBOL && b->a_type == ATOM_SYMBOL) return a->a_w.w_sym == b->a_w.w_sym;
  if (a->a_type == ATOM_LONG && b->a_type == ATOM_LONG) return a->a_w.w_long == b->a_w.w_long;
  if (a->a_type == ATOM_LONG && b->a_type == ATOM_FLOAT)
    return (t_atom_float)a->a_w.w_long == b->a_w.w_float;
  if (a->a_type == ATOM_FLOAT && b->a_type == ATOM_LONG)
    return a->a_w.w_float == (t_atom_float)b->a_w.w_long;
  if (a->a_type == ATOM_FLOAT && b->a_type == ATOM_FLOAT) return a->a_w.w_float == b->a_w.w_float;
  return 0;
}

extern "C" t_zek_err atom_alloc(long *ac, t_atom **av, char *alloc) {
  if (!ac || !av || !alloc) return -1;
  if (*ac && *av) {
    *alloc = 0;
    return 0;
  }
  *av = (t_atom *)sysmem_newptrclear(sizeof(t_atom));
  if (!*av) {
    *ac = 0;
    return -4;
  }
  *ac = 1;
  *alloc = 1;
  return 0;
}

extern "C" t_zek_err atom_alloc_array(long n, long *ac, t_atom **av, char *alloc) {
  if (!ac || !av || !alloc) return -1;
  if (*ac && *av) {
    *alloc = 0;
    if (*ac < n) return -1;
  } else {
    if (n <= 0) return -1;
    *av = (t_atom *)sysmem_newptrclear(n * (long)sizeof(t_atom));
    if (!*av) {
      *ac = 0;
      return -4;
    }
    *alloc = 1;
  }
  *ac = n;
  return 0;
}

extern "C" t_zek_err copyatoms(long n, const t_atom *src, long *ac, t_atom **av) {
  if (!ac || !av || n < 0 || (n > 0 && !src)) return -1;
  if (*ac && *av) {
    long k = *ac < n ? *ac : n;
    std::memmove(*av, src, (size_t)k * sizeof(t_atom));
    *ac = k;
    return 0;
  }
  if (n == 0) {
    *ac = 0;
    return 0;
  }
  *av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
  if (!*av) {
    *ac = 0;
    return -1;
  }
  std::memcpy(*av, src, (size_t)n * sizeof(t_atom));
  *ac = n;
  return 0;
}

extern "C" long atom_replacearg(t_atom *a, long ac, t_atom *av, char marker, char keep, long nofree) {
  if (!a) return 0;
  if (!av) ac = 0;
  const char *text = nullptr;
  bool stringobj = false;
  if (a->a_type == ATOM_SYMBOL && a->a_w.w_sym) {
    text = a->a_w.w_sym->s_name;
  } else if (is_string_object(a)) {
    text = string_getptr(a->a_w.w_obj);
    stringobj = text != nullptr;
  }
  if (text && text[0] == marker && text[1] >= '0' && text[1] <= '9') {
    long n = text[1] - '0';
    t_object *old = stringobj ? a->a_w.w_obj : nullptr;
    if (text[2] == 0) {
      replace_whole(a, n, ac, av, keep);
    } else {
      std::string t = replacement_text(n, ac, av, keep) + (text + 2);
      if (t.size() > REPLACE_MAX) t.resize(REPLACE_MAX);
      t_object *made = stringobj ? string_new(t.c_str()) : nullptr;
      if (made) atom_setobj(a, made);
      else atom_setsym(a, gensym(t.c_str()));
    }
    if (old && !nofree) freeobject(old);
    return 1;
  }
  if (marker == '$') {
    if (a->a_type == ATOM_DOLLAR) {
      long n = a->a_w.w_long;
      replace_whole(a, n, ac, av, keep);
      return 1;
    }
    if (a->a_type == ATOM_DOLLAR_SYMBOL && a->a_w.w_sym) {
      const char *s = a->a_w.w_sym->s_name;
      if (s[0] >= '0' && s[0] <= '9') {
        std::string t = replacement_text(s[0] - '0', ac, av, keep) + (s + 1);
        if (t.size() > REPLACE_MAX) t.resize(REPLACE_MAX);
        atom_setsym(a, gensym(t.c_str()));
        return 1;
      }
    }
  }
  return 0;
}
