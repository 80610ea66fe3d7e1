// The process exit code of a run. Without /E: 0, -1, -2 or the run result code. With /E: the
// codes that deployment tools (software distribution, package managers, scripts) read.
#pragma once

#include "engine/engine_state.h"
#include "state/run_result.h"

constexpr int ExitPackageFailure = -1;  // no package, damaged or incomplete; no window
constexpr int ExitRestartNeeded = -2;

namespace DeploymentCode {
enum : int {
  Installed = 0,
  Cancelled = 1602,        // by the user: run result 15, the folder declined, the wizard left early
  Failed = 1603,           // every other failure
  OtherRunActive = 1618,   // another run of this program file was brought to the front
  RestartAccepted = 1641,  // installed; the user accepted the restart
  RestartNeeded = 3010,    // installed; a restart is needed to finish
};
}

// What the run ended with.
struct RunOutcome {
  int pending;          // 0, or ExitPackageFailure
  RunResult runResultCode;
  RestartNeed restartNeeded;
  bool userCancelled;
};

int ExitCodeOf(const RunOutcome& outcome);
int DeploymentExitCodeOf(const RunOutcome& outcome);
