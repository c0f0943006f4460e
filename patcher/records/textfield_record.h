/* Private: the record of a box's text field.  The class lives with the
   view; the box model reads the record directly to measure a box
   without a message, once it knows the field is of that class. */
#ifndef ZEK_PATCHER_TEXTFIELD_RECORD_H
#define ZEK_PATCHER_TEXTFIELD_RECORD_H

#include "zek/zek.h"

extern "C" {

struct t_textfield {
  t_object ob;
  t_object *owner;
  char *text;
  unsigned long capacity; /* block size minus 1; the text is always terminated */
  double textcolor[4];
  double textmargins[4];
  double charwidth, charheight;
  t_symbol *emptytext;
  t_object *editview;
  char editwhenunlocked, editonclick, selectallonedit, noactivate, readonly, wordwrap, useellipsis, autoscroll,
      wantsreturn, wantstab, autofixwidth, isediting, underline, dontsave, visible, ready, justification;
  /* its own place for the extension table: without one the kernel keeps
     the table in a placeholder inlet record, a block of its own */
  struct hashtab *obex;
};
}

#endif
