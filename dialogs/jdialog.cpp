/* Modal text dialogs: jdialog_showtext in an alert window, and the box
   editor beside a box of a patcher view.  The text dialog keeps its last
   text in one process-wide string, never freed, into which the pointer it
   hands out points until the next call.  Main thread; both run a nested
   modal loop. */
#include "zek/zek_jdialog.h"

#include <cstring>

#include "view/window/ModalEditorWindow.h"
#include "graphics/desktop/jdesktop_internal.h"
#include "view/patcher/PatcherComponent.h"
#include "zek/zek.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jpatcher_api.h"
#include "graphics/text/utf8text.h"

namespace {
juce::String *s_kept;
}

extern "C" long jdialog_showtext(const char *prompt, const char *text, long, char **out) {
  if (!s_kept) s_kept = new juce::String();
  if (out) *out = nullptr;
  /* without a desktop, or off the message thread, nobody can answer */
  if (!zek::desktop_connected() || !juce::MessageManager::getInstance()->isThisTheMessageThread()) return 0;
  juce::AlertWindow w({}, zek::fromUTF8(prompt ? prompt : ""), juce::MessageBoxIconType::NoIcon);
  w.setWantsKeyboardFocus(false);
  w.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
  w.addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
  w.addTextEditor("dialtext", zek::fromUTF8(text ? text : ""), {}, false);
  long result = w.runModalLoop();
  if (result == 1) {
    *s_kept = w.getTextEditorContents("dialtext");
    if (out) *out = const_cast<char *>(s_kept->toRawUTF8());
  } else {
    result = 0;
  }
  return result;
}

extern "C" long jdialog_boxeditorwindow(t_object *box, t_object *view, const char *label, const char *text,
                                        long flags, char **out) {
  if (!box) return -1;
  if (!view) view = jpatcher_get_firstview(jbox_get_patcher(box));
  if (!view) return -1;
  juce::Component *pc = nullptr;
  object_method(view, gensym("patchercomponent"), &pc);
  auto *patcher = dynamic_cast<zek::view::PatcherComponent *>(pc);
  juce::Component *beside = patcher ? patcher->boxComponentFromBox(box) : nullptr;
  if (!beside || !zek::desktop_connected()) return -1;
  long result = -1;
  {
    zek::ModalEditorWindow w(beside, zek::fromUTF8(text ? text : ""), zek::fromUTF8(label ? label : ""),
                             (flags & 1) != 0);
    if (w.runModalLoop() == 1) {
      result = 0;
      if (out) {
        juce::String edited;
        w.getEditorText(edited);
        const char *utf8 = edited.toRawUTF8();
        size_t n = std::strlen(utf8);
        *out = (char *)sysmem_newptr((long)n + 1);
        if (*out) std::memcpy(*out, utf8, n + 1);
      }
    }
  }
  return result;
}
