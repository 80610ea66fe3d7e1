// The check of the whole data before anything is removed: every path and registry key of every
// group, and the place the program runs from.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "uninstaller/uninstall_data.h"

// True when the data may be removed; otherwise reason (capacity bytes) says what was refused.
bool CheckBeforeRemoval(const UninstallData& data, char* reason, size_t capacity);

// The Uninstall key of a product ("Software\...\Uninstall\" + display name) into output.
bool UninstallKeyOf(char* output, size_t capacity, CountedText displayName);
// The UninstallString of the entry key under root (a root key handle value) into value, and its
// type (REG_SZ, ...); false when there is no entry or no value to read.
bool ReadUninstallString(uint32_t root, const char* key, char* value, size_t capacity, uint32_t* type);
// True when the UninstallString of an entry (quotes around it allowed) names this program.
bool NamesThisProgram(const char* uninstallString);
