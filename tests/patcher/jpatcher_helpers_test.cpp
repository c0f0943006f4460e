/* Colour, geometry and dictionary helpers, the openers, the library's
   start-up and its symbol table.  The application's box-colour table and
   the "zek" object are stood in by this test. */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "patcher/jpatcher_syms.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

/* the application's box-colour table: its first entry grey, then a few
   of the box colours at positions 11..13 */
extern "C" long boxcolor_rgb2index(t_rgbcolor *rgb) {
  // Ten empty entries fill positions 1 to 10, which puts the next colour at 11. Positions 14 and
  // 15 are zero as well, so black is found at 1, the first match.
  static const t_rgbcolor table[16] = {{43690, 43690, 43690}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                                       {39321, 39321, 65535}, {26214, 26214, 52428}, {39321, 26214, 39321}};
  for (long i = 0; i < 16; i++)
    if (table[i].red == rgb->red && table[i].green == rgb->green && table[i].blue == rgb->blue) return i;
  // Only an exact match of all three components counts; there is no nearest colour.
  return -1;
}

namespace {

void start() {
  // The comma expression runs the kernel's start-up and then yields true. As a static initialiser
  // it runs once, so every test can call start() without caring which one comes first.
  static bool done = (zek_kernel_init(), true);
  (void)done;
}

// Each array attribute has a count beside its values. The count is what lets the four-value rect
// hold just two values later on.
struct Holder {
  t_object ob;
  void *obex;
  float color[4];
  long colorcount;
  float rect[4];
  long rectcount;
};

t_class *holder_class() {
  static t_class *c = [] {
    // The kernel must be up before the class and its symbols are made.
    start();
    // The constructor may call holder_class() because it runs when an object is made, after c is
    // set. A call during the initialisation would re-enter the static.
    t_class *k = class_new("helpers_holder", (method)(void (*)(void))+[]() -> void * {
      return object_alloc(holder_class());
    }, nullptr, sizeof(Holder), nullptr, 0);
    class_obexoffset_set(k, offsetof(Holder, obex));
    // At most four values, stored as float32, with separate offsets for count and data. The
    // storage type decides what the tests can expect back.
    class_addattr(k, attr_offset_array_new("color", gensym("float32"), 4, 0, nullptr, nullptr,
                                           offsetof(Holder, colorcount), offsetof(Holder, color)));
    class_addattr(k, attr_offset_array_new("rect", gensym("float32"), 4, 0, nullptr, nullptr,
                                           offsetof(Holder, rectcount), offsetof(Holder, rect)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST(JpatcherHelpers, AttributeColoursRectsPointsAndSizes) {
  t_object *x = (t_object *)object_alloc(holder_class());
  t_jrgba c = {0.1, 0.2, 0.3, 0.4}, back = {};
  ASSERT_EQ(object_attr_setcolor(x, gensym("color"), &c), 0);
  ASSERT_EQ(object_attr_getcolor(x, gensym("color"), &back), 0);
  // The colour passes through float32 storage, so 0.1 returns as (double)0.1f and would not equal
  // the double 0.1.
  EXPECT_EQ(back.red, (double)0.1f);
  EXPECT_EQ(back.alpha, (double)0.4f);
  EXPECT_EQ(object_attr_getcolor(x, gensym("color"), nullptr), -1);
  EXPECT_EQ(object_attr_setcolor(nullptr, gensym("color"), &c), -1);
  EXPECT_NE(object_attr_getcolor(x, gensym("nosuch"), &back), 0);

  t_rect r = {1, 2, 30.5, 40}, rb = {};
  ASSERT_EQ(object_attr_set_rect(x, gensym("rect"), &r), 0);
  ASSERT_EQ(object_attr_get_rect(x, gensym("rect"), &rb), 0);
  // 30.5 has an exact float32 form, so this one can be compared without a cast.
  EXPECT_EQ(rb.width, 30.5);
  EXPECT_EQ(object_attr_get_rect(x, nullptr, &rb), -1);
  /* a point needs exactly two values: the four-valued rect refuses */
  t_pt p = {};
  EXPECT_EQ(object_attr_getpt(x, gensym("rect"), &p), -1);
  t_pt two = {5, 6};
  // Writing a point sets the attribute's count to 2, which is why the same getpt that failed above
  // now succeeds. The size read below gets the same pair: width 5, height 6.
  ASSERT_EQ(object_attr_setpt(x, gensym("rect"), &two), 0);
  ASSERT_EQ(object_attr_getpt(x, gensym("rect"), &p), 0);
  EXPECT_EQ(p.y, 6);
  t_size s = {};
  ASSERT_EQ(object_attr_getsize(x, gensym("rect"), &s), 0);
  EXPECT_EQ(s.width, 5);
  object_free(x);
}

TEST(JpatcherHelpers, ColourConversions) {
  start();
  t_jrgba c;
  set_jrgba_from_boxcolor_index(2, &c);
  // This colour does not come from the table above, which has black at position 2. The table
  // serves the way back, from colour to index.
  EXPECT_EQ(c.red, 204 / 255.0);
  EXPECT_EQ(c.green, 156 / 255.0);
  EXPECT_EQ(c.blue, 97 / 255.0);
  EXPECT_EQ(c.alpha, 1.0);
  // None of these indices fails; each gives white. With components of at most 1, a sum of 3 means
  // that all of them are 1.
  for (long white : {0L, 17L, 1L, -3L}) {
    set_jrgba_from_boxcolor_index(white, &c);
    EXPECT_EQ(c.red + c.green + c.blue, 3.0) << white;
  }
  set_jrgba_from_boxcolor_index(12, &c);
  // The two directions are one apart: index 12 sets a colour which the lookup finds at position
  // 11, and likewise 13 gives 12.
  EXPECT_EQ(get_boxcolor_index_from_jrgba(&c), 11);
  set_jrgba_from_boxcolor_index(13, &c);
  EXPECT_EQ(get_boxcolor_index_from_jrgba(&c), 12);
  set_jrgba_from_boxcolor_index(1, &c);
  // White is not in the table, so the lookup's -1 is passed on.
  EXPECT_EQ(get_boxcolor_index_from_jrgba(&c), -1);

  t_rgbcolor rgb = {65535, 32768, 0};
  // Four atoms although the colour has three components: the float form also writes an alpha at
  // av[3].
  t_atom av[4];
  rgbtoatoms(&rgb, av, 0);
  EXPECT_EQ(atom_getlong(av), 255);
  // 16-bit components are brought down to 8 bits in the integer form: 65535 gives 255 and 32768
  // gives 128.
  EXPECT_EQ(atom_getlong(av + 1), 128);
  EXPECT_EQ(atom_getlong(av + 2), 0);
  rgbtoatoms(&rgb, av, 1);
  EXPECT_EQ(av[3].a_type, ATOM_FLOAT);
  EXPECT_FLOAT_EQ(atom_getfloat(av + 1), 32768 / 65535.0f);
  EXPECT_EQ(atom_getfloat(av + 3), 1.0f);

  // Integer components are clamped to 0..255 and then multiplied by 257. So 300 becomes 255 and
  // 65535, -5 becomes 0, and 128 becomes 32896.
  atom_setlong(av, 300);
  atom_setlong(av + 1, -5);
  atom_setlong(av + 2, 128);
  atomstorgb(3, av, &rgb, 0);
  EXPECT_EQ(rgb.red, 65535);
  EXPECT_EQ(rgb.green, 0);
  EXPECT_EQ(rgb.blue, 32896);
  atom_setfloat(av, 0.5);
  atomstorgb(1, av, &rgb, 1);
  // 0.5 * 65535 is 32767.5, and the fraction is cut off rather than rounded up.
  EXPECT_EQ(rgb.red, 32767);
  EXPECT_EQ(rgb.green, 0) << "missing components are 0";

  atomstojrgba(2, av, &c);
  EXPECT_EQ(c.red, 0.5);
  EXPECT_EQ(c.blue, 0);
  // A missing alpha counts as opaque, unlike a missing blue, which is 0.
  EXPECT_EQ(c.alpha, 1);
  t_jrgba in = {0.25, 0.5, 0.75, 0.125};
  jrgbatoatoms(&in, av);
  atomstojrgba(4, av, &c);
  EXPECT_EQ(c.alpha, 0.125);
}

TEST(JpatcherHelpers, DictionaryForms) {
  start();
  t_dictionary *d = dictionary_new();
  t_rgbcolor rgb = {65535, 0, 32896}, out = {1, 1, 1}, def = {7, 8, 9};
  dictionary_appendrgbcolor(d, gensym("rgb"), &rgb, 0);
  ASSERT_EQ(dictionary_getdefrgbcolor(d, gensym("rgb"), &out, &def, 0), 0);
  EXPECT_EQ(out.red, 65535);
  // The value survives because it is a multiple of 257: 32896 is stored as 128 and read back as
  // 128 * 257. A component such as 32768 would come back as 32896.
  EXPECT_EQ(out.blue, 128 * 257);
  EXPECT_NE(dictionary_getdefrgbcolor(d, gensym("missing"), &out, &def, 0), 0);
  // A missing key is reported by the result, yet the default is still copied out, so callers may
  // ignore the result.
  EXPECT_EQ(out.green, 8);

  t_jrgba c = {0.1, 0.2, 0.3, 0.5}, cd = {9, 9, 9, 9}, cout = {};
  dictionary_appendjrgba(d, gensym("c"), &c);
  ASSERT_EQ(dictionary_getdefjrgba(d, gensym("c"), &cout, &cd), 0);
  EXPECT_EQ(cout.alpha, 0.5);
  EXPECT_EQ(cout.red, (double)0.1f);
  t_atom three[3];
  for (int i = 0; i < 3; i++) atom_setfloat(three + i, 0.5);
  dictionary_appendatoms(d, gensym("three"), 3, three);
  ASSERT_EQ(dictionary_getdefjrgba(d, gensym("three"), &cout, &cd), 0);
  // Three values are a valid colour: the call succeeds and fills in alpha 1, not the default's 9.
  EXPECT_EQ(cout.alpha, 1.0);
  EXPECT_NE(dictionary_getdefjrgba(d, gensym("none"), &cout, &cd), 0);
  EXPECT_EQ(cout.red, 9);

  t_rect r = {1, 2, 3, 4}, rout = {-1, -1, -1, -1};
  dictionary_appendtrect(d, gensym("r"), &r);
  ASSERT_EQ(dictionary_gettrect(d, gensym("r"), &rout), 0);
  EXPECT_EQ(rout.height, 4);
  t_rect untouched = {-1, -1, -1, -1};
  // The key exists but holds three values where a rectangle needs four. There is no default in
  // this getter, so the caller's rectangle keeps its old contents.
  EXPECT_EQ(dictionary_gettrect(d, gensym("three"), &untouched), -1);
  EXPECT_EQ(untouched.x, -1);
  EXPECT_NE(dictionary_gettrect(d, gensym("none"), &untouched), 0);

  t_pt p = {7.5, 8}, pout = {};
  dictionary_appendtpt(d, gensym("p"), &p);
  ASSERT_EQ(dictionary_gettpt(d, gensym("p"), &pout), 0);
  EXPECT_EQ(pout.x, 7.5);

  // The fields run top, left, bottom, right, while the stored atoms run left, top, right, bottom:
  // {10, 20, 30, 40} is kept as 20 10 40 30.
  t_qdrect q = {10, 20, 30, 40}, qout = {};
  dictionary_appendqdrect(d, gensym("q"), &q);
  long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(d, gensym("q"), &ac, &av), 0);
  ASSERT_EQ(ac, 4);
  EXPECT_EQ(atom_getlong(av), 20) << "left first";
  EXPECT_EQ(atom_getlong(av + 1), 10);
  EXPECT_EQ(atom_getlong(av + 3), 30) << "bottom last";
  ASSERT_EQ(dictionary_getqdrect(d, gensym("q"), &qout), 0);
  EXPECT_EQ(qout.top, 10);
  EXPECT_EQ(qout.right, 40);
  object_free(d);
}

/* A stand-in application object that records what it is sent. */
struct Recorder {
  t_object ob;
};
std::vector<std::string> g_received;

// Logs a message as its name and arguments joined by bars. A bar marks each argument, so text
// containing spaces can be seen to have arrived as one atom.
void *recorder_anything(Recorder *, t_symbol *s, long ac, t_atom *av) {
  std::string line = s->s_name;
  for (long i = 0; i < ac; i++) line += std::string("|") + atom_getsym(av + i)->s_name;
  g_received.push_back(line);
  return nullptr;
}

TEST(JpatcherApi, StartUpOnceFileFormatAndQuery) {
  start();
  static t_class *c = [] {
    t_class *k = class_new("helpers_zek", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
    class_addmethod(k, (method)recorder_anything, "anything", ATOM_VARIABLE, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  t_object *zek = (t_object *)object_alloc(c);
  // The previous binding is kept and put back before the recorder is freed, so the symbol is not
  // left pointing at a freed object.
  t_object *old = gensym("zek")->s_thing;
  gensym("zek")->s_thing = zek;
  g_received.clear();
  jpatcher_api_init();
  EXPECT_TRUE(g_received.empty()) << "the start-up ran once, at kernel start";
  classname_openquery("metro\" @x 1");
  ASSERT_EQ(g_received.size(), 1u);
  // The quote and the "@x 1" stay inside the single query argument; they neither end it nor start
  // another attribute.
  EXPECT_EQ(g_received[0], "newfilebrowser|@default_query|ezquery text contains metro\" @x 1");
  classname_openhelp("metro");
  classname_openrefpage("metro");
  EXPECT_EQ(jclipboard_datatypes(), 0) << "no clipboard class yet";
  gensym("zek")->s_thing = old;
  object_free(zek);
}

TEST(JpatcherSyms, GlobalsAreTheInternedSymbols) {
  start();
  EXPECT_EQ(ps_patcher, gensym("patcher"));
  // The symbol's text can differ from the variable's name: ps__set holds "set" and ps_jp_position
  // holds "position".
  EXPECT_EQ(ps__set, gensym("set"));
  EXPECT_EQ(ps_jp_position, gensym("position"));
  EXPECT_EQ(ps_varname_unset, gensym("varname_unset"));
  t_symbol *before = ps_boxnotify;
  // Filling the globals again has to give the same pointers, since symbols are compared by
  // address.
  jpatcher_syms_init();
  EXPECT_EQ(ps_boxnotify, before);
}

}  // namespace
