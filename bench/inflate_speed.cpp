// The zlib decoder alone, as the program links it: the first item of an items file (the format of
// install_ceiling.cpp, as install_bench writes it to build/bench/items_large_zlib.bin) inflated in
// memory, fed 8 KiB at a time into a 32 KiB output buffer as the program feeds it, five times;
// the best speed is printed: the figure the decoder's compile options in cmake/zlib.cmake were
// chosen by.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: inflate_speed ITEMS\n");
    return 2;
  }
  FILE* file = fopen(argv[1], "rb");
  unsigned count = 0, length = 0;
  unsigned char method = 0;
  if (!file || fread(&count, 4, 1, file) != 1 || fread(&length, 4, 1, file) != 1 ||
      fread(&method, 1, 1, file) != 1 || method != 1 || length < 2) {
    fprintf(stderr, "inflate_speed: %s holds no zlib item first\n", argv[1]);
    return 1;
  }
  unsigned char* input = (unsigned char*)malloc(length - 1);
  if (!input || fread(input, 1, length - 1, file) != length - 1) {
    fprintf(stderr, "inflate_speed: cannot read the first item of %s\n", argv[1]);
    return 1;
  }
  fclose(file);
  static unsigned char output[32768];
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  double best = 1e30;
  unsigned long long total = 0;
  for (int round = 0; round < 5; ++round) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    z_stream z = {};
    if (inflateInit(&z) != Z_OK) return 1;
    const unsigned char* next = input;
    unsigned left = length - 1;
    total = 0;
    int result;
    do {
      if (z.avail_in == 0 && left > 0) {
        z.next_in = (Bytef*)next;
        z.avail_in = left < 8192 ? left : 8192;
        next += z.avail_in;
        left -= z.avail_in;
      }
      z.next_out = output;
      z.avail_out = sizeof output;
      result = inflate(&z, Z_NO_FLUSH);
      total += sizeof output - z.avail_out;
    } while (result == Z_OK);
    inflateEnd(&z);
    QueryPerformanceCounter(&end);
    if (result != Z_STREAM_END) {
      fprintf(stderr, "inflate_speed: the first item does not inflate (zlib result %d)\n", result);
      return 1;
    }
    double seconds = (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
    if (seconds < best) best = seconds;
  }
  printf("inflate alone: %.1f MiB/s (%llu bytes, best of 5)\n", total / 1048576.0 / best, total);
  free(input);
  return 0;
}
