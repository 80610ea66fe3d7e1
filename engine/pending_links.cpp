// Smallest stand-ins for the shell and uninstall-record functions the engine calls, until their
// owners land them.
#include "engine/uninstall_records.h"
#include "shell/components.h"
#include "shell/fonts.h"
#include "shell/shortcuts.h"

// pending: shell
void InstallFont(const char*) {}
// pending: shell
void RemoveFont(const char*) {}
// pending: shell
int RegisterComponent(FileEntry*) { return 1; }
// pending: shell
void RegisterServer(int) {}
// pending: shell
void CreateShortcuts(FileHandle) {}
// pending: shell
void WriteUninstallData(const char*) {}
// pending: shell
void RememberInstallDirectory() {}
