// Which background bitmap of the resolution list suits the screen.
#pragma once
#include <stdint.h>

#include "package/format.h"

// The index of the entry to load, or -1 when the list has none. An exact match wins; a large
// entry (at least as wide or as high as the screen) is preferred to any small one; among large
// entries the first smaller in both directions than the one chosen replaces it, among small ones
// the first larger in both directions. Ties keep the earlier entry.
int ChooseBackgroundEntry(const Resolution* entries, int32_t count, int screenWidth, int screenHeight);
