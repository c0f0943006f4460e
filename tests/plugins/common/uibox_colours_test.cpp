/* Every colour of every user-interface box shows where the view paints
   it.  For each class, each colour attribute the inspector offers is
   saved in a document with a colour no box uses, the document is opened,
   the box is brought into the state in which that colour shows (checked,
   focused, dragged, hovered ...), and the view's picture of the box must
   hold the colour, where the same box with its default colours holds
   none of it.  (imgbox has no colour of its own.) */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "patcher/records/jbox_calls.h"
#include "plugins/kyvo.gain~/kyvogain.h"
#include "tests/plugins/plugin_fixture.h"
#include "tests/view/view_fixture.h"
#include "view/patcher/PatcherComponent.h"

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

const t_jrgba kProbe = {0.85, 0.05, 0.75, 1};

const juce::Colour kProbeColour = juce::Colour::fromFloatRGBA((float)kProbe.red, (float)kProbe.green,
                                                              (float)kProbe.blue, 1.0f);

/* a box opened from a document: the patcher, a view and the box */
struct Opened {
  t_object *patcher = nullptr, *view = nullptr, *box = nullptr;
  ~Opened() {
    if (view) object_free(view);
    if (patcher) object_free(patcher);
  }
};

void open(Opened &o, const std::string &boxjson) {
  std::string json = "{\"boxes\": [{\"box\": {\"id\": \"b\", " + boxjson + "}}]}";
  t_object *reader = jsonreader_new();
  t_atom result;
  atom_setobj(&result, nullptr);
  jsonreader_parse(reader, json.c_str(), &result);
  object_free(reader);
  auto *doc = (t_dictionary *)atom_getobj(&result);
  ASSERT_TRUE(doc) << json;
  t_atom a;
  atom_setobj(&a, doc);
  loadbang_clearqueue();
  o.patcher = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a);
  loadbang_dequeue();
  object_free(doc);
  ASSERT_TRUE(o.patcher) << json;
  o.box = (t_object *)jpatcher_getboxfromid((t_jpatcher *)o.patcher, gensym("b"));
  ASSERT_TRUE(o.box) << json;
  o.view = viewtest::make_view(o.patcher);
  ASSERT_TRUE(o.view);
  viewtest::component(o.view)->setSize(400, 300);
}

juce::Image picture(const Opened &o) {
  t_rect r;
  jbox_get_patching_rect(o.box, &r);
  /* deferred text, then the redraws the boxes asked for */
  for (int i = 0; i < 4; i++) sched_dequeue();
  sysqelem_dequeue();
  return viewtest::component(o.view)->createPatcherSnapshot(&r);
}

int distance(juce::Colour a, juce::Colour b) {
  return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
         std::abs(a.getBlue() - b.getBlue());
}

/* pixels of the probe's own colour */
int probe_pixels(const juce::Image &im) {
  int n = 0;
  for (int y = 0; y < im.getHeight(); y++)
    for (int x = 0; x < im.getWidth(); x++) n += distance(im.getPixelAt(x, y), kProbeColour) < 30;
  return n;
}

/* pixels that came nearer the probe than the default colours paint them:
   thin antialiased lines and gradients show the colour only in part */
int moved_to_probe(const juce::Image &def, const juce::Image &im) {
  if (def.getBounds() != im.getBounds()) return -1;
  int n = 0;
  for (int y = 0; y < im.getHeight(); y++)
    for (int x = 0; x < im.getWidth(); x++)
      n += distance(im.getPixelAt(x, y), kProbeColour) < distance(def.getPixelAt(x, y), kProbeColour) - 40;
  return n;
}

/* the colour attributes the inspector offers for a class */
std::vector<std::string> colour_attributes(t_object *box) {
  std::vector<std::string> names;
  long n = 0;
  t_symbol **all = nullptr;
  object_attr_getnames(box, &n, &all);
  for (long i = 0; i < n; i++) {
    long ac = 0;
    t_atom *av = nullptr;
    bool rgba = object_attr_attr_getvalueof(box, all[i], gensym("style"), &ac, &av) == 0 && ac > 0 &&
                atom_getsym(av) == gensym("rgba");
    if (av) sysmem_freeptr(av);
    if (rgba && !object_attr_attr_getlong(box, all[i], gensym("invisible"))) names.emplace_back(all[i]->s_name);
  }
  if (all) sysmem_freeptr(all);
  return names;
}

using State = std::function<void(const Opened &)>;

void send(const Opened &o, const char *text) { boxtest::send_text(o.box, text); }
void focus(const Opened &o) { jbox_call_focus(o.box, "focusgained", o.view); }
void drag(const Opened &o) {
  jbox_call_mouse(o.box, "mousedown", o.view, {20, 10}, 0);
  jbox_call_mousedragdelta(o.box, o.view, {0, -3}, 0);
}
void on(const Opened &o) { send(o, "set 1"); }
/* painted once first: the button's area is laid out as it paints */
void over(const Opened &o) {
  picture(o);
  jbox_call_mouse(o.box, "mousemove", o.view, {50, 10}, 0);
}
void on_and_over(const Opened &o) { on(o), over(o); }
void loud(const Opened &o) {
  auto *x = (t_kyvogain *)o.box;
  x->envelope[0] = x->envelope[1] = 4.0; /* 12 dB */
}
void inactive(const Opened &o) {
  object_attr_setchar(o.box, gensym("active"), 0);
  auto *x = (t_kyvogain *)o.box;
  x->envelope[0] = x->envelope[1] = 0.5;
}
void gain_focus(const Opened &o) { object_attr_setchar(o.box, gensym("hasfocus"), 1); }

struct Kind {
  const char *zekclass;
  const char *box; /* the box's own part of the document */
  /* the state in which a colour shows, for the colours that need one
     ("" for every other colour of the class) */
  std::map<std::string, State> states;
  /* colours that the box's own picture never holds */
  std::set<std::string> elsewhere = {};
};

}  // namespace

TEST(UiBoxColours, EveryColourAttributeShowsInThePaintedBox) {
  plugtest::prepare();
  sysqelem_setflushinterval(0, nullptr);
  nametab_add(gensym("flonum"), gensym("number"), gensym(""));
  const std::vector<Kind> kinds = {
      {"toggle", "\"patching_rect\": [10, 10, 30, 30]", {{"checkedcolor", [](const Opened &o) { send(o, "int 1"); }}}},
      {"button", "\"patching_rect\": [10, 10, 30, 30]", {{"blinkcolor", [](const Opened &o) { send(o, "bang"); }}}},
      {"comment", "\"patching_rect\": [10, 10, 120, 20], \"text\": \"a comment\"", {}},
      {"panel", "\"patching_rect\": [10, 10, 60, 40], \"border\": 2",
       {{"grad1", [](const Opened &o) { send(o, "mode 1"); }}, {"grad2", [](const Opened &o) { send(o, "mode 1"); }}}},
      {"number", "\"patching_rect\": [10, 10, 80, 22]",
       {{"htricolor", focus}, {"htextcolor", drag}, {"hbgcolor", drag}}},
      {"flonum", "\"patching_rect\": [10, 10, 80, 22]",
       {{"htricolor", focus}, {"htextcolor", drag}, {"hbgcolor", drag}}},
      /* a toggle: the on colours show once it is on, the over colours under the pointer */
      {"wordkey", "\"patching_rect\": [10, 10, 100, 22], \"mode\": 1, \"text\": \"word\", \"texton\": \"word\"",
       {{"bgoncolor", on}, {"textoncolor", on}, {"borderoncolor", on}, {"bgovercolor", over},
        {"textovercolor", over}, {"bgoveroncolor", on_and_over}, {"textoveroncolor", on_and_over}}},
      /* the toggle colour in toggle mode while on, the arrow's own colours
         with the arrow not linked to the text */
      {"picklist", "\"patching_rect\": [10, 10, 100, 22], \"items\": [\"one\", \",\", \"two\"], \"arrowlink\": 0",
       {{"togcolor", [](const Opened &o) { send(o, "mode 4"), send(o, "settoggle 1"); }}},
       /* the menu's own colours, painted by the pop-up menu it opens; one kept only for documents */
       {"bgcolor2", "textcolor2", "hltcolor", "discolor"}},
      /* eight sliders above their base, candycane colours for seven of them, peaks drawn */
      {"barfield", "\"patching_rect\": [10, 10, 100, 60], \"size\": 8, \"candycane\": 8, \"drawpeaks\": 1",
       {{"", [](const Opened &o) { send(o, "list 0.6 0.6 0.6 0.6 0.6 0.6 0.6 0.6"); }}}},
      /* meters at a level over the top (the hot colours) and under it (the
         warm and cold ones), and the inactive meter's own colours */
      {"kyvo.gain~", "\"patching_rect\": [10, 10, 48, 136], \"showname\": 0",
       {{"hotcolor", loud}, {"overloadcolor", loud}, {"warmcolor", loud}, {"coldcolor", loud},
        {"inactivewarmcolor", inactive}, {"inactivecoldcolor", inactive}, {"trioncolor", gain_focus},
        {"focusbordercolor", gain_focus}},
       /* the modulation dot lies under the triangle until a modulation moves the value */
       {"modulationcolor"}},
  };
  for (const Kind &k : kinds) {
    Opened plain;
    ASSERT_NO_FATAL_FAILURE(open(plain, std::string("\"zekclass\": \"") + k.zekclass + "\", " + k.box));
    std::vector<std::string> colours = colour_attributes(plain.box);
    EXPECT_FALSE(colours.empty()) << k.zekclass;
    for (const std::string &c : colours) {
      if (k.elsewhere.count(c)) continue;
      SCOPED_TRACE(std::string(k.zekclass) + " " + c);
      auto state = k.states.find(c);
      if (state == k.states.end()) state = k.states.find("");
      Opened def;
      ASSERT_NO_FATAL_FAILURE(open(def, std::string("\"zekclass\": \"") + k.zekclass + "\", " + k.box));
      if (state != k.states.end()) state->second(def);
      juce::Image plainpicture = picture(def);
      EXPECT_EQ(probe_pixels(plainpicture), 0) << "the default colours hold no probe";
      char probe[128];
      std::snprintf(probe, sizeof probe, "\"%s\": [%g, %g, %g, 1]", c.c_str(), kProbe.red, kProbe.green, kProbe.blue);
      Opened o;
      ASSERT_NO_FATAL_FAILURE(open(o, std::string("\"zekclass\": \"") + k.zekclass + "\", " + k.box + ", " + probe));
      if (state != k.states.end()) state->second(o);
      EXPECT_GT(moved_to_probe(plainpicture, picture(o)), 3) << "the colour shows";
    }
  }
}
