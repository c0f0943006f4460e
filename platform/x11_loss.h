/* A display connection whose server goes away must not end the process
   from whichever thread noticed it: Xlib would call exit() there while the
   main thread runs on, and the process could then neither finish nor
   answer a signal.  Each connection we hold is marked here; its loss is
   recorded and handed to the program, which quits as it does at a hang-up
   signal.  Any thread. */
#ifndef ZEK_PLATFORM_X11_LOSS_H
#define ZEK_PLATFORM_X11_LOSS_H

namespace zek::platform {

/* display: an Xlib Display, or null (nothing happens). */
void x11_outlive_loss(void *display);
/* The same for the toolkit's own connection (opened when absent). */
void x11_outlive_toolkit_loss();
/* Whether a marked connection has been lost. */
bool x11_display_lost();
/* Called once, on the thread that noticed, at the first loss (null: none). */
void x11_set_losthook(void (*hook)(void));

}  // namespace zek::platform

#endif
