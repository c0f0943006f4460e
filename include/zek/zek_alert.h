/* Modal alerts.  They run on the main thread only; a plain alert asked
   for anywhere else is deferred to it.  What shows them is a provider:
   the headless one posts the text as an error line.
   Defined in libzekhost. */
#ifndef ZEK_ALERT_H
#define ZEK_ALERT_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

/* Button results: 1 the default (affirmative), 2 negative, 3 cancel/other. */
ZEK_API short advise(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZEK_API void wind_nocancel(void);
/* drops a one-shot wind_nocancel that no question used */
ZEK_API void zek_alert_clearnocancel(void);
ZEK_API short wind_advise(t_object *w, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZEK_API short advise_explain(const char *msg, const char *explanation, const char *ok,
                             const char *cancel, const char *other);
ZEK_API void ouchstring(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZEK_API void memouch(void);
ZEK_API void readerror(const char *name);

/* One alert as a provider sees it.  Null titles mean the button is absent;
   an empty title means the platform's default title for that button. */
typedef struct zek_alert {
  const char *message;
  const char *explanation; /* null: none */
  const char *button1;     /* default button, result 1 */
  const char *button2;     /* result 2 */
  const char *button3;     /* result 3 */
  short cancel_result;     /* the result that the cancel key chooses, 0 none */
  t_object *window;        /* platform window for a sheet, or null */
} t_zek_alert;

/* Shows the alert modally on the main thread; returns the button hit,
   or 0 when it cannot be shown. */
typedef short (*zek_alert_provider)(const t_zek_alert *alert);

/* Installs a provider (null: the headless one); returns the previous one. */
ZEK_API zek_alert_provider zek_alert_setprovider(zek_alert_provider p);

ZEK_EXTERN_C_END

#endif
