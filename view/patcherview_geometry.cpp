/* The view's canvas messages: coordinate conversions, scrolling, the drop
   frame, and snapshots of the patcher and of one box as image surfaces
   (new, owned by the caller), written to PNG by "doexportimage".  A
   snapshot leaves zoom, scroll position and selection as they were.
   Main thread. */
#include <cmath>

#include "graphics/drawing/jgraphics_internal.h"
#include "view/box/BoxComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "view/patcherview_record.h"
#include "zek/zek_jgraphics_image.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_path.h"
#include "zek/zek_preferences.h"
#include "graphics/text/utf8text.h"

using zek::view::PatcherComponent;

namespace {

/* the drawing layer's cap on an image side */
constexpr double MAX_SNAPSHOT_SIDE = 16384;

t_symbol *S(const char *s) { return gensym(s); }

/* Puts zoom and scroll back however the snapshot ends. */
struct KeepZoomAndScroll {
  PatcherComponent *pc;
  double zoom;
  int vx, vy;
  explicit KeepZoomAndScroll(PatcherComponent *c) : pc(c), zoom(c->getZoomFactor()) {
    vx = c->getViewport()->getViewPositionX();
    vy = c->getViewport()->getViewPositionY();
  }
  // Zoom goes back before the scroll position: vx and vy were read at the old zoom, and the
  // viewport limits a position to the size its content has at that moment.
  ~KeepZoomAndScroll() {
    if (pc->getZoomFactor() != zoom) pc->ZoomTo(zoom);
    pc->getViewport()->setViewPosition(vx, vy);
  }
};

// An invalid picture becomes a null surface, which callers take as failure. The juce::Image made
// here is a counted handle to the same pixels, not a second copy of them.
t_jsurface *surface_of(const juce::Image &im) {
  return im.isValid() ? jgraphics_image_surface_create_from_juce(new juce::Image(im)) : nullptr;
}

// Takes a snapshot of r, or of the whole view when r is null or has no area. Each failure answers
// null. A given rectangle is measured before anything changes: 5000 wide at zoom 4 would be 20000
// pixels and is refused, at zoom 2 it is 10000 and passes.
t_jsurface *dogetimage(t_patcherview *x, t_rect *r, double zoom) {
  if (!x || !x->component) return nullptr;
  // The isfinite test is needed for NaN, which would pass the comparison with 0.
  if (!std::isfinite(zoom) || zoom <= 0) {
    object_error((t_object *)x, "getzoomedimage: %g is not a zoom factor above 0", zoom);
    return nullptr;
  }
  PatcherComponent *pc = x->component;
  if (r && r->width > 0 && r->height > 0 &&
      (r->width * zoom > MAX_SNAPSHOT_SIDE || r->height * zoom > MAX_SNAPSHOT_SIDE)) {
    object_error((t_object *)x, "getzoomedimage: %g x %g at zoom %g is over %g pixels a side", r->width, r->height,
                 zoom, MAX_SNAPSHOT_SIDE);
    return nullptr;
  }
  // Must be made before ZoomTo, since it records the current state; from here on each return, the
  // refusal below included, restores it.
  KeepZoomAndScroll keep(pc);
  if (zoom != pc->getZoomFactor()) pc->ZoomTo(zoom);
  // The whole view can only be measured after zooming, because the content component's size is
  // read at the zoom in force.
  if (!(r && r->width > 0 && r->height > 0)) {
    juce::Component *c = pc->getPatcherContentComponent();
    if (c->getWidth() > MAX_SNAPSHOT_SIDE || c->getHeight() > MAX_SNAPSHOT_SIDE) {
      object_error((t_object *)x, "getzoomedimage: the view at zoom %g is over %g pixels a side", zoom,
                   MAX_SNAPSHOT_SIDE);
      return nullptr;
    }
  }
  return surface_of(pc->createPatcherSnapshot(r));
}

// Taken at zoom 1 whatever zoom the view is showing.
void *m_getimage(t_patcherview *x, t_rect *r) { return dogetimage(x, r, 1.0); }
void *m_getzoomedimage(t_patcherview *x, t_rect *r, double zoom) { return dogetimage(x, r, zoom); }

// Draws one box at four times its size. Only the width and height of r are used; the position is
// the box's own, found through its component. A box without a component in this view gives null,
// with the zoom put back by keep.
void *m_getboximage(t_patcherview *x, t_object *box, t_rect *r) {
  if (!x || !x->component || !r) return nullptr;
  PatcherComponent *pc = x->component;
  KeepZoomAndScroll keep(pc);
  pc->ZoomTo(4);
  juce::Component *c = pc->boxComponentFromBox(box);
  if (!c) return nullptr;
  // The snapshot starts inside the component's margin, scaled like the rest. An r of 50 by 20
  // gives 200 by 80 pixels; fractions are cut off, so a width of 10.3 gives 41.
  int m = (int)(zek::view::BoxComponent::getMargin() * 4);
  juce::Rectangle<int> area(m, m, (int)(r->width * 4), (int)(r->height * 4));
  long count = 0;
  t_atom *saved = nullptr;
  // The selection is emptied so that the box is drawn unselected. The saved atoms belong to this
  // function and are freed only after the selection has been set from them. An empty area still
  // passes through the restore and ends as a null surface.
  pc->getSelectedBoxes(&count, &saved);
  pc->setSelectedBoxes(0, nullptr);
  juce::Image im = area.isEmpty() ? juce::Image() : c->createComponentSnapshot(area, true);
  pc->setSelectedBoxes(count, saved);
  if (saved) sysmem_freeptr(saved);
  return surface_of(im);
}

// Without a component the outputs are left untouched, so a caller should set them beforehand.
void m_screentocanvas(t_patcherview *x, long sx, long sy, double *cx, double *cy) {
  if (!x->component) return;
  double a, b;
  x->component->screenToCanvas((int)sx, (int)sy, a, b);
  if (cx) *cx = a;
  if (cy) *cy = b;
}

void m_canvastoscreen(t_patcherview *x, double cx, double cy, long *sx, long *sy) {
  if (!x->component) return;
  int a, b;
  x->component->canvasToScreen(cx, cy, a, b);
  if (sx) *sx = a;
  if (sy) *sy = b;
}

void m_scrollto(t_patcherview *x, t_pt *p, long animate) {
  if (p && x->component) x->component->scrollViewportTo(p, animate != 0);
}
void m_scrollviewtoshow(t_patcherview *x, t_rect *r, long animate) {
  if (r && x->component) x->component->scrollViewportToShow(r, animate != 0);
}
// With nothing selected the view stays where it is; scrolling to the zeroed span would move it to
// the origin.
void m_scrollselectedobjectsintoview(t_patcherview *x, long animate) {
  if (!x->component || !x->patcher) return;
  long count = 0;
  t_atom *av = nullptr;
  x->component->getSelectedBoxes(&count, &av);
  t_rect span = {0, 0, 0, 0};
  if (count > 0) jpatcher_boxspan((t_jpatcher *)x->patcher, (t_object *)x, count, av, &span);
  if (av) sysmem_freeptr(av);
  if (count > 0) x->component->scrollViewportToShow(&span, animate != 0);
}
void m_dragactive(t_patcherview *x, long flag) {
  if (x->component) x->component->setDragAndDropActive(flag != 0);
}

// Exports the given rectangle, else the span of the selected boxes, else the whole view, at the
// view's current zoom. Answers 0 when the file was written and -1 otherwise, with an error posted
// except when the view has no component.
t_zek_err m_doexportimage(t_patcherview *x, t_symbol *file, long dpi, double rx, double ry, double rw, double rh) {
  if (!x->component) return -1;
  if (!file || !file->s_name[0]) {
    object_error((t_object *)x, "doexportimage: no file name");
    return -1;
  }
  // The resolution goes only to the PNG writer; the number of pixels comes from the rectangle and
  // the zoom.
  if (dpi <= 0) dpi = preferences_getlong("export_dpi");
  t_rect r = {rx, ry, rw, rh};
  if (!(rw > 0 && rh > 0)) {
    long count = 0;
    t_atom *av = nullptr;
    x->component->getSelectedBoxes(&count, &av);
    // An empty rectangle is what makes dogetimage take the whole view, so it must be cleared when
    // no selection fills it.
    r = {0, 0, 0, 0};
    if (count > 0 && x->patcher) jpatcher_boxspan((t_jpatcher *)x->patcher, (t_object *)x, count, av, &r);
    if (av) sysmem_freeptr(av);
  }
  t_jsurface *s = dogetimage(x, &r, x->component->getZoomFactor());
  if (!s) {
    object_error((t_object *)x, "doexportimage: %s: nothing to export", file->s_name);
    return -1;
  }
  // A relative name is resolved against the current working directory; an absolute one is used as
  // it stands.
  juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile(zek::fromUTF8(file->s_name));
  short path = 0;
  char name[ZEK_PATH_CHARS] = {0};
  long err = path_frompathname(target.getParentDirectory().getFullPathName().toRawUTF8(), &path, name);
  if (!err) err = jgraphics_image_surface_writepng(s, target.getFileName().toRawUTF8(), path, dpi);
  // The surface is owned here and is destroyed whether or not the writing succeeded.
  jgraphics_surface_destroy(s);
  if (err) object_error((t_object *)x, "doexportimage: %s: could not write the picture", file->s_name);
  return err ? -1 : 0;
}

}  // namespace

void patcherview_geometry_methods(t_class *c) {
  class_addmethod(c, (method)m_getimage, "getimage", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_getzoomedimage, "getzoomedimage", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_getboximage, "getboximage", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_screentocanvas, "screentocanvas", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_canvastoscreen, "canvastoscreen", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_scrollto, "scrollto", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_scrollviewtoshow, "scrollviewtoshow", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_scrollselectedobjectsintoview, "scrollselectedobjectsintoview", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_dragactive, "dragactive", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_doexportimage, "doexportimage", ATOM_UNTYPED, 0);
}
