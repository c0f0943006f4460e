/* Tool-file streams.  Readers refill the 512-byte buffer one block at a
   time; memory readers walk the locked handle directly; writers stage 512
   bytes and hand them to the file or the end of the handle.  Invariants:
   buffer <= ptr <= end (readers) or ptr <= limit (writers); once at-end
   is set every read answers -1 until a seek.  A file writer replaces its
   file when it is freed, and only when every write went through. */
#include "zek/zek.h"
#include "zek/zek_toolfile.h"

#include <cstring>
#include <string>

#include "files/io/fileops_private.h"
#include "files/io/replace.h"

struct _toolfile {
  t_small_object ob;
  t_filehandle file;  /* null for memory streams */
  int16_t atend;
  int16_t writing;
  int16_t path;
  unsigned char *ptr;
  unsigned char *end;
  unsigned char *limit;
  unsigned char buffer[TOOLFILE_BUFSIZE];
  int16_t err;
  int16_t readstop;
  t_handle memory;
  char lockstate;
  char frommemory;
  int32_t version;
  zek::FileReplacement *replace; /* a file writer's new file, owning its record */
};

namespace {
t_messlist *s_toolfile_class;

void toolfile_define(void *) {
  c_new(gensym(""), (method)toolfile_free, (short)sizeof(t_toolfile), 1, 0);
}

t_toolfile *make_stream() {
  auto *t = (t_toolfile *)obj_new(&s_toolfile_class, toolfile_define);
  if (!t) return nullptr;
  std::memset((char *)t + sizeof(t_small_object), 0, sizeof(t_toolfile) - sizeof(t_small_object));
  t->ptr = t->end = t->buffer;
  t->limit = t->buffer + TOOLFILE_BUFSIZE;
  return t;
}

bool is_memory(const t_toolfile *t) { return t->memory != nullptr; }

/* Sends the staged bytes on; false (with the error code set for files)
   when they could not all go. */
bool send_buffer(t_toolfile *t, bool record) {
  long n = (long)(t->ptr - t->buffer);
  if (n <= 0) return true;
  if (is_memory(t)) {
    long old = sysmem_handlesize(t->memory);
    if (sysmem_resizehandle(t->memory, old + n)) {
      if (record) t->err = -108;
      return false;
    }
    std::memcpy(*t->memory + old, t->buffer, (size_t)n);
  } else {
    long count = n;
    t_zek_err e = sysfile_write(t->file, &count, t->buffer);
    if (e || count != n) {
      /* a full disk is an error even when the write itself said nothing */
      if (record) t->err = e ? (int16_t)e : -34;
      return false;
    }
  }
  t->ptr = t->buffer;
  return true;
}

long read_words(t_toolfile *t, unsigned char *bytes, long size, long count) {
  long whole = 0;
  for (long i = 0; i < count; i++) {
    long got = toolfile_fread(t, bytes + i * size, size);
    if (got < size) break;
    whole++;
  }
  return whole;
}
}  // namespace

extern "C" t_toolfile *toolfile_new(const char *name, short id, t_fourcc type) {
  t_filehandle f = nullptr;
  if (type == 0) {
    if (path_opensysfile(name, id, &f, PATH_READ_PERM) || !f) return nullptr;
  } else {
    /* the old file stays until the new one is whole */
    std::string target;
    auto *r = new zek::FileReplacement;
    if (!path_createpath(name, id, &target) || r->begin(target)) {
      delete r;
      return nullptr;
    }
    t_toolfile *t = make_stream();
    if (!t) {
      delete r;
      return nullptr;
    }
    t->replace = r;
    t->file = r->file();
    t->writing = 1;
    t->path = id;
    return t;
  }
  t_toolfile *t = make_stream();
  if (!t) {
    sysfile_close(f);
    return nullptr;
  }
  t->file = f;
  t->writing = type != 0;
  t->path = id;
  return t;
}

extern "C" t_toolfile *toolfile_fromhandle(t_handle h, long length) {
  if (!h || length < 0) return nullptr;
  t_toolfile *t = make_stream();
  if (!t) return nullptr;
  if (length > sysmem_handlesize(h)) length = sysmem_handlesize(h);
  t->memory = h;
  t->lockstate = (char)(sysmem_lockhandle(h, 1) != 0);
  t->ptr = (unsigned char *)*h;
  t->end = t->ptr + length;
  t->frommemory = 1;
  return t;
}

extern "C" t_toolfile *toolfile_tohandle(t_handle h) {
  if (!h || sysmem_resizehandle(h, 0)) return nullptr;
  t_toolfile *t = make_stream();
  if (!t) return nullptr;
  t->memory = h;
  t->writing = 1;
  t->frommemory = 1;
  return t;
}

extern "C" void toolfile_free(t_toolfile *t) {
  if (!t) return;
  if (t->writing && t->replace) {
    send_buffer(t, t->err == 0);
    if (t->err) t->replace->fail(t->err);
    if (t->replace->commit()) zek::replace_posterror("toolfile", *t->replace);
    delete t->replace;
    t->replace = nullptr;
  } else if (t->writing) {
    toolfile_flush(t);
    if (!is_memory(t) && t->file) sysfile_close(t->file);
  } else if (is_memory(t)) {
    sysmem_lockhandle(t->memory, t->lockstate ? 1 : 0);
  } else if (t->file && !t->frommemory) {
    sysfile_close(t->file);
  }
  t->file = nullptr;
  t->memory = nullptr;
}

extern "C" long toolfile_getc(t_toolfile *t) {
  if (!t || t->atend) return -1;
  if (t->ptr < t->end) return *t->ptr++;
  if (t->readstop || is_memory(t) || !t->file) {
    t->atend = 1;
    return -1;
  }
  long count = TOOLFILE_BUFSIZE;
  t_zek_err e = sysfile_read(t->file, &count, t->buffer);
  if (e) t->readstop = 1;
  if (count <= 0) {
    t->atend = 1;
    return -1;
  }
  t->ptr = t->buffer;
  t->end = t->buffer + count;
  return *t->ptr++;
}

extern "C" long toolfile_fread(t_toolfile *t, void *buf, long count) {
  auto *out = (unsigned char *)buf;
  long n = 0;
  while (n < count) {
    /* whole runs from the buffer, a byte at a time only at refills */
    long avail = t && !t->atend ? (long)(t->end - t->ptr) : 0;
    if (avail > 0) {
      long take = avail < count - n ? avail : count - n;
      std::memcpy(out + n, t->ptr, (size_t)take);
      t->ptr += take;
      n += take;
      continue;
    }
    long c = toolfile_getc(t);
    if (c < 0) break;
    out[n++] = (unsigned char)c;
  }
  return n;
}

extern "C" long toolfile_putc(t_toolfile *t, long c) {
  if (!t || !t->writing) return -1;
  if (t->ptr >= t->limit && !send_buffer(t, true)) return -1;
  *t->ptr++ = (unsigned char)c;
  return 0;
}

extern "C" long toolfile_fwrite(t_toolfile *t, const void *buf, long count) {
  const auto *in = (const unsigned char *)buf;
  for (long i = 0; i < count; i++)
    if (toolfile_putc(t, in[i])) return i;
  return count;
}

extern "C" void toolfile_flush(t_toolfile *t) {
  if (t && t->writing) send_buffer(t, t->err == 0);
}

extern "C" void toolfile_seek(t_toolfile *t, long pos) {
  if (!t) return;
  if (t->writing) toolfile_flush(t);
  if (is_memory(t)) {
    long size = sysmem_handlesize(t->memory);
    if (pos < 0) pos = 0;
    if (pos > size) pos = size;
    if (!t->writing) t->ptr = (unsigned char *)*t->memory + pos;
  } else if (t->file) {
    sysfile_setpos(t->file, SYSFILE_FROMSTART, pos);
    if (!t->writing) t->ptr = t->end = t->buffer;
  }
  t->atend = 0;
  t->readstop = 0;
}

extern "C" long toolfile_tell(t_toolfile *t) {
  if (!t) return 0;
  if (is_memory(t)) {
    if (t->writing) return sysmem_handlesize(t->memory) + (long)(t->ptr - t->buffer);
    return (long)(t->ptr - (unsigned char *)*t->memory);
  }
  long pos = 0;
  if (t->file) sysfile_getpos(t->file, &pos);
  return pos;
}

extern "C" long toolfile_length(t_toolfile *t) {
  if (!t) return 0;
  if (is_memory(t)) return sysmem_handlesize(t->memory);
  long len = 0;
  if (t->file) sysfile_geteof(t->file, &len);
  return len;
}

extern "C" short toolfile_error(t_toolfile *t) { return t ? t->err : -1; }

extern "C" t_handle toolfile_handle(t_toolfile *t) { return t ? t->memory : nullptr; }

extern "C" char *toolfile_burp(t_toolfile *t) {
  if (!t || t->writing || is_memory(t) || !t->file) return nullptr;
  long len = 0, pos = 0;
  sysfile_geteof(t->file, &len);
  sysfile_getpos(t->file, &pos);
  /* bytes already buffered belong to what is left to read */
  long buffered = (long)(t->end - t->ptr);
  long rest = len - pos > 0 ? len - pos : 0;
  t_handle h = sysmem_newhandle(buffered + rest);
  if (!h) {
    t->err = -108;
    return nullptr;
  }
  std::memcpy(*h, t->ptr, (size_t)buffered);
  long count = rest;
  sysfile_read(t->file, &count, *h + buffered);
  if (count < 0) count = 0;
  sysfile_close(t->file);
  t->file = nullptr;
  long got = buffered + count;
  t->lockstate = (char)(sysmem_lockhandle(h, 1) != 0);
  t->memory = h;
  t->ptr = (unsigned char *)*h;
  t->end = t->ptr + got;
  t->writing = 0;
  t->path = 0;
  t->err = 0;
  t->atend = 0;
  t->readstop = 0;
  t->frommemory = 1;
  return (char *)t->end;
}

extern "C" void toolfile_freedata(t_toolfile *t) {
  if (!t || !t->memory) return;
  sysmem_lockhandle(t->memory, 0);
  sysmem_freehandle(t->memory);
  t->memory = nullptr;
  t->ptr = t->end = t->buffer;
}

/* Whole words only, in the stored byte order, whatever the host's. */
template <typename Word>
static long read_ordered(t_toolfile *t, Word *words, long count, bool bigendian) {
  constexpr int N = (int)sizeof(Word);
  unsigned char bytes[N];
  long n = 0;
  for (; n < count && read_words(t, bytes, N, 1) == 1; n++) {
    uint32_t v = 0;
    for (int i = 0; i < N; i++) v = (v << 8) | bytes[bigendian ? i : N - 1 - i];
    words[n] = (Word)v;
  }
  return n;
}

extern "C" long toolfile_longfrombigendian(t_toolfile *t, int32_t *words, long count) {
  return read_ordered(t, words, count, true);
}

extern "C" long toolfile_shortfrombigendian(t_toolfile *t, int16_t *words, long count) {
  return read_ordered(t, words, count, true);
}

extern "C" long toolfile_longfromlittleendian(t_toolfile *t, int32_t *words, long count) {
  return read_ordered(t, words, count, false);
}

extern "C" long toolfile_shortfromlittleendian(t_toolfile *t, int16_t *words, long count) {
  return read_ordered(t, words, count, false);
}

/* Enciphered files are read as they stand: this system has no decipher step. */
static long toolfile_decrypt(t_toolfile *) { return 0; }

extern "C" long toolfile_check(t_toolfile *t, long version) {
  if (t) t->version = (int32_t)version;
  switch (version) {
    case 2:
    case 3: return 0;
    case 5: {
      if (!t) return 0;
      /* the stream's own position: a file reader's tell stands after its
         buffered block, and seeking there would drop the bytes in hand */
      long at = toolfile_tell(t);
      if (!t->writing && !is_memory(t)) at -= (long)(t->end - t->ptr);
      if (toolfile_decrypt(t)) return 1;
      toolfile_seek(t, at);
      return 0;
    }
    default: return 1;
  }
}
