/* picklist's folder population: the prefix that names a folder (or only
   shapes the output), the type filter, the walk that lists a folder's
   files and descends into its sub-folders, and the legacy "prefix_set".
   The walk never enters a symbolically linked folder and stops at 64
   levels, so a folder that links to itself ends.  Main thread. */
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/objects/method_table.h"
#include "plugins/common/ext_common.h"
#include "plugins/common/uibox.h"
#include "plugins/picklist/jpicklist.h"

using namespace ext;

namespace picklist {

namespace {

// Fills the menu with the files of a folder and keeps the settings that steer this. Setters and
// messages store prefix, depth, type codes and the dot-file flag in t_picklist. When a prefix
// changes, isfolder must run again, because prefixfolder and the text of prefix are used as a
// pair: iterate cuts the prefix's length off the paths it builds. Rebuilding goes through
// dopopulate, which clears the items, walks from prefixfolder, sends the count and reports the
// items. Without a valid prefixfolder it does nothing, so the setters may call it freely.
constexpr t_fourcc FOLDER_TYPE = ('f' << 24) | ('o' << 16) | ('l' << 8) | 'd';
enum { PATH_STYLE_SLASH = 3, PATH_TYPE_ABSOLUTE = 3 };

/* the prefix's folder id, the prefix given its final separator; 0 when
   the prefix names no folder */
short isfolder(t_picklist *x) {
  if (x->prefix == ps_empty || !x->prefix->s_name[0]) return 0;
  short id = 0;
  char file[ZEK_FILENAME_CHARS] = "";
  // A leftover file part means that the path leads to a file or to something not found, so it does
  // not count as a folder.
  if (path_frompathname(x->prefix->s_name, &id, file) || file[0]) return 0;
  std::string name = x->prefix->s_name;
  char sep = path_getseparator(name.c_str());
  // The final separator matters to iterate: with prefix "/a/" the sub-folder path "/a/b/" minus
  // the prefix's length gives "b/", without a leading separator.
  if (name.empty() || name.back() != sep) x->prefix = gensym((name + sep).c_str());
  return id;
}

bool has_type(t_picklist *x, t_fourcc t) {
  for (long i = 0; i < x->typecount; i++)
    if ((t_fourcc)x->types[i] == t) return true;
  return false;
}

/* whether the entry is a link: its folder is entered only when it is not */
bool is_link(const std::string &pathname) {
  char native[ZEK_PATH_CHARS];
  // A path that cannot be converted counts as a link, so in doubt the walk stays out.
  if (path_nameconform(pathname.c_str(), native, PATH_STYLE_SLASH, PATH_TYPE_ABSOLUTE)) return true;
  // Trailing slashes must go, since lstat on "dir/" follows the link and would report the folder
  // behind it. The size test keeps the root "/" intact.
  std::string n = native;
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  struct stat st;
  // A failing lstat is treated like a link too.
  return lstat(n.c_str(), &st) || S_ISLNK(st.st_mode);
}

/* however deep the depth asks, the walk stops at 64 levels */
void iterate(t_picklist *x, short id, const std::string &folder, long level, long *added) {
  // Level 0 is the prefix folder itself, so depth 0 lists that folder alone and depth 2 goes two
  // levels further down. The test comes before the folder is opened, so returning here leaves
  // nothing to close.
  if (level > x->depth || level > PICKLIST_MAXDEPTH) return;
  // The state stays open while the sub-folders are walked, one per level. After this point the
  // function leaves only through path_closefolder at the end, so a new early return would have to
  // close it first.
  t_folderstate *fs = path_openfolder(id);
  if (!fs) {
    object_post((t_object *)x, "no folder");
    return;
  }
  const size_t prefixlen = strlen(x->prefix->s_name);
  char sep = path_getseparator(folder.c_str());
  t_fourcc type = 0;
  char name[ZEK_FILENAME_CHARS];
  while (path_foldernextfile(fs, &type, name, 0)) {
    bool listed = x->showdotfiles || name[0] != '.';
    // With no types set, every file passes. Otherwise the type from the folder entry is compared
    // first, and only a mismatch costs the slower lookup below.
    if (listed && x->typecount && !has_type(x, type)) {
      char full[ZEK_PATH_CHARS];
      listed = false;
      // The lookup gets the full path and the whole filter, and a result of 0 lists the file after
      // all. If no path can be built, the file stays out.
      if (!path_topathname(id, name, full)) {
        short fid = 0;
        t_fourcc ftype = 0;
        listed = locatefile_extended(full, &fid, &ftype, (const t_fourcc *)x->types, (short)x->typecount) == 0;
      }
    }
    if (listed) {
      // Below the top level the item carries its path relative to the prefix: prefix "/a/", folder
      // "/a/b/" and name "c" give "b/c".
      std::string text = level == 0 ? std::string(name)
                                    : (folder.size() > prefixlen ? folder.substr(prefixlen) : std::string()) + name;
      t_atom a;
      atom_setsym(&a, gensym(text.c_str()));
      add_item(x, 1, &a);
      (*added)++;
    }
    // The descent does not look at listed, so a type filter that leaves the folder's own entry out
    // still finds the files inside it. A listed folder comes directly before its contents.
    if (type == FOLDER_TYPE && x->depth != 0) {
      std::string sub = folder;
      if (sub.empty() || sub.back() != sep) sub += sep;
      sub += name;
      if (is_link(sub)) continue;
      sub += sep;
      short subid = 0;
      char file[ZEK_FILENAME_CHARS] = "";
      if (!path_frompathname(sub.c_str(), &subid, file)) iterate(x, subid, sub, level + 1, added);
    }
  }
  path_closefolder(fs);
}

// Used by setters whose change affects the listing; a missing folder is caught in dopopulate.
void populate_if_auto(t_picklist *x) {
  if (x->autopopulate) dopopulate(x);
}

t_zek_err prefix_set(t_picklist *x, void *, long ac, t_atom *av) {
  // Anything but a non-empty symbol clears the prefix. The items already in the menu stay.
  if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL || atom_getsym(av) == ps_empty) {
    x->prefix = ps_empty;
    x->prefixfolder = 0;
    return 0;
  }
  t_symbol *s = atom_getsym(av);
  // The search gets a copy, as the characters of s belong to the symbol and are shared by its
  // users.
  char name[ZEK_PATH_CHARS];
  strncpy_zero(name, s->s_name, sizeof name);
  short id = 0;
  t_fourcc type = 0, fold = FOLDER_TYPE;
  char full[ZEK_PATH_CHARS];
  // A folder found by the search is stored with its full path. Any other text is kept as given, so
  // it can still serve to shape the output.
  if (!locatefile_extended(name, &id, &type, &fold, 1) && !path_topathname(id, name, full)) x->prefix = gensym(full);
  else x->prefix = s;
  x->prefixfolder = isfolder(x);
  if (x->prefixfolder) populate_if_auto(x);
  return 0;
}

t_zek_err prefix_mode_set(t_picklist *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  // The range matches the three names in the enumvals of folder_initclass.
  x->prefix_mode = (int32_t)std::clamp<long>((long)atom_getlong(av), 0, 2);
  return 0;
}

t_zek_err autopopulate_set(t_picklist *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  char was = x->autopopulate;
  x->autopopulate = atom_getlong(av) ? 1 : 0;
  // Only the change from off to on populates; setting 1 again leaves the items alone.
  if (!was && x->autopopulate) dopopulate(x);
  return 0;
}

t_zek_err depth_set(t_picklist *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  long d = (long)atom_getlong(av);
  x->depth = (int32_t)std::max<long>(d, 0);
  populate_if_auto(x);
  return 0;
}

t_zek_err showdotfiles_set(t_picklist *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->showdotfiles = atom_getlong(av) ? 1 : 0;
  populate_if_auto(x);
  return 0;
}

// Appends to the types already there, skips atoms that are not symbols and stops silently when the
// array is full.
void add_types(t_picklist *x, long ac, t_atom *av) {
  for (long i = 0; i < ac && x->typecount < PICKLIST_MAXTYPES; i++)
    if (atom_gettype(av + i) == ATOM_SYMBOL) x->types[x->typecount++] = type_from_symbol(atom_getsym(av + i));
}

t_zek_err types_set(t_picklist *x, void *, long ac, t_atom *av) {
  // Resetting the count first makes this a replacement, and an empty list removes the filter.
  x->typecount = 0;
  if (av) add_types(x, std::min<long>(ac, PICKLIST_MAXTYPES), av);
  populate_if_auto(x);
  return 0;
}

t_zek_err types_get(t_picklist *x, void *, long *ac, t_atom **av) {
  if (!ac || !av) return -1;
  if (x->typecount == 0) {
    *ac = 0;
    return 0;
  }
  char alloc = 0;
  if (atom_alloc_array(x->typecount, ac, av, &alloc)) return -1;
  for (long i = 0; i < x->typecount; i++) {
    // Unpacks the code from the highest byte down, the reverse of type_from_symbol. Padding is
    // kept: "wav" is stored as 0x77617620 and reads back as "wav " with a space.
    auto t = (uint32_t)x->types[i];
    char s[5] = {(char)(t >> 24), (char)(t >> 16), (char)(t >> 8), (char)t, 0};
    atom_setsym(*av + i, gensym(s));
  }
  *ac = x->typecount;
  return 0;
}

void picklist_populate(t_picklist *x) { dopopulate(x); }

void picklist_prefix_autopopulate(t_picklist *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av) return;
  // Automatic filling is off while the prefix is set, so prefix_set does not populate and the call
  // at the end does it once. The flag is left on whatever it was before.
  x->autopopulate = 0;
  t_atom p;
  atom_setsym(&p, atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : ps_empty);
  object_attr_setvalueof(x, gensym("prefix"), 1, &p);
  x->autopopulate = 1;
  dopopulate(x);
}

void picklist_add_types(t_picklist *x, t_symbol *, long ac, t_atom *av) {
  if (av) add_types(x, ac, av);
}

void picklist_prefix_set(t_picklist *x, t_symbol *, long ac, t_atom *av) {
  // Takes, in this order, the prefix mode, the auto-populate flag, the prefix and the depth. The
  // prefix is stored as given, without the folder search that prefix_set makes.
  x->import = 0;
  if (ac < 1 || !av) return;
  x->prefix_mode = (int32_t)atom_getlong(av);
  if (ac > 1) x->autopopulate = atom_getlong(av + 1) ? 1 : 0;
  if (ac > 2) {
    char buf[64];
    switch (atom_gettype(av + 2)) {
      case ATOM_SYMBOL:
        x->prefix = atom_getsym(av + 2) == ps_none ? ps_empty : atom_getsym(av + 2);
        break;
      case ATOM_LONG:
        snprintf(buf, sizeof buf, "%ld", (long)atom_getlong(av + 2));
        // A number serves as prefix text only when a depth follows: "0 1 5 2" sets prefix "5" and
        // depth 2, while "0 1 5" clears the prefix.
        x->prefix = ac > 3 ? gensym(buf) : ps_empty;
        break;
      case ATOM_FLOAT:
        snprintf(buf, sizeof buf, "%f", atom_getfloat(av + 2));
        x->prefix = ac > 3 ? gensym(buf) : ps_empty;
        break;
      default:
        break;
    }
  } else {
    x->prefix = ps_empty;
  }
  if (ac > 3) x->depth = (int32_t)atom_getlong(av + 3);
  // Comes after prefix and depth are stored, because populating reads both.
  x->prefixfolder = isfolder(x);
  if (x->prefixfolder) populate_if_auto(x);
}

void attr(t_class *c, const char *name, const char *type, long offset, method setter, const char *label,
          const char *style) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, setter, offset));
  uibox_label(c, name, label);
  uibox_symmeta(c, name, "category", "Files");
  if (style) uibox_symmeta(c, name, "style", style);
  uibox_meta(c, name, "save", "long", "1");
}

}  // namespace

int32_t type_from_symbol(t_symbol *s) {
  // Short names are padded with spaces, longer ones cut after four bytes. A null or empty symbol
  // gives four spaces, 0x20202020.
  char code[4] = {' ', ' ', ' ', ' '};
  const char *n = s && s->s_name ? s->s_name : "";
  for (int i = 0; i < 4 && n[i]; i++) code[i] = n[i];
  // The step through uint8_t keeps a byte above 127 from being sign-extended over the bytes beside
  // it.
  return (int32_t)(((uint32_t)(uint8_t)code[0] << 24) | ((uint32_t)(uint8_t)code[1] << 16) |
                   ((uint32_t)(uint8_t)code[2] << 8) | (uint32_t)(uint8_t)code[3]);
}

void dopopulate(t_picklist *x) {
  // Returning before clear_items keeps the present items when the prefix names no folder.
  if (!x->prefixfolder) return;
  clear_items(x);
  long added = 0;
  iterate(x, x->prefixfolder, x->prefix->s_name, 0, &added);
  t_atom a;
  atom_setlong(&a, added);
  outlet_anything(x->dumpout, ps_populate, 1, &a);
  report_items(x);
  jbox_redraw(&x->box);
}

void folder_initclass(t_class *c) {
  static const t_method_row methods[] = {
      {"populate", (method)picklist_populate, {}},
      {"prefix_set", (method)picklist_prefix_set, {ATOM_VARIABLE}},
      {"prefix_autopopulate", (method)picklist_prefix_autopopulate, {ATOM_VARIABLE}},
      {"add_types", (method)picklist_add_types, {ATOM_VARIABLE}},
  };
  class_addmethods(c, methods);
  attr(c, "autopopulate", "char", (long)offsetof(t_picklist, autopopulate), (method)autopopulate_set,
       "Auto-Populate", "onoff");
  uibox_meta(c, "autopopulate", "default", "char", "0");
  attr(c, "prefix_mode", "long", (long)offsetof(t_picklist, prefix_mode), (method)prefix_mode_set, "Prefix Mode",
       "enumindex");
  uibox_meta(c, "prefix_mode", "enumvals", "atom", "Concatenate Prepend Ignore");
  uibox_meta(c, "prefix_mode", "default", "long", "0");
  attr(c, "prefix", "symbol", (long)offsetof(t_picklist, prefix), (method)prefix_set, "Prefix or Folder",
       "filefolder");
  // Has its own getter as well as a setter, since the object holds packed codes and a count while
  // the attribute shows symbols.
  class_addattr(c, attribute_new("types", gensym("symbol"), 0, (method)types_get, (method)types_set));
  uibox_label(c, "types", "File Types");
  uibox_symmeta(c, "types", "category", "Files");
  uibox_symmeta(c, "types", "style", "text_large");
  uibox_meta(c, "types", "save", "long", "1");
  attr(c, "depth", "long", (long)offsetof(t_picklist, depth), (method)depth_set, "Folder Depth", nullptr);
  uibox_meta(c, "depth", "default", "long", "0");
  attr(c, "showdotfiles", "char", (long)offsetof(t_picklist, showdotfiles), (method)showdotfiles_set,
       "Show Dot Files", "onoff");
  uibox_meta(c, "showdotfiles", "default", "char", "0");
}

}  // namespace picklist
