/* Saving what was opened: each document, opened as the program opens a
   file, writes the same text as a patcher made from a dictionary that is
   kept whole, and the same values as the reference saved beside it.
   Opening frees the parsed document as the boxes are made, so a box that
   lost something it must write back shows here.  A box's attributes come
   in the order of its class's table, which may change from run to run:
   the reference is compared with every dictionary's keys in name order.
   ZEK_WRITE_SAVED=1 rewrites the references (only on purpose). */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/loader.h"
#include "kernel/containers/json_symbols.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"
#include "zek/zek_json.h"
#include "zek/zek_jpatchline.h"

namespace fs = std::filesystem;

namespace {

short folder_id(const fs::path &folder) {
  t_pathobject *p = pathobject_newfromstring(folder.c_str());
  short id = p ? pathobject_genpath(p) : 0;
  pathobject_free(p);
  return id;
}

std::string saved_text(t_object *patcher) {
  t_dictionary *d = dictionary_new();
  jpatcher_appendtodictionary((t_jpatcher *)patcher, d);
  t_object *w = jsonwriter_new();
  jsonwriter_writedictionary(w, d);
  t_handle h = nullptr;
  std::string out;
  if (jsonwriter_getoutput(w, &h) == 0 && h && *h) out = *h;
  jsonwriter_free(w);
  object_free(d);
  return out;
}

/* every dictionary's keys in name order, one value a line */
void canonical(t_dictionary *d, const std::string &at, std::string *out);
void canonical_atoms(long ac, t_atom *av, const std::string &at, std::string *out) {
  for (long i = 0; i < ac; i++) {
    std::string here = at + "[" + std::to_string(i) + "]";
    if (atomisdictionary(av + i)) {
      canonical((t_dictionary *)atom_getobj(av + i), here, out);
    } else if (atom_gettype(av + i) == ATOM_OBJECT && object_classname(atom_getobj(av + i)) == gensym("atomarray")) {
      long n = 0;
      t_atom *v = nullptr;
      atomarray_getatoms((t_atomarray *)atom_getobj(av + i), &n, &v);
      canonical_atoms(n, v, here, out);
    } else if (atom_gettype(av + i) == ATOM_OBJECT && object_classname(atom_getobj(av + i)) == gensym("string")) {
      *out += here + " \"" + string_getptr((t_object *)atom_getobj(av + i)) + "\"\n";
    } else {
      long size = 0;
      char *text = nullptr;
      atom_gettext(1, av + i, &size, &text, 0);
      *out += here + " " + std::to_string(atom_gettype(av + i)) + " " + (text ? text : "") + "\n";
      sysmem_freeptr(text);
    }
  }
  if (ac == 0) *out += at + " empty\n";
}
void canonical(t_dictionary *d, const std::string &at, std::string *out) {
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(d, &n, &keys);
  std::vector<std::string> names;
  for (long i = 0; i < n; i++) names.push_back(keys[i]->s_name);
  dictionary_freekeys(d, n, keys);
  std::sort(names.begin(), names.end());
  for (const std::string &k : names) {
    long ac = 0;
    t_atom *av = nullptr;
    dictionary_getatoms(d, gensym(k.c_str()), &ac, &av);
    canonical_atoms(ac, av, at + "/" + k, out);
  }
}
std::string canonical_text(const std::string &json) {
  t_dictionary *d = nullptr;
  t_atom result;
  t_object *reader = jsonreader_new();
  if (jsonreader_parse_len(reader, json.c_str(), (long)json.size(), &result) == 0 && atomisdictionary(&result))
    d = (t_dictionary *)atom_getobj(&result);
  object_free(reader);
  std::string out;
  if (!d) return "unreadable";
  canonical(d, "", &out);
  object_free(d);
  return out;
}

std::string read_all(const fs::path &f);

/* as the loader reads and makes a patcher, but from a dictionary that
   lives on */
std::string saved_from_kept_dictionary(const fs::path &file, short folder) {
  std::string text = read_all(file);
  t_dictionary *doc = nullptr;
  {
    zek_patcher::JsonSymbolKeys names({gensym("id"), gensym("zekclass"), gensym("source"), gensym("destination")});
    t_object *reader = jsonreader_new();
    t_atom result;
    if (jsonreader_parse_len(reader, text.c_str(), (long)text.size(), &result) == 0 && atomisdictionary(&result))
      doc = (t_dictionary *)atom_getobj(&result);
    object_free(reader);
  }
  if (!doc) return "unreadable";
  t_object *inner = nullptr;
  std::string out = "no patcher";
  if (dictionary_getdictionary(doc, gensym("patcher"), &inner) == 0 && inner) {
    t_dictionary *p = (t_dictionary *)inner;
    t_atom args[10];
    crosshatch(args);
    dictionary_deleteentry(p, gensym("arguments"));
    dictionary_appendatoms(p, gensym("arguments"), 10, args);
    dictionary_appendsym(p, gensym("filename"), gensym(file.filename().c_str()));
    dictionary_appendlong(p, gensym("vol"), folder);
    t_atom a;
    atom_setobj(&a, p);
    loadbang_clearqueue();
    t_object *patcher = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a);
    loadbang_dequeue();
    out = patcher ? saved_text(patcher) : "not made";
    if (patcher) object_free(patcher);
  }
  object_free(doc);
  return out;
}

std::string read_all(const fs::path &f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/* the demos and the documents the tests open, each with its reference;
   the third field: whether a patcher made from the kept dictionary can be
   saved to compare with (a placeholder whose unknown keys hold boxes of
   their own writes without end from a kept dictionary) */
struct Document {
  const char *file, *reference;
  bool kept;
};
const Document kDocuments[] = {
    {"demos/arith.zekpat", "arith", true},
    {"demos/limiter.zekpat", "limiter", true},
    {"demos/midi.zekpat", "midi", true},
    {"demos/recall.zekpat", "recall", true},
    {"demos/welcome.zekpat", "welcome", true},
    {"tests/dialogs/web/jweb-history-back/history-back.zekpat", "history-back", true},
    {"tests/graphics/text/comment-latin1-byte.zekpat", "comment-latin1-byte", true},
    {"tests/app/saved/mixed.zekpat", "mixed", true},
    {"tests/app/saved/damaged-roundtrip.zekpat", "damaged-roundtrip", false},
};

}  // namespace

TEST(DocumentSave, OpenedDocumentsSaveAsBefore) {
  zek_kernel_init();
  fileformat_add(gensym(".zekpat"), gensym("JSON"), 0, nullptr, nullptr);
  bool rewrite = getenv("ZEK_WRITE_SAVED") != nullptr;
  for (const auto &doc : kDocuments) {
    ConsoleCapture cap;
    fs::path file = fs::absolute(doc.file);
    ASSERT_TRUE(fs::exists(file)) << file;
    short folder = folder_id(file.parent_path());
    ASSERT_NE(folder, 0) << file;
    t_object *p = (t_object *)fileload(file.filename().c_str(), folder);
    ASSERT_NE(p, nullptr) << file;
    std::string saved = saved_text(p);
    object_free(p);
    if (doc.kept) EXPECT_EQ(saved, saved_from_kept_dictionary(file, folder)) << file;
    fs::path reference = fs::absolute("tests/app/saved") / (std::string(doc.reference) + ".saved.json");
    if (rewrite) std::ofstream(reference, std::ios::binary) << saved;
    ASSERT_TRUE(fs::exists(reference)) << reference;
    EXPECT_EQ(canonical_text(saved), canonical_text(read_all(reference))) << file;
  }
}

/* What a save writes opens again to the same boxes: saved once more, the
   text is the same, byte for byte.  A box whose text breaks its line
   where the box's edge falls was one unit wider the second time. */
TEST(DocumentSave, SavedThenOpenedSavesTheSame) {
  zek_kernel_init();
  fileformat_add(gensym(".zekpat"), gensym("JSON"), 0, nullptr, nullptr);
  fs::path folder = fs::temp_directory_path() / ("zek-saved-twice-" + std::to_string(getpid()));
  fs::create_directories(folder);
  short id = folder_id(folder);
  ASSERT_NE(id, 0);
  short bundles = folder_id(ZEK_PLUGIN_DIR);
  ASSERT_NE(bundles, 0);
  path_addpath(bundles, 1, 0);
  const char *const files[] = {"tests/app/saved/line-break-overhang.zekpat", "tests/app/saved/mixed.zekpat",
                               "tests/app/saved/damaged-roundtrip.zekpat",
                               "tests/graphics/text/comment-latin1-byte.zekpat"};
  for (const char *name : files) {
    ConsoleCapture cap;
    fs::path file = fs::absolute(name);
    t_object *p = (t_object *)fileload(file.filename().c_str(), folder_id(file.parent_path()));
    ASSERT_NE(p, nullptr) << file;
    std::string once = saved_text(p);
    object_free(p);
    fs::path again = folder / file.filename();
    std::ofstream(again, std::ios::binary) << once;
    t_object *q = (t_object *)fileload(again.filename().c_str(), id);
    ASSERT_NE(q, nullptr) << again;
    EXPECT_EQ(saved_text(q), once) << file;
    object_free(q);
  }
  fs::remove_all(folder);
}

/* A document of many pages, its cords before its boxes in the text and
   some boxes holding long texts: opening it gives back the pages already
   read as it goes, and what it makes still saves as the whole dictionary
   would. */
TEST(DocumentSave, ALongDocumentSavesAsItsWholeDictionary) {
  zek_kernel_init();
  fileformat_add(gensym(".zekpat"), gensym("JSON"), 0, nullptr, nullptr);
  fs::path folder = fs::temp_directory_path() / ("zek-long-doc-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const int n = 400;
  std::string text = "{\"patcher\": {\"fileversion\": 1, \"rect\": [0, 0, 400, 300], \"lines\": [";
  for (int i = 1; i < n; i++)
    text += std::string(i > 1 ? ", " : "") + "{\"patchline\": {\"source\": [\"obj-" + std::to_string(i) +
            "\", 0], \"destination\": [\"obj-" + std::to_string(i + 1) + "\", 0]}}";
  text += "], \"boxes\": [";
  for (int i = 1; i <= n; i++) {
    std::string t = i % 50 ? "+ " + std::to_string(i) : "+ 1 " + std::string(3000, 'x');
    text += std::string(i > 1 ? ", " : "") + "{\"box\": {\"id\": \"obj-" + std::to_string(i) +
            "\", \"zekclass\": \"newobj\", \"text\": \"" + t + "\", \"patching_rect\": [20, " +
            std::to_string(30 * i) + ", 60, 20]}}";
  }
  text += "]}}\n";
  fs::path file = folder / "long.zekpat";
  std::ofstream(file, std::ios::binary) << text;
  ASSERT_GT(text.size(), 16u * 4096) << "many pages";
  short id = folder_id(folder);
  ASSERT_NE(id, 0);
  {
    ConsoleCapture cap;
    t_object *p = (t_object *)fileload(file.filename().c_str(), id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jpatcher_get_count(p), n);
    std::string saved = saved_text(p);
    object_free(p);
    EXPECT_EQ(saved, saved_from_kept_dictionary(file, id));
  }
  fs::remove_all(folder);
}
