/* A watchpoint's history: a ring of atoms that never grows.  Until it is
   full an atom goes at index count; after, each new atom overwrites the
   oldest, which advances.  Logical index i (0 the oldest) lies at
   (oldest + i) mod capacity.  The owner's lock guards it. */
#include <algorithm>
#include <cstring>
#include <vector>

#include "toolwindows/watchpoints/wiretap_private.h"
#include "zek/zek_atomformat.h"

namespace {

// Keeps the latest atoms a watchpoint has received and renders them as text. Atoms enter one by
// one through history_append, so capacity and count measure atoms, not messages. Both text
// functions copy atoms out in logical order before formatting, and so do not depend on where the
// ring wraps. Nothing here takes a lock; the caller must hold it around each call.
t_class *s_class;

constexpr long TEXT_FLAGS = 1;

void history_free(t_history *h) { sysmem_freeptr(h->atoms); }

void append_atom(t_history *h, const t_atom *a) {
  if (h->capacity <= 0) return;
  if (h->count < h->capacity) {
    h->atoms[(h->oldest + h->count) % h->capacity] = *a;
    h->count++;
  } else {
    // With capacity 3 holding A B C and oldest 0, appending D overwrites slot 0 and moves oldest
    // to 1, so the logical order becomes B C D.
    h->atoms[h->oldest] = *a;
    h->oldest = (h->oldest + 1) % h->capacity;
  }
}

}  // namespace

void history_initclass(void) {
  if (s_class) return;
  s_class = class_new("history", nullptr, (method)history_free, sizeof(t_history), nullptr, 0);
  class_register(gensym("nobox"), s_class);
}

t_history *history_new(long capacity) {
  history_initclass();
  if (capacity <= 0) capacity = HISTORY_CAPACITY;
  auto *h = (t_history *)object_alloc(s_class);
  if (!h) return nullptr;
  h->capacity = (int32_t)capacity;
  h->oldest = 0;
  h->count = 0;
  h->atoms = (t_atom *)sysmem_newptrclear((long)(capacity * (long)sizeof(t_atom)));
  // A failed allocation becomes capacity 0: appends return early, count stays 0, and
  // history_getatom rejects the index before its modulo could divide by zero.
  if (!h->atoms) h->capacity = 0;
  return h;
}

void history_clear(t_history *h) {
  if (!h) return;
  h->count = 0;
  h->oldest = 0;
}

long history_getcount(t_history *h) { return h ? h->count : 0; }

void history_append(t_history *h, long count, t_atom *atoms) {
  if (!h || !atoms) return;
  for (long i = 0; i < count; i++) append_atom(h, atoms + i);
}

long history_getatom(t_history *h, long index, t_atom *out) {
  if (!h || index < 0 || index >= h->count || !out) return -1;
  *out = h->atoms[(h->oldest + index) % h->capacity];
  return 0;
}

long history_totext(t_history *h, long flags, long *size, char **text) {
  if (!h || !size || !text) return -1;
  std::vector<t_atom> all((size_t)h->count);
  for (long i = 0; i < h->count; i++) history_getatom(h, i, &all[(size_t)i]);
  if (all.empty()) {
    // An empty history still yields a string: a caller without a buffer gets one allocated byte,
    // which it must free.
    if (*size == 0 || !*text) {
      *text = (char *)sysmem_newptrclear(1);
      *size = 1;
    } else {
      (*text)[0] = 0;
    }
    return 0;
  }
  return atom_gettext((long)all.size(), all.data(), size, text, flags);
}

void history_textrecent(t_history *h, long howmany, long size, char *text) {
  if (!text || size <= 0) return;
  text[0] = 0;
  if (howmany < 0) howmany = 0;
  if (howmany == 0) howmany = HISTORY_RECENT;
  howmany = std::min<long>(howmany, HISTORY_RECENT_MAX);
  if (!h || h->count < 2) return;
  t_atom recent[HISTORY_RECENT_MAX];
  long n = 0;
  // The newest atom is skipped and the rest run backwards: with count 5 and howmany 2, logical
  // indexes 3 and then 2 are taken.
  for (long i = h->count - 2; i >= 0 && n < howmany; i--) history_getatom(h, i, &recent[n++]);
  long sz = std::min<long>(size, HISTORY_RECENT_TEXT);
  atom_gettext(n, recent, &sz, &text, TEXT_FLAGS);
}
