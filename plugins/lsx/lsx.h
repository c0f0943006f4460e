/* lsx: the list processor's record and what its files share.  Invariants:
   0 <= ca, cb <= maxsize; the two lists are owned by the object and
   replaced only by "lsxmaxsize".  Main thread (or the scheduler's). */
#ifndef ZEK_PLUGINS_LSX_H
#define ZEK_PLUGINS_LSX_H

#include "plugins/lsx/lsx_random.h"
#include "zek/zek.h"

namespace lsx {

enum {
  LSX_DEFAULT_MAXSIZE = 256,
  LSX_MAXSIZE = 32767,
  LSX_INLINE = 256, /* work arrays up to this many atoms live on the stack */
  STREAM_FILLED = 1,
  STREAM_FORWARD = 2
};

enum Mode {
  MODE_NONE = 0, MODE_GROUP = 1, MODE_JOIN, MODE_ITER, MODE_LEN, MODE_REG, MODE_REV, MODE_ROT,
  MODE_SCRAMBLE, MODE_SECT, MODE_SLICE, MODE_UNION, MODE_ECILS, MODE_SUB, MODE_NTH, MODE_MTH,
  MODE_LOOKUP, MODE_QUEUE, MODE_STACK, MODE_SORT, MODE_SUM = 21, MODE_MEDIAN, MODE_STREAM,
  MODE_UNIQUE, MODE_LACE, MODE_DELACE, MODE_CHANGE, MODE_COMPARE, MODE_THIN, MODE_FILTER
};

struct t_lsx {
  t_object ob;
  t_atom *a; /* the left or main list */
  t_atom *b; /* the right or second list, a scratch list in some modes */
  long maxsize;
  int32_t arg;
  int32_t argset;
  int32_t ca, cb;
  int32_t mode;
  t_symbol *modesym;
  int32_t streampos;
  uint8_t streamflags;
  Random rnd;
  void *proxy;
  int32_t inletnum;
  t_outlet *left, *right;
};

/* Sends n atoms from a copy: one number as int or float, one symbol as a
   bare selector, a symbol first as selector and arguments, else a list. */
void output(t_outlet *o, long n, const t_atom *av);
void output_int(t_outlet *o, long n);

/* The mode rules; input is already cut to maxsize. */
void mode_left(t_lsx *x, long n, t_atom *av);
void mode_right(t_lsx *x, long n, t_atom *av);
void mode_bang(t_lsx *x);
void stream_setlength(t_lsx *x, long v);

/* Item equality of the comparing modes and the sort order. */
bool item_equal(const t_atom *p, const t_atom *q);
int item_order(const t_atom *p, const t_atom *q);
/* Sorts n items with their indexes: selection up to 6, quicksort above. */
void sort_items(t_atom *items, t_atom *indexes, long n, bool descending);

/* The first atom as an integer: ints as they are, floats truncated
   (saturating), symbols and nothing as 0. */
long first_int(long n, const t_atom *av);

}  // namespace lsx

#endif
