/* The number and flonum boxes' shared record and the calls the model
   (jnumber.cpp) and the display and editing code (jnumber_display.cpp)
   share.  Values arrive from any thread and only change the record and
   set textqelem; the text field and painting are main-thread work. */
#ifndef ZEK_PLUGINS_NUMBER_JNUMBER_H
#define ZEK_PLUGINS_NUMBER_JNUMBER_H

#include "zek/zek.h"

namespace jnum {

enum { NUMBER_TEXTSIZE = 256 };

struct t_jnumber {
  t_jbox box;
  t_atom minimum; /* ATOM_NONE: no limit */
  t_atom maximum;
  t_atom value;
  t_atom shownvalue;
  t_atom downvalue;
  double dragrest;
  double dragstep;
  t_outlet *tabout;
  char cantchange;
  char mouseup;
  char triangle;
  char hilite;
  char outputonclick;
  char cancelling; /* set while Escape ends the edit: its end sends nothing */
  int32_t format;
  int32_t numdecimalplaces;
  int32_t savedplaces;
  int32_t focused;
  t_jrgba bgcolor, textcolor, htextcolor, hbgcolor, bordercolor, tricolor, htricolor;
  double triscale;
  t_qelem *textqelem;
  t_qelem *selectqelem;
  t_outlet *valueout;
  char isfloat;
};

extern t_class *s_number_class, *s_flonum_class;
extern t_symbol *ps_none, *ps_editview, *ps_createfont, *ps_getptr, *ps_settext, *ps_tostring;

/* limits, store, "modified" with notify, redisplay unless unchanged */
void assign_long(t_jnumber *x, int64_t v, bool force, bool notify);
void assign_float(t_jnumber *x, double v, bool force, bool notify);
void send_value(t_jnumber *x);
long value_long(const t_jnumber *x);
float value_float(const t_jnumber *x);

/* the display text (callers give NUMBER_TEXTSIZE bytes) */
void number_tostring(t_jnumber *x, char *text);
void flonum_tostring(t_jnumber *x, char *text);
void display_text(t_jnumber *x, char *text);
void flonum_floattostring(double value, char *text, long places);
/* typed text to value, with notify */
void assignstring(t_jnumber *x, const char *text, bool force);

void set_margins(t_jnumber *x);
double left_margin(const t_jnumber *x);

/* jnumber_display.cpp: what a view calls on the box */
void jnumber_paint(t_jnumber *x, t_object *view);
void jnumber_getdrawparams(t_jnumber *x, t_object *view, t_jboxdrawparams *params);
long jnumber_oksize(t_jnumber *x, t_rect *rect, t_symbol *rectname);
t_zek_err jnumber_notify(t_jnumber *x, t_symbol *s, t_symbol *msg, void *sender, void *data);
void jnumber_mousedown(t_jnumber *x, t_object *view, t_pt pt, long modifiers);
void jnumber_mousedragdelta(t_jnumber *x, t_object *view, t_pt delta, long modifiers);
void jnumber_mouseup(t_jnumber *x, t_object *view, t_pt pt, long modifiers);
void jnumber_mousewheel(t_jnumber *x, t_object *view, t_pt pt, long modifiers, double dx, double dy);
long jnumber_keyfilter(t_jnumber *x, t_object *view, long *keycode, long *modifiers, long *textcharacter);
long jnumber_key(t_jnumber *x, t_object *view, long keycode, long modifiers, long textcharacter);
void jnumber_enter(t_jnumber *x);
void jnumber_focusgained(t_jnumber *x, t_object *view);
void jnumber_focuslost(t_jnumber *x, t_object *view);
void updatetextfield_qfn(t_jnumber *x);
void configure_textfield(t_jnumber *x);

}  // namespace jnum

#endif
