/* Receiving drags made inside the program: each toolkit callback becomes
   a message to the receiver; while the drag moves the clue window names
   what a drop would do.  Main thread. */
#include "view/DragRecipient.h"

#include <string>

#include "patcher/editing/jdrag_record.h"
#include "view/ViewTooltips.h"
#include "zek/zek_dialogs.h"

namespace zek::view {

namespace {

// Turns the toolkit's drag callbacks into messages to a receiver object. Each callback unpacks the
// source details and passes the description text to the matching step, which calls getDrag first;
// that call finds the drag and also sets receiver and reference for the message that follows. The
// interest query empties the drag's action list before asking the receiver, and dragMove later
// reads that list to choose the clue text. If getDrag returns null, the step ends without sending
// anything.
t_symbol *S(const char *s) { return gensym(s); }

juce::String text_of(const juce::var &description) { return description.toString(); }

/* the first item's role and the receiver's class, as the clue names them */
std::string clue_title(t_object *drag, t_object *receiver) {
  // "item" stands when the first object has no role or its role is not a usable symbol.
  std::string role = "item";
  if (t_object *o = jdrag_getobject(drag, 0)) {
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(o, S("dragrole"), &ac, &av);
    if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) && *atom_getsym(av)->s_name)
      role = atom_getsym(av)->s_name;
    // The attribute call allocated the atoms because av went in null, so they are released here.
    if (av) sysmem_freeptr(av);
  }
  t_symbol *cls = object_classname(receiver);
  // A newobj box is named after the object inside it, if it has one, so the clue reads for
  // instance "Drag item to patcher" and not an internal class name.
  if (cls == S("jpatcher")) cls = S("patcher");
  else if (cls == S("newobj"))
    if (t_object *inner = jbox_get_object(receiver)) cls = object_classname(inner);
  return "Drag " + role + " to " + std::string(cls ? cls->s_name : "");
}

}  // namespace

// The receiver is looked up once and then kept, while the reference is fetched afresh on every
// call.
t_object *DragRecipient::getDrag(const juce::String &description) {
  if (!receiver) receiver = getDragReceiver();
  if (!receiver) return nullptr;
  reference = getDragReference();
  return jdrag_fromstring(description.toRawUTF8());
}

bool DragRecipient::isInterested(const juce::String &description) {
  t_object *drag = getDrag(description);
  if (!drag || !zgetfn(receiver, S("acceptsdrag"))) return false;
  // Cleared before each query so that actions from an earlier one can't pile up or show in the
  // clue.
  jdrag_clearactions(drag);
  return object_method(receiver, S("acceptsdrag"), drag, reference) != nullptr;
}

void DragRecipient::dragEnter(const juce::String &description, juce::Component *source, int x, int y) {
  if (t_object *drag = getDrag(description))
    object_method(receiver, S("dragenter"), drag, reference, source, (void *)(t_ptr_int)x, (void *)(t_ptr_int)y);
}

void DragRecipient::dragMove(const juce::String &description, juce::Component *source, int x, int y) {
  t_object *drag = getDrag(description);
  if (!drag) return;
  auto *d = (t_jdrag *)drag;
  long n = linklist_getsize(d->actions);
  // With no actions there is nothing a drop could do, so neither the message nor the clue is sent.
  if (!n) return;
  object_method(receiver, S("dragmove"), drag, reference, source, (void *)(t_ptr_int)x, (void *)(t_ptr_int)y);
  std::string text;
  auto description_of = [&](long i) {
    auto *a = (t_dropaction *)linklist_getindex(d->actions, i);
    return std::string(a && a->description ? a->description : "");
  };
  // Without Alt the clue describes action 0. With Alt and two actions it describes action 1, the
  // alternative; with three it says that a menu will appear.
  if (zek::drag::currentModifiers() & eAltKey)
    text = n == 2 ? description_of(1) : "Multiple actions possible, menu will appear when item dropped";
  else
    text = description_of(0);
  jclue_writetext(0, clue_title(drag, receiver).c_str(), text.c_str());
}

void DragRecipient::dragExit(const juce::String &description, juce::Component *source) {
  t_object *drag = getDrag(description);
  if (!drag) return;
  object_method(receiver, S("dragexit"), drag, reference, source);
  jclue_writetext(0, "", "");
}

void DragRecipient::itemDropped(const juce::String &description, juce::Component *source, int x, int y) {
  t_object *drag = getDrag(description);
  if (!drag) return;
  // The screen position is stored in the drag before dragdrop goes out, so the receiver can
  // already read it while handling the drop.
  if (recipientComponent) {
    juce::Point<int> s = recipientComponent->localPointToGlobal(juce::Point<int>(x, y));
    jdrag_setglobalcoords(drag, s.x, s.y);
  }
  sendDragDrop(drag, source, x, y);
}

void DragRecipient::sendDragDrop(t_object *drag, juce::Component *source, int x, int y) {
  object_method(receiver, S("dragdrop"), drag, reference, source, (void *)(t_ptr_int)x, (void *)(t_ptr_int)y);
}

bool DragRecipient::isInterestedInDragSource(const SourceDetails &d) { return isInterested(text_of(d.description)); }
void DragRecipient::itemDragEnter(const SourceDetails &d) {
  // sourceComponent is a weak reference, so the source passed on is null if that component has
  // been deleted during the drag.
  dragEnter(text_of(d.description), d.sourceComponent.get(), d.localPosition.x, d.localPosition.y);
}
void DragRecipient::itemDragMove(const SourceDetails &d) {
  dragMove(text_of(d.description), d.sourceComponent.get(), d.localPosition.x, d.localPosition.y);
}
void DragRecipient::itemDragExit(const SourceDetails &d) { dragExit(text_of(d.description), d.sourceComponent.get()); }
void DragRecipient::itemDropped(const SourceDetails &d) {
  itemDropped(text_of(d.description), d.sourceComponent.get(), d.localPosition.x, d.localPosition.y);
}

}  // namespace zek::view
