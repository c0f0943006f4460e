/* JSON text of dictionaries and atom arrays: the one reader and writer of
   the system (documents, clipboard, preferences, blobs).  Objects become
   dictionaries, arrays atom arrays, strings string objects (the strings
   ";", ",", "$1".."$9" and "$<digit>..." the message-list atoms unless a
   \u escape was used), integers longs and other numbers 32-bit floats;
   true, false and null add no value.  The top level is an object or an
   array.  Main thread (or the caller's own exclusion): one reader or
   writer serves one text.
   Defined in libzekhost. */
#ifndef ZEK_JSON_H
#define ZEK_JSON_H

#include "zek_types.h"
#include "zek_sysmem.h"
#include "zek_dictionary.h"

ZEK_EXTERN_C_BEGIN

/* Deeper nesting is a syntax error: freeing what was read recurses. */
enum { JSON_MAXDEPTH = 1024 };
/* jsonreader_errorstring's out must hold at least this much. */
enum { JSONREADER_ERRORSTRING_SIZE = 512 };

ZEK_API void jsonreader_initclass(void);
ZEK_API t_object *jsonreader_new(void);
/* 0 with an object atom the caller owns (an empty atom when the text ends
   before its value is complete), -1 on a syntax error or null argument. */
ZEK_API t_zek_err jsonreader_parse(t_object *reader, const char *text, t_atom *result);
ZEK_API t_zek_err jsonreader_parse_len(t_object *reader, const char *text, long length, t_atom *result);
/* The last parse's outcome as one line; out holds JSONREADER_ERRORSTRING_SIZE. */
ZEK_API t_zek_err jsonreader_errorstring(t_object *reader, const char *text, char *out);
/* The same into size bytes of out, cut and always terminated. */
ZEK_API t_zek_err jsonreader_errorstring_sized(t_object *reader, const char *text, char *out, long size);
/* Just past the "}" / "]" closing the value at s, or null. */
ZEK_API const char *json_skipobject(const char *s);
ZEK_API const char *json_skiparray(const char *s);

ZEK_API void jsonwriter_initclass(void);
ZEK_API t_object *jsonwriter_new(void);
ZEK_API t_zek_err jsonwriter_writedictionary(t_object *writer, t_dictionary *d);
ZEK_API t_zek_err jsonwriter_writeatomarray(t_object *writer, t_atomarray *a);
ZEK_API t_zek_err jsonwriter_writeatom(t_object *writer, t_atom *a);
/* The text and its NUL; it stays the writer's unless detached. */
ZEK_API t_zek_err jsonwriter_getoutput(t_object *writer, t_handle *out);
ZEK_API void jsonwriter_detachoutput(t_object *writer, long state);
ZEK_API void jsonwriter_free(t_object *writer);

/* A dictionary in a JSON text file of the folder path ('JSON').  The file
   is replaced whole or not at all. */
ZEK_API t_zek_err dictionary_write(t_dictionary *d, const char *filename, short path);
/* 0 with *d the new dictionary (null when the file holds none), the file
   error, or -1 when the text is not JSON. */
ZEK_API t_zek_err dictionary_read(const char *filename, short path, t_dictionary **d);

ZEK_EXTERN_C_END

#endif
