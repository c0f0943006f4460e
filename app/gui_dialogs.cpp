/* The toolkit's modal file chooser and alert window behind the file
   dialogs and the alerts. */
#include "app/gui_dialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "files/io/dialogs.h"
#include "graphics/desktop/jdesktop_internal.h"
#include "zek/zek_alert.h"
#include "graphics/text/utf8text.h"

namespace zek {

namespace {

juce::String utf8(const std::string &s) { return zek::fromUTF8(s.c_str()); }

// Entries with a named suffix become wildcards joined by semicolons: suffixes ".txt" and ".json"
// give "*.txt;*.json". Entries without one are skipped.
juce::String patterns(const std::vector<DialogTypeEntry> &entries) {
  juce::StringArray p;
  for (const DialogTypeEntry &e : entries)
    if (e.suffix && e.suffix->s_name) p.add(juce::String("*") + zek::fromUTF8(e.suffix->s_name));
  return p.joinIntoString(";");
}

class ToolkitChooser : public FileChooser {
 public:
  // Leaves path alone on cancel; an accepted choice with an empty path also counts as a cancel.
  bool chooseOpen(const OpenRequest &r, std::string &path) override {
    juce::FileChooser fc(r.title.empty() ? "Open" : utf8(r.title), {}, patterns(r.entries), false);
    if (!fc.browseForFileToOpen()) return false;
    path = fc.getResult().getFullPathName().toStdString();
    return !path.empty();
  }
  bool chooseSave(const SaveRequest &r, std::string &folder, std::string &name, int &entry) override {
    juce::File start = r.folder.empty() ? juce::File::getCurrentWorkingDirectory() : juce::File(utf8(r.folder));
    juce::FileChooser fc("Save", start.getChildFile(utf8(r.name)), patterns(r.entries), false);
    // The true makes the toolkit ask before an existing file is overwritten. The outputs are
    // written only after the user accepts.
    if (!fc.browseForFileToSave(true)) return false;
    juce::File f = fc.getResult();
    folder = f.getParentDirectory().getFullPathName().toStdString();
    name = f.getFileName().toStdString();
    // The chooser reports no file type, so the caller gets back the entry it asked for.
    entry = r.selected;
    return !name.empty();
  }
  bool chooseFolder(const FolderRequest &, std::string &folder) override {
    juce::FileChooser fc("Choose a Folder", {}, {}, false);
    if (!fc.browseForDirectory()) return false;
    folder = fc.getResult().getFullPathName().toStdString();
    return !folder.empty();
  }
};

juce::String button_title(const char *title, const char *fallback) {
  return title && *title ? zek::fromUTF8(title) : juce::String(fallback);
}

/* the buttons in their result order: 1 the default, 2, 3 */
short show_alert(const t_zek_alert *a) {
  // The toolkit's windows belong to the message thread; a call from another thread returns 0,
  // which is no button's number.
  if (!a || !juce::MessageManager::getInstance()->isThisTheMessageThread()) return 0;
  juce::AlertWindow w({}, zek::fromUTF8(a->message ? a->message : ""), juce::MessageBoxIconType::NoIcon);
  if (a->explanation) w.addTextBlock(zek::fromUTF8(a->explanation));
  const char *titles[3] = {a->button1, a->button2, a->button3};
  const char *fallback[3] = {"OK", "Cancel", "Other"};
  // A button's result is its place plus one, and a null title leaves a gap: with only button1 and
  // button3 set, the results are 1 and 3. An empty title still makes a button, with the fallback
  // text.
  for (int i = 0; i < 3; i++) {
    if (!titles[i]) continue;
    juce::KeyPress key;
    if (i == 0) key = juce::KeyPress(juce::KeyPress::returnKey);
    else if (a->cancel_result == i + 1) key = juce::KeyPress(juce::KeyPress::escapeKey);
    w.addButton(button_title(titles[i], fallback[i]), i + 1, key);
  }
  int r = w.runModalLoop();
  /* closing the window is the cancel key's answer */
  return (short)(r > 0 ? r : a->cancel_result);
}

}  // namespace

void gui_dialogs_install() {
  static bool done = false;
  // done is set only once a display is there, so a call made too early can be repeated later.
  if (done || !zek::desktop_connected()) return;
  done = true;
  // Static, because its address is handed out below and must outlast this call.
  static ToolkitChooser chooser;
  dialog_setchooser(&chooser);
  zek_alert_setprovider(show_alert);
}

}  // namespace zek
