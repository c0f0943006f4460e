/* Test helpers for message lists and their text form: build lists from
   text, print them back, and describe atoms in a compact notation
   (L long, F float, S symbol, ; , D dollar, Y dollar symbol, O object). */
#ifndef ZEK_TESTS_TEXT_HELPERS_H
#define ZEK_TESTS_TEXT_HELPERS_H

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/atom_values.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"
#include "kernel/text/binbuf.h"

inline std::string describe(const t_atom &a) {
  std::ostringstream o;
  switch (a.a_type) {
    case ATOM_LONG: o << "L" << a.a_w.w_long; break;
    case ATOM_FLOAT: o << "F" << a.a_w.w_float; break;
    case ATOM_SYMBOL: o << "S" << a.a_w.w_sym->s_name; break;
    case ATOM_OBJECT: o << "O"; break;
    case ATOM_SEMICOLON: o << ";"; break;
    case ATOM_COMMA: o << ","; break;
    case ATOM_DOLLAR: o << "D" << a.a_w.w_long; break;
    case ATOM_DOLLAR_SYMBOL: o << "Y" << a.a_w.w_sym->s_name; break;
    default: o << "?" << a.a_type; break;
  }
  return o.str();
}

inline std::vector<t_atom> atoms_of(t_binbuf *b) {
  std::vector<t_atom> v;
  long ti = 0, doff = 0;
  t_atom a;
  while (!binbuf_getatom(b, &ti, &doff, &a)) v.push_back(a);
  return v;
}

inline std::string describe(const std::vector<t_atom> &v) {
  std::string s;
  for (const t_atom &a : v) s += (s.empty() ? "" : " ") + describe(a);
  return s;
}

inline std::string describe(t_binbuf *b) { return describe(atoms_of(b)); }

/* Owns a message list for the length of a test. */
struct List {
  t_binbuf *b;
  List() : b(binbuf_new()) {}
  ~List() { binbuf_dispose(b); }
  List(const List &) = delete;
  List &operator=(const List &) = delete;
  operator t_binbuf *() const { return b; }
};

inline long read_text(t_binbuf *b, const std::string &text) {
  char *p = const_cast<char *>(text.data());
  return binbuf_text(b, &p, (long)text.size());
}

inline std::string print(t_binbuf *b) {
  t_handle h = sysmem_newhandle(0);
  long len = -1;
  long r = binbuf_totext(b, h, &len);
  std::string s = r ? "<failed>" : std::string(*h, (size_t)len);
  sysmem_freehandle(h);
  return s;
}

inline std::string parse_describe(const std::string &text) {
  List b;
  read_text(b, text);
  return describe(b);
}

inline t_atom typed(short type, long v = 0) {
  t_atom a;
  a.a_type = type;
  a.a_w.w_obj = nullptr;
  a.a_w.w_long = (t_atom_long)v;
  return a;
}
inline t_atom dollsym(const char *s) {
  t_atom a;
  a.a_type = ATOM_DOLLAR_SYMBOL;
  a.a_w.w_sym = gensym(s);
  return a;
}

#endif
