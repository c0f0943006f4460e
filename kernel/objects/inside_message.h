/* Private: whether this thread is inside a message, a send through an
   outlet or the evaluation of a message list being on its stack.  What
   would free objects wholesale (quitting closes every window) waits until
   it is not, so that no method returns into a freed object. */
#ifndef ZEK_KERNEL_OBJECTS_INSIDE_MESSAGE_H
#define ZEK_KERNEL_OBJECTS_INSIDE_MESSAGE_H

#include <cstdint>

namespace zek {

/* sends through outlets now in progress on this thread */
int32_t send_depth();
/* message-list evaluations now in progress on this thread */
int32_t eval_depth();
inline bool inside_message() { return send_depth() > 0 || eval_depth() > 0; }

}  // namespace zek

#endif
