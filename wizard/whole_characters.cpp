/*
 * Appends text one character at a time, testing the full width before copying any byte.
 */
#include "wizard/whole_characters.h"

#include <windows.h>

#include "common/text.h"

size_t AppendWholeCharacters(char* dst, size_t capacity, const char* src, unsigned codePage) {
  if (capacity == 0) return 0;
  size_t length = TextLength(dst);
  for (size_t i = 0; src && src[i];) {
    size_t width = 1;
    if (IsDBCSLeadByteEx(codePage, (BYTE)src[i])) {
      if (!src[i + 1]) break;
      width = 2;
    }
    // Equality stops too, keeping the terminator's byte: length 2, width 2, capacity 4 ends here.
    if (length + width >= capacity) break;
    dst[length++] = src[i++];
    if (width == 2) dst[length++] = src[i++];
  }
  dst[length] = 0;
  return length;
}
