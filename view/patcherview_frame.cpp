/* The view's frame and find bar: the frame comes with a real document
   window; the find messages relay to the frame's find bar.  Every view is
   locked, so a search never finds anything.  This edition does not save
   patchers: "rawsave" takes every save and says so.  Main thread. */
#include "view/patcherview_frame.h"

#include "view/window/PatcherFrameComponent.h"
#include "view/window/jwind_record.h"

namespace zek::view {

namespace {

t_symbol *S(const char *s) { return gensym(s); }

juce::Component *find_of(t_patcherview *x) {
  PatcherFrameComponent *f = frame_of(x);
  return f ? f->getFindComponent() : nullptr;
}

bool owner_has(t_patcherview *x, const char *name) { return x->owner && zgetfn(x->owner, S(name)) != nullptr; }

void search_later(t_patcherview *, t_symbol *, short, t_atom *) {
  /* a locked view has nothing to search */
}

void m_schedulefind(t_patcherview *x) { defer_low(x, (method)search_later, nullptr, 0, nullptr); }
long m_nothing(t_patcherview *) { return 0; }
long m_one(t_patcherview *) { return 1; }

void m_finddone(t_patcherview *x) {
  if (PatcherFrameComponent *f = frame_of(x)) f->setFindVisible(false, false);
}

/* A locked view searches nothing itself: the find goes to the object in
   its "findmaster" (a web view box), which becomes the bar's master when
   it takes it; without one the bar stays hidden. */
void m_rawfind(t_patcherview *x, t_symbol *, long, t_atom *) {
  PatcherFrameComponent *f = frame_of(x);
  t_object *master = x->findmaster;
  if (!f || !f->getFindComponent() || !master || !object_valid(master) || !zgetfn(master, S("showfind"))) return;
  long take = 0;
  object_method(master, S("showfind"), master, &take);
  if (!take) return;
  f->setFindMaster(master);
  f->setFindVisible(true, false);
}

void m_getfindtext(t_patcherview *x, char **out) {
  juce::Component *c = find_of(x);
  if (!c || !out) return;
  *out = findBarOps().getText(c);
}

void m_setfindtext(t_patcherview *x, char *text) {
  if (juce::Component *c = find_of(x)) findBarOps().setText(c, text ? text : "");
}

unsigned long m_getfindflags(t_patcherview *x, unsigned long *out) {
  juce::Component *c = find_of(x);
  if (!c || !out) return 0;
  *out = findBarOps().getFlags(c);
  return *out;
}

void m_setfindflags(t_patcherview *x, unsigned long flags) {
  if (juce::Component *c = find_of(x)) findBarOps().setFlags(c, flags);
}

void m_result1(t_patcherview *x, char *text) {
  if (juce::Component *c = find_of(x)) findBarOps().setResultText(c, 1, text ? text : "");
}
void m_result2(t_patcherview *x, char *text) {
  if (juce::Component *c = find_of(x)) findBarOps().setResultText(c, 2, text ? text : "");
}
void m_setfindenablement(t_patcherview *x, long n) {
  if (juce::Component *c = find_of(x)) findBarOps().setEnablement(c, n != 0);
}

void m_invalidatetoolbar(t_patcherview *x) {
  if (PatcherFrameComponent *f = frame_of(x)) f->invalidateToolbar();
}

const char *const kNoSave = "patcher: saving is not part of this edition";

/* answered for the owner when it saves itself, else refused: a save that
   wrote nothing must not report success */
long m_rawsave(t_patcherview *x, long *out) {
  if (owner_has(x, "rawsave")) {
    if (out) *out = 1;
    return (long)(t_ptr_int)object_method(x->owner, S("rawsave"), out);
  }
  if (out) *out = 1;
  error("%s", kNoSave);
  return -1;
}

long m_saveto(t_patcherview *x, char *name, long path, long flag) {
  if (owner_has(x, "saveto"))
    return (long)(t_ptr_int)object_method(x->owner, S("saveto"), name, (void *)(t_ptr_int)path,
                                          (void *)(t_ptr_int)flag);
  error("%s", kNoSave);
  return -1;
}

}  // namespace

PatcherFrameComponent *frame_of(t_patcherview *x) { return x ? (PatcherFrameComponent *)x->frame : nullptr; }

void patcherview_makeframe(t_patcherview *x, t_symbol *windowclass) {
  if (x->frame || !x->component) return;
  if (windowclass != S("jwind") && windowclass != S("kyvowind")) return;
  /* only a real document window shows a frame */
  if (windowclass == S("jwind") && !jwind_cast(x->window)) return;
  if (windowclass == S("kyvowind") && !x->window) return;
  x->frame = new PatcherFrameComponent((t_object *)x);
}

void patcherview_freeframe(t_patcherview *x) {
  delete frame_of(x);
  x->frame = nullptr;
}

void patcherview_addframemethods(t_class *c) {
#define M_(f) ((method)(f))
  for (const char *n : {"updatefind", "findtextchanged", "findreturnkeypressed"})
    class_addmethod(c, M_(m_schedulefind), n, ATOM_UNTYPED, 0);
  for (const char *n : {"executefind", "findnextclicked", "findprevclicked", "findselectallclicked",
                        "findresults1clicked", "findresults2clicked"})
    class_addmethod(c, M_(m_nothing), n, ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_finddone), "finddoneclicked", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_rawfind), "rawfind", ATOM_VARIABLE, 0);
  class_addmethod(c, M_(m_one), "find_enableselectall", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_getfindtext), "getfindtext", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_setfindtext), "setfindtext", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_getfindflags), "getfindflags", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_setfindflags), "setfindflags", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_result1), "setfindresult1text", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_result2), "setfindresult2text", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_setfindenablement), "setfindenablement", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_invalidatetoolbar), "invalidatetoolbar", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_rawsave), "rawsave", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(m_saveto), "saveto", ATOM_UNTYPED, 0);
#undef M_
}

}  // namespace zek::view
