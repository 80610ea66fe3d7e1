// Post-install actions: start an installed program or open a document at a given moment.
#pragma once
#include <stdint.h>

#include "engine/engine_state.h"

enum KindFilter : int { EveryEntry = 0, ProgramsOnly = 1, DocumentsOnly = 2 };

// actionKind: AfterInstall, EndPageShown, WizardClosed or OnRequest (format.h ActionKind).
// normalRun: 1 in a normal run, 0 in the continuation run after a restart.
void RunActions(uint32_t actionKind, int kindFilter, int normalRun);

// The restart rules: true when an entry with these flags runs at the moment actionKind in this
// run (normalRun as above), with the restart-needed flag restartNeeded.
bool ActionIsDue(uint32_t actionKind, uint32_t entryFlags, int normalRun, RestartNeed restartNeeded);
