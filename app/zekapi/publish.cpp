/* Publication of the host API into the plug-in shim.  The shim is loaded
   into the global scope once, so the "libzekapi.so.1" that every plug-in
   names is this copy; each of its setters gets the host function's
   address, in the fixed group order. */
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/program_path.h"
#include "app/zekapi/zekapi.h"
#include "zek/zek.h"

namespace {
void *s_shim;

using zek::program_folder;

/* The address ranges of the loaded object holding an address, found in one
   walk of the program headers: asking the loader per published name
   searches a symbol table each time. */
struct image_range {
  const void *address;
  uintptr_t lo[8], hi[8];
  int count;
};

int find_image(struct dl_phdr_info *info, size_t, void *data) {
  image_range *r = (image_range *)data;
  uintptr_t a = (uintptr_t)r->address;
  bool mine = false;
  for (int i = 0; i < info->dlpi_phnum; i++) {
    const ElfW(Phdr) &ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    uintptr_t lo = info->dlpi_addr + ph.p_vaddr, hi = lo + ph.p_memsz;
    if (a >= lo && a < hi) mine = true;
  }
  if (!mine) return 0;
  r->count = 0;
  for (int i = 0; i < info->dlpi_phnum && r->count < 8; i++) {
    const ElfW(Phdr) &ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    r->lo[r->count] = info->dlpi_addr + ph.p_vaddr;
    r->hi[r->count] = r->lo[r->count] + ph.p_memsz;
    r->count++;
  }
  return 1;
}

bool in_image(const image_range &r, const void *address) {
  uintptr_t a = (uintptr_t)address;
  for (int i = 0; i < r.count; i++)
    if (a >= r.lo[i] && a < r.hi[i]) return true;
  return false;
}
}  // namespace

extern "C" void *machoglue_get_from(const char *privatefolder, const char *name) {
  if (!name || !*name) return nullptr;
  if (privatefolder && *privatefolder) {
    std::string path = std::string(privatefolder) + "/" + name;
    if (void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) return h;
  }
  return dlopen(name, RTLD_NOW | RTLD_GLOBAL);
}

extern "C" void *machoglue_get(const char *name) {
  std::string folder = program_folder();
  if (!folder.empty()) folder += "/../lib/zekruntime";
  return machoglue_get_from(folder.c_str(), name);
}

namespace {
/* The shim's own symbol table, searched through its GNU hash table: asking
   the loader for each setter by name (its locks, its search scope and
   version checks) cost about 900 instructions a name. */
struct symbols {
  ElfW(Addr) base = 0;
  const ElfW(Sym) *symtab = nullptr;
  const char *strtab = nullptr;
  uint32_t nbuckets = 0, symoffset = 0;
  const uint32_t *buckets = nullptr, *chains = nullptr;
};

/* glibc has already added the load address to these, unless the dynamic
   section is read-only */
ElfW(Addr) dyn_addr(const link_map *lm, ElfW(Addr) p) { return p < lm->l_addr ? p + lm->l_addr : p; }

/* false when the table cannot be read: the caller then asks the loader */
bool symbols_of(void *shim, symbols *out) {
  link_map *lm = nullptr;
  if (dlinfo(shim, RTLD_DI_LINKMAP, &lm) != 0 || !lm || !lm->l_ld) return false;
  const uint32_t *gnuhash = nullptr;
  for (const ElfW(Dyn) *d = lm->l_ld; d->d_tag != DT_NULL; d++) {
    if (d->d_tag == DT_SYMTAB) out->symtab = (const ElfW(Sym) *)dyn_addr(lm, d->d_un.d_ptr);
    else if (d->d_tag == DT_STRTAB) out->strtab = (const char *)dyn_addr(lm, d->d_un.d_ptr);
    else if (d->d_tag == DT_GNU_HASH) gnuhash = (const uint32_t *)dyn_addr(lm, d->d_un.d_ptr);
  }
  if (!out->symtab || !out->strtab || !gnuhash || gnuhash[0] == 0) return false;
  out->base = lm->l_addr;
  out->nbuckets = gnuhash[0];
  out->symoffset = gnuhash[1];
  out->buckets = gnuhash + 4 + gnuhash[2] * (sizeof(ElfW(Addr)) / 4);
  out->chains = out->buckets + out->nbuckets;
  return true;
}

constexpr char SETTER_PREFIX[] = "fset_";
constexpr size_t SETTER_PREFIX_LEN = sizeof SETTER_PREFIX - 1;

/* the defined function named the setter prefix and then name, or null;
   h is the loader's hash of that whole name, worked out when the table
   was generated (hashing 1797 names here was half of publication) */
void *find_setter(const symbols &t, const char *name, uint32_t h) {
  uint32_t i = t.buckets[h % t.nbuckets];
  if (i < t.symoffset) return nullptr;
  for (;; i++) {
    uint32_t ch = t.chains[i - t.symoffset];
    const ElfW(Sym) &sym = t.symtab[i];
    const char *found = t.strtab + sym.st_name;
    if ((ch | 1) == (h | 1) && sym.st_shndx != SHN_UNDEF && ELF64_ST_TYPE(sym.st_info) == STT_FUNC &&
        memcmp(found, SETTER_PREFIX, SETTER_PREFIX_LEN) == 0 && strcmp(found + SETTER_PREFIX_LEN, name) == 0)
      return (void *)(t.base + sym.st_value);
    if (ch & 1) return nullptr;
  }
}
}  // namespace

extern "C" long zekapi_publish(void *shim) {
  if (!shim) return 0;
  typedef void (*abi_fn)(int);
  typedef void (*setter_fn)(void (*)(void));
  if (void *abi = dlsym(shim, "abi_set")) ((abi_fn)abi)(1);
  long published = 0;
  symbols table;
  bool readable = symbols_of(shim, &table);
  char setter[256] = "fset_";
  image_range shimimage = {};
  bool found = false;
  for (int i = 0; i < zekapi_hostcount; i++) {
    const zekapi_hostentry &e = zekapi_hosttable[i];
    if (!e.fn) continue;
    void *set;
    if (readable) {
      set = find_setter(table, e.name, e.setter_hash);
    } else {
      /* copied, not formatted: this runs for every published name */
      size_t len = strnlen(e.name, sizeof setter - 6);
      memcpy(setter + 5, e.name, len);
      setter[5 + len] = 0;
      set = dlsym(shim, setter);
    }
    if (!set) continue;
    if (!found) {
      shimimage.address = set;
      dl_iterate_phdr(find_image, &shimimage);
      found = true;
    }
    /* a weak reference bound to the shim's own entry point would make
       that entry point jump to itself */
    if (in_image(shimimage, (const void *)e.fn)) continue;
    {
      ((setter_fn)set)(e.fn);
      published++;
    }
  }
  return published;
}

extern "C" void machoglue_init(void) {
  if (s_shim) return;
  s_shim = machoglue_get(ZEKAPI_SONAME);
  if (s_shim) zekapi_publish(s_shim);
}

extern "C" void *machoglue_shim(void) { return s_shim; }

extern "C" void machoglue_close(void) {
  if (!s_shim) return;
  dlclose(s_shim);
  s_shim = nullptr;
}

extern "C" long LoadFrameworkBundle(const char *name, void **bundle) {
  if (!bundle) {
    bug("LoadFrameworkBundle: no place for the bundle");
    return -50;
  }
  *bundle = name && *name ? dlopen(name, RTLD_NOW | RTLD_LOCAL) : nullptr;
  return *bundle ? 0 : -4960;
}
