/* statevault's file readers: the first byte picks the XML reader (expat)
   or the JSON one (a dictionary read from the text), the rest is the
   file.  A store of two clients (one in a subpatcher level, one in an
   autobinder group) reads it, is written back as XML and JSON, and its
   slots are checked against the used-slot table.  The plug-in's sources
   are built in beside this file, without its class entry. */
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "plugins/statevault/sv_files.h"
#include "zek/zek_json.h"

t_class *statevault_class;
void sv_out(t_statevault *, t_symbol *, long, t_atom *) {}
void sv_out_long(t_statevault *, t_symbol *, long) {}

namespace {

t_pattritem *add(t_statevault *x, t_linklist *list, const char *name, const char *path, bool group = false) {
  t_pattritem *it = pattritem_new(gensym(name), x);
  it->object = (void *)pattr_sym.top; /* a stand-in for a box: never dereferenced by the readers */
  it->path = gensym(path);
  it->group = group;
  linklist_append(list, it);
  if (*path) hashtab_store(x->paths, it->path, (t_object *)it);
  return it;
}

t_statevault *make_store() {
  static t_class *c = [] {
    t_class *k = class_new("statevault", nullptr, nullptr, sizeof(t_statevault), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *x = (t_statevault *)object_alloc(c);
  x->name = gensym("fuzz");
  x->aliases = hashtab_new(0);
  hashtab_flags(x->aliases, OBJ_FLAG_REF);
  x->paths = hashtab_new(0);
  hashtab_flags(x->paths, OBJ_FLAG_REF);
  x->lookups = hashtab_new(0);
  x->subscriptions = linklist_new();
  x->pending_aliases = new std::vector<std::pair<t_symbol *, t_symbol *>>();
  x->activewritemode = 1;
  sv_slots_init(x);
  x->items = linklist_new();
  t_pattritem *top = add(x, x->items, "<<top>>", "");
  top->children = linklist_new();
  add(x, top->children, "a", "a");
  t_pattritem *sub = add(x, top->children, "sub", "sub");
  sub->children = linklist_new();
  add(x, sub->children, "c", "sub::c");
  t_pattritem *group = add(x, top->children, "ab", "ab", true);
  group->children = linklist_new();
  add(x, group->children, "g", "g");
  return x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static t_statevault *x = [] {
    zek_fuzz_ready();
    pattr_common_init();
    statevault_classes_init();
    sv_syms_init();
    return make_store();
  }();
  if (size < 1 || size > 65536) return 0;
  std::string text((const char *)data + 1, size - 1);
  if (data[0] & 1) {
    statevault_xml_parse(x, text.data(), (long)text.size());
  } else {
    t_object *reader = jsonreader_new();
    t_atom result;
    atom_setsym(&result, gensym(""));
    if (reader && jsonreader_parse(reader, text.c_str(), &result) == 0 && atom_gettype(&result) == ATOM_OBJECT) {
      t_object *o = (t_object *)atom_getobj(&result);
      if (object_classname(o) == gensym("dictionary")) statevault_json_parse(x, (t_dictionary *)o);
      object_free(o);
    }
    if (reader) object_free(reader);
  }
  std::string xml = statevault_xml_get(x);
  if (xml.compare(0, 5, "<?xml")) __builtin_trap();
  if (t_dictionary *d = statevault_json_get(x)) object_free(d);
  for (long n = 1; n < x->usedcount; n++)
    if (x->usedslots[n] && n > STATEVAULT_MAX_SLOT) __builtin_trap();
  return 0;
}

ZEK_FUZZ_START_EARLY
