#include "uninstaller/name_compare.h"

#include "common/text.h"

bool SameNameNoCase(const char* a, size_t aLength, const char* b, size_t bLength) {
  if (aLength != bLength) return false;
  for (size_t i = 0; i < aLength; i++)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

bool SamePathNoCase(const char* a, const char* b) { return SameNameNoCase(a, TextLength(a), b, TextLength(b)); }

bool IsAtOrBelow(const char* path, const char* folder) {
  size_t np = TextLength(path), nf = TextLength(folder);
  while (np > 0 && path[np - 1] == '\\') np--;
  while (nf > 0 && folder[nf - 1] == '\\') nf--;
  if (nf == 0 || np < nf || (np > nf && path[nf] != '\\')) return false;
  return SameNameNoCase(path, nf, folder, nf);
}
