/* Parameter colours: the 24 names with their first colours, the host's
   "colors_changed" reaching registered class colours through the object
   defaults, and the name lookups. */
#include "tests/support/console_capture.h"
#include "tests/support/param_fixture.h"

namespace {

// The tests act as the host: they call parameter_init, send messages by name to the global colour
// object and read colours back with object_parameter_color_get. Colours go in as a dictionary of
// four floats per name and come out as a t_jrgba. A class that registers a colour name takes part
// in each "colors_changed", which updates its entry in the defaults object or prints a line when
// the name is absent.
t_symbol *S(const char *s) { return gensym(s); }

// Read from the symbol on each call; parameter_init must have run first.
t_object *colors() { return (t_object *)S("param_global_instance")->s_thing; }

struct Named {
  const char *name;
  // Components from 0 to 255; the test divides by 255, so 170 is expected as about 0.667.
  int r, g, b;
};
const Named kFirst[] = {
    {"surface_bg", 170, 178, 183}, {"value_arc", 242, 96, 0},  {"control_fg", 0, 5, 20},
    {"selection", 249, 210, 14},   {"led_bg", 127, 134, 147}, {"numbox_triangle", 255, 97, 0},
};

class ParamColors : public ParamTest {};

TEST_F(ParamColors, NamesHaveTheirColoursBeforeTheHostSendsAny) {
  parameter_init();
  for (const Named &c : kFirst) {
    // 9 lies outside the range of a colour, so a component left unwritten fails the check.
    t_jrgba got = {9, 9, 9, 9};
    ASSERT_EQ(object_parameter_color_get(nullptr, S(c.name), &got), 0) << c.name;
    EXPECT_NEAR(got.red, c.r / 255.0, 1e-9) << c.name;
    EXPECT_NEAR(got.green, c.g / 255.0, 1e-9) << c.name;
    EXPECT_NEAR(got.blue, c.b / 255.0, 1e-9) << c.name;
    EXPECT_EQ(got.alpha, 1) << c.name;
  }
  // An unknown name leaves red, green and blue alone but still raises alpha from 0 to 1.
  t_jrgba other = {0.5, 0.5, 0.5, 0};
  EXPECT_EQ(object_parameter_color_get(nullptr, S("no_such_colour"), &other), -1);
  EXPECT_EQ(other.alpha, 1) << "alpha is set all the same";
  EXPECT_EQ(other.red, 0.5);
}

TEST_F(ParamColors, NameLookups) {
  parameter_init();
  EXPECT_EQ((long)(t_ptr_int)object_method(colors(), S("colorname_to_index"), S("led_bg")), 23);
  EXPECT_EQ((long)(t_ptr_int)object_method(colors(), S("colorname_to_index"), S("purple")), -1);
  EXPECT_EQ(object_method(colors(), S("index_to_colorname"), 8L), S("value_arc"));
  // The 24 names use indexes 0 to 23, so 24 is the first past the end and gives null.
  EXPECT_EQ(object_method(colors(), S("index_to_colorname"), 24L), nullptr);
  t_linklist *names = (t_linklist *)S("kyvo_color_list")->s_thing;
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(linklist_getsize(names), 24);
  EXPECT_NE(object_method(colors(), S("getdefaults")), nullptr);
}

TEST_F(ParamColors, HostColoursReachRegisteredClassColours) {
  parameter_init();
  /* the object box's "color" follows "control_bg" from its class set-up */
  t_class *c = class_findbyname(S("box"), S("newobj"));
  ASSERT_NE(c, nullptr);
  ASSERT_NE(object_attr_get(defaults_getinstance(), S("newobj_color")), nullptr);
  t_object *defs = (t_object *)object_method(colors(), S("getdefaults"));

  t_dictionary *d = dictionary_new();
  t_atom blue[4];
  atom_setfloat(blue, 0), atom_setfloat(blue + 1, 0), atom_setfloat(blue + 2, 1), atom_setfloat(blue + 3, 1);
  dictionary_appendatoms(d, S("value_arc"), 4, blue);
  dictionary_appendatoms(d, S("control_bg"), 4, blue);
  testing::internal::CaptureStdout();
  object_method(colors(), S("colors_changed"), d);
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  object_free(d);
  t_jrgba got;
  ASSERT_EQ(object_parameter_color_get(nullptr, S("value_arc"), &got), 0);
  EXPECT_EQ(got.red, 0);
  EXPECT_EQ(got.blue, 1);
  long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(object_attr_getvalueof(defs, S("newobj_color"), &ac, &av), 0);
  ASSERT_EQ(ac, 4);
  EXPECT_EQ(atom_getfloat(av + 2), 1.f) << "the class colour follows the host's colour";
  EXPECT_EQ(atom_getfloat(av), 0.f);
  // The query allocated these atoms, so they are freed here.
  sysmem_freeptr(av);
}

TEST_F(ParamColors, RegisteredNameWithoutAHostColourIsReported) {
  parameter_init();
  t_class *c = class_new("pcolorbox2", nullptr, nullptr, (long)sizeof(t_object), nullptr, 0);
  // Registering is enough to make "led_bg" a name the host is expected to send; no object of the
  // class is needed.
  class_parameter_register_default_color(c, S("bg"), S("led_bg"));
  t_dictionary *d = dictionary_new();
  t_atom grey[4];
  for (int i = 0; i < 4; i++) atom_setfloat(grey + i, 0.5f);
  dictionary_appendatoms(d, S("surface_bg"), 4, grey);
  testing::internal::CaptureStdout();
  object_method(colors(), S("colors_changed"), d);
  // A null dictionary must be survived as well.
  object_method(colors(), S("colors_changed"), nullptr);
  // Stdio may still hold the line in its buffer, so it is flushed before the capture ends.
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  object_free(d);
  EXPECT_NE(out.find("missing colorname in ColorsChanged(): led_bg\n"), std::string::npos);
}

}  // namespace
