#include "run/exit_codes.h"

#include "engine/engine_state.h"
#include "state/run_result.h"

int ExitCodeOf(const RunOutcome& outcome) {
  int code = outcome.pending == 0 ? outcome.runResultCode : outcome.pending;
  return outcome.restartNeeded != NoRestart ? ExitRestartNeeded : code;
}

int DeploymentExitCodeOf(const RunOutcome& outcome) {
  if (outcome.pending != 0) return DeploymentCode::Failed;
  RunResult result = outcome.runResultCode;
  if (result == RunCancelled || result == RunFolderDeclined) return DeploymentCode::Cancelled;
  if (result != RunSucceeded) return DeploymentCode::Failed;
  if (outcome.restartNeeded == RestartAccepted) return DeploymentCode::RestartAccepted;
  if (outcome.restartNeeded != NoRestart) return DeploymentCode::RestartNeeded;
  // A successful installation leaves the flag clear, so here the wizard was left before it.
  if (outcome.userCancelled) return DeploymentCode::Cancelled;
  return DeploymentCode::Installed;
}
