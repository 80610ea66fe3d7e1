// The programs (setup.exe, uninstall.exe) start at their own entry point, not at the C
// runtime's start-up: nothing of theirs needs what that start-up prepares (static constructors,
// argc and argv, thread-local storage, the runtime's exception handlers and exit list), and it
// costs about 11 KB of a program that must stay small. The entry hands the program what WinMain
// would be given and ends the process with the program's exit code.
#pragma once

// The argument part of a whole command line, as WinMain is given it: what follows the program's
// own path (quoted or not) and the blanks after that path.
const char* CommandLineArguments(const char* commandLine);

#ifdef _WIN32
#include <windows.h>

// Each program defines its work here: the instance, the arguments (as above) and the show
// command of its start; gives the exit code.
int ProgramMain(HINSTANCE instance, const char* arguments, int showCommand);
#endif
