/* The dialogs' entries in the tables of the layers under them: the
   reference pages for the kernel and the patcher, the clue window for the
   clue texts, the text dialog for the patcher,
   their class set-ups in the patcher's
   start-up (the clue window and the text editor, the palette's
   preferences, the documentation's classes, the queries on first need),
   and the colour picker for
   the tool windows' colour cells.  Filled while the
   host library loads. */
#include "dialogs/JColourSelector.h"
#include "dialogs/dialogs_private.h"
#include "kernel/objects/class_pending.h"
#include "kernel/objects/upcalls.h"
#include "patcher/patcher_upcalls.h"
#include "toolwindows/cells/ColourPickerCalls.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_ezquery.h"
#include "zek/zek_jdialog.h"
#include "zek/zek_jweb.h"
#include "zek/zek_refpage.h"

namespace {
using zek::dialogs::ColourSelectorWithSwatches;
using zek::dialogs::JColourSelector;

void setup_clue_editor() {
  jclue_initclass();
  jed_initclass();
}

/* the queries and their database, the web view, the documentation window */
void setup_documentation() {
  zek::class_pending_add(ezquery_initclass, {{"nobox", "sqlresult"},
                                             {"nobox", "sqlite"},
                                             {"nobox", "ezqueryrow"},
                                             {"nobox", "ezqueryresult"},
                                             {"box", "ezquery"}});
  zek::class_pending_add(jweb_initclass, {{"box", "jweb"}, {"nobox", "jweb_history"}});
  zek::class_pending_add(searchentry_initclass, {{"box", "searchentry"}});
  docwindow_initclass();
}

t_linklist *refpage_messages(t_class *c, t_object *x) {
  t_linklist *list = nullptr;
  object_refpage_messlist(c, x, c->c_messlist, c->c_messcount, &list, REFPAGE_NOEDITING | REFPAGE_VDR_KEEP);
  if (list) linklist_sort(list, object_refpage_messlist_sort);
  return list;
}

const bool s_filled = [] {
  zek::Upcalls &k = zek::g_upcalls;
  k.refpage_init = object_refpage_init;
  k.refpage_free = object_refpage_free;
  k.jed_new = jed_new;
  k.refpage_class_info = [](t_symbol *name) { object_refpage_get_class_info_fromclassname(name); };
  k.refpage_messages = refpage_messages;
  zek::PatcherUpcalls &p = zek::g_patcher_upcalls;
  p.setup_clue_editor = setup_clue_editor;
  p.setup_palette_preferences = objectpalette_definepreferences;
  p.setup_documentation = setup_documentation;
  p.setup_ezquery = ezquery_initclass;
  p.clue_changed = jclue_shownew;
  p.open_refpage = [](t_symbol *name) { object_refpage_objname2objname(name); };
  p.jdialog_showtext = jdialog_showtext;
  zek::ColourPickerCalls &u = zek::g_colour_picker;
  u.make = [](int flags, int edgeGap, int spaceGap) -> JColourSelector * {
    return new ColourSelectorWithSwatches(flags, edgeGap, spaceGap);
  };
  u.destroy = [](JColourSelector *p) { delete p; };
  u.set_colour = [](JColourSelector *p, const juce::Colour &c) { p->setCurrentColour(c); };
  u.get_colour = [](JColourSelector *p, juce::Colour *out) { *out = p->getCurrentColour(); };
  u.add_listener = [](JColourSelector *p, juce::ChangeListener *l) { p->addChangeListener(l); };
  u.remove_listener = [](JColourSelector *p, juce::ChangeListener *l) { p->removeChangeListener(l); };
  u.dispatch_pending = [](JColourSelector *p) { p->dispatchPendingMessages(); };
  u.show_at = [](JColourSelector *p, juce::Component *anchor) { p->showAt(anchor); };
  u.from_broadcaster = [](juce::ChangeBroadcaster *b) { return dynamic_cast<JColourSelector *>(b); };
  return true;
}();
}  // namespace
