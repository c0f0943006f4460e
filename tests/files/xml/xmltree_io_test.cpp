/* XML text to tree and back: a canonical document is rewritten byte for
   byte in its own encoding, text pieces join, errors name their place. */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "files/paths/pathnames.h"
#include "files/xml/xmltree_internal.h"
#include "kernel/memory/heap.h"
#include "tests/support/console_capture.h"

namespace {

// Laid out just as the writer does it, with one tab for each level, a space before "/>" and an
// empty line after the declaration. Any change to the writer's layout shows up here. The bytes
// above 0x7F are single ISO-8859-1 characters.
const char kIsoDocument[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\n\n"
    "<doc kind=\"caf\xe9 &lt;x&gt; &quot;q&quot;\">\n"
    "\t<item name=\"it's\" />\n"
    "\t<text>\n"
    "\t\tna\xefve &amp; 1 &lt; 2\n"
    "\t\tsecond line\n"
    "\t</text>\n"
    "\t<!-- a comment -->\n"
    "\t<![CDATA[raw <stuff>]]>\n"
    "</doc>\n";

std::string write_document(t_xmltree_document *d) {
  // The tree holds UTF-8, so a converter is needed only for another encoding. Symbols are unique,
  // which lets the names be compared as pointers.
  t_charset_converter *conv =
      d->d_encoding != gensym("utf-8") ? charset_converter_new(gensym("utf-8"), d->d_encoding) : nullptr;
  std::string out;
  // The prologue must be written first, as both calls append to the same string.
  zek::xml_write_prologue(d, conv, out);
  zek::xml_write_node(&d->d_node, 0, conv, out);
  if (conv) charset_converter_free(conv);
  return out;
}

struct XmlIo : ::testing::Test {
  void SetUp() override {
    // Has to precede the document, which needs the kernel's classes and symbols.
    zek_kernel_init();
    doc = xmltree_document_new();
  }
  void TearDown() override { object_free(doc); }
  t_zek_err read(const std::string &text) {
    return xmltree_document_read_frombuffer(doc, text.data(), (long)text.size());
  }
  // The first child of the document, or null when the read built no element.
  t_xmltree_node *root() { return (t_xmltree_node *)doc->d_node.x_firstchild; }
  t_xmltree_document *doc = nullptr;
};

t_xmltree_node *child(t_xmltree_node *n, int i) {
  return (t_xmltree_node *)linklist_getindex(n->x_childnodes, i);
}

}  // namespace

TEST_F(XmlIo, IsoDocumentIsRewrittenByteForByte) {
  ASSERT_EQ(read(kIsoDocument), 0);
  EXPECT_EQ(doc->d_header, 1);
  EXPECT_EQ(doc->d_encoding, gensym("iso-8859-1"));
  EXPECT_EQ(write_document(doc), kIsoDocument);

  /* the tree holds UTF-8, converted once: a second read gives the same text */
  t_xmltree_node *text = child(child(root(), 3), 0);
  ASSERT_EQ(text->x_nodetype, gensym("text"));
  EXPECT_NE(std::string(((t_xmltree_charnode *)text)->c_data).find("na\xc3\xafve & 1 < 2"), std::string::npos);
  t_xmltree_document *again = xmltree_document_new();
  // Sets the encoding before the read, so the document starts with the one the text declares, and
  // the text must still be converted just once.
  xmltree_document_createheader(again, gensym("iso-8859-1"));
  ASSERT_EQ(xmltree_document_read_frombuffer(again, kIsoDocument, (long)strlen(kIsoDocument)), 0);
  t_xmltree_node *text2 = child(child((t_xmltree_node *)again->d_node.x_firstchild, 3), 0);
  EXPECT_STREQ(((t_xmltree_charnode *)text2)->c_data, ((t_xmltree_charnode *)text)->c_data);
  long len = 0;
  char *kind = nullptr;
  // Starting from a null pointer, the call allocates the string, and the test frees it. Entities
  // come back as plain characters.
  xmltree_node_getnodevalasstring(&xmltree_element_getattributenode(root(), gensym("kind"))->a_node, &len, &kind);
  EXPECT_STREQ(kind, "caf\xc3\xa9 <x> \"q\"");
  sysmem_freeptr(kind);
  object_free(again);
}

TEST_F(XmlIo, TreeShapeFromText) {
  ASSERT_EQ(read("<?pi-target some data?><a x=\"1\" y=\"two\"><b/>t1<c/><![CDATA[c1]]><!--n--></a>"), 0);
  EXPECT_EQ(doc->d_header, 0);
  EXPECT_EQ(doc->d_pi, 1);
  EXPECT_EQ(doc->d_pitarget, gensym("pi-target"));
  EXPECT_EQ(doc->d_pidata, gensym("some data"));
  t_xmltree_node *a = root();
  EXPECT_EQ(a->x_nodename, gensym("a"));
  // The text has no blanks between tags, so no blank text nodes are counted among the five.
  EXPECT_EQ(linklist_getsize(a->x_childnodes), 5);
  const char *types[] = {"element", "text", "element", "cdata", "comment"};
  for (int i = 0; i < 5; i++) EXPECT_EQ(child(a, i)->x_nodetype, gensym(types[i])) << i;
  EXPECT_STREQ(((t_xmltree_charnode *)child(a, 3))->c_data, "c1");
  t_xmltree_attribute *x = xmltree_element_getattributenode(a, gensym("x"));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->a_specified, 1);
  EXPECT_EQ(x->a_node.x_valuekind, XMLTREE_VALUE_STRING);
  // The value is kept as the string "1" and turned into a number only when asked for.
  EXPECT_EQ(xmltree_element_getattribute_long(a, gensym("x")), 1);
  // While reading, this follows the open element; nothing may be left open after the last end tag.
  EXPECT_EQ(doc->d_currentnode, nullptr);
}

/* Entities and long runs arrive in several pieces: one text node holds
   them all, nothing dropped. */
TEST_F(XmlIo, AdjacentPiecesMakeOneTextNode) {
  std::string run(10000, 'r');
  ASSERT_EQ(read("<a>x &amp; y&lt;z\n" + run + "\nend</a>"), 0);
  ASSERT_EQ(linklist_getsize(root()->x_childnodes), 1);
  EXPECT_EQ(std::string(((t_xmltree_charnode *)child(root(), 0))->c_data), "x & y<z\n" + run + "\nend");
}

TEST_F(XmlIo, DeclarationSwitchesHeader) {
  struct Case {
    const char *decl;
    t_zek_err err;
    char header;
    const char *encoding;
  };
  /* the parser knows only the four encodings: any other is a parse error */
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"us-ascii\"?>", 0, 1, "us-ascii"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0, 1, "utf-8"},
      {"<?xml version=\"1.0\"?>", 0, 0, "utf-8"},
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", -1, 0, "utf-8"},
  };
  ConsoleCapture quiet;
  for (const Case &c : cases) {
    t_xmltree_document *d = xmltree_document_new();
    // Each document starts with a header and ISO-8859-1, so the rows show that the declaration
    // replaces both: one without an encoding turns the header off and goes back to utf-8.
    xmltree_document_createheader(d, gensym("iso-8859-1"));
    std::string text = std::string(c.decl) + "<a/>";
    EXPECT_EQ(xmltree_document_read_frombuffer(d, text.data(), (long)text.size()), c.err) << c.decl;
    if (!c.err) {
      EXPECT_EQ(d->d_header, c.header) << c.decl;
      EXPECT_EQ(d->d_encoding, gensym(c.encoding)) << c.decl;
      if (!c.header) {
        // With the header off the writer puts out no declaration at all.
        EXPECT_EQ(write_document(d), "<a />\n");
      }
    }
    object_free(d);
  }
}

TEST_F(XmlIo, WriterLayout) {
  t_xmltree_element *e = xmltree_document_createelement(doc, gensym("e"));
  xmltree_node_appendchild(&doc->d_node, e);
  xmltree_element_setattribute_long(e, gensym("a"), 1);
  // A whole float keeps its point, "2.", so that it can be told from the integer 1 beside it.
  xmltree_element_setattribute_float(e, gensym("b"), 2.0f);
  EXPECT_EQ(write_document(doc), "<e a=\"1\" b=\"2.\" />\n");
  t_xmltree_element *c = xmltree_document_createelement(doc, gensym("c"));
  xmltree_node_appendchild(e, c);
  EXPECT_EQ(write_document(doc), "<e a=\"1\" b=\"2.\">\n\t<c />\n</e>\n");
  // The writer indents text anew: leading blanks of each line go, \r\n becomes \n, and the blank
  // last line is dropped. The two spaces after 'line' stay.
  t_xmltree_text *t = xmltree_document_createtextnode(doc, "\n   first < line\r\n   second 'line'  \n\t ");
  xmltree_node_appendchild(c, &t->c_node);
  // Text of blanks alone writes nothing, so the expected output has no empty line for it.
  t_xmltree_text *blank = xmltree_document_createtextnode(doc, " \n\t ");
  xmltree_node_appendchild(e, &blank->c_node);
  EXPECT_EQ(write_document(doc),
            "<e a=\"1\" b=\"2.\">\n\t<c>\n\t\tfirst &lt; line\n\t\tsecond 'line'  \n\t</c>\n</e>\n");
  xmltree_document_createheader(doc, gensym("utf-8"));
  xmltree_document_createprocessinginstruction(doc, gensym("t"), gensym("d"));
  std::string out = write_document(doc);
  EXPECT_EQ(out.substr(0, 70),
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n<?t d?>\n\n<e a");
}

TEST_F(XmlIo, MalformedTextPostsBothLines) {
  ConsoleCapture console;
  EXPECT_EQ(read("<a>\n  <b>text</a>\nmore"), -1);
  auto lines = console.texts();
  ASSERT_EQ(lines.size(), 2u);
  // The offset points at the name in the wrong end tag: "</a>" starts at 13, so its "a" is at 15.
  // The second message shows that line from there to its end.
  EXPECT_EQ(lines[0], "xmltree_document: error reading buffer at byte offset 15 / mismatched tag");
  EXPECT_EQ(lines[1], "line (2): a>");
  /* what was built before the error stays */
  ASSERT_NE(root(), nullptr);
  EXPECT_EQ(root()->x_nodename, gensym("a"));
  console.clear();
  t_xmltree_document *d = xmltree_document_new();
  EXPECT_EQ(xmltree_document_parse(d, "", 0, "/tmp/empty.xml"), -1);
  lines = console.texts();
  ASSERT_EQ(lines.size(), 2u);
  // Only the start is compared, since the rest is the parser's own wording. rfind with position 0
  // tests for a prefix.
  EXPECT_EQ(lines[0].rfind("xmltree_document: error reading file /tmp/empty.xml at byte offset 0 / ", 0), 0u);
  EXPECT_EQ(lines[1], "line (1): ");
  object_free(d);
}

/* Three characters expat takes in an ISO-8859-1 name that no XML name may
   hold: a tree naming anything with one could not be written so that it
   reads, so the read refuses it as the UTF-8 reader would; in values and
   text they are plain characters. */
TEST_F(XmlIo, NamesThatCannotBeWrittenBackAreRefused) {
  ConsoleCapture console;
  // A relative path, so the test has to run from the folder that contains fuzz.
  std::ifstream in("fuzz/corpus/xmltree_fuzz/xml-latin1-attribute-name.xml", std::ios::binary);
  ASSERT_TRUE(in);
  std::string fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(read(fixture), -1);
  auto lines = console.texts();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "xmltree_document: error reading buffer at byte offset 67 / not well-formed (invalid token)");
  EXPECT_EQ(lines[1].rfind("line (3): \xbai-d=", 0), 0u) << lines[1];
  EXPECT_EQ(root(), nullptr);

  const char *decl = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";
  // One case each for an element, an attribute, a processing instruction and a nested element, as
  // each name reaches the reader by a different way.
  for (const char *body : {"<a\xaa/>", "<a><b \xb5=\"1\"/></a>", "<?p\xba x?><a/>", "<a><\xba/></a>"}) {
    t_xmltree_document *d = xmltree_document_new();
    std::string text = std::string(decl) + body;
    EXPECT_EQ(xmltree_document_read_frombuffer(d, text.data(), (long)text.size()), -1) << body;
    object_free(d);
  }
  // The accented letter is allowed in a name, while the three refused characters appear only in a
  // value and in text.
  std::string plain = std::string(decl) + "<a\xe9 k=\"\xaa\xb5\xba\">\xba</a\xe9>";
  t_xmltree_document *d = xmltree_document_new();
  ASSERT_EQ(xmltree_document_read_frombuffer(d, plain.data(), (long)plain.size()), 0);
  std::string out;
  // Without a converter the tree's own UTF-8 is written, and the read below takes it without any
  // declaration.
  zek::xml_write_node(&d->d_node, 0, nullptr, out);
  EXPECT_EQ(out, "<a\xc3\xa9 k=\"\xc2\xaa\xc2\xb5\xc2\xba\">\n\t\xc2\xba\n</a\xc3\xa9>\n");
  t_xmltree_document *again = xmltree_document_new();
  EXPECT_EQ(xmltree_document_read_frombuffer(again, out.data(), (long)out.size()), 0);
  object_free(again);
  object_free(d);
}

TEST(XmlEntities, OnlyTheFourEntities) {
  struct Case {
    const char *plain, *escaped;
  };
  const Case cases[] = {{"a<b", "a&lt;b"}, {"\"q\" & 'a'", "&quot;q&quot; &amp; 'a'"}, {">", "&gt;"}};
  for (const Case &c : cases) {
    long len = (long)strlen(c.plain);
    // The length goes in as that of the plain text and comes out as that of the new block, which
    // the caller frees.
    char *e = xmltree_convert_entities(c.plain, &len);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e, c.escaped);
    EXPECT_EQ(len, (long)strlen(c.escaped));
    char *back = xmltree_unconvert_entities(e, &len);
    EXPECT_STREQ(back, c.plain);
    EXPECT_EQ(len, (long)strlen(c.plain));
    sysmem_freeptr(e);
    sysmem_freeptr(back);
  }
  long len = 5;
  // Null means that nothing had to change, not that the call failed. The length stays as it was
  // and the caller keeps its own text.
  EXPECT_EQ(xmltree_convert_entities("plain", &len), nullptr);
  EXPECT_EQ(len, 5);
  len = 6;
  EXPECT_EQ(xmltree_unconvert_entities("&apos;", &len), nullptr);
  EXPECT_EQ(len, 6);
}

#include "tests/files/file_fixture.h"

TEST_F(XmlIo, FilesAreWrittenAndReadInTheirEncoding) {
  TempDir dir;
  ASSERT_EQ(read(kIsoDocument), 0);
  dir.write("doc.xml", std::string(5000, 'x')); /* an older, longer file is cut */
  ASSERT_EQ(zek::xml_write_file(doc, "doc.xml", dir.id()), 0);
  EXPECT_EQ(dir.read("doc.xml"), kIsoDocument);
  EXPECT_EQ(object_attr_getsym(doc, gensym("filename")), gensym("doc.xml"));
  EXPECT_EQ(doc->d_path, dir.id());
  // The converter is needed only while a file is written and must not stay on the document.
  EXPECT_EQ(doc->d_converter, nullptr);

  /* "write" with a path name creates the file in that folder */
  t_atom where;
  atom_setsym(&where, gensym(dir.file("again.xml").c_str()));
  object_method_typed(doc, gensym("write"), 1, &where, nullptr);
  EXPECT_EQ(dir.read("again.xml"), kIsoDocument);
  // The full path is split: the document keeps only the last part as its file name.
  EXPECT_EQ(doc->d_filename, gensym("again.xml"));

  t_xmltree_document *back = xmltree_document_new();
  ASSERT_EQ(zek::xml_read_file(back, "again.xml", dir.id()), 0);
  EXPECT_EQ(back->d_encoding, gensym("iso-8859-1"));
  EXPECT_EQ(write_document(back), kIsoDocument);
  EXPECT_EQ(back->d_filename, gensym("again.xml"));

  ConsoleCapture console;
  dir.write("bad.xml", "<a>\n<b></a>");
  EXPECT_EQ(zek::xml_read_file(back, "bad.xml", dir.id()), -1);
  ASSERT_EQ(console.texts().size(), 2u);
  // "<a>", the line break, "<b>" and "</" take 9 bytes, so the wrong name is at 9.
  EXPECT_EQ(console.texts()[0], "xmltree_document: error reading file " + zek::file_pathname(dir.id(), "bad.xml") +
                                    " at byte offset 9 / mismatched tag");
  EXPECT_EQ(console.texts()[1], "line (2): a>");
  console.clear();
  EXPECT_EQ(zek::xml_read_file(back, "missing.xml", dir.id()), -1);
  // The file that failed to parse had already given its name to the document. The missing one and
  // the failed write below leave that name alone.
  EXPECT_EQ(back->d_filename, gensym("bad.xml"));
  EXPECT_EQ(zek::xml_write_file(back, "no/such/folder.xml", dir.id()), -1) << "a write that fails says so";
  // A single message after the clear: the missing file posted nothing, and only the failed write
  // did.
  EXPECT_EQ(console.texts(), std::vector<std::string>{"xmltree_document_write: could not open file no/such/folder.xml"});
  EXPECT_EQ(back->d_filename, gensym("bad.xml"));
  object_free(back);
}

namespace {
long outstanding_bytes() {
  long n = 0;
  // Bytes handed out less bytes given back, over both heaps. A single reading means little; the
  // test compares two.
  for (t_memoryheap *h : {s_util_heap_zek_mem, s_util_heap_zek_16mem}) n += h->handed.load() - h->freed.load();
  return n;
}
}  // namespace

/* A tree read, written, read again and freed gives back every block it
   took from the kernel heaps (its child and attribute lists included),
   whatever the document holds and wherever a bad one stops; so do the
   tree operations that free lists. */
TEST(XmlTreeMemory, ReadingAndFreeingGivesEveryBlockBack) {
  zek_kernel_init();
  // The last four fail in different places: a wrong end tag, a repeated attribute, a refused name
  // and text outside any element.
  static const char *const kDocuments[] = {
      kIsoDocument,
      "<a><b x=\"1\" y=\"two\">text<c/>more &amp; more</b><!--c--><![CDATA[<raw>]]></a>",
      "<?pi data?><r>\n\t<e k=\"v\"/>\n\t<e k=\"w\">t</e>\n</r>",
      "<deep><d><d><d><d>leaf</d></d></d></d></deep>",
      "<broken><open>text</broken>",
      "<x a=\"1\" a=\"2\"/>",
      "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><e n\xba=\"1\">t</e>",
      "just text",
  };
  ConsoleCapture console; /* the bad ones post their errors */
  auto cycle = [] {
    for (const char *text : kDocuments) {
      t_xmltree_document *d = xmltree_document_new();
      ASSERT_NE(d, nullptr);
      t_zek_err err = xmltree_document_read_frombuffer(d, text, (long)strlen(text));
      // Failed reads are written too, so a partly built tree also passes through the writer before
      // it is freed.
      std::string out = write_document(d);
      if (!err) {
        t_xmltree_document *again = xmltree_document_new();
        EXPECT_EQ(xmltree_document_read_frombuffer(again, out.data(), (long)out.size()), 0) << out;
        // Emptying the root before the document is freed exercises the code that frees child lists
        // by itself.
        if (auto *root = (t_xmltree_node *)again->d_node.x_firstchild) xmltree_node_removeallchildren(root);
        object_free(again);
      }
      object_free(d);
    }
  };
  cycle(); /* names interned once */
  long before = outstanding_bytes();
  // Repeating the cycle makes even a small block kept each time add up, while the expected
  // difference stays exactly 0.
  for (int i = 0; i < 20; i++) cycle();
  EXPECT_EQ(outstanding_bytes() - before, 0);
}
