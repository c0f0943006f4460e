/* Private: names that a reader's caller will take as symbols. */
#ifndef ZEK_PATCHER_JSON_SYMBOLS_H
#define ZEK_PATCHER_JSON_SYMBOLS_H

#include <initializer_list>

#include "zek/zek.h"

namespace zek_patcher {

/* While one lives, the JSON reader of this thread reads a string that
   is the value of one of these keys, or an element of an array that is,
   as its symbol: what the dictionary's first reading of it would turn it
   into, without the string object in between.  Strings that read as
   message-list tokens (";", ",", "$1") stay what they are.  For a caller
   that owns the document and reads those keys as names only. */
class JsonSymbolKeys {
 public:
  explicit JsonSymbolKeys(std::initializer_list<t_symbol *> keys);
  ~JsonSymbolKeys();
  JsonSymbolKeys(const JsonSymbolKeys &) = delete;
  JsonSymbolKeys &operator=(const JsonSymbolKeys &) = delete;

 private:
  enum { MAX = 8 };
  t_symbol *keys_[MAX];
  int count_ = 0;
  const JsonSymbolKeys *outer_;
  friend bool json_symbol_key(t_symbol *key);
};

/* whether the innermost set of this thread names key */
bool json_symbol_key(t_symbol *key);

}  // namespace zek_patcher

#endif
