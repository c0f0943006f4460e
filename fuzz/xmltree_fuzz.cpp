/* Feeds arbitrary text to the XML reader, then writes the tree back and
   reads that again: nothing may crash, and what the writer makes of a
   well-formed document must parse. */
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/xml/xmltree_internal.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zek_fuzz_ready();
  t_xmltree_document *doc = xmltree_document_new();
  if (!doc) return 0;
  t_zek_err err = xmltree_document_read_frombuffer(doc, (const char *)data, (long)size);
  std::string out;
  zek::xml_write_node(&doc->d_node, 0, nullptr, out);
  if (!err && !out.empty()) {
    t_xmltree_document *again = xmltree_document_new();
    if (xmltree_document_read_frombuffer(again, out.data(), (long)out.size())) std::abort();
    object_free(again);
  }
  object_free(doc);
  return 0;
}

ZEK_FUZZ_START_EARLY
