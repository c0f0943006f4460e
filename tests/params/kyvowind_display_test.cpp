/* Device windows under an X server, with a toolkit window as the host and
   a fake patcher view: placement from "devicerects" (where the server has
   the window too), the size from the view's "windowrect", erasing the
   strips a grown window shows (once, and never on shrinking), "vis"
   twice, "iterate" stopping early, a kyvowind freed while it is shown,
   and the device's pixels as the server shows them inside a host window
   of another client, after "vis" and again after "repaint". */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "graphics/desktop/jdesktop_internal.h"
#include "params/KyvoDeviceComponent.h"
#include "params/kyvowind.h"
#include "tests/support/display.h"
#include "tests/support/display_environment.h"
#include "tests/support/message_loop.h"
#include "zek/zek.h"

/* after the toolkit: the X headers define None */
#include <X11/Xlib.h>

namespace {

// Each test builds one or more Host fixtures, which put a toolkit window on the desktop and a
// kyvowind around a fake view. The test then plays the host: it sets "windowhandle" and
// "devicerects", sends "vis", "invis" or "repaint", and reads back component bounds, the overlay's
// fields or pixels. The toolkit's bounds change at once and are checked directly, while the X
// server catches up later, so checks on the screen poll with wait_for. The kernel and the kyvowind
// class must be initialised before a Host is made, which the global environment sees to.
t_symbol *S(const char *s) { return gensym(s); }

// GoogleTest takes ownership of the environment, so nothing here deletes g_env; the variable
// exists so that the registration runs during static initialisation. The kernel comes first
// because the class set-up needs its symbols and classes.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::DisplayEnvironment([] {
  zek_kernel_init();
  kyvowind_initclass();
}));

/* the patcher of a fake view: only its background colour */
struct FakePatcher {
  t_object ob;
  double bgcolor[4];
};

/* a fake patcher view: its window rectangle, colour, patcher and component */
struct FakeView {
  t_object ob;
  void *obex;
  double windowrect[4];
  double bgcolor[4];
  t_object *patcher;
  juce::Component *content;
  long activated;
};

// The answer goes out through the pointer. The component stays a plain member of Host, so whoever
// asks must not delete it.
void fv_getcomponent(FakeView *x, juce::Component **out) { *out = x->content; }
void fv_activate(FakeView *x, long a) { x->activated = a; }

// The static initialiser runs once, so both fake classes are registered once however many Hosts a
// test makes. Registering "kwtestpatcher" is a side effect of this call, and Host looks that class
// up by name.
t_class *view_class() {
  static t_class *c = [] {
    t_class *k = class_new("kwtestview", nullptr, nullptr, sizeof(FakeView), nullptr, 0);
    class_obexoffset_set(k, offsetof(FakeView, obex));
    class_addattr(k, attr_offset_array_new("windowrect", S("float64"), 4, 0, nullptr, nullptr, 0,
                                           offsetof(FakeView, windowrect)));
    class_addattr(k, attr_offset_array_new("bgcolor", S("float64"), 4, 0, nullptr, nullptr, 0,
                                           offsetof(FakeView, bgcolor)));
    class_addattr(k, attr_offset_new("patcher", S("object"), 0, nullptr, nullptr, offsetof(FakeView, patcher)));
    class_addmethod(k, (method)fv_getcomponent, "getcomponent", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)fv_activate, "activate", ATOM_UNTYPED, 0);
    class_register(S("nobox"), k);
    t_class *p = class_new("kwtestpatcher", nullptr, nullptr, sizeof(FakePatcher), nullptr, 0);
    class_addattr(p, attr_offset_array_new("bgcolor", S("float64"), 4, 0, nullptr, nullptr, 0,
                                           offsetof(FakePatcher, bgcolor)));
    class_register(S("nobox"), p);
    return k;
  }();
  return c;
}

// Bundles what a shown device needs. The view and patcher are kernel objects freed by hand, while
// the two components live and die with the struct.
struct Host {
  juce::Component window;
  juce::Component content;
  FakeView *view;
  FakePatcher *patcher;
  // A test that frees the kyvowind itself must set this back to null, or the destructor frees it a
  // second time.
  t_kyvowind *wind = nullptr;
  explicit Host(double wx = 0, double wy = 0, double ww = 300, double wh = 200) {
    window.setBounds(100, 100, 640, 480);
    window.addToDesktop(0);
    window.setVisible(true);
    // view_class() has to run before the lookup of "kwtestpatcher" below, since it registers that
    // class too.
    view = (FakeView *)object_alloc(view_class());
    object_register(S("nobox"), symbol_unique(), view);
    // The rectangle is written before the kyvowind is made, because the component already has this
    // size right after construction.
    double r[4] = {wx, wy, ww, wh};
    std::copy(r, r + 4, view->windowrect);
    patcher = (FakePatcher *)object_alloc(class_findbyname(S("nobox"), S("kwtestpatcher")));
    double blue[4] = {0, 0, 1, 1};
    std::copy(blue, blue + 4, patcher->bgcolor);
    double white[4] = {1, 1, 1, 1};
    std::copy(white, white + 4, view->bgcolor);
    view->patcher = (t_object *)patcher;
    view->content = &content;
    t_atom a;
    atom_setobj(&a, view);
    wind = (t_kyvowind *)object_new_typed(S("nobox"), S("kyvowind"), 1, &a);
    // The peer exists only once addToDesktop has run, so the window must be on the desktop before
    // its handle is read.
    object_attr_setobj(wind, S("windowhandle"), (t_object *)window.getPeer()->getNativeHandle());
  }
  // The kyvowind goes first, while the view, the content and the host window it refers to still
  // exist. The window leaves the desktop last, since the overlay sits inside it.
  ~Host() {
    if (wind) object_free(wind);
    object_free(view);
    object_free(patcher);
    window.removeFromDesktop();
  }
  // The tests pass eight values: x, y, width and height of the device, then x, y, width and height
  // of the part of it to show, measured from the device's corner.
  void rects(std::vector<t_atom_long> d) { object_attr_setlong_array(wind, S("devicerects"), (long)d.size(), d.data()); }
  zek::OverlayWindow *overlay() { return wind->component->getOverlayWindow(); }
};

void pump(int ms = 50) { zektest::run_loop(ms); }

/* where the server has the overlay's window on the screen */
juce::Rectangle<int> overlay_on_screen(zek::OverlayWindow *o) {
  // An overlay without a window or peer gives an empty rectangle, so a caller that polls keeps
  // waiting instead of following a null pointer. Under X the native handle is the window's id
  // carried in a pointer.
  auto *peer = o && o->window ? o->window->getPeer() : nullptr;
  return peer ? zektest::x_window_bounds((unsigned long)(uintptr_t)peer->getNativeHandle()) : juce::Rectangle<int>();
}

TEST(Kyvowind, NoObjectNoWindow) {
  t_atom a;
  // A number where the view object is expected, and below no argument at all, both make the
  // construction fail with null.
  atom_setlong(&a, 3);
  EXPECT_EQ(object_new_typed(S("nobox"), S("kyvowind"), 1, &a), nullptr);
  EXPECT_EQ(object_new_typed(S("nobox"), S("kyvowind"), 0, nullptr), nullptr);
}

TEST(Kyvowind, SizeFromTheViewsWindowRect) {
  Host h;
  EXPECT_EQ(h.wind->component->getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
  Host moved(5, 6, 120, 80);
  EXPECT_EQ(moved.wind->component->getBounds(), juce::Rectangle<int>(5, 6, 120, 80));
}

TEST(Kyvowind, DeviceRectsPlaceTheOverlayAndTheContent) {
  Host h;
  // The overlay lands at 10 + 50 = 60 and 20 + 40 = 60 with the visible size 200 by 100. The
  // content keeps its full 400 by 300 and shifts by (-50, -40), so the wanted part lies under the
  // overlay.
  h.rects({10, 20, 400, 300, 50, 40, 200, 100});
  object_method(h.wind, S("vis"));
  pump();
  ASSERT_TRUE(h.overlay() && h.overlay()->window);
  EXPECT_EQ(h.overlay()->window->getBounds(), juce::Rectangle<int>(60, 60, 200, 100));
  /* and there on the screen, in the host's window at (100, 100) */
  EXPECT_TRUE(zektest::wait_for([&] { return overlay_on_screen(h.overlay()) == juce::Rectangle<int>(160, 160, 200, 100); }, 5000))
      << overlay_on_screen(h.overlay()).toString();
  EXPECT_EQ(h.content.getBounds(), juce::Rectangle<int>(-50, -40, 400, 300));
  EXPECT_EQ(h.wind->component->getBounds(), juce::Rectangle<int>(0, 0, 200, 100));
  EXPECT_EQ(h.overlay()->window->getPeer()->getNativeHandle() != nullptr, true);
  t_rect r = {0, 0, 0, 0};
  // The answer is -1 while the overlay is shown and 0 after "invis".
  EXPECT_EQ(kyvowind_getrect(h.wind, &r), -1);
  EXPECT_EQ((int)r.width, 200);
  EXPECT_EQ((int)r.height, 100);
  // a change of "devicerects" re-places at once; another attribute moves nothing
  h.rects({10, 20, 400, 300, 0, 0, 200, 100});
  // Checked without pumping, as the attribute's setter places the toolkit window itself; only the
  // server's copy needs the wait below.
  EXPECT_EQ(h.overlay()->window->getBounds(), juce::Rectangle<int>(10, 20, 200, 100));
  EXPECT_TRUE(zektest::wait_for([&] { return overlay_on_screen(h.overlay()) == juce::Rectangle<int>(110, 120, 200, 100); }, 5000))
      << overlay_on_screen(h.overlay()).toString();
  EXPECT_EQ(h.content.getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
  object_attr_setobj(h.wind, S("windowhandle"), nullptr);
  EXPECT_EQ(h.overlay()->window->getBounds(), juce::Rectangle<int>(10, 20, 200, 100));
  // seven values leave the placement alone
  t_atom_long seven[7] = {1, 1, 1, 1, 1, 1, 1};
  object_attr_setlong_array(h.wind, S("devicerects"), 7, seven);
  h.wind->component->updateDeviceRects();
  // Taking the window down drops the overlay and detaches the content, which belongs to the view's
  // side and lives on.
  object_method(h.wind, S("invis"));
  EXPECT_EQ(h.overlay(), nullptr);
  EXPECT_EQ(kyvowind_getrect(h.wind, &r), 0);
  EXPECT_EQ(h.content.getParentComponent(), nullptr);
}

// The small tolerance allows for rounding in the renderer. Alpha must be full, so an unpainted
// transparent pixel does not pass.
bool blue_at(const juce::Image &im, int x, int y) {
  juce::Colour c = im.getPixelAt(x, y);
  return c.getBlue() > 250 && c.getRed() < 5 && c.getGreen() < 5 && c.getAlpha() == 255;
}

TEST(Kyvowind, GrowingErasesTheNewStripsOnceShrinkingNever) {
  Host h;
  h.rects({0, 0, 200, 100, 0, 0, 200, 100});
  object_method(h.wind, S("vis"));
  pump();
  zek::OverlayWindow *o = h.overlay();
  ASSERT_TRUE(o);
  EXPECT_EQ(o->needsErase, 0);
  // Growing from 200 by 100 to 300 by 150 records the old size and marks the new area for one
  // erase.
  h.rects({0, 0, 300, 150, 0, 0, 300, 150});
  EXPECT_EQ(o->needsErase, 1);
  EXPECT_EQ(o->oldWidth, 200);
  EXPECT_EQ(o->oldHeight, 100);
  // Channels run to 65535, and index 2 is blue. The patcher is blue and the view white, so this
  // shows which of the two colours is used.
  EXPECT_EQ(o->eraseColour[2], 65535);
  // The image starts cleared, so alpha 0 afterwards means that paint left the pixel alone.
  juce::Image im(juce::Image::ARGB, 300, 150, true);
  {
    // The inner scope ends the graphics context before the pixels are read.
    juce::Graphics g(im);
    o->window->paint(g);
  }
  EXPECT_TRUE(blue_at(im, 250, 20));   // right of x = 200
  EXPECT_TRUE(blue_at(im, 20, 125));   // below y = 100
  EXPECT_EQ(im.getPixelAt(100, 50).getAlpha(), 0);  // the old area stays
  EXPECT_EQ(o->needsErase, 0);
  juce::Image again(juce::Image::ARGB, 300, 150, true);
  {
    juce::Graphics g(again);
    o->window->paint(g);
  }
  EXPECT_EQ(again.getPixelAt(250, 20).getAlpha(), 0);
  h.rects({0, 0, 300, 150, 0, 0, 100, 50});
  EXPECT_EQ(o->needsErase, 0);
}

TEST(Kyvowind, VisTwiceTakesTheFirstOverlayDown) {
  Host h;
  // The count already includes the host's window, so one overlay makes it before + 1 and a
  // leftover first overlay would make it before + 2.
  int before = juce::Desktop::getInstance().getNumComponents();
  h.rects({0, 0, 200, 100, 0, 0, 200, 100});
  object_method(h.wind, S("vis"));
  void *first = object_method(h.wind, S("getsyswind"));
  object_method(h.wind, S("vis"));
  void *second = object_method(h.wind, S("getsyswind"));
  EXPECT_TRUE(first && second);
  EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), before + 1);
  EXPECT_EQ(h.content.getParentComponent(), h.wind->component);
  pump();
}

// Records each window it is handed and answers 7 at the second one, a value that can then be
// recognised as the result of the whole iteration.
long stop_at_second(t_object *, void *data, t_kyvowind *w) {
  auto *seen = (std::vector<t_kyvowind *> *)data;
  seen->push_back(w);
  return seen->size() == 2 ? 7 : 0;
}

TEST(Kyvowind, IterateStopsAtTheFirstNonZeroAnswer) {
  // Three windows exist, so the walk has a third to skip. The visited ones come in the order they
  // were made.
  Host a, b, c;
  std::vector<t_kyvowind *> seen;
  EXPECT_EQ(kyvowind_iterate(nullptr, stop_at_second, &seen), 7);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], a.wind);
  EXPECT_EQ(seen[1], b.wind);
}

TEST(Kyvowind, FreedWhileShown) {
  // Counted before the Host exists, so at the end both its window and the overlay must have gone.
  int before = juce::Desktop::getInstance().getNumComponents();
  {
    Host h;
    h.rects({0, 0, 200, 100, 0, 0, 200, 100});
    object_method(h.wind, S("vis"));
    pump();
    object_free(h.wind);
    h.wind = nullptr;
    // The content outlives the kyvowind, so a parent left here would point to a freed component.
    EXPECT_EQ(h.content.getParentComponent(), nullptr);
  }
  pump();
  EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), before);
}

/* the pixels of a screen area that are of one colour, of all */
double share_of(juce::Rectangle<int> area, juce::Colour want) {
  // An image that could not be taken counts as a share of 0, so polling goes on. The share is
  // exactly 1.0 when all pixels match, as equal counts are divided, which makes the == 1.0 checks
  // sound.
  juce::Image im = zektest::screen_image(area);
  if (!im.isValid() || im.getWidth() * im.getHeight() == 0) return 0;
  int n = zektest::count_pixels(im, im.getBounds(), [&](juce::Colour c) { return zektest::colour_near(c, want, 8); });
  return (double)n / (im.getWidth() * im.getHeight());
}

/* A sequencer's window is another client's: a plain window of the
   server's depth, away from the toolkit window the host fixture makes. */
TEST(Kyvowind, TheServerShowsTheDeviceInsideAnotherClientsWindow) {
  Display *d = XOpenDisplay(nullptr);
  ASSERT_TRUE(d);
  ::Window seq = XCreateSimpleWindow(d, DefaultRootWindow(d), 800, 500, 400, 300, 0, 0, 0x0000ff);
  XMapWindow(d, seq);
  // The round trip makes sure the server has the window before the toolkit, on its own connection,
  // uses its id.
  XSync(d, False);
  {
    // The Host lives in its own scope so that the overlay is gone before the window around it is
    // destroyed, as X destroys child windows along with their parent.
    Host h;
    double red[4] = {1, 0, 0, 1};
    std::copy(red, red + 4, h.view->bgcolor);
    object_attr_setobj(h.wind, S("windowhandle"), (t_object *)(uintptr_t)seq);
    h.rects({0, 0, 200, 100, 30, 20, 200, 100});
    object_method(h.wind, S("vis"));
    ASSERT_TRUE(h.overlay() && h.overlay()->window);
    // The host window's corner plus the offset of the visible part: 800 + 30 and 500 + 20.
    const juce::Rectangle<int> at(830, 520, 200, 100);
    EXPECT_TRUE(zektest::wait_for([&] { return overlay_on_screen(h.overlay()) == at; }, 5000))
        << overlay_on_screen(h.overlay()).toString();
    EXPECT_TRUE(zektest::wait_for([&] { return share_of(at, juce::Colours::red) == 1.0; }, 5000))
        << "the overlay shows " << zektest::screen_pixel(at.getCentre()).toString();
    /* the sequencer's own window around it keeps its colour */
    EXPECT_EQ(zektest::screen_pixel({810, 510}), juce::Colour(0, 0, 255));
    // Writing the field directly goes round the attribute's setter, so the "repaint" message is
    // what must bring the new colour to the screen.
    double green[4] = {0, 1, 0, 1};
    std::copy(green, green + 4, h.view->bgcolor);
    object_method(h.wind, S("repaint"));
    EXPECT_TRUE(zektest::wait_for([&] { return share_of(at, juce::Colour(0, 255, 0)) == 1.0; }, 5000))
        << "after a repaint the overlay shows " << zektest::screen_pixel(at.getCentre()).toString();
    object_method(h.wind, S("invis"));
  }
  XDestroyWindow(d, seq);
  XCloseDisplay(d);
}

}  // namespace
