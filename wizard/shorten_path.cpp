#include "wizard/shorten_path.h"

#include <string.h>

#include "common/text.h"

static const size_t MinimumGap = 4;  // a shorter run between two backslashes is not worth "..."

void ShortenPath(char* text, size_t limit) {
  size_t length = TextLength(text);
  if (length <= limit) return;
  const char* firstSlash = strchr(text, '\\');
  const char* lastSlash = FindLastChar(text, '\\');
  if (!firstSlash || (size_t)(lastSlash - firstSlash) < MinimumGap) return;
  size_t last = (size_t)(lastSlash - text);
  size_t tail = length - last;
  size_t kept = (size_t)(firstSlash - text);
  for (size_t test = kept; test + tail < limit;) {
    kept = test;
    const char* next = strchr(text + test + 1, '\\');
    if (!next || last - (size_t)(next - text) < MinimumGap) break;
    test = (size_t)(next - text);
  }
  // The gap after the kept backslash is at least 3 characters, so "..." fits in place.
  memcpy(text + kept + 1, "...", 3);
  memmove(text + kept + 4, text + last, tail + 1);
}
