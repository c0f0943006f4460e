/* wordkey: the record, shared with its tests.  Messages may change it on
   the scheduler thread (they only set fields and ask for a redraw); paint
   and the mouse read and write it on the main thread. */
#ifndef ZEK_PLUGINS_WORDKEY_WORDKEY_H
#define ZEK_PLUGINS_WORDKEY_WORDKEY_H

#include "zek/zek.h"

namespace wordkey {

enum {
  WORDKEY_BOXCLASSFLAGS = 0x42000,
  WORDKEY_BOXFLAGS = 0x4D,
  WORDKEY_TEXTBUF = 512,
  WORDKEY_LOCALATOMS = 512,
  /* the host tokenizer writes tokens of up to this many bytes */
  WORDKEY_TOKENBUF = 32768
};

struct t_jwordkey {
  t_jbox box;
  t_atom_long active;
  t_clock *blinkclock;
  t_atom_long blinktime;
  t_atom_long mode;
  t_atom_long outputmode;
  t_atom_long state;
  t_symbol *text;
  t_symbol *texton;
  long textlen[2];
  char textbuf[WORDKEY_TEXTBUF];
  double buttonrect[4];
  double spacing_x, spacing_y;
  double rounded;
  t_atom_long border;
  t_atom_long fontlink;
  long hover;
  long lit;
  t_atom_long truncate;
  long downinside;
  long mouseover;
  t_atom_long align;
  t_atom_long tosymbol;
  t_jrgba bgcolor, textcolor, bgovercolor, textovercolor, bgoncolor, textoncolor, bgoveroncolor, textoveroncolor,
      bordercolor, borderoncolor;
  t_symbol *annotation_name;
  t_atom_long underline;
  t_outlet *out0, *out1, *out2;
  /* redraws asked for off the main thread (the scheduler's messages and
     blink tick) wait here for it, so only the main thread marks the box */
  t_qelem *redrawqelem;
};

}  // namespace wordkey

#endif
