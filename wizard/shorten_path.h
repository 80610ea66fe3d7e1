// Shortening a long path for a narrow display: the middle folders become "...".
#pragma once
#include <stddef.h>

// Shortens text in place when it is longer than limit: the first folders that fit stay, then
// "...", then the last backslash and the file name. The first backslash always stays, so the
// result may be up to 3 characters longer than limit. Texts without two backslashes at least 4
// characters apart stay as they are.
void ShortenPath(char* text, size_t limit);
