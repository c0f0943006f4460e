/* The node classes, named at start-up and made on first use: found by
   name or listed with their methods, and the same classes the node
   constructors use, whichever comes first. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/class_names.h"
#include "files/xml/xmltree_internal.h"

namespace {

const char *const kNames[] = {"xmltree_document", "xmltree_element", "xmltree_attribute",
                              "xmltree_text",     "xmltree_comment", "xmltree_cdata"};

t_class *find(const char *name) { return class_findbyname(gensym("nobox"), gensym(name)); }

TEST(XmlTreeClasses, FoundByNameThenMadeByConstructors) {
  zek_kernel_init();
  t_class *text = find("xmltree_text");
  ASSERT_NE(text, nullptr);
  EXPECT_NE(class_getmethod_object(text, gensym("splittext")), nullptr);
  EXPECT_NE(class_getmethod_object(text, gensym("appenddata")), nullptr);
  for (const char *name : kNames) {
    t_class *c = find(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->c_sym, gensym(name));
    EXPECT_NE(class_getmethod_object(c, gensym("appendchild")), nullptr) << name;
  }
  t_object *doc = (t_object *)object_new(gensym("nobox"), gensym("xmltree_document"));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(object_class(doc), find("xmltree_document"));
  t_xmltree_element *e = xmltree_element_new();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(object_class((t_object *)e), find("xmltree_element"));
  object_free(e);
  object_free(doc);

  const std::vector<std::string> listed = zek_test::listed_classes("nobox");
  for (const char *name : kNames)
    EXPECT_EQ(std::count(listed.begin(), listed.end(), name), 1) << name;
}

}  // namespace
