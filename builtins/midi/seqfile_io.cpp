/* seq file adapters: find, read and write the files behind "read",
   "write" and "dump" and hand their bytes to the codecs.  The file layer,
   dialogs and text window are reached only when they are linked in;
   meanwhile a name is a file in the current folder (the default folder)
   and the dialogs answer "cancelled".  Files are read and replaced whole
   through the text-file bridge (a temporary beside the target, renamed
   over it), so a failed write loses nothing.
   Main thread ("read" and "write" are deferred). */
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "builtins/builtins.h"
#include "builtins/midi/seq.h"
#include "zek/zek_midiseq.h"

#include "kernel/objects/upcalls.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"

extern "C" {
}

namespace {

enum { NAME_MAX_BYTES = 2048 };

bool read_all(const char *name, short path, std::vector<uint8_t> &out) {
  std::string bytes;
  if (zek::up::textfile_read(path, name, bytes) != 0) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

bool ends_with(const char *s, const char *suffix) {
  size_t n = strlen(s), k = strlen(suffix);
  return n >= k && strcmp(s + n - k, suffix) == 0;
}

/* Without the file layer's registry: the header, or the text suffix. */
uint32_t sniff_type(const char *name, const std::vector<uint8_t> &bytes) {
  if (bytes.size() >= 4 && memcmp(bytes.data(), "MThd", 4) == 0) return SEQ_TYPE_MIDI;
  if (midiseq_type_from_extension(name)) return SEQ_TYPE_TEXT;
  return SEQ_TYPE_TRACK;
}

long read_file(t_midiseq *x, const char *name, short path, uint32_t type) {
  std::vector<uint8_t> bytes;
  if (!read_all(name, path, bytes)) {
    object_post(&x->ob, "%s: can't open", name);
    return 1;
  }
  if (!type) type = sniff_type(name, bytes);
  seq_store fresh;
  seqstore_init(&fresh);
  long r = type == SEQ_TYPE_TEXT
               ? seqfile_readtext(&x->ob, name, (const char *)bytes.data(), bytes.size(), &fresh)
               : seqfile_readmidi(&x->ob, name, bytes.data(), bytes.size(), type, &fresh);
  if (r == 0) midiseq_replace(x, &fresh);
  seqstore_clear(&fresh);
  return r;
}

void write_file(t_midiseq *x, const char *name, short path, uint32_t type) {
  object_post(&x->ob, "writing: %s", name);
  bool ok;
  std::string why;
  if (type == SEQ_TYPE_TEXT) {
    std::string text = seqfile_writetext(&x->store);
    ok = zek::up::textfile_replace(path, name, text.data(), text.size(), &why) == 0;
  } else {
    std::vector<uint8_t> bytes = seqfile_writemidi(&x->store, type == SEQ_TYPE_TRACK);
    ok = zek::up::textfile_replace(path, name, (const char *)bytes.data(), bytes.size(), &why) == 0;
  }
  if (!ok) object_post(&x->ob, "%s: can't create: %s", name, why.empty() ? "unknown error" : why.c_str());
}

void midiseq_file(t_midiseq *x, t_symbol *s, short ac, t_atom *av) {
  t_symbol *name = ac > 0 && av[0].a_type == ATOM_SYMBOL ? av[0].a_w.w_sym : nullptr;
  char buf[NAME_MAX_BYTES];
  short path = 0;
  uint32_t type = 0;
  if (s == gensym("read")) {
    x->filemode = 0;
    if (name && midiseq_locate(x, name) == 0) return;
    uint32_t types[3] = {SEQ_TYPE_TRACK, SEQ_TYPE_MIDI, SEQ_TYPE_TEXT};
    buf[0] = 0;
    if (open_dialog(buf, &path, &type, types, 3) != 0) return;
    x->filename = gensym(buf);
    read_file(x, buf, path, type);
    return;
  }
  x->filemode = 1;
  if (name) {
    path = path_getdefault();
    x->filename = name;
    write_file(x, name->s_name, path, midiseq_type_from_extension(name->s_name) ? SEQ_TYPE_TEXT : SEQ_TYPE_MIDI);
    return;
  }
  uint32_t types[2] = {SEQ_TYPE_MIDI, SEQ_TYPE_TEXT};
  snprintf(buf, sizeof buf, "%s", x->filename ? x->filename->s_name : "Untitled.mid");
  saveas_autoextension(1);
  saveas_setselectedtype(SEQ_TYPE_MIDI);
  if (saveasdialog_extended(buf, &path, &type, types, 2) != 0) return;
  x->filename = gensym(buf);
  write_file(x, buf, path, type == SEQ_TYPE_TEXT ? SEQ_TYPE_TEXT : SEQ_TYPE_MIDI);
}

}  // namespace

extern "C" long midiseq_type_from_extension(const char *name) {
  if (!name) return 0;
  for (const char *suffix : {".txt", ".text", ".TXT", ".TEXT"})
    if (ends_with(name, suffix)) return 1;
  return 0;
}

long midiseq_locate(t_midiseq *x, t_symbol *name) {
  if (!name || name == ps_nothing) return 1;
  char buf[NAME_MAX_BYTES];
  snprintf(buf, sizeof buf, "%s", name->s_name);
  short path = 0;
  uint32_t type = 0;
  {
    static const uint32_t types[3] = {SEQ_TYPE_TRACK, SEQ_TYPE_MIDI, SEQ_TYPE_TEXT};
    if (locatefile_extended(buf, &path, &type, types, 3) != 0) return 1;
    if (type != SEQ_TYPE_TRACK && type != SEQ_TYPE_MIDI && type != SEQ_TYPE_TEXT) return 1;
  }
  x->filename = gensym(buf);
  read_file(x, buf, path, type);
  return 0;
}

void midiseq_rw(t_midiseq *x, t_symbol *s, long ac, t_atom *av) {
  defer(x, (method)midiseq_file, s, (short)(ac > 0 ? 1 : 0), av);
}

void midiseq_dump(t_midiseq *x) {
  char buf[NAME_MAX_BYTES];
  snprintf(buf, sizeof buf, "%s", x->filename ? x->filename->s_name : "");
  short path = 0;
  uint32_t type = 0;
  uint32_t types[2] = {SEQ_TYPE_TRACK, SEQ_TYPE_MIDI};
  if (open_dialog(buf, &path, &type, types, 2) != 0) return;
  std::vector<uint8_t> bytes;
  if (!read_all(buf, path, bytes)) {
    object_post(&x->ob, "%s: can't open", buf);
    return;
  }
  std::string text = seqfile_dumptext(bytes.data(), bytes.size());
  if (t_object *ed = zek::up::jed_new(nullptr, 0)) object_method(ed, gensym("inserttext"), text.c_str(), gensym("utf-8"));
}
