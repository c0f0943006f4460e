/* Private: the MIDI Setup controller and its viewer box, for tests. */
#ifndef ZEK_TOOLWINDOWS_MIDISETUP_JMIDISETUP_PRIVATE_H
#define ZEK_TOOLWINDOWS_MIDISETUP_JMIDISETUP_PRIVATE_H

#include "zek/zek_midisetup.h"

t_object *midisetup_instance(void);
t_object *midisetup_viewer(void);
t_object *midisetup_patcher(void);
struct _jdataview *midisetup_dataview(void);

#endif
