/* Words read as atoms the way the box maker reads them, for tests that
   write their messages as text. */
#ifndef ZEK_TESTS_SUPPORT_ATOM_WORDS_H
#define ZEK_TESTS_SUPPORT_ATOM_WORDS_H

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "zek/zek.h"

/* A whole base-10 integer is an int, a number with a point a float,
   anything else a symbol. */
inline t_atom word_atom(const std::string &w) {
  t_atom a;
  char *end = nullptr;
  long n = strtol(w.c_str(), &end, 10);
  if (!w.empty() && !*end) {
    atom_setlong(&a, (t_atom_long)n);
  } else {
    double d = strtod(w.c_str(), &end);
    if (!*end && w.find('.') != std::string::npos) atom_setfloat(&a, d);
    else atom_setsym(&a, gensym(w.c_str()));
  }
  return a;
}

inline std::vector<t_atom> word_atoms(const std::vector<std::string> &words) {
  std::vector<t_atom> out;
  for (const std::string &w : words) out.push_back(word_atom(w));
  return out;
}

/* Text split at white space. */
inline std::vector<t_atom> text_atoms(const char *text) {
  std::vector<t_atom> out;
  std::istringstream in(text);
  std::string w;
  while (in >> w) out.push_back(word_atom(w));
  return out;
}

#endif
