// One run of the setup program, from the command line to the exit code.
#pragma once

// Runs the whole program; gives the process exit code.
int RunSetup(void* instance, const char* commandLine, int showCommand);

// The end of a normal run, after the wizard (or the quiet installation): the screen saver, the
// continuation run registered and the restart dialog shown when a restart is needed, the windows
// destroyed, the actions of a closed wizard.
void EndNormalRun(int showCommand);

// True when the run may show the restart dialog: someone is there to answer it.
bool MayAskForRestart();

// Restarts Windows through its seam when the user accepted the restart dialog; called once the
// run has released everything.
void RestartIfAccepted();

// True when some entry of the current file list has an action that waits for the restart.
bool HasActionsAfterRestart();

// The drive root of a program path ("D:\" for "D:\x\setup.exe"; a UNC path or any other form
// whole), written to root (capacity bytes).
void ProgramPathRoot(char* root, unsigned capacity, const char* path);
