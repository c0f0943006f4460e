/* Binary data in dictionaries: a block of bytes stored under one key as
   an atom array [size, type, string of radix-64 text]. */
#include <cstring>

#include "kernel/symbols/radix64.h"
#include "zek/zek.h"

// Packs a block of bytes into a three-atom array under a dictionary key, and unpacks such an array
// into a new block. Storing builds from the inside out: text, string, array, dictionary entry.
// Each step hands ownership to the next, so a failure frees just the outermost piece made so far.
// A null type is stored as ps_nothing.
extern "C" t_zek_err binarydata_appendtodictionary(const void *data, long size, t_symbol *key, t_symbol *type,
                                                   t_dictionary *d) {
  if (!data || size <= 0 || !key || !d) return -1;
  long n = zek::radix64_textlength(size);
  char *text = (char *)sysmem_newptr(n + 1);
  if (!text) return -1;
  zek::radix64_encode((const uint8_t *)data, size, text);
  t_symbol *nobox = gensym("nobox");
  t_object *s = (t_object *)object_new(nobox, gensym("string"), (const char *)nullptr);
  if (!s) {
    sysmem_freeptr(text);
    return -1;
  }
  object_method(s, gensym("setptr"), text);
  t_atom atoms[3];
  atom_setlong(atoms, (t_atom_long)size);
  atom_setsym(atoms + 1, type ? type : ps_nothing);
  atom_setobj(atoms + 2, s);
  t_object *a = (t_object *)object_new(nobox, gensym("atomarray"), (long)3, atoms);
  if (!a) {
    object_free(s);
    return -1;
  }
  /* the array owns the string, the dictionary the array */
  atomarray_flags((t_atomarray *)a, ATOMARRAY_OWNS_OBJECTS);
  if (dictionary_appendatomarray(d, key, a)) {
    object_free(a);
    return -1;
  }
  return 0;
}

// The outputs are cleared first, so a failure leaves null and 0. On success the caller owns the
// block.
extern "C" t_zek_err atomarray_decodebinarydata(t_atomarray *a, void **data, long *size, t_symbol **type) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  if (type) *type = nullptr;
  if (!a || !data || !size) return -1;
  long ac = 0;
  t_atom *av = nullptr;
  // The atoms are lent by the array and are not freed here.
  object_method(a, gensym("getatoms"), &ac, &av);
  if (ac < 3 || !av) return -1;
  long n = atom_getlong(av);
  t_object *s = (t_object *)atom_getobj(av + 2);
  if (n <= 0 || !object_valid(s)) return -1;
  const char *text = (const char *)object_method(s, gensym("getptr"));
  // The stored size, not the text's length, sets how large the block is and how much is decoded.
  uint8_t *block = (uint8_t *)sysmem_newptrclear(n);
  if (!block) return -1;
  if (zek::radix64_decode(text ? text : "", block, n)) {
    sysmem_freeptr(block);
    return -1;
  }
  *data = block;
  *size = n;
  if (type) *type = atom_getsym(av + 1);
  return 0;
}
