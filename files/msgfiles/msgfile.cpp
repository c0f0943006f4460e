/* Message files.  Binary form: a little-endian version word, then one
   record per atom (kind in the high four bits of the header byte), each
   symbol's text stored once at its first appearance.  A written file
   replaces its target only when whole: it goes to an exclusively created
   file beside the target, which is renamed over it.  Main thread; reader
   and writer state live in each call. */
#include "zek/zek.h"
#include "zek/zek_binfile.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "files/io/fileops_private.h"
#include "files/msgfiles/msgfile_private.h"
#include "kernel/text/binbuf.h"
#include "platform/fileio.h"

namespace {
// Number of bytes binbuf_read passes to binbuf_resizeblock before it appends atoms.
constexpr long BINBUF_BLOCK = 4096;
// Longest symbol text kept when reading. Longer text is still read up to its zero byte, and the
// excess is dropped.
constexpr long SYMBOL_TEXT_MAX = 4095;
constexpr long FASTLOAD_START = 1024;
constexpr long FASTLOAD_GROW = 2048;
constexpr long APPEND_RUN = 256;

/* ---- writing ---- */

struct Writer {
  // Borrowed: binbuf_write makes the stream and frees it.
  t_toolfile *out;
  // Numbers symbols from 0 in order of first appearance. Reader::symbols must number them the same
  // way, since later records carry only the number.
  std::unordered_map<t_symbol *, long> index;

  // The putc result is dropped here. A failed send leaves its code in the stream, and binbuf_write
  // asks for it once, after the flush.
  void put(long c) { toolfile_putc(out, c); }
  // Low byte first, so the version word 2 in four bytes goes out as 02 00 00 00.
  void put_le(uint32_t v, int n) {
    for (int i = 0; i < n; i++) put((long)((v >> (8 * i)) & 0xFF));
  }
  /* small values in the header byte, then 1, 2 or 4 bytes by size */
  void put_sized(int kind_small, int kind_sized, long v) {
    // With kinds 5 and 1, the value 7 becomes 57; 200 becomes 11 C8; -1 becomes 12 FF FF; 70000
    // becomes 14 70 11 01 00 (all hex). The one-byte form holds only 16 to 255, because get_sized
    // reads that byte back unsigned; negatives need two bytes or more.
    if (kind_small && v >= 0 && v <= 15)
      put((kind_small << 4) | v);
    else if (v >= 16 && v <= 255)
      put((kind_sized << 4) | 1), put(v);
    else if (v >= -32768 && v <= 32767)
      put((kind_sized << 4) | 2), put_le((uint32_t)v, 2);
    else
      put((kind_sized << 4) | 4), put_le((uint32_t)v, 4);
  }
  // A new symbol takes the current table size as its number, and its text with a closing zero
  // follows the number. The reader knows that text follows because the number equals its own
  // symbol count. If "foo" is the first symbol it is written as 70 66 6F 6F 00, and a later use is
  // just 70.
  void put_symbol(t_symbol *s, int kind_small, int kind_sized) {
    auto found = index.find(s);
    bool fresh = found == index.end();
    long i = fresh ? (long)index.size() : found->second;
    if (fresh) index.emplace(s, i);
    put_sized(kind_small, kind_sized, i);
    if (fresh) {
      for (const char *p = s->s_name; *p; p++) put((unsigned char)*p);
      put(0);
    }
  }
  void put_atom(const t_atom &a) {
    switch (a.a_type) {
      case ATOM_LONG: put_sized(5, 1, a.a_w.w_long); break;
      case ATOM_FLOAT: {
        uint32_t bits;
        std::memcpy(&bits, &a.a_w.w_float, 4);
        // Kind 2 with size 4; the float's bit pattern follows, low byte first.
        put(0x24);
        put_le(bits, 4);
        break;
      }
      // A null symbol pointer is swapped for a real symbol first, as put_symbol reads s_name.
      case ATOM_SYMBOL: put_symbol(a.a_w.w_sym ? a.a_w.w_sym : gensym(""), 7, 3); break;
      case ATOM_DOLLAR_SYMBOL: put_symbol(a.a_w.w_sym ? a.a_w.w_sym : gensym(""), 9, 13); break;
      case ATOM_SEMICOLON: put(0xA0); break;
      case ATOM_COMMA: put(0xB0); break;
      case ATOM_DOLLAR: put(0xC0 | (a.a_w.w_long & 15)); break;
      // An atom of another type writes no bytes, so the records around it still decode.
      default: bug("bf_putatom");
    }
  }
};

/* The folder and the leaf of a target name (which may hold separators). */
bool split_target(const char *name, short path, std::string *folder, std::string *leaf) {
  std::string full;
  if (!path_fullname(name, path, &full)) return false;
  size_t cut = full.rfind('/');
  // A path without a slash, or one ending in a slash, has no leaf to write to. "/a/b.txt" splits
  // into "/a" and "b.txt".
  if (cut == std::string::npos || cut + 1 >= full.size()) return false;
  *folder = cut == 0 ? "/" : full.substr(0, cut);
  *leaf = full.substr(cut + 1);
  return true;
}

// created starts false, so a target that cannot be split is reported by binbuf_write as a failure
// to create, not to write.
short replace_file(const char *name, short path, const char *bytes, long n, bool *created) {
  *created = false;
  std::string folder, leaf;
  if (!split_target(name, path, &folder, &leaf)) return FILEIO_NOTFOUND;
  return path_replacenative(folder + "/" + leaf, bytes, n, created);
}

/* ---- reading ---- */

enum { REC_END = 0, REC_ATOM = 1, REC_BAD = 2 };

// Decodes one stream. next() turns one record into one atom, and the symbol table built on the way
// must last for the whole stream, so one Reader has to serve all its records.
struct Reader {
  t_toolfile *in;
  std::vector<t_symbol *> symbols; /* grows with the file: no fixed limit */
  bool macroman = false;           /* the fast loader's symbol text rule */
  // Holds back the error messages of next() and get_sized(); what they return stays the same.
  bool quiet = false;
  bool truncated = false;

  bool get(long *c) {
    *c = toolfile_getc(in);
    if (*c < 0) truncated = true;
    return *c >= 0;
  }
  bool get_le(int n, uint32_t *v) {
    *v = 0;
    for (int i = 0; i < n; i++) {
      long c;
      if (!get(&c)) return false;
      *v |= (uint32_t)c << (8 * i);
    }
    return true;
  }
  // Mirrors put_sized: one byte is unsigned, two and four bytes carry a sign, so FF gives 255 and
  // FF FF gives -1. Another size gives 0 and still succeeds, with no payload bytes consumed.
  bool get_sized(int size, long *v) {
    uint32_t raw;
    switch (size) {
      case 1:
        if (!get_le(1, &raw)) return false;
        *v = (long)raw;
        return true;
      case 2:
        if (!get_le(2, &raw)) return false;
        *v = (int16_t)raw;
        return true;
      case 4:
        if (!get_le(4, &raw)) return false;
        *v = (int32_t)raw;
        return true;
      default:
        if (!quiet) error("bf_getlong: data size error %d", size);
        *v = 0;
        return true;
    }
  }
  // An index below the count names a known symbol; an index equal to the count announces a new one
  // whose text comes next in the stream. Null means the stream ended inside that text.
  t_symbol *symbol_at(long i) {
    long count = (long)symbols.size();
    if (i > count || i < 0) {
      /* out of range reads as index 0, which does not exist before the first symbol */
      if (count == 0) return gensym("");
      i = 0;
    }
    if (i < count) return symbols[(size_t)i];
    std::string text;
    long c = 0;
    // The loop runs on to the zero byte even when the text is full, otherwise the next record
    // would start in the middle of the text.
    while (get(&c) && c != 0)
      if ((long)text.size() < SYMBOL_TEXT_MAX) text.push_back((char)c);
    if (c != 0) return nullptr; /* the file ended inside the text */
    t_symbol *s = gensym(text.c_str());
    /* only text that is not already UTF-8 is taken as Mac Roman */
    if (macroman && !charset_isvalidutf8(text.c_str(), (long)text.size(), nullptr) && !text.empty())
      s = charset_macromantoutf8_sym(s);
    // The converted symbol is stored, so later references by number get it without converting
    // again.
    symbols.push_back(s);
    return s;
  }
  // Fills a only when it returns REC_ATOM. A stream that ends inside a record gives REC_END just
  // like one that ends between records; an unknown kind gives REC_BAD.
  int next(t_atom *a) {
    long h;
    if (!get(&h)) return REC_END;
    truncated = false;
    // The high four bits are the kind, the low four a small value, a symbol index or a payload
    // size, depending on the kind. 57 hex is kind 5 with 7, the integer 7.
    int kind = (int)(h >> 4), arg = (int)(h & 15);
    long v = 0;
    switch (kind) {
      case 1:
        if (!get_sized(arg, &v)) return REC_END;
        atom_setlong(a, (t_atom_long)v);
        return REC_ATOM;
      case 2: {
        // Another size is reported, but four bytes are read all the same.
        if (arg != 4 && !quiet) error("unknown floating-point size");
        uint32_t bits;
        if (!get_le(4, &bits)) return REC_END;
        float f;
        std::memcpy(&f, &bits, 4);
        atom_setfloat(a, f);
        return REC_ATOM;
      }
      case 3:
      case 13: {
        if (!get_sized(arg, &v)) return REC_END;
        t_symbol *s = symbol_at(v);
        if (!s) return REC_END;
        a->a_type = kind == 3 ? ATOM_SYMBOL : ATOM_DOLLAR_SYMBOL;
        a->a_w.w_sym = s;
        return REC_ATOM;
      }
      case 5: atom_setlong(a, arg); return REC_ATOM;
      case 7:
      case 9: {
        // Here the header's low bits are the symbol index itself; kinds 3 and 13 use them as the
        // size of an index that follows.
        t_symbol *s = symbol_at(arg);
        if (!s) return REC_END;
        a->a_type = kind == 7 ? ATOM_SYMBOL : ATOM_DOLLAR_SYMBOL;
        a->a_w.w_sym = s;
        return REC_ATOM;
      }
      case 10:
        a->a_type = ATOM_SEMICOLON;
        a->a_w.w_long = 0;
        return REC_ATOM;
      case 11:
        a->a_type = ATOM_COMMA;
        a->a_w.w_long = 0;
        return REC_ATOM;
      case 12:
        a->a_type = ATOM_DOLLAR;
        a->a_w.w_long = arg;
        return REC_ATOM;
      default:
        if (!quiet) error("bad file byte %d", (int)h);
        return REC_BAD;
    }
  }
};

/* The atoms of a whole stream after its version word; false when the
   array cannot grow. */
bool read_all(Reader &r, std::vector<t_atom> *atoms) {
  // Failed allocations in the vectors or strings throw; catching them here turns them into a plain
  // false for the extern "C" callers.
  try {
    atoms->reserve(FASTLOAD_START);
    t_atom a;
    // REC_END and REC_BAD both stop the loop and still return true, so a damaged tail costs only
    // the atoms from that point on.
    while (r.next(&a) == REC_ATOM) {
      if (atoms->size() == atoms->capacity()) atoms->reserve(atoms->size() + FASTLOAD_GROW);
      atoms->push_back(a);
    }
  } catch (...) {
    return false;
  }
  return true;
}

// The caller's result is null for an empty array and when the message list cannot be made or
// filled.
void *eval_atoms(std::vector<t_atom> &atoms, short ac, t_atom *av) {
  if (atoms.empty()) return nullptr;
  // aeval takes its count as a short: 32767 atoms still fit, while 40000 would turn into -25536.
  if (atoms.size() <= (size_t)SHRT_MAX) return aeval((short)atoms.size(), atoms.data(), ac, av, nullptr);
  /* past what one atom array can carry: through a message list */
  t_binbuf *b = binbuf_new();
  if (!b) return nullptr;
  void *result = nullptr;
  if (binbuf_insq(b, (long)atoms.size(), atoms.data(), true, false) == 0) result = binbuf_eval(b, ac, av, nullptr);
  freeobject((t_object *)b);
  return result;
}

/* The file layer's code for a file that would not open. */
short open_error(const char *name, short path) {
  // toolfile_new answers only null, so the file is opened once more to learn the code. If this
  // open succeeds, the cause lay elsewhere and -1 stands in.
  t_filehandle f = nullptr;
  short err = path_opensysfile(name, path, &f, PATH_READ_PERM);
  if (f) sysfile_close(f);
  return err ? err : -1;
}

short read_text(t_binbuf *b, const char *name, short path) {
  t_filehandle f = nullptr;
  short err = path_opensysfile(name, path, &f, PATH_READ_PERM);
  t_handle h = nullptr;
  if (!err) {
    h = sysmem_newhandle(0);
    /* CR, LF and CR LF all end lines; the text arrives as UTF-8 */
    err = h ? (short)sysfile_readtextfile(f, h, 0, TEXT_LB_NATIVE) : (short)-108;
    sysfile_close(f);
  }
  if (err) {
    // A failed read leaves a handle to release, a failed open does not.
    if (h) sysmem_freehandle(h);
    error("%s: can't load, error %d", name, err);
    return err;
  }
  long len = sysmem_handlesize(h);
  // An empty file skips the parser and succeeds, leaving the list as binbuf_read cleared it.
  long perr = len > 0 ? binbuf_text(b, h, len) : 0;
  sysmem_freehandle(h);
  if (perr) {
    error("%s: can't load, out of memory", name);
    return 1;
  }
  return 0;
}
}  // namespace

// The stream must stand just after its version word, and it stays the caller's to free. True means
// memory sufficed, not that the stream was whole.
bool bf_decode(t_toolfile *in, bool macroman, bool quiet, std::vector<t_atom> *atoms) {
  Reader r{in, {}};
  r.macroman = macroman;
  r.quiet = quiet;
  return read_all(r, atoms);
}

// The full contents are built in a handle first, in either form, and the target is touched only by
// replace_file at the end. A failure before that leaves the old file as it was.
extern "C" short binbuf_write(t_binbuf *b, const char *name, short path, short binary) {
  if (!b || !name || !*name) return 1;
  t_handle h = sysmem_newhandle(0);
  if (!h) {
    error("%s: out of memory before writing file", name);
    return 1;
  }
  long n = 0;
  if (binary) {
    t_toolfile *out = toolfile_tohandle(h);
    if (!out) {
      sysmem_freehandle(h);
      error("%s: out of memory before writing file", name);
      return 1;
    }
    Writer w{out, {}};
    w.put_le(2, 4);
    long ti = 0, doff = 0;
    t_atom a;
    while (binbuf_getatom(b, &ti, &doff, &a) == 0) w.put_atom(a);
    // Up to 512 bytes may still be staged in the stream. They must reach the handle before its
    // size is taken, and the error code must be read before the stream is freed. Freeing the
    // stream leaves the handle with this function.
    toolfile_flush(out);
    short terr = toolfile_error(out);
    freeobject(out);
    if (terr) {
      sysmem_freehandle(h);
      error("%s: error %d writing file", name, terr);
      return 1;
    }
    n = sysmem_handlesize(h);
  } else {
    if (binbuf_totext(b, h, &n)) {
      sysmem_freehandle(h);
      error("%s: out of memory before writing file", name);
      return 1;
    }
    /* the text form breaks lines with CR: the file takes native line ends */
    t_handle text = sysmem_newhandle(0);
    t_filehandle f = nullptr;
    // The tests run in order, so a file is open, and needs closing, only when ok is true.
    bool ok = text && sysmem_resizehandle(h, n) == 0 &&
              sysfile_openhandle(text, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &f) == 0;
    if (ok) {
      ok = sysfile_writetextfile(f, h, TEXT_LB_NATIVE) == 0;
      sysfile_close(f);
    }
    sysmem_freehandle(h);
    // From here one handle carries the result, whichever form was asked for. It may be null when
    // the allocation failed.
    h = text;
    if (!ok) {
      if (h) sysmem_freehandle(h);
      error("%s: out of memory before writing file", name);
      return 1;
    }
    n = sysmem_handlesize(h);
  }
  bool created = false;
  /* the file about to be replaced, whose details a new file takes */
  path_setexistingfile(name, path);
  short err = replace_file(name, path, *h, n, &created);
  // Comes before the error test so that it runs on failure too.
  path_setexistingfile("", 0);
  sysmem_freehandle(h);
  if (err) {
    if (!created)
      error("%s: error %d creating file", name, err);
    else
      error("%s: error %d writing file", name, err);
    return 1;
  }
  return 0;
}

// The list is emptied before the file is opened, so a failed open leaves it empty. Answers 0 on
// success, -1 for a version toolfile_check refuses and 1 for other failures.
extern "C" short binbuf_read(t_binbuf *b, const char *name, short path, short binary) {
  if (!b || !name) return 1;
  binbuf_clear(b);
  if (!binary) return read_text(b, name, path);
  t_toolfile *in = toolfile_new(name, path, 0);
  if (!in) {
    error("%s: error %d opening file", name, open_error(name, path));
    return 1;
  }
  unsigned char head[4];
  if (toolfile_fread(in, head, 4) < 4) {
    error("%s: error %d reading file", name, -39);
    freeobject(in);
    return 1;
  }
  // The four bytes were only a look ahead; going back lets the version be read again as a
  // little-endian word.
  toolfile_seek(in, 0);
  // A file starting 00 00 00 01 is caught here, while version 2 starts 02 00 00 00 and passes.
  if (head[3] == 1) {
    error("%s: can't read old format files", name);
    freeobject(in);
    return 1;
  }
  int32_t version = 0;
  toolfile_longfromlittleendian(in, &version, 1);
  // For version 5 the check seeks back to the position it found. After four bytes of a 512-byte
  // block, tell gives 512 with 508 still in hand, so it returns to 4.
  if (toolfile_check(in, version)) {
    error("%s: bad magic number", name);
    freeobject(in);
    return -1;
  }
  g_binbuf_error = 0;
  binbuf_resizeblock(b, BINBUF_BLOCK);
  Reader r{in, {}};
  bool failed = false;
  t_atom run[APPEND_RUN];
  long n = 0;
  t_atom a;
  for (;;) {
    int got = r.next(&a);
    if (got == REC_ATOM) run[n++] = a;
    // Atoms are appended in runs: 600 arrive as 256, 256 and 88. Testing n at the end of the
    // stream avoids an empty append when the total is a multiple of 256.
    if (n == APPEND_RUN || (got != REC_ATOM && n)) {
      if (binbuf_insq(b, n, run, true, true)) {
        failed = true;
        break;
      }
      n = 0;
    }
    if (got != REC_ATOM) break;
  }
  freeobject(in);
  if (failed) {
    // A failed append leaves an empty list, not the first part of a file.
    binbuf_clear(b);
    return 1;
  }
  return 0;
}

extern "C" void *bf_fastload(const char *name, short path, short binary, short ac, t_atom *av) {
  (void)binary;
  if (!name) return nullptr;
  t_toolfile *in = toolfile_new(name, path, 0);
  if (!in) {
    error("%s: can't open, error %d", name, open_error(name, path));
    return nullptr;
  }
  // Moves the rest of the file into memory. The result needs no test: when no handle can be had,
  // the stream goes on reading from the file.
  toolfile_burp(in);
  int32_t version = 0;
  if (toolfile_longfromlittleendian(in, &version, 1) < 1 || toolfile_check(in, version)) {
    error("%s: can't open, bad header.", name);
    // freeobject only resets the lock on a reader's handle, so the handle made by toolfile_burp
    // has to be released first. Without one, toolfile_freedata does nothing.
    toolfile_freedata(in);
    freeobject(in);
    return nullptr;
  }
  std::vector<t_atom> atoms;
  bool ok = bf_decode(in, true, false, &atoms);
  toolfile_freedata(in);
  freeobject(in);
  if (!ok) {
    error("%s: can't read, out of memory", name);
    return nullptr;
  }
  // Only "table" followed by nothing but integers is taken here: table 1 2 3 ends in null, while
  // table 1 2.5 goes on to be evaluated, as does "table" alone.
  if (atoms.size() > 1 && atoms[0].a_type == ATOM_SYMBOL && atoms[0].a_w.w_sym == gensym("table")) {
    bool longs = true;
    for (size_t i = 1; i < atoms.size() && longs; i++) longs = atoms[i].a_type == ATOM_LONG;
    if (longs) {
      /* the table loader makes no object in this system */
      t_handle h = nullptr;
      long count = 0;
      if (atombuf_gethandle((long)atoms.size(), atoms.data(), &h, &count, gensym("table")) == 0 && h)
        sysmem_freehandle(h);
      return nullptr;
    }
  }
  return eval_atoms(atoms, ac, av);
}

// Reads from the caller's handle, which stays the caller's: there is no toolfile_freedata here.
// Decoding is quiet, so bad data shows only as a null result or fewer atoms.
extern "C" void *bf_singlefast(t_handle h, long size, short ac, t_atom *av) {
  if (!h || size < 4) return nullptr;
  t_toolfile *in = toolfile_fromhandle(h, size);
  if (!in) return nullptr;
  int32_t version = 0;
  // size may claim more than the handle holds. toolfile_fromhandle cuts it down, so the version
  // word can still come up short.
  if (toolfile_longfromlittleendian(in, &version, 1) < 1 || toolfile_check(in, version)) {
    freeobject(in);
    return nullptr;
  }
  std::vector<t_atom> atoms;
  bool ok = bf_decode(in, false, true, &atoms);
  // Freed before evaluation, so the handle has its earlier lock state back while the messages run.
  freeobject(in);
  return ok ? eval_atoms(atoms, ac, av) : nullptr;
}

extern "C" short bf_newformat(const char *name, short path, short *isnew) {
  t_filehandle f = nullptr;
  short err = path_opensysfile(name, path, &f, PATH_READ_PERM);
  if (err) {
    error("%s: error %d opening file", name ? name : "", err);
    return 1;
  }
  unsigned char head[4] = {0, 0, 0, 0};
  long n = 4;
  sysfile_read(f, &n, head);
  sysfile_close(f);
  // Old means four bytes were read and the last is 1. A file shorter than four bytes therefore
  // counts as new.
  if (isnew) *isnew = !(n == 4 && head[3] == 1);
  return 0;
}

// On success the caller owns the handle stored in *h; on failure neither *h nor *size is changed.
extern "C" short readtohandle(const char *name, short path, t_handle *h, long *size) {
  t_filehandle f = nullptr;
  if (!name || !h || path_opensysfile(name, path, &f, PATH_READ_PERM)) {
    error("%s: can't open", name ? name : "");
    return 1;
  }
  long len = 0;
  sysfile_geteof(f, &len);
  t_handle hh = sysmem_newhandle(len);
  if (!hh) {
    sysfile_close(f);
    ouchstring("Not enough memory to open %s", name);
    return 1;
  }
  if (sysfile_readtextfile(f, hh, 0, TEXT_LB_NATIVE)) {
    error("%s: read failed", name);
    sysmem_freehandle(hh);
    sysfile_close(f);
    return 1;
  }
  sysfile_close(f);
  *h = hh;
  // Taken from the handle after reading, as line-end conversion can make the text differ in length
  // from the file.
  if (size) *size = sysmem_handlesize(hh);
  return 0;
}
