/* zekruntime: starts the kernel and opens the patcher documents named on
   the command line.  Until the application shell's loader exists, the
   program loads each document itself: it reads the JSON file, makes the
   patcher from it (boxes, then cords), and sends the queued patchers
   their loadbang once the load is complete. */
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "builtins/midi/drivers/loopback.h"
#include "zek/zek.h"

namespace {

t_object *load_document(const char *name) {
  t_dictionary *d = nullptr;
  /* a name from the command line is the shell's working folder's, not
     the default folder's */
  char full[PATH_MAX];
  if (!realpath(name, full) || dictionary_read(full, 0, &d) != 0 || !d) {
    error("%s: can't open", name);
    return nullptr;
  }
  t_object *inner = nullptr;
  t_dictionary *p = d;
  if (dictionary_getdictionary(d, gensym("patcher"), &inner) == 0 && inner) p = (t_dictionary *)inner;
  loadbang_clearqueue();
  t_atom a;
  atom_setobj(&a, p);
  t_object *patcher = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a);
  object_free(d);
  if (!patcher) {
    error("%s: can't load", name);
    loadbang_clearqueue();
    return nullptr;
  }
  loadbang_dequeue();
  return patcher;
}

}  // namespace

int main(int argc, char **argv) {
  zek_kernel_init();
  /* until preferences exist, the program enables the loopback driver
     itself: two ports each way, output echoed back as input */
  loopback_configure(2, 1);
  sched_midiinit();
  if (t_object *sm = gensym("#SM")->s_thing) typedmess(sm, gensym("autosetup"), 0, nullptr);
  post("zekruntime: kernel started");
  t_common_symbols_slot *table = common_symbols_gettable();
  post("zekruntime: common-symbol table version %ld, %d symbols", (long)table[0].version,
       COMMON_SYMBOLS_COUNT);
  int rc = 0;
  std::vector<t_object *> patchers;
  for (int i = 1; i < argc; i++) {
    if (t_object *p = load_document(argv[i])) patchers.push_back(p);
    else rc = 1;
  }
  /* one scheduler poll: MIDI sent while loading reaches the MIDI boxes */
  sched_poll();
  for (size_t i = patchers.size(); i-- > 0;) object_free(patchers[i]);
  sysmidi_stop();
  return rc;
}
