// Registration of placed components: self-registering libraries, type libraries, registry files.
#pragma once
#include "package/format.h"

// Registers the component placed at destination, by the kind its entry's options name: present
// is the file it has now (destination, or the temporary name of a file that waits for the
// restart, whose registration then waits too). 1, or 0 when a deferred registration cannot be
// written to the registry.
int RegisterComponentFile(const FileEntry* entry, const char* destination, const char* present);
// Registers (1) or unregisters (0) the self-registering library at path library.
void RegisterServer(const char* library, int registerSwitch);

// The run-wide counter of RunOnce value names "TovikLaunch000" to "TovikLaunch099", shared with
// the continuation copy.
extern int g_runOnceCounter;
// Back to the state the program starts with: from the first name.
void ResetRunOnceCounter();
constexpr int RunOnceNameLimit = 100;
constexpr const char* RunOnceNameFormat = "TovikLaunch%3.3d";
constexpr const char* RunOnceKey = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// The RunOnce key of the machine, opened or created with full access, else that of the user; an
// HKEY the caller closes, or null when neither can be had.
void* OpenRunOnceKey();

// The type-library tool of older systems, looked for in the system folder. Current systems do
// not have it; a type library that the system cannot register is then left unregistered.
constexpr const char* TypeLibraryTool = "regtlib.exe";
