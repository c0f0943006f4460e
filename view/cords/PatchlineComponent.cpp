/* Cord components: placement and painting through the cord object, hit
   tests, the pulse timer and the watchpoint badge.  Main thread. */
#include "view/cords/PatchlineComponent.h"

#include <vector>

#include "graphics/drawing/direct_pixels.h"
#include "graphics/drawing/jgraphics_internal.h"
#include "kernel/symbols/literal_symbol.h"
#include "view/cords/PatchlineBadgeComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_patcherview.h"

namespace zek::view {

static_assert(alignof(PatchlineComponent) <= KERNEL_HEAP_ALIGN);

PatchlineComponent::PatchlineComponent(PatcherComponent *o, t_object *l)
    : SelectableComponent(o), owner(o), patchline(l) {
  setInterceptsMouseClicks(false, false);
  if (((t_jpatchline *)patchline)->wiretap) addWiretapBadge();
}

PatchlineComponent::~PatchlineComponent() {
  setComponentEffect(nullptr);
  removeWiretapBadge();
  repaint();
  stopTimer();
}

t_symbol *PatchlineComponent::getType() { return ZEK_LITERAL_SYMBOL("patchline"); }

void PatchlineComponent::getBoundsCanvasRelative(double &x, double &y, double &w, double &h) {
  t_rect r = {0, 0, 0, 0};
  object_method(patchline, ZEK_LITERAL_SYMBOL("getbounds"), &r);
  x = r.x;
  y = r.y;
  w = r.width;
  h = r.height;
}

namespace {

/* Pictures of plain cords by shape: a patcher of many alike cords strokes
   each shape once.  A picture is drawn by the cord itself into a clear
   image; its coverage is that of a direct stroke, so blending it gives the
   pixels the stroke would. */
struct CordPicture {
  std::vector<float> shape; /* element kinds and points where the component draws them */
  t_jrgba colour{};
  int width = 0, height = 0;
  juce::Image image;
};

/* a cord's picture is about its bounding box: long diagonal cords would
   hold much for little */
constexpr double MAX_CORD_PICTURE_PIXELS = 16384;
constexpr size_t MAX_CORD_PICTURES = 32;

/* goes with the toolkit's other singletons, before its image types do */
class CordPictures : private juce::DeletedAtShutdown {
public:
  static std::vector<CordPicture> &get() {
    if (!instance) instance = new CordPictures;
    return instance->pictures;
  }
  ~CordPictures() override { instance = nullptr; }

private:
  static inline CordPictures *instance = nullptr;
  std::vector<CordPicture> pictures; /* oldest first */
};

bool same(const t_jrgba &a, const t_jrgba &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

void shape_of(const juce::Path &path, const juce::AffineTransform &t, std::vector<float> &out) {
  out.clear();
  juce::Path::Iterator it(path);
  while (it.next()) {
    out.push_back((float)it.elementType);
    float pts[6] = {it.x1, it.y1, it.x2, it.y2, it.x3, it.y3};
    int n = it.elementType == juce::Path::Iterator::cubicTo       ? 3
            : it.elementType == juce::Path::Iterator::quadraticTo ? 2
            : it.elementType == juce::Path::Iterator::closePath   ? 0
                                                                 : 1;
    for (int i = 0; i < n; i++) {
      t.transformPoint(pts[2 * i], pts[2 * i + 1]);
      out.push_back(pts[2 * i]);
      out.push_back(pts[2 * i + 1]);
    }
  }
}

}  // namespace

void PatchlineComponent::paintInto(juce::Graphics &g, const juce::AffineTransform &t) {
  int ox, oy;
  getZoomController()->getOffset(&ox, &oy);
  g.setOrigin(ox - getX(), oy - getY());
  double x, y, w, h;
  getBoundsCanvasRelative(x, y, w, h);
  t_jgraphics *ctx = jgraphics_create_internal(g, t, w, h);
  t_object *view = owner->getPatcherView();
  patcherview_set_jgraphics(view, ctx);
  object_method(patchline, gensym("paint"), view, (void *)(t_ptr_int)(isSelected() ? 1 : 0));
  patcherview_set_jgraphics(view, nullptr);
  jgraphics_destroy(ctx);
}

bool PatchlineComponent::paintFromPicture(juce::Graphics &g, const juce::AffineTransform &t) {
  auto *l = (t_jpatchline *)patchline;
  /* only the plain stroke: a selected cord strokes twice, a pulse changes
     by itself and a paint method of its own may draw anything */
  if (isSelected() || l->paintmethod || l->pulsate || getWidth() <= 0 || getHeight() <= 0 ||
      (double)getWidth() * getHeight() > MAX_CORD_PICTURE_PIXELS)
    return false;
  /* scaled, clipped by a path or drawn with an opacity: no picture stands in */
  if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f) return false;
  if (!l->path || ((_jpath *)l->path)->path.isEmpty()) jpatchline_updatepath(l);
  if (!l->path || ((_jpath *)l->path)->path.isEmpty()) return false;
  int ox, oy;
  getZoomController()->getOffset(&ox, &oy);
  static thread_local std::vector<float> shape;
  shape_of(((_jpath *)l->path)->path, t.translated((float)(ox - getX()), (float)(oy - getY())), shape);
  t_jrgba colour;
  jpatchline_getcolor(l, &colour);
  auto &pictures = CordPictures::get();
  const CordPicture *found = nullptr;
  for (const CordPicture &p : pictures)
    if (p.width == getWidth() && p.height == getHeight() && same(p.colour, colour) && p.shape == shape) {
      found = &p;
      break;
    }
  if (!found) {
    CordPicture p;
    p.image = juce::Image(juce::Image::ARGB, getWidth(), getHeight(), true);
    {
      juce::Graphics ig(p.image);
      paintInto(ig, t);
    }
    p.shape = shape;
    p.colour = colour;
    p.width = getWidth();
    p.height = getHeight();
    if (pictures.size() >= MAX_CORD_PICTURES) pictures.erase(pictures.begin());
    pictures.push_back(std::move(p));
    found = &pictures.back();
  }
  g.setColour(juce::Colours::black);
  return graphics::direct_draw_image(g, found->image, 0, 0);
}

void PatchlineComponent::paint(juce::Graphics &g, const juce::AffineTransform &t) {
  if (paintFromPicture(g, t)) return;
  paintInto(g, t);
}

bool PatchlineComponent::hitTest(int x, int y, int *segment) {
  int d = (int)(getZoomController()->getZoomFactor() * 3);
  if (d < 1) d = 1;
  return intersects(juce::Rectangle<int>(x + getX() - d / 2, y + getY() - d / 2, d, d), segment);
}

bool PatchlineComponent::intersects(const juce::Rectangle<int> &r, int *segment) {
  juce::Rectangle<int> b = getBounds();
  if (!r.intersects(b)) return false;
  if (r.contains(b)) return true;
  double x0, y0, x1, y1;
  owner->worldToCanvas(r.getX(), r.getY(), x0, y0);
  owner->worldToCanvas(r.getRight(), r.getBottom(), x1, y1);
  t_atom av[4], rv;
  atom_setfloat(av, x0);
  atom_setfloat(av + 1, y0);
  atom_setfloat(av + 2, x1 - x0);
  atom_setfloat(av + 3, y1 - y0);
  atom_setlong(&rv, -1);
  if (object_method_typed(patchline, gensym("hittest"), 4, av, &rv) != 0) return false;
  long result = (long)atom_getlong(&rv);
  if (segment) *segment = (int)result;
  return result != -1;
}

void PatchlineComponent::notify_linechanged() {
  updateComponentBounds();
  repaint();
  if (badge) badge->updateComponentBounds();
}

void PatchlineComponent::addWiretapBadge() {
  if (badge) return;
  badge = new PatchlineBadgeComponent(this);
  owner->getPatchingToolsLayer()->addAndMakeVisible(badge);
  badge->updateComponentBounds();
}

void PatchlineComponent::removeWiretapBadge() {
  PatchlineBadgeComponent *b = badge;
  badge = nullptr;
  delete b;
}

void PatchlineComponent::updatePulsation() {
  auto *l = (t_jpatchline *)patchline;
  if (!l->pulsate) {
    stopTimer();
    l->pulsephase = 0;
    repaint();
  } else {
    startTimer(PULSE_INTERVAL);
  }
}

void PatchlineComponent::timerCallback() {
  auto *l = (t_jpatchline *)patchline;
  l->pulsephase = (char)((l->pulsephase + 1) % PULSE_PHASES);
  repaint();
}

}  // namespace zek::view
