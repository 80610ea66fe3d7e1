// One run of the setup program, from the command line to the exit code.
#pragma once

// Runs the whole program; gives the process exit code.
int RunSetup(void* instance, const char* commandLine, int showCommand);

// True when some entry of the current file list has an action that waits for the restart.
bool HasActionsAfterRestart();

// The drive root of a program path ("D:\" for "D:\x\setup.exe"; a UNC path or any other form
// whole), written to root (capacity bytes).
void ProgramPathRoot(char* root, unsigned capacity, const char* path);
