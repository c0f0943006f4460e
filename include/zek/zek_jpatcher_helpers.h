/* Colour, geometry and dictionary helpers of the patcher library, the
   class-name openers, and the library's start-up.  Every value that goes
   through atoms is rounded to a 32-bit float.
   Defined in libzekhost. */
#ifndef ZEK_JPATCHER_HELPERS_H
#define ZEK_JPATCHER_HELPERS_H

#include "zek_types.h"
#include "zek_dictionary.h"
#include "zek_geometry.h"

ZEK_EXTERN_C_BEGIN

/* Attribute values as colours, rects, points and sizes: the attribute
   must hold exactly 4 (2) values.  0, -1, or the attribute call's error. */
ZEK_API t_zek_err object_attr_getcolor(void *x, t_symbol *attrname, t_jrgba *out);
ZEK_API t_zek_err object_attr_setcolor(void *x, t_symbol *attrname, t_jrgba *in);
ZEK_API t_zek_err object_attr_get_rect(void *x, t_symbol *attrname, t_rect *out);
ZEK_API t_zek_err object_attr_set_rect(void *x, t_symbol *attrname, t_rect *in);
ZEK_API t_zek_err object_attr_getpt(void *x, t_symbol *attrname, t_pt *out);
ZEK_API t_zek_err object_attr_setpt(void *x, t_symbol *attrname, t_pt *in);
ZEK_API t_zek_err object_attr_getsize(void *x, t_symbol *attrname, t_size *out);
ZEK_API t_zek_err object_attr_setsize(void *x, t_symbol *attrname, t_size *in);

/* index 0..47 of the indexed palette */
ZEK_API void set_jrgba_from_palette_index(short index, t_jrgba *out);
/* box colour 1..16; any other number gives box colour 1 (white) */
ZEK_API void set_jrgba_from_boxcolor_index(long number, t_jrgba *out);
/* position 0..15 of the exactly equal entry of the application's
   box-colour table, or -1 */
ZEK_API long get_boxcolor_index_from_jrgba(t_jrgba *in);
/* flags bit 0: 4 float atoms 0..1; clear: 3 long atoms 0..255 */
ZEK_API void rgbtoatoms(t_rgbcolor *in, t_atom *out, long flags);
ZEK_API void atomstorgb(long ac, t_atom *av, t_rgbcolor *out, long flags);
ZEK_API void jrgbatoatoms(t_jrgba *in, t_atom *out);
ZEK_API void atomstojrgba(long ac, t_atom *av, t_jrgba *out);

ZEK_API t_zek_err dictionary_appendrgbcolor(t_dictionary *d, t_symbol *key, t_rgbcolor *in, long flags);
ZEK_API t_zek_err dictionary_getdefrgbcolor(t_dictionary *d, t_symbol *key, t_rgbcolor *out, t_rgbcolor *def,
                                            long flags);
ZEK_API t_zek_err dictionary_appendjrgba(t_dictionary *d, t_symbol *key, t_jrgba *in);
ZEK_API t_zek_err dictionary_getdefjrgba(t_dictionary *d, t_symbol *key, t_jrgba *out, t_jrgba *def);
ZEK_API t_zek_err dictionary_appendtrect(t_dictionary *d, t_symbol *key, t_rect *in);
ZEK_API t_zek_err dictionary_gettrect(t_dictionary *d, t_symbol *key, t_rect *out);
ZEK_API t_zek_err dictionary_appendtpt(t_dictionary *d, t_symbol *key, t_pt *in);
ZEK_API t_zek_err dictionary_gettpt(t_dictionary *d, t_symbol *key, t_pt *out);
/* stored as the 4 integers left, top, right, bottom */
ZEK_API t_zek_err dictionary_appendqdrect(t_dictionary *d, t_symbol *key, t_qdrect *in);
ZEK_API t_zek_err dictionary_getqdrect(t_dictionary *d, t_symbol *key, t_qdrect *out);

/* The help, reference and query openers of a class name. */
ZEK_API void classname_openhelp(const char *classname);
ZEK_API void classname_openrefpage(const char *classname);
ZEK_API void classname_openquery(const char *classname);
ZEK_API void object_openhelp(t_object *x);
ZEK_API void object_openrefpage(t_object *x);
ZEK_API void object_openquery(t_object *x);
ZEK_API void openhelp(const char *name);
ZEK_API void openrefpage(const char *name);
ZEK_API t_zek_err object_gethelpfilename(t_object *x, char *out);
ZEK_API t_zek_err object_getrefpagefilename(t_object *x, char *out);

/* The OR of the clipboard's data types: 1 plain text, 2 legacy patcher
   text, 4 patcher JSON, 8 picture, 16 attribute JSON. */
ZEK_API long jclipboard_datatypes(void);

/* The patcher library's classes, once; later calls return at once. */
ZEK_API void jpatcher_api_init(void);
ZEK_API void jpatcher_syms_init(void);

ZEK_EXTERN_C_END

#endif
