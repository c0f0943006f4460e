/* Words that targets driving the program's own messages refuse: messages
   that reach past the test (files and folders anywhere, the network,
   other programs, the display, the end of the process, the documentation)
   and the classes that talk to other processes.  An input naming one is
   not run. */
#ifndef ZEK_FUZZ_OUTSIDE_H
#define ZEK_FUZZ_OUTSIDE_H

#include <cstring>

#include "zek/zek.h"

inline bool zek_fuzz_outside_word(const char *word) {
  static const char *const OUTSIDE[] = {
      "quit", "quitnow", "crash", "debugbreak", "debugipc", "takedump",
      "openfile", "openfilefront", "open", "jopen", "openrecent", "openastext", "opendoc", "objectfile",
      "exportimage", "buildcollective", "makeaqzd", "install", "template", "newfilebrowser", "listskinfiles",
      "setsearchpath", "setsearchpath_nonrecursive", "sethelppath", "setactionpath", "setdialogpath", "updatepath",
      "pathtest", "dumpxpcolls", "refgen", "ref_generate", "db.exportmetadata", "db.importmetadata", "savefontmap",
      "genericsavefontmap", "startzekserver", "stopzekserver", "handleremotesend", "launchbrowser",
      "launch_browser", "openweb", "htmlref", "html_ref", "showdoc", "docintro", "docnew", "doctesting", "dockyvo",
      "zekindex", "plxindex", "vdrindex", "shortcuts", "keycommands", "midisetup", "findertest", "hidecursor",
      "showcursor", "movecursor", "hidemenubar", "showmenubar",
      /* other processes */
      "zekserver", "s_zekserver_instance", "tcpconnection", "remoteobject", "connect", "listen", "jweb",
  };
  for (const char *w : OUTSIDE)
    if (strcmp(w, word) == 0) return true;
  return false;
}

/* true when one of the atoms is such a word, or a symbol that could name
   a file outside the working folder */
inline bool zek_fuzz_outside_atoms(long argc, const t_atom *argv, bool paths) {
  for (long i = 0; i < argc; ++i) {
    if (atom_gettype(&argv[i]) != ATOM_SYMBOL || !atom_getsym(&argv[i])) continue;
    const char *s = atom_getsym(&argv[i])->s_name;
    if (zek_fuzz_outside_word(s)) return true;
    if (paths && (strchr(s, '/') || strchr(s, ':') || strchr(s, '~') || strstr(s, ".."))) return true;
  }
  return false;
}

#endif
