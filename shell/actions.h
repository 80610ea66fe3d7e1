// Post-install actions: start an installed program or open a document at a given moment.
#pragma once
#include <stddef.h>
#include <stdint.h>

enum KindFilter : int { EveryEntry = 0, ProgramsOnly = 1, DocumentsOnly = 2 };

// actionKind: AfterInstall, EndPageShown, WizardClosed or OnRequest (format.h ActionKind).
// normalRun: 1 in a normal run, 0 in the continuation run after a restart.
void RunActions(uint32_t actionKind, int kindFilter, int normalRun);
void OpenDocument(const char* target, const char* extension);
// 1 when the program was started (and, with wait, has ended), 0 when it cannot be started.
int RunProgram(const char* program, const char* arguments, int wait);

// The restart rules: true when an entry with these flags runs at the moment actionKind in this
// run (normalRun as above), with the restart-needed flag restartNeeded.
bool ActionIsDue(uint32_t actionKind, uint32_t entryFlags, int normalRun, int restartNeeded);

// Starts program (its folder becomes its current directory) with arguments. The process handle,
// or null when it cannot be started.
void* StartProcess(const char* program, const char* arguments);
// True while the process has not ended (and its exit code can be read).
bool IsProcessRunning(void* process);
// 0 when the key opened (output, 260 bytes, then holds its default value), else the registry error.
long ReadDefaultValue(void* rootKey, const char* keyPath, char* output);

// Command lines, each in a buffer of capacity bytes; false (and nothing to run) when the text
// does not fit.
// "program" in double quotes, then a space and the arguments when there are any.
bool BuildCommandLine(char* output, size_t capacity, const char* program, const char* arguments);
// The installer-package arguments: /i, the package path in double quotes, the arguments.
bool BuildPackageArguments(char* output, size_t capacity, const char* packagePath, const char* arguments);
// A registered open command with target in place of its "%1" (and what follows it dropped).
bool BuildOpenCommand(char* output, size_t capacity, const char* command, const char* target);
