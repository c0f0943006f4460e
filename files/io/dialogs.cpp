/* File dialogs: open, save and choose-folder through the installed
   chooser, the one-shot and sticky settings, the type entries and
   filters, and the remembered dialog folders of "zekdialogpaths.txt".
   Main thread. */
#include "files/io/dialogs.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "files/paths/pathnames.h"
#include "files/io/fileops_private.h"
#include "kernel/objects/upcalls.h"
#include "zek/zek_preferences.h"

using namespace zek;

namespace {

constexpr t_fourcc TYPE_TEXT = ZEK_FOURCC('T', 'E', 'X', 'T'), TYPE_JSON = ZEK_FOURCC('J', 'S', 'O', 'N'),
                   TYPE_ZEKB = ZEK_FOURCC('z', 'e', 'k', 'b');
enum { MAX_ENTRIES = 128, MAX_SUFFIXES_PER_TYPE = 64, SAVE_NAME_MAX = 256 };
const char *const DIALOGPATHS_FILE = "zekdialogpaths.txt";

/* Process-wide settings; the dialogs run on the main thread only. */
struct Settings {
  t_fourcc key = 0;
  short open_folder = 0;
  short save_folder = 0;
  std::string open_prompt, open_message, save_prompt, save_message;
  bool autoextension = false;
  t_fourcc selected_type = 0;
};
Settings &settings() {
  static Settings s;
  return s;
}

FileChooser *g_chooser;

struct Remembered {
  t_fourcc key;
  short folder;
};
std::vector<Remembered> &remembered() {
  static std::vector<Remembered> list;
  return list;
}

/* Runs a dialog with the scheduler's cancel handling suspended. */
template <typename F>
bool run_modal(F f) {
  short was = sched_ignorecancel(1);
  bool ok = g_chooser && f(*g_chooser);
  sched_ignorecancel(was);
  return ok;
}

std::string suffix_of(const std::string &name) {
  size_t dot = name.rfind('.');
  size_t slash = name.rfind('/');
  if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash)) return "";
  return name.substr(dot);
}

std::string base_name(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/* A chosen path's folder id and name; false when the folder gets no id. */
bool split_path(const std::string &path, char *name, long size, short *id) {
  short folder = folder_from_pathname(path.c_str(), name, size);
  if (!folder) return false;
  *id = folder;
  return true;
}

short folder_id_of(const std::string &folder) {
  t_pathobject *p = pathobject_newfromstring(folder.c_str());
  short id = p ? pathobject_genpath(p) : 0;
  pathobject_free(p);
  return id;
}

}  // namespace

namespace zek {

std::vector<DialogTypeEntry> dialog_type_entries(const t_fourcc *types, short count) {
  std::vector<DialogTypeEntry> out;
  bool described_only = count > 0 && types && types[0] == TYPE_JSON;
  for (short t = 0; types && t < count && out.size() < MAX_ENTRIES; t++) {
    long n = 0;
    fileformat_typetosuffix_description(types[t], nullptr, nullptr, &n);
    std::vector<t_symbol *> suffixes((size_t)n + 1), descs((size_t)n + 1);
    fileformat_typetosuffix_description(types[t], suffixes.data(), descs.data(), &n);
    for (long i = 0; i < n && i < MAX_SUFFIXES_PER_TYPE && out.size() < MAX_ENTRIES; i++) {
      /* no document-type declaration exists here: a JSON list offers the described pairs */
      if (described_only && (!descs[(size_t)i] || !*descs[(size_t)i]->s_name)) continue;
      std::string desc = descs[(size_t)i] ? descs[(size_t)i]->s_name : "";
      for (const DialogTypeEntry &e : out)
        if (e.description == desc) {
          desc += " (" + std::string(suffixes[(size_t)i]->s_name) + ")";
          break;
        }
      out.push_back({suffixes[(size_t)i], types[t], desc});
    }
  }
  return out;
}

bool OpenRequest::shows(const std::string &path, bool folder) const {
  if (types.empty() || folder) return true;
  std::string name = base_name(path), suffix = suffix_of(name);
  t_fourcc type = 0;
  if (fileformat_type(name.c_str(), &type))
    for (t_fourcc t : types)
      if (t == type) return true;
  for (const DialogTypeEntry &e : entries)
    if (!suffix.empty() && !strcasecmp(e.suffix->s_name, suffix.c_str())) return true;
  return false;
}

std::string SaveRequest::pick(const std::string &name, int entry) const {
  if (!settings().autoextension || entry < 0 || entry >= (int)entries.size()) return name;
  std::string old = suffix_of(name);
  if (old.empty()) return name;
  for (const DialogTypeEntry &e : entries)
    if (old == e.suffix->s_name) return name.substr(0, name.size() - old.size()) + entries[(size_t)entry].suffix->s_name;
  return name;
}

FileChooser *dialog_setchooser(FileChooser *chooser) {
  FileChooser *old = g_chooser;
  g_chooser = chooser;
  return old;
}

}  // namespace zek

extern "C" short open_dialog(char *name, short *id, t_fourcc *type, t_fourcc *types, short count) {
  Settings &s = settings();
  s.open_folder = 0; /* cleared, not applied */
  OpenRequest req;
  req.title = s.open_prompt;
  req.message = s.open_message;
  req.key = s.key;
  if (types && count > 0) {
    req.types.assign(types, types + count);
    /* the filter's suffixes: every registered pair of the listed types */
    for (short t = 0; t < count; t++) {
      std::vector<DialogTypeEntry> one = dialog_type_entries(types + t, 1);
      req.entries.insert(req.entries.end(), one.begin(), one.end());
    }
  }
  std::string path;
  if (!run_modal([&](FileChooser &c) { return c.chooseOpen(req, path); })) return -1;
  char chosen[ZEK_FILENAME_CHARS];
  short folder = 0;
  if (!split_path(path, chosen, sizeof chosen, &folder)) return -1;
  t_fourcc found = 0;
  fileformat_filetype(chosen, folder, &found, nullptr, 0, 1);
  if (name) strncpy_zero(name, chosen, ZEK_FILENAME_CHARS);
  if (id) *id = folder;
  if (type) *type = found;
  return 0;
}

extern "C" short saveasdialog_extended(char *name, short *id, t_fourcc *type, t_fourcc *types, short count) {
  if (!types || count <= 0) return saveas_dialog(name, id, nullptr);
  Settings &s = settings();
  SaveRequest req;
  req.name = name ? name : "";
  req.key = s.key;
  if (s.save_folder) req.folder = file_pathname(s.save_folder, "");
  s.save_folder = 0;
  bool text_only = count == 1 && types[0] == TYPE_TEXT;
  if (!text_only) req.entries = dialog_type_entries(types, count);
  req.selected = req.entries.empty() ? -1 : 0;
  if (s.selected_type)
    for (size_t i = 0; i < req.entries.size(); i++)
      if (req.entries[i].type == s.selected_type) {
        req.selected = (int)i;
        break;
      }
  s.selected_type = 0;
  std::string suffix = suffix_of(req.name);
  if (!suffix.empty() && req.entries.size() >= 2)
    for (size_t i = 0; i < req.entries.size(); i++)
      if (suffix == req.entries[i].suffix->s_name) {
        req.selected = (int)i;
        break;
      }
  std::string folder, chosen;
  int entry = req.selected;
  if (!run_modal([&](FileChooser &c) { return c.chooseSave(req, folder, chosen, entry); })) return 1;
  short folderid = folder_id_of(folder);
  if (!folderid || chosen.empty()) return 1;
  if (chosen.size() >= SAVE_NAME_MAX) chosen.resize(SAVE_NAME_MAX - 1);
  if (name) strncpy_zero(name, chosen.c_str(), SAVE_NAME_MAX);
  if (id) *id = folderid;
  if (type) {
    if (entry >= 0 && entry < (int)req.entries.size())
      *type = req.entries[(size_t)entry].type;
    else if (text_only)
      *type = TYPE_TEXT;
  }
  return 0;
}

extern "C" short saveas_dialog(char *name, short *id, short *binary) {
  t_fourcc both[2] = {TYPE_ZEKB, TYPE_TEXT};
  t_fourcc text = TYPE_TEXT;
  t_fourcc type = binary ? TYPE_ZEKB : TYPE_TEXT;
  short err = binary ? saveasdialog_extended(name, id, &type, both, 2) : saveasdialog_extended(name, id, &type, &text, 1);
  if (!err && binary) *binary = type == TYPE_ZEKB ? 2 : 0;
  return err;
}

extern "C" short getfolder(short *id) {
  FolderRequest req{settings().key};
  std::string folder;
  if (!run_modal([&](FileChooser &c) { return c.chooseFolder(req, folder); })) return -1;
  short got = folder_id_of(folder);
  if (!got) return -1;
  if (id) *id = got;
  return 0;
}

/* the zek option "setdlgtofilepath" (a preference too); kept here, where
   the dialogs read it, so that the files need no shell to link */
char g_zek_setdlgtofilepath = 0;

extern "C" void dialog_setkey(t_fourcc key) { settings().key = key; }
extern "C" void opendialog_pathset(short id, long) { settings().open_folder = id; }
extern "C" void saveasdialog_pathset(short id, long force) {
  /* unforced, the folder is taken only with the zek option "setdlgtofilepath" on */
  if (force || g_zek_setdlgtofilepath) settings().save_folder = id;
}
extern "C" void open_promptset(const char *s) { settings().open_prompt = s ? s : ""; }
extern "C" void open_messageset(const char *s) { settings().open_message = s ? s : ""; }
extern "C" void saveas_promptset(const char *s) { settings().save_prompt = s ? s : ""; }
extern "C" void saveas_messageset(const char *s) { settings().save_message = s ? s : ""; }
extern "C" void saveas_autoextension(char on) {
  if (on) settings().autoextension = true;
}
extern "C" void saveas_setselectedtype(t_fourcc type) { settings().selected_type = type; }

/* Remembered dialog folders. */

extern "C" void fileutils_setdialogpath(t_symbol *key, t_symbol *pathname) {
  if (!key || !pathname) return;
  char k[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; i < 4 && key->s_name[i]; i++) k[i] = key->s_name[i];
  t_fourcc code = ZEK_FOURCC(k[0], k[1], k[2], k[3]);
  short folder = folder_id_of(pathname->s_name);
  if (!folder) return;
  for (Remembered &r : remembered())
    if (r.key == code) {
      r.folder = folder;
      return;
    }
  remembered().push_back({code, folder});
}

extern "C" short fileutils_getdialogpath(t_fourcc key) {
  for (const Remembered &r : remembered())
    if (r.key == key) return r.folder;
  return 0;
}

extern "C" void fileutils_init(void) {
  static bool bound = [] {
    gensym("dialog_setkey")->s_thing = (t_object *)(void *)dialog_setkey;
    return true;
  }();
  (void)bound;
  remembered().clear();
  zek::up::textpreferences_read(DIALOGPATHS_FILE, 0, 0);
}

namespace zek {

/* The message lines of "zekdialogpaths.txt". */
std::string dialogpaths_text() {
  std::string out;
  for (const Remembered &r : remembered()) {
    std::string path = file_pathname(r.folder, "");
    if (path.empty()) continue;
    char key[5] = {(char)(r.key >> 24), (char)(r.key >> 16), (char)(r.key >> 8), (char)r.key, 0};
    if (char *blank = strchr(key, ' ')) *blank = 0;
    t_atom av[3];
    atom_setsym(av, gensym("setdialogpath"));
    atom_setsym(av + 1, gensym(key));
    atom_setsym(av + 2, gensym(path.c_str()));
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(3, av, &size, &text, 0) || !text) continue;
    /* a message line to the receiver "zek" */
    out += "; zek ";
    out += text;
    out += ";\n";
    sysmem_freeptr(text);
  }
  return out;
}

}  // namespace zek

/* At quit: a disk that is full or read-only keeps the old file. */
extern "C" void fileutils_saveprefs(void) {
  short folder = 0;
  if (zek::up::preferences_path(nullptr, 1, &folder) || !folder) return;
  std::string target, why;
  if (!path_createpath(DIALOGPATHS_FILE, folder, &target)) return;
  std::string text = dialogpaths_text();
  if (path_replacenative(target, text.data(), (long)text.size(), nullptr, &why))
    error("fileutils_saveprefs: could not write %s: %s", target.c_str(), why.c_str());
}
