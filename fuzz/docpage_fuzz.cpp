/* A documentation page's head and a database row on any bytes: the
   title and patch read from the head, and the snippet and results page
   made from the content.  Whatever the bytes, the page holds no markup
   but its own: no "<" from the input outside the tags it writes. */
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/web/docwindow.h"
#include "fuzz/fuzz_support.h"

namespace {
/* the page with its own tags taken out */
std::string without_tags(std::string s) {
  for (const char *tag : {"<strong>", "</strong>", "<p>", "</p></li>", "<li>", "</li>", "</a>"})
    for (size_t at; (at = s.find(tag)) != std::string::npos;) s.erase(at, std::string(tag).size());
  for (size_t at; (at = s.find("<a href=\"")) != std::string::npos;) s.erase(at, 9);
  return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zek_fuzz_ready();
  if (size < 1) return 0;
  size_t cut = data[0] % 8;
  if (cut + 1 > size) cut = size - 1;
  std::string text((const char *)data + 1, cut), content((const char *)data + 1 + cut, size - 1 - cut);
  zek::docs::PageInfo info = zek::docs::page_info(content, "chapter", "openfile");
  if (info.title.size() > content.size() || info.file.size() > content.size()) std::abort();
  std::string snippet = zek::docs::search_snippet(content, text);
  if (without_tags(snippet).find('<') != std::string::npos) std::abort();
  zek::docs::SearchRows roles[zek::docs::ROLE_COUNT];
  roles[zek::docs::ROLE_REFFILE].rows = {{content, text, content}};
  roles[zek::docs::ROLE_HELPFILE].rows = {{content, content}};
  auto lines = zek::docs::results_page(text, roles, [](const std::string &, std::string &url) {
    url = "file:///docs/x";
    return true;
  });
  for (size_t i = 7; i + 1 < lines.size(); i++)
    if (lines[i].find("header2") == std::string::npos && lines[i].find("ul>") == std::string::npos &&
        without_tags(lines[i]).find('<') != std::string::npos)
      std::abort();
  return 0;
}

ZEK_FUZZ_START_EARLY
