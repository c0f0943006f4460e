/* Open-file records: an OS file, a window inside one, or a memory block,
   behind one set of reads, writes and positions.  Invariants: a memory
   record has a handle, a file record none; 0 <= position <= length for
   memory; a window never reads outside [window start, start + length).
   No locking: a record belongs to one thread at a time. */
#include "zek/zek.h"
#include "zek/zek_sysfile.h"

#include <cstring>

#include "platform/fileio.h"

const char *s_lb_native = "\n";
const char *s_lb_mac = "\r";
const char *s_lb_pc = "\r\n";
const char *s_lb_unix = "\n";

namespace {
constexpr long TEXT_BLOCK = 1024;
constexpr long SPOOL_BLOCK = 1024;

bool is_memory(t_filehandle f) { return f->fs_memory != nullptr; }
bool is_window(t_filehandle f) { return !is_memory(f) && (f->fs_flags & SYSFILE_SUBFILE); }
// Follows the handle afresh on each call, so a caller gets the block's present address after a
// resize; do not keep the result across one.
char *memory_data(t_filehandle f) { return *f->fs_memory + f->fs_winstart; }

// The zeroed block is what makes a new record a file record: fs_memory stays null until an opener
// sets it, and position, window and object start empty.
t_filehandle new_record() { return (t_filehandle)sysmem_newptrclear((long)sizeof(t_filestruct)); }

// The end shows differently by kind: a memory record gives 0 with a count of 0, a window gives
// SYSFILE_EOF. The nocache wish reaches only the platform layer.
t_zek_err read_record(t_filehandle f, long *count, void *buf, int nocache) {
  if (!f || !count) return -1;
  if (*count < 0) *count = 0;
  if (is_memory(f)) {
    long left = (long)f->fs_length - f->fs_position;
    // With length 10 and position 8, a request for 5 bytes is cut to 2.
    if (*count > left) *count = left < 0 ? 0 : left;
    if (*count) std::memcpy(buf, memory_data(f) + f->fs_position, (size_t)*count);
    f->fs_position += (int32_t)*count;
    return 0;
  }
  if (f->fs_flags & SYSFILE_SUBFILE) {
    // A window's position is that of the OS file itself; fs_position serves memory records only.
    long pos = 0;
    if (short err = fileio_getpos(f->fs_refnum, &pos)) {
      *count = 0;
      return err;
    }
    long end = (long)f->fs_winstart + f->fs_length;
    if (pos >= end) {
      *count = 0;
      return SYSFILE_EOF;
    }
    // A window starting at 100 with length 50 ends at 150; at position 140 a request for 20
    // becomes 10.
    if (pos + *count > end) *count = end - pos;
  }
  return fileio_read(f->fs_refnum, count, buf, nocache);
}

/* The handle of a growable record grows to twice what it must hold, so a
   run of small writes resizes it rarely. */
t_zek_err write_memory(t_filehandle f, long *count, const void *buf) {
  if (!(f->fs_flags & SYSFILE_WRITABLE)) {
    *count = 0;
    return -1;
  }
  long left = (long)f->fs_length - f->fs_position;
  // A record that cannot grow takes what fits and still returns 0, so callers must compare the
  // count to notice a short write.
  if (*count > left) {
    if (f->fs_flags & SYSFILE_GROWABLE) {
      long newlen = (long)f->fs_position + *count;
      // Length and position are 32-bit fields counted from the window start, so the sum with that
      // start must fit as well.
      if (newlen > INT32_MAX - f->fs_winstart) {
        *count = 0;
        return -1;
      }
      if (sysmem_handlesize(f->fs_memory) < newlen + f->fs_winstart) {
        // A first write of 100 bytes makes room for 200, so the next 100 need no resize;
        // sysfile_close trims the surplus.
        long room = 2 * newlen;
        if (room > INT32_MAX) room = INT32_MAX;
        if (sysmem_resizehandle(f->fs_memory, room + f->fs_winstart)) {
          *count = 0;
          return -1;
        }
      }
      // Set only after the resize has succeeded, so a refused write leaves the record's length and
      // position as they were.
      f->fs_length = (int32_t)newlen;
    } else {
      *count = left < 0 ? 0 : left;
    }
  }
  if (*count) std::memcpy(memory_data(f) + f->fs_position, buf, (size_t)*count);
  f->fs_position += (int32_t)*count;
  return 0;
}

/* Line-end conversion shared by the text reader and writer: a CR LF pair
   split across two calls is one line end, so the state carries a CR seen
   last. */
struct LineEnds {
  const char *lb;
  long lblen;
  bool after_cr = false;
  template <typename Out>
  void feed(const char *p, long n, Out &&out) {
    long i = 0;
    while (i < n) {
      /* plain bytes go out a run at a time */
      long run = i;
      while (run < n && p[run] != '\r' && p[run] != '\n') run++;
      if (run > i) {
        out(p + i, run - i);
        after_cr = false;
        i = run;
        continue;
      }
      char c = p[i++];
      // The CR has already put out the line end, so its LF is swallowed. Clearing the flag lets a
      // further LF count again: CR LF LF gives two line ends.
      if (c == '\n' && after_cr) {
        after_cr = false;
        continue;
      }
      after_cr = c == '\r';
      out(lb, lblen);
    }
  }
};

// The first matching flag wins, in this order. With none, a reader gets null, which means the
// bytes are not converted, while a writer gets the native line end.
const char *line_end_of(long flags, bool reading) {
  if (flags & TEXT_LB_NATIVE) return s_lb_native;
  if (flags & TEXT_LB_MAC) return s_lb_mac;
  if (flags & TEXT_LB_PC) return s_lb_pc;
  if (flags & TEXT_LB_UNIX) return s_lb_unix;
  return reading ? nullptr : s_lb_native;
}

bool has_bom(const char *p, long n) {
  return n >= 3 && (unsigned char)p[0] == 0xEF && (unsigned char)p[1] == 0xBB && (unsigned char)p[2] == 0xBF;
}

/* Settles the character set of the handle's first n bytes (a terminating
   zero, when asked for, is added back after the conversion: a zero byte
   would make UTF-16 text odd-sized). */
t_zek_err settle_charset(t_handle h, long n, bool zero) {
  if (n <= 0) return 0;
  t_symbol *enc = charset_whichencoding(*h, n, nullptr);
  if (enc == gensym("utf-8")) {
    if (has_bom(*h, n)) {
      // Source and destination overlap, which memcpy does not allow.
      std::memmove(*h, *h + 3, (size_t)(n - 3));
      n -= 3;
      if (sysmem_resizehandle(h, n + (zero ? 1 : 0))) return -1;
      if (zero) (*h)[n] = 0;
    }
    return 0;
  }
  t_charset_converter *conv = charset_converter_new(enc, gensym("utf-8"));
  if (!conv) return -1;
  char *out = nullptr;
  long outlen = 0;
  t_zek_err err = charset_converter_convert(conv, *h, n, &out, &outlen);
  charset_converter_free(conv);
  if (err || !out) {
    if (out) sysmem_freeptr(out);
    return -1;
  }
  // A byte order mark in the source can survive the conversion as a UTF-8 one, and is dropped here
  // as in the utf-8 branch.
  long skip = has_bom(out, outlen) ? 3 : 0;
  long len = outlen - skip;
  // The handle is touched only once the converted text exists in its own block, so a failed
  // conversion leaves the original text in place.
  if (sysmem_resizehandle(h, len + (zero ? 1 : 0))) {
    sysmem_freeptr(out);
    return -1;
  }
  std::memcpy(*h, out + skip, (size_t)len);
  if (zero) (*h)[len] = 0;
  sysmem_freeptr(out);
  return 0;
}
}  // namespace

// The record takes over the refnum: sysfile_close closes it unless the flags hold SYSFILE_RESFILE
// or SYSFILE_COLLPLACE.
extern "C" t_filehandle sysfile_fromrefnum(short refnum, long flags) {
  t_filehandle f = new_record();
  if (!f) return nullptr;
  f->fs_refnum = refnum;
  f->fs_flags = (uint32_t)flags;
  return f;
}

extern "C" t_zek_err sysfile_close(t_filehandle f) {
  if (!f) return -1;
  t_zek_err result = 0;
  if (is_memory(f)) {
    uint32_t fl = f->fs_flags;
    // Gives back the spare room write_memory made. A pointer record is left out because its
    // fs_memory is a plain pointer block, not a handle that can be resized.
    if ((fl & SYSFILE_GROWABLE) && !(fl & SYSFILE_POINTER))
      sysmem_resizehandle(f->fs_memory, (long)f->fs_winstart + f->fs_length);
    /* a resource belongs to its resource file (there is no resource
       manager here to release it to): it is left alone */
    if (!(fl & SYSFILE_RESOURCE) && ((fl & SYSFILE_OWNHANDLE) || !(fl & SYSFILE_NOTOWNED))) {
      // This frees only the small holder made by sysfile_openptrsize; the caller's own bytes stay
      // the caller's.
      if (fl & SYSFILE_POINTER)
        sysmem_freeptr(f->fs_memory);
      else
        sysmem_freehandle(f->fs_memory);
    }
    f->fs_memory = nullptr;
  } else if (!(f->fs_flags & (SYSFILE_RESFILE | SYSFILE_COLLPLACE))) {
    result = fileio_close(f->fs_refnum);
  }
  // Sent after the storage is closed but before the record is freed. The object itself is not
  // freed here.
  if (f->fs_object) object_method(f->fs_object, gensym("fclose"));
  sysmem_freeptr(f);
  return result;
}

extern "C" t_zek_err sysfile_setobject(t_filehandle f, t_object *o) {
  if (!f) return -1;
  f->fs_object = o;
  return 0;
}

extern "C" t_zek_err sysfile_read(t_filehandle f, long *count, void *buf) { return read_record(f, count, buf, 0); }

extern "C" t_zek_err sysfile_readnocache(t_filehandle f, long *count, void *buf) {
  return read_record(f, count, buf, 1);
}

extern "C" t_zek_err sysfile_write(t_filehandle f, long *count, const void *buf) {
  if (!f || !count) return -1;
  if (*count < 0) *count = 0;
  if (is_memory(f)) return write_memory(f, count, buf);
  // Windows and collective entries are read-only through a record; the zero count tells the caller
  // that nothing went out.
  if (f->fs_flags & (SYSFILE_SUBFILE | SYSFILE_COLLPLACE)) {
    *count = 0;
    return -1;
  }
  return fileio_write(f->fs_refnum, count, buf, 0);
}

// Unlike sysfile_write this refuses memory records too, since there is no cache to pass by.
extern "C" t_zek_err sysfile_writenocache(t_filehandle f, long *count, const void *buf) {
  if (!f || !count || is_memory(f) || (f->fs_flags & (SYSFILE_SUBFILE | SYSFILE_COLLPLACE))) {
    if (count) *count = 0;
    return -1;
  }
  return fileio_write(f->fs_refnum, count, buf, 1);
}

extern "C" t_zek_err sysfile_geteof(t_filehandle f, long *length) {
  if (!f || !length) return -1;
  if (is_memory(f) || is_window(f)) {
    *length = f->fs_length;
    return 0;
  }
  return fileio_geteof(f->fs_refnum, length);
}

extern "C" t_zek_err sysfile_seteof(t_filehandle f, long length) {
  if (!f || length < 0) return -1;
  if (is_memory(f)) {
    // The length moves only within memory already there: up to the handle's size for a handle
    // record, never upwards for a pointer record. Nothing is resized, so bytes newly taken in are
    // whatever the block held.
    long room = (f->fs_flags & SYSFILE_POINTER) ? (long)f->fs_length : sysmem_handlesize(f->fs_memory) - f->fs_winstart;
    if (length > room || length > INT32_MAX) return -1;
    f->fs_length = (int32_t)length;
    // Keeps position <= length, on which the count arithmetic in reads and writes relies.
    if (f->fs_position > f->fs_length) f->fs_position = f->fs_length;
    return 0;
  }
  if (f->fs_flags & SYSFILE_COLLPLACE) return -1;
  return fileio_seteof(f->fs_refnum, length);
}

extern "C" t_zek_err sysfile_getpos(t_filehandle f, long *pos) {
  if (!f || !pos) return -1;
  if (is_memory(f)) {
    *pos = f->fs_position;
    return 0;
  }
  long p = 0;
  if (short err = fileio_getpos(f->fs_refnum, &p)) return err;
  *pos = is_window(f) ? p - f->fs_winstart : p;
  return 0;
}

// Raw positions count from the start of the OS file or handle, not from the window. Only memory
// records are checked here; for a window, sysfile_setpos does the clamping before it calls this.
extern "C" t_zek_err sysfile_setrawpos(t_filehandle f, long pos) {
  if (!f) return -1;
  if (is_memory(f)) {
    long rel = pos - f->fs_winstart;
    if (rel < 0 || rel > f->fs_length) return -1;
    f->fs_position = (int32_t)rel;
    return 0;
  }
  return fileio_setpos(f->fs_refnum, FILEIO_FROMSTART, pos);
}

extern "C" t_zek_err sysfile_getrawpos(t_filehandle f, long *pos) {
  if (!f || !pos) return -1;
  if (is_memory(f)) {
    *pos = (long)f->fs_winstart + f->fs_position;
    return 0;
  }
  return fileio_getpos(f->fs_refnum, pos);
}

extern "C" t_zek_err sysfile_setpos(t_filehandle f, long mode, long offset) {
  if (!f) return -1;
  // A plain file is not clamped, and the mode goes through unchanged, so the SYSFILE_ and FILEIO_
  // mode values must agree.
  if (!is_memory(f) && !is_window(f)) return fileio_setpos(f->fs_refnum, (int)mode, offset);
  long start = f->fs_winstart, len = f->fs_length, end = start + len, target;
  switch (mode) {
    case SYSFILE_FROMSTART:
      if (offset < 0) offset = 0;
      if (offset > len) offset = len;
      target = start + offset;
      break;
    case SYSFILE_FROMLEOF:
      if (offset > 0) offset = 0;
      // For a window at 100 of length 50, an offset of -60 becomes -50 and the target is 150 - 50
      // = 100, the window's start.
      if (offset < -len) offset = -len;
      target = end + offset;
      break;
    case SYSFILE_FROMMARK: {
      long cur = 0;
      if (t_zek_err err = sysfile_getrawpos(f, &cur)) return err;
      // At or past the end a relative move does nothing and reports success, even when the offset
      // is negative.
      if (cur >= end) return 0;
      target = cur + offset;
      if (target < start) target = start;
      if (target > end) target = end;
      break;
    }
    // An unknown mode leaves the position alone and counts as success.
    default: return 0;
  }
  return sysfile_setrawpos(f, target);
}

extern "C" t_zek_err sysfile_subfile(t_filehandle f, long start, long length) {
  // Start counts from the beginning of the OS file even when the record is already a window, so a
  // second call replaces the first window instead of nesting in it. The end is not compared with
  // the file's real length.
  if (!f || is_memory(f) || start < 0 || length < 0 || start > INT32_MAX || length > INT32_MAX) return -1;
  f->fs_flags |= SYSFILE_SUBFILE;
  f->fs_winstart = (int32_t)start;
  f->fs_length = (int32_t)length;
  f->fs_position = 0;
  return fileio_setpos(f->fs_refnum, FILEIO_FROMSTART, start);
}

/* The rest from the current position: the Part's "length bytes" would
   read past the end of a record that is not at its start. */
static t_zek_err rest_length(t_filehandle f, long *n) {
  long len = 0, pos = 0;
  if (t_zek_err err = sysfile_geteof(f, &len)) return err;
  if (t_zek_err err = sysfile_getpos(f, &pos)) return err;
  *n = len - pos > 0 ? len - pos : 0;
  return 0;
}

extern "C" t_zek_err sysfile_readtoptr(t_filehandle f, char **ptr) {
  if (!f || !ptr) return -1;
  long n = 0;
  if (t_zek_err err = rest_length(f, &n)) return err;
  // An empty rest still gets a one-byte block, so success always hands out a block to free with
  // sysmem_freeptr. No terminating zero is added.
  char *p = (char *)sysmem_newptr(n ? n : 1);
  if (!p) return -1;
  long count = n;
  t_zek_err err = sysfile_read(f, &count, p);
  // A short read counts as a failure, so *ptr is set only when the whole rest has arrived.
  if (err || count != n) {
    sysmem_freeptr(p);
    return err ? err : -1;
  }
  *ptr = p;
  return 0;
}

extern "C" t_zek_err sysfile_readtohandle(t_filehandle f, t_handle *h) {
  if (!f || !h) return -1;
  long n = 0;
  if (t_zek_err err = rest_length(f, &n)) return err;
  t_handle hh = sysmem_newhandle(n);
  if (!hh) return -1;
  // Locked because the read writes through the dereferenced address; the earlier lock state
  // returns before the handle is given out or freed.
  long was = sysmem_lockhandle(hh, 1);
  long count = n;
  t_zek_err err = sysfile_read(f, &count, *hh);
  sysmem_lockhandle(hh, was);
  if (err || count != n) {
    sysmem_freehandle(hh);
    return err ? err : -1;
  }
  *h = hh;
  return 0;
}

extern "C" t_zek_err sysfile_spoolcopy(t_filehandle src, t_filehandle dst, long count) {
  if (!src || !dst) return -1;
  if (count == 0)
    if (t_zek_err err = sysfile_geteof(src, &count)) return err;
  char buf[SPOOL_BLOCK];
  long total = 0;
  while (total < count) {
    long n = SPOOL_BLOCK;
    t_zek_err rerr = sysfile_read(src, &n, buf);
    if (n <= 0) break; /* the source ended early: no empty passes */
    // The write gets its own count, so n still holds what was read and a short write can be told
    // from a full one.
    long w = n;
    t_zek_err werr = sysfile_write(dst, &w, buf);
    /* a failed write is reported: a short copy must not pass for a whole one */
    if (werr || w != n) return werr ? werr : -1;
    total += n;
    // An end-of-file code that comes along with bytes is no failure; those bytes have just been
    // written.
    if (rerr && rerr != SYSFILE_EOF) return rerr;
  }
  return 0;
}

extern "C" t_zek_err sysfile_readtextfile(t_filehandle f, t_handle h, long maxlen, long flags) {
  if (!f || !h) return 0;
  bool zero = flags & TEXT_NULL_TERMINATE;
  long len = 0;
  if (t_zek_err err = rest_length(f, &len)) return err;
  if (maxlen > 0 && maxlen < len) len = maxlen;
  // The handle must be unlocked while it is resized below; its former state is restored at the
  // end, on failure too.
  long was = sysmem_lockhandle(h, 0);
  t_zek_err result = 0;
  long textlen = 0;
  const char *lb = line_end_of(flags, true);
  if (sysmem_resizehandle(h, len + (zero ? 1 : 0))) {
    result = -1;
  } else if (!lb) {
    // With no line-end flag the bytes go straight into the handle in one read, and a short count
    // is a failure.
    long count = len;
    t_zek_err err = sysfile_read(f, &count, *h);
    if ((err && err != SYSFILE_EOF) || count != len) result = -1;
    textlen = count;
    if (zero) (*h)[textlen] = 0;
  } else {
    // Lives outside the loop so that a CR ending one block can still swallow an LF opening the
    // next.
    LineEnds ends{lb, (long)std::strlen(lb)};
    long slack = ends.lblen > 1 ? 32 : 0;
    char block[TEXT_BLOCK];
    for (;;) {
      long count = TEXT_BLOCK;
      t_zek_err err = sysfile_read(f, &count, block);
      if (count <= 0) {
        if (err && err != SYSFILE_EOF) result = -1;
        break;
      }
      /* room for the block converted at worst (each byte a line end) */
      long need = textlen + count * ends.lblen + slack + 1;
      // Half as much again is taken to keep resizes rare. A first full block with CR LF ends needs
      // 1024 * 2 + 32 + 1 = 2081 bytes, and the handle grows to 3121.
      if (need > sysmem_handlesize(h) && sysmem_resizehandle(h, need + need / 2)) {
        result = -1;
        break;
      }
      // Fetched after the resize, which may have moved the block.
      char *out = *h;
      ends.feed(block, count, [&](const char *p, long n) {
        std::memcpy(out + textlen, p, (size_t)n);
        textlen += n;
      });
      if (err && err != SYSFILE_EOF) {
        result = -1;
        break;
      }
    }
    if (!result) {
      // Cuts the spare room off, so the handle's size is the text's length, plus one when a zero
      // is asked for.
      if (sysmem_resizehandle(h, textlen + (zero ? 1 : 0)))
        result = -1;
      else if (zero)
        (*h)[textlen] = 0;
    }
  }
  // Runs last, on the text without its terminating zero; TEXT_ENCODING_USE_FILE keeps the file's
  // own bytes.
  if (!result && !(flags & TEXT_ENCODING_USE_FILE)) result = settle_charset(h, textlen, zero);
  sysmem_lockhandle(h, was);
  return result;
}

extern "C" t_zek_err sysfile_writetextfile(t_filehandle f, t_handle h, long flags) {
  if (!f || !h) return 0;
  long n = sysmem_handlesize(h);
  // One terminating zero is not written: a handle holding "abc" and a zero gives three bytes.
  if (n > 0 && (*h)[n - 1] == 0) n--;
  long was = sysmem_lockhandle(h, 1);
  t_zek_err result = 0;
  // Only flags of exactly 0 write the bytes as they are; any other value converts, to the native
  // line end if it names none.
  if (!flags) {
    long count = n;
    if (sysfile_write(f, &count, *h) || count != n) result = -1;
  } else {
    const char *lb = line_end_of(flags, false);
    LineEnds ends{lb, (long)std::strlen(lb)};
    // The fill is below TEXT_BLOCK before each piece, so the two spare bytes let a CR LF that
    // arrives at 1023 go in whole.
    char chunk[TEXT_BLOCK + 2];
    long used = 0;
    auto flush = [&]() {
      if (result || !used) return;
      long count = used;
      if (sysfile_write(f, &count, chunk) || count != used) result = -1;
      used = 0;
    };
    ends.feed(*h, n, [&](const char *p, long k) {
      while (k > 0 && !result) {
        // A long run is split: 3000 plain bytes into an empty chunk go out as 1026 and 1026, and
        // 948 wait for a later flush.
        long take = (long)sizeof chunk - used < k ? (long)sizeof chunk - used : k;
        std::memcpy(chunk + used, p, (size_t)take);
        used += take;
        p += take;
        k -= take;
        if (used >= TEXT_BLOCK) flush();
      }
    });
    flush();
  }
  sysmem_lockhandle(h, was);
  if (result) return -1;
  long pos = 0;
  // Ends the file where the writing stopped, so the tail of longer earlier content does not
  // remain.
  if (t_zek_err err = sysfile_getpos(f, &pos)) return err;
  return sysfile_seteof(f, pos);
}

extern "C" t_zek_err sysfile_openhandle(t_handle h, long flags, t_filehandle *out) {
  if (!h || !out) return -1;
  t_filehandle f = new_record();
  if (!f) return -1;
  long size = sysmem_handlesize(h);
  // Closing leaves the handle to the caller unless the flags also hold SYSFILE_OWNHANDLE, which
  // outweighs SYSFILE_NOTOWNED there.
  f->fs_flags = (uint32_t)(flags | SYSFILE_NOTOWNED);
  f->fs_memory = h;
  f->fs_length = (int32_t)(size > INT32_MAX ? INT32_MAX : size);
  *out = f;
  return 0;
}

extern "C" t_zek_err sysfile_openptrsize(char *p, long size, long flags, t_filehandle *out) {
  // Growing is refused because a caller's pointer cannot be resized; a null pointer is accepted
  // only with size 0.
  if (!out || (flags & SYSFILE_GROWABLE) || size < 0 || size > INT32_MAX || (!p && size)) return -1;
  t_filehandle f = new_record();
  if (!f) return -1;
  // The holder gives a plain pointer the shape of a handle, so memory_data and the rest treat both
  // alike.
  char **master = (char **)sysmem_newptr((long)sizeof(char *));
  if (!master) {
    sysmem_freeptr(f);
    return -1;
  }
  *master = p;
  f->fs_flags = (uint32_t)(flags | SYSFILE_POINTER);
  f->fs_memory = master;
  f->fs_length = (int32_t)size;
  *out = f;
  return 0;
}
