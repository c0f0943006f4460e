/* XML tree classes and structure: the six node classes, the tree links
   (kept in step with each node's child list, which owns its children),
   elements' attribute lists, document factories and the console dump.
   The four structural changes run in the global critical region. */
#include <cstring>
#include <mutex>

#include "files/xml/xmltree_internal.h"
#include "kernel/attributes/attr_internal.h"
#include "kernel/objects/class_pending.h"

using namespace zek;

namespace {

// The six class pointers stay null until make_classes has run, so code reaches them through
// alloc_node or xml_class_document, which both run it first.
t_class *s_document, *s_element, *s_attribute, *s_text, *s_comment, *s_cdata;
void make_classes();

// Holds the global critical region for a scope. The destructor leaves it on each return path, so
// the early returns in the structural calls below need no exit of their own.
struct Region {
  Region() { critical_enter(0); }
  ~Region() { critical_exit(0); }
};

t_xmltree_node *node_of(t_object *o) { return (t_xmltree_node *)o; }

// The owner that a child of x takes on. A document is its own children's owner, while any other
// node hands down the owner it has, which is null for an element made outside a document.
t_object *owner_for_child(t_xmltree_node *x) {
  return x->x_nodetype == xml_syms().document ? (t_object *)x : x->x_ownerdocument;
}

/* A node still held by another list is taken out of it first, so that no
   node is ever owned twice. */
void detach(t_xmltree_node *child) {
  // A node without a parent, or whose parent has no list, is left as it is, so callers may detach
  // a fresh node without a test.
  t_xmltree_node *parent = node_of(child->x_parent);
  if (!parent || !parent->x_childnodes) return;
  // Both neighbours are read before any link changes. With children A, B, C, detaching B makes A's
  // next C and C's previous A. Detaching an only child finds both neighbours null, so the parent's
  // first and last links become null too.
  t_xmltree_node *prev = node_of(child->x_previoussibling), *next = node_of(child->x_nextsibling);
  if (prev) prev->x_nextsibling = (t_object *)next;
  if (next) next->x_previoussibling = (t_object *)prev;
  if (parent->x_firstchild == (t_object *)child) parent->x_firstchild = (t_object *)next;
  if (parent->x_lastchild == (t_object *)child) parent->x_lastchild = (t_object *)prev;
  // Takes the child out of the list without freeing it. From here until it is added elsewhere or
  // freed, no list owns the child.
  linklist_chuckobject(parent->x_childnodes, child);
  child->x_parent = child->x_previoussibling = child->x_nextsibling = nullptr;
}

// Child lists are made on first need, so a leaf node has none. False means that the list could not
// be allocated.
bool ensure_children(t_xmltree_node *x) {
  if (!x->x_childnodes) x->x_childnodes = linklist_new();
  return x->x_childnodes != nullptr;
}

// The last step of each insertion, run once the list and the sibling links are in place. It sets
// the parent link that is_child and detach go by.
void adopt(t_xmltree_node *x, t_xmltree_node *child) {
  child->x_parent = (t_object *)x;
  child->x_ownerdocument = owner_for_child(x);
}

// Both records must agree: the child's parent link and x's own list. The link is compared first,
// so a null or foreign node is turned down without searching the list.
bool is_child(t_xmltree_node *x, t_xmltree_node *c) {
  return c && c->x_parent == (t_object *)x && x->x_childnodes && linklist_objptr2index(x->x_childnodes, c) >= 0;
}

// These two fit the value calls to the attribute accessors' signature, which has an extra argument
// for the attribute itself. It is not used here.
t_zek_err node_get_value(t_xmltree_node *x, void *, long *ac, t_atom **av) {
  return xmltree_node_getnodevalue(x, ac, av);
}
t_zek_err node_set_value(t_xmltree_node *x, void *, long ac, t_atom *av) {
  return xmltree_node_nodevalue(x, ac, av);
}

// Adds an attribute that is read, and unless flags say otherwise written, straight at a byte
// offset in the node. The offset must belong to the struct that c's objects are allocated with,
// and type must match the field there.
void add_offset_attr(t_class *c, const char *name, const char *type, long flags, long offset) {
  class_addattr(c, attr_offset_new(name, gensym(type), flags, nullptr, nullptr, offset));
}

// For methods whose arguments are plain C values such as node pointers, lists or atom arrays. They
// are not described to the class, so whoever calls one by name must pass what the C signature
// expects.
template <typename F>
void add_untyped(t_class *c, F *fn, const char *name) {
  class_addmethod(c, as_method(fn), name, ATOM_UNTYPED, 0);
}

t_class *make_class(const char *name, method mnew, method mfree, long size) {
  return class_new(name, mnew, mfree, size, nullptr, 0);
}

// Constructors without arguments for the class table. An object made by class name so gets the
// same setup as one made by a direct call.
void *new_document() { return xmltree_document_new(); }
void *new_element() { return xmltree_element_new(); }
void *new_attribute() { return xmltree_attribute_new(); }
void *new_text() { return xmltree_text_new(); }
void *new_comment() { return xmltree_comment_new(); }
void *new_cdata() { return xmltree_cdata_new(); }

// Prints one node and then its children by recursion, four spaces per level, so a node at depth 2
// starts after eight. Only names and attributes are shown: a text node comes out as <text />
// without its characters.
void print_node(t_xmltree_node *x, int depth) {
  std::string line(4 * (size_t)depth, ' ');
  // The bare indent is kept for the closing tag, since line goes on to collect the name and the
  // attributes.
  std::string indent = line;
  line += "<";
  line += x->x_nodename ? x->x_nodename->s_name : "";
  if (x->x_attributes) {
    for (long i = 0, n = linklist_getsize(x->x_attributes); i < n; i++) {
      t_xmltree_node *a = node_of((t_object *)linklist_getindex(x->x_attributes, i));
      std::string v = node_value_text(a);
      // Limits the value alone, so the closing quote still follows: a value of 3000 bytes prints
      // as its first 1023 and then the quote.
      if (v.size() > 1023) v.resize(1023);
      line += " ";
      line += a->x_nodename ? a->x_nodename->s_name : "";
      line += "=\"" + v + "\"";
    }
  }
  if (!xmltree_node_haschildnodes(x)) {
    // The built text is passed as an argument and not as the format, so a percent sign in a name
    // or value prints as it is.
    post("%s />", line.c_str());
    return;
  }
  post("%s>", line.c_str());
  for (t_object *c = x->x_firstchild; c; c = node_of(c)->x_nextsibling) print_node(node_of(c), depth + 1);
  post("%s</%s>", indent.c_str(), x->x_nodename ? x->x_nodename->s_name : "");
}

// Walks depth first, parent before children, so the matches come out in document order, with x
// itself tested as well. The test looks at the name alone, and character nodes are named after
// their type, so the name "text" collects text nodes.
void collect_by_name(t_xmltree_node *x, t_symbol *name, t_linklist *&out) {
  if (x->x_nodename == name) {
    // The list is made at the first match. A search that finds nothing leaves out null, and
    // callers get null instead of an empty list.
    if (!out) {
      out = linklist_new();
      if (!out) return;
      // Marks the entries as references: the tree still owns the nodes, and freeing the result
      // list must not free them.
      linklist_flags(out, OBJ_FLAG_REF);
    }
    linklist_append(out, x);
  }
  for (t_object *c = x->x_firstchild; c; c = node_of(c)->x_nextsibling) collect_by_name(node_of(c), name, out);
}

}  // namespace

namespace zek {

const XmlSyms &xml_syms() {
  // Filled by position, so the order must follow the fields of XmlSyms. Interned symbols are
  // unique for a given text, which is why the types and names in these sources can be compared by
  // pointer.
  static const XmlSyms syms = {gensym("document"), gensym("element"), gensym("attribute"),
                               gensym("text"),     gensym("comment"), gensym("cdata"),
                               gensym(""),         gensym("utf-8"),   gensym("nodevalue")};
  return syms;
}

// Makes the classes first if need be, so the answer does not depend on a node having been made
// before.
t_class *xml_class_document() {
  make_classes();
  return s_document;
}

// True for the three types that are laid out as t_xmltree_charnode, so test with this before
// casting a node to that type. Null gives false.
bool is_charnode(const t_xmltree_node *x) {
  const XmlSyms &s = xml_syms();
  return x && (x->x_nodetype == s.text || x->x_nodetype == s.comment || x->x_nodetype == s.cdata);
}

}  // namespace zek

// Adds what the six classes have in common. The offsets are those of t_xmltree_node, so each class
// given to this must have that struct at the very start of its objects.
extern "C" void xmltree_node_addinterface(t_class *c) {
  if (!c) return;
  long base = 0;
  add_offset_attr(c, "nodename", "symbol", 0, base + offsetof(t_xmltree_node, x_nodename));
  // Unlike its neighbours the value has its own getter and setter, because a value is more than
  // one field: the atoms, their count, a string and a kind.
  class_addattr(c, attr_offset_new("nodevalue", gensym("atom"), 0, as_method(node_get_value),
                                   as_method(node_set_value), offsetof(t_xmltree_node, x_value_atoms)));
  /* the links are kept by the tree operations alone */
  add_offset_attr(c, "nodetype", "symbol", ATTR_NOSET, offsetof(t_xmltree_node, x_nodetype));
  add_offset_attr(c, "parentnode", "object", ATTR_NOSET, offsetof(t_xmltree_node, x_parent));
  add_offset_attr(c, "childnodes", "object", ATTR_NOSET, offsetof(t_xmltree_node, x_childnodes));
  add_offset_attr(c, "firstchild", "object", ATTR_NOSET, offsetof(t_xmltree_node, x_firstchild));
  add_offset_attr(c, "lastchild", "object", ATTR_NOSET, offsetof(t_xmltree_node, x_lastchild));
  add_offset_attr(c, "previoussibling", "object", ATTR_NOSET, offsetof(t_xmltree_node, x_previoussibling));
  add_offset_attr(c, "nextsibling", "object", ATTR_NOSET, offsetof(t_xmltree_node, x_nextsibling));
  add_offset_attr(c, "attributes", "object", ATTR_NOSET, offsetof(t_xmltree_node, x_attributes));
  add_offset_attr(c, "ownerdocument", "object", ATTR_NOSET, offsetof(t_xmltree_node, x_ownerdocument));
  add_untyped(c, xmltree_node_insertbefore, "insertbefore");
  add_untyped(c, xmltree_node_replacechild, "replacechild");
  add_untyped(c, xmltree_node_removechild, "removechild");
  add_untyped(c, xmltree_node_appendchild, "appendchild");
  add_untyped(c, xmltree_node_haschildnodes, "haschildnodes");
  add_untyped(c, xmltree_node_clonenode, "clonenode");
  add_untyped(c, xmltree_node_removeallchildren, "removeallchildren");
  add_untyped(c, xmltree_node_setnodevalasstring, "setnodevalueasstring");
  add_untyped(c, xmltree_node_getnodevalasstring, "getnodevalueasstring");
  add_untyped(c, xmltree_node_nodevalue, "setnodevalueasatoms");
  add_untyped(c, xmltree_node_getnodevalue, "getnodevalueasatoms");
}

// Only for classes allocated as t_xmltree_charnode or larger: the length lies beyond the plain
// node, so an element has no such field.
extern "C" void xmltree_charnode_addinterface(t_class *c) {
  if (!c) return;
  add_offset_attr(c, "length", "long", ATTR_NOSET, offsetof(t_xmltree_charnode, c_length));
  add_untyped(c, xmltree_charnode_substringdata, "substringdata");
  add_untyped(c, xmltree_charnode_appenddata, "appenddata");
  add_untyped(c, xmltree_charnode_insertdata, "insertdata");
  add_untyped(c, xmltree_charnode_deletedata, "deletedata");
  add_untyped(c, xmltree_charnode_replacedata, "replacedata");
}

namespace {
/* The node classes are made when the first node is made or one of their
   names is first looked up: most runs read no XML. */
void make_classes() {
  // Each node constructor comes through here, so the work is done once even when threads race.
  // Nothing called inside the block may make a node or ask for the document class, since that
  // would enter the same once_flag again and never return.
  static std::once_flag once;
  std::call_once(once, [] {
    xml_syms();
    t_symbol *nobox = gensym("nobox");
    s_document = make_class("xmltree_document", as_method(new_document), as_method(xmltree_document_free),
                            sizeof(t_xmltree_document));
    s_element = make_class("xmltree_element", as_method(new_element), as_method(xmltree_element_free),
                           sizeof(t_xmltree_element));
    s_attribute = make_class("xmltree_attribute", as_method(new_attribute), as_method(xmltree_attribute_free),
                             sizeof(t_xmltree_attribute));
    s_text = make_class("xmltree_text", as_method(new_text), as_method(xmltree_text_free), sizeof(t_xmltree_text));
    s_comment = make_class("xmltree_comment", as_method(new_comment), as_method(xmltree_comment_free),
                           sizeof(t_xmltree_comment));
    s_cdata = make_class("xmltree_cdata", as_method(new_cdata), as_method(xmltree_cdata_free),
                         sizeof(t_xmltree_cdata));
    t_class *all[] = {s_document, s_element, s_attribute, s_text, s_comment, s_cdata};
    for (t_class *c : all) xmltree_node_addinterface(c);
    for (t_class *c : {s_text, s_comment, s_cdata}) xmltree_charnode_addinterface(c);

    t_class *d = s_document;
    class_addattr(d, attr_offset_new("filename", gensym("symbol"), 0, nullptr, as_method(xmltree_document_filename),
                                     offsetof(t_xmltree_document, d_filename)));
    // These two take a symbol, a count and atoms, so that the file name may be left out, in which
    // case a dialog asks for it.
    class_addmethod(d, as_method(xmltree_document_read), "read", ATOM_VARIABLE, 0);
    class_addmethod(d, as_method(xmltree_document_write), "write", ATOM_VARIABLE, 0);
    class_addmethod(d, as_method(xmltree_document_print), "print", 0);
    add_untyped(d, xmltree_document_createelement, "createelement");
    add_untyped(d, xmltree_document_createtextnode, "createtextnode");
    add_untyped(d, xmltree_document_createcomment, "createcomment");
    add_untyped(d, xmltree_document_createcdatasection, "createcdatasection");
    add_untyped(d, xmltree_document_createheader, "createheader");
    add_untyped(d, xmltree_document_createprocessinginstruction, "createprocessinginstruction");
    add_untyped(d, xmltree_document_createattribute, "createattribute");
    add_untyped(d, xmltree_document_getelementsbytagname, "getelementsbytagname");
    add_untyped(d, xmltree_document_read_frombuffer, "readbuffer");

    t_class *e = s_element;
    // A second name for the field behind "nodename": setting either one changes both. The same
    // goes for "name" on attributes below.
    add_offset_attr(e, "tagname", "symbol", 0, offsetof(t_xmltree_node, x_nodename));
    add_untyped(e, xmltree_element_getattribute, "getattribute");
    add_untyped(e, xmltree_element_setattribute, "setattribute");
    add_untyped(e, xmltree_element_removeattribute, "removeattribute");
    add_untyped(e, xmltree_element_getattributenode, "getattributenode");
    add_untyped(e, xmltree_element_setattributenode, "setattributenode");
    add_untyped(e, xmltree_element_removeattributenode, "removeattributenode");
    add_untyped(e, xmltree_element_getelementsbytagname, "getelementsbytagname");

    add_offset_attr(s_attribute, "name", "symbol", 0, offsetof(t_xmltree_node, x_nodename));
    add_offset_attr(s_attribute, "specified", "long", 0, offsetof(t_xmltree_attribute, a_specified));
    add_untyped(s_text, xmltree_text_splittext, "splittext");
    add_untyped(s_cdata, xmltree_cdata_splittext, "splittext");
    // Registration comes last, so a class found by name already has all its methods and
    // attributes.
    for (t_class *c : all) class_register(nobox, c);
  });
}
}  // namespace

// Only records the six names with the function that makes their classes. The names must match
// those given to make_class, or a lookup would make the classes and still not find the one asked
// for.
extern "C" void xmltree_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    xml_syms();
    t_symbol *nobox = gensym("nobox");
    for (const char *name : {"xmltree_document", "xmltree_element", "xmltree_attribute", "xmltree_text",
                             "xmltree_comment", "xmltree_cdata"})
      zek::class_pending_add(nobox, gensym(name), make_classes);
  });
}

/* Constructors. */

extern "C" void xmltree_node_new(t_xmltree_node *x, t_symbol *nodetype, t_symbol *nodename) {
  // Overwrites the fields without freeing what they held, so it is for newly allocated memory
  // only. A null name becomes the empty symbol, which spares later code a null test.
  if (!x) return;
  x->x_nodename = nodename ? nodename : xml_syms().empty;
  x->x_nodetype = nodetype;
  x->x_value_atoms = nullptr;
  x->x_value_count = 0;
  x->x_value_string = nullptr;
  x->x_valuekind = XMLTREE_VALUE_NONE;
  x->x_parent = x->x_firstchild = x->x_lastchild = x->x_previoussibling = x->x_nextsibling = nullptr;
  x->x_childnodes = x->x_attributes = nullptr;
  x->x_ownerdocument = nullptr;
}

// The type doubles as the node's name, so a comment node is named "comment". It starts with no
// text: null data and length 0.
extern "C" void xmltree_charnode_new(t_xmltree_charnode *x, t_symbol *nodetype) {
  if (!x) return;
  xmltree_node_new(&x->c_node, nodetype, nodetype);
  x->c_length = 0;
  x->c_data = nullptr;
}

namespace {
// Takes the class pointer by reference on purpose. On the very first call it is still null when
// the argument is bound, and make_classes fills it in before it is read. A copy would keep the
// null, and the first node could not be made.
template <typename T>
T *alloc_node(t_class *&c) {
  make_classes();
  return c ? (T *)object_alloc(c) : nullptr;
}
}  // namespace

extern "C" t_xmltree_document *xmltree_document_new(void) {
  t_xmltree_document *x = alloc_node<t_xmltree_document>(s_document);
  if (!x) return nullptr;
  xmltree_node_new(&x->d_node, xml_syms().document, xml_syms().empty);
  x->d_filename = xml_syms().empty;
  x->d_path = 0;
  x->d_currentnode = nullptr;
  x->d_depth = 0;
  x->d_header = 0;
  x->d_encoding = xml_syms().utf8;
  x->d_pi = 0;
  x->d_pitarget = x->d_pidata = nullptr;
  // Set by xml_write_file for the length of one write and cleared again after it.
  x->d_converter = nullptr;
  return x;
}

extern "C" t_xmltree_element *xmltree_element_new(void) {
  t_xmltree_element *x = alloc_node<t_xmltree_element>(s_element);
  if (x) xmltree_node_new(x, xml_syms().element, xml_syms().empty);
  return x;
}

extern "C" t_xmltree_attribute *xmltree_attribute_new(void) {
  t_xmltree_attribute *x = alloc_node<t_xmltree_attribute>(s_attribute);
  if (!x) return nullptr;
  xmltree_node_new(&x->a_node, xml_syms().attribute, xml_syms().empty);
  x->a_specified = 0;
  return x;
}

extern "C" t_xmltree_text *xmltree_text_new(void) {
  t_xmltree_text *x = alloc_node<t_xmltree_text>(s_text);
  if (x) xmltree_charnode_new(x, xml_syms().text);
  return x;
}

extern "C" t_xmltree_comment *xmltree_comment_new(void) {
  t_xmltree_comment *x = alloc_node<t_xmltree_comment>(s_comment);
  if (x) xmltree_charnode_new(x, xml_syms().comment);
  return x;
}

extern "C" t_xmltree_cdata *xmltree_cdata_new(void) {
  t_xmltree_cdata *x = alloc_node<t_xmltree_cdata>(s_cdata);
  if (x) xmltree_charnode_new(x, xml_syms().cdata);
  return x;
}

extern "C" void xmltree_node_free(t_xmltree_node *x) {
  if (!x) return;
  /* the lists are objects: linklist_free alone (their class's free
     method) would free the nodes and leave the lists themselves */
  object_free(x->x_childnodes);
  // The list owns the attributes, so they go with it. The links are then cleared, as the children
  // they named no longer exist.
  object_free(x->x_attributes);
  x->x_childnodes = x->x_attributes = nullptr;
  x->x_firstchild = x->x_lastchild = nullptr;
  node_clear_value(x);
}

// Frees the text first and then the node part, which ends with the value. Text, comment and CDATA
// nodes all end here.
extern "C" void xmltree_charnode_free(t_xmltree_charnode *x) {
  if (!x) return;
  sysmem_freeptr(x->c_data);
  x->c_data = nullptr;
  x->c_length = 0;
  xmltree_node_free(&x->c_node);
}

/* The classes' free methods: what an object_free of each node runs. */
extern "C" void xmltree_document_free(t_xmltree_document *x) { xmltree_node_free(x ? &x->d_node : nullptr); }
extern "C" void xmltree_element_free(t_xmltree_element *x) { xmltree_node_free(x); }
// Passes null on as null, without forming a member's address from a null pointer.
extern "C" void xmltree_attribute_free(t_xmltree_attribute *x) { xmltree_node_free(x ? &x->a_node : nullptr); }
extern "C" void xmltree_text_free(t_xmltree_text *x) { xmltree_charnode_free(x); }
extern "C" void xmltree_comment_free(t_xmltree_comment *x) { xmltree_charnode_free(x); }
extern "C" void xmltree_cdata_free(t_xmltree_cdata *x) { xmltree_charnode_free(x); }

/* The "filename" attribute's setter: no value stores the empty symbol. */
extern "C" t_zek_err xmltree_document_filename(t_xmltree_document *x, void *, long ac, t_atom *av) {
  if (!x) return -1;
  // An atom that is not a symbol counts as no value: setting the number 5 stores the empty symbol
  // too.
  x->d_filename = (ac > 0 && av && av->a_type == ATOM_SYMBOL && av->a_w.w_sym) ? av->a_w.w_sym : xml_syms().empty;
  return 0;
}

/* Structure. */

extern "C" t_zek_err xmltree_node_appendchild(t_xmltree_node *x, t_xmltree_node *child) {
  if (!x || !child || child == x) return -1;
  Region region;
  detach(child);
  if (!ensure_children(x)) return -1;
  linklist_append(x->x_childnodes, child);
  // Read after the detach, which matters when child is already one of x's. With children A and B,
  // appending A first leaves B alone, so the last node is B and the result is B, A.
  t_xmltree_node *last = node_of(x->x_lastchild);
  child->x_previoussibling = (t_object *)last;
  child->x_nextsibling = nullptr;
  if (last) last->x_nextsibling = (t_object *)child;
  if (!x->x_firstchild) x->x_firstchild = (t_object *)child;
  x->x_lastchild = (t_object *)child;
  adopt(x, child);
  return 0;
}

extern "C" t_zek_err xmltree_node_insertbefore(t_xmltree_node *x, t_xmltree_node *newchild,
                                               t_xmltree_node *refchild) {
  if (!x || !newchild || newchild == x) return -1;
  Region region;
  // Tested before the detach, as a node taken out of the list could no longer serve as its own
  // place marker.
  if (newchild == refchild) return 0;
  detach(newchild);
  if (!ensure_children(x)) return -1;
  // A reference that is null or not a child of x means the front. The first child is looked up
  // after the detach, so it cannot be newchild itself. It is null only when x has no children
  // left, and newchild then becomes both first and last.
  if (!is_child(x, refchild)) refchild = node_of(x->x_firstchild);
  if (!refchild) {
    linklist_append(x->x_childnodes, newchild);
    newchild->x_previoussibling = newchild->x_nextsibling = nullptr;
    x->x_firstchild = x->x_lastchild = (t_object *)newchild;
  } else {
    linklist_insertbeforeobjptr(x->x_childnodes, newchild, refchild);
    t_xmltree_node *prev = node_of(refchild->x_previoussibling);
    newchild->x_previoussibling = (t_object *)prev;
    newchild->x_nextsibling = (t_object *)refchild;
    refchild->x_previoussibling = (t_object *)newchild;
    if (prev)
      prev->x_nextsibling = (t_object *)newchild;
    else
      x->x_firstchild = (t_object *)newchild;
  }
  adopt(x, newchild);
  return 0;
}

// Puts newchild in oldchild's place and frees oldchild, so pointers to oldchild are dead
// afterwards. If oldchild is not a child of x, nothing changes and the answer is still 0.
extern "C" t_zek_err xmltree_node_replacechild(t_xmltree_node *x, t_xmltree_node *newchild,
                                               t_xmltree_node *oldchild) {
  if (!x || !x->x_childnodes || !oldchild || !newchild) return -1;
  Region region;
  if (!is_child(x, oldchild) || newchild == oldchild) return 0;
  detach(newchild);
  linklist_substitute(x->x_childnodes, oldchild, newchild);
  // The neighbours are read after newchild was detached, since it may have been one of them. With
  // children A, B, C, replacing B by A first leaves B, C, so the previous node is null and the
  // next is C. The result is A, C with A as first child.
  t_xmltree_node *prev = node_of(oldchild->x_previoussibling), *next = node_of(oldchild->x_nextsibling);
  newchild->x_previoussibling = (t_object *)prev;
  newchild->x_nextsibling = (t_object *)next;
  if (prev) prev->x_nextsibling = (t_object *)newchild;
  if (next) next->x_previoussibling = (t_object *)newchild;
  if (x->x_firstchild == (t_object *)oldchild) x->x_firstchild = (t_object *)newchild;
  if (x->x_lastchild == (t_object *)oldchild) x->x_lastchild = (t_object *)newchild;
  adopt(x, newchild);
  oldchild->x_parent = oldchild->x_previoussibling = oldchild->x_nextsibling = nullptr;
  object_free(oldchild);
  return 0;
}

// Frees the child with its whole subtree. To keep a node, append it to another parent instead,
// which moves it without freeing it.
extern "C" t_zek_err xmltree_node_removechild(t_xmltree_node *x, t_xmltree_node *child) {
  if (!x || !x->x_childnodes || !child) return -1;
  Region region;
  if (!is_child(x, child)) return -1;
  detach(child);
  // Freed only after the detach, so that neither the list nor a sibling is left pointing at freed
  // memory.
  object_free(child);
  return 0;
}

extern "C" t_zek_err xmltree_node_removeallchildren(t_xmltree_node *x) {
  if (!x) return -1;
  Region region;
  // Freeing the list frees the children it owns, and each of them its own subtree. Attributes
  // stay. With the pointer null, the next insertion makes a new list.
  object_free(x->x_childnodes);
  x->x_childnodes = nullptr;
  x->x_firstchild = x->x_lastchild = nullptr;
  return 0;
}

extern "C" long xmltree_node_haschildnodes(t_xmltree_node *x) {
  // The size is tested because the list outlives its last child: after that child is removed the
  // list is still there, but empty.
  return x && x->x_childnodes && linklist_getsize(x->x_childnodes) > 0 ? 1 : 0;
}

extern "C" t_xmltree_node *xmltree_node_clonenode(t_xmltree_node *) { return nullptr; }
extern "C" t_xmltree_node *xmltree_text_splittext(t_xmltree_text *) { return nullptr; }
extern "C" t_xmltree_node *xmltree_cdata_splittext(t_xmltree_cdata *) { return nullptr; }

/* Elements. */

extern "C" long xmltree_element_symcompare(void *node, void *name) {
  return name && node && node_of((t_object *)node)->x_nodename == (t_symbol *)name;
}
extern "C" long xmltree_attr_symcompare(void *node, void *name) { return xmltree_element_symcompare(node, name); }

// The result still belongs to the element, so the caller must not free it. Null means no attribute
// of that name, or no attributes at all.
extern "C" t_xmltree_attribute *xmltree_element_getattributenode(t_xmltree_element *x, t_symbol *name) {
  if (!x || !name || !x->x_attributes) return nullptr;
  void *found = nullptr;
  linklist_findfirst(x->x_attributes, &found, xmltree_attr_symcompare, name);
  return (t_xmltree_attribute *)found;
}

extern "C" t_zek_err xmltree_element_getattribute(t_xmltree_element *x, t_symbol *name, long *ac, t_atom **av) {
  t_xmltree_attribute *a = xmltree_element_getattributenode(x, name);
  if (!a) return -1;
  return xmltree_node_getnodevalue(&a->a_node, ac, av);
}

// The element owns attr from here on and keeps one attribute per name: an older one with the same
// name is taken out and freed. Name attr before passing it, since the name decides which one it
// replaces.
extern "C" t_zek_err xmltree_element_setattributenode(t_xmltree_element *x, t_xmltree_attribute *attr) {
  if (!x || !attr) return -1;
  if (!x->x_attributes && !(x->x_attributes = linklist_new())) return -1;
  t_xmltree_attribute *same = xmltree_element_getattributenode(x, attr->a_node.x_nodename);
  if (same && same != attr) {
    linklist_chuckobject(x->x_attributes, same);
    object_free(same);
  }
  // Setting an attribute that is already in the list adds no second entry, which would have it
  // freed twice along with the list.
  if (linklist_objptr2index(x->x_attributes, attr) < 0) linklist_append(x->x_attributes, attr);
  if (!attr->a_node.x_ownerdocument) attr->a_node.x_ownerdocument = x->x_ownerdocument;
  return 0;
}

extern "C" t_zek_err xmltree_element_setattribute(t_xmltree_element *x, t_symbol *name, long ac, t_atom *av) {
  if (!x || !name) return -1;
  // An existing attribute is changed through its "nodevalue" attribute, whose setter is
  // node_set_value, so it ends in the same value call as a new one. The attribute object stays,
  // and pointers to it remain good.
  if (t_xmltree_attribute *a = xmltree_element_getattributenode(x, name))
    return object_attr_setvalueof(a, xml_syms().nodevalue, ac, av);
  t_xmltree_attribute *a =
      x->x_ownerdocument ? xmltree_document_createattribute((t_xmltree_document *)x->x_ownerdocument, name)
                         : xmltree_attribute_new();
  if (!a) return -1;
  // Needed for the branch without a document, where the new attribute still has the empty name. It
  // must precede setattributenode, which looks for a namesake.
  a->a_node.x_nodename = name;
  xmltree_node_nodevalue(&a->a_node, ac, av);
  xmltree_element_setattributenode(x, a);
  return 0;
}

extern "C" t_zek_err xmltree_element_removeattribute(t_xmltree_element *x, t_symbol *name) {
  t_xmltree_attribute *a = xmltree_element_getattributenode(x, name);
  if (!a) return -1;
  // The attribute leaves the list before it is freed. A hit above also proves that x and its list
  // are not null.
  linklist_chuckobject(x->x_attributes, a);
  object_free(a);
  return 0;
}

extern "C" t_zek_err xmltree_element_removeattributenode(t_xmltree_element *x, t_xmltree_attribute *attr) {
  if (x && attr) xmltree_element_removeattribute(x, attr->a_node.x_nodename);
  return 0;
}

// The caller gets a list of its own to free, but the nodes in it belong to the tree and are only
// good while they stay there.
extern "C" t_linklist *xmltree_element_getelementsbytagname(t_xmltree_element *x, t_symbol *name) {
  if (!x || !name) return nullptr;
  t_linklist *out = nullptr;
  collect_by_name(x, name, out);
  return out;
}

/* Documents. */

extern "C" t_linklist *xmltree_document_getelementsbytagname(t_xmltree_document *x, t_symbol *name) {
  return x ? xmltree_element_getelementsbytagname(&x->d_node, name) : nullptr;
}

// The new element has an owner document but no parent. It belongs to the caller until it is
// appended, and freeing the document before that does not free it.
extern "C" t_xmltree_element *xmltree_document_createelement(t_xmltree_document *x, t_symbol *tagname) {
  t_xmltree_element *e = xmltree_element_new();
  if (!e) return nullptr;
  if (tagname) e->x_nodename = tagname;
  e->x_ownerdocument = (t_object *)x;
  return e;
}

namespace {
// Finishes a node just made by one of the constructors, passing on null if that failed. Null or
// empty text adds nothing, so the data pointer stays null and the length 0.
template <typename T>
T *create_charnode(t_xmltree_document *doc, T *node, const char *s) {
  if (!node) return nullptr;
  node->c_node.x_ownerdocument = (t_object *)doc;
  if (s && *s) xmltree_charnode_appenddata(node, s);
  return node;
}
}  // namespace

extern "C" t_xmltree_text *xmltree_document_createtextnode(t_xmltree_document *x, const char *s) {
  return create_charnode(x, xmltree_text_new(), s);
}
extern "C" t_xmltree_comment *xmltree_document_createcomment(t_xmltree_document *x, const char *s) {
  return create_charnode(x, xmltree_comment_new(), s);
}
extern "C" t_xmltree_cdata *xmltree_document_createcdatasection(t_xmltree_document *x, const char *s) {
  return create_charnode(x, xmltree_cdata_new(), s);
}

extern "C" t_xmltree_attribute *xmltree_document_createattribute(t_xmltree_document *x, t_symbol *name) {
  t_xmltree_attribute *a = xmltree_attribute_new();
  if (!a) return nullptr;
  if (name) a->a_node.x_nodename = name;
  a->a_node.x_ownerdocument = (t_object *)x;
  return a;
}

extern "C" t_zek_err xmltree_document_createheader(t_xmltree_document *x, t_symbol *encoding) {
  if (!x) return -1;
  static const char *const supported[] = {"utf-8", "utf-16", "iso-8859-1", "us-ascii"};
  // Symbols are compared by pointer, so the spelling must match exactly, case included. Any other
  // name, and null as well, puts the encoding back to utf-8 with d_header at 0, and the answer is
  // 0 either way.
  for (const char *name : supported)
    if (encoding == gensym(name)) {
      x->d_encoding = encoding;
      x->d_header = 1;
      return 0;
    }
  x->d_encoding = xml_syms().utf8;
  x->d_header = 0;
  return 0;
}

extern "C" t_zek_err xmltree_document_createprocessinginstruction(t_xmltree_document *x, t_symbol *target,
                                                                  t_symbol *data) {
  if (!x) return -1;
  // A document holds one processing instruction, so a second call replaces the first. Missing
  // parts are stored as the empty symbol.
  x->d_pi = 1;
  x->d_pitarget = target ? target : xml_syms().empty;
  x->d_pidata = data ? data : xml_syms().empty;
  return 0;
}

extern "C" void xmltree_document_print(t_xmltree_document *x) {
  if (!x) return;
  // Starts at the document's children, at depth 0, so the nameless document node itself does not
  // show up as a tag.
  for (t_object *c = x->d_node.x_firstchild; c; c = node_of(c)->x_nextsibling) print_node(node_of(c), 0);
}
