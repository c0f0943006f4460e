/* Legacy font information: font numbers to names and back, size scaling,
   the text encoding of a legacy font, and conversion of its text.
   Defined in libzekhost. */
#ifndef ZEK_FONTINFO_H
#define ZEK_FONTINFO_H

#include "zek_types.h"
#include "zek_sysmem.h"

ZEK_EXTERN_C_BEGIN

ZEK_API void fontinfo_init(void);
ZEK_API long fontinfo_add(void *x, short number, t_symbol *name);
ZEK_API t_symbol *fontinfo_getname(short number);
ZEK_API short fontinfo_getnumber(t_symbol *name);
ZEK_API double fontinfo_getsize(short size);
ZEK_API long fontinfo_getencoding(short number);
ZEK_API long fontinfo_convert(t_object *x, const char *text, long len, long encoding, char **out);
ZEK_API long fontinfo_reconvert(t_object *x, const char *utf8, long len, long encoding, char **out);
ZEK_API void fontinfo_reconverthandle(t_object *x, t_handle h, long encoding);
ZEK_API long fontinfo_prefcheckencoding(void);
/* The import font scale (1.0); the "getimportfontscale" message reports it. */
ZEK_API double fontinfo_getimportfontscale(void);

ZEK_EXTERN_C_END

#endif
