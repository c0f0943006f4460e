/* Our own font chooser, in place of a system font panel: families from
   the toolkit (fontconfig), size, bold, italic and a colour from the
   picker.  Choices go to the application object's "fontpanelfont*"
   attributes; the service shows the targets' font, or none when they
   differ.  Without a display the chooser keeps its state but shows no
   window.  Main thread. */
#ifndef ZEK_DIALOGS_FONTCHOOSER_H
#define ZEK_DIALOGS_FONTCHOOSER_H

#include "zek/zek_geometry.h"

namespace zek::dialogs {

void fontchooser_show(bool show);
bool fontchooser_isvisible();
/* null name: nothing selected */
void fontchooser_showselection(const char *name, double size, long face, const t_jrgba *colour);
/* what the chooser shows now ("" when nothing) */
const char *fontchooser_shownname();
/* a choice, as the user makes it in the window; null or negative parts
   are left out */
void fontchooser_choose(const char *name, double size, long face, const t_jrgba *colour);

}  // namespace zek::dialogs

#endif
