/* The web engine bridge: one instance per native web view, holding the
   box's callbacks and deciding which navigations happen.  The box and its
   view component reach the engine only through these calls.  Strings
   crossing the bridge are UTF-8 and belong to the caller for the length
   of a call.  Main thread only. */
#ifndef ZEK_DIALOGS_WEB_JZEKWEB_H
#define ZEK_DIALOGS_WEB_JZEKWEB_H

#include "zek/zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef void (*t_zekweb_titlefn)(void *context, const char *title);
typedef void (*t_zekweb_resourcefn)(void *context, long count, long completed, long failed);
typedef void (*t_zekweb_historyfn)(void *context, const char *url);
typedef void (*t_zekweb_errorfn)(void *context, const char *description);
typedef void (*t_zekweb_zekurlfn)(void *context, long flag, const char *text);

/* webview: the component's engine (a zek::web::WebEngine), which the
   instance drives but does not own */
ZEK_API void *NewZekWebInstance(void *webview, void *box);
ZEK_API void FreeZekWebInstance(void *instance);
ZEK_API void LoadURL(void *instance, const char *url);
ZEK_API void Reload(void *instance);
ZEK_API void SetScrollbars(void *instance, long flag);
ZEK_API long IsInHostWindow(void *instance);
ZEK_API void PutInHostWindow(void *instance, void *window);
ZEK_API void RemoveFromHostWindow(void *instance);
ZEK_API void SetTitleCallback(void *instance, t_zekweb_titlefn fn);
ZEK_API void SetResourceCallback(void *instance, t_zekweb_resourcefn fn);
ZEK_API void SetHistoryCallback(void *instance, t_zekweb_historyfn fn);
ZEK_API void SetErrorCallback(void *instance, t_zekweb_errorfn fn);
ZEK_API void SetZekUrlCallback(void *instance, t_zekweb_zekurlfn fn);
ZEK_API void SearchForward(void *instance, const char *text, long isnew);
ZEK_API void SearchBackward(void *instance, const char *text, long isnew);
ZEK_API void CopySelected(void *instance);

ZEK_EXTERN_C_END

#ifdef __cplusplus
#include <string>
namespace zek::web {
/* the text a load request really loads: "about:blank" for an empty one,
   "http://" before a text without ":", and ".com" after it when it also
   has no "." */
std::string zekweb_fixurl(const std::string &text);
/* percent-decoding; keep_slash leaves %2F escaped */
std::string zekweb_unescape(const std::string &text, bool keep_slash);
}  // namespace zek::web
#endif

#endif
