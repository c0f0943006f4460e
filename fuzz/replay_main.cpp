/* Runs a libFuzzer target over every file of a corpus folder, so that
   each target builds and replays its seeds as an ordinary test.  With
   ZEK_REPLAY_KEPT set, each input runs twice and one whose second run
   still takes more blocks than it gives back is named: memory kept across
   inputs, which makes libFuzzer give up its per-input leak checks. */
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
/* the sanitizer runtime's, when there is one */
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, size_t),
                                                         void (*)(const volatile void *)) __attribute__((weak));

extern "C" void __asan_describe_address(void *) __attribute__((weak));

namespace {
std::atomic<bool> counting{false};
std::atomic<long> mallocs{0}, frees{0};
/* the blocks taken and not yet given back in the counted run */
constexpr int KEPT_MAX = 256;
const volatile void *kept_blocks[KEPT_MAX];
int kept_count;
void on_malloc(const volatile void *p, size_t) {
  if (!counting) return;
  mallocs++;
  if (kept_count < KEPT_MAX) kept_blocks[kept_count++] = p;
}
void on_free(const volatile void *p) {
  if (!counting) return;
  frees++;
  for (int i = 0; i < kept_count; i++)
    if (kept_blocks[i] == p) {
      kept_blocks[i] = kept_blocks[--kept_count];
      break;
    }
}
}  // namespace

int main(int argc, char **argv) {
  const bool kept = getenv("ZEK_REPLAY_KEPT") != nullptr && __sanitizer_install_malloc_and_free_hooks;
  if (kept) __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
  int runs = 0;
  for (int i = 1; i < argc; i++) {
    std::filesystem::path dir(argv[i]);
    if (!std::filesystem::exists(dir)) continue;
    for (auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      if (kept) {
        mallocs = frees = 0;
        kept_count = 0;
        counting = true;
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        counting = false;
        if (mallocs > frees)
        {
          std::fprintf(stderr, "kept: %s (%ld blocks taken, %ld given back)\n", entry.path().c_str(), mallocs.load(),
                       frees.load());
          if (getenv("ZEK_REPLAY_KEPT_WHERE") && __asan_describe_address)
            for (int k = 0; k < kept_count; k++) __asan_describe_address((void *)kept_blocks[k]);
        }
      }
      runs++;
    }
  }
  LLVMFuzzerTestOneInput(nullptr, 0);
  std::fprintf(stderr, "replayed %d inputs\n", runs);
  return 0;
}
