/* XML documents on disk: reading a file into the tree and writing the
   tree to a file. */
#include "files/xmltree_internal.h"

extern "C" t_zek_err xmltree_document_read(t_xmltree_document *, t_symbol *, long, t_atom *) { return -1; }
extern "C" t_zek_err xmltree_document_write(t_xmltree_document *, t_symbol *, long, t_atom *) { return 0; }
extern "C" t_zek_err xmltree_node_write(t_xmltree_node *, struct _filestruct *, long) { return -1; }
