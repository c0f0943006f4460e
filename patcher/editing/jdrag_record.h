/* Private: the drag object's record, for the receivers and the tests.
   The lists own their elements.  Main thread. */
#ifndef ZEK_PATCHER_EDITING_JDRAG_RECORD_H
#define ZEK_PATCHER_EDITING_JDRAG_RECORD_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_jdrag.h"

namespace juce {
class Component;
}

struct t_dragitem {
  t_object ob;
  t_object *object;   /* answers "getname"; may have a "dragrole" attribute */
  t_object *callback; /* gives the component showing the object, or null */
};

struct t_dropaction {
  t_object ob;
  t_object *drag;
  char *description; /* a copy, freed with the action */
  t_symbol *message;
  t_object *receiver;
  void *data;
};

struct t_jdrag {
  t_object ob;
  t_linklist *items;
  t_linklist *actions;
  juce::Component *sourceComponent;
  long screenX, screenY;
  long dropX, dropY;
  long dropping;
  t_object *boxLocation;
  uint64_t id; /* the registry's key, the text form */
};

enum { JDRAG_ITEMSTRING_SIZE = 2048 };

namespace zek::drag {
/* stand-ins for the tests: the modifier state a drop sees (-1: the real
   one) and the answer of the drop menu, given the item texts */
void setTestModifiers(long mods);
/* the real-time modifiers, or the tests' stand-in */
long currentModifiers();
void setTestMenuAnswer(std::function<long(const std::vector<std::string> &)> answer);
/* the actions' descriptions, in order */
std::vector<std::string> descriptions(t_object *drag);
}  // namespace zek::drag

#endif
