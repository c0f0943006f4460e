/* The resident set of this process, for benchmarks that report memory. */
#ifndef ZEK_BENCH_RSS_H
#define ZEK_BENCH_RSS_H

#include <unistd.h>

#include <cstdio>

namespace bench {

inline long rss_kb() {
  FILE *f = fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (f) {
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace bench

#endif
