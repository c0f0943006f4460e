/* The plug-in's copy of the common-symbol table pointer.  Each bundle links
   its own, filled through the published table call. */
#include "plugins/common/ext_common.h"

namespace ext {

t_common_symbols_slot *common_symbols = nullptr;

t_common_symbols_slot *common_symbols_init() {
  common_symbols = common_symbols_gettable();
  return common_symbols;
}

}  // namespace ext
