/* Rows dragged out of a data view: the drag object lives while its drag
   may still be dropped, and goes, once, when the next drag starts or the
   view goes. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "toolwindows/ConsoleWindow.h"
#include "toolwindows/DataViewComponent.h"
#include "zek/zek.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_jdrag.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// The toolkit starts before the first test and is shut down in TearDown, while the program is
// still running normally, instead of being left to static destruction.
struct Juce : ::testing::Environment {
  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
  void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
  void TearDown() override { gui.reset(); }
};
// The initialiser registers the environment before main runs the tests. googletest takes ownership
// of it, so nothing here deletes it.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new Juce);

// Answers the client itself whatever the row, since the row ids below are plain numbers and not
// objects.
t_object *row_object(t_object *x, void *) { return x; }

TEST(DataViewDrag, EachDragObjectIsFreedOnceWhenTheNextStartsOrTheViewGoes) {
  zek_kernel_init();
  static t_class *cc = [] {
    t_class *c = class_new("dvdragtestclient", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, (method)row_object, "getrowobject", ATOM_UNTYPED, 0);
    class_register(S("nobox"), c);
    return c;
  }();
  t_object *client = (t_object *)object_alloc(cc);
  t_jdataview *dv = jdataview_new();
  jdataview_setclient(dv, client);
  jdataview_addcolumn(dv, S("a"), nullptr, 1);
  // Ids start at 1, so no row's id is a null pointer.
  for (long r = 1; r <= 2; r++) jdataview_addrow(dv, (void *)(intptr_t)r);
  jdataview_setdragenabled(dv, 1);
  zek::dataview_setcomponentfactory(zek::console_makecomponent);
  jdataview_patchervis(dv, nullptr);
  auto *comp = dynamic_cast<zek::DataViewComponent *>(dv->d_components->front());
  ASSERT_TRUE(comp);

  juce::SparseSet<int> rows;
  // The range leaves out its end: {0, 1} is row 0 alone.
  rows.addRange({0, 1});
  juce::String first = comp->getDragSourceDescription(rows).toString();
  ASSERT_TRUE(first.isNotEmpty());
  EXPECT_TRUE(jdrag_fromstring(first.toRawUTF8())) << "alive while it may be dropped";
  // The same row again, so a different string can only come from a new drag object.
  juce::String second = comp->getDragSourceDescription(rows).toString();
  ASSERT_TRUE(second.isNotEmpty());
  EXPECT_NE(first, second);
  EXPECT_EQ(jdrag_fromstring(first.toRawUTF8()), nullptr) << "the ended drag's object is gone";
  EXPECT_TRUE(jdrag_fromstring(second.toRawUTF8()));

  jdataview_patcherinvis(dv, nullptr);
  // The strings are the test's own copies, so the second can still be looked up once the component
  // is gone.
  delete comp;
  EXPECT_EQ(jdrag_fromstring(second.toRawUTF8()), nullptr) << "the view took its last drag with it";
  object_free(dv);
  object_free(client);
}

}  // namespace
