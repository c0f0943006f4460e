/* Shared by the dictionary, atom array and string sources. */
#ifndef ZEK_KERNEL_DICTIONARY_INTERNAL_H
#define ZEK_KERNEL_DICTIONARY_INTERNAL_H

#include <cstddef>

#include "zek/zek.h"

namespace zek {

/* dictionary_new, in read-only mode from the start when asked (the order
   list then takes no lock) */
t_dictionary *dictionary_new_readonly(bool readonly = true);

/* The first thing of the list whose pointer at byte offset equals key,
   walked under the list's lock as its own look-ups are (a dictionary
   without an index finds its entries so). */
void *linklist_find_keyed(t_linklist *x, const void *key, size_t offset);

/* Held strings of an array become symbols; owned ones are freed. */
void atomarray_strings_to_symbols(t_atomarray *x);
/* The same for an array held by a dictionary, under its lock, so that
   threads reading one dictionary never race on the change. */
void dictionary_strings_to_symbols(t_dictionary *d, t_atomarray *x);

/* Blob text: JSON of a dictionary or an atom array, in a new handle that
   holds the text and its NUL. */
t_zek_err json_serialize(t_object *x, t_handle *out);
/* Parses at most size bytes; the text must end with a NUL within them
   (an unterminated or truncated blob is an error, never an over-read). */
t_zek_err json_deserialize(const char *text, long size, t_atom *result);

/* Copies n atoms out: into the caller's *av of *ac atoms when both are
   given (at most *ac, which becomes the count copied), else into new
   memory the caller frees. */
t_zek_err atoms_copy_out(long n, const t_atom *src, long *ac, t_atom **av);

/* "@name values..." groups of any length into a dictionary. */
void attr_args_dictionary_n(t_dictionary *d, long ac, t_atom *av);

}  // namespace zek

#endif
