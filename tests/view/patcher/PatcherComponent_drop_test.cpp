/* Files dropped on a patcher's view without a display: each toolkit
   callback becomes a patcher-view message that the view's owner answers,
   with the paths in UTF-8 in the toolkit's order; a drop is followed by
   "dragexit"; a view without an owner is not interested. */
#include "tests/view/view_fixture.h"

using namespace viewtest;

namespace {

// Defined at namespace scope so that the registration runs before main; googletest then owns the
// environment, and the pointer is not used again.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

// The one log that the recorders append to, built on first use; a test clears it before the calls
// it wants to count.
std::vector<std::string> &heard() {
  static std::vector<std::string> l;
  return l;
}

struct Owner {
  t_object ob;
};
// Writes one line per message, such as "dragenter 3 @10,20 /tmp/one.wav ...". Coordinates are cut
// to whole numbers and left out when pt is null. Returning 1 is what makes the owner answer
// "interested".
long record(const char *msg, t_object *, t_pt *pt, long argc, t_atom *argv) {
  std::string line = std::string(msg) + " " + std::to_string(argc);
  if (pt) line += " @" + std::to_string((long)pt->x) + "," + std::to_string((long)pt->y);
  for (long i = 0; i < argc; i++) line += std::string(" ") + atom_getsym(argv + i)->s_name;
  heard().push_back(line);
  return 1;
}
#define RECORDER(name) \
  long o_##name(Owner *, t_object *v, t_pt *pt, long argc, t_atom *argv) { return record(#name, v, pt, argc, argv); }
RECORDER(isinterestedinfiledrag)
RECORDER(dragenter)
RECORDER(dragmove)
RECORDER(dragexit)
RECORDER(dropfiles)

t_object *owner() {
  // Built and registered on the first call; later calls just allocate another instance.
  static t_class *c = [] {
    t_class *k = class_new("filedropowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_addmethod(k, (method)o_isinterestedinfiledrag, "isinterestedinfiledrag", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)o_dragenter, "dragenter", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)o_dragmove, "dragmove", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)o_dragexit, "dragexit", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)o_dropfiles, "dropfiles", ATOM_UNTYPED, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return (t_object *)object_alloc(c);
}

}  // namespace

TEST(FileDrops, ThreeFilesReachTheOwnerInOrderThenDragExit) {
  t_object *p = test_patcher();
  t_object *v = make_view(p);
  auto *pc = component(v);
  pc->setSize(300, 200);
  juce::StringArray files{"/tmp/one.wav", juce::String::fromUTF8("/tmp/d\xc3\xa9j\xc3\xa0 vu.aif"), "/tmp/three"};
  EXPECT_FALSE(pc->isInterestedInFileDrag(files)) << "a view without owner is not interested";
  EXPECT_TRUE(heard().empty());
  t_object *o = owner();
  object_attr_setobj(v, S("owner"), o);
  // Drops whatever setting the owner may have logged, so the count of five below covers the drag
  // alone.
  heard().clear();
  EXPECT_TRUE(pc->isInterestedInFileDrag(files));
  pc->fileDragEnter(files, 10, 20);
  pc->fileDragMove(files, 11, 21);
  pc->filesDropped(files, 12, 22);
  const std::string names = " /tmp/one.wav /tmp/d\xc3\xa9j\xc3\xa0 vu.aif /tmp/three";
  ASSERT_EQ(heard().size(), 5u);
  // The comparison stops after the count, because the point sent with this query is left open.
  EXPECT_EQ(heard()[0].substr(0, 25), "isinterestedinfiledrag 3 ");
  EXPECT_EQ(heard()[1], "dragenter 3 @10,20" + names);
  EXPECT_EQ(heard()[2], "dragmove 3 @11,21" + names);
  EXPECT_EQ(heard()[3], "dropfiles 3 @12,22" + names);
  EXPECT_EQ(heard()[4].substr(0, 12), "dragexit 3 @") << "a drop tidies up like a cancelled drag";
  // Detached before it is freed, so the view does not keep a pointer to a dead owner.
  object_attr_setobj(v, S("owner"), nullptr);
  object_free(v);
  object_free(o);
  object_free(p);
}
