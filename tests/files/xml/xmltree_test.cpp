/* XML tree: links kept in step with the child lists, values as atoms and
   strings, character data, attributes, search and the console dump. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/xml/xmltree_internal.h"
#include "tests/support/console_capture.h"

namespace {

// Builds small XML trees through the public calls, then checks both the return codes and the node
// fields those calls change. SetUp gives each test a fresh document. The element helper makes
// elements through that document, and they have no place in the tree until a test appends them.
// Link fields are compared as plain object pointers, and values are mostly read back as text.
// Steps within a test build on each other, so moving or dropping one changes what later
// expectations should see.
struct Tree : ::testing::Test {
  void SetUp() override {
    zek_kernel_init();
    doc = xmltree_document_new();
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override { object_free(doc); }
  t_xmltree_element *element(const char *name) { return xmltree_document_createelement(doc, gensym(name)); }
  t_xmltree_document *doc = nullptr;
};

t_object *O(void *x) { return (t_object *)x; }

// Passing a zero length and a null pointer makes the getter allocate the text, which the caller
// then owns. It is copied into a std::string before being freed. A failing call returns "<error>",
// so it shows up as a failed comparison instead of a read through null.
std::string as_string(t_xmltree_node *n) {
  long len = 0;
  char *s = nullptr;
  if (xmltree_node_getnodevalasstring(n, &len, &s)) return "<error>";
  std::string out(s);
  sysmem_freeptr(s);
  return out;
}

}  // namespace

TEST_F(Tree, AppendInsertRemoveKeepSiblingLinks) {
  t_xmltree_element *root = element("root"), *a = element("a"), *b = element("b"), *c = element("c");
  ASSERT_EQ(xmltree_node_appendchild(&doc->d_node, root), 0);
  for (auto *n : {a, b, c}) ASSERT_EQ(xmltree_node_appendchild(root, n), 0);
  EXPECT_EQ(a->x_nextsibling, O(b));
  EXPECT_EQ(c->x_previoussibling, O(b));
  // The links are also readable as attributes by name, and must agree with the struct fields.
  EXPECT_EQ(object_attr_getobj(b, gensym("nextsibling")), O(c));
  EXPECT_EQ(object_attr_getobj(a, gensym("parentnode")), O(root));
  EXPECT_EQ(a->x_ownerdocument, O(doc));
  EXPECT_EQ(root->x_ownerdocument, O(doc));
  EXPECT_EQ(root->x_firstchild, O(a));
  EXPECT_EQ(root->x_lastchild, O(c));

  // Taking out the middle child must join its neighbours in both directions: a, b, c becomes a, c.
  // The links and the child list are separate records of the same order, so both are checked.
  ASSERT_EQ(xmltree_node_removechild(root, b), 0);
  EXPECT_EQ(a->x_nextsibling, O(c));
  EXPECT_EQ(c->x_previoussibling, O(a));
  EXPECT_EQ(linklist_getsize(root->x_childnodes), 2);

  t_xmltree_element *first = element("first");
  // A null reference node puts the new child at the front, unlike the DOM's insertBefore, where
  // null means the end.
  ASSERT_EQ(xmltree_node_insertbefore(root, first, nullptr), 0);
  EXPECT_EQ(root->x_firstchild, O(first));
  EXPECT_EQ(first->x_nextsibling, O(a));
  EXPECT_EQ(a->x_previoussibling, O(first));
  t_xmltree_element *mid = element("mid");
  // The order is now first, a, mid, c, so the zero-based index 2 below must give mid.
  ASSERT_EQ(xmltree_node_insertbefore(root, mid, c), 0);
  EXPECT_EQ(a->x_nextsibling, O(mid));
  EXPECT_EQ(mid->x_nextsibling, O(c));
  EXPECT_EQ(linklist_getindex(root->x_childnodes, 2), (void *)mid);

  t_xmltree_element *last = element("last");
  // The new node comes before the old one in the arguments. Since c was the last child, the
  // parent's last link must move as well, and the new node must end the chain with null.
  ASSERT_EQ(xmltree_node_replacechild(root, last, c), 0);
  EXPECT_EQ(root->x_lastchild, O(last));
  EXPECT_EQ(mid->x_nextsibling, O(last));
  EXPECT_EQ(last->x_nextsibling, nullptr);

  /* moving a node into another parent takes it out of the first one */
  t_xmltree_element *other = element("other");
  xmltree_node_appendchild(&doc->d_node, other);
  // No removal call is made first: appending detaches mid from root. Root goes from first, a, mid,
  // last to three children, and a must now point to last.
  ASSERT_EQ(xmltree_node_appendchild(other, mid), 0);
  EXPECT_EQ(a->x_nextsibling, O(last));
  EXPECT_EQ(linklist_getsize(root->x_childnodes), 3);
  EXPECT_EQ(mid->x_parent, O(other));

  EXPECT_EQ(xmltree_node_appendchild(root, nullptr), -1);
  // Here a is a child of root, not of other, so the removal is refused.
  EXPECT_EQ(xmltree_node_removechild(other, a), -1);
  EXPECT_EQ(xmltree_node_haschildnodes(root), 1);
  ASSERT_EQ(xmltree_node_removeallchildren(root), 0);
  EXPECT_EQ(xmltree_node_haschildnodes(root), 0);
  EXPECT_EQ(root->x_firstchild, nullptr);
  // Cloning gives null even for a valid node, so callers must not count on getting a copy.
  EXPECT_EQ(xmltree_node_clonenode(root), nullptr);
}

TEST_F(Tree, ValuesAsAtomsAndStrings) {
  t_xmltree_element *e = element("e");
  t_atom av[3];
  atom_setlong(av, 1);
  atom_setfloat(av + 1, 2.5f);
  atom_setsym(av + 2, gensym("x"));
  ASSERT_EQ(xmltree_node_nodevalue(e, 3, av), 0);
  EXPECT_EQ(as_string(e), "1 2.5 x");
  // A whole float keeps its point, so 2.0 is written "2." and stays distinct from the long 2. An
  // object is written as its class name.
  atom_setfloat(av, 2.0f);
  atom_setobj(av + 1, doc);
  atom_setsym(av + 2, nullptr);
  xmltree_node_nodevalue(e, 3, av);
  EXPECT_EQ(as_string(e), "2. xmltree_document "); /* an empty word, then the blank before it stays */

  // Text set as a string is split into typed atoms when read: "3 4" gives the longs 3 and 4.
  xmltree_node_setnodevalasstring(e, "3 4");
  long ac = 0;
  t_atom *out = nullptr;
  ASSERT_EQ(xmltree_node_getnodevalue(e, &ac, &out), 0);
  ASSERT_EQ(ac, 2);
  EXPECT_EQ(out[0].a_type, ATOM_LONG);
  EXPECT_EQ(out[1].a_w.w_long, 4);
  sysmem_freeptr(out);
  // The parsed atoms went to the caller's array only; the node still holds just its text.
  EXPECT_EQ(e->x_value_atoms, nullptr);

  /* a caller's buffers are filled only as far as they go */
  t_atom one;
  long n = 1;
  t_atom *mine = &one;
  // The count is the room available on the way in and the number filled on the way out, so one of
  // the two atoms arrives.
  xmltree_node_getnodevalue(e, &n, &mine);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(one.a_w.w_long, 3);
  char buf[3];
  long len = sizeof buf;
  char *p = buf;
  // Three bytes hold "3 " and the terminator. The length comes back as 3, so it is not the number
  // of visible characters.
  xmltree_node_getnodevalasstring(e, &len, &p);
  EXPECT_STREQ(buf, "3 ");
  EXPECT_EQ(len, 3);

  /* typed helpers, array caps */
  std::vector<t_atom_long> many(5000, 7);
  // Atoms past the cap are dropped while the call still returns 0, so success does not mean that
  // everything was stored.
  ASSERT_EQ(xmltree_node_nodevalue_long_array(e, 5000, many.data()), 0);
  EXPECT_EQ(e->x_value_count, XMLTREE_MAXATOMS);
  std::vector<t_atom_long> back(10);
  // The result is the number of atoms the node holds, not the number copied. With room for 10 it
  // is still the full count, so it must not be used as a bound for reading the array.
  EXPECT_EQ(xmltree_node_getnodevalue_long_array(e, 10, back.data()), XMLTREE_MAXATOMS);
  EXPECT_EQ(back[9], 7);
  EXPECT_LE(as_string(e).size(), (size_t)XMLTREE_MAXATOMTEXT);
  std::string longtext;
  // The cap also holds for atoms parsed from text: 3000 words come back as at most
  // XMLTREE_MAXATOMS.
  for (int i = 0; i < 3000; i++) longtext += "9 ";
  xmltree_node_setnodevalasstring(e, longtext.c_str());
  EXPECT_EQ(xmltree_node_getnodevalue_long_array(e, 0, back.data()), XMLTREE_MAXATOMS);
  xmltree_node_nodevalue_float(e, 1.5f);
  EXPECT_EQ(xmltree_node_getnodevalue_float(e), 1.5f);
  xmltree_node_nodevalue_sym(e, gensym("s"));
  EXPECT_EQ(xmltree_node_getnodevalue_sym(e), gensym("s"));
  // On a null node a getter returns 0, which looks like a stored zero, while a setter reports -1.
  EXPECT_EQ(xmltree_node_getnodevalue_long(nullptr), 0);
  EXPECT_EQ(xmltree_node_nodevalue_long(nullptr, 1), -1);
  t_xmltree_element *none = element("none");
  EXPECT_EQ(as_string(none), "");
  // A node without a value gives the empty symbol, not a null pointer.
  EXPECT_EQ(xmltree_node_getnodevalue_sym(none), gensym(""));
  object_free(none);

  /* the "nodevalue" attribute goes through the same calls */
  t_atom v;
  atom_setlong(&v, 12);
  ASSERT_EQ(object_attr_setvalueof(e, gensym("nodevalue"), 1, &v), 0);
  EXPECT_EQ(as_string(e), "12");
  object_free(e);
}

TEST_F(Tree, CharacterData) {
  t_xmltree_text *t = xmltree_document_createtextnode(doc, "abcdef");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(object_attr_getlong(t, gensym("length")), 6);
  struct Case {
    long offset, count;
    const char *want;
  };
  // The range is clipped to the text, not refused. With six characters, offset 2 and count 10 give
  // the four left, "cdef". Offset -3 counts as 0 and gives "ab". An offset at the end or a
  // negative count gives an empty string, which still has to be freed.
  const Case subs[] = {{2, 3, "cde"}, {2, 10, "cdef"}, {6, 1, ""}, {-3, 2, "ab"}, {1, -1, ""}};
  for (const Case &c : subs) {
    char *s = xmltree_charnode_substringdata(t, c.offset, c.count);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, c.want) << c.offset << " " << c.count;
    sysmem_freeptr(s);
  }
  // Only "ef" lies past offset 4, so the count of 10 is cut to 2. The next two calls, one starting
  // past the end and one with count 0, change nothing.
  xmltree_charnode_deletedata(t, 4, 10);
  EXPECT_STREQ(t->c_data, "abcd");
  xmltree_charnode_deletedata(t, 9, 1);
  xmltree_charnode_deletedata(t, 1, 0);
  EXPECT_STREQ(t->c_data, "abcd");
  xmltree_charnode_insertdata(t, 2, "XY");
  EXPECT_STREQ(t->c_data, "abXYcd");
  // An insert outside the text is ignored: 7 is past the length of 6, and -1 is not moved to 0 as
  // it is for a substring.
  xmltree_charnode_insertdata(t, 7, "no");
  xmltree_charnode_insertdata(t, -1, "no");
  EXPECT_STREQ(t->c_data, "abXYcd");
  xmltree_charnode_replacedata(t, 2, 2, "-");
  xmltree_charnode_appenddata(t, "!");
  EXPECT_STREQ(t->c_data, "ab-cd!");
  EXPECT_EQ(t->c_length, 6);
  EXPECT_EQ(xmltree_text_splittext(t), nullptr);
  t_xmltree_comment *empty = xmltree_document_createcomment(doc, nullptr);
  // A comment made without text yields null here, not the empty string that a text node gives for
  // an empty range.
  EXPECT_EQ(xmltree_charnode_substringdata(empty, 0, 1), nullptr);
  EXPECT_EQ(empty->c_node.x_nodename, gensym("comment"));
  object_free(empty);
  object_free(t);
}

TEST_F(Tree, AttributesAndSearch) {
  t_xmltree_element *root = element("root");
  xmltree_node_appendchild(&doc->d_node, root);
  t_atom v;
  atom_setlong(&v, 5);
  EXPECT_EQ(xmltree_element_setattribute(root, gensym("size"), 1, &v), 0);
  EXPECT_EQ(xmltree_element_getattribute_long(root, gensym("size")), 5);
  atom_setsym(&v, gensym("big"));
  // Setting an existing name replaces its value, even with another type, and adds no second entry.
  EXPECT_EQ(xmltree_element_setattribute(root, gensym("size"), 1, &v), 0);
  EXPECT_EQ(xmltree_element_getattribute_sym(root, gensym("size")), gensym("big"));
  EXPECT_EQ(linklist_getsize(root->x_attributes), 1);
  t_xmltree_attribute *second = xmltree_document_createattribute(doc, gensym("size"));
  xmltree_node_nodevalue_long(&second->a_node, 9);
  // A node with a name already in use takes the old one's place. The element keeps this very node,
  // as the pointer comparison below shows.
  EXPECT_EQ(xmltree_element_setattributenode(root, second), 0);
  EXPECT_EQ(linklist_getsize(root->x_attributes), 1);
  EXPECT_EQ(xmltree_element_getattributenode(root, gensym("size")), second);
  float fv[2] = {0.5f, 1.5f};
  xmltree_element_setattribute_float_array(root, gensym("pair"), 2, fv);
  float back[2] = {0, 0};
  EXPECT_EQ(xmltree_element_getattribute_float_array(root, gensym("pair"), 2, back), 2);
  EXPECT_EQ(back[1], 1.5f);
  long ac = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(xmltree_element_getattribute(root, gensym("missing"), &ac, &av), -1);
  EXPECT_EQ(xmltree_element_removeattribute(root, gensym("missing")), -1);
  EXPECT_EQ(xmltree_element_removeattribute(root, gensym("pair")), 0);
  EXPECT_EQ(xmltree_element_setattribute(nullptr, gensym("x"), 1, &v), -1);

  t_xmltree_element *a = element("item"), *b = element("group"), *c = element("item");
  xmltree_node_appendchild(root, a);
  xmltree_node_appendchild(root, b);
  xmltree_node_appendchild(b, c);
  // Matches come in document order at any depth: a directly under root, then c inside group.
  t_linklist *items = xmltree_document_getelementsbytagname(doc, gensym("item"));
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(linklist_getsize(items), 2);
  EXPECT_EQ(linklist_getindex(items, 0), (void *)a);
  EXPECT_EQ(linklist_getindex(items, 1), (void *)c);
  linklist_chuck(items);
  EXPECT_EQ(c->x_parent, O(b)); /* freeing the list left the nodes */
  // The search includes the element it starts from, so group finds itself.
  t_linklist *self = xmltree_element_getelementsbytagname(b, gensym("group"));
  EXPECT_EQ(linklist_getsize(self), 1);
  linklist_chuck(self);
  // No match gives null, not an empty list, so test the result before asking for its size.
  EXPECT_EQ(xmltree_document_getelementsbytagname(doc, gensym("nowhere")), nullptr);

  ConsoleCapture console;
  // The capture must exist before printing. The output depends on the steps above: "pair" is
  // removed and "size" holds 9 from the replacing node. Each level is indented by four blanks.
  object_method(doc, gensym("print"));
  std::vector<std::string> want = {"<root size=\"9\">", "    <item />", "    <group>", "        <item />",
                                   "    </group>", "</root>"};
  EXPECT_EQ(console.texts(), want);
}

TEST_F(Tree, DocumentHeaderAndFilename) {
  EXPECT_EQ(doc->d_encoding, gensym("utf-8"));
  xmltree_document_createheader(doc, gensym("iso-8859-1"));
  EXPECT_EQ(doc->d_header, 1);
  EXPECT_EQ(doc->d_encoding, gensym("iso-8859-1"));
  // An encoding that is not accepted does more than fail: it clears the header flag and puts utf-8
  // back in place of the earlier iso-8859-1.
  xmltree_document_createheader(doc, gensym("koi8-r"));
  EXPECT_EQ(doc->d_header, 0);
  EXPECT_EQ(doc->d_encoding, gensym("utf-8"));
  object_attr_setsym(doc, gensym("filename"), gensym("a.xml"));
  EXPECT_EQ(object_attr_getsym(doc, gensym("filename")), gensym("a.xml"));
  object_attr_setvalueof(doc, gensym("filename"), 0, nullptr);
  EXPECT_EQ(doc->d_filename, gensym(""));
  t_object *byname = (t_object *)object_new(gensym("nobox"), gensym("xmltree_element"));
  ASSERT_NE(byname, nullptr);
  EXPECT_EQ(object_attr_getsym(byname, gensym("nodetype")), gensym("element"));
  object_free(byname);
}

/* The published free methods release what a node holds and leave it
   safe to free as an object; the published "filename" setter stores the
   empty symbol when given no symbol. */
TEST_F(Tree, PublishedFreeMethodsAndFilenameSetter) {
  t_xmltree_element *e = element("e");
  ASSERT_EQ(xmltree_node_appendchild(e, element("child")), 0);
  t_atom one;
  atom_setlong(&one, 1);
  ASSERT_EQ(xmltree_element_setattribute(e, gensym("k"), 1, &one), 0);
  // The object itself outlives this call, and object_free comes afterwards. The fields must
  // therefore be null by then, or the same lists would be released twice.
  xmltree_element_free(e);
  EXPECT_EQ(e->x_childnodes, nullptr);
  EXPECT_EQ(e->x_attributes, nullptr);
  EXPECT_EQ(e->x_firstchild, nullptr);
  object_free(e);

  t_xmltree_text *t = xmltree_document_createtextnode(doc, "words");
  ASSERT_NE(t, nullptr);
  xmltree_text_free(t);
  EXPECT_EQ(t->c_data, nullptr);
  EXPECT_EQ(t->c_length, 0);
  object_free(t);
  for (auto *make : {xmltree_comment_new, xmltree_cdata_new}) {
    t_xmltree_charnode *c = make();
    ASSERT_EQ(xmltree_charnode_appenddata(c, "data"), 0);
    // Both constructors return the same struct type, so the function pointer is what picks the
    // matching free call.
    if (make == xmltree_comment_new) xmltree_comment_free(c);
    else xmltree_cdata_free(c);
    EXPECT_EQ(c->c_data, nullptr);
    object_free(c);
  }
  t_xmltree_attribute *a = xmltree_attribute_new();
  xmltree_node_nodevalue_long(&a->a_node, 5);
  xmltree_attribute_free(a);
  EXPECT_EQ(a->a_node.x_valuekind, XMLTREE_VALUE_NONE);
  object_free(a);
  t_xmltree_document *d = xmltree_document_new();
  ASSERT_EQ(xmltree_node_appendchild(&d->d_node, xmltree_document_createelement(d, gensym("r"))), 0);
  xmltree_document_free(d);
  EXPECT_EQ(d->d_node.x_childnodes, nullptr);
  object_free(d);

  t_atom name;
  atom_setsym(&name, gensym("b.xml"));
  EXPECT_EQ(xmltree_document_filename(doc, nullptr, 1, &name), 0);
  EXPECT_EQ(doc->d_filename, gensym("b.xml"));
  t_atom number;
  atom_setlong(&number, 3);
  // A number is not a symbol, so the name becomes empty and b.xml is lost, yet the call still
  // returns 0.
  EXPECT_EQ(xmltree_document_filename(doc, nullptr, 1, &number), 0);
  EXPECT_EQ(doc->d_filename, gensym(""));
}
