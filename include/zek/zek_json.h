/* JSON text of dictionaries and atom arrays: the reader and writer that
   the blob messages ("serializeblob", "deserializeblob") use.  Objects
   become dictionaries, arrays atom arrays, strings string objects inside
   containers (a symbol at top level), numbers longs or floats, true and
   false the longs 1 and 0, null the empty symbol. */
#ifndef ZEK_JSON_H
#define ZEK_JSON_H

#include "zek_types.h"
#include "zek_sysmem.h"
#include "zek_dictionary.h"

ZEK_EXTERN_C_BEGIN

enum { JSON_ERR_SYNTAX = 1, JSON_MAXDEPTH = 256 };

ZEK_API t_object *jsonreader_new(void);
/* Parses NUL-terminated text into one atom; made objects belong to the
   caller.  0, -1 for null arguments, JSON_ERR_SYNTAX for bad text. */
ZEK_API t_zek_err jsonreader_parse(t_object *reader, const char *text, t_atom *out);

ZEK_API t_object *jsonwriter_new(void);
ZEK_API t_zek_err jsonwriter_writedictionary(t_object *writer, t_dictionary *d);
ZEK_API t_zek_err jsonwriter_writeatomarray(t_object *writer, t_atomarray *a);
/* The text and its NUL; it stays the writer's unless detached. */
ZEK_API t_zek_err jsonwriter_getoutput(t_object *writer, t_handle *out);
ZEK_API void jsonwriter_detachoutput(t_object *writer, long state);

ZEK_EXTERN_C_END

#endif
