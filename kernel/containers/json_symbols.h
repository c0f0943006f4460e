/* Private: names that a reader's caller will take as symbols. */
#ifndef ZEK_PATCHER_JSON_SYMBOLS_H
#define ZEK_PATCHER_JSON_SYMBOLS_H

#include <cstdint>
#include <initializer_list>
#include <vector>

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
  JsonSymbolKeys(t_symbol *const *keys, int count);
  ~JsonSymbolKeys();
  JsonSymbolKeys(const JsonSymbolKeys &) = delete;
  JsonSymbolKeys &operator=(const JsonSymbolKeys &) = delete;

 private:
  enum { MAX = 8 };
  t_symbol *keys_[MAX];
  int count_ = 0;
  const JsonSymbolKeys *outer_;
  friend bool json_symbol_key(t_symbol *key);
  friend struct DeferredDocument;
};

/* whether the innermost set of this thread names key */
bool json_symbol_key(t_symbol *key);

/* A patcher document whose boxes and cords wait as text: the elements of
   the "boxes" and "lines" arrays of its "patcher" dictionary are checked
   as the document is read but made into dictionaries only one at a time,
   as the paste makes each box or cord, so the whole parsed document never
   lives beside the whole patcher.  Its text must outlive the paste. */
struct DeferredDocument {
  /* two a box and its cord: offsets held in 31 bits (a longer text does
     not wait), the flag beside them */
  struct Span {
    uint32_t begin;
    uint32_t end : 31;
    uint32_t object : 1;
  };
  const char *text = nullptr;
  /* set by an owner of the text that reads nothing of it once its boxes
     and cords are made: the paste gives back the pages it has read */
  bool text_releasable = false;
  /* the pages before this address are given back */
  uintptr_t released_to = 0;
  /* the "patcher" dictionary whose arrays wait here, and whether each of
     its arrays does (one whose value was no array is in the dictionary) */
  t_dictionary *patcher = nullptr;
  bool boxes_wait = false, lines_wait = false;
  /* the elements in order (the paste makes the objects only) */
  std::vector<Span> boxes, lines;
  /* the symbol keys of the reading, for each element's reading */
  std::vector<t_symbol *> keys;

  /* reads text as jsonreader_parse_len does; the same dictionary but for
     the waiting arrays, which hold no atoms.  Null on failure, after the
     reader's own errors (the reader tells them as for any parse) */
  t_zek_err parse(t_object *reader, const char *text, long length, t_atom *result);
  /* a waiting element read into a new dictionary the caller frees */
  t_dictionary *element(const Span &s) const;
  /* every waiting element read into the dictionary's arrays, for a reader
     that needs the document whole */
  void settle();
  /* the paste reads the elements in order and none twice: the whole pages
     of a releasable text before offset go back to the system (they would
     read as zeros after) */
  void release_before(long offset);
};

/* the deferred document being made into a patcher, if any */
extern DeferredDocument *g_deferred_document;

}  // namespace zek_patcher

#endif
