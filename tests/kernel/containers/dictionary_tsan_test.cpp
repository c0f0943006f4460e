/* A read-only dictionary shared by threads (a class prototype): reading
   its strings as atoms changes the store, and must not race. */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "zek/zek.h"

TEST(DictionaryThreads, SharedReadsConvertStringsOnce) {
  zek_kernel_init();
  t_dictionary *d = dictionary_new();
  const int keys = 64;
  for (int i = 0; i < keys; i++) {
    std::string k = "k" + std::to_string(i);
    dictionary_appendstring(d, gensym(k.c_str()), ("text " + k).c_str());
    t_atom arr[2];
    atom_setlong(arr, i);
    atom_setobj(arr + 1, string_new(("in " + k).c_str()));
    dictionary_appendatoms(d, gensym(("a" + k).c_str()), 2, arr);
  }
  dictionary_readonly(d, 1);
  /* names interned first: the threads take no other lock on the way */
  std::vector<t_symbol *> k(keys), ak(keys), text(keys);
  for (int i = 0; i < keys; i++) {
    std::string n = "k" + std::to_string(i);
    k[i] = gensym(n.c_str());
    ak[i] = gensym(("a" + n).c_str());
    text[i] = gensym(("text " + n).c_str());
  }
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; t++)
    threads.emplace_back([&, t] {
      for (int i = 0; i < keys; i++) {
        int j = (i * 7 + t) % keys;
        t_atom a;
        dictionary_getatom(d, k[j], &a);
        if (a.a_type != ATOM_SYMBOL || a.a_w.w_sym != text[j]) wrong[t]++;
        long ac = 0;
        t_atom *av = nullptr;
        dictionary_getatoms(d, ak[j], &ac, &av);
        if (ac != 2 || av[1].a_type != ATOM_SYMBOL) wrong[t]++;
      }
    });
  for (auto &th : threads) th.join();
  for (int t = 0; t < 4; t++) EXPECT_EQ(wrong[t], 0);
  dictionary_readonly(d, 0);
  object_free(d);
}

/* Threads reading one writable dictionary whose strings turn into
   symbols on the first read: a reader that finds a symbol or a number
   takes no lock, and must still see the whole symbol another thread just
   stored. */
TEST(DictionaryThreads, ReadsWithoutTheLockSeeTheConvertedSymbol) {
  zek_kernel_init();
  t_dictionary *d = dictionary_new();
  const int keys = 64;
  std::vector<t_symbol *> k(keys), n(keys), text(keys);
  for (int i = 0; i < keys; i++) {
    std::string s = "w" + std::to_string(i);
    k[i] = gensym(s.c_str());
    n[i] = gensym(("n" + s).c_str());
    text[i] = gensym(("text " + s).c_str());
    dictionary_appendstring(d, k[i], ("text " + s).c_str());
    dictionary_appendlong(d, n[i], i);
  }
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; t++)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; round++)
        for (int i = 0; i < keys; i++) {
          int j = (i * 5 + t) % keys;
          t_symbol *s = nullptr;
          const char *str = nullptr;
          t_atom_long v = -1;
          if ((i + t) % 2) {
            if (dictionary_getsym(d, k[j], &s) || s != text[j]) wrong[t]++;
          } else if (dictionary_getstring(d, k[j], &str) || !str || text[j] != gensym(str)) {
            wrong[t]++;
          }
          if (dictionary_getlong(d, n[j], &v) || v != j) wrong[t]++;
        }
    });
  for (auto &th : threads) th.join();
  for (int t = 0; t < 4; t++) EXPECT_EQ(wrong[t], 0);
  object_free(d);
}
