/* Collective file format: the writer (header, raw entry data, then the
   'dlst' directory of 'dire' chunks) and the chunk reader.  Every number
   is big-endian.  A collective the writer creates replaces its file only
   once it is whole; a failed write or seek stops the writing and makes
   xpcoll_endwrite fail.  The reader never reads outside the bytes it holds: a
   chunk below 8 bytes, one running past its parent or the file, a string
   over 511 bytes or an entry past the end is an error, not a loop. */
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "files/collectives/collective_private.h"
#include "files/io/fileops_private.h"
#include "files/io/replace.h"
#include "platform/fileio.h"
#include "zek/zek_systime.h"

using namespace zek;

namespace {

constexpr t_fourcc DLST = ZEK_FOURCC('d', 'l', 's', 't');
constexpr t_fourcc DIRE = ZEK_FOURCC('d', 'i', 'r', 'e');
// Block size for copying a source file into a collective.
constexpr long COPY_BLOCK = 1024;
/* offsets are 32-bit fields: a collective stops short of 2 GiB */
constexpr int64_t MAX_COLLECTIVE = INT32_MAX;
// Kept apart from -1, which xpcoll_getchunk returns at the normal end of the data;
// xpcoll_loaddirectory relies on the difference.
constexpr short MALFORMED = -2;

bool g_debug = false;

/* A collective being written: its replacement when the writer made the
   file (null for a caller's open file) and the first failed write, which
   stops the rest.  Main thread. */
struct Writing {
  std::unique_ptr<FileReplacement> replace;
  short err = 0;
  // errno at the time of the first failure, for the message in xpcoll_endwrite.
  int sys = 0;
};
// A record is in here from the start of writing until xpcoll_endwrite or xpcoll_forgetwrite.
// Collectives opened for reading never are, so for them failed does nothing and stopped is false.
std::map<t_xpcoll *, Writing> g_writing;

Writing *writing(t_xpcoll *x) {
  auto it = g_writing.find(x);
  return it == g_writing.end() ? nullptr : &it->second;
}

// Only the first failure is kept, as later ones tend to follow from it. An err of 0 is stored as
// -1, because 0 would mean no failure.
void failed(t_xpcoll *x, short err) {
  Writing *w = writing(x);
  if (w && !w->err) {
    w->err = err ? err : -1;
    w->sys = errno;
  }
}

bool stopped(t_xpcoll *x) {
  Writing *w = writing(x);
  return w && w->err;
}

// Skipped after a failure, like put, so the functions above them can run to the end without
// testing for errors.
void seek(t_xpcoll *x, long mode, long offset) {
  if (stopped(x)) return;
  if (short err = (short)sysfile_setpos(x->c_file, mode, offset)) failed(x, err);
}

// Highest byte first whatever the machine: 0x01020304 is stored as 01 02 03 04.
void store32(unsigned char *b, uint32_t v) {
  b[0] = (unsigned char)(v >> 24);
  b[1] = (unsigned char)(v >> 16);
  b[2] = (unsigned char)(v >> 8);
  b[3] = (unsigned char)v;
}
uint32_t load32(const unsigned char *b) {
  // Each byte is widened to unsigned before the shift, since a byte of 0x80 or more shifted by 24
  // would overflow a signed int.
  return ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3];
}

// Every byte of header, data and directory passes through here, so this one check stops all output
// after the first error.
void put(t_xpcoll *x, const void *p, long n) {
  if (!x || !x->c_file || n <= 0 || stopped(x)) return;
  long count = n;
  short err = (short)sysfile_write(x->c_file, &count, p);
  /* a short write without an error is a full disk */
  if (err || count != n) failed(x, err ? err : (short)FILEIO_DISKFULL);
}
void put32(t_xpcoll *x, uint32_t v) {
  unsigned char b[4];
  store32(b, v);
  put(x, b, 4);
}
// Gives 0 when there is no file.
long position(t_xpcoll *x) {
  long pos = 0;
  if (x && x->c_file) sysfile_getpos(x->c_file, &pos);
  return pos;
}

// buf needs 5 bytes. Use the returned pointer, not buf: for a zero code buf is left untouched.
const char *code(t_fourcc c, char *buf) {
  if (!c) return "<zero>";
  for (int i = 0; i < 4; i++) buf[i] = (char)(c >> (24 - 8 * i));
  buf[4] = 0;
  return buf;
}

// Writes the fields read_field understands. Type, size, offset, version, flags and date are always
// written; the others only when they are set, in which case the reader leaves the field as a new
// record has it. The resource fields go with FOURCC_RSRC entries only.
void entry_content(t_xpcoll *x, void *arg) {
  t_xpcentry *e = (t_xpcentry *)arg;
  xpcoll_writeu32bitchunk(x, ZEK_FOURCC('t', 'y', 'p', 'e'), e->e_type);
  if (e->e_name && *e->e_name->s_name) xpcoll_writechunkstring(x, ZEK_FOURCC('f', 'n', 'a', 'm'), e->e_name->s_name);
  xpcoll_write32bitchunk(x, ZEK_FOURCC('s', 'z', '3', '2'), e->e_size);
  xpcoll_write32bitchunk(x, ZEK_FOURCC('o', 'f', '3', '2'), e->e_offset);
  xpcoll_write32bitchunk(x, ZEK_FOURCC('v', 'e', 'r', 's'), e->e_version);
  if (e->e_type == FOURCC_RSRC) {
    xpcoll_writeu32bitchunk(x, ZEK_FOURCC('r', 's', 'r', 'c'), e->e_restype);
    xpcoll_write32bitchunk(x, ZEK_FOURCC('r', 's', 'i', 'd'), e->e_resid);
    if (e->e_resname && *e->e_resname->s_name)
      xpcoll_writechunkstring(x, ZEK_FOURCC('r', 'n', 'a', 'm'), e->e_resname->s_name);
  }
  if (e->e_author && *e->e_author->s_name)
    xpcoll_writechunkstring(x, ZEK_FOURCC('a', 'u', 't', 'h'), e->e_author->s_name);
  if (e->e_creator) xpcoll_writeu32bitchunk(x, ZEK_FOURCC('c', 'r', 'e', 'a'), e->e_creator);
  if (e->e_creatorversion) xpcoll_write32bitchunk(x, ZEK_FOURCC('c', 'v', 'r', 's'), e->e_creatorversion);
  if (e->e_compression) xpcoll_write32bitchunk(x, ZEK_FOURCC('c', 'o', 'm', 'p'), e->e_compression);
  if (e->e_decryptor && *e->e_decryptor->s_name)
    xpcoll_writechunkstring(x, ZEK_FOURCC('d', 'c', 'p', 't'), e->e_decryptor->s_name);
  xpcoll_write32bitchunk(x, ZEK_FOURCC('f', 'l', 'a', 'g'), e->e_flags);
  xpcoll_writeu32bitchunk(x, ZEK_FOURCC('m', 'd', 'a', 't'), e->e_moddate);
}

void directory_content(t_xpcoll *x, void *) {
  for (long i = 0, n = linklist_getsize(x->c_entries); i < n; i++)
    xpcoll_writedirentry(x, (t_xpcentry *)linklist_getindex(x->c_entries, i));
}

/* The end of the data, or -1 when n more bytes would pass 2 GiB. */
long append_position(t_xpcoll *x, long n) {
  // Moves to the end of the data, so the caller can write straight after it. With 2,147,483,000
  // bytes present, adding 1,000 would pass 2,147,483,647 and is refused; the sum is made in 64
  // bits so that it cannot wrap.
  if (!x || !x->c_file) return -1;
  seek(x, SYSFILE_FROMLEOF, 0);
  long pos = position(x);
  if (n < 0 || (int64_t)pos + n > MAX_COLLECTIVE) {
    error("%s: collective would pass 2 GB", x->c_name ? x->c_name->s_name : "");
    return -1;
  }
  return pos;
}

t_xpcentry *append_entry(t_xpcoll *x, const char *name, t_fourcc type, long offset, long size, long flags,
                         uint32_t moddate) {
  t_xpcentry *e = xpcentry_newrecord(x);
  if (!e) return nullptr;
  char lower[XPCOLL_STRING_MAX + 1];
  if (name && *name) {
    e->e_name = gensym(name);
    e->e_key = xpcoll_lowername(name, lower) ? gensym(lower) : nullptr;
  }
  e->e_type = type;
  // append_position has kept offset and size within 32 bits, so these casts lose nothing.
  e->e_offset = (int32_t)offset;
  e->e_size = (int32_t)size;
  e->e_flags = (int32_t)flags;
  e->e_moddate = moddate;
  linklist_append(x->c_entries, e);
  return e;
}

// A short read counts as failure even when the call reports no error.
bool read_exact(t_filehandle f, void *buf, long n) {
  long count = n;
  return sysfile_read(f, &count, buf) == 0 && count == n;
}

void debug_date(uint32_t date) {
  if (!date) {
    cpost("  file mod date is zero\n");
    return;
  }
  t_datetime d;
  systime_secondstodate(date, &d);
  cpost("  file mod date: %d/%d/%d, %d:%d:%d\n", (int)d.datetime_month, (int)d.datetime_day, (int)d.datetime_year,
        (int)d.datetime_hour, (int)d.datetime_minute, (int)d.datetime_second);
}

/* One sub-chunk into the entry; 0, or an error for a value that does not fit. */
short read_field(t_xpcoll_chunk *s, t_xpcentry *e) {
  int32_t v = 0;
  char text[XPCOLL_STRING_MAX + 1];
  char buf[5];
  // Both helpers return nonzero on failure, so a field that is too short ends the directory as
  // malformed.
  auto value = [&]() { return xpcoll_getchunk32bit(s, &v); };
  auto string = [&]() { return xpcoll_getchunkstring(s, text); };
  switch (s->k_type) {
    case ZEK_FOURCC('t', 'y', 'p', 'e'):
      if (value()) return MALFORMED;
      // The type 'xcfm' is stored as FOURCC_ILAF, so that xpcoll_extload finds such an entry by
      // the one type it asks for. The debug line still shows the type as read.
      e->e_type = (t_fourcc)v == ZEK_FOURCC('x', 'c', 'f', 'm') ? FOURCC_ILAF : (t_fourcc)v;
      if (g_debug) cpost("  filetype: %s\n", code((t_fourcc)v, buf));
      break;
    case ZEK_FOURCC('f', 'n', 'a', 'm'): {
      if (string()) return MALFORMED;
      char lower[XPCOLL_STRING_MAX + 1];
      e->e_name = gensym(text);
      // The result needs no test: xpcoll_getchunkstring has already refused a text longer than
      // XPCOLL_STRING_MAX.
      xpcoll_lowername(text, lower);
      e->e_key = gensym(lower);
      if (g_debug) cpost("  filename: %s\n", text);
      break;
    }
    case ZEK_FOURCC('s', 'z', '3', '2'):
      if (value()) return MALFORMED;
      e->e_size = v;
      if (g_debug) cpost("  size: %ld\n", (long)v);
      break;
    case ZEK_FOURCC('o', 'f', '3', '2'):
      if (value()) return MALFORMED;
      e->e_offset = v;
      if (g_debug) cpost("  offset: %ld\n", (long)v);
      break;
    case ZEK_FOURCC('v', 'e', 'r', 's'):
      if (value()) return MALFORMED;
      e->e_version = v;
      if (g_debug && v) cpost("  version: %ld\n", (long)v);
      break;
    case ZEK_FOURCC('r', 's', 'r', 'c'):
      if (value()) return MALFORMED;
      e->e_restype = (t_fourcc)v;
      if (g_debug) cpost("  resource type: %s\n", code((t_fourcc)v, buf));
      break;
    case ZEK_FOURCC('r', 's', 'i', 'd'):
      if (value()) return MALFORMED;
      e->e_resid = v;
      if (g_debug) cpost("  resource id: %d\n", (int)v);
      break;
    case ZEK_FOURCC('r', 'n', 'a', 'm'):
      if (string()) return MALFORMED;
      e->e_resname = gensym(text);
      if (g_debug) cpost("  resource name: %s\n", text);
      break;
    case ZEK_FOURCC('a', 'u', 't', 'h'):
      if (string()) return MALFORMED;
      e->e_author = gensym(text);
      if (g_debug) cpost("  author info: %s\n", text);
      break;
    case ZEK_FOURCC('c', 'r', 'e', 'a'):
      if (value()) return MALFORMED;
      e->e_creator = (t_fourcc)v;
      if (g_debug) cpost("  creator type: %s\n", code((t_fourcc)v, buf));
      break;
    case ZEK_FOURCC('c', 'v', 'r', 's'):
      if (value()) return MALFORMED;
      e->e_creatorversion = v;
      if (g_debug) cpost("  creator version: %d\n", (int)v);
      break;
    case ZEK_FOURCC('c', 'o', 'm', 'p'):
      if (value()) return MALFORMED;
      e->e_compression = v;
      if (g_debug) cpost("  compression data: %lx\n", (unsigned long)(uint32_t)v);
      break;
    case ZEK_FOURCC('c', 'k', 's', 'm'):
      if (value()) return MALFORMED;
      e->e_checksum = v;
      if (g_debug) cpost("  checksum: %ld\n", (long)v);
      break;
    case ZEK_FOURCC('d', 'c', 'p', 't'):
      if (string()) return MALFORMED;
      e->e_decryptor = gensym(text);
      if (g_debug) cpost("  decryptor name: %s\n", text);
      break;
    case ZEK_FOURCC('f', 'l', 'a', 'g'):
      if (value()) return MALFORMED;
      e->e_flags = v;
      if (g_debug && v) cpost("  item flags: %lx\n", (unsigned long)(uint32_t)v);
      break;
    case ZEK_FOURCC('m', 'd', 'a', 't'):
      if (value()) return MALFORMED;
      e->e_moddate = (uint32_t)v;
      if (g_debug) debug_date((uint32_t)v);
      break;
    // Unknown fields are ignored, so a directory with additional chunk types can still be read.
    default:
      break;
  }
  return 0;
}

}  // namespace

namespace zek {
bool xpcoll_debug() { return g_debug; }

// Called when a record is freed. After xpcoll_endwrite it finds nothing; before that, it abandons
// the writing.
void xpcoll_forgetwrite(t_xpcoll *x) {
  Writing *w = writing(x);
  if (!w) return;
  /* the replacement owns its file: dropping it removes the unfinished one */
  if (w->replace) x->c_file = nullptr;
  g_writing.erase(x);
}
}  // namespace zek

extern "C" void xpcoll_setdebug(long on) { g_debug = on != 0; }

/* Writing primitives. */

extern "C" void xpcoll_writechunkheader(t_xpcoll *x, t_fourcc type, long size) {
  put32(x, type);
  put32(x, (uint32_t)size);
}

extern "C" void xpcoll_write64bit(t_xpcoll *x, int64_t value) {
  put32(x, (uint32_t)((uint64_t)value >> 32));
  put32(x, (uint32_t)value);
}

// The 16 is 8 bytes of header and an 8-byte offset. It is written as 0 at the start and again by
// xpcoll_endwrite with the real offset; both have the same length, so the data behind it is not
// touched.
extern "C" void xpcoll_writeheader(t_xpcoll *x, long offset) {
  xpcoll_writechunkheader(x, FOURCC_COLL, 16);
  xpcoll_write64bit(x, (int64_t)(int32_t)offset);
}

// The size is not known until the content is written, so the header goes out with 0 and is then
// overwritten. Starting at 100 with 40 bytes of content, the end is 148 and the size 48. Content
// may itself write chunks, because the position is put back to the end afterwards.
extern "C" void xpcoll_writechunk(t_xpcoll *x, t_fourcc type, void (*content)(t_xpcoll *, void *), void *arg) {
  if (!x || !x->c_file) return;
  long start = position(x);
  xpcoll_writechunkheader(x, type, 0);
  if (content) content(x, arg);
  long end = position(x);
  seek(x, SYSFILE_FROMSTART, start);
  xpcoll_writechunkheader(x, type, end - start);
  seek(x, SYSFILE_FROMSTART, end);
}

extern "C" void xpcoll_write32bitchunk(t_xpcoll *x, t_fourcc type, int32_t value) {
  // 8 bytes of header and 4 of value.
  xpcoll_writechunkheader(x, type, 12);
  put32(x, (uint32_t)value);
}

extern "C" void xpcoll_writeu32bitchunk(t_xpcoll *x, t_fourcc type, uint32_t value) {
  xpcoll_writechunkheader(x, type, 12);
  put32(x, value);
}

extern "C" void xpcoll_writechunkstring(t_xpcoll *x, t_fourcc type, const char *text) {
  if (!text) text = "";
  long len = (long)std::strlen(text);
  // Room for the text and its zero, rounded up to a multiple of 4: 3 characters take 4 bytes, and
  // 4 or 5 take 8, so a text of 5 makes a chunk of 16.
  long padded = (len + 1 + 3) & ~3L;
  xpcoll_writechunkheader(x, type, 8 + padded);
  put(x, text, len);
  static const char zeros[4] = {0, 0, 0, 0};
  // Between 1 and 4 zeros, so the text is always terminated and the array above is long enough.
  put(x, zeros, padded - len);
}

extern "C" void xpcoll_writedirentry(t_xpcoll *x, t_xpcentry *e) {
  if (e) xpcoll_writechunk(x, DIRE, entry_content, e);
}

extern "C" void xpcoll_writedirectory(t_xpcoll *x) {
  if (x) xpcoll_writechunk(x, DLST, directory_content, nullptr);
}

/* The writer. */

extern "C" short xpcoll_beginwritetofilehandle(const char *name, short path, t_filehandle f, t_xpcoll **out) {
  // Takes over f on success; xpcoll_endwrite closes it. The record has no id and is not in the
  // list of open collectives, so lookups do not find it while it is written.
  if (out) *out = nullptr;
  if (!f || !out) return -1;
  t_xpcoll *x = xpcoll_newrecord(gensym(name ? name : ""));
  if (!x) return -1;
  x->c_file = f;
  x->c_path = path;
  x->c_volid = 0;
  // Creates the record's Writing before the first file call, because failed has nowhere to store
  // an error without it.
  g_writing[x];
  // The file is emptied first. An error here is not returned but kept, and makes xpcoll_endwrite
  // fail.
  if (short err = (short)sysfile_seteof(f, 0)) failed(x, err);
  seek(x, SYSFILE_FROMSTART, 0);
  xpcoll_writeheader(x, 0);
  *out = x;
  return 0;
}

extern "C" short xpcoll_beginwrite(const char *name, short path, t_xpcoll **out) {
  if (out) *out = nullptr;
  if (!name || !out) return -1;
  /* the old file stays until the whole collective is written */
  auto replace = std::make_unique<FileReplacement>();
  std::string target;
  short err = path_createpath(name, path, &target) ? replace->begin(target) : (short)-1;
  if (err) {
    error("%s: can't create file error %d", name, (int)err);
    return -1;
  }
  if (xpcoll_beginwritetofilehandle(name, path, replace->file(), out)) return -1;
  // Moving the pointer hands over the replacement itself, so the file already stored in c_file
  // stays the same. From here on the writing owns it; on the return above, it was dropped with
  // this function.
  g_writing[*out].replace = std::move(replace);
  return 0;
}

// The bytes go at the end of the data and the entry records where. A null handle gives an entry of
// size 0. A failed write still returns an entry; the error shows in xpcoll_endwrite.
extern "C" t_xpcentry *xpcoll_addhandle(t_xpcoll *x, t_handle h, const char *name, t_fourcc type,
                                        t_fourcc restype, long resid, long flags, uint32_t moddate) {
  if (!x || !x->c_file) return nullptr;
  long n = h ? sysmem_handlesize(h) : 0;
  long offset = append_position(x, n);
  if (offset < 0) return nullptr;
  if (n > 0) put(x, *h, n);
  // This flag hides the entry from ordinary lookups by name.
  if (restype) flags |= XPCENTRY_FLAG_RESOURCE;
  t_xpcentry *e = append_entry(x, name, type, offset, n, flags, moddate);
  if (e) {
    e->e_restype = restype;
    e->e_resid = (int32_t)resid;
  }
  return e;
}

// Copies all of f from its start, wherever its position was, and leaves it open for the caller.
extern "C" t_xpcentry *xpcoll_addfilehandle(t_xpcoll *x, const char *name, t_filehandle f, t_fourcc type,
                                            uint32_t moddate, long flags) {
  if (!x || !x->c_file || !f) return nullptr;
  long length = 0;
  if (sysfile_geteof(f, &length)) return nullptr;
  long offset = append_position(x, length);
  if (offset < 0) return nullptr;
  if (short err = (short)sysfile_setpos(f, SYSFILE_FROMSTART, 0)) failed(x, err);
  char block[COPY_BLOCK];
  long copied = 0;
  while (copied < length) {
    // got comes back as the number of bytes really read, which may be less than asked, so the loop
    // counts those and not n.
    long n = length - copied < COPY_BLOCK ? length - copied : COPY_BLOCK;
    long got = n;
    short err = sysfile_read(f, &got, block);
    if (got > 0) put(x, block, got);
    copied += got > 0 ? got : 0;
    if (err || got <= 0) {
      /* a source that cannot be read makes a collective without it */
      failed(x, err ? err : (short)-1);
      break;
    }
  }
  /* a source that gave less than its length still gets a consistent entry */
  return append_entry(x, name, type, offset, copied, flags, moddate);
}

// Returns 0 only when all was written. The record itself is not freed; it stays with the caller,
// without a file.
extern "C" short xpcoll_endwrite(t_xpcoll *x) {
  if (!x || !x->c_file) return -1;
  seek(x, SYSFILE_FROMLEOF, 0);
  // The directory starts where the data ends. That offset goes into the header first, and the
  // directory is then written at it.
  long directory = position(x);
  seek(x, SYSFILE_FROMSTART, 0);
  xpcoll_writeheader(x, directory);
  seek(x, SYSFILE_FROMSTART, directory);
  xpcoll_writedirectory(x);
  Writing w;
  if (Writing *found = writing(x)) {
    // Taken out of the map before the file is finished, so that freeing the record later does not
    // abandon or close it a second time.
    w = std::move(*found);
    g_writing.erase(x);
  }
  t_filehandle f = x->c_file;
  x->c_file = nullptr;
  if (w.replace) {
    // An error passed to fail makes commit give up and leave the old file in place.
    if (w.err) w.replace->fail(w.err);
    if (!w.replace->commit()) return 0;
    replace_posterror("xpcoll_endwrite", *w.replace);
    return -1;
  }
  // Closing can be the first to report a failed write, so its result counts when nothing went
  // wrong before.
  short cerr = (short)sysfile_close(f);
  if (!w.err && cerr) {
    w.err = cerr;
    w.sys = errno;
  }
  if (!w.err) return 0;
  error("xpcoll_endwrite: could not write %s: %s", x->c_name ? x->c_name->s_name : "",
        w.sys ? std::strerror(w.sys) : "error");
  return -1;
}

/* The reader. */

extern "C" short xpcoll_getchunk(t_xpcoll *x, t_xpcoll_chunk *parent, t_xpcoll_chunk **out) {
  // Reads the next chunk from a parent's content or, without a parent, from the file's current
  // position. Returns 0 with a chunk to be freed by xpcoll_freechunk, -1 at the end or when there
  // is nothing to read from, and other codes for errors.
  if (!out) return -1;
  *out = nullptr;
  if (parent) {
    int32_t len = parent->k_size - 8;
    int32_t at = parent->k_readpos;
    if (at >= len) return -1;
    if (len - at < 8) {
      // Moving to the end makes the next call on this parent return -1, so a caller that goes on
      // after the error still stops.
      parent->k_readpos = len;
      return MALFORMED;
    }
    const unsigned char *h = (const unsigned char *)parent->k_data + at;
    uint32_t size = load32(h + 4);
    // A size below 8 would not move past its own header. With 32 bytes of content and a first
    // chunk of 12, the next one starts at 12 and may be at most 20.
    if (size < 8 || size > (uint32_t)(len - at)) {
      parent->k_readpos = len;
      return MALFORMED;
    }
    auto *c = (t_xpcoll_chunk *)sysmem_newptrclear((long)sizeof(t_xpcoll_chunk));
    if (!c) return -1;
    c->k_parent = parent;
    c->k_type = load32(h);
    c->k_size = (int32_t)size;
    // The child looks into the parent's bytes without a copy, so the parent must be freed after
    // the last use of its children.
    c->k_data = parent->k_data + at + 8;
    c->k_filepos = parent->k_filepos + at + 8;
    parent->k_readpos = at + (int32_t)size;
    *out = c;
    return 0;
  }
  if (!x || !x->c_file) return -1;
  long pos = 0, eof = 0;
  if (short err = sysfile_getpos(x->c_file, &pos)) return err;
  if (short err = sysfile_geteof(x->c_file, &eof)) return err;
  if (eof > MAX_COLLECTIVE) return MALFORMED;
  if (pos >= eof) return -1;
  if (eof - pos < 8) return MALFORMED;
  unsigned char h[8];
  if (!read_exact(x->c_file, h, 8)) return MALFORMED;
  uint32_t size = load32(h + 4);
  // Checked against what is left in the file before memory is taken, so a wrong size cannot ask
  // for more than the file holds.
  if (size < 8 || (int64_t)size - 8 > (int64_t)(eof - pos - 8)) return MALFORMED;
  long content = (long)size - 8;
  // At least one byte is asked for, so that null means a failed allocation and not an empty chunk.
  char *data = (char *)sysmem_newptr(content > 0 ? content : 1);
  if (!data) return -108;
  if (content > 0 && !read_exact(x->c_file, data, content)) {
    sysmem_freeptr(data);
    return MALFORMED;
  }
  auto *c = (t_xpcoll_chunk *)sysmem_newptrclear((long)sizeof(t_xpcoll_chunk));
  if (!c) {
    sysmem_freeptr(data);
    return -108;
  }
  // k_parent stays null, which tells xpcoll_freechunk that this chunk owns its data.
  c->k_type = load32(h);
  c->k_size = (int32_t)size;
  c->k_data = data;
  c->k_filepos = (int32_t)(pos + 8);
  *out = c;
  return 0;
}

// Moves the read position on by 4, so repeated calls give successive values. With fewer than 4
// bytes left it fails without moving.
extern "C" short xpcoll_getchunk32bit(t_xpcoll_chunk *c, int32_t *out) {
  if (!c || !out) return -1;
  int32_t len = c->k_size - 8;
  if (c->k_readpos < 0 || len - c->k_readpos < 4) return -1;
  *out = (int32_t)load32((const unsigned char *)c->k_data + c->k_readpos);
  c->k_readpos += 4;
  return 0;
}

extern "C" short xpcoll_getchunk64bit(t_xpcoll_chunk *c, int64_t *out) {
  if (!c || !out) return -1;
  int32_t len = c->k_size - 8;
  if (c->k_readpos < 0 || len - c->k_readpos < 8) return -1;
  const unsigned char *p = (const unsigned char *)c->k_data + c->k_readpos;
  *out = (int64_t)(((uint64_t)load32(p) << 32) | load32(p + 4));
  c->k_readpos += 8;
  return 0;
}

// text must hold XPCOLL_STRING_MAX + 1 bytes. A chunk with no content left is an error, not an
// empty string.
extern "C" short xpcoll_getchunkstring(t_xpcoll_chunk *c, char *text) {
  if (!c || !text) return -1;
  int32_t len = c->k_size - 8;
  int32_t at = c->k_readpos;
  if (at < 0 || at >= len) return -1;
  const char *p = c->k_data + at;
  const void *zero = memchr(p, 0, (size_t)(len - at));
  // Without a zero byte, the string is all that remains of the chunk.
  long n = zero ? (const char *)zero - p : len - at;
  if (n > XPCOLL_STRING_MAX) {
    c->k_readpos = len;
    return -1;
  }
  std::memcpy(text, p, (size_t)n);
  text[n] = 0;
  // Steps over the zero and the padding that xpcoll_writechunkstring adds: from 0, a text of 5
  // moves to 8. The result is held to the chunk's end, since the last string may lack its padding.
  int64_t next = ((int64_t)at + n + 1 + 3) & ~(int64_t)3;
  c->k_readpos = next > len ? len : (int32_t)next;
  return 0;
}

// Reads from the chunk when there is one, otherwise from the file's current position.
extern "C" short xpcoll_get32bit(t_xpcoll *x, t_xpcoll_chunk *c, int32_t *out) {
  if (c) return xpcoll_getchunk32bit(c, out);
  if (!x || !x->c_file || !out) return -1;
  unsigned char b[4];
  if (!read_exact(x->c_file, b, 4)) return -1;
  *out = (int32_t)load32(b);
  return 0;
}

extern "C" void xpcoll_freechunk(t_xpcoll_chunk *c) {
  if (!c) return;
  // Only a chunk read from the file owns its bytes; a child's belong to its parent.
  if (!c->k_parent) sysmem_freeptr(c->k_data);
  sysmem_freeptr(c);
}

extern "C" short xpcoll_readheader(t_xpcoll *x, long *offset) {
  if (!x || !x->c_file || !offset) return -1;
  if (short err = sysfile_setpos(x->c_file, SYSFILE_FROMSTART, 0)) return err;
  t_xpcoll_chunk *c = nullptr;
  if (short err = xpcoll_getchunk(x, nullptr, &c)) return err;
  int64_t v = 0;
  short err = xpcoll_getchunk64bit(c, &v);
  xpcoll_freechunk(c);
  if (err) return MALFORMED;
  *offset = (long)(uint32_t)v;
  return 0;
}

// Appends an entry for each 'dire' chunk and returns 0 when the whole directory was read. After an
// error the entries read so far remain in the list, so the caller should free the record, as
// finish_open does.
extern "C" short xpcoll_loaddirectory(t_xpcoll *x) {
  if (!x || !x->c_file) return -1;
  const char *name = x->c_name ? x->c_name->s_name : "";
  long eof = 0;
  if (short err = sysfile_geteof(x->c_file, &eof)) return err;
  if (eof > MAX_COLLECTIVE) return -1;
  long offset = 0;
  if (short err = xpcoll_readheader(x, &offset)) {
    if (g_debug) cpost("xpcoll %lx (%s) error %d getting header\n", (unsigned long)(uintptr_t)x, name, err);
    return err;
  }
  if (g_debug)
    cpost("xpcoll %lx (%s) reading directory: starts at offset %ld\n", (unsigned long)(uintptr_t)x, name, offset);
  if (short err = sysfile_setpos(x->c_file, SYSFILE_FROMSTART, 0)) {
    if (g_debug) cpost("xpcoll %lx (%s) error %d seeking to zero\n", (unsigned long)(uintptr_t)x, name, err);
    return err;
  }
  // A seek past the end might succeed, so the offset is compared with the file's length first. An
  // offset equal to the length passes here, and the read below then finds no chunk.
  short err = offset > eof ? (short)SYSFILE_EOF : sysfile_setpos(x->c_file, SYSFILE_FROMSTART, offset);
  if (err) {
    if (g_debug)
      cpost("xpcoll %lx (%s) error %d seeking to %ld\n", (unsigned long)(uintptr_t)x, name, err, offset);
    return err;
  }
  t_xpcoll_chunk *dlst = nullptr;
  if ((err = xpcoll_getchunk(x, nullptr, &dlst))) {
    if (g_debug)
      cpost("xpcoll %lx (%s) error %d getting directory chunk\n", (unsigned long)(uintptr_t)x, name, err);
    return err;
  }
  if (dlst->k_type != DLST) {
    char buf[5];
    if (g_debug) cpost("the first chunk is %s, not dlst, bailing\n", code(dlst->k_type, buf));
    xpcoll_freechunk(dlst);
    return -1;
  }
  short result = 0;
  t_xpcoll_chunk *c = nullptr;
  // Ends with err at -1 when the chunks are used up, or with result set when an entry failed.
  // Chunks of other types are skipped.
  while (!result && (err = xpcoll_getchunk(x, dlst, &c)) == 0) {
    char buf[5];
    if (g_debug) cpost("--- chunk type %s:\n", code(c->k_type, buf));
    if (c->k_type == DIRE) {
      t_xpcentry *e = xpcentry_newrecord(x);
      if (!e) result = -108;
      else linklist_append(x->c_entries, e);
      t_xpcoll_chunk *s = nullptr;
      while (!result && (err = xpcoll_getchunk(x, c, &s)) == 0) {
        result = read_field(s, e);
        xpcoll_freechunk(s);
      }
      // -1 only means that the entry has no more fields; another code means a damaged one and ends
      // the reading.
      if (!result && err != -1) result = err;
      /* an entry's bytes must lie inside the file */
      if (!result && (e->e_offset < 0 || e->e_size < 0 || (int64_t)e->e_offset + e->e_size > eof)) result = -1;
      if (g_debug) cpost("-------\n");
    }
    xpcoll_freechunk(c);
  }
  // An empty directory ends here with -1 as well and counts as success.
  if (!result && err != -1) result = err;
  xpcoll_freechunk(dlst);
  if (g_debug) cpost("---- end of directory for %lx (%s)\n", (unsigned long)(uintptr_t)x, name);
  return result;
}
