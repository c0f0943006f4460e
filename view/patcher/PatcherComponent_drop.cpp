/* Drops on a patcher's view: files from other programs become messages
   to the patcher view, which asks its owner; drags made inside the
   program complete at the canvas point under the pointer, the drag first
   learning the screen point.  Main thread, in the toolkit's callbacks. */
#include "view/patcher/PatcherComponent.h"

namespace zek::view {

namespace {
t_symbol *S(const char *s) { return gensym(s); }
}  // namespace

bool PatcherComponent::sendPatcherviewFileDragMessage(t_symbol *message, const juce::StringArray &files, int x,
                                                      int y) {
  if (!patcherView) return false;
  long n = files.size(), count = 0;
  t_atom *atoms = nullptr;
  char alloc = 0;
  if (n && (atom_alloc_array(n, &count, &atoms, &alloc) != 0 || !atoms)) return false;
  for (long i = 0; i < n; i++) atom_setsym(atoms + i, gensym(files[(int)i].toRawUTF8()));
  /* the patcher view's handlers take the point by address */
  t_pt pt = {(double)x, (double)y};
  void *r = object_method(patcherView, message, &pt, (void *)(t_ptr_int)n, atoms);
  if (atoms) sysmem_freeptr(atoms);
  return r != nullptr;
}

namespace {
juce::Point<int> mouse_in(juce::Component *c) {
  return c->getLocalPoint(nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().toInt());
}
}  // namespace

bool PatcherComponent::isInterestedInFileDrag(const juce::StringArray &files) {
  juce::Point<int> p = mouse_in(this);
  return sendPatcherviewFileDragMessage(S("isinterestedinfiledrag"), files, p.x, p.y);
}

void PatcherComponent::fileDragEnter(const juce::StringArray &files, int x, int y) {
  sendPatcherviewFileDragMessage(S("dragenter"), files, x, y);
}

void PatcherComponent::fileDragMove(const juce::StringArray &files, int x, int y) {
  sendPatcherviewFileDragMessage(S("dragmove"), files, x, y);
}

void PatcherComponent::fileDragExit(const juce::StringArray &files) {
  juce::Point<int> p = mouse_in(this);
  sendPatcherviewFileDragMessage(S("dragexit"), files, p.x, p.y);
}

void PatcherComponent::filesDropped(const juce::StringArray &files, int x, int y) {
  juce::Component::SafePointer<PatcherComponent> watch(this);
  sendPatcherviewFileDragMessage(S("dropfiles"), files, x, y);
  if (watch) fileDragExit(files);
}

void PatcherComponent::itemDropped(const juce::String &description, juce::Component *source, int x, int y) {
  juce::Point<int> screen = localPointToGlobal(juce::Point<int>(x, y));
  double cx = 0, cy = 0;
  componentPositionToCanvas(this, x, y, cx, cy);
  if (t_object *drag = getDrag(description))
    object_method(drag, S("setglobalcoords"), (void *)(t_ptr_int)screen.x, (void *)(t_ptr_int)screen.y);
  DragRecipient::itemDropped(description, source, (int)cx, (int)cy);
}

}  // namespace zek::view
