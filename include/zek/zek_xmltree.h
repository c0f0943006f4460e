/* The XML document tree: document, element, attribute, text, comment and
   CDATA nodes as objects of the "nobox" namespace, the tree operations,
   node values, and reading and writing XML text.  A tree is used from
   one thread at a time; the four structural changes take the global
   critical region.
   Defined in libzekhost. */
#ifndef ZEK_XMLTREE_H
#define ZEK_XMLTREE_H

#include "zek_types.h"
#include "zek_charset.h"
#include "zek_class.h"
#include "zek_linklist.h"
#include "zek_sysfile.h"

ZEK_EXTERN_C_BEGIN

/* Value kinds of a node. */
enum { XMLTREE_VALUE_NONE = 0, XMLTREE_VALUE_ATOMS = 1, XMLTREE_VALUE_STRING = 2 };
/* Array setters keep at most this many values, and string values parse
   into at most this many atoms. */
enum { XMLTREE_MAXATOMS = 2048, XMLTREE_MAXATOMTEXT = 8191 };

/* The part every XML object begins with. */
typedef struct _xmltree_node {
  t_object x_ob;
  t_symbol *x_nodename;
  t_atom *x_value_atoms;
  t_atom_long x_value_count;
  char *x_value_string;
  t_symbol *x_nodetype;
  t_object *x_parent;
  t_linklist *x_childnodes;   /* owns its nodes */
  t_object *x_firstchild;
  t_object *x_lastchild;
  t_object *x_previoussibling;
  t_object *x_nextsibling;
  t_linklist *x_attributes;   /* owns its nodes */
  t_object *x_ownerdocument;  /* null for a document */
  char x_valuekind;
} t_xmltree_node;

typedef t_xmltree_node t_xmltree_element;

typedef struct _xmltree_attribute {
  t_xmltree_node a_node;
  t_atom_long a_specified;
} t_xmltree_attribute;

/* Text, comment and CDATA nodes. */
typedef struct _xmltree_charnode {
  t_xmltree_node c_node;
  t_atom_long c_length; /* bytes, without the terminator */
  char *c_data;
} t_xmltree_charnode;

typedef t_xmltree_charnode t_xmltree_text;
typedef t_xmltree_charnode t_xmltree_comment;
typedef t_xmltree_charnode t_xmltree_cdata;

typedef struct _xmltree_document {
  t_xmltree_node d_node;
  t_symbol *d_filename;
  short d_path;
  t_object *d_currentnode; /* while parsing */
  t_atom_long d_depth;
  char d_header;           /* write the XML declaration */
  t_symbol *d_encoding;
  char d_pi;               /* has a processing instruction */
  t_symbol *d_pitarget;
  t_symbol *d_pidata;
  t_charset_converter *d_converter; /* only during a write */
} t_xmltree_document;

ZEK_API void xmltree_init(void);

/* Constructors and the common parts. */
ZEK_API t_xmltree_document *xmltree_document_new(void);
ZEK_API t_xmltree_element *xmltree_element_new(void);
ZEK_API t_xmltree_attribute *xmltree_attribute_new(void);
ZEK_API t_xmltree_text *xmltree_text_new(void);
ZEK_API t_xmltree_comment *xmltree_comment_new(void);
ZEK_API t_xmltree_cdata *xmltree_cdata_new(void);
ZEK_API void xmltree_node_new(t_xmltree_node *x, t_symbol *nodetype, t_symbol *nodename);
ZEK_API void xmltree_charnode_new(t_xmltree_charnode *x, t_symbol *nodetype);
ZEK_API void xmltree_node_free(t_xmltree_node *x);
ZEK_API void xmltree_charnode_free(t_xmltree_charnode *x);
/* Each class's free method: releases what the node holds (children,
   attributes, value, data), not the object itself. */
ZEK_API void xmltree_document_free(t_xmltree_document *x);
ZEK_API void xmltree_element_free(t_xmltree_element *x);
ZEK_API void xmltree_attribute_free(t_xmltree_attribute *x);
ZEK_API void xmltree_text_free(t_xmltree_text *x);
ZEK_API void xmltree_comment_free(t_xmltree_comment *x);
ZEK_API void xmltree_cdata_free(t_xmltree_cdata *x);
/* The document's "filename" attribute setter: a symbol, or the empty
   symbol when no symbol is given. */
ZEK_API t_zek_err xmltree_document_filename(t_xmltree_document *x, void *attr, long ac, t_atom *av);
/* Give any class the node or character-data interface. */
ZEK_API void xmltree_node_addinterface(t_class *c);
ZEK_API void xmltree_charnode_addinterface(t_class *c);

/* Tree operations: 0, or -1 for the failures named in each. */
ZEK_API t_zek_err xmltree_node_appendchild(t_xmltree_node *x, t_xmltree_node *child);
ZEK_API t_zek_err xmltree_node_insertbefore(t_xmltree_node *x, t_xmltree_node *newchild,
                                            t_xmltree_node *refchild);
ZEK_API t_zek_err xmltree_node_replacechild(t_xmltree_node *x, t_xmltree_node *newchild,
                                            t_xmltree_node *oldchild);
ZEK_API t_zek_err xmltree_node_removechild(t_xmltree_node *x, t_xmltree_node *child);
ZEK_API t_zek_err xmltree_node_removeallchildren(t_xmltree_node *x);
ZEK_API long xmltree_node_haschildnodes(t_xmltree_node *x);
ZEK_API t_xmltree_node *xmltree_node_clonenode(t_xmltree_node *x);
ZEK_API t_xmltree_node *xmltree_text_splittext(t_xmltree_text *x);
ZEK_API t_xmltree_node *xmltree_cdata_splittext(t_xmltree_cdata *x);

/* Node values: atoms or a string.  Getters given a count and an array
   fill at most that many; given none they make a new block (the caller
   frees it with sysmem_freeptr). */
ZEK_API t_zek_err xmltree_node_nodevalue(t_xmltree_node *x, long ac, t_atom *av);
ZEK_API t_zek_err xmltree_node_setnodevalasstring(t_xmltree_node *x, const char *s);
ZEK_API t_zek_err xmltree_node_getnodevalue(t_xmltree_node *x, long *ac, t_atom **av);
ZEK_API t_zek_err xmltree_node_getnodevalasstring(t_xmltree_node *x, long *len, char **s);
ZEK_API t_symbol *xmltree_node_getnodevalue_sym(t_xmltree_node *x);
ZEK_API t_atom_long xmltree_node_getnodevalue_long(t_xmltree_node *x);
ZEK_API float xmltree_node_getnodevalue_float(t_xmltree_node *x);
ZEK_API long xmltree_node_getnodevalue_sym_array(t_xmltree_node *x, long n, t_symbol **vals);
ZEK_API long xmltree_node_getnodevalue_long_array(t_xmltree_node *x, long n, t_atom_long *vals);
ZEK_API long xmltree_node_getnodevalue_float_array(t_xmltree_node *x, long n, float *vals);
ZEK_API t_zek_err xmltree_node_nodevalue_sym(t_xmltree_node *x, t_symbol *s);
ZEK_API t_zek_err xmltree_node_nodevalue_long(t_xmltree_node *x, t_atom_long n);
ZEK_API t_zek_err xmltree_node_nodevalue_float(t_xmltree_node *x, float f);
ZEK_API t_zek_err xmltree_node_nodevalue_sym_array(t_xmltree_node *x, long n, t_symbol **vals);
ZEK_API t_zek_err xmltree_node_nodevalue_long_array(t_xmltree_node *x, long n, t_atom_long *vals);
ZEK_API t_zek_err xmltree_node_nodevalue_float_array(t_xmltree_node *x, long n, float *vals);

/* Character data (bytes). */
ZEK_API char *xmltree_charnode_substringdata(t_xmltree_charnode *x, long offset, long count);
ZEK_API t_zek_err xmltree_charnode_appenddata(t_xmltree_charnode *x, const char *s);
ZEK_API t_zek_err xmltree_charnode_insertdata(t_xmltree_charnode *x, long offset, const char *s);
ZEK_API t_zek_err xmltree_charnode_deletedata(t_xmltree_charnode *x, long offset, long count);
ZEK_API t_zek_err xmltree_charnode_replacedata(t_xmltree_charnode *x, long offset, long count, const char *s);

/* Elements. */
ZEK_API t_zek_err xmltree_element_getattribute(t_xmltree_element *x, t_symbol *name, long *ac, t_atom **av);
ZEK_API t_zek_err xmltree_element_setattribute(t_xmltree_element *x, t_symbol *name, long ac, t_atom *av);
ZEK_API t_zek_err xmltree_element_removeattribute(t_xmltree_element *x, t_symbol *name);
ZEK_API t_xmltree_attribute *xmltree_element_getattributenode(t_xmltree_element *x, t_symbol *name);
ZEK_API t_zek_err xmltree_element_setattributenode(t_xmltree_element *x, t_xmltree_attribute *attr);
ZEK_API t_zek_err xmltree_element_removeattributenode(t_xmltree_element *x, t_xmltree_attribute *attr);
ZEK_API t_linklist *xmltree_element_getelementsbytagname(t_xmltree_element *x, t_symbol *name);
ZEK_API long xmltree_element_symcompare(void *node, void *name);
ZEK_API long xmltree_attr_symcompare(void *node, void *name);
ZEK_API t_symbol *xmltree_element_getattribute_sym(t_xmltree_element *x, t_symbol *name);
ZEK_API t_atom_long xmltree_element_getattribute_long(t_xmltree_element *x, t_symbol *name);
ZEK_API float xmltree_element_getattribute_float(t_xmltree_element *x, t_symbol *name);
ZEK_API long xmltree_element_getattribute_sym_array(t_xmltree_element *x, t_symbol *name, long n,
                                                    t_symbol **vals);
ZEK_API long xmltree_element_getattribute_long_array(t_xmltree_element *x, t_symbol *name, long n,
                                                     t_atom_long *vals);
ZEK_API long xmltree_element_getattribute_float_array(t_xmltree_element *x, t_symbol *name, long n,
                                                      float *vals);
ZEK_API t_zek_err xmltree_element_setattribute_sym(t_xmltree_element *x, t_symbol *name, t_symbol *s);
ZEK_API t_zek_err xmltree_element_setattribute_long(t_xmltree_element *x, t_symbol *name, t_atom_long n);
ZEK_API t_zek_err xmltree_element_setattribute_float(t_xmltree_element *x, t_symbol *name, float f);
ZEK_API t_zek_err xmltree_element_setattribute_sym_array(t_xmltree_element *x, t_symbol *name, long n,
                                                         t_symbol **vals);
ZEK_API t_zek_err xmltree_element_setattribute_long_array(t_xmltree_element *x, t_symbol *name, long n,
                                                          t_atom_long *vals);
ZEK_API t_zek_err xmltree_element_setattribute_float_array(t_xmltree_element *x, t_symbol *name, long n,
                                                           float *vals);

/* Documents. */
ZEK_API t_xmltree_element *xmltree_document_createelement(t_xmltree_document *x, t_symbol *tagname);
ZEK_API t_xmltree_text *xmltree_document_createtextnode(t_xmltree_document *x, const char *s);
ZEK_API t_xmltree_comment *xmltree_document_createcomment(t_xmltree_document *x, const char *s);
ZEK_API t_xmltree_cdata *xmltree_document_createcdatasection(t_xmltree_document *x, const char *s);
ZEK_API t_xmltree_attribute *xmltree_document_createattribute(t_xmltree_document *x, t_symbol *name);
ZEK_API t_zek_err xmltree_document_createheader(t_xmltree_document *x, t_symbol *encoding);
ZEK_API t_zek_err xmltree_document_createprocessinginstruction(t_xmltree_document *x, t_symbol *target,
                                                               t_symbol *data);
ZEK_API t_linklist *xmltree_document_getelementsbytagname(t_xmltree_document *x, t_symbol *name);
ZEK_API void xmltree_document_print(t_xmltree_document *x);

/* Reading and writing. */
ZEK_API t_zek_err xmltree_document_read(t_xmltree_document *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err xmltree_document_read_frombuffer(t_xmltree_document *x, const char *text, long len);
ZEK_API t_zek_err xmltree_document_write(t_xmltree_document *x, t_symbol *s, long ac, t_atom *av);
/* Parses text into the document; pathname (or null for a buffer) names
   it in error lines.  0, -1 (malformed) or -4 (no parser). */
ZEK_API t_zek_err xmltree_document_parse(t_xmltree_document *x, const char *text, long len,
                                         const char *pathname);
ZEK_API t_zek_err xmltree_node_write(t_xmltree_node *x, t_filehandle f, long depth);
ZEK_API t_zek_err xmltree_document_gen_header(t_xmltree_document *x, char **out);
/* A new string with the four entities escaped (or restored) and its
   length in *len; null, *len unchanged, when nothing needed it. */
ZEK_API char *xmltree_convert_entities(const char *s, long *len);
ZEK_API char *xmltree_unconvert_entities(const char *s, long *len);

/* The parser's handlers; the user data is the document. */
ZEK_API void xmltree_document_xmlparse_element_start(void *doc, const char *name, const char **atts);
ZEK_API void xmltree_document_xmlparse_element_end(void *doc, const char *name);
ZEK_API void xmltree_document_xmlparse_characterdata(void *doc, const char *s, int len);
ZEK_API void xmltree_document_xmlparse_cdata_start(void *doc);
ZEK_API void xmltree_document_xmlparse_cdata_end(void *doc);
ZEK_API void xmltree_document_xmlparse_comment(void *doc, const char *data);
ZEK_API void xmltree_document_xmlparse_default(void *doc, const char *s, int len);
ZEK_API void xmltree_document_xmlparse_doctype_start(void *doc, const char *name, const char *sysid,
                                                     const char *pubid, int has_internal_subset);
ZEK_API void xmltree_document_xmlparse_doctype_end(void *doc);

ZEK_EXTERN_C_END

#endif
