// Definitions that let the package link until their owners land them on main.
#include "common/text.h"
#include "engine/path_macros.h"

// pending: run (engine/path_macros)
uint32_t ExpandPathMacros(char* dst, const char* src, uint32_t size) {
  uint32_t length = (uint32_t)TextLength(src);
  if (dst && dst != src) CopyText(dst, size, src);
  return length;
}
