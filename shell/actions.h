// Post-install actions: start an installed program or open a document at a given moment.
#pragma once
#include <stdint.h>

enum KindFilter : int { EveryEntry = 0, ProgramsOnly = 1, DocumentsOnly = 2 };

// actionKind: AfterInstall, EndPageShown, WizardClosed or OnRequest (format.h ActionKind).
// normalRun: 1 in a normal run, 0 in the continuation run after a restart.
void RunActions(uint32_t actionKind, int kindFilter, int normalRun);
void OpenDocument(const char* target, const char* extension);
// 1 when the program was started (and, with wait, has ended), 0 when it cannot be started.
int RunProgram(const char* program, const char* arguments, int wait);
