/* Private: the field order of an inlet record (small header first).  The
   extension table of an object whose class keeps no place for one lives
   in the last field of its first inlet; the "obex_container" placeholder
   has this layout too. */
#ifndef ZEK_KERNEL_INLET_LAYOUT_H
#define ZEK_KERNEL_INLET_LAYOUT_H

#include "zek/zek.h"

struct zek_inlet_layout {
  struct messlist *i_messlist;
  t_ptr_uint i_magic;
  t_object *i_receiver;
  t_object *i_owner;
  t_symbol *i_accepted;
  method i_cached;
  struct zek_inlet_layout *i_next;
  void *i_backlinks;
  char i_flags;
  struct hashtab *i_obex;
  short i_xpos; /* a box writes it through any record of the list */
};
/* the placeholder sits in the inlet list, so it must be a whole record */
static_assert(sizeof(zek_inlet_layout) == sizeof(t_inlet), "inlet layouts agree");

/* True for the placeholder: it holds the extension table and is no inlet,
   so nothing counts it or connects a cord to it. */
bool inlet_is_placeholder(const void *x);

#endif
