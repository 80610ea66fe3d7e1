// Load time of a package: LoadPackage of the setup file named on the command line, repeated,
// with the best and the median time printed. The package stays on disk and in the page cache,
// so the figure is the loader's own work: the chunk walk, the unpacking and the record checks.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include "package/store.h"
#include "package/texts.h"
#include "state/run_state.h"

static char g_paths[5][PathCapacity];

static int CompareDoubles(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: load_bench SETUP.EXE [RUNS]\n");
    return 2;
  }
  int runs = argc > 2 ? atoi(argv[2]) : 15;
  if (runs < 1 || runs > 1000) runs = 15;
  g_run.sourcePath = g_paths[0];
  g_run.packagePath = g_paths[1];
  g_run.installDirectory = g_paths[2];
  g_run.scratchPath = g_paths[3];
  g_run.destination = g_paths[4];
  g_run.isNt = true;
  lstrcpynA(g_run.sourcePath, argv[1], PathCapacity);

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  double times[1000];
  uint32_t entries = 0;
  int sets = 0;
  for (int i = 0; i < runs; ++i) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    bool loaded = LoadPackage();
    QueryPerformanceCounter(&end);
    if (!loaded) {
      fprintf(stderr, "load_bench: %s does not load\n", argv[1]);
      return 1;
    }
    entries = g_language.fileCount;
    sets = g_package.languageCount;
    FreePackage();
    times[i] = (double)(end.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart;
  }
  qsort(times, runs, sizeof(times[0]), CompareDoubles);
  printf("load: %u file entries x %d language sets: best %.1f ms, median %.1f ms (%d runs)\n", entries, sets,
         times[0], times[runs / 2], runs);
  return 0;
}
