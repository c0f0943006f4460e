/* A program started from a folder of its own: its kernel scans that folder
   and its subfolders, then it adds the folder named on its command line to
   the search path and looks up each further name, with and without types.
   A line per look-up: "found NAME", or "missing NAME" (with types, after
   "typed "). */
#include <cstdio>
#include <cstring>

#include "zek/zek.h"

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  zek_kernel_init();
  printf("started\n");
  fflush(stdout);
  path_addnamed(1, argv[1], 1);
  printf("searching\n");
  fflush(stdout);
  const t_fourcc types[] = {ZEK_FOURCC('T', 'E', 'X', 'T'), ZEK_FOURCC('J', 'S', 'O', 'N')};
  for (int i = 2; i < argc; i++) {
    for (int typed = 0; typed < 2; typed++) {
      char name[ZEK_PATH_CHARS];
      snprintf(name, sizeof name, "%s", argv[i]);
      short id = 0;
      t_fourcc type = 0;
      short err = locatefile_extended(name, &id, &type, typed ? types : nullptr, typed ? 2 : 0);
      printf("%s%s %s\n", typed ? "typed " : "", err ? "missing" : "found", argv[i]);
      fflush(stdout);
    }
  }
  return 0;
}
