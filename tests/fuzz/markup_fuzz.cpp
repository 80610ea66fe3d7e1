// The markup parser over arbitrary text: the input up to its first NUL is one package text. Every
// run lies inside the plain text, the link table walks to its end record inside its buffer (the
// address sanitizer sees the buffer's exact end), and each link begins inside the plain text.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "wizard/markup_parser.h"

static void Check(bool holds, const char* what) {
  if (holds) return;
  fprintf(stderr, "markup invariant broken: %s\n", what);
  abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char* text = (char*)malloc(size + 1);
  memcpy(text, data, size);
  text[size] = 0;
  size_t length = strlen(text);

  Markup m;
  Check(ParseMarkup(text, &m) == 0, "parsed");
  int32_t plainLength = (int32_t)strlen(m.plain);
  Check((size_t)plainLength <= length, "plain text no longer than the input");
  for (int32_t i = 0; i < m.runCount; i++) {
    const MarkupRun& run = m.runs[i];
    Check(run.tag >= 0 && run.tag < MarkupTagCount, "run tag");
    Check(run.start >= 0 && run.start <= run.end && run.end <= plainLength, "run range");
    Check(run.size >= 0, "font size");
  }
  int32_t records = 0;
  for (const uint8_t* at = m.links;;) {
    int32_t key;
    memcpy(&key, at, sizeof key);
    if (key == LinkTableEnd) break;
    Check(key >= 0 && key <= plainLength, "link key");
    const char* target = (const char*)at + sizeof key;
    Check(target[0] != 0 && strstr(text, target) != nullptr, "link target from the input");
    Check(FindLinkTarget(m.links, key) != nullptr, "link found by its key");
    at += (sizeof key + strlen(target) + 1 + 3) & ~(size_t)3;
    records++;
  }
  Check(records == m.linkCount, "link count");
  FreeMarkup(&m);
  free(text);
  return 0;
}
