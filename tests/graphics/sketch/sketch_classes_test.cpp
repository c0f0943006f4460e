/* The sketch classes, named at start-up and made on first use: each is
   found by name with its methods, listed once, and makes instances. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/class_names.h"
#include "zek/zek.h"
#include "graphics/sketch/sketch_internal.h"

namespace {

// Starts the kernel, then the sketch classes, and only then looks each name up in the "nobox"
// namespace. The classes found are checked for a method or attribute, counted in the listing and,
// for the image, used to make an object.
const char *const kNames[] = {"sketch", "sketch_image", "sketch_stroke_line", "sketch_stroke_basic2d"};

t_class *find(const char *name) { return class_findbyname(gensym("nobox"), gensym(name)); }

TEST(SketchClasses, FoundByNameListedAndMadeOnFirstUse) {
  zek_kernel_init();
  sketch_init();
  t_class *image = find("sketch_image");
  ASSERT_NE(image, nullptr);
  EXPECT_NE(class_getmethod_object(image, gensym("getpixel")), nullptr);
  t_class *sketch = find("sketch");
  ASSERT_NE(sketch, nullptr);
  EXPECT_EQ(sketch_class(), sketch);
  EXPECT_NE(class_getmethod_object(sketch, gensym("beginstroke")), nullptr);
  EXPECT_NE(class_attr_get(sketch, gensym("size")), nullptr);
  for (const char *name : kNames) EXPECT_NE(find(name), nullptr) << name;

  // Taken after every lookup, so a count of 1 also shows that finding a class did not list it a
  // second time.
  const std::vector<std::string> listed = zek_test::listed_classes("nobox");
  for (const char *name : kNames) EXPECT_EQ(std::count(listed.begin(), listed.end(), name), 1) << name;

  t_atom size[2];
  atom_setlong(size, 4);
  atom_setlong(size + 1, 4);
  t_object *img = (t_object *)object_new_typed(gensym("nobox"), gensym("sketch_image"), 2, size);
  ASSERT_NE(img, nullptr);
  // The instance must come from the very class object that the lookup returned.
  EXPECT_EQ(object_class(img), image);
  object_free(img);
}

}  // namespace
