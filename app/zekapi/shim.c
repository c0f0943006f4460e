/* The plug-in API shim: plug-ins link against it alone, the host fills its
   slots at start-up.  A slot the host never filled answers 0 and says so
   once, through the host's post when that one is published. */
#include <stdio.h>

#define ZEKAPI_COUNT 1797

extern const char *const zekapi_names[ZEKAPI_COUNT];
extern const int zekapi_post_index;
extern void *zekapi_slots[ZEKAPI_COUNT];

static unsigned char reported[ZEKAPI_COUNT];
static void *post_unpublished;
static int abi_version;

__attribute__((visibility("hidden"))) void zekapi_report(int index);

/* runs before the host can fill any slot */
__attribute__((constructor)) static void remember_post_handler(void) {
  post_unpublished = zekapi_slots[zekapi_post_index];
}

void zekapi_report(int index) {
  if (index < 0 || index >= ZEKAPI_COUNT) return;
  if (__atomic_exchange_n(&reported[index], 1, __ATOMIC_RELAXED)) return;
  typedef void (*post_fn)(const char *, ...);
  void *slot = __atomic_load_n(&zekapi_slots[zekapi_post_index], __ATOMIC_RELAXED);
  if (slot == post_unpublished) {
    fprintf(stderr, "zekapi: %s is not published\n", zekapi_names[index]);
    return;
  }
  ((post_fn)slot)("zekapi: %s is not published", zekapi_names[index]);
}

void abi_set(int version) { abi_version = version; }

/* not exported: the version is read only by a debugger */
__attribute__((visibility("hidden"))) int zekapi_abi_version(void) { return abi_version; }
