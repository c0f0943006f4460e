/* The "textfield" class: the text of a box that shows text, with the
   settings of its display and editing.  Main thread. */
#ifndef ZEK_VIEW_TEXTFIELD_H
#define ZEK_VIEW_TEXTFIELD_H

#include "zek/zek.h"
#include "zek/zek_jgraphics_text.h"
#include "patcher/records/textfield_record.h"

extern "C" {

void textfield_initclass(void);
/* The functions from here on take the textfield first. With C linkage they cannot be overloaded,
   so each variant needs a name of its own. */
t_zek_err textfield_settext(t_textfield *x, const char *s);
t_zek_err textfield_appendtext(t_textfield *x, const char *s);
t_zek_err textfield_prependtext(t_textfield *x, const char *s);
/* Two results come back through text and capacity, which leaves the return value for the error
   code; textfield_getptr returns a bare pointer with neither a size nor an error. */
t_zek_err textfield_gettextptr(t_textfield *x, char **text, unsigned long *capacity);
char *textfield_getptr(t_textfield *x);
char *textfield_getptr_forview(t_textfield *x, t_object *view);
t_zek_err textfield_resizetextbuffer(t_textfield *x, unsigned long n);
void textfield_seteditview(t_textfield *x, t_object *view);
t_zek_err textfield_newtextlayout(t_textfield *x, t_object *view, t_jtextlayout **out);
t_jfont *textfield_createfont(t_textfield *x);
void textfield_paint(t_textfield *x, t_object *view);
/* The five results come back only through the pointers, as nothing is returned. */
void textfield_getlayoutinfo(t_textfield *x, long option, double *width, double *height, long *lines,
                             double *minwidth, double *minheight);
void textfield_appendtodictionary(t_textfield *x, t_dictionary *d);
}

#endif
