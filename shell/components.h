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
constexpr unsigned RunOnceNameCapacity = 32;

enum RunOnceWrite : int {
  RunOnceWritten,     // name holds the value's name
  RunOnceNoKey,       // neither the machine's nor the user's RunOnce key can be had
  RunOnceNoFreeName,  // every name up to the limit is taken: nothing was written
  RunOnceNotWritten,  // the free name could not be written (logged here)
};
// Runs command at the next logon: a value of the first free RunOnce name from g_runOnceCounter
// on, under the machine's RunOnce key (opened or created with full access), else the user's.
// name holds RunOnceNameCapacity bytes.
RunOnceWrite AddRunOnceCommand(const char* command, char* name);

// The type-library tool of older systems, looked for in the system folder. Current systems do
// not have it; a type library that the system cannot register is then left unregistered.
constexpr const char* TypeLibraryTool = "regtlib.exe";
