// Removing what one group of the uninstall data recorded, in reverse order of installation:
// its shortcuts, its files, its folders, then its registry keys, its uninstall entry and its
// remembered folder. Failures are noted in g_uninstall (NoteFailure); the walk goes on.
#pragma once

#include "uninstaller/uninstall_data.h"

// The whole group: its shortcuts, its files and folders, then its registry keys, uninstall entry
// and remembered folder, unless something of the group stays.
void RemoveGroup(const UninstallData& data, const UninstallGroupIndex& group);

// Steps a group gives the progress bar.
uint32_t StepsOf(const UninstallGroupIndex& group);
// One step done; the progress window shows what (a path, or null).
void StepDone(const char* what);
