/* Shared by the XML tree sources: the type symbols, the node classes and
   the text writer that the file writer and the tests both use. */
#ifndef ZEK_FILES_XMLTREE_INTERNAL_H
#define ZEK_FILES_XMLTREE_INTERNAL_H

#include <string>

#include "zek/zek.h"
#include "zek/zek_xmltree.h"

namespace zek {

struct XmlSyms {
  t_symbol *document, *element, *attribute, *text, *comment, *cdata, *empty, *utf8, *nodevalue;
};
/* Interned by xmltree_init (and on first use). */
const XmlSyms &xml_syms();

t_class *xml_class_document();

inline t_xmltree_node *as_node(void *x) { return (t_xmltree_node *)x; }
bool is_charnode(const t_xmltree_node *x);

/* Frees a node's value, leaving it with none. */
void node_clear_value(t_xmltree_node *x);

/* A node's value as text, at most XMLTREE_MAXATOMTEXT bytes for atoms. */
std::string node_value_text(t_xmltree_node *x);

/* Appends one node and its subtree, indented by depth tabs, to out; every
   piece goes through the converter when there is one (a piece that fails
   to convert is left out). */
void xml_write_node(t_xmltree_node *x, long depth, t_charset_converter *conv, std::string &out);
/* The declaration and processing instruction that open a written file. */
void xml_write_prologue(t_xmltree_document *x, t_charset_converter *conv, std::string &out);

/* A found file read into the document, and the document written to a
   new file (by name in a folder id). */
t_zek_err xml_read_file(t_xmltree_document *x, const char *name, short id);
t_zek_err xml_write_file(t_xmltree_document *x, const char *name, short id);

}  // namespace zek

#endif
