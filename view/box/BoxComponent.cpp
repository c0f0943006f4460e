/* Box components: geometry, painting, cached layers and the model's
   notifications.  The view's current context is set only while the box
   paints and is cleared again on every way out.  Main thread. */
#include "view/box/BoxComponent.h"

#include "view/box/BoxFrameCache.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "graphics/drawing/direct_pixels.h"
#include "graphics/drawing/jgraphics_internal.h"
#include "kernel/symbols/literal_symbol.h"
#include "patcher/records/jbox_calls.h"
#include "view/patcher/PatcherComponent.h"
#include "view/patcher/PatcherContentComponent.h"
#include "view/patcherview_record.h"
#include "zek/zek_boxlayer.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_patcherview.h"

namespace zek::view {

// The build stops here if the component comes to need a stricter alignment than KERNEL_HEAP_ALIGN,
// for instance through a new over-aligned member.
static_assert(alignof(BoxComponent) <= KERNEL_HEAP_ALIGN);

namespace {

t_symbol *s_framelayer, *s_bglayer, *s_paint, *s_paintoverchildren, *s_box;

void intern_symbols() {
  // s_paint doubles as the mark that the symbols are interned, so every constructor can call this
  // and later calls cost one test.
  if (s_paint) return;
  s_framelayer = gensym("#framelayer");
  s_bglayer = gensym("#bglayer");
  s_paint = gensym("paint");
  s_paintoverchildren = gensym("paintoverchildren");
  s_box = gensym("box");
  gensym("gethintdelay");
  gensym("boxmousemove");
  gensym("boxmouseenter");
  gensym("boxmouseleave");
}

/* the low byte of a long box attribute, as the flags are stored */
bool low_byte(t_object *box, t_symbol *name) { return (object_attr_getlong(box, name) & 0xff) != 0; }

/* Tells the box of screen moves and visibility changes. */
class MovementWatcher : public juce::ComponentMovementWatcher {
public:
  // owner is a plain pointer. The box component holds this watcher and resets it in its
  // destructor, so the pointer stays good for the watcher's life.
  explicit MovementWatcher(BoxComponent *c) : juce::ComponentMovementWatcher(c), owner(c) {}
  void componentMovedOrResized(bool, bool) override {
    t_object *view = owner->getPatcherComponent()->getPatcherView();
    jbox_send(owner->getBox(), jbox_msg::boxscreenrectchanged, view);
  }
  // A new peer can put the box elsewhere on the screen though its place in its parent is the same,
  // so it is reported as a move.
  void componentPeerChanged() override { componentMovedOrResized(true, false); }
  void componentVisibilityChanged() override {
    t_object *view = owner->getPatcherComponent()->getPatcherView();
    jbox_send(owner->getBox(), jbox_msg::boxvisibilitychanged, view, owner->isVisible() ? 1L : 0L);
  }

private:
  BoxComponent *owner;
};

/* the context a paint hands over: origin on the box's top-left corner */
struct PaintContext {
  t_object *view;
  t_jgraphics *g = nullptr;
  // The margin in whole pixels, which the paint methods also take off the clip.
  int m;
  // The same margin in box units, after rounding; layers are sized and placed with it, not with
  // the plain 3.
  double c;
  PaintContext(juce::Graphics &gr, const juce::AffineTransform &t, t_object *v, double zoom, const t_rect &r)
      : view(v) {
    // Rounding the margin to whole pixels keeps the box's corner on a pixel edge at fractional
    // zooms. At zoom 1.25 the margin is 3.75 pixels, so m is 4 and c is 4 / 1.25 = 3.2 units.
    m = juce::roundToIntAccurate(3 * zoom);
    c = m / zoom;
    // The shift by c is applied before t, so it is in box units and scales with the zoom. Drawing
    // at 0, 0 then lands on the box's corner, and the margin lies at negative coordinates.
    g = jgraphics_create_internal(gr, juce::AffineTransform::translation((float)c, (float)c).followedBy(t),
                                  r.width + 2 * c, r.height + 2 * c);
    patcherview_set_jgraphics(view, g);
  }
  ~PaintContext() {
    // The view lets go of the context before it is destroyed, so it is not left pointing at a dead
    // one. Being in a destructor, this also covers early returns.
    patcherview_set_jgraphics(view, nullptr);
    if (g) jgraphics_destroy(g);
  }
};

void stroke_rounded(t_jgraphics *g, double x, double y, double w, double h, double k, const t_jrgba &c, double lw) {
  jgraphics_rectangle_rounded(g, x, y, w, h, k, k);
  jgraphics_set_source_jrgba(g, &c);
  jgraphics_set_line_width(g, lw);
  jgraphics_stroke(g);
}

}  // namespace

BoxComponent::BoxComponent(PatcherComponent *owner, t_object *b) : SelectableComponent(owner), box(b) {
  intern_symbols();
  // An opaque component must fill its whole area itself, and BoxPicture then keeps an image
  // without alpha for it.
  if ((object_attr_getlong(box, ZEK_LITERAL_SYMBOL("opaque")) & 0xff) != 0) setOpaque(true);
  // Only remembered here; the component for the text field is made later, for example by the first
  // paint.
  textfieldToShow = jbox_get_textfield(box);
  if (zgetfn(box, ZEK_LITERAL_SYMBOL("boxscreenrectchanged")) || zgetfn(box, ZEK_LITERAL_SYMBOL("boxvisibilitychanged")))
    movementWatcher = std::make_unique<MovementWatcher>(this);
  // Brings the new component in line with the view's present lock state. No layers or contained
  // component exist yet, so those parts of the call do nothing.
  notify_locked(owner->getLocked());
  setRecipientComponent(this);
}

// The order matters. The frame is invalidated while the layers and the view can still be reached,
// the watcher goes before the box hears that the view is leaving, and the contained component
// outlives that message, so the box may still refer to it while answering.
BoxComponent::~BoxComponent() {
  freeTextfieldComponent();
  invalidateFrame();
  if (layers) object_free(layers);
  layers = nullptr;
  movementWatcher.reset();
  t_object *view = getPatcherComponent() ? getPatcherComponent()->getPatcherView() : nullptr;
  // The view may already be gone when its components are torn down, so the box is told only about
  // a view that is still live.
  if (view && view_is_live((t_patcherview *)view))
    jbox_send(box, jbox_msg::freepatcherview, view);
  containedComponent.reset();
}

t_symbol *BoxComponent::getType() { return s_box; }

void BoxComponent::boxRect(t_rect &r) const {
  // Zeroed first, so that a getter that writes nothing leaves an empty rectangle and not stray
  // values.
  r = {0, 0, 0, 0};
  if (jbox_get_presentation(box)) jbox_get_rect_for_view(box, getPatcherComponent()->getPatcherView(), &r);
  else jbox_get_patching_rect(box, &r);
}

void BoxComponent::callDirect(t_symbol *msg) {
  /* the view's direct notifications take the view alone */
  if (auto m = jbox_getmethod(box, t_jbox_message<jbox_msg::t_view>{msg->s_name}, msg))
    m(box, getPatcherComponent()->getPatcherView());
}

void BoxComponent::getBoundsCanvasRelative(double &x, double &y, double &w, double &h) {
  t_rect r;
  boxRect(r);
  // The component is larger than the box by the margin on every side: a box at 10, 20 of size 100
  // by 22 gives 7, 17 and 106 by 28.
  double a = getMargin();
  x = r.x - a;
  y = r.y - a;
  w = r.width + 2 * a;
  h = r.height + 2 * a;
}

bool BoxComponent::wantsImageBuffer() const {
  /* a large box at a large zoom would hold megabytes for one picture */
  return low_byte(box, ZEK_LITERAL_SYMBOL("useimagebuffer")) && getPatcherComponent()->getZoomFactor() <= 4 &&
         (double)getWidth() * getHeight() <= MAX_BUFFERED_PIXELS;
}

void BoxComponent::updateImageBuffering() {
  bool want = wantsImageBuffer();
  // Compared with what is there now because setBufferedToPicture replaces the picture even when
  // asked for the same state, which would throw away good pixels on every resize.
  if (want != (getCachedComponentImage() != nullptr)) setBufferedToPicture(want);
}

namespace {
/* Pictures of boxes that paint the same pixels, shared: a patcher of many
   equal boxes keeps one picture for them.  A shared picture is never
   painted into; a box that must repaint takes a copy of its own first.
   The table holds a picture only while some box shows it. */
class SharedBoxPictures : private juce::DeletedAtShutdown {
public:
  static SharedBoxPictures &instance() {
    // Registered with the toolkit through DeletedAtShutdown, which deletes it at shutdown; the
    // destructor then sets self back to null.
    if (!self) self = new SharedBoxPictures();
    return *self;
  }
  /* null once the toolkit has shut down */
  static SharedBoxPictures *existing() { return self; }
  static uint64_t hashOf(const juce::Image &im) {
    const juce::Image::BitmapData d(im, juce::Image::BitmapData::readOnly);
    // The size goes into the start value, so images with the same bytes but different shapes, such
    // as 2 by 8 and 8 by 2, start apart.
    uint64_t h = 1469598103934665603ull ^ ((uint64_t)im.getWidth() << 32 | (uint64_t)im.getHeight());
    // Only the bytes that hold pixels are read. Padding at the end of a line may differ between
    // equal pictures and must not change the hash.
    const size_t rowBytes = (size_t)d.width * (size_t)d.pixelStride;
    for (int y = 0; y < d.height; y++) {
      const uint8_t *row = d.getLinePointer(y);
      size_t i = 0;
      // Whole 8-byte words first, then the rest byte by byte: a row of 9 bytes gives one word and
      // one single byte.
      for (; i + 8 <= rowBytes; i += 8) {
        uint64_t w;
        // Copied, not read through a cast pointer, because a row need not be aligned for 64-bit
        // access.
        memcpy(&w, row + i, 8);
        h = (h ^ w) * 1099511628211ull;
        // A multiplication carries changes only towards the high bits; this brings them back down,
        // so that they count in the low bits too.
        h ^= h >> 29;
      }
      for (; i < rowBytes; i++) h = (h ^ row[i]) * 1099511628211ull;
    }
    return h;
  }
  /* the picture equal to im already shown by another box, or im itself,
     now in the table */
  juce::Image share(const juce::Image &im, uint64_t h) {
    auto range = table.equal_range(h);
    // Different pictures can have the same hash, hence the multimap and the full comparison; a
    // collision costs time but does not show the wrong picture. Returning the stored image shares
    // its pixels, since juce::Image is a counted handle.
    for (auto i = range.first; i != range.second; ++i)
      if (samePixels(i->second, im)) return i->second;
    table.emplace(h, im);
    return im;
  }
  /* the caller lets go of its reference to im (in the table under h) */
  void release(const juce::Image &im, uint64_t h) {
    /* the table's and the caller's references: the last box lets go */
    if (im.getReferenceCount() > 2) return;
    auto range = table.equal_range(h);
    // With two boxes on one picture the count is 3 and the entry stays; when the second lets go it
    // is 2 and the entry is erased. The entry is found by identity, not by pixels, as im is a
    // handle to the very image in the table.
    for (auto i = range.first; i != range.second; ++i)
      if (i->second == im) {
        table.erase(i);
        return;
      }
  }
  size_t size() const { return table.size(); }

private:
  SharedBoxPictures() = default;
  // Clearing self lets pictures destroyed after the table see through existing() that there is
  // nothing to release to.
  ~SharedBoxPictures() override { self = nullptr; }
  static bool samePixels(const juce::Image &a, const juce::Image &b) {
    // Size and format must agree before the rows are compared, since rowBytes is taken from a
    // alone and is used to read both.
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat()) return false;
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly), db(b, juce::Image::BitmapData::readOnly);
    const size_t rowBytes = (size_t)da.width * (size_t)da.pixelStride;
    for (int y = 0; y < da.height; y++)
      if (memcmp(da.getLinePointer(y), db.getLinePointer(y), rowBytes) != 0) return false;
    return true;
  }
  static inline SharedBoxPictures *self = nullptr;
  std::unordered_multimap<uint64_t, juce::Image> table;
};

/* The toolkit's own component image, drawn onto the canvas by whole rows
   where the context allows: the toolkit blends it pixel by pixel.  Its
   pixels are shared with every box that painted the same. */
class BoxPicture : public juce::CachedComponentImage {
public:
  explicit BoxPicture(juce::Component &c) : owner(c) {}
  // Goes through dropImage so that the table's entry does not outlive the last box that shows it.
  ~BoxPicture() override { dropImage(); }
  void paint(juce::Graphics &g) override {
    scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Rectangle<int> compBounds = owner.getLocalBounds();
    // The image is kept in physical pixels: a component of 200 by 50 at scale 2 has an image of
    // 400 by 100. A change of scale therefore makes a new image, like a change of size.
    const juce::Rectangle<int> imageBounds = compBounds * scale;
    if (image.isNull() || image.getBounds() != imageBounds) {
      dropImage();
      image = juce::Image(owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, juce::jmax(1, imageBounds.getWidth()),
                          juce::jmax(1, imageBounds.getHeight()), !owner.isOpaque());
      // Nothing in the new image has been painted, whatever was valid in the old one.
      validArea.clear();
      fresh = true;
    }
    // When the valid area covers the component, the kept pixels are drawn as they are and neither
    // the component nor its children paint.
    if (!validArea.containsRectangle(compBounds)) {
      if (shared) {
        /* the valid part stays as it was: only the copy is painted */
        juce::Image own = image.createCopy();
        // The copy is taken before this call, which clears image and may remove the shared picture
        // from the table.
        dropImage();
        image = own;
      }
      {
        // The context lives in its own block so that it is finished with the image before the
        // pixels are hashed below.
        juce::Graphics imG(image);
        auto &lg = imG.getInternalContext();
        lg.addTransform(juce::AffineTransform::scale(scale));
        // Valid parts are cut out of the clip, so both the clearing and the painting touch only
        // what was invalidated.
        for (auto &i : validArea) lg.excludeClipRectangle(i);
        /* a new image is already clear */
        if (!owner.isOpaque() && !fresh) {
          lg.setFill(juce::Colours::transparentBlack);
          // The true replaces the pixels instead of blending; blending a transparent colour would
          // leave the old picture under the new one.
          lg.fillRect(compBounds, true);
          lg.setFill(juce::Colours::black);
        }
        // The true leaves the component's alpha out of the kept pixels. It is applied when the
        // image is drawn, so an alpha change needs no other image.
        owner.paintEntireComponent(imG, true);
      }
      // The hash is kept with the image because release has to find the entry under the same
      // value.
      hash = SharedBoxPictures::hashOf(image);
      image = SharedBoxPictures::instance().share(image, hash);
      shared = true;
    }
    fresh = false;
    validArea = compBounds;
    g.setColour(juce::Colours::black.withAlpha(owner.getAlpha()));
    // The direct copy does no scaling, so it is tried only when image and component have the same
    // size in pixels. If it declines, the toolkit draws the image.
    if (imageBounds == compBounds && graphics::direct_draw_image(g, image, 0, 0)) return;
    g.drawImageTransformed(image,
                           juce::AffineTransform::scale((float)compBounds.getWidth() / (float)imageBounds.getWidth(),
                                                        (float)compBounds.getHeight() / (float)imageBounds.getHeight()),
                           false);
  }
  bool invalidateAll() override {
    validArea.clear();
    // True tells the toolkit to pass the repaint on to the window as well; the cache only notes
    // what is stale.
    return true;
  }
  bool invalidate(const juce::Rectangle<int> &area) override {
    validArea.subtract(area);
    return true;
  }
  void releaseResources() override { dropImage(); }

private:
  void dropImage() {
    // The release comes before image is cleared, since it counts this reference and compares the
    // image with the table's entries.
    if (shared)
      if (auto *t = SharedBoxPictures::existing()) t->release(image, hash);
    shared = false;
    image = juce::Image();
  }
  juce::Component &owner;
  juce::Image image;
  juce::RectangleList<int> validArea;
  uint64_t hash = 0;
  float scale = 1.0f;
  bool fresh = false;
  bool shared = false; /* the image is in the shared table: never painted into */
};
}  // namespace

void BoxComponent::setBufferedToPicture(bool b) {
  // The component owns the object it is given and deletes the one before, so passing true again
  // starts over with an empty picture.
  setCachedComponentImage(b ? new BoxPicture(*this) : nullptr);
}

void BoxComponent::resized() {
  // The size and the zoom decide about buffering, so the choice is made anew here.
  updateImageBuffering();
  invalidateFrame();
  // Called directly because the contained component's size follows from this one's, even when the
  // position has not changed.
  moved();
  textfieldResized();
}

void BoxComponent::moved() {
  if (!containedComponent) return;
  // The margin is cut to whole pixels here, not rounded: at zoom 1.25 it is 3, and a component 130
  // wide gives its child 124.
  int a = (int)(getPatcherComponent()->getZoomFactor() * 3);
  containedComponent->setBounds(a, a, getWidth() - 2 * a, getHeight() - 2 * a);
}

void BoxComponent::setContainedComponent(juce::Component *c) {
  /* given the one it holds: keep it, never delete a component in use */
  if (c && c == containedComponent.get()) return;
  // Deletes the component held before, if there was one. From here on this object owns c.
  containedComponent.reset(c);
  if (!c) return;
  // Reads the child's own click settings into the two fields, so that notify_locked can put the
  // same ones back later.
  c->getInterceptsMouseClicks(containedInterceptsClicks, containedInterceptsChildClicks);
  addAndMakeVisible(c);
  resized();
  if (movementWatcher) movementWatcher->componentMovedOrResized(true, true);
}

juce::Component *BoxComponent::releaseContainedComponent() {
  if (!containedComponent) return nullptr;
  // Taken out of the parent first, so that the caller gets a component free to be added elsewhere.
  removeChildComponent(containedComponent.get());
  return containedComponent.release();
}

void BoxComponent::repaintCanvasInset(double inset) {
  double zoom = getPatcherComponent()->getZoomFactor();
  // Margin and inset are cut to whole pixels separately: at zoom 1.25 with inset 2 this is 3 + 2 =
  // 5.
  int d = (int)(3 * zoom) + (int)(zoom * inset);
  repaint(getLocalBounds().reduced(d));
}

/* ---- painting ---- */

void BoxComponent::paint(juce::Graphics &gr, const juce::AffineTransform &t) {
  PatcherComponent *pc = getPatcherComponent();
  /* children paint after this, so the text field is there in time and
     its repaint would only ask for a second paint */
  if (textfieldToShow) {
    PatcherContentComponent::QuietRepaints quiet(pc->getPatcherContentComponent());
    makeTextfieldComponent();
  }
  t_object *view = pc->getPatcherView();
  // With b_drawinlast set the frame belongs above the children, so paintOverChildren draws it and
  // this method leaves it out.
  const bool frameOver = ((t_jbox *)box)->b_drawinlast;
  t_rect r;
  boxRect(r);
  t_jboxdrawparams params{};
  jbox_getdrawparams((t_jbox *)box, view, &params);
  const double k = params.d_cornersize;
  PaintContext pcx(gr, t, view, pc->getZoomFactor(), r);
  t_jgraphics *g = pcx.g;
  const double c = pcx.c;
  const bool fill = ((t_jbox *)box)->b_drawbackground && params.d_boxfillcolor.alpha > 0;
  // The background layer holds the fill, the frame, or both, depending on frameOver. With a frame
  // that goes over the children and no visible fill there is nothing to do here.
  if (!frameOver || fill) {
    const bool cache = shouldCacheFrameToLayer(&params);
    invalidateBGIfChanged(&params);
    // Checked here only when the frame is part of this layer; otherwise paintOverChildren makes
    // the check.
    if (!frameOver) invalidateFrameIfChanged(&params);
    if (cache || fill) {
      if (t_jgraphics *lg = jbox_start_layer(box, view, s_bglayer, r.width + 2 * c, r.height + 2 * c)) {
        drawFrameLayer(lg, params, c, fill, !frameOver);
        jbox_end_layer(box, view, s_bglayer);
      }
      // Painted whether or not the layer was just redrawn. The layer includes the margin, so it
      // starts at -c, -c to put the box's corner at 0, 0.
      jbox_paint_layer(box, view, s_bglayer, -c, -c);
    } else if (!frameOver) {
      paintFrame(g, &params);
    }
  }
  if (fileDragOver) {
    t_jrgba lightblue = {173 / 255., 216 / 255., 230 / 255., 0.65};
    // Drawn before the box's own paint, which may cover it. The line is 4 wide on the box's edge,
    // so 2 units fall outside, within the margin.
    stroke_rounded(g, 0, 0, r.width, r.height, k, lightblue, 4);
  }
  if (auto m = jbox_getmethod(box, jbox_msg::paint, s_paint)) {
    jgraphics_save(g);
    // Keeps the box's own drawing out of the margin, which is left to the frame.
    gr.reduceClipRegion(getLocalBounds().reduced(pcx.m));
    // A path left over from the frame must not join the box's drawing, and the one after the call
    // drops what the box left behind.
    jgraphics_new_path(g);
    m(box, view);
    jgraphics_new_path(g);
    jgraphics_restore(g);
  }
}

void BoxComponent::paintOverChildren(juce::Graphics &gr, const juce::AffineTransform &t) {
  PatcherComponent *pc = getPatcherComponent();
  t_object *view = pc->getPatcherView();
  const bool frameOver = ((t_jbox *)box)->b_drawinlast;
  t_rect r;
  boxRect(r);
  t_jboxdrawparams params{};
  jbox_getdrawparams((t_jbox *)box, view, &params);
  const double k = params.d_cornersize;
  // A second context, since the one from paint was cleared and destroyed when that method
  // returned, before the children painted.
  PaintContext pcx(gr, t, view, pc->getZoomFactor(), r);
  t_jgraphics *g = pcx.g;
  const double c = pcx.c;
  if (((t_jbox *)box)->b_paintoverchildren)
    if (auto m = jbox_getmethod(box, jbox_msg::paintoverchildren, s_paintoverchildren)) {
      jgraphics_save(g);
      gr.reduceClipRegion(getLocalBounds().reduced(pcx.m));
      jgraphics_new_path(g);
      m(box, view);
      jgraphics_new_path(g);
      jgraphics_restore(g);
    }
  // After the box's own overlay, so that the frame lies on top of it; the drag highlight below
  // comes last of all.
  if (frameOver) {
    invalidateFrameIfChanged(&params);
    if (shouldCacheFrameToLayer(&params)) {
      if (t_jgraphics *lg = jbox_start_layer(box, view, s_framelayer, r.width + 2 * c, r.height + 2 * c)) {
        drawFrameLayer(lg, params, c, false, true);
        jbox_end_layer(box, view, s_framelayer);
      }
      jbox_paint_layer(box, view, s_framelayer, -c, -c);
    } else {
      paintFrame(g, &params);
    }
  }
  if (((t_jbox *)box)->b_draghover) {
    t_jrgba mediumblue = {0, 0, 205 / 255., 0.25};
    // The line is 6 wide and its path lies 3 inside the box, so it covers the band from 0 to 6 and
    // does not reach the margin. A box of 60 by 20 gets a path of 54 by 14.
    stroke_rounded(g, 3, 3, r.width - 6, r.height - 6, k, mediumblue, 6);
  }
}

void BoxComponent::paintFrame(t_jgraphics *g, t_jboxdrawparams *params) {
  t_rect r;
  boxRect(r);
  const double b = params->d_borderthickness, k = params->d_cornersize;
  // A stroke is centred on its path, so the path is moved in by half the thickness. With b = 2 and
  // a box of 100 by 20 it is 98 by 18 at 1, 1, and the line ends exactly on the box's edge.
  if (b > 0 && params->d_bordercolor.alpha > 0) stroke_rounded(g, b / 2, b / 2, r.width - b, r.height - b, k, params->d_bordercolor, b);
  std::vector<FrameMark> marks;
  t_jrgba io;
  ioMarks(marks, io);
  if (marks.empty()) return;
  jgraphics_set_source_jrgba(g, &io);
  for (const FrameMark &mark : marks) {
    jgraphics_rectangle_rounded(g, mark.rect.x, mark.rect.y, mark.rect.width, mark.rect.height, mark.radius, mark.radius);
    jgraphics_fill(g);
  }
}

void BoxComponent::ioMarks(std::vector<FrameMark> &out, t_jrgba &colour) {
  // Black stands unless the patcher gives a colour of at least four atoms. It is set before the
  // early return, so the caller always gets a defined value.
  colour = {0, 0, 0, 1};
  PatcherComponent *pc = getPatcherComponent();
  t_object *view = pc->getPatcherView();
  if (pc->getPresentation() || !((t_jbox *)box)->b_drawiolocked) return;
  if (t_object *p = jbox_get_patcher(box)) {
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(p, gensym("locked_iocolor"), &ac, &av) == 0 && ac >= 4) atoms_to_jrgba(ac, av, &colour);
    // The atoms were allocated for this call and are freed even when there were too few to use.
    if (av) sysmem_freeptr(av);
  }
  for (long outlet = 0; outlet <= 1; outlet++) {
    long n = outlet ? jbox_numoutlets((t_jbox *)box) : jbox_numinlets((t_jbox *)box);
    for (long i = 0; i < n; i++) {
      FrameMark mark{};
      // A result other than 0 means that this inlet or outlet has no place to mark, and it is
      // skipped.
      if (jbox_ioplacement((t_jbox *)box, view, i, &mark.rect, &mark.radius, outlet) == 0) out.push_back(mark);
    }
  }
}

void BoxComponent::drawFrameLayer(t_jgraphics *lg, const t_jboxdrawparams &params, double inset, bool fill,
                                  bool frame) {
  t_rect r;
  boxRect(r);
  const double b = params.d_borderthickness, k = params.d_cornersize;
  // The key must name everything that changes the layer's pixels. Whatever is drawn below but
  // missing here would let a box take a picture that does not fit it. Values that are not drawn
  // stay at their defaults, so that they do not keep equal pictures apart.
  FrameKey key;
  key.width = r.width + 2 * inset;
  key.height = r.height + 2 * inset;
  key.zoom = getPatcherComponent()->getZoomFactor();
  /* the layer's own resolution, and its pixels */
  key.scale = lg->state->device_transform.getScaleFactor();
  juce::Image *own = jgraphics_target_image(lg);
  if (own) {
    key.pixelWidth = own->getWidth();
    key.pixelHeight = own->getHeight();
  }
  key.inset = inset;
  key.boxWidth = r.width;
  key.boxHeight = r.height;
  key.border = b;
  key.corner = k;
  key.fill = fill;
  if (fill) key.fillColour = params.d_boxfillcolor;
  if (frame) {
    key.stroke = b > 0 && params.d_bordercolor.alpha > 0;
    if (key.stroke) key.borderColour = params.d_bordercolor;
    ioMarks(key.marks, key.ioColour);
    // A colour that marks nothing is blanked, so that boxes without marks still match when their
    // patchers use different colours.
    if (key.marks.empty()) key.ioColour = {};
  }
  BoxFrameCache &cache = BoxFrameCache::instance();
  // On a match the layer takes the finished picture and no drawing is done. Without an image
  // target there are no pixels to share, so such a layer is neither looked up nor stored.
  if (own && jgraphics_target_share_image(lg, cache.find(key))) return;
  // The layer's origin is the corner of the margin; after this the drawing can use box
  // coordinates, as paintFrame does.
  jgraphics_translate(lg, inset, inset);
  if (fill) {
    jgraphics_rectangle_rounded(lg, b / 2, b / 2, r.width - b, r.height - b, k, k);
    jgraphics_set_source_jrgba(lg, &params.d_boxfillcolor);
    jgraphics_fill(lg);
  }
  if (frame) paintFrame(lg, const_cast<t_jboxdrawparams *>(&params));
  if (own) cache.store(key, *own);
}

bool BoxComponent::shouldCacheFrameToLayer(const t_jboxdrawparams *p) {
  // Without a visible border the frame is at most a few inlet and outlet marks, which are painted
  // directly unless a fill needs the layer anyway.
  return p->d_borderthickness > 0 && p->d_bordercolor.alpha > 0;
}

/* ---- layers ---- */

void BoxComponent::invalidateFrame() {
  /* the view's message only reaches this component's own layers: with
     none made yet (every box until it first paints one) it does nothing */
  if (!layers) return;
  t_object *view = getPatcherComponent()->getPatcherView();
  jbox_invalidate_layer(box, view, s_framelayer);
  // The background layer goes too, because it contains the frame in boxes that do not draw it over
  // their children.
  jbox_invalidate_layer(box, view, s_bglayer);
}

void BoxComponent::invalidateBG() {
  if (layers) jbox_invalidate_layer(box, getPatcherComponent()->getPatcherView(), s_bglayer);
}

BoxComponent::Painted &BoxComponent::paintedWith() {
  if (!painted) painted = std::make_unique<Painted>();
  return *painted;
}

void BoxComponent::invalidateBGIfChanged(const t_jboxdrawparams *p) {
  PaintedWith &was = paintedWith().background;
  // Compared at each paint, so a colour or corner changed without a notification still gives a new
  // layer. The new values are recorded after the invalidation.
  if (jrgba_compare(&p->d_boxfillcolor, &was.color) && p->d_cornersize == was.corner) return;
  invalidateBG();
  was.color = p->d_boxfillcolor;
  was.corner = p->d_cornersize;
}

void BoxComponent::invalidateFrameIfChanged(const t_jboxdrawparams *p) {
  PaintedWith &was = paintedWith().frame;
  if (jrgba_compare(&p->d_bordercolor, &was.color) && p->d_borderthickness == was.thickness &&
      p->d_cornersize == was.corner)
    return;
  invalidateFrame();
  was.color = p->d_bordercolor;
  was.thickness = p->d_borderthickness;
  was.corner = p->d_cornersize;
}

t_object *BoxComponent::getLayer(t_symbol *name, bool create) {
  if (!name) return nullptr;
  /* a look-up makes no table: most boxes are invalidated long before
     (or without ever) painting a layer */
  if (!layers && !create) return nullptr;
  if (!layers) layers = hashtab_new(0);
  if (!layers) return nullptr;
  t_object *layer = nullptr;
  // A layer is made once per name and then reused for the life of the table, unless removeLayer
  // takes it out.
  if (hashtab_lookup(layers, name, &layer) == 0 && layer) return layer;
  if (!create) return nullptr;
  t_atom a;
  atom_setsym(&a, name);
  layer = (t_object *)object_new_typed(gensym("nobox"), gensym("boxlayer"), 1, &a);
  // Only a layer that was really made is stored, so a failed creation is tried again at the next
  // call.
  if (layer) hashtab_store(layers, name, layer);
  return layer;
}

long BoxComponent::removeLayer(t_symbol *name) {
  if (!layers || !name) return -1;
  return hashtab_delete(layers, name) == 0 ? 0 : -1;
}

long BoxComponent::invalidateLayer(t_symbol *name) {
  // Looks up without creating: a layer that does not exist has nothing to invalidate, and the
  // answer is -1.
  t_object *layer = getLayer(name, false);
  if (!layer) return -1;
  object_method(layer, gensym("invalidate"));
  return 0;
}

void BoxComponent::invalidateAllLayers() {
  if (layers) hashtab_methodall(layers, gensym("invalidate"));
}

/* ---- notifications ---- */

void BoxComponent::notify_presentation_rect() {
  // The layers were drawn for the old rectangle, so they are dropped before the component takes
  // its new bounds.
  invalidateFrame();
  updateComponentBounds();
}

void BoxComponent::notify_presentation() {
  callDirect(ZEK_LITERAL_SYMBOL("patcherview_notify_presentation"));
  // The box may be shown in one mode and hidden in the other, so visibility is worked out again
  // after the box has had its message.
  setVisible(!getPatcherComponent()->isBoxHiddenHere(box));
  invalidateFrame();
  repaint();
}

void BoxComponent::notify_locked(bool locked) {
  /* a switch of the view ends an edit */
  if (isEditing()) endEdit();
  notify_canhilite(locked);
  invalidateFrame();
  callDirect(ZEK_LITERAL_SYMBOL("patcherview_notify_locked"));
  // Puts back the click settings read from the child when it was added.
  if (containedComponent)
    containedComponent->setInterceptsMouseClicks(containedInterceptsClicks, containedInterceptsChildClicks);
}

}  // namespace zek::view
