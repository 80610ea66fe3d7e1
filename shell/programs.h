// Programs started: installed ones and system programs (regsvr32, regedit, msiexec, ...), the
// latter by their full path.
#pragma once
#include <stddef.h>

enum SystemFolder : int { InSystemFolder = 0, InWindowsFolder = 1 };

// How a started program is waited for: not at all (0), while the wizard's windows keep painting
// and its input is held (1), or blocked until it ends, with no message handled (WaitBlocked).
constexpr int WaitBlocked = 2;

// 1 when the program was started (and, with wait, has ended), 0 when it cannot be started.
int RunProgram(const char* program, const char* arguments, int wait);
// The same for a whole command line (written to by the system), started in the installer's
// current directory and environment.
int RunCommandLine(char* commandLine, int wait);
// Starts program (its folder becomes its current directory) with arguments. The process handle,
// or null when it cannot be started.
void* StartProcess(const char* program, const char* arguments);
// True while the process has not ended (and its exit code can be read).
bool IsProcessRunning(void* process);

// The full path of program name in the system or Windows folder (PathCapacity); empty when
// that folder cannot be had.
void SystemProgramPath(char* output, const char* name, int folder);
// The folder of path, the text before its last backslash (a drive root keeps its backslash), in
// output (PathCapacity). False when path has no backslash.
bool FolderOfPath(char* output, const char* path);
// Runs the system program with arguments in the installer's current directory, as RunProgram
// does (waiting while the windows keep painting). 1 when it was started, else 0.
int RunSystemProgram(const char* name, int folder, const char* arguments, int wait);

// Command lines, each in a buffer of capacity bytes; false (and nothing to run) when the text
// does not fit.
// "program" in double quotes, then a space and the arguments when there are any.
bool BuildCommandLine(char* output, size_t capacity, const char* program, const char* arguments);
// The installer-package arguments: /i, the package path in double quotes, the arguments.
bool BuildPackageArguments(char* output, size_t capacity, const char* packagePath, const char* arguments);
