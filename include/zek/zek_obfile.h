/* The file object "obfile" (namespace "nobox"): byte, character, string,
   line, integer and float access to one file in a chosen byte order, by
   messages and attributes; and the byte-order helpers it uses.
   Defined in libzekhost. */
#ifndef ZEK_OBFILE_H
#define ZEK_OBFILE_H

#include "zek_types.h"
#include "zek_sysfile.h"

ZEK_EXTERN_C_BEGIN

enum { OBFILE_MAXTYPES = 128 };

typedef struct _obfile {
  t_object f_ob;
  void *f_obex;
  t_symbol *f_filename;
  short f_path;
  t_atom_long f_typecount;
  t_symbol *f_typelist[OBFILE_MAXTYPES];
  t_symbol *f_filetype;
  t_symbol *f_byteorder;   /* "big", "little" or "native" */
  t_symbol *f_linebreak;   /* "dos", "mac", "unix" or "native" */
  t_symbol *f_access;      /* "read", "write" or "readwrite" */
  t_atom_long f_isopen;
  t_filehandle f_file;
} t_obfile;

ZEK_API void obfile_initclass(void);

ZEK_API void swap_pointer_16(void *p);
ZEK_API void swap_pointer_32(void *p);
ZEK_API void swap_pointer_64(void *p);
ZEK_API void swap_pointer_16_copy(const void *src, void *dst);
ZEK_API void swap_pointer_32_copy(const void *src, void *dst);
ZEK_API void swap_pointer_64_copy(const void *src, void *dst);
ZEK_API float swap_pointer_32_to_float32(const void *p);
ZEK_API double swap_pointer_64_to_float64(const void *p);
ZEK_API float swapf32(float f);
ZEK_API double swapf64(double f);

ZEK_EXTERN_C_END

#endif
