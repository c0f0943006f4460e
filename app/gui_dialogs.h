/* The on-screen dialogs of a run with a display: the toolkit's file
   chooser behind the file dialogs and an alert window behind the alerts.
   Headless, neither is installed and both keep their headless answers.
   Main thread. */
#ifndef ZEK_APP_GUI_DIALOGS_H
#define ZEK_APP_GUI_DIALOGS_H

namespace zek {
/* installs both; does nothing without a display or when done before */
void gui_dialogs_install();
}  // namespace zek

#endif
