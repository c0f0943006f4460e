/* Private: the record decoder of binary message files, shared by the
   readers and their fuzz target. */
#ifndef ZEK_FILES_MSGFILE_PRIVATE_H
#define ZEK_FILES_MSGFILE_PRIVATE_H

#include <vector>

#include "zek/zek.h"

/* Reads every record after the version word; macroman: symbol text that
   is not UTF-8 is taken as Mac Roman; quiet: no messages.  False when the
   array cannot grow. */
bool bf_decode(t_toolfile *in, bool macroman, bool quiet, std::vector<t_atom> *atoms);

#endif
