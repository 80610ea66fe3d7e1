// Fonts placed in the fonts folder: added to the running system and registered by full name.
#pragma once
#include <stdint.h>

constexpr uint32_t FontNameCapacity = 520;

void InstallFont(const char* path);
void RemoveFont(const char* path);
// Leaves the font's Macintosh full name in name (FontNameCapacity bytes), or "".
void ReadFontName(const char* path, char* name);
