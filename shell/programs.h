// System programs (regsvr32, regedit, msiexec, ...) started by their full path.
#pragma once
#include <stddef.h>

enum SystemFolder : int { InSystemFolder = 0, InWindowsFolder = 1 };

// The full path of program name in the system or Windows folder (PathCapacity); empty when
// that folder cannot be had.
void SystemProgramPath(char* output, const char* name, int folder);
// The folder of path, the text before its last backslash (a drive root keeps its backslash), in
// output (PathCapacity). False when path has no backslash.
bool FolderOfPath(char* output, const char* path);
// Runs the system program with arguments in the installer's current directory, as RunProgram
// does (waiting while the windows keep painting). 1 when it was started, else 0.
int RunSystemProgram(const char* name, int folder, const char* arguments, int wait);
