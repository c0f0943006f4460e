/* A text box for the editing tests: it logs what the editor tells it
   ("settext", "enter", "textchangedfrommenu") into the view tests' log and
   is its own completion source, answering from names(). */
#ifndef ZEK_TESTS_VIEW_TEXTBOX_FIXTURE_H
#define ZEK_TESTS_VIEW_TEXTBOX_FIXTURE_H

#include <cstring>
#include <vector>

#include "tests/support/box_fixture.h"
#include "tests/view/view_fixture.h"
#include "view/box/textfield.h"

namespace viewtest {

/* a text box that logs what the editor tells it; its completion source
   answers from a list */
inline std::vector<const char *> &names() {
  static std::vector<const char *> n;
  return n;
}
inline void tb_settext(t_object *x, const char *text) {
  log().push_back(std::string("settext ") + text);
  textfield_settext((t_textfield *)jbox_get_textfield(x), text);
}
inline void tb_enter(t_object *) { log().push_back("enter"); }
inline void tb_frommenu(t_object *) { log().push_back("textchangedfrommenu"); }
inline void tb_autocompletion(t_object *x, t_object **out) { *out = x; }
inline void tb_query(t_object *, const char *text, long *count, t_symbol ***list) {
  *count = 0;
  std::vector<t_symbol *> found;
  for (const char *n : names())
    if (strncmp(n, text, strlen(text)) == 0) found.push_back(gensym(n));
  if (found.empty()) return;
  *list = (t_symbol **)sysmem_newptrclear((long)(found.size() * sizeof(t_symbol *)));
  for (size_t i = 0; i < found.size(); i++) (*list)[i] = found[i];
  *count = (long)found.size();
}
inline void tb_class() {
  static bool done = false;
  if (done) return;
  done = true;
  t_class *c = testbox_class("tftextbox", JBOX_TEXTFIELD);
  class_addmethod(c, (method)tb_settext, "settext", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)tb_enter, "enter", 0);
  class_addmethod(c, (method)tb_frommenu, "textchangedfrommenu", 0);
  class_addmethod(c, (method)tb_autocompletion, "autocompletion", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)tb_query, "autocompletion_query", ATOM_UNTYPED, 0);
}/* a character typed into a component (here, before X11 takes the name) */
inline bool press(juce::Component *c, char ch) { return c->keyPressed(juce::KeyPress(ch, 0, (juce::juce_wchar)ch)); }

}  // namespace viewtest

#endif
