/* Search-path walks over folders the input builds: folders, files and
   symbolic links (to the folders and files made so far, to the tree's own
   top, or to a name that does not exist), then the tree put on the search
   path recursively and files looked up in it.  Links lead only inside the
   tree.  Nothing may crash, leak or hang. */
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_support.h"

namespace {
namespace fs = std::filesystem;

/* Each step is three bytes: what to make (folder, file, link), where (one
   of the folders made so far) and, for a link, what it leads to. */
void build(const std::string &top, const uint8_t *data, size_t size, std::vector<std::string> &names) {
  std::vector<std::string> folders{top}, things{top};
  std::error_code ec;
  for (size_t i = 0; i + 3 <= size && things.size() < 64; i += 3) {
    const std::string &in = folders[data[i + 1] % folders.size()];
    std::string name = std::string(1, (char)('a' + data[i] % 5)) + std::to_string(things.size());
    std::string path = in + "/" + name;
    switch (data[i] / 5 % 3) {
      case 0:
        if (fs::create_directory(path, ec)) folders.push_back(path);
        break;
      case 1:
        name += ".txt";
        path += ".txt";
        FILE *f;
        if ((f = fopen(path.c_str(), "w"))) fclose(f);
        break;
      default: {
        size_t to = data[i + 2] % (things.size() + 1);
        /* a link to what exists, or one that leads nowhere */
        fs::create_symlink(to < things.size() ? things[to] : top + "/missing", path, ec);
        if (!ec && to < things.size() && fs::is_directory(things[to], ec)) folders.push_back(path);
        break;
      }
    }
    things.push_back(path);
    names.push_back(name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static ZekFuzzFolder *folder = [] {
    zek_fuzz_ready();
    static ZekFuzzFolder f;
    return &f;
  }();
  if (folder->dir.empty() || size > 3 * 64) return 0;
  std::string top = folder->dir + "/tree";
  std::error_code ec;
  fs::remove_all(top, ec);
  if (!fs::create_directory(top, ec)) return 0;
  std::vector<std::string> names;
  build(top, data, size, names);
  t_pathobject *p = pathobject_newfromstring(top.c_str());
  short id = p ? pathobject_genpath(p) : 0;
  pathobject_free(p);
  if (id) {
    path_addpath(id, 1, 0);
    names.push_back("absent.txt");
    for (const std::string &n : names) {
      char name[ZEK_PATH_CHARS];
      snprintf(name, sizeof name, "%s", n.c_str());
      short found = 0;
      t_fourcc type = 0;
      locatefile_extended(name, &found, &type, nullptr, 0);
    }
    path_removepath(id);
  }
  fs::remove_all(top, ec);
  return 0;
}

ZEK_FUZZ_START_EARLY
