/* Helpers the tool-window modules share. */
#include "dialogs/dialogs_private.h"

// Reuses the caller's array when it already holds n atoms, else allocates one; the count is
// written on success.
extern "C" t_zek_err dialogs_outatoms(long n, long *ac, t_atom **av) {
  if (!ac || !av) return -1;
  if (!*av || *ac < n) {
    *av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
    if (!*av) return -1;
  }
  *ac = n;
  return 0;
}
