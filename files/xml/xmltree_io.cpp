/* XML text to tree and back: the expat handlers that build a document,
   the node writer (tab-indented, four entities escaped, every piece
   through the document's converter) and the entity converters.  Expat
   hands every name and text over in UTF-8 whatever the document's
   encoding, so reading converts nothing more. */
#include <expat.h>

#include <cctype>
#include <cstring>

#include "files/xml/xmltree_internal.h"

using namespace zek;

namespace {

// Parses a text by giving expat callbacks that grow the tree, and writes a tree back as text
// appended to a string. During a parse d_currentnode is the open node: start handlers append a
// child and move down through descend, end handlers move up through ascend, and text and comments
// are added where it stands. t_run carries the state of the running parse to handlers whose user
// data is just the document. On the way out, xml_write_node builds marked-up pieces and emit
// converts each one before adding it to the output.
t_xmltree_document *doc_of(void *ud) { return (t_xmltree_document *)ud; }

t_xmltree_node *current(t_xmltree_document *d) {
  return d->d_currentnode ? (t_xmltree_node *)d->d_currentnode : &d->d_node;
}

// Takes over n: it becomes the open node if the append succeeds and is freed if it fails, so
// callers must not use n afterwards.
void descend(t_xmltree_document *d, t_xmltree_node *n) {
  if (xmltree_node_appendchild(current(d), n)) {
    object_free(n);
    return;
  }
  d->d_depth++;
  d->d_currentnode = (t_object *)n;
}

// Stops at the document node, so an extra end call cannot climb above the root or take d_depth
// below zero.
void ascend(t_xmltree_document *d) {
  t_xmltree_node *c = current(d);
  if (c == &d->d_node) return;
  d->d_depth--;
  d->d_currentnode = c->x_parent;
}

void on_xmldecl(void *ud, const XML_Char *, const XML_Char *encoding, int) {
  std::string name = encoding ? encoding : "";
  // tolower needs a value in the unsigned char range; a plain char may be negative.
  for (char &c : name) c = (char)tolower((unsigned char)c);
  xmltree_document_createheader(doc_of(ud), gensym(name.c_str()));
}

/* Expat takes three characters as name characters in an ISO-8859-1 text
   that no XML name may hold and that it refuses in UTF-8 (U+00AA, U+00B5,
   U+00BA): a tree naming an element, attribute or instruction with one
   could not be written back so that it reads.  The read refuses it, where
   the UTF-8 reader would. */
struct ParseRun {
  XML_Parser parser;
  const char *text;
  long len;
  // A byte offset into text once a name has been refused; -1 until then.
  long refused_at = -1;
};
// Null while no parse runs on this thread. It points at a local of xmltree_document_parse, which
// must restore it before returning.
thread_local ParseRun *t_run;

bool writable_name(const char *name) {
  // In UTF-8 the three characters are C2 AA, C2 B5 and C2 BA. Reading p[1] stays inside the
  // string, since p[0] is not the terminator when it is looked at.
  for (const unsigned char *p = (const unsigned char *)name; p && *p; p++)
    if (p[0] == 0xC2 && (p[1] == 0xAA || p[1] == 0xB5 || p[1] == 0xBA)) return false;
  return true;
}

/* true when the parse was stopped here or before */
bool refused(const char *const *names, size_t step) {
  ParseRun *run = t_run;
  if (!run) return false;
  // Later calls answer true without looking again, which keeps the first offset.
  if (run->refused_at >= 0) return true;
  // A step of 1 walks a plain list of names; a step of 2 walks expat's attribute array of name,
  // value, name, value and tests just the names.
  for (const char *const *n = names; n && *n; n += step)
    if (!writable_name(*n)) {
      /* the offset of the character itself, as the UTF-8 reader gives it */
      long at = (long)XML_GetCurrentByteIndex(run->parser);
      if (at < 0) at = 0;
      // The name arrived as UTF-8, but run->text holds the source bytes, where each of these
      // characters is one byte. The scan starts at the current event: for an element at offset 0
      // whose name is "a" followed by U+00AA, byte 0 is the bracket, byte 1 the "a", and
      // refused_at becomes 2.
      while (at < run->len && (unsigned char)run->text[at] != 0xAA && (unsigned char)run->text[at] != 0xB5 &&
             (unsigned char)run->text[at] != 0xBA)
        at++;
      run->refused_at = at < run->len ? at : (long)XML_GetCurrentByteIndex(run->parser);
      // XML_FALSE makes the stop final: XML_Parse returns XML_STATUS_ERROR, which takes the parse
      // to report_error.
      XML_StopParser(run->parser, XML_FALSE);
      return true;
    }
  return false;
}

void on_element_start(void *ud, const XML_Char *name, const XML_Char **atts) {
  const char *names[] = {name, nullptr};
  // A refused element creates no node and does not descend, which is why on_element_end must then
  // skip its ascend.
  if (refused(names, 1) || refused(atts, 2)) return;
  xmltree_document_xmlparse_element_start(ud, name, atts);
}

void on_element_end(void *ud, const XML_Char *name) {
  /* an empty element stopped at its start still ends */
  if (t_run && t_run->refused_at >= 0) return;
  xmltree_document_xmlparse_element_end(ud, name);
}

void on_pi(void *ud, const XML_Char *target, const XML_Char *data) {
  const char *names[] = {target, nullptr};
  if (refused(names, 1)) return;
  xmltree_document_createprocessinginstruction(doc_of(ud), gensym(target ? target : ""), gensym(data ? data : ""));
}

void on_doctype_start(void *ud, const XML_Char *name, const XML_Char *sysid, const XML_Char *pubid, int internal) {
  xmltree_document_xmlparse_doctype_start(ud, name, sysid, pubid, internal);
}

/* Escapes (or restores) the four entities; null when nothing changed. */
struct Entity {
  char c;
  const char *text;
};
const Entity ENTITIES[] = {{'"', "&quot;"}, {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}};

// Works in one pass over the input, so the ampersand of an entity it has just written is not
// escaped again: "a<b" becomes "a&lt;b".
std::string escape(const char *s, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; i++) {
    const Entity *e = nullptr;
    for (const Entity &x : ENTITIES)
      if (x.c == s[i]) e = &x;
    if (e)
      out += e->text;
    else
      out += s[i];
  }
  return out;
}

// Copies s into a sysmem block the caller must free. The length reported leaves out the
// terminator, and *len is untouched when the allocation fails.
char *to_block(const std::string &s, long *len) {
  char *p = (char *)sysmem_newptr((long)s.size() + 1);
  if (!p) return nullptr;
  memcpy(p, s.data(), s.size());
  p[s.size()] = 0;
  if (len) *len = (long)s.size();
  return p;
}

void emit(std::string &out, t_charset_converter *conv, const std::string &piece) {
  if (piece.empty()) return;
  // Without a converter the piece stays in UTF-8.
  if (!conv) {
    out += piece;
    return;
  }
  char *converted = nullptr;
  long n = 0;
  if (charset_converter_convert(conv, piece.data(), (long)piece.size(), &converted, &n) || !converted) return;
  /* the converter's terminator is not part of the text */
  if (n > 0 && converted[n - 1] == 0 && piece.back() != 0) n--;
  out.append(converted, (size_t)n);
  sysmem_freeptr(converted);
}

bool is_space(char c) { return c == '\r' || c == '\n' || c == '\t' || c == ' '; }

// Writes each line of the text on its own output line at the node's indent. Blank lines and
// leading white space go, while spaces before a line break stay: "  a\n\n  b" at depth 1 gives
// "\ta\n\tb\n". Text made of white space alone writes nothing.
void write_text(const char *data, long len, const std::string &indent, t_charset_converter *conv,
                std::string &out) {
  long i = 0;
  while (i < len && is_space(data[i])) i++;
  while (i < len) {
    long start = i;
    while (i < len && data[i] != '\r' && data[i] != '\n') i++;
    emit(out, conv, indent + escape(data + start, (size_t)(i - start)) + "\n");
    while (i < len && is_space(data[i])) i++;
  }
}

}  // namespace

namespace zek {

void xml_write_node(t_xmltree_node *x, long depth, t_charset_converter *conv, std::string &out) {
  if (!x) return;
  const XmlSyms &s = xml_syms();
  if (x->x_nodetype == s.document) {
    // The document node has no markup of its own, so its children are written at the same depth.
    for (t_object *c = x->x_firstchild; c; c = as_node(c)->x_nextsibling) xml_write_node(as_node(c), depth, conv, out);
    return;
  }
  std::string indent((size_t)(depth > 0 ? depth : 0), '\t');
  if (is_charnode(x)) {
    t_xmltree_charnode *c = (t_xmltree_charnode *)x;
    const char *data = c->c_data ? c->c_data : "";
    long len = c->c_data ? c->c_length : 0;
    // Text is escaped; CDATA and comment data go out as they are, because entities are not
    // expanded inside either.
    if (x->x_nodetype == s.text)
      write_text(data, len, indent, conv, out);
    else if (x->x_nodetype == s.cdata)
      emit(out, conv, indent + "<![CDATA[" + std::string(data, (size_t)len) + "]]>\n");
    else
      emit(out, conv, indent + "<!--" + std::string(data, (size_t)len) + "-->\n");
    return;
  }
  std::string tag = indent + "<" + (x->x_nodename ? x->x_nodename->s_name : "");
  if (x->x_attributes) {
    for (long i = 0, n = linklist_getsize(x->x_attributes); i < n; i++) {
      t_xmltree_node *a = as_node(linklist_getindex(x->x_attributes, i));
      if (!a) continue;
      std::string v = node_value_text(a);
      // The limit counts raw bytes, before escaping, so the written value may be longer and no
      // entity is cut in two.
      if (v.size() > 8095) v.resize(8095);
      tag += " ";
      tag += a->x_nodename ? a->x_nodename->s_name : "";
      tag += "=\"" + escape(v.data(), v.size()) + "\"";
    }
  }
  if (!xmltree_node_haschildnodes(x)) {
    emit(out, conv, tag + " />\n");
    return;
  }
  emit(out, conv, tag + ">\n");
  // Children go one tab deeper: an element a holding an empty b gives "<a>\n\t<b />\n</a>\n" at
  // depth 0.
  for (t_object *c = x->x_firstchild; c; c = as_node(c)->x_nextsibling) xml_write_node(as_node(c), depth + 1, conv, out);
  emit(out, conv, indent + "</" + (x->x_nodename ? x->x_nodename->s_name : "") + ">\n");
}

void xml_write_prologue(t_xmltree_document *x, t_charset_converter *conv, std::string &out) {
  if (x->d_header) {
    char *header = nullptr;
    if (!xmltree_document_gen_header(x, &header) && header) emit(out, conv, header);
    sysmem_freeptr(header);
  }
  if (x->d_pi) {
    std::string pi = std::string("<?") + (x->d_pitarget ? x->d_pitarget->s_name : "") + " " +
                     (x->d_pidata ? x->d_pidata->s_name : "") + "?>\n\n";
    emit(out, conv, pi);
  }
}

}  // namespace zek

// Null means the caller keeps its own text: nothing needed escaping, an argument was bad or memory
// ran out, and *len is then unchanged. Otherwise *len goes from the old length to the new one:
// "a<b" takes it from 3 to 6.
extern "C" char *xmltree_convert_entities(const char *s, long *len) {
  if (!s || !len || *len < 0) return nullptr;
  size_t n = (size_t)*len;
  bool any = false;
  for (size_t i = 0; i < n && !any; i++)
    for (const Entity &e : ENTITIES) any = any || s[i] == e.c;
  if (!any) return nullptr;
  return to_block(escape(s, n), len);
}

// Has the same null and *len rules as xmltree_convert_entities. Restored characters are not read
// again, so "&amp;lt;" becomes "&lt;" and not "<". Entities outside the table are copied
// unchanged.
extern "C" char *xmltree_unconvert_entities(const char *s, long *len) {
  if (!s || !len || *len < 0) return nullptr;
  size_t n = (size_t)*len;
  std::string out;
  bool any = false;
  for (size_t i = 0; i < n;) {
    const Entity *hit = nullptr;
    for (const Entity &e : ENTITIES) {
      size_t el = strlen(e.text);
      // The length test comes first so that the comparison cannot read past n; s need not be
      // terminated.
      if (i + el <= n && !memcmp(s + i, e.text, el)) hit = &e;
    }
    if (hit) {
      out += hit->c;
      i += strlen(hit->text);
      any = true;
    } else {
      out += s[i++];
    }
  }
  return any ? to_block(out, len) : nullptr;
}

// On success *out is a block for the caller to free, as xml_write_prologue does.
extern "C" t_zek_err xmltree_document_gen_header(t_xmltree_document *x, char **out) {
  if (!x || !out) return -1;
  std::string h = std::string("<?xml version=\"1.0\" encoding=\"") +
                  (x->d_encoding ? x->d_encoding->s_name : "utf-8") + "\" standalone=\"yes\"?>\n\n";
  *out = to_block(h, nullptr);
  return *out ? 0 : -1;
}

/* The parser's handlers. */

extern "C" void xmltree_document_xmlparse_element_start(void *ud, const char *name, const char **atts) {
  t_xmltree_document *d = doc_of(ud);
  t_xmltree_element *e = xmltree_document_createelement(d, gensym(name ? name : ""));
  if (!e) return;
  // The array ends with a null name. Attributes go on before descend, because descend may free the
  // element.
  for (const char **a = atts; a && a[0] && a[1]; a += 2) {
    t_xmltree_attribute *attr = xmltree_document_createattribute(d, gensym(a[0]));
    if (!attr) continue;
    xmltree_node_setnodevalasstring(&attr->a_node, a[1]);
    object_attr_setlong(attr, gensym("specified"), 1);
    xmltree_element_setattributenode(e, attr);
  }
  descend(d, e);
}

extern "C" void xmltree_document_xmlparse_element_end(void *ud, const char *) { ascend(doc_of(ud)); }

// Expat may deliver one run of text in several calls, and s is not terminated. Pieces are
// therefore joined to the open CDATA section or to a text node that is the last child: "a&amp;b"
// ends up as one node holding "a&b".
extern "C" void xmltree_document_xmlparse_characterdata(void *ud, const char *s, int len) {
  t_xmltree_document *d = doc_of(ud);
  if (!s || len <= 0) return;
  /* the whole piece is kept, however long */
  std::string text(s, (size_t)len);
  t_xmltree_node *c = current(d);
  if (c->x_nodetype == xml_syms().cdata) {
    xmltree_charnode_appenddata((t_xmltree_charnode *)c, text.c_str());
    return;
  }
  t_xmltree_node *last = as_node(c->x_lastchild);
  if (last && last->x_nodetype == xml_syms().text) {
    xmltree_charnode_appenddata((t_xmltree_charnode *)last, text.c_str());
    return;
  }
  t_xmltree_text *t = xmltree_document_createtextnode(d, text.c_str());
  if (t && xmltree_node_appendchild(c, &t->c_node)) object_free(t);
}

// The section starts without data and becomes the open node, so the character data handler fills
// it until the end handler ascends.
extern "C" void xmltree_document_xmlparse_cdata_start(void *ud) {
  t_xmltree_document *d = doc_of(ud);
  if (t_xmltree_cdata *c = xmltree_document_createcdatasection(d, nullptr)) descend(d, &c->c_node);
}

extern "C" void xmltree_document_xmlparse_cdata_end(void *ud) { ascend(doc_of(ud)); }

extern "C" void xmltree_document_xmlparse_comment(void *ud, const char *data) {
  t_xmltree_document *d = doc_of(ud);
  t_xmltree_comment *c = xmltree_document_createcomment(d, data);
  // A comment has no children, so it is appended without becoming the open node.
  if (c && xmltree_node_appendchild(current(d), &c->c_node)) object_free(c);
}

extern "C" void xmltree_document_xmlparse_default(void *, const char *, int) {}
extern "C" void xmltree_document_xmlparse_doctype_start(void *, const char *, const char *, const char *, int) {}
extern "C" void xmltree_document_xmlparse_doctype_end(void *) {}

namespace {

void report_error(XML_Parser p, const char *text, long len, const char *pathname, long refused_at) {
  // After a refusal expat's own error just says that the parse was aborted, so the recorded offset
  // and an invalid token message are used instead.
  long offset = refused_at >= 0 ? refused_at : (long)XML_GetCurrentByteIndex(p);
  if (offset < 0) offset = 0;
  // The loops below index text up to offset, so it must stay within 0 and len.
  if (offset > len) offset = len;
  const char *why = XML_ErrorString(refused_at >= 0 ? XML_ERROR_INVALID_TOKEN : XML_GetErrorCode(p));
  if (pathname)
    error("xmltree_document: error reading file %s at byte offset %ld / %s", pathname, offset, why ? why : "");
  else
    error("xmltree_document: error reading buffer at byte offset %ld / %s", offset, why ? why : "");
  long line = 1;
  for (long i = 0; i < offset; i++)
    if (text[i] == '\n') line++;
  long end = offset;
  while (end < len && end - offset < 255 && text[end] && text[end] != '\n' && text[end] != '\r') end++;
  std::string rest(text + offset, (size_t)(end - offset));
  error("line (%ld): %s", line, rest.c_str());
}

}  // namespace

// Returns 0, -1 for bad arguments or a parse error, or -4 when no parser could be created. Nodes
// are appended to what the document already holds, and those added before an error stay.
extern "C" t_zek_err xmltree_document_parse(t_xmltree_document *x, const char *text, long len, const char *pathname) {
  if (!x || !text || len < 0) return -1;
  // ascend compares the open node with &d->d_node, so d_node must lie at the document's own
  // address.
  x->d_currentnode = (t_object *)x;
  x->d_depth = 0;
  XML_Parser p = XML_ParserCreate(nullptr);
  if (!p) {
    error("xmltree_document: could not allocate memory for parser");
    return -4;
  }
  XML_SetUserData(p, x);
  XML_SetXmlDeclHandler(p, on_xmldecl);
  XML_SetElementHandler(p, on_element_start, on_element_end);
  XML_SetCharacterDataHandler(p, xmltree_document_xmlparse_characterdata);
  XML_SetCdataSectionHandler(p, xmltree_document_xmlparse_cdata_start, xmltree_document_xmlparse_cdata_end);
  XML_SetCommentHandler(p, xmltree_document_xmlparse_comment);
  XML_SetProcessingInstructionHandler(p, on_pi);
  XML_SetDoctypeDeclHandler(p, on_doctype_start, xmltree_document_xmlparse_doctype_end);
  t_zek_err err = 0;
  ParseRun run{p, text, len};
  // Saving the previous run lets a parse started inside another one on the same thread hand t_run
  // back to it.
  ParseRun *outer = t_run;
  t_run = &run;
  /* expat takes an int length: longer texts go in int-sized pieces */
  long done = 0;
  // The body runs once even when len is 0, so expat gets its final call and reports the empty text
  // as an error. A text of 2.5 GiB goes in as 1, 1 and 0.5 GiB, with final set on the last piece.
  do {
    long piece = len - done > (1L << 30) ? (1L << 30) : len - done;
    bool final = done + piece == len;
    if (XML_Parse(p, text + done, (int)piece, final) == XML_STATUS_ERROR) {
      // Must come before XML_ParserFree, since the error code and offset are read from the parser.
      report_error(p, text, len, pathname, run.refused_at);
      err = -1;
      break;
    }
    done += piece;
  } while (done < len);
  t_run = outer;
  XML_ParserFree(p);
  x->d_currentnode = nullptr;
  x->d_depth = 0;
  return err;
}

extern "C" t_zek_err xmltree_document_read_frombuffer(t_xmltree_document *x, const char *text, long len) {
  return xmltree_document_parse(x, text, len, nullptr);
}
