/* XML documents on disk: "read" finds a file by name (or asks with the
   open dialog) and parses it; "write" replaces the file (or asks with the
   save dialog) with the declaration, the processing instruction and the
   tree through the document's encoding, whole or not at all. */
#include <cstring>
#include <string>

#include "files/paths/pathnames.h"
#include "files/io/fileops_private.h"
#include "files/io/replace.h"
#include "files/xml/xmltree_internal.h"

using namespace zek;

namespace {

constexpr t_fourcc TYPE_TEXT = ZEK_FOURCC('T', 'E', 'X', 'T');
enum { READ_NAME_MAX = 2048, WRITE_NAME_MAX = 1024 };

t_symbol *first_symbol(long ac, t_atom *av) {
  return ac > 0 && av && av->a_type == ATOM_SYMBOL ? av->a_w.w_sym : nullptr;
}

t_zek_err write_all(t_filehandle f, const std::string &text) {
  long n = (long)text.size();
  if (!n) return 0;
  long count = n;
  t_zek_err err = sysfile_write(f, &count, text.data());
  return err || count != n ? -1 : 0;
}

}  // namespace

namespace zek {

/* Reads a found file into the document; -1 leaves it as it was. */
t_zek_err xml_read_file(t_xmltree_document *x, const char *name, short id) {
  t_filehandle f = nullptr;
  if (path_opensysfile(name, id, &f, PATH_READ_PERM) || !f) return -1;
  x->d_filename = gensym(name);
  x->d_path = id;
  std::string pathname = file_pathname(id, name);
  xmltree_node_removeallchildren(&x->d_node);
  t_handle h = sysmem_newhandle(0);
  t_zek_err err = -1;
  if (h && !sysfile_readtextfile(f, h, 0, 0x8 | 0x100)) {
    long n = sysmem_handlesize(h);
    if (!sysmem_resizehandle(h, n + 1)) {
      (*h)[n] = 0;
      err = xmltree_document_parse(x, *h, n, pathname.c_str());
    } else {
      error("xmltree_document: could not allocate buffer for reading file");
    }
  } else if (!h) {
    error("xmltree_document: could not allocate buffer for reading file");
  }
  if (h) sysmem_freehandle(h);
  sysfile_close(f);
  return err;
}

/* Replaces the file with the document, whole or not at all: -1 (and the
   old file kept) when it cannot be written. */
t_zek_err xml_write_file(t_xmltree_document *x, const char *name, short id) {
  std::string target;
  FileReplacement file;
  if (!path_createpath(name, id, &target) || file.begin(target)) {
    error("xmltree_document_write: could not open file %s", name);
    return -1;
  }
  if (x->d_encoding && x->d_encoding != xml_syms().utf8)
    x->d_converter = charset_converter_new(xml_syms().utf8, x->d_encoding);
  std::string out;
  xml_write_prologue(x, x->d_converter, out);
  xml_write_node(&x->d_node, 0, x->d_converter, out);
  if (x->d_converter) charset_converter_free(x->d_converter);
  x->d_converter = nullptr;
  file.write(out.data(), (long)out.size());
  if (file.commit()) {
    replace_posterror("xmltree_document_write", file);
    return -1;
  }
  x->d_filename = gensym(name);
  x->d_path = id;
  return 0;
}

}  // namespace zek

extern "C" t_zek_err xmltree_document_read(t_xmltree_document *x, t_symbol *, long ac, t_atom *av) {
  if (!x) return -1;
  char name[READ_NAME_MAX] = "";
  short id = 0;
  t_fourcc type = 0;
  if (t_symbol *s = first_symbol(ac, av)) {
    strncpy_zero(name, s->s_name, sizeof name);
    if (locatefile_extended(name, &id, &type, nullptr, 0)) return -1;
  } else if (open_dialog(name, &id, &type, nullptr, 0)) {
    return -1;
  }
  return xml_read_file(x, name, id);
}

extern "C" t_zek_err xmltree_document_write(t_xmltree_document *x, t_symbol *, long ac, t_atom *av) {
  if (!x) return 0;
  char name[WRITE_NAME_MAX] = "untitled.xml";
  short id = 0;
  if (t_symbol *s = first_symbol(ac, av)) {
    strncpy_zero(name, s->s_name, sizeof name);
    char bare[WRITE_NAME_MAX];
    if (short folder = folder_from_pathname(name, bare, sizeof bare)) {
      id = folder;
      strncpy_zero(name, bare, sizeof name);
    }
  } else {
    t_fourcc type = TYPE_TEXT;
    if (saveasdialog_extended(name, &id, &type, &type, 1)) return 0;
  }
  return xml_write_file(x, name, id);
}

extern "C" t_zek_err xmltree_node_write(t_xmltree_node *x, t_filehandle f, long depth) {
  if (!x || !f) return -1;
  t_object *owner = x->x_nodetype == xml_syms().document ? (t_object *)x : x->x_ownerdocument;
  t_charset_converter *conv = owner ? ((t_xmltree_document *)owner)->d_converter : nullptr;
  std::string out;
  xml_write_node(x, depth, conv, out);
  return write_all(f, out);
}
