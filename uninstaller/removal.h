// Removing what one group of the uninstall data recorded, in reverse order of installation:
// its shortcuts, its files, its folders, then its registry keys, its uninstall entry and its
// remembered folder. Failures are noted in g_uninstall (NoteFailure); the walk goes on.
#pragma once

#include "uninstaller/uninstall_data.h"

void RemoveShortcuts(const UninstallData& data, const UninstallGroupIndex& group);
// Files newest first, then the folders the records name, deepest first and only when empty.
void RemoveFilesAndFolders(const UninstallData& data, const UninstallGroupIndex& group);

// Deletes a file: read-only attribute cleared first; a file in use is left for the next restart.
// False (and noted) when it stays.
bool DeleteOrSchedule(const char* path);

// Steps a group gives the progress bar.
uint32_t StepsOf(const UninstallGroupIndex& group);
// One step done; the progress window shows what (a path, or null).
void StepDone(const char* what);
