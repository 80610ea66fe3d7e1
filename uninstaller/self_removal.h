// A running program cannot delete its own file. At the very end the uninstaller starts a copy
// of its program image (no data) in the temporary folder and hands it its own process as an
// inherited handle; the copy waits for that process to end, deletes that process's file and the
// folder it was in (when empty), and leaves its own file for deletion at the next restart.
#pragma once

// The option that makes a started program the copy: "/TOVIKCOPY=<handle>" and, when files wait
// for the restart, " /R".
extern const char CopyOption[];

// The original: starts the copy. False (and the uninstaller stays) when it cannot.
bool StartSelfRemoval(bool restartPending);
// The copy: the whole of its run. handleText follows CopyOption on the command line.
int RunSelfRemoval(const char* handleText, bool restartPending);
