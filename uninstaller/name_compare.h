// Names compared as the file system and the registry compare them: letter case ignored for every
// letter of the system's code page, not only for ASCII, and never linguistically. On Windows both
// texts are made wide first (the ANSI code page, as the "A" functions read them): a byte-wise
// comparison would take a double-byte character's second byte for a letter or a separator.
// The host build (tests, fuzzing) folds ASCII letters only.
#pragma once
#include <stddef.h>

bool SameNameNoCase(const char* a, size_t aLength, const char* b, size_t bLength);
bool SamePathNoCase(const char* a, const char* b);
// True when path is folder itself or lies below it: "C:\A\B" lies below "C:\A", "C:\AB" does not.
// A trailing backslash of either is not part of the comparison.
bool IsAtOrBelow(const char* path, const char* folder);
