/* Private: start-up folders, the version word, single-application mode
   and onecopy loading. */
#ifndef ZEK_APP_STARTUPFOLDERS_H
#define ZEK_APP_STARTUPFOLDERS_H

#include "zek/zek.h"

ZEK_EXTERN_C_BEGIN
/* every external and patcher of a folder of that name on the search path */
ZEK_API void startup_load(const char *folder);
/* "a . b . c b d" as (a << 8) | (b << 4) | c, c of 10 or more as 0; 0 when
   the text holds no number */
ZEK_API short zek_parseversion(const char *text);
/* the version word from "CFBundleVersion" of a property list: 1120 without
   one; single-application mode adds 0x4000 */
ZEK_API short zek_versionfromplist(const char *plistpath, long single);
ZEK_API void get_zekversion(void);
ZEK_API long single_check(void);
ZEK_API void single_open(void);
ZEK_API void single_checkappforfiles(void);
ZEK_API void collective_load(void);
ZEK_API void onecopy_init(void);
ZEK_API void *onecopy_fileload(const char *name, short path);
ZEK_API void *onecopy_stringload(const char *name);
ZEK_EXTERN_C_END

#endif
