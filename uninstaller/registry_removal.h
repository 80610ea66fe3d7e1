// The registry and INI side of a group: the block's keys (chunk 4663), the product's uninstall
// entries that name this program, its remembered folder; and, for files, the shared counts and
// the font and component registrations.
#pragma once
#include <stdint.h>

#include "uninstaller/uninstall_data.h"

void RemoveBlockKeys(const UninstallData& data, const UninstallGroupIndex& group);
void RemoveUninstallEntries(const UninstallProduct& product);
void RemoveRememberedFolder(const UninstallProduct& product);
// The remembered folder's INI file, expanded as the installer expanded it (an IniExpansion
// result): one expansion for the check and for the removal.
int RememberedIniPath(char* path, CountedText file);

// Takes one from the file's SharedDLLs count. True when this was the last user (the value is
// gone and the file may go); false when the file stays: others use it, or no count says no one
// does.
bool ReleaseSharedCount(const char* path);
// Font: out of the running system, out of the Fonts key, and every window told.
void UnregisterFont(const char* path);
// A self-registering library unregisters itself before it goes.
void UnregisterServer(const char* path);
