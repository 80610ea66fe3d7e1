// The command-line reader over arbitrary bytes: the input, up to its first NUL, is the argument
// part of the command line, read into path buffers of exactly PathCapacity bytes each. The first
// byte also picks a small capacity for one direct ReadOptionValue call, so that the cut at short
// buffers is exercised too.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "run/command_line.h"
#include "state/run_state.h"

static void Check(bool holds, const char* what) {
  if (holds) return;
  fprintf(stderr, "command line invariant broken: %s\n", what);
  abort();
}

// A value read from the command line is held terminated inside its buffer and is a piece of the
// command line.
static void CheckValue(const char* buffer, uint32_t capacity, const char* text, const char* what) {
  const char* end = (const char*)memchr(buffer, 0, capacity);
  Check(end != nullptr, what);
  Check(buffer[0] == 0 || strstr(text, buffer) != nullptr, what);
}

// Heap buffers of the exact size, so that the sanitizer sees a write past the end. The bytes
// after the leading terminator are not zero: a value stored without its terminator shows.
static char* NewBuffer(uint32_t capacity) {
  char* buffer = (char*)malloc(capacity);
  memset(buffer, 'x', capacity);
  buffer[0] = 0;
  return buffer;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char* text = (char*)malloc(size + 1);
  memcpy(text, data, size);
  text[size] = 0;
  size_t length = strlen(text);

  ResetRunState();
  g_run.sourcePath = NewBuffer(PathCapacity);
  g_run.quietInstallDir = NewBuffer(PathCapacity);
  g_run.logPath = NewBuffer(PathCapacity);
  ParseCommandLine(text);
  CheckValue(g_run.sourcePath, PathCapacity, text, "source path");
  CheckValue(g_run.quietInstallDir, PathCapacity, text, "install folder");
  CheckValue(g_run.logPath, PathCapacity, text, "log path");
  Check(g_run.continuationLanguage >= 0 && g_run.continuationLanguage <= 99, "continuation language");
  free(g_run.sourcePath);
  free(g_run.quietInstallDir);
  free(g_run.logPath);
  ResetRunState();

  uint32_t capacity = 1 + (size ? data[0] % 16 : 0);
  char* value = NewBuffer(capacity);
  const char* after = ReadOptionValue(text, value, capacity);
  Check(after >= text && after <= text + length, "position after the value");
  CheckValue(value, capacity, text, "short value");
  free(value);

  free(text);
  return 0;
}
