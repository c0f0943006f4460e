/* The file dialogs' logic behind a chooser: the platform's (or a test's)
   modal file chooser implements FileChooser; everything the dialogs
   decide (type entries, descriptions, filters, suffix swaps, one-shot
   settings) lives here.  Main thread. */
#ifndef ZEK_FILES_DIALOGS_H
#define ZEK_FILES_DIALOGS_H

#include <string>
#include <vector>

#include "zek/zek.h"

namespace zek {

struct DialogTypeEntry {
  t_symbol *suffix; /* with its dot: ".json" */
  t_fourcc type;
  std::string description;
};

/* The type entries of a type list: each type's registered suffixes in
   order, at most 64 a type and 128 in all; a description used before is
   made unique as "%s (%s)" with the suffix. */
std::vector<DialogTypeEntry> dialog_type_entries(const t_fourcc *types, short count);

struct OpenRequest {
  std::string title, message;  /* empty when not set */
  t_fourcc key;
  std::vector<DialogTypeEntry> entries;
  std::vector<t_fourcc> types; /* empty: every file */
  /* whether a file (a full path) is shown: folders always, else by type or suffix */
  bool shows(const std::string &path, bool folder) const;
};

struct SaveRequest {
  std::string name;            /* the suggested name */
  std::string folder;          /* the folder to start in, or empty */
  t_fourcc key;
  std::vector<DialogTypeEntry> entries; /* the pop-up; empty: none */
  int selected;                /* the entry selected at the start, -1 for none */
  /* the name after the user picks another pop-up entry */
  std::string pick(const std::string &name, int entry) const;
};

struct FolderRequest {
  t_fourcc key;
};

/* The modal chooser.  Each answers true when confirmed. */
class FileChooser {
 public:
  virtual ~FileChooser() = default;
  virtual bool chooseOpen(const OpenRequest &request, std::string &path) = 0;
  /* folder and name of the chosen file, and the pop-up entry in force */
  virtual bool chooseSave(const SaveRequest &request, std::string &folder, std::string &name, int &entry) = 0;
  virtual bool chooseFolder(const FolderRequest &request, std::string &folder) = 0;
};

/* Installs the chooser the dialogs use (null: every dialog is cancelled);
   answers the previous one. */
FileChooser *dialog_setchooser(FileChooser *chooser);

/* The text "zekdialogpaths.txt" holds for the remembered folders. */
std::string dialogpaths_text();

}  // namespace zek

#endif
