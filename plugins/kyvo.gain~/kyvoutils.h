/* The shared code of the boxes made for the host-sequencer edition: the
   record each embeds after its signal box header, its interned symbols,
   and how such a box sets, sends, shows, steps and focuses its parameter
   value.  The value lives in the parameter; value and distance cache it
   and are read by the audio thread (relaxed atomics).  Everything else:
   main thread. */
#ifndef ZEK_PLUGINS_KYVO_KYVOUTILS_H
#define ZEK_PLUGINS_KYVO_KYVOUTILS_H

#include <atomic>
#include <cstdint>

#include "zek/zek.h"

/* The single list of symbols, expanded three times: extern declarations below, then definitions
   and gensym calls in kyvoutils.cpp. The first argument becomes part of a variable name, so it
   must be a valid identifier and unique; the second is the symbol's text. The entry plugdevice
   thus yields _kyvo_sym_plugdevice, interned from "##plugdevice##". A new entry needs no other
   edit. */
#define KYVO_SYMS(X)                                                                                              \
  X(plugdevice, "##plugdevice##") X(P, "#P") X(_none_, "<none>") X(nothing, "") X(activebgcolor, "activebgcolor")  \
  X(activebgoncolor, "activebgoncolor") X(activedialcolor, "activedialcolor")                                     \
  X(activeneedlecolor, "activeneedlecolor") X(activeslidercolor, "activeslidercolor")                             \
  X(activetextcolor, "activetextcolor") X(activetextoncolor, "activetextoncolor")                                 \
  X(activetricolor, "activetricolor") X(activetricolor2, "activetricolor2") X(appearance, "appearance")           \
  X(arrowcolor, "arrowcolor") X(audiofile, "audiofile") X(automation, "automation")                               \
  X(automationon, "automationon") X(bgcolor, "bgcolor") X(bgoncolor, "bgoncolor") X(blinkcolor, "blinkcolor")    \
  X(blinktime, "blinktime") X(bordercolor, "bordercolor") X(circlecolor, "circlecolor")                           \
  X(circleoncolor, "circleoncolor") X(dialcolor, "dialcolor") X(dontsave, "dontsave") X(down, "down")            \
  X(endeditbox, "endeditbox") X(enumvals, "enumvals") X(filefrombrowser, "filefrombrowser")                       \
  X(getlearningcolor, "getlearningcolor") X(getptr, "getptr") X(hasfocus, "hasfocus") X(hltcolor, "hltcolor")    \
  X(insertboxtext, "insertboxtext") X(justification, "justification") X(left, "left") X(linecolor, "linecolor")  \
  X(mode, "mode") X(modulationcolor, "modulationcolor") X(needlecolor, "needlecolor") X(none, "none")            \
  X(off, "off") X(on, "on") X(one, "one") X(output, "output") X(paintoverchildren, "paintoverchildren")          \
  X(panelcolor, "panelcolor") X(parameter_enable, "parameter_enable") X(parameter_type, "parameter_type")        \
  X(pictures, "pictures") X(relative, "relative") X(right, "right") X(select, "select")                          \
  X(setsymbol, "setsymbol") X(settext, "settext") X(shownumber, "shownumber") X(slidercolor, "slidercolor")      \
  X(symbol, "symbol") X(text, "text") X(textcolor, "textcolor") X(texton, "texton")                              \
  X(textoncolor, "textoncolor") X(three, "three") X(tostring, "tostring") X(transition, "transition")            \
  X(tribordercolor, "tribordercolor") X(tricolor, "tricolor") X(tricolor2, "tricolor2")                          \
  X(trioncolor, "trioncolor") X(two, "two") X(up, "up") X(visible, "visible")

#define KYVO_SYM_DECLARE(name, text) extern t_symbol *_kyvo_sym_##name;
KYVO_SYMS(KYVO_SYM_DECLARE)
#undef KYVO_SYM_DECLARE

/* parameter info codes read here */
enum {
  /* These numbers are passed to object_parameter_getinfo and compared with the type in a parameter
     notification, so they must keep their values; the gaps are deliberate to the extent that no
     code may be renumbered to close them. */
  KYVO_INFO_TYPE = 1,
  KYVO_INFO_SHORTNAME = 5,
  KYVO_INFO_MIN = 6,
  KYVO_INFO_MAX = 7,
  KYVO_INFO_INITIAL = 13,
  KYVO_INFO_UNITSTYLE = 15,
  KYVO_INFO_EXPONENT = 16,
  KYVO_INFO_STEPS = 17,
  KYVO_INFO_UNITS = 20,
  KYVO_INFO_FOCUS = 22,
  KYVO_INFO_VISIBILITY = 23,
  KYVO_INFO_AUTOMATIONSTATE = 25,
  KYVO_INFO_DIRTY = 27,
  KYVO_INFO_MIDITEXT = 28,
  KYVO_INFO_KEYTEXT = 29,
  KYVO_INFO_MACROTEXT = 30,
  KYVO_INFO_LEARNINGMODE = 31,
  KYVO_INFO_DEVICESTATE = 35
};

/* automation state bits */
enum { KYVO_AUTO_AUTOMATED = 1, KYVO_AUTO_ACTIVE = 2, KYVO_AUTO_HELD1 = 4, KYVO_AUTO_HELD2 = 8, KYVO_AUTO_MACRO = 16 };

/* host key codes */
enum {
  /* All are negative, so none can equal a character code. Key code and text character still travel
     as separate arguments. */
  KYVO_KEY_ESCAPE = -3,
  KYVO_KEY_RETURN = -4,
  KYVO_KEY_TAB = -5,
  KYVO_KEY_DELETE = -6,
  KYVO_KEY_BACKSPACE = -7,
  KYVO_KEY_UP = -9,
  KYVO_KEY_DOWN = -10,
  KYVO_KEY_LEFT = -11,
  KYVO_KEY_RIGHT = -12
};

/* State that each box embeds by value. kyvoutils_common_new fills in only the outlets, the queue
   element and, with a number, shownumber; the other fields keep what the box's record held. */
struct t_kyvoutils_common {
  /* Set while kyvoutils_output is sending, to refuse nested calls. */
  char outputting;
  char hasfocus;
  /* Zero stops ordinary output; a value can still be set and shown. */
  char active;
  /* Always go through kyvo_load and kyvo_store, as a plain access would race with the other
     thread. value and distance are stored one after the other, so a reader may briefly see a new
     value beside an old distance. */
  double value;    /* written on the main thread, read by the audio thread: relaxed atomic */
  /* The value's position in the range, which the raw outlet sends. */
  double distance; /* likewise */
  /* The value at the moment the device state went from 0 to 1, compared when it returns to 0. */
  double savedvalue;
  /* Nonzero limits keys to the arrows and changes how focus is granted. */
  char learning;
  /* A copy of the KYVO_AUTO bits, refreshed when the parameter notifies a change. */
  int32_t automationstate;
  /* Bit 0 set holds back ordinary output. */
  int32_t devicestate;
  /* Nonzero allows typing a number; kyvoutils_dsp_keyfilter refuses every key without it. */
  char shownumber;
  t_jrgba focusbordercolor;
  double automarkx, automarky;
  t_outlet *valueoutlet;
  t_outlet *rawoutlet;
  /* Null in a box without a number, which turns queued text updates into no-ops. */
  t_qelem *textqelem;
};

/* atomic_ref<double> needs a non-const reference, so the const is cast away; the load does not
   write. Relaxed order keeps each double whole but gives no order between two of them. */
inline double kyvo_load(const double &d) {
  return std::atomic_ref<double>(const_cast<double &>(d)).load(std::memory_order_relaxed);
}
inline void kyvo_store(double &d, double v) { std::atomic_ref<double>(d).store(v, std::memory_order_relaxed); }

/* Must run before any function here sends a message by symbol. */
void kyvoutils_symbols_init();
void kyvoutils_common_new(t_object *x, t_kyvoutils_common *common, long withnumber);
void kyvoutils_common_free(t_object *x, t_kyvoutils_common *common);
double kyvoutils_getvalue(t_object *x, t_kyvoutils_common *common);
void kyvoutils_redraw(t_object *x, t_kyvoutils_common *common);

long kyvoutils_getparaminfo_long(t_object *x, long type);
/* Returns 0, or -1 with both results set to 0. */
long kyvoutils_getminmax(t_object *x, double *minimum, double *maximum);
double kyvoutils_getinitial(t_object *x);
/* Returns 0, or -1 with the exponent set to 0. Callers must check, because 0 can also be a real
   exponent. */
long kyvoutils_getexponent(t_object *x, double *exponent);
/* Null when there is no name or it is not a symbol. */
t_symbol *kyvoutils_getshortname(t_object *x);
double kyvoutils_linear2normalized(t_object *x, double real);
double kyvoutils_normalized2real(t_object *x, double n);
double kyvoutils_get_temp_step(t_object *x);
/* the parameter's value: source 0 linear, 1 automation; form 0 normalised, 1 as is */
double kyvoutils_param_value(t_object *x, long source, long form);

/* The two setters update parameter and cache but neither queue the number nor send. A NaN input is
   ignored. */
void kyvoutils_do_setvalue(t_object *x, t_kyvoutils_common *common, double real, long notify);
void kyvoutils_do_setdistancevalue(t_object *x, t_kyvoutils_common *common, double n, long notify);
/* Sets with notification and refreshes the number when needed. Call kyvoutils_output afterwards to
   send the result. */
void kyvoutils_apply(t_object *x, t_kyvoutils_common *common, double real);
/* The same path as kyvoutils_apply, but with notify 0. */
void kyvoutils_apply_assign(t_object *x, t_kyvoutils_common *common, double real);
/* Takes a normalised position and queues the number each time, even if nothing changed. */
void kyvoutils_apply_distance(t_object *x, t_kyvoutils_common *common, double n);
void kyvoutils_output(t_object *x, t_kyvoutils_common *common, long force);
void kyvoutils_init_devicestate(t_object *x, t_kyvoutils_common *common);
/* Returns 1 if a step was applied, 0 if the value already stood at that end. Sending and redrawing
   are left to the caller. */
long kyvoutils_inc(t_object *x, t_kyvoutils_common *common);
long kyvoutils_dec(t_object *x, t_kyvoutils_common *common);
void kyvotutils_arrowskey(t_object *x, t_kyvoutils_common *common, long keycode);

/* box methods of a kyvo signal box; the record's common lies at the offset
   the box registered with kyvoutils_set_common_offset */
void kyvoutils_set_common_offset(long offset);
/* This and the other dsp methods find the record through the registered offset, so it must be set
   before a box receives messages. */
void kyvoutils_dsp_rawfloat(t_object *x, double n);
void kyvoutils_dsp_focusgained(t_object *x, t_object *view);
void kyvoutils_dsp_focuslost(t_object *x, t_object *view);
/* Returns 1 if the box used the key, otherwise 0. */
long kyvoutils_dsp_key(t_object *x, t_object *view, long keycode, long modifiers, long textcharacter);
/* Returns 1 to let a key into the text. Return, tab and escape end the edit and give 0. The codes
   are read but not changed, and either pointer may be null. */
long kyvoutils_dsp_keyfilter(t_object *x, t_object *view, long *keycode, long *modifiers, long *textcharacter);
/* Writes at most size bytes including the terminator. */
void kyvoutils_dsp_tostring(t_object *x, char *buffer, long size);
void kyvoutils_dsp_enter(t_object *x);
t_zek_err kyvoutils_dsp_focusbordercolor_setattr(t_object *x, void *attr, long ac, t_atom *av);
/* a colour attribute's setter: red first, green and blue 0 and alpha 1
   where the atoms stop short; no atoms change nothing */
void kyvoutils_color_from_atoms(t_jrgba &c, long ac, t_atom *av);
void kyvoutils_assist(t_object *x, void *b, long kind, long index, char *text);

long kyvoutils_notify(t_object *x, t_kyvoutils_common *common, t_symbol *name, t_symbol *message, void *sender,
                      void *data);
long kyvoutils_common_can_change_state(t_object *x, t_kyvoutils_common *common);

void kyvoutils_common_dirty(t_jgraphics *g, t_rect *rect, long dirty);
void kyvoutils_common_paintautomation(t_object *x, t_kyvoutils_common *common, t_jgraphics *g);
void kyvoutils_common_paintlearning(t_object *x, t_kyvoutils_common *common, t_jgraphics *g, t_rect *rect);
void kyvoutils_focus_corner(t_kyvoutils_common *common, t_jgraphics *g, t_rect *rect);

#endif
