// Registration of placed components: self-registering libraries, type libraries, registry files.
#pragma once
#include "package/format.h"

// 1, or 0 when a deferred registration cannot be written to the registry. pendingName: the
// entry's file under its temporary name while it waits to be placed, or null.
int RegisterComponent(FileEntry* entry, const char* pendingName);
// Registers (1) or unregisters (0) the library named by g_run.destination.
void RegisterServer(int registerSwitch);

// The run-wide counter of RunOnce value names "TovikLaunch000" to "TovikLaunch099", shared with
// the continuation copy.
extern int g_runOnceCounter;
constexpr int RunOnceNameLimit = 100;
constexpr const char* RunOnceNameFormat = "TovikLaunch%3.3d";
constexpr const char* RunOnceKey = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// The RunOnce key of the machine, opened or created with full access, else that of the user; an
// HKEY the caller closes, or null when neither can be had.
void* OpenRunOnceKey();

// The type-library tool of older systems, looked for in the system folder. Current systems do
// not have it; a type library that the system cannot register is then left unregistered.
constexpr const char* TypeLibraryTool = "regtlib.exe";
