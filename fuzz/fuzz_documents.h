/* What an input opens as a user's document stays open (a patcher the
   loader made, a text editor window on a file that is no patcher): the
   loading targets close it again after each input, so that nothing piles
   up from one input to the next and every input starts alike. */
#ifndef ZEK_FUZZ_DOCUMENTS_H
#define ZEK_FUZZ_DOCUMENTS_H

#include <juce_events/juce_events.h>

#include <unordered_set>

#include "dialogs/dialogs_private.h"
#include "patcher/records/jpatcher_record.h"
#include "zek/zek.h"

class ZekFuzzDocuments {
 public:
  ZekFuzzDocuments() : editors_(jed_livecount()) {
    for (t_jpatcher *p : zek_patcher::all_patchers()) before_.insert(p);
  }
  ~ZekFuzzDocuments() {
    /* editors first: one may hold a patcher */
    while (jed_livecount() > editors_ && jed_last()) object_free(jed_last());
    for (t_jpatcher *p = opened(); p; p = opened()) object_free((t_object *)p);
    /* what the closed windows still had posted to the toolkit is
       delivered (to nobody) as the main loop would */
    if (auto *mm = juce::MessageManager::getInstanceWithoutCreating()) mm->runDispatchLoopUntil(0);
  }

 private:
  /* a top-level patcher made since, still alive (freeing one frees its
     subpatchers, so the list is taken again each time) */
  t_jpatcher *opened() const {
    for (t_jpatcher *p : zek_patcher::all_patchers())
      if (!before_.count(p) && !jpatcher_get_parentpatcher((t_object *)p)) return p;
    return nullptr;
  }
  std::unordered_set<t_jpatcher *> before_;
  long editors_;
};

#endif
