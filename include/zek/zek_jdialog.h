/* Small modal dialogs that ask for text, and the object palette's one
   preference.
   Defined in libzekhost. */
#ifndef ZEK_JDIALOG_H
#define ZEK_JDIALOG_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

/* 1 and *out the entered UTF-8 text (held by the dialog until its next
   call, never freed by the caller), or 0 and *out null when cancelled. */
ZEK_API long jdialog_showtext(const char *prompt, const char *text, long flags, char **out);
/* 0 and, when out is given, a new copy of the edited text (sysmem_freeptr);
   -1 when cancelled or the box has no component in the view.  Bit 1 of
   flags: Return ends the dialog. */
ZEK_API long jdialog_boxeditorwindow(t_object *box, t_object *view, const char *label, const char *text,
                                     long flags, char **out);

/* "objectpalette_bgcolor" among the Patching preferences */
ZEK_API void objectpalette_definepreferences(void);
ZEK_API t_zek_err objectpalette_attr_getbgcolor(t_object *x, t_object *attr, long *ac, t_atom **av);
ZEK_API t_zek_err objectpalette_attr_setbgcolor(t_object *x, t_object *attr, long ac, t_atom *av);

ZEK_EXTERN_C_END

#endif
