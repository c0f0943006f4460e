/* The outside "workspace" object: "revealinfinder" (path id, file name)
   shows the file in the desktop's file manager; without a desktop it
   posts one line naming the file.  Main thread. */
#ifndef ZEK_TOOLWINDOWS_WORKSPACE_H
#define ZEK_TOOLWINDOWS_WORKSPACE_H

void workspace_initclass(void);

#endif
