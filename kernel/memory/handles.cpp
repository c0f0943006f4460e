/* Relocatable handles over the C allocator: a handle points at a master
   pointer; a locked block never moves, so a locked handle grows only
   within the room it already has.  A handle is used by one thread at a
   time; the last error is per thread. */
#include "zek/zek_post.h"
#include "zek/zek_sysmem.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr short MEM_FULL_ERR = -108;
constexpr short NIL_HANDLE_ERR = -109;

// The data field has to stay first, because record_of turns a handle into its record by a plain
// cast. Resizing changes data but not the record's address, so a handle stays valid when its block
// moves.
struct HandleRecord {
  char *data; /* the master pointer: a handle is the address of this field */
  long size;
  long capacity;
  bool locked;
};

thread_local short t_memerror;

HandleRecord *record_of(t_handle h) { return (HandleRecord *)h; }

// Doubles from 16 until the size fits: 0 gives 16, 17 gives 32, 100 gives 128. An empty handle
// thus still has a real block behind it.
long room_for(long size) {
  long room = 16;
  while (room < size) room *= 2;
  return room;
}

void check_size(t_handle h, long asked) {
  long got = sysmem_handlesize(h);
  if (got != asked) cpost("sysmem: handle size %ld instead of %ld\n", got, asked);
}
}  // namespace

// A successful creation or resize sets this back to 0; freeing and locking leave it as it was.
extern "C" short sysmem_memerror(void) { return t_memerror; }

extern "C" t_handle sysmem_newhandle(long size) {
  if (size < 0) {
    t_memerror = MEM_FULL_ERR;
    return nullptr;
  }
  auto *rec = (HandleRecord *)std::malloc(sizeof(HandleRecord));
  long room = room_for(size);
  // A failed record leaves data null too, so the one test below covers both allocations.
  char *data = rec ? (char *)std::malloc((size_t)room) : nullptr;
  if (!data) {
    std::free(rec);
    t_memerror = MEM_FULL_ERR;
    return nullptr;
  }
  rec->data = data;
  rec->size = size;
  rec->capacity = room;
  rec->locked = false;
  t_memerror = 0;
  check_size((t_handle)rec, size);
  return (t_handle)rec;
}

extern "C" t_handle sysmem_newhandleclear(long size) {
  t_handle h = sysmem_newhandle(size);
  if (h && size > 0) std::memset(*h, 0, (size_t)size);
  return h;
}

extern "C" t_zek_err sysmem_resizehandle(t_handle h, long size) {
  if (!h) return t_memerror = NIL_HANDLE_ERR;
  if (size < 0) return t_memerror = MEM_FULL_ERR;
  HandleRecord *rec = record_of(h);
  // Shrinking keeps the block and its capacity. A handle made with 100 bytes has room for 128, so
  // even when locked it can grow to 128, but not to 129.
  if (size > rec->capacity) {
    if (rec->locked) return t_memerror = MEM_FULL_ERR; /* it would have to move */
    long room = room_for(size);
    char *data = (char *)std::realloc(rec->data, (size_t)room);
    // A failed realloc leaves the old block alone, and the record still describes it.
    if (!data) return t_memerror = MEM_FULL_ERR;
    rec->data = data;
    rec->capacity = room;
  }
  rec->size = size;
  t_memerror = 0;
  check_size(h, size);
  return 0;
}

extern "C" long sysmem_handlesize(t_handle h) { return h ? record_of(h)->size : 0; }

extern "C" void sysmem_freehandle(t_handle h) {
  if (!h) return;
  HandleRecord *rec = record_of(h);
  std::free(rec->data);
  std::free(rec);
}

extern "C" long sysmem_lockhandle(t_handle h, long lock) {
  if (!h) return 0;
  HandleRecord *rec = record_of(h);
  // The old state comes back as 0x80 or 0, and passing it in again as lock restores it.
  long was = rec->locked ? 0x80 : 0;
  rec->locked = lock != 0;
  return was;
}

extern "C" void sysmem_hlock(t_handle h) { sysmem_lockhandle(h, 1); }
extern "C" void sysmem_hunlock(t_handle h) { sysmem_lockhandle(h, 0); }

extern "C" t_zek_err sysmem_ptrandhand(const void *p, t_handle h, long n) {
  if (!p || !h || n <= 0) return -1;
  long old = sysmem_handlesize(h);
  if (t_zek_err err = sysmem_resizehandle(h, old + n)) return err;
  // The master pointer is read again here because the resize may have moved the block.
  std::memmove(*h + old, p, (size_t)n);
  return 0;
}

extern "C" t_zek_err sysmem_ptrbeforehand(const void *p, t_handle h, long n) {
  if (!p || !h || n <= 0) return -1;
  long old = sysmem_handlesize(h);
  if (t_zek_err err = sysmem_resizehandle(h, old + n)) return err;
  // The ranges can overlap, hence memmove: with old 5 and n 3, bytes 0-4 move to 3-7 before p
  // fills 0-2.
  std::memmove(*h + n, *h, (size_t)old);
  std::memcpy(*h, p, (size_t)n);
  return 0;
}

extern "C" t_zek_err sysmem_appendtextptrtohand(const char *s, t_handle h) {
  if (!s || !h) return -1;
  long old = sysmem_handlesize(h);
  // The old terminator is overwritten: "ab" with its zero (3 bytes) plus "cd" gives old 2, n 3 and
  // a final size of 5.
  if (old > 0 && (*h)[old - 1] == 0) old--;
  long n = (long)std::strlen(s) + 1;
  if (t_zek_err err = sysmem_resizehandle(h, old + n)) return err;
  std::memcpy(*h + old, s, (size_t)n);
  return 0;
}

extern "C" t_zek_err sysmem_nullterminatehandle(t_handle h) {
  if (!h) return -1;
  long size = sysmem_handlesize(h);
  // An empty handle has no last byte to test, so it gains a single zero.
  if (size > 0 && (*h)[size - 1] == 0) return 0;
  static const char zero = 0;
  return sysmem_ptrandhand(&zero, h, 1) ? -1 : 0;
}

extern "C" t_handle newhandle(long size) { return sysmem_newhandle(size); }
extern "C" void disposhandle(t_handle h) { sysmem_freehandle(h); }
// Any failure becomes 1; sysmem_memerror still has the code.
extern "C" short growhandle(t_handle h, long size) { return sysmem_resizehandle(h, size) ? 1 : 0; }
