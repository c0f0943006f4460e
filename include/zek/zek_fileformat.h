/* The file-format registry: suffixes to four-character types and back,
   and content sniffers for files whose suffix is missing, unknown or
   shared.  Filled at start-up and by messages on the main thread.
   Defined in libzekhost. */
#ifndef ZEK_FILEFORMAT_H
#define ZEK_FILEFORMAT_H

#include "zek_types.h"
#include "zek_path.h"

ZEK_EXTERN_C_BEGIN

#define FILETYPE_TEXT ZEK_FOURCC('T', 'E', 'X', 'T')
#define FILETYPE_ZEKB ZEK_FOURCC('z', 'e', 'k', 'b')
#define FILETYPE_JSON ZEK_FOURCC('J', 'S', 'O', 'N')
#define FILETYPE_FOLDER ZEK_FOURCC('f', 'o', 'l', 'd')
#define FILETYPE_APPL ZEK_FOURCC('A', 'P', 'P', 'L')
#define FILETYPE_EXTERN ZEK_FOURCC('i', 'L', 'a', 'X')
#define FILETYPE_EXTERN_FAT ZEK_FOURCC('i', 'L', 'a', 'F')
#define FILETYPE_COLLECTIVE ZEK_FOURCC('q', 'z', '@', 'c')

/* A content test: (open file or null, data, 0, bytes present, file length,
   pattern) -> true when the data is of the sniffer's type. */
typedef long (*t_sniffer_test)(t_filehandle f, const unsigned char *data, long unused, long count, long length,
                               const unsigned short *pattern);

enum { SNIFF_ANY = 0xFFFF, SNIFF_MAXBYTES = 256 };

ZEK_API void fileformat_init(void);
ZEK_API void fileformat_add(t_symbol *suffix, t_symbol *type, long nosub, t_symbol *desc, t_symbol *kind);
/* The pattern is copied. */
ZEK_API void fileformat_installsniffer(t_fourcc type, t_sniffer_test test, long count, const unsigned short *pattern);
ZEK_API long fileformat_patterntest(t_filehandle f, const unsigned char *data, long unused, long count, long length,
                                    const unsigned short *pattern);
/* The zek object's "fileformat", "definesniffer" and "formats". */
ZEK_API void fileformat_message(long ac, t_atom *av);
ZEK_API void fileformat_definesniffer(long ac, t_atom *av);
ZEK_API void fileformat_printlist(void);

ZEK_API void fileformat_symtofiletype(t_symbol *s, t_fourcc *type);
ZEK_API void fileformat_filetypetosym(t_fourcc type, t_symbol **s);
ZEK_API void fileformat_typetostring(t_fourcc type, char *buf);

ZEK_API void fileformat_suffix(const char *name, char *out);
ZEK_API void fileformat_suffix2(const char *name, char *out);
ZEK_API long fileformat_type(const char *name, t_fourcc *type);
ZEK_API t_fourcc fileformat_suffixtotype(t_symbol *suffix);
ZEK_API t_symbol *fileformat_suffixtodesc(t_symbol *suffix);
ZEK_API long fileformat_subok(t_symbol *suffix);
ZEK_API void fileformat_typetosuffix(t_fourcc type, t_symbol **suffixes, long *count);
ZEK_API void fileformat_typetosuffix_description(t_fourcc type, t_symbol **suffixes, t_symbol **descs, long *count);
ZEK_API long fileformat_match(const char *name, const t_fourcc *types, long count, char *stripped, t_fourcc *type);
ZEK_API long fileformat_suffixcouldmap(const char *name, t_fourcc type);
ZEK_API void fileformat_typesuffix(const char *name, char *suffix, const t_fourcc *types, long count);
ZEK_API void fileformat_stripsuffixnosub(char *name, t_fourcc *types, long count, long striphelp);
ZEK_API void fileformat_stripsuffix(char *name, t_fourcc *types, long count);
ZEK_API long fileformat_strcmp(const char *a, const char *b, const t_fourcc *types, long count);

ZEK_API long fileformat_sniff(const char *name, short id, t_fourcc *type, const t_fourcc *types, long count);
ZEK_API long fileformat_sniffdata(const void *data, long length, t_fourcc *type, const t_fourcc *types, long count);
ZEK_API long fileformat_filetype(const char *name, short id, t_fourcc *type, const t_fourcc *types, long count,
                                 long sniff);
ZEK_API long fileformat_filetype_foldertest(const char *name, short id, t_fourcc *type, const t_fourcc *types,
                                            long count, long sniff, long foldertest);

/* Packages: folders shown as files (a folder whose suffix is registered
   for a type that counts as a folder, such as ".app"). */
/* extension: a caller buffer of ZEK_FILENAME_CHARS, or null */
ZEK_API long fileformat_ispackage(const t_fsref *ref, char *extension, t_fourcc *type);
ZEK_API long fileformat_ispkg(const char *name, short id, char *suffix, t_fourcc *type);
ZEK_API long fileformat_specispkg(const t_fsspec *spec);
ZEK_API long fileformat_typeisfolder(t_fourcc type);

ZEK_EXTERN_C_END

#endif
