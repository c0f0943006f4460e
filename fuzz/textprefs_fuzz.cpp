/* Text preference files on any bytes: written into the preferences folder
   and read, each line evaluated as a message to its receiver (the zek
   object as a rule, made as the program makes it).  Words of the zek
   object's own catalogue are the target's dictionary (written by
   "--write-dictionary=FILE", as the fuzz tree's build does); an input that
   names one of the messages that reach past the test (files and folders
   anywhere, the network, other programs, the display, the end of the
   process, the documentation) is not read.  What an input opens is closed
   before the next.  Nothing may crash or leak. */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/zek_object.h"
#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_outside.h"
#include "fuzz/fuzz_support.h"
#include "zek/zek_preferences.h"

namespace {

/* true when a word of the text, read as the loader reads it, is one of them */
bool reaches_outside(const uint8_t *data, size_t size) {
  std::string copy((const char *)data, size);
  char *text = copy.data();
  t_binbuf *b = binbuf_new();
  binbuf_text(b, &text, (long)size);
  long type = 0, offset = 0;
  t_atom a;
  bool found = false;
  while (!found && !binbuf_getatom(b, &type, &offset, &a)) found = zek_fuzz_outside_atoms(1, &a, false);
  object_free((t_object *)b);
  return found;
}

void write_dictionary(const char *file) {
  FILE *out = fopen(file, "w");
  if (!out) exit(1);
  fprintf(out, "\"zek\"\n\";\"\n");
  long count = 0;
  const t_zek_message *m = zek_catalogue(&count);
  for (long i = 0; i < count; ++i)
    if (!zek_fuzz_outside_word(m[i].zm_name)) fprintf(out, "\"%s\"\n", m[i].zm_name);
  exit(fclose(out) == 0 ? 0 : 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  const char flag[] = "--write-dictionary=";
  for (int i = 1; i < *argc; ++i)
    if (strncmp((*argv)[i], flag, sizeof flag - 1) == 0) write_dictionary((*argv)[i] + sizeof flag - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static ZekFuzzFolder *home = [] {
    static ZekFuzzFolder f;
    /* the preferences folder lives under the configuration home */
    setenv("XDG_CONFIG_HOME", f.dir.c_str(), 1);
    zek_fuzz_ready();
    return &f;
  }();
  static short prefs = [] {
    short p = 0;
    return preferences_path("", 1, &p) == 0 ? p : (short)0;
  }();
  if (home->dir.empty() || !prefs || size > 1 << 16 || !zek_object()) return 0;
  if (reaches_outside(data, size)) return 0;
  ZekFuzzDocuments opened;
  t_filehandle f = nullptr;
  if (path_createsysfile("fuzzprefs.txt", prefs, FILETYPE_TEXT, &f)) return 0;
  long n = (long)size;
  /* written first and cut at its end: a file cut to nothing and then
     written is flushed to the disk when closed, a wait of milliseconds */
  if (size) sysfile_write(f, &n, data);
  sysfile_seteof(f, (long)size);
  sysfile_close(f);
  textpreferences_read("fuzzprefs.txt", 0, 0);
  return 0;
}
