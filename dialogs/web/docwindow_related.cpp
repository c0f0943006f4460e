/* The documentation window's related pages: for each documentation
   folder, its pages with their titles (read from the first 2 KB of each
   page) and patches, sorted so that untitled pages come first and
   numbered titles ("Tutorial 2: Basics") go by number; and the keys,
   patch names and web addresses worked out from a page's URL, in strings
   of any length.  Built once; main thread. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "dialogs/web/docwindow.h"
#include "dialogs/web/jzekweb.h"

namespace zek::docs {

namespace {

// Reads the page heads of a fixed set of documentation folders into sorted lists, and answers
// questions about a page from its URL. related_build goes through the folder table; build_folder
// reads the pages through read_head and page_info, sorts them with related_before and stores the
// list under a folder|subfolder key. related_key works the same form of key out of a URL, which is
// how related_patch reaches the list. The lists live in one heap map, so lookups find nothing
// before related_build, and a pointer from related_lookup ends with the next build or clear.
// docs_web_address works on strings alone.
enum { PAGE_HEAD_BYTES = 2048 };

// folder and subfolder together form the key of the list, so a pair may stand only once in the
// table, or the later row would replace the earlier list. A null titlekey or filekey is not
// searched for in the page head.
struct FolderRow {
  const char *folder, *suffix, *subfolder, *titlekey, *filekey;
  long flags;
};
const FolderRow kFolders[] = {
    {"vignettes", ".zekvig.xml", "intro", "vignette", nullptr, 0},
    {"vignettes", ".zekvig.xml", "core", "vignette", nullptr, 0},
    {"refpages", ".zekref.xml", "vdr-ref", "qrlobject", nullptr, 1},
    {"refpages", ".zekref.xml", "zek-ref", "qrlobject", nullptr, 1},
    {"refpages", ".zekref.xml", "plx-ref", "qrlobject", nullptr, 1},
    {"tutorials", ".zektut.xml", "zek-tut", "chapter", "openfile", 0},
    {"tutorials", ".zektut.xml", "plx-tut", "chapter", "openfile", 0},
    {"tutorials", ".zektut.xml", "vdr-tut", "chapter", "openfile", 0},
};

// Null means not built; an empty map means built with no pages found. related_built tells the two
// apart.
std::map<std::string, RelatedList> *s_table;

t_symbol *S(const std::string &s) { return gensym(s.c_str()); }

std::string entities(const std::string &s) {
  static const std::pair<const char *, char> kEntities[] = {{"&quot;", '"'}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}};
  std::string out;
  // One pass over the input, so decoded text is never decoded again: "&amp;lt;" becomes "&lt;" and
  // stays so.
  for (size_t i = 0; i < s.size(); i++) {
    bool done = false;
    for (auto [name, c] : kEntities)
      if (s.compare(i, strlen(name), name) == 0) {
        out += c;
        i += strlen(name) - 1;
        done = true;
        break;
      }
    if (!done) out += s[i];
  }
  return out;
}

/* the "name" value of the first element the key opens; private is set
   when that element is marked private */
bool key_value(const std::string &head, const char *key, std::string &value, bool &isPrivate) {
  size_t k = head.find(key);
  if (k == std::string::npos) return false;
  // The stretch stops at the bracket that closes the element, so attributes of later elements are
  // not picked up. When the head was cut inside the element, it runs to the end of the head.
  size_t end = head.find('>', k);
  std::string stretch = head.substr(k, end == std::string::npos ? std::string::npos : end - k);
  size_t p = stretch.find("private");
  if (p != std::string::npos) {
    size_t q1 = stretch.find('"', p);
    size_t q2 = q1 == std::string::npos ? q1 : stretch.find('"', q1 + 1);
    // The value is read as a number: "1" sets the mark, while "0" or a word leaves it as it was.
    // This comes before the name check, so a page without a name can still be private.
    if (q2 != std::string::npos && atol(stretch.substr(q1 + 1, q2 - q1 - 1).c_str()) != 0) isPrivate = true;
  }
  size_t n = stretch.find("name");
  if (n == std::string::npos) return false;
  size_t q1 = stretch.find('"', n);
  size_t q2 = q1 == std::string::npos ? q1 : stretch.find('"', q1 + 1);
  if (q2 == std::string::npos) return false;
  value = entities(stretch.substr(q1 + 1, q2 - q1 - 1));
  return true;
}

std::string read_head(const std::filesystem::path &file) {
  std::string head;
  if (FILE *f = fopen(file.c_str(), "rb")) {
    char buf[PAGE_HEAD_BYTES];
    size_t n = fread(buf, 1, sizeof buf, f);
    fclose(f);
    /* the last byte is the terminator's */
    head.assign(buf, n < sizeof buf ? n : sizeof buf - 1);
    // Cuts at the first zero byte. A file that cannot be opened gives an empty head, so its page
    // stays listed without a title.
    head.resize(strlen(head.c_str()));
  }
  return head;
}

long before_cmp(void *a, void *b) { return related_before(*(RelatedEntry *)a, *(RelatedEntry *)b); }

void build_folder(const std::string &docs, const FolderRow &row) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::path(docs) / row.folder / row.subfolder;
  if (!std::filesystem::is_directory(dir, ec)) return;
  RelatedList list;
  list.suffix = gensym(row.suffix);
  list.flags = row.flags;
  bool any = false;
  for (const auto &f : std::filesystem::directory_iterator(dir, ec)) {
    std::string fname = f.path().filename().string();
    size_t at = fname.find(row.suffix);
    if (at == std::string::npos) continue;
    // Set before the private check: a folder with only private pages still gets a list, an empty
    // one, while a folder with no matching file gets none.
    any = true;
    RelatedEntry e{S(fname.substr(0, at)), nullptr, nullptr};
    if (row.titlekey || row.filekey) {
      PageInfo info = page_info(read_head(f.path()), row.titlekey, row.filekey);
      if (info.isPrivate) continue;
      if (info.hasTitle) e.title = S(info.title);
      if (info.hasFile) {
        e.file = S(info.file);
        list.hasFiles = true;
      }
    } else {
      e.title = e.name;
    }
    list.entries.push_back(e);
  }
  if (!any) return;
  t_linklist *ll = linklist_new();
  linklist_flags(ll, OBJ_FLAG_DATA);
  // The linked list holds addresses inside list.entries, so that vector must not grow or be
  // replaced until the sorted copies are taken below.
  for (RelatedEntry &e : list.entries) linklist_append(ll, &e);
  linklist_sort(ll, before_cmp);
  std::vector<RelatedEntry> sorted;
  for (long i = 0, n = linklist_getsize(ll); i < n; i++) sorted.push_back(*(RelatedEntry *)linklist_getindex(ll, i));
  object_free(ll);
  list.entries = std::move(sorted);
  if (!s_table) s_table = new std::map<std::string, RelatedList>();
  (*s_table)[std::string(row.folder) + "|" + row.subfolder] = std::move(list);
}

/* the number a title part ends with, from its last space on */
bool trailing_number(const std::string &part, size_t space, long &n) {
  size_t i = space;
  while (i < part.size() && part[i] == ' ') i++;
  // With "Tutorial 12" and the space at 8, i stops at 9 and n becomes 12; "Part Two" gives false.
  if (i >= part.size() || !isdigit((unsigned char)part[i])) return false;
  n = atol(part.c_str() + i);
  return true;
}

std::string file_of(const std::string &url) {
  size_t slash = url.rfind('/');
  return zek::web::zekweb_unescape(slash == std::string::npos ? url : url.substr(slash + 1), false);
}

}  // namespace

PageInfo page_info(const std::string &head, const char *titlekey, const char *filekey) {
  PageInfo info;
  bool unused = false;
  if (titlekey) info.hasTitle = key_value(head, titlekey, info.title, info.isPrivate);
  // A private mark on the file element is dropped; only the title element can hide a page.
  if (filekey) info.hasFile = key_value(head, filekey, info.file, unused);
  return info;
}

bool related_before(const RelatedEntry &a, const RelatedEntry &b) {
  if (!a.title) return b.title != nullptr;
  if (!b.title) return false;
  std::string ta = a.title->s_name, tb = b.title->s_name;
  size_t ca = ta.find(':'), cb = tb.find(':');
  if (ca != std::string::npos && cb != std::string::npos) {
    std::string pa = ta.substr(0, ca), pb = tb.substr(0, cb);
    size_t sa = pa.rfind(' '), sb = pb.rfind(' ');
    long na, nb;
    // "Tutorial 2: Basics" and "Tutorial 10: Sound" share the 8 characters before the space, so 2
    // < 10 decides; by plain text "10" would come first.
    if (sa != std::string::npos && sb != std::string::npos && pb.compare(0, sa, pa, 0, sa) == 0 &&
        trailing_number(pa, sa, na) && trailing_number(pb, sb, nb))
      return na < nb;
  }
  // Equal titles answer true in both directions, so this is not the strict order that std::sort
  // demands.
  return strcmp(ta.c_str(), tb.c_str()) <= 0;
}

void related_build(const std::string &docsFolder) {
  related_clear();
  s_table = new std::map<std::string, RelatedList>();
  for (const FolderRow &row : kFolders) build_folder(docsFolder, row);
}

void related_clear() {
  delete s_table;
  s_table = nullptr;
}

bool related_built() { return s_table != nullptr; }

const RelatedList *related_lookup(const std::string &key) {
  if (!s_table || key.empty()) return nullptr;
  auto it = s_table->find(key);
  return it == s_table->end() ? nullptr : &it->second;
}

std::string related_key(const std::string &url) {
  if (url.find(".xml") == std::string::npos) return "";
  size_t last = url.rfind('/');
  if (last == std::string::npos) return "";
  std::string rest = url.substr(0, last);
  size_t mid = rest.rfind('/');
  if (mid == std::string::npos) return "";
  // The bar must be in place before the next search, which starts at mid and would otherwise find
  // this same slash again. "x/docs/refpages/zek-ref" becomes "x/docs/refpages|zek-ref", and the
  // part after the last remaining slash is the key.
  rest[mid] = '|';
  size_t before = rest.rfind('/', mid);
  return before == std::string::npos ? rest : rest.substr(before + 1);
}

std::string related_patch(const std::string &url) {
  const RelatedList *list = related_lookup(related_key(url));
  if (!list) return "";
  std::string file = file_of(url);
  if (list->flags & 1) {
    // Two endings go, "metro.zekref.xml" to "metro.zekref" to "metro". The name is not checked
    // against the entries.
    for (int i = 0; i < 2; i++) {
      size_t dot = file.rfind('.');
      if (dot != std::string::npos) file.erase(dot);
    }
    return file + ".zekhelp";
  }
  if (!list->hasFiles) return "";
  std::string stem = file.substr(0, file.find('.'));
  for (const RelatedEntry &e : list->entries)
    if (stem == e.name->s_name) return e.file ? e.file->s_name : "";
  return "";
}

std::string docs_web_address(const std::string &url, const std::string &host) {
  size_t docs = url.find("docs");
  if (url.find("file://") == std::string::npos || docs == std::string::npos) return "";
  size_t slash = url.find('/', docs);
  if (slash == std::string::npos) return "";
  std::string address = host + "/docs/zek5" + url.substr(slash);
  size_t xml = address.find(".xml");
  if (xml == std::string::npos) return "";
  address.erase(xml);
  size_t dot = address.rfind('.');
  size_t lastslash = address.rfind('/');
  // The dot must lie in the page's own name. For a plain "metro.xml" the last dot left could
  // belong to the host, and cutting there would ruin the address.
  if (dot == std::string::npos || (lastslash != std::string::npos && dot < lastslash)) return "";
  address.erase(dot);
  return address + ".html";
}

}  // namespace zek::docs
