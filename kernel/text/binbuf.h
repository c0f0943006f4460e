/* Private: the message-list internals shared by the text form, the
   evaluator and box text. */
#ifndef ZEK_KERNEL_BINBUF_H
#define ZEK_KERNEL_BINBUF_H

#include "zek/zek.h"

/* Bytes a value of each type takes in the data area: pointers keep their
   full width on 64-bit, floats are stored as doubles. */
inline long binbuf_valuesize(int type) {
  switch (type) {
    case ATOM_LONG:
    case ATOM_DOLLAR: return 4;
    case ATOM_FLOAT: return 8;
    case ATOM_SYMBOL:
    case ATOM_OBJECT:
    case ATOM_DOLLAR_SYMBOL: return (long)sizeof(void *);
    default: return 0;
  }
}

/* The one routine every addition passes through: n atoms, growth by a
   quarter when grow is set, and with keepcap the block is only resized
   when the new size reaches its length.  0, or -1 with the list unchanged. */
long binbuf_insq(t_binbuf *b, long n, const t_atom *av, bool grow, bool keepcap);

/* Resizes a list's block (which may be larger than size); 0 or -1. */
long binbuf_resizeblock(t_binbuf *b, long size);

/* Reads the value at a data offset into a (type already known);
   false when the data area ends first. */
bool binbuf_readvalue(const char *data, long used, long doff, int type, t_atom *a);

/* Normalisation of set and append: separators, dollar forms, unslashing. */
void binbuf_normalize(short ac, t_atom *av);

/* The saving form of one atom (box descriptions and box text); false for a
   type that has none. */
bool binbuf_saveatom(const t_atom *in, t_atom *out);

/* Frees a list made by binbuf_new, through the object system when its
   class is known to it. */
void binbuf_dispose(t_binbuf *b);

#endif
