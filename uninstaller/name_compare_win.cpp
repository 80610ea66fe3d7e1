#include "uninstaller/name_compare.h"

#include <windows.h>

#include "common/text.h"

// Wide texts of paths and key names; a longer text is never equal to one of the system's names.
constexpr int WideCapacity = 520;

typedef int(WINAPI* CompareStringOrdinalFunction)(LPCWSTR, int, LPCWSTR, int, BOOL);

// The ordinal comparison of Windows Vista and later, else none.
static CompareStringOrdinalFunction OrdinalComparison() {
  static CompareStringOrdinalFunction function;
  static bool looked;
  if (!looked) {
    looked = true;
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel) function = (CompareStringOrdinalFunction)GetProcAddress(kernel, "CompareStringOrdinal");
  }
  return function;
}

// Gives the number of wide characters, or -1 when the text does not fit.
static int Widen(WCHAR* wide, const char* text, size_t length) {
  if (length == 0) return 0;
  if (length >= (size_t)WideCapacity) return -1;
  int n = MultiByteToWideChar(CP_ACP, 0, text, (int)length, wide, WideCapacity);
  return n > 0 ? n : -1;
}

// Both wide texts' first count characters, letter case ignored.
static bool SameWide(WCHAR* a, WCHAR* b, int count) {
  if (count == 0) return true;
  CompareStringOrdinalFunction ordinal = OrdinalComparison();
  if (ordinal) return ordinal(a, count, b, count, TRUE) == CSTR_EQUAL;
  // Older systems: both made upper case by the system's own table.
  CharUpperBuffW(a, (DWORD)count);
  CharUpperBuffW(b, (DWORD)count);
  for (int i = 0; i < count; i++)
    if (a[i] != b[i]) return false;
  return true;
}

bool SameNameNoCase(const char* a, size_t aLength, const char* b, size_t bLength) {
  WCHAR wideA[WideCapacity], wideB[WideCapacity];
  int na = Widen(wideA, a, aLength), nb = Widen(wideB, b, bLength);
  return na >= 0 && na == nb && SameWide(wideA, wideB, na);
}

bool SamePathNoCase(const char* a, const char* b) { return SameNameNoCase(a, TextLength(a), b, TextLength(b)); }

bool IsAtOrBelow(const char* path, const char* folder) {
  WCHAR widePath[WideCapacity], wideFolder[WideCapacity];
  int np = Widen(widePath, path, TextLength(path)), nf = Widen(wideFolder, folder, TextLength(folder));
  while (np > 0 && widePath[np - 1] == L'\\') np--;
  while (nf > 0 && wideFolder[nf - 1] == L'\\') nf--;
  if (np < 0 || nf <= 0 || np < nf || (np > nf && widePath[nf] != L'\\')) return false;
  return SameWide(widePath, wideFolder, nf);
}
